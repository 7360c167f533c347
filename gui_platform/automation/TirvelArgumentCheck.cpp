/*
 * Checks an action's argument map against a table of KeyRule values, and decodes the accepted
 * values for the handlers. checkArguments takes the map's keys in sorted order, finds each key's
 * rule and passes the value to checkValue. checkValue dispatches by kind to the number, point,
 * array and object checks, which recurse into it with the depth raised by one and the path
 * extended by "[i]" or ".name". Members that no rule describes go through checkGeneral. The first
 * failure fills the Problem through one of three message helpers and stops the walk. The
 * table-writing methods return a copy of a rule with one limit set, and the read functions turn
 * variants into plain values, answering zero for a value that does not fit.
 */
#include "TirvelArgumentCheck.h"

#include <QMetaType>
#include <QVariantHash>
#include <QVariantList>

#include <algorithm>
#include <cmath>

namespace TirvelArgumentCheck {

namespace {

// ---- the kinds of a variant, as JSON and in-process callers hand them ----------------------

bool isNullValue(const QVariant& value)
{
    // An invalid variant, such as the one QVariantMap::value returns for an absent key, counts as
    // null just like an explicit null.
    return !value.isValid() || value.metaType().id() == QMetaType::Nullptr;
}

bool isNumberValue(const QVariant& value)
{
    // Bool and Char are not in this list, so true is not a number here and a number rule refuses
    // it.
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

bool isTextValue(const QVariant& value)
{
    // Only QString is text; a QByteArray or QChar variant is neither text nor number.
    return value.metaType().id() == QMetaType::QString;
}

bool isListValue(const QVariant& value)
{
    const int id = value.metaType().id();
    // A QStringList counts as a list; toList turns each of its strings into a QString variant.
    return id == QMetaType::QVariantList || id == QMetaType::QStringList;
}

bool isMapValue(const QVariant& value)
{
    const int id = value.metaType().id();
    return id == QMetaType::QVariantMap || id == QMetaType::QVariantHash;
}

QVariantList listOf(const QVariant& value)
{
    return value.toList();
}

QVariantMap mapOf(const QVariant& value)
{
    // Converting a hash into a map makes the members iterate in key order, so the first problem
    // reported does not depend on hash order.
    if (value.metaType().id() == QMetaType::QVariantHash) {
        QVariantMap map;
        const QVariantHash hash = value.toHash();
        for (auto it = hash.constBegin(); it != hash.constEnd(); ++it)
            map.insert(it.key(), it.value());
        return map;
    }
    return value.toMap();
}

// A number, or a text that is wholly a number (surrounding blanks allowed, as Qt's own
// conversion allows them); C locale.
bool numberOf(const QVariant& value, double& out)
{
    if (isNumberValue(value)) {
        out = value.toDouble();
        return true;
    }
    if (isTextValue(value)) {
        bool ok = false;
        // A Double variant holding infinity or NaN passes through here unchanged, so every caller
        // checks std::isfinite itself.
        out = value.toString().toDouble(&ok);
        return ok;
    }
    return false;
}

// A whole number from 0 to 2^64 - 1: an unsigned or non-negative integer as it is, a text of
// digits exactly, any other number or numeric text when it is whole and below 2^64.
bool unsigned64Of(const QVariant& value, quint64& out)
{
    // 2^64 is exact as a double. Anything at or above it would overflow the cast to quint64 below,
    // so the comparison uses >=.
    constexpr double kTwoTo64 = 18446744073709551616.0;
    const int id = value.metaType().id();
    // Unsigned integer types need no sign check.
    if (id == QMetaType::ULongLong || id == QMetaType::UInt || id == QMetaType::ULong || id == QMetaType::UShort) {
        out = value.toULongLong();
        return true;
    }
    if (id == QMetaType::LongLong || id == QMetaType::Int || id == QMetaType::Long || id == QMetaType::Short) {
        const qlonglong number = value.toLongLong();
        // Negative signed values are refused, so -1 never wraps around to 2^64 - 1.
        if (number < 0)
            return false;
        out = quint64(number);
        return true;
    }
    double number = 0.0;
    if (isTextValue(value)) {
        bool ok = false;
        // Digits are parsed exactly first: "18446744073709551615" is accepted here, while its
        // double would round to 2^64 and fail the range test below.
        const quint64 exact = value.toString().toULongLong(&ok);
        if (ok) {
            out = exact;
            return true;
        }
    }
    // What remains is floats, doubles and numeric texts such as "12.0" or "1e3". They pass only
    // when finite, whole and in range, so "12.0" becomes 12.
    if (!numberOf(value, number) || !std::isfinite(number) || std::floor(number) != number || number < 0.0
        || number >= kTwoTo64)
        return false;
    out = quint64(number);
    return true;
}

// ---- messages ------------------------------------------------------------------------------

QString numberText(double value)
{
    // 15 significant digits in 'g' style, so 0.1 prints as "0.1" and 1e20 as "1e+20".
    return QString::number(value, 'g', 15);
}

// Each message helper always returns false so that a check can end with return wrongType(...). A
// null problem pointer only skips the message.
bool wrongType(Problem* problem, const QString& path, const QString& expected)
{
    if (problem) {
        problem->message = path + QStringLiteral(" has wrong type. Expected ") + expected + QLatin1Char('.');
        problem->argument = path;
    }
    return false;
}

bool outOfRange(Problem* problem, const QString& path, const QString& expected)
{
    if (problem) {
        problem->message = path + QStringLiteral(" is out of range. Expected ") + expected + QLatin1Char('.');
        problem->argument = path;
    }
    return false;
}

// For a top-level key the argument is the bare key; for a member of a closed object checkObject
// passes its full path.
bool unexpected(Problem* problem, const QString& argument)
{
    if (problem) {
        problem->message = QStringLiteral("Unexpected argument: ") + argument;
        problem->argument = argument;
    }
    return false;
}

// Only finite limits are named, e.g. between(0, 1) gives "at least 0 and at most 1" and above(0)
// gives "greater than 0".
QString rangeText(const KeyRule& rule)
{
    QStringList parts;
    if (std::isfinite(rule.minimum))
        parts.append((rule.minimumExclusive ? QStringLiteral("greater than ") : QStringLiteral("at least "))
                     + numberText(rule.minimum));
    if (std::isfinite(rule.maximum))
        parts.append((rule.maximumExclusive ? QStringLiteral("less than ") : QStringLiteral("at most "))
                     + numberText(rule.maximum));
    return parts.join(QStringLiteral(" and "));
}

// ---- the check -----------------------------------------------------------------------------

QString elementPath(const QString& path, qsizetype index)
{
    // For example, "arguments.points" and index 1 give "arguments.points[1]".
    return path + QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
}

QString memberPath(const QString& path, const QString& name)
{
    return path + QLatin1Char('.') + name;
}

// The general limits, for values of no declared kind (open objects, "any").
bool checkGeneral(const QVariant& value, const QString& path, int depth, Problem* problem)
{
    // checkArguments starts top-level values at depth 1, so a value nested under the ninth level
    // is refused.
    if (depth > kMaxDepth)
        return outOfRange(problem, path, QStringLiteral("at most %1 levels of nesting").arg(kMaxDepth));
    // Infinity or NaN in a Double or Float variant is refused even where no rule applies.
    if (isNumberValue(value)) {
        if (!std::isfinite(value.toDouble()))
            return outOfRange(problem, path, QStringLiteral("a finite number"));
        return true;
    }
    if (isTextValue(value)) {
        if (value.toString().size() > kMaxStringLength)
            return outOfRange(problem, path, QStringLiteral("at most %1 characters").arg(kMaxStringLength));
        return true;
    }
    if (isListValue(value)) {
        const QVariantList list = listOf(value);
        if (list.size() > kMaxArrayLength)
            return outOfRange(problem, path, QStringLiteral("at most %1 items").arg(kMaxArrayLength));
        for (qsizetype index = 0; index < list.size(); ++index) {
            if (!checkGeneral(list.at(index), elementPath(path, index), depth + 1, problem))
                return false;
        }
        return true;
    }
    // Maps get no member-count limit here; only the depth and the limits of each member apply.
    if (isMapValue(value)) {
        const QVariantMap map = mapOf(value);
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            if (!checkGeneral(it.value(), memberPath(path, it.key()), depth + 1, problem))
                return false;
        }
        return true;
    }
    // Booleans and any other variant type pass the general limits unchecked.
    return true;
}

bool checkNumberLimits(const KeyRule& rule, double number, const QString& path, Problem* problem)
{
    if (!std::isfinite(number))
        return outOfRange(problem, path, QStringLiteral("a finite number"));
    // The default limits are infinite and never trigger. For example, above(0) with the value 0
    // gives !(0 > 0), which is true, so the value is out of range.
    const bool belowMinimum = rule.minimumExclusive ? !(number > rule.minimum) : number < rule.minimum;
    const bool aboveMaximum = rule.maximumExclusive ? !(number < rule.maximum) : number > rule.maximum;
    if (belowMinimum || aboveMaximum)
        return outOfRange(problem, path, rangeText(rule));
    return true;
}

bool checkValue(const KeyRule& rule, const QVariant& value, const QString& path, int depth, Problem* problem);

bool checkNumber(const KeyRule& rule, const QVariant& value, const QString& path, Problem* problem)
{
    double number = 0.0;
    // A text such as "7.5" passes as 7.5; a boolean is refused as the wrong type.
    if (!numberOf(value, number))
        return wrongType(problem, path, QStringLiteral("number"));
    return checkNumberLimits(rule, number, path, problem);
}

bool checkPoint(const KeyRule& rule, const QVariant& value, const QString& path, int depth, Problem* problem)
{
    // The coordinates inherit the point's number limits, so between(-1, 1) on a point binds each
    // of x, y and z.
    KeyRule coordinate = rule;
    coordinate.kind = Kind::Number;
    if (isListValue(value)) {
        const QVariantList list = listOf(value);
        // A spatial point needs exactly 3 entries, while a plain point takes 2 or 3. Any other
        // count is reported as the wrong type, not as out of range.
        if (list.size() < (rule.threeCoordinates ? 3 : 2) || list.size() > 3)
            return wrongType(problem, path, kindText(rule));
        for (qsizetype index = 0; index < list.size(); ++index) {
            if (!checkValue(coordinate, list.at(index), elementPath(path, index), depth + 1, problem))
                return false;
        }
        return true;
    }
    if (isMapValue(value)) {
        const QVariantMap map = mapOf(value);
        // An object point must hold exactly x, y and z. An extra member such as "w" makes the
        // whole value the wrong type rather than an unexpected argument.
        if (map.size() != 3 || !map.contains(QStringLiteral("x")) || !map.contains(QStringLiteral("y"))
            || !map.contains(QStringLiteral("z")))
            return wrongType(problem, path, kindText(rule));
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            if (!checkValue(coordinate, it.value(), memberPath(path, it.key()), depth + 1, problem))
                return false;
        }
        return true;
    }
    return wrongType(problem, path, kindText(rule));
}

KeyRule elementRule(const KeyRule& rule)
{
    switch (rule.kind) {
    case Kind::StringArray: {
        // String elements start from a fresh rule and keep only maxLength and choices; the array's
        // item counts are not applied to them.
        KeyRule element = string(QString());
        element.maxLength = rule.maxLength;
        element.choices = rule.choices;
        return element;
    }
    case Kind::NumberArray: {
        // Number and point elements copy the whole rule, so number limits and threeCoordinates
        // carry over to each entry.
        KeyRule element = rule;
        element.kind = Kind::Number;
        return element;
    }
    case Kind::PointArray: {
        KeyRule element = rule;
        element.kind = Kind::Point;
        return element;
    }
    case Kind::PointGrid: {
        KeyRule element = rule;
        element.kind = Kind::PointArray;
        // Each row of a grid has its counts reset, so items() on a grid bounds the number of rows
        // only, not the points per row.
        element.minItems = 0;
        element.maxItems = kMaxArrayLength;
        return element;
    }
    default:
        // Kind::Array takes its element rule from members[0]; an array without members takes any
        // value.
        return rule.members.empty() ? any(QString()) : rule.members.front();
    }
}

bool checkArray(const KeyRule& rule, const QVariant& value, const QString& path, int depth, Problem* problem)
{
    if (!isListValue(value))
        return wrongType(problem, path, kindText(rule));
    const QVariantList list = listOf(value);
    // The item maximum is capped by kMaxArrayLength and checked before the minimum. With items(2,
    // 5), 6 entries give "at most 5 items" and 1 entry gives "at least 2 items".
    if (list.size() > std::min(rule.maxItems, kMaxArrayLength))
        return outOfRange(problem, path, QStringLiteral("at most %1 items").arg(std::min(rule.maxItems, kMaxArrayLength)));
    if (list.size() < rule.minItems)
        return outOfRange(problem, path, QStringLiteral("at least %1 items").arg(rule.minItems));
    const KeyRule element = elementRule(rule);
    for (qsizetype index = 0; index < list.size(); ++index) {
        if (!checkValue(element, list.at(index), elementPath(path, index), depth + 1, problem))
            return false;
    }
    return true;
}

bool checkObject(const KeyRule& rule, const QVariant& value, const QString& path, int depth, Problem* problem)
{
    if (!isMapValue(value))
        return wrongType(problem, path, QStringLiteral("object"));
    const QVariantMap map = mapOf(value);
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        const QString childPath = memberPath(path, it.key());
        const auto member = std::find_if(rule.members.begin(), rule.members.end(),
                                         [&](const KeyRule& candidate) { return candidate.key == it.key(); });
        if (member != rule.members.end()) {
            if (!checkValue(*member, it.value(), childPath, depth + 1, problem))
                return false;
        } else if (!rule.members.empty() && rule.closed) {
            return unexpected(problem, childPath);
        } else if (!checkGeneral(it.value(), childPath, depth + 1, problem)) {
            return false;
        }
    }
    return true;
}

