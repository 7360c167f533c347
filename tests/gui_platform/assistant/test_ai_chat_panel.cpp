// The assistant panel's own behaviour: the Ctrl+Enter shortcut of the input field, transcript
// blocks that show their text exactly as given, the tool block with its summary and its line
// in the message channel, the assistant's title, a language switch, and the controls at the
// dock's minimum width.
#include "AiChatTestAccess.h"
#include "AssistantTestSupport.h"
#include "InMemorySecretStore.h"

#include "DrawerOutput.h"
#include "LanguageManager.h"

#include "../../support/OvraGuiTestApplication.h"
#include "OvraTestSupport.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace test_ai_chat_panel_cpp {

using Access = TirvelAiChatDockWidgetTestAccess;
using assistant_test::InMemorySecretStore;

namespace {

class AiChatPanel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // HOME points at this case's own folder, so anything the panel writes under the home
        // directory stays apart from other cases.
        qputenv("HOME", QByteArray::fromStdString(ovra_test::CaseFolder()));
        // Without a key a send stops before anything leaves, keeping the input as it was.
        qunsetenv("DEEPSEEK_API_KEY");
        // The application object has to exist before any widget is built or any signal of the
        // output singleton is connected.
        ovra_test::GuiApplication();
        // Each MessageWidgetMessage is recorded as a level and text pair in order of arrival, so
        // tests can check how many lines reached the message channel and what they said.
        m_connection = QObject::connect(DrawerOutput::GetInstance(),
                                        &DrawerOutput::MessageWidgetMessage,
                                        [this](int level, const QString& text) {
                                            m_channel.emplace_back(level, text);
                                        });
    }
    // The singleton outlives the fixture, so the lambda capturing this must be disconnected before
    // m_channel is destroyed.
    void TearDown() override { QObject::disconnect(m_connection); }

    InMemorySecretStore m_store;
    QMetaObject::Connection m_connection;
    // Filled only by the connection made in SetUp and cleared by tests that reuse the fixture for
    // several rows.
    std::vector<std::pair<int, QString>> m_channel;
};

// One key press under test: name labels the trace, textAfter is what the input must hold after
// pressing the key on "abc" with the cursor at the end, and sends says whether the press triggers
// a send.
struct KeyCase
{
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* textAfter;
    bool sends;
};

// Text of the system block a send adds when the input holds only whitespace; counting it shows
// whether a send happened.
const QString kEmptyInput = QStringLiteral("Input is empty.");

} // namespace

TEST_F(AiChatPanel, ControlWithReturnOrEnterSendsAndReturnAloneBreaksTheLine)
{
    // Every combination that includes Control sends, with or without Shift or the keypad flag;
    // without Control the key only inserts a line break.
    const KeyCase cases[] = {
        {"Ctrl+Return", Qt::Key_Return, Qt::ControlModifier, "abc", true},
        {"Ctrl+Enter (keypad)", Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier, "abc",
         true},
        {"Ctrl+Shift+Return", Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier, "abc",
         true},
        {"Return", Qt::Key_Return, Qt::NoModifier, "abc\n", false},
        {"Enter (keypad)", Qt::Key_Enter, Qt::KeypadModifier, "abc\n", false},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh panel per case keeps the count of refusal blocks starting from zero.
        TirvelAiChatDockWidget panel;
        QPlainTextEdit* input = Access::inputEdit(panel);
        // A blank input makes a send visible: the send refuses it with a system block.
        input->setPlainText(QStringLiteral("  "));
        QTest::keyClick(input, c.key, c.modifiers);
        EXPECT_EQ(panel.transcriptPlainTextForTest().count(kEmptyInput), c.sends ? 1 : 0);
        // Without a key a send stops with the text in place: only a line break could change it.
        input->setPlainText(QStringLiteral("abc"));
        // With the cursor at the end, a line break lands after the text, so a non-sending case
        // gives exactly "abc\n".
        input->moveCursor(QTextCursor::End);
        QTest::keyClick(input, c.key, c.modifiers);
        EXPECT_EQ(input->toPlainText(), QString::fromLatin1(c.textAfter));
    }
}

