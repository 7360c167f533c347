/*
 * Stores the named values that make up shape attributes and parameters as OCAF attributes on
 * labels. Each value sits on a label whose TDataStd_AsciiString holds its name, beside one value
 * attribute: an integer, a real, a position point or a one-element boolean list. Material and
 * display-mode texts are kept separately as TDataStd_Name. Every writer finds an existing
 * attribute and updates it, creating it only when missing, so repeated calls overwrite instead of
 * adding. FindParameterChild locates a child by that name text, and GetParaType maps a name to its
 * value type through a fixed table.
 */
#include "ShapeParaCreatorTool.h"

#include <TCollection_ExtendedString.hxx>
#include <TDF_ChildIterator.hxx>
#include <TDataStd_AsciiString.hxx>
#include <TDataStd_BooleanList.hxx>
#include <TDataStd_Integer.hxx>
#include <TDataStd_Name.hxx>
#include <TDataStd_Real.hxx>
#include <TDataXtd_Position.hxx>

namespace {

// Finds or creates the label's name text, so each label keeps at most one.
void SetNameAttribute(const TDF_Label& label, const TCollection_AsciiString& name)
{
    Handle(TDataStd_AsciiString) attr;
    if (!label.FindAttribute(TDataStd_AsciiString::GetID(), attr)) {
        TDataStd_AsciiString::Set(label, name);
        return;
    }
    attr->Set(name);
}

} // namespace

// TDataStd_Integer::Set finds or creates the integer on the label, so a second call overwrites the
// first value.
void ShapeParaCreatorTool::AddParameterByName(const TDF_Label& label, TCollection_AsciiString name, int value)
{
    SetNameAttribute(label, name);
    TDataStd_Integer::Set(label, value);
}

void ShapeParaCreatorTool::AddParameterByName(const TDF_Label& label, TCollection_AsciiString name, double value)
{
    SetNameAttribute(label, name);
    TDataStd_Real::Set(label, value);
}

void ShapeParaCreatorTool::AddParameterByName(const TDF_Label& label, TCollection_AsciiString name,
                                              const gp_Pnt& value)
{
    SetNameAttribute(label, name);
    Handle(TDataXtd_Position) pos;
    if (label.FindAttribute(TDataXtd_Position::GetID(), pos))
        pos->SetPosition(value);
    else
        TDataXtd_Position::Set(label, value);
}

// BooleanList::Set returns the existing list or a new one. Clearing before appending keeps it at
// one element: calls with true and then false leave just [false].
void ShapeParaCreatorTool::AddParameterByName(const TDF_Label& label, TCollection_AsciiString name, bool value)
{
    SetNameAttribute(label, name);
    Handle(TDataStd_BooleanList) list = TDataStd_BooleanList::Set(label);
    list->Clear();
    list->Append(value);
}

// Linear scan of 23 exact, case-sensitive names, so "radius" or "Radius " gives PARA_TYPE_NONE.
// "Color" is a point because colours are stored as positions.
ePARAMETER_TYPE ShapeParaCreatorTool::GetParaType(const QString& name)
{
    struct Entry
    {
        const char* name;
        ePARAMETER_TYPE type;
    };
    // Order matters only in that the first match decides; names are unique anyway.
    static const Entry table[] = {
        {"Visibility", PARA_TYPE_BOOLEAN},  {"Closed", PARA_TYPE_BOOLEAN},
        {"Transparent", PARA_TYPE_REAL},    {"Angle", PARA_TYPE_REAL},
        {"Angle1", PARA_TYPE_REAL},         {"Angle2", PARA_TYPE_REAL},
        {"Angle3", PARA_TYPE_REAL},         {"Length", PARA_TYPE_REAL},
        {"Width", PARA_TYPE_REAL},          {"Height", PARA_TYPE_REAL},
        {"Bottom Radius", PARA_TYPE_REAL},  {"Radius", PARA_TYPE_REAL},
        {"Top Radius", PARA_TYPE_REAL},     {"Mesh Size", PARA_TYPE_REAL},
        {"Start Point", PARA_TYPE_POINT},   {"End Point", PARA_TYPE_POINT},
        {"Base Point", PARA_TYPE_POINT},    {"Normal", PARA_TYPE_POINT},
        {"Color", PARA_TYPE_POINT},         {"Number Polygon", PARA_TYPE_INTEGER},
        {"Element", PARA_TYPE_INTEGER},     {"Name", PARA_TYPE_TEXT},
        {"Material", PARA_TYPE_TEXT},
    };
    for (const Entry& e : table) {
        if (name == QLatin1String(e.name))
            return e.type;
    }
    return PARA_TYPE_NONE;
}

