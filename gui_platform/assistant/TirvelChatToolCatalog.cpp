/*
 * Builds the assistant's tool catalogue and serves each read of it. buildDefinitions runs the two
 * row appenders into a vector and moves the records into a QList, which definitions() keeps as a
 * function-local static that lookup and the tools array both read. Schemas are stored bare and
 * annotated with descriptions only when sent or shown, while validation checks the bare schema.
 */
#include "TirvelChatToolCatalog.h"

#include "ChatToolSchema.h"

#include <vector>

using namespace TirvelChatSchema;

QList<TirvelChatToolDefinition> TirvelChatToolCatalog::buildDefinitions()
{
    std::vector<TirvelChatToolDefinition> run;
    // Room for the 131 rows the two appenders add. The modelling rows are appended first, so the
    // order of these calls sets catalogue order.
    run.reserve(131);
    TirvelChatToolRows::appendModellingTools(run);
    TirvelChatToolRows::appendQueryAndSurfaceTools(run);
    QList<TirvelChatToolDefinition> list;
    list.reserve(static_cast<qsizetype>(run.size()));
    // The vector is dropped on return, so each record is moved rather than copied.
    for (TirvelChatToolDefinition& definition : run)
        list.append(std::move(definition));
    return list;
}

const QList<TirvelChatToolDefinition>& TirvelChatToolCatalog::definitions()
{
    // A function-local static: built once, and a concurrent first caller waits for it.
    static const QList<TirvelChatToolDefinition> list = buildDefinitions();
    return list;
}

const TirvelChatToolDefinition* TirvelChatToolCatalog::findTool(const QString& name)
{
    // A linear scan in catalogue order: if two records shared a name, the later one could never be
    // found.
    for (const TirvelChatToolDefinition& definition : definitions()) {
        if (definition.name == name)
            return &definition;
    }
    return nullptr;
}

QJsonArray TirvelChatToolCatalog::buildOpenAiTools()
{
    QJsonArray tools;
    for (const TirvelChatToolDefinition& definition : definitions()) {
        const QJsonObject parameters = annotateSchema(definition.inputSchema, QString());
        const QString guide = parameterGuideText(parameters);
        // The guide is appended only when the schema yields one. A tool without arguments keeps
        // its bare description.
        const QString description = guide.isEmpty()
                                        ? definition.description
                                        : definition.description + QStringLiteral(" Parameters: ")
                                              + guide;
        QJsonObject function;
        function.insert(QStringLiteral("name"), definition.name);
        function.insert(QStringLiteral("description"), description);
        function.insert(QStringLiteral("parameters"), parameters);
        QJsonObject entry;
        entry.insert(QStringLiteral("type"), QStringLiteral("function"));
        entry.insert(QStringLiteral("function"), function);
        tools.append(entry);
    }
    return tools;
}

QString TirvelChatToolCatalog::buildParameterGuide(const TirvelChatToolDefinition& definition)
{
    return parameterGuideText(annotateSchema(definition.inputSchema, QString()));
}

QJsonObject TirvelChatToolCatalog::buildAnnotatedInputSchema(
    const TirvelChatToolDefinition& definition)
{
    return annotateSchema(definition.inputSchema, QString());
}

bool TirvelChatToolCatalog::validateArguments(const TirvelChatToolDefinition& definition,
                                              const QJsonObject& arguments, QString* error)
{
    // The root path "arguments" starts every error path, as in "arguments.points[2]".
    return validateSchemaValue(definition.inputSchema, arguments, QStringLiteral("arguments"), error);
}
