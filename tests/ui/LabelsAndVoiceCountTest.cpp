/*
 * Tests the labels that pair a caption with a parameter's current text, and the voice-count row of
 * dots. Rate texts are checked as a pure function of a 0..1 value and a sync type, including
 * out-of-range and non-finite inputs. Caption and live-text checks run against a ControlsRig,
 * whose setAndRefresh writes a parameter and lets the labels pick up the change. The dot slider is
 * checked for cell geometry, for hover preview through the alpha of drawn pixels, and for clicks
 * and wheel steps, with a GestureSpy counting the begin gestures each action sends to the
 * processor.
 */
#include "ControlsTestSupport.h"
#include "processor/ProcessorIdentifiers.h"
#include "ui/controls/SliderLabel.h"
#include "ui/controls/VoiceCountSlider.h"

#include <gtest/gtest.h>

#include <limits>

using namespace quorvel::test;
using Kind = GestureSpy::Kind;

// Sync type 0 gives a frequency text, 1 a standard division and 2 a triplet. The frequency mapping
// is not linear: 0.0, 0.5 and 1.0 read 0.00hz, 0.50hz and 5.00hz. A slightly negative value
// (-0.05) still gives the first division, while -0.12, 1.12, 1.2, NaN and infinities give ERROR.
TEST (SliderLabel, RateTexts)
{
    struct Case
    {
        float value;
        int syncType;
        const char* expected;
    };

    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        { 0.5f, 0, "0.50hz" }, { 0.0f, 0, "0.00hz" },  { 1.0f, 0, "5.00hz" },   { 0.0f, 1, "2/1" },
        { 0.5f, 1, "1/2" },    { 1.0f, 1, "1/8" },     { 0.0f, 2, "4/3" },      { 1.0f, 2, "1/12" },
        { 0.5f, 2, "1/3" },    { -0.05f, 1, "2/1" },   { -0.12f, 1, "ERROR" },  { -5.0f, 2, "ERROR" },
        { 1.12f, 1, "ERROR" }, { 1.2f, 2, "ERROR" },   { nan, 1, "ERROR" },     { inf, 2, "ERROR" },
        { nan, 0, "ERROR" },   { -inf, 1, "ERROR" },
    };

    // Several rows share a value, so the value and sync type are streamed to name the failing row.
    for (const auto& c : cases)
        EXPECT_EQ (qvl::SliderLabel::rateText (c.value, c.syncType), c.expected) << c.value << " " << c.syncType;

    // Standard lengths are the even divisions, triplets the odd ones, over the whole range.
    const juce::StringArray even { "2/1", "1/1", "1/2", "1/4", "1/8" }, odd { "4/3", "2/3", "1/3", "1/6", "1/12" };
    // 101 steps of 0.01 cover 0..1 with both ends, and each result must be in its type's list, so
    // ERROR or any other text anywhere in the range fails.
    for (int i = 0; i <= 100; ++i)
    {
        EXPECT_TRUE (even.contains (qvl::SliderLabel::rateText ((float) i / 100.0f, 1))) << i;
        EXPECT_TRUE (odd.contains (qvl::SliderLabel::rateText ((float) i / 100.0f, 2))) << i;
    }
}

