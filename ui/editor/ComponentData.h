#pragma once

#include "dsp/modulation/ModulatorIds.h"
#include "parameters/Parameter.h"

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace qvl
{
// The editor's view of the per-voice positions of the six poly sources (0..5: VectorSpace1X,
// VectorSpace1Y .. VectorSpace3Y). The views point into the editor and change every 16 ms.
class IVectorSpaceAccess
{
public:
    struct Positions
    {
        const float* values;
        int count;

        const float* begin() const noexcept { return values; }
        const float* end() const noexcept { return values + count; }
        float operator[] (int voice) const noexcept { return values[voice]; }
    };

    virtual ~IVectorSpaceAccess() = default;
    virtual Positions getBaseVoicePositions (int polyModulator) = 0;
    virtual Positions getVoicePositions (int polyModulator) = 0;
};

// What every editor-side component is built with: the trees it reads and writes, the
// parameters and the per-voice positions. The plug-in editor is its one implementation.
class IComponentData
{
public:
    virtual ~IComponentData() = default;
    virtual juce::ValueTree getParameterValuesModel() = 0;
    virtual juce::ValueTree getMonoModulatorsModel() = 0;
    virtual juce::ValueTree getPresetTree() = 0;
    virtual juce::ValueTree getUiModel() = 0;
    virtual juce::ValueTree getModulationsModel() = 0;
    virtual std::vector<juce::Identifier> getParameterIds() = 0;
    virtual exl::Parameter* getParameter (const juce::Identifier& id) = 0;
    virtual IVectorSpaceAccess& getVectorSpaceAccess() = 0;
};
} // namespace qvl
