// The feature history actions: list the recorded features, read and change the parameters of
// the feature that made a named shape, and act on a feature by its identifier. Results that
// follow a change re-read what they report, so the caller sees the history as it now stands.
#include "TirvelAutomationService.h"

#include "PythonCommandManager.h"
#include "TirvelActionResult.h"
#include "TirvelFeatureParameters.h"

using FeatureOperation = TirvelFeatureParameters::Operation;

namespace {

// The first record of the list whose "featureId" is the identifier; empty when none is.
QVariantMap findFeatureById(const QVariantList& features, int featureId)
{
    // The first match wins. A record without "featureId" reads 0, which no accepted identifier
    // equals, because read refuses identifiers that are not positive.
    for (const QVariant& feature : features) {
        const QVariantMap record = feature.toMap();
        if (record.value(QStringLiteral("featureId")).toInt() == featureId)
            return record;
    }
    return QVariantMap();
}

// The success and failure message of one feature operation, turned into QString only when a result
// is built.
struct FeatureTexts
{
    FeatureOperation operation;
    const char* success;
    const char* failure;
};

// List has an empty failure text because runFeature has no failure path for it.
const FeatureTexts kFeatureTexts[] = {
    {FeatureOperation::List, "Feature history listed.", ""},
    {FeatureOperation::GetParameters, "Feature parameters retrieved.", "Feature parameters are unavailable for shape."},
    {FeatureOperation::GetParametersById, "Feature parameters retrieved by id.",
     "Feature parameters are unavailable for feature_id."},
    {FeatureOperation::RebuildById, "Feature rebuilt by id.", "Feature rebuild by id failed."},
    {FeatureOperation::SuppressById, "Feature suppressed by id.", "Feature suppress by id failed."},
    {FeatureOperation::UnsuppressById, "Feature unsuppressed by id.", "Feature unsuppress by id failed."},
    {FeatureOperation::ReorderById, "Feature reordered by id.", "Feature reorder by id failed."},
    {FeatureOperation::RemoveById, "Feature removed by id.", "Feature remove by id failed."},
    {FeatureOperation::SetParameters, "Feature parameters updated.", "Feature parameter update failed."},
    {FeatureOperation::Rebuild, "Feature rebuilt.", "Feature rebuild failed."},
};

// A linear search over the rows. An operation with no row falls back to the List texts, though
// runFeature returns before looking up Unknown.
const FeatureTexts& textsOf(FeatureOperation operation)
{
    for (const FeatureTexts& texts : kFeatureTexts) {
        if (texts.operation == operation)
            return texts;
    }
    return kFeatureTexts[0];
}

} // namespace

