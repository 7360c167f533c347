// Which parts of a surface a tetrahedral computation fills: with "outside_components" the
// components enclosed by another one (inner skins, cavities, nested bodies) are dropped.

#include "ZelmeshSessionsInternal.h"

#include <deque>
#include <map>

namespace brelm {
namespace {

// One connected piece of the surface: indices into the mesh's element list reached by a single
// flood fill, plus the bounding box of all their nodes, which is what the containment test in
// selectOutsideComponents compares.
struct SurfaceComponent {
    std::vector<int> elements;
    BrelmBoundingBox box;
};

// Only triangles and quadrilaterals count as surface, and a null entry counts as none, so other
// element kinds never join a component or the edge table.
bool isSurfaceElement(const BrelmMeshElement* element)
{
    return element && (element->getType() == TRIANGLE || element->getType() == QUADRILATERAL);
}

// Each edge reaches the visitor as a sorted pair, so two faces that share an edge produce the same
// key: nodes {4, 9, 2} give (4, 9), (2, 9) and (2, 4). Elements with fewer than three nodes give
// no edges, and an edge whose two ends are the same id is skipped.
template <typename Visit>
void forEachEdge(const BrelmMeshElement* element, Visit&& visit)
{
    const auto& ids = element->getNodeIds();
    if (ids.size() < 3)
        return;
    for (size_t k = 0; k < ids.size(); ++k) {
        const int a = ids[k], b = ids[(k + 1) % ids.size()];
        if (a != b)
            visit(std::min(a, b), std::max(a, b));
    }
}

// Breadth-first flood over surface elements that crosses an edge only when exactly two surface
// elements share it. A border edge (one face) or a non-manifold edge (three or more faces) stops
// the flood, so surfaces meeting only along such edges come out as separate components. A null
// mesh gives no components.
std::vector<SurfaceComponent> findSurfaceComponents(BrelmMesh* mesh)
{
    std::vector<SurfaceComponent> components;
    if (!mesh)
        return components;
    mesh->buildEdges();
    mesh->buildConnectivity();
    const auto& elements = mesh->getElements();
    // Sorted node pair to the indices of every surface element using that edge; the size of each
    // list decides below whether the edge joins two faces.
    std::map<std::pair<int, int>, std::vector<int>> edgeTable;
    for (size_t i = 0; i < elements.size(); ++i)
        if (isSurfaceElement(elements[i]))
            forEachEdge(elements[i], [&](int a, int b) { edgeTable[{a, b}].push_back(static_cast<int>(i)); });

    // An element is marked when it is queued, not when it is taken out, so it enters the queue at
    // most once even when several neighbours reach it.
    std::vector<char> visited(elements.size(), 0);
    for (size_t start = 0; start < elements.size(); ++start) {
        if (!isSurfaceElement(elements[start]) || visited[start])
            continue;
        SurfaceComponent component;
        component.box.reset();
        std::deque<int> queue{static_cast<int>(start)};
        visited[start] = 1;
        while (!queue.empty()) {
            const int index = queue.front();
            queue.pop_front();
            component.elements.push_back(index);
            const BrelmMeshElement* element = elements[static_cast<size_t>(index)];
            // The box grows with every node of every element in the component; ids with no node
            // are skipped and do not stretch the box.
            for (int id : element->getNodeIds())
                if (const BrelmMeshNode* node = mesh->getNode(id))
                    component.box.expandToInclude(node->getPosition());
            forEachEdge(element, [&](int a, int b) {
                const auto found = edgeTable.find({a, b});
                // Only an edge shared by exactly two faces links them; any other count leaves this
                // side unexplored.
                if (found == edgeTable.end() || found->second.size() != 2)
                    return;
                for (int other : found->second) {
                    // The current element is in its own edge list but is already marked, so this
                    // check also stops it from re-queueing itself.
                    if (other < 0 || static_cast<size_t>(other) >= elements.size() || !elements[static_cast<size_t>(other)] ||
                        visited[static_cast<size_t>(other)])
                        continue;
                    visited[static_cast<size_t>(other)] = 1;
                    queue.push_back(other);
                }
            });
        }
        components.push_back(std::move(component));
    }
    return components;
}

} // namespace

// Builds a new mesh in two passes: first each distinct node used by the listed elements is copied
// once and its old id mapped to the new one, then each element is copied with its ids rewired.
// Out-of-range or null indices are ignored, and an element with any node that could not be copied
// is left out. The caller owns the returned mesh; null comes back only for a null mesh or an empty
// list.
BrelmMesh* extractSubMesh(const BrelmMesh* mesh, const std::vector<int>& elementIndices)
{
    if (!mesh || elementIndices.empty())
        return nullptr;
    const auto& elements = mesh->getElements();
    const auto elementAt = [&](int index) -> const BrelmMeshElement* {
        if (index < 0 || static_cast<size_t>(index) >= elements.size())
            return nullptr;
        return elements[static_cast<size_t>(index)];
    };
    auto copy = std::make_unique<BrelmMesh>();
    std::unordered_map<int, int> nodeIds;
    for (int index : elementIndices) {
        const BrelmMeshElement* element = elementAt(index);
        if (!element)
            continue;
        for (int id : element->getNodeIds()) {
            if (nodeIds.count(id))
                continue;
            const BrelmMeshNode* node = mesh->getNode(id);
            if (!node)
                continue;
            nodeIds[id] = copy->addNode(copyNode(*node));
        }
    }
    for (int index : elementIndices) {
        const BrelmMeshElement* element = elementAt(index);
        if (!element)
            continue;
        std::vector<int> ids;
        bool complete = true;
        for (int id : element->getNodeIds()) {
            const auto found = nodeIds.find(id);
            if (found == nodeIds.end()) {
                complete = false;
                break;
            }
            ids.push_back(found->second);
        }
        if (!complete)
            continue;
        copy->addElement(copyElement(*element, ids));
    }
    finishMeshCopy(*mesh, *copy, nodeIds);
    return copy.release();
}

// Returns a new handle holding only the components not enclosed by another, or null when the mode
// is not "outside_components" or when nothing would be removed, so a null result means the
// original surface stays in use. The caller owns the returned handle.
zelmesh_mesh_t* selectOutsideComponents(zelmesh_mesh_t* surface, const std::string& components,
                                        zelmesh_context_t* context)
{
    if (!surface || !surface->mesh || components != "outside_components")
        return nullptr;
    BrelmMesh& mesh = *surface->mesh;
    const std::vector<SurfaceComponent> found = findSurfaceComponents(&mesh);
    std::vector<int> kept;
    if (found.size() >= 2) {
        BrelmBoundingBox whole;
        whole.reset();
        for (const BrelmMeshNode* node : mesh.getNodes())
            if (node)
                whole.expandToInclude(node->getPosition());
        // Containment tolerance: a millionth of the whole mesh's box diagonal, never below 1e-9. A
        // diagonal of 100 gives t = 1e-4.
        const double t = std::max(whole.getDiagonalLength() * 1e-6, 1e-9);
        for (size_t i = 0; i < found.size(); ++i) {
            bool enclosed = false;
            for (size_t j = 0; j < found.size() && !enclosed; ++j) {
                if (j == i)
                    continue;
                const BrelmBoundingBox& outer = found[j].box;
                const BrelmBoundingBox& inner = found[i].box;
                // Component i is dropped when some other component's box contains its box within t
                // and has a volume larger by more than t. The volume condition keeps two equal
                // boxes from removing each other. Only axis-aligned boxes are compared, so a piece
                // lying inside another's box but outside its surface is dropped as well.
                enclosed = outer.isValid() && inner.isValid() && outer.contains(inner, t) &&
                           outer.getVolume() > inner.getVolume() + t;
            }
            if (!enclosed)
                kept.insert(kept.end(), found[i].elements.begin(), found[i].elements.end());
        }
    }
    // With a single component, or if every component was judged enclosed, the one with the largest
    // box volume is kept; on equal volumes the first found wins.
    if (kept.empty() && !found.empty()) {
        size_t largest = 0;
        for (size_t i = 1; i < found.size(); ++i)
            if (found[i].box.getVolume() > found[largest].box.getVolume())
                largest = i;
        kept = found[largest].elements;
    }
    // The total counts every element, not only surface ones, so keeping as many elements as the
    // mesh holds means nothing was removed and no new handle is made.
    const int total = mesh.getElementCount();
    if (static_cast<long long>(kept.size()) >= total)
        return nullptr;
    std::unique_ptr<BrelmMesh> sub(extractSubMesh(&mesh, kept));
    if (!sub)
        return nullptr;
    // The new handle takes the source's settings, and its mesh and tag system are set before tags
    // are registered from the mesh and subdomain descriptions are completed against the source.
    auto handle = std::make_unique<zelmesh_mesh_t>();
    handle->mesh = sub.release();
    handle->context = context;
    handle->fileVersion = surface->fileVersion;
    handle->quadrangles = surface->quadrangles;
    handle->subdomains = surface->subdomains;
    handle->tagSystem = surface->tagSystem;
    registerTagsFromMesh(handle.get());
    completeSubdomainDescriptions(handle.get(), surface);
    report_context_message(context, 5,
                           "zelmesh_tetra_hpc_mesh: components=outside_components kept " +
                               std::to_string(handle->mesh->getElementCount()) + " surface elements from " +
                               std::to_string(total));
    return handle.release();
}

} // namespace brelm
