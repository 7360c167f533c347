// The panel's guard between a model's tool call and the automation service: the results it
// makes itself (unknown tool, invalid arguments, a refusal) with the contract's thirteen keys,
// the questions before deletions and overwrites (answered through the modal box), the calls
// that run without one, and the repair instruction sent back after invalid arguments.
#include "AiChatTestSupport.h"

#include "TirvelChatToolCatalog.h"

#include <QDir>
#include <QFile>

namespace test_ai_chat_tool_execution_cpp {

using namespace ai_chat_test;
using assistant_test::FakeChatServer;

namespace {

// Fixture for the guard tests. Cases either feed calls straight through the test-payload path, or
// drive a fake server and answer modal questions through QuestionAnswerer.
class AiChatToolExecution : public PanelTest
{
protected:
    // Processes one answer holding the calls as a test payload (no question, no request).
    static QList<QVariant> runCalls(TirvelAiChatDockWidget& panel, const QJsonArray& calls)
    {
        // EXPECT rather than ASSERT: gtest's ASSERT macros return void, which a function returning
        // a list cannot do.
        EXPECT_TRUE(panel.processCompletionPayloadForTest(Reply(QString(), calls)));
        // The tests read results[i] as the outcome of calls[i].
        return panel.toolResultsForTest();
    }

    static QString casePath(const char* name)
    {
        // QDir::filePath joins the case folder and the name with the platform separator.
        return QDir(QString::fromStdString(ovra_test::CaseFolder())).filePath(QString::fromUtf8(name));
    }

    // Creates or truncates the file with a few bytes, so a tool sees an existing target. A failed
    // ASSERT here returns only from this helper, not from the calling case.
    static void touch(const QString& path)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("existing");
    }
};

QJsonObject ResultOfToolMessage(const QJsonObject& message)
{
    // A tool message carries its result as JSON text in "content". Text that does not parse gives
    // an empty object, whose keys then read as empty strings.
    return QJsonDocument::fromJson(message.value(QStringLiteral("content")).toString().toUtf8()).object();
}

} // namespace

TEST_F(AiChatToolExecution, RefusalsMadeByThePanelHoldTheThirteenKeysWithTheirTypes)
{
    TirvelAiChatDockWidget panel;
    // Two calls the panel refuses itself: a name missing from the catalogue, and a box whose
    // length is a string instead of a number.
    const QList<QVariant> results =
        runCalls(panel, QJsonArray{ToolCall("c1", "tirvel_no_such_tool", "{}"),
                                   ToolCall("c2", "tirvel_create_box", "{\"name\":\"B\",\"length\":\"ten\",\"width\":1,\"height\":1}")});
    ASSERT_EQ(results.size(), 2);

    struct Case
    {
        const char* action;
        const char* code;
        bool retryable;
        bool dataEmpty;
    };
    // The unknown tool has no catalogue entry, so its action echoes the called name. The invalid
    // box reports the catalogue's action name, is retryable, and carries non-empty data, which is
    // the repair material checked in the next test.
    const Case cases[] = {{"tirvel_no_such_tool", "TOOL_NOT_SUPPORTED", false, true},
                          {"geometry.create_box", "INVALID_ARGUMENT", true, false}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(cases[i].code);
        const QVariantMap result = results[i].toMap();
        QStringList keys = result.keys();
        // QVariantMap::keys() is sorted, so the expected list is alphabetical, and equality also
        // rules out any extra or missing key.
        EXPECT_EQ(keys, (QStringList{"action", "artifacts", "code", "data", "elapsed_ms", "job_id", "message", "ok",
                                     "request_id", "retryable", "side_effects", "state", "warnings"}));
        // typeId() checks the variant's stored type, so for example a number stored as a string
        // fails even if it would convert.
        const auto typeOf = [&result](const char* key) { return result.value(QString::fromLatin1(key)).typeId(); };
        for (const char* key : {"action", "code", "message", "state", "request_id", "job_id"})
            EXPECT_EQ(typeOf(key), QMetaType::QString) << key;
        for (const char* key : {"ok", "retryable"})
            EXPECT_EQ(typeOf(key), QMetaType::Bool) << key;
        for (const char* key : {"data", "artifacts", "warnings", "side_effects"})
            EXPECT_EQ(typeOf(key), QMetaType::QVariantMap) << key;
        // elapsed_ms is an Int, and below it is 0 because no service call was timed.
        EXPECT_EQ(typeOf("elapsed_ms"), QMetaType::Int);

        EXPECT_EQ(result.value("action").toString(), QString::fromLatin1(cases[i].action));
        EXPECT_EQ(result.value("code").toString(), QString::fromLatin1(cases[i].code));
        EXPECT_FALSE(result.value("ok").toBool());
        EXPECT_EQ(result.value("state").toString(), QStringLiteral("failed"));
        EXPECT_EQ(result.value("retryable").toBool(), cases[i].retryable);
        EXPECT_EQ(result.value("data").toMap().isEmpty(), cases[i].dataEmpty);
        for (const char* key : {"artifacts", "warnings", "side_effects"})
            EXPECT_TRUE(result.value(QString::fromLatin1(key)).toMap().isEmpty()) << key;
        // The IDs are present but empty strings; no request or job was made for a refusal.
        EXPECT_TRUE(result.value("request_id").toString().isEmpty());
        EXPECT_TRUE(result.value("job_id").toString().isEmpty());
        EXPECT_EQ(result.value("elapsed_ms").toInt(), 0);
    }
    EXPECT_EQ(results[0].toMap().value("message").toString(),
              QStringLiteral("Tool is not exposed in the built-in Tirvel AI catalog."));
    // Nothing was created by the refused call.
    EXPECT_FALSE(scripting_test::ShapeNames().contains(QStringLiteral("B")));
}

