// About a hundred solids in clusters that clearly overlap, nest, touch on plane faces or stay
// clearly apart, checked by every preset and every index against a brute-force exact check.

#include "CollisionTestSupport.h"

#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRep_Tool.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <gtest/gtest.h>

#include <random>

namespace test_collision_random_cpp {

using namespace collision_test;

namespace {

// Each solid is made centred at the origin; radius lets clusters keep their solids apart, and
// inner lets a partner's centre or a nested solid be placed where it surely lies inside.
struct Solid
{
    TopoDS_Shape shape;
    double radius; // of a ball around the placement centre that holds the solid
    double inner;  // of a ball around the placement centre inside the solid
};

// Every draw comes from the one seeded generator, so the scene depends on the exact order of
// Uniform, Pick and Rotated calls; reordering or adding a call changes every solid after it.
class SceneMaker
{
public:
    explicit SceneMaker(unsigned seed) : m_random(seed) {}

    double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(m_random); }
    // Returns 0 .. count - 1 inclusive, so count must be positive.
    int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(m_random); }

    // A box, cylinder or sphere of sizes 0.5 .. 1.5 centred at the origin (scaled by `scale`).
    Solid Random(double scale = 1.0)
    {
        // Box example: sides 1, 1, 1 give radius 0.5 * sqrt(3) ≈ 0.866 (half the diagonal) and
        // inner 0.5 (half the shortest side).
        switch (Pick(3)) {
        case 0: {
            const double dx = scale * Uniform(0.5, 1.5), dy = scale * Uniform(0.5, 1.5), dz = scale * Uniform(0.5, 1.5);
            return {Box(-dx / 2, -dy / 2, -dz / 2, dx, dy, dz), 0.5 * std::sqrt(dx * dx + dy * dy + dz * dz),
                    0.5 * std::min({dx, dy, dz})};
        }
        case 1: {
            const double r = scale * Uniform(0.25, 0.75), h = scale * Uniform(0.5, 1.5);
            // The farthest point of a cylinder from its centre is on the rim: r = 0.5, h = 1.4
            // gives radius sqrt(0.25 + 0.49) ≈ 0.86 and inner min(0.5, 0.7) = 0.5.
            return {Cylinder(0, 0, -h / 2, r, h), std::sqrt(r * r + h * h / 4), std::min(r, h / 2)};
        }
        default: {
            const double r = scale * Uniform(0.25, 0.75);
            return {Sphere(0, 0, 0, r), r, r};
        }
        }
    }

    // Rotation is about the origin, where Random centres the solid, so radius and inner still hold
    // afterwards; it must come before Placed.
    TopoDS_Shape Rotated(const TopoDS_Shape& shape)
    {
        gp_Trsf rotation;
        const gp_Dir axis(Uniform(-1, 1) + 1e-3, Uniform(-1, 1), Uniform(-1, 1));
        rotation.SetRotation(gp_Ax1(gp_Pnt(0, 0, 0), axis), Uniform(0, 2 * M_PI));
        return BRepBuilderAPI_Transform(shape, rotation, Standard_True).Shape();
    }

    static TopoDS_Shape Placed(const TopoDS_Shape& shape, double x, double y, double z)
    {
        gp_Trsf move;
        move.SetTranslation(gp_Vec(x, y, z));
        return BRepBuilderAPI_Transform(shape, move, Standard_True).Shape();
    }

private:
    std::mt19937 m_random;
};

struct Scene
{
    std::vector<TopoDS_Shape> shapes;
    std::set<std::pair<int, int>> designed; // the pairs that collide by construction
};

