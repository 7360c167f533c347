#include "ScriptRoots.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QtGlobal>

namespace {

// The root and at most seven of its ancestors, nearest first.
constexpr int kMaxFoldersPerRoot = 8;

const char* const kEnvironmentRoots[] = {"TIRVEL_ROOT", "TIRVEL_SOURCE_ROOT", "TALMERIC_ROOT"};

void addRootCandidates(QList<NewDocsCandidate>& candidates, const QString& root, const QString& relativePath)
{
    if (root.isEmpty())
        return;
    QDir folder(root);
    for (int level = 0; level < kMaxFoldersPerRoot; ++level) {
        appendNewDocsCandidates(candidates, folder.absolutePath(), relativePath);
        if (folder.isRoot() || !folder.cdUp())
            break;
    }
}

QString applicationFolder()
{
    // Without an application object Qt has no program path to offer (and says so).
    if (!QCoreApplication::instance())
        return QString();
    return QCoreApplication::applicationDirPath();
}

// Whether the canonical path lies inside the canonical base folder.
bool staysInside(const QString& canonicalPath, const QString& base)
{
    const QString canonicalBase = QFileInfo(base).canonicalFilePath();
    if (canonicalBase.isEmpty() || canonicalPath.isEmpty())
        return false;
    if (canonicalPath == canonicalBase)
        return false;
    const QString prefix = canonicalBase.endsWith(QLatin1Char('/')) ? canonicalBase : canonicalBase + QLatin1Char('/');
    return canonicalPath.startsWith(prefix);
}

} // namespace

void appendNewDocsCandidates(QList<NewDocsCandidate>& candidates, const QString& root, const QString& relativePath)
{
    if (root.isEmpty())
        return;
    const QDir folder(root);
    const QString base = folder.absolutePath();
    candidates.append({base, folder.filePath(QStringLiteral("NewDocs/") + relativePath)});
    candidates.append({base, folder.filePath(QStringLiteral("NewVersion/NewDocs/") + relativePath)});
    candidates.append({base, folder.filePath(relativePath)});
}

QList<NewDocsCandidate> newDocsCandidates(const QString& relativePath)
{
    QList<NewDocsCandidate> candidates;
    addRootCandidates(candidates, applicationFolder(), relativePath);
    for (const char* name : kEnvironmentRoots)
        addRootCandidates(candidates, qEnvironmentVariable(name).trimmed(), relativePath);
    return candidates;
}

QString locateNewDocsFile(const QString& relativePath)
{
    // An absolute path would be taken as it stands for every folder, and the walk reaches
    // the file-system root from shallow roots: it would find any file on the machine.
    if (relativePath.trimmed().isEmpty() || QDir::isAbsolutePath(relativePath))
        return QString();
    for (const NewDocsCandidate& candidate : newDocsCandidates(relativePath)) {
        const QFileInfo info(candidate.path);
        if (!info.exists())
            continue;
        const QString canonical = info.canonicalFilePath();
        if (staysInside(canonical, candidate.base))
            return canonical;
    }
    return QString();
}

bool isSafeScriptName(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed.contains(QStringLiteral("..")))
        return false;
    if (QDir::isAbsolutePath(trimmed) || trimmed.startsWith(QLatin1Char('\\')))
        return false;
    // A drive-qualified name ("C:...") is absolute on the systems that have drives.
    return !(trimmed.size() >= 2 && trimmed.at(1) == QLatin1Char(':') && trimmed.at(0).isLetter());
}
