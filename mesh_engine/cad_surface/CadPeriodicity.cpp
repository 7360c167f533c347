// Periodicity relations of a cad object: recorded, queried, and at compute time reported
// as not respected (each face is meshed on its own).
#include "ZelsurfSessionInternal.h"

#include <set>

using namespace brelm;

namespace {

// Appends a relation holding copies of both id arrays, so the caller's arrays need not outlive the
// call. Returns 0 on success. Returns 1 for a null array, a count below one, or any exception
// during copying. The transformation and user data are stored as given. A repeated call adds a
// second, identical relation.
int addRelation(std::vector<CadPeriodicityRelation>& relations, const int* ids0, int count0, const int* ids1,
                int count1, cad_periodicity_fn transformation, void* userData)
{
    if (!ids0 || !ids1 || count0 < 1 || count1 < 1)
        return 1;
    try {
        CadPeriodicityRelation relation;
        relation.side0.assign(ids0, ids0 + count0);
        relation.side1.assign(ids1, ids1 + count1);
        relation.transformation = transformation;
        relation.userData = userData;
        relations.push_back(std::move(relation));
    } catch (...) {
        return 1;
    }
    return 0;
}

// Gives null for a null list, an index outside [0, size), or a side other than 0 or 1. The helpers
// below turn that null into 0.
const std::vector<int>* sideOf(const std::vector<CadPeriodicityRelation>* relations, int r, int side)
{
    if (!relations || r < 0 || static_cast<size_t>(r) >= relations->size() || (side != 0 && side != 1))
        return nullptr;
    const CadPeriodicityRelation& relation = (*relations)[static_cast<size_t>(r)];
    return side == 0 ? &relation.side0 : &relation.side1;
}

int sideSize(const std::vector<CadPeriodicityRelation>* relations, int r, int side)
{
    const std::vector<int>* ids = sideOf(relations, r, side);
    return ids ? static_cast<int>(ids->size()) : 0;
}

// Returns 0 for any invalid relation, side or position, which a caller cannot tell apart from a
// stored id of 0.
int sideId(const std::vector<CadPeriodicityRelation>* relations, int r, int side, int k)
{
    const std::vector<int>* ids = sideOf(relations, r, side);
    if (!ids || k < 0 || static_cast<size_t>(k) >= ids->size())
        return 0;
    return (*ids)[static_cast<size_t>(k)];
}

// [ordinal, count0, positive ids of side 0, count1, positive ids of side 1]
std::vector<int32_t> relationData(int ordinal, const CadPeriodicityRelation& relation)
{
    std::vector<int32_t> data{ordinal, static_cast<int32_t>(relation.side0.size())};
    for (int id : relation.side0)
        if (id > 0)
            data.push_back(id);
    data.push_back(static_cast<int32_t>(relation.side1.size()));
    for (int id : relation.side1)
        if (id > 0)
            data.push_back(id);
    return data;
}

} // namespace

extern "C" int cad_add_face_periodicity_relation(cad_t* cad, int* ids0, int count0, int* ids1, int count1,
                                                 cad_periodicity_fn transformation, void* user_data) noexcept
{
    // Returns 1 for a null cad object without touching anything.
    return cad ? addRelation(cad->facePeriodicity, ids0, count0, ids1, count1, transformation, user_data) : 1;
}

extern "C" int cad_add_edge_periodicity_relation(cad_t* cad, int* ids0, int count0, int* ids1, int count1,
                                                 cad_periodicity_fn transformation, void* user_data) noexcept
{
    return cad ? addRelation(cad->edgePeriodicity, ids0, count0, ids1, count1, transformation, user_data) : 1;
}

extern "C" int zelmesh_cad_add_face_multiple_periodicity_with_transformation_function(
    cad_t* cad, int* ids0, int count0, int* ids1, int count1, cad_periodicity_fn transformation,
    void* user_data) noexcept
{
    // Forwards to the face entry point and maps any nonzero status to 1.
    return cad_add_face_periodicity_relation(cad, ids0, count0, ids1, count1, transformation, user_data) != 0 ? 1
                                                                                                               : 0;
}

