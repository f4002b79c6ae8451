/*
 * Declares the CLAP plug-in interface as plain C types: the entry, factory and plug-in tables a
 * host loads, the process and event structs handed over on each audio block, and the extension
 * tables named by string ids. A host reaches the plug-in through the entry, asks it for the
 * factory by id, creates a plug-in, then fetches extensions through get_extension. Every function
 * pointer uses the CLAP_ABI calling convention. Static asserts at the end pin sizes and offsets
 * for 64-bit x86 so a layout slip stops the build.
 */
#pragma once

// Our own declarations of the parts of the CLAP 1.2 plug-in ABI that the wrapper and its
// tests use. Only layouts, ids and constants matter here; every struct is checked against
// the sizes the ABI fixes for x86-64 at the end of the file.

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
 // On Windows the calling convention is pinned to cdecl so host and plug-in agree whatever the
 // compiler default; elsewhere CLAP_ABI expands to nothing.
 #define CLAP_ABI __cdecl
 #if defined(__GNUC__)
  // GCC-compatible compilers on Windows take the attribute spelling of dllexport; other compilers
  // take __declspec.
  #define CLAP_EXPORT __attribute__ ((dllexport))
 #else
  #define CLAP_EXPORT __declspec (dllexport)
 #endif
#else
 #define CLAP_ABI
 // Outside Windows, exporting means default visibility, so the symbol stays visible when a build
 // hides symbols by default.
 #define CLAP_EXPORT __attribute__ ((visibility ("default")))
#endif

