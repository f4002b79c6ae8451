#pragma once

// What the editor-window tests of both deliverables check in the X server's own pixels: the
// editor's places, and that hovering one editor's control reaches that editor alone.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

// Last: Xlib defines names that other headers use.
#include "tests/XTestSupport.h"

namespace quorvel::test::x11
{
// A place of the editor at scale 1 with both areas collapsed (1000 × 657).
struct EditorPlace
{
    const char* name;
    int x, y, width, height;
};

inline const EditorPlace logo { "logo", 6, 6, 500, 66 };
inline const EditorPlace voiceCountText { "voice count text", 512, 6, 158, 35 };
inline const EditorPlace effectArea { "effect area", 0, 487, 1000, 170 };
// The middle of the tooltip line, where its centred texts lie.
inline const EditorPlace tooltipText { "tooltip line", 250, 463, 500, 18 };

// A control to hover, and where it answers: it brightens, or (a modulated knob) opens its
// amount popup above itself.
struct HoveredControl
{
    EditorPlace place;
    EditorPlace answer;
    bool brightens = true;
};

inline const HoveredControl lfoBar { { "Monophonic Modulators bar", 6, 113, 988, 35 }, { "", 6, 113, 988, 35 } };
inline const HoveredControl transformBar { { "Transforms bar", 6, 160, 988, 35 }, { "", 6, 160, 988, 35 } };
inline const HoveredControl macroKnob { { "Macro 1 knob", 676, 6, 75, 66 }, { "", 676, 6, 75, 66 } };
// Slot 1's amount knob in the starter preset (a distortion).
inline const HoveredControl effectKnob { { "effect amount knob", 30, 546, 64, 60 }, { "amount popup", 4, 470, 150, 40 }, false };

// An open editor: its top-left corner on the screen and its scale there.
struct EditorOnScreen
{
    int x = 0, y = 0;
    double scale = 1.0;

    // The place's pixels, kept a pixel inside its edges, which the neighbours' smoothing may touch.
    ScreenArea grab (Display* display, const EditorPlace& place) const
    {
        const auto left = (int) std::ceil (place.x * scale) + 1, top = (int) std::ceil (place.y * scale) + 1;
        const auto right = (int) std::floor ((place.x + place.width) * scale) - 1;
        const auto bottom = (int) std::floor ((place.y + place.height) * scale) - 1;
        return x11::grab (display, x + left, y + top, right - left, bottom - top);
    }

