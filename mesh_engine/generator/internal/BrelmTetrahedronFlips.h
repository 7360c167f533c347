#pragma once
// Flips that take flat tetrahedra (slivers) out of a finished tetrahedral mesh without moving a
// point or touching a boundary triangle: a 2-3 flip replaces two tetrahedra meeting at an inner
// triangle by three around the segment joining their far corners, and an edge removal replaces
// the n tetrahedra around an inner edge by 2n - 4 built on the best triangulation of the ring
// of corners around it (the 3-2 flip is its smallest case). Slivers whose four corners all lie on
// the boundary are reached this way, where moving inner points cannot reach them.

#include <array>
#include <cstdint>
#include <vector>

namespace brelm_internal {

struct TetrahedronStars;

struct FlipCounts {
    std::size_t faceFlips = 0;    // 2-3 flips
    std::size_t edgeRemovals = 0; // n-to-(2n - 4) flips, 3-2 included
};

// `tetrahedra` positively oriented, every inner triangle shared by two of them. Works around the
// tetrahedra whose smallest dihedral angle is below `targetDegrees`; a flip is made only when it
// raises the smallest angle of the tetrahedra it replaces, so the mesh's smallest angle never
// falls. Triangles used by one tetrahedron stay exactly as they are, every inner triangle stays
// shared by two tetrahedra, every tetrahedron stays positively oriented and the volume is kept.
FlipCounts flipAroundSlivers(std::vector<std::array<double, 3>>& points,
                             std::vector<std::array<uint32_t, 4>>& tetrahedra, double targetDegrees);

struct SliverRepairCounts {
    FlipCounts flips;
    std::size_t moved = 0;    // inner points moved
    std::size_t inserted = 0; // inner points added
};

// Rounds of flips, moves of inner points and new inner points around the tetrahedra whose
// smallest dihedral angle is below `targetDegrees`. Where flips leave a sliver, a new inner
// point replaces the tetrahedra around one of its inner edges, or the sliver with its
// neighbours, joined to the triangles around them at the place where the worst new
// tetrahedron is best. Each change is made only when it raises the worst angle of what it
// replaces. New points are appended to `points` and marked inner in `onBoundary`; boundary
// points stay where they are and boundary triangles as they are.
SliverRepairCounts repairSlivers(std::vector<std::array<double, 3>>& points,
                                 std::vector<std::array<uint32_t, 4>>& tetrahedra, std::vector<uint8_t>& onBoundary,
                                 double targetDegrees);

// The same, given the tetrahedra around each point (tetrahedronStars) and each tetrahedron's
// sliverQuality, as a caller that has them at hand keeps them: they are not made again.
SliverRepairCounts repairSlivers(std::vector<std::array<double, 3>>& points,
                                 std::vector<std::array<uint32_t, 4>>& tetrahedra, std::vector<uint8_t>& onBoundary,
                                 double targetDegrees, TetrahedronStars&& stars, std::vector<double>&& quality);

} // namespace brelm_internal