// The part after the caption must equal the parameter's own getText at 100 characters, so the
// label adds only the caption and ": ".
TEST (SliderLabel, CaptionsAndLiveTexts)
{
    ControlsRig rig;
    rig.setAndRefresh ("Macro_1", 0.25f);
    rig.setAndRefresh ("DelayTime0_Effect", 0.5f);

    // The caption passed here is not used: the expected text below starts with M1 for this id.
    auto shortName = std::make_unique<qvl::SliderLabel> (*rig.editor, "Macro_1", "Something else");
    auto ownCaption = std::make_unique<qvl::SliderLabel> (*rig.editor, "DelayTime0_Effect", "Time");
    auto noCaption = std::make_unique<qvl::SliderLabel> (*rig.editor, "DelayTime0_Effect");
    // An empty caption falls back to the parameter id, the same as passing none.
    auto emptyCaption = std::make_unique<qvl::SliderLabel> (*rig.editor, "DelayTime0_Effect", "");
    auto rate = std::make_unique<qvl::SliderLabel> (*rig.editor, "Frequency_Lfo1", "Rate");

    EXPECT_EQ (shortName->getText(), "M1: " + rig.parameter ("Macro_1").getText (0.25f, 100));
    const auto delayText = rig.parameter ("DelayTime0_Effect").getText (0.5f, 100);
    EXPECT_EQ (ownCaption->getText(), "Time: " + delayText);
    EXPECT_EQ (noCaption->getText(), "DelayTime0_Effect: " + delayText);
    EXPECT_EQ (emptyCaption->getText(), "DelayTime0_Effect: " + delayText);
    // Captions of labels the main editor builds itself, including the short M4 form for the fourth
    // macro.
    EXPECT_EQ (rig.main().voiceCountLabel.getCaption(), "VoiceCount");
    EXPECT_EQ (rig.main().mix.label.getCaption(), "Mix");
    EXPECT_EQ (rig.main().macros[3].label.getCaption(), "M4");

    // A host change reaches the text within one refresh.
    rig.setAndRefresh ("Macro_1", 0.75f);
    EXPECT_EQ (shortName->getText(), "M1: " + rig.parameter ("Macro_1").getText (0.75f, 100));

    // The rate follows the sync type at once, without a change of the rate itself.
    rig.setAndRefresh ("SyncType_Lfo1", 0.0f);
    rig.setAndRefresh ("Frequency_Lfo1", 0.5f);
    EXPECT_EQ (rate->getText(), rate->getCaption() + ": 0.50hz");
    // The same frequency 0.5 is reread when only the sync value moves. Sync 0.5 selects the second
    // type and gives 1/2, and 1.0 selects triplets and gives 1/3, matching the RateTexts table.
    // Frequency 1.0 then gives 1/12.
    rig.setAndRefresh ("SyncType_Lfo1", 0.5f);
    EXPECT_EQ (rate->getText(), rate->getCaption() + ": 1/2");
    rig.setAndRefresh ("SyncType_Lfo1", 1.0f);
    EXPECT_EQ (rate->getText(), rate->getCaption() + ": 1/3");
    rig.setAndRefresh ("Frequency_Lfo1", 1.0f);
    EXPECT_EQ (rate->getText(), rate->getCaption() + ": 1/12");

    // Too long for its width: shortened with an ellipsis, drawn inside its bounds.
    rig.place (noCaption, { 400, 300, 80, 30 });
    // Narrow boxes for long texts; only the screenshot records how they are shortened, nothing is
    // asserted on it.
    rig.place (rate, { 400, 340, 160, 30 });
    // Lets a refresh run so the screenshot shows current text at the new sizes.
    waitForRefresh();
    rig.window.saveScreenshot ("labels");
}

namespace
{
// Reads the alpha at a dot's centre from a rendered snapshot, so the checks see what paint drew
// rather than the slider's state.
juce::uint8 dotAlpha (qvl::VoiceCountSlider& slider, int index)
{
    const auto image = slider.createComponentSnapshot (slider.getLocalBounds());
    const auto centre = slider.getDot (index).getCentre().toInt();
    return juce::Colour (pixelAt (image, centre.x, centre.y)).getAlpha();
}
} // namespace

