// The Python script dialog of the main window manager, which the automation service's script
// runs also use when there is no main window.

#include "SarnTopGUIManager.h"

#include "OvraPythonBridge.h"
#include "PythonScriptDialog.h"

#include <QApplication>
#include <QMainWindow>
#include <QThread>

PythonScriptDialog* SarnTopGUIManager::EnsurePythonScriptDialog()
{
    if (m_pPythonScriptDialog)
        return m_pPythonScriptDialog.data();
    // Widgets need a QApplication, and its thread.
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!application || QThread::currentThread() != application->thread())
        return nullptr;
    // The dialog prepares its Python environment when it is made: the interpreter comes first.
    if (!OvraPythonBridge::Initialize())
        return nullptr;
    m_pPythonScriptDialog = new PythonScriptDialog(m_pMainWindow);
    if (!m_pMainWindow) {
        // Without a window to own it, it goes before the application does.
        connect(application, &QCoreApplication::aboutToQuit, this, [this] { delete m_pPythonScriptDialog.data(); });
    }
    return m_pPythonScriptDialog.data();
}
