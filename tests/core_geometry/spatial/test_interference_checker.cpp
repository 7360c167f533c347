/*
 * Exercises InterferenceChecker's two kinds of result. The collision calls (Detailed, Accurate,
 * Fast, WithOverlapShapes) return OvraCollisionResult records and can fill an
 * OvraCollisionMetrics, while the FindInterferences calls return a PairList of shape indices. Each
 * test builds solids with the collision_test helpers, runs one or more calls and compares the
 * output with figures worked out by hand. Tests share no state.
 */
#include "CollisionTestSupport.h"

#include <BRep_Tool.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <gtest/gtest.h>

namespace test_interference_checker_cpp {

using namespace collision_test;

namespace {

using PairList = InterferenceChecker::PairList;

} // namespace

// Neither an empty list nor a single cube has a pair. partCount is preset to 9, so the later check
// shows that the collision calls leave it untouched when there is nothing to pair.
TEST(InterferenceCheckerTest, FewerThanTwoShapesGiveNothingAnywhere)
{
    for (const std::vector<TopoDS_Shape>& shapes : {std::vector<TopoDS_Shape>{}, std::vector<TopoDS_Shape>{Cube(0, 0, 0)}}) {
        OvraCollisionMetrics metrics;
        metrics.partCount = 9;
        EXPECT_TRUE(InterferenceChecker::FindCollisionsDetailed(shapes, OvraCollisionConfig(), {}, &metrics).empty());
        EXPECT_TRUE(InterferenceChecker::FindCollisionsAccurate(shapes, {}, &metrics).empty());
        EXPECT_TRUE(InterferenceChecker::FindCollisionsFast(shapes, {}, &metrics).empty());
        EXPECT_TRUE(InterferenceChecker::FindCollisionsWithOverlapShapes(shapes, OvraCollisionConfig(), {}, &metrics).empty());
        EXPECT_EQ(metrics.partCount, 9);
        EXPECT_TRUE(InterferenceChecker::FindInterferences(shapes, 0.0).empty());
        EXPECT_TRUE(InterferenceChecker::FindInterferencesWithProgress(shapes, 0.0, {}).empty());
        EXPECT_TRUE(InterferenceChecker::FindInterferencesMeshFiltered(shapes, 0.0, {}, {}).empty());
    }
}

TEST(InterferenceCheckerTest, SceneFiguresOfTheCollisionFamily)
{
    // The null shape still counts in partCount but adds no volume. The boxes span x 0 to 4, y 0 to
    // 6 and z 0 to 3, which gives the diagonal sqrt(16 + 36 + 9). Their volumes are 1, 8 and 3.
    const std::vector<TopoDS_Shape> shapes{Box(0, 0, 0, 1, 1, 1), TopoDS_Shape(), Box(2, 0, 0, 2, 2, 2),
                                           Box(0, 5, 0, 1, 1, 3)};
    const OvraSceneStats stats = InterferenceChecker::SceneStatsOf(shapes);
    EXPECT_EQ(stats.partCount, 4);
    EXPECT_NEAR(stats.sceneDiagonal, std::sqrt(16.0 + 36.0 + 9.0), 1e-5);
    EXPECT_NEAR(stats.maxPartVolume, 8.0, 1e-9);
    EXPECT_NEAR(stats.medianPartVolume, 3.0, 1e-9); // of 1, 3, 8: position 1
    // Cubes of side 1 and 2 give volumes 1 and 8.
    const OvraSceneStats even = InterferenceChecker::SceneStatsOf({Cube(0, 0, 0, 1.0), Cube(3, 0, 0, 2.0)});
    EXPECT_NEAR(even.medianPartVolume, 8.0, 1e-9); // the upper middle value

    // With only null shapes, partCount still counts both, while the diagonal and the largest
    // volume stay at zero.
    const OvraSceneStats nulls = InterferenceChecker::SceneStatsOf({TopoDS_Shape(), TopoDS_Shape()});
    EXPECT_EQ(nulls.partCount, 2);
    EXPECT_EQ(nulls.sceneDiagonal, 0.0);
    EXPECT_EQ(nulls.maxPartVolume, 0.0);
    OvraCollisionMetrics metrics;
    // Two null shapes still make one candidate pair, 2 x 1 / 2, which the metrics record even
    // though no collision comes out.
    EXPECT_TRUE(InterferenceChecker::FindCollisionsDetailed({TopoDS_Shape(), TopoDS_Shape()}, OvraCollisionConfig(),
                                                            {}, &metrics)
                    .empty());
    EXPECT_EQ(metrics.partCount, 2);
    EXPECT_EQ(metrics.candidatePairs, 1);
}

TEST(InterferenceCheckerTest, CollisionFamilyUsesItsPresets)
{
    // Cubes of side 2 at the origin and at (1, 1, 1) share the unit cube from 1 to 2 on each axis,
    // so the overlap volume is 1. The cube at x = 10 is apart. All three pairs of the three shapes
    // are candidates, and the last progress call reports 3 of 3.
    const std::vector<TopoDS_Shape> shapes{Cube(0, 0, 0, 2.0), Cube(1, 1, 1, 2.0), Cube(10, 0, 0)};
    std::vector<std::pair<int, int>> calls;
    OvraCollisionMetrics metrics;
    std::vector<OvraCollisionResult> results = InterferenceChecker::FindCollisionsAccurate(
        shapes, [&](int done, int total) { calls.emplace_back(done, total); }, &metrics);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_NEAR(results[0].overlapVolume, 1.0, 1e-6);
    EXPECT_FALSE(results[0].overlapShape.IsNull());
    EXPECT_EQ(metrics.candidatePairs, 3);
    EXPECT_EQ(calls.back(), std::make_pair(3, 3));

    // The fast preset still finds the pair but reports no overlap volume.
    results = InterferenceChecker::FindCollisionsFast(shapes, {}, nullptr);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].overlapVolume, 0.0);

    // FindCollisionsWithOverlapShapes gives both the volume and the common shape even when it is
    // handed the fast preset.
    OvraCollisionConfig config = OvraCollisionConfig::createFastConfig();
    results = InterferenceChecker::FindCollisionsWithOverlapShapes(shapes, config, {}, nullptr);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_NEAR(results[0].overlapVolume, 1.0, 1e-6);
    EXPECT_FALSE(results[0].overlapShape.IsNull());

    // With overlap volume turned off, the detailed call still reports the pair but builds no
    // common shape.
    config.computeOverlapVolume = false;
    results = InterferenceChecker::FindCollisionsDetailed(shapes, config, {}, nullptr);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].overlapShape.IsNull());
}

