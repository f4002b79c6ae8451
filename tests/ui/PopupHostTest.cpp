/*
 * Tests drive a PopupHost through PopupHostComponent, a 1000 by 657 component that is also its own
 * host. Each popup is created by id, given content, size, alignment and an anchor, then shown.
 * Showing places the content as the host's frontmost child beside or over the anchor, kept inside
 * the host's bounds. The tests cover how ids are handed out, deferred removal by id and immediate
 * removal of all popups, calls on ids or clients that have no popup, and the pointer and click
 * rules that close stacked popups.
 */
#include "PopupTestSupport.h"
#include "UiTestHarness.h"

#include <gtest/gtest.h>

using namespace quorvel::test;
using exl::PopupAlignment;
using exl::PopupCloseCondition;

// Ids start at 1 and only grow. Removing id 2 and then creating again gives 3, so an old id held
// by a client can never point at a newer popup.
TEST (PopupHost, IdsCountUpAndAreNeverReused)
{
    PopupHostComponent host;
    EXPECT_EQ (host.createPopup(), 1);
    EXPECT_EQ (host.createPopup(), 2);
    // destroyPopup only queues the removal. The popup still exists until the message queue is
    // flushed.
    host.destroyPopup (2);
    EXPECT_TRUE (host.exists (2)) << "removal is deferred";
    flushMessages();
    EXPECT_FALSE (host.exists (2));
    EXPECT_TRUE (host.exists (1));
    EXPECT_EQ (host.createPopup(), 3);
}

TEST (PopupHost, PositioningTable)
{
    // One row of the table: the anchor's bounds in host coordinates, the requested popup size, the
    // alignment, and the content bounds expected after show.
    struct Case
    {
        const char* what;
        juce::Rectangle<int> anchor;
        int width, height;
        PopupAlignment alignment;
        juce::Rectangle<int> expected;
    };
    // With anchor (400,300,100,30) and a 200 by 100 popup, x is 400 + (100-200)/2 = 350. Below
    // starts at 300+30 = 330 and Above at 300-100 = 200. Centred gives y = 300 + (30-100)/2 = 265,
    // and RightOf starts at x = 500. Clamping works like this: Below at y = 630 would end at 730,
    // past 657, so it moves up to 557. A 1200-wide popup shrinks to the host's 1000 and sits at x
    // 0. An out-of-range alignment is placed as Centred.
    const Case cases[] = {
        { "below", { 400, 300, 100, 30 }, 200, 100, PopupAlignment::Below, { 350, 330, 200, 100 } },
        { "above", { 400, 300, 100, 30 }, 200, 100, PopupAlignment::Above, { 350, 200, 200, 100 } },
        { "top aligned", { 400, 300, 100, 30 }, 200, 100, PopupAlignment::TopAligned, { 350, 300, 200, 100 } },
        { "bottom aligned", { 400, 300, 100, 30 }, 200, 100, PopupAlignment::BottomAligned, { 350, 230, 200, 100 } },
        { "centred", { 400, 300, 100, 30 }, 200, 100, PopupAlignment::Centred, { 350, 265, 200, 100 } },
        { "right of", { 400, 300, 100, 30 }, 200, 100, PopupAlignment::RightOf, { 500, 265, 200, 100 } },
        { "unknown value", { 400, 300, 100, 30 }, 200, 100, static_cast<PopupAlignment> (42), { 350, 265, 200, 100 } },
        { "halves truncate toward zero", { 400, 300, 100, 30 }, 301, 101, PopupAlignment::Centred, { 300, 265, 301, 101 } },
        { "clamped left", { 10, 20, 100, 30 }, 300, 200, PopupAlignment::Below, { 0, 50, 300, 200 } },
        { "wider than the host", { 400, 300, 100, 30 }, 1200, 100, PopupAlignment::Below, { 0, 330, 1000, 100 } },
        { "clamped right", { 900, 100, 50, 50 }, 200, 100, PopupAlignment::RightOf, { 800, 75, 200, 100 } },
        { "clamped bottom", { 400, 600, 100, 30 }, 200, 100, PopupAlignment::Below, { 350, 557, 200, 100 } },
        { "clamped top", { 400, 20, 100, 30 }, 200, 100, PopupAlignment::Above, { 350, 0, 200, 100 } },
    };

    for (const auto& c : cases)
    {
        // A fresh host for every row, so ids and child order never carry over between cases.
        PopupHostComponent host;
        Box anchor;
        anchor.setBounds (c.anchor);
        host.addAndMakeVisible (anchor);
        const auto id = host.createPopup();
        host.setContentComponent (id, std::make_unique<Box>());
        host.setSize (id, c.width, c.height);
        host.setAlignment (id, c.alignment);
        host.setRelativeComponent (id, anchor, true);
        host.show (id);
        EXPECT_EQ (host.getContent (id)->getBounds(), c.expected) << c.what;
        EXPECT_EQ (host.getContent (id)->getParentComponent(), &host) << c.what;
        // The shown content must be the last child, which puts it in front of the anchor and
        // anything else in the host.
        EXPECT_EQ (host.getChildComponent (host.getNumChildComponents() - 1), host.getContent (id)) << c.what << ": in front";
    }
}

