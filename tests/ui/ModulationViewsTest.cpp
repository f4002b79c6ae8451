#include "ControlsTestSupport.h"
#include "processor/ProcessorIdentifiers.h"
#include "dsp/modulation/ModulatedParameters.h"
#include "dsp/modulation/VectorSpaceProcessor.h"
#include "ui/controls/DropDownButton.h"
#include "ui/controls/ModulatedParameterSlider.h"
#include "ui/controls/ModulationEditorPopup.h"
#include "ui/controls/ModulationRings.h"
#include "ui/controls/ModulationsOverlay.h"
#include "ui/controls/ModulationTags.h"
#include "ui/editor/models/UiIdentifiers.h"

#include <gtest/gtest.h>

using namespace quorvel::test;

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// A modulated control placed in the main editor, as its owners place it.
struct Control
{
    Control (ControlsRig& rigToUse, const qvl::ParameterId& id, juce::Rectangle<int> area) : rig (rigToUse), group (*rig.editor, id)
    {
        group.addToParent (rig.main());
        group.setBounds (area);
    }

    qvl::ModulationEditorPopup* popup()
    {
        auto& client = group.getPopupClient();
        return client.exists() ? dynamic_cast<qvl::ModulationEditorPopup*> (rig.editor->getContent (client.id)) : nullptr;
    }

    juce::Component& knob() { return *group.slider; }
    juce::Point<float> centre() { return knob().getLocalBounds().getCentre().toFloat(); }

    ControlsRig& rig;
    qvl::ModulatedParameterSlider group;
};

int openPopups (ControlsRig& rig)
{
    int count = 0;
    for (auto* child : rig.editor->getChildren())
        count += dynamic_cast<qvl::ModulationEditorPopup*> (child) != nullptr && child->isVisible() ? 1 : 0;
    return count;
}

qvl::ParameterId idOf (const char* text)
{
    return qvl::parseParameterId (text);
}
} // namespace

TEST (ModulationRings, GeometryArcsAndDots)
{
    EXPECT_EQ (qvl::ringBounds (40, 30), juce::Rectangle<float> (7, 2, 26, 26));
    EXPECT_EQ (qvl::ringBounds (4, 30), juce::Rectangle<float> (2, 15, 0, 0));
    EXPECT_FLOAT_EQ (qvl::modulationAngle (0.0f), 0.0f);
    EXPECT_FLOAT_EQ (qvl::modulationAngle (1.0f), 0.8f * pi);
    EXPECT_FLOAT_EQ (qvl::modulationAngle (-1.0f), -0.8f * pi);
    EXPECT_FLOAT_EQ (qvl::modulationAngle (0.5f), 0.4f * pi);
    EXPECT_FLOAT_EQ (qvl::modulationAngle (1.5f), 0.8f * pi);

    // A dot at 0 sits straight above the centre; one at 0.5 to the upper right.
    juce::Image image (juce::Image::ARGB, 40, 40, true);
    {
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        qvl::ModulationDrawContext context { g, { 0, 0, 40, 40 }, nullptr };
        qvl::drawModulationDot (context, 0.0f);
        qvl::drawModulationDot (context, 0.5f);
    }
    EXPECT_GT (juce::Colour (pixelAt (image, 20, 0)).getAlpha(), 100);
    const auto x = (int) (20.0f + 20.0f * std::sin (0.4f * pi));
    const auto y = (int) (20.0f - 20.0f * std::cos (0.4f * pi));
    EXPECT_GT (juce::Colour (pixelAt (image, x, y)).getAlpha(), 100);
    EXPECT_EQ (juce::Colour (pixelAt (image, 20, 20)).getAlpha(), 0);
}

