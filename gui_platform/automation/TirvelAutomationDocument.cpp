// Document, edit and view actions: projects through the service's own file object, undo and
// redo over the service's own command history, camera presets and zoom to the selection.
#include "TirvelAutomationService.h"

#include "OvraSelectionMgr.h"
#include "PythonCommandManager.h"
#include "PythonFileManager.h"
#include "SarnBasicViewer.h"
#include "SarnTopGUIManager.h"
#include "ScriptingObjects.h"
#include "TirvelActionResult.h"

#include <vector>

namespace {

// A new or opened document replaces the one document of every service and of the console:
// every scripting object's history goes, so that no undo reaches the replaced document.
void forgetEveryCommandHistory(PythonCommandManager* own)
{
    own->resetCommandHistory();
    for (QObject* object : ScriptingObjects::Live()) {
        if (auto* manager = qobject_cast<PythonCommandManager*>(object); manager && manager != own)
            manager->resetCommandHistory();
    }
}

QVariantMap pathData(const PythonFileManager* fileManager)
{
    return QVariantMap{{QStringLiteral("current_project_path"), fileManager->getCurrentProjectPath()}};
}

} // namespace

// ---- argument tables -------------------------------------------------------------------------------

// ---- document actions ---------------------------------------------------------------------------

QVariantMap TirvelAutomationService::executeDocumentAction(const QString& action, const QVariantMap& args)
{
    // The name is checked before the file manager is called, so an empty value from requireString
    // never reaches newProject. Whether a missing key and a blank string both read as empty is up
    // to requireString.
    if (action == QLatin1String("document.new")) {
        const QString name = requireString(args, QStringLiteral("name"));
        if (name.isEmpty())
            return failureResult(action, QStringLiteral("INVALID_ARGUMENT"),
                                 QStringLiteral("Missing required argument: name"));
        if (!m_fileManager->newProject(name))
            return failureResult(action, QStringLiteral("SCRIPT_EXECUTION_FAILED"),
                                 QStringLiteral("Failed to create document."));
        // Histories are cleared only after the file manager succeeds. A failed new or open keeps
        // the current document and every undo history it had.
        forgetEveryCommandHistory(m_commandManager);
        // The path is read after newProject, so it reports whatever path the file manager now
        // holds for the fresh project, not one passed in.
        QVariantMap data = pathData(m_fileManager);
        data.insert(QStringLiteral("project_name"), name);
        return TirvelActionResult::success(action, QStringLiteral("Document created."), data).toVariantMap();
    }
    // Open refuses an empty file_path before any file access, then clears histories only once
    // openProject has succeeded.
    if (action == QLatin1String("document.open")) {
        const QString path = requireString(args, QStringLiteral("file_path"));
        if (path.isEmpty())
            return failureResult(action, QStringLiteral("INVALID_ARGUMENT"),
                                 QStringLiteral("Missing required argument: file_path"));
        if (!m_fileManager->openProject(path))
            return failureResult(action, QStringLiteral("SCRIPT_EXECUTION_FAILED"),
                                 QStringLiteral("Failed to open document."));
        forgetEveryCommandHistory(m_commandManager);
        return TirvelActionResult::success(action, QStringLiteral("Document opened."), pathData(m_fileManager))
            .toVariantMap();
    }
    // Save takes no arguments. The path it reports is the one the project was saved to, read back
    // from the file manager.
    if (action == QLatin1String("document.save")) {
        if (!m_fileManager->saveProject())
            return failureResult(action, QStringLiteral("SCRIPT_EXECUTION_FAILED"),
                                 QStringLiteral("Failed to save document."));
        return TirvelActionResult::success(action, QStringLiteral("Document saved."), pathData(m_fileManager))
            .toVariantMap();
    }
    // Save-as leaves every command history alone, because the same document stays open under a new
    // path.
    if (action == QLatin1String("document.save_as")) {
        const QString path = requireString(args, QStringLiteral("file_path"));
        if (path.isEmpty())
            return failureResult(action, QStringLiteral("INVALID_ARGUMENT"),
                                 QStringLiteral("Missing required argument: file_path"));
        if (!m_fileManager->saveProjectAs(path))
            return failureResult(action, QStringLiteral("SCRIPT_EXECUTION_FAILED"),
                                 QStringLiteral("Failed to save document as the requested path."));
        // The reported path comes from the file manager after saving, not from the file_path
        // argument as given.
        return TirvelActionResult::success(action, QStringLiteral("Document saved as requested path."),
                                           pathData(m_fileManager))
            .toVariantMap();
    }
    if (action == QLatin1String("document.get_current_path")) {
        return TirvelActionResult::success(action, QStringLiteral("Current document path retrieved."),
                                           pathData(m_fileManager))
            .toVariantMap();
    }
    // "formats" and "project_formats" carry the same document list, so a reader of either key gets
    // identical labels.
    if (action == QLatin1String("document.get_supported_formats")) {
        const QStringList documentFormats = m_fileManager->getSupportedDocumentFormats();
        QVariantMap data;
        data.insert(QStringLiteral("formats"), documentFormats);
        data.insert(QStringLiteral("project_formats"), documentFormats);
        data.insert(QStringLiteral("import_formats"), m_fileManager->getSupportedImportFormats());
        data.insert(QStringLiteral("export_formats"), m_fileManager->getSupportedExportFormats());
        return TirvelActionResult::success(action, QStringLiteral("Supported format labels retrieved."), data)
            .toVariantMap();
    }
    // Any document.* action without a branch above ends here with NOT_IMPLEMENTED rather than a
    // script failure.
    return failureResult(action, QStringLiteral("NOT_IMPLEMENTED"), QStringLiteral("Document action is not implemented."));
}

