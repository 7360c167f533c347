#pragma once
// Measures of one tetrahedron given by its four corners, shared by the tetrahedral
// optimiser's public measures and its working mesh.

#include "BrelmGeometryTypes.h"
#include "BrelmTetrahedralQualityOptimizer.h"

#include <array>

namespace brelm_internal {

using TetCorners = std::array<BrelmPoint3D, 4>;

// The six edges in their fixed order, each as (i, j) with its opposite corners (k, l).
extern const int kTetEdgeTable[6][4];

// Six times the signed volume: (p1 - p0) . ((p2 - p0) x (p3 - p0)).
double tetJacobian(const TetCorners& p);
// Longest over shortest edge; the largest double when the shortest is not above 0.
double tetAspectRatio(const TetCorners& p);
double tetInradius(const TetCorners& p);
BrelmPoint3D tetCircumcenter(const TetCorners& p);
// Interior angle between the two faces at edge e, in degrees; 0 for a degenerate face.
double tetDihedralAngle(const TetCorners& p, int edge);
double tetMetric(const TetCorners& p, BrelmTetrahedralQualityMetric metric);
// 0.3 x dihedral-angle score + 0.4 / aspect ratio + 0.3 x scaled Jacobian, in [0, 1];
// 1 for the regular tetrahedron at any scale, 0.741232 for the corner tetrahedron.
double tetCompositeQuality(const TetCorners& p);

} // namespace brelm_internal
