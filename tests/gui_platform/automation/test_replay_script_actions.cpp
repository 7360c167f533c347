// STEP replay and script actions through the service: the last-report queries of each
// service's own scripting object, the listing of the example registry with the script paths
// found under a temporary TIRVEL_ROOT, the routing of the runs to their handlers, the
// families' own refusals, and the argument check in front of them.
#include "AutomationTestSupport.h"

#include "OvraTestSupport.h"
#include "PythonCommandManager.h"
#include "PythonCommandManagerPrivate.h"
#include "TirvelAutomationService.h"
#include "scripting/ScriptingTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <cstdlib>

namespace test_replay_script_actions_cpp {

using namespace automation_test;

namespace {

// Services are built inside each test, not in the fixture, so a test can set TIRVEL_ROOT before it
// makes its service.
class ReplayScriptActionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The environment is process-wide, so a root left by another test or by the shell would
        // change the listings and paths expected here.
        for (const char* name : {"TIRVEL_ROOT", "TIRVEL_SOURCE_ROOT", "TALMERIC_ROOT"})
            ::unsetenv(name);
        scripting_test::StartScripting();
    }

    // Gives a path inside the per-case folder, used as the root that holds the registry and
    // scripts.
    static QString inCase(const QString& name)
    {
        return QDir(QString::fromStdString(ovra_test::CaseFolder())).filePath(name);
    }

    // Makes the parent folders first. The ASSERT inside this helper returns from put only, not
    // from the calling test.
    static void put(const QString& path, const QByteArray& content)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // A result without data gives an empty object.
    static QJsonObject dataOf(const QJsonObject& result) { return result.value("data").toObject(); }
};

} // namespace

TEST_F(ReplayScriptActionsTest, LastAcceptanceReportsOfThisServiceOnly)
{
    TirvelAutomationService service;
    TirvelAutomationService other;
    for (const char* action : {"step_replay.get_last_acceptance", "step_replay.get_last_acceptance_batch"}) {
        const QJsonObject fresh = Call(service, action);
        EXPECT_TRUE(fresh.value("ok").toBool());
        // Before any run, the data is exactly {available: false}, with no report key.
        EXPECT_EQ(dataOf(fresh), (QJsonObject{{"available", false}})) << action;
    }
    EXPECT_EQ(Call(service, "step_replay.get_last_acceptance").value("message").toString(),
              "Last step replay acceptance retrieved.");
    EXPECT_EQ(Call(service, "step_replay.get_last_acceptance_batch").value("message").toString(),
              "Last step replay batch acceptance retrieved.");

    // What a single run leaves behind on the service's scripting object.
    ScriptingObjectOf(service)->record().m_lastStepReplayAcceptance =
        QVariantMap{{"accepted", true}, {"stepFilePath", "a.step"}};
    // The report comes back under report, as it was stored on the scripting object.
    const QJsonObject single = Call(service, "step_replay.get_last_acceptance");
    EXPECT_TRUE(dataOf(single).value("available").toBool());
    EXPECT_EQ(dataOf(single).value("report").toObject().value("stepFilePath").toString(), "a.step");
    // Setting the single report leaves the batch report unavailable.
    EXPECT_FALSE(dataOf(Call(service, "step_replay.get_last_acceptance_batch")).value("available").toBool());
    // The other service's scripting object holds no report.
    EXPECT_FALSE(dataOf(Call(other, "step_replay.get_last_acceptance")).value("available").toBool());

    // A new document empties the history and with it both reports.
    ScriptingObjectOf(service)->record().m_lastStepReplayAcceptanceBatch = QVariantMap{{"accepted", false}};
    // Both reports are set at this point, so the two checks below show that document.new clears
    // each one.
    ASSERT_TRUE(Call(service, "document.new", R"({"name": "fresh"})").value("ok").toBool());
    EXPECT_FALSE(dataOf(Call(service, "step_replay.get_last_acceptance")).value("available").toBool());
    EXPECT_FALSE(dataOf(Call(service, "step_replay.get_last_acceptance_batch")).value("available").toBool());
}

