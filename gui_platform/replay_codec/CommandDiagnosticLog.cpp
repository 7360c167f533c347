#include "ReplayCodec.h"
#include "ReplayCodecSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTextStream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Ovra {
namespace ReplayCodec {

namespace detail {

QString executeDiagnosticLogPath()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // Only an absolute folder counts, as the base directory rules say.
    if (state.isEmpty() || !QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/Tirvel/scripting_commands.log");
}

} // namespace detail

bool isDiagnosedCommand(const QString& command)
{
    // A function-local static is built once, also when two threads make the first call.
    static const QSet<QString> names = {
        QStringLiteral("Box"),      QStringLiteral("Circle"),   QStringLiteral("Line"),
        QStringLiteral("Cylinder"), QStringLiteral("Sphere"),   QStringLiteral("Cone"),
        QStringLiteral("Torus"),    QStringLiteral("Unite"),    QStringLiteral("Subtract"),
        QStringLiteral("Common"),   QStringLiteral("Chop"),     QStringLiteral("Move"),
        QStringLiteral("EnableShape")};
    return names.contains(command);
}

void writeExecuteDiagnostic(const QString& command, const QString& stage, const QString& detail)
{
    if (!isDiagnosedCommand(command))
        return;
    const QString path = detail::executeDiagnosticLogPath();
    const QString folder = QFileInfo(path).absolutePath();
    // The trace may name the user's shapes: its folder and file stay private, and a link planted
    // in place of the file is never followed.
    if (!QDir().mkpath(folder))
        return;
    const QByteArray folderBytes = QFile::encodeName(folder);
    ::chmod(folderBytes.constData(), 0700);
    const QByteArray pathBytes = QFile::encodeName(path);
    const int fd = ::open(pathBytes.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    line += QStringLiteral(" | ") + command + QStringLiteral(" | ") + stage;
    if (!detail.isEmpty())
        line += QStringLiteral(" | ") + detail;
    line += QLatin1Char('\n');
    const QByteArray bytes = line.toUtf8();
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (n <= 0)
            break;
        written += n;
    }
    ::close(fd);
}

} // namespace ReplayCodec
} // namespace Ovra