TEST (ModulationRings, NothingWithoutModulationThePolyRingFollowsTheVoices)
{
    ControlsRig rig;
    for (const auto* name : { "VectorSpace1X", "VectorSpace1Y", "VectorSpace2X", "VectorSpace2Y", "VectorSpace3X", "VectorSpace3Y" })
        rig.parameter (juce::String ("FilterCutoff0_Effect_") + name).setValueNotifyingHost (0.5f);
    for (const auto* name : { "Macro1", "Macro2", "Macro3", "Macro4", "Lfo2", "Lfo3", "Lfo4", "Lfo5", "Lfo6" })
        rig.parameter (juce::String ("Scale_Lfo1_") + name).setValueNotifyingHost (0.5f);
    rig.setAndRefresh ("FilterCutoff0_Effect", 0.3f);

    Control effect (rig, idOf ("FilterCutoff0_Effect"), { 300, 300, 60, 60 });
    Control mono (rig, idOf ("Scale_Lfo1"), { 400, 300, 60, 60 });
    waitForRefresh();

    const auto inked = [] (juce::Component& ring)
    {
        const auto image = ring.createComponentSnapshot (ring.getLocalBounds());
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (juce::Colour (pixelAt (image, x, y)).getAlpha() != 0)
                    return true;
        return false;
    };
    EXPECT_FALSE (inked (*effect.group.visualizer));
    EXPECT_FALSE (inked (*mono.group.visualizer));

    // Depth 0.4 from VectorSpace1X: each voice at b + 2 · 0.4 · its position, as the effect
    // processing adds depth × position to the 0..1 value.
    rig.setAndRefresh ("FilterCutoff0_Effect_VectorSpace1X", 0.7f);
    rig.setAndRefresh ("VoiceCount", qvl::voiceCountRange.convertTo0to1 (4.0f));
    rig.setAndRefresh ("Scale_Lfo1_Macro1", 0.75f);

    // A few blocks, so that the vector spaces publish their voices' positions.
    rig.processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    for (int block = 0; block < 8; ++block)
    {
        buffer.clear();
        rig.processor.processBlock (buffer, midi);
    }
    // The modulators' model reads the positions, then the ring reads the model.
    waitForTimerTicks (3);
    auto& poly = dynamic_cast<qvl::PolyModulationVisualizer&> (*effect.group.visualizer);
    const auto picture = poly.compute();
    const auto positions = rig.editor->getVoicePositions (0);
    EXPECT_NE (positions[0], positions[1]) << "voices at different places";
    const auto base = 2.0f * 0.3f - 1.0f;
    const auto depth = 2.0f * 0.7f - 1.0f;
    ASSERT_TRUE (picture.drawn);
    EXPECT_EQ (picture.voiceCount, 4u);
    EXPECT_NEAR (picture.low, base - 2.0f * depth, 1.0e-5f);
    EXPECT_NEAR (picture.high, base + 2.0f * depth, 1.0e-5f);
    for (int i = 0; i < 16; ++i)
    {
        // The processing's voice value on the 0..1 scale, brought to the bipolar one.
        const auto voiceValue = 0.3f + depth * positions[i];
        EXPECT_NEAR (picture.voices[(size_t) i], 2.0f * voiceValue - 1.0f, 1.0e-5f) << i;
    }

    EXPECT_TRUE (inked (*effect.group.visualizer));
    EXPECT_TRUE (inked (*mono.group.visualizer));
    rig.window.saveScreenshot ("modulation-rings", 2.0f);

    // Still voices leave the ring alone; a change of what it draws repaints it at the next tick.
    struct PaintProbe : juce::Component
    {
        int paints = 0;
        void paint (juce::Graphics&) override { ++paints; }
    } probe;
    probe.setInterceptsMouseClicks (false, false);
    poly.addAndMakeVisible (probe);
    probe.setBounds (poly.getLocalBounds());
    waitForRefresh();
    rig.window.paintPendingNow();
    probe.paints = 0;
    // Several ticks of the ring's timer, and whatever they asked to repaint painted at once.
    waitForTimerTicks (8);
    rig.window.paintPendingNow();
    EXPECT_EQ (probe.paints, 0);
    rig.setAndRefresh ("VoiceCount", qvl::voiceCountRange.convertTo0to1 (6.0f));
    EXPECT_TRUE (pumpUntil ([&] { return probe.paints > 0; }));
    EXPECT_EQ (poly.compute().voiceCount, 6u);
    poly.removeChildComponent (&probe);

    // The effect processing's own per-voice values for the same base, depths and positions.
    qvl::ParameterDirector visible, hidden;
    qvl::DspParameter dsp ({ visible, hidden }, { "FilterCutoff0", "Effect", {} }, 0.0f, {});
    for (auto* director : { &visible, &hidden })
        for (auto& spec : director->floats)
            spec.valueCallback (spec.identifier == juce::Identifier ("FilterCutoff0_Effect") ? 0.3f
                                : spec.identifier == juce::Identifier ("FilterCutoff0_Effect_VectorSpace1X") ? depth : 0.0f);
    std::array<qvl::VectorSpaceProcessor, 3> spaces {};
    for (int k = 0; k < 6; ++k)
    {
        auto& points = k % 2 == 0 ? spaces[(size_t) k / 2].output.x : spaces[(size_t) k / 2].output.y;
        const auto source = rig.editor->getVoicePositions (k);
        std::copy (source.begin(), source.end(), points.begin());
    }
    dsp.computeModulatedValues (spaces.data());
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR (picture.voices[(size_t) i], 2.0f * dsp.getVoiceValue (i) - 1.0f, 1.0e-5f) << i;
}

