// The editor's moving parts repaint only what changed and copy cached backgrounds: the window
// must still show, frame after frame, the very pixels a whole repaint drawn directly shows.
// A main editor is built on data whose voice positions and mono sources the test sets, and
// painted as a window system paints it: only the regions its components asked to repaint, into
// a picture kept from frame to frame.

#include "ParameterMirrorSupport.h"
#include "tests/common/EditorFrames.h"
#include "processor/ProcessorIdentifiers.h"
#include "ui/controls/ModulationRings.h"
#include "ui/controls/TerminalSlider.h"
#include "ui/controls/VectorSpaceVisualizer.h"
#include "ui/editor/EditorLookAndFeel.h"
#include "ui/editor/QuorvelEditor.h"
#include "ui/editor/ThemeColours.h"
#include "ui/editor/models/MonoModulatorsModel.h"
#include "ui/editor/models/UiIdentifiers.h"
#include "ui/toolkit/BandedPainting.h"
#include "ui/toolkit/PixelCache.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <cmath>
#include <iostream>

using namespace quorvel::test;

namespace
{
using SetData = EditorFrameData;

// A main editor at a scale inside a root that stands for the window.
struct Scene
{
    Scene (ControlsRig& rig, float scaleToUse) : data (*rig.editor), scale (scaleToUse)
    {
        root.setLookAndFeel (&rig.editor->getLookAndFeel());
        recorder = new RepaintRecorder (root);
        root.setCachedComponentImage (recorder);
        root.addAndMakeVisible (*main);
        main->setBounds (rig.main().getLocalBounds());
        main->setTransform (juce::AffineTransform::scale (scale));
        root.setSize ((int) std::ceil ((float) main->getWidth() * scale), (int) std::ceil ((float) main->getHeight() * scale));
        root.setVisible (true);
        shown = juce::Image (juce::Image::ARGB, root.getWidth(), root.getHeight(), true);
        edges = juce::Image (juce::Image::SingleChannel, root.getWidth(), root.getHeight(), true);
        seedGlows();
        paintShown (root.getLocalBounds());
    }

    ~Scene()
    {
        main.reset();
        root.setLookAndFeel (nullptr);
    }

    // The same flicker in every run, frame for frame.
    void seedGlows()
    {
        int seed = 1;
        for (auto& pair : main->vectorSpaceVisualizers)
            for (auto* view : { &pair->layoutVisualizer, &pair->voicesVisualizer })
                view->setRandomSeed (seed++);
    }

    std::vector<qvl::VectorSpaceVisualizer*> views()
    {
        std::vector<qvl::VectorSpaceVisualizer*> all;
        for (auto& pair : main->vectorSpaceVisualizers)
            for (auto* view : { &pair->layoutVisualizer, &pair->voicesVisualizer })
                all.push_back (view);
        return all;
    }

    // Every picture the editor keeps and copies instead of drawing: the backgrounds, the rings' arcs.
    std::vector<exl::PixelCache*> caches()
    {
        std::vector<exl::PixelCache*> all { &main->getBackgroundCache(), &main->getProcessorEditor().backgroundCache };
        std::function<void (juce::Component&)> find = [&] (juce::Component& c)
        {
            if (auto* ring = dynamic_cast<qvl::PolyModulationVisualizer*> (&c))
                all.push_back (&ring->getArcPicture().getCache());
            if (auto* ring = dynamic_cast<qvl::MonoModulationVisualizer*> (&c))
                all.push_back (&ring->getArcPicture().getCache());
            for (auto* child : c.getChildren())
                find (*child);
        };
        find (*main);
        return all;
    }

    std::vector<qvl::PolyModulationVisualizer*> polyRings()
    {
        std::vector<qvl::PolyModulationVisualizer*> rings;
        std::function<void (juce::Component&)> find = [&] (juce::Component& c)
        {
            if (auto* ring = dynamic_cast<qvl::PolyModulationVisualizer*> (&c))
                rings.push_back (ring);
            for (auto* child : c.getChildren())
                find (*child);
        };
        find (*main);
        return rings;
    }

