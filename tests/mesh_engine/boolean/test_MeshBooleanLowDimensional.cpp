// Curve and point operands: the dispatcher's rules by operation and by the kinds of the two
// inputs, curves against curves, curves and points against closed and open surfaces, and
// the conformal meshes of low-dimensional inputs.
#include "BooleanTestMeshes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace test_MeshBooleanLowDimensional_cpp {

using namespace boolean_test;
using Op = BrelmMeshBooleanOperation;

namespace {

struct Counts {
    int nodes;
    int edges;
    int elements;
};

Counts countsOf(const BrelmMesh& m)
{
    return {m.getNodeCount(), m.getEdgeCount(), m.getElementCount()};
}

std::unique_ptr<BrelmMesh> own(BrelmMesh* m)
{
    return std::unique_ptr<BrelmMesh>(m);
}

BrelmPoint3D P(double x, double y, double z)
{
    return BrelmPoint3D(x, y, z);
}

// Edges that are no side of an element.
int freeEdgeCount(const BrelmMesh& m)
{
    int sides = 0;
    std::set<std::pair<int, int>> seen;
    for (const BrelmMeshElement* e : m.getElements()) {
        const auto& ids = e->getNodeIds();
        for (std::size_t k = 0; k < ids.size(); ++k) {
            const int a = ids[k], b = ids[(k + 1) % ids.size()];
            if (seen.insert({std::min(a, b), std::max(a, b)}).second)
                ++sides;
        }
    }
    return m.getEdgeCount() - sides;
}

struct DispatchCase {
    const char* name;
    std::function<std::unique_ptr<BrelmMesh>()> a;
    std::function<std::unique_ptr<BrelmMesh>()> b;
    Op op;
    Counts expected;
    double length; // total edge length of a result without elements, -1 when not checked
};

} // namespace

