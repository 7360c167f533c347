// The rows of parametric primitives and bare vertices, straight edges and polygonal faces, and
// which of their edits the grid passes on.

#include "ArcShapeParaCreator.h"
#include "BSplineShapeParaCreator.h"
#include "BezierShapeParaCreator.h"
#include "BoxShapeParaCreator.h"
#include "CircleShapeParaCreator.h"
#include "ConeShapeParaCreator.h"
#include "CylinderShapeParaCreator.h"
#include "EllipseShapeParaCreator.h"
#include "ExtrudeLoopParaCreator.h"
#include "ExtrudeShapeParaCreator.h"
#include "GlobalParaMeterMgr.h"
#include "LineShapeParaCreator.h"
#include "OrthPolygonShapeParaCreator.h"
#include "ParametricFeatureManager.h"
#include "PropertyGridRows.h"
#include "PropertyGridTestSupport.h"
#include "RectangleShapeParaCreator.h"
#include "RevolveShapeParaCreator.h"
#include "ShapeLabelMgr.h"
#include "ShapeParaCreatorTool.h"
#include "SphereShapeParaCreator.h"
#include "TorousShapeParaCreator.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRep_Tool.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <TopExp.hxx>
#include <TopoDS.hxx>
#include <gp.hxx>

#include <QSignalSpy>
#include <QVector3D>

#include <cmath>
#include <functional>