bool checkValue(const KeyRule& rule, const QVariant& value, const QString& path, int depth, Problem* problem)
{
    // The depth test comes first, so even an Any rule cannot hold nesting deeper than kMaxDepth.
    if (depth > kMaxDepth)
        return outOfRange(problem, path, QStringLiteral("at most %1 levels of nesting").arg(kMaxDepth));
    // Null is refused for every kind, Any included, and the message names the kind expected.
    if (isNullValue(value))
        return wrongType(problem, path, kindText(rule));

    switch (rule.kind) {
    case Kind::Any:
        return checkGeneral(value, path, depth, problem);
    case Kind::Number:
        return checkNumber(rule, value, path, problem);
    case Kind::Integer: {
        double number = 0.0;
        // A finite number that is not whole, such as 2.5 or "2.5", is the wrong type. Infinity
        // passes this test and is then reported as out of range.
        if (!numberOf(value, number) || (std::isfinite(number) && std::floor(number) != number))
            return wrongType(problem, path, QStringLiteral("integer"));
        if (!std::isfinite(number) || number < -2147483648.0 || number > 2147483647.0)
            return outOfRange(problem, path, QStringLiteral("a whole number from -2147483648 to 2147483647"));
        return checkNumberLimits(rule, number, path, problem);
    }
    case Kind::Unsigned64: {
        double number = 0.0;
        quint64 whole = 0;
        // -1 passes this whole-number test and is then refused as out of range by unsigned64Of.
        if (!numberOf(value, number) || (std::isfinite(number) && std::floor(number) != number))
            return wrongType(problem, path, QStringLiteral("integer"));
        if (!unsigned64Of(value, whole))
            return outOfRange(problem, path, QStringLiteral("a whole number from 0 to 18446744073709551615"));
        // The rule's limits are compared as doubles, so values near 2^64 are compared after
        // rounding.
        return checkNumberLimits(rule, double(whole), path, problem);
    }
    case Kind::Boolean: {
        // Only a Bool, the numbers 0 and 1, or the texts "true" and "false" in any case fit. The
        // text "1" and the number 2 are refused.
        if (value.metaType().id() == QMetaType::Bool)
            return true;
        if (isNumberValue(value)) {
            const double number = value.toDouble();
            if (number == 0.0 || number == 1.0)
                return true;
            return wrongType(problem, path, QStringLiteral("boolean"));
        }
        if (isTextValue(value)) {
            const QString text = value.toString();
            if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
                || text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
                return true;
        }
        return wrongType(problem, path, QStringLiteral("boolean"));
    }
    case Kind::String: {
        // Numbers pass as strings, and their length is measured on the text QVariant gives for
        // them.
        if (isNumberValue(value)) {
            if (!std::isfinite(value.toDouble()))
                return outOfRange(problem, path, QStringLiteral("a finite number"));
        } else if (!isTextValue(value)) {
            return wrongType(problem, path, QStringLiteral("string"));
        }
        const QString text = value.toString();
        const qsizetype limit = std::min(rule.maxLength, kMaxStringLength);
        if (text.size() > limit)
            return outOfRange(problem, path, QStringLiteral("at most %1 characters").arg(limit));
        // The length test counts the untrimmed text, while choices are matched on the trimmed
        // text, so " fast " matches the choice "fast".
        if (!rule.choices.isEmpty() && !rule.choices.contains(text.trimmed()))
            return outOfRange(problem, path, QStringLiteral("one of ") + rule.choices.join(QStringLiteral(", ")));
        return true;
    }
    case Kind::Point:
        return checkPoint(rule, value, path, depth, problem);
    case Kind::StringArray:
    case Kind::NumberArray:
    case Kind::PointArray:
    case Kind::PointGrid:
    case Kind::Array:
        return checkArray(rule, value, path, depth, problem);
    case Kind::Object:
        return checkObject(rule, value, path, depth, problem);
    }
    // Reached only by a Kind value outside the cases listed above.
    return true;
}

