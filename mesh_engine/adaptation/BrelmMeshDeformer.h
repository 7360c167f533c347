#pragma once
// Rigid and affine changes of an existing mesh's node positions in place: rotation about an
// axis through a point, per-axis scaling about a point, translation. The free-form lattice
// can be sized but does not act on the mesh; bend, twist, taper and shear do nothing. The
// deformer never owns the mesh.

#include "brelm_mesh_export.h"
#include "BrelmGeometryTypes.h"
#include "BrelmMatrix3x3.h"

#include <cstdint>
#include <vector>

class BrelmMesh;

class BRELM_MESH_EXPORT BrelmMeshDeformer {
public:
    explicit BrelmMeshDeformer(BrelmMesh* mesh);
    BrelmMeshDeformer(const BrelmMeshDeformer& other) = default;
    BrelmMeshDeformer& operator=(const BrelmMeshDeformer& other) = default;
    ~BrelmMeshDeformer() = default;

    // Right-handed about the normalised axis; a zero axis changes nothing.
    void rotate(const BrelmVector3D& axis, double angle, const BrelmPoint3D& center);
    void scale(const BrelmVector3D& factors, const BrelmPoint3D& center);
    void translate(const BrelmVector3D& offset);
    // Counts below zero are taken as zero.
    void setupFFDLattice(std::int32_t nx, std::int32_t ny, std::int32_t nz);
    BrelmMesh* getDeformedMesh() const { return m_mesh; }

    void bend(const BrelmVector3D&, double, double) {}
    void twist(const BrelmVector3D&, double, double) {}
    void taper(const BrelmVector3D&, double, double) {}
    void shear(const BrelmMatrix3x3&) {}
    void applyFFD() {}
    void moveFFDControlPoint(std::int32_t, std::int32_t, std::int32_t, const BrelmVector3D&) {}

private:
    friend class BrelmMeshDeformerTestAccess;

    template <typename Move>
    void moveNodes(Move move);

    BrelmMesh* m_mesh;
    std::vector<BrelmPoint3D> m_initialPositions;
    std::vector<std::vector<std::vector<BrelmPoint3D>>> m_lattice;
};
