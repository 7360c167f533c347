// The document's feature history for scripts: one call of the process-wide manager per slot,
// with the ids, positions and names checked first. Every slot that changes the history is one
// step of the object's own history, so its undo and redo take the change back and bring it
// again, the suppressed flags, inputs, order and visibility with it.

#include "PythonCommandManager.h"

#include "DocumentStepCommand.h"
#include "FeatureHistoryManager.h"
#include "ScriptingDispatch.h"
#include "ShapeLabelMgr.h"

#include <QDebug>

#include <functional>

namespace {

// The label of the named shape; null for a name of no shape or a shape without a label.
TDF_Label labelOf(const PythonCommandManager& manager, const QString& name)
{
    const TopoDS_Shape shape = manager.getShapeByName(name);
    if (shape.IsNull())
        return TDF_Label();
    return ShapeLabelMgr::GetInstance()->GetShapeLabel(shape);
}

// The change as one step of the object's history, named after the slot.
bool featureStep(PythonCommandManager* owner, const char* slot, std::function<bool()> change)
{
    return ScriptingDispatch::runOwnedCommand(owner, MakeFeatureHistoryStep(QString::fromLatin1(slot), std::move(change)));
}

} // namespace

QVariantList PythonCommandManager::getAllFeatures() const
{
    FeatureHistoryManager& history = FeatureHistoryManager::GetInstance();
    QVariantList features;
    for (const FeatureHistoryItem& item : history.GetAllFeatures()) {
        features.append(QVariantMap{
            {QStringLiteral("featureId"), item.id},
            {QStringLiteral("featureType"), QString::fromStdString(item.type)},
            {QStringLiteral("featureName"), QString::fromStdString(item.name)},
            {QStringLiteral("creationOrder"), item.creationOrder},
            {QStringLiteral("isSuppressed"), item.suppressed},
            {QStringLiteral("isEffectivelySuppressed"), history.IsFeatureEffectivelySuppressed(item.id)},
            {QStringLiteral("parameters"), item.parameters},
            {QStringLiteral("hasRebuild"), static_cast<bool>(item.rebuildFunc)}});
    }
    return features;
}

QVariantMap PythonCommandManager::getFeatureParameters(QString shapeName) const
{
    const TDF_Label label = labelOf(*this, shapeName);
    if (label.IsNull())
        return QVariantMap();
    return FeatureHistoryManager::GetInstance().GetFeatureParameters(label);
}

QVariantMap PythonCommandManager::getFeatureParametersById(int featureId) const
{
    if (featureId <= 0)
        return QVariantMap();
    return FeatureHistoryManager::GetInstance().GetFeatureParameters(featureId);
}

bool PythonCommandManager::setFeatureParameters(QString shapeName, QVariantMap params)
{
    const TDF_Label label = labelOf(*this, shapeName);
    if (label.IsNull())
        return false;
    return featureStep(this, "setFeatureParameters",
                       [label, params] { return FeatureHistoryManager::GetInstance().SetFeatureParameters(label, params); });
}

bool PythonCommandManager::rebuildFeature(QString shapeName, QVariantMap newParams)
{
    const TopoDS_Shape shape = getShapeByName(shapeName);
    if (shape.IsNull()) {
        qDebug() << "[PyCmd] rebuildFeature: shape not found" << shapeName;
        return false;
    }
    const TDF_Label label = ShapeLabelMgr::GetInstance()->GetShapeLabel(shape);
    if (label.IsNull())
        return false;
    return featureStep(this, "rebuildFeature",
                       [label, newParams] { return FeatureHistoryManager::GetInstance().RebuildFeature(label, newParams); });
}

bool PythonCommandManager::rebuildFeatureById(int featureId, QVariantMap newParams)
{
    if (featureId < 1)
        return false;
    return featureStep(this, "rebuildFeatureById", [featureId, newParams] {
        return FeatureHistoryManager::GetInstance().RebuildFeature(featureId, newParams);
    });
}

bool PythonCommandManager::suppressFeatureById(int featureId)
{
    return featureId >= 1 && featureStep(this, "suppressFeatureById", [featureId] {
               return FeatureHistoryManager::GetInstance().SuppressFeature(featureId);
           });
}

bool PythonCommandManager::unsuppressFeatureById(int featureId)
{
    return featureId >= 1 && featureStep(this, "unsuppressFeatureById", [featureId] {
               return FeatureHistoryManager::GetInstance().UnsuppressFeature(featureId);
           });
}

bool PythonCommandManager::reorderFeatureById(int featureId, int newPosition)
{
    if (featureId < 1 || newPosition < 0)
        return false;
    return featureStep(this, "reorderFeatureById", [featureId, newPosition] {
        return FeatureHistoryManager::GetInstance().ReorderFeature(featureId, newPosition);
    });
}

bool PythonCommandManager::removeFeatureById(int featureId)
{
    return featureId >= 1 && featureStep(this, "removeFeatureById", [featureId] {
               return FeatureHistoryManager::GetInstance().RemoveFeature(featureId);
           });
}
