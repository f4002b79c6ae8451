/*
 * Tests the single-point transform math and the controller that binds one transform to its
 * parameters. Table-driven cases build a Transform from a type and two amounts, run
 * qvl::applyTransform on one point and compare each axis within a tolerance, where 0 asks for an
 * exact result. The TransformController tests construct it against a DirectorPair, read back what
 * it declared to the visible and hidden directors, and push plain values through dispatchPlain to
 * see what the callbacks write into the bound Transform.
 */
#include "ModulationTestSupport.h"

#include "dsp/modulation/TransformController.h"

#include <cmath>
#include <cstring>

using qvl::TransformType;
using quorvel::test::DirectorPair;
using quorvel::test::dispatchPlain;
using quorvel::test::identifiersOf;
using quorvel::test::textOf;

namespace
{
// One applyTransform check: a and b become the transform's x and y amounts, and what names the
// case in failure output.
struct Case
{
    const char* what;
    TransformType type;
    float a;
    float b;
    qvl::TransformPoint in;
    qvl::TransformPoint expected;
    float tolerance;
};

// The type is stored as an int, so out-of-range values such as -1 can be built for the
// pass-through test.
qvl::Transform makeTransform (TransformType type, float a, float b, bool enabled = true)
{
    qvl::Transform transform;
    transform.enabled = enabled;
    transform.type = (int) type;
    transform.x = a;
    transform.y = b;
    return transform;
}

void expectCases (std::initializer_list<Case> cases)
{
    for (const auto& c : cases)
    {
        const auto out = qvl::applyTransform (makeTransform (c.type, c.a, c.b), c.in);
        EXPECT_NEAR (out.x, c.expected.x, c.tolerance) << c.what;
        EXPECT_NEAR (out.y, c.expected.y, c.tolerance) << c.what;
    }
}

// The origin, a corner of the unit square and three interior points.
const qvl::TransformPoint samplePoints[] = { { 0.0f, 0.0f }, { 0.3f, -0.7f }, { -1.0f, 1.0f }, { 0.9f, 0.2f }, { -0.45f, -0.5f } };
} // namespace

TEST (Transform, DisabledNoneAndUnknownTypesPassPointsThrough)
{
    // Runs from -1 to numTransformTypes inclusive, so both neighbours of the valid range are
    // covered.
    for (int type = -1; type <= qvl::numTransformTypes; ++type)
    {
        // Disabled transforms of every type pass points through; enabled ones only for None (0)
        // and out-of-range types.
        const auto passesWhenEnabled = type <= 0 || type >= qvl::numTransformTypes;

        for (const auto enabled : { false, true })
        {
            if (enabled && ! passesWhenEnabled)
                continue;

            for (const auto& p : samplePoints)
            {
                const auto out = qvl::applyTransform (makeTransform ((TransformType) type, 0.6f, -0.3f, enabled), p);
                // Exact equality: passing through must not even round the point.
                EXPECT_EQ (out.x, p.x) << "type " << type << " enabled " << enabled;
                EXPECT_EQ (out.y, p.y) << "type " << type << " enabled " << enabled;
            }
        }
    }
}

TEST (Transform, TranslateScaleAndRotate)
{
    // Translate adds the amounts and Scale multiplies by them; Rotate's a is in half turns
    // counter-clockwise, so 0.5 takes (1, 0) to (0, 1) and (0, 1) to (-1, 0), and b has no effect.
    expectCases ({
        { "translate origin", TransformType::Translate, 0.5f, -0.25f, { 0, 0 }, { 0.5f, -0.25f }, 0.0f },
        { "translate point", TransformType::Translate, -1.0f, 1.0f, { 0.5f, 0.5f }, { -0.5f, 1.5f }, 0.0f },
        { "scale", TransformType::Scale, 0.5f, -1.0f, { 1, 1 }, { 0.5f, -1.0f }, 0.0f },
        { "scale by 0", TransformType::Scale, 0.0f, 0.0f, { 0.7f, -0.2f }, { 0.0f, 0.0f }, 0.0f },
        { "rotate quarter", TransformType::Rotate, 0.5f, 0.0f, { 1, 0 }, { 0.0f, 1.0f }, 1e-4f },
        { "rotate half", TransformType::Rotate, 1.0f, 0.0f, { 1, 0 }, { -1.0f, 0.0f }, 1e-4f },
        { "rotate back", TransformType::Rotate, -0.5f, 0.0f, { 1, 0 }, { 0.0f, -1.0f }, 1e-4f },
        { "rotate ignores y", TransformType::Rotate, 0.5f, 0.9f, { 0, 1 }, { -1.0f, 0.0f }, 1e-4f },
        { "rotate nothing", TransformType::Rotate, 0.0f, -1.0f, { 0.3f, 0.4f }, { 0.3f, 0.4f }, 1e-6f },
    });
}

