#pragma once
// What a compute does to its output after generation: quadrangle pairing, composite
// tags, vertex locations on the CAD and the scan for crossing triangles.

#include "BrelmGeometryTypes.h"
#include "ZelmeshInternal.h"

#include <set>
#include <vector>

class BrelmMesh;
class BrelmMeshNode;
struct zelsurf_session_t;

namespace brelm {

// Pairs adjacent triangles of one face into quadrangles appended to quadrangles; the
// triangles stay. faceFilter null (or empty) lets every face take part.
void mergeQuadDominant(BrelmMesh* mesh, std::vector<ZelmeshQuadrangle>& quadrangles, std::vector<bool>& consumed,
                       int defaultTag, const std::set<int>* faceFilter);

void buildOutputCompositeTags(zelmesh_mesh_t* output);

void buildVertexLocations(zelsurf_session_t* session, BrelmMesh* mesh);
bool pointOnCadEdge(const zelsurf_session_t* session, int edgeId, double t, const BrelmPoint3D& point);
bool edgeParameterFromCad(const zelsurf_session_t* session, const BrelmMeshNode& node, int edgeId, double* t);
bool readFaceUv(const BrelmMeshNode& node, int faceTag, double* u, double* v);
bool readEdgeParameter(const BrelmMeshNode& node, int edgeId, double* t);

struct ZelsurfScanTriangle {
    int elementId = 0;
    int nodeIds[3] = {0, 0, 0};
    BrelmPoint3D points[3];
    double box[6] = {0, 0, 0, 0, 0, 0}; // min x, max x, min y, max y, min z, max z
};

void scanSurfaceIntersections(zelsurf_session_t* session, BrelmMesh* mesh);
bool segmentIntersectsTriangle(const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& p0,
                               const BrelmPoint3D& p1, const BrelmPoint3D& p2, double eps, BrelmPoint3D* point);

} // namespace brelm