    // Waits until every view and ring has taken the current positions as its frame.
    bool settle()
    {
        return pumpUntil ([this]
        {
            for (auto* view : views())
                if (view->shownVoicePoints() != view->currentVoicePoints())
                    return false;
            for (auto* ring : polyRings())
            {
                const auto* shownPicture = ring->shownPicture();
                const auto radius = qvl::ringBounds (ring->getWidth(), ring->getHeight()).getWidth() / 2.0f;
                if (shownPicture == nullptr || shownPicture->looksDifferent (ring->compute(), radius, 0.25f / scale))
                    return false;
            }
            return true;
        });
    }

    // As the window system paints: the regions asked for, cleared and painted over the last frame.
    void paintShown (juce::RectangleList<int> region)
    {
        for (auto r : region)
            shown.clear (r);
        juce::LowLevelGraphicsSoftwareRenderer context (shown, {}, region);
        juce::Graphics g (context);
        root.paintEntireComponent (g, true);
    }

    void paintChanges()
    {
        auto region = recorder->dirty;
        recorder->dirty.clear();
        if (region.isEmpty())
            return;
        paintShown (region);
        bandedFrames += main->getBandedPainting().getLastPasses() > 1 ? 1 : 0;
        constexpr int rim = 1;
        for (auto r : region)
            for (int y = r.getY(); y < r.getBottom(); ++y)
                for (int x = r.getX(); x < r.getRight(); ++x)
                    if (x - r.getX() < rim || y - r.getY() < rim || r.getRight() - x <= rim || r.getBottom() - y <= rim)
                        edges.setPixelAt (x, y, juce::Colours::white);
    }

    // The whole window drawn directly, without the cached pictures and the voices views' kept
    // pictures: the picture as it was painted before anything was cached or repainted in part.
    juce::Image paintWhole()
    {
        const auto kept = caches();
        for (auto* cache : kept)
            cache->setEnabled (false);
        main->getBandedPainting().setEnabled (false);
        // Turning the kept pictures off and on asks for whole repaints that no frame would.
        const auto asked = recorder->dirty;
        for (auto& pair : main->vectorSpaceVisualizers)
            pair->voicesVisualizer.setKeptPictures (false);
        juce::Image whole (juce::Image::ARGB, root.getWidth(), root.getHeight(), true);
        {
            juce::Graphics g (whole);
            root.paintEntireComponent (g, true);
        }
        for (auto* cache : kept)
            cache->setEnabled (true);
        main->getBandedPainting().setEnabled (true);
        for (auto& pair : main->vectorSpaceVisualizers)
            pair->voicesVisualizer.setKeptPictures (true);
        recorder->dirty = asked;
        return whole;
    }

    SetData data;
    float scale;
    juce::Component root;
    RepaintRecorder* recorder = nullptr;
    std::unique_ptr<qvl::QuorvelEditor> main = std::make_unique<qvl::QuorvelEditor> (data);
    juce::Image shown;
    // Every pixel that lay on the rim of a repainted rectangle.
    juce::Image edges;
    // Frames the main editor painted in more than one band.
    int bandedFrames = 0;
};

struct Difference
{
    int pixels = 0;
    int largest = 0;
    juce::Point<int> first;
    int offRim = 0;
    juce::Point<int> firstOffRim;
};

Difference compare (const juce::Image& a, const juce::Image& b, const juce::Image& rims)
{
    Difference d;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            const auto step = juce::jmax (std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                          std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()));
            if (step == 0)
                continue;
            if (d.pixels++ == 0)
                d.first = { x, y };
            d.largest = juce::jmax (d.largest, step);
            if (rims.getPixelAt (x, y).getAlpha() == 0 && d.offRim++ == 0)
                d.firstOffRim = { x, y };
        }
    return d;
}

void save (const juce::Image& image, const juce::String& name)
{
    auto file = artefactFolder().getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (image, stream);
}

