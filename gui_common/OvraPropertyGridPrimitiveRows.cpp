// The property grid's rows of a parametric primitive (or of a bare vertex, straight edge or
// polygonal face): shown from the parameters stored under the shape's label, and an edited
// row checked and passed on as a request (the grid never changes the document here).

#include "OvraPropertyGrid.h"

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
#include "LineShapeParaCreator.h"
#include "OrthPolygonShapeParaCreator.h"
#include "ParameterDisplayNames.h"
#include "ParametricFeatureManager.h"
#include "PropertyGridRows.h"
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
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>

#include <QVector3D>

#include <string>

namespace PDN = ParameterDisplayNames;
using namespace OvraPropertyGridRows;

namespace {

// Converts the point into a QVector3D for the cell, narrowing each coordinate to float; Direction
// does the same for the coordinates of a direction or vector, without normalising them.
QVariant Point(const gp_Pnt& p)
{
    return QVariant::fromValue(QVector3D(float(p.X()), float(p.Y()), float(p.Z())));
}

QVariant Direction(const gp_XYZ& d)
{
    return QVariant::fromValue(QVector3D(float(d.X()), float(d.Y()), float(d.Z())));
}

// True when toVector3D can read the value as three coordinates; the parsed vector is then
// discarded.
bool IsVector(const QVariant& value)
{
    QVector3D v;
    return toVector3D(value, v);
}

// Rejects vectors whose squared length is at most 1e-12, which means a length of at most 1e-6:
// (0.0000005, 0, 0) has a squared length of 2.5e-13 and fails, while (0.001, 0, 0) passes.
bool IsNonZeroVector(const QVariant& value)
{
    QVector3D v;
    if (!toVector3D(value, v))
        return false;
    const float squared = v.x() * v.x() + v.y() * v.y() + v.z() * v.z();
    return squared > 1e-12f;
}

bool IsNumber(const QVariant& value)
{
    bool ok = false;
    value.toDouble(&ok);
    return ok;
}

// Needs a value readable by toInt that is at least 3: "3" passes and "2" fails.
bool IsCount(const QVariant& value)
{
    bool ok = false;
    const int count = value.toInt(&ok);
    return ok && count >= 3;
}

// Needs ParsePointList to succeed and to return at least two points.
bool IsPointList(const QVariant& value)
{
    std::vector<gp_Pnt> points;
    return ParsePointList(value, points) && points.size() >= 2;
}

// Names the check an edited primitive row must pass before its edit is emitted; Passes maps each
// member to its predicate.
enum class Test
{
    Vector,
    NonZeroVector,
    Number,
    NumberOrText,
    Count,
    PointList
};

// Pairs a row's display name with its test; the name is held by reference to the string passed in,
// not copied.
struct RowRule
{
    const QString& name;
    Test test;
};

bool Passes(Test test, const QVariant& value)
{
    switch (test) {
    case Test::Vector:
        return IsVector(value);
    case Test::NonZeroVector:
        return IsNonZeroVector(value);
    case Test::Number:
        return IsNumber(value);
    case Test::NumberOrText:
        // Accepts a number or any text that is not blank after trimming, so an expression shown in
        // a size cell passes here, while Number would reject it.
        return IsNumber(value) || !value.toString().trimmed().isEmpty();
    case Test::Count:
        return IsCount(value);
    case Test::PointList:
        return IsPointList(value);
    }
    // Reached only for a value outside the enum's members, which then fails the test.
    return false;
}

// Looks up the shape's document label through the ShapeLabelMgr singleton; the replace edits below
// refuse to go on when this gives a null label.
TDF_Label LabelOf(const TopoDS_Shape& shape)
{
    return ShapeLabelMgr::GetInstance()->GetShapeLabel(shape);
}

} // namespace

