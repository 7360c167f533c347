/*
 * Runs a program as a child process sandboxed in the case folder. Home, configuration and work
 * folders are created there, and HOME and the XDG paths point into them. Stdin is empty, while
 * stdout and stderr go to the <name>.stdout and <name>.stderr files. ProgramRun starts the process
 * in its constructor; waitUntil polls a condition while it runs, finish or kill end it, and
 * collect reads the exit state and both files into a RunResult. RunTirvel is the one-call form,
 * and the remaining helpers read and write JSON and bytes for the cases.
 */
#include "ProgramRun.h"

#include "OvraFolderListing.h"
#include "OvraTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcessEnvironment>

#include <algorithm>

namespace program_test {

namespace {

// QProcess wants an application object for its bookkeeping; the cases that build a window
// in process make their own QApplication first.
void EnsureApplication()
{
    if (QCoreApplication::instance())
        return;
    // argc and argv are static because Qt needs them to outlive the application object, which is
    // never deleted here.
    static int argc = 1;
    static char name[] = "app-program-tests";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

QString TirvelPath()
{
    return QStringLiteral(TIRVEL_EXE);
}

QString CaseFolder()
{
    return QString::fromStdString(ovra_test::CaseFolder());
}

QString HomeFolder()
{
    return CaseFolder() + QStringLiteral("/home");
}

QString ConfigFolder()
{
    return CaseFolder() + QStringLiteral("/config");
}

QString WorkFolder()
{
    return CaseFolder() + QStringLiteral("/work");
}

ProgramRun::ProgramRun(const QStringList& arguments, const QStringList& environment, const QString& name,
                       const QString& program)
{
    EnsureApplication();
    QDir().mkpath(HomeFolder());
    QDir().mkpath(ConfigFolder());
    QDir().mkpath(WorkFolder());
    m_outPath = CaseFolder() + QStringLiteral("/%1.stdout").arg(name);
    m_errPath = CaseFolder() + QStringLiteral("/%1.stderr").arg(name);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), HomeFolder());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), ConfigFolder());
    env.insert(QStringLiteral("XDG_DATA_HOME"), HomeFolder() + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), HomeFolder() + QStringLiteral("/.cache"));
    // Extra entries are inserted last, so they override the HOME and XDG values set above; the
    // text before the first '=' is the name.
    for (const QString& entry : environment) {
        const int equals = entry.indexOf(QLatin1Char('='));
        env.insert(entry.left(equals), entry.mid(equals + 1));
    }
    m_process = std::make_unique<QProcess>();
    m_process->setProcessEnvironment(env);
    m_process->setWorkingDirectory(WorkFolder());
    m_process->setStandardInputFile(QProcess::nullDevice());
    m_process->setStandardOutputFile(m_outPath);
    m_process->setStandardErrorFile(m_errPath);
    m_process->start(program.isEmpty() ? TirvelPath() : program, arguments);
    // A process that fails to start within 30 s leaves m_started false, and finish then reports it
    // as not finished.
    m_started = m_process->waitForStarted(30000);
}

ProgramRun::~ProgramRun()
{
    if (running()) {
        m_process->kill();
        m_process->waitForFinished(30000);
    }
}

bool ProgramRun::running() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

bool ProgramRun::waitUntil(const std::function<bool()>& condition, int limitMs)
{
    QElapsedTimer timer;
    timer.start();
    // Polls every 25 ms by waiting on the process itself, so a quick exit ends the wait early;
    // once the process stops, the condition gets one last check.
    while (!condition()) {
        if (!running())
            return condition();
        if (timer.elapsed() > limitMs)
            return false;
        m_process->waitForFinished(25);
    }
    return true;
}

RunResult ProgramRun::finish(int limitMs)
{
    if (!m_started)
        return collect(false);
    // A process still running at the limit is killed and reported as not finished.
    const bool finished = !running() || m_process->waitForFinished(limitMs);
    if (!finished) {
        m_process->kill();
        m_process->waitForFinished(30000);
    }
    return collect(finished);
}

RunResult ProgramRun::kill()
{
    if (running()) {
        m_process->kill();
        m_process->waitForFinished(30000);
    }
    return collect(false);
}

RunResult ProgramRun::collect(bool finished)
{
    RunResult result;
    result.finished = finished;
    // The exit code and crash flag are read only from a finished process; otherwise they keep
    // RunResult's defaults.
    if (finished) {
        result.crashed = m_process->exitStatus() == QProcess::CrashExit;
        result.exitCode = m_process->exitCode();
    }
    result.out = out();
    result.err = err();
    return result;
}

QByteArray ProgramRun::out() const
{
    return ReadAll(m_outPath);
}

QByteArray ProgramRun::err() const
{
    return ReadAll(m_errPath);
}

qint64 ProgramRun::pid() const
{
    return m_process ? m_process->processId() : 0;
}

RunResult RunTirvel(const QStringList& arguments, const QStringList& environment, int limitMs)
{
    ProgramRun run(arguments, environment);
    return run.finish(limitMs);
}

QJsonObject ReadJsonObject(const QString& path)
{
    return JsonOf(ReadAll(path));
}

QJsonObject JsonOf(const QByteArray& bytes)
{
    return QJsonDocument::fromJson(bytes).object();
}

bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Returns false if the file cannot be opened, is short-written or fails to flush; missing
    // parent folders are made first.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() &&
           file.flush();
}

QStringList Listing(const QString& folder, const QStringList& skippedPrefixes)
{
    return ovra_test::FolderListing(folder, skippedPrefixes);
}

std::string Describe(const RunResult& result)
{
    // Only the last 4000 bytes of each stream go into the message.
    return QStringLiteral("finished=%1 exit=%2 crashed=%3\n--- stdout ---\n%4\n--- stderr ---\n%5")
        .arg(result.finished)
        .arg(result.exitCode)
        .arg(result.crashed)
        .arg(QString::fromUtf8(result.out.right(4000)), QString::fromUtf8(result.err.right(4000)))
        .toStdString();
}

} // namespace program_test
