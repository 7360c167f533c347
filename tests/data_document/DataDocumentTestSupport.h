#pragma once
// Helpers for the document tests: a document with a recorded box, and a text dump of a
// label tree that two documents can be compared by.

#include <TDF_Label.hxx>
#include <TDocStd_Document.hxx>
#include <TopoDS_Shape.hxx>

#include <string>

namespace data_document_test {

// A new document (OCCDocument::NewDoc) holding one parametric box (10 x 20 x 30 at
// (1, 2, 3)) recorded as a "Box" feature, with a UTF-8 name, a colour, a material and
// the visibility off. Returns the box's label.
TDF_Label NewDocumentWithBox();

// Every label under `root` with its stored values: names, integers, reals, texts,
// boolean lists, positions, real arrays, and for shapes their type, volume and box.
std::string DumpTree(const TDF_Label& root);

double Volume(const TopoDS_Shape& shape);

} // namespace data_document_test
