// Each effect on 16 voices, 128-sample blocks at 48 kHz, driven through its parameter set the
// way the engine drives it, beside the closest block JUCE offers for the same job. Names
// pair up as "ours/<case>" and "juce/<case>"; the summary prints the ratio.

#include "BenchSupport.h"

#include "dsp/effects/AllpassProcessor.h"
#include "dsp/effects/BalanceProcessor.h"
#include "dsp/effects/DelayProcessor.h"
#include "dsp/effects/DiffuserProcessor.h"
#include "dsp/effects/DistortionProcessor.h"
#include "dsp/effects/FilterProcessor.h"
#include "dsp/effects/HadamardMatrix.h"
#include "parameters/ParameterTextFunctions.h"
#include "processor/OutputLimiter.h"

#include <juce_dsp/juce_dsp.h>

#include <functional>
#include <memory>
#include <type_traits>

namespace qvl::bench
{
namespace
{
// The same normalised value feeds both sides: `d.set` gives it to our effects, and
// `cutoffToFrequency` turns it into the frequency handed to the JUCE designs. The two sides
// therefore filter at one cutoff.
constexpr float cutoffValue = 0.5f; // about 2.8 kHz
// Indexed by the Filter Type value. Type 1 with two sections makes "filter/highpass_24db". Index 3
// is the one the state-variable comparison skips.
const char* const filterTypeNames[] = { "lowpass", "highpass", "bandpass", "bandstop" };
// Indexed by the Distortion Type value. `Shape` follows the same order in its switch: 0 rounds, 1
// holds, 2 to 4 are the curves, and everything from 5 up takes the rectifying default.
const char* const distortionNames[] = { "bitcrush", "sample_and_hold", "soft_clip", "hard_clip", "sine", "rectify" };

//==============================================================================
// One slot of one effect with `instanceCount` channel objects, as the engine keeps it.
template <typename Effect>
struct EffectRig
{
    using Setup = std::function<void (Directors&)>;

    // Declared before `parameters` so that it is constructed first. The initialiser list hands
    // `directors.get()` to the parameter set, and members are built in declaration order.
    Directors directors;
    std::unique_ptr<typename Effect::Parameters> parameters;
    std::unique_ptr<Effect[]> objects;
    int instanceCount;
    Spaces spaces;
    VoiceBuffers voices;
    // Counts the blocks this rig has processed. It offsets the noise each instance receives and is
    // passed to the per-block callbacks in `runEffect`.
    int block = 0;

    explicit EffectRig (const Setup& setup, int numInstances = 1)
        : parameters (std::make_unique<typename Effect::Parameters> (0, directors.get())),
          objects (std::make_unique<Effect[]> ((size_t) numInstances)),
          instanceCount (numInstances)
    {
        // The engine gives every channel's balance object its channel once, at construction.
        if constexpr (std::is_same_v<Effect, BalanceProcessor>)
            for (int k = 0; k < instanceCount; ++k)
                objects[(size_t) k].setChannel ((uint32_t) k);

        // The parameter set is given the whole instance array before any instance is prepared or
        // any value is dispatched.
        parameters->setInstances (objects.get(), instanceCount);
        for (int k = 0; k < instanceCount; ++k)
            objects[(size_t) k].prepare (sampleRate);

        // Defaults are dispatched before the setup runs, so any value the setup sets overrides the
        // default for that one parameter.
        directors.dispatchDefaults();
        if (setup)
            setup (directors);

        // Capacity is reserved first, then the rig sets the voice count and the length of each
        // block.
        voices.reserve (blockSize);
        voices.setNumVoices (numVoices);
        voices.setLength (blockSize);
    }

