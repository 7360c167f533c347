// Actor merging: the renderer's actors drawn as a few merged actors for large scenes, and put
// back. Display only: document, selection and actor maps stay as they are.

#include "SarnBasicViewer.h"

#include "DrawerOutput.h"
#include "ViewerRenderGuard.h"

#include <vtkPropCollection.h>
#include <vtkAppendPolyData.h>
#include <vtkMapper.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>

#include <algorithm>
#include <stdexcept>

namespace {

// The actors among the renderer's own props, in order. GetActors would also list the parts of
// prop assemblies (the centre axes' shafts and tips), which the renderer does not hold itself.
std::vector<vtkSmartPointer<vtkActor>> ActorsOf(vtkRenderer* renderer)
{
    std::vector<vtkSmartPointer<vtkActor>> actors;
    vtkPropCollection* props = renderer->GetViewProps();
    vtkCollectionSimpleIterator it;
    props->InitTraversal(it);
    while (vtkProp* prop = props->GetNextProp(it)) {
        if (vtkActor* actor = vtkActor::SafeDownCast(prop))
            actors.emplace_back(actor);
    }
    return actors;
}

vtkPolyData* PolyInputOf(vtkActor* actor)
{
    vtkMapper* mapper = actor ? actor->GetMapper() : nullptr;
    return mapper ? vtkPolyData::SafeDownCast(mapper->GetInput()) : nullptr;
}

} // namespace

std::vector<vtkSmartPointer<vtkActor>> SarnBasicViewer::MergeActors(std::vector<vtkSmartPointer<vtkActor>>& actors, int n)
{
    const int count = static_cast<int>(actors.size());
    if (n < 1 || n > count)
        throw std::invalid_argument("Invalid number of actors to merge into.");
    const int q = count / n;
    const int r = count % n;
    std::vector<vtkSmartPointer<vtkActor>> merged;
    for (int i = 0; i < n; ++i) {
        const int start = i * q + std::min(i, r);
        const int size = i < r ? q + 1 : q;
        vtkNew<vtkAppendPolyData> append;
        for (int k = start; k < start + size; ++k) {
            if (vtkPolyData* poly = PolyInputOf(actors[k]))
                append->AddInputData(poly);
        }
        if (append->GetNumberOfInputConnections(0) > 0)
            append->Update();
        vtkNew<vtkPolyDataMapper> mapper;
        mapper->SetInputConnection(append->GetOutputPort());
        auto actor = vtkSmartPointer<vtkActor>::New();
        actor->SetMapper(mapper);
        actor->GetProperty()->DeepCopy(actors[start]->GetProperty());
        merged.push_back(actor);
    }
    return merged;
}

void SarnBasicViewer::MergeRenderActors(vtkRenderer* renderer, int n)
{
    if (!renderer)
        return;
    std::vector<vtkSmartPointer<vtkActor>> actors = ActorsOf(renderer);
    // Actors without poly-data input cannot join a merged actor: they stay drawn as they are.
    std::vector<vtkSmartPointer<vtkActor>> mergeable;
    for (const auto& actor : actors) {
        if (PolyInputOf(actor))
            mergeable.push_back(actor);
    }
    // Checked before anything changes, so no exception reaches a slot.
    if (n < 1 || n > static_cast<int>(mergeable.size())) {
        DrawerOutput::GetInstance()->OutputMessage(2, "%s", "Invalid number of actors to merge into.");
        return;
    }
    m_UnmergedActors = mergeable;
    const std::vector<vtkSmartPointer<vtkActor>> merged = MergeActors(m_UnmergedActors, n);
    for (const auto& actor : mergeable)
        renderer->RemoveActor(actor);
    renderer->Modified();
    for (const auto& actor : merged)
        renderer->AddActor(actor);
    m_bActorsMerged = true;
    RenderWindowNow();
}

void SarnBasicViewer::MergeActorAsOne(vtkRenderer* renderer)
{
    MergeRenderActors(renderer, 1);
}

void SarnBasicViewer::MergeActorAsOne()
{
    MergeRenderActors(m_Renderer, 1);
}

void SarnBasicViewer::MergeActorByNumber(int n)
{
    MergeRenderActors(m_Renderer, n);
}

void SarnBasicViewer::SeparateRenderActors()
{
    if (!m_Renderer || !m_bActorsMerged)
        return;
    for (const auto& actor : ActorsOf(m_Renderer)) {
        if (std::find(m_UnmergedActors.begin(), m_UnmergedActors.end(), actor) == m_UnmergedActors.end()
            && PolyInputOf(actor))
            m_Renderer->RemoveActor(actor);
    }
    for (const auto& actor : m_UnmergedActors)
        m_Renderer->AddActor(actor);
    m_bActorsMerged = false;
    RenderWindowNow();
}
