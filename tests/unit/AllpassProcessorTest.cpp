#include "EffectTestSupport.h"

#include "dsp/effects/AllpassProcessor.h"
#include "parameters/ParameterTextFunctions.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

using namespace qvl::effecttest;
using exl::dsp::AllpassFilter;
using qvl::AllpassProcessor;

namespace
{
constexpr double pi = 3.141592653589793;

// One slot's worth of objects and the slot's parameter set, as the engine keeps them.
struct AllpassSlot
{
    Directors directors;
    std::array<AllpassProcessor, 3> objects;
    std::unique_ptr<AllpassProcessor::Parameters> parameters;

    explicit AllpassSlot (int slot = 0, int instanceCount = 2, double sampleRate = 48000.0)
        : parameters (std::make_unique<AllpassProcessor::Parameters> (slot, directors.get()))
    {
        parameters->setInstances (objects.data(), instanceCount);
        for (auto& object : objects)
            object.prepare (sampleRate);
    }

    juce::String id (const char* word) const { return "Allpass" + juce::String (word) + "0_Effect"; }
};

double gOf (const AllpassFilter& filter)
{
    return filter.getStages().front().g.getTargetValue();
}
} // namespace

TEST (AllpassProcessor, DeclaresCutoffThenOrder)
{
    for (int slot = 0; slot < 3; ++slot)
    {
        Directors directors;
        AllpassProcessor::Parameters parameters (slot, directors.get());
        const auto digit = juce::String (slot);

        ASSERT_EQ (directors.visible.floats.size(), 1u);
        const auto& cutoff = directors.visible.floats[0];
        EXPECT_EQ (cutoff.identifier.toString(), "AllpassCutoff" + digit + "_Effect");
        EXPECT_EQ (cutoff.name, "AllpassCutoff" + digit);
        EXPECT_EQ (cutoff.defaultValue, 1.0f);
        EXPECT_EQ (cutoff.range.start, 0.0f);
        EXPECT_EQ (cutoff.range.end, 1.0f);
        EXPECT_EQ (textOf (cutoff, 1.0f), "20.0khz");
        EXPECT_EQ (textOf (cutoff, 0.0f), "00020hz");

        EXPECT_EQ (identifiersOf (directors.hidden.floats), depthIdentifiers ("AllpassCutoff" + digit));

        ASSERT_EQ (directors.visible.choices.size(), 1u);
        const auto& order = directors.visible.choices[0];
        EXPECT_EQ (order.identifier.toString(), "AllpassOrder" + digit + "_Effect");
        EXPECT_EQ (order.name, "AllpassOrder" + digit);
        EXPECT_EQ (order.defaultIndex, 0);
        EXPECT_EQ (order.choices, juce::StringArray ({ "1 Stage", "2 Stage", "3 Stage", "4 Stage" }));
        EXPECT_TRUE ((bool) order.valueCallback);

        EXPECT_EQ (parameters.instances, nullptr);
        EXPECT_EQ (parameters.instanceCount, 0u);
    }
}

// The index rounds to the nearest, so a saved "2 Stage" (0.333333 x 3) stays 2 stages.
TEST (AllpassProcessor, OrderRoundsToTheNearestIndex)
{
    const std::pair<float, int> cases[] = {
        { 0.0f, 1 }, { 1.0f, 2 }, { 2.0f, 3 }, { 3.0f, 4 },
        { 0.999999f, 2 }, { 1.9f, 3 }, { 2.4f, 3 }, { 0.49f, 1 },
        { -2.0f, 1 }, { 17.0f, 4 }, { std::numeric_limits<float>::quiet_NaN(), 1 },
    };

    for (const auto& [value, stages] : cases)
    {
        AllpassSlot slot;
        slot.directors.set (slot.id ("Order"), value);
        EXPECT_EQ (slot.objects[0].getFilter (0).getNumStages(), stages) << value;
        EXPECT_EQ (slot.objects[1].getFilter (15).getNumStages(), stages) << value;
    }
}

