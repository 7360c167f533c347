#include "CollisionTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace test_collision_queries_cpp {

using namespace collision_test;
using namespace OvraCollisionGeometry;
using Inspector = OvraCollisionEngineInspector;
using TriBVH = OvraCollisionEngine::TriBVH;

namespace {

std::shared_ptr<TriBVH> MeshOf(const std::vector<Triangle>& triangles)
{
    auto bvh = std::make_shared<TriBVH>();
    for (const Triangle& t : triangles) {
        const auto base = static_cast<std::int32_t>(bvh->vertices.size());
        for (const Vec3& v : t.v)
            bvh->vertices.push_back(v);
        bvh->triangles.push_back({base, base + 1, base + 2});
    }
    OvraCollisionCache::BuildHierarchy(*bvh);
    return bvh;
}

// The triangles of a solid, meshed as the engine would see them.
std::shared_ptr<TriBVH> MeshOf(const TopoDS_Shape& shape)
{
    PreMesh(shape);
    return OvraCollisionCache::ExtractTriBVH(shape);
}

Triangle Tri(Vec3 a, Vec3 b, Vec3 c)
{
    return {{a, b, c}};
}

// An engine whose triangle cache holds the given entries.
std::unique_ptr<OvraCollisionEngine> EngineWith(std::vector<std::shared_ptr<TriBVH>> cache)
{
    auto engine = std::make_unique<OvraCollisionEngine>(0.0);
    Inspector::TriCache(*engine) = std::move(cache);
    return engine;
}

} // namespace

TEST(CollisionPrimitiveTest, BoxTests)
{
    const Aabb empty;
    Aabb unit;
    unit.Add(Vec3{0, 0, 0});
    unit.Add(Vec3{1, 1, 1});
    Aabb far;
    far.Add(Vec3{3, 0, 0});
    far.Add(Vec3{4, 1, 1});
    EXPECT_TRUE(OverlapWithin(empty, unit, 0.0));
    EXPECT_EQ(BoxDistance2(empty, unit), 0.0);
    EXPECT_FALSE(OverlapWithin(unit, far, 0.9));
    EXPECT_TRUE(OverlapWithin(unit, far, 1.0)); // each box grows by the tolerance
    EXPECT_DOUBLE_EQ(std::sqrt(BoxDistance2(unit, far)), 2.0);
    Aabb corner;
    corner.Add(Vec3{4, 5, 1});
    EXPECT_DOUBLE_EQ(BoxDistance2(unit, corner), 9.0 + 16.0);
}

TEST(CollisionPrimitiveTest, SegmentAndPointDistances)
{
    struct Row
    {
        Vec3 p0, p1, q0, q1;
        double expected2;
    };
    const Row rows[] = {
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, 1.0},       // parallel
        {{0, 0, 0}, {1, 0, 0}, {0.5, -1, 1}, {0.5, 1, 1}, 1.0},  // skew, crossing above
        {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, 1.0},       // collinear, apart
        {{0, 0, 0}, {0, 0, 0}, {1, 1, 0}, {1, 1, 0}, 2.0},       // two points
        {{0, 0, 0}, {0, 0, 0}, {-1, 1, 0}, {1, 1, 0}, 1.0},      // point and segment
    };
    for (const Row& row : rows)
        EXPECT_NEAR(SegmentSegmentDistance2(row.p0, row.p1, row.q0, row.q1), row.expected2, 1e-12);

    const Vec3 a{0, 0, 0}, b{2, 0, 0}, c{0, 2, 0};
    EXPECT_NEAR(PointTriangleDistance2({0.5, 0.5, 3}, a, b, c), 9.0, 1e-12); // face region
    EXPECT_NEAR(PointTriangleDistance2({-1, -1, 0}, a, b, c), 2.0, 1e-12);   // vertex region
    EXPECT_NEAR(PointTriangleDistance2({1, -2, 0}, a, b, c), 4.0, 1e-12);    // edge region
    EXPECT_NEAR(PointTriangleDistance2({2, 2, 0}, a, b, c), 2.0, 1e-12);     // hypotenuse
}

