/*
 * Builds spherical solids with BRepPrimAPI_MakeSphere, whole or limited to a latitude band and a
 * longitude wedge, and keeps their parameters on the shape's label. CreateSphere makes the solid
 * and its label, names it, adds the common attributes and five parameter children (base point,
 * radius and three angles in degrees), writes the values and registers a rebuild with those names.
 * Rebuilds and transforms read the children back by name and clamp them with InRange before
 * building, then replace the label's shape. A transform that no sphere can express turns the label
 * into a plain shape instead, or copies the plain solid when cloning.
 */
#include "SphereShapeParaCreator.h"

#include "ShapeParaCreatorTool.h"
#include "internal/AxialSymmetry.h"
#include "internal/LabelLayoutAccess.h"
#include "internal/SolidPrimitiveSupport.h"

#include <BRepPrimAPI_MakeSphere.hxx>

#include <algorithm>
#include <cmath>

namespace {

const char* const kSphereBasePoint = "Base Point";
const char* const kSphereRadius = "Radius";
const char* const kSphereAngle1 = "Angle1";
const char* const kSphereAngle2 = "Angle2";
const char* const kSphereAngle3 = "Angle3";
const char* const kSphereNames[] = {kSphereBasePoint, kSphereRadius, kSphereAngle1, kSphereAngle2, kSphereAngle3};

constexpr double kSphereToRadians = M_PI / 180.0;

// The values a rebuild uses.
struct SphereRange
{
    double radius;
    double angle1;
    double angle2;
    double angle3;
};

// Radius is at least 1e-6, angle1 lies in [-90, 0] and angle2 in [0, 90], so a band always
// contains the equator. Example: (-3, -120, 45, a) gives radius 1e-6 and angles -90 and 45; angle3
// goes to FullTurnWhenOutOfRange.
SphereRange InRange(double radius, double angle1, double angle2, double angle3)
{
    SphereRange range;
    range.radius = std::max(radius, 1e-6);
    range.angle1 = std::min(std::max(angle1, -90.0), 0.0);
    range.angle2 = std::max(std::min(angle2, 90.0), 0.0);
    range.angle3 = ovra_solid::FullTurnWhenOutOfRange(angle3);
    return range;
}

} // namespace

SphereShapeParaCreator::SphereShapeParaCreator() = default;
SphereShapeParaCreator::SphereShapeParaCreator(const SphereShapeParaCreator&) = default;
SphereShapeParaCreator& SphereShapeParaCreator::operator=(const SphereShapeParaCreator&) = default;
SphereShapeParaCreator::~SphereShapeParaCreator() = default;

// The arguments reach MakeSphere unclamped, unlike BuildSolid. CreateShapeParameter must run
// before SetShapeParameter, because the setter writes only children it finds by name. A failed
// AddShapeLabel returns the null label with nothing else written.
TDF_Label SphereShapeParaCreator::CreateSphere(gp_Pnt center, double radius, double angle1, double angle2,
                                               double angle3)
{
    const TopoDS_Shape solid = BRepPrimAPI_MakeSphere(center, radius, angle1 * kSphereToRadians, angle2 * kSphereToRadians,
                                                      angle3 * kSphereToRadians)
                                   .Shape();
    TDF_Label label = ovra_solid::AddShapeLabel(solid);
    if (label.IsNull())
        return label;
    NameNewShape(label, "Sphere");
    AddCommonAttribute(label);
    CreateShapeParameter(label);
    SetShapeParameter(label, center, radius, angle1, angle2, angle3);
    ovra_solid::RegisterRebuild(label, "Sphere", {std::begin(kSphereNames), std::end(kSphereNames)},
                                [](TDF_Label& target) { return SphereShapeParaCreator().RebuildShape(target); });
    return label;
}

// The type child is written first, so `n` counts it. With n children, Base Point gets tag n+1 and
// Radius, Angle1, Angle2 and Angle3 get tags n+2 to n+5. The loop starts at 1 because entry 0 is
// the position.
void SphereShapeParaCreator::CreateShapeParameter(TDF_Label& label)
{
    ovra_shape_doc::WriteTypeChild(label, SHAPE_TYPE_SPHERE);

    const int n = label.NbChildren();
    AddParameterChild(label, n + 1, kSphereBasePoint, ParameterValueKind::Position);
    for (int i = 1; i < 5; ++i)
        AddParameterChild(label, n + 1 + i, kSphereNames[i], ParameterValueKind::Real);
}

// Matching is by name, not tag. A value whose child is missing is never visited, so it keeps the
// caller's starting value.
void SphereShapeParaCreator::GetParameter(TDF_Label label, gp_Pnt& center, double& radius, double& angle1,
                                          double& angle2, double& angle3)
{
    ovra_shape_doc::ForEachParameterChild(label, [&](TDF_Label& child, const std::string& name) {
        if (name == kSphereBasePoint)
            ovra_shape_doc::ReadPosition(child, center);
        else if (name == kSphereRadius)
            ovra_shape_doc::ReadReal(child, radius);
        else if (name == kSphereAngle1)
            ovra_shape_doc::ReadReal(child, angle1);
        else if (name == kSphereAngle2)
            ovra_shape_doc::ReadReal(child, angle2);
        else if (name == kSphereAngle3)
            ovra_shape_doc::ReadReal(child, angle3);
    });
}

