#pragma once
// Booleans of closed triangle meshes: union, intersection, subtraction and symmetric
// difference of two meshes or of a list, and the conformal fusion of meshes into one.
//
// A caller makes an engine, optionally changes its settings, calls one operation, owns the
// returned mesh and then reads the error flag, the error text and the statistics of that
// operation. Failures are a null result plus the error state, never an exception. Inputs are
// borrowed for the call and never changed, except that an edge list may be rebuilt in place.
//
// The road of two closed meshes: both inputs are sanitised when they carry defects, split
// into connected components when they have several, classified by their boxes and point
// tests (apart, nested, overlapping), and overlapping pairs are fused into two conformal
// copies that carry every intersection curve as a chain of edges with shared nodes. The
// pieces of each copy between the curves are then kept or dropped by where they lie in the
// other copy, and welded into the result.
//
// One engine serves one thread at a time; separate engines are independent.

#include "brelm_mesh_export.h"
#include "BrelmGeometryTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class BrelmMesh;
class BrelmMeshEdge;
class BrelmMeshElement;
class BrelmTriangleSpatialGrid;

enum class BrelmMeshBooleanOperation : std::int32_t {
    Union = 0,
    Intersection = 1,
    Subtraction = 2,
    SymmetricDifference = 3,
    Conformal = 4,
};

struct BRELM_MESH_EXPORT BrelmConformalMeshOptions {
    double tolerance = 1e-6;
    bool conformalFlagA = true;
    bool mergeNodes = true;
    double nodeMergeTolerance = 1e-5;
    bool conformalFlagB = true;
    int conformalIntA = 3;
    bool smoothResult = true;
    int smoothIterations = 5;
};

struct BRELM_MESH_EXPORT BrelmMeshIntersectionInfo {
    int triangleA = 0;
    int triangleB = 0;
    std::vector<BrelmPoint3D> intersectionPoints;
    std::vector<double> extraValues;
    bool coplanar = false;
    BrelmVector3D normal;
};

class BRELM_MESH_EXPORT BrelmMeshBooleanEngine {
public:
    struct BooleanStatistics {
        std::int32_t intersectionCount = 0;
        std::int32_t resultNodeCount = 0;
        std::int32_t resultElementCount = 0;
        std::int32_t repairCount = 0;
        double elapsedSeconds = 0.0;
        bool success = false;
    };

    // A triangle of an operand: three indices into the vertex list of its mesh.
    struct Triangle {
        int vertex0 = 0;
        int vertex1 = 0;
        int vertex2 = 0;
        BrelmVector3D normal;
        int faceIndex = 0;
        int meshIndex = 0;
    };

    enum TriangleClassification : std::int32_t {
        TriangleInside = 0,
        TriangleOutside = 1,
        TriangleOnBoundary = 2,
    };

    enum ElementRegion : std::int32_t {
        RegionInside = 0,
        RegionOutside = 1,
        RegionOnSurface = 2,
    };

    // Where a fragment lies against an open surface whose triangles' normals point to its front.
    enum OpenSurfaceFragmentSide : std::int32_t {
        Front = 0,
        Back = 1,
        Undetermined = 2,
    };

    enum FragmentSelectionMode : std::int32_t {
        KeepInside = 0,
        KeepInsideOrOnSurface = 1,
        KeepOutside = 2,
        KeepOutsideOrOnSurface = 3,
    };

    BrelmMeshBooleanEngine();
    BrelmMeshBooleanEngine(const BrelmMeshBooleanEngine& other);
    BrelmMeshBooleanEngine& operator=(const BrelmMeshBooleanEngine& other);
    virtual ~BrelmMeshBooleanEngine();

    // Two operands; the result is new and the caller's, or null with the error state set.
    BrelmMesh* computeUnion(const BrelmMesh* source, const BrelmMesh* cut);
    BrelmMesh* computeIntersection(const BrelmMesh* source, const BrelmMesh* cut);
    BrelmMesh* computeSubtraction(const BrelmMesh* source, const BrelmMesh* cut);
    BrelmMesh* computeSymmetricDifference(const BrelmMesh* source, const BrelmMesh* cut);

    // A list, folded from left to right.
    BrelmMesh* computeUnion(const std::vector<const BrelmMesh*>& meshes);
    BrelmMesh* computeIntersection(const std::vector<const BrelmMesh*>& meshes);
    BrelmMesh* computeSubtraction(const std::vector<const BrelmMesh*>& meshes);
    BrelmMesh* computeSymmetricDifference(const std::vector<const BrelmMesh*>& meshes);

