// The provider list of the panel: the fields and the active record kept in step, choosing,
// adding and removing providers, and the current provider's values for a request.
// Loading and storing the list is in AiChatProviderSettings.cpp.

#include "TirvelAiChatDockWidget.h"

#include "AiChatProviderDefaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QUuid>

using AiChatProviderDefaults::builtInProvider;

// The panel keeps a list of provider records and the id of the active one, and the edit fields
// always show that record. Each switch, add or removal first writes the fields back into the
// active record through syncActiveProviderFromFields, so typed changes are not lost. The combo box
// holds one item per record, in list order and with the id as item data, so a combo index is also
// a list index; rebuildProviderCombo restores this after the list changes. The values for a
// request come from the selected record's trimmed fields and fall back to built-in defaults, and
// the test hooks drive the same paths.
void TirvelAiChatDockWidget::syncActiveProviderFromFields()
{
    // With no record under the active id, for example just after that record was removed, nothing
    // is written anywhere.
    AiProviderConfig* provider = findProviderById(m_activeProviderId);
    if (!provider)
        return;
    provider->displayName = m_providerNameEdit->text().trimmed();
    provider->apiKeyEnv = m_apiKeyEnvEdit->text().trimmed();
    provider->baseUrl = m_baseUrlEdit->text().trimmed();
    provider->model = m_modelEdit->text().trimmed();
    provider->rememberApiKey = m_rememberApiKeyCheck->isChecked();
    // Kept as typed: the key is trimmed only when it is sent.
    provider->savedApiKey = provider->rememberApiKey ? m_apiKeyEdit->text() : QString();
    // Only this record's combo item is renamed; the list index can be used as the combo index
    // because rebuildProviderCombo adds the items in list order.
    const int index = providerIndexById(provider->id);
    if (index >= 0 && m_providerCombo)
        m_providerCombo->setItemText(index, provider->displayName);
}

void TirvelAiChatDockWidget::applyProviderToFields(const AiProviderConfig& provider)
{
    m_providerNameEdit->setText(provider.displayName);
    m_apiKeyEnvEdit->setText(provider.apiKeyEnv);
    m_baseUrlEdit->setText(provider.baseUrl);
    m_modelEdit->setText(provider.model);
    m_rememberApiKeyCheck->setChecked(provider.rememberApiKey);
    // When the key is not remembered, the field is emptied so that a key typed for the previous
    // provider does not stay behind; resolvedApiKey would otherwise send it for this provider.
    if (provider.rememberApiKey)
        m_apiKeyEdit->setText(provider.savedApiKey);
    else
        m_apiKeyEdit->clear();
    // Names the record's environment variable, which resolvedApiKey reads when the field is left
    // empty.
    m_apiKeyEdit->setPlaceholderText(tr("Falls back to %1").arg(provider.apiKeyEnv));
}

void TirvelAiChatDockWidget::updateProviderFieldState()
{
    // Follows the combo's selection, not m_activeProviderId, so the two must already agree when
    // this runs.
    const AiProviderConfig* provider = findProviderById(currentProviderId());
    // With no record found, every field stays editable and Remove stays enabled.
    const bool builtIn = provider && provider->builtIn;
    // Only the name and the variable name are locked for built-in providers; the base URL, model
    // and key stay editable.
    m_providerNameEdit->setReadOnly(builtIn);
    m_apiKeyEnvEdit->setReadOnly(builtIn);
    m_removeProviderButton->setEnabled(!builtIn);
}

void TirvelAiChatDockWidget::rebuildProviderCombo()
{
    if (!m_providerCombo)
        return;
    // Blocked so that clearing and refilling the combo emits no selection signals while it is half
    // built. Afterwards the first item is current, so callers set the index they want themselves.
    const QSignalBlocker blocker(m_providerCombo);
    m_providerCombo->clear();
    for (const AiProviderConfig& provider : m_providers)
        m_providerCombo->addItem(provider.displayName, provider.id);
}

// Linear search by exact id. The pointer points into m_providers, so it must not be kept across an
// append or removeAt.
TirvelAiChatDockWidget::AiProviderConfig* TirvelAiChatDockWidget::findProviderById(const QString& id)
{
    for (AiProviderConfig& provider : m_providers)
        if (provider.id == id)
            return &provider;
    return nullptr;
}

