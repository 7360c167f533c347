// Keeping the entity document, the entity map, the viewer, the feature history and the
// trees in step with the XCAF document after a command changed it, and reloading them all
// after a project was opened.

#include "SarnTopGUIManager.h"

#include "CommandMessages.h"
#include "CoreDocument.h"
#include "FeatureHistoryManager.h"
#include "OvraCADEditorWidget.h"
#include "OvraFaceTriangulationPicker.h"
#include "OvraFeatureTreeMgr.h"
#include "OvraShapeEntity.h"
#include "OvraShapeOctree.h"
#include "SarnBasicViewer.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"
#include "ShapeMapEntityMgr.h"

namespace {

// A label with a shape and no recorded feature gets a plain one.
void EnsureShapeFeatureRecorded(const TDF_Label& label, const TopoDS_Shape& shape)
{
    FeatureHistoryManager& history = FeatureHistoryManager::GetInstance();
    if (label.IsNull() || shape.IsNull() || history.GetFeatureByLabel(label))
        return;
    history.AddFeature(ShapeTypeName(shape), PlainFeatureName(label, shape), label, {});
    if (OvraFeatureTreeMgr* tree = SarnTopGUIManager::GetInstance()->GetFeatureTreeMgr())
        tree->Refresh();
}

constexpr int kNoKey = -1;

// The key under which the entity document files the entity, or kNoKey.
int FiledKeyOf(const OvraShapeEntity* entity)
{
    if (!entity)
        return kNoKey;
    for (const auto& entry : CoreDocument::GetInstance()->GetEntities()) {
        if (entry.second.get() == entity)
            return entry.first;
    }
    return kNoKey;
}

} // namespace

SarnBasicViewer* SarnTopGUIManager::DisplayViewer()
{
    return GetGeometryViewer();
}

void SarnTopGUIManager::RegisterEntity(TDF_Label label, const TopoDS_Shape& shape)
{
    auto* entity = new OvraShapeEntity(label);
    entity->SetTopoDSShape(shape, true);
    ShapeDocViewerTool::AddEntityShapeNoOCCDoc(CoreDocument::GetInstance(), DisplayViewer(), entity, true, true);
}

void SarnTopGUIManager::AddShapeToDoc(TDF_Label label)
{
    if (label.IsNull())
        return;
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    const TopoDS_Shape shape = labels->GetShapeByLabel(label);
    RegisterEntity(labels->GetShapeLabel(shape), shape);
    m_slot_UpdateGeometryTree();
    EnsureShapeFeatureRecorded(label, shape);
}

void SarnTopGUIManager::AddShapeToDoc(TopoDS_Shape shape)
{
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    if (doc.IsNull() || shape.IsNull())
        return;
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    TDF_Label label = labels->GetShapeLabel(shape);
    if (label.IsNull()) {
        labels->AddNewShapeToDoc(doc, shape);
        label = labels->GetShapeLabel(shape);
        if (label.IsNull())
            return;
    }
    RegisterEntity(label, shape);
    UpdateGeometryTreeAndViewer();
    EnsureShapeFeatureRecorded(label, shape);
}

void SarnTopGUIManager::AddShapesToDoc(std::vector<TopoDS_Shape> shapes)
{
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    for (const TopoDS_Shape& shape : shapes) {
        const TDF_Label label = labels->GetShapeLabel(shape);
        RegisterEntity(label, shape);
        EnsureShapeFeatureRecorded(label, shape);
    }
    m_slot_UpdateGeometryTree();
}

void SarnTopGUIManager::RemoveShapeFromDoc(TopoDS_Shape shape, bool removeFeatures)
{
    if (SarnBasicViewer* viewer = DisplayViewer())
        viewer->RemoveShapeFromViewer(&shape);
    ShapeMapEntityMgr::RemoveEntity(shape);
    CoreDocument::GetInstance()->RemoveShapeByTopoDS(shape);
    const TDF_Label label = ShapeLabelMgr::GetInstance()->GetShapeLabel(shape);
    if (removeFeatures && !label.IsNull() && FeatureHistoryManager::GetInstance().RemoveFeaturesByLabel(label)) {
        if (m_pFeatureTreeMgr)
            m_pFeatureTreeMgr->Refresh();
    }
}

