#include "BrelmMeshGenerator.h"
#include "BrelmMeshGeneratorTestAccess.h"
#include "BrelmSolidSurface.h"
#include "GeneratorTestShapes.h"

#include "BrelmDelaunayTypes.h"
#include "BrelmMesh.h"

#include "../quality/QualityTestMeshes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace test_BrelmMeshGeneratorVolume_cpp {

namespace {

using Access = BrelmMeshGeneratorTestAccess;

std::unique_ptr<BrelmMesh> take(const BrelmMeshGenerationResult& r)
{
    return std::unique_ptr<BrelmMesh>(r.mesh);
}

// Sum of the tetrahedra's volumes; every tetrahedron must be positive.
double positiveVolume(const BrelmMesh& mesh)
{
    double volume = 0.0;
    for (const BrelmMeshElement* e : mesh.getElements()) {
        if (e->getType() != TETRAHEDRON)
            continue;
        const double j = quality_test::signedJacobian(mesh, *e);
        EXPECT_GT(j, 0.0) << "element " << e->getId();
        volume += j / 6.0;
    }
    return volume;
}

std::vector<BrelmPoint3D> unitCubeWithCentre()
{
    std::vector<BrelmPoint3D> points;
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i)
                points.emplace_back(i, j, k);
    points.emplace_back(0.5, 0.5, 0.5);
    return points;
}

struct SolidCase {
    const char* name;
    std::function<std::unique_ptr<BrelmMeshGeomSolidInterface>()> make;
    double volume;
    double relativeTolerance;
    double area;
    // Element size of the tetrahedral road.
    double size = 0.5;
};

// Faces of the tetrahedra that only one tetrahedron has; edges of those faces used an odd
// number of times (open) or more than twice (non-manifold); faces in more than two
// tetrahedra.
struct BoundaryFigures {
    std::size_t boundaryFaces = 0;
    std::size_t openEdges = 0;
    std::size_t nonManifoldEdges = 0;
    std::size_t overusedFaces = 0;
    // Area of the faces only one tetrahedron has: the solid's surface area when the
    // tetrahedra conform (a crack between them adds both of its sides).
    double boundaryArea = 0.0;
};

BoundaryFigures boundaryOf(const BrelmMesh& mesh)
{
    std::map<std::array<int, 3>, int> faces;
    for (const BrelmMeshElement* e : mesh.getElements()) {
        if (e->getType() != TETRAHEDRON)
            continue;
        const std::vector<int>& n = e->getNodeIds();
        static const int f[4][3] = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}};
        for (const auto& k : f) {
            std::array<int, 3> key = {n[k[0]], n[k[1]], n[k[2]]};
            std::sort(key.begin(), key.end());
            ++faces[key];
        }
    }
    BoundaryFigures b;
    std::map<std::pair<int, int>, int> edges;
    for (const auto& [key, count] : faces) {
        if (count > 2)
            ++b.overusedFaces;
        if (count != 1)
            continue;
        ++b.boundaryFaces;
        const BrelmPoint3D p0 = mesh.getNode(key[0])->getPosition();
        b.boundaryArea += 0.5 * BrelmVector3D(p0, mesh.getNode(key[1])->getPosition())
                                    .cross(BrelmVector3D(p0, mesh.getNode(key[2])->getPosition()))
                                    .magnitude();
        ++edges[{key[0], key[1]}];
        ++edges[{key[0], key[2]}];
        ++edges[{key[1], key[2]}];
    }
    for (const auto& [key, count] : edges) {
        if (count % 2 != 0)
            ++b.openEdges;
        else if (count > 2)
            ++b.nonManifoldEdges;
    }
    return b;
}

std::vector<SolidCase> solidCases()
{
    return {
        {"box", [] { return std::make_unique<generator_test::BoxSolid>(0, 0, 0, 2, 1, 1); }, 2.0, 0.02, 10.0},
        // Its caps are cut by their inside test, their meshes ended in steps short of the
        // wall's rims (faces used by one tetrahedron: 106 % of the area at size 0.5).
        {"cylinder", [] { return std::make_unique<generator_test::AnalyticCylinderSolid>(1.0, 2.0); }, 2.0 * M_PI,
         0.06, 6.0 * M_PI, 0.2},
    };
}

// The solids above, and the box at a size where its faces sample their shared edges each in
// their own way: joined by nearness alone, the tetrahedra had 0.4 % of its volume missing
// (at 0.05, 2.3 % missing and 136 % of its area in triangles used by one tetrahedron).
std::vector<SolidCase> tetrahedralCases()
{
    std::vector<SolidCase> cases = solidCases();
    cases.push_back({"fine box", [] { return std::make_unique<generator_test::BoxSolid>(0, 0, 0, 2, 1, 1); }, 2.0,
                     0.01, 10.0, 0.1});
    return cases;
}

} // namespace