TEST(CollisionPrimitiveTest, CrossingTrianglesIntersectThoughTheirEdgeDistanceIsPositive)
{
    const Triangle flat = Tri({-2, -2, 0}, {2, -2, 0}, {0, 2, 0});
    const Triangle upright = Tri({0, 0, -1}, {0.2, 0, 1}, {-0.2, 0, 1});
    EXPECT_GT(TriangleTriangleDistance2(flat, upright), 0.0);
    EXPECT_TRUE(TrianglesIntersect(flat, upright, 1e-9));
}

TEST(CollisionPrimitiveTest, TriangleIntersectionCases)
{
    struct Row
    {
        const char* name;
        Triangle a, b;
        double eps;
        bool expected;
    };
    const Row rows[] = {
        {"horizontal at heights 0 and 1", Tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), Tri({0, 0, 1}, {1, 0, 1}, {0, 1, 1}),
         0.1, false},
        {"coplanar, corner inside", Tri({0, 0, 0}, {2, 0, 0}, {0, 2, 0}), Tri({0.5, 0.5, 0}, {3, 0.5, 0}, {0.5, 3, 0}),
         1e-9, true},
        {"coplanar, apart", Tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), Tri({2, 2, 0}, {3, 2, 0}, {2, 3, 0}), 1e-9, false},
        {"sharing an edge point", Tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), Tri({1, 0, 0}, {2, 0, 1}, {2, 0, -1}), 1e-9,
         true},
        // The small triangle lies inside the large tilted triangle's box and its first corner
        // projects into it, but it is 0.5 off that plane.
        {"projecting but off the plane", Tri({0, 0, 0}, {4, 0, 4}, {0, 4, 0}),
         Tri({1.0, 1.0, 1.5}, {1.1, 1.0, 1.5}, {1.0, 1.1, 1.5}), 1e-3, false},
        {"within eps of the plane", Tri({0, 0, 0}, {4, 0, 0}, {0, 4, 0}),
         Tri({1.0, 1.0, 1e-4}, {1.1, 1.0, 1e-4}, {1.0, 1.1, 1e-4}), 1e-3, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TrianglesIntersect(row.a, row.b, row.eps), row.expected);
    }
}

