// Vertices, edges, triangles and tetrahedra of an interface mesh: counts, corners and tags
// by 1-based index, and the add functions.
//
// The engine mesh keeps no empty slots in its lists, so where a setter names a position
// beyond the end the lists are padded with default entries (nodes at the origin, edges
// and elements without corners) rather than with holes; counts read the same either way.

#include "ZelmeshInternal.h"

#include <memory>

namespace brelm {
namespace {

// Limits how many entries a single setter may add. Shrinking requests always pass because the
// difference is negative. For example, with 10 entries, wanted 5 passes, and 10 +
// kMaxGrowthPerCall is the largest count accepted.
bool growthAllowed(long long current, long long wanted)
{
    return wanted - current <= kMaxGrowthPerCall;
}

// Only grows the list. A count at or below the current size leaves the list unchanged, so a
// set-count call never removes vertices.
void padNodes(BrelmMesh& engine, long long count)
{
    while (static_cast<long long>(engine.getNodes().size()) < count)
        engine.addNode(new BrelmMeshNode());
}

void padEdges(BrelmMesh& engine, long long count)
{
    while (static_cast<long long>(engine.getEdges().size()) < count)
        engine.addEdge(new BrelmMeshEdge());
}

// Pads against the combined element list of every type, while each new entry takes the given type
// and has no corners.
void padElements(BrelmMesh& engine, long long count, BrelmMeshElementType type)
{
    while (static_cast<long long>(engine.getElements().size()) < count)
        engine.addElement(new BrelmMeshElement(type, {}));
}

// Writes a tag into the three fields an element tag lives in; the type goes with it.
void writeElementTag(BrelmMeshElement* element, int32_t tag, BrelmMeshElementType type)
{
    element->setMaterialId(tag);
    element->setCadTag(tag);
    element->setSubdomainId(tag);
    if (element->getType() != type)
        element->setType(type);
}

// A field holding -1 counts as unset. Triangles read material id first, then CAD tag, then
// subdomain id, and the result is -1 when all three are -1.
int32_t readTriangleTag(const BrelmMeshElement* element)
{
    if (element->getMaterialId() != -1)
        return element->getMaterialId();
    if (element->getCadTag() != -1)
        return element->getCadTag();
    return element->getSubdomainId();
}

// Follows the same rule as readTriangleTag, except that subdomain id is read before CAD tag.
int32_t readTetrahedronTag(const BrelmMeshElement* element)
{
    if (element->getMaterialId() != -1)
        return element->getMaterialId();
    if (element->getSubdomainId() != -1)
        return element->getSubdomainId();
    return element->getCadTag();
}

// Edges are derived from the elements on demand, as an engine mesh does.
void ensureEdges(zelmesh_mesh_t* mesh)
{
    // Edges are built only when there are none yet and there are elements to derive them from.
    // Edges added through set_edge_count or set_edge_vertices therefore block any later build
    // here. Building marks the lookup tables stale.
    BrelmMesh& engine = *mesh->mesh;
    if (engine.getEdgeCount() == 0 && engine.getElementCount() > 0) {
        engine.buildEdges();
        engine.buildConnectivity();
        mesh->tablesStale = true;
    }
}

// Describes one element kind to the shared functions below. It gives the engine type, how many
// corners are read or written, the tag kind to register, the number the extra_vertices query
// reports, and the message sent after an add.
struct ElementKind {
    BrelmMeshElementType type;
    int corners;
    int32_t tagKind;
    int32_t extraVertices;
    const char* addedText;
};

constexpr ElementKind kTriangle{TRIANGLE, 3, TagFace, 3, "zelmesh_mesh_add_triangle executed"};
constexpr ElementKind kTetrahedron{TETRAHEDRON, 4, TagVolume, 7, "zelmesh_mesh_add_tetra executed"};

// Counts only elements of this kind's type, not the whole element list.
zelmesh_status_t elementCount(zelmesh_mesh_t* mesh, int32_t* count, const ElementKind& kind)
{
    if (!mesh || !mesh->mesh || !count)
        return kBadCall;
    *count = mesh->mesh->getElementCountByType(kind.type);
    return kOk;
}

zelmesh_status_t elementVertices(zelmesh_mesh_t* mesh, int32_t index, int32_t* vertices, const ElementKind& kind)
{
    if (!mesh || !mesh->mesh || !vertices)
        return kBadCall;
    return barrier([&] {
        // The element is found by index and type through elementByIndex, and exactly kind.corners
        // entries are written to vertices.
        const BrelmMeshElement* element = elementByIndex(mesh, index, kind.type);
        // Elements added by padding have no corners, so they fail here with kBadCall until their
        // vertices are set.
        if (!element || element->getNodeCount() < kind.corners)
            return kBadCall;
        for (int i = 0; i < kind.corners; ++i)
            vertices[i] = vertexIndexOfNode(mesh, element->getNodeIds()[static_cast<size_t>(i)]);
        return kOk;
    });
}

zelmesh_status_t elementTag(zelmesh_mesh_t* mesh, int32_t index, int32_t* tag, const ElementKind& kind)
{
    if (!mesh || !mesh->mesh || !tag)
        return kBadCall;
    return barrier([&] {
        const BrelmMeshElement* element = elementByIndex(mesh, index, kind.type);
        if (!element)
            return kBadCall;
        *tag = kind.type == TRIANGLE ? readTriangleTag(element) : readTetrahedronTag(element);
        return kOk;
    });
}

// The growth check and the padding both use the total element count. For example, with 5
// triangles, setting the tetrahedron count to 8 adds 3 tetrahedra, and the tetrahedron count then
// reads 3.
zelmesh_status_t setElementCount(zelmesh_mesh_t* mesh, int32_t count, const ElementKind& kind)
{
    if (!mesh || !mesh->mesh || count < 0)
        return kBadCall;
    if (!growthAllowed(mesh->mesh->getElementCount(), count))
        return kBadCall;
    return barrier([&] {
        padElements(*mesh->mesh, count, kind.type);
        return kOk;
    });
}

// vertices must hold kind.corners ids. They are copied into ids before any lookup and stored as
// given, without conversion.
zelmesh_status_t setElementVertices(zelmesh_mesh_t* mesh, int32_t index, const int32_t* vertices,
                                    const ElementKind& kind)
{
    if (!mesh || !mesh->mesh || !vertices)
        return kBadCall;
    BrelmMesh& engine = *mesh->mesh;
    const std::vector<int> ids(vertices, vertices + kind.corners);
    return barrier([&] {
        // An existing element at this index keeps its place but must already be of this kind, so a
        // tetrahedron cannot be overwritten through the triangle setter.
        if (BrelmMeshElement* element = engine.getElement(index)) {
            if (element->getType() != kind.type)
                return kBadCall;
            element->setNodeIds(ids);
        } else {
            // A missing index pads the list up to it. For example, with 4 elements and index 7,
            // slots 5 and 6 get empty elements of this type and slot 7 gets the corners. An index
            // of 0 or below is rejected.
            if (index < 1 || !growthAllowed(engine.getElementCount(), index))
                return kBadCall;
            padElements(engine, index, kind.type);
            BrelmMeshElement* slot = engine.getElements()[static_cast<size_t>(index) - 1];
            slot->setNodeIds(ids);
            if (slot->getType() != kind.type)
                slot->setType(kind.type);
        }
        // The corners have changed, so derived topology and the lookup tables are marked out of
        // date.
        engine.invalidateTopology();
        mesh->tablesStale = true;
        return kOk;
    });
}

// The element must already exist, because this setter never pads.
zelmesh_status_t setElementTag(zelmesh_mesh_t* mesh, int32_t index, const int32_t* tag, const ElementKind& kind)
{
    if (!mesh || !mesh->mesh || !tag)
        return kBadCall;
    return barrier([&] {
        BrelmMeshElement* element = elementByIndex(mesh, index, kind.type);
        if (!element)
            return kBadCall;
        // writeElementTag puts the tag in all three fields, so both read orders return it
        // afterwards.
        writeElementTag(element, *tag, kind.type);
        // The tag is registered under this kind's tag kind only if it is not already known.
        registerTagIfAbsent(mesh, *tag, kind.tagKind, *tag, *tag);
        return kOk;
    });
}

// Appends a new element with the given corners and tag. If index is given, it receives the id that
// addElement returns. vertices must hold kind.corners ids.
zelmesh_status_t addElement(zelmesh_mesh_t* mesh, const int32_t* vertices, int32_t tag, int32_t* index,
                            const ElementKind& kind)
{
    if (!mesh || !mesh->mesh || !vertices)
        return kBadCall;
    return barrier([&] {
        auto element = std::make_unique<BrelmMeshElement>(kind.type,
                                                          std::vector<int>(vertices, vertices + kind.corners));
        element->setCadTag(tag);
        element->setSubdomainId(tag);
        element->setMaterialId(tag);
        const int id = mesh->mesh->addElement(element.release());
        mesh->tablesStale = true;
        registerTagIfAbsent(mesh, tag, kind.tagKind, tag, tag);
        if (index)
            *index = id;
        // Each successful add reports a code-4 message to the mesh's context.
        report_context_message(mesh->context, 4, kind.addedText);
        return kOk;
    });
}

} // namespace
} // namespace brelm

