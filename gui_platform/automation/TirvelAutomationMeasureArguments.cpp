// The key rows of the measurement actions and their reading. Missing or blank names are the
// handler's refusals, with the messages of each measurement.
#include "TirvelAutomationService.h"

#include "TirvelMeasureParameters.h"
#include "TirvelParameterReaders.h"

using namespace TirvelArgumentCheck;
using MeasureOperation = TirvelMeasureParameters::Operation;

namespace {

// One row of the lookup from action name to operation; action is compared as Latin-1 text.
struct MeasureName
{
    const char* action;
    MeasureOperation operation;
};

// Each name appears once, so the order of rows does not matter. A name must also have a row in
// measureArgumentTable to be both checked and read.
const MeasureName kMeasureNames[] = {
    {"geometry.measure.get_last_measurement", MeasureOperation::LastMeasurement},
    {"geometry.measure.volume", MeasureOperation::Volume},
    {"geometry.measure.area", MeasureOperation::Area},
    {"geometry.measure.length", MeasureOperation::Length},
    {"geometry.measure.distance", MeasureOperation::Distance},
    {"geometry.measure.angle", MeasureOperation::Angle},
    {"geometry.measure.mass_properties", MeasureOperation::MassProperties},
};

} // namespace

// The key rules are rebuilt on each call, but the table is a function-local static, so only the
// first call's rules are stored. Distance and angle share the same pair of keys.
const Table& TirvelAutomationService::measureArgumentTable()
{
    const KeyRule shapes = stringArray(QStringLiteral("shapes"));
    const std::vector<KeyRule> pair{string(QStringLiteral("shape_a")), string(QStringLiteral("shape_b"))};
    static const Table table = {
        {QStringLiteral("geometry.measure.get_last_measurement"), {}},
        {QStringLiteral("geometry.measure.volume"), {shapes}},
        {QStringLiteral("geometry.measure.area"), {shapes}},
        {QStringLiteral("geometry.measure.length"), {shapes}},
        {QStringLiteral("geometry.measure.distance"), pair},
        {QStringLiteral("geometry.measure.angle"), pair},
        {QStringLiteral("geometry.measure.mass_properties"), {string(QStringLiteral("shape"))}},
    };
    return table;
}

// A linear, exact, case-sensitive scan. Any unlisted name, even one starting with
// "geometry.measure.", gives Unknown.
MeasureOperation TirvelMeasureParameters::operationOf(const QString& action)
{
    for (const MeasureName& name : kMeasureNames) {
        if (action == QLatin1String(name.action))
            return name.operation;
    }
    return MeasureOperation::Unknown;
}

QString TirvelMeasureParameters::read(const QString& action, const QVariantMap& args, Parameters& out)
{
    // Resets out first so fields from an earlier read never carry over; only the fields of the
    // found operation are then filled.
    out = Parameters();
    out.operation = operationOf(action);
    switch (out.operation) {
    case MeasureOperation::LastMeasurement:
    case MeasureOperation::Unknown:
        return QString();
    case MeasureOperation::Volume:
    case MeasureOperation::Area:
        out.shapes = readStringList(args.value(QStringLiteral("shapes")));
        // Volume and area take one or more shapes. For example, ["A","B"] passes, while [] or a
        // missing key is refused.
        return out.shapes.isEmpty() ? QStringLiteral("Measurement requires one or more shapes.") : QString();
    case MeasureOperation::Length:
        out.shapes = readStringList(args.value(QStringLiteral("shapes")));
        // Length takes exactly one shape: ["A","B"] has size 2 and is refused.
        return out.shapes.size() != 1 ? QStringLiteral("Length measurement requires exactly one shape.") : QString();
    case MeasureOperation::Distance:
    case MeasureOperation::Angle:
        out.shapeA = readString(args.value(QStringLiteral("shape_a")));
        out.shapeB = readString(args.value(QStringLiteral("shape_b")));
        // Either name empty is refused. The two names are not compared, so a shape_a equal to
        // shape_b passes.
        return out.shapeA.isEmpty() || out.shapeB.isEmpty()
                   ? QStringLiteral("Measurement requires shape_a and shape_b.")
                   : QString();
    case MeasureOperation::MassProperties:
        out.shape = readString(args.value(QStringLiteral("shape")));
        return out.shape.isEmpty() ? QStringLiteral("Mass properties measurement requires shape.") : QString();
    }
    // Reached only if the operation holds a value outside the listed enumerators.
    return QString();
}

QString TirvelParameterReaders::measure(const QString& action, const QVariantMap& args)
{
    // Other families' actions get an empty refusal, so readActionParameters passes over this
    // reader for them.
    if (!action.startsWith(QLatin1String("geometry.measure.")))
        return QString();
    TirvelMeasureParameters::Parameters parameters;
    // The parsed parameters are dropped and only the refusal text is returned; runMeasure reads
    // them again itself.
    return TirvelMeasureParameters::read(action, args, parameters);
}
