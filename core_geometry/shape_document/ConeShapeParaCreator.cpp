/*
 * Creates, rebuilds and transforms a parametric cone solid whose sweep angle is stored in degrees
 * and turned into radians only for the kernel. Creation runs through CreateInFrame: MakeCone with
 * the caller's raw values, then the label, its name, the type and six parameter children, the
 * stored values and the kept frame X direction, then registration when parametric mode is on. A
 * rebuild reads the children and the kept frame, brings the values into range in BuildSolid and
 * replaces the shape. Clone and transform both start from ImageOf, which carries the frame through
 * the transformation and scales the sizes. A clone makes a new cone; a transform rewrites the
 * parameters and kept X of the same label.
 */
#include "ConeShapeParaCreator.h"

#include "ParametricFeatureManager.h"
#include "ShapeParaCreatorTool.h"
#include "internal/LabelLayoutAccess.h"
#include "internal/SolidPrimitiveSupport.h"

#include <BRepPrimAPI_MakeCone.hxx>
#include <TDataStd_Real.hxx>
#include <TDataXtd_Position.hxx>

#include <algorithm>
#include <cmath>

namespace {

// GetParameter and SetShapeParameter match children by these names, and the same strings make up
// the registration list, so renaming one changes which child is read.
const char* const kConeBasePoint = "Base Point";
const char* const kConeBottomRadius = "Bottom Radius";
const char* const kConeTopRadius = "Top Radius";
const char* const kConeHeight = "Height";
const char* const kConeAngle = "Angle";
const char* const kConeNormal = "Normal";

// The cone of a label carried by a transformation: its right-handed frame and values.
struct ConeImage
{
    gp_Ax2 frame;
    double bottomRadius;
    double topRadius;
    double height;
    double angle;
};

ConeImage ImageOf(ConeShapeParaCreator& creator, TDF_Label& label, const gp_Trsf& trsf)
{
    gp_Pnt basePoint(0.0, 0.0, 0.0);
    // These are the fallbacks when a child is missing: normal along X, zero sizes, and a
    // 360-degree angle, which gives a full cone.
    gp_Dir normal(1.0, 0.0, 0.0);
    double bottomRadius = 0.0, topRadius = 0.0, height = 0.0, angle = 360.0;
    creator.GetParameter(label, basePoint, normal, bottomRadius, topRadius, height, angle);
    // One factor scales all three lengths; the angle is copied unchanged.
    const double factor = ovra_solid::SizeFactor(trsf);
    const gp_Ax2 frame =
        ovra_solid::SweepFrameImage(creator.GetFrame(label), trsf, ovra_solid::FullTurnWhenOutOfRange(angle));
    // The angle returned is the one read, not the in-range value.
    return {frame, bottomRadius * factor, topRadius * factor, height * factor, angle};
}

} // namespace

ConeShapeParaCreator::ConeShapeParaCreator() = default;
ConeShapeParaCreator::ConeShapeParaCreator(const ConeShapeParaCreator&) = default;
ConeShapeParaCreator& ConeShapeParaCreator::operator=(const ConeShapeParaCreator&) = default;
ConeShapeParaCreator::~ConeShapeParaCreator() = default;

TDF_Label ConeShapeParaCreator::CreateCone(gp_Pnt basePoint, const gp_Dir& normal, const double& bottomRadius,
                                           const double& topRadius, const double& height, const double& angle)
{
    // No X direction is passed, so FrameWithX derives one from the normal.
    return CreateInFrame(ovra_solid::FrameWithX(basePoint, normal, nullptr), bottomRadius, topRadius, height, angle);
}