// Voices on a ring that turns and breathes from frame to frame; vector space v turns its own way.
void placeVoices (SetData& data, int frame)
{
    for (int v = 0; v < 3; ++v)
        for (int i = 0; i < 16; ++i)
        {
            const auto angle = juce::MathConstants<float>::twoPi * ((float) i / 16.0f) * (float) (v + 1) + 0.07f * (float) frame * (float) (v + 1);
            const auto radius = 0.45f + 0.35f * std::sin (0.3f * (float) frame + (float) i);
            data.moved[(size_t) (2 * v)][(size_t) i] = radius * std::cos (angle);
            data.moved[(size_t) (2 * v + 1)][(size_t) i] = radius * std::sin (angle);
            data.base[(size_t) (2 * v)][(size_t) i] = 0.8f * std::cos (juce::MathConstants<float>::twoPi * (float) i / 16.0f);
            data.base[(size_t) (2 * v + 1)][(size_t) i] = 0.8f * std::sin (juce::MathConstants<float>::twoPi * (float) i / 16.0f);
        }
    // The LFOs' outputs, as the mono model mirrors them.
    for (int k = 0; k < qvl::numMonoModulators; ++k)
        data.mono.setProperty (qvl::MonoModulatorsModel::propertyFor (k), (double) std::sin (0.4f * (float) frame + (float) k), nullptr);
}
} // namespace

// Every frame is painted twice: as a window system paints the regions asked for over the last
// frame's picture, with the caches and in bands, and whole, directly and in one pass. Voices
// move, stand still (the glow still flickers), and their number changes; LFO traces and rings
// move with the mono sources.
TEST (PartialRepaint, FramesShowTheSamePixelsAsWholeDirectRepaints)
{
    ControlsRig rig;
    auto ui = rig.ui();
    ui.setProperty (qvl::ui::lfoEditorExpanded, true, nullptr);
    ui.setProperty (qvl::ui::transformEditorExpanded, true, nullptr);
    // Effect knobs that vector spaces 1 and 2 move, so that their rings draw dots.
    rig.setAndRefresh ("FilterCutoff0_Effect_VectorSpace1X", 0.8f);
    rig.setAndRefresh ("FilterCutoff0_Effect_VectorSpace2Y", 0.3f);
    waitForTimerTicks (2);

    int worstRim = 0;
    for (auto scale : { 1.0f, 1.5f, 2.0f })
    {
        Scene scene (rig, scale);
        int frame = 0;
        for (auto voices : { 4, 16, 2, 1, 9 })
        {
            rig.setAndRefresh ("VoiceCount", qvl::voiceCountRange.convertTo0to1 ((float) voices));
            for (int step = 0; step < 4; ++step, ++frame)
            {
                // The second step of each voice count leaves the voices where they are.
                if (step != 1)
                    placeVoices (scene.data, frame);
                ASSERT_TRUE (scene.settle()) << "scale " << scale << ", frame " << frame;
                scene.paintChanges();
                const auto whole = scene.paintWhole();
                const auto difference = compare (scene.shown, whole, scene.edges);
                // JUCE's renderer computes a shape's antialiased coverage within the clip's
                // bounds: a pixel on the rim of a repainted rectangle may come out one or two
                // steps apart from the same pixel painted inside a larger one. Nowhere else.
                EXPECT_EQ (difference.offRim, 0) << "scale " << scale << ", " << voices << " voices, frame " << frame << ": "
                                                 << difference.offRim << " pixels differ off the rims, first at " << difference.firstOffRim.toString();
                EXPECT_LE (difference.largest, 2) << "scale " << scale << ", frame " << frame;
                worstRim = juce::jmax (worstRim, difference.pixels);
                if (voices == 16 && step == 3)
                {
                    save (scene.shown, "partial-repaint-x" + juce::String (scale, 1));
                    save (whole, "whole-repaint-x" + juce::String (scale, 1));
                }
            }
        }
        // Traces at the top, rings and views below them: most frames take more than one band.
        EXPECT_GT (scene.bandedFrames, frame / 2) << "scale " << scale;
    }
    std::cout << "[ info ] at most " << worstRim << " rim pixels of a frame differ by at most two steps\n";
}

