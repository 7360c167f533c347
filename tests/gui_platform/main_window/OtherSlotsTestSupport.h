#pragma once
// Reaches the parts of the main window manager that start-up makes elsewhere (the docks, the
// status bar's label), so that the language and dialog slots can be tried on a window built
// from the menus alone.

#include "SarnTopGUIManager.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QString>

#include <array>

class SarnTopGUIManagerOtherSlotsTestAccess
{
public:
    // The six docks in the order project tree, feature history, property window, message,
    // Python script, assistant, each with its English title, put into the window.
    static std::array<QDockWidget*, 6> AddDocks(SarnTopGUIManager* manager, QMainWindow* window)
    {
        const char* titles[] = {"Project Tree", "Feature History", "Property Window",
                                "Message:",     "Python Script",   "AI Chat"};
        std::array<QDockWidget*, 6> docks{};
        for (int i = 0; i < 6; ++i) {
            docks[i] = new QDockWidget(QString::fromUtf8(titles[i]), window);
            docks[i]->setObjectName(QStringLiteral("testDock%1").arg(i));
            window->addDockWidget(i < 3 ? Qt::LeftDockWidgetArea : Qt::BottomDockWidgetArea, docks[i]);
        }
        manager->m_pProjectTreeDock = docks[0];
        manager->m_pFeatureHistoryDock = docks[1];
        manager->m_pPropertyDock = docks[2];
        manager->m_pMessageDock = docks[3];
        manager->m_pPythonScriptDock = docks[4];
        manager->m_pAiChatDock = docks[5];
        return docks;
    }
    static void CreateStatusBar(SarnTopGUIManager* manager) { manager->CreateStatusBar(); }
    static QAction* EnglishAction(SarnTopGUIManager* manager) { return manager->m_pEnglishAction; }
    static QAction* ChineseAction(SarnTopGUIManager* manager) { return manager->m_pChineseAction; }
};
