/*
 * Parses number text through JUCE. First, any exponent with more than nine significant digits is
 * rewritten as nine nines, keeping its 'e' and sign.
 */
#include "parameters/NumberText.h"

#include <cctype>
#include <string>

namespace exl
{
namespace
{
constexpr int longestExponent = 9;
} // namespace

double readNumberText (const juce::String& text)
{
    // Every digit run after an 'e' is bounded: JUCE reads at most one of them as the exponent.
    const auto utf8 = text.toStdString();
    std::string bounded;
    size_t copied = 0;
    for (size_t i = 0; i < utf8.size(); ++i)
    {
        if (utf8[i] != 'e' && utf8[i] != 'E')
            continue;
        auto start = i + 1;
        if (start < utf8.size() && (utf8[start] == '+' || utf8[start] == '-'))
            ++start;
        auto end = start;
        while (end < utf8.size() && std::isdigit ((unsigned char) utf8[end]) != 0)
            ++end;
        // Leading zeros are not counted, so e0000000005 is left as it is.
        auto significant = start;
        while (significant < end && utf8[significant] == '0')
            ++significant;
        if (end - significant > (size_t) longestExponent)
        {
            // Copies the text up to and including the sign. For example, 1e-1234567890 becomes
            // 1e-999999999.
            bounded.append (utf8, copied, start - copied);
            bounded.append ((size_t) longestExponent, '9');
            copied = end;
        }
        // Resumes after the digit run; with no digits, this is the 'e' itself.
        i = end - 1;
    }

    // Nothing was shortened, so the original text is parsed unchanged.
    if (copied == 0)
        return text.getDoubleValue();
    bounded.append (utf8, copied, std::string::npos);
    return juce::String::fromUTF8 (bounded.data(), (int) bounded.size()).getDoubleValue();
}
} // namespace exl
