// Placeholder bodies until the provider list lands: the panel starts with no provider and
// falls back to the DeepSeek defaults.

#include "TirvelAiChatDockWidget.h"

#include <QLineEdit>

void TirvelAiChatDockWidget::loadSettings() {}
void TirvelAiChatDockWidget::persistSettings() const {}
void TirvelAiChatDockWidget::syncActiveProviderFromFields() {}
void TirvelAiChatDockWidget::applyProviderToFields(const AiProviderConfig&) {}
void TirvelAiChatDockWidget::updateProviderFieldState() {}
void TirvelAiChatDockWidget::rebuildProviderCombo() {}
TirvelAiChatDockWidget::AiProviderConfig* TirvelAiChatDockWidget::findProviderById(const QString&)
{
    return nullptr;
}
const TirvelAiChatDockWidget::AiProviderConfig*
TirvelAiChatDockWidget::findProviderById(const QString&) const
{
    return nullptr;
}
int TirvelAiChatDockWidget::providerIndexById(const QString&) const { return -1; }
QString TirvelAiChatDockWidget::createCustomProviderId() const { return QString(); }
QString TirvelAiChatDockWidget::currentProviderId() const { return m_activeProviderId; }
QString TirvelAiChatDockWidget::currentProviderApiKeyEnv() const
{
    return QStringLiteral("DEEPSEEK_API_KEY");
}
QString TirvelAiChatDockWidget::currentProviderDefaultBaseUrl() const { return QString(); }
QString TirvelAiChatDockWidget::currentProviderDefaultModel() const
{
    return QStringLiteral("deepseek-v4-flash");
}
QString TirvelAiChatDockWidget::currentProviderDisplayName() const { return tr("AI"); }
QString TirvelAiChatDockWidget::resolvedApiKey() const
{
    const QString typed = m_apiKeyEdit ? m_apiKeyEdit->text().trimmed() : QString();
    if (!typed.isEmpty())
        return typed;
    return qEnvironmentVariable("DEEPSEEK_API_KEY").trimmed();
}
void TirvelAiChatDockWidget::onProviderChanged(int) {}
void TirvelAiChatDockWidget::onAddProviderClicked() {}
void TirvelAiChatDockWidget::onRemoveProviderClicked() {}
void TirvelAiChatDockWidget::onSaveConfigClicked() {}
QString TirvelAiChatDockWidget::addCustomProviderForTest(const QString&, const QString&,
                                                         const QString&, const QString&)
{
    return QString();
}
bool TirvelAiChatDockWidget::selectProviderForTest(const QString&) { return false; }
QString TirvelAiChatDockWidget::selectedProviderIdForTest() const { return currentProviderId(); }
QString TirvelAiChatDockWidget::providerNameForTest() const { return QString(); }
QString TirvelAiChatDockWidget::apiKeyEnvForTest() const { return QString(); }
QString TirvelAiChatDockWidget::baseUrlForTest() const { return QString(); }
QString TirvelAiChatDockWidget::modelForTest() const { return QString(); }
QString TirvelAiChatDockWidget::apiKeyPlaceholderTextForTest() const { return QString(); }
