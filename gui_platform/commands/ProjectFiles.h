#pragma once
// The document side of the project commands: storing the active document as a project file,
// reading one into a new document, and closing a document. Paths reach OpenCASCADE as UTF-16,
// so folder and file names outside Latin-1 survive. No dialog, no message: the commands
// report.

#include "ovra_gui_platform_export.h"

#include <QString>
#include <Standard_Handle.hxx>
#include <TDocStd_Document.hxx>

namespace ovra_project {

// The undo limit of every document the project commands make or open.
constexpr int kProjectUndoLimit = 100;

// Stores the document (a document of the XCAF application) at the path, overwriting a file
// there. False, with the reason when asked, when nothing usable was written (missing
// folder, a directory at the path, a failed write); the document then stays unsaved.
OVRA_GUI_PLATFORM_EXPORT bool StoreDocument(const Handle(TDocStd_Document)& doc, const QString& path,
                                            QString* reason = nullptr);

// Reads the project file into a new document of the XCAF application with the project undo
// limit; a null handle when the file cannot be read (nothing is left open then).
OVRA_GUI_PLATFORM_EXPORT Handle(TDocStd_Document) ReadDocument(const QString& path);

// Drops the commands that ran on the document from the command manager, prepares the
// document for closing (BeforeClose), drops its undo and redo history, marks
// it saved and closes it in the application. A null handle, or a document the application
// does not hold, is left alone.
OVRA_GUI_PLATFORM_EXPORT void CloseDocument(const Handle(TDocStd_Document)& doc);

// Whether the document holds changes that were never stored: never saved, or changed since.
OVRA_GUI_PLATFORM_EXPORT bool HasUnsavedChanges(const Handle(TDocStd_Document)& doc);

// Whether both paths name one file: their canonical paths when both exist, otherwise their
// cleaned absolute paths.
OVRA_GUI_PLATFORM_EXPORT bool IsSameFile(const QString& a, const QString& b);

} // namespace ovra_project
