// The flips that take slivers whose four corners all lie on the boundary out of a finished mesh:
// the sliver goes, the smallest angle rises, and the boundary triangles, the points, the volume
// and the orientation of every tetrahedron stay as they were; where neither a flip nor a new
// inner point widens a sliver, the mesh is left exactly as it was.
#include "BrelmSliverCleanup.h"
#include "TetrahedraTestSupport.h"
#include "BrelmTetrahedronFlips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace test_BrelmTetrahedronFlips_cpp {

using brelm_internal::flipAroundSlivers;
using brelm_internal::repairSlivers;
using brelm_internal::smallestDihedralDegrees;
using tet_test::orient;
using tet_test::Points;
using tet_test::Tets;
using tet_test::volume6;
using Triangle = std::array<uint32_t, 3>;

// Triangles by how many tetrahedra use them.
std::map<Triangle, int> triangleUses(const Tets& tets)
{
    std::map<Triangle, int> uses;
    const int faces[4][3] = {{1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 1, 2}};
    for (const auto& t : tets)
        for (const auto& f : faces) {
            Triangle k = {t[static_cast<size_t>(f[0])], t[static_cast<size_t>(f[1])], t[static_cast<size_t>(f[2])]};
            std::sort(k.begin(), k.end());
            ++uses[k];
        }
    return uses;
}

std::set<Triangle> boundaryTriangles(const Tets& tets)
{
    std::set<Triangle> boundary;
    for (const auto& [k, count] : triangleUses(tets))
        if (count == 1)
            boundary.insert(k);
    return boundary;
}

bool noTriangleUsedThrice(const Tets& tets)
{
    const auto uses = triangleUses(tets);
    return std::all_of(uses.begin(), uses.end(), [](const auto& u) { return u.second <= 2; });
}

double worstAngle(const Points& p, const Tets& tets)
{
    double worst = 180.0;
    for (const auto& t : tets)
        worst = std::min(worst, smallestDihedralDegrees(p[t[0]], p[t[1]], p[t[2]], p[t[3]]));
    return worst;
}

double totalVolume(const Points& p, const Tets& tets)
{
    double v = 0.0;
    for (const auto& t : tets)
        v += volume6(p, t) / 6.0;
    return v;
}

struct SliverCase {
    std::string name;
    Points points;
    Tets tets;
};

// Every corner of every case lies on the boundary, so moving points cannot help.
std::vector<SliverCase> sliverCases()
{
    std::vector<SliverCase> cases;
    {
        // A flat square (corners 1 and 3 raised a little) between two apexes: the sliver's faces
        // are all inner, only the square's sides are boundary edges. Removing the raised
        // diagonal's edge (a 3-2 flip) takes it out.
        SliverCase c{"SliverBetweenTwoApexes",
                     {{0, 0, 0}, {1, 0, 0.03}, {1, 1, 0}, {0, 1, 0.03}, {0.5, 0.5, 0.8}, {0.5, 0.5, -0.8}},
                     {{0, 1, 2, 3}, {4, 0, 1, 3}, {4, 1, 2, 3}, {5, 0, 1, 2}, {5, 0, 2, 3}}};
        cases.push_back(c);
    }
    {
        // A roof: a sliver whose two upper triangles are boundary triangles meeting at a ridge
        // too sharp to peel, over a square pyramid split along the other diagonal.
        SliverCase c{"RoofOverAPyramid",
                     {{0, 0, 0.04}, {1, 0, 0}, {1, 1, 0.04}, {0, 1, 0}, {0.5, 0.5, -1}},
                     {{0, 1, 3, 4}, {1, 2, 3, 4}, {0, 1, 2, 3}}};
        cases.push_back(c);
    }
    {
        // Two tetrahedra across a triangle, one of them almost flat against it: the 2-3 flip
        // around the segment joining the two far corners.
        SliverCase c{"FlatCapOnATriangle",
                     {{0, 0, 0}, {1, 0, 0}, {0.5, 0.9, 0}, {0.5, 0.3, 0.02}, {0.5, 0.3, -0.9}},
                     {{0, 1, 2, 3}, {0, 1, 2, 4}}};
        cases.push_back(c);
    }
    for (auto& c : cases)
        orient(c.points, c.tets);
    return cases;
}

TEST(TetrahedronFlips, SliversWithEveryCornerOnTheBoundaryAreFlippedAwayAndTheBoundaryStaysExact)
{
    for (SliverCase c : sliverCases()) {
        SCOPED_TRACE(c.name);
        const double before = worstAngle(c.points, c.tets);
        ASSERT_LT(before, 5.0);
        const auto boundary = boundaryTriangles(c.tets);
        const double volume = totalVolume(c.points, c.tets);
        const Points points = c.points;
        const auto counts = flipAroundSlivers(c.points, c.tets, 15.0);
        EXPECT_GE(counts.faceFlips + counts.edgeRemovals, 1u);
        EXPECT_EQ(c.points, points);
        EXPECT_EQ(boundaryTriangles(c.tets), boundary);
        EXPECT_TRUE(noTriangleUsedThrice(c.tets));
        for (const auto& t : c.tets)
            EXPECT_GT(volume6(c.points, t), 0.0);
        EXPECT_NEAR(totalVolume(c.points, c.tets), volume, 1e-12);
        EXPECT_GT(worstAngle(c.points, c.tets), before + 10.0);
    }
}

