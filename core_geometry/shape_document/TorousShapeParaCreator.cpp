/*
 * Builds and edits a parametric torus stored as named child attributes under a shape label. Every
 * path that makes a solid goes through BuildCheckedSolid, which applies the six parameter rules,
 * builds the solid, checks its validity and meshes it. A null result from BuildCheckedSolid stops
 * creation and rebuild before the label's shape changes. Creation first writes the type child and
 * six parameter children, then fills in their values. It then registers a rebuild closure that
 * reads the parameters back from the label. Clones and transforms map the centre, radii and tube
 * arc through the transformation when the rotation about world Z allows it, and otherwise fall
 * back to plain geometry.
 */
#include "TorousShapeParaCreator.h"

#include "ParametricFeatureManager.h"
#include "ShapeParaCreatorTool.h"
#include "internal/AxialSymmetry.h"
#include "internal/LabelLayoutAccess.h"
#include "internal/SolidPrimitiveSupport.h"

#include <BRepCheck_Analyzer.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRep_Tool.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>

#include <algorithm>
#include <cmath>

namespace {

// Child names for the six parameters. kTorusNames keeps the order CreateShapeParameter uses, with
// the base point first, and is passed whole to the rebuild registration.
const char* const kTorusBasePoint = "Base Point";
const char* const kTorusMajorRadius = "Bottom Radius";
const char* const kTorusMinorRadius = "Radius";
const char* const kTorusAngle1 = "Angle1";
const char* const kTorusAngle2 = "Angle2";
const char* const kTorusAngle3 = "Angle3";
const char* const kTorusNames[] = {kTorusBasePoint, kTorusMajorRadius, kTorusMinorRadius, kTorusAngle1, kTorusAngle2, kTorusAngle3};

// Stored angles are in degrees, while BRepPrimAPI_MakeTorus takes radians; for example, 90 becomes
// π/2.
constexpr double kTorusToRadians = M_PI / 180.0;

// Returns true as soon as any single face has a triangulation with at least one triangle. A shape
// with no faces gives false.
bool HasTriangles(const TopoDS_Shape& shape)
{
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
        TopLoc_Location location;
        const Handle(Poly_Triangulation) mesh = BRep_Tool::Triangulation(TopoDS::Face(it.Current()), location);
        if (!mesh.IsNull() && mesh->NbTriangles() > 0)
            return true;
    }
    return false;
}

bool MeshesAt(const TopoDS_Shape& shape, double deflection, double angular)
{
    // Meshes with an absolute deflection (not relative to the shape's size), the given angular
    // deflection in radians, and parallel meshing. The triangulations are stored on the shape's
    // faces, which HasTriangles then inspects, so a solid returned from here keeps its mesh.
    BRepMesh_IncrementalMesh mesher(shape, deflection, Standard_False, angular, Standard_True);
    return HasTriangles(shape);
}

} // namespace

TorousShapeParaCreator::TorousShapeParaCreator() = default;
TorousShapeParaCreator::TorousShapeParaCreator(const TorousShapeParaCreator&) = default;
TorousShapeParaCreator& TorousShapeParaCreator::operator=(const TorousShapeParaCreator&) = default;
TorousShapeParaCreator::~TorousShapeParaCreator() = default;

// Each rule is written as a negated comparison, so a NaN value fails the first rule it meets. For
// example, major 5 with minor 5 passes the first two rules and fails the third.
bool TorousShapeParaCreator::ValidateParameters(double majorRadius, double minorRadius, double angle1,
                                                double angle2, double angle3, std::string* error)
{
    const char* message = nullptr;
    if (!(majorRadius > 0.0))
        message = "Torus major radius must be positive.";
    else if (!(minorRadius > 0.0))
        message = "Torus minor radius must be positive.";
    else if (!(majorRadius > minorRadius))
        message = "Torus major radius must be greater than minor radius.";
    else if (!(angle1 >= -180.0 && angle1 <= 0.0))
        message = "Torus angle1 must be within [-180, 0].";
    else if (!(angle2 >= 0.0 && angle2 <= 180.0))
        message = "Torus angle2 must be within [0, 180].";
    else if (!(angle3 > 0.0 && angle3 <= 360.0))
        message = "Torus angle3 must be within (0, 360].";
    if (!message)
        return true;
    if (error)
        *error = message;
    return false;
}

