/*
 * Runs the collision engine end to end on OCCT shapes. A scene is turned into stats,
 * computeFromShapes or compute runs the broad, mid and fine phases, and results come back as pairs
 * with metrics. The tests cover the fuzzy tolerance of each constructor, candidate counts around
 * the ten-part threshold, each preset's answers on nested, touching and overlapping solids, time
 * budgets, progress callbacks, result ordering, and cache reuse across calls.
 */
#include "CollisionTestSupport.h"

#include <BRepAlgoAPI_Common.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>

#include <gtest/gtest.h>

#include <limits>
#include <thread>

namespace test_collision_engine_cpp {

using namespace collision_test;
using Inspector = OvraCollisionEngineInspector;

namespace {

std::vector<OvraCollisionResult> RunCheck(const OvraCollisionConfig& config, const std::vector<TopoDS_Shape>& shapes,
                                     OvraCollisionMetrics* metrics = nullptr)
{
    // A fresh engine per call, so no cache or index carries over between checks.
    OvraCollisionEngine engine(config, StatsOf(shapes));
    return engine.computeFromShapes(shapes, {}, metrics);
}

// Unit cubes spaced `step` apart along x.
std::vector<TopoDS_Shape> RowOfCubes(int count, double step)
{
    std::vector<TopoDS_Shape> shapes;
    // With a step below 1 the neighbours overlap, with 1 they touch, and above 1 they are apart.
    for (int k = 0; k < count; ++k)
        shapes.push_back(Cube(step * k, 0, 0));
    return shapes;
}

struct PresetCase
{
    const char* name;
    OvraCollisionConfig config;
};

std::vector<PresetCase> AllPresets()
{
    // Five named presets plus three default configs, each with one mid phase changed.
    return {{"fast", OvraCollisionConfig::createFastConfig()},
            {"balanced", OvraCollisionConfig::createBalancedConfig()},
            {"strict", OvraCollisionConfig::createStrictConfig()},
            {"accurate", OvraCollisionConfig::createAccurateConfig()},
            {"visualization", OvraCollisionConfig::createVisualizationConfig()},
            {"face octree", [] {
                 OvraCollisionConfig c;
                 c.midPhase = MidPhaseType::FaceOctree;
                 return c;
             }()},
            {"triangle grid", [] {
                 OvraCollisionConfig c;
                 c.midPhase = MidPhaseType::TriOctree;
                 return c;
             }()},
            {"no mid phase", [] {
                 OvraCollisionConfig c;
                 c.midPhase = MidPhaseType::GJK_EPA;
                 return c;
             }()}};
}

} // namespace

TEST(CollisionEngineTest, FuzzyToleranceOfEachConstructor)
{
    // The default engine uses 0.05, and the constructor that takes a bare value keeps even a
    // negative one.
    EXPECT_DOUBLE_EQ(OvraCollisionEngine().fuzzyTolerance(), 0.05);
    EXPECT_DOUBLE_EQ(OvraCollisionEngine(-2.0).fuzzyTolerance(), -2.0);
    OvraSceneStats stats;
    stats.sceneDiagonal = 1000.0;
    OvraCollisionEngine engine(OvraCollisionConfig(), stats);
    // A default config with a diagonal of 1000 gives 0.1.
    EXPECT_DOUBLE_EQ(engine.fuzzyTolerance(), 0.1);
    OvraCollisionConfig negative;
    negative.fuzzyScale = -1.0;
    engine.setStrategy(negative, stats);
    // A negative scale through setStrategy and a negative value through setFuzzyTolerance both
    // give 0, while the config still stores -1.
    EXPECT_DOUBLE_EQ(engine.fuzzyTolerance(), 0.0);
    engine.setFuzzyTolerance(-3.0);
    EXPECT_DOUBLE_EQ(engine.fuzzyTolerance(), 0.0);
    engine.setFuzzyTolerance(0.25);
    EXPECT_DOUBLE_EQ(engine.fuzzyTolerance(), 0.25);
    EXPECT_DOUBLE_EQ(engine.config().fuzzyScale, -1.0);
    EXPECT_DOUBLE_EQ(engine.sceneStats().sceneDiagonal, 1000.0);
}

TEST(CollisionEngineTest, FewerThanTwoPartsLeaveTheMetricsAlone)
{
    OvraCollisionEngine engine;
    OvraCollisionMetrics metrics;
    metrics.partCount = 42;
    // With fewer than two shapes the result is empty and the caller's metrics keep 42.
    EXPECT_TRUE(engine.computeFromShapes({}, {}, &metrics).empty());
    EXPECT_TRUE(engine.computeFromShapes({Cube(0, 0, 0)}, {}, &metrics).empty());
    EXPECT_EQ(metrics.partCount, 42);
    EXPECT_EQ(engine.lastMetrics().partCount, 0);

    engine.computeFromShapes({Cube(0, 0, 0), Cube(3, 0, 0)});
    EXPECT_EQ(engine.lastMetrics().partCount, 2);
    engine.computeFromShapes({Cube(0, 0, 0)});
    // A run with fewer than two parts leaves lastMetrics from the previous two-part run unchanged.
    EXPECT_EQ(engine.lastMetrics().partCount, 2);
}

TEST(CollisionEngineTest, CandidateCountsAroundTheBroadPhaseThreshold)
{
    struct Row
    {
        int parts;
        double step;
        SpaceIndexType index;
        int candidates;
    };
    // 45 = 10 * 9 / 2 and 55 = 11 * 10 / 2: for the cubes 10 apart, every pair is a candidate and
    // evaluated.
    const Row rows[] = {
        {10, 10.0, SpaceIndexType::UniformGrid, 45}, // ten parts: no broad phase
        {11, 10.0, SpaceIndexType::UniformGrid, 55}, // the grid separates all: every pair
        {11, 10.0, SpaceIndexType::None, 55},
        {11, 10.0, SpaceIndexType::Octree, 55},      // one octree leaf pairs all
        {11, 10.0, SpaceIndexType::RTree, 55},       // one R-tree leaf pairs all
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.parts) + " parts, index " + std::to_string(static_cast<int>(row.index)));
        OvraCollisionConfig config = OvraCollisionConfig::createFastConfig();
        config.spaceIndex = row.index;
        OvraCollisionMetrics metrics;
        RunCheck(config, RowOfCubes(row.parts, row.step), &metrics);
        EXPECT_EQ(metrics.partCount, row.parts);
        EXPECT_EQ(metrics.candidatePairs, row.candidates);
        EXPECT_EQ(metrics.evaluatedPairs, row.candidates);
    }
    // The Morton-ordered hierarchy pairs the overlapping (k, k + 1) and touching (k, k + 2)
    // neighbours only.
    OvraCollisionConfig config = OvraCollisionConfig::createFastConfig();
    config.bvhBuilder = BvhBuilderType::LBVH;
    OvraCollisionMetrics metrics;
    // Step 0.5 gives 10 overlapping (k, k + 1) pairs and 9 touching (k, k + 2) pairs: 19.
    EXPECT_EQ(RunCheck(config, RowOfCubes(11, 0.5), &metrics).size(), 19u);
    EXPECT_EQ(metrics.candidatePairs, 19);
}

