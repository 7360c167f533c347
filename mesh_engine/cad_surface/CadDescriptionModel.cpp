// The cad object: faces, edges, wires, vertices and points made through plain functions,
// and the release of attached objects. Nothing here calls a callback.
#include "CadDescriptionInternal.h"

#include <new>

namespace brelm {

// Face indices are positions in the cad's face list in creation order; a negative or past-the-end
// index yields nullptr.
CadFaceRecord* cadFaceAt(cad_t* cad, int f)
{
    if (!cad || f < 0 || static_cast<size_t>(f) >= cad->faces.size())
        return nullptr;
    return cad->faces[static_cast<size_t>(f)].get();
}

// e counts only the edges of face f; wires live in a separate list and are never reached through
// this lookup.
CadEdgeRecord* cadEdgeAt(cad_t* cad, int f, int e)
{
    CadFaceRecord* face = cadFaceAt(cad, f);
    if (!face || e < 0 || static_cast<size_t>(e) >= face->edges.size())
        return nullptr;
    return face->edges[static_cast<size_t>(e)].get();
}

} // namespace brelm

using namespace brelm;

namespace {

// Face handles store the owning cad and an index rather than a record pointer, so the record is
// looked up again on each use.
CadFaceRecord* faceOfHandle(cad_face_t* face)
{
    return face ? cadFaceAt(face->cad, face->faceIndex) : nullptr;
}

CadEdgeRecord* recordOf(cad_edge_t* edge)
{
    return edge ? edge->record : nullptr;
}

// What a legacy edge constructor attaches: the five-argument curve and its user data.
struct LegacyCurveWrapper {
    // The caller's curve in the legacy five-argument form.
    cad_curv_legacy_fn curve = nullptr;
    // The caller's own user data, handed back to the legacy curve on every call.
    void* userData = nullptr;
};

void releaseLegacyWrapper(void* object)
{
    delete static_cast<LegacyCurveWrapper*>(object);
}

// Makes a legacy curve callable through the four-argument curve form: it passes nullptr for the
// legacy curve's fourth argument and forwards the stored user data. It returns -1 when the wrapper
// or its curve is missing.
int legacyCurveAdapter(double t, double uv[2], double* extra, void* userData)
{
    const auto* wrapper = static_cast<const LegacyCurveWrapper*>(userData);
    if (!wrapper || !wrapper->curve)
        return -1;
    return wrapper->curve(t, uv, extra, nullptr, wrapper->userData);
}

// push_back may throw; every caller runs this inside a try block and trims the handle list back on
// failure.
cad_edge_t* newHandle(cad_t* cad, CadEdgeRecord* record)
{
    cad->edgeHandles.push_back(std::make_unique<cad_edge_t>());
    cad->edgeHandles.back()->record = record;
    return cad->edgeHandles.back().get();
}

// Appends an edge record to a face and returns its handle; on memory exhaustion nothing
// stays behind.
cad_edge_t* appendFaceEdge(cad_face_t* face, int id, double tmin, double tmax, cad_curv_fn curve, void* userData)
{
    CadFaceRecord* record = faceOfHandle(face);
    if (!record)
        return nullptr;
    cad_t* cad = face->cad;
    // Both sizes are taken before any change so the catch block can shrink each list back. For
    // example, if the edge record was appended but the handle push throws, resizing to edgeCount
    // drops that new record again.
    const size_t edgeCount = record->edges.size();
    const size_t handleCount = cad->edgeHandles.size();
    try {
        auto edge = std::make_unique<CadEdgeRecord>();
        edge->id = id;
        edge->tmin = tmin;
        edge->tmax = tmax;
        edge->curve = curve;
        edge->curveUserData = userData;
        record->edges.push_back(std::move(edge));
        return newHandle(cad, record->edges.back().get());
    } catch (...) {
        record->edges.resize(edgeCount);
        cad->edgeHandles.resize(handleCount);
        return nullptr;
    }
}

// Returns null when face, cad or curve is null, or when memory runs out.
LegacyCurveWrapper* attachLegacyWrapper(cad_face_t* face, cad_curv_legacy_fn curve, void* userData)
{
    if (!face || !face->cad || !curve)
        return nullptr;
    try {
        auto wrapper = std::make_unique<LegacyCurveWrapper>();
        wrapper->curve = curve;
        wrapper->userData = userData;
        // The entry is registered while the unique_ptr still owns the wrapper, so a throwing
        // emplace_back frees it. After release the cad's attached list is the only owner, and
        // cad_delete frees the wrapper through releaseLegacyWrapper.
        face->cad->attached.emplace_back(wrapper.get(), &releaseLegacyWrapper);
        return wrapper.release();
    } catch (...) {
        return nullptr;
    }
}

// Shared shape of the face setters: 1 when the handle does not resolve to a record, otherwise the
// setter runs and 0 is returned.
template <typename Setter>
int setFace(cad_face_t* face, Setter&& setter)
{
    CadFaceRecord* record = faceOfHandle(face);
    if (!record)
        return 1;
    setter(*record);
    return 0;
}

// Same as setFace for edge and wire handles, which carry a direct record pointer.
template <typename Setter>
int setEdge(cad_edge_t* edge, Setter&& setter)
{
    CadEdgeRecord* record = recordOf(edge);
    if (!record)
        return 1;
    setter(*record);
    return 0;
}

} // namespace

