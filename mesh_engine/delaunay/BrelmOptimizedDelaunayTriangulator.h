/*
 * Declares the triangulator's entries and the private machinery behind them. Each public entry
 * takes a point list and returns a fresh BrelmDelaunayResult by value. The private helpers fall
 * into four groups: Bowyer-Watson construction, constraint recovery, divide and conquer with
 * region partitioning, and quality measurement with refinement. State shared between calls lives
 * in the fields: the config, the running statistics, the point lists m_points, m_points3D and
 * m_superVertices, and the quality thresholds. Const helpers only read that state, while non-const
 * ones such as bowyerWatsonTriangulation, createSuperTriangle2D, the refinement steps and
 * recordRun may also change it.
 */
#pragma once
// The engine's two- and three-dimensional Delaunay triangulator: a short-lived object made
// for one task. A caller fills a BrelmDelaunayConfig, constructs the triangulator, calls
// one entry and reads the result it gets by value. Used by one thread at a time.
//
// Every triangulation is the Delaunay triangulation of the points over their whole convex
// hull; exact predicates decide every sign, and ties (co-circular or co-spherical points)
// are broken as if the points had been inserted in list order, a point on a circle not
// breaking it. A point that repeats an earlier one is left unconnected.

#include "brelm_mesh_export.h"
#include "BrelmDelaunayTypes.h"
#include "BrelmGeometryTypes.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

// Declared ahead so the friend declaration can name it; as a friend, that class may call every
// private helper and read every field.
class BrelmDelaunayTestAccess;

class BRELM_MESH_EXPORT BrelmOptimizedDelaunayTriangulator {
public:
    // Totals that accumulate over the runs of one object. Until a run is recorded they hold their
    // start values, with bestQuality 0.0 below worstQuality 1.0 and minTime 1e10 far above maxTime
    // 0.0, so these extremes carry no meaning before a run has been recorded.
    struct PerformanceStatistics {
        uint32_t totalTriangulations = 0;
        double reservedTime1 = 0.0;
        double reservedTime2 = 0.0;
        double reservedTime3 = 0.0;
        double reservedTime4 = 0.0;
        int32_t reservedCount = 0;
        uint64_t totalPoints = 0;
        uint32_t successfulTriangulations = 0;
        uint32_t totalTriangles = 0;
        double bestQuality = 0.0;
        double worstQuality = 1.0;
        double totalTime = 0.0;
        double maxTime = 0.0;
        double minTime = 1e10;
    };

    using ProgressCallback = std::function<void(double, const std::string&)>;

    // Fixed tolerances shared by all objects. m_epsilon starts at the same 1e-12 but is a
    // per-object field that, per the setConfig note, is set at construction and not redone by
    // setConfig.
    static constexpr double GEOMETRIC_EPSILON = 1e-12;
    static constexpr double ANGLE_EPSILON = 1e-10;
    static constexpr int32_t MAX_SUPER_TRIANGLE_ATTEMPTS = 5;
    static constexpr uint64_t DEFAULT_RESERVE_SIZE = 1000;

    // The thread count and tolerance are worked out when the object is built, and per the
    // setConfig note a later setConfig does not redo that; build a new object when they should
    // follow a new config.
    BrelmOptimizedDelaunayTriangulator();
    explicit BrelmOptimizedDelaunayTriangulator(const BrelmDelaunayConfig& config);
    ~BrelmOptimizedDelaunayTriangulator();

    // Replaces the settings; the thread count and tolerance derived at construction stay.
    void setConfig(const BrelmDelaunayConfig& config);
    // Returns a reference into the object: it reflects later setConfig and setAlgorithm changes
    // and must not outlive the object.
    const BrelmDelaunayConfig& getConfig() const { return m_config; }
    // Writes only the algorithm field of the stored config; every other setting, and the thread
    // count and tolerance, stay as they were.
    void setAlgorithm(BrelmDelaunayAlgorithm algorithm) { m_config.algorithm = algorithm; }
    // Stored only; no run reports progress.
    void setProgressCallback(ProgressCallback callback) { m_progressCallback = std::move(callback); }
    PerformanceStatistics getStatistics() const { return m_statistics; }

    // Twice the signed area of a, b, c: positive counter-clockwise (exact sign).
    double orientation(const BrelmPoint2D& a, const BrelmPoint2D& b, const BrelmPoint2D& c) const;