using namespace brelm;

// Vertices ---------------------------------------------------------------------------------

extern "C" zelmesh_status_t mesh_get_vertex_count(zelmesh_mesh_t* mesh, int32_t* count) noexcept
{
    // A handle without an engine mesh reads as 0 vertices with kOk, not as an error.
    if (!mesh || !count)
        return kBadCall;
    *count = mesh->mesh ? mesh->mesh->getNodeCount() : 0;
    return kOk;
}

// Returns the count directly, and 0 for a null handle or a missing engine mesh, so an empty mesh
// and a bad handle look the same.
extern "C" int32_t zelmesh_mesh_get_vertex_count(zelmesh_mesh_t* mesh) noexcept
{
    return mesh && mesh->mesh ? mesh->mesh->getNodeCount() : 0;
}

extern "C" zelmesh_status_t zelmesh_mesh_get_vertex_count_legacy(zelmesh_mesh_t* mesh, int32_t* count) noexcept
{
    if (!count)
        return kBadCall;
    *count = zelmesh_mesh_get_vertex_count(mesh);
    return kOk;
}

namespace {

// out is only tested for null here. The read callback writes through its own captured pointer once
// the vertex is found.
template <typename Read>
zelmesh_status_t readVertex(zelmesh_mesh_t* mesh, int32_t index, const void* out, Read&& read)
{
    if (!mesh || !mesh->mesh || !out)
        return kBadCall;
    return barrier([&] {
        const BrelmMeshNode* node = vertexByIndex(mesh, index);
        if (!node)
            return kBadCall;
        read(*node);
        return kOk;
    });
}

} // namespace

