// What an interface mesh keeps beside its engine mesh (quadrangles, subdomain
// descriptions), single-element measures, and the entry points kept only for callers that
// still call them.

#include "ZelmeshInternal.h"

#include "BrelmMeshUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>

using namespace brelm;

// Quadrangles ---------------------------------------------------------------------------

extern "C" int32_t zelmesh_mesh_get_quadrangle_count(zelmesh_mesh_t* mesh, ...) noexcept
{
    // A null mesh gives 0 instead of an error status, so this count cannot tell a missing mesh
    // from an empty one.
    return mesh ? static_cast<int32_t>(mesh->quadrangles.size()) : 0;
}

extern "C" int32_t mesh_get_quadrangle_count(zelmesh_mesh_t* mesh, ...) noexcept
{
    return mesh ? static_cast<int32_t>(mesh->quadrangles.size()) : 0;
}

namespace {

// Maps a 1-based index to the stored quadrangle. Index 0, negatives and indices past the end give
// nullptr. For example, with three stored, index 3 gives element [2] and index 4 gives nullptr.
// The mesh must be non-null, which every caller checks first.
const ZelmeshQuadrangle* quadrangleAt(zelmesh_mesh_t* mesh, int32_t index)
{
    if (index < 1 || static_cast<size_t>(index) > mesh->quadrangles.size())
        return nullptr;
    return &mesh->quadrangles[static_cast<size_t>(index) - 1];
}

} // namespace

extern "C" zelmesh_status_t zelmesh_mesh_get_quadrangle_vertices(zelmesh_mesh_t* mesh, int32_t index, int32_t* v1,
                                                                 int32_t* v2, int32_t* v3, int32_t* v4) noexcept
{
    if (!mesh || !v1 || !v2 || !v3 || !v4)
        return kBadCall;
    // The lookup and corner conversion run inside barrier, and whatever status the lambda returns
    // becomes the call's result.
    return barrier([&] {
        const ZelmeshQuadrangle* quadrangle = quadrangleAt(mesh, index);
        if (!quadrangle)
            return kBadCall;
        // Corners go in as engine node ids and come back as vertex indices, like a
        // triangle's; what is stored stays as given.
        int32_t* out[4] = {v1, v2, v3, v4};
        for (int i = 0; i < 4; ++i)
            *out[i] = vertexIndexOfNode(mesh, quadrangle->vertices[i]);
        return kOk;
    });
}

extern "C" zelmesh_status_t mesh_get_quadrangle_vertices(zelmesh_mesh_t* mesh, int32_t index, int32_t* v1, int32_t* v2,
                                                         int32_t* v3, int32_t* v4) noexcept
{
    return zelmesh_mesh_get_quadrangle_vertices(mesh, index, v1, v2, v3, v4);
}

extern "C" zelmesh_status_t zelmesh_mesh_get_quadrangle_tag(zelmesh_mesh_t* mesh, int32_t index, int32_t* tag) noexcept
{
    if (!mesh || !tag)
        return kBadCall;
    // Uses the same 1-based bounds as the vertex query; an out-of-range index returns kBadCall and
    // leaves *tag untouched.
    const ZelmeshQuadrangle* quadrangle = quadrangleAt(mesh, index);
    if (!quadrangle)
        return kBadCall;
    *tag = quadrangle->tag;
    return kOk;
}

extern "C" zelmesh_status_t mesh_get_quadrangle_tag(zelmesh_mesh_t* mesh, int32_t index, int32_t* tag) noexcept
{
    return zelmesh_mesh_get_quadrangle_tag(mesh, index, tag);
}

extern "C" zelmesh_status_t mesh_get_quadrangle_extra_vertices(zelmesh_mesh_t*, int32_t, int32_t* count) noexcept
{
    if (count)
        *count = 5;
    return kOk;
}

extern "C" zelmesh_status_t zelmesh_mesh_add_quadrangle(zelmesh_mesh_t* mesh, const int32_t* vertices, int32_t tag,
                                                        int32_t* index) noexcept
{
    if (!mesh || !vertices)
        return kBadCall;
    return barrier([&] {
        ZelmeshQuadrangle quadrangle;
        // Reads exactly four ints from vertices, so the caller must supply at least four. The
        // corners are stored as given and are not checked against engine nodes.
        std::copy(vertices, vertices + 4, quadrangle.vertices);
        quadrangle.tag = tag;
        mesh->quadrangles.push_back(quadrangle);
        // Makes the quadrangle's tag known as a face tag if it is not registered yet; an existing
        // registration is left as it is.
        registerTagIfAbsent(mesh, tag, TagFace, tag, tag);
        if (index)
            *index = static_cast<int32_t>(mesh->quadrangles.size());
        return kOk;
    });
}

// Subdomain descriptions ----------------------------------------------------------------

