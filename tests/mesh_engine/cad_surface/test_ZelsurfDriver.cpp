// The surface meshing compute end to end: inputs, message sequences, failures and the
// post-processing of its output.
#include "ZelsurfTestSupport.h"

#include "BrelmMesh.h"
#include "BrelmMeshGeomSolidInterface.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <set>

namespace test_ZelsurfDriver_cpp {

using namespace zelsurf_test;

namespace {

// Texts of the nine progress messages, in emission order; entry i belongs with kFractions[i].
const char* const kStages[] = {
    "zelmesh_zelsurf_compute: preparing input\n",
    "zelmesh_zelsurf_compute: resolved relative parameters\n",
    "zelmesh_zelsurf_compute: sizing constraints resolved\n",
    "zelmesh_zelsurf_compute: surface mesh generation completed\n",
    "zelmesh_zelsurf_compute: degenerate cleanup completed\n",
    "zelmesh_zelsurf_compute: output mesh connectivity built\n",
    "zelmesh_zelsurf_compute: vertex location map built\n",
    "zelmesh_zelsurf_compute: intersection scan completed\n",
    "zelmesh_zelsurf_compute: completed\n",
};
// The progress fraction reported with each stage in kStages.
const double kFractions[] = {0.0, 0.15, 0.3, 0.72, 0.78, 0.84, 0.9, 0.96, 1.0};

// Collects the fraction of every code 9001 message and checks each one's kind, sender and single
// real value. A missing value is recorded as -1, so the mismatch shows in the compared vector
// instead of crashing.
std::vector<double> progressFractions(MessageLog& log)
{
    std::vector<double> out;
    for (const Message& m : log.all())
        if (m.code == 9001) {
            EXPECT_EQ(m.kind, 6);
            EXPECT_EQ(m.sender, "zelmesh_zelsurf_compute");
            EXPECT_EQ(m.reals.size(), 1u);
            out.push_back(m.reals.empty() ? -1.0 : m.reals[0]);
        }
    return out;
}

// The messages that are not progress, as (code, text).
std::vector<std::pair<int, std::string>> plainMessages(MessageLog& log)
{
    // Keeps code and text only, so comparisons ignore the message kind and sender.
    std::vector<std::pair<int, std::string>> out;
    for (const Message& m : log.all())
        if (m.code != 9001)
            out.emplace_back(m.code, m.text);
    return out;
}

// Bounds start at plus and minus infinity so the first vertex replaces them; a mesh with no
// triangles leaves them infinite.
struct MeshSummary {
    int vertices = 0;
    int triangles = 0;
    double area = 0.0;
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
    double hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    // Vertex numbers referenced by at least one triangle.
    std::set<int> used;
};

// Triangles are numbered 1..count. Each area is half the length of the cross product. For example,
// (0,0,0), (1,0,0), (0,1,0) gives c = (0,0,1) and adds 0.5.
MeshSummary summarise(zelmesh_mesh_t* mesh)
{
    MeshSummary s;
    s.vertices = zelmesh_mesh_get_vertex_count(mesh);
    int32_t count = 0;
    // The triangle count comes back through an out-parameter, while the vertex count is the return
    // value.
    zelmesh_mesh_get_triangle_count(mesh, &count);
    s.triangles = count;
    // Bounds over the vertices the triangles use: the face mesher keeps unused parameter
    // samples in its node list.
    for (int t = 1; t <= s.triangles; ++t) {
        int32_t ids[3];
        zelmesh_mesh_get_triangle_vertices(mesh, t, ids);
        double p[3][3];
        for (int k = 0; k < 3; ++k) {
            zelmesh_mesh_get_vertex_coordinates(mesh, ids[k], p[k]);
            s.used.insert(ids[k]);
            for (int a = 0; a < 3; ++a) {
                s.lo[a] = std::min(s.lo[a], p[k][a]);
                s.hi[a] = std::max(s.hi[a], p[k][a]);
            }
        }
        const BrelmVector3D a(p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]);
        const BrelmVector3D b(p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]);
        const BrelmVector3D c = a.cross(b);
        s.area += 0.5 * std::sqrt(c.dot(c));
    }
    return s;
}

