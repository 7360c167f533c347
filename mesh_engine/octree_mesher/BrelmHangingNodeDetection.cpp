// Finding hanging nodes: a node strictly inside an element's edge or face that the element
// does not use. Nodes sit in a uniform grid, so each edge or face only tests the nodes near
// its box.

#include "BrelmOctreeHangingNodeHandler.h"

#include "BrelmMesh.h"
#include "BrelmMeshIndex.h"
#include "BrelmMeshLocalEdges.h"
#include "BrelmRepairGeometry.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace {

// Slack of the tests, relative to the edge or face size: a node this close to the edge's
// line or the face's plane lies on it; barycentric coordinates above kInterior are inside.
constexpr double kOnLine = 1e-8;
// Both tests share kInterior: a segment's parameter t must lie in (1e-9, 1 - 1e-9), and each
// barycentric weight of a face must exceed 1e-9. A node at an end or on a face's rim therefore
// fails the test.
constexpr double kInterior = 1e-9;

// minimumNodeCount is how many node ids an element needs before its local indices in faces can be
// read. distinctSides skips shorter elements, so indexing never runs past the element's ids.
struct FaceRow {
    int minimumNodeCount;
    std::vector<std::vector<int>> faces;
};

// Local faces of each element kind (0 to 7 as the cube corners for hexahedra; prisms are
// two triangles 0-2 and 3-5; pyramids a base 0-3 and apex 4).
const FaceRow* localFacesOf(int type)
{
    // Function-local statics are built once on first call, so the returned pointers stay valid for
    // the whole run. Each quadrilateral lists its corners in order around it, which insideFace
    // needs when it splits along corners 0 and 2.
    static const FaceRow triangle{3, {{0, 1, 2}}};
    static const FaceRow quadrilateral{4, {{0, 1, 2, 3}}};
    static const FaceRow tetrahedron{4, {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}}};
    static const FaceRow hexahedron{8, {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}}};
    static const FaceRow prism{6, {{0, 1, 2}, {3, 4, 5}, {0, 1, 4, 3}, {1, 2, 5, 4}, {2, 0, 3, 5}}};
    static const FaceRow pyramid{5, {{0, 1, 2, 3}, {0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}}};
    // Any other element type gets null, so distinctSides contributes no faces for it.
    switch (type) {
    case TRIANGLE:
        return &triangle;
    case QUADRILATERAL:
        return &quadrilateral;
    case TETRAHEDRON:
        return &tetrahedron;
    case HEXAHEDRON:
        return &hexahedron;
    case PRISM:
        return &prism;
    case PYRAMID:
        return &pyramid;
    default:
        return nullptr;
    }
}

// Strictly inside the segment ab, off its ends.
bool insideSegment(const BrelmPoint3D& p, const BrelmPoint3D& a, const BrelmPoint3D& b)
{
    // t is the projection of p onto ab as a fraction of its length. Example: a=(0,0,0), b=(2,0,0),
    // p=(1,1e-9,0) gives lengthSquared 4 and t 0.5. The allowed offset is 1e-8 * 2 = 2e-8, and
    // 1e-9 is within it, so p is inside.
    const BrelmVector3D ab(a, b);
    const double lengthSquared = ab.dot(ab);
    // Written as a negated comparison so a NaN length is rejected along with a zero one.
    if (!(lengthSquared > 0.0))
        return false;
    const BrelmVector3D ap(a, p);
    const double t = ap.dot(ab) / lengthSquared;
    if (t <= kInterior || t >= 1.0 - kInterior)
        return false;
    const BrelmVector3D offset = ap - ab * t;
    // Squared distance from the line compared against (kOnLine * length)², which avoids a square
    // root.
    return offset.dot(offset) <= kOnLine * kOnLine * lengthSquared;
}

