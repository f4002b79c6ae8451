/*
 * Lets a software renderer draw into a target image as if the target lay at a given corner of a
 * larger image measured from the window's origin, so the renderer's coordinates are the window's
 * own. Also maps component points to physical window pixels and tests for whole-pixel coordinates.
 */
#include "ui/toolkit/WindowCornerImage.h"

#include <cmath>

namespace exl
{
namespace
{
class WindowCornerPixelData : public juce::ImagePixelData
{
public:
    // The reported size reaches from the window origin to the target's far corner: a 64x32 target
    // at corner (100,50) gives 164x82.
    WindowCornerPixelData (juce::Image targetImage, juce::Point<int> cornerInWindow)
        : juce::ImagePixelData (targetImage.getFormat(), cornerInWindow.x + targetImage.getWidth(), cornerInWindow.y + targetImage.getHeight()),
          target (std::move (targetImage)),
          corner (cornerInWindow)
    {
    }

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
    {
        auto context = std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (juce::Image (this));
        // Drawing is kept to the target's rectangle, (100,50) to (164,82) in the example.
        context->clipToRectangle (target.getBounds() + corner);
        return context;
    }

    void initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y, juce::Image::BitmapData::ReadWriteMode mode) override
    {
        // Fetched at the target's origin and then moved by (x − corner.x, y − corner.y), so pixel
        // (100,50) of the example maps to the target's (0,0).
        target.getPixelData()->initialiseBitmapData (bitmap, 0, 0, mode);
        // The clip keeps the renderer inside the target, but it counts lines from the window's
        // origin: the offset is reckoned as a number, never as a pointer outside the image.
        const auto offset = (std::ptrdiff_t) (x - corner.x) * bitmap.pixelStride + (std::ptrdiff_t) (y - corner.y) * bitmap.lineStride;
        bitmap.data = reinterpret_cast<juce::uint8*> (reinterpret_cast<std::uintptr_t> (bitmap.data) + (std::uintptr_t) offset);
        // The bytes left shrink by the offset, floored at 0.
        bitmap.size = (size_t) juce::jmax ((std::ptrdiff_t) 0, (std::ptrdiff_t) bitmap.size - offset);
    }

    Ptr clone() override { return juce::Image (pixelFormat, width, height, true).getPixelData(); }
    std::unique_ptr<juce::ImageType> createType() const override { return std::make_unique<juce::SoftwareImageType>(); }

private:
    juce::Image target;
    juce::Point<int> corner;
};
} // namespace

juce::Image windowCornerImage (juce::Image target, juce::Point<int> cornerInWindow)
{
    return juce::Image (new WindowCornerPixelData (std::move (target), cornerInWindow));
}

juce::Point<float> inWindowPixels (const juce::Component& component, juce::Point<float> point, float contextScale)
{
    const auto* window = component.getTopLevelComponent();
    // The length of one unit step along x once it is in window coordinates: the component's scale
    // relative to the window, e.g. 2 for a component drawn at twice its size.
    const auto toWindow = window->getLocalPoint (&component, juce::Point<float> (1.0f, 0.0f))
                              .getDistanceFrom (window->getLocalPoint (&component, juce::Point<float>()));
    // contextScale counts physical pixels per component unit, and dividing gives them per window
    // unit: 3 / 2 = 1.5, so window point (20,0) lands at 30. A zero length falls back to
    // contextScale.
    const auto windowScale = toWindow > 0.0f ? contextScale / toWindow : contextScale;
    return window->getLocalPoint (&component, point) * windowScale;
}

bool isWholePixel (float coordinate)
{
    // Within 0.001 of an integer: 12.0004 counts as whole, 12.5 does not.
    return std::abs (coordinate - std::round (coordinate)) < 0.001f;
}
} // namespace exl
