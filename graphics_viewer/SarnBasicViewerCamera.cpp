// Camera presets, fitting the camera to the model or to chosen shapes, and the grid-and-axis
// bracket around every fit: while a model actor is visible, grid and axes are hidden during
// the fit (VTK fits to visible props) and rebuilt to the new view afterwards.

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
        m_pBackgroundGrid->Refresh();
        if (m_bShowBackgroundGrid)
            m_pBackgroundGrid->Show();
        else
            m_pBackgroundGrid->Hide();
    }
    if (m_pCenterAxis) {
        m_pCenterAxis->Refresh();
        if (m_bShowAxisinCenter)
            m_pCenterAxis->Show();
        else
            m_pCenterAxis->Hide();
    }
}

void SarnBasicViewer::ApplyViewPreset(ViewerCameraPreset preset, bool bracketOnlyWhenReady)
{
    const bool bracket = HasVisibleModelActor() && (!bracketOnlyWhenReady || m_bViewerInitialized);
    if (bracket)
        HideAxisAndGrid();
    vtkRenderer* first = m_RenderWindow ? m_RenderWindow->GetRenderers()->GetFirstRenderer() : nullptr;
    ApplyCameraPreset(first, preset);
    if (bracket) {
        ShowAxisAndGrid();
        if (m_Renderer)
            m_Renderer->ResetCameraClippingRange();
    }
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
    if (!HasVisibleModelActor()) {
        m_Renderer->ResetCamera();
        m_Renderer->ResetCameraClippingRange();
        return;
    }
    HideAxisAndGrid();
    m_Renderer->ResetCamera();
    ShowAxisAndGrid();
    m_Renderer->ResetCameraClippingRange();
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
            if (it == map->end() || !it->second.actor || !it->second.actor->GetVisibility())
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
    if (HasVisibleModelActor()) {
        HideAxisAndGrid();
        m_Renderer->ResetCamera(bounds);
        ShowAxisAndGrid();
    } else {
        m_Renderer->ResetCamera(bounds);
    }
    m_Renderer->ResetCameraClippingRange(bounds);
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
