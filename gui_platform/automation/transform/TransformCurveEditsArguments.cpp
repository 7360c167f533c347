// The key rows of the curve edits (offset, extend and trim transforms) and their reading.
#include "TransformArgumentRows.h"
#include "TransformCurveSurfaceEditReadings.h"

using namespace TirvelArgumentCheck;

Table TransformArgumentRows::curveEdits()
{
    return {
        {kPrefix + QStringLiteral("offset_curve"), {string("name"), string("curve"), number("distance")}},
        {kPrefix + QStringLiteral("extend_curve"),
         {string("name"), string("curve"), number("distance"), boolean("at_end")}},
        {kPrefix + QStringLiteral("trim_curve"), {string("name"), string("curve"), number("u1"), number("u2")}},
    };
}

bool TransformReadings::readCurveEdit(const QString& action, const QVariantMap& args, CurveEdit& edit,
                                      QString& refusal)
{
    using TransformArgumentRows::kPrefix;
    // Any other action returns false before refusal is touched. curveEditsReading starts with an
    // empty refusal, so an action from another family answers empty.
    if (action == kPrefix + QStringLiteral("offset_curve"))
        edit.operation = QStringLiteral("OffsetCurve");
    else if (action == kPrefix + QStringLiteral("extend_curve"))
        edit.operation = QStringLiteral("ExtendCurve");
    else if (action == kPrefix + QStringLiteral("trim_curve"))
        edit.operation = QStringLiteral("TrimCurve");
    else
        return false;
    refusal.clear();
    edit.name = readString(args.value(QStringLiteral("name")));
    edit.curve = readString(args.value(QStringLiteral("curve")));
    // Missing numbers read as 0.0 and are never refused, so an offset with a distance of 0 reaches
    // the scripting object.
    edit.distance = numberOr(args, QStringLiteral("distance"), 0.0);
    const auto atEnd = args.constFind(QStringLiteral("at_end"));
    // A missing at_end means the end of the curve; only a value that is present is read as a
    // boolean.
    edit.atEnd = atEnd == args.constEnd() || readBoolean(atEnd.value());
    edit.u1 = numberOr(args, QStringLiteral("u1"), 0.0);
    edit.u2 = numberOr(args, QStringLiteral("u2"), 0.0);
    // Only name and curve are required; the numeric keys are never refused.
    if (edit.name.isEmpty() || edit.curve.isEmpty())
        refusal = edit.operation + QStringLiteral(" requires name and curve.");
    // True means the action was recognised, not that it was accepted, so callers test refusal
    // instead.
    return true;
}

QString TransformArgumentRows::curveEditsReading(const QString& action, const QVariantMap& args)
{
    TransformReadings::CurveEdit edit;
    QString refusal;
    TransformReadings::readCurveEdit(action, args, edit, refusal);
    return refusal;
}