    // Takes the points by const reference, so the caller's list is never changed; the result is
    // handed back by value.
    BrelmDelaunayResult triangulate2D(const std::vector<BrelmPoint2D>& points);
    // The (x, y) projection of the points.
    BrelmDelaunayResult triangulate2D(const std::vector<BrelmPoint3D>& points);
    // The 3D helpers isPointInCircumsphere and isValidTetrahedron take the point list as an
    // argument. The 2D isPointInCircumcircle and getTriangleVertices take none, so they look
    // vertices up in storage held on the object.
    BrelmDelaunayResult tetrahedralize3D(const std::vector<BrelmPoint3D>& points);
    // Covers the convex hull; constraint segments appear as chains of triangle edges.
    BrelmDelaunayResult constrainedTriangulate2D(const std::vector<BrelmPoint2D>& points,
                                                 const std::vector<BrelmEdge>& constraints);
    BrelmDelaunayResult parallelTriangulate2D(const std::vector<BrelmPoint2D>& points);
    BrelmDelaunayResult gpuTriangulate2D(const std::vector<BrelmPoint2D>& points);

private:
    friend class BrelmDelaunayTestAccess;

    // Edge key: the smaller index in the high half, the larger in the low half.
    using EdgeMap = std::unordered_map<uint64_t, std::vector<int32_t>>;
    struct TriangleQualityEntry {
        double quality = 0.0;
        uint64_t index = 0;
    };

    // Configuration and statistics.
    BrelmDelaunayAlgorithm selectOptimalAlgorithm2D(const std::vector<BrelmPoint2D>& points) const;
    void initializeGeometricPredicates();
    void initializeQualityMetrics();
    void initializeGPUKernels();
    void cleanupGPUResources();
    void executeGPUTriangulation() {}
    void transferPointsToGPU() {}
    void transferResultsFromGPU() {}
    void optimizeTetrahedralizationQuality() {}
    // These take the input point count and the finished result, so they can only run after a
    // triangulation has produced its output.
    void recordRun(uint64_t pointCount, const BrelmDelaunayResult& result);
    void updateStatistics2D(uint64_t pointCount, const BrelmDelaunayResult& result);
    void updateStatistics3D(uint64_t pointCount, const BrelmDelaunayResult& result);

    // Bowyer-Watson in two and three dimensions and their element helpers.
    BrelmDelaunayResult bowyerWatsonTriangulation(const std::vector<BrelmPoint2D>& points);
    BrelmDelaunayResult bowyerWatsonTetrahedralize3D(const std::vector<BrelmPoint3D>& points);
    // createSuperTriangle2D is non-const, unlike the 3D builders, so it may change object state.
    // createSuperTetrahedron3D takes the point list by non-const reference and may change the
    // caller's list; pass a copy when the original must stay as it was.
    BrelmTriangle createSuperTriangle2D(const std::vector<BrelmPoint2D>& points);
    BrelmTriangle createSuperTriangle3D(const std::vector<BrelmPoint3D>& points) const;
    BrelmTetrahedron createSuperTetrahedron3D(std::vector<BrelmPoint3D>& points) const;
    void getTriangleVertices(const BrelmTriangle& triangle, BrelmPoint2D& a, BrelmPoint2D& b, BrelmPoint2D& c) const;
    // Takes only an index and returns a reference, so the vertex comes from storage outside the
    // arguments, and the reference can be invalidated if that storage changes.
    const BrelmPoint2D& resolveVertex(int32_t index) const;
    bool isPointInCircumcircle(const BrelmPoint2D& point, const BrelmTriangle& triangle) const;
    bool isPointInCircumsphere(const BrelmPoint3D& point, const BrelmTetrahedron& tetrahedron,
                               const std::vector<BrelmPoint3D>& points) const;
    bool isValidTriangle(const BrelmTriangle& triangle, const std::vector<BrelmPoint2D>& points) const;
    bool isValidTetrahedron(const BrelmTetrahedron& tetrahedron, const std::vector<BrelmPoint3D>& points) const;
    bool isValidEdge(const BrelmEdge& edge, const std::vector<BrelmEdge>& edges) const;
    bool isValidFace(const BrelmTriangleFace& face, const std::vector<BrelmTriangleFace>& faces) const;
    void addTriangleEdges(const BrelmTriangle& triangle, std::vector<BrelmEdge>& edges) const;
    void addTetrahedronFaces(const BrelmTetrahedron& tetrahedron, std::vector<BrelmTriangleFace>& faces) const;
    void buildPolygonFromBadTriangles(const std::vector<BrelmTriangle>& triangles,
                                      const std::vector<uint64_t>& indices, std::vector<BrelmEdge>& edges) const;
    void removeSuperTriangleElements(std::vector<BrelmTriangle>& triangles, const BrelmTriangle& superTriangle) const;
    void removeSuperTetrahedronElements(std::vector<BrelmTetrahedron>& tetrahedra,
                                        const BrelmTetrahedron& superTetrahedron) const;
    std::vector<BrelmEdge> collectCavityBoundary(const std::vector<BrelmEdge>& edges) const;
    bool orderBoundaryLoop(const std::vector<BrelmEdge>& boundary, std::vector<int32_t>& loop) const;
    void buildTriangleAdjacency(std::vector<BrelmTriangle>& triangles) const;