KeyRule make(const QString& key, Kind kind)
{
    // Every limit starts at its declared default: infinite number bounds, 0 to kMaxArrayLength
    // items, kMaxStringLength characters and a closed object.
    KeyRule rule;
    rule.key = key;
    rule.kind = kind;
    return rule;
}

} // namespace

// ---- table writing -------------------------------------------------------------------------

KeyRule KeyRule::above(double value) const
{
    // Each builder changes a copy, so calls chain: number("r").above(0).atMost(10).
    KeyRule copy = *this;
    copy.minimum = value;
    copy.minimumExclusive = true;
    return copy;
}

KeyRule KeyRule::atLeast(double value) const
{
    KeyRule copy = *this;
    copy.minimum = value;
    copy.minimumExclusive = false;
    return copy;
}

KeyRule KeyRule::below(double value) const
{
    KeyRule copy = *this;
    copy.maximum = value;
    copy.maximumExclusive = true;
    return copy;
}

KeyRule KeyRule::atMost(double value) const
{
    KeyRule copy = *this;
    copy.maximum = value;
    copy.maximumExclusive = false;
    return copy;
}

KeyRule KeyRule::between(double low, double high) const
{
    // Both ends are inclusive.
    return atLeast(low).atMost(high);
}

KeyRule KeyRule::items(qsizetype minimum, qsizetype maximum) const
{
    KeyRule copy = *this;
    copy.minItems = minimum;
    copy.maxItems = maximum;
    return copy;
}

