#pragma once
// The plane of a patch and the tolerant 2D tools of the planar remesh steps: the patch
// frame and projection, polygon simplification and orientation, point and triangle
// predicates against polygons with holes, triangle orientation and quality, and the
// edge-flip improvement of a constrained planar triangulation. Tolerances are absolute and
// compared directly with the quantities named (cross and dot products included).

#include "BrelmDelaunayTypes.h"
#include "BrelmGeometryTypes.h"

#include <array>
#include <vector>

class BrelmMesh;

namespace brelm {

using PlanarPolygon = std::vector<BrelmPoint2D>;
using PlanarRing = std::vector<BrelmPoint3D>;
using PlanarTriangle = std::array<int, 3>;

struct PlanarFrame {
    BrelmPoint3D origin;
    BrelmVector3D axisU;
    BrelmVector3D axisV;
    BrelmVector3D normal;
};

bool buildPlanarFrame(const BrelmMesh* mesh, const std::vector<int>& loop, PlanarFrame& frame, double tol);
BrelmPoint2D projectToPlanarFrame(const BrelmPoint3D& point, const PlanarFrame& frame);
BrelmPoint3D liftFromPlanarFrame(const BrelmPoint2D& point, const PlanarFrame& frame);
void simplifyPlanarPolygon(PlanarPolygon& polygon, PlanarRing& ring, double tol);

double pointSegmentDistanceSquared(const BrelmPoint2D& p, const BrelmPoint2D& a, const BrelmPoint2D& b);
bool pointOnSegmentWithTolerance(const BrelmPoint2D& a, const BrelmPoint2D& b, const BrelmPoint2D& p, double tol);
bool pointInPolygonWithTolerance(const PlanarPolygon& polygon, const BrelmPoint2D& p, double tol);
bool pointInPlanarDomain(const std::vector<PlanarPolygon>& domain, const BrelmPoint2D& p, double tol);
bool pointInTriangleWithTolerance(const BrelmPoint2D& p, const BrelmPoint2D& a, const BrelmPoint2D& b,
                                  const BrelmPoint2D& c, double tol);
bool triangleInsidePlanarDomain(const std::vector<PlanarPolygon>& domain, const BrelmPoint2D& a,
                                const BrelmPoint2D& b, const BrelmPoint2D& c, double tol);

double polygonSignedArea(const PlanarPolygon& polygon);
// Outer loop (largest |area|) counter-clockwise and first, holes clockwise; rings follow.
void orientPlanarPolygons(std::vector<PlanarPolygon>& polygons, std::vector<PlanarRing>& rings);
void orientTriangleCounterClockwise(PlanarTriangle& triangle, const std::vector<BrelmPoint2D>& points);
double triangleQuality2D(const std::vector<BrelmPoint2D>& points, const PlanarTriangle& triangle);
bool flipImprovesTriangles(const std::vector<BrelmPoint2D>& points, int a, int b, int c, int d,
                           const PlanarTriangle& t1, const PlanarTriangle& t2, PlanarTriangle& r1,
                           PlanarTriangle& r2);
void improveTrianglesByEdgeFlips(const std::vector<BrelmPoint2D>& points, const std::vector<BrelmEdge>& constraints,
                                 std::vector<PlanarTriangle>& triangles);

} // namespace brelm
