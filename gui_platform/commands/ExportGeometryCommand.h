#pragma once
// Writes the document's shapes, or the current selection, to a STEP, IGES, STL, BREP or
// legacy VTK file. Never kept for undo: its status stays as the manager left it.

#include "IUICommand.h"
#include "ovra_gui_platform_export.h"

#include <QString>
#include <TopoDS_Shape.hxx>

#include <vector>

class OVRA_GUI_PLATFORM_EXPORT ExportGeometryCommand : public IUICommand
{
public:
    // False: every shape of the document; true: the current selection.
    explicit ExportGeometryCommand(bool selectionOnly = false);

    // The file to write without a dialog; empty (the default) asks.
    void SetFilePath(const QString& path);
    bool IsSelectionOnly() const { return m_selectionOnly; }

    bool CanExecute() override;
    void Execute() override;

private:
    // The shapes the export covers; empty with the refusal reported when the selection is.
    std::vector<TopoDS_Shape> Targets(const char* emptySelectionText) const;

    bool m_selectionOnly = false;
    QString m_filePath;
};
