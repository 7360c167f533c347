#include "internal/LabelLayoutAccess.h"

#include "ShapeLabelLayout.h"

#include <TCollection_AsciiString.hxx>
#include <TDF_Tool.hxx>
#include <TDataStd_AsciiString.hxx>
#include <TDataStd_BooleanList.hxx>
#include <TDataStd_Integer.hxx>
#include <TDataStd_Real.hxx>
#include <TDataXtd_Position.hxx>

namespace ovra_shape_doc {

TDF_Label ExistingChild(const TDF_Label& label, int tag)
{
    if (label.IsNull())
        return TDF_Label();
    return label.FindChild(tag, Standard_False);
}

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

std::string EntryOf(const TDF_Label& label)
{
    if (label.IsNull())
        return std::string();
    TCollection_AsciiString entry;
    TDF_Tool::Entry(label, entry);
    return std::string(entry.ToCString());
}

} // namespace ovra_shape_doc
