#pragma once
// The start the manager's cases share: the application with a fresh document, a main window
// handed to the manager and nothing selected; the manager and a drain of the event loop.

#include "CommandTestSupport.h"
#include "OvraSelectionMgr.h"
#include "SarnTopGUIManager.h"

#include <QCoreApplication>
#include <QMainWindow>

#include <memory>

namespace main_window_test {

inline SarnTopGUIManager* Gui()
{
    return SarnTopGUIManager::GetInstance();
}

// Runs what the event loop has queued, timers of zero delay included.
inline void Drain()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

struct ManagerScene
{
    std::unique_ptr<QMainWindow> window;
    Handle(TDocStd_Document) doc;
};

inline ManagerScene StartManagerScene()
{
    ManagerScene scene;
    scene.doc = command_test::StartWithDocument();
    scene.window = std::make_unique<QMainWindow>();
    SarnTopGUIManager::GetInstance()->SetMainWin(scene.window.get());
    OvraSelectionMgr::GetInstance()->ClearSelList();
    return scene;
}

} // namespace main_window_test
