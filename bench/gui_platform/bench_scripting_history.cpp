// 1,000 "Box" commands through the scripting object's dispatcher, undone and redone through
// its own history, beside the same box creator calls in plain OCAF transactions undone and
// redone with the document's own Undo and Redo. Both sides start from a fresh document with an
// undo limit of 1,000 and take turns over the runs (the first argument, 5 by default); the
// table gives each side's median per phase and the ratio of the scripting object to plain OCAF.

#include "BoxShapeParaCreator.h"
#include "CommandBenchTable.h"
#include "CoreDocument.h"
#include "OCCDocument.h"
#include "PythonCommandManager.h"
#include "ShapeDocMgr.h"

#include <QCoreApplication>
#include <QtGlobal>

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

Phases RunScripting()
{
    FreshDocument();
    PythonCommandManager cad;
    Phases p;
    auto start = Clock::now();
    for (int i = 0; i < kCount; ++i) {
        double v[6];
        Size(i, v);
        const QVariantMap args{{"x", v[0]}, {"y", v[1]}, {"z", v[2]}, {"length", v[3]}, {"width", v[4]}, {"height", v[5]}};
        if (!cad.executeCommand(QStringLiteral("Box"), args)) {
            std::fprintf(stderr, "box command %d failed\n", i);
            std::abort();
        }
    }
    p.run = Seconds(start);
    start = Clock::now();
    for (int i = 0; i < kCount; ++i) {
        if (!cad.undo()) {
            std::fprintf(stderr, "undo %d failed\n", i);
            std::abort();
        }
    }
    p.undo = Seconds(start);
    start = Clock::now();
    for (int i = 0; i < kCount; ++i) {
        if (!cad.redo()) {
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

// The dispatcher's progress lines would dominate the timing.
void Quiet(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        qt_message_output(type, context, text);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(Quiet);
    CoreDocument::GetInstance(); // as at start-up: the entity document exists before any command
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::vector<Phases> scripting;
    std::vector<Phases> plain;
    RunInTurns(runs, RunScripting, RunPlain, scripting, plain);
    std::printf("%d boxes, %d runs, medians in ms\n", kCount, runs);
    PrintPhaseTable("scripting", scripting, plain);
    return 0;
}
