// The import command on STEP files (the reader's thread, the local event loop, every shape
// added to the document with its name, colour, attributes and feature record, the spatial
// indexes rebuilt, one undo step) against a plain XCAF read of the same file (colour, name and
// layer modes, transferred into a new "MDTV-XCAF" document). Each import runs into a fresh
// document, made outside the timing; alternating, median of five after one warm-up each.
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

#include <cstdio>
#include <string>
#include <vector>

using namespace step_bench;

namespace {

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

    std::printf("%-28s %12s %12s %8s\n", "file", "import ms", "plain ms", "ratio");
    double totalImport = 0.0;
    double totalPlain = 0.0;
    bool allOk = true;
    for (const std::string& path : files) {
        bool ok = true;
        bool plainOk = true;
        ImportMs(path, ok);
        PlainMs(path, plainOk);
        std::vector<double> imported;
        std::vector<double> plain;
        for (int round = 0; round < 5; ++round) {
            imported.push_back(ImportMs(path, ok));
            plain.push_back(PlainMs(path, plainOk));
        }
        allOk = allOk && ok && plainOk;
        const double i = Median(imported);
        const double p = Median(plain);
        totalImport += i;
        totalPlain += p;
        const std::string name = path.substr(path.find_last_of('/') + 1);
        std::printf("%-28s %12.2f %12.2f %8.3f%s\n", name.c_str(), i, p, i / p, ok && plainOk ? "" : "  (failed)");
    }
    std::printf("%-28s %12.2f %12.2f %8.3f\n", "total", totalImport, totalPlain, totalImport / totalPlain);
    std::printf("goal: total <= 1.10 x plain: %s\n", totalImport <= 1.10 * totalPlain ? "met" : "missed");
    return allOk ? 0 : 1;
}
