#pragma once

#include <juce_core/juce_core.h>

namespace exl
{
// A number as juce::String::getDoubleValue reads it, for texts from outside (a stored state, a
// host, the clipboard). JUCE gathers an exponent's digits in an int without a bound, which
// overflows past nine significant digits; such an exponent is read as nine nines, far beyond
// any double either way, so the result is the one JUCE gives any exponent out of range.
double readNumberText (const juce::String& text);
} // namespace exl
