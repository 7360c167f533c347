/*
 * Keeps a profile swept by a prism as a parametric label, where the stored vector gives only the
 * direction and a separate length gives the distance. Creation builds the sweep, adds the label,
 * lays out three named children and writes the vector, the length and a copy of the profile. It
 * then registers a rebuild when parametric mode is on. Rebuilds read the children back and sweep
 * again. Transforms map the profile, direction and length and store them with the new shape in one
 * command, or turn the label into a plain shape when nothing sweepable is stored.
 */
#include "ExtrudeShapeParaCreator.h"

#include "ParametricFeatureManager.h"
#include "ShapeParaCreatorTool.h"
#include "internal/LabelLayoutAccess.h"
#include "internal/SolidPrimitiveSupport.h"

#include <BRepPrimAPI_MakePrism.hxx>
#include <Precision.hxx>
#include <TDataStd_Real.hxx>
#include <TDataXtd_Position.hxx>

#include <gp.hxx>

#include <cmath>

namespace {

const char* const kExtrudeNormal = "Normal";
const char* const kExtrudeLength = "Length";
const char* const kExtrudeProfile = "ShapeToExtrude";

} // namespace

ExtrudeShapeParaCreator::ExtrudeShapeParaCreator() = default;
ExtrudeShapeParaCreator::ExtrudeShapeParaCreator(const ExtrudeShapeParaCreator&) = default;
ExtrudeShapeParaCreator& ExtrudeShapeParaCreator::operator=(const ExtrudeShapeParaCreator&) = default;
ExtrudeShapeParaCreator::~ExtrudeShapeParaCreator() = default;

TopoDS_Shape ExtrudeShapeParaCreator::BuildSweep(const TopoDS_Shape& profile, const gp_Vec& direction,
                                                 double length)
{
    if (profile.IsNull())
        return TopoDS_Shape();
    // The vector's own magnitude is dropped: direction (0,0,5) with length 2 gives the prism
    // vector (0,0,2).
    const gp_Vec vector = direction.Normalized() * length; // raises on a zero vector
    BRepPrimAPI_MakePrism maker(profile, vector, Standard_False, Standard_True);
    // Shape raises when the prism could not be made.
    return maker.Shape();
}

TDF_Label ExtrudeShapeParaCreator::CreateExtrude(TopoDS_Shape profile, gp_Vec& vector, const double& length)
{
    // A NaN length fails this test too, so only lengths above zero go on.
    if (!(length > 0.0)) {
        ovra_solid::ReportRefusal("Negative Value");
        return TDF_Label();
    }
    if (profile.IsNull())
        return TDF_Label();
    // The sweep is built before the caller's vector is changed, so a zero vector raises with that
    // vector and the document unchanged.
    const TopoDS_Shape sweep = BuildSweep(profile, vector, length);
    // The caller's vector becomes the unit direction times length: with (0,0,5) and 2 it reads
    // (0,0,2), and that value is what gets stored.
    vector.Normalize();
    vector.Multiply(length);
    TDF_Label label = ovra_solid::AddShapeLabel(sweep);
    if (label.IsNull())
        return label;
    NameNewShape(label, "Extrude");
    AddCommonAttribute(label);
    CreateShapeParameter(label);
    SetShapeParameter(label, profile, vector, length);
    if (ParametricFeatureManager::GetInstance().IsEnabled()) {
        ovra_solid::RegisterRebuild(label, "Extrude", {kExtrudeNormal, kExtrudeLength, kExtrudeProfile},
                                    [](TDF_Label& target) { return ExtrudeShapeParaCreator().RebuildShape(target); });
    }
    return label;
}

void ExtrudeShapeParaCreator::CreateShapeParameter(TDF_Label& label)
{
    ovra_shape_doc::WriteTypeChild(label, SHAPE_TYPE_EXTRUDE);

    const int n = label.NbChildren();
    // The zero vector and zero length defaults make RebuildShape stop at its length test before
    // the zero vector can reach BuildSweep.
    TDataXtd_Position::Set(ovra_shape_doc::NewNamedChild(label, n + 1, kExtrudeNormal), gp_Pnt(0.0, 0.0, 0.0));
    TDataStd_Real::Set(ovra_shape_doc::NewNamedChild(label, n + 2, kExtrudeLength), 0.0);
    ovra_solid::AddEmptyProfile(ovra_shape_doc::NewNamedChild(label, n + 3, kExtrudeProfile));
}

