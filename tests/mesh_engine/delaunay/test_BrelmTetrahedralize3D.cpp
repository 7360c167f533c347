/*
 * Tests tetrahedralize3D of BrelmOptimizedDelaunayTriangulator on too few, coplanar, co-spherical,
 * repeated, non-finite, random, grid and rescaled point sets. Most tests pass the result to
 * expectValidTetrahedralisation from DelaunayTestData, or compare runs through sortedCells.
 * sortedCells sorts each tetrahedron's vertex indices and then the list of cells, so neither
 * vertex order within a cell nor cell order matters. Quality fields and the triangulator's running
 * statistics are checked on the smallest inputs, where their values can be worked out.
 */
#include "BrelmMathUtils.h"
#include "BrelmOptimizedDelaunayTriangulator.h"
#include "DelaunayTestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace test_BrelmTetrahedralize3D_cpp {

using namespace delaunay_test;

namespace {

std::vector<std::array<int, 4>> sortedCells(const BrelmDelaunayResult& r)
{
    std::vector<std::array<int, 4>> cells;
    for (const auto& t : r.tetrahedra) {
        std::array<int, 4> c{{t.vertices[0], t.vertices[1], t.vertices[2], t.vertices[3]}};
        // Sorting drops orientation, so a cell and its mirror image compare equal.
        std::sort(c.begin(), c.end());
        cells.push_back(c);
    }
    std::sort(cells.begin(), cells.end());
    return cells;
}

} // namespace

