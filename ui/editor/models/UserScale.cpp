/*
 * Turns stored or measured values into a user scale: parse validates a setting, and chooseDefault
 * picks a preset from a display height that defaultForMainDisplay reads from JUCE.
 */
#include "ui/editor/models/UserScale.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace qvl::userScale
{
std::optional<double> parse (const juce::var& value)
{
    double number = 0.0;

    if (value.isDouble() || value.isInt() || value.isInt64())
    {
        number = (double) value;
    }
    else if (value.isString())
    {
        const auto text = value.toString().trim();
        const auto dots = text.length() - text.removeCharacters (".").length();
        // Only digits with at most one dot and at least one digit: " 1.5 " passes after trimming,
        // while "." and "1.2.3" fail.
        if (! text.containsOnly ("0123456789.") || dots > 1 || ! text.containsAnyOf ("0123456789"))
            return std::nullopt;

        number = text.getDoubleValue();
    }
    else
    {
        return std::nullopt;
    }

    if (! std::isfinite (number) || number < minimum || number > maximum)
        return std::nullopt;

    return number;
}

double chooseDefault (std::optional<int> displayHeight)
{
    if (! displayHeight.has_value() || *displayHeight <= 0)
        return 1.0;

    // 1080 rows give 972 / 920 ≈ 1.057, so 1.0; 800 rows give about 0.783, so 0.75; 600 rows give
    // about 0.587, so 0.5.
    const auto s = (float) *displayHeight * 0.9f / 920.0f;

    for (const auto step : { 2.0f, 1.75f, 1.5f, 1.25f, 1.0f, 0.75f })
        if (step <= s)
            return step;

    return 0.5;
}

double defaultForMainDisplay()
{
    // Without a message manager no desktop is queried, and the result is 1.0.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return chooseDefault (std::nullopt);

    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    if (display == nullptr)
        return chooseDefault (std::nullopt);

#if JUCE_LINUX || JUCE_BSD
    // The X server gives no work area of its own: the whole screen.
    return chooseDefault (display->totalArea.getHeight());
#else
    return chooseDefault (display->userArea.getHeight());
#endif
}
} // namespace qvl::userScale
