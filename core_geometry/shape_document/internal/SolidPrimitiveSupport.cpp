/*
 * Thin helpers that the solid and sweep creators call around ShapeDocMgr's current document and
 * ParametricFeatureManager. A creator puts its finished shape on a label with AddShapeLabel, and
 * RegisterRebuild stores a closure that looks the label up again by key; a rebuild then writes
 * through ReplaceShape or RunInOwnCommand, which open a command only when none is open.
 * ReplaceShape sets the shape first and restores the profile child's name and profile afterwards,
 * since SetShape may drop that child. The frame helpers keep an axis frame's X direction as a
 * three-value real array on the "Normal" child.
 */
#include "SolidPrimitiveSupport.h"

#include "OvraCoreReporter.h"
#include "ParametricFeatureManager.h"
#include "ShapeBuilder.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelLayout.h"
#include "ShapeLabelMgr.h"
#include "ShapeParaCreatorTool.h"
#include "internal/LabelLayoutAccess.h"

#include <BRepBuilderAPI_Transform.hxx>
#include <Precision.hxx>
#include <TDataStd_RealArray.hxx>
#include <TDataXtd_Shape.hxx>
#include <TNaming_NamedShape.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <gp_Ax1.hxx>
#include <gp_Mat.hxx>

#include <QObject>

#include <algorithm>
#include <cmath>

