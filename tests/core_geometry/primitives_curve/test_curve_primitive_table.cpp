// Every curve and outline primitive through one table: creation (geometry, label layout,
// type code, registration), an edited parameter recomputed through the parametric registry,
// moves and turns that must survive the next rebuild, and an XML save and reopen after
// which each primitive still rebuilds from its stored parameters.

#include "CurvePrimitiveTestSupport.h"

#include "ArcShapeParaCreator.h"
#include "BSplineShapeParaCreator.h"
#include "BezierShapeParaCreator.h"
#include "CircleShapeParaCreator.h"
#include "EllipseShapeParaCreator.h"
#include "LineShapeParaCreator.h"
#include "OrthPolygonShapeParaCreator.h"
#include "RectangleShapeParaCreator.h"
#include "FeatureHistoryManager.h"
#include "FeatureReRegistration.h"
#include "ShapeBuilder.h"

#include "OvraTestSupport.h"

#include <TDF_Tool.hxx>
#include <TDataStd_Integer.hxx>
#include <TDataStd_Real.hxx>
#include <TDataXtd_Position.hxx>
#include <gp.hxx>
#include <TopLoc_Location.hxx>
#include <gp_Ax1.hxx>

#include <cmath>
#include <functional>

namespace test_curve_primitive_table_cpp {

using namespace curve_test;

namespace {

// Used both to turn degrees into radians and to build expected arc and circle lengths.
const double kPi = 3.14159265358979323846;

// One row per primitive: every test of the table reads its expectations and callbacks from the row
// chosen by the suite string.
struct CurveCase
{
    std::string suite;
    int typeCode = 0;
    std::string namePrefix; // the name is prefix + counter value 0 (fresh process)
    std::string featureType; // as the create command records it in the history
    // Builds the primitive in the current document and returns its label; the tests treat a null
    // label as a failed creation.
    std::function<TDF_Label()> create;
    // Names of the parameter children after the eight attribute children.
    std::vector<std::string> paramChildren;
    // Number of CtrlPt_n children under "ControlPoints" (point-list primitives only).
    int controlPoints = 0;
    // Expectations on the shape as created. They are checked again after an undo and after a
    // reopen, so they must hold for the unedited parameters.
    std::function<void(const TopoDS_Shape&)> checkCreated;
    // Writes a new parameter value the way an edit command does.
    std::function<void(TDF_Label&)> edit;
    // Expectations once the edit has been recomputed.
    std::function<void(const TopoDS_Shape&)> checkEdited;
    // Rebuild without the registry (the creator of the kind).
    std::function<bool(TDF_Label&)> rebuild;
    // A turn that the parameters can express.
    gp_Trsf keptTurn;
    // A transformation they cannot express (identity when every one can).
    gp_Trsf plainTurn;
    // Only rows with this set are instantiated for CurvePrimitivePlainTurn, whose test asserts it
    // first.
    bool hasPlainTurn = false;
};

// Rotates about the given axis; the angle is converted from degrees, so 90 gives π/2.
gp_Trsf Turn(const gp_Ax1& axis, double degrees)
{
    gp_Trsf t;
    t.SetRotation(axis, degrees * kPi / 180.0);
    return t;
}

gp_Trsf TurnZ(double degrees)
{
    return Turn(gp::OZ(), degrees);
}

gp_Trsf TurnX(double degrees)
{
    return Turn(gp::OX(), degrees);
}

// Writes a new Position on an existing named child, the way an edit would. Nothing is marked dirty
// here; RecomputeFeature does that.
void SetPoint(const TDF_Label& label, const std::string& name, const gp_Pnt& p)
{
    TDataXtd_Position::Set(ChildNamed(label, name), p);
}

// The index is the tag under "ControlPoints", counted from 1 as in CtrlPt_n. Standard_False means
// the label must already exist.
void SetControlPoint(const TDF_Label& label, int index, const gp_Pnt& p)
{
    const TDF_Label list = ChildNamed(label, "ControlPoints");
    TDataXtd_Position::Set(list.FindChild(index, Standard_False), p);
}

// Builds fresh rows on every call; CaseOf calls it once for each fixture.
std::vector<CurveCase> Cases()
{
    std::vector<CurveCase> cases;

    // The segment from (0,0,0) to (3,4,0) is 5 long; moving the end to (6,8,0) makes it 10.
    CurveCase line;
    line.suite = "Line";
    line.featureType = "Line";
    line.typeCode = 2;
    line.namePrefix = "Line";
    line.create = [] { return LineShapeParaCreator().CreateLine(gp_Pnt(0, 0, 0), gp_Pnt(3, 4, 0)); };
    line.paramChildren = {"Start Point", "End Point"};
    line.checkCreated = [](const TopoDS_Shape& s) { EXPECT_NEAR(LengthOf(s), 5.0, 1e-9); };
    line.edit = [](TDF_Label& l) { LineShapeParaCreator().SetShapeParameter(l, gp_Pnt(0, 0, 0), gp_Pnt(6, 8, 0)); };
    line.checkEdited = [](const TopoDS_Shape& s) { EXPECT_NEAR(LengthOf(s), 10.0, 1e-9); };
    line.rebuild = [](TDF_Label& l) { return LineShapeParaCreator().RebuildShape(l); };
    line.keptTurn = TurnX(37.0);
    cases.push_back(line);

    // The three points lie on the circle of radius 10 about the origin. The arc is the upper half:
    // 10π long, y from 0 to 10.
    CurveCase arc;
    arc.suite = "Arc";
    arc.featureType = "Arc";
    arc.typeCode = 5;
    arc.namePrefix = "Arc";
    arc.create = [] { return ArcShapeParaCreator().CreateArc(gp_Pnt(10, 0, 0), gp_Pnt(0, 10, 0), gp_Pnt(-10, 0, 0)); };
    arc.paramChildren = {"Start Point", "End Point", "Third Point"};
    arc.checkCreated = [](const TopoDS_Shape& s) {
        EXPECT_NEAR(LengthOf(s), 10.0 * kPi, 1e-7);
        ExpectBoxNear(BoxOf(s), {-10, 0, 0, 10, 10, 0});
    };
    // Ending at (0, -10, 0) instead: three quarters of the circle.
    arc.edit = [](TDF_Label& l) { SetPoint(l, "Third Point", gp_Pnt(0, -10, 0)); };
    arc.checkEdited = [](const TopoDS_Shape& s) { EXPECT_NEAR(LengthOf(s), 15.0 * kPi, 1e-7); };
    arc.rebuild = [](TDF_Label& l) { return ArcShapeParaCreator().RebuildShape(l); };
    arc.keptTurn = TurnX(90.0);
    cases.push_back(arc);

    // The base point is (1, 2, 3) with sides 4 and 5: the perimeter is 2·(4+5) = 18 and the box
    // reaches (5, 7, 3). A length of 10 moves xmax to 11.
    CurveCase rect;
    rect.suite = "Rectangle";
    rect.featureType = "Rectangle";
    rect.typeCode = 3;
    rect.namePrefix = "RectangleFace";
    rect.create = [] { return RectangleShapeParaCreator().CreateRectangle(gp_Pnt(1, 2, 3), 4.0, 5.0); };
    rect.paramChildren = {"Base Point", "Length", "Width"};
    rect.checkCreated = [](const TopoDS_Shape& s) {
        EXPECT_NEAR(LengthOf(s), 18.0, 1e-9);
        ExpectBoxNear(BoxOf(s), {1, 2, 3, 5, 7, 3});
    };
    rect.edit = [](TDF_Label& l) { TDataStd_Real::Set(ChildNamed(l, "Length"), 10.0); };
    rect.checkEdited = [](const TopoDS_Shape& s) { ExpectBoxNear(BoxOf(s), {1, 2, 3, 11, 7, 3}); };
    rect.rebuild = [](TDF_Label& l) { return RectangleShapeParaCreator().RebuildShape(l); };
    rect.keptTurn = TurnZ(90.0);
    rect.plainTurn = TurnZ(30.0);
    rect.hasPlainTurn = true;
    cases.push_back(rect);

    // The base point is the centre and the end point a corner 10 away, so six sides of 10 give 60.
    // With four sides, the corners fall on the axes at distance 10: each side is 10√2, the
    // perimeter 40√2, and the box ±10.
    CurveCase polygon;
    polygon.suite = "Polygon";
    polygon.featureType = "Polygon";
    polygon.typeCode = 4;
    polygon.namePrefix = ""; // "Polygon", no number
    polygon.create = [] {
        return OrthPolygonShapeParaCreator().CreateOrthPolygon(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0), 6);
    };
    polygon.paramChildren = {"Base Point", "End Point", "Number Polygon"};
    polygon.checkCreated = [](const TopoDS_Shape& s) { EXPECT_NEAR(LengthOf(s), 60.0, 1e-9); };
    polygon.edit = [](TDF_Label& l) { TDataStd_Integer::Set(ChildNamed(l, "Number Polygon"), 4); };
    polygon.checkEdited = [](const TopoDS_Shape& s) {
        EXPECT_NEAR(LengthOf(s), 40.0 * std::sqrt(2.0), 1e-9);
        ExpectBoxNear(BoxOf(s), {-10, -10, 0, 10, 10, 0});
    };
    polygon.rebuild = [](TDF_Label& l) { return OrthPolygonShapeParaCreator().RebuildShape(l); };
    // A turn about a vertical axis keeps the polygon in its plane, while the tilt about X does
    // not.
    polygon.keptTurn = Turn(gp_Ax1(gp_Pnt(5, 5, 0), gp::DZ()), 25.0);
    polygon.plainTurn = TurnX(30.0);
    polygon.hasPlainTurn = true;
    cases.push_back(polygon);

