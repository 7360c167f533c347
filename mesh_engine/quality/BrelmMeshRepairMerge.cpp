// BrelmMeshRepair passes: merging close vertices of a mesh or of arrays, and removing
// degenerate and duplicate faces.
//
// The merge grid has cells of edge t. Points are sorted by cell once; a point looks through
// the 27 cells around its own for representatives within t, so two points closer than t
// always meet whichever cells they fall into, and merges into the earliest such one.
#include "BrelmMeshRepair.h"

#include "BrelmMesh.h"
#include "BrelmMeshIdTable.h"
#include "BrelmMeshUtils.h"
#include "BrelmQualityKeys.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

using CellKey = std::array<long long, 3>;

// Maps a point to integer cell indices, round(coordinate × inverse) on each axis, so with inverse
// = 1/t cell k covers about [(k − 0.5)t, (k + 0.5)t). For example, t = 0.1 and x = 0.26 give 2.6,
// which rounds to cell 3.
CellKey cellOf(const BrelmPoint3D& p, double inverse)
{
    // llround rounds halves away from zero.
    return {std::llround(p.getX() * inverse), std::llround(p.getY() * inverse), std::llround(p.getZ() * inverse)};
}

// Hashes a CellKey so that cells can key the unordered_map. It mixes the three indices into one
// value, and equal keys always hash alike, which is all the map needs to be correct.
struct CellKeyHash {
    std::size_t operator()(const CellKey& k) const
    {
        std::uint64_t h = static_cast<std::uint64_t>(k[0]) * 0x9e3779b97f4a7c15ULL;
        h ^= static_cast<std::uint64_t>(k[1]) * 0xc2b2ae3d27d4eb4fULL + (h << 6) + (h >> 2);
        h ^= static_cast<std::uint64_t>(k[2]) * 0x165667b19e3779f9ULL + (h << 6) + (h >> 2);
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
};

// Points bucketed by grid cell: the indices sorted by cell, and each occupied cell's range.
class MergeGrid {
public:
    // Only points whose takesPart flag is nonzero are entered, so takesPart must be at least as
    // long as points. Sorting the (cell, index) pairs brings each cell's points together with
    // indices ascending, and then one pass records each run.
    MergeGrid(const std::vector<BrelmPoint3D>& points, const std::vector<char>& takesPart, double inverse)
    {
        std::vector<std::pair<CellKey, int>> entries;
        entries.reserve(points.size());
        for (size_t i = 0; i < points.size(); ++i)
            if (takesPart[i])
                entries.emplace_back(cellOf(points[i], inverse), static_cast<int>(i));
        std::sort(entries.begin(), entries.end());
        m_indices.reserve(entries.size());
        m_ranges.reserve(entries.size());
        // Positions in the sorted entries equal positions in m_indices, because each entry is
        // pushed exactly once in order. The stored pair is therefore the half-open range [i, j) of
        // that cell: cells A, A, B give A → [0, 2) and B → [2, 3).
        for (size_t i = 0; i < entries.size();) {
            size_t j = i;
            while (j < entries.size() && entries[j].first == entries[i].first)
                m_indices.push_back(entries[j++].second);
            m_ranges.emplace(entries[i].first, std::make_pair(static_cast<int>(i), static_cast<int>(j)));
            i = j;
        }
    }