    void processBlock()
    {
        // Runs once per block, before any instance processes. Every instance in a block therefore
        // sees the same parameter state.
        parameters->update (spaces.data(), numVoices);

        for (int k = 0; k < instanceCount; ++k)
        {
            // Instance k of block b draws noise index b + k. With two balance instances at block
            // 3, instance 0 uses index 3 and instance 1 uses index 4.
            fillVoices (voices, block + k);
            objects[(size_t) k].process (voices);
        }

        ++block;
        // Makes the processed output observable, so the work above counts as used.
        benchmark::DoNotOptimize (voices[0][0]);
    }
};

template <typename Effect>
void runEffect (benchmark::State& state, const typename EffectRig<Effect>::Setup& setup, int numInstances = 1,
                const std::function<void (Directors&, int)>& perBlock = {})
{
    // A fresh rig per benchmark, so no filter or smoothing state carries over from another case.
    EffectRig<Effect> rig (setup, numInstances);

    // Fifty untimed blocks let the glides start by the defaults and the setup run before timing
    // begins. `perBlock` is not called here, so the Cutoff of the LFO case stays at its default
    // during warm-up. `rig.block` enters the timed loop at 50.
    for (int i = 0; i < 50; ++i)
        rig.processBlock();

    for (auto _ : state)
    {
        // The callback runs inside the timed loop, so the cost of its `set` calls is counted with
        // the block.
        if (perBlock)
            perBlock (rig.directors, rig.block);
        rig.processBlock();
    }

    // Scaled by the instance count: the two-instance balance case reports twice the voice-samples
    // of a one-instance effect.
    setVoiceSampleCounter (state, voiceSamplesPerBlock * numInstances);
}

// `slotId ("Filter", "Cutoff")` gives "FilterCutoff0_Effect".
juce::String slotId (const char* effect, const char* word)
{
    return juce::String (effect) + word + "0_Effect";
}

//==============================================================================
// JUCE: 16 voices of float buffers.
struct JuceVoices
{
    // One buffer of `blockSize` floats per voice, allocated once outside the timed loop.
    std::vector<std::vector<float>> buffers = std::vector<std::vector<float>> ((size_t) numVoices, std::vector<float> ((size_t) blockSize));
    int block = 0;

    // Uses the current block index, then advances it. Block parity read before `fill` is therefore
    // the parity of the block about to be filled.
    void fill() { fillVoices (buffers, block++); }
    float* operator[] (size_t v) noexcept { return buffers[v].data(); }
};

// A cascade of double-precision JUCE biquads per voice, with our designs loaded once.
void runJuceIirCascade (benchmark::State& state, const std::vector<exl::dsp::Biquad>& designs)
{
    using Filter = juce::dsp::IIR::Filter<double>;
    // One cascade per voice, so each voice keeps its own filter state, as each voice does in our
    // effects.
    std::vector<std::vector<Filter>> filters ((size_t) numVoices);

    for (auto& cascade : filters)
    {
        for (const auto& b : designs)
        {
            auto& filter = cascade.emplace_back();
            // The six values go in as b0, b1, b2, a0, a1, a2 of our design. The object is owned by
            // the filter's reference-counted pointer.
            filter.coefficients = new juce::dsp::IIR::Coefficients<double> (b.b0, b.b1, b.b2, b.a0, b.a1, b.a2);
            filter.reset();
        }
    }

    JuceVoices voices;

    for (auto _ : state)
    {
        voices.fill();
        for (size_t v = 0; v < (size_t) numVoices; ++v)
        {
            auto* samples = voices[v];
            auto& cascade = filters[v];
            for (int i = 0; i < blockSize; ++i)
            {
                // Each sample is widened to double, run through every stage of the voice's
                // cascade, and narrowed back once at the end.
                auto s = (double) samples[i];
                for (auto& filter : cascade)
                    s = filter.processSample (s);
                samples[i] = (float) s;
            }
        }
        benchmark::DoNotOptimize (voices[0][0]);
    }

    setVoiceSampleCounter (state);
}

// Builds the biquads our Butterworth design produces for this type and section count. The
// frequency comes from `cutoffValue` and the Q is `FilterProcessor::designQ`, so the JUCE IIR side
// runs the same coefficients. Two sections are reserved, the most the registration asks for (24
// dB).
std::vector<exl::dsp::Biquad> filterDesigns (int type, int sections)
{
    exl::dsp::ButterFilter filter;
    filter.setSampleRate (sampleRate);
    filter.reserveSections (2);
    filter.setType (type);
    filter.setOrder (sections);
    filter.design ((double) cutoffToFrequency (cutoffValue), FilterProcessor::designQ);

    std::vector<exl::dsp::Biquad> designs;
    for (const auto& stage : filter.getStages())
        designs.push_back (stage.getBiquad());
    return designs;
}

void runJuceTpt (benchmark::State& state, juce::dsp::StateVariableTPTFilterType type, int sections)
{
    // `sections` filters in series for each voice, each prepared for one channel of `blockSize`
    // samples.
    std::vector<std::vector<juce::dsp::StateVariableTPTFilter<float>>> filters ((size_t) numVoices);
    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) blockSize, 1 };

