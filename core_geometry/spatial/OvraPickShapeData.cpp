// Triangles of a shape's faces and the k-d tree over their boxes.

#include "OvraFaceTriangulationPicker.h"

#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Tool.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <limits>

namespace {

// Only the half-line in front of the origin counts.
bool RayHitsBox(const gp_Pnt& origin, const gp_Dir& direction, const Bnd_Box& box)
{
    if (box.IsVoid())
        return false;
    double lo[3];
    double hi[3];
    box.Get(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
    const double o[3] = {origin.X(), origin.Y(), origin.Z()};
    const double d[3] = {direction.X(), direction.Y(), direction.Z()};
    double tmin = std::numeric_limits<double>::lowest();
    double tmax = std::numeric_limits<double>::max();
    for (int k = 0; k < 3; ++k) {
        if (std::abs(d[k]) < 1e-10) {
            if (o[k] < lo[k] || o[k] > hi[k])
                return false;
            continue;
        }
        double t1 = (lo[k] - o[k]) / d[k];
        double t2 = (hi[k] - o[k]) / d[k];
        if (d[k] < 0.0)
            std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        if (tmin > tmax || tmax < 0.0)
            return false;
    }
    return true;
}

// Below this many faces a one-call meshing runs on the calling thread alone: starting the
// worker threads costs more than meshing a few faces.
constexpr int kParallelMeshFaces = 64;

// The number of faces of a shape none of whose faces has triangles; 0 when one has some (the
// faces are then meshed one by one) or when there are none.
int FacesToMeshAtOnce(const TopoDS_Shape& shape)
{
    int faces = 0;
    for (TopExp_Explorer explorer(shape, TopAbs_FACE); explorer.More(); explorer.Next()) {
        TopLoc_Location location;
        if (!BRep_Tool::Triangulation(TopoDS::Face(explorer.Current()), location).IsNull())
            return 0;
        ++faces;
    }
    return faces;
}

double MiddleOf(const Bnd_Box& box, int axis)
{
    double lo[3];
    double hi[3];
    box.Get(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
    return 0.5 * (lo[axis] + hi[axis]);
}

} // namespace

// ---- k-d tree ---------------------------------------------------------------------------

OvraKDTree::OvraKDTree(const std::vector<OvraTriangleData>& triangles) : m_triangles(triangles)
{
    std::vector<std::uint64_t> indices(m_triangles.size());
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = i;
    m_root = BuildNode(std::move(indices), 0);
}

OvraKDTree::~OvraKDTree() = default;

std::unique_ptr<OvraKDTree::KDNode> OvraKDTree::BuildNode(std::vector<std::uint64_t> indices, int depth)
{
    if (indices.empty())
        return nullptr;
    auto node = std::make_unique<KDNode>();
    for (std::uint64_t i : indices)
        node->bounds.Add(m_triangles[i].box);
    if (indices.size() <= 32 || depth >= 20) {
        node->triangleIndices = std::move(indices);
        return node;
    }
    double lo[3];
    double hi[3];
    node->bounds.Get(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
    const double dx = hi[0] - lo[0], dy = hi[1] - lo[1], dz = hi[2] - lo[2];
    // Ties go to x, even when y and z tie above it.
    const int axis = (dz > dx && dz > dy) ? 2 : ((dy > dx && dy > dz) ? 1 : 0);
    const double split = 0.5 * (lo[axis] + hi[axis]);
    std::vector<std::uint64_t> left;
    std::vector<std::uint64_t> right;
    for (std::uint64_t i : indices)
        (MiddleOf(m_triangles[i].box, axis) <= split ? left : right).push_back(i);
    if (left.empty() || right.empty()) {
        node->triangleIndices = std::move(indices);
        return node;
    }
    node->left = BuildNode(std::move(left), depth + 1);
    node->right = BuildNode(std::move(right), depth + 1);
    return node;
}

std::vector<OvraTriangleData> OvraKDTree::QueryRay(const gp_Pnt& origin, const gp_Dir& direction) const
{
    std::vector<OvraTriangleData> out;
    QueryNode(m_root.get(), origin, direction, out);
    return out;
}

void OvraKDTree::QueryNode(const KDNode* node, const gp_Pnt& origin, const gp_Dir& direction,
                           std::vector<OvraTriangleData>& out) const
{
    if (!node || !RayHitsBox(origin, direction, node->bounds))
        return;
    if (!node->left && !node->right) {
        for (std::uint64_t i : node->triangleIndices)
            out.push_back(m_triangles[i]);
        return;
    }
    QueryNode(node->left.get(), origin, direction, out);
    QueryNode(node->right.get(), origin, direction, out);
}

// ---- pick data of one shape -------------------------------------------------------------

OvraPickShapeData::OvraPickShapeData() = default;

OvraPickShapeData::OvraPickShapeData(const TopoDS_Shape& shape) : m_shape(shape) {}

OvraPickShapeData::~OvraPickShapeData() = default;

void OvraPickShapeData::Initialize()
{
    m_triangles = getAllTrianglesForShape();
    m_kdTree = std::make_unique<OvraKDTree>(m_triangles);
}

std::vector<OvraTriangleData> OvraPickShapeData::getAllTrianglesForShape() const
{
    std::vector<OvraTriangleData> triangles;
    if (m_shape.IsNull())
        return triangles;
    // A shape none of whose faces has triangles yet (a fresh import) is meshed in one call.
    // The mesher discretises every edge on its own before any face, from the edge's first
    // face in explorer order, which is the face that meshes it first when the faces are
    // meshed one by one in that order; so every face gets the triangles it would get meshed
    // alone, whatever the number of threads. Only a shape of many faces is worth the threads.
    // Faces left without triangles are tried alone below.
    const int faces = FacesToMeshAtOnce(m_shape);
    if (faces > 0)
        BRepMesh_IncrementalMesh mesher(m_shape, 0.1, Standard_False, 0.5, faces >= kParallelMeshFaces);
    for (TopExp_Explorer explorer(m_shape, TopAbs_FACE); explorer.More(); explorer.Next()) {
        std::vector<OvraTriangleData> face = getTriangulation(TopoDS::Face(explorer.Current()));
        triangles.insert(triangles.end(), std::make_move_iterator(face.begin()), std::make_move_iterator(face.end()));
    }
    return triangles;
}

std::vector<OvraTriangleData> OvraPickShapeData::getTriangulation(const TopoDS_Face& face) const
{
    std::vector<OvraTriangleData> triangles;
    TopLoc_Location location;
    Handle(Poly_Triangulation) triangulation = BRep_Tool::Triangulation(face, location);
    if (triangulation.IsNull()) {
        BRepMesh_IncrementalMesh mesher(face, 0.1, Standard_False, 0.5, Standard_False);
        triangulation = BRep_Tool::Triangulation(face, location);
        if (triangulation.IsNull())
            return triangles;
    }
    const gp_Trsf trsf = location.Transformation();
    triangles.reserve(static_cast<std::size_t>(triangulation->NbTriangles()));
    for (Standard_Integer t = 1; t <= triangulation->NbTriangles(); ++t) {
        Standard_Integer n1 = 0, n2 = 0, n3 = 0;
        triangulation->Triangle(t).Get(n1, n2, n3);
        OvraTriangleData data;
        data.p1 = triangulation->Node(n1).Transformed(trsf);
        data.p2 = triangulation->Node(n2).Transformed(trsf);
        data.p3 = triangulation->Node(n3).Transformed(trsf);
        data.face = face;
        data.box.Add(data.p1);
        data.box.Add(data.p2);
        data.box.Add(data.p3);
        triangles.push_back(std::move(data));
    }
    return triangles;
}
