// Broad phase of the collision engine: the four space indexes and the candidate pairs.

#include "CollisionIndex.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <limits>
#include <unordered_set>

namespace {

using PairList = std::vector<std::pair<int, int>>;

// Packs a into the high 32 bits and b into the low 32 bits as unsigned values, so each pair of int
// positions gets its own key; for example (2, 5) gives 2 × 2^32 + 5.
std::uint64_t PairKey(int a, int b)
{
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) | static_cast<std::uint32_t>(b);
}

// Collects pairs (smaller position first), each once, in the order first met.
class PairCollector
{
public:
    // Self pairs are dropped and (b, a) is stored as (a, b), so the traversals below may meet a
    // pair in either order or several times and still yield it once.
    void Add(int a, int b)
    {
        if (a == b)
            return;
        if (a > b)
            std::swap(a, b);
        if (m_seen.insert(PairKey(a, b)).second)
            m_pairs.emplace_back(a, b);
    }
    // Only the list is moved out; the seen set is kept, so later Add calls still skip pairs
    // already taken.
    PairList Take() { return std::move(m_pairs); }

private:
    std::unordered_set<std::uint64_t> m_seen;
    PairList m_pairs;
};

using Extents = std::array<double, 6>; // xmin, ymin, zmin, xmax, ymax, zmax (gap included)

Extents ExtentsOf(const Bnd_Box& box)
{
    Extents e{};
    box.Get(e[0], e[1], e[2], e[3], e[4], e[5]);
    return e;
}

double CentreOf(const Bnd_Box& box, int axis)
{
    // axis is 0, 1 or 2 and picks the minimum at axis and the maximum at axis + 3.
    const Extents e = ExtentsOf(box);
    return 0.5 * (e[axis] + e[axis + 3]);
}

} // namespace

std::int32_t CellCoordinate(double value, double cellSize)
{
    // Example: with cellSize 50, value 120 gives cell 2 and value -10 gives -1, since floor rounds
    // down.
    const double cell = std::floor(value / cellSize);
    // Clamping to ±INT32_MAX keeps the cast defined for huge coordinates or a tiny cell size.
    const double limit = static_cast<double>(std::numeric_limits<std::int32_t>::max());
    return static_cast<std::int32_t>(std::clamp(cell, -limit, limit));
}

std::vector<Bnd_Box> EnlargedPartBoxes(const std::vector<OvraModelPart>& parts, double reach)
{
    std::vector<Bnd_Box> boxes;
    boxes.reserve(parts.size());
    for (const OvraModelPart& part : parts) {
        // One box per part at the same position, void boxes left void, so the positions stay valid
        // as part positions in every index built from the result.
        Bnd_Box box = part.box;
        if (!box.IsVoid() && reach > 0.0)
            box.Enlarge(reach);
        boxes.push_back(box);
    }
    return boxes;
}

std::uint32_t MortonCode(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    // Interleaves the low 10 bits of each coordinate into a 30-bit code, z in the lowest bit of
    // each triple, then y, then x; x = 1, y = 0, z = 0 gives 4, and x = 2 gives 32.
    std::uint32_t code = 0;
    for (int k = 0; k < 10; ++k) {
        code |= ((x >> k) & 1u) << (3 * k + 2);
        code |= ((y >> k) & 1u) << (3 * k + 1);
        code |= ((z >> k) & 1u) << (3 * k);
    }
    return code;
}

// ---- uniform grid -----------------------------------------------------------------------

void OvraCollisionEngine::GridIndex::build(const std::vector<Bnd_Box>& boxes, double sceneDiagonal, bool fine)
{
    // A non-positive diagonal is taken as 1; the cell is 5% of the diagonal (2% when fine) but
    // never below 1, so a diagonal of 1000 gives 50 or 20 and a diagonal of 10 gives 1 either way.
    const double d = sceneDiagonal > 0.0 ? sceneDiagonal : 1.0;
    cellSize = std::max((fine ? 0.02 : 0.05) * d, 1.0);
    cells.clear();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (boxes[i].IsVoid())
            continue;
        const Extents e = ExtentsOf(boxes[i]);
        // The part is listed in every cell between its minimum and maximum cell on each axis, so
        // two overlapping boxes always share at least one cell.
        const std::int32_t x0 = CellCoordinate(e[0], cellSize), x1 = CellCoordinate(e[3], cellSize);
        const std::int32_t y0 = CellCoordinate(e[1], cellSize), y1 = CellCoordinate(e[4], cellSize);
        const std::int32_t z0 = CellCoordinate(e[2], cellSize), z1 = CellCoordinate(e[5], cellSize);
        // 64-bit counters keep ++x from overflowing when a clamped coordinate equals INT32_MAX.
        for (std::int64_t x = x0; x <= x1; ++x)
            for (std::int64_t y = y0; y <= y1; ++y)
                for (std::int64_t z = z0; z <= z1; ++z)
                    cells[CellKey{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
                                  static_cast<std::int32_t>(z)}]
                        .push_back(static_cast<std::int32_t>(i));
    }
}

