// Curve, p-curve and surface payload decoders, and the payload value readers.
#include "ReplayCodecTestSupport.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Ellipse.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TopExp.hxx>
#include <TopoDS_Vertex.hxx>

#include <cmath>

namespace test_curve_decoders_cpp {

using namespace Ovra::ReplayCodec;
using namespace replay_codec_test;

namespace {

// One table row, holding the JSON payload and whether decoding it should succeed; both
// parameterized suites below use it.
struct Case
{
    const char* json;
    bool ok;
};

class Pcurve : public ::testing::TestWithParam<Case>
{
};

// The handle starts as a line, so the test can see a failed decode null it and a good decode leave
// a curve.
TEST_P(Pcurve, DecodesOrRejects)
{
    Handle(Geom2d_Curve) curve = new Geom2d_Line(gp_Pnt2d(0, 0), gp_Dir2d(1, 0));
    EXPECT_EQ(buildPcurveFromPayload(JsonMap(GetParam().json), curve), GetParam().ok) << GetParam().json;
    EXPECT_EQ(curve.IsNull(), !GetParam().ok);
}

// Rules the table pins down: the kind is trimmed but case-sensitive; a line needs four values and
// two distinct points; a circle needs at least three values and a positive radius, and in the
// five-value form a zero X direction fails; an ellipse with major 1 below minor 2 fails while 2
// over 1 passes; a Bezier needs two points, and map points need both u and v; B-spline
// multiplicities must sum to poles + degree + 1, here 2 + 1 + 1 = 4, so 2 + 2 passes and 3 + 3
// fails.
INSTANTIATE_TEST_SUITE_P(
    Table, Pcurve,
    ::testing::Values(Case{R"({"kind":" circle ","analyticParameters":[1,2,5]})", true},
                      Case{R"({"kind":"Circle","analyticParameters":[1,2,5]})", false},
                      Case{R"({"kind":"","analyticParameters":[1,2,5]})", false},
                      Case{R"({"kind":"hyperbola","analyticParameters":[1,2,5,1,1]})", false},
                      Case{R"({"kind":"line","analyticParameters":[1,1,1,1]})", false},
                      Case{R"({"kind":"line","analyticParameters":[0,0,2]})", false},
                      Case{R"({"kind":"circle","analyticParameters":[1,2]})", false},
                      Case{R"({"kind":"circle","analyticParameters":[1,2,-5]})", false},
                      Case{R"({"kind":"circle","analyticParameters":[1,2,0,0,5]})", false},
                      Case{R"({"kind":"ellipse","analyticParameters":[0,0,1,2]})", false},
                      Case{R"({"kind":"ellipse","analyticParameters":[0,0,2,1]})", true},
                      Case{R"({"kind":"ellipse","analyticParameters":[0,0,0,1,3,2]})", true},
                      Case{R"({"kind":"bezier_curve","controlPoints":[[0,0]]})", false},
                      Case{R"({"kind":"bezier_curve","controlPoints":[[0,0],{"u":1}]})", false},
                      Case{R"({"kind":"bezier_curve","controlPoints":[[0,0],{"u":1,"v":2}]})", true},
                      Case{R"({"kind":"b_spline_curve","controlPoints":[[0,0],[1,1]],"knots":[],
                               "multiplicities":[2,2],"degree":1})", false},
                      Case{R"({"kind":"b_spline_curve","controlPoints":[[0,0],[1,1]],"knots":[0,1],
                               "multiplicities":[3,3],"degree":1})", false},
                      Case{R"({"kind":"b_spline_curve","controlPoints":[[0,0],[1,1]],"knots":[0,1],
                               "multiplicities":[2,2],"degree":1})", true}));

TEST(PcurveShapes, LineCircleAndEllipseLayouts)
{
    Handle(Geom2d_Curve) curve;
    // Four values are the two points; without a range the line starts at the first point and runs
    // by length, so parameter 2 lands on (2, 0).
    ASSERT_TRUE(buildPcurveFromPayload(JsonMap(R"({"kind":"line","analyticParameters":[0,0,2,0]})"), curve));
    EXPECT_TRUE(curve->Value(2.0).IsEqual(gp_Pnt2d(2.0, 0.0), 1e-12));
    EXPECT_TRUE(curve->Value(0.0).IsEqual(gp_Pnt2d(0.0, 0.0), 1e-12));

    // The points were taken at the ends of the range 1 .. 6: the line's origin lies one unit back.
    ASSERT_TRUE(buildPcurveFromPayload(
        JsonMap(R"({"kind":"line","analyticParameters":[0,1,0,6],"firstParameter":1,"lastParameter":6})"), curve));
    EXPECT_TRUE(curve->Value(1.0).IsEqual(gp_Pnt2d(0.0, 1.0), 1e-12));
    EXPECT_TRUE(curve->Value(6.0).IsEqual(gp_Pnt2d(0.0, 6.0), 1e-12));

    // Three values are the centre and the radius; the X axis defaults to (1, 0) and the circle
    // runs counter-clockwise.
    ASSERT_TRUE(buildPcurveFromPayload(JsonMap(R"({"kind":"circle","analyticParameters":[1,2,5]})"), curve));
    gp_Circ2d circle = Handle(Geom2d_Circle)::DownCast(curve)->Circ2d();
    EXPECT_TRUE(circle.Location().IsEqual(gp_Pnt2d(1, 2), 1e-12));
    EXPECT_DOUBLE_EQ(circle.Radius(), 5.0);
    EXPECT_TRUE(circle.XAxis().Direction().IsEqual(gp_Dir2d(1, 0), 1e-12));
    EXPECT_TRUE(circle.IsDirect());

    // Five values are the centre, the X direction and the radius, so here the X axis points along
    // (0, 1).
    ASSERT_TRUE(buildPcurveFromPayload(JsonMap(R"({"kind":"circle","analyticParameters":[1,2,0,1,5]})"), curve));
    EXPECT_TRUE(Handle(Geom2d_Circle)::DownCast(curve)->Circ2d().XAxis().Direction().IsEqual(gp_Dir2d(0, 1), 1e-12));

    // Four values: the short form, the fourth ignored.
    ASSERT_TRUE(buildPcurveFromPayload(JsonMap(R"({"kind":"circle","analyticParameters":[1,2,5,9]})"), curve));
    EXPECT_DOUBLE_EQ(Handle(Geom2d_Circle)::DownCast(curve)->Radius(), 5.0);
}

// Three poles need three weights: a list of two is not used and the curve stays non-rational,
// while three weights with a 2 among them make it rational.
TEST(PcurveShapes, WeightsOfAnotherLengthGiveANonRationalCurve)
{
    Handle(Geom2d_Curve) curve;
    ASSERT_TRUE(buildPcurveFromPayload(
        JsonMap(R"({"kind":"b_spline_curve","controlPoints":[[0,0],[1,1],[2,0]],"knots":[0,1],
                   "multiplicities":[3,3],"degree":2,"weights":[1,2]})"),
        curve));
    EXPECT_FALSE(Handle(Geom2d_BSplineCurve)::DownCast(curve)->IsRational());
    ASSERT_TRUE(buildPcurveFromPayload(
        JsonMap(R"({"kind":"b_spline_curve","controlPoints":[[0,0],[1,1],[2,0]],"knots":[0,1],
                   "multiplicities":[3,3],"degree":2,"weights":[1,2,1]})"),
        curve));
    EXPECT_TRUE(Handle(Geom2d_BSplineCurve)::DownCast(curve)->IsRational());
}

