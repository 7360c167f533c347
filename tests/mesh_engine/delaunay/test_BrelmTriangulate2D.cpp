/*
 * Tests the 2D Delaunay triangulator: the configuration defaults and the values derived from them,
 * the automatic choice of algorithm by point count and GPU flag, exact triangle sets for small
 * inputs, refusals with their messages and statistics, divide and conquer against Bowyer-Watson on
 * x-sorted input, the parallel entry point, the split into regions and their merge, and validity
 * at extreme scales. Results are compared as index triangle sets through triangleSet. Private
 * members are reached through BrelmDelaunayTestAccess. Each run builds its own triangulator, so no
 * run sees another's statistics.
 */
#include "BrelmDelaunayTestAccess.h"
#include "DelaunayTestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <thread>

namespace test_BrelmTriangulate2D_cpp {

using namespace delaunay_test;
using Access = BrelmDelaunayTestAccess;

namespace {

// Quality optimization is off, so the result holds only the triangles the chosen algorithm builds,
// and those can be pinned as exact sets.
BrelmDelaunayConfig plainConfig()
{
    BrelmDelaunayConfig c;
    c.enableQualityOptimization = false;
    return c;
}

// A new triangulator for each call, so statistics never carry from one run to the next; the config
// defaults to plainConfig.
BrelmDelaunayResult run(const std::vector<BrelmPoint2D>& pts, BrelmDelaunayConfig c = plainConfig())
{
    BrelmOptimizedDelaunayTriangulator tri(c);
    return tri.triangulate2D(pts);
}

} // namespace

TEST(BrelmDelaunayConfig, DefaultsAndDerivedValues)
{
    // Every field of a default config is pinned, so a changed default fails here instead of
    // quietly shifting results in other tests.
    const BrelmDelaunayConfig c;
    EXPECT_EQ(c.algorithm, BOWYER_WATSON);
    EXPECT_EQ(c.qualityMetric, 4);
    EXPECT_EQ(c.parallelMode, 1);
    EXPECT_EQ(c.minAngle, 20.0);
    EXPECT_EQ(c.maxAspectRatio, 10.0);
    EXPECT_EQ(c.qualityThreshold, 0.7);
    EXPECT_TRUE(c.enableRefinement);
    EXPECT_TRUE(c.enableQualityOptimization);
    EXPECT_EQ(c.numThreads, static_cast<int32_t>(std::thread::hardware_concurrency()));
    EXPECT_TRUE(c.enableParallel);
    EXPECT_FALSE(c.enableGPU);
    EXPECT_EQ(c.memoryBudget, 2147483648ULL);
    EXPECT_EQ(c.parallelThreshold, 10000u);
    EXPECT_EQ(c.tolerance, 1e-12);
    EXPECT_TRUE(c.reservedFlag1);
    EXPECT_TRUE(c.reservedFlag2);
    EXPECT_EQ(c.maxIterations, 1000);
    EXPECT_EQ(c.convergenceTolerance, 1e-8);
    EXPECT_FALSE(c.reservedFlag3);
    EXPECT_EQ(c.maxOptimizationIterations, 100);
    EXPECT_TRUE(c.enableNodeMovement);
    EXPECT_FALSE(c.enableEdgeInsertion);
    EXPECT_FALSE(c.reservedFlag4);
    EXPECT_FALSE(c.reservedFlag5);
    EXPECT_TRUE(c.label.empty());

    // A zero tolerance leaves the internal epsilon at 1e-12, and with parallel off the thread
    // count is 1, whatever numThreads asks for (here 64).
    BrelmDelaunayConfig zero;
    zero.tolerance = 0.0;
    zero.enableParallel = false;
    zero.numThreads = 64;
    BrelmOptimizedDelaunayTriangulator t(zero);
    EXPECT_EQ(Access::epsilon(t), 1e-12);
    EXPECT_EQ(Access::threadCount(t), 1);
    BrelmDelaunayConfig later = zero;
    later.tolerance = 1e-3;
    // setConfig stores the new tolerance, yet epsilon stays 1e-12. It is fixed when the
    // triangulator is built, so a different epsilon needs a new object.
    t.setConfig(later);
    EXPECT_EQ(t.getConfig().tolerance, 1e-3);
    EXPECT_EQ(Access::epsilon(t), 1e-12);

    // With parallel left on, an explicit numThreads of 1 stays 1.
    BrelmDelaunayConfig four;
    four.numThreads = 1;
    EXPECT_EQ(Access::threadCount(BrelmOptimizedDelaunayTriangulator(four)), 1);

    // Fresh statistics and a default result start from bounds that real values then move: worst
    // quality 1.0, minimum time 1e10, and minQuality 1.0 above maxQuality 0.0.
    const auto stats = BrelmOptimizedDelaunayTriangulator().getStatistics();
    EXPECT_EQ(stats.totalTriangulations, 0u);
    EXPECT_EQ(stats.worstQuality, 1.0);
    EXPECT_EQ(stats.minTime, 1e10);
    const BrelmDelaunayResult r;
    EXPECT_EQ(r.minQuality, 1.0);
    EXPECT_EQ(r.maxQuality, 0.0);
    EXPECT_EQ(r.minAngle, 180.0);
    EXPECT_FALSE(r.success);
}

TEST(BrelmDelaunayConfig, AutomaticChoiceAndOrientation)
{
    // The choice by count and GPU flag: fewer than 100 points take Bowyer-Watson and 100 or more
    // take divide and conquer. GPU is chosen only when it is enabled and the count is above 50000,
    // so 50000 points with GPU on stay with divide and conquer.
    const struct {
        size_t count;
        bool gpu;
        BrelmDelaunayAlgorithm expected;
    } cases[] = {{99, false, BOWYER_WATSON},        {100, false, DIVIDE_AND_CONQUER},
                 {9999, true, DIVIDE_AND_CONQUER},  {50000, true, DIVIDE_AND_CONQUER},
                 {50001, false, DIVIDE_AND_CONQUER}, {50001, true, GPU_ACCELERATED}};
    for (const auto& c : cases) {
        BrelmDelaunayConfig config;
        config.enableGPU = c.gpu;
        const BrelmOptimizedDelaunayTriangulator t(config);
        // The points are all default-constructed; only their count changes between cases.
        EXPECT_EQ(Access::select(t, std::vector<BrelmPoint2D>(c.count)), c.expected) << c.count;
    }
    const BrelmOptimizedDelaunayTriangulator t;
    // orientation is positive for a counter-clockwise turn, negative for clockwise and zero for
    // collinear points; for these triples the 2D cross products are exactly 1, -1 and 0.
    EXPECT_EQ(t.orientation({0, 0}, {1, 0}, {0, 1}), 1.0);
    EXPECT_EQ(t.orientation({0, 0}, {0, 1}, {1, 0}), -1.0);
    EXPECT_EQ(t.orientation({0, 0}, {1, 1}, {3, 3}), 0.0);
}

TEST(BrelmTriangulate2D, PinnedSmallCases)
{
    // Each case pins the exact triangle set by vertex index. "collinear" still succeeds, with no
    // triangles. The repeated point (index 2) is in no triangle. Both square orderings split along
    // the diagonal from the first to the third listed point, although all four points lie on one
    // circle.
    const struct {
        const char* name;
        std::vector<BrelmPoint2D> points;
        std::set<Tri> triangles;
    } cases[] = {
        {"right triangle", {{0, 0}, {1, 0}, {0, 1}}, {{{0, 1, 2}}}},
        {"collinear", {{0, 0}, {1, 1}, {2, 2}}, {}},
        {"unit square: the fourth point on the first circle", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{{0, 1, 2}}, {{0, 2, 3}}}},
        {"square with its centre", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5, 0.5}},
         {{{0, 1, 4}}, {{1, 2, 4}}, {{2, 3, 4}}, {{0, 4, 3}}}},
        {"a repeated point", {{0, 0}, {1, 0}, {0, 0}, {0, 1}}, {{{0, 1, 3}}}},
        {"a later point on the first circle", {{1, 1}, {0, 1}, {0, 0}, {1, 0}}, {{{0, 1, 2}}, {{0, 2, 3}}}},
    };
    for (const auto& c : cases) {
        const BrelmDelaunayResult r = run(c.points);
        ASSERT_TRUE(r.success) << c.name;
        EXPECT_EQ(triangleSet(r), c.triangles) << c.name;
        // The result keeps every input point, repeats included, so triangle indices match input
        // positions.
        EXPECT_EQ(r.points.size(), c.points.size()) << c.name;
    }
    // A lone triangle has no neighbours: -1 on every side.
    const BrelmDelaunayResult right = run({{0, 0}, {1, 0}, {0, 1}});
    EXPECT_EQ(right.triangles[0].neighbors, (std::array<int32_t, 3>{{-1, -1, -1}}));
    // Around the centre, each of the four triangles has one square side with no neighbour (-1) and
    // two inner sides that it shares.
    const BrelmDelaunayResult centred = run({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5, 0.5}});
    for (const BrelmTriangle& t : centred.triangles)
        EXPECT_EQ(std::count(t.neighbors.begin(), t.neighbors.end(), -1), 1);
}