    for (auto& cascade : filters)
    {
        for (int s = 0; s < sections; ++s)
        {
            auto& filter = cascade.emplace_back();
            filter.setType (type);
            filter.setCutoffFrequency ((float) cutoffToFrequency (cutoffValue));
            filter.prepare (spec);
        }
    }

    JuceVoices voices;

    for (auto _ : state)
    {
        voices.fill();
        for (size_t v = 0; v < (size_t) numVoices; ++v)
        {
            auto* channels = voices[v];
            // A one-channel view over the voice's own samples, processed in place with no copy.
            juce::dsp::AudioBlock<float> block (&channels, 1, (size_t) blockSize);
            for (auto& filter : filters[v])
                filter.process (juce::dsp::ProcessContextReplacing<float> (block));
        }
        benchmark::DoNotOptimize (voices[0][0]);
    }

    setVoiceSampleCounter (state);
}

// One JUCE line per voice with feedback and a dry/wet mix; `glide` moves the delay every
// sample towards a target that changes every block, like a Time value under modulation.
void runJuceDelay (benchmark::State& state, bool glide)
{
    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) blockSize, 1 };
    std::vector<juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear>> lines ((size_t) numVoices);
    std::vector<juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>> times ((size_t) numVoices);
    // Maps a normalised Time to samples as 1 plus up to 49 ms. At 48 kHz, `delayFor (0.5f)` is 1 +
    // 0.5 × 49 × 48 = 1177 samples. Time 1 gives 2353, inside the 4096-sample maximum.
    const auto delayFor = [] (float time) { return 1.0f + time * 49.0f * (float) sampleRate / 1000.0f; };

    for (size_t v = 0; v < lines.size(); ++v)
    {
        lines[v].setMaximumDelayInSamples (4096);
        lines[v].prepare (spec);
        lines[v].setDelay (delayFor (0.5f));
        // The ramp lasts one block. A target set at the start of a block is reached by its last
        // sample.
        times[v].reset (blockSize);
        times[v].setCurrentAndTargetValue (delayFor (0.5f));
    }

    const float feedback = 0.5f, mix = 0.5f;
    JuceVoices voices;

    for (auto _ : state)
    {
        // Alternates 0.7 on even blocks and 0.3 on odd ones. Our gliding delay case uses the same
        // parity.
        if (glide)
            for (auto& time : times)
                time.setTargetValue (delayFor ((voices.block & 1) != 0 ? 0.3f : 0.7f));

        voices.fill();
        for (size_t v = 0; v < (size_t) numVoices; ++v)
        {
            auto* samples = voices[v];
            auto& line = lines[v];
            auto& time = times[v];
            for (int i = 0; i < blockSize; ++i)
            {
                const auto x = samples[i];
                // Without glide, the line reads at the delay set before the loop. With glide,
                // every sample passes the next smoothed value as the delay.
                const auto y = glide ? line.popSample (0, time.getNextValue()) : line.popSample (0);
                line.pushSample (0, feedback * y + x);
                // Output is an equal blend of input and delayed signal, since `mix` is 0.5.
                samples[i] = x * (1.0f - mix) + y * mix;
            }
        }
        benchmark::DoNotOptimize (voices[0][0]);
    }

    setVoiceSampleCounter (state);
}