    // Calls visit(index) for every point in the 27 cells around `cell`.
    template <typename Visit>
    void forEachNear(const CellKey& cell, Visit&& visit) const
    {
        // Offsets from −1 to 1 on each axis give the cell itself and its 26 neighbours. Cells with
        // no points are skipped, so each visited point comes from an occupied cell and is visited
        // once.
        for (long long dx = -1; dx <= 1; ++dx)
            for (long long dy = -1; dy <= 1; ++dy)
                for (long long dz = -1; dz <= 1; ++dz) {
                    const auto it = m_ranges.find(CellKey{cell[0] + dx, cell[1] + dy, cell[2] + dz});
                    if (it == m_ranges.end())
                        continue;
                    for (int k = it->second.first; k < it->second.second; ++k)
                        visit(m_indices[static_cast<size_t>(k)]);
                }
    }

private:
    // Point indices grouped by cell, ascending within each group.
    std::vector<int> m_indices;
    // Each occupied cell maps to its half-open range in m_indices.
    std::unordered_map<CellKey, std::pair<int, int>, CellKeyHash> m_ranges;
};

// For each point that takes part, in order: the earliest representative within t among the
// earlier points, or -1 when it becomes a representative itself.
std::vector<int> findRepresentatives(const std::vector<BrelmPoint3D>& points, const std::vector<char>& takesPart,
                                     double t)
{
    const double inverse = 1.0 / t;
    const MergeGrid grid(points, takesPart, inverse);
    std::vector<int> mergedInto(points.size(), -1);
    // Distances are compared squared against t², which avoids a square root per pair; a pair
    // exactly t apart still merges.
    const double limit = t * t;
    for (size_t i = 0; i < points.size(); ++i) {
        if (!takesPart[i])
            continue;
        int best = -1;
        grid.forEachNear(cellOf(points[i], inverse), [&](int j) {
            // Only earlier points that are representatives themselves qualify, so merges never
            // chain. With t = 1 on a line, points at x = 0, 0.8 and 1.6 behave as follows: the
            // second joins the first, and the third is 1.6 from the first while the second is not
            // a representative, so the third starts its own cluster.
            if (static_cast<size_t>(j) >= i || mergedInto[static_cast<size_t>(j)] >= 0)
                return;
            // Cells are visited in neighbour order, not index order, so the smallest qualifying j
            // has to be kept explicitly.
            if ((best < 0 || j < best) && points[static_cast<size_t>(j)].distanceSquaredTo(points[i]) <= limit)
                best = j;
        });
        mergedInto[i] = best;
    }
    return mergedInto;
}

// Rebuilds connectivity and edge data and marks topology stale, after a pass has changed nodes or
// elements.
void rebuildAll(BrelmMesh& mesh)
{
    mesh.buildConnectivity();
    mesh.buildEdges();
    mesh.invalidateTopology();
}

} // namespace

