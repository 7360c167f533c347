#pragma once
// The mesh engine's meshing driver. One cheap object serves one or several meshing calls;
// every operation takes geometry and a BrelmMeshParameters record and reports in a
// BrelmMeshGenerationResult whose mesh belongs to the caller. Progress goes to standard
// output as "[BrelmMeshGenerator] " lines; failures come back in the result, never thrown.

#include "brelm_mesh_export.h"
#include "BrelmGeometryTypes.h"
#include "BrelmMeshElementType.h"
#include "BrelmMeshParameters.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class BrelmMesh;
class BrelmMeshElement;
class BrelmMeshNode;
class BrelmMeshGeomFaceInterface;
class BrelmMeshGeomSolidInterface;
class BrelmMeshSizeField;
struct BrelmDelaunayResult;
namespace brelm_internal {
class RefinementNodes;
}

// Figures of the generator's last optimisation or validation run.
struct BRELM_MESH_EXPORT BrelmMeshGenerationStatistics {
    int32_t nodeCount = 0;
    int32_t elementCount = 0;
    double averageQuality = 0.0;
    double minimumQuality = 0.0;
    double maximumQuality = 0.0;
    double reservedValue = 0.0;
    double smoothingSeconds = 0.0;
    double qualityImprovementSeconds = 0.0;
    double tetrahedralOptimizationSeconds = 0.0;
    double reservedTail = 0.0;
};

class BRELM_MESH_EXPORT BrelmMeshGenerator {
public:
    using ProgressCallback = std::function<void(double)>;

    static const double DEFAULT_GLOBAL_SIZE;
    static const double MIN_ELEMENT_QUALITY;
    static const int32_t MAX_REFINEMENT_ITERATIONS;
    // Cap on parameter-domain samples per direction when the parameters give none.
    static int32_t s_uvMaxSamplesPerDim;

    BrelmMeshGenerator();
    BrelmMeshGenerator(const BrelmMeshGenerator&) = default;
    BrelmMeshGenerator& operator=(const BrelmMeshGenerator&) = default;
    virtual ~BrelmMeshGenerator();

    // Only records the request: a running operation completes.
    void cancel();
    void setProgressCallback(ProgressCallback callback);
    const BrelmMeshGenerationStatistics& getStatistics() const { return m_statistics; }

    // Prints a progress line for each new tenth reached by any generator of the process;
    // never calls the stored callback.
    void reportProgress(double fraction, const std::string& stage);

    // Comprehensive checks of the validation framework, summed up in one text; the mesh's
    // statistics refresh the generator's.
    bool validateMesh(BrelmMesh* mesh, std::string& message, bool allowNonManifold);

    // Smoothing: single-threaded entry, and the loop the optimisation path runs with its
    // own worker settings.
    bool applyLaplacianSmoothing(BrelmMesh* mesh, int32_t iterations);
    bool laplacianSmoothing(BrelmMesh* mesh, int32_t iterations);
    // Interior nodes pulled towards their neighbours' centroid, a move kept only when it
    // raises the node's patch quality; sweeps until nothing moves.
    bool performQualityOrientedSmoothing(BrelmMesh* mesh, const BrelmMeshParameters& parameters);
    // One sweep moving interior nodes a tenth of the way to their neighbours' centroid.
    void performCentroidalVoronoiSmoothing(BrelmMesh* mesh, const BrelmMeshParameters& parameters);
    // Step factor of a node whose patch has the given quality: bolder for worse patches.
    double calculateAdaptiveRelaxation(double quality) const;

