// The whole processor, block by block as a host drives it: share of one core (block time over
// block duration) and the median and 99th-percentile block times.

#include "BenchSupport.h"

#include "processor/QuorvelAudioProcessor.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <string>

namespace qvl::bench
{
namespace
{
enum class Preset
{
    starter,
    init,
    worst
};

const char* presetName (Preset preset)
{
    switch (preset)
    {
        case Preset::starter: return "starter";
        case Preset::init: return "init";
        case Preset::worst: return "worst";
    }
    return "";
}

void set (QuorvelAudioProcessor& processor, const char* identifier, float normalisedValue)
{
    if (auto* parameter = processor.getParameter (juce::Identifier (identifier)))
        parameter->setValue (normalisedValue);
}

void applyPreset (QuorvelAudioProcessor& processor, Preset preset)
{
    // A fresh processor holds the starter preset.
    if (preset == Preset::init)
    {
        for (const auto& identifier : processor.getParameterIds())
            if (auto* parameter = processor.getParameter (identifier))
                parameter->setValue (parameter->getDefaultValue());
    }
    else if (preset == Preset::worst)
    {
        set (processor, "VoiceCount", 1.0f);
        for (const auto* type : { "ProcessorType1", "ProcessorType2", "ProcessorType3" })
            set (processor, type, 1.0f / 6.0f);
        for (const auto* order : { "AllpassOrder0_Effect", "AllpassOrder1_Effect", "AllpassOrder2_Effect" })
            set (processor, order, 1.0f);
    }
}

std::unique_ptr<QuorvelAudioProcessor> makeProcessor (Preset preset, int numChannels, double rate, int block)
{
    auto processor = std::make_unique<QuorvelAudioProcessor>();
    applyPreset (*processor, preset);

    if (numChannels != 2)
        processor->setPlayConfigDetails (numChannels, numChannels, rate, block);

    processor->prepareToPlay (rate, block);
    return processor;
}

void fillBuffer (juce::AudioBuffer<float>& buffer, int block)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        buffer.copyFrom (ch, 0, noiseAt (block, ch, buffer.getNumSamples()), buffer.getNumSamples());
}

double percentile (std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0.0;
    const auto index = (size_t) std::lround (fraction * (double) (values.size() - 1));
    std::nth_element (values.begin(), values.begin() + (std::ptrdiff_t) index, values.end());
    return values[index];
}

using Clock = std::chrono::steady_clock;

void runProcessor (benchmark::State& state, Preset preset, int numChannels, int block, double rate)
{
    auto processor = makeProcessor (preset, numChannels, rate, block);

    if (processor->getTotalNumOutputChannels() != numChannels)
    {
        state.SkipWithError ("the processor refused the channel count");
        return;
    }

    juce::AudioBuffer<float> buffer (numChannels, block);
    juce::MidiBuffer midi;
    int blockIndex = 0;

    // Half a second first: the first dispatch, the output stage's window filling up.
    for (auto n = 0; n < (int) (0.5 * rate) / block; ++n)
    {
        fillBuffer (buffer, blockIndex++);
        processor->processBlock (buffer, midi);
    }

    std::vector<double> blockSeconds;
    blockSeconds.reserve ((size_t) state.max_iterations);

    for (auto _ : state)
    {
        fillBuffer (buffer, blockIndex++);
        const auto start = Clock::now();
        processor->processBlock (buffer, midi);
        const auto seconds = std::chrono::duration<double> (Clock::now() - start).count();
        state.SetIterationTime (seconds);
        blockSeconds.push_back (seconds);
    }

    double total = 0.0;
    for (auto s : blockSeconds)
        total += s;

    const auto blockDuration = block / rate;
    state.counters["cpu_pct"] = 100.0 * total / ((double) blockSeconds.size() * blockDuration);
    state.counters["p50_us"] = 1.0e6 * percentile (blockSeconds, 0.5);
    state.counters["p99_us"] = 1.0e6 * percentile (blockSeconds, 0.99);
}

// An impulse, then a minute of silence through a delay with feedback 0.99 and a 20 Hz low pass
// of 24 dB/octave: the decaying tail must not fall into slow subnormal arithmetic.
void runDenormalTail (benchmark::State& state)
{
    constexpr double rate = 48000.0;
    constexpr int block = 128;
    const auto numBlocks = (int) (60.0 * rate) / block;
    const auto lastTenSeconds = (int) (10.0 * rate) / block;

    for (auto _ : state)
    {
        QuorvelAudioProcessor processor;
        set (processor, "VoiceCount", 1.0f);
        set (processor, "ProcessorType1", 3.0f / 6.0f);
        set (processor, "ProcessorType2", 0.0f);
        set (processor, "ProcessorType3", 1.0f);
        set (processor, "DelayFeedback0_Effect", 0.99f);
        set (processor, "DelayMix0_Effect", 0.5f);
        set (processor, "FilterType2_Effect", 0.0f);
        set (processor, "FilterCutoff2_Effect", 0.0f);
        set (processor, "FilterOrder2_Effect", 1.0f);
        processor.prepareToPlay (rate, block);

        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        std::vector<double> blockSeconds ((size_t) numBlocks);

        for (int n = 0; n < numBlocks; ++n)
        {
            buffer.clear();
            if (n == 0)
                for (int ch = 0; ch < 2; ++ch)
                    buffer.setSample (ch, 0, 1.0f);

            const auto start = Clock::now();
            processor.processBlock (buffer, midi);
            blockSeconds[(size_t) n] = std::chrono::duration<double> (Clock::now() - start).count();
        }

        double total = 0.0, last = 0.0;
        for (int n = 0; n < numBlocks; ++n)
        {
            total += blockSeconds[(size_t) n];
            if (n >= numBlocks - lastTenSeconds)
                last += blockSeconds[(size_t) n];
        }

        state.SetIterationTime (total);
        const auto blockDuration = block / rate;
        state.counters["cpu_pct"] = 100.0 * total / (numBlocks * blockDuration);
        state.counters["cpu_pct_last_10s"] = 100.0 * last / (lastTenSeconds * blockDuration);
        state.counters["p50_us"] = 1.0e6 * percentile (blockSeconds, 0.5);
        state.counters["p99_us"] = 1.0e6 * percentile (blockSeconds, 0.99);
    }
}
} // namespace

void registerProcessorBenchmarks()
{
    for (auto preset : { Preset::starter, Preset::init, Preset::worst })
    {
        for (int numChannels : { 2, 11 })
        {
            for (double rate : { 48000.0, 96000.0 })
            {
                for (int block : { 32, 128, 1024 })
                {
                    const auto name = std::string ("processor/") + presetName (preset) + "/" + std::to_string (numChannels) + "ch/"
                                    + std::to_string ((int) rate / 1000) + "k/" + std::to_string (block);
                    // Two seconds of audio per run.
                    const auto blocks = (benchmark::IterationCount) std::ceil (2.0 * rate / block);
                    benchmark::RegisterBenchmark (name.c_str(), [=] (benchmark::State& state) { runProcessor (state, preset, numChannels, block, rate); })
                        ->UseManualTime()
                        ->Iterations (blocks)
                        ->Unit (benchmark::kMicrosecond);
                }
            }
        }
    }

    benchmark::RegisterBenchmark ("processor/denormal_tail/2ch/48k/128", runDenormalTail)
        ->UseManualTime()
        ->Iterations (1)
        ->Unit (benchmark::kMillisecond);
}
} // namespace qvl::bench