// The unit square face of id 1 and edge ids 1..4, tagged and with uids on request.
struct UnitSquareCad {
    // Declared before cad, so cad is destroyed first and sides outlives it.
    std::vector<Segment> sides = squareSides();
    CadPtr cad;
    // With no context given, the CAD object is created with a null context.
    explicit UnitSquareCad(zelmesh_context_t* context = nullptr)
        : cad(cad_new(context))
    {
        addPlaneFace(cad.get(), 1, sides);
    }
};

// Quarter cylinder x = cos u, y = sin u, z = v, u in [0, pi/2], v in [0, 1].
int cylinder(const double uv[2], double xyz[3], double du[3], double dv[3], double duu[3], double dvv[3],
             double duv[3], void*)
{
    // Only the outputs whose pointers are non-null are filled. For example, u = 0 gives xyz = (1,
    // 0, v) and du = (0, 1, 0).
    const double u = uv[0], v = uv[1];
    if (xyz) {
        xyz[0] = std::cos(u);
        xyz[1] = std::sin(u);
        xyz[2] = v;
    }
    if (du) {
        du[0] = -std::sin(u);
        du[1] = std::cos(u);
        du[2] = 0.0;
    }
    if (dv) {
        dv[0] = 0.0;
        dv[1] = 0.0;
        dv[2] = 1.0;
    }
    // The second derivative in u points back to the axis. The v and mixed derivatives below are
    // zero because the surface is linear in v.
    if (duu) {
        duu[0] = -std::cos(u);
        duu[1] = -std::sin(u);
        duu[2] = 0.0;
    }
    for (double* d : {dvv, duv})
        if (d)
            d[0] = d[1] = d[2] = 0.0;
    // Returns 0, which the CAD layer receives as the status.
    return 0;
}

// A solid with no faces. getFace counts its calls in a mutable member because the method is const.
class EmptySolid : public BrelmMeshGeomSolidInterface {
public:
    int getFaceCount() const override { return 0; }
    BrelmMeshGeomFaceInterface* getFace(int) const override
    {
        ++m_asked;
        return nullptr;
    }
    double getVolume() const override { return 0.0; }
    bool isPointInside(const BrelmPoint3D&, double) const override { return false; }
    double distanceToSurface(const BrelmPoint3D&, double) const override { return 0.0; }
    double localFeatureSize(const BrelmPoint3D&, double) const override { return 1.0; }
    mutable int m_asked = 0;
};

// Counts askQuadrangles calls; reset before each compute that uses it.
int g_requested = 0;
// Answers every request with the int that data points to and returns status 0.
int askQuadrangles(int, int* type, void* data)
{
    ++g_requested;
    *type = *static_cast<int*>(data);
    return 0;
}

// Always returns 1 and writes no size, so every edge size query fails.
int failingEdgeSize(int, double, double*, void*)
{
    return 1;
}

// Expects status 0 and returns null if nothing was written.
zelmesh_mesh_t* outputOf(zelsurf_session_t* session)
{
    zelmesh_mesh_t* mesh = nullptr;
    EXPECT_EQ(zelsurf_get_mesh(session, &mesh), 0);
    return mesh;
}

} // namespace

TEST(ZelsurfDriver, NoInputReportsThreeStagesAndFails)
{
    MessageLog log;
    SessionPtr session(zelsurf_session_new(log.context()));
    // Status 1, with progress stopping after 0.3: the missing input is only detected once
    // parameters and sizing are resolved.
    EXPECT_EQ(zelmesh_zelsurf_compute(session.get()), 1);
    EXPECT_EQ(progressFractions(log), (std::vector<double>{0.0, 0.15, 0.3}));
    ASSERT_EQ(log.all().size(), 4u);
    EXPECT_EQ(log.all()[0].text, kStages[0]);
    // The error comes with an empty sender, unlike progress messages.
    EXPECT_EQ(log.all()[3].kind, 3);
    EXPECT_EQ(log.all()[3].code, 3);
    EXPECT_EQ(log.all()[3].sender, "");
    EXPECT_EQ(log.all()[3].text, "zelmesh_zelsurf_compute requires geometry input");
    // A null session fails with the same status 1.
    EXPECT_EQ(zelsurf_compute_mesh(nullptr), 1);
    // An input mesh object without a mesh is no input either.
    zelmesh_mesh_t handle;
    EXPECT_EQ(zelsurf_set_mesh(session.get(), &handle), 0);
    // Cleared so that back() below comes from this compute only.
    log.all().clear();
    EXPECT_EQ(zelmesh_zelsurf_compute_mesh(session.get()), 1);
    EXPECT_EQ(log.all().back().text, "zelmesh_zelsurf_compute requires geometry input");
}

