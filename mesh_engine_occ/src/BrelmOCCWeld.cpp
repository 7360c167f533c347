// Welding of face meshes into the merged mesh.
#include "BrelmOCCWeld.h"

#include "BrelmMesh.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshUtils.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

namespace brelmocc_internal {
namespace {

// Hashes the eight bytes of the value, lowest byte first, each folded in by xor and then multiply.
std::uint64_t fnv1a(std::int64_t value)
{
    std::uint64_t h = 14695981039346656037ULL;
    std::uint64_t bits = static_cast<std::uint64_t>(value);
    for (int i = 0; i < 8; ++i) {
        h ^= bits & 0xffU;
        h *= 1099511628211ULL;
        bits >>= 8;
    }
    return h;
}

std::int64_t cellIndex(double coordinate, double tolerance)
{
    // The cell width equals the tolerance: with tolerance 0.1, x = 0.25 falls in cell 2 and x =
    // -0.05 in cell -1.
    const double cell = std::floor(coordinate / tolerance);
    // Far-off or non-finite coordinates share the outermost cells rather than overflow.
    if (!(cell > -9.0e18))
        return INT64_MIN / 2;
    // The clamps are half the int64 range so that the ±1 neighbour offsets added in weldNode
    // cannot overflow.
    if (!(cell < 9.0e18))
        return INT64_MAX / 2;
    return static_cast<std::int64_t>(cell);
}

} // namespace

std::size_t WeldKeyHash::operator()(const WeldKey& key) const
{
    const std::uint64_t c = 0x9e3779b97f4a7c15ULL;
    const std::uint64_t hx = fnv1a(key.kx);
    const std::uint64_t hy = fnv1a(key.ky);
    const std::uint64_t hz = fnv1a(key.kz);
    return static_cast<std::size_t>(hx ^ (hy + c + (hx << 6) + (hx >> 2)) ^ (hz + c + (hy << 6) + (hy >> 2)));
}

WeldKey weldKeyOf(const BrelmPoint3D& p, double tolerance)
{
    // A non-positive or NaN tolerance puts every point in the same default key.
    if (!(tolerance > 0.0))
        return WeldKey{};
    return WeldKey{cellIndex(p.getX(), tolerance), cellIndex(p.getY(), tolerance), cellIndex(p.getZ(), tolerance)};
}

int readIntAttribute(const BrelmMeshNode* node, const std::string& key)
{
    if (node == nullptr || !node->hasAttribute(key))
        return -1;
    const std::string text = node->getAttribute(key);
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(begin, &end, 10);
    // Returns -1 for a null node, a missing attribute, text with no leading digits or a value
    // outside int; text after the digits is ignored, and callers treat any negative result as
    // absent.
    if (end == begin || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return -1;
    return static_cast<int>(value);
}

bool isWeldCompatible(const BrelmMeshNode* a, const BrelmMeshNode* b)
{
    if (a == nullptr || b == nullptr)
        return false;
    const int fa = readIntAttribute(a, "occ.face.index");
    const int fb = readIntAttribute(b, "occ.face.index");
    // When either node lacks a face index there is nothing to tell faces apart by, so the pair may
    // weld.
    if (fa < 0 || fb < 0)
        return true;
    const int va = readIntAttribute(a, "geom.boundary.vertex_id");
    const int vb = readIntAttribute(b, "geom.boundary.vertex_id");
    // Ids below 1 count as unset, so two nodes that both lack a vertex id do not match.
    const bool sameVertex = va >= 1 && vb >= 1 && va == vb;
    if (fa != fb) {
        if (sameVertex)
            return true;
        const int ea = readIntAttribute(a, "geom.boundary.edge_id");
        const int eb = readIntAttribute(b, "geom.boundary.edge_id");
        if (ea >= 1 && eb >= 1 && ea == eb)
            return true;
        // Across faces, boundary nodes weld only through a shared vertex or edge id, and interior
        // nodes only when both carry the same non-empty surface_ptr attribute.
        if (a->isOnBoundary() || b->isOnBoundary())
            return false;
        const std::string sa = a->getAttribute("occ.face.surface_ptr");
        return !sa.empty() && sa == b->getAttribute("occ.face.surface_ptr");
    }
    // Within one face, boundary nodes closer than the tolerance stay apart unless they share a
    // vertex id, while interior nodes may weld.
    return sameVertex || (!a->isOnBoundary() && !b->isOnBoundary());
}

int weldNode(WeldState& state, const BrelmMeshNode* node)
{
    const BrelmPoint3D p = node->getPosition();
    if (state.weld) {
        const WeldKey k = weldKeyOf(p, state.weldTolerance);
        // Because a cell is as wide as the tolerance, any node within that distance lies in the
        // 3x3x3 block around the key; the first compatible node found wins.
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dz = -1; dz <= 1; ++dz) {
                    const auto cell = state.cells.find(WeldKey{k.kx + dx, k.ky + dy, k.kz + dz});
                    if (cell == state.cells.end())
                        continue;
                    for (int id : cell->second) {
                        BrelmMeshNode* c = state.mesh->getNode(id);
                        if (c == nullptr || p.distanceTo(c->getPosition()) > state.weldTolerance ||
                            !isWeldCompatible(c, node))
                            continue;
                        // The surviving node absorbs the incoming one: marks are OR-ed, the
                        // boundary flag only turns on, and a boundary id is taken only when the
                        // survivor has none.
                        if (state.tag)
                            c->mergeAttributes(node->getAttributes());
                        c->setMarks(c->getMarks() | node->getMarks());
                        if (node->isOnBoundary())
                            c->setOnBoundary(true);
                        if (node->getBoundaryId() >= 0 && c->getBoundaryId() < 0)
                            c->setBoundaryId(node->getBoundaryId());
                        return id;
                    }
                }
            }
        }
    }
    // With no match, a new node copies the position, boundary flag and id, the marks and, when
    // tagging, the attributes.
    BrelmMeshNode* added = new BrelmMeshNode(p);
    added->setOnBoundary(node->isOnBoundary());
    added->setBoundaryId(node->getBoundaryId());
    added->setMarks(node->getMarks());
    if (state.tag)
        added->setAttributes(node->getAttributes());
    const int id = state.mesh->addNode(added);
    if (added->isOnBoundary() && added->getBoundaryId() >= 0)
        state.mesh->addBoundaryNode(id, added->getBoundaryId());
    // The node is registered in its cell only after it is added, so later nodes of the same face
    // mesh can weld to it.
    if (state.weld)
        state.cells[weldKeyOf(p, state.weldTolerance)].push_back(id);
    return id;
}

