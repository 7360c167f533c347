/*
 * Keeps a full ellipse as a parametric shape label. Creation builds the edge, adds the label, lays
 * out three named parameter children and writes their values, then, in parametric mode, registers
 * a rebuild that reads the values back and replaces the edge. Transforms and clones either fold
 * the transformation into the stored centre and radii, or fall back to a plain shape when the
 * result could no longer be described with the major axis along world X. Every build goes through
 * BuildEllipse, so every path meets the same kernel refusals.
 */
#include "EllipseShapeParaCreator.h"

#include "CurveCreatorSupport.h"
#include "ParametricFeatureManager.h"
#include "ShapeParaCreatorTool.h"

#include <GC_MakeEllipse.hxx>
#include <Geom_Ellipse.hxx>
#include <gp.hxx>
#include <gp_Ax2.hxx>

#include <cmath>

namespace {

const char* const kEllipseCenter = "Base Point";
const char* const kEllipseMajor = "MajorRadius";
const char* const kEllipseMinor = "MinorRadius";

// Whether the transformed ellipse can again be described with its major axis along X.
bool Expressible(const gp_Trsf& trsf, double majorRadius, double minorRadius)
{
    // The Z test keeps the plane horizontal. When the radii are equal the ellipse is a circle and
    // the direction of X does not matter, so only then is the X test skipped.
    if (!ovra_curve::MapsParallel(gp::DZ(), gp::DZ(), trsf))
        return false;
    return majorRadius == minorRadius || ovra_curve::MapsParallel(gp::DX(), gp::DX(), trsf);
}

} // namespace

EllipseShapeParaCreator::EllipseShapeParaCreator() = default;
EllipseShapeParaCreator::EllipseShapeParaCreator(const EllipseShapeParaCreator& other) = default;
EllipseShapeParaCreator& EllipseShapeParaCreator::operator=(const EllipseShapeParaCreator& other) = default;
EllipseShapeParaCreator::~EllipseShapeParaCreator() = default;

TopoDS_Shape EllipseShapeParaCreator::BuildEllipse(const gp_Pnt& center, double majorRadius, double minorRadius)
{
    // The normal is along world Z and the X direction along world X, so the major radius lies
    // along X wherever the centre is.
    const gp_Ax2 frame(center, gp::DZ(), gp::DX());
    GC_MakeEllipse ellipse(frame, majorRadius, minorRadius);
    return ovra_curve::MakeCurveEdge(ellipse.Value()); // Value raises StdFail_NotDone when refused
}

TDF_Label EllipseShapeParaCreator::CreateEllipse(gp_Pnt center, double majorRadius, double minorRadius)
{
    // The edge is built before a label exists, so radii the kernel refuses raise while the
    // document is still untouched.
    const TopoDS_Shape edge = BuildEllipse(center, majorRadius, minorRadius);
    TDF_Label label = ovra_curve::AddShapeLabel(edge);
    if (label.IsNull())
        return label;
    ovra_curve::NameFromCounter(label, "Ellipse");
    AddCommonAttribute(label);
    // The children must exist before SetShapeParameter, which writes into them by name.
    CreateShapeParameter(label);
    SetShapeParameter(label, center, majorRadius, minorRadius);
    if (ParametricFeatureManager::GetInstance().IsEnabled()) {
        // The rebuild callback makes a fresh creator on each call, so it holds none of this
        // object's state.
        ovra_curve::RegisterFeature(label, "Ellipse", ovra_curve::NamedChildren(label, {kEllipseCenter, kEllipseMajor, kEllipseMinor}),
                                    [](TDF_Label& l) { return EllipseShapeParaCreator().RebuildShape(l); });
    }
    return label;
}

