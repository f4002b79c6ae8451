/*
 * Six waveshaping types are held as one object per type per voice, and DistortionProcessor runs
 * the active type on each voice with that voice's amount and mix. Every shaper clamps amount and
 * mix to 0..1, with the amount setting the drive and the mix blending dry and shaped signal. Sine
 * and Rectify scale their output by a compensation gain interpolated from a table indexed by 100 ×
 * amount. Parameters pushes type, amount and mix into every object in use; for the bitcrusher the
 * first object's step is computed once and handed to the others.
 */
#include "dsp/effects/DistortionProcessor.h"
#include "dsp/kit/CpuClones.h"

#include "dsp/effects/EffectWords.h"
#include "dsp/kit/SafeMath.h"
#include "dsp/modulation/VectorSpaceProcessor.h"
#include "parameters/ParameterTextFunctions.h"

#include <algorithm>
#include <cmath>

namespace qvl
{
// In type-index order: getTypeTexts turns these into the Type choices, whose index becomes
// typeIndex.
const char* const distortionTypeNames[numDistortionTypes] = { "Bitcrush", "SampleAndHold", "SoftClip", "HardClip", "Sine", "Rectify" };

// Output gain of Sine for amount = index / 100, read by gainCompensation.
const GainTable sineGainTable {
    1.00396f, 0.677059f, 0.512959f, 0.414763f, 0.349787f, 0.303889f, 0.269974f, 0.244105f, 0.223884f, 0.207815f,
    0.194904f, 0.184424f, 0.175932f, 0.169028f, 0.163477f, 0.159072f, 0.155668f, 0.153141f, 0.151426f, 0.15044f,
    0.15014f, 0.150498f, 0.151485f, 0.153082f, 0.155278f, 0.158052f, 0.1614f, 0.165288f, 0.169688f, 0.174542f,
    0.179776f, 0.18525f, 0.190814f, 0.196251f, 0.201317f, 0.205735f, 0.20922f, 0.211537f, 0.212527f, 0.212138f,
    0.210439f, 0.207595f, 0.203846f, 0.199472f, 0.194726f, 0.189859f, 0.185062f, 0.180487f, 0.176238f, 0.172396f,
    0.169014f, 0.166104f, 0.163703f, 0.161799f, 0.160401f, 0.159505f, 0.159098f, 0.159174f, 0.159726f, 0.160751f,
    0.16223f, 0.164147f, 0.166477f, 0.1692f, 0.172265f, 0.175619f, 0.179198f, 0.182904f, 0.186621f, 0.190209f,
    0.193527f, 0.196409f, 0.198705f, 0.200287f, 0.201062f, 0.200988f, 0.200081f, 0.198416f, 0.196101f, 0.193274f,
    0.190096f, 0.186723f, 0.183282f, 0.179898f, 0.176673f, 0.173678f, 0.170987f, 0.168627f, 0.166625f, 0.165021f,
    0.163811f, 0.163011f, 0.162617f, 0.162625f, 0.16304f, 0.163851f, 0.165043f, 0.166601f, 0.16851f, 0.170731f,
    0.173226f,
};

// Six entries of this table are known exactly (indexes 0, 1, 10, 19, 50, 100) and kept;
// every entry follows 1 / (1 + 0.49 i) to within 0.0064 %;
// the other entries are that formula to six significant digits.
const GainTable rectifyGainTable {
    1.0f, 0.671136f, 0.505051f, 0.404858f, 0.337838f, 0.289855f, 0.253807f, 0.225734f, 0.203252f, 0.184843f,
    0.169488f, 0.156495f, 0.145349f, 0.135685f, 0.127226f, 0.11976f, 0.113122f, 0.107181f, 0.101833f, 0.0969918f,
    0.0925926f, 0.088574f, 0.0848896f, 0.0814996f, 0.0783699f, 0.0754717f, 0.0727802f, 0.0702741f, 0.0679348f, 0.0657462f,
    0.0636943f, 0.0617665f, 0.059952f, 0.0582411f, 0.0566251f, 0.0550964f, 0.0536481f, 0.0522739f, 0.0509684f, 0.0497265f,
    0.0485437f, 0.0474158f, 0.0463392f, 0.0453104f, 0.0443262f, 0.0433839f, 0.0424809f, 0.0416146f, 0.040783f, 0.039984f,
    0.0392149f, 0.0384763f, 0.0377644f, 0.0370782f, 0.0364166f, 0.0357782f, 0.0351617f, 0.0345662f, 0.0339905f, 0.0334336f,
    0.0328947f, 0.0323729f, 0.0318674f, 0.0313775f, 0.0309023f, 0.0304414f, 0.029994f, 0.0295596f, 0.0291375f, 0.0287274f,
    0.0283286f, 0.0279408f, 0.0275634f, 0.0271961f, 0.0268384f, 0.0264901f, 0.0261506f, 0.0258198f, 0.0254972f, 0.0251826f,
    0.0248756f, 0.0245761f, 0.0242836f, 0.0239981f, 0.0237192f, 0.0234467f, 0.0231803f, 0.02292f, 0.0226655f, 0.0224165f,
    0.0221729f, 0.0219346f, 0.0217014f, 0.0214731f, 0.0212495f, 0.0210305f, 0.020816f, 0.0206058f, 0.0203998f, 0.0201979f,
    0.0199988f,
};

namespace
{
// Every clamp of this file maps NaN to 0.
float clampUnit (float value) noexcept
{
    // E.g. 1.5 gives 1 and -2 gives 0; NaN fails the first comparison.
    return value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
}

float clampSigned (float value) noexcept
{
    // Selects rather than branches, so that the clip loop vectorises.
    const auto upper = value < 1.0f ? value : 1.0f;
    const auto clamped = value > -1.0f ? upper : -1.0f;
    // NaN makes both comparisons false and would leave -1, so it is tested on its own.
    return value != value ? 0.0f : clamped;
}

// std::lerp (C++20) for a and b of one sign and 0 <= t < 1: one fused multiply-add, and a
// result never beyond b.
float lerpTowards (float a, float b, float t) noexcept
{
    // The fused result might land a rounding step away from b, so the end point is returned
    // exactly.
    if (t == 1.0f)
        return b;

    const auto x = std::fma (t, b - a, a);
    // With t below 1 this keeps x on a's side of b: the lower of x and b when rising, the higher
    // when falling.
    return (t > 1.0f) == (b > a) ? (b < x ? x : b) : (b > x ? x : b);
}

EXL_AVX2_CLONES void crushSamples (float* samples, int numSamples, float inverse, float step, float mix) noexcept
{
    const auto dry = 1.0f - mix;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = samples[i];
        // Rounds to a multiple of step; e.g. step 0.25 turns 0.3 into 0.25 and 0.4 into 0.5.
        samples[i] = x * dry + roundHalfAwayFromZero (inverse * x) * step * mix;
    }
}

template <typename Shape>
void blend (float* samples, int numSamples, float mix, Shape&& shape) noexcept
{
    const auto dry = 1.0f - mix;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = samples[i];
        // Dry and shaped signal cross-faded by mix: 0 leaves the input, 1 gives the shape alone.
        samples[i] = x * dry + shape (x) * mix;
    }
}
} // namespace