TEST(MeshBooleanLowDimensional, DispatcherRulesByOperationAndKind)
{
    auto crossX = [] { return makeCurve({P(-1, 0, 0), P(1, 0, 0)}, {{0, 1}}); };
    auto crossY = [] { return makeCurve({P(0, -1, 0), P(0, 1, 0)}, {{0, 1}}); };
    auto pointsA = [] { return makePoints({P(0, 0, 0), P(1, 0, 0)}); };
    auto pointsB = [] { return makePoints({P(1, 0, 0), P(2, 0, 0)}); };
    auto cube = [] { return makeBox(0, 0, 0, 1, 1, 1); };
    auto sheet = [] { return makeSheet(-0.5, -0.5, 1.5, 1.5, 0.4, 2); };
    auto through = [] { return makeCurve({P(-1, 0.5, 0.5), P(2, 0.5, 0.5)}, {{0, 1}}); };
    auto upright = [] { return makeCurve({P(0.3, 0.3, 0), P(0.3, 0.3, 1)}, {{0, 1}}); };
    auto lying = [] { return makeCurve({P(-0.2, 0.3, 0.4), P(0.7, 0.3, 0.4)}, {{0, 1}}); };
    auto cubePoints = [] { return makePoints({P(0.5, 0.5, 0.5), P(0, 0.5, 0.5), P(3, 3, 3)}); };
    auto sheetPoints = [] { return makePoints({P(0.3, 0.3, 0.4), P(0.3, 0.3, 0.9)}); };

    const DispatchCase cases[] = {
        {"curve with curve: union", crossX, crossY, Op::Union, {5, 4, 0}, 4},
        {"curve with curve: intersection", crossX, crossY, Op::Intersection, {1, 0, 0}, 0},
        {"curve with curve: subtraction", crossX, crossY, Op::Subtraction, {3, 2, 0}, 2},
        {"curve with curve: symmetric difference", crossX, crossY, Op::SymmetricDifference, {5, 4, 0}, 4},
        {"curve with itself: subtraction", crossX, crossX, Op::Subtraction, {0, 0, 0}, 0},
        {"curve with itself: symmetric difference", crossX, crossX, Op::SymmetricDifference, {0, 0, 0}, 0},
        {"curve with itself: union", crossX, crossX, Op::Union, {2, 1, 0}, 2},
        {"points with points: union", pointsA, pointsB, Op::Union, {3, 0, 0}, -1},
        {"points with points: intersection", pointsA, pointsB, Op::Intersection, {1, 0, 0}, -1},
        {"points with points: subtraction", pointsA, pointsB, Op::Subtraction, {1, 0, 0}, -1},
        {"points with points: symmetric difference", pointsA, pointsB, Op::SymmetricDifference, {2, 0, 0}, -1},
        {"points with themselves: symmetric difference", pointsA, pointsA, Op::SymmetricDifference, {0, 0, 0}, -1},
        {"curve against cube: intersection", through, cube, Op::Intersection, {2, 1, 0}, 1},
        {"curve against cube: subtraction", through, cube, Op::Subtraction, {4, 2, 0}, 2},
        {"cube against curve: subtraction", cube, through, Op::Subtraction, {8, 18, 12}, -1},
        {"curve against cube: union", through, cube, Op::Union, {12, 20, 12}, -1},
        {"curve against sheet: intersection", upright, sheet, Op::Intersection, {1, 0, 0}, 0},
        {"curve against sheet: subtraction", upright, sheet, Op::Subtraction, {2, 1, 0}, 1},
        {"curve against sheet: union", upright, sheet, Op::Union, {11, 17, 8}, -1},
        {"curve in sheet: intersection", lying, sheet, Op::Intersection, {2, 1, 0}, 0.9},
        {"curve in sheet: subtraction", lying, sheet, Op::Subtraction, {0, 0, 0}, 0},
        {"points against cube: intersection", cubePoints, cube, Op::Intersection, {2, 0, 0}, -1},
        {"points against cube: subtraction", cubePoints, cube, Op::Subtraction, {1, 0, 0}, -1},
        {"points against cube: union", cubePoints, cube, Op::Union, {9, 18, 12}, -1},
        {"cube against points: intersection", cube, cubePoints, Op::Intersection, {2, 0, 0}, -1},
        {"points against sheet: intersection", sheetPoints, sheet, Op::Intersection, {1, 0, 0}, -1},
        {"points against sheet: subtraction", sheetPoints, sheet, Op::Subtraction, {1, 0, 0}, -1},
    };
    for (const DispatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        BrelmMeshBooleanEngine engine;
        const auto a = c.a();
        const auto b = c.b();
        const auto r = own(engine.performBoolean(a.get(), b.get(), c.op));
        ASSERT_TRUE(r) << engine.getLastError();
        EXPECT_FALSE(engine.hasError()) << engine.getLastError();
        const Counts got = countsOf(*r);
        EXPECT_EQ(got.nodes, c.expected.nodes);
        EXPECT_EQ(got.edges, c.expected.edges);
        EXPECT_EQ(got.elements, c.expected.elements);
        if (c.length >= 0)
            EXPECT_NEAR(edgeLength(*r), c.length, 1e-9);
    }
}

TEST(MeshBooleanLowDimensional, CurveCurveContacts)
{
    BrelmMeshBooleanEngine engine;
    const auto x = makeCurve({P(-1, 0, 0), P(1, 0, 0)}, {{0, 1}});
    // Collinear overlap: one edge over the overlap.
    const auto overlap = makeCurve({P(0.5, 0, 0), P(3, 0, 0)}, {{0, 1}});
    auto r = own(Access::curveCurve(engine, x.get(), overlap.get()));
    EXPECT_EQ(r->getEdgeCount(), 1);
    EXPECT_NEAR(edgeLength(*r), 0.5, 1e-12);
    // End to end in a line: one node.
    const auto after = makeCurve({P(1, 0, 0), P(2, 0, 0)}, {{0, 1}});
    r = own(Access::curveCurve(engine, x.get(), after.get()));
    EXPECT_EQ(r->getNodeCount(), 1);
    EXPECT_EQ(r->getEdgeCount(), 0);
    // Parallel within the tolerance but not collinear: one node between the closest points.
    const auto near = makeCurve({P(0.9, 5e-7, 0), P(1.9, 1.3e-6, 0)}, {{0, 1}});
    r = own(Access::curveCurve(engine, x.get(), near.get()));
    ASSERT_EQ(r->getNodeCount(), 1);
    EXPECT_EQ(r->getEdgeCount(), 0);
    EXPECT_NEAR(r->getNodes()[0]->getPosition().getY(), 2.5e-7, 5e-8);
    // A degenerate edge lying on the other curve: a lone node in a union, nothing in a
    // subtraction.
    const auto dot = makeCurve({P(0.25, 0, 0), P(0.25, 0, 0)}, {{0, 1}});
    r = own(Access::combineCurves(engine, dot.get(), x.get(), Op::Subtraction));
    EXPECT_EQ(r->getNodeCount(), 0);
    r = own(Access::combineCurves(engine, dot.get(), x.get(), Op::Union));
    EXPECT_EQ(r->getEdgeCount(), 2);
    EXPECT_EQ(r->getNodeCount(), 3);
    // Intersection is not a combination; null operands give empty meshes.
    r = own(Access::combineCurves(engine, x.get(), overlap.get(), Op::Intersection));
    EXPECT_EQ(r->getNodeCount(), 0);
    r = own(Access::curveCurve(engine, nullptr, x.get()));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->getNodeCount(), 0);
}