// The faces are meshed into one closed surface, every shared curve discretised once, and
// filled by tetrahedra whose boundary is made of their own faces: every inner triangle in
// two tetrahedra, the triangles in one covering the solid's area within 1 %.
TEST(BrelmMeshGeneratorVolume, FacesOfBoxAndCylinderGiveConformingPositiveTetrahedra)
{
    for (const SolidCase& c : tetrahedralCases()) {
        SCOPED_TRACE(c.name);
        auto solid = c.make();
        BrelmMeshGenerator generator;
        BrelmMeshParameters p;
        p.elementSize = c.size;
        p.minElementSize = c.size / 2;
        p.maxElementSize = 2 * c.size;
        const BrelmMeshGenerationResult r = generator.generateTetrahedralMesh(solid.get(), p);
        auto mesh = take(r);
        ASSERT_EQ(r.status, 0) << r.message;
        ASSERT_TRUE(mesh);
        EXPECT_GT(mesh->getElementCountByType(TETRAHEDRON), 50);
        EXPECT_NEAR(positiveVolume(*mesh), c.volume, c.relativeTolerance * c.volume);
        const BoundaryFigures b = boundaryOf(*mesh);
        EXPECT_EQ(b.openEdges, 0u);
        EXPECT_EQ(b.nonManifoldEdges, 0u);
        EXPECT_EQ(b.overusedFaces, 0u);
        EXPECT_NEAR(b.boundaryArea, c.area, 0.01 * c.area);

        // The private copy into a caller's mesh keeps ids and elements. The refinement
        // orders its work by where its cells lie in memory, so a second run may differ by
        // a few tetrahedra.
        BrelmMesh target;
        EXPECT_TRUE(Access::volumeMesh(generator, solid.get(), &target, p));
        const int tetrahedra = mesh->getElementCountByType(TETRAHEDRON);
        EXPECT_NEAR(target.getElementCountByType(TETRAHEDRON), tetrahedra, 0.01 * tetrahedra);
        for (const BrelmMeshElement* e : target.getElements())
            for (int id : e->getNodeIds())
                ASSERT_TRUE(target.getNode(id)) << "element " << e->getId();
        EXPECT_NEAR(positiveVolume(target), c.volume, c.relativeTolerance * c.volume);
        const BoundaryFigures copied = boundaryOf(target);
        EXPECT_EQ(copied.openEdges, 0u);
        EXPECT_NEAR(copied.boundaryArea, c.area, 0.01 * c.area);
    }
    BrelmMeshGenerator generator;
    const BrelmMeshGenerationResult r = generator.generateTetrahedralMesh(nullptr, BrelmMeshParameters());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.message, "Invalid solid interface");
    BrelmMesh target;
    EXPECT_FALSE(Access::volumeMesh(generator, nullptr, &target, BrelmMeshParameters()));
}

TEST(BrelmMeshGeneratorVolume, PointSetsTetrahedralisedByTheConstrainedMesher)
{
    BrelmMeshGenerator generator;
    const BrelmMeshParameters p;
    const std::vector<BrelmPoint3D> three = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    EXPECT_EQ(generator.generateTetrahedralMeshDelaunay(three, p).message,
              "Need at least 4 non-coplanar points for tetrahedralization");
    // Four coplanar points pass the count test and fail in the mesher.
    const std::vector<BrelmPoint3D> flat = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    const BrelmMeshGenerationResult f = generator.generateTetrahedralMeshDelaunay(flat, p);
    EXPECT_EQ(f.status, 1);
    EXPECT_EQ(f.message, "Delaunay tetrahedralization failed");
    EXPECT_EQ(f.mesh, nullptr);

    const BrelmMeshGenerationResult r = generator.generateTetrahedralMeshDelaunay(unitCubeWithCentre(), p);
    auto mesh = take(r);
    ASSERT_EQ(r.status, 0) << r.message;
    EXPECT_EQ(r.message, "Delaunay tetrahedralization completed");
    ASSERT_TRUE(mesh);
    EXPECT_NEAR(positiveVolume(*mesh), 1.0, 1e-9);
}