    // Surface and, by meshType, volume mesh of one solid; a list of solids is meshed in
    // order and the meshes merged into one.
    BrelmMeshGenerationResult generateMesh(BrelmMeshGeomSolidInterface* solid, const BrelmMeshParameters& parameters);
    BrelmMeshGenerationResult generateMesh(const std::vector<BrelmMeshGeomSolidInterface*>& solids,
                                           const BrelmMeshParameters& parameters);
    // Tetrahedra filling a solid: its faces meshed into one closed surface (every curve two
    // faces share discretised once) and filled as generateTetrahedralMeshFromSurface does.
    // Faces that do not close up are filled by their nodes, a solid without faces by the
    // octree mesher; whatever the road, tetrahedra that do not share their faces or leave
    // part of the surface are a failure that says so, never a success.
    BrelmMeshGenerationResult generateTetrahedralMesh(BrelmMeshGeomSolidInterface* solid,
                                                      const BrelmMeshParameters& parameters);
    // Tetrahedra filling a closed triangle surface (triangles by index into `points`) whose
    // edges `featureLines` the boundary keeps: the boundary faces of the tetrahedra form a
    // closed surface within a fortieth of `elementSize` (at most 0.15 % of the surface's
    // box diagonal) of the given one, every inner face
    // is shared by two tetrahedra, and every tetrahedron is positive. Fails with the reason
    // when the surface is not closed, when the refinement fails, or when the tetrahedra do
    // not close up (a face used by more than two, or a boundary not closed).
    BrelmMeshGenerationResult generateTetrahedralMeshFromSurface(
        const std::vector<BrelmPoint3D>& points, const std::vector<std::array<int, 3>>& triangles,
        const std::vector<std::vector<BrelmPoint3D>>& featureLines, const BrelmMeshParameters& parameters);
    // Tetrahedra of a point set through the constrained Delaunay mesher, then quality
    // optimised.
    BrelmMeshGenerationResult generateTetrahedralMeshDelaunay(const std::vector<BrelmPoint3D>& points,
                                                              const BrelmMeshParameters& parameters);
    // A Delaunay mesh of a solid from its face samples and interior points: triangles of the
    // points' plane projection for meshType 0, else tetrahedra filling the solid. The
    // existing mesh, when given, bounds the solid and (if asked) constrains the volume mesh.
    BrelmMeshGenerationResult generateDelaunayMesh(BrelmMeshGeomSolidInterface* solid,
                                                   const BrelmMeshParameters& parameters,
                                                   const BrelmMesh* existingMesh);

    // Surface meshing: one face, or a list of faces whose meshes are welded into one.
    BrelmMeshGenerationResult generateSurfaceMesh(BrelmMeshGeomFaceInterface* face,
                                                  const BrelmMeshParameters& parameters);
    BrelmMeshGenerationResult generateSurfaceMesh(const std::vector<BrelmMeshGeomFaceInterface*>& faces,
                                                  const BrelmMeshParameters& parameters);

    // Regular grids.
    BrelmMeshGenerationResult generateStructuredMesh(const BrelmBoundingBox& box,
                                                     const BrelmMeshParameters& parameters);
    BrelmMeshGenerationResult generateHexahedralMeshFromSurfaceMesh(const BrelmMesh* surface,
                                                                    const BrelmMeshParameters& parameters);
    // Hexahedral layers swept from the face's transfinite quadrilateral grid along its mean
    // normal; true when the mesh (cleared first) received an element.
    bool generateSweptHexMeshPublic(BrelmMeshGeomFaceInterface* face, BrelmMesh* mesh,
                                    const BrelmMeshParameters& parameters);
    // Hexahedral meshing of a CAD solid is switched off in this build and says so.
    BrelmMeshGenerationResult generateHexahedralMesh(BrelmMeshGeomSolidInterface* solid,
                                                     const BrelmMeshParameters& parameters);

    // Point tests. Inside tests of a surface count crossings along three skew rays and go by
    // the majority; a solid without a usable surface mesh falls back to its box.
    bool isPointInsideSolid(BrelmMeshGeomSolidInterface* solid, const BrelmPoint3D& point,
                            const BrelmMesh* surfaceMesh) const;
    bool isPointInsideSurfaceMesh(const BrelmMesh* mesh, const BrelmPoint3D& point) const;
    bool rayIntersectsTriangle(const BrelmPoint3D& origin, const BrelmVector3D& direction, const BrelmPoint3D& a,
                               const BrelmPoint3D& b, const BrelmPoint3D& c, double& t) const;
    // True when the face passes within `tolerance` of the point.
    bool isPointOnFace(BrelmMeshGeomFaceInterface* face, const BrelmPoint3D& point, double tolerance) const;
    // One of 26 unit directions (axes, face and space diagonals); zero outside 0..25.
    BrelmVector3D getSearchDirection(int index) const;

    // Layers of volume elements grown from the chosen faces of a solid (boundaryLayerType 1
    // prisms, 2 apex elements, 3 hexahedra, 4 hexahedra and prisms); the mesh holds the
    // layers alone.
    BrelmMeshGenerationResult generateBoundaryLayerMesh(BrelmMeshGeomSolidInterface* solid,
                                                        const BrelmMeshParameters& parameters);
    // Hexahedra over quadrilaterals and prisms over triangles; the first bad element empties
    // the volume mesh and fails the call.
    bool generateHybridBoundaryLayer(BrelmMesh* surface, BrelmMesh* volume, const BrelmMeshParameters& parameters);

