/*
 * Small helpers that read and write attributes on the child labels of a shape label in the OCAF
 * label tree. Each reader and writer looks up an existing attribute on an existing child and
 * returns false when either is missing, so writers never create attributes. Only NewNamedChild and
 * WriteTypeChild create children and attributes. Directions share the position attribute with
 * points, and EntryOf turns a label's tag path into the kernel's text entry.
 */
#include "internal/LabelLayoutAccess.h"

#include "ShapeLabelLayout.h"
#include "ShapeParaCreatorTool.h"

#include <TCollection_AsciiString.hxx>
#include <TDF_Tool.hxx>
#include <TDataStd_AsciiString.hxx>
#include <TDataStd_BooleanList.hxx>
#include <TDataStd_Integer.hxx>
#include <TDataStd_Real.hxx>
#include <TDataXtd_Position.hxx>

#include <charconv>

namespace ovra_shape_doc {

// FindChild with Standard_False never creates a child; a null parent yields a null label instead
// of being queried.
TDF_Label ExistingChild(const TDF_Label& label, int tag)
{
    if (label.IsNull())
        return TDF_Label();
    return label.FindChild(tag, Standard_False);
}

// A type child counts only when it carries both the name "Type" and an integer code; either alone
// reads as untyped.
bool LabelHasType(const TDF_Label& label)
{
    TDF_Label child = ExistingChild(label, ShapeLabelTag::Type);
    if (child.IsNull())
        return false;
    Handle(TDataStd_AsciiString) name;
    if (!child.FindAttribute(TDataStd_AsciiString::GetID(), name) || !name->Get().IsEqual("Type"))
        return false;
    Handle(TDataStd_Integer) code;
    return child.FindAttribute(TDataStd_Integer::GetID(), code);
}

bool ReadFirstBool(const TDF_Label& child, bool& value)
{
    Handle(TDataStd_BooleanList) list;
    // An empty list is treated like a missing one, and value is left untouched.
    if (child.IsNull() || !child.FindAttribute(TDataStd_BooleanList::GetID(), list) || list->IsEmpty())
        return false;
    value = list->First();
    return true;
}

bool ReadReal(const TDF_Label& child, double& value)
{
    Handle(TDataStd_Real) real;
    if (child.IsNull() || !child.FindAttribute(TDataStd_Real::GetID(), real))
        return false;
    value = real->Get();
    return true;
}

bool ReadPosition(const TDF_Label& child, gp_Pnt& value)
{
    Handle(TDataXtd_Position) position;
    if (child.IsNull() || !child.FindAttribute(TDataXtd_Position::GetID(), position))
        return false;
    value = position->GetPosition();
    return true;
}

bool ReadInteger(const TDF_Label& child, int& value)
{
    Handle(TDataStd_Integer) integer;
    if (child.IsNull() || !child.FindAttribute(TDataStd_Integer::GetID(), integer))
        return false;
    value = integer->Get();
    return true;
}

bool ReadDirection(const TDF_Label& child, gp_Dir& value)
{
    gp_Pnt stored;
    if (!ReadPosition(child, stored))
        return false;
    // gp_Dir normalises, so a stored (0, 0, 2) reads back as (0, 0, 1).
    value = gp_Dir(stored.X(), stored.Y(), stored.Z()); // raises on a zero vector
    return true;
}

bool WriteReal(const TDF_Label& child, double value)
{
    Handle(TDataStd_Real) real;
    if (child.IsNull() || !child.FindAttribute(TDataStd_Real::GetID(), real))
        return false;
    real->Set(value);
    return true;
}

bool WritePosition(const TDF_Label& child, const gp_Pnt& value)
{
    Handle(TDataXtd_Position) position;
    if (child.IsNull() || !child.FindAttribute(TDataXtd_Position::GetID(), position))
        return false;
    position->SetPosition(value);
    return true;
}

bool WriteDirection(const TDF_Label& child, const gp_Dir& value)
{
    return WritePosition(child, gp_Pnt(value.X(), value.Y(), value.Z()));
}

bool WriteInteger(const TDF_Label& child, int value)
{
    Handle(TDataStd_Integer) integer;
    if (child.IsNull() || !child.FindAttribute(TDataStd_Integer::GetID(), integer))
        return false;
    integer->Set(value);
    return true;
}

// Replaces the whole list with one entry, which is the only one ReadFirstBool reads.
bool WriteOnlyBool(const TDF_Label& child, bool value)
{
    Handle(TDataStd_BooleanList) list;
    if (child.IsNull() || !child.FindAttribute(TDataStd_BooleanList::GetID(), list))
        return false;
    list->Clear();
    list->Append(value ? Standard_True : Standard_False);
    return true;
}

void ForEachParameterChild(const TDF_Label& label,
                           const std::function<void(TDF_Label& child, const std::string& name)>& visit)
{
    const int count = label.NbChildren();
    // Visits tags 1 through the child count, skipping any tag with no child.
    for (int tag = 1; tag <= count; ++tag) {
        TDF_Label child = label.FindChild(tag, Standard_False);
        if (child.IsNull())
            continue;
        const std::string name = ShapeParaCreatorTool::GetAsciiName(child);
        visit(child, name);
    }
}

TDF_Label NewNamedChild(const TDF_Label& label, int tag, const char* name)
{
    // Creates the child if needed; an existing child's name attribute is overwritten.
    TDF_Label child = label.FindChild(tag, Standard_True);
    TDataStd_AsciiString::Set(child, TCollection_AsciiString(name));
    return child;
}

void WriteTypeChild(const TDF_Label& label, int typeCode)
{
    // The type child sits at its fixed tag; Set replaces any earlier name or code.
    const TDF_Label child = label.FindChild(ShapeLabelTag::Type, Standard_True);
    TDataStd_AsciiString::Set(child, TCollection_AsciiString("Type"));
    TDataStd_Integer::Set(child, typeCode);
}

std::string EntryOf(const TDF_Label& label)
{
    if (label.IsNull())
        return std::string();
    // The kernel's own form ("0:1:1:3", the root "0:"), written straight from the tags: the
    // feature history looks entries up on every undo and redo, and a short entry then needs
    // no allocation at all.
    constexpr int kMaxDepth = 32;
    const int depth = label.Depth();
    // tags[] holds 32 levels, so deeper labels use the kernel's formatter instead.
    if (depth >= kMaxDepth) {
        TCollection_AsciiString entry;
        TDF_Tool::Entry(label, entry);
        return std::string(entry.ToCString());
    }
    int tags[kMaxDepth];
    TDF_Label walk = label;
    // Fills tags from the label up to the root, e.g. the label "0:1:1:3" has depth 3 and gives
    // tags {0, 1, 1, 3}.
    for (int i = depth; i >= 0; --i) {
        tags[i] = walk.Tag();
        walk = walk.Father();
    }
    // A tag needs at most 11 characters and one colon, so 12 per level covers every level kept in
    // tags[].
    char text[kMaxDepth * 12 + 2];
    char* const end = text + sizeof text;
    char* out = std::to_chars(text, end, tags[0]).ptr;
    // The root alone gets a trailing colon, giving "0:".
    if (depth == 0)
        *out++ = ':';
    for (int i = 1; i <= depth; ++i) {
        *out++ = ':';
        out = std::to_chars(out, end, tags[i]).ptr;
    }
    return std::string(text, out);
}

} // namespace ovra_shape_doc
