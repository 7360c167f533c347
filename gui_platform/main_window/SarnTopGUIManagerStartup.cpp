// Building the main window's contents at start-up: the order of the builders, the central
// area, the status bar, the first document and the parts of the window the manager hands out.

#include "SarnTopGUIManager.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>

void SarnTopGUIManager::InitializeAllModules()
{
    InitTopGUI();
}

void SarnTopGUIManager::InitTopGUI()
{
    CreateMenu();
    CreateMiddleArea();
    CreateCenterDEDOzadad();
    CreateDockWindows();
    CreateStatusBar();
    InitConnector();
}

void SarnTopGUIManager::CreateMiddleArea()
{
    if (!m_pMainWindow)
        return;
    m_pMdiArea = new QMdiArea();
    m_pMainWindow->setCentralWidget(m_pMdiArea);
}

void SarnTopGUIManager::CreateToolBar()
{
}

void SarnTopGUIManager::CreateStatusBar()
{
}

void SarnTopGUIManager::ClearMdiArea(QMdiArea*)
{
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
}

void SarnTopGUIManager::UpdateStatusBar(QString text)
{
    if (QStatusBar* bar = GetStatusBar())
        bar->showMessage(text);
}

void SarnTopGUIManager::m_Slot_OnSeparateActors()
{
}
