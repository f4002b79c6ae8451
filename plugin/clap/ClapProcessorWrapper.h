#pragma once

#include "plugin/clap/ClapAbi.h"
#include "plugin/clap/ClapParameterEventQueue.h"
#include "plugin/clap/ClapParameterTable.h"
#include "plugin/clap/ClapPlayHead.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

namespace exl
{
class ClapEditorWrapper;
class ClapEventLoop;

// One CLAP plug-in instance around one juce::AudioProcessor. It only translates: CLAP calls
// become calls on the processor, its editor and its parameters, and the processor's
// notifications become host calls and output events.
//
// Parameter events of a block are all applied before the block is processed, whatever
// their time inside it: the processor hands parameter values to its DSP at block start
// anyway, so splitting the block would buy nothing.
class ClapProcessorWrapper : private juce::AudioProcessorListener
{
public:
    using ProcessorFactory = juce::AudioProcessor* (*) ();

    // For the factory's create_plugin, on the host's main thread, which becomes JUCE's
    // message thread. Calls nothing of the host. Null when the processor cannot be made.
    static const clap_plugin_t* create (const clap_host_t* host, const clap_plugin_descriptor_t* descriptor, ProcessorFactory createProcessor);

    ~ClapProcessorWrapper() override;

private:
    struct Callbacks;
    friend struct Callbacks;

    ClapProcessorWrapper (const clap_host_t& host, const clap_plugin_descriptor_t& descriptor, ProcessorFactory createProcessor);

    static std::unique_ptr<juce::AudioProcessor> createProcessor (ProcessorFactory factory);

    // clap_plugin
    bool init();
    bool activate (double sampleRate, uint32_t minFrames, uint32_t maxFrames);
    void deactivate();
    void reset();
    clap_process_status process (const clap_process_t& block);
    const void* getExtension (const char* id) const;
    void onMainThread();

    // audio ports
    uint32_t countAudioPorts (bool isInput) const;
    bool getAudioPort (uint32_t index, bool isInput, clap_audio_port_info_t& info) const;

    // params
    bool getParameterValue (clap_id id, double& value) const;
    bool parameterValueToText (clap_id id, double value, char* text, uint32_t capacity) const;
    bool parameterTextToValue (clap_id id, const char* text, double& value) const;
    void flushParameters (const clap_input_events_t* in, const clap_output_events_t* out);

    // state
    bool saveState (const clap_ostream_t& stream);
    bool loadState (const clap_istream_t& stream);

    uint32_t getLatency() const;
    uint32_t getTail() const;
    bool setRenderMode (clap_plugin_render_mode mode);
    void updateTrackInfo();

    // gui
    bool isGuiApiSupported (const char* api, bool isFloating) const;
    bool createGui (const char* api, bool isFloating);
    void destroyGui();
    bool setGuiScale (double scale);
    bool getGuiSize (uint32_t& width, uint32_t& height) const;
    bool canResizeGui() const;
    bool getGuiResizeHints (clap_gui_resize_hints_t& hints) const;
    bool adjustGuiSize (uint32_t& width, uint32_t& height) const;
    bool setGuiSize (uint32_t width, uint32_t height);
    bool setGuiParent (const clap_window_t& window);
    bool showGui (bool visible);

    void onTimer (clap_id timerId);
    void onFd (int fd);

    // Returns true when a value changed.
    bool applyHostEvents (const clap_input_events_t& events);
    void notifyListenersOfHostValues();
    void processChunk (const clap_process_t& block, uint32_t start, uint32_t length);
    void queueForHost (ClapParameterEventQueue::Kind kind, int parameterIndex, float normalisedValue = 0.0f);
    bool isApplyingHostValues() const;
    void requestMainThreadCallback (std::atomic<bool>& flag);

    // juce::AudioProcessorListener
    void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex) override;

    // First member, last to go: JUCE stays up while anything below exists.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    const clap_host_t& host;
    clap_plugin_t plugin;
    std::unique_ptr<juce::AudioProcessor> processor;
    ClapParameterTable parameters;
    ClapParameterEventQueue eventsForHost;
    ClapPlayHead playHead;
    std::unique_ptr<ClapEventLoop> eventLoop;
    std::unique_ptr<ClapEditorWrapper> editor;

    const clap_host_params_t* hostParams = nullptr;
    const clap_host_state_t* hostState = nullptr;
    const clap_host_latency_t* hostLatency = nullptr;
    const clap_host_gui_t* hostGui = nullptr;
    const clap_host_track_info_t* hostTrackInfo = nullptr;

    // Sized in activate, so that process allocates nothing.
    juce::AudioBuffer<float> buffer;
    juce::AudioBuffer<float> spareChannels;
    std::vector<float*> channelPointers;
    juce::MidiBuffer midi;
    uint32_t maximumChunkLength = 0;

    double sampleRate = 0.0;
    bool active = false;
    int reportedLatency = 0;
    // Main thread only: set while host values reach the parameters' listeners, so that
    // they are not sent back to the host as edits.
    bool applyingHostValues = false;

    std::atomic<bool> hostValuesPending { false };
    std::atomic<bool> latencyChangePending { false };
    std::atomic<bool> valuesRescanPending { false };
    std::atomic<bool> infoRescanPending { false };
    std::atomic<bool> stateDirtyPending { false };

    JUCE_DECLARE_NON_COPYABLE (ClapProcessorWrapper)
};
} // namespace exl
