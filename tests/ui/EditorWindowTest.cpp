/*
 * Drives the plugin editor inside a test host window and checks what a user sees. It covers header
 * toggles that grow the editor and its host frame, the about popup opened from the logo with its
 * scale and colour menus, and the tooltip line with its delayed clearing. It also covers the order
 * in which a main editor looks up parameters, and every child's bounds, stacking index and tooltip
 * at the four heights. OpenEditor owns the settings file, processor, editor, host frame and
 * window. Each test drives them by window clicks and moves or by setting UI model properties, then
 * waits for a refresh before reading layout or settings.
 */
#include "EditorTestSupport.h"
#include "ui/controls/DropDownButton.h"
#include "ui/editor/AboutPopup.h"

#include <gtest/gtest.h>

using namespace quorvel::test;
using Box = juce::Rectangle<int>;

namespace
{
// An editor in a host's window, as a user meets it.
struct OpenEditor
{
    // Members are built in declaration order, so processor exists before openEditor uses it, the
    // frame wraps the finished editor, and the window then hosts the frame. Destruction runs the
    // other way, from the window down to the settings file. waitForRefresh lets the first layout
    // pass settle before any test reads bounds.
    OpenEditor() : editor (openEditor (processor)), frame (*editor), window (frame) { waitForRefresh(); }

    qvl::QuorvelEditor& main() { return *editor->getMainEditor(); }
    juce::ValueTree ui() { return editor->getUiModel(); }

    // Returns the open about popup. It returns null when the main editor's popup handle reports
    // none open, or when the content under its id is not an AboutPopup.
    qvl::AboutPopup* about()
    {
        auto& client = main().getAboutPopup();
        return client.exists() ? dynamic_cast<qvl::AboutPopup*> (editor->getContent (client.id)) : nullptr;
    }

    // Centre in the component's own coordinates, the form in which positions are given to the
    // window's click and move calls throughout.
    juce::Point<float> centreOf (const juce::Component& c) const { return c.getLocalBounds().getCentre().toFloat(); }

    // Declared first so the settings file is in place before the processor and editor are built,
    // and outlives both.
    ScopedSettingsFile settings;
    QuorvelAudioProcessor processor;
    std::unique_ptr<QuorvelAudioProcessorEditor> editor;
    HostFrame frame;
    TestWindow window;
};

// Finds a choice's menu button by its text. The index of the first matching child in the UI
// model's list is used as the index into the menu's buttons, so both must be in the same order.
// Returns null when no child's text matches.
juce::Component* optionWithText (qvl::DropDownButton::Menu& menu, const juce::String& text, juce::ValueTree list)
{
    for (int i = 0; i < list.getNumChildren(); ++i)
        if (list.getChild (i).getProperty ("ChoiceParameterModel_Choice_Text").toString() == text)
            return menu.getButtons()[(size_t) i].get();
    return nullptr;
}
} // namespace

// Heights traced from the expected values: 657 with both editors closed, 739 with the LFO editor
// open (+82), and 920 with the transform editor open as well (+181). With only the transform
// editor open the height is 657 + 181 = 838. The host frame follows the editor each time, and each
// expanded state is written to settings as "1" or "0".
TEST (EditorWindow, HeaderClicksResizeTheEditorAndItsHost)
{
    OpenEditor open;
    auto& lfoToggle = open.main().getLfoToggle();
    auto& transformToggle = open.main().getTransformToggle();

    // A right click changes nothing.
    open.window.click (lfoToggle, { 200.0f, 17.0f }, juce::ModifierKeys::rightButtonModifier);
    // 657 is the height with both editors closed, so the right click opened nothing.
    EXPECT_EQ (open.editor->getHeight(), 657);

    open.window.click (lfoToggle, { 200.0f, 17.0f });
    EXPECT_EQ (open.editor->getHeight(), 739);
    EXPECT_EQ (open.frame.getHeight(), 739);
    EXPECT_EQ (open.settings.read ("LfoEditorExpanded"), "1");
    // The transform toggle moves from 160, its place with the LFO editor closed, down to 236 once
    // the LFO editor opens above it.
    EXPECT_EQ (transformToggle.getY(), 236);

    open.window.click (transformToggle, { 200.0f, 17.0f });
    EXPECT_EQ (open.editor->getHeight(), 920);
    EXPECT_EQ (open.frame.getHeight(), 920);

    open.window.click (lfoToggle, { 200.0f, 17.0f });
    // With the LFO editor closed again and the transform editor still open, the first vector space
    // editor returns to y 201 with its expanded 175 px height, as in the layout table of the
    // stacking test.
    EXPECT_EQ (open.editor->getHeight(), 838);
    EXPECT_EQ (open.main().getLayout().vectorSpaceEditors[0], Box (26, 201, 289, 175));
    EXPECT_EQ (open.settings.read ("LfoEditorExpanded"), "0");
    EXPECT_EQ (open.settings.read ("TransformEditorExpanded"), "1");
}

