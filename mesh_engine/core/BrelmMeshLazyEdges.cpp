// Tickets of meshes whose edges wait to be built, and the node's road to its edge row.
#include "BrelmMeshLazyEdges.h"

#include "BrelmMesh.h"
#include "BrelmMeshIndex.h"

#include <mutex>
#include <unordered_map>

namespace brelm_internal {

namespace {

struct Tickets {
    std::mutex mutex;
    std::uint32_t next = 1;
    std::unordered_map<std::uint32_t, const BrelmMesh*> meshes;
};

Tickets& tickets()
{
    static Tickets* all = new Tickets(); // outlives meshes destroyed at exit
    return *all;
}

} // namespace

std::uint32_t LazyEdges::enlist(const BrelmMesh& mesh)
{
    Tickets& all = tickets();
    std::lock_guard<std::mutex> lock(all.mutex);
    std::uint32_t ticket = all.next++;
    while (ticket == 0 || all.meshes.count(ticket) != 0)
        ticket = all.next++;
    all.meshes.emplace(ticket, &mesh);
    return ticket;
}

void LazyEdges::discharge(std::uint32_t ticket)
{
    if (ticket == 0)
        return;
    Tickets& all = tickets();
    std::lock_guard<std::mutex> lock(all.mutex);
    all.meshes.erase(ticket);
}

bool LazyEdges::waiting(const BrelmMesh& mesh) { return mesh.m_edgesPending.load(std::memory_order_acquire); }

void LazyEdges::stamp(BrelmMeshElement& element, std::uint32_t ticket) { element.m_edgeTicket = ticket; }

void LazyEdges::beforeElementChange(std::uint32_t ticket)
{
    const BrelmMesh* mesh = nullptr;
    {
        Tickets& all = tickets();
        std::lock_guard<std::mutex> lock(all.mutex);
        const auto it = all.meshes.find(ticket);
        if (it != all.meshes.end())
            mesh = it->second;
    }
    // The building takes the mesh's own lock, which is never held while waiting for the
    // tickets' lock in the other order.
    if (mesh)
        mesh->ensureEdges();
}

void LazyEdges::resolve(const BrelmMesh& mesh, const BrelmMeshNode& node, AdjacencyRows<BrelmMeshEdge>*& rows,
                        int& row)
{
    mesh.ensureEdges();
    rows = nullptr;
    row = -1;
    const BrelmMesh::Index& index = *mesh.m_index;
    AdjacencyRows<BrelmMeshEdge>* linked = index.linkedEdges.get();
    if (!linked)
        return;
    // The rule the mesh links its nodes by: only the node the identifier table finds.
    const int position = index.nodeIds.find(node.getId());
    if (position < 0 || static_cast<size_t>(position) >= mesh.m_nodes.size()
        || mesh.m_nodes[static_cast<size_t>(position)] != &node)
        return;
    const int found = index.linkedEdgeKeys.find(node.getId());
    if (found < 0 || found >= linked->rowCount() || linked->rowBegin(found) == linked->rowEnd(found))
        return;
    rows = linked;
    row = found;
}

} // namespace brelm_internal
