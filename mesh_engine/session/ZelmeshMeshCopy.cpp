// Creating, copying, wrapping and deleting interface meshes, with the default volume tags
// and subdomain descriptions a copied or generated mesh is given.

#include "ZelmeshInternal.h"

#include <algorithm>
#include <memory>

namespace brelm {

// Copies a node's position and all the per-node properties set here. The id is copied from the
// source, but cloneBrelmMesh records whatever addNode returns, so the source-to-copy id map is
// what links elements to the new nodes.
BrelmMeshNode* copyNode(const BrelmMeshNode& node)
{
    auto twin = std::make_unique<BrelmMeshNode>(node.getPosition());
    twin->setId(node.getId());
    twin->setOnBoundary(node.isOnBoundary());
    twin->setBoundaryId(node.getBoundaryId());
    twin->setCadTag(node.getCadTag());
    twin->setSubdomainId(node.getSubdomainId());
    twin->setSeedType(node.getSeedType());
    twin->setSeedIndex(node.getSeedIndex());
    twin->setMarks(node.getMarks());
    twin->setAttributes(node.getAttributes());
    return twin.release();
}

// nodeIds must already hold the copy's node ids. The element's own id and tags come from the
// source.
BrelmMeshElement* copyElement(const BrelmMeshElement& element, const std::vector<int>& nodeIds)
{
    auto twin = std::make_unique<BrelmMeshElement>(element.getType(), nodeIds);
    twin->setId(element.getId());
    twin->setMaterialId(element.getMaterialId());
    twin->setCadTag(element.getCadTag());
    twin->setSubdomainId(element.getSubdomainId());
    twin->setSeedType(element.getSeedType());
    twin->setSeedIndex(element.getSeedIndex());
    twin->setAttributes(element.getAttributes());
    return twin.release();
}

// Runs after all nodes and elements are in the copy. First, boundary node lists are replayed
// through the id map. Next, edges are built for the copy. Finally, boundary data moves from each
// tagged source edge onto the copy's edge that joins the same two nodes.
void finishMeshCopy(const BrelmMesh& source, BrelmMesh& copy, const std::unordered_map<int, int>& nodeIds)
{
    for (int boundaryId : source.getAllBoundaryIds())
        for (int nodeId : source.getBoundaryNodes(boundaryId)) {
            const auto found = nodeIds.find(nodeId);
            // A boundary node whose source node was skipped as null has no entry in the map and is
            // dropped.
            if (found != nodeIds.end())
                copy.addBoundaryNode(found->second, boundaryId);
        }
    copy.buildEdges();
    copy.buildConnectivity();
    for (const BrelmMeshEdge* edge : source.getEdges()) {
        // Edges with a boundary id below 1 carry nothing to transfer.
        if (!edge || edge->getBoundaryId() < 1)
            continue;
        const auto a = nodeIds.find(edge->getNode1Id());
        const auto b = nodeIds.find(edge->getNode2Id());
        if (a == nodeIds.end() || b == nodeIds.end())
            continue;
        // A source edge with no matching edge in the copy leaves its boundary id behind.
        if (BrelmMeshEdge* twin = copy.findEdge(a->second, b->second)) {
            twin->setBoundaryId(edge->getBoundaryId());
            twin->setOnBoundary(edge->isOnBoundary());
        }
    }
}

// Deep-copies a mesh in three steps: nodes first, recording each source id against its copy id;
// then elements, remapped through that map; then boundary and edge data. It returns nullptr only
// for a null source, and the caller owns the result.
BrelmMesh* cloneBrelmMesh(const BrelmMesh* source)
{
    if (!source)
        return nullptr;
    auto copy = std::make_unique<BrelmMesh>();
    std::unordered_map<int, int> nodeIds;
    nodeIds.reserve(source->getNodes().size());
    for (const BrelmMeshNode* node : source->getNodes()) {
        if (!node)
            continue;
        nodeIds[node->getId()] = copy->addNode(copyNode(*node));
    }
    for (const BrelmMeshElement* element : source->getElements()) {
        // An element with no nodes, or with any node id missing from the copied nodes, is left out
        // entirely rather than copied with a partial node list.
        if (!element || element->getNodeIds().empty())
            continue;
        std::vector<int> ids;
        ids.reserve(element->getNodeIds().size());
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
    finishMeshCopy(*source, *copy, nodeIds);
    return copy.release();
}

// The handle owns its fresh engine mesh, and the context is stored as given.
zelmesh_mesh_t* newMeshHandle(zelmesh_context_t* context)
{
    auto handle = std::make_unique<zelmesh_mesh_t>();
    handle->mesh = new BrelmMesh();
    handle->context = context;
    return handle.release();
}


// Gives untagged tetrahedra a label. The first tetrahedron with a positive material id, else
// subdomain id, else CAD tag supplies it, and 1 is used if none has one. For example, tetrahedra
// tagged (0,0,0) then (0,5,0) give 5, and the first one then gets 5 in all three fields. Only
// tetrahedra with none of the three fields positive change.
void assignDefaultVolumeTags(BrelmMesh* mesh)
{
    if (!mesh)
        return;
    int defaultTag = 0;
    for (const BrelmMeshElement* element : mesh->getElements()) {
        if (!element || element->getType() != TETRAHEDRON)
            continue;
        if (element->getMaterialId() > 0)
            defaultTag = element->getMaterialId();
        else if (element->getSubdomainId() > 0)
            defaultTag = element->getSubdomainId();
        else if (element->getCadTag() > 0)
            defaultTag = element->getCadTag();
        if (defaultTag > 0)
            break;
    }
    if (defaultTag < 1)
        defaultTag = 1;
    for (BrelmMeshElement* element : mesh->getElements()) {
        if (!element || element->getType() != TETRAHEDRON)
            continue;
        if (element->getMaterialId() < 1 && element->getSubdomainId() < 1 && element->getCadTag() < 1) {
            element->setMaterialId(defaultTag);
            element->setSubdomainId(defaultTag);
            if (element->getCadTag() < 1)
                element->setCadTag(defaultTag);
        }
    }
}

namespace {

// Label priority is material id, then subdomain id, then CAD tag. The result can be 0 or negative,
// and the caller skips those.
int tetrahedronLabel(const BrelmMeshElement* element)
{
    if (element->getMaterialId() > 0)
        return element->getMaterialId();
    if (element->getSubdomainId() > 0)
        return element->getSubdomainId();
    return element->getCadTag();
}

// Returns the 1-based position, counted among triangles only, of the first triangle whose face
// label, CAD tag or subdomain id equals label. For example, triangles labelled 7, 8 and 9 with
// label 9 give 3. With no match it falls back to 1, and with no triangles it returns 0.
int seedTriangleOf(const BrelmMesh* reference, int label)
{
    if (!reference)
        return 0;
    int number = 0;
    for (const BrelmMeshElement* element : reference->getElements()) {
        if (!element || element->getType() != TRIANGLE)
            continue;
        ++number;
        if (faceLabel(element) == label || element->getCadTag() == label || element->getSubdomainId() == label)
            return number;
    }
    return number > 0 ? 1 : 0;
}

} // namespace

// Ensures each distinct positive tetrahedron label has a subdomain entry. Seeds are looked up in
// reference when it has an engine mesh, and otherwise in mesh itself. Existing entries only have
// their unset fields filled, so values already present are kept.
void completeSubdomainDescriptions(zelmesh_mesh_t* mesh, zelmesh_mesh_t* reference)
{
    if (!mesh || !mesh->mesh)
        return;
    zelmesh_mesh_t* source = reference && reference->mesh ? reference : mesh;
    std::vector<int> labels;
    for (const BrelmMeshElement* element : mesh->mesh->getElements()) {
        if (!element || element->getType() != TETRAHEDRON)
            continue;
        const int label = tetrahedronLabel(element);
        // Each label is kept once, in order of first appearance.
        if (label > 0 && std::find(labels.begin(), labels.end(), label) == labels.end())
            labels.push_back(label);
    }
    for (int label : labels) {
        const int seed = seedTriangleOf(source->mesh, label);
        auto found = std::find_if(mesh->subdomains.begin(), mesh->subdomains.end(),
                                  [label](const ZelmeshSubdomain& s) { return s.tag == label; });
        if (found != mesh->subdomains.end()) {
            if (found->seedKind < 1)
                found->seedKind = 3;
            if (found->seedIndex < 1)
                found->seedIndex = seed;
            if (found->fourth == 0)
                found->fourth = 1;
        } else {
            mesh->subdomains.push_back({label, 3, seed, 1});
        }
    }
}

// Takes ownership of engine at once, so the engine mesh is freed if allocating the handle throws.
zelmesh_mesh_t* wrapBrelmMesh(BrelmMesh* engine, zelmesh_context_t* context)
{
    std::unique_ptr<BrelmMesh> owned(engine);
    auto handle = std::make_unique<zelmesh_mesh_t>();
    handle->mesh = owned.release();
    handle->context = context;
    registerTagsFromMesh(handle.get());
    // With no reference given, seeds come from the mesh's own triangles.
    completeSubdomainDescriptions(handle.get(), nullptr);
    return handle.release();
}

} // namespace brelm

using namespace brelm;

extern "C" zelmesh_status_t zelmesh_mesh_new(zelmesh_context_t* context, zelmesh_mesh_t** mesh) noexcept
{
    // Both the context and the out pointer are required. On kBadCall, *mesh is left unchanged.
    if (!context || !mesh)
        return kBadCall;
    return barrier([&] {
        *mesh = newMeshHandle(context);
        return kOk;
    });
}

// Returns nullptr on any failure instead of a status.
extern "C" zelmesh_mesh_t* mesh_new(zelmesh_context_t* context) noexcept
{
    zelmesh_mesh_t* mesh = nullptr;
    return zelmesh_mesh_new(context, &mesh) == kOk ? mesh : nullptr;
}

// Unlike zelmesh_mesh_new, this makes no context check.
extern "C" zelmesh_mesh_t* zelmesh_mesh_new_in_memory(zelmesh_context_t* context) noexcept
{
    return pointerBarrier([&] { return newMeshHandle(context); });
}

extern "C" zelmesh_mesh_t* mesh_new_in_memory(zelmesh_context_t* context) noexcept
{
    return zelmesh_mesh_new_in_memory(context);
}

extern "C" zelmesh_mesh_t* zelmesh_mesh_new_in_memory_copy(zelmesh_mesh_t* source) noexcept
{
    if (!source || !source->mesh)
        return nullptr;
    // The copy takes the source's context, quadrangles, subdomain list and tag system. Default
    // volume tags are applied first so that tag registration and subdomain completion see them.
    // Seeds are looked up in the source.
    return pointerBarrier([&]() -> zelmesh_mesh_t* {
        std::unique_ptr<BrelmMesh> engine(cloneBrelmMesh(source->mesh));
        if (!engine)
            return nullptr;
        auto handle = std::make_unique<zelmesh_mesh_t>();
        handle->mesh = engine.release();
        handle->context = source->context;
        assignDefaultVolumeTags(handle->mesh);
        handle->quadrangles = source->quadrangles;
        handle->subdomains = source->subdomains;
        handle->tagSystem = source->tagSystem;
        registerTagsFromMesh(handle.get());
        completeSubdomainDescriptions(handle.get(), source);
        return handle.release();
    });
}

extern "C" zelmesh_mesh_t* mesh_new_in_memory_copy(zelmesh_mesh_t* source) noexcept
{
    return zelmesh_mesh_new_in_memory_copy(source);
}

// Deletes the handle as a whole, and passing null is a no-op.
extern "C" void zelmesh_mesh_delete(zelmesh_mesh_t* mesh) noexcept
{
    delete mesh;
}

extern "C" void mesh_delete(zelmesh_mesh_t* mesh) noexcept
{
    delete mesh;
}
