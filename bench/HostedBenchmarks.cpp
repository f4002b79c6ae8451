// The built plug-ins as a host runs them: Quorvel.vst3 through JUCE's VST3 hosting and
// Quorvel.clap through its C entry, measured the way quorvel_bench measures the processor
// (2 channels, 48 kHz, 128-sample blocks, the same noise, half a second first, then two
// seconds timed block by block), so the figures stand beside quorvel_bench's processor cases.
//   quorvel_hosted_bench [--filter=<regex>] [--repetitions=<n>] [--block=<samples>]
//                        [--vst3=<path>] [--clap=<path>] [--threads-apart=<core>,<core>]
// Cases: <vst3|clap>/<preset>/2ch/48k/<block>. Beside the block times it prints the share of a
// core that the program's other threads took while the blocks were timed, and how often the
// processing thread was preempted. --threads-apart puts the processing thread on the first
// core and every other thread on the second, as a host's audio thread runs apart from its
// message thread; under `taskset -c <core>` alone they all share one core.

#include "BenchNoise.h"
#include "tests/clap/ClapTestHost.h"
#include "tests/common/RenderReference.h"
#include "tests/host/Vst3Host.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <sched.h>
#include <unistd.h>

namespace
{
using quorvel::test::reference::Preset;
using quorvel::test::reference::presetName;
using quorvel::test::reference::worstCaseValues;
using Clock = std::chrono::steady_clock;

// Fixed rate for every case: it sets how many blocks the warm-up and timed phases hold, and the
// audio duration the CPU share is taken against.
constexpr double sampleRate = 48000.0;
// Set once by main from --block and clamped to 1..8192 before any case runs; the loaders, buffers
// and block counts all read it afterwards.
int blockSize = 128;
constexpr int numChannels = 2;

struct Options
{
    // The defaults come from build definitions; main replaces them with --vst3 and --clap when
    // given.
    juce::String vst3Path = QUORVEL_VST3_PATH;
    std::string clapPath = QUORVEL_CLAP_PATH;
    // Both stay -1 unless --threads-apart held exactly two tokens; a negative audioCore turns all
    // pinning off.
    int audioCore = -1, otherCore = -1;
};

// Read by the run functions and by placeThreads, which measure calls at the start of each case.
Options options;

struct Figures
{
    // cpuPercent is the summed time of the timed process calls over the audio time those blocks
    // represent; the percentiles are per-block times in microseconds.
    double cpuPercent = 0.0, p50Microseconds = 0.0, p99Microseconds = 0.0;
    // Other threads' CPU time over the wall-clock time of the timed blocks, and the processing
    // thread's preemptions meanwhile.
    double otherThreadsPercent = 0.0;
    // The growth of this thread's nonvoluntary context switch count across the timed blocks.
    long preemptions = 0;
};

// Nanoseconds each thread of this program has run, by thread id (the kernel's schedstat).
std::map<int, long long> threadRunTimes()
{
    // One entry per directory under /proc/self/task, keyed by its name, the thread id; schedstat's
    // first field is the thread's time on a CPU in nanoseconds, and getLargeIntValue reads only
    // that leading number.
    std::map<int, long long> times;
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        times[task.getFileName().getIntValue()] = task.getChildFile ("schedstat").loadFileAsString().getLargeIntValue();
    return times;
}

long preemptionsOfThisThread()
{
    // thread-self names the calling thread, so this counts the processing thread only when measure
    // calls it.
    const auto status = juce::File ("/proc/thread-self/status").loadFileAsString();
    // The text after the label begins with the count; if the label is absent the remainder is
    // empty and this gives 0.
    return status.fromFirstOccurrenceOf ("nonvoluntary_ctxt_switches:", false, false).getLargeIntValue();
}

// A mask with the one core set; a thread id of 0 means the calling thread.
void pin (pid_t thread, int core)
{
    cpu_set_t set;
    CPU_ZERO (&set);
    CPU_SET (core, &set);
    sched_setaffinity (thread, sizeof (set), &set);
}

// With --threads-apart: the threads a plug-in started while it loaded go to the other core.
void placeThreads()
{
    // Without --threads-apart nothing is pinned and the scheduler places every thread.
    if (options.audioCore < 0)
        return;

    // Only threads that exist now are moved, that is those started while the plug-in loaded and
    // had its preset applied; a thread started later keeps its own affinity.
    pin (0, options.audioCore);
    for (const auto& [thread, time] : threadRunTimes())
        if (thread != (int) gettid())
            pin ((pid_t) thread, options.otherCore);
}

// Takes the vector by value, so nth_element reorders a copy and leaves the caller's block order
// alone. The index is rounded to the nearest rank: with 750 blocks, 0.99 * 749 = 741.51 picks
// index 742. The vector must not be empty, since size() - 1 would wrap.
double percentile (std::vector<double> values, double fraction)
{
    const auto index = (size_t) std::lround (fraction * (double) (values.size() - 1));
    std::nth_element (values.begin(), values.begin() + (std::ptrdiff_t) index, values.end());
    return values[index];
}

// `fill` writes block n's input, `process` runs one block; only `process` is timed.
Figures measure (const std::function<void (int)>& fill, const std::function<void()>& process)
{
    placeThreads();

    // Integer division: at 128 samples 24000 / 128 gives 187 blocks, just under half a second; at
    // 8192 it gives 2.
    const int warmUpBlocks = (int) (0.5 * sampleRate) / blockSize;
    // Rounded up so the timed audio is at least two seconds: 96000 / 128 = 750 blocks exactly,
    // while 96000 / 8192 = 11.7 becomes 12.
    const int timedBlocks = (int) std::ceil (2.0 * sampleRate / blockSize);

    // Not reset between the phases, so the timed blocks take the noise that follows the warm-up's
    // instead of repeating it.
    int blockIndex = 0;
    for (int n = 0; n < warmUpBlocks; ++n)
    {
        fill (blockIndex++);
        process();
    }

    std::vector<double> blockSeconds;
    blockSeconds.reserve ((size_t) timedBlocks);
    // Taken after the warm-up so that loading and warm-up time stays out of the other threads'
    // share.
    const auto runTimesBefore = threadRunTimes();
    const auto preemptionsBefore = preemptionsOfThisThread();
    const auto timedStart = Clock::now();

    for (int n = 0; n < timedBlocks; ++n)
    {
        fill (blockIndex++);
        // Started after fill, so writing the input is excluded from the block time, though it
        // still falls inside wallSeconds.
        const auto start = Clock::now();
        process();
        blockSeconds.push_back (std::chrono::duration<double> (Clock::now() - start).count());
    }

    const auto wallSeconds = std::chrono::duration<double> (Clock::now() - timedStart).count();
    const auto preemptions = preemptionsOfThisThread() - preemptionsBefore;
    long long otherNanoseconds = 0;
    // A thread started during the timed blocks counts from zero. A thread that ended meanwhile is
    // absent and not counted. The processing thread itself is excluded.
    for (const auto& [thread, time] : threadRunTimes())
        if (thread != (int) gettid())
            otherNanoseconds += time - (runTimesBefore.count (thread) > 0 ? runTimesBefore.at (thread) : 0);

    double total = 0.0;
    for (auto s : blockSeconds)
        total += s;

    // For 750 blocks of 128 this is 2.0 s; a summed process time of 0.1 s would then give 5 % of a
    // core.
    const auto audioSeconds = (double) blockSeconds.size() * blockSize / sampleRate;
    // Listed in the order of Figures' fields. The other threads' share can pass 100 when they ran
    // on several cores at once.
    return { 100.0 * total / audioSeconds,
             1.0e6 * percentile (blockSeconds, 0.5),
             1.0e6 * percentile (blockSeconds, 0.99),
             100.0 * 1.0e-9 * (double) otherNanoseconds / wallSeconds,
             preemptions };
}

//==============================================================================
// The normalised default of every parameter a host cannot see: modulation amounts, bipolar.
constexpr float noModulation = 0.5f;

// Every listed value of the state document rewritten; the document holds normalised values.
juce::String rewriteDocument (const juce::String& text, const std::function<float (const juce::String&, float)>& newValue)
{
    // A document that does not parse yields an empty string, which both applyPreset overloads
    // report as failure.
    const auto document = juce::parseXML (text);
    if (document == nullptr)
        return {};

    // Each direct child is taken as a parameter entry; the callback gets its id and its current
    // value, which the callers here ignore.
    for (auto* param : document->getChildIterator())
    {
        const auto value = newValue (param->getStringAttribute ("id"), (float) param->getStringAttribute ("val").getDoubleValue());
        char exact[32];
        // Nine significant digits are enough to read the same float back, so the value written
        // equals the one chosen.
        std::snprintf (exact, sizeof (exact), "%.9g", (double) value);
        param->setAttribute ("val", exact);
    }
    return document->toString();
}

// Preset::starter needs no change and falls through to true, since a freshly loaded instance
// already holds it.
bool applyPreset (juce::AudioPluginInstance& plugin, Preset preset)
{
    using quorvel::test::findParameterWithIdentifier;

    // A fresh instance holds the starter preset.
    if (preset == Preset::init)
    {
        // The public parameters at their defaults; the others are modulation amounts, which
        // the host cannot reach, bipolar with "none" (their default) in the middle.
        const auto document = rewriteDocument (quorvel::test::readStateDocument (plugin), [&] (const juce::String& identifier, float) {
            // An id with no host-visible parameter is taken as a modulation amount and set to its
            // middle.
            auto* parameter = findParameterWithIdentifier (plugin, identifier);
            return parameter != nullptr ? parameter->getDefaultValue() : noModulation;
        });
        // Empty only when the state read from the plug-in did not parse as XML.
        if (document.isEmpty())
            return false;
        quorvel::test::writeStateDocument (plugin, document);
    }
    else if (preset == Preset::worst)
    {
        // One missing identifier fails the whole preset, even after the earlier entries were
        // already set.
        for (const auto& entry : worstCaseValues())
        {
            auto* parameter = findParameterWithIdentifier (plugin, entry.identifier);
            if (parameter == nullptr)
                return false;
            parameter->setValueNotifyingHost (entry.normalisedValue);
        }
    }
    return true;
}

// Every sample of every channel is overwritten, so the previous block's output, processed in
// place, never reaches the next block's input.
void fillBuffer (juce::AudioBuffer<float>& buffer, int block)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        buffer.copyFrom (ch, 0, qvl::bench::noiseAt (block, ch, buffer.getNumSamples()), buffer.getNumSamples());
}