extern "C" zelmesh_status_t zelmesh_mesh_get_vertex_coordinates(zelmesh_mesh_t* mesh, int32_t index,
                                                                double* xyz) noexcept
{
    return readVertex(mesh, index, xyz, [&](const BrelmMeshNode& node) { node.getPosition(xyz[0], xyz[1], xyz[2]); });
}

extern "C" zelmesh_status_t mesh_get_vertex_coordinates(zelmesh_mesh_t* mesh, int32_t index, double* xyz) noexcept
{
    return zelmesh_mesh_get_vertex_coordinates(mesh, index, xyz);
}

extern "C" zelmesh_status_t zelmesh_mesh_get_vertex_tag(zelmesh_mesh_t* mesh, int32_t index, int32_t* tag) noexcept
{
    return readVertex(mesh, index, tag, [&](const BrelmMeshNode& node) { *tag = node.getCadTag(); });
}

extern "C" zelmesh_status_t mesh_get_vertex_tag(zelmesh_mesh_t* mesh, int32_t index, int32_t* tag) noexcept
{
    return zelmesh_mesh_get_vertex_tag(mesh, index, tag);
}

extern "C" zelmesh_status_t zelmesh_mesh_get_vertex_required_status(zelmesh_mesh_t* mesh, int32_t index,
                                                                    int32_t* required) noexcept
{
    // A vertex counts as required only when its attribute holds exactly the text "1". Any other
    // value, or a missing one, gives 0.
    return readVertex(mesh, index, required, [&](const BrelmMeshNode& node) {
        *required = node.getAttribute("meshedit_required") == "1" ? 1 : 0;
    });
}

