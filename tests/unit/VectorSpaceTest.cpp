/*
 * Tests how a vector space places its voices and moves them. layoutVoicePoints writes a layout for
 * every voice slot from the shape, checked here against a double-precision reference.
 * VectorSpaceProcessor::update runs that layout through the transforms in order and clamps the
 * result into output, leaving layout untouched. transformPoints must match applyTransform bit for
 * bit. VectorSpaceController declares per-transform controllers and a shape choice, re-lays the
 * voices when the shape changes and writes modulated x and y into the bound transforms.
 */
#include "ModulationTestSupport.h"

#include "dsp/modulation/VectorSpaceController.h"

#include <cmath>
#include <cstring>
#include <limits>

using qvl::VectorSpaceShape;
using quorvel::test::DirectorPair;
using quorvel::test::dispatchDefaults;
using quorvel::test::dispatchPlain;
using quorvel::test::identifiersOf;

namespace
{
struct Point
{
    float x;
    float y;
};

// Each shape's layout written straight from its definition, in double precision and
// without accumulation, to check the accumulated single-precision layout against.
Point referencePoint (VectorSpaceShape shape, int voiceCount, int i)
{
    // With no voice or one voice every slot sits at the origin, which also keeps voiceCount - 1 =
    // 0 out of the division below.
    if (voiceCount <= 1)
        return { 0.0f, 0.0f };

    const auto pi = 3.14159265358979323846;

    if (shape == VectorSpaceShape::Circle)
    {
        // Circle starts at the top (0, 1) and steps clockwise by a full turn over voiceCount;
        // slots past voiceCount go round again.
        const auto angle = i * 2.0 * pi / voiceCount;
        return { (float) std::sin (angle), (float) std::cos (angle) };
    }

    // The other shapes spread t evenly from -1 at voice 0 to 1 at voice voiceCount - 1, and later
    // slots keep stepping past 1: with 8 voices, voice 8 is at -1 + 16/7 = 1.2857.
    const auto t = -1.0 + i * 2.0 / (voiceCount - 1);
    switch (shape)
    {
        case VectorSpaceShape::Horizontal: return { (float) t, 0.0f };
        case VectorSpaceShape::Vertical: return { 0.0f, (float) t };
        case VectorSpaceShape::Identity: return { (float) t, (float) t };
        case VectorSpaceShape::Inverse: return { (float) t, (float) -t };
        // Curves: x = t|t| and y = sin(pi t / 2), so t = -0.5 gives (-0.25, -0.7071).
        case VectorSpaceShape::Curves: return { (float) (t * std::abs (t)), (float) std::sin (pi * t / 2.0) };
        // Pyramid alternates: even voices lie on the vertical axis, odd ones on the horizontal.
        case VectorSpaceShape::Pyramid: return i % 2 == 0 ? Point { 0.0f, (float) t } : Point { (float) t, 0.0f };
        case VectorSpaceShape::Circle:
        default: return { 0.0f, 0.0f };
    }
}

qvl::VoicePoints layout (VectorSpaceShape shape, uint64_t voiceCount)
{
    qvl::VoicePoints points;
    points.x.fill (9.0f); // stale values that every layout must overwrite
    points.y.fill (9.0f);
    qvl::layoutVoicePoints ((int) shape, voiceCount, points);
    return points;
}

void expectPoints (const qvl::VoicePoints& points, std::initializer_list<Point> expected, float tolerance, const char* what)
{
    size_t i = 0;
    for (const auto& p : expected)
    {
        EXPECT_NEAR (points.x[i], p.x, tolerance) << what << " voice " << i;
        EXPECT_NEAR (points.y[i], p.y, tolerance) << what << " voice " << i;
        ++i;
    }
}

qvl::VectorSpaceProcessor passThroughSpace()
{
    qvl::VectorSpaceProcessor space;
    for (auto& transform : space.transforms)
        transform.enabled = false;
    return space;
}
} // namespace

