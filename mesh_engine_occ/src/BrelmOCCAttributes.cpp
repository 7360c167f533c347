// Shape and face attributes, double-sided surfaces, and the rollback snapshot of a mesh.
#include "BrelmOCCWeld.h"

#include "BrelmOCCFaceAdapter.h"
#include "BrelmOCCLog.h"
#include "BrelmMesh.h"
#include "BrelmMeshElement.h"

#include <BRep_Tool.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Geom_Surface.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_TShape.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

namespace brelmocc_internal {

// Names follow the TopAbs shape enum order, compound at 0 through shape at 8; any value outside
// 0..8 gives "unknown".
const char* shapeTypeName(int type)
{
    static const char* const names[] = {"compound", "compsolid", "solid", "shell", "face",
                                        "wire",     "edge",      "vertex", "shape"};
    return type >= 0 && type <= 8 ? names[type] : "unknown";
}

// Indices follow the TopAbs orientation order; any value outside 0..3 gives "unknown".
const char* orientationName(int orientation)
{
    static const char* const names[] = {"forward", "reversed", "internal", "external"};
    return orientation >= 0 && orientation <= 3 ? names[orientation] : "unknown";
}

// Gives one number per distinct pair of surface object and location, so faces sharing a
// Geom_Surface under the same location get the same number, and the same surface placed elsewhere
// gets a new one. The placements of one surface are searched one by one.
int SurfaceIds::idOf(const TopoDS_Face& face)
{
    TopLoc_Location location;
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(face, location);
    std::vector<std::pair<TopLoc_Location, int>>& placed = m_ids[surface.get()];
    for (const auto& entry : placed) {
        if (entry.first.IsEqual(location))
            return entry.second;
    }
    // An unseen placement takes the current counter value, and the counter then moves past it.
    placed.emplace_back(location, m_next);
    return m_next++;
}

AttributeMap buildShapeAttributes(const TopoDS_Shape& shape)
{
    AttributeMap map;
    // A null shape reports "unknown" without its type being read.
    map["occ.shape.type"] = shape.IsNull() ? "unknown" : shapeTypeName(static_cast<int>(shape.ShapeType()));
    map["occ.shape.orientation"] = orientationName(static_cast<int>(shape.Orientation()));
    map["occ.shape.is_null"] = shape.IsNull() ? "true" : "false";
    map["occ.shape.ptr"] = std::to_string(BrelmOCCFaceAdapter::lockedCacheLookup(shape));
    // The hash is bounded by the largest 32-bit signed int, so the value fits in an int.
    map["occ.shape.hash"] = std::to_string(shape.HashCode(2147483647));
    return map;
}

AttributeMap buildFaceAttributes(const TopoDS_Face& face, int faceIndex, SurfaceIds& surfaces)
{
    AttributeMap map;
    map["occ.face.index"] = std::to_string(faceIndex);
    map["occ.face.orientation"] = orientationName(static_cast<int>(face.Orientation()));
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
    if (!surface.IsNull()) {
        double u0, u1, v0, v1;
        surface->Bounds(u0, u1, v0, v1);
        const char* kind = "nurbs";
        // The adaptor spans the surface's full parameter bounds and is used only to classify it.
        // Every type other than the five listed, including Bezier, B-spline, revolution, extrusion
        // and offset surfaces, is reported as "nurbs".
        switch (GeomAdaptor_Surface(surface, u0, u1, v0, v1, 0.0, 0.0).GetType()) {
        case GeomAbs_Plane: kind = "plane"; break;
        case GeomAbs_Cylinder: kind = "cylinder"; break;
        case GeomAbs_Cone: kind = "cone"; break;
        case GeomAbs_Sphere: kind = "sphere"; break;
        case GeomAbs_Torus: kind = "torus"; break;
        default: break;
        }
        map["occ.face.surface_type"] = kind;
        // The value is the SurfaceIds number, not an address, so faces on one placed surface carry
        // equal values.
        map["occ.face.surface_ptr"] = std::to_string(surfaces.idOf(face));
    } else {
        map["occ.face.surface_type"] = "unknown";
    }
    map["occ.face.ptr"] = std::to_string(BrelmOCCFaceAdapter::lockedCacheLookup(face));
    const double tolerance = BRep_Tool::Tolerance(face);
    // A tolerance of zero or less is left out of the map.
    if (tolerance > 0.0)
        map["occ.face.tolerance"] = fixedDouble(tolerance);
    return map;
}

// Every non-null node and element gets the same map merged in. A null mesh or an empty map leaves
// the mesh untouched.
void applyAttributes(BrelmMesh* mesh, const AttributeMap& attributes)
{
    if (mesh == nullptr || attributes.empty())
        return;
    for (BrelmMeshNode* node : mesh->getNodes()) {
        if (node != nullptr)
            node->mergeAttributes(attributes);
    }
    for (BrelmMeshElement* element : mesh->getElements()) {
        if (element != nullptr)
            element->mergeAttributes(attributes);
    }
}

// True as soon as one underlying face appears a second time during exploration, for instance a
// face shared by two shells or used with both orientations.
bool hasDoubleSidedFaces(const TopoDS_Shape& shape)
{
    std::unordered_map<const TopoDS_TShape*, int> uses;
    for (TopExp_Explorer faces(shape, TopAbs_FACE); faces.More(); faces.Next()) {
        if (++uses[faces.Current().TShape().get()] > 1)
            return true;
    }
    return false;
}

// Each coordinate is scaled by 1/tolerance, with the tolerance floored at 1e-6, and rounded. With
// tolerance 0.01, x = 1.234 becomes 123. A missing node leaves its corner at zero.
std::string triangleKey(const BrelmMesh* mesh, const BrelmMeshElement* triangle, double tolerance)
{
    const double s = 1.0 / std::max(1e-6, tolerance);
    std::array<std::array<long long, 3>, 3> corners{};
    const std::vector<int>& ids = triangle->getNodeIds();
    for (std::size_t i = 0; i < 3 && i < ids.size(); ++i) {
        const BrelmMeshNode* node = mesh->getNode(ids[i]);
        if (node == nullptr)
            continue;
        const BrelmPoint3D p = node->getPosition();
        corners[i] = {std::llround(p.getX() * s), std::llround(p.getY() * s), std::llround(p.getZ() * s)};
    }
    // Sorting makes the key independent of corner order, so two copies with opposite winding get
    // equal keys.
    std::sort(corners.begin(), corners.end());
    std::string key;
    for (const auto& c : corners)
        key += std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]) + ";";
    return key;
}

