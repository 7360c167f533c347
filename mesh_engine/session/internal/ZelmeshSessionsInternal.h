#pragma once
// The session records and what the sessions share: interrupt polls, the selection of a
// surface's outside components, and the carrying of an input's tags onto generated meshes.

#include "ZelmeshInternal.h"

#include "BrelmMeshGenerator.h"
#include "BrelmMeshGeomSolidInterface.h"
#include "BrelmOctreeTetrahedralizor.h"

#include <memory>
#include <string>

struct zelmesh_tetra_session_t {
    zelmesh_context_t* context = nullptr;
    BrelmMeshParameters parameters;
    zelmesh_sizemap_t* sizemap = nullptr;
    zelmesh_mesh_t* surfaceMesh = nullptr;
    zelmesh_mesh_t* volumeMesh = nullptr;
    zelmesh_mesh_t* outputMesh = nullptr;
    std::unique_ptr<BrelmMeshGenerator> generator;
    std::unique_ptr<BrelmOctreeTetrahedralizor> octree;
    bool useOctree = true;
    bool hpc = false;
    bool hpcSurfaceOptimisation = false;
    bool hpcWorstElementOptimisation = false;
    bool optimisation = true;
    int32_t optimisationLevel = 1;
    int32_t verbose = 3;
    int32_t subdomainCount = 0;
    double volumeProximityLayers = 0.0;
    std::string components = "all";
    std::string parallelStrategy = "reproducible_given_max_number_of_threads";
    zelmesh_interrupt_callback_t interruptCallback = nullptr;
    void* interruptUserData = nullptr;

    zelmesh_tetra_session_t() = default;
    zelmesh_tetra_session_t(const zelmesh_tetra_session_t&) = delete;
    zelmesh_tetra_session_t& operator=(const zelmesh_tetra_session_t&) = delete;
    ~zelmesh_tetra_session_t() { zelmesh_mesh_delete(outputMesh); }
};

namespace brelm {

// Lower-cases, keeps letters and digits, turns runs of blanks, '-', '/' and '_' into one
// '_' (none at either end) and drops every other byte: "Max Size" and "MAX__SIZE" give
// "max_size", "h.min" gives "hmin".
std::string normalizeParamText(const char* text);

// Asks the session's interrupt callback, else the context's: true when it asks to stop.
bool pollInterrupt(zelmesh_interrupt_callback_t sessionCallback, void* sessionUserData, zelmesh_context_t* context);

// Surface component selection (ZelmeshComponents.cpp).
zelmesh_mesh_t* selectOutsideComponents(zelmesh_mesh_t* surface, const std::string& components,
                                        zelmesh_context_t* context);
BrelmMesh* extractSubMesh(const BrelmMesh* mesh, const std::vector<int>& elementIndices);

// Carrying an input's attributes onto generated meshes (ZelmeshAttributeTransfer.cpp).
zelmesh_mesh_t* wrapGeneratedMesh(BrelmMesh* mesh, zelmesh_context_t* context);
void transferInputAttributes(zelmesh_mesh_t* output, zelmesh_mesh_t* input);
void transferEdgeTagsByNodeOrder(zelmesh_mesh_t* output, zelmesh_mesh_t* input);
void copyMeshTagTables(zelmesh_mesh_t* output, zelmesh_mesh_t* input);
void copyTagDefinitions(zelmesh_mesh_t* output, zelmesh_mesh_t* input);

// A solid that is only a box: the octree mesher takes the boundary from the surface mesh
// handed with it.
class BoxSolid : public BrelmMeshGeomSolidInterface {
public:
    explicit BoxSolid(const BrelmBoundingBox& box)
        : m_box(box)
    {
    }
    int getFaceCount() const override { return 0; }
    BrelmMeshGeomFaceInterface* getFace(int) const override { return nullptr; }
    void getBoundingBox(BrelmPoint3D& min, BrelmPoint3D& max) const override
    {
        min = m_box.getMinPoint();
        max = m_box.getMaxPoint();
    }

private:
    BrelmBoundingBox m_box;
};

} // namespace brelm
