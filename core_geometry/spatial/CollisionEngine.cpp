// The collision engine's run: broad phase, caches, and the classification of each pair.

#include "CollisionIndex.h"
#include "CollisionMeshCache.h"
#include "SolidPointTest.h"

#include <BRepAlgoAPI_Common.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <Standard_Failure.hxx>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>

#ifdef _OPENMP
#include <omp.h>
#endif

namespace {

using Clock = std::chrono::high_resolution_clock;

// Elapsed wall time in seconds since start; it times each phase and also checks the run's time
// budget, which counts from the start of compute.
double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The fuzzy tolerance scales with the scene, clamped at zero, so a negative scale or diagonal
// gives zero. For example, fuzzyScale 1e-4 and diagonal 500 give 0.05.
double FuzzyFrom(const OvraCollisionConfig& config, const OvraSceneStats& stats)
{
    return std::max(config.fuzzyScale * stats.sceneDiagonal, 0.0);
}

// Product of the overlaps of the two boxes' extents, each box enlarged by tol.
double OverlapEstimate(const Bnd_Box& a, const Bnd_Box& b, double tol)
{
    // A void box contributes nothing. For a = [0,1] and b = [1.2,2.2] on one axis with tol 0.1,
    // the boxes grow to [-0.1,1.1] and [1.1,2.3], so that axis overlaps by 0 and the whole product
    // is 0. A pair that overlaps on two axes but only touches on the third therefore sorts with
    // the disjoint ones.
    if (a.IsVoid() || b.IsVoid())
        return 0.0;
    Bnd_Box ea = a;
    Bnd_Box eb = b;
    ea.Enlarge(tol);
    eb.Enlarge(tol);
    double a0[3], a1[3], b0[3], b1[3];
    ea.Get(a0[0], a0[1], a0[2], a1[0], a1[1], a1[2]);
    eb.Get(b0[0], b0[1], b0[2], b1[0], b1[1], b1[2]);
    double product = 1.0;
    for (int k = 0; k < 3; ++k)
        product *= std::max(0.0, std::min(a1[k], b1[k]) - std::max(a0[k], b0[k]));
    return product;
}

// True when inner lies inside outer widened by slack on every side. A void box on either side
// never counts as nested.
bool BoxWithin(const Bnd_Box& inner, const Bnd_Box& outer, double slack)
{
    if (inner.IsVoid() || outer.IsVoid())
        return false;
    double i0[3], i1[3], o0[3], o1[3];
    inner.Get(i0[0], i0[1], i0[2], i1[0], i1[1], i1[2]);
    outer.Get(o0[0], o0[1], o0[2], o1[0], o1[1], o1[2]);
    for (int k = 0; k < 3; ++k)
        if (i0[k] < o0[k] - slack || i1[k] > o1[k] + slack)
            return false;
    return true;
}

// Everything of the parts that the candidate list depends on: each part's box (a marker for a
// void one) and volume.
std::vector<double> BroadPhaseKey(const std::vector<OvraModelPart>& parts)
{
    // Each part adds 8 values: a void flag, the six box bounds (all zero for a void box) and the
    // volume. The keys are compared with ==, so any change in the part count, a bound or a volume,
    // however small, forces a new candidate list.
    std::vector<double> key;
    key.reserve(parts.size() * 8);
    for (const OvraModelPart& part : parts) {
        double e[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
        const bool isVoid = part.box.IsVoid();
        if (!isVoid)
            part.box.Get(e[0], e[1], e[2], e[3], e[4], e[5]);
        key.push_back(isVoid ? 1.0 : 0.0);
        key.insert(key.end(), e, e + 6);
        key.push_back(part.volume);
    }
    return key;
}

} // namespace

// An absolute tolerance of 0.05. The config and scene stats keep their default values here.
OvraCollisionEngine::OvraCollisionEngine() : m_fuzzyTolerance(0.05) {}

OvraCollisionEngine::OvraCollisionEngine(double fuzzyTolerance) : m_fuzzyTolerance(fuzzyTolerance) {}

OvraCollisionEngine::OvraCollisionEngine(const OvraCollisionConfig& config, const OvraSceneStats& stats)
    : m_fuzzyTolerance(FuzzyFrom(config, stats)), m_config(config), m_sceneStats(stats)
{
}

OvraCollisionEngine::~OvraCollisionEngine() = default;

// The deflection and tolerances depend on config and stats, so the triangle cache is dropped and
// the candidates are marked stale. The face caches are left as they are. compute rebuilds them
// only when caching is off or their size differs from the part count.
void OvraCollisionEngine::setStrategy(const OvraCollisionConfig& config, const OvraSceneStats& stats)
{
    m_config = config;
    m_sceneStats = stats;
    m_fuzzyTolerance = FuzzyFrom(config, stats);
    m_triCache.clear();
    m_candidatesValid = false;
}

// Negative values clamp to zero. The candidates go stale because the pair tolerance feeds the
// OverlapFirst ordering.
void OvraCollisionEngine::setFuzzyTolerance(double tolerance)
{
    m_fuzzyTolerance = std::max(tolerance, 0.0);
    m_candidatesValid = false;
}

double OvraCollisionEngine::pairTolerance() const
{
    // The larger of the shell inflation (scaled by the scene diagonal) and the fuzzy tolerance. It
    // orders candidates and is passed to each processPair call.
    return std::max(m_config.shellInflation * m_sceneStats.sceneDiagonal, m_fuzzyTolerance);
}

double OvraCollisionEngine::contactTolerance() const
{
    // The 1e-7 floor means that with a zero fuzzy tolerance, parts that meet exactly still count
    // as in contact.
    return std::max(m_fuzzyTolerance, 1e-7);
}

double OvraCollisionEngine::reachTolerance() const
{
    // The same reach that processPair computes for its box test.
    return std::max(pairTolerance(), contactTolerance());
}

std::vector<OvraCollisionResult> OvraCollisionEngine::computeFromShapes(const std::vector<TopoDS_Shape>& shapes,
                                                                        const ProgressCallback& progress,
                                                                        OvraCollisionMetrics* metrics)
{
    // Results index back into shapes, because parts are built in the same order and named Part_0,
    // Part_1, and so on.
    std::vector<OvraModelPart> parts;
    parts.reserve(shapes.size());
    for (std::size_t i = 0; i < shapes.size(); ++i)
        parts.push_back(OvraModelPart::fromShape(shapes[i], "Part_" + std::to_string(i)));
    return compute(parts, progress, metrics);
}

std::vector<OvraCollisionResult> OvraCollisionEngine::compute(const std::vector<OvraModelPart>& parts,
                                                              const ProgressCallback& progress,
                                                              OvraCollisionMetrics* metrics)
{
    std::vector<OvraCollisionResult> results;
    // With fewer than two parts, neither m_lastMetrics nor *metrics is touched.
    if (parts.size() < 2)
        return results;
    const Clock::time_point start = Clock::now();
    OvraCollisionMetrics run;
    run.partCount = static_cast<std::int32_t>(parts.size());

    // Broad phase, with the candidates in the order the pairs are classified. The candidates
    // depend only on the parts' boxes and volumes under the engine's settings: while those are
    // the same as in the last run, its list is used again.
    Clock::time_point phase = Clock::now();
    const std::vector<double> broadKey = BroadPhaseKey(parts);
    // The key does not hold the config. Settings changes invalidate the list through
    // m_candidatesValid instead.
    const bool reuse = m_config.enableCache && m_candidatesValid && broadKey == m_candidateKey;
    if (!reuse) {
        // The flag is cleared before the rebuild, so if orderedCandidates throws, the next run
        // rebuilds rather than reusing an old list.
        m_candidatesValid = false;
        m_candidates = orderedCandidates(parts);
        m_candidateKey = broadKey;
        m_candidatesValid = true;
    }
    const PairList& candidates = m_candidates;
    run.candidatePairs = static_cast<std::int32_t>(candidates.size());
    run.broadPhaseSeconds = SecondsSince(phase);

    // Caches.
    phase = Clock::now();
    // Only the cache size is compared. With caching on, a cache built for different parts of the
    // same count is reused as is.
    if (m_config.midPhase == MidPhaseType::FaceBVH) {
        if (!(m_config.enableCache && m_faceBVHCache.size() == parts.size()))
            buildFaceBVHCache(parts);
    } else if (m_config.midPhase == MidPhaseType::FaceOctree) {
        if (!(m_config.enableCache && m_faceOctreeCache.size() == parts.size()))
            buildFaceOctreeCache(parts);
    } else if (!(m_config.enableCache && m_triCache.size() == parts.size())) {
        buildMeshBVHCache(parts);
    }
    run.cacheSeconds = SecondsSince(phase);

    const double pairTol = pairTolerance();
#ifdef _OPENMP
    run.threadCount = omp_get_max_threads();
#endif
    run.deflectionUsed = m_config.lodCoarseDeflection;
    // Atomic because the parallel path may count kernel failures from several threads at once.
    std::atomic<std::int32_t> failures{0};

    // Narrow phase.
    phase = Clock::now();
    const auto n = static_cast<std::int64_t>(candidates.size());
    std::int64_t evaluated = n;
    // A time budget or strict mode forces a serial pass in candidate order. For example, with a 2
    // s budget where the broad phase and caches took 0.5 s, if the clock reaches 2 s before pair
    // 120, evaluated becomes 120 and later pairs stay unclassified. Progress is then reported once
    // as complete.
    if (m_config.timeBudgetSeconds > 0.0 || m_config.strictMode) {
        for (std::int64_t k = 0; k < n; ++k) {
            if (m_config.timeBudgetSeconds > 0.0 && SecondsSince(start) >= m_config.timeBudgetSeconds) {
                run.timedOut = true;
                evaluated = k;
                if (progress)
                    progress(static_cast<int>(n), static_cast<int>(n));
                break;
            }
            OvraCollisionResult result =
                processPair(candidates[k].first, candidates[k].second, parts, pairTol, &failures);
            if (result.state != OvraCollisionResult::Clear)
                results.push_back(std::move(result));
            if (progress)
                progress(static_cast<int>(k + 1), static_cast<int>(n));
        }
    } else {
        // Each pair writes only its own slot, so no locking is needed. Collecting the slots
        // afterwards keeps results in candidate order, like the serial path. Progress is reported
        // from the calling thread only after every pair is done.
        std::vector<OvraCollisionResult> slots(static_cast<std::size_t>(n));
#pragma omp parallel for schedule(dynamic, 1)
        for (std::int64_t k = 0; k < n; ++k)
            slots[k] = processPair(candidates[k].first, candidates[k].second, parts, pairTol, &failures);
        for (std::int64_t k = 0; k < n; ++k) {
            if (slots[k].state != OvraCollisionResult::Clear)
                results.push_back(std::move(slots[k]));
            if (progress)
                progress(static_cast<int>(k + 1), static_cast<int>(n));
        }
    }
    run.narrowPhaseSeconds = SecondsSince(phase);

    run.kernelFailures = failures.load();
    run.evaluatedPairs = static_cast<std::int32_t>(evaluated);
    run.collisionCount = static_cast<std::int32_t>(results.size());
    run.seconds = SecondsSince(start);
    m_lastMetrics = run;
    if (metrics)
        *metrics = run;
    return results;
}

OvraCollisionEngine::PairList OvraCollisionEngine::orderedCandidates(const std::vector<OvraModelPart>& parts)
{
    const int partCount = static_cast<int>(parts.size());
    PairList candidates;
    // The spatial index is used only outside strict mode, with an index type set and more than 10
    // parts. An empty index result, even a correct one, falls back to all pairs.
    if (!m_config.strictMode && m_config.spaceIndex != SpaceIndexType::None && parts.size() > 10) {
        buildSpaceIndex(parts);
        candidates = generateCandidatePairs(parts);
    }
    if (candidates.empty()) {
        // All n(n-1)/2 pairs with i < j. For example, 5 parts give the 10 pairs (0,1) through
        // (3,4).
        candidates.reserve(static_cast<std::size_t>(partCount) * (partCount - 1) / 2);
        for (int i = 0; i < partCount; ++i)
            for (int j = i + 1; j < partCount; ++j)
                candidates.emplace_back(i, j);
    }
    // Pairs are sorted by estimated overlap, largest first. Ties fall back to ascending index
    // pairs, so the order is the same on every run.
    if (m_config.priority == CollisionPriority::OverlapFirst) {
        const double pairTol = pairTolerance();
        std::vector<std::pair<double, std::pair<int, int>>> keyed;
        keyed.reserve(candidates.size());
        for (const auto& pair : candidates)
            keyed.emplace_back(OverlapEstimate(parts[pair.first].box, parts[pair.second].box, pairTol), pair);
        std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
            return a.first > b.first || (a.first == b.first && a.second < b.second);
        });
        for (std::size_t k = 0; k < keyed.size(); ++k)
            candidates[k] = keyed[k].second;
    }
    return candidates;
}

