#pragma once
// Edges that BrelmMesh::buildEdges leaves to the first question that needs them. While they
// wait, the mesh's elements carry a ticket and its nodes reach their edge lists through the
// mesh: an element about to change, or a node asked for its edges, has the mesh build them
// first from the elements and nodes as they were when buildEdges ran. A ticket is never
// handed out twice, so one left on an element after its edges were built finds nothing.
#include <cstdint>

class BrelmMesh;
class BrelmMeshEdge;
class BrelmMeshElement;
class BrelmMeshNode;

namespace brelm_internal {

template <typename T>
class AdjacencyRows;

class LazyEdges {
public:
    static std::uint32_t enlist(const BrelmMesh& mesh);
    static void discharge(std::uint32_t ticket);
    // Whether the mesh's edges still wait: buildEdges ran and nothing has built them since,
    // so they will be the local edges of the elements as they stand.
    static bool waiting(const BrelmMesh& mesh);
    static void stamp(BrelmMeshElement& element, std::uint32_t ticket);
    // The mesh holding the ticket builds its edges now, when they still wait.
    static void beforeElementChange(std::uint32_t ticket);
    // The row of the edges the mesh linked to the node (rows null and row -1 for none),
    // the edges built first when they wait.
    static void resolve(const BrelmMesh& mesh, const BrelmMeshNode& node, AdjacencyRows<BrelmMeshEdge>*& rows,
                        int& row);
};

} // namespace brelm_internal