PairList OvraCollisionEngine::GridIndex::query(const std::vector<OvraModelPart>&)
{
    PairCollector pairs;
    // Every two parts listed in one cell become a candidate without comparing their boxes; the
    // collector drops the repeats of parts that share several cells.
    for (const auto& cell : cells) {
        const std::vector<std::int32_t>& list = cell.second;
        for (std::size_t p = 0; p < list.size(); ++p)
            for (std::size_t q = p + 1; q < list.size(); ++q)
                pairs.Add(list[p], list[q]);
    }
    return pairs.Take();
}

// ---- octree -----------------------------------------------------------------------------

void OvraCollisionEngine::OctreeIndex::build(const std::vector<Bnd_Box>& boxes, std::int32_t depthLimit,
                                             std::int32_t bucket)
{
    // Void boxes are left out of the tree; their extents stay zero and are never read, since only
    // listed parts are looked up.
    maxDepth = depthLimit;
    bucketSize = bucket;
    root = std::make_unique<Node>();
    std::vector<std::int32_t> all;
    std::vector<Extents> extents(boxes.size());
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (boxes[i].IsVoid())
            continue;
        root->box.Add(boxes[i]);
        extents[i] = ExtentsOf(boxes[i]);
        all.push_back(static_cast<std::int32_t>(i));
    }
    if (maxDepth <= 0)
        return;

    struct Pending
    {
        Node* node;
        std::vector<std::int32_t> parts;
    };
    std::deque<Pending> queue;
    queue.push_back({root.get(), std::move(all)});
    // Nodes are split level by level: count holds the nodes of the current level, so children
    // pushed during this pass wait for the next one.
    for (std::int32_t level = 0; !queue.empty() && level < maxDepth; ++level) {
        const std::size_t count = queue.size();
        for (std::size_t n = 0; n < count; ++n) {
            Pending item = std::move(queue.front());
            queue.pop_front();
            // A node is split only when it holds more than bucketSize parts and is not on the last
            // level allowed; otherwise it becomes a leaf with its parts.
            const bool split = static_cast<std::int32_t>(item.parts.size()) > bucketSize && level != maxDepth - 1;
            if (!split) {
                item.node->parts = std::move(item.parts);
                continue;
            }
            const Extents cell = ExtentsOf(item.node->box);
            const double centre[3] = {0.5 * (cell[0] + cell[3]), 0.5 * (cell[1] + cell[4]),
                                      0.5 * (cell[2] + cell[5])};
            for (int octant = 0; octant < 8; ++octant) {
                // The octant's region, closed on every side: a part goes into every child whose
                // region its box touches, so overlapping boxes always share a leaf.
                double lo[3];
                double hi[3];
                for (int axis = 0; axis < 3; ++axis) {
                    // Bit 0 of octant selects the upper half in x, bit 1 in y and bit 2 in z;
                    // octant 5, for example, is upper x, lower y, upper z.
                    const bool upper = (octant >> axis) & 1;
                    lo[axis] = upper ? centre[axis] : cell[axis];
                    hi[axis] = upper ? cell[axis + 3] : centre[axis];
                }
                std::vector<std::int32_t> childParts;
                for (std::int32_t part : item.parts) {
                    const Extents& e = extents[part];
                    if (e[0] <= hi[0] && e[3] >= lo[0] && e[1] <= hi[1] && e[4] >= lo[1] && e[2] <= hi[2]
                        && e[5] >= lo[2])
                        childParts.push_back(part);
                }
                if (childParts.empty())
                    continue;
                // The child's box is the union of its parts' boxes, not the octant region, so it
                // can reach past the centre and the next split divides that box.
                auto child = std::make_unique<Node>();
                for (std::int32_t part : childParts)
                    child->box.Add(boxes[part]);
                Node* childNode = child.get();
                item.node->children[octant] = std::move(child);
                // A child that received every part would split the same way again.
                if (childParts.size() == item.parts.size())
                    childNode->parts = std::move(childParts);
                else
                    queue.push_back({childNode, std::move(childParts)});
            }
        }
    }
    // Nodes still queued at the depth limit keep their parts.
    for (Pending& item : queue)
        item.node->parts = std::move(item.parts);
}