bool runVst3 (Preset preset, Figures& figures)
{
    // Loaded with the rate and block size, then prepared again below, after the preset is in
    // place.
    auto plugin = quorvel::test::loadQuorvelVst3 (sampleRate, blockSize, options.vst3Path);
    if (plugin == nullptr || ! applyPreset (*plugin, preset))
        return false;

    plugin->prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;

    // processBlock works in place on the one buffer, and the MIDI buffer stays empty throughout.
    figures = measure ([&] (int block) { fillBuffer (buffer, block); }, [&] { plugin->processBlock (buffer, midi); });
    plugin->releaseResources();
    return true;
}

//==============================================================================
using quorvel::test::ClapInstance;
using quorvel::test::vst3ParameterId;

// An empty vector on a failed save; the init path then finds no text, the parse fails and the
// preset is reported as failed.
std::vector<char> saveClapState (const ClapInstance& instance)
{
    quorvel::test::ClapChunkedOutputStream stream (1 << 20);
    if (! instance.state().save (instance.get(), stream.get()))
        return {};
    return stream.getBytes();
}

bool applyPreset (const ClapInstance& instance, Preset preset)
{
    // findInfo returns pointers into this local copy of the parameter infos, which stays valid
    // until the function returns.
    const auto infos = instance.getParameterInfos();
    const auto findInfo = [&] (const juce::String& identifier) -> const clap_param_info_t* {
        const auto id = vst3ParameterId (identifier.toStdString());
        for (const auto& info : infos)
            if (info.id == id)
                return &info;
        return nullptr;
    };
    // Stepped parameters take their index, the others their normalised value.
    const auto normalised = [] (const clap_param_info_t& info, double value) {
        // For instance min 0, max 4, default 1 gives 0.25. A range with max not above min yields 0
        // rather than dividing by zero.
        return info.max_value > info.min_value ? (value - info.min_value) / (info.max_value - info.min_value) : 0.0;
    };

    if (preset == Preset::init)
    {
        const auto saved = saveClapState (instance);
        // The text stops at the first NUL byte, or spans the whole buffer if the state holds none.
        const auto text = juce::String::fromUTF8 (saved.data(), (int) (std::find (saved.begin(), saved.end(), '\0') - saved.begin()));
        const auto document = rewriteDocument (text, [&] (const juce::String& identifier, float) {
            const auto* info = findInfo (identifier);
            return info != nullptr ? (float) normalised (*info, info->default_value) : noModulation;
        });
        if (document.isEmpty())
            return false;

        // The rewritten document's bytes without a trailing NUL, loaded through the plug-in's
        // state extension.
        quorvel::test::ClapChunkedInputStream stream (std::vector<char> (document.toRawUTF8(), document.toRawUTF8() + document.getNumBytesAsUTF8()), 1 << 20);
        return instance.state().load (instance.get(), stream.get());
    }

    // Values go through params flush while the plug-in is not yet active, so no process call is
    // needed to apply them. Any output events are dropped.
    if (preset == Preset::worst)
    {
        quorvel::test::ClapInputEvents in;
        quorvel::test::ClapOutputEvents out;
        for (const auto& entry : worstCaseValues())
        {
            const auto* info = findInfo (entry.identifier);
            if (info == nullptr)
                return false;
            // Back from normalised to plain: for min -24, max 24 and 0.75 this is -24 + 0.75 * 48
            // = 12. Every event sits at time 0 and carries the parameter's cookie.
            in.addParameterValue (0, info->id, info->min_value + entry.normalisedValue * (info->max_value - info->min_value), info->cookie);
        }
        instance.params().flush (instance.get(), in.get(), out.get());
    }
    return true;
}