// Voices as the starter preset moves them, slowly, a pixel or two a frame: side by side in a
// nearly level row that rises and falls together, which puts dozens of edge points on each line
// of the renderer's tables, with some voices on each other or overlapping, so that their dots
// must blend in voice order as each dot drawn on its own blends; and a large square that drifts,
// whose inside mostly stays as it was while its edges move. Vector space 2 keeps its voices
// still, so that its glow flickers over a kept frame.
TEST (PartialRepaint, SlowVoicesInARowOnEachOtherAndAroundALargeInside)
{
    struct Shape
    {
        const char* name;
        int voices;
        std::function<juce::Point<float> (int voice, float t)> place;
    };
    // In the row, voices 2 and 3 share a place and voice 5 overlaps voice 4 by half a dot.
    const float rowXs[] = { -0.8f, -0.55f, -0.3f, -0.3f, 0.0f, 0.02f, 0.5f, 0.8f };
    const Shape shapes[] = {
        { "row", 8, [&rowXs] (int i, float t) { return juce::Point<float> (rowXs[i], 0.6f * std::sin (0.23f * t) + 0.002f * (float) (i * i)); } },
        { "square", 4, [] (int i, float t)
          {
              const auto angle = juce::MathConstants<float>::halfPi * (float) i + 0.3f + 0.01f * t;
              return juce::Point<float> (0.85f * std::cos (angle) + 0.01f * t, 0.85f * std::sin (angle));
          } },
    };

    ControlsRig rig;
    for (const auto& shape : shapes)
    {
        rig.setAndRefresh ("VoiceCount", qvl::voiceCountRange.convertTo0to1 ((float) shape.voices));
        for (auto scale : { 1.0f, 1.5f, 2.0f })
        {
            Scene scene (rig, scale);
            for (int frame = 0; frame < 8; ++frame)
            {
                // The last frames leave the voices where they are: their glow flickers alone.
                const auto t = (float) juce::jmin (frame, 5);
                for (int v = 0; v < 3; ++v)
                    for (int i = 0; i < 16; ++i)
                    {
                        const auto p = shape.place (i % shape.voices, v == 1 ? 0.0f : t);
                        scene.data.moved[(size_t) (2 * v)][(size_t) i] = p.x;
                        scene.data.moved[(size_t) (2 * v + 1)][(size_t) i] = p.y;
                    }
                ASSERT_TRUE (scene.settle()) << shape.name << ", scale " << scale << ", frame " << frame;
                scene.paintChanges();
                const auto whole = scene.paintWhole();
                const auto difference = compare (scene.shown, whole, scene.edges);
                EXPECT_EQ (difference.offRim, 0) << shape.name << ", scale " << scale << ", frame " << frame << ": " << difference.offRim
                                                 << " pixels differ off the rims, first at " << difference.firstOffRim.toString();
                EXPECT_LE (difference.largest, 2) << shape.name << ", scale " << scale << ", frame " << frame;
                // Repainted whole from the pictures the views keep, as when something passes over
                // them: the kept frame must be right beyond the parts each frame redrew.
                scene.paintShown (scene.root.getLocalBounds());
                const auto kept = compare (scene.shown, whole, scene.edges);
                EXPECT_EQ (kept.offRim, 0) << shape.name << ", scale " << scale << ", frame " << frame << ": " << kept.offRim
                                           << " pixels of the kept frames differ, first at " << kept.firstOffRim.toString();
                if (frame == 4)
                    save (scene.shown, juce::String ("slow-voices-") + shape.name + "-x" + juce::String (scale, 1));
            }
        }
    }
}