TEST (ModulatedParameterSlider, PartsAndBounds)
{
    ControlsRig rig;
    Control effect (rig, idOf ("AllpassCutoff0_Effect"), { 300, 300, 40, 40 });
    Control lfo (rig, idOf ("Frequency_Lfo1"), { 400, 300, 40, 40 });
    Control transform (rig, idOf ("X_VectorSpace1Transform1"), { 500, 300, 12, 12 });

    EXPECT_NE (dynamic_cast<qvl::OtherDspSlider*> (effect.group.slider.get()), nullptr);
    EXPECT_NE (dynamic_cast<qvl::PolyModulationVisualizer*> (effect.group.visualizer.get()), nullptr);
    EXPECT_EQ (dynamic_cast<qvl::OtherDspSlider*> (lfo.group.slider.get()), nullptr);
    EXPECT_NE (dynamic_cast<qvl::MonoModulationVisualizer*> (lfo.group.visualizer.get()), nullptr);
    EXPECT_NE (dynamic_cast<qvl::MonoModulationVisualizer*> (transform.group.visualizer.get()), nullptr);

    EXPECT_EQ (effect.knob().getBounds(), juce::Rectangle<int> (307, 307, 26, 26));
    EXPECT_EQ (lfo.knob().getBounds(), juce::Rectangle<int> (405, 305, 30, 30));
    EXPECT_EQ (transform.knob().getBounds(), juce::Rectangle<int> (505, 305, 2, 2));
    EXPECT_EQ (effect.knob().getProperties()[juce::Identifier (qvl::modulationsOverlayParameter)].toString(), "AllpassCutoff0_Effect");

    // The knob lies in front of its ring.
    EXPECT_GT (rig.main().getIndexOfChildComponent (&effect.knob()), rig.main().getIndexOfChildComponent (effect.group.visualizer.get()));

    qvl::ModulatedParameterSlider lowerCase (*rig.editor, { "AllpassCutoff0", "effect", {} });
    EXPECT_FALSE (lowerCase.isEffectParameter);
}

