// Tetrahedral optimiser: smoothing (Laplacian blended with a quality-weighted centroid) and
// edge swapping (3-2 flips).
#include "BrelmTetrahedralQualityOptimizer.h"

#include "BrelmMesh.h"
#include "BrelmTetWorkMesh.h"

#include <algorithm>
#include <cmath>

using brelm_internal::TetWorkMesh;

namespace {

// The neighbours of every node, laid out once: smoothing moves nodes but never changes
// which tetrahedra they share.
struct NeighbourRows {
    // Node n's neighbours are nodes[start[n]] up to nodes[start[n + 1]]. If node 0 has three
    // neighbours and node 1 has two, start is {0, 3, 5}.
    std::vector<int> start;
    std::vector<int> nodes;

    explicit NeighbourRows(const TetWorkMesh& work)
    {
        // One entry more than the node count, so the end of the last row is stored too.
        start.assign(static_cast<size_t>(work.nodeCount()) + 1, 0);
        std::vector<int> scratch;
        for (int n = 0; n < work.nodeCount(); ++n) {
            work.neighbours(n, scratch);
            nodes.insert(nodes.end(), scratch.begin(), scratch.end());
            start[static_cast<size_t>(n) + 1] = static_cast<int>(nodes.size());
        }
    }
    const int* begin(int n) const { return nodes.data() + start[static_cast<size_t>(n)]; }
    const int* end(int n) const { return nodes.data() + start[static_cast<size_t>(n) + 1]; }
};

BrelmPoint3D laplacianPosition(const TetWorkMesh& work, int n, const NeighbourRows& rows)
{
    // A node with no neighbours stays where it is.
    if (rows.begin(n) == rows.end(n))
        return work.position(n);
    double x = 0.0, y = 0.0, z = 0.0;
    for (const int* m = rows.begin(n); m != rows.end(n); ++m) {
        const BrelmPoint3D& p = work.position(*m);
        x += p.getX();
        y += p.getY();
        z += p.getZ();
    }
    const double count = static_cast<double>(rows.end(n) - rows.begin(n));
    return BrelmPoint3D(x / count, y / count, z / count);
}

// Centroids of the tetrahedra around n, a worse tetrahedron pulling harder.
BrelmPoint3D qualityWeightedPosition(const TetWorkMesh& work, int n, const BrelmPoint3D& laplacian)
{
    double x = 0.0, y = 0.0, z = 0.0, total = 0.0;
    for (int t : work.tetsOf(n)) {
        const double q = work.tet(t).quality;
        // Weight is the reciprocal of quality: a tetrahedron of quality 0.1 pulls five times as
        // hard as one of 0.5. Qualities at or below 1e-6 get 1e6, so a flat tetrahedron does not
        // cause a division by zero.
        const double w = q > 1e-6 ? 1.0 / q : 1e6;
        for (int m : work.tet(t).v) {
            const BrelmPoint3D& p = work.position(m);
            // Each corner adds a quarter of the weight, so every tetrahedron contributes its
            // centroid scaled by its weight.
            x += w * p.getX() * 0.25;
            y += w * p.getY() * 0.25;
            z += w * p.getZ() * 0.25;
        }
        total += w;
    }
    // With no contributing tetrahedron, the Laplacian position is used as it is.
    if (!(total > 0.0))
        return laplacian;
    return BrelmPoint3D(x / total, y / total, z / total);
}

double meanDistance(const TetWorkMesh& work, int n, const NeighbourRows& rows)
{
    if (rows.begin(n) == rows.end(n))
        return 0.0;
    double sum = 0.0;
    for (const int* m = rows.begin(n); m != rows.end(n); ++m)
        sum += work.position(n).distanceTo(work.position(*m));
    return sum / static_cast<double>(rows.end(n) - rows.begin(n));
}

} // namespace