TEST(ZelsurfDriver, CadUnitSquareMeshesWithTheWholeMessageSequence)
{
    MessageLog log;
    UnitSquareCad square(log.context());
    SessionPtr session(zelsurf_session_new(log.context()));
    ASSERT_EQ(zelsurf_set_cad(session.get(), square.cad.get()), 0);
    // hmax 0.25 on the unit square.
    ASSERT_EQ(zelsurf_set_param(session.get(), "hmax", "0.25"), 0);
    ASSERT_EQ(zelsurf_compute_mesh(session.get()), 0);
    // All nine fractions arrive, in order, from 0.0 to 1.0.
    EXPECT_EQ(progressFractions(log), std::vector<double>(std::begin(kFractions), std::end(kFractions)));
    size_t stage = 0;
    for (const Message& m : log.all())
        if (m.code == 9001)
            EXPECT_EQ(m.text, kStages[stage++]);
    const auto plain = plainMessages(log);
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(plain.back(), std::make_pair(6, std::string("zelmesh_zelsurf_compute success")));
    EXPECT_EQ(log.withCode(6).size(), 1u);
    // Success is the very last message, and the "completed" progress message comes just before it.
    EXPECT_EQ(log.all().back().code, 6);
    EXPECT_EQ(log.all()[log.all().size() - 2].text, kStages[8]);

    zelmesh_mesh_t* mesh = outputOf(session.get());
    ASSERT_NE(mesh, nullptr);
    const MeshSummary s = summarise(mesh);
    EXPECT_GT(s.triangles, 2);
    EXPECT_NEAR(s.area, 1.0, 1e-9);
    for (int k = 0; k < 2; ++k) {
        // Only x and y are bounded; both must stay inside [0, 1] with 1e-12 of slack.
        EXPECT_GE(s.lo[k], -1e-12);
        EXPECT_LE(s.hi[k], 1.0 + 1e-12);
    }
    // Every vertex has its record; the corners lie on two edges.
    int faces = 0;
    // Queries the highest vertex number, which may be an unused parameter sample; it still has at
    // least one face record.
    EXPECT_EQ(zelsurf_get_vertex_location_on_face_count(session.get(), s.vertices, &faces), 0);
    EXPECT_GE(faces, 1);
    size_t located = 0;
    for (int v : s.used) {
        int count = 0;
        zelsurf_get_vertex_location_on_face_count(session.get(), v, &count);
        located += count > 0 ? 1 : 0;
    }
    // Every vertex used by a triangle has a face record.
    EXPECT_EQ(located, s.used.size());
    // One location record per vertex, unused samples included.
    EXPECT_EQ(session->vertexLocations.size(), static_cast<size_t>(s.vertices));
    int crossings = -1;
    EXPECT_EQ(zelsurf_get_intersecting_face_count(session.get(), &crossings), 0);
    // A flat square has no self-crossings.
    EXPECT_EQ(crossings, 0);
}

TEST(ZelsurfDriver, CylinderPatchGivenByCallbacks)
{
    MessageLog log;
    CadPtr cad(cad_new(log.context()));
    // The u range is [0, q] with q = pi/2; each of the four edges maps its own straight segment of
    // the (u, v) rectangle.
    const double q = M_PI / 2.0;
    std::vector<Segment> sides = {{{0, 0}, {q, 0}}, {{q, 0}, {q, 1}}, {{q, 1}, {0, 1}}, {{0, 1}, {0, 0}}};
    cad_face_t* face = cad_face_new(cad.get(), 1, &cylinder, nullptr);
    for (int i = 0; i < 4; ++i)
        cad_edge_new(face, i + 1, 0.0, 1.0, &segmentCurve, &sides[static_cast<size_t>(i)]);
    SessionPtr session(zelsurf_session_new(log.context()));
    zelsurf_set_cad(session.get(), cad.get());
    zelsurf_set_param(session.get(), "hmax", "0.2");
    ASSERT_EQ(zelmesh_zelsurf_compute(session.get()), 0);
    zelmesh_mesh_t* mesh = outputOf(session.get());
    const MeshSummary s = summarise(mesh);
    EXPECT_GT(s.triangles, 4);
    // Chords of a circle: the area stays just under the quarter cylinder's pi / 2.
    EXPECT_LT(s.area, q + 1e-9);
    EXPECT_GT(s.area, 0.97 * q);
    for (int v : s.used) {
        double xyz[3];
        zelmesh_mesh_get_vertex_coordinates(mesh, v, xyz);
        // Used vertices are evaluated on the surface, so each lies at radius 1.
        EXPECT_NEAR(std::hypot(xyz[0], xyz[1]), 1.0, 1e-9);
    }
}