// Finds the parameter child stored under key beneath the shape's label. When that child has a
// non-empty expression, the cell shows the expression as a QString; otherwise it shows the number
// passed in. The key is the child's key, which need not match the row name, as the torus rows
// show.
QVariant OvraPropertyGrid::MakeParameterCell(const TDF_Label& shapeLabel, const char* key, double number) const
{
    const TDF_Label child = ShapeParaCreatorTool::FindParameterChild(shapeLabel, key);
    if (!child.IsNull()) {
        const std::string expression = ParametricFeatureManager::GetInstance().GetParamExpression(child);
        if (!expression.empty())
            return QString::fromStdString(expression);
    }
    return number;
}

// Every primitive edit leaves through this one signal, carrying the row's display name; the
// receiver makes the change, not the grid.
void OvraPropertyGrid::EmitPrimitiveEdit(TopoDS_Shape& shape, const QString& name, const QVariant& value)
{
    Q_EMIT updateEditPrimitiveShape(shape, name, value);
}

// Chooses a display handler from ShapeLabelMgr's primitive type code. A code not listed falls back
// to the shape's own geometry: a vertex shows its position, a straight edge shows its two ends,
// and anything else is tried as a polygonal face, which adds no row unless its vertices can be
// collected.
void OvraPropertyGrid::SetPropertyForPrimitive(TopoDS_Shape& shape)
{
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    if (labels == nullptr)
        return;
    switch (labels->GetPrimitiveType(shape)) {
    case 2: HandleLineProperty(shape); return;
    case 3: HandleRectangleProperty(shape); return;
    case 4: HandlePolygonProperty(shape); return;
    case 5: HandleArcProperty(shape); return;
    case 6: HandleCircleProperty(shape); return;
    case 7: HandleEllipseProperty(shape); return;
    case 8: HandleBSplineProperty(shape); return;
    case 9: HandleBezierProperty(shape); return;
    case 10: HandleBoxProperty(shape); return;
    case 11: HandleCylinderProperty(shape); return;
    case 12: HandleSphereProperty(shape); return;
    case 13: HandleConeProperty(shape); return;
    case 14: HandleTorusProperty(shape); return;
    case 18: HandleRevolveProperty(shape); return;
    case 22: HandleExtrudeProperty(shape); return;
    case 23: HandleExtrudeLoopProperty(shape); return;
    default: break;
    }
    // The fallback reads the shape's topology, and ShapeType must not be called on a null shape,
    // so a null shape stops here.
    if (shape.IsNull())
        return;
    if (shape.ShapeType() == TopAbs_VERTEX)
        HandlePointProperty(shape);
    else if (IsStraightEdge(shape))
        HandleEdgeLineProperty(shape);
    else
        HandlePolygonFaceProperty(shape);
}

// Mirrors SetPropertyForPrimitive for edits: the same codes reach the matching Update method, and
// unlisted codes go to the vertex, straight-edge or polygon-face edit.
void OvraPropertyGrid::HandlePrimitiveProperty(TopoDS_Shape& shape, QString name, QVariant value)
{
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    if (labels == nullptr)
        return;
    const int code = labels->GetPrimitiveType(shape);
    // A code of -1 aborts the edit by throwing a std::string, which propagates to whoever called
    // this.
    if (code == -1)
        throw std::string("shape of property is empty");
    switch (code) {
    case 2: UpdateLineProperty(shape, name, value); return;
    case 3: UpdateRectangleProperty(shape, name, value); return;
    case 4: UpdatePolygonProperty(shape, name, value); return;
    case 5: UpdateArcProperty(shape, name, value); return;
    case 6: UpdateCircleProperty(shape, name, value); return;
    case 7: UpdateEllipseProperty(shape, name, value); return;
    case 8: UpdateBSplineProperty(shape, name, value); return;
    case 9: UpdateBezierProperty(shape, name, value); return;
    case 10: UpdateBoxProperty(shape, name, value); return;
    case 11: UpdateCylinderProperty(shape, name, value); return;
    case 12: UpdateSphereProperty(shape, name, value); return;
    case 13: UpdateConeProperty(shape, name, value); return;
    case 14: UpdateTorusProperty(shape, name, value); return;
    case 18: UpdateRevolveProperty(shape, name, value); return;
    case 22: UpdateExtrudeProperty(shape, name, value); return;
    case 23: UpdateExtrudeLoopProperty(shape, name, value); return;
    default: break;
    }
    if (shape.ShapeType() == TopAbs_VERTEX)
        UpdatePointProperty(shape, name, value);
    else if (IsStraightEdge(shape))
        UpdateEdgeLineProperty(shape, name, value);
    else
        UpdatePolygonFaceProperty(shape, name, value);
}