TEST_F(AiChatToolExecution, ValidationFailureCarriesTheCheckersTextTheGuideAndTheAnnotatedSchema)
{
    TirvelAiChatDockWidget panel;
    const char* arguments = "{\"name\":\"B\",\"length\":\"ten\",\"width\":1,\"height\":1}";
    const QList<QVariant> results = runCalls(panel, QJsonArray{ToolCall("c1", "tirvel_create_box", arguments)});
    ASSERT_EQ(results.size(), 1);

    // The expected message is computed through the catalogue's own validator, so the test follows
    // its wording instead of fixing the text here.
    const TirvelChatToolDefinition* definition = TirvelChatToolCatalog::findTool(QStringLiteral("tirvel_create_box"));
    ASSERT_NE(definition, nullptr);
    QString expectedError;
    ASSERT_FALSE(TirvelChatToolCatalog::validateArguments(*definition, assistant_test::Object(arguments), &expectedError));

    const QVariantMap result = results.first().toMap();
    EXPECT_EQ(result.value("message").toString(), expectedError);
    const QVariantMap data = result.value("data").toMap();
    // Exactly these four keys, in sorted order as QVariantMap returns them.
    EXPECT_EQ(data.keys(), (QStringList{"expected_schema", "parameter_guide", "tool_name", "validation_error"}));
    EXPECT_EQ(data.value("tool_name").toString(), QStringLiteral("tirvel_create_box"));
    EXPECT_EQ(data.value("validation_error").toString(), expectedError);
    EXPECT_EQ(data.value("parameter_guide").toString(), TirvelChatToolCatalog::buildParameterGuide(*definition));
    EXPECT_EQ(data.value("expected_schema").typeId(), QMetaType::QVariantMap);
    // The schema travels as a variant map; converting it back to JSON lets it be compared with the
    // catalogue's annotated schema as a whole.
    EXPECT_EQ(QJsonObject::fromVariantMap(data.value("expected_schema").toMap()),
              TirvelChatToolCatalog::buildAnnotatedInputSchema(*definition));
}

