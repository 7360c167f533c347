// The icons painted at run time for the entry kinds that have no file.

#include "MainWindowIcons.h"

QIcon CreateToolbarIcon(IconKind)
{
    return QIcon();
}
