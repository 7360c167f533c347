/*
 * Tests constrainedTriangulate2D on a triangulator with quality optimisation off. The cases cover:
 * no constraints reproducing the plain triangulation, cleaning of the constraint list, crossing
 * constraints meeting at a new point, a missing diagonal flipped in, long and encroached segments
 * being split, a domain with a hole being covered, and an unrecoverable constraint being reported.
 * The internal steps normalize and splitEncroached are called directly through
 * BrelmDelaunayTestAccess. Results are compared as sets of undirected segments, and mesh edges are
 * found by scanning triangles.
 */
#include "BrelmDelaunayTestAccess.h"
#include "DelaunayTestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace test_BrelmConstrainedTriangulate2D_cpp {

using namespace delaunay_test;
using Access = BrelmDelaunayTestAccess;

namespace {

using Seg = std::pair<int, int>;

// Turns edges into undirected, deduplicated segments, so comparisons ignore edge direction and
// order.
std::set<Seg> segments(const std::vector<BrelmEdge>& edges)
{
    std::set<Seg> out;
    for (const BrelmEdge& e : edges)
        out.insert({std::min(e.start, e.end), std::max(e.start, e.end)});
    return out;
}

// Linear scan over every triangle's three directed edges, accepting either direction.
bool hasEdge(const BrelmDelaunayResult& r, int a, int b)
{
    for (const BrelmTriangle& t : r.triangles) {
        for (int k = 0; k < 3; ++k) {
            const int p = t.vertices[k], q = t.vertices[(k + 1) % 3];
            if ((p == a && q == b) || (p == b && q == a))
                return true;
        }
    }
    return false;
}

// Each test builds a fresh triangulator with quality optimisation off, so its output is the
// unoptimised triangulation.
BrelmOptimizedDelaunayTriangulator plain()
{
    BrelmDelaunayConfig c;
    c.enableQualityOptimization = false;
    return BrelmOptimizedDelaunayTriangulator(c);
}

} // namespace

TEST(BrelmConstrainedTriangulate2D, WithoutConstraintsItIsTheUnconstrainedTriangulation)
{
    const std::vector<BrelmPoint2D> pts = randomPoints2D(300, 2);
    BrelmOptimizedDelaunayTriangulator tri = plain();
    const BrelmDelaunayResult c = tri.constrainedTriangulate2D(pts, {});
    ASSERT_TRUE(c.success);
    EXPECT_TRUE(c.edges.empty());
    EXPECT_EQ(triangleSet(c), triangleSet(tri.triangulate2D(pts)));
    // Only the base triangulator counts the run.
    EXPECT_EQ(tri.getStatistics().totalTriangulations, 1u);
}

TEST(BrelmConstrainedTriangulate2D, ConstraintListIsCleaned)
{
    // Points 0 to 3 are the square's corners; point 4 is its centre, which lies on diagonal 0-2;
    // point 5 lies on edge 0-1.
    const std::vector<BrelmPoint2D> pts{{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 1}, {1, 0}};
    const struct {
        const char* name;
        std::vector<BrelmEdge> given;
        std::set<Seg> kept;
    } cases[] = {
        {"invalid ones are dropped", {BrelmEdge(1, 1), BrelmEdge(-1, 2), BrelmEdge(0, 6), BrelmEdge(1, 2)}, {{1, 2}}},
        {"repeats and reversals once", {BrelmEdge(1, 2), BrelmEdge(2, 1), BrelmEdge(1, 2)}, {{1, 2}}},
        {"through a third point", {BrelmEdge(0, 2)}, {{0, 4}, {2, 4}}},
    };
    // The first case drops (1, 1) as degenerate, (-1, 2) as negative, and (0, 6) as past the six
    // points. The third case splits diagonal 0-2 at point 4.
    for (const auto& c : cases) {
        BrelmOptimizedDelaunayTriangulator tri = plain();
        // First checks normalize directly with 1e-11 as its tolerance argument. Then the full run
        // must keep each surviving piece as a constrained mesh edge.
        EXPECT_EQ(segments(Access::normalize(tri, pts, c.given, 1e-11)), c.kept) << c.name;
        const BrelmDelaunayResult r = tri.constrainedTriangulate2D(pts, c.given);
        EXPECT_TRUE(r.success) << c.name << ": " << r.errorMessage;
        for (const BrelmEdge& e : r.edges) {
            EXPECT_TRUE(e.isConstrained);
            EXPECT_TRUE(hasEdge(r, e.start, e.end)) << c.name;
        }
    }
}