extern "C" int zelmesh_cad_add_edge_multiple_periodicity_with_transformation_function(
    cad_t* cad, int* ids0, int count0, int* ids1, int count1, cad_periodicity_fn transformation,
    void* user_data) noexcept
{
    return cad_add_edge_periodicity_relation(cad, ids0, count0, ids1, count1, transformation, user_data) != 0 ? 1
                                                                                                               : 0;
}

// Relations are numbered from 0 in insertion order by the getters below. A null cad object reports
// none.
extern "C" int cad_get_face_periodicity_relation_count(cad_t* cad) noexcept
{
    return cad ? static_cast<int>(cad->facePeriodicity.size()) : 0;
}

extern "C" int cad_get_face_periodicity_relation_set_size(cad_t* cad, int relation, int side) noexcept
{
    return sideSize(cad ? &cad->facePeriodicity : nullptr, relation, side);
}

extern "C" int cad_get_face_periodicity_relation_face_id(cad_t* cad, int relation, int side, int k) noexcept
{
    return sideId(cad ? &cad->facePeriodicity : nullptr, relation, side, k);
}

extern "C" int cad_get_edge_periodicity_relation_count(cad_t* cad) noexcept
{
    return cad ? static_cast<int>(cad->edgePeriodicity.size()) : 0;
}

extern "C" int cad_get_edge_periodicity_relation_set_size(cad_t* cad, int relation, int side) noexcept
{
    return sideSize(cad ? &cad->edgePeriodicity : nullptr, relation, side);
}

extern "C" int cad_get_edge_periodicity_relation_edge_id(cad_t* cad, int relation, int side, int k) noexcept
{
    return sideId(cad ? &cad->edgePeriodicity : nullptr, relation, side, k);
}

namespace brelm {

// Sends one notice per registered face relation, numbered from 1. It then sends one per u- or
// v-periodic face whose id appears in no relation, continuing the same numbering. With no faces in
// the cad object nothing is reported, even if relations exist.
void reportFacePeriodicity(zelsurf_session_t* session, cad_t* cad)
{
    if (!session || !cad || cad->faces.empty())
        return;
    int ordinal = 1;
    std::set<int> covered;
    for (const CadPeriodicityRelation& relation : cad->facePeriodicity) {
        // Only positive ids from either side count as covered, matching the ids that relationData
        // lists.
        for (const std::vector<int>* side : {&relation.side0, &relation.side1})
            for (int id : *side)
                if (id > 0)
                    covered.insert(id);
        sendNotice(session->context, 5, 8005,
                   "zelmesh_zelsurf_compute: registered face periodicity with transformation is not respected by "
                   "the current compat surface mesher\n",
                   kZelsurfSender, relationData(ordinal, relation), {});
        ++ordinal;
    }
    for (const auto& face : cad->faces) {
        if (!face->uPeriodic && !face->vPeriodic)
            continue;
        if (covered.count(face->id))
            continue;
        const char* directions = face->uPeriodic && face->vPeriodic ? "uv" : face->uPeriodic ? "u" : "v";
        // The data [ordinal, 1, id, 1, id] reuses relationData's layout, with the face on both
        // sides.
        sendNotice(session->context, 5, 8005,
                   std::string("zelmesh_zelsurf_compute: face periodicity cannot be respected on ") + directions +
                       "-periodic CAD face\n",
                   kZelsurfSender, {ordinal, 1, face->id, 1, face->id}, {});
        ++ordinal;
    }
}

// Numbers edge relations from 1, independently of the face notices. Unlike the face report, this
// does not depend on the cad object having faces.
void reportEdgePeriodicity(zelsurf_session_t* session, cad_t* cad)
{
    if (!session || !cad)
        return;
    int ordinal = 1;
    for (const CadPeriodicityRelation& relation : cad->edgePeriodicity) {
        sendNotice(session->context, 5, 8006,
                   "zelmesh_zelsurf_compute: registered edge periodicity with transformation is not respected by "
                   "the current compat surface mesher\n",
                   kZelsurfSender, relationData(ordinal, relation), {});
        ++ordinal;
    }
}

} // namespace brelm
