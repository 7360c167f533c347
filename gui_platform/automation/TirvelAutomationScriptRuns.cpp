// The script-file and example runs: a model script (a Python file defining build_and_export)
// runs through a generated runner in the Python script dialog; the result lists the shapes the
// run created and whether the requested STEP file exists.
#include "TirvelAutomationService.h"

#include "AutomationShapeStatus.h"
#include "ExampleModelRegistry.h"
#include "PythonFileManager.h"
#include "PythonScriptDialog.h"
#include "SarnTopGUIManager.h"
#include "ScriptRoots.h"
#include "ShapeLabelMgr.h"
#include "TirvelActionResult.h"
#include "TirvelArgumentCheck.h"
#include "TirvelModelScriptRunner.h"
#include "TirvelPythonLiteral.h"
#include "TirvelScriptRunParameters.h"

#include <QDir>
#include <QFileInfo>

#include <string>
#include <vector>

// Builds the Python text that the script dialog runs for one model script. It assigns the flag
// globals, clears any old build_and_export and loads the script. It then checks that the script
// defined the builder, calls it and raises on a False answer, so every failed step ends as a
// Python exception. Example: buildMode " fine ", empty stepPath and autoExport true give an
// AUTO_BUILD_MODE = 'fine' line and the call build_and_export(auto_export=True).
QString buildModelScriptRunner(const QString& scriptPath, const QString& buildMode, const QString& stepPath,
                               bool autoExport)
{
    // The Python boolean spelling of autoExport, spliced as text into the build_and_export call
    // below.
    const QString flag = autoExport ? QStringLiteral("True") : QStringLiteral("False");
    QString runner;
    runner += QStringLiteral("AUTO_RUN_ON_EXEC = False\n");
    runner += QStringLiteral("AUTO_EXPORT_ON_EXEC = False\n");
    // A blank or whitespace-only mode adds no AUTO_BUILD_MODE line at all. Otherwise the trimmed
    // mode is quoted, so a quote or backslash in it cannot end the Python string early.
    if (!buildMode.trimmed().isEmpty())
        runner += QStringLiteral("AUTO_BUILD_MODE = %1\n").arg(pythonSingleQuotedLiteral(buildMode.trimmed()));
    // The interpreter is shared: a builder left by an earlier script must not pass for this one's.
    runner += QStringLiteral("globals().pop('build_and_export', None)\n");
    // Native separators turn slashes into backslashes on Windows, and the literal doubles each
    // backslash so Python reads the path unchanged.
    runner += QStringLiteral("run_file(%1)\n").arg(pythonSingleQuotedLiteral(QDir::toNativeSeparators(scriptPath)));
    // The pop above runs first, so a builder found at this point was defined by the script just
    // loaded.
    runner += QStringLiteral("if 'build_and_export' not in globals() or not callable(build_and_export):\n");
    runner += QStringLiteral("    raise RuntimeError('build_and_export() not found after loading model script')\n");
    // One substitution pass: a path holding "%2" stays as it is.
    if (!stepPath.trimmed().isEmpty())
        runner += QStringLiteral("_tirvel_build_result = build_and_export(step_path=%1, auto_export=%2)\n")
                      .arg(pythonSingleQuotedLiteral(QDir::toNativeSeparators(stepPath.trimmed())), flag);
    else
        runner += QStringLiteral("_tirvel_build_result = build_and_export(auto_export=%1)\n").arg(flag);
    // The test is "is False", so None or any other return value counts as success; only a literal
    // False fails the run.
    runner += QStringLiteral("if _tirvel_build_result is False:\n");
    runner += QStringLiteral("    raise RuntimeError('build_and_export() returned False')\n");
    return runner;
}