KeyRule KeyRule::length(qsizetype maximum) const
{
    KeyRule copy = *this;
    copy.maxLength = maximum;
    return copy;
}

KeyRule KeyRule::oneOf(const QStringList& texts) const
{
    KeyRule copy = *this;
    copy.choices = texts;
    return copy;
}

KeyRule KeyRule::open() const
{
    KeyRule copy = *this;
    // An open object checks its listed members by their rules and other members by the general
    // limits.
    copy.closed = false;
    return copy;
}

KeyRule KeyRule::spatial() const
{
    KeyRule copy = *this;
    copy.threeCoordinates = true;
    return copy;
}

KeyRule any(const QString& key) { return make(key, Kind::Any); }
KeyRule number(const QString& key) { return make(key, Kind::Number); }
KeyRule integer(const QString& key) { return make(key, Kind::Integer); }
KeyRule unsigned64(const QString& key) { return make(key, Kind::Unsigned64); }
KeyRule boolean(const QString& key) { return make(key, Kind::Boolean); }
KeyRule string(const QString& key) { return make(key, Kind::String); }
KeyRule stringArray(const QString& key) { return make(key, Kind::StringArray); }
KeyRule numberArray(const QString& key) { return make(key, Kind::NumberArray); }
KeyRule point(const QString& key) { return make(key, Kind::Point); }
KeyRule pointArray(const QString& key) { return make(key, Kind::PointArray); }
KeyRule pointGrid(const QString& key) { return make(key, Kind::PointGrid); }

