#pragma once
// The shared Python main module of the console, the script editor and the start-up script
// runner: its prelude (captured standard output, the math names, run_file and the shorthand
// helpers over CAD) and running code in it.

#include "ovra_gui_platform_export.h"

#include <QString>

#include <functional>

namespace PythonScriptEnv {

// Receives (text, kind); the kinds are "info", "warning", "error", "success", "title",
// "command", "result" and "output", or empty for a plain line.
using OutputCallback = std::function<void(const QString& text, const QString& kind)>;

// Prepares the main module; may run any number of times (user variables survive, every
// prelude name is bound again and a new, empty capture buffer takes over sys.stdout).
OVRA_GUI_PLATFORM_EXPORT void SetupCommonEnvironment(const OutputCallback& output);

// Runs code as a module body in the main module. True when it ran to its end, with what it
// printed in output; false when it raised, with the traceback in error and what it printed
// before in output. Either pointer may be null.
OVRA_GUI_PLATFORM_EXPORT bool ExecuteScript(const QString& code, QString* output, QString* error);

// A double-quoted Python literal of text, safe to splice into source: backslash, quote and
// every control or line-breaking character escaped.
OVRA_GUI_PLATFORM_EXPORT QString PythonStringLiteral(const QString& text);

// The source that runs a script file through run_file.
OVRA_GUI_PLATFORM_EXPORT QString RunFileSource(const QString& path);

// A display line for a rich-text pane: the text HTML-escaped inside the span of its kind.
// The console and the editor know different kinds; an unknown kind leaves the line unwrapped.
enum class OutputPane { Console, Editor };
OVRA_GUI_PLATFORM_EXPORT QString FormatOutputLine(const QString& text, const QString& kind,
                                                  OutputPane pane);

} // namespace PythonScriptEnv