TEST_F(AiChatToolExecution, RiskyCallsAskFirstAndOnlyYesLetsThemRun)
{
    // A and B exist so that delete questions can list real names. Only the last case, which
    // answers Yes, may remove A.
    scripting_test::AddNamedBox(QStringLiteral("A"));
    scripting_test::AddNamedBox(QStringLiteral("B"), 5.0, 20.0);
    const QString existingFile = casePath("existing.tirvel");
    // Existing files at the save-as and export targets, so both tools must ask before overwriting.
    touch(existingFile);
    touch(casePath("existing.step"));
    // An existing folder also counts as an existing target and triggers the overwrite question.
    QDir().mkpath(casePath("folder"));
    // Two blanks before and one after the path. The expected question shows the trimmed path, so
    // the panel trims before checking and before asking.
    const QString folderWithBlanks = QStringLiteral("  ") + casePath("folder") + QStringLiteral(" ");
    // Never created, so exporting there asks nothing.
    const QString freshPath = casePath("fresh.step");

    const auto args = [](const char* key, const QString& value) {
        // Builds a compact one-key JSON object, so paths with any characters are escaped
        // correctly.
        return QString::fromUtf8(QJsonDocument(QJsonObject{{QString::fromLatin1(key), value}}).toJson(QJsonDocument::Compact));
    };
    struct Case
    {
        const char* label;
        const char* tool;
        QString arguments;
        QList<QMessageBox::StandardButton> answers;
        // Empty: no question.
        QString title;
        QString question;
        // The result's code and message, or (null code) anything but a refusal.
        const char* code;
        const char* message;
    };
    // Cases run in this order against one document and one case folder. A null code means anything
    // but a panel refusal. A null message leaves the text unchecked, as for invalid arguments,
    // where it is the validator's text. The refs-only delete lists no names, so its question ends
    // with the newline. The empty shapes list fails validation before any question. The relative
    // path is shown as given. A blank save-as path asks nothing.
    const Case cases[] = {
        {"delete refused", "tirvel_transform_delete", QStringLiteral("{\"shapes\":[\"A\",\"B\"]}"), {QMessageBox::No},
         QStringLiteral("Confirm Delete"), QStringLiteral("Delete these shapes?\nA, B"), "USER_CANCELLED",
         "User rejected deleting shapes."},
        {"delete by refs only", "tirvel_transform_delete", QStringLiteral("{\"shape_refs\":[\"0:1:1:1\"]}"),
         {QMessageBox::No}, QStringLiteral("Confirm Delete"), QStringLiteral("Delete these shapes?\n"),
         "USER_CANCELLED", "User rejected deleting shapes."},
        {"delete with invalid arguments", "tirvel_transform_delete", QStringLiteral("{\"shapes\":[]}"), {}, QString(),
         QString(), "INVALID_ARGUMENT", nullptr},
        {"save-as over a file", "tirvel_save_document_as", args("file_path", existingFile), {QMessageBox::No},
         QStringLiteral("Confirm Save As"), QStringLiteral("The target file already exists.\nOverwrite?\n") + existingFile,
         "USER_CANCELLED", "User rejected overwriting an existing file."},
        {"export over a folder, blanks around", "tirvel_export_geometry", args("file_path", folderWithBlanks),
         {QMessageBox::No}, QStringLiteral("Confirm Export"),
         QStringLiteral("The target file already exists.\nOverwrite?\n") + casePath("folder"), "USER_CANCELLED",
         "User rejected overwriting an existing file."},
        {"export over a relative path", "tirvel_export_geometry", args("file_path", QStringLiteral("existing.step")),
         {QMessageBox::No}, QStringLiteral("Confirm Export"),
         QStringLiteral("The target file already exists.\nOverwrite?\nexisting.step"), "USER_CANCELLED",
         "User rejected overwriting an existing file."},
        {"export to a new path", "tirvel_export_geometry", args("file_path", freshPath), {}, QString(), QString(),
         nullptr, nullptr},
        {"save-as with a blank path", "tirvel_save_document_as", args("file_path", QStringLiteral("  ")), {}, QString(),
         QString(), nullptr, nullptr},
        {"export over a file, agreed", "tirvel_export_geometry", args("file_path", casePath("existing.step")),
         {QMessageBox::Yes}, QStringLiteral("Confirm Export"),
         QStringLiteral("The target file already exists.\nOverwrite?\n") + casePath("existing.step"), nullptr, nullptr},
        {"delete agreed", "tirvel_transform_delete", QStringLiteral("{\"shapes\":[\"A\"]}"), {QMessageBox::Yes},
         QStringLiteral("Confirm Delete"), QStringLiteral("Delete these shapes?\nA"), nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh server per case: the first answer carries the single call, and the second ends
        // the exchange, so the panel makes exactly two requests.
        FakeChatServer server({Canned(Reply(QString(), QJsonArray{ToolCall("call-1", c.tool, c.arguments.toUtf8().constData())})),
                               Canned(Reply(QStringLiteral("Finished.")))});
        ASSERT_TRUE(server.listening());
        TirvelAiChatDockWidget panel;
        ConnectPanel(panel, server);
        // Answers modal boxes with the listed buttons in turn and records each question's title
        // and text. An empty list is used for cases where no question is expected.
        QuestionAnswerer answerer(c.answers);
        Send(panel, QStringLiteral("go"));
        ASSERT_TRUE(WaitFor([&] { return panel.transcriptPlainTextForTest().contains(QStringLiteral("Finished.")); }));
        ASSERT_EQ(server.requests().size(), 2);

        // An empty title means the call must have run or been refused without any modal question.
        if (c.title.isEmpty()) {
            EXPECT_TRUE(answerer.questions().isEmpty());
        } else {
            ASSERT_EQ(answerer.questions().size(), 1);
            EXPECT_EQ(answerer.questions().first().title, c.title);
            EXPECT_EQ(answerer.questions().first().text, c.question);
        }
        // system, user, assistant, the tool message (and a repair instruction after invalid arguments).
        const QJsonArray messages = MessagesOf(server.requests().at(1));
        ASSERT_GE(messages.size(), 4);
        // Index 3 is the tool message that follows system, user and assistant, as noted above.
        const QJsonObject result = ResultOfToolMessage(messages.at(3).toObject());
        const QString code = result.value("code").toString();
        if (c.code) {
            EXPECT_EQ(code, QString::fromLatin1(c.code));
            // A refused call names the tool's action, not the name the model called.
            EXPECT_EQ(result.value("action").toString(),
                      TirvelChatToolCatalog::findTool(QString::fromLatin1(c.tool))->action);
            if (c.message)
                EXPECT_EQ(result.value("message").toString(), QString::fromLatin1(c.message));
        } else {
            // An allowed call may still succeed or fail in the service; only the panel's own
            // refusal codes are ruled out.
            EXPECT_NE(code, QStringLiteral("USER_CANCELLED"));
            EXPECT_NE(code, QStringLiteral("TOOL_NOT_SUPPORTED"));
        }
    }
    // Only the agreed delete took a shape away.
    const QStringList names = scripting_test::ShapeNames();
    // A is gone only because of the final Yes case; B survives because every case that names B
    // answers No.
    EXPECT_FALSE(names.contains(QStringLiteral("A")));
    EXPECT_TRUE(names.contains(QStringLiteral("B")));
}

TEST_F(AiChatToolExecution, ATestPayloadRunsTheRiskyToolsWithoutAQuestion)
{
    scripting_test::AddNamedBox(QStringLiteral("A"));
    scripting_test::AddNamedBox(QStringLiteral("B"), 5.0, 20.0);
    const QString saved = casePath("saved.tirvel");
    const QString exported = casePath("exported.step");
    touch(saved);
    touch(exported);
    TirvelAiChatDockWidget panel;
    // Constructed with no answers, so it only records any question that appears.
    QuestionAnswerer answerer;
    const auto call = [](const char* id, const char* tool, const QString& path) {
        // The path is packed into a JSON object, so blanks or separators in the case folder stay
        // valid JSON.
        return ToolCall(id, tool, QJsonDocument(QJsonObject{{QStringLiteral("file_path"), path}}).toJson().constData());
    };
    // A delete plus overwrites of two existing files. Each would ask if it came from a real
    // answer, but here nothing is asked.
    const QList<QVariant> results =
        runCalls(panel, QJsonArray{ToolCall("d", "tirvel_transform_delete", "{\"shapes\":[\"A\"]}"),
                                   call("s", "tirvel_save_document_as", saved),
                                   call("e", "tirvel_export_geometry", exported)});
    EXPECT_TRUE(answerer.questions().isEmpty());
    ASSERT_EQ(results.size(), 3);
    for (const QVariant& result : results)
        EXPECT_NE(result.toMap().value("code").toString(), QStringLiteral("USER_CANCELLED"));
    EXPECT_TRUE(results.at(0).toMap().value("ok").toBool());
    // The delete really ran: only B is left.
    EXPECT_EQ(scripting_test::ShapeNames(), QStringList{QStringLiteral("B")});

    // The flag lasts only for the test payload: a real answer asks again.
    FakeChatServer server({Canned(Reply(QString(), QJsonArray{ToolCall("d2", "tirvel_transform_delete", "{\"shapes\":[\"B\"]}")})),
                           Canned(Reply(QStringLiteral("Finished.")))});
    ConnectPanel(panel, server);
    Send(panel, QStringLiteral("delete B"));
    ASSERT_TRUE(WaitFor([&] { return panel.transcriptPlainTextForTest().contains(QStringLiteral("Finished.")); }));
    // The real answer raised exactly one question, and since B is still present afterwards, the
    // delete did not run.
    EXPECT_EQ(answerer.questions().size(), 1);
    EXPECT_EQ(scripting_test::ShapeNames(), QStringList{QStringLiteral("B")});
}

TEST_F(AiChatToolExecution, RepairInstructionNamesEachInvalidCallWithItsActionDetailAndGuide)
{
    const char* badBox = "{\"name\":\"B\",\"length\":\"ten\",\"width\":1,\"height\":1}";
    // Three calls: a box that fails the panel's schema check, a list call with empty argument text
    // that is not named as invalid, and an export whose blank path passes the schema but is
    // refused by the service.
    FakeChatServer server({Canned(Reply(QString(), QJsonArray{ToolCall("c1", "tirvel_create_box", badBox),
                                                              ToolCall("c2", "tirvel_transform_list_shapes", ""),
                                                              ToolCall("c3", "tirvel_export_geometry", "{\"file_path\":\"  \"}")})),
                           Canned(Reply(QStringLiteral("Finished.")))});
    TirvelAiChatDockWidget panel;
    ConnectPanel(panel, server);
    Send(panel, QStringLiteral("box"));
    ASSERT_TRUE(WaitFor([&] { return panel.transcriptPlainTextForTest().contains(QStringLiteral("Finished.")); }));
    ASSERT_EQ(server.requests().size(), 2);

    const TirvelChatToolDefinition* box = TirvelChatToolCatalog::findTool(QStringLiteral("tirvel_create_box"));
    const TirvelChatToolDefinition* exportTool = TirvelChatToolCatalog::findTool(QStringLiteral("tirvel_export_geometry"));
    QString boxError;
    // The box's expected detail comes from the catalogue validator, just as the panel computes it.
    TirvelChatToolCatalog::validateArguments(*box, assistant_test::Object(badBox), &boxError);

    const QJsonArray messages = MessagesOf(server.requests().at(1));
    // system, user, assistant, three tool messages, the instruction.
    ASSERT_EQ(messages.size(), 7);
    // The export's refusal is the service's own: it has no "data", so its message and the
    // catalogue's guide stand in.
    const QJsonObject exportResult = ResultOfToolMessage(messages.at(5).toObject());
    ASSERT_EQ(exportResult.value("code").toString(), QStringLiteral("INVALID_ARGUMENT"));
    ASSERT_FALSE(exportResult.value("data").toObject().contains(QStringLiteral("validation_error")));
    // Trimmed because the instruction embeds the service's message without surrounding whitespace.
    const QString exportMessage = exportResult.value("message").toString().trimmed();
    ASSERT_FALSE(exportMessage.isEmpty());

    // A fixed header, then one line per invalid call in call order: "- <tool> (<action>): <detail>
    // Parameters: <guide>", joined by newlines with no trailing one. The list call does not
    // appear.
    const QString expected =
        QStringLiteral("The AI model needs to repair the previous tool arguments. Reuse the same tool when possible, "
                       "change only the invalid arguments, and follow these parameter rules:\n")
        + QStringLiteral("- tirvel_create_box (geometry.create_box): ") + boxError + QStringLiteral(" Parameters: ")
        + TirvelChatToolCatalog::buildParameterGuide(*box) + QStringLiteral("\n- tirvel_export_geometry (geometry.export): ")
        + exportMessage + QStringLiteral(" Parameters: ") + TirvelChatToolCatalog::buildParameterGuide(*exportTool);
    const QJsonObject instruction = messages.at(6).toObject();
    // The instruction is sent as a system message placed after all tool messages.
    EXPECT_EQ(instruction.value("role").toString(), QStringLiteral("system"));
    EXPECT_EQ(instruction.value("content").toString(), expected);
    // The same text stands in the transcript as a system block.
    EXPECT_TRUE(panel.transcriptPlainTextForTest().contains(QStringLiteral("- tirvel_create_box (geometry.create_box): ")));
}

TEST_F(AiChatToolExecution, AnswersWithoutInvalidCallsSendNoInstruction)
{
    // An unknown tool is refused as TOOL_NOT_SUPPORTED, which is not an invalid-argument failure,
    // so together with a valid list call it triggers no repair instruction.
    FakeChatServer server({Canned(Reply(QString(), QJsonArray{ToolCall("c1", "tirvel_no_such_tool", "{}"),
                                                              ToolCall("c2", "tirvel_transform_list_shapes", "{}")})),
                           Canned(Reply(QStringLiteral("Finished.")))});
    TirvelAiChatDockWidget panel;
    ConnectPanel(panel, server);
    Send(panel, QStringLiteral("list"));
    ASSERT_TRUE(WaitFor([&] { return panel.transcriptPlainTextForTest().contains(QStringLiteral("Finished.")); }));
    ASSERT_EQ(server.requests().size(), 2);
    const QJsonArray messages = MessagesOf(server.requests().at(1));
    // system, user, assistant and the two tool messages, with nothing after them.
    ASSERT_EQ(messages.size(), 5);
    EXPECT_EQ(messages.last().toObject().value("role").toString(), QStringLiteral("tool"));
    EXPECT_FALSE(panel.transcriptPlainTextForTest().contains(QStringLiteral("needs to repair")));
}

} // namespace test_ai_chat_tool_execution_cpp
