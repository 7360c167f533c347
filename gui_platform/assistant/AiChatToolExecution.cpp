// One tool call of the model: catalogue lookup, argument check, the user's consent for
// deletions and overwrites, and only then the action on the panel's own automation service.
// Every outcome is a result map with the automation contract's thirteen keys, so the
// conversation loop records and returns all of them alike.

#include "TirvelAiChatDockWidget.h"

#include "TirvelAutomationService.h"
#include "TirvelChatToolCatalog.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QMessageBox>
#include <QStringList>

namespace {

// Runs one model tool call in a fixed order: the tool must be in TirvelChatToolCatalog, its
// arguments must pass the catalogue's check, and deletions or writes to an existing path must be
// confirmed by the user before the action reaches m_automationService. Each early stop is built by
// makeFailureResult, so it carries the same keys as a service result. Argument failures also carry
// the schema and a parameter guide, which buildArgumentRepairInstruction later gathers into one
// instruction for the model.
const char* const kDeleteTool = "tirvel_transform_delete";
const char* const kSaveAsTool = "tirvel_save_document_as";
const char* const kExportTool = "tirvel_export_geometry";

// A modal Yes/No question parented to the panel, with no default button, so that a stray
// Return does not answer it; anything but Yes (No, Escape, closing) counts as a refusal.
bool askYesNo(QWidget* parent, const QString& title, const QString& text)
{
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No)
           == QMessageBox::Yes;
}

} // namespace

QVariantMap TirvelAiChatDockWidget::executeToolCall(const QString& toolName,
                                                    const QJsonObject& arguments)
{
    const TirvelChatToolDefinition* definition = TirvelChatToolCatalog::findTool(toolName);
    // With no definition there is no action name, so the failure's action is the tool name.
    if (!definition)
        return makeFailureResult(toolName, QStringLiteral("TOOL_NOT_SUPPORTED"),
                                 tr("Tool is not exposed in the built-in Tirvel AI catalog."));

    // Invalid calls never reach the user: the check comes before any question.
    QString validationError;
    if (!TirvelChatToolCatalog::validateArguments(*definition, arguments, &validationError))
        return makeValidationFailureResult(*definition, validationError);

    QString refusal;
    if (!confirmRiskyAction(toolName, arguments, &refusal))
        return makeFailureResult(definition->action, QStringLiteral("USER_CANCELLED"), refusal);

    return m_automationService->executeAction(definition->action, arguments.toVariantMap());
}

bool TirvelAiChatDockWidget::confirmRiskyAction(const QString& toolName,
                                                const QJsonObject& arguments, QString* refusal)
{
    // When set, every question below is skipped.
    if (m_autoConfirmRiskyActions)
        return true;

    if (toolName == QLatin1String(kDeleteTool)) {
        QStringList names;
        // A missing shapes member gives an empty list, and the question is still asked; non-string
        // entries show as empty names.
        const QJsonArray shapes = arguments.value(QStringLiteral("shapes")).toArray();
        names.reserve(shapes.size());
        for (const QJsonValue& shape : shapes)
            names.append(shape.toString());
        if (!askYesNo(this, tr("Confirm Delete"),
                      tr("Delete these shapes?\n%1").arg(names.join(QStringLiteral(", "))))) {
            if (refusal)
                *refusal = tr("User rejected deleting shapes.");
            return false;
        }
        return true;
    }

    const bool saveAs = toolName == QLatin1String(kSaveAsTool);
    // Any tool other than delete, save-as and export goes ahead without a question.
    if (!saveAs && toolName != QLatin1String(kExportTool))
        return true;

    const QString path = arguments.value(QStringLiteral("file_path")).toString().trimmed();
    // A folder at the path counts as well: the write would meet it all the same.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return true;

    const QString title = saveAs ? tr("Confirm Save As") : tr("Confirm Export");
    if (askYesNo(this, title, tr("The target file already exists.\nOverwrite?\n%1").arg(path)))
        return true;
    if (refusal)
        *refusal = tr("User rejected overwriting an existing file.");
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
    // A plain failure is final and not retryable; makeValidationFailureResult overrides that.
    result.insert(QStringLiteral("state"), QStringLiteral("failed"));
    result.insert(QStringLiteral("retryable"), false);
    result.insert(QStringLiteral("data"), QVariantMap());
    result.insert(QStringLiteral("artifacts"), QVariantMap());
    result.insert(QStringLiteral("warnings"), QVariantMap());
    result.insert(QStringLiteral("side_effects"), QVariantMap());
    result.insert(QStringLiteral("request_id"), QString());
    result.insert(QStringLiteral("job_id"), QString());
    // Zero, because no action ran.
    result.insert(QStringLiteral("elapsed_ms"), qint32(0));
    return result;
}

QVariantMap TirvelAiChatDockWidget::makeValidationFailureResult(
    const TirvelChatToolDefinition& definition, const QString& error) const
{
    QVariantMap result =
        makeFailureResult(definition.action, QStringLiteral("INVALID_ARGUMENT"), error);
    // Marked retryable so the model may call again with corrected arguments.
    result.insert(QStringLiteral("retryable"), true);
    QVariantMap data;
    data.insert(QStringLiteral("tool_name"), definition.name);
    data.insert(QStringLiteral("validation_error"), error);
    data.insert(QStringLiteral("parameter_guide"),
                TirvelChatToolCatalog::buildParameterGuide(definition));
    data.insert(QStringLiteral("expected_schema"),
                TirvelChatToolCatalog::buildAnnotatedInputSchema(definition).toVariantMap());
    result.insert(QStringLiteral("data"), data);
    return result;
}

QString TirvelAiChatDockWidget::buildArgumentRepairInstruction(
    const QList<ToolExecutionRecord>& records) const
{
    QStringList lines;
    for (const ToolExecutionRecord& record : records) {
        // The service's own refusals of this code (a missing required argument) count too.
        if (record.result.value(QStringLiteral("code")).toString()
            != QLatin1String("INVALID_ARGUMENT"))
            continue;
        const QVariantMap data = record.result.value(QStringLiteral("data")).toMap();
        QString detail = data.value(QStringLiteral("validation_error")).toString().trimmed();
        // Falls back to the result's message when the data carries no validation_error.
        if (detail.isEmpty())
            detail = record.result.value(QStringLiteral("message")).toString().trimmed();
        QString guide = data.value(QStringLiteral("parameter_guide")).toString().trimmed();
        // Service refusals carry no guide, so one is built from the catalogue when the tool is
        // known.
        if (guide.isEmpty()) {
            if (const TirvelChatToolDefinition* definition =
                    TirvelChatToolCatalog::findTool(record.toolName))
                guide = TirvelChatToolCatalog::buildParameterGuide(*definition);
        }
        const QString action = record.result.value(QStringLiteral("action")).toString().trimmed();

        // Produces lines such as "- tool (action): detail Parameters: guide", leaving out any
        // empty part.
        QString line = QStringLiteral("- ") + record.toolName;
        if (!action.isEmpty())
            line += QStringLiteral(" (") + action + QLatin1Char(')');
        if (!detail.isEmpty())
            line += QStringLiteral(": ") + detail;
        if (!guide.isEmpty())
            line += QStringLiteral(" Parameters: ") + guide;
        lines.append(line);
    }
    // An empty string tells the caller there is nothing to repair.
    if (lines.isEmpty())
        return QString();
    return tr("The AI model needs to repair the previous tool arguments. Reuse the same tool when "
              "possible, change only the invalid arguments, and follow these parameter rules:\n%1")
        .arg(lines.join(QLatin1Char('\n')));
}
