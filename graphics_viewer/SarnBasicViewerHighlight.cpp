// Highlighting the selection: a selected body turns its face actor yellow (its pickable flag
// marks it highlighted), a selected edge or face gets an extra actor; un-highlighting gives
// every face actor its document colour back.

#include "SarnBasicViewer.h"

#include "DrawerOutput.h"
#include "OvraOccEdgeFaceToVtk.h"
#include "OvraSelectionMgr.h"
#include "OvraShapeManager.h"
#include "ViewerDisplayRules.h"

#include <Standard_Failure.hxx>
#include <Standard_TypeMismatch.hxx>
#include <TopoDS.hxx>

#include <vtkProperty.h>

#include <set>

namespace {

// Sends the text as a level-2 message through DrawerOutput. It goes through a "%s" format, so any
// percent sign in it is printed as it is.
void Warn(const char* text)
{
    DrawerOutput::GetInstance()->DumpMessage(2, "%s", text);
}

// An actor whose document colour cannot be read stays drawn, only never left yellow.
void ReleaseHighlightWithoutColor(vtkActor* actor)
{
    // Clearing the pickable flag is what marks the actor as no longer highlighted. The colour
    // changes only when it still reads as highlight yellow, and then it becomes grey (0.8, 0.8,
    // 0.8).
    actor->PickableOff();
    double current[3];
    actor->GetProperty()->GetColor(current);
    if (ovra_viewer::IsHighlightYellow(current))
        actor->GetProperty()->SetColor(0.8, 0.8, 0.8);
}

} // namespace

// Looks the shape up by its TShape first. On a miss it goes through the label key to the solid
// TShape recorded for that label. The map's end comes back when either step finds nothing.
SarnBasicViewer::ShapeActorMap::iterator SarnBasicViewer::FindFaceEntry(const TopoDS_Shape& shape)
{
    auto it = TopoDSShapeToActorMap.find(shape.TShape());
    if (it != TopoDSShapeToActorMap.end())
        return it;
    // A shape rebuilt since its actor was made still sits at the same label.
    const std::string key = BuildLabelKey(shape);
    // An empty key means the shape has no label to go by, so the fallback stops here.
    if (key.empty())
        return TopoDSShapeToActorMap.end();
    auto keyIt = LabelKeyToSolidTShapeMap.find(key);
    if (keyIt == LabelKeyToSolidTShapeMap.end())
        return TopoDSShapeToActorMap.end();
    return TopoDSShapeToActorMap.find(keyIt->second);
}

// Marks a body highlighted with a yellow colour plus the pickable flag, which ProcessPickedResults
// and UnHighlightSolidShape read as the highlight state. A shape without a face entry only logs a
// warning, and the render happens either way.
void SarnBasicViewer::HighlightSolidShape(const TopoDS_Shape& shape)
{
    auto it = FindFaceEntry(shape);
    if (it != TopoDSShapeToActorMap.end()) {
        if (vtkActor* actor = it->second.actor) {
            actor->GetProperty()->SetColor(1.0, 1.0, 0.0);
            actor->PickableOn();
        }
    } else {
        Warn("HighlightSolidShape: Shape not found in map!");
    }
    ForceRender();
}

void SarnBasicViewer::UnHighlightSolidShape(const TopoDS_Shape& shape)
{
    auto it = FindFaceEntry(shape);
    // Acts only on an actor whose pickable flag is on, so un-highlighting a body that was never
    // highlighted leaves its colour alone.
    if (it != TopoDSShapeToActorMap.end() && it->second.actor && it->second.actor->GetPickable()) {
        vtkActor* actor = it->second.actor;
        double color[3];
        // With the document colour the actor gets its exact colour back. Without it the flag is
        // still cleared, and a face that is still yellow falls back to grey.
        if (ShapeLabelMgr::GetInstance()->GetShapeColor(shape, color[0], color[1], color[2])) {
            actor->PickableOff();
            actor->GetProperty()->SetColor(color);
        } else {
            ReleaseHighlightWithoutColor(actor);
        }
    }
    ForceRender();
}

// Takes an actor instead of a shape and only removes it from the renderer. No map entry is dropped
// here.
void SarnBasicViewer::UnHighlightSolidShape(vtkSmartPointer<vtkActor> actor)
{
    if (m_Renderer)
        m_Renderer->RemoveActor(actor);
    ForceRender();
}

