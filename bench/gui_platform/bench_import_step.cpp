// The import command on STEP files (the reader's thread, the local event loop, every shape
// added to the document with its name, colour, attributes and feature record, the spatial
// indexes rebuilt, one undo step) against a plain XCAF read of the same file (colour, name and
// layer modes, transferred into a new "MDTV-XCAF" document). Every read goes into a fresh
// document made before the clock starts and released after it stops, so each starts from the
// heap the others left.
//
// The plain read runs twice per round: on the calling thread, and on a thread started for it
// as the command starts its reader. Once imports have run in the process, a read on a worker
// thread often takes longer than the same read on the calling thread, up to two thirds longer
// on these files (the worker's allocator heap is the one the imports' shapes came from; in a
// process without imports the two take the same time). The command cannot read on the calling
// thread: the worker-thread read is the peer doing the command's reading under the command's
// conditions, and the goal is judged against it. Both ratios are printed.
//
// The machines this runs on drift by a third for seconds at a time (a shared host), more than
// the difference being measured. So the three run back to back in rounds, the order rotated
// every round, and a file's ratio is the median of its rounds' ratios: a drift then stretches
// a round's reads alike. A total ratio weighs each file's ratio by its plain time. Processor
// time of the whole process (every thread) is printed beside wall time for the worker-thread
// pairing.
//
//   import_step_bench              writes its own files into a temporary folder
//   import_step_bench <folder>     imports every *.step / *.stp file of the folder instead

#include "CoreDocument.h"
#include "ImportGeometryCommand.h"
#include "OCCDocument.h"
#include "OvraCommandManager.h"
#include "OvraShapeOctree.h"
#include "ProjectFiles.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"
#include "StepBenchFiles.h"

#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_Printer.hxx>
#include <QApplication>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

using namespace step_bench;

namespace {

double ProcessCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return 1e3 * static_cast<double>(now.tv_sec) + 1e-6 * static_cast<double>(now.tv_nsec);
}

double ImportMs(const std::string& path, bool& ok)
{
    CoreDocument::GetInstance()->GetGeometryOCCDoc()->NewDoc();
    const Clock::time_point start = Clock::now();
    auto* command = new ImportGeometryCommand();
    command->SetFilePath(QString::fromStdString(path));
    ok = RunUICommand(command) == 0;
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    ok = ok && !ShapeLabelMgr::GetAllShapes().empty();
    // Released as closing the project releases it: the document, and the index of its shapes.
    ovra_project::CloseDocument(ShapeDocMgr::GetInstance()->GetDoc());
    ShapeDocMgr::GetInstance()->SetDoc(Handle(TDocStd_Document)());
    OvraShapeOctreeManager::GetInstance().ClearShapes();
    return ms;
}