TEST(BrelmMeshGeneratorVolume, TriangulatorTwinsGiveTetrahedraOrFlatTriangles)
{
    BrelmMeshGenerator generator;
    BrelmMesh mesh;
    ASSERT_TRUE(Access::bowyerWatson(generator, unitCubeWithCentre(), &mesh));
    EXPECT_EQ(mesh.getNodeCount(), 9);
    for (int id = 0; id < 9; ++id)
        EXPECT_TRUE(mesh.getNode(id)) << id;
    EXPECT_NEAR(positiveVolume(mesh), 1.0, 1e-9);

    // Heights that differ by less than 1e-8 give triangles in z = 0.
    const std::vector<BrelmPoint3D> flat = {{0, 0, 5}, {1, 0, 5 + 1e-9}, {1, 1, 5}, {0, 1, 5}};
    BrelmMesh planar;
    ASSERT_TRUE(Access::delaunay(generator, flat, &planar));
    EXPECT_EQ(planar.getElementCountByType(TRIANGLE), 2);
    for (const BrelmMeshNode* n : planar.getNodes())
        EXPECT_EQ(n->getPosition().getZ(), 0.0);

    // Refusals leave the target untouched.
    EXPECT_FALSE(Access::bowyerWatson(generator, {{0, 0, 0}, {1, 0, 0}}, &planar));
    EXPECT_EQ(planar.getElementCount(), 2);
    EXPECT_FALSE(Access::delaunay(generator, flat, nullptr));

    const BrelmPoint3D a(0, 0, 0), b(1, 0, 0), c(0, 1, 0), d(0, 0, 1);
    EXPECT_LT(Access::orient3d(generator, a, b, c, d) * Access::orient3d(generator, a, c, b, d), 0.0);
    EXPECT_NE(Access::insphere(generator, a, b, c, d, BrelmPoint3D(0.2, 0.2, 0.2)),
              Access::insphere(generator, a, b, c, d, BrelmPoint3D(5, 5, 5)));
}

TEST(BrelmMeshGeneratorVolume, DelaunayRoadFillsTheSolidNotItsBox)
{
    for (const SolidCase& c : solidCases()) {
        SCOPED_TRACE(c.name);
        auto solid = c.make();
        BrelmMeshGenerator generator;
        BrelmMeshParameters p;
        p.elementSize = 0.25;
        p.minElementSize = 0.1;
        p.tolerance = 1e-6;
        const BrelmMeshGenerationResult r = generator.generateDelaunayMesh(solid.get(), p, nullptr);
        auto mesh = take(r);
        ASSERT_EQ(r.status, 0) << r.message;
        EXPECT_EQ(r.message, "Constrained Delaunay mesh generated successfully");
        ASSERT_TRUE(mesh);
        EXPECT_EQ(r.estimatedMemoryBytes, mesh->getNodeCount() * 184LL + mesh->getElementCount() * 128LL);
        EXPECT_NEAR(positiveVolume(*mesh), c.volume, c.relativeTolerance * c.volume);
        // No node of the mesh stands outside the solid (the box corners of the cylinder).
        for (const BrelmMeshNode* n : mesh->getNodes()) {
            const BrelmPoint3D q = n->getPosition();
            if (std::string(c.name) == "cylinder")
                EXPECT_LE(std::hypot(q.getX(), q.getY()), 1.0 + 1e-9);
        }
        // The internal road runs to its triangulation and ends false: it has no caller.
        EXPECT_FALSE(Access::internalRoad(generator, solid.get(), p));
    }

    BrelmMeshGenerator generator;
    generator_test::BoxSolid box(0, 0, 0, 1, 1, 1);
    BrelmMeshParameters p;
    EXPECT_EQ(generator.generateDelaunayMesh(nullptr, p, nullptr).message, "Invalid solid interface");
    p.elementSize = 0.0;
    EXPECT_EQ(generator.generateDelaunayMesh(&box, p, nullptr).message, "Failed to extract boundary points");
    EXPECT_FALSE(Access::internalRoad(generator, nullptr, p));

    // meshType 0: the points' plane projection triangulated, nodes in z = 0.
    p.elementSize = 0.5;
    p.meshType = 0;
    const BrelmMeshGenerationResult planar = generator.generateDelaunayMesh(&box, p, nullptr);
    auto mesh = take(planar);
    ASSERT_EQ(planar.status, 0) << planar.message;
    EXPECT_EQ(planar.message, "Delaunay surface mesh generation successful");
    EXPECT_GT(mesh->getElementCountByType(TRIANGLE), 0);
    EXPECT_EQ(planar.elapsedSeconds, 0.0);
    EXPECT_EQ(planar.estimatedMemoryBytes, 0);
}

TEST(BrelmMeshGeneratorVolume, InteriorGridAxes)
{
    // A solid without faces: only its box bounds the interior grid.
    struct BoxOnly : BrelmMeshGeomSolidInterface {
        BrelmPoint3D lo, hi;
        int getFaceCount() const override { return 0; }
        BrelmMeshGeomFaceInterface* getFace(int) const override { return nullptr; }
        void getBoundingBox(BrelmPoint3D& a, BrelmPoint3D& b) const override
        {
            a = lo;
            b = hi;
        }
    };
    BrelmMeshGenerator generator;
    BoxOnly flat;
    flat.lo = BrelmPoint3D(0, 0, 3);
    flat.hi = BrelmPoint3D(1, 1, 3);
    BrelmMeshParameters p;
    p.elementSize = 0.25;
    p.minElementSize = 0.25;
    p.maxElementSize = 0.25;
    std::vector<BrelmPoint3D> points;
    Access::interior(generator, &flat, p, points);
    ASSERT_FALSE(points.empty());
    for (const BrelmPoint3D& q : points) {
        EXPECT_EQ(q.getZ(), 3.0);
        // The lower bound itself is never a grid value.
        EXPECT_GT(q.getX(), 0.0);
        EXPECT_LT(q.getX(), 1.0);
    }

    // A walk longer than 48 values is replaced by 48 evenly spread ones.
    BoxOnly rod;
    rod.lo = BrelmPoint3D(0, 0, 0);
    rod.hi = BrelmPoint3D(100, 1, 1);
    p.elementSize = p.minElementSize = p.maxElementSize = 0.01;
    points.clear();
    Access::interior(generator, &rod, p, points);
    ASSERT_FALSE(points.empty());
    double largest = 0.0;
    std::vector<double> xs;
    for (const BrelmPoint3D& q : points)
        if (q.getY() == points.front().getY() && q.getZ() == points.front().getZ())
            xs.push_back(q.getX());
    EXPECT_EQ(xs.size(), 48u);
    for (double x : xs)
        largest = std::max(largest, x);
    EXPECT_LT(largest, 100.0 * 48.0 / 49.0 + 1e-9);
}

