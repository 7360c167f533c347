#pragma once
// Small readers of the shape label layout shared by the label services and the creators.

#include <TDF_Label.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include <functional>
#include <string>

namespace ovra_shape_doc {

// True when child 1 is named "Type" and holds a TDataStd_Integer.
bool LabelHasType(const TDF_Label& label);

// Existing child of the label with the tag; null label when missing (nothing is created).
TDF_Label ExistingChild(const TDF_Label& label, int tag);

// First element of the child's TDataStd_BooleanList; false when there is none.
bool ReadFirstBool(const TDF_Label& child, bool& value);
bool ReadReal(const TDF_Label& child, double& value);
bool ReadPosition(const TDF_Label& child, gp_Pnt& value);
bool ReadInteger(const TDF_Label& child, int& value);
// A direction kept as a position; a stored zero vector raises (gp_Dir).
bool ReadDirection(const TDF_Label& child, gp_Dir& value);

// Set the child's existing value attribute; false (nothing written) when it has none.
bool WriteReal(const TDF_Label& child, double value);
bool WritePosition(const TDF_Label& child, const gp_Pnt& value);
bool WriteDirection(const TDF_Label& child, const gp_Dir& value);
bool WriteInteger(const TDF_Label& child, int value);
// The child's TDataStd_BooleanList becomes the one value.
bool WriteOnlyBool(const TDF_Label& child, bool value);

// Visits the existing children with tags 1..NbChildren in tag order, each with its name text
// ("" when it has none): parameter children are told apart by their names, never by tags.
void ForEachParameterChild(const TDF_Label& label,
                           const std::function<void(TDF_Label& child, const std::string& name)>& visit);

// Child `tag` (created when missing) with the name text.
TDF_Label NewNamedChild(const TDF_Label& label, int tag, const char* name);
// Child 1 named "Type" with the code (found or created).
void WriteTypeChild(const TDF_Label& label, int typeCode);

// Entry text ("0:1:1:3") of a label; empty for a null label.
std::string EntryOf(const TDF_Label& label);

} // namespace ovra_shape_doc
