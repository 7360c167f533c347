// The face adapter over CAD callbacks, the tiny-edge preprocessing and the conversion of
// a cad object's faces into adapters, with their messages.
#include "CadFaceAdapter.h"
#include "ZelsurfTestSupport.h"

#include <cmath>

namespace test_CadFaceAdapter_cpp {

using namespace zelsurf_test;
using brelm::BrelmCadEdgeSample;
using brelm::BrelmCadFaceAdapter;
using brelm::BrelmCadFaceParamRange;

namespace {

// Holds what the latest callback saw: `calls` counts every call, but each call overwrites the six
// flags, so they describe only the most recent evaluation.
struct SurfaceProbe {
    int calls = 0;
    bool du = false, dv = false, duu = false, dvv = false, duv = false, point = false;
};

// Records which output buffers the adapter passed in and returns 0, which counts as success. It
// writes only `dv`, whose x is set to the incoming u, so a test can check both that `dv` was
// copied back and which u reached the callback.
int probeSurface(const double uv[2], double xyz[3], double du[3], double dv[3], double duu[3], double dvv[3],
                 double duv[3], void* userData)
{
    auto* probe = static_cast<SurfaceProbe*>(userData);
    ++probe->calls;
    probe->point = xyz != nullptr;
    probe->du = du != nullptr;
    probe->dv = dv != nullptr;
    probe->duu = duu != nullptr;
    probe->dvv = dvv != nullptr;
    probe->duv = duv != nullptr;
    if (dv) {
        dv[0] = uv[0];
        dv[1] = 2.0;
        dv[2] = 3.0;
    }
    return 0;
}

// Fails for every input by returning nonzero, so tests can see how the adapter, the preprocessing
// and the conversion react when surface evaluation fails.
int failingSurface(const double*, double*, double*, double*, double*, double*, double*, void*)
{
    return 1;
}

// Builds an edge over t in [0, 1] that is evaluated through `segmentCurve`. Only the segment's
// address is stored as user data, so the segment must outlive the returned edge.
BrelmCadEdgeSample lineEdge(int id, Segment* segment, bool internal = false)
{
    BrelmCadEdgeSample edge;
    edge.id = id;
    edge.tmin = 0.0;
    edge.tmax = 1.0;
    edge.curve = &segmentCurve;
    edge.userData = segment;
    edge.internal = internal;
    return edge;
}

using Loops = std::vector<std::vector<BrelmMeshGeomFaceInterface::BoundaryEdgeSample>>;

} // namespace

// Asking for `dv` alone still makes one callback that receives both first-derivative buffers
// together. The callback gets no point and no second-derivative buffers, and the caller's `dv`
// comes back with x 0.5, the u that was passed in.
TEST(CadFaceAdapter, EvaluateAsksForFirstDerivativesTogetherAndWritesOnlyWhatWasAsked)
{
    SurfaceProbe probe;
    // The face has id 3 and no edges, and its parameter range is [0, 1] in both u and v.
    BrelmCadFaceAdapter adapter(3, &probeSurface, &probe, {}, BrelmCadFaceParamRange{0, 1, 0, 1});
    BrelmVector3D dv;
    BrelmPoint3D untouched(7, 7, 7);
    adapter.evaluate(0.5, 0.25, nullptr, nullptr, &dv, nullptr, nullptr, nullptr);
    EXPECT_EQ(probe.calls, 1);
    EXPECT_TRUE(probe.du);
    EXPECT_TRUE(probe.dv);
    EXPECT_FALSE(probe.point);
    EXPECT_FALSE(probe.duu || probe.dvv || probe.duv);
    EXPECT_EQ(dv.x(), 0.5);
    EXPECT_EQ(dv.z(), 3.0);
    BrelmVector3D duv;
    // Asking for the point and `duv` makes the callback receive all three second-derivative
    // buffers, but no first-derivative buffers.
    adapter.evaluate(0.5, 0.25, &untouched, nullptr, nullptr, nullptr, nullptr, &duv);
    EXPECT_TRUE(probe.duu && probe.dvv && probe.duv);
    EXPECT_FALSE(probe.du);
    EXPECT_EQ(untouched.getX(), 0.0); // the callback wrote no point: zero
    EXPECT_EQ(adapter.getFaceId(), 3);
    // With no surface type given, the adapter reports `Unknown` and is not periodic in u.
    EXPECT_EQ(adapter.getSurfaceType(), BrelmMeshGeomFaceInterface::Unknown);
    EXPECT_FALSE(adapter.isUPeriodic());

    BrelmPoint3D point(1, 1, 1);
    // When the callback fails, the requested point is reset to zero even though it held (1, 1, 1)
    // before the call.
    BrelmCadFaceAdapter failing(1, &failingSurface, nullptr, {}, BrelmCadFaceParamRange{0, 1, 0, 1});
    failing.evaluate(0.1, 0.1, &point, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(point.getX(), 0.0);
    // When the callback is null, the point keeps its previous value (1, 1, 1) instead of being
    // zeroed.
    BrelmCadFaceAdapter none(1, nullptr, nullptr, {}, BrelmCadFaceParamRange{0, 1, 0, 1});
    point = BrelmPoint3D(1, 1, 1);
    none.evaluate(0.1, 0.1, &point, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(point.getX(), 1.0);
}

// The range is u in [0, 2] and v in [-1, 1]. A u of 5e-11 past umax is still accepted, while 2e-10
// past it is rejected, so the margin lies between these two values. A NaN u is rejected.
TEST(CadFaceAdapter, InsideTestHasATenthNanoMargin)
{
    BrelmCadFaceAdapter adapter(1, &planeSurface, nullptr, {}, BrelmCadFaceParamRange{0, 2, -1, 1});
    double a = 0, b = 0;
    adapter.getParameterRangeU(a, b);
    EXPECT_EQ(b, 2.0);
    adapter.getParameterRangeV(a, b);
    EXPECT_EQ(a, -1.0);
    EXPECT_TRUE(adapter.isInsideParameterSpace(2.0 + 5e-11, -1.0));
    EXPECT_FALSE(adapter.isInsideParameterSpace(2.0 + 2e-10, -1.0));
    EXPECT_FALSE(adapter.isInsideParameterSpace(NAN, 0.0));
}

// Edge 9 runs inside the square and edge 5 is internal. Edge 3 carries one discretization sample,
// and edge 4 has no curve at all.
TEST(CadFaceAdapter, OneLoopInTheCallersEdgeOrder)
{
    std::vector<Segment> sides = squareSides();
    Segment hole{{0.4, 0.4}, {0.6, 0.4}};
    std::vector<BrelmCadEdgeSample> edges = {lineEdge(1, &sides[0]), lineEdge(9, &hole), lineEdge(2, &sides[1]),
                                             lineEdge(5, &hole, true)};
    BrelmCadEdgeSample sampled = lineEdge(3, &sides[2]);
    sampled.samples.push_back(brelm::CadDiscretizationSample{0.5, 0.25, 0.75, 0, 0, 0, 0});
    sampled.hasDiscretization = true;
    edges.push_back(sampled);
    BrelmCadEdgeSample bare;
    bare.id = 4;
    edges.push_back(bare);
    BrelmCadFaceAdapter adapter(1, &planeSurface, nullptr, edges, BrelmCadFaceParamRange{0, 1, 0, 1});
    // The internal edge does not count as a bounding edge, and the five remaining edges form one
    // loop.
    EXPECT_EQ(adapter.getLoopCount(), 1);

    struct Case {
        int samples;
        size_t points;
    };
    // A sample count of 0 or -3 both give 11 points on an edge sampled from its curve. A count of
    // 4 gives 5 points, that is, the count plus one, with both ends included.
    for (const Case& c : {Case{0, 11}, Case{-3, 11}, Case{4, 5}}) {
        // The vector starts with two entries and comes back with one, so the call replaces
        // whatever the caller passed in.
        Loops loops(2);
        ASSERT_TRUE(adapter.getBoundaryEdgeLoops(loops, c.samples, 0.0)) << c.samples;
        ASSERT_EQ(loops.size(), 1u);
        const auto& loop = loops[0];
        ASSERT_EQ(loop.size(), 5u);
        std::vector<int> ids;
        for (const auto& record : loop)
            ids.push_back(record.edgeId);
        // Edges stay in the order the caller gave them, including edge 9 inside the square. Only
        // the internal edge 5 is dropped.
        EXPECT_EQ(ids, (std::vector<int>{1, 9, 2, 3, 4}));
        EXPECT_EQ(loop[0].uvPoints.size(), c.points) << c.samples;
        // The last sample lands exactly on the curve end, at tmax = 1, and its uv x is 1.0.
        EXPECT_EQ(loop[0].parameters.back(), 1.0);
        EXPECT_EQ(loop[0].uvPoints.back().getX(), 1.0);
        // An edge with a discretization uses only its own samples, here one point at t = 0.5,
        // whatever sample count was requested.
        EXPECT_EQ(loop[3].uvPoints.size(), 1u);
        EXPECT_EQ(loop[3].parameters[0], 0.5);
        // An edge with no curve stays in the loop but contributes no points.
        EXPECT_TRUE(loop[4].uvPoints.empty());
        EXPECT_EQ(loop[0].startVertexId, 0);
    }
}

// After the internal edge 3 is dropped, only two bounding edges remain, which is fewer than three.
TEST(CadFaceAdapter, FewerThanThreeBoundingEdgesGiveNoLoop)
{
    std::vector<Segment> sides = squareSides();
    BrelmCadFaceAdapter adapter(1, &planeSurface, nullptr,
                                {lineEdge(1, &sides[0]), lineEdge(2, &sides[1]), lineEdge(3, &sides[2], true)},
                                BrelmCadFaceParamRange{0, 1, 0, 1});
    // `getLoopCount` still reports one loop even though the loop cannot be built.
    EXPECT_EQ(adapter.getLoopCount(), 1);
    Loops loops(3);
    // On failure the call returns false and leaves the caller's three entries in place.
    EXPECT_FALSE(adapter.getBoundaryEdgeLoops(loops, 4, 0.0));
    EXPECT_EQ(loops.size(), 3u);
    // A face whose only edge is internal has no loop at all.
    BrelmCadFaceAdapter empty(1, &planeSurface, nullptr, {lineEdge(3, &sides[2], true)}, BrelmCadFaceParamRange{});
    EXPECT_EQ(empty.getLoopCount(), 0);
    // A copy keeps every edge, including the internal one.
    BrelmCadFaceAdapter copy = adapter;
    EXPECT_EQ(copy.edges().size(), 3u);
}

// ---- Tiny edges ------------------------------------------------------------------------

namespace {

// A square of side 1 whose second corner is cut by a tiny edge of length `tiny`.
std::vector<Segment> squareWithTinyEdge(double tiny)
{
    // The second segment joins the end of the shortened bottom side to the start of the right
    // side. Once numbered by `edgesOf`, it has id 2 and is the tiny edge.
    return {{{0, 0}, {1 - tiny, 0}}, {{1 - tiny, 0}, {1, tiny}}, {{1, tiny}, {1, 1}}, {{1, 1}, {0, 1}}, {{0, 1}, {0, 0}}};
}

// Numbers the edges 1 to n in the order of the segments. Each edge stores the address of its
// segment, so the segment vector must not be resized while the edges are in use.
std::vector<BrelmCadEdgeSample> edgesOf(std::vector<Segment>& segments)
{
    std::vector<BrelmCadEdgeSample> edges;
    for (size_t i = 0; i < segments.size(); ++i)
        edges.push_back(lineEdge(static_cast<int>(i) + 1, &segments[i]));
    return edges;
}

} // namespace

// The chord of segment (0,0)-(3,4) is computed from the curve ends through the plane, which gives
// length 5.
TEST(CadEdgePreprocessing, ChordFromSamplesOrCurveEnds)
{
    Segment s{{0, 0}, {3, 4}};
    BrelmCadEdgeSample edge = lineEdge(1, &s);
    brelm::CadEdgeChord chord;
    ASSERT_TRUE(brelm::computeCadEdgeChord(edge, &planeSurface, nullptr, chord));
    EXPECT_EQ(chord.length, 5.0);
    edge.samples = {brelm::CadDiscretizationSample{0, 0, 0, 0, 0, 0, 0}}; // one sample: the curve is used
    ASSERT_TRUE(brelm::computeCadEdgeChord(edge, &planeSurface, nullptr, chord));
    EXPECT_EQ(chord.length, 5.0);
    // With two samples, the chord runs between the samples instead of the curve ends, so its
    // length becomes 1.
    edge.samples.push_back(brelm::CadDiscretizationSample{1, 0, 1, 0, 0, 0, 0});
    ASSERT_TRUE(brelm::computeCadEdgeChord(edge, &planeSurface, nullptr, chord));
    EXPECT_EQ(chord.length, 1.0);
    // A null surface makes the call fail and marks the chord invalid.
    EXPECT_FALSE(brelm::computeCadEdgeChord(edge, nullptr, nullptr, chord));
    EXPECT_FALSE(chord.valid);
    BrelmCadEdgeSample bare;
    // An edge with no curve and no samples cannot give a chord. A surface that fails also makes
    // the call fail.
    EXPECT_FALSE(brelm::computeCadEdgeChord(bare, &planeSurface, nullptr, chord));
    EXPECT_FALSE(brelm::computeCadEdgeChord(edge, &failingSurface, nullptr, chord));
}

// With no parameter set, the tiny length is the absolute value 1e-6. The value "0.01r" is read as
// a fraction of the diagonal over the chords: for the unit square this is 0.01 * sqrt 2, about
// 0.0141.
TEST(CadEdgePreprocessing, RelativeTinyLengthUsesTheDiagonalOfTheChords)
{
    SessionPtr session(zelsurf_session_new(nullptr));
    std::vector<Segment> sides = squareSides();
    std::vector<BrelmCadEdgeSample> edges = edgesOf(sides);
    std::vector<brelm::CadEdgeChord> chords(edges.size());
    for (size_t i = 0; i < edges.size(); ++i)
        brelm::computeCadEdgeChord(edges[i], &planeSurface, nullptr, chords[i]);
    EXPECT_EQ(brelm::tinyEdgeLength(session.get(), chords), 1e-6);
    zelsurf_set_param(session.get(), "tiny_edge_length", "0.01r");
    EXPECT_DOUBLE_EQ(brelm::tinyEdgeLength(session.get(), chords), 0.01 * std::sqrt(2.0));
    // A null session gives 0. The chords of the unit square enclose an area of 1.
    EXPECT_EQ(brelm::tinyEdgeLength(nullptr, chords), 0.0);
    EXPECT_DOUBLE_EQ(brelm::chordPolygonArea(chords), 1.0);
}

// Each case sets some session parameters, builds the square with a tiny edge of length `tiny`, and
// checks the message codes, the number of edges left and the last message.
TEST(CadEdgePreprocessing, MessagesAndCleanupTable)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> parameters;
        double tiny;
        std::vector<int> codes;
        size_t edgesLeft;
        std::string lastText;
    };
    const std::string head = "zelmesh_zelsurf_compute: tiny CAD edge ";
    // With a tiny value of 1e-7, the default threshold of 1e-6 flags the tiny edge. Code 5341 is
    // the summary of close edges; 8041 means the tiny edge was removed and 8042 means it was left.
    // `remove_tiny_uv_edges` with a value that is not a boolean does not request cleanup. Setting
    // `process_3d_topology` to NO adds one 5342 message per close pair, and `optimise_tiny_edges`
    // set to 1 also leads to removal. With a tiny value of 1e-3 nothing is flagged, and a
    // threshold of 0 switches detection off even for an edge of 1e-9.
    const std::vector<Case> cases = {
        {"cleanup asked", {{"remove_tiny_edges", "yes"}}, 1e-7, {5341, 8041}, 4,
         head + "has been removed during CAD preprocessing\n"},
        {"no cleanup", {}, 1e-7, {5341, 8042}, 5,
         head + "was left in the CAD because tiny-edge cleanup was not requested\n"},
        {"cleanup text not a boolean", {{"remove_tiny_uv_edges", "maybe"}}, 1e-7, {5341, 8042}, 5,
         head + "was left in the CAD because tiny-edge cleanup was not requested\n"},
        {"close pairs reported", {{"process_3d_topology", "NO"}, {"optimise_tiny_edges", "1"}}, 1e-7,
         {5341, 5342, 5342, 8041}, 4, head + "has been removed during CAD preprocessing\n"},
        {"nothing tiny", {{"remove_tiny_edges", "yes"}}, 1e-3, {}, 5, ""},
        {"zero length switches it off", {{"remove_tiny_edges", "yes"}, {"tiny_edge_length", "0"}}, 1e-9, {}, 5, ""},
    };
    for (const Case& c : cases) {
        MessageLog log;
        SessionPtr session(zelsurf_session_new(log.context()));
        for (const auto& p : c.parameters)
            zelsurf_set_param(session.get(), p.first, p.second);
        std::vector<Segment> segments = squareWithTinyEdge(c.tiny);
        std::vector<BrelmCadEdgeSample> edges = edgesOf(segments);
        brelm::preprocessCadFaceEdges(session.get(), 12, &planeSurface, nullptr, edges);
        EXPECT_EQ(log.codes(), c.codes) << c.name;
        EXPECT_EQ(edges.size(), c.edgesLeft) << c.name;
        // Only cases that expect a text are checked here. The last message carries face id 12 with
        // kind 5, and the first message is the 5341 summary.
        if (!c.lastText.empty() && !log.all().empty()) {
            EXPECT_EQ(log.all().back().text, c.lastText) << c.name;
            EXPECT_EQ(log.all().back().integers, std::vector<int32_t>{12}) << c.name;
            EXPECT_EQ(log.all().back().kind, 5) << c.name;
            EXPECT_EQ(log.all().back().sender, "zelmesh_zelsurf_compute") << c.name;
            EXPECT_EQ(log.all().front().text,
                      "zelmesh_zelsurf_compute: CAD face contains adjacent and very close CAD edges\n");
        }
        // Cleanup removes exactly the tiny edge, whose id is 2.
        if (std::string(c.name) == "cleanup asked")
            for (const auto& e : edges)
                EXPECT_NE(e.id, 2);
    }
}

// Setting `discard_input_topology` to No also produces one 5342 message per pair. The pairs are
// the tiny edge with each neighbour, (1, 2) and (2, 3).
TEST(CadEdgePreprocessing, ClosePairMessageCarriesIdsAndPosition)
{
    MessageLog log;
    SessionPtr session(zelsurf_session_new(log.context()));
    zelsurf_set_param(session.get(), "discard_input_topology", "No");
    std::vector<Segment> segments = squareWithTinyEdge(1e-7);
    std::vector<BrelmCadEdgeSample> edges = edgesOf(segments);
    brelm::preprocessCadFaceEdges(session.get(), 12, &planeSurface, nullptr, edges);
    const auto pairs = log.withCode(5342);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].text, "zelmesh_zelsurf_compute: CAD edges with ids 1 and 2 on CAD face 12 are adjacent and very "
                             "close around (1, 0, 0)\n");
    EXPECT_EQ(pairs[0].integers, (std::vector<int32_t>{12, 1, 2}));
    ASSERT_EQ(pairs[0].reals.size(), 3u);
    // The first real value is the shared corner of edges 1 and 2, at x = 1 - 1e-7. The message
    // text rounds this to (1, 0, 0).
    EXPECT_DOUBLE_EQ(pairs[0].reals[0], 1.0 - 1e-7);
    EXPECT_EQ(pairs[1].integers, (std::vector<int32_t>{12, 2, 3}));
}