// Creation, deletion, attached objects ----------------------------------------------------

extern "C" cad_t* cad_new(zelmesh_context_t* context) noexcept
{
    // The context is stored as given, with no check, and may be null.
    cad_t* cad = new (std::nothrow) cad_t();
    if (cad)
        cad->context = context;
    return cad;
}

extern "C" void cad_delete(cad_t* cad) noexcept
{
    if (!cad)
        return;
    // Release functions run in attach order before the cad itself is destroyed; entries with a
    // null object or a null release function are skipped.
    for (const auto& pair : cad->attached)
        if (pair.first && pair.second)
            pair.second(pair.first);
    delete cad;
}

// Null objects and null release functions are stored without complaint and then skipped when the
// cad is deleted.
extern "C" int cad_attach_object(cad_t* cad, void* object, cad_release_fn release) noexcept
{
    if (!cad)
        return 1;
    try {
        cad->attached.emplace_back(object, release);
    } catch (...) {
        return 1;
    }
    return 0;
}

extern "C" int cad_set_thread_safety(cad_t*, ...) noexcept
{
    return 0;
}

// Faces -------------------------------------------------------------------------------------

extern "C" cad_face_t* cad_face_new(cad_t* cad, int id, cad_surf_fn surface, void* user_data) noexcept
{
    // A face needs a surface function; without one nothing is added.
    if (!cad || !surface)
        return nullptr;
    const size_t faceCount = cad->faces.size();
    const size_t handleCount = cad->faceHandles.size();
    try {
        auto record = std::make_unique<CadFaceRecord>();
        record->id = id;
        record->surface = surface;
        record->userData = user_data;
        cad->faces.push_back(std::move(record));
        auto handle = std::make_unique<cad_face_t>();
        handle->cad = cad;
        // The index is the record's position in the face list. For example, the third face created
        // gets faceIndex 2, which is the f value the query getters take.
        handle->faceIndex = static_cast<int>(faceCount);
        cad->faceHandles.push_back(std::move(handle));
        return cad->faceHandles.back().get();
    } catch (...) {
        // Shrinking both lists back to their old sizes undoes a record that was pushed before the
        // handle push threw.
        cad->faces.resize(faceCount);
        cad->faceHandles.resize(handleCount);
        return nullptr;
    }
}

extern "C" int cad_face_set_tag(cad_face_t* face, int tag) noexcept
{
    return setFace(face, [&](CadFaceRecord& r) { r.tag = tag; });
}

extern "C" int cad_face_set_uid(cad_face_t* face, int uid) noexcept
{
    return setFace(face, [&](CadFaceRecord& r) { r.uid = uid; });
}

extern "C" int cad_face_set_orientation(cad_face_t* face, int orientation) noexcept
{
    return setFace(face, [&](CadFaceRecord& r) { r.orientation = orientation; });
}

