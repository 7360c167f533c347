#pragma once
// What the tests of the panel's tool calls and conversation share: the panel on a fresh
// document, its widgets found by their texts, replies of the model written as JSON, the
// answers to the panel's question boxes, and a record of Qt's log lines. Every wait of a case
// shares one ten-second deadline.

#include "AssistantTestSupport.h"
#include "FakeChatServer.h"
#include "InMemorySecretStore.h"

#include "TirvelAiChatDockWidget.h"
#include "scripting/ScriptingTestSupport.h"

#include "../../support/OvraTestSupport.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFormLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace ai_chat_test {

constexpr int kCaseWaitMs = 10000;

inline QDeadlineTimer& CaseDeadline()
{
    static QDeadlineTimer deadline;
    return deadline;
}

inline int RemainingMs() { return int(std::max<qint64>(0, CaseDeadline().remainingTime())); }

template <typename Predicate>
bool WaitFor(Predicate predicate)
{
    return QTest::qWaitFor(predicate, RemainingMs());
}

// One tool call as the model writes it; a null id leaves "id" out.
inline QJsonObject ToolCall(const char* id, const char* name, const char* arguments)
{
    QJsonObject function;
    function.insert(QStringLiteral("name"), QString::fromUtf8(name));
    function.insert(QStringLiteral("arguments"), QString::fromUtf8(arguments));
    QJsonObject call;
    if (id)
        call.insert(QStringLiteral("id"), QString::fromUtf8(id));
    call.insert(QStringLiteral("type"), QStringLiteral("function"));
    call.insert(QStringLiteral("function"), function);
    return call;
}

// A reply payload whose first choice holds the content and the calls (left out when empty).
inline QJsonObject Reply(const QJsonValue& content, const QJsonArray& calls = QJsonArray())
{
    QJsonObject message;
    message.insert(QStringLiteral("role"), QStringLiteral("assistant"));
    message.insert(QStringLiteral("content"), content);
    if (!calls.isEmpty())
        message.insert(QStringLiteral("tool_calls"), calls);
    QJsonObject choice;
    choice.insert(QStringLiteral("message"), message);
    QJsonObject payload;
    payload.insert(QStringLiteral("choices"), QJsonArray{choice});
    return payload;
}

inline assistant_test::CannedReply Canned(const QJsonObject& payload, bool hold = false)
{
    assistant_test::CannedReply reply;
    reply.body = QJsonDocument(payload).toJson(QJsonDocument::Compact);
    reply.hold = hold;
    return reply;
}

// The messages a recorded request carried.
inline QJsonArray MessagesOf(const assistant_test::RecordedRequest& request)
{
    return QJsonDocument::fromJson(request.body).object().value(QStringLiteral("messages")).toArray();
}

// One of the records the exported script embeds ("REQUEST_AUDIT", "RESPONSE_AUDIT",
// "TOOL_CALLS"), decoded from its base64 line.
inline QJsonArray EmbeddedRecords(const QString& script, const char* name)
{
    const QString start = QString::fromLatin1(name) + QStringLiteral(" = json.loads(base64.b64decode(\"");
    const qsizetype at = script.indexOf(start);
    if (at < 0)
        return QJsonArray();
    const qsizetype from = at + start.size();
    const QByteArray encoded = script.mid(from, script.indexOf(QLatin1Char('"'), from) - from).toLatin1();
    return QJsonDocument::fromJson(QByteArray::fromBase64(encoded)).array();
}

// The widget in the panel's form row labelled with the text.
template <typename Widget>
Widget* FormField(QWidget& panel, const QString& label)
{
    const auto labels = panel.findChildren<QLabel*>();
    for (QLabel* candidate : labels) {
        if (candidate->text() != label)
            continue;
        const auto forms = panel.findChildren<QFormLayout*>();
        for (QFormLayout* form : forms) {
            int row = -1;
            QFormLayout::ItemRole role;
            form->getWidgetPosition(candidate, &row, &role);
            if (row >= 0)
                if (QLayoutItem* item = form->itemAt(row, QFormLayout::FieldRole))
                    return qobject_cast<Widget*>(item->widget());
        }
    }
    return nullptr;
}