// Cleanup is refused in two cases, and each refusal is reported as 8042 with its reason while
// every edge is kept.
TEST(CadEdgePreprocessing, CleanupNeverLeavesFewerThanThreeEdges)
{
    const std::string head = "zelmesh_zelsurf_compute: tiny CAD edge was left in the CAD because cleanup would ";
    {
        MessageLog log;
        SessionPtr session(zelsurf_session_new(log.context()));
        zelsurf_set_param(session.get(), "remove_tiny_edges", "true");
        // This is a triangle with one tiny side, so removing that side would leave only two edges.
        std::vector<Segment> segments = {{{0, 0}, {1, 0}}, {{1, 0}, {1, 1e-7}}, {{1, 1e-7}, {0, 0}}};
        std::vector<BrelmCadEdgeSample> edges = edgesOf(segments);
        brelm::preprocessCadFaceEdges(session.get(), 4, &planeSurface, nullptr, edges);
        EXPECT_EQ(log.codes(), (std::vector<int>{5341, 8042}));
        EXPECT_EQ(log.all().back().text, head + "leave fewer than three boundary edges on the face\n");
        EXPECT_EQ(edges.size(), 3u);
    }
    {
        MessageLog log;
        SessionPtr session(zelsurf_session_new(log.context()));
        zelsurf_set_param(session.get(), "remove_tiny_edges", "true");
        // A threshold of 10 exceeds every unit side, which makes all four edges tiny.
        zelsurf_set_param(session.get(), "tiny_edge_length", "10");
        std::vector<Segment> segments = squareSides();
        std::vector<BrelmCadEdgeSample> edges = edgesOf(segments);
        brelm::preprocessCadFaceEdges(session.get(), 4, &planeSurface, nullptr, edges);
        EXPECT_EQ(log.codes(), (std::vector<int>{5341, 8042}));
        EXPECT_EQ(log.all().back().text, head + "remove every boundary edge on the face\n");
        EXPECT_EQ(edges.size(), 4u);
    }
}

