#pragma once
// The records behind the cad object's opaque handles, shared by the cad functions, the
// discrete description and the surface mesher that reads them.

#include "zelsurf.h"

#include <memory>
#include <vector>

namespace brelm {

struct CadDiscretizationSample {
    double t = 0.0;
    double u = 0.0;
    double v = 0.0;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    int tag = 0;
};

// One record serves face edges and wires.
struct CadEdgeRecord {
    int id = 0;
    double tmin = 0.0;
    double tmax = 0.0;
    cad_curv_fn curve = nullptr;
    void* curveUserData = nullptr;
    int tag = 0;
    int uid = 0;
    int orientation = 0;
    int extremityVertices[2] = {0, 0};
    int extremityTags[2] = {0, 0};
    int uvExtremities[2] = {0, 0};
    int internal = 0;
    cad_curv3d_fn curve3d = nullptr;
    void* curve3dUserData = nullptr;
    std::vector<CadDiscretizationSample> discretization;
    bool requiredDiscretization = false;
    bool wire = false;
};

struct CadFaceRecord {
    int id = 0;
    cad_surf_fn surface = nullptr;
    void* userData = nullptr;
    // Records never move, so edge handles stay valid while the list grows.
    std::vector<std::unique_ptr<CadEdgeRecord>> edges;
    int tag = 0;
    int uid = 0;
    int orientation = 0;
    double umin = 0.0;
    double umax = 0.0;
    double vmin = 0.0;
    double vmax = 0.0;
    bool uPeriodic = false;
    bool vPeriodic = false;
    double uPeriod = 0.0;
    double vPeriod = 0.0;
};

struct CadPeriodicityRelation {
    std::vector<int> side0;
    std::vector<int> side1;
    cad_periodicity_fn transformation = nullptr;
    void* userData = nullptr;
};

} // namespace brelm

struct cad_point_t {
    int id = 0;
    double u = 0.0;
    double v = 0.0;
    int tag = 0;
};

struct cad_face_t {
    cad_t* cad = nullptr;
    int faceIndex = -1;
    std::vector<std::unique_ptr<cad_point_t>> points;
};

struct cad_edge_t {
    brelm::CadEdgeRecord* record = nullptr;
};

struct cad_vertex_t {
    int id = 0;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    int uid = 0;
};

struct cad_t {
    zelmesh_context_t* context = nullptr;
    std::vector<std::unique_ptr<brelm::CadFaceRecord>> faces;
    std::vector<brelm::CadPeriodicityRelation> facePeriodicity;
    std::vector<brelm::CadPeriodicityRelation> edgePeriodicity;
    std::vector<std::pair<void*, cad_release_fn>> attached;
    std::vector<std::unique_ptr<brelm::CadEdgeRecord>> wires;
    std::vector<std::unique_ptr<cad_vertex_t>> vertices;
    // Handles the cad object hands out and frees with itself.
    std::vector<std::unique_ptr<cad_face_t>> faceHandles;
    std::vector<std::unique_ptr<cad_edge_t>> edgeHandles;
};

struct dcad_edge_discretization_t {
    brelm::CadEdgeRecord* record = nullptr;
};

struct dcad_t {
    cad_t* cad = nullptr;
    std::vector<std::unique_ptr<dcad_edge_discretization_t>> handles;
};

namespace brelm {

// The face record at index f, or null out of range.
CadFaceRecord* cadFaceAt(cad_t* cad, int f);
// The edge record e of face f, or null out of range.
CadEdgeRecord* cadEdgeAt(cad_t* cad, int f, int e);

} // namespace brelm