// JUCE lines with the same Hadamard feedback mix written out by hand.
void runJuceDiffuser (benchmark::State& state)
{
    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) blockSize, 1 };
    std::vector<juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear>> lines ((size_t) numVoices);
    std::vector<juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>> times ((size_t) numVoices);
    // Equals `delayFor (0.5f)` in `runJuceDelay`: 1177 samples at 48 kHz.
    const auto delay = 1.0f + 0.5f * 49.0f * (float) sampleRate / 1000.0f;

    for (size_t v = 0; v < lines.size(); ++v)
    {
        lines[v].setMaximumDelayInSamples (4096);
        lines[v].prepare (spec);
        // Current and target are equal and never change, so each `getNextValue` returns the same
        // delay. The per-sample smoothing call is still paid.
        times[v].reset (192);
        times[v].setCurrentAndTargetValue (delay);
    }

    // Throws if no matrix is stored for this voice count.
    const auto& h = hadamardMatrices.at ((uint64_t) numVoices).values;
    // Each entry is scaled by a quarter, which is 1/√16 for 16 voices.
    float coefficients[numVoices][numVoices];
    for (int v = 0; v < numVoices; ++v)
        for (int j = 0; j < numVoices; ++j)
            coefficients[v][j] = h[v][j] * 0.25f;

    const float feedback = 0.5f, mix = 0.5f;
    JuceVoices voices;

    for (auto _ : state)
    {
        voices.fill();
        for (int i = 0; i < blockSize; ++i)
        {
            // All voices are read before any is written. Every voice's mix then uses delayed
            // values from the same sample instant.
            float delayed[numVoices];
            for (size_t v = 0; v < (size_t) numVoices; ++v)
                delayed[v] = lines[v].popSample (0, times[v].getNextValue());

            for (size_t v = 0; v < (size_t) numVoices; ++v)
            {
                const auto x = voices[v][i];
                auto acc = x;
                for (size_t j = 0; j < (size_t) numVoices; ++j)
                    acc += coefficients[v][j] * delayed[j];
                // The line receives the matrix mix of all delayed outputs plus the dry input,
                // scaled by feedback, with the dry input added again.
                lines[v].pushSample (0, acc * feedback + x);
                voices[v][i] = (1.0f - mix) * x + mix * delayed[v];
            }
        }
        benchmark::DoNotOptimize (voices[0][0]);
    }

    setVoiceSampleCounter (state);
}

// The same curves as JUCE wave shapers, blended dry/wet with vector operations.
struct Shape
{
    // Fixed curve settings; `type` picks the curve and follows `distortionNames`.
    int type = 0;
    float g = 25.0f, levels = 20.0f, scale = 2.5f, compensation = 0.17f;
    // Mutable because the call operator is const. The hold state still changes per sample, and
    // each voice's shaper keeps its own copy.
    mutable float held = 0.0f;
    mutable int counter = 0;
    int holdLength = 16;

    float operator() (float x) const noexcept
    {
        switch (type)
        {
            // With 20 levels, x = 0.33 gives round(6.6) / 20 = 0.35.
            case 0: return std::round (levels * x) / levels;
            case 1:
                // The counter is pre-incremented, so a new value is caught on every 16th call. The
                // first 15 calls return the initial 0.
                if (++counter >= holdLength)
                {
                    held = x;
                    counter = 0;
                }
                return held;
            // At |x| ≥ 1 the divisor is 1, giving about ±2.5. At x = 0.5 the divisor is √25 = 5
            // and tanh(12.5) is about 1, so the result is about 0.5.
            case 2: return std::tanh (g * x) * scale / std::pow (g, 1.0f - std::min (std::abs (x), 1.0f));
            // With g = 25, the output saturates once |x| exceeds 0.04.
            case 3: return juce::jlimit (-1.0f, 1.0f, g * x);
            case 4: return std::sin (g * x) * compensation;
            default: return std::abs (g * x) * compensation;
        }
    }
};

