#pragma once
// The orientation indicator of the viewer: labelled X, Y and Z axes in the bottom-right
// quarter of the view that turn with the camera, and the standard view directions. It takes
// no mouse input.

#include "ovra_graphics_viewer_export.h"

#include <vtkAxesActor.h>
#include <vtkOrientationMarkerWidget.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#include <vtkWeakPointer.h>

class OVRA_GRAPHICS_VIEWER_EXPORT OvraViewCubeWidget
{
public:
    enum ViewDirection
    {
        Front = 0,  // from -Y, Z up
        Back = 1,   // from +Y, Z up
        Top = 2,    // from +Z, Y up
        Bottom = 3, // from -Z, Y up
        Left = 4,   // from -X, Z up
        Right = 5,  // from +X, Z up
        Isometric = 6
    };

    OvraViewCubeWidget();
    ~OvraViewCubeWidget();
    OvraViewCubeWidget(const OvraViewCubeWidget&) = delete;
    OvraViewCubeWidget& operator=(const OvraViewCubeWidget&) = delete;

    // The renderer whose camera SetViewDirection sets (not owned).
    void SetMainRenderer(vtkRenderer* renderer);
    // Attaches the marker to the interactor (not owned).
    void SetInteractor(vtkRenderWindowInteractor* interactor);
    // Enabled, not interactive; nothing before an interactor is set.
    void Show();
    void Hide();
    // The matching camera preset on the main renderer (values outside 0..5: isometric), then a
    // render of its window; nothing without a main renderer.
    void SetViewDirection(ViewDirection direction);
    // Clicks are never consumed by the indicator.
    bool HandleClick(int x, int y);
    bool IsInViewport(int x, int y);

    vtkOrientationMarkerWidget* GetMarkerWidget() const { return m_marker; }
    vtkAxesActor* GetAxes() const { return m_axes; }

private:
    void CreateCubeActor();

    vtkSmartPointer<vtkOrientationMarkerWidget> m_marker;
    vtkSmartPointer<vtkAxesActor> m_axes;
    vtkWeakPointer<vtkRenderer> m_mainRenderer;
    vtkWeakPointer<vtkRenderWindowInteractor> m_interactor;
};
