#pragma once
// Joining separately meshed faces of one shape into one mesh, and the attributes that record
// on every node and element which shape and face it came from.
//
// Nodes are welded through a hash grid whose cells are as wide as the weld distance (the 27
// cells around a node are searched, oldest node first); two nodes of different faces weld
// only when they share a shape vertex or edge id, or are both interior nodes of faces lying
// on one surface object.

#include "BrelmMeshNode.h"

#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class BrelmMesh;
class BrelmMeshElement;
class Geom_Surface;

namespace brelmocc_internal {

using AttributeMap = BrelmMeshNode::AttributeMap;

struct WeldKey {
    std::int64_t kx = 0, ky = 0, kz = 0;
    bool operator==(const WeldKey& o) const { return kx == o.kx && ky == o.ky && kz == o.kz; }
};

struct WeldKeyHash {
    std::size_t operator()(const WeldKey& key) const;
};

WeldKey weldKeyOf(const BrelmPoint3D& p, double tolerance);

struct WeldState {
    bool weld = false;
    double weldTolerance = 0.0;
    bool tag = false;
    BrelmMesh* mesh = nullptr;
    std::unordered_map<WeldKey, std::vector<int>, WeldKeyHash> cells;
};

int weldNode(WeldState& state, const BrelmMeshNode* node);
bool isWeldCompatible(const BrelmMeshNode* candidate, const BrelmMeshNode* incoming);
int readIntAttribute(const BrelmMeshNode* node, const std::string& key);
void mergeFaceMesh(WeldState& state, BrelmMesh* faceMesh, int& collapsed);

// Distinct decimal ids for the surfaces of one meshing call: faces on one surface object
// (at one placement) share an id.
class SurfaceIds {
public:
    int idOf(const TopoDS_Face& face);

private:
    std::map<const Geom_Surface*, std::vector<std::pair<TopLoc_Location, int>>> m_ids;
    int m_next = 1;
};

AttributeMap buildShapeAttributes(const TopoDS_Shape& shape);
AttributeMap buildFaceAttributes(const TopoDS_Face& face, int faceIndex, SurfaceIds& surfaces);
void applyAttributes(BrelmMesh* mesh, const AttributeMap& attributes);

bool hasDoubleSidedFaces(const TopoDS_Shape& shape);
std::string triangleKey(const BrelmMesh* mesh, const BrelmMeshElement* triangle, double tolerance);
void markDoubleSidedTriangles(BrelmMesh* mesh, double tolerance);
// Deep copy (ids, flags, boundary lists and attributes; node marks are not copied).
std::unique_ptr<BrelmMesh> snapshotMesh(const BrelmMesh* mesh);

const char* shapeTypeName(int type);
const char* orientationName(int orientation);


} // namespace brelmocc_internal
