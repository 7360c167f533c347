// Session interface: tetrahedral sessions (parameters, size maps, inputs, computation),
// surface component selection and the tags carried onto generated meshes.
#include "ZelmeshSessionsInternal.h"
#include "ZelmeshTestSupport.h"

namespace test_ZelmeshTetra_cpp {

using namespace zelmesh_test;

namespace {

// Lets unique_ptr end a session through zelmesh_tetra_session_delete.
struct SessionDeleter {
    void operator()(zelmesh_tetra_session_t* s) const { zelmesh_tetra_session_delete(s); }
};
using SessionPtr = std::unique_ptr<zelmesh_tetra_session_t, SessionDeleter>;

// Size callbacks that report the same size, 2 or 20, whatever index they are given, so the
// expected session sizes follow that constant.
zelmesh_status_t sizeTwo(int32_t, double* size, void*)
{
    *size = 2.0;
    return ZELMESH_STATUS_OK;
}

zelmesh_status_t sizeTwenty(int32_t, double* size, void*)
{
    *size = 20.0;
    return ZELMESH_STATUS_OK;
}

// Sets the stop flag on every call, so a session that checks it before generation stops at once.
zelmesh_status_t alwaysStop(int32_t* flag, void*)
{
    *flag = 1;
    return ZELMESH_STATUS_OK;
}

// Adds the 12 triangles of the cube [lo, hi]^3 to the mesh.
void addCube(zelmesh_mesh_t* mesh, double lo, double hi, int32_t tag)
{
    // Corners 0 to 3 lie on z = lo and corners 4 to 7 on z = hi, counter-clockwise as seen from
    // above.
    const auto v = addVertices(mesh, {{{lo, lo, lo}}, {{hi, lo, lo}}, {{hi, hi, lo}}, {{lo, hi, lo}},
                                      {{lo, lo, hi}}, {{hi, lo, hi}}, {{hi, hi, hi}}, {{lo, hi, hi}}});
    // Two triangles per side, each wound so its normal points out of the cube; for example (0, 2,
    // 1) on z = lo gives the normal (0, 0, -1).
    const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                              {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (const auto& f : faces) {
        // Turns local corner numbers into the vertex ids returned by addVertices; all twelve
        // triangles get the same tag.
        const int32_t c[3] = {v[static_cast<size_t>(f[0])], v[static_cast<size_t>(f[1])], v[static_cast<size_t>(f[2])]};
        zelmesh_mesh_add_triangle(mesh, c, tag, nullptr);
    }
}

} // namespace

// Parameter names are lowercased, their separators are folded into single underscores, and leading
// and trailing separators are dropped. So "  _max/number of threads_ " becomes
// max_number_of_threads and "a.-b" becomes a_b, while "h.min" becomes hmin.
TEST(ZelmeshTetra, NamesAreNormalised)
{
    struct Case {
        const char* text;
        const char* key;
    };
    for (const Case c : {Case{"Max Size", "max_size"}, Case{"max-size", "max_size"}, Case{"MAX__SIZE", "max_size"},
                         Case{"h.min", "hmin"}, Case{"  _max/number of threads_ ", "max_number_of_threads"},
                         Case{"a.-b", "a_b"}})
        EXPECT_EQ(brelm::normalizeParamText(c.text), c.key) << c.text;
}

TEST(ZelmeshTetra, ParameterTable)
{
    RecordingContext context;
    struct Case {
        bool hpc;
        const char* name;
        const char* value;
        zelmesh_status_t status;
    };
    // verbose accepts 10 and refuses 10.5, 11 and -1, and debug accepts an empty value. metric and
    // optimisation accept only known words, and a thread count of 3e10 is refused. The last row
    // goes through the hpc setter.
    const Case cases[] = {
        {false, "Max Size", "5", ZELMESH_STATUS_OK},     {false, "min_edge_length", "0.5", ZELMESH_STATUS_OK},
        {false, "volume-gradation", "1.2", ZELMESH_STATUS_OK}, {false, "target quality", "0.4", ZELMESH_STATUS_OK},
        {false, "verbose", "10", ZELMESH_STATUS_OK},     {false, "verbose", "10.5", ZELMESH_STATUS_BAD_CALL},
        {false, "verbose", "11", ZELMESH_STATUS_BAD_CALL}, {false, "verbose", "-1", ZELMESH_STATUS_BAD_CALL},
        {false, "debug", "", ZELMESH_STATUS_OK},         {false, "metric", "Anisotropic", ZELMESH_STATUS_OK},
        {false, "metric", "other", ZELMESH_STATUS_BAD_CALL}, {false, "optimisation", "maybe", ZELMESH_STATUS_BAD_CALL},
        {false, "no_such_setting", "1", ZELMESH_STATUS_BAD_CALL}, {false, "threads", "3e10", ZELMESH_STATUS_BAD_CALL},
        {false, "components", "outside components", ZELMESH_STATUS_OK}, {true, "optimization level", "Strong", ZELMESH_STATUS_OK},
    };
    for (const Case& c : cases) {
        // A new session per row so no row sees another's settings; the row chooses the plain or
        // the hpc constructor and setter.
        SessionPtr session(c.hpc ? tetra_hpc_session_new(context.get()) : tetra_session_new(context.get()));
        EXPECT_EQ((c.hpc ? tetra_hpc_set_param : tetra_set_param)(session.get(), c.name, c.value), c.status)
            << c.name << "=" << c.value;
    }
    SessionPtr session(tetra_session_new(context.get()));
    zelmesh_tetra_session_t& s = *session;
    tetra_set_param(&s, "Max Size", "5");
    EXPECT_EQ(s.parameters.maxElementSize, 5.0);
    // Text values such as the components choice are stored normalised, like names.
    tetra_set_param(&s, "components", "Outside-Components");
    EXPECT_EQ(s.components, "outside_components");
    // internal_points drives two fields together: off gives zero iterations and no internal
    // points, and on gives one iteration and turns them back on.
    tetra_set_param(&s, "internal_points", "off");
    EXPECT_EQ(s.parameters.maxIterations, 0);
    EXPECT_FALSE(s.parameters.useInternalPoints);
    tetra_set_param(&s, "internal_points", "on");
    EXPECT_EQ(s.parameters.maxIterations, 1);
    EXPECT_TRUE(s.parameters.useInternalPoints);
    // The key is accepted on a plain session but leaves the hpc-only flag unset.
    EXPECT_EQ(tetra_set_param(&s, "optimise_worst_elements", "yes"), ZELMESH_STATUS_OK);
    EXPECT_FALSE(s.hpcWorstElementOptimisation);
    // allow_non_manifold, followed by split_overconstrained_edges set to no, leaves non-conformal
    // output allowed.
    tetra_set_param(&s, "allow_non_manifold", "yes");
    EXPECT_EQ(tetra_set_param(&s, "split_overconstrained_edges", "no"), ZELMESH_STATUS_OK);
    EXPECT_TRUE(s.parameters.allowNonConformal);
    // On a plain session a thread count of 0 is kept, while negative subdomain and layer counts
    // are clamped to 0.
    tetra_set_param(&s, "MAX_NUMBER_OF_THREADS", "0");
    EXPECT_EQ(s.parameters.numThreads, 0);
    tetra_set_param(&s, "number_of_subdomains", "-3");
    EXPECT_EQ(s.subdomainCount, 0);
    tetra_set_param(&s, "volume_proximity_layers", "-3");
    EXPECT_EQ(s.volumeProximityLayers, 0.0);

    // The hpc setter treats the same 0 differently: it stores one thread and turns parallel mode
    // off.
    SessionPtr hpc(tetra_hpc_session_new(context.get()));
    EXPECT_EQ(tetra_hpc_set_param(hpc.get(), "MAX_NUMBER_OF_THREADS", "0"), ZELMESH_STATUS_OK);
    EXPECT_EQ(hpc->parameters.numThreads, 1);
    EXPECT_FALSE(hpc->parameters.enableParallel);
    // On the hpc session, surface optimisation also enables repair.
    tetra_hpc_set_param(hpc.get(), "surface optimisation", "yes");
    EXPECT_TRUE(hpc->hpcSurfaceOptimisation);
    EXPECT_TRUE(hpc->parameters.enableRepair);
    EXPECT_EQ(tetra_set_param(nullptr, "h", "1"), ZELMESH_STATUS_BAD_CALL);
}

// A callback map handed to a session sets the element size to the callback's value. The minimum
// stays 0.1, while the maximum is 10 for size 2 but 40 for size 20.
TEST(ZelmeshTetra, SizeMapSettingsAndCallbackAverage)
{
    RecordingContext context;
    MeshPtr mesh = cubeSurface(context.get());
    struct Case {
        zelmesh_sizemap_callback_t callback;
        double size, minSize, maxSize;
    };
    for (const Case c : {Case{sizeTwo, 2.0, 0.1, 10.0}, Case{sizeTwenty, 20.0, 0.1, 40.0}}) {
        SessionPtr session(tetra_session_new(context.get()));
        zelmesh_sizemap_t* sizemap = zelmesh_sizemap_new(mesh.get(), 4, c.callback);
        ASSERT_EQ(tetra_set_sizemap(session.get(), sizemap), ZELMESH_STATUS_OK);
        EXPECT_EQ(session->parameters.elementSize, c.size);
        EXPECT_EQ(session->parameters.minElementSize, c.minSize);
        EXPECT_EQ(session->parameters.maxElementSize, c.maxSize);
        // The test deletes each map itself once the session has read it.
        zelmesh_sizemap_delete(sizemap);
    }
    SessionPtr session(tetra_session_new(context.get()));
    zelmesh_sizemap_t* sizemap = zelmesh_sizemap_new(nullptr, 4, nullptr);
    // A map without a callback still passes its gradation to the session; handing over null
    // afterwards succeeds and leaves 1.7 in place.
    zelmesh_sizemap_set_param(sizemap, "gradation", "1.7");
    tetra_set_sizemap(session.get(), sizemap);
    EXPECT_EQ(session->parameters.growthRate, 1.7);
    EXPECT_EQ(tetra_set_sizemap(session.get(), nullptr), ZELMESH_STATUS_OK);
    EXPECT_EQ(session->parameters.growthRate, 1.7);
    zelmesh_sizemap_delete(sizemap);
}

// The output pointers are preset to a non-null address so the test can see that each getter
// overwrites them. A fresh session has no mesh, which is reported as a failure, but a missing size
// map is not an error. Once a volume mesh is set, it is the mesh returned.
TEST(ZelmeshTetra, MeshAndSizeMapOfAFreshSession)
{
    RecordingContext context;
    SessionPtr session(tetra_session_new(context.get()));
    zelmesh_mesh_t* mesh = reinterpret_cast<zelmesh_mesh_t*>(&context);
    EXPECT_EQ(tetra_get_mesh(session.get(), &mesh), ZELMESH_STATUS_INTERNAL_FAILURE);
    EXPECT_EQ(mesh, nullptr);
    zelmesh_sizemap_t* sizemap = reinterpret_cast<zelmesh_sizemap_t*>(&context);
    EXPECT_EQ(tetra_get_sizemap(session.get(), &sizemap), ZELMESH_STATUS_OK);
    EXPECT_EQ(sizemap, nullptr);
    MeshPtr volume = cubeSurface(context.get());
    tetra_set_volume_mesh(session.get(), volume.get());
    EXPECT_EQ(tetra_get_mesh(session.get(), &mesh), ZELMESH_STATUS_OK);
    EXPECT_EQ(mesh, volume.get());
    EXPECT_EQ(tetra_set_surface_mesh(session.get(), nullptr), ZELMESH_STATUS_BAD_CALL);
}

// Tags vertex 1 with 11 and edge 1 with 21 on the cube surface, then meshes the inside with sizes
// between 0.1 and 1. The result must give a single code-5 success message, tetrahedra filling
// volume 1, and both tags present on the output.
TEST(ZelmeshTetra, FillsAClosedCubeAndCarriesItsTags)
{
    RecordingContext context;
    MeshPtr surface = cubeSurface(context.get());
    const int32_t vertexTag = 11;
    ASSERT_EQ(mesh_set_vertex_tag(surface.get(), 1, &vertexTag), ZELMESH_STATUS_OK);
    int32_t edges = 0;
    ASSERT_EQ(mesh_get_edge_count(surface.get(), &edges), ZELMESH_STATUS_OK);
    int32_t ends[2];
    ASSERT_EQ(mesh_get_edge_vertices(surface.get(), 1, ends), ZELMESH_STATUS_OK);
    const int32_t edgeTag = 21;
    ASSERT_EQ(mesh_set_edge_tag(surface.get(), 1, &edgeTag), ZELMESH_STATUS_OK);
    // The end points of the tagged edge, used below to check that its pieces stay on its line.
    double a[3], b[3];
    mesh_get_vertex_coordinates(surface.get(), ends[0], a);
    mesh_get_vertex_coordinates(surface.get(), ends[1], b);

    SessionPtr session(tetra_session_new(context.get()));
    tetra_set_param(session.get(), "h", "0.5");
    tetra_set_param(session.get(), "hmin", "0.1");
    tetra_set_param(session.get(), "hmax", "1");
    ASSERT_EQ(tetra_set_surface_mesh(session.get(), surface.get()), ZELMESH_STATUS_OK);
    // Cleared here so the code-5 check sees only messages from the computation.
    context.messages().clear();
    ASSERT_EQ(tetra_compute(session.get()), ZELMESH_STATUS_OK);
    EXPECT_EQ(context.texts(5), std::vector<std::string>{"zelmesh_tetra_compute: generation successful"});
    zelmesh_mesh_t* output = nullptr;
    ASSERT_EQ(tetra_get_mesh(session.get(), &output), ZELMESH_STATUS_OK);
    int32_t tetrahedra = 0;
    double volume = 0;
    zelmesh_mesh_get_statistics(output, nullptr, nullptr, &tetrahedra, &volume, nullptr);
    EXPECT_GT(tetrahedra, 0);
    EXPECT_NEAR(volume, 1.0, 1e-6);

    // The corner tagged 11 and the edge tagged 21 keep their tags on the output.
    BrelmMesh* engine = brelm::unwrap_zelmesh_mesh(output);
    bool cornerTagged = false;
    // cornerTagged takes its value from the last node carrying tag 11, and that node must sit at
    // the origin.
    for (const BrelmMeshNode* node : engine->getNodes())
        if (node && node->getCadTag() == 11) {
            cornerTagged = node->getPosition().getX() == 0 && node->getPosition().getY() == 0 &&
                           node->getPosition().getZ() == 0;
        }
    EXPECT_TRUE(cornerTagged);
    int tagged = 0;
    for (const BrelmMeshEdge* edge : engine->getEdges()) {
        if (!edge || edge->getBoundaryId() != 21)
            continue;
        ++tagged;
        for (const BrelmMeshNode* end : {engine->getNode(edge->getNode1Id()), engine->getNode(edge->getNode2Id())}) {
            // Every piece lies on the input edge's line.
            const BrelmPoint3D p = end->getPosition();
            // Cross product of p - a with b - a; its squared length is zero only when p lies on
            // the line through a and b.
            const double cross[3] = {(p.getY() - a[1]) * (b[2] - a[2]) - (p.getZ() - a[2]) * (b[1] - a[1]),
                                     (p.getZ() - a[2]) * (b[0] - a[0]) - (p.getX() - a[0]) * (b[2] - a[2]),
                                     (p.getX() - a[0]) * (b[1] - a[1]) - (p.getY() - a[1]) * (b[0] - a[0])};
            EXPECT_NEAR(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2], 0.0, 1e-12);
        }
    }
    EXPECT_GE(tagged, 1);
    int32_t kind = 0, first = 0, second = 0;
    // The edge tag is also registered on the output as a composite tag of kind 1.
    EXPECT_EQ(zelmesh_mesh_get_composite_tag(output, 21, &kind, &first, &second), ZELMESH_STATUS_OK);
    EXPECT_EQ(kind, 1);