void runJuceWaveShaper (benchmark::State& state, int type)
{
    std::vector<juce::dsp::WaveShaper<float, Shape>> shapers ((size_t) numVoices);
    for (auto& shaper : shapers)
        shaper.functionToUse.type = type;

    // One scratch buffer shared by all voices; each voice's dry copy is used up before the next
    // voice writes it.
    std::vector<float> dry ((size_t) blockSize);
    const float mix = 0.5f;
    JuceVoices voices;

    for (auto _ : state)
    {
        voices.fill();
        for (size_t v = 0; v < (size_t) numVoices; ++v)
        {
            auto* channels = voices[v];
            // Together with the two lines after the shaper, this gives mix × shaped + (1 − mix) ×
            // dry.
            juce::FloatVectorOperations::copyWithMultiply (dry.data(), channels, 1.0f - mix, blockSize);
            juce::dsp::AudioBlock<float> block (&channels, 1, (size_t) blockSize);
            shapers[v].process (juce::dsp::ProcessContextReplacing<float> (block));
            juce::FloatVectorOperations::multiply (channels, mix, blockSize);
            juce::FloatVectorOperations::add (channels, dry.data(), blockSize);
        }
        benchmark::DoNotOptimize (voices[0][0]);
    }

    setVoiceSampleCounter (state);
}

// Both channels of every voice: a balanced panner on a stereo copy, then the gain.
void runJucePanner (benchmark::State& state)
{
    // Two channels, because the panner works on a stereo pair.
    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) blockSize, 2 };
    std::vector<juce::dsp::Panner<float>> panners ((size_t) numVoices);
    for (auto& panner : panners)
    {
        panner.setRule (juce::dsp::PannerRule::balanced);
        panner.prepare (spec);
        panner.setPan (-0.4f);
    }

    juce::AudioBuffer<float> stereo (2, blockSize);
    JuceVoices voices;

    for (auto _ : state)
    {
        voices.fill();
        for (size_t v = 0; v < (size_t) numVoices; ++v)
        {
            // The mono voice is copied into both channels, so the panner has a stereo input.
            stereo.copyFrom (0, 0, voices[v], blockSize);
            stereo.copyFrom (1, 0, voices[v], blockSize);
            juce::dsp::AudioBlock<float> block (stereo);
            panners[v].process (juce::dsp::ProcessContextReplacing<float> (block));
            // A gain stage at unity.
            block.multiplyBy (1.0f);
        }
        benchmark::DoNotOptimize (stereo.getSample (1, 0));
    }

    // Counts both channels, matching our balance case, which runs two instances.
    setVoiceSampleCounter (state, 2 * voiceSamplesPerBlock);
}

//==============================================================================
// The output stage on a stereo block: "voice-samples" are the samples of both channels.
void runOurLimiter (benchmark::State& state)
{
    OutputLimiter limiter;
    // No threshold or release is set, so our output stage runs with its own settings.
    limiter.prepare (sampleRate);
    juce::AudioBuffer<float> buffer (2, blockSize);
    int block = 0;

    for (auto _ : state)
    {
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, noiseAt (block, ch, blockSize), blockSize, 4.0f);
        ++block;
        limiter.process (buffer.getWritePointer (0), buffer.getWritePointer (1), blockSize);
        benchmark::DoNotOptimize (buffer.getSample (1, 0));
    }

    setVoiceSampleCounter (state, 2 * blockSize);
}

