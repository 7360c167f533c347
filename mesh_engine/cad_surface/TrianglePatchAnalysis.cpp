// Coplanar patches, boundary loops, topology and edge-length measures of triangle meshes.

#include "TrianglePatchAnalysis.h"

#include "BrelmMesh.h"
#include "RemeshEdgeTable.h"
#include "RemeshMeshCopies.h"

#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace brelm {

namespace {

// Analyses a triangle mesh through tables keyed by undirected edges. One table counts how many
// triangles use each edge and keeps the direction of its first use; another lists the triangles on
// each edge. Coplanar patches grow depth-first across edges shared by exactly two triangles whose
// planes agree. Boundary loops follow the edges used once, node to node, and the topology check
// counts those edges per node. Tables are walked in first-met order, so results never depend on
// hash order.
struct EdgeUse {
    int count = 0;
    int from = -1; // direction in the triangle where the edge was first met
    int to = -1;
};

// Uses of every undirected triangle edge, in the order the edges were first met.
InsertionOrderedEdgeTable<EdgeUse> countTriangleEdges(const BrelmMesh& mesh)
{
    InsertionOrderedEdgeTable<EdgeUse> table;
    // About three halves of the element count, the number of edges of a closed triangle mesh.
    table.reserve(mesh.getElements().size() * 3 / 2 + 1);
    for (const BrelmMeshElement* element : mesh.getElements()) {
        if (!isCompleteTriangle(element))
            continue;
        const auto& ids = element->getNodeIds();
        for (int k = 0; k < 3; ++k) {
            const int a = ids[static_cast<size_t>(k)];
            const int b = ids[static_cast<size_t>((k + 1) % 3)];
            EdgeUse& use = table[undirectedEdgeKey(a, b)];
            // Only the first use records a direction, so a loop traced from this edge follows the
            // winding of the first triangle that has it.
            if (use.count == 0) {
                use.from = a;
                use.to = b;
            }
            ++use.count;
        }
    }
    return table;
}

} // namespace

bool computeTrianglePlane(const BrelmMesh* mesh, const BrelmMeshElement* element, double tolerance,
                          TrianglePlane& plane)
{
    std::array<BrelmPoint3D, 3> p;
    if (!mesh || !triangleNodePositions(*mesh, element, p))
        return false;
    const BrelmPoint3D& p0 = p[0];
    // The normal is the cross product of the two edges out of p0; for (0,0,1), (1,0,1), (0,1,1) it
    // is (0,0,1), giving offset 1 and the plane z = 1.
    BrelmVector3D n = BrelmVector3D(p0, p[1]).cross(BrelmVector3D(p0, p[2]));
    // A cross product shorter than tolerance marks a degenerate triangle with no usable plane.
    if (n.isZero(tolerance))
        return false;
    n.normalizeInPlace();
    plane.normal[0] = n.x();
    plane.normal[1] = n.y();
    plane.normal[2] = n.z();
    // The offset is n·p0, so every point x of the plane satisfies n·x = offset.
    plane.offset = n.x() * p0.getX() + n.y() * p0.getY() + n.z() * p0.getZ();
    return true;
}

bool extractCoplanarPatches(const BrelmMesh* mesh, std::vector<std::vector<int>>& patches, double tolerance)
{
    patches.clear();
    if (!mesh || mesh->getElements().empty())
        return false;
    const auto& elements = mesh->getElements();
    const size_t count = elements.size();
    std::vector<char> valid(count, 0);
    std::vector<TrianglePlane> planes(count);
    InsertionOrderedEdgeTable<std::vector<int>> edges;
    edges.reserve(2 * count);
    for (size_t i = 0; i < count; ++i) {
        const BrelmMeshElement* element = elements[i];
        if (!element || element->getType() != TRIANGLE)
            continue;
        // One triangle without a plane makes the whole call fail, with patches left empty.
        if (!computeTrianglePlane(mesh, element, tolerance, planes[i]))
            return false;
        valid[i] = 1;
        const auto& ids = element->getNodeIds();
        for (int k = 0; k < 3; ++k)
            edges[undirectedEdgeKey(ids[static_cast<size_t>(k)], ids[static_cast<size_t>((k + 1) % 3)])].push_back(
                static_cast<int>(i));
    }
    std::vector<std::vector<int>> adjacency(count);
    for (const auto& entry : edges.entries()) {
        // Boundary edges (one triangle) and edges of three or more triangles link nothing, so a
        // patch never crosses them.
        if (entry.value.size() != 2)
            continue;
        adjacency[static_cast<size_t>(entry.value[0])].push_back(entry.value[1]);
        adjacency[static_cast<size_t>(entry.value[1])].push_back(entry.value[0]);
    }
    const double t = std::max(tolerance, 1e-8);
    std::vector<char> visited(count, 0);
    std::vector<int> stack;
    for (size_t i = 0; i < count; ++i) {
        if (!valid[i] || visited[i])
            continue;
        std::vector<int> patch;
        // Marking a triangle when it is pushed keeps it in exactly one patch.
        visited[i] = 1;
        stack.push_back(static_cast<int>(i));
        while (!stack.empty()) {
            const int j = stack.back();
            stack.pop_back();
            patch.push_back(j);
            const TrianglePlane& pj = planes[static_cast<size_t>(j)];
            for (int k : adjacency[static_cast<size_t>(j)]) {
                if (k < 0 || static_cast<size_t>(k) >= count || visited[static_cast<size_t>(k)] ||
                    !valid[static_cast<size_t>(k)])
                    continue;
                const TrianglePlane& pk = planes[static_cast<size_t>(k)];
                const double d =
                    pj.normal[0] * pk.normal[0] + pj.normal[1] * pk.normal[1] + pj.normal[2] * pk.normal[2];
                // Each test compares the neighbour with the triangle it is reached from, not with
                // the first triangle of the patch.
                const bool same = d >= 0.999999999 && std::fabs(pj.offset - pk.offset) <= t;
                // Flipped triangles of one plane have negated normal and offset: (0,0,1) with
                // offset 1 against (0,0,-1) with offset -1 gives d = -1 and a sum of 0, so they
                // join.
                const bool opposite = d <= -0.999999999 && std::fabs(pj.offset + pk.offset) <= t;
                if (!same && !opposite)
                    continue;
                visited[static_cast<size_t>(k)] = 1;
                stack.push_back(k);
            }
        }
        patches.push_back(std::move(patch));
    }
    return !patches.empty();
}

