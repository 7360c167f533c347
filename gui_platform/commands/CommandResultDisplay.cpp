// How a command's result reaches the screen: entity, viewer, feature history and trees.

#include "CoreDocument.h"

#include "FeatureHistoryManager.h"
#include "OvraFeatureTreeMgr.h"
#include "OvraShapeEntity.h"
#include "SarnBasicViewer.h"
#include "SarnTopGUIManager.h"
#include "ShapeLabelMgr.h"
#include "ShapeMapEntityMgr.h"

#include <TopAbs_ShapeEnum.hxx>

// A null shape is answered before ShapeType is asked; compounds and compsolids fall to the default
// "Shape".
const char* ShapeTypeName(const TopoDS_Shape& shape)
{
    if (shape.IsNull())
        return "Shape";
    switch (shape.ShapeType()) {
    case TopAbs_SOLID:
        return "Solid";
    case TopAbs_SHELL:
        return "Shell";
    case TopAbs_FACE:
        return "Face";
    case TopAbs_WIRE:
        return "Wire";
    case TopAbs_EDGE:
        return "Edge";
    case TopAbs_VERTEX:
        return "Vertex";
    default:
        return "Shape";
    }
}

std::string PlainFeatureName(const TDF_Label& label, const TopoDS_Shape& shape)
{
    std::string name = ShapeLabelMgr::GetInstance()->GetShapeName(&shape);
    // For example, an unnamed shape on a label with tag 7 becomes "Shape7".
    if (name.empty())
        name = "Shape" + std::to_string(label.Tag());
    return name;
}

void AddLabelShapeToViewerAndHistory(TDF_Label label, bool refresh)
{
    SarnTopGUIManager* manager = SarnTopGUIManager::GetInstance();
    const TopoDS_Shape shape = ShapeLabelMgr::GetInstance()->GetShapeByLabel(label);
    auto* entity = new OvraShapeEntity(label);
    entity->SetTopoDSShape(shape, true);

    // Batching holds only for a call without refresh made while the manager's deferred batch is
    // active; then the entity is registered but its shape is not added to the viewer.
    const bool batching = !refresh && manager->IsDeferredViewerBatchActive();
    ShapeDocViewerTool::AddEntityShapeNoOCCDoc(CoreDocument::GetInstance(), manager->GetGeometryViewer(), entity,
                                               refresh, !batching);

    FeatureHistoryManager& history = FeatureHistoryManager::GetInstance();
    // A feature record is added only for a label that has none yet, so showing the same result
    // again does not add a second history entry; its parameters start empty.
    if (!label.IsNull() && !history.GetFeatureByLabel(label)) {
        history.AddFeature(ShapeTypeName(shape), PlainFeatureName(label, shape), label, {});
        if (refresh) {
            if (OvraFeatureTreeMgr* tree = manager->GetFeatureTreeMgr())
                tree->Refresh();
        }
    }

    // With refresh the tree is rebuilt now; inside a batch the batch is only marked dirty so one
    // later update covers every shape; otherwise tree and viewer update together.
    if (refresh)
        manager->m_slot_UpdateGeometryTree();
    else if (batching)
        manager->MarkDeferredViewerBatchDirty();
    else
        manager->UpdateGeometryTreeAndViewer();
}

void ShowLabelShape(const TDF_Label& label)
{
    const TopoDS_Shape shape = ShapeLabelMgr::GetInstance()->GetShapeByLabel(label);
    // Nothing happens when the shape already has an entity, so repeated calls neither register nor
    // draw it twice.
    if (label.IsNull() || shape.IsNull() || ShapeMapEntityMgr::GetEntity(shape))
        return;
    TDF_Label own = label;
    auto* entity = new OvraShapeEntity(own);
    entity->SetTopoDSShape(shape, true);
    ShapeDocViewerTool::AddEntityShapeNoOCCDoc(CoreDocument::GetInstance(),
                                               SarnTopGUIManager::GetInstance()->GetGeometryViewer(), entity, true,
                                               true);
}

void RefreshGeometryTree()
{
    SarnTopGUIManager::GetInstance()->m_slot_UpdateGeometryTree();
}

void RemoveShapeFromViewerAndUpdateTree(TopoDS_Shape shape)
{
    SarnTopGUIManager* manager = SarnTopGUIManager::GetInstance();
    // Without a geometry viewer only the trees are rebuilt.
    if (SarnBasicViewer* viewer = manager->GetGeometryViewer())
        viewer->RemoveShapeFromViewer(&shape);
    manager->m_slot_UpdateGeometryTree();
}
