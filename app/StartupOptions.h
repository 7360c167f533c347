#pragma once
// The program's command line: a start-up script, a one-shot automation action given as JSON
// (text or file) with its result, or an agent session folder; and the work the zero-delay
// start-up timer runs once the main window is up.
//
//   StartupOptions.cpp        the two records' parsers and the start-up functor
//   StartupScript.cpp         the start-up script run
//   StartupAgentPayload.cpp   reading and checking the action's payload, the refusal result
//   StartupAgentAction.cpp    running the action and writing its result
//
// GUI thread only.

#include <QString>
#include <QStringList>
#include <QVariantMap>

struct StartupScriptOptions
{
    QString scriptPath;
    bool exitAfterScript = false;
};

struct StartupAgentActionOptions
{
    QString payloadJson;
    QString payloadFile;
    // Empty: standard output.
    QString outputPath;
    QString sessionRoot;
    bool exitAfterAgentAction = false;
};

// Each parser walks the whole list (the first entry is the program) and logs its own warnings;
// an argument one parser does not know is skipped by it, a value consumed by one is still seen
// by the other. The forms without a list read QCoreApplication::arguments().
StartupScriptOptions ParseStartupScriptOptions();
StartupScriptOptions ParseStartupScriptOptions(const QStringList& arguments);
StartupAgentActionOptions ParseStartupAgentActionOptions();
StartupAgentActionOptions ParseStartupAgentActionOptions(const QStringList& arguments);

// Sessions and exit options close the window without asking.
bool SuppressSavePromptOnClose(const StartupScriptOptions& script, const StartupAgentActionOptions& agent);

// Runs the script once the event loop runs; with the exit option the loop ends with 2 (no
// file), 1 (the script failed) or 0.
void RunStartupScriptIfRequested(const StartupScriptOptions& options);
// The Python line that runs the script file at the absolute path (quoted as a JSON string,
// which Python reads as the same text whatever quotes or backslashes it holds).
QString StartupScriptCommand(const QString& absolutePath);

// Nothing with a session root; otherwise runs the payload's action, writes its result and,
// with the exit option, ends the loop with 0 when the result is "ok", else 1.
void RunStartupAgentActionIfRequested(const StartupAgentActionOptions& options);

// The largest payload file read.
constexpr qint64 kMaxStartupAgentPayloadBytes = 4 * 1024 * 1024;

// A payload read and checked, before anything runs.
struct StartupAgentActionRequest
{
    // Not empty: the payload was refused with this result.
    QVariantMap failure;
    // Empty without a failure: there is nothing to do.
    QString action;
    QVariantMap args;
};
StartupAgentActionRequest ReadStartupAgentActionPayload(const StartupAgentActionOptions& options);

// The action's result map, a refusal, or an empty map when there is nothing to do. A service
// left with a running job (a background action without the exit option) stays alive as a
// child of the application object.
QVariantMap ExecuteStartupAgentActionPayload(const StartupAgentActionOptions& options);
// The one-shot result goes to standard output: a payload was given, with neither an output
// file nor a session root.
bool StartupAgentResultGoesToStandardOutput(const StartupAgentActionOptions& options);
// When the result goes to standard output, standard output is kept for it alone: the process's
// descriptor 1 becomes a copy of standard error for the rest of the run (every library's and
// script's output goes there) and the result is written to the saved original. Call it before
// anything starts that could write (the interpreter, the kernel). True when reserved (also by
// an earlier call); false when the result has no need of it or the descriptors failed (then
// nothing changed).
bool ReserveStandardOutputForAgentResult(const StartupAgentActionOptions& options);
// The result as indented JSON (keys sorted) on standard output (empty path; the reserved one
// when there is one) or into the file.
bool EmitStartupAgentActionResult(const QVariantMap& result, const QString& outputPath);
QVariantMap MakeStartupFailureResult(const QString& code, const QString& message);

// Posted by main on a zero-delay timer: the script when neither payload option was given,
// else the agent action; never both.
struct StartupTimerLambda
{
    StartupScriptOptions scriptOptions;
    StartupAgentActionOptions agentOptions;
    void operator()() const;
};