// Writes only children that already exist; nothing is created here.
void SphereShapeParaCreator::SetShapeParameter(TDF_Label& label, const gp_Pnt& center, const double& radius,
                                               const double& angle1, const double& angle2, const double& angle3)
{
    ovra_shape_doc::ForEachParameterChild(label, [&](TDF_Label& child, const std::string& name) {
        if (name == kSphereBasePoint)
            ovra_shape_doc::WritePosition(child, center);
        else if (name == kSphereRadius)
            ovra_shape_doc::WriteReal(child, radius);
        else if (name == kSphereAngle1)
            ovra_shape_doc::WriteReal(child, angle1);
        else if (name == kSphereAngle2)
            ovra_shape_doc::WriteReal(child, angle2);
        else if (name == kSphereAngle3)
            ovra_shape_doc::WriteReal(child, angle3);
    });
}

TopoDS_Shape SphereShapeParaCreator::BuildSolid(const gp_Pnt& center, double radius, double angle1, double angle2,
                                                double angle3)
{
    const SphereRange range = InRange(radius, angle1, angle2, angle3);
    return BRepPrimAPI_MakeSphere(center, range.radius, range.angle1 * kSphereToRadians, range.angle2 * kSphereToRadians,
                                  range.angle3 * kSphereToRadians)
        .Shape();
}

void SphereShapeParaCreator::UpdateShape(TDF_Label& label)
{
    RebuildShape(label);
}

// The starting values stand in for missing children. A label without Radius rebuilds with radius
// 1e-6 once InRange clamps the 0.
bool SphereShapeParaCreator::RebuildShape(TDF_Label& label)
{
    gp_Pnt center(0.0, 0.0, 0.0);
    double radius = 0.0, angle1 = -90.0, angle2 = 90.0, angle3 = 360.0;
    GetParameter(label, center, radius, angle1, angle2, angle3);
    return ovra_solid::ReplaceShape(label, BuildSolid(center, radius, angle1, angle2, angle3), false);
}

// Whether the sphere is full in latitude and in longitude is judged on the clamped values. When
// the section flips, the band is mirrored: -30..60 becomes -60..30. Without a flip, the stored
// unclamped angles are passed on. The radius is multiplied by SizeFactor(trsf).
TDF_Label SphereShapeParaCreator::PerformClone(TDF_Label& label, gp_Trsf trsf)
{
    gp_Pnt center(0.0, 0.0, 0.0);
    double radius = 0.0, angle1 = -90.0, angle2 = 90.0, angle3 = 360.0;
    GetParameter(label, center, radius, angle1, angle2, angle3);
    const SphereRange range = InRange(radius, angle1, angle2, angle3);
    const ovra_solid::AxialImage image =
        ovra_solid::ImageAboutWorldZ(trsf, range.angle1 <= -90.0 && range.angle2 >= 90.0, range.angle3 >= 360.0, true);
    if (!image.expressible) {
        // No sphere of this kind can be the copy: copy the solid itself as a plain shape.
        return BaseShapeParaCreator::PerformClone(label, trsf);
    }
    const double factor = ovra_solid::SizeFactor(trsf);
    if (image.flipSection)
        return CreateSphere(center.Transformed(trsf), radius * factor, -range.angle2, -range.angle1, range.angle3);
    return CreateSphere(center.Transformed(trsf), radius * factor, angle1, angle2, angle3);
}

// Makes the same choice as PerformClone but changes this label in place. The new solid is built
// before the parameters are written, and then the label's shape is replaced.
void SphereShapeParaCreator::TransformParameters(TDF_Label& label, const gp_Trsf& trsf)
{
    gp_Pnt center(0.0, 0.0, 0.0);
    double radius = 0.0, angle1 = -90.0, angle2 = 90.0, angle3 = 360.0;
    GetParameter(label, center, radius, angle1, angle2, angle3);
    const SphereRange range = InRange(radius, angle1, angle2, angle3);
    const ovra_solid::AxialImage image =
        ovra_solid::ImageAboutWorldZ(trsf, range.angle1 <= -90.0 && range.angle2 >= 90.0, range.angle3 >= 360.0, true);
    if (!image.expressible) {
        ovra_solid::TurnIntoPlainShape(label, trsf);
        return;
    }
    const gp_Pnt newCenter = center.Transformed(trsf);
    const double newRadius = radius * ovra_solid::SizeFactor(trsf);
    if (image.flipSection) {
        angle1 = -range.angle2;
        angle2 = -range.angle1;
    }
    const TopoDS_Shape solid = BuildSolid(newCenter, newRadius, angle1, angle2, angle3);
    SetShapeParameter(label, newCenter, newRadius, angle1, angle2, angle3);
    ovra_solid::ReplaceShape(label, solid, false);
}

// The world and object transforms both go through TransformParameters, so a sphere treats them the
// same way.
void SphereShapeParaCreator::PerformTransform(TDF_Label& label, gp_Trsf trsf)
{
    TransformParameters(label, trsf);
}

void SphereShapeParaCreator::PerformObjectTransform(TDF_Label& label, gp_Trsf trsf)
{
    TransformParameters(label, trsf);
}

void SphereShapeParaCreator::AddElementProperty(TDF_Label& label)
{
    AddSolidElementProperty(label);
}
