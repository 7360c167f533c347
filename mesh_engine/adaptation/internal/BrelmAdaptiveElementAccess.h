#pragma once
// Element access shared by the refiner's stages: element i is the i-th entry of the mesh's
// element list (a null entry counts as missing); an element's nodes are found by their ids.

#include "BrelmMesh.h"
#include "BrelmMeshUtils.h"

#include <array>
#include <cmath>

namespace brelm_adaptation {

inline const BrelmMeshElement* elementAt(const BrelmMesh* mesh, int index)
{
    if (!mesh || index < 0 || index >= mesh->getElementCount())
        return nullptr;
    return mesh->getElements()[static_cast<size_t>(index)];
}

// A tetrahedron with exactly four node ids, else null.
inline const BrelmMeshElement* validTetrahedron(const BrelmMesh* mesh, int index)
{
    const BrelmMeshElement* e = elementAt(mesh, index);
    if (!e || e->getType() != TETRAHEDRON || e->getNodeIds().size() != 4)
        return nullptr;
    return e;
}

struct TetCorners {
    std::array<BrelmPoint3D, 4> p;
    bool allResolved = true; // a node that does not resolve stays at the origin
};

inline TetCorners tetCorners(const BrelmMesh* mesh, const BrelmMeshElement* e)
{
    TetCorners c;
    const std::vector<int>& ids = e->getNodeIds();
    for (size_t k = 0; k < 4 && k < ids.size(); ++k) {
        if (const BrelmMeshNode* n = mesh->getNode(ids[k]))
            c.p[k] = n->getPosition();
        else
            c.allResolved = false;
    }
    return c;
}

// The element's volume as the mesh core measures it: 0 when a node is missing.
inline double tetVolume(const TetCorners& c)
{
    if (!c.allResolved)
        return 0.0;
    return std::fabs(BrelmMeshUtils::calculateTetrahedronVolume(c.p[0], c.p[1], c.p[2], c.p[3]));
}

inline BrelmVector3D toVector(const BrelmPoint3D& p) { return BrelmVector3D(p.getX(), p.getY(), p.getZ()); }

} // namespace brelm_adaptation
