// The tag system of an interface mesh: which tags exist, of what kind, and which member
// tags a composite tag stands for (explicit, or gathered from the elements that carry it).

#include "ZelmeshInternal.h"

#include <algorithm>

namespace brelm {

namespace {

// Returns the first of the three values that is positive, checked in argument order. If none is
// positive, c comes back as given, so the result can be zero or negative. For (0, 7, 3) it returns
// 7; for (0, -1, 0) it returns 0.
int firstPositive(int a, int b, int c)
{
    if (a > 0)
        return a;
    if (b > 0)
        return b;
    return c;
}

// Triangles and quadrilaterals count as faces. A null element is not a face, so callers can pass
// the result of getElement without checking it first.
bool isFace(const BrelmMeshElement* element)
{
    return element && (element->getType() == TRIANGLE || element->getType() == QUADRILATERAL);
}

// Keeps the list in first-seen order with no duplicates and no values below 1. A zero or negative
// label is dropped silently, which is how unset labels are filtered out across this file.
void appendOnce(std::vector<int32_t>& list, int32_t value)
{
    if (value > 0 && std::find(list.begin(), list.end(), value) == list.end())
        list.push_back(value);
}

} // namespace

// The three label functions differ only in which field wins: faces prefer material id, face
// families prefer CAD tag, and volumes prefer material id, then subdomain. An element with
// material 3, CAD tag 4 and subdomain 2 has face label 3, family label 4 and volume label 3.
int faceLabel(const BrelmMeshElement* element)
{
    return firstPositive(element->getMaterialId(), element->getCadTag(), element->getSubdomainId());
}

int faceFamilyLabel(const BrelmMeshElement* element)
{
    return firstPositive(element->getCadTag(), element->getMaterialId(), element->getSubdomainId());
}

int volumeLabel(const BrelmMeshElement* element)
{
    return firstPositive(element->getMaterialId(), element->getSubdomainId(), element->getCadTag());
}

// Picks a single member for a definition. Vertex, edge and face kinds use first; volumes prefer
// second; any other kind tries first, then second. When the chosen value is below 1, the tag
// itself becomes the only member. A volume with first 3 and second 0 yields {3}, and a face with
// first 0 yields {tag}.
std::vector<int32_t> defaultMembers(int32_t kind, int32_t first, int32_t second, int32_t tag)
{
    if (kind == TagVertex || kind == TagEdge || kind == TagFace) {
        if (first >= 1)
            return {first};
    } else if (kind == TagVolume) {
        if (second >= 1)
            return {second};
        if (first >= 1)
            return {first};
    } else {
        if (first >= 1)
            return {first};
        if (second >= 1)
            return {second};
    }
    return {tag};
}

void registerTagIfAbsent(zelmesh_mesh_t* mesh, int32_t tag, int32_t kind, int32_t first, int32_t second)
{
    // Negative tags are refused, and an existing entry, explicit or not, is never overwritten, so
    // the first registration of a tag fixes its kind.
    if (!mesh || tag < 0 || mesh->tagSystem.count(tag))
        return;
    ZelmeshTagDefinition definition;
    definition.kind = kind;
    definition.first = first;
    definition.second = second;
    definition.members = defaultMembers(kind, first, second, tag);
    // A false isExplicit marks the entry as derived, which makes the definition query merge in
    // members gathered from the mesh.
    definition.isExplicit = false;
    mesh->tagSystem.emplace(tag, std::move(definition));
}

// Scans nodes, then edges, then elements, then quadrangles. When one number is used at several
// levels, the earliest scan decides its kind: a tag 5 carried both as a node CAD tag and as a
// triangle's material id is registered as a vertex tag. Only positive labels are registered.
void registerTagsFromMesh(zelmesh_mesh_t* mesh)
{
    if (!mesh || !mesh->mesh)
        return;
    const BrelmMesh& engine = *mesh->mesh;
    for (const BrelmMeshNode* node : engine.getNodes())
        if (node && node->getCadTag() > 0)
            registerTagIfAbsent(mesh, node->getCadTag(), TagVertex, node->getCadTag(), node->getSubdomainId());
    for (const BrelmMeshEdge* edge : engine.getEdges())
        if (edge && edge->getBoundaryId() > 0)
            registerTagIfAbsent(mesh, edge->getBoundaryId(), TagEdge, edge->getBoundaryId(), -1);
    for (const BrelmMeshElement* element : engine.getElements()) {
        if (!element)
            continue;
        if (isFace(element)) {
            const int label = faceLabel(element);
            if (label > 0)
                registerTagIfAbsent(mesh, label, TagFace, label, element->getSubdomainId());
        } else if (element->getType() == TETRAHEDRON) {
            // A volume stores the element's CAD tag as first and its label as second, so
            // defaultMembers gives the label itself as the member.
            const int label = volumeLabel(element);
            if (label > 0)
                registerTagIfAbsent(mesh, label, TagVolume, element->getCadTag(), label);
        }
    }
    // A quadrangle is registered as a face, with its own tag in both slots.
    for (const ZelmeshQuadrangle& quadrangle : mesh->quadrangles)
        if (quadrangle.tag > 0)
            registerTagIfAbsent(mesh, quadrangle.tag, TagFace, quadrangle.tag, quadrangle.tag);
}

namespace {

// A stored member list wins. An empty list is rebuilt from kind, first and second, so the result
// always has at least one entry.
std::vector<int32_t> definitionMembers(const ZelmeshTagDefinition& definition, int32_t tag)
{
    if (!definition.members.empty())
        return definition.members;
    return defaultMembers(definition.kind, definition.first, definition.second, tag);
}

// Collects the raw neighbour labels of every entity that carries tag at the given level.
// Duplicates, zeros and negatives are left in for the caller to filter. It dereferences
// mesh->mesh, so callers must have checked that pointer. Kinds other than vertex, edge and face,
// volumes included, gather nothing.
std::vector<int32_t> gatheredFamily(zelmesh_mesh_t* mesh, int32_t tag, int32_t kind)
{
    std::vector<int32_t> family;
    BrelmMesh& engine = *mesh->mesh;
    // For each node with this CAD tag, a vertex tag collects the node's own two labels, the
    // boundary ids of its edges and the family labels of the faces around it.
    if (kind == TagVertex) {
        for (const BrelmMeshNode* node : engine.getNodes()) {
            if (!node || node->getCadTag() != tag)
                continue;
            family.push_back(node->getCadTag());
            family.push_back(node->getBoundaryId());
            for (const BrelmMeshEdge* edge : engine.getNodeEdges(node->getId()))
                if (edge)
                    family.push_back(edge->getBoundaryId());
            for (int elementId : engine.getNodeElements(node->getId())) {
                const BrelmMeshElement* element = engine.getElement(elementId);
                if (isFace(element))
                    family.push_back(faceFamilyLabel(element));
            }
        }
    } else if (kind == TagEdge) {
        // An edge tag collects its own id, the CAD tag and boundary id of both end nodes, and the
        // family labels of adjacent faces. A null node is skipped.
        for (const BrelmMeshEdge* edge : engine.getEdges()) {
            if (!edge || edge->getBoundaryId() != tag)
                continue;
            family.push_back(tag);
            for (int nodeId : {edge->getNode1Id(), edge->getNode2Id()})
                if (const BrelmMeshNode* node = engine.getNode(nodeId)) {
                    family.push_back(node->getCadTag());
                    family.push_back(node->getBoundaryId());
                }
            for (const BrelmMeshElement* element : edge->getAdjacentElements())
                if (isFace(element))
                    family.push_back(faceFamilyLabel(element));
        }
    } else if (kind == TagFace) {
        // Faces are matched by faceLabel, but all three raw fields are recorded along with the
        // family label. A face labelled by material can therefore pull in its CAD tag and
        // subdomain too.
        for (const BrelmMeshElement* element : engine.getElements()) {
            if (!isFace(element) || faceLabel(element) != tag)
                continue;
            family.push_back(faceFamilyLabel(element));
            family.push_back(element->getMaterialId());
            family.push_back(element->getCadTag());
            family.push_back(element->getSubdomainId());
        }
        for (const ZelmeshQuadrangle& quadrangle : mesh->quadrangles)
            if (quadrangle.tag == tag)
                family.push_back(quadrangle.tag);
    }
    return family;
}

// Members are the stored list followed by the gathered labels, with duplicates and values below 1
// removed. Stored {4} and gathered {4, 0, 9, 4} give {4, 9}. If filtering leaves nothing, the
// fallback to definitionMembers keeps the answer non-empty.
std::vector<int32_t> compositeTagMembers(zelmesh_mesh_t* mesh, int32_t tag, const ZelmeshTagDefinition& definition)
{
    std::vector<int32_t> members;
    for (int32_t member : definition.members)
        appendOnce(members, member);
    for (int32_t member : gatheredFamily(mesh, tag, definition.kind))
        appendOnce(members, member);
    if (members.empty())
        return definitionMembers(definition, tag);
    return members;
}

} // namespace

// Unions the tag-system keys with every positive label found in the mesh, using the same label
// choices as registerTagsFromMesh. The result is sorted ascending with no duplicates. Tags below 1
// never appear, even when defined, and a null mesh or engine mesh gives an empty list.
std::vector<int32_t> collectAllTags(zelmesh_mesh_t* mesh)
{
    std::vector<int32_t> tags;
    if (!mesh || !mesh->mesh)
        return tags;
    const BrelmMesh& engine = *mesh->mesh;
    for (const auto& entry : mesh->tagSystem)
        appendOnce(tags, entry.first);
    for (const BrelmMeshNode* node : engine.getNodes())
        if (node)
            appendOnce(tags, node->getCadTag());
    for (const BrelmMeshEdge* edge : engine.getEdges())
        if (edge)
            appendOnce(tags, edge->getBoundaryId());
    for (const BrelmMeshElement* element : engine.getElements()) {
        if (isFace(element))
            appendOnce(tags, faceLabel(element));
        else if (element && element->getType() == TETRAHEDRON)
            appendOnce(tags, volumeLabel(element));
    }
    for (const ZelmeshQuadrangle& quadrangle : mesh->quadrangles)
        appendOnce(tags, quadrangle.tag);
    std::sort(tags.begin(), tags.end());
    return tags;
}

} // namespace brelm