TEST(CollisionEngineTest, CubesSharingAFaceIntersectWithoutVolume)
{
    OvraCollisionMetrics metrics;
    const std::vector<OvraCollisionResult> results = RunCheck(OvraCollisionConfig(), {Cube(0, 0, 0), Cube(1, 0, 0)}, &metrics);
    ASSERT_EQ(results.size(), 1u);
    const OvraCollisionResult& r = results[0];
    EXPECT_EQ(r.firstIndex, 0);
    EXPECT_EQ(r.secondIndex, 1);
    EXPECT_EQ(r.state, OvraCollisionResult::Intersect);
    // Touching counts as an intersection with zero distance, zero volume and no overlap shape.
    EXPECT_TRUE(r.withinTolerance);
    EXPECT_NEAR(r.minDistance, 0.0, 1e-9);
    EXPECT_NEAR(r.overlapVolume, 0.0, 1e-9);
    EXPECT_TRUE(r.overlapShape.IsNull());
    EXPECT_EQ(metrics.collisionCount, 1);
    EXPECT_EQ(metrics.kernelFailures, 0);
}

TEST(CollisionEngineTest, FastPresetDecidesFromTheMeshes)
{
    const OvraCollisionConfig fast = OvraCollisionConfig::createFastConfig();
    // The second cube lies flush on x = 1, so the distance and volume are exactly 0.
    std::vector<OvraCollisionResult> results = RunCheck(fast, {Cube(0, 0, 0), Cube(1, 0.2, 0.3)});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].state, OvraCollisionResult::Intersect);
    EXPECT_EQ(results[0].minDistance, 0.0);
    EXPECT_EQ(results[0].overlapVolume, 0.0);

    // Overlapping cubes: the mesh path measures no volume.
    results = RunCheck(fast, {Cube(0, 0, 0), Cube(0.5, 0.5, 0.5)});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].overlapVolume, 0.0);
    EXPECT_TRUE(results[0].overlapShape.IsNull());

    // Cubes 5 apart give nothing.
    EXPECT_TRUE(RunCheck(fast, {Cube(0, 0, 0), Cube(6, 0, 0)}).empty());
}

