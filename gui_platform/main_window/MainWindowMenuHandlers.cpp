// The handlers of the menu and toolbar entries that are not manager slots: viewer forwarders,
// command launchers, the script editor, the layout reset, find, options and about.

#include "MainWindowMenuHandlers.h"

#include "About.h"
#include "DrawerOutput.h"
#include "ExportGeometryCommand.h"
#include "ImportGeometryCommand.h"
#include "OvraCommandManager.h"
#include "OvraFindObjectUI.h"
#include "OvraOptionsDialog.h"
#include "PythonScriptDialog.h"
#include "SarnBasicViewer.h"
#include "SarnTopGUIManager.h"

#include <QMainWindow>
#include <QMetaObject>
#include <QPointer>

namespace {

SarnTopGUIManager* Manager(SarnTopGUIManager* manager)
{
    return manager ? manager : SarnTopGUIManager::GetInstance();
}

void SetSelectionTool(SarnTopGUIManager* manager, SarnBasicViewer::SelectionToolMode mode)
{
    if (SarnBasicViewer* viewer = Manager(manager)->GetGeometryViewer())
        viewer->SetSelectionToolMode(mode);
}

void RunCommand(IUICommand* command)
{
    // The command reports its own outcome.
    RunUICommand(command);
}

} // namespace

void OnSelectSingleTool(SarnTopGUIManager* manager)
{
    SetSelectionTool(manager, SarnBasicViewer::TrackballCamera);
}

void OnSelectBoxTool(SarnTopGUIManager* manager)
{
    SetSelectionTool(manager, SarnBasicViewer::RubberBand);
}

void OnSetViewDirection(SarnTopGUIManager* manager, ViewDirection direction)
{
    SarnBasicViewer* viewer = Manager(manager)->GetGeometryViewer();
    if (!viewer)
        return;
    switch (direction) {
    case ViewDirection::XY: viewer->SetXY(); break;
    case ViewDirection::XZ: viewer->SetXZ(); break;
    case ViewDirection::YX: viewer->SetYX(); break;
    case ViewDirection::ZX: viewer->SetZX(); break;
    case ViewDirection::ZY: viewer->SetZY(); break;
    case ViewDirection::ISO: viewer->SetISO(); break;
    }
}

void OnExchangeImport()
{
    RunCommand(new ImportGeometryCommand());
}

void OnExchangeExport()
{
    RunCommand(new ExportGeometryCommand(false));
}

void OnExchangeExportSelection()
{
    RunCommand(new ExportGeometryCommand(true));
}

PythonScriptDialog* ShowScriptEditor(SarnTopGUIManager* manager)
{
    PythonScriptDialog* dialog = Manager(manager)->EnsurePythonScriptDialog();
    if (!dialog)
        return nullptr;
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

void OnResetUiLayout(SarnTopGUIManager* manager)
{
    // Queued: the reset runs once the menu that asked for it has closed.
    if (QMainWindow* window = Manager(manager)->GetMainWin())
        QMetaObject::invokeMethod(window, "ResetUiLayoutToDefault", Qt::QueuedConnection);
}

void OnFindObjects(SarnTopGUIManager* manager)
{
    DrawerOutput::GetInstance()->OutputMessage(0, "%s", "Find");
    auto* window = new OvraFindObjectUI(Manager(manager)->GetMainWin());
    // Without a main window to own it, the window goes when it is closed.
    if (!window->parent())
        window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
}

void OnOptionsRenderSettingsChanged(SarnTopGUIManager* manager)
{
    if (SarnBasicViewer* viewer = Manager(manager)->GetGeometryViewer())
        viewer->ForceRender();
}

void OnOptions(SarnTopGUIManager* manager)
{
    SarnTopGUIManager* owner = Manager(manager);
    // Guarded: the nested event loop of exec may see the window go.
    QPointer<OvraOptionsDialog> dialog = new OvraOptionsDialog(owner->GetMainWin());
    QObject::connect(dialog.data(), &OvraOptionsDialog::renderSettingsChanged, dialog.data(),
                     [owner] { OnOptionsRenderSettingsChanged(owner); });
    dialog->exec();
    delete dialog.data();
}

void OnAbout()
{
    QPointer<About> dialog = new About(nullptr);
    dialog->exec();
    delete dialog.data();
}
