// Walking the octree: leaf lookup, neighbours, corners, traversal, analysis and the
// consistency check.

#include "BrelmOctreeTetrahedralizor.h"

#include <algorithm>
#include <deque>
#include <string>
#include <utility>

// Depth-first search from start. The 1e-9 tolerance lets a point on a cell face match, and when
// several children contain such a point, the first one in children order wins. Returns null when
// start, or every child below it, misses the point.
OctreeNode* BrelmOctreeTetrahedralizor::findLeafNodeContaining(OctreeNode* start, const BrelmPoint3D& point)
{
    if (!start || !start->bounds.contains(point, 1e-9))
        return nullptr;
    if (start->isLeaf)
        return start;
    for (OctreeNode* child : start->children)
        if (child)
            if (OctreeNode* found = findLeafNodeContaining(child, point))
                return found;
    return nullptr;
}

std::vector<OctreeNode*> BrelmOctreeTetrahedralizor::getNodeNeighbors(OctreeNode* node, OctreeNode* root)
{
    std::vector<OctreeNode*> neighbors;
    if (!node || !root)
        return neighbors;
    const BrelmPoint3D c = node->bounds.getCenter();
    // One step of the x extent is used on all three axes. For a cube of side 2 centred at (1,1,1),
    // the 26 probes sit at coordinates -1, 1 and 3, the centres of equal-sized cells around it.
    const double step = node->bounds.getSize().x();
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dz = -1; dz <= 1; ++dz) {
                if (dx == 0 && dy == 0 && dz == 0)
                    continue;
                const BrelmPoint3D probe(c.getX() + dx * step, c.getY() + dy * step, c.getZ() + dz * step);
                // A probe outside the root box has no cell to find, which is why cells on the
                // boundary get fewer neighbours.
                if (!root->bounds.contains(probe, 1e-9))
                    continue;
                OctreeNode* leaf = nullptr;
                // A leaf root is the only cell, so any probe inside it resolves to the root.
                if (root->isLeaf) {
                    leaf = root;
                } else {
                    for (OctreeNode* child : root->children) {
                        if (child && (leaf = findLeafNodeContaining(child, probe)) != nullptr)
                            break;
                    }
                }
                // Duplicates are not removed: a coarser neighbour hit by several probes appears
                // once per probe, while a finer region contributes only the leaf under each probe.
                if (leaf && leaf != node)
                    neighbors.push_back(leaf);
            }
        }
    }
    return neighbors;
}

// Corners 0-3 go around the min-z face starting at the min corner, and 4-7 repeat them on the
// max-z face, so corner i+4 sits above corner i. A null node yields eight default points.
std::array<BrelmPoint3D, 8> BrelmOctreeTetrahedralizor::getOctreeNodeVertices(const OctreeNode* node) const
{
    std::array<BrelmPoint3D, 8> corners;
    if (!node)
        return corners;
    const BrelmPoint3D lo = node->bounds.getMinPoint();
    const BrelmPoint3D hi = node->bounds.getMaxPoint();
    corners[0] = BrelmPoint3D(lo.getX(), lo.getY(), lo.getZ());
    corners[1] = BrelmPoint3D(hi.getX(), lo.getY(), lo.getZ());
    corners[2] = BrelmPoint3D(hi.getX(), hi.getY(), lo.getZ());
    corners[3] = BrelmPoint3D(lo.getX(), hi.getY(), lo.getZ());
    corners[4] = BrelmPoint3D(lo.getX(), lo.getY(), hi.getZ());
    corners[5] = BrelmPoint3D(hi.getX(), lo.getY(), hi.getZ());
    corners[6] = BrelmPoint3D(hi.getX(), hi.getY(), hi.getZ());
    corners[7] = BrelmPoint3D(lo.getX(), hi.getY(), hi.getZ());
    return corners;
}

bool BrelmOctreeTetrahedralizor::extractOctreeCube(const OctreeNode* node, std::array<BrelmPoint3D, 8>& corners,
                                                   std::array<int, 8>& ids, int firstId) const
{
    if (!node)
        return false;
    corners = getOctreeNodeVertices(node);
    // Ids run consecutively from firstId, so 16 gives 16 through 23; neighbouring cubes get
    // different ids for the corners they share.
    for (int i = 0; i < 8; ++i)
        ids[static_cast<size_t>(i)] = firstId + i;
    return true;
}