TEST (AllpassProcessor, StageMatchesJuceAllpass)
{
    using JuceCoefficients = juce::dsp::IIR::Coefficients<double>;

    for (const auto sampleRate : testSampleRates)
    {
        for (const auto cutoff : { 0.0f, 0.1f, 0.5f, 0.9f })
        {
            AllpassSlot slot (0, 1, sampleRate);
            slot.directors.set (slot.id ("Order"), 0.0f);
            slot.directors.set (slot.id ("Cutoff"), cutoff);
            Spaces spaces (1);
            slot.parameters->update (spaces.get());

            const auto frequency = (double) qvl::cutoffToFrequency (cutoff);
            if (frequency > exl::dsp::maxDesignFrequencyRatio * sampleRate)
                continue; // limited: DesignFrequencyIsLimited covers it

            auto& filter = slot.objects[0].getFilter (0);
            const auto& stage = filter.getStages()[0];
            const auto reference = JuceCoefficients::makeAllPass (sampleRate, frequency, 1.0 / std::sqrt (2.0));
            const auto* c = reference->getRawCoefficients();

            SCOPED_TRACE (juce::String (sampleRate) + " Hz, " + juce::String (frequency) + " Hz");
            EXPECT_TRUE (relativelyNear (stage.b0, c[0], 1e-6));
            EXPECT_TRUE (relativelyNear (stage.b1, c[1], 1e-6));
            EXPECT_TRUE (relativelyNear (stage.b2, c[2], 1e-6));
            EXPECT_TRUE (relativelyNear (stage.a1, c[3], 1e-6));
            EXPECT_TRUE (relativelyNear (stage.a2, c[4], 1e-6));
            // The allpass section's integrator gain is tan(pi f / fs).
            EXPECT_TRUE (relativelyNear (gOf (filter), std::tan (pi * frequency / sampleRate), 1e-8));

            juce::dsp::IIR::Filter<double> juceFilter (reference);
            double worst = 0.0;
            for (int i = 0; i < 4096; ++i)
            {
                const auto x = i == 0 ? 1.0f : 0.0f;
                worst = std::max (worst, std::abs ((double) filter.process (x) - juceFilter.processSample ((double) x)));
            }
            EXPECT_LT (worst, 2e-6);
        }
    }
}

TEST (AllpassProcessor, CutoffMapsTwentyHertzToTwentyKilohertz)
{
    struct Case
    {
        float cutoff;
        double frequency;
    };
    const Case cases[] = { { 0.0f, 20.0 }, { 0.0001f, 21.10 }, { 1.0f, 20000.0 } };

    for (const auto& c : cases)
    {
        AllpassSlot slot (0, 1, 48000.0);
        slot.directors.set (slot.id ("Order"), 0.0f);
        slot.directors.set (slot.id ("Cutoff"), c.cutoff);
        Spaces spaces (1);
        slot.parameters->update (spaces.get());

        const auto frequency = std::atan (gOf (slot.objects[0].getFilter (0))) * 48000.0 / pi;
        EXPECT_NEAR (frequency, c.frequency, 0.005) << c.cutoff;
    }
}

// The design frequency stays below Nyquist, so the 20 kHz default is stable
// at every rate (before, 22.05 to 40 kHz gave negative or infinite tangents).
TEST (AllpassProcessor, DesignFrequencyIsLimited)
{
    for (const auto sampleRate : { 22050.0, 32000.0, 40000.0, 44100.0, 48000.0, 96000.0 })
    {
        AllpassSlot slot (0, 1, sampleRate);
        slot.directors.set (slot.id ("Order"), 0.0f);
        slot.directors.set (slot.id ("Cutoff"), 1.0f);
        Spaces spaces (1);
        slot.parameters->update (spaces.get());

        const auto expected = std::min (20000.0, exl::dsp::maxDesignFrequencyRatio * sampleRate);
        const auto g = gOf (slot.objects[0].getFilter (0));
        EXPECT_GT (g, 0.0) << sampleRate;
        EXPECT_TRUE (relativelyNear (g, std::tan (pi * expected / sampleRate), 1e-9)) << sampleRate;
    }

    // Without a sample rate the design is not finite and is refused.
    const auto biquad = AllpassFilter::design (1000.0, 0.0);
    AllpassFilter filter;
    filter.setStageCount (1);
    EXPECT_FALSE (filter.setCoefficients (biquad));
    EXPECT_FALSE (filter.getStages()[0].hasCoefficients);
}