TEST (Transform, ModuloFoldsEachAxisIntoItsWidth)
{
    // Points inside the width come back through fmodf, so within a rounding step.
    expectCases ({
        { "width 0 collapses x", TransformType::Modulo, -1.0f, 1.0f, { 0.8f, 0.3f }, { 0.0f, 0.3f }, 1e-6f },
        { "width 0 collapses y", TransformType::Modulo, 1.0f, -1.0f, { 0.8f, 0.3f }, { 0.8f, 0.0f }, 1e-6f },
        { "0.75 in 0.5", TransformType::Modulo, 0.0f, 1.0f, { 0.75f, 0 }, { -0.25f, 0 }, 1e-6f },
        { "-0.75 in 0.5", TransformType::Modulo, 0.0f, 1.0f, { -0.75f, 0 }, { 0.25f, 0 }, 1e-6f },
        { "0.5 in 0.5 stays", TransformType::Modulo, 0.0f, 1.0f, { 0.5f, 0 }, { 0.5f, 0 }, 0.0f },
        { "-0.5 in 0.5 stays", TransformType::Modulo, 0.0f, 1.0f, { -0.5f, 0 }, { -0.5f, 0 }, 0.0f },
        { "width 1 keeps the square", TransformType::Modulo, 1.0f, 1.0f, { -0.9f, 1.0f }, { -0.9f, 1.0f }, 1e-6f },
        { "y axis folds too", TransformType::Modulo, 1.0f, 0.0f, { 0, 0.75f }, { 0, -0.25f }, 1e-6f },
    });

    // wrapSymmetric folds with a period of twice the width and keeps both ends: 1.2 in 0.5 gives
    // 1.2 - 1 = 0.2, 2.5 in 1 gives 2.5 - 2 = 0.5, and ±1 in 1 stay.
    const std::tuple<float, float, float> wraps[] = { { 0.3f, 0.5f, 0.3f }, { 1.2f, 0.5f, 0.2f }, { -1.2f, 0.5f, -0.2f }, { 2.5f, 1.0f, 0.5f }, { -1.0f, 1.0f, -1.0f }, { 1.0f, 1.0f, 1.0f } };
    for (const auto& [value, width, expected] : wraps)
        EXPECT_NEAR (qvl::wrapSymmetric (value, width), expected, 1e-6f) << value << " in " << width;
}

// The expected points fit x unchanged and y + a cos(pi (x + b)): the origin with a = 1, b = 0
// gives 0 + cos 0 = 1, and x = 1 gives cos pi = -1; the looser tolerances allow for the cosine
// approximation.
TEST (Transform, CosineWaveWrapsItsWholePhaseSpan)
{
    expectCases ({
        { "no amplitude", TransformType::Cosine, 0.0f, 0.7f, { 0.4f, -0.2f }, { 0.4f, -0.2f }, 0.0f },
        { "origin up", TransformType::Cosine, 1.0f, 0.0f, { 0, 0 }, { 0.0f, 1.0f }, 1e-4f },
        { "x = 1 down", TransformType::Cosine, 1.0f, 0.0f, { 1, 0 }, { 1.0f, -1.0f }, 1e-3f },
        // phi = 2pi and -2pi: outside the approximation's range unless wrapped first.
        { "phi +2pi", TransformType::Cosine, 1.0f, 1.0f, { 1, 0 }, { 1.0f, 1.0f }, 1e-3f },
        { "phi -2pi", TransformType::Cosine, 0.5f, -1.0f, { -1, 0.2f }, { -1.0f, 0.7f }, 1e-3f },
        { "phi 3pi/2", TransformType::Cosine, 1.0f, 1.0f, { 0.5f, 0 }, { 0.5f, 0.0f }, 1e-3f },
    });
}

