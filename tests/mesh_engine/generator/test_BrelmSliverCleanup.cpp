// The pass after the volume refinement: a flat tetrahedron lying on a flat stretch of the
// boundary is peeled (the mesh stays closed and conforming), one across a sharp edge is
// kept, and an inner point that makes flat tetrahedra is moved to widen them, every
// tetrahedron staying positively oriented and the boundary points where they were.
#include "BrelmSliverCleanup.h"
#include "TetrahedraTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <vector>

namespace test_BrelmSliverCleanup_cpp {

using brelm_internal::cleanUpSlivers;
using brelm_internal::smallestDihedralDegrees;
using tet_test::orient;
using tet_test::Points;
using tet_test::Tets;
using tet_test::volume6;

// Triangles used once must each have every edge met by exactly one other such triangle,
// and no triangle may be used three times.
bool closedAndConforming(const Tets& tets)
{
    std::map<std::array<uint32_t, 3>, int> uses;
    const int faces[4][3] = {{1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 1, 2}};
    for (const auto& t : tets)
        for (const auto& f : faces) {
            std::array<uint32_t, 3> k = {t[static_cast<size_t>(f[0])], t[static_cast<size_t>(f[1])],
                                         t[static_cast<size_t>(f[2])]};
            std::sort(k.begin(), k.end());
            ++uses[k];
        }
    std::map<std::pair<uint32_t, uint32_t>, int> edges;
    for (const auto& [k, count] : uses) {
        if (count > 2)
            return false;
        if (count == 1) {
            ++edges[{k[0], k[1]}];
            ++edges[{k[1], k[2]}];
            ++edges[{k[0], k[2]}];
        }
    }
    return std::all_of(edges.begin(), edges.end(), [](const auto& e) { return e.second == 2; });
}

// A square pyramid (apex below) split along the diagonal 1-3, and on its top a flat
// tetrahedron whose other two faces meet along the diagonal 0-2, raised by `ridge`.
struct PyramidWithSliver {
    Points points;
    Tets tets;
    std::vector<uint8_t> onBoundary;
    explicit PyramidWithSliver(double ridge)
    {
        points = {{0, 0, ridge}, {1, 0, 0}, {1, 1, ridge}, {0, 1, 0}, {0.5, 0.5, -1}};
        tets = {{0, 1, 3, 4}, {1, 2, 3, 4}, {0, 1, 2, 3}};
        orient(points, tets);
        onBoundary.assign(points.size(), 1);
    }
};

TEST(SliverCleanup, SmallestDihedralAngleOfShapedAndFlatTetrahedra)
{
    const std::array<double, 3> o{0, 0, 0}, x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    EXPECT_NEAR(smallestDihedralDegrees(o, x, y, z), 54.7356103, 1e-6);
    EXPECT_NEAR(smallestDihedralDegrees(o, y, x, z), 54.7356103, 1e-6);
    const std::array<double, 3> r0{1, 1, 1}, r1{1, -1, -1}, r2{-1, 1, -1}, r3{-1, -1, 1};
    EXPECT_NEAR(smallestDihedralDegrees(r0, r1, r2, r3), 70.5287794, 1e-6);
    EXPECT_NEAR(smallestDihedralDegrees(r1, r0, r2, r3), 70.5287794, 1e-6);
    // Four corners of one plane, the last on either side of the others' plane only by
    // round-off: flat, whichever side that is (once measured 180 degrees).
    const std::array<double, 3> a{0, 1.0 / 6.0, 4.0 / 3.0}, b{0.25, 0, 1.5}, c{0, 0.25, 1.5}, d{1.0 / 6.0, 0, 4.0 / 3.0};
    EXPECT_LT(smallestDihedralDegrees(a, b, c, d), 1e-3);
    EXPECT_LT(smallestDihedralDegrees(b, a, c, d), 1e-3);
    EXPECT_EQ(smallestDihedralDegrees(o, x, y, o), 0.0);
}

TEST(SliverCleanup, AFlatTetrahedronOnAFlatStretchOfTheBoundaryIsPeeled)
{
    PyramidWithSliver m(0.02);
    ASSERT_LT(smallestDihedralDegrees(m.points[0], m.points[1], m.points[2], m.points[3]), 5.0);
    ASSERT_TRUE(closedAndConforming(m.tets));
    const Points before = m.points;
    const auto counts = cleanUpSlivers(m.points, m.tets, m.onBoundary, 15.0);
    EXPECT_EQ(counts.peeled, 1u);
    EXPECT_EQ(counts.moved, 0u);
    ASSERT_EQ(m.tets.size(), 2u);
    EXPECT_TRUE(closedAndConforming(m.tets));
    EXPECT_EQ(m.points, before);
    for (const auto& t : m.tets)
        EXPECT_GT(volume6(m.points, t), 0.0);
}

TEST(SliverCleanup, ATetrahedronAcrossASharpEdgeIsKept)
{
    // Raised so far that the top faces meet at a sharp ridge: peeling would cut it off.
    // Flips may rebuild the inside (a 3-2 flip here), but the ridge's boundary triangles and
    // the volume stay.
    PyramidWithSliver m(0.6);
    auto boundary = [](const Tets& tets) {
        std::map<std::array<uint32_t, 3>, int> uses;
        const int faces[4][3] = {{1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 1, 2}};
        for (const auto& t : tets)
            for (const auto& f : faces) {
                std::array<uint32_t, 3> k = {t[static_cast<size_t>(f[0])], t[static_cast<size_t>(f[1])],
                                             t[static_cast<size_t>(f[2])]};
                std::sort(k.begin(), k.end());
                ++uses[k];
            }
        std::vector<std::array<uint32_t, 3>> once;
        for (const auto& [k, count] : uses)
            if (count == 1)
                once.push_back(k);
        return once;
    };
    auto volume = [&] {
        double v = 0.0;
        for (const auto& t : m.tets)
            v += volume6(m.points, t);
        return v;
    };
    const auto boundaryBefore = boundary(m.tets);
    const double volumeBefore = volume();
    const auto counts = cleanUpSlivers(m.points, m.tets, m.onBoundary, 90.0);
    EXPECT_EQ(counts.peeled, 0u);
    EXPECT_EQ(boundary(m.tets), boundaryBefore);
    EXPECT_NEAR(volume(), volumeBefore, 1e-12);
    EXPECT_TRUE(closedAndConforming(m.tets));
}

TEST(SliverCleanup, AnInnerPointThatFlattensItsTetrahedraIsMoved)
{
    // An octahedron filled from an inner point pushed almost onto one of its faces.
    Points points = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}, {0.3, 0.3, 0.37}};
    const uint32_t c = 6;
    Tets tets;
    for (uint32_t x : {0u, 1u})
        for (uint32_t y : {2u, 3u})
            for (uint32_t z : {4u, 5u})
                tets.push_back({x, y, z, c});
    orient(points, tets);
    std::vector<uint8_t> onBoundary = {1, 1, 1, 1, 1, 1, 0};
    auto worst = [&] {
        double w = 180.0;
        for (const auto& t : tets)
            w = std::min(w, smallestDihedralDegrees(points[t[0]], points[t[1]], points[t[2]], points[t[3]]));
        return w;
    };
    const double start = worst();
    ASSERT_LT(start, 5.0);
    const Points before = points;
    const Tets tetsBefore = tets;
    const auto counts = cleanUpSlivers(points, tets, onBoundary, 15.0);
    EXPECT_EQ(counts.peeled, 0u);
    EXPECT_GE(counts.moved, 1u);
    EXPECT_EQ(tets, tetsBefore);
    EXPECT_GT(worst(), start + 10.0);
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(points[i], before[i]);
    for (const auto& t : tets)
        EXPECT_GT(volume6(points, t), 0.0);
}

} // namespace test_BrelmSliverCleanup_cpp