OvraCollisionResult OvraCollisionEngine::processPair(int i, int j, const std::vector<OvraModelPart>& parts,
                                                     double pairTol, std::atomic<std::int32_t>* failures) const
{
    OvraCollisionResult result;
    result.firstIndex = i;
    result.secondIndex = j;
    result.minDistance = std::numeric_limits<double>::infinity();

    const double contactTol = contactTolerance();
    // Nothing that the narrow phase would call touching may drop out before it decides.
    const double reach = std::max(pairTol, contactTol);
    // zeroDistance also overwrites a measured distance with 0.
    const auto markTouching = [&result](bool zeroDistance) {
        result.state = OvraCollisionResult::Intersect;
        result.withinTolerance = true;
        if (zeroDistance)
            result.minDistance = 0.0;
    };

    try {
        // The result is returned unclassified, with an infinite distance.
        if (parts[i].box.IsVoid() || parts[j].box.IsVoid())
            return result;
        Bnd_Box boxA = parts[i].box;
        Bnd_Box boxB = parts[j].box;
        // Both boxes grow by reach, so boxes up to 2 × reach apart still go on. For example, with
        // reach 0.1, a gap of 0.15 passes.
        boxA.Enlarge(reach);
        boxB.Enlarge(reach);
        if (boxA.IsOut(boxB))
            return result;

        switch (m_config.midPhase) {
        case MidPhaseType::TriBVHDistance:
            // Even when the triangles cannot come within reach plus the meshing slack, settleClear
            // can still mark nested parts as Intersect. Otherwise the pair goes on to the later
            // phases.
            if (!triBVHPossibleOverlap(i, j, reach + meshSlack(i, j))) {
                settleClear(result, parts);
                return result;
            }
            break;
        case MidPhaseType::TriOctree: {
            double distance = 0.0;
            bool touching = false;
            // A true return decides the pair. A touching pair becomes Intersect with distance 0.
            // Any other decided pair is clear unless it is nested. A false return passes the pair
            // on to the later phases.
            if (triOctreeIntersect(i, j, contactTol, distance, touching)) {
                result.minDistance = distance;
                if (touching)
                    markTouching(true);
                else
                    settleClear(result, parts);
                return result;
            }
            break;
        }
        case MidPhaseType::FaceBVH:
        case MidPhaseType::FaceOctree: {
            const bool bvh = m_config.midPhase == MidPhaseType::FaceBVH;
            const std::size_t size = bvh ? m_faceBVHCache.size() : m_faceOctreeCache.size();
            // A face check is possible only when both indices lie inside the cache and both
            // entries exist. Otherwise the triangle hierarchy check is used.
            const bool held = static_cast<std::size_t>(std::max(i, j)) < size
                              && (bvh ? (m_faceBVHCache[i] && m_faceBVHCache[j])
                                      : (m_faceOctreeCache[i] && m_faceOctreeCache[j]));
            bool possible = false;
            if (!held) {
                possible = triBVHPossibleOverlap(i, j, reach + meshSlack(i, j));
            } else {
                std::vector<std::pair<int, int>> facePairs;
                possible = bvh ? faceBVHPossibleOverlap(i, j, reach, facePairs)
                               : faceOctreePossibleOverlap(i, j, reach, facePairs);
            }
            if (!possible) {
                settleClear(result, parts);
                return result;
            }
            break;
        }
        default:
            break;
        }

        if (m_config.finePhase == FinePhaseType::MeshBoolean) {
            // A yes or no is all the verdict needs: the walk stops at the first triangle pair
            // that crosses or comes within the contact tolerance, and never measures how far
            // apart parts that do not touch are.
            const MeshContact contact = triBVHTouching(i, j, contactTol);
            // Any answer other than Touching or Apart goes on to the exact phase.
            if (contact == MeshContact::Touching) {
                markTouching(true);
                return result;
            }
            if (contact == MeshContact::Apart) {
                settleClear(result, parts);
                return result;
            }
        }

        // Exact phase.
        BRepExtrema_DistShapeShape extrema(parts[i].shape, parts[j].shape);
        // If the distance computation fails, minDistance stays infinite.
        if (extrema.IsDone()) {
            result.minDistance = extrema.Value();
            result.withinTolerance = extrema.Value() <= contactTol;
            if (extrema.NbSolution() >= 1) {
                result.closestPointA = extrema.PointOnShape1(1);
                result.closestPointB = extrema.PointOnShape2(1);
            }
        }
        // Beyond the contact tolerance, only nesting can still make the pair Intersect.
        if (!result.withinTolerance) {
            settleClear(result, parts);
            return result;
        }
        // Under ExactBoolean, a pair within tolerance is Intersect only if the common can be
        // built, and otherwise it falls back to the nesting test. Under other fine phases, contact
        // within tolerance alone is Intersect, with no overlap volume.
        if (m_config.finePhase == FinePhaseType::ExactBoolean) {
            if (!measureCommon(result, parts))
                settleClear(result, parts);
            return result;
        }
        result.state = OvraCollisionResult::Intersect;
    } catch (...) {
        // A kernel failure leaves the pair as far as it got.
        if (failures)
            failures->fetch_add(1);
    }
    return result;
}