TEST (ModulationEditorPopup, SizesLabelsAndPlaces)
{
    ControlsRig rig;
    struct Case
    {
        const char* id;
        juce::Rectangle<int> area;
        juce::Rectangle<int> size;
        juce::StringArray labels;
        int stripY;
        bool valueLabel;
    };

    const Case cases[] = {
        { "X_VectorSpace1Transform1", { 400, 250, 40, 40 }, { 362, 174 }, { "L1", "L2", "L3", "L4", "L5", "L6", "M1", "M2", "M3", "M4" }, 108, true },
        { "Frequency_Lfo1", { 400, 250, 35, 35 }, { 327, 169 }, { "L2", "L3", "L4", "L5", "L6", "M1", "M2", "M3", "M4" }, 103, true },
        { "DelayMix1_Effect", { 400, 250, 74, 74 }, { 222, 132 }, { "V1X", "V1Y", "V2X", "V2Y", "V3X", "V3Y" }, 6, false },
    };

    for (const auto& c : cases)
    {
        Control control (rig, idOf (c.id), c.area);
        rig.window.move (control.knob(), control.centre());
        auto* popup = control.popup();
        ASSERT_NE (popup, nullptr) << c.id;
        EXPECT_EQ (popup->getName(), c.id);
        EXPECT_EQ (popup->getWidth(), c.size.getWidth()) << c.id;
        EXPECT_EQ (popup->getHeight(), c.size.getHeight()) << c.id;
        ASSERT_EQ (popup->getNumAmounts(), c.labels.size()) << c.id;

        for (int i = 0; i < popup->getNumAmounts(); ++i)
        {
            auto& amount = popup->getAmount (i);
            EXPECT_EQ (amount.sourceLabel.getText(), c.labels[i]) << c.id;
            EXPECT_EQ (amount.slider.getBounds(), juce::Rectangle<int> (6 + 35 * i, c.stripY, 35, 30)) << c.id;
            EXPECT_EQ (amount.sourceLabel.getBounds(), juce::Rectangle<int> (6 + 35 * i, c.stripY + 30, 35, 30)) << c.id;
        }

        EXPECT_EQ (popup->getLabelPopup() != nullptr, c.valueLabel) << c.id;
        if (auto* label = popup->getLabelPopup())
        {
            EXPECT_EQ (label->getHeight(), 40);
            EXPECT_EQ (label->getWidth(), 200);
            EXPECT_EQ (label->getY(), 32);
        }

        // Centred popups reach 72 px above and below the knob; effect ones end on its bottom.
        const auto knob = rig.editor->getLocalArea (&control.knob(), control.knob().getLocalBounds());
        if (c.valueLabel)
            EXPECT_EQ (popup->getBounds().getCentre(), knob.getCentre()) << c.id;
        else
            EXPECT_EQ (popup->getBottom(), knob.getBottom()) << c.id;

        rig.window.saveScreenshot (juce::String ("amount-popup-") + c.id, 2.0f);

        // Hovering an amount knob shows its source and its tooltip.
        auto& first = popup->getAmount (0);
        rig.window.move (first.slider, { 17.0f, 15.0f });
        const auto source = qvl::parseParameterId (first.slider.getParameter()->getIdentifier().toString()).source;
        EXPECT_TRUE ((bool) rig.modulations().getProperty (juce::Identifier (source))) << c.id;
        EXPECT_TRUE (rig.ui().getProperty (qvl::ui::tooltip).toString().contains (" Modulation Amount For ")) << c.id;
        rig.window.move (rig.main(), { 990.0f, 640.0f });
        EXPECT_TRUE (pumpUntil ([&] { return openPopups (rig) == 0; })) << c.id;
    }
}