    // Centre (1, 2, 3) and radius 5 give a length of 10π and a box of centre ± 5 in x and y at z
    // 3. A radius of 7 gives 14π.
    CurveCase circle;
    circle.suite = "Circle";
    circle.featureType = "Circle";
    circle.typeCode = 6;
    circle.namePrefix = "Circle";
    circle.create = [] { return CircleShapeParaCreator().CreateCircle(gp_Pnt(1, 2, 3), 5.0); };
    circle.paramChildren = {"Base Point", "Radius"};
    circle.checkCreated = [](const TopoDS_Shape& s) {
        EXPECT_NEAR(LengthOf(s), 10.0 * kPi, 1e-7);
        ExpectBoxNear(BoxOf(s), {-4, -3, 3, 6, 7, 3});
    };
    circle.edit = [](TDF_Label& l) { TDataStd_Real::Set(ChildNamed(l, "Radius"), 7.0); };
    circle.checkEdited = [](const TopoDS_Shape& s) { EXPECT_NEAR(LengthOf(s), 14.0 * kPi, 1e-7); };
    circle.rebuild = [](TDF_Label& l) { return CircleShapeParaCreator().RebuildShape(l); };
    circle.keptTurn = TurnZ(40.0);
    // A 90° turn about X stands the circle upright, off the horizontal plane its parameters
    // describe.
    circle.plainTurn = TurnX(90.0);
    circle.hasPlainTurn = true;
    cases.push_back(circle);