const TirvelAiChatDockWidget::AiProviderConfig*
TirvelAiChatDockWidget::findProviderById(const QString& id) const
{
    for (const AiProviderConfig& provider : m_providers)
        if (provider.id == id)
            return &provider;
    return nullptr;
}

// Gives -1 when the id is absent; otherwise the index also addresses the combo item.
int TirvelAiChatDockWidget::providerIndexById(const QString& id) const
{
    for (int index = 0; index < m_providers.size(); ++index)
        if (m_providers.at(index).id == id)
            return index;
    return -1;
}

// Gives "custom_" followed by a fresh 36-character UUID without braces, so each added provider
// gets its own id.
QString TirvelAiChatDockWidget::createCustomProviderId() const
{
    return QStringLiteral("custom_%1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
}

// The order matters: the fields are first synced into the outgoing record, which is still named by
// m_activeProviderId, then the id switches, then the fields are refilled. Switching first would
// copy the old fields over the new record.
void TirvelAiChatDockWidget::onProviderChanged(int index)
{
    // A -1 from an emptied combo, or any index past the list, is ignored.
    if (index < 0 || index >= m_providers.size())
        return;
    syncActiveProviderFromFields();
    m_activeProviderId = m_providers.at(index).id;
    applyProviderToFields(m_providers.at(index));
    updateProviderFieldState();
}

void TirvelAiChatDockWidget::onAddProviderClicked()
{
    // Saves the current record's edits before the rebuild leaves the first item selected.
    syncActiveProviderFromFields();
    AiProviderConfig provider;
    provider.id = createCustomProviderId();
    provider.displayName = tr("Custom Provider");
    // A new record starts with the custom variable name and an empty base URL and model, so
    // currentProviderDefaultBaseUrl returns empty for it until the user fills the field in.
    provider.apiKeyEnv = QString::fromLatin1(AiChatProviderDefaults::kCustomApiKeyEnv);
    m_providers.append(provider);
    rebuildProviderCombo();
    // If the list held no other record, index 0 is already current after the rebuild, so this call
    // changes nothing in the combo.
    m_providerCombo->setCurrentIndex(m_providers.size() - 1);
}

void TirvelAiChatDockWidget::onRemoveProviderClicked()
{
    // Uses the combo's selection rather than the active id.
    const int index = providerIndexById(currentProviderId());
    if (index < 0)
        return;
    // Checked here as well, even though updateProviderFieldState disables the button for built-in
    // providers.
    if (m_providers.at(index).builtIn) {
        appendSystemMessage(tr("Built-in providers cannot be removed."));
        return;
    }
    m_providers.removeAt(index);
    rebuildProviderCombo();
    // Prefers the "deepseek" record when it exists, otherwise the first. With the list now empty,
    // onProviderChanged ignores index 0 and the fields keep their values.
    int next = providerIndexById(QStringLiteral("deepseek"));
    if (next < 0)
        next = 0;
    {
        // Blocked so that no handler connected to the combo runs for this change; the explicit
        // call below does the switch.
        const QSignalBlocker blocker(m_providerCombo);
        m_providerCombo->setCurrentIndex(next);
    }
    // The active id still names the removed provider, so nothing is synced into any record.
    onProviderChanged(next);
}

// The combo's item data decides; only without a combo does the stored active id stand in.
QString TirvelAiChatDockWidget::currentProviderId() const
{
    if (!m_providerCombo)
        return m_activeProviderId;
    return m_providerCombo->currentData().toString().trimmed();
}

// Each value falls back to the defaults of the provider's own kind only: a built-in one's
// own, and for a provider the user added an empty base URL and model, which the chat client
// refuses, rather than another service's address that would receive the user's key.
QString TirvelAiChatDockWidget::currentProviderApiKeyEnv() const
{
    const QString id = currentProviderId();
    const AiProviderConfig* provider = findProviderById(id);
    // The record's own value wins when it is not blank. A blank one falls back to the built-in
    // default for the same id, or to the custom variable name for any other id.
    if (provider && !provider->apiKeyEnv.trimmed().isEmpty())
        return provider->apiKeyEnv.trimmed();
    const auto* builtIn = builtInProvider(id);
    return QString::fromLatin1(builtIn ? builtIn->apiKeyEnv
                                       : AiChatProviderDefaults::kCustomApiKeyEnv);
}

QString TirvelAiChatDockWidget::currentProviderDefaultBaseUrl() const
{
    const QString id = currentProviderId();
    const AiProviderConfig* provider = findProviderById(id);
    if (provider && !provider->baseUrl.trimmed().isEmpty())
        return provider->baseUrl.trimmed();
    const auto* builtIn = builtInProvider(id);
    return builtIn ? QString::fromLatin1(builtIn->baseUrl) : QString();
}

QString TirvelAiChatDockWidget::currentProviderDefaultModel() const
{
    const QString id = currentProviderId();
    const AiProviderConfig* provider = findProviderById(id);
    if (provider && !provider->model.trimmed().isEmpty())
        return provider->model.trimmed();
    const auto* builtIn = builtInProvider(id);
    return builtIn ? QString::fromLatin1(builtIn->model) : QString();
}

// A blank or missing name shows as "AI".
QString TirvelAiChatDockWidget::currentProviderDisplayName() const
{
    const AiProviderConfig* provider = findProviderById(currentProviderId());
    if (provider && !provider->displayName.trimmed().isEmpty())
        return provider->displayName.trimmed();
    return tr("AI");
}

QString TirvelAiChatDockWidget::resolvedApiKey() const
{
    // A key typed in the field wins over the environment, both trimmed; when neither is set, the
    // result is empty.
    const QString typed = m_apiKeyEdit ? m_apiKeyEdit->text().trimmed() : QString();
    if (!typed.isEmpty())
        return typed;
    // The variable name is looked up as UTF-8; an unset variable gives an empty string.
    return qEnvironmentVariable(currentProviderApiKeyEnv().toUtf8().constData()).trimmed();
}

// Does what onAddProviderClicked does with given values, except that a blank apiKeyEnv stays
// blank, and currentProviderApiKeyEnv then falls back to the custom default.
QString TirvelAiChatDockWidget::addCustomProviderForTest(const QString& displayName,
                                                         const QString& baseUrl,
                                                         const QString& model,
                                                         const QString& apiKeyEnv)
{
    syncActiveProviderFromFields();
    AiProviderConfig provider;
    provider.id = createCustomProviderId();
    provider.displayName = displayName.trimmed();
    provider.baseUrl = baseUrl.trimmed();
    provider.model = model.trimmed();
    provider.apiKeyEnv = apiKeyEnv.trimmed();
    m_providers.append(provider);
    rebuildProviderCombo();
    m_providerCombo->setCurrentIndex(m_providers.size() - 1);
    return provider.id;
}

bool TirvelAiChatDockWidget::selectProviderForTest(const QString& id)
{
    const int index = providerIndexById(id);
    if (index < 0 || !m_providerCombo)
        return false;
    m_providerCombo->setCurrentIndex(index);
    // True only if the combo really reports the id afterwards.
    return currentProviderId() == id;
}

QString TirvelAiChatDockWidget::selectedProviderIdForTest() const { return currentProviderId(); }

QString TirvelAiChatDockWidget::providerNameForTest() const
{
    // Each of these reads the edit field, not the stored record, so it shows unsynced edits too.
    return m_providerNameEdit ? m_providerNameEdit->text().trimmed() : QString();
}

QString TirvelAiChatDockWidget::apiKeyEnvForTest() const
{
    return m_apiKeyEnvEdit ? m_apiKeyEnvEdit->text().trimmed() : QString();
}

QString TirvelAiChatDockWidget::baseUrlForTest() const
{
    return m_baseUrlEdit ? m_baseUrlEdit->text().trimmed() : QString();
}

QString TirvelAiChatDockWidget::modelForTest() const
{
    return m_modelEdit ? m_modelEdit->text().trimmed() : QString();
}

QString TirvelAiChatDockWidget::apiKeyPlaceholderTextForTest() const
{
    return m_apiKeyEdit ? m_apiKeyEdit->placeholderText() : QString();
}
