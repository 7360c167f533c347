#pragma once
// What the benchmarks that drive the scripting object share: its dispatcher's progress lines
// kept out of the timing, and one timed run of a command through it, then the run's undo and
// redo through its own history.

#include "CommandBenchTable.h"
#include "PythonCommandManager.h"

#include <QString>
#include <QVariantMap>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace command_bench {

// The dispatcher's progress lines would dominate the timing.
inline void QuietDispatcher(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        qt_message_output(type, context, text);
}

// Runs `command` `count` times with the arguments of each step, then undoes and redoes all of
// them; any failure ends the benchmark.
inline Phases TimeScriptingCommands(PythonCommandManager& cad, const QString& command, int count,
                                    const std::function<QVariantMap(int)>& argumentsOf)
{
    Phases p;
    auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
        QVariantMap args = argumentsOf(i);
        if (!cad.executeCommand(command, args)) {
            std::fprintf(stderr, "%s %d failed\n", qPrintable(command), i);
            std::abort();
        }
    }
    p.run = Seconds(start);
    start = Clock::now();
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
    return p;
}

} // namespace command_bench
