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
    {
        // Three tetrahedra around an edge, the first a flat quadrilateral whose corners lie on
        // two faces of a box near the edge where they meet: its orientation, and the side its
        // fourth corner takes of the others' plane, are round-off, so it once measured 180
        // degrees and set the edge's ring turning the wrong way. Removing the edge takes it out.
        SliverCase c{"RoundOffFlatQuadrilateral",
                     {{0, 1.0 / 6.0, 4.0 / 3.0}, {0.25, 0, 1.5}, {0, 0.25, 1.5}, {1.0 / 6.0, 0, 4.0 / 3.0}, {0, 0, 1.5}},
                     {{0, 1, 2, 3}, {2, 3, 4, 0}, {2, 3, 4, 1}}};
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

// Patches of real parts' meshes (the tetrahedra sharing a corner with a sliver) where the
// sliver holds two boundary triangles meeting at a wide fold (161 to 168 degrees). No flip can
// take it out, since both boundary triangles must stay, and every corner lies on the patch's
// boundary, so nothing can be moved: a new point has to see both boundary triangles from far
// enough inside, beyond the tetrahedra around the sliver's inner edges.
std::vector<SliverCase> boundaryFoldCases()
{
    std::vector<SliverCase> cases;
    // Beside a short surface edge: a point among the tetrahedra around the sliver's inner edges
    // sees one of their inner triangles edge-on.
    cases.push_back(SliverCase{"FoldBesideAShortSurfaceEdge",
        {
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
        },
        {
          {0, 1, 2, 3}, {4, 5, 6, 7}, {3, 1, 2, 8}, {2, 9, 10, 11}, {11, 8, 12, 13}, {10, 2, 11, 5},
          {2, 9, 8, 1}, {2, 8, 9, 11}, {9, 8, 12, 11}, {5, 4, 11, 7}, {4, 5, 14, 6}, {0, 2, 15, 3},
          {0, 2, 16, 15}, {17, 11, 4, 8}, {2, 11, 17, 8}, {16, 2, 14, 17}, {3, 8, 2, 17}, {5, 11, 17, 2},
          {5, 11, 4, 17}, {17, 14, 5, 2}, {4, 14, 5, 17}, {15, 2, 16, 17}, {3, 2, 15, 17}, {8, 11, 18, 13},
          {8, 11, 4, 18}, {18, 11, 7, 13}, {4, 11, 7, 18}
        }});
    // On a round: the sliver lies flat on the surface, and its neighbours leave the point
    // pressed against the boundary.
    cases.push_back(SliverCase{"SliverLyingOnARound",
        {
          {-43.024154589371982, -40, -63.399999999999999}, {-42.325044939571313, -41.275739047188878, -63.225178922697552},
          {-42.59903381642512, -40, -63.399999999999999}, {-42.811594202898547, -40, -62.677774004993957},
          {-42.173913043478258, -40, -63.399999999999999}, {-41.748792270531403, -40, -63.399999999999999},
          {-41.961352657004831, -40, -62.867267847792938}, {-42.173913043478258, -39, -64.400000000000006},
          {-42.59903381642512, -39, -64.400000000000006}, {-41.393958794162728, -40.294034128628191, -66.129940647151486},
          {-42.386473429951685, -39.545863793122976, -64.237603360371679}, {-42.811594202898547, -39.706535738122469, -64.10653573812246},
          {-40.662609572002843, -40.29139329815532, -64.906062113414009}, {-41.961352657004831, -39.706535738122469, -64.10653573812246},
          {-43.024154589371982, -39, -64.400000000000006}, {-43.830266904120151, -40.388945869564267, -65.088815646804534},
          {-43.235840345737969, -39.836545455144773, -63.945897574065313}, {-41.752663027781601, -40.000284933375326, -64.675013225104365}
        },
        {
          {0, 1, 2, 3}, {4, 1, 5, 6}, {7, 8, 9, 10}, {11, 10, 2, 4}, {12, 13, 4, 5}, {10, 11, 13, 4},
          {2, 1, 4, 6}, {1, 12, 4, 5}, {11, 14, 9, 15}, {2, 1, 6, 3}, {8, 11, 9, 10}, {8, 9, 11, 14},
          {2, 13, 11, 4}, {1, 11, 9, 15}, {1, 11, 0, 2}, {1, 11, 16, 0}, {1, 16, 11, 15}, {16, 15, 14, 11},
          {13, 2, 1, 4}, {13, 1, 12, 4}, {1, 13, 11, 2}, {10, 11, 17, 13}, {10, 11, 9, 17}, {7, 17, 13, 10},
          {7, 9, 17, 10}, {1, 11, 17, 9}, {1, 11, 13, 17}
        }});
    for (auto& c : cases)
        orient(c.points, c.tets);
    return cases;
}

TEST(TetrahedronFlips, ASliverAcrossAWideBoundaryFoldIsWidenedByAPointThatSeesBothSides)
{
    for (SliverCase c : boundaryFoldCases()) {
        SCOPED_TRACE(c.name);
        const double before = worstAngle(c.points, c.tets);
        ASSERT_LT(before, 9.5);
        const auto boundary = boundaryTriangles(c.tets);
        const double volume = totalVolume(c.points, c.tets);
        const Points pointsBefore = c.points;
        std::vector<uint8_t> onBoundary(c.points.size(), 1);
        const auto counts = repairSlivers(c.points, c.tets, onBoundary, 15.0);
        EXPECT_GE(counts.inserted, 1u);
        ASSERT_GE(c.points.size(), pointsBefore.size());
        EXPECT_TRUE(std::equal(pointsBefore.begin(), pointsBefore.end(), c.points.begin()));
        EXPECT_EQ(onBoundary.size(), c.points.size());
        EXPECT_EQ(boundaryTriangles(c.tets), boundary);
        EXPECT_TRUE(noTriangleUsedThrice(c.tets));
        for (const auto& t : c.tets)
            EXPECT_GT(volume6(c.points, t), 0.0);
        EXPECT_NEAR(totalVolume(c.points, c.tets), volume, 1e-12 * std::max(1.0, std::fabs(volume)));
        EXPECT_GT(worstAngle(c.points, c.tets), 15.0);
    }
}

} // namespace test_BrelmTetrahedronFlips_cpp