// The name is always overwritten, but a value attribute is created only when missing. Calling with
// Real on a child already holding 5.0 leaves 5.0. Text, and any unknown kind, adds nothing beyond
// the name.
TDF_Label ShapeParaCreatorTool::AddParameterChild(const TDF_Label& parent, int tag, const TCollection_AsciiString& name,
                                                  int valueKind)
{
    TDF_Label child = parent.FindChild(tag, Standard_True);
    SetNameAttribute(child, name);
    switch (valueKind) {
    case ParameterValueKind::Real: {
        Handle(TDataStd_Real) attr;
        if (!child.FindAttribute(TDataStd_Real::GetID(), attr))
            TDataStd_Real::Set(child, 0.0);
        break;
    }
    case ParameterValueKind::Integer: {
        Handle(TDataStd_Integer) attr;
        if (!child.FindAttribute(TDataStd_Integer::GetID(), attr))
            TDataStd_Integer::Set(child, 0);
        break;
    }
    case ParameterValueKind::Position: {
        Handle(TDataXtd_Position) attr;
        if (!child.FindAttribute(TDataXtd_Position::GetID(), attr))
            TDataXtd_Position::Set(child, gp_Pnt(0.0, 0.0, 0.0));
        break;
    }
    case ParameterValueKind::Text:
        SetNameAttribute(child, name);
        break;
    default:
        break;
    }
    return child;
}

// Looks only at direct children, in tag order, with an exact case-sensitive match. When two
// children share a name, the later one is never returned.
TDF_Label ShapeParaCreatorTool::FindParameterChild(const TDF_Label& parent, const char* name)
{
    if (parent.IsNull() || !name)
        return TDF_Label();
    for (TDF_ChildIterator it(parent); it.More(); it.Next()) {
        Handle(TDataStd_AsciiString) attr;
        if (it.Value().FindAttribute(TDataStd_AsciiString::GetID(), attr) && attr->Get().IsEqual(name))
            return it.Value();
    }
    return TDF_Label();
}

// Builds the string with the stored length rather than stopping at the first null character.
std::string ShapeParaCreatorTool::GetAsciiName(const TDF_Label& label, const std::string& fallback)
{
    if (label.IsNull())
        return fallback;
    Handle(TDataStd_AsciiString) attr;
    if (!label.FindAttribute(TDataStd_AsciiString::GetID(), attr))
        return fallback;
    return std::string(attr->Get().ToCString(), static_cast<size_t>(attr->Get().Length()));
}

void ShapeParaCreatorTool::SetAsciiName(const TDF_Label& label, const std::string& text)
{
    SetNameAttribute(label, TCollection_AsciiString(text.c_str()));
}

// `text` is assigned only when the attribute exists, and true is returned only then.
bool ShapeParaCreatorTool::GetUtf8Name(const TDF_Label& label, std::string& text)
{
    if (label.IsNull())
        return false;
    Handle(TDataStd_Name) attr;
    if (!label.FindAttribute(TDataStd_Name::GetID(), attr))
        return false;
    // Without a replacement character the conversion writes UTF-8.
    TCollection_AsciiString utf8(attr->Get());
    text.assign(utf8.ToCString(), static_cast<size_t>(utf8.Length()));
    return true;
}

// Standard_True makes the constructor decode the bytes as UTF-8, so each multi-byte sequence
// becomes one character rather than one character per byte.
void ShapeParaCreatorTool::SetUtf8Name(const TDF_Label& label, const std::string& text)
{
    TDataStd_Name::Set(label, TCollection_ExtendedString(text.c_str(), Standard_True));
}

// Forwards unchanged to the static member, for callers that write it without the class name.
TDF_Label AddParameterChild(const TDF_Label& parent, int tag, const TCollection_AsciiString& name, int valueKind)
{
    return ShapeParaCreatorTool::AddParameterChild(parent, tag, name, valueKind);
}
