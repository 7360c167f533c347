// The primitive parameter adapters and the commands that change one property of a primitive
// in place: accepted names and rules per kind, expressions, refusals, undo and redo of the
// whole parameter set; the cylinder property command and the direct shape replacement.

#include "edit/EditTestSupport.h"

#include "ArcShapeParaCreator.h"
#include "BSplineShapeParaCreator.h"
#include "BezierShapeParaCreator.h"
#include "BoxShapeParaCreator.h"
#include "CircleShapeParaCreator.h"
#include "ConeShapeParaCreator.h"
#include "CylinderShapeParaCreator.h"
#include "EllipseShapeParaCreator.h"
#include "GlobalParaMeterMgr.h"
#include "LineShapeParaCreator.h"
#include "OrthPolygonShapeParaCreator.h"
#include "OvraCommandManager.h"
#include "ParameterDisplayNames.h"
#include "ParameterUpdateCommands.h"
#include "ParametricFeatureManager.h"
#include "PrimitiveParameterAdapter.h"
#include "RectangleShapeParaCreator.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"
#include "SphereShapeParaCreator.h"
#include "TorousShapeParaCreator.h"
#include "IGeometryEditCommand.h"

#include <QVector3D>

#include <BRepPrimAPI_MakeBox.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace test_parameter_adapters_cpp {

using namespace command_test;
using namespace edit_test;
namespace PDN = ParameterDisplayNames;

namespace {

// Used only to build the expected volumes of the torus and cylinders.
const double kPi = 3.14159265358979323846;

// The adapters take points and directions as a QVector3D inside a QVariant. The components are
// float, which matters for the tiny-normal case below.
QVariant Vec(float x, float y, float z)
{
    return QVariant::fromValue(QVector3D(x, y, z));
}

// Registers a global parameter with type 1 and its value text, then recomputes at once so that an
// expression naming it (for example "R1" giving 4) can be evaluated by the next edit.
void DefineGlobal(const char* name, const char* valueText)
{
    ParametersDef def;
    def.m_name = QString::fromLatin1(name);
    def.m_type = 1;
    def.m_valueText = QString::fromLatin1(valueText);
    GlobalParaMeterMgr::AddParameter(def.m_name, def);
    GlobalParaMeterMgr::RecomputeAllValues();
}

// Finds the primitive's parameter label by its stored name, such as "Radius" or "Bottom Radius",
// and returns its expression. The tests expect an empty string when a number was set instead.
std::string Expression(const TDF_Label& label, const char* parameter)
{
    return ParametricFeatureManager::GetInstance().GetParamExpression(FindParameterLabelByName(label, parameter));
}

// A failed load marks the test as failed but still returns the map, which may then be empty.
PrimitiveParameterMap Load(int type, const TDF_Label& label)
{
    PrimitiveParameterMap map;
    EXPECT_TRUE(GetPrimitiveParameterAdapter(type)->loadParams(label, map));
    return map;
}

double CircleRadius(const TDF_Label& label)
{
    gp_Pnt centre;
    double radius = 0.0;
    CircleShapeParaCreator().GetParameter(label, centre, radius);
    return radius;
}

// Fields in the same order as the cylinder creator's GetParameter outputs.
struct CylinderParams
{
    gp_Pnt base;
    gp_Dir axis;
    double radius = 0.0, height = 0.0, angle = 0.0;
};

CylinderParams ReadCylinder(const TDF_Label& label)
{
    CylinderParams p;
    CylinderShapeParaCreator().GetParameter(label, p.base, p.axis, p.radius, p.height, p.angle);
    return p;
}

// The cylinder stands at the origin with axis +Z, height 2 and a full 360 degrees, so its volume
// is pi * r * r * 2. It is created inside Committed, so creating it is a document step of its own.
TDF_Label MakeCylinder(const Handle(TDocStd_Document)& doc, double radius = 1.0)
{
    return Committed(doc, [&] {
        return CylinderShapeParaCreator().CreateCylinder(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), radius, 2, 360);
    });
}

} // namespace

// Codes -1 to 30 are checked. Exactly 2 to 14, 18, 22 and 23 have an adapter (13 + 3 = 16 kinds),
// and each of those adapters has all four function members set.
TEST(ParameterAdapters, RegistryHoldsTheSixteenKinds)
{
    for (int code = -1; code <= 30; ++code) {
        const bool expected = (code >= 2 && code <= 14) || code == 18 || code == 22 || code == 23;
        const PrimitiveParameterAdapter* adapter = GetPrimitiveParameterAdapter(code);
        ASSERT_EQ(adapter != nullptr, expected) << code;
        if (adapter) {
            EXPECT_TRUE(adapter->loadParams && adapter->applyParam && adapter->storeParams &&
                        adapter->markParamsDirty);
        }
    }
    // Two lookups of the same code return the same pointer, so callers get a shared registry entry
    // rather than a fresh adapter.
    EXPECT_EQ(GetPrimitiveParameterAdapter(10), GetPrimitiveParameterAdapter(10));
}