TEST (Transform, SwirlTurnsByDistanceAndRotation)
{
    // With both amounts 0 every point stays, and b = 1 turns every point half way round, negating
    // both axes.
    for (const auto& p : samplePoints)
    {
        const auto same = qvl::applyTransform (makeTransform (TransformType::Swirl, 0.0f, 0.0f), p);
        EXPECT_NEAR (same.x, p.x, 1e-3f);
        EXPECT_NEAR (same.y, p.y, 1e-3f);

        const auto mirrored = qvl::applyTransform (makeTransform (TransformType::Swirl, 0.0f, 1.0f), p);
        EXPECT_NEAR (mirrored.x, -p.x, 1e-3f);
        EXPECT_NEAR (mirrored.y, -p.y, 1e-3f);
    }

    // The origin has distance 0, so no amount of either kind moves it, checked exactly.
    for (const auto a : { -1.0f, 0.3f, 1.0f })
    {
        for (const auto b : { -1.0f, 0.0f, 0.6f })
        {
            const auto origin = qvl::applyTransform (makeTransform (TransformType::Swirl, a, b), { 0, 0 });
            EXPECT_EQ (origin.x, 0.0f);
            EXPECT_EQ (origin.y, 0.0f);
        }
    }

    // A half turn backwards per unit b; 5 a radians per unit of distance.
    expectCases ({
        { "b = 0.5 turns a quarter clockwise", TransformType::Swirl, 0.0f, 0.5f, { 0, 1 }, { 1.0f, 0.0f }, 1e-3f },
        { "a turns with distance", TransformType::Swirl, 0.1f, 0.0f, { 0.5f, 0 }, { 0.5f * std::cos (0.25f), 0.5f * std::sin (0.25f) }, 1e-3f },
    });
}

TEST (Transform, WarpFollowsTheSineFormula)
{
    for (const auto& p : samplePoints)
    {
        // With both amounts 0 the formula reduces to x = sin 0 = 0 and y = sin p.y, compared
        // exactly.
        const auto out = qvl::applyTransform (makeTransform (TransformType::Warp, 0.0f, 0.0f), p);
        EXPECT_EQ (out.x, 0.0f);
        EXPECT_EQ (out.y, std::sin (p.y));
    }

    const auto a = 0.3f, b = -0.4f;
    const qvl::TransformPoint p { 0.5f, -0.25f };
    const auto out = qvl::applyTransform (makeTransform (TransformType::Warp, a, b), p);
    // The expected values repeat the formula's operations in the same grouping, with a + a, b + b
    // and pi as a float, so only a few units in the last place may differ.
    EXPECT_FLOAT_EQ (out.x, std::sin ((p.y * (b + b)) * 3.1415927f + p.x * (a + a)));
    EXPECT_FLOAT_EQ (out.y, std::sin (((a + a) * p.x) * 3.1415927f + (b + b) + p.y));
}

TEST (Transform, TypeTableIsInEnumerationOrder)
{
    const char* names[] = { "None", "Translate", "Scale", "Rotate", "Modulo", "Cosine", "Swirl", "Warp" };
    // Each entry's id must equal its index and its length the name's strlen, so code indexing the
    // table by type gets the matching name and length.
    for (int i = 0; i < qvl::numTransformTypes; ++i)
    {
        EXPECT_EQ (qvl::transformTypeNames[i].id, i);
        EXPECT_STREQ (qvl::transformTypeNames[i].name, names[i]);
        EXPECT_EQ (qvl::transformTypeNames[i].length, std::strlen (names[i]));
    }
}

TEST (TransformController, ParameterIdsUseFullDecimalNumbers)
{
    // Covers multi-digit numbers and a negative space, which keeps its minus sign in the
    // identifier.
    const std::tuple<int, int, const char*> cases[] = { { 1, 1, "VectorSpace1Transform1" }, { 3, 4, "VectorSpace3Transform4" }, { 12, 10, "VectorSpace12Transform10" }, { -1, 2, "VectorSpace-1Transform2" } };

    for (const auto& [space, index, group] : cases)
    {
        const auto ids = qvl::TransformController::makeParameterIds (space, index);
        EXPECT_EQ (ids.enable.toString(), juce::String ("Enable_") + group);
        EXPECT_EQ (ids.type.toString(), juce::String ("Type_") + group);
        EXPECT_EQ (ids.x.toString(), juce::String ("X_") + group);
        EXPECT_EQ (ids.y.toString(), juce::String ("Y_") + group);
        EXPECT_EQ (ids.vectorSpace, space);
        EXPECT_EQ (ids.transformIndex, index);
    }
}

