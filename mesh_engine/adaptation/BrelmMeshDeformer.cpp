// Transformations of a mesh's node positions. Nodes are moved where they are, so ids,
// elements and boundary groups stay.

#include "BrelmMeshDeformer.h"

#include "BrelmMesh.h"

#include <algorithm>
#include <cmath>

// Holds the mesh without owning it and, when one is given, copies its vertex positions as they are
// at construction; a null mesh leaves that copy empty and makes each move a no-op.
BrelmMeshDeformer::BrelmMeshDeformer(BrelmMesh* mesh) : m_mesh(mesh)
{
    if (mesh)
        m_initialPositions = mesh->getVertices();
}

template <typename Move>
void BrelmMeshDeformer::moveNodes(Move move)
{
    if (!m_mesh)
        return;
    // Each non-null node is rewritten in place with the result of move applied to its current
    // position, so ids and element connectivity are untouched.
    for (BrelmMeshNode* node : m_mesh->getNodes())
        if (node)
            node->setPosition(move(node->getPosition()));
}

void BrelmMeshDeformer::rotate(const BrelmVector3D& axis, double angle, const BrelmPoint3D& center)
{
    const BrelmVector3D k = axis.normalize();
    // No direction, no rotation.
    if (k.magnitude() == 0.0)
        return;
    const double c = std::cos(angle), s = std::sin(angle);
    moveNodes([&](const BrelmPoint3D& p) {
        const BrelmVector3D v(center, p);
        // Rodrigues' formula with unit k: rotating v = (1,0,0) about k = (0,0,1) by π/2 gives 0·v
        // + (0,1,0)·1 + 0 = (0,1,0).
        const BrelmVector3D r = v * c + k.cross(v) * s + k * (k.dot(v) * (1.0 - c));
        return center + r;
    });
}

void BrelmMeshDeformer::scale(const BrelmVector3D& f, const BrelmPoint3D& c)
{
    moveNodes([&](const BrelmPoint3D& p) {
        // Each axis is scaled about c by its own factor: c = origin, f = (2,1,1) maps (1,3,0) to
        // (2,3,0); a factor of 0 flattens nodes onto c's plane.
        return BrelmPoint3D(c.getX() + (p.getX() - c.getX()) * f.x(), c.getY() + (p.getY() - c.getY()) * f.y(),
                            c.getZ() + (p.getZ() - c.getZ()) * f.z());
    });
}

void BrelmMeshDeformer::translate(const BrelmVector3D& offset)
{
    moveNodes([&](const BrelmPoint3D& p) { return p + offset; });
}

void BrelmMeshDeformer::setupFFDLattice(std::int32_t nx, std::int32_t ny, std::int32_t nz)
{
    m_lattice.resize(static_cast<size_t>(std::max(nx, 0)));
    for (auto& plane : m_lattice) {
        plane.resize(static_cast<size_t>(std::max(ny, 0)));
        for (auto& row : plane)
            row.resize(static_cast<size_t>(std::max(nz, 0)));
    }
}
