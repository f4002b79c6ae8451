/*
 * Google Test cases that drive a processor and its editor through the editor's ValueTree models.
 * They check the editor's size, scale, stacking order, theme colours, modulation data and what
 * reaches the settings file. Each test declares a ScopedSettingsFile first, then a
 * QuorvelAudioProcessor, then opens the editor with openEditor. Locals are destroyed in reverse
 * order, so the editor goes before its processor and the settings redirection is undone last. A
 * choice list is driven by setting SelectionModel_RequestSelection on the child that
 * choiceWithText finds by its text, and read back with selectedTexts.
 */
#include "EditorTestSupport.h"
#include "ui/editor/AboutPopup.h"
#include "ui/editor/ThemeColours.h"
#include "ui/editor/models/MonoModulatorsModel.h"
#include "parameters/ParameterId.h"

#include <gtest/gtest.h>

using namespace quorvel::test;
using Box = juce::Rectangle<int>;

namespace
{
// Returns mat00, the horizontal scale term of the component's affine transform. With no rotation
// or shear this is the scale the component is drawn at; the identity transform gives 1.0.
float scaleOf (const juce::Component& component)
{
    return component.getTransform().mat00;
}

// A juce::ValueTree is a handle to shared data, so setProperty on the returned copy changes the
// editor's own model and fires its listeners.
juce::ValueTree uiOf (QuorvelAudioProcessorEditor& editor)
{
    return editor.getUiModel();
}
} // namespace

// Covers an editor opened with no settings stored: fixed size, default scale and colour, no host
// wrapper, the order of the child components, and no settings file written.
TEST (PluginEditor, AFirstEditorOpensAt1000x657AtTheDisplaysScaleAndWritesNothing)
{
    ScopedSettingsFile settings;
    QuorvelAudioProcessor processor;
    auto editor = openEditor (processor);
    ASSERT_NE (editor, nullptr);

    EXPECT_EQ (editor->getWidth(), 1000);
    EXPECT_EQ (editor->getHeight(), 657);
    EXPECT_FALSE (editor->isResizable());

    // The test display is 1200 pixels high: 0.9 × 1200 / 920 lies between 1.0 and 1.25.
    auto ui = uiOf (*editor);
    // The type is checked on its own because a var holding the string "1" or the int 1 would also
    // compare equal to 1.0 once cast to double.
    EXPECT_TRUE (ui.getProperty (qvl::ui::scale).isDouble());
    EXPECT_EQ ((double) ui.getProperty (qvl::ui::scale), 1.0);
    EXPECT_FLOAT_EQ (scaleOf (*editor), 1.0f);
    EXPECT_EQ (selectedTexts (ui.getChildWithName (qvl::ui::scale)), juce::StringArray ("100%"));
    // The colour list selects no entry, even though the model holds the default colour text
    // checked next.
    EXPECT_TRUE (selectedTexts (ui.getChildWithName (qvl::ui::themeColour)).isEmpty());
    EXPECT_EQ (ui.getProperty (qvl::ui::themeColour).toString(), "ff642b36");
    // The processor is built directly rather than by a plugin wrapper, so its wrapper type is
    // JUCE's undefined value, 0.
    EXPECT_EQ (ui.getProperty (qvl::ui::wrapperTypeDesc).toString(), "Undefined");
    EXPECT_EQ ((int) ui.getProperty (qvl::ui::wrapperType), 0);

    // One child, filling the editor.
    ASSERT_EQ (editor->getNumChildComponents(), 1);
    EXPECT_EQ (editor->getChildComponent (0), editor->getMainEditor());
    // The main editor fills the outer editor at its unscaled size.
    EXPECT_EQ (editor->getMainEditor()->getBounds(), Box (0, 0, 1000, 657));

    // Stacking order: the logo at the bottom, the preset bar's frames above the tooltip line,
    // the effect area on top.
    auto& main = *editor->getMainEditor();
    // A lower child index is painted earlier, so index 0 lies at the bottom and the last index is
    // drawn on top.
    EXPECT_EQ (main.getChildComponent (0), &main.getLogoButton());
    // The +1 requires the tooltip label to sit directly below the preset selector's previous
    // button, with nothing between them.
    EXPECT_EQ (main.getIndexOfChildComponent (&main.getTooltipLabel()) + 1, main.getIndexOfChildComponent (&main.getPresetSelector().getPreviousButton()));
    // The LFO toggle lies below the first LFO editor's emphasis area, and the sixth LFO editor's
    // scale slider lies below the transform toggle.
    EXPECT_LT (main.getIndexOfChildComponent (&main.getLfoToggle()), main.getIndexOfChildComponent (&main.lfoEditors[0]->emphasisArea));
    EXPECT_LT (main.getIndexOfChildComponent (main.lfoEditors[5]->scaleSlider.slider.get()), main.getIndexOfChildComponent (&main.getTransformToggle()));
    EXPECT_EQ (main.getChildComponent (main.getNumChildComponents() - 1), &main.getProcessorEditor());

    // Closing an editor whose settings were never changed must leave the settings file uncreated.
    editor.reset();
    EXPECT_FALSE (settings.file.exists());
}