TEST(ParameterAdapters, AcceptedNamesPerKind)
{
    // Only applyParam is called here, on a local map. The document is just the usual starting
    // point.
    StartWithDocument();
    const struct
    {
        int type;
        std::vector<QString> names;
    } kinds[] = {
        {2, {PDN::LineStart, PDN::LineEnd}},
        {3, {PDN::RectangleBase, PDN::RectangleLength, PDN::RectangleWidth}},
        {4, {PDN::PolygonBase, PDN::PolygonSecond, PDN::PolygonEdges}},
        {5, {PDN::ArcStart, PDN::ArcEnd, PDN::ArcThird}},
        {6, {PDN::CircleCenter, PDN::CircleRadius}},
        {7, {PDN::EllipseCenter, PDN::EllipseMajorRadius, PDN::EllipseMinorRadius}},
        {8, {PDN::BSplineControlPoints}},
        {9, {PDN::BezierControlPoints}},
        {10, {PDN::BoxStartPoint, PDN::Normal, PDN::BoxLength, PDN::BoxWidth, PDN::BoxHeight}},
        {11, {PDN::CylinderBottomCenter, PDN::CylinderRadius, PDN::CylinderHeight, PDN::Normal, PDN::Angle}},
        {12, {PDN::SphereCenter, PDN::SphereRadius, PDN::Angle1, PDN::Angle2, PDN::Angle3}},
        {13, {PDN::ConeBottomCenter, PDN::ConeBottomRadius, PDN::ConeTopRadius, PDN::ConeHeight, PDN::Normal,
              PDN::Angle}},
        {14, {PDN::TorusCenter, PDN::TorusMajorRadius, PDN::TorusMinorRadius, PDN::Angle1, PDN::Angle2,
              PDN::Angle3}},
        {18, {PDN::RevolveBase, PDN::RevolveNormal, PDN::RevolveAngle}},
        {22, {PDN::ExtrudeDirection, PDN::ExtrudeLength}},
        {23, {PDN::ExtrudeDirection, PDN::ExtrudeLength}},
    };
    // Every value that one of the rules takes: a vector that is also a direction, a number, and
    // control points.
    const QVariant points = QStringLiteral("0 0 0 1 2 0");
    for (const auto& kind : kinds) {
        const PrimitiveParameterAdapter* adapter = GetPrimitiveParameterAdapter(kind.type);
        for (const QString& name : kind.names) {
            PrimitiveParameterMap map;
            // Each name gets a value its rule can take. The curves (8 and 9) get point text. Point
            // and direction names get (0, 0, 1), which is non-zero, so the normal rules accept it.
            // Every other name gets 3.0, which also suits edge counts and angles.
            const bool curve = kind.type == 8 || kind.type == 9;
            const bool vector = name.contains(QLatin1String("Center")) || name.contains(QLatin1String("Start")) ||
                                name.contains(QLatin1String("End")) || name.contains(QLatin1String("Third")) ||
                                name.contains(QLatin1String("Base")) || name == PDN::PolygonSecond ||
                                name == PDN::Normal || name.contains(QLatin1String("Normal")) ||
                                name == PDN::ExtrudeDirection;
            const QVariant value = curve ? points : (vector ? Vec(0, 0, 1) : QVariant(3.0));
            EXPECT_TRUE(adapter->applyParam(name, value, map)) << kind.type << " " << name.toStdString();
        }
        // Names of other kinds and the polyhedron's rows are no parameters of this kind.
        for (const QString& foreign : {PDN::PolyhedronCenter, PDN::PolyhedronSegments, PDN::Name, PDN::Color,
                                       QStringLiteral("Start Point"), QStringLiteral("length")}) {
            // Names of other kinds, the polyhedron rows, name, colour and other plain strings must
            // all be refused by every kind.
            PrimitiveParameterMap map;
            EXPECT_FALSE(adapter->applyParam(foreign, 1.0, map)) << kind.type << " " << foreign.toStdString();
        }
    }
    PrimitiveParameterMap map;
    // Even a real parameter name is refused by an adapter of another kind.
    EXPECT_FALSE(GetPrimitiveParameterAdapter(10)->applyParam(PDN::SphereRadius, 1.0, map));
    EXPECT_FALSE(GetPrimitiveParameterAdapter(12)->applyParam(PDN::BoxLength, 1.0, map));
}