// The plain read on a thread started for it, waited for like the command's reader.
double PlainOnThreadMs(const std::string& path, bool& ok)
{
    const Clock::time_point start = Clock::now();
    bool read = false;
    QThread* thread = QThread::create([&] { PlainMs(path, read, false); });
    thread->start(QThread::InheritPriority);
    thread->wait();
    delete thread;
    ok = read;
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Wall and processor milliseconds of one run.
template <typename Run>
std::pair<double, double> Timed(Run run)
{
    const double cpu = ProcessCpuMs();
    const double wall = run();
    return {wall, ProcessCpuMs() - cpu};
}

// Enough rounds to give a drift several chances to pass: at least nine, more for short files
// while they take under three seconds in all.
int RoundsFor(double roundMs)
{
    const int rounds = roundMs > 0.0 ? static_cast<int>(3000.0 / roundMs) : 9;
    return std::max(9, std::min(41, rounds | 1));
}

struct Column
{
    std::vector<double> ms;
    std::vector<double> cpu;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // The exchange library's progress chatter would drown the table.
    Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_Printer));
    CoreDocument::GetInstance();

    QTemporaryDir temporary;
    const std::vector<std::string> files = BenchFiles(argc, argv, temporary.path().toStdString());
    if (files.empty()) {
        std::fprintf(stderr, "no STEP files\n");
        return 1;
    }

    std::printf("%-22s %6s %10s %10s %10s %7s %7s %10s %10s %7s\n", "file", "rounds", "import ms", "thread ms",
                "calling ms", "ratio", "ratio c", "import cpu", "thread cpu", "ratio");
    double totalImport = 0.0;
    double totalThread = 0.0;
    double totalCalling = 0.0;
    double weighted = 0.0;
    double weightedCalling = 0.0;
    double totalImportCpu = 0.0;
    double totalThreadCpu = 0.0;
    double weightedCpu = 0.0;
    bool allOk = true;
    for (const std::string& path : files) {
        bool ok = true;
        bool threadOk = true;
        bool callingOk = true;
        // One warm-up each: the first read of a file pays for the page cache and lazy set-up.
        const double warmRound =
            ImportMs(path, ok) + PlainOnThreadMs(path, threadOk) + PlainMs(path, callingOk, false);
        const int rounds = RoundsFor(warmRound);
        Column imported;
        Column onThread;
        Column calling;
        std::vector<double> ratios;
        std::vector<double> callingRatios;
        std::vector<double> cpuRatios;
        for (int round = 0; round < rounds; ++round) {
            std::pair<double, double> i;
            std::pair<double, double> t;
            std::pair<double, double> c;
            for (int step = 0; step < 3; ++step) {
                switch ((round + step) % 3) {
                case 0:
                    i = Timed([&] { return ImportMs(path, ok); });
                    break;
                case 1:
                    t = Timed([&] { return PlainOnThreadMs(path, threadOk); });
                    break;
                default:
                    c = Timed([&] { return PlainMs(path, callingOk, false); });
                    break;
                }
            }
            imported.ms.push_back(i.first);
            imported.cpu.push_back(i.second);
            onThread.ms.push_back(t.first);
            onThread.cpu.push_back(t.second);
            calling.ms.push_back(c.first);
            ratios.push_back(i.first / t.first);
            callingRatios.push_back(i.first / c.first);
            cpuRatios.push_back(i.second / t.second);
        }
        const bool fileOk = ok && threadOk && callingOk;
        allOk = allOk && fileOk;
        const double t = Median(onThread.ms);
        const double c = Median(calling.ms);
        const double tc = Median(onThread.cpu);
        const double ratio = Median(ratios);
        const double callingRatio = Median(callingRatios);
        const double cpuRatio = Median(cpuRatios);
        totalImport += Median(imported.ms);
        totalThread += t;
        totalCalling += c;
        weighted += ratio * t;
        weightedCalling += callingRatio * c;
        totalImportCpu += Median(imported.cpu);
        totalThreadCpu += tc;
        weightedCpu += cpuRatio * tc;
        const std::string name = path.substr(path.find_last_of('/') + 1);
        std::printf("%-22s %6d %10.2f %10.2f %10.2f %7.3f %7.3f %10.2f %10.2f %7.3f%s\n", name.c_str(), rounds,
                    Median(imported.ms), t, c, ratio, callingRatio, Median(imported.cpu), tc, cpuRatio,
                    fileOk ? "" : "  (failed)");
        std::fflush(stdout);
    }
    const double ratio = weighted / totalThread;
    std::printf("%-22s %6s %10.2f %10.2f %10.2f %7.3f %7.3f %10.2f %10.2f %7.3f\n", "total", "", totalImport,
                totalThread, totalCalling, ratio, weightedCalling / totalCalling, totalImportCpu, totalThreadCpu,
                weightedCpu / totalThreadCpu);
    std::printf("ratio: import / plain read on a worker thread; ratio c: import / plain read on the calling "
                "thread\n");
    std::printf("goal: import <= 1.10 x plain read on a worker thread: %s\n", ratio <= 1.10 ? "met" : "missed");
    return allOk ? 0 : 1;
}
