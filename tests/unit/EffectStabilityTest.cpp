// Every type and option of the allpass, filter, distortion and balance effects, at 22.05,
// 44.1, 48, 96 and 192 kHz, with the main control at 0 and at 1: ten seconds of noise stay
// finite and bounded, and ten seconds of silence after an impulse stay finite and die away.

#include "EffectTestSupport.h"

#include "dsp/effects/AllpassProcessor.h"
#include "dsp/effects/BalanceProcessor.h"
#include "dsp/effects/DistortionProcessor.h"
#include "dsp/effects/FilterProcessor.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <memory>

using namespace qvl::effecttest;

namespace
{
// Two voices are used so that voice 1 can be moved away from voice 0 on vector space 1.
constexpr int numVoices = 2;
constexpr int blockSize = 512;

// One effect object of channel 1 (channel 0 for the balance's left law) and its slot's
// parameter set, driven the way the block callback drives them.
class Rig
{
public:
    virtual ~Rig() = default;
    virtual void prepare (double sampleRate) = 0;
    // Choice callbacks first, then the continuous values, as the block-start dispatch does.
    virtual void configure (int option, float control) = 0;
    virtual void update (const qvl::VectorSpaceProcessor* spaces) = 0;
    virtual void process (qvl::VoiceBuffers& buffers) = 0;

    // Every hidden float whose id ends in _VectorSpace1X is set to the same depth, which gives
    // each continuous parameter that depth on vector space 1's X.
    void setSpace1XDepths (float depth)
    {
        for (auto& spec : directors.hidden.floats)
            if (spec.identifier.toString().endsWith ("_VectorSpace1X"))
                spec.valueCallback (depth);
    }

protected:
    // Each rig's Parameters member is built from directors.get(). That is valid because a base
    // class, with its members, is constructed before any member of the derived rig.
    Directors directors;
};

class AllpassRig final : public Rig
{
public:
    // Both objects are registered as instances of the parameter set, but only object 1 is
    // processed.
    AllpassRig() { parameters.setInstances (objects.data(), 2); }
    void prepare (double sampleRate) override
    {
        for (auto& object : objects)
            object.prepare (sampleRate);
    }
    void configure (int option, float control) override
    {
        directors.set ("AllpassOrder0_Effect", (float) option);
        directors.set ("AllpassCutoff0_Effect", control);
    }
    void update (const qvl::VectorSpaceProcessor* spaces) override { parameters.update (spaces); }
    void process (qvl::VoiceBuffers& buffers) override { objects[1].process (buffers); }

private:
    std::array<qvl::AllpassProcessor, 2> objects;
    qvl::AllpassProcessor::Parameters parameters { 0, directors.get() };
};

class FilterRig final : public Rig
{
public:
    FilterRig() { parameters.setInstances (objects.data(), 2); }
    void prepare (double sampleRate) override
    {
        for (auto& object : objects)
            object.prepare (sampleRate);
    }
    void configure (int option, float control) override
    {
        // The eight options split into a type, option % 4, and an order, option / 4: option 5
        // gives type 1 and order 1.
        directors.set ("FilterType0_Effect", (float) (option % 4));
        directors.set ("FilterOrder0_Effect", (float) (option / 4));
        directors.set ("FilterCutoff0_Effect", control);
    }
    void update (const qvl::VectorSpaceProcessor* spaces) override { parameters.update (spaces); }
    void process (qvl::VoiceBuffers& buffers) override { objects[1].process (buffers); }

private:
    std::array<qvl::FilterProcessor, 2> objects;
    qvl::FilterProcessor::Parameters parameters { 0, directors.get() };
};

class DistortionRig final : public Rig
{
public:
    DistortionRig() { parameters.setInstances (objects.data(), 2); }
    void prepare (double sampleRate) override
    {
        for (auto& object : objects)
            object.prepare (sampleRate);
    }
    void configure (int option, float control) override
    {
        directors.set ("DistortionType0_Effect", (float) option);
        directors.set ("DistortionAmount0_Effect", control);
        // The mix is held at 1 so that the whole signal passes through the distortion.
        directors.set ("DistortionMix0_Effect", 1.0f);
    }
    void update (const qvl::VectorSpaceProcessor* spaces) override { parameters.update (spaces); }
    void process (qvl::VoiceBuffers& buffers) override { objects[1].process (buffers); }

private:
    std::array<qvl::DistortionProcessor, 2> objects;
    qvl::DistortionProcessor::Parameters parameters { 0, directors.get() };
};

class BalanceRig final : public Rig
{
public:
    BalanceRig()
    {
        objects[1].setChannel (1);
        parameters.setInstances (objects.data(), 2);
    }
    void prepare (double sampleRate) override
    {
        for (auto& object : objects)
            object.prepare (sampleRate);
    }
    void configure (int option, float control) override
    {
        // Here the option chooses which of the two objects processes the audio, so option 0 runs
        // object 0 and option 1 runs object 1.
        channel = (size_t) option;
        directors.set ("BalancePan0_Effect", control);
        directors.set ("BalanceGain0_Effect", control);
    }
    void update (const qvl::VectorSpaceProcessor* spaces) override { parameters.update (spaces); }
    void process (qvl::VoiceBuffers& buffers) override { objects[channel].process (buffers); }

private:
    std::array<qvl::BalanceProcessor, 2> objects;
    qvl::BalanceProcessor::Parameters parameters { 0, directors.get() };
    size_t channel = 0;
};

struct Effect
{
    const char* name;
    int numOptions;
    std::function<std::unique_ptr<Rig>()> make;
    // The largest sample magnitude the effect may produce for noise or an impulse in the range -1
    // to 1.
    float peakLimit;
};

// These give 4 + 8 + 6 + 2 = 20 effect options, each tested at every rate in testSampleRates.
const Effect effects[] = {
    { "Allpass", 4, [] { return std::make_unique<AllpassRig>(); }, 8.0f },
    { "Filter", 8, [] { return std::make_unique<FilterRig>(); }, 8.0f },
    { "Distortion", 6, [] { return std::make_unique<DistortionRig>(); }, 4.1f },
    { "Balance", 2, [] { return std::make_unique<BalanceRig>(); }, 1.25f },
};

struct Case
{
    size_t effect;
    int option;
    double sampleRate;
};

void PrintTo (const Case& c, std::ostream* stream)
{
    *stream << effects[c.effect].name << " option " << c.option << " at " << c.sampleRate << " Hz";
}

std::vector<Case> allCases()
{
    std::vector<Case> cases;
    for (size_t e = 0; e < std::size (effects); ++e)
        for (int option = 0; option < effects[e].numOptions; ++option)
            for (const auto sampleRate : testSampleRates)
                cases.push_back ({ e, option, sampleRate });
    return cases;
}

struct Result
{
    bool finite = true;
    float peak = 0.0f;
    float tailPeak = 0.0f; // the last second
};

Result run (const Case& c, float control, bool noise)
{
    // Flushes denormal floats to zero for the whole run.
    const juce::ScopedNoDenormals noDenormals;

    auto rig = effects[c.effect].make();
    rig->prepare (c.sampleRate);
    rig->configure (c.option, control);
    rig->setSpace1XDepths (0.3f);

    // Voice 1 sits at -1 on vector space 1's X with a depth of 0.3 on every continuous
    // parameter: its values differ from voice 0's where the control allows.
    Spaces spaces (numVoices);
    spaces.spaces[0].output.x[1] = -1.0f;

    qvl::VoiceBuffers buffers;
    setUpVoices (buffers, numVoices, blockSize);

    // A fixed seed makes the noise identical from run to run.
    std::mt19937 random (1234);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);

