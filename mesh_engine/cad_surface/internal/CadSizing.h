#pragma once
// Sizing resolution of a compute: relative lengths against the model scale, and the size
// maps sampled once at fixed places and folded into the session's global sizes.

#include "BrelmMeshGeomFaceInterface.h"

#include <vector>

struct zelsurf_session_t;
class BrelmMeshGeomSolidInterface;

namespace brelm {

bool resolveRelativeSizing(zelsurf_session_t* session);
bool resolveLocalPhysicalEdgeSizemap(zelsurf_session_t* session);
bool resolveLocalPhysicalSizemap(zelsurf_session_t* session);
bool resolveLocalGeometricEdgeSizemap(zelsurf_session_t* session);
bool resolveLocalGeometricSizemap(zelsurf_session_t* session);

double computeGeometryScale(const BrelmMeshGeomSolidInterface* geometry);
std::vector<BrelmMeshGeomFaceInterface::BoundaryEdgeSample> collectFaceBoundaryEdges(
    const BrelmMeshGeomFaceInterface* face);

} // namespace brelm
