/*
 * Draws the round knobs of modulation targets and effect parameters, and connects a target knob's
 * hover listener to the modulation amounts stored under its parameter. The constructor walks the
 * child properties of the parameter's node in the values tree. It keeps those named like a mono or
 * poly amount on this base and group, and points a value-tree callback at the matching source flag
 * in the hover listener. Both painters first ask clipReaches whether the repaint region touches
 * the knob's disc, and draw nothing when it does not.
 */
#include "ui/controls/TerminalSlider.h"

#include "parameters/ParameterId.h"
#include "ui/controls/ModulationTags.h"
#include "ui/editor/ComponentData.h"
#include "ui/editor/ThemeColours.h"

#include <cmath>

namespace qvl
{
namespace
{
// Whether the region being repainted reaches a disc: a ring's dots repaint the corners of the
// knob's square, where the round knob draws nothing. Asked row by row of the disc, as the region
// may hold pieces at several corners.
bool clipReaches (const juce::Graphics& g, juce::Point<float> centre, float radius)
{
    // A pixel gets some of the disc's antialiased edge only where it overlaps the disc; the
    // margin covers the outline's flattening.
    const auto r = radius + 0.1f;
    // A quick rejection on the disc's bounding square before the row-by-row test.
    if (! g.clipRegionIntersects (juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (centre).getSmallestIntegerContainer()))
        return false;

    // Walks each pixel row the disc spans; with centre.y = 10 and r = 5.1 these are rows 4 to 15.
    for (auto y = (int) std::floor (centre.y - r); (float) y < centre.y + r; ++y)
    {
        // The row's nearest point to the centre gives the disc's widest extent within the row.
        const auto dy = juce::jmax (0.0f, juce::jmax ((float) y - centre.y, centre.y - (float) (y + 1)));
        const auto halfWidth = std::sqrt (juce::jmax (0.0f, r * r - dy * dy));
        const auto left = (int) std::floor (centre.x - halfWidth);
        const auto right = (int) std::ceil (centre.x + halfWidth);
        // Returns at the first row that hits; only a region that misses every row gives false.
        if (g.clipRegionIntersects ({ left, y, right - left, 1 }))
            return true;
    }
    return false;
}
} // namespace

void paintRingKnob (juce::Graphics& g, juce::Component& knob, float value, float pointerLength)
{
    // Fits a square of the smaller side and insets the circle 2 px. For example, a 40 x 30 knob
    // gives s = 30, x = 7, y = 2, d = 26 and a centre at (20, 15).
    const auto s = juce::jmin (knob.getWidth(), knob.getHeight());
    const auto x = (float) ((knob.getWidth() - s) / 2 + 2);
    const auto y = (float) ((knob.getHeight() - s) / 2 + 2);
    const auto d = (float) juce::jmax (0, s - 4);
    const auto cx = x + d / 2.0f;
    const auto cy = y + d / 2.0f;
    // The outline reaches half its width beyond the circle.
    if (! clipReaches (g, { cx, cy }, d / 2.0f + 0.5f))
        return;

    const auto c = findStateColour (knob);

    // Radial gradient from the centre out to the left edge, one radius away. It is transparent up
    // to 0.75 of the radius and rises to alpha 26 at the rim, so only an outer band glows.
    juce::ColourGradient glow (c.withAlpha ((juce::uint8) 0), cx, cy, c.withAlpha ((juce::uint8) 26), x, cy, true);
    glow.addColour (0.75, c.withAlpha ((juce::uint8) 0));
    g.setGradientFill (glow);
    g.fillEllipse (x, y, d, d);

    g.setColour (c);
    g.drawEllipse (x, y, d, d, 1.0f);

    // Rotates the drawing about the centre, so the pointer, drawn straight down from the top of
    // the circle, points at the value's angle.
    g.addTransform (juce::AffineTransform::rotation (rotaryAngleRange.convertFrom0to1 (value), cx, cy));
    g.drawLine (cx, y, cx, y + pointerLength * d, 2.0f);
}

TerminalSlider::TerminalSlider (IComponentData& data, const juce::Identifier& parameterId)
    : Slider (data, parameterId),
      parameterValues (data.getParameterValuesModel()),
      hoverListener (data.getModulationsModel())
{
    const auto id = parseParameterId (parameterId.toString());
    // Each child property name of the parameter's node is a candidate amount identifier.
    const auto amounts = getChildTypeNames (data.getParameterValuesModel().getChildWithName (parameterId));

    for (const auto& amount : amounts)
    {
        // Only called within the same loop iteration, so capturing amount by reference never
        // outlives it.
        auto watch = [this, &amount] (bool* flag)
        {
            parameterValues.addCallback (
                juce::Identifier (amount),
                [flag] (const juce::var& v)
                {
                    // A missing or unreadable amount counts as modulating until it arrives.
                    const auto a = v.isVoid() ? 0.0f : (float) (double) v;
                    *flag = ! (a == 0.5f);
                },
                true);
        };

        // An amount can match a mono or a poly name; each match sets the flag at the same index in
        // the matching source array.
        for (int k = 0; k < numMonoModulators; ++k)
            if (amount == ParameterId { id.base, id.group, monoModulatorNames[k].name }.toString())
                watch (&hoverListener.monoSources[(size_t) k]);

        for (int k = 0; k < numPolyModulators; ++k)
            if (amount == ParameterId { id.base, id.group, polyModulatorNames[k].name }.toString())
                watch (&hoverListener.polySources[(size_t) k]);
    }

    // Passing true also delivers events from nested children, so hovering any child counts as
    // hovering the knob; the destructor removes the listener.
    addMouseListener (&hoverListener, true);
}

TerminalSlider::~TerminalSlider()
{
    removeMouseListener (&hoverListener);
}

void TerminalSlider::paintSlider (juce::Graphics& g, float value)
{
    // The target knob's pointer is 0.3 of the diameter.
    paintRingKnob (g, *this, value, 0.3f);
}

void OtherDspSlider::paintSlider (juce::Graphics& g, float value)
{
    const auto s = juce::jmin (getWidth(), getHeight());
    const auto x0 = (getWidth() - s) / 2;
    const auto y0 = (getHeight() - s) / 2;
    const auto sq = juce::Rectangle<int> (x0, y0, s, s).toFloat();
    // Unlike the ring knob, tests the full square's inscribed disc, because the outer shadow fills
    // it.
    if (! clipReaches (g, sq.getCentre(), sq.getWidth() / 2.0f))
        return;

    // Outer shadow: clear down to 20 px below the top, then darkening to alpha 0x33 at the bottom.
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::transparentBlack, sq.getY() + 20.0f,
                                                       juce::Colours::black.withAlpha ((juce::uint8) 0x33), sq.getBottom()));
    g.fillEllipse (sq);

    // The body sits 5 px in on every side with side s - 10, and the face 8 px in with side s - 16,
    // so a 40 px knob gets a 30 px body and a 24 px face.
    const auto body = sq.reduced (5.0f).withSize ((float) juce::jmax (0, s - 10), (float) juce::jmax (0, s - 10));
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xFF242424), body.getY(), juce::Colour (0xFF181818), body.getBottom()));
    g.fillEllipse (body);

    const auto fs = (float) juce::jmax (0, s - 16);
    const auto face = juce::Rectangle<float> ((float) x0 + 8.0f, (float) y0 + 8.0f, fs, fs);
    const auto centre = face.getCentre();
    // Radial shading from the face centre out to its left edge, followed by a vertical darkening
    // to alpha 0x80 at the bottom.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF222222), centre, juce::Colour (0xFF333333), { face.getX(), centre.y }, true));
    g.fillEllipse (face);

    g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::transparentBlack, face.getY(),
                                                       juce::Colours::black.withAlpha ((juce::uint8) 0x80), face.getBottom()));
    g.fillEllipse (face);

    const auto angle = rotaryAngleRange.convertFrom0to1 (value);
    const auto rotation = juce::AffineTransform::rotation (angle, centre.x, centre.y);
    // Everything drawn after this uses rotated coordinates, so the cap clip and the pointer turn
    // with the value.
    g.addTransform (rotation);

    // The cap is the face's upper fifth, lit from its top.
    const auto capHeight = fs / 5.0f;
    {
        // The saved state confines the cap's clip to this block.
        const juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (face.withHeight (capHeight).toNearestInt());
        const juce::Point<float> capCentre (centre.x, face.getY() + capHeight / 2.0f);
        // r is half the diagonal of the cap rectangle, so the gradient runs from a point r above
        // the cap centre to a point r below it.
        const auto r = std::hypot (fs / 2.0f, capHeight / 2.0f);
        auto top = capCentre.getPointOnCircumference (r, 0.0f).transformedBy (rotation);
        auto bottom = capCentre.getPointOnCircumference (r, juce::MathConstants<float>::pi).transformedBy (rotation);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF616161), top, juce::Colour (0xFF242424), bottom, false));
        g.fillEllipse (face);
    }

    g.setColour (findComponentColour (*this, ThemeColourId::Normal));
    // Pointer: a 6 px wide bar, 0.2 of the face tall, centred horizontally and starting 0.05 of
    // the face below its top, with 3 px rounding.
    g.fillRoundedRectangle (face.getX() + (fs - 6.0f) / 2.0f, face.getY() + 0.05f * fs, 6.0f, 0.2f * fs, 3.0f);
}
} // namespace qvl
