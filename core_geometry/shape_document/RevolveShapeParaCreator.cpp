/*
 * Creates and maintains parametric revolutions: a profile swept about the axis through "Base
 * Point" along "Normal" by "Angle". CreateRevolve checks the angle, builds the sweep, adds the
 * label and writes the four parameter children. RebuildShape and the transformation path read them
 * back through GetParameter, sweep again with BuildSweep and replace the label's shape, handing
 * the profile to ReplaceShape together with the new sweep.
 */
#include "RevolveShapeParaCreator.h"

#include "ParametricFeatureManager.h"
#include "ShapeParaCreatorTool.h"
#include "internal/LabelLayoutAccess.h"
#include "internal/SolidPrimitiveSupport.h"

#include <BRepPrimAPI_MakeRevol.hxx>
#include <Precision.hxx>
#include <TDataStd_Real.hxx>
#include <TDataXtd_Position.hxx>
#include <gp_Ax1.hxx>

#include <cmath>

namespace {

const char* const kRevolveBasePoint = "Base Point";
const char* const kRevolveNormal = "Normal";
const char* const kRevolveAngle = "Angle";
const char* const kRevolveProfile = "ShapeToRevolve";

} // namespace

RevolveShapeParaCreator::RevolveShapeParaCreator() = default;
RevolveShapeParaCreator::RevolveShapeParaCreator(const RevolveShapeParaCreator&) = default;
RevolveShapeParaCreator& RevolveShapeParaCreator::operator=(const RevolveShapeParaCreator&) = default;
RevolveShapeParaCreator::~RevolveShapeParaCreator() = default;

TopoDS_Shape RevolveShapeParaCreator::BuildSweep(const TopoDS_Shape& profile, const gp_Pnt& basePoint,
                                                 const gp_Dir& direction, double angle)
{
    if (profile.IsNull())
        return TopoDS_Shape();
    // The angle is in radians. The last argument is BRepPrimAPI_MakeRevol's copy flag, so the
    // profile's geometry is not copied into the result.
    BRepPrimAPI_MakeRevol maker(profile, gp_Ax1(basePoint, direction), angle, Standard_False);
    return maker.Shape();
}

TDF_Label RevolveShapeParaCreator::CreateRevolve(TopoDS_Shape profile, gp_Pnt basePoint, gp_Dir direction,
                                                 double angle)
{
    // The negated test also refuses zero and NaN, and both get the same "Negative Value" refusal.
    if (!(angle > 0.0)) {
        ovra_solid::ReportRefusal("Negative Value");
        return TDF_Label();
    }
    // The angle is checked first, so an invalid angle is reported even when the profile is null; a
    // null profile by itself returns silently.
    if (profile.IsNull())
        return TDF_Label();
    const TopoDS_Shape sweep = BuildSweep(profile, basePoint, direction, angle);
    TDF_Label label = ovra_solid::AddShapeLabel(sweep);
    if (label.IsNull())
        return label;
    NameNewShape(label, "Revolve");
    AddCommonAttribute(label);
    CreateShapeParameter(label);
    SetShapeParameter(label, profile, basePoint, direction, angle);
    if (ParametricFeatureManager::GetInstance().IsEnabled()) {
        ovra_solid::RegisterRebuild(label, "Revolve", {kRevolveBasePoint, kRevolveNormal, kRevolveAngle, kRevolveProfile},
                                    [](TDF_Label& target) { return RevolveShapeParaCreator().RebuildShape(target); });
    }
    return label;
}

void RevolveShapeParaCreator::CreateShapeParameter(TDF_Label& label)
{
    ovra_shape_doc::WriteTypeChild(label, SHAPE_TYPE_REVOLVE);

    const int n = label.NbChildren();
    // The placeholders are the origin, a Normal stored as the point (0,0,1) and an angle of 0.
    // They stay until SetShapeParameter writes real values.
    TDataXtd_Position::Set(ovra_shape_doc::NewNamedChild(label, n + 1, kRevolveBasePoint), gp_Pnt(0.0, 0.0, 0.0));
    TDataXtd_Position::Set(ovra_shape_doc::NewNamedChild(label, n + 2, kRevolveNormal), gp_Pnt(0.0, 0.0, 1.0));
    TDataStd_Real::Set(ovra_shape_doc::NewNamedChild(label, n + 3, kRevolveAngle), 0.0);
    ovra_solid::AddEmptyProfile(ovra_shape_doc::NewNamedChild(label, n + 4, kRevolveProfile));
}

