// Schema builders and the texts derived from a schema when it is sent to the model.
#include "ChatToolSchema.h"

#include <QSet>

namespace TirvelChatSchema {

namespace {

// Returns a one-member object such as {"type": "string"}, which every typed builder below extends.
QJsonObject typed(const char* type)
{
    QJsonObject schema;
    schema.insert(QStringLiteral("type"), QString::fromLatin1(type));
    return schema;
}

// Accepts only ASCII letters, digits, underscore and hyphen, tested one UTF-16 unit at a time.
bool isToolNameUnit(char16_t unit)
{
    return (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z')
           || (unit >= u'0' && unit <= u'9') || unit == u'_' || unit == u'-';
}

// Gives an empty array when "oneOf" is missing, is not an array or is empty, so callers need only
// test isEmpty.
QJsonArray nonEmptyOneOf(const QJsonObject& schema)
{
    const QJsonValue oneOf = schema.value(QStringLiteral("oneOf"));
    return oneOf.isArray() ? oneOf.toArray() : QJsonArray();
}

} // namespace

QJsonObject stringSchema() { return typed("string"); }
QJsonObject numberSchema() { return typed("number"); }
QJsonObject booleanSchema() { return typed("boolean"); }

// A minimum of zero or less writes no "minItems" and a negative maximum writes no "maxItems";
// arraySchema(items, 2, 3) gives minItems 2 and maxItems 3, while arraySchema(items, 0, -1) sets
// no bound.
QJsonObject arraySchema(const QJsonObject& items, int minimum, int maximum)
{
    QJsonObject schema = typed("array");
    schema.insert(QStringLiteral("items"), items);
    if (minimum > 0)
        schema.insert(QStringLiteral("minItems"), minimum);
    if (maximum >= 0)
        schema.insert(QStringLiteral("maxItems"), maximum);
    return schema;
}

QJsonObject stringArraySchema(int minimum, int maximum)
{
    return arraySchema(stringSchema(), minimum, maximum);
}

QJsonObject numberArraySchema(int minimum, int maximum)
{
    return arraySchema(numberSchema(), minimum, maximum);
}

QJsonObject pointObjectSchema()
{
    return objectSchema({{QStringLiteral("x"), numberSchema()},
                         {QStringLiteral("y"), numberSchema()},
                         {QStringLiteral("z"), numberSchema()}},
                        {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")}, false);
}

// A point is either an object with x, y and z or an array of two or three numbers, which
// schemaTypeText renders as "object or array of number".
QJsonObject pointSchema()
{
    return oneOfSchema({pointObjectSchema(), numberArraySchema(2, 3)});
}

// Like pointSchema, but the array form needs exactly three numbers.
QJsonObject spatialPointSchema()
{
    return oneOfSchema({pointObjectSchema(), numberArraySchema(3, 3)});
}

QJsonObject pointArraySchema(int minimum, int maximum)
{
    return arraySchema(pointSchema(), minimum, maximum);
}

// The outer array holds rows and each inner array one row of spatial points, so pointGridSchema(2,
// 3) asks for at least two rows of at least three points; the maximums are arraySchema's defaults.
QJsonObject pointGridSchema(int minimumRows, int minimumColumns)
{
    return arraySchema(arraySchema(spatialPointSchema(), minimumColumns), minimumRows);
}

// With no properties and extra members allowed, validation accepts any object here.
QJsonObject openObjectSchema()
{
    return objectSchema({}, {}, true);
}

// "properties" and "additionalProperties" are always written and "required" only when non-empty; a
// repeated property name keeps its last schema because insert replaces.
QJsonObject objectSchema(const std::vector<std::pair<QString, QJsonObject>>& properties,
                         const QStringList& required, bool additionalProperties)
{
    QJsonObject schema = typed("object");
    QJsonObject members;
    for (const auto& [name, property] : properties)
        members.insert(name, property);
    schema.insert(QStringLiteral("properties"), members);
    schema.insert(QStringLiteral("additionalProperties"), additionalProperties);
    if (!required.isEmpty())
        schema.insert(QStringLiteral("required"), QJsonArray::fromStringList(required));
    return schema;
}

// The result has no "type"; an empty list gives an empty "oneOf", which counts as no alternatives,
// so the schema then accepts any value.
QJsonObject oneOfSchema(const std::vector<QJsonObject>& alternatives)
{
    QJsonArray list;
    for (const QJsonObject& alternative : alternatives)
        list.append(alternative);
    QJsonObject schema;
    schema.insert(QStringLiteral("oneOf"), list);
    return schema;
}

// Only the required names go into "required", and unknown arguments are refused because
// additionalProperties is false; a name in both lists takes the optional schema but stays
// required.
QJsonObject toolSchema(const std::vector<std::pair<QString, QJsonObject>>& required,
                       const std::vector<std::pair<QString, QJsonObject>>& optional)
{
    std::vector<std::pair<QString, QJsonObject>> all = required;
    all.insert(all.end(), optional.begin(), optional.end());
    QStringList names;
    for (const auto& property : required)
        names.append(property.first);
    return objectSchema(all, names, false);
}

// Allows no members at all, so only an empty arguments object passes validation.
QJsonObject emptyToolSchema()
{
    return objectSchema({}, {}, false);
}

// Trims, then replaces each UTF-16 unit outside the allowed set with '_': " move point.2 " becomes
// "move_point_2", and a character outside the BMP becomes two underscores.
QString sanitizeToolName(const QString& name)
{
    QString sanitized = name.trimmed();
    for (QChar& unit : sanitized) {
        if (!isToolNameUnit(unit.unicode()))
            unit = QLatin1Char('_');
    }
    return sanitized;
}

TirvelChatToolDefinition makeToolDefinition(const QString& name, const QString& action,
                                            const QString& description, const QJsonObject& schema)
{
    return TirvelChatToolDefinition{sanitizeToolName(name), action, description, schema};
}

void ToolRowWriter::operator()(const char* name, const char* action, const char* description,
                               const QJsonObject& schema) const
{
    // The C strings are decoded as Latin-1 and the name is sanitized before the definition is
    // appended to run.
    run.push_back(makeToolDefinition(QString::fromLatin1(name), QString::fromLatin1(action),
                                     QString::fromLatin1(description), schema));
}

// Looks first in the standard table, then at the names "p0" to "p9", then at the type text: "p3"
// gives the point text and "count" with numberSchema gives "Value of type number.". An empty
// result means a schema with neither type nor oneOf.
QString propertyDescription(const QString& name, const QJsonObject& schema)
{
    const auto& descriptions = standardPropertyDescriptions();
    const auto found = descriptions.find(name);
    if (found != descriptions.end())
        return found->second;
    if (name.size() == 2 && name.at(0) == QLatin1Char('p') && name.at(1) >= QLatin1Char('0')
        && name.at(1) <= QLatin1Char('9'))
        return QStringLiteral("Point object with x, y, z coordinates.");
    const QString typeText = schemaTypeText(schema);
    if (!typeText.isEmpty())
        return QStringLiteral("Value of type ") + typeText + QLatin1Char('.');
    return QString();
}

// Works on a copy and keeps any existing description; it recurses into oneOf alternatives under
// the same name, into properties under their own keys and into array items under the parent's
// name.
QJsonObject annotateSchema(const QJsonObject& schema, const QString& name)
{
    QJsonObject copy = schema;
    const QString descriptionKey = QStringLiteral("description");
    if (!copy.contains(descriptionKey)) {
        const QString description = propertyDescription(name, copy);
        if (!description.isEmpty())
            copy.insert(descriptionKey, description);
    }

    const QJsonArray alternatives = nonEmptyOneOf(copy);
    if (!alternatives.isEmpty()) {
        QJsonArray annotated;
        for (const QJsonValue& alternative : alternatives)
            annotated.append(annotateSchema(alternative.toObject(), name));
        copy.insert(QStringLiteral("oneOf"), annotated);
    }

    const QString type = copy.value(QStringLiteral("type")).toString();
    if (type == QLatin1String("object")) {
        QJsonObject properties = copy.value(QStringLiteral("properties")).toObject();
        for (auto member = properties.begin(); member != properties.end(); ++member)
            member.value() = annotateSchema(member.value().toObject(), member.key());
        copy.insert(QStringLiteral("properties"), properties);
    } else if (type == QLatin1String("array")) {
        // "items" is written even when absent, so an annotated array always has an items object,
        // perhaps holding only a description.
        copy.insert(QStringLiteral("items"),
                    annotateSchema(copy.value(QStringLiteral("items")).toObject(), name));
    }
    return copy;
}

// Alternatives join with " or " and arrays read "array of" their items; with no type and no oneOf
// the text is empty, and an array with untyped items is just "array".
QString schemaTypeText(const QJsonObject& schema)
{
    const QJsonArray alternatives = nonEmptyOneOf(schema);
    if (!alternatives.isEmpty()) {
        QStringList texts;
        for (const QJsonValue& alternative : alternatives)
            texts.append(schemaTypeText(alternative.toObject()));
        return texts.join(QStringLiteral(" or "));
    }
    const QString type = schema.value(QStringLiteral("type")).toString();
    if (type == QLatin1String("array")) {
        const QString items = schemaTypeText(schema.value(QStringLiteral("items")).toObject());
        return items.isEmpty() ? QStringLiteral("array") : QStringLiteral("array of ") + items;
    }
    if (type == QLatin1String("object"))
        return QStringLiteral("object");
    return type;
}

// Empty unless the schema is an object with properties; otherwise one entry per property in
// QJsonObject key order, joined by "; ", such as "x [number, required]" followed by ": " and its
// description when that is not blank.
QString parameterGuideText(const QJsonObject& schema)
{
    if (schema.value(QStringLiteral("type")).toString() != QLatin1String("object"))
        return QString();
    const QJsonObject properties = schema.value(QStringLiteral("properties")).toObject();
    if (properties.isEmpty())
        return QString();

    QSet<QString> required;
    for (const QJsonValue& name : schema.value(QStringLiteral("required")).toArray())
        required.insert(name.toString());

    QStringList lines;
    for (auto member = properties.constBegin(); member != properties.constEnd(); ++member) {
        const QJsonObject property = member.value().toObject();
        QString line = member.key() + QStringLiteral(" [") + schemaTypeText(property);
        if (required.contains(member.key()))
            line += QStringLiteral(", required");
        line += QLatin1Char(']');
        const QString description =
            property.value(QStringLiteral("description")).toString().trimmed();
        if (!description.isEmpty())
            line += QStringLiteral(": ") + description;
        lines.append(line);
    }
    return lines.join(QStringLiteral("; "));
}

} // namespace TirvelChatSchema
