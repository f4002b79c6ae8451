/*
 * Tests exl::SelectionModel over a ValueTree list of three options named A, B and C. Recorder
 * listens on each option and logs every property change as "name.property=value". It also keeps
 * the names passed to selectionChanged. Comparing those logs shows, step by step, what a request
 * does: the request flag is set and cleared, then the old selection is cleared, then the new one
 * is set. Other tests cover setting Selected directly, listeners added late, and a request on a
 * list with no model.
 */
#include "ui/toolkit/SelectionModel.h"
#include "ui/toolkit/ToolkitIdentifiers.h"

#include <gtest/gtest.h>

#include <deque>

namespace
{
// Records every property change of the options, and every selection a listener hears. It
// listens on the options themselves, which hear a change before the list's listeners do, so
// the log shows the changes in the order they were made.
struct Recorder : juce::ValueTree::Listener, exl::SelectionModelListener
{
    // Only the options present at construction are watched.
    explicit Recorder (juce::ValueTree l) : exl::SelectionModelListener (l), list (l)
    {
        for (auto option : list)
        {
            options.push_back (option);
            options.back().addListener (this);
        }
    }
    ~Recorder() override
    {
        for (auto& option : options)
            option.removeListener (this);
    }

    void valueTreePropertyChanged (juce::ValueTree& t, const juce::Identifier& p) override
    {
        // Selected and RequestSelection are shortened to "selected" and "request", and a removed
        // property is logged as "removed". For example, a request for B logs "B.request=1".
        log.add (t["name"].toString() + "." + (p == exl::SelectionModel_Selected ? "selected" : p == exl::SelectionModel_RequestSelection ? "request" : p.toString())
                 + "=" + (t.hasProperty (p) ? t[p].toString() : juce::String ("removed")));
    }
    void selectionChanged (juce::ValueTree child) override { told.add (child["name"].toString()); }

    juce::ValueTree list;
    // Listeners are attached to these handles, and push_back on a deque never moves existing
    // elements.
    std::deque<juce::ValueTree> options; // handles that never move
    juce::StringArray log, told;
};

juce::ValueTree makeList()
{
    juce::ValueTree list ("List");
    for (auto name : { "A", "B", "C" })
        list.appendChild (juce::ValueTree ("Option", { { "name", name } }), nullptr);
    return list;
}
} // namespace

TEST (SelectionModel, RecordedOrderOfPropertyChanges)
{
    struct Case
    {
        const char* what;
        std::function<void (juce::ValueTree&, exl::SelectionModel&)> act;
        juce::StringArray expected;
        juce::StringArray told;
    };

    // Every case starts from A selected by a request, with both logs cleared.
    const Case cases[] = {
        { "B while A is selected",
          [] (juce::ValueTree& l, exl::SelectionModel& m) { m.requestSelection (l.getChild (1)); },
          { "B.request=1", "B.request=0", "A.selected=0", "B.selected=1" }, { "B" } },
        { "the selected option again",
          [] (juce::ValueTree& l, exl::SelectionModel& m) { m.requestSelection (l.getChild (0)); },
          { "A.request=1", "A.request=0", "A.selected=0", "A.selected=1" }, { "A" } },
        { "set Selected directly",
          [] (juce::ValueTree& l, exl::SelectionModel&) { l.getChild (2).setProperty (exl::SelectionModel_Selected, true, nullptr); },
          { "C.selected=1" }, { "C" } },
        { "removing Selected, then requesting",
          [] (juce::ValueTree& l, exl::SelectionModel& m)
          {
              // Removing Selected by hand tells no listener anything; only the later request for B
              // reaches told.
              l.getChild (0).removeProperty (exl::SelectionModel_Selected, nullptr);
              m.requestSelection (l.getChild (1));
          },
          { "A.selected=removed", "B.request=1", "B.request=0", "A.selected=0", "B.selected=1" }, { "B" } },
        { "an invalid option", [] (juce::ValueTree&, exl::SelectionModel& m) { m.requestSelection ({}); }, {}, {} },
    };

    for (const auto& c : cases)
    {
        auto list = makeList();
        Recorder recorder (list);
        exl::SelectionModel model (list);
        // This starting selection is cleared from the logs, so the expectations hold only the
        // case's own steps.
        model.requestSelection (list.getChild (0));
        recorder.log.clear();
        recorder.told.clear();
        c.act (list, model);
        EXPECT_EQ (recorder.log, c.expected) << c.what << ": " << recorder.log.joinIntoString (", ");
        EXPECT_EQ (recorder.told, c.told) << c.what;
    }
}

TEST (SelectionModel, DirectSelectionMovesTheModelWithoutClearingAndLateListenersHearNothingOld)
{
    auto list = makeList();
    exl::SelectionModel model (list);
    model.requestSelection (list.getChild (0));
    // Setting Selected directly moves the model's selection to C but leaves A's flag true.
    list.getChild (2).setProperty (exl::SelectionModel_Selected, true, nullptr);
    EXPECT_TRUE (list.getChild (0)[exl::SelectionModel_Selected]);
    EXPECT_EQ (model.getSelected(), list.getChild (2));

    // A listener added after C was selected hears nothing about it.
    Recorder late (list);
    EXPECT_TRUE (late.told.isEmpty());
    model.requestSelection (list.getChild (1));
    // The next request clears C, the model's current selection, and sets B.
    EXPECT_FALSE (list.getChild (2)[exl::SelectionModel_Selected]);
    EXPECT_TRUE (list.getChild (1)[exl::SelectionModel_Selected]);
}

TEST (SelectionModel, RequestWithoutModelStaysSet)
{
    auto list = makeList();
    // With no SelectionModel on this list, nothing turns the request into a selection.
    list.getChild (1).setProperty (exl::SelectionModel_RequestSelection, true, nullptr);
    EXPECT_TRUE (list.getChild (1)[exl::SelectionModel_RequestSelection]);
    EXPECT_FALSE (list.getChild (1).hasProperty (exl::SelectionModel_Selected));
}
