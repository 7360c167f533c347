// The "Recent Files" submenu of the File menu, refilled each time it opens, and its entries.

#include "MainWindowMenuHandlers.h"

#include "OvraCommandManager.h"
#include "ProjectCommands.h"
#include "ProjectState.h"
#include "SarnTopGUIManager.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

QStringList LoadRecentFileList()
{
    return MakeProductSettings()->value(QStringLiteral("RecentFiles")).toStringList();
}

void RebuildRecentFilesMenu(QMenu* menu, SarnTopGUIManager*)
{
    if (!menu)
        return;
    // Rebuilt, never appended to: the old entries go with their connections.
    menu->clear();
    const QStringList files = LoadRecentFileList();
    if (files.isEmpty()) {
        QAction* none = ovra_menu::NewAction(QT_TRANSLATE_NOOP("SarnTopGUIManager", "(none)"), menu);
        none->setEnabled(false);
        menu->addAction(none);
        return;
    }
    for (const QString& path : files) {
        auto* entry = new QAction(QFileInfo(path).fileName(), menu);
        entry->setToolTip(path);
        QObject::connect(entry, &QAction::triggered, entry, [path] { OnOpenRecentProject(path); });
        menu->addAction(entry);
    }
    menu->addSeparator();
    QAction* clear = ovra_menu::NewAction(QT_TRANSLATE_NOOP("SarnTopGUIManager", "Clear Recent Files"), menu);
    QObject::connect(clear, &QAction::triggered, clear, [] { OnClearRecentFiles(); });
    menu->addAction(clear);
}

void OnOpenRecentProject(const QString& path)
{
    auto* command = new OpenProjectCommand();
    command->SetFilePath(path);
    RunUICommand(command);
}

void OnClearRecentFiles()
{
    // The list lives in the product's store, where the open and save commands write it.
    MakeProductSettings()->remove(QStringLiteral("RecentFiles"));
}