TEST(BrelmTriangulate2D, DefaultRefinementLeavesTheSquareAsItIs)
{
    // With the default config (refinement and quality optimization on), the square still comes
    // back as the same two triangles, with nothing added.
    const BrelmDelaunayResult r = run({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, BrelmDelaunayConfig());
    EXPECT_EQ(triangleSet(r), (std::set<Tri>{{{0, 1, 2}}, {{0, 2, 3}}}));
}

TEST(BrelmTriangulate2D, SpacePointsAreProjected)
{
    BrelmOptimizedDelaunayTriangulator tri(plainConfig());
    // Points are projected by dropping z. (0,0,5) and (0,0,2) both land on (0,0), so index 2
    // counts as a repeat and only {0,1,3} remains; x passes through unchanged.
    const BrelmDelaunayResult r = tri.triangulate2D(std::vector<BrelmPoint3D>{{0, 0, 5}, {1, 0, 1}, {0, 0, 2}, {0, 1, 0}});
    EXPECT_EQ(triangleSet(r), (std::set<Tri>{{{0, 1, 3}}}));
    EXPECT_EQ(r.points[1].getX(), 1.0);
}

TEST(BrelmTriangulate2D, RefusalsAndStatistics)
{
    BrelmOptimizedDelaunayTriangulator tri(plainConfig());
    // Two points are refused before anything is recorded, so totalTriangulations stays 0.
    BrelmDelaunayResult r = tri.triangulate2D(std::vector<BrelmPoint2D>{{0, 0}, {1, 0}});
    EXPECT_EQ(r.errorMessage, "至少需要3个点进行三角剖分");
    EXPECT_EQ(tri.getStatistics().totalTriangulations, 0u);

    const std::vector<BrelmPoint2D> pts{{0, 0}, {1, 0}, {0, 1}};
    // These refusals come after the point check. An out-of-range algorithm value (7) and a
    // disabled GPU return no points, while flip and sweep-line copy the three input points into
    // the result.
    const struct {
        int algorithm;
        bool gpu;
        const char* message;
        size_t points;
    } cases[] = {
        {7, false, "Unsupported triangulation algorithm", 0},
        {FLIP_ALGORITHM, false, "Flip algorithm triangulation is not implemented in strict mode", 3},
        {SWEEP_LINE, false, "Sweep-line triangulation is not implemented in strict mode", 3},
        {GPU_ACCELERATED, false, "GPU triangulation requested but GPU acceleration is disabled", 0},
    };
    for (const auto& c : cases) {
        BrelmDelaunayConfig config = plainConfig();
        config.algorithm = static_cast<BrelmDelaunayAlgorithm>(c.algorithm);
        config.enableGPU = c.gpu;
        BrelmOptimizedDelaunayTriangulator t(config);
        const BrelmDelaunayResult refused = t.triangulate2D(pts);
        EXPECT_FALSE(refused.success);
        EXPECT_EQ(refused.errorMessage, c.message);
        EXPECT_EQ(refused.points.size(), c.points);
        const auto stats = t.getStatistics();
        // Unlike the short-input refusal, each of these counts as one triangulation of three
        // points, with none successful.
        EXPECT_EQ(stats.totalTriangulations, 1u);
        EXPECT_EQ(stats.successfulTriangulations, 0u);
        EXPECT_EQ(stats.totalPoints, 3u);
    }

    // Two successful runs: 3 points give 1 triangle and the 2-by-1 rectangle gives 2. The totals
    // are 3 triangles over 3 + 4 = 7 points, and the earlier two-point call adds nothing.
    r = tri.triangulate2D(pts);
    tri.triangulate2D({{0, 0}, {2, 0}, {0, 1}, {2, 1}});
    const auto stats = tri.getStatistics();
    EXPECT_EQ(stats.totalTriangulations, 2u);
    EXPECT_EQ(stats.successfulTriangulations, 2u);
    EXPECT_EQ(stats.totalTriangles, 3u);
    EXPECT_EQ(stats.totalPoints, 7u);
    EXPECT_GT(stats.bestQuality, 0.0);
    EXPECT_LE(stats.worstQuality, stats.bestQuality);
    EXPECT_GT(stats.totalTime, 0.0);
    EXPECT_LE(stats.minTime, stats.maxTime);
}

TEST(BrelmTriangulate2D, GpuRequestsRunOnTheProcessor)
{
    const std::vector<BrelmPoint2D> pts = randomPoints2D(200, 5);
    BrelmDelaunayConfig config = plainConfig();
    config.algorithm = GPU_ACCELERATED;
    config.enableGPU = true;
    const BrelmDelaunayResult r = run(pts, config);
    EXPECT_TRUE(r.success);
    // With GPU enabled, the GPU algorithm yields exactly the triangles of the default CPU run on
    // the same 200 points.
    EXPECT_EQ(triangleSet(r), triangleSet(run(pts)));

    BrelmOptimizedDelaunayTriangulator off;
    // Called directly with GPU off, gpuTriangulate2D refuses. Unlike the GPU refusal through
    // triangulate2D, it still copies all the points into the result.
    const BrelmDelaunayResult refused = off.gpuTriangulate2D(pts);
    EXPECT_FALSE(refused.success);
    EXPECT_EQ(refused.errorMessage, "GPU acceleration is disabled");
    EXPECT_EQ(refused.points.size(), pts.size());
    BrelmOptimizedDelaunayTriangulator on(config);
    EXPECT_EQ(triangleSet(on.gpuTriangulate2D(pts)), triangleSet(r));
}

TEST(BrelmTriangulate2D, DivideAndConquerIsBowyerWatsonInXOrder)
{
    BrelmOptimizedDelaunayTriangulator tri(plainConfig());
    // Three points: the sorted triple, unoriented.
    EXPECT_EQ(Access::divideAndConquer(tri, {{0, 0}, {1, 1}, {2, 0}}).triangles[0].vertices,
              (std::array<int32_t, 3>{{0, 1, 2}}));
    // Bowyer-Watson orders the same triple counter-clockwise, {0,2,1}. The x-sorted order
    // (0,0),(1,1),(2,0) runs clockwise.
    EXPECT_EQ(triangleSet(Access::bowyerWatson(tri, {{0, 0}, {1, 1}, {2, 0}})), (std::set<Tri>{{{0, 2, 1}}}));
    // Equal x is broken by y: (0,1) and (0,0) share x = 0, so (0,0), index 1, comes first, giving
    // {1,0,2}.
    EXPECT_EQ(Access::divideAndConquer(tri, {{0, 1}, {0, 0}, {1, 0}}).triangles[0].vertices,
              (std::array<int32_t, 3>{{1, 0, 2}}));

    // A shuffled grid: ties go by x order, not by list order.
    std::vector<BrelmPoint2D> grid = gridPoints2D(10, 1.0);
    std::shuffle(grid.begin(), grid.end(), std::mt19937(3));
    const BrelmDelaunayResult dc = Access::divideAndConquer(tri, grid);
    // order maps each position in the x-then-y sorted list back to its index in the shuffled list,
    // using the same key divide and conquer sorts by.
    std::vector<size_t> order(grid.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return grid[a].getX() != grid[b].getX() ? grid[a].getX() < grid[b].getX() : grid[a].getY() < grid[b].getY();
    });
    std::vector<BrelmPoint2D> sorted;
    for (const size_t i : order)
        sorted.push_back(grid[i]);
    BrelmDelaunayResult bw = Access::bowyerWatson(tri, sorted);
    // Bowyer-Watson's indices are renumbered from sorted positions to shuffled positions, so both
    // sets share one numbering.
    for (BrelmTriangle& t : bw.triangles)
        for (int32_t& v : t.vertices)
            v = static_cast<int32_t>(order[v]);
    EXPECT_EQ(triangleSet(dc), triangleSet(bw));
    expectValidTriangulation(dc, grid, false);
    // On the shuffled list itself, Bowyer-Watson gives other triangles. Each cocircular grid
    // square can be split either way, and insertion order decides which.
    EXPECT_NE(triangleSet(dc), triangleSet(Access::bowyerWatson(tri, grid)));

    // The default choice: 100 points take divide and conquer, 99 Bowyer-Watson.
    EXPECT_EQ(triangleSet(run(grid)), triangleSet(dc));
    // Dropping one point leaves 99, which is below the threshold.
    std::vector<BrelmPoint2D> fewer(grid.begin(), grid.end() - 1);
    EXPECT_EQ(triangleSet(run(fewer)), triangleSet(Access::bowyerWatson(tri, fewer)));
}

