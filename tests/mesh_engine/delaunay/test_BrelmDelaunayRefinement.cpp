/*
 * Exercises the refinement steps of BrelmOptimizedDelaunayTriangulator through
 * BrelmDelaunayTestAccess: triangle and tetrahedron quality measures, edge flipping,
 * refinement-point choice, point insertion, edge insertion, node movement, the parallel
 * bad-triangle search and the full refine sequence with its rollback. Most tests build a small
 * BrelmDelaunayResult by hand with resultOf, so each step sees a known mesh. They compare
 * triangles through triangleSet, a std::set, so the order of the triangle list does not matter.
 * The larger tests use Bowyer–Watson meshes of random points from DelaunayTestData.
 */
#include "BrelmDelaunayTestAccess.h"
#include "DelaunayTestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace test_BrelmDelaunayRefinement_cpp {

using namespace delaunay_test;
using Access = BrelmDelaunayTestAccess;

namespace {

// Wraps the points and triangles as a successful result, since refine leaves a failed result
// alone; qualityScore keeps its default, which the failed-result check expects to be 0.
BrelmDelaunayResult resultOf(std::vector<BrelmPoint2D> points, std::vector<BrelmTriangle> triangles)
{
    BrelmDelaunayResult r;
    r.points = std::move(points);
    r.triangles = std::move(triangles);
    r.success = true;
    return r;
}

// Builds a triangulator whose only non-default setting is the quality selector, so the quality
// cases differ by metric alone.
BrelmOptimizedDelaunayTriangulator withMetric(int metric)
{
    BrelmDelaunayConfig c;
    c.qualityMetric = metric;
    return BrelmOptimizedDelaunayTriangulator(c);
}

} // namespace

TEST(BrelmDelaunayRefinement, TriangleQualityMeasures)
{
    const std::vector<BrelmPoint2D> equilateral{{0, 0}, {1, 0}, {0.5, std::sqrt(3.0) / 2.0}};
    // Legs of 1e-7 give an area of 5e-15, and every selector is expected to score this exactly 0
    // rather than a small ratio.
    const std::vector<BrelmPoint2D> tiny{{0, 0}, {1e-7, 0}, {0, 1e-7}};
    const std::vector<BrelmPoint2D> right{{0, 0}, {1, 0}, {0, 1}};
    const BrelmTriangle t(0, 1, 2);
    for (const int metric : {0, 1, 2, 3, 4}) {
        BrelmOptimizedDelaunayTriangulator tri = withMetric(metric);
        EXPECT_NEAR(Access::quality(tri, t, equilateral), 1.0, 1e-12) << metric;
        EXPECT_EQ(Access::quality(tri, t, tiny), 0.0) << metric;
    }
    // For the unit right triangle (area 0.5, perimeter 2 + √2, circumradius √2/2), selector 1
    // expects 1/√2, the leg over the hypotenuse. Selector 2 expects 12√3·area/perimeter², which is
    // 1 on the equilateral triangle. Selector 3 expects twice the inradius over the circumradius,
    // with inradius = area/semiperimeter = 0.5/((2 + √2)/2).
    const struct {
        int metric;
        double expected;
    } rightCases[] = {{0, 0.75}, {4, 0.75}, {1, 1.0 / std::sqrt(2.0)},
                      {2, 6.0 * std::sqrt(3.0) / ((2.0 + std::sqrt(2.0)) * (2.0 + std::sqrt(2.0)))},
                      {3, 2.0 * (0.5 / ((2.0 + std::sqrt(2.0)) / 2.0)) / (std::sqrt(2.0) / 2.0)}};
    for (const auto& c : rightCases) {
        BrelmOptimizedDelaunayTriangulator tri = withMetric(c.metric);
        EXPECT_NEAR(Access::quality(tri, t, right), c.expected, 1e-12) << c.metric;
    }
    // Selectors from 5 on measure as 2 does.
    BrelmOptimizedDelaunayTriangulator two = withMetric(2), five = withMetric(5), nine = withMetric(9);
    EXPECT_EQ(Access::quality(five, t, right), Access::quality(two, t, right));
    EXPECT_EQ(Access::quality(nine, t, right), Access::quality(two, t, right));
}

