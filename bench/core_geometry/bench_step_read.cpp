// The STEP reader's ReadSynchronously (names, colours, assembly tree) against a plain XCAF read
// of the same file (colour, name and layer modes, transferred into a new "MDTV-XCAF"
// document), alternating, median of five after one warm-up read each.
//
//   step_read_bench              writes its own files into a temporary folder: a 200-instance
//                                assembly of 20 named, coloured parts, a part of 2,000
//                                B-spline faces and 50 small parts
//   step_read_bench <folder>     reads every *.step / *.stp file of the folder instead

#include "CStepFileReader.h"
#include "StepBenchFiles.h"

#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <QTemporaryDir>

#include <cstdio>
#include <string>
#include <vector>

using namespace step_bench;

namespace {

double ReaderMs(const std::string& path, bool& ok)
{
    const Clock::time_point start = Clock::now();
    CStepFileReader reader;
    reader.SetInputFileName(QString::fromStdString(path));
    ok = reader.ReadSynchronously();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    // The exchange library's progress chatter would drown the table.
    Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_Printer));

    QTemporaryDir temporary;
    const std::vector<std::string> files = BenchFiles(argc, argv, temporary.path().toStdString());
    if (files.empty()) {
        std::fprintf(stderr, "no STEP files\n");
        return 1;
    }

    std::printf("%-28s %12s %12s %8s\n", "file", "reader ms", "plain ms", "ratio");
    double totalReader = 0.0;
    double totalPlain = 0.0;
    bool allOk = true;
    for (const std::string& path : files) {
        bool ok = true;
        bool plainOk = true;
        ReaderMs(path, ok);
        PlainMs(path, plainOk);
        std::vector<double> reader;
        std::vector<double> plain;
        for (int round = 0; round < 5; ++round) {
            reader.push_back(ReaderMs(path, ok));
            plain.push_back(PlainMs(path, plainOk));
        }
        allOk = allOk && ok && plainOk;
        const double r = Median(reader);
        const double p = Median(plain);
        totalReader += r;
        totalPlain += p;
        const std::string name = path.substr(path.find_last_of('/') + 1);
        std::printf("%-28s %12.2f %12.2f %8.3f%s\n", name.c_str(), r, p, r / p, ok && plainOk ? "" : "  (failed)");
    }
    std::printf("%-28s %12.2f %12.2f %8.3f\n", "total", totalReader, totalPlain, totalReader / totalPlain);
    std::printf("goal: total <= 1.10 x plain: %s\n", totalReader <= 1.10 * totalPlain ? "met" : "missed");
    return allOk ? 0 : 1;
}
