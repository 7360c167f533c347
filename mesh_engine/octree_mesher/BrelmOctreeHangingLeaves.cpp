// Leaves whose neighbours sit at another level: finding them, meshing them as eight
// sub-cubes, and the transition pieces between a leaf and a neighbour of another size.

#include "BrelmOctreeTetrahedralizor.h"

#include "BrelmMesh.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// Corners of each face of a cell: x min, x max, y min, y max, z min, z max.
constexpr int kFaceCorners[6][4] = {{0, 3, 7, 4}, {1, 2, 6, 5}, {0, 1, 5, 4},
                                    {3, 2, 6, 7}, {0, 1, 2, 3}, {4, 5, 6, 7}};

// The corner at the given sides (-1 minimum, +1 maximum) of the three axes.
int cornerAt(int sx, int sy, int sz)
{
    // Bottom corners run 0 at (low x, low y), 1 at (high x, low y), 2 at (high x, high y) and 3 at
    // (low x, high y); top corners add 4. For example, cornerAt(+1, -1, +1) is 5, which matches
    // the x-max face {1, 2, 6, 5}.
    const bool highX = sx > 0, highY = sy > 0, highZ = sz > 0;
    const int bottom = highY ? (highX ? 2 : 3) : (highX ? 1 : 0);
    return highZ ? bottom + 4 : bottom;
}

} // namespace

bool BrelmOctreeTetrahedralizor::isHangingNode(const OctreeNode* node, const std::vector<OctreeNode*>& neighbors) const
{
    // Only a leaf with at least one non-null neighbour at another level counts; an empty neighbour
    // list gives false.
    if (!node || !node->isLeaf || neighbors.empty())
        return false;
    for (const OctreeNode* neighbor : neighbors)
        if (neighbor && neighbor->level != node->level)
            return true;
    return false;
}

void BrelmOctreeTetrahedralizor::identifyHangingNodeRegions(OctreeNode* root, std::vector<OctreeNode*>& hangingNodes)
{
    if (!root)
        return;
    // Appends to hangingNodes without clearing it, so repeated calls accumulate.
    const std::vector<OctreeNode*> found = collectHangingLeaves(root);
    hangingNodes.insert(hangingNodes.end(), found.begin(), found.end());
}

int BrelmOctreeTetrahedralizor::processHangingNodeRegion(const std::vector<OctreeNode*>& nodes, BrelmMesh* mesh,
                                                         const BrelmOctreeTetrahedralParameters& params)
{
    if (nodes.empty() || !mesh)
        return 0;
    int total = 0;
    for (OctreeNode* node : nodes) {
        if (!node)
            continue;
        // The method value picks the path, and any value not listed goes to the default. Value 0
        // meshes a node only if it is a leaf with eight vertex indices. The returned total is the
        // sum of what each handler returns.
        switch (params.hangingNodeMethod) {
        case 0:
            if (node->isLeaf && node->vertexIndices.size() == 8)
                total += processStandardCube(node, mesh, params);
            break;
        case 1:
            total += splitHangingNodeToPyramids(node, mesh, params);
            break;
        case 4:
            total += adaptiveSplitHangingNode(node, mesh, params);
            break;
        default:
            total += splitHangingNodeToTetrahedra(node, mesh, params);
            break;
        }
    }
    return total;
}

int BrelmOctreeTetrahedralizor::adaptiveSplitHangingNode(OctreeNode* node, BrelmMesh* mesh,
                                                         const BrelmOctreeTetrahedralParameters& params)
{
    if (!node || !mesh)
        return 0;
    const BrelmVector3D size = node->bounds.getSize();
    const double smallest = std::min(size.x(), std::min(size.y(), size.z()));
    // The cut-off is an absolute size: a cell whose smallest side is 0.05 uses the configured
    // method, while one of 0.2 uses CENTER_SPLIT.
    const BrelmCubeDecompositionMethod method =
        smallest < 0.1 ? static_cast<BrelmCubeDecompositionMethod>(params.decompositionMethod) : CENTER_SPLIT;
    return subdivideNodeToSubcubes(node, mesh, params, method);
}

