/*
 * Tests ValueTreeCallbacks, which calls the callbacks registered for a property when that property
 * changes on the observed tree. The tests check registration order, the optional call at
 * registration with the current value, and that children, structure changes and destroyed objects
 * are not heard. They also check that a callback may destroy its own object, register more
 * callbacks or set further properties mid-dispatch. Log turns every call into "name=value" text,
 * so a whole sequence is compared in one expectation.
 */
#include "ui/toolkit/ValueTreeCallbacks.h"

#include <gtest/gtest.h>

namespace
{
// The lambdas that record returns capture this, so a Log must outlive every callbacks object it
// feeds; each test declares it before them.
struct Log
{
    juce::StringArray calls;
    std::function<void (juce::var)> record (const juce::String& name)
    {
        // A void var is written as "void": a property that is absent at registration or has been
        // removed arrives this way, e.g. "missingNow=void".
        return [this, name] (juce::var v) { calls.add (name + "=" + (v.isVoid() ? juce::String ("void") : v.toString())); };
    }
};
} // namespace

TEST (ValueTreeCallbacks, CallNowAndDispatchCases)
{
    juce::ValueTree tree ("Model");
    juce::ValueTree sameType ("Model");
    juce::ValueTree otherType ("Other");
    tree.appendChild (sameType, nullptr);
    tree.appendChild (otherType, nullptr);
    tree.setProperty ("p", 1, nullptr);

    Log log;
    exl::ValueTreeCallbacks callbacks (tree);
    // The last argument asks for a call at registration; "missing" is not set, so its callback
    // hears void at once, while the "p" callbacks, registered without it, stay silent although p
    // is 1.
    callbacks.addCallback ("missing", log.record ("missingNow"), true);
    callbacks.addCallback ("quiet", log.record ("quiet"), false);
    callbacks.addCallback ("p", log.record ("first"), false);
    callbacks.addCallback ("p", log.record ("second"), false);
    EXPECT_EQ (log.calls, juce::StringArray ({ "missingNow=void" }));
    log.calls.clear();

    tree.setProperty ("p", 2, nullptr);
    tree.setProperty ("p", 2, nullptr); // the same value: the tree sends no notice
    tree.setProperty ("unwatched", 5, nullptr);
    // A child of another type changing "p" reaches no callback.
    otherType.setProperty ("p", 9, nullptr);
    sameType.setProperty ("p", 7, nullptr); // the observed tree's own value is passed
    // Adding, removing and moving children call nothing either.
    tree.appendChild (juce::ValueTree ("Model"), nullptr);
    tree.removeChild (0, nullptr);
    tree.moveChild (0, 1, nullptr);
    tree.removeProperty ("p", nullptr);

    // Traced: p set to 2 gives both "p" callbacks in registration order, the same-type child gives
    // them again with the tree's own 2, and removing p gives void to both.
    const juce::StringArray expected { "first=2", "second=2", "first=2", "second=2", "first=void", "second=void" };
    EXPECT_EQ (log.calls, expected) << log.calls.joinIntoString (", ");
}

TEST (ValueTreeCallbacks, DestroyedObjectHearsNothing)
{
    juce::ValueTree tree ("Model");
    Log log;
    {
        exl::ValueTreeCallbacks callbacks (tree);
        callbacks.addCallback ("p", log.record ("p"), false);
    }
    tree.setProperty ("p", 1, nullptr);
    EXPECT_TRUE (log.calls.isEmpty());

    // An object made on an invalid tree still makes the call at registration, with void.
    exl::ValueTreeCallbacks onInvalid (juce::ValueTree {});
    onInvalid.addCallback ("p", log.record ("invalid"), true);
    EXPECT_EQ (log.calls, juce::StringArray ({ "invalid=void" }));
}

// A callback that destroys its own object (a control replaced by what it reacts to) ends the
// dispatch there; a callback may also set properties and register callbacks, nested.
TEST (ValueTreeCallbacks, ReentrantCallbacksAreSafe)
{
    juce::ValueTree tree ("Model");
    Log log;
    auto callbacks = std::make_unique<exl::ValueTreeCallbacks> (tree);
    callbacks->addCallback ("p", [&] (juce::var v)
                            {
                                log.calls.add ("destroying " + v.toString());
                                callbacks.reset();
                            },
                            false);
    callbacks->addCallback ("p", log.record ("afterDestruction"), false);
    tree.setProperty ("p", 1, nullptr);
    EXPECT_EQ (log.calls, juce::StringArray ({ "destroying 1" }));
    EXPECT_EQ (callbacks, nullptr);

    log.calls.clear();
    // The first callback registers twenty more for "a" and sets "b" while "a" is being dispatched;
    // "b" is heard nested, straight after "a". Only the first two entries are checked, so whether
    // the late callbacks join this dispatch is left open.
    exl::ValueTreeCallbacks nested (tree);
    nested.addCallback ("a", [&] (juce::var v)
                        {
                            log.calls.add ("a=" + v.toString());
                            for (int i = 0; i < 20; ++i)
                                nested.addCallback ("a", log.record ("late"), false);
                            tree.setProperty ("b", 2, nullptr);
                        },
                        false);
    nested.addCallback ("b", log.record ("b"), false);
    tree.setProperty ("a", 1, nullptr);
    ASSERT_GE (log.calls.size(), 2);
    EXPECT_EQ (log.calls[0], "a=1");
    EXPECT_EQ (log.calls[1], "b=2");
}
