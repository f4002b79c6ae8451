/*
 * Tests the distortion effect. They cover the six IDistortionType curves on single samples, the
 * gain compensation tables and their interpolation, mix blending and the stateful sample-and-hold.
 * They also cover DistortionProcessor and its Parameters, which pass values on to the linked
 * instances and their per-voice amount and mix arrays. makeType maps an index to a type in the
 * order of the choice list, processOne runs one sample in place, and DistortionSlot bundles
 * directors, three processors and a Parameters object linked to the first instanceCount of them.
 * The last tests require rounding bit-identical to std::round and hash the full output of every
 * type against stored values.
 */
#include "EffectTestSupport.h"

#include "dsp/effects/DistortionProcessor.h"
#include "dsp/kit/SafeMath.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

using namespace qvl::effecttest;
using qvl::DistortionProcessor;
using qvl::DistortionTypeId;

namespace
{
// The case order matches the choice list checked in DeclaresAmountMixAndType. Every other index,
// negatives included, yields Rectify.
std::unique_ptr<qvl::IDistortionType> makeType (int index)
{
    switch (index)
    {
        case 0: return std::make_unique<qvl::BitCrush>();
        case 1: return std::make_unique<qvl::SampleAndHold>();
        case 2: return std::make_unique<qvl::SoftClip>();
        case 3: return std::make_unique<qvl::HardClip>();
        case 4: return std::make_unique<qvl::Sine>();
        default: return std::make_unique<qvl::Rectify>();
    }
}

float processOne (qvl::IDistortionType& type, float x, float amount, float mix)
{
    // process works in place, so the by-value copy x carries the result back.
    type.process (&x, 1, amount, mix);
    return x;
}

struct DistortionSlot
{
    Directors directors;
    std::array<DistortionProcessor, 3> objects;
    // directors is declared first and therefore constructed first. That lets the initializer build
    // Parameters from directors.get().
    std::unique_ptr<DistortionProcessor::Parameters> parameters;

    explicit DistortionSlot (int instanceCount = 2)
        : parameters (std::make_unique<DistortionProcessor::Parameters> (0, directors.get()))
    {
        // Only the first instanceCount of the three objects are linked. The rest show what
        // unlinked objects keep.
        parameters->setInstances (objects.data(), instanceCount);
    }

    // For example, set ("Type", 3) sets "DistortionType0_Effect".
    void set (const char* word, float value) { directors.set ("Distortion" + juce::String (word) + "0_Effect", value); }
};
} // namespace

TEST (Distortion, DeclaresAmountMixAndType)
{
    for (int slot = 0; slot < 3; ++slot)
    {
        Directors directors;
        DistortionProcessor::Parameters parameters (slot, directors.get());
        const auto digit = juce::String (slot);

        EXPECT_EQ (identifiersOf (directors.visible.floats),
                   juce::StringArray ("DistortionAmount" + digit + "_Effect", "DistortionMix" + digit + "_Effect"));

        for (const auto& spec : directors.visible.floats)
        {
            EXPECT_EQ (spec.defaultValue, 0.5f);
            EXPECT_EQ (spec.name + "_Effect", spec.identifier.toString());
            EXPECT_EQ (textOf (spec, 0.5f), "050%");
            EXPECT_EQ (textOf (spec, 1.0f), "100%");
        }

        // The hidden floats are the depth identifiers of Amount followed by those of Mix, in that
        // order.
        auto depths = depthIdentifiers ("DistortionAmount" + digit);
        depths.addArray (depthIdentifiers ("DistortionMix" + digit));
        EXPECT_EQ (identifiersOf (directors.hidden.floats), depths);

        ASSERT_EQ (directors.visible.choices.size(), 1u);
        const auto& type = directors.visible.choices[0];
        EXPECT_EQ (type.identifier.toString(), "DistortionType" + digit + "_Effect");
        EXPECT_EQ (type.name, "DistortionType" + digit);
        EXPECT_EQ (type.defaultIndex, 0);
        EXPECT_EQ (type.choices, juce::StringArray ({ " Bitcrush", " Sample And Hold", " Soft Clip", " Hard Clip", " Sine", " Rectify" }));

        // A fresh Parameters points at no instances until setInstances is called.
        EXPECT_EQ (parameters.instances, nullptr);
        EXPECT_EQ (parameters.instanceCount, 0u);
    }
}