TEST(ZelsurfDriver, GeometryWithoutFacesFailsAndKeepsThePreviousOutput)
{
    MessageLog log;
    UnitSquareCad square;
    SessionPtr session(zelsurf_session_new(log.context()));
    zelsurf_set_cad(session.get(), square.cad.get());
    ASSERT_EQ(zelsurf_compute_mesh(session.get()), 0);
    zelmesh_mesh_t* first = outputOf(session.get());

    EmptySolid empty;
    zelsurf_set_geometry(session.get(), &empty);
    // With both a CAD object and a solid set, the CAD object is meshed and the solid is never
    // asked for a face.
    ASSERT_EQ(zelsurf_compute_mesh(session.get()), 0); // the CAD object wins
    EXPECT_EQ(empty.m_asked, 0);
    zelsurf_set_cad(session.get(), nullptr);
    // The output of the second successful compute, which the failing compute below must leave in
    // place.
    zelmesh_mesh_t* second = outputOf(session.get());
    (void)first;
    log.all().clear();
    // Status 3; the last progress fraction is 0.72, the surface-generation stage where missing
    // faces are found.
    EXPECT_EQ(zelsurf_compute_mesh(session.get()), 3);
    EXPECT_EQ(log.all().back().text, "zelmesh_zelsurf_compute failed: No faces provided");
    EXPECT_EQ(progressFractions(log).back(), 0.72);
    EXPECT_EQ(outputOf(session.get()), second);
}

TEST(ZelsurfDriver, SizingFailuresEndTheComputeWithStatusOne)
{
    {
        MessageLog log;
        UnitSquareCad square;
        SessionPtr session(zelsurf_session_new(log.context()));
        zelsurf_set_cad(session.get(), square.cad.get());
        // A relative value that cannot be resolved here. Only two messages appear, the first
        // progress message and the failure, so it fails before 0.15.
        zelsurf_set_param(session.get(), "hmin", "0.1r");
        EXPECT_EQ(zelsurf_compute_mesh(session.get()), 1);
        ASSERT_EQ(log.all().size(), 2u);
        EXPECT_EQ(log.all()[1].text,
                  "zelmesh_zelsurf_compute failed to resolve relative sizing against geometry or mesh scale");
    }
    {
        MessageLog log;
        UnitSquareCad square;
        SessionPtr session(zelsurf_session_new(log.context()));
        zelsurf_set_cad(session.get(), square.cad.get());
        zelsurf_set_param(session.get(), "physical_size_mode", "local");
        zelmesh_sizemap_t* sizemap =
            sizemap_new_legacy(nullptr, 2, reinterpret_cast<zelmesh_sizemap_callback_t>(&failingEdgeSize), nullptr);
        zelsurf_set_sizemap(session.get(), sizemap);
        EXPECT_EQ(zelsurf_compute_mesh(session.get()), 1);
        // Resolving the local edge sizemap fails after the relative parameters stage and before
        // sizing is reported resolved.
        EXPECT_EQ(progressFractions(log), (std::vector<double>{0.0, 0.15}));
        EXPECT_EQ(log.all().back().text, "zelmesh_zelsurf_compute failed to resolve local physical edge sizemap");
        EXPECT_EQ(log.all().back().code, 3);
        zelmesh_sizemap_delete(sizemap);
    }
}

