// Booleans of closed meshes: crossing, coplanar-in-part, touching, nested, identical and
// curved operands give closed, consistently oriented results with the right volumes.
#include "BooleanCgalChecks.h"
#include "BooleanTestMeshes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

namespace test_MeshBooleanRoad_cpp {

using namespace boolean_test;
using Op = BrelmMeshBooleanOperation;

namespace {

// Wraps the raw pointer from performBoolean so the caller owns the result; a failed call gives
// back an empty pointer, which the tests check before use.
std::unique_ptr<BrelmMesh> run(BrelmMeshBooleanEngine& engine, const BrelmMesh& a, const BrelmMesh& b, Op op)
{
    return std::unique_ptr<BrelmMesh>(engine.performBoolean(&a, &b, op));
}

struct BoxCase {
    const char* name;
    std::array<double, 6> b; // the second box; the first is the unit box scaled by two
    // Expected volumes for the union, intersection and subtraction; the symmetric difference is
    // derived from them as union minus intersection.
    double unionVolume, intersectionVolume, subtractionVolume;
};

} // namespace

TEST(MeshBooleanRoad, BoxesGiveExactVolumesAndClosedResults)
{
    // Worked example, crossing: the first box [0,2]^3 and the second [1,3]^3 each hold 8 and
    // overlap in [1,2]^3 of volume 1. The union is 8+8-1=15 and the subtraction 8-1=7. Through the
    // middle, the 1x1x4 bar holds 4, of which 2 lies inside, so the union is 8+4-2=10. Every
    // touching case gives 16, 0 and 8.
    const BoxCase cases[] = {
        {"crossing", {1, 1, 1, 3, 3, 3}, 15, 1, 7},
        {"coplanar in part", {1, 0, 0, 3, 2, 2}, 12, 4, 4},
        {"through the middle", {0.5, 0.5, -1, 1.5, 1.5, 3}, 8 + 2, 2, 6},
        {"touching at a face", {2, 0, 0, 4, 2, 2}, 16, 0, 8},
        {"touching at an edge", {2, 2, 0, 4, 4, 2}, 16, 0, 8},
        {"touching at a corner", {2, 2, 2, 4, 4, 4}, 16, 0, 8},
        {"identical", {0, 0, 0, 2, 2, 2}, 8, 8, 0},
        {"sharing a corner region", {1, 1, 0, 3, 3, 2}, 14, 2, 6},
    };
    const auto a = makeBox(0, 0, 0, 2, 2, 2);
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto b = makeBox(c.b[0], c.b[1], c.b[2], c.b[3], c.b[4], c.b[5]);
        // One engine serves all four operations of a case, so each result is checked after earlier
        // calls on the same engine.
        BrelmMeshBooleanEngine engine;
        const double va = volume(*a), vb = volume(*b);
        const std::pair<Op, double> expected[] = {
            {Op::Union, c.unionVolume},
            {Op::Intersection, c.intersectionVolume},
            {Op::Subtraction, c.subtractionVolume},
            {Op::SymmetricDifference, c.unionVolume - c.intersectionVolume},
        };
        // got follows the order of expected: got[0] is the union and got[1] the intersection,
        // which the check after the loop adds.
        double got[4] = {};
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(static_cast<int>(expected[i].first));
            const auto r = run(engine, *a, *b, expected[i].first);
            ASSERT_TRUE(r) << engine.getLastError();
            EXPECT_TRUE(engine.getLastStatistics().success);
            EXPECT_TRUE(closedAndOriented(*r));
            got[i] = volume(*r);
            // The tolerance is scaled by 16, the largest volume any case expects.
            EXPECT_NEAR(got[i], expected[i].second, 1e-9 * 16);
        }
        // Inclusion-exclusion: union plus intersection must equal the sum of the operands'
        // volumes, whatever the listed figures say.
        EXPECT_NEAR(got[0] + got[1], va + vb, 1e-9 * (va + vb));
    }
}

