// The 1-based index tables of an interface mesh over its engine mesh, and the lookups that
// take an interface index (or an engine id, where callers hand one) to an engine object.

#include "ZelmeshInternal.h"

namespace brelm {

// Does nothing unless tablesStale is set. It then clears all four tables and refills them in
// engine order, so vertex n is the nth non-null node. Triangles and tetrahedra are numbered
// separately, and other element types get no index. The flag is cleared only after every table is
// filled.
void rebuildIndexTables(zelmesh_mesh_t* mesh)
{
    if (!mesh || !mesh->mesh || !mesh->tablesStale)
        return;
    const BrelmMesh& engine = *mesh->mesh;
    mesh->vertices.clear();
    mesh->edges.clear();
    mesh->triangles.clear();
    mesh->tetrahedra.clear();
    mesh->vertices.ids.reserve(engine.getNodes().size());
    mesh->vertices.indexById.reserve(engine.getNodes().size());
    for (const BrelmMeshNode* node : engine.getNodes())
        if (node)
            mesh->vertices.append(node->getId());
    for (const BrelmMeshEdge* edge : engine.getEdges())
        if (edge)
            mesh->edges.append(edge->getId());
    for (const BrelmMeshElement* element : engine.getElements()) {
        if (!element)
            continue;
        if (element->getType() == TRIANGLE)
            mesh->triangles.append(element->getId());
        else if (element->getType() == TETRAHEDRON)
            mesh->tetrahedra.append(element->getId());
    }
    mesh->tablesStale = false;
}

// A node whose id equals index wins over the node at that position. Only when no id matches is
// index read as 1-based, with 0 giving the first node.
BrelmMeshNode* nodeByIdOrPosition(const BrelmMesh* mesh, int index)
{
    if (!mesh)
        return nullptr;
    if (BrelmMeshNode* node = mesh->getNode(index))
        return node;
    const auto& nodes = mesh->getNodes();
    if (index == 0)
        return nodes.empty() ? nullptr : nodes.front();
    if (index >= 1 && static_cast<size_t>(index) <= nodes.size())
        return nodes[static_cast<size_t>(index) - 1];
    return nullptr;
}

BrelmMeshNode* vertexByIndex(zelmesh_mesh_t* mesh, int index)
{
    if (!mesh || !mesh->mesh)
        return nullptr;
    rebuildIndexTables(mesh);
    const BrelmMesh& engine = *mesh->mesh;
    const auto& ids = mesh->vertices.ids;
    // Index 0 means the first vertex, mirroring nodeByIdOrPosition.
    if (index == 0)
        return ids.empty() ? nullptr : engine.getNode(ids.front());
    if (index < 0)
        return nullptr;
    // Inside the table, the stored id is tried first and the engine's node list position second.
    // Past the table, index is tried as an engine node id.
    if (static_cast<size_t>(index) <= ids.size()) {
        const int id = ids[static_cast<size_t>(index) - 1];
        if (id > 0)
            if (BrelmMeshNode* node = engine.getNode(id))
                return node;
        const auto& nodes = engine.getNodes();
        if (static_cast<size_t>(index) <= nodes.size())
            return nodes[static_cast<size_t>(index) - 1];
    }
    return engine.getNode(index);
}

BrelmMeshEdge* edgeByIndex(zelmesh_mesh_t* mesh, int index)
{
    if (!mesh || !mesh->mesh || index < 1)
        return nullptr;
    rebuildIndexTables(mesh);
    const BrelmMesh& engine = *mesh->mesh;
    const auto& ids = mesh->edges.ids;
    const auto& list = engine.getEdges();
    // The same order as vertices applies; past the table, or when both in-table tries miss, index
    // is tried as an edge id, first by direct lookup and then by scanning.
    if (static_cast<size_t>(index) <= ids.size()) {
        if (BrelmMeshEdge* edge = engine.getEdge(ids[static_cast<size_t>(index) - 1]))
            return edge;
        if (static_cast<size_t>(index) <= list.size() && list[static_cast<size_t>(index) - 1])
            return list[static_cast<size_t>(index) - 1];
    }
    if (BrelmMeshEdge* edge = engine.getEdge(index))
        return edge;
    for (BrelmMeshEdge* edge : list)
        if (edge && edge->getId() == index)
            return edge;
    return nullptr;
}

BrelmMeshElement* elementByIndex(zelmesh_mesh_t* mesh, int index, BrelmMeshElementType type)
{
    if (type != TRIANGLE && type != TETRAHEDRON)
        return nullptr;
    if (!mesh || !mesh->mesh || index < 1)
        return nullptr;
    rebuildIndexTables(mesh);
    const BrelmMesh& engine = *mesh->mesh;
    // Numbering is per type, so tetrahedron index 2 means the second tetrahedron even when
    // triangles come before it in the engine list.
    const auto& ids = type == TRIANGLE ? mesh->triangles.ids : mesh->tetrahedra.ids;
    if (static_cast<size_t>(index) <= ids.size()) {
        const int id = ids[static_cast<size_t>(index) - 1];
        if (id > 0)
            if (BrelmMeshElement* element = engine.getElement(id))
                if (element->getType() == type)
                    return element;
        // The fallback counts elements of this type in engine order and returns the one at
        // position index; an in-range index never falls through to the id interpretation below.
        int seen = 0;
        for (BrelmMeshElement* element : engine.getElements())
            if (element && element->getType() == type && ++seen == index)
                return element;
        return nullptr;
    }
    // Past the table, index is read as an engine element id, and the element's type must still
    // match.
    if (BrelmMeshElement* element = engine.getElement(index))
        if (element->getType() == type)
            return element;
    for (BrelmMeshElement* element : engine.getElements())
        if (element && element->getType() == type && element->getId() == index)
            return element;
    return nullptr;
}

// Returns the 1-based vertex index of a node id. When the mesh, engine mesh or id is unknown, it
// returns the id unchanged.
int vertexIndexOfNode(zelmesh_mesh_t* mesh, int id)
{
    if (!mesh || !mesh->mesh)
        return id;
    rebuildIndexTables(mesh);
    const auto found = mesh->vertices.indexById.find(id);
    return found == mesh->vertices.indexById.end() ? id : found->second;
}

BrelmMesh* unwrap_zelmesh_mesh(zelmesh_mesh_t* mesh)
{
    return mesh ? mesh->mesh : nullptr;
}

} // namespace brelm