TEST(BrelmMeshGeneratorVolume, ConversionMatchesBoundaryNodesAndDropsOutsideTetrahedra)
{
    BrelmMeshGenerator generator;
    BrelmMeshParameters p;
    p.tolerance = 1e-6;
    BrelmDelaunayResult r;
    r.success = true;
    r.points3D = unitCubeWithCentre();
    r.points3D.emplace_back(5, 5, 5);
    r.tetrahedra = {BrelmTetrahedron(0, 1, 2, 8), BrelmTetrahedron(1, 2, 4, 9), BrelmTetrahedron(0, 1, 2, 42)};
    // The existing mesh: the unit cube's surface, its nodes on boundary 7 with mark 4.
    generator_test::BoxSolid cube(0, 0, 0, 1, 1, 1);
    BrelmMeshParameters surface;
    surface.meshType = 0;
    surface.elementSize = 1.0;
    auto existing = take(generator.generateMesh(&cube, surface));
    ASSERT_TRUE(existing);
    for (BrelmMeshNode* n : existing->getNodes()) {
        n->setOnBoundary(true);
        n->setBoundaryId(7);
        n->setMarks(4);
    }
    std::unique_ptr<BrelmMesh> mesh(Access::convert(generator, r, p, existing.get()));
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->getElementCount(), 1);
    EXPECT_EQ(mesh->getElements()[0]->getId(), 0);
    EXPECT_GT(quality_test::signedJacobian(*mesh, *mesh->getElements()[0]), 0.0);
    EXPECT_TRUE(mesh->getNode(0)->isOnBoundary());
    EXPECT_EQ(mesh->getNode(0)->getBoundaryId(), 7);
    EXPECT_EQ(mesh->getNode(0)->getMarks(), 4u);
    EXPECT_FALSE(mesh->getNode(8)->isOnBoundary());

    BrelmDelaunayResult failed;
    EXPECT_EQ(Access::convert(generator, failed, p, nullptr), nullptr);
}

// The road triangulates and then stops false: it has no way to hand a mesh out.
TEST(BrelmMeshGeneratorVolume, DelaunayInternalRoadReportsItsStepsAndEndsFalse)
{
    generator_test::BoxSolid box(0, 0, 0, 1, 1, 1);
    BrelmMeshGenerator generator;
    BrelmMeshParameters p;
    p.elementSize = 0.5;
    testing::internal::CaptureStdout();
    const bool built = Access::internalRoad(generator, &box, p);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(built);
    EXPECT_EQ(out, "[BrelmMeshGenerator] 0% - Starting GPU-accelerated Delaunay mesh generation\n"
                   "[BrelmMeshGenerator] 20% - Boundary points extracted\n"
                   "[BrelmMeshGenerator] 40% - Interior points generated\n"
                   "[BrelmMeshGenerator] 50% - Point sets merged\n"
                   "[BrelmMeshGenerator] 80% - Delaunay tetrahedralization\n");
    EXPECT_FALSE(Access::internalRoad(generator, nullptr, p));
}