// C linkage keeps names unmangled; the structs are standard-layout, so a C host lays them out the
// same way.
extern "C"
{
typedef uint32_t clap_id;
// The all-ones id means "no id", for example an audio port with no in-place partner.
static const clap_id CLAP_INVALID_ID = UINT32_MAX;

enum
{
    // Fixed lengths of the name and module buffers inside info structs; text written there must
    // fit, terminator included.
    CLAP_NAME_SIZE = 256,
    CLAP_PATH_SIZE = 1024
};

typedef int64_t clap_beattime;
typedef int64_t clap_sectime;
// Beat and second positions are signed fixed-point: the stored integer is the real value times
// 2^31, so 1.5 beats is stored as 3221225472.
static const int64_t CLAP_BEATTIME_FACTOR = int64_t (1) << 31;
static const int64_t CLAP_SECTIME_FACTOR = int64_t (1) << 31;

typedef struct clap_version
{
    uint32_t major;
    uint32_t minor;
    uint32_t revision;
} clap_version_t;

// A clap_version field set to this claims the layouts declared here.
static const clap_version_t CLAP_VERSION_VALUE = { 1, 2, 7 };

// Four bytes in alpha, red, green, blue order, used for the track colour.
typedef struct clap_color
{
    uint8_t alpha;
    uint8_t red;
    uint8_t green;
    uint8_t blue;
} clap_color_t;

//==============================================================================
typedef struct clap_plugin_descriptor
{
    clap_version_t clap_version;
    const char* id;
    const char* name;
    const char* vendor;
    const char* url;
    const char* manual_url;
    const char* support_url;
    const char* version;
    const char* description;
    // features is a null-terminated array of C strings; it is the last pointer, at offset 80.
    const char* const* features;
} clap_plugin_descriptor_t;

// host_data belongs to the host; get_extension returns the host's table for an id such as
// CLAP_EXT_LOG, or null when the host has none.
typedef struct clap_host
{
    clap_version_t clap_version;
    void* host_data;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    const void*(CLAP_ABI* get_extension) (const struct clap_host* host, const char* extension_id);
    void (CLAP_ABI* request_restart) (const struct clap_host* host);
    void (CLAP_ABI* request_process) (const struct clap_host* host);
    // After request_callback the host later calls the plug-in's on_main_thread on the main thread.
    void (CLAP_ABI* request_callback) (const struct clap_host* host);
} clap_host_t;

// Declared ahead so clap_plugin's process pointer can name it before its definition.
struct clap_process;

typedef struct clap_plugin
{
    const clap_plugin_descriptor_t* desc;
    // plugin_data is free for the plug-in's own use; every callback receives this struct, so the
    // plug-in object can be recovered from it.
    void* plugin_data;
    bool (CLAP_ABI* init) (const struct clap_plugin* plugin);
    void (CLAP_ABI* destroy) (const struct clap_plugin* plugin);
    // The call order is init, activate, start_processing, process, stop_processing, deactivate,
    // destroy; activate gives the sample rate and the bounds on frames per process call.
    bool (CLAP_ABI* activate) (const struct clap_plugin* plugin, double sample_rate, uint32_t min_frames_count, uint32_t max_frames_count);
    void (CLAP_ABI* deactivate) (const struct clap_plugin* plugin);
    bool (CLAP_ABI* start_processing) (const struct clap_plugin* plugin);
    void (CLAP_ABI* stop_processing) (const struct clap_plugin* plugin);
    void (CLAP_ABI* reset) (const struct clap_plugin* plugin);
    int32_t (CLAP_ABI* process) (const struct clap_plugin* plugin, const struct clap_process* process);
    // Returns null for an extension id the plug-in does not offer.
    const void*(CLAP_ABI* get_extension) (const struct clap_plugin* plugin, const char* id);
    void (CLAP_ABI* on_main_thread) (const struct clap_plugin* plugin);
} clap_plugin_t;

typedef struct clap_plugin_entry
{
    clap_version_t clap_version;
    bool (CLAP_ABI* init) (const char* plugin_path);
    void (CLAP_ABI* deinit) (void);
    // get_factory returns null for any id the plug-in does not provide, such as one other than
    // CLAP_PLUGIN_FACTORY_ID.
    const void*(CLAP_ABI* get_factory) (const char* factory_id);
} clap_plugin_entry_t;

static const char CLAP_PLUGIN_FACTORY_ID[] = "clap.plugin-factory";

typedef struct clap_plugin_factory
{
    uint32_t (CLAP_ABI* get_plugin_count) (const struct clap_plugin_factory* factory);
    const clap_plugin_descriptor_t*(CLAP_ABI* get_plugin_descriptor) (const struct clap_plugin_factory* factory, uint32_t index);
    // create_plugin returns null for an unknown plugin_id, and a plug-in it returns still needs
    // init before use.
    const clap_plugin_t*(CLAP_ABI* create_plugin) (const struct clap_plugin_factory* factory, const clap_host_t* host, const char* plugin_id);
} clap_plugin_factory_t;

//==============================================================================
typedef int32_t clap_process_status;

enum
{
    // ERROR reports a failed block; CONTINUE keeps processing; CONTINUE_IF_NOT_QUIET and TAIL let
    // the host stop calling once the output is quiet or the tail has ended; SLEEP lets it stop
    // until new input or events.
    CLAP_PROCESS_ERROR = 0,
    CLAP_PROCESS_CONTINUE = 1,
    CLAP_PROCESS_CONTINUE_IF_NOT_QUIET = 2,
    CLAP_PROCESS_TAIL = 3,
    CLAP_PROCESS_SLEEP = 4
};

// The type enums below apply only to events whose space_id is this core space.
static const uint16_t CLAP_CORE_EVENT_SPACE_ID = 0;

typedef struct clap_event_header
{
    // size is the full byte size of the concrete event, so a list can be walked without knowing
    // each type; time is a sample offset within the current block.
    uint32_t size;
    uint32_t time;
    uint16_t space_id;
    uint16_t type;
    uint32_t flags;
} clap_event_header_t;

enum
{
    // IS_LIVE marks events from live user input; DONT_RECORD asks the host not to record the
    // event.
    CLAP_EVENT_IS_LIVE = 1 << 0,
    CLAP_EVENT_DONT_RECORD = 1 << 1
};

enum
{
    // These numbers are fixed by the ABI, so renumbering or reordering them breaks every host.
    CLAP_EVENT_NOTE_ON = 0,
    CLAP_EVENT_NOTE_OFF = 1,
    CLAP_EVENT_NOTE_CHOKE = 2,
    CLAP_EVENT_NOTE_END = 3,
    CLAP_EVENT_NOTE_EXPRESSION = 4,
    CLAP_EVENT_PARAM_VALUE = 5,
    CLAP_EVENT_PARAM_MOD = 6,
    CLAP_EVENT_PARAM_GESTURE_BEGIN = 7,
    CLAP_EVENT_PARAM_GESTURE_END = 8,
    CLAP_EVENT_TRANSPORT = 9,
    CLAP_EVENT_MIDI = 10,
    CLAP_EVENT_MIDI_SYSEX = 11,
    CLAP_EVENT_MIDI2 = 12
};

typedef struct clap_event_param_value
{
    clap_event_header_t header;
    // cookie is the value the plug-in placed in clap_param_info.cookie; note_id, port_index,
    // channel and key pick a per-voice target, with -1 in any of them meaning all; value is in the
    // plain units between min_value and max_value.
    clap_id param_id;
    void* cookie;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double value;
} clap_event_param_value_t;

typedef struct clap_event_param_mod
{
    clap_event_header_t header;
    clap_id param_id;
    void* cookie;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    // amount is an offset added on top of the parameter's value, not a replacement for it.
    double amount;
} clap_event_param_mod_t;

typedef struct clap_event_param_gesture
{
    clap_event_header_t header;
    // A begin and end pair brackets one user gesture on param_id.
    clap_id param_id;
} clap_event_param_gesture_t;

enum
{
    // Each HAS_ bit says which group of transport fields holds valid data; fields whose bit is
    // clear must be ignored.
    CLAP_TRANSPORT_HAS_TEMPO = 1 << 0,
    CLAP_TRANSPORT_HAS_BEATS_TIMELINE = 1 << 1,
    CLAP_TRANSPORT_HAS_SECONDS_TIMELINE = 1 << 2,
    CLAP_TRANSPORT_HAS_TIME_SIGNATURE = 1 << 3,
    CLAP_TRANSPORT_IS_PLAYING = 1 << 4,
    CLAP_TRANSPORT_IS_RECORDING = 1 << 5,
    CLAP_TRANSPORT_IS_LOOP_ACTIVE = 1 << 6,
    CLAP_TRANSPORT_IS_WITHIN_PRE_ROLL = 1 << 7
};

typedef struct clap_event_transport
{
    clap_event_header_t header;
    uint32_t flags;
    clap_beattime song_pos_beats;
    clap_sectime song_pos_seconds;
    // tempo is in beats per minute and tempo_inc is its change per sample until the next transport
    // event; bar_start uses the beat fixed-point format.
    double tempo;
    double tempo_inc;
    clap_beattime loop_start_beats;
    clap_beattime loop_end_beats;
    clap_sectime loop_start_seconds;
    clap_sectime loop_end_seconds;
    clap_beattime bar_start;
    int32_t bar_number;
    uint16_t tsig_num;
    uint16_t tsig_denom;
} clap_event_transport_t;

typedef struct clap_event_note
{
    clap_event_header_t header;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    // note_id is -1 when the host tracks no id; velocity runs from 0 to 1.
    double velocity;
} clap_event_note_t;

typedef struct clap_event_midi
{
    clap_event_header_t header;
    uint16_t port_index;
    // The three bytes of a MIDI 1 message; padding takes the struct from 21 to 24 bytes.
    uint8_t data[3];
} clap_event_midi_t;

typedef struct clap_input_events
{
    void* ctx;
    uint32_t (CLAP_ABI* size) (const struct clap_input_events* list);
    // Events are read by index from 0 to size minus 1, in time order.
    const clap_event_header_t*(CLAP_ABI* get) (const struct clap_input_events* list, uint32_t index);
} clap_input_events_t;

typedef struct clap_output_events
{
    void* ctx;
    // try_push returns false when the host does not take the event.
    bool (CLAP_ABI* try_push) (const struct clap_output_events* list, const clap_event_header_t* event);
} clap_output_events_t;

typedef struct clap_audio_buffer
{
    float** data32;
    double** data64;
    uint32_t channel_count;
    uint32_t latency;
    // Exactly one of data32 or data64 is used; bit i of constant_mask set means channel i holds
    // the same value for the whole block.
    uint64_t constant_mask;
} clap_audio_buffer_t;

typedef struct clap_process
{
    // steady_time is a running sample counter, or -1 when the host has none.
    int64_t steady_time;
    uint32_t frames_count;
    // transport is null when the host is free-running.
    const clap_event_transport_t* transport;
    const clap_audio_buffer_t* audio_inputs;
    clap_audio_buffer_t* audio_outputs;
    uint32_t audio_inputs_count;
    uint32_t audio_outputs_count;
    const clap_input_events_t* in_events;
    const clap_output_events_t* out_events;
} clap_process_t;

//==============================================================================
static const char CLAP_EXT_AUDIO_PORTS[] = "clap.audio-ports";
static const char CLAP_PORT_MONO[] = "mono";
// Port types are compared by their text, not by pointer.
static const char CLAP_PORT_STEREO[] = "stereo";

enum
{
    CLAP_AUDIO_PORT_IS_MAIN = 1 << 0,
    CLAP_AUDIO_PORT_SUPPORTS_64BITS = 1 << 1,
    CLAP_AUDIO_PORT_PREFERS_64BITS = 1 << 2,
    CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE = 1 << 3
};

typedef struct clap_audio_port_info
{
    clap_id id;
    char name[CLAP_NAME_SIZE];
    uint32_t flags;
    uint32_t channel_count;
    const char* port_type;
    // Set to CLAP_INVALID_ID when the port has no in-place partner.
    clap_id in_place_pair;
} clap_audio_port_info_t;

typedef struct clap_plugin_audio_ports
{
    uint32_t (CLAP_ABI* count) (const clap_plugin_t* plugin, bool is_input);
    // get is called for each index below count for the same direction and fills info.
    bool (CLAP_ABI* get) (const clap_plugin_t* plugin, uint32_t index, bool is_input, clap_audio_port_info_t* info);
} clap_plugin_audio_ports_t;

//==============================================================================
static const char CLAP_EXT_PARAMS[] = "clap.params";

enum
{
    // STEPPED means whole-number values; ENUM on a stepped parameter lets hosts show each step's
    // text as a choice.
    CLAP_PARAM_IS_STEPPED = 1 << 0,
    CLAP_PARAM_IS_PERIODIC = 1 << 1,
    CLAP_PARAM_IS_HIDDEN = 1 << 2,
    CLAP_PARAM_IS_READONLY = 1 << 3,
    CLAP_PARAM_IS_BYPASS = 1 << 4,
    CLAP_PARAM_IS_AUTOMATABLE = 1 << 5,
    CLAP_PARAM_IS_AUTOMATABLE_PER_NOTE_ID = 1 << 6,
    CLAP_PARAM_IS_AUTOMATABLE_PER_KEY = 1 << 7,
    CLAP_PARAM_IS_AUTOMATABLE_PER_CHANNEL = 1 << 8,
    CLAP_PARAM_IS_AUTOMATABLE_PER_PORT = 1 << 9,
    CLAP_PARAM_IS_MODULATABLE = 1 << 10,
    CLAP_PARAM_IS_MODULATABLE_PER_NOTE_ID = 1 << 11,
    CLAP_PARAM_IS_MODULATABLE_PER_KEY = 1 << 12,
    CLAP_PARAM_IS_MODULATABLE_PER_CHANNEL = 1 << 13,
    CLAP_PARAM_IS_MODULATABLE_PER_PORT = 1 << 14,
    CLAP_PARAM_REQUIRES_PROCESS = 1 << 15,
    CLAP_PARAM_IS_ENUM = 1 << 16
};

enum
{
    // Flags passed to the host's rescan to say what the plug-in changed.
    CLAP_PARAM_RESCAN_VALUES = 1 << 0,
    CLAP_PARAM_RESCAN_TEXT = 1 << 1,
    CLAP_PARAM_RESCAN_INFO = 1 << 2,
    CLAP_PARAM_RESCAN_ALL = 1 << 3
};

enum
{
    CLAP_PARAM_CLEAR_ALL = 1 << 0,
    CLAP_PARAM_CLEAR_AUTOMATIONS = 1 << 1,
    CLAP_PARAM_CLEAR_MODULATIONS = 1 << 2
};

typedef struct clap_param_info
{
    clap_id id;
    uint32_t flags;
    void* cookie;
    char name[CLAP_NAME_SIZE];
    // module is a slash-separated path the host can use to group parameters.
    char module[CLAP_PATH_SIZE];
    double min_value;
    double max_value;
    double default_value;
} clap_param_info_t;

typedef struct clap_plugin_params
{
    uint32_t (CLAP_ABI* count) (const clap_plugin_t* plugin);
    // get_info takes an index below count; get_value, the text calls and events take the parameter
    // id.
    bool (CLAP_ABI* get_info) (const clap_plugin_t* plugin, uint32_t param_index, clap_param_info_t* info);
    bool (CLAP_ABI* get_value) (const clap_plugin_t* plugin, clap_id param_id, double* out_value);
    bool (CLAP_ABI* value_to_text) (const clap_plugin_t* plugin, clap_id param_id, double value, char* out_buffer, uint32_t out_buffer_capacity);
    bool (CLAP_ABI* text_to_value) (const clap_plugin_t* plugin, clap_id param_id, const char* param_value_text, double* out_value);
    // flush lets the host deliver parameter events and collect output events while process is not
    // being called.
    void (CLAP_ABI* flush) (const clap_plugin_t* plugin, const clap_input_events_t* in, const clap_output_events_t* out);
} clap_plugin_params_t;

typedef struct clap_host_params
{
    void (CLAP_ABI* rescan) (const clap_host_t* host, uint32_t flags);
    void (CLAP_ABI* clear) (const clap_host_t* host, clap_id param_id, uint32_t flags);
    // request_flush asks the host to call the plug-in's flush soon.
    void (CLAP_ABI* request_flush) (const clap_host_t* host);
} clap_host_params_t;

//==============================================================================
static const char CLAP_EXT_STATE[] = "clap.state";

typedef struct clap_istream
{
    void* ctx;
    // read returns the bytes read, 0 at the end and -1 on error, and may return fewer than asked,
    // so loaders loop.
    int64_t (CLAP_ABI* read) (const struct clap_istream* stream, void* buffer, uint64_t size);
} clap_istream_t;

typedef struct clap_ostream
{
    void* ctx;
    // write returns the bytes written or -1, and may write fewer than asked.
    int64_t (CLAP_ABI* write) (const struct clap_ostream* stream, const void* buffer, uint64_t size);
} clap_ostream_t;

typedef struct clap_plugin_state
{
    bool (CLAP_ABI* save) (const clap_plugin_t* plugin, const clap_ostream_t* stream);
    bool (CLAP_ABI* load) (const clap_plugin_t* plugin, const clap_istream_t* stream);
} clap_plugin_state_t;

typedef struct clap_host_state
{
    // Tells the host that the state has changed and needs saving.
    void (CLAP_ABI* mark_dirty) (const clap_host_t* host);
} clap_host_state_t;

//==============================================================================
static const char CLAP_EXT_LATENCY[] = "clap.latency";

typedef struct clap_plugin_latency
{
    // Latency is in samples; after it changes the plug-in tells the host through
    // clap_host_latency.
    uint32_t (CLAP_ABI* get) (const clap_plugin_t* plugin);
} clap_plugin_latency_t;

typedef struct clap_host_latency
{
    void (CLAP_ABI* changed) (const clap_host_t* host);
} clap_host_latency_t;

static const char CLAP_EXT_TAIL[] = "clap.tail";

typedef struct clap_plugin_tail
{
    // The tail length is in samples.
    uint32_t (CLAP_ABI* get) (const clap_plugin_t* plugin);
} clap_plugin_tail_t;

typedef struct clap_host_tail
{
    void (CLAP_ABI* changed) (const clap_host_t* host);
} clap_host_tail_t;

static const char CLAP_EXT_RENDER[] = "clap.render";

enum
{
    CLAP_RENDER_REALTIME = 0,
    CLAP_RENDER_OFFLINE = 1
};

typedef int32_t clap_plugin_render_mode;

typedef struct clap_plugin_render
{
    bool (CLAP_ABI* has_hard_realtime_requirement) (const clap_plugin_t* plugin);
    // set returns false for a render mode the plug-in cannot use.
    bool (CLAP_ABI* set) (const clap_plugin_t* plugin, clap_plugin_render_mode mode);
} clap_plugin_render_t;

//==============================================================================
static const char CLAP_EXT_NOTE_PORTS[] = "clap.note-ports";

enum
{
    CLAP_NOTE_DIALECT_CLAP = 1 << 0,
    CLAP_NOTE_DIALECT_MIDI = 1 << 1,
    CLAP_NOTE_DIALECT_MIDI_MPE = 1 << 2,
    CLAP_NOTE_DIALECT_MIDI2 = 1 << 3
};

typedef struct clap_note_port_info
{
    clap_id id;
    uint32_t supported_dialects;
    // supported_dialects is a bitmask; preferred_dialect holds one of those bits.
    uint32_t preferred_dialect;
    char name[CLAP_NAME_SIZE];
} clap_note_port_info_t;

typedef struct clap_plugin_note_ports
{
    uint32_t (CLAP_ABI* count) (const clap_plugin_t* plugin, bool is_input);
    bool (CLAP_ABI* get) (const clap_plugin_t* plugin, uint32_t index, bool is_input, clap_note_port_info_t* info);
} clap_plugin_note_ports_t;

static const char CLAP_EXT_NOTE_NAME[] = "clap.note-name";

typedef struct clap_note_name
{
    char name[CLAP_NAME_SIZE];
    int16_t port;
    int16_t key;
    // port, key and channel may each be -1 for all.
    int16_t channel;
} clap_note_name_t;

typedef struct clap_plugin_note_name
{
    uint32_t (CLAP_ABI* count) (const clap_plugin_t* plugin);
    bool (CLAP_ABI* get) (const clap_plugin_t* plugin, uint32_t index, clap_note_name_t* note_name);
} clap_plugin_note_name_t;

//==============================================================================
static const char CLAP_EXT_TIMER_SUPPORT[] = "clap.timer-support";

typedef struct clap_plugin_timer_support
{
    // timer_id is the id the host filled in during register_timer.
    void (CLAP_ABI* on_timer) (const clap_plugin_t* plugin, clap_id timer_id);
} clap_plugin_timer_support_t;

typedef struct clap_host_timer_support
{
    bool (CLAP_ABI* register_timer) (const clap_host_t* host, uint32_t period_ms, clap_id* timer_id);
    bool (CLAP_ABI* unregister_timer) (const clap_host_t* host, clap_id timer_id);
} clap_host_timer_support_t;

static const char CLAP_EXT_POSIX_FD_SUPPORT[] = "clap.posix-fd-support";

typedef uint32_t clap_posix_fd_flags_t;

enum
{
    // Bits of a mask that says which conditions to watch for on a descriptor, or which ones
    // occurred.
    CLAP_POSIX_FD_READ = 1 << 0,
    CLAP_POSIX_FD_WRITE = 1 << 1,
    CLAP_POSIX_FD_ERROR = 1 << 2
};

typedef struct clap_plugin_posix_fd_support
{
    void (CLAP_ABI* on_fd) (const clap_plugin_t* plugin, int fd, clap_posix_fd_flags_t flags);
} clap_plugin_posix_fd_support_t;

typedef struct clap_host_posix_fd_support
{
    bool (CLAP_ABI* register_fd) (const clap_host_t* host, int fd, clap_posix_fd_flags_t flags);
    bool (CLAP_ABI* modify_fd) (const clap_host_t* host, int fd, clap_posix_fd_flags_t flags);
    bool (CLAP_ABI* unregister_fd) (const clap_host_t* host, int fd);
} clap_host_posix_fd_support_t;

//==============================================================================
static const char CLAP_EXT_GUI[] = "clap.gui";
static const char CLAP_WINDOW_API_WIN32[] = "win32";
static const char CLAP_WINDOW_API_COCOA[] = "cocoa";
static const char CLAP_WINDOW_API_X11[] = "x11";
static const char CLAP_WINDOW_API_WAYLAND[] = "wayland";

// An X11 window id is an unsigned long.
typedef unsigned long clap_xwnd;

typedef struct clap_window
{
    // The api text decides which member of the union is valid.
    const char* api;
    union
    {
        void* cocoa;
        void* uikit;
        clap_xwnd x11;
        void* win32;
        void* ptr;
    };
} clap_window_t;

typedef struct clap_gui_resize_hints
{
    bool can_resize_horizontally;
    bool can_resize_vertically;
    bool preserve_aspect_ratio;
    uint32_t aspect_ratio_width;
    // The aspect ratio fields matter only when preserve_aspect_ratio is set.
    uint32_t aspect_ratio_height;
} clap_gui_resize_hints_t;

typedef struct clap_plugin_gui
{
    bool (CLAP_ABI* is_api_supported) (const clap_plugin_t* plugin, const char* api, bool is_floating);
    bool (CLAP_ABI* get_preferred_api) (const clap_plugin_t* plugin, const char** api, bool* is_floating);
    // create comes before set_parent, sizing and show, and destroy ends the window; is_floating
    // means the plug-in opens its own top-level window.
    bool (CLAP_ABI* create) (const clap_plugin_t* plugin, const char* api, bool is_floating);
    void (CLAP_ABI* destroy) (const clap_plugin_t* plugin);
    bool (CLAP_ABI* set_scale) (const clap_plugin_t* plugin, double scale);
    bool (CLAP_ABI* get_size) (const clap_plugin_t* plugin, uint32_t* width, uint32_t* height);
    bool (CLAP_ABI* can_resize) (const clap_plugin_t* plugin);
    bool (CLAP_ABI* get_resize_hints) (const clap_plugin_t* plugin, clap_gui_resize_hints_t* hints);
    bool (CLAP_ABI* adjust_size) (const clap_plugin_t* plugin, uint32_t* width, uint32_t* height);
    bool (CLAP_ABI* set_size) (const clap_plugin_t* plugin, uint32_t width, uint32_t height);
    bool (CLAP_ABI* set_parent) (const clap_plugin_t* plugin, const clap_window_t* window);
    bool (CLAP_ABI* set_transient) (const clap_plugin_t* plugin, const clap_window_t* window);
    void (CLAP_ABI* suggest_title) (const clap_plugin_t* plugin, const char* title);
    bool (CLAP_ABI* show) (const clap_plugin_t* plugin);
    bool (CLAP_ABI* hide) (const clap_plugin_t* plugin);
} clap_plugin_gui_t;

typedef struct clap_host_gui
{
    void (CLAP_ABI* resize_hints_changed) (const clap_host_t* host);
    bool (CLAP_ABI* request_resize) (const clap_host_t* host, uint32_t width, uint32_t height);
    bool (CLAP_ABI* request_show) (const clap_host_t* host);
    bool (CLAP_ABI* request_hide) (const clap_host_t* host);
    // was_destroyed says whether the host should also destroy the plug-in's window.
    void (CLAP_ABI* closed) (const clap_host_t* host, bool was_destroyed);
} clap_host_gui_t;

//==============================================================================
static const char CLAP_EXT_TRACK_INFO[] = "clap.track-info/1";
// A second id under which the same table may be requested.
static const char CLAP_EXT_TRACK_INFO_COMPAT[] = "clap.track-info.draft/1";

enum
{
    CLAP_TRACK_INFO_HAS_TRACK_NAME = 1 << 0,
    CLAP_TRACK_INFO_HAS_TRACK_COLOR = 1 << 1,
    CLAP_TRACK_INFO_HAS_AUDIO_CHANNEL = 1 << 2,
    CLAP_TRACK_INFO_IS_FOR_RETURN_TRACK = 1 << 3,
    CLAP_TRACK_INFO_IS_FOR_BUS = 1 << 4,
    CLAP_TRACK_INFO_IS_FOR_MASTER = 1 << 5
};

typedef struct clap_track_info
{
    // The HAS_ and IS_FOR_ bits say which fields are filled and what kind of track holds the
    // plug-in.
    uint64_t flags;
    char name[CLAP_NAME_SIZE];
    clap_color_t color;
    int32_t audio_channel_count;
    const char* audio_port_type;
} clap_track_info_t;

typedef struct clap_plugin_track_info
{
    void (CLAP_ABI* changed) (const clap_plugin_t* plugin);
} clap_plugin_track_info_t;

typedef struct clap_host_track_info
{
    bool (CLAP_ABI* get) (const clap_host_t* host, clap_track_info_t* info);
} clap_host_track_info_t;

//==============================================================================
static const char CLAP_EXT_LOG[] = "clap.log";

enum
{
    // Severities in rising order, plus two for reporting misbehaving hosts or plug-ins.
    CLAP_LOG_DEBUG = 0,
    CLAP_LOG_INFO = 1,
    CLAP_LOG_WARNING = 2,
    CLAP_LOG_ERROR = 3,
    CLAP_LOG_FATAL = 4,
    CLAP_LOG_HOST_MISBEHAVING = 5,
    CLAP_LOG_PLUGIN_MISBEHAVING = 6
};

typedef struct clap_host_log
{
    void (CLAP_ABI* log) (const clap_host_t* host, int32_t severity, const char* msg);
} clap_host_log_t;

static const char CLAP_EXT_THREAD_CHECK[] = "clap.thread-check";

typedef struct clap_host_thread_check
{
    // Let the plug-in check which thread it runs on before doing thread-bound work.
    bool (CLAP_ABI* is_main_thread) (const clap_host_t* host);
    bool (CLAP_ABI* is_audio_thread) (const clap_host_t* host);
} clap_host_thread_check_t;
} // extern "C"

