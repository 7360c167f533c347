// The surface mesher session: creation, deletion, inputs, the output mesh, vertex
// locations and intersection lists. Failures are answered by status only.
#include "ZelsurfSessionInternal.h"

#include <new>

using namespace brelm;

zelsurf_session_t::zelsurf_session_t()
{
    // Sizes and the quality target start "not given"; a surface session meshes faces in
    // CAD-surface mode.
    parameters.elementSize = 0.0;
    parameters.minElementSize = 0.0;
    parameters.maxElementSize = 0.0;
    parameters.qualityTarget = 0.0;
    parameters.useSurfaceConstraints = true;
}

zelsurf_session_t::~zelsurf_session_t()
{
    // The session owns the output mesh, so a pointer obtained from zelsurf_get_mesh dangles once
    // the session is deleted. Of the pointer fields set through this API, only output is deleted
    // here.
    delete output;
}

// Creation and inputs ---------------------------------------------------------------------

extern "C" zelsurf_session_t* zelsurf_session_new(zelmesh_context_t* context) noexcept
{
    return pointerBarrier([&]() -> zelsurf_session_t* {
        // With nothrow, a failed allocation gives null, which the caller receives as is.
        zelsurf_session_t* session = new (std::nothrow) zelsurf_session_t();
        // Messages later go through this context pointer, so the context has to outlive the
        // session.
        if (session)
            session->context = context;
        return session;
    });
}

extern "C" zelsurf_session_t* zelmesh_zelsurf_session_new(zelmesh_context_t* context) noexcept
{
    return zelsurf_session_new(context);
}

extern "C" void zelsurf_session_delete(zelsurf_session_t* session) noexcept
{
    // Deleting null does nothing, so both delete functions accept null.
    delete session;
}

extern "C" void zelmesh_zelsurf_session_delete(zelsurf_session_t* session) noexcept
{
    delete session;
}

extern "C" zelmesh_status_t zelsurf_set_cad(zelsurf_session_t* session, cad_t* cad) noexcept
{
    if (!session)
        return kBadCall;
    // This replaces any cad, including one taken from a dcad earlier; null is accepted and clears
    // it.
    session->cad = cad;
    return kOk;
}

extern "C" zelmesh_status_t zelmesh_zelsurf_set_cad(zelsurf_session_t* session, cad_t* cad) noexcept
{
    return zelsurf_set_cad(session, cad);
}

extern "C" zelmesh_status_t zelsurf_set_dcad(zelsurf_session_t* session, dcad_t* dcad) noexcept
{
    if (!session)
        return kBadCall;
    session->dcad = dcad;
    // A cad is taken from the dcad only when none is set, so a cad given through zelsurf_set_cad
    // is kept whichever of the two calls comes first.
    if (!session->cad && dcad)
        session->cad = dcad_get_cad(dcad);
    return kOk;
}

extern "C" zelmesh_status_t zelmesh_zelsurf_set_dcad(zelsurf_session_t* session, dcad_t* dcad) noexcept
{
    return zelsurf_set_dcad(session, dcad);
}

extern "C" zelmesh_status_t zelsurf_set_geometry(zelsurf_session_t* session,
                                                 BrelmMeshGeomSolidInterface* geometry) noexcept
{
    if (!session)
        return kBadCall;
    // The geometry is stored as given, and null clears it.
    session->geometry = geometry;
    return kOk;
}

extern "C" zelmesh_status_t zelmesh_zelsurf_set_geometry(zelsurf_session_t* session,
                                                         BrelmMeshGeomSolidInterface* geometry) noexcept
{
    return zelsurf_set_geometry(session, geometry);
}

extern "C" zelmesh_status_t zelsurf_set_mesh(zelsurf_session_t* session, zelmesh_mesh_t* mesh) noexcept
{
    // Unlike the other setters, this one refuses a null mesh, so the input mesh cannot be cleared
    // this way.
    if (!session || !mesh)
        return kBadCall;
    session->inputMesh = mesh;
    return kOk;
}

// All four mesh setters end in zelsurf_set_mesh and write the same inputMesh.
extern "C" zelmesh_status_t zelsurf_set_surface_mesh(zelsurf_session_t* session, zelmesh_mesh_t* mesh) noexcept
{
    return zelsurf_set_mesh(session, mesh);
}

extern "C" zelmesh_status_t zelmesh_zelsurf_set_mesh(zelsurf_session_t* session, zelmesh_mesh_t* mesh) noexcept
{
    return zelsurf_set_mesh(session, mesh);
}

