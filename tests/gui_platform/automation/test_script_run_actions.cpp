// Model-script and example runs through the service, with the real interpreter and the script
// dialog made without a main window: a clean run, a run that leaves the export to the service,
// one that builds nothing, one that raises, paths and build modes holding quotes and Python
// code, the runner text itself, and examples found under a temporary TIRVEL_ROOT.
#include "AutomationTestSupport.h"

#include "OvraPythonBridge.h"
#include "OvraTestSupport.h"
#include "PythonCommandManager.h"
#include "PythonModuleManager.h"
#include "PythonScriptDialog.h"
#include "SarnTopGUIManager.h"
#include "TirvelAutomationService.h"
#include "TirvelModelScriptRunner.h"
#include "TirvelScriptRunParameters.h"
#include "scripting/ScriptingTestSupport.h"

#include <IFSelect_ReturnStatus.hxx>
#include <STEPControl_Reader.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopExp_Explorer.hxx>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace test_script_run_actions_cpp {

using namespace automation_test;

namespace {

// What every model script of these tests records of its call, in the main module.
const char* const kModelHead = R"py(LOADED_FROM = __file__
def build_and_export(step_path=None, auto_export=True):
    global RECEIVED_STEP, RECEIVED_EXPORT, RECEIVED_MODE
    RECEIVED_STEP = step_path
    RECEIVED_EXPORT = auto_export
    RECEIVED_MODE = globals().get('AUTO_BUILD_MODE')
)py";

const char* const kBuildsAndExports = "    CAD.createBox('ModelBox', 10, 20, 30)\n"
                                      "    if auto_export and step_path:\n"
                                      "        File.exportGeometry(step_path)\n"
                                      "    return True\n";
const char* const kBuildsOnly = "    CAD.createBox('ModelBox', 10, 20, 30)\n";
const char* const kBuildsNothing = "    pass\n";

// Fixture shared by the model-script runs and, through the subclass below, by the example runs.
// Each test starts with the root variables cleared, the scripting state started and an interpreter
// holding the program's modules.
class AutomationScriptRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Cleared so no root from the surrounding environment steers a run. The example fixture
        // sets TIRVEL_ROOT itself, after this base SetUp has run.
        for (const char* name : {"TIRVEL_ROOT", "TIRVEL_SOURCE_ROOT", "TALMERIC_ROOT"})
            ::unsetenv(name);
        scripting_test::StartScripting();
        // What the program's console sets up: the interpreter with "CAD" and "File".
        ASSERT_TRUE(OvraPythonBridge::Initialize());
        // Kept as a member so the modules stay alive for the whole test and not just for SetUp.
        m_modules = std::make_unique<PythonModuleManager>();
        m_modules->initializeModules();
    }

    // Absolute path inside the case folder. Service results are compared against these paths,
    // because relative script paths resolve against that folder.
    static QString inCase(const QString& name)
    {
        return QDir(QString::fromStdString(ovra_test::CaseFolder())).filePath(name);
    }

    // Writes a file and returns its absolute path. A relative path lands in the case folder and an
    // absolute one is kept as given. Parent folders are created first. EXPECT rather than ASSERT
    // lets the caller carry on and report every failure.
    static QString put(const QString& path, const QByteArray& content)
    {
        // Absolute paths pass through untouched, so the fixtures can also write into the temporary
        // root and overwrite a model in place.
        const QString absolute = QFileInfo(path).isAbsolute() ? path : inCase(path);
        EXPECT_TRUE(QDir().mkpath(QFileInfo(absolute).absolutePath()));
        QFile file(absolute);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return absolute;
    }

    // The bodies are indented four spaces, so appending them to kModelHead makes them the rest of
    // build_and_export.
    static QString putModel(const QString& path, const char* body) { return put(path, QByteArray(kModelHead) + body); }

    // Builds the arguments through the JSON encoder. Values holding quotes, backslashes or
    // newlines then arrive escaped correctly, which a hand-written literal would make easy to get
    // wrong.
    static QString json(const QJsonObject& args)
    {
        return QString::fromUtf8(QJsonDocument(args).toJson(QJsonDocument::Compact));
    }

    // A result without "data" gives an empty object, so contains() checks on failed calls read
    // false instead of crashing.
    static QJsonObject dataOf(const QJsonObject& result) { return result.value("data").toObject(); }

    // The tests treat an invalid QVariant as a variable that was never set or was None. For
    // example, RECEIVED_MODE reads invalid when the runner emitted no AUTO_BUILD_MODE.
    static QVariant python(const char* name) { return OvraPythonBridge::ReadVariable(QString::fromLatin1(name)); }

    // The solids a plain STEP reader finds in the file; -1 when it cannot read it.
    static int solidsInStep(const QString& path)
    {
        STEPControl_Reader reader;
        // A read that does not finish, or that transfers no root, counts as unreadable. -1 then
        // keeps a missing file apart from a file with no solids.
        if (reader.ReadFile(path.toUtf8().constData()) != IFSelect_RetDone || reader.TransferRoots() == 0)
            return -1;
        int count = 0;
        // OneShape joins every transferred root into one shape, so the count covers all solids in
        // the file. With one box exported, the count is 1.
        for (TopExp_Explorer it(reader.OneShape(), TopAbs_SOLID); it.More(); it.Next())
            ++count;
        return count;
    }

    std::unique_ptr<PythonModuleManager> m_modules;
};

} // namespace