// ---- display ---------------------------------------------------------------------------

void OvraPropertyGrid::HandleLineProperty(TopoDS_Shape& shape)
{
    // Both points start at the origin, and the rows show whatever GetParameter leaves in them.
    gp_Pnt start(0, 0, 0), end(0, 0, 0);
    LineShapeParaCreator().GetParameter(LabelOf(shape), start, end);
    addProperty(PDN::LineStart, Point(start), OvraPropertyType::Vector3D);
    addProperty(PDN::LineEnd, Point(end), OvraPropertyType::Vector3D);
}

void OvraPropertyGrid::HandleRectangleProperty(TopoDS_Shape& shape)
{
    // The label is looked up once because the size rows need it for MakeParameterCell as well as
    // for GetParameter.
    const TDF_Label label = LabelOf(shape);
    gp_Pnt base(0, 0, 0);
    double length = 0.0, width = 0.0;
    RectangleShapeParaCreator().GetParameter(label, base, length, width);
    addProperty(PDN::RectangleBase, Point(base), OvraPropertyType::Vector3D);
    addProperty(PDN::RectangleLength, MakeParameterCell(label, "Length", length), OvraPropertyType::Double);
    addProperty(PDN::RectangleWidth, MakeParameterCell(label, "Width", width), OvraPropertyType::Double);
}

void OvraPropertyGrid::HandlePolygonProperty(TopoDS_Shape& shape)
{
    gp_Pnt base(0, 0, 0), second(0, 0, 0);
    int edges = 0;
    OrthPolygonShapeParaCreator().GetParameter(LabelOf(shape), base, second, edges);
    addProperty(PDN::PolygonBase, Point(base), OvraPropertyType::Vector3D);
    addProperty(PDN::PolygonSecond, Point(second), OvraPropertyType::Vector3D);
    // The edge count is an int shown in a Double row; its edit goes through the Count test, which
    // needs at least 3.
    addProperty(PDN::PolygonEdges, edges, OvraPropertyType::Double);
}

void OvraPropertyGrid::HandleArcProperty(TopoDS_Shape& shape)
{
    gp_Pnt first(0, 0, 0), second(0, 0, 0), third(0, 0, 0);
    ArcShapeParaCreator().GetParameter(LabelOf(shape), first, second, third);
    addProperty(PDN::ArcStart, Point(first), OvraPropertyType::Vector3D);
    addProperty(PDN::ArcEnd, Point(second), OvraPropertyType::Vector3D);
    addProperty(PDN::ArcThird, Point(third), OvraPropertyType::Vector3D);
}

void OvraPropertyGrid::HandleCircleProperty(TopoDS_Shape& shape)
{
    const TDF_Label label = LabelOf(shape);
    gp_Pnt centre(0, 0, 0);
    double radius = 0.0;
    CircleShapeParaCreator().GetParameter(label, centre, radius);
    addProperty(PDN::CircleCenter, Point(centre), OvraPropertyType::Vector3D);
    addProperty(PDN::CircleRadius, MakeParameterCell(label, "Radius", radius), OvraPropertyType::Double);
}

