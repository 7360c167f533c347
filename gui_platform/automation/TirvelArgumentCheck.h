#pragma once
// The argument check in front of every automation action that has a key table. Each family
// declares, beside its handler, the keys its actions read, each with a kind and limits; the
// dispatcher checks a request's members against its action's row before the handler runs and
// answers the first problem, so that a refused request has changed nothing.
//
// Kinds: number (a number, or a text that is wholly a number, "7.5"), integer (a whole number
// in 32 bits, as a number or a text), unsigned 64 (a whole number from 0 to 2^64 - 1, as a
// number or a text; a text keeps the digits a double would round away), boolean (true,
// false, 0, 1, or "true"/"false" in any case), string (a text or a number), array of string /
// number / point, point ([x, y] or [x, y, z] of numbers, or an object of exactly "x", "y",
// "z"; a rule may refuse [x, y]), grid of points (an array of arrays of points), object (open,
// or closed over its member table), array (of one element kind), and any. A null value fits
// no kind. Every value, also inside open objects, keeps the general limits: finite numbers,
// texts of at most 4,096 characters, arrays of at most 100,000 entries, at most 8 levels
// below the argument map.
//
// Missing and blank required values are not refused here: their handlers refuse them.
// Pure functions; any thread.

#include "ovra_gui_platform_export.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <limits>
#include <vector>

namespace TirvelArgumentCheck {

constexpr qsizetype kMaxStringLength = 4096;
constexpr qsizetype kMaxArrayLength = 100000;
constexpr int kMaxDepth = 8;

enum class Kind
{
    Any,
    Number,
    Integer,
    Unsigned64,
    Boolean,
    String,
    StringArray,
    NumberArray,
    Point,
    PointArray,
    PointGrid,
    Object,
    Array,
};

// One key (or one member of an object key, or the element of an array key) and its limits.
struct OVRA_GUI_PLATFORM_EXPORT KeyRule
{
    QString key;
    Kind kind = Kind::Any;
    // Numbers (also the elements of a number array and the coordinates of points).
    double minimum = -std::numeric_limits<double>::infinity();
    double maximum = std::numeric_limits<double>::infinity();
    bool minimumExclusive = false;
    bool maximumExclusive = false;
    // Arrays (entries) and texts (characters).
    qsizetype minItems = 0;
    qsizetype maxItems = kMaxArrayLength;
    qsizetype maxLength = kMaxStringLength;
    // Points (also of point arrays and grids): [x, y] is refused, only three coordinates fit.
    bool threeCoordinates = false;
    // Texts: when not empty, the value (trimmed, compared exactly) must be one of these.
    QStringList choices;
    // Object: the members it may hold; with `closed` any other member is unexpected. An
    // object without members is open. Array: members[0] is the element's rule.
    std::vector<KeyRule> members;
    bool closed = true;

