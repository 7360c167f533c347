// Icon files of the entry kinds and applying them to actions.

#include "MainWindowIcons.h"

#include <QAction>

QString IconResourcePath(IconKind)
{
    return QString();
}

void ApplyActionIcon(QAction* action, IconKind kind)
{
    if (!action)
        return;
    const QString path = IconResourcePath(kind);
    action->setIcon(path.isEmpty() ? CreateToolbarIcon(kind) : QIcon(path));
}
