// Curve operations: extension at either end, offset of planar wires and edges, trimming to a
// parameter interval.

#include "OperationsTestSupport.h"

#include "CurveOp.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRep_Tool.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <GeomAPI_PointsToBSpline.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Circ.hxx>

namespace test_curve_ops_cpp {

using namespace ops_test;

namespace {

// The points at an edge's first and last parameters.
struct Ends
{
    gp_Pnt first;
    gp_Pnt last;
};

// Evaluates through BRepAdaptor_Curve, so the ends come from the edge's own parameter range, not
// from the full range of its underlying curve.
Ends EndsOf(const TopoDS_Shape& edge)
{
    BRepAdaptor_Curve curve(TopoDS::Edge(edge));
    return {curve.Value(curve.FirstParameter()), curve.Value(curve.LastParameter())};
}

// Compares by distance and prints the actual coordinates when the check fails.
void ExpectPoint(const gp_Pnt& actual, const gp_Pnt& expected, double tol = 1e-9)
{
    EXPECT_LT(actual.Distance(expected), tol) << actual.X() << " " << actual.Y() << " " << actual.Z();
}

// Five points at x = 0, 2, 4, 6, 8, with y = 1 where i is even and 0 elsewhere: (0,0), (2,1),
// (4,0), (6,1), (8,0), turned into a bounded B-spline.
Handle(Geom_BSplineCurve) Wave()
{
    TColgp_Array1OfPnt points(1, 5);
    for (int i = 1; i <= 5; ++i)
        points(i) = gp_Pnt(2.0 * (i - 1), i % 2 == 0 ? 1.0 : 0.0, 0);
    return GeomAPI_PointsToBSpline(points).Curve();
}

} // namespace

TEST(ExtendCurve, StraightEdgesGrowAtEitherEnd)
{
    // The segment from 0 to 10 grown by 5: at the end it reaches (15,0,0) with the start kept; at
    // the start it reaches (-5,0,0) with the end kept.
    const TopoDS_Edge line = Segment(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0));
    const TopoDS_Shape atEnd = CurveOp::ExtendCurve(line, 5, true);
    ASSERT_FALSE(atEnd.IsNull());
    ExpectPoint(EndsOf(atEnd).first, gp_Pnt(0, 0, 0));
    ExpectPoint(EndsOf(atEnd).last, gp_Pnt(15, 0, 0));
    const TopoDS_Shape atStart = CurveOp::ExtendCurve(line, 5, false);
    ASSERT_FALSE(atStart.IsNull());
    ExpectPoint(EndsOf(atStart).first, gp_Pnt(-5, 0, 0));
    ExpectPoint(EndsOf(atStart).last, gp_Pnt(10, 0, 0));

    // A wire is handled through its first edge, and the result is an edge.
    const TopoDS_Shape fromWire = CurveOp::ExtendCurve(SquareWire(0, 0, 4), 1, true);
    ASSERT_FALSE(fromWire.IsNull());
    EXPECT_EQ(fromWire.ShapeType(), TopAbs_EDGE);

    // A zero or negative length gives null; the curve is never shortened.
    for (double length : {0.0, -1.0})
        EXPECT_TRUE(CurveOp::ExtendCurve(line, length, true).IsNull());
    // A null shape and a lone vertex have no curve to extend.
    EXPECT_TRUE(CurveOp::ExtendCurve(TopoDS_Shape(), 1, true).IsNull());
    EXPECT_TRUE(CurveOp::ExtendCurve(BRepBuilderAPI_MakeVertex(gp::Origin()).Vertex(), 1, true).IsNull());
}

