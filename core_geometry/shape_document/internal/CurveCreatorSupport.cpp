/*
 * Collects helpers that curve creators use to store parameters as children of a shape label, where
 * each child is identified by its ASCII-string name. Values are read and written by scanning child
 * tags from 1 up to the child count and matching names. Shape replacement runs inside a single
 * undo command, together with any parameter writes, unless the caller already has a command open.
 * RegisterFeature links a label to ParametricFeatureManager through label keys, so a rebuild finds
 * the label again when it runs. Control points live under a "ControlPoints" child as "CtrlPt_<i>"
 * children that each hold a position.
 */
#include "CurveCreatorSupport.h"

#include "SarnNameIndexMgr.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelLayout.h"
#include "ShapeLabelMgr.h"
#include "ShapeParaCreatorTool.h"
#include "internal/LabelLayoutAccess.h"

#include <BRepBuilderAPI_Transform.hxx>
#include <ShapeBuild_Edge.hxx>
#include <TCollection_AsciiString.hxx>
#include <TDF_ChildIterator.hxx>
#include <TDataStd_AsciiString.hxx>
#include <TDataStd_BooleanList.hxx>
#include <TDataStd_Integer.hxx>
#include <TDataXtd_Position.hxx>
#include <TopLoc_Location.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include <cmath>
#include <cstring>

