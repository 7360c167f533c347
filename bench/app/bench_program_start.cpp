// Start of the program to its one-shot "context.get" result (process start to the moment the
// whole result has arrived on standard output, and to the process's exit) beside a bare Qt
// window with one VTK render window shown and rendered once (start to exit). The two take turns, so a change in the machine's load falls on both;
// each in a fresh home and configuration folder, so no saved layout differs between runs.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" program_start_bench [runs]
//
// Goal: the program's median at most 1.5 s.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Timing
{
    double resultMs = -1; // the whole result read; the exit time when nothing is expected
    double exitMs = -1;
};

// Milliseconds from start to the result and to exit; negative when the run failed.
Timing TimedRun(const QString& program, const QStringList& arguments, const QByteArray& expected)
{
    QTemporaryDir folder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), folder.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.path() + QStringLiteral("/config"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(folder.path());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    Timing timing;
    QByteArray output;
    // The result is complete once the bytes read so far parse as one JSON object.
    while (!expected.isEmpty() && timing.resultMs < 0 && timer.elapsed() < 120000 &&
           process.state() != QProcess::NotRunning) {
        if (!process.waitForReadyRead(50))
            continue;
        output += process.readAllStandardOutput();
        if (output.contains(expected) && QJsonDocument::fromJson(output).isObject())
            timing.resultMs = timer.nsecsElapsed() / 1e6;
    }
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return Timing{};
    }
    timing.exitMs = timer.nsecsElapsed() / 1e6;
    output += process.readAllStandardOutput();
    if (expected.isEmpty())
        timing.resultMs = timing.exitMs;
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || !output.contains(expected) ||
        timing.resultMs < 0) {
        std::fprintf(stderr, "%s failed: exit %d\n%s\n", qPrintable(program), process.exitCode(),
                     process.readAllStandardError().right(2000).constData());
        return Timing{};
    }
    return timing;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const QStringList programArguments = {QStringLiteral("--agent-action-json"),
                                          QStringLiteral(R"({"action":"context.get"})"),
                                          QStringLiteral("--exit-after-agent-action")};
    std::vector<double> programResult, programExit, peer;
    // One warm-up of each: the first start pays for cold disk caches alone.
    TimedRun(QStringLiteral(TIRVEL_EXE), programArguments, "\"ok\": true");
    TimedRun(QStringLiteral(PEER_EXE), {}, QByteArray());
    for (int i = 0; i < runs; ++i) {
        const Timing a = TimedRun(QStringLiteral(TIRVEL_EXE), programArguments, "\"ok\": true");
        const Timing b = TimedRun(QStringLiteral(PEER_EXE), {}, QByteArray());
        if (a.exitMs < 0 || b.exitMs < 0)
            return 1;
        programResult.push_back(a.resultMs);
        programExit.push_back(a.exitMs);
        peer.push_back(b.exitMs);
    }
    const double resultMedian = Median(programResult);
    const double exitMedian = Median(programExit);
    const double peerMedian = Median(peer);
    std::printf("runs: %d (medians)\n", runs);
    std::printf("Tirvel start to the context.get result: %8.1f ms\n", resultMedian);
    std::printf("Tirvel start to exit:                   %8.1f ms\n", exitMedian);
    std::printf("bare Qt window + VTK render window:     %8.1f ms (start to exit)\n", peerMedian);
    std::printf("ratio (result / peer):                  %8.2f\n", resultMedian / peerMedian);
    std::printf("ratio (exit / peer):                    %8.2f\n", exitMedian / peerMedian);
    std::printf("goal: start to result <= 1500 ms: %s\n", resultMedian <= 1500 ? "met" : "missed");
    return 0;
}