using namespace brelm;

extern "C" zelmesh_status_t zelmesh_mesh_get_tag_system(zelmesh_mesh_t*, void** tag_system) noexcept
{
    if (tag_system)
        *tag_system = nullptr;
    return kOk;
}

extern "C" zelmesh_status_t zelmesh_mesh_set_tag_system(zelmesh_mesh_t*, ...) noexcept
{
    return kOk;
}

// Builds the same default members an automatic entry would get, but marks the entry explicit.
// Assigning through operator[] replaces any existing definition of the tag, including one
// registered from the mesh. Any tag value is accepted here, negative ones included.
extern "C" zelmesh_status_t zelmesh_mesh_set_composite_tag(zelmesh_mesh_t* mesh, int32_t tag, int32_t kind,
                                                           int32_t first, int32_t second) noexcept
{
    if (!mesh)
        return kBadCall;
    return barrier([&] {
        ZelmeshTagDefinition definition;
        definition.kind = kind;
        definition.first = first;
        definition.second = second;
        definition.members = defaultMembers(kind, first, second, tag);
        definition.isExplicit = true;
        mesh->tagSystem[tag] = std::move(definition);
        return kOk;
    });
}

// Reports only stored entries. A tag with no entry gives kBadCall and leaves the three outputs
// untouched. Unlike the list queries, this one does not need mesh->mesh.
extern "C" zelmesh_status_t zelmesh_mesh_get_composite_tag(zelmesh_mesh_t* mesh, int32_t tag, int32_t* kind,
                                                           int32_t* first, int32_t* second) noexcept
{
    if (!mesh || !kind || !first || !second)
        return kBadCall;
    const auto found = mesh->tagSystem.find(tag);
    if (found == mesh->tagSystem.end())
        return kBadCall;
    *kind = found->second.kind;
    *first = found->second.first;
    *second = found->second.second;
    return kOk;
}

