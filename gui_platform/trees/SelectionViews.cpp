/*
 * Pushes the selection store's current contents out to the viewer highlight, the geometry and
 * assembly trees, the property grid and the status bar. Each view is skipped if it does not exist.
 */
#include "SelectionViews.h"

#include "GeometryTool.h"
#include "OvraAssemblyTreeMgr.h"
#include "OvraGeometryTreeMgr.h"
#include "OvraPropertyGrid.h"
#include "OvraSelectionMgr.h"
#include "SarnTopGUIManager.h"

#include <QCoreApplication>

void RefreshSelectionViews()
{
    // The selection is read once up front, so every view works from the same list and count.
    const std::vector<TopoDS_Shape> selection = OvraSelectionMgr::GetInstance()->GetshapeListNoptr();
    const std::size_t count = selection.size();
    SarnTopGUIManager* manager = SarnTopGUIManager::GetInstance();
    if (!manager)
        return;
    if (manager->GetGeometryViewer())
        manager->HighlightSelectionInViewer();
    if (OvraGeometryTreeMgr* geometry = manager->GetGeometryTreeWidgetMgr())
        geometry->SyncSelectionFromViewer();
    OvraAssemblyTreeMgr* assembly = manager->GetAssemblyTreeWidgetMgr();
    if (assembly)
        assembly->SyncSelectionFromViewer();
    OvraPropertyGrid* grid = manager->GetObjectPrpertyWidget();
    if (!grid)
        return;
    if (count == 1) {
        // Only a whole body has properties to show; a face or an edge leaves the panels alone.
        if (!OvraOCCShapeType::IsTopShape(selection.front()))
            return;
        grid->setObject(selection.front());
    } else if (count == 0) {
        // An empty selection clears the grid; two or more shapes leave it as it was.
        grid->clear();
    }
    QString text = QCoreApplication::translate("SelectionViews", "%1 selected shapes").arg(count);
    // A non-empty assembly summary replaces the plain count.
    if (assembly && !assembly->GetSelectionSummary().isEmpty())
        text = assembly->GetSelectionSummary();
    manager->m_Slot_SetStatusBar_Right(text);
}