    // Constrained triangulation.
    bool isPointOnSegment(const BrelmPoint2D& a, const BrelmPoint2D& b, const BrelmPoint2D& p, double tolerance) const;
    bool segmentsIntersect(const BrelmPoint2D& a, const BrelmPoint2D& b, const BrelmPoint2D& c,
                           const BrelmPoint2D& d) const;
    bool isWithinSegmentBox(const BrelmPoint2D& a, const BrelmPoint2D& b, const BrelmPoint2D& p) const;
    std::vector<BrelmEdge> normalizeConstraintEdges(const std::vector<BrelmPoint2D>& points,
                                                    const std::vector<BrelmEdge>& constraints, double epsilon) const;
    void appendSplitEdges(std::vector<BrelmEdge>& edges, int32_t x, int32_t k, int32_t y) const;
    // Both splitting passes take the point and constraint lists by non-const reference, so they
    // may add points and rewrite edges; any index or reference a caller took into either list
    // before the call must be refreshed after it.
    bool splitIntersectingConstraints(std::vector<BrelmPoint2D>& points, std::vector<BrelmEdge>& constraints,
                                      double epsilon, int limit) const;
    bool splitEncroachedConstraints(std::vector<BrelmPoint2D>& points, std::vector<BrelmEdge>& constraints,
                                    double epsilon, double mergeTolerance, int limit) const;
    // Fills an EdgeMap keyed as its alias describes: the edge between vertices 7 and 3 gets key (3
    // << 32) | 7, whichever way round it is given.
    void buildEdgeTriangleMap(const std::vector<BrelmTriangle>& triangles, EdgeMap& map) const;
    static bool edgeMapContains(const EdgeMap& map, int32_t a, int32_t b);
    // The second overload searches a set of 64-bit keys, the form in which
    // restoreDelaunayWithConstraints receives its constrained edges.
    static bool edgeMapContains(const std::set<uint64_t>& set, int32_t a, int32_t b);
    bool findEdgeQuad(int32_t u, int32_t v, const std::vector<BrelmTriangle>& triangles, const EdgeMap& map,
                      const std::vector<BrelmPoint2D>& points, int32_t& t1, int32_t& t2, int32_t& c,
                      int32_t& d) const;
    // Takes the triangle list and the EdgeMap together by non-const reference, so both can change
    // in one call; pass the map that was built from that same list.
    bool replaceDiagonal(int32_t u, int32_t v, int32_t c, int32_t d, int32_t t1, int32_t t2,
                         std::vector<BrelmTriangle>& triangles, EdgeMap& map,
                         const std::vector<BrelmPoint2D>& points) const;
    void recoverConstraintEdges(std::vector<BrelmTriangle>& triangles, const std::vector<BrelmPoint2D>& points,
                                const std::vector<BrelmEdge>& constraints, int flipLimit) const;
    void restoreDelaunayWithConstraints(std::vector<BrelmTriangle>& triangles, const std::vector<BrelmPoint2D>& points,
                                        const std::set<uint64_t>& constrained, int passLimit) const;
    bool isConstraintEdgePresent(const std::vector<BrelmTriangle>& triangles, const std::vector<BrelmPoint2D>& points,
                                 int32_t a, int32_t b, double epsilon) const;