// The height is 657, plus 82 with the LFO area expanded and plus 181 with the transform area
// expanded. With both expanded it is 657 + 82 + 181 = 920. The width stays 1000.
TEST (PluginEditor, SizeFollowsTheExpandedAreasAndKeepsItsPosition)
{
    ScopedSettingsFile settings;
    QuorvelAudioProcessor processor;
    auto editor = openEditor (processor);
    // The position is moved away from the origin first, so a resize that also moved the editor
    // would fail the bounds check.
    editor->setTopLeftPosition (30, 40);
    auto ui = uiOf (*editor);

    struct Case
    {
        bool lfo, transform;
        int height;
    };

    // The cases run in sequence from the collapsed state: LFO on, transform on, LFO off, transform
    // off. Each step flips exactly one flag.
    for (const auto& c : { Case { true, false, 739 }, Case { true, true, 920 }, Case { false, true, 838 }, Case { false, false, 657 } })
    {
        ui.setProperty (qvl::ui::lfoEditorExpanded, c.lfo, nullptr);
        ui.setProperty (qvl::ui::transformEditorExpanded, c.transform, nullptr);
        EXPECT_EQ (editor->getBounds(), Box (30, 40, 1000, c.height));
        EXPECT_EQ (editor->getMainEditor()->getHeight(), c.height);
        // The effect area ends at the editor's bottom edge in every layout.
        EXPECT_EQ (editor->getMainEditor()->getLayout().processorEditor.getBottom(), c.height);
    }
}

