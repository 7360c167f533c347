// Session interface: hexahedral and hybrid placeholders, adaptation, surface optimisation,
// version entries, and the shared parallel loop and hash functors.
#include "BrelmParallelFor.h"
#include "ZelmeshSessionsInternal.h"
#include "ZelmeshTestSupport.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <set>
#include <tuple>

namespace test_ZelmeshOtherSessions_cpp {

using namespace zelmesh_test;

namespace {

// Filled by the session's own callback; it is global because the callback is registered with a
// nullptr user pointer.
std::vector<Recorded> g_sessionMessages;

// Stores each message's code and text in arrival order and returns OK.
zelmesh_status_t recordSession(zelmesh_message_t* message, void*)
{
    int32_t code = 0;
    const char* text = nullptr;
    zelmesh_message_get_code(message, &code);
    zelmesh_message_get_description(message, &text);
    g_sessionMessages.push_back({code, text});
    return ZELMESH_STATUS_OK;
}

} // namespace

// Without a working hexahedral mesher the session builds one box hexahedron over the surface,
// returns REFUSED with a code-3 message, and still offers that box as its result.
TEST(ZelmeshHexa, FallbackHexahedronIsInstalledButRefused)
{
    RecordingContext context;
    MeshPtr square = newMesh(context.get());
    const auto v = addVertices(square.get(), {{{0, 0, 0}}, {{2, 0, 0}}, {{2, 1, 0}}, {{0, 1, 0}}});
    const int32_t t1[3] = {v[0], v[1], v[2]}, t2[3] = {v[0], v[2], v[3]};
    zelmesh_mesh_add_triangle(square.get(), t1, 1, nullptr);
    zelmesh_mesh_add_triangle(square.get(), t2, 1, nullptr);

    zelmesh_hexa_session_t* session = hexa_session_new(context.get());
    zelmesh_mesh_t* out = nullptr;
    // Before any computation there is no mesh to hand out.
    EXPECT_EQ(hexa_get_mesh(session, &out), ZELMESH_STATUS_BAD_CALL);
    EXPECT_EQ(hexa_compute_mesh(session), ZELMESH_STATUS_BAD_CALL); // no surface
    ASSERT_EQ(hexa_set_surface_mesh(session, square.get()), ZELMESH_STATUS_OK);
    // Cleared so that only the compute call's own message is counted.
    context.messages().clear();
    EXPECT_EQ(zelmesh_hexa_compute_volume_mesh(session), ZELMESH_STATUS_REFUSED);
    ASSERT_EQ(context.messages().size(), 1u);
    EXPECT_EQ(context.messages()[0].code, 3);
    EXPECT_EQ(context.messages()[0].text, "zelmesh_hexa_compute_volume_mesh: using bounded compat fallback mesh");
    ASSERT_EQ(hexa_get_mesh(session, &out), ZELMESH_STATUS_OK);
    EXPECT_EQ(zelmesh_mesh_get_vertex_count(out), 8);
    EXPECT_EQ(zelmesh_mesh_get_element_count(out), 1);
    double xyz[3];
    mesh_get_vertex_coordinates(out, 7, xyz);
    // Vertex 7 lies at the square's far corner (2,1) but at z = 0.001, although every surface
    // vertex has z = 0.
    EXPECT_EQ(std::vector<double>(xyz, xyz + 3), (std::vector<double>{2, 1, 0.001}));

    // The placeholder copy outlives the session.
    hexa_session_delete(session);
    EXPECT_EQ(zelmesh_mesh_get_element_count(out), 1);
    // Handing the mesh back is accepted even without a session.
    EXPECT_EQ(hexa_regain_mesh(nullptr, out), ZELMESH_STATUS_OK);
}

// Parameter names are matched without regard to case, and values that fail to parse are refused
// only for parameters that are parsed.
TEST(ZelmeshHexa, Parameters)
{
    // A hexa session can be created without a context.
    zelmesh_hexa_session_t* session = zelmesh_hexa_session_new(nullptr);
    struct Case {
        const char* name;
        const char* value;
        zelmesh_status_t status;
        int level;
    };
    // Setting the level to 1 leaves it at 3, "8" in upper-case spelling sets 8, "x" is refused and
    // keeps 8, and an unparsable min-size is still accepted.
    for (const Case c : {Case{"octree_subdivision_level", "1", ZELMESH_STATUS_OK, 3},
                         Case{"OCTREE_SUBDIVISION_LEVEL", "8", ZELMESH_STATUS_OK, 8},
                         Case{"octree_subdivision_level", "x", ZELMESH_STATUS_BAD_CALL, 8},
                         Case{"min-size", "x", ZELMESH_STATUS_OK, 8}}) {
        EXPECT_EQ(hexa_set_param(session, c.name, c.value), c.status) << c.name;
        EXPECT_EQ(session->octreeSubdivisionLevel, c.level) << c.name;
    }
    EXPECT_EQ(hexa_set_param(session, "min-size", "4"), ZELMESH_STATUS_OK);
    EXPECT_EQ(session->minSize, 0.0);
    EXPECT_EQ(zelmesh_hexa_get_version_major(), 2);
    EXPECT_STREQ(zelmesh_hexa_get_version_ident_string(), "BrelmMesh Zelmesh hexa compat 2.5-7");
    zelmesh_hexa_session_delete(session);
}

// The hybrid session sends its messages only to its own callback, lowercases the element
// generation value, and keeps the surface in its result.
TEST(ZelmeshHybrid, KeepsTheSurfaceAndUsesItsOwnCallback)
{
    RecordingContext context;
    MeshPtr cube = cubeSurface(context.get());
    zelmesh_hybrid_session_t* session = hybrid_session_new(context.get());
    hybrid_set_surface_mesh(session, cube.get());
    g_sessionMessages.clear();
    ASSERT_EQ(hybrid_set_message_callback(session, recordSession, nullptr), ZELMESH_STATUS_OK);
    ASSERT_EQ(hybrid_set_param(session, "element_generation", "Tetra_Dominant"), ZELMESH_STATUS_OK);
    EXPECT_EQ(session->elementGeneration, "tetra_dominant");
    context.messages().clear();
    EXPECT_EQ(hybrid_compute_mesh(session), ZELMESH_STATUS_REFUSED);
    // Once the session callback is set, the context receives nothing.
    EXPECT_TRUE(context.messages().empty());
    ASSERT_EQ(g_sessionMessages.size(), 2u);
    EXPECT_EQ(g_sessionMessages[0].code, 3);
    EXPECT_EQ(g_sessionMessages[1].text, "zelmesh_hybrid_compute_mesh: tetra_dominant currently reuses hexa-dominant compat path");
    zelmesh_mesh_t* out = nullptr;
    ASSERT_EQ(hybrid_get_mesh(session, &out), ZELMESH_STATUS_OK);
    int32_t triangles = 0;
    zelmesh_mesh_get_triangle_count(out, &triangles);
    EXPECT_EQ(triangles, 12);
    EXPECT_EQ(zelmesh_mesh_get_vertex_count(out), 16);
    // The result keeps the cube's 12 triangles and adds one hexahedron (13 elements), and its 8
    // box corners join the 8 surface vertices (16).
    EXPECT_EQ(zelmesh_mesh_get_element_count(out), 13);
    // The test deletes the returned mesh itself, so each get_mesh call hands over a mesh the
    // caller must free.
    zelmesh_mesh_delete(out);

    g_sessionMessages.clear();
    // With the hyphenated spelling only one message arrives, so the second message seen earlier
    // follows the underscore form.
    hybrid_set_param(session, "element_generation", "tetra-dominant");
    hybrid_compute_mesh(session);
    EXPECT_EQ(g_sessionMessages.size(), 1u);
    EXPECT_STREQ(zelmesh_hybrid_hybrid_version_string(), "2.5");
    hybrid_session_delete(session);
}

// Adaptation parses typed parameters strictly, accepts unknown ones, and always leaves a result
// mesh after computing.
TEST(ZelmeshAdapt, ParametersAndComputation)
{
    RecordingContext context;
    zelmesh_adapt_session_t* session = adapt_session_new(context.get());
    struct Case {
        const char* name;
        const char* value;
        zelmesh_status_t status;
    };
    // Numbers and on/off words are checked, while max_memory and unknown names are accepted with
    // any value.
    for (const Case c : {Case{"gradation", "0.5", ZELMESH_STATUS_OK}, Case{"gradation", "abc", ZELMESH_STATUS_BAD_CALL},
                         Case{"enable_quality_control", "Off", ZELMESH_STATUS_OK},
                         Case{"enable_quality_control", "maybe", ZELMESH_STATUS_BAD_CALL},
                         Case{"max_memory", "x", ZELMESH_STATUS_OK}, Case{"unknown", "x", ZELMESH_STATUS_OK}})
        EXPECT_EQ(adapt_set_param(session, c.name, c.value), c.status) << c.name << "=" << c.value;
    EXPECT_EQ(session->parameters.anisotropyThreshold, 1.0);
    EXPECT_FALSE(session->parameters.enableQualityControl);
    // A null session reports INTERNAL_FAILURE as its last status.
    EXPECT_EQ(zelmesh_adapt_get_EXE_status(nullptr), ZELMESH_STATUS_INTERNAL_FAILURE);
    // Computing without a surface mesh is refused.
    EXPECT_EQ(adapt_compute(session), ZELMESH_STATUS_BAD_CALL);

    MeshPtr cube = cubeSurface(context.get());
    adapt_set_surface_mesh(session, cube.get());
    context.messages().clear();
    const zelmesh_status_t status = adapt_compute(session);
    // Either outcome leaves a result; a failed refinement says so in its status.
    ASSERT_TRUE(status == ZELMESH_STATUS_OK || status == ZELMESH_STATUS_INTERNAL_FAILURE);
    EXPECT_EQ(zelmesh_adapt_get_EXE_status(session), status);
    // The first recorded text announces the refinement start whatever the outcome.
    EXPECT_EQ(context.texts(4).front(), "zelmesh_adapt_compute: starting adaptive refinement");
    if (status == ZELMESH_STATUS_INTERNAL_FAILURE) {
        EXPECT_EQ(context.texts(4).back(), "zelmesh_adapt_compute: adaptive refinement failed, returning cloned input mesh");
    }
    EXPECT_GE(session->parameters.maxIterations, 8);
    zelmesh_mesh_t* first = nullptr;
    ASSERT_EQ(adapt_get_mesh(session, &first), ZELMESH_STATUS_OK);
    EXPECT_GE(zelmesh_mesh_get_vertex_count(first), 8);
    zelmesh_sizemap_t* sizemap = nullptr;
    ASSERT_EQ(adapt_get_sizemap(session, &sizemap), ZELMESH_STATUS_OK);
    EXPECT_EQ(sizemap->parameters.elementSize, 1.0);
    adapt_regain_sizemap(session, sizemap);
    adapt_compute(session);
    EXPECT_GE(zelmesh_mesh_get_vertex_count(first), 8); // the earlier copy stays valid
    adapt_regain_mesh(session, first);
    adapt_session_delete(session);
}

// Each compute hands out a fresh copy, so a mesh taken earlier keeps its 12 cube triangles after
// the next compute.
TEST(ZelmeshSurfopt, ResultIsAnIndependentCopy)
{
    RecordingContext context;
    MeshPtr cube = cubeSurface(context.get());
    zelmesh_surfopt_session_t* session = zelmesh_surfopt_session_new(context.get());
    // Computing without a surface mesh is refused.
    EXPECT_EQ(zelmesh_surfopt_compute(session), ZELMESH_STATUS_BAD_CALL);
    zelmesh_surfopt_set_surface_mesh(session, cube.get());
    // The verbose value is stored as given, even when negative.
    EXPECT_EQ(zelmesh_surfopt_set_param(session, "verbose", "-2"), ZELMESH_STATUS_OK);
    EXPECT_EQ(session->verboseLevel, -2);
    EXPECT_EQ(zelmesh_surfopt_set_param(session, "anything", "x"), ZELMESH_STATUS_OK);
    ASSERT_EQ(zelmesh_surfopt_compute(session), ZELMESH_STATUS_OK);
    zelmesh_mesh_t* first = nullptr;
    ASSERT_EQ(zelmesh_surfopt_get_mesh(session, &first), ZELMESH_STATUS_OK);
    ASSERT_EQ(zelmesh_surfopt_compute(session), ZELMESH_STATUS_OK);
    EXPECT_EQ(zelmesh_mesh_get_element_count(first), 12);
    zelmesh_sizemap_t* sizemap = nullptr;
    ASSERT_EQ(zelmesh_surfopt_get_sizemap(session, &sizemap), ZELMESH_STATUS_OK);
    zelmesh_surfopt_regain_sizemap(session, sizemap);
    zelmesh_surfopt_regain_mesh(session, first);
    zelmesh_surfopt_session_delete(session);
    EXPECT_STREQ(cleaner_get_version_ident_string(), "BrelmMesh Zelmesh cleaner compat 2.5-7");
    EXPECT_STREQ(zelmesh_adapt_get_version_ident_string(), "BrelmMesh Zelmesh adapt compat 2.5-7");
    EXPECT_EQ(zelmesh_cleaner_get_version_patch(), 7);
}

// Work is split into chunks of ceil(count / threads) indices per worker, and runs on the calling
// thread when there is one index, no threads, or no work.
TEST(ZelmeshParallelFor, ChunksAndWorkers)
{
    struct Case {
        std::uint64_t count;
        std::int32_t threads;
        std::vector<int> perWorker; // indices each worker number ran
        bool onCaller;
    };
    // 10 on 4 uses chunks of 3, leaving 1 for the last worker; 5 on 4 uses chunks of 2, leaving
    // worker 3 idle; 2 on 8 gives one index to each of the first two workers.
    for (const Case& c : {Case{10, 4, {3, 3, 3, 1}, false}, Case{5, 4, {2, 2, 1, 0}, false},
                          Case{2, 8, {1, 1, 0, 0, 0, 0, 0, 0}, false}, Case{1, 8, {1}, true}, Case{6, 0, {6}, true},
                          Case{6, -2, {6}, true}, Case{0, 4, {}, true}}) {
        std::mutex lock;
        std::vector<int> perWorker(c.perWorker.size(), 0);
        std::set<std::uint64_t> seen;
        bool onCaller = true;
        const auto caller = std::this_thread::get_id();
        // The callback locks the mutex because workers run it concurrently; the set checks that
        // every index in the range was visited.
        brelm::BrelmParallelFor(c.count, c.threads, [&](std::uint64_t index, std::int32_t worker) {
            std::lock_guard<std::mutex> guard(lock);
            seen.insert(index);
            // Worker numbers past the expected list are not counted, so they would show up only as
            // a size mismatch.
            if (static_cast<size_t>(worker) < perWorker.size())
                ++perWorker[static_cast<size_t>(worker)];
            if (std::this_thread::get_id() != caller)
                onCaller = false;
        });
        EXPECT_EQ(seen.size(), c.count);
        EXPECT_EQ(perWorker, c.perWorker) << c.count << " on " << c.threads;
        EXPECT_EQ(onCaller, c.onCaller) << c.count << " on " << c.threads;
    }
}

// The hash functors hash the first element with FNV-1a and fold each further element in with a
// shift-and-add mix.
TEST(ZelmeshHash, FnvCombination)
{
    // FNV-1a over the value's eight bytes, lowest byte first.
    const auto fnv = [](std::uint64_t v) {
        std::uint64_t h = 0xcbf29ce484222325ULL;
        for (int i = 0; i < 8; ++i) {
            h ^= (v >> (8 * i)) & 0xff;
            h *= 0x100000001b3ULL;
        }
        return h;
    };
    const auto combine = [&](std::uint64_t h, std::uint64_t v) {
        return h ^ (fnv(v) + 0x9e3779b9ULL + (h << 6) + (h >> 2));
    };
    // Three zeros hash as the first element's FNV value, with the second and third folded in one
    // after another.
    const std::uint64_t zero = combine(combine(fnv(0), 0), 0);
    EXPECT_EQ(brelm::TripleHash()(std::make_tuple(0LL, 0LL, 0LL)), zero);
    // Swapping the last two elements changes the hash, so the fold depends on element order.
    EXPECT_NE(brelm::TripleHash()(std::make_tuple(1LL, 2LL, 3LL)), brelm::TripleHash()(std::make_tuple(1LL, 3LL, 2LL)));
    // The second element, -7, is converted to its unsigned 64-bit form before it is folded in.
    EXPECT_EQ(brelm::PairCombineHash()(std::make_pair(5LL, -7LL)), combine(fnv(5), static_cast<std::uint64_t>(-7LL)));
}

} // namespace test_ZelmeshOtherSessions_cpp
