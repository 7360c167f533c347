/*
 * Creates, rebuilds and transforms a parametric cylinder solid, full or partial, with its sweep
 * angle in degrees. CreateInFrame builds the solid from the caller's values, then adds and names
 * the label, writes the type and five parameter children, stores the values and the frame's X
 * direction, and always registers a rebuild. RebuildShape reads the children and the kept frame,
 * and BuildSolid raises too-small values before calling the kernel. Clone and transform share
 * ImageOf, which maps the frame and scales radius and height. A clone creates a new label; a
 * transform rewrites parameters and kept X, then replaces the shape.
 */
#include "CylinderShapeParaCreator.h"

#include "ShapeParaCreatorTool.h"
#include "internal/LabelLayoutAccess.h"
#include "internal/SolidPrimitiveSupport.h"

#include <BRepPrimAPI_MakeCylinder.hxx>

#include <algorithm>
#include <cmath>

namespace {

const char* const kCylinderBasePoint = "Base Point";
const char* const kCylinderNormal = "Normal";
// The radius is stored under the name "Bottom Radius".
const char* const kCylinderRadius = "Bottom Radius";
const char* const kCylinderHeight = "Height";
const char* const kCylinderAngle = "Angle";

// The cylinder of a label carried by a transformation: its right-handed frame and values.
struct CylinderImage
{
    gp_Ax2 frame;
    double radius;
    double height;
    double angle;
};

CylinderImage ImageOf(CylinderShapeParaCreator& creator, TDF_Label& label, const gp_Trsf& trsf)
{
    gp_Pnt basePoint(0.0, 0.0, 0.0);
    gp_Dir normal(1.0, 0.0, 0.0);
    // These are the fallbacks for missing children: normal along X, zero sizes, and a 360-degree,
    // full angle.
    double radius = 0.0, height = 0.0, angle = 360.0;
    creator.GetParameter(label, basePoint, normal, radius, height, angle);
    // Radius and height scale by the same factor; the angle is unchanged.
    const double factor = ovra_solid::SizeFactor(trsf);
    const gp_Ax2 frame =
        ovra_solid::SweepFrameImage(creator.GetFrame(label), trsf, ovra_solid::FullTurnWhenOutOfRange(angle));
    // The angle handed on is the one read, not the in-range value used for the frame.
    return {frame, radius * factor, height * factor, angle};
}

} // namespace

CylinderShapeParaCreator::CylinderShapeParaCreator() = default;
CylinderShapeParaCreator::CylinderShapeParaCreator(const CylinderShapeParaCreator&) = default;
CylinderShapeParaCreator& CylinderShapeParaCreator::operator=(const CylinderShapeParaCreator&) = default;
CylinderShapeParaCreator::~CylinderShapeParaCreator() = default;

TDF_Label CylinderShapeParaCreator::CreateCylinder(gp_Pnt basePoint, gp_Dir normal, double radius, double height,
                                                   double angle)
{
    // With no X direction given, FrameWithX derives it from the normal.
    return CreateInFrame(ovra_solid::FrameWithX(basePoint, normal, nullptr), radius, height, angle);
}

TDF_Label CylinderShapeParaCreator::CreateInFrame(const gp_Ax2& frame, double radius, double height, double angle)
{
    // Geometry first, with the caller's values unchanged: a kernel failure leaves the
    // document and the name counter untouched.
    const TopoDS_Shape solid = BRepPrimAPI_MakeCylinder(frame, radius, height, angle * M_PI / 180.0).Shape();

    TDF_Label label = ovra_solid::AddShapeLabel(solid);
    if (label.IsNull())
        return label;
    NameNewShape(label, "Cylinder");
    AddCommonAttribute(label);
    CreateShapeParameter(label);
    // The location and direction come from the frame, which for a clone is the mapped one.
    SetShapeParameter(label, frame.Location(), frame.Direction(), radius, height, angle);
    // X is not among the parameters, so it is kept here; otherwise a rebuild would derive it again
    // and turn a partial cylinder's opening.
    ovra_solid::KeepFrameX(label, frame);

    // Unlike creation paths that check parametric mode, this registers every new cylinder. The
    // lambda captures nothing and uses a fresh creator each time.
    ovra_solid::RegisterRebuild(label, "Cylinder", {kCylinderBasePoint, kCylinderNormal, kCylinderRadius, kCylinderHeight, kCylinderAngle},
                                [](TDF_Label& target) { return CylinderShapeParaCreator().RebuildShape(target); });
    return label;
}

void CylinderShapeParaCreator::CreateShapeParameter(TDF_Label& label)
{
    ovra_shape_doc::WriteTypeChild(label, SHAPE_TYPE_CYLINDER);

    // Children are numbered after the ones already on the label.
    const int n = label.NbChildren();
    AddParameterChild(label, n + 1, kCylinderBasePoint, ParameterValueKind::Position);
    // The normal uses the Position kind; ReadDirection and WriteDirection convert it.
    AddParameterChild(label, n + 2, kCylinderNormal, ParameterValueKind::Position);
    AddParameterChild(label, n + 3, kCylinderRadius, ParameterValueKind::Real);
    AddParameterChild(label, n + 4, kCylinderHeight, ParameterValueKind::Real);
    AddParameterChild(label, n + 5, kCylinderAngle, ParameterValueKind::Real);
}