    // Timed entries: only these write elapsedSeconds and success.
    BrelmMesh* performBoolean(const BrelmMesh* first, const BrelmMesh* second, BrelmMeshBooleanOperation operation);
    BrelmMesh* performBoolean(const std::vector<const BrelmMesh*>& meshes, BrelmMeshBooleanOperation operation);

    // Copies of both meshes that carry their intersection curves as shared edges.
    bool generateConformalMeshes(const BrelmMesh* first, const BrelmMesh* second, BrelmMesh*& firstOut,
                                 BrelmMesh*& secondOut, const BrelmConformalMeshOptions& options);

    // Whole triangles or elements kept or dropped against the other operand, without cutting.
    std::vector<Triangle> performBooleanOperation(const std::vector<Triangle>& trianglesA,
                                                  const std::vector<Triangle>& trianglesB,
                                                  const std::vector<BrelmPoint3D>& verticesA,
                                                  const std::vector<BrelmPoint3D>& verticesB,
                                                  BrelmMeshBooleanOperation op);
    BrelmMesh* reconstructMesh(const std::vector<Triangle>& triangles, const std::vector<BrelmPoint3D>& vertices);
    void filterResultTriangles(std::vector<Triangle>& triangles, const std::vector<BrelmPoint3D>& vertices,
                               BrelmMeshBooleanOperation op, const BrelmMesh* meshA, const BrelmMesh* meshB) const;
    BrelmMesh* performPartialBoolean(const BrelmMesh* a, const BrelmMesh* b, BrelmMeshBooleanOperation op);
    BrelmMesh* cloneFilteredMesh(const BrelmMesh* source, const BrelmMesh* reference, bool keepInside) const;

    // Which side of an open surface a fragment lies on.
    OpenSurfaceFragmentSide classifyFragmentAgainstOpenSurface(const BrelmMesh* fragment,
                                                               const BrelmMesh* surface) const;

    // Midpoint refinement of triangle records, and of the first-mesh triangles that
    // intersection records name.
    void subdivideTriangleSet(std::vector<Triangle>& triangles, std::vector<BrelmPoint3D>& vertices,
                              std::int32_t levels) const;
    void subdivideMesh(BrelmMesh* mesh, const std::vector<BrelmMeshIntersectionInfo>& intersections);

    bool hasError() const { return m_hasError; }
    std::string getLastError() const { return m_lastError; }
    BooleanStatistics getLastStatistics() const { return m_lastStatistics; }
    double getTolerance() const { return m_tolerance; }
    void setTolerance(double tolerance) { m_tolerance = tolerance; }
    int getMaxThreads() const { return m_maxThreads; }
    void setMaxThreads(int count);
    bool isUsingGPU() const { return m_useGPU; }
    void setUseGPU(bool use) { m_useGPU = use; }

private:
    friend class BrelmMeshBooleanTestAccess;

    enum MeshRelationship : std::int32_t {
        Disjoint = 0,
        FirstInsideSecond = 1,
        SecondInsideFirst = 2,
        Overlapping = 3,
    };

    // Output of fitCommonPlane.
    struct PlaneFrame {
        BrelmPoint3D origin;
        BrelmVector3D uAxis;
        BrelmVector3D vAxis;
        BrelmVector3D normal;
        bool valid = false;
    };

    struct AccelerationStructure;
    using MeshList = std::vector<std::unique_ptr<BrelmMesh>>;

    // Error state and statistics (BrelmBooleanEngine.cpp).
    void resetState();
    void setError(const std::string& message);
    void clearError();
    void resetStatistics();
    void updateStatisticsFromMesh(const BrelmMesh* mesh);
    void clearTemporaryData();
    void markUnsupported(const std::string& message);
    void rejectRepairRequest(BrelmMesh* mesh);
    bool validateBooleanInputMesh(const BrelmMesh* mesh, const std::string& label);