namespace test_property_primitive_rows_cpp {

using namespace gui_common_test;
using namespace OvraPropertyGridRows;

namespace {

// Joins the points into a closed polygon wire and builds a face from it, with only planar faces
// allowed.
TopoDS_Face PolygonFace(const std::vector<gp_Pnt>& points)
{
    BRepBuilderAPI_MakePolygon polygon;
    for (const gp_Pnt& p : points)
        polygon.Add(p);
    polygon.Close();
    return BRepBuilderAPI_MakeFace(polygon.Wire(), true).Face();
}

// Shorthand for the QVector3D variants that vector rows hold and compare against.
QVariant V(float x, float y, float z)
{
    return QVariant::fromValue(QVector3D(x, y, z));
}

// One parametric kind: a name for traces, a factory that builds a fresh labelled primitive, the
// rows expected after the common rows, and a subset of row values to check.
struct Kind
{
    const char* name;
    std::function<TDF_Label()> create;
    QStringList rows;
    std::vector<std::pair<const char*, QVariant>> values;
};

// Numeric values are compared as text, such as "4", and points as vectors. Control points are a
// single text of "x, y, z" groups joined by "; ".
std::vector<Kind> Kinds()
{
    // ring is a 2 by 3 rectangle in the XZ plane, set 2 units off the Z axis, for the revolve.
    // floor is a 2 by 3 rectangle in the XY plane, for both extrudes.
    const TopoDS_Face ring = PolygonFace({gp_Pnt(2, 0, 0), gp_Pnt(4, 0, 0), gp_Pnt(4, 0, 3), gp_Pnt(2, 0, 3)});
    const TopoDS_Face floor = PolygonFace({gp_Pnt(0, 0, 0), gp_Pnt(2, 0, 0), gp_Pnt(2, 3, 0), gp_Pnt(0, 3, 0)});
    const std::vector<gp_Pnt> points = {gp_Pnt(0, 0, 0), gp_Pnt(1, 2, 0), gp_Pnt(3, 1, 0), gp_Pnt(4, 3, 0)};
    return {
        {"Line", [] { return LineShapeParaCreator().CreateLine(gp::Origin(), gp_Pnt(10, 0, 0)); },
         {"Line Start", "Line End"}, {{"Line End", V(10, 0, 0)}}},
        {"Rectangle", [] { return RectangleShapeParaCreator().CreateRectangle(gp_Pnt(1, 2, 3), 4, 2); },
         {"Rectangle Base", "Rectangle Length", "Rectangle Width"},
         {{"Rectangle Base", V(1, 2, 3)}, {"Rectangle Length", "4"}, {"Rectangle Width", "2"}}},
        {"Polygon", [] { return OrthPolygonShapeParaCreator().CreateOrthPolygon(gp::Origin(), gp_Pnt(5, 0, 0), 6); },
         {"Polygon Base", "Polygon Second", "Polygon Edges"}, {{"Polygon Second", V(5, 0, 0)}, {"Polygon Edges", "6"}}},
        {"Arc", [] { return ArcShapeParaCreator().CreateArc(gp_Pnt(-5, 0, 0), gp_Pnt(0, 5, 0), gp_Pnt(5, 0, 0)); },
         {"Arc Start", "Arc End", "Arc Third"}, {{"Arc Start", V(-5, 0, 0)}}},
        {"Circle", [] { return CircleShapeParaCreator().CreateCircle(gp_Pnt(1, 1, 1), 3); },
         {"Circle Center", "Circle Radius"}, {{"Circle Center", V(1, 1, 1)}, {"Circle Radius", "3"}}},
        {"Ellipse", [] { return EllipseShapeParaCreator().CreateEllipse(gp::Origin(), 6, 3); },
         {"Ellipse Center", "Ellipse Major Radius", "Ellipse Minor Radius"},
         {{"Ellipse Major Radius", "6"}, {"Ellipse Minor Radius", "3"}}},
        {"BSpline", [points] { return BSplineShapeParaCreator().CreateBSpline(points); }, {"BSpline Control Points"},
         {{"BSpline Control Points", "0, 0, 0; 1, 2, 0; 3, 1, 0; 4, 3, 0"}}},
        {"Bezier", [points] { return BezierShapeParaCreator().CreateBezier(points); }, {"Bezier Control Points"},
         {{"Bezier Control Points", "0, 0, 0; 1, 2, 0; 3, 1, 0; 4, 3, 0"}}},
        {"Box", [] { return BoxShapeParaCreator().CreateBox(gp_Pnt(0.5, 0, 0), gp::DZ(), 1, 2, 3); },
         {"Length", "Width", "Height", "StartPoint", "Normal"},
         {{"Length", "1"}, {"Width", "2"}, {"Height", "3"}, {"StartPoint", V(0.5f, 0, 0)}, {"Normal", V(0, 0, 1)}}},
        {"Cylinder", [] { return CylinderShapeParaCreator().CreateCylinder(gp::Origin(), gp::DZ(), 1, 2, 90); },
         {"Bottom Center", "Cylinder Radius", "Cylinder Height", "Normal", "Angle"},
         {{"Cylinder Radius", "1"}, {"Cylinder Height", "2"}, {"Angle", "90"}}},
        {"Sphere", [] { return SphereShapeParaCreator().CreateSphere(gp::Origin(), 3, 0, 90, 360); },
         {"Sphere Center", "Sphere Radius", "Angle1", "Angle2", "Angle3"},
         {{"Sphere Radius", "3"}, {"Angle2", "90"}, {"Angle3", "360"}}},
        {"Cone", [] { return ConeShapeParaCreator().CreateCone(gp::Origin(), gp::DZ(), 3.0, 1.0, 4.0, 360.0); },
         {"Bottom Center", "Bottom Radius", "Top Radius", "Cone Height", "Normal", "Angle"},
         {{"Bottom Radius", "3"}, {"Top Radius", "1"}, {"Cone Height", "4"}}},
        {"Torus",
         [] { return TorousShapeParaCreator().CreateTorous(gp::Origin(), 10.0, 2.0, -180.0, 180.0, 360.0); },
         {"Torus Center", "Torus Major Radius", "Torus Minor Radius", "Angle1", "Angle2", "Angle3"},
         {{"Torus Major Radius", "10"}, {"Torus Minor Radius", "2"}, {"Angle1", "-180"}}},
        {"Revolve", [ring] { return RevolveShapeParaCreator().CreateRevolve(ring, gp::Origin(), gp::DZ(), M_PI); },
         {"Revolve Base", "Revolve Normal", "Revolve Angle"}, {{"Revolve Normal", V(0, 0, 1)}}},
        {"Extrude",
         [floor] {
             gp_Vec vector(0, 0, 1);
             return ExtrudeShapeParaCreator().CreateExtrude(floor, vector, 2.0);
         },
         {"Extrude Direction", "Extrude Length"}, {{"Extrude Length", "2"}}},
        {"ExtrudeLoop", [floor] { return ExtrudeLoopParaCreator().CreateExtrudeByLoop(floor, gp::DZ(), 2.0); },
         {"Extrude Direction", "Extrude Length"}, {{"Extrude Direction", V(0, 0, 1)}, {"Extrude Length", "2"}}},
    };
}

// Adds emptying of the global parameter registry around GridFixture's own setup and teardown.
class PrimitiveRows : public GridFixture
{
protected:
    void SetUp() override
    {
        GridFixture::SetUp();
        GlobalParaMeterMgr::ClearAllParameters();
    }
    void TearDown() override
    {
        GlobalParaMeterMgr::ClearAllParameters();
        GridFixture::TearDown();
    }