TEST(InterferenceCheckerTest, SearchFindsOverlappingAndNestedPairsInOrder)
{
    // One table row holds a label for the trace, the input shapes and the exact pairs that
    // FindInterferences must return, in order, at zero tolerance.
    struct Row
    {
        const char* name;
        std::vector<TopoDS_Shape> shapes;
        PairList expected;
    };
    // The first row holds this one shape twice, so both entries are the same solid.
    const TopoDS_Shape cube = Cube(0, 0, 0);
    const Row rows[] = {
        {"identical solids", {cube, cube}, {{0, 1}}},
        {"0 and 2 overlap", {Cube(0, 0, 0), Cube(5, 0, 0), Cube(0.5, 0.5, 0.5)}, {{0, 2}}},
        {"far apart in a small list", {Cube(0, 0, 0), Cube(50, 0, 0)}, {}},
        {"touching faces have no common volume", {Cube(0, 0, 0), Cube(1, 0, 0)}, {}},
        {"nested", {Cube(0, 0, 0, 4.0), Sphere(2, 2, 2, 1.0), TopoDS_Shape()}, {{0, 1}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(InterferenceChecker::FindInterferences(row.shapes, 0.0), row.expected);
    }
}

TEST(InterferenceCheckerTest, SearchOverManyShapesMatchesAllPairs)
{
    // Two rows of cubes: each overlaps its right neighbour by a quarter.
    std::vector<TopoDS_Shape> shapes;
    // Unit cubes 0.75 apart share 0.25 in x with each neighbour, while cubes two steps apart are
    // 1.5 apart, so only pairs k, k + 1 overlap. The second row at y = 10 never meets the first
    // and takes indices 12 to 19.
    for (int k = 0; k < 12; ++k)
        shapes.push_back(Cube(0.75 * k, 0, 0));
    for (int k = 0; k < 8; ++k)
        shapes.push_back(Cube(0.75 * k, 10, 0));
    PairList found = InterferenceChecker::FindInterferences(shapes, 0.0);
    // The pairs are sorted first, so the check does not depend on the order in which the search
    // reports them.
    std::sort(found.begin(), found.end());
    PairList expected;
    for (std::size_t k = 0; k + 1 < 12; ++k)
        expected.emplace_back(k, k + 1);
    for (std::size_t k = 12; k + 1 < 20; ++k)
        expected.emplace_back(k, k + 1);
    EXPECT_EQ(found, expected);
}

TEST(InterferenceCheckerTest, ProgressCountsLeafProductsAndCanStopTheSearch)
{
    // Five overlapping cubes: the root splits into leaves of 2 and 3 shapes; the leaf of 3
    // meets itself first, and stopping at the first report leaves its first row.
    std::vector<TopoDS_Shape> shapes;
    // Cubes 0.2 apart along x all overlap each other, which gives 5 x 4 / 2 = 10 pairs.
    for (int k = 0; k < 5; ++k)
        shapes.push_back(Cube(0.2 * k, 0, 0));
    std::vector<std::pair<std::size_t, std::size_t>> calls;
    // Returning false from the callback stops the search at its first report. That report comes
    // after 9 = 3 x 3 leaf products, with n = 5 shapes.
    const PairList stopped = InterferenceChecker::FindInterferencesWithProgress(shapes, 0.0, [&](std::size_t done, std::size_t n) {
        calls.emplace_back(done, n);
        return false;
    });
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], std::make_pair(std::size_t(9), std::size_t(5)));
    EXPECT_EQ(stopped.size(), 2u);

    calls.clear();
    // Returning true lets the search run to the end, and done must rise strictly from one report
    // to the next.
    const PairList all = InterferenceChecker::FindInterferencesWithProgress(shapes, 0.0, [&](std::size_t done, std::size_t n) {
        calls.emplace_back(done, n);
        return true;
    });
    EXPECT_EQ(all.size(), 10u);
    ASSERT_FALSE(calls.empty());
    for (std::size_t k = 1; k < calls.size(); ++k)
        EXPECT_GT(calls[k].first, calls[k - 1].first);
}