TEST (Distortion, GainTables)
{
    struct Entry
    {
        size_t index;
        float sine;
    };
    // Exact equality pins the stored table floats. Index 100 is the last entry, the one amount 1
    // reads.
    const Entry sine[] = { { 0, 1.00396f }, { 1, 0.677059f }, { 12, 0.175932f }, { 13, 0.169028f }, { 50, 0.169014f }, { 99, 0.170731f }, { 100, 0.173226f } };
    for (const auto& e : sine)
        EXPECT_EQ (qvl::sineGainTable[e.index], e.sine) << e.index;

    const std::pair<size_t, float> rectify[] = { { 0, 1.0f }, { 1, 0.671136f }, { 10, 0.169488f }, { 19, 0.0969918f }, { 50, 0.0392149f }, { 100, 0.0199988f } };
    for (const auto& [index, value] : rectify)
        EXPECT_EQ (qvl::rectifyGainTable[index], value) << index;

    for (size_t i = 0; i < qvl::rectifyGainTable.size(); ++i)
        EXPECT_TRUE (relativelyNear (qvl::rectifyGainTable[i], 1.0 / (1.0 + 0.49 * (double) i), 0.000064)) << i;

    EXPECT_EQ (qvl::getGainTable (4), &qvl::sineGainTable);
    EXPECT_EQ (qvl::getGainTable (5), &qvl::rectifyGainTable);
    // Types with no table, such as bit crush at index 0, get nullptr.
    EXPECT_EQ (qvl::getGainTable (0), nullptr);
}

TEST (Distortion, GainLookupInterpolates)
{
    EXPECT_EQ (qvl::gainCompensation (4, 0.5f), 0.169014f);
    EXPECT_EQ (qvl::gainCompensation (4, 0.0f), 1.00396f);
    EXPECT_EQ (qvl::gainCompensation (4, 1.0f), 0.173226f);
    // The table position is 100 · amount, so 0.125 lands at 12.5, halfway between entries 12 and
    // 13.
    EXPECT_FLOAT_EQ (qvl::gainCompensation (4, 0.125f), 0.5f * (0.175932f + 0.169028f));
    EXPECT_EQ (qvl::gainCompensation (5, 1.0f), 0.0199988f);

    // Never beyond the upper entry, and clamped amounts (NaN gives 0).
    for (int i = 0; i < 1000; ++i)
    {
        const auto amount = (float) i / 1000.0f;
        // The result must lie between the two entries that bracket position 100 · amount, and
        // never overshoot either.
        const auto t = 100.0f * amount;
        const auto lower = qvl::sineGainTable[(size_t) std::floor (t)];
        const auto upper = qvl::sineGainTable[(size_t) std::ceil (t)];
        const auto g = qvl::gainCompensation (qvl::sineGainTable, amount);
        EXPECT_GE (g, std::min (lower, upper)) << amount;
        EXPECT_LE (g, std::max (lower, upper)) << amount;
    }

    EXPECT_EQ (qvl::gainCompensation (4, 2.0f), 0.173226f);
    EXPECT_EQ (qvl::gainCompensation (4, -1.0f), 1.00396f);
    // Out-of-range amounts clamp to the ends, and NaN is treated as 0, giving the first entry.
    EXPECT_EQ (qvl::gainCompensation (4, std::numeric_limits<float>::quiet_NaN()), 1.00396f);
}

