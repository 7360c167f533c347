// Shape actors: how shapes enter and leave the renderer, how the actors of a label are
// replaced after a rebuild, and the full resynchronisation with the document.

#include "SarnBasicViewer.h"

#include "DrawerOutput.h"
#include "OvraDebugSettings.h"
#include "OvraSelectionMgr.h"
#include "OvraShapeEntity.h"
#include "OvraShapeManager.h"
#include "ShapeMapEntityMgr.h"
#include "ViewerDisplayRules.h"

#include <TDF_Tool.hxx>
#include <TCollection_AsciiString.hxx>

#include <vtkMapper.h>
#include <vtkProperty.h>

#include <algorithm>
#include <unordered_set>

using ovra_viewer::DocumentShapeOf;
using ovra_viewer::ShapeOnTShape;

// Converts a label to its document entry string with TDF_Tool::Entry; this string is the key of
// LabelKeyToSolidTShapeMap and LabelKeyToEdgeTShapeMap. A null label gives an empty string, and
// callers treat an empty key as "no label".
std::string SarnBasicViewer::BuildLabelKey(const TDF_Label& label) const
{
    if (label.IsNull())
        return {};
    TCollection_AsciiString entry;
    TDF_Tool::Entry(label, entry);
    return entry.ToCString();
}

// Looks up the shape's label through ShapeLabelMgr. A shape with a null TShape returns an empty
// key without a lookup, and a shape whose label comes back null also ends with an empty key.
std::string SarnBasicViewer::BuildLabelKey(const TopoDS_Shape& shape) const
{
    if (shape.TShape().IsNull())
        return {};
    return BuildLabelKey(ShapeLabelMgr::GetInstance()->GetShapeLabel(shape));
}

void SarnBasicViewer::AddShapeToViewer_Raw(const TopoDS_Shape& shape)
{
    // The pointer overload takes a non-const shape, so a local copy is passed instead of the
    // caller's const shape.
    TopoDS_Shape copy = shape;
    AddShapeToViewer_Raw(&copy);
}

// Registers the shape with the shape manager, styles its face and edge actors, and records them in
// the TShape-keyed actor maps and the label-key maps. It then adds them to the renderer. Nothing
// happens without a manager, or when AddOccShape returns no actor.
void SarnBasicViewer::AddShapeToViewer_Raw(TopoDS_Shape* shape)
{
    if (!m_pShapeManager || !shape)
        return;
    vtkSmartPointer<vtkActor> added = m_pShapeManager->AddOccShape(*shape);
    if (!added)
        return;
    added->PickableOff();
    m_pShapeManager->SetEdgeWidth(*shape, 1.4);
    m_pShapeManager->SetEdgeVisibility(*shape, true);
    m_pShapeManager->SetOpacity(*shape, 1.0);

    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    double color[3] = {0.7, 0.2, 0.8};
    // The document colour wins. Only when the shape has none is the default RGB (0.7, 0.2, 0.8)
    // written back to the document, so later colour lookups find it.
    if (!labels->GetShapeColor(*shape, color[0], color[1], color[2]))
        labels->SetShapeColor(*shape, color[0], color[1], color[2]);
    double edgeColor[3];
    // The edge colour is always derived from the face colour, so the two stay paired.
    ovra_viewer::EdgeColorOf(color, edgeColor);
    m_pShapeManager->SetColor(*shape, color[0], color[1], color[2]);
    m_pShapeManager->SetEdgeColor(*shape, edgeColor[0], edgeColor[1], edgeColor[2]);

    const auto actors = m_pShapeManager->GetActors(*shape);
    vtkActor* face = actors.first;
    vtkActor* edge = actors.second;
    const Handle(TopoDS_TShape)& tshape = shape->TShape();
    if (face) {
        face->PickableOff();
        // The actor maps are keyed by TShape, so two shapes sharing one TShape share a single
        // entry, and the later add overwrites the earlier one.
        TopoDSShapeToActorMap[tshape] = actorCuller{actors.first, true, true};
    }
    if (edge)
        TopoDSShapeEdgeToActorMap[tshape] = actorCuller{actors.second, true, true};
    // The label-key maps let a later rebuild of the same label find the TShape, and so the actors,
    // it replaced.
    const std::string key = BuildLabelKey(*shape);
    if (!key.empty()) {
        if (face)
            LabelKeyToSolidTShapeMap[key] = tshape;
        if (edge)
            LabelKeyToEdgeTShapeMap[key] = tshape;
    }
    if (face && face->GetMapper()) {
        // Edges draw over the faces they bound.
        vtkMapper::SetResolveCoincidentTopologyToPolygonOffset();
        vtkMapper::SetResolveCoincidentTopologyPolygonOffsetParameters(1.0, 1.0);
    }
    if (edge) {
        edge->GetProperty()->SetLighting(OvraDebugSettings::GetInstance().EnableLighting());
        edge->GetProperty()->BackfaceCullingOn();
    }
    // Without a renderer the maps are still filled, but the actors are never added to a scene.
    if (m_Renderer) {
        if (face)
            m_Renderer->AddActor(face);
        if (edge)
            m_Renderer->AddActor(edge);
    }
    // Representation and edge style come from the shape's display mode. They are applied after the
    // colours set above.
    if (face)
        ovra_viewer::ApplyRepresentation(face->GetProperty(), ovra_viewer::DisplayModeOrSurface(*shape));
    if (edge) {
        ovra_viewer::ApplyEdgeDisplayStyle(*shape, edge);
        edge->SetVisibility(ovra_viewer::IsEdgeActorVisible(*shape));
    }
}