TEST(CollisionEngineTest, AccuratePresetMeasuresTheCommonPart)
{
    const TopoDS_Shape a = Cube(0, 0, 0, 2.0);
    const TopoDS_Shape b = Cube(1, 1, 1, 2.0);
    const std::vector<OvraCollisionResult> results = RunCheck(OvraCollisionConfig::createAccurateConfig(), {a, b});
    ASSERT_EQ(results.size(), 1u);
    const OvraCollisionResult& r = results[0];
    EXPECT_EQ(r.state, OvraCollisionResult::Intersect);
    // Two 2-cubes offset by 1 on each axis share a unit cube, whose volume is 1.
    EXPECT_NEAR(r.overlapVolume, 1.0, 1e-6);
    ASSERT_FALSE(r.overlapShape.IsNull());
    GProp_GProps props;
    BRepGProp::VolumeProperties(r.overlapShape, props);
    EXPECT_NEAR(props.Mass(), 1.0, 1e-6);
    EXPECT_NEAR(r.minDistance, 0.0, 1e-9);
}

TEST(CollisionEngineTest, ClearPairsCarryTheirDistanceButAreNotReturned)
{
    OvraCollisionConfig config = OvraCollisionConfig::createAccurateConfig();
    config.midPhase = MidPhaseType::GJK_EPA;
    config.fuzzyScale = 0.0;
    const std::vector<TopoDS_Shape> shapes{Cube(0, 0, 0), Cube(1.5, 0, 0)};
    OvraCollisionMetrics metrics;
    // The pair 0.5 apart is evaluated once, yet no collision is counted and nothing is returned.
    EXPECT_TRUE(RunCheck(config, shapes, &metrics).empty());
    EXPECT_EQ(metrics.evaluatedPairs, 1);
    EXPECT_EQ(metrics.collisionCount, 0);
}