TEST (PopupHost, AnchorUnderATransformedParentAndItsCover)
{
    PopupHostComponent host;
    Box parent;
    parent.setBounds (100, 100, 400, 300);
    parent.setTransform (juce::AffineTransform::translation (30, 40));
    host.addAndMakeVisible (parent);
    Box anchor;
    anchor.setBounds (10, 10, 100, 30);
    parent.addAndMakeVisible (anchor);

    const auto id = host.createPopup();
    host.setContentComponent (id, std::make_unique<Box>());
    host.setSize (id, 200, 100);
    host.setRelativeComponent (id, anchor, true);
    host.show (id);

    // The anchor's bounds are mapped through the parent's translation: 100+30+10 = 140 and
    // 100+40+10 = 150. With no alignment set, the popup goes below, at x = 140 + (100-200)/2 = 90
    // and y = 150+30 = 180.
    EXPECT_EQ (host.getContent (id)->getBounds(), juce::Rectangle<int> (90, 180, 200, 100));
    // The cover lies exactly over the anchor, in front of everything but the popup.
    auto* cover = host.getChildComponent (host.getNumChildComponents() - 2);
    // The component second from the front must be a separate cover, not the anchor's parent.
    ASSERT_NE (cover, &parent);
    EXPECT_EQ (cover->getBounds(), juce::Rectangle<int> (140, 150, 100, 30));

    // Resizing a shown popup places it again; a negative size keeps that dimension.
    host.setSize (id, -1, 120);
    EXPECT_EQ (host.getContent (id)->getBounds(), juce::Rectangle<int> (90, 180, 200, 120));
}

// Id 7 was never created, so every call on it is ignored. The content is not taken and no child is
// added.
TEST (PopupHost, OperationsOnMissingIdsAndClientsWithoutPopups)
{
    PopupHostComponent host;
    Box anchor;
    host.addAndMakeVisible (anchor);

    std::unique_ptr<juce::Component> content = std::make_unique<Box>();
    host.setContentComponent (7, std::move (content));
    EXPECT_NE (content, nullptr) << "content stays with the caller";
    host.setSize (7, 10, 10);
    host.show (7);
    host.setRelativeComponent (7, anchor, true);
    // Only the anchor is a child; nothing was shown for id 7.
    EXPECT_EQ (host.getNumChildComponents(), 1);

    // A client with no host ignores every call, and it does not take the content.
    exl::PopupClient withoutHost;
    withoutHost.setContentComponent (std::move (content));
    EXPECT_NE (content, nullptr);
    withoutHost.show();
    withoutHost.destroy();
    EXPECT_FALSE (withoutHost.exists());

    // removeAllPopups removes the popup while the client still holds its id.
    exl::PopupClient client;
    client.host = &host;
    client.id = host.createPopup();
    host.removeAllPopups();
    client.setContentComponent (std::move (content));
    EXPECT_NE (content, nullptr);
    EXPECT_EQ (client.id, 0) << "a client that finds its popup gone forgets it";

    // A popup without an anchor is shown where it is.
    client.id = host.createPopup();
    client.setSize (50, 60);
    client.setContentComponent (std::move (content));
    client.show();
    // With no anchor the content keeps its own empty bounds, even though a 50 by 60 size was
    // requested.
    EXPECT_EQ (host.getContent (client.id)->getBounds(), juce::Rectangle<int> (0, 0, 0, 0));
}

