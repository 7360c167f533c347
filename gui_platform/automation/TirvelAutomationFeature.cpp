// The feature history actions: list the recorded features, read and change the parameters of
// the feature that made a named shape, and act on a feature by its identifier. Results that
// follow a change re-read what they report, so the caller sees the history as it now stands.
#include "TirvelAutomationService.h"

#include "PythonCommandManager.h"
#include "TirvelActionResult.h"
#include "TirvelFeatureParameters.h"

using TirvelFeatureParameters::Operation;

namespace {

// The first record of the list whose "featureId" is the identifier; empty when none is.
QVariantMap findFeatureById(const QVariantList& features, int featureId)
{
    for (const QVariant& feature : features) {
        const QVariantMap record = feature.toMap();
        if (record.value(QStringLiteral("featureId")).toInt() == featureId)
            return record;
    }
    return QVariantMap();
}

struct FeatureTexts
{
    Operation operation;
    const char* success;
    const char* failure;
};

const FeatureTexts kFeatureTexts[] = {
    {Operation::List, "Feature history listed.", ""},
    {Operation::GetParameters, "Feature parameters retrieved.", "Feature parameters are unavailable for shape."},
    {Operation::GetParametersById, "Feature parameters retrieved by id.",
     "Feature parameters are unavailable for feature_id."},
    {Operation::RebuildById, "Feature rebuilt by id.", "Feature rebuild by id failed."},
    {Operation::SuppressById, "Feature suppressed by id.", "Feature suppress by id failed."},
    {Operation::UnsuppressById, "Feature unsuppressed by id.", "Feature unsuppress by id failed."},
    {Operation::ReorderById, "Feature reordered by id.", "Feature reorder by id failed."},
    {Operation::RemoveById, "Feature removed by id.", "Feature remove by id failed."},
    {Operation::SetParameters, "Feature parameters updated.", "Feature parameter update failed."},
    {Operation::Rebuild, "Feature rebuilt.", "Feature rebuild failed."},
};

const FeatureTexts& textsOf(Operation operation)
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
    const QString refusal = TirvelFeatureParameters::read(action, args, parameters);
    if (parameters.operation == Operation::Unknown)
        return failureResult(action, QStringLiteral("NOT_IMPLEMENTED"), QStringLiteral("Feature action is not implemented."));
    if (!refusal.isEmpty())
        return failureResult(action, QStringLiteral("INVALID_ARGUMENT"), refusal);

    const FeatureTexts& texts = textsOf(parameters.operation);
    const auto failed = [&] {
        return failureResult(action, QStringLiteral("SCRIPT_EXECUTION_FAILED"), QString::fromLatin1(texts.failure));
    };
    const int id = parameters.featureId;
    // The record of the identifier in the list as it stands now; the key is left out when the
    // identifier is no longer listed.
    const auto addCurrentRecord = [&](QVariantMap& data) {
        const QVariantMap record = findFeatureById(m_commandManager->getAllFeatures(), id);
        if (!record.isEmpty())
            data.insert(QStringLiteral("feature"), record);
    };
    // The parameters read back after a change, or the ones sent when nothing can be read.
    const auto parametersAfter = [&](const QVariantMap& reread) {
        return reread.isEmpty() ? parameters.parameters : reread;
    };

    QVariantMap data;
    switch (parameters.operation) {
    case Operation::List: {
        const QVariantList features = m_commandManager->getAllFeatures();
        data.insert(QStringLiteral("features"), features);
        data.insert(QStringLiteral("feature_count"), qint64(features.size()));
        break;
    }
    case Operation::GetParameters: {
        const QVariantMap found = m_commandManager->getFeatureParameters(parameters.shape);
        if (found.isEmpty())
            return failed();
        data.insert(QStringLiteral("shape"), parameters.shape);
        data.insert(QStringLiteral("parameters"), found);
        break;
    }
    case Operation::GetParametersById: {
        const QVariantMap found = m_commandManager->getFeatureParametersById(id);
        if (found.isEmpty())
            return failed();
        data.insert(QStringLiteral("feature_id"), id);
        data.insert(QStringLiteral("parameters"), found);
        addCurrentRecord(data);
        break;
    }
    case Operation::RebuildById:
        if (!m_commandManager->rebuildFeatureById(id, parameters.parameters))
            return failed();
        data.insert(QStringLiteral("feature_id"), id);
        data.insert(QStringLiteral("parameters"), parametersAfter(m_commandManager->getFeatureParametersById(id)));
        addCurrentRecord(data);
        break;
    case Operation::SuppressById:
    case Operation::UnsuppressById: {
        const bool suppress = parameters.operation == Operation::SuppressById;
        if (!(suppress ? m_commandManager->suppressFeatureById(id) : m_commandManager->unsuppressFeatureById(id)))
            return failed();
        data.insert(QStringLiteral("feature_id"), id);
        addCurrentRecord(data);
        break;
    }
    case Operation::ReorderById:
        if (!m_commandManager->reorderFeatureById(id, parameters.newPosition))
            return failed();
        data.insert(QStringLiteral("feature_id"), id);
        data.insert(QStringLiteral("new_position"), parameters.newPosition);
        data.insert(QStringLiteral("feature_count"), qint64(m_commandManager->getAllFeatures().size()));
        addCurrentRecord(data);
        break;
    case Operation::RemoveById:
        if (!m_commandManager->removeFeatureById(id))
            return failed();
        data.insert(QStringLiteral("feature_id"), id);
        data.insert(QStringLiteral("feature_count"), qint64(m_commandManager->getAllFeatures().size()));
        break;
    case Operation::SetParameters:
    case Operation::Rebuild: {
        const bool rebuild = parameters.operation == Operation::Rebuild;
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
    case Operation::Unknown:
        break;
    }
    return TirvelActionResult::success(action, QString::fromLatin1(texts.success), data).toVariantMap();
}