// With no degree given the decoder uses 3; four poles with multiplicities 4 and 4 fit the clamped
// form, since 4 + 4 = 4 + 3 + 1.
TEST(BSplineCurves, DegreeDefaultsToThreeAndPeriodicKnotsGiveAPeriodicCurve)
{
    Handle(Geom_Curve) curve;
    ASSERT_TRUE(buildBasisCurveFromPayload(
        JsonMap(R"({"kind":"b_spline_curve","controlPoints":[[0,0,0],[1,1,0],[2,1,0],[3,0,0]],
                   "knots":[0,1],"multiplicities":[4,4]})"),
        curve));
    EXPECT_EQ(Handle(Geom_BSplineCurve)::DownCast(curve)->Degree(), 3);
    EXPECT_FALSE(curve->IsPeriodic());

    // Four poles, degree 3, knots 0..4 each once: only the periodic form fits.
    ASSERT_TRUE(buildBasisCurveFromPayload(
        JsonMap(R"({"kind":"b_spline_curve","controlPoints":[[1,0,0],[0,1,0],[-1,0,0],[0,-1,0]],
                   "knots":[0,1,2,3,4],"multiplicities":[1,1,1,1,1],"degree":3})"),
        curve));
    // Worked: the clamped form would need 4 + 3 + 1 = 8 multiplicities but has 5, while the
    // periodic form needs the sum less the last, 5 - 1 = 4, which equals the pole count.
    EXPECT_TRUE(curve->IsPeriodic());
}