void OvraPropertyGrid::HandleEllipseProperty(TopoDS_Shape& shape)
{
    const TDF_Label label = LabelOf(shape);
    gp_Pnt centre(0, 0, 0);
    double major = 0.0, minor = 0.0;
    EllipseShapeParaCreator().GetParameter(label, centre, major, minor);
    addProperty(PDN::EllipseCenter, Point(centre), OvraPropertyType::Vector3D);
    addProperty(PDN::EllipseMajorRadius, MakeParameterCell(label, "MajorRadius", major), OvraPropertyType::Double);
    addProperty(PDN::EllipseMinorRadius, MakeParameterCell(label, "MinorRadius", minor), OvraPropertyType::Double);
}

void OvraPropertyGrid::HandleBSplineProperty(TopoDS_Shape& shape)
{
    std::vector<gp_Pnt> points;
    BSplineShapeParaCreator().GetParameter(LabelOf(shape), points);
    // The control points are shown as one text cell through formatPointList; an edit is read back
    // by ParsePointList and needs at least two points.
    addProperty(PDN::BSplineControlPoints, formatPointList(points), OvraPropertyType::String);
}

void OvraPropertyGrid::HandleBezierProperty(TopoDS_Shape& shape)
{
    std::vector<gp_Pnt> points;
    BezierShapeParaCreator().GetParameter(LabelOf(shape), points);
    addProperty(PDN::BezierControlPoints, formatPointList(points), OvraPropertyType::String);
}

void OvraPropertyGrid::HandleBoxProperty(TopoDS_Shape& shape)
{
    const TDF_Label label = LabelOf(shape);
    gp_Pnt base(0, 0, 0);
    gp_Dir direction(1, 0, 0);
    double length = 0.0, width = 0.0, height = 0.0;
    BoxShapeParaCreator().GetParameter(label, base, direction, length, width, height);
    // Size cells may hold expression text from MakeParameterCell. For the box, such text also
    // passes the edit check; for the other primitives' sizes, only a number does.
    addProperty(PDN::BoxLength, MakeParameterCell(label, "Length", length), OvraPropertyType::Double);
    addProperty(PDN::BoxWidth, MakeParameterCell(label, "Width", width), OvraPropertyType::Double);
    addProperty(PDN::BoxHeight, MakeParameterCell(label, "Height", height), OvraPropertyType::Double);
    addProperty(PDN::BoxStartPoint, Point(base), OvraPropertyType::Vector3D);
    // The Normal row name is shared with the cylinder and the cone, and for all three the edit
    // must be a non-zero vector.
    addProperty(PDN::Normal, Direction(direction.XYZ()), OvraPropertyType::Vector3D);
}

void OvraPropertyGrid::HandleCylinderProperty(TopoDS_Shape& shape)
{
    const TDF_Label label = LabelOf(shape);
    gp_Pnt base(0, 0, 0);
    gp_Dir direction(1, 0, 0);
    double radius = 0.0, height = 0.0, angle = 0.0;
    CylinderShapeParaCreator().GetParameter(label, base, direction, radius, height, angle);
    addProperty(PDN::CylinderBottomCenter, Point(base), OvraPropertyType::Vector3D);
    // The radius is read from the parameter child keyed "Bottom Radius", the same key the cone
    // uses for its bottom radius.
    addProperty(PDN::CylinderRadius, MakeParameterCell(label, "Bottom Radius", radius), OvraPropertyType::Double);
    addProperty(PDN::CylinderHeight, MakeParameterCell(label, "Height", height), OvraPropertyType::Double);
    addProperty(PDN::Normal, Direction(direction.XYZ()), OvraPropertyType::Vector3D);
    addProperty(PDN::Angle, MakeParameterCell(label, "Angle", angle), OvraPropertyType::Double);
}

