/*
 * Builds the parameter IDs of one transform and registers its parameters. X and Y become modulated
 * parameters that are read per chunk elsewhere. Type and enable become visible parameters whose
 * value callbacks write straight into the bound Transform. Those callbacks capture this
 * controller's address.
 */
#include "dsp/modulation/TransformController.h"

#include "dsp/kit/SafeMath.h"
#include "parameters/ParameterTextFunctions.h"

namespace qvl
{
TransformController::ParameterIds TransformController::makeParameterIds (int vectorSpace, int transformIndex)
{
    const auto group = "VectorSpace" + juce::String (vectorSpace) + "Transform" + juce::String (transformIndex);
    // All four IDs share one group. For example, space 2, transform 3 gives VectorSpace2Transform3
    // for Enable, Type, X and Y.
    return { { "Enable", group, {} }, { "Type", group, {} }, { "X", group, {} }, { "Y", group, {} }, vectorSpace, transformIndex };
}

TransformController::TransformController (ParameterDirectors directors, const ParameterIds& ids, Transform& transformToDrive)
    : transform (transformToDrive),
      x (directors, ids.x, 0.0f, ParameterTextFunctions::signedPercent, ParameterTextFunctions::signedPercentFromText),
      y (directors, ids.y, 0.0f, ParameterTextFunctions::signedPercent, ParameterTextFunctions::signedPercentFromText)
{
    // Default index 0 is TransformType::None, so the transform passes points through once this
    // parameter's callback has run.
    auto& type = directors.visible.addChoice (ids.type.toIdentifier(), choiceTextsOf (transformTypeNames), 0);
    // The plain choice value becomes the stored type index, with 0 and numTransformTypes - 1 as
    // the bounds handed to roundToIndex.
    type.valueCallback = [this] (float value) { transform.type = roundToIndex (value, 0, numTransformTypes - 1); };

    auto& enable = directors.visible.addBool (ids.enable.toIdentifier(), true);
    enable.valueCallback = [this] (float value) { transform.enabled = isSwitchOn (value); };
}
} // namespace qvl
