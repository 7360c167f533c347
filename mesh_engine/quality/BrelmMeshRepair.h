#pragma once
// The mesh engine's mender of surface meshes: analyses (face areas, non-manifold edges,
// boundary loops) and independent passes that work on a BrelmMesh or on point and face
// arrays (close-vertex merging, degenerate and duplicate faces, consistent orientation,
// three-edge hole filling, smoothing of arrays). Every pass is one scan plus hash-table or
// sorted-array work, and returns how much it changed; none calls another.
//
// The object only keeps a default merge tolerance, the record of its last repair request
// (whole-mesh repair is refused), a progress callback and a verbose flag for its callers;
// it prints nothing. One object and its mesh are used by one thread at a time.

#include "brelm_mesh_export.h"
#include "BrelmGeometryTypes.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

class BrelmMesh;

// Options of a whole-mesh repair request; the request is refused, so nothing reads them.
struct BRELM_MESH_EXPORT BrelmMeshRepairOptions {
};

struct BRELM_MESH_EXPORT BrelmMeshRepairStatistics {
    // Counters of a repair request, in this order: vertices merged, degenerate faces
    // removed, duplicate faces removed, faces reoriented, holes filled, non-manifold edges
    // fixed. A refused request leaves all six at 0.
    std::array<std::int32_t, 6> counters{};
    double processingTime = 0.0; // seconds
    bool success = false;
    std::string message;
};

class BRELM_MESH_EXPORT BrelmMeshRepair {
public:
    using PointArray = std::vector<BrelmPoint3D>;
    using Face = std::vector<std::int32_t>;
    using FaceArray = std::vector<Face>;
    using ProgressCallback = std::function<void(float, const std::string&)>;

    struct MeshQualityReport {
        std::int32_t nodeCount = 0;
        std::int32_t elementCount = 0;
        std::int32_t reservedCount1 = 0;
        std::int32_t reservedCount2 = 0;
        std::int32_t nonManifoldEdgeCount = 0;
        std::int32_t reservedCount3 = 0;
        double minFaceArea = 0.0;
        double maxFaceArea = 0.0;
        double averageFaceArea = 0.0;
        std::vector<std::int32_t> reservedEntries;
    };

    BrelmMeshRepair();
    BrelmMeshRepair(const BrelmMeshRepair& other);
    BrelmMeshRepair& operator=(const BrelmMeshRepair& other);
    virtual ~BrelmMeshRepair();

    // Whole-mesh repair is disabled: always refused, the record kept as the last one.
    BrelmMeshRepairStatistics rejectRepairRequest(BrelmMesh* mesh, const BrelmMeshRepairOptions& options);
    const BrelmMeshRepairStatistics& getLastRepairStatistics() const { return m_lastStatistics; }
    void setProgressCallback(ProgressCallback callback);
    void setVerboseLogging(bool enable);

    // Analyses.
    MeshQualityReport analyzeMeshQuality(const BrelmMesh* mesh) const;
    // Flat list of id pairs (smaller, larger), one per edge used by more than two faces.
    std::vector<std::int32_t> detectNonManifoldEdges(const BrelmMesh* mesh) const;
    // Closed loops of boundary edges (used by exactly one face), as node id sequences.
    std::vector<std::vector<std::int32_t>> detectHoles(const BrelmMesh* mesh) const;
    bool isFaceDegenerate(const Face& face, const PointArray& points, double areaTolerance,
                          double edgeTolerance) const;
    double calculateEdgeLength(const BrelmPoint3D& a, const BrelmPoint3D& b) const;
    double calculateTriangleArea(const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c) const;

    // Passes; each returns what it changed. Nodes within the tolerance of each other are
    // merged whichever side of a grid cell boundary they fall; boundary nodes stay.
    std::int32_t mergeCloseVertices(BrelmMesh* mesh, double tolerance);
    std::int32_t mergeVerticesImpl(PointArray& points, FaceArray& faces, double tolerance);
    std::int32_t removeDegenerateFaces(BrelmMesh* mesh, double areaTolerance, double edgeTolerance);
    std::int32_t removeDuplicateFaces(BrelmMesh* mesh, double tolerance);
    std::int32_t fixFaceOrientations(BrelmMesh* mesh, bool outward);
    std::int32_t fillHoles(BrelmMesh* mesh, double maxHoleSize, bool smooth);
    bool recalculateNormals(BrelmMesh* mesh, bool smooth);
    // The mesh's own smoothing; the factor is not used. reduceNoise smooths once.
    bool smoothMesh(BrelmMesh* mesh, int iterations, double factor);
    bool reduceNoise(BrelmMesh* mesh, double strength);

private:
    void meshToArrays(const BrelmMesh* mesh, PointArray& points, FaceArray& faces) const;
    void arraysToMesh(const PointArray& points, const FaceArray& faces, BrelmMesh* mesh) const;
    BrelmVector3D calculateFaceNormal(const Face& face, const PointArray& points, bool normalizeAtEnd) const;
    double computeLoopArea(const std::vector<std::int32_t>& loop, const PointArray& points) const;
    bool isPointInTriangle(const BrelmPoint3D& p, const BrelmPoint3D& a, const BrelmPoint3D& b,
                           const BrelmPoint3D& c) const;
    void startTimer();
    double stopTimer();

    void laplacianSmooth(PointArray& points, const FaceArray& faces, double factor) const;
    bool areFacesConsistent(const Face& a, const Face& b, const PointArray& points) const;
    void buildAdjacency(const FaceArray& faces, std::map<std::int32_t, std::vector<std::int32_t>>& nodeFaces,
                        std::map<std::pair<std::int32_t, std::int32_t>, std::vector<std::int32_t>>& edgeFaces) const;
    FaceArray fillSimpleHole(const std::vector<std::int32_t>& loop, const PointArray& points) const;
    std::vector<std::int32_t> findHoleBoundary(const FaceArray& faces,
                                               const std::pair<std::int32_t, std::int32_t>& edge) const;

    friend class BrelmMeshRepairTestAccess;

    double m_tolerance = 1e-6;
    BrelmMeshRepairStatistics m_lastStatistics;
    ProgressCallback m_progressCallback;
    bool m_verboseLogging = false;
    std::int64_t m_startTime = 0;
};

// Average element quality of the mesh under the aspect-ratio measure; 0 for a null mesh.
BRELM_MESH_EXPORT double evaluateMeshQuality(const BrelmMesh* mesh);
