// Placeholder bodies until tool execution lands: every call is refused.

#include "TirvelAiChatDockWidget.h"

#include "TirvelChatToolCatalog.h"

QVariantMap TirvelAiChatDockWidget::executeToolCall(const QString& toolName, const QJsonObject&)
{
    return makeFailureResult(toolName, QStringLiteral("NOT_IMPLEMENTED"), QString());
}
bool TirvelAiChatDockWidget::confirmRiskyAction(const QString&, const QJsonObject&, QString*)
{
    return false;
}
QVariantMap TirvelAiChatDockWidget::makeFailureResult(const QString& action, const QString& code,
                                                      const QString& message) const
{
    QVariantMap result;
    result.insert(QStringLiteral("action"), action);
    result.insert(QStringLiteral("ok"), false);
    result.insert(QStringLiteral("code"), code);
    result.insert(QStringLiteral("message"), message);
    return result;
}
QVariantMap TirvelAiChatDockWidget::makeValidationFailureResult(
    const TirvelChatToolDefinition& definition, const QString& error) const
{
    return makeFailureResult(definition.action, QStringLiteral("INVALID_ARGUMENT"), error);
}
QString TirvelAiChatDockWidget::buildArgumentRepairInstruction(
    const QList<ToolExecutionRecord>&) const
{
    return QString();
}
