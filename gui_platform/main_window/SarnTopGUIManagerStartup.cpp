// Building the main window's contents at start-up: the order of the builders, the central
// area, the status bar, the first document and the parts of the window the manager hands out.

#include "SarnTopGUIManager.h"

#include "DrawerOutput.h"
#include "ProjectCommands.h"

#include <QDockWidget>
#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>

#include <vtkFileOutputWindow.h>
#include <vtkNew.h>
#include <vtkOutputWindow.h>

#include <memory>

namespace {

// VTK's warnings and errors go to a file in the working folder instead of a pop-up window.
void RedirectVtkDiagnostics()
{
    vtkNew<vtkFileOutputWindow> output;
    output->SetFileName("vtk_errors.txt");
    // Each message reaches the file at once, also when the program ends abruptly.
    output->SetFlush(1);
    // Keeps one reference of its own.
    vtkOutputWindow::SetInstance(output);
}

} // namespace

void SarnTopGUIManager::InitializeAllModules()
{
    InitTopGUI();
    // The first document: run directly, so it is neither recorded nor undoable.
    std::unique_ptr<UINewDocumentCmd> command = std::make_unique<UINewDocumentCmd>();
    command->Execute();
}

void SarnTopGUIManager::InitTopGUI()
{
    // Each step relies on the ones before it.
    CreateMenu();
    CreateMiddleArea();
    CreateCenterDEDOzadad();
    CreateDockWindows();
    CreateStatusBar();
    InitConnector();
    RedirectVtkDiagnostics();
}

void SarnTopGUIManager::CreateMiddleArea()
{
    if (!m_pMainWindow)
        return;
    m_pMdiArea = new QMdiArea();
    m_pMdiArea->setFrameStyle(QFrame::NoFrame | QFrame::Sunken);
    m_pMainWindow->setCentralWidget(m_pMdiArea);
}

QMdiArea* SarnTopGUIManager::CentralArea() const
{
    if (m_pMdiArea)
        return m_pMdiArea.data();
    return m_pMainWindow ? qobject_cast<QMdiArea*>(m_pMainWindow->centralWidget()) : nullptr;
}

void SarnTopGUIManager::CreateToolBar()
{
}

void SarnTopGUIManager::CreateStatusBar()
{
    QStatusBar* bar = GetStatusBar();
    if (!bar)
        return;
    bar->setObjectName(QStringLiteral("statusBar"));
    m_pStatusRight = new QLabel(QStringLiteral("Selection Status: "));
    bar->addPermanentWidget(m_pStatusRight, 0);
}

void SarnTopGUIManager::ClearMdiArea(QMdiArea* area)
{
    if (!area)
        return;
    const QList<QMdiSubWindow*> windows = area->subWindowList(QMdiArea::CreationOrder);
    for (QMdiSubWindow* window : windows) {
        window->close();
        area->removeSubWindow(window);
        delete window;
    }
    area->update();
}

QMdiSubWindow* SarnTopGUIManager::GetDEDOzadadSubWin() const
{
    return m_pCADSubWindow.data();
}

QDockWidget* SarnTopGUIManager::GetMessageDock() const
{
    return m_pMessageDock.data();
}

QDockWidget* SarnTopGUIManager::GetProjectTreeWidget() const
{
    return m_pProjectTreeDock.data();
}

void SarnTopGUIManager::ShowAiChatDock()
{
    if (!m_pAiChatDock)
        return;
    m_pAiChatDock->show();
    m_pAiChatDock->raise();
    m_pAiChatDock->activateWindow();
}

void SarnTopGUIManager::UpdateStatusBar(QString text)
{
    // Stays until the next message replaces it.
    if (QStatusBar* bar = GetStatusBar())
        bar->showMessage(text);
}

void SarnTopGUIManager::m_Slot_OnSeparateActors()
{
    DrawerOutput::GetInstance()->DumpMessage(0, "%s", "SarnTopGUIManager::m_Slot_OnSeparateActors()");
}
