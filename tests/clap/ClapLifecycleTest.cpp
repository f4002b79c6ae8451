/*
 * Drives a loaded CLAP plug-in module through one whole life: entry and factory, descriptor,
 * extensions, audio ports, activation at two sample rates with blocks processed on a separate
 * thread, state save and reload, then teardown. Helpers build parameter values at fractions of a
 * range, fixed-tempo transports, and the audio-thread loop whose ProcessingResult the main test
 * reads after joining. The main test depends on order: activate before processing, run the host's
 * main loop after the audio thread ends, deactivate before the next rate, and destroy the instance
 * before checking that the host's timer and fd tables are empty. A second test wraps a shorter
 * life in captureStandardOutput and expects nothing printed.
 */
#include "ClapTestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>

using namespace quorvel::test;

namespace
{
// Every extension id the plug-in must answer with a non-null table; the main test checks each of
// them in turn.
const char* const extensionIds[] = {
    CLAP_EXT_AUDIO_PORTS,   CLAP_EXT_PARAMS,       CLAP_EXT_STATE,          CLAP_EXT_LATENCY,
    CLAP_EXT_TAIL,          CLAP_EXT_RENDER,       CLAP_EXT_NOTE_PORTS,     CLAP_EXT_NOTE_NAME,
    CLAP_EXT_TIMER_SUPPORT, CLAP_EXT_POSIX_FD_SUPPORT, CLAP_EXT_GUI,        CLAP_EXT_TRACK_INFO,
    CLAP_EXT_TRACK_INFO_COMPAT,
};

const clap_param_info_t* findInfo (const std::vector<clap_param_info_t>& infos, clap_id id)
{
    // Linear search by id; the returned pointer points into `infos`, so it stays valid only while
    // that vector lives unchanged.
    const auto it = std::find_if (infos.begin(), infos.end(), [id] (const auto& info) { return info.id == id; });
    // Gives nullptr when no info has the id, which callers turn into a failed ASSERT.
    return it != infos.end() ? &*it : nullptr;
}

// A value at `fraction` of the parameter's range, on a step when it has steps.
double valueAt (const clap_param_info_t& info, double fraction)
{
    // Fraction 0 gives min_value and 1 gives max_value. Example: min 1, max 8, fraction 0.5 gives
    // 4.5, which a stepped parameter rounds half away from zero to 5.
    const auto value = info.min_value + fraction * (info.max_value - info.min_value);
    return (info.flags & CLAP_PARAM_IS_STEPPED) != 0 ? std::round (value) : value;
}

size_t countLines (const std::string& text)
{
    // Counts newline characters, so "warning: x\n" counts as one line and text without a final
    // newline counts one line fewer.
    return (size_t) std::count (text.begin(), text.end(), '\n');
}

// A playing 4/4 transport at a fixed tempo of 128 whose beat and second positions come from the
// caller.
clap_event_transport_t makeTransport (double beats, double seconds)
{
    clap_event_transport_t transport {};
    transport.header = { sizeof (transport), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0 };
    transport.flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE | CLAP_TRANSPORT_HAS_SECONDS_TIMELINE
                      | CLAP_TRANSPORT_HAS_TIME_SIGNATURE | CLAP_TRANSPORT_IS_PLAYING;
    // Positions are fixed point: the value times the CLAP factor, rounded to the nearest integer.
    transport.song_pos_beats = (clap_beattime) std::llround (beats * (double) CLAP_BEATTIME_FACTOR);
    transport.song_pos_seconds = (clap_sectime) std::llround (seconds * (double) CLAP_SECTIME_FACTOR);
    transport.tempo = 128.0;
    // The bar start is the last multiple of four beats. Example: beats 9.5 gives floor(2.375) = 2,
    // so bar_start is 8 beats and bar_number 2.
    transport.bar_start = (clap_beattime) (std::floor (beats / 4.0) * 4.0 * (double) CLAP_BEATTIME_FACTOR);
    transport.bar_number = (int32_t) (beats / 4.0);
    transport.tsig_num = 4;
    transport.tsig_denom = 4;
    return transport;
}

// Written only on the audio thread and read by the main thread after join, so it needs no locking.
// lastMix and lastVoices hold the values sent in the final block, which the main thread later
// expects get_value to report.
struct ProcessingResult
{
    int blocks = 0;
    int failedBlocks = 0;
    int blocksWithUnwrittenOutput = 0;
    size_t eventsSentBack = 0;
    double lastMix = 0.0;
    double lastVoices = 0.0;
};

// Runs on its own thread, as a host's audio thread: blocks of 1 to 512 frames, parameter
// events inside them, a playing transport on most blocks and none on the others.
ProcessingResult processBlocks (const clap_plugin_t& plugin,
                                ClapTestHost& host,
                                const clap_param_info_t& mix,
                                const clap_param_info_t& voices,
                                double sampleRate)
{
    // Fourteen sizes, odd ones included, from 1 up to 512, which is the block buffer's capacity
    // and the maximum frame count passed to activate.
    static const uint32_t blockSizes[] = { 1, 2, 3, 7, 16, 64, 100, 127, 128, 256, 333, 500, 511, 512 };

    // Registered before any process call, so the host's is_audio_thread answer and its
    // request_flush check both recognise this thread.
    host.setAudioThread (std::this_thread::get_id());
    ProcessingResult result;
    ClapStereoBlock block (512);
    ClapInputEvents in;
    ClapOutputEvents out;
    double seconds = 0.0;

    // On refusal the result keeps blocks at 0, which the caller's EXPECT_GT reports.
    if (! plugin.start_processing (&plugin))
        return result;

    for (int round = 0; round < 3; ++round)
    {
        for (const auto frames : blockSizes)
        {
            // The fraction moves 0.13 per block and wraps: block 0 gives 0.13 and block 7 gives
            // fmod(1.04, 1) = 0.04.
            result.lastMix = valueAt (mix, std::fmod (0.13 * (result.blocks + 1), 1.0));
            result.lastVoices = valueAt (voices, std::fmod (0.29 * (result.blocks + 1), 1.0));

            // The event list is reused, so it is emptied each block to keep events from piling up.
            in.clear();
            // Both times stay inside the block; with 1 frame, frames / 2 and frames - 1 are both
            // 0.
            in.addParameterValue (frames / 2, mix.id, result.lastMix);
            in.addParameterValue (frames - 1, voices.id, result.lastVoices);
            // Neither of these may change anything: a note for an effect without note
            // ports, and a value event of another event space.
            in.addNoteOn (0, 60);
            // Space id 77 is not the core event space; it carries half of Mix's range, so if it
            // were applied, Mix would no longer match lastMix.
            in.addParameterValue (frames / 2, mix.id, valueAt (mix, 0.5), nullptr, 77);

            // Beats follow seconds at 128 per minute, the same tempo makeTransport writes.
            const auto transport = makeTransport (seconds * 128.0 / 60.0, seconds);
            // Every fourth block (blocks % 4 == 3) goes without a transport.
            const auto withTransport = result.blocks % 4 != 3;
            // Every third block (blocks % 3 == 1) processes in place, its output buffers being the
            // input buffers.
            const auto& process = block.prepare (frames, result.blocks % 3 == 1, withTransport ? &transport : nullptr, in.get(), out.get());

            // Only CLAP_PROCESS_ERROR counts as a failure; any other status is accepted.
            if (plugin.process (&plugin, &process) == CLAP_PROCESS_ERROR)
                ++result.failedBlocks;
            // Out-of-place outputs are filled with NaN by prepare, so a non-finite sample means
            // the plug-in left it unwritten or wrote a non-finite value.
            if (! block.isOutputFinite())
                ++result.blocksWithUnwrittenOutput;

            // Time moves on only after the block, so the next transport starts where this block
            // ended.
            seconds += frames / sampleRate;
            ++result.blocks;
        }
    }

    plugin.stop_processing (&plugin);
    // `out` is never cleared, so this counts every event the plug-in pushed across all 42 blocks.
    result.eventsSentBack = out.getEvents().size();
    return result;
}

// Gives every parameter a value of its own, through a flush while inactive.
void setDistinctValues (const ClapInstance& instance)
{
    // The fraction for index i is 0.37 × (i + 1) wrapped: 0.37, 0.74, 0.11 for the first three.
    // All events sit at time 0 and the output list is thrown away.
    ClapInputEvents in;
    const auto infos = instance.getParameterInfos();

    for (size_t i = 0; i < infos.size(); ++i)
    {
        const auto& info = infos[i];
        in.addParameterValue (0, info.id, valueAt (info, std::fmod (0.37 * (double) (i + 1), 1.0)));
    }

    ClapOutputEvents out;
    instance.params().flush (instance.get(), in.get(), out.get());
}
} // namespace