// Undoes AddShapeToViewer_Raw for one shape and renders. The actors are fetched before
// RemoveOccShape, because the manager can only report them while it still holds the shape.
void SarnBasicViewer::RemoveShapeFromViewer(TopoDS_Shape* shape)
{
    if (!m_pShapeManager || !shape)
        return;
    const auto actors = m_pShapeManager->GetActors(*shape);
    if (m_Renderer) {
        if (actors.first)
            m_Renderer->RemoveActor(actors.first);
        if (actors.second)
            m_Renderer->RemoveActor(actors.second);
    }
    const Handle(TopoDS_TShape)& tshape = shape->TShape();
    TopoDSShapeToActorMap.erase(tshape);
    TopoDSShapeEdgeToActorMap.erase(tshape);
    const std::string key = BuildLabelKey(*shape);
    if (!key.empty()) {
        for (LabelKeyMap* map : {&LabelKeyToSolidTShapeMap, &LabelKeyToEdgeTShapeMap}) {
            auto it = map->find(key);
            // A label entry is erased only if it still points at this TShape, so a newer shape
            // already registered under the same label stays linked.
            if (it != map->end() && it->second == tshape)
                map->erase(it);
        }
    }
    m_pShapeManager->RemoveOccShape(*shape);
    ForceRender();
}

// The vector is taken by value, so each element can be passed as the non-const pointer
// RemoveShapeFromViewer expects.
void SarnBasicViewer::RemoveShapeVectorFromViewer(std::vector<TopoDS_Shape> shapes)
{
    for (TopoDS_Shape& shape : shapes)
        RemoveShapeFromViewer(&shape);
}

// Takes the TShape's face and edge actors out of the renderer and out of the actor maps. It leaves
// the shape manager and the label-key maps alone, and an entry with a null actor stays in its map.
void SarnBasicViewer::DropActorEntries(const Handle(TopoDS_TShape)& tshape)
{
    for (ShapeActorMap* map : {&TopoDSShapeToActorMap, &TopoDSShapeEdgeToActorMap}) {
        auto it = map->find(tshape);
        if (it == map->end() || !it->second.actor)
            continue;
        if (m_Renderer)
            m_Renderer->RemoveActor(it->second.actor);
        map->erase(it);
    }
}

