/*
 * Unit tests for BalanceProcessor and its Parameters, covering the declared parameters and their
 * text, the per-channel pan law, agreement with JUCE's balanced panner, the gain law, per-voice
 * pan modulation, and which objects and voices an update writes. Most tests build a BalanceSlot,
 * set visible values through its directors, and call update with a Spaces of some voice count.
 * They then process a buffer of constant samples on each object and read a late sample. Because
 * the slot's parameters are built for slot 0, BalanceSlot::set writes only identifiers ending in
 * "0_Effect".
 */
#include "EffectTestSupport.h"

#include "dsp/effects/BalanceProcessor.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>

using namespace qvl::effecttest;
using qvl::BalanceProcessor;

namespace
{
// Eleven objects with their channel index set as the engine does.
struct BalanceSlot
{
    Directors directors;
    // Each object gets its array index as its channel in the constructor, so objects[0] is channel
    // 0 and objects[10] is channel 10.
    std::array<BalanceProcessor, 11> objects;
    // Member order matters here: directors is declared before parameters, so it is constructed
    // first and already exists when the initializer hands directors.get() to the Parameters
    // constructor.
    std::unique_ptr<BalanceProcessor::Parameters> parameters;

    explicit BalanceSlot (int instanceCount = 2)
        : parameters (std::make_unique<BalanceProcessor::Parameters> (0, directors.get()))
    {
        for (size_t c = 0; c < objects.size(); ++c)
            objects[c].setChannel ((uint32_t) c);
        // Only the first instanceCount objects are linked. The
        // UpdateWritesExactlyTheInstancesAndVoicesInUse test shows that update leaves the rest
        // untouched.
        parameters->setInstances (objects.data(), instanceCount);
    }

    // For example, set ("Pan", 0.25f) writes 0.25 to "BalancePan0_Effect", the visible pan of slot
    // 0.
    void set (const char* word, float value) { directors.set ("Balance" + juce::String (word) + "0_Effect", value); }
};
} // namespace

// For each of slots 0 to 2 this checks several things. The two visible floats come pan first, then
// gain, and there are no choices. It checks the defaults and text of both floats. The hidden
// floats are pan's depth identifiers followed by gain's. No instance is linked before
// setInstances.
TEST (Balance, DeclaresPanThenGain)
{
    for (int slot = 0; slot < 3; ++slot)
    {
        Directors directors;
        BalanceProcessor::Parameters parameters (slot, directors.get());
        const auto digit = juce::String (slot);

        EXPECT_EQ (identifiersOf (directors.visible.floats),
                   juce::StringArray ("BalancePan" + digit + "_Effect", "BalanceGain" + digit + "_Effect"));
        EXPECT_TRUE (directors.visible.choices.empty());

        const auto& pan = directors.visible.floats[0];
        EXPECT_EQ (pan.name, "BalancePan" + digit);
        EXPECT_EQ (pan.defaultValue, 0.5f);
        // The text maps the 0..1 value to -100..100 percent: 0.25 gives -50, shown as "-050%". A
        // non-negative value gets a leading space so every string has the same width.
        EXPECT_EQ (textOf (pan, 0.5f), " 000%");
        EXPECT_EQ (textOf (pan, 0.0f), "-100%");
        EXPECT_EQ (textOf (pan, 1.0f), " 100%");
        EXPECT_EQ (textOf (pan, 0.25f), "-050%");

        const auto& gain = directors.visible.floats[1];
        EXPECT_EQ (gain.name, "BalanceGain" + digit);
        EXPECT_EQ (gain.defaultValue, 0.8f);
        // The gain text has three digits and no sign, so the default 0.8 reads "080%".
        EXPECT_EQ (textOf (gain, 0.8f), "080%");

        auto depths = depthIdentifiers ("BalancePan" + digit);
        depths.addArray (depthIdentifiers ("BalanceGain" + digit));
        EXPECT_EQ (identifiersOf (directors.hidden.floats), depths);

        EXPECT_EQ (parameters.instances, nullptr);
        EXPECT_EQ (parameters.instanceCount, 0u);
    }
}

TEST (Balance, PanLawOfThePart)
{
    struct Row
    {
        float value, left, right;
    };
    // Each row gives the pan value and the left and right factors it should produce. A gain of 0.8
    // is unity (see GainLaw), so an input of 1 comes out as the factor itself. At 0.25 the left
    // side stays at 1 and the right drops to 0.5.
    const Row rows[] = { { 0.0f, 1.0f, 0.0f }, { 0.25f, 1.0f, 0.5f }, { 0.5f, 1.0f, 1.0f }, { 0.75f, 0.5f, 1.0f }, { 1.0f, 0.0f, 1.0f } };

    for (const auto& row : rows)
    {
        // All eleven objects are linked so that update reaches every channel checked below.
        BalanceSlot slot (11);
        slot.set ("Pan", row.value);
        slot.set ("Gain", 0.8f);
        Spaces spaces (1);
        slot.parameters->update (spaces.get());

        for (size_t c = 0; c < 11; ++c)
        {
            qvl::VoiceBuffers buffers;
            setUpVoices (buffers, 1, 8);
            std::fill (buffers[0], buffers[0] + 8, 1.0f);
            slot.objects[c].process (buffers);
            // Channel 0 follows the left law; every other channel, 2 to 10 included, the right.
            EXPECT_FLOAT_EQ (buffers[0][7], c == 0 ? row.left : row.right) << row.value << " channel " << c;
        }
    }
}

