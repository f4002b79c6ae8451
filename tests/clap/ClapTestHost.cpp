/*
 * Implements the test harness. ClapModule loads a plug-in library, finds clap_entry, inits it and
 * fetches the plug-in factory. ClapTestHost fills a clap_host_t and its extension tables with
 * lambdas that reach the host object through host_data; they count requests and count calls made
 * on the wrong thread. runMainLoop stands in for a host's main loop by serving the pending
 * callback, ready fds and timers. ClapInstance creates and inits one plug-in and wraps its params
 * and state extensions. Event lists, chunked streams and a stereo process block feed the plug-in
 * chosen input and record its writes; free functions hash identifiers and capture stdout.
 */
#include "ClapTestHost.h"

#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace quorvel::test
{
ClapModule::ClapModule (const std::string& pathToLoad)
    : path (pathToLoad)
{
    // RTLD_NOW resolves every symbol at load, so missing symbols fail here, and RTLD_LOCAL keeps
    // the library's symbols out of the global scope.
    handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        throw std::runtime_error (std::string ("cannot open ") + path + ": " + dlerror());

    entry = static_cast<const clap_plugin_entry_t*> (dlsym (handle, "clap_entry"));
    if (entry == nullptr || ! entry->init (path.c_str()))
        throw std::runtime_error ("no usable clap_entry in " + path);

    // The factory may come back null; getDescriptor and ClapInstance check for that.
    factory = static_cast<const clap_plugin_factory_t*> (entry->get_factory (CLAP_PLUGIN_FACTORY_ID));
}

ClapModule::~ClapModule()
{
    // deinit runs before dlclose, because `entry` points into the library.
    if (entry != nullptr)
        entry->deinit();

    if (handle != nullptr)
        dlclose (handle);
}

const clap_plugin_descriptor_t* ClapModule::getDescriptor() const
{
    // Only index 0 is asked for.
    return factory != nullptr ? factory->get_plugin_descriptor (factory, 0) : nullptr;
}

//==============================================================================
ClapTestHost::ClapTestHost()
    : mainThread (std::this_thread::get_id())
{
    host.clap_version = CLAP_VERSION_VALUE;
    // Every callback below gets back to this object through host_data, so the host must outlive
    // any plug-in that holds it.
    host.host_data = this;
    host.name = "Quorvel test host";
    host.vendor = "ZuvoAudio";
    host.url = "";
    host.version = "1.0.0";

    host.request_restart = [] (const clap_host_t* h) { ++from (h).restartRequests; };
    host.request_process = [] (const clap_host_t*) {};
    // Only marks the callback as pending; runMainLoop later calls on_main_thread.
    host.request_callback = [] (const clap_host_t* h)
    {
        ++from (h).callbackRequests;
        from (h).callbackPending = true;
    };

    params.rescan = [] (const clap_host_t* h, uint32_t flags)
    {
        from (h).checkMainThread();
        // Flags are recorded in call order so tests can check which rescans happened.
        from (h).rescans.push_back (flags);
    };
    params.clear = [] (const clap_host_t* h, clap_id, uint32_t) { from (h).checkMainThread(); };
    // Allowed on any thread except the audio thread, where CLAP forbids request_flush; such a call
    // counts as a violation but is still counted as a request.
    params.request_flush = [] (const clap_host_t* h)
    {
        auto& self = from (h);
        if (std::this_thread::get_id() == self.audioThread)
            ++self.threadViolations;
        ++self.flushRequests;
    };

    state.mark_dirty = [] (const clap_host_t* h)
    {
        from (h).checkMainThread();
        ++from (h).dirtyMarks;
    };

    latency.changed = [] (const clap_host_t* h)
    {
        from (h).checkMainThread();
        ++from (h).latencyChanges;
    };

    gui.resize_hints_changed = [] (const clap_host_t*) {};
    gui.request_resize = [] (const clap_host_t* h, uint32_t width, uint32_t height)
    {
        from (h).checkMainThread();
        from (h).resizeRequests.emplace_back (width, height);
        return true;
    };
    gui.request_show = [] (const clap_host_t*) { return false; };
    gui.request_hide = [] (const clap_host_t*) { return false; };
    gui.closed = [] (const clap_host_t*, bool) {};

    timerSupport.register_timer = [] (const clap_host_t* h, uint32_t period, clap_id* id)
    {
        auto& self = from (h);
        self.checkMainThread();
        *id = self.nextTimerId++;
        self.timers[*id] = period;
        return true;
    };
    timerSupport.unregister_timer = [] (const clap_host_t* h, clap_id id)
    {
        from (h).checkMainThread();
        // erase returns 1 only for a registered id, so an unknown id gives false.
        return from (h).timers.erase (id) == 1;
    };

    fdSupport.register_fd = [] (const clap_host_t* h, int fd, clap_posix_fd_flags_t flags)
    {
        from (h).checkMainThread();
        // emplace fails for an fd already registered, so a second registration is refused.
        return from (h).fds.emplace (fd, flags).second;
    };
    fdSupport.modify_fd = [] (const clap_host_t* h, int fd, clap_posix_fd_flags_t flags)
    {
        from (h).checkMainThread();
        auto& fds = from (h).fds;
        const auto it = fds.find (fd);
        if (it == fds.end())
            return false;
        it->second = flags;
        return true;
    };
    fdSupport.unregister_fd = [] (const clap_host_t* h, int fd)
    {
        from (h).checkMainThread();
        return from (h).fds.erase (fd) == 1;
    };

    trackInfoExtension.get = [] (const clap_host_t* h, clap_track_info_t* info)
    {
        from (h).checkMainThread();
        *info = from (h).trackInfo;
        return true;
    };

    // Compared against the thread that constructed the host and the one given to setAudioThread.
    threadCheck.is_main_thread = [] (const clap_host_t* h) { return std::this_thread::get_id() == from (h).mainThread; };
    threadCheck.is_audio_thread = [] (const clap_host_t* h) { return std::this_thread::get_id() == from (h).audioThread; };

    // Messages are only counted, and the lifecycle test expects none.
    log.log = [] (const clap_host_t* h, int32_t, const char*) { ++from (h).logMessages; };

    host.get_extension = [] (const clap_host_t* h, const char* id) -> const void*
    {
        auto& self = from (h);
        // Each id is matched by string comparison; an unknown id gives nullptr, which the plug-in
        // sees as an unsupported extension.
        const std::string name (id);

        if (name == CLAP_EXT_PARAMS)
            return &self.params;
        if (name == CLAP_EXT_STATE)
            return &self.state;
        if (name == CLAP_EXT_LATENCY)
            return &self.latency;
        if (name == CLAP_EXT_GUI)
            return &self.gui;
        if (name == CLAP_EXT_TIMER_SUPPORT)
            return &self.timerSupport;
        if (name == CLAP_EXT_POSIX_FD_SUPPORT)
            return &self.fdSupport;
        if (name == CLAP_EXT_TRACK_INFO)
            return &self.trackInfoExtension;
        if (name == CLAP_EXT_THREAD_CHECK)
            return &self.threadCheck;
        if (name == CLAP_EXT_LOG)
            return &self.log;
        return nullptr;
    };

    trackInfo.flags = CLAP_TRACK_INFO_HAS_TRACK_NAME | CLAP_TRACK_INFO_HAS_TRACK_COLOR;
    std::strcpy (trackInfo.name, "Guitar bus");
    trackInfo.color = { 255, 40, 120, 200 };
}

ClapTestHost& ClapTestHost::from (const clap_host_t* host)
{
    return *static_cast<ClapTestHost*> (host->host_data);
}

void ClapTestHost::checkMainThread()
{
    if (std::this_thread::get_id() != mainThread)
        ++threadViolations;
}

void ClapTestHost::runMainLoop (const clap_plugin_t& plugin, int rounds, int pollTimeoutMs)
{
    const auto* timerExtension = static_cast<const clap_plugin_timer_support_t*> (plugin.get_extension (&plugin, CLAP_EXT_TIMER_SUPPORT));
    const auto* fdExtension = static_cast<const clap_plugin_posix_fd_support_t*> (plugin.get_extension (&plugin, CLAP_EXT_POSIX_FD_SUPPORT));

    for (int round = 0; round < rounds; ++round)
    {
        // exchange clears the flag as it reads it, so a request made during on_main_thread stays
        // pending for the next round.
        if (callbackPending.exchange (false))
            plugin.on_main_thread (&plugin);

        // The poll list is rebuilt from the registered fds each round. Only read interest becomes
        // POLLIN; other flags are not polled.
        std::vector<pollfd> polled;
        for (const auto& [fd, flags] : fds)
            polled.push_back ({ fd, (short) ((flags & CLAP_POSIX_FD_READ) != 0 ? POLLIN : 0), 0 });

        // poll waits up to pollTimeoutMs. fds.count is checked again because on_fd for one fd may
        // unregister another before it is reached.
        if (! polled.empty() && poll (polled.data(), polled.size(), pollTimeoutMs) > 0)
            for (const auto& entry : polled)
                if ((entry.revents & POLLIN) != 0 && fdExtension != nullptr && fds.count (entry.fd) != 0)
                    fdExtension->on_fd (&plugin, entry.fd, CLAP_POSIX_FD_READ);

        // Timer ids are copied first because on_timer may register or unregister timers and change
        // the map while it is being iterated.
        std::vector<clap_id> timerIds;
        for (const auto& [id, period] : timers)
            timerIds.push_back (id);

        for (auto id : timerIds)
            if (timerExtension != nullptr)
                timerExtension->on_timer (&plugin, id);
    }
}

//==============================================================================
ClapInstance::ClapInstance (const ClapModule& module, ClapTestHost& host)
{
    const auto* factory = module.getFactory();
    const auto* descriptor = module.getDescriptor();
    if (factory == nullptr || descriptor == nullptr)
        throw std::runtime_error ("no plug-in factory");

    plugin = factory->create_plugin (factory, host.get(), descriptor->id);
    if (plugin == nullptr)
        throw std::runtime_error ("create_plugin failed");

    // When init fails, the plug-in is destroyed here, because a throwing constructor means the
    // destructor never runs.
    if (! plugin->init (plugin))
    {
        plugin->destroy (plugin);
        throw std::runtime_error ("init failed");
    }
}

ClapInstance::~ClapInstance()
{
    if (plugin != nullptr)
        plugin->destroy (plugin);
}

const clap_plugin_params_t& ClapInstance::params() const
{
    const auto* table = extension<clap_plugin_params_t> (CLAP_EXT_PARAMS);
    if (table == nullptr)
        throw std::runtime_error ("no params extension");
    return *table;
}

const clap_plugin_state_t& ClapInstance::state() const
{
    const auto* table = extension<clap_plugin_state_t> (CLAP_EXT_STATE);
    if (table == nullptr)
        throw std::runtime_error ("no state extension");
    return *table;
}

std::vector<clap_param_info_t> ClapInstance::getParameterInfos() const
{
    const auto& table = params();
    // The vector is sized by count and filled in index order; any refused index throws.
    std::vector<clap_param_info_t> infos (table.count (plugin));

    for (uint32_t i = 0; i < infos.size(); ++i)
        if (! table.get_info (plugin, i, &infos[i]))
            throw std::runtime_error ("get_info failed for index " + std::to_string (i));

    return infos;
}

double ClapInstance::getValue (clap_id id) const
{
    double value = 0.0;
    // A refused id throws, so tests never read an unset value.
    if (! params().get_value (plugin, id, &value))
        throw std::runtime_error ("get_value failed for id " + std::to_string (id));
    return value;
}

//==============================================================================
ClapInputEvents::ClapInputEvents()
{
    // The lambdas find this object through ctx, so the list works only while this object lives at
    // this address.
    list.ctx = this;
    list.size = [] (const clap_input_events_t* l) { return (uint32_t) static_cast<ClapInputEvents*> (l->ctx)->events.size(); };
    list.get = [] (const clap_input_events_t* l, uint32_t index) -> const clap_event_header_t*
    {
        auto& events = static_cast<ClapInputEvents*> (l->ctx)->events;
        // An index past the end gives nullptr.
        return index < events.size() ? reinterpret_cast<const clap_event_header_t*> (events[index].data()) : nullptr;
    };
}

void ClapInputEvents::add (const clap_event_header_t& header)
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (&header);
    // upper_bound keeps events sorted by time and puts a new event after existing ones with the
    // same time. Example: times 0, 5, 5 plus a new 5 put it fourth.
    const auto position = std::upper_bound (events.begin(), events.end(), header.time, [] (uint32_t time, const auto& event)
    {
        return time < reinterpret_cast<const clap_event_header_t*> (event.data())->time;
    });
    // Copies header.size bytes from the header onward, which is the whole event, since the header
    // is its first member.
    events.emplace (position, bytes, bytes + header.size);
}