extern "C" zelmesh_status_t zelmesh_mesh_get_subdomain_count(zelmesh_mesh_t* mesh, int32_t* count) noexcept
{
    if (!mesh || !count)
        return kBadCall;
    *count = static_cast<int32_t>(mesh->subdomains.size());
    return kOk;
}

extern "C" zelmesh_status_t mesh_get_subdomain_count(zelmesh_mesh_t* mesh, int32_t* count) noexcept
{
    return zelmesh_mesh_get_subdomain_count(mesh, count);
}

extern "C" zelmesh_status_t zelmesh_mesh_set_subdomain_count(zelmesh_mesh_t* mesh, int32_t count) noexcept
{
    // The subtraction is done in long long so that count minus the current size cannot overflow.
    // Shrinking by any amount passes, and only growth beyond kMaxGrowthPerCall is refused. For
    // example, with 5 records and count 2, the difference is -3, so the call passes and resize
    // drops the last three.
    if (!mesh || count < 0 || static_cast<long long>(count) - static_cast<long long>(mesh->subdomains.size()) >
                                  kMaxGrowthPerCall)
        return kBadCall;
    return barrier([&] {
        mesh->subdomains.resize(static_cast<size_t>(count));
        return kOk;
    });
}

extern "C" zelmesh_status_t mesh_set_subdomain_count(zelmesh_mesh_t* mesh, int32_t count) noexcept
{
    return zelmesh_mesh_set_subdomain_count(mesh, count);
}

namespace {

// Resolves id by tag first, then by 1-based position; id 0 means the first record. For example,
// with records tagged {7, 2}: id 2 matches the second record by tag, id 1 matches no tag and falls
// to position 1 (the first record), id 7 matches the first by tag, and id 3 gives nullptr.
ZelmeshSubdomain* selectSubdomain(zelmesh_mesh_t* mesh, int32_t id)
{
    auto& list = mesh->subdomains;
    if (id >= 1) {
        for (ZelmeshSubdomain& record : list)
            if (record.tag == id)
                return &record;
        if (static_cast<size_t>(id) <= list.size())
            return &list[static_cast<size_t>(id) - 1];
    }
    if (id == 0 && !list.empty())
        return &list.front();
    return nullptr;
}

} // namespace

extern "C" zelmesh_status_t zelmesh_mesh_get_subdomain_description(zelmesh_mesh_t* mesh, int32_t id, int32_t* tag,
                                                                   int32_t* seed_kind, int32_t* seed_index,
                                                                   int32_t* fourth) noexcept
{
    // Negative ids are refused here, so only the tag, position and id-0 paths of selectSubdomain
    // are reachable.
    if (!mesh || id < 0)
        return kBadCall;
    const ZelmeshSubdomain* record = selectSubdomain(mesh, id);
    if (!record)
        return kBadCall;
    // Each output is optional; null pointers are skipped, so a caller can ask for the tag alone.
    if (tag)
        *tag = record->tag;
    if (seed_kind)
        *seed_kind = record->seedKind;
    if (seed_index)
        *seed_index = record->seedIndex;
    if (fourth)
        *fourth = record->fourth;
    return kOk;
}

extern "C" zelmesh_status_t mesh_get_subdomain_description(zelmesh_mesh_t* mesh, int32_t id, int32_t* tag,
                                                           int32_t* seed_kind, int32_t* seed_index,
                                                           int32_t* fourth) noexcept
{
    return zelmesh_mesh_get_subdomain_description(mesh, id, tag, seed_kind, seed_index, fourth);
}

extern "C" zelmesh_status_t zelmesh_mesh_set_subdomain_description(zelmesh_mesh_t* mesh, int32_t id, int32_t tag,
                                                                   int32_t seed_kind, int32_t seed_index,
                                                                   int32_t fourth) noexcept
{
    if (!mesh || id < 0)
        return kBadCall;
    ZelmeshSubdomain* record = selectSubdomain(mesh, id);
    if (!record)
        return kBadCall;
    *record = {tag, seed_kind, seed_index, fourth};
    return kOk;
}

extern "C" zelmesh_status_t mesh_set_subdomain_description(zelmesh_mesh_t* mesh, int32_t id, int32_t tag,
                                                           int32_t seed_kind, int32_t seed_index,
                                                           int32_t fourth) noexcept
{
    return zelmesh_mesh_set_subdomain_description(mesh, id, tag, seed_kind, seed_index, fourth);
}

// Element measures ------------------------------------------------------------------------