// Callers drop the old actor entries first; this method only retires the old shape in the manager
// and moves its document entity to the new shape. Only then does it build the new actors, so the
// entity map points at the new TShape when they are created.
void SarnBasicViewer::ReplaceShape(const Handle(TopoDS_TShape)& oldTShape, const TopoDS_Shape& shape, const double* oldColor)
{
    if (!oldTShape.IsNull()) {
        // The manager is keyed by shapes, so a shape is rebuilt from the old TShape in order to
        // remove it.
        const TopoDS_Shape oldShape = ShapeOnTShape(oldTShape);
        m_pShapeManager->RemoveOccShape(oldShape);
        // The document entity follows the rebuilt shape.
        if (OvraShapeEntity* entity = ShapeMapEntityMgr::GetEntity(oldShape)) {
            ShapeMapEntityMgr::RemoveEntity(oldShape);
            entity->SetTopoDSShape(shape, true);
            ShapeMapEntityMgr::UpdateMap(shape.TShape(), entity, false);
        }
    }
    AddShapeToViewer_Raw(shape);
    // The document's colour holds; the old on-screen colour only stands in for a shape the
    // document has no colour for, and a highlight is never carried over.
    double color[3];
    // Example: an old face colour of highlight yellow is ignored. So is any old colour when the
    // document has a colour for the new shape. Otherwise the old colour replaces whatever
    // AddShapeToViewer_Raw applied.
    if (oldColor && !ovra_viewer::IsHighlightYellow(oldColor)
        && !ShapeLabelMgr::GetInstance()->GetShapeColor(shape, color[0], color[1], color[2])) {
        double edgeColor[3];
        ovra_viewer::EdgeColorOf(oldColor, edgeColor);
        m_pShapeManager->SetColor(shape, oldColor[0], oldColor[1], oldColor[2]);
        m_pShapeManager->SetEdgeColor(shape, edgeColor[0], edgeColor[1], edgeColor[2]);
    }
    ForceRender();
}

// Replaces the actors a label had with actors for its rebuilt shape. If the label has no recorded
// TShape (or no key), the shape is simply added.
void SarnBasicViewer::RefreshShapeFromLabel(const TDF_Label& label, const TopoDS_Shape& shape)
{
    if (!m_pShapeManager || label.IsNull() || shape.TShape().IsNull())
        return;
    const std::string key = BuildLabelKey(label);
    const auto solidIt = LabelKeyToSolidTShapeMap.find(key);
    const auto edgeIt = LabelKeyToEdgeTShapeMap.find(key);
    const Handle(TopoDS_TShape) oldSolid =
        solidIt != LabelKeyToSolidTShapeMap.end() ? solidIt->second : Handle(TopoDS_TShape)();
    const Handle(TopoDS_TShape) oldEdge = edgeIt != LabelKeyToEdgeTShapeMap.end() ? edgeIt->second : Handle(TopoDS_TShape)();
    if (key.empty() || (oldSolid.IsNull() && oldEdge.IsNull())) {
        AddShapeToViewer_Raw(shape);
        ForceRender();
        return;
    }

    double oldColor[3];
    bool hasOldColor = false;
    // The old colour is read only from the face actor, so a label with only an edge entry is
    // replaced without a colour to carry over.
    if (!oldSolid.IsNull()) {
        auto it = TopoDSShapeToActorMap.find(oldSolid);
        if (it != TopoDSShapeToActorMap.end() && it->second.actor) {
            it->second.actor->GetProperty()->GetColor(oldColor);
            hasOldColor = true;
        }
    }
    // The face TShape is dropped, or the edge TShape when there is no face one. The edge one is
    // dropped separately only when it is a different TShape.
    DropActorEntries(oldSolid.IsNull() ? oldEdge : oldSolid);
    if (!oldEdge.IsNull() && oldEdge != oldSolid)
        DropActorEntries(oldEdge);
    // The keys are erased before ReplaceShape, so AddShapeToViewer_Raw records them afresh for the
    // new TShape.
    LabelKeyToSolidTShapeMap.erase(key);
    LabelKeyToEdgeTShapeMap.erase(key);
    ReplaceShape(oldSolid.IsNull() ? oldEdge : oldSolid, shape, hasOldColor ? oldColor : nullptr);
}