void EllipseShapeParaCreator::CreateShapeParameter(TDF_Label& label)
{
    ovra_curve::WriteTypeChild(label, SHAPE_TYPE_ELLIPSE);
    // Parameters are appended after the label's present children, the type child included: with
    // two children at this point they get tags 3, 4 and 5.
    const int n = label.NbChildren();
    AddParameterChild(label, n + 1, kEllipseCenter, ParameterValueKind::Position);
    AddParameterChild(label, n + 2, kEllipseMajor, ParameterValueKind::Real);
    AddParameterChild(label, n + 3, kEllipseMinor, ParameterValueKind::Real);
}

void EllipseShapeParaCreator::GetParameter(TDF_Label label, gp_Pnt& center, double& majorRadius,
                                           double& minorRadius)
{
    ovra_curve::ReadPointParam(label, kEllipseCenter, center);
    ovra_curve::ReadRealParam(label, kEllipseMajor, majorRadius);
    ovra_curve::ReadRealParam(label, kEllipseMinor, minorRadius);
}

void EllipseShapeParaCreator::SetShapeParameter(TDF_Label& label, const gp_Pnt& center, const double& majorRadius,
                                                const double& minorRadius)
{
    ovra_curve::WritePointParam(label, kEllipseCenter, center);
    ovra_curve::WriteRealParam(label, kEllipseMajor, majorRadius);
    ovra_curve::WriteRealParam(label, kEllipseMinor, minorRadius);
}

void EllipseShapeParaCreator::UpdateShape(TDF_Label& label)
{
    RebuildShape(label);
}

bool EllipseShapeParaCreator::RebuildShape(TDF_Label& label)
{
    if (!ovra_curve::MayRebuildAs(label, SHAPE_TYPE_ELLIPSE))
        return false;
    // The zero defaults remain for any child that is missing, since GetParameter leaves those
    // outputs as they are.
    gp_Pnt center(0, 0, 0);
    double majorRadius = 0.0;
    double minorRadius = 0.0;
    GetParameter(label, center, majorRadius, minorRadius);
    const TopoDS_Shape edge = BuildEllipse(center, majorRadius, minorRadius);
    return ovra_curve::ReplaceShapeInOwnCommand(label, edge);
}

TDF_Label EllipseShapeParaCreator::PerformClone(TDF_Label& label, gp_Trsf trsf)
{
    gp_Pnt center(0, 0, 0);
    double majorRadius = 0.0;
    double minorRadius = 0.0;
    GetParameter(label, center, majorRadius, minorRadius);
    if (!Expressible(trsf, majorRadius, minorRadius))
        return BaseShapeParaCreator::PerformClone(label, trsf); // a turned copy: plain shape
    // The absolute value keeps the radii positive under a negative scale factor: with a factor of
    // -2, radii 3 and 1 become 6 and 2.
    const double scale = std::abs(trsf.ScaleFactor());
    return CreateEllipse(center.Transformed(trsf), majorRadius * scale, minorRadius * scale);
}

void EllipseShapeParaCreator::PerformTransform(TDF_Label& label, gp_Trsf trsf)
{
    gp_Pnt center(0, 0, 0);
    double majorRadius = 0.0;
    double minorRadius = 0.0;
    GetParameter(label, center, majorRadius, minorRadius);
    if (!Expressible(trsf, majorRadius, minorRadius)) {
        ovra_curve::TurnIntoPlainShape(label, trsf);
        return;
    }
    const double scale = std::abs(trsf.ScaleFactor());
    center.Transform(trsf);
    majorRadius *= scale;
    minorRadius *= scale;
    // The edge is built from the new values before anything is stored, so a kernel refusal leaves
    // the old parameters and shape in place.
    const TopoDS_Shape edge = BuildEllipse(center, majorRadius, minorRadius);
    ovra_curve::ReplaceShapeInOwnCommand(label, edge,
                                         [&]() { SetShapeParameter(label, center, majorRadius, minorRadius); });
}

void EllipseShapeParaCreator::PerformObjectTransform(TDF_Label& label, gp_Trsf trsf)
{
    PerformTransform(label, trsf);
}