int BrelmOctreeTetrahedralizor::splitHangingNodeToPyramids(OctreeNode* node, BrelmMesh* mesh,
                                                           const BrelmOctreeTetrahedralParameters& params)
{
    if (!node || !mesh)
        return 0;
    // Goes through subdivideNodeToSubcubes with CENTER_SPLIT; no pyramid is built here directly.
    return subdivideNodeToSubcubes(node, mesh, params, CENTER_SPLIT);
}

int BrelmOctreeTetrahedralizor::splitHangingNodeToTetrahedra(OctreeNode* node, BrelmMesh* mesh,
                                                             const BrelmOctreeTetrahedralParameters& params)
{
    if (!node || !mesh)
        return 0;
    // The configured decomposition method is cast from its integer parameter without a range
    // check.
    return subdivideNodeToSubcubes(node, mesh, params,
                                   static_cast<BrelmCubeDecompositionMethod>(params.decompositionMethod));
}

// Element insertion --------------------------------------------------------------------------

namespace {

bool hasRepeatedNode(const std::vector<int>& ids)
{
    // Any repeated id makes the set smaller than the list.
    std::set<int> distinct(ids.begin(), ids.end());
    return distinct.size() != ids.size();
}

// Volume of a tetrahedron too small to tell from flat, relative to its size.
bool isFlat(const BrelmPoint3D& p0, const BrelmPoint3D& p1, const BrelmPoint3D& p2, const BrelmPoint3D& p3)
{
    const BrelmVector3D a(p0, p1), b(p0, p2), c(p0, p3);
    const double longest = std::max({a.magnitude(), b.magnitude(), c.magnitude(), BrelmVector3D(p1, p2).magnitude(),
                                     BrelmVector3D(p1, p3).magnitude(), BrelmVector3D(p2, p3).magnitude()});
    // The triple product is six times the volume and is compared with 1e-12 times the cube of the
    // longest edge, so the test does not change with scale. For example, a longest edge of 2 gives
    // a threshold of 8e-12.
    return std::fabs(a.dot(b.cross(c))) <= 1e-12 * longest * longest * longest;
}

} // namespace

// Returns -1 for a null mesh, repeated ids or a flat shape; otherwise it returns the id from
// addElement. If any node is missing, the flatness test is skipped and the element is still added.
int BrelmOctreeTetrahedralizor::addTetrahedronToMesh(int n0, int n1, int n2, int n3, BrelmMesh* mesh)
{
    if (!mesh)
        return -1;
    const std::vector<int> ids = {n0, n1, n2, n3};
    if (hasRepeatedNode(ids))
        return -1;
    const BrelmMeshNode* nodes[4] = {mesh->getNode(n0), mesh->getNode(n1), mesh->getNode(n2), mesh->getNode(n3)};
    if (nodes[0] && nodes[1] && nodes[2] && nodes[3] &&
        isFlat(nodes[0]->getPosition(), nodes[1]->getPosition(), nodes[2]->getPosition(), nodes[3]->getPosition()))
        return -1;
    return mesh->addElement(new BrelmMeshElement(TETRAHEDRON, ids));
}

int BrelmOctreeTetrahedralizor::addPyramidToMesh(int n0, int n1, int n2, int n3, int apex, BrelmMesh* mesh)
{
    if (!mesh)
        return -1;
    const std::vector<int> ids = {n0, n1, n2, n3, apex};
    if (hasRepeatedNode(ids))
        return -1;
    const BrelmMeshNode* nodes[5] = {mesh->getNode(n0), mesh->getNode(n1), mesh->getNode(n2), mesh->getNode(n3),
                                     mesh->getNode(apex)};
    // A pyramid whose apex lies on its base plane (both halves of the base flat with the
    // apex) has no volume.
    if (nodes[0] && nodes[1] && nodes[2] && nodes[3] && nodes[4] &&
        isFlat(nodes[0]->getPosition(), nodes[1]->getPosition(), nodes[2]->getPosition(), nodes[4]->getPosition()) &&
        isFlat(nodes[0]->getPosition(), nodes[2]->getPosition(), nodes[3]->getPosition(), nodes[4]->getPosition()))
        return -1;
    return mesh->addElement(new BrelmMeshElement(PYRAMID, ids));
}

