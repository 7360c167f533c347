#pragma once
// Path helpers shared by the project and exchange sides of the scripting file object.

#include <QDir>
#include <QFileInfo>
#include <QString>

namespace python_file {

// The lower-cased text after the file name's last dot; empty without one.
inline QString FileSuffix(const QString& path)
{
    return QFileInfo(path).suffix().toLower();
}

// The folder of the path, made with its missing parents when it does not exist.
inline bool EnsureFolder(const QString& path)
{
    const QDir folder = QFileInfo(path).absoluteDir();
    return folder.exists() || QDir().mkpath(folder.absolutePath());
}

} // namespace python_file