namespace {

// The present shapes (hidden feature inputs left out) of the labels that bear one of the names.
std::vector<TopoDS_Shape> presentShapesNamed(const QStringList& names, std::vector<std::string>& shapeNames)
{
    // A set for the name lookup; a duplicate in names collapses into one entry.
    const QSet<QString> wanted(names.begin(), names.end());
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    std::vector<TopoDS_Shape> shapes;
    // The walk follows label order, not the order of names. A name borne by several labels yields
    // several shapes, and shapeNames grows in step, so index i of both vectors describes the same
    // label.
    for (const TDF_Label& label : labels->GetAllShapeLabes()) {
        const std::string name = labels->GetShapeNameByLabel(label);
        if (!wanted.contains(QString::fromStdString(name)))
            continue;
        const TopoDS_Shape shape = labels->GetShapeByLabel(label);
        // Null shapes and hidden feature inputs are skipped, so they never reach the export.
        if (shape.IsNull() || AutomationShapes::isHiddenFeatureInput(shape))
            continue;
        shapes.push_back(shape);
        shapeNames.push_back(name);
    }
    return shapes;
}

// Writes the shapes the run created, and only those, to the STEP (or STL) path.
bool exportCreatedShapes(const QStringList& createdNames, const QString& path)
{
    std::vector<std::string> names;
    // names is filled alongside the shapes, giving the STEP writer one name per shape.
    const std::vector<TopoDS_Shape> shapes = presentShapesNamed(createdNames, names);
    // With no present shape there is nothing to write, and the caller sees the export as failed.
    if (shapes.empty())
        return false;
    // The suffix is lowercased, so "gear.STP" and "gear.step" both select STEP.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("step") || suffix == QLatin1String("stp"))
        return PythonFileManager::ExportShapesToSTEP(shapes, names, path);
    if (suffix == QLatin1String("stl"))
        return PythonFileManager::ExportShapesToSTL(shapes, path);
    // Any other suffix writes nothing and reports failure.
    return false;
}

// Adds the registry entry's fields beside the keys of the script run. None of these key names
// occur in the run's data, so nothing the run reported is overwritten.
void addExampleKeys(QVariantMap& data, const ExampleModelEntry& entry, const QString& exampleId,
                    const QString& wrapperPath, const QString& modelPath)
{
    data.insert(QStringLiteral("example_id"), exampleId);
    data.insert(QStringLiteral("example_label"), entry.label);
    data.insert(QStringLiteral("example_script_name"), entry.example_script_name);
    data.insert(QStringLiteral("example_script_path"), wrapperPath);
    data.insert(QStringLiteral("model_script_name"), entry.model_script_name);
    data.insert(QStringLiteral("model_script_path"), modelPath);
    data.insert(QStringLiteral("builder_entry"), entry.builder_entry);
    // This is the entry's step_path text as the registry holds it. The resolved absolute path,
    // when one was used, is reported as output_step_path.
    data.insert(QStringLiteral("step_path"), entry.step_path);
    data.insert(QStringLiteral("source_pack_path"), entry.source_pack_path);
    data.insert(QStringLiteral("quality_gate"), entry.quality_gate);
    data.insert(QStringLiteral("menu_tier"), entry.menu_tier);
    data.insert(QStringLiteral("maturity"), entry.maturity);
    data.insert(QStringLiteral("primary_shape_hint"), entry.primary_shape_hint);
    data.insert(QStringLiteral("pilot_standard"), entry.pilot_standard);
    data.insert(QStringLiteral("high_fidelity_acceptance"), entry.high_fidelity_acceptance);
}

} // namespace