TEST(MeshBooleanLowDimensional, CurveAgainstSurfaces)
{
    BrelmMeshBooleanEngine engine;
    const auto cube = makeBox(0, 0, 0, 1, 1, 1);
    // Crossing twice: the middle piece inside, the outer two outside, sharing end nodes with
    // the next edge of the polyline.
    const auto poly = makeCurve({P(-1, 0.5, 0.5), P(2, 0.5, 0.5), P(2, 3, 0.5)}, {{0, 1}, {1, 2}});
    auto in = own(Access::clipCurve(engine, poly.get(), cube.get(), true));
    EXPECT_EQ(in->getEdgeCount(), 1);
    EXPECT_NEAR(edgeLength(*in), 1.0, 1e-12);
    auto out = own(Access::clipCurve(engine, poly.get(), cube.get(), false));
    EXPECT_EQ(out->getEdgeCount(), 3);
    EXPECT_EQ(out->getNodeCount(), 5);
    EXPECT_NEAR(edgeLength(*out), 4.5, 1e-12);
    // An edge touching the cube from outside leaves its touching point to an intersection.
    const auto touching = makeCurve({P(1, 0.5, 0.5), P(2, 0.5, 0.5)}, {{0, 1}});
    in = own(Access::clipCurve(engine, touching.get(), cube.get(), true));
    EXPECT_EQ(in->getEdgeCount(), 0);
    EXPECT_EQ(in->getNodeCount(), 1);
    // Lying across two triangles of a sheet: their overlaps merge into one edge.
    const auto sheet = makeSheet(0, 0, 1, 1, 0, 1);
    const auto diagonal = makeCurve({P(0.1, 0.5, 0), P(0.9, 0.5, 0)}, {{0, 1}});
    auto hits = own(Access::curveSurfacePoints(engine, diagonal.get(), sheet.get()));
    EXPECT_EQ(hits->getEdgeCount(), 1);
    EXPECT_NEAR(edgeLength(*hits), 0.8, 1e-12);
    // Null operands give empty meshes.
    EXPECT_EQ(own(Access::clipCurve(engine, nullptr, cube.get(), true))->getNodeCount(), 0);
    EXPECT_EQ(own(Access::filterPoints(engine, nullptr, cube.get(), true))->getNodeCount(), 0);
    // Two points of one key give one node; a point reference keeps only points near its nodes.
    const auto twins = makePoints({P(0.5, 0.5, 0.5), P(0.5, 0.5, 0.5 + 1e-9), P(4, 4, 4)});
    EXPECT_EQ(own(Access::filterPoints(engine, twins.get(), cube.get(), true))->getNodeCount(), 1);
    const auto reference = makePoints({P(4, 4, 4 + 1e-7)});
    EXPECT_EQ(own(Access::filterPoints(engine, twins.get(), reference.get(), true))->getNodeCount(), 1);
}