void ExtrudeShapeParaCreator::GetParameter(TDF_Label label, TopoDS_Shape& profile, gp_Vec& vector, double& length)
{
    // The Normal point's coordinates are read back as a vector, and a stored negative length is
    // read as its absolute value.
    ovra_shape_doc::ForEachParameterChild(label, [&](TDF_Label& child, const std::string& name) {
        gp_Pnt storedPoint;
        double stored = 0.0;
        if (name == kExtrudeProfile)
            profile = ovra_solid::ReadProfile(child);
        else if (name == kExtrudeNormal && ovra_shape_doc::ReadPosition(child, storedPoint))
            vector = gp_Vec(storedPoint.X(), storedPoint.Y(), storedPoint.Z());
        else if (name == kExtrudeLength && ovra_shape_doc::ReadReal(child, stored))
            length = std::fabs(stored);
    });
}

bool ExtrudeShapeParaCreator::SetShapeParameter(TDF_Label& label, TopoDS_Shape profile, const gp_Vec& vector,
                                                const double& length)
{
    // The length is refused before any child is visited, so nothing is written.
    if (!(length > 0.0)) {
        ovra_solid::ReportRefusal("Negative Value");
        return false;
    }
    ovra_shape_doc::ForEachParameterChild(label, [&](TDF_Label& child, const std::string& name) {
        if (name == kExtrudeNormal)
            ovra_shape_doc::WritePosition(child, gp_Pnt(vector.X(), vector.Y(), vector.Z()));
        else if (name == kExtrudeLength)
            ovra_shape_doc::WriteReal(child, length);
        else if (name == kExtrudeProfile)
            ovra_solid::WriteProfile(child, profile);
    });
    return true;
}

void ExtrudeShapeParaCreator::UpdateShape(TDF_Label& label)
{
    RebuildShape(label);
}

bool ExtrudeShapeParaCreator::RebuildShape(TDF_Label& label)
{
    TopoDS_Shape profile;
    gp_Vec vector(0.0, 0.0, 0.0);
    double length = 0.0;
    GetParameter(label, profile, vector, length);
    if (profile.IsNull() || length <= Precision::Confusion())
        return false;
    const TopoDS_Shape sweep = BuildSweep(profile, vector, length);
    if (sweep.IsNull())
        return false;
    return ovra_solid::ReplaceShape(label, sweep, true, kExtrudeProfile, profile);
}

void ExtrudeShapeParaCreator::TransformParameters(TDF_Label& label, const gp_Trsf& trsf)
{
    TopoDS_Shape profile;
    gp_Vec vector(0.0, 0.0, 0.0);
    double length = 0.0;
    GetParameter(label, profile, vector, length);
    // gp_Dir(vector) below would raise on a zero vector. Such labels, like those without a profile
    // or a usable length, are therefore transformed as plain shapes.
    if (profile.IsNull() || length <= Precision::Confusion() || vector.Magnitude() <= gp::Resolution()) {
        ovra_solid::RunInOwnCommand([&]() { ovra_solid::TurnIntoPlainShape(label, trsf); });
        return;
    }
    const TopoDS_Shape newProfile = ovra_solid::TransformedProfile(profile, trsf);
    const double newLength = length * ovra_solid::SizeFactor(trsf);
    // The stored vector stays direction times length. For example, (0,0,2) with length 2 under a
    // factor of 3 gives length 6 and, if the direction is kept, the vector (0,0,6).
    const gp_Vec newVector = gp_Vec(ovra_solid::ImageOf(gp_Dir(vector), trsf)) * newLength;
    const TopoDS_Shape sweep = BuildSweep(newProfile, newVector, newLength);
    // Parameters and shape change within one command. The sweep was built outside it, so a kernel
    // failure changes nothing.
    ovra_solid::RunInOwnCommand([&]() {
        SetShapeParameter(label, newProfile, newVector, newLength);
        ovra_solid::ReplaceShape(label, sweep, false, kExtrudeProfile, newProfile);
    });
}

void ExtrudeShapeParaCreator::PerformTransform(TDF_Label& label, gp_Trsf trsf)
{
    TransformParameters(label, trsf);
}

void ExtrudeShapeParaCreator::PerformObjectTransform(TDF_Label& label, gp_Trsf trsf)
{
    TransformParameters(label, trsf);
}