TEST (VectorSpaceLayout, EveryShapeAtEveryTestedVoiceCount)
{
    for (int shape = 0; shape < qvl::numVectorSpaceShapes; ++shape)
    {
        for (const auto voiceCount : { 0, 1, 2, 4, 8, 16 })
        {
            const auto points = layout ((VectorSpaceShape) shape, (uint64_t) voiceCount);
            // Every slot up to maxVoices is checked, not only the first voiceCount, so the
            // continued pattern is part of what the layout must produce.
            for (int i = 0; i < qvl::maxVoices; ++i)
            {
                const auto expected = referencePoint ((VectorSpaceShape) shape, voiceCount, i);
                // The tolerance is absolute up to magnitude 1 and relative beyond it, where slots
                // past the last voice land.
                const auto toleranceX = 2e-5f * std::max (1.0f, std::abs (expected.x));
                const auto toleranceY = 2e-5f * std::max (1.0f, std::abs (expected.y));
                EXPECT_NEAR (points.x[(size_t) i], expected.x, toleranceX) << qvl::vectorSpaceShapeNames[shape].name << " N " << voiceCount << " voice " << i;
                EXPECT_NEAR (points.y[(size_t) i], expected.y, toleranceY) << qvl::vectorSpaceShapeNames[shape].name << " N " << voiceCount << " voice " << i;
            }
        }
    }
}

TEST (VectorSpaceLayout, KnownPointsOfTheShapes)
{
    const auto circle = layout (VectorSpaceShape::Circle, 4);
    expectPoints (circle, { { 0, 1 }, { 1, 0 }, { 0, -1 }, { -1, 0 } }, 1e-6f, "circle 4");
    EXPECT_NE (circle.x[2], 0.0f); // about -8.7e-8: the float angle is not exactly pi
    EXPECT_NEAR (circle.x[2], -8.7e-8f, 1e-8f);
    for (size_t i = 4; i < 16; ++i)
    {
        // With four voices the circle repeats every four slots.
        EXPECT_NEAR (circle.x[i], circle.x[i % 4], 1e-5f) << i;
        EXPECT_NEAR (circle.y[i], circle.y[i % 4], 1e-5f) << i;
    }

    const auto horizontal = layout (VectorSpaceShape::Horizontal, 8);
    expectPoints (horizontal, { { -1, 0 } }, 0.0f, "horizontal 8");
    EXPECT_NEAR (horizontal.x[7], 1.0f, 1e-6f);
    // Voices past the eighth continue the spacing of 2/7 beyond 1: 1 + 2/7 = 1.2857 and 1 + 16/7 =
    // 3.2857.
    EXPECT_NEAR (horizontal.x[8], 1.2857143f, 1e-5f);
    EXPECT_NEAR (horizontal.x[15], 3.2857144f, 1e-5f);

    expectPoints (layout (VectorSpaceShape::Inverse, 3), { { -1, 1 }, { 0, 0 }, { 1, -1 } }, 1e-6f, "inverse 3");
    expectPoints (layout (VectorSpaceShape::Pyramid, 5), { { 0, -1 }, { -0.5f, 0 }, { 0, 0 }, { 0.5f, 0 }, { 0, 1 } }, 1e-6f, "pyramid 5");
    expectPoints (layout (VectorSpaceShape::Curves, 3), { { -1, -1 }, { 0, 0 }, { 1, 1 } }, 1e-6f, "curves 3");
    expectPoints (layout (VectorSpaceShape::Curves, 5), { { -1, -1 }, { -0.25f, -0.70710677f } }, 1e-6f, "curves 5");
}

TEST (VectorSpaceLayout, UnknownShapeLeavesThePointsButOneVoiceAlwaysCentres)
{
    // Index 7 lies past Pyramid, the last shape at 6, so no layout runs and the stale 9s remain.
    const auto unknown = layout ((VectorSpaceShape) 7, 8);
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ (unknown.x[i], 9.0f);

    // Zero or one voice centres every slot whatever the shape.
    for (const auto voiceCount : { 0u, 1u })
    {
        const auto centred = layout ((VectorSpaceShape) 7, voiceCount);
        for (size_t i = 0; i < 16; ++i)
        {
            EXPECT_EQ (centred.x[i], 0.0f);
            EXPECT_EQ (centred.y[i], 0.0f);
        }
    }
}

