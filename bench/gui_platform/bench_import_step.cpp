// The import command on STEP files (the reader's thread, the local event loop, every shape
// added to the document with its name, colour, attributes and feature record, the spatial
// indexes rebuilt, one undo step) against a plain XCAF read of the same file (colour, name and
// layer modes, transferred into a new "MDTV-XCAF" document). Each import runs into a fresh
// document, made outside the timing; alternating, median of five after one warm-up each.
// Wall time decides the goal; the processor time of the whole process (every thread: the
// reader's, the mesher's) is printed beside it, since a loaded machine stretches wall time.
// The same plain read on a fresh thread, as the command reads, is printed as well: the
// allocator gives a fresh thread memory it has handed back to the system and must fault in
// and clear again, while the calling thread reuses what the previous round freed; the
// difference between the two plain columns is that alone, not work of the command.
//
//   import_step_bench              writes its own files into a temporary folder
//   import_step_bench <folder>     imports every *.step / *.stp file of the folder instead

#include "CoreDocument.h"
#include "ImportGeometryCommand.h"
#include "OCCDocument.h"
#include "OvraCommandManager.h"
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
    ovra_project::CloseDocument(ShapeDocMgr::GetInstance()->GetDoc());
    CoreDocument::GetInstance()->GetGeometryOCCDoc()->NewDoc();
    const Clock::time_point start = Clock::now();
    auto* command = new ImportGeometryCommand();
    command->SetFilePath(QString::fromStdString(path));
    ok = RunUICommand(command) == 0;
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    ok = ok && !ShapeLabelMgr::GetAllShapes().empty();
    return ms;
}

// The plain read on a thread started for it, waited for like the command's reader.
double PlainOnFreshThreadMs(const std::string& path, bool& ok)
{
    const Clock::time_point start = Clock::now();
    bool read = false;
    QThread* thread = QThread::create([&] { PlainMs(path, read); });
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

    std::printf("%-28s %11s %11s %7s %11s %7s %11s %11s %7s\n", "file", "import ms", "plain ms", "ratio",
                "thread ms", "ratio", "import cpu", "plain cpu", "ratio");
    double totalImport = 0.0;
    double totalPlain = 0.0;
    double totalThread = 0.0;
    double totalImportCpu = 0.0;
    double totalPlainCpu = 0.0;
    bool allOk = true;
    for (const std::string& path : files) {
        bool ok = true;
        bool plainOk = true;
        bool threadOk = true;
        ImportMs(path, ok);
        PlainMs(path, plainOk);
        PlainOnFreshThreadMs(path, threadOk);
        std::vector<double> imported;
        std::vector<double> plain;
        std::vector<double> onThread;
        std::vector<double> importedCpu;
        std::vector<double> plainCpu;
        for (int round = 0; round < 5; ++round) {
            const auto i = Timed([&] { return ImportMs(path, ok); });
            const auto p = Timed([&] { return PlainMs(path, plainOk); });
            onThread.push_back(PlainOnFreshThreadMs(path, threadOk));
            imported.push_back(i.first);
            importedCpu.push_back(i.second);
            plain.push_back(p.first);
            plainCpu.push_back(p.second);
        }
        allOk = allOk && ok && plainOk && threadOk;
        const double i = Median(imported);
        const double p = Median(plain);
        const double t = Median(onThread);
        const double ic = Median(importedCpu);
        const double pc = Median(plainCpu);
        totalImport += i;
        totalPlain += p;
        totalThread += t;
        totalImportCpu += ic;
        totalPlainCpu += pc;
        const std::string name = path.substr(path.find_last_of('/') + 1);
        std::printf("%-28s %11.2f %11.2f %7.3f %11.2f %7.3f %11.2f %11.2f %7.3f%s\n", name.c_str(), i, p, i / p, t,
                    i / t, ic, pc, ic / pc, ok && plainOk && threadOk ? "" : "  (failed)");
    }
    std::printf("%-28s %11.2f %11.2f %7.3f %11.2f %7.3f %11.2f %11.2f %7.3f\n", "total", totalImport, totalPlain,
                totalImport / totalPlain, totalThread, totalImport / totalThread, totalImportCpu, totalPlainCpu,
                totalImportCpu / totalPlainCpu);
    std::printf("goal: total <= 1.10 x plain: %s\n", totalImport <= 1.10 * totalPlain ? "met" : "missed");
    return allOk ? 0 : 1;
}
