// The check of a tool call's arguments against the tool's schema. It covers the schema
// subset the catalogue writes, stops at the first problem and names it with the path of the
// offending value, so that the model can repair its call. Keywords of an unexpected JSON kind
// are read with lenient defaults; nothing here throws.
#include "ChatToolSchema.h"

namespace TirvelChatSchema {

namespace {

// Writes the message only when the caller gave an error slot and always returns false, so every
// check can end with return fail(...).
bool fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

// The path of a member named by the object at `path`: the arguments themselves name their
// members bare, as the model wrote them.
QString memberPath(const QString& path, const QString& name)
{
    // At "arguments" a member "count" reads "count"; at "arguments.start" a member "z" reads
    // "arguments.start.z".
    if (path == QLatin1String("arguments"))
        return name;
    return path + QLatin1Char('.') + name;
}

qint64 itemBound(const QJsonObject& schema, const char* key)
{
    // Gives -1 when the key is missing or not an integral number, which validateArray takes as no
    // bound.
    return schema.value(QLatin1String(key)).toInteger(-1);
}

bool validateArray(const QJsonObject& schema, const QJsonArray& array, const QString& path,
                   QString* error)
{
    const qint64 minimum = itemBound(schema, "minItems");
    const qint64 maximum = itemBound(schema, "maxItems");
    // Bounds are checked before any element: under numberArraySchema(2, 3) the value [1] fails
    // with "needs at least 2 items." without its element being looked at.
    if (minimum >= 0 && array.size() < minimum)
        return fail(error, path + QStringLiteral(" needs at least ") + QString::number(minimum)
                               + QStringLiteral(" items."));
    if (maximum >= 0 && array.size() > maximum)
        return fail(error, path + QStringLiteral(" allows at most ") + QString::number(maximum)
                               + QStringLiteral(" items."));
    const QJsonObject items = schema.value(QStringLiteral("items")).toObject();
    for (qsizetype index = 0; index < array.size(); ++index) {
        const QString elementPath =
            path + QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
        // Stops at the first failing element, which the message names as, for example,
        // "points[1]".
        if (!validateSchemaValue(items, array.at(index), elementPath, error))
            return false;
    }
    return true;
}

bool validateObject(const QJsonObject& schema, const QJsonObject& object, const QString& path,
                    QString* error)
{
    const QJsonObject properties = schema.value(QStringLiteral("properties")).toObject();
    // Required names are checked before any member's value, so a missing argument is reported
    // first.
    for (const QJsonValue& required : schema.value(QStringLiteral("required")).toArray()) {
        const QString name = required.toString();
        if (!object.contains(name))
            return fail(error, QStringLiteral("Missing required argument: ")
                                   + memberPath(path, name));
    }
    const QJsonValue additional = schema.value(QStringLiteral("additionalProperties"));
    // A missing or non-boolean additionalProperties allows extra members.
    const bool additionalAllowed = additional.isBool() ? additional.toBool() : true;
    for (auto member = object.constBegin(); member != object.constEnd(); ++member) {
        const QString& name = member.key();
        if (properties.contains(name)) {
            if (!validateSchemaValue(properties.value(name).toObject(), member.value(),
                                     path + QLatin1Char('.') + name, error))
                return false;
        } else if (!additionalAllowed) {
            return fail(error, QStringLiteral("Unexpected argument: ") + memberPath(path, name));
        }
    }
    return true;
}

} // namespace

// Qt stores every JSON number as a double, so "number" accepts integers too; an unknown type word
// accepts any value.
bool jsonTypeMatches(const QString& typeWord, const QJsonValue& value)
{
    if (typeWord == QLatin1String("string"))
        return value.isString();
    if (typeWord == QLatin1String("number"))
        return value.isDouble();
    if (typeWord == QLatin1String("boolean"))
        return value.isBool();
    if (typeWord == QLatin1String("array"))
        return value.isArray();
    if (typeWord == QLatin1String("object"))
        return value.isObject();
    return true;
}

bool validateSchemaValue(const QJsonObject& schema, const QJsonValue& value, const QString& path,
                         QString* error)
{
    // An empty schema, including a non-object alternative or items value read as an object,
    // accepts anything.
    if (schema.isEmpty())
        return true;

    const QJsonValue oneOf = schema.value(QStringLiteral("oneOf"));
    // Succeeds on the first alternative that accepts the value. When none does, the first
    // alternative's message wins: {"x":1,"y":2} as argument start under pointSchema reports
    // "Missing required argument: arguments.start.z", not the array form's type error.
    if (oneOf.isArray() && !oneOf.toArray().isEmpty()) {
        QString firstMessage;
        for (const QJsonValue& alternative : oneOf.toArray()) {
            QString message;
            if (validateSchemaValue(alternative.toObject(), value, path, &message))
                return true;
            if (firstMessage.isEmpty())
                firstMessage = message;
        }
        if (firstMessage.isEmpty())
            firstMessage = path + QStringLiteral(" does not match any allowed schema.");
        return fail(error, firstMessage);
    }

    const QString type = schema.value(QStringLiteral("type")).toString();
    // A schema without "type" skips the type check; the expected text comes from schemaTypeText,
    // such as "array of number".
    if (!type.isEmpty() && !jsonTypeMatches(type, value))
        return fail(error, path + QStringLiteral(" has wrong type. Expected ")
                               + schemaTypeText(schema) + QLatin1Char('.'));
    // Only arrays and objects go deeper; scalars need nothing beyond the type check.
    if (type == QLatin1String("array"))
        return validateArray(schema, value.toArray(), path, error);
    if (type == QLatin1String("object"))
        return validateObject(schema, value.toObject(), path, error);
    return true;
}

} // namespace TirvelChatSchema
