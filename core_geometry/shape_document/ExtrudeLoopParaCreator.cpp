/*
 * Keeps a face swept by a prism along a unit direction as a parametric label. Creation checks the
 * face and length, builds the sweep, adds the label, lays out three named children and writes the
 * direction, the length and a copy of the face. Rebuilds read those children back and sweep again.
 * Transforms carry the face, direction and length through the transformation and store them
 * together with the new shape, or turn the label into a plain shape when the stored data cannot be
 * swept.
 */
#include "ExtrudeLoopParaCreator.h"

#include "ShapeParaCreatorTool.h"
#include "internal/LabelLayoutAccess.h"
#include "internal/SolidPrimitiveSupport.h"

#include <BRepPrimAPI_MakePrism.hxx>
#include <Precision.hxx>
#include <TDataStd_Real.hxx>
#include <TDataXtd_Position.hxx>
#include <TopoDS.hxx>
#include <gp_Vec.hxx>

#include <cmath>

namespace {

const char* const kLoopNormal = "Normal";
const char* const kLoopLength = "Length";
const char* const kLoopProfile = "Extrude";

} // namespace

ExtrudeLoopParaCreator::ExtrudeLoopParaCreator() = default;
ExtrudeLoopParaCreator::ExtrudeLoopParaCreator(const ExtrudeLoopParaCreator&) = default;
ExtrudeLoopParaCreator& ExtrudeLoopParaCreator::operator=(const ExtrudeLoopParaCreator&) = default;
ExtrudeLoopParaCreator::~ExtrudeLoopParaCreator() = default;

TopoDS_Shape ExtrudeLoopParaCreator::BuildSweep(const TopoDS_Shape& face, const gp_Dir& direction, double length)
{
    if (face.IsNull())
        return TopoDS_Shape();
    // No copy of the face is made, and the geometry is canonized. The direction is unit, so the
    // prism vector's length equals length: direction (0,0,1) and length 5 give (0,0,5).
    BRepPrimAPI_MakePrism maker(face, gp_Vec(direction) * length, Standard_False, Standard_True);
    BRepSweep_Prism prism = maker.Prism();
    return prism.Shape();
}

TDF_Label ExtrudeLoopParaCreator::CreateExtrudeByLoop(TopoDS_Face face, gp_Dir direction, double length)
{
    if (face.IsNull()) {
        ovra_solid::ReportRefusal("extrude face is NULL");
        return TDF_Label();
    }
    // Written as a negated test so that a NaN length is refused as well as zero and negative ones.
    if (!(length > 0.0)) {
        ovra_solid::ReportRefusal("Negative Value");
        return TDF_Label();
    }
    const TopoDS_Shape sweep = BuildSweep(face, direction, length);
    TDF_Label label = ovra_solid::AddShapeLabel(sweep);
    if (label.IsNull())
        return label;
    NameNewShape(label, "Extrude");
    AddCommonAttribute(label);
    CreateShapeParameter(label);
    SetShapeParameter(label, face, direction, length);
    return label;
}

void ExtrudeLoopParaCreator::CreateShapeParameter(TDF_Label& label)
{
    ovra_shape_doc::WriteTypeChild(label, SHAPE_TYPE_EXTRUDE_LOOP);

    const int n = label.NbChildren();
    // The direction is stored as a point holding its coordinates, and (0,0,1) is the default until
    // SetShapeParameter runs.
    TDataXtd_Position::Set(ovra_shape_doc::NewNamedChild(label, n + 1, kLoopNormal), gp_Pnt(0.0, 0.0, 1.0));
    TDataStd_Real::Set(ovra_shape_doc::NewNamedChild(label, n + 2, kLoopLength), 0.0);
    ovra_solid::AddEmptyProfile(ovra_shape_doc::NewNamedChild(label, n + 3, kLoopProfile));
}

void ExtrudeLoopParaCreator::GetParameter(TDF_Label label, TopoDS_Shape& profile, gp_Dir& direction,
                                          double& length)
{
    // Children are matched by name, so an output whose child is missing or unreadable keeps the
    // caller's value. A stored length of -4 is read as 4.
    ovra_shape_doc::ForEachParameterChild(label, [&](TDF_Label& child, const std::string& name) {
        double stored = 0.0;
        if (name == kLoopProfile)
            profile = ovra_solid::ReadProfile(child);
        else if (name == kLoopNormal)
            ovra_shape_doc::ReadDirection(child, direction);
        else if (name == kLoopLength && ovra_shape_doc::ReadReal(child, stored))
            length = std::fabs(stored);
    });
}