TEST(ParameterAdapters, RulesAndRefusals)
{
    // R1 evaluates to 4, while Zero and Negative give values that a radius rule will not take as a
    // number.
    StartWithDocument();
    DefineGlobal("R1", "4");
    DefineGlobal("Zero", "0");
    DefineGlobal("Negative", "-2");
    const QString vectorKey = QStringLiteral("normal");
    const struct
    {
        const char* what;
        int type;
        QString name;
        QVariant value;
        bool accepted;
        const char* key;
        QVariant expectedValue;
        const char* exprKey;
        const char* expectedExpr;
    } cases[] = {
        {"number", 6, PDN::CircleRadius, 2.5, true, "radius", 2.5, "exprRadius", ""},
        {"number as text", 6, PDN::CircleRadius, QStringLiteral(" 7.25 "), true, "radius", 7.25, "exprRadius", ""},
        {"global parameter", 6, PDN::CircleRadius, QStringLiteral("R1"), true, "radius", 4.0, "exprRadius", "R1"},
        {"unknown parameter keeps value", 6, PDN::CircleRadius, QStringLiteral("R9"), true, "radius", 1.0,
         "exprRadius", "R9"},
        {"zero parameter: expression only", 6, PDN::CircleRadius, QStringLiteral("Zero"), true, "radius", 1.0,
         "exprRadius", "Zero"},
        {"negative parameter: expression only", 6, PDN::CircleRadius, QStringLiteral("Negative"), true, "radius",
         1.0, "exprRadius", "Negative"},
        {"2x refused", 6, PDN::CircleRadius, QStringLiteral("2x"), false, nullptr, {}, nullptr, nullptr},
        {"empty refused", 6, PDN::CircleRadius, QStringLiteral("  "), false, nullptr, {}, nullptr, nullptr},
        {"box takes any text", 10, PDN::BoxLength, QStringLiteral("2*L"), true, "length", 1.0, "exprLength", "2*L"},
        {"box empty refused", 10, PDN::BoxHeight, QString(), false, nullptr, {}, nullptr, nullptr},
        {"edges 6.9", 4, PDN::PolygonEdges, QStringLiteral("6.9"), true, "points", 6, nullptr, nullptr},
        {"edges 8", 4, PDN::PolygonEdges, 8, true, "points", 8, nullptr, nullptr},
        {"edges text", 4, PDN::PolygonEdges, QStringLiteral("six"), false, nullptr, {}, nullptr, nullptr},
        {"point not a vector", 2, PDN::LineStart, QStringLiteral("x"), false, nullptr, {}, nullptr, nullptr},
        {"box zero normal", 10, PDN::Normal, Vec(0, 0, 0), false, nullptr, {}, nullptr, nullptr},
        {"cylinder zero normal", 11, PDN::Normal, Vec(0, 0, 0), false, nullptr, {}, nullptr, nullptr},
        {"cone zero normal", 13, PDN::Normal, Vec(0, 0, 0), false, nullptr, {}, nullptr, nullptr},
        {"revolve zero normal", 18, PDN::RevolveNormal, Vec(0, 0, 0), false, nullptr, {}, nullptr, nullptr},
        {"closed extrusion zero", 23, PDN::ExtrudeDirection, Vec(0, 0, 0), false, nullptr, {}, nullptr, nullptr},
        {"tiny normal", 10, PDN::Normal, Vec(1e-7f, 0, 0), false, nullptr, {}, nullptr, nullptr},
        {"plain extrusion zero", 22, PDN::ExtrudeDirection, Vec(0, 0, 0), true, "direction", Vec(0, 0, 0), nullptr,
         nullptr},
    };
    // Each case starts from the same seeded map: radius 1, length 1, exprRadius "old". So a case
    // that keeps the value shows 1.0, and a plain number shows its expression replaced by an empty
    // string.
    for (const auto& c : cases) {
        PrimitiveParameterMap map;
        map.insert(QStringLiteral("radius"), 1.0);
        map.insert(QStringLiteral("length"), 1.0);
        map.insert(QStringLiteral("exprRadius"), QStringLiteral("old"));
        const PrimitiveParameterMap before = map;
        // Unknown names such as R9, and Zero or Negative, are accepted, but only the expression
        // text is stored and the radius stays 1. The box takes any text as an expression. Polygon
        // edges are stored under "points", with 6.9 becoming 6. Zero directions and the 1e-7
        // normal are refused, except for kind 22, which stores (0, 0, 0).
        const bool accepted = GetPrimitiveParameterAdapter(c.type)->applyParam(c.name, c.value, map);
        EXPECT_EQ(accepted, c.accepted) << c.what;
        if (!accepted) {
            // A refusal must leave the map exactly as it was, including the old expression.
            EXPECT_EQ(map, before) << c.what;
            continue;
        }
        // QVariant equality: for the extrusion case this compares the stored QVector3D with Vec(0,
        // 0, 0).
        EXPECT_EQ(map.value(QLatin1String(c.key)), c.expectedValue) << c.what;
        if (c.exprKey)
            EXPECT_EQ(map.value(QLatin1String(c.exprKey)).toString().toStdString(), c.expectedExpr) << c.what;
    }
    (void)vectorKey;
}