void SarnTopGUIManager::UpdateShapeToDoc(TopoDS_Shape oldShape, TopoDS_Shape newShape)
{
    UpdateShapeToDocNoUpdateTree(oldShape, newShape);
}

void SarnTopGUIManager::UpdateShapeToDocNoUpdateTree(TopoDS_Shape oldShape, TopoDS_Shape newShape)
{
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    const OvraShapeEntity* oldEntity = ShapeMapEntityMgr::GetEntity(oldShape);
    const bool hadEntity = oldEntity != nullptr;
    // An entity reads its shape from its label: once the label holds the new shape, the
    // removal by shape below no longer finds the old entity. Its key finds it.
    const int oldKey = FiledKeyOf(oldEntity);
    const TDF_Label label = labels->GetShapeLabel(oldShape);
    if (!label.IsNull())
        labels->ConnectShapeAndLable(newShape, label);
    // The old entity dies with the old shape's removal; a fresh one, filed in the entity
    // document, takes the new shape, so nothing is left pointing at a destroyed entity.
    RemoveShapeFromDoc(oldShape, false);
    if (oldKey != kNoKey)
        CoreDocument::GetInstance()->RemoveShape(oldKey);
    if (hadEntity) {
        TDF_Label newLabel = labels->GetShapeLabel(newShape);
        auto* entity = new OvraShapeEntity(newLabel);
        entity->SetTopoDSShape(newShape, false);
        ShapeDocViewerTool::AddEntityShapeNoOCCDoc(CoreDocument::GetInstance(), DisplayViewer(), entity, false,
                                                   true);
        return;
    }
    const TDF_Label newLabel = labels->GetShapeLabel(newShape);
    if (!newLabel.IsNull())
        AddShapeToDoc(newLabel);
}

void SarnTopGUIManager::LoadShapeToDocAndViewer()
{
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    const std::vector<TDF_Label> all = labels->GetAllShapeLabes();
    FeatureHistoryManager::GetInstance().RebuildFromLabels(all);
    std::vector<TopoDS_Shape> shapes;
    for (const TDF_Label& label : all) {
        const TopoDS_Shape shape = labels->GetShapeByLabel(label);
        if (shape.IsNull())
            continue;
        shapes.push_back(shape);
        RegisterEntity(label, shape);
    }
    using ovra_commands::Dump;
    using ovra_commands::Tr;
    Dump(0, Tr("SarnTopGUIManager", "Start build OCtree"));
    OvraShapeOctreeManager::GetInstance().ClearShapes();
    OvraShapeOctreeManager::GetInstance().AddShapes(shapes);
    Dump(0, Tr("SarnTopGUIManager", "Finish build OCtree"));
    Dump(0, Tr("SarnTopGUIManager", "Start build KDTree"));
    OvraFaceTriangulationPicker::GetInstance()->Initialize(shapes);
    Dump(0, Tr("SarnTopGUIManager", "Finish build KDTree"));
    if (m_pFeatureTreeMgr)
        m_pFeatureTreeMgr->Refresh();
}

void SarnTopGUIManager::RefreshDEDOzadadAfterOpenProject()
{
    // With a CAD area the editor and its viewer are made anew (the old viewer's actors and
    // connections go with it); a window-less manager reloads its registered viewer in place.
    const bool rebuild = m_pCADEditor || CentralArea();
    if (rebuild)
        ReCreateCenterDEDOzadad();
    SarnBasicViewer* viewer = GetGeometryViewer();
    if (viewer) {
        // The per-shape renders of the reload draw nothing; one render at the end.
        viewer->SetRenderImmediate(false);
        // In place: the previous document's actors go first.
        if (!rebuild)
            viewer->m_Slot_RefreshAllActor();
    }
    LoadShapeToDocAndViewer();
    if (rebuild)
        SetupViewerConnector();
    if (viewer) {
        viewer->ResetViewerCamera();
        viewer->ShowAxisAndGrid();
        viewer->ForceRenderLastTime();
        viewer->SetRenderImmediate(true);
    }
    GetInstance()->m_slot_UpdateGeometryTree();
}