namespace ovra_curve {

const char* const kControlPointsName = "ControlPoints";
const char* const kControlPointPrefix = "CtrlPt_";

namespace {

// The child's name text, or false when it has none.
bool ChildName(const TDF_Label& child, TCollection_AsciiString& name)
{
    // A child's name is its TDataStd_AsciiString attribute; a child without that attribute counts
    // as unnamed.
    Handle(TDataStd_AsciiString) text;
    if (!child.FindAttribute(TDataStd_AsciiString::GetID(), text))
        return false;
    name = text->Get();
    return true;
}

bool NameEquals(const TDF_Label& child, const char* name)
{
    TCollection_AsciiString text;
    return ChildName(child, text) && text.IsEqual(name);
}

// Visits every direct child with tags 1..NbChildren whose name equals `name`.
template <typename Visit>
void ForEachNamedChild(const TDF_Label& label, const char* name, Visit visit)
{
    if (label.IsNull())
        return;
    // Only tags 1..count are visited, in increasing order.
    const int count = label.NbChildren();
    for (int tag = 1; tag <= count; ++tag) {
        const TDF_Label child = label.FindChild(tag, Standard_False);
        if (!child.IsNull() && NameEquals(child, name))
            visit(child);
    }
}

Handle(XCAFDoc_ShapeTool) ShapeToolOf(const Handle(TDocStd_Document)& doc)
{
    if (doc.IsNull())
        return Handle(XCAFDoc_ShapeTool)();
    return XCAFDoc_DocumentTool::ShapeTool(doc->Main());
}

} // namespace

Handle(TDocStd_Document) CurrentDoc()
{
    return ShapeDocMgr::GetInstance()->GetDoc();
}

TDF_Label AddShapeLabel(const TopoDS_Shape& shape)
{
    const Handle(TDocStd_Document) doc = CurrentDoc();
    if (doc.IsNull())
        return TDF_Label();
    return ShapeLabelMgr::GetInstance()->AddNewShapeToDocAndGetLabel(doc, shape);
}

std::string NameFromCounter(const TDF_Label& label, const char* prefix)
{
    // The name is the prefix followed by the global index; for example, prefix "Line" and index 7
    // give "Line7". The name is written to the label as well as returned.
    const std::string name = std::string(prefix) + std::to_string(SarnNameIndexMgr::GetGlobeIndex());
    SetLabelName(label, name);
    return name;
}

void SetLabelName(const TDF_Label& label, const std::string& name)
{
    ShapeParaCreatorTool::SetAsciiName(label, name);
}

void WriteTypeChild(const TDF_Label& label, int typeCode)
{
    ovra_shape_doc::WriteTypeChild(label, typeCode);
}

int ReadTypeChild(const TDF_Label& label)
{
    // Returns 0 for a null label, for a missing child at the Type tag, for a child not named
    // "Type", or for a child without an integer.
    if (label.IsNull())
        return 0;
    const TDF_Label child = label.FindChild(ShapeLabelTag::Type, Standard_False);
    if (child.IsNull() || !NameEquals(child, "Type"))
        return 0;
    Handle(TDataStd_Integer) code;
    return child.FindAttribute(TDataStd_Integer::GetID(), code) ? code->Get() : 0;
}

bool MayRebuildAs(const TDF_Label& label, int typeCode)
{
    const int stored = ReadTypeChild(label);
    // A label with no recorded type is accepted for any code. Once the type is set, for example to
    // 17 by TurnIntoPlainShape, only that same code may rebuild it.
    return stored == 0 || stored == typeCode;
}

TDF_Label FindChildByName(const TDF_Label& parent, const char* name)
{
    if (parent.IsNull())
        return TDF_Label();
    const int count = parent.NbChildren();
    for (int tag = 1; tag <= count; ++tag) {
        const TDF_Label child = parent.FindChild(tag, Standard_False);
        if (!child.IsNull() && NameEquals(child, name))
            return child;
    }
    return TDF_Label();
}

TDF_Label AppendNamedChild(const TDF_Label& parent, const char* name)
{
    // The new child takes the tag just past the current child count and is created here; the name
    // is attached before it is returned.
    const TDF_Label child = parent.FindChild(parent.NbChildren() + 1, Standard_True);
    TDataStd_AsciiString::Set(child, TCollection_AsciiString(name));
    return child;
}

namespace {

// Reads the value of every child of that name holding it (the last one wins); false when
// none does.
template <typename Value, typename Read>
bool ReadNamedValue(const TDF_Label& label, const char* name, Value& value, Read read)
{
    bool found = false;
    // read runs before the || check, so every matching child is read even after a match. The last
    // successful read determines the value, and found stays true once any read succeeded.
    ForEachNamedChild(label, name, [&](const TDF_Label& child) { found = read(child, value) || found; });
    return found;
}

// Writes the value into every child of that name holding a value attribute of its kind.
template <typename Value, typename Write>
void WriteNamedValue(const TDF_Label& label, const char* name, const Value& value, Write write)
{
    ForEachNamedChild(label, name, [&](const TDF_Label& child) { write(child, value); });
}

} // namespace

bool ReadPointParam(const TDF_Label& label, const char* name, gp_Pnt& value)
{
    return ReadNamedValue(label, name, value, &ovra_shape_doc::ReadPosition);
}

bool ReadRealParam(const TDF_Label& label, const char* name, double& value)
{
    return ReadNamedValue(label, name, value, &ovra_shape_doc::ReadReal);
}

bool ReadIntParam(const TDF_Label& label, const char* name, int& value)
{
    return ReadNamedValue(label, name, value, &ovra_shape_doc::ReadInteger);
}

bool ReadBoolParam(const TDF_Label& label, const char* name, bool& value)
{
    return ReadNamedValue(label, name, value, &ovra_shape_doc::ReadFirstBool);
}

void WritePointParam(const TDF_Label& label, const char* name, const gp_Pnt& value)
{
    WriteNamedValue(label, name, value, &ovra_shape_doc::WritePosition);
}

void WriteRealParam(const TDF_Label& label, const char* name, double value)
{
    WriteNamedValue(label, name, value, &ovra_shape_doc::WriteReal);
}

void WriteIntParam(const TDF_Label& label, const char* name, int value)
{
    WriteNamedValue(label, name, value, &ovra_shape_doc::WriteInteger);
}

void WriteBoolParam(const TDF_Label& label, const char* name, bool value)
{
    WriteNamedValue(label, name, value, &ovra_shape_doc::WriteOnlyBool);
}

TopoDS_Edge MakeCurveEdge(const Handle(Geom_Curve)& curve)
{
    TopoDS_Edge edge;
    ShapeBuild_Edge().MakeEdge(edge, curve, TopLoc_Location());
    return edge;
}

bool ReplaceShapeInOwnCommand(const TDF_Label& label, const TopoDS_Shape& shape,
                              const std::function<void()>& writeParameters)
{
    const Handle(TDocStd_Document) doc = CurrentDoc();
    const Handle(XCAFDoc_ShapeTool) tool = ShapeToolOf(doc);
    // Nothing is written when there is no document or shape tool, or when the label or shape is
    // null.
    if (tool.IsNull() || label.IsNull() || shape.IsNull())
        return false;
    // A nested NewCommand would commit the caller's open command early and split its undo
    // step in two; inside an open command the replacement simply joins it.
    const bool ownCommand = !doc->HasOpenCommand();
    if (ownCommand)
        doc->NewCommand();
    // Parameters are written before the shape and inside the same command, so one undo restores
    // both together.
    if (writeParameters)
        writeParameters();
    tool->SetShape(label, shape);
    if (ownCommand)
        doc->CommitCommand();
    return true;
}

std::vector<TDF_Label> NamedChildren(const TDF_Label& parent, const std::vector<const char*>& names)
{
    std::vector<TDF_Label> result;
    if (parent.IsNull())
        return result;
    const int count = parent.NbChildren();
    for (int tag = 1; tag <= count; ++tag) {
        const TDF_Label child = parent.FindChild(tag, Standard_False);
        TCollection_AsciiString name;
        if (child.IsNull() || !ChildName(child, name))
            continue;
        // An empty name list selects every named child. Unnamed children are always skipped, and
        // results come back in tag order.
        bool wanted = names.empty();
        for (const char* n : names)
            wanted = wanted || name.IsEqual(n);
        if (wanted)
            result.push_back(child);
    }
    return result;
}

void RegisterFeature(const TDF_Label& label, const char* featureType,
                     const std::vector<TDF_Label>& paramChildren,
                     const std::function<bool(TDF_Label&)>& rebuild)
{
    ParametricFeatureManager::FeatureInfo info;
    info.featureType = featureType;
    info.featureKey = ParametricFeatureManager::MakeLabelKey(label);
    for (const TDF_Label& child : paramChildren) {
        const std::string key = ParametricFeatureManager::MakeLabelKey(child);
        TCollection_AsciiString name;
        ChildName(child, name);
        info.paramKeys.push_back(key);
        // paramKeys keeps one key per child. When two children share a name, the later one
        // overwrites the earlier in paramKeyByName.
        info.paramKeyByName[name.ToCString()] = key;
    }
    const std::string key = info.featureKey;
    // The closure captures the key, not the label, so each rebuild looks the label up again. It
    // returns false without calling rebuild when the label has gone or no longer holds a shape.
    info.rebuildFunc = [key, rebuild]() {
        TDF_Label current = ParametricFeatureManager::LabelFromKey(key);
        if (current.IsNull() || !XCAFDoc_ShapeTool::IsShape(current))
            return false;
        return rebuild(current);
    };
    ParametricFeatureManager::GetInstance().RegisterFeature(label, info);
}

bool TurnIntoPlainShape(const TDF_Label& label, const gp_Trsf& trsf)
{
    TopoDS_Shape shape;
    if (label.IsNull() || !XCAFDoc_ShapeTool::GetShape(label, shape) || shape.IsNull())
        return false;
    // The transformed shape is built as a copy, leaving the original untouched if the replacement
    // fails.
    BRepBuilderAPI_Transform transform(shape, trsf, Standard_True);
    const TopoDS_Shape moved = transform.Shape();
    if (moved.IsNull())
        return false;
    // Type 17 is written in the same command as the moved shape, so the plain type and the new
    // geometry undo together.
    const bool replaced = ReplaceShapeInOwnCommand(label, moved, [&label]() { WriteTypeChild(label, 17); });
    if (replaced)
        ParametricFeatureManager::GetInstance().UnregisterFeature(label);
    return replaced;
}

gp_Dir TransformedDir(const gp_Dir& dir, const gp_Trsf& trsf)
{
    return dir.Transformed(trsf);
}

bool MapsParallel(const gp_Dir& dir, const gp_Dir& target, const gp_Trsf& trsf)
{
    const gp_Dir image = TransformedDir(dir, trsf);
    // Direction is ignored: an image that lands on -target also counts as parallel. For example, Z
    // mapped to -Z gives a dot product of -1, whose absolute value is 1.
    return std::abs(std::abs(image.Dot(target)) - 1.0) <= 1e-9;
}

TDF_Label FindControlPoints(const TDF_Label& label)
{
    return FindChildByName(label, kControlPointsName);
}

TDF_Label FindOrCreateControlPoints(const TDF_Label& label)
{
    TDF_Label points = FindControlPoints(label);
    if (!points.IsNull())
        return points;
    // The control point holder is created with an empty TDataStd_BooleanList attribute as well as
    // its name.
    points = AppendNamedChild(label, kControlPointsName);
    Handle(TDataStd_BooleanList) list;
    if (!points.FindAttribute(TDataStd_BooleanList::GetID(), list))
        TDataStd_BooleanList::Set(points);
    return points;
}

namespace {

void AppendPointChildren(const TDF_Label& parent, std::vector<gp_Pnt>& points)
{
    const int count = parent.NbChildren();
    const std::size_t prefixLength = std::strlen(kControlPointPrefix);
    for (int tag = 1; tag <= count; ++tag) {
        const TDF_Label child = parent.FindChild(tag, Standard_False);
        TCollection_AsciiString name;
        if (child.IsNull() || !ChildName(child, name))
            continue;
        // Only the prefix is checked; the number after it is not parsed, so point order follows
        // tag order.
        if (name.Length() < static_cast<int>(prefixLength) ||
            std::strncmp(name.ToCString(), kControlPointPrefix, prefixLength) != 0)
            continue;
        gp_Pnt p;
        // A child with the prefix but no position adds nothing.
        if (TDataXtd_Position::Get(child, p))
            points.push_back(p);
    }
}

} // namespace

void ReadPointList(const TDF_Label& label, std::vector<gp_Pnt>& points)
{
    points.clear();
    if (label.IsNull())
        return;
    const TDF_Label list = FindControlPoints(label);
    if (!list.IsNull())
        AppendPointChildren(list, points);
    // When there is no ControlPoints child, or it holds no points, the label's own direct children
    // are searched instead.
    if (points.empty())
        AppendPointChildren(label, points);
}

void WritePointList(const TDF_Label& label, const std::vector<gp_Pnt>& points)
{
    const TDF_Label list = FindOrCreateControlPoints(label);
    // Every existing child is cleared first. If fewer points are written than before, the leftover
    // children lose their name and position, and ReadPointList then skips them. For example,
    // writing 3 points over 5 leaves tags 4 and 5 empty.
    for (TDF_ChildIterator it(list, Standard_False); it.More(); it.Next())
        it.Value().ForgetAllAttributes(Standard_True);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const TDF_Label child = list.FindChild(static_cast<int>(i) + 1, Standard_True);
        // This clear is needed for a child created fresh at this tag; for an existing child it
        // repeats the earlier pass.
        child.ForgetAllAttributes(Standard_True);
        const std::string name = std::string(kControlPointPrefix) + std::to_string(i + 1);
        TDataStd_AsciiString::Set(child, TCollection_AsciiString(name.c_str()));
        TDataXtd_Position::Set(child, points[i]);
    }
}

} // namespace ovra_curve