// A voice that moves less than a quarter of a physical pixel is not a change: the view keeps the
// frame it shows and asks for nothing beyond the glow's flicker.
TEST (PartialRepaint, MovesUnderAQuarterPixelAreNoChange)
{
    ControlsRig rig;
    for (auto scale : { 1.0f, 2.0f })
    {
        Scene scene (rig, scale);
        rig.setAndRefresh ("VoiceCount", qvl::voiceCountRange.convertTo0to1 (1.0f));
        placeVoices (scene.data, 3);
        ASSERT_TRUE (scene.settle());
        auto& view = scene.main->vectorSpaceVisualizers[0]->voicesVisualizer;
        const auto taken = view.shownVoicePoints();
        ASSERT_EQ (taken.size(), 1u);

        // Positions −1..1 span the view less its 20 px inset: a step of p moves p · (w − 20) / 2 px.
        const auto pixelsPerUnit = (float) (view.getWidth() - 20) / 2.0f * scale;
        scene.data.moved[0][0] += 0.2f / pixelsPerUnit;
        scene.recorder->dirty.clear();
        view.look();
        EXPECT_EQ (view.shownVoicePoints(), taken) << "scale " << scale;
        EXPECT_TRUE (scene.recorder->dirty.isEmpty()) << "one still voice has no glow to flicker";

        scene.data.moved[0][0] += 0.1f / pixelsPerUnit;
        view.look();
        EXPECT_NE (view.shownVoicePoints(), taken) << "the creep adds up to a change";
        EXPECT_FALSE (scene.recorder->dirty.isEmpty());
        EXPECT_LT (scene.recorder->dirty.getBounds().getWidth(), view.getWidth() * scale) << "only around the dot";
    }
}

// A ring keeps its arc's stroked outline from paint to paint; filling it must draw the very
// pixels that stroking the arc draws, at every scale and after the range moves.
TEST (PartialRepaint, RingArcsFromTheKeptOutlineAreTheStrokedArcs)
{
    struct Range
    {
        juce::Rectangle<float> bounds;
        float from, to;
    };
    const Range ranges[] = { { { 2, 2, 36, 36 }, -0.4f, 0.6f }, { { 2, 2, 36, 36 }, -1.5f, 2.0f }, { { 2, 2, 36, 36 }, 0.3f, 0.31f },
                             { { 7, 3, 46, 46 }, -0.4f, 0.6f }, { { 2, 2, 36, 36 }, -0.4f, 0.6f } };
    qvl::ArcStroke kept;
    for (auto scale : { 1.0f, 1.5f, 2.0f })
        for (const auto& range : ranges)
        {
            auto paint = [&] (qvl::ArcStroke* stroke)
            {
                juce::Image image (juce::Image::ARGB, (int) std::ceil (60.0f * scale), (int) std::ceil (60.0f * scale), true);
                juce::Graphics g (image);
                g.addTransform (juce::AffineTransform::scale (scale));
                g.setColour (juce::Colours::white);
                qvl::ModulationDrawContext context { g, range.bounds, nullptr, stroke };
                qvl::drawModulationArc (context, range.from, range.to);
                return image;
            };
            const auto kept1 = paint (&kept);
            const auto stroked = paint (nullptr);
            const auto difference = compare (kept1, stroked, stroked);
            EXPECT_EQ (difference.pixels, 0) << "scale " << scale << ", " << range.from << " .. " << range.to << ": first at "
                                             << difference.first.toString();
        }
}