TEST(ExtendCurve, BoundedCurvesReachAlongTheirTangent)
{
    // Part of a B-spline: the new edge covers the whole extended curve.
    const Handle(Geom_BSplineCurve) wave = Wave();
    const double f = wave->FirstParameter();
    const double l = wave->LastParameter();
    // The edge uses only the last three quarters of the wave's parameter range, yet the extended
    // edge starts at the wave's own start point.
    const TopoDS_Edge part = BRepBuilderAPI_MakeEdge(wave, f + 0.25 * (l - f), l).Edge();
    const TopoDS_Shape extended = CurveOp::ExtendCurve(part, 2.0, true);
    ASSERT_FALSE(extended.IsNull());
    ExpectPoint(EndsOf(extended).first, wave->StartPoint(), 1e-7);
    gp_Pnt end;
    gp_Vec tangent;
    // D1 at the last parameter gives the end point and its first derivative; the expected new end
    // lies 2 units further along the unit tangent.
    wave->D1(l, end, tangent);
    ExpectPoint(EndsOf(extended).last, end.Translated(tangent.Normalized() * 2.0), 1e-6);

    // An arc edge keeps its whole circle as its curve, which has no end to extend.
    const gp_Circ circle(gp_Ax2(gp::Origin(), gp::DZ()), 3.0);
    const TopoDS_Edge arc = BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(circle, 0, kPi / 2, Standard_True).Value()).Edge();
    // Both ends are refused: the start of the trimmed-arc edge here, and the end of the
    // circle-range edge on the next line.
    EXPECT_TRUE(CurveOp::ExtendCurve(arc, 1.0, false).IsNull());
    EXPECT_TRUE(CurveOp::ExtendCurve(BRepBuilderAPI_MakeEdge(circle, 0, kPi / 2).Edge(), 1.0, true).IsNull());

    // At the start: the new start lies back along the start tangent.
    const TopoDS_Shape before = CurveOp::ExtendCurve(BRepBuilderAPI_MakeEdge(wave).Edge(), 1.5, false);
    ASSERT_FALSE(before.IsNull());
    gp_Pnt start;
    // The expected start lies 1.5 units back from the curve's start along the unit tangent, while
    // the end stays at the wave's end.
    wave->D1(f, start, tangent);
    ExpectPoint(EndsOf(before).first, start.Translated(-tangent.Normalized() * 1.5), 1e-6);
    ExpectPoint(EndsOf(before).last, wave->EndPoint(), 1e-7);
}

TEST(TrimCurve, SwapsClampsAndRefusesEmptyIntervals)
{
    const TopoDS_Edge line = Segment(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0));
    // Each case holds the requested parameters, whether a piece should come back, and the expected
    // x of its two ends.
    struct Case
    {
        double u1, u2;
        bool made;
        double from, to;
    };
    // Traced on the 0..10 line: (6,2) is swapped to 2..6; (-5,4) is clamped to 0..4; (4,50) is
    // clamped to 4..10; (12,15) and (-3,-1) lie wholly outside; (5, 5 + 1e-8) is too short to make
    // a piece.
    const std::vector<Case> cases = {
        {2, 6, true, 2, 6}, {6, 2, true, 2, 6}, {-5, 4, true, 0, 4}, {4, 50, true, 4, 10},
        {12, 15, false, 0, 0}, {-3, -1, false, 0, 0}, {5, 5 + 1e-8, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.u1) + " " + std::to_string(c.u2));
        const TopoDS_Shape piece = CurveOp::TrimCurve(line, c.u1, c.u2);
        // ASSERT here returns from the whole test, so the cases after a failing one are not run.
        ASSERT_EQ(!piece.IsNull(), c.made);
        if (!c.made)
            continue;
        ExpectPoint(EndsOf(piece).first, gp_Pnt(c.from, 0, 0));
        ExpectPoint(EndsOf(piece).last, gp_Pnt(c.to, 0, 0));
    }
    // A wire is accepted, and the piece that comes back is a single edge.
    const TopoDS_Shape fromWire = CurveOp::TrimCurve(SquareWire(0, 0, 4), 1, 2);
    ASSERT_FALSE(fromWire.IsNull());
    EXPECT_EQ(fromWire.ShapeType(), TopAbs_EDGE);
    EXPECT_TRUE(CurveOp::TrimCurve(TopoDS_Shape(), 0, 1).IsNull());
}

TEST(OffsetCurve, PlanarWiresAndEdgesOnly)
{
    // The 4-square wire moved out by 1 spans -1..5 in x and y and stays in the plane z = 0.
    const TopoDS_Shape bigger = CurveOp::OffsetCurve(SquareWire(0, 0, 4), 1.0);
    ASSERT_FALSE(bigger.IsNull());
    ExpectBoxNear(BoxOf(bigger), {-1, -1, 0, 5, 5, 0}, 1e-6);

    const TopoDS_Edge circle = BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp::Origin(), gp::DZ()), 3.0)).Edge();
    // A full circle of radius 3 offset by 1 becomes radius 4, so its box reaches x = 4.
    const TopoDS_Shape ring = CurveOp::OffsetCurve(circle, 1.0);
    ASSERT_FALSE(ring.IsNull());
    EXPECT_NEAR(BoxOf(ring).xmax, 4.0, 1e-6);

    // A face, a solid and a null shape all give null; only wires and edges are offset.
    EXPECT_TRUE(CurveOp::OffsetCurve(PolygonFace({gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0), gp_Pnt(1, 1, 0)}), 1).IsNull());
    EXPECT_TRUE(CurveOp::OffsetCurve(MakeBox(gp::Origin(), 1, 1, 1), 1).IsNull());
    EXPECT_TRUE(CurveOp::OffsetCurve(TopoDS_Shape(), 1).IsNull());
}

} // namespace test_curve_ops_cpp
