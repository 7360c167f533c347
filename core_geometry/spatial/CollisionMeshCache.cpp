// Per-part caches of the collision engine: triangle hierarchies and face boxes.

#include "CollisionMeshCache.h"

#include <BRepBndLib.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Tool.hxx>
#include <Poly_Triangulation.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#ifdef _OPENMP
#include <omp.h>
#endif

using OvraCollisionGeometry::Aabb;
using OvraCollisionGeometry::Vec3;

namespace OvraCollisionCache {

// The mesher does its work in its constructor and writes triangulations into the shape's faces, so
// the object is kept only for that side effect. The third and fifth arguments make the deflection
// relative and run the mesher in parallel.
void MeshShape(const TopoDS_Shape& shape, double deflection)
{
    // The angular deflection follows the linear one but never drops below the kernel's usual
    // half radian: taken as an angle, a deflection of a few thousandths (a scene a few units
    // across) asks for circles of a thousand segments and millions of triangles per part.
    const double angular = std::max(deflection, kMinimumAngularDeflection);
    BRepMesh_IncrementalMesh mesher(shape, deflection, Standard_True, angular, Standard_True);
    (void)mesher;
}

// Nodes from every triangulated face are joined into one array, each moved by its face location.
// Each face's 1-based triangle indices are shifted into that array. For example, if the first face
// has 4 nodes, the second face's triangle (1,2,3) becomes (4,5,6). Faces without triangles are
// skipped, and a shape with no triangles gives nullptr.
std::shared_ptr<OvraCollisionEngine::TriBVH> ExtractTriBVH(const TopoDS_Shape& shape)
{
    if (shape.IsNull())
        return nullptr;
    auto bvh = std::make_shared<OvraCollisionEngine::TriBVH>();
    for (TopExp_Explorer explorer(shape, TopAbs_FACE); explorer.More(); explorer.Next()) {
        const TopoDS_Face& face = TopoDS::Face(explorer.Current());
        TopLoc_Location location;
        const Handle(Poly_Triangulation) triangulation = BRep_Tool::Triangulation(face, location);
        if (triangulation.IsNull())
            continue;
        const auto offset = static_cast<std::int32_t>(bvh->vertices.size());
        const bool moved = !location.IsIdentity();
        const gp_Trsf trsf = location.Transformation();
        for (Standard_Integer n = 1; n <= triangulation->NbNodes(); ++n) {
            gp_Pnt p = triangulation->Node(n);
            if (moved)
                p.Transform(trsf);
            bvh->vertices.push_back({p.X(), p.Y(), p.Z()});
        }
        for (Standard_Integer t = 1; t <= triangulation->NbTriangles(); ++t) {
            Standard_Integer n1 = 0, n2 = 0, n3 = 0;
            triangulation->Triangle(t).Get(n1, n2, n3);
            bvh->triangles.push_back({offset + n1 - 1, offset + n2 - 1, offset + n3 - 1});
        }
        // The hierarchy keeps the coarsest face deflection, so any slack built from it covers
        // every face.
        bvh->deflection = std::max(bvh->deflection, triangulation->Deflection());
    }
    if (bvh->triangles.empty())
        return nullptr;
    BuildHierarchy(*bvh);
    return bvh;
}

namespace {

// Keeps each triangle's original index while nth_element reorders the primitives.
struct Primitive
{
    std::int32_t triangle;
    Aabb box;
    double centre[3];
};

// Splits at the median centre along the axis of largest extent until a range holds at most 8
// triangles. For example, 20 triangles split into 10 and 10, then into leaves of 5. Children are
// pushed before their parent, and the return value is the node's index.
std::int32_t BuildRange(OvraCollisionEngine::TriBVH& bvh, std::vector<Primitive>& prims, std::int32_t start,
                        std::int32_t end)
{
    OvraCollisionEngine::TriBVH::Node node;
    for (std::int32_t k = start; k < end; ++k)
        node.box.Add(prims[k].box);
    if (end - start <= 8) {
        node.first = start;
        node.count = end - start;
    } else {
        const double ex = node.box.Extent(0), ey = node.box.Extent(1), ez = node.box.Extent(2);
        // x is chosen only when strictly largest. Otherwise z wins unless y exceeds it, so ex = ey
        // > ez picks y.
        const int axis = (ex > ey && ex > ez) ? 0 : (ey <= ez ? 2 : 1);
        const std::int32_t mid = (start + end) / 2;
        std::nth_element(prims.begin() + start, prims.begin() + mid, prims.begin() + end,
                         [axis](const Primitive& a, const Primitive& b) { return a.centre[axis] < b.centre[axis]; });
        node.left = BuildRange(bvh, prims, start, mid);
        node.right = BuildRange(bvh, prims, mid, end);
    }
    bvh.nodes.push_back(node);
    return static_cast<std::int32_t>(bvh.nodes.size()) - 1;
}

} // namespace

// Leaves first point into prims positions. The pass below rewrites them into positions in the
// reordered triangle list.
void BuildHierarchy(OvraCollisionEngine::TriBVH& bvh)
{
    bvh.nodes.clear();
    bvh.triangleBoxes.clear();
    bvh.triangleNormals.clear();
    if (bvh.triangles.empty())
        return;
    std::vector<Primitive> prims(bvh.triangles.size());
    for (std::size_t t = 0; t < bvh.triangles.size(); ++t) {
        const auto& tri = bvh.triangles[t];
        Primitive& p = prims[t];
        p.triangle = static_cast<std::int32_t>(t);
        p.box = OvraCollisionGeometry::TriangleBox(bvh.vertices[tri[0]], bvh.vertices[tri[1]], bvh.vertices[tri[2]]);
        for (int axis = 0; axis < 3; ++axis)
            p.centre[axis] = p.box.Centre(axis);
    }
    bvh.nodes.reserve(2 * prims.size() / 8 + 2);
    BuildRange(bvh, prims, 0, static_cast<std::int32_t>(prims.size()));

    // Make every leaf's triangles contiguous, leaves in depth-first order (left first).
    std::vector<std::array<std::int32_t, 3>> ordered;
    ordered.reserve(bvh.triangles.size());
    // Right is pushed before left, so the left subtree is popped, and its triangles placed, first.
    std::vector<std::int32_t> stack{bvh.Root()};
    while (!stack.empty()) {
        OvraCollisionEngine::TriBVH::Node& node = bvh.nodes[stack.back()];
        stack.pop_back();
        if (node.IsLeaf()) {
            const auto first = static_cast<std::int32_t>(ordered.size());
            for (std::int32_t k = node.first; k < node.first + node.count; ++k)
                ordered.push_back(bvh.triangles[prims[k].triangle]);
            node.first = first;
            continue;
        }
        if (node.right >= 0)
            stack.push_back(node.right);
        if (node.left >= 0)
            stack.push_back(node.left);
    }
    bvh.triangles = std::move(ordered);
    bvh.triangleBoxes.reserve(bvh.triangles.size());
    bvh.triangleNormals.reserve(bvh.triangles.size());
    // Boxes and normals are built after reordering, so triangleBoxes[t] and triangleNormals[t]
    // match triangles[t].
    for (std::size_t t = 0; t < bvh.triangles.size(); ++t) {
        const OvraCollisionGeometry::Triangle triangle = bvh.TriangleAt(static_cast<std::int32_t>(t));
        bvh.triangleBoxes.push_back(OvraCollisionGeometry::TriangleBox(triangle.v[0], triangle.v[1], triangle.v[2]));
        bvh.triangleNormals.push_back(OvraCollisionGeometry::UnitNormalOf(triangle));
    }
}

std::vector<FaceBoxEntry> FaceBoxes(const TopoDS_Shape& shape)
{
    std::vector<FaceBoxEntry> faces;
    if (shape.IsNull())
        return faces;
    std::int32_t ordinal = 0;
    // The ordinal counts every face the explorer visits, including faces whose box is void and are
    // skipped. Ordinals therefore stay aligned with explorer order.
    for (TopExp_Explorer explorer(shape, TopAbs_FACE); explorer.More(); explorer.Next(), ++ordinal) {
        Bnd_Box box;
        BRepBndLib::Add(explorer.Current(), box, Standard_True);
        if (!box.IsVoid())
            faces.push_back({box, ordinal});
    }
    return faces;
}

int TriangleGridCellsPerAxis(std::size_t totalTriangles)
{
    // The cube root of triangles/10, clamped to [8,128]. For example, 1,000,000 triangles give 46,
    // and 1,000 give 8.
    return std::clamp(static_cast<int>(std::cbrt(static_cast<double>(totalTriangles) / 10.0)), 8, 128);
}

} // namespace OvraCollisionCache

