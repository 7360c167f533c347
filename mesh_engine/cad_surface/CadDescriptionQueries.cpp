// What the mesher reads of a cad object: getters by face and edge index, and the lookups
// by id, tag or uid. Out of range, every getter answers its neutral value.
#include "CadDescriptionInternal.h"

using namespace brelm;

extern "C" int cad_get_face_count(cad_t* cad) noexcept
{
    // A null cad reports zero faces, so loops over the faces run no times.
    return cad ? static_cast<int>(cad->faces.size()) : 0;
}

extern "C" int cad_get_face_id(cad_t* cad, int f) noexcept
{
    const CadFaceRecord* face = cadFaceAt(cad, f);
    // -1 marks an out-of-range index, but it cannot be told apart from a face whose caller-given
    // id is -1.
    return face ? face->id : -1;
}

extern "C" cad_surf_fn cad_get_face_surf_fn(cad_t* cad, int f) noexcept
{
    const CadFaceRecord* face = cadFaceAt(cad, f);
    return face ? face->surface : nullptr;
}

extern "C" void* cad_get_face_user_data(cad_t* cad, int f) noexcept
{
    const CadFaceRecord* face = cadFaceAt(cad, f);
    return face ? face->userData : nullptr;
}

extern "C" int cad_face_get_has_param_range(cad_t* cad, int f) noexcept
{
    const CadFaceRecord* face = cadFaceAt(cad, f);
    // Only the u range is checked: a face counts as having a range when umax is greater than umin.
    // A u range set to 0 and 0 counts as absent, whatever the v range holds.
    return face && face->umax > face->umin ? 1 : 0;
}

extern "C" void cad_face_get_param_range(cad_t* cad, int f, double* umin, double* umax, double* vmin,
                                         double* vmax) noexcept
{
    const CadFaceRecord* face = cadFaceAt(cad, f);
    // For an out-of-range face every output keeps its previous value, so callers should initialise
    // them.
    if (!face)
        return;
    if (umin)
        *umin = face->umin;
    if (umax)
        *umax = face->umax;
    if (vmin)
        *vmin = face->vmin;
    if (vmax)
        *vmax = face->vmax;
}

extern "C" void cad_face_get_periodicity(cad_t* cad, int f, int* u_periodic, int* v_periodic, double* u_period,
                                         double* v_period) noexcept
{
    const CadFaceRecord* face = cadFaceAt(cad, f);
    if (!face)
        return;
    if (u_periodic)
        *u_periodic = face->uPeriodic ? 1 : 0;
    if (v_periodic)
        *v_periodic = face->vPeriodic ? 1 : 0;
    if (u_period)
        *u_period = face->uPeriod;
    if (v_period)
        *v_period = face->vPeriod;
}

extern "C" int cad_get_edge_count(cad_t* cad, int f) noexcept
{
    const CadFaceRecord* face = cadFaceAt(cad, f);
    return face ? static_cast<int>(face->edges.size()) : 0;
}

extern "C" int cad_get_edge_id(cad_t* cad, int f, int e) noexcept
{
    const CadEdgeRecord* edge = cadEdgeAt(cad, f, e);
    return edge ? edge->id : -1;
}

extern "C" double cad_get_edge_tmin(cad_t* cad, int f, int e) noexcept
{
    const CadEdgeRecord* edge = cadEdgeAt(cad, f, e);
    return edge ? edge->tmin : 0.0;
}

extern "C" double cad_get_edge_tmax(cad_t* cad, int f, int e) noexcept
{
    const CadEdgeRecord* edge = cadEdgeAt(cad, f, e);
    return edge ? edge->tmax : 0.0;
}

extern "C" cad_curv_fn cad_get_edge_curv0_fn(cad_t* cad, int f, int e) noexcept
{
    const CadEdgeRecord* edge = cadEdgeAt(cad, f, e);
    // For edges made by the legacy constructors, this returns legacyCurveAdapter, and the user
    // data getter returns its wrapper.
    return edge ? edge->curve : nullptr;
}

extern "C" void* cad_get_edge_user_data(cad_t* cad, int f, int e) noexcept
{
    const CadEdgeRecord* edge = cadEdgeAt(cad, f, e);
    return edge ? edge->curveUserData : nullptr;
}

