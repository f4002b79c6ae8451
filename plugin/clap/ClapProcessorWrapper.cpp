/*
 * Binds a JUCE AudioProcessor to the CLAP plugin ABI. Callbacks holds static C functions and
 * extension tables; each recovers the wrapper from plugin_data and forwards to a member, most of
 * them inside guarded so no exception reaches the host. create builds the wrapper and processor,
 * init gathers host extensions and the event loop, activate prepares the processor and scratch
 * buffers, and process applies host parameter events, updates the play head and runs the processor
 * in chunks. Changes coming from the processor arrive through listener callbacks, which queue
 * events for the host or set atomic pending flags that onMainThread later turns into host calls.
 */
#include "plugin/clap/ClapProcessorWrapper.h"

#include "plugin/clap/ClapEditorWrapper.h"
#include "plugin/clap/ClapEventLoop.h"
#include "plugin/clap/ClapStateStreams.h"
#include "processor/StateLoader.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace exl
{
namespace
{
// Longer host blocks are processed in pieces, so that a host announcing an enormous
// maximum does not make the processor reserve for it.
constexpr uint32_t longestChunk = 8192;

#if JUCE_WINDOWS
// Chosen at compile time; isGuiApiSupported and setGuiParent both compare against it, so only this
// window API can ever embed the editor.
constexpr const char* embeddedWindowApi = CLAP_WINDOW_API_WIN32;
#else
constexpr const char* embeddedWindowApi = CLAP_WINDOW_API_X11;
#endif

template <typename Extension>
const Extension* getHostExtension (const clap_host_t& host, const char* id)
{
    // A host may leave get_extension null; the result is then null, and each caller must cope with
    // a missing extension.
    return host.get_extension != nullptr ? static_cast<const Extension*> (host.get_extension (&host, id)) : nullptr;
}

void zeroChannel (float* samples, uint32_t length) noexcept
{
    // length counts floats; the caller guarantees samples points at at least that many.
    std::memset (samples, 0, length * sizeof (float));
}
} // namespace

//==============================================================================
struct ClapProcessorWrapper::Callbacks
{
    static ClapProcessorWrapper& get (const clap_plugin_t* plugin) noexcept
    {
        // The constructor stores this in plugin_data, so the cast holds for any callback made
        // between create and destroy.
        return *static_cast<ClapProcessorWrapper*> (plugin->plugin_data);
    }

    // Nothing may leave a callback as an exception; the host gets the failure value instead.
    template <typename Result, typename Function>
    static Result guarded (Result failure, Function&& function) noexcept
    {
        // Any exception becomes the failure value; void members pass 0 and ignore it, only to give
        // Result a type.
        try
        {
            return function();
        }
        catch (...)
        {
            return failure;
        }
    }

    static bool CLAP_ABI init (const clap_plugin_t* p) noexcept { return guarded (false, [p] { return get (p).init(); }); }
    // The destructor copes with an open editor and an active instance, so destroy may come at any
    // point after create.
    static void CLAP_ABI destroy (const clap_plugin_t* p) noexcept { delete &get (p); }

    static bool CLAP_ABI activate (const clap_plugin_t* p, double rate, uint32_t minFrames, uint32_t maxFrames) noexcept
    {
        return guarded (false, [&] { return get (p).activate (rate, minFrames, maxFrames); });
    }

    static void CLAP_ABI deactivate (const clap_plugin_t* p) noexcept { get (p).deactivate(); }
    // Nothing needs doing here: activate already prepared everything process uses.
    static bool CLAP_ABI startProcessing (const clap_plugin_t*) noexcept { return true; }
    static void CLAP_ABI stopProcessing (const clap_plugin_t*) noexcept {}
    static void CLAP_ABI reset (const clap_plugin_t* p) noexcept { get (p).reset(); }

    static clap_process_status CLAP_ABI process (const clap_plugin_t* p, const clap_process_t* block) noexcept
    {
        // A null block is answered with an error without touching the wrapper.
        return block != nullptr ? get (p).process (*block) : (clap_process_status) CLAP_PROCESS_ERROR;
    }

    static const void* CLAP_ABI getExtension (const clap_plugin_t* p, const char* id) noexcept
    {
        return id != nullptr ? get (p).getExtension (id) : nullptr;
    }

    static void CLAP_ABI onMainThread (const clap_plugin_t* p) noexcept
    {
        // The 0 only fits guarded's Result; onMainThread returns nothing.
        guarded (0, [p] { get (p).onMainThread(); return 0; });
    }

    //==============================================================================
    static uint32_t CLAP_ABI audioPortsCount (const clap_plugin_t* p, bool isInput) noexcept { return get (p).countAudioPorts (isInput); }

    static bool CLAP_ABI audioPortsGet (const clap_plugin_t* p, uint32_t index, bool isInput, clap_audio_port_info_t* info) noexcept
    {
        return info != nullptr && get (p).getAudioPort (index, isInput, *info);
    }

    // getExtension hands out the addresses of these static tables, so they outlive every instance
    // and are shared by all of them.
    static constexpr clap_plugin_audio_ports_t audioPorts { audioPortsCount, audioPortsGet };

    //==============================================================================
    static uint32_t CLAP_ABI paramsCount (const clap_plugin_t* p) noexcept { return (uint32_t) get (p).parameters.size(); }

    static bool CLAP_ABI paramsGetInfo (const clap_plugin_t* p, uint32_t index, clap_param_info_t* info) noexcept
    {
        return info != nullptr && guarded (false, [&] { return get (p).parameters.getInfo (index, *info); });
    }

    static bool CLAP_ABI paramsGetValue (const clap_plugin_t* p, clap_id id, double* value) noexcept
    {
        return value != nullptr && get (p).getParameterValue (id, *value);
    }

    static bool CLAP_ABI paramsValueToText (const clap_plugin_t* p, clap_id id, double value, char* text, uint32_t capacity) noexcept
    {
        // A capacity of 0 is refused here because parameterValueToText computes capacity - 1,
        // which would wrap round to the largest uint32_t.
        return text != nullptr && capacity > 0 && guarded (false, [&] { return get (p).parameterValueToText (id, value, text, capacity); });
    }

    static bool CLAP_ABI paramsTextToValue (const clap_plugin_t* p, clap_id id, const char* text, double* value) noexcept
    {
        return text != nullptr && value != nullptr && guarded (false, [&] { return get (p).parameterTextToValue (id, text, *value); });
    }

    static void CLAP_ABI paramsFlush (const clap_plugin_t* p, const clap_input_events_t* in, const clap_output_events_t* out) noexcept
    {
        get (p).flushParameters (in, out);
    }

    // Aggregate initialisation is positional, so the functions must stay in the order of the
    // fields of clap_plugin_params_t.
    static constexpr clap_plugin_params_t params { paramsCount, paramsGetInfo, paramsGetValue, paramsValueToText, paramsTextToValue, paramsFlush };

    //==============================================================================
    static bool CLAP_ABI stateSave (const clap_plugin_t* p, const clap_ostream_t* stream) noexcept
    {
        return stream != nullptr && guarded (false, [&] { return get (p).saveState (*stream); });
    }

    static bool CLAP_ABI stateLoad (const clap_plugin_t* p, const clap_istream_t* stream) noexcept
    {
        return stream != nullptr && guarded (false, [&] { return get (p).loadState (*stream); });
    }

    static constexpr clap_plugin_state_t state { stateSave, stateLoad };

    //==============================================================================
    static uint32_t CLAP_ABI latencyGet (const clap_plugin_t* p) noexcept { return get (p).getLatency(); }
    static constexpr clap_plugin_latency_t latency { latencyGet };

    static uint32_t CLAP_ABI tailGet (const clap_plugin_t* p) noexcept { return get (p).getTail(); }
    static constexpr clap_plugin_tail_t tail { tailGet };

    // No hard real-time need: the host may render this plugin offline.
    static bool CLAP_ABI renderHasHardRealtimeRequirement (const clap_plugin_t*) noexcept { return false; }
    static bool CLAP_ABI renderSet (const clap_plugin_t* p, clap_plugin_render_mode mode) noexcept { return get (p).setRenderMode (mode); }
    static constexpr clap_plugin_render_t render { renderHasHardRealtimeRequirement, renderSet };

    // The wrapper passes no MIDI, so it offers no note ports and no note names.
    static uint32_t CLAP_ABI notePortsCount (const clap_plugin_t*, bool) noexcept { return 0; }
    static bool CLAP_ABI notePortsGet (const clap_plugin_t*, uint32_t, bool, clap_note_port_info_t*) noexcept { return false; }
    static constexpr clap_plugin_note_ports_t notePorts { notePortsCount, notePortsGet };

    static uint32_t CLAP_ABI noteNameCount (const clap_plugin_t*) noexcept { return 0; }
    static bool CLAP_ABI noteNameGet (const clap_plugin_t*, uint32_t, clap_note_name_t*) noexcept { return false; }
    static constexpr clap_plugin_note_name_t noteName { noteNameCount, noteNameGet };

    static void CLAP_ABI timerOnTimer (const clap_plugin_t* p, clap_id timerId) noexcept
    {
        guarded (0, [&] { get (p).onTimer (timerId); return 0; });
    }

    static constexpr clap_plugin_timer_support_t timerSupport { timerOnTimer };

    static void CLAP_ABI fdOnFd (const clap_plugin_t* p, int fd, clap_posix_fd_flags_t) noexcept
    {
        // The event flags are dropped; the event loop is told only which descriptor fired.
        guarded (0, [&] { get (p).onFd (fd); return 0; });
    }

    static constexpr clap_plugin_posix_fd_support_t posixFdSupport { fdOnFd };

    static void CLAP_ABI trackInfoChanged (const clap_plugin_t* p) noexcept
    {
        guarded (0, [p] { get (p).updateTrackInfo(); return 0; });
    }

    static constexpr clap_plugin_track_info_t trackInfo { trackInfoChanged };

    //==============================================================================
    static bool CLAP_ABI guiIsApiSupported (const clap_plugin_t* p, const char* api, bool isFloating) noexcept
    {
        return get (p).isGuiApiSupported (api, isFloating);
    }

    // The answer is always the embedded window API and never a floating window, matching what
    // isGuiApiSupported accepts.
    static bool CLAP_ABI guiGetPreferredApi (const clap_plugin_t*, const char** api, bool* isFloating) noexcept
    {
        if (api == nullptr || isFloating == nullptr)
            return false;

        *api = embeddedWindowApi;
        *isFloating = false;
        return true;
    }

    static bool CLAP_ABI guiCreate (const clap_plugin_t* p, const char* api, bool isFloating) noexcept
    {
        return guarded (false, [&] { return get (p).createGui (api, isFloating); });
    }

    static void CLAP_ABI guiDestroy (const clap_plugin_t* p) noexcept
    {
        guarded (0, [p] { get (p).destroyGui(); return 0; });
    }

    static bool CLAP_ABI guiSetScale (const clap_plugin_t* p, double scale) noexcept
    {
        return guarded (false, [&] { return get (p).setGuiScale (scale); });
    }

    static bool CLAP_ABI guiGetSize (const clap_plugin_t* p, uint32_t* width, uint32_t* height) noexcept
    {
        // Null out-pointers are refused before the editor is asked.
        return width != nullptr && height != nullptr && get (p).getGuiSize (*width, *height);
    }

    static bool CLAP_ABI guiCanResize (const clap_plugin_t* p) noexcept { return get (p).canResizeGui(); }

    static bool CLAP_ABI guiGetResizeHints (const clap_plugin_t* p, clap_gui_resize_hints_t* hints) noexcept
    {
        return hints != nullptr && get (p).getGuiResizeHints (*hints);
    }

    static bool CLAP_ABI guiAdjustSize (const clap_plugin_t* p, uint32_t* width, uint32_t* height) noexcept
    {
        return width != nullptr && height != nullptr && get (p).adjustGuiSize (*width, *height);
    }

    static bool CLAP_ABI guiSetSize (const clap_plugin_t* p, uint32_t width, uint32_t height) noexcept
    {
        return guarded (false, [&] { return get (p).setGuiSize (width, height); });
    }

    static bool CLAP_ABI guiSetParent (const clap_plugin_t* p, const clap_window_t* window) noexcept
    {
        return window != nullptr && guarded (false, [&] { return get (p).setGuiParent (*window); });
    }

    // Embedded only: there is no floating window to make transient or to title.
    static bool CLAP_ABI guiSetTransient (const clap_plugin_t*, const clap_window_t*) noexcept { return false; }
    static void CLAP_ABI guiSuggestTitle (const clap_plugin_t*, const char*) noexcept {}

    // showGui fails until setGuiParent has attached the editor.
    static bool CLAP_ABI guiShow (const clap_plugin_t* p) noexcept { return get (p).showGui (true); }
    static bool CLAP_ABI guiHide (const clap_plugin_t* p) noexcept { return get (p).showGui (false); }

    // Positional, like the other tables: the order must follow the fields of clap_plugin_gui_t.
    static constexpr clap_plugin_gui_t gui { guiIsApiSupported, guiGetPreferredApi, guiCreate, guiDestroy, guiSetScale,
                                             guiGetSize, guiCanResize, guiGetResizeHints, guiAdjustSize, guiSetSize,
                                             guiSetParent, guiSetTransient, guiSuggestTitle, guiShow, guiHide };
};

//==============================================================================
const clap_plugin_t* ClapProcessorWrapper::create (const clap_host_t* host,
                                                   const clap_plugin_descriptor_t* descriptor,
                                                   ProcessorFactory createProcessor)
{
    // Missing arguments give the host a null plugin instead of a half-built one.
    if (host == nullptr || descriptor == nullptr || createProcessor == nullptr)
        return nullptr;

    try
    {
        // The host owns the wrapper through the returned plugin until it calls destroy, which
        // deletes it.
        auto* wrapper = new ClapProcessorWrapper (*host, *descriptor, createProcessor);
        return &wrapper->plugin;
    }
    catch (...)
    {
        // Any failure in construction, including a factory returning null, ends here as a null
        // plugin.
        return nullptr;
    }
}

std::unique_ptr<juce::AudioProcessor> ClapProcessorWrapper::createProcessor (ProcessorFactory factory)
{
    // JUCE 7 has no wrapper type for CLAP; "undefined" is what a processor made outside
    // JUCE's own wrappers reports.
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Undefined;
    // Set before the factory runs, so the processor constructed next picks this wrapper type up.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    std::unique_ptr<juce::AudioProcessor> made (factory());

    // Turned into an exception so that create's catch reports it as a null plugin.
    if (made == nullptr)
        throw std::bad_alloc();

    return made;
}

// parameters is built from *processor, so processor must be constructed first; members are
// initialised in declaration order, not in the order written below.
ClapProcessorWrapper::ClapProcessorWrapper (const clap_host_t& hostToUse,
                                            const clap_plugin_descriptor_t& descriptor,
                                            ProcessorFactory factory)
    : host (hostToUse),
      plugin { &descriptor,
               this,
               Callbacks::init,
               Callbacks::destroy,
               Callbacks::activate,
               Callbacks::deactivate,
               Callbacks::startProcessing,
               Callbacks::stopProcessing,
               Callbacks::reset,
               Callbacks::process,
               Callbacks::getExtension,
               Callbacks::onMainThread },
      processor (createProcessor (factory)),
      parameters (*processor)
{
}

ClapProcessorWrapper::~ClapProcessorWrapper()
{
    // Removed first, so that changes made while the editor and processor are torn down no longer
    // reach queueForHost.
    processor->removeListener (this);

    // A host should have closed the editor and deactivated; tolerate one that did not.
    editor.reset();

    if (active)
        deactivate();

    // The event loop goes after the editor and before the processor; the processor is released
    // last, once nothing else uses it.
    eventLoop.reset();
    processor.reset();
}

bool ClapProcessorWrapper::init()
{
    // Each extension is fetched once and may be null; every later use checks it.
    hostParams = getHostExtension<clap_host_params_t> (host, CLAP_EXT_PARAMS);
    hostState = getHostExtension<clap_host_state_t> (host, CLAP_EXT_STATE);
    hostLatency = getHostExtension<clap_host_latency_t> (host, CLAP_EXT_LATENCY);
    hostGui = getHostExtension<clap_host_gui_t> (host, CLAP_EXT_GUI);
    hostTrackInfo = getHostExtension<clap_host_track_info_t> (host, CLAP_EXT_TRACK_INFO);
    // Hosts that only know the compatibility id still get their track info read.
    if (hostTrackInfo == nullptr)
        hostTrackInfo = getHostExtension<clap_host_track_info_t> (host, CLAP_EXT_TRACK_INFO_COMPAT);

    eventLoop = std::make_unique<ClapEventLoop> (host,
                                                 getHostExtension<clap_host_timer_support_t> (host, CLAP_EXT_TIMER_SUPPORT),
                                                 getHostExtension<clap_host_posix_fd_support_t> (host, CLAP_EXT_POSIX_FD_SUPPORT));

    // The play head is installed before any process call; process updates it at the start of every
    // block.
    processor->setPlayHead (&playHead);
    processor->addListener (this);
    // The baseline that activate and onMainThread compare the processor's latency against.
    reportedLatency = processor->getLatencySamples();
    updateTrackInfo();
    return true;
}

bool ClapProcessorWrapper::activate (double newSampleRate, uint32_t, uint32_t maxFrames)
{
    // Rejects a second activation, a zero, negative or NaN rate (the negated comparison is true
    // for NaN) and a zero maximum.
    if (active || ! (newSampleRate > 0.0) || maxFrames == 0)
        return false;

    sampleRate = newSampleRate;
    // A host announcing 32768 frames gives chunks of 8192; one announcing 512 gives 512.
    maximumChunkLength = juce::jmin (maxFrames, longestChunk);

    processor->setProcessingPrecision (juce::AudioProcessor::singlePrecision);
    processor->setRateAndBufferSizeDetails (sampleRate, (int) maximumChunkLength);
    processor->prepareToPlay (sampleRate, (int) maximumChunkLength);

    const auto numChannels = juce::jmax (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels());
    // Sized to the wider side: 2 inputs and 4 outputs give 4 spare channels of maximumChunkLength
    // samples.
    spareChannels.setSize (numChannels, (int) maximumChunkLength);
    // Sized once here, so processChunk only overwrites entries and never allocates.
    channelPointers.assign ((size_t) numChannels, nullptr);
    // Reserved now so that clearing it on the audio thread does not allocate; nothing is ever
    // added.
    midi.ensureSize (256);
    playHead.setSampleRate (sampleRate);

    // prepareToPlay may have changed the latency; the host is told while the plugin is being
    // activated.
    const auto latencyNow = processor->getLatencySamples();
    if (latencyNow != reportedLatency)
    {
        reportedLatency = latencyNow;
        if (hostLatency != nullptr)
            hostLatency->changed (&host);
    }

    active = true;
    return true;
}

void ClapProcessorWrapper::deactivate()
{
    if (! active)
        return;

    processor->releaseResources();
    active = false;
}

void ClapProcessorWrapper::reset()
{
    processor->reset();
}

//==============================================================================
clap_process_status ClapProcessorWrapper::process (const clap_process_t& block)
{
    // Events queued on the main thread go out first, before this block's host events are applied.
    if (block.out_events != nullptr)
        eventsForHost.drainTo (*block.out_events);

    // Values are set here on the audio thread; listeners hear of them later on the main thread
    // through hostValuesPending.
    if (block.in_events != nullptr && applyHostEvents (*block.in_events))
        requestMainThreadCallback (hostValuesPending);

    // Updated before processing, so processBlock reads this block's transport.
    playHead.update (block.transport);

    // Not activated: nothing is prepared to process into.
    if (maximumChunkLength == 0 || (block.audio_outputs_count > 0 && block.audio_outputs == nullptr))
        return CLAP_PROCESS_ERROR;

    // Only 32-bit buffers are offered, so only 32-bit buffers are taken.
    for (uint32_t p = 0; p < block.audio_outputs_count; ++p)
        if (block.audio_outputs[p].data32 == nullptr && block.audio_outputs[p].channel_count > 0)
            return CLAP_PROCESS_ERROR;

    // Example: 20000 frames with chunks of 8192 run as 8192 at 0, 8192 at 8192 and 3616 at 16384.
    for (uint32_t start = 0; start < block.frames_count; start += maximumChunkLength)
        processChunk (block, start, juce::jmin (maximumChunkLength, block.frames_count - start));

    return CLAP_PROCESS_CONTINUE;
}

void ClapProcessorWrapper::processChunk (const clap_process_t& block, uint32_t start, uint32_t length)
{
    const auto numChannels = channelPointers.size();

    // The processor's channels are the host's output channels, port after port; where the
    // host has none, spare ones stand in.
    size_t channel = 0;
    for (uint32_t p = 0; p < block.audio_outputs_count; ++p)
    {
        auto& port = block.audio_outputs[p];
        // No output channel is claimed constant, since the processor writes them all.
        port.constant_mask = 0;

        for (uint32_t c = 0; c < port.channel_count; ++c)
        {
            // Offset by start, so each chunk writes its own part of the host's block.
            auto* samples = port.data32[c] + start;

            // Host channels past the processor's count receive silence.
            if (channel < numChannels)
                channelPointers[channel++] = samples;
            else
                zeroChannel (samples, length);
        }
    }

    // When the host offers fewer channels, spare ones fill the gap; whatever the processor writes
    // there is discarded.
    for (; channel < numChannels; ++channel)
        channelPointers[channel] = spareChannels.getWritePointer ((int) channel);

    // Inputs land in the same channels; in place when the host passed the same buffers.
    channel = 0;
    // Inputs map to processor channels from 0 again, port after port: the second channel of the
    // first input port feeds processor channel 1.
    for (uint32_t p = 0; p < block.audio_inputs_count && block.audio_inputs != nullptr; ++p)
    {
        const auto& port = block.audio_inputs[p];

        for (uint32_t c = 0; c < port.channel_count && channel < numChannels; ++c, ++channel)
        {
            const auto* samples = port.data32 != nullptr ? port.data32[c] + start : nullptr;

            // A port without data counts as silence; memmove, not memcpy, because host input and
            // output buffers may overlap.
            if (samples == nullptr)
                zeroChannel (channelPointers[channel], length);
            else if (samples != channelPointers[channel])
                std::memmove (channelPointers[channel], samples, length * sizeof (float));
        }
    }

    // Channels with no input are zeroed so the processor never reads samples left over from an
    // earlier chunk.
    for (; channel < numChannels; ++channel)
        zeroChannel (channelPointers[channel], length);

    // By now every host output channel has been written, even when the processor has no channels.
    if (numChannels == 0 || length == 0)
        return;

    // The buffer only points at the host and spare channels; nothing is copied or allocated.
    buffer.setDataToReferTo (channelPointers.data(), (int) numChannels, (int) length);
    midi.clear();

    // A suspended processor yields silence in every channel.
    if (processor->isSuspended())
        buffer.clear();
    else
        processor->processBlock (buffer, midi);
}

bool ClapProcessorWrapper::applyHostEvents (const clap_input_events_t& events)
{
    if (events.size == nullptr || events.get == nullptr)
        return false;

    auto changed = false;
    const auto count = events.size (&events);

    for (uint32_t i = 0; i < count; ++i)
    {
        const auto* header = events.get (&events, i);

        // Skips events from other spaces, other event types and any shorter than a parameter value
        // event, before the cast below reads its fields.
        if (header == nullptr || header->space_id != CLAP_CORE_EVENT_SPACE_ID || header->type != CLAP_EVENT_PARAM_VALUE
            || header->size < sizeof (clap_event_param_value_t))
            continue;

        const auto& event = *reinterpret_cast<const clap_event_param_value_t*> (header);
        // Passing the cookie lets find match the record by its address.
        auto* record = parameters.find (event.param_id, event.cookie);

        // Unknown ids and non-finite values are dropped.
        if (record == nullptr || ! std::isfinite (event.value))
            continue;

        // Converted from a step index or normalised value, then marked so that
        // notifyListenersOfHostValues tells listeners on the main thread.
        record->parameter->setValue (ClapParameterTable::toNormalisedValue (*record, event.value));
        record->changedByHost = true;
        changed = true;
    }

    return changed;
}

void ClapProcessorWrapper::notifyListenersOfHostValues()
{
    // While set, audioProcessorParameterChanged does not send the host's own values back to it;
    // the setter restores the old value on exit.
    const juce::ScopedValueSetter<bool> applying (applyingHostValues, true);

    parameters.forEach ([] (ClapParameterTable::Record& record)
    {
        // The exchange clears each flag as it is read, so a value the audio thread sets afterwards
        // stays marked for the next pass.
        if (record.changedByHost.exchange (false))
            record.parameter->sendValueChangedMessageToListeners (record.parameter->getValue());
    });
}

void ClapProcessorWrapper::requestMainThreadCallback (std::atomic<bool>& flag)
{
    // Only the first request per flag calls the host; later ones until onMainThread clears the
    // flag are folded into it.
    if (! flag.exchange (true) && host.request_callback != nullptr)
        host.request_callback (&host);
}

const void* ClapProcessorWrapper::getExtension (const char* id) const
{
    // id is non-null here: Callbacks::getExtension refuses null before calling.
    const auto is = [id] (const char* extension) { return std::strcmp (id, extension) == 0; };

    if (is (CLAP_EXT_AUDIO_PORTS))
        return &Callbacks::audioPorts;
    if (is (CLAP_EXT_PARAMS))
        return &Callbacks::params;
    if (is (CLAP_EXT_STATE))
        return &Callbacks::state;
    if (is (CLAP_EXT_LATENCY))
        return &Callbacks::latency;
    if (is (CLAP_EXT_TAIL))
        return &Callbacks::tail;
    if (is (CLAP_EXT_RENDER))
        return &Callbacks::render;
    if (is (CLAP_EXT_NOTE_PORTS))
        return &Callbacks::notePorts;
    if (is (CLAP_EXT_NOTE_NAME))
        return &Callbacks::noteName;
    if (is (CLAP_EXT_TIMER_SUPPORT))
        return &Callbacks::timerSupport;
#if JUCE_LINUX || JUCE_BSD
    // The fd extension is offered only on Linux and BSD.
    if (is (CLAP_EXT_POSIX_FD_SUPPORT))
        return &Callbacks::posixFdSupport;
#endif
    // The GUI extension exists only when the processor has an editor.
    if (is (CLAP_EXT_GUI) && processor->hasEditor())
        return &Callbacks::gui;
    if (is (CLAP_EXT_TRACK_INFO) || is (CLAP_EXT_TRACK_INFO_COMPAT))
        return &Callbacks::trackInfo;

    return nullptr;
}

void ClapProcessorWrapper::onMainThread()
{
    if (eventLoop != nullptr)
        eventLoop->onMainThread();

    // Clearing the flag first means a value arriving during notification requests a new callback.
    if (hostValuesPending.exchange (false))
        notifyListenersOfHostValues();

    // A restart is asked for only while active and only if the latency still differs from what was
    // reported at activation; while inactive, getLatency reads the processor directly.
    if (latencyChangePending.exchange (false) && active && processor->getLatencySamples() != reportedLatency
        && host.request_restart != nullptr)
        host.request_restart (&host);

    uint32_t rescan = 0;
    if (valuesRescanPending.exchange (false))
        rescan |= CLAP_PARAM_RESCAN_VALUES;
    // Changed parameter info may change values and texts too, so all three are rescanned.
    if (infoRescanPending.exchange (false))
        rescan |= CLAP_PARAM_RESCAN_VALUES | CLAP_PARAM_RESCAN_TEXT | CLAP_PARAM_RESCAN_INFO;
    if (rescan != 0 && hostParams != nullptr)
        hostParams->rescan (&host, rescan);

    // A state change is reported to the host as dirty, if it supports the state extension.
    if (stateDirtyPending.exchange (false) && hostState != nullptr)
        hostState->mark_dirty (&host);
}

//==============================================================================
uint32_t ClapProcessorWrapper::countAudioPorts (bool isInput) const
{
    // Each JUCE bus is one CLAP audio port.
    return (uint32_t) processor->getBusCount (isInput);
}

bool ClapProcessorWrapper::getAudioPort (uint32_t index, bool isInput, clap_audio_port_info_t& info) const
{
    const auto* bus = processor->getBus (isInput, (int) index);
    if (bus == nullptr)
        return false;

    info = {};
    info.id = index;
    bus->getName().copyToUTF8 (info.name, sizeof (info.name));
    // The first bus on each side is the main port.
    info.flags = index == 0 ? CLAP_AUDIO_PORT_IS_MAIN : 0u;
    info.channel_count = (uint32_t) bus->getNumberOfChannels();

    const auto layout = bus->getCurrentLayout();
    // Only mono and stereo layouts have a CLAP port type; other layouts report none.
    info.port_type = layout == juce::AudioChannelSet::stereo() ? CLAP_PORT_STEREO
                   : layout == juce::AudioChannelSet::mono()   ? CLAP_PORT_MONO
                                                               : nullptr;

    // Inputs and outputs share the processor's buffer, channel for channel.
    info.in_place_pair = processor->getBus (! isInput, (int) index) != nullptr ? index : CLAP_INVALID_ID;
    return true;
}

//==============================================================================
bool ClapProcessorWrapper::getParameterValue (clap_id id, double& value) const
{
    const auto* record = parameters.find (id);
    if (record == nullptr)
        return false;

    // The current normalised value, as a step index for stepped parameters.
    value = ClapParameterTable::toClapValue (*record, record->parameter->getValue());
    return true;
}

bool ClapProcessorWrapper::parameterValueToText (clap_id id, double value, char* text, uint32_t capacity) const
{
    const auto* record = parameters.find (id);
    if (record == nullptr || ! std::isfinite (value))
        return false;

    // Like JUCE's own wrappers, the length given is that of the host's buffer.
    const auto normalised = ClapParameterTable::toNormalisedValue (*record, value);
    // getText takes an int length, so the capacity is clamped to the largest int first.
    auto result = record->parameter->getText (normalised, (int) juce::jmin (capacity, (uint32_t) std::numeric_limits<int>::max()));

    // Whole characters are dropped until the UTF-8 bytes fit with the terminator: with capacity 8,
    // "Gain 12 dB" (10 bytes) shrinks to "Gain 12" (7).
    while (result.getNumBytesAsUTF8() > capacity - 1)
        result = result.dropLastCharacters (1);

    result.copyToUTF8 (text, capacity);
    return true;
}

bool ClapProcessorWrapper::parameterTextToValue (clap_id id, const char* text, double& value) const
{
    const auto* record = parameters.find (id);
    if (record == nullptr)
        return false;

    // The text arrives as UTF-8; getValueForText answers with a normalised value.
    const auto normalised = record->parameter->getValueForText (juce::String::fromUTF8 (text));
    // A non-finite parse result fails instead of reaching the host.
    if (! std::isfinite (normalised))
        return false;

    value = ClapParameterTable::toClapValue (*record, normalised);
    return true;
}

void ClapProcessorWrapper::flushParameters (const clap_input_events_t* in, const clap_output_events_t* out)
{
    // Drained first, as at the start of process.
    if (out != nullptr)
        eventsForHost.drainTo (*out);

    // Nothing changed, so no listener needs to hear anything.
    if (in == nullptr || ! applyHostEvents (*in))
        return;

    // Inactive, the host flushes on the main thread and the listeners can hear it now.
    if (juce::MessageManager::existsAndIsCurrentThread())
        notifyListenersOfHostValues();
    else
        requestMainThreadCallback (hostValuesPending);
}

//==============================================================================
bool ClapProcessorWrapper::saveState (const clap_ostream_t& stream)
{
    // The processor fills the block, and ClapStateStreams writes it to the host's stream.
    juce::MemoryBlock data;
    processor->getStateInformation (data);
    return ClapStateStreams::write (stream, data);
}

bool ClapProcessorWrapper::loadState (const clap_istream_t& stream)
{
    juce::MemoryBlock data;
    if (! ClapStateStreams::read (stream, data))
        return false;

    // The state is bounded by the reader, so the casts to int below cannot overflow.
    static_assert (ClapStateStreams::maximumStateSize <= (size_t) std::numeric_limits<int>::max());
    bool accepted = true;

    {
        // Changes made while loading are not sent back to the host as parameter events.
        const juce::ScopedValueSetter<bool> applying (applyingHostValues, true);

        // The host's bytes go to the processor untouched: its reader checks them before any
        // parser sees them, and only it can say whether it took them. A processor that cannot
        // say is taken at its word, as JUCE's own wrappers do.
        if (auto* loader = dynamic_cast<IStateLoader*> (processor.get()))
            accepted = loader->loadStateDocument (data.getData(), (int) data.getSize());
        else
            processor->setStateInformation (data.getData(), (int) data.getSize());
    }

    if (! accepted)
        return false;

    // The host is asked to read every value again after a load.
    if (hostParams != nullptr)
        hostParams->rescan (&host, CLAP_PARAM_RESCAN_VALUES);

    return true;
}

//==============================================================================
uint32_t ClapProcessorWrapper::getLatency() const
{
    // While active, the latency reported at activation; negative latencies count as 0.
    return (uint32_t) juce::jmax (0, active ? reportedLatency : processor->getLatencySamples());
}

uint32_t ClapProcessorWrapper::getTail() const
{
    if (! active)
        return 0;

    // Example: a 2.5 s tail at 48000 Hz gives 120000 samples.
    const auto samples = processor->getTailLengthSeconds() * sampleRate;
    constexpr auto infinite = (double) std::numeric_limits<int32_t>::max();

    // The negated comparison also catches NaN and infinite tails, which are reported as the
    // largest int32_t.
    if (! (samples < infinite))
        return (uint32_t) std::numeric_limits<int32_t>::max();

    // A negative tail is reported as 0.
    return (uint32_t) juce::jmax (0.0, std::round (samples));
}

bool ClapProcessorWrapper::setRenderMode (clap_plugin_render_mode mode)
{
    // Other render modes are refused and leave the processor unchanged.
    if (mode != CLAP_RENDER_REALTIME && mode != CLAP_RENDER_OFFLINE)
        return false;

    processor->setNonRealtime (mode == CLAP_RENDER_OFFLINE);
    return true;
}

void ClapProcessorWrapper::updateTrackInfo()
{
    clap_track_info_t info {};
    // The info struct starts zeroed; without the extension or a successful get, the processor
    // keeps its current track properties.
    if (hostTrackInfo == nullptr || hostTrackInfo->get == nullptr || ! hostTrackInfo->get (&host, &info))
        return;

    juce::AudioProcessor::TrackProperties properties;

    if ((info.flags & CLAP_TRACK_INFO_HAS_TRACK_NAME) != 0)
        properties.name = juce::String::fromUTF8 (info.name, (int) strnlen (info.name, sizeof (info.name)));

    if ((info.flags & CLAP_TRACK_INFO_HAS_TRACK_COLOR) != 0)
        properties.colour = juce::Colour (info.color.red, info.color.green, info.color.blue, info.color.alpha);

    processor->updateTrackProperties (properties);
}

//==============================================================================
bool ClapProcessorWrapper::isGuiApiSupported (const char* api, bool isFloating) const
{
    // The embedded API only, never floating, only with an editor, and only when the event loop
    // reports being driven by the host.
    return api != nullptr && std::strcmp (api, embeddedWindowApi) == 0 && ! isFloating && processor->hasEditor()
           && eventLoop != nullptr && eventLoop->isDrivenByHost();
}

bool ClapProcessorWrapper::createGui (const char* api, bool isFloating)
{
    // Only one editor at a time; a second create fails.
    if (editor != nullptr || ! isGuiApiSupported (api, isFloating))
        return false;

    // Captures this; the editor is destroyed before the wrapper, so the callback never outlives
    // it.
    auto requestResize = [this] (uint32_t width, uint32_t height)
    {
        return hostGui != nullptr && hostGui->request_resize != nullptr && hostGui->request_resize (&host, width, height);
    };

    auto made = std::make_unique<ClapEditorWrapper> (*processor, std::move (requestResize));
    // The processor may fail to make an editor; nothing is kept then.
    if (! made->hasEditor())
        return false;

    editor = std::move (made);
    return true;
}

void ClapProcessorWrapper::destroyGui()
{
    editor.reset();
}

bool ClapProcessorWrapper::setGuiScale (double scale)
{
    // Zero, negative, NaN and infinite scales are refused.
    if (editor == nullptr || ! (scale > 0.0) || ! std::isfinite (scale))
        return false;

    editor->setHostScale ((float) scale);
    return true;
}

bool ClapProcessorWrapper::getGuiSize (uint32_t& width, uint32_t& height) const
{
    if (editor == nullptr)
        return false;

    editor->getHostSize (width, height);
    return true;
}

bool ClapProcessorWrapper::canResizeGui() const
{
    return editor != nullptr && editor->canResize();
}

bool ClapProcessorWrapper::getGuiResizeHints (clap_gui_resize_hints_t& hints) const
{
    return editor != nullptr && editor->getResizeHints (hints);
}

bool ClapProcessorWrapper::adjustGuiSize (uint32_t& width, uint32_t& height) const
{
    return editor != nullptr && editor->adjustHostSize (width, height);
}

bool ClapProcessorWrapper::setGuiSize (uint32_t width, uint32_t height)
{
    return editor != nullptr && editor->setHostSize (width, height);
}

bool ClapProcessorWrapper::setGuiParent (const clap_window_t& window)
{
    // The window must use the same API the editor was created for.
    if (editor == nullptr || window.api == nullptr || std::strcmp (window.api, embeddedWindowApi) != 0)
        return false;

#if JUCE_WINDOWS
    auto* parent = window.win32;
#else
    // An X11 window is an integer handle, passed to the editor as a pointer through a
    // pointer-sized integer.
    auto* parent = reinterpret_cast<void*> ((juce::pointer_sized_uint) window.x11);
#endif

    return editor->attachTo (parent);
}

bool ClapProcessorWrapper::showGui (bool visible)
{
    // Showing or hiding fails until the editor has a parent.
    if (editor == nullptr || ! editor->isAttached())
        return false;

    editor->setShown (visible);
    return true;
}

void ClapProcessorWrapper::onTimer (clap_id timerId)
{
    if (eventLoop != nullptr)
        eventLoop->onTimer (timerId);
}

void ClapProcessorWrapper::onFd (int fd)
{
    if (eventLoop != nullptr)
        eventLoop->onFd (fd);
}

//==============================================================================
bool ClapProcessorWrapper::isApplyingHostValues() const
{
    // Read on the main thread only; elsewhere nothing of ours is applying host values.
    return juce::MessageManager::existsAndIsCurrentThread() && applyingHostValues;
}

void ClapProcessorWrapper::queueForHost (ClapParameterEventQueue::Kind kind, int parameterIndex, float normalisedValue)
{
    // Indices outside the table are ignored.
    const auto* record = parameters.atIndex (parameterIndex);
    if (record == nullptr)
        return;

    // The queue has one producer, the message thread. A change made anywhere else reaches
    // the host as a request to read every value again.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        // Gestures from other threads are dropped; only value changes become a rescan request.
        if (kind == ClapParameterEventQueue::Kind::value)
            requestMainThreadCallback (valuesRescanPending);
        return;
    }

    // If the push fails, the host is asked to reread every value instead.
    if (! eventsForHost.push (kind, record->id, ClapParameterTable::toClapValue (*record, normalisedValue)))
    {
        requestMainThreadCallback (valuesRescanPending);
        return;
    }

    // Asks the host for a flush or process call, which drains the queued events.
    if (hostParams != nullptr && hostParams->request_flush != nullptr)
        hostParams->request_flush (&host);
}

void ClapProcessorWrapper::audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue)
{
    // Values the host itself just set are not echoed back to it.
    if (! isApplyingHostValues())
        queueForHost (ClapParameterEventQueue::Kind::value, parameterIndex, newValue);
}

void ClapProcessorWrapper::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex)
{
    // Gesture events carry no value, so queueForHost's default value is used.
    queueForHost (ClapParameterEventQueue::Kind::gestureBegin, parameterIndex);
}

void ClapProcessorWrapper::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex)
{
    queueForHost (ClapParameterEventQueue::Kind::gestureEnd, parameterIndex);
}

void ClapProcessorWrapper::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details)
{
    // Each kind of change sets its own flag; onMainThread turns them into host calls.
    if (details.latencyChanged)
        requestMainThreadCallback (latencyChangePending);
    if (details.parameterInfoChanged)
        requestMainThreadCallback (infoRescanPending);
    if (details.programChanged)
        requestMainThreadCallback (valuesRescanPending);
    if (details.nonParameterStateChanged)
        requestMainThreadCallback (stateDirtyPending);
}
} // namespace exl