TEST (AllpassProcessor, SineAtTheCutoffKeepsItsLevelAndTurnsHalfAPerStage)
{
    // -180 degrees per stage: one or three stages invert the sine, two or four give it back.
    const double sampleRate = 48000.0;
    const float cutoff = 0.5f;
    const auto frequency = (double) qvl::cutoffToFrequency (cutoff);

    for (int stages = 1; stages <= 4; ++stages)
    {
        AllpassSlot slot (0, 1, sampleRate);
        slot.directors.set (slot.id ("Order"), (float) (stages - 1));
        slot.directors.set (slot.id ("Cutoff"), cutoff);
        Spaces spaces (1);
        slot.parameters->update (spaces.get());

        auto& filter = slot.objects[0].getFilter (0);
        const auto sign = stages % 2 == 1 ? -1.0 : 1.0;
        double worst = 0.0;

        for (int i = 0; i < 48000; ++i)
        {
            const auto x = std::sin (2.0 * pi * frequency * i / sampleRate);
            const auto y = (double) filter.process ((float) x);
            if (i >= 24000)
                worst = std::max (worst, std::abs (y - sign * x));
        }

        EXPECT_LT (worst, 1e-4) << stages;
    }
}

TEST (AllpassProcessor, UpdateWritesExactlyTheInstancesAndVoicesInUse)
{
    AllpassSlot slot (0, 2, 48000.0);
    slot.directors.set (slot.id ("Order"), 1.0f);
    slot.directors.set (slot.id ("Cutoff"), 0.5f);

    // Voice 1 sits further right in space 1, with a depth on VectorSpace1X: its own cutoff.
    slot.directors.set (slot.id ("Cutoff") + "_VectorSpace1X", 0.25f);
    Spaces spaces (3);
    spaces.spaces[0].output.x[1] = 1.0f;
    slot.parameters->update (spaces.get());

    const auto expectedG = [] (float cutoff) { return std::tan (pi * qvl::cutoffToFrequency (cutoff) / 48000.0); };

    for (int k = 0; k < 2; ++k)
    {
        for (int v = 0; v < 3; ++v)
        {
            const auto& filter = slot.objects[(size_t) k].getFilter (v);
            ASSERT_EQ (filter.getNumStages(), 2);
            for (const auto& stage : filter.getStages())
                EXPECT_TRUE (relativelyNear (stage.g.getTargetValue(), expectedG (v == 1 ? 0.75f : 0.5f), 1e-9)) << k << " " << v;
        }

        // Voices above the voice count are not designed.
        for (int v = 3; v < qvl::maxVoices; ++v)
            EXPECT_FALSE (slot.objects[(size_t) k].getFilter (v).getStages()[0].hasCoefficients) << v;
    }

    // The object beyond instanceCount is untouched: no stages, no coefficients.
    for (int v = 0; v < qvl::maxVoices; ++v)
        EXPECT_EQ (slot.objects[2].getFilter (v).getNumStages(), 0);

    // Only the voice values of this update were computed.
    EXPECT_FLOAT_EQ (slot.parameters->cutoff.getVoiceValue (1), 0.75f);
}

TEST (AllpassProcessor, OrderChangeKeepsStatesAndNeverAllocates)
{
    AllpassSlot slot (0, 1, 48000.0);
    slot.directors.set (slot.id ("Order"), 0.0f);
    slot.directors.set (slot.id ("Cutoff"), 0.3f);
    Spaces spaces (1);
    slot.parameters->update (spaces.get());

    auto& filter = slot.objects[0].getFilter (0);
    for (int i = 0; i < 100; ++i)
        filter.process (i % 3 == 0 ? 1.0f : -0.5f);

    const auto first = filter.getStages()[0];
    const auto* storage = filter.getStages().data();
    EXPECT_GE (filter.getStages().capacity(), 4u);

    slot.directors.set (slot.id ("Order"), 3.0f);
    ASSERT_EQ (filter.getNumStages(), 4);
    EXPECT_EQ (filter.getStages().data(), storage);
    EXPECT_EQ (filter.getStages()[0].s1, first.s1);
    EXPECT_EQ (filter.getStages()[0].s2, first.s2);

    for (int i = 1; i < 4; ++i)
    {
        const auto& added = filter.getStages()[(size_t) i];
        EXPECT_EQ (added.s1, 0.0);
        EXPECT_EQ (added.s2, 0.0);
        // The 5 ms glide from creation, and the first stage's coefficients already.
        EXPECT_EQ (added.g.getRampLength(), 240);
        EXPECT_EQ (added.g.getCurrentValue(), first.g.getCurrentValue());
        EXPECT_EQ (added.r.getTargetValue(), first.r.getTargetValue());
    }

    slot.directors.set (slot.id ("Order"), 0.0f);
    EXPECT_EQ (filter.getNumStages(), 1);
    EXPECT_EQ (filter.getStages()[0].s1, first.s1);
    slot.directors.set (slot.id ("Order"), 3.0f);
    EXPECT_EQ (filter.getStages().data(), storage);
}

