// The conversation loop against a fake chat service on 127.0.0.1 and through the test
// payloads: the greeting and the fixed system prompt, answers with text and tool calls, the
// shapes of a reply the loop refuses, what goes back to the model, the repair limit, cancel,
// clear, the send checks, failed requests, the busy state and that the key shows nowhere.
#include "AiChatTestSupport.h"

#include "CommandTestSupport.h"
#include "LanguageManager.h"

#include "../../support/OvraGuiTestApplication.h"
#include "TirvelChatToolCatalog.h"

#include <QCryptographicHash>
#include <QKeyEvent>

namespace test_ai_chat_conversation_cpp {

using namespace ai_chat_test;
using assistant_test::CannedReply;
using assistant_test::FakeChatServer;

namespace {

// Adds nothing to PanelTest. Each case starts with a ten-second deadline, its own HOME, no
// provider key variables and the in-memory secret store.
class AiChatConversation : public PanelTest
{
};

// The panel's first block. afterGreeting cuts the transcript after the same sentence, so the two
// texts must stay equal.
const char* const kGreeting = "AI chat is ready. Describe the geometry you want to build.";
// A box call the tool rejects because length is text, not a number. The repair cases use it to
// make every answer carry an invalid call.
const char* const kBadBox = "{\"name\":\"Bad\",\"length\":\"ten\",\"width\":1,\"height\":1}";

// Plain substring test on the transcript. The cases call it inside WaitFor, which polls it until
// the shared case deadline runs out.
bool TranscriptHas(const TirvelAiChatDockWidget& panel, const QString& text)
{
    return panel.transcriptPlainTextForTest().contains(text);
}

// The roles of the messages, with the tool messages' call ids: "tool:<id>".
QStringList Roles(const QJsonArray& messages)
{
    // Builds one entry per message, keeping the order of the request.
    QStringList roles;
    for (const QJsonValue& value : messages) {
        const QJsonObject message = value.toObject();
        QString role = message.value("role").toString();
        if (role == QLatin1String("tool"))
            role += QLatin1Char(':') + message.value("tool_call_id").toString();
        roles.append(role);
    }
    return roles;
}

// A reply with the given HTTP status and body. The reason "Failed" only fills the status line, and
// hold stays false, so the server answers at once.
CannedReply Failure(int status, const char* body)
{
    CannedReply reply;
    reply.status = status;
    reply.reason = "Failed";
    reply.body = body;
    return reply;
}

// Picks captured channel messages of one level whose text starts with the prefix; an empty prefix
// keeps every message of that level. The cases use level 0 for the per-call information lines and
// level 2 for warnings, matching their own comments.
QStringList ChannelLines(const command_test::MessageCapture& capture, int level, const char* prefix)
{
    QStringList lines;
    for (const auto& [messageLevel, text] : capture.Messages())
        if (messageLevel == level && text.startsWith(QString::fromUtf8(prefix)))
            lines.append(text);
    return lines;
}

} // namespace

TEST_F(AiChatConversation, StartsIdleWithTheGreetingAndSendsTheFixedSystemPromptFirst)
{
    FakeChatServer server({Canned(Reply(QStringLiteral("Hello.")))});
    TirvelAiChatDockWidget panel;
    // A fresh panel's transcript is only the system greeting block.
    EXPECT_EQ(panel.transcriptPlainTextForTest().trimmed(), QStringLiteral("System\n") + QString::fromLatin1(kGreeting));
    EXPECT_EQ(StatusLabel(panel)->text(), QStringLiteral("Status: idle"));
    EXPECT_TRUE(Button(panel, QStringLiteral("Send"))->isEnabled());
    EXPECT_TRUE(Button(panel, QStringLiteral("Clear Chat"))->isEnabled());
    EXPECT_TRUE(Button(panel, QStringLiteral("Export Python Script"))->isEnabled());
    EXPECT_FALSE(Button(panel, QStringLiteral("Cancel Request"))->isEnabled());
    EXPECT_FALSE(InputEdit(panel)->isReadOnly());

    ConnectPanel(panel, server);
    // The blanks around the prompt are expected to be trimmed away: the user message must read
    // "make a box".
    Send(panel, QStringLiteral("  make a box \n"));
    ASSERT_TRUE(WaitFor([&] { return TranscriptHas(panel, QStringLiteral("Hello.")); }));
    ASSERT_EQ(server.requests().size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(server.requests().first().body).object();
    const QJsonArray messages = body.value("messages").toArray();
    ASSERT_EQ(messages.size(), 2);
    const QJsonObject system = messages.at(0).toObject();
    // QJsonObject keys come back sorted, so this also proves that the system message has exactly
    // these two keys.
    EXPECT_EQ(system.keys(), (QStringList{"content", "role"}));
    EXPECT_EQ(system.value("role").toString(), QStringLiteral("system"));
    const QString prompt = system.value("content").toString();
    // The length and the SHA-256 pin the system prompt to the exact text. Any edit to the prompt
    // fails here until both numbers are updated.
    EXPECT_EQ(prompt.size(), 1388);
    EXPECT_EQ(QCryptographicHash::hash(prompt.toUtf8(), QCryptographicHash::Sha256).toHex(),
              QByteArray("8d4bbf5081b2f8f6aaa5fdef31145f2a65697aabd76d162c60ff3105f2f1bd37"));
    EXPECT_EQ(messages.at(1).toObject(), assistant_test::Object("{\"role\":\"user\",\"content\":\"make a box\"}"));
    // One tool definition is expected per catalog entry.
    EXPECT_EQ(body.value("tools").toArray().size(), TirvelChatToolCatalog::definitions().size());
    EXPECT_EQ(body.value("temperature").toDouble(), 0.0);
    EXPECT_EQ(body.value("model").toString(), QStringLiteral("test-model"));
    // The input is cleared once the prompt has been sent, and the status is idle again after the
    // answer.
    EXPECT_TRUE(InputEdit(panel)->toPlainText().isEmpty());
    EXPECT_EQ(StatusLabel(panel)->text(), QStringLiteral("Status: idle"));
}

TEST_F(AiChatConversation, TextWithTwoToolCallsRunsBothInOrderAndAsksAgain)
{
    const QJsonArray calls{
        ToolCall("call-1", "tirvel_create_box", "{\"name\":\"Box1\",\"length\":10,\"width\":20,\"height\":30}"),
        ToolCall("call-2", "tirvel_transform_list_shapes", "")};
    // The first answer has text and two calls; after running them the panel asks again and
    // receives the second, final answer.
    FakeChatServer server({Canned(Reply(QStringLiteral("Building a box."), calls)), Canned(Reply(QStringLiteral("Done.")))});
    TirvelAiChatDockWidget panel;
    ConnectPanel(panel, server);
    command_test::MessageCapture channel;
    Send(panel, QStringLiteral("go"));
    ASSERT_TRUE(WaitFor([&] { return TranscriptHas(panel, QStringLiteral("Done.")); }));
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_TRUE(scripting_test::ShapeNames().contains(QStringLiteral("Box1")));

    const QJsonArray messages = MessagesOf(server.requests().at(1));
    // The follow-up carries the assistant turn and then one tool message per call, in call order,
    // each keyed by its call id.
    EXPECT_EQ(Roles(messages), (QStringList{"system", "user", "assistant", "tool:call-1", "tool:call-2"}));
    const QJsonObject assistant = messages.at(2).toObject();
    EXPECT_EQ(assistant.value("content").toString(), QStringLiteral("Building a box."));
    // The assistant message repeats the model's calls unchanged.
    EXPECT_EQ(assistant.value("tool_calls").toArray(), calls);
    QStringList summaries;
    // Messages 3 and 4 are the two tool messages.
    for (int i = 3; i < 5; ++i) {
        const QString content = messages.at(i).toObject().value("content").toString();
        const QJsonObject result = QJsonDocument::fromJson(content.toUtf8()).object();
        // Compact JSON of the whole result map.
        EXPECT_EQ(content, assistant_test::Compact(result));
        // Each tool result is expected to carry 13 keys, so adding or dropping a key in the result
        // map fails here.
        EXPECT_EQ(result.keys().size(), 13);
        EXPECT_TRUE(result.value("ok").toBool()) << content.toStdString();
        // The trimmed summaries are reused below to match the tool blocks and the channel lines.
        summaries.append(result.value("message").toString().trimmed());
    }
    EXPECT_EQ(QJsonDocument::fromJson(messages.at(3).toObject().value("content").toString().toUtf8())
                  .object().value("action").toString(),
              QStringLiteral("geometry.create_box"));
    EXPECT_TRUE(messages.at(4).toObject().value("content").toString().contains(QStringLiteral("Box1")));

    // The blocks in order: the prompt, the answer's text, one tool block per call, the last answer.
    const QString transcript = afterGreeting(panel);
    QStringList order{QStringLiteral("go"), QStringLiteral("Building a box."),
                      QStringLiteral("tirvel_create_box\n") + summaries.at(0),
                      QStringLiteral("tirvel_transform_list_shapes\n") + summaries.at(1), QStringLiteral("Done.")};
    // Each part is searched from where the previous one was found. std::max keeps the position
    // from going back when a part is missing (indexOf returns -1). For example, if "go" is found
    // at 4, "Building a box." must start at 4 or later.
    qsizetype at = 0;
    for (const QString& part : order) {
        const qsizetype next = transcript.indexOf(part, at);
        EXPECT_GE(next, at) << part.toStdString() << "\n" << transcript.toStdString();
        at = std::max(at, next);
    }
    // Exactly one "Tool" block per call.
    EXPECT_EQ(transcript.count(QStringLiteral("Tool\n")), 2);
    // The arguments are shown as indented JSON: an opening brace on its own line and the key/value
    // separator ": ".
    EXPECT_TRUE(transcript.contains(QStringLiteral("Arguments:\n{\n")));
    EXPECT_TRUE(transcript.contains(QStringLiteral("\"height\": 30,")));

    // One information line per call in the message channel.
    EXPECT_EQ(ChannelLines(channel, 0, "[AI Chat] "),
              (QStringList{QStringLiteral("[AI Chat] tirvel_create_box -> ") + summaries.at(0),
                           QStringLiteral("[AI Chat] tirvel_transform_list_shapes -> ") + summaries.at(1)}));
    // The final answer carried no calls, and the case expects the results list to be empty after
    // it.
    EXPECT_TRUE(panel.toolResultsForTest().isEmpty());
    EXPECT_EQ(StatusLabel(panel)->text(), QStringLiteral("Status: idle"));
}

TEST_F(AiChatConversation, ReplyShapesAndWhatTheTranscriptShows)
{
    // processed is the expected return of processCompletionPayloadForTest, and results the
    // expected number of tool results.
    struct Case
    {
        const char* label;
        const char* payload;
        bool processed;
        // Text the transcript gains after the greeting (empty: nothing).
        const char* shown;
        int results;
    };
    // The first nine payloads are accepted, the rest refused. Content parts are trimmed, empty or
    // non-text parts are skipped and the rest are joined by newlines: " a ", "", "b" gives "a\nb".
    // An answer with calls but no text shows "Executing Tirvel actions.". Blank, missing or
    // object-valued arguments all show as an empty object.
    const Case cases[] = {
        {"trimmed text", "{\"choices\":[{\"message\":{\"content\":\"  hi  \"}}]}", true, "hi", 0},
        {"content parts",
         "{\"choices\":[{\"message\":{\"content\":[{\"text\":\" a \"},{\"text\":\"\"},{\"text\":\"b\"}]}}]}", true,
         "a\nb", 0},
        {"parts of other kinds", "{\"choices\":[{\"message\":{\"content\":[1,{\"text\":5},{\"text\":\" c\"}]}}]}", true,
         "c", 0},
        {"number content, no calls", "{\"choices\":[{\"message\":{\"content\":5}}]}", true, "", 0},
        {"tool calls not an array", "{\"choices\":[{\"message\":{\"content\":\"t\",\"tool_calls\":\"x\"}}]}", true, "t",
         0},
        {"no text, one call",
         "{\"choices\":[{\"message\":{\"content\":null,\"tool_calls\":[{\"id\":\"1\",\"function\":{\"name\":"
         "\"tirvel_transform_list_shapes\",\"arguments\":\"{}\"}}]}}]}",
         true, "Executing Tirvel actions.", 1},
        {"arguments blank", "{\"choices\":[{\"message\":{\"tool_calls\":[{\"function\":{\"name\":\" tirvel_transform_list_shapes \",\"arguments\":\"  \"}}]}}]}",
         true, "Arguments:\n{\n}", 1},
        {"arguments missing", "{\"choices\":[{\"message\":{\"tool_calls\":[{\"function\":{\"name\":\"tirvel_transform_list_shapes\"}}]}}]}",
         true, "Arguments:\n{\n}", 1},
        {"arguments as an object",
         "{\"choices\":[{\"message\":{\"tool_calls\":[{\"function\":{\"name\":\"tirvel_create_box\",\"arguments\":{"
         "\"name\":\"X\",\"length\":1,\"width\":1,\"height\":1}}}]}}]}",
         true, "Arguments:\n{\n}", 1},
        {"no choices", "{\"choices\":[]}", false, "The AI provider returned no choices.", 0},
        {"choices missing", "{}", false, "The AI provider returned no choices.", 0},
        {"choice not an object", "{\"choices\":[1]}", false, "The AI provider returned no choices.", 0},
        {"no message", "{\"choices\":[{}]}", false, "The AI provider returned an empty assistant message.", 0},
        {"message not an object", "{\"choices\":[{\"message\":\"hi\"}]}", false,
         "The AI provider returned an empty assistant message.", 0},
        {"call not an object", "{\"choices\":[{\"message\":{\"tool_calls\":[5]}}]}", false,
         "The AI provider returned a malformed tool call.", 0},
        {"name missing", "{\"choices\":[{\"message\":{\"tool_calls\":[{\"function\":{\"arguments\":\"{}\"}}]}}]}", false,
         "Tool call is missing function name.", 0},
        {"name blank", "{\"choices\":[{\"message\":{\"tool_calls\":[{\"function\":{\"name\":\" \"}}]}}]}", false,
         "Tool call is missing function name.", 0},
        {"arguments an array",
         "{\"choices\":[{\"message\":{\"tool_calls\":[{\"function\":{\"name\":\"tirvel_transform_list_shapes\","
         "\"arguments\":\"[1]\"}}]}}]}",
         false, "Tool tirvel_transform_list_shapes returned invalid JSON arguments.", 0},
        {"arguments broken",
         "{\"choices\":[{\"message\":{\"tool_calls\":[{\"function\":{\"name\":\"tirvel_transform_list_shapes\","
         "\"arguments\":\"{bad\"}}]}}]}",
         false, "Tool tirvel_transform_list_shapes returned invalid JSON arguments.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new panel per row keeps one row's blocks and results out of the next.
        TirvelAiChatDockWidget panel;
        EXPECT_EQ(panel.processCompletionPayloadForTest(assistant_test::Object(c.payload)), c.processed);
        const QString shown = afterGreeting(panel).trimmed();
        // An empty expected text means the transcript must gain nothing at all after the greeting.
        if (*c.shown)
            EXPECT_TRUE(shown.contains(QString::fromUtf8(c.shown))) << shown.toStdString();
        else
            EXPECT_TRUE(shown.isEmpty()) << shown.toStdString();
        EXPECT_EQ(panel.toolResultsForTest().size(), c.results);
    }
}

TEST_F(AiChatConversation, TestDrivingRecordsMessagesAsARealAnswerWouldAndSendsNothing)
{
    // Gives the delete call below an existing shape to remove.
    scripting_test::AddNamedBox(QStringLiteral("A"));
    FakeChatServer server({Canned(Reply(QStringLiteral("ok")))});
    TirvelAiChatDockWidget panel;
    ConnectPanel(panel, server);
    // With no scripted answers, any box that opened would be answered No. An empty question list
    // afterwards shows that the delete asked nothing.
    QuestionAnswerer answerer;

    // A blank prompt is dropped without adding any block.
    panel.submitPromptForTest(QStringLiteral(" \n "));
    EXPECT_TRUE(afterGreeting(panel).trimmed().isEmpty());
    panel.submitPromptForTest(QStringLiteral("  first "));
    EXPECT_TRUE(afterGreeting(panel).contains(QStringLiteral("User\nfirst")));

    // Neither text nor calls: an assistant message with empty content, no block.
    const QString before = panel.transcriptPlainTextForTest();
    // An answer with neither text nor calls is accepted but adds no block; it still enters the
    // conversation as an empty assistant message.
    EXPECT_TRUE(panel.processCompletionPayloadForTest(Reply(QJsonValue())));
    EXPECT_EQ(panel.transcriptPlainTextForTest(), before);
    // A call without an id, and a delete that runs without a question.
    QJsonObject noId = ToolCall(nullptr, "tirvel_transform_list_shapes", "{}");
    EXPECT_TRUE(panel.processCompletionPayloadForTest(
        Reply(QString(), QJsonArray{noId, ToolCall("del", "tirvel_transform_delete", "{\"shapes\":[\"A\"]}")})));
    EXPECT_TRUE(answerer.questions().isEmpty());
    EXPECT_FALSE(scripting_test::ShapeNames().contains(QStringLiteral("A")));
    // Three calls with a malformed second: the first runs, the third does not, no tool message.
    const QJsonArray broken{ToolCall("c1", "tirvel_transform_list_shapes", "{}"), QJsonValue(5),
                            ToolCall("c3", "tirvel_create_box", "{\"name\":\"C\",\"length\":1,\"width\":1,\"height\":1}")};
    // Processing stops at the malformed second entry: the first call has run, the third has not,
    // and the answer counts as refused.
    EXPECT_FALSE(panel.processCompletionPayloadForTest(Reply(QString(), broken)));
    EXPECT_EQ(panel.toolResultsForTest().size(), 1);
    EXPECT_FALSE(scripting_test::ShapeNames().contains(QStringLiteral("C")));
    // The test-driving methods only change the conversation; nothing is posted to the server.
    EXPECT_TRUE(server.requests().isEmpty());

    // The next real request shows the conversation as it stands.
    Send(panel, QStringLiteral("probe"));
    ASSERT_TRUE(WaitFor([&] { return !server.requests().isEmpty() && TranscriptHas(panel, QStringLiteral("ok")); }));
    const QJsonArray messages = MessagesOf(server.requests().first());
    // In order: system, "first", the empty answer, the answer with two calls and their two tool
    // messages (the first without an id), the broken answer with no tool messages, and the new
    // prompt.
    EXPECT_EQ(Roles(messages),
              (QStringList{"system", "user", "assistant", "assistant", "tool:", "tool:del", "assistant", "user"}));
    EXPECT_EQ(messages.at(1).toObject().value("content").toString(), QStringLiteral("first"));
    // Compares the whole object, so the empty answer must carry exactly role and an empty content
    // string.
    EXPECT_EQ(messages.at(2).toObject(), assistant_test::Object("{\"role\":\"assistant\",\"content\":\"\"}"));
    EXPECT_EQ(messages.at(3).toObject().value("content").toString(), QString());
    EXPECT_EQ(messages.at(3).toObject().value("tool_calls").toArray().size(), 2);
    EXPECT_TRUE(messages.at(4).toObject().contains(QStringLiteral("tool_call_id")));
    EXPECT_EQ(messages.at(6).toObject().value("tool_calls").toArray(), broken);
    EXPECT_EQ(messages.at(7).toObject().value("content").toString(), QStringLiteral("probe"));
}

TEST_F(AiChatConversation, RepairLimitEndsTheLoopAfterExactlyThreeRequests)
{
    // The server repeats its last canned reply, so every request gets this same invalid call.
    const QJsonObject bad = Reply(QString(), QJsonArray{ToolCall("b", "tirvel_create_box", kBadBox)});
    FakeChatServer server({Canned(bad)});
    TirvelAiChatDockWidget panel;
    ConnectPanel(panel, server);
    Send(panel, QStringLiteral("box"));
    ASSERT_TRUE(WaitFor([&] { return TranscriptHas(panel, QStringLiteral("AI argument repair hit the retry limit.")); }));
    // The limit is reached while processing the third answer: nothing further was posted.
    EXPECT_EQ(server.requests().size(), 3);
    // The first two invalid answers each add a repair notice; the third reaches the limit and adds
    // the limit message once instead.
    EXPECT_EQ(afterGreeting(panel).count(QStringLiteral("The AI model needs to repair")), 2);
    EXPECT_EQ(afterGreeting(panel).count(
                  QStringLiteral("AI argument repair hit the retry limit. Review the latest parameter guidance and "
                                 "resend the request.")),
              1);
    // Each invalid answer adds an assistant message, its tool message and a system guidance
    // message, so the third request carries two such rounds.
    EXPECT_EQ(Roles(MessagesOf(server.requests().at(2))),
              (QStringList{"system", "user", "assistant", "tool:b", "system", "assistant", "tool:b", "system"}));
    EXPECT_EQ(StatusLabel(panel)->text(), QStringLiteral("Status: idle"));
    EXPECT_TRUE(Button(panel, QStringLiteral("Send"))->isEnabled());
}

TEST_F(AiChatConversation, AnAnswerWithoutInvalidCallsStartsTheRepairCountAgain)
{
    const QJsonObject bad = Reply(QString(), QJsonArray{ToolCall("b", "tirvel_create_box", kBadBox)});
    const QJsonObject good = Reply(QString(), QJsonArray{ToolCall("g", "tirvel_transform_list_shapes", "{}")});
    // The two bad answers give two repairs, the good one resets the count, and the next three bad
    // answers give two more repairs and then the limit. That is 6 requests and 4 repair notices in
    // all.
    FakeChatServer server({Canned(bad), Canned(bad), Canned(good), Canned(bad), Canned(bad), Canned(bad)});
    TirvelAiChatDockWidget panel;
    ConnectPanel(panel, server);
    Send(panel, QStringLiteral("box"));
    ASSERT_TRUE(WaitFor([&] { return TranscriptHas(panel, QStringLiteral("AI argument repair hit the retry limit.")); }));
    EXPECT_EQ(server.requests().size(), 6);
    EXPECT_EQ(afterGreeting(panel).count(QStringLiteral("The AI model needs to repair")), 4);
}

TEST_F(AiChatConversation, CancelWhileWaitingEndsTheRequestAndLeavesTheConversation)
{
    CannedReply held = Canned(Reply(QStringLiteral("late")), true);
    // The first reply is held and never released; only the second, sent after the cancel, is ever
    // delivered.
    FakeChatServer server({held, Canned(Reply(QStringLiteral("Second answer.")))});
    TirvelAiChatDockWidget panel;
    ConnectPanel(panel, server);
    command_test::MessageCapture channel;
    QPushButton* cancel = Button(panel, QStringLiteral("Cancel Request"));
    EXPECT_FALSE(cancel->isEnabled());
    Send(panel, QStringLiteral("first"));
    ASSERT_TRUE(WaitFor([&] { return server.requests().size() == 1; }));

    // Waiting: only "Cancel Request" can be pressed, the input is read-only.
    EXPECT_TRUE(cancel->isEnabled());
    EXPECT_FALSE(Button(panel, QStringLiteral("Send"))->isEnabled());
    EXPECT_FALSE(Button(panel, QStringLiteral("Clear Chat"))->isEnabled());
    EXPECT_FALSE(Button(panel, QStringLiteral("Export Python Script"))->isEnabled());
    EXPECT_TRUE(InputEdit(panel)->isReadOnly());
    EXPECT_TRUE(StatusLabel(panel)->text().startsWith(QStringLiteral("Status: requesting ")));
    EXPECT_TRUE(StatusLabel(panel)->text().endsWith(QStringLiteral("...")));

    const QString before = panel.transcriptPlainTextForTest();
    cancel->click();
    ASSERT_TRUE(WaitFor([&] { return StatusLabel(panel)->text() == QStringLiteral("Status: idle"); }));
    EXPECT_FALSE(cancel->isEnabled());
    EXPECT_TRUE(Button(panel, QStringLiteral("Send"))->isEnabled());
    // "System\n" is 7 characters, so mid(7) leaves the failure text of the block the cancel added.
    const QString added = panel.transcriptPlainTextForTest().mid(before.size()).trimmed();
    ASSERT_TRUE(added.startsWith(QStringLiteral("System\n"))) << added.toStdString();
    const QString failure = added.mid(7);
    EXPECT_FALSE(failure.isEmpty());
    // The failure text goes to the channel as a warning, whole.
    EXPECT_EQ(ChannelLines(channel, 2, ""), QStringList{failure});

    // The conversation is as before the request: the next prompt follows the first.
    Send(panel, QStringLiteral("second"));
    ASSERT_TRUE(WaitFor([&] { return TranscriptHas(panel, QStringLiteral("Second answer.")); }));
    ASSERT_EQ(server.requests().size(), 2);
    // The cancelled turn keeps its user message but gains no answer, so the next request shows two
    // user messages in a row.
    EXPECT_EQ(Roles(MessagesOf(server.requests().at(1))), (QStringList{"system", "user", "user"}));
}

TEST_F(AiChatConversation, ClearAndSendWhileWaitingAreRefusedAndClearWhileIdleStartsAgain)
{
    // The first reply is held, so the panel stays busy until releaseHeld is called.
    FakeChatServer server({Canned(Reply(QStringLiteral("Answered.")), true), Canned(Reply(QStringLiteral("Fresh.")))});
    TirvelAiChatDockWidget panel;
    ConnectPanel(panel, server);
    Send(panel, QStringLiteral("first"));
    ASSERT_TRUE(WaitFor([&] { return server.requests().size() == 1; }));

    // The buttons are disabled while waiting; the slot and Ctrl+Enter still reach the checks.
    ASSERT_TRUE(QMetaObject::invokeMethod(&panel, "onClearClicked"));
    EXPECT_TRUE(TranscriptHas(panel, QStringLiteral("Cannot clear the chat while a request is running.")));
    EXPECT_TRUE(TranscriptHas(panel, QStringLiteral("User\nfirst")));
    InputEdit(panel)->setPlainText(QStringLiteral("more"));
    // Ctrl+Return is the keyboard send. It must be refused with a notice while the input text
    // stays in place.
    QTest::keyClick(InputEdit(panel), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(TranscriptHas(panel, QStringLiteral("Wait for the current AI turn to finish before sending another prompt.")));
    EXPECT_EQ(InputEdit(panel)->toPlainText(), QStringLiteral("more"));

    server.releaseHeld();
    ASSERT_TRUE(WaitFor([&] { return TranscriptHas(panel, QStringLiteral("Answered.")); }));
    ASSERT_TRUE(WaitFor([&] { return StatusLabel(panel)->text() == QStringLiteral("Status: idle"); }));

    // Idle: the transcript and the conversation start again; the last results stay readable.
    EXPECT_TRUE(panel.processCompletionPayloadForTest(
        Reply(QString(), QJsonArray{ToolCall("l", "tirvel_transform_list_shapes", "{}")})));
    Button(panel, QStringLiteral("Clear Chat"))->click();
    EXPECT_EQ(panel.transcriptPlainTextForTest().trimmed(), QStringLiteral("System\n") + QString::fromLatin1(kGreeting));
    // Clear resets the transcript and the conversation but keeps the last tool results.
    EXPECT_EQ(panel.toolResultsForTest().size(), 1);
    Send(panel, QStringLiteral("again"));
    ASSERT_TRUE(WaitFor([&] { return TranscriptHas(panel, QStringLiteral("Fresh.")); }));
    // After the clear the request starts over with only the system prompt and the new prompt.
    EXPECT_EQ(Roles(MessagesOf(server.requests().at(1))), (QStringList{"system", "user"}));
}

TEST_F(AiChatConversation, SendChecksKeepTheInputAndSendNothing)
{
    FakeChatServer server({Canned(Reply(QStringLiteral("From the environment.")))});
    TirvelAiChatDockWidget panel;
    // The key field is left empty, and PanelTest has unset the provider key variables.
    ConnectPanel(panel, server, QString());

    struct Case
    {
        const char* input;
        const char* block;
    };
    const Case cases[] = {{" \n\t ", "Input is empty."},
                          {"a box", "API key is empty. Set DEEPSEEK_API_KEY or enter a key in the panel."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        Send(panel, QString::fromUtf8(c.input));
        // The refusal block must be the last text, whether or not a trailing newline follows it.
        EXPECT_TRUE(afterGreeting(panel).endsWith(QString::fromUtf8(c.block) + QLatin1Char('\n'))
                    || afterGreeting(panel).trimmed().endsWith(QString::fromUtf8(c.block)))
            << afterGreeting(panel).toStdString();
        EXPECT_EQ(InputEdit(panel)->toPlainText(), QString::fromUtf8(c.input));
    }
    EXPECT_FALSE(TranscriptHas(panel, QStringLiteral("User\n")));
    // Lets queued events run once, so a request queued by mistake would be seen before the check
    // below.
    QTest::qWait(0);
    EXPECT_TRUE(server.requests().isEmpty());

    // With the field empty, the provider's environment variable supplies the key.
    ::setenv("DEEPSEEK_API_KEY", "sk-from-env", 1);
    Send(panel, QStringLiteral("a box"));
    ASSERT_TRUE(WaitFor([&] { return TranscriptHas(panel, QStringLiteral("From the environment.")); }));
    ASSERT_EQ(server.requests().size(), 1);
    // The fake server stores header names in lower case, hence "authorization".
    EXPECT_EQ(server.requests().first().headers.value("authorization"), QByteArray("Bearer sk-from-env"));
}

TEST_F(AiChatConversation, AFailedRequestIsShownAndLoggedAndLeavesTheConversation)
{
    FakeChatServer server({Failure(500, "{\"error\":\"boom\"}"), Canned(Reply(QStringLiteral("Recovered.")))});
    TirvelAiChatDockWidget panel;
    ConnectPanel(panel, server);
    command_test::MessageCapture channel;
    Send(panel, QStringLiteral("first"));
    ASSERT_TRUE(WaitFor([&] { return TranscriptHas(panel, QStringLiteral("{\"error\":\"boom\"}")); }));
    ASSERT_TRUE(WaitFor([&] { return StatusLabel(panel)->text() == QStringLiteral("Status: idle"); }));
    const QStringList warnings = ChannelLines(channel, 2, "");
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.first().endsWith(QStringLiteral("{\"error\":\"boom\"}")));
    // The first line of the warning must also appear in the transcript as a system block.
    EXPECT_TRUE(TranscriptHas(panel, QStringLiteral("System\n") + warnings.first().section(QLatin1Char('\n'), 0, 0)));

    Send(panel, QStringLiteral("second"));
    ASSERT_TRUE(WaitFor([&] { return TranscriptHas(panel, QStringLiteral("Recovered.")); }));
    // The failed turn keeps its user message but gains no answer.
    EXPECT_EQ(Roles(MessagesOf(server.requests().at(1))), (QStringList{"system", "user", "user"}));
}

TEST_F(AiChatConversation, AMarkerKeyShowsInNoChannelMessageLogLineTranscriptOrRecord)
{
    const QString marker = QStringLiteral("sk-MARKER-5c1e9a07d3");
    scripting_test::AddNamedBox(QStringLiteral("A"));
    // The bad second call makes the panel post again, and that second request fails with 401. This
    // covers both the tool path and the failure path.
    FakeChatServer server({Canned(Reply(QStringLiteral("Working."),
                                        QJsonArray{ToolCall("c1", "tirvel_create_box", "{\"name\":\"K\",\"length\":1,\"width\":1,\"height\":1}"),
                                                   ToolCall("c2", "tirvel_create_box", kBadBox)})),
                           Failure(401, "{\"error\":\"invalid key\"}")});
    QtLogRecorder qtLog;
    command_test::MessageCapture channel;
    TirvelAiChatDockWidget panel;
    ConnectPanel(panel, server, marker);
    Send(panel, QStringLiteral("make K"));
    ASSERT_TRUE(WaitFor([&] { return TranscriptHas(panel, QStringLiteral("invalid key")); }));
    ASSERT_EQ(server.requests().size(), 2);

    // The key went where it belongs, and only there.
    EXPECT_EQ(server.requests().first().headers.value("authorization"), QByteArray("Bearer ") + marker.toUtf8());
    for (const assistant_test::RecordedRequest& request : server.requests())
        EXPECT_FALSE(request.body.contains(marker.toUtf8()));
    // Requires some channel messages, so the loop below has something to check.
    EXPECT_GE(channel.Messages().size(), 3u);
    for (const auto& [level, text] : channel.Messages())
        EXPECT_FALSE(text.contains(marker)) << text.toStdString();
    for (const QString& line : QtLogRecorder::lines())
        EXPECT_FALSE(line.contains(marker)) << line.toStdString();
    EXPECT_FALSE(panel.transcriptPlainTextForTest().contains(marker));
    // The logs reach the outside only through the exported script, which embeds them encoded.
    const QString script = panel.pythonInspectionScriptTextForTest();
    ASSERT_FALSE(script.isEmpty());
    EXPECT_FALSE(script.contains(marker));
    for (const char* name : {"REQUEST_AUDIT", "RESPONSE_AUDIT", "TOOL_CALLS"}) {
        const QJsonArray records = EmbeddedRecords(script, name);
        EXPECT_FALSE(records.isEmpty()) << name;
        EXPECT_FALSE(QJsonDocument(records).toJson().contains(marker.toUtf8())) << name;
    }
    // Both replies are recorded, including the failed one.
    const QJsonArray replies = EmbeddedRecords(script, "RESPONSE_AUDIT");
    ASSERT_EQ(replies.size(), 2);
    // A failed reply is recorded as an object whose only key is "error", ending with the body that
    // was received.
    EXPECT_EQ(replies.at(1).toObject().keys(), QStringList{QStringLiteral("error")});
    EXPECT_TRUE(replies.at(1).toObject().value("error").toString().endsWith(QStringLiteral("{\"error\":\"invalid key\"}")));
}

TEST_F(AiChatConversation, EachRequestIsRecordedWithTenKeysAndTheEndpointAsTyped)
{
    const QJsonArray calls{ToolCall("c1", "tirvel_create_box", "{\"name\":\"R\",\"length\":1,\"width\":2,\"height\":3}")};
    const QJsonObject first = Reply(QStringLiteral("Making R."), calls);
    const QJsonObject second = Reply(QStringLiteral("Made R."));
    FakeChatServer server({Canned(first), Canned(second)});
    TirvelAiChatDockWidget panel;
    ConnectPanel(panel, server, QStringLiteral("sk-record-secret"));
    // The address is typed with surrounding blanks and a trailing slash.
    FormField<QLineEdit>(panel, QStringLiteral("Base URL"))->setText(QStringLiteral(" ") + server.baseUrl("/v1/") + QStringLiteral(" "));
    Send(panel, QStringLiteral("make R"));
    ASSERT_TRUE(WaitFor([&] { return TranscriptHas(panel, QStringLiteral("Made R.")); }));
    ASSERT_EQ(server.requests().size(), 2);
    // The client posts to the address without the trailing slash.
    EXPECT_EQ(server.requests().first().path, QByteArray("/v1/chat/completions"));

    const QString script = panel.pythonInspectionScriptTextForTest();
    const QJsonArray records = EmbeddedRecords(script, "REQUEST_AUDIT");
    ASSERT_EQ(records.size(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const QJsonObject record = records.at(i).toObject();
        // Keys come back sorted; the list pins exactly ten keys per record, with no key field
        // among them.
        EXPECT_EQ(record.keys(), (QStringList{"api_key_env", "base_url", "endpoint", "messages", "model", "provider_id",
                                              "provider_name", "temperature", "tool_choice", "tools"}));
        EXPECT_EQ(record.value("api_key_env").toString(), QStringLiteral("DEEPSEEK_API_KEY"));
        // The record keeps the typed address without the blanks but with its trailing slash.
        EXPECT_EQ(record.value("base_url").toString(), server.baseUrl("/v1/"));
        EXPECT_EQ(record.value("endpoint").toString(), server.baseUrl("/v1/") + QStringLiteral("/chat/completions"));
        EXPECT_EQ(record.value("model").toString(), QStringLiteral("test-model"));
        EXPECT_EQ(record.value("temperature").toDouble(-1.0), 0.0);
        EXPECT_EQ(record.value("tool_choice").toString(), QStringLiteral("auto"));
        EXPECT_EQ(record.value("tools").toArray().size(), TirvelChatToolCatalog::definitions().size());
        // The recorded messages must equal what was actually posted in that request.
        EXPECT_EQ(record.value("messages").toArray(), MessagesOf(server.requests().at(i)));
    }
    EXPECT_FALSE(QJsonDocument(records).toJson().contains("sk-record-secret"));

    const QJsonArray replies = EmbeddedRecords(script, "RESPONSE_AUDIT");
    // Replies are recorded exactly as received, in order.
    EXPECT_EQ(replies, (QJsonArray{first, second}));
    const QJsonArray toolCalls = EmbeddedRecords(script, "TOOL_CALLS");
    ASSERT_EQ(toolCalls.size(), 1);
    const QJsonObject entry = toolCalls.first().toObject();
    EXPECT_EQ(entry.keys(), (QStringList{"action", "arguments", "result", "tool_name"}));
    EXPECT_EQ(entry.value("tool_name").toString(), QStringLiteral("tirvel_create_box"));
    EXPECT_EQ(entry.value("action").toString(), QStringLiteral("geometry.create_box"));
    EXPECT_EQ(entry.value("arguments").toObject(), assistant_test::Object("{\"name\":\"R\",\"length\":1,\"width\":2,\"height\":3}"));
    EXPECT_TRUE(entry.value("result").toObject().value("ok").toBool());

    // Clearing empties the logs: nothing is left to export.
    Button(panel, QStringLiteral("Clear Chat"))->click();
    // With the logs emptied, the export text is empty.
    EXPECT_TRUE(panel.pythonInspectionScriptTextForTest().isEmpty());
}

TEST_F(AiChatConversation, WithTheChineseInterfaceTheLoopsTextsAndTheStatusFollowTheTable)
{
    LanguageManager& manager = LanguageManager::Instance();
    // The language manager needs the application before SetLanguage can switch the texts.
    manager.Initialize(ovra_test::GuiApplication());
    FakeChatServer server({Canned(Reply(QStringLiteral("Answered.")), true)});
    TirvelAiChatDockWidget panel;
    ConnectPanel(panel, server);
    // Found by their English texts before the switch.
    QPushButton* clear = Button(panel, QStringLiteral("Clear Chat"));
    QLabel* status = StatusLabel(panel);
    Send(panel, QStringLiteral("first"));
    ASSERT_TRUE(WaitFor([&] { return server.requests().size() == 1; }));
    const QString requesting = status->text();
    ASSERT_TRUE(requesting.startsWith(QStringLiteral("Status: requesting ")));
    // "Status: requesting " is 19 characters and the closing "..." is 3, so this keeps what lies
    // between. For example, "Status: requesting X..." gives "X".
    const QString provider = requesting.mid(19, requesting.size() - 19 - 3);

    // A switch while waiting shows the running request's status in the new language.
    manager.SetLanguage(LanguageManager::Chinese, false);
    EXPECT_EQ(status->text(), QStringLiteral("状态：正在请求 %1...").arg(provider));
    server.releaseHeld();
    ASSERT_TRUE(WaitFor([&] { return status->text() == QStringLiteral("状态：空闲"); }));

    // The panel's own refusals and failure texts come from the table as well.
    EXPECT_TRUE(panel.processCompletionPayloadForTest(
        Reply(QString(), QJsonArray{ToolCall("u", "tirvel_no_such_tool", "{}")})));
    EXPECT_EQ(panel.toolResultsForTest().value(0).toMap().value("message").toString(),
              QStringLiteral("该工具未在内置 Tirvel AI 工具目录中开放。"));
    EXPECT_TRUE(TranscriptHas(panel, QStringLiteral("正在执行 Tirvel 操作。")));
    // An empty choices list is refused, with the translated text.
    EXPECT_FALSE(panel.processCompletionPayloadForTest(assistant_test::Object("{\"choices\":[]}")));
    EXPECT_TRUE(TranscriptHas(panel, QStringLiteral("AI 服务商没有返回任何候选结果。")));
    clear->click();
    EXPECT_TRUE(TranscriptHas(panel, QStringLiteral("AI 对话已就绪。请描述要构建的几何体。")));
    // Switches back to English so that later cases, which find widgets by their English texts,
    // still work.
    manager.SetLanguage(LanguageManager::English, false);
}

} // namespace test_ai_chat_conversation_cpp
