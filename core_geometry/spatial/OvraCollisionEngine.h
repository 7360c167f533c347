#pragma once
// Decides, for a list of parts, which pairs touch or overlap. A run narrows all pairs to
// candidates with a space index over the parts' boxes, builds or reuses per-part triangle and
// face caches, and classifies each candidate pair: cheap tests on the caches first, the exact
// geometry kernel where they cannot decide. The pair loop runs on the OpenMP team unless the
// settings ask for a sequential run. One engine serves one run at a time.

#include "OvraCollisionTypes.h"
#include "ovra_core_geometry_export.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class OVRA_CORE_GEOMETRY_EXPORT OvraCollisionEngine
{
public:
    // Called as (done, total) on the thread that called compute, never inside the loop.
    using ProgressCallback = std::function<void(int, int)>;

    // Default settings, zero statistics and a fuzzy tolerance of 0.05.
    OvraCollisionEngine();
    // Default settings and zero statistics; the fuzzy tolerance is kept as given.
    explicit OvraCollisionEngine(double fuzzyTolerance);
    // Fuzzy tolerance = fuzzyScale x sceneDiagonal, never below 0.
    OvraCollisionEngine(const OvraCollisionConfig& config, const OvraSceneStats& stats);
    ~OvraCollisionEngine();

    OvraCollisionEngine(const OvraCollisionEngine&) = delete;
    OvraCollisionEngine& operator=(const OvraCollisionEngine&) = delete;

    // Replaces settings and statistics as the constructor does and drops the triangle cache
    // (the face caches and the index stay until rebuilt).
    void setStrategy(const OvraCollisionConfig& config, const OvraSceneStats& stats);
    void setFuzzyTolerance(double tolerance);
    double fuzzyTolerance() const { return m_fuzzyTolerance; }
    const OvraCollisionConfig& config() const { return m_config; }
    const OvraSceneStats& sceneStats() const { return m_sceneStats; }
    OvraCollisionMetrics lastMetrics() const { return m_lastMetrics; }

    // The pairs (first index below second) that are not Clear, in candidate order. Fewer than
    // two parts give nothing and leave the metrics alone. Caches are reused while
    // enableCache is set and their entry count equals the part count: a caller that changes
    // the parts but not their number calls setStrategy first (or uses a fresh engine). The
    // candidate pairs are found again only when a part's box or volume changed.
    std::vector<OvraCollisionResult> compute(const std::vector<OvraModelPart>& parts,
                                             const ProgressCallback& progress = ProgressCallback(),
                                             OvraCollisionMetrics* metrics = nullptr);
    // Parts "Part_0", "Part_1", ... made with OvraModelPart::fromShape, null shapes included.
    std::vector<OvraCollisionResult> computeFromShapes(const std::vector<TopoDS_Shape>& shapes,
                                                       const ProgressCallback& progress = ProgressCallback(),
                                                       OvraCollisionMetrics* metrics = nullptr);

    // The broad-phase indexes and per-part caches (defined inside the library).
    struct SpaceIndexBase;
    struct GridIndex;
    struct OctreeIndex;
    struct RTreeIndex;
    struct LBVHIndex;
    struct TriBVH;
    struct FaceBVH;
    struct FaceOctree;

private:
    friend struct OvraCollisionEngineInspector;

    using PairList = std::vector<std::pair<int, int>>;

    // Tolerances of a run.
    double pairTolerance() const;
    double contactTolerance() const;
    // How far apart two parts may be and still have to reach the narrow phase's decision.
    double reachTolerance() const;

    // The candidate pairs of a run in the order they are classified: the index's pairs (all
    // pairs without one) and, with OverlapFirst, the largest box overlap first.
    PairList orderedCandidates(const std::vector<OvraModelPart>& parts);
    void buildSpaceIndex(const std::vector<OvraModelPart>& parts);
    PairList generateCandidatePairs(const std::vector<OvraModelPart>& parts);

    void buildMeshBVHCache(const std::vector<OvraModelPart>& parts);
    void buildFaceBVHCache(const std::vector<OvraModelPart>& parts);
    void buildFaceOctreeCache(const std::vector<OvraModelPart>& parts);

    bool triBVHPossibleOverlap(int i, int j, double tol) const;
    bool triBVHIntersect(int i, int j, double eps) const;
    bool triBVHDistance(int i, int j, double eps, double& distance, bool& touching) const;
    // The mesh fine phase's verdict: do triangles of the two parts cross or come within eps?
    // Unknown without usable caches or once bvhMaxIterations node pairs were met.
    enum class MeshContact { Unknown, Touching, Apart };
    MeshContact triBVHTouching(int i, int j, double eps) const;
    bool triOctreeIntersect(int i, int j, double eps, double& distance, bool& touching) const;
    bool faceBVHPossibleOverlap(int i, int j, double tol, std::vector<std::pair<int, int>>& facePairs) const;
    bool faceOctreePossibleOverlap(int i, int j, double tol, std::vector<std::pair<int, int>>& facePairs) const;
    // The slack a mesh test adds for the distance between the parts' meshes and their exact
    // surfaces (0 when either part has no triangle cache).
    double meshSlack(int i, int j) const;

    OvraCollisionResult processPair(int i, int j, const std::vector<OvraModelPart>& parts, double pairTol,
                                    std::atomic<std::int32_t>* failures) const;
    // Every Clear verdict past the box check goes through here: a part that lies inside the
    // other is an intersection even when no triangles cross.
    void settleClear(OvraCollisionResult& result, const std::vector<OvraModelPart>& parts) const;
    // The common part of the pair, measured as the settings ask; false when the Boolean gave
    // nothing.
    bool measureCommon(OvraCollisionResult& result, const std::vector<OvraModelPart>& parts) const;

    double m_fuzzyTolerance = 0.05;
    OvraCollisionConfig m_config;
    OvraSceneStats m_sceneStats;
    std::unique_ptr<SpaceIndexBase> m_spaceIndex;
    OvraCollisionMetrics m_lastMetrics;
    std::vector<std::shared_ptr<TriBVH>> m_triCache;
    std::vector<std::shared_ptr<FaceBVH>> m_faceBVHCache;
    std::vector<std::shared_ptr<FaceOctree>> m_faceOctreeCache;
    // The last run's candidates and the part boxes and volumes they were found for.
    PairList m_candidates;
    std::vector<double> m_candidateKey;
    bool m_candidatesValid = false;
};