extern "C" zelmesh_status_t mesh_get_vertex_required_status(zelmesh_mesh_t* mesh, int32_t index,
                                                            int32_t* required) noexcept
{
    return zelmesh_mesh_get_vertex_required_status(mesh, index, required);
}

extern "C" zelmesh_status_t zelmesh_mesh_set_vertex_count(zelmesh_mesh_t* mesh, int32_t count) noexcept
{
    // All checks run before the barrier. A smaller count succeeds without removing vertices.
    if (!mesh || !mesh->mesh || count < 0 || !growthAllowed(mesh->mesh->getNodeCount(), count))
        return kBadCall;
    return barrier([&] {
        padNodes(*mesh->mesh, count);
        return kOk;
    });
}

extern "C" zelmesh_status_t mesh_set_vertex_count(zelmesh_mesh_t* mesh, int32_t count) noexcept
{
    return zelmesh_mesh_set_vertex_count(mesh, count);
}

extern "C" zelmesh_status_t zelmesh_mesh_set_vertex_coordinates(zelmesh_mesh_t* mesh, int32_t index,
                                                                const double* xyz) noexcept
{
    if (!mesh || !mesh->mesh || !xyz)
        return kBadCall;
    BrelmMesh& engine = *mesh->mesh;
    return barrier([&] {
        // An existing vertex is moved in place, while a missing index is first padded with nodes
        // at the origin. For example, with 3 vertices and index 6, vertices 4 and 5 stay at the
        // origin and vertex 6 gets xyz.
        BrelmMeshNode* node = engine.getNode(index);
        if (!node) {
            if (index < 1 || !growthAllowed(engine.getNodeCount(), index))
                return kBadCall;
            padNodes(engine, index);
            node = engine.getNodes()[static_cast<size_t>(index) - 1];
        }
        node->setPosition(xyz[0], xyz[1], xyz[2]);
        mesh->tablesStale = true;
        return kOk;
    });
}

extern "C" zelmesh_status_t mesh_set_vertex_coordinates(zelmesh_mesh_t* mesh, int32_t index, const double* xyz) noexcept
{
    return zelmesh_mesh_set_vertex_coordinates(mesh, index, xyz);
}

extern "C" zelmesh_status_t zelmesh_mesh_set_vertex_tag(zelmesh_mesh_t* mesh, int32_t index,
                                                        const int32_t* tag) noexcept
{
    if (!mesh || !mesh->mesh || !tag)
        return kBadCall;
    return barrier([&] {
        BrelmMeshNode* node = vertexByIndex(mesh, index);
        if (!node)
            return kBadCall;
        node->setCadTag(*tag);
        // Vertex tags are registered with -1 as the last argument, whereas element tags pass the
        // tag again.
        registerTagIfAbsent(mesh, *tag, TagVertex, *tag, -1);
        return kOk;
    });
}

extern "C" zelmesh_status_t mesh_set_vertex_tag(zelmesh_mesh_t* mesh, int32_t index, const int32_t* tag) noexcept
{
    return zelmesh_mesh_set_vertex_tag(mesh, index, tag);
}

