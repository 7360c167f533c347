// The assistant's exported script replays its recorded calls through the built program.

#include "ProgramRun.h"

#include "AiChatScript.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace test_program_replay_cpp {

using namespace program_test;

namespace {

QJsonObject Json(const char* text)
{
    return QJsonDocument::fromJson(text).object();
}

} // namespace

TEST(ProgramReplay, AnExportedScriptWithABoxMadeThenMovedReplaysAndExitsWithZero)
{
    const QJsonArray requests{Json(R"({"model": "m", "messages": [{"role": "user", "content": "a box, moved"}]})")};
    const QJsonArray responses{Json(R"({"choices": []})")};
    const QJsonArray calls{
        Json(R"({"tool_name": "create_box", "action": "geometry.create_box",
                 "arguments": {"name": "B", "length": 10, "width": 20, "height": 30},
                 "result": {"ok": true, "code": "OK"}})"),
        Json(R"({"tool_name": "move_shapes", "action": "geometry.transform.move",
                 "arguments": {"shapes": ["B"], "dx": 5, "dz": 1.5},
                 "result": {"ok": true, "code": "OK"}})"),
    };
    const QString script = TirvelAiChatScript::build(requests, responses, calls, QStringLiteral("user: a box, moved"));
    const QString path = CaseFolder() + QStringLiteral("/replay.py");
    QString error;
    ASSERT_TRUE(TirvelAiChatScript::writeFile(path, script, &error)) << error.toStdString();

    // The build's own Python (a user's python3 serves as well; the build's is surely there).
    // The script's own temporary folder goes into the case folder.
    ProgramRun run({path, QStringLiteral("--replay"), QStringLiteral("--tirvel-exe"), TirvelPath()},
                   {QStringLiteral("TMPDIR=") + CaseFolder()}, QStringLiteral("replay"), QStringLiteral(PYTHON3_EXE));
    ASSERT_TRUE(run.started());
    const RunResult result = run.finish(240000);
    ASSERT_TRUE(result.finished) << Describe(result);
    EXPECT_EQ(result.exitCode, 0) << Describe(result);
    EXPECT_TRUE(result.out.contains("[Replay] 1/2 geometry.create_box")) << Describe(result);
    EXPECT_TRUE(result.out.contains("[Replay] 2/2 geometry.transform.move")) << Describe(result);
}

} // namespace test_program_replay_cpp