TEST (ClapLifecycle, WalksFromEntryInitToDeinit)
{
    ClapTestHost host;
    auto module = std::make_unique<ClapModule>();
    const auto* entry = module->getEntry();

    // Requires at least major version 1 in the entry's CLAP version.
    EXPECT_GE (entry->clap_version.major, 1u);
    // A second init before deinit must be harmless.
    EXPECT_TRUE (entry->init (module->getPath().c_str()));
    // ClapModule's constructor has already called init, so this deinit balances only the extra
    // init and the entry stays usable.
    entry->deinit();
    // An unknown factory id has to give nullptr.
    EXPECT_EQ (entry->get_factory ("clap.no-such-factory"), nullptr);

    const auto* factory = module->getFactory();
    ASSERT_NE (factory, nullptr);
    ASSERT_EQ (factory->get_plugin_count (factory), 1u);
    // There is one plug-in, so index 1 is out of range and must give nullptr.
    EXPECT_EQ (factory->get_plugin_descriptor (factory, 1), nullptr);

    const auto* descriptor = module->getDescriptor();
    ASSERT_NE (descriptor, nullptr);
    EXPECT_STREQ (descriptor->id, "com.zuvoaudio.quorvel");
    EXPECT_STREQ (descriptor->name, "Quorvel");
    EXPECT_STREQ (descriptor->vendor, "ZuvoAudio");
    EXPECT_STREQ (descriptor->version, "1.0.0");

    std::vector<std::string> features;
    // Features form a nullptr-terminated array of strings.
    for (auto* feature = descriptor->features; *feature != nullptr; ++feature)
        features.emplace_back (*feature);
    EXPECT_EQ (features, (std::vector<std::string> { "audio-effect", "stereo" }));

    // Unknown ids, also the right one with text after it: no plug-in and one warning line each.
    for (const auto* id : { "com.zuvoaudio.quorvel2", "com.zuvoaudio", "", "com.zuvoaudio.quorvel\nsecond line" })
    {
        const clap_plugin_t* made = nullptr;
        // Standard output is captured around create_plugin alone. The id holding a newline must
        // still print a single newline in total, so the id's own newline cannot reach the output
        // as it is.
        const auto printed = captureStandardOutput ([&] { made = factory->create_plugin (factory, host.get(), id); });
        EXPECT_EQ (made, nullptr) << id;
        EXPECT_EQ (countLines (printed), 1u) << printed;
        EXPECT_NE (printed.find ("warning"), std::string::npos) << printed;
    }

    // The constructor creates and inits the plug-in and throws if either step fails.
    auto instance = std::make_unique<ClapInstance> (*module, host);
    const auto& plugin = **instance;
    EXPECT_STREQ (plugin.desc->id, descriptor->id);

    // JUCE's message loop is in the host's hands from init on.
    EXPECT_FALSE (host.timers.empty());
    // Right after init, the plug-in has registered at least one timer and one fd through the host
    // extensions.
    EXPECT_FALSE (host.fds.empty());

    for (const auto* id : extensionIds)
        EXPECT_NE (plugin.get_extension (&plugin, id), nullptr) << id;
    EXPECT_EQ (plugin.get_extension (&plugin, "clap.no-such-extension"), nullptr);

    const auto* ports = instance->extension<clap_plugin_audio_ports_t> (CLAP_EXT_AUDIO_PORTS);
    ASSERT_EQ (ports->count (&plugin, true), 1u);
    // Exactly one input port and one output port.
    ASSERT_EQ (ports->count (&plugin, false), 1u);

    for (const auto isInput : { true, false })
    {
        clap_audio_port_info_t port {};
        ASSERT_TRUE (ports->get (&plugin, 0, isInput, &port));
        EXPECT_STREQ (port.name, isInput ? "Input" : "Output");
        EXPECT_EQ (port.channel_count, 2u);
        EXPECT_NE (port.flags & CLAP_AUDIO_PORT_IS_MAIN, 0u);
        ASSERT_NE (port.port_type, nullptr);
        EXPECT_STREQ (port.port_type, CLAP_PORT_STEREO);
        // Index 1 is past the only port, so get must refuse it.
        EXPECT_FALSE (ports->get (&plugin, 1, isInput, &port));
    }

    const auto* notePorts = instance->extension<clap_plugin_note_ports_t> (CLAP_EXT_NOTE_PORTS);
    // No note ports in either direction and no note names, as suits a plug-in whose features name
    // it an audio effect.
    EXPECT_EQ (notePorts->count (&plugin, true), 0u);
    EXPECT_EQ (notePorts->count (&plugin, false), 0u);
    EXPECT_EQ (instance->extension<clap_plugin_note_name_t> (CLAP_EXT_NOTE_NAME)->count (&plugin), 0u);

    const auto* render = instance->extension<clap_plugin_render_t> (CLAP_EXT_RENDER);
    EXPECT_FALSE (render->has_hard_realtime_requirement (&plugin));
    EXPECT_TRUE (render->set (&plugin, CLAP_RENDER_OFFLINE));
    EXPECT_TRUE (render->set (&plugin, CLAP_RENDER_REALTIME));
    // Offline and realtime modes are accepted; any other mode value, 7 here, is refused.
    EXPECT_FALSE (render->set (&plugin, 7));

    // Called on the main thread. If the plug-in reacts by calling the host's track-info get, the
    // host checks that thread, and the final threadViolations check covers it.
    instance->extension<clap_plugin_track_info_t> (CLAP_EXT_TRACK_INFO)->changed (&plugin);

    const auto infos = instance->getParameterInfos();
    EXPECT_EQ (infos.size(), (size_t) QUORVEL_PUBLIC_PARAMETER_COUNT);

    // Ids come from vst3ParameterId, a hash of the identifier string.
    const auto* mix = findInfo (infos, vst3ParameterId ("Mix"));
    const auto* voices = findInfo (infos, vst3ParameterId ("VoiceCount"));
    ASSERT_NE (mix, nullptr);
    ASSERT_NE (voices, nullptr);

    const auto* latency = instance->extension<clap_plugin_latency_t> (CLAP_EXT_LATENCY);
    const auto* tail = instance->extension<clap_plugin_tail_t> (CLAP_EXT_TAIL);

    // The output stage's 10 ms look-ahead, less the sample its read follows.
    for (const auto& rate : { std::pair { 44100.0, 440u }, std::pair { 96000.0, 959u } })
    {
        const auto sampleRate = rate.first;
        // 440 is 10 ms at 44.1 kHz (441 samples) less one; 959 is 960 less one at 96 kHz.
        const auto expectedLatency = rate.second;
        SCOPED_TRACE (sampleRate);
        // A minimum of 1 and a maximum of 512 frames cover every size in processBlocks.
        ASSERT_TRUE (plugin.activate (&plugin, sampleRate, 1, 512));
        EXPECT_EQ (latency->get (&plugin), expectedLatency);
        EXPECT_EQ (tail->get (&plugin), 0u);

        ProcessingResult result;
        // join comes before `result` is read, so the two threads never touch it at the same time.
        std::thread audioThread ([&] { result = processBlocks (plugin, host, *mix, *voices, sampleRate); });
        audioThread.join();

        EXPECT_GT (result.blocks, 0);
        EXPECT_EQ (result.failedBlocks, 0);
        EXPECT_EQ (result.blocksWithUnwrittenOutput, 0);
        // Values that came from the host are not sent back to it.
        EXPECT_EQ (result.eventsSentBack, 0u);

        // Three rounds of the host's main loop run before the values are read: the pending
        // callback, ready fds and every timer.
        host.runMainLoop (plugin, 3);
        EXPECT_NEAR (instance->getValue (mix->id), result.lastMix, 1.0e-6);
        EXPECT_NEAR (instance->getValue (voices->id), result.lastVoices, 1.0e-6);

        // Nor when the listeners have heard of them on the main thread.
        ClapOutputEvents out;
        // A flush with no input list must push nothing either.
        instance->params().flush (&plugin, nullptr, out.get());
        EXPECT_TRUE (out.getEvents().empty());

        // Deactivated before the next rate's activate.
        plugin.deactivate (&plugin);
    }

    setDistinctValues (*instance);
    // This stream takes at most 7 bytes per write, so save only succeeds if it keeps writing after
    // partial writes.
    ClapChunkedOutputStream saved (7);
    ASSERT_TRUE (instance->state().save (&plugin, saved.get()));

    {
        ClapInstance fresh (*module, host);
        // Each read likewise hands over at most 7 bytes.
        ClapChunkedInputStream in (saved.getBytes(), 7);
        ASSERT_TRUE (fresh.state().load (fresh.get(), in.get()));

        for (const auto& info : infos)
            EXPECT_EQ (fresh.getValue (info.id), instance->getValue (info.id)) << info.name;

        ClapChunkedOutputStream again (7);
        ASSERT_TRUE (fresh.state().save (fresh.get(), again.get()));
        // Saving the loaded state again has to give the same bytes.
        EXPECT_EQ (again.getBytes(), saved.getBytes());

        // Nothing and half a document are refused and change nothing.
        const auto& bytes = saved.getBytes();
        // An empty stream and the first half of the saved bytes; the halving uses integer
        // division.
        for (const auto& refused : { std::vector<char>(), std::vector<char> (bytes.begin(), bytes.begin() + (long) bytes.size() / 2) })
        {
            ClapChunkedInputStream stream (refused, 7);
            EXPECT_FALSE (fresh.state().load (fresh.get(), stream.get()));
        }

        for (const auto& info : infos)
            EXPECT_EQ (fresh.getValue (info.id), instance->getValue (info.id)) << info.name;
    }

    // The instance goes first; after that every timer and fd must be unregistered, and the whole
    // life must have caused no thread violations or log calls.
    instance.reset();
    EXPECT_TRUE (host.timers.empty());
    EXPECT_TRUE (host.fds.empty());
    EXPECT_EQ (host.threadViolations.load(), 0);
    EXPECT_EQ (host.logMessages.load(), 0);

    // The module goes last: its destructor calls deinit and unloads the library that holds the
    // plug-in's code.
    module.reset();
}