// Finds the old TShape by comparing raw addresses in a linear scan of the face actor map only. An
// address of 0, or one with no face entry, makes this a plain add.
void SarnBasicViewer::RefreshShapeWithOldTShape(std::uint64_t oldTShapeAddress, const TopoDS_Shape& shape)
{
    if (!m_pShapeManager || shape.TShape().IsNull())
        return;
    auto it = TopoDSShapeToActorMap.end();
    if (oldTShapeAddress != 0) {
        it = std::find_if(TopoDSShapeToActorMap.begin(), TopoDSShapeToActorMap.end(), [&](const auto& item) {
            return reinterpret_cast<std::uint64_t>(item.first.get()) == oldTShapeAddress;
        });
    }
    if (it == TopoDSShapeToActorMap.end()) {
        AddShapeToViewer_Raw(shape);
        ForceRender();
        return;
    }
    // The handle is copied because DropActorEntries erases the map entry the iterator points to.
    const Handle(TopoDS_TShape) oldTShape = it->first;
    double oldColor[3];
    const bool hasOldColor = it->second.actor != nullptr;
    if (hasOldColor)
        it->second.actor->GetProperty()->GetColor(oldColor);
    // Label keys are not erased here; AddShapeToViewer_Raw overwrites them when the new shape
    // resolves to the same key.
    DropActorEntries(oldTShape);
    ReplaceShape(oldTShape, shape, hasOldColor ? oldColor : nullptr);
}

void SarnBasicViewer::RefreshShapeWithOldTShape(const TopoDS_Shape& oldShape, const TopoDS_Shape& newShape)
{
    // A null TShape becomes address 0, which the overload treats as "no old shape".
    const std::uint64_t address =
        oldShape.TShape().IsNull() ? 0 : reinterpret_cast<std::uint64_t>(oldShape.TShape().get());
    RefreshShapeWithOldTShape(address, newShape);
}

// A full scan of both label-key maps, since they are keyed by label and not by TShape. Every key
// pointing at the TShape is removed.
void SarnBasicViewer::EraseLabelKeysOfTShape(const Handle(TopoDS_TShape)& tshape)
{
    for (LabelKeyMap* map : {&LabelKeyToSolidTShapeMap, &LabelKeyToEdgeTShapeMap}) {
        for (auto it = map->begin(); it != map->end();) {
            if (it->second == tshape)
                it = map->erase(it);
            else
                ++it;
        }
    }
}

// Removes every actor entry whose TShape fails keep. The face map is processed first, then the
// edge map. For each dropped TShape the renderer, the shape manager and the label-key maps are
// cleared as well.
void SarnBasicViewer::DropShapeActorsUnless(const std::function<bool(const Handle(TopoDS_TShape)&)>& keep)
{
    for (ShapeActorMap* map : {&TopoDSShapeToActorMap, &TopoDSShapeEdgeToActorMap}) {
        const bool edgePass = map == &TopoDSShapeEdgeToActorMap;
        for (auto it = map->begin(); it != map->end();) {
            // The handle is copied before erase invalidates the iterator.
            const Handle(TopoDS_TShape) tshape = it->first;
            if (keep(tshape)) {
                ++it;
                continue;
            }
            if (m_Renderer && it->second.actor)
                m_Renderer->RemoveActor(it->second.actor);
            // The face pass already told the manager about a TShape with both actors.
            if (m_pShapeManager && (!edgePass || TopoDSShapeToActorMap.count(tshape) == 0))
                m_pShapeManager->RemoveOccShape(ShapeOnTShape(tshape));
            EraseLabelKeysOfTShape(tshape);
            it = map->erase(it);
        }
    }
}

void SarnBasicViewer::PruneNullShapeActorMappings()
{
    // Keeps only TShapes for which DocumentShapeOf still finds a non-null document shape.
    DropShapeActorsUnless(
        [](const Handle(TopoDS_TShape)& tshape) { return !DocumentShapeOf(tshape).IsNull(); });
}

