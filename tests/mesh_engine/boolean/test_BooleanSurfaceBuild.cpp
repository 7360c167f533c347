// The surface mesh the fusion builds straight from its triangle arrays must be the one
// CGAL's soup conversion builds, index for index (the refinement walks it in index order,
// so any difference could change a result), and must refuse what the conversion refuses.
#include "BrelmBooleanSurfaceBuild.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Surface_mesh.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace test_BooleanSurfaceBuild_cpp {

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Point = Kernel::Point_3;
using Mesh = CGAL::Surface_mesh<Point>;
namespace PMP = CGAL::Polygon_mesh_processing;

struct Soup {
    std::string name;
    std::vector<Point> points;
    std::vector<std::array<int, 3>> triangles;
};

// A latitude-longitude sphere: poles with fans, quads split in two.
Soup sphere(int slices, int stacks)
{
    // Point 0 is the south pole, so ring points start at index 1.
    Soup s{"sphere", {}, {}};
    s.points.emplace_back(0, 0, -1);
    for (int i = 1; i < stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            // i runs from 1 to stacks - 1, so no ring lands on a pole; with stacks = 7 the first
            // ring sits at phi = -pi/2 + pi/7.
            const double phi = -M_PI / 2 + M_PI * i / stacks, theta = 2 * M_PI * j / slices;
            s.points.emplace_back(std::cos(phi) * std::cos(theta), std::cos(phi) * std::sin(theta), std::sin(phi));
        }
    s.points.emplace_back(0, 0, 1);
    // The north pole is the last point, index 1 + (stacks - 1) * slices; for sphere(12, 7) that is
    // 73.
    const int north = static_cast<int>(s.points.size()) - 1;
    // Ring i here is the (i + 1)th latitude; j % slices sends column slices back to column 0,
    // which closes each band.
    auto ring = [slices](int i, int j) { return 1 + i * slices + (j % slices); };
    for (int j = 0; j < slices; ++j) {
        // The fan and band windings agree, so each inner side is used once in each direction,
        // which the conversion test in the first TEST asserts.
        s.triangles.push_back({0, ring(0, j + 1), ring(0, j)});
        // Bands join rings 0 to stacks - 2, so each column gives 2 + 2 * (stacks - 2) triangles;
        // sphere(12, 7) has 144 triangles in all.
        for (int i = 0; i + 2 < stacks; ++i) {
            s.triangles.push_back({ring(i, j), ring(i, j + 1), ring(i + 1, j + 1)});
            s.triangles.push_back({ring(i, j), ring(i + 1, j + 1), ring(i + 1, j)});
        }
        s.triangles.push_back({north, ring(stacks - 2, j), ring(stacks - 2, j + 1)});
    }
    return s;
}

// A grid of squares split in two: an open surface with a border, plus a point no triangle uses.
Soup openGrid(int n)
{
    // The grid has (n + 1)^2 points, with heights from (7i + 3j) % 5 so it is not flat;
    // openGrid(6) has 49 grid points and 72 triangles.
    Soup s{"open grid with an unused point", {}, {}};
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
            s.points.emplace_back(i, j, 0.1 * ((i * 7 + j * 3) % 5));
    auto id = [n](int i, int j) { return i * (n + 1) + j; };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            s.triangles.push_back({id(i, j), id(i + 1, j), id(i + 1, j + 1)});
            s.triangles.push_back({id(i, j), id(i + 1, j + 1), id(i, j + 1)});
        }
    // Added after the grid, so no triangle refers to it; the vertex counts and points compared
    // later show whether both builders treat it alike.
    s.points.emplace_back(5, 5, 5);
    return s;
}

// The same triangles in another order, each starting at another corner: faces then meet
// vertices in scattered order, so fans are built in pieces and joined later.
Soup shuffled(Soup s, unsigned seed)
{
    // A fixed seed keeps each shuffled case the same on every run.
    std::mt19937 random(seed);
    std::shuffle(s.triangles.begin(), s.triangles.end(), random);
    for (auto& t : s.triangles)
        std::rotate(t.begin(), t.begin() + random() % 3, t.end());
    s.name += " shuffled";
    return s;
}

Soup withHole(Soup s)
{
    // Removing the middle triangle opens a three-sided hole; sphere(10, 6) has 100 triangles and
    // loses the one at index 50.
    s.triangles.erase(s.triangles.begin() + static_cast<long>(s.triangles.size() / 2));
    s.name += " with a hole";
    return s;
}