void ClapInputEvents::addParameterValue (uint32_t time, clap_id id, double value, void* cookie, uint16_t spaceId)
{
    clap_event_param_value_t event {};
    // Note id, port, channel and key are set to -1 below, CLAP's wildcard.
    event.header = { sizeof (event), time, spaceId, CLAP_EVENT_PARAM_VALUE, 0 };
    event.param_id = id;
    event.cookie = cookie;
    event.note_id = -1;
    event.port_index = -1;
    event.channel = -1;
    event.key = -1;
    event.value = value;
    add (event.header);
}

void ClapInputEvents::addNoteOn (uint32_t time, int16_t key)
{
    clap_event_note_t event {};
    event.header = { sizeof (event), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_NOTE_ON, 0 };
    event.note_id = -1;
    event.port_index = 0;
    event.channel = 0;
    event.key = key;
    event.velocity = 1.0;
    // Full velocity on port 0, channel 0.
    add (event.header);
}

ClapOutputEvents::ClapOutputEvents()
{
    list.ctx = this;
    list.try_push = [] (const clap_output_events_t* l, const clap_event_header_t* event)
    {
        auto& self = *static_cast<ClapOutputEvents*> (l->ctx);
        // room 0 refuses, a positive room counts down, and a negative room never limits. Example:
        // room 1 accepts one event and then refuses.
        if (self.room == 0)
            return false;
        if (self.room > 0)
            --self.room;

        const auto* bytes = reinterpret_cast<const unsigned char*> (event);
        self.events.emplace_back (bytes, bytes + event->size);
        return true;
    };
}

