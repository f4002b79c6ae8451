/*
 * Sets each vector space's output points to a copy of its layout points.
 */
#include "dsp/VectorSpaceProcessor.h"

namespace qvl
{
void VectorSpaceProcessor::update()
{
    output = layout;
}
} // namespace qvl