// The law is JUCE's balanced panner rule.
TEST (Balance, MatchesJucesBalancedPanner)
{
    juce::dsp::Panner<float> panner;
    panner.setRule (juce::dsp::PannerRule::balanced);
    panner.prepare ({ 48000.0, 1, 2 });

    for (int i = 0; i <= 40; ++i)
    {
        // i from 0 to 40 steps the pan from -1 to 1 in 0.05 increments, 41 points in all. This is
        // the same -1..1 scale that leftFactor and rightFactor take.
        const auto pan = -1.0f + 0.05f * (float) i;
        panner.setPan (pan);
        panner.reset(); // no glide towards the new pan

        juce::AudioBuffer<float> stereo (2, 1);
        stereo.setSample (0, 0, 1.0f);
        stereo.setSample (1, 0, 1.0f);
        juce::dsp::AudioBlock<float> block (stereo);
        panner.process (juce::dsp::ProcessContextReplacing<float> (block));

        EXPECT_NEAR (BalanceProcessor::leftFactor (pan), stereo.getSample (0, 0), 1e-6f) << pan;
        EXPECT_NEAR (BalanceProcessor::rightFactor (pan), stereo.getSample (1, 0), 1e-6f) << pan;
    }
}

// Each pair is a gain value and the factor it gives at centre pan. The factor is gain / 0.8, so
// 0.8 is unity, 1.0 gives 1.25 and 0.4 gives 0.5. Both voices are scaled alike, negative samples
// included.
TEST (Balance, GainLaw)
{
    const std::pair<float, float> cases[] = { { 0.8f, 1.0f }, { 1.0f, 1.25f }, { 0.0f, 0.0f }, { 0.4f, 0.5f } };

    for (const auto& [gain, factor] : cases)
    {
        BalanceSlot slot (2);
        slot.set ("Pan", 0.5f);
        slot.set ("Gain", gain);
        Spaces spaces (2);
        slot.parameters->update (spaces.get());

        for (size_t c = 0; c < 2; ++c)
        {
            qvl::VoiceBuffers buffers;
            setUpVoices (buffers, 2, 4);
            std::fill (buffers[0], buffers[0] + 4, 0.5f);
            std::fill (buffers[1], buffers[1] + 4, -0.25f);
            slot.objects[c].process (buffers);
            EXPECT_FLOAT_EQ (buffers[0][3], 0.5f * factor) << gain;
            EXPECT_FLOAT_EQ (buffers[1][3], -0.25f * factor) << gain;
        }
    }
}

TEST (Balance, OppositeVoicesOnAStereoBuffer)
{
    BalanceSlot slot (2);
    slot.set ("Pan", 0.5f);
    slot.set ("Gain", 0.8f);
    // This sets the pan's depth for VectorSpace1X, which update reads from spaces[0]. Base 0.5
    // plus depth 0.5 times x = -1 or 1 matches the expected outputs for pan values 0 and 1 in the
    // PanLawOfThePart table.
    slot.directors.set ("BalancePan0_Effect_VectorSpace1X", 0.5f);

    Spaces spaces (2);
    spaces.spaces[0].output.x[0] = -1.0f; // voice 0 hard left
    spaces.spaces[0].output.x[1] = 1.0f;  // voice 1 hard right
    slot.parameters->update (spaces.get());

    for (size_t c = 0; c < 2; ++c)
    {
        qvl::VoiceBuffers buffers;
        setUpVoices (buffers, 2, 4);
        std::fill (buffers[0], buffers[0] + 4, 1.0f);
        std::fill (buffers[1], buffers[1] + 4, 1.0f);
        slot.objects[c].process (buffers);
        // Channel 0 follows the left law, so it keeps voice 0 (hard left) and silences voice 1.
        // Channel 1 does the opposite.
        EXPECT_EQ (buffers[0][0], c == 0 ? 1.0f : 0.0f);
        EXPECT_EQ (buffers[1][0], c == 0 ? 0.0f : 1.0f);
    }
}

// With two instances linked and three voices in use, only voices 0 to 2 of objects 0 and 1 are
// written. Every other entry keeps its zero from construction.
TEST (Balance, UpdateWritesExactlyTheInstancesAndVoicesInUse)
{
    BalanceSlot slot (2);
    slot.set ("Pan", 0.75f);
    slot.set ("Gain", 0.6f);
    Spaces spaces (3);
    slot.parameters->update (spaces.get());

    for (size_t k = 0; k < 2; ++k)
    {
        for (size_t v = 0; v < 3; ++v)
        {
            // The stored pan is bipolar: the value 0.75 becomes 0.75 * 2 - 1 = 0.5. The stored
            // gain is the raw value 0.6.
            EXPECT_EQ (slot.objects[k].pan[v], 0.5f);
            EXPECT_EQ (slot.objects[k].gain[v], 0.6f);
        }
        for (size_t v = 3; v < (size_t) qvl::maxVoices; ++v)
        {
            EXPECT_EQ (slot.objects[k].pan[v], 0.0f);
            EXPECT_EQ (slot.objects[k].gain[v], 0.0f);
        }
    }

    for (size_t k = 2; k < 11; ++k)
        for (size_t v = 0; v < (size_t) qvl::maxVoices; ++v)
            EXPECT_EQ (slot.objects[k].gain[v], 0.0f);
}

// Every voice of a default-constructed object has gain 0, so processing before the first update
// gives silence.
TEST (Balance, NewObjectsAreSilentUntilUpdated)
{
    BalanceProcessor object;
    EXPECT_EQ (object.getChannel(), 0u);
    for (size_t v = 0; v < (size_t) qvl::maxVoices; ++v)
    {
        EXPECT_EQ (object.pan[v], 0.0f);
        EXPECT_EQ (object.gain[v], 0.0f);
    }

    // A NaN pan gives silence rather than NaN samples.
    EXPECT_EQ (BalanceProcessor::leftFactor (std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ (BalanceProcessor::rightFactor (std::numeric_limits<float>::quiet_NaN()), 0.0f);
}