const GainTable* getGainTable (int typeId) noexcept
{
    if (typeId == (int) DistortionTypeId::Sine)
        return &sineGainTable;
    if (typeId == (int) DistortionTypeId::Rectify)
        return &rectifyGainTable;
    // Types with no table; the int overload of gainCompensation then gives 1.
    return nullptr;
}

float gainCompensation (const GainTable& table, float amount) noexcept
{
    // E.g. amount 0.237 gives t = 23.7: entries 23 and 24, weighted 0.7 towards 24; a whole t
    // reads one entry with weight 0.
    const auto t = 100.0f * clampUnit (amount);
    const auto lower = std::floor (t);
    const auto upper = std::ceil (t);
    // t lies in 0..100, so both indexes do too.
    const auto i0 = (size_t) lower;
    const auto i1 = (size_t) upper;
    return lerpTowards (table[i0], table[i1], t - lower);
}

float gainCompensation (int typeId, float amount) noexcept
{
    const auto* table = getGainTable (typeId);
    return table != nullptr ? gainCompensation (*table, amount) : 1.0f;
}

void BitCrush::setStep (float d) noexcept
{
    // Levels run from 64 at d = 0 to 4 at d = 1; e.g. d = 0.25 gives s = 0.5 and 34 levels.
    // steppedAmount records which amount the step belongs to.
    const auto s = std::pow (d, 0.5f);
    const auto levels = (1.0f - s) * 60.0f + 4.0f;
    step = 1.0f / levels;
    inverse = 1.0f / step;
    steppedAmount = d;
}

