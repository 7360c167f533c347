// The cad object and its discrete description: creation failures, handles that survive
// growth, setters, getters out of range, lookups, release of attached objects.
#include "ZelsurfTestSupport.h"

namespace test_CadDescription_cpp {

using namespace zelsurf_test;

namespace {

// Reset at the start of the test that reads it.
int g_releaseCount = 0;
void countRelease(void*)
{
    ++g_releaseCount;
}

int g_legacyCalls = 0;
// Stands in for a five-argument curve. It checks that both extra pointers arrive null, scales t by
// the double in userData, fixes v at 0.5 and returns 7 so the test can see the result pass
// through.
int legacyCurve(double t, double uv[2], double* extra, double* extraB, void* userData)
{
    ++g_legacyCalls;
    EXPECT_EQ(extra, nullptr);
    EXPECT_EQ(extraB, nullptr);
    uv[0] = t * *static_cast<double*>(userData);
    uv[1] = 0.5;
    return 7;
}

} // namespace

// A null surface function or a null cad is refused, and the face count stays 0. The getters take
// the face's position (0), not its id (4).
TEST(CadDescription, FaceCreationRefusesNullsAndKeepsTheCountUnchanged)
{
    CadPtr cad(cad_new(nullptr));
    ASSERT_NE(cad, nullptr);
    EXPECT_EQ(cad_face_new(cad.get(), 1, nullptr, nullptr), nullptr);
    EXPECT_EQ(cad_face_new(nullptr, 1, &planeSurface, nullptr), nullptr);
    EXPECT_EQ(cad_get_face_count(cad.get()), 0);
    int marker = 0;
    cad_face_t* face = cad_face_new(cad.get(), 4, &planeSurface, &marker);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(cad_get_face_count(cad.get()), 1);
    EXPECT_EQ(cad_get_face_id(cad.get(), 0), 4);
    EXPECT_EQ(cad_get_face_surf_fn(cad.get(), 0), &planeSurface);
    EXPECT_EQ(cad_get_face_user_data(cad.get(), 0), &marker);
    cad_t* owner = nullptr;
    // Returns 0 and writes the owner. A null output pointer returns 1.
    EXPECT_EQ(cad_face_get_cad(face, &owner), 0);
    EXPECT_EQ(owner, cad.get());
    EXPECT_EQ(cad_face_get_cad(face, nullptr), 1);
}

TEST(CadDescription, EdgeCreationThroughAnOutOfRangeHandleFails)
{
    CadPtr cad(cad_new(nullptr));
    cad_face_t* face = cad_face_new(cad.get(), 1, &planeSurface, nullptr);
    // Changes the handle's index field directly so it points past the single face.
    face->faceIndex = 1; // as if the handle named a face that does not exist
    EXPECT_EQ(cad_edge_new(face, 1, 0.0, 1.0, nullptr, nullptr), nullptr);
    EXPECT_EQ(cad_edge_new0(face, 1, 0.0, 1.0, nullptr, nullptr), 1);
    EXPECT_EQ(cad_face_set_tag(face, 3), 1);
    // A negative index is refused the same way.
    face->faceIndex = -1;
    EXPECT_EQ(cad_face_set_uid(face, 3), 1);
    face->faceIndex = 0;
    // With the index restored to 0, edge creation works: new0 returns 0 and the count becomes 1.
    EXPECT_EQ(cad_edge_new0(face, 1, 0.0, 1.0, nullptr, nullptr), 0);
    EXPECT_EQ(cad_get_edge_count(cad.get(), 0), 1);
    EXPECT_EQ(cad_edge_new(nullptr, 1, 0.0, 1.0, nullptr, nullptr), nullptr);
}

TEST(CadDescription, FirstEdgeHandleStaysUsableAfterAHundredMoreEdges)
{
    CadPtr cad(cad_new(nullptr));
    cad_face_t* face = cad_face_new(cad.get(), 1, &planeSurface, nullptr);
    cad_edge_t* first = cad_edge_new(face, 10, 0.0, 2.0, &segmentCurve, nullptr);
    // The handle from before these 100 additions must still work.
    for (int i = 0; i < 100; ++i)
        ASSERT_NE(cad_edge_new(face, 11 + i, 0.0, 1.0, nullptr, nullptr), nullptr);
    EXPECT_EQ(cad_edge_set_tag(first, 42), 0);
    EXPECT_EQ(cad_edge_set_property(first, 1), 0);
    EXPECT_EQ(cad_get_edge_id(cad.get(), 0, 0), 10);
    // Property 1 marks the edge internal.
    EXPECT_EQ(cad_get_edge_is_internal(cad.get(), 0, 0), 1);
    EXPECT_EQ(cad_get_edge_tmax(cad.get(), 0, 0), 2.0);
    int uid = 0;
    // Lookup by tag 42 writes the id 10, because no uid was set.
    EXPECT_EQ(cad_lookup_edge_uid(cad.get(), 42, &uid), 0);
    EXPECT_EQ(uid, 10);
}

TEST(CadDescription, EdgePropertyOtherThanOneLeavesTheEdgeBounding)
{
    CadPtr cad(cad_new(nullptr));
    cad_face_t* face = cad_face_new(cad.get(), 1, &planeSurface, nullptr);
    cad_edge_t* edge = cad_edge_new(face, 1, 0.0, 1.0, nullptr, nullptr);
    // Any property value other than 1 leaves the edge not internal.
    EXPECT_EQ(cad_edge_set_property(edge, 2), 0);
    EXPECT_EQ(cad_get_edge_is_internal(cad.get(), 0, 0), 0);
    EXPECT_EQ(cad_edge_set_property(nullptr, 1), 1);
    cad_edge_t empty{};
    // A zero-initialized edge handle is refused.
    EXPECT_EQ(cad_edge_set_tag(&empty, 1), 1);
}

TEST(CadDescription, GettersAnswerTheirNeutralValueOutOfRange)
{
    CadPtr cad(cad_new(nullptr));
    cad_face_t* face = cad_face_new(cad.get(), 1, &planeSurface, nullptr);
    cad_edge_new(face, 5, 0.25, 0.75, &segmentCurve, nullptr);
    EXPECT_EQ(cad_get_face_id(nullptr, 0), -1);
    EXPECT_EQ(cad_get_face_id(cad.get(), 1), -1);
    EXPECT_EQ(cad_get_edge_id(cad.get(), 0, 1), -1); // the edge count itself
    EXPECT_EQ(cad_get_edge_id(cad.get(), 0, -1), -1);
    EXPECT_EQ(cad_get_edge_tmin(cad.get(), 0, 1), 0.0);
    EXPECT_EQ(cad_get_edge_curv0_fn(cad.get(), 1, 0), nullptr);
    EXPECT_EQ(cad_get_edge_count(cad.get(), -1), 0);
    EXPECT_EQ(cad_get_face_count(nullptr), 0);
    EXPECT_EQ(cad_get_face_surf_fn(cad.get(), 3), nullptr);
    double umin = 9.0;
    // Face 2 does not exist, so umin keeps its sentinel 9.0.
    cad_face_get_param_range(cad.get(), 2, &umin, nullptr, nullptr, nullptr);
    EXPECT_EQ(umin, 9.0);
    // In-range reads still return stored values, here the edge's tmin of 0.25.
    EXPECT_EQ(cad_get_edge_tmin(cad.get(), 0, 0), 0.25);
}

TEST(CadDescription, ParametricRangeAndPeriodicity)
{
    CadPtr cad(cad_new(nullptr));
    cad_face_t* face = cad_face_new(cad.get(), 1, &planeSurface, nullptr);
    const double u[2] = {2.0, 2.0};
    const double v[2] = {-1.0, 3.0};
    EXPECT_EQ(cad_face_set_surface_parametric_range(face, u, v), 0);
    // The range is stored, but umin = umax means the face has no range.
    EXPECT_EQ(cad_face_get_has_param_range(cad.get(), 0), 0); // umin = umax: no range
    const double u2[2] = {0.0, 4.0};
    // A null v keeps the earlier v of (-1, 3), as the read below shows.
    EXPECT_EQ(cad_face_set_surface_parametric_range(face, u2, nullptr), 0);
    EXPECT_EQ(cad_face_get_has_param_range(cad.get(), 0), 1);
    double r[4] = {};
    cad_face_get_param_range(cad.get(), 0, &r[0], &r[1], &r[2], &r[3]);
    EXPECT_EQ(std::vector<double>(r, r + 4), (std::vector<double>{0.0, 4.0, -1.0, 3.0}));
    EXPECT_EQ(cad_face_set_surface_periodicity(face, 5, 0, 6.28, 0.5), 0);
    int up = -1, vp = -1;
    double upd = 0.0, vpd = 0.0;
    cad_face_get_periodicity(cad.get(), 0, &up, &vp, &upd, &vpd);
    // The u flag passed as 5 reads back as 1, while both periods are kept as given.
    EXPECT_EQ(up, 1);
    EXPECT_EQ(vp, 0);
    EXPECT_EQ(upd, 6.28);
    EXPECT_EQ(vpd, 0.5);
}

TEST(CadDescription, UidLookupsMatchIdTagOrUidAndWriteTheUidOrTheId)
{
    CadPtr cad(cad_new(nullptr));
    cad_face_new(cad.get(), 2, &planeSurface, nullptr);
    cad_face_t* face = cad_face_new(cad.get(), 7, &planeSurface, nullptr);
    cad_face_set_tag(face, 3);
    int out = 0;
    // Both the tag (3) and the id (7) find the face, and the id is written because no uid is set
    // yet.
    for (int key : {3, 7}) {
        out = 0;
        EXPECT_EQ(cad_lookup_face_uid(cad.get(), key, &out), 0) << key;
        EXPECT_EQ(out, 7) << key;
    }
    cad_face_set_uid(face, 12);
    // Once a uid is set, the id, tag and uid all match, and the uid 12 is written.
    for (int key : {3, 7, 12}) {
        out = 0;
        EXPECT_EQ(cad_lookup_face_uid(cad.get(), key, &out), 0) << key;
        EXPECT_EQ(out, 12) << key;
    }
    EXPECT_EQ(cad_lookup_face_uid(cad.get(), 99, &out), 1);
    // A null output or a null cad gives 1.
    EXPECT_EQ(cad_lookup_face_uid(cad.get(), 7, nullptr), 1);
    EXPECT_EQ(cad_lookup_face_uid(nullptr, 7, &out), 1);
    // Key 0 matches the first face whose tag was never set.
    EXPECT_EQ(cad_lookup_face_uid(cad.get(), 0, &out), 0);
    EXPECT_EQ(out, 2);
}

TEST(CadDescription, WiresAreSearchedApartFromFaceEdges)
{
    CadPtr cad(cad_new(nullptr));
    cad_face_t* face = cad_face_new(cad.get(), 1, &planeSurface, nullptr);
    cad_edge_t* edge = cad_edge_new(face, 4, 0.0, 1.0, nullptr, nullptr);
    int marker = 0;
    auto curve3d = [](double, double xyz[3], double*, void*) -> int {
        xyz[0] = xyz[1] = xyz[2] = 1.0;
        return 0;
    };
    cad_wire_t* wire = cad_wire_new(cad.get(), 9, -1.0, 2.0, curve3d, &marker);
    ASSERT_NE(wire, nullptr);
    EXPECT_EQ(cad_wire_set_uid(wire, 90), 0);
    EXPECT_EQ(cad_wire_set_tag(edge, 44), 0); // the wire setters take edge handles too
    int out = 0;
    // The wire id 9 is not found among face edges, but the tag 44 set through the wire setter
    // finds the edge and writes its id 4.
    EXPECT_EQ(cad_lookup_edge_uid(cad.get(), 9, &out), 1);
    EXPECT_EQ(cad_lookup_edge_uid(cad.get(), 44, &out), 0);
    EXPECT_EQ(out, 4);
    // The edge id 4 is not found among wires. The wire id 9 writes the uid 90.
    EXPECT_EQ(cad_lookup_wire_uid(cad.get(), 4, &out), 1);
    EXPECT_EQ(cad_lookup_wire_uid(cad.get(), 9, &out), 0);
    EXPECT_EQ(out, 90);
    double tmin = 0.0, tmax = 0.0;
    cad_curv3d_fn fn = nullptr;
    void* data = nullptr;
    EXPECT_EQ(cad_lookup_wire_curve3d(cad.get(), 90, &tmin, &tmax, &fn, &data), 0);
    EXPECT_EQ(tmin, -1.0);
    EXPECT_EQ(tmax, 2.0);
    EXPECT_NE(fn, nullptr);
    EXPECT_EQ(data, &marker);
    // Uid 91 misses, while the wire id 9 also matches. Null output pointers are accepted.
    EXPECT_EQ(cad_lookup_wire_curve3d(cad.get(), 91, nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(cad_lookup_wire_curve3d(cad.get(), 9, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST(CadDescription, DeleteReleasesEachAttachedObjectOnceAndSkipsNullReleases)
{
    g_releaseCount = 0;
    int a = 0, b = 0;
    cad_t* cad = cad_new(nullptr);
    // Each call returns 0 even with a null release or a null object, and only a null cad is
    // refused.
    EXPECT_EQ(cad_attach_object(cad, &a, &countRelease), 0);
    EXPECT_EQ(cad_attach_object(cad, &b, nullptr), 0);
    EXPECT_EQ(cad_attach_object(cad, nullptr, &countRelease), 0);
    EXPECT_EQ(cad_attach_object(nullptr, &a, &countRelease), 1);
    EXPECT_EQ(cad_set_thread_safety(cad, 1), 0);
    cad_delete(cad);
    // Only the entry with both a non-null object and a release function is released, so the count
    // is 1.
    EXPECT_EQ(g_releaseCount, 1);
    // Deleting a null cad must simply return.
    cad_delete(nullptr);
}

TEST(CadDescription, LegacyEdgesWrapTheFiveArgumentCurve)
{
    CadPtr cad(cad_new(nullptr));
    cad_face_t* face = cad_face_new(cad.get(), 1, &planeSurface, nullptr);
    // A null legacy curve is refused and attaches nothing.
    EXPECT_EQ(cad_edge_new_legacy(face, 1, 0.0, 1.0, nullptr, nullptr), nullptr);
    EXPECT_TRUE(cad->attached.empty());
    double scale = 4.0;
    ASSERT_NE(cad_edge_new_legacy(face, 2, 0.0, 1.0, &legacyCurve, &scale), nullptr);
    EXPECT_EQ(cad_edge_new0_legacy(face, 3, 0.0, 1.0, &legacyCurve, &scale), 0);
    // Each successful legacy creation attaches one object, so two creations give 2.
    EXPECT_EQ(cad->attached.size(), 2u);
    // The stored function wraps legacyCurve.
    cad_curv_fn curve = cad_get_edge_curv0_fn(cad.get(), 0, 0);
    ASSERT_NE(curve, nullptr);
    g_legacyCalls = 0;
    double uv[2] = {0.0, 0.0};
    // With the edge's user data, the call reaches legacyCurve: u = 0.5 * 4 = 2, v = 0.5, and the 7
    // passes through.
    EXPECT_EQ(curve(0.5, uv, nullptr, cad_get_edge_user_data(cad.get(), 0, 0)), 7);
    EXPECT_EQ(g_legacyCalls, 1);
    EXPECT_EQ(uv[0], 2.0);
    EXPECT_EQ(uv[1], 0.5);
    // Without user data, the wrapper returns -1 and never calls legacyCurve.
    EXPECT_EQ(curve(0.5, uv, nullptr, nullptr), -1);
    EXPECT_EQ(g_legacyCalls, 1);
}

TEST(CadDescription, VerticesAndPoints)
{
    CadPtr cad(cad_new(nullptr));
    cad_face_t* face = cad_face_new(cad.get(), 1, &planeSurface, nullptr);
    const double xyz[3] = {1.0, 2.0, 3.0};
    cad_vertex_t* vertex = cad_vertex_new(cad.get(), 5, xyz);
    ASSERT_NE(vertex, nullptr);
    EXPECT_EQ(vertex->z, 3.0);
    // A null xyz places the vertex at the origin.
    cad_vertex_t* origin = cad_vertex_new(cad.get(), 6, nullptr);
    EXPECT_EQ(origin->x, 0.0);
    EXPECT_EQ(cad_vertex_new(nullptr, 1, xyz), nullptr);
    EXPECT_EQ(cad_vertex_set_uid(vertex, 8), 0);
    EXPECT_EQ(cad_vertex_set_uid(nullptr, 8), 1);
    const double uv[2] = {0.25, 0.5};
    // A point lives on a face and stores (u, v).
    cad_point_t* point = cad_point_new(face, 1, uv);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->v, 0.5);
    EXPECT_EQ(cad_point_new(nullptr, 1, uv), nullptr);
    EXPECT_EQ(cad_point_set_tag(point, 3), 0);
    EXPECT_EQ(cad_point_set_tag(nullptr, 3), 1);
}

TEST(DiscreteCadDescription, SampleCountCoordinatesTagsAndProperty)
{
    CadPtr cad(cad_new(nullptr));
    cad_face_t* face = cad_face_new(cad.get(), 1, &planeSurface, nullptr);
    cad_edge_t* edge = cad_edge_new(face, 3, 0.0, 1.0, &segmentCurve, nullptr);
    EXPECT_EQ(dcad_new(nullptr), nullptr);
    dcad_t* dcad = dcad_new(cad.get());
    ASSERT_NE(dcad, nullptr);
    EXPECT_EQ(dcad_get_cad(dcad), cad.get());
    EXPECT_EQ(dcad_get_cad(nullptr), nullptr);
    dcad_edge_discretization_t* first = nullptr;
    dcad_edge_discretization_t* second = nullptr;
    // A null edge or a null output handle returns 1.
    EXPECT_EQ(dcad_get_edge_discretization(dcad, nullptr, &first), 1);
    EXPECT_EQ(dcad_get_edge_discretization(dcad, edge, nullptr), 1);
    ASSERT_EQ(dcad_get_edge_discretization(dcad, edge, &first), 0);
    // Two handles for the same edge share one sample list.
    ASSERT_EQ(dcad_get_edge_discretization(dcad, edge, &second), 0);

    EXPECT_EQ(dcad_edge_discretization_set_vertex_count(first, 3), 0);
    // A negative count is refused and the count stays 3.
    EXPECT_EQ(dcad_edge_discretization_set_vertex_count(first, -1), 1);
    EXPECT_EQ(cad_get_edge_dcad_vertex_count(cad.get(), 0, 0), 3);
    const double uv[2] = {0.5, 0.25};
    const double xyz[3] = {1.0, 2.0, 3.0};
    EXPECT_EQ(dcad_edge_discretization_set_vertex_coordinates(first, 1, 0.4, uv, nullptr), 0);
    // The second handle writes into the same samples; a null uv keeps (u, v).
    EXPECT_EQ(dcad_edge_discretization_set_vertex_coordinates(second, 1, 0.6, nullptr, xyz), 0);
    EXPECT_EQ(dcad_edge_discretization_set_vertex_tag(second, 1, 17), 0);
    // With 3 samples the valid indices are 0 to 2, so index 3 is refused, as is index -1 below.
    EXPECT_EQ(dcad_edge_discretization_set_vertex_coordinates(first, 3, 0.6, nullptr, xyz), 1);
    EXPECT_EQ(dcad_edge_discretization_set_vertex_tag(first, -1, 1), 1);
    double t = 0.0, outUv[2] = {}, outXyz[3] = {};
    int tag = 0;
    // Sample 1 holds t from the second handle, (u, v) from the first handle and the tag 17.
    cad_get_edge_dcad_vertex(cad.get(), 0, 0, 1, &t, outUv, outXyz, &tag);
    EXPECT_EQ(t, 0.6);
    EXPECT_EQ(outUv[0], 0.5);
    EXPECT_EQ(outUv[1], 0.25);
    EXPECT_EQ(outXyz[2], 3.0);
    EXPECT_EQ(tag, 17);
    t = -5.0;
    // An out-of-range read leaves t untouched.
    cad_get_edge_dcad_vertex(cad.get(), 0, 0, 3, &t, nullptr, nullptr, nullptr);
    EXPECT_EQ(t, -5.0);

    EXPECT_EQ(dcad_edge_discretization_set_property(first, 1), 0);
    EXPECT_EQ(cad_get_edge_dcad_property(cad.get(), 0, 0), 1);
    EXPECT_EQ(dcad_edge_discretization_set_property(first, 0), 0);
    EXPECT_EQ(cad_get_edge_dcad_property(cad.get(), 0, 0), 0);
    EXPECT_EQ(dcad_edge_discretization_set_property(nullptr, 1), 1);

    dcad_delete(dcad);
    // The samples live on the cad, so deleting the discrete description leaves the count at 3.
    EXPECT_EQ(cad_get_edge_dcad_vertex_count(cad.get(), 0, 0), 3);
    dcad_delete(nullptr);
}

TEST(DiscreteCadDescription, CountZeroEmptiesTheList)
{
    CadPtr cad(cad_new(nullptr));
    cad_face_t* face = cad_face_new(cad.get(), 1, &planeSurface, nullptr);
    cad_edge_t* edge = cad_edge_new(face, 3, 0.0, 1.0, nullptr, nullptr);
    dcad_t* dcad = dcad_new(cad.get());
    dcad_edge_discretization_t* handle = nullptr;
    dcad_get_edge_discretization(dcad, edge, &handle);
    dcad_edge_discretization_set_vertex_count(handle, 2);
    // A count of 0 is accepted and empties the sample list.
    EXPECT_EQ(dcad_edge_discretization_set_vertex_count(handle, 0), 0);
    EXPECT_EQ(cad_get_edge_dcad_vertex_count(cad.get(), 0, 0), 0);
    dcad_delete(dcad);
}

} // namespace test_CadDescription_cpp