TEST(CadEdgePreprocessing, SmallFacesAreOptimisedOutOnlyOnRequest)
{
    // A right triangle of legs a: area a * a / 2 = 1e-6.
    const double a = std::sqrt(2e-6);
    // The legs are about 1.41e-3 long and the hypotenuse is 2e-3.
    std::vector<Segment> segments = {{{0, 0}, {a, 0}}, {{a, 0}, {0, a}}, {{0, a}, {0, 0}}};
    std::vector<BrelmCadEdgeSample> edges = edgesOf(segments);
    struct Case {
        const char* optimise;
        const char* length;
        bool out;
    };
    // The face is optimised out only when `optimise_tiny_edges` is on and the length is 0.002. It
    // is kept at 0.0005, when the switch is off, and when the length is 0.
    for (const Case& c : {Case{"yes", "0.002", true}, Case{"yes", "0.0005", false}, Case{"no", "0.002", false},
                          Case{"yes", "0", false}}) {
        SessionPtr session(zelsurf_session_new(nullptr));
        zelsurf_set_param(session.get(), "optimise_tiny_edges", c.optimise);
        zelsurf_set_param(session.get(), "tiny_edge_length", c.length);
        EXPECT_EQ(brelm::isCadFaceOptimisedOut(session.get(), &planeSurface, nullptr, edges), c.out)
            << c.optimise << ' ' << c.length;
    }
    SessionPtr session(zelsurf_session_new(nullptr));
    zelsurf_set_param(session.get(), "optimise_tiny_edges", "yes");
    zelsurf_set_param(session.get(), "tiny_edge_length", "0.002");
    // If the surface fails, the face is never optimised out. The same holds for a face left with
    // only two edges.
    EXPECT_FALSE(brelm::isCadFaceOptimisedOut(session.get(), &failingSurface, nullptr, edges));
    edges.pop_back();
    EXPECT_FALSE(brelm::isCadFaceOptimisedOut(session.get(), &planeSurface, nullptr, edges));
}