void OvraPropertyGrid::HandleSphereProperty(TopoDS_Shape& shape)
{
    const TDF_Label label = LabelOf(shape);
    gp_Pnt centre(0, 0, 0);
    double radius = 0.0, angle1 = 0.0, angle2 = 0.0, angle3 = 0.0;
    SphereShapeParaCreator().GetParameter(label, centre, radius, angle1, angle2, angle3);
    addProperty(PDN::SphereCenter, Point(centre), OvraPropertyType::Vector3D);
    addProperty(PDN::SphereRadius, MakeParameterCell(label, "Radius", radius), OvraPropertyType::Double);
    addProperty(PDN::Angle1, MakeParameterCell(label, "Angle1", angle1), OvraPropertyType::Double);
    addProperty(PDN::Angle2, MakeParameterCell(label, "Angle2", angle2), OvraPropertyType::Double);
    addProperty(PDN::Angle3, MakeParameterCell(label, "Angle3", angle3), OvraPropertyType::Double);
}

void OvraPropertyGrid::HandleConeProperty(TopoDS_Shape& shape)
{
    const TDF_Label label = LabelOf(shape);
    gp_Pnt base(0, 0, 0);
    gp_Dir direction(1, 0, 0);
    double bottom = 0.0, top = 0.0, height = 0.0, angle = 0.0;
    ConeShapeParaCreator().GetParameter(label, base, direction, bottom, top, height, angle);
    addProperty(PDN::ConeBottomCenter, Point(base), OvraPropertyType::Vector3D);
    addProperty(PDN::ConeBottomRadius, MakeParameterCell(label, "Bottom Radius", bottom), OvraPropertyType::Double);
    addProperty(PDN::ConeTopRadius, MakeParameterCell(label, "Top Radius", top), OvraPropertyType::Double);
    addProperty(PDN::ConeHeight, MakeParameterCell(label, "Height", height), OvraPropertyType::Double);
    addProperty(PDN::Normal, Direction(direction.XYZ()), OvraPropertyType::Vector3D);
    addProperty(PDN::Angle, MakeParameterCell(label, "Angle", angle), OvraPropertyType::Double);
}

void OvraPropertyGrid::HandleTorusProperty(TopoDS_Shape& shape)
{
    const TDF_Label label = LabelOf(shape);
    gp_Pnt centre(0, 0, 0);
    double major = 0.0, minor = 0.0, angle1 = 0.0, angle2 = 0.0, angle3 = 0.0;
    TorousShapeParaCreator().GetParameter(label, centre, major, minor, angle1, angle2, angle3);
    addProperty(PDN::TorusCenter, Point(centre), OvraPropertyType::Vector3D);
    // The major radius cell reads the child keyed "Bottom Radius", and the minor radius cell reads
    // the one keyed "Radius".
    addProperty(PDN::TorusMajorRadius, MakeParameterCell(label, "Bottom Radius", major), OvraPropertyType::Double);
    addProperty(PDN::TorusMinorRadius, MakeParameterCell(label, "Radius", minor), OvraPropertyType::Double);
    addProperty(PDN::Angle1, MakeParameterCell(label, "Angle1", angle1), OvraPropertyType::Double);
    addProperty(PDN::Angle2, MakeParameterCell(label, "Angle2", angle2), OvraPropertyType::Double);
    addProperty(PDN::Angle3, MakeParameterCell(label, "Angle3", angle3), OvraPropertyType::Double);
}

void OvraPropertyGrid::HandleRevolveProperty(TopoDS_Shape& shape)
{
    const TDF_Label label = LabelOf(shape);
    TopoDS_Shape profile;
    gp_Pnt base(0, 0, 0);
    gp_Dir axis(1, 0, 0);
    double angle = 0.0;
    // GetParameter also fills the profile, but only the axis base, the axis direction and the
    // angle are shown.
    RevolveShapeParaCreator().GetParameter(label, profile, base, axis, angle);
    addProperty(PDN::RevolveBase, Point(base), OvraPropertyType::Vector3D);
    addProperty(PDN::RevolveNormal, Direction(axis.XYZ()), OvraPropertyType::Vector3D);
    addProperty(PDN::RevolveAngle, MakeParameterCell(label, "Angle", angle), OvraPropertyType::Double);
}