bool OvraCollisionEngine::measureCommon(OvraCollisionResult& result, const std::vector<OvraModelPart>& parts) const
{
    // A part with a face made of triangles alone (a mesh import) has no common part the kernel
    // can build, and its Boolean would crash on it: the pair is left as a failed common is.
    if (OvraSolidPoint::HasFaceWithoutSurface(parts[result.firstIndex].shape)
        || OvraSolidPoint::HasFaceWithoutSurface(parts[result.secondIndex].shape))
        return false;
    // The parts are combined in firstIndex-then-secondIndex order, with the engine's fuzzy
    // tolerance. Strict mode runs the Boolean on one thread.
    BRepAlgoAPI_Common common;
    TopTools_ListOfShape arguments;
    TopTools_ListOfShape tools;
    arguments.Append(parts[result.firstIndex].shape);
    tools.Append(parts[result.secondIndex].shape);
    common.SetArguments(arguments);
    common.SetTools(tools);
    common.SetFuzzyValue(m_fuzzyTolerance);
    common.SetRunParallel(!m_config.strictMode);
    common.Build();
    // Only a null shape counts as failure. A non-null common with no solid still makes the pair
    // Intersect.
    if (!common.IsDone() || common.Shape().IsNull())
        return false;
    const TopoDS_Shape shape = common.Shape();
    if (m_config.computeOverlapVolume) {
        GProp_GProps props;
        // Mass of the volume properties is the volume at unit density.
        BRepGProp::VolumeProperties(shape, props, Standard_False, Standard_False, Standard_False);
        result.overlapVolume = props.Mass();
    }
    if (m_config.computeOverlapShape)
        result.overlapShape = shape;
    result.state = OvraCollisionResult::Intersect;
    return true;
}