TEST (ModulationEditorPopup, PointerRulesAndOnePopupAtATime)
{
    ControlsRig rig;
    Control a (rig, idOf ("X_VectorSpace1Transform1"), { 300, 250, 40, 40 });
    Control b (rig, idOf ("Y_VectorSpace1Transform1"), { 600, 250, 40, 40 });
    auto& value = rig.parameter ("X_VectorSpace1Transform1");
    value.setValueNotifyingHost (0.5f);

    // Clicks and drags over the anchor reach the knob under the popup.
    rig.window.move (a.knob(), a.centre());
    ASSERT_NE (a.popup(), nullptr);
    rig.window.press (a.knob(), a.centre());
    rig.window.drag (a.knob(), a.centre() - juce::Point<float> (0.0f, 25.0f));
    rig.window.release (a.knob(), a.centre() - juce::Point<float> (0.0f, 25.0f));
    EXPECT_NEAR (value.getValue(), 0.6f, 1.0e-5f);
    EXPECT_NE (a.popup(), nullptr);

    // 5 px above the knob and beside it: closes after 250 ms unless the pointer comes back.
    auto* popup = a.popup();
    const auto knobInPopup = popup->getLocalArea (&a.knob(), a.knob().getLocalBounds());
    rig.window.move (*popup, { (float) knobInPopup.getRight() + 20.0f, (float) knobInPopup.getY() - 5.0f });
    EXPECT_TRUE (popup->isClosing());
    rig.window.move (*popup, { (float) knobInPopup.getRight() + 3.0f, (float) knobInPopup.getY() + 3.0f });
    EXPECT_FALSE (popup->isClosing());
    // Elapsed time: a closing timer left running (250 ms) would have fired before this probe.
    bool openAfter400 = false;
    TimerProbe (400, [&] { openAfter400 = a.popup() != nullptr; }).waitUntilRun();
    EXPECT_TRUE (openAfter400);
    EXPECT_NE (a.popup(), nullptr);

    rig.window.move (*popup, { (float) knobInPopup.getRight() + 20.0f, (float) knobInPopup.getCentreY() });
    EXPECT_TRUE (popup->isClosing());
    // Elapsed time: its 250 ms timer has fired (and asked for the removal) before a 600 ms probe.
    bool closedBy600 = false;
    TimerProbe (600, [&] { auto* p = a.popup(); closedBy600 = p == nullptr || ! p->isClosing(); }).waitUntilRun();
    EXPECT_TRUE (closedBy600);
    EXPECT_TRUE (pumpUntil ([&] { return a.popup() == nullptr; }));

    // 7 px above the knob: at once.
    rig.window.move (a.knob(), a.centre());
    popup = a.popup();
    ASSERT_NE (popup, nullptr);
    rig.window.move (*popup, { (float) knobInPopup.getCentreX(), (float) knobInPopup.getY() - 7.0f });
    // Elapsed time: the removal asked for at once is dispatched before a 100 ms probe's timer
    // message, which is posted after it; the 250 ms timer would not have fired yet.
    bool closedBy100 = false;
    TimerProbe (100, [&] { closedBy100 = a.popup() == nullptr; }).waitUntilRun();
    EXPECT_TRUE (closedBy100);

    // Knob A, then knob B: one popup, B's.
    rig.window.move (a.knob(), a.centre());
    ASSERT_NE (a.popup(), nullptr);
    rig.window.move (b.knob(), b.centre());
    EXPECT_NE (b.popup(), nullptr);
    EXPECT_TRUE (pumpUntil ([&] { return a.popup() == nullptr && openPopups (rig) == 1; }));
    EXPECT_EQ (rig.ui().getProperty (qvl::ui::hoveredParameter).toString(), "Y_VectorSpace1Transform1");

    // Back to A: A's popup again, B's closes.
    rig.window.move (a.knob(), a.centre());
    EXPECT_NE (a.popup(), nullptr);
    EXPECT_TRUE (pumpUntil ([&] { return b.popup() == nullptr && openPopups (rig) == 1; }));

    // A disabled knob opens none and writes nothing.
    rig.window.move (rig.main(), { 990.0f, 640.0f });
    EXPECT_TRUE (pumpUntil ([&] { return openPopups (rig) == 0; }));
    a.knob().setEnabled (false);
    rig.window.move (a.knob(), a.centre());
    EXPECT_EQ (a.popup(), nullptr);
    EXPECT_EQ (rig.ui().getProperty (qvl::ui::hoveredParameter).toString(), "X_VectorSpace1Transform1");
}