void OvraPropertyGrid::HandleExtrudeProperty(TopoDS_Shape& shape)
{
    const TDF_Label label = LabelOf(shape);
    TopoDS_Shape profile;
    gp_Vec vector(0, 0, 0);
    double length = 0.0;
    ExtrudeShapeParaCreator().GetParameter(label, profile, vector, length);
    // The extrusion vector is shown with its components as stored, not normalised.
    addProperty(PDN::ExtrudeDirection, Direction(vector.XYZ()), OvraPropertyType::Vector3D);
    addProperty(PDN::ExtrudeLength, MakeParameterCell(label, "Length", length), OvraPropertyType::Double);
}

void OvraPropertyGrid::HandleExtrudeLoopProperty(TopoDS_Shape& shape)
{
    const TDF_Label label = LabelOf(shape);
    TopoDS_Shape profile;
    gp_Dir direction(1, 0, 0);
    double length = 0.0;
    // Gives the same two rows as a plain extrude, but reads a gp_Dir, and its direction edit must
    // be non-zero, while a plain extrude direction accepts any vector.
    ExtrudeLoopParaCreator().GetParameter(label, profile, direction, length);
    addProperty(PDN::ExtrudeDirection, Direction(direction.XYZ()), OvraPropertyType::Vector3D);
    addProperty(PDN::ExtrudeLength, MakeParameterCell(label, "Length", length), OvraPropertyType::Double);
}

void OvraPropertyGrid::HandlePointProperty(TopoDS_Shape& shape)
{
    // Adds no row unless the shape is a non-null vertex, since BRep_Tool::Pnt is given the shape
    // cast to a vertex.
    if (shape.IsNull() || shape.ShapeType() != TopAbs_VERTEX)
        return;
    addProperty(PDN::PointPosition, Point(BRep_Tool::Pnt(TopoDS::Vertex(shape))), OvraPropertyType::Vector3D);
}

void OvraPropertyGrid::HandleEdgeLineProperty(TopoDS_Shape& shape)
{
    if (!IsStraightEdge(shape))
        return;
    TopoDS_Vertex first, last;
    // Passing false takes the vertices in the edge's stored order without applying its
    // orientation, so a reversed edge still shows the same start and end.
    TopExp::Vertices(TopoDS::Edge(shape), first, last, false);
    // An edge that lacks either vertex shows no rows.
    if (first.IsNull() || last.IsNull())
        return;
    addProperty(PDN::LineStart, Point(BRep_Tool::Pnt(first)), OvraPropertyType::Vector3D);
    addProperty(PDN::LineEnd, Point(BRep_Tool::Pnt(last)), OvraPropertyType::Vector3D);
}

void OvraPropertyGrid::HandlePolygonFaceProperty(TopoDS_Shape& shape)
{
    std::vector<gp_Pnt> points;
    // Rows appear only when CollectPolygonFaceVertices succeeds; otherwise the shape shows no
    // primitive rows at all.
    if (CollectPolygonFaceVertices(shape, points))
        addProperty(PDN::FaceVertices, formatPointList(points), OvraPropertyType::String);
}

// ---- edits -----------------------------------------------------------------------------

namespace {

// Emits the edit when the row is one of the kind's and its value passes the row's test.
template <typename Emit>
void CheckAndEmit(std::initializer_list<RowRule> rules, const QString& name, const QVariant& value, Emit&& emit)
{
    // Only the first rule whose name matches counts: a failing test returns without emitting and
    // without trying later rules, and a name that matches no rule emits nothing, so rows of other
    // kinds are ignored.
    for (const RowRule& rule : rules) {
        if (rule.name != name)
            continue;
        if (Passes(rule.test, value))
            emit();
        return;
    }
}

} // namespace