// Barycentric coordinates of p in the plane of abc; false when p is off the plane or the
// triangle is degenerate.
bool barycentric(const BrelmPoint3D& p, const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c,
                 double& u, double& v, double& w)
{
    // area2 is the cross product's length, twice the triangle's area.
    const BrelmVector3D v0(a, b), v1(a, c), v2(a, p);
    const BrelmVector3D normal = v0.cross(v1);
    const double area2 = normal.magnitude();
    const double longest = std::max({v0.magnitude(), v1.magnitude(), BrelmVector3D(b, c).magnitude()});
    // Rejects triangles whose area is tiny next to their longest side (slivers) and any NaN,
    // before dividing by area2.
    if (!(area2 > 0.0) || !(longest > 0.0) || area2 <= 1e-12 * longest * longest)
        return false;
    // |v2·normal| / area2 is p's distance from the plane, and it may be at most kOnLine times the
    // longest side.
    if (std::fabs(v2.dot(normal)) / area2 > kOnLine * longest)
        return false;
    // Solves the 2×2 Gram system for the weights of b and c. Example: a=(0,0,0), b=(1,0,0),
    // c=(0,1,0), p=(0.25,0.25,0) give d00=d11=1, d01=0, d20=d21=0.25, so v=w=0.25 and u=0.5.
    const double d00 = v0.dot(v0), d01 = v0.dot(v1), d11 = v1.dot(v1), d20 = v2.dot(v0), d21 = v2.dot(v1);
    const double denominator = d00 * d11 - d01 * d01;
    if (!(denominator != 0.0))
        return false;
    v = (d11 * d20 - d01 * d21) / denominator;
    w = (d00 * d21 - d01 * d20) / denominator;
    u = 1.0 - v - w;
    return true;
}

bool insideTriangle(const BrelmPoint3D& p, const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c)
{
    double u = 0.0, v = 0.0, w = 0.0;
    // All three weights above kInterior means p is off every edge. A node on an edge is left to
    // the edge pass.
    return barycentric(p, a, b, c, u, v, w) && u > kInterior && v > kInterior && w > kInterior;
}

// Strictly inside a triangle or a quadrilateral (its two halves and the diagonal between).
bool insideFace(const BrelmPoint3D& p, const std::vector<BrelmPoint3D>& corners)
{
    if (corners.size() == 3)
        return insideTriangle(p, corners[0], corners[1], corners[2]);
    // A point exactly on diagonal 0-2 has a zero weight in both halves, so the insideSegment call
    // catches it. Other corner counts return false.
    if (corners.size() == 4)
        return insideTriangle(p, corners[0], corners[1], corners[2]) ||
               insideTriangle(p, corners[0], corners[2], corners[3]) || insideSegment(p, corners[0], corners[2]);
    return false;
}

// The mesh's nodes in a uniform grid of about one node per cell.
class NodeGrid {
public:
    // Null nodes are skipped. The bounds cover exactly the nodes kept.
    explicit NodeGrid(const BrelmMesh& mesh)
    {
        for (const BrelmMeshNode* node : mesh.getNodes())
            if (node) {
                m_nodes.push_back(node);
                m_bounds.expandToInclude(node->getPosition());
            }
        if (m_nodes.empty())
            return;
        // Cells per axis is the cube root of the node count, rounded up and clamped to 1..256.
        // Example: 1000 nodes give 10 per axis and 1000 cells.
        const int perAxis = std::max(
            1, std::min(256, static_cast<int>(std::ceil(std::cbrt(static_cast<double>(m_nodes.size()))))));
        const BrelmVector3D size = m_bounds.getSize();
        const double extents[3] = {size.x(), size.y(), size.z()};
        for (int a = 0; a < 3; ++a) {
            // A flat axis (zero extent) gets a single cell of width 1, so cellOf never divides by
            // zero.
            m_count[a] = extents[a] > 0.0 ? perAxis : 1;
            m_cell[a] = extents[a] > 0.0 ? extents[a] / m_count[a] : 1.0;
        }
        // Nodes are filed by a counting sort. Each cell's count is turned into row starts, then a
        // cursor per cell places node indices into m_entries.
        m_rowStart.assign(static_cast<size_t>(m_count[0]) * m_count[1] * m_count[2], 0);
        std::vector<size_t> cells(m_nodes.size());
        for (size_t i = 0; i < m_nodes.size(); ++i) {
            int c[3];
            cellOf(m_nodes[i]->getPosition(), c);
            cells[i] = index(c[0], c[1], c[2]);
            ++m_rowStart[cells[i]];
        }
        m_entries.resize(brelm_internal::countsToStarts(m_rowStart));
        std::vector<uint32_t> fill(m_rowStart.begin(), m_rowStart.end() - 1);
        for (size_t i = 0; i < m_nodes.size(); ++i)
            m_entries[fill[cells[i]]++] = static_cast<uint32_t>(i);
    }

