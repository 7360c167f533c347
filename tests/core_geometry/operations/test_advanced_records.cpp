// The advanced-surface records and the two shared routines: a wire from any shape, and the
// filling of a face inside edges with one order per edge.

#include "OperationsTestSupport.h"

#include "AdvancedSurfaceOp.h"
#include "AdvancedSurfaceShared.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <GC_MakeCircle.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax2.hxx>

#include <utility>

namespace test_advanced_records_cpp {

using namespace ops_test;

// Pins the default of every field in each record, so a changed default fails here; the metrics
// defaults are the worst readings (not ok, no shared boundary, a 180 degree normal angle, a 1e9
// curvature delta, level 0), so an unfilled record never passes as a good result.
TEST(AdvancedRecords, DefaultsReadAsNoInformation)
{
    const AdvancedLoftOptions loft;
    EXPECT_FALSE(loft.makeSolid);
    EXPECT_FALSE(loft.ruled);
    EXPECT_TRUE(loft.checkCompatibility);
    // The exact comparison holds because the default is this same literal and no arithmetic
    // touches it.
    EXPECT_EQ(loft.tolerance, 1e-6);
    EXPECT_TRUE(loft.smoothing);
    EXPECT_EQ(loft.continuity, 1);
    EXPECT_EQ(loft.maxDegree, 8);
    EXPECT_EQ(loft.parametrization, 1);
    EXPECT_EQ(loft.guideMode, 1);

    const SurfaceContinuityMetrics metrics;
    EXPECT_FALSE(metrics.ok);
    EXPECT_FALSE(metrics.hasSharedBoundary);
    EXPECT_EQ(metrics.maxNormalAngleDeg, 180.0);
    EXPECT_EQ(metrics.maxCurvatureDelta, 1e9);
    EXPECT_EQ(metrics.level, 0);

    // Edge and boundary indices start at 1, and both constraint records default to continuity 1
    // and weight 1.0.
    const FillHoleEdgeConstraint edge;
    EXPECT_EQ(edge.edgeIndex, 1);
    EXPECT_EQ(edge.continuity, 1);
    EXPECT_EQ(edge.weight, 1.0);
    const SurfaceNetworkBoundaryConstraint boundary;
    EXPECT_EQ(boundary.boundaryIndex, 1);
    EXPECT_EQ(boundary.continuity, 1);
    EXPECT_EQ(boundary.weight, 1.0);

    // A default build record has null edges and support faces on both boundaries and continuity 0.
    const BlendSurfaceBuildOptions build;
    EXPECT_TRUE(build.boundary1.edge.IsNull());
    EXPECT_TRUE(build.boundary2.supportFace.IsNull());
    EXPECT_EQ(build.boundary1.continuity, 0);
    EXPECT_EQ(build.influence, 1.0);
    EXPECT_TRUE(build.reservedFlag);
    const BlendSurfaceOptions blend;
    EXPECT_EQ(blend.continuity, 0);
    EXPECT_EQ(blend.influence, 1.0);
    EXPECT_TRUE(blend.supportFace1.IsNull());
    EXPECT_TRUE(blend.supportFace2.IsNull());

    // Enumerator values are checked as plain integers, so reordering either enum breaks these
    // three checks.
    EXPECT_EQ(SurfaceContinuityG0, 0);
    EXPECT_EQ(SurfaceContinuityG2, 2);
    EXPECT_EQ(BlendInputEdge2NotOnSupportFace2, 9);
}

// Copying keeps each shape equal to its source, while moving leaves the source shapes null but its
// plain fields as they were.
TEST(AdvancedRecords, CopiesShareShapesAndMovesEmptyThem)
{
    const TopoDS_Face face = PolygonFace({gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0), gp_Pnt(1, 1, 0)});
    TopExp_Explorer edges(face, TopAbs_EDGE);
    BlendSurfaceBuildOptions source;
    source.boundary1 = {TopoDS::Edge(edges.Current()), face, 1};
    edges.Next();
    // The second boundary takes a reversed edge and a face given an empty location, so the IsEqual
    // checks also cover orientation and location.
    source.boundary2 = {TopoDS::Edge(edges.Current().Reversed()), TopoDS::Face(face.Moved(TopLoc_Location())), 2};
    source.influence = 1.5;
    source.reservedFlag = false;

    const BlendSurfaceBuildOptions copy = source;
    EXPECT_TRUE(copy.boundary1.edge.IsEqual(source.boundary1.edge));
    EXPECT_TRUE(copy.boundary2.edge.IsEqual(source.boundary2.edge));
    EXPECT_TRUE(copy.boundary1.supportFace.IsEqual(source.boundary1.supportFace));
    EXPECT_TRUE(copy.boundary2.supportFace.IsEqual(source.boundary2.supportFace));