// Defines one Update method per primitive kind from its list of row rules; each method passes the
// edit on unchanged once the row's test passes, and drops rows that are not listed.
#define OVRA_PRIMITIVE_EDIT(Method, ...)                                                                      \
    void OvraPropertyGrid::Method(TopoDS_Shape& shape, QString name, QVariant value)                          \
    {                                                                                                         \
        CheckAndEmit({__VA_ARGS__}, name, value, [&]() { EmitPrimitiveEdit(shape, name, value); });           \
    }

// Points, centres and bases accept any vector, the zero vector included. Only the Normal rows of
// box, cylinder and cone and the extrude-loop direction reject a zero vector; the revolve normal
// and the plain extrude direction accept one.
OVRA_PRIMITIVE_EDIT(UpdateLineProperty, {PDN::LineStart, Test::Vector}, {PDN::LineEnd, Test::Vector})
OVRA_PRIMITIVE_EDIT(UpdateRectangleProperty, {PDN::RectangleBase, Test::Vector},
                    {PDN::RectangleLength, Test::Number}, {PDN::RectangleWidth, Test::Number})
OVRA_PRIMITIVE_EDIT(UpdatePolygonProperty, {PDN::PolygonBase, Test::Vector}, {PDN::PolygonSecond, Test::Vector},
                    {PDN::PolygonEdges, Test::Count})
OVRA_PRIMITIVE_EDIT(UpdateArcProperty, {PDN::ArcStart, Test::Vector}, {PDN::ArcEnd, Test::Vector},
                    {PDN::ArcThird, Test::Vector})
OVRA_PRIMITIVE_EDIT(UpdateCircleProperty, {PDN::CircleCenter, Test::Vector}, {PDN::CircleRadius, Test::Number})
OVRA_PRIMITIVE_EDIT(UpdateEllipseProperty, {PDN::EllipseCenter, Test::Vector},
                    {PDN::EllipseMajorRadius, Test::Number}, {PDN::EllipseMinorRadius, Test::Number})
OVRA_PRIMITIVE_EDIT(UpdateBSplineProperty, {PDN::BSplineControlPoints, Test::PointList})
OVRA_PRIMITIVE_EDIT(UpdateBezierProperty, {PDN::BezierControlPoints, Test::PointList})
OVRA_PRIMITIVE_EDIT(UpdateBoxProperty, {PDN::BoxStartPoint, Test::Vector}, {PDN::Normal, Test::NonZeroVector},
                    {PDN::BoxLength, Test::NumberOrText}, {PDN::BoxWidth, Test::NumberOrText},
                    {PDN::BoxHeight, Test::NumberOrText})
OVRA_PRIMITIVE_EDIT(UpdateCylinderProperty, {PDN::CylinderBottomCenter, Test::Vector}, {PDN::CylinderRadius, Test::Number},
                    {PDN::CylinderHeight, Test::Number}, {PDN::Angle, Test::Number},
                    {PDN::Normal, Test::NonZeroVector})
OVRA_PRIMITIVE_EDIT(UpdateSphereProperty, {PDN::SphereCenter, Test::Vector}, {PDN::SphereRadius, Test::Number},
                    {PDN::Angle1, Test::Number}, {PDN::Angle2, Test::Number}, {PDN::Angle3, Test::Number})
OVRA_PRIMITIVE_EDIT(UpdateConeProperty, {PDN::ConeBottomCenter, Test::Vector}, {PDN::ConeBottomRadius, Test::Number},
                    {PDN::ConeTopRadius, Test::Number}, {PDN::ConeHeight, Test::Number}, {PDN::Angle, Test::Number},
                    {PDN::Normal, Test::NonZeroVector})
OVRA_PRIMITIVE_EDIT(UpdateTorusProperty, {PDN::TorusCenter, Test::Vector}, {PDN::TorusMajorRadius, Test::Number},
                    {PDN::TorusMinorRadius, Test::Number}, {PDN::Angle1, Test::Number}, {PDN::Angle2, Test::Number},
                    {PDN::Angle3, Test::Number})
