#pragma once
// The sampled analysis values of one face, as the surface-quality analyser of the geometry
// core returns them for false colours. The viewer uses the core's record when the core has
// it; until then it declares the same record itself.

#if __has_include("SurfaceQualityAnalyzer.h")
#include "SurfaceQualityAnalyzer.h"
#else
#include <cstdint>
#include <vector>

// uCount x vCount values over the face's parameter bounds, u-major (the value of grid point i
// along u and j along v is at i * vCount + j).
struct AnalysisColoringGrid
{
    std::int32_t faceIndex = 0; // 1-based, face explorer order
    double uMin = 0.0;
    double uMax = 0.0;
    double vMin = 0.0;
    double vMax = 0.0;
    std::int32_t uCount = 0;
    std::int32_t vCount = 0;
    std::vector<double> values;
    double minValue = 0.0;
    double maxValue = 0.0;
};
#endif