inline QPushButton* Button(QWidget& panel, const QString& text)
{
    const auto buttons = panel.findChildren<QPushButton*>();
    for (QPushButton* button : buttons)
        if (button->text() == text)
            return button;
    return nullptr;
}

inline QLabel* StatusLabel(QWidget& panel)
{
    const auto labels = panel.findChildren<QLabel*>();
    for (QLabel* label : labels)
        if (label->text().startsWith(QLatin1String("Status:")))
            return label;
    return nullptr;
}

inline QPlainTextEdit* InputEdit(QWidget& panel) { return panel.findChild<QPlainTextEdit*>(); }

// Points the panel at the fake service with the key in the key field.
inline void ConnectPanel(QWidget& panel, const assistant_test::FakeChatServer& server,
                         const QString& key = QStringLiteral("sk-test-key"))
{
    FormField<QLineEdit>(panel, QStringLiteral("Base URL"))->setText(server.baseUrl());
    FormField<QLineEdit>(panel, QStringLiteral("Model"))->setText(QStringLiteral("test-model"));
    FormField<QLineEdit>(panel, QStringLiteral("API Key"))->setText(key);
}

// Types the prompt and presses "Send".
inline void Send(QWidget& panel, const QString& prompt)
{
    InputEdit(panel)->setPlainText(prompt);
    Button(panel, QStringLiteral("Send"))->click();
}

// Answers each question box that opens, in turn, with the next scripted button (No once the
// script is used up), and keeps each box's title and text.
class QuestionAnswerer
{
public:
    struct Question
    {
        QString title;
        QString text;
    };

    explicit QuestionAnswerer(QList<QMessageBox::StandardButton> answers = {})
        : m_answers(std::move(answers))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answerOpenBox(); });
        m_timer.start();
    }

    const QList<Question>& questions() const { return m_questions; }

private:
    void answerOpenBox()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        m_questions.append({box->windowTitle(), box->text()});
        const QMessageBox::StandardButton answer =
            m_answers.isEmpty() ? QMessageBox::No : m_answers.takeFirst();
        box->button(answer)->click();
    }

    QTimer m_timer;
    QList<QMessageBox::StandardButton> m_answers;
    QList<Question> m_questions;
};

// Every line written to Qt's logger while it lives.
class QtLogRecorder
{
public:
    QtLogRecorder() { m_previous = qInstallMessageHandler(&QtLogRecorder::record); }
    ~QtLogRecorder() { qInstallMessageHandler(m_previous); }
    static QStringList& lines()
    {
        static QStringList recorded;
        return recorded;
    }

private:
    static void record(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        lines().append(text);
    }
    QtMessageHandler m_previous = nullptr;
};

// A case with the application, a fresh document, its own HOME and configuration folder, no key
// in the environment and remembered keys in memory, never in the system keychain.
class PanelTest : public ::testing::Test
{
protected:
    assistant_test::InMemorySecretStore m_secrets;

    void SetUp() override
    {
        CaseDeadline() = QDeadlineTimer(kCaseWaitMs);
        ::setenv("HOME", ovra_test::CaseFolder().c_str(), 1);
        ::unsetenv("DEEPSEEK_API_KEY");
        ::unsetenv("DASHSCOPE_API_KEY");
        ::unsetenv("OPENAI_API_KEY");
        scripting_test::StartScripting();
    }

    // The transcript blocks' plain text after the greeting.
    static QString afterGreeting(const TirvelAiChatDockWidget& panel)
    {
        const QString greeting =
            QStringLiteral("AI chat is ready. Describe the geometry you want to build.");
        const QString text = panel.transcriptPlainTextForTest();
        const qsizetype at = text.indexOf(greeting);
        return at < 0 ? text : text.mid(at + greeting.size());
    }
};

} // namespace ai_chat_test