// An edge that already has an overlay, keyed by its TShape, is skipped, so selecting it twice
// still gives one overlay. The overlay is a separate thick yellow line actor. It is added without
// a render, and HighlightSolidShapeGroup renders once at the end of its batch.
void SarnBasicViewer::HighlightEdgeShape(TopoDS_Edge& edge)
{
    if (TopoDSEdgeToHighlightActorMap.count(edge.TShape()) != 0)
        return;
    vtkSmartPointer<vtkActor> actor = OvraOccEdgeFaceToVtk::TopoDS_EdgeToVTKActor(edge, 0.1);
    if (!actor)
        return;
    actor->GetProperty()->SetColor(1.0, 1.0, 0.0);
    actor->GetProperty()->SetLineWidth(3.0f);
    TopoDSEdgeToHighlightActorMap.emplace(edge.TShape(), actor);
    if (m_Renderer)
        m_Renderer->AddActor(actor);
}

// Works like HighlightEdgeShape but for faces: one overlay per face TShape, coloured orange-red
// (1.0, 0.2, 0.0) with line width 2, and no render here.
void SarnBasicViewer::HighlightFaceShape(const TopoDS_Face& face)
{
    if (TopoDSFaceToHighlightActorMap.count(face.TShape()) != 0)
        return;
    vtkSmartPointer<vtkActor> actor = OvraOccEdgeFaceToVtk::TopoDS_FaceToVTKActor(face, 0.1);
    if (!actor)
        return;
    actor->GetProperty()->SetColor(1.0, 0.2, 0.0);
    actor->GetProperty()->SetLineWidth(2.0f);
    TopoDSFaceToHighlightActorMap.emplace(face.TShape(), actor);
    if (m_Renderer)
        m_Renderer->AddActor(actor);
}

// Builds a second, slightly transparent yellow actor for the face through the shape manager and
// records it in the surface map. A missing shape manager, or a face that already has a surface
// actor, leaves everything as it is.
void SarnBasicViewer::HighlightSurface(const TopoDS_Face& face)
{
    if (face.IsNull()) {
        Warn("HighlightSurface: inputShape is null!");
        return;
    }
    if (!m_pShapeManager || TopoDSFaceToSurfaceActorMap.count(face.TShape()) != 0)
        return;
    vtkSmartPointer<vtkActor> actor = m_pShapeManager->AddOccShape(face);
    if (!actor)
        return;
    actor->GetProperty()->SetColor(1.0, 1.0, 0.0);
    actor->GetProperty()->SetOpacity(0.9);
    TopoDSFaceToSurfaceActorMap.emplace(face.TShape(), actor);
    if (m_Renderer)
        m_Renderer->AddActor(actor);
    ForceRender();
}

void SarnBasicViewer::UnHighlightSurface(vtkSmartPointer<vtkActor> actor)
{
    if (m_Renderer)
        m_Renderer->RemoveActor(actor);
    ForceRender();
}

void SarnBasicViewer::UnHighlightSurface(const TopoDS_Shape&) {}

// Toggles the highlight under a pick. At body level the toggle follows the actor's pickable flag;
// at face level it follows whether the face already has a surface actor. Other picking levels do
// nothing.
void SarnBasicViewer::ProcessPickedResults(const PickResultsOutput* result)
{
    if (!result)
        return;
    if (result->pickedLevel == PickingLevel::Solid) {
        if (result->shape.IsNull())
            return;
        // The actor of this very shape: a stale pick of a rebuilt shape toggles nothing.
        const auto it = TopoDSShapeToActorMap.find(result->shape.TShape());
        if (it == TopoDSShapeToActorMap.end() || !it->second.actor)
            return;
        // The pickable flag is the highlight state, so picking the same body a second time
        // un-highlights it.
        if (it->second.actor->GetPickable())
            UnHighlightSolidShape(result->shape);
        else
            HighlightSolidShape(result->shape);
        return;
    }
    if (result->pickedLevel == PickingLevel::Face) {
        // Anything but a face is a caller's mistake, raised as the cast raises it.
        if (!result->subShape.IsNull() && result->subShape.ShapeType() != TopAbs_FACE)
            throw Standard_TypeMismatch("TopoDS::Face");
        const TopoDS_Face& face = TopoDS::Face(result->subShape);
        // A null face maps to end and so falls through to HighlightSurface, which warns about it.
        const auto it = face.IsNull() ? TopoDSFaceToSurfaceActorMap.end() : TopoDSFaceToSurfaceActorMap.find(face.TShape());
        if (it != TopoDSFaceToSurfaceActorMap.end()) {
            // Off again; the face stays selected.
            if (m_Renderer)
                m_Renderer->RemoveActor(it->second);
            ForceRender();
            TopoDSFaceToSurfaceActorMap.erase(it);
            return;
        }
        HighlightSurface(face);
        // The selection list grows only here, when a face's surface actor has just been made.
        OvraSelectionMgr::GetInstance()->AddToSelectionList(result->subShape);
    }
}

