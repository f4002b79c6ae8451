/*
 * Writes the processor state as a small XML document and reads it back. write emits one param
 * element per registered parameter, with its id and normalised value. read limits the size, cuts
 * the text at the first zero byte and requires valid UTF-8. It then runs the markup check and
 * parses the text. Each param whose id the registry knows and whose value is finite gets that
 * value clamped to 0..1 and sent to listeners, and the applied parameters are counted.
 */
#include "processor/StateDocument.h"

#include "parameters/NumberText.h"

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

// A strict check of the markup before the parser sees it. It lets through what a state
// document is made of (a declaration, elements with quoted attributes, text, comments and
// closed character references) and refuses the rest: DTDs (the parser expands entities
// without limit), deep nesting (it recurses once per level), and every broken or unusual
// form, because the parser's error paths are where it loops forever or reads past its input.
class MarkupCheck
{
public:
    MarkupCheck (const char* textToCheck, size_t textLength) : text (textToCheck), length (textLength) {}

    // Every branch either moves i forward or returns false, so the scan always ends.
    bool isAcceptable()
    {
        while (i < length)
        {
            if (at (0) == '<')
            {
                const auto next = at (1);
                const auto ok = next == '/' ? endTag() : next == '!' ? comment() : next == '?' ? declaration() : startTag();
                if (! ok)
                    return false;
            }
            else if (depth == 0)
            {
                // Outside the root only white space may stand.
                if (! isSpace (at (0)))
                    return false;
                ++i;
            }
            else if (at (0) == '&')
            {
                if (! reference())
                    return false;
            }
            else
            {
                ++i;
            }
        }

        // Empty or whitespace-only text has no root, and unclosed elements leave depth above 0;
        // both are refused.
        return rootSeen && depth == 0;
    }

private:
    // Past the end it returns a zero character, which matches no class, so lookahead never reads
    // beyond length.
    char at (size_t offset) const noexcept { return i + offset < length ? text[i + offset] : '\0'; }

    static bool isSpace (char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    static bool isLetter (char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }
    // Bytes from 0x80 up count as name characters, so UTF-8 names pass here; read checks the UTF-8
    // itself before this runs.
    static bool isNameStart (char c) noexcept { return isLetter (c) || c == '_' || c == ':' || (unsigned char) c >= 0x80; }
    static bool isNameChar (char c) noexcept { return isNameStart (c) || isDigit (c) || c == '-' || c == '.'; }

    bool skipSpace() noexcept
    {
        const auto start = i;
        while (isSpace (at (0)))
            ++i;
        // Reports whether any space was skipped; startTag uses this to require space before each
        // attribute.
        return i > start;
    }

    bool name() noexcept
    {
        if (! isNameStart (at (0)))
            return false;
        while (isNameChar (at (0)))
            ++i;
        return true;
    }

    bool expect (char c) noexcept
    {
        if (at (0) != c)
            return false;
        ++i;
        return true;
    }

    // "&name;", "&#digits;" or "&#xhexdigits;".
    bool reference() noexcept
    {
        ++i;

        if (at (0) == '#')
        {
            ++i;
            const bool hex = at (0) == 'x' || at (0) == 'X';
            if (hex)
                ++i;

            int digits = 0;
            while (hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) at (0)) >= 0 : isDigit (at (0)))
            {
                ++i;
                ++digits;
            }

            // For example, "&#65;" passes, while "&#;" and a decimal reference of 13 digits are
            // refused.
            return digits > 0 && digits <= (hex ? 8 : 12) && expect (';');
        }