namespace {

// Mid phases that walk triangles need meshes, and so does the MeshBoolean fine phase under any mid
// phase.
bool NeedsTriangles(const OvraCollisionConfig& config)
{
    switch (config.midPhase) {
    case MidPhaseType::TriBVHDistance:
    case MidPhaseType::SurfaceDistance:
    case MidPhaseType::PointCloudKDTree:
    case MidPhaseType::TriOctree:
        return true;
    default:
        return config.finePhase == FinePhaseType::MeshBoolean;
    }
}

// Parts that share a face with another part (or are the same shape twice): meshing writes
// triangulations into the faces, so these are meshed one at a time.
std::vector<char> PartsSharingFaces(const std::vector<OvraModelPart>& parts)
{
    std::vector<char> shared(parts.size(), 0);
    std::unordered_map<const void*, std::size_t> owner;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].shape.IsNull())
            continue;
        for (TopExp_Explorer explorer(parts[i].shape, TopAbs_FACE); explorer.More(); explorer.Next()) {
            // Faces are keyed by their TShape pointer. A face repeated within one part does not
            // mark it; only a second part does.
            const void* key = explorer.Current().TShape().get();
            const auto found = owner.emplace(key, i);
            if (!found.second && found.first->second != i) {
                shared[i] = 1;
                shared[found.first->second] = 1;
            }
        }
    }
    return shared;
}

} // namespace