//==============================================================================
ClapChunkedOutputStream::ClapChunkedOutputStream (size_t chunk)
    : chunkSize (chunk)
{
    stream.ctx = this;
    stream.write = [] (const clap_ostream_t* s, const void* buffer, uint64_t size) -> int64_t
    {
        auto& self = *static_cast<ClapChunkedOutputStream*> (s->ctx);
        // When set, the failure hook answers every write in place of storing bytes.
        if (self.failure)
            return self.failure();

        // Takes at most chunkSize bytes and reports how many, so a writer has to loop. Example:
        // chunk 7 and a 20-byte write stores 7.
        const auto count = std::min<uint64_t> (size, self.chunkSize);
        const auto* bytes = static_cast<const char*> (buffer);
        self.bytes.insert (self.bytes.end(), bytes, bytes + count);
        return (int64_t) count;
    };
}

ClapChunkedInputStream::ClapChunkedInputStream (std::vector<char> content, size_t chunk)
    : bytes (std::move (content)),
      chunkSize (chunk)
{
    stream.ctx = this;
    stream.read = [] (const clap_istream_t* s, void* buffer, uint64_t size) -> int64_t
    {
        auto& self = *static_cast<ClapChunkedInputStream*> (s->ctx);
        // The read whose count matches failAtCall returns -1 without moving the position, so later
        // reads resume where the data stopped.
        if (self.calls++ == self.failAtCall)
            return -1;

        // Hands over the smallest of the request, the chunk size and what remains, so 0 marks the
        // end. Example: 20 bytes at chunk 7 come as 7, 7, 6, then 0.
        const auto count = std::min<uint64_t> ({ size, (uint64_t) self.chunkSize, (uint64_t) (self.bytes.size() - self.position) });
        if (count > 0)
            std::memcpy (buffer, self.bytes.data() + self.position, count);
        self.position += count;
        return (int64_t) count;
    };
}

