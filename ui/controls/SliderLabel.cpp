/*
 * Keeps a label's text in step with a parameter through value-tree callbacks that rebuild
 * "caption: value" and repaint. A parameter whose base is Frequency is treated as an LFO rate and
 * gets two callbacks: one on the rate and one on the SyncType parameter of the same group. Both
 * end in updateRateText, and the sync-type callback rereads the current rate from the tree through
 * the stored rateProperty. Every other parameter formats its value with its own getText.
 */
#include "ui/controls/SliderLabel.h"

#include "dsp/modulation/LfoModulator.h"
#include "parameters/Parameter.h"
#include "parameters/ParameterId.h"
#include "ui/editor/ComponentData.h"
#include "ui/editor/ThemeColours.h"

#include <cmath>

namespace qvl
{
namespace
{
float readFloat (const juce::var& v)
{
    // A void value counts as 0.
    return v.isVoid() ? 0.0f : (float) (double) v;
}
} // namespace

SliderLabel::SliderLabel (IComponentData& data, const juce::Identifier& parameterId, const juce::String& captionText)
    : parameter (data.getParameter (parameterId)),
      parameterValues (data.getParameterValuesModel()),
      caption (captionText.isEmpty() ? parameterId.toString() : captionText)
{
    // The short name applies only to parameters of the exl::Parameter type; others keep the given
    // caption or the identifier text.
    if (auto* p = dynamic_cast<exl::Parameter*> (parameter))
        if (p->getShortName().isNotEmpty())
            caption = p->getShortName();

    initTextCallbacks (parseParameterId (parameterId.toString()));
}

SliderLabel::~SliderLabel() = default;

juce::String SliderLabel::rateText (float v, int type)
{
    if (! std::isfinite (v))
        return "ERROR";

    // Type 0 runs free: the value is mapped through the LFO frequency range and shown with two
    // decimals.
    if (type == 0)
        return juce::String (lfoFrequencyRange.convertFrom0to1 (v), 2) + "hz";

    static const char* const divisions[] = { "2/1", "4/3", "1/1", "2/3", "1/2", "1/3", "1/4", "1/6", "1/8", "1/12" };

    // Computed signed: a value below 0 names no length rather than a huge one.
    const auto scaled = std::trunc (9.0 * (double) v);
    if (scaled < 0.0 || scaled >= 10.0)
        return "ERROR";

    auto index = (int) scaled;
    // Type 1 keeps the even entries and any other type the odd ones. For example, v = 0.5 gives
    // trunc(4.5) = 4, so type 1 shows "1/2" and type 2 uses index 5, "1/3"; v = 1 gives 9, which
    // stays 9 for type 2 and becomes 8 for type 1.
    index = type == 1 ? (index & ~1) : (index | 1);
    return index < 10 ? juce::String (divisions[index]) : juce::String ("ERROR");
}

void SliderLabel::updateRateText (const juce::var& rate)
{
    text = caption + ": " + rateText (readFloat (rate), syncType);
    repaint();
}

void SliderLabel::initTextCallbacks (const ParameterId& id)
{
    const auto property = id.toIdentifier();

    if (id.base == "Frequency")
    {
        rateProperty = property;
        parameterValues.addCallback (
            ParameterId { "SyncType", id.group, {} }.toIdentifier(),
            [this] (const juce::var& v)
            {
                const auto type = readFloat (v) * 2.0f;
                // Maps the normalised value to 0, 1 or 2: 0.5 doubles to 1 and 1.0 to 2. A
                // non-finite value falls back to 0, and the inner clamp keeps lround's input
                // small.
                syncType = std::isfinite (type) ? (int) juce::jlimit (0L, 2L, std::lround (juce::jlimit (-4.0f, 4.0f, type))) : 0;
                updateRateText (parameterValues.getTree().getProperty (rateProperty));
            },
            true);
        parameterValues.addCallback (property, [this] (const juce::var& v) { updateRateText (v); }, true);
        return;
    }

    parameterValues.addCallback (
        property,
        [this] (const juce::var&)
        {
            // Ignores the callback's value and asks the parameter for its current text, at most
            // 100 characters; without a parameter only the caption and ": " remain.
            text = caption + ": " + (parameter != nullptr ? parameter->getText (parameter->getValue(), 100) : juce::String());
            repaint();
        },
        true);
}

void SliderLabel::paint (juce::Graphics& g)
{
    g.setColour (findComponentColour (*this, ThemeColourId::Normal));
    g.drawText (text, getLocalBounds().toFloat(), juce::Justification::centred, true);
}
} // namespace qvl