// Interfaces and transition elements ----------------------------------------------------------

BrelmOctreeTetrahedralizor::SharedInterface BrelmOctreeTetrahedralizor::findSharedInterface(
    const OctreeNode* first, const OctreeNode* second) const
{
    SharedInterface result;
    if (!first || !second)
        return result;
    const BrelmVector3D size = first->bounds.getSize();
    // The tolerance is relative to the first cell's largest side, so matching works for cells of
    // any scale.
    const double tolerance = 1e-9 * std::max({size.x(), size.y(), size.z(), 1e-6});
    const BrelmPoint3D aLow = first->bounds.getMinPoint(), aHigh = first->bounds.getMaxPoint();
    const BrelmPoint3D bLow = second->bounds.getMinPoint(), bHigh = second->bounds.getMaxPoint();
    int flags[3] = {0, 0, 0};
    for (int axis = 0; axis < 3; ++axis) {
        // Per axis, the flag is -1 when the low bounds match and +1 when the high bounds match.
        // The low bounds are checked first, so an axis that matches at both ends gets -1.
        if (std::fabs(aLow.data()[axis] - bLow.data()[axis]) <= tolerance)
            flags[axis] = -1;
        else if (std::fabs(aHigh.data()[axis] - bHigh.data()[axis]) <= tolerance)
            flags[axis] = 1;
    }
    // One matched axis gives a face (type 3), three give a corner (type 1) and two give an edge
    // (type 2). For example, [0,2]^3 against [0,1] x [0,1] x [1,2] matches all three axes and
    // gives corner cornerAt(-1, -1, 1) = 4.
    const int matched = (flags[0] != 0) + (flags[1] != 0) + (flags[2] != 0);
    if (matched == 0)
        return result;
    if (matched == 1) {
        result.interfaceType = 3;
        const int axis = flags[0] != 0 ? 0 : (flags[1] != 0 ? 1 : 2);
        // The face index is twice the axis, plus one for the high side. For example, a match at
        // high y gives face 3, with corners {3, 2, 6, 7}.
        const int face = 2 * axis + (flags[axis] > 0 ? 1 : 0);
        result.nodeCornerIndices.assign(kFaceCorners[face], kFaceCorners[face] + 4);
    } else if (matched == 3) {
        result.interfaceType = 1;
        result.nodeCornerIndices = {cornerAt(flags[0], flags[1], flags[2])};
    } else {
        result.interfaceType = 2;
        // The unmatched axis is set to both of its sides to get the edge's two ends. For example,
        // flags {-1, 0, 1} give corners 4 and 7.
        const int free = flags[0] == 0 ? 0 : (flags[1] == 0 ? 1 : 2);
        int low[3] = {flags[0], flags[1], flags[2]};
        int high[3] = {flags[0], flags[1], flags[2]};
        low[free] = -1;
        high[free] = 1;
        result.nodeCornerIndices = {cornerAt(low[0], low[1], low[2]), cornerAt(high[0], high[1], high[2])};
    }
    // The neighbour's corner indices are a copy of the node's, and they are later read from the
    // neighbour's own corners.
    result.neighborCornerIndices = result.nodeCornerIndices;
    return result;
}