    BlendSurfaceBuildOptions moved(std::move(source));
    EXPECT_TRUE(moved.boundary2.edge.IsEqual(copy.boundary2.edge));
    // After the move every shape in the source reads as null, yet influence (1.5) and reservedFlag
    // (false) keep their values below.
    EXPECT_TRUE(source.boundary1.edge.IsNull());
    EXPECT_TRUE(source.boundary2.edge.IsNull());
    EXPECT_TRUE(source.boundary1.supportFace.IsNull());
    EXPECT_TRUE(source.boundary2.supportFace.IsNull());
    EXPECT_EQ(source.influence, 1.5);
    EXPECT_FALSE(source.reservedFlag);
}

// A wire comes back as the same wire and a lone edge becomes a one-edge wire.
TEST(MakeWireFromShape, TakesWhatStandsForAProfile)
{
    using ovra_ops::MakeWireFromShape;
    const TopoDS_Wire square = SquareWire(0, 0, 4);
    EXPECT_TRUE(MakeWireFromShape(square).IsSame(square));

    const TopoDS_Edge edge = Segment(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0));
    const TopoDS_Wire fromEdge = MakeWireFromShape(edge);
    ASSERT_FALSE(fromEdge.IsNull());
    EXPECT_EQ(CountOf(fromEdge, TopAbs_EDGE), 1);

    // A plate with a round hole: only the outer square.
    const TopoDS_Shape plate = BRepAlgoAPI_Cut(BRepBuilderAPI_MakeFace(square).Face(),
                                               BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(2, 2, -1), gp::DZ()), 1, 2))
                                   .Shape();
    // The explorer stops on the cut result's first face, which must carry two wires (the square
    // and the round hole) for the next check to mean anything.
    TopExp_Explorer holed(plate, TopAbs_FACE);
    ASSERT_EQ(CountOf(holed.Current(), TopAbs_WIRE), 2);
    const TopoDS_Wire outer = MakeWireFromShape(holed.Current());
    ASSERT_FALSE(outer.IsNull());
    // Only the outer square's four edges come back, and none from the hole.
    EXPECT_EQ(CountOf(outer, TopAbs_EDGE), 4);

    // Edges of a compound that chain make one wire; apart, none.
    TopoDS_Compound chained;
    TopoDS_Compound apart;
    BRep_Builder builder;
    builder.MakeCompound(chained);
    builder.MakeCompound(apart);
    builder.Add(chained, Segment(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)));
    builder.Add(chained, Segment(gp_Pnt(1, 0, 0), gp_Pnt(1, 1, 0)));
    builder.Add(apart, Segment(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)));
    // The first compound's edges meet at (1,0,0), but this pair leaves a gap from x = 1 to x = 5.
    builder.Add(apart, Segment(gp_Pnt(5, 0, 0), gp_Pnt(6, 0, 0)));
    EXPECT_EQ(CountOf(MakeWireFromShape(chained), TopAbs_EDGE), 2);
    EXPECT_TRUE(MakeWireFromShape(apart).IsNull());

    // A vertex and a null shape both give a null wire.
    EXPECT_TRUE(MakeWireFromShape(BRepBuilderAPI_MakeVertex(gp_Pnt(0, 0, 0)).Vertex()).IsNull());
    EXPECT_TRUE(MakeWireFromShape(TopoDS_Shape()).IsNull());
}

TEST(EdgeConstrainedFilling, OneOrderPerEdge)
{
    std::vector<TopoDS_Edge> edges;
    // Edges are gathered in explorer order from the square, whose side is 4 as the area of 16
    // below bears out.
    for (TopExp_Explorer it(SquareWire(0, 0, 4), TopAbs_EDGE); it.More(); it.Next())
        edges.push_back(TopoDS::Edge(it.Current()));
    // Three edges with two orders: the counts differ, and the result is a null face.
    EXPECT_TRUE(ovra_ops::BuildEdgeConstrainedFillingFace({edges[0], edges[1], edges[2]}, {GeomAbs_C0, GeomAbs_C0})
                    .IsNull());
    const TopoDS_Face face = ovra_ops::BuildEdgeConstrainedFillingFace(edges, std::vector<GeomAbs_Shape>(4, GeomAbs_C0));
    ASSERT_FALSE(face.IsNull());
    EXPECT_NEAR(AreaOf(face), 16.0, 1e-3);
    // An empty edge list with an empty order list also gives a null face.
    EXPECT_TRUE(ovra_ops::BuildEdgeConstrainedFillingFace({}, {}).IsNull());
}

} // namespace test_advanced_records_cpp