// ---- Face conversion -------------------------------------------------------------------

namespace {

// Owns the raw adapters that `buildCadFaceAdapters` appends and deletes them at scope exit. `at`
// casts an entry back to `BrelmCadFaceAdapter` so the test can read its edges and ranges.
struct Adapters {
    std::vector<BrelmMeshGeomFaceInterface*> list;
    ~Adapters()
    {
        for (auto* a : list)
            delete a;
    }
    const BrelmCadFaceAdapter& at(size_t i) const { return *static_cast<const BrelmCadFaceAdapter*>(list.at(i)); }
};

// Every curve evaluation fails, so edges built with it give no uv bounds and the range must be
// found without them.
int failingCurve(double, double*, double*, void*)
{
    return 1;
}

// Fails only within 1e-6 of (0.5, 0.5). Everywhere else it maps (u, v) to (u, v, 0).
int centreFailingSurface(const double uv[2], double xyz[3], double*, double*, double*, double*, double*, void*)
{
    if (std::fabs(uv[0] - 0.5) < 1e-6 && std::fabs(uv[1] - 0.5) < 1e-6)
        return 1;
    if (xyz) {
        xyz[0] = uv[0];
        xyz[1] = uv[1];
        xyz[2] = 0.0;
    }
    return 0;
}

// Succeeds at the origin and wherever |u| < 2, and fails elsewhere. It never writes any output.
int originOnlySurface(const double uv[2], double*, double*, double*, double*, double*, double*, void*)
{
    return uv[0] == 0.0 && uv[1] == 0.0 ? 0 : (std::fabs(uv[0]) < 2.0 ? 0 : 1);
}

} // namespace