// The drawn scale is the host scale multiplied by the user scale. For example, 1.5 × 1.25 gives
// 1.875. The width stays 1000 because scaling is done by transform and getWidth reports the
// unscaled width.
TEST (PluginEditor, HostScaleTimesUserScale)
{
    ScopedSettingsFile settings;
    QuorvelAudioProcessor processor;
    auto editor = openEditor (processor);
    auto ui = uiOf (*editor);

    struct Case
    {
        float host;
        double user;
        float expected;
    };

    for (const auto& c : { Case { 2.0f, 0.75, 1.5f }, Case { 1.5f, 1.25, 1.875f }, Case { 2.0f, 1.0, 2.0f }, Case { 1.0f, 0.5, 0.5f } })
    {
        editor->setScaleFactor (c.host);
        ui.setProperty (qvl::ui::scale, c.user, nullptr);
        EXPECT_FLOAT_EQ (scaleOf (*editor), c.expected);
        EXPECT_EQ (editor->getWidth(), 1000);
    }

    // A host scale that is no scale is ignored, and so is a user scale outside 0.5..2.0.
    editor->setScaleFactor (1.5f);
    ui.setProperty (qvl::ui::scale, 1.0, nullptr);
    for (const auto bad : { 0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
        editor->setScaleFactor (bad);
    // Neither "abc" nor 40.0, which is far above 2.0, may change the user scale.
    ui.setProperty (qvl::ui::scale, "abc", nullptr);
    ui.setProperty (qvl::ui::scale, 40.0, nullptr);
    EXPECT_FLOAT_EQ (scaleOf (*editor), 1.5f);
    // The rejected host values were not stored either; the last good host scale is still reported.
    EXPECT_FLOAT_EQ (editor->getHostScaleFactor(), 1.5f);
}

// One processor may hold several editors at once. The count rises when an editor is created and
// falls when it is destroyed.
TEST (PluginEditor, OpenEditorCountFollowsTheEditors)
{
    ScopedSettingsFile settings;
    QuorvelAudioProcessor processor;
    EXPECT_EQ (processor.openEditorCount.load(), 0);
    auto first = openEditor (processor);
    EXPECT_EQ (processor.openEditorCount.load(), 1);
    auto second = openEditor (processor);
    EXPECT_EQ (processor.openEditorCount.load(), 2);
    first.reset();
    EXPECT_EQ (processor.openEditorCount.load(), 1);
    second.reset();
    EXPECT_EQ (processor.openEditorCount.load(), 0);
}

// The values tree holds every parameter as a property. Each modulation target is a child, and each
// of its modulation amounts is a grandchild.
TEST (PluginEditor, TheValuesTreeIndexesEveryModulationTargetAndIsFilledAtOnce)
{
    ScopedSettingsFile settings;
    QuorvelAudioProcessor processor;
    auto editor = openEditor (processor);
    auto values = editor->getParameterValuesModel();

    // Filled before the first timer tick, so nothing is built on an empty tree.
    EXPECT_TRUE (values.hasProperty ("VoiceCount"));
    // The model holds the parameter's normalised value.
    EXPECT_EQ ((double) values.getProperty ("Frequency_Lfo1_Macro1"), (double) processor.getParameter (juce::Identifier ("Frequency_Lfo1_Macro1"))->getValue());
    // There are ten source properties: six LFOs and four macros, as the nine amounts listed below
    // for Lfo1 plus Lfo1 itself show.
    EXPECT_EQ (editor->getMonoModulatorsModel().getNumProperties(), 10);

    juce::StringArray amounts;
    for (auto child : values.getChildWithName ("Frequency_Lfo1"))
        amounts.add (child.getType().toString());
    // Lfo1's target lists the other five LFOs and then the four macros, in that order, and leaves
    // out Lfo1 itself.
    EXPECT_EQ (amounts, juce::StringArray ({ "Frequency_Lfo1_Lfo2", "Frequency_Lfo1_Lfo3", "Frequency_Lfo1_Lfo4", "Frequency_Lfo1_Lfo5",
                                             "Frequency_Lfo1_Lfo6", "Frequency_Lfo1_Macro1", "Frequency_Lfo1_Macro2",
                                             "Frequency_Lfo1_Macro3", "Frequency_Lfo1_Macro4" }));

    // Parameters that cannot be modulated have a property but no child.
    EXPECT_FALSE (values.getChildWithName ("VoiceCount").isValid());
    EXPECT_FALSE (values.getChildWithName ("Mix").isValid());
    // A target may be indexed with no amount under it.
    const auto enable = values.getChildWithName ("Enable_Lfo1");
    ASSERT_TRUE (enable.isValid());
    EXPECT_EQ (enable.getNumChildren(), 0);

    // Every child names a registered target, every grandchild a registered amount.
    for (auto target : values)
        for (auto amount : target)
            EXPECT_NE (processor.getParameter (amount.getType()), nullptr) << amount.getType().toString();
}

// Each poly modulator reports 16 voice positions. Indices below 0, or at or past the row count,
// give base positions that are all zeros.
TEST (PluginEditor, VoicePositionsHaveSixRowsAndZerosOutsideThem)
{
    ScopedSettingsFile settings;
    QuorvelAudioProcessor processor;
    auto editor = openEditor (processor);
    auto& access = editor->getVectorSpaceAccess();

    for (int k = 0; k < qvl::numPolyModulators; ++k)
        EXPECT_EQ (access.getVoicePositions (k).count, 16);

    for (const int bad : { -1, 6, 99 })
        for (const auto value : access.getBaseVoicePositions (bad))
            EXPECT_EQ (value, 0.0f);
}

// Settings written by one editor are read by the next editor opened on the same processor: scale,
// colour and the LFO area's expanded state.
TEST (PluginEditor, SettingsCarryOverToTheNextEditor)
{
    ScopedSettingsFile settings;
    QuorvelAudioProcessor processor;

    {
        auto editor = openEditor (processor);
        auto ui = uiOf (*editor);
        auto scaleList = ui.getChildWithName (qvl::ui::scale);
        auto colourList = ui.getChildWithName (qvl::ui::themeColour);

        // Requesting a selection updates the UI property and the settings file before setProperty
        // returns, as the checks that follow at once require.
        choiceWithText (scaleList, "150%").setProperty ("SelectionModel_RequestSelection", true, nullptr);
        EXPECT_EQ ((double) ui.getProperty (qvl::ui::scale), 1.5);
        EXPECT_EQ (settings.read ("Scale"), "1.5");

        choiceWithText (colourList, "Violet").setProperty ("SelectionModel_RequestSelection", true, nullptr);
        EXPECT_EQ (ui.getProperty (qvl::ui::themeColour).toString(), "ff8e6b90");
        EXPECT_EQ (settings.read ("ThemeColour"), "ff8e6b90");

        ui.setProperty (qvl::ui::lfoEditorExpanded, true, nullptr);
        EXPECT_EQ (settings.read ("LfoEditorExpanded"), "1");
        // The transform flag was never touched, so its key stays absent and reads as empty.
        EXPECT_EQ (settings.read ("TransformEditorExpanded"), "");
    }

    auto editor = openEditor (processor);
    auto ui = uiOf (*editor);
    EXPECT_FLOAT_EQ (editor->getUserScaleFactor(), 1.5f);
    EXPECT_EQ (selectedTexts (ui.getChildWithName (qvl::ui::scale)), juce::StringArray ("150%"));
    EXPECT_EQ (selectedTexts (ui.getChildWithName (qvl::ui::themeColour)), juce::StringArray ("Violet"));
    // 657 + 82 for the LFO area read back from the settings as expanded.
    EXPECT_EQ (editor->getHeight(), 739);
    EXPECT_EQ (editor->getMainEditor()->getLayout().lfoEditors[5], Box (684, 195, 290, 35));
}

// A stored scale outside the list is used only when it is a number from 0.5 to 2.0. For example,
// "1.1" is kept as text and selects no list entry. Non-numbers and out-of-range values such as "9"
// or "0.2" fall back to 1.0, and the model text is replaced.
TEST (PluginEditor, StoredScalesAndColoursOutsideTheLists)
{
    struct Case
    {
        const char* stored;
        float userScale;
        bool textKept;
    };

    for (const auto& c : { Case { "1.1", 1.1f, true }, Case { "abc", 1.0f, false }, Case { "9", 1.0f, false },
                           Case { "-1", 1.0f, false }, Case { "nan", 1.0f, false }, Case { "0.2", 1.0f, false } })
    {
        SCOPED_TRACE (c.stored);
        // A fresh settings folder is made for each case, before the processor, so the stored
        // values are in place when the editor opens.
        ScopedSettingsFile settings;
        settings.write ("Scale", c.stored);
        settings.write ("ThemeColour", "ff123456");
        QuorvelAudioProcessor processor;
        auto editor = openEditor (processor);
        auto ui = uiOf (*editor);

        EXPECT_FLOAT_EQ (editor->getUserScaleFactor(), c.userScale);
        EXPECT_FLOAT_EQ (scaleOf (*editor), c.userScale);
        EXPECT_EQ (ui.getProperty (qvl::ui::scale).toString() == c.stored, c.textKept);
        if (c.textKept)
            EXPECT_TRUE (selectedTexts (ui.getChildWithName (qvl::ui::scale)).isEmpty());

        // An unknown colour selects nothing but stays in the model.
        EXPECT_TRUE (selectedTexts (ui.getChildWithName (qvl::ui::themeColour)).isEmpty());
        EXPECT_EQ (ui.getProperty (qvl::ui::themeColour).toString(), "ff123456");
        // Opening the editor does not rewrite the stored text, even when that text was rejected.
        EXPECT_EQ (settings.read ("Scale"), c.stored);
    }
}

// Two processors, each with its own editor, share one settings file.
TEST (PluginEditor, TwoEditorsChangingDifferentSettingsBothSurvive)
{
    ScopedSettingsFile settings;
    QuorvelAudioProcessor first, second;
    auto a = openEditor (first);
    auto b = openEditor (second);

    uiOf (*a).setProperty (qvl::ui::transformEditorExpanded, true, nullptr);
    choiceWithText (uiOf (*b).getChildWithName (qvl::ui::scale), "75%").setProperty ("SelectionModel_RequestSelection", true, nullptr);
    // This write from a comes after b changed the scale, and the file must still hold b's 0.75, so
    // a later write from another editor does not undo it.
    uiOf (*a).setProperty (qvl::ui::lfoEditorExpanded, true, nullptr);

    EXPECT_EQ (settings.read ("TransformEditorExpanded"), "1");
    EXPECT_EQ (settings.read ("LfoEditorExpanded"), "1");
    EXPECT_EQ (settings.read ("Scale"), "0.75");
}

// The accent colour belongs to one editor's processor area. The main editor keeps its neutral
// background, and the other instance's editor is untouched.
TEST (PluginEditor, EachEditorKeepsItsOwnTheme)
{
    ScopedSettingsFile settings;
    QuorvelAudioProcessor first, second;
    auto a = openEditor (first);
    auto b = openEditor (second);
    auto& mainA = *a->getMainEditor();
    auto& mainB = *b->getMainEditor();

    // Resolves the colour the way a painting component would, through the component's
    // look-and-feel lookup, and returns it as ARGB.
    const auto colour = [] (juce::Component& c, qvl::ThemeColourId id) { return qvl::findComponentColour (c, id).getARGB(); };

    uiOf (*a).setProperty (qvl::ui::themeColour, "ff425c7f", nullptr);
    EXPECT_EQ (colour (mainA.getProcessorEditor(), qvl::ThemeColourId::Background), 0xFF425C7Fu);
    EXPECT_EQ (colour (mainA, qvl::ThemeColourId::Background), 0xFF222222u);
    EXPECT_EQ (colour (mainA, qvl::ThemeColourId::Normal), 0xFF9B9EA3u);
    EXPECT_EQ (colour (mainA.getProcessorEditor(), qvl::ThemeColourId::Normal), 0xFFC5C9D0u);

    // The other instance's editor keeps the default accent.
    EXPECT_EQ (colour (mainB.getProcessorEditor(), qvl::ThemeColourId::Background), 0xFF642B36u);
    EXPECT_EQ (colour (mainB, qvl::ThemeColourId::Normal), 0xFFA09798u);

    // An accent one could see through falls back to the default; the model keeps the text.
    uiOf (*b).setProperty (qvl::ui::themeColour, "7fff0000", nullptr);
    EXPECT_EQ (colour (mainB.getProcessorEditor(), qvl::ThemeColourId::Background), 0xFF642B36u);
    EXPECT_EQ (uiOf (*b).getProperty (qvl::ui::themeColour).toString(), "7fff0000");
    // Text that does not parse as a colour also falls back to the default accent.
    uiOf (*b).setProperty (qvl::ui::themeColour, "no colour", nullptr);
    EXPECT_EQ (colour (mainB.getProcessorEditor(), qvl::ThemeColourId::Background), 0xFF642B36u);

    // Case and separators make no difference.
    uiOf (*b).setProperty (qvl::ui::themeColour, "FF:A6:66:43", nullptr);
    EXPECT_EQ (colour (mainB.getProcessorEditor(), qvl::ThemeColourId::Background), 0xFFA66643u);
    EXPECT_EQ (colour (mainA.getProcessorEditor(), qvl::ThemeColourId::Background), 0xFF425C7Fu);
}

// A stored colour reaches the editor's own look-and-feel, whole, before the editor is ever
// painted; JUCE's default look-and-feel, which every editor of the process shares, keeps its
// colours whatever the editors' themes were.
TEST (PluginEditor, AStoredThemeIsTheEditorsOwnAndJucesDefaultLookAndFeelStaysUntouched)
{
    // The four theme ids plus Label's text colour, checked both on the editors and on JUCE's
    // shared default look-and-feel.
    const std::vector<int> ids { (int) qvl::ThemeColourId::Normal, (int) qvl::ThemeColourId::Disabled, (int) qvl::ThemeColourId::MouseOver,
                                 (int) qvl::ThemeColourId::Background, juce::Label::textColourId };
    // Unspecified ids are recorded as 0, so an id that becomes specified later shows up as a
    // change.
    const auto defaultColours = [&]
    {
        auto& lookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();
        std::vector<juce::uint32> colours;
        for (auto id : ids)
            colours.push_back (lookAndFeel.isColourSpecified (id) ? lookAndFeel.findColour (id).getARGB() : 0u);
        return colours;
    };
    const auto before = defaultColours();

    // The seven names in the colour list, each paired with the text it writes to the model and to
    // the settings file.
    const std::pair<const char*, const char*> colours[] { { "Crimson", "ff642b36" }, { "Orange", "ffa66643" }, { "Tan", "ff907b5b" },
                                                          { "Blue", "ff425c7f" }, { "Green", "ff2b4f32" }, { "Pink", "ffa8658e" },
                                                          { "Violet", "ff8e6b90" } };
    for (const auto& [name, text] : colours)
    {
        SCOPED_TRACE (name);
        const auto accent = juce::Colour ((juce::uint32) juce::String (text).getHexValue32());
        // A fresh LookAndFeel_V4 with the accent applied is the reference palette each editor must
        // match.
        juce::LookAndFeel_V4 expected;
        qvl::applyThemeColour (expected, false, accent);

        ScopedSettingsFile settings;
        settings.write ("ThemeColour", text);
        QuorvelAudioProcessor processor;
        auto stored = openEditor (processor);
        for (auto id : ids)
            EXPECT_EQ (stored->getLookAndFeel().findColour (id), expected.findColour (id)) << id;
        EXPECT_EQ (qvl::findComponentColour (*stored->getMainEditor(), qvl::ThemeColourId::Normal), expected.findColour (0));

        // The same colour chosen in the list of an editor that opened with another one.
        settings.write ("ThemeColour", juce::String (text) == "ff8e6b90" ? "ff642b36" : "ff8e6b90");
        auto chosen = openEditor (processor);
        choiceWithText (uiOf (*chosen).getChildWithName (qvl::ui::themeColour), name).setProperty ("SelectionModel_RequestSelection", true, nullptr);
        EXPECT_EQ (uiOf (*chosen).getProperty (qvl::ui::themeColour).toString(), text);
        // Choosing a colour from the list gives the same palette as reading it from the settings
        // file.
        for (auto id : ids)
            EXPECT_EQ (chosen->getLookAndFeel().findColour (id), stored->getLookAndFeel().findColour (id)) << id;

        // Checked after every colour, so no single theme may leak into the shared default
        // look-and-feel.
        EXPECT_EQ (defaultColours(), before);
    }

    EXPECT_EQ (defaultColours(), before);
}

// Puts the editor on screen in a host-like frame twenty times. On even cycles the logo is clicked
// to open the About popup, then the window, frame and editor are destroyed in that order with the
// popup still open.
TEST (PluginEditor, TwentyOpenAndCloseCyclesWithPopupsOpen)
{
    ScopedSettingsFile settings;
    QuorvelAudioProcessor processor;

    for (int cycle = 0; cycle < 20; ++cycle)
    {
        auto editor = openEditor (processor);
        HostFrame frame (*editor);
        TestWindow window (frame);
        waitForRefresh();

        // Closing with the About popup open leaves nothing behind.
        if (cycle % 2 == 0)
        {
            window.click (editor->getMainEditor()->getLogoButton(), { 250.0f, 30.0f });
            EXPECT_TRUE (editor->getMainEditor()->getAboutPopup().exists());
        }
    }

    // Every editor destroyed, including those closed with a popup open, has been removed from the
    // count.
    EXPECT_EQ (processor.openEditorCount.load(), 0);
}

// A listener for one target combines source values with their amounts. Index 6 is fed by the Lfo3
// amount, index 0 by Macro1 and index 7 by Lfo4.
TEST (PluginEditor, MonoModulationListenersFollowAmountsAndSourcesFromTheStart)
{
    ScopedSettingsFile settings;
    QuorvelAudioProcessor processor;
    auto editor = openEditor (processor);
    auto mono = editor->getMonoModulatorsModel();

    // A source already moving when the listener is built is read at once.
    processor.getParameter (juce::Identifier ("X_VectorSpace1Transform1_Lfo3"))->setValue (0.75f);
    EXPECT_TRUE (pumpUntil ([&] { return (double) editor->getParameterValuesModel()["X_VectorSpace1Transform1_Lfo3"] == 0.75; }));
    mono.setProperty ("6", -0.5, nullptr);

    qvl::MonoModulatorsModel::Listener listener (*editor, qvl::parseParameterId ("X_VectorSpace1Transform1"));
    // The normalised 0.75 appears as an amount of 0.5, and the contribution is source × amount:
    // −0.5 × 0.5 = −0.25.
    EXPECT_FLOAT_EQ (listener.sourceValues[6], -0.5f);
    EXPECT_FLOAT_EQ (listener.amounts[6], 0.5f);
    EXPECT_FLOAT_EQ (listener.contributions[6], -0.25f);

    int calls = 0;
    listener.onChange = [&] { ++calls; };
    // Only the numeric source keys "0" to "9" trigger onChange; "Other" does not, so two calls in
    // all.
    mono.setProperty ("0", 1.0, nullptr);
    mono.setProperty ("9", 0.25, nullptr);
    mono.setProperty ("Other", 1.0, nullptr);
    EXPECT_EQ (calls, 2);
    EXPECT_FLOAT_EQ (listener.sourceValues[9], 0.25f);

    processor.getParameter (juce::Identifier ("X_VectorSpace1Transform1_Macro1"))->setValue (1.0f);
    EXPECT_TRUE (pumpUntil ([&] { return listener.amounts[0] == 1.0f; }));
    // With an amount of 1.0, the contribution equals the source value.
    EXPECT_FLOAT_EQ (listener.contributions[0], listener.sourceValues[0]);

    // An LFO's own parameter leaves out that LFO: nine amounts, the fifth source's stays 0.
    processor.getParameter (juce::Identifier ("Scale_Lfo4_Lfo3"))->setValue (1.0f);
    processor.getParameter (juce::Identifier ("Scale_Lfo4_Macro1"))->setValue (1.0f);
    // Lfo4's own amount is set only in the model. If it were read, index 7 would show 1.0 instead
    // of 0.
    editor->getParameterValuesModel().setProperty ("Scale_Lfo4_Lfo4", 1.0, nullptr);
    // The result is not checked here; the call only waits for the model.
    pumpUntil ([&] { return (double) editor->getParameterValuesModel()["Scale_Lfo4_Lfo3"] == 1.0; });
    qvl::MonoModulatorsModel::Listener own (*editor, qvl::parseParameterId ("Scale_Lfo4"));
    EXPECT_FLOAT_EQ (own.amounts[6], 1.0f);
    EXPECT_FLOAT_EQ (own.amounts[7], 0.0f);
    EXPECT_FLOAT_EQ (own.amounts[0], 1.0f);

    // No group: no amounts at all.
    qvl::MonoModulatorsModel::Listener none (*editor, qvl::parseParameterId ("VoiceCount"));
    for (const auto amount : none.amounts)
        EXPECT_EQ (amount, 0.0f);
}

// The grain image is made on the first paint at the editor's size. It is made again only when the
// editor grows, and it is kept when the editor shrinks.
TEST (PluginEditor, TheGrainIsMadeOnceAndAgainOnlyWhenTheEditorOutgrowsIt)
{
    ScopedSettingsFile settings;
    QuorvelAudioProcessor processor;
    auto editor = openEditor (processor);
    auto& main = *editor->getMainEditor();

    // Taking a snapshot forces a paint, which is what creates or reuses the grain image.
    const auto paint = [&] { main.createComponentSnapshot (main.getLocalBounds()); };
    paint();
    const auto first = main.getNoiseImage();
    EXPECT_EQ (first.getBounds(), Box (0, 0, 1000, 657));

    editor->getUiModel().setProperty (qvl::ui::transformEditorExpanded, true, nullptr);
    paint();
    EXPECT_EQ (main.getNoiseImage().getBounds(), Box (0, 0, 1000, 838));

    // Smaller again: the larger texture stays.
    editor->getUiModel().setProperty (qvl::ui::transformEditorExpanded, false, nullptr);
    const auto grown = main.getNoiseImage();
    paint();
    // juce::Image equality compares the shared pixel data, so this proves that no new image was
    // made.
    EXPECT_EQ (main.getNoiseImage(), grown);

    // The background above the effect area is the neutral grey's gradient, under a faint grain.
    const auto image = main.createComponentSnapshot (main.getLocalBounds());
    const auto top = image.getPixelAt (500, 2);
    // 0x22 matches the channels of the main editor's 0xFF222222 background from the theme test.
    // The tolerance of 12 leaves room for the gradient and the grain.
    EXPECT_NEAR (top.getRed(), 0x22, 12);
    EXPECT_NEAR (top.getBlue(), 0x22, 12);
}