void BrelmOctreeTetrahedralizor::createTransitionElements(OctreeNode* node, const std::vector<OctreeNode*>& neighbors,
                                                          BrelmMesh* mesh,
                                                          const BrelmOctreeTetrahedralParameters& params)
{
    if (!node || neighbors.empty() || !mesh)
        return;
    const std::array<BrelmPoint3D, 8> corners = getOctreeNodeVertices(node);
    for (OctreeNode* neighbor : neighbors) {
        // Neighbours that are not leaves are skipped.
        if (!neighbor || !neighbor->isLeaf)
            continue;
        createTransitionElementsForInterface(corners, getOctreeNodeVertices(neighbor),
                                             findSharedInterface(node, neighbor), mesh, params);
    }
}

void BrelmOctreeTetrahedralizor::createTransitionElementsForInterface(
    const std::array<BrelmPoint3D, 8>& nodeCorners, const std::array<BrelmPoint3D, 8>& neighborCorners,
    const SharedInterface& sharedInterface, BrelmMesh* mesh, const BrelmOctreeTetrahedralParameters& /*params*/)
{
    if (!mesh || sharedInterface.interfaceType == 0)
        return;
    const std::vector<int32_t>& a = sharedInterface.nodeCornerIndices;
    const std::vector<int32_t>& b = sharedInterface.neighborCornerIndices;
    auto cornerOf = [](const std::array<BrelmPoint3D, 8>& corners, int index) {
        // Wraps any index into 0 to 7, negatives included: -1 becomes 7 and 9 becomes 1.
        return corners[static_cast<size_t>(((index % 8) + 8) % 8)];
    };

    if (sharedInterface.interfaceType == 1) {
        if (a.empty() || b.empty())
            return;
        const int c = a[0];
        const int va = addVertexToMesh(cornerOf(nodeCorners, c), mesh);
        const int vb = addVertexToMesh(cornerOf(neighborCorners, b[0]), mesh);
        // Makes three tetrahedra from the shared corner, the neighbour's corner and the corner
        // pairs (c+1, c+3), (c+3, c+5) and (c+5, c+7), taken modulo 8. For c = 4 the pairs are (5,
        // 7), (7, 1) and (1, 3). A pair that collapses to repeated or flat points is rejected by
        // addTetrahedronToMesh.
        for (int step : {1, 3, 5}) {
            const int v1 = addVertexToMesh(cornerOf(nodeCorners, c + step), mesh);
            const int v2 = addVertexToMesh(cornerOf(nodeCorners, c + step + 2), mesh);
            addTetrahedronToMesh(va, v1, v2, vb, mesh);
        }
        return;
    }

    if (sharedInterface.interfaceType == 2) {
        // The pyramid this interface would make has its apex on its own base edge, so it
        // never has volume; nothing is made.
        return;
    }

    if (a.size() != 4)
        return;
    int q[4];
    for (size_t i = 0; i < 4; ++i)
        q[i] = addVertexToMesh(cornerOf(nodeCorners, a[i]), mesh);
    double x = 0.0, y = 0.0, z = 0.0;
    for (int index : b) {
        const BrelmPoint3D p = cornerOf(neighborCorners, index);
        x += p.getX();
        y += p.getY();
        z += p.getZ();
    }
    const double divisor = b.empty() ? 1.0 : static_cast<double>(b.size());
    // The apex is the average of the neighbour's corners listed in b; the divisor stays 1 when b
    // is empty so there is no division by zero.
    const int center = addVertexToMesh(BrelmPoint3D(x / divisor, y / divisor, z / divisor), mesh);
    const size_t n = b.size();
    for (size_t i = 0; i < n; ++i) {
        const int m0 = addVertexToMesh(cornerOf(neighborCorners, b[i]), mesh);
        const int m1 = addVertexToMesh(cornerOf(neighborCorners, b[(i + 1) % n]), mesh);
        // Each tetrahedron joins the apex, one node face corner and two consecutive neighbour
        // corners. The ids returned by addTetrahedronToMesh are not checked, so rejected shapes
        // are simply skipped.
        addTetrahedronToMesh(center, q[i % 4], m0, m1, mesh);
    }
}