extern "C" zelmesh_status_t zelmesh_zelsurf_set_surface_mesh(zelsurf_session_t* session,
                                                             zelmesh_mesh_t* mesh) noexcept
{
    return zelsurf_set_mesh(session, mesh);
}

extern "C" zelmesh_status_t zelmesh_zelsurf_set_element_generation_map(zelsurf_session_t* session,
                                                                       zelmesh_element_generation_map_t* map) noexcept
{
    if (!session)
        return kBadCall;
    // The map is stored as given, and null clears it.
    session->generationMap = map;
    return kOk;
}

// Output mesh -------------------------------------------------------------------------------

extern "C" zelmesh_status_t zelsurf_get_mesh(zelsurf_session_t* session, zelmesh_mesh_t** mesh) noexcept
{
    if (!session || !mesh)
        return kBadCall;
    *mesh = session->output;
    // *mesh is written even when no output exists; it then receives null together with
    // kInternalFailure.
    return session->output ? kOk : kInternalFailure;
}

extern "C" zelmesh_status_t zelmesh_zelsurf_get_mesh(zelsurf_session_t* session, zelmesh_mesh_t** mesh) noexcept
{
    return zelsurf_get_mesh(session, mesh);
}

// Vertex locations --------------------------------------------------------------------------

namespace {

using LocationList = std::vector<ZelsurfLocationEntry> ZelsurfVertexLocation::*;

// A pointer to member selects faces, edges or wires, so one function serves all three counts.
zelmesh_status_t locationCount(zelsurf_session_t* session, int vertex, int* count, LocationList list)
{
    if (!count)
        return kBadCall;
    *count = 0;
    // Vertices are numbered from 1, so vertex 1 reads vertexLocations[0]. A null session or an
    // out-of-range vertex leaves the count at 0 and still returns kOk.
    if (!session || vertex < 1 || static_cast<size_t>(vertex) > session->vertexLocations.size())
        return kOk;
    *count = static_cast<int>((session->vertexLocations[static_cast<size_t>(vertex) - 1].*list).size());
    return kOk;
}

const ZelsurfLocationEntry* locationEntry(zelsurf_session_t* session, int vertex, int entry, LocationList list)
{
    if (!session || vertex < 1 || static_cast<size_t>(vertex) > session->vertexLocations.size())
        return nullptr;
    const auto& entries = session->vertexLocations[static_cast<size_t>(vertex) - 1].*list;
    // Entries are also numbered from 1; 0 or a number past the end gives null.
    if (entry < 1 || static_cast<size_t>(entry) > entries.size())
        return nullptr;
    return &entries[static_cast<size_t>(entry) - 1];
}

} // namespace

extern "C" zelmesh_status_t zelsurf_get_vertex_location_on_face_count(zelsurf_session_t* session, int vertex,
                                                                      int* count) noexcept
{
    return locationCount(session, vertex, count, &ZelsurfVertexLocation::faces);
}

extern "C" zelmesh_status_t zelmesh_zelsurf_get_vertex_location_on_face_count(zelsurf_session_t* session,
                                                                              int vertex, int* count) noexcept
{
    return zelsurf_get_vertex_location_on_face_count(session, vertex, count);
}

extern "C" zelmesh_status_t zelsurf_get_vertex_location_on_edge_count(zelsurf_session_t* session, int vertex,
                                                                      int* count) noexcept
{
    return locationCount(session, vertex, count, &ZelsurfVertexLocation::edges);
}

extern "C" zelmesh_status_t zelmesh_zelsurf_get_vertex_location_on_edge_count(zelsurf_session_t* session,
                                                                              int vertex, int* count) noexcept
{
    return zelsurf_get_vertex_location_on_edge_count(session, vertex, count);
}

extern "C" zelmesh_status_t zelsurf_get_vertex_location_on_wire_count(zelsurf_session_t* session, int vertex,
                                                                      int* count) noexcept
{
    return locationCount(session, vertex, count, &ZelsurfVertexLocation::wires);
}

extern "C" zelmesh_status_t zelsurf_get_vertex_location_on_face(zelsurf_session_t* session, int vertex, int entry,
                                                                int* face, double uv[2], int* verified) noexcept
{
    if (!face || !uv || !verified)
        return kBadCall;
    const ZelsurfLocationEntry* found = locationEntry(session, vertex, entry, &ZelsurfVertexLocation::faces);
    // locationEntry returns null for a null session, so session is non-null from here on.
    if (!found)
        return kBadCall;
    int identifier = static_cast<int>(found->id);
    int uid = 0;
    // The stored id plus one is passed to the face lookup. Without a cad, or when the lookup
    // returns nonzero, the stored id is returned unchanged.
    if (session->cad && cad_lookup_face_uid(session->cad, identifier + 1, &uid) == 0)
        identifier = uid;
    *face = identifier;
    uv[0] = found->first;
    uv[1] = found->second;
    *verified = static_cast<int>(found->verified);
    return kOk;
}

