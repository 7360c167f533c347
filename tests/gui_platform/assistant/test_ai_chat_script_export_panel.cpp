// The panel's script export over a real conversation: the file it writes, what the script
// prints of it, that a cleared chat has nothing to export, and that the key of the chat
// reaches neither the file nor anything the file embeds.
#include "AiChatTestSupport.h"
#include "InMemorySecretStore.h"

#include <QFile>
#include <QProcess>

namespace test_ai_chat_script_export_panel_cpp {

using namespace ai_chat_test;
using assistant_test::FakeChatServer;

namespace {

// Fixture whose in-memory secret store is a member, so it is constructed before each case body
// builds a panel and outlives every panel the case creates.
class AiChatScriptExportPanel : public PanelTest
{
protected:
    // No case reaches the system keychain.
    assistant_test::InMemorySecretStore m_secrets;
};

// Both the wait for the script and, after a kill, the wait for the killed process get this limit,
// so a hung script costs at most 120 seconds (2 × 60000 ms) before the check fails.
constexpr int kRunWaitMs = 60000;

// Joins the case folder and a relative name with a forward slash, e.g. "exports/chat.py" gives
// <case folder>/exports/chat.py; it creates no folder itself.
QString CasePath(const char* name)
{
    return QString::fromStdString(ovra_test::CaseFolder()) + QLatin1Char('/') + QLatin1String(name);
}

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as an empty array, so a missing export shows up as a
    // mismatch against the script bytes rather than an error.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Standard output of the script run without options; empty unless it ended with status 0.
QString InspectionOutput(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"), {path});
    // On timeout the process is killed and waited on again, so it has ended before the QProcess
    // object goes out of scope.
    if (!process.waitForFinished(kRunWaitMs)) {
        process.kill();
        process.waitForFinished(kRunWaitMs);
        return QString();
    }
    // A crash or a non-zero exit gives an empty string, which can never equal the expected
    // printout, so a broken script surfaces as a plain mismatch.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The transcript the script embeds, decoded from its base64 line.
QString EmbeddedTranscript(const QString& script)
{
    const QString start = QStringLiteral("TRANSCRIPT = base64.b64decode(\"");
    // The payload runs from just after the opening marker up to the next double quote; the length
    // passed to mid is that quote's index minus the start.
    const qsizetype from = script.indexOf(start) + start.size();
    return QString::fromUtf8(
        QByteArray::fromBase64(script.mid(from, script.indexOf(QLatin1Char('"'), from) - from).toLatin1()));
}

} // namespace

TEST_F(AiChatScriptExportPanel, ExportsTheDrivenConversationAndNothingAfterAClear)
{
    TirvelAiChatDockWidget panel;
    // The prompt mixes Latin and CJK characters, so the base64 transcript and the printed output
    // are both checked on non-ASCII text.
    panel.submitPromptForTest(QStringLiteral(u"make K, 盒子"));
    // The test payload runs the single box call directly, with no server, which is why exactly one
    // TOOL_CALLS record is expected below.
    ASSERT_TRUE(panel.processCompletionPayloadForTest(Reply(
        QStringLiteral("Making K."),
        QJsonArray{ToolCall("c1", "tirvel_create_box",
                            "{\"name\":\"K\",\"length\":1,\"width\":2,\"height\":3}")})));

    // The script text is taken before any file exists; the written file must later match it byte
    // for byte as UTF-8.
    const QString script = panel.pythonInspectionScriptTextForTest();
    const QJsonArray calls = EmbeddedRecords(script, "TOOL_CALLS");
    ASSERT_EQ(calls.size(), 1);
    // The recorded action is read from the script rather than assumed, and must be non-empty, so
    // the comment line checked next cannot match with a blank action.
    const QString action = calls.at(0).toObject().value(QStringLiteral("action")).toString();
    EXPECT_FALSE(action.isEmpty());
    EXPECT_TRUE(script.contains(QStringLiteral("\n# 1. tirvel_create_box -> %1\n").arg(action)));

    const QString path = CasePath("exports/chat.py");
    QString error;
    ASSERT_TRUE(panel.exportPythonInspectionScriptForTest(path, &error)) << error.toStdString();
    EXPECT_EQ(ReadBytes(path), script.toUtf8());
    const QString transcript = panel.transcriptPlainTextForTest();
    EXPECT_EQ(EmbeddedTranscript(script), transcript);
    // Runs the exported file with python3 and compares the whole printout. The request and
    // response counts are taken from the script's own audit lists, so the check holds however many
    // audit records the panel keeps for a test payload.
    EXPECT_EQ(InspectionOutput(path),
              QStringLiteral("=== Tirvel AI Chat Export ===\nRequests: %1\nResponses: %2\n"
                             "Tool calls: 1\nTools:\n  1. tirvel_create_box -> %3\n\n"
                             "=== Transcript ===\n%4\n")
                  .arg(EmbeddedRecords(script, "REQUEST_AUDIT").size())
                  .arg(EmbeddedRecords(script, "RESPONSE_AUDIT").size())
                  .arg(action, transcript));

    // Clearing the chat empties the records: nothing to export, and the old file stays.
    Button(panel, QStringLiteral("Clear Chat"))->click();
    // After the clear, the panel produces an empty script text instead of a script with empty
    // lists.
    EXPECT_EQ(panel.pythonInspectionScriptTextForTest(), QString());
    // Export fails with a fixed message and does not touch the earlier file, whose bytes still
    // equal the first script.
    EXPECT_FALSE(panel.exportPythonInspectionScriptForTest(path, &error));
    EXPECT_EQ(error, QStringLiteral("No AI activity is available to export yet."));
    EXPECT_EQ(ReadBytes(path), script.toUtf8());
}

TEST_F(AiChatScriptExportPanel, AMarkerKeyReachesNeitherTheFileNorWhatItEmbeds)
{
    // Two distinct markers are used: one handed to the panel as its key, one placed in the process
    // environment (overwriting any value there), so a key taken from either source would be
    // caught.
    const QString marker = QStringLiteral("sk-MARKER-script-81f3c2");
    const QString envMarker = QStringLiteral("sk-MARKER-env-4a90d7");
    ::setenv("DEEPSEEK_API_KEY", envMarker.toUtf8().constData(), 1);
    // The first canned answer asks for a tool call and the second ends the exchange, so the panel
    // must send two requests: the prompt, then the tool result.
    FakeChatServer server({Canned(Reply(QStringLiteral("Working."),
                                        QJsonArray{ToolCall("c1", "tirvel_create_box",
                                                            "{\"name\":\"M\",\"length\":1,\"width\":1,\"height\":1}")})),
                           Canned(Reply(QStringLiteral("Done.")))});
    TirvelAiChatDockWidget panel;
    ConnectPanel(panel, server, marker);
    Send(panel, QStringLiteral("make M"));
    // Waits until the final answer appears in the transcript, which means the tool has run and
    // both requests have been made.
    ASSERT_TRUE(WaitFor([&] { return panel.transcriptPlainTextForTest().contains(QStringLiteral("Done.")); }));
    ASSERT_EQ(server.requests().size(), 2);
    // The key was in play: it went to the service, in the header only.
    EXPECT_EQ(server.requests().first().headers.value("authorization"),
              QByteArray("Bearer ") + marker.toUtf8());

    const QString path = CasePath("chat.py");
    QString error;
    ASSERT_TRUE(panel.exportPythonInspectionScriptForTest(path, &error)) << error.toStdString();
    const QByteArray bytes = ReadBytes(path);
    const QString script = QString::fromUtf8(bytes);
    // These guards make sure there are audit and tool records to search, so the absence checks
    // below cannot pass merely because nothing was recorded.
    ASSERT_EQ(EmbeddedRecords(script, "REQUEST_AUDIT").size(), 2);
    ASSERT_EQ(EmbeddedRecords(script, "TOOL_CALLS").size(), 1);
    // The transcript is base64 in the file and the record lists are embedded encoded, so the raw
    // bytes alone could hide a key. Each one is decoded and re-serialized as JSON before
    // searching.
    QByteArray decoded = EmbeddedTranscript(script).toUtf8();
    for (const char* name : {"REQUEST_AUDIT", "RESPONSE_AUDIT", "TOOL_CALLS"})
        decoded += QJsonDocument(EmbeddedRecords(script, name)).toJson();
    // Each marker is checked both in the raw file bytes and in the decoded transcript plus
    // records.
    for (const QString& key : {marker, envMarker}) {
        EXPECT_FALSE(bytes.contains(key.toUtf8()));
        EXPECT_FALSE(decoded.contains(key.toUtf8()));
    }
}

} // namespace test_ai_chat_script_export_panel_cpp
