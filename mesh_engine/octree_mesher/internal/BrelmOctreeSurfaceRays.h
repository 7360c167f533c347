#pragma once
// Point-in-surface tests of the octree mesher against a triangulated surface: rays along
// the axes count their crossings with the surface's triangles.
//
// SurfaceRayIndex bins the triangles, for each axis, by their shadow on the plane of the
// other two axes, so an axis ray only meets the triangles of one bin. A triangle sits in
// every bin its shadow (widened by far more than the crossing test's slack) touches, so the
// bin's triangles include every triangle the full scan would count.

#include "BrelmOctreeTetrahedralizor.h"

#include <array>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace brelm_internal {

struct SurfaceRayIndex {
    struct AxisGrid {
        // Plane axes of this ray axis, and the grid over them.
        int u = 0, v = 0;
        double minU = 0.0, minV = 0.0, cellU = 1.0, cellV = 1.0;
        int countU = 1, countV = 1;
        // Triangle indices per bin, compressed rows.
        std::vector<uint32_t> rowStart;
        std::vector<uint32_t> entries;
    };
    std::array<AxisGrid, 3> axes;

    static SurfaceRayIndex build(const BrelmOctreeTetrahedralizor::SurfaceMeshCacheEntry& entry);
    // The triangles an axis ray through p may cross.
    std::pair<const uint32_t*, const uint32_t*> candidates(int axis, const BrelmPoint3D& p) const;
};

struct RayCrossings {
    int count = 0;
    double nearest = std::numeric_limits<double>::infinity();
};

// Crossings of the ray from p + offset x direction with the entry's triangles.
RayCrossings countRayCrossings(const BrelmOctreeTetrahedralizor::SurfaceMeshCacheEntry& entry, const BrelmPoint3D& p,
                               const BrelmVector3D& direction, double offset);

// Whether p lies inside the closed surface: an odd crossing count along one of the six axis
// directions, or hits close by on both sides of one axis.
bool isInsideSurface(const BrelmOctreeTetrahedralizor::SurfaceMeshCacheEntry& entry, const BrelmPoint3D& p);

// Whether p lies inside the closed surface: the majority of the crossing parities of three
// axis rays, each started a hair to the side of p so that it misses the surface's edges.
// Unlike isInsideSurface, a point in a hole or a gap that rays meet surface on both sides
// of is outside.
bool isInsideClosedSurface(const BrelmOctreeTetrahedralizor::SurfaceMeshCacheEntry& entry, const BrelmPoint3D& p);

// Whether some triangle of the entry meets the box.
bool surfaceMeetsBox(const BrelmOctreeTetrahedralizor::SurfaceMeshCacheEntry& entry, const BrelmBoundingBox& box);

} // namespace brelm_internal
