// libFuzzer target for the CLAP deliverable's state path: every input is a stream a host could
// hand to the plug-in's state extension, taken through the CLAP entry as a host takes it. A
// refused stream must leave the saved state byte for byte as it was, and loading an accepted
// one again must change nothing more.

#include "plugin/clap/ClapAbi.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" const clap_plugin_entry_t clap_entry;

namespace
{
struct ByteReader
{
    const uint8_t* data;
    size_t size;
    size_t chunk;
    size_t position = 0;
};

struct ByteWriter
{
    std::vector<uint8_t> bytes;
};

class Harness
{
public:
    Harness()
    {
        host.clap_version = CLAP_VERSION_VALUE;
        host.name = "Quorvel state fuzzer";
        host.vendor = "ZuvoAudio";
        host.url = "";
        host.version = "1";
        host.get_extension = [] (const clap_host_t*, const char*) -> const void* { return nullptr; };
        host.request_restart = [] (const clap_host_t*) {};
        host.request_process = [] (const clap_host_t*) {};
        host.request_callback = [] (const clap_host_t*) {};

        if (! clap_entry.init (""))
            fail ("the entry does not initialise");

        const auto* factory = static_cast<const clap_plugin_factory_t*> (clap_entry.get_factory (CLAP_PLUGIN_FACTORY_ID));
        plugin = factory != nullptr ? factory->create_plugin (factory, &host, "com.zuvoaudio.quorvel") : nullptr;
        if (plugin == nullptr || ! plugin->init (plugin))
            fail ("no plug-in");

        state = static_cast<const clap_plugin_state_t*> (plugin->get_extension (plugin, CLAP_EXT_STATE));
        if (state == nullptr)
            fail ("no state extension");
    }

    void run (const uint8_t* data, size_t size)
    {
        const auto before = save();
        // Hosts hand streams over in pieces of any size.
        const auto chunk = 1 + size % 509;

        if (! load (data, size, chunk))
        {
            if (save() != before)
                fail ("a refused stream changed the state");
            return;
        }

        const auto loaded = save();
        if (! load (data, size, 4096) || save() != loaded)
            fail ("loading an accepted stream again gave another answer or another state");
    }

private:
    bool load (const uint8_t* data, size_t size, size_t chunk)
    {
        ByteReader reader { data, size, chunk };
        clap_istream_t stream { &reader, [] (const clap_istream_t* s, void* buffer, uint64_t capacity) -> int64_t
        {
            auto& r = *static_cast<ByteReader*> (s->ctx);
            const auto count = std::min<uint64_t> ({ capacity, r.chunk, r.size - r.position });
            std::memcpy (buffer, r.data + r.position, (size_t) count);
            r.position += (size_t) count;
            return (int64_t) count;
        } };

        return state->load (plugin, &stream);
    }

    std::vector<uint8_t> save()
    {
        ByteWriter writer;
        clap_ostream_t stream { &writer, [] (const clap_ostream_t* s, const void* buffer, uint64_t size) -> int64_t
        {
            auto& w = *static_cast<ByteWriter*> (s->ctx);
            const auto* bytes = static_cast<const uint8_t*> (buffer);
            w.bytes.insert (w.bytes.end(), bytes, bytes + size);
            return (int64_t) size;
        } };

        if (! state->save (plugin, &stream))
            fail ("the state does not save");
        return std::move (writer.bytes);
    }

    [[noreturn]] static void fail (const char* problem)
    {
        std::fprintf (stderr, "CLAP state invariant broken: %s\n", problem);
        std::abort();
    }

    clap_host_t host {};
    const clap_plugin_t* plugin = nullptr;
    const clap_plugin_state_t* state = nullptr;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Lives for the whole process: the plug-in instance keeps JUCE up.
    static Harness harness;
    harness.run (data, size);
    return 0;
}
