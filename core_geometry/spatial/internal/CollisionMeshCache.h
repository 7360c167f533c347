#pragma once
// Per-part caches of the collision engine: a triangle mesh with a bounding-volume hierarchy
// over its triangles, and the flat lists of face boxes.

#include "CollisionGeometry.h"
#include "OvraCollisionEngine.h"

#include <Bnd_Box.hxx>
#include <TopoDS_Shape.hxx>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct OvraCollisionEngine::TriBVH
{
    struct Node
    {
        OvraCollisionGeometry::Aabb box;
        std::int32_t left = -1;
        std::int32_t right = -1;
        std::int32_t first = 0; // leaves: the triangles first .. first + count - 1
        std::int32_t count = 0;
        bool IsLeaf() const { return left < 0 && right < 0; }
    };

    std::vector<OvraCollisionGeometry::Vec3> vertices; // global frame
    std::vector<std::array<std::int32_t, 3>> triangles;
    // The box and the unit normal of each triangle, in the order of `triangles`: the pair
    // tests read them for every triangle pair they meet.
    std::vector<OvraCollisionGeometry::Aabb> triangleBoxes;
    std::vector<OvraCollisionGeometry::Vec3> triangleNormals;
    std::vector<Node> nodes; // the root is the last node
    // Largest deflection of the faces' triangulations: how far the exact surface may lie
    // from the triangles.
    double deflection = 0.0;

    std::int32_t Root() const { return static_cast<std::int32_t>(nodes.size()) - 1; }
    OvraCollisionGeometry::Triangle TriangleAt(std::int32_t t) const
    {
        const auto& tri = triangles[t];
        return {{vertices[tri[0]], vertices[tri[1]], vertices[tri[2]]}};
    }
};

struct FaceBoxEntry
{
    Bnd_Box box;
    std::int32_t ordinal = 0; // counts every face occurrence of the part, void boxes included
};

struct OvraCollisionEngine::FaceBVH
{
    std::vector<FaceBoxEntry> faces;
};

struct OvraCollisionEngine::FaceOctree
{
    std::vector<FaceBoxEntry> faces;
};

namespace OvraCollisionCache {

constexpr double kMinimumAngularDeflection = 0.5;

// Meshes the shape (relative linear deflection `deflection`, the same angular deflection but
// at least kMinimumAngularDeflection, in parallel); the triangulation stays on the faces.
void MeshShape(const TopoDS_Shape& shape, double deflection);

// The triangles stored on the shape's faces with their hierarchy; null without triangles.
std::shared_ptr<OvraCollisionEngine::TriBVH> ExtractTriBVH(const TopoDS_Shape& shape);

// Hierarchy over the triangles already in `bvh` (leaves of at most 8 triangles, made
// contiguous) and the triangles' boxes and normals.
void BuildHierarchy(OvraCollisionEngine::TriBVH& bvh);

// Face boxes of the shape (triangulation used where present); faces with a void box get no
// entry but still take an ordinal.
std::vector<FaceBoxEntry> FaceBoxes(const TopoDS_Shape& shape);

// Cells per axis of the triangle grid of two parts with this many triangles together: the
// cube root of a tenth of them, kept within 8 .. 128.
int TriangleGridCellsPerAxis(std::size_t totalTriangles);

} // namespace OvraCollisionCache