OVRA_PRIMITIVE_EDIT(UpdateRevolveProperty, {PDN::RevolveBase, Test::Vector}, {PDN::RevolveNormal, Test::Vector},
                    {PDN::RevolveAngle, Test::Number})
OVRA_PRIMITIVE_EDIT(UpdateExtrudeProperty, {PDN::ExtrudeDirection, Test::Vector},
                    {PDN::ExtrudeLength, Test::Number})
OVRA_PRIMITIVE_EDIT(UpdateExtrudeLoopProperty, {PDN::ExtrudeDirection, Test::NonZeroVector},
                    {PDN::ExtrudeLength, Test::Number})

#undef OVRA_PRIMITIVE_EDIT

void OvraPropertyGrid::UpdatePointProperty(TopoDS_Shape& shape, QString name, QVariant value)
{
    // Unlike the primitive kinds, a point edit builds its replacement here: a new vertex at the
    // typed coordinates, emitted with the old shape for the receiver to swap in. It refuses a
    // wrong row, an unreadable value, a shape that is not a vertex, or a shape without a label.
    QVector3D v;
    if (name != PDN::PointPosition || !toVector3D(value, v) || shape.IsNull() || shape.ShapeType() != TopAbs_VERTEX
        || LabelOf(shape).IsNull())
        return;
    const TopoDS_Shape vertex = BRepBuilderAPI_MakeVertex(gp_Pnt(v.x(), v.y(), v.z())).Shape();
    Q_EMIT updateReplaceShape(shape, vertex);
}

void OvraPropertyGrid::UpdateEdgeLineProperty(TopoDS_Shape& shape, QString name, QVariant value)
{
    // Only the typed end moves and the other end keeps the edge's current vertex: typing (1, 2, 3)
    // as the start of an edge from (0, 0, 0) to (5, 0, 0) asks for an edge from (1, 2, 3) to (5,
    // 0, 0).
    const bool start = name == PDN::LineStart;
    QVector3D v;
    if ((!start && name != PDN::LineEnd) || !IsStraightEdge(shape) || !toVector3D(value, v)
        || LabelOf(shape).IsNull())
        return;
    TopoDS_Vertex first, last;
    TopExp::Vertices(TopoDS::Edge(shape), first, last, false);
    if (first.IsNull() || last.IsNull())
        return;
    const gp_Pnt typed(v.x(), v.y(), v.z());
    const gp_Pnt a = start ? typed : BRep_Tool::Pnt(first);
    const gp_Pnt b = start ? BRep_Tool::Pnt(last) : typed;
    BRepBuilderAPI_MakeEdge edge(a, b);
    // The edge builder fails when the two points coincide, as when the typed start equals the
    // current end, and then nothing is emitted.
    if (!edge.IsDone())
        return;
    Q_EMIT updateReplaceShape(shape, edge.Edge());
}

void OvraPropertyGrid::UpdatePolygonFaceProperty(TopoDS_Shape& shape, QString name, QVariant value)
{
    std::vector<gp_Pnt> points;
    // Needs at least three points; Close adds an edge from the last point back to the first, so
    // three points give a triangle.
    if (name != PDN::FaceVertices || !ParsePointList(value, points) || points.size() < 3 || LabelOf(shape).IsNull())
        return;
    BRepBuilderAPI_MakePolygon polygon;
    for (const gp_Pnt& p : points)
        polygon.Add(p);
    polygon.Close();
    if (!polygon.IsDone())
        return;
    // Passing false lets the face builder use a non-planar surface if the wire needs one; when no
    // face can be made, nothing is emitted.
    BRepBuilderAPI_MakeFace face(polygon.Wire(), false);
    if (!face.IsDone())
        return;
    Q_EMIT updateReplaceShape(shape, face.Face());
}