// ---- edit actions -----------------------------------------------------------------------------------

QVariantMap TirvelAutomationService::executeEditAction(const QString& action)
{
    // done stays false unless undo or redo ran and returned true. Any other edit action therefore
    // reports SCRIPT_EXECUTION_FAILED, like an undo that returned false.
    bool done = false;
    if (action == QLatin1String("edit.undo"))
        done = m_commandManager->undo();
    else if (action == QLatin1String("edit.redo"))
        done = m_commandManager->redo();
    if (!done)
        return failureResult(action, QStringLiteral("SCRIPT_EXECUTION_FAILED"), QStringLiteral("Edit operation failed."));
    return TirvelActionResult::success(action, QStringLiteral("Edit action completed."), QVariantMap()).toVariantMap();
}

// ---- view actions -----------------------------------------------------------------------------------

QVariantMap TirvelAutomationService::executeViewAction(const QString& action, const QVariantMap& args)
{
    // No view action reads arguments; every view row in viewArgumentTable is empty.
    Q_UNUSED(args);
    // One row per camera preset: the action name, the command manager method that applies it, and
    // the label echoed back as "preset".
    struct Preset
    {
        const char* action;
        bool (PythonCommandManager::*apply)();
        const char* preset;
    };
    // Built once, on the first call. For example, "view.xz" finds the third row, calls setXZView
    // and reports the preset "XZ".
    static const Preset presets[] = {
        {"view.iso", &PythonCommandManager::setISOView, "ISO"},
        {"view.xy", &PythonCommandManager::setXYView, "XY"},
        {"view.xz", &PythonCommandManager::setXZView, "XZ"},
        {"view.yx", &PythonCommandManager::setYXView, "YX"},
        {"view.zx", &PythonCommandManager::setZXView, "ZX"},
        {"view.zy", &PythonCommandManager::setZYView, "ZY"},
        {"view.reset_camera", &PythonCommandManager::resetCameraView, "RESETCAMERA"},
    };
    for (const Preset& preset : presets) {
        if (action != QLatin1String(preset.action))
            continue;
        // Calls the row's member function on the service's own command manager. A false return is
        // reported as a failure, and the scan stops at the first matching row either way.
        if (!(m_commandManager->*preset.apply)())
            return failureResult(action, QStringLiteral("SCRIPT_EXECUTION_FAILED"),
                                 QStringLiteral("Failed to apply view preset."));
        return TirvelActionResult::success(action, QStringLiteral("View preset applied."),
                                           QVariantMap{{QStringLiteral("preset"), QString::fromLatin1(preset.preset)}})
            .toVariantMap();
    }

    // Zoom is checked only after no preset row matched.
    if (action == QLatin1String("view.zoom_to_selection")) {
        // The names decide whether the selection is empty and are what the result reports. The
        // shapes actually framed come from the selection manager below.
        const QStringList names = m_commandManager->getSelectedShapeNames();
        if (names.isEmpty())
            return failureResult(action, QStringLiteral("INVALID_ARGUMENT"),
                                 QStringLiteral("Zoom to selection requires one or more selected shapes."));
        const std::vector<TopoDS_Shape> shapes = OvraSelectionMgr::GetInstance()->GetshapeListNoptr();
        SarnTopGUIManager* manager = SarnTopGUIManager::GetInstance();
        // The viewer from GetDEDOzadad is tried first, and the geometry viewer is used only when
        // that one is null.
        SarnBasicViewer* viewer = manager->GetDEDOzadad();
        if (!viewer)
            viewer = manager->GetGeometryViewer();
        // With neither viewer present nothing is zoomed, and the action fails after the selection
        // was already read.
        if (!viewer)
            return failureResult(action, QStringLiteral("SCRIPT_EXECUTION_FAILED"),
                                 QStringLiteral("No geometry viewer is available."));
        viewer->ZoomToShapes(shapes);
        QVariantMap data;
        data.insert(QStringLiteral("preset"), QStringLiteral("ZOOM_TO_SELECTION"));
        data.insert(QStringLiteral("selected_shape_names"), names);
        // The count is that of the names, e.g. three selected names report 3, stored as qint64.
        data.insert(QStringLiteral("selection_count"), qint64(names.size()));
        return TirvelActionResult::success(action, QStringLiteral("Zoomed to current selection."), data).toVariantMap();
    }
    return failureResult(action, QStringLiteral("NOT_IMPLEMENTED"), QStringLiteral("View action is not implemented."));
}