extern "C" int cad_face_set_surface_parametric_range(cad_face_t* face, const double urange[2],
                                                     const double vrange[2]) noexcept
{
    // A null urange or vrange leaves that range unchanged, so each direction can be set alone.
    return setFace(face, [&](CadFaceRecord& r) {
        if (urange) {
            r.umin = urange[0];
            r.umax = urange[1];
        }
        if (vrange) {
            r.vmin = vrange[0];
            r.vmax = vrange[1];
        }
    });
}

extern "C" int cad_face_set_surface_periodicity(cad_face_t* face, int u_periodic, int v_periodic, double u_period,
                                                double v_period) noexcept
{
    return setFace(face, [&](CadFaceRecord& r) {
        // Any non-zero flag counts as periodic; the periods are stored even when their direction
        // is not periodic.
        r.uPeriodic = u_periodic != 0;
        r.vPeriodic = v_periodic != 0;
        r.uPeriod = u_period;
        r.vPeriod = v_period;
    });
}

extern "C" int cad_face_get_cad(cad_face_t* face, cad_t** cad) noexcept
{
    // A null face or output pointer returns 1 without writing anything.
    if (!face || !cad)
        return 1;
    *cad = face->cad;
    return 0;
}

// Edges and wires ---------------------------------------------------------------------------

extern "C" cad_edge_t* cad_edge_new(cad_face_t* face, int id, double tmin, double tmax, cad_curv_fn curve,
                                    void* user_data) noexcept
{
    return appendFaceEdge(face, id, tmin, tmax, curve, user_data);
}

extern "C" int cad_edge_new0(cad_face_t* face, int id, double tmin, double tmax, cad_curv_fn curve,
                             void* user_data) noexcept
{
    // Returns a status instead of the handle; on success the handle is still created and owned by
    // the cad.
    return appendFaceEdge(face, id, tmin, tmax, curve, user_data) ? 0 : 1;
}

extern "C" cad_edge_t* cad_edge_new_legacy(cad_face_t* face, int id, double tmin, double tmax,
                                           cad_curv_legacy_fn curve, void* user_data) noexcept
{
    LegacyCurveWrapper* wrapper = attachLegacyWrapper(face, curve, user_data);
    if (!wrapper)
        return nullptr;
    // A failed creation leaves the wrapper attached; cad_delete releases it.
    return appendFaceEdge(face, id, tmin, tmax, &legacyCurveAdapter, wrapper);
}

extern "C" int cad_edge_new0_legacy(cad_face_t* face, int id, double tmin, double tmax, cad_curv_legacy_fn curve,
                                    void* user_data) noexcept
{
    return cad_edge_new_legacy(face, id, tmin, tmax, curve, user_data) ? 0 : 1;
}

extern "C" cad_wire_t* cad_wire_new(cad_t* cad, int id, double tmin, double tmax, cad_curv3d_fn curve,
                                    void* user_data) noexcept
{
    // The curve is not checked and may be null. Wires go to the cad's wire list, not to any face,
    // so the per-face edge getters never count them.
    if (!cad)
        return nullptr;
    const size_t wireCount = cad->wires.size();
    const size_t handleCount = cad->edgeHandles.size();
    try {
        auto record = std::make_unique<CadEdgeRecord>();
        record->id = id;
        record->tmin = tmin;
        record->tmax = tmax;
        record->curve3d = curve;
        record->curve3dUserData = user_data;
        // Marks the record as a wire; its handle sits in the same handle list as face edges.
        record->wire = true;
        cad->wires.push_back(std::move(record));
        return newHandle(cad, cad->wires.back().get());
    } catch (...) {
        cad->wires.resize(wireCount);
        cad->edgeHandles.resize(handleCount);
        return nullptr;
    }
}

extern "C" int cad_edge_set_tag(cad_edge_t* edge, int tag) noexcept
{
    return setEdge(edge, [&](CadEdgeRecord& r) { r.tag = tag; });
}

extern "C" int cad_wire_set_tag(cad_wire_t* wire, int tag) noexcept
{
    // Wire handles are passed straight through as edge handles, so every wire setter shares the
    // edge setter's checks and results.
    return cad_edge_set_tag(wire, tag);
}

