// The key rows of the feature history actions and their reading: each action's checks, in
// its order, with its own messages. A missing identifier reads 0 and is refused as not
// positive; a missing new position reads 0 and passes.
#include "TirvelAutomationService.h"

#include "TirvelFeatureParameters.h"
#include "TirvelParameterReaders.h"

using namespace TirvelArgumentCheck;
using FeatureOperation = TirvelFeatureParameters::Operation;

namespace {

// Which argument identifies the feature an action works on, if any.
enum class Subject
{
    None,
    Shape,
    FeatureId,
};

// The second value an action needs beyond its subject, if any.
enum class Extra
{
    None,
    Parameters,
    NewPosition,
};

// One row per feature action. A refusal text is null when its Subject or Extra is None, and read
// never reads it then.
struct FeatureRow
{
    const char* action;
    FeatureOperation operation;
    Subject subject;
    const char* subjectRefusal;
    Extra extra;
    const char* extraRefusal;
};

// For example, reorder_by_id refuses a feature_id that is not positive and a new_position below
// zero, each with its own message.
const FeatureRow kFeatureRows[] = {
    {"geometry.feature.list", FeatureOperation::List, Subject::None, nullptr, Extra::None, nullptr},
    {"geometry.feature.get_parameters", FeatureOperation::GetParameters, Subject::Shape,
     "Feature parameter query requires shape.", Extra::None, nullptr},
    {"geometry.feature.get_parameters_by_id", FeatureOperation::GetParametersById, Subject::FeatureId,
     "Feature parameter query requires positive feature_id.", Extra::None, nullptr},
    {"geometry.feature.rebuild_by_id", FeatureOperation::RebuildById, Subject::FeatureId,
     "Feature rebuild requires positive feature_id.", Extra::Parameters,
     "Feature rebuild requires non-empty parameters."},
    {"geometry.feature.suppress_by_id", FeatureOperation::SuppressById, Subject::FeatureId,
     "Feature suppress requires positive feature_id.", Extra::None, nullptr},
    {"geometry.feature.unsuppress_by_id", FeatureOperation::UnsuppressById, Subject::FeatureId,
     "Feature unsuppress requires positive feature_id.", Extra::None, nullptr},
    {"geometry.feature.reorder_by_id", FeatureOperation::ReorderById, Subject::FeatureId,
     "Feature reorder requires positive feature_id.", Extra::NewPosition,
     "Feature reorder requires non-negative new_position."},
    {"geometry.feature.remove_by_id", FeatureOperation::RemoveById, Subject::FeatureId,
     "Feature remove requires positive feature_id.", Extra::None, nullptr},
    {"geometry.feature.set_parameters", FeatureOperation::SetParameters, Subject::Shape,
     "Feature parameter update requires shape.", Extra::Parameters,
     "Feature parameter update requires non-empty parameters."},
    {"geometry.feature.rebuild", FeatureOperation::Rebuild, Subject::Shape, "Feature rebuild requires shape.",
     Extra::Parameters, "Feature rebuild requires non-empty parameters."},
};

// An exact, linear match on the action name; nullptr for any name not in the rows.
const FeatureRow* rowOf(const QString& action)
{
    for (const FeatureRow& row : kFeatureRows) {
        if (action == QLatin1String(row.action))
            return &row;
    }
    return nullptr;
}

} // namespace

// The rules are built on every call, but the static table copies them only on the first, so later
// copies go unused.
const Table& TirvelAutomationService::featureArgumentTable()
{
    const KeyRule shape = string(QStringLiteral("shape"));
    const KeyRule featureId = integer(QStringLiteral("feature_id"));
    const KeyRule parameters = object(QStringLiteral("parameters"));
    static const Table table = {
        {QStringLiteral("geometry.feature.list"), {}},
        {QStringLiteral("geometry.feature.get_parameters"), {shape}},
        {QStringLiteral("geometry.feature.get_parameters_by_id"), {featureId}},
        {QStringLiteral("geometry.feature.rebuild_by_id"), {featureId, parameters}},
        {QStringLiteral("geometry.feature.suppress_by_id"), {featureId}},
        {QStringLiteral("geometry.feature.unsuppress_by_id"), {featureId}},
        {QStringLiteral("geometry.feature.reorder_by_id"), {featureId, integer(QStringLiteral("new_position"))}},
        {QStringLiteral("geometry.feature.remove_by_id"), {featureId}},
        {QStringLiteral("geometry.feature.set_parameters"), {shape, parameters}},
        {QStringLiteral("geometry.feature.rebuild"), {shape, parameters}},
    };
    return table;
}

FeatureOperation TirvelFeatureParameters::operationOf(const QString& action)
{
    // An action with no row reports Unknown, which runFeature turns into NOT_IMPLEMENTED.
    const FeatureRow* row = rowOf(action);
    return row ? row->operation : FeatureOperation::Unknown;
}

QString TirvelFeatureParameters::read(const QString& action, const QVariantMap& args, Parameters& out)
{
    // out is reset first, so fields this action does not read keep their defaults rather than
    // values from an earlier call.
    out = Parameters();
    const FeatureRow* row = rowOf(action);
    // An unlisted action returns no refusal and leaves out at its defaults.
    if (!row)
        return QString();
    out.operation = row->operation;
    // The subject is checked before the extra. When both are bad, only the subject refusal is
    // returned.
    switch (row->subject) {
    case Subject::None:
        break;
    case Subject::Shape:
        out.shape = readString(args.value(QStringLiteral("shape")));
        if (out.shape.isEmpty())
            return QString::fromLatin1(row->subjectRefusal);
        break;
    case Subject::FeatureId:
        out.featureId = readInteger(args.value(QStringLiteral("feature_id")));
        // For example, feature_id 0, -3 or an absent key (reading 0) all give the row's subject
        // refusal.
        if (out.featureId <= 0)
            return QString::fromLatin1(row->subjectRefusal);
        break;
    }
    switch (row->extra) {
    case Extra::None:
        break;
    case Extra::Parameters:
        out.parameters = readObject(args.value(QStringLiteral("parameters")));
        // An empty or unreadable parameters object is refused; the command is never sent with no
        // values.
        if (out.parameters.isEmpty())
            return QString::fromLatin1(row->extraRefusal);
        break;
    case Extra::NewPosition:
        out.newPosition = readInteger(args.value(QStringLiteral("new_position")));
        // new_position -1 is refused, while 0, including an absent key, passes.
        if (out.newPosition < 0)
            return QString::fromLatin1(row->extraRefusal);
        break;
    }
    return QString();
}

QString TirvelParameterReaders::feature(const QString& action, const QVariantMap& args)
{
    // Actions outside the feature prefix get no refusal from this reader. A feature action with no
    // row also gets none, through read.
    if (!action.startsWith(QLatin1String("geometry.feature.")))
        return QString();
    TirvelFeatureParameters::Parameters parameters;
    return TirvelFeatureParameters::read(action, args, parameters);
}
