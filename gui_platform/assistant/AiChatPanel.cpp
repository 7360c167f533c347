// The panel's construction, widget tree, keyboard shortcut and transcript blocks.

#include "TirvelAiChatDockWidget.h"

#include "ChatButtonFlowLayout.h"
#include "DeepSeekChatClient.h"
#include "DrawerOutput.h"
#include "TirvelAutomationService.h"
#include "LanguageManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

const char* const kUserColour = "#0b5cad";
const char* const kAssistantColour = "#0f172a";
const char* const kSystemColour = "#7c2d12";
const char* const kToolColour = "#166534";

// The form's label texts, in row order; kept as English sources for a language switch.
const char* const kFormLabelSources[] = {"Provider", "Provider Name", "API Key",
                                         "API Key Env", "Base URL", "Model"};

// Escapes HTML first and only then turns newlines into "<br/>"; the other order would escape the
// inserted tags too. For example, "a<b\nc" becomes "a&lt;b<br/>c".
QString escapeHtmlWithBreaks(const QString& text)
{
    QString escaped = text.toHtmlEscaped();
    escaped.replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
    return escaped;
}

// Picks one short line from a tool result. A message wins, and on failure the code is added in
// brackets, so {ok:false, message:"not found", code:"missing"} gives "not found (missing)". With
// no message the bare code is used, and with neither a translated fallback that depends on ok.
QString toolResultSummary(const QVariantMap& result)
{
    const bool ok = result.value(QStringLiteral("ok")).toBool();
    const QString message = result.value(QStringLiteral("message")).toString().trimmed();
    const QString code = result.value(QStringLiteral("code")).toString().trimmed();
    if (ok && !message.isEmpty())
        return message;
    if (!ok && !message.isEmpty() && !code.isEmpty())
        return QStringLiteral("%1 (%2)").arg(message, code);
    if (!message.isEmpty())
        return message;
    if (!code.isEmpty())
        return code;
    return ok ? TirvelAiChatDockWidget::tr("Action completed.")
              : TirvelAiChatDockWidget::tr("Action failed.");
}

// Multi-line, indented JSON so that the arguments and result read clearly in the transcript's
// detail block.
QByteArray indentedJson(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

} // namespace

// Both helpers take this widget as parent and are deleted with it. buildUi must run before
// loadSettings, which fills the combo and fields. resetConversation comes after loading, which is
// why loadSettings defers its keychain warning with a zero-delay timer.
TirvelAiChatDockWidget::TirvelAiChatDockWidget(QWidget* parent)
    : QWidget(parent)
{
    m_client = new DeepSeekChatClient(this);
    m_automationService = new TirvelAutomationService(this);
    buildUi();
    loadSettings();
    resetConversation();
    connect(m_client, &DeepSeekChatClient::requestStarted, this,
            &TirvelAiChatDockWidget::onRequestStarted);
    connect(m_client, &DeepSeekChatClient::requestFinished, this,
            &TirvelAiChatDockWidget::onRequestFinished);
    connect(m_client, &DeepSeekChatClient::requestSucceeded, this,
            &TirvelAiChatDockWidget::onRequestSucceeded);
    connect(m_client, &DeepSeekChatClient::requestFailed, this,
            &TirvelAiChatDockWidget::onRequestFailed);
    // Runs once every widget exists, so the first busy state can reach all the buttons.
    setBusy(false);
    // A language switch retranslates every visible text in place without rebuilding the widget
    // tree.
    connect(&LanguageManager::Instance(), &LanguageManager::LanguageChanged, this,
            [this](LanguageManager::Language) { retranslateUi(); });
}

TirvelAiChatDockWidget::~TirvelAiChatDockWidget() = default;

