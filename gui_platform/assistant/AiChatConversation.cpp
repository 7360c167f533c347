// Placeholder bodies until the conversation loop lands.

#include "TirvelAiChatDockWidget.h"

void TirvelAiChatDockWidget::resetConversation() {}
QString TirvelAiChatDockWidget::systemPrompt() const { return QString(); }
void TirvelAiChatDockWidget::requestNextTurn() {}
bool TirvelAiChatDockWidget::processCompletionPayload(const QJsonObject&, bool) { return false; }
bool TirvelAiChatDockWidget::processAssistantMessage(const QJsonObject&, bool) { return false; }
QString TirvelAiChatDockWidget::extractAssistantContent(const QJsonValue&) const
{
    return QString();
}
void TirvelAiChatDockWidget::setBusy(bool busy) { m_busy = busy; }
void TirvelAiChatDockWidget::onSendClicked() {}
void TirvelAiChatDockWidget::onClearClicked() {}
void TirvelAiChatDockWidget::onCancelClicked() {}
void TirvelAiChatDockWidget::onRequestStarted() {}
void TirvelAiChatDockWidget::onRequestFinished() {}
void TirvelAiChatDockWidget::onRequestSucceeded(const QJsonObject&) {}
void TirvelAiChatDockWidget::onRequestFailed(const QString&) {}
void TirvelAiChatDockWidget::submitPromptForTest(const QString&) {}
bool TirvelAiChatDockWidget::processCompletionPayloadForTest(const QJsonObject&) { return false; }
QList<QVariant> TirvelAiChatDockWidget::toolResultsForTest() const { return m_toolResults; }