// Ten values are the centre, the normal, the X direction and the radius; equal first and last
// parameters count as no range, so the circle stays whole.
TEST(BasisCurves, TrimmedOnlyWhenTheRangeIsGiven)
{
    const char* circle = R"({"kind":"circle","analyticParameters":[0,0,0, 0,0,1, 1,0,0, 2])";
    Handle(Geom_Curve) curve;
    ASSERT_TRUE(buildBasisCurveFromPayload(JsonMap(std::string(circle) + "}"), curve));
    EXPECT_TRUE(curve->IsKind(STANDARD_TYPE(Geom_Circle)));
    ASSERT_TRUE(buildBasisCurveFromPayload(JsonMap(std::string(circle) + R"(,"firstParameter":1,"lastParameter":1})"),
                                           curve));
    EXPECT_TRUE(curve->IsKind(STANDARD_TYPE(Geom_Circle)));
    ASSERT_TRUE(buildBasisCurveFromPayload(
        JsonMap(std::string(circle) + R"(,"firstParameter":0,"lastParameter":1.5707963267948966})"), curve));
    ASSERT_TRUE(curve->IsKind(STANDARD_TYPE(Geom_TrimmedCurve)));
    // A quarter turn from X at radius 2 ends at (0, 2, 0).
    EXPECT_TRUE(curve->Value(curve->LastParameter()).IsEqual(gp_Pnt(0, 2, 0), 1e-12));

    // A normal and X direction that are parallel, and a trim outside a Bezier's range.
    EXPECT_FALSE(buildBasisCurveFromPayload(
        JsonMap(R"({"kind":"circle","analyticParameters":[0,0,0, 0,0,1, 0,0,2, 2]})"), curve));
    // The failure also nulls the handle that held the trimmed circle.
    EXPECT_TRUE(curve.IsNull());
    // A Bezier is defined on 0 .. 1, so the range 2 .. 3 is refused.
    EXPECT_FALSE(buildBasisCurveFromPayload(
        JsonMap(R"({"kind":"bezier_curve","controlPoints":[[0,0,0],[1,0,0]],"firstParameter":2,"lastParameter":3})"),
        curve));
}

TEST(EdgeCurves, LayoutsOfTheEdgeDecoder)
{
    TopoDS_Edge edge;
    // Ten values: the short form, radius a6 and range a7 .. a8.
    ASSERT_TRUE(buildCurve3dFromPayload(
        JsonMap(R"({"kind":"circle","analyticParameters":[0,0,0, 0,0,1, 3, 0,1.5707963267948966, 99]})"), edge));
    BRepAdaptor_Curve adaptor(edge);
    EXPECT_DOUBLE_EQ(adaptor.Circle().Radius(), 3.0);
    // The last parameter is a8 = π/2, so the tenth value, 99, plays no part.
    EXPECT_NEAR(adaptor.LastParameter(), M_PI / 2.0, 1e-12);

    // Twelve values with a zero X direction: the kernel's own X direction, radius a9.
    ASSERT_TRUE(buildCurve3dFromPayload(
        JsonMap(R"({"kind":"circle","analyticParameters":[0,0,0, 0,0,1, 0,0,0, 4, 0,1]})"), edge));
    // The radius of 4 comes after the zero X direction held in a6 .. a8.
    EXPECT_DOUBLE_EQ(BRepAdaptor_Curve(edge).Circle().Radius(), 4.0);

    // Both points of the line are (1, 1, 1), so no edge is made and the edge is left null.
    EXPECT_FALSE(buildCurve3dFromPayload(JsonMap(R"({"kind":"line","analyticParameters":[1,1,1,1,1,1]})"), edge));
    EXPECT_TRUE(edge.IsNull());
    // Major 1 below minor 2 fails here as it does for p-curves.
    EXPECT_FALSE(buildCurve3dFromPayload(
        JsonMap(R"({"kind":"ellipse","analyticParameters":[0,0,0, 0,0,1, 1,2, 0,1]})"), edge));
    // A zero normal fails.
    EXPECT_FALSE(buildCurve3dFromPayload(
        JsonMap(R"({"kind":"circle","analyticParameters":[0,0,0, 0,0,0, 3, 0,1]})"), edge));
    // A single control point of two coordinates is refused.
    EXPECT_FALSE(buildCurve3dFromPayload(JsonMap(R"({"kind":"bezier_curve","controlPoints":[[0,0]]})"), edge));
}

