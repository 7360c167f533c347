/*
 * Builds a full circle as one closed edge about a stored centre and radius, always in a frame
 * whose normal is world Z and whose X is world X. CreateCircle builds the edge first, then adds
 * the label, names it, writes the type and the two parameter children, stores the values, and
 * registers a rebuild when parametric mode is on. RebuildShape reads the two children back and
 * swaps the edge in. Clone and transform fold a transformation into centre and radius only when
 * world Z stays parallel to itself; otherwise the result is a plain shape.
 */
#include "CircleShapeParaCreator.h"

#include "CurveCreatorSupport.h"
#include "ParametricFeatureManager.h"
#include "ShapeParaCreatorTool.h"

#include <GC_MakeCircle.hxx>
#include <Geom_Circle.hxx>
#include <gp.hxx>
#include <gp_Ax2.hxx>

#include <cmath>

namespace {

const char* const kCircleCenter = "Base Point";
const char* const kCircleRadius = "Radius";

} // namespace

CircleShapeParaCreator::CircleShapeParaCreator() = default;
CircleShapeParaCreator::CircleShapeParaCreator(const CircleShapeParaCreator& other) = default;
CircleShapeParaCreator& CircleShapeParaCreator::operator=(const CircleShapeParaCreator& other) = default;
CircleShapeParaCreator::~CircleShapeParaCreator() = default;

TopoDS_Shape CircleShapeParaCreator::BuildCircle(const gp_Pnt& center, double radius)
{
    // The orientation is fixed here, so only centre and radius describe a circle; this is why the
    // transform paths first check that world Z keeps its direction.
    const gp_Ax2 frame(center, gp::DZ(), gp::DX());
    GC_MakeCircle circle(frame, radius);
    return ovra_curve::MakeCurveEdge(circle.Value()); // Value raises StdFail_NotDone when refused
}

TDF_Label CircleShapeParaCreator::CreateCircle(gp_Pnt center, double radius)
{
    // The edge is built before any label exists, so a refused radius throws with the document
    // untouched.
    const TopoDS_Shape edge = BuildCircle(center, radius);
    TDF_Label label = ovra_curve::AddShapeLabel(edge);
    if (label.IsNull())
        return label;
    ovra_curve::NameFromCounter(label, "Circle");
    AddCommonAttribute(label);
    // The children must exist before SetShapeParameter, which writes to them by name.
    CreateShapeParameter(label);
    SetShapeParameter(label, center, radius);
    if (ParametricFeatureManager::GetInstance().IsEnabled()) {
        // The lambda makes a fresh creator on each call and captures nothing, so a rebuild depends
        // only on the label's two named children.
        ovra_curve::RegisterFeature(label, "Circle", ovra_curve::NamedChildren(label, {kCircleCenter, kCircleRadius}),
                                    [](TDF_Label& l) { return CircleShapeParaCreator().RebuildShape(l); });
    }
    return label;
}

void CircleShapeParaCreator::CreateShapeParameter(TDF_Label& label)
{
    ovra_curve::WriteTypeChild(label, SHAPE_TYPE_CIRCLE);
    // New children are numbered after the existing ones: with 8 children already, the centre goes
    // to tag 9 and the radius to tag 10.
    const int n = label.NbChildren();
    AddParameterChild(label, n + 1, kCircleCenter, ParameterValueKind::Position);
    AddParameterChild(label, n + 2, kCircleRadius, ParameterValueKind::Real);
}

void CircleShapeParaCreator::GetParameter(TDF_Label label, gp_Pnt& center, double& radius)
{
    ovra_curve::ReadPointParam(label, kCircleCenter, center);
    ovra_curve::ReadRealParam(label, kCircleRadius, radius);
}

void CircleShapeParaCreator::SetShapeParameter(TDF_Label& label, const gp_Pnt& center, const double& radius)
{
    ovra_curve::WritePointParam(label, kCircleCenter, center);
    ovra_curve::WriteRealParam(label, kCircleRadius, radius);
}

void CircleShapeParaCreator::UpdateShape(TDF_Label& label)
{
    RebuildShape(label);
}

bool CircleShapeParaCreator::RebuildShape(TDF_Label& label)
{
    // The label must pass MayRebuildAs for type 6; otherwise the shape is left as it is and false
    // is returned.
    if (!ovra_curve::MayRebuildAs(label, SHAPE_TYPE_CIRCLE))
        return false;
    gp_Pnt center(0, 0, 0);
    double radius = 0.0;
    GetParameter(label, center, radius);
    const TopoDS_Shape edge = BuildCircle(center, radius);
    return ovra_curve::ReplaceShapeInOwnCommand(label, edge);
}

TDF_Label CircleShapeParaCreator::PerformClone(TDF_Label& label, gp_Trsf trsf)
{
    // Both directions are world Z, so this asks whether trsf keeps the plane horizontal. A mirror
    // in the XY plane maps Z to -Z and passes, but a 90° turn about X maps Z to -Y and falls back
    // to a plain copy.
    if (!ovra_curve::MapsParallel(gp::DZ(), gp::DZ(), trsf))
        return BaseShapeParaCreator::PerformClone(label, trsf); // a tilted copy: plain shape
    gp_Pnt center(0, 0, 0);
    double radius = 0.0;
    GetParameter(label, center, radius);
    // gp_Trsf reports a negative scale factor for a point mirror, for example -1, so the absolute
    // value keeps the radius at r.
    return CreateCircle(center.Transformed(trsf), radius * std::abs(trsf.ScaleFactor()));
}

void CircleShapeParaCreator::PerformTransform(TDF_Label& label, gp_Trsf trsf)
{
    if (!ovra_curve::MapsParallel(gp::DZ(), gp::DZ(), trsf)) {
        ovra_curve::TurnIntoPlainShape(label, trsf);
        return;
    }
    gp_Pnt center(0, 0, 0);
    double radius = 0.0;
    GetParameter(label, center, radius);
    center.Transform(trsf);
    radius *= std::abs(trsf.ScaleFactor());
    const TopoDS_Shape edge = BuildCircle(center, radius);
    // The new centre and radius go in as a callback, so they are written inside the same command
    // as the shape swap.
    ovra_curve::ReplaceShapeInOwnCommand(label, edge, [&]() { SetShapeParameter(label, center, radius); });
}

void CircleShapeParaCreator::PerformObjectTransform(TDF_Label& label, gp_Trsf trsf)
{
    PerformTransform(label, trsf);
}
