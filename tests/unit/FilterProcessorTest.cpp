/*
 * Checks FilterProcessor and its Parameters: the names, defaults and text of the declared
 * parameters, how choice values round and clamp, which linked instances and voices get written,
 * how cutoff becomes a design frequency, and how order changes and processing treat filter state.
 * FilterSlot links one Parameters object to the first N of three processors, so the third can show
 * what unlinked objects keep. Tests push values through Directors, call update with a Spaces of
 * some voice count, and then read the stages of each per-voice filter.
 */
#include "EffectTestSupport.h"

#include "dsp/effects/FilterProcessor.h"
#include "parameters/ParameterTextFunctions.h"

#include <array>
#include <memory>

using namespace qvl::effecttest;
using qvl::FilterProcessor;

namespace
{
constexpr double pi = 3.141592653589793;

// Three processors are always prepared, but only the first instanceCount are linked to the
// parameters.
struct FilterSlot
{
    Directors directors;
    std::array<FilterProcessor, 3> objects;
    // Members are built in declaration order, so directors already exists when this initializer
    // calls directors.get().
    std::unique_ptr<FilterProcessor::Parameters> parameters;

    explicit FilterSlot (int instanceCount = 2, double sampleRate = 48000.0)
        : parameters (std::make_unique<FilterProcessor::Parameters> (0, directors.get()))
    {
        parameters->setInstances (objects.data(), instanceCount);
        for (auto& object : objects)
            object.prepare (sampleRate);
    }

    // Always slot 0: set ("Type", v) writes "FilterType0_Effect".
    void set (const char* word, float value) { directors.set ("Filter" + juce::String (word) + "0_Effect", value); }
};

// Reads the target of the first stage's g, not the value it is gliding through, so the check holds
// right after update. For example, at 48000 Hz a 20 Hz design gives g = tan(pi * 20 / 48000), and
// atan(g) * 48000 / pi gives back 20.
double designedFrequency (const exl::dsp::ButterFilter& filter)
{
    // Low pass: g = tan(pi f / fs).
    return std::atan (filter.getStages()[0].g.getTargetValue()) * filter.getSampleRate() / pi;
}
} // namespace

TEST (FilterProcessor, DeclaresCutoffTypeAndOrder)
{
    // Each slot index must appear as the digit in every identifier and name.
    for (int slot = 0; slot < 3; ++slot)
    {
        Directors directors;
        FilterProcessor::Parameters parameters (slot, directors.get());
        const auto digit = juce::String (slot);

        // Cutoff is the only visible float; its modulation depths are declared as hidden floats.
        ASSERT_EQ (directors.visible.floats.size(), 1u);
        const auto& cutoff = directors.visible.floats[0];
        EXPECT_EQ (cutoff.identifier.toString(), "FilterCutoff" + digit + "_Effect");
        EXPECT_EQ (cutoff.name, "FilterCutoff" + digit);
        EXPECT_EQ (cutoff.defaultValue, 1.0f);
        EXPECT_EQ (textOf (cutoff, 1.0f), "20.0khz");
        EXPECT_EQ (textOf (cutoff, 0.0f), "00020hz");
        EXPECT_EQ (identifiersOf (directors.hidden.floats), depthIdentifiers ("FilterCutoff" + digit));

        EXPECT_EQ (identifiersOf (directors.visible.choices),
                   juce::StringArray ("FilterType" + digit + "_Effect", "FilterOrder" + digit + "_Effect"));

        const auto& type = directors.visible.choices[0];
        EXPECT_EQ (type.name, "FilterType" + digit);
        EXPECT_EQ (type.defaultIndex, 0);
        EXPECT_EQ (type.choices, juce::StringArray ({ " Low Pass", " High Pass", " Band Pass", " Band Stop" }));

        const auto& order = directors.visible.choices[1];
        EXPECT_EQ (order.name, "FilterOrder" + digit);
        EXPECT_EQ (order.defaultIndex, 0);
        EXPECT_EQ (order.choices, juce::StringArray ({ "12 dB/octave", "24 dB/octave" }));

        // Declaring parameters links nothing until setInstances is called.
        EXPECT_EQ (parameters.instances, nullptr);
        EXPECT_EQ (parameters.instanceCount, 0u);
    }
}

TEST (FilterProcessor, NewObjectHoldsSixteenLowPassFilters)
{
    // Before any prepare, each voice already has a filter at 48000 Hz, type 0, with one section.
    FilterProcessor object;
    for (int v = 0; v < qvl::maxVoices; ++v)
    {
        EXPECT_EQ (object.getFilter (v).getSampleRate(), 48000.0);
        EXPECT_EQ (object.getFilter (v).getType(), 0);
        EXPECT_EQ (object.getFilter (v).getOrder(), 1);
    }
}

