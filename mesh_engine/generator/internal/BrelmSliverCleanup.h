#pragma once
// Flat tetrahedra (slivers) that the Delaunay refinement leaves, many with all or most of their
// corners on the boundary, where moving inner points cannot reach them. This pass works on the
// finished mesh: it peels flat tetrahedra off flat stretches of the boundary, moves inner
// points where that widens the flattest tetrahedra around them, then flips (2-3 flips, edge
// removals) and adds inner points around what is left (BrelmTetrahedronFlips.h). The boundary
// keeps its points; it changes only where a peeled tetrahedron's two boundary triangles lay
// nearly in one plane.

#include <array>
#include <cstdint>
#include <vector>

namespace brelm_internal {

// Smallest dihedral angle of a tetrahedron, in degrees (0 for a degenerate one).
double smallestDihedralDegrees(const std::array<double, 3>& a, const std::array<double, 3>& b,
                               const std::array<double, 3>& c, const std::array<double, 3>& d);

// The smallest dihedral angle of a positively oriented tetrahedron, -1 for a flat or inverted
// one: what every stage of the sliver pass ranks tetrahedra by.
double sliverQuality(const std::array<double, 3>& a, const std::array<double, 3>& b, const std::array<double, 3>& c,
                     const std::array<double, 3>& d);

struct SliverCleanupCounts {
    std::size_t peeled = 0; // tetrahedra taken off the boundary
    std::size_t moved = 0;  // inner points moved
    std::size_t faceFlips = 0;    // 2-3 flips
    std::size_t edgeRemovals = 0; // inner edges removed (3-2 flips and larger rings)
    std::size_t inserted = 0;     // inner points added where flips left a sliver
};

// `tetrahedra` positively oriented, every inner triangle shared by two of them;
// `onBoundary` marks the points of the boundary triangles (they never move); points added
// inside are appended to `points` and marked 0 in it. Works on the
// tetrahedra whose smallest dihedral angle is below `targetDegrees`; every change keeps the
// mesh conforming and every tetrahedron positively oriented.
SliverCleanupCounts cleanUpSlivers(std::vector<std::array<double, 3>>& points,
                                   std::vector<std::array<uint32_t, 4>>& tetrahedra,
                                   std::vector<uint8_t>& onBoundary, double targetDegrees);

} // namespace brelm_internal
