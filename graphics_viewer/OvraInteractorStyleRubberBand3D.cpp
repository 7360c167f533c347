/*
 * Mouse-wheel zoom for the rubber-band style. Each notch scales the view of the first renderer's
 * active camera by m_zoomFactor: forward zooms in, backward zooms out. The clipping range is then
 * widened and the view rendered.
 */
#include "OvraInteractorStyleRubberBand3D.h"

#include "ViewerCameraPresets.h"

#include <vtkCamera.h>
#include <vtkObjectFactory.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkRendererCollection.h>

#include <algorithm>

vtkStandardNewMacro(OvraInteractorStyleRubberBand3D);

void OvraInteractorStyleRubberBand3D::OnMouseWheelForward()
{
    Zoom(m_zoomFactor);
}

void OvraInteractorStyleRubberBand3D::OnMouseWheelBackward()
{
    Zoom(1.0 / m_zoomFactor);
}

void OvraInteractorStyleRubberBand3D::Zoom(double factor)
{
    vtkRenderWindowInteractor* interactor = this->GetInteractor();
    vtkRenderWindow* window = interactor ? interactor->GetRenderWindow() : nullptr;
    vtkRenderer* renderer = window ? window->GetRenderers()->GetFirstRenderer() : nullptr;
    vtkCamera* camera = renderer ? renderer->GetActiveCamera() : nullptr;
    if (!camera)
        return;
    // Parallel views zoom through the scale, which is the visible half-height. For example, 10 /
    // 1.1 ≈ 9.09 shows less, so the model looks larger; a backward notch divides by 1/1.1 and
    // grows the scale back to 10.
    if (camera->GetParallelProjection())
        camera->SetParallelScale(camera->GetParallelScale() / factor);
    else
        camera->Dolly(factor);
    WidenClippingRange(renderer, camera);
    interactor->Render();
}