    // Two operands and lists (BrelmBooleanOperations.cpp, BrelmBooleanReduction.cpp).
    BrelmMesh* computePairwise(const BrelmMesh* source, const BrelmMesh* cut, BrelmMeshBooleanOperation operation);
    // `unmatchedSides`, when given, holds unmatchedSideCount of both operands, already counted.
    BrelmMesh* computeInternal(const BrelmMesh* first, const BrelmMesh* second, MeshRelationship relationship,
                               BrelmMeshBooleanOperation operation, const std::size_t* unmatchedSides = nullptr);
    BrelmMesh* computeUnionInternal(const BrelmMesh* first, const BrelmMesh* second, MeshRelationship relationship);
    BrelmMesh* computeIntersectionInternal(const BrelmMesh* first, const BrelmMesh* second,
                                           MeshRelationship relationship);
    BrelmMesh* computeSubtractionInternal(const BrelmMesh* first, const BrelmMesh* second,
                                          MeshRelationship relationship);
    BrelmMesh* computeSymmetricDifferenceInternal(const BrelmMesh* first, const BrelmMesh* second,
                                                  MeshRelationship relationship);
    BrelmMesh* reduceBooleanSequence(const std::vector<const BrelmMesh*>& inputs, BrelmMeshBooleanOperation operation);
    BrelmMesh* buildGroupMesh(const MeshList& components, const std::vector<int>& indices) const;
    BrelmMesh* fuseOverlappingComponents(const MeshList& current, const MeshList& next, bool& produced);
    BrelmMesh* handleOpenSurfaceBoolean(const BrelmMesh* first, const BrelmMesh* second,
                                        BrelmMeshBooleanOperation operation);
    BrelmMesh* buildLowDimensionalConformalMesh(const BrelmMesh* first, const BrelmMesh* second);
    BrelmMesh* performPlanarCoplanarOverlayBoolean(const BrelmMesh* first, const BrelmMesh* second,
                                                   BrelmMeshBooleanOperation operation);

    // Curves and points against meshes, curves against curves, low-dimensional conformal
    // meshes (BrelmBooleanCurves.cpp).
    bool enclosesVolume(const BrelmMesh* mesh) const;
    BrelmMesh* nodesAsPointMesh(const BrelmMesh* mesh) const;
    BrelmMesh* clipCurveMeshAgainstClosedSurface(const BrelmMesh* curve, const BrelmMesh* surface,
                                                 bool keepInside) const;
    BrelmMesh* buildCurveSurfaceIntersectionPointMesh(const BrelmMesh* curve, const BrelmMesh* surface) const;
    BrelmMesh* filterPointMeshAgainstReference(const BrelmMesh* points, const BrelmMesh* reference,
                                               bool keepInside) const;
    BrelmMesh* buildCurveCurveIntersectionMesh(const BrelmMesh* a, const BrelmMesh* b) const;
    BrelmMesh* combineCurveMeshes(const BrelmMesh* a, const BrelmMesh* b, BrelmMeshBooleanOperation op) const;
    BrelmMesh* buildCurvePointConformalMesh(const BrelmMesh* curve, const BrelmMesh* points) const;
    BrelmMesh* curveOutsideMesh(const BrelmMesh* curve, const BrelmMesh* surface) const;
    BrelmMesh* pointSetBoolean(const BrelmMesh* a, const BrelmMesh* b, BrelmMeshBooleanOperation op) const;

    // Open surfaces (BrelmBooleanOpenSurface.cpp).
    BrelmMesh* clipOpenSurfaceMesh(const BrelmMesh* openSurface, const BrelmMesh* closedMesh, bool keepInside) const;
    BrelmMesh* buildOpenSurfaceIntersectionCurveMesh(const BrelmMesh* a, const BrelmMesh* b);
    BrelmMesh* sectionSolidByOpenSurface(const BrelmMesh* solid, const BrelmMesh* openSurface, bool keepBackSide) const;
    BrelmMesh* openSurfaceConformalRoad(const BrelmMesh* a, const BrelmMesh* b, BrelmMeshBooleanOperation op);

    // Component groups (BrelmBooleanComponentGroups.cpp).
    // `separateSolids`: the components of each side neither touch nor enclose each other.
    BrelmMesh* computeBooleanForComponentGroups(const MeshList& a, const MeshList& b,
                                                BrelmMeshBooleanOperation operation, bool separateSolids = false);
    bool mergeIntersectingComponentResults(MeshList& list);
    BrelmMesh* combineComponentResults(const MeshList& list);
    void appendConnectedComponents(MeshList& list, std::unique_ptr<BrelmMesh> mesh);

