#pragma once
// The session records and what the sessions share: interrupt polls, the selection of a
// surface's outside components, and the carrying of an input's tags onto generated meshes.

#include "ZelmeshInternal.h"

#include "BrelmAdaptiveMeshRefinement.h"
#include "BrelmMeshGenerator.h"
#include "BrelmMeshGeomSolidInterface.h"
#include "BrelmMeshRepair.h"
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


struct zelmesh_hexa_session_t {
    zelmesh_context_t* context = nullptr;
    zelmesh_mesh_t* surfaceMesh = nullptr;
    zelmesh_sizemap_t* sizemap = nullptr;
    zelmesh_mesh_t* outputMesh = nullptr;
    int32_t verbose = 0;
    double minSize = 0.0;
    double maxSize = 0.0;
    int32_t octreeSubdivisionLevel = 6;
    zelmesh_message_callback_t messageCallback = nullptr;
    void* messageUserData = nullptr;
    zelmesh_interrupt_callback_t interruptCallback = nullptr;
    void* interruptUserData = nullptr;
    ~zelmesh_hexa_session_t() { zelmesh_mesh_delete(outputMesh); }
};

struct zelmesh_hybrid_session_t {
    zelmesh_context_t* context = nullptr;
    zelmesh_mesh_t* surfaceMesh = nullptr;
    zelmesh_mesh_t* volumeMesh = nullptr;
    zelmesh_sizemap_t* sizemap = nullptr;
    zelmesh_mesh_t* outputMesh = nullptr;
    int32_t verbose = 0;
    double minSize = 0.0;
    double maxSize = 0.0;
    std::string elementGeneration = "hexa_dominant";
    zelmesh_message_callback_t messageCallback = nullptr;
    void* messageUserData = nullptr;
    zelmesh_interrupt_callback_t interruptCallback = nullptr;
    void* interruptUserData = nullptr;
    ~zelmesh_hybrid_session_t() { zelmesh_mesh_delete(outputMesh); }
};

namespace brelm {
// The eight issue lists of a cleaner check.
struct CleanerIssueLists {
    std::vector<int32_t> smallTri, badShape, overlap, freeEdge, inter, nearTri;
    std::vector<std::vector<int32_t>> pointFixable, inter1d;
};
} // namespace brelm

struct zelmesh_cleaner_session_t {
    zelmesh_context_t* context = nullptr;
    BrelmMeshRepair repair;
    double mergeTolerance = 1e-6;
    bool mergeEnabled = true;
    double minFaceArea = 1e-12;
    double minEdgeLength = 1e-9;
    bool removeDegenerate = true;
    bool fixOrientation = true;
    double holeSize = 10.0;
    bool fillHoles = true;
    bool removeDuplicates = true;
    double duplicateTolerance = 1e-9;
    bool smoothing = false;
    int32_t smoothingIterations = 3;
    double smoothingFactor = 0.1;
    zelmesh_mesh_t* mesh = nullptr;
    BrelmMeshRepair::MeshQualityReport qualityReport;
    bool checked = false;
    int32_t passes = 2;
    int32_t verboseLevel = 0;
    int32_t banner = 0;
    double displacementLimit = 0.0;
    double freeBoundGap = 0.0;
    bool gapIsRelative = false;
    bool closeFreeBounds = false;
    std::string defaultSettingsName;
    bool respectTopology = false;
    bool respectTags = true;
    zelmesh_message_callback_t messageCallback = nullptr;
    void* messageUserData = nullptr;
    zelmesh_interrupt_callback_t interruptCallback = nullptr;
    void* interruptUserData = nullptr;
    brelm::CleanerIssueLists issues;
};

struct zelmesh_adapt_session_t {
    zelmesh_context_t* context = nullptr;
    zelmesh_mesh_t* inputMesh = nullptr;
    zelmesh_mesh_t* backgroundMesh = nullptr;
    zelmesh_sizemap_t* backgroundSizemap = nullptr;
    zelmesh_mesh_t* resultMesh = nullptr;
    zelmesh_sizemap_t* resultSizemap = nullptr;
    BrelmAdaptiveRefinementParameters parameters;
    int32_t verboseLevel = 0;
    int32_t lastStatus = 0;
    std::string adaptation = "volume";
    zelmesh_message_callback_t messageCallback = nullptr;
    void* messageUserData = nullptr;
    zelmesh_interrupt_callback_t interruptCallback = nullptr;
    void* interruptUserData = nullptr;
    ~zelmesh_adapt_session_t()
    {
        zelmesh_sizemap_delete(resultSizemap);
        zelmesh_mesh_delete(resultMesh);
    }
};

struct zelmesh_surfopt_session_t {
    zelmesh_context_t* context = nullptr;
    zelmesh_mesh_t* inputMesh = nullptr;
    zelmesh_mesh_t* resultMesh = nullptr;
    std::string elementGeneration = "triangle";
    int32_t verboseLevel = 0;
    ~zelmesh_surfopt_session_t() { zelmesh_mesh_delete(resultMesh); }
};

namespace brelm {

// Sends text through the session's own message callback when it has one (on the thread's
// session channel), else through the context's.
void reportSessionMessage(zelmesh_message_callback_t callback, void* userData, zelmesh_context_t* context,
                          int32_t code, const std::string& text);

// The cleaner's passes and check (ZelmeshCleanerFix.cpp, ZelmeshCleanerCheck.cpp).
zelmesh_status_t runCleanerFix(zelmesh_cleaner_session_t& session);
zelmesh_status_t runCleanerCheck(zelmesh_cleaner_session_t& session);
int weldCloseNodes(BrelmMesh* mesh, double distance);
CleanerIssueLists detectCleanerIssues(zelmesh_cleaner_session_t& session);

} // namespace brelm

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