TEST(ParameterAdapters, ControlPoints)
{
    // Lists need at least two elements, and every element must be a vector. One text element makes
    // the whole list fail.
    const QVariantList two = {Vec(0, 0, 0), Vec(1, 2, 0)};
    const QVariantList broken = {Vec(0, 0, 0), QStringLiteral("x"), Vec(1, 2, 0)};
    const struct
    {
        const char* what;
        QVariant value;
        int points;
    } cases[] = {
        {"list of two", two, 2},
        {"list of one", QVariantList{Vec(0, 0, 0)}, -1},
        {"list with a text element", broken, -1},
        {"text of two points", QStringLiteral("(0, 0, 0) (1, 2, 0)"), 2},
        {"text with exponents", QStringLiteral("1e1 -2 +3.5 .5 0 0 7 8 9"), 3},
        {"five numbers", QStringLiteral("0 0 0 1 1"), -1},
        {"one point", QStringLiteral("1 2 3"), -1},
        {"no numbers", QStringLiteral("none"), -1},
    };
    for (const auto& c : cases) {
        // The vector is seeded with one point, so a failed parse can be seen to leave it untouched
        // (size 1).
        std::vector<gp_Pnt> points = {gp_Pnt(9, 9, 9)};
        // Text is read as a stream of numbers, taken three at a time, with brackets and commas
        // ignored. Exponents, a leading "+" and ".5" are accepted, so "1e1 -2 +3.5 .5 0 0 7 8 9"
        // gives (10, -2, 3.5), (0.5, 0, 0) and (7, 8, 9). Five numbers, a single point or no
        // numbers at all fail.
        EXPECT_EQ(ParseControlPoints(c.value, points), c.points > 0) << c.what;
        if (c.points > 0)
            EXPECT_EQ(static_cast<int>(points.size()), c.points) << c.what;
        else
            EXPECT_EQ(points.size(), 1u) << c.what;
    }
    std::vector<gp_Pnt> points;
    ASSERT_TRUE(ParseControlPoints(QStringLiteral("1e1 -2 +3.5 .5 0 0"), points));
    EXPECT_DOUBLE_EQ(points[0].X(), 10.0);
    EXPECT_DOUBLE_EQ(points[0].Y(), -2.0);
    EXPECT_DOUBLE_EQ(points[0].Z(), 3.5);
    EXPECT_DOUBLE_EQ(points[1].X(), 0.5);

    // Through the command: a Bezier curve gets its new points.
    const auto doc = StartWithDocument();
    // Every edit here takes the plain path, so its undo goes through the manager's stack.
    ParametricFeatureManager::GetInstance().SetEnabled(false);
    const TDF_Label bezier = Committed(doc, [] {
        return BezierShapeParaCreator().CreateBezier({gp_Pnt(0, 0, 0), gp_Pnt(1, 1, 0), gp_Pnt(2, 0, 0)});
    });
    // The three control points are replaced by two, and the second one is read back as x = 5.
    EXPECT_EQ(RunUICommand(new UpdatePrimitiveParameterCommand(ShapeAt(bezier), PDN::BezierControlPoints,
                                                               QStringLiteral("(0, 0, 0) (5, 2, 0)"))),
              0);
    std::vector<gp_Pnt> stored;
    BezierShapeParaCreator().GetParameter(bezier, stored);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_DOUBLE_EQ(stored[1].X(), 5.0);
    // "0 0 0 1 1" does not parse, so the command ends with status 2.
    EXPECT_EQ(RunUICommand(new UpdatePrimitiveParameterCommand(ShapeAt(bezier), PDN::BezierControlPoints,
                                                               QStringLiteral("0 0 0 1 1"))),
              2);
    // A single undo brings back the original three points, so the refused command left nothing on
    // the stack above the successful one.
    ASSERT_EQ(OvraCommandManager::GetInstance()->Undo(), eStatusCode::Success);
    BezierShapeParaCreator().GetParameter(bezier, stored);
    EXPECT_EQ(stored.size(), 3u);
}

