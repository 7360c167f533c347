#pragma once
// Debug dumps of the planar remesher's intermediate triangulations as ASCII PLY files, one
// per stage and call, into the folder named by BRELM_SURF_STAGE_DUMP_DIR (read at every
// dump; nothing happens when it is unset or empty). A dump never changes the remesh and
// never reports an error.

#include "BrelmDelaunayTypes.h"
#include "BrelmGeometryTypes.h"

#include <array>
#include <cstdint>
#include <vector>

namespace brelm {

using StageTriangles = std::vector<std::array<std::int32_t, 3>>; // 1-based indices

void dumpSurfaceStage(const char* stage, const std::vector<BrelmPoint3D>& points, const StageTriangles& triangles);
// The active triangles of the result, restricted to the kept ones when a mask is given.
StageTriangles collectStageTriangles(const BrelmDelaunayResult& result, const std::vector<bool>* keepMask);

} // namespace brelm
