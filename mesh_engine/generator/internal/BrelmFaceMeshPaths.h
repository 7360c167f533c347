#pragma once
// Structured roads of the face mesher over the face's boundary edge loops; each declines
// with a null mesh when its conditions do not hold.

#include "BrelmMeshGeomFaceInterface.h"

#include <memory>
#include <vector>

class BrelmMesh;

namespace brelm_internal {

using EdgeLoops = std::vector<std::vector<BrelmMeshGeomFaceInterface::BoundaryEdgeSample>>;

// A fan around the centroid of a planar face bounded by one closed edge.
std::unique_ptr<BrelmMesh> buildPlanarFanMesh(const BrelmMeshGeomFaceInterface* face, const EdgeLoops& loops);

// A band of triangles on a cylinder or cone wall, closed across the seam.
std::unique_ptr<BrelmMesh> buildStructuredPeriodicMesh(const BrelmMeshGeomFaceInterface* face,
                                                       const EdgeLoops& loops);

} // namespace brelm_internal