TEST(BrelmConstrainedTriangulate2D, CrossingConstraintsMeetAtANewPoint)
{
    // The square's diagonals 0-1 and 2-3 cross at (1, 1), which is exactly representable. That
    // point is appended as index 4, and each constraint is split into two pieces ending there.
    const std::vector<BrelmPoint2D> pts{{0, 0}, {2, 2}, {0, 2}, {2, 0}};
    BrelmOptimizedDelaunayTriangulator tri = plain();
    const BrelmDelaunayResult r = tri.constrainedTriangulate2D(pts, {BrelmEdge(0, 1), BrelmEdge(2, 3)});
    ASSERT_TRUE(r.success) << r.errorMessage;
    ASSERT_EQ(r.points.size(), 5u);
    EXPECT_EQ(r.points[4].getX(), 1.0);
    EXPECT_EQ(r.points[4].getY(), 1.0);
    EXPECT_EQ(segments(r.edges), (std::set<Seg>{{0, 4}, {1, 4}, {2, 4}, {3, 4}}));
    EXPECT_EQ(r.triangles.size(), 4u);
}

TEST(BrelmConstrainedTriangulate2D, MissingDiagonalIsFlippedIn)
{
    // The Delaunay run takes the diagonal 0-2 (the fourth point lies on the first circle).
    const std::vector<BrelmPoint2D> pts{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Asserting which diagonal the plain run chose ensures that the constrained run really has to
    // flip it.
    BrelmOptimizedDelaunayTriangulator tri = plain();
    ASSERT_TRUE(hasEdge(tri.triangulate2D(pts), 0, 2));
    const BrelmDelaunayResult r = tri.constrainedTriangulate2D(pts, {BrelmEdge(1, 3)});
    ASSERT_TRUE(r.success) << r.errorMessage;
    EXPECT_TRUE(hasEdge(r, 1, 3));
    EXPECT_FALSE(hasEdge(r, 0, 2));
    // triangleSet rotates the smallest index to the front, so the expected triangles are (0, 1, 3)
    // and (1, 2, 3).
    EXPECT_EQ(triangleSet(r), (std::set<Tri>{{{0, 1, 3}}, {{1, 2, 3}}}));
}

TEST(BrelmConstrainedTriangulate2D, LongConstraintThroughManyTriangles)
{
    // 400 random points, plus two points near opposite sides of the unit square, give a constraint
    // that crosses many triangles.
    std::vector<BrelmPoint2D> pts = randomPoints2D(400, 8);
    pts.emplace_back(0.01, 0.5);
    pts.emplace_back(0.99, 0.52);
    const int a = static_cast<int>(pts.size()) - 2, b = a + 1;
    BrelmOptimizedDelaunayTriangulator tri = plain();
    const BrelmDelaunayResult r = tri.constrainedTriangulate2D(pts, {BrelmEdge(a, b)});
    ASSERT_TRUE(r.success) << r.errorMessage;
    // The segment was split at encroaching points; its pieces are all mesh edges.
    ASSERT_FALSE(r.edges.empty());
    for (const BrelmEdge& e : r.edges)
        EXPECT_TRUE(hasEdge(r, e.start, e.end));
    double area = 0.0;
    for (const BrelmTriangle& t : r.triangles) {
        const BrelmPoint2D &p = r.points[t.vertices[0]], &q = r.points[t.vertices[1]], &s = r.points[t.vertices[2]];
        // Twice the signed area; it must be positive, which means counter-clockwise.
        const double twice = (q.getX() - p.getX()) * (s.getY() - p.getY()) - (q.getY() - p.getY()) * (s.getX() - p.getX());
        EXPECT_GT(twice, 0.0);
        area += twice / 2.0;
    }
    // Triangulating the same output points without constraints gives the hull area. Both
    // triangulations of one point set cover the same hull, so their areas must agree to 1e-12.
    BrelmDelaunayResult unconstrained = tri.triangulate2D(r.points);
    double hull = 0.0;
    for (const BrelmTriangle& t : unconstrained.triangles) {
        const BrelmPoint2D &p = r.points[t.vertices[0]], &q = r.points[t.vertices[1]], &s = r.points[t.vertices[2]];
        hull += ((q.getX() - p.getX()) * (s.getY() - p.getY()) - (q.getY() - p.getY()) * (s.getX() - p.getX())) / 2.0;
    }
    EXPECT_NEAR(area, hull, 1e-12);
}

TEST(BrelmConstrainedTriangulate2D, EncroachedSplitsNearACornerGoByPowersOfTwo)
{
    // Two constraints meet at 0 at an angle; point 3 encroaches on (0, 1).
    const std::vector<BrelmPoint2D> start{{0, 0}, {10, 0}, {10, 1}, {5, 0.5}};
    std::vector<BrelmPoint2D> pts = start;
    std::vector<BrelmEdge> k{BrelmEdge(0, 1), BrelmEdge(0, 2)};
    BrelmOptimizedDelaunayTriangulator tri = plain();
    // pts and k are changed in place. Here the call returns true and appends the split point.
    ASSERT_TRUE(Access::splitEncroached(tri, pts, k, 1e-11, 1e-8));
    ASSERT_GT(pts.size(), start.size());
    // The first split of (0, 1): at distance 4 from the corner, a power of two between a
    // third and two thirds of the length.
    EXPECT_NEAR(pts[4].getX(), 4.0, 1e-12);
    EXPECT_NEAR(pts[4].getY(), 0.0, 1e-12);

    // A split that would land within the merge tolerance of an end is not made.
    std::vector<BrelmPoint2D> tight{{0, 0}, {1, 0}, {0.5, 0.1}};
    std::vector<BrelmEdge> one{BrelmEdge(0, 1)};
    // The segment has length 1 and the tolerance is 0.6, so any split point lies within 0.6 of one
    // end. No split is made, the call returns false, and the list keeps three points.
    EXPECT_FALSE(Access::splitEncroached(tri, tight, one, 1e-11, 0.6));
    EXPECT_EQ(tight.size(), 3u);
}

TEST(BrelmConstrainedTriangulate2D, ValidityOfATriangulatedDomainWithAHole)
{
    // Square with a hole: the constraints stay, the result covers the whole hull.
    std::vector<BrelmPoint2D> pts;
    std::vector<BrelmEdge> constraints;
    // A 24-gon of radius 0.25 around (0.5, 0.5) is chained as constraints, and the square corners
    // are closed the same way. Random points are kept only farther than 0.3 from the centre, so
    // none fall inside the ring or on its edges.
    const int ring = 24;
    for (int i = 0; i < ring; ++i) {
        const double a = 2.0 * M_PI * i / ring;
        pts.emplace_back(0.5 + 0.25 * std::cos(a), 0.5 + 0.25 * std::sin(a));
        constraints.emplace_back(i, (i + 1) % ring);
    }
    const int corner = static_cast<int>(pts.size());
    pts.insert(pts.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    for (int i = 0; i < 4; ++i)
        constraints.emplace_back(corner + i, corner + (i + 1) % 4);
    for (const BrelmPoint2D& p : randomPoints2D(200, 17)) {
        const double dx = p.getX() - 0.5, dy = p.getY() - 0.5;
        if (std::sqrt(dx * dx + dy * dy) > 0.3)
            pts.push_back(p);
    }
    BrelmOptimizedDelaunayTriangulator tri = plain();
    const BrelmDelaunayResult r = tri.constrainedTriangulate2D(pts, constraints);
    ASSERT_TRUE(r.success) << r.errorMessage;
    for (const BrelmEdge& e : r.edges)
        EXPECT_TRUE(hasEdge(r, e.start, e.end));
    double area = 0.0;
    for (const BrelmTriangle& t : r.triangles) {
        const BrelmPoint2D &p = r.points[t.vertices[0]], &q = r.points[t.vertices[1]], &s = r.points[t.vertices[2]];
        area += ((q.getX() - p.getX()) * (s.getY() - p.getY()) - (q.getY() - p.getY()) * (s.getX() - p.getX())) / 2.0;
    }
    // The expected area 1.0 is the whole unit square, ring interior included.
    EXPECT_NEAR(area, 1.0, 1e-12);
}

TEST(BrelmConstrainedTriangulate2D, MissingConstraintIsReported)
{
    // Collinear points give no triangle, so the pieces of the constraint through the
    // middle point cannot be there.
    const std::vector<BrelmPoint2D> pts{{0.375, 0.75}, {0, 0}, {0.25, 0.5}};
    BrelmOptimizedDelaunayTriangulator tri = plain();
    const BrelmDelaunayResult r = tri.constrainedTriangulate2D(pts, {BrelmEdge(0, 1)});
    EXPECT_FALSE(r.success);
    // The message names the first missing piece by its indices. r.edges still lists both pieces,
    // and no point is added.
    EXPECT_EQ(r.errorMessage, "约束边恢复失败: (0-2)");
    EXPECT_EQ(segments(r.edges), (std::set<Seg>{{0, 2}, {1, 2}}));
    EXPECT_EQ(r.points.size(), 3u);
}

} // namespace test_BrelmConstrainedTriangulate2D_cpp