void expectSameMesh(const Mesh& built, const Mesh& converted)
{
    // Counts are asserted first so that the loops below can index both meshes by the same handles.
    ASSERT_EQ(built.number_of_vertices(), converted.number_of_vertices());
    ASSERT_EQ(built.number_of_halfedges(), converted.number_of_halfedges());
    ASSERT_EQ(built.number_of_faces(), converted.number_of_faces());
    for (Mesh::Vertex_index v : converted.vertices()) {
        EXPECT_EQ(built.point(v), converted.point(v));
        ASSERT_EQ(built.halfedge(v), converted.halfedge(v)) << "vertex " << v;
    }
    for (Mesh::Halfedge_index h : converted.halfedges()) {
        ASSERT_EQ(built.target(h), converted.target(h)) << "halfedge " << h;
        ASSERT_EQ(built.next(h), converted.next(h)) << "halfedge " << h;
        ASSERT_EQ(built.prev(h), converted.prev(h)) << "halfedge " << h;
        ASSERT_EQ(built.face(h), converted.face(h)) << "halfedge " << h;
    }
    for (Mesh::Face_index f : converted.faces())
        ASSERT_EQ(built.halfedge(f), converted.halfedge(f)) << "face " << f;
    // Index agreement alone would not show the connectivity is consistent, so validity is checked
    // too.
    EXPECT_TRUE(built.is_valid(false));
}

} // namespace

TEST(BooleanSurfaceBuild, BuildsTheMeshTheSoupConversionBuilds)
{
    const Soup cases[] = {sphere(12, 7), shuffled(sphere(12, 7), 1), shuffled(sphere(9, 5), 2), openGrid(6),
                          shuffled(openGrid(6), 3), withHole(sphere(10, 6)), shuffled(withHole(sphere(10, 6)), 4)};
    for (const Soup& soup : cases) {
        SCOPED_TRACE(soup.name);
        std::vector<std::vector<std::size_t>> polygons;
        for (const auto& t : soup.triangles)
            polygons.push_back({static_cast<std::size_t>(t[0]), static_cast<std::size_t>(t[1]),
                                static_cast<std::size_t>(t[2])});
        // The soup must be acceptable to the conversion, so any mismatch below is the builder's.
        ASSERT_TRUE(PMP::is_polygon_soup_a_polygon_mesh(polygons));
        Mesh converted;
        PMP::polygon_soup_to_polygon_mesh(soup.points, polygons, converted);
        Mesh built;
        ASSERT_TRUE(brelm_boolean::buildTriangleSurfaceMesh(soup.points, soup.triangles, built));
        expectSameMesh(built, converted);
    }
}

TEST(BooleanSurfaceBuild, RefusesWhatIsNoSurfaceAndLeavesTheMeshEmpty)
{
    const std::vector<Point> points = {Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 0), Point(0, 0, 1),
                                       Point(1, 1, 1), Point(-1, 0, 0), Point(0, -1, 0), Point(0, 0, -1)};
    struct Case {
        const char* name;
        std::vector<std::array<int, 3>> triangles;
    };
    // Each case breaks one rule: a degenerate corner, an index past the 8 points, a directed side
    // used twice, a side shared by three triangles, or a point whose triangles form more than one
    // fan.
    const Case cases[] = {
        {"a point named twice", {{0, 1, 1}}},
        {"a point that does not exist", {{0, 1, 9}}},
        {"a directed side twice", {{0, 1, 2}, {0, 1, 3}}},
        {"three triangles on one side", {{0, 1, 2}, {1, 0, 3}, {1, 0, 4}}},
        {"two fans pinched at a point", {{0, 1, 2}, {0, 5, 6}}},
        {"a closed fan and an open one at a point", {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}, {1, 3, 2}, {0, 5, 6}}},
        {"two closed fans at a point",
         {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}, {1, 3, 2}, {0, 5, 6}, {0, 6, 7}, {0, 7, 5}, {5, 7, 6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh mesh;
        EXPECT_FALSE(brelm_boolean::buildTriangleSurfaceMesh(points, c.triangles, mesh));
        // A refused build must leave the output with no vertices or faces.
        EXPECT_EQ(mesh.number_of_vertices(), 0u);
        EXPECT_EQ(mesh.number_of_faces(), 0u);
    }
}

} // namespace test_BooleanSurfaceBuild_cpp