TEST(BrelmDelaunayRefinement, TetrahedronQualityOfNothing)
{
    const BrelmOptimizedDelaunayTriangulator tri;
    double lo = 0.0, hi = 1.0;
    // With no tetrahedra the mean is 0, and the extrema are set to the empty sentinels min 1 and
    // max 0, overwriting the caller's 0 and 1.
    EXPECT_EQ(Access::overallQuality3D(tri, {}, {}, &lo, &hi), 0.0);
    EXPECT_EQ(lo, 1.0);
    EXPECT_EQ(hi, 0.0);
}

TEST(BrelmDelaunayRefinement, FlippingTurnsTheLongDiagonalOfAConvexQuadrilateral)
{
    BrelmOptimizedDelaunayTriangulator tri;
    // Diagonal 0–1 is 4 long and diagonal 2–3 only 0.6; both triangles share the long one, with
    // vertices 2 and 3 on opposite sides of it.
    BrelmDelaunayResult r =
        resultOf({{0, 0}, {4, 0}, {2, 0.3}, {2, -0.3}}, {BrelmTriangle(0, 1, 2), BrelmTriangle(1, 0, 3)});
    Access::edgeFlipping(tri, r);
    // After the flip both triangles share the short diagonal 2–3.
    EXPECT_EQ(triangleSet(r.triangles), (std::set<Tri>{{{0, 3, 2}}, {{1, 2, 3}}}));
    // The neighbour lists follow the new diagonal.
    EXPECT_EQ(std::count(r.triangles[0].neighbors.begin(), r.triangles[0].neighbors.end(), 1), 1);

    // An edge of one triangle, or of three, is never flipped.
    BrelmDelaunayResult single = resultOf({{0, 0}, {4, 0}, {2, 0.3}}, {BrelmTriangle(0, 1, 2)});
    Access::edgeFlipping(tri, single);
    EXPECT_EQ(triangleSet(single.triangles), (std::set<Tri>{{{0, 1, 2}}}));
    // Edge 0–1 is shared by three triangles, two of them on the same side as vertex 2, so no
    // single pair owns it.
    BrelmDelaunayResult fan = resultOf({{0, 0}, {4, 0}, {2, 0.3}, {2, -0.3}, {2, 0.2}},
                                       {BrelmTriangle(0, 1, 2), BrelmTriangle(1, 0, 3), BrelmTriangle(0, 1, 4)});
    const std::set<Tri> before = triangleSet(fan.triangles);
    Access::edgeFlipping(tri, fan);
    EXPECT_EQ(triangleSet(fan.triangles), before);
}

TEST(BrelmDelaunayRefinement, RefinementPointIsTheCircumcentreOrAnEncroachedEdgeMidpoint)
{
    BrelmOptimizedDelaunayTriangulator tri;
    BrelmPoint2D p;
    // The circumcentre has x = 5, and 25 + y² = (0.5 − y)² gives y = −24.75. That is far outside
    // the diametral circle of every edge, so the circumcentre itself is expected.
    BrelmDelaunayResult flat = resultOf({{0, 0}, {10, 0}, {5, 0.5}}, {BrelmTriangle(0, 1, 2)});
    ASSERT_TRUE(Access::refinementPoint(tri, flat.triangles[0], flat, p));
    EXPECT_NEAR(p.getX(), 5.0, 1e-12);
    EXPECT_NEAR(p.getY(), -24.75, 1e-9);
    // Here the circumcentre (1, 5/12) lies about 0.60 from (1.5, 0.75), the centre of edge 1–2's
    // diametral circle of radius about 0.90. That edge's midpoint (1.5, 0.75) is expected instead.
    BrelmDelaunayResult tall = resultOf({{0, 0}, {2, 0}, {1, 1.5}}, {BrelmTriangle(0, 1, 2)});
    ASSERT_TRUE(Access::refinementPoint(tri, tall.triangles[0], tall, p));
    EXPECT_NEAR(p.getX(), 1.5, 1e-12);
    EXPECT_NEAR(p.getY(), 0.75, 1e-12);
}