// Only nodes holding parts contribute: each two parts in one leaf form a candidate, and the
// collector drops repeats of parts placed in several leaves.
PairList OvraCollisionEngine::OctreeIndex::query(const std::vector<OvraModelPart>&)
{
    PairCollector pairs;
    if (!root)
        return pairs.Take();
    std::deque<const Node*> queue{root.get()};
    while (!queue.empty()) {
        const Node* node = queue.front();
        queue.pop_front();
        for (std::size_t p = 0; p < node->parts.size(); ++p)
            for (std::size_t q = p + 1; q < node->parts.size(); ++q)
                pairs.Add(node->parts[p], node->parts[q]);
        for (const auto& child : node->children)
            if (child)
                queue.push_back(child.get());
    }
    return pairs.Take();
}

// ---- R-tree -----------------------------------------------------------------------------

void OvraCollisionEngine::RTreeIndex::build(const std::vector<Bnd_Box>& boxes, std::int32_t bucket)
{
    // Leaves hold at least 8 parts whatever bucket is, and the tree is at most 16 levels deep.
    leafCapacity = std::max<std::int32_t>(8, bucket);
    depthLimit = 16;
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < boxes.size(); ++i)
        if (!boxes[i].IsVoid())
            entries.push_back({boxes[i], static_cast<std::int32_t>(i)});
    // With no non-void boxes the root is a leaf with no parts and the query returns nothing.
    root = buildNode(entries, 0, entries.size(), 0, -1);
}

std::unique_ptr<OvraCollisionEngine::RTreeIndex::Node>
OvraCollisionEngine::RTreeIndex::buildNode(std::vector<Entry>& entries, std::size_t begin, std::size_t end,
                                           int depth, int axis)
{
    auto node = std::make_unique<Node>();
    for (std::size_t k = begin; k < end; ++k)
        node->box.Add(entries[k].box);
    const std::size_t count = end - begin;
    if (count <= static_cast<std::size_t>(leafCapacity) || depth >= depthLimit) {
        for (std::size_t k = begin; k < end; ++k)
            node->parts.push_back(entries[k].part);
        return node;
    }
    // Only the root (axis -1) picks its axis, the longest extent of its box with ties going to x,
    // then y; below it the axis cycles x, y, z.
    if (axis < 0) {
        const Extents e = ExtentsOf(node->box);
        const double dx = e[3] - e[0], dy = e[4] - e[1], dz = e[5] - e[2];
        axis = (dx >= dy && dx >= dz) ? 0 : (dy >= dz ? 1 : 2);
    }
    std::vector<std::pair<double, Entry>> keyed;
    keyed.reserve(count);
    for (std::size_t k = begin; k < end; ++k)
        keyed.emplace_back(CentreOf(entries[k].box, axis), entries[k]);
    // Ties in the centre are ordered by part position, so the split is the same on every build.
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        return a.first < b.first || (a.first == b.first && a.second.part < b.second.part);
    });
    for (std::size_t k = 0; k < count; ++k)
        entries[begin + k] = keyed[k].second;
    // The lower half gets count / 2 entries: for 9 entries, 4 go left and 5 right.
    const std::size_t mid = begin + count / 2;
    const int next = (axis + 1) % 3;
    node->children.push_back(buildNode(entries, begin, mid, depth + 1, next));
    node->children.push_back(buildNode(entries, mid, end, depth + 1, next));
    return node;
}

PairList OvraCollisionEngine::RTreeIndex::query(const std::vector<OvraModelPart>&)
{
    PairCollector pairs;
    if (!root)
        return pairs.Take();
    std::vector<std::pair<const Node*, const Node*>> stack;
    stack.reserve(64);
    // A self-join from (root, root): a node paired with itself expands into every child
    // combination, a child with itself and both orders of two children included.
    stack.emplace_back(root.get(), root.get());
    while (!stack.empty()) {
        const auto [a, b] = stack.back();
        stack.pop_back();
        // A pair of nodes whose boxes do not meet is dropped with everything below it.
        if (a->box.IsOut(b->box))
            continue;
        const bool aInner = !a->children.empty();
        const bool bInner = !b->children.empty();
        if (aInner && !bInner) {
            for (const auto& child : a->children)
                stack.emplace_back(child.get(), b);
        } else if (aInner && bInner) {
            for (const auto& ca : a->children)
                for (const auto& cb : b->children)
                    stack.emplace_back(ca.get(), cb.get());
        } else if (bInner) {
            for (const auto& child : b->children)
                stack.emplace_back(a, child.get());
        } else {
            // Two leaves yield every part combination without comparing the parts' own boxes; self
            // pairs and mirrored repeats from the self-join are removed by the collector.
            for (std::int32_t pa : a->parts)
                for (std::int32_t pb : b->parts)
                    pairs.Add(pa, pb);
        }
    }
    return pairs.Take();
}

