/*
 * Holds the process-wide project state. A function-local static keeps the current project path,
 * and a lazily created singleton keeps the file flag and the project name. Free functions open the
 * product's settings store and maintain the recent-files list and the default new-project path.
 * Each call opens its own QSettings object, so values written through one are read back through
 * the next.
 */
#include "ProjectState.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

constexpr int kMaxRecentFiles = 10;

QString& CurrentPathStore()
{
    // Initialised on the first call, so it is empty until a path is set.
    static QString path;
    return path;
}

} // namespace

std::unique_ptr<QSettings> MakeProductSettings()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("Tirvel"), QStringLiteral("Tirvel"));
}

void AddRecentFile(const QString& path)
{
    if (path.trimmed().isEmpty())
        return;
    const std::unique_ptr<QSettings> settings = MakeProductSettings();
    QStringList recent = settings->value(QStringLiteral("RecentFiles")).toStringList();
    // Removing every equal entry before prepending keeps the list free of duplicates.
    recent.removeAll(path);
    recent.prepend(path);
    // Trims from the end: with 10 entries already there and a new path prepended, the oldest entry
    // is dropped.
    while (recent.size() > kMaxRecentFiles)
        recent.removeLast();
    settings->setValue(QStringLiteral("RecentFiles"), recent);
}

QString DefaultProjectFilePath(QSettings& settings)
{
    const QString folder =
        settings.value(QStringLiteral("Options/File/DefaultProjectDirectory"), QDir::homePath()).toString();
    QString name = settings.value(QStringLiteral("Options/File/DefaultProjectName"), QStringLiteral("project001"))
                       .toString()
                       .trimmed();
    if (name.isEmpty())
        name = QStringLiteral("project001");
    // "plan" becomes "plan.xml" and "plan." becomes "plan..xml", while "plan.xml" or "plan.dat"
    // stays as it is.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot == name.size() - 1)
        name += QStringLiteral(".xml");
    // QDir::filePath joins the folder and the name with a separator.
    return QDir(folder).filePath(name);
}

ProjectState& ProjectState::Instance()
{
    static ProjectState state;
    return state;
}

QString ProjectState::CurrentProjectPath()
{
    return CurrentPathStore();
}

void ProjectState::SetCurrentProjectPath(const QString& path)
{
    CurrentPathStore() = path;
}
