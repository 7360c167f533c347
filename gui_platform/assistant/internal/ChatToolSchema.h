#pragma once
// The small JSON Schema vocabulary of the assistant's tool catalogue: the builders the tool
// rows are written in, the description and type texts added when a schema is sent, and the
// argument check. Pure functions of their inputs.

#include "TirvelChatToolCatalog.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <map>
#include <utility>
#include <vector>

namespace TirvelChatSchema {

QJsonObject stringSchema();
QJsonObject numberSchema();
QJsonObject booleanSchema();
// "minItems" only when minimum > 0, "maxItems" only when maximum >= 0 (-1: no maximum).
QJsonObject arraySchema(const QJsonObject& items, int minimum = 0, int maximum = -1);
QJsonObject stringArraySchema(int minimum = 0, int maximum = -1);
QJsonObject numberArraySchema(int minimum = 0, int maximum = -1);
// {x, y, z} numbers, all required, nothing else allowed.
QJsonObject pointObjectSchema();
// An {x, y, z} object or an array of two or three numbers, the object first.
QJsonObject pointSchema();
// An {x, y, z} object or an array of exactly three numbers: a point that needs its z.
QJsonObject spatialPointSchema();
QJsonObject pointArraySchema(int minimum = 0, int maximum = -1);
// Rows of spatial points: a surface's control point has no default height.
QJsonObject pointGridSchema(int minimumRows, int minimumColumns);
QJsonObject openObjectSchema();
// Properties as (name, schema) pairs; "required" written only when `required` is not empty.
QJsonObject objectSchema(const std::vector<std::pair<QString, QJsonObject>>& properties,
                         const QStringList& required, bool additionalProperties);
QJsonObject oneOfSchema(const std::vector<QJsonObject>& alternatives);
// The top level of a tool's schema: a closed object whose "required" lists the required
// arguments in the order given, the optional ones beside them.
QJsonObject toolSchema(const std::vector<std::pair<QString, QJsonObject>>& required,
                       const std::vector<std::pair<QString, QJsonObject>>& optional = {});
// A tool without arguments: a closed object with no properties.
QJsonObject emptyToolSchema();

// Trims, then turns every UTF-16 unit outside [A-Za-z0-9_-] into "_".
QString sanitizeToolName(const QString& name);
TirvelChatToolDefinition makeToolDefinition(const QString& name, const QString& action,
                                            const QString& description, const QJsonObject& schema);

// Appends one row of the catalogue, written as the tool tables give it, to a run of records.
struct ToolRowWriter
{
    std::vector<TirvelChatToolDefinition>& run;
    void operator()(const char* name, const char* action, const char* description,
                    const QJsonObject& schema) const;
};

// The standard description of each argument name (118 entries).
const std::map<QString, QString>& standardPropertyDescriptions();
QString propertyDescription(const QString& name, const QJsonObject& schema);
QJsonObject annotateSchema(const QJsonObject& schema, const QString& name);
QString schemaTypeText(const QJsonObject& schema);
QString parameterGuideText(const QJsonObject& schema);

bool jsonTypeMatches(const QString& typeWord, const QJsonValue& value);
// Checks `value` at `path` ("arguments", "arguments.points[2]", ...) against `schema`; the
// first failure ends the check and, when `error` is given, leaves its message there.
bool validateSchemaValue(const QJsonObject& schema, const QJsonValue& value, const QString& path,
                         QString* error);

} // namespace TirvelChatSchema

// The rows of the catalogue, appended in catalogue order: rows 1 to 65 (documents,
// primitives, reference geometry, curves, Booleans and shape operations), then rows 66 to 131
// (queries, display state, assembly tree, surfaces, measurement and view).
namespace TirvelChatToolRows {
void appendModellingTools(std::vector<TirvelChatToolDefinition>& run);
void appendQueryAndSurfaceTools(std::vector<TirvelChatToolDefinition>& run);
} // namespace TirvelChatToolRows
