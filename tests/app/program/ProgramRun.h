#pragma once
// Runs the built program as a user would: a child process with HOME, XDG_CONFIG_HOME and the
// working folder inside the case folder, its output in files of the case (never a pipe that
// could fill), every run bounded by a limit and killed on it.

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace program_test {

// The program under test (the build's own, never an installed one).
QString TirvelPath();

// The case folder and its parts: "home", "config" and "work" (the program's working folder).
QString CaseFolder();
QString HomeFolder();
QString ConfigFolder();
QString WorkFolder();

// A generous bound for one run: the program brings up Python, VTK and its window first.
constexpr int kRunLimitMs = 90000;

struct RunResult
{
    bool finished = false; // false: still running at the limit, then killed
    int exitCode = -1;
    bool crashed = false;
    QByteArray out;
    QByteArray err;
};

// One running program. Killed (and waited for) when it goes out of scope.
class ProgramRun
{
public:
    // Extra environment entries as "NAME=value"; the program is Tirvel unless one is named.
    explicit ProgramRun(const QStringList& arguments, const QStringList& environment = {},
                        const QString& name = QStringLiteral("run"), const QString& program = QString());
    ~ProgramRun();

    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    bool started() const { return m_started; }
    bool running() const;
    // Waits for the condition while the program runs; false when it did not hold within the
    // limit or the program ended first without it holding.
    bool waitUntil(const std::function<bool()>& condition, int limitMs = kRunLimitMs);
    // Waits for the end; kills the program at the limit.
    RunResult finish(int limitMs = kRunLimitMs);
    // Kills the program now and returns what it wrote.
    RunResult kill();
    QByteArray out() const;
    QByteArray err() const;
    qint64 pid() const;

private:
    RunResult collect(bool finished);

    std::unique_ptr<QProcess> m_process;
    QString m_outPath;
    QString m_errPath;
    bool m_started = false;
};

// Runs to the end (or the limit).
RunResult RunTirvel(const QStringList& arguments, const QStringList& environment = {}, int limitMs = kRunLimitMs);

// The file as a JSON object; empty when it is missing or not one.
QJsonObject ReadJsonObject(const QString& path);
// The whole standard output as one JSON object (the one-shot result); empty when it is not.
QJsonObject JsonOf(const QByteArray& bytes);
bool WriteBytes(const QString& path, const QByteArray& bytes);

// The folder's listing (ovra_test::FolderListing in OvraFolderListing.h).
QStringList Listing(const QString& folder, const QStringList& skippedPrefixes = {});

// Readable program output in a failure message.
std::string Describe(const RunResult& result);

} // namespace program_test

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QJsonValue& value, std::ostream* out)
{
    *out << QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).toStdString();
}
