// The argument check of the job, check, import and collision actions: the collision options
// are exactly the keys the stored settings' merge reads plus "preset", at the top of
// "collision.set_configuration" and inside the "config" of a collision job; a refused request
// starts no job and changes no setting, while the argument sets these actions document pass.

#include "JobTestSupport.h"

#include "CollisionSettings.h"
#include "PythonCommandManager.h"
#include "TirvelArgumentCheck.h"
#include "scripting/ScriptingTestSupport.h"

#include <QJsonArray>

namespace test_job_arguments_cpp {

using namespace job_test;

namespace {

// Each case gets a fresh service, so a count of 0 means that case's requests started no job.
class JobArguments : public ::testing::Test
{
protected:
    // Scripting has to be running before requests reach the service or its scripting object.
    void SetUp() override { scripting_test::StartScripting(); }

    // `job.list` with no args lists finished and active jobs alike, so this counts every job the
    // case started.
    int JobCount()
    {
        return Send(service, R"({"action":"job.list"})").value("data").toObject().value("job_count").toInt();
    }

    TirvelAutomationService service;
};

} // namespace

// Each request must fail the argument check with a message and a `data.argument` that name the
// offending argument, and none may start a job or change settings.
TEST_F(JobArguments, RefusalsNameTheArgumentAndChangeNothing)
{
    // A snapshot taken before any request, so refused `collision.set_configuration` calls can be
    // shown to leave the stored settings as they were.
    const QVariantMap settingsBefore = automation_test::ScriptingObjectOf(service)->getCollisionConfiguration();
    struct Case
    {
        QByteArray request;
        const char* message;
        const char* argument;
    };
    // Top-level unknown keys are named bare, such as "active" and "speed". Wrong types are named
    // with the "arguments." prefix. Nested keys take their full path, such as
    // "arguments.config.speed". Array items take an index, such as "arguments.shapes[1]". A null
    // `job_id` is a wrong type, not a missing argument, and 2.5 is refused where an integer is
    // required.
    const Case cases[] = {
        {R"({"action":"job.list","args":{"active":true}})", "Unexpected argument: active", "active"},
        {R"({"action":"job.list","args":{"active_only":"yes"}})",
         "arguments.active_only has wrong type. Expected boolean.", "arguments.active_only"},
        {R"({"action":"job.status.get","args":{"job_id":["a"]}})",
         "arguments.job_id has wrong type. Expected string.", "arguments.job_id"},
        {R"({"action":"job.cancel","args":{"job_id":null}})", "arguments.job_id has wrong type. Expected string.",
         "arguments.job_id"},
        {R"({"action":"import.step.start","args":{"file_path":"a.step","format":"step"}})",
         "Unexpected argument: format", "format"},
        {R"({"action":"import.step.start","args":{"file_path":{"path":"a.step"}}})",
         "arguments.file_path has wrong type. Expected string.", "arguments.file_path"},
        {R"({"action":"check.collision.global.start","args":{"shapes":"A"}})",
         "arguments.shapes has wrong type. Expected array of string.", "arguments.shapes"},
        {R"({"action":"check.collision.global.start","args":{"shapes":["A",{}]}})",
         "arguments.shapes[1] has wrong type. Expected string.", "arguments.shapes[1]"},
        {R"({"action":"check.collision.global.start","args":{"config":"FAST"}})",
         "arguments.config has wrong type. Expected object.", "arguments.config"},
        {R"({"action":"check.collision.global.start","args":{"config":{"preset":"FAST","speed":1}}})",
         "Unexpected argument: arguments.config.speed", "arguments.config.speed"},
        {R"({"action":"check.collision.global.start","args":{"config":{"octreeMaxDepth":2.5}}})",
         "arguments.config.octreeMaxDepth has wrong type. Expected integer.", "arguments.config.octreeMaxDepth"},
        {R"({"action":"check.collision.global.start","args":{"config":{"enable_cache":"sometimes"}}})",
         "arguments.config.enable_cache has wrong type. Expected boolean.", "arguments.config.enable_cache"},
        {R"({"action":"collision.set_configuration","args":{"preset":"FAST","speed":1}})",
         "Unexpected argument: speed", "speed"},
        {R"({"action":"collision.set_configuration","args":{"lodFineDeflection":"fine"}})",
         "arguments.lodFineDeflection has wrong type. Expected number.", "arguments.lodFineDeflection"},
        {R"({"action":"collision.set_configuration","args":{"spaceIndex":true}})",
         "arguments.spaceIndex has wrong type. Expected string.", "arguments.spaceIndex"},
        {R"({"action":"collision.get_configuration","args":{"preset":"FAST"}})", "Unexpected argument: preset",
         "preset"},
        {R"({"action":"collision.get_last_check","args":{"all":true}})", "Unexpected argument: all", "all"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.constData());
        const QJsonObject result = Send(service, c.request);
        EXPECT_FALSE(result.value("ok").toBool());
        EXPECT_EQ(result.value("code").toString(), "INVALID_ARGUMENT");
        EXPECT_EQ(result.value("message").toString(), QLatin1String(c.message));
        EXPECT_EQ(result.value("data").toObject().value("argument").toString(), QLatin1String(c.argument));
    }
    // No refused request started a job, including the collision starts with bad `shapes` or
    // `config`.
    EXPECT_EQ(JobCount(), 0);
    EXPECT_EQ(automation_test::ScriptingObjectOf(service)->getCollisionConfiguration(), settingsBefore);
}

// The allowed keys of `collision.set_configuration`, and of the `config` of a global collision
// check, must equal the settings' `optionKeys`. That list holds "preset" and both spellings of a
// key, such as octreeMaxDepth and octree_max_depth.
TEST_F(JobArguments, CollisionOptionsAreTheMergeKeysAndPreset)
{
    // `argumentRow` is looked up by action name. The `ASSERT` stops the case before a null row
    // would be used.
    const auto* row = TirvelAutomationService::argumentRow("collision.set_configuration");
    ASSERT_NE(row, nullptr);
    QStringList expected;
    for (const auto& option : CollisionConfigState::optionKeys())
        expected << option.first;
    // Sorted so it can be compared with `allowedArguments`, whose answer, like {"config","shapes"}
    // below, comes in sorted order.
    expected.sort();
    EXPECT_EQ(TirvelArgumentCheck::allowedArguments(row->keys), expected);
    EXPECT_TRUE(expected.contains("preset"));
    EXPECT_TRUE(expected.contains("octreeMaxDepth"));
    EXPECT_TRUE(expected.contains("octree_max_depth"));
    EXPECT_TRUE(expected.contains("hardware_mode"));

    const auto* check = TirvelAutomationService::argumentRow("check.collision.global.start");
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(TirvelArgumentCheck::allowedArguments(check->keys), (QStringList{"config", "shapes"}));
    for (const auto& rule : check->keys)
        if (rule.key == "config")
            EXPECT_EQ(TirvelArgumentCheck::allowedArguments(rule.members), expected);
}

// The documented loose forms must pass the argument check: "TRUE" and 0 as booleans, 12 as a
// job_id, numbers and booleans given as strings inside `config`, a lower-case preset, and odd
// `shapes` items.
TEST_F(JobArguments, DocumentedArgumentSetsPass)
{
    struct Case
    {
        QByteArray request;
        const char* code;
    };
    const Case cases[] = {
        {R"({"action":"job.list","args":{"active_only":"TRUE"}})", "OK"},
        {R"({"action":"job.list","args":{"active_only":0}})", "OK"},
        {R"({"action":"job.status.get","args":{"job_id":"abc"}})", "OK"},
        {R"({"action":"job.artifacts.get","args":{"job_id":12}})", "OK"},
        {R"({"action":"job.cancel","args":{"job_id":"abc"}})", "JOB_NOT_FOUND"},
        {R"({"action":"import.step.start","args":{"file_path":"   "}})", "INVALID_ARGUMENT"},
        {R"({"action":"check.collision.global.start","args":{"shapes":["A"," ",5],"config":{"preset":"fast",
            "spaceIndex":"Octree","octree_max_depth":"12","lodFineDeflection":"0.05","enableCache":"false",
            "hardware_mode":1,"memoryHighWaterMB":2048}}})",
         "ACCEPTED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.constData());
        const QJsonObject result = Send(service, c.request);
        EXPECT_EQ(result.value("code").toString(), QLatin1String(c.code));
        EXPECT_FALSE(result.value("data").toObject().contains("allowed_arguments"));
        // An accepted collision job is waited on so it does not run past the case.
        if (result.value("code").toString() == "ACCEPTED")
            WaitForJob(service, result.value("job_id").toString());
    }
    // Every option of the settings under the action's own keys, as the map the settings write.
    const QVariantMap full = CollisionConfigState::toVariantMap(OvraCollisionConfig());
    // Filled in when a check fails. Its message is streamed into the failure output.
    TirvelArgumentCheck::Problem problem;
    EXPECT_TRUE(TirvelAutomationService::checkRequestArguments("collision.set_configuration", full, &problem))
        << problem.message.toStdString();
    EXPECT_TRUE(TirvelAutomationService::checkRequestArguments("check.collision.global.start",
                                                               {{"config", full}, {"shapes", QStringList{"A"}}},
                                                               &problem))
        << problem.message.toStdString();
}

} // namespace test_job_arguments_cpp