void runJuceLimiter (benchmark::State& state)
{
    juce::dsp::Limiter<float> limiter;
    // The threshold is in decibels and the release in milliseconds.
    limiter.setThreshold (3.0f);
    limiter.setRelease (100.0f);
    limiter.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });
    juce::AudioBuffer<float> buffer (2, blockSize);
    int block = 0;

    for (auto _ : state)
    {
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, noiseAt (block, ch, blockSize), blockSize, 4.0f);
        ++block;
        // A view over the stereo buffer, limited in place.
        juce::dsp::AudioBlock<float> audio (buffer);
        limiter.process (juce::dsp::ProcessContextReplacing<float> (audio));
        benchmark::DoNotOptimize (buffer.getSample (1, 0));
    }

    setVoiceSampleCounter (state, 2 * blockSize);
}
} // namespace

// Each comparison registers an "ours/" and a "juce/" entry under the same case name. Cases without
// a JUCE counterpart use other prefixes: "ours/…/lfo_8hz", "ours/allpass/4_stage_gliding",
// "juce_tpt/".
void registerEffectBenchmarks()
{
    using benchmark::RegisterBenchmark;

    for (int stages = 1; stages <= 4; ++stages)
    {
        const auto name = "allpass/" + std::to_string (stages) + "_stage";
        RegisterBenchmark (("ours/" + name).c_str(), [stages] (benchmark::State& state) {
            runEffect<AllpassProcessor> (state, [stages] (Directors& d) {
                d.set (slotId ("Allpass", "Cutoff"), cutoffValue);
                // Order holds the stage count minus one: Order 0 is one stage. The JUCE side gets
                // `stages` copies of one allpass design.
                d.set (slotId ("Allpass", "Order"), (float) (stages - 1));
            });
        });
        RegisterBenchmark (("juce/" + name).c_str(), [stages] (benchmark::State& state) {
            const auto design = exl::dsp::AllpassFilter::design ((double) cutoffToFrequency (cutoffValue), sampleRate);
            runJuceIirCascade (state, std::vector<exl::dsp::Biquad> ((size_t) stages, design));
        });
    }

    // The cutoff moves every block, as LFO 1 moves it in the starter preset: the glides never end.
    RegisterBenchmark ("ours/allpass/4_stage_gliding", [] (benchmark::State& state) {
        // Order 3 means four stages. Cutoff starts at 0.5, then sits at 0.45 on odd blocks and
        // 0.55 on even ones.
        runEffect<AllpassProcessor> (
            state,
            [] (Directors& d) {
                d.set (slotId ("Allpass", "Cutoff"), cutoffValue);
                d.set (slotId ("Allpass", "Order"), 3.0f);
            },
            1, [] (Directors& d, int block) { d.set (slotId ("Allpass", "Cutoff"), (block & 1) != 0 ? 0.45f : 0.55f); });
    });

    for (int type = 0; type < 4; ++type)
    {
        for (int sections = 1; sections <= 2; ++sections)
        {
            const auto name = std::string ("filter/") + filterTypeNames[type] + (sections == 1 ? "_12db" : "_24db");
            RegisterBenchmark (("ours/" + name).c_str(), [type, sections] (benchmark::State& state) {
                runEffect<FilterProcessor> (state, [type, sections] (Directors& d) {
                    d.set (slotId ("Filter", "Cutoff"), cutoffValue);
                    d.set (slotId ("Filter", "Type"), (float) type);
                    // Order 0 is one section (12 dB) and Order 1 is two (24 dB).
                    d.set (slotId ("Filter", "Order"), (float) (sections - 1));
                });
            });
            RegisterBenchmark (("juce/" + name).c_str(), [type, sections] (benchmark::State& state) {
                runJuceIirCascade (state, filterDesigns (type, sections));
            });

            // The cutoff swept by an 8 Hz LFO at full depth: a new design every block, over a
            // fixed 80 cycles (the cost depends on where in the cycle the cutoff is).
            RegisterBenchmark (("ours/" + name + "/lfo_8hz").c_str(), [type, sections] (benchmark::State& state) {
                runEffect<FilterProcessor> (
                    state,
                    [type, sections] (Directors& d) {
                        d.set (slotId ("Filter", "Type"), (float) type);
                        d.set (slotId ("Filter", "Order"), (float) (sections - 1));
                    },
                    1,
                    [] (Directors& d, int block) {
                        // Phase in cycles. Block 375 is 375 × 128 / 48000 = 1 s, or 8 cycles. The
                        // 3750 timed blocks span 10 s, which is 80 cycles, starting from block 50
                        // after warm-up.
                        const auto phase = 8.0 * block * blockSize / sampleRate;
                        // Sweeps the normalised cutoff over its full 0 to 1 range.
                        d.set (slotId ("Filter", "Cutoff"), (float) (0.5 + 0.5 * std::sin (2.0 * 3.141592653589793 * phase)));
                    });
            })->Iterations (3750);

            // The state-variable filter has no band stop.
            if (type < 3)
            {
                const juce::dsp::StateVariableTPTFilterType tptTypes[] = { juce::dsp::StateVariableTPTFilterType::lowpass,
                                                                            juce::dsp::StateVariableTPTFilterType::highpass,
                                                                            juce::dsp::StateVariableTPTFilterType::bandpass };
                // The TPT type is captured by value, since the array goes out of scope once
                // registration returns.
                RegisterBenchmark (("juce_tpt/" + name).c_str(), [tptType = tptTypes[type], sections] (benchmark::State& state) {
                    runJuceTpt (state, tptType, sections);
                });
            }
        }
    }

    RegisterBenchmark ("ours/delay/settled", [] (benchmark::State& state) {
        // No setup, so every parameter keeps its default.
        runEffect<DelayProcessor> (state, {});
    });
    RegisterBenchmark ("juce/delay/settled", [] (benchmark::State& state) { runJuceDelay (state, false); });
    RegisterBenchmark ("ours/delay/gliding", [] (benchmark::State& state) {
        runEffect<DelayProcessor> (state, {}, 1, [] (Directors& d, int block) {
            // Time alternates per block with the same values and parity as the JUCE gliding case.
            d.set (slotId ("Delay", "Time"), (block & 1) != 0 ? 0.3f : 0.7f);
        });
    });
    RegisterBenchmark ("juce/delay/gliding", [] (benchmark::State& state) { runJuceDelay (state, true); });

    RegisterBenchmark ("ours/diffuser", [] (benchmark::State& state) { runEffect<DiffuserProcessor> (state, {}); });
    RegisterBenchmark ("juce/diffuser", runJuceDiffuser);

    for (int type = 0; type < numDistortionTypes; ++type)
    {
        const auto name = std::string ("distortion/") + distortionNames[type];
        RegisterBenchmark (("ours/" + name).c_str(), [type] (benchmark::State& state) {
            runEffect<DistortionProcessor> (state, [type] (Directors& d) { d.set (slotId ("Distortion", "Type"), (float) type); });
        });
        RegisterBenchmark (("juce/" + name).c_str(), [type] (benchmark::State& state) { runJuceWaveShaper (state, type); });
    }

    RegisterBenchmark ("ours/balance", [] (benchmark::State& state) {
        // Two instances, which the rig constructor gives channels 0 and 1.
        runEffect<BalanceProcessor> (
            state, [] (Directors& d) { d.set (slotId ("Balance", "Pan"), 0.3f); }, 2);
    });
    RegisterBenchmark ("juce/balance", runJucePanner);

    RegisterBenchmark ("ours/output_stage", runOurLimiter);
    RegisterBenchmark ("juce/output_stage", runJuceLimiter);
}
} // namespace qvl::bench