std::int32_t BrelmTetrahedralQualityOptimizer::performLaplacianSmoothing(
    BrelmMesh* mesh, const BrelmTetrahedralOptimizationParameters& parameters)
{
    if (!mesh)
        return 0;
    std::int32_t moves = 0;
    if (parameters.maxIterations >= 1) {
        TetWorkMesh work(*mesh);
        const NeighbourRows neighbours(work);
        for (int sweep = 0; sweep < parameters.maxIterations; ++sweep) {
            std::int32_t moved = 0;
            // Nodes move in place, so nodes visited later in a sweep already see the new positions
            // of those moved before them.
            for (int n = 0; n < work.nodeCount(); ++n) {
                if (work.tetsOf(n).empty() || (parameters.preserveBoundary && work.node(n).boundary))
                    continue;
                const BrelmPoint3D c = work.position(n);
                const BrelmPoint3D l = laplacianPosition(work, n, neighbours);
                const BrelmPoint3D q = qualityWeightedPosition(work, n, l);
                // The step blends 70% of the pull toward the Laplacian point with 30% toward the
                // quality-weighted point, scaled by smoothingFactor. With a factor of 0.5, a
                // Laplacian point 1 away along x and the weighted point at the node itself, the
                // node moves 0.35 along x.
                const BrelmPoint3D candidate = c + (BrelmVector3D(c, l) * 0.7 + BrelmVector3D(c, q) * 0.3) *
                                                       parameters.smoothingFactor;
                // A step below the convergence tolerance, relative to the local edge length, is
                // no move: the sweeps end once the nodes have settled.
                const double step = c.distanceTo(candidate);
                if (!(step > parameters.convergenceTolerance * meanDistance(work, n, neighbours)))
                    continue;
                // A node whose candidate canMove rejects keeps its position for this sweep.
                if (!work.canMove(n, candidate))
                    continue;
                work.move(n, candidate);
                ++moved;
            }
            moves += moved;
            // A sweep that moves nothing ends the loop before maxIterations is reached.
            if (moved == 0)
                break;
        }
        // Positions are written back to the mesh once, after all sweeps.
        work.commit(*mesh);
    }
    // The cache is dropped on every non-null call, because node moves leave the counts that
    // buildCache checks unchanged.
    invalidateCache();
    return moves;
}

std::int32_t BrelmTetrahedralQualityOptimizer::performEdgeSwapping(
    BrelmMesh* mesh, const BrelmTetrahedralOptimizationParameters& parameters)
{
    if (!mesh)
        return 0;
    std::int32_t swaps = 0;
    if (parameters.maxIterations >= 1) {
        TetWorkMesh work(*mesh);
        std::vector<std::pair<int, int>> edges;
        const auto listEdges = [&]() {
            edges.clear();
            for (int t = 0; t < work.tetCount(); ++t) {
                if (!work.tet(t).alive)
                    continue;
                const std::array<int, 4>& v = work.tet(t).v;
                // Each edge is stored as (smaller id, larger id), so the sort and unique below
                // drop the copies shared between tetrahedra; dead tetrahedra and repeated corners
                // add nothing.
                for (int i = 0; i < 4; ++i)
                    for (int j = i + 1; j < 4; ++j)
                        if (v[static_cast<size_t>(i)] != v[static_cast<size_t>(j)])
                            edges.emplace_back(std::min(v[static_cast<size_t>(i)], v[static_cast<size_t>(j)]),
                                               std::max(v[static_cast<size_t>(i)], v[static_cast<size_t>(j)]));
            }
            std::sort(edges.begin(), edges.end());
            edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
        };
        listEdges();
        for (int pass = 0; pass < parameters.maxIterations && !edges.empty(); ++pass) {
            std::int32_t swapped = 0;
            for (const auto& edge : edges) {
                // An edge with a boundary end stays; so does one whose shell is not three
                // tetrahedra closing around it (two-tetrahedron edges among them).
                if (work.node(edge.first).boundary || work.node(edge.second).boundary)
                    continue;
                TetWorkMesh::Flip32 flip;
                if (!work.evaluateFlip32(edge.first, edge.second, flip))
                    continue;
                // A flip is taken only when the old shell's smallest quality is below 0.95 and the
                // new smallest beats it by more than 1%: an old minimum of 0.2 needs a new one
                // above 0.202.
                if (flip.oldMinimum >= 0.95 || !(flip.newMinimum > 1.01 * flip.oldMinimum))
                    continue;
                work.applyFlip32(flip);
                ++swapped;
            }
            swaps += swapped;
            if (swapped == 0)
                break;
            // Flips change which edges exist, so the list is rebuilt before the next pass.
            listEdges();
        }
        work.commit(*mesh);
    }
    invalidateCache();
    return swaps;
}
