// The prelude of the shared main module and running code in it.

#include "PythonScriptEnv.h"

#include "CommandRecorder.h"
#include "OvraPythonBridge.h"
#include "PythonPrelude.h"

#include <QCoreApplication>

namespace {

QString TrEnv(const char* text)
{
    return QCoreApplication::translate("PythonScriptEnv", text);
}

void Report(const PythonScriptEnv::OutputCallback& output, const QString& text, const QString& kind)
{
    if (output)
        output(text, kind);
}

// Standard output goes to an in-memory buffer that each run reads back and empties. A later
// set-up keeps the stream that was there before the first buffer as the original.
const char* const kCapturePrelude = R"py(import sys
import io
if '_output_capture' not in globals() or sys.stdout is not _output_capture:
    _original_stdout = sys.stdout
_output_capture = io.StringIO()
def _get_print_output():
    text = _output_capture.getvalue()
    _output_capture.seek(0)
    _output_capture.truncate(0)
    return text
sys.stdout = _output_capture
)py";

// Runs a script file as __main__, in its own folder; everything it changed about the module's
// identity and the working directory is put back, also when the script raises.
const char* const kRunFilePrelude = R"py(def run_file(path, chdir=True):
    import os as _os
    g = globals()
    p = _os.path.abspath(path)
    missing = object()
    old_file = g.get('__file__', missing)
    old_name = g.get('__name__', missing)
    old_cwd = _os.getcwd()
    try:
        if chdir:
            _os.chdir(_os.path.dirname(p) or old_cwd)
        g['__file__'] = p
        g['__name__'] = '__main__'
        with open(p, 'r', encoding='utf-8') as handle:
            source = handle.read()
        exec(compile(source, p, 'exec'), g, g)
        return True
    finally:
        for key, value in (('__file__', old_file), ('__name__', old_name)):
            if value is missing:
                g.pop(key, None)
            else:
                g[key] = value
        if chdir:
            _os.chdir(old_cwd)
run_script_file = run_file
)py";

// Bookkeeping runs quietly: without a set-up there is no capture to read, which is no error.
const char* const kDrainCapture =
    "if '_get_print_output' in globals():\n    _get_print_output()\n";
const char* const kReadCapture =
    "_captured = _get_print_output() if '_get_print_output' in globals() else ''\n";

QString TakeCapturedOutput()
{
    if (!OvraPythonBridge::EvalFile(QString::fromLatin1(kReadCapture)).ok)
        return QString();
    const QString text = OvraPythonBridge::ReadVariable(QStringLiteral("_captured")).toString();
    OvraPythonBridge::EvalFile(QStringLiteral("del _captured"));
    return text;
}

} // namespace

namespace PythonScriptEnv {

void SetupCommonEnvironment(const OutputCallback& output)
{
    Report(output, TrEnv("Initializing Python environment..."), QStringLiteral("info"));
    if (!OvraPythonBridge::HasMainModule()) {
        Report(output, TrEnv("[Error] Python environment not initialized"), QStringLiteral("error"));
        return;
    }
    if (!OvraPythonBridge::EvalFile(QString::fromLatin1(kCapturePrelude)).ok)
        Report(output, TrEnv("⚠ Print output capture failed"), QStringLiteral("warning"));

    // Lands in the new buffer: the first read-back shows that capture works.
    OvraPythonBridge::EvalFile(QStringLiteral("print(%1)").arg(
        PythonStringLiteral(TrEnv("[PythonScriptWidget] stdout capture is active"))));

    if (!OvraPythonBridge::EvalFile(QStringLiteral("from math import *")).ok)
        Report(output, TrEnv("⚠ Math functions import failed"), QStringLiteral("warning"));
    if (!OvraPythonBridge::EvalFile(QString::fromLatin1(kRunFilePrelude)).ok)
        Report(output, TrEnv("⚠ run_file helper setup failed"), QStringLiteral("warning"));
    OvraPythonBridge::EvalFile(
        QStringLiteral("import sys\nimport ctypes\nimport sysconfig\nimport platform\nimport ctypes.util\n"));

    const auto helpers = OvraPythonBridge::EvalFile(QString::fromUtf8(CadHelperPrelude()));
    if (!helpers.ok) {
        const QStringList lines = helpers.error.trimmed().split(QLatin1Char('\n'));
        Report(output, TrEnv("⚠ CAD commands setup failed: %1").arg(lines.last().trimmed()),
               QStringLiteral("warning"));
    }

    Report(output, TrEnv("✓ Python environment ready. Click 'Help' to see available commands."),
           QStringLiteral("success"));

    const bool selfTest = OvraPythonBridge::EvalFile(QStringLiteral("_test = 2 + 3")).ok &&
                          OvraPythonBridge::ReadVariable(QStringLiteral("_test")).isValid() &&
                          OvraPythonBridge::EvalFile(QStringLiteral("del _test")).ok;
    if (!selfTest)
        Report(output, TrEnv("⚠ Python test failed"), QStringLiteral("warning"));
    Report(output, QString(), QString());
}

bool ExecuteScript(const QString& code, QString* output, QString* error)
{
    if (!OvraPythonBridge::HasMainModule()) {
        if (error)
            *error = TrEnv("Python environment not initialized");
        return false;
    }
    OvraPythonBridge::EvalFile(QString::fromLatin1(kDrainCapture));
    const auto result = OvraPythonBridge::EvalFile(code);
    const QString captured = TakeCapturedOutput();
    if (output)
        *output = captured;
    if (!result.ok && error)
        *error = result.error;
    return result.ok;
}

QString PythonStringLiteral(const QString& text)
{
    // The recorder's literal: a recorded line and a spliced path escape alike.
    return CommandRecorder::pythonStringLiteral(text);
}

QString RunFileSource(const QString& path)
{
    return QStringLiteral("run_file(%1)").arg(PythonStringLiteral(path));
}

QString FormatOutputLine(const QString& text, const QString& kind, OutputPane pane)
{
    struct Span
    {
        const char* kind;
        const char* html;
        bool console;
        bool editor;
    };
    static const Span spans[] = {
        {"error", "<span style='color: #ff6b6b; font-weight: bold;'>%1</span>", true, true},
        {"success", "<span style='color: #51cf66;'>%1</span>", true, true},
        {"warning", "<span style='color: #ffd43b;'>%1</span>", true, true},
        {"info", "<span style='color: #74c0fc;'>%1</span>", true, true},
        {"title", "<span style='color: #ffd43b; font-weight: bold;'>%1</span>", true, true},
        {"command", "<span style='color: #4CAF50; font-weight: bold;'>%1</span>", true, false},
        {"result", "<span style='color: #ffa8a8; font-weight: bold;'>%1</span>", true, false},
        {"output", "<span style='color: #ffffff; background-color: #333; padding: 2px;'>%1</span>",
         false, true},
    };
    // A hint of several lines keeps its line breaks inside the span.
    const QString escaped = text.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>"));
    for (const Span& span : spans) {
        if (kind != QLatin1String(span.kind))
            continue;
        if (pane == OutputPane::Console ? span.console : span.editor)
            return QString::fromLatin1(span.html).arg(escaped);
        break;
    }
    return escaped;
}

} // namespace PythonScriptEnv