// Highlights a batch according to the selection level: 3 means bodies, 1 edges and 2 faces, the
// values the menu slots set. Immediate rendering is off for the batch and back on afterwards, with
// a single ForceRender when the batch succeeds.
void SarnBasicViewer::HighlightSolidShapeGroup(std::vector<TopoDS_Shape>& shapes)
{
    m_bRenderImmediate = false;
    try {
        if (m_SelectionLevel == 3) {
            for (const TopoDS_Shape& shape : shapes)
                HighlightSolidShape(shape);
        } else if (m_SelectionLevel == 1 || m_SelectionLevel == 2) {
            const TopAbs_ShapeEnum expected = m_SelectionLevel == 1 ? TopAbs_EDGE : TopAbs_FACE;
            // Shapes repeated by TShape are skipped, so each edge or face is handled once per
            // call.
            std::set<const TopoDS_TShape*> seen;
            for (const TopoDS_Shape& shape : shapes) {
                if (shape.IsNull())
                    continue;
                // A shape of the wrong type stops the whole batch through the catch below. Shapes
                // handled before it stay highlighted.
                if (shape.ShapeType() != expected)
                    throw Standard_TypeMismatch(m_SelectionLevel == 1 ? "TopoDS::Edge" : "TopoDS::Face");
                if (!seen.insert(shape.TShape().get()).second)
                    continue;
                if (m_SelectionLevel == 1) {
                    TopoDS_Edge edge = TopoDS::Edge(shape);
                    HighlightEdgeShape(edge);
                } else {
                    HighlightFaceShape(TopoDS::Face(shape));
                }
            }
        }
        m_bRenderImmediate = true;
        ForceRender();
    } catch (const Standard_Failure&) {
        Warn("HighlightSolidShapeGroup: unexpected exception");
        m_bRenderImmediate = true;
    }
}

// Every body actor gets its pickable flag cleared and its document colour back, with grey as the
// fallback when the shape or its colour cannot be found. Then every overlay in the three highlight
// maps is removed from the renderer. Each map is emptied even when there is no renderer.
void SarnBasicViewer::UnHighlightAllShape()
{
    PruneNullShapeActorMappings();
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    for (auto& item : TopoDSShapeToActorMap) {
        vtkActor* actor = item.second.actor;
        if (!actor)
            continue;
        const TopoDS_Shape shape = ovra_viewer::DocumentShapeOf(item.first);
        // The flag is cleared before the colour checks, so every actor leaves this loop
        // un-highlighted whichever branch follows.
        actor->PickableOff();
        if (shape.IsNull()) {
            Warn("unexptcted null shape");
            ReleaseHighlightWithoutColor(actor);
            continue;
        }
        double color[3];
        if (labels->GetShapeColor(shape, color[0], color[1], color[2])) {
            actor->GetProperty()->SetColor(color);
        } else {
            Warn("unexptcted actor color restore failed");
            ReleaseHighlightWithoutColor(actor);
        }
    }
    for (HighlightActorMap* map :
        {&TopoDSFaceToSurfaceActorMap, &TopoDSFaceToHighlightActorMap, &TopoDSEdgeToHighlightActorMap}) {
        if (m_Renderer) {
            for (const auto& item : *map)
                m_Renderer->RemoveActor(item.second);
        }
        map->clear();
    }
    ForceRender();
}