void OvraCollisionEngine::settleClear(OvraCollisionResult& result, const std::vector<OvraModelPart>& parts) const
{
    const OvraModelPart& a = parts[result.firstIndex];
    const OvraModelPart& b = parts[result.secondIndex];
    const double tol = contactTolerance();
    // Boxes built from triangulations may stand out of the exact shape by the meshing
    // deflection: a little slack keeps every nested pair in view; a wrong guess only costs a
    // point classification.
    const double slack = 2.0 * std::max(tol, meshSlack(result.firstIndex, result.secondIndex));
    bool nested = false;
    // B inside A is tried first. A inside B is tried only if that fails.
    if (BoxWithin(b.box, a.box, slack))
        nested = OvraSolidPoint::FirstVertexInside(b.shape, a.shape, tol, true);
    if (!nested && BoxWithin(a.box, b.box, slack))
        nested = OvraSolidPoint::FirstVertexInside(a.shape, b.shape, tol, true);
    if (!nested)
        return;
    // A nested pair is Intersect at distance 0 even when no common is measured. A failed
    // measureCommon leaves it that way.
    result.state = OvraCollisionResult::Intersect;
    result.withinTolerance = true;
    result.minDistance = 0.0;
    if (m_config.finePhase == FinePhaseType::ExactBoolean)
        measureCommon(result, parts);
}