void BitCrush::process (float* samples, int numSamples, float amount, float mix) noexcept
{
    // setAmount comes first so that the step and its inverse match this block's amount before any
    // sample is crushed.
    setAmount (amount);
    crushSamples (samples, numSamples, inverse, step, clampUnit (mix));
}

void SampleAndHold::process (float* samples, int numSamples, float amount, float mix) noexcept
{
    // 31.9 d + 0.1 lies in 0.1 .. 32 for the clamped amount: the conversion cannot overflow.
    const auto holdLength = (int32_t) (31.9f * clampUnit (amount) + 0.1f);
    const auto m = clampUnit (mix);
    const auto dry = 1.0f - m;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = samples[i];

        // counter and heldValue persist across blocks; >= also catches a counter left beyond a
        // hold that the amount has just shortened.
        if (++counter >= holdLength)
        {
            heldValue = x;
            counter = 0;
        }

        samples[i] = x * dry + heldValue * m;
    }
}

void SoftClip::process (float* samples, int numSamples, float amount, float mix) noexcept
{
    const auto d = clampUnit (amount);
    // Drive runs from 1 to 50 and the output scale from 1 to 4; amount 0 leaves a plain tanh (x).
    const auto g = 49.0f * d + 1.0f;
    const auto scale = 3.0f * d + 1.0f;

    // min(|x|, 1) in the exponent: unchanged for |x| <= 1, and no exponential growth (or
    // overflow to infinity) for louder input.
    blend (samples, numSamples, clampUnit (mix), [=] (float x) {
        // At |x| = 1 the divisor is 1, so the peak is tanh (g) × scale; quieter samples are
        // divided by up to g.
        return std::tanh (g * x) * scale / std::pow (g, 1.0f - std::min (std::abs (x), 1.0f));
    });
}

void HardClip::process (float* samples, int numSamples, float amount, float mix) noexcept
{
    // Drive 1 to 50 before the clip, so amount 0 only clips the input to -1..1.
    const auto g = 49.0f * clampUnit (amount) + 1.0f;
    blend (samples, numSamples, clampUnit (mix), [=] (float x) { return clampSigned (g * x); });
}

void Sine::process (float* samples, int numSamples, float amount, float mix) noexcept
{
    const auto d = clampUnit (amount);
    const auto g = 49.0f * d + 1.0f;
    const auto gain = gainCompensation (sineGainTable, d);
    // The drive folds louder input through further sine cycles; the table's gain then sets the
    // level for that amount.
    blend (samples, numSamples, clampUnit (mix), [=] (float x) { return std::sin (g * x) * gain; });
}

void Rectify::process (float* samples, int numSamples, float amount, float mix) noexcept
{
    const auto d = clampUnit (amount);
    const auto g = 49.0f * d + 1.0f;
    const auto gain = gainCompensation (rectifyGainTable, d);
    // Full-wave rectification of the driven signal, scaled by the table's gain.
    blend (samples, numSamples, clampUnit (mix), [=] (float x) { return std::abs (g * x) * gain; });
}

//==============================================================================
bool distortionTypeForValue (float value, int& typeIndex) noexcept
{
    // NaN fails this test too; on false typeIndex keeps its last value and the Type callback
    // applies nothing.
    if (! (value > -0.5f && value < (float) numDistortionTypes - 0.5f))
        return false;

    typeIndex = roundToIndex (value, 0, numDistortionTypes - 1);
    return true;
}

DistortionProcessor::DistortionProcessor()
{
    // Each type gets its own object per voice, so switching type never allocates and each voice
    // keeps its own state, such as the sample-and-hold counter.
    const auto fill = [this] (DistortionTypeId id, auto make) {
        for (auto& instance : typeInstances[(size_t) id])
            instance = make();
    };

    fill (DistortionTypeId::BitCrush, [] { return std::make_unique<BitCrush>(); });
    fill (DistortionTypeId::SampleAndHold, [] { return std::make_unique<SampleAndHold>(); });
    fill (DistortionTypeId::SoftClip, [] { return std::make_unique<SoftClip>(); });
    fill (DistortionTypeId::HardClip, [] { return std::make_unique<HardClip>(); });
    fill (DistortionTypeId::Sine, [] { return std::make_unique<Sine>(); });
    fill (DistortionTypeId::Rectify, [] { return std::make_unique<Rectify>(); });
}