// The script exports the file itself, so the service must report it without using its own fallback
// export.
TEST_F(AutomationScriptRunTest, ACleanRunExportsWhereTheScriptWasAskedTo)
{
    TirvelAutomationService service;
    // The returned absolute path is the value the service is expected to echo back as script_path.
    const QString script = putModel("models/model.py", kBuildsAndExports);
    // Relative to the process's folder, which is the case's.
    const QJsonObject result = Call(service, "script.run_file", R"({"script_path": " models/model.py "})");
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    EXPECT_EQ(result.value("message").toString(), "Python model script executed.");
    const QJsonObject data = dataOf(result);
    // The nine keys a plain file run returns; the example run adds its own on top of these.
    EXPECT_EQ(data.keys().size(), 9);
    EXPECT_EQ(data.value("script_path").toString(), script);
    // No output path was asked for, so the default is an out folder beside the script named after
    // it: models/model.py gives models/out/model.step.
    const QString step = inCase("models/out/model.step");
    EXPECT_EQ(data.value("output_step_path").toString(), step);
    // No build mode was given, so an empty string is reported.
    EXPECT_EQ(data.value("build_mode").toString(), "");
    EXPECT_TRUE(data.value("auto_export").toBool());
    EXPECT_FALSE(data.value("reset_document").toBool());
    EXPECT_EQ(data.value("created_shape_names").toArray(), QJsonArray({"ModelBox"}));
    EXPECT_EQ(data.value("all_shape_names").toArray(), QJsonArray({"ModelBox"}));
    EXPECT_TRUE(data.value("output_step_exists").toBool());
    // False because the script wrote the file itself; the fallback is only for scripts that leave
    // the export undone.
    EXPECT_FALSE(data.value("used_export_fallback").toBool());

    // The script ran as itself and was handed the absolute STEP path.
    EXPECT_EQ(python("LOADED_FROM").toString(), script);
    EXPECT_EQ(python("RECEIVED_STEP").toString(), step);
    EXPECT_TRUE(python("RECEIVED_EXPORT").toBool());
    // With an empty mode the runner writes no AUTO_BUILD_MODE line, so globals().get returns None.
    EXPECT_FALSE(python("RECEIVED_MODE").isValid());
    // One box was built, so the STEP file must hold exactly one solid.
    EXPECT_EQ(solidsInStep(step), 1);
    // The dialog the run used, made without a main window.
    EXPECT_NE(SarnTopGUIManager::GetInstance()->EnsurePythonScriptDialog(), nullptr);
    // Making the dialog must not create a main window; the run stays headless.
    EXPECT_EQ(SarnTopGUIManager::GetInstance()->GetMainWin(), nullptr);
}

TEST_F(AutomationScriptRunTest, WithoutAutoExportNoStepPathIsNeeded)
{
    TirvelAutomationService service;
    putModel("model.py", kBuildsOnly);
    const QJsonObject result =
        Call(service, "script.run_file", R"({"script_path": "model.py", "auto_export": "FALSE", "build_mode": " "})");
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    const QJsonObject data = dataOf(result);
    // With auto_export off, no default output path is worked out at all.
    EXPECT_EQ(data.value("output_step_path").toString(), "");
    EXPECT_FALSE(data.value("output_step_exists").toBool());
    EXPECT_FALSE(data.value("used_export_fallback").toBool());
    EXPECT_FALSE(data.value("auto_export").toBool());
    EXPECT_EQ(data.value("created_shape_names").toArray(), QJsonArray({"ModelBox"}));
    // No path means the runner leaves out the step_path argument, so the script's default None
    // applies.
    EXPECT_FALSE(python("RECEIVED_STEP").isValid());
    EXPECT_FALSE(python("RECEIVED_EXPORT").toBool());
    EXPECT_FALSE(python("RECEIVED_MODE").isValid());
    // No out folder was made beside the script, because no output was wanted.
    EXPECT_FALSE(QFileInfo::exists(inCase("out")));
}