bool extractBoundaryLoops(const BrelmMesh* mesh, std::vector<std::vector<int>>& loops)
{
    loops.clear();
    if (!mesh)
        return false;
    const InsertionOrderedEdgeTable<EdgeUse> table = countTriangleEdges(*mesh);
    std::vector<std::uint64_t> boundary;
    for (const auto& entry : table.entries()) {
        // An edge used by more than two triangles ends the extraction.
        if (entry.value.count > 2)
            return false;
        if (entry.value.count == 1)
            boundary.push_back(entry.key);
    }
    if (boundary.size() < 3)
        return false;
    std::unordered_map<int, std::vector<int>> neighbours;
    for (std::uint64_t key : boundary) {
        const EdgeUse& use = *table.find(key);
        neighbours[use.from].push_back(use.to);
        neighbours[use.to].push_back(use.from);
    }
    // Each boundary node needs exactly two boundary neighbours; a node with four, where two loops
    // touch, is rejected.
    for (const auto& node : neighbours)
        if (node.second.size() != 2)
            return false;

    std::unordered_set<std::uint64_t> used;
    used.reserve(boundary.size());
    for (std::uint64_t key : boundary) {
        if (used.count(key))
            continue;
        const EdgeUse& first = *table.find(key);
        const int a = first.from;
        std::vector<int> loop{a, first.to};
        used.insert(key);
        int previous = a;
        int current = first.to;
        while (current != a) {
            int next = 0;
            bool found = false;
            for (int w : neighbours[current]) {
                // Skipping the node just left and any used edge moves the walk forward around the
                // loop.
                if (w != previous && !used.count(undirectedEdgeKey(current, w))) {
                    next = w;
                    found = true;
                    break;
                }
            }
            if (!found)
                return false;
            used.insert(undirectedEdgeKey(current, next));
            loop.push_back(next);
            previous = current;
            current = next;
            // Bounds the walk: a simple loop holds at most every boundary edge plus the repeated
            // start node.
            if (loop.size() > boundary.size() + 1)
                return false;
        }
        // The walk ends by appending the start node again, so for a square boundary {a,b,c,d,a}
        // becomes {a,b,c,d}.
        loop.pop_back();
        if (loop.size() < 3)
            return false;
        std::unordered_set<int> distinct(loop.begin(), loop.end());
        if (distinct.size() != loop.size())
            return false;
        loops.push_back(std::move(loop));
    }
    // A boundary edge left out of every loop makes the result false even when loops were found.
    return !loops.empty() && used.size() == boundary.size();
}

bool hasIrregularSurfaceTopology(const BrelmMesh* mesh)
{
    if (!mesh)
        return false;
    const InsertionOrderedEdgeTable<EdgeUse> table = countTriangleEdges(*mesh);
    std::unordered_map<int, int> boundaryEdgesAtNode;
    for (const auto& entry : table.entries()) {
        if (entry.value.count > 2)
            return true;
        if (entry.value.count == 1) {
            // Each boundary edge counts once at each end node; nodes without boundary edges never
            // enter the map.
            ++boundaryEdgesAtNode[edgeKeyLow(entry.key)];
            ++boundaryEdgesAtNode[edgeKeyHigh(entry.key)];
        }
    }
    // A count of 2 is a regular boundary node; 1 is a dead end and 4 is a node where two loops
    // touch.
    for (const auto& node : boundaryEdgesAtNode)
        if (node.second != 2)
            return true;
    return false;
}

double computeMeanTriangleEdgeLength(const BrelmMesh* mesh)
{
    if (!mesh)
        return 0.0;
    double sum = 0.0;
    long long counted = 0;
    for (const BrelmMeshElement* element : mesh->getElements()) {
        std::array<BrelmPoint3D, 3> p;
        // Elements for which triangleNodePositions yields no three positions are skipped.
        if (!triangleNodePositions(*mesh, element, p))
            continue;
        sum += p[0].distanceTo(p[1]) + p[1].distanceTo(p[2]) + p[2].distanceTo(p[0]);
        // A lone 3-4-5 triangle gives (3+4+5)/3 = 4; an edge shared by two triangles adds its
        // length twice.
        counted += 3;
    }
    return counted == 0 ? 0.0 : sum / static_cast<double>(counted);
}

} // namespace brelm