TEST(ParameterAdapters, CircleExpressionFollowsAGlobalParameterAndUndoRestoresIt)
{
    const auto doc = StartWithDocument();
    ParametricFeatureManager::GetInstance().SetEnabled(false);
    // With R1 = 4, the circle made with radius 2 can be told apart from the value the expression
    // yields.
    DefineGlobal("R1", "4");
    const TDF_Label circle = Committed(doc, [] { return CircleShapeParaCreator().CreateCircle(gp_Pnt(0, 0, 0), 2); });
    OvraCommandManager* manager = OvraCommandManager::GetInstance();
    ASSERT_EQ(RunUICommand(new UpdatePrimitiveParameterCommand(ShapeAt(circle), PDN::CircleRadius,
                                                               QStringLiteral("R1"))),
              0);
    // The text "R1" sets both the radius, evaluated to 4, and the stored expression.
    EXPECT_DOUBLE_EQ(CircleRadius(circle), 4.0);
    EXPECT_EQ(Expression(circle, "Radius"), "R1");
    // A number typed afterwards clears the expression.
    ASSERT_EQ(RunUICommand(new UpdatePrimitiveParameterCommand(ShapeAt(circle), PDN::CircleRadius, 3.0)), 0);
    EXPECT_DOUBLE_EQ(CircleRadius(circle), 3.0);
    EXPECT_EQ(Expression(circle, "Radius"), "");
    // The first undo goes back to radius 4 with "R1". The second goes back to the creation state,
    // radius 2 with no expression.
    ASSERT_EQ(manager->Undo(), eStatusCode::Success);
    EXPECT_DOUBLE_EQ(CircleRadius(circle), 4.0);
    EXPECT_EQ(Expression(circle, "Radius"), "R1");
    ASSERT_EQ(manager->Undo(), eStatusCode::Success);
    EXPECT_DOUBLE_EQ(CircleRadius(circle), 2.0);
    EXPECT_EQ(Expression(circle, "Radius"), "");
    ASSERT_EQ(manager->Redo(), eStatusCode::Success);
    EXPECT_EQ(Expression(circle, "Radius"), "R1");
    // A circle is a curve, so its volume stays 0 after the redo.
    EXPECT_DOUBLE_EQ(Volume(ShapeAt(circle)), 0.0);
}

TEST(ParameterAdapters, BoxExpressionSwitchesParametricModeOn)
{
    const auto doc = StartWithDocument();
    ParametricFeatureManager::GetInstance().SetEnabled(false);
    const TDF_Label box = MakeBox(doc, gp_Pnt(0, 0, 0), 1, 2, 3);
    // L is not defined, yet "2*L" is accepted: parametric mode is turned on and the expression is
    // stored.
    ASSERT_EQ(RunUICommand(new UpdatePrimitiveParameterCommand(ShapeAt(box), PDN::BoxLength, QStringLiteral("2*L"))),
              0);
    EXPECT_TRUE(ParametricFeatureManager::GetInstance().IsEnabled());
    EXPECT_EQ(Expression(box, "Length"), "2*L");
    // The length value is left at 1, so the volume is still 1 * 2 * 3 = 6.
    EXPECT_NEAR(Volume(ShapeAt(box)), 6.0, 1e-9);
    // A name of another kind: status 2, nothing kept for undo.
    const std::size_t kept = OvraCommandManager::GetInstance()->GetUndoStack().size();
    EXPECT_EQ(RunUICommand(new UpdatePrimitiveParameterCommand(ShapeAt(box), PDN::SphereRadius, 2.0)), 2);
    EXPECT_EQ(OvraCommandManager::GetInstance()->GetUndoStack().size(), kept);
    // No adapter (a plain shape), no label, no shape: refused by the check.
    const TDF_Label plain = Committed(doc, [&] {
        return ShapeLabelMgr::GetInstance()->AddNewShapeToDocAndGetLabel(doc, BRepPrimAPI_MakeBox(1, 1, 1).Shape());
    });
    // Status 3 covers both a shape in the document with no primitive kind and a shape that was
    // never added to the document.
    EXPECT_EQ(RunUICommand(new UpdatePrimitiveParameterCommand(ShapeAt(plain), PDN::BoxLength, 2.0)), 3);
    EXPECT_EQ(RunUICommand(new UpdatePrimitiveParameterCommand(BRepPrimAPI_MakeBox(1, 1, 1).Shape(), PDN::BoxLength,
                                                               2.0)),
              3);
    // Built directly with a null shape: CanExecute refuses it, Execute sets status 2, and since it
    // never ran both Undo and Redo return false.
    UpdatePrimitiveParameterCommand empty(TopoDS_Shape(), PDN::BoxLength, 2.0);
    EXPECT_FALSE(empty.CanExecute());
    empty.Execute();
    EXPECT_EQ(empty.GetStatusCode(), 2);
    EXPECT_FALSE(empty.Undo());
    EXPECT_FALSE(empty.Redo());
}