// Welds each non-null node of the face mesh into state.mesh, then re-adds its elements with merged
// ids; collapsed is only incremented, so it sums over calls.
void mergeFaceMesh(WeldState& state, BrelmMesh* faceMesh, int& collapsed)
{
    if (faceMesh == nullptr)
        return;
    std::unordered_map<int, int> map;
    map.reserve(faceMesh->getNodes().size());
    for (const BrelmMeshNode* node : faceMesh->getNodes()) {
        if (node != nullptr)
            map[node->getId()] = weldNode(state, node);
    }
    std::vector<int> ids;
    std::vector<int> sorted;
    for (const BrelmMeshElement* element : faceMesh->getElements()) {
        if (element == nullptr)
            continue;
        ids.clear();
        for (int id : element->getNodeIds()) {
            const auto found = map.find(id);
            if (found != map.end())
                ids.push_back(found->second);
        }
        // An element with a node id the face mesh did not list is dropped without being counted as
        // collapsed.
        if (static_cast<int>(ids.size()) < element->getNodeCount())
            continue;
        sorted = ids;
        std::sort(sorted.begin(), sorted.end());
        // Example: triangle 1,2,3 whose nodes 2 and 3 weld to merged id 7 becomes 5,7,7 and is
        // counted as collapsed.
        if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
            ++collapsed;
            continue;
        }
        if (element->getType() == TRIANGLE && ids.size() == 3) {
            const BrelmMeshNode* a = state.mesh->getNode(ids[0]);
            const BrelmMeshNode* b = state.mesh->getNode(ids[1]);
            const BrelmMeshNode* c = state.mesh->getNode(ids[2]);
            // A triangle with a missing node, or an area of 1e-12 or less, also counts as
            // collapsed.
            if (a == nullptr || b == nullptr || c == nullptr ||
                !(BrelmMeshUtils::calculateTriangleArea(a->getPosition(), b->getPosition(), c->getPosition()) >
                  1e-12)) {
                ++collapsed;
                continue;
            }
        }
        BrelmMeshElement* added = new BrelmMeshElement(element->getType(), ids);
        added->setMaterialId(element->getMaterialId());
        if (state.tag)
            added->setAttributes(element->getAttributes());
        state.mesh->addElement(added);
    }
}

} // namespace brelmocc_internal
