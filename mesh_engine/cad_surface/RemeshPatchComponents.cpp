// Patch meshes and the split of a planar patch into remeshable and preserved components.

#include "RemeshPatches.h"

#include "BrelmMesh.h"
#include "RemeshEdgeTable.h"
#include "RemeshMeshCopies.h"
#include "TrianglePatchAnalysis.h"

#include <cmath>
#include <unordered_map>

namespace brelm {

// Copies the listed triangles into a new mesh. Nodes are added in the order the triangles first
// name them, and elements get ids 1, 2, 3 and so on in list order. An index out of range, a null
// or non-triangle element, or a missing node gives nullptr rather than a partial patch.
std::unique_ptr<BrelmMesh> buildPatchMesh(const BrelmMesh* mesh, const std::vector<int>& elementIndices)
{
    if (!mesh || elementIndices.empty())
        return nullptr;
    const auto& elements = mesh->getElements();
    InsertionOrderedIdSet nodeIds;
    // Twice the triangle count is only a capacity guess for the node set.
    nodeIds.reserve(2 * elementIndices.size());
    for (int index : elementIndices) {
        if (index < 0 || static_cast<size_t>(index) >= elements.size())
            return nullptr;
        const BrelmMeshElement* element = elements[static_cast<size_t>(index)];
        if (!element || element->getType() != TRIANGLE)
            return nullptr;
        for (int id : element->getNodeIds())
            nodeIds.insert(id);
    }
    auto patch = std::make_unique<BrelmMesh>();
    for (int id : nodeIds.ordered()) {
        const BrelmMeshNode* node = mesh->getNode(id);
        if (!node)
            return nullptr;
        patch->addNode(copyNodeFields(*node, true));
    }
    // Element ids restart at 1, independent of the source ids.
    int nextId = 1;
    for (int index : elementIndices) {
        const BrelmMeshElement* element = elements[static_cast<size_t>(index)];
        patch->addElement(copyElementFields(*element, TRIANGLE, element->getNodeIds(), nextId++));
    }
    patch->buildEdges();
    patch->buildConnectivity();
    return patch;
}

namespace {

const char kPatchComponentsName[] = "splitPatchIntoPartiallyRemeshableComponents: ";

// Replaces the error text, when one is given, by the prefixed reason and returns false.
bool fail(std::string* error, const char* reason)
{
    if (error)
        *error = std::string(kPatchComponentsName) + reason;
    return false;
}

// Borrows the patch, its element list, the edge table and the two output lists, and owns none of
// them. The edge table maps each undirected edge key to the indices of the triangles that use that
// edge.
struct PartitionContext {
    const BrelmMesh* patch;
    const std::vector<BrelmMeshElement*>* elements;
    const InsertionOrderedEdgeTable<std::vector<int>>* edges;
    std::vector<std::vector<int>>* remeshable;
    std::vector<std::vector<int>>* preserved;
};

// Groups triangles that are joined across edges shared by exactly two triangles with equal marks,
// using a depth-first search with an explicit stack. With preserveMarked, a marked component goes
// straight to preserved. Any other component is remeshable when a patch mesh built from it yields
// boundary loops, and preserved otherwise. Returns true when at least one component was formed,
// which happens whenever there is an element.
bool partitionPatchComponents(PartitionContext& context, const std::vector<char>& marks, bool preserveMarked)
{
    const size_t count = context.elements->size();
    std::vector<std::vector<int>> neighbours(count);
    for (const auto& entry : context.edges->entries()) {
        // Boundary edges and edges shared by three or more triangles never join components, so
        // non-manifold fans split apart.
        if (entry.value.size() != 2)
            continue;
        const int a = entry.value[0], b = entry.value[1];
        if (marks[static_cast<size_t>(a)] != marks[static_cast<size_t>(b)])
            continue;
        neighbours[static_cast<size_t>(a)].push_back(b);
        neighbours[static_cast<size_t>(b)].push_back(a);
    }
    std::vector<char> visited(count, 0);
    std::vector<int> stack;
    bool produced = false;
    for (size_t i = 0; i < count; ++i) {
        if (visited[i])
            continue;
        std::vector<int> component;
        visited[i] = 1;
        stack.push_back(static_cast<int>(i));
        while (!stack.empty()) {
            const int j = stack.back();
            stack.pop_back();
            component.push_back(j);
            for (int k : neighbours[static_cast<size_t>(j)]) {
                if (k < 0 || static_cast<size_t>(k) >= count || visited[static_cast<size_t>(k)])
                    continue;
                visited[static_cast<size_t>(k)] = 1;
                stack.push_back(k);
            }
        }
        produced = true;
        // Every member carries the seed's mark, because neighbours only link triangles with equal
        // marks.
        if (preserveMarked && marks[i]) {
            context.preserved->push_back(std::move(component));
            continue;
        }
        // The component is rebuilt as its own mesh only to test whether its boundary loops can be
        // extracted.
        const std::unique_ptr<BrelmMesh> mesh = buildPatchMesh(context.patch, component);
        std::vector<std::vector<int>> loops;
        if (mesh && extractBoundaryLoops(mesh.get(), loops))
            context.remeshable->push_back(std::move(component));
        else
            context.preserved->push_back(std::move(component));
    }
    return produced;
}

} // namespace

// Makes up to two tries. The first, when a normal exists, marks the triangles on the crowded side
// of each edge shared by three or more triangles and keeps them preserved; it is accepted if it
// leaves a remeshable component. Otherwise, the second try marks triangles on boundary edges that
// touch a pinched node and lets the marks only separate components, each of which is then judged
// by its boundary loops.
bool splitPatchIntoPartiallyRemeshableComponents(const BrelmMesh* patch, std::vector<std::vector<int>>& remeshable,
                                                 std::vector<std::vector<int>>& preserved, std::string* error)
{
    // Both outputs start empty, which also holds for the failure returns below.
    remeshable.clear();
    preserved.clear();
    if (!patch)
        return fail(error, "null patch");
    const auto& elements = patch->getElements();
    if (elements.empty())
        return fail(error, "empty patch");
    InsertionOrderedEdgeTable<std::vector<int>> edges;
    edges.reserve(2 * elements.size());
    for (size_t i = 0; i < elements.size(); ++i) {
        const BrelmMeshElement* element = elements[i];
        if (!element || element->getType() != TRIANGLE)
            return fail(error, "non-triangle element");
        const auto& ids = element->getNodeIds();
        if (ids.size() != 3)
            return fail(error, "invalid triangle node count");
        // Each triangle lists itself under its three undirected edges, so an edge listed by one
        // triangle is a boundary edge, and one listed by three or more is non-manifold.
        for (int k = 0; k < 3; ++k)
            edges[undirectedEdgeKey(ids[static_cast<size_t>(k)], ids[static_cast<size_t>((k + 1) % 3)])].push_back(
                static_cast<int>(i));
    }

    // Boundary neighbours, pinched nodes and the dirty boundary edges.
    std::unordered_map<int, int> boundaryDegree;
    for (const auto& entry : edges.entries()) {
        if (entry.value.size() != 1)
            continue;
        // Counts, per node, the boundary edges touching it.
        ++boundaryDegree[edgeKeyLow(entry.key)];
        ++boundaryDegree[edgeKeyHigh(entry.key)];
    }
    // A boundary node is pinched when it touches other than two boundary edges, such as four where
    // two loops meet at one vertex. Interior nodes are absent from the map and are never pinched.
    const auto pinched = [&](int node) {
        const auto found = boundaryDegree.find(node);
        return found != boundaryDegree.end() && found->second != 2;
    };

    // The reference normal is the unit normal of the first triangle whose cross product has length
    // at least 1e-12; if there is none, the first try is skipped.
    bool haveNormal = false;
    BrelmVector3D reference;
    for (const BrelmMeshElement* element : elements) {
        std::array<BrelmPoint3D, 3> p;
        if (!triangleNodePositions(*patch, element, p))
            continue;
        BrelmVector3D n = BrelmVector3D(p[0], p[1]).cross(BrelmVector3D(p[0], p[2]));
        if (std::sqrt(n.dot(n)) < 1e-12)
            continue;
        n.normalizeInPlace();
        reference = n;
        haveNormal = true;
        break;
    }

    PartitionContext context{patch, &elements, &edges, &remeshable, &preserved};
    if (haveNormal) {
        std::vector<char> marks(elements.size(), 0);
        bool marked = false;
        for (const auto& entry : edges.entries()) {
            if (entry.value.size() < 3)
                continue;
            const int a = edgeKeyLow(entry.key), b = edgeKeyHigh(entry.key);
            const BrelmMeshNode* na = patch->getNode(a);
            const BrelmMeshNode* nb = patch->getNode(b);
            if (!na || !nb)
                continue;
            const BrelmPoint3D pa = na->getPosition();
            const BrelmVector3D e(pa, nb->getPosition());
            std::vector<int> sideP, sideN;
            for (int index : entry.value) {
                if (index < 0 || static_cast<size_t>(index) >= elements.size())
                    continue;
                const BrelmMeshElement* element = elements[static_cast<size_t>(index)];
                int c = 0;
                bool haveThird = false;
                for (int id : element->getNodeIds())
                    if (id != a && id != b) {
                        c = id;
                        haveThird = true;
                        break;
                    }
                const BrelmMeshNode* nc = haveThird ? patch->getNode(c) : nullptr;
                if (!nc)
                    continue;
                // The sign tells on which side of the edge the third node lies, seen along the
                // reference normal; a zero goes to the positive side.
                const double s = e.cross(BrelmVector3D(pa, nc->getPosition())).dot(reference);
                (s < 0.0 ? sideN : sideP).push_back(index);
            }
            const std::vector<int>* crowded = nullptr;
            // A single triangle on one side and several on the other mark the several: triangle 0
            // on the positive side with 4 and 9 on the negative side marks 4 and 9. Two on each
            // side mark nothing.
            if (sideP.size() == 1 && sideN.size() > 1)
                crowded = &sideN;
            else if (sideN.size() == 1 && sideP.size() > 1)
                crowded = &sideP;
            if (crowded)
                for (int index : *crowded) {
                    marks[static_cast<size_t>(index)] = 1;
                    marked = true;
                }
        }
        if (marked) {
            if (partitionPatchComponents(context, marks, true) && !remeshable.empty())
                return true;
            // The failed first try appended components, so the lists are emptied before the
            // fallback.
            remeshable.clear();
            preserved.clear();
        }
    }

    std::vector<char> marks(elements.size(), 0);
    for (const auto& entry : edges.entries()) {
        if (entry.value.size() != 1)
            continue;
        if (pinched(edgeKeyLow(entry.key)) || pinched(edgeKeyHigh(entry.key)))
            for (int index : entry.value)
                marks[static_cast<size_t>(index)] = 1;
    }
    // This fails only when no component was formed.
    if (!partitionPatchComponents(context, marks, false))
        return fail(error, "no remeshable component after attachment and dirty-boundary split");
    if (remeshable.empty() && preserved.empty())
        return false;
    return true;
}

} // namespace brelm
