// The mesh entries and the debug box.

#include "MeshMenuHandlers.h"

#include "BoxShapeParaCreator.h"
#include "CoreDocument.h"
#include "DrawerOutput.h"
#include "GeometryTool.h"
#include "MeshCommand.h"
#include "OvraCommandManager.h"
#include "OvraEnvVariableSet.h"
#include "OvraShapeEntity.h"
#include "SarnBasicViewer.h"
#include "SarnTopGUIManager.h"
#include "ShapeLabelMgr.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QStandardPaths>

#include <Standard_Failure.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

namespace {

// The dialogs' parent is the manager's main window. Without a manager it is null, and the dialogs
// open as top-level windows.
QWidget* MeshParent(SarnTopGUIManager* manager)
{
    return manager ? manager->GetMainWin() : nullptr;
}

// This only marks the text for translation. Each use passes it through SarnTopGUIManager::tr under
// the same context, so the import and export dialogs share one translated filter.
const char* const kInpFilter = QT_TRANSLATE_NOOP("SarnTopGUIManager", "Abaqus Input File (*.inp);;All Files (*)");

} // namespace

void OnGenerateMesh()
{
    // Default parameters, none given: the command asks for them with its dialog.
    RunUICommand(new MeshCommand());
}

void OnImportMeshInp(SarnTopGUIManager* manager)
{
    const QString path = QFileDialog::getOpenFileName(MeshParent(manager), SarnTopGUIManager::tr("Import Mesh from Abaqus INP"),
                                                      QString(), SarnTopGUIManager::tr(kInpFilter));
    // A cancelled dialog gives an empty path, and nothing is reported then.
    if (path.isEmpty())
        return;
    if (!MeshCommand::importFromINP(path.toStdString()))
        DrawerOutput::GetInstance()->OutputMessage(0, "%s", "Import INP: failed to load file.");
}

void OnExportMeshInp(SarnTopGUIManager* manager)
{
    DrawerOutput* output = DrawerOutput::GetInstance();
    // This is checked before the dialog opens, so the user is never asked for a path when there is
    // nothing to write.
    if (!MeshCommand::hasMeshes()) {
        output->OutputMessage(0, "%s", "Export INP: no mesh available. Please generate a mesh first.");
        return;
    }
    const QString path = QFileDialog::getSaveFileName(MeshParent(manager), SarnTopGUIManager::tr("Export Mesh as Abaqus INP"),
                                                      QString(), SarnTopGUIManager::tr(kInpFilter));
    if (path.isEmpty())
        return;
    const int written = MeshCommand::exportToINP(path.toStdString(), true, true);
    // The result is taken as a count of written files. Zero or a negative value is reported as a
    // failure.
    if (written >= 1)
        output->OutputMessage(0, "Export INP: %d file(s) written.", written);
    else
        output->OutputMessage(0, "%s", "Export INP: failed to write file.");
}

void OnClearMesh()
{
    ClearAllMeshes();
}

QString DebugBoxDumpPath()
{
    // The cache folder may not exist yet; OnCreateDebugBox creates it before writing.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
        .filePath(QStringLiteral("debug_box.igs"));
}

void OnCreateDebugBox(SarnTopGUIManager* manager)
{
    // A Standard_Failure from the box builder is turned into a null label. An exception and a null
    // result therefore end in the same warning.
    TDF_Label label;
    try {
        BoxShapeParaCreator creator;
        label = creator.CreateBox(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), 10, 20, 30);
    } catch (const Standard_Failure&) {
        label.Nullify();
    }
    if (label.IsNull()) {
        QMessageBox::warning(MeshParent(manager), QStringLiteral("Warning"), QStringLiteral("Failed to create box shape!"));
        return;
    }
    // The shape is read only for the IGES dump below.
    const TopoDS_Shape shape = ShapeLabelMgr::GetInstance()->GetShapeByLabel(label);
    auto* entity = new OvraShapeEntity(label);

    if (OvraEnvVariableSet::isDebugGeometryMode()) {
        const QString path = DebugBoxDumpPath();
        // mkpath also succeeds when the folder already exists. If it fails, the dump is skipped
        // without a message, and the box is still shown.
        if (QDir().mkpath(QFileInfo(path).absolutePath()))
            GeometryTool::SaveShapeToIgsFile(QFile::encodeName(path).toStdString(), shape);
    }

    // Without a manager there is no document or viewer to take the entity, so the entity is
    // deleted here and not leaked.
    if (!manager) {
        delete entity;
        return;
    }
    SarnBasicViewer* viewer = manager->GetGeometryViewer();
    ShapeDocViewerTool::AddEntityShapeNoOCCDoc(manager->getDoc(), viewer, entity, true, true);
    // The viewer may be missing; the entity is still added to the document.
    if (viewer)
        viewer->ForceRender();
    // This refreshes the trees at once, not through the coalesced request.
    manager->m_slot_UpdateGeometryTree();
}
