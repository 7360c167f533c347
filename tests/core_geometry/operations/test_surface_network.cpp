// The surface network: validation of boundaries and constraints, the side surface with its
// caps, ruled patches for two boundaries, and the filled-face fallback.

#include "OperationsTestSupport.h"

#include "AdvancedSurfaceOp.h"

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRep_Builder.hxx>
#include <gp_Circ.hxx>

namespace test_surface_network_cpp {

using namespace ops_test;

namespace {

TopoDS_Wire CircleWire(double z, double radius)
{
    return BRepBuilderAPI_MakeWire(
               BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(0, 0, z), gp::DZ()), radius)).Edge())
        .Wire();
}

TopoDS_Wire Triangle(double z)
{
    return PolygonWire({gp_Pnt(0, 0, z), gp_Pnt(4, 0, z), gp_Pnt(2, 3, z)});
}

TopoDS_Wire OpenWire()
{
    return BRepBuilderAPI_MakeWire(Segment(gp_Pnt(0, 0, 5), gp_Pnt(4, 0, 5)), Segment(gp_Pnt(4, 0, 5), gp_Pnt(4, 4, 5)))
        .Wire();
}

} // namespace

TEST(SurfaceNetwork, RefusesBadBoundariesAndConstraints)
{
    const TopoDS_Wire bottom = SquareWire(0, 0, 4, 0);
    const TopoDS_Wire top = SquareWire(0, 0, 4, 5);
    TopoDS_Wire empty;
    BRep_Builder().MakeWire(empty);
    const TopoDS_Wire copy = TopoDS::Wire(BRepBuilderAPI_Copy(bottom).Shape());
    struct Case
    {
        const char* name;
        std::vector<TopoDS_Wire> boundaries;
        std::vector<SurfaceNetworkBoundaryConstraint> constraints;
    };
    const std::vector<Case> cases = {
        {"one boundary", {bottom}, {}},
        {"same wire twice", {bottom, top, bottom}, {}},
        {"same wire reversed", {bottom, TopoDS::Wire(bottom.Reversed())}, {}},
        {"a copy with the same text", {bottom, copy}, {}},
        {"open wire", {bottom, OpenWire()}, {}},
        {"null wire", {bottom, TopoDS_Wire()}, {}},
        {"wire without edges", {bottom, empty}, {}},
        {"constraint index 0", {bottom, top}, {{0, 1, 1.0}}},
        {"constraint beyond the count", {bottom, top}, {{3, 1, 1.0}}},
        {"constraint twice", {bottom, top}, {{1, 1, 1.0}, {1, 2, 1.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(AdvancedSurfaceOp::BuildSurfaceNetwork(c.boundaries, c.constraints, SurfaceContinuityG0).IsNull());
    }
}

TEST(SurfaceNetwork, TwoSquaresGiveRuledSidesAndCapsSewnIntoAClosedShell)
{
    const TopoDS_Shape network =
        AdvancedSurfaceOp::BuildSurfaceNetwork({SquareWire(0, 0, 4, 0), SquareWire(0, 0, 4, 5)}, SurfaceContinuityG0);
    ASSERT_FALSE(network.IsNull());
    EXPECT_EQ(network.ShapeType(), TopAbs_SHELL);
    EXPECT_EQ(CountOf(network, TopAbs_FACE), 6);
    EXPECT_TRUE(BRepCheck_Analyzer(network).IsValid());
    EXPECT_NEAR(AreaOf(network), 4 * 20 + 2 * 16, 1e-3);
    ExpectBoxNear(BoxOf(network), {0, 0, 0, 4, 4, 5}, 1e-4);
    // Every edge is shared by two faces: closed.
    TopTools_IndexedDataMapOfShapeListOfShape faces;
    TopExp::MapShapesAndAncestors(network, TopAbs_EDGE, TopAbs_FACE, faces);
    for (int i = 1; i <= faces.Extent(); ++i)
        EXPECT_EQ(faces(i).Extent(), 2);
}

TEST(SurfaceNetwork, CurvesRunningTheOtherWayAreReversedPatchByPatch)
{
    // The top square follows the bottom one corner by corner, but each of its edges stores
    // its line from the far corner back (the edge is reversed to keep the wire's walk).
    BRepBuilderAPI_MakeWire top;
    const gp_Pnt corners[] = {gp_Pnt(0, 0, 5), gp_Pnt(4, 0, 5), gp_Pnt(4, 4, 5), gp_Pnt(0, 4, 5)};
    for (int i = 0; i < 4; ++i)
        top.Add(TopoDS::Edge(Segment(corners[(i + 1) % 4], corners[i]).Reversed()));
    const TopoDS_Shape network =
        AdvancedSurfaceOp::BuildSurfaceNetwork({SquareWire(0, 0, 4, 0), top.Wire()}, SurfaceContinuityG0);
    ASSERT_FALSE(network.IsNull());
    // No twisted patch: four flat 4 by 5 walls and the two caps.
    EXPECT_NEAR(AreaOf(network), 2 * 16 + 4 * 20, 1e-3);
    EXPECT_EQ(CountOf(network, TopAbs_FACE), 6);
    ExpectBoxNear(BoxOf(network), {0, 0, 0, 4, 4, 5}, 1e-4);
}

TEST(SurfaceNetwork, ThreeOrMoreBoundariesAreLofted)
{
    for (int count : {3, 4}) {
        SCOPED_TRACE(count);
        std::vector<TopoDS_Wire> circles;
        for (int i = 0; i < count; ++i)
            circles.push_back(CircleWire(2.0 * i, i % 2 == 0 ? 2.0 : 3.0));
        const TopoDS_Shape network = AdvancedSurfaceOp::BuildSurfaceNetwork(circles, SurfaceContinuityG0);
        ASSERT_FALSE(network.IsNull());
        EXPECT_EQ(CountOf(network, TopAbs_FACE), 3);
        const Box3 box = BoxOf(network);
        EXPECT_NEAR(box.zmax, 2.0 * (count - 1), 1e-4);
        EXPECT_GT(box.xmax, 2.9);
    }
}

TEST(SurfaceNetwork, BoundariesThatCannotBeJoinedAreFilledOneByOne)
{
    // A square and a triangle: no ruled side. Two filled faces, sewn but apart.
    const TopoDS_Shape apart =
        AdvancedSurfaceOp::BuildSurfaceNetwork({SquareWire(0, 0, 4, 0), Triangle(5)}, SurfaceContinuityG0);
    ASSERT_FALSE(apart.IsNull());
    EXPECT_EQ(CountOf(apart, TopAbs_FACE), 2);
    EXPECT_NEAR(AreaOf(apart), 16 + 6, 1e-3);

    // The constraints matter here: each boundary is filled at its own level, and an
    // unreachable tangency falls back to position.
    const TopoDS_Shape constrained = AdvancedSurfaceOp::BuildSurfaceNetwork(
        {SquareWire(0, 0, 4, 0), Triangle(5)}, {{2, 1, 1.0}}, SurfaceContinuityG0);
    ASSERT_FALSE(constrained.IsNull());
    EXPECT_EQ(CountOf(constrained, TopAbs_FACE), 2);
}

} // namespace test_surface_network_cpp