// The new vertex's id is written to index when index is given. The coordinates are stored without
// any check.
extern "C" zelmesh_status_t zelmesh_mesh_add_vertex(zelmesh_mesh_t* mesh, double x, double y, double z, int32_t tag,
                                                    int32_t* index) noexcept
{
    if (!mesh || !mesh->mesh)
        return kBadCall;
    return barrier([&] {
        auto node = std::make_unique<BrelmMeshNode>(x, y, z);
        node->setCadTag(tag);
        const int id = mesh->mesh->addNode(node.release());
        mesh->tablesStale = true;
        registerTagIfAbsent(mesh, tag, TagVertex, tag, -1);
        if (index)
            *index = id;
        report_context_message(mesh->context, 4, "zelmesh_mesh_add_vertex executed");
        return kOk;
    });
}

// Accepts any arguments, ignores them and returns kOk without changing the mesh.
extern "C" zelmesh_status_t mesh_set_vertex_required_property(zelmesh_mesh_t*, ...) noexcept
{
    return kOk;
}

// Edges ------------------------------------------------------------------------------------

extern "C" zelmesh_status_t zelmesh_mesh_get_edge_count(zelmesh_mesh_t* mesh, int32_t* count) noexcept
{
    if (!mesh || !mesh->mesh || !count)
        return kBadCall;
    return barrier([&] {
        // Counting can trigger the lazy edge build, so this call may add edges to the mesh.
        ensureEdges(mesh);
        *count = mesh->mesh->getEdgeCount();
        return kOk;
    });
}

extern "C" zelmesh_status_t mesh_get_edge_count(zelmesh_mesh_t* mesh, int32_t* count) noexcept
{
    return zelmesh_mesh_get_edge_count(mesh, count);
}

extern "C" zelmesh_status_t zelmesh_mesh_get_edge_count_legacy(zelmesh_mesh_t* mesh, int32_t* count) noexcept
{
    return zelmesh_mesh_get_edge_count(mesh, count);
}

extern "C" zelmesh_status_t zelmesh_mesh_get_edge_tag(zelmesh_mesh_t* mesh, int32_t index, int32_t* tag) noexcept
{
    if (!mesh || !mesh->mesh || !tag)
        return kBadCall;
    return barrier([&] {
        ensureEdges(mesh);
        const BrelmMeshEdge* edge = edgeByIndex(mesh, index);
        if (!edge)
            return kBadCall;
        *tag = edge->getBoundaryId();
        return kOk;
    });
}

extern "C" zelmesh_status_t mesh_get_edge_tag(zelmesh_mesh_t* mesh, int32_t index, int32_t* tag) noexcept
{
    return zelmesh_mesh_get_edge_tag(mesh, index, tag);
}

extern "C" zelmesh_status_t zelmesh_mesh_get_edge_vertices(zelmesh_mesh_t* mesh, int32_t index,
                                                           int32_t* vertices) noexcept
{
    if (!mesh || !mesh->mesh || !vertices)
        return kBadCall;
    return barrier([&] {
        ensureEdges(mesh);
        const BrelmMeshEdge* edge = edgeByIndex(mesh, index);
        if (!edge)
            return kBadCall;
        // Stored node ids are converted to vertex indices on the way out, two per edge.
        vertices[0] = vertexIndexOfNode(mesh, edge->getNode1Id());
        vertices[1] = vertexIndexOfNode(mesh, edge->getNode2Id());
        return kOk;
    });
}

extern "C" zelmesh_status_t mesh_get_edge_vertices(zelmesh_mesh_t* mesh, int32_t index, int32_t* vertices) noexcept
{
    return zelmesh_mesh_get_edge_vertices(mesh, index, vertices);
}

// Reports 1 for every edge, whatever mesh or index is passed.
extern "C" zelmesh_status_t mesh_get_edge_extra_vertices(zelmesh_mesh_t*, int32_t, int32_t* count) noexcept
{
    if (count)
        *count = 1;
    return kOk;
}

extern "C" zelmesh_status_t zelmesh_mesh_set_edge_count(zelmesh_mesh_t* mesh, int32_t count) noexcept
{
    if (!mesh || !mesh->mesh || count < 0 || !growthAllowed(mesh->mesh->getEdgeCount(), count))
        return kBadCall;
    return barrier([&] {
        // Padded edges have no corners. Because the edge list is no longer empty, a later
        // ensureEdges call will not build edges from the elements.
        padEdges(*mesh->mesh, count);
        mesh->tablesStale = true;
        return kOk;
    });
}