TEST(BrelmTriangulate2D, ParallelEntryRestoresItsSettings)
{
    BrelmDelaunayConfig config = plainConfig();
    config.enableParallel = false;
    config.numThreads = 1;
    BrelmOptimizedDelaunayTriangulator tri(config);
    const std::vector<BrelmPoint2D> pts = randomPoints2D(300, 9);
    // With parallel off and one thread, the parallel entry gives Bowyer-Watson's triangles for the
    // list as given, and parallelTime equals computationTime.
    const BrelmDelaunayResult r = tri.parallelTriangulate2D(pts);
    EXPECT_TRUE(r.success);
    EXPECT_EQ(r.parallelTime, r.computationTime);
    EXPECT_EQ(triangleSet(r), triangleSet(Access::bowyerWatson(tri, pts)));
    // Afterwards the config and thread count read as before, and this entry records no statistics.
    EXPECT_FALSE(tri.getConfig().enableParallel);
    EXPECT_EQ(Access::threadCount(tri), 1);
    EXPECT_EQ(tri.getStatistics().totalTriangulations, 0u);
    // Its short-input message differs from the text triangulate2D gives for the same case.
    EXPECT_EQ(tri.parallelTriangulate2D({{0, 0}, {1, 1}}).errorMessage,
              "At least three points are required for triangulation");
}