// Choice indexes round to the nearest, so " High Pass" saved as 0.333333 (x 3 =
// 0.999999) reloads as high pass, and a type value of 2.9 is band stop.
TEST (FilterProcessor, ChoicesRoundToTheNearestIndex)
{
    // Besides rounding, out-of-range values clamp (-1 to low pass, 9 to band stop) and NaN falls
    // back to index 0.
    const std::pair<float, int> types[] = {
        { 0.0f, 0 }, { 1.0f, 1 }, { 2.0f, 2 }, { 3.0f, 3 }, { 0.999999f, 1 }, { 1.999998f, 2 },
        { 2.9f, 3 }, { 2.4f, 2 }, { -1.0f, 0 }, { 9.0f, 3 }, { std::numeric_limits<float>::quiet_NaN(), 0 },
    };

    for (const auto& [value, type] : types)
    {
        FilterSlot slot;
        slot.set ("Type", value);
        // A late voice of the second linked object gets the same index as the first voice of the
        // first object.
        EXPECT_EQ (slot.objects[0].getFilter (0).getType(), type) << value;
        EXPECT_EQ (slot.objects[1].getFilter (15).getType(), type) << value;
        EXPECT_EQ (slot.parameters->typeIndex, type);
    }

    // Index 0 means one section and index 1 means two; 5 clamps to two and NaN gives one.
    const std::pair<float, int> orders[] = {
        { 0.0f, 1 }, { 1.0f, 2 }, { 0.999999f, 2 }, { 0.4f, 1 }, { 5.0f, 2 }, { std::numeric_limits<float>::quiet_NaN(), 1 },
    };

    for (const auto& [value, sections] : orders)
    {
        FilterSlot slot;
        slot.set ("Order", value);
        EXPECT_EQ (slot.objects[0].getFilter (0).getOrder(), sections) << value;
        EXPECT_EQ (slot.objects[1].getFilter (7).getOrder(), sections) << value;
    }
}

TEST (FilterProcessor, CallbacksLeaveObjectsBeyondTheCountAlone)
{
    // Only objects 0 and 1 are linked, so the type and order sets must not reach objects[2].
    FilterSlot slot (2);
    slot.set ("Type", 1.0f);
    slot.set ("Order", 1.0f);

    for (int v = 0; v < qvl::maxVoices; ++v)
    {
        EXPECT_EQ (slot.objects[2].getFilter (v).getType(), 0);
        EXPECT_EQ (slot.objects[2].getFilter (v).getOrder(), 1);
    }

    // Linking more objects hands them the current settings.
    slot.parameters->setInstances (slot.objects.data(), 3);
    // Voice 4 of the new object reports the current type and order without any new set.
    EXPECT_EQ (slot.objects[2].getFilter (4).getType(), 1);
    EXPECT_EQ (slot.objects[2].getFilter (4).getOrder(), 2);
}

TEST (FilterProcessor, CutoffMapsToTheDesignFrequency)
{
    struct Case
    {
        float cutoff;
        double frequency;
    };
    // The cutoff 0 maps to 20 Hz and 1 maps to 20000 Hz; 0.0001 must give 21.10 Hz within 0.005
    // Hz.
    const Case cases[] = { { 0.0f, 20.0 }, { 0.0001f, 21.10 }, { 1.0f, 20000.0 } };

    for (const auto& c : cases)
    {
        FilterSlot slot (1);
        slot.set ("Cutoff", c.cutoff);
        Spaces spaces (1);
        slot.parameters->update (spaces.get());
        EXPECT_NEAR (designedFrequency (slot.objects[0].getFilter (0)), c.frequency, 0.005) << c.cutoff;

        // The q is the float 1/sqrt 2: r = cos(pi / 4) / q^2 for one low-pass section.
        EXPECT_TRUE (relativelyNear (slot.objects[0].getFilter (0).getStages()[0].r.getTargetValue(),
                                     std::sqrt (0.5) / (FilterProcessor::designQ * FilterProcessor::designQ), 1e-9));
    }
}

TEST (FilterProcessor, UpdateWritesExactlyTheInstancesAndVoicesInUse)
{
    FilterSlot slot (2);
    slot.set ("Cutoff", 0.5f);
    slot.set ("Cutoff", 0.5f);
    // A depth of -0.5 on the Y axis of vector space 2, which is spaces[1] below.
    slot.directors.set ("FilterCutoff0_Effect_VectorSpace2Y", -0.5f);

    // Four voices are in use, so voices 4 and up must get no coefficients at all.
    Spaces spaces (4);
    spaces.spaces[1].output.y[3] = 1.0f; // voice 3: 0.5 - 0.5 = 0
    slot.parameters->update (spaces.get());

    for (int k = 0; k < 2; ++k)
    {
        for (int v = 0; v < 4; ++v)
            EXPECT_NEAR (designedFrequency (slot.objects[(size_t) k].getFilter (v)), v == 3 ? 20.0 : (double) qvl::cutoffToFrequency (0.5f), 0.01) << k << " " << v;

        for (int v = 4; v < qvl::maxVoices; ++v)
            EXPECT_FALSE (slot.objects[(size_t) k].getFilter (v).getStages()[0].hasCoefficients) << v;
    }

    // The unlinked third object gets no coefficients for any voice.
    for (int v = 0; v < qvl::maxVoices; ++v)
        EXPECT_FALSE (slot.objects[2].getFilter (v).getStages()[0].hasCoefficients);
}

