#pragma once
// The surface index of a mesh: its bounding box and its faces as triangles in space,
// built once per mesh content and shared process-wide under one lock.

#include "BrelmGeometryTypes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class BrelmMesh;

namespace brelm_internal {

struct SurfaceTriangleCache {
    BrelmBoundingBox box;
    std::vector<std::array<BrelmPoint3D, 3>> triangles;
};

// The entry of a mesh. Entries are keyed by the mesh's address together with a fingerprint
// of its nodes and elements, so a mesh that changed, or a new mesh at a freed address, gets
// fresh triangles; the table holds a bounded number of entries and the returned pointer
// stays valid after its entry is evicted.
std::shared_ptr<const SurfaceTriangleCache> getSurfaceTriangleCache(const BrelmMesh* surface);

// Ray from o along d against (a, b, c); t receives the ray parameter of a hit.
bool rayHitsTriangle(const BrelmPoint3D& o, const BrelmVector3D& d, const BrelmPoint3D& a, const BrelmPoint3D& b,
                     const BrelmPoint3D& c, double& t);

// Odd-even crossing test, decided by the majority of three rays in fixed skew directions so
// that a ray through a shared edge or vertex cannot flip the answer.
bool isPointInsideTriangleSet(const SurfaceTriangleCache& cache, const BrelmPoint3D& p);

bool findClosestPointOnTriangleSet(const SurfaceTriangleCache& cache, const BrelmPoint3D& p, BrelmPoint3D& closest,
                                   BrelmVector3D& normal, double& distanceSquared);

// Pulls boundary nodes onto the surface, then draws interior nodes next to them along.
void fitBoundaryNodesToTriangleSet(BrelmMesh* mesh, const SurfaceTriangleCache& cache, double h, int iterations);

// Closed surface of triangles and quadrilaterals; the first problem found goes to `error`.
bool validateSurfaceMeshForHexExtrusion(const BrelmMesh* surface, std::string& error);

} // namespace brelm_internal