// The script builds but never exports, so the service writes the STEP file. The shape that existed
// before the run must stay out of it.
TEST_F(AutomationScriptRunTest, TheFallbackExportsOnlyWhatTheRunBuilt)
{
    TirvelAutomationService service;
    // A shape present before the run; the box the script adds goes somewhere else.
    scripting_test::AddNamedBox("Old", 5.0, 100.0, 0.0, 0.0);
    putModel("model.py", kBuildsOnly);
    const QJsonObject result = Call(service, "script.run_file",
                                    R"({"script_path": "model.py", "output_step_path": "exports/part.STEP"})");
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    const QJsonObject data = dataOf(result);
    const QString step = inCase("exports/part.STEP");
    EXPECT_EQ(data.value("output_step_path").toString(), step);
    EXPECT_TRUE(data.value("output_step_exists").toBool());
    // Set because the script returned without writing the file and the service exported in its
    // place.
    EXPECT_TRUE(data.value("used_export_fallback").toBool());
    EXPECT_EQ(data.value("created_shape_names").toArray(), QJsonArray({"ModelBox"}));
    // The whole document, Old included, while created_shape_names holds only what this run added.
    EXPECT_EQ(data.value("all_shape_names").toArray(), QJsonArray({"ModelBox", "Old"}));
    // The shape from before the run is not passed off as its output.
    EXPECT_EQ(solidsInStep(step), 1);
}

TEST_F(AutomationScriptRunTest, ARunThatBuiltNothingFailsAlthoughTheDocumentHoldsShapes)
{
    TirvelAutomationService service;
    scripting_test::AddNamedBox("Old");
    putModel("model.py", kBuildsNothing);
    const QJsonObject result = Call(service, "script.run_file", R"({"script_path": "model.py"})");
    // Nothing new was built and nothing was exported. Old sitting in the document does not satisfy
    // the run.
    EXPECT_EQ(result.value("code").toString(), "SCRIPT_EXECUTION_FAILED");
    EXPECT_EQ(result.value("message").toString(), "Model script finished without producing the requested STEP output.");
    EXPECT_FALSE(QFileInfo::exists(inCase("out/model.step")));
    // The folder was made before the run.
    EXPECT_TRUE(QFileInfo(inCase("out")).isDir());
    // The document is left as it was, with no shape added by the run.
    EXPECT_EQ(scripting_test::ShapeNames(), QStringList({"Old"}));
}

TEST_F(AutomationScriptRunTest, AnExceptionInTheRunFailsIt)
{
    // One script text per way a run can go wrong, each named so a failing expectation shows which
    // case it was.
    struct Case
    {
        const char* name;
        QByteArray text;
    };
    // A raise after a shape was made, an explicit False, no builder, a builder that is not
    // callable, a syntax error, and sys.exit(0). Even a zero exit status counts as failure.
    const Case cases[] = {
        {"raises", QByteArray(kModelHead) + "    CAD.createBox('Half', 1, 1, 1)\n    raise ValueError('broken')\n"},
        {"returns_false", QByteArray(kModelHead) + kBuildsOnly + "    return False\n"},
        {"no_builder", "x = 1\n"},
        {"not_callable", "build_and_export = 3\n"},
        {"syntax", "def build_and_export(:\n"},
        {"exits", "import sys\nsys.exit(0)\n"},
    };
    // A fresh service each time, so no state from an earlier failed case can affect the next one.
    for (const Case& c : cases) {
        TirvelAutomationService service;
        put(QStringLiteral("%1.py").arg(c.name), c.text);
        const QJsonObject result =
            Call(service, "script.run_file", QStringLiteral(R"({"script_path": "%1.py"})").arg(c.name));
        EXPECT_EQ(result.value("code").toString(), "SCRIPT_EXECUTION_FAILED") << c.name;
        EXPECT_EQ(result.value("message").toString(), "Failed to execute Python model script.") << c.name;
        // The fallback did not run: shapes a failed run left behind are not exported.
        EXPECT_FALSE(QFileInfo::exists(inCase(QStringLiteral("out/%1.step").arg(c.name)))) << c.name;
    }
    // The interpreter is still usable afterwards.
    TirvelAutomationService service;
    // After six failed runs, including one that called sys.exit, a good script must still run and
    // succeed.
    putModel("good.py", kBuildsAndExports);
    EXPECT_TRUE(Call(service, "script.run_file", R"({"script_path": "good.py"})").value("ok").toBool());
}

