// One "context.get" through a running program's session folder (request file written, its
// response seen) beside the same call made in process on an automation service. Median and
// p95 of each.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" session_round_trip_bench [calls]
//
// Goal: the session's median at most 50 ms. The program answers a new request file as soon as
// its folder watcher reports it; the 100 ms poll is only the fallback.

#include "CoreDocument.h"
#include "TirvelAutomationService.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// A file that cannot be opened, and bytes that do not yet parse as one JSON object (a manifest
// still being written, say), both give an empty object, which the manifest wait below reads as not
// yet running.
QJsonObject ReadObject(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

void Report(const char* what, std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // The median averages the two middle values for an even count; with 200 calls that is indices
    // 99 and 100.
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    // With 200 calls the p95 is index 190 of the sorted values; the min keeps a single call at
    // index 0 rather than past the end.
    const double p95 = values[std::min(n - 1, size_t(0.95 * double(n)))];
    std::printf("%-34s median %8.3f ms   p95 %8.3f ms\n", what, median, p95);
}

// Waits for the condition with short sleeps; false after the limit.
template <typename Condition>
bool WaitFor(Condition condition, int limitMs)
{
    // Busy-waits on the calling thread with 200 µs sleeps, so a result is seen at most about 0.2
    // ms plus one test late; the limit is checked only after a failed test, so a condition already
    // true succeeds even with a zero limit.
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > limitMs)
            return false;
        QThread::usleep(200);
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    // A count that does not parse gives atoi's 0, which max raises to one call.
    const int calls = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;

    QTemporaryDir folder;
    const QString root = folder.path() + QStringLiteral("/session");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), folder.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.path() + QStringLiteral("/config"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(folder.path());
    // The program's standard output is thrown away and its standard error kept in the temporary
    // folder.
    program.setStandardOutputFile(QProcess::nullDevice());
    program.setStandardErrorFile(folder.path() + QStringLiteral("/program.stderr"));
    program.start(QStringLiteral(TIRVEL_EXE), {QStringLiteral("--agent-session-root"), root});
    const QString manifestPath = root + QStringLiteral("/session_manifest.json");
    QString sessionId;
    // The id is taken only once the manifest says running, and every request below must carry it
    // as its expected session id.
    if (!WaitFor(
            [&] {
                const QJsonObject manifest = ReadObject(manifestPath);
                if (manifest.value(QStringLiteral("state")).toString() == QLatin1String("running"))
                    sessionId = manifest.value(QStringLiteral("session_id")).toString();
                return !sessionId.isEmpty();
            },
            120000)) {
        std::fprintf(stderr, "the program did not serve the session folder\n");
        program.kill();
        program.waitForFinished();
        return 1;
    }

    // The request is written and closed under a staging name, then renamed into place, so its
    // final .json name appears only once its bytes are complete.
    auto send = [&](const QString& id, const QString& action) {
        QJsonObject request{{QStringLiteral("request_id"), id},
                            {QStringLiteral("client_id"), QStringLiteral("bench")},
                            {QStringLiteral("expected_session_id"), sessionId},
                            {QStringLiteral("action"), action},
                            {QStringLiteral("args"), QJsonObject()}};
        const QString staging = root + QStringLiteral("/requests/.staging.tmp");
        QFile file(staging);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(QJsonDocument(request).toJson(QJsonDocument::Compact));
        file.close();
        QFile::rename(staging, root + QStringLiteral("/requests/") + id + QStringLiteral(".json"));
    };

    std::vector<double> session;
    session.reserve(size_t(calls));
    for (int i = 0; i < calls; ++i) {
        // Zero-padded to four digits, so call 7 is r0007 and its response is responses/r0007.json.
        const QString id = QStringLiteral("r%1").arg(i, 4, 10, QLatin1Char('0'));
        const QString responsePath = root + QStringLiteral("/responses/") + id + QStringLiteral(".json");
        QElapsedTimer timer;
        // The clock starts before the request is written, so each time covers writing, renaming,
        // the program's answer and up to one 200 µs sleep of the wait.
        timer.start();
        send(id, QStringLiteral("context.get"));
        // The response file's existence alone stops the clock; its content is checked after the
        // time is recorded.
        if (!WaitFor([&] { return QFileInfo::exists(responsePath); }, 30000)) {
            std::fprintf(stderr, "no response to %s\n", qPrintable(id));
            program.kill();
            program.waitForFinished();
            return 1;
        }
        session.push_back(timer.nsecsElapsed() / 1e6);
        if (!ReadObject(responsePath).value(QStringLiteral("ok")).toBool()) {
            std::fprintf(stderr, "%s failed\n", qPrintable(id));
            return 1;
        }
    }
    // The shutdown action asks the program to end; after 60 s without an exit it is killed.
    send(QStringLiteral("stop"), QStringLiteral("agent.session.shutdown"));
    if (!program.waitForFinished(60000))
        program.kill();

    // The same call in process, on the same kind of service the session runs.
    CoreDocument::GetInstance();
    TirvelAutomationService service;
    std::vector<double> inProcess;
    inProcess.reserve(size_t(calls));
    for (int i = 0; i < calls; ++i) {
        QElapsedTimer timer;
        timer.start();
        // Only the call itself is timed, with no file or process in between.
        const QVariantMap result = service.executeAction(QStringLiteral("context.get"));
        inProcess.push_back(timer.nsecsElapsed() / 1e6);
        if (!result.value(QStringLiteral("ok")).toBool()) {
            std::fprintf(stderr, "in-process call failed\n");
            return 1;
        }
    }

    std::printf("calls: %d\n", calls);
    Report("session round trip (file to file)", session);
    Report("in process (executeAction)", inProcess);
    // The goal takes the upper middle value of a fresh sort, index 100 for 200 calls, so it can
    // differ slightly from the averaged median printed above.
    std::vector<double> sorted = session;
    std::sort(sorted.begin(), sorted.end());
    std::printf("goal: session median <= 50 ms: %s\n", sorted[sorted.size() / 2] <= 50 ? "met" : "missed");
    return 0;
}