//==============================================================================
ClapStereoBlock::ClapStereoBlock (uint32_t maximumFrames)
{
    for (int ch = 0; ch < 2; ++ch)
    {
        inputSamples[ch].resize (maximumFrames);
        outputSamples[ch].resize (maximumFrames);
    }
}

const clap_process_t& ClapStereoBlock::prepare (uint32_t numFrames,
                                                bool inPlace,
                                                const clap_event_transport_t* transport,
                                                const clap_input_events_t* in,
                                                const clap_output_events_t* out)
{
    // Frame counts above capacity are clamped to it.
    frames = std::min<uint32_t> (numFrames, (uint32_t) inputSamples[0].size());

    for (uint32_t i = 0; i < frames; ++i)
    {
        // A sine and a cosine at half amplitude. The phase carries over from block to block, so
        // the input stays continuous and finite.
        inputSamples[0][i] = 0.5f * (float) std::sin (phase);
        inputSamples[1][i] = 0.5f * (float) std::cos (phase);
        phase += 0.05;
    }

    for (int ch = 0; ch < 2; ++ch)
    {
        inputChannels[ch] = inputSamples[ch].data();
        outputChannels[ch] = inPlace ? inputChannels[ch] : outputSamples[ch].data();

        // Out-of-place buffers are filled with NaN so that isOutputFinite can spot samples the
        // plug-in left unwritten.
        if (! inPlace)
            std::fill (outputSamples[ch].begin(), outputSamples[ch].end(), std::numeric_limits<float>::quiet_NaN());
    }

    // The fields are 32-bit channels, no 64-bit channels, two channels, latency 0 and constant
    // mask 0.
    input = { inputChannels, nullptr, 2, 0, 0 };
    output = { outputChannels, nullptr, 2, 0, 0 };

    // A reference to this member is returned, so each prepare overwrites what the previous call
    // handed out.
    process = {};
    process.steady_time = steadyTime;
    process.frames_count = frames;
    process.transport = transport;
    process.audio_inputs = &input;
    process.audio_outputs = &output;
    process.audio_inputs_count = 1;
    process.audio_outputs_count = 1;
    process.in_events = in;
    process.out_events = out;

    // steady_time counts every frame handed out so far.
    steadyTime += frames;
    return process;
}