// Removals queued before the host is destroyed are flushed after it is gone. The test passes if
// the flush returns.
TEST (PopupHost, DeferredRemovalAfterTheHostIsGone)
{
    auto host = std::make_unique<PopupHostComponent>();
    const auto id = host->createPopup();
    host->setContentComponent (id, std::make_unique<Box>());
    {
        exl::PopupClient client;
        client.host = host.get();
        client.id = id;
    } // its destructor asks for a deferred removal
    // A second request for the same id also stays pending until the queue is flushed.
    host->destroyPopup (id);
    EXPECT_TRUE (host->exists (id));
    host.reset();
    flushMessages();
}

namespace
{
// A content that asks the host about popups while it is being deleted.
struct CuriousContent : juce::Component
{
    CuriousContent (exl::PopupHost& h, juce::StringArray& l) : host (h), log (l) {}
    // Logs, as two characters, whether ids 1 and 2 still exist at the moment this content is
    // deleted.
    ~CuriousContent() override { log.add (juce::String (host.exists (1) ? "1" : "-") + (host.exists (2) ? "2" : "-")); }
    exl::PopupHost& host;
    juce::StringArray& log;
};
} // namespace

// removeAllPopups deletes the contents at once and drops every entry before any content is
// deleted. That is why each destructor logs "--" and never sees a sibling still listed.
TEST (PopupHost, RemovingEveryPopupAtOnceIsSynchronousAndSeesNoPopupsLeft)
{
    juce::StringArray log;
    {
        PopupHostComponent host;
        for (int i = 0; i < 2; ++i)
        {
            const auto id = host.createPopup();
            host.setContentComponent (id, std::make_unique<CuriousContent> (host, log));
        }
        host.removeAllPopups();
        EXPECT_EQ (log, juce::StringArray ({ "--", "--" }));
        EXPECT_FALSE (host.exists (1));

        // This popup is id 3, so its content logs "--" when the host's destructor removes it.
        const auto id = host.createPopup();
        host.setContentComponent (id, std::make_unique<CuriousContent> (host, log));
    } // and the host's destructor does the same
    EXPECT_EQ (log.size(), 3);
    EXPECT_EQ (log[2], "--");
}

// findPopupHost walks up the parent chain and accepts the host itself. It returns null for an
// unparented component or a null pointer.
TEST (PopupHost, FindPopupHostWalksUpFromTheComponent)
{
    PopupHostComponent host;
    Box parent, child, stranger;
    host.addAndMakeVisible (parent);
    parent.addAndMakeVisible (child);
    EXPECT_EQ (exl::findPopupHost (&child), &host);
    EXPECT_EQ (exl::findPopupHost (&host), &host);
    EXPECT_EQ (exl::findPopupHost (&stranger), nullptr);
    EXPECT_EQ (exl::findPopupHost (nullptr), nullptr);
}

