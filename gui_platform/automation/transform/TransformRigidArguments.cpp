// The key rows and the parameter reading of the rigid transforms, copy, extrude and revolve.
#include "TransformArgumentRows.h"

#include "TransformCommandParameters.h"

#include <cmath>

using namespace TirvelArgumentCheck;
using TransformCommandParameters::ArgumentEntry;
using TransformCommandParameters::Reading;
using TransformCommandParameters::ValueKind;

namespace {

using TransformArgumentRows::kPrefix;

// Every number is 0 when absent: the commands' own defaults (a length of 10, +Z, a full turn)
// must never apply silently to a request.
ArgumentEntry rigidNumberEntry(const char* key, const char* commandKey)
{
    // The absent value is 0.0 for every rigid number, so e.g. an extrude without "length" sends
    // length 0.
    return {key, commandKey, ValueKind::Number, 0.0};
}

// Shared triples, copied into each action's entries by rigidJoined.
const std::vector<ArgumentEntry> kRigidBase = {rigidNumberEntry("base_x", "baseX"), rigidNumberEntry("base_y", "baseY"),
                                         rigidNumberEntry("base_z", "baseZ")};
const std::vector<ArgumentEntry> kRigidDirection = {rigidNumberEntry("dir_x", "dirX"), rigidNumberEntry("dir_y", "dirY"),
                                              rigidNumberEntry("dir_z", "dirZ")};
const std::vector<ArgumentEntry> kRigidOffset = {rigidNumberEntry("dx", "dx"), rigidNumberEntry("dy", "dy"), rigidNumberEntry("dz", "dz")};

// Concatenates in order; that order fixes both the key row and the order values are read.
std::vector<ArgumentEntry> rigidJoined(std::initializer_list<std::vector<ArgumentEntry>> parts)
{
    std::vector<ArgumentEntry> all;
    for (const std::vector<ArgumentEntry>& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

struct RigidAction
{
    // The short name matched by findByShortName and joined to kPrefix for the key row.
    const char* name;
    // Named command; empty for the scripting methods.
    const char* command;
    std::vector<ArgumentEntry> entries;
};

const std::vector<RigidAction>& rigidActions()
{
    // Rotate's and scale's "name" is text whose absent value is an empty QString.
    static const std::vector<RigidAction> actions = {
        {"move", "Move", kRigidOffset},
        {"copy", "Copy", kRigidOffset},
        {"extrude", "Extrude", rigidJoined({{rigidNumberEntry("length", "length")}, kRigidDirection})},
        {"revolve", "Revolve", rigidJoined({kRigidBase, kRigidDirection, {rigidNumberEntry("angle_deg", "angleDeg")}})},
        {"rotate", "",
         rigidJoined({kRigidBase,
                 {rigidNumberEntry("axis_x", "axisX"), rigidNumberEntry("axis_y", "axisY"), rigidNumberEntry("axis_z", "axisZ"),
                  rigidNumberEntry("angle_deg", "angleDeg"), {"name", "name", ValueKind::Text, QString()}}})},
        {"mirror", "", rigidJoined({kRigidBase, kRigidDirection})},
        {"scale", "", rigidJoined({kRigidBase, {rigidNumberEntry("factor", "factor"), {"name", "name", ValueKind::Text, QString()}}})},
    };
    return actions;
}

const RigidAction* findRigid(const QString& action)
{
    return TransformCommandParameters::findByShortName(rigidActions(), action);
}

} // namespace

namespace TransformCommandParameters {

// Maps a value kind to its key rule; Text falls out of the switch to a string rule.
KeyRule ruleOf(const ArgumentEntry& entry)
{
    const QString key = QString::fromLatin1(entry.key);
    switch (entry.kind) {
    case ValueKind::Number:
        return number(key);
    case ValueKind::Integer:
        return integer(key);
    case ValueKind::Flag:
        return boolean(key);
    case ValueKind::Text:
        break;
    }
    return string(key);
}

// Each entry lands twice: in values under the request key (reported as data) and in
// commandParameters under the command key, with entry.absent used when the key is missing.
Reading readEntries(const QString& command, const std::vector<ArgumentEntry>& entries, const QVariantMap& args)
{
    Reading reading;
    reading.command = command;
    for (const ArgumentEntry& entry : entries) {
        const QString key = QString::fromLatin1(entry.key);
        const auto found = args.constFind(key);
        QVariant value = entry.absent;
        if (found != args.constEnd()) {
            switch (entry.kind) {
            case ValueKind::Number:
                value = readNumber(*found);
                break;
            case ValueKind::Integer:
                value = readInteger(*found);
                break;
            case ValueKind::Flag:
                value = readBoolean(*found);
                break;
            case ValueKind::Text:
                value = readString(*found);
                break;
            }
        }
        // E.g. move with dx = 5 and no dy or dz gives values {dx: 5, dy: 0, dz: 0} and the same
        // under the command keys.
        reading.values.insert(key, value);
        reading.commandParameters.insert(QString::fromLatin1(entry.commandKey), value);
    }
    return reading;
}

// Returns false for an action with no row, leaving out unchanged; otherwise true, with a refusal
// set only for move.
bool readRigid(const QString& action, const QVariantMap& args, Reading& out)
{
    const RigidAction* rigid = findRigid(action);
    if (!rigid)
        return false;
    out = readEntries(QString::fromLatin1(rigid->command), rigid->entries, args);
    // Move is refused when all three deltas are within 1e-7 of zero; dx = 1e-8 alone is refused,
    // dz = 0.001 passes, and a copy with zero offsets is not refused.
    if (action == QLatin1String("geometry.transform.move") &&
        !(std::abs(out.number("dx")) > 1e-7 || std::abs(out.number("dy")) > 1e-7 ||
          std::abs(out.number("dz")) > 1e-7)) {
        out.refusal = QStringLiteral("Move transform requires at least one non-zero translation delta. Use dx, dy, "
                                     "and dz offsets, not absolute target coordinates.");
    }
    return true;
}

} // namespace TransformCommandParameters

// One row per rigid action, its keys in entry order.
Table TransformArgumentRows::rigid()
{
    Table rows;
    for (const RigidAction& rigid : rigidActions()) {
        ActionArguments row{kPrefix + QLatin1String(rigid.name), {}};
        for (const ArgumentEntry& entry : rigid.entries)
            row.keys.push_back(TransformCommandParameters::ruleOf(entry));
        rows.push_back(std::move(row));
    }
    return rows;
}

// Only the refusal is returned; it is empty for every action but a zero-delta move.
QString TransformArgumentRows::rigidReading(const QString& action, const QVariantMap& args)
{
    Reading reading;
    TransformCommandParameters::readRigid(action, args, reading);
    return reading.refusal;
}
