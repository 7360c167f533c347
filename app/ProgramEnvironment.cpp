// The program's folder and the Python variables, set before the interpreter can start.

#include "ProgramEnvironment.h"

#include <QByteArray>
#include <QDebug>
#include <QDir>
#include <QStringList>

#include <climits>
#include <cstdlib>
#include <unistd.h>

// readlink does not add a terminating null, so the path is built from the returned length; a
// length that fills the whole buffer may be cut short and gives an empty result. For example,
// "/opt/app/bin/prog" gives "/opt/app/bin", and a program directly under "/" gives an empty
// string.
std::string ExecutableDirectory()
{
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof(buffer));
    if (length <= 0 || static_cast<size_t>(length) >= sizeof(buffer))
        return std::string();
    std::string path(buffer, static_cast<size_t>(length));
    const std::string::size_type last = path.find_last_of("/\\");
    if (last == std::string::npos)
        return std::string();
    path.erase(last);
    while (!path.empty() && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    return path;
}

// Candidates are tried in list order and the first existing folder wins, so a runtime beside the
// program shadows any "ThirdPart" one above it. An empty base yields root paths such as
// "/Python310".
QString FindPythonRuntimeHome(const QString& base)
{
    const QStringList candidates = {
        base + QStringLiteral("/Python310"),
        base + QStringLiteral("/python310"),
        QDir(base + QStringLiteral("/../ThirdPart/Python310")).absolutePath(),
        QDir(base + QStringLiteral("/../../ThirdPart/Python310")).absolutePath(),
        QDir(base + QStringLiteral("/../../../ThirdPart/Python310")).absolutePath(),
    };
    for (const QString& candidate : candidates) {
        if (QDir(candidate).exists())
            return QDir(candidate).absolutePath();
    }
    return QString();
}

void SetupPythonPathFrom(const QString& base)
{
    const QString home = FindPythonRuntimeHome(base);
    if (home.isEmpty()) {
        qWarning().noquote() << "[SetupPythonPath] Python runtime folder not found near" << base;
        return;
    }
    // On Linux the list separator is ':', so a home of "/opt/py" gives
    // "/opt/py/Lib:/opt/py/DLLs:/opt/py".
    const QString pythonPath = QStringList{home + QStringLiteral("/Lib"), home + QStringLiteral("/DLLs"), home}
                                   .join(QDir::listSeparator());
    ::setenv("PYTHONHOME", home.toUtf8().constData(), 1);
    ::setenv("PYTHONPATH", pythonPath.toUtf8().constData(), 1);
    qDebug().noquote() << "[SetupPythonPath] PYTHONHOME=" + home << "PYTHONPATH=" + pythonPath;
}

void SetupPythonPath()
{
    SetupPythonPathFrom(QString::fromLocal8Bit(ExecutableDirectory().c_str()));
}