    // Box-like solids (six planar faces, a finite box) filled with structured hexahedra over
    // their bounding box; the mesh's content is replaced.
    bool analyzeForStructuredMesh(BrelmMeshGeomSolidInterface* solid, const BrelmMeshParameters& parameters);
    bool generateStructuredHexMesh(BrelmMeshGeomSolidInterface* solid, BrelmMesh* mesh,
                                   const BrelmMeshParameters& parameters);
    // Node and element counts of an nx x ny x nz block of nodes.
    bool verifyHexBlockTopology(BrelmMesh* mesh, int nx, int ny, int nz);

    // Adaptive refinement of a mesh in place; the result names the input mesh, which stays
    // the caller's.
    BrelmMeshGenerationResult refineAdaptively(BrelmMesh* mesh, const BrelmMeshParameters& parameters);
    void identifyElementsForRefinement(const BrelmMesh* mesh, const BrelmMeshParameters& parameters,
                                       std::vector<int>& ids);
    void identifyElementsForGradientRefinement(const BrelmMesh* mesh, const BrelmMeshParameters& parameters,
                                               std::vector<int>& ids);
    void identifyElementsForCurvatureRefinement(const BrelmMesh* mesh, const BrelmMeshParameters& parameters,
                                                std::vector<int>& ids);
    void classifyElementsForRefinement(const BrelmMesh* mesh, const std::vector<int>& ids, std::vector<int>& triangles,
                                       std::vector<int>& tetrahedra, std::vector<int>& hexahedra);
    bool performAdaptiveRefinement(BrelmMesh* mesh, const std::vector<int>& ids, const BrelmMeshParameters& parameters);
    // Splits the listed tetrahedra into eight, midpoints shared among them.
    bool refineTetrahedralElements(BrelmMesh* mesh, const std::vector<int>& ids, const BrelmMeshParameters& parameters);
    void performLocalLaplacianSmoothing(BrelmMesh* mesh, const std::vector<int>& ids, int iterations, double factor);
    void optimizeRefinedRegion(BrelmMesh* mesh, const std::vector<int>& ids, const BrelmMeshParameters& parameters);
    BrelmPoint3D calculateElementCentroid(const BrelmMeshElement* element, const std::vector<BrelmMeshNode*>& nodes);
    // Diameter: the largest distance between two of the element's nodes.
    double calculateElementSize(const BrelmMeshElement* element, const std::vector<BrelmMeshNode*>& nodes);
    double calculateCurvatureBasedSize(double curvature, double minSize, double maxSize);
    double estimateLocalCurvature(const BrelmMesh* mesh, const BrelmPoint3D& point);

    // Multigrid meshing: a coarse level at maxElementSize, then levels refined towards
    // elementSize / 2^level; the finest is handed out.
    BrelmMeshGenerationResult generateMultiGridMesh(BrelmMeshGeomSolidInterface* solid,
                                                    const BrelmMeshParameters& parameters);
    bool generateBaseMesh(BrelmMeshGeomSolidInterface* solid, BrelmMesh* target, const BrelmMeshParameters& parameters);
    int calculateOptimalMeshLevels(BrelmMeshGeomSolidInterface* solid, const BrelmMeshParameters& parameters);
    bool refineMultiGridLevel(const BrelmMesh* coarser, BrelmMesh* finer, int level,
                              const BrelmMeshParameters& parameters);
    void copyMeshStructure(const BrelmMesh* source, BrelmMesh* target);
    void identifyElementsForMultiGridRefinement(const BrelmMesh* mesh, double targetSize,
                                                const BrelmMeshParameters& parameters, std::vector<int>& ids);
    void smoothMultiGridTransitions(BrelmMesh* mesh, const BrelmMeshParameters& parameters);
    double calculateNeighborSizeVariation(const BrelmMeshNode* node, const std::vector<int>& neighbours,
                                          const BrelmMesh* mesh);
    BrelmPoint3D calculateWeightedAverage(const BrelmMeshNode* node, const std::vector<int>& neighbours,
                                          const BrelmMesh* mesh);
    void optimizeMultiGridLevel(BrelmMesh* mesh, int level, const BrelmMeshParameters& parameters);
    void optimizeMultiGridHierarchy(std::vector<BrelmMesh*>& levels, const BrelmMeshParameters& parameters);

