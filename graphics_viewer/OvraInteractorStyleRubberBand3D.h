#pragma once
// The rubber-band interaction style of the viewer: the left button draws a selection
// rectangle (VTK's rubber-band 3D style), and the mouse wheel zooms by a fixed factor while
// widening the clipping range so that zooming never cuts the model.

#include "ovra_graphics_viewer_export.h"

#include <vtkInteractorStyleRubberBand3D.h>

class OVRA_GRAPHICS_VIEWER_EXPORT OvraInteractorStyleRubberBand3D : public vtkInteractorStyleRubberBand3D
{
public:
    static OvraInteractorStyleRubberBand3D* New();
    vtkTypeMacro(OvraInteractorStyleRubberBand3D, vtkInteractorStyleRubberBand3D);

    double GetZoomFactor() const { return m_zoomFactor; }

    void OnMouseWheelForward() override;
    void OnMouseWheelBackward() override;

protected:
    OvraInteractorStyleRubberBand3D() = default;
    ~OvraInteractorStyleRubberBand3D() override = default;

private:
    OvraInteractorStyleRubberBand3D(const OvraInteractorStyleRubberBand3D&) = delete;
    void operator=(const OvraInteractorStyleRubberBand3D&) = delete;

    // Zooms in (factor above 1) or out, keeping the clipping range wide, and renders.
    void Zoom(double factor);

    double m_zoomFactor = 1.1;
};