bool ExtrudeLoopParaCreator::SetShapeParameter(TDF_Label& label, TopoDS_Shape profile, const gp_Dir& direction,
                                               const double& length)
{
    // The length is checked before the loop, so a refused length leaves every child untouched.
    if (!(length > 0.0)) {
        ovra_solid::ReportRefusal("Negative Value");
        return false;
    }
    ovra_shape_doc::ForEachParameterChild(label, [&](TDF_Label& child, const std::string& name) {
        if (name == kLoopNormal)
            ovra_shape_doc::WriteDirection(child, direction);
        else if (name == kLoopLength)
            ovra_shape_doc::WriteReal(child, length);
        else if (name == kLoopProfile)
            ovra_solid::WriteProfile(child, profile);
    });
    return true;
}

void ExtrudeLoopParaCreator::UpdateShape(TDF_Label& label)
{
    RebuildShape(label);
}

bool ExtrudeLoopParaCreator::RebuildShape(TDF_Label& label)
{
    TopoDS_Shape profile;
    // X is only a fallback for a missing Normal child.
    gp_Dir direction(1.0, 0.0, 0.0);
    double length = 0.0;
    GetParameter(label, profile, direction, length);
    if (profile.IsNull()) {
        ovra_solid::ReportRefusal("extrude face is NULL");
        return false;
    }
    // Lengths up to the confusion tolerance are skipped quietly, without a report.
    if (length <= Precision::Confusion())
        return false;
    const TopoDS_Shape sweep = BuildSweep(profile, direction, length);
    if (sweep.IsNull())
        return false;
    return ovra_solid::ReplaceShape(label, sweep, true, kLoopProfile, profile);
}

TDF_Label ExtrudeLoopParaCreator::PerformClone(TDF_Label& label, gp_Trsf trsf)
{
    TopoDS_Shape profile;
    gp_Dir direction(1.0, 0.0, 0.0);
    double length = 0.0;
    GetParameter(label, profile, direction, length);
    // A null profile gives a null face, which CreateExtrudeByLoop refuses and reports, so the
    // clone is then a null label.
    const TopoDS_Shape moved = ovra_solid::TransformedProfile(profile, trsf);
    const TopoDS_Face face = moved.IsNull() ? TopoDS_Face() : TopoDS::Face(moved);
    // The length is scaled by SizeFactor: a length of 5 under a factor of 2 gives 10.
    return CreateExtrudeByLoop(face, ovra_solid::ImageOf(direction, trsf), length * ovra_solid::SizeFactor(trsf));
}

void ExtrudeLoopParaCreator::TransformParameters(TDF_Label& label, const gp_Trsf& trsf)
{
    TopoDS_Shape profile;
    gp_Dir direction(1.0, 0.0, 0.0);
    double length = 0.0;
    GetParameter(label, profile, direction, length);
    // Without a face or a usable length there is nothing to carry along, so the transformation is
    // applied to the label as a plain shape.
    if (profile.IsNull() || length <= Precision::Confusion()) {
        ovra_solid::RunInOwnCommand([&]() { ovra_solid::TurnIntoPlainShape(label, trsf); });
        return;
    }
    const TopoDS_Shape newProfile = ovra_solid::TransformedProfile(profile, trsf);
    const gp_Dir newDirection = ovra_solid::ImageOf(direction, trsf);
    const double newLength = length * ovra_solid::SizeFactor(trsf);
    // The sweep is built before the command opens, so a kernel failure raises before any parameter
    // or shape changes.
    const TopoDS_Shape sweep = BuildSweep(newProfile, newDirection, newLength);
    // Parameters and shape are written inside one command, so they change together.
    ovra_solid::RunInOwnCommand([&]() {
        SetShapeParameter(label, newProfile, newDirection, newLength);
        ovra_solid::ReplaceShape(label, sweep, false, kLoopProfile, newProfile);
    });
}

void ExtrudeLoopParaCreator::PerformTransform(TDF_Label& label, gp_Trsf trsf)
{
    TransformParameters(label, trsf);
}

void ExtrudeLoopParaCreator::PerformObjectTransform(TDF_Label& label, gp_Trsf trsf)
{
    TransformParameters(label, trsf);
}