TEST(ParameterAdapters, TorusOutOfRangeIsRefusedWhenStored)
{
    const auto doc = StartWithDocument();
    ParametricFeatureManager::GetInstance().SetEnabled(false);
    const TDF_Label torus = Committed(doc, [] {
        // Major radius 5 and minor radius 1, with the three angles -180, 180 and 360.
        return TorousShapeParaCreator().CreateTorous(gp_Pnt(0, 0, 0), 5, 1, -180, 180, 360);
    });
    const TopoDS_Shape before = ShapeAt(torus);
    const struct
    {
        QString name;
        double value;
        int status;
    } cases[] = {
        {PDN::TorusMinorRadius, 5.0, 1}, {PDN::TorusMinorRadius, 6.0, 1}, {PDN::TorusMajorRadius, 0.0, 1},
        {PDN::Angle1, 10.0, 1},          {PDN::Angle2, -1.0, 1},          {PDN::Angle3, 0.0, 1},
        {PDN::Angle3, 361.0, 1},         {PDN::TorusMinorRadius, 2.0, 0},
    };
    // Status 1 means the value got past the name check but was refused when stored: a minor radius
    // of at least the major, a major radius of 0, or angles outside what the torus takes. In each
    // such case the label still holds the same shape.
    for (const auto& c : cases) {
        EXPECT_EQ(RunUICommand(new UpdatePrimitiveParameterCommand(ShapeAt(torus), c.name, c.value)), c.status)
            << c.name.toStdString() << " " << c.value;
        if (c.status != 0)
            EXPECT_TRUE(ShapeAt(torus).IsSame(before));
    }
    // Only the last case is stored, so the torus has R = 5 and r = 2, and its volume is 2 * pi^2 *
    // 5 * 4, about 394.8.
    EXPECT_NEAR(Volume(ShapeAt(torus)), 2 * kPi * kPi * 5 * 4, 1e-2);
}

TEST(ParameterAdapters, CylinderRadiusUndoRestoresValueAndExpressionInBothModes)
{
    // Each pass starts a new document, so the second pass does not see the first pass's cylinder
    // or undo stack.
    for (const bool parametric : {false, true}) {
        SCOPED_TRACE(parametric ? "parametric" : "plain");
        const auto doc = StartWithDocument();
        ParametricFeatureManager::GetInstance().SetEnabled(parametric);
        DefineGlobal("R", "3");
        const TDF_Label cylinder = MakeCylinder(doc);
        OvraCommandManager* manager = OvraCommandManager::GetInstance();
        // R = 3, so the radius goes from 1 to 3 and the expression becomes "R".
        ASSERT_EQ(RunUICommand(new UpdatePrimitiveParameterCommand(ShapeAt(cylinder), PDN::CylinderRadius,
                                                                   QStringLiteral("R"))),
                  0);
        EXPECT_EQ(Expression(cylinder, "Bottom Radius"), "R");
        // The number 5 replaces both the value and the expression: the volume is pi * 25 * 2,
        // about 157.1.
        ASSERT_EQ(RunUICommand(new UpdatePrimitiveParameterCommand(ShapeAt(cylinder), PDN::CylinderRadius, 5)), 0);
        EXPECT_DOUBLE_EQ(ReadCylinder(cylinder).radius, 5.0);
        EXPECT_NEAR(Volume(ShapeAt(cylinder)), kPi * 25 * 2, 1e-6);
        EXPECT_EQ(Expression(cylinder, "Bottom Radius"), "");
        // Even in parametric mode the edit leaves no parametric transaction open once the command
        // has finished.
        EXPECT_FALSE(ParametricFeatureManager::GetInstance().HasPendingParametricTransaction());
        // Undo brings back radius 3, volume pi * 9 * 2 (about 56.5) and the expression "R". Redo
        // then clears the expression again.
        ASSERT_EQ(manager->Undo(), eStatusCode::Success);
        EXPECT_DOUBLE_EQ(ReadCylinder(cylinder).radius, 3.0);
        EXPECT_NEAR(Volume(ShapeAt(cylinder)), kPi * 9 * 2, 1e-6);
        EXPECT_EQ(Expression(cylinder, "Bottom Radius"), "R");
        ASSERT_EQ(manager->Redo(), eStatusCode::Success);
        EXPECT_DOUBLE_EQ(ReadCylinder(cylinder).radius, 5.0);
        EXPECT_EQ(Expression(cylinder, "Bottom Radius"), "");
    }
}

