/*
 * Helpers for the transform tests that take a picture of the service and the document before a
 * request and compare it with one taken after. StateOf reads shape names and visibility from the
 * label manager, the selection and history size from the service's scripting object, and the
 * snapshot from a TransformCall built with an empty action and no arguments. It also reads the
 * application's undo and redo stack sizes and the document's undo count. operator== compares every
 * one of these fields, so a refused request that moves any of them makes two states unequal.
 */
#include "TransformFrameTestSupport.h"

#include "AutomationShapeStatus.h"
#include "automation/AutomationTestSupport.h"
#include "FeatureHistoryManager.h"
#include "OvraCommandManager.h"
#include "PythonCommandManager.h"
#include "PythonCommandManagerPrivate.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"
#include "TirvelAutomationService.h"
#include "transform/TransformFrame.h"

#include <algorithm>

namespace transform_test {

// Hides the input, then records a "Fuse" feature whose result label is that of `result` and whose
// only input label is that of `input`.
void Consume(const TopoDS_Shape& input, const TopoDS_Shape& result)
{
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    labels->SetShapeVisibilty(input, false);
    FeatureHistoryManager::GetInstance().AddFeature("Fuse", "U", labels->GetShapeLabel(result),
                                                    {labels->GetShapeLabel(input)});
}

QString RefOf(const TopoDS_Shape& shape)
{
    return AutomationShapes::labelEntry(ShapeLabelMgr::GetInstance()->GetShapeLabel(shape));
}

bool ServiceState::operator==(const ServiceState& other) const
{
    return shapes == other.shapes && selection == other.selection && snapshot == other.snapshot
           && scriptingHistory == other.scriptingHistory && scriptingPosition == other.scriptingPosition
           && undoStack == other.undoStack && redoStack == other.redoStack && documentUndos == other.documentUndos;
}

ServiceState StateOf(TirvelAutomationService& service)
{
    ServiceState state;
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    for (const TDF_Label& label : labels->GetAllShapeLabes()) {
        const TopoDS_Shape shape = labels->GetShapeByLabel(label);
        state.shapes.emplace_back(QString::fromStdString(labels->GetShapeNameByLabel(label)),
                                  labels->GetShapeVisibilty(shape));
    }
    PythonCommandManager* cad = automation_test::ScriptingObjectOf(service);
    state.selection = cad->getSelectedShapeNames();
    const QString noAction;
    const QVariantMap noArgs;
    // The call is built only to reach the service's visibility snapshot; its empty action and
    // arguments are never run.
    const TransformCall call(service, noAction, noArgs);
    // The snapshot calls once looked up the snapshot a single time, so a separate call to
    // visibilitySnapshot() for begin and for end walks the same container.
    for (auto entry = call.visibilitySnapshot().cbegin(); entry != call.visibilitySnapshot().cend(); ++entry)
        state.snapshot.append(entry.key() + (entry.value() ? QStringLiteral("=1") : QStringLiteral("=0")));
    // Sorting makes the comparison independent of the order the snapshot yields its entries, so
    // {"A=1","B=0"} equals a walk that met B first.
    state.snapshot.sort();
    // Only the history's length and position are kept, not its entries, so a request that replaced
    // an entry without adding one would go unseen.
    state.scriptingHistory = cad->record().m_history.size();
    state.scriptingPosition = cad->record().m_historyIndex;
    state.undoStack = OvraCommandManager::GetInstance()->GetUndoStack().size();
    state.redoStack = OvraCommandManager::GetInstance()->GetRedoStack().size();
    state.documentUndos = ShapeDocMgr::GetInstance()->GetDoc()->GetAvailableUndos();
    return state;
}

QJsonObject StatusOf(const QJsonObject& result)
{
    // QJsonValue::toObject gives an empty object for a missing or non-object value, so a result
    // without "data" or "status" gives an empty status.
    return result.value(QStringLiteral("data")).toObject().value(QStringLiteral("status")).toObject();
}

} // namespace transform_test
