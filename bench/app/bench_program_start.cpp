// Start of the program to its one-shot "context.get" result (process start to exit, with the
// result read from standard output) beside a bare Qt window with one VTK render window shown
// and rendered once. The two take turns, so a change in the machine's load falls on both;
// each in a fresh home and configuration folder, so no saved layout differs between runs.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" program_start_bench [runs]
//
// Goal: the program's median at most 1.5 s.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Milliseconds from start to exit; negative when the run failed.
double TimedRun(const QString& program, const QStringList& arguments, const QByteArray& expected)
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
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    const double elapsed = timer.nsecsElapsed() / 1e6;
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 ||
        !process.readAllStandardOutput().contains(expected)) {
        std::fprintf(stderr, "%s failed: exit %d\n%s\n", qPrintable(program), process.exitCode(),
                     process.readAllStandardError().right(2000).constData());
        return -1;
    }
    return elapsed;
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
    std::vector<double> program, peer;
    // One warm-up of each: the first start pays for cold disk caches alone.
    TimedRun(QStringLiteral(TIRVEL_EXE), programArguments, "\"ok\": true");
    TimedRun(QStringLiteral(PEER_EXE), {}, QByteArray());
    for (int i = 0; i < runs; ++i) {
        const double a = TimedRun(QStringLiteral(TIRVEL_EXE), programArguments, "\"ok\": true");
        const double b = TimedRun(QStringLiteral(PEER_EXE), {}, QByteArray());
        if (a < 0 || b < 0)
            return 1;
        program.push_back(a);
        peer.push_back(b);
    }
    const double programMedian = Median(program);
    const double peerMedian = Median(peer);
    std::printf("runs: %d (median, process start to exit)\n", runs);
    std::printf("Tirvel one-shot context.get:        %8.1f ms\n", programMedian);
    std::printf("bare Qt window + VTK render window: %8.1f ms\n", peerMedian);
    std::printf("ratio:                              %8.2f\n", programMedian / peerMedian);
    std::printf("goal: program median <= 1500 ms: %s\n", programMedian <= 1500 ? "met" : "missed");
    return 0;
}
