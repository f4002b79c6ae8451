#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace qvl::userScale
{
constexpr double minimum = 0.5;
constexpr double maximum = 2.0;

// A user scale as a number within 0.5..2.0, from a number or a plain decimal text; nothing
// for anything else (a stored "abc", "1e9", "-1" or "nan" is not a scale).
std::optional<double> parse (const juce::var& value);

// The scale for a main display this high: the largest of 0.75, 1.0 .. 2.0 not above
// 0.9 height / 920 (the editor's tallest), 0.5 below that, and 1.0 without a display.
double chooseDefault (std::optional<int> displayHeight);

// The same for the main display JUCE reports now.
double defaultForMainDisplay();
} // namespace qvl::userScale
