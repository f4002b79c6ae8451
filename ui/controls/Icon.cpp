/*
 * Parses an SVG text once into a drawable and its outline path, then draws that outline scaled
 * into `bounds`. The drawable gives the content's place within its view box, so a picture keeps
 * its margins. The outline is either filled or stroked, in whatever colour the caller set. Nothing
 * is drawn for missing, unparsable or empty pictures.
 */
#include "ui/controls/Icon.h"

namespace qvl
{
namespace
{
// True when the path has at least one line or curve; a path made only of moves or closes would
// draw nothing.
bool hasDrawnSegment (const juce::Path& path)
{
    for (juce::Path::Iterator it (path); it.next();)
        if (it.elementType == juce::Path::Iterator::lineTo || it.elementType == juce::Path::Iterator::quadraticTo
            || it.elementType == juce::Path::Iterator::cubicTo)
            return true;

    return false;
}
} // namespace

// Each step runs only if the one before it succeeded, so a failure leaves `drawable` null and
// `draw` returns at once.
Icon::Icon (const char* svgText, bool isStroked) : stroked (isStroked)
{
    if (svgText == nullptr)
        return;

    svgDocument = juce::XmlDocument::parse (juce::String::fromUTF8 (svgText));
    if (svgDocument != nullptr)
        drawable = juce::Drawable::createFromSVG (*svgDocument);

    if (drawable != nullptr)
        outline = drawable->getOutlineAsPath();
}

Icon::~Icon() = default;

void Icon::draw (juce::Graphics& g) const
{
    if (drawable == nullptr || ! hasDrawnSegment (outline))
        return;

    // Restores the caller's transform once the draw is done, since the fitting transform below is
    // added to the context.
    const juce::Graphics::ScopedSaveState state (g);

    // The picture keeps its place in its view box: the margins left and above the content are
    // mirrored right and below it.
    const auto content = drawable->getDrawableBounds();
    // Example: content at x = 2 that is 20 wide gives a reference width of 24, so in 48-pixel
    // bounds the target is 20 * 48 / 24 = 40 wide and centred, keeping 4-pixel margins on each
    // side.
    const auto referenceWidth = juce::jmax (0.0f, 2.0f * content.getX() + content.getWidth());
    const auto referenceHeight = juce::jmax (0.0f, 2.0f * content.getY() + content.getHeight());

    if (referenceWidth <= 0.0f || referenceHeight <= 0.0f)
        return;

    const auto targetWidth = content.getWidth() * bounds.getWidth() / referenceWidth;
    const auto targetHeight = content.getHeight() * bounds.getHeight() / referenceHeight;
    const auto target = juce::Rectangle<float> (targetWidth, targetHeight).withCentre (bounds.getCentre());
    const auto pathBounds = outline.getBounds();

    // An empty box shows nothing rather than the picture at its own size.
    if (targetWidth <= 0.0f || targetHeight <= 0.0f || pathBounds.getWidth() <= 0.0f || pathBounds.getHeight() <= 0.0f)
        return;

    // Fits the outline into the target, keeping its aspect ratio and centring it.
    g.addTransform (outline.getTransformToScaleToFit (target, true, juce::Justification::centred));

    if (stroked)
        g.strokePath (outline, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    else
        g.fillPath (outline);
}
} // namespace qvl