extern "C" int cad_get_edge_is_internal(cad_t* cad, int f, int e) noexcept
{
    const CadEdgeRecord* edge = cadEdgeAt(cad, f, e);
    return edge && edge->internal ? 1 : 0;
}

extern "C" int cad_get_edge_dcad_property(cad_t* cad, int f, int e) noexcept
{
    const CadEdgeRecord* edge = cadEdgeAt(cad, f, e);
    // Reports the flag set by dcad_edge_discretization_set_property, which is cleared by any
    // property value other than 1.
    return edge && edge->requiredDiscretization ? 1 : 0;
}

extern "C" int cad_get_edge_dcad_vertex_count(cad_t* cad, int f, int e) noexcept
{
    const CadEdgeRecord* edge = cadEdgeAt(cad, f, e);
    return edge ? static_cast<int>(edge->discretization.size()) : 0;
}

extern "C" void cad_get_edge_dcad_vertex(cad_t* cad, int f, int e, int k, double* t, double uv[2], double xyz[3],
                                         int* tag) noexcept
{
    const CadEdgeRecord* edge = cadEdgeAt(cad, f, e);
    // An out-of-range k or edge leaves every output untouched; null outputs are skipped one by
    // one.
    if (!edge || k < 0 || static_cast<size_t>(k) >= edge->discretization.size())
        return;
    const CadDiscretizationSample& sample = edge->discretization[static_cast<size_t>(k)];
    if (t)
        *t = sample.t;
    if (uv) {
        uv[0] = sample.u;
        uv[1] = sample.v;
    }
    if (xyz) {
        xyz[0] = sample.x;
        xyz[1] = sample.y;
        xyz[2] = sample.z;
    }
    if (tag)
        *tag = sample.tag;
}

// Lookups ------------------------------------------------------------------------------------

namespace {

// A key is tried against the id, the tag and the uid at once. The first record in storage order
// that matches wins; for example, key 7 finds an earlier face tagged 7 before a later face whose
// id is 7.
template <typename Record>
bool matches(const Record& record, int key)
{
    return record.id == key || record.tag == key || record.uid == key;
}

// A uid of 0 counts as unset and falls back to the id; for example, uid 0 with id 12 writes 12.
template <typename Record>
int writeUid(const Record& record, int* out)
{
    *out = record.uid != 0 ? record.uid : record.id;
    return 0;
}

// Searches only the cad's wire list, never the edges stored under faces.
const CadEdgeRecord* findWire(cad_t* cad, int key)
{
    for (const auto& wire : cad->wires)
        if (matches(*wire, key))
            return wire.get();
    return nullptr;
}

} // namespace

extern "C" int cad_lookup_face_uid(cad_t* cad, int key, int* uid) noexcept
{
    if (!cad || !uid)
        return 1;
    for (const auto& face : cad->faces)
        if (matches(*face, key))
            return writeUid(*face, uid);
    return 1;
}

extern "C" int cad_lookup_edge_uid(cad_t* cad, int key, int* uid) noexcept
{
    if (!cad || !uid)
        return 1;
    // Faces are walked in creation order and each face's edges in order, so the first match found
    // wins; wires are not searched.
    for (const auto& face : cad->faces)
        for (const auto& edge : face->edges)
            if (matches(*edge, key))
                return writeUid(*edge, uid);
    return 1;
}

extern "C" int cad_lookup_wire_uid(cad_t* cad, int key, int* uid) noexcept
{
    if (!cad || !uid)
        return 1;
    const CadEdgeRecord* wire = findWire(cad, key);
    return wire ? writeUid(*wire, uid) : 1;
}

extern "C" int cad_lookup_wire_curve3d(cad_t* cad, int key, double* tmin, double* tmax, cad_curv3d_fn* curve,
                                       void** user_data) noexcept
{
    // Each output pointer may be null and is then skipped; 1 is returned when no wire matches the
    // key.
    if (!cad)
        return 1;
    const CadEdgeRecord* wire = findWire(cad, key);
    if (!wire)
        return 1;
    if (tmin)
        *tmin = wire->tmin;
    if (tmax)
        *tmax = wire->tmax;
    if (curve)
        *curve = wire->curve3d;
    if (user_data)
        *user_data = wire->curve3dUserData;
    return 0;
}