    // Stores a bare, non-parametric shape in the fixture's document so it has a label, as the edit
    // paths need. Shape reads a shape back from its label.
    TDF_Label Plain(const TopoDS_Shape& shape)
    {
        return ShapeLabelMgr::GetInstance()->AddNewShapeToDocAndGetLabel(m_doc, shape);
    }
    static TopoDS_Shape Shape(const TDF_Label& label) { return ShapeLabelMgr::GetInstance()->GetShapeByLabel(label); }
};

// One updateEditPrimitiveShape emission: the row name and the value it carried.
struct Emitted
{
    QString name;
    QVariant value;
};

} // namespace

TEST_F(PrimitiveRows, RowsOfEveryParametricKind)
{
    // Each kind gets a new grid. The rows after the shared common rows must match the kind's list
    // in order.
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        const TDF_Label label = kind.create();
        ASSERT_FALSE(label.IsNull());
        OvraPropertyGrid grid;
        grid.setObject(Shape(label));
        EXPECT_EQ(RowNames(grid).mid(kCommonRows.size()), kind.rows);
        for (const auto& value : kind.values)
            EXPECT_EQ(grid.getPropertyValue(QString::fromLatin1(value.first)), value.second) << value.first;
    }
}

TEST_F(PrimitiveRows, RowsOfVertexStraightEdgeAndPolygonFace)
{
    OvraPropertyGrid grid;
    const TopoDS_Shape vertex = BRepBuilderAPI_MakeVertex(gp_Pnt(1, 2, 3)).Shape();
    // The vertex has no label, but its position row is still listed.
    grid.setObject(vertex); // no label: the row is still shown
    EXPECT_EQ(RowNames(grid).mid(kCommonRows.size()), QStringList{QStringLiteral("Point Position")});
    EXPECT_EQ(grid.getPropertyValue(QStringLiteral("Point Position")), V(1, 2, 3));

    // A bare straight edge is given the same start and end rows as a line primitive.
    grid.setObject(Shape(Plain(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(3, 4, 0)).Edge())));
    EXPECT_EQ(RowNames(grid).mid(kCommonRows.size()), (QStringList{QStringLiteral("Line Start"), QStringLiteral("Line End")}));
    EXPECT_EQ(grid.getPropertyValue(QStringLiteral("Line End")), V(3, 4, 0));

    // Two consecutive corners closer than 1e-9 are listed once.
    grid.setObject(Shape(Plain(PolygonFace({gp_Pnt(0, 0, 0), gp_Pnt(2, 0, 0), gp_Pnt(2, 0, 1e-10), gp_Pnt(2, 2, 0)}))));
    const QString vertices = grid.getPropertyValue(QStringLiteral("Face Vertices")).toString();
    // The corner at 1e-10 merges with (2, 0, 0), leaving three corners: two ";" separators.
    EXPECT_EQ(vertices.count(QLatin1Char(';')), 2) << vertices.toStdString();

    // A face with a curved edge in its outer wire shows no "Face Vertices".
    Handle(Geom_TrimmedCurve) arc = GC_MakeArcOfCircle(gp_Pnt(2, 0, 0), gp_Pnt(3, 1, 0), gp_Pnt(2, 2, 0)).Value();
    BRepBuilderAPI_MakeWire wire;
    wire.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(2, 0, 0)).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(arc).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(2, 2, 0), gp_Pnt(0, 0, 0)).Edge());
    grid.setObject(Shape(Plain(BRepBuilderAPI_MakeFace(wire.Wire(), true).Face())));
    // Only the common rows remain.
    EXPECT_EQ(RowNames(grid).size(), kCommonRows.size());
}

