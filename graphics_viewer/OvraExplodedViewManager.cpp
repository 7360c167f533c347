/*
 * Explodes a renderer's actors by changing only their VTK position. CollectActors records each
 * eligible actor's current position and bounds centre. ComputeAssemblyCenter takes the centre of
 * the combined bounds. SetExplodeFactor places each part relative to its recorded rest position,
 * so repeated factors never add up. Restore writes the rest positions back and forgets the parts,
 * so the next explode collects again.
 */
#include "OvraExplodedViewManager.h"

#include "ViewerRenderGuard.h"

#include <vtkActor.h>
#include <vtkActorCollection.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>

#include <algorithm>
#include <cmath>

namespace {

// Rejects hidden actors, and non-pickable actors unless they are drawn as surfaces. Also rejects
// actors whose bounds are missing or non-finite, or whose three extents sum below 1e-10.
bool Collectable(vtkActor* actor)
{
    if (!actor->GetVisibility())
        return false;
    if (!actor->GetPickable() && actor->GetProperty()->GetRepresentation() != VTK_SURFACE)
        return false;
    const double* b = actor->GetBounds();
    if (!b)
        return false;
    for (int i = 0; i < 6; ++i) {
        if (!std::isfinite(b[i]))
            return false;
    }
    return (b[1] - b[0]) + (b[3] - b[2]) + (b[5] - b[4]) >= 1e-10;
}

} // namespace

OvraExplodedViewManager::~OvraExplodedViewManager()
{
    Restore();
}

void OvraExplodedViewManager::CollectActors()
{
    m_parts.clear();
    m_collected = false;
    if (!m_renderer || !m_renderer->GetActors())
        return;
    vtkActorCollection* actors = m_renderer->GetActors();
    vtkCollectionSimpleIterator it;
    actors->InitTraversal(it);
    while (vtkActor* actor = actors->GetNextActor(it)) {
        if (!Collectable(actor))
            continue;
        Part part;
        part.actor = actor;
        // The rest position is taken at collection, so parts must be collected while unexploded
        // for Restore to put them back correctly.
        actor->GetPosition(part.restPosition.data());
        const double* b = actor->GetBounds();
        part.center = {(b[0] + b[1]) / 2.0, (b[2] + b[3]) / 2.0, (b[4] + b[5]) / 2.0};
        m_parts.push_back(part);
    }
    ComputeAssemblyCenter();
    m_collected = true;
}

void OvraExplodedViewManager::ComputeAssemblyCenter()
{
    m_center = {0.0, 0.0, 0.0};
    if (m_parts.empty())
        return;
    // Sentinels far outside any model, so the first part's bounds replace them.
    double lo[3] = {1e30, 1e30, 1e30};
    double hi[3] = {-1e30, -1e30, -1e30};
    for (const Part& part : m_parts) {
        const double* b = part.actor->GetBounds(); // collected just now: alive
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], b[2 * i]);
            hi[i] = std::max(hi[i], b[2 * i + 1]);
        }
    }
    for (int i = 0; i < 3; ++i)
        m_center[i] = (lo[i] + hi[i]) / 2.0;
}

void OvraExplodedViewManager::SetExplodeFactor(double factor)
{
    if (!m_renderer)
        return;
    // Also collects again after Reset or Restore, which picks up actors added since.
    if (!m_collected || m_parts.empty())
        CollectActors();
    m_factor = factor;
    for (const Part& part : m_parts) {
        // Actors deleted since collection have an empty weak pointer and are skipped.
        if (!part.actor)
            continue;
        double position[3];
        for (int i = 0; i < 3; ++i)
            position[i] = part.restPosition[i] + 2.0 * factor * (part.center[i] - m_center[i]);
        part.actor->SetPosition(position);
    }
    RenderIfWindow();
}

void OvraExplodedViewManager::Reset()
{
    Restore();
    RenderIfWindow();
}

void OvraExplodedViewManager::Restore()
{
    for (const Part& part : m_parts) {
        if (part.actor)
            part.actor->SetPosition(part.restPosition[0], part.restPosition[1], part.restPosition[2]);
    }
    m_factor = 0.0;
    // Clearing the parts makes the next SetExplodeFactor collect afresh.
    m_parts.clear();
    m_collected = false;
}

void OvraExplodedViewManager::RenderIfWindow()
{
    if (m_renderer)
        ovra_viewer::RenderIfPossible(m_renderer->GetRenderWindow());
}