// ---- Morton-ordered hierarchy -----------------------------------------------------------

void OvraCollisionEngine::LBVHIndex::build(const std::vector<Bnd_Box>& partBoxes, std::int32_t window)
{
    neighborWindow = window;
    // The boxes are copied because buildNode and query read them by part position after build
    // returns.
    boxes = partBoxes;
    entries.clear();
    nodes.clear();
    Bnd_Box all;
    for (const Bnd_Box& box : partBoxes)
        if (!box.IsVoid())
            all.Add(box);
    if (all.IsVoid())
        return;
    entries.reserve(partBoxes.size());
    const Extents u = ExtentsOf(all);
    // Each extent is at least 0.001 and one scale, from the largest extent, serves all three axes,
    // keeping proportions; in a scene 200 long in x, a centre at x = 100 maps to floor(0.5 × 1023)
    // = 511.
    const double ex = std::max(u[3] - u[0], 0.001);
    const double ey = std::max(u[4] - u[1], 0.001);
    const double ez = std::max(u[5] - u[2], 0.001);
    const double scale = 1.0 / std::max({ex, ey, ez});
    const auto quantise = [&](double c, double lo) {
        const double q = std::floor((c - lo) * scale * 1023.0);
        return static_cast<std::uint32_t>(std::clamp(q, 0.0, 1023.0));
    };
    for (std::size_t i = 0; i < partBoxes.size(); ++i) {
        if (partBoxes[i].IsVoid())
            continue;
        const Extents e = ExtentsOf(partBoxes[i]);
        const std::uint32_t code = MortonCode(quantise(0.5 * (e[0] + e[3]), u[0]), quantise(0.5 * (e[1] + e[4]), u[1]),
                                              quantise(0.5 * (e[2] + e[5]), u[2]));
        entries.emplace_back(code, static_cast<std::int32_t>(i));
    }
    // Entries are (code, position) pairs, so equal codes are ordered by position.
    std::sort(entries.begin(), entries.end());
    nodes.reserve(2 * entries.size());
    buildNode(0, static_cast<std::int32_t>(entries.size()));
}

std::int32_t OvraCollisionEngine::LBVHIndex::buildNode(std::int32_t begin, std::int32_t end)
{
    // Nodes are addressed by index and written through nodes[index] after the recursive calls,
    // which push further nodes onto the vector.
    const auto index = static_cast<std::int32_t>(nodes.size());
    nodes.push_back({});
    Bnd_Box box;
    for (std::int32_t k = begin; k < end; ++k)
        box.Add(boxes[entries[k].second]);
    nodes[index].box = box;
    nodes[index].begin = begin;
    nodes[index].end = end;
    const std::int32_t kLeafSize = 4;
    // Ranges of more than 4 entries are halved by position in Morton order; smaller ranges stay
    // leaves whose left and right are not set here.
    if (end - begin > kLeafSize) {
        const std::int32_t mid = begin + (end - begin) / 2;
        const std::int32_t left = buildNode(begin, mid);
        const std::int32_t right = buildNode(mid, end);
        nodes[index].left = left;
        nodes[index].right = right;
    }
    return index;
}