bool runClap (Preset preset, Figures& figures)
{
    // Declared in this order so that destruction runs in reverse: the instance goes first, then
    // the host, then the module it was loaded from.
    quorvel::test::ClapModule module (options.clapPath);
    quorvel::test::ClapTestHost host;
    ClapInstance instance (module, host);

    if (! applyPreset (instance, preset))
        return false;

    // Marks the calling thread, the one that will call process below, as the test host's audio
    // thread before activation.
    host.setAudioThread (std::this_thread::get_id());
    const auto& plugin = *instance;
    // Activated with a minimum of 1 frame and a maximum of blockSize; processing must be started
    // before any process call.
    if (! plugin.activate (&plugin, sampleRate, 1, blockSize) || ! plugin.start_processing (&plugin))
        return false;

    // Separate input and output buffers, as most CLAP hosts pass them.
    std::vector<float> inputSamples[numChannels], outputSamples[numChannels];
    // These point into the vectors' storage, which stays valid because the vectors are never
    // resized after the loop below.
    float* inputChannels[numChannels];
    float* outputChannels[numChannels];
    for (int ch = 0; ch < numChannels; ++ch)
    {
        inputSamples[ch].resize (blockSize);
        outputSamples[ch].resize (blockSize);
        inputChannels[ch] = inputSamples[ch].data();
        outputChannels[ch] = outputSamples[ch].data();
    }

    // Fields in order: 32-bit channels, no 64-bit channels, channel count, zero latency and a
    // constant mask of 0, which marks no channel as constant.
    clap_audio_buffer_t input { inputChannels, nullptr, numChannels, 0, 0 };
    clap_audio_buffer_t output { outputChannels, nullptr, numChannels, 0, 0 };
    quorvel::test::ClapInputEvents in;
    quorvel::test::ClapOutputEvents out;
    // Value-initialised, so every field not set below is zero or null, including the transport.
    clap_process_t process {};
    process.frames_count = blockSize;
    process.audio_inputs = &input;
    process.audio_outputs = &output;
    process.audio_inputs_count = 1;
    process.audio_outputs_count = 1;
    process.in_events = in.get();
    process.out_events = out.get();

    figures = measure (
        [&] (int block) {
            for (int ch = 0; ch < numChannels; ++ch)
                std::copy_n (qvl::bench::noiseAt (block, ch, blockSize), blockSize, inputChannels[ch]);
            // Counts samples from the first warm-up block: block 10 at 128 samples gives 1280.
            process.steady_time = (int64_t) block * blockSize;
        },
        [&] { plugin.process (&plugin, &process); });

    // Processing is stopped before deactivation, the order CLAP requires.
    plugin.stop_processing (&plugin);
    plugin.deactivate (&plugin);
    return true;
}

