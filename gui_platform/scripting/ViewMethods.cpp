// The view, viewer-batch, selection and visibility slots of the scripting object. None of them
// runs a named command or touches the object's history; the visibility slots are one undo step
// of the application's command manager.

#include "PythonCommandManager.h"

#include "AttributeCommands.h"
#include "OvraSelectionMgr.h"
#include "SarnTopGUIManager.h"
#include "ScriptingDispatch.h"
#include "ScriptingResultMaps.h"
#include "ShapeLabelMgr.h"
#include "ShapeVisibilityChanges.h"

#include <QDebug>

// The preset text goes through unchanged; applyViewPreset trims and upper-cases it, so "iso" works
// as well as "ISO", and it gives false for an unknown name or when no viewer exists. The
// fixed-name slots below only pick a preset; "RESETCAMERA" fits the camera to the model and
// renders.
bool PythonCommandManager::setView(QString preset) { return ScriptingDispatch::applyViewPreset(preset); }
bool PythonCommandManager::setISOView() { return setView(QStringLiteral("ISO")); }
bool PythonCommandManager::setXYView() { return setView(QStringLiteral("XY")); }
bool PythonCommandManager::setXZView() { return setView(QStringLiteral("XZ")); }
bool PythonCommandManager::setYXView() { return setView(QStringLiteral("YX")); }
bool PythonCommandManager::setZXView() { return setView(QStringLiteral("ZX")); }
bool PythonCommandManager::setZYView() { return setView(QStringLiteral("ZY")); }
bool PythonCommandManager::resetCameraView() { return setView(QStringLiteral("RESETCAMERA")); }

// Reports true whatever the GUI manager does, so a script cannot tell from the result whether
// batching took effect.
bool PythonCommandManager::beginDeferredViewerBatch()
{
    SarnTopGUIManager::GetInstance()->BeginDeferredViewerBatch();
    return true;
}

bool PythonCommandManager::endDeferredViewerBatch()
{
    SarnTopGUIManager::GetInstance()->EndDeferredViewerBatch(true);
    return true;
}

// Shapes whose label yields an empty name are dropped, so the list can be shorter than the
// selection: three selected shapes with one unnamed give two names, in selection order.
QStringList PythonCommandManager::getSelectedShapeNames() const
{
    QStringList names;
    const std::vector<TopoDS_Shape> selected = OvraSelectionMgr::GetInstance()->GetshapeListNoptr();
    for (const TopoDS_Shape& shape : selected) {
        const std::string name = ShapeLabelMgr::GetInstance()->GetShapeName(&shape);
        if (!name.empty())
            names.append(QString::fromStdString(name));
    }
    return names;
}

bool PythonCommandManager::clearSelection()
{
    // The selection-changed slot is called right after clearing so that the GUI reflects the empty
    // selection; the result is always true.
    OvraSelectionMgr::GetInstance()->ClearSelList();
    SarnTopGUIManager::GetInstance()->m_Slot_SelectionChanged();
    return true;
}

// Every name is resolved before anything changes, so a missing one leaves the selection as it
// was.
bool PythonCommandManager::selectShapeNames(QStringList names, bool replace)
{
    std::vector<TopoDS_Shape> shapes;
    for (const QString& name : names) {
        const TopoDS_Shape shape = getShapeByName(name.trimmed());
        if (shape.IsNull()) {
            qDebug() << "[PyCmd] selectShapeNames: shape not found" << name;
            return false;
        }
        shapes.push_back(shape);
    }
    OvraSelectionMgr* selection = OvraSelectionMgr::GetInstance();
    // With replace false the shapes are added to the current selection; an empty name list with
    // replace true just clears it, notifies and still returns true.
    if (replace)
        selection->ClearSelList();
    if (!shapes.empty())
        selection->AddShapesToSelectionList(shapes);
    SarnTopGUIManager::GetInstance()->m_Slot_SelectionChanged();
    return true;
}

// The change list is built from the current selection and run as one batch, so the whole hide or
// show is a single undo step.
bool PythonCommandManager::hideSelectedShapes() { return executeBatchVisibilityChange(BuildSelectionVisibilityChanges(false)); }

bool PythonCommandManager::showSelectedShapes() { return executeBatchVisibilityChange(BuildSelectionVisibilityChanges(true)); }

bool PythonCommandManager::showOnlySelectedShapes()
{
    // An empty selection returns false before any change list is built, so nothing is shown or
    // hidden.
    if (OvraSelectionMgr::GetInstance()->GetshapeListNoptr().empty())
        return false;
    return executeBatchVisibilityChange(BuildShowOnlySelectionVisibilityChanges());
}

bool PythonCommandManager::showAllShapes() { return executeBatchVisibilityChange(BuildShowAllVisibilityChanges()); }