bool ClapStereoBlock::isOutputFinite() const
{
    // Only the current block's frames are checked, in whatever buffers output points to: the input
    // buffers when processing in place.
    for (int ch = 0; ch < 2; ++ch)
        for (uint32_t i = 0; i < frames; ++i)
            if (! std::isfinite (outputChannels[ch][i]))
                return false;

    return true;
}

//==============================================================================
clap_id vst3ParameterId (const std::string& identifier)
{
    uint32_t hash = 0;
    // A base-31 string hash. Example: "ab" gives 97, then 97 × 31 + 98 = 3105.
    for (const auto c : identifier)
        hash = hash * 31u + (unsigned char) c;

    // Masking to 31 bits keeps the id non-negative as an int32 and different from CLAP_INVALID_ID.
    return hash & 0x7fffffffu;
}

std::string captureStandardOutput (const std::function<void()>& function)
{
    // Flushes first, so text buffered before the capture stays out of the pipe.
    std::fflush (stdout);

    int pipeEnds[2];
    if (pipe (pipeEnds) != 0)
        throw std::runtime_error ("pipe failed");

    const auto saved = dup (STDOUT_FILENO);
    // Standard output now writes into the pipe. The extra write end is closed, so once the saved
    // fd is restored no writer remains and the reads below end at EOF.
    dup2 (pipeEnds[1], STDOUT_FILENO);
    close (pipeEnds[1]);

    function();

    // Pushes the function's buffered stdio output into the pipe before standard output is
    // restored.
    std::fflush (stdout);
    dup2 (saved, STDOUT_FILENO);
    close (saved);

    std::string text;
    char chunk[256];
    // Reads until EOF or an error.
    for (ssize_t count; (count = read (pipeEnds[0], chunk, sizeof (chunk))) > 0;)
        text.append (chunk, (size_t) count);

    close (pipeEnds[0]);
    return text;
}
} // namespace quorvel::test