    // Radii 10 and 5 about the origin give a box of ±10 by ±5; a minor radius of 2 narrows it to
    // ±2.
    CurveCase ellipse;
    ellipse.suite = "Ellipse";
    ellipse.featureType = "Ellipse";
    ellipse.typeCode = 7;
    ellipse.namePrefix = "Ellipse";
    ellipse.create = [] { return EllipseShapeParaCreator().CreateEllipse(gp_Pnt(0, 0, 0), 10.0, 5.0); };
    ellipse.paramChildren = {"Base Point", "MajorRadius", "MinorRadius"};
    ellipse.checkCreated = [](const TopoDS_Shape& s) { ExpectBoxNear(BoxOf(s), {-10, -5, 0, 10, 5, 0}); };
    ellipse.edit = [](TDF_Label& l) { TDataStd_Real::Set(ChildNamed(l, "MinorRadius"), 2.0); };
    ellipse.checkEdited = [](const TopoDS_Shape& s) { ExpectBoxNear(BoxOf(s), {-10, -2, 0, 10, 2, 0}); };
    ellipse.rebuild = [](TDF_Label& l) { return EllipseShapeParaCreator().RebuildShape(l); };
    // A 180° turn about Z leaves the major axis on X, while 90° would put it on Y, which the
    // stored radii cannot express.
    ellipse.keptTurn = TurnZ(180.0);
    ellipse.plainTurn = TurnZ(90.0);
    ellipse.hasPlainTurn = true;
    cases.push_back(ellipse);