namespace {

// Follows a two-call protocol. count is always written, but the list is copied only when out is
// non-null, and out must then hold at least count entries. Passing a null out first yields the
// size.
zelmesh_status_t writeList(const std::vector<int32_t>& list, int32_t* count, int32_t* out)
{
    *count = static_cast<int32_t>(list.size());
    if (out)
        std::copy(list.begin(), list.end(), out);
    return kOk;
}

} // namespace

// An unknown tag answers with the single member tag. An explicit definition gives its stored list.
// A derived one is expanded against the current mesh on every call, so its result follows later
// changes to element labels.
extern "C" zelmesh_status_t zelmesh_mesh_get_composite_tag_definition(zelmesh_mesh_t* mesh, int32_t tag,
                                                                      int32_t* count, int32_t* members) noexcept
{
    if (!mesh || !mesh->mesh || !count)
        return kBadCall;
    return barrier([&] {
        const auto found = mesh->tagSystem.find(tag);
        if (found == mesh->tagSystem.end())
            return writeList({tag}, count, members);
        if (found->second.isExplicit)
            return writeList(definitionMembers(found->second, tag), count, members);
        return writeList(compositeTagMembers(mesh, tag, found->second), count, members);
    });
}

extern "C" zelmesh_status_t mesh_get_composite_tag_definition(zelmesh_mesh_t* mesh, int32_t tag, int32_t* count,
                                                              int32_t* members) noexcept
{
    return zelmesh_mesh_get_composite_tag_definition(mesh, tag, count, members);
}