TEST(CollisionEngineTest, EveryPresetFindsNestingTouchingAndOverlapAndNothingElse)
{
    PreMesh(Sphere(0, 0, 0, 1)); // warm the kernel's tables
    std::vector<TopoDS_Shape> shapes{
        Cube(0, 0, 0, 4.0),           // 0
        Sphere(2, 2, 2, 1.0),         // 1: inside 0
        Cylinder(10, 0, 0, 1.0, 2.0), // 2
        Cube(9.5, -0.5, 2.0),         // 3: on top of 2's upper face
        Sphere(20, 0, 0, 1.0),        // 4
        Sphere(21.5, 0, 0, 1.0),      // 5: overlaps 4
        Cube(30, 0, 0),               // 6: alone
        Cylinder(2, 2, 5.0, 0.5, 1),  // 7: above 0, 1 apart
    };
    for (const TopoDS_Shape& s : shapes)
        PreMesh(s);
    // Sphere 1 lies inside cube 0, cube 3 sits on cylinder 2's top at z = 2, spheres 4 and 5 have
    // centres 1.5 apart with radius 1, and cylinder 7 starts 1 above cube 0's top at z = 4.
    const std::set<std::pair<int, int>> expected{{0, 1}, {2, 3}, {4, 5}};
    for (const PresetCase& preset : AllPresets()) {
        SCOPED_TRACE(preset.name);
        const std::vector<OvraCollisionResult> results = RunCheck(preset.config, shapes);
        EXPECT_EQ(PairSet(results), expected);
        for (const OvraCollisionResult& r : results) {
            EXPECT_EQ(r.state, OvraCollisionResult::Intersect);
            if (r.firstIndex == 0 && r.secondIndex == 1) {
                EXPECT_EQ(r.minDistance, 0.0);
                // Only exact presets that measure volume check it: the nested sphere's 4/3 * pi,
                // about 4.18879.
                if (preset.config.finePhase == FinePhaseType::ExactBoolean && preset.config.computeOverlapVolume)
                    EXPECT_NEAR(r.overlapVolume, 4.0 / 3.0 * M_PI, 1e-3);
            }
        }
    }
}

TEST(CollisionEngineTest, StrictRunStopsWhenItsBudgetIsSpent)
{
    OvraCollisionConfig config = OvraCollisionConfig::createStrictConfig();
    config.timeBudgetSeconds = 1e-9;
    std::vector<std::pair<int, int>> calls;
    OvraCollisionMetrics metrics;
    const std::vector<TopoDS_Shape> shapes = RowOfCubes(4, 0.5);
    OvraCollisionEngine engine(config, StatsOf(shapes));
    const auto results =
        engine.computeFromShapes(shapes, [&](int done, int total) { calls.emplace_back(done, total); }, &metrics);
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(metrics.timedOut);
    EXPECT_EQ(metrics.evaluatedPairs, 0);
    // The budget of 1e-9 s is spent before any pair: all 6 = 4 * 3 / 2 candidates remain
    // unevaluated, and progress reports once with (6, 6).
    EXPECT_EQ(metrics.candidatePairs, 6);
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{6, 6}}));
}

TEST(CollisionEngineTest, ProgressCountsEveryPairOnTheCallingThread)
{
    for (const bool sequential : {false, true}) {
        SCOPED_TRACE(sequential);
        OvraCollisionConfig config = OvraCollisionConfig::createFastConfig();
        config.strictMode = sequential;
        std::vector<std::pair<int, int>> calls;
        const std::thread::id caller = std::this_thread::get_id();
        bool sameThread = true;
        const std::vector<TopoDS_Shape> shapes = RowOfCubes(5, 0.5);
        OvraCollisionEngine engine(config, StatsOf(shapes));
        OvraCollisionMetrics metrics;
        const auto results = engine.computeFromShapes(
            shapes,
            [&](int done, int total) {
                calls.emplace_back(done, total);
                sameThread = sameThread && std::this_thread::get_id() == caller;
            },
            &metrics);
        // Five cubes 0.5 apart: 4 overlapping plus 3 touching pairs out of 10 candidates.
        EXPECT_EQ(results.size(), 7u); // overlapping and touching neighbours
        ASSERT_EQ(calls.size(), 10u);
        for (int k = 0; k < 10; ++k)
            EXPECT_EQ(calls[k], std::make_pair(k + 1, 10));
        EXPECT_TRUE(sameThread);
        EXPECT_FALSE(metrics.timedOut);
        EXPECT_GE(metrics.threadCount, 1);
        EXPECT_DOUBLE_EQ(metrics.deflectionUsed, 0.003);
        EXPECT_GE(metrics.seconds, metrics.narrowPhaseSeconds);
    }
}

