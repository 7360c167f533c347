#pragma once
// Selection of the triangles of a planar constrained triangulation that belong to the
// patch's domain: flood fill from seeds, retention of anchored components and pruning of
// triangles poking out along free edges. One keep bit per triangle; fills use explicit
// stacks and edge lookups are hashed on the 64-bit undirected edge key.

#include "PlanarGeometry.h"

#include <vector>

namespace brelm {

bool segmentOnPolygonBoundary(const std::vector<PlanarPolygon>& polygons, const BrelmPoint2D& p,
                              const BrelmPoint2D& q, double tol);
void markSeededTriangles(const std::vector<BrelmTriangle>& triangles, const std::vector<BrelmPoint2D>& points,
                         const std::vector<BrelmEdge>& constraints, const std::vector<PlanarPolygon>& polygons,
                         const std::vector<BrelmPoint2D>& seeds, double tol, std::vector<bool>& keep,
                         int* activeCount, int* keptCount, int* seededCount);
void retainAnchoredComponents(const std::vector<BrelmTriangle>& triangles, const std::vector<BrelmPoint2D>& points,
                              const std::vector<BrelmEdge>& constraints, const std::vector<PlanarPolygon>& polygons,
                              const std::vector<BrelmPoint2D>& seeds, double tol, std::vector<bool>& keep);
void pruneNonConstraintBorderTriangles(const std::vector<BrelmTriangle>& triangles,
                                       const std::vector<BrelmPoint2D>& points,
                                       const std::vector<BrelmEdge>& constraints,
                                       const std::vector<PlanarPolygon>& polygons, double tol,
                                       std::vector<bool>& keep);

} // namespace brelm