namespace ovra_solid {

Handle(TDocStd_Document) CurrentDoc()
{
    return ShapeDocMgr::GetInstance()->GetDoc();
}

Handle(XCAFDoc_ShapeTool) CurrentShapeTool()
{
    Handle(TDocStd_Document) doc = CurrentDoc();
    if (doc.IsNull())
        return Handle(XCAFDoc_ShapeTool)();
    return XCAFDoc_DocumentTool::ShapeTool(doc->Main());
}

TDF_Label AddShapeLabel(const TopoDS_Shape& shape)
{
    Handle(TDocStd_Document) doc = CurrentDoc();
    // A null shape is refused here too, so ShapeLabelMgr never receives one.
    if (doc.IsNull() || shape.IsNull())
        return TDF_Label();
    return ShapeLabelMgr::GetInstance()->AddNewShapeToDocAndGetLabel(doc, shape);
}

std::vector<TDF_Label> NamedChildren(const TDF_Label& label, const std::vector<std::string>& names)
{
    // An empty names list yields no children, and the result follows the children's tag order, not
    // the order of names.
    std::vector<TDF_Label> children;
    if (label.IsNull())
        return children;
    ovra_shape_doc::ForEachParameterChild(label, [&](TDF_Label& child, const std::string& name) {
        if (std::find(names.begin(), names.end(), name) != names.end())
            children.push_back(child);
    });
    return children;
}

void RegisterRebuild(const TDF_Label& label, const std::string& featureType,
                     const std::vector<std::string>& names,
                     const std::function<bool(TDF_Label&)>& rebuild)
{
    ParametricFeatureManager::FeatureInfo info;
    info.featureType = featureType;
    // When two children share a name, both keys are listed but the name maps to the later child's
    // key.
    for (const TDF_Label& child : NamedChildren(label, names)) {
        const std::string key = ParametricFeatureManager::MakeLabelKey(child);
        info.paramKeys.push_back(key);
        info.paramKeyByName[ShapeParaCreatorTool::GetAsciiName(child)] = key;
    }
    info.featureKey = ParametricFeatureManager::MakeLabelKey(label);
    // The callable finds its label from the key each time: it never reaches into a
    // replaced document and never brings back a deleted shape.
    const std::string key = info.featureKey;
    // The closure holds copies of the key and of rebuild, so it stays valid after the caller's
    // objects are gone.
    info.rebuildFunc = [key, rebuild]() {
        TDF_Label target = ParametricFeatureManager::LabelFromKey(key);
        if (target.IsNull() || XCAFDoc_ShapeTool::GetShape(target).IsNull())
            return false;
        return rebuild(target);
    };
    ParametricFeatureManager::GetInstance().RegisterFeature(label, info);
}

bool ReplaceShape(const TDF_Label& label, const TopoDS_Shape& shape, bool ownCommand,
                  const char* profileChildName, const TopoDS_Shape& profile)
{
    Handle(TDocStd_Document) doc = CurrentDoc();
    if (doc.IsNull() || label.IsNull() || shape.IsNull())
        return false;
    Handle(XCAFDoc_ShapeTool) tool = XCAFDoc_DocumentTool::ShapeTool(doc->Main());
    if (tool.IsNull())
        return false;
    TDF_Label profileChild;
    // The profile child is looked up before SetShape touches the label's children.
    if (profileChildName)
        profileChild = ShapeParaCreatorTool::FindParameterChild(label, profileChildName);

    // Without ownCommand, or with a command already open, the writes fall into whatever command
    // state the caller has.
    const bool openHere = ownCommand && !doc->HasOpenCommand();
    if (openHere)
        doc->NewCommand();
    tool->SetShape(label, shape);
    if (!profileChild.IsNull()) {
        // The shape tool may have forgotten the child (its shape is no part of the sweep).
        ShapeParaCreatorTool::SetAsciiName(profileChild, profileChildName);
        // With a null profile only the name is written back.
        if (!profile.IsNull())
            WriteProfile(profileChild, profile);
    }
    if (openHere)
        doc->CommitCommand();
    return true;
}

void RunInOwnCommand(const std::function<void()>& write)
{
    Handle(TDocStd_Document) doc = CurrentDoc();
    // With no document, write still runs, outside any command.
    const bool openHere = !doc.IsNull() && !doc->HasOpenCommand();
    if (openHere)
        doc->NewCommand();
    write();
    if (openHere)
        doc->CommitCommand();
}

TopoDS_Shape TransformedProfile(const TopoDS_Shape& profile, const gp_Trsf& trsf)
{
    if (profile.IsNull())
        return profile;
    BRepBuilderAPI_Transform transform(profile, trsf, Standard_True);
    return transform.Shape();
}

TopoDS_Shape ReadProfile(const TDF_Label& child)
{
    if (child.IsNull())
        return TopoDS_Shape();
    Handle(TDataXtd_Shape) marker;
    Handle(TNaming_NamedShape) named;
    // Either attribute is enough; TDataXtd_Shape::Get then reads the shape held on the child.
    if (!child.FindAttribute(TDataXtd_Shape::GetID(), marker) &&
        !child.FindAttribute(TNaming_NamedShape::GetID(), named))
        return TopoDS_Shape();
    return TDataXtd_Shape::Get(child);
}

void AddEmptyProfile(const TDF_Label& child)
{
    Handle(TDataXtd_Shape) marker;
    if (!child.IsNull() && !child.FindAttribute(TDataXtd_Shape::GetID(), marker))
        child.AddAttribute(new TDataXtd_Shape());
}

void WriteProfile(const TDF_Label& child, const TopoDS_Shape& profile)
{
    if (child.IsNull())
        return;
    // TDataXtd_Shape::Set refuses to add its marker to a label that holds other attributes
    // (the child's name): the marker is added first, then Set records the shape.
    AddEmptyProfile(child);
    TDataXtd_Shape::Set(child, profile);
}

bool ReadKeptXDirection(const TDF_Label& normalChild, gp_Vec& xDirection)
{
    Handle(TDataStd_RealArray) array;
    // Only an array with bounds exactly 1..3 counts; the values come back as stored, not
    // normalised, and FrameWithX projects them anyway.
    if (normalChild.IsNull() || !normalChild.FindAttribute(TDataStd_RealArray::GetID(), array) ||
        array->Lower() != 1 || array->Upper() != 3)
        return false;
    xDirection = gp_Vec(array->Value(1), array->Value(2), array->Value(3));
    return true;
}

void KeepXDirection(const TDF_Label& normalChild, const gp_Dir& xDirection)
{
    if (normalChild.IsNull())
        return;
    Handle(TDataStd_RealArray) array = TDataStd_RealArray::Set(normalChild, 1, 3);
    array->SetValue(1, xDirection.X());
    array->SetValue(2, xDirection.Y());
    array->SetValue(3, xDirection.Z());
}

gp_Ax2 FrameWithX(const gp_Pnt& basePoint, const gp_Dir& normal, const gp_Vec* xDirection)
{
    // Example: normal (0,0,1) and kept X (1,0,1) project to (1,0,0); a kept X of (0,0,2) projects
    // to zero and falls back below.
    if (xDirection && xDirection->Magnitude() > Precision::Confusion()) {
        const gp_Vec n(normal);
        const gp_Vec projected = *xDirection - n * xDirection->Dot(n);
        if (projected.Magnitude() > 1e-9)
            return gp_Ax2(basePoint, normal, gp_Dir(projected));
    }
    gp_Ax2 frame;
    frame.SetLocation(basePoint);
    frame.SetDirection(normal);
    return frame;
}

gp_Ax2 KeptFrame(const TDF_Label& label, const gp_Pnt& basePoint, const gp_Dir& normal)
{
    gp_Vec xDirection;
    // A label without a "Normal" child gives a null label here, ReadKeptXDirection fails and the
    // frame falls back.
    const bool kept = ReadKeptXDirection(ShapeParaCreatorTool::FindParameterChild(label, "Normal"), xDirection);
    return FrameWithX(basePoint, normal, kept ? &xDirection : nullptr);
}

void KeepFrameX(const TDF_Label& label, const gp_Ax2& frame)
{
    KeepXDirection(ShapeParaCreatorTool::FindParameterChild(label, "Normal"), frame.XDirection());
}

double FullTurnWhenOutOfRange(double angle)
{
    // Examples: 90 stays 90 and 360 stays 360, while 0, -45 and 400 all become 360.
    return (angle > 0.0 && angle <= 360.0) ? angle : 360.0;
}

double SizeFactor(const gp_Trsf& trsf)
{
    // A mirror's negative scale counts as a plain size: a factor of -2 gives 2.
    return std::fabs(trsf.ScaleFactor());
}

bool ReversesOrientation(const gp_Trsf& trsf)
{
    // The stored matrix and the sign of the scale together give the determinant's sign; a
    // half turn about a line is kept as a negative scale times a plane mirror.
    double det = trsf.HVectorialPart().Determinant();
    // Example: a plane mirror stored with scale 1 has determinant -1 and reverses; a half turn
    // stored as scale -1 over a mirror matrix gives -(-1) = 1 and does not.
    if (trsf.ScaleFactor() < 0.0)
        det = -det;
    return det < 0.0;
}

gp_Dir ImageOf(const gp_Dir& dir, const gp_Trsf& trsf)
{
    return dir.Transformed(trsf);
}

bool SameDirection(const gp_Dir& a, const gp_Dir& b)
{
    // The tolerance is an angle in radians; opposite directions never compare equal.
    return a.IsEqual(b, 1e-9);
}

gp_Ax2 SweepFrameImage(const gp_Ax2& frame, const gp_Trsf& trsf, double angleDegrees)
{
    const gp_Pnt location = frame.Location().Transformed(trsf);
    const gp_Dir main = ImageOf(frame.Direction(), trsf);
    const gp_Dir xDir = ImageOf(frame.XDirection(), trsf);
    // gp_Ax2 builds Y as main × X, so the image frame is right-handed even when trsf is a mirror.
    gp_Ax2 image(location, main, xDir);
    if (ReversesOrientation(trsf)) {
        // The mirrored sector runs from the image of X the other way round; the same sector
        // in a right-handed frame starts the angle earlier.
        image.Rotate(gp_Ax1(location, main), -angleDegrees * M_PI / 180.0);
    }
    return image;
}

bool TurnIntoPlainShape(const TDF_Label& label, const gp_Trsf& trsf)
{
    TDF_Label target = label;
    // TransformPlainShape takes a non-const label, hence the copy; the registration is dropped
    // only after it succeeds.
    if (!ShapeBuilder::TransformPlainShape(target, trsf))
        return false;
    ParametricFeatureManager::GetInstance().UnregisterFeature(label);
    return true;
}

void ReportRefusal(const char* text)
{
    OvraCoreReporter::Information(QObject::tr("Error"), QObject::tr(text));
}

} // namespace ovra_solid