TEST_F(PrimitiveRows, BoundExpressionShowsItsText)
{
    const TDF_Label box = BoxShapeParaCreator().CreateBox(gp::Origin(), gp::DZ(), 1, 2, 3);
    // Binding Length to an expression makes its row show the expression text instead of a number.
    ParametricFeatureManager::GetInstance().SetParamExpressionRaw(
        ShapeParaCreatorTool::FindParameterChild(box, "Length"), "Width * 2");
    OvraPropertyGrid grid;
    grid.setObject(Shape(box));
    EXPECT_EQ(grid.getPropertyValue(QStringLiteral("Length")), QStringLiteral("Width * 2"));
    EXPECT_EQ(grid.getPropertyValue(QStringLiteral("Width")), QStringLiteral("2"));
}

TEST_F(PrimitiveRows, EditsEmittedOrDropped)
{
    // L is a scalar worth 5; it is used below to test whether a row accepts a parameter name.
    ParametersDef length;
    length.m_name = QStringLiteral("L");
    length.m_type = 1;
    length.m_valueText = QStringLiteral("5");
    GlobalParaMeterMgr::AddParameter(QStringLiteral("L"), length);
    const std::vector<Kind> kinds = Kinds();
    // Finds a kind's factory by name. Every kind in the table below is present in Kinds().
    const auto kindNamed = [&kinds](const char* name) {
        for (const Kind& k : kinds) {
            if (std::string(k.name) == name)
                return k.create;
        }
        return std::function<TDF_Label()>();
    };
    struct Case
    {
        const char* kind;
        const char* row;
        QVariant value;
        bool emitted;
    };
    // A zero normal is dropped for Box, Cone and ExtrudeLoop but passed on for Extrude and
    // Revolve. A blank text is dropped, and so is a name in Circle Radius, though Box Width takes
    // it. Polygon Edges needs at least 3. "1 2 3 4 5 6" makes two points and passes; three or
    // seven numbers are dropped.
    const std::vector<Case> cases = {
        {"Box", "Normal", V(0, 0, 0), false},
        {"Box", "Normal", V(0, 1, 0), true},
        {"Box", "Width", "L", true},
        {"Box", "Length", "  ", false},
        {"Box", "Height", 4.0, true},
        {"Box", "StartPoint", V(1, 1, 1), true},
        {"Box", "Circle Radius", 2.0, false}, // not a box row
        {"Circle", "Circle Radius", "L", false},
        {"Circle", "Circle Radius", 2.0, true},
        {"Circle", "Circle Center", V(1, 1, 1), true},
        {"Extrude", "Extrude Direction", V(0, 0, 0), true},
        {"ExtrudeLoop", "Extrude Direction", V(0, 0, 0), false},
        {"ExtrudeLoop", "Extrude Length", 5.0, true},
        {"Revolve", "Revolve Normal", V(0, 0, 0), true},
        {"Polygon", "Polygon Edges", 2, false},
        {"Polygon", "Polygon Edges", 3, true},
        {"BSpline", "BSpline Control Points", "1 2 3 4 5 6", true},
        {"BSpline", "BSpline Control Points", "1 2 3", false},
        {"BSpline", "BSpline Control Points", "1 2 3 4 5 6 7", false},
        {"Bezier", "Bezier Control Points", "0 0 0 1 1 1", true},
        {"Bezier", "Bezier Control Points", "0 0 0", false},
        {"Cone", "Normal", V(0, 0, 0), false},
        {"Cone", "Top Radius", 0.5, true},
        {"Torus", "Angle2", 90.0, true},
        {"Sphere", "Sphere Radius", "abc", false},
        {"Line", "Line End", V(3, 3, 3), true},
        {"Rectangle", "Rectangle Width", 7.0, true},
        {"Ellipse", "Ellipse Minor Radius", 1.0, true},
        {"Arc", "Arc Third", V(0, -5, 0), true},
        {"Cylinder", "Angle", 180.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " / " + c.row + " = " + c.value.toString().toStdString());
        const TDF_Label label = kindNamed(c.kind)();
        ASSERT_FALSE(label.IsNull());
        // A new grid per case keeps an earlier emission from affecting the next edit.
        OvraPropertyGrid grid;
        grid.setObject(Shape(label));
        std::vector<Emitted> emitted;
        QObject::connect(&grid, &OvraPropertyGrid::updateEditPrimitiveShape,
                         [&emitted, &label](TopoDS_Shape& shape, const QString& name, const QVariant& value) {
                             // The emitted shape must be the one shown, not a copy of some other
                             // shape.
                             EXPECT_TRUE(shape.IsSame(Shape(label)));
                             emitted.push_back({name, value});
                         });
        // A row of that name for any kind, holding the value's own type.
        grid.addProperty(QString::fromLatin1(c.row), QVariant(),
                         c.value.userType() == QMetaType::QVector3D ? OvraPropertyType::Vector3D
                                                                    : OvraPropertyType::String);
        // updateProperty writes the value; the grid then decides whether to emit the edit or drop
        // it.
        grid.updateProperty(QString::fromLatin1(c.row), c.value);
        if (!c.emitted) {
            EXPECT_TRUE(emitted.empty());
            continue;
        }
        ASSERT_EQ(emitted.size(), 1u);
        EXPECT_EQ(emitted[0].name, QString::fromLatin1(c.row));
        EXPECT_EQ(emitted[0].value, c.value);
    }
}