// In a 160×40 slider each cell is 20 px square with a 10 px dot inset 5 px. The dots form two rows
// of eight: dot 15 is column 7, row 1, so x = 7·20+5 = 145 and y = 20+5 = 25.
TEST (VoiceCountSlider, DotsGeometryAndHoverPreview)
{
    ControlsRig rig;
    rig.setAndRefresh ("VoiceCount", qvl::voiceCountRange.convertTo0to1 (4.0f));
    auto slider = std::make_unique<qvl::VoiceCountSlider> (*rig.editor);
    rig.place (slider, { 300, 300, 160, 40 });

    EXPECT_EQ (slider->getCell (0), juce::Rectangle<float> (0, 0, 20, 20));
    EXPECT_EQ (slider->getDot (0), juce::Rectangle<float> (5, 5, 10, 10));
    EXPECT_EQ (slider->getDot (15), juce::Rectangle<float> (145, 25, 10, 10));

    rig.window.move (*slider, slider->getDot (9).getCentre());
    EXPECT_EQ (slider->getHoverIndex(), 9);
    // With four voices, dots 0..3 are fully opaque. Dots from 4 up to the hovered index 9 get the
    // preview alpha 0x4c, and the rest get the idle 0x26.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (dotAlpha (*slider, i), i < 4 ? 0xFF : i <= 9 ? 0x4c : 0x26) << i;
    rig.window.saveScreenshot ("voice-count-hovered");

    // A point far from the slider ends the hover: the index returns to -1 and every inactive dot
    // goes back to the idle alpha.
    rig.window.move (rig.main(), { 990.0f, 640.0f });
    EXPECT_EQ (slider->getHoverIndex(), -1);
    for (int i = 4; i < 16; ++i)
        EXPECT_EQ (dotAlpha (*slider, i), 0x26) << i;
}

// Each mouse button sets the count to the clicked dot's index plus one, with exactly one begin
// gesture. The wheel steps the count by one per action and clamps at 1 and 16.
TEST (VoiceCountSlider, ClicksWithEveryButtonAndTheWheel)
{
    ControlsRig rig;
    auto& slider = rig.main().voiceCountSlider;
    auto& count = rig.parameter ("VoiceCount");
    // Maps the normalised value back through voiceCountRange and rounds, so float error in the
    // round trip cannot turn 4 into 3.
    const auto voices = [&] { return (int) std::lround (qvl::voiceCountRange.convertFrom0to1 (count.getValue())); };
    GestureSpy spy (rig.processor);

    struct Click
    {
        int dot;
        juce::ModifierKeys button;
    };

    for (const auto& c : { Click { 4, juce::ModifierKeys::leftButtonModifier }, Click { 8, juce::ModifierKeys::rightButtonModifier },
                           Click { 15, juce::ModifierKeys::middleButtonModifier }, Click { 0, juce::ModifierKeys::leftButtonModifier } })
    {
        // Cleared before each action so gesture counts belong to that action alone.
        spy.clear();
        rig.window.click (slider, slider.getDot (c.dot).getCentre(), c.button);
        EXPECT_EQ (voices(), c.dot + 1);
        EXPECT_EQ (spy.count (Kind::begin, "VoiceCount"), 1);
        EXPECT_TRUE (spy.bracketsBalanced());
    }

    struct Wheel
    {
        int from;
        float deltaY;
        int expected;
    };

    // A count of 16 stepping up and 1 stepping down stay put. From 5, a positive step gives 6 and
    // a negative one 4. The zero-delta case passes 0.5 as the next wheel argument instead and also
    // expects 4.
    for (const auto& w : { Wheel { 16, 0.5f, 16 }, Wheel { 1, -0.5f, 1 }, Wheel { 5, 0.5f, 6 }, Wheel { 5, -0.5f, 4 }, Wheel { 5, 0.0f, 4 } })
    {
        // Each case starts from a known count written straight to the parameter, bypassing the
        // slider.
        count.setValueNotifyingHost (qvl::voiceCountRange.convertTo0to1 ((float) w.from));
        spy.clear();
        if (w.deltaY == 0.0f)
            rig.window.wheel (slider, slider.getDot (3).getCentre(), 0.0f, 0.5f);
        else
            rig.window.wheel (slider, slider.getDot (3).getCentre(), w.deltaY);
        EXPECT_EQ (voices(), w.expected) << w.from << " " << w.deltaY;
        EXPECT_EQ (spy.count (Kind::begin, "VoiceCount"), 1);
    }

    // The header's label follows within one refresh.
    waitForRefresh();
    // The wheel cases ran last and left the count at 4, which the header label shows once a
    // refresh has run.
    EXPECT_EQ (rig.main().voiceCountLabel.getText(), "VoiceCount: 4");
}