// The mesh deflection is the scene diagonal × lodMidDeflection, floored at 1e-5; for example, 200
// × 0.001 gives 0.2. Parts that share faces are meshed serially first. The parallel loop then
// meshes the rest and extracts every part's hierarchy. A null or failed part keeps an empty slot.
void OvraCollisionEngine::buildMeshBVHCache(const std::vector<OvraModelPart>& parts)
{
    m_triCache.clear();
    if (!NeedsTriangles(m_config))
        return;
    m_triCache.resize(parts.size());
    const double deflection = std::max(m_sceneStats.sceneDiagonal * m_config.lodMidDeflection, 1e-5);
    const std::vector<char> shared = PartsSharingFaces(parts);
    std::vector<char> failed(parts.size(), 0);

    // A kernel error while meshing leaves the part without triangles, so its pairs go to the
    // exact phase.
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (!shared[i])
            continue;
        try {
            OvraCollisionCache::MeshShape(parts[i].shape, deflection);
        } catch (...) {
            failed[i] = 1;
        }
    }

    const auto count = static_cast<std::int64_t>(parts.size());
#pragma omp parallel for schedule(dynamic, 1)
    for (std::int64_t i = 0; i < count; ++i) {
        const TopoDS_Shape& shape = parts[i].shape;
        if (shape.IsNull() || failed[i])
            continue;
        try {
            if (!shared[i])
                OvraCollisionCache::MeshShape(shape, deflection);
            m_triCache[i] = OvraCollisionCache::ExtractTriBVH(shape);
        } catch (...) {
            m_triCache[i].reset();
        }
    }
}

void OvraCollisionEngine::buildFaceBVHCache(const std::vector<OvraModelPart>& parts)
{
    // Every part gets an entry, an empty face list for a null shape, so the cache size matches the
    // part count that compute checks.
    m_faceBVHCache.assign(parts.size(), nullptr);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        auto entry = std::make_shared<FaceBVH>();
        entry->faces = OvraCollisionCache::FaceBoxes(parts[i].shape);
        m_faceBVHCache[i] = std::move(entry);
    }
}

void OvraCollisionEngine::buildFaceOctreeCache(const std::vector<OvraModelPart>& parts)
{
    m_faceOctreeCache.assign(parts.size(), nullptr);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        auto entry = std::make_shared<FaceOctree>();
        entry->faces = OvraCollisionCache::FaceBoxes(parts[i].shape);
        m_faceOctreeCache[i] = std::move(entry);
    }
}