// Without a range the edge spans the Bezier's whole 0 .. 1; a given range trims the edge to it,
// and a first parameter equal to the last counts as no range, giving 0 .. 1 again.
TEST(EdgeCurves, SplineEdgesSpanTheirRangeWhenOneIsGiven)
{
    const std::string bezier = R"({"kind":"bezier_curve","controlPoints":[[0,0,0],[1,2,0],[2,0,0]])";
    TopoDS_Edge edge;
    ASSERT_TRUE(buildCurve3dFromPayload(JsonMap(bezier + "}"), edge));
    double first = 0.0;
    double last = 0.0;
    BRep_Tool::Range(edge, first, last);
    EXPECT_DOUBLE_EQ(first, 0.0);
    EXPECT_DOUBLE_EQ(last, 1.0);
    // A piece of a curve split by a Boolean.
    ASSERT_TRUE(buildCurve3dFromPayload(JsonMap(bezier + R"(,"firstParameter":0.25,"lastParameter":0.5})"), edge));
    BRep_Tool::Range(edge, first, last);
    EXPECT_DOUBLE_EQ(first, 0.25);
    EXPECT_DOUBLE_EQ(last, 0.5);
    ASSERT_TRUE(buildCurve3dFromPayload(JsonMap(bezier + R"(,"firstParameter":0.5,"lastParameter":0.5})"), edge));
    BRep_Tool::Range(edge, first, last);
    EXPECT_DOUBLE_EQ(last, 1.0);
}

class Surface : public ::testing::TestWithParam<Case>
{
};

TEST_P(Surface, DecodesOrRejects)
{
    // The handle starts as a plane, so the test sees a failed decode null it.
    Handle(Geom_Surface) surface = new Geom_Plane(gp_Pln());
    EXPECT_EQ(buildSurfaceFromPayload(JsonMap(GetParam().json), surface), GetParam().ok) << GetParam().json;
    EXPECT_EQ(surface.IsNull(), !GetParam().ok);
}

// Rules in the table: the kind is trimmed but case-sensitive; a plane needs six values and a
// non-zero normal; negative radii fail; a cylinder X direction parallel to its axis fails; an
// extrusion needs a basis curve, and a revolution needs a non-zero axis; a B-spline grid needs
// rows × cols points, non-empty knots and multiplicities that fit the degree, 2 + 2 = 2 + 1 + 1
// for degree 1; a 2e9 × 2e9 grid with one point is refused; a map point needs z; unknown kinds
// fail.
INSTANTIATE_TEST_SUITE_P(
    Table, Surface,
    ::testing::Values(Case{R"({"kind":" plane ","analyticParameters":[0,0,0,0,0,1]})", true},
                      Case{R"({"kind":"Plane","analyticParameters":[0,0,0,0,0,1]})", false},
                      Case{R"({"kind":"plane","analyticParameters":[0,0,0,0,0,0]})", false},
                      Case{R"({"kind":"plane","analyticParameters":[0,0,0,0,0]})", false},
                      Case{R"({"kind":"cylinder_surface","analyticParameters":[0,0,0,0,0,1,-1]})", false},
                      Case{R"({"kind":"cylinder_surface","analyticParameters":[0,0,0,0,0,1,0,0,1,2]})", false},
                      Case{R"({"kind":"sphere","analyticParameters":[0,0,0,0,0,1,0,0,0,2]})", false},
                      Case{R"({"kind":"sphere","analyticParameters":[0,0,0,0,0,0,2]})", false},
                      Case{R"({"kind":"torus_surface","analyticParameters":[0,0,0,0,0,1,1,-2]})", false},
                      Case{R"({"kind":"surface_of_extrusion","analyticParameters":[0,0,1]})", false},
                      Case{R"({"kind":"surface_of_extrusion","analyticParameters":[0,0,1],
                               "basisCurve":{"kind":"line","analyticParameters":[0,0,0,1,0,0]}})", true},
                      Case{R"({"kind":"surface_of_revolution","analyticParameters":[0,0,0,0,0,0],
                               "basisCurve":{"kind":"line","analyticParameters":[1,0,0,1,0,1]}})", false},
                      Case{R"({"kind":"b_spline_surface","poleRows":2,"poleCols":2,
                               "controlPoints":[[0,0,0],[0,1,0],[1,0,0]],"uKnots":[0,1],"vKnots":[0,1],
                               "uMultiplicities":[2,2],"vMultiplicities":[2,2]})", false},
                      Case{R"({"kind":"b_spline_surface","poleRows":2,"poleCols":2,
                               "controlPoints":[[0,0,0],[0,1,0],[1,0,0],[1,1,0]],"uKnots":[0,1],"vKnots":[0,1],
                               "uMultiplicities":[3,3],"vMultiplicities":[2,2],"degreeU":1,"degreeV":1})", false},
                      Case{R"({"kind":"b_spline_surface","poleRows":2,"poleCols":2,
                               "controlPoints":[[0,0,0],[0,1,0],[1,0,0],[1,1,0]],"uKnots":[],"vKnots":[0,1],
                               "uMultiplicities":[2,2],"vMultiplicities":[2,2],"degreeU":1,"degreeV":1})", false},
                      Case{R"({"kind":"bezier_surface","poleRows":2000000000,"poleCols":2000000000,
                               "controlPoints":[[0,0,0]]})", false},
                      Case{R"({"kind":"bezier_surface","poleRows":2,"poleCols":2,
                               "controlPoints":[[0,0,0],[0,1,0],[1,0,0],{"x":1,"y":1}]})", false},
                      Case{R"({"kind":"other_surface","analyticParameters":[0,0,0,0,0,1]})", false}));