// Returns the number of nodes removed. It returns 0 for a null mesh, for no usable tolerance, or
// when nothing merges.
std::int32_t BrelmMeshRepair::mergeCloseVertices(BrelmMesh* mesh, double tolerance)
{
    if (!mesh)
        return 0;
    // A non-positive argument falls back to m_tolerance. The !(t > 0.0) test below also rejects
    // NaN.
    const double t = tolerance > 0.0 ? tolerance : m_tolerance;
    const std::vector<BrelmMeshNode*>& nodes = mesh->getNodes();
    if (!(t > 0.0) || nodes.empty())
        return 0;

    // Boundary nodes are neither merged nor merged into.
    std::vector<BrelmPoint3D> points(nodes.size());
    // Null node entries also stay 0 here, so their default points never take part.
    std::vector<char> takesPart(nodes.size(), 0);
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i]) {
            points[i] = nodes[i]->getPosition();
            takesPart[i] = nodes[i]->isOnBoundary() ? 0 : 1;
        }
    }
    const std::vector<int> mergedInto = findRepresentatives(points, takesPart, t);

    // Each representative moves to the centroid of its cluster, itself included.
    std::vector<BrelmVector3D> sums(nodes.size());
    std::vector<int> members(nodes.size(), 0);
    bool anyMerge = false;
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (!takesPart[i])
            continue;
        // A representative adds its own position to its own sum, so members counts it as well.
        const size_t representative = mergedInto[i] >= 0 ? static_cast<size_t>(mergedInto[i]) : i;
        sums[representative] = sums[representative] + BrelmVector3D(points[i].getX(), points[i].getY(), points[i].getZ());
        ++members[representative];
        anyMerge = anyMerge || mergedInto[i] >= 0;
    }
    // When nothing merges, the mesh is left untouched and is not rebuilt.
    if (!anyMerge)
        return 0;
    for (size_t i = 0; i < nodes.size(); ++i) {
        // Only representatives that gathered at least one other point move. A representative at
        // (0,0,0) with one merged point at (0.1,0,0) moves to (0.05,0,0), while lone points keep
        // their exact positions.
        if (!takesPart[i] || mergedInto[i] >= 0 || members[i] < 2)
            continue;
        const BrelmVector3D c = sums[i] / static_cast<double>(members[i]);
        nodes[i]->setPosition(c.getX(), c.getY(), c.getZ());
    }

    // Elements name the representatives of merged nodes.
    brelm_internal::IdTable positionOf;
    // Maps a node id to its position in nodes, which is the index space of mergedInto and
    // takesPart.
    positionOf.rebuild(nodes);
    // Ids are collected and elements renamed before removeNodes, while positions in nodes still
    // match the arrays built above.
    std::vector<int> removed;
    for (size_t i = 0; i < nodes.size(); ++i)
        if (takesPart[i] && mergedInto[i] >= 0)
            removed.push_back(nodes[i]->getId());
    for (BrelmMeshElement* element : mesh->getElements()) {
        if (!element)
            continue;
        std::vector<int> ids = element->getNodeIds();
        bool changed = false;
        for (int& id : ids) {
            // An id that positionOf does not find (negative result) is left as it stands.
            const int position = positionOf.find(id);
            if (position >= 0 && takesPart[static_cast<size_t>(position)] &&
                mergedInto[static_cast<size_t>(position)] >= 0) {
                // The node is replaced by its representative's id. An element that held both a
                // node and its representative ends up naming that id twice.
                id = nodes[static_cast<size_t>(mergedInto[static_cast<size_t>(position)])]->getId();
                changed = true;
            }
        }
        // Only elements that changed are written back.
        if (changed)
            element->setNodeIds(ids);
    }
    // Removal happens after every element has been renamed, so no element still names a merged
    // node.
    mesh->removeNodes(removed);
    rebuildAll(*mesh);
    return static_cast<std::int32_t>(removed.size());
}

// In the array form every point takes part, and faces are remapped in place to representatives.
// Points are neither moved nor erased, so merged points stay in the array but are no longer
// referenced by remapped faces. Returns the number of points merged.
std::int32_t BrelmMeshRepair::mergeVerticesImpl(PointArray& points, FaceArray& faces, double tolerance)
{
    if (points.empty())
        return 0;
    const double t = tolerance > 0.0 ? tolerance : m_tolerance;
    if (!(t > 0.0))
        return 0;
    const std::vector<char> everyPoint(points.size(), 1);
    const std::vector<int> mergedInto = findRepresentatives(points, everyPoint, t);
    std::int32_t mapped = 0;
    for (int target : mergedInto)
        mapped += target >= 0 ? 1 : 0;
    if (mapped == 0)
        return 0;
    // Indices outside [0, size) are left unchanged.
    for (Face& face : faces)
        for (std::int32_t& index : face)
            if (index >= 0 && static_cast<size_t>(index) < points.size() && mergedInto[static_cast<size_t>(index)] >= 0)
                index = mergedInto[static_cast<size_t>(index)];
    return mapped;
}