// The published edge cases, plus the curves at a few points (mix 1: the wet part only).
TEST (Distortion, CurvesAtThePublishedPoints)
{
    struct Case
    {
        int type;
        float x, amount, expected;
    };
    // The soft clip and sine cases use a drive of 49 · amount + 1. Soft clip also uses an output
    // scale of 3 · amount + 1, so amount 0.2 gives 10.8 and 1.6. At amount 1, hard clip turns 0.01
    // into 0.5 and 0.1 into 1.
    const Case cases[] = {
        { 0, 0.3f, 0.0f, 0.296875f },
        { 0, 0.3f, 1.0f, 0.25f },
        { 0, -0.3f, 1.0f, -0.25f },
        { 3, 0.1f, 1.0f, 1.0f },
        { 3, -0.1f, 1.0f, -1.0f },
        { 3, 0.01f, 1.0f, 0.5f },
        { 3, 0.5f, 0.0f, 0.5f },
        { 5, -0.4f, 0.0f, 0.4f },
        { 5, 0.01f, 1.0f, std::abs (50.0f * 0.01f) * 0.0199988f },
        { 4, 0.02f, 0.5f, std::sin (25.5f * 0.02f) * 0.169014f },
        { 2, 0.5f, 0.0f, std::tanh (0.5f) / std::pow (1.0f, 0.5f) },
        { 2, 0.5f, 1.0f, std::tanh (25.0f) * 4.0f / std::pow (50.0f, 0.5f) },
        { 2, -0.25f, 0.2f, std::tanh (10.8f * -0.25f) * 1.6f / std::pow (10.8f, 0.75f) },
    };

    for (const auto& c : cases)
    {
        auto type = makeType (c.type);
        EXPECT_FLOAT_EQ (processOne (*type, c.x, c.amount, 1.0f), c.expected) << c.type << " " << c.x << " " << c.amount;
    }
}

// Louder input than 1 no longer grows the soft clip's gain term exponentially.
TEST (Distortion, SoftClipStaysBoundedForLoudInput)
{
    qvl::SoftClip clip;
    for (const auto amount : { 0.0f, 0.3f, 1.0f })
    {
        // This is the largest output magnitude allowed. For example, amount 0.3 gives 1.9.
        const auto scale = 3.0f * amount + 1.0f;
        for (const auto x : { 1.0f, 2.0f, 10.0f, 1000.0f, 1.0e30f, -50.0f })
        {
            const auto y = processOne (clip, x, amount, 1.0f);
            EXPECT_TRUE (std::isfinite (y)) << x;
            EXPECT_LE (std::abs (y), scale) << x;
        }
        // |x| = 1 is where the old and new formulas meet.
        EXPECT_FLOAT_EQ (processOne (clip, 1.0f, amount, 1.0f), std::tanh (49.0f * amount + 1.0f) * scale);
    }
}

TEST (Distortion, MixZeroLeavesEveryTypeUnchanged)
{
    for (int t = 0; t < qvl::numDistortionTypes; ++t)
    {
        auto type = makeType (t);
        for (const auto amount : { 0.0f, 0.5f, 1.0f })
            for (const auto x : { -0.9f, -0.1f, 0.0f, 0.37f, 1.0f })
                EXPECT_EQ (processOne (*type, x, amount, 0.0f), x) << t;
    }
}

TEST (Distortion, MixBlendsDryAndWet)
{
    for (int t = 0; t < qvl::numDistortionTypes; ++t)
    {
        // The hold object's state carries from the first call into the second, so the first call's
        // wet value need not match the second call's.
        if (t == (int) DistortionTypeId::SampleAndHold)
            continue;

        auto type = makeType (t);
        const auto wet = processOne (*type, 0.3f, 0.4f, 1.0f);
        // The blend is dry · (1 - mix) + wet · mix. With mix 0.25, that is 75% of 0.3 plus a
        // quarter of the wet value.
        EXPECT_FLOAT_EQ (processOne (*type, 0.3f, 0.4f, 0.25f), 0.3f * 0.75f + wet * 0.25f) << t;
    }
}