    // At 48000 Hz there are 480000 samples in total, and the tail starts at sample 432000.
    const auto totalSamples = (int) (10.0 * c.sampleRate);
    const auto tailStart = totalSamples - (int) c.sampleRate;
    Result result;

    for (int start = 0; start < totalSamples; start += blockSize)
    {
        // The last block can be short: at 44100 Hz, 441000 samples are 861 full blocks plus 168
        // samples.
        const auto length = std::min (blockSize, totalSamples - start);
        buffers.setLength (length);

        for (int v = 0; v < numVoices; ++v)
            for (int i = 0; i < length; ++i)
                buffers[v][i] = noise ? uniform (random) : (start + i == 0 ? 1.0f : 0.0f);

        // Parameters are updated once per block before processing, as the block callback does.
        rig->update (spaces.get());
        rig->process (buffers);

        for (int v = 0; v < numVoices; ++v)
        {
            result.finite = result.finite && allFinite (buffers[v], length);
            const auto peak = peakOf (buffers[v], length);
            result.peak = std::max (result.peak, peak);
            // Only blocks that start at or after tailStart count toward the tail peak, so a block
            // that straddles the tail's start is left out.
            if (start >= tailStart)
                result.tailPeak = std::max (result.tailPeak, peak);
        }
    }

    return result;
}

class EffectStability : public ::testing::TestWithParam<Case>
{
};

std::string caseName (const ::testing::TestParamInfo<Case>& info)
{
    // The name joins the effect, option and integer rate, for example Filter_Option5_48000Hz.
    return std::string (effects[info.param.effect].name) + "_Option" + std::to_string (info.param.option) + "_"
         + std::to_string ((int) info.param.sampleRate) + "Hz";
}
} // namespace

TEST_P (EffectStability, FiniteAndBoundedForNoiseAndAfterAnImpulse)
{
    const auto& c = GetParam();

    for (const auto control : { 0.0f, 1.0f })
    {
        SCOPED_TRACE ("control " + std::to_string (control));

        const auto noise = run (c, control, true);
        EXPECT_TRUE (noise.finite);
        EXPECT_LE (noise.peak, effects[c.effect].peakLimit);

        const auto impulse = run (c, control, false);
        EXPECT_TRUE (impulse.finite);
        EXPECT_LE (impulse.peak, effects[c.effect].peakLimit);
        // Only the impulse run checks the tail, because the noise input continues to the end.
        EXPECT_LT (impulse.tailPeak, 1.0e-4f);
    }
}

INSTANTIATE_TEST_SUITE_P (AllTypesAndRates, EffectStability, ::testing::ValuesIn (allCases()), caseName);