TEST(BrelmTriangulate2D, RegionsAndTheirMerge)
{
    BrelmOptimizedDelaunayTriangulator tri(plainConfig());
    const std::vector<BrelmPoint2D> line{{0, 0}, {1, 0.5}, {2, 0.1}, {3, 0.2}, {4, 0}, {0.9, 0.1}};
    // Asking for one region returns the whole list as one region.
    EXPECT_EQ(Access::partition(tri, line, 1).size(), 1u);
    // The x values 0, 1, 2, 3, 4 and 0.9 span [0, 4], giving four slabs of width 1: {0, 0.9}, {1},
    // {2} and {3, 4}. x = 4 sits on the top edge and is kept in the last slab.
    const auto slabs = Access::partition(tri, line, 4);
    ASSERT_EQ(slabs.size(), 4u);
    EXPECT_EQ(slabs[0].size(), 2u);
    EXPECT_EQ(slabs[1].size(), 1u);
    EXPECT_EQ(slabs[2].size(), 1u);
    EXPECT_EQ(slabs[3].size(), 2u); // the point at the largest x falls into the last slab
    // Six equal points have zero x-width. The counts 2, 2, …, 1 fit dealing them in turn across
    // the four slabs.
    const auto dealt = Access::partition(tri, std::vector<BrelmPoint2D>(6, BrelmPoint2D(1, 1)), 4);
    EXPECT_EQ(dealt[0].size(), 2u);
    EXPECT_EQ(dealt[1].size(), 2u);
    EXPECT_EQ(dealt[3].size(), 1u);

    BrelmDelaunayResult merged;
    // Merging an empty list fails with a message.
    Access::mergeRegional(tri, merged, {});
    EXPECT_EQ(merged.errorMessage, "No regional triangulations to merge");
    // The two regions share (1,0) and (0,1). The merge keeps 4 distinct points and makes 2
    // triangles, and it reports success although only the left region had success set.
    BrelmDelaunayResult left, right;
    left.points = {{0, 0}, {1, 0}, {0, 1}};
    left.success = true;
    left.counterA = 2;
    left.parallelTime = 0.5;
    right.points = {{1, 0}, {0, 1}, {1, 1}};
    right.counterB = 3;
    right.parallelTime = 0.7;
    Access::mergeRegional(tri, merged, {left, right});
    EXPECT_TRUE(merged.success);
    EXPECT_EQ(merged.points.size(), 4u);
    EXPECT_EQ(merged.vertexCount, 4);
    EXPECT_EQ(merged.triangleCount, 2);
    // counterA keeps the left's 2, and counterB comes out 0 despite the right's 3. parallelTime
    // takes the right's 0.7 rather than the sum, 1.2.
    EXPECT_EQ(merged.counterA, 2);
    EXPECT_EQ(merged.counterB, 0);
    EXPECT_EQ(merged.parallelTime, 0.7);
}