TEST(BrelmMeshGeneratorVolume, IncrementalInsertionOnIndexLists)
{
    BrelmMeshGenerator generator;
    // Points 0 to 3 coplanar, 4 above them: the first tetrahedron takes 4.
    const std::vector<BrelmPoint3D> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}};
    std::vector<int> first;
    ASSERT_TRUE(Access::initial(generator, points, first));
    EXPECT_EQ(first, (std::vector<int>{0, 1, 2, 4}));
    EXPECT_FALSE(Access::initial(generator, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, first));

    // Inside tests count faces, edges and vertices as inside.
    const std::vector<BrelmPoint3D> tet = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    EXPECT_TRUE(Access::inside(generator, BrelmPoint3D(0.1, 0.1, 0.1), tet, {0, 1, 2, 3}));
    EXPECT_TRUE(Access::inside(generator, BrelmPoint3D(0.5, 0.5, 0.0), tet, {0, 1, 2, 3}));
    EXPECT_FALSE(Access::inside(generator, BrelmPoint3D(0.6, 0.6, 0.1), tet, {0, 1, 2, 3}));
    EXPECT_FALSE(Access::inside(generator, BrelmPoint3D(0.1, 0.1, 0.1), tet, {0, 1, 2}));
    EXPECT_DOUBLE_EQ(Access::volume(generator, tet[0], tet[1], tet[2], tet[3]), 1.0 / 6.0);
    EXPECT_DOUBLE_EQ(Access::volume(generator, tet[0], tet[2], tet[1], tet[3]), -1.0 / 6.0);

    // A point on the face two tetrahedra share (here on its edge 0-1) splits both: eight,
    // four of them flat.
    const std::vector<BrelmPoint3D> pair = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, -1, -1},
                                            {0.5, 0.0, 0.0}};
    std::vector<std::vector<int>> tetrahedra = {{0, 1, 2, 3}, {0, 2, 1, 4}, {9}};
    Access::insert(generator, pair, tetrahedra, 5);
    ASSERT_EQ(tetrahedra.size(), 8u);
    int flat = 0;
    for (const auto& t : tetrahedra)
        if (std::fabs(Access::volume(generator, pair[t[0]], pair[t[1]], pair[t[2]], pair[t[3]])) < 1e-15)
            ++flat;
    EXPECT_EQ(flat, 4);
    EXPECT_EQ(tetrahedra[0], (std::vector<int>{5, 0, 1, 2}));
    Access::insert(generator, pair, tetrahedra, 99);
    EXPECT_EQ(tetrahedra.size(), 8u);

    // The super-tetrahedron removal drops entries touching the four highest indices in use.
    std::vector<std::vector<int>> list = {{0, 1, 2, 3}, {0, 1, 2, 4}, {5, 6, 7, 8}, {0, 1, 2}};
    Access::removeSuper(generator, list);
    EXPECT_EQ(list, (std::vector<std::vector<int>>{{0, 1, 2, 3}, {0, 1, 2, 4}, {0, 1, 2}}));

    std::vector<std::vector<int>> all;
    EXPECT_FALSE(Access::tetrahedralize(generator, {{0, 0, 0}}, all, BrelmMeshParameters()));
    EXPECT_FALSE(Access::insertAll(generator, points, all));
    all = {{0, 1, 2, 3}};
    EXPECT_TRUE(Access::insertAll(generator, tet, all));

    BrelmMesh mesh;
    ASSERT_TRUE(Access::build(generator, tet, {{0, 1, 2, 3}, {1, 2}}, &mesh));
    EXPECT_EQ(mesh.getNodeCount(), 4);
    EXPECT_EQ(mesh.getElementCountByType(TETRAHEDRON), 1);
    EXPECT_FALSE(Access::build(generator, tet, {}, nullptr));
}

// The holed faces are cut by their inside test: meshed on their own they ended in steps
// short of the hole's wall and the surface did not close up where the faces meet. They are
// meshed again from the boundary their neighbours leave on them.
TEST(BrelmMeshGeneratorVolume, PlateWithHoleKeepsItsVolumeAndAClosedBoundary)
{
    generator_test::PlateWithHoleSolid solid(2.0, 1.0, 0.25, 0.25);
    BrelmMeshGenerator generator;
    BrelmMeshParameters p;
    p.elementSize = 0.1;
    p.minElementSize = 0.05;
    p.maxElementSize = 0.2;
    const BrelmMeshGenerationResult r = generator.generateTetrahedralMesh(&solid, p);
    auto mesh = take(r);
    ASSERT_EQ(r.status, 0) << r.message;
    ASSERT_TRUE(mesh);
    EXPECT_GT(mesh->getElementCountByType(TETRAHEDRON), 500);
    // The hole's wall is a polygon of chords, so a little less than the round hole is cut.
    EXPECT_NEAR(positiveVolume(*mesh), solid.getVolume(), 0.01 * solid.getVolume());
    const BoundaryFigures b = boundaryOf(*mesh);
    EXPECT_GT(b.boundaryFaces, 0u);
    EXPECT_EQ(b.openEdges, 0u);
    EXPECT_EQ(b.nonManifoldEdges, 0u);
    EXPECT_EQ(b.overusedFaces, 0u);
    const double area = 2.0 * (2.0 * 1.0 - M_PI * 0.25 * 0.25) + 2.0 * (2.0 + 1.0) * 0.25 + 2.0 * M_PI * 0.25 * 0.25;
    EXPECT_NEAR(b.boundaryArea, area, 0.01 * area);
    // Nothing is left in the hole. Its wall is a polygon of chords between the nodes on the
    // circle, so a tetrahedron against the wall may reach inside the circle up to the chords,
    // never nearer the axis than the polygon's inner radius.
    std::vector<double> angles;
    for (const BrelmMeshNode* n : mesh->getNodes()) {
        const BrelmPoint3D q = n->getPosition();
        if (std::abs(std::hypot(q.getX() - 1.0, q.getY() - 0.5) - 0.25) < 1e-4)
            angles.push_back(std::atan2(q.getY() - 0.5, q.getX() - 1.0));
    }
    std::sort(angles.begin(), angles.end());
    ASSERT_GE(angles.size(), 3u);
    double widestGap = angles.front() + 2.0 * M_PI - angles.back();
    for (std::size_t k = 1; k < angles.size(); ++k)
        widestGap = std::max(widestGap, angles[k] - angles[k - 1]);
    const double innerRadius = 0.25 * std::cos(widestGap / 2.0);
    for (const BrelmMeshElement* e : mesh->getElements()) {
        BrelmPoint3D c(0.0, 0.0, 0.0);
        for (int id : e->getNodeIds())
            c = c + mesh->getNode(id)->getPosition() * 0.25;
        EXPECT_GT(std::hypot(c.getX() - 1.0, c.getY() - 0.5), innerRadius - 1e-9) << "element " << e->getId();
    }
}

