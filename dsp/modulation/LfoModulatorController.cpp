/*
 * Registers the visible parameters of one LFO and, for each chunk, turns its modulated frequency
 * and scale into fields of the LfoModulator it drives. Enable, shape and sync type write straight
 * into the LFO from their value callbacks. updateLfo runs once per chunk with the mono source
 * values, and a sync type change also restarts the phase at a random point.
 */
#include "dsp/modulation/LfoModulatorController.h"

#include "dsp/kit/SafeMath.h"
#include "parameters/ParameterTextFunctions.h"

namespace qvl
{
LfoModulatorController::ParameterIds LfoModulatorController::makeParameterIds (int n)
{
    jassert (n >= 0 && n <= 9);
    const auto group = "Lfo" + juce::String (n);
    // The fields are enable, shape, syncType, frequency, scale, then n as lfoNumber; every
    // identifier shares the group "Lfo" followed by n.
    return { { "Enable", group, {} }, { "Shape", group, {} }, { "SyncType", group, {} }, { "Frequency", group, {} }, { "Scale", group, {} }, n };
}

LfoModulatorController::LfoModulatorController (ParameterDirectors directors, const ParameterIds& ids, LfoModulator& lfoToDrive)
    : lfo (lfoToDrive),
      frequency (directors, ids.frequency, 0.0f, ParameterTextFunctions::percent, ParameterTextFunctions::percentFromText),
      scale (directors, ids.scale, 1.0f, ParameterTextFunctions::percent, ParameterTextFunctions::percentFromText)
{
    auto& enable = directors.visible.addBool (ids.enable.toIdentifier(), true);
    enable.valueCallback = [this] (float value) { lfo.enabled = isSwitchOn (value); };

    auto& shape = directors.visible.addChoice (ids.shape.toIdentifier(), choiceTextsOf (lfoShapeNames), 0);
    shape.valueCallback = [this] (float value) { lfo.shape = roundToIndex (value, 0, numLfoShapes - 1); };

    auto& syncType = directors.visible.addChoice (ids.syncType.toIdentifier(), choiceTextsOf (lfoSyncTypeNames), 0);
    syncType.valueCallback = [this] (float value) {
        lfo.syncType = (uint64_t) roundToIndex (value, 0, numLfoSyncTypes - 1);
        // The new start phase comes from the LFO's own generator.
        lfo.randomisePhase();
    };
}

void LfoModulatorController::updateLfo (const float (&monoValues)[numMonoModulators]) const noexcept
{
    // Maps the modulated -1..1 onto 0..1; for example, -1 gives 0 and 0 gives 0.5.
    const auto normalisedRate = clampSafe ((frequency.getModulatedValue (monoValues) + 1.0f) * 0.5f, 0.0f, 1.0f);
    // The skewed range costs a logarithm and an exponential; the knob mostly stays put.
    if (! (normalisedRate == rateMemo.normalised))
        rateMemo = { normalisedRate, lfoFrequencyRange.convertFrom0to1 (normalisedRate) };
    // The memo starts with a NaN input, which never compares equal, so the first call always
    // converts. For the sync row, 0.5 gives (int) 4.5 = 4 and 1.0 gives 9.
    lfo.rate = rateMemo.hertz;
    // The same knob walks the note lengths, longest first; truncation, not rounding, picks the row.
    lfo.syncDivisionIndex = (uint64_t) juce::jlimit (0, numLfoSyncDivisions - 1, (int) (normalisedRate * 9.0f));
    // For example, a modulated scale of 0 gives 0.5 and -1 gives 0.
    lfo.scale = (scale.getModulatedValue (monoValues) + 1.0f) * 0.5f;
}
} // namespace qvl
