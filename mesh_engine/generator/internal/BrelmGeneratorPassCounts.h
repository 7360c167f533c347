#pragma once
// How many iterations or cycles the optimisation drivers give their passes, from the
// parameter record's iteration limit.

#include <algorithm>
#include <cstdint>

namespace brelm_internal {

// Laplacian iterations of optimizeMesh: the limit (5 when not positive), at most 10.
inline int32_t smoothingIterationsFor(int32_t maxIterations)
{
    return std::min(maxIterations > 0 ? maxIterations : 5, 10);
}

// Cycles of optimizeMeshQualityAdvanced: a quarter of the limit, 1 to 3.
inline int32_t advancedCyclesFor(int32_t maxIterations)
{
    return maxIterations > 0 ? std::max(1, std::min(maxIterations / 4, 3)) : 1;
}

// Quality-oriented sweeps of the geometric pass on a tetrahedral mesh: a third of the limit
// (6 when below 1), 1 to 4.
inline int32_t geometricSmoothingIterationsFor(int32_t maxIterations)
{
    const int32_t n = maxIterations < 1 ? 6 : maxIterations;
    return std::max(1, std::min(n / 3, 4));
}

} // namespace brelm_internal