TEST(ZelsurfDriver, CadWithoutValidFacesAndPeriodicityWarningsFirst)
{
    MessageLog log;
    CadPtr cad(cad_new(nullptr));
    // A face with no edges, with periodicity set; its messages come before the error.
    cad_face_t* face = cad_face_new(cad.get(), 3, &planeSurface, nullptr);
    cad_face_set_surface_periodicity(face, 1, 0, 1.0, 0.0);
    SessionPtr session(zelsurf_session_new(log.context()));
    zelsurf_set_cad(session.get(), cad.get());
    EXPECT_EQ(zelsurf_compute_mesh(session.get()), 1);
    // Three progress messages, then the two warnings 8005 and 8002, then the code 3 error.
    EXPECT_EQ(log.codes(), (std::vector<int>{9001, 9001, 9001, 8005, 8002, 3}));
    EXPECT_EQ(log.all().back().text, "zelmesh_zelsurf_compute: cad_t has no valid faces");
}

TEST(ZelsurfDriver, QuadModeAndElementGenerationRequests)
{
    {
        MessageLog log;
        UnitSquareCad square;
        SessionPtr session(zelsurf_session_new(log.context()));
        zelsurf_set_cad(session.get(), square.cad.get());
        zelsurf_set_param(session.get(), "hmax", "0.25");
        zelsurf_set_param(session.get(), "quad_mode", "on");
        ASSERT_EQ(zelsurf_compute_mesh(session.get()), 0);
        zelmesh_mesh_t* mesh = outputOf(session.get());
        const int32_t quads = zelmesh_mesh_get_quadrangle_count(mesh);
        // With quad_mode on, triangles are merged into at least one quadrangle.
        ASSERT_GE(quads, 1);
        const auto merged = log.withCode(6);
        // Two code-6 messages: the merge report, which quotes the quad count, and the final
        // success.
        ASSERT_EQ(merged.size(), 2u);
        EXPECT_EQ(merged[0].text, "zelmesh_zelsurf_compute merged " + std::to_string(quads) + " quad(s) from triangles");
        // Quadrangles read back as vertex numbers of the output.
        int32_t v[4] = {0, 0, 0, 0};
        ASSERT_EQ(zelmesh_mesh_get_quadrangle_vertices(mesh, 1, &v[0], &v[1], &v[2], &v[3]), 0);
        // Quad corners are returned as 1-based vertex numbers of the output.
        for (int32_t index : v) {
            EXPECT_GE(index, 1);
            EXPECT_LE(index, zelmesh_mesh_get_vertex_count(mesh));
        }
    }
    // Kind 1: the callback is never asked, there is no full_quad notice and there are no quads.
    // Kind 0: it is asked once, the notice appears once and quads are produced.
    for (int kind : {1, 0}) {
        MessageLog log;
        UnitSquareCad square;
        SessionPtr session(zelsurf_session_new(log.context()));
        zelsurf_set_cad(session.get(), square.cad.get());
        zelsurf_set_param(session.get(), "hmax", "0.25");
        // The value askQuadrangles returns for every request.
        int answer = 2;
        zelmesh_element_generation_map_t* map = element_generation_map_new(log.context(), kind, &askQuadrangles, &answer);
        zelmesh_zelsurf_set_element_generation_map(session.get(), map);
        g_requested = 0;
        ASSERT_EQ(zelsurf_compute_mesh(session.get()), 0);
        const std::string fullQuad = "zelmesh_zelsurf_compute maps full_quad requests to quad-dominant surface output";
        size_t seen = 0;
        for (const Message& m : log.all())
            seen += m.text == fullQuad ? 1 : 0;
        EXPECT_EQ(seen, kind == 1 ? 0u : 1u) << kind;
        EXPECT_EQ(g_requested, kind == 1 ? 0 : 1) << kind;
        EXPECT_EQ(zelmesh_mesh_get_quadrangle_count(outputOf(session.get())) > 0, kind != 1) << kind;
        zelmesh_element_generation_map_delete(map);
    }
}

TEST(ZelsurfDriver, TwoComputesReplaceTheOutput)
{
    UnitSquareCad square;
    SessionPtr session(zelsurf_session_new(nullptr));
    zelsurf_set_cad(session.get(), square.cad.get());
    ASSERT_EQ(zelsurf_compute_mesh(session.get()), 0);
    zelmesh_mesh_t* first = outputOf(session.get());
    const int vertices = zelmesh_mesh_get_vertex_count(first);
    ASSERT_EQ(zelsurf_compute_mesh(session.get()), 0);
    zelmesh_mesh_t* second = outputOf(session.get());
    // Same vertex count on recompute.
    EXPECT_EQ(zelmesh_mesh_get_vertex_count(second), vertices);
    // The location records are rebuilt for the new output, not appended to, so the size stays at
    // one per vertex.
    EXPECT_EQ(session->vertexLocations.size(), static_cast<size_t>(vertices));
}