//==============================================================================
std::string argumentValue (int argc, char** argv, const std::string& name, const std::string& fallback)
{
    // rfind with position 0 tests only for a prefix; the first matching argument wins, and unknown
    // arguments are ignored.
    const auto prefix = "--" + name + "=";
    for (int i = 1; i < argc; ++i)
        if (std::string (argv[i]).rfind (prefix, 0) == 0)
            return std::string (argv[i]).substr (prefix.size());
    return fallback;
}
} // namespace

int main (int argc, char** argv)
{
    // Sets up JUCE's message manager and its other shared state, which the hosting code relies on.
    juce::ScopedJuceInitialiser_GUI juce;

    // regex_search matches anywhere in the name, so the default "." selects every case.
    const std::regex filter (argumentValue (argc, argv, "filter", "."));
    // A missing or non-numeric value makes atoi return 0, which is raised to one repetition.
    const auto repetitions = std::max (1, std::atoi (argumentValue (argc, argv, "repetitions", "1").c_str()));
    // A non-numeric value likewise gives 0 and is clamped up to 1 sample.
    blockSize = std::clamp (std::atoi (argumentValue (argc, argv, "block", "128").c_str()), 1, 8192);
    options.vst3Path = argumentValue (argc, argv, "vst3", options.vst3Path.toStdString());
    options.clapPath = argumentValue (argc, argv, "clap", options.clapPath);
    // Pinning is turned on only with exactly two tokens; a token that is not a number reads as
    // core 0.
    const auto cores = juce::StringArray::fromTokens (argumentValue (argc, argv, "threads-apart", "").c_str(), ",", "");
    if (cores.size() == 2)
    {
        options.audioCore = cores[0].getIntValue();
        options.otherCore = cores[1].getIntValue();
    }

    struct Format
    {
        const char* name;
        // Both runners share this signature: they fill the figures and return false when loading
        // or the preset failed.
        bool (*run) (Preset, Figures&);
    };

    std::printf ("%-28s %10s %10s %10s %14s %11s\n", "case", "% core", "p50 us", "p99 us", "others % core", "preempted");

    // Every case loads a fresh plug-in, so no state carries over between presets or repetitions.
    for (const auto& format : { Format { "vst3", runVst3 }, Format { "clap", runClap } })
    {
        for (auto preset : { Preset::starter, Preset::init, Preset::worst })
        {
            const auto name = std::string (format.name) + "/" + presetName (preset) + "/2ch/48k/" + std::to_string (blockSize);
            if (! std::regex_search (name, filter))
                continue;

            for (int r = 0; r < repetitions; ++r)
            {
                Figures figures;
                bool ran = false;
                // A thrown exception is reported on stderr, and the row then reads "failed" like a
                // false return.
                try
                {
                    ran = format.run (preset, figures);
                }
                catch (const std::exception& e)
                {
                    std::fprintf (stderr, "%s: %s\n", name.c_str(), e.what());
                }

                if (ran)
                    std::printf ("%-28s %10.3f %10.2f %10.2f %14.3f %11ld\n", name.c_str(), figures.cpuPercent, figures.p50Microseconds,
                                 figures.p99Microseconds, figures.otherThreadsPercent, figures.preemptions);
                else
                    std::printf ("%-28s %10s\n", name.c_str(), "failed");
                // Flushed after every row so each result shows at once when the output is piped.
                std::fflush (stdout);
            }
        }
    }
    // Returns 0 even when cases failed; only the "failed" rows report it.
    return 0;
}