// A solid that names no faces goes the octree road, whose nodes came out with no boundary
// flag: a smoothing pass, which moves every node off the boundary, then pulled the cube's
// surface in (volume 1 to 0.9905). The surface nodes are flagged as the fill road's are.
TEST(BrelmMeshGeneratorVolume, OctreeRoadFlagsItsSurfaceNodes)
{
    struct CubeWithoutFaces : BrelmMeshGeomSolidInterface {
        int getFaceCount() const override { return 0; }
        BrelmMeshGeomFaceInterface* getFace(int) const override { return nullptr; }
        void getBoundingBox(BrelmPoint3D& a, BrelmPoint3D& b) const override
        {
            a = BrelmPoint3D(0, 0, 0);
            b = BrelmPoint3D(1, 1, 1);
        }
        bool isPointInside(const BrelmPoint3D& q, double) const override
        {
            return q.getX() >= 0 && q.getX() <= 1 && q.getY() >= 0 && q.getY() <= 1 && q.getZ() >= 0 && q.getZ() <= 1;
        }
    };
    CubeWithoutFaces cube;
    BrelmMeshGenerator generator;
    BrelmMeshParameters p;
    p.elementSize = 0.2;
    const BrelmMeshGenerationResult r = generator.generateTetrahedralMesh(&cube, p);
    auto mesh = take(r);
    ASSERT_EQ(r.status, 0) << r.message;
    ASSERT_TRUE(mesh);
    const double volume = positiveVolume(*mesh);
    ASSERT_NEAR(volume, 1.0, 1e-9);

    std::size_t surface = 0, flagged = 0;
    for (const BrelmMeshNode* n : mesh->getNodes()) {
        const BrelmPoint3D q = n->getPosition();
        const bool onCube = std::min({q.getX(), q.getY(), q.getZ()}) < 1e-9 ||
                            std::max({q.getX(), q.getY(), q.getZ()}) > 1.0 - 1e-9;
        surface += onCube;
        flagged += n->isOnBoundary();
        EXPECT_EQ(n->isOnBoundary(), onCube) << "node " << n->getId();
    }
    EXPECT_GT(surface, 0u);
    EXPECT_EQ(flagged, surface);

    BrelmMeshParameters smoothing;
    smoothing.maxIterations = 3;
    ASSERT_TRUE(generator.performQualityOrientedSmoothing(mesh.get(), smoothing));
    EXPECT_NEAR(positiveVolume(*mesh), volume, 1e-9);
}

// A box whose lid stands above its walls, further than the weld tolerance (0.1): its faces
// cannot close up into one surface, and whatever fills them is no mesh of a solid. The
// failure says why.
TEST(BrelmMeshGeneratorVolume, FacesThatDoNotCloseUpAreAFailureThatSaysSo)
{
    struct LiftedLidBox : BrelmMeshGeomSolidInterface {
        generator_test::BoxSolid box{0, 0, 0, 1, 1, 1};
        generator_test::RectFace lid{BrelmPoint3D(0, 0, 1.3), BrelmVector3D(1, 0, 0), BrelmVector3D(0, 1, 0), 1, 1};
        int getFaceCount() const override { return 6; }
        BrelmMeshGeomFaceInterface* getFace(int i) const override
        {
            // The box's second face is its lid at z = 1.
            return i == 1 ? const_cast<generator_test::RectFace*>(&lid) : box.getFace(i);
        }
        void getBoundingBox(BrelmPoint3D& a, BrelmPoint3D& b) const override
        {
            a = BrelmPoint3D(0, 0, 0);
            b = BrelmPoint3D(1, 1, 1.3);
        }
    };
    LiftedLidBox solid;
    BrelmMeshGenerator generator;
    BrelmMeshParameters p;
    p.elementSize = 0.25;
    p.minElementSize = 0.125;
    p.maxElementSize = 0.5;
    const BrelmMeshGenerationResult r = generator.generateTetrahedralMesh(&solid, p);
    auto mesh = take(r);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.message.rfind("Tetrahedral mesh generation failed: ", 0), 0u) << r.message;
    EXPECT_NE(r.message.find("the face meshes do not close up into one surface: "), std::string::npos) << r.message;
    EXPECT_EQ(r.message.find("successfully"), std::string::npos) << r.message;
    EXPECT_FALSE(r.errors.empty());
    BrelmMesh target;
    EXPECT_FALSE(Access::volumeMesh(generator, &solid, &target, p));
}

