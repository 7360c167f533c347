#pragma once
// Tetrahedra filling a closed triangle surface, with a boundary that follows the surface and
// its sharp edges, every inner triangle shared by two tetrahedra. Plain arrays in and out so
// that the meshing library's templates stay in one unit.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace brelm_internal {

struct ConformingVolumeInput {
    std::vector<std::array<double, 3>> points;
    // Triangles by point index; each edge must be used by exactly two triangles.
    std::vector<std::array<uint32_t, 3>> triangles;
    // Polylines the boundary must keep as edges (the solid's sharp and seam curves); they may
    // meet only at their ends.
    std::vector<std::vector<std::array<double, 3>>> features;
    // Target edge length of tetrahedra and boundary triangles (> 0).
    double size = 1.0;
    // Largest distance allowed between a boundary triangle and the surface; 0 picks a
    // fortieth of the size, at most 0.15 % of the surface's box diagonal.
    double surfaceDistance = 0.0;
};

struct ConformingVolumeOutput {
    bool success = false;
    // Why the surface could not be filled, when success is false.
    std::string reason;
    std::vector<std::array<double, 3>> points;
    // Positively oriented: (p1 - p0) . ((p2 - p0) x (p3 - p0)) > 0.
    std::vector<std::array<uint32_t, 4>> tetrahedra;
    // 1 for points on the boundary of the tetrahedra.
    std::vector<uint8_t> onBoundary;
};

// Closed-surface checks first (every edge used twice, no triangle repeated), then the
// volume mesh; a surface that is not closed gives a reason naming the open edges.
ConformingVolumeOutput meshClosedSurface(const ConformingVolumeInput& input);

} // namespace brelm_internal