TEST(MeshBooleanRoad, FaceSharingCubesUniteIntoOneClosedSurface)
{
    // Unit cubes sharing the square at x=1.
    const auto a = makeBox(0, 0, 0, 1, 1, 1);
    const auto b = makeBox(1, 0, 0, 2, 1, 1);
    BrelmMeshBooleanEngine engine;
    const auto u = run(engine, *a, *b, Op::Union);
    ASSERT_TRUE(u);
    const CgalVerdict v = cgalCheck(*u);
    EXPECT_TRUE(v.built && v.closed);
    EXPECT_FALSE(v.selfIntersects);
    EXPECT_NEAR(v.volume, 2.0, 1e-12);
    // The shared square is gone from the surface.
    for (const BrelmMeshElement* e : u->getElements()) {
        // A triangle whose nodes all lie exactly at x=1.0 would be a leftover of the shared
        // square. The exact comparison works because the box corners are exact.
        bool allOnPlane = true;
        for (int id : e->getNodeIds())
            allOnPlane = allOnPlane && u->getNode(id)->getPosition().getX() == 1.0;
        EXPECT_FALSE(allOnPlane);
    }
    const auto i = run(engine, *a, *b, Op::Intersection);
    ASSERT_TRUE(i);
    // Face-touching cubes have a zero-volume intersection, which comes back as an empty mesh
    // rather than a failure.
    EXPECT_EQ(i->getElementCount(), 0);
}

TEST(MeshBooleanRoad, CurvedOperandsAgreeWithCgal)
{
    struct Case {
        const char* name;
        std::unique_ptr<BrelmMesh> a, b;
    };
    Case cases[] = {
        {"two spheres", makeSphere(0, 0, 0, 1.0, 40, 20), makeSphere(0.6, 0.2, 0.1, 0.8, 36, 18)},
        {"sphere and torus", makeSphere(0, 0, 0, 1.0, 40, 20), makeTorus(0.9, 0.1, 0.05, 0.9, 0.3, 48, 16)},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        BrelmMeshBooleanEngine engine;
        double got[3] = {};
        const Op ops[] = {Op::Union, Op::Intersection, Op::Subtraction};
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(static_cast<int>(ops[k]));
            const auto r = run(engine, *c.a, *c.b, ops[k]);
            ASSERT_TRUE(r) << engine.getLastError();
            EXPECT_TRUE(closedAndOriented(*r));
            const CgalVerdict v = cgalCheck(*r);
            EXPECT_TRUE(v.built && v.closed);
            EXPECT_FALSE(v.selfIntersects);
            got[k] = volume(*r);
            // A relative tolerance plus a tiny absolute one, so a volume near zero can still pass.
            EXPECT_NEAR(got[k], cgalBooleanVolume(*c.a, *c.b, ops[k]), 1e-9 * std::fabs(got[k]) + 1e-12);
        }
        EXPECT_NEAR(got[0] + got[1], volume(*c.a) + volume(*c.b), 1e-9 * (volume(*c.a) + volume(*c.b)));
    }
}

TEST(MeshBooleanRoad, RandomPlacementsStayClosedAndMatchCgal)
{
    // A fixed seed makes the 200 placements the same on every run.
    std::mt19937 random(20261213);
    std::uniform_real_distribution<double> offset(-0.9, 0.9);
    std::uniform_real_distribution<double> radius(0.4, 0.9);
    std::uniform_real_distribution<double> side(0.3, 1.2);
    const auto a = makeSphere(0, 0, 0, 1.0, 14, 8);
    int failures = 0;
    for (int placement = 0; placement < 200; ++placement) {
        std::unique_ptr<BrelmMesh> b;
        // Even placements use a sphere as the second operand, odd placements a box.
        if (placement % 2 == 0) {
            const double x = offset(random), y = offset(random), z = offset(random);
            b = makeSphere(x, y, z, radius(random), 12, 7);
        } else {
            const double x = offset(random), y = offset(random), z = offset(random);
            const double dx = side(random), dy = side(random), dz = side(random);
            b = makeBox(x, y, z, x + dx, y + dy, z + dz);
        }
        BrelmMeshBooleanEngine engine;
        // The operation cycles through enum values 0, 1 and 2. Combined with the parity at 594,
        // each kind of operand meets each value within six placements: placement 0 is a sphere
        // with 0, placement 1 a box with 1, and placement 3 a box with 0.
        const Op op = static_cast<Op>(placement % 3);
        const auto r = run(engine, *a, *b, op);
        if (!r) {
            ADD_FAILURE() << placement << ": " << engine.getLastError();
            ++failures;
            continue;
        }
        const CgalVerdict v = cgalCheck(*r);
        const double expected = cgalBooleanVolume(*a, *b, op);
        // An empty result skips the closed-surface check, since it has no surface to build, but
        // its volume is still compared below.
        if (r->getElementCount() > 0 && (!v.built || !v.closed || v.selfIntersects)) {
            ADD_FAILURE() << placement << ": not a closed surface without self-intersections";
            ++failures;
        }
        // The tolerance is relative to the expected volume, with a floor of 1e-9 when that volume
        // is below 1.
        if (std::fabs(volume(*r) - expected) > 1e-9 * std::max(1.0, std::fabs(expected))) {
            ADD_FAILURE() << placement << ": volume " << volume(*r) << " against " << expected;
            ++failures;
        }
        // The loop stops after more than five failures, so a broken engine does not flood the
        // report.
        if (failures > 5)
            break;
    }
}

