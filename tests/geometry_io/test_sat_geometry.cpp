// Geometry records become faces on whole surfaces and edges on whole curves.
#include "OvraGeometryConverter.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRep_Tool.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Circ.hxx>
#include <gp_Cone.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Elips.hxx>
#include <gp_Lin.hxx>
#include <gp_Pln.hxx>
#include <gp_Sphere.hxx>
#include <gp_Torus.hxx>

#include <gtest/gtest.h>

#include <climits>
#include <functional>

namespace test_sat_geometry_cpp {

using ovra::OvraGeometryConverter;

namespace {

using Builder = TopoDS_Shape (OvraGeometryConverter::*)(const std::string&, std::size_t&);

// Calls the chosen builder through its member pointer, always starting at position 0, so the
// record must begin with its type word; the end position it leaves is dropped.
TopoDS_Shape build(OvraGeometryConverter& converter, Builder builder, const std::string& record)
{
    std::size_t pos = 0;
    return (converter.*builder)(record, pos);
}

BRepAdaptor_Surface surfaceOf(const TopoDS_Shape& shape)
{
    return BRepAdaptor_Surface(TopoDS::Face(shape));
}

BRepAdaptor_Curve curveOf(const TopoDS_Shape& shape)
{
    return BRepAdaptor_Curve(TopoDS::Edge(shape));
}

// Directions are compared to within 1e-12 radians of angle.
bool sameDir(const gp_Dir& a, const gp_Dir& b)
{
    return a.IsEqual(b, 1e-12);
}

// One table row: a record's text, the builder to run on it, and the check to apply.
struct BuilderCase
{
    const char* record;
    Builder builder;
    // Checks the shape; empty when the record gives a null shape.
    std::function<void(const TopoDS_Shape&)> check;
};

} // namespace

TEST(SatGeometry, BuildersMakeTheRecordsShapeOrNothing)
{
    // The cases with an empty check must be refused: a zero normal, too few numbers, a missing $
    // id, a negative radius, a semi-angle of 0 or π/2, a minor radius above the major, and spline
    // counts out of range.
    const BuilderCase cases[] = {
        {"plane-surface $4 0 0 0 0 0 1 #", &OvraGeometryConverter::buildPlaneSurface,
         [](const TopoDS_Shape& s) {
             // With the normal along Z, the plane's X axis is X itself.
             const gp_Pln plane = surfaceOf(s).Plane();
             EXPECT_TRUE(sameDir(plane.Axis().Direction(), gp::DZ()));
             EXPECT_TRUE(sameDir(plane.XAxis().Direction(), gp::DX()));
         }},
        // A normal along the X reference: OpenCASCADE picks the X direction.
        {"plane-surface $4 1 2 3 1 0 0 #", &OvraGeometryConverter::buildPlaneSurface,
         [](const TopoDS_Shape& s) {
             const gp_Pln plane = surfaceOf(s).Plane();
             EXPECT_TRUE(sameDir(plane.Axis().Direction(), gp::DX()));
             EXPECT_TRUE(plane.Location().IsEqual(gp_Pnt(1, 2, 3), 0.0));
             EXPECT_NEAR(plane.XAxis().Direction().Dot(gp::DX()), 0.0, 1e-12);
         }},
        {"plane-surface $4 0 0 0 -1 0 0 #", &OvraGeometryConverter::buildPlaneSurface,
         [](const TopoDS_Shape& s) { EXPECT_TRUE(sameDir(surfaceOf(s).Plane().Axis().Direction(), -gp::DX())); }},
        {"plane-surface $4 0 0 0 0 0 0 #", &OvraGeometryConverter::buildPlaneSurface, {}},
        {"plane-surface $4 0 0 0 0 0 #", &OvraGeometryConverter::buildPlaneSurface, {}},
        {"plane-surface 0 0 0 0 0 1 #", &OvraGeometryConverter::buildPlaneSurface, {}},
        {"cylinder-surface $5 1 2 3 0 0 2 4 #", &OvraGeometryConverter::buildCylinderSurface,
         [](const TopoDS_Shape& s) {
             const gp_Cylinder cylinder = surfaceOf(s).Cylinder();
             EXPECT_DOUBLE_EQ(cylinder.Radius(), 4.0);
             // The file's axis (0, 0, 2) has length 2 and comes out normalised to Z.
             EXPECT_TRUE(sameDir(cylinder.Axis().Direction(), gp::DZ()));
             EXPECT_TRUE(sameDir(cylinder.XAxis().Direction(), gp::DX()));
         }},
        {"cylinder-surface $5 0 0 0 1 0 0 4 #", &OvraGeometryConverter::buildCylinderSurface,
         [](const TopoDS_Shape& s) { EXPECT_TRUE(sameDir(surfaceOf(s).Cylinder().Axis().Direction(), gp::DX())); }},
        {"cylinder-surface $5 0 0 0 0 0 1 -4 #", &OvraGeometryConverter::buildCylinderSurface, {}},
        {"cone-surface $7 0 0 0 0 0 1 0.5 2 #", &OvraGeometryConverter::buildConeSurface,
         [](const TopoDS_Shape& s) {
             const gp_Cone cone = surfaceOf(s).Cone();
             // The semi-angle is in radians and the reference radius is the last number: 0.5 and
             // 2.
             EXPECT_DOUBLE_EQ(cone.SemiAngle(), 0.5);
             EXPECT_DOUBLE_EQ(cone.RefRadius(), 2.0);
         }},
        {"cone-surface $7 0 0 0 0 0 1 0 1 #", &OvraGeometryConverter::buildConeSurface, {}},
        {"cone-surface $7 0 0 0 0 0 1 1.5707963267948966 1 #", &OvraGeometryConverter::buildConeSurface, {}},
        {"cone-surface $7 0 0 0 0 0 1 0.5 #", &OvraGeometryConverter::buildConeSurface, {}},
        // Leading references and "I" marks are passed over.
        {"sphere-surface $8 $-1 1 2 3 4 I I #", &OvraGeometryConverter::buildSphereSurface,
         [](const TopoDS_Shape& s) {
             const gp_Sphere sphere = surfaceOf(s).Sphere();
             EXPECT_DOUBLE_EQ(sphere.Radius(), 4.0);
             EXPECT_TRUE(sphere.Location().IsEqual(gp_Pnt(1, 2, 3), 0.0));
             // The record gives no axis, so the sphere keeps Z as its axis.
             EXPECT_TRUE(sameDir(sphere.Position().Direction(), gp::DZ()));
         }},
        {"sphere-surface $8 1 2 3 -4 #", &OvraGeometryConverter::buildSphereSurface, {}},
        {"torus-surface $9 0 0 0 0 0 1 5 1 #", &OvraGeometryConverter::buildTorusSurface,
         [](const TopoDS_Shape& s) {
             const gp_Torus torus = surfaceOf(s).Torus();
             // Major radius 5 is read before minor radius 1; the case after with minor -1 is
             // refused.
             EXPECT_DOUBLE_EQ(torus.MajorRadius(), 5.0);
             EXPECT_DOUBLE_EQ(torus.MinorRadius(), 1.0);
         }},
        {"torus-surface $9 0 0 0 1 0 0 5 1 #", &OvraGeometryConverter::buildTorusSurface,
         [](const TopoDS_Shape& s) { EXPECT_TRUE(sameDir(surfaceOf(s).Torus().Axis().Direction(), gp::DX())); }},
        {"torus-surface $9 0 0 0 0 0 1 5 -1 #", &OvraGeometryConverter::buildTorusSurface, {}},
        {"straight-curve $30 0 0 0 2 0 0 #", &OvraGeometryConverter::buildStraightCurve,
         [](const TopoDS_Shape& s) {
             const BRepAdaptor_Curve curve = curveOf(s);
             // The record's direction (2, 0, 0) is normalised to X.
             EXPECT_TRUE(sameDir(curve.Line().Direction(), gp::DX()));
             // The edge is the whole line, not the segment up to the second point, so its range is
             // infinite.
             EXPECT_TRUE(Precision::IsInfinite(curve.LastParameter()));
         }},
        {"straight-curve $30 0 0 0 0 0 0 #", &OvraGeometryConverter::buildStraightCurve, {}},
        // A normal along the Z reference: OpenCASCADE picks the X direction.
        {"circle-curve $5 0 0 0 0 0 1 2 #", &OvraGeometryConverter::buildCircleCurve,
         [](const TopoDS_Shape& s) {
             const gp_Circ circle = curveOf(s).Circle();
             EXPECT_DOUBLE_EQ(circle.Radius(), 2.0);
             EXPECT_TRUE(sameDir(circle.Axis().Direction(), gp::DZ()));
         }},
        {"circle-curve $5 0 0 0 1 0 0 2 #", &OvraGeometryConverter::buildCircleCurve,
         [](const TopoDS_Shape& s) {
             const gp_Circ circle = curveOf(s).Circle();
             EXPECT_TRUE(sameDir(circle.Axis().Direction(), gp::DX()));
             // With the normal along X, the reference that OpenCASCADE chooses puts the circle's X
             // axis on Z.
             EXPECT_TRUE(sameDir(circle.XAxis().Direction(), gp::DZ()));
             // The range is one full period, so the edge is the whole circle.
             EXPECT_NEAR(curveOf(s).LastParameter() - curveOf(s).FirstParameter(), 2 * M_PI, 1e-12);
         }},
        {"circle-curve $5 0 0 0 1 0 0 -2 #", &OvraGeometryConverter::buildCircleCurve, {}},
        {"ellipse-curve $6 0 0 0 0 1 0 3 1 #", &OvraGeometryConverter::buildEllipseCurve,
         [](const TopoDS_Shape& s) {
             const gp_Elips ellipse = curveOf(s).Ellipse();
             EXPECT_TRUE(sameDir(ellipse.Axis().Direction(), gp::DY()));
             // With the normal along Y, the ellipse's X axis comes out as -X.
             EXPECT_TRUE(sameDir(ellipse.XAxis().Direction(), -gp::DX()));
             // The major radius comes first; the case after, with 1 then 3, puts the minor above
             // the major and is refused.
             EXPECT_DOUBLE_EQ(ellipse.MajorRadius(), 3.0);
             EXPECT_DOUBLE_EQ(ellipse.MinorRadius(), 1.0);
         }},
        // A normal along Z turns into a zero X reference: OpenCASCADE picks the X direction.
        {"ellipse-curve $6 0 0 0 0 0 1 3 1 #", &OvraGeometryConverter::buildEllipseCurve,
         [](const TopoDS_Shape& s) { EXPECT_TRUE(sameDir(curveOf(s).Ellipse().Axis().Direction(), gp::DZ())); }},
        {"ellipse-curve $6 0 0 0 0 1 0 1 3 #", &OvraGeometryConverter::buildEllipseCurve, {}},
        // Numbers beyond those a builder uses are ignored.
        {"circle-curve $5 0 0 0 1 0 0 2 7 8 9 I #", &OvraGeometryConverter::buildCircleCurve,
         [](const TopoDS_Shape& s) { EXPECT_DOUBLE_EQ(curveOf(s).Circle().Radius(), 2.0); }},
        {"spline-curve $9 1 4 2 0 1 2 3 0 0 0 1 0 0 #", &OvraGeometryConverter::buildSplineCurve,
         [](const TopoDS_Shape& s) {
             const BRepAdaptor_Curve curve = curveOf(s);
             // Record "1 4 2 0 1 2 3 ..." is read as degree 1, 4 knots 0 1 2 3 and 2 poles (0,0,0)
             // and (1,0,0); 2 poles + degree 1 + 1 = 4 knot slots.
             EXPECT_EQ(curve.Degree(), 1);
             // The ends of the range must map to the first and last poles.
             EXPECT_TRUE(curve.Value(curve.FirstParameter()).IsEqual(gp_Pnt(0, 0, 0), 1e-12));
             EXPECT_TRUE(curve.Value(curve.LastParameter()).IsEqual(gp_Pnt(1, 0, 0), 1e-12));
         }},
        // Every knot has multiplicity 1, so a repeated knot value is refused.
        {"spline-curve $9 1 4 2 0 0 1 1 0 0 0 1 0 0 #", &OvraGeometryConverter::buildSplineCurve, {}},
        {"spline-curve $9 1 4 #", &OvraGeometryConverter::buildSplineCurve, {}},
        {"spline-curve $9 0 4 2 0 1 2 3 0 0 0 1 0 0 #", &OvraGeometryConverter::buildSplineCurve, {}},
        {"spline-curve $9 99 4 2 0 1 2 3 0 0 0 1 0 0 #", &OvraGeometryConverter::buildSplineCurve, {}},
        {"spline-curve $9 -1 4 2 0 1 2 3 0 0 0 1 0 0 #", &OvraGeometryConverter::buildSplineCurve, {}},
        {"spline-curve $9 1 1e10 2 0 1 2 3 0 0 0 1 0 0 #", &OvraGeometryConverter::buildSplineCurve, {}},
        {"spline-curve $9 1 4 2e300 0 1 2 3 0 0 0 1 0 0 #", &OvraGeometryConverter::buildSplineCurve, {}},
    };
    // A new converter for each case, so an id cached by one case cannot satisfy another case's
    // findShape check.
    for (const BuilderCase& c : cases) {
        OvraGeometryConverter converter;
        std::size_t pos = 0;
        int id = 0;
        // The header is parsed separately for the id; the record without $ gives no id, so only
        // its null shape is checked.
        const bool hasId = converter.parseGeometryHeader(c.record, pos, id);
        const TopoDS_Shape shape = build(converter, c.builder, c.record);
        // Labels every failure below with the record being tested.
        SCOPED_TRACE(c.record);
        // An empty check means refusal: the shape is null and nothing is cached under the record's
        // id.
        if (!c.check) {
            EXPECT_TRUE(shape.IsNull());
            if (hasId)
                EXPECT_TRUE(converter.findShape(id).IsNull());
            continue;
        }
        // Asserted so the check never runs on a null shape.
        ASSERT_FALSE(shape.IsNull());
        c.check(shape);
        // Cached under the record's id, and nothing is reported.
        EXPECT_TRUE(converter.findShape(id).IsSame(shape));
        EXPECT_EQ(converter.getErrorText(), "");
    }
}

TEST(SatGeometry, SplineCountsTakeOnlyTheNumbersPresent)
{
    // Each row is the text after a record's id: degree, knot count, pole count, then the knots,
    // then three coordinates per pole; the expected sizes show how many values were taken.
    const struct
    {
        const char* numbers;
        bool ok;
        int degree;
        std::size_t knots;
        std::size_t poles;
    } cases[] = {
        {"2 6 3 0 1 2 3 4 5 0 0 0 1 2 0 2 0 0 #", true, 2, 6, 3},
        // Counts larger than what follows take what is there.
        {"3 2000000000 2000000000 0 1 2 #", false, 3, 3, 0},
        {"3 2000000000 2000000000 0 1 2 3 4 5 #", false, 3, 6, 0},
        {"1 2 2000000000 0 1 0 0 0 1 0 0 2 #", true, 1, 2, 2},
        {"1.9 2.9 1.9 0 1 5 5 5 #", true, 1, 2, 1},
        {"1 0 1 1 2 3 #", false, 1, 0, 1},
        {"1 2 0 0 1 5 5 5 #", false, 1, 2, 0},
        {"-1 2 1 0 1 5 5 5 #", false, 0, 0, 0},
        {"1 2147483648 1 0 1 5 5 5 #", false, 0, 0, 0},
        {"1 2 #", false, 0, 0, 0},
    };
    // Row "1 2 2000000000 0 1 0 0 0 1 0 0 2" succeeds with 2 poles: the trailing lone "2" is not a
    // full point, and the huge count just stops where the numbers stop.
    for (const auto& c : cases) {
        OvraGeometryConverter converter;
        std::vector<gp_Pnt> poles;
        std::vector<double> knots;
        int degree = 0;
        std::size_t pos = 0;
        // parseSplineData is given only the numbers, without a type word or id, from position 0;
        // row "1.9 2.9 1.9" is read as degree 1, 2 knots and 1 pole, so fractional counts are cut
        // down.
        EXPECT_EQ(converter.parseSplineData(c.numbers, pos, poles, knots, degree), c.ok) << c.numbers;
        // Rows with degree 0 are checked only by their result; the rest must also have produced
        // these exact sizes, even when they fail.
        if (c.degree > 0) {
            EXPECT_EQ(degree, c.degree) << c.numbers;
            EXPECT_EQ(knots.size(), c.knots) << c.numbers;
            EXPECT_EQ(poles.size(), c.poles) << c.numbers;
        }
    }
}

// The cache is keyed by id alone, so a curve record can replace a face cached under the same id.
TEST(SatGeometry, ALaterRecordOfTheSameIdReplacesTheCachedShape)
{
    OvraGeometryConverter converter;
    const TopoDS_Shape first = build(converter, &OvraGeometryConverter::buildPlaneSurface, "plane-surface $4 0 0 0 0 0 1 #");
    const TopoDS_Shape second = build(converter, &OvraGeometryConverter::buildCircleCurve, "circle-curve $4 0 0 0 1 0 0 2 #");
    ASSERT_FALSE(first.IsNull());
    ASSERT_FALSE(second.IsNull());
    // IsSame compares the underlying shape, so findShape returns the very shape built last.
    EXPECT_TRUE(converter.findShape(4).IsSame(second));
    // A refused record leaves the cached shape alone.
    EXPECT_TRUE(build(converter, &OvraGeometryConverter::buildCircleCurve, "circle-curve $4 0 0 0 1 0 0 -2 #").IsNull());
    EXPECT_TRUE(converter.findShape(4).IsSame(second));
}

} // namespace test_sat_geometry_cpp
