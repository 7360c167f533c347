#pragma once
// Unlabelled X, Y and Z axes at the origin whose length is the world length of 300 pixels,
// so that they keep their size on screen when rebuilt after a zoom.

#include "ovra_graphics_viewer_export.h"

#include <vtkAxesActor.h>
#include <vtkSmartPointer.h>
#include <vtkWeakPointer.h>

#include <vtkRenderer.h>

class OVRA_GRAPHICS_VIEWER_EXPORT ViewerCenterAxes
{
public:
    // Builds the axes into the renderer (not owned).
    explicit ViewerCenterAxes(vtkRenderer* renderer);
    ~ViewerCenterAxes();
    ViewerCenterAxes(const ViewerCenterAxes&) = delete;
    ViewerCenterAxes& operator=(const ViewerCenterAxes&) = delete;

    // A new axes actor, 300 pixels long at the current view (100 when that cannot be
    // measured), added to the renderer.
    void Build();
    void Show();
    void Hide();
    void SetUseBounds(bool use);
    // Replaces the actor by a new one of the current length, keeping its visibility.
    void Refresh();

    vtkAxesActor* GetActor() const { return m_axes; }

private:
    vtkWeakPointer<vtkRenderer> m_renderer;
    vtkSmartPointer<vtkAxesActor> m_axes;
};