Scene MakeScene()
{
    // A fixed seed makes the scene, and therefore the designed set checked against BruteForce, the
    // same on every run.
    SceneMaker maker(20240611u);
    Scene scene;
    const auto add = [&](const TopoDS_Shape& shape) {
        scene.shapes.push_back(shape);
        return static_cast<int>(scene.shapes.size()) - 1;
    };
    // The site index picks both the grid position and the case: site 27 sits at (16, 0, 8) and, as
    // 27 % 5 = 2, is nested. Each column of x therefore holds one kind. Ten sites per kind give 10
    // lone solids plus 40 pairs, 90 shapes in all. A spacing of 8 keeps the largest solids, up to
    // about 2.6 from their centre, clear of neighbouring sites.
    const double spacing = 8.0;
    for (int site = 0; site < 50; ++site) {
        const double cx = spacing * (site % 5), cy = spacing * ((site / 5) % 5), cz = spacing * (site / 25);
        switch (site % 5) {
        case 0: { // alone
            const Solid s = maker.Random();
            add(SceneMaker::Placed(maker.Rotated(s.shape), cx, cy, cz));
            break;
        }
        case 1: { // clearly overlap: the second one's centre lies deep inside the first
            const Solid a = maker.Random();
            const Solid b = maker.Random();
            // b's centre is half of a's inner radius from a's centre, inside a's inner ball
            // whatever the rotations, so the two solids surely overlap.
            const double offset = 0.5 * a.inner;
            const int ia = add(SceneMaker::Placed(maker.Rotated(a.shape), cx, cy, cz));
            const int ib = add(SceneMaker::Placed(maker.Rotated(b.shape), cx + offset, cy, cz));
            scene.designed.emplace(ia, ib);
            break;
        }
        case 2: { // nested: a small solid well inside a large one
            const Solid outer = maker.Random(2.0);
            Solid small = maker.Random(0.3);
            // Redraws until the small solid's outer ball fits within 70% of the outer's inner
            // ball. This leaves a gap of at least 0.3 * inner, so only the inside test, not the
            // distance, reports the pair. Example: an outer sphere of radius 1 accepts a small
            // solid of radius at most 0.7.
            while (small.radius > 0.7 * outer.inner)
                small = maker.Random(0.3);
            const int io = add(SceneMaker::Placed(maker.Rotated(outer.shape), cx, cy, cz));
            const int ii = add(SceneMaker::Placed(maker.Rotated(small.shape), cx, cy, cz));
            scene.designed.emplace(io, ii);
            break;
        }
        case 3: { // touching on plane faces: an upright box or cylinder standing on a box
            const double w = maker.Uniform(1.0, 1.5), h = maker.Uniform(0.5, 1.5);
            // The base's top face lies at z = cz, the upper solid's bottom face at z = cz. Neither
            // is rotated nor moved, so the faces stay exactly coplanar. The base spans at least cx
            // ± 0.5, which covers the upper box's corner at (cx - 0.2, cy - 0.3) and the
            // cylinder's axis at cx + 0.1.
            const int ia = add(Box(cx - w / 2, cy - w / 2, cz - h, w, w, h));
            int ib = 0;
            if (maker.Pick(2) == 0)
                ib = add(Box(cx - 0.2, cy - 0.3, cz, maker.Uniform(0.5, 1.0), maker.Uniform(0.5, 1.0), 0.7));
            else
                ib = add(Cylinder(cx + 0.1, cy, cz, maker.Uniform(0.25, 0.5), maker.Uniform(0.5, 1.5)));
            scene.designed.emplace(ia, ib);
            break;
        }
        default: { // clearly apart within the cluster
            const Solid a = maker.Random();
            const Solid b = maker.Random();
            add(SceneMaker::Placed(maker.Rotated(a.shape), cx, cy, cz));
            // The two outer balls end up 0.5 apart along x.
            add(SceneMaker::Placed(maker.Rotated(b.shape), cx + a.radius + b.radius + 0.5, cy, cz));
            break;
        }
        }
    }
    return scene;
}

// Only valid once the surfaces are known not to touch: then one vertex of inner lying inside outer
// means the whole of inner does. A shape with no vertex counts as not inside.
bool PointOfInside(const TopoDS_Shape& inner, const TopoDS_Shape& outer)
{
    TopExp_Explorer vertex(inner, TopAbs_VERTEX);
    if (!vertex.More())
        return false;
    BRepClass3d_SolidClassifier classifier(outer, BRep_Tool::Pnt(TopoDS::Vertex(vertex.Current())), 1e-7);
    return classifier.State() == TopAbs_IN;
}