void TirvelAiChatDockWidget::buildUi()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);

    auto* form = new QFormLayout();
    form->setContentsMargins(0, 0, 0, 0);
    m_providerCombo = new QComboBox(this);
    m_providerNameEdit = new QLineEdit(this);
    m_apiKeyEdit = new QLineEdit(this);
    m_apiKeyEdit->setEchoMode(QLineEdit::Password);
    m_apiKeyEnvEdit = new QLineEdit(this);
    m_baseUrlEdit = new QLineEdit(this);
    m_modelEdit = new QLineEdit(this);
    // Must stay in the same order as kFormLabelSources: row N pairs the Nth label source with the
    // Nth field.
    QWidget* const rowFields[] = {m_providerCombo, m_providerNameEdit, m_apiKeyEdit,
                                  m_apiKeyEnvEdit, m_baseUrlEdit,      m_modelEdit};
    // The 6 is the length of both arrays. m_formLabels is filled in row order so that
    // retranslateUi can index kFormLabelSources by the same row.
    for (int row = 0; row < 6; ++row) {
        auto* label = new QLabel(tr(kFormLabelSources[row]), this);
        m_formLabels.append(label);
        form->addRow(label, rowFields[row]);
    }
    layout->addLayout(form);

    // Five controls side by side would ask some 600 pixels of the dock; wrapping, the row
    // leaves the dock at its own minimum width and uses a second line where it needs one.
    auto* providerRow = new ChatButtonFlowLayout(layout->spacing());
    m_addProviderButton = new QPushButton(tr("Add Provider"), this);
    m_removeProviderButton = new QPushButton(tr("Remove Provider"), this);
    m_rememberApiKeyCheck = new QCheckBox(tr("Remember API key"), this);
    m_exportScriptButton = new QPushButton(tr("Export Python Script"), this);
    m_saveConfigButton = new QPushButton(tr("Save Config"), this);
    providerRow->addWidget(m_addProviderButton);
    providerRow->addWidget(m_removeProviderButton);
    providerRow->addWidget(m_rememberApiKeyCheck);
    providerRow->addWidget(m_exportScriptButton);
    providerRow->addWidget(m_saveConfigButton);
    layout->addLayout(providerRow);

    m_transcriptView = new QTextBrowser(this);
    // With link opening off, clicking an anchor in a message does not make the browser load a new
    // source in place of the transcript.
    m_transcriptView->setOpenLinks(false);
    m_transcriptView->setOpenExternalLinks(false);
    layout->addWidget(m_transcriptView, 1);

    m_statusLabel = new QLabel(this);
    // A long provider name in "requesting ..." would otherwise widen the dock.
    m_statusLabel->setWordWrap(true);
    // Goes through setStatus rather than setText so the English source is kept for retranslation.
    setStatus("Status: idle");
    layout->addWidget(m_statusLabel);

    m_inputEdit = new QPlainTextEdit(this);
    m_inputEdit->setPlaceholderText(
        tr("Describe the model you want to build. Press Ctrl+Enter to send."));
    m_inputEdit->setMinimumHeight(120);
    // Lets eventFilter see the input's key presses before the editor handles them.
    m_inputEdit->installEventFilter(this);
    layout->addWidget(m_inputEdit);

    auto* sendRow = new QHBoxLayout();
    m_sendButton = new QPushButton(tr("Send"), this);
    m_clearButton = new QPushButton(tr("Clear Chat"), this);
    m_cancelButton = new QPushButton(tr("Cancel Request"), this);
    sendRow->addWidget(m_sendButton);
    sendRow->addWidget(m_clearButton);
    sendRow->addWidget(m_cancelButton);
    layout->addLayout(sendRow);

    connect(m_sendButton, &QPushButton::clicked, this, &TirvelAiChatDockWidget::onSendClicked);
    connect(m_clearButton, &QPushButton::clicked, this, &TirvelAiChatDockWidget::onClearClicked);
    connect(m_cancelButton, &QPushButton::clicked, this,
            &TirvelAiChatDockWidget::onCancelClicked);
    connect(m_saveConfigButton, &QPushButton::clicked, this,
            &TirvelAiChatDockWidget::onSaveConfigClicked);
    connect(m_exportScriptButton, &QPushButton::clicked, this,
            &TirvelAiChatDockWidget::onExportPythonScriptClicked);
    connect(m_providerCombo, &QComboBox::currentIndexChanged, this,
            &TirvelAiChatDockWidget::onProviderChanged);
    connect(m_addProviderButton, &QPushButton::clicked, this,
            &TirvelAiChatDockWidget::onAddProviderClicked);
    connect(m_removeProviderButton, &QPushButton::clicked, this,
            &TirvelAiChatDockWidget::onRemoveProviderClicked);
}

// Redoes by hand each text that buildUi set through tr(). The status is rebuilt from its stored
// English source and argument, so a "requesting" line keeps its provider name after a switch.
void TirvelAiChatDockWidget::retranslateUi()
{
    for (int row = 0; row < m_formLabels.size(); ++row)
        m_formLabels[row]->setText(tr(kFormLabelSources[row]));
    m_addProviderButton->setText(tr("Add Provider"));
    m_removeProviderButton->setText(tr("Remove Provider"));
    m_rememberApiKeyCheck->setText(tr("Remember API key"));
    m_exportScriptButton->setText(tr("Export Python Script"));
    m_saveConfigButton->setText(tr("Save Config"));
    m_inputEdit->setPlaceholderText(
        tr("Describe the model you want to build. Press Ctrl+Enter to send."));
    m_sendButton->setText(tr("Send"));
    m_clearButton->setText(tr("Clear Chat"));
    m_cancelButton->setText(tr("Cancel Request"));
    setStatus(m_statusSource.toUtf8().constData(), m_statusArgument);
    // The hint names the current provider's key variable, so it is refreshed with the new
    // language.
    m_apiKeyEdit->setPlaceholderText(tr("Falls back to %1").arg(currentProviderApiKeyEnv()));
}

