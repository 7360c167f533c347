/*
 * Keeps one unlabelled axes actor in a renderer, sized from how many world units 300 pixels span
 * in the current view. Build creates and adds a fresh actor. Refresh removes the old actor first,
 * so only one stays in the renderer, then restores its visibility. The renderer is held weakly, so
 * the destructor removes the actor only if the renderer still exists.
 */
#include "ViewerCenterAxes.h"

#include "ViewerScreenSpace.h"

#include <vtkProperty.h>
#include <vtkRenderer.h>

#include <cmath>

ViewerCenterAxes::ViewerCenterAxes(vtkRenderer* renderer) : m_renderer(renderer)
{
    Build();
}

ViewerCenterAxes::~ViewerCenterAxes()
{
    if (m_renderer && m_axes)
        m_renderer->RemoveActor(m_axes);
}

void ViewerCenterAxes::Build()
{
    double length = PixelsToWorldLength(m_renderer, 300);
    // PixelsToWorldLength gives 0 without a renderer or for a zero-sized window, which this
    // fallback catches.
    if (std::abs(length) < 1e-7)
        length = 100.0;
    m_axes = vtkSmartPointer<vtkAxesActor>::New();
    m_axes->SetShaftTypeToCylinder();
    m_axes->SetTotalLength(length, length, length);
    m_axes->SetCylinderRadius(0.01);
    m_axes->SetConeRadius(0.1);
    m_axes->SetCylinderResolution(0); // the lowest VTK allows
    m_axes->AxisLabelsOff();
    m_axes->PickableOff();
    m_axes->UseBoundsOn();
    for (vtkProperty* shaft :
        {m_axes->GetXAxisShaftProperty(), m_axes->GetYAxisShaftProperty(), m_axes->GetZAxisShaftProperty()})
        shaft->SetLineWidth(0.1f);
    if (m_renderer)
        m_renderer->AddActor(m_axes);
}

void ViewerCenterAxes::Show()
{
    if (m_axes)
        m_axes->VisibilityOn();
}

void ViewerCenterAxes::Hide()
{
    if (m_axes)
        m_axes->VisibilityOff();
}

void ViewerCenterAxes::SetUseBounds(bool use)
{
    if (m_axes)
        m_axes->SetUseBounds(use);
}

void ViewerCenterAxes::Refresh()
{
    if (!m_axes)
        return;
    const bool visible = m_axes->GetVisibility() != 0;
    // The old actor must leave the renderer before Build adds the replacement; otherwise both
    // would be drawn.
    if (m_renderer)
        m_renderer->RemoveActor(m_axes);
    Build();
    m_axes->SetVisibility(visible);
}