// New stages have the 5 ms glide from the start, so a host that prepares once
// sounds like one that prepares twice.
TEST (AllpassProcessor, PreparingOnceOrTwiceSoundsTheSame)
{
    const auto render = [] (int prepares) {
        Directors directors;
        AllpassProcessor object;
        AllpassProcessor::Parameters parameters (0, directors.get());
        parameters.setInstances (&object, 1);

        for (int i = 0; i < prepares; ++i)
        {
            object.prepare (44100.0);
            // The first host prepare comes before the first block's dispatch.
            directors.set ("AllpassOrder0_Effect", 2.0f);
        }

        Spaces spaces (2);
        qvl::VoiceBuffers buffers;
        setUpVoices (buffers, 2, 256);
        std::vector<float> output;

        for (int block = 0; block < 40; ++block)
        {
            // A cutoff that jumps every block: glides or steps are audible in the output.
            directors.set ("AllpassCutoff0_Effect", block % 2 == 0 ? 0.2f : 0.8f);
            parameters.update (spaces.get());
            for (int v = 0; v < 2; ++v)
                for (int i = 0; i < 256; ++i)
                    buffers[v][i] = std::sin (0.05f * (float) (block * 256 + i));
            object.process (buffers);
            output.insert (output.end(), buffers[1], buffers[1] + 256);
        }

        return output;
    };

    const auto once = render (1);
    const auto twice = render (2);
    ASSERT_EQ (once.size(), twice.size());
    for (size_t i = 0; i < once.size(); ++i)
        ASSERT_EQ (once[i], twice[i]) << i;

    // And the cutoff glides: the first stage is still moving 100 samples after a jump.
    AllpassSlot slot (0, 1, 48000.0);
    Spaces spaces (1);
    slot.directors.set (slot.id ("Order"), 0.0f);
    slot.directors.set (slot.id ("Cutoff"), 0.2f);
    slot.parameters->update (spaces.get());
    slot.directors.set (slot.id ("Cutoff"), 0.8f);
    slot.parameters->update (spaces.get());
    auto& filter = slot.objects[0].getFilter (0);
    for (int i = 0; i < 100; ++i)
        filter.process (0.0f);
    EXPECT_TRUE (filter.getStages()[0].g.isSmoothing());
}

// Objects that come into use with a later prepare get the current Order at once.
TEST (AllpassProcessor, ObjectsThatComeIntoUseLaterGetTheCurrentOrder)
{
    AllpassSlot slot (0, 1, 48000.0);
    slot.directors.set (slot.id ("Order"), 2.0f);
    EXPECT_EQ (slot.objects[1].getFilter (0).getNumStages(), 0);

    slot.parameters->setInstances (slot.objects.data(), 2);
    EXPECT_EQ (slot.objects[1].getFilter (0).getNumStages(), 3);

    // The engine may also write the fields directly; update then brings them in line.
    slot.parameters->instanceCount = 3;
    Spaces spaces (1);
    slot.parameters->update (spaces.get());
    EXPECT_EQ (slot.objects[2].getFilter (0).getNumStages(), 3);
    EXPECT_EQ (slot.objects[2].getFilter (1).getNumStages(), 0); // voice 1 is not in use
}

TEST (AllpassProcessor, OneVoiceUsesOnlyFilterZero)
{
    AllpassSlot slot (0, 1, 48000.0);
    slot.directors.set (slot.id ("Order"), 0.0f);
    slot.directors.set (slot.id ("Cutoff"), 0.5f);
    Spaces spaces (1);
    slot.parameters->update (spaces.get());

    qvl::VoiceBuffers buffers;
    setUpVoices (buffers, 1, 64);
    std::fill (buffers[0], buffers[0] + 64, 0.5f);
    slot.objects[0].process (buffers);

    EXPECT_NE (slot.objects[0].getFilter (0).getStages()[0].s1, 0.0);
    EXPECT_EQ (slot.objects[0].getFilter (1).getStages()[0].s1, 0.0);
}