TEST(CollisionPrimitiveTest, PlaneSeparationNeverHidesACrossingOrAContact)
{
    // Random pairs of triangles of every size and shape, close to each other and at every
    // angle, with tolerances from tiny to large (where the crossing test's relative slack
    // reaches far): whenever a plane separates them, or one triangle's plane a box around the
    // other, neither the crossing test nor the distance test may answer true; whenever an axis
    // across two edges parts them, the distance test may not.
    std::mt19937 random(7u);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    const auto point = [&](const Vec3& centre, double size) {
        return Vec3{centre.x + size * unit(random), centre.y + size * unit(random), centre.z + size * unit(random)};
    };
    const double sizes[] = {1e-3, 0.05, 1.0, 40.0};
    const double tolerances[] = {1e-7, 1e-3, 0.02, 0.3};
    int separated = 0;
    int edgeSeparated = 0;
    int meeting = 0;
    for (int k = 0; k < 60000; ++k) {
        const double sizeA = sizes[k % 4];
        const double sizeB = sizes[(k / 4) % 4];
        const double eps = tolerances[(k / 16) % 4];
        const Vec3 centre{unit(random), unit(random), unit(random)};
        const Triangle a = Tri(point(centre, sizeA), point(centre, sizeA), point(centre, sizeA));
        // The second triangle starts within a few tolerances or sizes of the first, or is a
        // sliver reaching towards it from far off.
        const int shape = (k / 64) % 3;
        const double reach = (shape == 0 ? eps : sizeA) * 3.0;
        const Vec3 near = point(a.v[k % 3], reach);
        const Vec3 far = shape == 2 ? point(near, 20.0 * sizeB) : point(near, sizeB);
        const Triangle b = Tri(near, far, point(far, shape == 2 ? 0.01 * sizeB : sizeB));
        const bool within = TriangleTriangleDistance2(a, b) <= eps * eps;
        ASSERT_EQ(TrianglesWithin(a, b, eps), within);
        const bool edgeSeparates = EdgeAxesSeparate(a, b, eps);
        edgeSeparated += edgeSeparates ? 1 : 0;
        ASSERT_FALSE(edgeSeparates && within) << "pair " << k << ", edge axes";
        const bool meets = TrianglesCross(a, b, eps) || within;
        meeting += meets ? 1 : 0;
        for (const bool fromA : {true, false}) {
            const bool separates = fromA ? PlaneSeparates(a, UnitNormalOf(a), b, eps)
                                         : PlaneSeparates(b, UnitNormalOf(b), a, eps);
            separated += separates ? 1 : 0;
            ASSERT_FALSE(separates && meets) << "pair " << k << (fromA ? ", plane of a" : ", plane of b");
            // The same with the other triangle's box, grown a little as a leaf's box would be.
            const Triangle& plane = fromA ? a : b;
            const Triangle& other = fromA ? b : a;
            Aabb box = TriangleBox(other.v[0], other.v[1], other.v[2]);
            box.Add(point(other.v[0], 0.5 * (fromA ? sizeB : sizeA)));
            const Vec3 normal = UnitNormalOf(plane);
            const bool boxSeparates = PlaneSeparatesBox(normal, Dot(normal, plane.v[0]), box, eps);
            separated += boxSeparates ? 1 : 0;
            ASSERT_FALSE(boxSeparates && meets) << "pair " << k << (fromA ? ", plane of a" : ", plane of b")
                                                << " against a box";
        }
    }
    // Both kinds are well represented, and the test does reject: it keeps the contact walk
    // cheap.
    EXPECT_GT(meeting, 5000);
    EXPECT_GT(separated, 10000);
    EXPECT_GT(edgeSeparated, 10000);

    struct Row
    {
        const char* name;
        Triangle a, b;
        double eps;
        bool meets;
        bool separates;
    };
    const Row rows[] = {
        {"parallel, 1 apart", Tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), Tri({0, 0, 1}, {1, 0, 1}, {0, 1, 1}), 0.1, false,
         true},
        {"crossing", Tri({-2, -2, 0}, {2, -2, 0}, {0, 2, 0}), Tri({0, 0, -1}, {0.2, 0, 1}, {-0.2, 0, 1}), 1e-9, true,
         false},
        // 0.05 above the plane, five times eps, yet the upright edge, 10 long, meets the plane
        // within its parameter slack of 0.01, over the inside of a.
        {"upright edge within the slack", Tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0}),
         Tri({0.2, 0.2, 0.05}, {0.2, 0.2, 10}, {0.3, 0.2, 10}), 0.01, true, false},
        {"degenerate plane", Tri({0, 0, 0}, {1, 0, 0}, {2, 0, 0}), Tri({0, 0, 5}, {1, 0, 5}, {0, 1, 5}), 0.1, false,
         false},
    };
    // Each triangle straddles the other's plane, yet they stay 1.14 apart: only the axis across
    // a's edge along x and b's slanted edge parts them.
    const Triangle a = Tri({-1, 2, 0}, {1, 2, 0}, {0, 3, 0});
    const Triangle b = Tri({0, -1, 0.5}, {0, 1, 0.5}, {0, 0, -3});
    EXPECT_FALSE(PlaneSeparates(a, UnitNormalOf(a), b, 0.1));
    EXPECT_FALSE(PlaneSeparates(b, UnitNormalOf(b), a, 0.1));
    EXPECT_TRUE(EdgeAxesSeparate(a, b, 0.1));
    EXPECT_TRUE(EdgeAxesSeparate(b, a, 0.1));
    EXPECT_FALSE(EdgeAxesSeparate(a, b, 1.2));
    EXPECT_FALSE(EdgeAxesSeparate(a, Tri({0, 1.5, -1}, {0, 2.5, 1}, {0, 3.5, -1}), 0.1)); // crossing
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TrianglesCross(row.a, row.b, row.eps) || TrianglesWithin(row.a, row.b, row.eps), row.meets);
        EXPECT_EQ(PlaneSeparates(row.a, UnitNormalOf(row.a), row.b, row.eps), row.separates);
        const Vec3 normal = UnitNormalOf(row.a);
        EXPECT_EQ(PlaneSeparatesBox(normal, Dot(normal, row.a.v[0]), TriangleBox(row.b.v[0], row.b.v[1], row.b.v[2]),
                                    row.eps),
                  row.separates);
    }
}

