// The conversation loop: a prompt becomes a chat request; each answer's tool calls run in the
// model's order, their results go back as tool messages, and the next turn is asked for until
// the model answers in plain text, a step fails, the user cancels, or the arguments still fail
// their check after two repair attempts in a row. Beside the conversation it keeps the request,
// reply and tool-call logs the script export embeds; none of them ever holds the API key.

#include "TirvelAiChatDockWidget.h"

#include "DeepSeekChatClient.h"
#include "DrawerOutput.h"
#include "TirvelChatToolCatalog.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTextBrowser>

namespace {

// Every message of the conversation, whether system, user, assistant or tool, starts from this
// two-key object; callers add tool_calls or tool_call_id where needed.
QJsonObject roleMessage(const char* role, const QString& content)
{
    QJsonObject message;
    message.insert(QStringLiteral("role"), QLatin1String(role));
    message.insert(QStringLiteral("content"), content);
    return message;
}

// An empty text when the call names a function and its arguments are a JSON object (blank
// arguments mean none), else the failure text; nothing is stored on failure.
QString parseToolCall(const QJsonObject& call, QString* name, QJsonObject* arguments)
{
    // A missing or non-object function reads as an empty object, so its name is empty and the call
    // fails on the name check.
    const QJsonObject function = call.value(QStringLiteral("function")).toObject();
    const QString nameText = function.value(QStringLiteral("name")).toString().trimmed();
    // Arguments sent as an object rather than a string read as a blank text, hence as none.
    const QString argumentsText = function.value(QStringLiteral("arguments")).toString().trimmed();
    if (nameText.isEmpty())
        return TirvelAiChatDockWidget::tr("Tool call is missing function name.");

    // Blank arguments parse as {}, an empty object; an array such as [1, 2] parses but is refused
    // by the isObject check.
    const QByteArray bytes =
        argumentsText.isEmpty() ? QByteArrayLiteral("{}") : argumentsText.toUtf8();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return TirvelAiChatDockWidget::tr("Tool %1 returned invalid JSON arguments.").arg(nameText);
    // Either output pointer may be null, and both are written only after every check has passed.
    if (name)
        *name = nameText;
    if (arguments)
        *arguments = document.object();
    return QString();
}

QString compactJson(const QJsonObject& object)
{
    // Compact form, without spaces or line breaks, is what each tool message carries as its
    // content.
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

// The result becomes the first message of every conversation, placed there by resetConversation.
QString TirvelAiChatDockWidget::systemPrompt() const
{
    // Sent as written, never translated: the model's instructions do not follow the UI language.
    return QStringLiteral(
        "You are a CAD agent inside Tirvel. Use the provided Tirvel tools when the user asks to "
        "create, edit, save, export, inspect, or measure geometry. Keep arguments explicit and "
        "minimal. Before editing, deleting, or measuring existing geometry, query the exact shape "
        "names and shape_refs with tirvel_transform_list_shapes or tirvel_transform_get_selection "
        "when the target is not already confirmed by tool results. For deletion, prefer "
        "shape_refs returned by tirvel_transform_list_shapes or tirvel_transform_get_shape "
        "instead of relying on copied names. For placement-sensitive tools such as *_at and "
        "array transforms, follow the tool contract literally: x/y/z are not always center "
        "coordinates. When a tool result returns position_contract, position_contract_detail, "
        "bounding_box, or semantic_guidance, treat those fields as authoritative and adjust the "
        "next tool call before building dependent geometry. After create/edit actions with "
        "explicit placement, verify the returned bounding_box before continuing with boolean or "
        "array operations. Before shelling a solid with an opening face, query face indices with "
        "tirvel_transform_get_face_info and pass them through face_indices. If the request is "
        "ambiguous, ask a short clarification question instead of guessing dimensions or file "
        "paths. Do not invent unsupported tools. When tool calls finish, summarize the concrete "
        "result in plain language.");
}

void TirvelAiChatDockWidget::resetConversation()
{
    if (m_transcriptView)
        m_transcriptView->clear();
    // All three logs and the repair counter start over, and the conversation keeps only the system
    // prompt, so the next request sends no earlier turns.
    m_requestLog = QJsonArray();
    m_responseLog = QJsonArray();
    m_toolCallLog = QJsonArray();
    m_argumentRepairAttempts = 0;
    m_conversation = QJsonArray{roleMessage("system", systemPrompt())};
    appendSystemMessage(tr("AI chat is ready. Describe the geometry you want to build."));
}

void TirvelAiChatDockWidget::onSendClicked()
{
    // The three checks run in order and each returns before anything is stored, leaving the prompt
    // in the input box for a later send.
    if (m_busy) {
        appendSystemMessage(
            tr("Wait for the current AI turn to finish before sending another prompt."));
        return;
    }
    const QString prompt = m_inputEdit->toPlainText().trimmed();
    if (prompt.isEmpty()) {
        appendSystemMessage(tr("Input is empty."));
        return;
    }
    if (resolvedApiKey().isEmpty()) {
        appendSystemMessage(tr("API key is empty. Set %1 or enter a key in the panel.")
                                .arg(currentProviderApiKeyEnv()));
        return;
    }
    // Settings are saved only once a prompt passes every check.
    persistSettings();
    appendUserMessage(prompt);
    m_conversation.append(roleMessage("user", prompt));
    // A new user prompt gives the model two fresh repair attempts, whatever happened in the
    // previous exchange.
    m_argumentRepairAttempts = 0;
    m_inputEdit->clear();
    requestNextTurn();
}

// Adds the prompt as onSendClicked does but skips the busy and key checks, the saved settings and
// the request; a test then feeds a reply through processCompletionPayloadForTest.
void TirvelAiChatDockWidget::submitPromptForTest(const QString& prompt)
{
    const QString trimmed = prompt.trimmed();
    if (trimmed.isEmpty())
        return;
    appendUserMessage(trimmed);
    m_conversation.append(roleMessage("user", trimmed));
    m_argumentRepairAttempts = 0;
}

void TirvelAiChatDockWidget::requestNextTurn()
{
    // Called first, before the provider name, key, base URL and model are read from the current
    // provider.
    syncActiveProviderFromFields();

    DeepSeekChatClient::Request request;
    request.providerName = currentProviderDisplayName();
    request.apiKey = resolvedApiKey();
    request.baseUrl = m_baseUrlEdit->text().trimmed();
    // A blank base URL or model field falls back to the provider's default.
    if (request.baseUrl.isEmpty())
        request.baseUrl = currentProviderDefaultBaseUrl();
    request.model = m_modelEdit->text().trimmed();
    if (request.model.isEmpty())
        request.model = currentProviderDefaultModel();
    request.temperature = 0.0;
    // Every turn sends the whole conversation so far and the full tool list, rebuilt on each call.
    request.messages = m_conversation;
    request.tools = TirvelChatToolCatalog::buildOpenAiTools();

    // The record names the key's variable, never the key. The endpoint keeps any trailing
    // slash of the base URL; only the client's posted address drops it.
    QJsonObject record;
    record.insert(QStringLiteral("provider_id"), currentProviderId());
    record.insert(QStringLiteral("provider_name"), request.providerName);
    record.insert(QStringLiteral("api_key_env"), currentProviderApiKeyEnv());
    record.insert(QStringLiteral("base_url"), request.baseUrl);
    record.insert(QStringLiteral("endpoint"),
                  request.baseUrl.trimmed() + QStringLiteral("/chat/completions"));
    record.insert(QStringLiteral("model"), request.model);
    record.insert(QStringLiteral("temperature"), request.temperature);
    record.insert(QStringLiteral("messages"), request.messages);
    record.insert(QStringLiteral("tools"), request.tools);
    record.insert(QStringLiteral("tool_choice"), QStringLiteral("auto"));
    // The record is logged before the request is sent, so a request that later fails still appears
    // in the log, with its failure recorded in the response log.
    m_requestLog.append(record);

    m_client->sendChatCompletion(request);
}

void TirvelAiChatDockWidget::onRequestStarted()
{
    setBusy(true);
    setStatus("Status: requesting %1...", currentProviderDisplayName());
}

void TirvelAiChatDockWidget::onRequestFinished()
{
    setBusy(false);
    setStatus("Status: idle");
}

void TirvelAiChatDockWidget::onRequestSucceeded(const QJsonObject& payload)
{
    // The raw payload is logged before processing, so a payload refused below is still kept.
    m_responseLog.append(payload);
    processCompletionPayload(payload, true);
}

void TirvelAiChatDockWidget::onRequestFailed(const QString& message)
{
    QJsonObject entry;
    // A failure takes its place in the response log as an object with a single error key.
    entry.insert(QStringLiteral("error"), message);
    m_responseLog.append(entry);
    appendSystemMessage(message);
    // The channel cuts an over-long text at a whole UTF-8 character; the block and the log keep
    // it whole.
    const QByteArray line = message.toUtf8();
    // The message goes through a "%s" format, so any percent sign in it is printed as is rather
    // than read as a format directive.
    DrawerOutput::GetInstance()->OutputMessage(2, "%s", line.constData());
}

bool TirvelAiChatDockWidget::processCompletionPayload(const QJsonObject& payload,
                                                      bool continueConversation)
{
    // Only the first choice is read; a missing, empty or non-object list of choices ends the turn
    // with false and no further request.
    const QJsonArray choices = payload.value(QStringLiteral("choices")).toArray();
    if (choices.isEmpty() || !choices.first().isObject()) {
        appendSystemMessage(tr("The AI provider returned no choices."));
        return false;
    }
    const QJsonObject message =
        choices.first().toObject().value(QStringLiteral("message")).toObject();
    if (message.isEmpty()) {
        appendSystemMessage(tr("The AI provider returned an empty assistant message."));
        return false;
    }
    return processAssistantMessage(message, continueConversation);
}

bool TirvelAiChatDockWidget::processAssistantMessage(const QJsonObject& message,
                                                     bool continueConversation)
{
    // Cleared first, so after the call it holds only this answer's results, as toolResultsForTest
    // reports them.
    m_toolResults.clear();
    const QString text = extractAssistantContent(message.value(QStringLiteral("content")));
    const QJsonArray calls = message.value(QStringLiteral("tool_calls")).toArray();

    // The assistant message is stored with its tool_calls unchanged, so the tool messages below
    // can answer them by tool_call_id.
    QJsonObject assistant = roleMessage("assistant", text);
    if (!calls.isEmpty())
        assistant.insert(QStringLiteral("tool_calls"), calls);
    m_conversation.append(assistant);

    if (!text.isEmpty())
        appendAssistantMessage(text);
    else if (!calls.isEmpty())
        appendAssistantMessage(tr("Executing Tirvel actions."));
    // A plain-text answer with no tool calls ends the loop: true is returned and no next turn is
    // requested.
    if (calls.isEmpty())
        return true;

    QList<ToolExecutionRecord> records;
    QJsonArray toolMessages;
    for (const QJsonValue& value : calls) {
        // A stop here drops this answer's tool messages: the calls before it keep their
        // effects and log entries, but nothing is answered and no turn follows.
        if (!value.isObject()) {
            appendSystemMessage(tr("The AI provider returned a malformed tool call."));
            return false;
        }
        const QJsonObject call = value.toObject();
        QString name;
        QJsonObject arguments;
        const QString parseError = parseToolCall(call, &name, &arguments);
        if (!parseError.isEmpty()) {
            appendSystemMessage(parseError);
            return false;
        }

        const QVariantMap result = executeToolCall(name, arguments);
        // Each result goes to the test list, the repair records, the tool-call log, the transcript
        // and the tool message, in that order.
        m_toolResults.append(QVariant(result));
        records.append(ToolExecutionRecord{name, arguments, result});

        const QJsonObject resultObject = QJsonObject::fromVariantMap(result);
        QJsonObject logEntry;
        logEntry.insert(QStringLiteral("tool_name"), name);
        logEntry.insert(QStringLiteral("action"),
                        result.value(QStringLiteral("action")).toString());
        logEntry.insert(QStringLiteral("arguments"), arguments);
        logEntry.insert(QStringLiteral("result"), resultObject);
        m_toolCallLog.append(logEntry);

        appendToolMessage(name, arguments, result);

        QJsonObject toolMessage = roleMessage("tool", compactJson(resultObject));
        toolMessage.insert(QStringLiteral("tool_call_id"),
                           call.value(QStringLiteral("id")).toString());
        toolMessages.append(toolMessage);
    }
    // Appended in call order, after the assistant message that holds their calls.
    for (const QJsonValue& toolMessage : std::as_const(toolMessages))
        m_conversation.append(toolMessage);

    // The test path stops here, after the calls have run, without asking for another turn.
    if (!continueConversation)
        return true;

    const QString instruction = buildArgumentRepairInstruction(records);
    // An empty instruction means the arguments need no repair; the counter resets and the next
    // turn is requested.
    if (instruction.isEmpty()) {
        m_argumentRepairAttempts = 0;
        requestNextTurn();
        return true;
    }
    // The counter allows two repairs in a row: a first failing answer moves it from 0 to 1, a
    // second from 1 to 2, and a third finds 2 and stops.
    if (m_argumentRepairAttempts < 2) {
        ++m_argumentRepairAttempts;
        appendSystemMessage(instruction);
        // The instruction is shown in the transcript and also sent to the model as a system
        // message for the next turn.
        m_conversation.append(roleMessage("system", instruction));
        requestNextTurn();
        return true;
    }
    appendSystemMessage(tr("AI argument repair hit the retry limit. Review the latest parameter "
                           "guidance and resend the request."));
    return false;
}

QString TirvelAiChatDockWidget::extractAssistantContent(const QJsonValue& value) const
{
    // A string is trimmed; an array yields its parts' text fields joined by line breaks; anything
    // else, such as null, gives an empty text. For example, [{"text":" a
    // "},{"type":"x"},{"text":"b"}] gives "a\nb".
    if (value.isString())
        return value.toString().trimmed();
    if (!value.isArray())
        return QString();
    QStringList parts;
    const QJsonArray array = value.toArray();
    for (const QJsonValue& element : array) {
        // toString() of a missing or non-string "text" is empty, as for a non-object element.
        const QString part = element.toObject().value(QStringLiteral("text")).toString().trimmed();
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(QLatin1Char('\n')).trimmed();
}

void TirvelAiChatDockWidget::setBusy(bool busy)
{
    m_busy = busy;
    // Cancel is enabled only while busy and the other buttons only while idle; the input becomes
    // read-only rather than disabled.
    m_sendButton->setEnabled(!busy);
    m_clearButton->setEnabled(!busy);
    m_cancelButton->setEnabled(busy);
    m_exportScriptButton->setEnabled(!busy);
    m_inputEdit->setReadOnly(busy);
}

void TirvelAiChatDockWidget::onCancelClicked()
{
    // The client reports the aborted request as a failed one, which ends the busy state.
    if (m_busy)
        m_client->abortCurrentRequest();
}

void TirvelAiChatDockWidget::onClearClicked()
{
    // Clearing is refused while busy, since the running request would answer into a reset
    // conversation.
    if (m_busy) {
        appendSystemMessage(tr("Cannot clear the chat while a request is running."));
        return;
    }
    resetConversation();
}

bool TirvelAiChatDockWidget::processCompletionPayloadForTest(const QJsonObject& payload)
{
    // Risky actions are confirmed automatically only for the length of this call, and
    // continueConversation is false, so no request is sent.
    m_autoConfirmRiskyActions = true;
    const bool processed = processCompletionPayload(payload, false);
    m_autoConfirmRiskyActions = false;
    return processed;
}

// The results of the last assistant message processed, in call order.
QList<QVariant> TirvelAiChatDockWidget::toolResultsForTest() const { return m_toolResults; }