// Resynchronises the viewer with the document in four steps. It drops actors whose TShape is not
// visible in the document, drops label keys whose label is gone or hidden, and adds or rebuilds
// each visible shape. Finally it reapplies attributes and renders once.
void SarnBasicViewer::m_Slot_RefreshAllActor()
{
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    std::vector<TopoDS_Shape> shapes = ShapeLabelMgr::GetAllShapes();
    const std::vector<TDF_Label> allLabels = labels->GetAllShapeLabes();

    std::unordered_set<std::string> allKeys;
    std::unordered_set<std::string> visibleKeys;
    // Raw pointers serve only as identity keys for lookups during this call; they are never
    // dereferenced.
    std::unordered_set<const TopoDS_TShape*> visibleTShapes;
    allKeys.reserve(allLabels.size());
    visibleKeys.reserve(allLabels.size());
    visibleTShapes.reserve(allLabels.size() + shapes.size());
    for (const TDF_Label& label : allLabels) {
        const std::string key = BuildLabelKey(label);
        if (key.empty())
            continue;
        allKeys.insert(key);
        const TopoDS_Shape shape = labels->GetShapeByLabel(label);
        if (!shape.IsNull() && labels->GetShapeVisibilty(shape)) {
            visibleKeys.insert(key);
            visibleTShapes.insert(shape.TShape().get());
        }
    }

    // One render at the end, whatever the passes below ask for.
    const bool renderImmediate = m_bRenderImmediate;
    // The flag is restored just before the final ForceRender.
    m_bRenderImmediate = false;

    DropShapeActorsUnless(
        [&visibleTShapes](const Handle(TopoDS_TShape)& tshape) { return visibleTShapes.count(tshape.get()) != 0; });

    const std::pair<LabelKeyMap*, ShapeActorMap*> keyPasses[] = {
        {&LabelKeyToSolidTShapeMap, &TopoDSShapeToActorMap}, {&LabelKeyToEdgeTShapeMap, &TopoDSShapeEdgeToActorMap}};
    for (const auto& pass : keyPasses) {
        for (auto it = pass.first->begin(); it != pass.first->end();) {
            // An entry survives only if its label still exists and its shape is visible. Any other
            // entry loses its actor too; the shape manager is not told here.
            if (visibleKeys.count(it->first) != 0 && allKeys.count(it->first) != 0) {
                ++it;
                continue;
            }
            auto actorIt = pass.second->find(it->second);
            if (actorIt != pass.second->end()) {
                if (m_Renderer && actorIt->second.actor)
                    m_Renderer->RemoveActor(actorIt->second.actor);
                pass.second->erase(actorIt);
            }
            it = pass.first->erase(it);
        }
    }

    for (const TopoDS_Shape& shape : shapes) {
        if (shape.IsNull() || !labels->GetShapeVisibilty(shape))
            continue;
        const TDF_Label label = labels->GetShapeLabel(shape);
        const std::string key = BuildLabelKey(label);
        if (!key.empty()) {
            const auto solidIt = LabelKeyToSolidTShapeMap.find(key);
            const auto edgeIt = LabelKeyToEdgeTShapeMap.find(key);
            // The label now resolves to a different TShape, so it takes the rebuild path, which
            // carries the old colour over.
            if ((solidIt != LabelKeyToSolidTShapeMap.end() && solidIt->second != shape.TShape())
                || (edgeIt != LabelKeyToEdgeTShapeMap.end() && edgeIt->second != shape.TShape())) {
                RefreshShapeFromLabel(label, shape);
                continue;
            }
            // The label already has a face actor for this TShape, so adding it again would create
            // a second actor for the same shape.
            if (solidIt != LabelKeyToSolidTShapeMap.end() && TopoDSShapeToActorMap.count(solidIt->second) != 0)
                continue;
        }
        AddShapeToViewer_Raw(shape);
    }

    // UpdateShapeStatus receives every document shape, but only those with actor entries are
    // touched.
    UpdateShapeStatus(shapes);
    m_bRenderImmediate = renderImmediate;
    ForceRender();
}

void SarnBasicViewer::m_Slot_RefreshSelectedActor()
{
    // A function-local static, so the count is shared by all viewers and never reset.
    static int calls = 0;
    ++calls;
    DrawerOutput::GetInstance()->DumpMessage(
        5, "%s", ("m_Slot_RefreshSelectedActor    count = " + std::to_string(calls)).c_str());
    std::vector<TopoDS_Shape> selected = OvraSelectionMgr::GetInstance()->GetshapeListNoptr();
    UpdateShapeStatus(selected);
    ForceRender();
}