// Plates with a round hole at sizes from a fifth of the hole's radius to twice it: the
// holed faces are meshed from the boundary their neighbours leave on them, and the
// tetrahedra conform. (Triangles that lay flat along a chord of the hole, their centroid
// between chord and circle, were dropped from the holed face and opened it.)
TEST(BrelmMeshGeneratorVolume, PlatesWithAHoleConformAtEverySize)
{
    generator_test::PlateWithHoleSolid solid(2.0, 1.0, 0.25, 0.25);
    for (double size : {0.05, 0.15, 0.3, 0.5}) {
        SCOPED_TRACE(size);
        BrelmMeshGenerator generator;
        BrelmMeshParameters p;
        p.elementSize = size;
        p.minElementSize = size / 2;
        p.maxElementSize = 2 * size;
        const BrelmMeshGenerationResult r = generator.generateTetrahedralMesh(&solid, p);
        auto mesh = take(r);
        ASSERT_EQ(r.status, 0) << r.message;
        ASSERT_TRUE(mesh);
        const brelm_internal::ConformityCensus c = brelm_internal::conformityCensus(*mesh);
        EXPECT_EQ(c.usedMore, 0u);
        EXPECT_EQ(c.nonManifoldBoundaryEdges, 0u);
        EXPECT_EQ(c.inverted, 0u);
        // The hole is a polygon of as many chords as the size allows: the coarser, the
        // more material is left in it.
        const double tolerance = size <= 0.05 ? 0.01 : 0.07;
        EXPECT_NEAR(c.volume, solid.getVolume(), tolerance * solid.getVolume());
        const double area = 2.0 * (2.0 - M_PI * 0.0625) + 2.0 * 3.0 * 0.25 + 2.0 * M_PI * 0.0625;
        EXPECT_NEAR(c.boundaryArea, area, (size <= 0.05 ? 0.01 : 0.04) * area);
    }
}

// An L-shaped prism: its lid and floor are cut from a square by their inside test, each
// bounded by one loop that is not star-shaped from its centroid (a fan from there would fold
// over itself). Meshed from the walls' boundary, the tetrahedra conform and fill it.
TEST(BrelmMeshGeneratorVolume, AnLShapedPrismConforms)
{
    struct LFace : generator_test::PlaneFace {
        LFace(double z, bool reversed) : PlaneFace(3, 3, z, reversed) {}
        bool isInsideParameterSpace(double u, double v) const override
        {
            return PlaneFace::isInsideParameterSpace(u, v) && !(u > 1.0 + 1e-12 && v > 1.0 + 1e-12);
        }
    };
    struct LPrism : BrelmMeshGeomSolidInterface {
        std::vector<std::unique_ptr<BrelmMeshGeomFaceInterface>> faces;
        LPrism()
        {
            const BrelmVector3D X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
            faces.push_back(std::make_unique<LFace>(0.0, true));
            faces.push_back(std::make_unique<LFace>(1.0, false));
            auto wall = [&](BrelmPoint3D o, BrelmVector3D along, double length) {
                faces.push_back(std::make_unique<generator_test::RectFace>(o, along, Z, length, 1.0));
            };
            wall(BrelmPoint3D(0, 0, 0), X, 3);
            wall(BrelmPoint3D(3, 0, 0), Y, 1);
            wall(BrelmPoint3D(1, 1, 0), X, 2);
            wall(BrelmPoint3D(1, 1, 0), Y, 2);
            wall(BrelmPoint3D(0, 3, 0), X, 1);
            wall(BrelmPoint3D(0, 0, 0), Y, 3);
        }
        int getFaceCount() const override { return static_cast<int>(faces.size()); }
        BrelmMeshGeomFaceInterface* getFace(int i) const override { return faces[static_cast<std::size_t>(i)].get(); }
        void getBoundingBox(BrelmPoint3D& a, BrelmPoint3D& b) const override
        {
            a = BrelmPoint3D(0, 0, 0);
            b = BrelmPoint3D(3, 3, 1);
        }
    };
    LPrism prism;
    for (double size : {0.25, 0.4}) {
        SCOPED_TRACE(size);
        BrelmMeshGenerator generator;
        BrelmMeshParameters p;
        p.elementSize = size;
        p.minElementSize = size / 2;
        p.maxElementSize = 2 * size;
        const BrelmMeshGenerationResult r = generator.generateTetrahedralMesh(&prism, p);
        auto mesh = take(r);
        ASSERT_EQ(r.status, 0) << r.message;
        ASSERT_TRUE(mesh);
        const brelm_internal::ConformityCensus c = brelm_internal::conformityCensus(*mesh);
        EXPECT_EQ(c.usedMore, 0u);
        EXPECT_EQ(c.inverted, 0u);
        EXPECT_NEAR(c.volume, 5.0, 0.01 * 5.0);
        EXPECT_NEAR(c.boundaryArea, 22.0, 0.01 * 22.0);
    }
}

