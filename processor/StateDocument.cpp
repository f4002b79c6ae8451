#include "processor/StateDocument.h"

#include <cmath>

namespace exl
{
namespace
{
const juce::Identifier stateTag ("state");
const juce::Identifier paramTag ("param");
const juce::Identifier idAttribute ("id");
const juce::Identifier uidAttribute ("uid");
const juce::Identifier valAttribute ("val");

// Refuses DTDs (the parser expands entities without limit) and deep nesting (it recurses
// once per level) before the text reaches the parser.
bool isAcceptableMarkup (const char* text, size_t length)
{
    int depth = 0;

    for (size_t i = 0; i < length; ++i)
    {
        if (text[i] != '<')
            continue;

        const auto next = i + 1 < length ? text[i + 1] : '\0';

        if (next == '!')
        {
            const juce::String rest (juce::CharPointer_UTF8 (text + i), juce::CharPointer_UTF8 (text + std::min (length, i + 10)));
            if (rest.startsWithIgnoreCase ("<!DOCTYPE") || rest.startsWithIgnoreCase ("<!ENTITY"))
                return false;
            continue;
        }

        if (next == '?')
            continue;

        if (next == '/')
        {
            --depth;
            continue;
        }

        // Find the end of this start tag, stepping over quoted attribute values.
        char quote = 0;
        size_t end = i + 1;
        for (; end < length; ++end)
        {
            const auto c = text[end];
            if (quote != 0)
            {
                if (c == quote)
                    quote = 0;
            }
            else if (c == '"' || c == '\'')
                quote = c;
            else if (c == '>')
                break;
        }

        const bool selfClosing = end < length && end > i + 1 && text[end - 1] == '/';
        if (! selfClosing && ++depth > StateDocument::maximumNestingDepth)
            return false;

        i = end;
    }

    return true;
}

// The parser can loop forever on a processing instruction inside an element when text
// follows it. Only those before the first element (the declaration) are let through; the
// search ignores quoting, so no reading of a broken tag can hide one.
bool hasInstructionAfterFirstElement (const char* text, size_t length)
{
    bool seenElement = false;

    for (size_t i = 0; i + 1 < length; ++i)
    {
        if (text[i] != '<')
            continue;

        if (text[i + 1] == '?')
        {
            if (seenElement)
                return true;
        }
        else if (text[i + 1] != '!')
        {
            seenElement = true;
        }
    }

    return false;
}

// The parser steps past whatever ends a hexadecimal character reference, the end of the
// text included, and reads beyond it. Well-formed XML closes every one with ';'.
bool hasUnclosedHexReference (const char* text, size_t length)
{
    for (size_t i = 0; i + 2 < length; ++i)
    {
        if (text[i] != '&' || text[i + 1] != '#' || (text[i + 2] != 'x' && text[i + 2] != 'X'))
            continue;

        auto end = i + 3;
        while (end < length && juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) text[end]) >= 0)
            ++end;

        if (end >= length || text[end] != ';')
            return true;
    }

    return false;
}
} // namespace

juce::String StateDocument::formatValue (float normalisedValue)
{
    // Six significant digits, as a standard stream prints a double by default.
    return juce::String ((double) normalisedValue);
}

void StateDocument::write (const ParameterRegistry& registry, juce::MemoryBlock& destination)
{
    juce::XmlElement state (stateTag);

    for (const auto& [identifier, parameter] : registry.getParameters())
    {
        auto* param = state.createNewChildElement (paramTag);
        param->setAttribute (idAttribute, identifier.toString());
        param->setAttribute (valAttribute, formatValue (parameter->getValue()));
    }

    juce::MemoryOutputStream stream (destination, true);
    state.writeTo (stream, juce::XmlElement::TextFormat());
}

bool StateDocument::read (const ParameterRegistry& registry, const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0 || sizeInBytes > maximumSizeInBytes)
        return false;

    const auto* bytes = static_cast<const char*> (data);
    // The text ends at its first zero byte.
    const auto length = (size_t) (std::find (bytes, bytes + sizeInBytes, '\0') - bytes);

    if (length == 0 || ! juce::CharPointer_UTF8::isValidString (bytes, (int) length))
        return false;

    if (! isAcceptableMarkup (bytes, length) || hasInstructionAfterFirstElement (bytes, length)
        || hasUnclosedHexReference (bytes, length))
        return false;

    const auto root = juce::XmlDocument::parse (juce::String::fromUTF8 (bytes, (int) length));
    if (root == nullptr)
        return false;

    for (auto* child : root->getChildIterator())
    {
        if (! child->hasTagName (paramTag.toString()))
            continue;

        const auto identifierText = child->hasAttribute (uidAttribute.toString())
                                        ? child->getStringAttribute (uidAttribute)
                                        : child->getStringAttribute (idAttribute);

        auto* parameter = registry.find (juce::StringRef (identifierText));
        if (parameter == nullptr)
            continue;

        const auto value = (float) child->getStringAttribute (valAttribute).getDoubleValue();
        // A stored value that is not finite is skipped; others are kept within 0..1.
        if (! std::isfinite (value))
            continue;

        const auto clamped = juce::jlimit (0.0f, 1.0f, value);
        parameter->setValue (clamped);
        parameter->sendValueChangedMessageToListeners (clamped);
    }

    return true;
}
} // namespace exl
