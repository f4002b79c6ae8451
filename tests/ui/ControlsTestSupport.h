#pragma once

#include "EditorTestSupport.h"
#include "ui/editor/models/ModulationsModel.h"

#include <gtest/gtest.h>


namespace quorvel::test
{
// The real processor and plug-in editor in a window; extra controls go into the main editor,
// where they find the editor's popup host and look-and-feel as the header's controls do; they
// leave it by themselves when they are deleted.
struct ControlsRig
{
    ControlsRig() : editor (openEditor (processor)), frame (*editor), window (frame) { waitForRefresh(); }

    qvl::QuorvelEditor& main() { return *editor->getMainEditor(); }
    exl::Parameter& parameter (const juce::String& id) { return *editor->getParameter (juce::Identifier (id)); }
    juce::ValueTree modulations() { return editor->getModulationsModel(); }
    juce::ValueTree ui() { return editor->getUiModel(); }

    template <typename Control>
    Control& place (std::unique_ptr<Control>& control, juce::Rectangle<int> bounds)
    {
        main().addAndMakeVisible (*control);
        control->setBounds (bounds);
        extras.push_back (control.get());
        return *control;
    }

    // Sets a parameter as the host would and waits for the editor's next refresh.
    void setAndRefresh (const juce::String& id, float normalised)
    {
        parameter (id).setValueNotifyingHost (normalised);
        // The values model mirrors on its own timer, which an instrumented, loaded run can delay
        // well past a fixed wait: wait for its pass itself, then let the views repaint.
        auto values = editor->getParameterValuesModel();
        const juce::Identifier property (id);
        const auto expected = (double) parameter (id).getValue();
        if (! pumpUntil ([&] { return values.hasProperty (property) && (double) values[property] == expected; }))
            ADD_FAILURE() << "the values model did not mirror " << id;
        waitForRefresh();
    }

    static juce::Point<float> centreOf (const juce::Component& c) { return c.getLocalBounds().getCentre().toFloat(); }

    ScopedSettingsFile settings;
    QuorvelAudioProcessor processor;
    std::unique_ptr<QuorvelAudioProcessorEditor> editor;
    HostFrame frame;
    TestWindow window;
    std::vector<juce::Component*> extras;
};

// What the parameter objects themselves hear: also the private amounts, which the host never sees.
struct ParameterSpy : juce::AudioProcessorParameter::Listener
{
    explicit ParameterSpy (std::vector<exl::Parameter*> toWatch) : watched (std::move (toWatch))
    {
        for (auto* p : watched)
            p->addListener (this);
    }

    ~ParameterSpy() override
    {
        for (auto* p : watched)
            p->removeListener (this);
    }

    void parameterValueChanged (int, float) override { ++values; }
    void parameterGestureChanged (int index, bool starting) override
    {
        (starting ? begins : ends)++;
        order.push_back (index);
    }

    std::vector<exl::Parameter*> watched;
    int begins = 0, ends = 0, values = 0;
    std::vector<int> order;
};
} // namespace quorvel::test