TEST (TransformController, DeclaresXYTypeAndSwitchInOrder)
{
    DirectorPair directors;
    qvl::Transform transform;
    qvl::TransformController controller (directors.get(), qvl::TransformController::makeParameterIds (2, 3), transform);

    EXPECT_EQ (identifiersOf (directors.visible.floats), juce::StringArray ({ "X_VectorSpace2Transform3", "Y_VectorSpace2Transform3" }));
    EXPECT_EQ (identifiersOf (directors.visible.choices), juce::StringArray ({ "Type_VectorSpace2Transform3" }));
    EXPECT_EQ (identifiersOf (directors.visible.bools), juce::StringArray ({ "Enable_VectorSpace2Transform3" }));
    // Twenty hidden floats, ten per axis, running from X_..._Macro1 to Y_..._Lfo6.
    EXPECT_EQ (directors.hidden.size(), 20u);
    EXPECT_EQ (directors.hidden.floats[0].identifier.toString(), "X_VectorSpace2Transform3_Macro1");
    EXPECT_EQ (directors.hidden.floats[19].identifier.toString(), "Y_VectorSpace2Transform3_Lfo6");

    for (const auto& spec : directors.visible.floats)
    {
        EXPECT_EQ (spec.defaultValue, 0.0f);
        EXPECT_EQ (spec.range.start, -1.0f);
        EXPECT_EQ (spec.range.end, 1.0f);
        // Display text is the plain value as a three-digit percent with a space in place of the
        // sign when not negative: normalised 0.75 is plain 0.5, shown as " 050%".
        const std::pair<float, const char*> texts[] = { { 0.5f, " 000%" }, { 0.75f, " 050%" }, { 0.25f, "-050%" }, { 1.0f, " 100%" }, { 0.0f, "-100%" } };
        for (const auto& [normalised, text] : texts)
            EXPECT_EQ (textOf (spec, normalised), text) << spec.identifier.toString() << " at " << normalised;
    }
    EXPECT_EQ (directors.visible.floats[0].name, "X");
    EXPECT_EQ (directors.visible.floats[1].shortName, "Y");

    const auto& type = directors.visible.choices[0];
    // Choice labels carry a leading space and follow TransformType order.
    EXPECT_EQ (type.choices, juce::StringArray ({ " None", " Translate", " Scale", " Rotate", " Modulo", " Cosine", " Swirl", " Warp" }));
    EXPECT_EQ (type.defaultIndex, 0);
    EXPECT_TRUE (type.name.isEmpty());
    // A new transform is switched on by default, with an empty name like the type choice.
    EXPECT_TRUE (directors.visible.bools[0].defaultValue);
    EXPECT_TRUE (directors.visible.bools[0].name.isEmpty());
}

TEST (TransformController, CallbacksRoundTheTypeAndSwitchAboveOneHalf)
{
    DirectorPair directors;
    qvl::Transform transform;
    qvl::TransformController controller (directors.get(), qvl::TransformController::makeParameterIds (1, 1), transform);

    // A saved 0.428571 of eight choices arrives as 2.999997: Rotate, not Scale.
    const std::pair<float, int> types[] = { { 0.0f, 0 }, { 2.999997f, 3 }, { 3.49f, 3 }, { 3.5f, 4 }, { 7.0f, 7 }, { 12.0f, 7 }, { -3.0f, 0 }, { std::nanf (""), 0 } };
    for (const auto& [value, index] : types)
    {
        ASSERT_TRUE (dispatchPlain (directors.visible, "Type_VectorSpace1Transform1", value));
        EXPECT_EQ (transform.type, index) << value;
    }

    // The switch is on only strictly above 0.5, so 0.5 itself is off, and NaN is off.
    const std::pair<float, bool> switches[] = { { 1.0f, true }, { 0.0f, false }, { 0.5f, false }, { 0.51f, true }, { std::nanf (""), false } };
    for (const auto& [value, on] : switches)
    {
        ASSERT_TRUE (dispatchPlain (directors.visible, "Enable_VectorSpace1Transform1", value));
        EXPECT_EQ (transform.enabled, on) << value;
    }

    // X and Y reach the transform only through the vector space's chunk update.
    dispatchPlain (directors.visible, "X_VectorSpace1Transform1", 0.5f);
    EXPECT_EQ (transform.x, 0.0f);
    // The controller keeps the dispatched plain 0.5 as its base value while the transform's x
    // stays 0.
    EXPECT_EQ (controller.x.getBaseValue(), 0.5f);
}