TEST (VectorSpaceProcessor, PassThroughChainClampsTheLayoutIntoTheSquare)
{
    auto space = passThroughSpace();
    // Eight horizontal voices in sixteen slots, so slots 8 to 15 lie beyond x = 1.
    space.layout = layout (VectorSpaceShape::Horizontal, 8);
    space.update();

    EXPECT_EQ (space.output.x[0], -1.0f);
    EXPECT_NEAR (space.output.x[7], 1.0f, 1e-6f);
    // Clamping into the unit square turns every point beyond 1 into exactly 1.
    for (size_t i = 8; i < 16; ++i)
        EXPECT_EQ (space.output.x[i], 1.0f) << i;
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ (space.output.y[i], 0.0f);
    EXPECT_NEAR (space.layout.x[8], 1.2857143f, 1e-5f); // the layout keeps the unclamped point
}

TEST (VectorSpaceProcessor, ChainRunsInOrderAndClampsOnlyAtTheEnd)
{
    auto space = passThroughSpace();
    space.layout.x.fill (1.0f);
    space.layout.y.fill (0.0f);

    // (1, 0) + (1, -1) + (1, -1) = (3, -2): clamped to (1, -1) only after the chain.
    space.transforms[0] = { true, (int) qvl::TransformType::Translate, 1.0f, -1.0f };
    // The disabled transform in between is skipped, so the two translations still add up.
    space.transforms[2] = { true, (int) qvl::TransformType::Translate, 1.0f, -1.0f };
    space.update();
    EXPECT_EQ (space.output.x[5], 1.0f);
    EXPECT_EQ (space.output.y[5], -1.0f);

    // Scale after the translations: 3 * 0.25 = 0.75 survives because nothing clamped in between.
    space.transforms[3] = { true, (int) qvl::TransformType::Scale, 0.25f, 0.25f };
    space.update();
    // For y, (0 - 1 - 1) × 0.25 = -0.5.
    EXPECT_FLOAT_EQ (space.output.x[0], 0.75f);
    EXPECT_FLOAT_EQ (space.output.y[0], -0.5f);

    // The layout is never touched, so a second update gives the same output.
    space.update();
    EXPECT_FLOAT_EQ (space.output.x[0], 0.75f);
}

TEST (VectorSpaceProcessor, NonFiniteLayoutPointsLeaveAsZero)
{
    auto space = passThroughSpace();
    space.layout.x[3] = std::nanf ("");
    space.layout.y[4] = INFINITY;
    space.layout.y[5] = -INFINITY;
    space.update();

    // A NaN coordinate leaves as 0 while infinities clamp to ±1.
    EXPECT_EQ (space.output.x[3], 0.0f);
    EXPECT_EQ (space.output.y[4], 1.0f);
    EXPECT_EQ (space.output.y[5], -1.0f);
}

TEST (VectorSpaceProcessor, TransformPointsMayWorkInPlace)
{
    qvl::VoicePoints points = layout (VectorSpaceShape::Identity, 16);
    const auto before = points;
    // Source and destination are the same array; Rotate with a = 1 is a half turn, negating each
    // point.
    qvl::transformPoints (points, { true, (int) qvl::TransformType::Rotate, 1.0f, 0.0f }, points);

    for (size_t i = 0; i < 16; ++i)
    {
        EXPECT_NEAR (points.x[i], -before.x[i], 1e-3f);
        EXPECT_NEAR (points.y[i], -before.y[i], 1e-3f);
    }
}

TEST (VectorSpaceProcessor, TransformPointsMovesEachPointAsApplyTransformDoes)
{
    // Whatever a type works out once for all points, each point ends where the single-point
    // transform puts it, bit for bit: every type, amounts across their range and beyond, points
    // inside, on and outside the square, and not numbers.
    qvl::VoicePoints from {};
    for (size_t i = 0; i < 16; ++i)
    {
        // Steps of 0.137 and 0.21 spread x from -1 to about 1.06 and y from 1 to -2.15, so some
        // points fall outside the square.
        from.x[i] = -1.0f + 0.137f * (float) i;
        from.y[i] = 1.0f - 0.21f * (float) i;
    }
    from.x[3] = std::numeric_limits<float>::quiet_NaN();
    from.y[7] = std::numeric_limits<float>::infinity();
    // Negative zero checks that the sign bit also comes through unchanged.
    from.x[9] = -0.0f;

    // Two NaNs count as equal whatever their bits; any other pair must match in every bit, so -0
    // and +0 differ.
    const auto sameBits = [] (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0 || (std::isnan (a) && std::isnan (b)); };

    // Amount 3 lies beyond the parameters' range of -1 to 1.
    for (int type = 0; type < qvl::numTransformTypes; ++type)
        for (const auto a : { -1.0f, -0.37f, 0.0f, 0.5f, 1.0f, 3.0f })
            for (const auto b : { -1.0f, 0.0f, 0.25f, 1.0f })
            {
                const qvl::Transform transform { true, type, a, b };
                qvl::VoicePoints to {};
                qvl::transformPoints (from, transform, to);

                for (size_t i = 0; i < 16; ++i)
                {
                    const auto expected = qvl::applyTransform (transform, { from.x[i], from.y[i] });
                    ASSERT_TRUE (sameBits (to.x[i], expected.x) && sameBits (to.y[i], expected.y))
                        << qvl::transformTypeNames[type].name << " " << a << " " << b << " point " << i;
                }
            }
}