TEST (FilterProcessor, OrderUpAndDownKeepsTheFirstSection)
{
    FilterSlot slot (1);
    slot.set ("Cutoff", 0.4f);
    Spaces spaces (1);
    slot.parameters->update (spaces.get());

    qvl::VoiceBuffers buffers;
    setUpVoices (buffers, 1, 128);
    // A constant 0.7 block leaves a nonzero state in the first section, which later checks compare
    // against.
    std::fill (buffers[0], buffers[0] + 128, 0.7f);
    slot.objects[0].process (buffers);

    auto& filter = slot.objects[0].getFilter (0);
    // Kept to show that growing and then shrinking the order keeps the state of the first section.
    const auto s1 = filter.getStages()[0].s1;
    const auto* storage = filter.getStages().data();

    slot.set ("Order", 1.0f);
    slot.parameters->update (spaces.get());
    ASSERT_EQ (filter.getOrder(), 2);
    EXPECT_EQ (filter.getStages().data(), storage); // room for two reserved at construction
    EXPECT_EQ (filter.getStages()[0].s1, s1);
    // The second section: the 5 ms glide of the current rate, first targets taken at once.
    EXPECT_EQ (filter.getStages()[1].g.getRampLength(), 240);
    EXPECT_TRUE (filter.getStages()[1].hasCoefficients);
    // The new section takes its first targets at once instead of gliding towards them.
    EXPECT_FALSE (filter.getStages()[1].g.isSmoothing());

    slot.set ("Order", 0.0f);
    // Order changes apply as soon as the value is set, with no update call.
    EXPECT_EQ (filter.getOrder(), 1);
    EXPECT_EQ (filter.getStages()[0].s1, s1);
}

// The second section's glide exists from its creation, so one prepare or two
// give the same output.
TEST (FilterProcessor, PreparingOnceOrTwiceSoundsTheSame)
{
    // Each render builds its own processor; the order and type are set again after every prepare,
    // so the only difference between the two runs is the number of prepares.
    const auto render = [] (int prepares) {
        Directors directors;
        FilterProcessor object;
        FilterProcessor::Parameters parameters (0, directors.get());
        parameters.setInstances (&object, 1);

        for (int i = 0; i < prepares; ++i)
        {
            object.prepare (44100.0);
            directors.set ("FilterOrder0_Effect", 1.0f);
            directors.set ("FilterType0_Effect", 2.0f);
        }

        Spaces spaces (1);
        qvl::VoiceBuffers buffers;
        setUpVoices (buffers, 1, 256);
        std::vector<float> output;

        for (int block = 0; block < 40; ++block)
        {
            // Alternating the cutoff every block keeps both sections gliding throughout the
            // render.
            directors.set ("FilterCutoff0_Effect", block % 2 == 0 ? 0.3f : 0.7f);
            parameters.update (spaces.get());
            for (int i = 0; i < 256; ++i)
                buffers[0][i] = std::sin (0.07f * (float) (block * 256 + i));
            object.process (buffers);
            output.insert (output.end(), buffers[0], buffers[0] + 256);
        }

        return output;
    };

    const auto once = render (1);
    const auto twice = render (2);
    ASSERT_EQ (once.size(), twice.size());
    // Exact equality, not a tolerance: the two runs must be identical sample for sample.
    for (size_t i = 0; i < once.size(); ++i)
        ASSERT_EQ (once[i], twice[i]) << i;
}

TEST (FilterProcessor, ProcessRunsEachVoiceThroughItsOwnFilter)
{
    FilterSlot slot (1);
    slot.set ("Type", 1.0f); // high pass: a constant input dies away
    slot.set ("Cutoff", 0.5f);
    Spaces spaces (2);
    slot.parameters->update (spaces.get());

    qvl::VoiceBuffers buffers;
    // Two voices are set up: voice 0 gets a constant 1 and voice 1 stays silent.
    setUpVoices (buffers, 2, 4800);
    std::fill (buffers[0], buffers[0] + 4800, 1.0f);
    std::fill (buffers[1], buffers[1] + 4800, 0.0f);
    slot.objects[0].process (buffers);

    // After 4800 samples (100 ms at 48000 Hz) the high pass has removed the constant to below
    // 1e-3.
    EXPECT_LT (std::abs (buffers[0][4799]), 1e-3f);
    // Voice 1 must stay exactly silent, so no signal leaks between voices.
    EXPECT_EQ (peakOf (buffers[1], 4800), 0.0f);
    // Voice 2 is outside the two voices set up, so its filter state stays zero.
    EXPECT_EQ (slot.objects[0].getFilter (2).getStages()[0].s1, 0.0);
}