TEST(BrelmDelaunayRefinement, InsertionIsRefusedOnAnExistingPointAndFansOtherwise)
{
    BrelmOptimizedDelaunayTriangulator tri;
    BrelmDelaunayResult r = resultOf({{0, 0}, {1, 0}, {0, 1}}, {BrelmTriangle(0, 1, 2)});
    // (1, 0) repeats vertex 1 and (5, 5) lies outside the only triangle; neither call may add a
    // point.
    EXPECT_FALSE(Access::insertPoint(tri, r, {1, 0}));
    EXPECT_FALSE(Access::insertPoint(tri, r, {5, 5}));
    ASSERT_TRUE(Access::insertPoint(tri, r, {0.25, 0.25}));
    EXPECT_EQ(r.points.size(), 4u);
    // The new point gets index 3, and each edge of the old triangle is joined to it, giving three
    // triangles.
    EXPECT_EQ(triangleSet(r.triangles), (std::set<Tri>{{{0, 1, 3}}, {{1, 2, 3}}, {{0, 3, 2}}}));
}

TEST(BrelmDelaunayRefinement, EdgeInsertionLeavesGoodTrianglesAlone)
{
    BrelmDelaunayConfig c;
    // Both halves of the unit square are right triangles, which score at least 0.7 under every
    // selector, so none falls below 0.1 and nothing is inserted.
    c.qualityThreshold = 0.1;
    BrelmOptimizedDelaunayTriangulator tri(c);
    BrelmDelaunayResult r = resultOf({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {BrelmTriangle(0, 1, 2), BrelmTriangle(0, 2, 3)});
    Access::edgeInsertion(tri, r);
    EXPECT_EQ(r.points.size(), 4u);
    EXPECT_EQ(r.triangles.size(), 2u);

    // With the default threshold the right triangles are split while that helps.
    BrelmOptimizedDelaunayTriangulator eager;
    // The thin quadrilateral is already split along its short diagonal; the test only checks that
    // no point is removed, not how many splits happen.
    BrelmDelaunayResult s = resultOf({{0, 0}, {4, 0}, {2, 0.3}, {2, -0.3}}, {BrelmTriangle(0, 3, 2), BrelmTriangle(1, 2, 3)});
    const size_t before = s.points.size();
    Access::edgeInsertion(eager, s);
    EXPECT_GE(s.points.size(), before);
}

TEST(BrelmDelaunayRefinement, NodeMovementKeepsBoundaryNodes)
{
    BrelmOptimizedDelaunayTriangulator tri;
    // All four corners lie on the boundary, so movement has nothing to shift and the triangles
    // stay the same.
    BrelmDelaunayResult square = Access::bowyerWatson(tri, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    const std::set<Tri> before = triangleSet(square.triangles);
    Access::nodeMovement(tri, square);
    EXPECT_EQ(triangleSet(square.triangles), before);

    BrelmDelaunayResult offCentre = Access::bowyerWatson(tri, {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.2, 0.2}});
    // A marker value: nodeMovement must not rewrite the timing field.
    offCentre.computationTime = 0.25;
    Access::nodeMovement(tri, offCentre);
    for (int i = 0; i < 4; ++i) {
        const BrelmPoint2D corner(i == 1 || i == 2 ? 1 : 0, i >= 2 ? 1 : 0);
        EXPECT_EQ(offCentre.points[i].getX(), corner.getX());
        EXPECT_EQ(offCentre.points[i].getY(), corner.getY());
    }
    // The interior point is expected to move inward from (0.2, 0.2) and stay on the square's
    // diagonal x = y.
    EXPECT_GT(offCentre.points[4].getX(), 0.2);
    EXPECT_NEAR(offCentre.points[4].getX(), offCentre.points[4].getY(), 1e-15);
    EXPECT_EQ(offCentre.computationTime, 0.25);
}

TEST(BrelmDelaunayRefinement, BadTriangleSearchIsTheSameInParallel)
{
    const std::vector<BrelmPoint2D> pts = randomPoints2D(3000, 4);
    BrelmDelaunayConfig serialConfig;
    serialConfig.enableParallel = false;
    BrelmOptimizedDelaunayTriangulator serial(serialConfig);
    const BrelmDelaunayResult base = Access::bowyerWatson(serial, pts);
    // The mesh's triangles are repeated up to exactly 10000, so the search list holds duplicate
    // triangles at known indices.
    std::vector<BrelmTriangle> many;
    while (many.size() < 10000)
        many.insert(many.end(), base.triangles.begin(), base.triangles.end());
    many.resize(10000);
    BrelmDelaunayConfig parallelConfig;
    parallelConfig.numThreads = 4;
    BrelmOptimizedDelaunayTriangulator parallel(parallelConfig);
    const BrelmPoint2D probe(0.5, 0.5);
    // The serial search is the reference; its triangle indices must be sorted and non-empty.
    const std::vector<uint64_t> expected = Access::badTriangles(serial, probe, many, pts);
    EXPECT_FALSE(expected.empty());
    EXPECT_TRUE(std::is_sorted(expected.begin(), expected.end()));
    EXPECT_EQ(Access::badTriangles(parallel, probe, many, pts), expected);
    // 9999 does not split evenly among four threads; the parallel answer must equal the serial one
    // with every index of 9999 and above dropped.
    many.resize(9999);
    EXPECT_EQ(Access::badTriangles(parallel, probe, many, pts),
              std::vector<uint64_t>(expected.begin(), std::lower_bound(expected.begin(), expected.end(), 9999)));
}

TEST(BrelmDelaunayRefinement, DefaultSequenceNeverLowersTheMeanQuality)
{
    const std::vector<BrelmPoint2D> pts = randomPoints2D(400, 21);
    BrelmDelaunayConfig plain;
    plain.enableQualityOptimization = false;
    // The reference run skips quality optimisation. The refined run keeps the default sequence,
    // adds edge insertion and may only add points.
    BrelmOptimizedDelaunayTriangulator raw(plain);
    const BrelmDelaunayResult before = raw.triangulate2D(pts);
    BrelmDelaunayConfig eager;
    eager.enableEdgeInsertion = true;
    BrelmOptimizedDelaunayTriangulator refined(eager);
    const BrelmDelaunayResult after = refined.triangulate2D(pts);
    ASSERT_TRUE(after.success);
    // The 1e-9 slack allows for rounding in the mean.
    EXPECT_GE(after.qualityScore, before.qualityScore - 1e-9);
    EXPECT_GE(after.points.size(), pts.size());
}

TEST(BrelmDelaunayRefinement, SequenceRollsBackWhenTheMeanQualityDrops)
{
    // A good triangle over a sliver too thin to score: the flip test weighs the sliver's 0
    // and favours the other diagonal, while the overall mean only counts scoring triangles
    // and so drops from the good triangle's quality to the halves' quality.
    const std::vector<BrelmPoint2D> pts{{0, 0}, {1, 0}, {0.5, -1e-13}, {0.5, 0.8}};
    const std::vector<BrelmTriangle> tris{BrelmTriangle(0, 1, 3), BrelmTriangle(0, 2, 1)};
    BrelmOptimizedDelaunayTriangulator tri;
    const double good = Access::quality(tri, tris[0], pts);
    const double half = Access::quality(tri, BrelmTriangle(0, 2, 3), pts);
    ASSERT_GT(good, half + 0.1);

    BrelmDelaunayResult flippedOnly = resultOf(pts, tris);
    Access::edgeFlipping(tri, flippedOnly);
    EXPECT_EQ(triangleSet(flippedOnly.triangles), (std::set<Tri>{{{0, 2, 3}}, {{1, 3, 2}}}));

    // The starting score 0.5 must be overwritten. Refine must end with the original triangles and
    // points, and with the mean of the one scoring triangle, which is the good triangle's quality.
    BrelmDelaunayResult r = resultOf(pts, tris);
    r.qualityScore = 0.5;
    Access::refine(tri, r);
    EXPECT_EQ(triangleSet(r.triangles), triangleSet(tris));
    ASSERT_EQ(r.points.size(), pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        EXPECT_EQ(r.points[i].getX(), pts[i].getX());
        EXPECT_EQ(r.points[i].getY(), pts[i].getY());
    }
    EXPECT_NEAR(r.qualityScore, good, 1e-12);

    // A failed result is left alone.
    BrelmDelaunayResult failed = resultOf(pts, tris);
    failed.success = false;
    Access::refine(tri, failed);
    EXPECT_EQ(failed.triangles.size(), 2u);
    EXPECT_EQ(failed.qualityScore, 0.0);
}

} // namespace test_BrelmDelaunayRefinement_cpp