TEST(TetrahedronFlips, ASliverNothingCanWidenIsLeftAsItWas)
{
    // A roof sliver with a tetrahedron under each half of its floor: the segments joining far
    // corners miss the shared triangles (no 2-3 flip), every edge lies on the boundary (no edge
    // removal), and a new point would have to sit between the roof and the crease below it. The
    // repair must then change nothing rather than trade the sliver for worse tetrahedra.
    Points points = {{0, 0, 0.06}, {1, 0, 0}, {1, 1, 0.06}, {0, 1, 0}, {0.3, 0.3, -0.8}, {0.7, 0.7, -0.8}};
    Tets tets = {{0, 1, 2, 3}, {0, 1, 3, 4}, {1, 2, 3, 5}};
    orient(points, tets);
    ASSERT_LT(worstAngle(points, tets), 10.0);
    const Points pointsBefore = points;
    const Tets tetsBefore = tets;
    std::vector<uint8_t> onBoundary(points.size(), 1);
    const auto counts = repairSlivers(points, tets, onBoundary, 15.0);
    EXPECT_EQ(counts.flips.faceFlips + counts.flips.edgeRemovals, 0u);
    EXPECT_EQ(counts.inserted, 0u);
    EXPECT_EQ(points, pointsBefore);
    EXPECT_EQ(tets, tetsBefore);
    EXPECT_EQ(onBoundary.size(), points.size());
}

TEST(TetrahedronFlips, ASliverAcrossAWideBoundaryFoldIsWidenedByAPointThatSeesBothSides)
{
    // Taken from a real part's mesh: the tetrahedra around a sliver that holds two boundary
    // triangles meeting at about 165 degrees beside a short surface edge. No flip can take it
    // out (both its boundary triangles must stay), and a new point inside the tetrahedra around
    // its inner edges sees one of their inner triangles edge-on; the point has to reach further
    // in. Every corner lies on this patch's boundary, so nothing can be moved either.
    Points points = {
        {3.74193546, 3.98755489, 1.79667739}, {3.76839401, 3.99147964, 1.875},
        {3.71570121, 3.98233738, 1.875}, {3.74672566, 3.83699356, 1.76175456},
        {3.70748943, 3.80217328, 1.83016191}, {3.71394699, 3.96763405, 1.93200752},
        {3.69683252, 3.95823499, 1.94069525}, {3.72510176, 3.95655339, 1.95288966},
        {3.79982855, 3.8659038, 1.9301827}, {3.74329134, 3.9797401, 1.91842985},
        {3.73057636, 3.97656812, 1.92198905}, {3.73485884, 3.97161954, 1.93388745},
        {3.76692584, 3.97684243, 1.93291125}, {3.74650406, 3.94870843, 1.96568309},
        {3.69180568, 3.96758403, 1.92004136}, {3.69411308, 3.93359258, 1.81022351},
        {3.66377702, 3.96933104, 1.875}, {3.71433413, 3.91112272, 1.85185729},
        {3.75079451, 3.91085055, 1.95112735}
    };
    Tets tets = {
        {0, 1, 2, 3}, {4, 5, 6, 7}, {3, 1, 2, 8}, {2, 9, 10, 11}, {11, 8, 12, 13}, {10, 2, 11, 5},
        {2, 9, 8, 1}, {2, 8, 9, 11}, {9, 8, 12, 11}, {5, 4, 11, 7}, {4, 5, 14, 6}, {0, 2, 15, 3},
        {0, 2, 16, 15}, {17, 11, 4, 8}, {2, 11, 17, 8}, {16, 2, 14, 17}, {3, 8, 2, 17}, {5, 11, 17, 2},
        {5, 11, 4, 17}, {17, 14, 5, 2}, {4, 14, 5, 17}, {15, 2, 16, 17}, {3, 2, 15, 17}, {8, 11, 18, 13},
        {8, 11, 4, 18}, {18, 11, 7, 13}, {4, 11, 7, 18}
    };
    orient(points, tets);
    const double before = worstAngle(points, tets);
    ASSERT_LT(before, 9.5);
    const auto boundary = boundaryTriangles(tets);
    const double volume = totalVolume(points, tets);
    const Points pointsBefore = points;
    std::vector<uint8_t> onBoundary(points.size(), 1);
    const auto counts = repairSlivers(points, tets, onBoundary, 15.0);
    EXPECT_GE(counts.inserted, 1u);
    ASSERT_GE(points.size(), pointsBefore.size());
    EXPECT_TRUE(std::equal(pointsBefore.begin(), pointsBefore.end(), points.begin()));
    EXPECT_EQ(onBoundary.size(), points.size());
    EXPECT_EQ(boundaryTriangles(tets), boundary);
    EXPECT_TRUE(noTriangleUsedThrice(tets));
    for (const auto& t : tets)
        EXPECT_GT(volume6(points, t), 0.0);
    EXPECT_NEAR(totalVolume(points, tets), volume, 1e-12);
    EXPECT_GT(worstAngle(points, tets), 15.0);
}

} // namespace test_BrelmTetrahedronFlips_cpp