// The census behind the last check: two tetrahedra on one triangle conform; split that
// triangle on one side only and the two halves and the whole are each used once, a crack
// the area gives away.
TEST(BrelmMeshGeneratorVolume, ConformityCensusTellsACrackFromASharedFace)
{
    const std::vector<std::array<double, 3>> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -1}, {0.5, 0.5, 0}};
    const std::vector<std::array<uint32_t, 4>> shared = {{0, 1, 2, 3}, {0, 2, 1, 4}};
    const brelm_internal::ConformityCensus good = brelm_internal::conformityCensus(points, shared);
    EXPECT_EQ(good.usedTwice, 1u);
    EXPECT_EQ(good.usedOnce, 6u);
    EXPECT_EQ(good.openBoundaryEdges, 0u);
    EXPECT_NEAR(good.volume, 1.0 / 3.0, 1e-12);
    const double hull = good.boundaryArea;
    EXPECT_EQ(brelm_internal::nonConformity(good, hull, 1.0 / 3.0), "");

    // The lower tetrahedron split at the midpoint of side 1-2: its halves meet the upper one
    // on two small triangles that are not its face.
    const std::vector<std::array<uint32_t, 4>> cracked = {{0, 1, 2, 3}, {0, 5, 1, 4}, {0, 2, 5, 4}};
    const brelm_internal::ConformityCensus bad = brelm_internal::conformityCensus(points, cracked);
    EXPECT_EQ(bad.usedMore, 0u);
    EXPECT_EQ(bad.inverted, 0u);
    EXPECT_NEAR(bad.volume, 1.0 / 3.0, 1e-12);
    EXPECT_NEAR(bad.boundaryArea, hull + 2 * 0.5, 1e-12);
    EXPECT_EQ(bad.openBoundaryEdges, 0u);
    EXPECT_EQ(bad.nonManifoldBoundaryEdges, 2u); // sides 0-1 and 0-2, each in four triangles used once
    // A pinch is no fault by itself: the area tells the crack.
    const std::string why = brelm_internal::nonConformity(bad, hull, 1.0 / 3.0);
    EXPECT_EQ(why.rfind("the triangles used by one tetrahedron have 126.8 % of the surface's area", 0), 0u) << why;

    // Area above the surface's by more than 1 % is a crack; below by more than 5 %, or a
    // volume 2 % off, leaves part of the solid.
    brelm_internal::ConformityCensus c = good;
    c.boundaryArea = 1.02 * hull;
    EXPECT_EQ(brelm_internal::nonConformity(c, hull, 0.0),
              "the triangles used by one tetrahedron have 102.0 % of the surface's area (the tetrahedra do not "
              "share their faces, or leave part of the surface)");
    c.boundaryArea = 0.97 * hull;
    EXPECT_EQ(brelm_internal::nonConformity(c, hull, 0.0), "");
    c.boundaryArea = 0.94 * hull;
    EXPECT_FALSE(brelm_internal::nonConformity(c, hull, 0.0).empty());
    c = good;
    EXPECT_EQ(brelm_internal::nonConformity(c, hull, 1.0 / 3.0 / 0.97),
              "the tetrahedra hold 97.0 % of the volume the surface encloses");

    // A triangle in three tetrahedra, and an inverted one.
    const std::vector<std::array<uint32_t, 4>> three = {{0, 1, 2, 3}, {0, 2, 1, 4}, {0, 2, 1, 5}};
    EXPECT_EQ(brelm_internal::conformityCensus(points, three).usedMore, 1u);
    EXPECT_EQ(brelm_internal::nonConformity(brelm_internal::conformityCensus(points, three), 0.0, 0.0),
              "1 triangle(s) are shared by more than two tetrahedra");
    const brelm_internal::ConformityCensus inverted = brelm_internal::conformityCensus(points, {{0, 2, 1, 3}});
    EXPECT_EQ(inverted.inverted, 1u);
    EXPECT_EQ(brelm_internal::nonConformity(inverted, 0.0, 0.0), "1 tetrahedra are inverted or flat");
    EXPECT_EQ(brelm_internal::nonConformity(brelm_internal::conformityCensus(points, {}), 0.0, 0.0),
              "no tetrahedron was made");
}

} // namespace test_BrelmMeshGeneratorVolume_cpp
