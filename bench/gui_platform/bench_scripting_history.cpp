// 1,000 "Box" commands through the scripting object's dispatcher, undone and redone through
// its own history, beside the same box creator calls in plain OCAF transactions undone and
// redone with the document's own Undo and Redo. Both sides start from a fresh document with an
// undo limit of 1,000 and take turns over the runs (the first argument, 5 by default); the
// table gives each side's median per phase and the ratio of the scripting object to plain OCAF.

#include "BoxBenchPlain.h"
#include "CoreDocument.h"
#include "PythonCommandManager.h"
#include "ScriptingBench.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using namespace command_bench;

Phases RunScripting()
{
    FreshBoxDocument();
    PythonCommandManager cad;
    return TimeScriptingCommands(cad, QStringLiteral("Box"), kBoxCount, [](int i) {
        double v[6];
        BoxSize(i, v);
        return QVariantMap{{"x", v[0]}, {"y", v[1]}, {"z", v[2]}, {"length", v[3]}, {"width", v[4]}, {"height", v[5]}};
    });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(QuietDispatcher);
    // "Box" is a traced command: its diagnostic lines go to a folder of the run, not the user's.
    QTemporaryDir state;
    qputenv("XDG_STATE_HOME", state.path().toUtf8());
    CoreDocument::GetInstance(); // as at start-up: the entity document exists before any command
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::vector<Phases> scripting;
    std::vector<Phases> plain;
    RunInTurns(runs, RunScripting, RunPlainBoxes, scripting, plain);
    std::printf("%d boxes, %d runs, medians in ms\n", kBoxCount, runs);
    PrintPhaseTable("scripting", scripting, plain);
    return 0;
}