// A load shared between filters (the channels of a voice) gives every stage what loading it on
// its own gives, bit for bit: stages with the same history copy, others (another history,
// another biquad, a different glide length) load themselves.
TEST (AllpassProcessor, SharedLoadsEqualLoadingEachStageAlone)
{
    const auto loadAlone = [] (AllpassFilter& filter, const exl::dsp::Biquad& biquad) {
        exl::dsp::StateVariableCoefficients coefficients;
        ASSERT_TRUE (coefficients.computeFrom (biquad));
        for (auto& stage : filter.getStages())
            stage.applyCoefficients (biquad, coefficients);
    };

    std::array<AllpassFilter, 4> shared, alone;
    for (auto* set : { &shared, &alone })
    {
        for (size_t f = 0; f < set->size(); ++f)
        {
            auto& filter = (*set)[f];
            filter.setSampleRate (f == 3 ? 96000.0 : 48000.0);
            filter.setStageCount (4);
        }
    }

    // Filter 2 once took another design, so its glides differ from filter 0's.
    const auto early = AllpassFilter::design (5000.0, 48000.0);
    loadAlone (alone[2], early);
    AllpassFilter::Load once;
    shared[2].setCoefficients (early, [&] { exl::dsp::StateVariableCoefficients c; c.computeFrom (early); return c; }(), once);

    for (const auto frequency : { 300.0, 300.0, 1200.0, 80.0, 80.5, 15000.0 })
    {
        AllpassFilter::Load load;

        for (size_t f = 0; f < shared.size(); ++f)
        {
            // Filter 1 takes a design of its own within the same shared load.
            const auto biquad = AllpassFilter::design (f == 1 ? frequency * 1.5 : frequency, shared[f].getSampleRate());
            exl::dsp::StateVariableCoefficients coefficients;
            ASSERT_TRUE (coefficients.computeFrom (biquad));

            shared[f].setCoefficients (biquad, coefficients, load);
            loadAlone (alone[f], biquad);

            for (size_t k = 0; k < 4; ++k)
                EXPECT_TRUE (shared[f].getStages()[k].hasSameCoefficientsAs (alone[f].getStages()[k]))
                    << "filter " << f << ", stage " << k << ", " << frequency << " Hz";
        }

        // Half a glide between loads, so that some loads land on glides under way.
        for (size_t f = 0; f < shared.size(); ++f)
        {
            std::vector<float> a (120, 0.1f), b (120, 0.1f);
            shared[f].process (a.data(), (int) a.size());
            alone[f].process (b.data(), (int) b.size());
            EXPECT_EQ (0, std::memcmp (a.data(), b.data(), a.size() * sizeof (float)));
        }
    }
}

