#pragma once

#include "plugin/clap/ClapAbi.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace quorvel::test
{
// The built Quorvel.clap, opened with dlopen as a host opens it. The entry is initialised
// for as long as this object lives.
class ClapModule
{
public:
    explicit ClapModule (const std::string& path = QUORVEL_CLAP_PATH);
    ~ClapModule();

    ClapModule (const ClapModule&) = delete;
    ClapModule& operator= (const ClapModule&) = delete;

    const clap_plugin_entry_t* getEntry() const noexcept { return entry; }
    const clap_plugin_factory_t* getFactory() const noexcept { return factory; }
    const clap_plugin_descriptor_t* getDescriptor() const;
    const std::string& getPath() const noexcept { return path; }

private:
    std::string path;
    void* handle = nullptr;
    const clap_plugin_entry_t* entry = nullptr;
    const clap_plugin_factory_t* factory = nullptr;
};

// A host with the extensions the plug-in uses. It records what the plug-in asks of it and
// counts every host call made from a thread the ABI forbids.
class ClapTestHost
{
public:
    ClapTestHost();

    ClapTestHost (const ClapTestHost&) = delete;
    ClapTestHost& operator= (const ClapTestHost&) = delete;

    const clap_host_t* get() const noexcept { return &host; }

    // Plays the host's main loop for a number of rounds: answers callback requests, fires
    // every timer once and services every readable descriptor, waiting at most
    // `pollTimeoutMs` per round for one to become readable.
    void runMainLoop (const clap_plugin_t& plugin, int rounds, int pollTimeoutMs = 0);

    void setAudioThread (std::thread::id id) { audioThread = id; }

    std::atomic<int> callbackRequests { 0 };
    std::atomic<int> flushRequests { 0 };
    std::atomic<int> restartRequests { 0 };
    std::atomic<int> threadViolations { 0 };
    std::atomic<int> logMessages { 0 };
    std::vector<uint32_t> rescans;
    int dirtyMarks = 0;
    int latencyChanges = 0;
    std::vector<std::pair<uint32_t, uint32_t>> resizeRequests;
    std::map<clap_id, uint32_t> timers;
    std::map<int, uint32_t> fds;
    clap_track_info_t trackInfo {};

private:
    static ClapTestHost& from (const clap_host_t* host);
    void checkMainThread();

    clap_host_t host {};
    std::thread::id mainThread;
    std::thread::id audioThread;
    std::atomic<bool> callbackPending { false };
    clap_id nextTimerId = 1;

    clap_host_params_t params {};
    clap_host_state_t state {};
    clap_host_latency_t latency {};
    clap_host_gui_t gui {};
    clap_host_timer_support_t timerSupport {};
    clap_host_posix_fd_support_t fdSupport {};
    clap_host_track_info_t trackInfoExtension {};
    clap_host_thread_check_t threadCheck {};
    clap_host_log_t log {};
};

// One plug-in instance, created and initialised, destroyed with this object.
class ClapInstance
{
public:
    ClapInstance (const ClapModule& module, ClapTestHost& host);
    ~ClapInstance();

    ClapInstance (const ClapInstance&) = delete;
    ClapInstance& operator= (const ClapInstance&) = delete;

    const clap_plugin_t* get() const noexcept { return plugin; }
    const clap_plugin_t& operator*() const noexcept { return *plugin; }
    const clap_plugin_t* operator->() const noexcept { return plugin; }

    template <typename Extension>
    const Extension* extension (const char* id) const
    {
        return static_cast<const Extension*> (plugin->get_extension (plugin, id));
    }

    const clap_plugin_params_t& params() const;
    const clap_plugin_state_t& state() const;

    std::vector<clap_param_info_t> getParameterInfos() const;
    double getValue (clap_id id) const;

private:
    const clap_plugin_t* plugin = nullptr;
};

//==============================================================================
// Events handed to the plug-in, kept sorted by time as the ABI demands.
class ClapInputEvents
{
public:
    ClapInputEvents();

    void addParameterValue (uint32_t time, clap_id id, double value, void* cookie = nullptr, uint16_t spaceId = CLAP_CORE_EVENT_SPACE_ID);
    void addNoteOn (uint32_t time, int16_t key);
    void clear() { events.clear(); }

    const clap_input_events_t* get() const noexcept { return &list; }

private:
    void add (const clap_event_header_t& header);

    std::vector<std::vector<unsigned char>> events;
    clap_input_events_t list {};
};

// Events the plug-in pushes, copied as the ABI demands.
class ClapOutputEvents
{
public:
    ClapOutputEvents();

    const clap_output_events_t* get() const noexcept { return &list; }
    const std::vector<std::vector<unsigned char>>& getEvents() const noexcept { return events; }

    template <typename Event>
    const Event& at (size_t index) const
    {
        return *reinterpret_cast<const Event*> (events.at (index).data());
    }

    const clap_event_header_t& header (size_t index) const { return at<clap_event_header_t> (index); }

    // How many more pushes are taken before the list refuses; negative for no limit.
    int room = -1;

private:
    std::vector<std::vector<unsigned char>> events;
    clap_output_events_t list {};
};

// Streams that move at most `chunkSize` bytes per call, as some hosts do.
class ClapChunkedOutputStream
{
public:
    explicit ClapChunkedOutputStream (size_t chunkSize);

    const clap_ostream_t* get() const noexcept { return &stream; }
    const std::vector<char>& getBytes() const noexcept { return bytes; }

    // What every call answers instead of taking bytes, when set.
    std::function<int64_t()> failure;

private:
    std::vector<char> bytes;
    size_t chunkSize;
    clap_ostream_t stream {};
};

class ClapChunkedInputStream
{
public:
    ClapChunkedInputStream (std::vector<char> bytes, size_t chunkSize);

    const clap_istream_t* get() const noexcept { return &stream; }

    // The read that answers -1 instead of bytes; negative for none.
    int failAtCall = -1;

private:
    std::vector<char> bytes;
    size_t chunkSize;
    size_t position = 0;
    int calls = 0;
    clap_istream_t stream {};
};

//==============================================================================
// One stereo input and one stereo output port. The input holds a sine; the output is
// filled with NaN before every block, so a finite output proves every sample was written.
class ClapStereoBlock
{
public:
    explicit ClapStereoBlock (uint32_t maximumFrames);

    const clap_process_t& prepare (uint32_t frames,
                                   bool inPlace,
                                   const clap_event_transport_t* transport,
                                   const clap_input_events_t* in,
                                   const clap_output_events_t* out);

    bool isOutputFinite() const;

private:
    uint32_t frames = 0;
    int64_t steadyTime = 0;
    double phase = 0.0;
    std::vector<float> inputSamples[2];
    std::vector<float> outputSamples[2];
    float* inputChannels[2] {};
    float* outputChannels[2] {};
    clap_audio_buffer_t input {};
    clap_audio_buffer_t output {};
    clap_process_t process {};
};

//==============================================================================
// The id JUCE's VST3 wrapper gives a parameter: the Java-style hash of its identifier,
// top bit cleared. Identifiers here are ASCII, so bytes are code points.
clap_id vst3ParameterId (const std::string& identifier);

// Runs `function` with standard output sent into a pipe and returns what it printed.
std::string captureStandardOutput (const std::function<void()>& function);
} // namespace quorvel::test