TEST(MeshBooleanRoad, ConformalFusionKeepsAreasAndCrossesNothing)
{
    const auto a = makeBox(0, 0, 0, 2, 2, 2);
    const auto b = makeBox(1, 1, 1, 3, 3, 3);
    // A bar through the first box along y, crossing both of the other boxes' regions.
    const auto c = makeBox(0.5, -1, 0.5, 1.5, 3.5, 1.5);
    BrelmMeshBooleanEngine engine;
    // The conformal fusion splits both surfaces where they cross but keeps all of both. Its area
    // is therefore the sum of the inputs' areas, and the result is only a soup that must not cross
    // itself.
    const auto two = run(engine, *a, *b, Op::Conformal);
    ASSERT_TRUE(two) << engine.getLastError();
    EXPECT_NEAR(area(*two), area(*a) + area(*b), 1e-9);
    EXPECT_FALSE(cgalSoupSelfIntersects(*two));

    // The list overload fuses three operands at once under the same area rule.
    const std::unique_ptr<BrelmMesh> three(engine.performBoolean({a.get(), b.get(), c.get()}, Op::Conformal));
    ASSERT_TRUE(three) << engine.getLastError();
    EXPECT_NEAR(area(*three), area(*a) + area(*b) + area(*c), 1e-9);
    EXPECT_FALSE(cgalSoupSelfIntersects(*three));
}

TEST(MeshBooleanRoad, ConformalCopiesShareTheirCurveNodes)
{
    const auto a = makeBox(0, 0, 0, 2, 2, 2);
    const auto b = makeSphere(2, 2, 2, 1.2, 16, 8);
    BrelmMeshBooleanEngine engine;
    BrelmConformalMeshOptions options;
    // Without node merging or smoothing, the conformal copies keep their inputs' geometry exactly,
    // so area and volume are unchanged.
    options.mergeNodes = false;
    options.smoothResult = false;
    BrelmMesh* ca = nullptr;
    BrelmMesh* cb = nullptr;
    // On success, ca and cb point to new meshes that the caller owns. The next line takes that
    // ownership.
    ASSERT_TRUE(engine.generateConformalMeshes(a.get(), b.get(), ca, cb, options)) << engine.getLastError();
    std::unique_ptr<BrelmMesh> ownA(ca), ownB(cb);
    // The sphere, centred on the box corner (2,2,2) with radius 1.2, cuts the box, so there must
    // be intersections.
    EXPECT_GT(engine.getLastStatistics().intersectionCount, 0);
    EXPECT_NEAR(area(*ca), area(*a), 1e-9);
    EXPECT_NEAR(area(*cb), area(*b), 1e-9);
    EXPECT_NEAR(volume(*ca), volume(*a), 1e-9);
    EXPECT_TRUE(closedAndOriented(*ca));
    EXPECT_TRUE(closedAndOriented(*cb));
}