void RevolveShapeParaCreator::GetParameter(TDF_Label label, TopoDS_Shape& profile, gp_Pnt& basePoint,
                                           gp_Dir& direction, double& angle)
{
    // Children are matched by name, so their order does not matter, and an output whose child is
    // missing keeps the caller's value.
    ovra_shape_doc::ForEachParameterChild(label, [&](TDF_Label& child, const std::string& name) {
        double stored = 0.0;
        if (name == kRevolveProfile)
            profile = ovra_solid::ReadProfile(child);
        else if (name == kRevolveBasePoint)
            ovra_shape_doc::ReadPosition(child, basePoint);
        else if (name == kRevolveNormal)
            ovra_shape_doc::ReadDirection(child, direction);
        else if (name == kRevolveAngle && ovra_shape_doc::ReadReal(child, stored))
            angle = std::fabs(stored);
    });
}

bool RevolveShapeParaCreator::SetShapeParameter(TDF_Label& label, TopoDS_Shape profile, const gp_Pnt& basePoint,
                                                const gp_Dir& direction, const double& angle)
{
    // A refused angle leaves every child untouched, so the parameters are never partly written.
    if (!(angle > 0.0)) {
        ovra_solid::ReportRefusal("Negative Value");
        return false;
    }
    ovra_shape_doc::ForEachParameterChild(label, [&](TDF_Label& child, const std::string& name) {
        if (name == kRevolveBasePoint)
            ovra_shape_doc::WritePosition(child, basePoint);
        else if (name == kRevolveNormal)
            ovra_shape_doc::WriteDirection(child, direction);
        else if (name == kRevolveAngle)
            ovra_shape_doc::WriteReal(child, angle);
        else if (name == kRevolveProfile)
            ovra_solid::WriteProfile(child, profile);
    });
    return true;
}

void RevolveShapeParaCreator::UpdateShape(TDF_Label& label)
{
    RebuildShape(label);
}

bool RevolveShapeParaCreator::RebuildShape(TDF_Label& label)
{
    TopoDS_Shape profile;
    gp_Pnt basePoint(0.0, 0.0, 0.0);
    // X is only a fallback for a missing Normal child; CreateShapeParameter stores Z.
    gp_Dir direction(1.0, 0.0, 0.0);
    double angle = 0.0;
    GetParameter(label, profile, basePoint, direction, angle);
    // An angle at or below Precision::Angular, including the placeholder 0.0, leaves the current
    // shape in place.
    if (profile.IsNull() || angle <= Precision::Angular())
        return false;
    const TopoDS_Shape sweep = BuildSweep(profile, basePoint, direction, angle);
    if (sweep.IsNull())
        return false;
    return ovra_solid::ReplaceShape(label, sweep, true, kRevolveProfile, profile);
}

void RevolveShapeParaCreator::TransformParameters(TDF_Label& label, const gp_Trsf& trsf)
{
    TopoDS_Shape profile;
    gp_Pnt basePoint(0.0, 0.0, 0.0);
    gp_Dir direction(1.0, 0.0, 0.0);
    double angle = 0.0;
    GetParameter(label, profile, basePoint, direction, angle);
    // A revolve that cannot be rebuilt is still transformed, but as a plain shape.
    if (profile.IsNull() || angle <= Precision::Angular()) {
        ovra_solid::RunInOwnCommand([&]() { ovra_solid::TurnIntoPlainShape(label, trsf); });
        return;
    }
    // The profile, base point and axis are all mapped through the same transformation, so the new
    // sweep matches the transformed old solid. The angle stays the same, because the swept extent
    // is unchanged.
    const TopoDS_Shape newProfile = ovra_solid::TransformedProfile(profile, trsf);
    const gp_Pnt newBase = basePoint.Transformed(trsf);
    gp_Dir newDirection = ovra_solid::ImageOf(direction, trsf);
    // A mirror turns the sweep the other way round its image axis.
    if (ovra_solid::ReversesOrientation(trsf))
        newDirection.Reverse();
    const TopoDS_Shape sweep = BuildSweep(newProfile, newBase, newDirection, angle);
    // The parameters are written before the shape, and both happen in one RunInOwnCommand
    // callback. The angle passed here exceeds Precision::Angular, so SetShapeParameter accepts it.
    ovra_solid::RunInOwnCommand([&]() {
        SetShapeParameter(label, newProfile, newBase, newDirection, angle);
        ovra_solid::ReplaceShape(label, sweep, false, kRevolveProfile, newProfile);
    });
}

void RevolveShapeParaCreator::PerformTransform(TDF_Label& label, gp_Trsf trsf)
{
    // Both kinds of transformation share this single path.
    TransformParameters(label, trsf);
}

void RevolveShapeParaCreator::PerformObjectTransform(TDF_Label& label, gp_Trsf trsf)
{
    TransformParameters(label, trsf);
}
