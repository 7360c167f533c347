// The key rows of the material, enabled state and display mode transforms, and the reading of
// their values.
#include "TransformArgumentRows.h"
#include "TransformShapeEditReadings.h"

using namespace TirvelArgumentCheck;

Table TransformArgumentRows::displayAttributes()
{
    // "mode" takes any text: the body lower-cases it before it judges it.
    return {
        {kPrefix + QStringLiteral("get_material"), {}},
        {kPrefix + QStringLiteral("set_material"), {string(QStringLiteral("material"))}},
        {kPrefix + QStringLiteral("get_enabled"), {}},
        {kPrefix + QStringLiteral("enable_shape"), {boolean(QStringLiteral("enabled"))}},
        {kPrefix + QStringLiteral("get_display_mode"), {}},
        {kPrefix + QStringLiteral("set_display_mode"), {string(QStringLiteral("mode"))}},
    };
}

TransformReadings::DisplayAttributes TransformReadings::readDisplayAttributes(const QVariantMap& args)
{
    DisplayAttributes values;
    values.material = readString(args.value(QStringLiteral("material")));
    const auto enabled = args.constFind(QStringLiteral("enabled"));
    if (enabled != args.constEnd())
        values.enabled = readBoolean(enabled.value());
    values.mode = readString(args.value(QStringLiteral("mode"))).toLower();
    return values;
}

bool TransformReadings::isDisplayMode(const QString& mode)
{
    return mode == QLatin1String("surface") || mode == QLatin1String("wireframe");
}

QString TransformArgumentRows::displayAttributesReading(const QString& action, const QVariantMap& args)
{
    // The refusals of these values come after the target name is chosen, so the bodies give
    // them.
    static const Table rows = TransformArgumentRows::displayAttributes();
    if (findAction(rows, action))
        (void)TransformReadings::readDisplayAttributes(args);
    return QString();
}
