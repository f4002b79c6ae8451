/*
 * Turns effect parameter identifiers and slot type values into display text and indices. The stem
 * gives the identifier without its slot digits and suffix. The caption removes effect names, the
 * group and digits, then splits camel case. Type values map to an index and the index to a name.
 */
#include "ui/controls/EffectParameterNames.h"

#include "dsp/effects/EffectWords.h"
#include "processor/QuorvelProcessor.h"

#include <cmath>
#include <cwctype>

namespace qvl
{
// Returns the prefix up to the first character iswdigit accepts, so the slot number and anything
// after it are dropped.
juce::String effectParameterStem (const juce::String& identifier)
{
    for (auto p = identifier.getCharPointer(); ! p.isEmpty(); ++p)
        if (std::iswdigit ((wint_t) *p))
            return identifier.substring (0, (int) (p - identifier.getCharPointer()));

    return {};
}

juce::String effectParameterCaption (const juce::String& identifier)
{
    using namespace effectWords;
    auto text = identifier;

    // Each word is removed at most once, at its first occurrence, and the removals run in this
    // list's order.
    for (const auto& word : { allpass, balance, delay, diffuser, distortion, filter, "_" + effectGroup })
    {
        const auto index = text.indexOf (word);
        if (index >= 0)
            text = text.replaceSection (index, word.length(), {});
    }

    text = text.removeCharacters ("1234567890");

    juce::String caption;
    // A space goes before each uppercase letter except at the very start: "DryWet" becomes "Dry
    // Wet".
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        if (caption.isNotEmpty() && std::iswupper ((wint_t) *p))
            caption << ' ';
        caption << juce::String::charToString (*p);
    }
    return caption;
}

juce::String effectTypeName (int typeIndex)
{
    using namespace effectWords;
    switch (typeIndex)
    {
        case 0: return "None";
        case 1: return allpass;
        case 2: return balance;
        case 3: return delay;
        case 4: return diffuser;
        case 5: return distortion;
        case 6: return filter;
        default: return {};
    }
}

int effectTypeIndex (float normalisedTypeValue)
{
    if (! std::isfinite (normalisedTypeValue))
        return 0;

    // Rounding maps the value to the nearest type, and the clamp keeps values outside 0..1 at the
    // first or last type.
    const auto scaled = std::round ((double) normalisedTypeValue * (numProcessorTypes - 1));
    return (int) juce::jlimit (0.0, (double) (numProcessorTypes - 1), scaled);
}
} // namespace qvl