TEST(BrelmTetrahedralize3D, FewerThanFourPointsAreRefusedWithoutCountingTheRun)
{
    BrelmOptimizedDelaunayTriangulator tri;
    // Three points are rejected before anything is counted: a fixed error message, no copied
    // points and a run total of 0.
    const BrelmDelaunayResult r = tri.tetrahedralize3D({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.errorMessage, "至少需要4个点进行四面体剖分");
    EXPECT_TRUE(r.points3D.empty());
    EXPECT_EQ(tri.getStatistics().totalTriangulations, 0u);
}

TEST(BrelmTetrahedralize3D, FourCornersGiveOnePositiveTetrahedron)
{
    BrelmOptimizedDelaunayTriangulator tri;
    const std::vector<BrelmPoint3D> pts{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const BrelmDelaunayResult r = tri.tetrahedralize3D(pts);
    ASSERT_TRUE(r.success);
    ASSERT_EQ(r.tetrahedra.size(), 1u);
    const auto& v = r.tetrahedra[0].vertices;
    // A positive orient3D shows that the stored vertex order is positively oriented.
    EXPECT_GT(BrelmMathUtils::orient3D(pts[v[0]], pts[v[1]], pts[v[2]], pts[v[3]]), 0.0);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(r.tetrahedra[0].neighbors[k], -1);
    EXPECT_EQ(r.points3D.size(), 4u);
    EXPECT_TRUE(r.triangles.empty());
    // Scale-free quality: the corner tetrahedron scores below the regular one.
    EXPECT_GT(r.qualityScore, 0.5);
    EXPECT_LT(r.qualityScore, 1.0);
    // With one cell, the mean, minimum and maximum are all that cell's quality.
    EXPECT_DOUBLE_EQ(r.averageQuality, r.qualityScore);
    EXPECT_DOUBLE_EQ(r.minQuality, r.qualityScore);
    EXPECT_DOUBLE_EQ(r.maxQuality, r.qualityScore);
    const auto stats = tri.getStatistics();
    EXPECT_EQ(stats.totalTriangulations, 1u);
    EXPECT_EQ(stats.successfulTriangulations, 1u);
    EXPECT_EQ(stats.totalPoints, 4u);
    // Tetrahedra are not counted as triangles.
    EXPECT_EQ(stats.totalTriangles, 0u);
}

TEST(BrelmTetrahedralize3D, RegularTetrahedronScoresOneAtAnyScale)
{
    for (const double s : {1.0, 1e-4, 1e4}) {
        BrelmOptimizedDelaunayTriangulator tri;
        // Alternate cube corners form a regular tetrahedron with edge 2√2·s; the scales 1e-4 and
        // 1e4 check that the measure carries no length unit.
        const std::vector<BrelmPoint3D> pts{{s, s, s}, {s, -s, -s}, {-s, s, -s}, {-s, -s, s}};
        const BrelmDelaunayResult r = tri.tetrahedralize3D(pts);
        ASSERT_EQ(r.tetrahedra.size(), 1u);
        EXPECT_NEAR(r.qualityScore, 1.0, 1e-12) << s;
    }
}

TEST(BrelmTetrahedralize3D, CoplanarPointsSucceedWithoutTetrahedra)
{
    BrelmOptimizedDelaunayTriangulator tri;
    const BrelmDelaunayResult r = tri.tetrahedralize3D({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.3, 0.6, 0}});
    EXPECT_TRUE(r.success);
    EXPECT_TRUE(r.tetrahedra.empty());
    // With no cells the quality is 0, with the same empty sentinels, min 1 and max 0.
    EXPECT_DOUBLE_EQ(r.qualityScore, 0.0);
    EXPECT_DOUBLE_EQ(r.minQuality, 1.0);
    EXPECT_DOUBLE_EQ(r.maxQuality, 0.0);
}

TEST(BrelmTetrahedralize3D, CubeCornersFollowListOrderOnTies)
{
    // Eight co-spherical corners: the split is the one that list-order insertion makes,
    // whatever order the points are inserted in internally; the same for any run.
    const std::vector<BrelmPoint3D> pts{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                        {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    BrelmOptimizedDelaunayTriangulator tri;
    const BrelmDelaunayResult first = tri.tetrahedralize3D(pts);
    expectValidTetrahedralisation(first, pts, false);
    // A second run on the same triangulator must give the same cells.
    const BrelmDelaunayResult second = tri.tetrahedralize3D(pts);
    EXPECT_EQ(sortedCells(first), sortedCells(second));
}

TEST(BrelmTetrahedralize3D, RepeatedPointsStayUnconnected)
{
    std::vector<BrelmPoint3D> pts = randomPoints3D(60, 7);
    pts.push_back(pts[3]);
    pts.push_back(pts[10]);
    pts.insert(pts.begin() + 5, pts[20]); // a repeat before the original's later copy
    BrelmOptimizedDelaunayTriangulator tri;
    const BrelmDelaunayResult r = tri.tetrahedralize3D(pts);
    expectValidTetrahedralisation(r, pts, true);
}

TEST(BrelmTetrahedralize3D, ValidOnRandomPoints)
{
    const std::vector<BrelmPoint3D> pts = randomPoints3D(3000, 12345);
    BrelmOptimizedDelaunayTriangulator tri;
    const BrelmDelaunayResult r = tri.tetrahedralize3D(pts);
    expectValidTetrahedralisation(r, pts, true);
    // A nonzero time is recorded for this run.
    EXPECT_GT(r.computationTime, 0.0);
}

TEST(BrelmTetrahedralize3D, ValidOnAGridAndOnTheGridScaledDown)
{
    for (const double spacing : {1.0, 1e-4}) {
        const std::vector<BrelmPoint3D> pts = gridPoints3D(7, spacing);
        BrelmOptimizedDelaunayTriangulator tri;
        const BrelmDelaunayResult r = tri.tetrahedralize3D(pts);
        expectValidTetrahedralisation(r, pts, false);
        // The 1e-4 grid must score the same as the unit grid, within 1e-9.
        EXPECT_NEAR(r.qualityScore, tri.tetrahedralize3D(gridPoints3D(7, 1.0)).qualityScore, 1e-9);
    }
}

TEST(BrelmTetrahedralize3D, SameTetrahedraAtExtremeScales)
{
    // Random points and a grid with its co-spherical ties. A power of two scales exactly, so
    // the tetrahedra must not change, far beyond where products of five coordinates would
    // overflow or underflow.
    std::vector<BrelmPoint3D> pts = randomPoints3D(300, 5);
    for (const BrelmPoint3D& p : gridPoints3D(4, 0.25))
        pts.push_back(p);
    BrelmOptimizedDelaunayTriangulator tri;
    const auto expected = sortedCells(tri.tetrahedralize3D(pts));
    ASSERT_FALSE(expected.empty());
    // 5 × 210 = 1050 passes the double exponent limit of 1024, and 5 × −340 = −1700 passes the
    // subnormal floor of −1074; ±900 puts the coordinates themselves near those limits.
    for (const int exponent : {-900, -340, 210, 900}) {
        std::vector<BrelmPoint3D> scaled;
        for (const BrelmPoint3D& p : pts)
            scaled.emplace_back(std::ldexp(p.getX(), exponent), std::ldexp(p.getY(), exponent),
                                std::ldexp(p.getZ(), exponent));
        const BrelmDelaunayResult r = tri.tetrahedralize3D(scaled);
        ASSERT_TRUE(r.success) << exponent;
        EXPECT_EQ(sortedCells(r), expected) << exponent;
    }
}

TEST(BrelmTetrahedralize3D, NonFinitePointsStayUnconnected)
{
    const std::vector<BrelmPoint3D> base = randomPoints3D(200, 6);
    BrelmOptimizedDelaunayTriangulator tri;
    const auto expected = sortedCells(tri.tetrahedralize3D(base));
    const double inf = std::numeric_limits<double>::infinity();
    for (const BrelmPoint3D& bad : {BrelmPoint3D(std::nan(""), 0.5, 0.5), BrelmPoint3D(0.5, inf, 0.5),
                                    BrelmPoint3D(-inf, inf, std::nan(""))}) {
        std::vector<BrelmPoint3D> pts = base;
        // Two copies of the bad point go after the base points, so base indices keep their values
        // and the cells stay comparable.
        pts.push_back(bad);
        pts.push_back(bad);
        const BrelmDelaunayResult r = tri.tetrahedralize3D(pts);
        ASSERT_TRUE(r.success);
        EXPECT_EQ(sortedCells(r), expected);
    }
    // Nothing finite to span a volume.
    std::vector<BrelmPoint3D> mostlyBad{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {std::nan(""), 0, 1}};
    // The three finite points lie on z = 0 and span no volume, yet the run still succeeds.
    const BrelmDelaunayResult flat = tri.tetrahedralize3D(mostlyBad);
    EXPECT_TRUE(flat.success);
    EXPECT_TRUE(flat.tetrahedra.empty());
}

} // namespace test_BrelmTetrahedralize3D_cpp
