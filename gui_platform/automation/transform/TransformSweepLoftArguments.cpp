// The key rows of the sweep and loft transforms and the reading of their values. The scaling
// law takes three forms, which no single kind of the argument check describes: the row lets
// any value through and the reading tells the forms apart.
#include "TransformArgumentRows.h"
#include "TransformSweepLoftReadings.h"

using namespace TirvelArgumentCheck;

namespace {

using TransformArgumentRows::kPrefix;

const KeyRule& degreeRule()
{
    // Built once. max_degree must be an integer between 1 and 25 in the terms of the argument
    // check's between rule.
    static const KeyRule rule = integer(QStringLiteral("max_degree")).between(1, 25);
    return rule;
}

std::vector<KeyRule> sweepKeys(const QString& shapeKey)
{
    // shapeKey is "name" for sweep and "target_shape" for edit_sweep. scale_law is any here
    // because its three forms fit no single rule; checkScaleLaw tells them apart.
    return {string(shapeKey), string(QStringLiteral("section")), string(QStringLiteral("path")),
            number(QStringLiteral("twist_angle")), any(QStringLiteral("scale_law"))};
}

std::vector<KeyRule> loftKeys(const QString& shapeKey)
{
    // Same split as sweepKeys: the new shape's name for loft, the edited shape for edit_loft.
    return {string(shapeKey), stringArray(QStringLiteral("sections")), boolean(QStringLiteral("solid")),
            boolean(QStringLiteral("ruled")), boolean(QStringLiteral("check_compatibility"))};
}

bool fits(const KeyRule& rule, const QVariant& value, Problem* problem)
{
    // Checks one value against one rule by wrapping it as a one-key argument map. problem may be
    // null when only the yes-or-no answer is needed.
    return checkArguments({rule}, QVariantMap{{rule.key, value}}, problem);
}

} // namespace

Table TransformArgumentRows::sweepLoft()
{
    return {
        {kPrefix + QStringLiteral("sweep"), sweepKeys(QStringLiteral("name"))},
        {kPrefix + QStringLiteral("edit_sweep"), sweepKeys(QStringLiteral("target_shape"))},
        {kPrefix + QStringLiteral("loft"), loftKeys(QStringLiteral("name"))},
        {kPrefix + QStringLiteral("edit_loft"), loftKeys(QStringLiteral("target_shape"))},
        {kPrefix + QStringLiteral("sweep2"),
         {string(QStringLiteral("name")), string(QStringLiteral("rail1")), string(QStringLiteral("rail2")),
          stringArray(QStringLiteral("sections")), integer(QStringLiteral("continuity"))}},
        {kPrefix + QStringLiteral("advanced_loft"),
         {string(QStringLiteral("name")), stringArray(QStringLiteral("profiles")),
          stringArray(QStringLiteral("guides")), boolean(QStringLiteral("solid")), boolean(QStringLiteral("ruled")),
          number(QStringLiteral("tolerance")), boolean(QStringLiteral("check_compatibility")),
          boolean(QStringLiteral("smoothing")), integer(QStringLiteral("continuity")), degreeRule(),
          integer(QStringLiteral("parametrization")), integer(QStringLiteral("guide_mode"))}},
    };
}

QString TransformReadings::checkScaleLaw(const QVariantMap& args, QString* argument)
{
    // Answers an empty text when scale_law is absent or has an accepted form. Otherwise it answers
    // the refusal message and, when argument is given, the offending argument's path.
    const QString key = QStringLiteral("scale_law");
    const auto found = args.constFind(key);
    if (found == args.constEnd())
        return QString();
    const QVariant& value = found.value();
    // A number passes, and so does an array of one or two numbers. For example, 1.5 and [1, 2]
    // pass. [1, 2, 3] fails both tests and, not being an object, ends at the wrong-type message.
    if (fits(number(key), value, nullptr) || fits(numberArray(key).items(1, 2), value, nullptr))
        return QString();
    // An object: its scales, when given, are numbers; other members ride along.
    Problem problem;
    const KeyRule scales =
        object(key, {number(QStringLiteral("startScale")), number(QStringLiteral("endScale"))}).open();
    // Both map kinds, QVariantMap and QVariantHash, count as the object form.
    const int id = value.metaType().id();
    // .open() lets members other than startScale and endScale through. An object whose startScale
    // is text is refused with the check's own message and argument path.
    if ((id == QMetaType::QVariantMap || id == QMetaType::QVariantHash) && !fits(scales, value, &problem)) {
        if (argument)
            *argument = problem.argument;
        return problem.message;
    }
    if (id == QMetaType::QVariantMap || id == QMetaType::QVariantHash)
        return QString();
    if (argument)
        *argument = QStringLiteral("arguments.scale_law");
    return QStringLiteral("arguments.scale_law has wrong type. Expected number or array of number or object.");
}

TransformReadings::SweepLoft TransformReadings::readSweepLoft(const QString& action, const QVariantMap& args)
{
    // Every key is read for every action. The fallback lambdas apply only when a key is absent; a
    // present key is always passed to the read helpers.
    const auto text = [&args](const char* key) { return readString(args.value(QLatin1String(key))); };
    const auto list = [&args](const char* key) { return readStringList(args.value(QLatin1String(key))); };
    const auto flag = [&args](const char* key, bool fallback) {
        const auto found = args.constFind(QLatin1String(key));
        return found == args.constEnd() ? fallback : readBoolean(found.value());
    };
    const auto whole = [&args](const char* key, int fallback) {
        const auto found = args.constFind(QLatin1String(key));
        return found == args.constEnd() ? fallback : readInteger(found.value());
    };
    const auto real = [&args](const char* key, double fallback) {
        const auto found = args.constFind(QLatin1String(key));
        return found == args.constEnd() ? fallback : readNumber(found.value());
    };
    // The defaults differ for advanced_loft: solid is false and continuity is 1 there, against
    // true and 0 for the other actions.
    const bool advanced = action == kPrefix + QStringLiteral("advanced_loft");

    SweepLoft values;
    values.name = text("name");
    values.targetShape = text("target_shape");
    values.section = text("section");
    values.path = text("path");
    values.rail1 = text("rail1");
    values.rail2 = text("rail2");
    values.sections = list("sections");
    values.profiles = list("profiles");
    values.guides = list("guides");
    values.twistAngle = real("twist_angle", 0.0);
    // Kept as the raw value; checkScaleLaw is what decides whether its form is acceptable.
    values.scaleLaw = args.value(QStringLiteral("scale_law"));
    values.solid = flag("solid", !advanced);
    values.ruled = flag("ruled", false);
    values.checkCompatibility = flag("check_compatibility", true);
    values.smoothing = flag("smoothing", true);
    values.tolerance = real("tolerance", 1e-6);
    values.continuity = whole("continuity", advanced ? 1 : 0);
    values.maxDegree = whole("max_degree", 8);
    values.parametrization = whole("parametrization", 1);
    values.guideMode = whole("guide_mode", 1);
    return values;
}

QString TransformArgumentRows::sweepLoftReading(const QString& action, const QVariantMap& args)
{
    // The table is built once. Actions outside it answer an empty text without any check.
    static const Table rows = sweepLoft();
    if (!findAction(rows, action))
        return QString();
    const QString refusal = TransformReadings::checkScaleLaw(args);
    if (!refusal.isEmpty())
        return refusal;
    // The values are read only for the reading's sake. Nothing in them can refuse, so the result
    // is dropped.
    TransformReadings::readSweepLoft(action, args);
    return QString();
}