TEST (ClapLifecycle, WritesNothingToStandardOutputOnTheWayThroughALife)
{
    ClapModule module;
    ClapTestHost host;

    // Any text printed anywhere in this lambda makes the final comparison with "" fail.
    const auto printed = captureStandardOutput ([&]
    {
        ClapInstance instance (module, host);
        const auto& plugin = *instance;

        // Processing runs only when activation and start_processing both succeed; saving, loading
        // and the main loop run either way.
        if (plugin.activate (&plugin, 48000.0, 1, 256) && plugin.start_processing (&plugin))
        {
            ClapStereoBlock block (256);
            ClapInputEvents in;
            ClapOutputEvents out;
            // Full, odd and single-frame blocks, out of place, with no transport and no events.
            for (const auto frames : { 256u, 17u, 1u })
                plugin.process (&plugin, &block.prepare (frames, false, nullptr, in.get(), out.get()));

            plugin.stop_processing (&plugin);
            plugin.deactivate (&plugin);
        }

        ClapChunkedOutputStream saved (4096);
        instance.state().save (&plugin, saved.get());
        ClapChunkedInputStream loaded (saved.getBytes(), 4096);
        instance.state().load (&plugin, loaded.get());
        host.runMainLoop (plugin, 3);
    });

    EXPECT_EQ (printed, "");
}