TEST(MeshBooleanRoad, ConformalCopiesAreSmoothedWhenAsked)
{
    const auto a = makeBox(0, 0, 0, 2, 2, 2);
    const auto b = makeSphere(2, 2, 2, 1.2, 16, 8);
    auto copies = [&](bool smooth, int iterations) {
        BrelmMeshBooleanEngine engine;
        BrelmConformalMeshOptions options;
        options.mergeNodes = false;
        options.smoothResult = smooth;
        options.smoothIterations = iterations;
        BrelmMesh* ca = nullptr;
        BrelmMesh* cb = nullptr;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a lambda that
        // returns a value.
        EXPECT_TRUE(engine.generateConformalMeshes(a.get(), b.get(), ca, cb, options)) << engine.getLastError();
        return std::make_pair(std::unique_ptr<BrelmMesh>(ca), std::unique_ptr<BrelmMesh>(cb));
    };
    // Nodes of `to` found at no position of `from` (the fusion may number nodes differently
    // from one run to the next).
    auto movedNodes = [](const BrelmMesh& from, const BrelmMesh& to) {
        EXPECT_EQ(from.getNodeCount(), to.getNodeCount());
        EXPECT_EQ(from.getElementCount(), to.getElementCount());
        // Exact coordinates of every node in from. A node of to counts as moved when its position
        // matches none of them.
        std::set<std::array<double, 3>> at;
        for (const BrelmMeshNode* n : from.getNodes())
            at.insert({n->getPosition().getX(), n->getPosition().getY(), n->getPosition().getZ()});
        int moved = 0;
        for (const BrelmMeshNode* n : to.getNodes())
            moved += !at.count({n->getPosition().getX(), n->getPosition().getY(), n->getPosition().getZ()});
        return moved;
    };
    const auto plain = copies(false, 5);
    ASSERT_TRUE(plain.first && plain.second);
    const auto smoothed = copies(true, 5);
    ASSERT_TRUE(smoothed.first && smoothed.second);
    EXPECT_GT(movedNodes(*plain.first, *smoothed.first), 0);
    EXPECT_GT(movedNodes(*plain.second, *smoothed.second), 0);
    // Smoothing changes the surface, not just where nodes sit, so the area must differ by more
    // than round-off.
    EXPECT_GT(std::fabs(area(*smoothed.first) - area(*plain.first)), 1e-6);
    // No iteration asked for: nothing moves.
    const auto none = copies(true, 0);
    ASSERT_TRUE(none.first && none.second);
    EXPECT_EQ(movedNodes(*plain.first, *none.first), 0);
    EXPECT_EQ(movedNodes(*plain.second, *none.second), 0);
}

TEST(MeshBooleanRoad, ListsFoldFromLeftToRight)
{
    const auto a = makeBox(0, 0, 0, 2, 2, 2);
    const auto b = makeBox(1, 0, 0, 3, 2, 2);
    // Worked volumes: a [0,2] and b [1,3] along x together give 12. c spans x 2.5 to 4 with a 1x1
    // section, so it holds 1.5, of which 0.5 lies inside b, adding 1.0. The union is 13. The
    // subtraction folds as (a-b)-c: a-b leaves [0,1]x2x2=4, and c does not reach that, so 4
    // remains.
    const auto c = makeBox(2.5, 0.5, 0.5, 4, 1.5, 1.5);
    BrelmMeshBooleanEngine engine;
    const std::unique_ptr<BrelmMesh> u(engine.computeUnion({a.get(), b.get(), c.get()}));
    ASSERT_TRUE(u) << engine.getLastError();
    EXPECT_NEAR(volume(*u), 12.0 + 1.0, 1e-12);
    EXPECT_TRUE(closedAndOriented(*u));
    const std::unique_ptr<BrelmMesh> s(engine.computeSubtraction({a.get(), b.get(), c.get()}));
    ASSERT_TRUE(s) << engine.getLastError();
    EXPECT_NEAR(volume(*s), 4.0, 1e-12);
}

TEST(MeshBooleanRoad, SeparateComponentsAreComputedPieceByPiece)
{
    // Two boxes in one mesh, cut by a bar through both.
    auto pair = makeBox(0, 0, 0, 1, 1, 1);
    // The second box's nodes and triangles go into pair, giving one mesh of two disjoint unit
    // cubes.
    const auto second = makeBox(2, 0, 0, 3, 1, 1);
    for (const BrelmMeshNode* n : second->getNodes())
        pair->addNode(new BrelmMeshNode(*n));
    for (const BrelmMeshElement* e : second->getElements())
        pair->addElement(new BrelmMeshElement(TRIANGLE, e->getNodeIds()));
    pair->buildEdges();
    // The bar's section is 0.5x0.5=0.25 and it runs 5 along x, so it takes 0.25 out of each unit
    // cube.
    const auto bar = makeBox(-1, 0.25, 0.25, 4, 0.75, 0.75);
    BrelmMeshBooleanEngine engine;
    const auto d = run(engine, *pair, *bar, Op::Subtraction);
    ASSERT_TRUE(d) << engine.getLastError();
    EXPECT_NEAR(volume(*d), 2.0 - 2 * 0.25, 1e-12);
    EXPECT_TRUE(closedAndOriented(*d));
    const auto u = run(engine, *pair, *bar, Op::Union);
    ASSERT_TRUE(u) << engine.getLastError();
    // Union: the two cubes hold 2, the bar holds 5x0.25, and the 2x0.25 counted twice inside the
    // cubes is removed, giving 2.75.
    EXPECT_NEAR(volume(*u), 2.0 + 5 * 0.25 - 2 * 0.25, 1e-12);
}

} // namespace test_MeshBooleanRoad_cpp