TEST(CollisionQueryTest, ContactWalkTellsCrossingTouchingApartAndUnknown)
{
    using Contact = Inspector::MeshContact;
    struct Row
    {
        const char* name;
        std::shared_ptr<TriBVH> a, b;
        double eps;
        Contact expected;
    };
    const Row rows[] = {
        {"crossing cubes", MeshOf(Cube(0, 0, 0)), MeshOf(Cube(0.5, 0.5, 0.5)), 1e-7, Contact::Touching},
        {"shared face", MeshOf(Cube(0, 0, 0)), MeshOf(Cube(1, 0, 0)), 1e-6, Contact::Touching},
        // The crossing test's slack is relative to the edges, so the gap is kept far below
        // the unit edges.
        {"gap of 0.01 within eps", MeshOf(Cube(0, 0, 0)), MeshOf(Cube(1.01, 0.2, 0.1)), 0.0101, Contact::Touching},
        {"gap of 0.01 beyond eps", MeshOf(Cube(0, 0, 0)), MeshOf(Cube(1.01, 0.2, 0.1)), 0.005, Contact::Apart},
        {"box inside a box", MeshOf(Cube(0, 0, 0)), MeshOf(Box(0.25, 0.25, 0.25, 0.5, 0.5, 0.5)), 1e-7,
         Contact::Apart},
        {"crossing spheres", MeshOf(Sphere(0, 0, 0, 1.0)), MeshOf(Sphere(1.5, 0, 0, 1.0)), 1e-7, Contact::Touching},
        {"no triangles for one", MeshOf(Cube(0, 0, 0)), nullptr, 0.1, Contact::Unknown},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto engine = EngineWith({row.a, row.b});
        EXPECT_EQ(Inspector::Touching(*engine, 0, 1, row.eps), row.expected);
        EXPECT_EQ(Inspector::Touching(*engine, 0, 1, row.eps), Inspector::Touching(*engine, 1, 0, row.eps));
    }
    auto engine = EngineWith({MeshOf(Cube(0, 0, 0)), MeshOf(Cube(0.5, 0, 0))});
    EXPECT_EQ(Inspector::Touching(*engine, 0, 2, 0.1), Contact::Unknown);
    EXPECT_EQ(Inspector::Touching(*engine, -1, 0, 0.1), Contact::Unknown);

    // Out of node pairs the walk knows nothing, and the engine leaves the pair to the exact
    // phase instead of calling it clear.
    OvraCollisionConfig config;
    config.bvhMaxIterations = 3;
    OvraCollisionEngine limited(config, OvraSceneStats());
    Inspector::TriCache(limited) = {MeshOf(Sphere(0, 0, 0, 1.0)), MeshOf(Sphere(1.5, 0, 0, 1.0))};
    EXPECT_EQ(Inspector::Touching(limited, 0, 1, 0.01), Contact::Unknown);
}

TEST(CollisionQueryTest, MissingEntriesAnswerAsNothingKnown)
{
    auto engine = EngineWith({MeshOf(Cube(0, 0, 0)), nullptr});
    double d = 0.0;
    bool touching = true;
    EXPECT_TRUE(Inspector::PossibleOverlap(*engine, 0, 1, 0.1));
    EXPECT_TRUE(Inspector::PossibleOverlap(*engine, 0, 5, 0.1));
    EXPECT_TRUE(Inspector::PossibleOverlap(*engine, -1, 0, 0.1));
    EXPECT_FALSE(Inspector::Intersect(*engine, 0, 1, 0.1));
    EXPECT_FALSE(Inspector::Distance(*engine, 0, 1, 0.1, d, touching));
    EXPECT_TRUE(std::isinf(d));
    EXPECT_FALSE(touching);
    EXPECT_FALSE(Inspector::OctreeIntersect(*engine, 0, 1, 0.1, d, touching));
    EXPECT_FALSE(Inspector::OctreeIntersect(*engine, 0, 3, 0.1, d, touching));
}