QVariantMap TirvelAutomationService::runScriptFileAction(const QString& action, const QVariantMap& args)
{
    TirvelScriptRuns::ScriptFileParameters parameters;
    // This is the same reader the static parameter check uses, so both refuse the same requests
    // with the same text.
    const QString refusal = TirvelScriptRuns::readScriptFile(args, parameters);
    if (!refusal.isEmpty())
        return failureResult(action, QStringLiteral("INVALID_ARGUMENT"), refusal);

    // A relative script path is resolved against the process's current directory.
    const QFileInfo script(QDir::current(), parameters.scriptPath);
    const QString scriptPath = script.absoluteFilePath();
    // isFile is also false for a directory, so a folder path is refused here.
    if (!script.isFile())
        return failureResult(action, QStringLiteral("INVALID_ARGUMENT"),
                             QStringLiteral("Requested script file does not exist."));

    if (parameters.resetDocument) {
        // completeBaseName keeps inner dots: "models/gear.v2.py" names the document "gear.v2".
        const QString name =
            parameters.documentName.isEmpty() ? script.completeBaseName() : parameters.documentName;
        // The new document is made before the script runs, so a failure here leaves the script
        // unrun.
        if (!m_fileManager->newProject(name))
            return failureResult(action, QStringLiteral("SCRIPT_EXECUTION_FAILED"),
                                 QStringLiteral("Failed to create a new document before running the script."));
    }

    QString stepPath = parameters.outputStepPath;
    // The default output lies beside the script: /m/gear.py gives /m/out/gear.step. Without auto
    // export and without a path, stepPath stays empty and the runner omits step_path.
    if (stepPath.isEmpty() && parameters.autoExport)
        stepPath = script.absoluteDir().filePath(QStringLiteral("out/%1.step").arg(script.completeBaseName()));
    if (!stepPath.isEmpty()) {
        // A relative output path is also made absolute against the current directory.
        stepPath = QFileInfo(stepPath).absoluteFilePath();
        // A folder that cannot be made shows up as a missing STEP file at the end.
        QDir().mkpath(QFileInfo(stepPath).absolutePath());
    }

    PythonScriptDialog* dialog = SarnTopGUIManager::GetInstance()->EnsurePythonScriptDialog();
    if (!dialog)
        return failureResult(action, QStringLiteral("SCRIPT_EXECUTION_FAILED"),
                             QStringLiteral("Python script dialog is not available."));

    // The snapshot is taken after any document reset and just before the run, so the comparison
    // below lists only the names this run added.
    const QSet<QString> before = AutomationShapes::snapshotShapeNames();
    const QString runner = buildModelScriptRunner(scriptPath, parameters.buildMode, stepPath, parameters.autoExport);
    // False also when the runner raised: the script's own exception, a missing build_and_export
    // or one that answered False.
    if (!dialog->runScriptSource(runner, scriptPath))
        return failureResult(action, QStringLiteral("SCRIPT_EXECUTION_FAILED"),
                             QStringLiteral("Failed to execute Python model script."));

    const QStringList created = AutomationShapes::collectNewShapeNames(before);
    // A path given with auto export off is only reported. A missing file then gives
    // output_step_exists false, not a failure.
    bool stepExists = !stepPath.isEmpty() && QFileInfo(stepPath).isFile();
    bool usedFallback = false;
    // The fallback applies only when auto export was asked for, a path is known and the script
    // left no file.
    if (parameters.autoExport && !stepPath.isEmpty() && !stepExists) {
        // Only what this run built is exported: shapes from before it are not its output.
        if (!created.isEmpty() && exportCreatedShapes(created, stepPath)) {
            // A true answer from the export is not trusted alone; the file is tested again.
            stepExists = QFileInfo(stepPath).isFile();
            // usedFallback is true only when the fallback, not the script, produced the file.
            usedFallback = stepExists;
        }
        // With no created shapes, or with an export that left no file, the run fails even though
        // the script itself succeeded.
        if (!stepExists)
            return failureResult(action, QStringLiteral("SCRIPT_EXECUTION_FAILED"),
                                 QStringLiteral("Model script finished without producing the requested STEP output."));
    }

    // build_mode is the caller's value as read, not the trimmed text given to the runner.
    const QVariantMap data{
        {QStringLiteral("script_path"), scriptPath},
        {QStringLiteral("output_step_path"), stepPath},
        {QStringLiteral("build_mode"), parameters.buildMode},
        {QStringLiteral("auto_export"), parameters.autoExport},
        {QStringLiteral("reset_document"), parameters.resetDocument},
        {QStringLiteral("created_shape_names"), created},
        {QStringLiteral("all_shape_names"), collectAllShapeNames()},
        {QStringLiteral("output_step_exists"), stepExists},
        {QStringLiteral("used_export_fallback"), usedFallback},
    };
    return TirvelActionResult::success(action, QStringLiteral("Python model script executed."), data).toVariantMap();
}

