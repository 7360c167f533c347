// The menu bar, the toolbars and their entries.

#include "SarnTopGUIManager.h"

#include "ProjectState.h"

#include <QSettings>

void SarnTopGUIManager::CreateMenu()
{
}

QStringList LoadRecentFileList()
{
    return MakeProductSettings()->value(QStringLiteral("RecentFiles")).toStringList();
}