    // The curve passes through all four points. The check that (3, 5, 0) is more than 1 away makes
    // the later edit test meaningful.
    CurveCase bspline;
    bspline.suite = "BSpline";
    bspline.featureType = "BSpline";
    bspline.typeCode = 8;
    bspline.namePrefix = "BSpline";
    bspline.create = [] {
        return BSplineShapeParaCreator().CreateBSpline(
            {gp_Pnt(0, 0, 0), gp_Pnt(1, 1, 0), gp_Pnt(2, 0, 0), gp_Pnt(3, 1, 0)});
    };
    bspline.paramChildren = {"ControlPoints"};
    bspline.controlPoints = 4;
    bspline.checkCreated = [](const TopoDS_Shape& s) {
        for (const gp_Pnt& p : {gp_Pnt(0, 0, 0), gp_Pnt(1, 1, 0), gp_Pnt(2, 0, 0), gp_Pnt(3, 1, 0)})
            EXPECT_LT(DistanceTo(s, p), 1e-6);
        EXPECT_GT(DistanceTo(s, gp_Pnt(3, 5, 0)), 1.0);
    };
    bspline.edit = [](TDF_Label& l) { SetControlPoint(l, 4, gp_Pnt(3, 5, 0)); };
    bspline.checkEdited = [](const TopoDS_Shape& s) {
        for (const gp_Pnt& p : {gp_Pnt(0, 0, 0), gp_Pnt(1, 1, 0), gp_Pnt(2, 0, 0), gp_Pnt(3, 5, 0)})
            EXPECT_LT(DistanceTo(s, p), 1e-6);
    };
    bspline.rebuild = [](TDF_Label& l) { return BSplineShapeParaCreator().RebuildShape(l); };
    bspline.keptTurn = TurnX(60.0);
    cases.push_back(bspline);

    // With poles (0,0), (1,2) and (2,0), the peak at t = 0.5 is y = 1. Moving the middle pole to
    // (1, 4) raises the peak to y = 2.
    CurveCase bezier;
    bezier.suite = "Bezier";
    bezier.featureType = "Bezier";
    bezier.typeCode = 9;
    bezier.namePrefix = "Bezier";
    bezier.create = [] {
        return BezierShapeParaCreator().CreateBezier({gp_Pnt(0, 0, 0), gp_Pnt(1, 2, 0), gp_Pnt(2, 0, 0)});
    };
    bezier.paramChildren = {"ControlPoints"};
    bezier.controlPoints = 3;
    bezier.checkCreated = [](const TopoDS_Shape& s) { ExpectBoxNear(BoxOf(s), {0, 0, 0, 2, 1, 0}); };
    bezier.edit = [](TDF_Label& l) { SetControlPoint(l, 2, gp_Pnt(1, 4, 0)); };
    bezier.checkEdited = [](const TopoDS_Shape& s) { ExpectBoxNear(BoxOf(s), {0, 0, 0, 2, 2, 0}); };
    bezier.rebuild = [](TDF_Label& l) { return BezierShapeParaCreator().RebuildShape(l); };
    bezier.keptTurn = TurnX(45.0);
    cases.push_back(bezier);