TEST (VectorSpaceController, DeclaresTransformsThenShapeInOrder)
{
    DirectorPair directors;
    qvl::VectorSpaceProcessor space;
    qvl::VectorSpaceController controller (directors.get(), 2, space);

    juce::StringArray floats, bools, choices;
    for (int t = 1; t <= 4; ++t)
    {
        const auto g = "_VectorSpace2Transform" + juce::String (t);
        floats.addArray ({ "X" + g, "Y" + g });
        choices.add ("Type" + g);
        bools.add ("Enable" + g);
        // Each transform controller must refer to the space's transform in the same slot, checked
        // by address.
        EXPECT_EQ (&controller.transformControllers[(size_t) t - 1].transform, &space.transforms[(size_t) t - 1]);
    }
    choices.add ("Shape_VectorSpace2");

    EXPECT_EQ (identifiersOf (directors.visible.floats), floats);
    EXPECT_EQ (identifiersOf (directors.visible.bools), bools);
    EXPECT_EQ (identifiersOf (directors.visible.choices), choices);
    // Four transforms with twenty hidden depths each.
    EXPECT_EQ (directors.hidden.size(), 80u);

    const auto& shape = directors.visible.choices.back();
    EXPECT_EQ (shape.choices, juce::StringArray ({ " Circle", " Horizontal", " Vertical", " Identity", " Inverse", " Curves", " Pyramid" }));
    EXPECT_EQ (shape.defaultIndex, 0);
    EXPECT_TRUE (shape.name.isEmpty());
    EXPECT_EQ (controller.shape, 0);
    EXPECT_EQ (qvl::VectorSpaceController::makeShapeParameterId (3).toString(), "Shape_VectorSpace3");
}

TEST (VectorSpaceController, ShapeAndVoiceCountReLayTheVoices)
{
    DirectorPair directors;
    std::array<qvl::VectorSpaceProcessor, qvl::numVectorSpaces> spaces {};
    // The three controllers share one pair of directors, so each identifier reaches only its own
    // space's controller.
    std::array<qvl::VectorSpaceController, qvl::numVectorSpaces> controllers { qvl::VectorSpaceController { directors.get(), 1, spaces[0] },
                                                                               qvl::VectorSpaceController { directors.get(), 2, spaces[1] },
                                                                               qvl::VectorSpaceController { directors.get(), 3, spaces[2] } };

    // First block: a shape dispatch before any voice count leaves every point at the origin.
    dispatchDefaults (directors.visible);
    for (const auto& space : spaces)
        for (size_t i = 0; i < 16; ++i)
            EXPECT_EQ (space.layout.x[i], 0.0f);

    // A saved 0.166667 of seven shapes arrives as 1.000002: Horizontal.
    ASSERT_TRUE (dispatchPlain (directors.visible, "Shape_VectorSpace2", 1.000002f));
    EXPECT_EQ (controllers[1].shape, 1);
    // Index 4 is Inverse for space 3; space 1 keeps its default Circle.
    ASSERT_TRUE (dispatchPlain (directors.visible, "Shape_VectorSpace3", 4.0f));

    // What the voice-count callback does, for every space with its own shape.
    for (size_t v = 0; v < spaces.size(); ++v)
    {
        spaces[v].voiceCount = 3;
        controllers[v].layoutVoices();
    }

    // Circle with three voices: angles 0, 120 and 240 degrees give (sin, cos) = (0, 1), (0.866,
    // -0.5) and (-0.866, -0.5).
    expectPoints (spaces[0].layout, { { 0, 1 }, { 0.8660254f, -0.5f }, { -0.8660254f, -0.5f } }, 1e-6f, "circle 3");
    expectPoints (spaces[1].layout, { { -1, 0 }, { 0, 0 }, { 1, 0 } }, 1e-6f, "horizontal 3");
    expectPoints (spaces[2].layout, { { -1, 1 }, { 0, 0 }, { 1, -1 } }, 1e-6f, "inverse 3");

    // A shape dispatch re-lays at once with the voice count already stored, so no layoutVoices
    // call is needed here.
    ASSERT_TRUE (dispatchPlain (directors.visible, "Shape_VectorSpace1", 2.0f));
    expectPoints (spaces[0].layout, { { 0, -1 }, { 0, 0 }, { 0, 1 } }, 1e-6f, "vertical 3");

    // One voice puts every slot at the origin.
    spaces[0].voiceCount = 1;
    controllers[0].layoutVoices();
    spaces[0].update();
    for (size_t i = 0; i < 16; ++i)
    {
        EXPECT_EQ (spaces[0].layout.y[i], 0.0f);
        EXPECT_EQ (spaces[0].output.y[i], 0.0f); // default transforms are Translate by (0, 0)
    }
}