    // Copies with a limit set, for writing tables: number("radius").above(0).
    KeyRule above(double value) const;
    KeyRule atLeast(double value) const;
    KeyRule below(double value) const;
    KeyRule atMost(double value) const;
    KeyRule between(double low, double high) const;
    KeyRule items(qsizetype minimum, qsizetype maximum = kMaxArrayLength) const;
    KeyRule length(qsizetype maximum) const;
    KeyRule oneOf(const QStringList& texts) const;
    // An object that accepts members beyond its table (still checked when listed).
    KeyRule open() const;
    // Points that must give all three coordinates.
    KeyRule spatial() const;
};

OVRA_GUI_PLATFORM_EXPORT KeyRule any(const QString& key);
OVRA_GUI_PLATFORM_EXPORT KeyRule number(const QString& key);
OVRA_GUI_PLATFORM_EXPORT KeyRule integer(const QString& key);
OVRA_GUI_PLATFORM_EXPORT KeyRule unsigned64(const QString& key);
OVRA_GUI_PLATFORM_EXPORT KeyRule boolean(const QString& key);
OVRA_GUI_PLATFORM_EXPORT KeyRule string(const QString& key);
OVRA_GUI_PLATFORM_EXPORT KeyRule stringArray(const QString& key);
OVRA_GUI_PLATFORM_EXPORT KeyRule numberArray(const QString& key);
OVRA_GUI_PLATFORM_EXPORT KeyRule point(const QString& key);
OVRA_GUI_PLATFORM_EXPORT KeyRule pointArray(const QString& key);
OVRA_GUI_PLATFORM_EXPORT KeyRule pointGrid(const QString& key);
// An object; without members an open one.
OVRA_GUI_PLATFORM_EXPORT KeyRule object(const QString& key, const std::vector<KeyRule>& members = {});
// An array whose every element fits `element` (its key is not used).
OVRA_GUI_PLATFORM_EXPORT KeyRule array(const QString& key, const KeyRule& element);

// The keys of one action.
struct OVRA_GUI_PLATFORM_EXPORT ActionArguments
{
    QString action;
    std::vector<KeyRule> keys;
};
// The rows of one family.
using Table = std::vector<ActionArguments>;

// The row of `action` (exact name) in the table, or null.
OVRA_GUI_PLATFORM_EXPORT const ActionArguments* findAction(const Table& table, const QString& action);

// The first problem of a request.
struct OVRA_GUI_PLATFORM_EXPORT Problem
{
    // "Unexpected argument: %1", "%1 has wrong type. Expected %2." or
    // "%1 is out of range. Expected %2.".
    QString message;
    // %1: the bare key of an unexpected top-level key, else the path ("arguments.radius",
    // "arguments.points[1]", "arguments.config.preset").
    QString argument;
};

// Checks the members of `args` in ascending key order against `keys`; false with the first
// problem (when `problem` is given).
OVRA_GUI_PLATFORM_EXPORT bool checkArguments(const std::vector<KeyRule>& keys, const QVariantMap& args,
                                             Problem* problem = nullptr);
// The keys of a row, sorted.
OVRA_GUI_PLATFORM_EXPORT QStringList allowedArguments(const std::vector<KeyRule>& keys);
// The kind's name in messages: "number", "array of string", "point", ...
OVRA_GUI_PLATFORM_EXPORT QString kindText(const KeyRule& rule);

// Decoders of checked values, the readings the handlers use; each answers the zero value
// for a value that does not fit its kind.
OVRA_GUI_PLATFORM_EXPORT double readNumber(const QVariant& value);
OVRA_GUI_PLATFORM_EXPORT int readInteger(const QVariant& value);
OVRA_GUI_PLATFORM_EXPORT quint64 readUnsigned64(const QVariant& value);
OVRA_GUI_PLATFORM_EXPORT bool readBoolean(const QVariant& value);
// Trimmed text of a text or a number.
OVRA_GUI_PLATFORM_EXPORT QString readString(const QVariant& value);
// The trimmed text under a key (empty when the key is absent).
inline QString readString(const QVariantMap& args, const char* key)
{
    return readString(args.value(QLatin1String(key)));
}
// Trimmed texts, blank entries dropped, order and repeats kept.
OVRA_GUI_PLATFORM_EXPORT QStringList readStringList(const QVariant& value);
// The decoded value of a key the map holds, else the fallback: a default applies only to an
// absent key, and a present value that does not fit reads as the zero value.
OVRA_GUI_PLATFORM_EXPORT double numberOr(const QVariantMap& args, const QString& key, double fallback);
OVRA_GUI_PLATFORM_EXPORT int integerOr(const QVariantMap& args, const QString& key, int fallback);
OVRA_GUI_PLATFORM_EXPORT bool booleanOr(const QVariantMap& args, const QString& key, bool fallback);
// x, y, z of a point (z 0 for [x, y]); false when the value is not a point.
OVRA_GUI_PLATFORM_EXPORT bool readPoint(const QVariant& value, double& x, double& y, double& z);
// The members of an object (a map or a hash); empty for any other value.
OVRA_GUI_PLATFORM_EXPORT QVariantMap readObject(const QVariant& value);

} // namespace TirvelArgumentCheck