// Knobs skip their painting where the region being repainted does not reach their disc (a
// ring's dot repaints the corners of the knob's square): painted tile by tile, a knob must show
// in every tile whatever it shows there painted whole.
TEST (PartialRepaint, KnobsSkipOnlyTilesTheyDoNotReach)
{
    ControlsRig rig;
    rig.ui().setProperty (qvl::ui::lfoEditorExpanded, true, nullptr);
    juce::Component* effectKnob = nullptr;
    std::function<void (juce::Component&)> find = [&] (juce::Component& c)
    {
        if (effectKnob == nullptr && dynamic_cast<qvl::OtherDspSlider*> (&c) != nullptr)
            effectKnob = &c;
        for (auto* child : c.getChildren())
            find (*child);
    };
    find (rig.main().getProcessorEditor());
    ASSERT_NE (effectKnob, nullptr);

    for (auto* knob : { effectKnob, (juce::Component*) rig.main().lfoEditors[0]->frequencySlider.slider.get(),
                        (juce::Component*) &rig.main().macros[0].slider })
    {
        ASSERT_NE (knob, nullptr);
        for (auto scale : { 1.0f, 1.5f, 2.0f })
        {
            const auto size = (knob->getLocalBounds().toFloat() * scale).getSmallestIntegerContainer();
            auto paint = [&] (juce::Rectangle<int> clip)
            {
                juce::Image image (juce::Image::ARGB, size.getWidth(), size.getHeight(), true);
                juce::Graphics g (image);
                g.addTransform (juce::AffineTransform::scale (scale));
                g.reduceClipRegion (clip);
                knob->paintEntireComponent (g, true);
                return image;
            };
            const auto whole = paint (knob->getLocalBounds());
            constexpr int step = 3;
            int skipped = 0;
            for (int y = 0; y < knob->getHeight(); y += step)
                for (int x = 0; x < knob->getWidth(); x += step)
                {
                    const auto tile = juce::Rectangle<int> (x, y, step, step);
                    const auto inTile = paint (tile);
                    const auto pixels = (tile.toFloat() * scale).getSmallestIntegerContainer().getIntersection (size);
                    int drawn = 0, shown = 0;
                    for (int py = pixels.getY(); py < pixels.getBottom(); ++py)
                        for (int px = pixels.getX(); px < pixels.getRight(); ++px)
                        {
                            drawn = juce::jmax (drawn, (int) inTile.getPixelAt (px, py).getAlpha());
                            shown = juce::jmax (shown, (int) whole.getPixelAt (px, py).getAlpha());
                        }
                    skipped += drawn == 0 ? 1 : 0;
                    EXPECT_FALSE (drawn == 0 && shown > 0) << knob->getName() << " at scale " << scale << ": tile " << tile.toString()
                                                           << " left empty, alpha " << shown << " painted whole";
                }
            EXPECT_GT (skipped, 0) << "the square's corners are outside the disc";
        }
    }
}

// The editor's look-and-feel draws labels without JUCE's fills in transparent colours: the
// pixels must be JUCE's own, whatever the label's colours and state.
TEST (PartialRepaint, LabelsDrawAsJuceDrawsThem)
{
    struct Case
    {
        const char* what;
        juce::Colour background, outline;
        bool enabled;
        juce::Colour text = {};
    };
    const Case cases[] = { { "plain", juce::Colours::transparentBlack, juce::Colours::transparentBlack, true },
                           { "disabled", juce::Colours::transparentBlack, juce::Colours::transparentBlack, false },
                           { "filled", juce::Colour (0x80203040), juce::Colours::transparentBlack, true },
                           { "outlined", juce::Colours::transparentBlack, juce::Colour (0xffa0b0c0), true },
                           { "own text colour", juce::Colours::transparentBlack, juce::Colours::transparentBlack, true,
                             juce::Colour (0xff40c0a0) } };
    qvl::EditorLookAndFeel ours;
    juce::LookAndFeel_V4 juces;
    for (auto* lookAndFeel : { (juce::LookAndFeel*) &ours, (juce::LookAndFeel*) &juces })
        qvl::applyThemeColour (*lookAndFeel, false, qvl::defaultThemeColour);

    for (const auto& c : cases)
        for (auto scale : { 1.0f, 1.5f, 2.0f })
        {
            juce::Label label;
            label.setText ("L3", juce::dontSendNotification);
            label.setJustificationType (juce::Justification::centred);
            label.setBounds (0, 0, 25, 33);
            label.setColour (juce::Label::backgroundColourId, c.background);
            label.setColour (juce::Label::outlineColourId, c.outline);
            label.setEnabled (c.enabled);
            if (! c.text.isTransparent())
                label.setColour (juce::Label::textColourId, c.text);

            auto paint = [&] (juce::LookAndFeel& lookAndFeel)
            {
                label.setLookAndFeel (&lookAndFeel);
                juce::Image image (juce::Image::ARGB, (int) std::ceil (25.0f * scale), (int) std::ceil (33.0f * scale), true);
                {
                    juce::Graphics g (image);
                    // Over a background, as the titles lie over their traces.
                    g.fillAll (juce::Colour (0xff304050));
                    g.addTransform (juce::AffineTransform::scale (scale));
                    label.paintEntireComponent (g, true);
                }
                label.setLookAndFeel (nullptr);
                return image;
            };
            const auto difference = compare (paint (ours), paint (juces), juce::Image (juce::Image::SingleChannel, 1, 1, true));
            EXPECT_EQ (difference.pixels, 0) << c.what << " at scale " << scale << ", first at " << difference.first.toString();
        }
}