TDF_Label ConeShapeParaCreator::CreateInFrame(const gp_Ax2& frame, double bottomRadius, double topRadius,
                                              double height, double angle)
{
    // The raw values go straight to the kernel, with 90 degrees becoming π/2; a refusal throws
    // before a label is added.
    const TopoDS_Shape solid =
        BRepPrimAPI_MakeCone(frame, bottomRadius, topRadius, height, angle * M_PI / 180.0).Solid();
    TDF_Label label = ovra_solid::AddShapeLabel(solid);
    if (label.IsNull())
        return label;
    NameNewShape(label, "Cone");
    AddCommonAttribute(label);
    CreateShapeParameter(label);
    // For a clone, these are the location and direction of the mapped frame.
    SetShapeParameter(label, frame.Location(), frame.Direction(), bottomRadius, topRadius, height, angle);
    // The frame's X is not one of the parameters. Without this step, a rebuild would derive it
    // again from the normal and move the start of a partial cone.
    ovra_solid::KeepFrameX(label, frame);

    if (ParametricFeatureManager::GetInstance().IsEnabled()) {
        ovra_solid::RegisterRebuild(label, "Cone", {kConeBasePoint, kConeNormal, kConeBottomRadius, kConeTopRadius, kConeHeight, kConeAngle},
                                    [](TDF_Label& target) { return ConeShapeParaCreator().RebuildShape(target); });
    }
    return label;
}

void ConeShapeParaCreator::CreateShapeParameter(TDF_Label& label)
{
    ovra_shape_doc::WriteTypeChild(label, SHAPE_TYPE_CONE);

    // Parameter children are appended after the existing ones, whatever their number.
    const int n = label.NbChildren();
    TDataXtd_Position::Set(ovra_shape_doc::NewNamedChild(label, n + 1, kConeBasePoint), gp_Pnt(0.0, 0.0, 0.0));
    TDataStd_Real::Set(ovra_shape_doc::NewNamedChild(label, n + 2, kConeBottomRadius), 0.0);
    TDataStd_Real::Set(ovra_shape_doc::NewNamedChild(label, n + 3, kConeTopRadius), 0.0);
    TDataStd_Real::Set(ovra_shape_doc::NewNamedChild(label, n + 4, kConeHeight), 0.0);
    TDataStd_Real::Set(ovra_shape_doc::NewNamedChild(label, n + 5, kConeAngle), 0.0);
    // Normal is held as a position whose initial point is (0,0,1); SetShapeParameter overwrites it
    // during creation.
    TDataXtd_Position::Set(ovra_shape_doc::NewNamedChild(label, n + 6, kConeNormal), gp_Pnt(0.0, 0.0, 1.0));
}

void ConeShapeParaCreator::GetParameter(TDF_Label label, gp_Pnt& basePoint, gp_Dir& normal, double& bottomRadius,
                                        double& topRadius, double& height, double& angle)
{
    // Each child is matched by name, not by tag. A child with any other name is skipped, and an
    // output with no matching child keeps its value.
    ovra_shape_doc::ForEachParameterChild(label, [&](TDF_Label& child, const std::string& name) {
        if (name == kConeBasePoint)
            ovra_shape_doc::ReadPosition(child, basePoint);
        else if (name == kConeNormal)
            ovra_shape_doc::ReadDirection(child, normal);
        else if (name == kConeBottomRadius)
            ovra_shape_doc::ReadReal(child, bottomRadius);
        else if (name == kConeTopRadius)
            ovra_shape_doc::ReadReal(child, topRadius);
        else if (name == kConeHeight)
            ovra_shape_doc::ReadReal(child, height);
        else if (name == kConeAngle)
            ovra_shape_doc::ReadReal(child, angle);
    });
}

void ConeShapeParaCreator::SetShapeParameter(TDF_Label& label, const gp_Pnt& basePoint, const gp_Dir& normal,
                                             const double& bottomRadius, const double& topRadius,
                                             const double& height, const double& angle)
{
    ovra_shape_doc::ForEachParameterChild(label, [&](TDF_Label& child, const std::string& name) {
        if (name == kConeBasePoint)
            ovra_shape_doc::WritePosition(child, basePoint);
        else if (name == kConeNormal)
            ovra_shape_doc::WriteDirection(child, normal);
        else if (name == kConeBottomRadius)
            ovra_shape_doc::WriteReal(child, bottomRadius);
        else if (name == kConeTopRadius)
            ovra_shape_doc::WriteReal(child, topRadius);
        else if (name == kConeHeight)
            ovra_shape_doc::WriteReal(child, height);
        else if (name == kConeAngle)
            ovra_shape_doc::WriteReal(child, angle);
    });
}