TEST (Distortion, SampleAndHold)
{
    // Follows the input while the hold length is 0 or 1 (amounts below about 0.0596).
    for (const auto amount : { 0.0f, 0.03f, 0.059f })
    {
        qvl::SampleAndHold hold;
        // Each amount gets a fresh hold, so no state leaks between the three runs.
        std::vector<float> samples (100);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = (float) i * 0.01f;
        const auto input = samples;
        hold.process (samples.data(), (int) samples.size(), amount, 1.0f);
        EXPECT_EQ (samples, input) << amount;
    }

    // At amount 1 the held value changes every 32 samples, across calls.
    qvl::SampleAndHold hold;
    std::vector<float> output;
    // Twenty-sample blocks make the 32-sample hold periods straddle calls, so the counter and held
    // value must persist between process calls.
    for (int block = 0; block < 5; ++block)
    {
        std::vector<float> samples (20);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = (float) (block * 20 + (int) i);
        hold.process (samples.data(), 20, 1.0f, 1.0f);
        output.insert (output.end(), samples.begin(), samples.end());
    }

    for (size_t i = 0; i < output.size(); ++i)
    {
        // Sample 31 (the 32nd) is the first one held; before it the held value is 0.
        const auto expected = i < 31 ? 0.0f : (float) (31 + 32 * ((i - 31) / 32));
        EXPECT_EQ (output[i], expected) << i;
    }

    // Mix 0 still advances the hold.
    qvl::SampleAndHold quiet;
    std::vector<float> samples (40, 0.5f);
    quiet.process (samples.data(), 40, 1.0f, 0.0f);
    EXPECT_EQ (quiet.heldValue, 0.5f);
    // After 40 samples, one hold at the 32nd sample leaves the counter at 8, the same as when the
    // output is wet.
    EXPECT_EQ (quiet.counter, 40 - 32);
}

TEST (Distortion, NewObjectHoldsAllSixTypesWithBitCrushActive)
{
    DistortionProcessor object;
    // Index 0 is bit crush, the first entry of the choice list.
    EXPECT_EQ (object.getType(), 0);

    for (int v = 0; v < qvl::maxVoices; ++v)
    {
        EXPECT_NE (dynamic_cast<qvl::BitCrush*> (object.getTypeInstance (0, v)), nullptr);
        EXPECT_NE (dynamic_cast<qvl::SampleAndHold*> (object.getTypeInstance (1, v)), nullptr);
        EXPECT_NE (dynamic_cast<qvl::SoftClip*> (object.getTypeInstance (2, v)), nullptr);
        EXPECT_NE (dynamic_cast<qvl::HardClip*> (object.getTypeInstance (3, v)), nullptr);
        EXPECT_NE (dynamic_cast<qvl::Sine*> (object.getTypeInstance (4, v)), nullptr);
        EXPECT_NE (dynamic_cast<qvl::Rectify*> (object.getTypeInstance (5, v)), nullptr);
        EXPECT_EQ (object.amount[(size_t) v], 0.0f);
        EXPECT_EQ (object.mix[(size_t) v], 0.0f);
    }

    // An index past the six types yields nullptr.
    EXPECT_EQ (object.getTypeInstance (6, 0), nullptr);
}

// Rounding to the nearest index; an unknown index is ignored, never inserted.
TEST (Distortion, TypeCallbackRoundsAndIgnoresUnknownIndexes)
{
    // Values round to the nearest index. For example, 4.6 gives 5, 2.4 gives 2 and -0.4 gives 0.
    const std::pair<float, int> cases[] = {
        { 5.0f, 5 }, { 0.0f, 0 }, { 1.999998f, 2 }, { 0.999999f, 1 }, { 4.6f, 5 }, { 2.4f, 2 }, { -0.4f, 0 },
    };

    for (const auto& [value, type] : cases)
    {
        DistortionSlot slot (2);
        // The type is set to 3 first, so an ignored value visibly leaves 3 in place.
        slot.set ("Type", 3.0f);
        slot.set ("Type", value);
        EXPECT_EQ (slot.objects[0].getType(), type) << value;
        EXPECT_EQ (slot.objects[1].getType(), type) << value;
        EXPECT_EQ (slot.objects[2].getType(), 0) << value; // beyond instanceCount
    }

    // Values that round outside 0 to 5, and NaN, must leave both the linked objects and the stored
    // typeIndex at 3.
    for (const auto value : { 6.0f, 5.5f, -0.5f, -3.0f, 1.0e9f, std::numeric_limits<float>::quiet_NaN() })
    {
        DistortionSlot slot (2);
        slot.set ("Type", 3.0f);
        slot.set ("Type", value);
        EXPECT_EQ (slot.objects[0].getType(), 3) << value;
        EXPECT_EQ (slot.parameters->typeIndex, 3) << value;
    }
}