TopoDS_Shape TorousShapeParaCreator::BuildCheckedSolid(const gp_Pnt& center, double majorRadius,
                                                       double minorRadius, double angle1, double angle2,
                                                       double angle3)
{
    if (!ValidateParameters(majorRadius, minorRadius, angle1, angle2, angle3, nullptr))
        return TopoDS_Shape();
    // The axis is world +Z through the centre, and its X direction is the one gp_Ax2 derives from
    // Z alone; the sweep of Angle3 starts there.
    const gp_Ax2 frame(center, gp_Dir(0.0, 0.0, 1.0));
    const TopoDS_Shape solid = BRepPrimAPI_MakeTorus(frame, majorRadius, minorRadius, angle1 * kTorusToRadians,
                                                     angle2 * kTorusToRadians, angle3 * kTorusToRadians)
                                   .Shape();
    if (solid.IsNull())
        return TopoDS_Shape();
    // The second argument also turns on the geometric checks, not only the topological ones.
    BRepCheck_Analyzer analyzer(solid, Standard_True);
    if (!analyzer.IsValid())
        return TopoDS_Shape();
    // After the rule check the minor radius is the smaller one.
    if (MeshesAt(solid, std::max(0.05 * minorRadius, 0.001), 0.5))
        return solid;
    // This finer second try runs only when the first pass gave no triangles. For minor radius 2,
    // the first pass uses deflection 0.1 at 0.5 rad and the second uses 0.02 at 0.25 rad. The
    // floors 0.001 and 0.0001 take over below minor radius 0.02 and 0.01 respectively.
    if (MeshesAt(solid, std::max(0.01 * minorRadius, 0.0001), 0.25))
        return solid;
    // When neither pass produced triangles, the solid counts as unusable even though it is valid.
    return TopoDS_Shape();
}

TDF_Label TorousShapeParaCreator::CreateTorous(gp_Pnt center, const double& majorRadius, const double& minorRadius,
                                               const double& angle1, const double& angle2, const double& angle3)
{
    // The solid is built and checked before any label exists, so a failure leaves the document
    // untouched.
    const TopoDS_Shape solid = BuildCheckedSolid(center, majorRadius, minorRadius, angle1, angle2, angle3);
    if (solid.IsNull())
        return TDF_Label();
    TDF_Label label = ovra_solid::AddShapeLabel(solid);
    if (label.IsNull())
        return label;
    NameNewShape(label, "Torus");
    AddCommonAttribute(label);
    // The parameter children must exist first, because SetShapeParameter only writes into children
    // it finds by name.
    CreateShapeParameter(label);
    SetShapeParameter(label, center, majorRadius, minorRadius, angle1, angle2, angle3);
    // The closure builds a fresh creator on each rebuild, so it keeps no reference to this object.
    if (ParametricFeatureManager::GetInstance().IsEnabled()) {
        ovra_solid::RegisterRebuild(label, "Torus", {std::begin(kTorusNames), std::end(kTorusNames)},
                                    [](TDF_Label& target) { return TorousShapeParaCreator().RebuildShape(target); });
    }
    return label;
}

void TorousShapeParaCreator::CreateShapeParameter(TDF_Label& label)
{
    ovra_shape_doc::WriteTypeChild(label, SHAPE_TYPE_TORUS);

    // New children go after whatever the label already has, including the type child just written.
    // For example, with 3 existing children the base point takes tag 4 and Angle3 takes tag 9.
    const int n = label.NbChildren();
    AddParameterChild(label, n + 1, kTorusBasePoint, ParameterValueKind::Position);
    for (int i = 1; i < 6; ++i)
        AddParameterChild(label, n + 1 + i, kTorusNames[i], ParameterValueKind::Real);
}

void TorousShapeParaCreator::GetParameter(TDF_Label label, gp_Pnt& center, double& majorRadius,
                                          double& minorRadius, double& angle1, double& angle2, double& angle3)
{
    // Names are compared exactly against the constants above, so a child under any other name is
    // ignored.
    ovra_shape_doc::ForEachParameterChild(label, [&](TDF_Label& child, const std::string& name) {
        if (name == kTorusBasePoint)
            ovra_shape_doc::ReadPosition(child, center);
        else if (name == kTorusMajorRadius)
            ovra_shape_doc::ReadReal(child, majorRadius);
        else if (name == kTorusMinorRadius)
            ovra_shape_doc::ReadReal(child, minorRadius);
        else if (name == kTorusAngle1)
            ovra_shape_doc::ReadReal(child, angle1);
        else if (name == kTorusAngle2)
            ovra_shape_doc::ReadReal(child, angle2);
        else if (name == kTorusAngle3)
            ovra_shape_doc::ReadReal(child, angle3);
    });
}

void TorousShapeParaCreator::SetShapeParameter(TDF_Label& label, const gp_Pnt& center, const double& majorRadius,
                                               const double& minorRadius, const double& angle1,
                                               const double& angle2, const double& angle3)
{
    // Only children already present are written and none are created, so CreateShapeParameter must
    // have run on this label.
    ovra_shape_doc::ForEachParameterChild(label, [&](TDF_Label& child, const std::string& name) {
        if (name == kTorusBasePoint)
            ovra_shape_doc::WritePosition(child, center);
        else if (name == kTorusMajorRadius)
            ovra_shape_doc::WriteReal(child, majorRadius);
        else if (name == kTorusMinorRadius)
            ovra_shape_doc::WriteReal(child, minorRadius);
        else if (name == kTorusAngle1)
            ovra_shape_doc::WriteReal(child, angle1);
        else if (name == kTorusAngle2)
            ovra_shape_doc::WriteReal(child, angle2);
        else if (name == kTorusAngle3)
            ovra_shape_doc::WriteReal(child, angle3);
    });
}