gp_Ax2 ConeShapeParaCreator::GetFrame(const TDF_Label& label)
{
    gp_Pnt basePoint(0.0, 0.0, 0.0);
    gp_Dir normal(1.0, 0.0, 0.0);
    double bottomRadius = 0.0, topRadius = 0.0, height = 0.0, angle = 360.0;
    GetParameter(label, basePoint, normal, bottomRadius, topRadius, height, angle);
    // Only the base point and normal read above are used; KeptFrame adds the stored X direction.
    return ovra_solid::KeptFrame(label, basePoint, normal);
}

TopoDS_Shape ConeShapeParaCreator::BuildSolid(const gp_Ax2& frame, double bottomRadius, double topRadius,
                                              double height, double angle)
{
    // Negative radii become 0.
    bottomRadius = std::max(bottomRadius, 0.0);
    topRadius = std::max(topRadius, 0.0);
    // If both radii are below 1e-6, the bottom is raised to 1e-6. For example, bottom -2 and top 0
    // become bottom 1e-6 and top 0, a tiny cone rather than a kernel refusal.
    if (bottomRadius < 1e-6 && topRadius < 1e-6)
        bottomRadius = 1e-6;
    // The height is at least 1e-6.
    height = std::max(height, 1e-6);
    angle = ovra_solid::FullTurnWhenOutOfRange(angle);
    return BRepPrimAPI_MakeCone(frame, bottomRadius, topRadius, height, angle * M_PI / 180.0).Solid();
}

void ConeShapeParaCreator::UpdateShape(TDF_Label& label)
{
    RebuildShape(label);
}

bool ConeShapeParaCreator::RebuildShape(TDF_Label& label)
{
    gp_Pnt basePoint(0.0, 0.0, 0.0);
    gp_Dir normal(1.0, 0.0, 0.0);
    double bottomRadius = 0.0, topRadius = 0.0, height = 0.0, angle = 360.0;
    GetParameter(label, basePoint, normal, bottomRadius, topRadius, height, angle);
    // GetFrame reads base point and normal again and adds the kept X, so a partial cone keeps its
    // start side.
    const TopoDS_Shape solid = BuildSolid(GetFrame(label), bottomRadius, topRadius, height, angle);
    return ovra_solid::ReplaceShape(label, solid, false);
}

TDF_Label ConeShapeParaCreator::PerformClone(TDF_Label& label, gp_Trsf trsf)
{
    const ConeImage image = ImageOf(*this, label, trsf);
    // The new label gets the mapped frame's X kept, and it is registered on the same condition as
    // at creation.
    return CreateInFrame(image.frame, image.bottomRadius, image.topRadius, image.height, image.angle);
}

void ConeShapeParaCreator::TransformParameters(TDF_Label& label, const gp_Trsf& trsf)
{
    const ConeImage image = ImageOf(*this, label, trsf);
    // The solid is built before anything is written, so a throw leaves the parameters as they
    // were.
    const TopoDS_Shape solid =
        BuildSolid(image.frame, image.bottomRadius, image.topRadius, image.height, image.angle);
    SetShapeParameter(label, image.frame.Location(), image.frame.Direction(), image.bottomRadius, image.topRadius,
                      image.height, image.angle);
    // The mapped frame's X replaces the old one, so the next rebuild gives this same solid.
    ovra_solid::KeepFrameX(label, image.frame);
    ovra_solid::ReplaceShape(label, solid, false);
}

void ConeShapeParaCreator::PerformTransform(TDF_Label& label, gp_Trsf trsf)
{
    TransformParameters(label, trsf);
}

void ConeShapeParaCreator::PerformObjectTransform(TDF_Label& label, gp_Trsf trsf)
{
    // An object transform is handled exactly like PerformTransform.
    TransformParameters(label, trsf);
}

void ConeShapeParaCreator::AddElementProperty(TDF_Label& label)
{
    AddSolidElementProperty(label);
}