namespace
{
// Popup 1 (closed by a click outside) below a button; popup 2 (closed when the pointer leaves)
// to the right of a control inside popup 1.
struct StackedPopups
{
    // Both clients share the host found from the button. inner is placed here but only gets a
    // parent when openFirst adds it to popup 1's content.
    StackedPopups()
    {
        button.setBounds (100, 100, 120, 40);
        host.addAndMakeVisible (button);
        first.host = exl::findPopupHost (&button);
        second.host = first.host;
        inner.setBounds (10, 10, 100, 30);
    }

    void openFirst()
    {
        auto content = std::make_unique<Box> (juce::Colour (0xFF444466));
        content->addAndMakeVisible (inner);
        openPopup (first, button, std::move (content), 300, 200, PopupAlignment::Below, PopupCloseCondition::ClickOutside);
    }

    void openSecond()
    {
        openPopup (second, inner, std::make_unique<Box> (juce::Colour (0xFF664444)), 150, 100, PopupAlignment::RightOf,
                   PopupCloseCondition::MouseLeave);
    }

    // Two characters for which clients have a live popup, such as "1-" when only the first is
    // open.
    juce::String open() { return juce::String (first.exists() ? "1" : "-") + (second.exists() ? "2" : "-"); }

    PopupHostComponent host;
    Box button { juce::Colour (0xFF666666) };
    Box inner { juce::Colour (0xFF8888AA) };
    exl::PopupClient first, second;
};
} // namespace

TEST (PopupHost, MoveAndMouseDownRulesWithTwoStackedPopups)
{
    StackedPopups p;
    TestWindow window (p.host, { 20, 20 });
    p.openFirst();
    p.openSecond();
    auto* content1 = p.host.getContent (p.first.id);
    auto* content2 = p.host.getContent (p.second.id);
    ASSERT_NE (content2, nullptr);
    // Popup 1 sits below the button: x = 100 + (120-300)/2 = 10 and y = 140. inner lies at
    // (20,150) in host coordinates, so popup 2 starts at x = 20+100 = 120 and y = 150 + (30-100)/2
    // = 115.
    EXPECT_EQ (content1->getBounds(), juce::Rectangle<int> (10, 140, 300, 200));
    EXPECT_EQ (content2->getBounds(), juce::Rectangle<int> (120, 115, 150, 100));

    // Popup 2 lies partly over popup 1; the pointer in it, or on its anchor, keeps it.
    window.move (*content2, { 140, 90 });
    window.move (p.inner, { 50, 15 });
    EXPECT_EQ (p.open(), "12");
    // Popup 1 outside the anchor: popup 2 closes, popup 1 (ClickOutside) stays.
    window.move (*content1, { 200, 150 });
    EXPECT_EQ (p.open(), "1-");
    // Outside both: popup 1 still stays, for it closes on clicks only.
    window.move (p.host, { 900, 600 });
    EXPECT_EQ (p.open(), "1-");

    p.openSecond();
    // The click lands in popup 1 behind popup 2, so only popup 2 closes.
    window.click (*content1, { 200, 150 });
    EXPECT_EQ (p.open(), "1-") << "a click in popup 1 closes only what lies in front of it";

    p.openSecond();
    window.click (*p.host.getContent (p.second.id), { 10, 10 });
    EXPECT_EQ (p.open(), "12") << "a click in popup 2 closes nothing";

    // Out of the window straight from the anchor: popup 2 closes all the same.
    window.move (p.inner, { 50, 15 });
    // The pointer leaves the window while on popup 2's anchor. A MouseLeave popup still closes.
    window.leave();
    EXPECT_EQ (p.open(), "1-");
    p.openSecond();

    // A click outside both popups closes the ClickOutside popup as well.
    window.click (p.host, { 900, 600 });
    EXPECT_EQ (p.open(), "--");

    // A click on a covered anchor reaches the cover, which closes the popup.
    openPopup (p.first, p.button, std::make_unique<Box>(), 100, 50, PopupAlignment::Below, PopupCloseCondition::ClickOutside, true);
    window.click (p.button, { 5, 5 });
    EXPECT_EQ (p.open(), "--");
}
