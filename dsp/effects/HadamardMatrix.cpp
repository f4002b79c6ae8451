/*
 * Builds unscaled Sylvester-Hadamard matrices by repeated doubling and stores them in a map keyed
 * by order, filled once at static initialisation.
 */
#include "dsp/effects/HadamardMatrix.h"

namespace qvl
{
namespace
{
HadamardMatrix makeHadamardMatrix (uint64_t order)
{
    HadamardMatrix matrix;
    matrix.values[0][0] = 1.0f;

    // Each pass copies the k × k block to the right and below and negates it at the bottom right:
    // k = 1 gives [[1, 1], [1, -1]], and k = 2 then yields the 4 × 4.
    for (uint64_t k = 1; k < order; k *= 2)
    {
        for (uint64_t row = 0; row < k; ++row)
        {
            for (uint64_t column = 0; column < k; ++column)
            {
                const auto h = matrix.values[row][column];
                matrix.values[row][column + k] = h;
                matrix.values[row + k][column] = h;
                matrix.values[row + k][column + k] = -h;
            }
        }
    }

    matrix.order = order;
    return matrix;
}

std::unordered_map<uint64_t, HadamardMatrix> makeHadamardMatrices()
{
    std::unordered_map<uint64_t, HadamardMatrix> matrices;

    // Only orders up to 16; a lookup of 32 or 64 finds nothing, though the array could hold them.
    for (uint64_t order = 1; order <= 16; order *= 2)
        matrices.emplace (order, makeHadamardMatrix (order));

    return matrices;
}
} // namespace

const std::unordered_map<uint64_t, HadamardMatrix> hadamardMatrices = makeHadamardMatrices();
} // namespace qvl