// Cancel is the only control meant to wait for a running request; every other button starts
// enabled and the input is editable.
TEST_F(AiChatPanel, AfterConstructionTheStatusIsIdleAndOnlyCancelIsDisabled)
{
    TirvelAiChatDockWidget panel;
    EXPECT_EQ(Access::statusLabel(panel)->text(), QStringLiteral("Status: idle"));
    EXPECT_TRUE(Access::sendButton(panel)->isEnabled());
    EXPECT_TRUE(Access::clearButton(panel)->isEnabled());
    EXPECT_TRUE(Access::exportButton(panel)->isEnabled());
    EXPECT_FALSE(Access::cancelButton(panel)->isEnabled());
    EXPECT_FALSE(Access::inputEdit(panel)->isReadOnly());
    EXPECT_EQ(Access::inputEdit(panel)->placeholderText(),
              QStringLiteral("Describe the model you want to build. Press Ctrl+Enter to send."));
}

// The input holds a blank, so a send from either key press would leave a refusal block in the
// transcript.
TEST_F(AiChatPanel, ControlReturnInAnotherFieldIsNotASend)
{
    TirvelAiChatDockWidget panel;
    Access::inputEdit(panel)->setPlainText(QStringLiteral(" "));
    const QString before = panel.transcriptPlainTextForTest();
    QTest::keyClick(Access::modelEdit(panel), Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(Access::baseUrlEdit(panel), Qt::Key_Enter, Qt::ControlModifier);
    EXPECT_EQ(panel.transcriptPlainTextForTest(), before);
    // Guards that the transcript was free of the refusal block beforehand, so the equality above
    // really shows no send happened.
    EXPECT_FALSE(before.contains(kEmptyInput));
    // The model field keeps its default value: Ctrl+Return adds no text to it.
    EXPECT_EQ(panel.modelForTest(), QStringLiteral("deepseek-v4-flash"));
}

// Markup, entities, quotes and line breaks come out verbatim in the plain transcript, and %1-style
// placeholders are not filled in.
TEST_F(AiChatPanel, BlocksShowTheirTextAsTyped)
{
    TirvelAiChatDockWidget panel;
    Access::appendUser(panel, QStringLiteral("<b>bold</b> & \"quoted\" <br/>\nsecond line"));
    Access::appendSystem(panel, QStringLiteral("keep %1 and %2 and %3"));
    const QString text = panel.transcriptPlainTextForTest();
    EXPECT_TRUE(text.contains(
        QStringLiteral("User\n<b>bold</b> & \"quoted\" <br/>\nsecond line")));
    EXPECT_TRUE(text.contains(QStringLiteral("System\nkeep %1 and %2 and %3")));

    // A title holding a placeholder stays as it is too.
    panel.addCustomProviderForTest(QStringLiteral("Model %1 %3"), QStringLiteral("https://x"),
                                   QStringLiteral("m"), QStringLiteral("K"));
    // The block is titled with the added provider's name, and the %1 and %3 in that name survive
    // as written.
    Access::appendAssistant(panel, QStringLiteral("answer %2"));
    EXPECT_TRUE(panel.transcriptPlainTextForTest().contains(QStringLiteral("Model %1 %3\nanswer %2")));
}

// A provider name of only whitespace falls back to the title "AI"; a built-in provider uses its
// display name.
TEST_F(AiChatPanel, AssistantOfAProviderWithoutANameIsTitledAI)
{
    TirvelAiChatDockWidget panel;
    panel.addCustomProviderForTest(QStringLiteral("  "), QStringLiteral("https://x"),
                                   QStringLiteral("m"), QStringLiteral("K"));
    Access::appendAssistant(panel, QStringLiteral("hello there"));
    EXPECT_TRUE(panel.transcriptPlainTextForTest().contains(QStringLiteral("AI\nhello there")));
    // Asserted because the check that follows only means something once qwen is the selected
    // provider.
    ASSERT_TRUE(panel.selectProviderForTest(QStringLiteral("qwen")));
    Access::appendAssistant(panel, QStringLiteral("from qwen"));
    EXPECT_TRUE(panel.transcriptPlainTextForTest().contains(QStringLiteral("Qwen\nfrom qwen")));
}

// Success lines go out at level 0 and failures at level 2. A result without "ok" counts as a
// failure. The summary is the trimmed message, followed by the code in parentheses when a failure
// has both. A whitespace-only code counts as absent. With neither message nor code, a fixed
// sentence is used.
TEST_F(AiChatPanel, ToolBlockSummaryAndChannelLevel)
{
    struct Row
    {
        const char* name;
        QVariantMap result;
        QString summary;
        int level;
    };
    const Row rows[] = {
        {"ok, code only", {{"ok", true}, {"message", ""}, {"code", "OK"}}, "OK", 0},
        {"failed, message and code",
         {{"ok", false}, {"message", "No shape named Box1"}, {"code", "SHAPE_NOT_FOUND"}},
         "No shape named Box1 (SHAPE_NOT_FOUND)", 2},
        {"ok, message and code", {{"ok", true}, {"message", "  Created Box1 "}, {"code", "OK"}},
         "Created Box1", 0},
        {"failed, message only", {{"ok", false}, {"message", "Broken"}, {"code", " "}}, "Broken", 2},
        {"failed, code only", {{"ok", false}, {"code", "E_IO"}}, "E_IO", 2},
        {"ok, neither", {{"ok", true}}, "Action completed.", 0},
        {"failed, neither", {{"ok", false}}, "Action failed.", 2},
        {"no ok", {{"message", "Odd"}}, "Odd", 2},
        {"empty result", {}, "Action failed.", 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The fixture is shared by all rows, so the channel is emptied for each row to expect
        // exactly one line.
        m_channel.clear();
        TirvelAiChatDockWidget panel;
        const QJsonObject arguments = assistant_test::Object("{\"name\":\"Box1\",\"dx\":2}");
        Access::appendTool(panel, QStringLiteral("tirvel_make_box"), arguments, row.result);
        const QString text = panel.transcriptPlainTextForTest();
        // The block is laid out as a title, the tool name, the summary, then "Arguments:" and
        // "Result:" sections, each holding a JSON object.
        EXPECT_TRUE(text.contains(QStringLiteral("Tool\ntirvel_make_box\n") + row.summary +
                                  QStringLiteral("\n\nArguments:\n{")))
            << text.toStdString();
        // The arguments are pretty-printed, with a space after each colon.
        EXPECT_TRUE(text.contains(QStringLiteral("\"name\": \"Box1\"")));
        EXPECT_TRUE(text.contains(QStringLiteral("\n\nResult:\n{")));
        ASSERT_EQ(m_channel.size(), 1u);
        EXPECT_EQ(m_channel[0].first, row.level);
        // The channel line pairs the tool name with the same summary the block shows, after a "[AI
        // Chat]" prefix.
        EXPECT_EQ(m_channel[0].second,
                  QStringLiteral("[AI Chat] tirvel_make_box -> ") + row.summary);
    }
}

// Neither the tool name nor the message is used as a format string, so %s, %n and %1 arrive
// unchanged.
TEST_F(AiChatPanel, ToolLineWithPercentSignsReachesTheChannelUnchanged)
{
    TirvelAiChatDockWidget panel;
    Access::appendTool(panel, QStringLiteral("tool_%s_%n"), QJsonObject(),
                       {{"ok", true}, {"message", "100% done %1"}});
    ASSERT_EQ(m_channel.size(), 1u);
    EXPECT_EQ(m_channel[0].second, QStringLiteral("[AI Chat] tool_%s_%n -> 100% done %1"));
}

TEST_F(AiChatPanel, LanguageSwitchSetsThePanelTextsAgain)
{
    LanguageManager& manager = LanguageManager::Instance();
    // The manager is a singleton; it is tied to the test application before any language is set.
    manager.Initialize(ovra_test::GuiApplication());
    TirvelAiChatDockWidget panel;
    EXPECT_EQ(Access::statusLabel(panel)->text(), QStringLiteral("Status: idle"));
    EXPECT_EQ(Access::sendButton(panel)->text(), QStringLiteral("Send"));

    manager.SetLanguage(LanguageManager::Chinese, false);
    EXPECT_EQ(Access::sendButton(panel)->text(), QStringLiteral("发送"));
    EXPECT_EQ(Access::statusLabel(panel)->text(), QStringLiteral("状态：空闲"));
    EXPECT_EQ(Access::rememberCheck(panel)->text(), QStringLiteral("记住 API 密钥"));
    // The first form label is the provider row's label.
    EXPECT_EQ(Access::formLabels(panel).value(0)->text(), QStringLiteral("服务商"));
    EXPECT_EQ(panel.apiKeyPlaceholderTextForTest(), QStringLiteral("默认回退到 DEEPSEEK_API_KEY"));
    // Text already in the transcript stays; new blocks take the new language.
    Access::appendSystem(panel, QStringLiteral("x"));
    // The system block added after the switch takes the translated title.
    EXPECT_TRUE(panel.transcriptPlainTextForTest().contains(QStringLiteral("系统\nx")));

    // English is restored, so tests run later against the same singleton see English texts again.
    manager.SetLanguage(LanguageManager::English, false);
    EXPECT_EQ(Access::sendButton(panel)->text(), QStringLiteral("Send"));
    EXPECT_EQ(Access::statusLabel(panel)->text(), QStringLiteral("Status: idle"));
}

// The dock keeps its minimum width of 360 in either language: the panel asks no more, and at
// that width every button and check box is shown whole, none over another, the provider row
// wrapping onto a second line; with room enough the row stays on one line.
TEST_F(AiChatPanel, AtTheDocksMinimumWidthEveryControlIsShownWhole)
{
    LanguageManager& manager = LanguageManager::Instance();
    manager.Initialize(ovra_test::GuiApplication());
    // Both languages are checked because translated texts change the widths the buttons need.
    for (LanguageManager::Language language : {LanguageManager::English, LanguageManager::Chinese}) {
        SCOPED_TRACE(language == LanguageManager::English ? "English" : "Chinese");
        // The language is set before the panel is built, so the layout is computed from the
        // translated texts.
        manager.SetLanguage(language, false);
        TirvelAiChatDockWidget panel;
        EXPECT_LE(panel.minimumSizeHint().width(), 360);
        panel.resize(360, 900);
        // Showing the panel and processing events lets the layouts assign real geometry before
        // positions are read.
        panel.show();
        QCoreApplication::processEvents();
        const QList<QAbstractButton*> buttons = panel.findChildren<QAbstractButton*>();
        // The exact count makes sure the checks below cover every button and check box; adding a
        // control changes this number.
        ASSERT_EQ(buttons.size(), 8);
        QList<QRect> placed;
        for (QAbstractButton* button : buttons) {
            SCOPED_TRACE(button->text().toStdString());
            // Positions are mapped into panel coordinates, so buttons in different nested layouts
            // can be compared with each other.
            const QRect rect(button->mapTo(&panel, QPoint(0, 0)), button->size());
            EXPECT_TRUE(panel.rect().contains(rect));
            // A button narrower than its minimum size hint would have its text cut off.
            EXPECT_GE(button->width(), button->minimumSizeHint().width());
            for (const QRect& other : placed)
                EXPECT_FALSE(rect.intersects(other));
            placed << rect;
        }
        const QWidget* add = Access::addButton(panel);
        const QWidget* save = Access::saveButton(panel);
        // At 360 pixels the provider row cannot fit on one line, so Save sits below Add.
        EXPECT_GT(save->y(), add->y()); // wrapped

        panel.resize(900, 900);
        QCoreApplication::processEvents();
        EXPECT_EQ(save->y(), add->y()); // one line
    }
    // Leaves the singleton in English for tests that follow.
    manager.SetLanguage(LanguageManager::English, false);
}

} // namespace test_ai_chat_panel_cpp