TEST (Distortion, UpdateWritesExactlyTheInstancesAndVoicesInUse)
{
    DistortionSlot slot (2);
    slot.set ("Amount", 0.25f);
    slot.set ("Mix", 0.75f);
    // Depth 1 on the X axis of VectorSpace3, which is spaces[2] here, lets voice 2's offset of
    // -0.5 lower its mix from 0.75 to 0.25.
    slot.directors.set ("DistortionMix0_Effect_VectorSpace3X", 1.0f);

    Spaces spaces (3);
    spaces.spaces[2].output.x[2] = -0.5f; // voice 2's mix: 0.25
    // Three voices are in use. Voices 3 and above, and the unlinked third object, must keep 0.
    slot.parameters->update (spaces.get());

    for (size_t k = 0; k < 2; ++k)
    {
        for (size_t v = 0; v < 3; ++v)
        {
            EXPECT_EQ (slot.objects[k].amount[v], 0.25f);
            EXPECT_EQ (slot.objects[k].mix[v], v == 2 ? 0.25f : 0.75f);
        }
        for (size_t v = 3; v < (size_t) qvl::maxVoices; ++v)
        {
            EXPECT_EQ (slot.objects[k].amount[v], 0.0f);
            EXPECT_EQ (slot.objects[k].mix[v], 0.0f);
        }
    }

    for (size_t v = 0; v < (size_t) qvl::maxVoices; ++v)
        EXPECT_EQ (slot.objects[2].amount[v], 0.0f);

    // Objects linked later take the current type.
    slot.set ("Type", 4.0f);
    // Linking later must apply the type chosen earlier, not the default bit crush.
    slot.parameters->setInstances (slot.objects.data(), 3);
    EXPECT_EQ (slot.objects[2].getType(), 4);
}

// The channels' objects of a voice share its bit crush step; each channel still crushes as a
// fresh object of its own would, through moving and repeated amounts, type switches and voice
// counts that grow and shrink.
TEST (Distortion, ChannelsSharingTheCrushStepMatchObjectsAlone)
{
    DistortionSlot slot (3);
    slot.set ("Mix", 0.8f);
    // Depth 0.5 on space 0's X makes the amount differ per voice, so voices sharing a channel see
    // different crush settings.
    slot.directors.set ("DistortionAmount0_Effect_VectorSpace1X", 0.5f);

    // The reference is an independent BitCrush per channel and voice, with no shared state.
    std::array<std::array<qvl::BitCrush, qvl::maxVoices>, 3> alone;
    juce::Random random (5);
    constexpr int length = 16;

    struct Block
    {
        float amount, point;
        int voices, type;
    };
    // The blocks repeat amounts, nudge them, grow the voice count from 4 to 6, switch to soft clip
    // (type 2) for one block, shrink to 2 and grow back, and hit amount 0 and 1.
    const Block blocks[] = { { 0.3f, 0.1f, 4, 0 }, { 0.3f, 0.1f, 4, 0 }, { 0.31f, -0.2f, 4, 0 }, { 0.9f, 0.7f, 6, 0 },
                             { 0.2f, 0.0f, 6, 2 }, { 0.5f, 0.3f, 2, 0 }, { 0.5f, 0.3f, 5, 0 }, { 0.0f, -1.0f, 3, 0 },
                             { 1.0f, 1.0f, 3, 0 } };

    for (const auto& block : blocks)
    {
        slot.set ("Amount", block.amount);
        slot.set ("Type", (float) block.type);
        Spaces spaces (block.voices);
        spaces.spaces[0].output.count = (uint64_t) block.voices;
        for (int v = 0; v < block.voices; ++v)
            spaces.spaces[0].output.x[(size_t) v] = block.point * (float) (v + 1) / (float) block.voices;
        slot.parameters->update (spaces.get());

        for (size_t k = 0; k < 3; ++k)
        {
            qvl::VoiceBuffers buffers;
            setUpVoices (buffers, block.voices, length);
            std::vector<std::vector<float>> expected ((size_t) block.voices);

            for (int v = 0; v < block.voices; ++v)
            {
                for (int i = 0; i < length; ++i)
                    buffers[v][i] = random.nextFloat() * 2.0f - 1.0f;
                expected[(size_t) v].assign (buffers[v], buffers[v] + length);
                // The reference runs only for bit crush blocks. It reads the amount and mix back
                // from the object after update, so both sides use identical values.
                if (block.type == 0)
                    alone[k][(size_t) v].process (expected[(size_t) v].data(), length, slot.objects[k].amount[(size_t) v],
                                                  slot.objects[k].mix[(size_t) v]);
            }

            slot.objects[k].process (buffers);

            for (int v = 0; v < block.voices && block.type == 0; ++v)
                EXPECT_EQ (std::memcmp (buffers[v], expected[(size_t) v].data(), sizeof (float) * length), 0)
                    << "channel " << k << ", voice " << v << ", amount " << block.amount;
        }
    }
}