// A voices view draws what lies beneath it (the editor's background, the bars, the layout view)
// from a picture it keeps: the frames stay the same as whole direct repaints when the layout's
// dots move, the bars light up and the theme changes, at every scale; and a sibling beneath it
// that does not tell it of changes is drawn directly, never from a kept picture.
TEST (PartialRepaint, VoicesViewsFollowWhatLiesBeneathThem)
{
    ControlsRig rig;
    auto modulations = rig.modulations();
    for (auto scale : { 1.0f, 1.5f, 2.0f })
    {
        Scene scene (rig, scale);
        for (auto& pair : scene.main->vectorSpaceVisualizers)
            EXPECT_TRUE (pair->voicesVisualizer.isOpaque());

        const auto check = [&] (const char* what)
        {
            ASSERT_TRUE (scene.settle()) << what;
            flushMessages();
            scene.paintChanges();
            const auto difference = compare (scene.shown, scene.paintWhole(), scene.edges);
            EXPECT_EQ (difference.offRim, 0) << "scale " << scale << ", " << what << ": first at " << difference.firstOffRim.toString();
            EXPECT_LE (difference.largest, 2) << "scale " << scale << ", " << what;
        };

        placeVoices (scene.data, 1);
        check ("voices placed");
        placeVoices (scene.data, 1);
        check ("voices still");

        // The layout positions move: only the layout view asks to repaint.
        for (auto& column : scene.data.base)
            for (auto& position : column)
                position *= 0.5f;
        check ("layout moved");

        qvl::ModulationsModel::setPolyModulatorShown (modulations, 0, true);
        qvl::ModulationsModel::setPolyModulatorShown (modulations, 3, true);
        check ("bars lit");
        qvl::ModulationsModel::setPolyModulatorShown (modulations, 0, false);
        qvl::ModulationsModel::setPolyModulatorShown (modulations, 3, false);
        check ("bars dark");

        rig.ui().setProperty (qvl::ui::themeColour, "ff8e6b90", nullptr);
        check ("theme changed");
        rig.ui().setProperty (qvl::ui::themeColour, "ff642b36", nullptr);

        // Something laid over the first view's bars that the view knows nothing of.
        struct Patch : juce::Component
        {
            void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::orange.withAlpha (0.5f)); }
        } patch;
        auto& pair = *scene.main->vectorSpaceVisualizers[0];
        scene.main->addChildComponent (patch);
        patch.toBehind (&pair.layoutVisualizer);
        patch.setBounds (pair.voicesVisualizer.getBounds().reduced (30));
        patch.setVisible (true);
        check ("a stranger beneath");
        scene.main->removeChildComponent (&patch);
        // JUCE repaints where a removed child was only in a window on the desktop.
        scene.main->repaint (patch.getBounds());
        check ("the stranger gone");
    }
}

// An editor whose top-left part lies outside the window, as in a host that scrolls what it
// shows: the first voices view's corner lies left of and above the window's own, and its kept
// pictures are judged and copied there as anywhere else.
TEST (PartialRepaint, AVoicesViewPastTheWindowsCorner)
{
    ControlsRig rig;
    for (auto scale : { 1.0f, 2.0f })
    {
        Scene scene (rig, scale);
        const auto& view = scene.main->vectorSpaceVisualizers[0]->voicesVisualizer;
        const auto corner = (view.getPosition().toFloat() * scale).roundToInt() + juce::Point<int> (20, 10);
        scene.main->setTransform (juce::AffineTransform::scale (scale).translated ((float) -corner.x, (float) -corner.y));
        scene.paintShown (scene.root.getLocalBounds());
        for (int frame = 0; frame < 4; ++frame)
        {
            placeVoices (scene.data, frame);
            ASSERT_TRUE (scene.settle()) << "scale " << scale << ", frame " << frame;
            scene.paintChanges();
            const auto difference = compare (scene.shown, scene.paintWhole(), scene.edges);
            EXPECT_EQ (difference.offRim, 0) << "scale " << scale << ", frame " << frame << ": first at " << difference.firstOffRim.toString();
            EXPECT_LE (difference.largest, 2) << "scale " << scale << ", frame " << frame;
        }
    }
}

