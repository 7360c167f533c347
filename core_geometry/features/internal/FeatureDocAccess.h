#pragma once
// The few reads of the current document that the feature services share.

#include <TDF_Label.hxx>
#include <TDocStd_Document.hxx>
#include <TopoDS_Shape.hxx>

#include <map>
#include <string>

namespace ovra_features {

// The document ShapeDocMgr holds now; null when none.
Handle(TDocStd_Document) CurrentDocument();

// Whether a text has the form of a label entry (tags joined by colons).
bool IsEntryText(const std::string& text);

// The label of an entry text in the current document, never created; null when missing.
TDF_Label FindLabel(const std::string& entry);

// The entry text of a label ("0:1:1:3"); empty for a null label.
std::string EntryOf(const TDF_Label& label);

// The shape on a label through the label services; null when none.
TopoDS_Shape ShapeOfLabel(const TDF_Label& label);

// The kind of the shape on a label: "Imported" without shape, else "Compound" ...
// "Vertex" by its shape type.
std::string ShapeKindOfLabel(const TDF_Label& label);

// Whether the label currently carries a shape attribute (a deleted or undone shape
// label keeps existing in the data framework but loses its attributes).
bool LabelHoldsShape(const TDF_Label& label);

// Adds every global parameter's current real value under its name, unless a variable of
// that name exists already (a feature's own parameter shadows a global one).
void AddGlobalParameterVariables(std::map<std::string, double>& variables);

// Evaluates an expression over the variables; true with a finite result.
bool TryEvaluateExpression(const std::string& expression,
                           std::map<std::string, double>& variables, double& result);

} // namespace ovra_features