TEST(ParameterAdapters, UnchangedPointsKeepDoublePrecision)
{
    const auto doc = StartWithDocument();
    ParametricFeatureManager::GetInstance().SetEnabled(false);
    const gp_Pnt base(0.1, 0.2, 0.3);
    const TDF_Label box = MakeBox(doc, base, 1, 2, 3);
    OvraCommandManager* manager = OvraCommandManager::GetInstance();
    const auto baseNow = [&] {
        gp_Pnt p;
        gp_Dir n(1, 0, 0);
        double l = 0, w = 0, h = 0;
        BoxShapeParaCreator().GetParameter(box, p, n, l, w, h);
        return p;
    };
    // Only the length changes, but the whole parameter set is stored and restored. The base must
    // still be exactly 0.1, 0.2 and 0.3 after the edit, the undo and the redo.
    ASSERT_EQ(RunUICommand(new UpdatePrimitiveParameterCommand(ShapeAt(box), PDN::BoxLength, 20.0)), 0);
    EXPECT_EQ(baseNow().X(), 0.1);
    EXPECT_EQ(baseNow().Y(), 0.2);
    EXPECT_EQ(baseNow().Z(), 0.3);
    ASSERT_EQ(manager->Undo(), eStatusCode::Success);
    EXPECT_EQ(baseNow().X(), 0.1);
    ASSERT_EQ(manager->Redo(), eStatusCode::Success);
    EXPECT_EQ(baseNow().Z(), 0.3);
}

TEST(CylinderParameterCommand, ChangesRefusalsAndUndo)
{
    const auto doc = StartWithDocument();
    ParametricFeatureManager::GetInstance().SetEnabled(false);
    const TDF_Label cylinder = MakeCylinder(doc, 2.0);
    OvraCommandManager* manager = OvraCommandManager::GetInstance();
    const struct
    {
        QString name;
        QVariant value;
        int status;
    } refusals[] = {
        {PDN::CylinderRadius, QStringLiteral("wide"), 2},
        {PDN::Normal, Vec(0, 0, 0), 2},
        {PDN::CylinderBottomCenter, QStringLiteral("here"), 2},
        {PDN::ConeTopRadius, 3.0, 3},
        {PDN::CylinderRadius.toLower(), 3.0, 3},
    };
    // Status 2 means the name is a cylinder name but the value cannot be used: text where a number
    // or point is expected, or a zero normal. Status 3 means the name is not one of the
    // cylinder's, and the lowercased radius name falls in this group too. The radius is still 2
    // after every refusal.
    for (const auto& r : refusals) {
        EXPECT_EQ(RunUICommand(new UpdateCylinderParameterCommand(ShapeAt(cylinder), r.name, r.value)), r.status)
            << r.name.toStdString();
    }
    EXPECT_DOUBLE_EQ(ReadCylinder(cylinder).radius, 2.0);

    // Only the radius changes. Height 2 and angle 360 are kept, and the volume is pi * 156.25 * 2,
    // about 981.7.
    ASSERT_EQ(RunUICommand(new UpdateCylinderParameterCommand(ShapeAt(cylinder), PDN::CylinderRadius, 12.5)), 0);
    CylinderParams p = ReadCylinder(cylinder);
    EXPECT_DOUBLE_EQ(p.radius, 12.5);
    EXPECT_DOUBLE_EQ(p.height, 2.0);
    EXPECT_DOUBLE_EQ(p.angle, 360.0);
    EXPECT_NEAR(Volume(ShapeAt(cylinder)), kPi * 12.5 * 12.5 * 2, 1e-6);
    // The undo is the document's own for the edit's one step: a change committed on top of it
    // by no command blocks it (nothing is written), and once that change is gone it goes through.
    doc->OpenCommand();
    CylinderShapeParaCreator().SetShapeParameter(const_cast<TDF_Label&>(cylinder), p.base, p.axis, p.radius, 7.0,
                                                 p.angle);
    doc->CommitCommand();
    // The manager reports Failed, and the outside change of height to 7 stays in place.
    EXPECT_EQ(manager->Undo(), eStatusCode::Failed);
    EXPECT_DOUBLE_EQ(ReadCylinder(cylinder).height, 7.0);
    // Once the document's own undo removes the outside change, the edit is again the top step, so
    // the manager's undo succeeds and brings back radius 2 and height 2.
    doc->Undo();
    ASSERT_EQ(manager->Undo(), eStatusCode::Success);
    p = ReadCylinder(cylinder);
    EXPECT_DOUBLE_EQ(p.radius, 2.0);
    EXPECT_DOUBLE_EQ(p.height, 2.0);
    ASSERT_EQ(manager->Redo(), eStatusCode::Success);
    EXPECT_DOUBLE_EQ(ReadCylinder(cylinder).radius, 12.5);

    // Each change is applied on top of the previous one, starting from the redone radius of 12.5.
    const struct
    {
        QString name;
        QVariant value;
        std::function<bool(const CylinderParams&)> check;
    } changes[] = {
        {PDN::CylinderHeight, 4.0, [](const CylinderParams& c) { return c.height == 4.0; }},
        {PDN::Angle, 90.0, [](const CylinderParams& c) { return c.angle == 90.0; }},
        {PDN::Normal, Vec(0, 0, 2), [](const CylinderParams& c) { return c.axis.IsEqual(gp_Dir(0, 0, 1), 1e-12); }},
        {PDN::CylinderBottomCenter, Vec(1.5f, 0, 0), [](const CylinderParams& c) { return c.base.X() == 1.5; }},
    };
    for (const auto& c : changes) {
        ASSERT_EQ(RunUICommand(new UpdateCylinderParameterCommand(ShapeAt(cylinder), c.name, c.value)), 0);
        EXPECT_TRUE(c.check(ReadCylinder(cylinder))) << c.name.toStdString();
    }
    // This command was never executed, so there is nothing to undo or redo.
    UpdateCylinderParameterCommand unprepared(ShapeAt(cylinder), PDN::CylinderRadius, 1.0);
    EXPECT_FALSE(unprepared.Undo());
    EXPECT_FALSE(unprepared.Redo());
}

