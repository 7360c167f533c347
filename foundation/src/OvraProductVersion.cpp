/*
 * Finds and reads a key=value version file to name the product in window titles.
 * OvraLoadProductVersionInfo starts from the program's folder and walks the candidate paths
 * upward, parsing the first file that exists. When none exists, the defaults of
 * OvraProductVersionInfo are returned.
 */
#include "OvraProductVersion.h"

#include "ProductVersionSearch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace ovra_foundation {

QStringList VersionCandidateFiles(const QString& startFolder)
{
    QStringList candidates;
    if (startFolder.isEmpty())
        return candidates;
    QDir folder(startFolder);
    // At most ten folders are visited, the start folder and nine above it, giving up to twenty
    // candidates. The loop stops early at the root or when cdUp fails.
    for (int level = 0; level < 10; ++level) {
        candidates << folder.filePath(QStringLiteral("version.txt"))
                   << folder.filePath(QStringLiteral("NewVersion/version.txt"));
        if (folder.isRoot() || !folder.cdUp())
            break;
    }
    return candidates;
}

OvraProductVersionInfo LoadProductVersionInfoFrom(const QString& startFolder)
{
    for (const QString& candidate : VersionCandidateFiles(startFolder)) {
        if (QFileInfo(candidate).isFile())
            return OvraLoadProductVersionInfoFromFile(candidate);
    }
    return OvraProductVersionInfo();
}

} // namespace ovra_foundation

QString OvraProductVersionInfo::displayName() const
{
    if (version.trimmed().isEmpty())
        return productName;
    return QStringLiteral("%1 %2").arg(productName, version);
}

OvraProductVersionInfo OvraLoadProductVersionInfoFromFile(const QString& path)
{
    OvraProductVersionInfo info;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return info;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const int sign = line.indexOf(QLatin1Char('='));
        // sign <= 0 skips lines with no '=' (-1) and lines that start with it (0), whose key would
        // be empty.
        if (sign <= 0)
            continue;
        const QString key = line.left(sign).trimmed();
        const QString value = line.mid(sign + 1).trimmed();
        if (key == QLatin1String("PRODUCT_NAME")) {
            // An empty PRODUCT_NAME or VERSION keeps the earlier or default value, while
            // PACKAGE_NAME_PREFIX may be set to empty. A later line with the same key overrides an
            // earlier one.
            if (!value.isEmpty())
                info.productName = value;
        } else if (key == QLatin1String("VERSION")) {
            if (!value.isEmpty())
                info.version = value;
        } else if (key == QLatin1String("PACKAGE_NAME_PREFIX")) {
            info.packageNamePrefix = value;
        }
    }
    return info;
}

QString OvraApplicationDirPath()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Without a Qt application object, the executable's path comes from the /proc/self/exe link.
    // An empty canonical path gives an empty folder and so no candidates.
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    const QString target = exe.canonicalFilePath();
    if (target.isEmpty())
        return QString();
    return QFileInfo(target).absolutePath();
}

OvraProductVersionInfo OvraLoadProductVersionInfo()
{
    return ovra_foundation::LoadProductVersionInfoFrom(OvraApplicationDirPath());
}

QString OvraBuildMainWindowTitle(const QString& context)
{
    const QString name = OvraLoadProductVersionInfo().displayName();
    const QString trimmed = context.trimmed();
    if (trimmed.isEmpty())
        return name;
    // Example: name "Viewer 2.1" and context " part.step " give "Viewer 2.1 - part.step".
    return QStringLiteral("%1 - %2").arg(name, trimmed);
}
