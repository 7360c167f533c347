#pragma once
// What the main window tests share: the manager's menus built alone, the texts of menus and
// toolbars as lists.

#include "SarnTopGUIManager.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QToolBar>

#include <deque>
#include <functional>
#include <memory>

// Reaches the manager's menu builder, which start-up runs as the first of its steps.
class SarnTopGUIManagerMenuTestAccess
{
public:
    static void CreateMenu(SarnTopGUIManager* manager) { manager->CreateMenu(); }
    static QMenu* RecentFilesMenu(SarnTopGUIManager* manager) { return manager->m_pRecentFilesMenu; }
    static QMenu* MeshMenu(SarnTopGUIManager* manager) { return manager->m_pMeshMenu; }
    static QToolBar* MeshToolBar(SarnTopGUIManager* manager) { return manager->m_pMeshToolBar; }
    static QMenu* ToolsMenu(SarnTopGUIManager* manager) { return manager->m_pToolsMenu; }
};

namespace main_window_test {

// Entries of a menu or toolbar: the text of each action, "|" for a separator and "<title>>"
// for a submenu.
inline QStringList Entries(const QWidget* container)
{
    QStringList texts;
    for (QAction* action : container->actions()) {
        if (action->isSeparator())
            texts << QStringLiteral("|");
        else if (action->menu())
            texts << action->text() + QLatin1Char('>');
        else
            texts << action->text();
    }
    return texts;
}

// The action of the container with the text; null when there is none.
inline QAction* FindAction(const QWidget* container, const QString& text)
{
    for (QAction* action : container->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// The menu of the bar with the title; null when there is none.
inline QMenu* FindMenu(const QMainWindow& window, const QString& title)
{
    for (QAction* action : window.menuBar()->actions()) {
        if (action->menu() && action->text() == title)
            return action->menu();
    }
    return nullptr;
}

} // namespace main_window_test