extern "C" zelmesh_status_t mesh_set_edge_count(zelmesh_mesh_t* mesh, int32_t count) noexcept
{
    return zelmesh_mesh_set_edge_count(mesh, count);
}

extern "C" zelmesh_status_t zelmesh_mesh_set_edge_vertices(zelmesh_mesh_t* mesh, int32_t index,
                                                           const int32_t* vertices) noexcept
{
    if (!mesh || !mesh->mesh || !vertices)
        return kBadCall;
    BrelmMesh& engine = *mesh->mesh;
    return barrier([&] {
        BrelmMeshEdge* edge = engine.getEdge(index);
        if (!edge) {
            if (index < 1 || !growthAllowed(engine.getEdgeCount(), index))
                return kBadCall;
            padEdges(engine, index);
            edge = engine.getEdges()[static_cast<size_t>(index) - 1];
        }
        // Exactly two entries are read from vertices and stored as given.
        edge->setNodeIds(vertices[0], vertices[1]);
        mesh->tablesStale = true;
        return kOk;
    });
}

extern "C" zelmesh_status_t mesh_set_edge_vertices(zelmesh_mesh_t* mesh, int32_t index, const int32_t* vertices) noexcept
{
    return zelmesh_mesh_set_edge_vertices(mesh, index, vertices);
}

extern "C" zelmesh_status_t zelmesh_mesh_set_edge_tag(zelmesh_mesh_t* mesh, int32_t index, const int32_t* tag) noexcept
{
    if (!mesh || !mesh->mesh || !tag)
        return kBadCall;
    return barrier([&] {
        // Unlike the edge getters, this does not call ensureEdges first.
        BrelmMeshEdge* edge = edgeByIndex(mesh, index);
        if (!edge)
            return kBadCall;
        edge->setBoundaryId(*tag);
        registerTagIfAbsent(mesh, *tag, TagEdge, *tag, -1);
        return kOk;
    });
}

extern "C" zelmesh_status_t mesh_set_edge_tag(zelmesh_mesh_t* mesh, int32_t index, const int32_t* tag) noexcept
{
    return zelmesh_mesh_set_edge_tag(mesh, index, tag);
}

// Triangles and tetrahedra ----------------------------------------------------------------

