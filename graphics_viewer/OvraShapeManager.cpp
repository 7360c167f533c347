/*
 * A thin layer over ShapeActorStore. Each shape-keyed call resolves the shape to a store id
 * through its TShape pointer, and each actor-keyed call goes through the face-actor lookup; the
 * call then reads or edits that entry's actors. A miss gives an id below zero, which each method
 * turns into an empty result, false or no action. Setters only change VTK properties, and
 * rendering is left to the caller.
 */
#include "OvraShapeManager.h"

#include "AnalysisColoringHelper.h"
#include "ShapeActorStore.h"

#include <vtkProperty.h>

OvraShapeManager::OvraShapeManager() : m_store(std::make_unique<ShapeActorStore>()) {}

OvraShapeManager::~OvraShapeManager() = default;

vtkSmartPointer<vtkActor> OvraShapeManager::AddOccShape(const TopoDS_Shape& shape)
{
    // A negative id means the store registered nothing, so no entry is read.
    const int id = m_store->Add(shape);
    if (id < 0)
        return nullptr;
    return m_store->Entry(id)->faceActor;
}

std::shared_ptr<OvraShapeWrapper> OvraShapeManager::Find(const TopoDS_Shape& shape) const
{
    const int id = getIdFromShape(shape);
    return id < 0 ? nullptr : m_store->Entry(id);
}

int OvraShapeManager::getIdFromShape(const TopoDS_Shape& shape) const
{
    // Only the TShape pointer is compared, so copies that differ in location or orientation
    // resolve to the same id.
    return m_store->IdOfTShape(shape.TShape().get());
}

vtkSmartPointer<vtkActor> OvraShapeManager::GetVtkActor(const TopoDS_Shape& shape) const
{
    const auto entry = Find(shape);
    return entry ? entry->faceActor : nullptr;
}

std::pair<vtkSmartPointer<vtkActor>, vtkSmartPointer<vtkActor>> OvraShapeManager::GetActors(const TopoDS_Shape& shape) const
{
    const auto entry = Find(shape);
    if (!entry)
        return {};
    return {entry->faceActor, entry->edgeActor};
}

TopoDS_Shape OvraShapeManager::GetOccShape(vtkActor* actor) const
{
    const int id = m_store->IdOfFaceActor(actor);
    return id < 0 ? TopoDS_Shape() : m_store->Entry(id)->shape;
}

std::vector<vtkSmartPointer<vtkActor>> OvraShapeManager::GetAllActors() const
{
    std::vector<vtkSmartPointer<vtkActor>> actors;
    // Each entry gets two slots, and the edge slot is pushed even when empty. The list therefore
    // stays in face/edge pairs and is always twice the entry count long.
    actors.reserve(m_store->Size() * 2);
    for (std::size_t i = 0; i < m_store->Size(); ++i) {
        actors.push_back(m_store->At(i).faceActor);
        actors.push_back(m_store->At(i).edgeActor);
    }
    return actors;
}

vtkSmartPointer<vtkActor> OvraShapeManager::GetCombinedActor()
{
    return m_store->CombinedActor();
}

bool OvraShapeManager::UpdateOccShape(const TopoDS_Shape& oldShape, const TopoDS_Shape& newShape)
{
    const int id = getIdFromShape(oldShape);
    // Short-circuit evaluation means the store is not touched for an unregistered shape.
    return id >= 0 && m_store->Update(id, newShape);
}

bool OvraShapeManager::RemoveOccShape(const TopoDS_Shape& shape)
{
    const int id = getIdFromShape(shape);
    return id >= 0 && m_store->Remove(id);
}

bool OvraShapeManager::RemoveVtkActor(vtkActor* actor)
{
    // Only face actors are found here; an edge actor gives -1 and therefore false.
    const int id = m_store->IdOfFaceActor(actor);
    return id >= 0 && m_store->Remove(id);
}

void OvraShapeManager::SetColor(const TopoDS_Shape& shape, double r, double g, double b)
{
    if (const auto entry = Find(shape))
        entry->faceActor->GetProperty()->SetColor(r, g, b);
}

void OvraShapeManager::SetOpacity(const TopoDS_Shape& shape, double opacity)
{
    if (const auto entry = Find(shape))
        entry->faceActor->GetProperty()->SetOpacity(opacity);
}

void OvraShapeManager::SetVisibility(const TopoDS_Shape& shape, bool visible)
{
    // The face and edge actors are hidden or shown together, the edge actor only when the entry
    // has one.
    if (const auto entry = Find(shape)) {
        entry->faceActor->SetVisibility(visible);
        if (entry->edgeActor)
            entry->edgeActor->SetVisibility(visible);
    }
}

void OvraShapeManager::SetDisplayMode(const TopoDS_Shape& shape, const std::string& mode)
{
    const auto entry = Find(shape);
    if (!entry)
        return;
    vtkProperty* property = entry->faceActor->GetProperty();
    // Only the face actor's representation changes; the edge actor keeps drawing its lines.
    if (mode == "wireframe")
        property->SetRepresentationToWireframe();
    else if (mode == "surface")
        property->SetRepresentationToSurface();
    else if (mode == "points")
        property->SetRepresentationToPoints();
}

void OvraShapeManager::SetEdgeColor(const TopoDS_Shape& shape, double r, double g, double b)
{
    const auto entry = Find(shape);
    if (entry && entry->edgeActor)
        entry->edgeActor->GetProperty()->SetColor(r, g, b);
}

void OvraShapeManager::SetEdgeWidth(const TopoDS_Shape& shape, double width)
{
    const auto entry = Find(shape);
    if (entry && entry->edgeActor)
        entry->edgeActor->GetProperty()->SetLineWidth(static_cast<float>(width));
}

void OvraShapeManager::SetEdgeVisibility(const TopoDS_Shape& shape, bool visible)
{
    const auto entry = Find(shape);
    if (entry && entry->edgeActor)
        entry->edgeActor->SetVisibility(visible);
}

void OvraShapeManager::SetEdgeColorForAll(double r, double g, double b)
{
    // Entries without an edge actor are skipped, both here and in the visibility loop below.
    for (std::size_t i = 0; i < m_store->Size(); ++i) {
        if (vtkActor* edge = m_store->At(i).edgeActor)
            edge->GetProperty()->SetColor(r, g, b);
    }
}

void OvraShapeManager::SetEdgeVisibilityForAll(bool visible)
{
    for (std::size_t i = 0; i < m_store->Size(); ++i) {
        if (vtkActor* edge = m_store->At(i).edgeActor)
            edge->SetVisibility(visible);
    }
}

void OvraShapeManager::ApplyAnalysisColoring(const TopoDS_Shape& shape, const std::string& kind,
    const std::vector<AnalysisColoringGrid>& grids)
{
    const auto entry = Find(shape);
    // The helpers receive both the face poly data and the face actor, so if either is missing the
    // colouring is skipped.
    if (!entry || grids.empty() || !entry->facePolyData || !entry->faceActor)
        return;
    if (kind == "draft")
        AnalysisColoringHelper::ApplyDraftColoring(entry->shape, entry->facePolyData, entry->faceActor, grids);
    else if (kind == "thickness")
        AnalysisColoringHelper::ApplyThicknessColoring(entry->shape, entry->facePolyData, entry->faceActor, grids);
}

void OvraShapeManager::ClearAnalysisColoring(const TopoDS_Shape& shape)
{
    const auto entry = Find(shape);
    if (entry && entry->facePolyData && entry->faceActor)
        AnalysisColoringHelper::ClearAnalysisColoring(entry->facePolyData, entry->faceActor);
}
