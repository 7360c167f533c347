// The key rows and the parameter reading of the rigid transforms, copy, extrude and revolve.
#include "TransformArgumentRows.h"

#include "TransformCommandParameters.h"

#include <cmath>

using namespace TirvelArgumentCheck;
using TransformCommandParameters::ArgumentSpec;
using TransformCommandParameters::Reading;
using TransformCommandParameters::ValueKind;

namespace {

const QString kPrefix = QStringLiteral("geometry.transform.");

// Every number is 0 when absent: the commands' own defaults (a length of 10, +Z, a full turn)
// must never apply silently to a request.
ArgumentSpec numberSpec(const char* key, const char* commandKey)
{
    return {key, commandKey, ValueKind::Number, 0.0};
}

const std::vector<ArgumentSpec> kBase = {numberSpec("base_x", "baseX"), numberSpec("base_y", "baseY"),
                                         numberSpec("base_z", "baseZ")};
const std::vector<ArgumentSpec> kDirection = {numberSpec("dir_x", "dirX"), numberSpec("dir_y", "dirY"),
                                              numberSpec("dir_z", "dirZ")};
const std::vector<ArgumentSpec> kOffset = {numberSpec("dx", "dx"), numberSpec("dy", "dy"), numberSpec("dz", "dz")};

std::vector<ArgumentSpec> joined(std::initializer_list<std::vector<ArgumentSpec>> parts)
{
    std::vector<ArgumentSpec> all;
    for (const std::vector<ArgumentSpec>& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

struct RigidAction
{
    const char* name;
    // Named command; empty for the scripting methods.
    const char* command;
    std::vector<ArgumentSpec> specs;
};

const std::vector<RigidAction>& rigidActions()
{
    static const std::vector<RigidAction> actions = {
        {"move", "Move", kOffset},
        {"copy", "Copy", kOffset},
        {"extrude", "Extrude", joined({{numberSpec("length", "length")}, kDirection})},
        {"revolve", "Revolve", joined({kBase, kDirection, {numberSpec("angle_deg", "angleDeg")}})},
        {"rotate", "",
         joined({kBase,
                 {numberSpec("axis_x", "axisX"), numberSpec("axis_y", "axisY"), numberSpec("axis_z", "axisZ"),
                  numberSpec("angle_deg", "angleDeg"), {"name", "name", ValueKind::Text, QString()}}})},
        {"mirror", "", joined({kBase, kDirection})},
        {"scale", "", joined({kBase, {numberSpec("factor", "factor"), {"name", "name", ValueKind::Text, QString()}}})},
    };
    return actions;
}

const RigidAction* findRigid(const QString& action)
{
    return TransformCommandParameters::findByShortName(rigidActions(), action);
}

} // namespace

namespace TransformCommandParameters {

KeyRule ruleOf(const ArgumentSpec& spec)
{
    const QString key = QString::fromLatin1(spec.key);
    switch (spec.kind) {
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

Reading readSpecs(const QString& command, const std::vector<ArgumentSpec>& specs, const QVariantMap& args)
{
    Reading reading;
    reading.command = command;
    for (const ArgumentSpec& spec : specs) {
        const QString key = QString::fromLatin1(spec.key);
        const auto found = args.constFind(key);
        QVariant value = spec.absent;
        if (found != args.constEnd()) {
            switch (spec.kind) {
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
        reading.values.insert(key, value);
        reading.commandParameters.insert(QString::fromLatin1(spec.commandKey), value);
    }
    return reading;
}

bool readRigid(const QString& action, const QVariantMap& args, Reading& out)
{
    const RigidAction* rigid = findRigid(action);
    if (!rigid)
        return false;
    out = readSpecs(QString::fromLatin1(rigid->command), rigid->specs, args);
    if (action == QLatin1String("geometry.transform.move") &&
        !(std::abs(out.number("dx")) > 1e-7 || std::abs(out.number("dy")) > 1e-7 ||
          std::abs(out.number("dz")) > 1e-7)) {
        out.refusal = QStringLiteral("Move transform requires at least one non-zero translation delta. Use dx, dy, "
                                     "and dz offsets, not absolute target coordinates.");
    }
    return true;
}

} // namespace TransformCommandParameters

Table TransformArgumentRows::rigid()
{
    Table rows;
    for (const RigidAction& rigid : rigidActions()) {
        ActionArguments row{kPrefix + QLatin1String(rigid.name), {}};
        for (const ArgumentSpec& spec : rigid.specs)
            row.keys.push_back(TransformCommandParameters::ruleOf(spec));
        rows.push_back(std::move(row));
    }
    return rows;
}

QString TransformArgumentRows::rigidReading(const QString& action, const QVariantMap& args)
{
    Reading reading;
    TransformCommandParameters::readRigid(action, args, reading);
    return reading.refusal;
}
