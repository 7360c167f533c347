/*
 * Keeps a Bezier curve edge in step with the points stored on its label. Creating one builds the
 * edge first, then adds the label, its name, the common attributes, the type, the control point
 * list and the stored points, and registers a rebuild while parametric mode is on. A rebuild reads
 * the points back, makes a new edge and replaces the label's shape. Clone and transform move the
 * stored points rather than the edge, so the result matches what a later rebuild would give.
 */
#include "BezierShapeParaCreator.h"

#include "CurveCreatorSupport.h"
#include "ParametricFeatureManager.h"
#include "ShapeParaCreatorTool.h"

#include <Geom_BezierCurve.hxx>
#include <TColgp_Array1OfPnt.hxx>

BezierShapeParaCreator::BezierShapeParaCreator() = default;
BezierShapeParaCreator::BezierShapeParaCreator(const BezierShapeParaCreator& other) = default;
BezierShapeParaCreator& BezierShapeParaCreator::operator=(const BezierShapeParaCreator& other) = default;
BezierShapeParaCreator::~BezierShapeParaCreator() = default;

TopoDS_Shape BezierShapeParaCreator::BuildBezier(const std::vector<gp_Pnt>& points)
{
    if (points.size() < 2)
        return TopoDS_Shape();
    // TColgp arrays here are 1-based: points[0] becomes pole 1 and points[n-1] becomes pole n.
    TColgp_Array1OfPnt poles(1, static_cast<int>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i)
        poles.SetValue(static_cast<int>(i) + 1, points[i]);
    Handle(Geom_BezierCurve) curve = new Geom_BezierCurve(poles); // raises above 26 poles
    return ovra_curve::MakeCurveEdge(curve);
}

TDF_Label BezierShapeParaCreator::CreateBezier(const std::vector<gp_Pnt>& points)
{
    const TopoDS_Shape edge = BuildBezier(points);
    if (edge.IsNull())
        return TDF_Label();
    // The edge already exists, so a build that fails or raises leaves the document untouched.
    TDF_Label label = ovra_curve::AddShapeLabel(edge);
    if (label.IsNull())
        return label;
    ovra_curve::NameFromCounter(label, "Bezier");
    AddCommonAttribute(label);
    // The type and the "ControlPoints" child must exist before SetShapeParameter writes the points
    // under it.
    CreateShapeParameter(label);
    SetShapeParameter(label, points);
    if (ParametricFeatureManager::GetInstance().IsEnabled())
        Register(label);
    return label;
}

void BezierShapeParaCreator::Register(const TDF_Label& label)
{
    // The callback builds a fresh creator because creators hold no state. The curve depends on the
    // named children of its control point list, so a change to any point marks it for rebuild.
    ovra_curve::RegisterFeature(label, "Bezier", ovra_curve::NamedChildren(ovra_curve::FindControlPoints(label), {}),
                                [](TDF_Label& l) { return BezierShapeParaCreator().RebuildShape(l); });
}

void BezierShapeParaCreator::CreateShapeParameter(TDF_Label& label)
{
    ovra_curve::WriteTypeChild(label, SHAPE_TYPE_BEZIER);
    ovra_curve::FindOrCreateControlPoints(label);
}

void BezierShapeParaCreator::GetParameter(TDF_Label label, std::vector<gp_Pnt>& points)
{
    ovra_curve::ReadPointList(label, points);
}

void BezierShapeParaCreator::SetShapeParameter(TDF_Label& label, const std::vector<gp_Pnt>& points)
{
    ovra_curve::WritePointList(label, points);
    // A list of another length has other point children: a registered curve follows them,
    // so that marking a new point dirty reaches the curve.
    if (ParametricFeatureManager::GetInstance().IsRegistered(ParametricFeatureManager::MakeLabelKey(label)))
        Register(label);
}

void BezierShapeParaCreator::UpdateShape(TDF_Label& label)
{
    RebuildShape(label);
}

bool BezierShapeParaCreator::RebuildShape(TDF_Label& label)
{
    if (!ovra_curve::MayRebuildAs(label, SHAPE_TYPE_BEZIER))
        return false;
    std::vector<gp_Pnt> points;
    GetParameter(label, points);
    const TopoDS_Shape edge = BuildBezier(points);
    if (edge.IsNull())
        return false;
    return ovra_curve::ReplaceShapeInOwnCommand(label, edge);
}

TDF_Label BezierShapeParaCreator::PerformClone(TDF_Label& label, gp_Trsf trsf)
{
    std::vector<gp_Pnt> points;
    GetParameter(label, points);
    // The clone is a new parametric Bezier made from the moved points, so it can be rebuilt on its
    // own.
    for (gp_Pnt& p : points)
        p.Transform(trsf);
    return CreateBezier(points);
}

void BezierShapeParaCreator::PerformTransform(TDF_Label& label, gp_Trsf trsf)
{
    std::vector<gp_Pnt> points;
    GetParameter(label, points);
    for (gp_Pnt& p : points)
        p.Transform(trsf);
    const TopoDS_Shape edge = BuildBezier(points);
    if (edge.IsNull()) {
        // Stored points that no longer make a curve: move the edge as it stands.
        ovra_curve::TurnIntoPlainShape(label, trsf);
        return;
    }
    // The moved points are written from within the replacement, so the stored points and the edge
    // change together.
    ovra_curve::ReplaceShapeInOwnCommand(label, edge, [&]() { SetShapeParameter(label, points); });
}

void BezierShapeParaCreator::PerformObjectTransform(TDF_Label& label, gp_Trsf trsf)
{
    // A transform of the object is the same point transform.
    PerformTransform(label, trsf);
}