// All runs share one main module, so a builder left by an earlier script must not be taken for the
// next script's own.
TEST_F(AutomationScriptRunTest, TheBuilderOfAnEarlierScriptIsNotCalled)
{
    TirvelAutomationService service;
    putModel("first.py", kBuildsAndExports);
    // This first run leaves build_and_export defined in the shared globals.
    ASSERT_TRUE(Call(service, "script.run_file", R"({"script_path": "first.py"})").value("ok").toBool());
    // The second file defines no builder; the first one's is still in the shared main module.
    put("second.py", "x = 1\n");
    // The runner pops build_and_export before run_file. Without that, the first script's builder
    // would run again here and succeed.
    const QJsonObject result = Call(service, "script.run_file", R"({"script_path": "second.py"})");
    EXPECT_EQ(result.value("code").toString(), "SCRIPT_EXECUTION_FAILED");
    EXPECT_EQ(result.value("message").toString(), "Failed to execute Python model script.");
    EXPECT_FALSE(QFileInfo::exists(inCase("out/second.step")));
    // Only the first run's box is in the document; the second run built nothing.
    EXPECT_EQ(scripting_test::ShapeNames(), QStringList({"ModelBox"}));
}

// Every value the service puts into the runner text must reach Python as a literal string and
// never run as code.
TEST_F(AutomationScriptRunTest, PathsAndModesHoldingQuotesAndCodeStayText)
{
    TirvelAutomationService service;
    // A folder name holding an apostrophe, double quotes, a %2 placeholder, a backslash, Python
    // statements, a newline and a comment sign.
    const QString trap = QStringLiteral("it's \"odd\" %2 \\ '); open('PWNED', 'w'); ('\n#");
    const QString script = putModel(trap + "/model.py", kBuildsAndExports);
    // The output path repeats the trick with its own planted open() call inside a quoted section.
    const QString step = inCase(trap + "/out/r'); open('PWNED2', 'w'); ('.step");
    // The trailing backslash would escape the closing quote if it were not doubled in the runner
    // text.
    const QString mode = QStringLiteral("fast'); open('PWNED3', 'w'); ('\\");
    const QJsonObject result = Call(service, "script.run_file",
                                    json({{"script_path", script}, {"output_step_path", step}, {"build_mode", mode}}));
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    // Each value reaches the script exactly as sent, in the path it loaded from, its step_path and
    // AUTO_BUILD_MODE.
    EXPECT_EQ(python("LOADED_FROM").toString(), script);
    EXPECT_EQ(python("RECEIVED_STEP").toString(), step);
    EXPECT_EQ(python("RECEIVED_MODE").toString(), mode);
    EXPECT_EQ(dataOf(result).value("build_mode").toString(), mode);
    EXPECT_TRUE(dataOf(result).value("output_step_exists").toBool());
    EXPECT_TRUE(QFileInfo(step).isFile());
    // Any planted open() that ran would have created its file in the working folder or in the trap
    // folder, so all six must be absent.
    for (const char* planted : {"PWNED", "PWNED2", "PWNED3"}) {
        EXPECT_FALSE(QFileInfo::exists(inCase(planted))) << planted;
        EXPECT_FALSE(QFileInfo::exists(inCase(trap + "/" + planted))) << planted;
    }
}

// Every case is refused before any script runs or any reset happens.
TEST_F(AutomationScriptRunTest, RefusalsBeforeTheRun)
{
    TirvelAutomationService service;
    // If a refused call had reset the document anyway, this shape would be gone.
    scripting_test::AddNamedBox("Kept");
    // A directory whose name looks like a script, so the existence check has to reject folders as
    // well.
    QDir().mkpath(inCase("folder.py"));
    struct Case
    {
        QString args;
        const char* code;
        const char* message;
    };
    // m.py never exists, yet the type errors below are reported instead of "does not exist". So
    // argument types are checked before the file. step_path is the script's own parameter name,
    // not an argument the action accepts.
    const Case cases[] = {
        {"{}", "INVALID_ARGUMENT", "Missing required argument: script_path"},
        {R"({"script_path": "  "})", "INVALID_ARGUMENT", "Missing required argument: script_path"},
        {R"({"script_path": "absent.py"})", "INVALID_ARGUMENT", "Requested script file does not exist."},
        {R"({"script_path": "folder.py"})", "INVALID_ARGUMENT", "Requested script file does not exist."},
        {R"({"script_path": "m.py", "auto_export": "maybe"})", "INVALID_ARGUMENT",
         "arguments.auto_export has wrong type. Expected boolean."},
        {R"({"script_path": "m.py", "reset_document": true, "document_name": ["x"]})", "INVALID_ARGUMENT",
         "arguments.document_name has wrong type. Expected string."},
        {R"({"script_path": "m.py", "step_path": "x.step"})", "INVALID_ARGUMENT", "Unexpected argument: step_path"},
    };
    for (const Case& c : cases) {
        const QJsonObject result = Call(service, "script.run_file", c.args);
        EXPECT_EQ(result.value("code").toString(), c.code) << c.args.toStdString();
        EXPECT_EQ(result.value("message").toString(), c.message) << c.args.toStdString();
    }
    // A refused reset leaves the document as it was.
    EXPECT_EQ(scripting_test::ShapeNames(), QStringList({"Kept"}));
}