namespace {

// The first corners of the element at index, resolved by id or position; false when one
// is missing.
bool elementCorners(zelmesh_mesh_t* mesh, int32_t index, BrelmMeshElementType type, int corners,
                    BrelmPoint3D* points)
{
    // Only the first `corners` nodes are read, so an element carrying more nodes than that still
    // passes; one with fewer is refused.
    const BrelmMeshElement* element = elementByIndex(mesh, index, type);
    if (!element || element->getNodeCount() < corners)
        return false;
    for (int i = 0; i < corners; ++i) {
        // Stored node ids go through nodeByIdOrPosition, which falls back to treating the value as
        // a position when no node has that id.
        const BrelmMeshNode* node = nodeByIdOrPosition(mesh->mesh, element->getNodeIds()[static_cast<size_t>(i)]);
        if (!node)
            return false;
        points[i] = node->getPosition();
    }
    return true;
}

double distance(const BrelmPoint3D& a, const BrelmPoint3D& b)
{
    const double dx = a.getX() - b.getX(), dy = a.getY() - b.getY(), dz = a.getZ() - b.getZ();
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

} // namespace

extern "C" zelmesh_status_t zelmesh_mesh_get_tetrahedron_aspect_ratio(zelmesh_mesh_t* mesh, int32_t index,
                                                                      double* ratio) noexcept
{
    if (!mesh || !mesh->mesh || !ratio)
        return kBadCall;
    return barrier([&] {
        BrelmPoint3D p[4];
        if (!elementCorners(mesh, index, TETRAHEDRON, 4, p))
            return kBadCall;
        // Takes the longest of the six edges joining the four corners.
        double longest = 0.0;
        for (int i = 0; i < 4; ++i)
            for (int j = i + 1; j < 4; ++j)
                longest = std::max(longest, distance(p[i], p[j]));
        // A tetrahedron whose corners all coincide is refused here, before its measure is used as
        // a divisor input.
        if (longest < 1e-12)
            return kBadCall;
        const double volume = std::fabs(BrelmMeshUtils::calculateTetrahedronVolume(p[0], p[1], p[2], p[3]));
        *ratio = longest / std::cbrt(volume);
        return kOk;
    });
}

extern "C" zelmesh_status_t mesh_get_tetrahedron_aspect_ratio(zelmesh_mesh_t* mesh, int32_t index,
                                                              double* ratio) noexcept
{
    return zelmesh_mesh_get_tetrahedron_aspect_ratio(mesh, index, ratio);
}

extern "C" zelmesh_status_t zelmesh_mesh_get_tetrahedron_volume(zelmesh_mesh_t* mesh, int32_t index,
                                                                double* volume) noexcept
{
    if (!mesh || !mesh->mesh || !volume)
        return kBadCall;
    return barrier([&] {
        BrelmPoint3D p[4];
        if (!elementCorners(mesh, index, TETRAHEDRON, 4, p))
            return kBadCall;
        *volume = std::fabs(BrelmMeshUtils::calculateTetrahedronVolume(p[0], p[1], p[2], p[3]));
        return kOk;
    });
}

extern "C" zelmesh_status_t zelmesh_mesh_get_triangle_area(zelmesh_mesh_t* mesh, int32_t index, double* area) noexcept
{
    if (!mesh || !mesh->mesh || !area || index < 1)
        return kBadCall;
    return barrier([&] {
        BrelmPoint3D p[3];
        if (!elementCorners(mesh, index, TRIANGLE, 3, p))
            return kBadCall;
        const double ux = p[1].getX() - p[0].getX(), uy = p[1].getY() - p[0].getY(), uz = p[1].getZ() - p[0].getZ();
        const double vx = p[2].getX() - p[0].getX(), vy = p[2].getY() - p[0].getY(), vz = p[2].getZ() - p[0].getZ();
        // Takes the cross product of the two edges leaving p[0]; half its length is the area. For
        // corners (0,0,0), (1,0,0), (0,1,0): u=(1,0,0), v=(0,1,0), c=(0,0,1), giving an area of
        // 0.5.
        const double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
        *area = 0.5 * std::sqrt(cx * cx + cy * cy + cz * cz);
        return kOk;
    });
}

// Kept for callers of the older interface; nothing is stored -------------------------------

#define ZELMESH_NO_OP(NAME)                                    \
    extern "C" zelmesh_status_t NAME(void* handle, ...) noexcept \
    {                                                          \
        return handle ? kOk : kBadCall;                        \
    }

// Each name defined by the macro takes any arguments and touches nothing. It returns kOk when the
// first argument is non-null and kBadCall otherwise.
ZELMESH_NO_OP(mesh_set_get_vertex_count)
ZELMESH_NO_OP(mesh_set_get_vertex_coordinates)
ZELMESH_NO_OP(mesh_set_get_vertex_required_status)
ZELMESH_NO_OP(mesh_set_get_edge_count)
ZELMESH_NO_OP(mesh_set_get_edge_vertices)
ZELMESH_NO_OP(mesh_set_get_triangle_count)
ZELMESH_NO_OP(mesh_set_get_triangle_vertices)
ZELMESH_NO_OP(mesh_set_get_tetrahedron_count)
ZELMESH_NO_OP(mesh_set_get_tetrahedron_vertices)

#undef ZELMESH_NO_OP
