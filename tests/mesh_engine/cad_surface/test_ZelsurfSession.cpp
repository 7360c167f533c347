// Surface mesher session entry points: inputs, the output getter, vertex-location and
// intersection getters on hand-filled lists, and the periodicity forwarders.
#include "ZelsurfTestSupport.h"

namespace test_ZelsurfSession_cpp {

using namespace zelsurf_test;

TEST(ZelsurfSession, NewSessionHasNoOutputAndDefaultRecord)
{
    SessionPtr session(zelsurf_session_new(nullptr));
    ASSERT_NE(session, nullptr);
    // The pointer is preset to a non-null address so the test can see the getter write nullptr.
    zelmesh_mesh_t* mesh = reinterpret_cast<zelmesh_mesh_t*>(&session);
    // Status 3 means there is no output yet, and the pointer is still cleared.
    EXPECT_EQ(zelsurf_get_mesh(session.get(), &mesh), 3);
    EXPECT_EQ(mesh, nullptr);
    // A null out pointer or a null session gives 1.
    EXPECT_EQ(zelsurf_get_mesh(session.get(), nullptr), 1);
    EXPECT_EQ(zelmesh_zelsurf_get_mesh(nullptr, &mesh), 1);
    const BrelmMeshParameters& p = session->parameters;
    EXPECT_EQ(p.elementSize, 0.0);
    EXPECT_EQ(p.minElementSize, 0.0);
    EXPECT_EQ(p.maxElementSize, 0.0);
    EXPECT_EQ(p.qualityTarget, 0.0);
    EXPECT_TRUE(p.useSurfaceConstraints);
    EXPECT_EQ(p.growthRate, 1.3);
    EXPECT_EQ(session->physicalSizeMode, "none");
    EXPECT_EQ(session->geometricSizeMode, "none");
    // Deleting a null session is accepted under both names.
    zelsurf_session_delete(nullptr);
    zelmesh_zelsurf_session_delete(nullptr);
}

TEST(ZelsurfSession, InputSettersStorePointersAndRefuseANullSession)
{
    MessageLog log;
    // The zelmesh_-prefixed entry points are used interchangeably with the zelsurf_ ones
    // throughout these tests.
    SessionPtr session(zelmesh_zelsurf_session_new(log.context()));
    zelmesh_mesh_t* first = nullptr;
    ASSERT_EQ(zelmesh_mesh_new(log.context(), &first), 0);
    EXPECT_EQ(zelsurf_set_mesh(session.get(), first), 0);
    // A null mesh is refused, and the earlier pointer stays.
    EXPECT_EQ(zelsurf_set_mesh(session.get(), nullptr), 1);
    EXPECT_EQ(session->inputMesh, first);
    EXPECT_EQ(zelmesh_zelsurf_set_surface_mesh(nullptr, first), 1);
    EXPECT_EQ(zelsurf_set_cad(nullptr, nullptr), 1);
    EXPECT_EQ(zelsurf_set_dcad(nullptr, nullptr), 1);
    EXPECT_EQ(zelsurf_set_geometry(nullptr, nullptr), 1);
    EXPECT_EQ(zelmesh_zelsurf_set_element_generation_map(nullptr, nullptr), 1);
    // An empty generation map is enough to check that the pointer is stored.
    zelmesh_element_generation_map_t* map = element_generation_map_new(nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(zelmesh_zelsurf_set_element_generation_map(session.get(), map), 0);
    EXPECT_EQ(session->generationMap, map);
    session.reset(); // the session owns none of its inputs
    EXPECT_EQ(zelmesh_mesh_get_vertex_count(first), 0);
    // The test frees the inputs itself, after the session is gone.
    zelmesh_mesh_delete(first);
    zelmesh_element_generation_map_delete(map);
}

TEST(ZelsurfSession, DiscreteDescriptionNeverReplacesACadObject)
{
    CadPtr cad(cad_new(nullptr));
    CadPtr other(cad_new(nullptr));
    // The discrete description wraps other, a second CAD object.
    dcad_t* dcad = dcad_new(other.get());
    SessionPtr session(zelsurf_session_new(nullptr));
    EXPECT_EQ(zelsurf_set_cad(session.get(), cad.get()), 0);
    // While a CAD object is set, the description does not replace it.
    EXPECT_EQ(zelsurf_set_dcad(session.get(), dcad), 0);
    EXPECT_EQ(session->cad, cad.get());
    EXPECT_EQ(zelsurf_set_cad(session.get(), nullptr), 0);
    EXPECT_EQ(session->cad, nullptr);
    // Once cad is cleared, the description installs its underlying CAD object.
    EXPECT_EQ(zelmesh_zelsurf_set_dcad(session.get(), dcad), 0);
    EXPECT_EQ(session->cad, other.get());
    EXPECT_EQ(zelsurf_set_cad(session.get(), nullptr), 0);
    EXPECT_EQ(session->cad, nullptr);
    // A null description leaves cad null.
    EXPECT_EQ(zelsurf_set_dcad(session.get(), nullptr), 0);
    EXPECT_EQ(session->cad, nullptr);
    dcad_delete(dcad);
}

namespace {

// Builds one location record from its kind, id, two parameters and verified flag.
brelm::ZelsurfLocationEntry entry(uint32_t kind, uint32_t id, double a, double b, uint32_t verified)
{
    brelm::ZelsurfLocationEntry e;
    e.kind = kind;
    e.id = id;
    e.first = a;
    e.second = b;
    e.verified = verified;
    return e;
}

} // namespace

TEST(ZelsurfSession, VertexLocationCountsAndEntriesByNumberFromOne)
{
    SessionPtr session(zelsurf_session_new(nullptr));
    // Vertex 1 gets two face entries, one edge entry and one wire entry; vertex 2 stays empty.
    session->vertexLocations.resize(2);
    session->vertexLocations[0].faces = {entry(2, 0, 0.25, 0.75, 1), entry(2, 4, 0.5, 0.5, 0)};
    session->vertexLocations[0].edges = {entry(1, 7, 0.125, 0.0, 1)};
    session->vertexLocations[0].wires = {entry(1, 7, 0.125, 0.0, 1)};

    struct CountCase {
        zelsurf_session_t* session;
        int vertex;
        int expected;
    };
    // The out-of-range vertices 0 and 3 and a null session still return 0 with count 0.
    for (const CountCase& c : {CountCase{session.get(), 1, 2}, CountCase{session.get(), 2, 0},
                               CountCase{session.get(), 0, 0}, CountCase{session.get(), 3, 0},
                               CountCase{nullptr, 1, 0}}) {
        int count = -1;
        EXPECT_EQ(zelsurf_get_vertex_location_on_face_count(c.session, c.vertex, &count), 0) << c.vertex;
        EXPECT_EQ(count, c.expected) << c.vertex;
    }
    // Only a null count pointer is refused.
    EXPECT_EQ(zelsurf_get_vertex_location_on_face_count(session.get(), 1, nullptr), 1);
    int count = 0;
    EXPECT_EQ(zelmesh_zelsurf_get_vertex_location_on_edge_count(session.get(), 1, &count), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(zelsurf_get_vertex_location_on_wire_count(session.get(), 1, &count), 0);
    EXPECT_EQ(count, 1);

    // Without a CAD object the face getter reports the face tag minus one.
    int face = -1, verified = -1;
    double uv[2] = {};
    EXPECT_EQ(zelsurf_get_vertex_location_on_face(session.get(), 1, 1, &face, uv, &verified), 0);
    EXPECT_EQ(face, 0);
    EXPECT_EQ(uv[0], 0.25);
    EXPECT_EQ(uv[1], 0.75);
    EXPECT_EQ(verified, 1);
    face = -1;
    // Entry numbers also count from one, so 0 and 3 are out of range for two entries.
    for (int bad : {0, 3})
        EXPECT_EQ(zelmesh_zelsurf_get_vertex_location_on_face(session.get(), 1, bad, &face, uv, &verified), 1);
    EXPECT_EQ(zelsurf_get_vertex_location_on_face(session.get(), 0, 1, &face, uv, &verified), 1);
    EXPECT_EQ(zelsurf_get_vertex_location_on_face(session.get(), 3, 1, &face, uv, &verified), 1);
    // A null uv is refused, and face keeps its -1.
    EXPECT_EQ(zelsurf_get_vertex_location_on_face(session.get(), 1, 1, &face, nullptr, &verified), 1);
    EXPECT_EQ(face, -1);

    int edge = 0;
    double t = 0.0;
    EXPECT_EQ(zelsurf_get_vertex_location_on_edge(session.get(), 1, 1, &edge, &t, &verified), 0);
    EXPECT_EQ(edge, 7);
    EXPECT_EQ(t, 0.125);
    int wire = 0;
    // Without a CAD object the wire getter fails, while the face and edge getters above succeed.
    EXPECT_EQ(zelsurf_get_vertex_location_on_wire(session.get(), 1, 1, &wire, &t, &verified), 1);

    // With a CAD object the uids are reported.
    CadPtr cad(cad_new(nullptr));
    // Face tag 1 carries uid 100, and entry id 0 maps to it through the tag-minus-one rule.
    cad_face_t* f = cad_face_new(cad.get(), 1, &planeSurface, nullptr);
    cad_face_set_uid(f, 100);
    cad_edge_t* e = cad_edge_new(f, 7, 0.0, 1.0, nullptr, nullptr);
    cad_edge_set_uid(e, 70);
    cad_wire_t* w = cad_wire_new(cad.get(), 7, 0.0, 1.0, nullptr, nullptr);
    cad_wire_set_uid(w, 700);
    zelsurf_set_cad(session.get(), cad.get());
    EXPECT_EQ(zelsurf_get_vertex_location_on_face(session.get(), 1, 1, &face, uv, &verified), 0);
    EXPECT_EQ(face, 100);
    EXPECT_EQ(zelsurf_get_vertex_location_on_face(session.get(), 1, 2, &face, uv, &verified), 0);
    EXPECT_EQ(face, 4); // no face answers key 5
    EXPECT_EQ(zelsurf_get_vertex_location_on_edge(session.get(), 1, 1, &edge, &t, &verified), 0);
    EXPECT_EQ(edge, 70);
    EXPECT_EQ(zelsurf_get_vertex_location_on_wire(session.get(), 1, 1, &wire, &t, &verified), 0);
    EXPECT_EQ(wire, 700);
    // A wire entry whose kind is not 1 is refused.
    session->vertexLocations[0].wires[0].kind = 2;
    EXPECT_EQ(zelsurf_get_vertex_location_on_wire(session.get(), 1, 1, &wire, &t, &verified), 1);
}

TEST(ZelsurfSession, IntersectionListsFromOne)
{
    SessionPtr session(zelsurf_session_new(nullptr));
    // The stored ids 4 and 9 are read back by position, counting from one.
    session->intersectingFaces = {4, 9};
    session->intersectingEdges = {12};
    int count = -1;
    EXPECT_EQ(zelsurf_get_intersecting_face_count(session.get(), &count), 0);
    EXPECT_EQ(count, 2);
    // A null session reports count 0 with status 0.
    EXPECT_EQ(zelsurf_get_intersecting_face_count(nullptr, &count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(zelsurf_get_intersecting_edge_count(session.get(), nullptr), 1);
    EXPECT_EQ(zelsurf_get_intersecting_edge_count(session.get(), &count), 0);
    EXPECT_EQ(count, 1);
    int value = -1;
    // Position 0 fails but still writes 0 to the value.
    EXPECT_EQ(zelsurf_get_intersecting_face(session.get(), 0, &value), 1);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(zelsurf_get_intersecting_face(session.get(), 2, &value), 0);
    EXPECT_EQ(value, 9);
    EXPECT_EQ(zelsurf_get_intersecting_face(session.get(), 3, &value), 1);
    EXPECT_EQ(zelsurf_get_intersecting_face(nullptr, 1, &value), 1);
    EXPECT_EQ(zelsurf_get_intersecting_edge(session.get(), 1, nullptr), 1);
    EXPECT_EQ(zelsurf_get_intersecting_edge(session.get(), 1, &value), 0);
    EXPECT_EQ(value, 12);
}

TEST(ZelsurfSession, DeletingTheSessionFreesItsOutputOnly)
{
    CadPtr cad(cad_new(nullptr));
    zelsurf_session_t* session = zelsurf_session_new(nullptr);
    // An output handle is installed by hand, and get_mesh returns that same pointer.
    session->output = brelm::wrapBrelmMesh(new BrelmMesh(), nullptr);
    zelsurf_set_cad(session, cad.get());
    zelmesh_mesh_t* out = nullptr;
    EXPECT_EQ(zelsurf_get_mesh(session, &out), 0);
    EXPECT_EQ(out, session->output);
    // Deleting the session releases its output, while the CAD object it points to stays usable.
    zelsurf_session_delete(session);
    EXPECT_EQ(cad_get_face_count(cad.get()), 0); // still alive
}

} // namespace test_ZelsurfSession_cpp