// With reset_document, the new document is created before the script runs, so earlier shapes are
// not part of its result.
TEST_F(AutomationScriptRunTest, AResetStartsANewDocumentFirst)
{
    TirvelAutomationService service;
    scripting_test::AddNamedBox("Old");
    putModel("model.py", kBuildsAndExports);
    const QJsonObject result =
        Call(service, "script.run_file", R"({"script_path": "model.py", "reset_document": true, "document_name": "Fresh"})");
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    EXPECT_TRUE(dataOf(result).value("reset_document").toBool());
    // Old was dropped by the reset, so the run's document holds only the box.
    EXPECT_EQ(dataOf(result).value("all_shape_names").toArray(), QJsonArray({"ModelBox"}));
    EXPECT_EQ(scripting_test::ShapeNames(), QStringList({"ModelBox"}));
}

// A program without a main window (the session server, a headless client) has nobody who set up
// the console: the run itself must start the interpreter and publish the scripting objects.
TEST(AutomationHeadlessScriptRun, AModelScriptFindsTheScriptingObjectsWithoutAMainWindow)
{
    // Same environment clearing as the fixture, but without its interpreter setup. Here the run
    // itself has to start everything.
    for (const char* name : {"TIRVEL_ROOT", "TIRVEL_SOURCE_ROOT", "TALMERIC_ROOT"})
        ::unsetenv(name);
    scripting_test::StartScripting();
    // Preconditions: no main window and no module manager, so the run cannot rely on either having
    // been set up already.
    ASSERT_EQ(SarnTopGUIManager::GetInstance()->GetMainWin(), nullptr);
    ASSERT_EQ(SarnTopGUIManager::GetInstance()->GetPythonModuleManager(), nullptr);

    const QString folder = QString::fromStdString(ovra_test::CaseFolder());
    const QString script = QDir(folder).filePath(QStringLiteral("model.py"));
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Records which of the four scripting names are visible in globals. It returns the export's
    // result, so a False from exportGeometry would fail the run through the runner's check.
    file.write("def build_and_export(step_path=None, auto_export=True):\n"
               "    global SEEN\n"
               "    SEEN = ','.join(n for n in ('CAD', 'File', 'Sim', 'ModuleManager') if n in globals())\n"
               "    CAD.createBox('HeadlessBox', 10, 20, 30)\n"
               "    return File.exportGeometry(step_path)\n");
    file.close();

    TirvelAutomationService service;
    const QJsonObject result = Call(service, "script.run_file", R"({"script_path": "model.py"})");
    ASSERT_TRUE(result.value("ok").toBool()) << QJsonDocument(result).toJson().toStdString();
    const QJsonObject data = result.value("data").toObject();
    EXPECT_EQ(data.value("created_shape_names").toArray(), QJsonArray({"HeadlessBox"}));
    EXPECT_TRUE(data.value("output_step_exists").toBool());
    // The script exported on its own, so no fallback was needed.
    EXPECT_FALSE(data.value("used_export_fallback").toBool());
    // All four names were published into the main module by the run itself.
    EXPECT_EQ(OvraPythonBridge::ReadVariable(QStringLiteral("SEEN")).toString(), "CAD,File,Sim,ModuleManager");
    // The run created the module manager it needed and still made no main window.
    EXPECT_NE(SarnTopGUIManager::GetInstance()->GetPythonModuleManager(), nullptr);
    EXPECT_EQ(SarnTopGUIManager::GetInstance()->GetMainWin(), nullptr);

    // A second run keeps the same objects bound.
    const QJsonObject again = Call(service, "script.run_file", R"({"script_path": "model.py", "reset_document": true})");
    ASSERT_TRUE(again.value("ok").toBool()) << QJsonDocument(again).toJson().toStdString();
    EXPECT_EQ(again.value("data").toObject().value("created_shape_names").toArray(), QJsonArray({"HeadlessBox"}));
}

