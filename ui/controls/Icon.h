#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qvl
{
// An embedded SVG picture, parsed once, drawn as its outline fitted into `bounds` in the
// graphics context's current colour: filled, or stroked 3 units wide in its own coordinates.
class Icon
{
public:
    // A null or unparsable text gives an icon that draws nothing.
    Icon (const char* svgText, bool stroked);
    ~Icon();

    void draw (juce::Graphics& g) const;

    // Where the next draw puts the icon, in the owner's coordinates; set before every draw.
    juce::Rectangle<float> bounds;

    const juce::Path& getOutline() const noexcept { return outline; }

private:
    std::unique_ptr<juce::XmlElement> svgDocument;
    std::unique_ptr<juce::Drawable> drawable;
    juce::Path outline;
    bool stroked = false;

    JUCE_DECLARE_NON_COPYABLE (Icon)
};
} // namespace qvl