// Every pair by the exact kernel: distance at most 1e-6, or one solid inside the other.
std::set<std::pair<int, int>> BruteForce(const std::vector<TopoDS_Shape>& shapes)
{
    // Boxes come from the exact geometry, without triangulation or shape tolerance. They are grown
    // by 1e-6 so that the culling below never drops a pair within the touch distance.
    std::vector<Bnd_Box> boxes(shapes.size());
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        BRepBndLib::AddOptimal(shapes[i], boxes[i], Standard_False, Standard_False);
        boxes[i].Enlarge(1e-6);
    }
    std::set<std::pair<int, int>> truth;
    for (std::size_t i = 0; i < shapes.size(); ++i)
        for (std::size_t j = i + 1; j < shapes.size(); ++j) {
            if (boxes[i].IsOut(boxes[j]))
                continue; // exact boxes apart: so are the solids
            BRepExtrema_DistShapeShape extrema(shapes[i], shapes[j]);
            // A failed distance computation counts as not touching; the pair can then still be
            // found by the inside tests.
            const bool touching = extrema.IsDone() && extrema.Value() <= 1e-6;
            if (touching || PointOfInside(shapes[i], shapes[j]) || PointOfInside(shapes[j], shapes[i]))
                truth.emplace(static_cast<int>(i), static_cast<int>(j));
        }
    return truth;
}

struct RandomCase
{
    const char* name;
    OvraCollisionConfig config;
};

// Lets gtest show a failing parameter by its name.
void PrintTo(const RandomCase& c, std::ostream* os)
{
    *os << c.name;
}

// Takes the config by value and returns the altered copy, so the defaults passed in are not
// changed.
OvraCollisionConfig WithIndex(OvraCollisionConfig config, SpaceIndexType index, BvhBuilderType builder)
{
    config.spaceIndex = index;
    config.bvhBuilder = builder;
    return config;
}

class CollisionRandomSceneTest : public ::testing::TestWithParam<RandomCase>
{
};

} // namespace

TEST_P(CollisionRandomSceneTest, NoPairMissedNoneInvented)
{
    const Scene scene = MakeScene();
    ASSERT_GE(scene.shapes.size(), 90u);
    const std::set<std::pair<int, int>> truth = BruteForce(scene.shapes);
    // Checking the brute force against the designed set first means a failure here blames the
    // scene, not the engine.
    ASSERT_EQ(truth, scene.designed); // the scene is what it was meant to be

    OvraCollisionEngine engine(GetParam().config, StatsOf(scene.shapes));
    OvraCollisionMetrics metrics;
    const std::vector<OvraCollisionResult> results = engine.computeFromShapes(scene.shapes, {}, &metrics);
    const std::set<std::pair<int, int>> found = PairSet(results);
    for (const auto& p : truth)
        EXPECT_TRUE(found.count(p)) << "missed " << p.first << "," << p.second;
    for (const auto& p : found)
        EXPECT_TRUE(truth.count(p)) << "invented " << p.first << "," << p.second;
    EXPECT_EQ(metrics.kernelFailures, 0);
    EXPECT_FALSE(metrics.timedOut);
    // A second run reuses the caches and agrees.
    EXPECT_EQ(PairSet(engine.computeFromShapes(scene.shapes)), found);
}

// The last four cases start from the default config and change only the space index or BVH
// builder. The name lambda turns each case's name into its test name, so the names must stay
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    PresetsAndIndexes, CollisionRandomSceneTest,
    ::testing::Values(
        RandomCase{"Fast", OvraCollisionConfig::createFastConfig()},
        RandomCase{"Balanced", OvraCollisionConfig::createBalancedConfig()},
        RandomCase{"Strict", OvraCollisionConfig::createStrictConfig()},
        RandomCase{"Accurate", OvraCollisionConfig::createAccurateConfig()},
        RandomCase{"Visualization", OvraCollisionConfig::createVisualizationConfig()},
        RandomCase{"GridIndex", WithIndex(OvraCollisionConfig(), SpaceIndexType::UniformGrid, BvhBuilderType::SAH)},
        RandomCase{"OctreeIndex", WithIndex(OvraCollisionConfig(), SpaceIndexType::Octree, BvhBuilderType::SAH)},
        RandomCase{"RTreeIndex", WithIndex(OvraCollisionConfig(), SpaceIndexType::RTree, BvhBuilderType::SAH)},
        RandomCase{"LbvhIndex", WithIndex(OvraCollisionConfig(), SpaceIndexType::UniformGrid, BvhBuilderType::LBVH)}),
    [](const ::testing::TestParamInfo<RandomCase>& info) { return std::string(info.param.name); });

} // namespace test_collision_random_cpp