TEST(AutomationScriptRunner, TheRunnerTextLineByLine)
{
    // The mode " fast " is trimmed to 'fast'. Both AUTO_*_ON_EXEC flags are set to False before
    // run_file, and the old builder is popped before the file is loaded.
    EXPECT_EQ(buildModelScriptRunner("/m/model.py", " fast ", "/o/x.step", true),
              "AUTO_RUN_ON_EXEC = False\n"
              "AUTO_EXPORT_ON_EXEC = False\n"
              "AUTO_BUILD_MODE = 'fast'\n"
              "globals().pop('build_and_export', None)\n"
              "run_file('/m/model.py')\n"
              "if 'build_and_export' not in globals() or not callable(build_and_export):\n"
              "    raise RuntimeError('build_and_export() not found after loading model script')\n"
              "_tirvel_build_result = build_and_export(step_path='/o/x.step', auto_export=True)\n"
              "if _tirvel_build_result is False:\n"
              "    raise RuntimeError('build_and_export() returned False')\n");
    // A blank mode drops the AUTO_BUILD_MODE line, and a blank step path drops the step_path
    // argument. In the script path, the apostrophe becomes \' and the backslash is doubled. %1
    // stays literal, so no placeholder substitution touches it.
    EXPECT_EQ(buildModelScriptRunner("/m/it's\\%1.py", "  ", " ", false),
              "AUTO_RUN_ON_EXEC = False\n"
              "AUTO_EXPORT_ON_EXEC = False\n"
              "globals().pop('build_and_export', None)\n"
              "run_file('/m/it\\'s\\\\%1.py')\n"
              "if 'build_and_export' not in globals() or not callable(build_and_export):\n"
              "    raise RuntimeError('build_and_export() not found after loading model script')\n"
              "_tirvel_build_result = build_and_export(auto_export=False)\n"
              "if _tirvel_build_result is False:\n"
              "    raise RuntimeError('build_and_export() returned False')\n");
    // A newline inside the mode becomes the two-character escape \n, so the assignment stays on
    // one line.
    EXPECT_TRUE(buildModelScriptRunner("/m.py", "a'b\nc", "/o/%2'.step", true)
                    .contains("AUTO_BUILD_MODE = 'a\\'b\\nc'\n"));
    // The %2 in the step path stays as written and its apostrophe is escaped.
    EXPECT_TRUE(buildModelScriptRunner("/m.py", "", "/o/%2'.step", true)
                    .contains("build_and_export(step_path='/o/%2\\'.step', auto_export=True)\n"));
}

// The readers return an empty string on success and the refusal message otherwise, filling the
// parameter struct as they go.
TEST(AutomationScriptRunParameters, ReadingAndDefaults)
{
    TirvelScriptRuns::ScriptFileParameters file;
    // The script path is trimmed; auto_export defaults to true and reset_document to false.
    EXPECT_EQ(TirvelScriptRuns::readScriptFile({{"script_path", " m.py "}}, file), "");
    EXPECT_EQ(file.scriptPath, "m.py");
    EXPECT_TRUE(file.autoExport);
    EXPECT_FALSE(file.resetDocument);
    // 0 reads as false and "TRUE" as true. A number as build_mode becomes its text "2". The
    // document name and output path are trimmed.
    EXPECT_EQ(TirvelScriptRuns::readScriptFile({{"script_path", "m.py"},
                                                {"auto_export", 0},
                                                {"reset_document", "TRUE"},
                                                {"build_mode", 2},
                                                {"document_name", " D "},
                                                {"output_step_path", " o.step "}},
                                               file),
              "");
    EXPECT_FALSE(file.autoExport);
    EXPECT_TRUE(file.resetDocument);
    EXPECT_EQ(file.buildMode, "2");
    EXPECT_EQ(file.documentName, "D");
    EXPECT_EQ(file.outputStepPath, "o.step");
    // Without script_path, the message the service reports is returned unchanged.
    EXPECT_EQ(TirvelScriptRuns::readScriptFile({}, file), "Missing required argument: script_path");

    TirvelScriptRuns::ExampleParameters example;
    // The example id is trimmed and lower-cased before use.
    EXPECT_EQ(TirvelScriptRuns::readExample({{"example_id", "  GeAr "}}, example), "");
    EXPECT_EQ(example.exampleId, "gear");
    EXPECT_EQ(TirvelScriptRuns::readExample({{"example_id", " "}}, example), "Missing required argument: example_id");
    // The service picks the reader by action name and returns the same message.
    EXPECT_EQ(TirvelAutomationService::readActionParameters("script.run_example", {}),
              "Missing required argument: example_id");
}