// Each action is called with no arguments. Known runs pass routing, and their handlers name the
// missing argument. Any other name in a family, including a case change ("Run_acceptance") or a
// trailing space ("list_examples "), gets that family's NOT_IMPLEMENTED message. "script.list" is
// not taken as a prefix.
TEST_F(ReplayScriptActionsTest, RoutingAndFamilyRefusals)
{
    TirvelAutomationService service;
    struct Case
    {
        const char* action;
        const char* code;
        const char* message;
    };
    // The runs reach their handlers, which refuse the missing argument themselves.
    const Case cases[] = {
        {"step_replay.export_script", "INVALID_ARGUMENT", "Missing required argument: step_file_path"},
        {"step_replay.run_acceptance", "INVALID_ARGUMENT", "Missing required argument: step_file_path"},
        {"step_replay.run_acceptance_batch", "INVALID_ARGUMENT", "Missing required argument: step_file_paths"},
        {"step_replay.get_last", "NOT_IMPLEMENTED", "Step replay action is not implemented."},
        {"step_replay.Run_acceptance", "NOT_IMPLEMENTED", "Step replay action is not implemented."},
        {"script.run_file", "INVALID_ARGUMENT", "Missing required argument: script_path"},
        {"script.run_example", "INVALID_ARGUMENT", "Missing required argument: example_id"},
        {"script.list", "NOT_IMPLEMENTED", "Script action is not implemented."},
        {"script.list_examples ", "NOT_IMPLEMENTED", "Script action is not implemented."},
    };
    for (const Case& c : cases) {
        const QJsonObject result = Call(service, c.action);
        EXPECT_EQ(result.value("code").toString(), c.code) << c.action;
        EXPECT_EQ(result.value("message").toString(), c.message) << c.action;
    }
}

// No root is set, so no script file is found, yet the listing still gives the built-in entries
// with empty path fields.
TEST_F(ReplayScriptActionsTest, ListingWithoutScriptsListsTheBuiltInExamples)
{
    TirvelAutomationService service;
    const QJsonObject result = Call(service, "script.list_examples");
    ASSERT_TRUE(result.value("ok").toBool());
    EXPECT_EQ(result.value("message").toString(), "Example scripts listed.");
    const QJsonArray examples = dataOf(result).value("examples").toArray();
    // Twelve entries are required, which also guards the read of index 7 below.
    ASSERT_EQ(examples.size(), 12);
    const QJsonObject first = examples.at(0).toObject();
    EXPECT_EQ(first.value("id").toString(), "f15");
    EXPECT_EQ(first.value("example_script_path").toString(), "");
    EXPECT_EQ(first.value("model_script_path").toString(), "");
    // 17 keys pins the full set of fields in an entry.
    EXPECT_EQ(first.keys().size(), 17);
    EXPECT_TRUE(first.value("implemented").toBool());
    // min_thickness sits two levels down, inside quality_gate's thickness object.
    EXPECT_EQ(first.value("quality_gate").toObject().value("thickness").toObject().value("min_thickness").toDouble(),
              0.05);
    EXPECT_TRUE(examples.at(7).toObject().value("pilot_standard").toBool());
}

TEST_F(ReplayScriptActionsTest, ListingFromTheRegistryUnderTheRoot)
{
    const QString root = inCase("root");
    // The registry lists two entries in file order. Only gear's two files are written: its example
    // script under NewDocs/examples and its model script under NewVersion/NewDocs.
    put(root + "/NewDocs/example_model_registry.json", R"({"examples": [
        {"id": "gear", "label": "Gear", "example_script_name": "example_gear.py", "model_script_name": "gear.py"},
        {"id": "cam", "label": "Cam", "example_script_name": "example_cam.py", "model_script_name": "cam.py"}]})");
    put(root + "/NewDocs/examples/example_gear.py", "pass\n");
    put(root + "/NewVersion/NewDocs/gear.py", "pass\n");
    ::setenv("TIRVEL_ROOT", root.toUtf8().constData(), 1);

    // The service is made after TIRVEL_ROOT is set.
    TirvelAutomationService service;
    const QJsonArray examples = dataOf(Call(service, "script.list_examples")).value("examples").toArray();
    ASSERT_EQ(examples.size(), 2);
    const QJsonObject gear = examples.at(0).toObject();
    // Paths are compared in canonical form, so links or relative parts in the temporary folder
    // still match.
    EXPECT_EQ(gear.value("example_script_path").toString(),
              QFileInfo(root + "/NewDocs/examples/example_gear.py").canonicalFilePath());
    EXPECT_EQ(gear.value("model_script_path").toString(),
              QFileInfo(root + "/NewVersion/NewDocs/gear.py").canonicalFilePath());
    // A registry entry without a quality gate answers an empty one.
    EXPECT_TRUE(gear.value("quality_gate").toObject().isEmpty());
    const QJsonObject cam = examples.at(1).toObject();
    // cam's scripts don't exist, so both of its paths are empty text.
    EXPECT_EQ(cam.value("example_script_path").toString(), "");
    EXPECT_EQ(cam.value("model_script_path").toString(), "");
}