TEST(CollisionEngineTest, OverlapFirstOrdersTheResults)
{
    // Pair (0, 1) overlaps slightly, pair (2, 3) deeply: with OverlapFirst the deep one leads.
    const std::vector<TopoDS_Shape> shapes{Cube(0, 0, 0), Cube(0.9, 0, 0), Cube(5, 0, 0), Cube(5.1, 0, 0)};
    OvraCollisionConfig config = OvraCollisionConfig::createFastConfig();
    std::vector<OvraCollisionResult> results = RunCheck(config, shapes);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].firstIndex, 2);
    EXPECT_EQ(results[1].firstIndex, 0);
    config.priority = CollisionPriority::DistanceFirst;
    results = RunCheck(config, shapes);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].firstIndex, 0);
    EXPECT_EQ(results[1].firstIndex, 2);
}

TEST(CollisionEngineTest, NullShapesAndShapesWithoutVolume)
{
    const TopoDS_Shape wire = BRepBuilderAPI_MakePolygon(gp_Pnt(0.5, 0.5, -1), gp_Pnt(0.5, 0.5, 2)).Shape();
    // Slot 1 is a null shape and must never appear; the wire runs through cube 0 and is neither
    // required nor excluded.
    const std::vector<TopoDS_Shape> shapes{Cube(0, 0, 0), TopoDS_Shape(), wire, Cube(0.5, 0, 0)};
    for (const PresetCase& preset : AllPresets()) {
        SCOPED_TRACE(preset.name);
        const std::set<std::pair<int, int>> pairs = PairSet(RunCheck(preset.config, shapes));
        EXPECT_EQ(pairs.count({0, 3}), 1u);
        for (const auto& p : pairs)
            EXPECT_TRUE(p.first != 1 && p.second != 1);
    }
}

TEST(CollisionEngineTest, CachesAreReusedUntilTheStrategyChanges)
{
    const std::vector<TopoDS_Shape> shapes{Cube(0, 0, 0), Cube(0.5, 0, 0), Cube(3, 0, 0)};
    const std::vector<OvraModelPart> parts = Parts(shapes);
    OvraCollisionEngine engine(OvraCollisionConfig::createFastConfig(), StatsOf(shapes));
    engine.compute(parts);
    const auto first = Inspector::TriCache(engine)[0];
    ASSERT_TRUE(first);
    EXPECT_EQ(engine.compute(parts).size(), 1u);
    // A second compute keeps the same cache entry.
    EXPECT_EQ(Inspector::TriCache(engine)[0], first);

    engine.setStrategy(OvraCollisionConfig::createFastConfig(), StatsOf(shapes));
    // setStrategy empties the cache, so the next compute builds a new entry.
    EXPECT_TRUE(Inspector::TriCache(engine).empty());
    EXPECT_EQ(engine.compute(parts).size(), 1u);
    EXPECT_NE(Inspector::TriCache(engine)[0], first);

    OvraCollisionConfig noCache = OvraCollisionConfig::createFastConfig();
    noCache.enableCache = false;
    engine.setStrategy(noCache, StatsOf(shapes));
    engine.compute(parts);
    const auto rebuilt = Inspector::TriCache(engine)[0];
    engine.compute(parts);
    // With enableCache off, each compute makes a new entry.
    EXPECT_NE(Inspector::TriCache(engine)[0], rebuilt);
}