namespace {

// A registry of three examples under a temporary root: "gear" with both scripts, "cam" whose
// wrapper is missing, "shaft" whose model is missing, and "Upper", whose capital id no
// request can reach.
class AutomationExampleRunTest : public AutomationScriptRunTest
{
protected:
    // Builds the registry, the wrapper and the model under a temporary root, then points
    // TIRVEL_ROOT at it.
    void SetUp() override
    {
        // The base SetUp runs first because it clears TIRVEL_ROOT; setting the variable before
        // that would lose it.
        AutomationScriptRunTest::SetUp();
        m_root = inCase("root");
        // Only gear has both of its files. example_cam.py is never written, so cam has no wrapper,
        // and shaft.py is never written, so shaft has no model.
        put(m_root + "/NewDocs/example_model_registry.json", R"({"examples": [
            {"id": "gear", "label": "Gear Demo", "example_script_name": "example_gear.py",
             "model_script_name": "models/gear.py", "builder_entry": "build_gear",
             "default_build_mode": "fine", "step_path": "out/gear_demo.step", "source_pack_path": "packs/gear",
             "menu_tier": "core", "maturity": "stable", "primary_shape_hint": "solid", "pilot_standard": true,
             "quality_gate": {"thickness": {"min_thickness": 0.5}}, "high_fidelity_acceptance": {"enabled": true}},
            {"id": "cam", "label": "Cam", "example_script_name": "example_cam.py", "model_script_name": "models/gear.py"},
            {"id": "shaft", "label": "Shaft", "example_script_name": "example_gear.py", "model_script_name": "shaft.py"},
            {"id": "Upper", "label": "Upper", "example_script_name": "example_gear.py", "model_script_name": "models/gear.py"}]})");
        // The wrapper is only located, never run: it would fail the case if it were.
        put(m_root + "/NewDocs/examples/example_gear.py", "raise SystemExit('the wrapper must not run')\n");
        // Model names resolve under NewDocs while wrappers resolve under NewDocs/examples, as the
        // expected paths in the tests below show.
        m_model = putModel(m_root + "/NewDocs/models/gear.py", kBuildsAndExports);
        ::setenv("TIRVEL_ROOT", m_root.toUtf8().constData(), 1);
    }

    // The temporary root that TIRVEL_ROOT points to for every example test.
    QString m_root;
    // Absolute path of the gear model, which tests overwrite to make the run fail.
    QString m_model;
};

} // namespace

TEST_F(AutomationExampleRunTest, TheExampleRunsItsModelWithTheEntrysDefaults)
{
    TirvelAutomationService service;
    // "  GEAR " is trimmed and lower-cased before lookup, so it finds the gear entry.
    const QJsonObject result = Call(service, "script.run_example", R"({"example_id": "  GEAR "})");
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    EXPECT_EQ(result.value("action").toString(), "script.run_example");
    EXPECT_EQ(result.value("message").toString(), "Python model script executed.");
    const QJsonObject data = dataOf(result);
    // The nine run keys plus fifteen keys copied or resolved from the registry entry.
    EXPECT_EQ(data.keys().size(), 9 + 15);
    // Compared in canonical form because the service reports the resolved model path that way.
    const QString model = QFileInfo(m_model).canonicalFilePath();
    // The entry's relative step_path is taken from the model's folder: NewDocs/models plus
    // out/gear_demo.step.
    const QString step = QFileInfo(model).absoluteDir().filePath("out/gear_demo.step");
    EXPECT_EQ(data.value("script_path").toString(), model);
    EXPECT_EQ(data.value("output_step_path").toString(), step);
    // The entry's default_build_mode is used because the request gave none.
    EXPECT_EQ(data.value("build_mode").toString(), "fine");
    EXPECT_TRUE(data.value("output_step_exists").toBool());
    EXPECT_EQ(python("RECEIVED_MODE").toString(), "fine");
    EXPECT_EQ(python("RECEIVED_STEP").toString(), step);

    EXPECT_EQ(data.value("example_id").toString(), "gear");
    EXPECT_EQ(data.value("example_label").toString(), "Gear Demo");
    EXPECT_EQ(data.value("example_script_name").toString(), "example_gear.py");
    EXPECT_EQ(data.value("example_script_path").toString(),
              QFileInfo(m_root + "/NewDocs/examples/example_gear.py").canonicalFilePath());
    EXPECT_EQ(data.value("model_script_name").toString(), "models/gear.py");
    EXPECT_EQ(data.value("model_script_path").toString(), model);
    EXPECT_EQ(data.value("builder_entry").toString(), "build_gear");
    EXPECT_EQ(data.value("step_path").toString(), "out/gear_demo.step");
    EXPECT_EQ(data.value("source_pack_path").toString(), "packs/gear");
    EXPECT_EQ(data.value("menu_tier").toString(), "core");
    EXPECT_EQ(data.value("maturity").toString(), "stable");
    EXPECT_EQ(data.value("primary_shape_hint").toString(), "solid");
    EXPECT_TRUE(data.value("pilot_standard").toBool());
    // Nested objects from the entry are passed through whole.
    EXPECT_EQ(data.value("quality_gate").toObject().value("thickness").toObject().value("min_thickness").toDouble(),
              0.5);
    EXPECT_TRUE(data.value("high_fidelity_acceptance").toObject().value("enabled").toBool());
}