TEST_F(PrimitiveRows, BareShapesAreReplaced)
{
    OvraPropertyGrid grid;
    std::vector<TopoDS_Shape> replaced;
    // Edits to bare shapes do not emit edit signals; they emit a whole replacement shape through
    // updateReplaceShape.
    QObject::connect(&grid, &OvraPropertyGrid::updateReplaceShape,
                     [&replaced](TopoDS_Shape&, const TopoDS_Shape& next) { replaced.push_back(next); });

    const TDF_Label vertex = Plain(BRepBuilderAPI_MakeVertex(gp_Pnt(1, 2, 3)).Shape());
    grid.setObject(Shape(vertex));
    grid.updateProperty(QStringLiteral("Point Position"), V(4, 5, 6));
    ASSERT_EQ(replaced.size(), 1u);
    EXPECT_TRUE(BRep_Tool::Pnt(TopoDS::Vertex(replaced[0])).IsEqual(gp_Pnt(4, 5, 6), 1e-9));

    const TDF_Label edge = Plain(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(3, 0, 0)).Edge());
    grid.setObject(Shape(edge));
    // Moving the end onto the start would leave a zero-length edge, so no replacement is emitted.
    grid.updateProperty(QStringLiteral("Line End"), V(0, 0, 0)); // onto its start: nothing
    EXPECT_EQ(replaced.size(), 1u);
    // Lets the next edit to this grid pass the repeat filter rather than being taken for a repeat.
    PastRepeatFilter();
    grid.updateProperty(QStringLiteral("Line End"), V(0, 5, 0));
    ASSERT_EQ(replaced.size(), 2u);
    TopoDS_Vertex first, last;
    TopExp::Vertices(TopoDS::Edge(replaced[1]), first, last);
    // The replacement edge keeps its start at the origin and ends at the new point.
    EXPECT_TRUE(BRep_Tool::Pnt(last).IsEqual(gp_Pnt(0, 5, 0), 1e-9));
    EXPECT_TRUE(BRep_Tool::Pnt(first).IsEqual(gp_Pnt(0, 0, 0), 1e-9));

    const TDF_Label face = Plain(PolygonFace({gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0), gp_Pnt(1, 1, 0), gp_Pnt(0, 1, 0)}));
    grid.setObject(Shape(face));
    // Two corners cannot make a face, so this edit is dropped.
    grid.updateProperty(QStringLiteral("Face Vertices"), QStringLiteral("0,0,0; 1,0,0"));
    EXPECT_EQ(replaced.size(), 2u);
    PastRepeatFilter();
    grid.updateProperty(QStringLiteral("Face Vertices"), QStringLiteral("0,0,0; 4,0,0; 0,3,0"));
    ASSERT_EQ(replaced.size(), 3u);
    ASSERT_EQ(replaced[2].ShapeType(), TopAbs_FACE);
    std::vector<gp_Pnt> corners;
    // The triangle replacement reads back as three polygon corners.
    ASSERT_TRUE(CollectPolygonFaceVertices(replaced[2], corners));
    EXPECT_EQ(corners.size(), 3u);
}