    return cases;
}

// An unknown suite gives a default row whose empty std::function members throw
// std::bad_function_call if a test calls them.
CurveCase CaseOf(const std::string& suite)
{
    for (const CurveCase& c : Cases())
        if (c.suite == suite)
            return c;
    return CurveCase();
}

// m_case is filled in for each test from the instantiation's string parameter.
class CurvePrimitiveTable : public DocFixture, public ::testing::WithParamInterface<std::string>
{
protected:
    CurveCase m_case = CaseOf(GetParam());
};

// The name is the prefix plus counter value 0, or just "Polygon". The children are the eight
// attribute children in fixed order, then the row's parameter children.
TEST_P(CurvePrimitiveTable, CreateWritesLayoutAndRegisters)
{
    const TDF_Label label = m_case.create();
    ASSERT_FALSE(label.IsNull());
    m_case.checkCreated(ShapeOf(label));

    EXPECT_EQ(NameOf(label), m_case.namePrefix.empty() ? std::string("Polygon") : m_case.namePrefix + "0");
    EXPECT_EQ(TypeCodeOf(label), m_case.typeCode);
    std::vector<std::string> expected = {"Type",     "Visibility", "Transparent", "Color",
                                         "Material", "Enabled",    "Mesh Size",   "Display Mode"};
    expected.insert(expected.end(), m_case.paramChildren.begin(), m_case.paramChildren.end());
    EXPECT_EQ(ChildNames(label), expected);

    ParametricFeatureManager& registry = ParametricFeatureManager::GetInstance();
    EXPECT_TRUE(registry.IsRegistered(KeyOf(label)));

    if (m_case.controlPoints > 0) {
        const TDF_Label list = ChildNamed(label, "ControlPoints");
        std::vector<std::string> points;
        for (int i = 1; i <= m_case.controlPoints; ++i)
            points.push_back("CtrlPt_" + std::to_string(i));
        EXPECT_EQ(ChildNames(list), points);
    }
}

// The edit only writes a stored value, so the shape stays as created until the recompute. The
// recompute runs in a registry transaction that one undo reverts.
TEST_P(CurvePrimitiveTable, EditedParameterRebuildsThroughRegistry)
{
    TDF_Label label = m_case.create();
    ASSERT_FALSE(label.IsNull());
    m_case.edit(label);
    // Nothing moves before the recompute.
    m_case.checkCreated(ShapeOf(label));

    EXPECT_TRUE(RecomputeFeature(label));
    m_case.checkEdited(ShapeOf(label));
    // One undo step takes the recompute back.
    EXPECT_TRUE(ParametricFeatureManager::GetInstance().HasPendingParametricTransaction());
    ASSERT_TRUE(m_doc->Undo());
    m_case.checkCreated(ShapeOf(label));
}

// Moves and turns go through the shape builder as the move and rotate commands call it;
// scaling through its scale path (the creator's object transform).
void TransformWith(TDF_Label& label, const gp_Trsf& t, bool scale)
{
    // Scaling always takes the scale path. Any other form than a pure translation, such as a
    // rotation, goes to PerformRotate.
    if (scale) {
        EXPECT_TRUE(ShapeBuilder::PerformScale(label, t));
    } else if (t.Form() == gp_Translation) {
        EXPECT_TRUE(ShapeBuilder::PerformMove(label, t));
    } else {
        ShapeBuilder::PerformRotate(label, t);
    }
}

// A move by (1, 2, 3) shifts the box by exactly that. It keeps the type code, and the recompute
// gives the same box, so the move went into the stored parameters.
TEST_P(CurvePrimitiveTable, MoveSurvivesRebuild)
{
    TDF_Label label = m_case.create();
    ASSERT_FALSE(label.IsNull());
    const Box3 before = BoxOf(ShapeOf(label));
    gp_Trsf move;
    move.SetTranslation(gp_Vec(1, 2, 3));
    TransformWith(label, move, false);

    const Box3 moved = {before.xmin + 1, before.ymin + 2, before.zmin + 3,
                        before.xmax + 1, before.ymax + 2, before.zmax + 3};
    ExpectBoxNear(BoxOf(ShapeOf(label)), moved);
    EXPECT_EQ(TypeCodeOf(label), m_case.typeCode);

    EXPECT_TRUE(RecomputeFeature(label));
    ExpectBoxNear(BoxOf(ShapeOf(label)), moved);
}

// The row's expressible turn keeps the type and the registration and preserves the length; a
// recompute reproduces the turned box. A scale by 2 about (1, 1, 1) then doubles the length and
// also survives a recompute.
TEST_P(CurvePrimitiveTable, ExpressibleTurnAndScaleStayParametric)
{
    TDF_Label label = m_case.create();
    ASSERT_FALSE(label.IsNull());
    const TopoDS_Shape original = ShapeOf(label);

    TransformWith(label, m_case.keptTurn, false);
    EXPECT_EQ(TypeCodeOf(label), m_case.typeCode);
    EXPECT_TRUE(ParametricFeatureManager::GetInstance().IsRegistered(KeyOf(label)));
    const Box3 turned = BoxOf(ShapeOf(label));
    EXPECT_NEAR(LengthOf(ShapeOf(label)), LengthOf(original), 1e-6);
    EXPECT_TRUE(RecomputeFeature(label));
    ExpectBoxNear(BoxOf(ShapeOf(label)), turned);

    gp_Trsf scale;
    scale.SetScale(gp_Pnt(1, 1, 1), 2.0);
    TransformWith(label, scale, true);
    EXPECT_EQ(TypeCodeOf(label), m_case.typeCode);
    EXPECT_NEAR(LengthOf(ShapeOf(label)), 2.0 * LengthOf(original), 1e-5);
    const Box3 scaled = BoxOf(ShapeOf(label));
    EXPECT_TRUE(RecomputeFeature(label));
    ExpectBoxNear(BoxOf(ShapeOf(label)), scaled, 1e-5);
}

// Primitives bound to the horizontal plane or to the world axes, whose parameters cannot
// express every turn (lines, arcs and the free-form curves transform their points and
// express every similarity).
class CurvePrimitivePlainTurn : public CurvePrimitiveTable
{
};

// The expected result is the created shape moved by the same turn. The label becomes type 17 and
// is no longer registered. Neither the registry nor the row's creator rebuild can restore the old
// primitive, and the box stays put.
TEST_P(CurvePrimitivePlainTurn, InexpressibleTurnMakesPlainShape)
{
    ASSERT_TRUE(m_case.hasPlainTurn);
    TDF_Label label = m_case.create();
    ASSERT_FALSE(label.IsNull());
    TopoDS_Shape expected = ShapeOf(label).Moved(TopLoc_Location(m_case.plainTurn));

    TransformWith(label, m_case.plainTurn, false);
    EXPECT_EQ(TypeCodeOf(label), 17);
    EXPECT_FALSE(ParametricFeatureManager::GetInstance().IsRegistered(KeyOf(label)));
    ExpectBoxNear(BoxOf(ShapeOf(label)), BoxOf(expected));
    // Nothing is left to rebuild it back: not the registry, nor a stale rebuild function
    // that still calls the creator.
    EXPECT_FALSE(RecomputeFeature(label));
    EXPECT_FALSE(m_case.rebuild(label));
    ExpectBoxNear(BoxOf(ShapeOf(label)), BoxOf(expected));
}

// The feature's history record is saved with the document. After the reopen the registry no longer
// knows the entry until FeatureReRegistration re-registers features from that history. The
// reopened label must then take an edit through the registry and again through its creator.
TEST_P(CurvePrimitiveTable, XmlRoundTripKeepsPrimitiveRebuildable)
{
    TDF_Label label = m_case.create();
    ASSERT_FALSE(label.IsNull());
    // The create command records the feature; its record goes into the document with it.
    ASSERT_GE(FeatureHistoryManager::GetInstance().AddFeature(m_case.featureType, NameOf(label), label, {}), 0);
    TCollection_AsciiString entry;
    TDF_Tool::Entry(label, entry);

    ASSERT_TRUE(SaveCloseAndReopen(ovra_test::CaseFolder() + "/curve.xml"));
    EXPECT_FALSE(ParametricFeatureManager::GetInstance().IsRegistered(entry.ToCString()));

    TDF_Label reopened;
    TDF_Tool::Label(m_doc->GetData(), entry, reopened, Standard_False);
    ASSERT_FALSE(reopened.IsNull());
    EXPECT_EQ(TypeCodeOf(reopened), m_case.typeCode);
    m_case.checkCreated(ShapeOf(reopened));

    // Opening a project registers its features again from the history in the document.
    EXPECT_GE(FeatureReRegistration::OnDocumentOpenedOrCreated(), 1);
    ASSERT_TRUE(ParametricFeatureManager::GetInstance().IsRegistered(entry.ToCString()));
    m_case.edit(reopened);
    EXPECT_TRUE(RecomputeFeature(reopened));
    m_case.checkEdited(ShapeOf(reopened));
    // The creator itself rebuilds the reopened label the same way.
    EXPECT_TRUE(m_case.rebuild(reopened));
    m_case.checkEdited(ShapeOf(reopened));
}

// Uses the parameter string as the test name suffix; each instantiation holds a single value, so
// the names cannot clash.
std::string SuiteName(const ::testing::TestParamInfo<std::string>& info)
{
    return info.param;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Line, CurvePrimitiveTable, ::testing::Values("Line"), SuiteName);
INSTANTIATE_TEST_SUITE_P(Arc, CurvePrimitiveTable, ::testing::Values("Arc"), SuiteName);
INSTANTIATE_TEST_SUITE_P(Rectangle, CurvePrimitiveTable, ::testing::Values("Rectangle"), SuiteName);
INSTANTIATE_TEST_SUITE_P(Polygon, CurvePrimitiveTable, ::testing::Values("Polygon"), SuiteName);
INSTANTIATE_TEST_SUITE_P(Circle, CurvePrimitiveTable, ::testing::Values("Circle"), SuiteName);
INSTANTIATE_TEST_SUITE_P(Ellipse, CurvePrimitiveTable, ::testing::Values("Ellipse"), SuiteName);
INSTANTIATE_TEST_SUITE_P(BSpline, CurvePrimitiveTable, ::testing::Values("BSpline"), SuiteName);
INSTANTIATE_TEST_SUITE_P(Bezier, CurvePrimitiveTable, ::testing::Values("Bezier"), SuiteName);
// Only the rows with hasPlainTurn set are listed; line, arc, B-spline and Bezier would fail the
// assertion at the start of that test.
INSTANTIATE_TEST_SUITE_P(Rectangle, CurvePrimitivePlainTurn, ::testing::Values("Rectangle"), SuiteName);
INSTANTIATE_TEST_SUITE_P(Polygon, CurvePrimitivePlainTurn, ::testing::Values("Polygon"), SuiteName);
INSTANTIATE_TEST_SUITE_P(Circle, CurvePrimitivePlainTurn, ::testing::Values("Circle"), SuiteName);
INSTANTIATE_TEST_SUITE_P(Ellipse, CurvePrimitivePlainTurn, ::testing::Values("Ellipse"), SuiteName);

} // namespace test_curve_primitive_table_cpp