// The popup is 900 × 557 inside a 1000 × 657 editor, so centring gives (1000 − 900) / 2 = 50 and
// (657 − 557) / 2 = 50.
TEST (EditorWindow, TheLogoOpensOneAboutPopupCentredOnTheEditor)
{
    OpenEditor open;
    auto& logo = open.main().getLogoButton();

    open.window.click (logo, { 250.0f, 30.0f }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (open.about(), nullptr);

    open.window.click (logo, { 250.0f, 30.0f });
    auto* about = open.about();
    ASSERT_NE (about, nullptr);
    EXPECT_EQ (about->getBounds(), Box (50, 50, 900, 557));
    // Kept so the check after reopening can show that the new popup got a larger id instead of
    // reusing this one.
    const auto firstId = open.main().getAboutPopup().id;

    // The main editor is covered: a second click lands on the cover, which closes the popup
    // and opens no second one.
    open.window.click (logo, { 250.0f, 30.0f });
    // Closing may finish later, so messages are pumped until the popup is gone and the editor is
    // back to its single child.
    EXPECT_TRUE (pumpUntil ([&] { return open.about() == nullptr && open.editor->getNumChildComponents() == 1; }));

    open.window.click (logo, { 250.0f, 30.0f });
    EXPECT_NE (open.about(), nullptr);
    EXPECT_GT (open.main().getAboutPopup().id, firstId);
}

// A scale choice applies at once to the editor's transform and the host frame. The frame becomes
// 1000 × 1.5 = 1500 wide and 657 × 1.5 = 985.5 high, hence the one-pixel tolerance. The popup must
// stay the same object through the rescale and the later refresh, and a colour choice must not
// close it either.
TEST (EditorWindow, ChoosingAScaleInTheAboutPopupRescalesAtOnceAndKeepsItOpen)
{
    OpenEditor open;
    open.window.click (open.main().getLogoButton(), { 250.0f, 30.0f });
    auto* about = open.about();
    ASSERT_NE (about, nullptr);

    auto scaleList = open.ui().getChildWithName (qvl::ui::scale);
    auto* option = optionWithText (about->scaleMenu, "150%", scaleList);
    ASSERT_NE (option, nullptr);
    // Clicked at its own centre so the hit lands on the option button and not on the menu around
    // it.
    open.window.click (*option, open.centreOf (*option));

    EXPECT_FLOAT_EQ (open.editor->getTransform().mat00, 1.5f);
    EXPECT_EQ (open.frame.getWidth(), 1500);
    EXPECT_NEAR (open.frame.getHeight(), 985, 1);
    EXPECT_EQ (open.settings.read ("Scale"), "1.5");
    waitForRefresh();
    // The same pointer after the refresh shows the rescale did not rebuild the popup.
    EXPECT_EQ (open.about(), about);
    EXPECT_EQ (selectedTexts (scaleList), juce::StringArray ("150%"));

    auto colourList = open.ui().getChildWithName (qvl::ui::themeColour);
    auto* violet = optionWithText (about->themeColourMenu, "Violet", colourList);
    ASSERT_NE (violet, nullptr);
    open.window.click (*violet, open.centreOf (*violet));
    // The chosen colour is stored on the UI model as a string and compared verbatim.
    EXPECT_EQ (open.ui().getProperty (qvl::ui::themeColour).toString(), "ff8e6b90");
    EXPECT_EQ (open.about(), about);

    open.window.saveScreenshot ("about-popup-150", 1.0f);
}

// Wrapper type 0 hides the trademark line and type 2 shows it. With the line shown, the link moves
// up by one 36 px row (a 30 px label plus a 6 px gap), from 485 to 449. The logo row, signatures
// and product logo all hang off linkY, while the menus and picture start at blockY. The info label
// always sits at 557 − 6 − 30 = 521.
TEST (EditorWindow, AboutLayoutWithAndWithoutTheTrademarkLine)
{
    struct Case
    {
        int wrapperType;
        int blockY, linkY;
        bool trademark;
    };

    for (const auto& c : { Case { 0, 26, 485, false }, Case { 2, 8, 449, true } })
    {
        // Each case builds its own settings file, processor and editor in that order, so no state
        // carries over between the two wrapper types.
        ScopedSettingsFile settings;
        QuorvelAudioProcessor processor;
        auto editor = openEditor (processor);
        editor->getUiModel().setProperty (qvl::ui::wrapperType, c.wrapperType, nullptr);
        // The description is set alongside the numeric type because the info line ends with this
        // text, as the endsWith check below relies on.
        editor->getUiModel().setProperty (qvl::ui::wrapperTypeDesc, c.wrapperType == 2 ? "VST3" : "Undefined", nullptr);

        // Built directly on the editor instead of being opened from the logo, so its layout is
        // checked at a fixed size without the window.
        qvl::AboutPopup about (*editor);
        about.setSize (900, 557);

        EXPECT_EQ (about.trademarkLabel.isVisible(), c.trademark);
        EXPECT_EQ (about.infoLabel.getBounds(), Box (6, 521, 888, 30));
        if (c.trademark)
            EXPECT_EQ (about.trademarkLabel.getBounds(), Box (6, 485, 888, 30));
        EXPECT_EQ (about.link.getBounds(), Box (350, c.linkY, 200, 30));
        // The rows are derived from the link. For linkY 485, the logo row is at 399, the
        // signatures at 429 and the product logo at 293.
        const auto rowY = c.linkY - 86;
        EXPECT_EQ (about.makerLogo.bounds, Box (350, rowY, 200, 80).toFloat());
        EXPECT_EQ (about.leftSignature.bounds, Box (300, rowY + 30, 50, 20).toFloat());
        EXPECT_EQ (about.rightSignature.bounds, Box (550, rowY + 30, 50, 20).toFloat());
        EXPECT_EQ (about.productLogo.bounds, Box (6, rowY - 106, 888, 100).toFloat());
        EXPECT_EQ (about.scaleMenu.getBounds(), Box (200, c.blockY, 150, 240));
        EXPECT_EQ (about.picture.bounds, Box (350, c.blockY, 200, 240).toFloat());
        EXPECT_EQ (about.themeColourMenu.getBounds(), Box (550, c.blockY, 150, 240));

        // Five parts, the last the wrapper's name; the build identifier is seven hex digits.
        juce::StringArray parts;
        parts.addTokens (about.infoLabel.getText(), " / ", "");
        const auto text = about.infoLabel.getText();
        EXPECT_TRUE (text.startsWith ("1.0.0 / "));
        EXPECT_TRUE (text.endsWith (c.wrapperType == 2 ? " / VST3" : " / Undefined"));
        // The build identifier is the field between the last two separators: the last field is cut
        // off, then what follows the new last separator is taken.
        const auto build = text.upToLastOccurrenceOf (" / ", false, false).fromLastOccurrenceOf (" / ", false, false);
        EXPECT_EQ (build.length(), 7);
        EXPECT_TRUE (build.containsOnly ("0123456789abcdef"));
        EXPECT_EQ (about.link.getURL().toString (false), "https://zuvoaudio.example");
    }

    // makeInfoLine joins its five arguments with " / " and keeps empty ones. An empty third field
    // therefore leaves a double space, and all-empty input gives four bare separators.
    EXPECT_EQ (qvl::AboutPopup::makeInfoLine ("1.0.0", "Linux", "", "abc1234", "VST3"), "1.0.0 / Linux /  / abc1234 / VST3");
    EXPECT_EQ (qvl::AboutPopup::makeInfoLine ("", "", "", "", ""), " /  /  /  / ");
}

// Hovering writes the control's tooltip to the UI model's tooltip property, and the label shows
// it.
TEST (EditorWindow, TooltipLineShowsTheHoveredControlAndClearsFiveSecondsAfterLeaving)
{
    OpenEditor open;
    auto& label = open.main().getTooltipLabel();
    auto& bypass = open.main().bypassButton;
    auto& voiceCount = open.main().voiceCountSlider;

    open.window.move (bypass, { 10.0f, 10.0f });
    EXPECT_EQ (label.getText(), "Bypass Entire Plugin");

    // From one control straight to the next: no blank in between.
    open.window.move (voiceCount, { 10.0f, 10.0f });
    EXPECT_EQ (label.getText(), "Voice Count");

    open.window.move (open.main().vectorSpaceVisualizers[1]->voicesVisualizer, { 50.0f, 50.0f });
    EXPECT_EQ (label.getText(), "Vector Space 2 Visualizer");
    open.window.move (open.main().getPresetSelector().getInitButton(), { 5.0f, 5.0f });
    EXPECT_EQ (label.getText(), "Load init preset");

    // The tooltip line itself has no text: the last one stays, then clears. Coming back
    // within the five seconds cancels the clearing.
    // The probes test elapsed time: each reads the line at its delay after the pointer came to
    // the tooltip line, which starts the five-second clearing; the clearing timer, started
    // first, fires before a later probe and after an earlier one, however late both run.
    open.window.move (label, { 5.0f, 5.0f });
    // The hovered label gives no tooltip, so the property goes empty while the line still shows
    // the last text.
    EXPECT_EQ (open.ui().getProperty (qvl::ui::tooltip).toString(), "");
    juce::String afterOneSecond = "(not read)";
    TimerProbe oneSecond (1000, [&] { afterOneSecond = label.getText(); });
    oneSecond.waitUntilRun();
    EXPECT_EQ (afterOneSecond, "Load init preset");
    // Coming back to a control within the five seconds shows its text at once and cancels the
    // pending clear.
    open.window.move (open.main().mix.slider, { 5.0f, 5.0f });
    EXPECT_EQ (label.getText(), "Global Mix");
    open.window.move (label, { 5.0f, 5.0f });
    juce::String before = "(not read)", after = "(not read)";
    // The probes at 4.6 s and 5.4 s bracket the five-second clear by 0.4 s on either side. Waiting
    // on the later probe is enough, since the earlier one must have run by then, which hasRun
    // confirms.
    TimerProbe beforeClearing (4600, [&] { before = label.getText(); });
    TimerProbe afterClearing (5400, [&] { after = label.getText(); });
    afterClearing.waitUntilRun();
    EXPECT_TRUE (beforeClearing.hasRun());
    EXPECT_EQ (before, "Global Mix");
    EXPECT_EQ (after, "");
}

// Each case sets the two expanded flags and the scale directly on the UI model. After a refresh,
// the frame height must equal the editor's unscaled height times the scale within one pixel, e.g.
// 657 × 0.5 = 328.5. One editor is reused across cases, so it also has to shrink back correctly
// after larger sizes.
TEST (EditorWindow, ScreenshotsAtEveryHeightAndScale)
{
    OpenEditor open;

    struct Case
    {
        bool lfo, transform;
        double scale;
        const char* name;
    };

    for (const auto& c : { Case { false, false, 1.0, "editor-657-100" }, Case { true, false, 1.0, "editor-739-100" },
                           Case { false, true, 1.0, "editor-838-100" }, Case { true, true, 1.0, "editor-920-100" },
                           Case { false, false, 0.5, "editor-657-050" }, Case { true, true, 2.0, "editor-920-200" },
                           Case { false, false, 1.5, "editor-657-150" } })
    {
        open.ui().setProperty (qvl::ui::lfoEditorExpanded, c.lfo, nullptr);
        open.ui().setProperty (qvl::ui::transformEditorExpanded, c.transform, nullptr);
        open.ui().setProperty (qvl::ui::scale, c.scale, nullptr);
        waitForRefresh();
        EXPECT_NEAR (open.frame.getHeight(), open.editor->getHeight() * c.scale, 1.0);
        open.window.saveScreenshot (c.name, 1.0f);
    }

    // Back to 100% so the about popup screenshot is taken at the unscaled size.
    open.ui().setProperty (qvl::ui::scale, 1.0, nullptr);
    open.window.click (open.main().getLogoButton(), { 250.0f, 30.0f });
    waitForRefresh();
    open.window.saveScreenshot ("about-popup-100", 1.0f);
}

namespace
{
// Passes every call on and notes the preset tree and parameter look-ups in the order they come.
struct RecordingData : qvl::IComponentData
{
    // Holds only a reference, so the wrapped data must outlive the recorder; the test builds it on
    // the open editor, which lives for the whole test.
    explicit RecordingData (qvl::IComponentData& realData) : real (realData) {}

    juce::ValueTree getParameterValuesModel() override { return real.getParameterValuesModel(); }
    juce::ValueTree getMonoModulatorsModel() override { return real.getMonoModulatorsModel(); }
    juce::ValueTree getPresetTree() override
    {
        // Only the preset tree and parameter look-ups are recorded: the preset tree under a fixed
        // label, and parameters under their ids.
        calls.add ("preset tree");
        return real.getPresetTree();
    }
    juce::ValueTree getUiModel() override { return real.getUiModel(); }
    juce::ValueTree getModulationsModel() override { return real.getModulationsModel(); }
    std::vector<juce::Identifier> getParameterIds() override { return real.getParameterIds(); }
    exl::Parameter* getParameter (const juce::Identifier& id) override
    {
        calls.add (id.toString());
        return real.getParameter (id);
    }
    qvl::IVectorSpaceAccess& getVectorSpaceAccess() override { return real.getVectorSpaceAccess(); }

    // Returns the index of the first recorded call with this prefix, or −1 if there is none. A
    // prefix such as "Macro_1" matches any id that starts with it.
    int firstCallStartingWith (const juce::String& prefix) const
    {
        for (int i = 0; i < calls.size(); ++i)
            if (calls[i].startsWith (prefix))
                return i;
        return -1;
    }

    qvl::IComponentData& real;
    juce::StringArray calls;
};
} // namespace

// A second main editor is built on the recorder, and only its look-ups are checked. The first
// look-up of each entry must come in the listed order: preset tree, header controls, LFO, vector
// space and transform parameters, then effect slots. ASSERT_GE stops at the first missing entry,
// so −1 is never compared as an index.
TEST (EditorWindow, TheMainEditorBuildsThePresetBarFirstThenTheHeaderAreasAndEffects)
{
    OpenEditor open;
    RecordingData recording (*open.editor);
    {
        // Scoped so the extra editor is destroyed before the checks, while the open editor it
        // reads from stays alive.
        qvl::QuorvelEditor another (recording);
    }

    juce::StringArray order { "preset tree", "VoiceCount", "Bypass", "Macro_1", "Macro_2", "Macro_3", "Macro_4", "Mix",
                              "Enable_Lfo1", "Scale_Lfo6", "Shape_VectorSpace1", "Y_VectorSpace3Transform4", "ProcessorType1", "ProcessorType3" };
    for (int i = 0; i < order.size(); ++i)
    {
        SCOPED_TRACE (order[i]);
        ASSERT_GE (recording.firstCallStartingWith (order[i]), 0);
        if (i > 0)
        {
            EXPECT_LT (recording.firstCallStartingWith (order[i - 1]), recording.firstCallStartingWith (order[i]));
        }
    }
}

// Header bounds are fixed, and below them each height stacks rows with 6 px gaps. For 657:
// displays at editorsY + editorsHeight + 6 = 207, the tooltip at 207 + 250 + 6 = 463, and effects
// at 463 + 18 + 6 = 487. Then 487 + 170 = 657, which is the editor's bottom.
TEST (EditorWindow, EveryChildAtTheFourHeightsInItsStackingPlaceWithItsTooltip)
{
    OpenEditor open;
    auto& main = open.main();
    auto& bar = main.getPresetSelector();

    // The header is the same at every height.
    const std::vector<std::pair<juce::Component*, Box>> header {
        { &main.getLogoButton(), { 6, 6, 500, 66 } },
        { &bar.getPreviousButton(), { 6, 72, 35, 35 } },
        { &bar.getPresetNameButton(), { 41, 72, 358, 35 } },
        { &bar.getNextButton(), { 399, 72, 35, 35 } },
        { &bar.getInitButton(), { 434, 79, 20, 20 } },
        { &bar.getSaveButton(), { 460, 79, 20, 20 } },
        { &bar.getModulationsButton(), { 486, 79, 20, 20 } },
        { &main.voiceCountLabel, { 512, 6, 158, 35 } },
        { &main.voiceCountSlider, { 512, 41, 158, 25 } },
        { &main.bypassButton, { 512, 77, 70, 25 } },
        { &main.mix.label, { 582, 79, 68, 20 } },
        { &main.mix.slider, { 650, 79, 20, 20 } },
        { &main.macros[0].slider, { 676, 6, 75, 66 } },
        { &main.macros[1].slider, { 757, 6, 75, 66 } },
        { &main.macros[2].slider, { 838, 6, 75, 66 } },
        { &main.macros[3].slider, { 919, 6, 75, 66 } },
        { &main.macros[0].label, { 676, 72, 75, 35 } },
        { &main.macros[1].label, { 757, 72, 75, 35 } },
        { &main.macros[2].label, { 838, 72, 75, 35 } },
        { &main.macros[3].label, { 919, 72, 75, 35 } },
    };

    struct Case
    {
        bool lfos, transforms;
        int height, transformToggleY, lfoHeight, editorsY, editorsHeight, displaysY, tooltipY, tooltipHeight, effectsY;
    };

    for (const auto& c : { Case { false, false, 657, 160, 0, 201, 0, 207, 463, 18, 487 },
                           Case { true, false, 739, 236, 35, 277, 0, 283, 539, 24, 569 },
                           Case { false, true, 838, 160, 0, 201, 175, 382, 638, 24, 668 },
                           Case { true, true, 920, 236, 35, 277, 175, 458, 714, 30, 750 } })
    {
        SCOPED_TRACE (c.height);
        open.ui().setProperty (qvl::ui::lfoEditorExpanded, c.lfos, nullptr);
        open.ui().setProperty (qvl::ui::transformEditorExpanded, c.transforms, nullptr);
        waitForRefresh();
        ASSERT_EQ (main.getBounds(), Box (0, 0, 1000, c.height));

        for (const auto& [child, box] : header)
            EXPECT_EQ (child->getBounds(), box) << child->getTitle() << child->getName();

        // Three columns with 40 px between them: 26 + 289 + 40 = 355, 355 + 289 + 40 = 684, and
        // 684 + 290 = 974 = 26 + 948, the tooltip line's right edge.
        const int columnX[] = { 26, 355, 684 }, columnWidth[] = { 289, 289, 290 };
        const auto& layout = main.getLayout();
        EXPECT_EQ (main.getLfoToggle().getBounds(), Box (6, 113, 988, 35));
        // With the LFO editor open, the second three LFO editors sit one row lower at 154 + 35 + 6
        // = 195. With it closed, all six sit at 154 with zero height.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ (layout.lfoEditors[(size_t) i], Box (columnX[i % 3], c.lfos ? (i < 3 ? 154 : 195) : 154, columnWidth[i % 3], c.lfoHeight));
        EXPECT_EQ (main.getTransformToggle().getBounds(), Box (6, c.transformToggleY, 988, 35));
        for (int v = 0; v < 3; ++v)
        {
            EXPECT_EQ (layout.vectorSpaceEditors[(size_t) v], Box (columnX[v], c.editorsY, columnWidth[v], c.editorsHeight));
            EXPECT_EQ (layout.visualizerPairs[(size_t) v], Box (columnX[v], c.displaysY, columnWidth[v], 250));
        }
        EXPECT_EQ (main.getTooltipLabel().getBounds(), Box (26, c.tooltipY, 948, c.tooltipHeight));
        EXPECT_EQ (main.getProcessorEditor().getBounds(), Box (0, c.effectsY, 1000, 170));
    }

    // Later children lie on top: the stated order, the preset bar's buttons just before the effect area.
    std::vector<juce::Component*> order { &main.getLogoButton(), &main.voiceCountSlider, &main.voiceCountLabel, &main.bypassButton };
    // Each macro contributes its slider and then its label, in the macros' own order.
    for (auto& macro : main.macros)
        order.insert (order.end(), { &macro.slider, &macro.label });
    order.insert (order.end(), { &main.mix.slider, &main.mix.label, &main.getLfoToggle() });
    // The header part, up to the LFO toggle, must sit at exactly indices 0 to headerCount − 1; the
    // later entries need only rise in order.
    const auto headerCount = (int) order.size();
    order.push_back (&main.getTransformToggle());
    for (auto& space : main.vectorSpaceEditors)
        order.push_back (&space->shapeSelector);
    // From here on the children must be contiguous and end the child list: the visualizer parts,
    // the tooltip line, the preset bar buttons and the effect area, with no other child between or
    // after them.
    const auto pairsStart = (int) order.size();
    for (auto& pair : main.vectorSpaceVisualizers)
        order.insert (order.end(), { &pair->xEmphasisArea, &pair->yEmphasisArea, &pair->layoutVisualizer, &pair->voicesVisualizer });
    order.insert (order.end(), { &main.getTooltipLabel(), &bar.getPreviousButton(), &bar.getNextButton(), &bar.getPresetNameButton(),
                                 &bar.getSaveButton(), &bar.getInitButton(), &bar.getModulationsButton(), &main.getProcessorEditor() });

    for (int i = 0; i < headerCount; ++i)
        EXPECT_EQ (main.getIndexOfChildComponent (order[(size_t) i]), i) << i;
    for (size_t i = 1; i < order.size(); ++i)
        EXPECT_LT (main.getIndexOfChildComponent (order[i - 1]), main.getIndexOfChildComponent (order[i])) << i;
    const auto pairsIndex = main.getIndexOfChildComponent (order[(size_t) pairsStart]);
    for (int i = pairsStart; i < (int) order.size(); ++i)
        EXPECT_EQ (main.getIndexOfChildComponent (order[(size_t) i]), pairsIndex + i - pairsStart) << i;
    // Because the contiguous tail reaches the child count, the effect area is the topmost child.
    EXPECT_EQ (pairsIndex + (int) order.size() - pairsStart, main.getNumChildComponents());
    for (auto* child : order)
        EXPECT_TRUE (child->isVisible());

    // Every tooltip the main editor and its preset bar give, hovered in the window.
    const std::vector<std::pair<juce::Component*, juce::String>> tips {
        { &main.voiceCountSlider, "Voice Count" },
        { &main.bypassButton, "Bypass Entire Plugin" },
        { &main.macros[0].slider, "Macro 1" },
        { &main.macros[1].slider, "Macro 2" },
        { &main.macros[2].slider, "Macro 3" },
        { &main.macros[3].slider, "Macro 4" },
        { &main.mix.slider, "Global Mix" },
        { &main.getTransformToggle(), "Expand Transform Editor" },
        { &main.getLfoToggle(), "Expand Lfo Editor" },
        { &main.vectorSpaceVisualizers[0]->voicesVisualizer, "Vector Space 1 Visualizer" },
        { &main.vectorSpaceVisualizers[1]->voicesVisualizer, "Vector Space 2 Visualizer" },
        { &main.vectorSpaceVisualizers[2]->voicesVisualizer, "Vector Space 3 Visualizer" },
        { &bar.getInitButton(), "Load init preset" },
        { &bar.getSaveButton(), "Save current configuration as a preset" },
        { &bar.getModulationsButton(), "View all assigned modulations" },
        { &main.getProcessorEditor().getSection (0).typeDropDown, "Effect Slot 1 Type" },
        { &main.getProcessorEditor().getSection (1).typeDropDown, "Effect Slot 2 Type" },
        { &main.getProcessorEditor().getSection (2).typeDropDown, "Effect Slot 3 Type" },
    };
    // Each hover goes to the child's centre and reads the UI model's tooltip property rather than
    // the label, so the delayed clearing plays no part.
    for (const auto& [child, text] : tips)
    {
        open.window.move (*child, open.centreOf (*child));
        EXPECT_EQ (open.ui().getProperty (qvl::ui::tooltip).toString(), text);
    }
}