QVariantMap TirvelAutomationService::runExampleScriptAction(const QString& action, const QVariantMap& args)
{
    TirvelScriptRuns::ExampleParameters parameters;
    // The id arrives lowercased. The exact comparison below therefore matches only registry ids
    // written in lower case.
    const QString refusal = TirvelScriptRuns::readExample(args, parameters);
    if (!refusal.isEmpty())
        return failureResult(action, QStringLiteral("INVALID_ARGUMENT"), refusal);

    const ExampleModelEntry* entry = nullptr;
    // A linear search that stops at the first entry with the id.
    for (const ExampleModelEntry& candidate : exampleModelRegistry()) {
        if (candidate.id == parameters.exampleId) {
            entry = &candidate;
            break;
        }
    }
    if (!entry)
        return failureResult(action, QStringLiteral("INVALID_ARGUMENT"),
                             QStringLiteral("Unknown example_id for menu example script."));

    // Only the checked lookup finds scripts: under a script root, never outside it.
    const QString wrapperPath = locateNewDocsFile(QStringLiteral("examples/") + entry->example_script_name);
    // The wrapper is only required to exist and is reported in the result; the run itself loads
    // the model script.
    if (wrapperPath.isEmpty())
        return failureResult(action, QStringLiteral("SCRIPT_EXECUTION_FAILED"),
                             QStringLiteral("Resolved example wrapper script path was not found."));
    const QString modelPath = locateNewDocsFile(entry->model_script_name);
    if (modelPath.isEmpty())
        return failureResult(action, QStringLiteral("SCRIPT_EXECUTION_FAILED"),
                             QStringLiteral("Resolved menu model script path was not found."));

    // The run uses a copy of the caller's arguments. It drops example_id and sets script_path to
    // the model script, replacing any script_path the caller sent.
    QVariantMap fileArgs = args;
    fileArgs.remove(QStringLiteral("example_id"));
    fileArgs.insert(QStringLiteral("script_path"), modelPath);
    // Reads the caller's own arguments, not the copy. A value that reads as empty counts as
    // absent, and the entry's default fills its place.
    const auto callerText = [&args](const char* key) {
        return TirvelArgumentCheck::readString(args.value(QLatin1String(key)));
    };
    if (callerText("build_mode").isEmpty() && !entry->default_build_mode.trimmed().isEmpty())
        fileArgs.insert(QStringLiteral("build_mode"), entry->default_build_mode);
    // The entry's step_path is taken relative to the model script's folder: model /docs/gear.py
    // with "out/gear.step" gives /docs/out/gear.step.
    if (callerText("output_step_path").isEmpty() && !entry->step_path.trimmed().isEmpty())
        fileArgs.insert(QStringLiteral("output_step_path"),
                        QFileInfo(modelPath).absoluteDir().filePath(entry->step_path.trimmed()));
    // The label becomes the document name; runScriptFileAction uses it only when reset_document is
    // set.
    if (callerText("document_name").isEmpty())
        fileArgs.insert(QStringLiteral("document_name"), entry->label);

    // This is a direct call, so no second argument-table check runs on fileArgs; its refusals
    // still come from readScriptFile.
    QVariantMap result = runScriptFileAction(action, fileArgs);
    // A failure result may carry no data, which gives an empty map here, so the example keys are
    // added to failures as well.
    QVariantMap data = result.value(QStringLiteral("data")).toMap();
    addExampleKeys(data, *entry, parameters.exampleId, wrapperPath, modelPath);
    result.insert(QStringLiteral("data"), data);
    return result;
}
