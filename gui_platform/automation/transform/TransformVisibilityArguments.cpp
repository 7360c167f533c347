// The key rows of the visibility, transparency and colour transforms, and the reading of their
// values.
#include "TransformArgumentRows.h"
#include "TransformShapeEditReadings.h"

using namespace TirvelArgumentCheck;

Table TransformArgumentRows::visibility()
{
    // The target is "shape", else the first of "shapes": the table adds both with the two
    // reference keys. The values take any number; the commands store them as given.
    return {
        {kPrefix + QStringLiteral("get_visibility"), {}},
        {kPrefix + QStringLiteral("set_visibility"), {boolean(QStringLiteral("visible"))}},
        {kPrefix + QStringLiteral("get_transparency"), {}},
        {kPrefix + QStringLiteral("set_transparency"), {number(QStringLiteral("value"))}},
        {kPrefix + QStringLiteral("get_color"), {}},
        {kPrefix + QStringLiteral("set_color"),
         {number(QStringLiteral("r")), number(QStringLiteral("g")), number(QStringLiteral("b"))}},
    };
}

TransformReadings::AttributeValues TransformReadings::readAttributeValues(const QVariantMap& args)
{
    AttributeValues values;
    const auto visible = args.constFind(QStringLiteral("visible"));
    if (visible != args.constEnd())
        values.visible = readBoolean(visible.value());
    values.transparency = numberOr(args, QStringLiteral("value"), 0.0);
    values.r = numberOr(args, QStringLiteral("r"), 1.0);
    values.g = numberOr(args, QStringLiteral("g"), 1.0);
    values.b = numberOr(args, QStringLiteral("b"), 1.0);
    return values;
}

QString TransformArgumentRows::visibilityReading(const QString& action, const QVariantMap& args)
{
    // Every value is read; none is refused here.
    static const Table rows = TransformArgumentRows::visibility();
    if (findAction(rows, action))
        (void)TransformReadings::readAttributeValues(args);
    return QString();
}