namespace {

// A mesh object holding the given triangles over the given points (tag 1).
zelmesh_mesh_t* discreteSurface(zelmesh_context_t* context, const std::vector<std::array<double, 3>>& points,
                                const std::vector<std::array<int, 3>>& triangles)
{
    // Remembers the id the mesh gives each vertex, so triangle corners given as indices into
    // points can be translated.
    zelmesh_mesh_t* mesh = nullptr;
    EXPECT_EQ(zelmesh_mesh_new(context, &mesh), 0);
    std::vector<int32_t> ids;
    for (const auto& p : points) {
        int32_t id = 0;
        zelmesh_mesh_add_vertex(mesh, p[0], p[1], p[2], 0, &id);
        ids.push_back(id);
    }
    for (const auto& t : triangles) {
        const int32_t v[3] = {ids[static_cast<size_t>(t[0])], ids[static_cast<size_t>(t[1])],
                              ids[static_cast<size_t>(t[2])]};
        int32_t index = 0;
        zelmesh_mesh_add_triangle(mesh, v, 1, &index);
    }
    return mesh;
}

} // namespace

TEST(ZelsurfDriver, DiscreteUnitSquareIsRemeshedThroughTheLitePath)
{
    MessageLog log;
    zelmesh_mesh_t* input = discreteSurface(log.context(), {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                                            {{0, 1, 2}, {0, 2, 3}});
    SessionPtr session(zelsurf_session_new(log.context()));
    zelsurf_set_mesh(session.get(), input);
    zelsurf_set_param(session.get(), "h", "0.2");
    // Cleared after setup, so the first plain message is the path notice.
    log.all().clear();
    ASSERT_EQ(zelsurf_compute_mesh(session.get()), 0);
    const auto plain = plainMessages(log);
    EXPECT_EQ(plain.front(), std::make_pair(5, std::string("zelmesh_zelsurf_compute used discrete surface remesh-lite path")));
    EXPECT_EQ(plain.back(), std::make_pair(6, std::string("zelmesh_zelsurf_compute success")));
    const MeshSummary s = summarise(outputOf(session.get()));
    EXPECT_GT(s.triangles, 2);
    EXPECT_NEAR(s.area, 1.0, 1e-9);
    EXPECT_GE(s.lo[0], -1e-12);
    EXPECT_LE(s.hi[1], 1.0 + 1e-12);
    // Still 4 vertices after remeshing, as the input mesh is not remeshed in place.
    EXPECT_EQ(zelmesh_mesh_get_vertex_count(input), 4); // the input is copied, never changed
    zelmesh_mesh_delete(input);
}

TEST(ZelsurfDriver, CrossingPairIsReportedAfterTheCompute)
{
    MessageLog log;
    // The second triangle lies in the plane x = y. Its edge from (0.5,0.5,-1) to (0.5,0.5,1)
    // pierces the first triangle at (0.5,0.5,0), and the first triangle's edge (2,0,0)–(0,2,0)
    // meets it at (1,1,0). That gives two crossing faces and two crossing edges.
    zelmesh_mesh_t* input = discreteSurface(
        log.context(), {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0.5, 0.5, -1}, {0.5, 0.5, 1}, {3, 3, 0.5}},
        {{0, 1, 2}, {3, 4, 5}});
    SessionPtr session(zelsurf_session_new(log.context()));
    zelsurf_set_mesh(session.get(), input);
    log.all().clear();
    ASSERT_EQ(zelsurf_compute_mesh(session.get()), 0);
    // Reported once, as a notice (kind 5), and the compute still returns 0.
    const auto notices = log.withCode(3008100);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, 5);
    EXPECT_EQ(notices[0].text, "some intersections can still be present at the end of the process");
    int faces = 0, edges = 0;
    zelsurf_get_intersecting_face_count(session.get(), &faces);
    zelsurf_get_intersecting_edge_count(session.get(), &edges);
    EXPECT_EQ(faces, 2);
    EXPECT_EQ(edges, 2);
    zelmesh_mesh_delete(input);
}

} // namespace test_ZelsurfDriver_cpp