TEST_F(PrimitiveRows, VertexWithoutLabelShowsItsRowButDropsItsEdit)
{
    gui_common_test::SetSwitch("OVRA_DUMP_MESSAGE", false);
    OvraPropertyGrid grid;
    QSignalSpy replaced(&grid, &OvraPropertyGrid::updateReplaceShape);
    TopoDS_Shape vertex = BRepBuilderAPI_MakeVertex(gp_Pnt(1, 2, 3)).Shape();
    grid.setObject(vertex);
    // Without a label the edit is dropped, even though the row is shown.
    grid.updateProperty(QStringLiteral("Point Position"), V(4, 5, 6));
    EXPECT_EQ(replaced.count(), 0);
}

TEST_F(PrimitiveRows, PointListTextAndParsing)
{
    // Coordinates are joined by ", " and points by "; ", with at most 12 significant digits:
    // 123456789012345 becomes 1.23456789012e+14. An empty list gives empty text.
    EXPECT_EQ(formatPointList({gp_Pnt(0.1, 2, -3), gp_Pnt(1e-13, 123456789012345.0, 0)}),
              QStringLiteral("0.1, 2, -3; 1e-13, 1.23456789012e+14, 0"));
    EXPECT_EQ(formatPointList({}), QString());
    std::vector<gp_Pnt> points;
    // Brackets, parentheses and semicolons all act as separators here, giving the points (1, 2, 3)
    // and (4, 5, 6).
    EXPECT_TRUE(ParsePointList(QStringLiteral("[1,2,3] (4;5;6)"), points));
    ASSERT_EQ(points.size(), 2u);
    EXPECT_TRUE(points[1].IsEqual(gp_Pnt(4, 5, 6), 0));
    // Flat numbers are grouped in threes, with exponent, sign and leading dot all accepted: the
    // result is (10, -2, 3) and (0.5, 0, 0).
    EXPECT_TRUE(ParsePointList(QStringLiteral("1e1 -2 +3 .5 0 0"), points));
    EXPECT_TRUE(points[0].IsEqual(gp_Pnt(10, -2, 3), 0));
    // A variant list fails if any entry is not a vector, or if it holds fewer than two points.
    EXPECT_FALSE(ParsePointList(QVariantList{V(0, 0, 0), QStringLiteral("x")}, points));
    EXPECT_FALSE(ParsePointList(QVariantList{V(0, 0, 0)}, points));
    ASSERT_TRUE(ParsePointList(QVariantList{V(0, 0, 0), V(1, 2, 3)}, points));
    EXPECT_TRUE(points[1].IsEqual(gp_Pnt(1, 2, 3), 0));
}

} // namespace test_property_primitive_rows_cpp
