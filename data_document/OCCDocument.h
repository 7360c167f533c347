#pragma once
// Creates the one XCAF document of the system and adds top-level shapes to it.

#include "ovra_data_document_export.h"

#include <TopoDS_Shape.hxx>

// Stateless: the document it creates is held by ShapeDocMgr, not by this object.
class OVRA_DATA_DOCUMENT_EXPORT OCCDocument
{
public:
    OCCDocument() = default;
    OCCDocument(const OCCDocument&) = default;
    // Nothing to copy or move: assignments leave the object as it is.
    OCCDocument& operator=(const OCCDocument&) { return *this; }
    OCCDocument& operator=(OCCDocument&&) noexcept { return *this; }
    ~OCCDocument() = default;

    // A fresh XCAF document in "XmlXCAF" storage with an undo limit of 100, handed to
    // ShapeDocMgr (which releases the previous document and empties the feature history).
    void NewDoc();

    // Adds the shape as a new top-level shape of the held document (compounds become
    // assemblies). No transaction is opened here; nothing happens without a document.
    void InsertNewShape(TopoDS_Shape& shape);

    // Kept for callers that expect them; the project commands save and open themselves.
    void OpenDoc() {}
    void SaveDoc() {}
    void CloseDoc() {}
};
