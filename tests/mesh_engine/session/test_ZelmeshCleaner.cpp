// Session interface: cleaner sessions (parameters, the fix and its weld pass, the check's
// issue lists and their getters).
#include "ZelmeshSessionsInternal.h"
#include "ZelmeshTestSupport.h"

#include <functional>

namespace test_ZelmeshCleaner_cpp {

using namespace zelmesh_test;

namespace {

// Lets std::unique_ptr free a cleaner session through cleaner_session_delete, so each session is
// released when its test scope ends, including after a failed ASSERT returns early.
struct CleanerDeleter {
    void operator()(zelmesh_cleaner_session_t* s) const { cleaner_session_delete(s); }
};
using CleanerPtr = std::unique_ptr<zelmesh_cleaner_session_t, CleanerDeleter>;

// Interrupt callback that sets the flag to 1 on every poll, so a fix or check it is installed on
// is told to stop at its first poll; the OK status only reports that the callback itself ran.
zelmesh_status_t alwaysStop(int32_t* flag, void*)
{
    *flag = 1;
    return ZELMESH_STATUS_OK;
}

// A mesh whose nodes are created in order and whose triangles are given by 1-based node
// positions.
MeshPtr triangles(zelmesh_context_t* context, const std::vector<std::array<double, 3>>& points,
                  const std::vector<std::array<int, 3>>& faces, std::vector<int32_t>* ids = nullptr)
{
    // Nodes are added in the order given, and v holds their ids in that same order.
    MeshPtr mesh = newMesh(context);
    const auto v = addVertices(mesh.get(), points);
    for (const auto& f : faces) {
        // Face positions are 1-based: face {1, 3, 4} uses v[0], v[2] and v[3]. Each triangle gets
        // tag 1, and its new id is not kept.
        const int32_t c[3] = {v[static_cast<size_t>(f[0] - 1)], v[static_cast<size_t>(f[1] - 1)],
                              v[static_cast<size_t>(f[2] - 1)]};
        zelmesh_mesh_add_triangle(mesh.get(), c, 1, nullptr);
    }
    // The node ids are handed back only when the caller asks, so tests can compare against real
    // ids rather than positions.
    if (ids)
        *ids = v;
    return mesh;
}

// Reads one issue list through its count and item getters. Items are fetched at indices 1 to n, so
// a count of 2 gives item(s, 1) and item(s, 2). A failed getter is only recorded by EXPECT, and
// the loop still pushes a value for it, so the result always has n entries.
std::vector<int32_t> list(zelmesh_cleaner_session_t* s, zelmesh_status_t (*count)(zelmesh_cleaner_session_t*, int32_t*),
                          zelmesh_status_t (*item)(zelmesh_cleaner_session_t*, int32_t, int32_t*))
{
    int32_t n = 0;
    EXPECT_EQ(count(s, &n), ZELMESH_STATUS_OK);
    std::vector<int32_t> out;
    for (int32_t i = 1; i <= n; ++i) {
        int32_t value = 0;
        EXPECT_EQ(item(s, i, &value), ZELMESH_STATUS_OK);
        out.push_back(value);
    }
    return out;
}

} // namespace

// Each case uses a fresh session with no context, so no case can see another's settings. The table
// shows that names ignore case, that passes are truncated and kept in 1 to 4 ("9" gives 4, "2.9"
// gives 2), and that a zero size or distance turns its feature off. It also shows that "/" marks a
// relative gap, and that rejected values leave the field as it was built.
TEST(ZelmeshCleaner, ParameterTable)
{
    struct Case {
        const char* name;
        const char* value;
        zelmesh_status_t status;
        // Predicate over the session's fields after the call. For rejected values it checks the
        // untouched default, for example freeBoundGap 0 or verboseLevel 0.
        std::function<bool(const zelmesh_cleaner_session_t&)> holds;
    };
    const Case cases[] = {
        {"NUMBER_OF_PASSES", "0", ZELMESH_STATUS_OK, [](auto& s) { return s.passes == 1; }},
        {"number_of_passes", "9", ZELMESH_STATUS_OK, [](auto& s) { return s.passes == 4; }},
        {"number_of_passes", "2.9", ZELMESH_STATUS_OK, [](auto& s) { return s.passes == 2; }},
        {"smoothing_iterations", "-3", ZELMESH_STATUS_OK, [](auto& s) { return s.smoothingIterations == 0; }},
        {"min_hole_size", "0", ZELMESH_STATUS_OK, [](auto& s) { return !s.fillHoles && s.holeSize == 0; }},
        {"hole_size", "0", ZELMESH_STATUS_OK, [](auto& s) { return !s.fillHoles; }},
        {"duplicate_tolerance", "0", ZELMESH_STATUS_OK, [](auto& s) { return s.removeDuplicates; }},
        {"overlap_distance", "0", ZELMESH_STATUS_OK, [](auto& s) { return !s.removeDuplicates; }},
        {"max_free_bound_gap", "/2", ZELMESH_STATUS_OK, [](auto& s) { return s.freeBoundGap == 2 && s.gapIsRelative; }},
        {"max_free_bound_gap", "/x", ZELMESH_STATUS_BAD_CALL, [](auto& s) { return s.freeBoundGap == 0; }},
        {"tags", "modify", ZELMESH_STATUS_BAD_CALL, [](auto& s) { return s.respectTags; }},
        {"topology", "Modify", ZELMESH_STATUS_OK, [](auto& s) { return !s.respectTopology; }},
        {"topology", "respect", ZELMESH_STATUS_OK, [](auto& s) { return s.respectTopology; }},
        {"use_default_settings_for", "FLUID", ZELMESH_STATUS_OK,
         [](auto& s) { return s.smoothing && s.smoothingIterations == 3 && s.smoothingFactor == 0.15; }},
        {"use_default_settings_for", "anything", ZELMESH_STATUS_OK, [](auto& s) { return !s.smoothing; }},
        {"verbose", "yes", ZELMESH_STATUS_OK, [](auto& s) { return s.verboseLevel == 1; }},
        {"verbose", "loud", ZELMESH_STATUS_BAD_CALL, [](auto& s) { return s.verboseLevel == 0; }},
        {"project_free_bounds", "on", ZELMESH_STATUS_OK, [](auto& s) { return s.closeFreeBounds && s.mergeEnabled; }},
        {"resolution_length", "0", ZELMESH_STATUS_OK, [](auto& s) { return !s.mergeEnabled; }},
        {"tolerance_displacement", "1e-9", ZELMESH_STATUS_OK, [](auto& s) { return s.displacementLimit == 1e-6; }},
        {"no_such_parameter", "1", ZELMESH_STATUS_BAD_CALL, [](auto&) { return true; }},
    };
    for (const Case& c : cases) {
        CleanerPtr session(cleaner_session_new(nullptr));
        // Set beforehand so the check below can see it cleared: an accepted value resets checked
        // to false, and a rejected one leaves it true.
        session->checked = true;
        EXPECT_EQ(cleaner_set_param(session.get(), c.name, c.value), c.status) << c.name << "=" << c.value;
        EXPECT_TRUE(c.holds(*session)) << c.name << "=" << c.value;
        EXPECT_EQ(session->checked, c.status != ZELMESH_STATUS_OK) << c.name;
    }
}

// Nodes 1 and 2 lie 0.4 apart, which is inside the 0.5 tolerance. The first node is kept and moved
// to (0 + 0.4) / 2 = 0.2, the second is removed, and the node count drops from 4 to 3. The
// triangles used one node each, so afterwards every triangle must name the kept id.
TEST(ZelmeshCleaner, WeldMovesTheKeptNodeToTheMidpoint)
{
    RecordingContext context;
    std::vector<int32_t> ids;
    MeshPtr mesh = triangles(context.get(), {{{0, 0, 0}}, {{0.4, 0, 0}}, {{0, 3, 0}}, {{3, 0, 0}}},
                             {{{1, 3, 4}}, {{2, 4, 3}}}, &ids);
    BrelmMesh* engine = brelm::unwrap_zelmesh_mesh(mesh.get());
    // The return value is the number of nodes merged away, here the single pair.
    EXPECT_EQ(brelm::weldCloseNodes(engine, 0.5), 1);
    EXPECT_EQ(engine->getNodeCount(), 3);
    EXPECT_EQ(engine->getNode(ids[0])->getPosition().getX(), 0.2);
    EXPECT_EQ(engine->getNode(ids[1]), nullptr);
    for (const BrelmMeshElement* element : engine->getElements())
        EXPECT_EQ(element->getNodeIds()[0] == ids[0] || element->getNodeIds()[1] == ids[0] ||
                      element->getNodeIds()[2] == ids[0],
                  true);
}

// A fix without a surface mesh is a BAD_CALL. Once a mesh is set, the fix repairs it in place:
// cleaner_get_mesh hands back the same handle, all 12 cube triangles remain, and triangle 3 still
// carries tag 1.
TEST(ZelmeshCleaner, FixReportsCompletionAndKeepsTags)
{
    RecordingContext context;
    MeshPtr cube = cubeSurface(context.get());
    CleanerPtr session(cleaner_session_new(context.get()));
    EXPECT_EQ(cleaner_fix(session.get()), ZELMESH_STATUS_BAD_CALL);
    ASSERT_EQ(cleaner_set_surface_mesh(session.get(), cube.get()), ZELMESH_STATUS_OK);
    cleaner_set_param(session.get(), "topology", "respect");
    // Cleared after setup so the fix's own message is the only one recorded; it comes with code 3.
    context.messages().clear();
    ASSERT_EQ(cleaner_fix(session.get()), ZELMESH_STATUS_OK);
    ASSERT_EQ(context.messages().size(), 1u);
    EXPECT_EQ(context.messages()[0].code, 3);
    EXPECT_EQ(context.messages()[0].text, "zelmesh_cleaner_fix: repair passes completed");
    int32_t count = 0;
    zelmesh_mesh_get_triangle_count(cube.get(), &count);
    EXPECT_EQ(count, 12);
    int32_t tag = 0;
    mesh_get_triangle_tag(cube.get(), 3, &tag);
    EXPECT_EQ(tag, 1);
    zelmesh_mesh_t* same = nullptr;
    cleaner_get_mesh(session.get(), &same);
    EXPECT_EQ(same, cube.get());

    // Interrupted at once: nothing runs.
    cleaner_set_interrupt_callback(session.get(), alwaysStop, nullptr);
    // Cleared so back() is the interrupt message. Fix and check both poll before doing any work,
    // so each returns INTERRUPTED with its own text.
    context.messages().clear();
    EXPECT_EQ(zelmesh_cleaner_fix(session.get()), ZELMESH_STATUS_INTERRUPTED);
    EXPECT_EQ(context.messages().back().text, "zelmesh_cleaner_fix: interrupted before pass");
    EXPECT_EQ(zelmesh_cleaner_check(session.get()), ZELMESH_STATUS_INTERRUPTED);
    EXPECT_EQ(context.messages().back().text, "zelmesh_cleaner_check: interrupted");
}

// The five points are a unit square's corners plus an apex above its centre. The cases contrast a
// pair of triangles with matching orientation, a pair whose shared edge 1-3 runs the same way in
// both, and three triangles on edge 1-3. Each case also checks the out-of-range read and that no
// bad shapes are found.
TEST(ZelmeshCleaner, IssueListsOfSmallCases)
{
    RecordingContext context;
    const std::vector<std::array<double, 3>> square = {{{0, 0, 0}}, {{1, 0, 0}}, {{1, 1, 0}}, {{0, 1, 0}}, {{0.5, 0.5, 1}}};
    struct Case {
        const char* name;
        std::vector<std::array<int, 3>> faces;
        // Expected sizes of the FreeEdge, Inter, Overlap and Inter_1d lists, in that order.
        size_t freeEdge, inter, overlap, inter1d;
    };
    const Case cases[] = {
        {"consistent pair", {{{1, 2, 3}}, {{1, 3, 4}}}, 2, 0, 0, 0},
        {"flipped pair", {{{1, 2, 3}}, {{1, 4, 3}}}, 2, 2, 0, 1},
        {"three on one edge", {{{1, 2, 3}}, {{1, 3, 4}}, {{1, 3, 5}}}, 3, 0, 3, 1},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> ids;
        MeshPtr mesh = triangles(context.get(), square, c.faces, &ids);
        CleanerPtr session(cleaner_session_new(context.get()));
        cleaner_set_surface_mesh(session.get(), mesh.get());
        EXPECT_EQ(list(session.get(), cleaner_mesh_get_FreeEdge_count, cleaner_mesh_get_FreeEdge).size(), c.freeEdge) << c.name;
        EXPECT_EQ(list(session.get(), cleaner_mesh_get_Inter_count, cleaner_mesh_get_Inter).size(), c.inter) << c.name;
        EXPECT_EQ(list(session.get(), cleaner_mesh_get_Overlap_count, cleaner_mesh_get_Overlap).size(), c.overlap) << c.name;
        const auto groups = list(session.get(), cleaner_mesh_get_Inter_1d_count, cleaner_mesh_get_Inter_1d_array);
        EXPECT_EQ(groups.size(), c.inter1d) << c.name;
        if (!groups.empty()) {
            // The first Inter_1d entry is the smaller of the ids at positions 1 and 3, the two
            // ends of the edge that the triangles share.
            EXPECT_EQ(groups[0], std::min(ids[0], ids[2])) << c.name;
        }
        int32_t value = 0;
        // An index past the list's end is not an error: the getter returns OK and writes -1.
        EXPECT_EQ(cleaner_mesh_get_FreeEdge(session.get(), 99, &value), ZELMESH_STATUS_OK);
        EXPECT_EQ(value, -1);
        EXPECT_TRUE(list(session.get(), cleaner_mesh_get_BadShape_count, cleaner_mesh_get_BadShape).empty());
    }
}

// Two nodes on the x axis at a and b are checked with the merge distance set to 1. Pairs 0.2 and
// 0.8 apart form one group, and the pair 1.5 apart forms none. The node at x = b never becomes
// groups[0], which holds the first node's id. Each node lies in a different triangle, so NearTri
// lists both of them.
TEST(ZelmeshCleaner, CloseNodesAcrossCellsAndSmallFaces)
{
    RecordingContext context;
    struct Case {
        double a, b;
        size_t groups;
    };
    for (const Case c : {Case{0.4, 0.6, 1}, Case{0.6, 1.4, 1}, Case{0.0, 1.5, 0}}) {
        std::vector<int32_t> ids;
        MeshPtr mesh = triangles(context.get(), {{{c.a, 0, 0}}, {{c.b, 0, 0}}, {{5, 5, 0}}, {{5, 0, 5}}},
                                 {{{1, 3, 4}}, {{2, 4, 3}}}, &ids);
        CleanerPtr session(cleaner_session_new(context.get()));
        cleaner_set_surface_mesh(session.get(), mesh.get());
        cleaner_set_param(session.get(), "merge_tolerance", "1");
        const auto groups = list(session.get(), cleaner_mesh_get_PointFixable_count, cleaner_mesh_get_PointFixable_array);
        EXPECT_EQ(groups.size(), c.groups) << c.a << " " << c.b;
        if (c.groups) {
            EXPECT_EQ(groups[0], ids[0]);
            // Only checked when a group exists, since both triangles are reported only through the
            // close pair.
            EXPECT_EQ(list(session.get(), cleaner_mesh_get_NearTri_count, cleaner_mesh_get_NearTri).size(), 2u);
        }
    }
    // Three nodes in one cell: three pairs.
    MeshPtr three = triangles(context.get(), {{{0, 0, 0}}, {{0.1, 0, 0}}, {{0.2, 0, 0}}, {{5, 5, 5}}}, {{{1, 2, 4}}});
    CleanerPtr session(cleaner_session_new(context.get()));
    cleaner_set_surface_mesh(session.get(), three.get());
    cleaner_set_param(session.get(), "tolerance", "1");
    int32_t count = 0;
    cleaner_mesh_get_PointFixable_count(session.get(), &count);
    // Pairs are counted, not groups: 0, 0.1 and 0.2 are all within 1 of each other, giving 3
    // pairs.
    EXPECT_EQ(count, 3);
    // The triangle (0,0,0) (0.1,0,0) (5,5,5) is long and thin but not small; a collapsed one is.
    cleaner_mesh_get_SmallTri_count(session.get(), &count);
    EXPECT_EQ(count, 0);
    // The triangle's area is half of |(0.1,0,0) × (5,5,5)| = 0.5 · 0.707 ≈ 0.354, which is below
    // 100, so it is now counted as small.
    cleaner_set_param(session.get(), "min_face_area", "100");
    cleaner_mesh_get_SmallTri_count(session.get(), &count);
    EXPECT_EQ(count, 1);
    context.messages().clear();
    // Check returns OK even when it finds issues; the outcome shows only in the message text.
    EXPECT_EQ(cleaner_check(session.get()), ZELMESH_STATUS_OK);
    EXPECT_EQ(context.messages().back().text, "zelmesh_cleaner_check: issues detected");
    // A null session is rejected before the output is touched.
    EXPECT_EQ(cleaner_mesh_get_SmallTri_count(nullptr, &count), ZELMESH_STATUS_BAD_CALL);
}

} // namespace test_ZelmeshCleaner_cpp
