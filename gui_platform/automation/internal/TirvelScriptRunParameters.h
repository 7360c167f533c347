#pragma once
// The parameters of the model-script and example runs, read from a request that passed the
// argument check. Pure: no document, no files; the handlers and the request fuzz target share
// the reading.

#include <QString>
#include <QVariantMap>

namespace TirvelScriptRuns {

// "script.run_file".
struct ScriptFileParameters
{
    QString scriptPath;     // trimmed, as given (made absolute by the handler)
    QString outputStepPath; // trimmed; empty lets auto-export choose "out/<base>.step"
    QString buildMode;      // trimmed; empty writes no AUTO_BUILD_MODE line
    bool autoExport = true;
    bool resetDocument = false;
    QString documentName; // trimmed; only with resetDocument
};

// "script.run_example": the identifier, trimmed and lower-cased; the other keys are those of
// the script-file run and reach it through a copy of the arguments.
struct ExampleParameters
{
    QString exampleId;
};

// The refusal text ("Missing required argument: script_path"), empty when read.
QString readScriptFile(const QVariantMap& args, ScriptFileParameters& out);
// The refusal text ("Missing required argument: example_id"), empty when read.
QString readExample(const QVariantMap& args, ExampleParameters& out);

} // namespace TirvelScriptRuns
