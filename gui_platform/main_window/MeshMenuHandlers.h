#pragma once
// The handlers of the Mesh menu's entries (present with the mesh switch) and of "Box--Debug"
// (present with the debug-geometry switch). GUI thread only; dialogs have the manager's main
// window as parent.

#include "ovra_gui_platform_export.h"

#include <QString>

class SarnTopGUIManager;

// The meshing command with its dialog, on the selection, through the command manager.
OVRA_GUI_PLATFORM_EXPORT void OnGenerateMesh();
// Asks for an Abaqus input file and shows its mesh; a cancel does nothing.
OVRA_GUI_PLATFORM_EXPORT void OnImportMeshInp(SarnTopGUIManager* manager);
// Asks where to write the stored meshes as Abaqus input and reports how many files were
// written; without a stored mesh it only says so.
OVRA_GUI_PLATFORM_EXPORT void OnExportMeshInp(SarnTopGUIManager* manager);
// Every stored mesh out of the viewer and deleted.
OVRA_GUI_PLATFORM_EXPORT void OnClearMesh();

// A 10 x 20 x 30 box at the origin, not undoable, added to the entity document and shown;
// with the debug-geometry switch also written as IGES to DebugBoxDumpPath().
OVRA_GUI_PLATFORM_EXPORT void OnCreateDebugBox(SarnTopGUIManager* manager);
// "debug_box.igs" in the user's cache folder.
OVRA_GUI_PLATFORM_EXPORT QString DebugBoxDumpPath();
