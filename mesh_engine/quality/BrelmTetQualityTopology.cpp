// Tetrahedral optimiser: strategies that add or remove nodes and elements (node insertion,
// node removal by collapse, sliver elimination).
#include "BrelmTetrahedralQualityOptimizer.h"

#include "BrelmMesh.h"
#include "BrelmTetWorkMesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

using brelm_internal::TetCorners;
using brelm_internal::TetWorkMesh;

namespace {

// Tetrahedra are picked for insertion and their circumcentres inserted below this quality.
constexpr double kInsertionQuality = 0.3;

BrelmPoint3D centroid(const TetCorners& c)
{
    // The mean of the four corners.
    return BrelmPoint3D((c[0].getX() + c[1].getX() + c[2].getX() + c[3].getX()) * 0.25,
                        (c[0].getY() + c[1].getY() + c[2].getY() + c[3].getY()) * 0.25,
                        (c[0].getZ() + c[1].getZ() + c[2].getZ() + c[3].getZ()) * 0.25);
}

// Collapses interior node `removed` into the neighbour whose rewritten tetrahedra have the
// best smallest quality, the neighbour staying where it is; false when no neighbour keeps
// every rewritten tetrahedron positive.
bool collapseIntoBestNeighbour(TetWorkMesh& work, int removed, std::vector<int>& scratch)
{
    work.neighbours(removed, scratch);
    int best = -1;
    double bestQuality = -1.0;
    for (int kept : scratch) {
        double quality = 0.0;
        // Only neighbours that evaluateCollapse accepts are counted. On a tie the first one found
        // is kept, since a later one must be strictly better.
        if (work.evaluateCollapse(removed, kept, work.position(kept), &quality) && quality > bestQuality) {
            best = kept;
            bestQuality = quality;
        }
    }
    if (best < 0)
        return false;
    // The removed node merges into the best neighbour, which stays at its own position.
    work.collapse(removed, best, work.position(best));
    return true;
}

// A sliver's repair: collapse of its shortest edge, else the best single-corner move to its
// centroid, else a split at its centroid when it is very stretched.
bool eliminateSliver(TetWorkMesh& work, const BrelmTetrahedralQualityOptimizer::TetrahedronInfo& entry)
{
    // The tetrahedron is found in the work mesh by element id; one that an earlier repair has
    // already removed is skipped.
    const int t = work.findTet(entry.elementId);
    if (t < 0 || !work.tet(t).alive)
        return false;
    const double aspect = brelm_internal::tetAspectRatio(entry.vertices);
    const double volume = std::fabs(brelm_internal::tetJacobian(entry.vertices)) / 6.0;
    // Only stretched tetrahedra that still have volume are repaired: aspect ratio of at least 10
    // and volume of at least 1e-12. A candidate with aspect ratio 8 is left alone even when
    // maxAspectRatio is 5.
    if (aspect < 10.0 || volume < 1e-12)
        return false;

    const std::array<int, 4> v = work.tet(t).v;
    // Same edge order as the first two columns of kTetEdgeTable.
    static const int pairs[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
    int shortest = -1;
    double shortestLength = std::numeric_limits<double>::max();
    for (int e = 0; e < 6; ++e) {
        const double length = work.position(v[static_cast<size_t>(pairs[e][0])])
                                  .distanceTo(work.position(v[static_cast<size_t>(pairs[e][1])]));
        if (length < shortestLength) {
            shortestLength = length;
            shortest = e;
        }
    }
    if (shortest >= 0) {
        const int a = v[static_cast<size_t>(pairs[shortest][0])];
        const int b = v[static_cast<size_t>(pairs[shortest][1])];
        const bool boundaryA = work.node(a).boundary;
        const bool boundaryB = work.node(b).boundary;
        // A boundary end is the one kept, in place; two boundary ends are never collapsed.
        if (!(boundaryA && boundaryB)) {
            const int removed = boundaryA ? b : a;
            const int kept = boundaryA ? a : b;
            // With no boundary end, both nodes merge at the edge midpoint; with one boundary end,
            // the merged node sits at the boundary node's place.
            const BrelmPoint3D position = (boundaryA || boundaryB)
                                              ? work.position(kept)
                                              : work.position(a).midpointTo(work.position(b));
            // If the collapse is rejected, the corner move below is tried instead.
            if (work.evaluateCollapse(removed, kept, position, nullptr)) {
                work.collapse(removed, kept, position);
                return true;
            }
        }
    }

    // The target is the centroid of the cached corners, not of the current work positions.
    const BrelmPoint3D target = centroid(entry.vertices);
    int bestCorner = -1;
    double bestGain = 0.0;
    for (int k = 0; k < 4; ++k) {
        const int n = v[static_cast<size_t>(k)];
        if (work.node(n).boundary || !work.canMove(n, target))
            continue;
        TetCorners moved = entry.vertices;
        moved[static_cast<size_t>(k)] = target;
        // The gain is measured on the cached corners with one of them replaced: a quality rising
        // from 0.15 to 0.3 gains 0.15.
        const double gain = brelm_internal::tetCompositeQuality(moved) - entry.quality;
        if (gain > bestGain) {
            bestGain = gain;
            bestCorner = k;
        }
    }
    // A corner move must gain more than 0.1 in composite quality to be taken.
    if (bestCorner >= 0 && bestGain > 0.1) {
        work.move(v[static_cast<size_t>(bestCorner)], target);
        return true;
    }
    // A split is tried only when the aspect ratio is above 50, at the centroid of the
    // tetrahedron's current corners.
    if (aspect > 50.0)
        return work.insertPoint(centroid(work.corners(t)), t) >= 0;
    return false;
}

} // namespace

std::int32_t BrelmTetrahedralQualityOptimizer::performNodeInsertion(
    BrelmMesh* mesh, const BrelmTetrahedralOptimizationParameters& parameters)
{
    if (!mesh)
        return 0;
    std::int32_t inserted = 0;
    if (parameters.enableNodeInsertion) {
        TetWorkMesh work(*mesh);
        // Circumcentres of the poor tetrahedra, each walked to from the tetrahedron it came from.
        std::vector<std::pair<BrelmPoint3D, std::array<int, 4>>> points;
        // All circumcentres are gathered before any insertion, so tetrahedra created in this run
        // are never picked.
        for (int t = 0; t < work.tetCount(); ++t)
            if (work.tet(t).quality < kInsertionQuality)
                points.emplace_back(brelm_internal::tetCircumcenter(work.corners(t)), work.tet(t).v);
        int start = 0;
        for (const auto& point : points) {
            // The walk starts from any tetrahedron that still holds one of the source's corners.
            // If none is found, the previous start (0 at first) is reused.
            for (int n : point.second) {
                if (!work.tetsOf(n).empty()) {
                    start = work.tetsOf(n).front();
                    break;
                }
            }
            // Only insertions that insertPoint reports as successful are counted.
            if (work.insertPoint(point.first, start) >= 0)
                ++inserted;
        }
        work.commit(*mesh);
    }
    invalidateCache();
    return inserted;
}

std::int32_t BrelmTetrahedralQualityOptimizer::performNodeRemoval(
    BrelmMesh* mesh, const BrelmTetrahedralOptimizationParameters& parameters)
{
    if (!mesh)
        return 0;
    std::int32_t removed = 0;
    if (parameters.enableNodeRemoval) {
        TetWorkMesh work(*mesh);
        std::vector<int> candidates;
        for (int n = 0; n < work.nodeCount(); ++n) {
            // Boundary nodes and nodes with no tetrahedra are never candidates.
            if (work.node(n).boundary || work.tetsOf(n).empty())
                continue;
            double worst = std::numeric_limits<double>::max();
            for (int t : work.tetsOf(n))
                worst = std::min(worst, work.tet(t).quality);
            // A node is a candidate when its worst incident quality is below
            // removalQualityThreshold, as a worst quality of 0.15 is below a threshold of 0.2.
            if (parameters.removalQualityThreshold > worst)
                candidates.push_back(n);
        }
        std::vector<int> scratch;
        // Candidates are tried in index order against the mesh that earlier collapses have left;
        // one already marked removed is skipped.
        for (int n : candidates)
            if (!work.node(n).removed && collapseIntoBestNeighbour(work, n, scratch))
                ++removed;
        work.commit(*mesh);
    }
    invalidateCache();
    return removed;
}

std::int32_t BrelmTetrahedralQualityOptimizer::eliminateSliverTetrahedra(
    BrelmMesh* mesh, const BrelmTetrahedralOptimizationParameters& parameters)
{
    if (!mesh)
        return 0;
    // Candidates come from the mesh as it is now.
    invalidateCache();
    buildCache(mesh);
    std::vector<const TetrahedronInfo*> candidates;
    // Candidates point into m_tetrahedronCache, which is not touched again until the
    // invalidateCache at the end, so the pointers stay valid through the repairs.
    for (const TetrahedronInfo& info : m_tetrahedronCache)
        if (brelm_internal::tetAspectRatio(info.vertices) > parameters.maxAspectRatio)
            candidates.push_back(&info);
    std::int32_t repaired = 0;
    // With no candidates, nothing is written back to the mesh.
    if (!candidates.empty()) {
        TetWorkMesh work(*mesh);
        for (const TetrahedronInfo* info : candidates)
            if (eliminateSliver(work, *info))
                ++repaired;
        work.commit(*mesh);
    }
    invalidateCache();
    return repaired;
}