TEST (Distortion, ProcessUsesEachVoicesAmountAndMix)
{
    DistortionProcessor object;
    object.setType ((int) DistortionTypeId::HardClip);
    // Every voice is cleared before two are set, so the other voices cannot affect the result.
    object.amount = {};
    object.mix = {};
    object.amount[0] = 1.0f;
    object.mix[0] = 1.0f;
    object.amount[1] = 1.0f;
    object.mix[1] = 0.0f;

    qvl::VoiceBuffers buffers;
    setUpVoices (buffers, 2, 4);
    std::fill (buffers[0], buffers[0] + 4, 0.1f);
    std::fill (buffers[1], buffers[1] + 4, 0.1f);
    object.process (buffers);

    // Voice 0 at amount 1 clips 0.1 up to 1. Voice 1 at mix 0 passes 0.1 unchanged.
    EXPECT_EQ (buffers[0][3], 1.0f);
    EXPECT_EQ (buffers[1][3], 0.1f);
}

TEST (Distortion, SwitchingTypesKeepsTheHoldState)
{
    DistortionProcessor object;
    object.setType ((int) DistortionTypeId::SampleAndHold);
    object.amount.fill (1.0f);
    object.mix.fill (1.0f);

    std::vector<float> samples (40, 0.5f);
    // Forty samples at amount 1 leave the held value at 0.5 and the counter at 8.
    object.processVoice (0, samples.data(), 40);

    object.setType ((int) DistortionTypeId::Sine);
    // The Sine pass must leave the hold instance alone. A counter of 8 rather than 16 confirms it
    // was not advanced.
    object.processVoice (0, samples.data(), 40);
    object.setType ((int) DistortionTypeId::SampleAndHold);

    const auto* hold = dynamic_cast<qvl::SampleAndHold*> (object.getTypeInstance (1, 0));
    ASSERT_NE (hold, nullptr);
    EXPECT_EQ (hold->heldValue, 0.5f);
    EXPECT_EQ (hold->counter, 8);
}

TEST (Distortion, BitCrushRoundsExactlyAsTheLibraryDoes)
{
    // Comparing bit patterns makes signed zeros and every rounding detail count.
    const auto same = [] (float x) {
        const auto expected = std::round (x);
        const auto actual = qvl::roundHalfAwayFromZero (x);
        // A signalling NaN may stay signalling; no arithmetic makes one.
        if (std::isnan (x))
            return std::isnan (actual) && std::signbit (actual) == std::signbit (x);
        uint32_t a, b;
        std::memcpy (&a, &expected, sizeof (a));
        std::memcpy (&b, &actual, sizeof (b));
        return a == b;
    };

    const float edges[] = { 0.0f, -0.0f, 0.5f, -0.5f, 1.5f, 2.5f, -2.5f, 0.49999997f, -0.49999997f, 0.50000006f,
                            1.0e-45f, -1.0e-45f, 8388607.5f, -8388607.5f, 8388608.0f, 16777215.0f, 2147483648.0f,
                            4.0e9f, -4.0e9f, std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN() };
    for (const auto x : edges)
        EXPECT_TRUE (same (x)) << x;

    // A spread over every exponent and sign, and every half below 2^12 with its neighbours.
    for (uint64_t bits = 0; bits <= 0xffffffffu; bits += 4093u)
    {
        float x;
        const auto b = (uint32_t) bits;
        std::memcpy (&x, &b, sizeof (x));
        ASSERT_TRUE (same (x)) << x;
    }

    // Halves from -4095.5 to 4095.5 are checked, each with the next float on either side.
    for (int k = -4096; k < 4096; ++k)
    {
        const auto half = (float) k + 0.5f;
        for (const auto x : { std::nextafter (half, -1.0e9f), half, std::nextafter (half, 1.0e9f) })
            ASSERT_TRUE (same (x)) << x;
    }
}