TEST(BrelmTriangulate2D, ValidOnRandomPointsAGridAndTheGridScaledDown)
{
    // Random points, then 30-by-30 grids at spacing 1 and 1e-4. Each grid's 900 points go to
    // divide and conquer by default, and each grid also runs with parallel off.
    const std::vector<BrelmPoint2D> random = randomPoints2D(5000, 12345);
    expectValidTriangulation(run(random), random, true);
    for (const double spacing : {1.0, 1e-4}) {
        const std::vector<BrelmPoint2D> grid = gridPoints2D(30, spacing);
        expectValidTriangulation(run(grid), grid, false);
        BrelmDelaunayConfig bw = plainConfig();
        bw.enableParallel = false;
        expectValidTriangulation(run(grid, bw), grid, false);
    }
}

TEST(BrelmTriangulate2D, SameTrianglesAtExtremeScalesAndNonFinitePointsUnconnected)
{
    // 400 random points plus a 6-by-6 grid, so both general and cocircular placements get scaled.
    std::vector<BrelmPoint2D> pts = randomPoints2D(400, 9);
    for (const BrelmPoint2D& p : gridPoints2D(6, 0.2))
        pts.push_back(p);
    const std::set<Tri> expected = triangleSet(run(pts));
    ASSERT_FALSE(expected.empty());
    for (const int exponent : {-900, -340, 250, 900}) {
        std::vector<BrelmPoint2D> scaled;
        for (const BrelmPoint2D& p : pts)
            scaled.emplace_back(std::ldexp(p.getX(), exponent), std::ldexp(p.getY(), exponent));
        EXPECT_EQ(triangleSet(run(scaled)), expected) << exponent;
    }
    const double inf = std::numeric_limits<double>::infinity();
    // A NaN or negative-infinity point appended last must leave the triangle set unchanged for
    // both algorithms: the call succeeds and that point joins no triangle.
    for (const BrelmPoint2D& bad : {BrelmPoint2D(std::nan(""), 0.5), BrelmPoint2D(0.5, -inf)}) {
        std::vector<BrelmPoint2D> withBad = pts;
        withBad.push_back(bad);
        for (const BrelmDelaunayAlgorithm algorithm : {BOWYER_WATSON, DIVIDE_AND_CONQUER}) {
            BrelmDelaunayConfig c = plainConfig();
            c.algorithm = algorithm;
            const BrelmDelaunayResult r = run(withBad, c);
            ASSERT_TRUE(r.success);
            EXPECT_EQ(triangleSet(r), expected) << algorithm;
        }
    }
}

} // namespace test_BrelmTriangulate2D_cpp