    // Calls f for every node in the cells the box meets.
    template <typename F>
    void forEachNear(const BrelmBoundingBox& box, F f) const
    {
        // A box that misses every node returns at once. A box that only partly overlaps is clamped
        // into the edge cells by cellOf.
        if (m_nodes.empty() || !box.intersects(m_bounds, 0.0))
            return;
        int lo[3], hi[3];
        cellOf(box.getMinPoint(), lo);
        cellOf(box.getMaxPoint(), hi);
        for (int i = lo[0]; i <= hi[0]; ++i)
            for (int j = lo[1]; j <= hi[1]; ++j)
                for (int k = lo[2]; k <= hi[2]; ++k) {
                    const size_t cell = index(i, j, k);
                    for (uint32_t e = m_rowStart[cell]; e < m_rowStart[cell + 1]; ++e)
                        f(m_nodes[m_entries[e]]);
                }
    }

private:
    void cellOf(const BrelmPoint3D& p, int c[3]) const
    {
        const BrelmPoint3D low = m_bounds.getMinPoint();
        for (int a = 0; a < 3; ++a) {
            const double offset = (p.data()[a] - low.data()[a]) / m_cell[a];
            // Clamping maps points below the grid to cell 0 and the maximum corner to the last
            // cell. Example: extent 10 in 10 cells puts x=10, offset 10, into cell 9.
            c[a] = offset <= 0.0 ? 0 : std::min(m_count[a] - 1, static_cast<int>(offset));
        }
    }
    size_t index(int i, int j, int k) const
    {
        // Row-major order with k varying fastest.
        return (static_cast<size_t>(i) * m_count[1] + static_cast<size_t>(j)) * m_count[2] + static_cast<size_t>(k);
    }

    std::vector<const BrelmMeshNode*> m_nodes;
    BrelmBoundingBox m_bounds;
    // Defaults describe a single unit cell, used when the mesh has no nodes.
    int m_count[3] = {1, 1, 1};
    double m_cell[3] = {1.0, 1.0, 1.0};
    std::vector<uint32_t> m_rowStart;
    std::vector<uint32_t> m_entries;
};

// An edge or face of some element, named by its nodes, with the first element that has it.
struct Side {
    // Kept in the element's own order, not sorted, so a face's corners stay cyclic for insideFace.
    std::vector<int> nodeIds;
    const BrelmMeshElement* parent = nullptr;
};

struct SideKeyHash {
    size_t operator()(const std::array<int, 4>& k) const
    {
        // FNV-1a offset basis and prime, applied to each 32-bit id instead of to each byte.
        uint64_t h = 1469598103934665603ull;
        for (int v : k)
            h = (h ^ static_cast<uint32_t>(v)) * 1099511628211ull;
        return static_cast<size_t>(h);
    }
};

