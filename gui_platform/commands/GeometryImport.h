#pragma once
// The document side of the import command: the shapes of a STEP read, and one imported shape
// added to the document with its name, compound type, common attributes, colour, display mode
// and "Import" feature record. The entity and the viewer are the command's.

#include "CStepFileReader.h"
#include "ovra_gui_platform_export.h"

#include <Standard_Handle.hxx>
#include <TDF_Label.hxx>
#include <TDocStd_Document.hxx>
#include <TopoDS_Shape.hxx>

#include <map>
#include <string>
#include <vector>

namespace ovra_import {

// The shapes of a STEP read in order: the data list, or the name map when the list is empty
// (its entries without colour). A shape whose underlying shape came before is replaced by a
// copy of its geometry, so that every label holds a shape of its own. `asRead` receives the
// shapes before any copy.
OVRA_GUI_PLATFORM_EXPORT std::vector<StepShapeData> StepImportItems(const std::vector<StepShapeData>& list,
                                                                    const std::map<std::string, TopoDS_Shape>& byName,
                                                                    std::vector<TopoDS_Shape>* asRead = nullptr);

// Adds the shape as a new top-level label of the document: name (UTF-8), compound type,
// common attributes, the given colour or a random one, display mode "surface", and an
// "Import" feature when the label has none. Opens no transaction. The new label; null for a
// null document or shape.
OVRA_GUI_PLATFORM_EXPORT TDF_Label AddImportedShape(const Handle(TDocStd_Document)& doc, const TopoDS_Shape& shape,
                                                    const std::string& name, double red, double green, double blue,
                                                    bool useGivenColour);

// One undo step for an import: opens an OCAF command on the document unless one is open
// already (then it is the caller's, and Commit and Abort leave it alone). An import left
// neither committed nor aborted is aborted when the guard goes.
class OVRA_GUI_PLATFORM_EXPORT ImportTransaction
{
public:
    explicit ImportTransaction(const Handle(TDocStd_Document)& doc);
    ~ImportTransaction();
    ImportTransaction(const ImportTransaction&) = delete;
    ImportTransaction& operator=(const ImportTransaction&) = delete;

    bool Opened() const { return m_opened; }
    void Commit();
    void Abort();

private:
    Handle(TDocStd_Document) m_doc;
    bool m_opened = false;
};

} // namespace ovra_import