// A null argument means the translated text is shown as is, with no arg() call. An empty but
// non-null argument still fills "%1". The label check covers calls made before buildUi creates the
// label.
void TirvelAiChatDockWidget::setStatus(const char* source, const QString& argument)
{
    // Copy first: a language switch passes the stored source back in.
    const QString sourceText = QString::fromUtf8(source);
    const QString argumentText = argument;
    m_statusSource = sourceText;
    m_statusArgument = argumentText;
    // The lookup uses the English source, so a translation must be keyed on exactly that text.
    QString text = tr(sourceText.toUtf8().constData());
    if (!argumentText.isNull())
        text = text.arg(argumentText);
    if (m_statusLabel)
        m_statusLabel->setText(text);
}

bool TirvelAiChatDockWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses in the input box are looked at; the filter lets every other object and
    // event through unchanged.
    if (watched == m_inputEdit && event->type() == QEvent::KeyPress) {
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        const bool enter =
            keyEvent->key() == Qt::Key_Return || keyEvent->key() == Qt::Key_Enter;
        // Only Control is tested, so Ctrl+Shift+Enter also sends. A plain Enter falls through and
        // inserts a newline as usual.
        if (enter && keyEvent->modifiers().testFlag(Qt::ControlModifier)) {
            onSendClicked();
            // Consuming the event keeps the editor from also inserting a newline.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TirvelAiChatDockWidget::appendHtmlMessage(const QString& title, const QString& body,
                                               const QString& colour)
{
    if (!m_transcriptView)
        return;
    // One multi-argument arg() replaces all three at once, so a "%1" inside the title or the
    // body stays as it was.
    const QString html =
        QStringLiteral("<div style=\"margin:8px 0; padding:8px 10px; border-left:4px solid %1; "
                       "background:#f8fafc;\"><div style=\"font-weight:600; color:%1; "
                       "margin-bottom:4px;\">%2</div><div style=\"white-space:normal; "
                       "font-family:'Segoe UI'; font-size:12px;\">%3</div></div>")
            .arg(colour, escapeHtmlWithBreaks(title), escapeHtmlWithBreaks(body));
    // Always appends at the end, even if the user has put the caret elsewhere in the transcript.
    QTextCursor cursor = m_transcriptView->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.insertHtml(html);
    // Starts a fresh block so the next message's div is not merged into this one.
    cursor.insertBlock();
    // Setting the cursor back and making it visible scrolls the view to the newest message.
    m_transcriptView->setTextCursor(cursor);
    m_transcriptView->ensureCursorVisible();
}

void TirvelAiChatDockWidget::appendUserMessage(const QString& text)
{
    appendHtmlMessage(tr("User"), text, QString::fromLatin1(kUserColour));
}

void TirvelAiChatDockWidget::appendAssistantMessage(const QString& text)
{
    // The title is the provider selected when the reply is appended, so a later switch does not
    // rename earlier replies.
    appendHtmlMessage(currentProviderDisplayName(), text, QString::fromLatin1(kAssistantColour));
}

void TirvelAiChatDockWidget::appendSystemMessage(const QString& text)
{
    appendHtmlMessage(tr("System"), text, QString::fromLatin1(kSystemColour));
}

void TirvelAiChatDockWidget::appendToolMessage(const QString& toolName,
                                               const QJsonObject& arguments,
                                               const QVariantMap& result)
{
    const QString summary = toolResultSummary(result);
    // The first lines of the block are the tool name and its one-line summary; the full JSON
    // follows after a blank line.
    const QString head = QStringLiteral("%1\n%2").arg(toolName, summary);
    const QString details =
        tr("Arguments:\n%1\n\nResult:\n%2")
            .arg(QString::fromUtf8(indentedJson(arguments)),
                 QString::fromUtf8(indentedJson(QJsonObject::fromVariantMap(result))));
    appendHtmlMessage(tr("Tool"), head + QStringLiteral("\n\n") + details,
                      QString::fromLatin1(kToolColour));

    // The channel cuts an over-long line at a whole UTF-8 character itself.
    const QByteArray line = tr("[AI Chat] %1 -> %2").arg(toolName, summary).toUtf8();
    const bool ok = result.value(QStringLiteral("ok")).toBool();
    // The line is passed through "%s" so that a '%' in the tool name or summary is not read as a
    // format directive. A successful call uses one level and a failed call the other.
    DrawerOutput::GetInstance()->OutputMessage(ok ? 0 : 2, "%s", line.constData());
}

QString TirvelAiChatDockWidget::transcriptPlainTextForTest() const
{
    // Gives an empty string when there is no view, so a test can call it at any point.
    return m_transcriptView ? m_transcriptView->toPlainText() : QString();
}
