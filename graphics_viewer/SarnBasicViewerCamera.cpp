// Camera presets, fitting the camera to the model or to chosen shapes, and the grid-and-axis
// bracket around every fit. With shapes shown the camera fits their actors' bounds, never the
// visible props: the grid and the axes size themselves from the view, so a fit that saw them
// would move further out each time; they are hidden during the fit and rebuilt to the new view
// afterwards. After every fit the size culling is redone, since actors culled from far away
// are large enough again from close by.

#include "SarnBasicViewer.h"

#include "ViewerBackgroundGrid.h"
#include "ViewerCenterAxes.h"

#include <vtkRenderWindow.h>
#include <vtkRendererCollection.h>

void SarnBasicViewer::HideAxisAndGrid()
{
    if (m_pBackgroundGrid && m_bShowBackgroundGrid)
        m_pBackgroundGrid->Hide();
    if (m_pCenterAxis && m_bShowAxisinCenter)
        m_pCenterAxis->Hide();
}

void SarnBasicViewer::ShowAxisAndGrid()
{
    if (m_pBackgroundGrid) {
        // The grid rebuilds only while shown; shown first, it fits the new view rather than
        // coming back at the size of the view before the fit.
        if (m_bShowBackgroundGrid) {
            m_pBackgroundGrid->Show();
            m_pBackgroundGrid->Refresh();
        } else {
            m_pBackgroundGrid->Hide();
        }
    }
    if (m_pCenterAxis) {
        m_pCenterAxis->Refresh();
        if (m_bShowAxisinCenter)
            m_pCenterAxis->Show();
        else
            m_pCenterAxis->Hide();
    }
}

bool SarnBasicViewer::ShownModelBounds(double bounds[6])
{
    vtkBoundingBox box;
    for (ShapeActorMap* map : {&TopoDSShapeToActorMap, &TopoDSShapeEdgeToActorMap}) {
        for (const auto& item : *map) {
            if (!item.second.actor || !item.second.visible)
                continue;
            const double* actorBounds = item.second.actor->GetBounds();
            if (actorBounds && actorBounds[1] >= actorBounds[0])
                box.AddBounds(actorBounds);
        }
    }
    if (!box.IsValid())
        return false;
    box.GetBounds(bounds);
    return true;
}

void SarnBasicViewer::ApplyViewPreset(ViewerCameraPreset preset, bool bracketOnlyWhenReady)
{
    double bounds[6];
    const bool model = ShownModelBounds(bounds);
    const bool bracket = model && (!bracketOnlyWhenReady || m_bViewerInitialized);
    if (bracket)
        HideAxisAndGrid();
    vtkRenderer* first = m_RenderWindow ? m_RenderWindow->GetRenderers()->GetFirstRenderer() : nullptr;
    ApplyCameraPreset(first, preset, model ? bounds : nullptr);
    if (bracket) {
        ShowAxisAndGrid();
        if (m_Renderer)
            m_Renderer->ResetCameraClippingRange();
    }
    if (model)
        UpdateCuller();
    RenderWindowNow();
}

void SarnBasicViewer::SetISO()
{
    ApplyViewPreset(ViewerCameraPreset::ISO, true);
}

void SarnBasicViewer::SetXY()
{
    ApplyViewPreset(ViewerCameraPreset::XY, false);
}

void SarnBasicViewer::SetXZ()
{
    ApplyViewPreset(ViewerCameraPreset::XZ, false);
}

void SarnBasicViewer::SetYX()
{
    ApplyViewPreset(ViewerCameraPreset::YX, false);
}

void SarnBasicViewer::SetYZ()
{
    ApplyViewPreset(ViewerCameraPreset::YZ, false);
}

void SarnBasicViewer::SetZX()
{
    ApplyViewPreset(ViewerCameraPreset::ZX, false);
}

void SarnBasicViewer::SetZY()
{
    ApplyViewPreset(ViewerCameraPreset::ZY, false);
}

void SarnBasicViewer::ResetCameraToModel()
{
    if (!m_Renderer)
        return;
    double bounds[6];
    if (!ShownModelBounds(bounds)) {
        m_Renderer->ResetCamera();
        m_Renderer->ResetCameraClippingRange();
        return;
    }
    HideAxisAndGrid();
    m_Renderer->ResetCamera(bounds);
    ShowAxisAndGrid();
    m_Renderer->ResetCameraClippingRange();
    UpdateCuller();
}

void SarnBasicViewer::ZoomToShapes(const std::vector<TopoDS_Shape>& shapes)
{
    if (shapes.empty() || !m_Renderer)
        return;
    vtkBoundingBox box;
    bool added = false;
    for (const TopoDS_Shape& shape : shapes) {
        if (shape.TShape().IsNull())
            continue;
        for (ShapeActorMap* map : {&TopoDSShapeToActorMap, &TopoDSShapeEdgeToActorMap}) {
            auto it = map->find(shape.TShape());
            // Shown by the document, whether or not culled for its size from the current view.
            if (it == map->end() || !it->second.actor || !it->second.visible)
                continue;
            const double* bounds = it->second.actor->GetBounds();
            if (bounds && bounds[1] >= bounds[0]) {
                box.AddBounds(bounds);
                added = true;
            }
        }
    }
    if (!added || !box.IsValid())
        return;
    double bounds[6];
    box.GetBounds(bounds);
    HideAxisAndGrid();
    m_Renderer->ResetCamera(bounds);
    ShowAxisAndGrid();
    m_Renderer->ResetCameraClippingRange(bounds);
    UpdateCuller();
    ForceRender();
}

void SarnBasicViewer::DisableGridAndAxisBound()
{
    if (m_pBackgroundGrid)
        m_pBackgroundGrid->SetUseBounds(false);
    if (m_pCenterAxis)
        m_pCenterAxis->SetUseBounds(false);
}

void SarnBasicViewer::EnableGridAndAxisBound()
{
    if (m_pBackgroundGrid)
        m_pBackgroundGrid->SetUseBounds(true);
    if (m_pCenterAxis)
        m_pCenterAxis->SetUseBounds(true);
}