void DistortionProcessor::process (VoiceBuffers& buffers)
{
    const auto count = std::min (buffers.size(), maxVoices);
    const auto length = buffers.getLength();

    for (int v = 0; v < count; ++v)
        processVoice (v, buffers[v], length);
}

void DistortionProcessor::processVoice (int voice, float* samples, int numSamples) noexcept
{
    // An empty slot leaves the voice untouched.
    if (auto& instance = typeInstances[(size_t) activeType][(size_t) voice])
        instance->process (samples, numSamples, amount[(size_t) voice], mix[(size_t) voice]);
}

bool DistortionProcessor::setType (int typeIndex) noexcept
{
    // An out-of-range index keeps the current type.
    if (typeIndex < 0 || typeIndex >= numDistortionTypes)
        return false;

    activeType = typeIndex;
    return true;
}

IDistortionType* DistortionProcessor::getTypeInstance (int typeIndex, int voice) noexcept
{
    // Out-of-range type or voice yields nullptr instead of indexing past the arrays.
    if (typeIndex < 0 || typeIndex >= numDistortionTypes || voice < 0 || voice >= maxVoices)
        return nullptr;

    return typeInstances[(size_t) typeIndex][(size_t) voice].get();
}

DistortionProcessor::Parameters::Parameters (int slot, ParameterDirectors directors)
    : EffectParameterSet (slot, effectWords::distortion),
      amount (directors, idFor (effectWords::distortionAmount), 0.5f, ParameterTextFunctions::percent, ParameterTextFunctions::percentFromText),
      mix (directors, idFor (effectWords::distortionMix), 0.5f, ParameterTextFunctions::percent, ParameterTextFunctions::percentFromText),
      type (declareChoice (directors, effectWords::distortionType, getTypeTexts(), [this] (float value)
                           {
                               if (distortionTypeForValue (value, typeIndex))
                                   applySettings();
                           }))
{
    setModulatedParameters ({ &amount, &mix });
}

juce::StringArray DistortionProcessor::Parameters::getTypeTexts()
{
    juce::StringArray texts;
    for (auto* name : distortionTypeNames)
        texts.add (makeChoiceText (name));
    return texts;
}

void DistortionProcessor::Parameters::applySettings() noexcept
{
    // Moves every object in use to the chosen type at once.
    forEachInstance ([this] (DistortionProcessor& instance) { instance.setType (typeIndex); });
}

void DistortionProcessor::Parameters::writeVoices (int voiceCount) noexcept
{
    forEachInstance ([this, voiceCount] (DistortionProcessor& instance)
    {
        // Catches objects that came into use after the last Type change.
        if (instance.getType() != typeIndex)
            instance.setType (typeIndex);

        // Only voices 0 .. voiceCount - 1 take new values; the rest keep what they had.
        std::copy_n (amount.getVoiceValues().begin(), voiceCount, instance.amount.begin());
        std::copy_n (mix.getVoiceValues().begin(), voiceCount, instance.mix.begin());
    });

    // Every channel's voice crushes with the same step: the first channel's objects work it
    // out (a power and two divisions) when the amount moves, the others take it. An object that
    // did not take the last one works it out itself.
    if (typeIndex != (int) DistortionTypeId::BitCrush || instanceCount < 2)
        return;

    for (int v = 0; v < voiceCount; ++v)
    {
        // The cast holds because typeIndex is BitCrush here and the constructor filled that row
        // with BitCrush objects only.
        auto& first = static_cast<BitCrush&> (*instances[0].typeInstances[(size_t) typeIndex][(size_t) v]);
        if (! first.setAmount (amount.getVoiceValue (v)))
            continue;

        // Object 0 did the work, so the others start at 1.
        for (size_t k = 1; k < instanceCount; ++k)
            static_cast<BitCrush&> (*instances[k].typeInstances[(size_t) typeIndex][(size_t) v]).takeStepOf (first);
    }
}
} // namespace qvl
