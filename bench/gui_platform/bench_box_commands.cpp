// 1,000 box commands run, undone and redone through the command manager, beside the same box
// creator calls in plain OCAF transactions undone and redone with the document's own Undo and
// Redo. Both sides start from a fresh document with an undo limit of 1,000 and take turns over
// the runs (the first argument, 5 by default); the table gives each side's median per phase
// and the ratio of the manager to plain OCAF.

#include "BoxBenchPlain.h"
#include "CoreDocument.h"
#include "OvraCommandManager.h"
#include "PrimitiveCreateCommands.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using namespace command_bench;

Phases RunManager()
{
    FreshBoxDocument();
    OvraCommandManager* manager = OvraCommandManager::GetInstance();
    Phases p;
    auto start = Clock::now();
    for (int i = 0; i < kBoxCount; ++i) {
        double values[6];
        BoxSize(i, values);
        auto* command = new BoxCommand();
        command->SetParameters(values);
        const int status = RunUICommand(command);
        if (status != 0) {
            std::fprintf(stderr, "box command %d ended with %d\n", i, status);
            std::abort();
        }
    }
    p.run = Seconds(start);
    start = Clock::now();
    for (int i = 0; i < kBoxCount; ++i) {
        if (manager->Undo() != eStatusCode::Success) {
            std::fprintf(stderr, "undo %d failed\n", i);
            std::abort();
        }
    }
    p.undo = Seconds(start);
    start = Clock::now();
    for (int i = 0; i < kBoxCount; ++i) {
        if (manager->Redo() != eStatusCode::Success) {
            std::fprintf(stderr, "redo %d failed\n", i);
            std::abort();
        }
    }
    p.redo = Seconds(start);
    return p;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    CoreDocument::GetInstance(); // as at start-up: the entity document exists before any command
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::vector<Phases> manager;
    std::vector<Phases> plain;
    RunInTurns(runs, RunManager, RunPlainBoxes, manager, plain);
    std::printf("%d boxes, %d runs, medians in ms\n", kBoxCount, runs);
    PrintPhaseTable("create", manager, plain);
    return 0;
}
