#pragma once

#include "dsp/modulation/ModulatedParameters.h"
#include "dsp/modulation/Transform.h"

namespace qvl
{
// The parameters of one transform, bound to the Transform they drive. Switch and type
// follow their parameters at block start; X and Y are modulated and reach the transform
// once per chunk through VectorSpaceController::updateTransforms. Construct in place.
class TransformController
{
public:
    struct ParameterIds
    {
        ParameterId enable;
        ParameterId type;
        ParameterId x;
        ParameterId y;
        int vectorSpace = 0;
        int transformIndex = 0;
    };

    // Group "VectorSpace<v>Transform<t>" with full decimal numbers.
    static ParameterIds makeParameterIds (int vectorSpace, int transformIndex);

    TransformController (ParameterDirectors directors, const ParameterIds& ids, Transform& transform);

    Transform& transform;
    ModulatedParameter x;
    ModulatedParameter y;
};
} // namespace qvl