TEST(InterferenceCheckerTest, MeshFilterDropsDistantPairsBeforeTheBoolean)
{
    InterferenceChecker::MeshOptions options;
    EXPECT_FALSE(options.useMeshFilter);
    EXPECT_DOUBLE_EQ(options.linearDeflection, 0.1);
    EXPECT_DOUBLE_EQ(options.angularDeflection, 0.5);

    options.useMeshFilter = true;
    // Gaps of 0.3 and 0.15: the tolerance of 0.5 lets both reach the pair test.
    const std::vector<TopoDS_Shape> shapes{Cube(0, 0, 0), Cube(1.3, 0, 0), Cube(2.45, 0, 0), Cube(2.9, 0.5, 0.5)};
    const PairList found = InterferenceChecker::FindInterferencesMeshFiltered(shapes, 0.5, options, {});
    EXPECT_EQ(found, (PairList{{2, 3}}));
    // The filter meshed the shapes it measured.
    TopLoc_Location location;
    EXPECT_FALSE(BRep_Tool::Triangulation(TopoDS::Face(TopExp_Explorer(shapes[0], TopAbs_FACE).Current()), location)
                     .IsNull());
}

TEST(InterferenceCheckerTest, AShapeWithAFaceWithoutASurfaceNeverReachesTheKernelsBoolean)
{
    // The kernel's common part would crash on the face without a surface; the pair is answered
    // as a failed common is, with no interference, by every search.
    const std::vector<TopoDS_Shape> shapes{BoxWithAMeshOnlyFace(), Box(0, 0, 0, 2, 2, 2)};
    EXPECT_TRUE(InterferenceChecker::FindInterferences(shapes, 1e-6).empty());
    InterferenceChecker::MeshOptions options;
    options.useMeshFilter = true;
    EXPECT_TRUE(InterferenceChecker::FindInterferencesMeshFiltered(shapes, 1e-6, options, {}).empty());
}

} // namespace test_interference_checker_cpp