// Only three-node TRIANGLE elements are grouped. Every triangle whose key occurs at least twice
// gets material id -2, and each of its nodes gets mark bit 4096.
void markDoubleSidedTriangles(BrelmMesh* mesh, double tolerance)
{
    if (mesh == nullptr)
        return;
    std::unordered_map<std::string, std::vector<BrelmMeshElement*>> groups;
    for (BrelmMeshElement* element : mesh->getElements()) {
        if (element != nullptr && element->getType() == TRIANGLE && element->getNodeCount() == 3)
            groups[triangleKey(mesh, element, tolerance)].push_back(element);
    }
    for (auto& group : groups) {
        if (group.second.size() < 2)
            continue;
        for (BrelmMeshElement* element : group.second) {
            element->setMaterialId(-2);
            for (int id : element->getNodeIds()) {
                if (BrelmMeshNode* node = mesh->getNode(id))
                    node->setMark(4096, true);
            }
        }
    }
}

// Builds a separate mesh, owned by the caller, holding copies of every non-null node and element
// with their ids, tags and attributes. A null mesh gives null.
std::unique_ptr<BrelmMesh> snapshotMesh(const BrelmMesh* mesh)
{
    if (mesh == nullptr)
        return nullptr;
    auto copy = std::make_unique<BrelmMesh>();
    for (const BrelmMeshNode* node : mesh->getNodes()) {
        if (node == nullptr)
            continue;
        BrelmMeshNode* n = new BrelmMeshNode(node->getPosition());
        n->setId(node->getId());
        n->setCadTag(node->getCadTag());
        n->setSubdomainId(node->getSubdomainId());
        n->setBoundaryId(node->getBoundaryId());
        n->setOnBoundary(node->isOnBoundary());
        n->setAttributes(node->getAttributes());
        // The boundary node is registered under the id that addNode returns.
        const int id = copy->addNode(n);
        if (n->isOnBoundary())
            copy->addBoundaryNode(id, n->getBoundaryId());
    }
    for (const BrelmMeshElement* element : mesh->getElements()) {
        if (element == nullptr)
            continue;
        BrelmMeshElement* e = new BrelmMeshElement(element->getType(), element->getNodeIds());
        e->setId(element->getId());
        e->setCadTag(element->getCadTag());
        e->setSubdomainId(element->getSubdomainId());
        e->setMaterialId(element->getMaterialId());
        e->setAttributes(element->getAttributes());
        copy->addElement(e);
    }
    // Edges and connectivity are derived data, so they are rebuilt once all elements are in place
    // rather than copied.
    copy->buildEdges();
    copy->buildConnectivity();
    return copy;
}

} // namespace brelmocc_internal