// Depth-first in children order; appends to leaves without clearing it first.
void BrelmOctreeTetrahedralizor::collectLeafNodes(OctreeNode* node, std::vector<OctreeNode*>& leaves)
{
    if (!node)
        return;
    if (node->isLeaf) {
        leaves.push_back(node);
        return;
    }
    for (OctreeNode* child : node->children)
        if (child)
            collectLeafNodes(child, leaves);
}

// Pre-order: the visitor sees a parent before its children. A leaf stops the descent even if its
// child slots are set, and the visitor is copied into each recursive call.
void BrelmOctreeTetrahedralizor::traverseOctree(OctreeNode* node, std::function<void(OctreeNode*)> visitor)
{
    if (!node || !visitor)
        return;
    visitor(node);
    if (node->isLeaf)
        return;
    for (OctreeNode* child : node->children)
        if (child)
            traverseOctree(child, visitor);
}

std::vector<OctreeNode*> BrelmOctreeTetrahedralizor::collectHangingLeaves(OctreeNode* root)
{
    std::vector<OctreeNode*> hanging;
    // A leaf with any neighbour at a different level counts as hanging. The early return adds each
    // leaf at most once, however many coarser or finer neighbours it has.
    traverseOctree(root, [&](OctreeNode* node) {
        if (!node->isLeaf)
            return;
        for (const OctreeNode* neighbor : getNodeNeighbors(node, root)) {
            if (neighbor && neighbor->level != node->level) {
                hanging.push_back(node);
                return;
            }
        }
    });
    return hanging;
}

BrelmOctreeTetrahedralizor::OctreeAnalysis BrelmOctreeTetrahedralizor::analyzeOctreeStructure(OctreeNode* root)
{
    OctreeAnalysis analysis;
    if (!root)
        return analysis;
    analysis.bounds = root->bounds;
    // Breadth-first; depth is counted from the root here, not read from node->level.
    std::deque<std::pair<OctreeNode*, int>> queue;
    queue.emplace_back(root, 0);
    while (!queue.empty()) {
        const auto [node, depth] = queue.front();
        queue.pop_front();
        ++analysis.totalNodes;
        analysis.maxDepth = std::max(analysis.maxDepth, depth);
        // nodesPerLevel grows on demand, so the first node met at depth 2 resizes it to three
        // entries.
        if (analysis.nodesPerLevel.size() < static_cast<size_t>(depth) + 1)
            analysis.nodesPerLevel.resize(static_cast<size_t>(depth) + 1, 0);
        ++analysis.nodesPerLevel[static_cast<size_t>(depth)];
        if (node->isLeaf) {
            ++analysis.leafNodes;
            continue;
        }
        for (OctreeNode* child : node->children)
            if (child)
                queue.emplace_back(child, depth + 1);
    }
    // The hanging count is the number of leaves with a neighbour at another level, taken from a
    // separate full traversal.
    analysis.hangingNodes = static_cast<int>(collectHangingLeaves(root).size());
    return analysis;
}

std::pair<bool, std::vector<std::string>> BrelmOctreeTetrahedralizor::validateOctreeConsistency(OctreeNode* root)
{
    // A null root returns false with one message.
    if (!root)
        return {false, {"Null root node"}};
    std::vector<std::string> errors;
    traverseOctree(root, [&errors](OctreeNode* node) {
        if (node->isLeaf)
            return;
        for (const OctreeNode* child : node->children) {
            if (!child)
                continue;
            // Only the child's centre is tested against the parent box, with a 1e-9 tolerance.
            // Each failing check adds its own message, so one node can add several.
            if (!node->bounds.contains(child->bounds.getCenter(), 1e-9))
                errors.push_back("Child node bounds inconsistency at level " + std::to_string(node->level));
            if (child->level != node->level + 1)
                errors.push_back("Level inconsistency at node level " + std::to_string(node->level));
        }
    });
    return {errors.empty(), errors};
}