void TorousShapeParaCreator::UpdateShape(TDF_Label& label)
{
    RebuildShape(label);
}

bool TorousShapeParaCreator::RebuildShape(TDF_Label& label)
{
    gp_Pnt center(0.0, 0.0, 0.0);
    // A missing child reads as a value that breaks a rule, so such a label is left alone.
    double majorRadius = 0.0, minorRadius = 0.0, angle1 = 0.0, angle2 = 0.0, angle3 = 0.0;
    GetParameter(label, center, majorRadius, minorRadius, angle1, angle2, angle3);
    const TopoDS_Shape solid = BuildCheckedSolid(center, majorRadius, minorRadius, angle1, angle2, angle3);
    if (solid.IsNull())
        return false;
    // The label's shape is replaced only after the new solid has passed every check.
    return ovra_solid::ReplaceShape(label, solid, false);
}

TDF_Label TorousShapeParaCreator::PerformClone(TDF_Label& label, gp_Trsf trsf)
{
    gp_Pnt center(0.0, 0.0, 0.0);
    double majorRadius = 0.0, minorRadius = 0.0, angle1 = 0.0, angle2 = 0.0, angle3 = 0.0;
    GetParameter(label, center, majorRadius, minorRadius, angle1, angle2, angle3);
    // A clone from stored values that break a rule is refused outright instead of falling back to
    // a plain copy.
    if (!ValidateParameters(majorRadius, minorRadius, angle1, angle2, angle3, nullptr))
        return TDF_Label();
    const ovra_solid::AxialImage image =
        ovra_solid::ImageAboutWorldZ(trsf, angle2 - angle1 >= 360.0, angle3 >= 360.0, false);
    if (!image.expressible)
        return BaseShapeParaCreator::PerformClone(label, trsf);
    const double factor = ovra_solid::SizeFactor(trsf);
    // When +Z maps to -Z the tube arc is mirrored, so the bounds swap and change sign. For
    // example, Angle1 -30 and Angle2 90 become -90 and 30, which are still within their ranges.
    // Angle3 is unchanged.
    const double newAngle1 = image.flipSection ? -angle2 : angle1;
    const double newAngle2 = image.flipSection ? -angle1 : angle2;
    // Both radii scale by the same factor. CreateTorous checks the values again and may still
    // return a null label.
    return CreateTorous(center.Transformed(trsf), majorRadius * factor, minorRadius * factor, newAngle1, newAngle2,
                        angle3);
}

void TorousShapeParaCreator::TransformParameters(TDF_Label& label, const gp_Trsf& trsf)
{
    gp_Pnt center(0.0, 0.0, 0.0);
    double majorRadius = 0.0, minorRadius = 0.0, angle1 = 0.0, angle2 = 0.0, angle3 = 0.0;
    GetParameter(label, center, majorRadius, minorRadius, angle1, angle2, angle3);
    const ovra_solid::AxialImage image =
        ovra_solid::ImageAboutWorldZ(trsf, angle2 - angle1 >= 360.0, angle3 >= 360.0, false);
    if (!image.expressible) {
        // The shape is carried along as moved geometry and loses its parametric form.
        ovra_solid::TurnIntoPlainShape(label, trsf);
        return;
    }
    const gp_Pnt newCenter = center.Transformed(trsf);
    const double factor = ovra_solid::SizeFactor(trsf);
    const double newAngle1 = image.flipSection ? -angle2 : angle1;
    const double newAngle2 = image.flipSection ? -angle1 : angle2;
    const TopoDS_Shape solid =
        BuildCheckedSolid(newCenter, majorRadius * factor, minorRadius * factor, newAngle1, newAngle2, angle3);
    // The parameters are written whether or not the solid was built, so the stored values always
    // follow the transformation.
    SetShapeParameter(label, newCenter, majorRadius * factor, minorRadius * factor, newAngle1, newAngle2, angle3);
    if (solid.IsNull()) {
        // Stored values that break a rule rebuild nothing: the shape the user sees is moved
        // itself, and stays where the parameters now put it.
        BaseShapeParaCreator::PerformTransform(label, trsf);
        return;
    }
    ovra_solid::ReplaceShape(label, solid, false);
}

void TorousShapeParaCreator::PerformTransform(TDF_Label& label, gp_Trsf trsf)
{
    // Both kinds of transform share the same parameter update.
    TransformParameters(label, trsf);
}

void TorousShapeParaCreator::PerformObjectTransform(TDF_Label& label, gp_Trsf trsf)
{
    TransformParameters(label, trsf);
}

void TorousShapeParaCreator::AddElementProperty(TDF_Label& label)
{
    AddSolidElementProperty(label);
}