TEST (ModulationEditorPopup, AHoveredSourceClearsWhenItsKnobGoesAndTheControlCanGoWhileItsTimerRuns)
{
    ControlsRig rig;
    {
        auto control = std::make_unique<Control> (rig, idOf ("Frequency_Lfo1"), juce::Rectangle<int> (300, 250, 40, 40));
        rig.window.move (control->knob(), control->centre());
        auto* popup = control->popup();
        ASSERT_NE (popup, nullptr);

        auto& macro2 = popup->getAmount (6); // L2 .. L6, M1, M2
        ASSERT_EQ (macro2.sourceLabel.getText(), "M2");
        rig.window.move (macro2.slider, { 17.0f, 15.0f });
        EXPECT_TRUE ((bool) rig.modulations().getProperty ("Macro2"));
        EXPECT_TRUE (rig.main().macros[1].slider.getEmphasisArea().emphasised);

        control.reset();
        EXPECT_EQ (openPopups (rig), 0) << "out of sight at once";
        EXPECT_TRUE (pumpUntil ([&] { return ! (bool) rig.modulations().getProperty ("Macro2"); }));
        EXPECT_FALSE (rig.main().macros[1].slider.getEmphasisArea().emphasised);
    }
    {
        auto control = std::make_unique<Control> (rig, idOf ("Frequency_Lfo1"), juce::Rectangle<int> (300, 250, 40, 40));
        rig.window.move (control->knob(), control->centre());
        auto* popup = control->popup();
        ASSERT_NE (popup, nullptr);
        const auto knob = popup->getLocalArea (&control->knob(), control->knob().getLocalBounds());
        rig.window.move (*popup, { (float) knob.getRight() + 20.0f, (float) knob.getCentreY() });
        ASSERT_TRUE (popup->isClosing());
        control.reset();
        // Elapsed time: the popup's 250 ms closing timer would have fired by then.
        TimerProbe (400, [] {}).waitUntilRun();
        EXPECT_TRUE (pumpUntil ([&] { return rig.editor->getNumChildComponents() == 1; }));
    }
}

TEST (ModulationsOverlay, StarterPresetCablesBadgesAndClosing)
{
    ControlsRig rig;
    Control transform (rig, idOf ("X_VectorSpace1Transform2"), { 300, 250, 40, 40 });
    Control hidden (rig, idOf ("Y_VectorSpace2Transform1"), { 400, 250, 40, 40 });
    Control collapsed (rig, idOf ("X_VectorSpace3Transform1"), { 500, 250, 0, 0 });
    hidden.knob().setVisible (false);
    auto lfoSource = std::make_unique<juce::Component>();
    qvl::tagModulatorComponent (*lfoSource, qvl::MonoModulatorId::Lfo1);
    rig.place (lfoSource, { 100, 400, 50, 30 });
    rig.modulations().setProperty ("Macro4", true, nullptr);

    exl::PopupClient client;
    client.host = rig.editor.get();
    client.id = client.host->createPopup();
    auto overlay = std::make_unique<qvl::ModulationsOverlay> (*rig.editor, client);
    auto* shown = overlay.get();
    client.setContentComponent (std::move (overlay));
    client.setCloseCondition (exl::PopupCloseCondition::ClickOutside);
    client.setAlignment (exl::PopupAlignment::Centred);
    client.setRelativeComponent (rig.main(), true);
    client.setSize (rig.main().getWidth(), rig.main().getHeight());
    client.show();
    waitForRefresh();

    size_t modulations = 0;
    for (const auto& [target, sources] : shown->getAssignedModulations())
        modulations += sources.size();
    EXPECT_EQ (modulations, 10u);

    juce::StringArray lit;
    for (int i = 0; i < rig.modulations().getNumProperties(); ++i)
        if ((bool) rig.modulations().getProperty (rig.modulations().getPropertyName (i)))
            lit.add (rig.modulations().getPropertyName (i).toString());
    lit.sort (false);
    EXPECT_EQ (lit, juce::StringArray ({ "Lfo1", "Macro1", "Macro2", "VectorSpace1X", "VectorSpace1Y", "VectorSpace2Y", "VectorSpace3X" }));
    EXPECT_TRUE (rig.main().macros[0].slider.getEmphasisArea().emphasised);

    // Cables only to controls that are shown and have a size: the main editor's five effect
    // knobs and the transform knob to Macro 1; the hidden and collapsed ones (the test's and the
    // editor's collapsed rows) draw none, their sources stay lit.
    const auto cables = shown->getCables();
    ASSERT_EQ (cables.size(), 6u);
    int effectCables = 0, transformCables = 0;
    for (const auto& cable : cables)
    {
        effectCables += cable.target.endsWith ("_Effect") ? 1 : 0;
        if (cable.target == "X_VectorSpace1Transform2")
        {
            ++transformCables;
            EXPECT_EQ (cable.source, "Macro1");
        }
    }
    EXPECT_EQ (effectCables, 5);
    EXPECT_EQ (transformCables, 1);
    EXPECT_EQ (qvl::ModulationsOverlay::cableControlPoint ({ 100, 200 }, { 300, 150 }), juce::Point<float> (200, 300));
    rig.window.saveScreenshot ("modulations-overlay");

    // A source control deleted while the overlay is open: skipped on the next paint.
    lfoSource.reset();
    rig.extras.pop_back();
    shown->repaint();
    rig.window.paintPendingNow();

    // A mouse-down in another editor's window is not one in its own.
    {
        auto other = openEditor (rig.processor);
        HostFrame frame (*other);
        TestWindow window (frame, { 200, 150 });
        window.click (*other->getMainEditor(), { 990.0f, 300.0f });
        flushMessages();
        EXPECT_TRUE (client.exists());
    }

    // A mouse-down closes it and does not reach the control under it.
    GestureSpy spy (rig.processor);
    auto& macro = rig.main().macros[0].slider;
    rig.window.click (macro, ControlsRig::centreOf (macro));
    EXPECT_TRUE (spy.events.empty());
    EXPECT_TRUE (pumpUntil ([&] { return ! client.exists(); }));
    rig.window.move (rig.main(), { 990.0f, 640.0f });
    waitForRefresh();
    for (int i = 0; i < rig.modulations().getNumProperties(); ++i)
        EXPECT_FALSE ((bool) rig.modulations().getProperty (rig.modulations().getPropertyName (i))) << rig.modulations().getPropertyName (i).toString();
    EXPECT_EQ (rig.modulations().getNumProperties(), 16);
}

