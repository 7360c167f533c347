#pragma once
// The new nodes of one refinement round (one adaptive iteration, one multigrid level):
// edge midpoints and face centres keyed by their corner ids, so that elements refined in
// the same round share them and stay conforming. An entry is reused only while it still
// names a node of the same mesh at the same position.

#include "BrelmGeometryTypes.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>

class BrelmMesh;
class BrelmMeshNode;

namespace brelm_internal {

class RefinementNodes {
public:
    // Forgets every entry; the next lookups start a new round on `mesh`.
    void startRound(const BrelmMesh* mesh)
    {
        m_mesh = mesh;
        m_edges.clear();
        m_faces.clear();
    }
    const BrelmMesh* mesh() const { return m_mesh; }

    // Id of the node at `position` for the edge (a, b), made by `create` when the round has
    // none (or the one it had is gone or moved).
    int edgeNode(int a, int b, const BrelmPoint3D& position, const std::function<int(const BrelmPoint3D&)>& create,
                 const std::function<const BrelmMeshNode*(int)>& find);
    // The same for the centre of a quadrilateral face with corners a, b, c, d.
    int faceNode(int a, int b, int c, int d, const BrelmPoint3D& position,
                 const std::function<int(const BrelmPoint3D&)>& create,
                 const std::function<const BrelmMeshNode*(int)>& find);

private:
    const BrelmMesh* m_mesh = nullptr;
    std::unordered_map<std::uint64_t, int> m_edges;
    std::map<std::array<int, 4>, int> m_faces;
};

} // namespace brelm_internal
