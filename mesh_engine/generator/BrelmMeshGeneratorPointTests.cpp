// Point tests of the generator: inside a solid or a closed surface mesh, ray against
// triangle, distance to a face, and the fixed search directions.

#include "BrelmMeshGenerator.h"
#include "BrelmSurfaceTriangleCache.h"

#include "BrelmMesh.h"
#include "BrelmMeshGeomFaceInterface.h"
#include "BrelmMeshGeomSolidInterface.h"

#include <algorithm>
#include <array>
#include <cmath>

// Returns false for a null solid or an invalid bounding box. With a non-empty surface mesh, the
// point must lie in the cached triangle box, within 1e-6, and also pass the triangle-set test.
// Without a surface mesh, the solid's bounding box alone decides, so any point inside the box
// counts as inside.
bool BrelmMeshGenerator::isPointInsideSolid(BrelmMeshGeomSolidInterface* solid, const BrelmPoint3D& point,
                                            const BrelmMesh* surfaceMesh) const
{
    if (!solid)
        return false;
    BrelmPoint3D lo, hi;
    solid->getBoundingBox(lo, hi);
    const BrelmBoundingBox box(lo, hi);
    if (!box.isValid())
        return false;
    if (surfaceMesh && surfaceMesh->getElementCount() > 0) {
        const auto cache = brelm_internal::getSurfaceTriangleCache(surfaceMesh);
        // The cheap box check short-circuits, so the triangle-set test runs only for points
        // already inside the box.
        return cache->box.contains(point, 1e-6) && brelm_internal::isPointInsideTriangleSet(*cache, point);
    }
    return box.contains(point, 1e-6);
}

bool BrelmMeshGenerator::isPointInsideSurfaceMesh(const BrelmMesh* mesh, const BrelmPoint3D& point) const
{
    if (!mesh)
        return false;
    // The triangle cache comes from getSurfaceTriangleCache for this mesh; only a null mesh is
    // rejected here.
    return brelm_internal::isPointInsideTriangleSet(*brelm_internal::getSurfaceTriangleCache(mesh), point);
}

bool BrelmMeshGenerator::rayIntersectsTriangle(const BrelmPoint3D& origin, const BrelmVector3D& direction,
                                               const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c,
                                               double& t) const
{
    // Forwards unchanged; t is whatever rayHitsTriangle writes.
    return brelm_internal::rayHitsTriangle(origin, direction, a, b, c, t);
}

bool BrelmMeshGenerator::isPointOnFace(BrelmMeshGeomFaceInterface* face, const BrelmPoint3D& point,
                                       double tolerance) const
{
    if (!face)
        return false;
    double u0, u1, v0, v1;
    face->getParameterRangeU(u0, u1);
    face->getParameterRangeV(v0, v1);
    // The nearest of a coarse parameter grid seeds a projection by Gauss-Newton steps kept
    // inside the parameter range.
    constexpr int kGrid = 16;
    // The parameter midpoint is only a fallback, and best = -1 marks that no grid sample inside
    // the parameter space has been found yet.
    double bestU = (u0 + u1) * 0.5, bestV = (v0 + v1) * 0.5;
    double best = -1.0;
    // With kGrid = 16, this samples 17 x 17 = 289 points, both ends of each range included.
    for (int i = 0; i <= kGrid; ++i)
        for (int j = 0; j <= kGrid; ++j) {
            const double u = u0 + (u1 - u0) * i / kGrid, v = v0 + (v1 - v0) * j / kGrid;
            if (!face->isInsideParameterSpace(u, v))
                continue;
            const double d = face->evaluatePosition(u, v).distanceSquaredTo(point);
            if (best < 0.0 || d < best) {
                best = d;
                bestU = u;
                bestV = v;
            }
        }
    // No sample lies inside the parameter space, so no seed exists and the point is reported off
    // the face.
    if (best < 0.0)
        return false;
    double u = bestU, v = bestV;
    // At most 20 steps. Each step solves the 2x2 normal equations [a b; b c][du dv] = [ru rv] by
    // Cramer's rule, with r running from the surface point to the target.
    for (int step = 0; step < 20; ++step) {
        BrelmPoint3D s;
        BrelmVector3D su, sv;
        face->evaluate(u, v, &s, &su, &sv, nullptr, nullptr, nullptr);
        const BrelmVector3D r(s, point);
        const double a = su.dot(su), b = su.dot(sv), c = sv.dot(sv);
        const double det = a * c - b * b;
        // A near-zero determinant (parallel or vanishing tangents) ends the iteration; the negated
        // form also ends it on NaN.
        if (!(std::fabs(det) > 1e-30))
            break;
        const double ru = su.dot(r), rv = sv.dot(r);
        const double du = (c * ru - b * rv) / det, dv = (a * rv - b * ru) / det;
        const double nu = std::min(std::max(u + du, u0), u1), nv = std::min(std::max(v + dv, v0), v1);
        // A clamped step that leaves the trimmed region is dropped, keeping the last accepted (u,
        // v).
        if (!face->isInsideParameterSpace(nu, nv))
            break;
        // Convergence is judged before the update, so the final tiny step is still applied.
        const bool settled = std::fabs(nu - u) + std::fabs(nv - v) < 1e-14;
        u = nu;
        v = nv;
        if (settled)
            break;
    }
    // Taking the minimum with the grid distance means the projection can only improve on the seed.
    // With tolerance 0.01, a grid best of 0.02 and a projected 0.005 give true.
    const double d = std::min(std::sqrt(best), face->evaluatePosition(u, v).distanceTo(point));
    return d <= tolerance;
}

BrelmVector3D BrelmMeshGenerator::getSearchDirection(int index) const
{
    // Built once on first use. The table holds 6 axis, 12 edge-diagonal and 8 corner-diagonal
    // directions, each normalized; (1,1,1), for example, becomes components of about 0.577.
    static const std::array<BrelmVector3D, 26> directions = [] {
        const int raw[26][3] = {{1, 0, 0},   {-1, 0, 0},  {0, 1, 0},   {0, -1, 0},   {0, 0, 1},  {0, 0, -1},
                                {1, 1, 0},   {1, -1, 0},  {-1, 1, 0},  {-1, -1, 0},  {1, 0, 1},  {1, 0, -1},
                                {-1, 0, 1},  {-1, 0, -1}, {0, 1, 1},   {0, 1, -1},   {0, -1, 1}, {0, -1, -1},
                                {1, 1, 1},   {1, 1, -1},  {1, -1, 1},  {1, -1, -1},  {-1, 1, 1}, {-1, 1, -1},
                                {-1, -1, 1}, {-1, -1, -1}};
        std::array<BrelmVector3D, 26> out;
        for (int i = 0; i < 26; ++i)
            out[static_cast<std::size_t>(i)] = BrelmVector3D(raw[i][0], raw[i][1], raw[i][2]).normalize();
        return out;
    }();
    // An index outside 0..25 yields the zero vector rather than failing.
    if (index < 0 || index >= 26)
        return BrelmVector3D(0.0, 0.0, 0.0);
    return directions[static_cast<std::size_t>(index)];
}