// An editor scaled by its host: the cache must judge a picture's corner in the window's own
// pixels, counting that scale once, and then copy rather than draw again, pixel for pixel.
TEST (PartialRepaint, CachedPicturesUnderAScaledEditorAreCopied)
{
    for (auto scale : { 1.0f, 1.5f, 2.0f })
    {
        juce::Component window, editor, part;
        window.addAndMakeVisible (editor);
        editor.addAndMakeVisible (part);
        editor.setBounds (0, 0, 100, 100);
        editor.setTransform (juce::AffineTransform::scale (scale));
        part.setBounds (2, 6, 40, 24);

        int drawn = 0;
        const auto draw = [&drawn] (juce::Graphics& g)
        {
            ++drawn;
            g.setColour (juce::Colours::teal);
            g.fillEllipse (3.3f, 2.1f, 30.0f, 17.0f);
        };
        const auto paintPart = [&] (exl::PixelCache* cache)
        {
            juce::Image image (juce::Image::ARGB, 60 * 2, 40 * 2, true);
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale).translated (2.0f * scale, 6.0f * scale));
            if (cache != nullptr)
                cache->paint (g, part, part.getLocalBounds(), 1, draw);
            else
                draw (g);
            return image;
        };

        exl::PixelCache cache;
        const auto direct = paintPart (nullptr);
        paintPart (&cache);
        const auto copied = paintPart (&cache);
        EXPECT_EQ (drawn, 2) << "scale " << scale << ": drawn once directly, once into the cache, then copied";

        int differing = 0;
        for (int y = 0; y < direct.getHeight(); ++y)
            for (int x = 0; x < direct.getWidth(); ++x)
                differing += direct.getPixelAt (x, y) != copied.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (differing, 0) << "scale " << scale;
    }
}

// A component painted in bands: the bands tile it, so a region that reaches past the rows asked
// for (a window's whole repaint) shows every pixel once, at any scale, and a shape cut by a
// band's edge shows the pixels a single pass gives.
TEST (PartialRepaint, BandsTileTheComponentAtEveryScale)
{
    struct Shapes : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0x40208040));
            g.setColour (juce::Colour (0x80c04020));
            g.fillEllipse (getLocalBounds().toFloat().reduced (3.3f, 1.7f));
        }
    };
    for (auto scale : { 1.0f, 1.25f, 1.5f, 2.0f })
    {
        juce::Component window, editor;
        Shapes top, middle, bottom;
        window.addAndMakeVisible (editor);
        for (auto* part : { &top, &middle, &bottom })
            editor.addAndMakeVisible (part);
        editor.setBounds (0, 0, 120, 301);
        editor.setTransform (juce::AffineTransform::scale (scale));
        window.setSize (200, 500);
        top.setBounds (7, 3, 90, 41);
        middle.setBounds (11, 40, 97, 200);
        bottom.setBounds (5, 237, 101, 61);
        auto* bands = new exl::BandedPainting (editor);
        editor.setCachedComponentImage (bands);

        const auto paint = [&]
        {
            juce::Image image (juce::Image::ARGB, 200, 500, true);
            juce::Graphics g (image);
            window.paintEntireComponent (g, true);
            return image;
        };
        // Taking the cache asks for a whole repaint: one band.
        paint();
        bands->setEnabled (false);
        const auto onePass = paint();
        bands->setEnabled (true);
        // The top and bottom parts ask; the whole window is painted, the middle part cut twice.
        top.repaint (0, 5, 20, 9);
        bottom.repaint (0, 30, 20, 7);
        const auto banded = paint();
        EXPECT_GE (bands->getLastPasses(), 3) << "scale " << scale;

        const auto difference = compare (banded, onePass, juce::Image (juce::Image::SingleChannel, 200, 500, true));
        EXPECT_EQ (difference.pixels, 0) << "scale " << scale << ": first at " << difference.first.toString();
    }
}
