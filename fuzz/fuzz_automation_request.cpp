// Automation requests as an outside client sends them, {"action": ..., "args": {...}}: the
// arguments go through the argument check of the named action and of every action of the
// catalogue, with and without a place for the problem, and the values an accepted request
// holds go through the decoders of their kinds and the reading of their family. Both checks
// must agree, a refusal must name its problem, and nothing may crash.
#include "TirvelArgumentCheck.h"
#include "TirvelAutomationService.h"
#include "TirvelCapabilityInventory.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace check = TirvelArgumentCheck;

namespace {

void decode(const check::KeyRule& rule, const QVariant& value)
{
    double x = 0.0, y = 0.0, z = 0.0;
    switch (rule.kind) {
    case check::Kind::Number:
        (void)check::readNumber(value);
        break;
    case check::Kind::Integer:
        (void)check::readInteger(value);
        break;
    case check::Kind::Unsigned64:
        (void)check::readUnsigned64(value);
        break;
    case check::Kind::Boolean:
        (void)check::readBoolean(value);
        break;
    case check::Kind::String:
        (void)check::readString(value);
        break;
    case check::Kind::StringArray:
        (void)check::readStringList(value);
        break;
    case check::Kind::Point:
        if (!check::readPoint(value, x, y, z))
            std::abort(); // an accepted point must decode
        break;
    case check::Kind::PointArray:
        for (const QVariant& element : value.toList()) {
            if (!check::readPoint(element, x, y, z))
                std::abort();
        }
        break;
    case check::Kind::PointGrid:
        for (const QVariant& row : value.toList()) {
            for (const QVariant& element : row.toList()) {
                if (!check::readPoint(element, x, y, z))
                    std::abort();
            }
        }
        break;
    default:
        break;
    }
}

void checkAgainst(const QString& action, const QVariantMap& args)
{
    check::Problem problem;
    const bool accepted = TirvelAutomationService::checkRequestArguments(action, args, &problem);
    if (accepted != TirvelAutomationService::checkRequestArguments(action, args))
        std::abort();
    // A refusal always has a message; its argument is empty only for an unexpected key "".
    if (accepted != problem.message.isEmpty() || (accepted && !problem.argument.isEmpty()))
        std::abort();
    if (!accepted && problem.argument.isEmpty() && problem.message != QLatin1String("Unexpected argument: "))
        std::abort();
    const check::ActionArguments* row = TirvelAutomationService::argumentRow(action);
    if (!row) {
        if (!accepted)
            std::abort(); // unknown names are not checked
        return;
    }
    if (!accepted)
        return;
    for (const check::KeyRule& rule : row->keys) {
        if (args.contains(rule.key))
            decode(rule, args.value(rule.key));
    }
    // The family's own reading of what the check let through.
    (void)TirvelAutomationService::readActionParameters(action, args);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return 0;
    const QJsonObject request = document.object();
    const QVariantMap args = request.value(QStringLiteral("args")).toObject().toVariantMap();
    checkAgainst(request.value(QStringLiteral("action")).toString(), args);

    static const QVariantList catalogue = TirvelCapabilityInventory().listCapabilities();
    for (const QVariant& row : catalogue)
        checkAgainst(row.toMap().value(QStringLiteral("action")).toString(), args);
    // Served, though the catalogue does not list them.
    checkAgainst(QStringLiteral("assembly_mvp.add_angle"), args);
    checkAgainst(QStringLiteral("assembly_mvp.add_parallel"), args);
    return 0;
}
