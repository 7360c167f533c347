// The parameter reading of the script-file and example runs (their keys stand in the script table).
#include "TirvelParameterReaders.h"
#include "TirvelScriptRunParameters.h"

#include "TirvelArgumentCheck.h"

namespace TirvelScriptRuns {

QString readScriptFile(const QVariantMap& args, ScriptFileParameters& out)
{
    // out is reset first, so no field from an earlier request survives a refusal.
    out = ScriptFileParameters();
    // script_path is the only required key; every other key may be absent.
    out.scriptPath = TirvelArgumentCheck::readString(args, "script_path");
    if (out.scriptPath.isEmpty())
        return QStringLiteral("Missing required argument: script_path");
    out.outputStepPath = TirvelArgumentCheck::readString(args, "output_step_path");
    out.buildMode = TirvelArgumentCheck::readString(args, "build_mode");
    // Exporting is what a model run is for: only an explicit false turns it off.
    if (args.contains(QStringLiteral("auto_export")))
        out.autoExport = TirvelArgumentCheck::readBoolean(args.value(QStringLiteral("auto_export")));
    // reset_document is read whether or not the key is present.
    out.resetDocument = TirvelArgumentCheck::readBoolean(args.value(QStringLiteral("reset_document")));
    out.documentName = TirvelArgumentCheck::readString(args, "document_name");
    // An empty text means the request was accepted.
    return QString();
}

QString readExample(const QVariantMap& args, ExampleParameters& out)
{
    out = ExampleParameters();
    // Lowercasing makes the id case-insensitive on the caller's side.
    out.exampleId = TirvelArgumentCheck::readString(args, "example_id").toLower();
    if (out.exampleId.isEmpty())
        return QStringLiteral("Missing required argument: example_id");
    return QString();
}

} // namespace TirvelScriptRuns

// Reads into a parameter object that is thrown away; only the refusal text matters. An action
// other than these two has nothing to refuse.
QString TirvelParameterReaders::scriptRuns(const QString& action, const QVariantMap& args)
{
    if (action == QLatin1String("script.run_file")) {
        TirvelScriptRuns::ScriptFileParameters parameters;
        return TirvelScriptRuns::readScriptFile(args, parameters);
    }
    if (action == QLatin1String("script.run_example")) {
        TirvelScriptRuns::ExampleParameters parameters;
        return TirvelScriptRuns::readExample(args, parameters);
    }
    return QString();
}