TEST (VectorSpaceController, UpdateTransformsWritesTheModulatedXAndY)
{
    DirectorPair directors;
    qvl::VectorSpaceProcessor space;
    qvl::VectorSpaceController controller (directors.get(), 1, space);
    dispatchDefaults (directors.visible);
    dispatchDefaults (directors.hidden);

    // Plain 0.5 is the base of transform 2's X, and its Macro1 depth is 0.5.
    dispatchPlain (directors.visible, "X_VectorSpace1Transform2", 0.5f);
    dispatchPlain (directors.hidden, "X_VectorSpace1Transform2_Macro1", 0.5f);
    dispatchPlain (directors.visible, "Y_VectorSpace1Transform2", 0.5f);
    dispatchPlain (directors.hidden, "Y_VectorSpace1Transform2_Macro1", 0.5f);
    dispatchPlain (directors.hidden, "X_VectorSpace1Transform1_Lfo1", 1.0f);
    dispatchPlain (directors.visible, "Y_VectorSpace1Transform4", -0.3f);

    float mono[qvl::numMonoModulators] {};
    mono[0] = 1.0f; // Macro1
    mono[4] = -0.6f; // Lfo1
    // Each axis becomes its base plus depth times source value: transform 2's x is 0.5 + 0.5 × 1 =
    // 1, transform 1's x is 0 + 1 × -0.6 = -0.6, and transform 4's y keeps its base -0.3.
    controller.updateTransforms (mono);

    EXPECT_FLOAT_EQ (space.transforms[0].x, -0.6f);
    EXPECT_EQ (space.transforms[0].y, 0.0f);
    EXPECT_FLOAT_EQ (space.transforms[1].x, 1.0f);
    EXPECT_FLOAT_EQ (space.transforms[1].y, 1.0f);
    EXPECT_EQ (space.transforms[2].x, 0.0f);
    EXPECT_FLOAT_EQ (space.transforms[3].y, -0.3f);

    // The first block's dispatch sets type None and every switch on.
    for (const auto& transform : space.transforms)
    {
        EXPECT_EQ (transform.type, 0);
        EXPECT_TRUE (transform.enabled);
    }
}

TEST (VectorSpaceController, ShapeTableIsInEnumerationOrder)
{
    const char* names[] = { "Circle", "Horizontal", "Vertical", "Identity", "Inverse", "Curves", "Pyramid" };
    // Same rule as the transform type table: id equals index and length equals the name's strlen.
    for (int i = 0; i < qvl::numVectorSpaceShapes; ++i)
    {
        EXPECT_EQ (qvl::vectorSpaceShapeNames[i].id, i);
        EXPECT_STREQ (qvl::vectorSpaceShapeNames[i].name, names[i]);
        EXPECT_EQ (qvl::vectorSpaceShapeNames[i].length, std::strlen (names[i]));
    }
}