KeyRule object(const QString& key, const std::vector<KeyRule>& members)
{
    KeyRule rule = make(key, Kind::Object);
    rule.members = members;
    return rule;
}

KeyRule array(const QString& key, const KeyRule& element)
{
    KeyRule rule = make(key, Kind::Array);
    // The element's key is never read; only its kind and limits matter.
    rule.members = {element};
    return rule;
}

// ---- lookups and the check -----------------------------------------------------------------

const ActionArguments* findAction(const Table& table, const QString& action)
{
    // The first row with the name wins, so any later duplicate row is never used.
    for (const ActionArguments& row : table) {
        if (row.action == action)
            return &row;
    }
    return nullptr;
}

bool checkArguments(const std::vector<KeyRule>& keys, const QVariantMap& args, Problem* problem)
{
    // QVariantMap iterates keys in ascending order, so the problem reported is the one of the
    // smallest failing key. An empty argument map always passes.
    for (auto it = args.constBegin(); it != args.constEnd(); ++it) {
        const auto rule =
            std::find_if(keys.begin(), keys.end(), [&](const KeyRule& candidate) { return candidate.key == it.key(); });
        // An empty key table refuses every argument.
        if (rule == keys.end())
            return unexpected(problem, it.key());
        // Top-level values start at depth 1 under the path prefix "arguments.".
        if (!checkValue(*rule, it.value(), QStringLiteral("arguments.") + it.key(), 1, problem))
            return false;
    }
    return true;
}