    // Divide and conquer, refused algorithms, regions.
    BrelmDelaunayResult divideAndConquerTriangulation(const std::vector<BrelmPoint2D>& points);
    std::vector<BrelmTriangle> divideConquerRecursive(const std::vector<BrelmPoint2D>& points,
                                                      const std::vector<uint64_t>& indices, uint64_t first,
                                                      uint64_t last);
    void mergeTriangulations(std::vector<BrelmTriangle>& triangles, const std::vector<BrelmPoint2D>& points,
                             const std::vector<uint64_t>& indices, uint64_t first, uint64_t middle, uint64_t last);
    BrelmDelaunayResult flipAlgorithmTriangulation(const std::vector<BrelmPoint2D>& points) const;
    BrelmDelaunayResult sweepLineTriangulation(const std::vector<BrelmPoint2D>& points) const;
    std::vector<std::vector<BrelmPoint2D>> spatialPartition2D(const std::vector<BrelmPoint2D>& points,
                                                              int regionCount) const;
    void mergeRegionalResults(BrelmDelaunayResult& result, const std::vector<BrelmDelaunayResult>& regional);

    // Quality measures and refinement.
    double computeTriangleQuality2D(const BrelmTriangle& triangle) const;
    double computeOverallQuality2D(const std::vector<BrelmTriangle>& triangles, const std::vector<BrelmPoint2D>& points);
    // Unlike the 2D measure this one is const, and its minimum and maximum outputs default to
    // nullptr, so callers may ask for the overall value alone.
    double computeOverallQuality3D(const std::vector<BrelmTetrahedron>& tetrahedra,
                                   const std::vector<BrelmPoint3D>& points, double* minimum = nullptr,
                                   double* maximum = nullptr) const;
    int countLowQualityTriangles(const BrelmDelaunayResult& result, double threshold) const;
    double minimumTriangleQuality(const BrelmDelaunayResult& result) const;
    double inCircleDeterminant(const BrelmPoint2D& a, const BrelmPoint2D& b, const BrelmPoint2D& c,
                               const BrelmPoint2D& d) const;
    bool shouldFlipEdge(const BrelmTriangle& first, const BrelmTriangle& second, const BrelmEdge& edge,
                        const std::vector<BrelmPoint2D>& points) const;
    void flipEdge(BrelmTriangle& first, BrelmTriangle& second, const BrelmEdge& edge) const;
    bool findSharedEdge(const BrelmTriangle& first, const BrelmTriangle& second, BrelmEdge& edge) const;
    // The refinement steps are non-const and take the result by non-const reference, so each may
    // rewrite the result in place and may also change object state.
    void performEdgeFlipping(BrelmDelaunayResult& result);
    void performEdgeInsertion(BrelmDelaunayResult& result);
    void performNodeMovement(BrelmDelaunayResult& result);
    void optimizeTriangulationQuality(BrelmDelaunayResult& result);
    void runRefinementSequence(BrelmDelaunayResult& result);
    std::vector<uint64_t> collectBadTriangleIndices(const BrelmPoint2D& point,
                                                    const std::vector<BrelmTriangle>& triangles) const;
    void removeTrianglesByIndex(std::vector<BrelmTriangle>& triangles, const std::vector<uint64_t>& indices) const;
    bool computeRefinementPoint(const BrelmTriangle& triangle, BrelmDelaunayResult& result, BrelmPoint2D& point);
    bool insertRefinementPoint(BrelmDelaunayResult& result, const BrelmPoint2D& point);
    bool tryDelaunayFlip(int32_t a, int32_t b, std::vector<BrelmTriangle>& triangles, EdgeMap& map,
                         const std::vector<BrelmPoint2D>& points) const;
    bool tryConstraintFlip(int32_t a, int32_t b, int32_t p, int32_t q, std::vector<BrelmTriangle>& triangles,
                           EdgeMap& map, const std::vector<BrelmPoint2D>& points) const;

    BrelmDelaunayConfig m_config;
    PerformanceStatistics m_statistics;
    ProgressCallback m_progressCallback;
    int32_t m_threadCount = 1;
    double m_epsilon = 1e-12;
    double m_minAngleThreshold = 0.3490658503988659;
    double m_maxAngleThreshold = 2.443460952792061;
    double m_maxAspectRatio = 10.0;
    double m_minArea = 1e-12;
    std::vector<BrelmPoint2D> m_superVertices;
    std::vector<BrelmPoint2D> m_points;
    std::vector<BrelmPoint3D> m_points3D;
    bool m_gpuInitialized = false;
};
