#pragma once
// What the whole-shape transforms (move, copy, extrude, revolve, rotate, mirror, scale), the
// four patterns and rename read from an accepted request, as a pure step: the request's keys
// in, the values handed to the command or method (and echoed in the result) out, or the
// refusal the body answers. The bodies and the request fuzz target share it; no document.

#include "TirvelArgumentCheck.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <vector>

namespace TransformCommandParameters {

enum class ValueKind
{
    Number,
    Integer,
    Flag,
    Text,
};

// One argument of the action: read under `key`, handed to a named command under
// `commandKey`, with the value used when the key is absent.
struct ArgumentEntry
{
    const char* key;
    const char* commandKey;
    ValueKind kind;
    QVariant absent;
};

struct Reading
{
    // The named command ("Move", "Array", ...); empty for the bodies that call a scripting
    // method (rotate, mirror, scale) and for rename.
    QString command;
    // The values by the action's own key, every listed key present.
    QVariantMap values;
    // The same values under the command's keys, without "shapes".
    QVariantMap commandParameters;
    // The refusal the body answers ("INVALID_ARGUMENT"), empty when the values were read.
    QString refusal;

    double number(const char* key) const { return values.value(QLatin1String(key)).toDouble(); }
    QString text(const char* key) const { return values.value(QLatin1String(key)).toString(); }
};

// Reads every entry from the checked arguments: numbers as doubles, integers as int, flags as
// bool, texts trimmed; the entry's value when the key is absent.
Reading readEntries(const QString& command, const std::vector<ArgumentEntry>& entries, const QVariantMap& args);

// The key rule of the entry's kind (no limits).
TirvelArgumentCheck::KeyRule ruleOf(const ArgumentEntry& entry);

// The readings of the rigid transforms (move, copy, extrude, revolve, rotate, mirror, scale),
// the patterns and rename; false for any other action.
bool readRigid(const QString& action, const QVariantMap& args, Reading& out);
bool readPattern(const QString& action, const QVariantMap& args, Reading& out);
bool readRename(const QString& action, const QVariantMap& args, Reading& out);

// The entry of `actions` whose short name follows "geometry.transform." in the action name
// (compared exactly), or null.
template <class Action>
const Action* findByShortName(const std::vector<Action>& actions, const QString& action)
{
    static const QString prefix = QStringLiteral("geometry.transform.");
    if (!action.startsWith(prefix))
        return nullptr;
    const QStringView shortName = QStringView(action).mid(prefix.size());
    for (const Action& entry : actions) {
        if (shortName == QLatin1String(entry.name))
            return &entry;
    }
    return nullptr;
}

} // namespace TransformCommandParameters
