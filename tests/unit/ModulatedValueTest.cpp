/*
 * Tests for how modulated parameters combine a base value with modulation amounts. A
 * ModulatedParameter adds each mono source value times its amount to the base and clamps the sum
 * to -1 to 1 in getModulatedValue. A DspParameter adds the x and y outputs of three
 * VectorSpaceProcessors, times six poly amounts, and clamps each voice's value to 0 to 1 in
 * computeModulatedValues. The base arrives through the visible spec's callback and each amount
 * through a hidden one, named by adding the source name to the target's identifier.
 */
#include "ModulationTestSupport.h"

#include "dsp/modulation/ModulatedParameters.h"
#include "dsp/modulation/VectorSpaceProcessor.h"

#include <array>
#include <cmath>
#include <cstring>

using quorvel::test::DirectorPair;
using quorvel::test::dispatchPlain;

namespace
{
struct MonoCase
{
    float base;
    int source;
    float amount;
    float sourceValue;
    float expected;
};

// The amounts follow the poly source order x then y for each of the three spaces: even k weights
// space k / 2's x, and odd k weights its y.
struct PolyCase
{
    float base;
    std::array<float, 6> amounts;
    float x;
    float y;
    float expected;
};
} // namespace

TEST (ModulatedValue, MonoSumIsClampedToTheBipolarRange)
{
    const MonoCase cases[] = {
        { 0.5f, 0, 1.0f, 1.0f, 1.0f },    // Macro1 pushes 1.5 down to 1
        { 0.5f, 0, 1.0f, -1.0f, -0.5f },  // Macro1 at -1
        { -1.0f, 5, -1.0f, 1.0f, -1.0f }, // Lfo2: -2 clamps to -1
        { 0.25f, 9, 0.5f, 0.5f, 0.5f },   // Lfo6, inside the range
        { 0.3f, 3, 0.0f, 1.0f, 0.3f },    // an amount of 0 changes nothing
    };

    for (const auto& c : cases)
    {
        DirectorPair directors;
        // The identifier joins the name and group with an underscore, which the dispatch below
        // relies on.
        qvl::ModulatedParameter parameter (directors.get(), { "X", "VectorSpace1Transform1", {} }, 0.0f, {});
        ASSERT_TRUE (dispatchPlain (directors.visible, "X_VectorSpace1Transform1", c.base));
        const auto sourceName = juce::String (qvl::monoModulatorNames[c.source].name);
        ASSERT_TRUE (dispatchPlain (directors.hidden, "X_VectorSpace1Transform1_" + sourceName, c.amount));

        // Every other source is zero, so only the chosen source contributes.
        float mono[qvl::numMonoModulators] {};
        mono[c.source] = c.sourceValue;
        EXPECT_FLOAT_EQ (parameter.getModulatedValue (mono), c.expected) << sourceName << " base " << c.base;
    }
}

TEST (ModulatedValue, MonoSumAddsEverySourceWeightedByItsAmount)
{
    DirectorPair directors;
    qvl::ModulatedParameter parameter (directors.get(), { "Frequency", "Lfo1", {} }, 0.0f, {});
    dispatchPlain (directors.visible, "Frequency_Lfo1", 0.1f);

    float mono[qvl::numMonoModulators] {};
    auto expected = 0.1f;
    for (int k = 0; k < qvl::numMonoModulators; ++k)
    {
        const auto amount = (k % 2 == 0 ? 0.1f : -0.05f);
        dispatchPlain (directors.hidden, "Frequency_Lfo1_" + juce::String (qvl::monoModulatorNames[k].name), amount);
        mono[k] = 0.5f;
        // With ten sources alternating between 0.1 and -0.05 at value 0.5, the sum is 0.1 + 0.25 -
        // 0.125 = 0.225. This is inside the range, so no clamp hides a missing term.
        expected += amount * 0.5f;
    }

    EXPECT_NEAR (parameter.getModulatedValue (mono), expected, 1e-6f);
}

TEST (ModulatedValue, PolyValuePerVoiceIsClampedToTheUnitRange)
{
    constexpr float full = 0.5f; // amount of a normalised 0.75
    const PolyCase cases[] = {
        { 0.8f, { 1, 0, 0, 0, 0, 0 }, 0.5f, 0.0f, 1.0f },                       // 1.3 clamps to 1
        { 0.8f, { 1, 0, 0, 0, 0, 0 }, -1.0f, 0.0f, 0.0f },                      // -0.2 clamps to 0
        { 0.5f, { full, full, full, full, full, full }, 1.0f, 1.0f, 1.0f },     // 3.5 clamps to 1
        { 0.5f, { full, full, full, full, full, full }, -1.0f, -1.0f, 0.0f },   // -2.5 clamps to 0
        { 0.4f, { 0, 0, 0, 0, 0, 0 }, 1.0f, -1.0f, 0.4f },                      // no amounts: the base
        { 0.5f, { 0, 0.25f, 0, 0, 0, -0.1f }, 0.3f, 0.4f, 0.5f + 0.1f - 0.04f }, // Y sources
    };

    for (const auto& c : cases)
    {
        DirectorPair directors;
        qvl::DspParameter parameter (directors.get(), { "FilterCutoff0", "Effect", {} }, 0.0f, {});
        dispatchPlain (directors.visible, "FilterCutoff0_Effect", c.base);
        for (int k = 0; k < qvl::numPolyModulators; ++k)
            dispatchPlain (directors.hidden, "FilterCutoff0_Effect_" + juce::String (qvl::polyModulatorNames[k].name), c.amounts[(size_t) k]);

        // Filling every voice of every space gives all voices the same inputs, so each voice must
        // reach the same value.
        std::array<qvl::VectorSpaceProcessor, 3> spaces {};
        for (auto& space : spaces)
        {
            space.output.x.fill (c.x);
            space.output.y.fill (c.y);
        }

        parameter.computeModulatedValues (spaces.data());
        for (int v = 0; v < qvl::maxVoices; ++v)
            EXPECT_NEAR (parameter.getVoiceValue (v), c.expected, 1e-6f) << "voice " << v << " base " << c.base;
    }
}