    // Components (BrelmBooleanComponents.cpp). The plan lists the pieces a split makes, in
    // its order, so that counting and splitting share one definition.
    struct ComponentPlan {
        std::vector<std::vector<int>> elementGroups;
        std::vector<std::vector<int>> edgeGroups;
        std::vector<int> pointNodes;
    };
    ComponentPlan planConnectedComponents(const BrelmMesh* mesh) const;
    int countConnectedComponents(const BrelmMesh* mesh) const;
    // With `unmatchedSides`, also unmatchedSideCount(*mesh) from the same table of sides, or
    // std::size_t(-1) where the mesh is not of the plain kind that table is made for.
    bool isAtMostOnePiece(const BrelmMesh* mesh, std::size_t* unmatchedSides = nullptr) const;
    BrelmMesh* extractConnectedComponentMesh(const BrelmMesh* mesh, const std::vector<int>& elementPositions) const;
    BrelmMesh* extractEdgeComponentMesh(const BrelmMesh* mesh, const std::vector<int>& edgePositions) const;
    BrelmMesh* extractPointComponentMesh(const BrelmMesh* mesh, int nodeId) const;
    static bool hasMeaningfulGeometry(const BrelmMesh* mesh);
    MeshList splitMeshIntoConnectedComponents(const BrelmMesh* mesh) const;

    // Relationship (BrelmBooleanRelationship.cpp).
    MeshRelationship classifyMeshRelationship(const BrelmMesh* first, const BrelmMesh* second) const;
    bool areBoundingBoxesDisjoint(const BrelmMesh* first, const BrelmMesh* second) const;
    bool isMeshInside(const BrelmMesh* inner, const BrelmMesh* outer) const;

    // Input predicates and preparation (BrelmBooleanInputs.cpp).
    bool meshNeedsBooleanSanitization(const BrelmMesh* mesh) const;
    bool meshHasEmbeddedLowDimensionalGeometry(const BrelmMesh* mesh) const;
    std::vector<const BrelmMeshEdge*> embeddedFreeEdges(const BrelmMesh& mesh, bool firstOnly) const;
    bool isLikelyOpenSurfaceMesh(const BrelmMesh* mesh) const;
    bool fitCommonPlane(const BrelmMesh* first, const BrelmMesh* second, double tolerance, PlaneFrame& frame) const;
    int countNonManifoldAdjacencies(const BrelmMesh* mesh) const;
    // With `flatDropped`, how many flat triangles of three distinct nodes had to be dropped
    // (those no flip could take away), which may have opened a closed input.
    BrelmMesh* sanitizeMeshForBoolean(const BrelmMesh* mesh, std::size_t* flatDropped = nullptr) const;
    // The clean copy of a mesh whose only defects are flat triangles (`flat`, indices into
    // `triangles`, its triangles' node ids, which the flips change).
    BrelmMesh* mendFlatTrianglesOnly(const BrelmMesh& mesh, std::vector<std::array<int, 3>>& triangles,
                                     const std::vector<std::size_t>& flat, std::size_t* flatDropped) const;
    BrelmMesh* refusedIfSelfIntersecting(BrelmMesh* result, const BrelmMesh& first, const BrelmMesh& second);
    bool sanitizingKeptClosed(const BrelmMesh& given, const BrelmMesh& sanitized, std::size_t flatDropped,
                              const std::string& name);
    void stripEmbeddedLowDimensionalGeometry(BrelmMesh* mesh) const;
    BrelmMesh* stripEmbeddedLowDimensionalClone(const BrelmMesh* mesh) const;

    // Triangles, intersections and classification (BrelmBooleanTriangles.cpp).
    void extractTriangles(const BrelmMesh* mesh, int meshIndex, std::vector<Triangle>& out) const;
    void buildAccelerationStructure(const BrelmMesh* mesh);
    std::vector<BrelmMeshIntersectionInfo> detectIntersections(const BrelmMesh* a, const BrelmMesh* b);
    bool edgeTriangleIntersection(const BrelmPoint3D& p0, const BrelmPoint3D& p1, const BrelmPoint3D& t0,
                                  const BrelmPoint3D& t1, const BrelmPoint3D& t2, BrelmPoint3D& hit) const;
    bool trianglesIntersect(const Triangle& a, const Triangle& b, const std::vector<BrelmPoint3D>& verticesA,
                            const std::vector<BrelmPoint3D>& verticesB, std::vector<BrelmPoint3D>& points) const;
    TriangleClassification classifyTriangle(const Triangle& triangle, const BrelmMesh* other,
                                            const std::vector<BrelmPoint3D>& vertices);
    ElementRegion classifyElementAgainstMesh(const BrelmMeshElement* element, const BrelmMesh* elementMesh,
                                             const BrelmMesh* reference);
    ElementRegion classifyElementAgainstPreparedMesh(const BrelmMeshElement* element, const BrelmMesh* elementMesh,
                                                     const BrelmBoundingBox& referenceBox,
                                                     const std::vector<BrelmPoint3D>& vertices,
                                                     const std::vector<std::vector<int>>& faces) const;

