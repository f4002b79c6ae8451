/*
 * Declares a test processor whose constructor puts one parameter of each kind the toolkit meets
 * into a visible set. It puts a single float into a hidden set and hands both sets to create. Two
 * accessors then find a parameter by identifier and reach the private processor through the
 * registry.
 */
#pragma once

#include "unit/TestProcessor.h"

namespace quorvel::test
{
// A processor with one parameter of each kind the toolkit meets, and a private one.
struct ToolkitTestProcessor : TestProcessor
{
    ToolkitTestProcessor()
    {
        qvl::ParameterDirector visible, hidden;
        visible.addFloat ("Amount", juce::NormalisableRange<float> (0.0f, 1.0f), 0.2f);
        // Steps is filled field by field on the int list instead of through an add helper; its
        // range 1 to 16 and default 8 match the float Stepped, whose step is 1.
        auto& steps = visible.ints.emplace_back();
        steps.identifier = "Steps";
        steps.minimum = 1;
        steps.maximum = 16;
        steps.defaultValue = 8;
        visible.addFloat ("Stepped", juce::NormalisableRange<float> (1.0f, 16.0f, 1.0f), 8.0f);
        visible.addBool ("Toggle", false);
        visible.addChoice ("Shape", { " Sine", " Square", " Saw" }, 0);
        // Only this parameter goes to the hidden set, with a range of -1 to 1 centred on its
        // default 0.
        hidden.addFloat ("Amount_Lfo1", juce::NormalisableRange<float> (-1.0f, 1.0f), 0.0f);
        create (visible, hidden);
    }

    exl::Parameter& parameter (const char* id) { return *getParameter (juce::Identifier (id)); }
    juce::AudioProcessor& privateProcessor() { return *getRegistry().getPrivateProcessor(); }
};
} // namespace quorvel::test
