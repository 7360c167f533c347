#pragma once
// What the benchmarks that drive the scripting object share: its dispatcher's progress lines
// kept out of the timing, and the undo and redo phases of a run through its own history.

#include "CommandBenchTable.h"
#include "PythonCommandManager.h"

#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace command_bench {

// The dispatcher's progress lines would dominate the timing.
inline void QuietDispatcher(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        qt_message_output(type, context, text);
}

// Undoes `count` steps, then redoes them, through the scripting object's own history.
inline void TimeScriptingUndoRedo(PythonCommandManager& cad, int count, Phases& p)
{
    auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
        if (!cad.undo()) {
            std::fprintf(stderr, "undo %d failed\n", i);
            std::abort();
        }
    }
    p.undo = Seconds(start);
    start = Clock::now();
    for (int i = 0; i < count; ++i) {
        if (!cad.redo()) {
            std::fprintf(stderr, "redo %d failed\n", i);
            std::abort();
        }
    }
    p.redo = Seconds(start);
}

} // namespace command_bench