#define ZELMESH_ELEMENT_FUNCTIONS(NAME, KIND, ADD)                                                          \
    extern "C" zelmesh_status_t zelmesh_mesh_get_##NAME##_count(zelmesh_mesh_t* mesh, int32_t* count) noexcept \
    {                                                                                                        \
        return elementCount(mesh, count, KIND);                                                              \
    }                                                                                                        \
    extern "C" zelmesh_status_t mesh_get_##NAME##_count(zelmesh_mesh_t* mesh, int32_t* count) noexcept         \
    {                                                                                                        \
        return elementCount(mesh, count, KIND);                                                              \
    }                                                                                                        \
    extern "C" zelmesh_status_t zelmesh_mesh_get_##NAME##_count_legacy(zelmesh_mesh_t* mesh,                 \
                                                                       int32_t* count) noexcept              \
    {                                                                                                        \
        return elementCount(mesh, count, KIND);                                                              \
    }                                                                                                        \
    extern "C" zelmesh_status_t zelmesh_mesh_get_##NAME##_vertices(zelmesh_mesh_t* mesh, int32_t index,       \
                                                                   int32_t* vertices) noexcept               \
    {                                                                                                        \
        return elementVertices(mesh, index, vertices, KIND);                                                 \
    }                                                                                                        \
    extern "C" zelmesh_status_t mesh_get_##NAME##_vertices(zelmesh_mesh_t* mesh, int32_t index,               \
                                                           int32_t* vertices) noexcept                       \
    {                                                                                                        \
        return elementVertices(mesh, index, vertices, KIND);                                                 \
    }                                                                                                        \
    extern "C" zelmesh_status_t zelmesh_mesh_get_##NAME##_tag(zelmesh_mesh_t* mesh, int32_t index,            \
                                                              int32_t* tag) noexcept                         \
    {                                                                                                        \
        return elementTag(mesh, index, tag, KIND);                                                           \
    }                                                                                                        \
    extern "C" zelmesh_status_t mesh_get_##NAME##_tag(zelmesh_mesh_t* mesh, int32_t index, int32_t* tag) noexcept \
    {                                                                                                        \
        return elementTag(mesh, index, tag, KIND);                                                           \
    }                                                                                                        \
    extern "C" zelmesh_status_t mesh_get_##NAME##_extra_vertices(zelmesh_mesh_t*, int32_t, int32_t* count) noexcept \
    {                                                                                                        \
        if (count)                                                                                           \
            *count = KIND.extraVertices;                                                                     \
        return kOk;                                                                                          \
    }                                                                                                        \
    extern "C" zelmesh_status_t zelmesh_mesh_set_##NAME##_count(zelmesh_mesh_t* mesh, int32_t count) noexcept \
    {                                                                                                        \
        return setElementCount(mesh, count, KIND);                                                           \
    }                                                                                                        \
    extern "C" zelmesh_status_t mesh_set_##NAME##_count(zelmesh_mesh_t* mesh, int32_t count) noexcept         \
    {                                                                                                        \
        return zelmesh_mesh_set_##NAME##_count(mesh, count);                                                 \
    }                                                                                                        \
    extern "C" zelmesh_status_t zelmesh_mesh_set_##NAME##_vertices(zelmesh_mesh_t* mesh, int32_t index,       \
                                                                   const int32_t* vertices) noexcept         \
    {                                                                                                        \
        return setElementVertices(mesh, index, vertices, KIND);                                              \
    }                                                                                                        \
    extern "C" zelmesh_status_t mesh_set_##NAME##_vertices(zelmesh_mesh_t* mesh, int32_t index,               \
                                                           const int32_t* vertices) noexcept                 \
    {                                                                                                        \
        return zelmesh_mesh_set_##NAME##_vertices(mesh, index, vertices);                                    \
    }                                                                                                        \
    extern "C" zelmesh_status_t zelmesh_mesh_set_##NAME##_tag(zelmesh_mesh_t* mesh, int32_t index,            \
                                                              const int32_t* tag) noexcept                   \
    {                                                                                                        \
        return setElementTag(mesh, index, tag, KIND);                                                        \
    }                                                                                                        \
    extern "C" zelmesh_status_t mesh_set_##NAME##_tag(zelmesh_mesh_t* mesh, int32_t index,                    \
                                                      const int32_t* tag) noexcept                           \
    {                                                                                                        \
        return setElementTag(mesh, index, tag, KIND);                                                        \
    }                                                                                                        \
    extern "C" zelmesh_status_t ADD(zelmesh_mesh_t* mesh, const int32_t* vertices, int32_t tag,              \
                                    int32_t* index) noexcept                                                 \
    {                                                                                                        \
        return addElement(mesh, vertices, tag, index, KIND);                                                 \
    }

// Expands to the full set of triangle functions, with kTriangle supplying three corners, face
// tags, 3 extra vertices and the add message. The next line does the same for tetrahedra, with
// four corners, volume tags and 7.
ZELMESH_ELEMENT_FUNCTIONS(triangle, kTriangle, zelmesh_mesh_add_triangle)
ZELMESH_ELEMENT_FUNCTIONS(tetrahedron, kTetrahedron, zelmesh_mesh_add_tetra)

#undef ZELMESH_ELEMENT_FUNCTIONS

extern "C" int32_t zelmesh_mesh_get_element_count(zelmesh_mesh_t* mesh) noexcept
{
    // Counts elements of every type together, and returns 0 for a null handle or a missing engine
    // mesh.
    return mesh && mesh->mesh ? mesh->mesh->getElementCount() : 0;
}