// Every type over noise at several levels, the halfway points of the coarsest and finest bit
// crush steps with their neighbours, and non-finite, huge and tiny samples, at a table of
// amounts and mixes (hostile ones too): the output hashes as checked in. Faster loops must
// keep it bit for bit.
TEST (Distortion, OutputIsAsCheckedIn)
{
    std::vector<float> input;
    for (int i = 0; i < 600; ++i)
        input.push_back (hashNoise (i) * (i < 200 ? 0.25f : (i < 400 ? 1.0f : 12.0f)));

    for (const auto steps : { 4.0f, 64.0f })
        for (int k = -260; k <= 260; k += 3)
        {
            // For example, k = 1 with 4 steps gives 1.5 / 4 = 0.375.
            const auto tie = ((float) k + 0.5f) / steps;
            input.insert (input.end(), { std::nextafter (tie, -1.0e9f), tie, std::nextafter (tie, 1.0e9f) });
        }

    const auto inf = std::numeric_limits<float>::infinity();
    input.insert (input.end(), { 0.0f, -0.0f, 1.0e-45f, -1.0e-45f, 1.0e-39f, 131072.0f, -131072.5f, 2.0e7f, -3.0e9f,
                                 std::numeric_limits<float>::max(), inf, -inf, std::numeric_limits<float>::quiet_NaN(), 0.5f });

    const auto nan = std::numeric_limits<float>::quiet_NaN();
    // The amount and mix tables include negative values, values above 1, and NaN.
    const float amounts[] = { 0.0f, 0.25f, 0.5f, 0.932719f, 1.0f, -3.0f, nan };
    const float mixes[] = { 0.0f, 0.3f, 0.612594f, 1.0f, 2.0f, nan };
    // There is one stored hash per type, in type-index order.
    const uint64_t expected[] = { 0x53ac88de5db05987ull, 0x23c2ab282eff127dull, 0x7a525a958d8654faull,
                                  0xaa70f1ad3c0285d9ull, 0x429e6089deedf07bull, 0x1d9c2b6f557dd780ull };

    for (int type = 0; type < qvl::numDistortionTypes; ++type)
    {
        SampleHash hash;
        DistortionProcessor object;
        object.setType (type);

        for (const auto amount : amounts)
            for (const auto mix : mixes)
            {
                // Odd lengths and offsets: the loops' remainders and unaligned starts.
                auto samples = input;
                object.amount[0] = amount;
                object.mix[0] = mix;
                // Sample 0 is never processed, and the two calls of 333 samples and the remainder
                // start at odd offsets. The object is not reset, so state carries across calls and
                // across the amount-mix pairs.
                object.processVoice (0, samples.data() + 1, 333);
                object.processVoice (0, samples.data() + 334, (int) samples.size() - 334);
                // The whole buffer is hashed, including the untouched first sample, and hashes
                // accumulate over all 42 amount-mix pairs.
                hash.add (samples.data(), (int) samples.size());
            }

        // On failure, the message names the type and prints the current hash in hex.
        EXPECT_EQ (hash.get(), expected[type]) << qvl::distortionTypeNames[type] << std::hex << " now 0x" << hash.get();
    }
}