TEST (ModulatedValue, EveryFieldIsZeroBeforeTheFirstBlock)
{
    DirectorPair directors;
    qvl::DspParameter dsp (directors.get(), { "DelayTime0", "Effect", {} }, 0.7f, {});
    qvl::ModulatedParameter modulated (directors.get(), { "Scale", "Lfo1", {} }, 1.0f, {});

    // The construction defaults of 0.7 and 1.0 do not reach the stored base: until a value is
    // dispatched the base is zero, and computed voices read zero.
    for (int v = 0; v < qvl::maxVoices; ++v)
        EXPECT_EQ (dsp.getVoiceValue (v), 0.0f);

    const float mono[qvl::numMonoModulators] { 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 };
    EXPECT_EQ (modulated.getModulatedValue (mono), 0.0f);
}

TEST (ModulatedValue, WithoutAmountsTheValueIsTheFullSumBitForBit)
{
    // A parameter with every amount at zero takes its base without summing the sources; that
    // must be what the sum gives, for bases at and beyond the clamps, both zeros included, and
    // again after an amount came and went.
    const float bases[] = { 0.0f, -0.0f, 0.3f, -0.7f, 1.0f, 1.5f, -2.0f, 1.0e-40f };
    const float mono[qvl::numMonoModulators] { 0.5f, -0.25f, 1.0f, -1.0f, 0.0f, -0.0f, 0.75f, -0.6f, 0.1f, -0.9f };
    const std::array<float, 6> points { -1.0f, 0.4f, -0.0f, 0.2f, 1.0f, -0.3f };
    // Comparing bytes tells -0.0 from 0.0, and it also catches differences below normal float
    // equality.
    const auto sameBits = [] (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; };

    for (const auto base : bases)
    {
        DirectorPair directors;
        qvl::ModulatedParameter mono1 (directors.get(), { "X", "VectorSpace1Transform1", {} }, 0.0f, {});
        qvl::DspParameter poly (directors.get(), { "FilterCutoff0", "Effect", {} }, 0.0f, {});
        dispatchPlain (directors.visible, "X_VectorSpace1Transform1", base);
        dispatchPlain (directors.visible, "FilterCutoff0_Effect", base);

        std::array<qvl::VectorSpaceProcessor, 3> spaces {};
        for (size_t s = 0; s < 3; ++s)
        {
            spaces[s].output.x.fill (points[2 * s]);
            spaces[s].output.y.fill (points[2 * s + 1]);
        }

        // Going from 0 to 0.5 and back to 0 checks that the result after an amount is cleared
        // again matches the full sum.
        for (const auto amount : { 0.0f, 0.5f, 0.0f })
        {
            dispatchPlain (directors.hidden, "X_VectorSpace1Transform1_Lfo3", amount);
            dispatchPlain (directors.hidden, "FilterCutoff0_Effect_VectorSpace2Y", amount);

            auto monoSum = base;
            for (int k = 0; k < qvl::numMonoModulators; ++k)
                monoSum += (k == 6 ? amount : 0.0f) * mono[k];
            // The expected sum adds every source in the same order as the parameter, so its
            // rounding and signed zeros match the full sum. The clamp is then written as the same
            // pair of comparisons.
            const auto monoExpected = monoSum > 1.0f ? 1.0f : (monoSum > -1.0f ? monoSum : -1.0f);
            EXPECT_TRUE (sameBits (mono1.getModulatedValue (mono), monoExpected)) << base << " amount " << amount;

            auto polySum = base;
            for (size_t k = 0; k < 6; ++k)
                polySum += (k == 3 ? amount : 0.0f) * points[k];
            const auto polyExpected = polySum > 1.0f ? 1.0f : (polySum > 0.0f ? polySum : 0.0f);
            poly.computeModulatedValues (spaces.data());
            for (int v = 0; v < qvl::maxVoices; ++v)
                ASSERT_TRUE (sameBits (poly.getVoiceValue (v), polyExpected)) << base << " amount " << amount << " voice " << v;
        }
    }
}