extern "C" zelmesh_status_t zelmesh_mesh_get_composite_tag_list(zelmesh_mesh_t* mesh, int32_t* count,
                                                                int32_t* tags) noexcept
{
    if (!mesh || !mesh->mesh || !count)
        return kBadCall;
    return barrier([&] { return writeList(collectAllTags(mesh), count, tags); });
}

extern "C" zelmesh_status_t mesh_get_composite_tag_list(zelmesh_mesh_t* mesh, int32_t* count, int32_t* tags) noexcept
{
    return zelmesh_mesh_get_composite_tag_list(mesh, count, tags);
}

// Resets node CAD tags and the three labels of triangles and tetrahedra only; quadrilaterals keep
// theirs. The subdomain list is emptied, but the tag-system map is not, so previously registered
// tags still appear in tag lists.
extern "C" zelmesh_status_t zelmesh_mesh_clear_tag_system(zelmesh_mesh_t* mesh) noexcept
{
    if (!mesh || !mesh->mesh)
        return kBadCall;
    for (BrelmMeshNode* node : mesh->mesh->getNodes())
        if (node)
            node->setCadTag(0);
    for (BrelmMeshElement* element : mesh->mesh->getElements()) {
        if (!element || (element->getType() != TRIANGLE && element->getType() != TETRAHEDRON))
            continue;
        element->setMaterialId(0);
        element->setCadTag(0);
        element->setSubdomainId(0);
    }
    mesh->subdomains.clear();
    return kOk;
}

// Copies by position. Node i of the source gives its CAD tag to node i of the destination, up to
// the shorter list. Then, for each type, the n-th triangle or tetrahedron of each mesh are paired
// in scan order, and extra destination elements keep their labels.
extern "C" zelmesh_status_t zelmesh_mesh_clone_tag_system(zelmesh_mesh_t* source, zelmesh_mesh_t* destination) noexcept
{
    if (!source || !source->mesh || !destination || !destination->mesh)
        return kBadCall;
    return barrier([&] {
        const auto& from = source->mesh->getNodes();
        const auto& to = destination->mesh->getNodes();
        for (size_t i = 0; i < std::min(from.size(), to.size()); ++i)
            if (from[i] && to[i])
                to[i]->setCadTag(from[i]->getCadTag());
        for (BrelmMeshElementType type : {TRIANGLE, TETRAHEDRON}) {
            std::vector<const BrelmMeshElement*> sourceElements;
            for (const BrelmMeshElement* element : source->mesh->getElements())
                if (element && element->getType() == type)
                    sourceElements.push_back(element);
            size_t n = 0;
            for (BrelmMeshElement* element : destination->mesh->getElements()) {
                if (!element || element->getType() != type)
                    continue;
                if (n >= sourceElements.size())
                    break;
                // The source material id is written into all three label fields, so faceLabel,
                // faceFamilyLabel and volumeLabel agree for every copied element.
                const int material = sourceElements[n++]->getMaterialId();
                element->setMaterialId(material);
                element->setCadTag(material);
                element->setSubdomainId(material);
            }
        }
        // The subdomain descriptions are copied whole. The tag-system map is not copied.
        destination->subdomains = source->subdomains;
        return kOk;
    });
}
