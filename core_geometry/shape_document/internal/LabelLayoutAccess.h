#pragma once
// Small readers of the shape label layout shared by the label services and the creators.

#include <TDF_Label.hxx>
#include <gp_Pnt.hxx>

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

// Entry text ("0:1:1:3") of a label; empty for a null label.
std::string EntryOf(const TDF_Label& label);

} // namespace ovra_shape_doc