QStringList allowedArguments(const std::vector<KeyRule>& keys)
{
    QStringList names;
    names.reserve(qsizetype(keys.size()));
    for (const KeyRule& rule : keys)
        names.append(rule.key);
    // The sort is case-sensitive by code unit, so "Radius" sorts before "angle".
    names.sort(Qt::CaseSensitive);
    return names;
}

QString kindText(const KeyRule& rule)
{
    switch (rule.kind) {
    case Kind::Any:
        return QStringLiteral("any value");
    case Kind::Number:
        return QStringLiteral("number");
    case Kind::Integer:
    case Kind::Unsigned64:
        return QStringLiteral("integer");
    case Kind::Boolean:
        return QStringLiteral("boolean");
    case Kind::String:
        return QStringLiteral("string");
    case Kind::StringArray:
        return QStringLiteral("array of string");
    case Kind::NumberArray:
        return QStringLiteral("array of number");
    case Kind::Point:
        return rule.threeCoordinates ? QStringLiteral("point of three coordinates") : QStringLiteral("point");
    // The arrays keep their plain names; the point that lacks a coordinate names the need.
    case Kind::PointArray:
        return QStringLiteral("array of point");
    case Kind::PointGrid:
        return QStringLiteral("array of array of point");
    case Kind::Object:
        return QStringLiteral("object");
    case Kind::Array:
        // The name is built recursively, e.g. array("a", integer("")) gives "array of integer".
        return rule.members.empty() ? QStringLiteral("array")
                                    : QStringLiteral("array of ") + kindText(rule.members.front());
    }
    return QString();
}