TEST(CollisionEngineTest, CandidatesAreFoundAgainOnlyWhenABoxChanged)
{
    // Twelve cubes 5 apart, the first two overlapping: the grid index finds that one pair
    // only. No triangle cache is involved, so a moved part reaches the exact phase with its
    // new shape.
    OvraCollisionConfig config;
    config.midPhase = MidPhaseType::GJK_EPA;
    std::vector<TopoDS_Shape> shapes = RowOfCubes(12, 5.0);
    // Cube 1 at 0.5 overlaps cube 0; the others sit 5 apart.
    shapes[1] = Cube(0.5, 0, 0);
    OvraCollisionEngine engine(config, StatsOf(shapes));
    OvraCollisionMetrics metrics;
    EXPECT_EQ(PairSet(engine.compute(Parts(shapes), {}, &metrics)), (std::set<std::pair<int, int>>{{0, 1}}));
    EXPECT_EQ(metrics.candidatePairs, 1);
    EXPECT_EQ(PairSet(engine.compute(Parts(shapes), {}, &metrics)), (std::set<std::pair<int, int>>{{0, 1}}));
    EXPECT_EQ(metrics.candidatePairs, 1);

    // The last cube moved onto the one before it: the index is asked again.
    shapes[11] = Cube(50.5, 0, 0);
    EXPECT_EQ(PairSet(engine.compute(Parts(shapes), {}, &metrics)),
              (std::set<std::pair<int, int>>{{0, 1}, {10, 11}}));
    EXPECT_EQ(metrics.candidatePairs, 2);

    // A fuzzy tolerance wide enough to join the neighbours 1.5 apart (in grid cells of their
    // own): the same parts, but their boxes grow by the new reach and the pairs follow.
    std::vector<TopoDS_Shape> row = RowOfCubes(12, 2.5);
    // Gaps are 1.5 between neighbours from cube 2 onward, but 3.5 between cubes 1 and 2.
    row[1] = Cube(0.5, 0, 0);
    const std::vector<OvraModelPart> parts = Parts(row);
    OvraCollisionEngine fast(OvraCollisionConfig::createFastConfig(), StatsOf(row));
    EXPECT_EQ(fast.compute(parts, {}, &metrics).size(), 1u);
    EXPECT_EQ(metrics.candidatePairs, 1);
    fast.setFuzzyTolerance(1.6);
    std::set<std::pair<int, int>> joined{{0, 1}};
    // The tolerance of 1.6 exceeds only the 1.5 gaps, giving the pairs (2, 3) to (10, 11) plus the
    // original (0, 1).
    for (int k = 2; k < 11; ++k)
        joined.emplace(k, k + 1);
    EXPECT_EQ(PairSet(fast.compute(parts)), joined);
}

TEST(CollisionEngineTest, MeshTestsAllowForTheMeshDeflection)
{
    // Two coarse spheres that touch: their meshes stay apart by about twice the deflection,
    // yet the exact phase behind the mesh filter still sees the contact.
    const TopoDS_Shape a = Sphere(0, 0, 0, 1.0);
    const TopoDS_Shape b = Sphere(2.0, 0, 0, 1.0);
    PreMesh(a, 0.05);
    PreMesh(b, 0.05);
    const std::vector<OvraCollisionResult> results = RunCheck(OvraCollisionConfig::createAccurateConfig(), {a, b});
    ASSERT_EQ(results.size(), 1u);
    // The centres are 2 apart with radius 1, so the spheres touch, and the reported distance must
    // be 0 within 1e-6.
    EXPECT_NEAR(results[0].minDistance, 0.0, 1e-6);
}

TEST(CollisionEngineTest, APartWithAFaceWithoutASurfaceNeverReachesTheKernelsBoolean)
{
    // The exact distance finds the two touching, and the common part the exact presets then
    // build would crash inside the kernel on the face without a surface.
    const TopoDS_Shape inner = BoxWithAMeshOnlyFace();
    for (const PresetCase& preset : AllPresets()) {
        SCOPED_TRACE(preset.name);
        // Each preset must report the single touching pair with no overlap shape.
        const std::vector<OvraCollisionResult> results = RunCheck(preset.config, {inner, Box(0, 0, 0, 2, 2, 2)});
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].state, OvraCollisionResult::Intersect);
        EXPECT_TRUE(results[0].overlapShape.IsNull());
    }
}

} // namespace test_collision_engine_cpp