extern "C" int cad_edge_set_uid(cad_edge_t* edge, int uid) noexcept
{
    return setEdge(edge, [&](CadEdgeRecord& r) { r.uid = uid; });
}

extern "C" int cad_wire_set_uid(cad_wire_t* wire, int uid) noexcept
{
    return cad_edge_set_uid(wire, uid);
}

extern "C" int cad_edge_set_orientation(cad_edge_t* edge, int orientation) noexcept
{
    return setEdge(edge, [&](CadEdgeRecord& r) { r.orientation = orientation; });
}

extern "C" int cad_edge_set_extremities(cad_edge_t* edge, int vertex0, int vertex1) noexcept
{
    return setEdge(edge, [&](CadEdgeRecord& r) {
        r.extremityVertices[0] = vertex0;
        r.extremityVertices[1] = vertex1;
    });
}

extern "C" int cad_wire_set_extremities(cad_wire_t* wire, int vertex0, int vertex1) noexcept
{
    return cad_edge_set_extremities(wire, vertex0, vertex1);
}

extern "C" int cad_edge_set_extremities_tag(cad_edge_t* edge, int tag0, int tag1) noexcept
{
    return setEdge(edge, [&](CadEdgeRecord& r) {
        r.extremityTags[0] = tag0;
        r.extremityTags[1] = tag1;
    });
}

extern "C" int cad_wire_set_extremities_tag(cad_wire_t* wire, int tag0, int tag1) noexcept
{
    return cad_edge_set_extremities_tag(wire, tag0, tag1);
}

extern "C" int cad_edge_set_uv_extremities(cad_edge_t* edge, int id0, int id1) noexcept
{
    return setEdge(edge, [&](CadEdgeRecord& r) {
        r.uvExtremities[0] = id0;
        r.uvExtremities[1] = id1;
    });
}

extern "C" int cad_edge_set_property(cad_edge_t* edge, int property) noexcept
{
    return setEdge(edge, [&](CadEdgeRecord& r) {
        // Only the value 1 marks the edge as internal, and no value clears the mark once set. This
        // differs from dcad_edge_discretization_set_property, where other values clear the flag.
        if (property == 1)
            r.internal = 1;
    });
}

extern "C" int cad_edge_set_curve3d(cad_edge_t* edge, cad_curv3d_fn curve, void* user_data) noexcept
{
    return setEdge(edge, [&](CadEdgeRecord& r) {
        // A null curve is stored as given and replaces any earlier 3D curve.
        r.curve3d = curve;
        r.curve3dUserData = user_data;
    });
}

// Vertices and points -----------------------------------------------------------------------

extern "C" cad_vertex_t* cad_vertex_new(cad_t* cad, int id, const double xyz[3]) noexcept
{
    if (!cad)
        return nullptr;
    try {
        auto vertex = std::make_unique<cad_vertex_t>();
        vertex->id = id;
        // A null xyz leaves the coordinates as the vertex was constructed.
        if (xyz) {
            vertex->x = xyz[0];
            vertex->y = xyz[1];
            vertex->z = xyz[2];
        }
        cad->vertices.push_back(std::move(vertex));
        return cad->vertices.back().get();
    } catch (...) {
        return nullptr;
    }
}

extern "C" int cad_vertex_set_uid(cad_vertex_t* vertex, int uid) noexcept
{
    if (!vertex)
        return 1;
    vertex->uid = uid;
    return 0;
}

extern "C" cad_point_t* cad_point_new(cad_face_t* face, int id, const double uv[2]) noexcept
{
    // Points are kept in the face handle's own list rather than in the cad's face records.
    if (!face)
        return nullptr;
    try {
        auto point = std::make_unique<cad_point_t>();
        point->id = id;
        if (uv) {
            point->u = uv[0];
            point->v = uv[1];
        }
        face->points.push_back(std::move(point));
        return face->points.back().get();
    } catch (...) {
        return nullptr;
    }
}

extern "C" int cad_point_set_tag(cad_point_t* point, int tag) noexcept
{
    if (!point)
        return 1;
    point->tag = tag;
    return 0;
}