// The distinct edges (faces) of the mesh's elements, in the order they are first met.
std::vector<Side> distinctSides(const BrelmMesh& mesh, bool faces)
{
    std::vector<Side> sides;
    std::unordered_set<std::array<int, 4>, SideKeyHash> seen;
    auto consider = [&](const BrelmMeshElement* element, const std::vector<int>& ids) {
        // Padding with -1 lets edges, triangles and quadrilaterals share one key type. A triangle
        // and a quadrilateral on the same first three nodes still differ in the fourth slot.
        std::array<int, 4> key = {-1, -1, -1, -1};
        std::vector<int> sorted(ids);
        std::sort(sorted.begin(), sorted.end());
        // A side that names one node twice is collapsed and is not tested.
        if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
            return;
        std::copy(sorted.begin(), sorted.end(), key.begin());
        // The sorted key matches a side from every element that has it, so only its first element
        // becomes parent.
        if (seen.insert(key).second)
            sides.push_back(Side{ids, element});
    };
    for (const BrelmMeshElement* element : mesh.getElements()) {
        if (!element)
            continue;
        const std::vector<int>& ids = element->getNodeIds();
        if (faces) {
            const FaceRow* row = localFacesOf(element->getType());
            // Skips element kinds without faces, and elements with too few ids for their kind.
            if (!row || static_cast<int>(ids.size()) < row->minimumNodeCount)
                continue;
            for (const std::vector<int>& face : row->faces) {
                std::vector<int> faceIds;
                for (int local : face)
                    faceIds.push_back(ids[static_cast<size_t>(local)]);
                consider(element, faceIds);
            }
        } else {
            const brelm_internal::LocalEdgeRow* row = brelm_internal::localEdgesOf(element->getType());
            if (!row || static_cast<int>(ids.size()) < row->minimumNodeCount)
                continue;
            for (const auto& edge : row->edges)
                consider(element, {ids[static_cast<size_t>(edge.first)], ids[static_cast<size_t>(edge.second)]});
        }
    }
    return sides;
}

bool uses(const BrelmMeshElement* element, int nodeId)
{
    const std::vector<int>& ids = element->getNodeIds();
    return std::find(ids.begin(), ids.end(), nodeId) != ids.end();
}

// Nodes strictly inside an edge or face of an element that does not use them.
std::vector<BrelmHangingNodeInfo> detectOnSides(const BrelmMesh& mesh, bool faces)
{
    std::vector<BrelmHangingNodeInfo> found;
    const std::vector<Side> sides = distinctSides(mesh, faces);
    if (sides.empty())
        return found;
    // The grid is built only when there are sides to test.
    const NodeGrid grid(mesh);
    std::vector<BrelmPoint3D> corners;
    for (const Side& side : sides) {
        if (!brelm_internal::positionsOf(mesh, side.nodeIds, corners))
            continue;
        BrelmBoundingBox box;
        for (const BrelmPoint3D& p : corners)
            box.expandToInclude(p);
        // Widening the box by the on-line slack keeps nodes that the tolerances accept from
        // falling into cells that are not searched.
        box.expandBy(kOnLine * box.getDiagonalLength());
        grid.forEachNear(box, [&](const BrelmMeshNode* node) {
            const int id = node->getId();
            // The side's corners and any node of its parent element are skipped. The same node may
            // still be reported from several sides; detectHangingNodes removes the duplicates.
            if (std::find(side.nodeIds.begin(), side.nodeIds.end(), id) != side.nodeIds.end() || uses(side.parent, id))
                return;
            const BrelmPoint3D p = node->getPosition();
            const bool inside = faces ? insideFace(p, corners) : insideSegment(p, corners[0], corners[1]);
            if (!inside)
                return;
            BrelmHangingNodeInfo info;
            info.nodeId = id;
            info.position = p;
            info.type = faces ? FACE_HANGING_NODE : EDGE_HANGING_NODE;
            info.parentElementId = side.parent->getId();
            info.constrainingNodes.assign(side.nodeIds.begin(), side.nodeIds.end());
            found.push_back(info);
        });
    }
    if (found.empty())
        return found;
    // The elements that use each node found.
    std::unordered_map<int, std::vector<int32_t>> users;
    // emplace ignores repeated ids, so each node found gets one list.
    for (const BrelmHangingNodeInfo& info : found)
        users.emplace(info.nodeId, std::vector<int32_t>());
    for (const BrelmMeshElement* element : mesh.getElements()) {
        if (!element)
            continue;
        for (int id : element->getNodeIds()) {
            const auto it = users.find(id);
            // Only the current element pushes to a list during its own loop. Checking back()
            // therefore adds an element once even when it names the node twice.
            if (it != users.end() && (it->second.empty() || it->second.back() != element->getId()))
                it->second.push_back(element->getId());
        }
    }
    for (BrelmHangingNodeInfo& info : found)
        info.adjacentElements = users[info.nodeId];
    return found;
}

} // namespace

