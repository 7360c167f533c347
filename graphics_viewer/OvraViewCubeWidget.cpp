/*
 * Owns an axes actor shown through an orientation marker widget, which keeps it turned with the
 * main camera in a corner viewport. Maps the six view directions onto camera presets of the main
 * renderer. The renderer and interactor are held weakly, so either may be destroyed before the
 * widget.
 */
#include "OvraViewCubeWidget.h"

#include "ViewerCameraPresets.h"
#include "ViewerRenderGuard.h"

#include <vtkRenderWindow.h>

OvraViewCubeWidget::OvraViewCubeWidget()
{
    CreateCubeActor();
}

OvraViewCubeWidget::~OvraViewCubeWidget()
{
    // The weak pointer is empty once the interactor is gone, so the marker is only disabled while
    // its interactor still exists.
    if (m_interactor)
        m_marker->SetEnabled(0);
    m_marker->SetInteractor(nullptr);
    m_interactor = nullptr;
}

void OvraViewCubeWidget::CreateCubeActor()
{
    m_axes = vtkSmartPointer<vtkAxesActor>::New();
    m_axes->SetShaftTypeToCylinder();
    m_axes->SetCylinderRadius(0.01);
    m_axes->SetConeRadius(0.1);
    m_axes->AxisLabelsOn();
    m_axes->PickableOff();
    m_marker = vtkSmartPointer<vtkOrientationMarkerWidget>::New();
    m_marker->SetOrientationMarker(m_axes);
    // Viewport corners are fractions of the window: x runs from 0.75 to 1 and y from 0 to 0.25,
    // with VTK's y starting at the bottom.
    m_marker->SetViewport(0.75, 0.0, 1.0, 0.25);
}

void OvraViewCubeWidget::SetMainRenderer(vtkRenderer* renderer)
{
    m_mainRenderer = renderer;
}

void OvraViewCubeWidget::SetInteractor(vtkRenderWindowInteractor* interactor)
{
    m_interactor = interactor;
    if (interactor)
        m_marker->SetInteractor(interactor);
}

void OvraViewCubeWidget::Show()
{
    if (!m_interactor)
        return;
    m_marker->SetEnabled(1);
    // The marker is set non-interactive after enabling, so it takes no mouse events.
    m_marker->InteractiveOff();
}

void OvraViewCubeWidget::Hide()
{
    if (m_interactor)
        m_marker->SetEnabled(0);
}

void OvraViewCubeWidget::SetViewDirection(ViewDirection direction)
{
    if (!m_mainRenderer)
        return;
    ViewerCameraPreset preset = ViewerCameraPreset::ISO;
    switch (direction) {
    case Front:
        preset = ViewerCameraPreset::XZ;
        break;
    case Back:
        preset = ViewerCameraPreset::ZX;
        break;
    case Top:
        preset = ViewerCameraPreset::XY;
        break;
    case Bottom:
        preset = ViewerCameraPreset::YX;
        break;
    case Left:
        preset = ViewerCameraPreset::ZY;
        break;
    case Right:
        preset = ViewerCameraPreset::YZ;
        break;
    default:
        break;
    }
    ApplyCameraPreset(m_mainRenderer, preset);
    ovra_viewer::RenderIfPossible(m_mainRenderer->GetRenderWindow());
}

bool OvraViewCubeWidget::HandleClick(int, int)
{
    return false;
}

bool OvraViewCubeWidget::IsInViewport(int, int)
{
    return false;
}
