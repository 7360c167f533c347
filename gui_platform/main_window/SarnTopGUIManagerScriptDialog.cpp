// The Python script dialog of the main window manager, which the automation service's script
// runs also use when there is no main window.

#include "SarnTopGUIManager.h"

#include "OvraPythonBridge.h"
#include "PythonModuleManager.h"
#include "PythonScriptDialog.h"

#include <QApplication>
#include <QMainWindow>
#include <QThread>

PythonScriptDialog* SarnTopGUIManager::EnsurePythonScriptDialog()
{
    if (!m_pPythonScriptDialog) {
        // Widgets need a QApplication, and its thread.
        auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
        if (!application || QThread::currentThread() != application->thread())
            return nullptr;
        // The dialog prepares its Python environment when it is made: the interpreter comes
        // first, and with it the objects every script uses ("CAD", "File", "Sim",
        // "ModuleManager"). The main window's docks publish them too; without a window (the
        // automation service's script runs) nobody else would, and scripts would fail on the
        // first "CAD".
        if (!OvraPythonBridge::Initialize())
            return nullptr;
        if (!m_pPythonModuleManager) {
            m_pPythonModuleManager = new PythonModuleManager(this);
            m_pPythonModuleManager->initializeModules();
        }
        // Closing only hides it, so its content is there the next time. When it goes with its
        // parent, the guarded pointer forgets it and the next call makes a new one.
        auto* dialog = new PythonScriptDialog(m_pMainWindow);
        m_pPythonScriptDialog = dialog;
        dialog->setModal(false);
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        connect(dialog, &QDialog::finished, dialog, [dialog](int) { dialog->hide(); }, Qt::DirectConnection);
        if (!m_pMainWindow) {
            // Without a window to own it, it goes before the application does.
            connect(application, &QCoreApplication::aboutToQuit, dialog, [dialog] { delete dialog; });
        }
    }
    PythonScriptDialog* dialog = m_pPythonScriptDialog.data();
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}