TEST(MeshBooleanLowDimensional, ConformalMeshesOfCurvesAndPoints)
{
    BrelmMeshBooleanEngine engine;
    const auto curve = makeCurve({P(0, 0, 0), P(1, 0, 0)}, {{0, 1}});
    struct Case {
        const char* name;
        std::vector<BrelmPoint3D> points;
        Counts expected;
    };
    const Case cases[] = {
        {"point on the edge splits it", {P(0.5, 0, 0)}, {3, 2, 0}},
        {"point off the curve stays alone", {P(0.5, 1, 0)}, {3, 1, 0}},
        {"point near a vertex merges into it", {P(1 + 1e-9, 0, 0)}, {2, 1, 0}},
        {"two points within tolerance give one split", {P(0.5, 0, 0), P(0.5 + 5e-7, 0, 0)}, {3, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto points = makePoints(c.points);
        const auto r = own(Access::curvePointConformal(engine, curve.get(), points.get()));
        const Counts got = countsOf(*r);
        EXPECT_EQ(got.nodes, c.expected.nodes);
        EXPECT_EQ(got.edges, c.expected.edges);
    }
    // A short edge collapses to the node of its first end.
    const auto tiny = makeCurve({P(0, 0, 0), P(1e-9, 0, 0)}, {{0, 1}});
    const auto none = makePoints({P(5, 5, 5)});
    EXPECT_EQ(own(Access::curvePointConformal(engine, tiny.get(), none.get()))->getNodeCount(), 2);
    EXPECT_EQ(own(Access::curvePointConformal(engine, nullptr, none.get()))->getNodeCount(), 0);

    // A curve crossing a closed cube is returned with it, split at its crossings.
    const auto cube = makeBox(0, 0, 0, 1, 1, 1);
    const auto through = makeCurve({P(-1, 0.5, 0.5), P(2, 0.5, 0.5)}, {{0, 1}});
    auto r = own(Access::conformalInternal(engine, through.get(), cube.get()));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->getElementCount(), 12);
    EXPECT_EQ(freeEdgeCount(*r), 3);
    // A curve missing it is returned whole beside it.
    const auto away = makeCurve({P(-1, 5, 0.5), P(2, 5, 0.5)}, {{0, 1}});
    r = own(Access::lowDimensionalConformal(engine, cube.get(), away.get()));
    EXPECT_EQ(freeEdgeCount(*r), 1);
    // A curve lying partly in an open sheet gains the overlap's ends as vertices.
    const auto sheet = makeSheet(0, 0, 1, 1, 0, 1);
    const auto partly = makeCurve({P(-1, 0.5, 0), P(0.5, 0.5, 0)}, {{0, 1}});
    r = own(Access::lowDimensionalConformal(engine, partly.get(), sheet.get()));
    EXPECT_EQ(freeEdgeCount(*r), 2);
    // Points with a surface: all of them, inside or not; two point meshes: their union.
    const auto points = makePoints({P(0.5, 0.5, 0.5), P(3, 3, 3)});
    r = own(Access::lowDimensionalConformal(engine, points.get(), cube.get()));
    EXPECT_EQ(r->getNodeCount(), 10);
    const auto more = makePoints({P(3, 3, 3), P(4, 4, 4)});
    r = own(Access::lowDimensionalConformal(engine, points.get(), more.get()));
    EXPECT_EQ(r->getNodeCount(), 3);
    EXPECT_FALSE(Access::lowDimensionalConformal(engine, nullptr, more.get()));
}

TEST(MeshBooleanLowDimensional, EnclosedVolumeTellsClosedFromOpen)
{
    BrelmMeshBooleanEngine engine;
    const auto cube = makeBox(0, 0, 0, 1, 1, 1);
    const auto sheet = makeSheet(0, 0, 1, 1, 0, 2);
    EXPECT_TRUE(Access::enclosesVolume(engine, cube.get()));
    EXPECT_FALSE(Access::enclosesVolume(engine, sheet.get()));
    EXPECT_FALSE(Access::enclosesVolume(engine, nullptr));
    // A closed box whose probes all lie within the near-surface distance of a wall: a slab
    // thinner than the tolerance.
    const auto slab = makeBox(0, 0, 0, 1, 1, 1e-7);
    EXPECT_FALSE(Access::enclosesVolume(engine, slab.get()));
}

} // namespace test_MeshBooleanLowDimensional_cpp