TEST(SurfaceShapes, LayoutsOfTheAnalyticKinds)
{
    Handle(Geom_Surface) surface;
    // Nine values are accepted for a plane, and the location is taken from the first three.
    ASSERT_TRUE(buildSurfaceFromPayload(JsonMap(R"({"kind":"plane","analyticParameters":[1,2,3,0,0,1,7,7,7]})"),
                                        surface));
    EXPECT_TRUE(Handle(Geom_Plane)::DownCast(surface)->Location().IsEqual(gp_Pnt(1, 2, 3), 1e-12));

    // Ten values with a zero X direction still decode, with the radius coming from a9.
    ASSERT_TRUE(buildSurfaceFromPayload(
        JsonMap(R"({"kind":"cylinder_surface","analyticParameters":[0,0,0,0,0,1,0,0,0,4]})"), surface));
    EXPECT_DOUBLE_EQ(Handle(Geom_CylindricalSurface)::DownCast(surface)->Radius(), 4.0);

    // Cone values are the location, the axis, the reference radius a6 and the semi-angle a7 in
    // radians; 0.5 lies within a right angle.
    ASSERT_TRUE(buildSurfaceFromPayload(
        JsonMap(R"({"kind":"cone_surface","analyticParameters":[0,0,0,0,0,1,2,0.5]})"), surface));
    EXPECT_DOUBLE_EQ(Handle(Geom_ConicalSurface)::DownCast(surface)->RefRadius(), 2.0);
    EXPECT_DOUBLE_EQ(Handle(Geom_ConicalSurface)::DownCast(surface)->SemiAngle(), 0.5);
    // Swapped, the radius reads as a semi-angle beyond a right angle.
    EXPECT_FALSE(buildSurfaceFromPayload(
        JsonMap(R"({"kind":"cone_surface","analyticParameters":[0,0,0,0,0,1,0.5,2]})"), surface));

    // Four values are the centre and the radius, with the axis along +Z.
    ASSERT_TRUE(buildSurfaceFromPayload(JsonMap(R"({"kind":"sphere","analyticParameters":[1,1,1,3]})"), surface));
    EXPECT_TRUE(Handle(Geom_SphericalSurface)::DownCast(surface)->Axis().Direction().IsEqual(gp_Dir(0, 0, 1), 1e-12));
    EXPECT_DOUBLE_EQ(Handle(Geom_SphericalSurface)::DownCast(surface)->Radius(), 3.0);

    // Eleven values are the location, the axis and the X direction, then the major radius 9 and
    // the minor radius 2.
    ASSERT_TRUE(buildSurfaceFromPayload(
        JsonMap(R"({"kind":"torus_surface","analyticParameters":[0,0,0,0,0,1,1,0,0,9,2]})"), surface));
    EXPECT_DOUBLE_EQ(Handle(Geom_ToroidalSurface)::DownCast(surface)->MajorRadius(), 9.0);
    EXPECT_DOUBLE_EQ(Handle(Geom_ToroidalSurface)::DownCast(surface)->MinorRadius(), 2.0);
}