std::vector<BrelmHangingNodeInfo> BrelmOctreeHangingNodeHandler::detectEdgeHangingNodes(const BrelmMesh* mesh) const
{
    return mesh ? detectOnSides(*mesh, false) : std::vector<BrelmHangingNodeInfo>();
}

std::vector<BrelmHangingNodeInfo> BrelmOctreeHangingNodeHandler::detectFaceHangingNodes(const BrelmMesh* mesh) const
{
    return mesh ? detectOnSides(*mesh, true) : std::vector<BrelmHangingNodeInfo>();
}

std::vector<BrelmHangingNodeInfo> BrelmOctreeHangingNodeHandler::detectVertexHangingNodes(const BrelmMesh*) const
{
    // A node is hanging only inside an edge or a face; corners always conform.
    return {};
}

std::vector<BrelmHangingNodeInfo> BrelmOctreeHangingNodeHandler::detectHangingNodes(const BrelmMesh* mesh) const
{
    if (!mesh)
        return {};
    // Only resets the member caches and marks them valid; the detection below neither reads nor
    // fills them.
    if (!cacheValid) {
        hangingNodeCache.clear();
        elementCache.clear();
        cacheValid = true;
    }
    std::vector<BrelmHangingNodeInfo> all = detectEdgeHangingNodes(mesh);
    std::vector<BrelmHangingNodeInfo> onFaces = detectFaceHangingNodes(mesh);
    std::vector<BrelmHangingNodeInfo> atVertices = detectVertexHangingNodes(mesh);
    all.insert(all.end(), onFaces.begin(), onFaces.end());
    all.insert(all.end(), atVertices.begin(), atVertices.end());
    // The stable sort and unique keep the first record of each node id. Edge records come before
    // face records, so a node found on both keeps its edge record.
    std::stable_sort(all.begin(), all.end(),
                     [](const BrelmHangingNodeInfo& a, const BrelmHangingNodeInfo& b) { return a.nodeId < b.nodeId; });
    all.erase(std::unique(all.begin(), all.end(),
                          [](const BrelmHangingNodeInfo& a, const BrelmHangingNodeInfo& b) { return a.nodeId == b.nodeId; }),
              all.end());
    return all;
}

bool BrelmOctreeHangingNodeHandler::isHangingNode(int nodeId, const BrelmMesh* mesh) const
{
    // Each call runs the full detection over the whole mesh.
    for (const BrelmHangingNodeInfo& info : detectHangingNodes(mesh))
        if (info.nodeId == nodeId)
            return true;
    return false;
}

bool BrelmOctreeHangingNodeHandler::isNodeConstrainedByEdge(int nodeId, int firstNodeId, int secondNodeId,
                                                            const BrelmMesh* mesh) const
{
    // A node that is one of the edge's own ends is never constrained by it. Failing to get the
    // three positions also gives false.
    if (!mesh || nodeId == firstNodeId || nodeId == secondNodeId)
        return false;
    std::vector<BrelmPoint3D> p;
    return brelm_internal::positionsOf(*mesh, std::vector<int>{nodeId, firstNodeId, secondNodeId}, p) && insideSegment(p[0], p[1], p[2]);
}

bool BrelmOctreeHangingNodeHandler::isNodeConstrainedByFace(int nodeId, const std::vector<int>& faceNodeIds,
                                                            const BrelmMesh* mesh) const
{
    // Only triangles and quadrilaterals are accepted, and a corner of the face is not constrained
    // by it.
    if (!mesh || (faceNodeIds.size() != 3 && faceNodeIds.size() != 4) ||
        std::find(faceNodeIds.begin(), faceNodeIds.end(), nodeId) != faceNodeIds.end())
        return false;
    const BrelmMeshNode* node = mesh->getNode(nodeId);
    std::vector<BrelmPoint3D> corners;
    // A missing node, or corners whose positions are not found, gives false.
    return node && brelm_internal::positionsOf(*mesh, faceNodeIds, corners) && insideFace(node->getPosition(), corners);
}