    // Subdivision of one element (triangle and quadrilateral into four, tetrahedron and
    // hexahedron into eight); elements refined in one round share their new nodes.
    bool refineElementMultiGrid(BrelmMesh* mesh, int elementId, int level, const BrelmMeshParameters& parameters);
    bool refineTriangleMultiGrid(BrelmMesh* mesh, BrelmMeshElement* element, int level);
    bool refineQuadrilateralMultiGrid(BrelmMesh* mesh, BrelmMeshElement* element, int level);
    bool refineTetrahedronMultiGrid(BrelmMesh* mesh, BrelmMeshElement* element, int level);
    bool refineHexahedronMultiGrid(BrelmMesh* mesh, BrelmMeshElement* element, int level);

    // Optimisation of a mesh in place. optimizeMesh removes degenerate elements, smooths and
    // runs the passes the element types call for, keeping timings and figures in the
    // statistics; optimizeMeshQualityAdvanced runs cycles of swaps and smoothing.
    bool optimizeMesh(BrelmMesh* mesh, const BrelmMeshParameters& parameters);
    bool optimizeMeshQualityAdvanced(BrelmMesh* mesh, const BrelmMeshParameters& parameters);
    bool improveElementQuality(BrelmMesh* mesh, const BrelmMeshParameters& parameters);
    bool performAdvancedTetrahedralOptimization(BrelmMesh* mesh, const BrelmMeshParameters& parameters);
    void performGeometricOptimization(BrelmMesh* mesh, const BrelmMeshParameters& parameters);
    void performTopologyOptimization(BrelmMesh* mesh, const BrelmMeshParameters& parameters);
    // Reconnection steps that report or evaluate and never change the mesh.
    bool performLocalReconnection(BrelmMesh* mesh, const BrelmMeshParameters& parameters);
    bool performLocalReconnection(BrelmMesh* mesh, const std::vector<int>& elementIds,
                                  const BrelmMeshParameters& parameters);
    bool performElementReconnection(BrelmMesh* mesh, int elementId, const BrelmMeshParameters& parameters);
    void reconnectTetrahedron(BrelmMesh* mesh, BrelmMeshElement* element, const BrelmMeshParameters& parameters);
    void reconnectTriangle(BrelmMesh* mesh, BrelmMeshElement* element, const BrelmMeshParameters& parameters);

    // Diagonal flips of triangle pairs (surface meshes only), kept when the pair's mean
    // quality rises; the flip keeps the pair's winding and fields and needs a strictly
    // convex quadrilateral and matching material, tags and seeds.
    bool edgeSwapOptimization(BrelmMesh* mesh);
    bool shouldSwapEdge(BrelmMesh* mesh, int a, int b);
    bool performEdgeSwap(BrelmMesh* mesh, int a, int b);
    double calculateSwappedTrianglePairQuality(BrelmMeshElement* t1, BrelmMeshElement* t2, BrelmMesh* mesh);
    double calculateTrianglePairQuality(BrelmMeshElement* t1, BrelmMeshElement* t2, BrelmMesh* mesh);
    // 2-3 flips of tetrahedron pairs next to tetrahedra of quality below 0.55.
    void performFaceSwapOptimization(BrelmMesh* mesh);

    // Quality-driven node moves.
    bool nodeMovementOptimization(BrelmMesh* mesh);
    void performGlobalQualityImprovement(BrelmMesh* mesh, const BrelmMeshParameters& parameters);
    std::vector<int> identifyPoorQualityElements(BrelmMesh* mesh, const BrelmMeshParameters& parameters);
    bool wouldImproveQuality(const BrelmMesh* mesh, const BrelmMeshNode* node, const BrelmPoint3D& trial);
    BrelmPoint3D calculateOptimalNodePosition(const BrelmMesh* mesh, const BrelmMeshNode* node);
    BrelmPoint3D calculateElementCenter(const BrelmMeshElement* element, const std::vector<BrelmMeshNode*>& nodes);
    BrelmPoint3D calculateQualityOptimalPosition(const BrelmMesh* mesh, const BrelmMeshNode* node,
                                                 const BrelmMeshParameters& parameters);
    BrelmPoint3D calculateVoronoiCentroid(BrelmMesh* mesh, BrelmMeshNode* node);
    double calculateLocalMeshQuality(const BrelmMesh* mesh, const BrelmMeshNode* node,
                                     const BrelmMeshParameters& parameters);
    double calculateNodeRegionQuality(const BrelmMesh* mesh, int nodeId, BrelmMeshQualityMetric metric);
    void attemptElementImprovement(BrelmMesh* mesh, BrelmMeshElement* element, const BrelmMeshParameters& parameters);