extern "C" zelmesh_status_t zelmesh_zelsurf_get_vertex_location_on_face(zelsurf_session_t* session, int vertex,
                                                                        int entry, int* face, double uv[2],
                                                                        int* verified) noexcept
{
    return zelsurf_get_vertex_location_on_face(session, vertex, entry, face, uv, verified);
}

extern "C" zelmesh_status_t zelsurf_get_vertex_location_on_edge(zelsurf_session_t* session, int vertex, int entry,
                                                                int* edge, double* t, int* verified) noexcept
{
    if (!edge || !t || !verified)
        return kBadCall;
    const ZelsurfLocationEntry* found = locationEntry(session, vertex, entry, &ZelsurfVertexLocation::edges);
    if (!found)
        return kBadCall;
    int identifier = static_cast<int>(found->id);
    int uid = 0;
    // For edges, the stored id goes to the lookup as is, with the same fallback to the stored id.
    if (session->cad && cad_lookup_edge_uid(session->cad, identifier, &uid) == 0)
        identifier = uid;
    *edge = identifier;
    *t = found->first;
    *verified = static_cast<int>(found->verified);
    return kOk;
}

extern "C" zelmesh_status_t zelmesh_zelsurf_get_vertex_location_on_edge(zelsurf_session_t* session, int vertex,
                                                                        int entry, int* edge, double* t,
                                                                        int* verified) noexcept
{
    return zelsurf_get_vertex_location_on_edge(session, vertex, entry, edge, t, verified);
}

extern "C" zelmesh_status_t zelsurf_get_vertex_location_on_wire(zelsurf_session_t* session, int vertex, int entry,
                                                                int* wire, double* t, int* verified) noexcept
{
    if (!wire || !t || !verified)
        return kBadCall;
    const ZelsurfLocationEntry* found = locationEntry(session, vertex, entry, &ZelsurfVertexLocation::wires);
    // Wires are stricter: the entry must have kind 1, a cad must be set and the uid lookup must
    // succeed. Otherwise the call returns kBadCall and leaves every output untouched.
    if (!found || found->kind != 1 || !session->cad)
        return kBadCall;
    int uid = 0;
    if (cad_lookup_wire_uid(session->cad, static_cast<int>(found->id), &uid) != 0)
        return kBadCall;
    *wire = uid;
    *t = found->first;
    *verified = static_cast<int>(found->verified);
    return kOk;
}

// Intersections -----------------------------------------------------------------------------

namespace {

// A null list, as passed for a null session, reports a count of 0 with kOk.
zelmesh_status_t listCount(const std::vector<int32_t>* list, int* count)
{
    if (!count)
        return kBadCall;
    *count = list ? static_cast<int>(list->size()) : 0;
    return kOk;
}

// value is zeroed first, so it reads 0 after an index failure. Indices start at 1, so i = 1 reads
// the first element.
zelmesh_status_t listEntry(const std::vector<int32_t>* list, int i, int* value)
{
    if (!value)
        return kBadCall;
    *value = 0;
    if (!list || i < 1 || static_cast<size_t>(i) > list->size())
        return kBadCall;
    *value = (*list)[static_cast<size_t>(i) - 1];
    return kOk;
}

} // namespace

// Both intersection lists use the same helpers. A null session gives a count of 0 with kOk but
// kBadCall for any entry.
extern "C" zelmesh_status_t zelsurf_get_intersecting_edge_count(zelsurf_session_t* session, int* count) noexcept
{
    return listCount(session ? &session->intersectingEdges : nullptr, count);
}

extern "C" zelmesh_status_t zelsurf_get_intersecting_edge(zelsurf_session_t* session, int i, int* edge) noexcept
{
    return listEntry(session ? &session->intersectingEdges : nullptr, i, edge);
}

extern "C" zelmesh_status_t zelsurf_get_intersecting_face_count(zelsurf_session_t* session, int* count) noexcept
{
    return listCount(session ? &session->intersectingFaces : nullptr, count);
}

extern "C" zelmesh_status_t zelsurf_get_intersecting_face(zelsurf_session_t* session, int i, int* face) noexcept
{
    return listEntry(session ? &session->intersectingFaces : nullptr, i, face);
}