void CylinderShapeParaCreator::GetParameter(TDF_Label label, gp_Pnt& basePoint, gp_Dir& normal, double& radius,
                                            double& height, double& angle)
{
    // Children are matched by name. For the three reals, the output is set from GetDoubleParaValue
    // whenever a child of that name is found.
    ovra_shape_doc::ForEachParameterChild(label, [&](TDF_Label& child, const std::string& name) {
        if (name == kCylinderBasePoint)
            ovra_shape_doc::ReadPosition(child, basePoint);
        else if (name == kCylinderNormal)
            ovra_shape_doc::ReadDirection(child, normal);
        else if (name == kCylinderRadius)
            radius = GetDoubleParaValue(child);
        else if (name == kCylinderHeight)
            height = GetDoubleParaValue(child);
        else if (name == kCylinderAngle)
            angle = GetDoubleParaValue(child);
    });
}

void CylinderShapeParaCreator::SetShapeParameter(TDF_Label& label, const gp_Pnt& basePoint, const gp_Dir& normal,
                                                 const double& radius, const double& height, const double& angle)
{
    ovra_shape_doc::ForEachParameterChild(label, [&](TDF_Label& child, const std::string& name) {
        if (name == kCylinderBasePoint)
            ovra_shape_doc::WritePosition(child, basePoint);
        else if (name == kCylinderNormal)
            ovra_shape_doc::WriteDirection(child, normal);
        else if (name == kCylinderRadius)
            ovra_shape_doc::WriteReal(child, radius);
        else if (name == kCylinderHeight)
            ovra_shape_doc::WriteReal(child, height);
        else if (name == kCylinderAngle)
            ovra_shape_doc::WriteReal(child, angle);
    });
}

gp_Ax2 CylinderShapeParaCreator::GetFrame(const TDF_Label& label)
{
    gp_Pnt basePoint(0.0, 0.0, 0.0);
    gp_Dir normal(1.0, 0.0, 0.0);
    double radius = 0.0, height = 0.0, angle = 360.0;
    GetParameter(label, basePoint, normal, radius, height, angle);
    // Only base point and normal are used; KeptFrame adds the stored X direction.
    return ovra_solid::KeptFrame(label, basePoint, normal);
}

TopoDS_Shape CylinderShapeParaCreator::BuildSolid(const gp_Ax2& frame, double radius, double height, double angle)
{
    // Radius and height are raised to at least 1e-6, so a radius of 0 and a height of -5 give a
    // tiny solid instead of a kernel refusal.
    radius = std::max(radius, 1e-6);
    height = std::max(height, 1e-6);
    // The angle is brought into range before conversion to radians.
    angle = ovra_solid::FullTurnWhenOutOfRange(angle);
    return BRepPrimAPI_MakeCylinder(frame, radius, height, angle * M_PI / 180.0).Shape();
}

void CylinderShapeParaCreator::UpdateShape(TDF_Label& label)
{
    RebuildShape(label);
}

bool CylinderShapeParaCreator::RebuildShape(TDF_Label& label)
{
    gp_Pnt basePoint(0.0, 0.0, 0.0);
    gp_Dir normal(1.0, 0.0, 0.0);
    double radius = 0.0, height = 0.0, angle = 360.0;
    GetParameter(label, basePoint, normal, radius, height, angle);
    // GetFrame reads the point and normal again and adds the kept X, so rebuild and creation give
    // the same solid.
    const TopoDS_Shape solid = BuildSolid(GetFrame(label), radius, height, angle);
    return ovra_solid::ReplaceShape(label, solid, false);
}

TDF_Label CylinderShapeParaCreator::PerformClone(TDF_Label& label, gp_Trsf trsf)
{
    const CylinderImage image = ImageOf(*this, label, trsf);
    // The clone is a new, registered label carrying the mapped frame's X.
    return CreateInFrame(image.frame, image.radius, image.height, image.angle);
}

void CylinderShapeParaCreator::TransformParameters(TDF_Label& label, const gp_Trsf& trsf)
{
    const CylinderImage image = ImageOf(*this, label, trsf);
    // Build before writing: a refused solid leaves label and parameters as they were.
    const TopoDS_Shape solid = BuildSolid(image.frame, image.radius, image.height, image.angle);
    SetShapeParameter(label, image.frame.Location(), image.frame.Direction(), image.radius, image.height,
                      image.angle);
    // The new X is kept after the parameters are written, so the next rebuild matches the
    // transformed solid.
    ovra_solid::KeepFrameX(label, image.frame);
    ovra_solid::ReplaceShape(label, solid, false);
}

void CylinderShapeParaCreator::PerformTransform(TDF_Label& label, gp_Trsf trsf)
{
    TransformParameters(label, trsf);
}

void CylinderShapeParaCreator::PerformObjectTransform(TDF_Label& label, gp_Trsf trsf)
{
    // An object transform takes the same path as PerformTransform.
    TransformParameters(label, trsf);
}

void CylinderShapeParaCreator::AddElementProperty(TDF_Label& label)
{
    // Cylinders get the solid element property.
    AddSolidElementProperty(label);
}