    // Degenerate elements and splitting of very poor tetrahedra at their centre.
    bool removeDegenerateElements(BrelmMesh* mesh);
    bool isElementDegenerate(const BrelmMeshElement* element, const std::vector<BrelmMeshNode*>& nodes);
    // Finds degenerate tetrahedra and reports them; removes nothing.
    bool removeDegenerateTetrahedra(BrelmMesh* mesh);
    bool isTetrahedronDegenerate(const BrelmMeshElement* element, const std::vector<BrelmMeshNode*>& nodes);
    double calculateTetrahedronAspectRatio(const std::vector<BrelmPoint3D>& points);
    void splitPoorQualityElements(BrelmMesh* mesh, const BrelmMeshParameters& parameters);
    std::vector<int> identifyElementsForSplitting(BrelmMesh* mesh, const BrelmMeshParameters& parameters);
    void splitElement(BrelmMesh* mesh, BrelmMeshElement* element);
    void fillTetrahedralHoles(BrelmMesh* mesh);

    // Closest point of the triangle (a, b, c) to p, by the Voronoi regions of the triangle.
    static BrelmPoint3D closestPointOnTriangle(const BrelmPoint3D& p, const BrelmPoint3D& a,
                                               const BrelmPoint3D& b, const BrelmPoint3D& c);

    ProgressCallback m_progressCallback;
    BrelmMeshGenerationStatistics m_statistics;
    bool m_cancelRequested = false;
    bool m_parallelSmoothing = false;
    // Below 1: the hardware concurrency.
    int32_t m_smoothingThreadCount = 1;

private:
    friend class BrelmMeshGeneratorTestAccess;
    friend class BrelmMeshGeneratorLayerTestAccess;

    // A tensor grid of adaptive u and v values, kept where the face says it is inside.
    void sampleParameterDomain(BrelmMeshGeomFaceInterface* face, double spacing, const BrelmMeshParameters& parameters,
                               const BrelmMeshSizeField* sizeField, std::vector<BrelmPoint2D>& uv,
                               std::vector<BrelmPoint3D>& points) const;
    void samplePointsOnFace(BrelmMeshGeomFaceInterface* face, double spacing, const BrelmMeshParameters& parameters,
                            std::vector<BrelmPoint3D>& points, const BrelmMeshSizeField* sizeField) const;
    // Samples of every face at the element size (lowered to the size field's value at the
    // box centre) plus the eight box corners.
    bool extractBoundaryPoints(BrelmMeshGeomSolidInterface* solid, const BrelmMeshParameters& parameters,
                               std::vector<BrelmPoint3D>& points, const BrelmMeshSizeField* sizeField) const;
    // Appends one face's mesh to `target`; true when an element was added.
    bool generateFaceMesh(BrelmMeshGeomFaceInterface* face, BrelmMesh* target, const BrelmMeshParameters& parameters);

    // Quadrilaterals over the face's parameter rectangle by transfinite interpolation of its
    // four sides; the mesh is cleared first unless the range is empty.
    bool generateQuadMeshOnFace(BrelmMeshGeomFaceInterface* face, BrelmMesh* mesh, const BrelmMeshParameters& parameters);
    bool generateSweptHexMesh(BrelmMeshGeomFaceInterface* face, BrelmMesh* mesh, const BrelmMeshParameters& parameters);
    // Unit mean normal of the face over a 3 x 3 parameter grid; +z when it has none.
    BrelmVector3D computeSweepDirection(BrelmMeshGeomFaceInterface* face, const BrelmMeshParameters& parameters) const;
    BrelmPoint3D computeSweepPosition(const BrelmPoint3D& base, const BrelmVector3D& direction, double distance) const;