// Returns the number of elements removed.
std::int32_t BrelmMeshRepair::removeDegenerateFaces(BrelmMesh* mesh, double areaTolerance, double edgeTolerance)
{
    if (!mesh || mesh->getNodes().empty() || mesh->getElements().empty())
        return 0;
    // Floors keep both thresholds positive: a zero or negative argument becomes 1e-20 for area and
    // 1e-12 for edge length.
    const double a = std::max(1e-20, areaTolerance);
    const double e = std::max(1e-12, edgeTolerance);
    std::vector<int> doomed;
    doomed.reserve(mesh->getElements().size() / 8);
    // Fetches the k-th node's position, returning false when the mesh has no node for that id; the
    // checks below treat that case as degenerate.
    const auto at = [mesh](const BrelmMeshElement& element, int k, BrelmPoint3D& out) {
        const BrelmMeshNode* node = mesh->getNode(element.getNodeIds()[static_cast<size_t>(k)]);
        if (node)
            out = node->getPosition();
        return node != nullptr;
    };
    for (const BrelmMeshElement* element : mesh->getElements()) {
        if (!element)
            continue;
        // Any element with fewer than three nodes is degenerate, whatever its type. Types other
        // than triangle and quadrilateral are judged by this count alone.
        bool degenerate = element->getNodeCount() < 3;
        if (!degenerate && element->getType() == TRIANGLE) {
            BrelmPoint3D p[3];
            // Area and sides are computed only when all three nodes resolve. A triangle is
            // degenerate if its area is below a or any side is shorter than e.
            degenerate = !(at(*element, 0, p[0]) && at(*element, 1, p[1]) && at(*element, 2, p[2])) ||
                         BrelmMeshUtils::calculateTriangleArea(p[0], p[1], p[2]) < a ||
                         p[0].distanceTo(p[1]) < e || p[1].distanceTo(p[2]) < e || p[2].distanceTo(p[0]) < e;
        } else if (!degenerate && element->getType() == QUADRILATERAL) {
            BrelmPoint3D p[4];
            // Quad area is the sum of the two triangles split along diagonal 0–2, so a unit square
            // gives 0.5 + 0.5 = 1. Any of the four sides being shorter than e also marks the quad
            // degenerate.
            degenerate = element->getNodeCount() < 4 ||
                         !(at(*element, 0, p[0]) && at(*element, 1, p[1]) && at(*element, 2, p[2]) &&
                           at(*element, 3, p[3])) ||
                         BrelmMeshUtils::calculateTriangleArea(p[0], p[1], p[2]) +
                                 BrelmMeshUtils::calculateTriangleArea(p[0], p[2], p[3]) <
                             a ||
                         std::min({p[0].distanceTo(p[1]), p[1].distanceTo(p[2]), p[2].distanceTo(p[3]),
                                   p[3].distanceTo(p[0])}) < e;
        }
        if (degenerate)
            doomed.push_back(element->getId());
    }
    if (doomed.empty())
        return 0;
    // Ids are gathered first and removed in one call, so the loop over getElements is never
    // disturbed by removal.
    mesh->removeElements(doomed);
    rebuildAll(*mesh);
    return static_cast<std::int32_t>(doomed.size());
}

// Two elements are duplicates when their sorted node id lists match, whatever their order or
// winding: {1,2,3} and {3,2,1} both key to {1,2,3}. The first in element order is kept and later
// ones are removed, as is every element with fewer than three nodes. Returns the number removed.
std::int32_t BrelmMeshRepair::removeDuplicateFaces(BrelmMesh* mesh, double)
{
    if (!mesh)
        return 0;
    std::unordered_map<std::vector<std::int32_t>, int, brelm_internal::RepairFaceKeyHash> firstWithKey;
    firstWithKey.reserve(mesh->getElements().size());
    std::vector<int> doomed;
    for (const BrelmMeshElement* element : mesh->getElements()) {
        if (!element)
            continue;
        if (element->getNodeCount() < 3) {
            doomed.push_back(element->getId());
            continue;
        }
        std::vector<std::int32_t> key = element->getNodeIds();
        std::sort(key.begin(), key.end());
        // emplace fails when the key is already present, which marks this element as a duplicate.
        if (!firstWithKey.emplace(std::move(key), element->getId()).second)
            doomed.push_back(element->getId());
    }
    if (doomed.empty())
        return 0;
    mesh->removeElements(doomed);
    rebuildAll(*mesh);
    return static_cast<std::int32_t>(doomed.size());
}