    // Point tests (BrelmBooleanPointTests.cpp).
    bool isPointInsideMesh(const BrelmPoint3D& p, const BrelmMesh* mesh) const;
    bool isPointInsidePreparedSurface(const BrelmPoint3D& p, const BrelmBoundingBox& box,
                                      const std::vector<BrelmPoint3D>& vertices,
                                      const std::vector<std::vector<int>>& faces) const;
    bool isPointNearMeshSurface(const BrelmPoint3D& p, const BrelmMesh* mesh) const;
    // With `grid` (built over `faces`, all of them triangles), only the faces it lists near the
    // point are tried instead of every face.
    bool isPointNearPreparedSurface(const BrelmPoint3D& p, const std::vector<BrelmPoint3D>& vertices,
                                    const std::vector<std::vector<int>>& faces,
                                    const BrelmTriangleSpatialGrid* grid = nullptr) const;
    bool isElementEmbeddedOnMeshSurface(const BrelmMeshElement* element, const BrelmMesh* elementMesh,
                                        const BrelmMesh* reference) const;
    bool isElementEmbeddedOnPreparedSurface(const BrelmMeshElement* element, const BrelmMesh* elementMesh,
                                            const std::vector<BrelmPoint3D>& vertices,
                                            const std::vector<std::vector<int>>& faces,
                                            const BrelmTriangleSpatialGrid* grid = nullptr) const;

    // Assembly and clean-up (BrelmBooleanAssembly.cpp).
    BrelmMesh* assembleBooleanResult(const BrelmMesh* a, const BrelmMesh* b, BrelmMeshBooleanOperation op) const;
    BrelmMesh* selectMeshFragments(const BrelmMesh* source, const BrelmMesh* reference,
                                   FragmentSelectionMode mode) const;
    void appendMesh(BrelmMesh* target, const BrelmMesh* source) const;
    void appendMeshDeduplicated(BrelmMesh* target, const BrelmMesh* source, bool flipOrientation) const;
    BrelmMesh* cloneMesh(const BrelmMesh* source) const;
    void mergeCloseNodes(BrelmMesh* mesh, double tolerance);
    void cleanTopology(BrelmMesh* mesh);
    void finalizeResultMesh(BrelmMesh* mesh) const;

    // Coplanar contact (BrelmBooleanConformal.cpp).
    BrelmMesh* performPureCoplanarBooleanFallback(const BrelmMesh* a, const BrelmMesh* b,
                                                  BrelmMeshBooleanOperation op);
    BrelmMesh* filterCoplanarContactElements(const BrelmMesh* source, const BrelmMesh* reference) const;

    // Conformal generation (BrelmBooleanConformal.cpp).
    static BrelmConformalMeshOptions getDefaultConformalOptions();
    bool generateConformalMeshesViaRetriangulation(const BrelmMesh* first, const BrelmMesh* second,
                                                   BrelmMesh*& firstOut, BrelmMesh*& secondOut);
    BrelmMesh* computeConformalInternal(const BrelmMesh* first, const BrelmMesh* second);
    BrelmMesh* combineConformalGroupMeshes(const BrelmMesh* a, const BrelmMesh* b) const;
    // `fusionFailure` receives the fusion's message when the fusion ran and failed.
    BrelmMesh* fusedBooleanResult(const BrelmMesh* first, const BrelmMesh* second, BrelmMeshBooleanOperation op,
                                  std::string* fusionFailure = nullptr);
    // generateConformalMeshes after a fusion of the same meshes that failed with
    // `knownFusionFailure` (null: the fusion is run).
    bool generateConformalMeshes(const BrelmMesh* first, const BrelmMesh* second, BrelmMesh*& firstOut,
                                 BrelmMesh*& secondOut, const BrelmConformalMeshOptions& options,
                                 const std::string* knownFusionFailure);

    double m_tolerance = 1e-6;
    bool m_useGPU = false;
    std::int32_t m_maxThreads = 8;
    bool m_hasError = false;
    std::string m_lastError;
    BooleanStatistics m_lastStatistics;
    AccelerationStructure* m_acceleration = nullptr;
    AccelerationStructure* m_secondaryAcceleration = nullptr;
};
