/*
 * Runs the export: the target file is the path set beforehand or one chosen in a save dialog, the
 * writer is picked from that file's suffix, and each outcome is reported through Output. The
 * shapes are either every shape of the document or the current selection, read when the export
 * runs. A whole-document STEP export hands over the document itself rather than a list of shapes.
 * Every run that gets past the choice of file ends with a "Finish Export" message, even for a
 * suffix that matches no writer, which writes nothing.
 */
#include "ExportGeometryCommand.h"

#include "CommandMessages.h"
#include "GeometryExport.h"
#include "OvraSelectionMgr.h"
#include "ProjectState.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

using ovra_commands::Output;

namespace {

// Every message of this file is translated under the one context "ExportGeometryCommand".
QString TrExport(const char* text)
{
    return ovra_commands::Tr("ExportGeometryCommand", text);
}

} // namespace

ExportGeometryCommand::ExportGeometryCommand(bool selectionOnly)
    : m_selectionOnly(selectionOnly)
{
}

void ExportGeometryCommand::SetFilePath(const QString& path)
{
    m_filePath = path;
}

bool ExportGeometryCommand::CanExecute()
{
    // Only a selection-only export with nothing selected is refused, reported at level 2; the
    // whole-document export is always allowed, even on an empty document.
    if (!m_selectionOnly || !OvraSelectionMgr::GetInstance()->GetshapeListNoptr().empty())
        return true;
    Output(2, TrExport("No shapes are selected "));
    return false;
}

std::vector<TopoDS_Shape> ExportGeometryCommand::Targets(const char* emptySelectionText) const
{
    // The whole-document case never reports, even when it returns no shapes; only an empty
    // selection is reported, with the caller's text.
    if (!m_selectionOnly)
        return ShapeLabelMgr::GetAllShapes();
    std::vector<TopoDS_Shape> selection = OvraSelectionMgr::GetInstance()->GetshapeListNoptr();
    if (selection.empty())
        Output(2, TrExport(emptySelectionText));
    return selection;
}

void ExportGeometryCommand::Execute()
{
    // The dialog opens in the last export folder when remembering is on (the default), else in the
    // default export folder, which is the home folder when unset.
    const std::unique_ptr<QSettings> settings = MakeProductSettings();
    const QString defaultFolder =
        settings->value(QStringLiteral("Options/Export/DefaultExportDirectory"), QDir::homePath()).toString();
    const bool remember = settings->value(QStringLiteral("Options/Export/RememberLastExportDirectory"), true).toBool();
    const QString startFolder =
        remember ? settings->value(QStringLiteral("LastExportFilePath"), defaultFolder).toString() : defaultFolder;

    QString path = m_filePath;
    // A path from SetFilePath skips the dialog; a cancelled dialog returns before any setting is
    // written or any message is shown.
    if (path.isEmpty()) {
        path = QFileDialog::getSaveFileName(nullptr, TrExport("Save File"), startFolder,
                                            QStringLiteral("STEP Files (*.step);;IGS Files (*.igs);;STL Files (*.stl);;"
                                                           "Scene Files (*.vtk);;BREP Files (*.BREP)"));
        if (path.isEmpty())
            return;
    }
    const QFileInfo info(path);
    // The folder is stored before writing, so it is remembered even when the export then fails.
    settings->setValue(QStringLiteral("LastExportFilePath"), info.absolutePath());
    // Upper-casing makes the match case-insensitive: "part.stp" and "part.STEP" both take the STEP
    // branch; a file with no suffix matches no branch.
    const QString suffix = info.suffix().toUpper();

    if (suffix == QLatin1String("STEP") || suffix == QLatin1String("STP")) {
        if (!m_selectionOnly) {
            // Both outcomes of the whole-document write are reported at level 0.
            if (ovra_export::WriteStepDocument(ShapeDocMgr::GetInstance()->GetDoc(), path))
                Output(0, TrExport("Successfully write all shapes to file"));
            else
                Output(0, TrExport("Failed write to file"));
        } else {
            // No names are passed, so the shapes carry none in the file; the writer's status
            // number is shown only for a failed write.
            const std::vector<TopoDS_Shape> shapes = Targets("No shapes are selected ");
            int status = 0;
            switch (ovra_export::WriteStepShapes(shapes, path, {}, &status)) {
            case ovra_export::StepShapesResult::Written:
                Output(0, TrExport("Successfully export selected shapes to STEP file: ") + path);
                break;
            case ovra_export::StepShapesResult::TransferFailed:
                Output(2, TrExport("Error: Unable to transfer document to STEP format."));
                break;
            case ovra_export::StepShapesResult::WriteFailed:
                Output(2, TrExport("Error: Unable to write STEP file. Error code: ") + QString::number(status));
                break;
            }
        }
    } else if (suffix == QLatin1String("IGS") || suffix == QLatin1String("IGES")) {
        const std::vector<TopoDS_Shape> shapes = Targets("No shapes are selected");
        // An empty selection writes nothing, Targets having reported it; the whole-document export
        // writes even an empty list.
        if (!shapes.empty() || !m_selectionOnly) {
            if (ovra_export::WriteIges(shapes, path))
                Output(0, TrExport("Successfully write to file"));
            else
                Output(0, TrExport("Failed write to file"));
        }
    } else if (suffix == QLatin1String("STL")) {
        const std::vector<TopoDS_Shape> shapes = Targets("No shapes are selected");
        if (!shapes.empty() || !m_selectionOnly) {
            if (ovra_export::WriteStl(shapes, path))
                Output(0, TrExport("Successfully exported to STL: ") + path);
            else
                Output(2, TrExport("Failed to write STL file"));
        }
    } else if (suffix == QLatin1String("BREP")) {
        const std::vector<TopoDS_Shape> shapes = Targets("No shapes are selected");
        if (!shapes.empty() || !m_selectionOnly) {
            if (ovra_export::WriteBrep(shapes, path))
                Output(0, TrExport("Successfully exported to BREP: ") + path);
            else
                Output(2, TrExport("Failed to write BREP file"));
        }
    } else if (suffix == QLatin1String("VTK")) {
        const std::vector<TopoDS_Shape> shapes = Targets("No shapes are selected");
        // An empty list writes no VTK file in either mode; only the whole-document case adds its
        // own message, since Targets reported the empty selection.
        if (shapes.empty()) {
            if (!m_selectionOnly)
                Output(2, TrExport("No shapes to export to VTK"));
        } else if (ovra_export::WriteVtk(shapes, path)) {
            Output(0, TrExport("Successfully exported to VTK: ") + path);
        } else {
            Output(2, TrExport("Failed to write VTK file"));
        }
    }
    // Reached after every suffix branch, written or failed, but not after a cancelled dialog.
    Output(1, TrExport("Finish Export"));
}
