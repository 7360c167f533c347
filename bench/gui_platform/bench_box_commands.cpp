// 1,000 box commands run, undone and redone through the command manager, beside the same box
// creator calls in plain OCAF transactions undone and redone with the document's own Undo and
// Redo. Both sides start from a fresh document with an undo limit of 1,000 and take turns over
// the runs (the first argument, 5 by default); the table gives each side's median per phase
// and the ratio of the manager to plain OCAF.

#include "BoxShapeParaCreator.h"
#include "CommandBenchTable.h"
#include "CoreDocument.h"
#include "OCCDocument.h"
#include "OvraCommandManager.h"
#include "PrimitiveCreateCommands.h"
#include "ShapeDocMgr.h"

#include <QCoreApplication>

#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using namespace command_bench;

constexpr int kCount = 1000;

Handle(TDocStd_Document) FreshDocument()
{
    OCCDocument().NewDoc();
    Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    doc->SetUndoLimit(kCount);
    return doc;
}

void Size(int i, double values[6])
{
    values[0] = (i % 40) * 3.0;
    values[1] = (i / 40) * 3.0;
    values[2] = 0.0;
    values[3] = 1.0 + (i % 7) * 0.1;
    values[4] = 2.0;
    values[5] = 1.5;
}

Phases RunManager()
{
    FreshDocument();
    OvraCommandManager* manager = OvraCommandManager::GetInstance();
    Phases p;
    auto start = Clock::now();
    for (int i = 0; i < kCount; ++i) {
        double values[6];
        Size(i, values);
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
    for (int i = 0; i < kCount; ++i) {
        if (manager->Undo() != eStatusCode::Success) {
            std::fprintf(stderr, "undo %d failed\n", i);
            std::abort();
        }
    }
    p.undo = Seconds(start);
    start = Clock::now();
    for (int i = 0; i < kCount; ++i) {
        if (manager->Redo() != eStatusCode::Success) {
            std::fprintf(stderr, "redo %d failed\n", i);
            std::abort();
        }
    }
    p.redo = Seconds(start);
    return p;
}

Phases RunPlain()
{
    const Handle(TDocStd_Document) doc = FreshDocument();
    Phases p;
    auto start = Clock::now();
    for (int i = 0; i < kCount; ++i) {
        double values[6];
        Size(i, values);
        doc->NewCommand();
        BoxShapeParaCreator creator;
        const TDF_Label label = creator.CreateBox(gp_Pnt(values[0], values[1], values[2]), gp_Dir(0, 0, 1),
                                                  values[3], values[4], values[5]);
        if (label.IsNull())
            std::abort();
        doc->CommitCommand();
    }
    p.run = Seconds(start);
    start = Clock::now();
    for (int i = 0; i < kCount; ++i)
        doc->Undo();
    p.undo = Seconds(start);
    start = Clock::now();
    for (int i = 0; i < kCount; ++i)
        doc->Redo();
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
    RunInTurns(runs, RunManager, RunPlain, manager, plain);
    std::printf("%d boxes, %d runs, medians in ms\n", kCount, runs);
    PrintPhaseTable("create", manager, plain);
    return 0;
}