// A face whose three edges are all internal is discarded with code 8002 and its id 1. The call
// returns false because no adapter was made.
TEST(CadFaceConversion, DiscardedFacesAreReportedAndSkipped)
{
    MessageLog log;
    CadPtr cad(cad_new(nullptr));
    std::vector<Segment> sides = squareSides();
    cad_face_t* internalOnly = cad_face_new(cad.get(), 1, &planeSurface, nullptr);
    for (int i = 0; i < 3; ++i)
        cad_edge_set_property(cad_edge_new(internalOnly, i + 1, 0, 1, &segmentCurve, &sides[i]), 1);
    SessionPtr session(zelsurf_session_new(log.context()));
    Adapters adapters;
    EXPECT_FALSE(brelm::buildCadFaceAdapters(session.get(), cad.get(), adapters.list, 8));
    ASSERT_EQ(log.all().size(), 1u);
    EXPECT_EQ(log.all()[0].code, 8002);
    EXPECT_EQ(log.all()[0].text, "zelmesh_zelsurf_compute: CAD face was discarded because a valid boundary definition "
                                 "could not be recovered\n");
    EXPECT_EQ(log.all()[0].integers, std::vector<int32_t>{1});

    // The centre of face 2's derived range is (0.5, 0.5), exactly where its surface fails, so the
    // face is reported with 8001.
    cad_face_t* centreFails = cad_face_new(cad.get(), 2, &centreFailingSurface, nullptr);
    for (int i = 0; i < 4; ++i)
        cad_edge_new(centreFails, i + 1, 0, 1, &segmentCurve, &sides[i]);
    addPlaneFace(cad.get(), 3, sides);
    log.all().clear();
    // This second call converts the whole cad again, so face 1's 8002 is logged again before face
    // 2's 8001. The call succeeds because face 3 converts.
    EXPECT_TRUE(brelm::buildCadFaceAdapters(session.get(), cad.get(), adapters.list, 8));
    EXPECT_EQ(log.codes(), (std::vector<int>{8002, 8001}));
    EXPECT_EQ(log.all()[1].text, "zelmesh_zelsurf_compute: CAD face cannot be meshed because surface evaluation "
                                 "failed on its representative parametric point\n");
    EXPECT_EQ(log.all()[1].integers, std::vector<int32_t>{2});
    ASSERT_EQ(adapters.list.size(), 1u);
    EXPECT_EQ(adapters.at(0).getFaceId(), 3);
    // A null cad makes the call return false.
    EXPECT_FALSE(brelm::buildCadFaceAdapters(session.get(), nullptr, adapters.list, 8));
}

