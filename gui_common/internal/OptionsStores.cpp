/*
 * Supplies the product's QSettings store and the debug settings file path. The path override lives
 * in one function-local static shared by both path functions.
 */
#include "OptionsStores.h"

#include "OvraProductVersion.h"

#include <QSettings>

namespace ovra_gui {

namespace {
QString& OverriddenPath()
{
    static QString path;
    return path;
}
} // namespace

std::unique_ptr<QSettings> ProductSettings()
{
    // Returns a new store on each call, owned by the caller.
    return std::make_unique<QSettings>(QStringLiteral("Tirvel"), QStringLiteral("Tirvel"));
}

QString DebugSettingsFilePath()
{
    if (!OverriddenPath().isEmpty())
        return OverriddenPath();
    return OvraApplicationDirPath() + QStringLiteral("/debug_settings.json");
}

void SetDebugSettingsFilePath(const QString& path)
{
    OverriddenPath() = path;
}

} // namespace ovra_gui