TEST_F(ReplayScriptActionsTest, ArgumentCheckRefusesBeforeAnythingRuns)
{
    TirvelAutomationService service;
    struct Case
    {
        QString action;
        QString args;
        QString message;
    };
    // Keys that belong to a sibling action are refused too: example_id on run_file, script_path on
    // run_example. entity_id takes 0 to 18446744073709551615, so -1 is out of range rather than of
    // the wrong type.
    const Case cases[] = {
        {"script.list_examples", R"({"tier": "x"})", "Unexpected argument: tier"},
        {"script.run_file", R"({"script_path": "m.py", "auto_export": "maybe"})",
         "arguments.auto_export has wrong type. Expected boolean."},
        {"script.run_file", R"({"script_path": "m.py", "example_id": "f15"})", "Unexpected argument: example_id"},
        {"script.run_example", R"({"example_id": "f15", "script_path": "/bin/sh"})",
         "Unexpected argument: script_path"},
        {"script.run_example", R"({"example_id": {"id": "f15"}})",
         "arguments.example_id has wrong type. Expected string."},
        {"step_replay.get_last_acceptance", R"({"verbose": true})", "Unexpected argument: verbose"},
        {"step_replay.run_acceptance", R"({"step_file_path": "a.step", "entity_id": -1})",
         "arguments.entity_id is out of range. Expected a whole number from 0 to 18446744073709551615."},
        {"step_replay.run_acceptance", R"({"step_file_path": "a.step", "relative_tolerance": "tight"})",
         "arguments.relative_tolerance has wrong type. Expected number."},
        {"step_replay.run_acceptance_batch", R"({"step_file_paths": "a.step"})",
         "arguments.step_file_paths has wrong type. Expected array of string."},
        {"step_replay.export_script", R"({"step_file_path": "a.step", "output": "x.py"})",
         "Unexpected argument: output"},
    };
    // After the loop, the text "FALSE" passes for auto_export where "maybe" failed, and run_file
    // reaches its handler, which refuses the absent m.py.
    for (const Case& c : cases) {
        const QJsonObject result = Call(service, c.action, c.args);
        EXPECT_EQ(result.value("code").toString(), "INVALID_ARGUMENT") << c.args.toStdString();
        EXPECT_EQ(result.value("message").toString(), c.message) << c.args.toStdString();
    }
    // Accepted sets pass the check and reach the handlers.
    EXPECT_EQ(Call(service, "script.run_file",
                   R"({"script_path": "m.py", "auto_export": "FALSE", "reset_document": 1, "build_mode": 2})")
                  .value("message")
                  .toString(),
              "Requested script file does not exist.");
    // The check lets a blank and a number through in step_file_paths and a text tolerance of
    // "1e-5". The handler answers ok with a totalCount of 2 for the three entries.
    const QJsonObject batch =
        Call(service, "step_replay.run_acceptance_batch",
             R"({"step_file_paths": ["a.step", " ", 3], "scope": "solid", "absolute_tolerance": "1e-5"})");
    EXPECT_TRUE(batch.value("ok").toBool());
    EXPECT_EQ(dataOf(batch).value("totalCount").toInt(), 2);
}

} // namespace test_replay_script_actions_cpp
