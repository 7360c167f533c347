#pragma once
// Product name and version from "version.txt" beside the program (or in a folder above it).

#include "ovra_foundation_export.h"

#include <QString>

struct OVRA_FOUNDATION_EXPORT OvraProductVersionInfo
{
    QString productName = QStringLiteral("Tirvel");
    QString packageNamePrefix;
    QString version = QStringLiteral("1.0.0");

    QString displayName() const;
};

OVRA_FOUNDATION_EXPORT OvraProductVersionInfo OvraLoadProductVersionInfo();
OVRA_FOUNDATION_EXPORT OvraProductVersionInfo OvraLoadProductVersionInfoFromFile(const QString& path);
OVRA_FOUNDATION_EXPORT QString OvraBuildMainWindowTitle(const QString& context);

// Folder of the running program: Qt's answer when an application object exists, otherwise
// the folder of /proc/self/exe, so that it also works before the application is created.
OVRA_FOUNDATION_EXPORT QString OvraApplicationDirPath();
