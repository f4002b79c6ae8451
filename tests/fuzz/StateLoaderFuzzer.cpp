// libFuzzer target for the state loader: every input is a document a host or a preset file
// could hand to the processor. Beyond not crashing, the loader must keep every value finite
// and within 0..1, and a document it refuses must change nothing.

#include "processor/QuorvelAudioProcessor.h"
#include "processor/StateDocument.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// An input starting with this is padded beyond the size limit: too large to keep as a seed.
constexpr char oversizeMarker[] = "<!--oversize-->";
// Both `prepareToPlay` and the test buffer use this size, and `run` fills exactly this many
// samples per channel before the one block it processes.
constexpr int blockSize = 32;

// Holds one processor for the whole process. Each input first puts back the values taken at
// construction, so no input's outcome depends on the inputs before it.
class Harness
{
public:
    // The constructor takes the parameters in `getParameterIds` order, records their starting
    // values, and then checks the refusals that no byte input can reach.
    Harness() : buffer (2, blockSize)
    {
        processor.prepareToPlay (48000.0, blockSize);

        for (const auto& id : processor.getParameterIds())
            parameters.push_back (processor.getParameter (id));

        initial = snapshot();
        checkValuesUsable ("the starter preset");

        // Sizes no file can carry.
        const char text[] = "<state><param id=\"Mix\" val=\"0.5\"/></state>";
        // The text itself is valid, so any refusal here comes from the size alone.
        const int refusedSizes[] = { 0, -1, INT_MIN };
        for (const auto size : refusedSizes)
            expectRefused (text, size, "a document with a size of zero or less");
        expectRefused (nullptr, 100, "a null document");
    }

    void run (const uint8_t* data, size_t size)
    {
        // This relies on `initial` holding values in the same order as `parameters`.
        restore (initial);

        const void* document = data;
        // `read` takes an int, so larger inputs are cut to INT_MAX rather than wrapping to a
        // negative size.
        auto documentSize = (int) std::min (size, (size_t) INT_MAX);
        // The minus one leaves out the array's terminating zero.
        const auto markerLength = sizeof (oversizeMarker) - 1;

        if (size >= markerLength && std::memcmp (data, oversizeMarker, markerLength) == 0)
        {
            // Whatever follows the marker is repeated until the document is larger than the limit.
            // For example, with "ab" the text grows two bytes at a time. An empty remainder
            // repeats a single space so that the loop can end.
            oversize.assign (reinterpret_cast<const char*> (data) + markerLength, size - markerLength);
            const auto filler = oversize.empty() ? std::string (" ") : oversize;
            while (oversize.size() <= (size_t) exl::StateDocument::maximumSizeInBytes)
                oversize += filler;

            // Oversize inputs stop here, with no second load and no block.
            expectRefused (oversize.data(), (int) oversize.size(), "an oversize document");
            return;
        }

        const auto before = snapshot();
        const auto accepted = exl::StateDocument::read (processor.getRegistry(), document, documentSize);
        // Only a refusal is checked for unchanged values, since an accepted document may set
        // something new or nothing at all.
        if (! accepted)
            expectUnchanged (before, "a refused document");
        checkValuesUsable ("a load");

        // Loading the same document again through the host's entry point changes nothing more.
        const auto loaded = snapshot();
        // The host entry point reports nothing back, so only the values show what it did.
        processor.setStateInformation (document, documentSize);
        expectUnchanged (loaded, "a second load of the same document");

        // The values reach the engine at the next block; what leaves it must be usable.
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, 0.5f * std::sin (0.05f * (float) (i + 7 * ch)));

        // The MIDI buffer is always empty.
        processor.processBlock (buffer, midi);

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < blockSize; ++i)
                if (! std::isfinite (buffer.getSample (ch, i)))
                    fail ("a block after a load put out a value that is not finite", nullptr);
    }

private:
    std::vector<float> snapshot() const
    {
        std::vector<float> values;
        values.reserve (parameters.size());
        for (const auto* parameter : parameters)
            values.push_back (parameter->getValue());
        return values;
    }

    void restore (const std::vector<float>& values)
    {
        for (size_t i = 0; i < parameters.size(); ++i)
            parameters[i]->setValue (values[i]);
    }

    // A refusal is checked through both the direct reader and the host entry point, each against
    // the same snapshot.
    void expectRefused (const void* data, int size, const char* what)
    {
        const auto before = snapshot();
        if (exl::StateDocument::read (processor.getRegistry(), data, size))
            fail (what, nullptr, "was accepted");
        expectUnchanged (before, what);
        processor.setStateInformation (data, size);
        expectUnchanged (before, what);
    }

    void expectUnchanged (const std::vector<float>& before, const char* what) const
    {
        for (size_t i = 0; i < parameters.size(); ++i)
        {
            const auto now = parameters[i]->getValue();
            // The values are compared bit for bit with no tolerance, so 0 and -0 count as a
            // change.
            if (std::memcmp (&now, &before[i], sizeof (float)) != 0)
                fail (what, parameters[i], "changed this value");
        }
    }

    void checkValuesUsable (const char* what) const
    {
        for (const auto* parameter : parameters)
        {
            const auto value = parameter->getValue();
            // The test is written negated because every comparison with NaN is false, so a NaN
            // value fails it.
            if (! (std::isfinite (value) && value >= 0.0f && value <= 1.0f))
                fail (what, parameter, "left a value that is not finite or not within 0..1");
        }
    }

    // Aborting makes libFuzzer keep the input that broke the rule. The parameter's identifier is
    // printed only when one is given.
    [[noreturn]] static void fail (const char* what, const exl::Parameter* parameter, const char* problem = "")
    {
        std::fprintf (stderr,
                      "state loader invariant broken: %s %s%s%s\n",
                      what,
                      problem,
                      parameter != nullptr ? ": " : "",
                      parameter != nullptr ? parameter->getIdentifier().toString().toRawUTF8() : "");
        std::abort();
    }

    QuorvelAudioProcessor processor;
    std::vector<exl::Parameter*> parameters;
    std::vector<float> initial;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    std::string oversize;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // The harness is built on the first input and lives for the whole process.
    static Harness harness;
    harness.run (data, size);
    return 0;
}