//==============================================================================
// A host and a plug-in only agree when these hold.
#if defined(__x86_64__) || defined(_M_X64)
static_assert (sizeof (clap_plugin_entry_t) == 40);
// Three function pointers: 3 × 8 = 24.
static_assert (sizeof (clap_plugin_factory_t) == 24);
// The 12-byte version pads to 16, then nine pointers of 8: features at 80 and size 88.
static_assert (sizeof (clap_plugin_descriptor_t) == 88 && offsetof (clap_plugin_descriptor_t, features) == 80);
// 16 bytes for the padded version, then nine pointers of 8 end at 88.
static_assert (sizeof (clap_host_t) == 88);
// Twelve pointers of 8 bytes make 96.
static_assert (sizeof (clap_plugin_t) == 96);
// frames_count at 8 pads to 16; five pointers and two counts place out_events at 56 and end at 64.
static_assert (sizeof (clap_process_t) == 64 && offsetof (clap_process_t, out_events) == 56);
// Two pointers, two 32-bit counts at 16 and 20, then the 64-bit mask at 24: 32 bytes.
static_assert (sizeof (clap_audio_buffer_t) == 32 && offsetof (clap_audio_buffer_t, constant_mask) == 24);
// 4 + 4 + 2 + 2 + 4 = 16, with no member wider than 4 bytes.
static_assert (sizeof (clap_event_header_t) == 16 && alignof (clap_event_header_t) == 4);
// param_id at 16, cookie aligned to 24, note_id at 32, three 16-bit fields end at 42, and value
// aligns to 48: 56 bytes.
static_assert (sizeof (clap_event_param_value_t) == 56 && offsetof (clap_event_param_value_t, value) == 48);
static_assert (sizeof (clap_event_param_mod_t) == 56);
// The 16-byte header plus a 4-byte id, with no 8-byte member, so no padding.
static_assert (sizeof (clap_event_param_gesture_t) == 20 && alignof (clap_event_param_gesture_t) == 4);
// flags at 16, nine 8-byte fields from 24 to 96, bar_number at 96, then the two 16-bit fields at
// 100 and 102: 104 bytes.
static_assert (sizeof (clap_event_transport_t) == 104 && offsetof (clap_event_transport_t, tsig_denom) == 102);
// note_id at 16, three 16-bit fields end at 26, velocity aligns to 32: 40 bytes.
static_assert (sizeof (clap_event_note_t) == 40);
// port_index at 16 and data at 18 end at 21, padded to 24.
static_assert (sizeof (clap_event_midi_t) == 24 && alignof (clap_event_midi_t) == 4);
// The 256-byte name at 4 ends at 260, two counts end at 268, port_type aligns to 272, and
// in_place_pair at 280 pads to 288.
static_assert (sizeof (clap_audio_port_info_t) == 288 && offsetof (clap_audio_port_info_t, in_place_pair) == 280);
// name at 16 and module at 272 end at 1296, then three doubles: 1320 bytes.
static_assert (sizeof (clap_param_info_t) == 1320 && offsetof (clap_param_info_t, min_value) == 1296);
// Three 32-bit fields and a 256-byte name: 268 bytes.
static_assert (sizeof (clap_note_port_info_t) == 268 && alignof (clap_note_port_info_t) == 4);
// A 256-byte name and three 16-bit fields: 262 bytes.
static_assert (sizeof (clap_note_name_t) == 262 && alignof (clap_note_name_t) == 2);
// The api pointer plus a pointer-sized union.
static_assert (sizeof (clap_window_t) == 16);
// Three bools pad to 4, then two 32-bit fields: 12 bytes.
static_assert (sizeof (clap_gui_resize_hints_t) == 12);
// flags, a 256-byte name at 8, color at 264 and the count at 268 place audio_port_type at 272: 280
// bytes.
static_assert (sizeof (clap_track_info_t) == 280 && offsetof (clap_track_info_t, audio_port_type) == 272);
// Three and two pointers.
static_assert (sizeof (clap_input_events_t) == 24 && sizeof (clap_output_events_t) == 16);
// A context pointer and one function pointer each.
static_assert (sizeof (clap_istream_t) == 16 && sizeof (clap_ostream_t) == 16);
// Fifteen and six function pointers.
static_assert (sizeof (clap_plugin_gui_t) == 8 * 15 && sizeof (clap_plugin_params_t) == 8 * 6);
#endif