PairList OvraCollisionEngine::LBVHIndex::query(const std::vector<OvraModelPart>&)
{
    PairList pairs;
    if (entries.size() < 2)
        return pairs;
    // A self-join that meets every unordered pair of nodes once, so no pair repeats.
    std::vector<std::pair<std::int32_t, std::int32_t>> stack;
    stack.reserve(64);
    stack.emplace_back(0, 0);
    while (!stack.empty()) {
        const auto [ia, ib] = stack.back();
        stack.pop_back();
        const Node& a = nodes[ia];
        const Node& b = nodes[ib];
        const bool aLeaf = a.left < 0;
        const bool bLeaf = b.left < 0;
        // A node against itself: a leaf compares its own entries, and an inner node becomes each
        // child against itself plus the one pair of both children, which is how each unordered
        // node pair comes up once.
        if (ia == ib) {
            if (aLeaf) {
                for (std::int32_t p = a.begin; p < a.end; ++p)
                    for (std::int32_t q = p + 1; q < a.end; ++q) {
                        const std::int32_t pa = entries[p].second;
                        const std::int32_t pb = entries[q].second;
                        // Here the parts are compared box to box, so only pairs whose enlarged
                        // boxes overlap are returned.
                        if (!boxes[pa].IsOut(boxes[pb]))
                            pairs.emplace_back(std::min(pa, pb), std::max(pa, pb));
                    }
            } else {
                stack.emplace_back(a.left, a.left);
                stack.emplace_back(a.right, a.right);
                stack.emplace_back(a.left, a.right);
            }
            continue;
        }
        if (a.box.IsOut(b.box))
            continue;
        if (aLeaf && bLeaf) {
            for (std::int32_t p = a.begin; p < a.end; ++p)
                for (std::int32_t q = b.begin; q < b.end; ++q) {
                    const std::int32_t pa = entries[p].second;
                    const std::int32_t pb = entries[q].second;
                    if (!boxes[pa].IsOut(boxes[pb]))
                        pairs.emplace_back(std::min(pa, pb), std::max(pa, pb));
                }
        } else if (bLeaf || (!aLeaf && a.end - a.begin >= b.end - b.begin)) {
            // When not both are leaves, the inner node with more entries is split (a whenever b is
            // a leaf), so the traversal ends at two leaves.
            stack.emplace_back(a.left, ib);
            stack.emplace_back(a.right, ib);
        } else {
            stack.emplace_back(ia, b.left);
            stack.emplace_back(ia, b.right);
        }
    }
    return pairs;
}

// ---- the engine's broad phase -----------------------------------------------------------

void OvraCollisionEngine::buildSpaceIndex(const std::vector<OvraModelPart>& parts)
{
    // Boxes are enlarged by reachTolerance, so parts closer than that reach count as touching in
    // every index.
    const std::vector<Bnd_Box> boxes = EnlargedPartBoxes(parts, reachTolerance());
    m_spaceIndex.reset();
    // Octree, R-tree or, for any other setting, the grid; the R-tree takes octreeBucket as its
    // leaf capacity, and the grid uses its finer cell when the coarse filter is VoxelHash.
    if (m_config.spaceIndex == SpaceIndexType::Octree) {
        auto index = std::make_unique<OctreeIndex>();
        index->build(boxes, m_config.octreeMaxDepth, m_config.octreeBucket);
        m_spaceIndex = std::move(index);
    } else if (m_config.spaceIndex == SpaceIndexType::RTree) {
        auto index = std::make_unique<RTreeIndex>();
        index->build(boxes, m_config.octreeBucket);
        m_spaceIndex = std::move(index);
    } else {
        auto index = std::make_unique<GridIndex>();
        index->build(boxes, m_sceneStats.sceneDiagonal, m_config.coarseFilter == CoarseFilterType::VoxelHash);
        m_spaceIndex = std::move(index);
    }
    // With the LBVH builder selected, the LBVH index takes the place of whichever index was built
    // above.
    if (m_config.bvhBuilder == BvhBuilderType::LBVH) {
        auto index = std::make_unique<LBVHIndex>();
        index->build(boxes, m_config.lbvhNeighborWindow);
        m_spaceIndex = std::move(index);
    }
}

OvraCollisionEngine::PairList OvraCollisionEngine::generateCandidatePairs(const std::vector<OvraModelPart>& parts)
{
    if (!m_spaceIndex)
        return {};
    PairList pairs = m_spaceIndex->query(parts);
    if (m_config.coarseFilter == CoarseFilterType::BlockVsSmall) {
        const double median = m_sceneStats.medianPartVolume;
        const double largest = m_sceneStats.maxPartVolume;
        // Applies only when the largest part is at least 100 times the median volume; a pair is
        // then dropped when both parts are below 50 times the median, so with median 2 and largest
        // 500, volumes 30 and 80 are dropped while 30 and 500 are kept.
        if (median > 0.0 && largest >= 100.0 * median) {
            const double small = 50.0 * median;
            const auto isSmall = [&](int k) { return parts[k].volume < small; };
            // remove_if keeps the remaining pairs in their order.
            pairs.erase(std::remove_if(pairs.begin(), pairs.end(),
                                       [&](const std::pair<int, int>& p) { return isSmall(p.first) && isSmall(p.second); }),
                        pairs.end());
        }
    }
    return pairs;
}