// The grid is read from the first 4 × 4 = 16 points, so the seventeenth, (9, 9, 9), is not used;
// three weights for sixteen poles leave the surface non-rational, and with no degree given both
// degrees come out as 3.
TEST(SurfaceShapes, GridKindsUseTheFirstRowsTimesColsPoints)
{
    Handle(Geom_Surface) surface;
    ASSERT_TRUE(buildSurfaceFromPayload(
        JsonMap(R"({"kind":"b_spline_surface","poleRows":4,"poleCols":4,"controlPoints":[
            [0,0,0],[0,1,0],[0,2,0],[0,3,0],[1,0,0],[1,1,1],[1,2,1],[1,3,0],
            [2,0,0],[2,1,1],[2,2,1],[2,3,0],[3,0,0],[3,1,0],[3,2,0],[3,3,0],[9,9,9]],
            "uKnots":[0,1],"vKnots":[0,1],"uMultiplicities":[4,4],"vMultiplicities":[4,4],
            "weights":[1,1,1]})"),
        surface));
    const Handle(Geom_BSplineSurface) bspline = Handle(Geom_BSplineSurface)::DownCast(surface);
    EXPECT_EQ(bspline->UDegree(), 3);
    EXPECT_EQ(bspline->VDegree(), 3);
    EXPECT_FALSE(bspline->IsURational());
    // Pole (2, 3) is row 2, column 3, at index (2 - 1) · 4 + (3 - 1) = 6 from zero in the list,
    // the point (1, 2, 1).
    EXPECT_TRUE(bspline->Pole(2, 3).IsEqual(gp_Pnt(1, 2, 1), 1e-12));

    ASSERT_TRUE(buildSurfaceFromPayload(
        JsonMap(R"({"kind":"bezier_surface","poleRows":2,"poleCols":2,
                   "controlPoints":[[0,0,0],[0,1,0],[1,0,0],[1,1,0]],"weights":[1,2,2,1]})"),
        surface));
    // Four weights for four poles, with values other than 1, make the Bezier rational.
    EXPECT_TRUE(Handle(Geom_BezierSurface)::DownCast(surface)->IsURational());
}

TEST(PayloadValues, PointsUvsAndBoxes)
{
    gp_Pnt p;
    // A point needs three numbers: a map with only x and y fails, a list of four uses the first
    // three, and a list of two fails.
    EXPECT_FALSE(variantToPoint(JsonMap(R"({"p":{"x":1,"y":2}})").value("p"), p));
    EXPECT_TRUE(variantToPoint(JsonMap(R"({"p":[1,2,3,4]})").value("p"), p));
    EXPECT_TRUE(p.IsEqual(gp_Pnt(1, 2, 3), 0.0));
    EXPECT_FALSE(variantToPoint(JsonMap(R"({"p":[1,2]})").value("p"), p));
    gp_Pnt2d uv;
    // A UV point may be a map with u and v, but u alone fails.
    EXPECT_TRUE(variantToUv(JsonMap(R"({"p":{"u":1,"v":2}})").value("p"), uv));
    EXPECT_TRUE(uv.IsEqual(gp_Pnt2d(1, 2), 0.0));
    EXPECT_FALSE(variantToUv(JsonMap(R"({"p":{"u":1}})").value("p"), uv));

    double a = 0, b = 0, c = 0, d = 0;
    // An empty map gives no box, and a uMin equal to uMax is refused.
    EXPECT_FALSE(readUvBox(QVariantMap(), a, b, c, d));
    EXPECT_TRUE(readUvBox(JsonMap(R"({"uMin":0,"uMax":1,"vMin":0,"vMax":1})"), a, b, c, d));
    EXPECT_FALSE(readUvBox(JsonMap(R"({"uMin":1,"uMax":1,"vMin":0,"vMax":1})"), a, b, c, d));

    gp_Pnt s;
    gp_Pnt e;
    // Both has-flags must be set, so a start flag alone fails even with both points present; the
    // end point may be a list or an x, y, z map.
    EXPECT_FALSE(readEdgeEndPoints(
        JsonMap(R"({"hasStartVertexPoint":true,"startVertexPoint":[0,0,0],"endVertexPoint":[1,1,1]})"), s, e));
    EXPECT_TRUE(readEdgeEndPoints(JsonMap(R"({"hasStartVertexPoint":true,"hasEndVertexPoint":true,
        "startVertexPoint":[0,0,0],"endVertexPoint":{"x":1,"y":1,"z":1}})"), s, e));
    EXPECT_TRUE(e.IsEqual(gp_Pnt(1, 1, 1), 0.0));
}

} // namespace

} // namespace test_curve_decoders_cpp