// The edges of the 2 x 1 rectangle span u in [0, 2] and v in [0, 1]. Widening each side by 1% of
// its span plus 1e-10 gives u in [-0.02 - 1e-10, 2.02 + 1e-10] and v in [-0.01 - 1e-10, 1.01 +
// 1e-10].
TEST(CadFaceConversion, DerivedRangesAreWidenedByOnePercent)
{
    CadPtr cad(cad_new(nullptr));
    std::vector<Segment> wide = {{{0, 0}, {2, 0}}, {{2, 0}, {2, 1}}, {{2, 1}, {0, 1}}, {{0, 1}, {0, 0}}};
    addPlaneFace(cad.get(), 1, wide);
    cad_face_t* given = addPlaneFace(cad.get(), 2, wide);
    const double degenerate[2] = {3.0, 3.0};
    // Face 2's given range has umin equal to umax, so it is ignored and the range is derived from
    // the edges, giving the same result as face 1.
    cad_face_set_surface_parametric_range(given, degenerate, degenerate); // umin = umax: derived
    cad_face_t* ranged = addPlaneFace(cad.get(), 3, wide);
    const double u[2] = {-5.0, 5.0};
    const double v[2] = {-4.0, 4.0};
    // Face 3's given range is valid, so it is kept exactly as given, without widening.
    cad_face_set_surface_parametric_range(ranged, u, v);
    cad_face_t* noCurve = cad_face_new(cad.get(), 4, &planeSurface, nullptr);
    cad_face_t* onlyOrigin = cad_face_new(cad.get(), 5, &originOnlySurface, nullptr);
    for (int i = 0; i < 4; ++i) {
        // Faces 4 and 5 have curves that always fail and so give no edge bounds. They fall back to
        // [-1, 1] widened by 1% of 2, which gives [-1.02 - 1e-10, 1.02 + 1e-10].
        cad_edge_new(noCurve, i + 1, 0, 1, &failingCurve, nullptr);
        cad_edge_new(onlyOrigin, i + 1, 0, 1, &failingCurve, nullptr);
    }
    SessionPtr session(zelsurf_session_new(nullptr));
    Adapters adapters;
    ASSERT_TRUE(brelm::buildCadFaceAdapters(session.get(), cad.get(), adapters.list, 0));
    ASSERT_EQ(adapters.list.size(), 5u);
    struct Range {
        double umin, umax, vmin, vmax;
    };
    const std::vector<Range> expected = {
        {-0.02 - 1e-10, 2.02 + 1e-10, -0.01 - 1e-10, 1.01 + 1e-10},
        {-0.02 - 1e-10, 2.02 + 1e-10, -0.01 - 1e-10, 1.01 + 1e-10},
        {-5.0, 5.0, -4.0, 4.0},
        {-1.02 - 1e-10, 1.02 + 1e-10, -1.02 - 1e-10, 1.02 + 1e-10},
        {-1.02 - 1e-10, 1.02 + 1e-10, -1.02 - 1e-10, 1.02 + 1e-10},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        double a = 0, b = 0, c = 0, d = 0;
        adapters.at(i).getParameterRangeU(a, b);
        adapters.at(i).getParameterRangeV(c, d);
        EXPECT_DOUBLE_EQ(a, expected[i].umin) << i;
        EXPECT_DOUBLE_EQ(b, expected[i].umax) << i;
        EXPECT_DOUBLE_EQ(c, expected[i].vmin) << i;
        EXPECT_DOUBLE_EQ(d, expected[i].vmax) << i;
    }
}

