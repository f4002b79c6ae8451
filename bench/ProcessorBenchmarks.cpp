// The whole processor, block by block as a host drives it: share of one core (block time over
// block duration) and the median and 99th-percentile block times.

#include "BenchSupport.h"

#include "processor/QuorvelAudioProcessor.h"

#include <chrono>
#include <cstdio>
#include <cmath>
#include <memory>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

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

namespace
{
long residentBytes()
{
    long pages = 0, resident = 0;
    if (auto* statm = std::fopen ("/proc/self/statm", "r"))
    {
        if (std::fscanf (statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose (statm);
    }
    return resident * sysconf (_SC_PAGESIZE);
}

std::unique_ptr<QuorvelAudioProcessor> preparedAndRunning (int numChannels, double rate, int block)
{
    auto processor = makeProcessor (Preset::starter, numChannels, rate, block);

    // A second of audio: whatever processing touches is counted too.
    juce::AudioBuffer<float> buffer (numChannels, block);
    juce::MidiBuffer midi;
    for (int n = 0; n < (int) rate / block; ++n)
    {
        fillBuffer (buffer, n);
        processor->processBlock (buffer, midi);
    }
    return processor;
}

struct AddedMemory
{
    double first = -1.0, second = -1.0;
};

// What the first instance adds (with the libraries' one-time state, which all instances in a
// host share) and what one more adds, in a child process of its own, so that memory freed by
// an earlier measurement (which the allocator keeps) cannot hide what this one needs.
AddedMemory residentMegabytesAdded (int numChannels, double rate, int block)
{
    int pipeEnds[2];
    if (pipe (pipeEnds) != 0)
        return {};

    const auto child = fork();
    if (child == 0)
    {
        close (pipeEnds[0]);
        const auto start = residentBytes();
        const auto first = preparedAndRunning (numChannels, rate, block);
        const auto between = residentBytes();
        const auto second = preparedAndRunning (numChannels, rate, block);
        const auto megabytes = [] (long bytes) { return (double) bytes / (1024.0 * 1024.0); };
        const AddedMemory added { megabytes (between - start), megabytes (residentBytes() - between) };
        [[maybe_unused]] const auto written = write (pipeEnds[1], &added, sizeof (added));
        _exit (0);
    }

    close (pipeEnds[1]);
    AddedMemory added;
    if (child < 0 || read (pipeEnds[0], &added, sizeof (added)) != (ssize_t) sizeof (added))
        added = {};
    close (pipeEnds[0]);
    if (child > 0)
        waitpid (child, nullptr, 0);
    return added;
}
} // namespace

void printResidentMemory()
{
    std::printf ("\nResident memory added by a prepared instance (starter preset, 128-sample blocks, after 1 s of audio)\n");
    std::printf ("%-14s %14s %14s\n", "", "first, MB", "one more, MB");
    for (const auto& [channels, rate] : { std::pair { 2, 48000.0 }, std::pair { 11, 48000.0 }, std::pair { 2, 96000.0 }, std::pair { 11, 96000.0 } })
    {
        const auto added = residentMegabytesAdded (channels, rate, 128);
        std::printf ("%2d ch %3d kHz: %14.2f %14.2f\n", channels, (int) rate / 1000, added.first, added.second);
    }
}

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