    // A second run replaces the output.
    ASSERT_EQ(zelmesh_tetra_compute_mesh(session.get()), ZELMESH_STATUS_OK);
    zelmesh_mesh_t* again = nullptr;
    tetra_get_mesh(session.get(), &again);
    EXPECT_NE(again, nullptr);
    zelmesh_sizemap_t* sizemap = nullptr;
    ASSERT_EQ(tetra_get_sizemap(session.get(), &sizemap), ZELMESH_STATUS_OK);
    ASSERT_NE(sizemap, nullptr);
    EXPECT_EQ(sizemap->parameters.elementSize, 0.5);
    EXPECT_EQ(sizemap->mesh, again);
    zelmesh_sizemap_delete(sizemap);
}

// Each row sets up one invalid or interrupted run and checks the status along with the last
// message's code and text; refusals report code 3 and the interruption code 4. Without a surface,
// the missing input is reported even when the octree is off, so that check comes first. A triangle
// mesh given as the volume is refused by the hpc path.
TEST(ZelmeshTetra, RefusalsAndInterruption)
{
    RecordingContext context;
    MeshPtr surface = cubeSurface(context.get());
    struct Case {
        const char* name;
        bool hpc, giveSurface, giveVolume, noOctree, interrupt;
        zelmesh_status_t status;
        int code;
        const char* text;
    };
    const Case cases[] = {
        {"volume on tetra", false, true, true, false, false, ZELMESH_STATUS_BAD_CALL, 3,
         "zelmesh_tetra_compute does not accept precomputed volume mesh in strict mode"},
        {"no surface", false, false, false, false, false, ZELMESH_STATUS_BAD_CALL, 3,
         "zelmesh_tetra_compute requires input surface mesh in strict mode"},
        {"octree off", false, true, false, true, false, ZELMESH_STATUS_REFUSED, 3,
         "zelmesh_tetra_compute strict mode requires octree path"},
        {"octree off without surface", false, false, false, true, false, ZELMESH_STATUS_BAD_CALL, 3,
         "zelmesh_tetra_compute requires input surface mesh in strict mode"},
        {"interrupted", false, true, false, false, true, ZELMESH_STATUS_INTERRUPTED, 4,
         "zelmesh_tetra_compute interrupted before generation"},
        {"hpc triangles as volume", true, false, true, false, false, ZELMESH_STATUS_BAD_CALL, 3,
         "zelmesh_tetra_hpc_mesh requires tetrahedral volume mesh input"},
    };
    for (const Case& c : cases) {
        SessionPtr session(c.hpc ? tetra_hpc_session_new(context.get()) : tetra_session_new(context.get()));
        if (c.giveSurface)
            tetra_set_surface_mesh(session.get(), surface.get());
        if (c.giveVolume)
            tetra_set_volume_mesh(session.get(), surface.get());
        if (c.noOctree)
            tetra_set_param(session.get(), "use_octree", "no");
        if (c.interrupt)
            tetra_set_interrupt_callback(session.get(), alwaysStop, nullptr);
        // Cleared per row so back() and size() refer to this run alone.
        context.messages().clear();
        EXPECT_EQ((c.hpc ? tetra_hpc_mesh : tetra_compute)(session.get()), c.status) << c.name;
        ASSERT_FALSE(context.messages().empty()) << c.name;
        EXPECT_EQ(context.messages().back().code, c.code) << c.name;
        EXPECT_EQ(context.messages().back().text, c.text) << c.name;
        // An interrupted run reports one message and never creates a generator.
        if (c.interrupt) {
            EXPECT_EQ(context.messages().size(), 1u);
            EXPECT_EQ(session->generator, nullptr);
        }
    }
    EXPECT_EQ(tetra_compute(nullptr), ZELMESH_STATUS_BAD_CALL);
}

// Two tetrahedra sharing the face v1 v2 v3 make up the given volume. With optimisation off, the
// hpc run copies it unchanged into a new output mesh, with one code-5 message and no code-6
// timing. By default it writes one code-6 timing line whose follow-up time is zero.
TEST(ZelmeshTetra, HpcKeepsOrOptimisesAGivenVolume)
{
    RecordingContext context;
    MeshPtr volume = newMesh(context.get());
    const auto v = addVertices(volume.get(), {{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}, {{0, 0, 1}}, {{1, 1, 1}}});
    const int32_t t1[4] = {v[0], v[1], v[2], v[3]};
    const int32_t t2[4] = {v[1], v[2], v[3], v[4]};
    zelmesh_mesh_add_tetra(volume.get(), t1, 2, nullptr);
    zelmesh_mesh_add_tetra(volume.get(), t2, 2, nullptr);

    SessionPtr keep(tetra_hpc_session_new(context.get()));
    tetra_hpc_set_volume_mesh(keep.get(), volume.get());
    tetra_hpc_set_param(keep.get(), "optimisation", "no");
    context.messages().clear();
    ASSERT_EQ(tetra_hpc_mesh(keep.get()), ZELMESH_STATUS_OK);
    EXPECT_EQ(context.texts(6).size(), 0u);
    EXPECT_EQ(context.texts(5),
              std::vector<std::string>{"zelmesh_tetra_hpc_mesh: optimisation=no kept existing volume mesh unchanged"});
    zelmesh_mesh_t* copy = nullptr;
    tetra_hpc_get_mesh(keep.get(), &copy);
    // The output is a distinct mesh, not the one passed in.
    ASSERT_NE(copy, volume.get());
    EXPECT_EQ(zelmesh_mesh_get_element_count(copy), 2);

    SessionPtr optimise(tetra_hpc_session_new(context.get()));
    tetra_hpc_set_volume_mesh(optimise.get(), volume.get());
    context.messages().clear();
    ASSERT_EQ(tetra_hpc_mesh(optimise.get()), ZELMESH_STATUS_OK);
    ASSERT_EQ(context.texts(6).size(), 1u);
    EXPECT_EQ(context.texts(6)[0].rfind("zelmesh_tetra_hpc_timing: base_optimize=", 0), 0u);
    EXPECT_NE(context.texts(6)[0].find(" followup=0.000000 "), std::string::npos);
}

// The cube [0,3]^3 encloses the cube [1,2]^3, so selecting outside components keeps only the outer
// 12 of the 24 triangles and logs that count. Null comes back both for the value all and when no
// component is dropped, as with two cubes side by side.
TEST(ZelmeshTetra, OutsideComponentsDropAnEnclosedSkin)
{
    RecordingContext context;
    MeshPtr surface = newMesh(context.get());
    addCube(surface.get(), 0, 3, 1);
    addCube(surface.get(), 1, 2, 2);
    MeshPtr selected(brelm::selectOutsideComponents(surface.get(), "outside_components", context.get()));
    ASSERT_NE(selected, nullptr);
    int32_t count = 0;
    zelmesh_mesh_get_triangle_count(selected.get(), &count);
    EXPECT_EQ(count, 12);
    EXPECT_EQ(context.texts(5).back(), "zelmesh_tetra_hpc_mesh: components=outside_components kept 12 surface "
                                       "elements from 24");
    EXPECT_EQ(brelm::selectOutsideComponents(surface.get(), "all", context.get()), nullptr);

    // Side by side, neither encloses the other: the whole surface stays.
    MeshPtr apart = newMesh(context.get());
    addCube(apart.get(), 0, 1, 1);
    addCube(apart.get(), 2, 3, 1);
    EXPECT_EQ(brelm::selectOutsideComponents(apart.get(), "outside_components", context.get()), nullptr);
}

} // namespace test_ZelmeshTetra_cpp