TEST(CadFaceConversion, FailingSurfaceAtTheOriginGivesTheUnitRange)
{
    CadPtr cad(cad_new(nullptr));
    cad_face_t* face = cad_face_new(cad.get(), 1, &centreFailingSurface, nullptr);
    for (int i = 0; i < 4; ++i)
        cad_edge_new(face, i + 1, 0, 1, &failingCurve, nullptr);
    // The surface succeeds at (0, 0), so the range is [-1.02, 1.02]; its centre (0, 0) evaluates.
    SessionPtr session(zelsurf_session_new(nullptr));
    Adapters adapters;
    ASSERT_TRUE(brelm::buildCadFaceAdapters(session.get(), cad.get(), adapters.list, 8));
    CadPtr failing(cad_new(nullptr));
    cad_face_t* f2 = cad_face_new(failing.get(), 1, &failingSurface, nullptr);
    for (int i = 0; i < 4; ++i)
        cad_edge_new(f2, i + 1, 0, 1, &failingCurve, nullptr);
    MessageLog log;
    SessionPtr logged(zelsurf_session_new(log.context()));
    Adapters none;
    // No face converts, so the call returns false.
    EXPECT_FALSE(brelm::buildCadFaceAdapters(logged.get(), failing.get(), none.list, 8));
    EXPECT_EQ(log.codes(), std::vector<int>{8001}); // [-0.01, 1.01]: its centre fails too
}

