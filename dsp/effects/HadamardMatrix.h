#pragma once

#include <cstdint>
#include <unordered_map>

namespace qvl
{
// A Sylvester-Hadamard matrix of order n (entries +1 and -1, unscaled) in the top-left
// n × n block of a fixed 64 × 64 array.
struct HadamardMatrix
{
    static constexpr int capacity = 64;

    uint64_t order = 0;
    float values[capacity][capacity] {};
};

// Orders 1, 2, 4, 8 and 16, built while the library loads and only read afterwards, so
// every processor shares them without locks.
extern const std::unordered_map<uint64_t, HadamardMatrix> hadamardMatrices;
} // namespace qvl