    // Points inside the solid on a grid whose spacing follows the size field.
    void generateInteriorPoints(BrelmMeshGeomSolidInterface* solid, const BrelmMeshParameters& parameters,
                                const BrelmMesh* existingMesh, std::vector<BrelmPoint3D>& points) const;
    BrelmMesh* convertDelaunayResultToMesh(const BrelmDelaunayResult& result, const BrelmMeshParameters& parameters,
                                           const BrelmMesh* existingMesh) const;
    // The Delaunay road of a solid through its stages up to the triangulated point set; it
    // has nowhere to hand a mesh, so it always ends false.
    bool generateDelaunayMeshInternal(BrelmMeshGeomSolidInterface* solid, const BrelmMeshParameters& parameters);
    // generateTetrahedralMesh into a mesh the caller owns; true when it holds an element.
    bool generateVolumeMesh(BrelmMeshGeomSolidInterface* solid, BrelmMesh* surfaceMesh, BrelmMesh* target,
                            const BrelmMeshParameters& parameters);

    // Unconstrained Delaunay triangulation of points into `mesh` (triangles in z = 0 when the
    // points are flat); the twins differ only in their failure line.
    bool performBowyerWatson(const std::vector<BrelmPoint3D>& points, BrelmMesh* mesh);
    bool performDelaunayTriangulation(const std::vector<BrelmPoint3D>& points, BrelmMesh* mesh);
    double insphere(const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c, const BrelmPoint3D& d,
                    const BrelmPoint3D& e) const;
    double orient3d(const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c, const BrelmPoint3D& d) const;

    // Index-list tetrahedralisation: one starting tetrahedron of input points, every further
    // point splitting the tetrahedra that contain it.
    bool findInitialTetrahedron(const std::vector<BrelmPoint3D>& points, std::vector<int>& tetrahedron) const;
    bool isPointInsideTetrahedron(const BrelmPoint3D& point, const std::vector<BrelmPoint3D>& points,
                                  const std::vector<int>& tetrahedron) const;
    void insertPointToDelaunayTriangulation(const std::vector<BrelmPoint3D>& points,
                                            std::vector<std::vector<int>>& tetrahedra, std::size_t index) const;
    void removeSuperTetrahedron(std::vector<std::vector<int>>& tetrahedra) const;
    bool parallelDelaunayTetrahedralization(const std::vector<BrelmPoint3D>& points,
                                            std::vector<std::vector<int>>& tetrahedra,
                                            const BrelmMeshParameters& parameters) const;
    bool parallelPointInsertion(const std::vector<BrelmPoint3D>& points, std::vector<std::vector<int>>& tetrahedra,
                                const BrelmMeshParameters& parameters) const;
    double tetrahedronVolume(const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c,
                             const BrelmPoint3D& d) const;
    bool buildMeshFromDelaunayResult(const std::vector<BrelmPoint3D>& points,
                                     const std::vector<std::vector<int>>& tetrahedra, BrelmMesh* mesh,
                                     const BrelmMeshParameters& parameters) const;

    // A solid whose box has extent along every axis.
    bool validateInputGeometry(BrelmMeshGeomSolidInterface* solid) const;

    // Layer kinds: the volume mesh is cleared and filled; true when it received elements.
    bool generatePrismBoundaryLayer(BrelmMesh* surface, BrelmMesh* volume, const BrelmMeshParameters& parameters);
    bool generatePyramidBoundaryLayer(BrelmMesh* surface, BrelmMesh* volume, const BrelmMeshParameters& parameters);
    bool generateHexahedralBoundaryLayer(BrelmMesh* surface, BrelmMesh* volume,
                                         const BrelmMeshParameters& parameters);
    // Unit node normals: the normalised sum of the incident faces' unit normals.
    void calculateSurfaceNormals(const BrelmMesh* surface, std::unordered_map<int, BrelmVector3D>& normals);

    void startTimer();
    double stopTimer();
    bool buildStructuredHexMesh(BrelmPoint3D lower, BrelmPoint3D upper, const BrelmMeshParameters& parameters,
                                const BrelmMesh* surface, BrelmMesh*& mesh, std::string& error);

    // The current refinement round's shared nodes (started per adaptive iteration and per
    // multigrid level), and the list that collects replaced parents while a level refines.
    brelm_internal::RefinementNodes& refinementRound(const BrelmMesh* mesh);
    std::shared_ptr<brelm_internal::RefinementNodes> m_refinementNodes;
    std::vector<int>* m_deferredRemovals = nullptr;
    double m_timerStart = 0.0;
};
