// The one-shot agent action of the built program: its result file or standard output, the
// exit code that follows the result, every refusal made before the action runs, and a blank
// payload that does nothing.

#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QJsonObject>

namespace test_program_agent_action_cpp {

using namespace program_test;

namespace {

// Appended to every run; each case except the blank-payload one expects the program to end by
// itself with an exit code that follows the result.
const QString kExit = QStringLiteral("--exit-after-agent-action");

// An absolute path in the case folder, so the result lands there whatever the program's working
// folder is.
QString OutputPath()
{
    return CaseFolder() + QStringLiteral("/result.json");
}

} // namespace

TEST(ProgramAgentAction, RefusalsAreWrittenAndExitWithOne)
{
    struct Case
    {
        const char* what;
        QStringList arguments;
        const char* code; // empty: the service's own failure
        const char* message;
    };
    // Relative payload paths such as "large.json" and "missing.json" are taken against the working
    // folder, so the padded file is written there: 5 * 1024 * 1024 = 5,242,880 'x' bytes inside a
    // valid object, which the "over the limit" case expects the program to refuse before parsing.
    ASSERT_TRUE(WriteBytes(WorkFolder() + QStringLiteral("/large.json"),
                           "{\"action\":\"context.get\",\"pad\":\"" + QByteArray(5 * 1024 * 1024, 'x') + "\"}"));
    // Cases with an empty code take the else branch below, where only the echoed action and some
    // code are checked, since that failure comes from the service rather than the argument checks.
    const Case cases[] = {
        {"a payload file that cannot be opened", {"--agent-action-file", "missing.json"}, "INVALID_ARGUMENT",
         "Failed to open agent action file."},
        {"a payload file over the limit", {"--agent-action-file", "large.json"}, "INVALID_ARGUMENT",
         "Agent action payload file is too large."},
        {"an array", {"--agent-action-json", "[1, 2]"}, "INVALID_ARGUMENT",
         "Agent action payload must be a JSON object."},
        {"no JSON", {"--agent-action-json", "{\"action\": "}, "INVALID_ARGUMENT",
         "Agent action payload must be a JSON object."},
        {"no action", {"--agent-action-json", "{\"args\": {}}"}, "INVALID_ARGUMENT",
         "Agent action payload is missing action."},
        {"a background action", {"--agent-action-json", "{\"action\": \"import.step.start\"}"},
         "UNSUPPORTED_OPERATION", "exit-after-agent-action is unsupported for background actions."},
        {"an action the service does not know", {"--agent-action-json", "{\"action\": \"no.such.action\"}"}, "",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing the previous case's result first means an empty read below can only come from
        // this run.
        QFile::remove(OutputPath());
        const RunResult result =
            RunTirvel(c.arguments + QStringList{QStringLiteral("--agent-action-output"), OutputPath(), kExit});
        // A run killed at the limit keeps exitCode at -1, so the remaining checks would mislead;
        // ASSERT stops the case here.
        ASSERT_TRUE(result.finished) << Describe(result);
        EXPECT_FALSE(result.crashed) << Describe(result);
        EXPECT_EQ(result.exitCode, 1) << Describe(result);
        const QJsonObject written = ReadJsonObject(OutputPath());
        ASSERT_FALSE(written.isEmpty()) << Describe(result);
        EXPECT_EQ(written.value("ok"), QJsonValue(false));
        EXPECT_EQ(written.value("state").toString(), "failed");
        // An empty code string has '\0' as its first character, which selects the service-failure
        // branch.
        if (*c.code) {
            EXPECT_EQ(written.value("code").toString(), c.code);
            EXPECT_EQ(written.value("message").toString(), c.message);
            // Refusals made before the action runs carry empty ids, as no request or job exists
            // yet.
            EXPECT_EQ(written.value("request_id").toString(), "");
            EXPECT_EQ(written.value("job_id").toString(), "");
            EXPECT_EQ(written.value("retryable"), QJsonValue(false));
            // The -1 default makes a missing key fail instead of reading as 0.
            EXPECT_EQ(written.value("elapsed_ms").toInt(-1), 0);
            // A missing key reads as an undefined value, which differs from an empty object, so
            // each key must be present and empty.
            for (const char* key : {"artifacts", "warnings", "side_effects", "data"})
                EXPECT_EQ(written.value(key), QJsonValue(QJsonObject())) << key;
        } else {
            EXPECT_EQ(written.value("action").toString(), "no.such.action");
            EXPECT_FALSE(written.value("code").toString().isEmpty());
        }
    }
}

TEST(ProgramAgentAction, DocumentNewIsWrittenToTheOutputFileAndExitsWithZero)
{
    // A relative output path with an object payload; the later read joins it to the working
    // folder.
    const RunResult result =
        RunTirvel({QStringLiteral("--agent-action-json"), QStringLiteral(R"({"action": "document.new", "args": {"name": "Doc"}})"),
             QStringLiteral("--agent-action-output"), QStringLiteral("result.json"), kExit});
    ASSERT_TRUE(result.finished) << Describe(result);
    EXPECT_EQ(result.exitCode, 0) << Describe(result);
    // A relative output path is taken against the working folder.
    const QJsonObject written = ReadJsonObject(WorkFolder() + QStringLiteral("/result.json"));
    EXPECT_EQ(written.value("action").toString(), "document.new");
    EXPECT_EQ(written.value("ok"), QJsonValue(true)) << Describe(result);
    EXPECT_EQ(written.value("state").toString(), "succeeded");
}

TEST(ProgramAgentAction, WithoutAnOutputFileTheResultGoesToStandardOutputSortedAndIndented)
{
    const RunResult result =
        RunTirvel({QStringLiteral("--agent-action-json"), QStringLiteral(R"({"action": "context.get"})"), kExit});
    ASSERT_TRUE(result.finished) << Describe(result);
    EXPECT_EQ(result.exitCode, 0) << Describe(result);
    // JsonOf returns an empty object unless the whole of standard output is one object, so stray
    // text before or after the JSON fails here.
    const QJsonObject printed = JsonOf(result.out);
    ASSERT_FALSE(printed.isEmpty()) << Describe(result);
    EXPECT_EQ(printed.value("ok"), QJsonValue(true));
    EXPECT_EQ(printed.value("action").toString(), "context.get");
    // Indented, keys in order.
    EXPECT_TRUE(result.out.startsWith("{\n    \"action\": ")) << Describe(result);
    // Keys are expected in sorted order, so "action" must come before "ok".
    EXPECT_LT(result.out.indexOf("\"action\""), result.out.indexOf("\"ok\""));
}

// The result write fails while the action succeeds, so the expected exit code is still 0 and only
// standard error tells of the failure.
TEST(ProgramAgentAction, AnUnwritableOutputFileWarnsAndTheExitCodeStillFollowsTheResult)
{
    // A missing parent folder: the file cannot be opened (root or not).
    const QString output = CaseFolder() + QStringLiteral("/missing-folder/result.json");
    const RunResult result =
        RunTirvel({QStringLiteral("--agent-action-json"), QStringLiteral(R"({"action": "context.get"})"),
             QStringLiteral("--agent-action-output"), output, kExit});
    ASSERT_TRUE(result.finished) << Describe(result);
    EXPECT_EQ(result.exitCode, 0) << Describe(result);
    EXPECT_TRUE(result.err.contains("[StartupAgentAction] Failed to open output file:")) << Describe(result);
    EXPECT_TRUE(result.err.contains("[StartupAgentAction] Failed to emit result payload")) << Describe(result);
    // The parent folder must not be created as a side effect of the failed write.
    EXPECT_FALSE(QFileInfo::exists(output));
}

// A payload of spaces and a tab counts as blank, so neither a result nor an exit follows despite
// kExit being given.
TEST(ProgramAgentAction, ABlankPayloadNeitherWritesNorExits)
{
    ProgramRun run({QStringLiteral("--agent-action-json"), QStringLiteral("  \t "), QStringLiteral("--agent-action-output"),
                    OutputPath(), kExit});
    ASSERT_TRUE(run.started());
    // Still running when the limit comes (a program that does nothing has no event to wait for).
    const RunResult result = run.finish(20000);
    // finished is false only when finish killed the program at its 20000 ms limit.
    EXPECT_FALSE(result.finished) << Describe(result);
    EXPECT_FALSE(QFileInfo::exists(OutputPath()));
    EXPECT_TRUE(JsonOf(result.out).isEmpty()) << Describe(result);
}

// A client reads standard output as the result: what the model script writes to the process's
// standard output, and the STEP writer's transfer statistics, go to standard error, never in
// front of the JSON (the script's print goes to the script window's capture, as always).
TEST(ProgramAgentAction, AScriptRunThatExportsStepLeavesStandardOutputToTheResult)
{
    // The script prints through Python and also writes raw bytes to descriptor 1; both could end
    // up in front of the JSON unless the program redirects them.
    ASSERT_TRUE(WriteBytes(WorkFolder() + QStringLiteral("/model.py"),
                           "import os\n"
                           "def build_and_export(step_path=None, auto_export=True):\n"
                           "    print('printed by the model script')\n"
                           "    os.write(1, b'written by the model script to descriptor 1\\n')\n"
                           "    CAD.createBox('OneShotBox', 10, 20, 30)\n"
                           "    return File.exportGeometry(step_path)\n"));
    const RunResult result = RunTirvel(
        {QStringLiteral("--agent-action-json"),
         QStringLiteral(R"({"action": "script.run_file", "args": {"script_path": "model.py", "output_step_path": "out/model.step"}})"),
         kExit});
    ASSERT_TRUE(result.finished) << Describe(result);
    EXPECT_FALSE(result.crashed) << Describe(result);
    EXPECT_EQ(result.exitCode, 0) << Describe(result);

    // The whole of standard output is one JSON object.
    QJsonParseError error;
    // Parsing directly keeps the error code, which tells trailing text apart from a valid document
    // that is not an object.
    const QJsonDocument document = QJsonDocument::fromJson(result.out, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << Describe(result);
    ASSERT_TRUE(document.isObject()) << Describe(result);
    const QJsonObject printed = document.object();
    EXPECT_EQ(printed.value("action").toString(), "script.run_file");
    EXPECT_EQ(printed.value("ok"), QJsonValue(true)) << Describe(result);
    const QJsonObject data = printed.value("data").toObject();
    // Exactly one created shape is expected, the box the script makes.
    EXPECT_EQ(data.value("created_shape_names").toArray(), QJsonArray({"OneShotBox"}));
    EXPECT_EQ(data.value("output_step_exists"), QJsonValue(true));
    // The relative output_step_path is resolved against the working folder; a size above 0 shows
    // the STEP file was written, not merely opened.
    EXPECT_GT(QFileInfo(WorkFolder() + QStringLiteral("/out/model.step")).size(), 0);

    // Routed, not lost.
    EXPECT_TRUE(result.err.contains("written by the model script to descriptor 1")) << Describe(result);
    EXPECT_TRUE(result.err.contains("Statistics on Transfer (Write)")) << Describe(result);
}

} // namespace test_program_agent_action_cpp
