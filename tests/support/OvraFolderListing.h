#pragma once
// A folder's whole contents as comparable lines, so a case can prove that something left a
// folder alone. Header only: the shared test main does not link Qt.

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <algorithm>

namespace ovra_test {

// Every entry under the folder, recursively, as "relative path|kind|size", sorted; entries
// whose relative path starts with one of the skipped prefixes are left out. Folders and links
// count as size 0: a folder's own size follows the file system's bookkeeping, not its contents,
// and its contents are listed anyway.
inline QStringList FolderListing(const QString& folder, const QStringList& skippedPrefixes = {})
{
    QStringList lines;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    const QDir base(folder);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString relative = base.relativeFilePath(info.filePath());
        if (std::any_of(skippedPrefixes.begin(), skippedPrefixes.end(),
                        [&](const QString& prefix) { return relative.startsWith(prefix); }))
            continue;
        const QString kind = info.isSymLink() ? QStringLiteral("link") : info.isDir() ? QStringLiteral("dir")
                                                                                      : QStringLiteral("file");
        lines.append(QStringLiteral("%1|%2|%3").arg(relative, kind).arg(info.isSymLink() || info.isDir() ? 0 : info.size()));
    }
    lines.sort();
    return lines;
}

} // namespace ovra_test
