/*
 * Joins and splits identifier parts on underscores, and turns identifier text into spaced words
 * for display by putting spaces at capitals, digits and underscores and then trimming the ends.
 */
#include "parameters/ParameterId.h"

namespace qvl
{
juce::String ParameterId::toString() const
{
    auto text = base;

    if (group.isNotEmpty())
        text << "_" << group;

    if (source.isNotEmpty())
        text << "_" << source;

    return text;
}

ParameterId parseParameterId (const juce::String& identifierText)
{
    ParameterId id;

    if (identifierText.isEmpty())
        return id;

    juce::StringArray pieces;
    // Parts past the third are dropped, and StringArray's operator[] gives an empty string out of
    // range, so "Cutoff_Filter0" leaves source empty.
    pieces.addTokens (identifierText, "_", "");

    id.base = pieces[0];
    id.group = pieces[1];
    id.source = pieces[2];
    return id;
}

juce::String toDisplayName (const juce::String& part)
{
    juce::String name;

    for (auto c : part)
    {
        if (c == '_')
            name << ' ';
        else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            name << ' ' << c;
        else
            name << c;
    }

    // A leading capital gets a space too, so "Enable" is " Enable" until this trim.
    return name.trimCharactersAtStart (" ").trimCharactersAtEnd (" ");
}

juce::String toIdentifierDisplayName (const juce::String& identifierText)
{
    juce::StringArray names;

    for (const auto& part : juce::StringArray::fromTokens (identifierText, "_", ""))
        if (const auto name = toDisplayName (part); name.isNotEmpty())
            names.add (name);

    return names.joinIntoString (" ");
}
} // namespace qvl