// The objects keep their voices in lanes across blocks, and a channel whose lanes are alike the
// first channel's copies its load. Whatever makes that layout stale (the voice count, an Order
// change, a second prepare, an outside look at a filter), leaves the slot idle for a while
// (another effect in the slot, bypass) or sets the channels apart must leave the output what
// filters of their own give, loaded and run one voice at a time, bit for bit.
TEST (AllpassProcessor, LanesKeptAcrossBlocksMatchFiltersRunAlone)
{
    constexpr int channels = 2;
    AllpassSlot slot (0, channels, 48000.0);
    slot.directors.set (slot.id ("Order"), 1.0f);
    slot.directors.set (slot.id ("Cutoff") + "_VectorSpace1X", 0.2f);
    Spaces spaces (16);
    for (size_t v = 0; v < 16; ++v)
        spaces.spaces[0].output.x[v] = (float) v / 16.0f;

    std::array<std::array<AllpassFilter, qvl::maxVoices>, channels> alone;
    for (auto& filters : alone)
    {
        for (auto& filter : filters)
        {
            filter.setSampleRate (48000.0);
            filter.setStageCount (slot.parameters->stageCount);
        }
    }

    const auto setOrder = [&] (float value) {
        slot.directors.set (slot.id ("Order"), value);
        for (auto& filters : alone)
            for (auto& filter : filters)
                filter.setStageCount (slot.parameters->stageCount);
    };

    struct Block
    {
        int length, voices;
        enum Event { none, idle, order4, order1, sameOrder, prepare, look, firstChannelOnly } event;
    };
    const Block blocks[] = {
        { 64, 16, Block::none }, { 1, 16, Block::none }, { 33, 16, Block::none }, { 128, 16, Block::order4 },
        { 7, 16, Block::none }, { 256, 5, Block::none }, { 32, 5, Block::none }, { 100, 5, Block::idle },
        { 64, 16, Block::none }, { 300, 16, Block::prepare }, { 32, 16, Block::look }, { 50, 1, Block::order1 },
        { 90, 1, Block::sameOrder }, { 32, 12, Block::idle }, { 128, 12, Block::none }, { 64, 12, Block::firstChannelOnly },
        { 200, 12, Block::none }, { 500, 16, Block::none },
    };

    qvl::VoiceBuffers buffers;
    int sample = 0;

    for (size_t b = 0; b < std::size (blocks); ++b)
    {
        const auto& block = blocks[b];
        SCOPED_TRACE ("block " + std::to_string (b));

        switch (block.event)
        {
            case Block::order4: setOrder (3.0f); break;
            case Block::order1: setOrder (0.0f); break;
            case Block::sameOrder: setOrder (0.0f); break;
            case Block::prepare:
                for (auto& object : slot.objects)
                    object.prepare (48000.0);
                for (auto& filters : alone)
                    for (auto& filter : filters)
                        filter.setSampleRate (48000.0);
                break;
            case Block::look: EXPECT_EQ (slot.objects[1].getFilter (3).getNumStages(), 4); break;
            case Block::idle:
            case Block::firstChannelOnly:
            case Block::none: break;
        }

        // The cutoff moves every block, so the glides run on through most of them.
        slot.directors.set (slot.id ("Cutoff"), 0.3f + 0.05f * (float) (b % 5));

        // Idle: the slot holds another effect or the processor is bypassed; nothing runs.
        if (block.event == Block::idle)
        {
            sample += block.length;
            continue;
        }

        slot.parameters->update (spaces.get(), block.voices);
        for (auto& filters : alone)
        {
            for (int v = 0; v < block.voices; ++v)
            {
                auto& filter = filters[(size_t) v];
                const auto value = slot.parameters->cutoff.getVoiceValue (v);
                filter.setCoefficients (AllpassFilter::design ((double) qvl::cutoffToFrequency (value), filter.getSampleRate()));
            }
        }

        setUpVoices (buffers, block.voices, block.length);

        // One channel alone: from here on the channels' glides differ, and each loads its own.
        for (int k = 0; k < (block.event == Block::firstChannelOnly ? 1 : channels); ++k)
        {
            std::vector<std::vector<float>> expected;
            for (int v = 0; v < block.voices; ++v)
            {
                auto& input = expected.emplace_back ((size_t) block.length);
                for (int i = 0; i < block.length; ++i)
                    input[(size_t) i] = 0.4f * std::sin (0.003f * (float) ((sample + i) * (v + 1)) + (float) k);
                std::copy (input.begin(), input.end(), buffers[v]);
                alone[(size_t) k][(size_t) v].process (input.data(), block.length);
            }

            slot.objects[(size_t) k].process (buffers);

            for (int v = 0; v < block.voices; ++v)
                ASSERT_EQ (std::memcmp (buffers[v], expected[(size_t) v].data(), (size_t) block.length * sizeof (float)), 0)
                    << "channel " << k << ", voice " << v;
        }

        sample += block.length;
    }

    for (int k = 0; k < channels; ++k)
    {
        for (int v = 0; v < qvl::maxVoices; ++v)
        {
            const auto& stages = slot.objects[(size_t) k].getFilter (v).getStages();
            const auto& expected = alone[(size_t) k][(size_t) v].getStages();
            ASSERT_EQ (stages.size(), expected.size());
            for (size_t s = 0; s < stages.size(); ++s)
            {
                EXPECT_TRUE (stages[s].hasSameCoefficientsAs (expected[s])) << k << " " << v << " " << s;
                EXPECT_EQ (0, std::memcmp (&stages[s].s1, &expected[s].s1, sizeof (double)));
                EXPECT_EQ (0, std::memcmp (&stages[s].s2, &expected[s].s2, sizeof (double)));
            }
        }
    }
}
