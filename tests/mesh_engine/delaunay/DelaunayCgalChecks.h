#pragma once
// Checks of Delaunay results against CGAL's exact predicates and triangulations. CGAL is
// included by one translation unit only (its templates are heavy to compile).

#include "BrelmGeometryTypes.h"

#include <array>
#include <vector>

namespace delaunay_test {

// Signs by exact arithmetic: +1 / 0 / -1.
int cgalOrientation2(const BrelmPoint2D& a, const BrelmPoint2D& b, const BrelmPoint2D& c);
// +1 when d lies strictly inside the circle through a, b, c, 0 on it, -1 outside.
int cgalInsideCircle(const BrelmPoint2D& a, const BrelmPoint2D& b, const BrelmPoint2D& c, const BrelmPoint2D& d);
// Sign of ((b - a) x (c - a)) . (d - a).
int cgalOrientation3(const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c, const BrelmPoint3D& d);
// +1 when e lies strictly inside the sphere through a, b, c, d, 0 on it, -1 outside.
int cgalInsideSphere(const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c, const BrelmPoint3D& d,
                     const BrelmPoint3D& e);

// Element counts and covered measure of CGAL's Delaunay triangulation of the points.
long long cgalTriangleCount(const std::vector<BrelmPoint2D>& points);
long long cgalTetrahedronCount(const std::vector<BrelmPoint3D>& points);
double cgalHullArea(const std::vector<BrelmPoint2D>& points);
double cgalHullVolume(const std::vector<BrelmPoint3D>& points);

} // namespace delaunay_test