    bool hover (Display* display, const EditorPlace& place) const
    {
        return moveTo (display, x + (int) std::lround ((place.x + place.width / 2.0) * scale),
                       y + (int) std::lround ((place.y + place.height / 2.0) * scale));
    }
};

// A line of text in the theme's normal colour stands out of the dark, grainy background.
inline bool showsText (const ScreenArea& line)
{
    return line.brightest() > 400;
}

// Runs the host's loop until the condition holds or a deadline of some seconds passes; answers
// the condition.
using RunUntil = std::function<bool (const std::function<bool()>&)>;

// Waits until nothing in the given places has changed for ten turns of the host's loop and a
// quarter of a second: time for the pointer's last move and the repaints it causes to arrive on
// a busy machine.
inline void waitUntilStill (Display* display, const std::vector<EditorOnScreen>& editors, const std::vector<EditorPlace>& places, const RunUntil& runUntil)
{
    std::vector<ScreenArea> last;
    int stillLooks = 0;
    auto lastChange = std::chrono::steady_clock::now();
    runUntil ([&]
              {
                  std::vector<ScreenArea> now;
                  for (const auto& editor : editors)
                      for (const auto& place : places)
                          now.push_back (editor.grab (display, place));
                  if (now != last)
                  {
                      stillLooks = 0;
                      lastChange = std::chrono::steady_clock::now();
                  }
                  last = std::move (now);
                  return ++stillLooks >= 10 && std::chrono::steady_clock::now() - lastChange >= std::chrono::milliseconds (250);
              });
}

// Hovers a control of editors[hovered] from a pointer resting outside every editor: that control
// answers (brightens, or opens its popup) and that editor's tooltip line shows a text; no other
// editor's control or tooltip line changes, but for a line's old text clearing on its own time.
inline void expectHoverReachesOnly (Display* display, const std::vector<EditorOnScreen>& editors, size_t hovered,
                                    const HoveredControl& control, const RunUntil& runUntil)
{
    SCOPED_TRACE (std::string (control.place.name) + " of editor " + std::to_string (hovered));
    // A corner of the screen that no editor covers.
    XWindowAttributes root {};
    XGetWindowAttributes (display, DefaultRootWindow (display), &root);
    ASSERT_TRUE (moveTo (display, root.width - 2, root.height - 2));
    waitUntilStill (display, editors, { control.answer, tooltipText }, runUntil);

    std::vector<ScreenArea> controlBefore, lineBefore;
    for (const auto& editor : editors)
    {
        controlBefore.push_back (editor.grab (display, control.answer));
        lineBefore.push_back (editor.grab (display, tooltipText));
    }

    ASSERT_TRUE (editors[hovered].hover (display, control.place));
    const auto answered = [&]
    {
        const auto now = editors[hovered].grab (display, control.answer);
        return control.brightens ? now.brightest() > controlBefore[hovered].brightest() + 20 : now != controlBefore[hovered];
    };
    const auto written = [&]
    {
        const auto line = editors[hovered].grab (display, tooltipText);
        return line != lineBefore[hovered] && showsText (line);
    };
    EXPECT_TRUE (runUntil ([&] { return answered() && written(); })) << "control answered " << answered() << ", tooltip written " << written();

    for (size_t other = 0; other < editors.size(); ++other)
    {
        if (other == hovered)
            continue;

        EXPECT_TRUE (editors[other].grab (display, control.answer) == controlBefore[other]) << "editor " << other << "'s control changed";
        const auto line = editors[other].grab (display, tooltipText);
        EXPECT_TRUE (line == lineBefore[other] || ! showsText (line)) << "editor " << other << "'s tooltip line changed";
    }
}

//==============================================================================
// The About popup (100 smaller than the editor, centred) and its colour list: seven options of
// 27 with gaps of 6 below a top that depends on the trademark line.
inline EditorPlace aboutColourList (int listTop)
{
    return { "About colour list", 600, 50 + listTop, 150, 240 };
}

inline const char* const themeColourValues[] { "ff642b36", "ffa66643", "ff907b5b", "ff425c7f", "ff2b4f32", "ffa8658e", "ff8e6b90" };

// How a test drives one editor window of its deliverable.
struct EditorSession
{
    // Opens the editor on the settings file as it is and answers where it lies.
    std::function<EditorOnScreen()> open;
    std::function<void()> close;
    RunUntil runUntil;
    std::string settingsFile;
};

inline void clickAt (Display* display, const EditorOnScreen& editor, int x, int y)
{
    leftClickAt (display, editor.x + (int) std::lround (x * editor.scale), editor.y + (int) std::lround (y * editor.scale));
}

// For every theme colour: an editor opened on a settings file that holds it looks exactly like
// the same editor once that colour is chosen again by clicking (another colour first): logo, a
// header text, a knob, the effect area, and the About list with its selection outline.
inline void expectStoredThemesLookAsChosen (Display* display, const EditorSession& session, int listTop, double scale, const char* scaleText)
{
    XWindowAttributes root {};
    XGetWindowAttributes (display, DefaultRootWindow (display), &root);
    const auto park = [&] { moveTo (display, root.width - 2, root.height - 2); };
    const auto list = aboutColourList (listTop);
    const std::vector<EditorPlace> mainPlaces { logo, voiceCountText, macroKnob.place, effectArea };
    const auto settingsHold = [&] (const char* value)
    { return session.runUntil ([&] { return readFile (session.settingsFile).find (std::string ("val=\"") + value + "\"") != std::string::npos; }); };

    for (int i = 0; i < 7; ++i)
    {
        SCOPED_TRACE (std::string ("colour ") + themeColourValues[i] + " at scale " + scaleText);
        {
            std::filesystem::create_directories (std::filesystem::path (session.settingsFile).parent_path());
            std::ofstream out (session.settingsFile);
            out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"Scale\" val=\"" << scaleText
                << "\"/>\n  <VALUE name=\"ThemeColour\" val=\"" << themeColourValues[i] << "\"/>\n</PROPERTIES>\n";
        }

        auto editor = session.open();
        editor.scale = scale;
        const std::vector<EditorOnScreen> one { editor };
        const auto grabAll = [&] (const std::vector<EditorPlace>& places)
        {
            park();
            waitUntilStill (display, one, places, session.runUntil);
            std::vector<ScreenArea> areas;
            for (const auto& place : places)
                areas.push_back (editor.grab (display, place));
            return areas;
        };

        // Each look follows a full repaint of what it looks at (the About popup opening or closing):
        // a partial repaint may round the smoothing of an edge differently.
        clickAt (display, editor, 250, 30);
        const auto storedList = grabAll ({ list });
        if (i == 3)
            screenshot (std::string ("theme-stored-blue-") + scaleText + ".png");
        // A click beside the popup closes it.
        clickAt (display, editor, 25, 400);
        const auto storedMain = grabAll (mainPlaces);

        const auto other = (i + 1) % 7;
        clickAt (display, editor, 250, 30);
        clickAt (display, editor, 675, 50 + listTop + 6 + other * 33 + 13);
        EXPECT_TRUE (settingsHold (themeColourValues[other]));
        clickAt (display, editor, 675, 50 + listTop + 6 + i * 33 + 13);
        EXPECT_TRUE (settingsHold (themeColourValues[i]));
        // The list too is looked at freshly opened, as before.
        clickAt (display, editor, 25, 400);
        clickAt (display, editor, 250, 30);
        const auto chosenList = grabAll ({ list });
        clickAt (display, editor, 25, 400);
        const auto chosenMain = grabAll (mainPlaces);

        for (size_t p = 0; p < mainPlaces.size(); ++p)
            EXPECT_TRUE (storedMain[p] == chosenMain[p]) << mainPlaces[p].name << ": " << storedMain[p].differenceFrom (chosenMain[p]);
        EXPECT_TRUE (storedList[0] == chosenList[0]) << "the About colour list: " << storedList[0].differenceFrom (chosenList[0]);

        session.close();
    }
}
} // namespace quorvel::test::x11