QVariantMap TirvelAutomationService::runFeature(const QString& action, const QVariantMap& args)
{
    TirvelFeatureParameters::Parameters parameters;
    // read fills parameters even when it refuses, so the operation is known before the refusal is
    // checked.
    const QString refusal = TirvelFeatureParameters::read(action, args, parameters);
    // Unknown is tested first because read returns no refusal for an unlisted action, so the order
    // picks NOT_IMPLEMENTED over a silent success.
    if (parameters.operation == FeatureOperation::Unknown)
        return failureResult(action, QStringLiteral("NOT_IMPLEMENTED"), QStringLiteral("Feature action is not implemented."));
    if (!refusal.isEmpty())
        return failureResult(action, QStringLiteral("INVALID_ARGUMENT"), refusal);

    // Fetched once, so the failed lambda and the final success share the texts of the same
    // operation.
    const FeatureTexts& texts = textsOf(parameters.operation);
    const auto failed = [&] {
        return failureResult(action, QStringLiteral("SCRIPT_EXECUTION_FAILED"), QString::fromLatin1(texts.failure));
    };
    // For shape-based operations the identifier is left at whatever read set, and only the by-id
    // cases use it.
    const int id = parameters.featureId;
    // The record of the identifier in the list as it stands now; the key is left out when the
    // identifier is no longer listed.
    const auto addCurrentRecord = [&](QVariantMap& data) {
        // The whole list is fetched again on each call, so the record reflects the state after the
        // change just made.
        const QVariantMap record = findFeatureById(m_commandManager->getAllFeatures(), id);
        if (!record.isEmpty())
            data.insert(QStringLiteral("feature"), record);
    };
    // The parameters read back after a change, or the ones sent when nothing can be read.
    const auto parametersAfter = [&](const QVariantMap& reread) {
        // For example, a rebuild whose re-read yields an empty map reports the parameters the
        // caller sent, instead of reporting none.
        return reread.isEmpty() ? parameters.parameters : reread;
    };

    QVariantMap data;
    switch (parameters.operation) {
    case FeatureOperation::List: {
        // For example, four recorded features give "features" with four maps and "feature_count"
        // 4.
        const QVariantList features = m_commandManager->getAllFeatures();
        data.insert(QStringLiteral("features"), features);
        data.insert(QStringLiteral("feature_count"), qint64(features.size()));
        break;
    }
    case FeatureOperation::GetParameters: {
        const QVariantMap found = m_commandManager->getFeatureParameters(parameters.shape);
        // An empty map is treated as "no such feature" and fails with the shape-specific message.
        if (found.isEmpty())
            return failed();
        data.insert(QStringLiteral("shape"), parameters.shape);
        data.insert(QStringLiteral("parameters"), found);
        break;
    }
    case FeatureOperation::GetParametersById: {
        const QVariantMap found = m_commandManager->getFeatureParametersById(id);
        if (found.isEmpty())
            return failed();
        data.insert(QStringLiteral("feature_id"), id);
        data.insert(QStringLiteral("parameters"), found);
        addCurrentRecord(data);
        break;
    }
    case FeatureOperation::RebuildById:
        // The rebuild sends the caller's parameters. The reported parameters are then re-read by
        // identifier.
        if (!m_commandManager->rebuildFeatureById(id, parameters.parameters))
            return failed();
        data.insert(QStringLiteral("feature_id"), id);
        data.insert(QStringLiteral("parameters"), parametersAfter(m_commandManager->getFeatureParametersById(id)));
        addCurrentRecord(data);
        break;
    case FeatureOperation::SuppressById:
    case FeatureOperation::UnsuppressById: {
        const bool suppress = parameters.operation == FeatureOperation::SuppressById;
        // Both operations share this branch; the flag selects which manager call runs.
        if (!(suppress ? m_commandManager->suppressFeatureById(id) : m_commandManager->unsuppressFeatureById(id)))
            return failed();
        data.insert(QStringLiteral("feature_id"), id);
        addCurrentRecord(data);
        break;
    }
    case FeatureOperation::ReorderById:
        // A missing new_position arrives here as 0, which read accepts.
        if (!m_commandManager->reorderFeatureById(id, parameters.newPosition))
            return failed();
        data.insert(QStringLiteral("feature_id"), id);
        data.insert(QStringLiteral("new_position"), parameters.newPosition);
        // The count is re-read after the reorder, alongside the moved feature's current record.
        data.insert(QStringLiteral("feature_count"), qint64(m_commandManager->getAllFeatures().size()));
        addCurrentRecord(data);
        break;
    case FeatureOperation::RemoveById:
        // After a removal only the count is reported; no record is looked up for the removed
        // identifier.
        if (!m_commandManager->removeFeatureById(id))
            return failed();
        data.insert(QStringLiteral("feature_id"), id);
        data.insert(QStringLiteral("feature_count"), qint64(m_commandManager->getAllFeatures().size()));
        break;
    case FeatureOperation::SetParameters:
    case FeatureOperation::Rebuild: {
        const bool rebuild = parameters.operation == FeatureOperation::Rebuild;
        // Rebuild and set-parameters differ only in the manager call and the "changed_in_place"
        // flag added below.
        const bool ok = rebuild ? m_commandManager->rebuildFeature(parameters.shape, parameters.parameters)
                                : m_commandManager->setFeatureParameters(parameters.shape, parameters.parameters);
        if (!ok)
            return failed();
        data.insert(QStringLiteral("shape"), parameters.shape);
        data.insert(QStringLiteral("parameters"),
                    parametersAfter(m_commandManager->getFeatureParameters(parameters.shape)));
        if (rebuild)
            data.insert(QStringLiteral("changed_in_place"), true);
        break;
    }
    // This case cannot be reached, since Unknown returned earlier; it keeps the switch covering
    // every enumerator.
    case FeatureOperation::Unknown:
        break;
    }
    // Every case that falls through to here succeeds with the operation's own message and whatever
    // data it gathered.
    return TirvelActionResult::success(action, QString::fromLatin1(texts.success), data).toVariantMap();
}
