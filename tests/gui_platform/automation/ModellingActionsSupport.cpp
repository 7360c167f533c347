/*
 * Shared checks for the Boolean, measurement and feature action tests. CaptureState records shape
 * names, selection and feature history so that DifferenceOf can report what a refused request
 * changed. AssistantArguments fills a tool's input schema with placeholder values.
 * ExpectAssistantSetsPass then feeds those values to both the catalog's schema validator and the
 * service's argument check.
 */
#include "ModellingActionsSupport.h"

#include "PythonCommandManager.h"
#include "TirvelAutomationService.h"
#include "TirvelChatToolCatalog.h"
#include "scripting/ScriptingTestSupport.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <algorithm>

namespace modelling_test {

DocumentState CaptureState(PythonCommandManager& cad)
{
    return DocumentState{scripting_test::ShapeNames(), cad.getSelectedShapeNames(), cad.getAllFeatures()};
}

QString DifferenceOf(const DocumentState& before, const DocumentState& after)
{
    // Each part is added only when it differs, and the parts are joined with "; ". Equal states
    // give an empty string; a removed shape gives, e.g., "shapes A,B became A".
    QStringList differences;
    if (before.shapes != after.shapes)
        differences.append(QStringLiteral("shapes %1 became %2")
                               .arg(before.shapes.join(QLatin1Char(',')), after.shapes.join(QLatin1Char(','))));
    if (before.selection != after.selection)
        differences.append(QStringLiteral("selection %1 became %2")
                               .arg(before.selection.join(QLatin1Char(',')), after.selection.join(QLatin1Char(','))));
    // Features are compared but only flagged, since the variant list is not rendered as text.
    if (before.features != after.features)
        differences.append(QStringLiteral("the feature history changed"));
    return differences.join(QStringLiteral("; "));
}

QJsonObject AssistantArguments(const TirvelChatToolDefinition& tool)
{
    QJsonObject arguments;
    int nextName = 0;
    // Each call returns the next capital letter, so three string properties get A, B and C. Past
    // 26 calls it continues into the characters after 'Z'.
    const auto name = [&nextName] { return QString(QChar(QLatin1Char('A').unicode() + nextName++)); };
    const QJsonObject properties = tool.inputSchema.value(QStringLiteral("properties")).toObject();
    // QJsonObject iterates its keys sorted, so the letters follow the properties' alphabetical
    // order, not the schema's listing order.
    for (auto it = properties.begin(); it != properties.end(); ++it) {
        const QJsonObject schema = it.value().toObject();
        const QString type = schema.value(QStringLiteral("type")).toString();
        // Objects, untyped properties and arrays of non-string items match no branch and stay
        // absent from the arguments.
        if (type == QLatin1String("string")) {
            arguments.insert(it.key(), name());
        } else if (type == QLatin1String("number")) {
            arguments.insert(it.key(), 3);
        } else if (type == QLatin1String("boolean")) {
            arguments.insert(it.key(), true);
        } else if (type == QLatin1String("array")
                   && schema.value(QStringLiteral("items")).toObject().value(QStringLiteral("type")) == "string") {
            QJsonArray names;
            // A missing minItems reads as 0, giving one name. A minItems of 2 after two earlier
            // strings gives ["C", "D"].
            const int count = std::max(1, schema.value(QStringLiteral("minItems")).toInt());
            for (int index = 0; index < count; ++index)
                names.append(name());
            arguments.insert(it.key(), names);
        }
    }
    return arguments;
}

int ExpectAssistantSetsPass(const QString& actionPrefix)
{
    int seen = 0;
    for (const TirvelChatToolDefinition& tool : TirvelChatToolCatalog::definitions()) {
        // This is a prefix match, so "geometry." covers every geometry tool. The count lets a
        // caller assert that the prefix matched anything at all.
        if (!tool.action.startsWith(actionPrefix))
            continue;
        ++seen;
        const QJsonObject arguments = AssistantArguments(tool);
        QString schemaError;
        // Both checks run for every matched tool. A failure prints the tool's name or action with
        // the error text, and the loop goes on.
        EXPECT_TRUE(TirvelChatToolCatalog::validateArguments(tool, arguments, &schemaError))
            << tool.name.toStdString() << ": " << schemaError.toStdString();
        TirvelArgumentCheck::Problem problem;
        EXPECT_TRUE(TirvelAutomationService::checkRequestArguments(tool.action, arguments.toVariantMap(), &problem))
            << tool.action.toStdString() << ": " << problem.message.toStdString();
    }
    return seen;
}

} // namespace modelling_test
