#pragma once
// Hides actors that are too small on screen to be worth drawing: an actor is shown only while
// the user wants it and the diagonal of its bounds covers more pixels than the threshold.

#include "ovra_graphics_viewer_export.h"

#include <vtkActor.h>
#include <vtkSmartPointer.h>

class vtkRenderer;

// The viewer's record per face or edge actor of a shown shape.
struct OVRA_GRAPHICS_VIEWER_EXPORT actorCuller
{
    vtkSmartPointer<vtkActor> actor;
    bool visible = true;   // what the document asks for
    bool notCulled = true; // the last size test: large enough to draw
};

class OVRA_GRAPHICS_VIEWER_EXPORT ActorSizeCuller
{
public:
    ActorSizeCuller() = default;

    void SetRenderer(vtkRenderer* renderer) { m_renderer = renderer; }
    vtkRenderer* GetRenderer() const { return m_renderer; }
    void SetThreshold(double pixels) { m_threshold = pixels; }
    double GetThreshold() const { return m_threshold; }

    // Writes the entry's notCulled flag (pixel size above the threshold; 0 pixels without a
    // renderer) and sets the actor's visibility to visible and notCulled. An entry without
    // actor is left unchanged.
    void UpdateActor(actorCuller& entry) const;

private:
    vtkRenderer* m_renderer = nullptr;
    double m_threshold = 10.0;
};