TEST(DirectShapeCommand, ReplacesAndPutsBackOnTheSameLabel)
{
    const auto doc = StartWithDocument();
    ParametricFeatureManager::GetInstance().SetEnabled(false);
    const TDF_Label label = MakeBox(doc, gp_Pnt(0, 0, 0), 1, 1, 1);
    const TopoDS_Shape oldShape = ShapeAt(label);
    const TopoDS_Shape newShape = BRepPrimAPI_MakeBox(2, 2, 2).Shape();
    // A null shape on either side gives status 3.
    EXPECT_EQ(RunUICommand(new UpdateDirectShapeCommand(oldShape, TopoDS_Shape())), 3);
    EXPECT_EQ(RunUICommand(new UpdateDirectShapeCommand(TopoDS_Shape(), newShape)), 3);
    // The new shape goes onto the label that held the old one. Undo and redo swap the two on that
    // same label, compared with IsSame.
    ASSERT_EQ(RunUICommand(new UpdateDirectShapeCommand(oldShape, newShape)), 0);
    EXPECT_TRUE(ShapeAt(label).IsSame(newShape));
    ASSERT_EQ(OvraCommandManager::GetInstance()->Undo(), eStatusCode::Success);
    EXPECT_TRUE(ShapeAt(label).IsSame(oldShape));
    ASSERT_EQ(OvraCommandManager::GetInstance()->Redo(), eStatusCode::Success);
    EXPECT_TRUE(ShapeAt(label).IsSame(newShape));

    UpdateDirectShapeCommand orphan(newShape, oldShape);
    // With the document cleared, the command still passes CanExecute, but Execute ends with status
    // 1.
    ShapeDocMgr::GetInstance()->SetDoc(Handle(TDocStd_Document)());
    orphan.ResetStatus();
    ASSERT_TRUE(orphan.CanExecute());
    orphan.Execute();
    EXPECT_EQ(orphan.GetStatusCode(), 1);
    ShapeDocMgr::GetInstance()->SetDoc(doc);
    // With the document restored, the label still holds the shape from the earlier redo, so the
    // failed execute changed nothing.
    EXPECT_TRUE(ShapeAt(label).IsSame(newShape));
}

} // namespace test_parameter_adapters_cpp