        // Any name passes, for example "&amp;" or "&foo;".
        return name() && expect (';');
    }

    bool quotedValue() noexcept
    {
        const auto quote = at (0);
        if (quote != '"' && quote != '\'')
            return false;
        ++i;

        while (at (0) != quote)
        {
            // A quote that is never closed fails at the end of the text, as does a raw '<' inside
            // a value.
            if (i >= length || at (0) == '<')
                return false;
            if (at (0) == '&')
            {
                if (! reference())
                    return false;
            }
            else
            {
                ++i;
            }
        }

        ++i;
        return true;
    }

    bool startTag() noexcept
    {
        // One root element only.
        if (depth == 0 && rootSeen)
            return false;

        ++i;
        if (! name())
            return false;

        for (;;)
        {
            const auto spaced = skipSpace();

            if (at (0) == '>')
            {
                ++i;
                rootSeen = true;
                // depth counts open elements, so an element that opens a level past the maximum is
                // refused.
                return ++depth <= StateDocument::maximumNestingDepth;
            }

            if (at (0) == '/' && at (1) == '>')
            {
                i += 2;
                rootSeen = true;
                // A self-closing element counts as the root but does not change depth, so
                // "<state/>" on its own is acceptable.
                return true;
            }

            // Attributes written together, as in a="1"b="2", are refused.
            if (! spaced || ! name())
                return false;

            skipSpace();
            if (! expect ('='))
                return false;
            skipSpace();
            if (! quotedValue())
                return false;
        }
    }

    bool endTag() noexcept
    {
        i += 2;
        if (! name())
            return false;
        skipSpace();
        // A closing tag with nothing open would drive depth below 0 and is refused.
        return expect ('>') && --depth >= 0;
    }

    bool comment() noexcept
    {
        // "<!DOCTYPE" and "<![CDATA[" do not begin with "--", so both are refused here.
        if (at (2) != '-' || at (3) != '-')
            return false;

        for (i += 4; i + 2 < length; ++i)
        {
            if (text[i] == '-' && text[i + 1] == '-' && text[i + 2] == '>')
            {
                i += 3;
                return true;
            }
        }

        return false;
    }

    // Only the XML declaration, before the root.
    bool declaration() noexcept
    {
        if (rootSeen || depth != 0)
            return false;

        // A '<' before the closing "?>" is refused, so a declaration cannot hide markup.
        for (i += 2; i + 1 < length; ++i)
        {
            if (text[i] == '<')
                return false;

            if (text[i] == '?' && text[i + 1] == '>')
            {
                i += 2;
                return true;
            }
        }

        return false;
    }

    const char* text;
    size_t length;
    size_t i = 0;
    int depth = 0;
    bool rootSeen = false;
};
} // namespace

bool StateDocument::isAcceptableMarkup (const char* text, size_t length)
{
    // A null pointer is refused before any character is read.
    return text != nullptr && MarkupCheck (text, length).isAcceptable();
}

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

    // true appends to any data already in destination rather than replacing it.
    juce::MemoryOutputStream stream (destination, true);
    state.writeTo (stream, juce::XmlElement::TextFormat());
}

bool StateDocument::read (const ParameterRegistry& registry, const void* data, int sizeInBytes, int* appliedCount)
{
    // Reset first, so a failed read reports 0.
    if (appliedCount != nullptr)
        *appliedCount = 0;

    if (data == nullptr || sizeInBytes <= 0 || sizeInBytes > maximumSizeInBytes)
        return false;

    const auto* bytes = static_cast<const char*> (data);
    // The text ends at its first zero byte.
    const auto length = (size_t) (std::find (bytes, bytes + sizeInBytes, '\0') - bytes);

    if (length == 0 || ! juce::CharPointer_UTF8::isValidString (bytes, (int) length))
        return false;

    if (! isAcceptableMarkup (bytes, length))
        return false;

    const auto root = juce::XmlDocument::parse (juce::String::fromUTF8 (bytes, (int) length));
    if (root == nullptr)
        return false;

    // The root's tag is not checked, and children other than param are skipped.
    for (auto* child : root->getChildIterator())
    {
        if (! child->hasTagName (paramTag.toString()))
            continue;

        // When both are present, uid wins over id.
        const auto identifierText = child->hasAttribute (uidAttribute.toString())
                                        ? child->getStringAttribute (uidAttribute)
                                        : child->getStringAttribute (idAttribute);

        auto* parameter = registry.find (juce::StringRef (identifierText));
        // Unknown ids are skipped, so a document with parameters that are missing here still loads
        // the rest.
        if (parameter == nullptr)
            continue;

        const auto value = (float) readNumberText (child->getStringAttribute (valAttribute));
        // A stored value that is not finite is skipped; others are kept within 0..1.
        if (! std::isfinite (value))
            continue;

        // For example, "1.5" applies 1 and "-0.2" applies 0.
        const auto clamped = juce::jlimit (0.0f, 1.0f, value);
        parameter->setValue (clamped);
        // setValue only stores the value, so listeners are told separately with the same clamped
        // value.
        parameter->sendValueChangedMessageToListeners (clamped);

        if (appliedCount != nullptr)
            ++*appliedCount;
    }

    // Returns true whenever the text parses, even if no parameter was applied; appliedCount tells
    // those cases apart.
    return true;
}
} // namespace exl