// ---- decoders ------------------------------------------------------------------------------

double readNumber(const QVariant& value)
{
    double number = 0.0;
    // A Double variant holding infinity comes back as infinity; only a value that passed the check
    // is sure to be finite.
    return numberOf(value, number) ? number : 0.0;
}

int readInteger(const QVariant& value)
{
    double number = 0.0;
    if (!numberOf(value, number) || !std::isfinite(number) || number < -2147483648.0 || number > 2147483647.0)
        return 0;
    // The value is truncated toward zero: "7.9" reads as 7 and -2.5 as -2. Anything outside 32
    // bits reads as 0.
    return int(std::trunc(number));
}

quint64 readUnsigned64(const QVariant& value)
{
    quint64 whole = 0;
    return unsigned64Of(value, whole) ? whole : 0;
}

bool readBoolean(const QVariant& value)
{
    // Any nonzero number reads as true (2 included, though the check refuses it), and any text
    // other than "true" reads as false.
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool();
    if (isNumberValue(value))
        return value.toDouble() != 0.0;
    if (isTextValue(value))
        return value.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    return false;
}

QString readString(const QVariant& value)
{
    // Numbers come back as their QVariant text, e.g. 7 gives "7"; any other kind gives an empty
    // string.
    if (isTextValue(value) || isNumberValue(value))
        return value.toString().trimmed();
    return QString();
}

QStringList readStringList(const QVariant& value)
{
    QStringList names;
    if (!isListValue(value))
        return names;
    for (const QVariant& element : listOf(value)) {
        const QString text = readString(element);
        // Elements that are neither text nor number read as empty and are dropped, just like blank
        // texts.
        if (!text.isEmpty())
            names.append(text);
    }
    return names;
}

bool readPoint(const QVariant& value, double& x, double& y, double& z)
{
    x = y = z = 0.0;
    if (isListValue(value)) {
        const QVariantList list = listOf(value);
        // [x, y] is accepted here whatever the rule said, and z stays 0.
        if (list.size() < 2 || list.size() > 3)
            return false;
        double coordinates[3] = {0.0, 0.0, 0.0};
        for (qsizetype index = 0; index < list.size(); ++index) {
            if (!numberOf(list.at(index), coordinates[index]))
                return false;
        }
        x = coordinates[0];
        y = coordinates[1];
        z = coordinates[2];
        return true;
    }
    if (isMapValue(value)) {
        const QVariantMap map = mapOf(value);
        if (map.size() != 3)
            return false;
        // A map of three members that lacks x, y or z fails here, because value() gives an invalid
        // variant that numberOf refuses.
        return numberOf(map.value(QStringLiteral("x")), x) && numberOf(map.value(QStringLiteral("y")), y)
               && numberOf(map.value(QStringLiteral("z")), z);
    }
    return false;
}

QVariantMap readObject(const QVariant& value)
{
    return isMapValue(value) ? mapOf(value) : QVariantMap();
}

double numberOr(const QVariantMap& args, const QString& key, double fallback)
{
    const auto found = args.constFind(key);
    // A present key whose value does not fit reads as the decoder's zero, not as the fallback.
    return found == args.constEnd() ? fallback : readNumber(found.value());
}

int integerOr(const QVariantMap& args, const QString& key, int fallback)
{
    const auto found = args.constFind(key);
    return found == args.constEnd() ? fallback : readInteger(found.value());
}

bool booleanOr(const QVariantMap& args, const QString& key, bool fallback)
{
    const auto found = args.constFind(key);
    return found == args.constEnd() ? fallback : readBoolean(found.value());
}

} // namespace TirvelArgumentCheck