TEST_F(AutomationExampleRunTest, TheCallersOwnValuesWin)
{
    TirvelAutomationService service;
    scripting_test::AddNamedBox("Old");
    const QString step = inCase("mine/gear.step");
    const QJsonObject result = Call(service, "script.run_example",
                                    json({{"example_id", "gear"},
                                          {"output_step_path", step},
                                          {"build_mode", "draft"},
                                          {"reset_document", true}}));
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    const QJsonObject data = dataOf(result);
    EXPECT_EQ(data.value("output_step_path").toString(), step);
    EXPECT_EQ(data.value("build_mode").toString(), "draft");
    EXPECT_TRUE(QFileInfo(step).isFile());
    // The entry's default output file was not written, so only the caller's path was used.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(m_model).absoluteDir().filePath("out/gear_demo.step")));
    // The reset removed Old before the model ran.
    EXPECT_EQ(scripting_test::ShapeNames(), QStringList({"ModelBox"}));
}

TEST_F(AutomationExampleRunTest, FailuresOfTheLookupAndOfTheRun)
{
    TirvelAutomationService service;
    struct Case
    {
        const char* args;
        const char* code;
        const char* message;
    };
    // Upper cannot be reached because ids are lower-cased before lookup. cam and shaft are found
    // but their files are missing, so they fail as execution errors, not argument errors.
    // script_path is not an argument of this action.
    const Case cases[] = {
        {"{}", "INVALID_ARGUMENT", "Missing required argument: example_id"},
        {R"({"example_id": " "})", "INVALID_ARGUMENT", "Missing required argument: example_id"},
        {R"({"example_id": "wheel"})", "INVALID_ARGUMENT", "Unknown example_id for menu example script."},
        {R"({"example_id": "Upper"})", "INVALID_ARGUMENT", "Unknown example_id for menu example script."},
        {R"({"example_id": "cam"})", "SCRIPT_EXECUTION_FAILED", "Resolved example wrapper script path was not found."},
        {R"({"example_id": "shaft"})", "SCRIPT_EXECUTION_FAILED", "Resolved menu model script path was not found."},
        {R"({"example_id": "gear", "script_path": "/bin/true"})", "INVALID_ARGUMENT",
         "Unexpected argument: script_path"},
    };
    for (const Case& c : cases) {
        const QJsonObject result = Call(service, "script.run_example", c.args);
        EXPECT_EQ(result.value("code").toString(), c.code) << c.args;
        EXPECT_EQ(result.value("message").toString(), c.message) << c.args;
        // A refused lookup returns no example keys.
        EXPECT_FALSE(dataOf(result).contains("example_id")) << c.args;
    }
    // None of these cases reached a script run, so the document stays empty.
    EXPECT_TRUE(scripting_test::ShapeNames().isEmpty());

    // A failure inside the script run still carries the example's keys.
    put(m_model, "raise RuntimeError('model broke')\n");
    const QJsonObject failed = Call(service, "script.run_example", R"({"example_id": "gear"})");
    EXPECT_EQ(failed.value("code").toString(), "SCRIPT_EXECUTION_FAILED");
    EXPECT_EQ(failed.value("message").toString(), "Failed to execute Python model script.");
    // The entry was resolved before the run failed, so its keys still come back with the failure.
    EXPECT_EQ(dataOf(failed).value("example_id").toString(), "gear");
    EXPECT_EQ(dataOf(failed).value("model_script_path").toString(), QFileInfo(m_model).canonicalFilePath());
}

} // namespace test_script_run_actions_cpp
