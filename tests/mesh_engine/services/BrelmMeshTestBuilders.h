#pragma once
// Small meshes built in code for the service tests. Identifiers are set explicitly, so the
// process-wide counters do not matter.

#include "BrelmMesh.h"

#include <array>
#include <vector>

namespace brelm_test {

struct NodeSpec
{
    int id;
    double x, y, z;
};

struct ElementSpec
{
    int id;
    BrelmMeshElementType type;
    std::vector<int> nodes;
};

inline void addNodes(BrelmMesh& mesh, const std::vector<NodeSpec>& nodes)
{
    for (const NodeSpec& n : nodes) {
        auto* node = new BrelmMeshNode(n.x, n.y, n.z);
        node->setId(n.id);
        mesh.addNode(node);
    }
}

inline void addElements(BrelmMesh& mesh, const std::vector<ElementSpec>& elements)
{
    for (const ElementSpec& e : elements) {
        auto* element = new BrelmMeshElement(e.type, e.nodes);
        element->setId(e.id);
        mesh.addElement(element);
    }
}

// Signed orientation of a triangle about +z, or of a tetrahedron.
inline double orientation(const BrelmMesh& mesh, const BrelmMeshElement& e)
{
    std::vector<BrelmPoint3D> p;
    for (int id : e.getNodeIds())
        p.push_back(mesh.getNode(id)->getPosition());
    const BrelmVector3D u(p[0], p[1]);
    const BrelmVector3D v(p[0], p[2]);
    const BrelmVector3D n = u.cross(v);
    if (e.getType() == TETRAHEDRON)
        return n.dot(BrelmVector3D(p[0], p[3]));
    if (e.getType() == QUADRILATERAL) {
        const BrelmVector3D w(p[0], p[3]);
        return n.getZ() + v.cross(w).getZ();
    }
    return n.getZ();
}

} // namespace brelm_test