// Editors closed with a popup of each kind open: a knob's menu, a drop-down's list, an amount
// popup and the overlay. The sanitizer build checks that nothing is used after it went and
// nothing leaks.
TEST (ControlPopups, EditorsCloseWithEachKindOfPopupOpen)
{
    ScopedSettingsFile settings;
    QuorvelAudioProcessor processor;

    for (int cycle = 0; cycle < 20; ++cycle)
    {
        auto editor = openEditor (processor);
        HostFrame frame (*editor);
        TestWindow window (frame);
        auto& main = *editor->getMainEditor();
        waitForRefresh();

        switch (cycle % 4)
        {
            case 0:
                window.click (main.macros[0].slider, { 30.0f, 30.0f }, juce::ModifierKeys::rightButtonModifier);
                EXPECT_TRUE (main.macros[0].slider.getClickMenu().getPopup().exists());
                break;
            case 1:
            {
                auto dropDown = std::make_unique<qvl::DropDownButton> (*editor, "ProcessorType1");
                main.addAndMakeVisible (*dropDown);
                dropDown->setBounds (300, 300, 120, 30);
                window.click (*dropDown, { 60.0f, 15.0f });
                EXPECT_TRUE (dropDown->getPopupClient().exists());
                // The button goes first, its list with the editor.
                dropDown.reset();
                break;
            }
            case 2:
            {
                auto control = std::make_unique<qvl::ModulatedParameterSlider> (*editor, qvl::parseParameterId ("Frequency_Lfo2"));
                control->addToParent (main);
                control->setBounds ({ 300, 250, 40, 40 });
                window.move (*control->slider, { 15.0f, 15.0f });
                EXPECT_TRUE (control->getPopupClient().exists());
                // The control goes before the editor, its popup still open.
                break;
            }
            default:
            {
                exl::PopupClient client;
                client.host = editor.get();
                client.id = client.host->createPopup();
                client.setContentComponent (std::make_unique<qvl::ModulationsOverlay> (*editor, client));
                client.setRelativeComponent (main, true);
                client.setAlignment (exl::PopupAlignment::Centred);
                client.setSize (main.getWidth(), main.getHeight());
                client.show();
                flushMessages();
                // The client goes first, the overlay with the editor.
                break;
            }
        }
        flushMessages();
    }
}