TEST(CadFaceConversion, DiscretisationsAreCopiedOrReportedWhenTooShortToRequire)
{
    MessageLog log;
    CadPtr cad(cad_new(nullptr));
    std::vector<Segment> sides = squareSides();
    cad_face_t* face = cad_face_new(cad.get(), 1, &planeSurface, nullptr);
    std::vector<cad_edge_t*> edges;
    for (int i = 0; i < 4; ++i)
        edges.push_back(cad_edge_new(face, 10 + i, 0, 1, &segmentCurve, &sides[i]));
    // Edge 10 gets one vertex and property 1, which marks it as required. Edge 11 gets one vertex
    // at t = 0.5 with uv (1, 0.5) and is not required.
    dcad_t* dcad = dcad_new(cad.get());
    dcad_edge_discretization_t* required = nullptr;
    dcad_get_edge_discretization(dcad, edges[0], &required);
    dcad_edge_discretization_set_vertex_count(required, 1);
    dcad_edge_discretization_set_property(required, 1);
    dcad_edge_discretization_t* kept = nullptr;
    dcad_get_edge_discretization(dcad, edges[1], &kept);
    dcad_edge_discretization_set_vertex_count(kept, 1);
    const double uv[2] = {1.0, 0.5};
    dcad_edge_discretization_set_vertex_coordinates(kept, 0, 0.5, uv, nullptr);
    SessionPtr session(zelsurf_session_new(log.context()));
    Adapters adapters;
    ASSERT_TRUE(brelm::buildCadFaceAdapters(session.get(), cad.get(), adapters.list, 8));
    // The required edge with fewer than two points is reported with 8004 and its id 10. The
    // discretization is then dropped, so the edge falls back to its curve.
    ASSERT_EQ(log.all().size(), 1u);
    EXPECT_EQ(log.all()[0].code, 8004);
    EXPECT_EQ(log.all()[0].text, "zelmesh_zelsurf_compute: required CAD edge discretization cannot be respected with "
                                 "fewer than two support points\n");
    EXPECT_EQ(log.all()[0].integers, std::vector<int32_t>{10});
    const auto& copied = adapters.at(0).edges();
    EXPECT_TRUE(copied[0].samples.empty());
    EXPECT_FALSE(copied[0].hasDiscretization);
    // The edge that is not required keeps its single sample. In the loop this sample alone gives
    // its one point.
    ASSERT_EQ(copied[1].samples.size(), 1u);
    EXPECT_TRUE(copied[1].hasDiscretization);
    EXPECT_EQ(copied[1].samples[0].v, 0.5);
    Loops loops;
    ASSERT_TRUE(adapters.at(0).getBoundaryEdgeLoops(loops, 8, 0.0));
    EXPECT_EQ(loops[0][0].uvPoints.size(), 9u); // sampled from its curve
    EXPECT_EQ(loops[0][1].uvPoints.size(), 1u);
    // The discretization object is deleted only after the adapters have been built and checked.
    dcad_delete(dcad);
}

} // namespace test_CadFaceAdapter_cpp