TEST(CollisionQueryTest, CubesFiveApartFromTheRootBoxes)
{
    auto engine = EngineWith({MeshOf(Cube(0, 0, 0)), MeshOf(Cube(6, 0, 0))});
    double d = 0.0;
    bool touching = true;
    ASSERT_TRUE(Inspector::Distance(*engine, 0, 1, 0.1, d, touching));
    EXPECT_DOUBLE_EQ(d, 5.0);
    EXPECT_FALSE(touching);
    EXPECT_FALSE(Inspector::PossibleOverlap(*engine, 0, 1, 0.1));
    EXPECT_TRUE(Inspector::PossibleOverlap(*engine, 0, 1, 2.5));
    EXPECT_FALSE(Inspector::Intersect(*engine, 0, 1, 0.1));
}

TEST(CollisionQueryTest, DistanceBetweenNearbySolids)
{
    struct Row
    {
        const char* name;
        TopoDS_Shape a, b;
        double eps;
        double distance;
        bool touching;
    };
    const Row rows[] = {
        {"gap of 0.3 along x", Cube(0, 0, 0), Cube(1.3, 0.2, 0.1), 0.01, 0.3, false},
        {"shared face", Cube(0, 0, 0), Cube(1, 0, 0), 1e-6, 0.0, true},
        {"edge to edge", Cube(0, 0, 0), Box(1.1, 1.1, -1, 1, 1, 3), 0.001, std::sqrt(0.02), false},
        {"beyond the separation limit", Cube(0, 0, 0), Cube(1.5, 0.5, 0), 0.001, 0.5, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto engine = EngineWith({MeshOf(row.a), MeshOf(row.b)});
        double d = -1.0;
        bool touching = !row.touching;
        ASSERT_TRUE(Inspector::Distance(*engine, 0, 1, row.eps, d, touching));
        EXPECT_NEAR(d, row.distance, 1e-9);
        EXPECT_EQ(touching, row.touching);
    }
}

TEST(CollisionQueryTest, DistanceIsNotFooledByNearbyLeavesOfFarTriangles)
{
    // A long thin plate beside a small cube: many leaf pairs have overlapping boxes while
    // their triangles are far apart; the closest pair is still found.
    auto engine = EngineWith({MeshOf(Box(0, 0, 0, 50, 50, 0.1)), MeshOf(Cube(20, 20, 0.1 + 1e-7))});
    double d = 0.0;
    bool touching = false;
    ASSERT_TRUE(Inspector::Distance(*engine, 0, 1, 1e-6, d, touching));
    EXPECT_TRUE(touching);
    EXPECT_LE(d, 1e-6);
}

TEST(CollisionQueryTest, IterationLimitKeepsTheBestFound)
{
    const std::shared_ptr<TriBVH> a = MeshOf(Sphere(0, 0, 0, 1.0));
    const std::shared_ptr<TriBVH> b = MeshOf(Sphere(2.05, 0, 0, 1.0));
    OvraCollisionConfig config;
    config.bvhMaxIterations = 3;
    OvraCollisionEngine engine(config, OvraSceneStats());
    Inspector::TriCache(engine) = {a, b};
    double d = 0.0;
    bool touching = true;
    // Three node pairs do not reach a single pair of leaves.
    EXPECT_FALSE(Inspector::Distance(engine, 0, 1, 0.01, d, touching));
    config.bvhMaxIterations = 0; // 0 means the default limit
    OvraCollisionEngine unlimited(config, OvraSceneStats());
    Inspector::TriCache(unlimited) = {a, b};
    ASSERT_TRUE(Inspector::Distance(unlimited, 0, 1, 0.01, d, touching));
    // The meshes lie within their deflection (0.05) inside the spheres, 0.05 apart.
    EXPECT_GE(d, 0.05 - 1e-9);
    EXPECT_LE(d, 0.15);
    EXPECT_FALSE(touching);
}

TEST(CollisionQueryTest, IntersectFindsCrossingSurfaces)
{
    auto engine = EngineWith({MeshOf(Cube(0, 0, 0)), MeshOf(Cube(0.5, 0.5, 0.5)), MeshOf(Box(0.25, 0.25, 0.25, 0.5, 0.5, 0.5))});
    EXPECT_TRUE(Inspector::Intersect(*engine, 0, 1, 1e-7));
    // A box inside another: no triangles cross.
    EXPECT_FALSE(Inspector::Intersect(*engine, 0, 2, 1e-7));
    EXPECT_TRUE(Inspector::PossibleOverlap(*engine, 0, 2, 0.1));
}

TEST(CollisionQueryTest, TriangleGridCellsPerAxis)
{
    EXPECT_EQ(OvraCollisionCache::TriangleGridCellsPerAxis(100), 8);
    EXPECT_EQ(OvraCollisionCache::TriangleGridCellsPerAxis(2000000), 58);
    EXPECT_EQ(OvraCollisionCache::TriangleGridCellsPerAxis(30000000), 128);
    EXPECT_EQ(OvraCollisionCache::TriangleGridCellsPerAxis(0), 8);
}

TEST(CollisionQueryTest, TriangleGridPutsLargeTrianglesInEveryCellTheyTouch)
{
    // Two large crossing triangles whose centroids fall in different cells.
    auto engine = EngineWith({MeshOf({Tri({0, 0, 0}, {10, 0, 0}, {0, 10, 0})}),
                              MeshOf({Tri({1, 1, -5}, {1.2, 1, 5}, {1, 1.2, 5})})});
    double d = 1.0;
    bool touching = false;
    ASSERT_TRUE(Inspector::OctreeIntersect(*engine, 0, 1, 1e-7, d, touching));
    EXPECT_TRUE(touching);
    EXPECT_EQ(d, 0.0);

    // Facing sides 0.01 apart inside one cell (cells of 2.112 / 8).
    auto apart = EngineWith({MeshOf(Box(0, 0, 0, 1.1, 1, 1)), MeshOf(Cube(1.11, 0, 0))});
    ASSERT_TRUE(Inspector::OctreeIntersect(*apart, 0, 1, 1e-3, d, touching));
    EXPECT_FALSE(touching);
    EXPECT_NEAR(d, 0.01, 1e-9);
    // Parts in cells of their own: nothing computed.
    auto far = EngineWith({MeshOf(Cube(0, 0, 0)), MeshOf(Cube(30, 0, 0))});
    EXPECT_FALSE(Inspector::OctreeIntersect(*far, 0, 1, 1e-3, d, touching));
}

TEST(CollisionQueryTest, FaceBoxOverlapListsFacePairs)
{
    const std::vector<TopoDS_Shape> shapes{Cube(0, 0, 0), Cube(1.05, 0, 0), TopoDS_Shape()};
    OvraCollisionEngine engine(0.0);
    Inspector::BuildFaceBVH(engine, Parts(shapes));
    Inspector::BuildFaceOctree(engine, Parts(shapes));
    std::vector<std::pair<int, int>> pairs;
    EXPECT_FALSE(Inspector::FaceBVHOverlap(engine, 0, 1, 0.01, pairs));
    EXPECT_TRUE(pairs.empty());
    EXPECT_TRUE(Inspector::FaceBVHOverlap(engine, 0, 1, 0.03, pairs));
    // Faces of the first cube that reach x = 1 against faces of the second that reach
    // x = 1.05; the face at x = 0 (ordinal 0) and the one at x = 2.05 (ordinal 1) never do.
    EXPECT_FALSE(pairs.empty());
    for (const auto& p : pairs) {
        EXPECT_NE(p.first, 0);
        EXPECT_NE(p.second, 1);
    }
    pairs.clear();
    EXPECT_TRUE(Inspector::FaceOctreeOverlap(engine, 0, 1, 0.03, pairs));
    EXPECT_FALSE(pairs.empty());
    // The null shape has an empty list: nothing can overlap it from its side.
    EXPECT_FALSE(Inspector::FaceBVHOverlap(engine, 2, 0, 1.0, pairs));
    EXPECT_TRUE(Inspector::FaceBVHOverlap(engine, 0, 7, 1.0, pairs));
}

} // namespace test_collision_queries_cpp
