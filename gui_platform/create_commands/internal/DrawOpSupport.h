#pragma once
// What the draw operations share: the clicked point through the point picker, points as VTK
// coordinates, and taking a preview actor out of the viewer.

#include "PickerMgr.h"
#include "SarnBasicViewer.h"

#include <gp_Pnt.hxx>

#include <vtkActor.h>
#include <vtkRenderer.h>

namespace ovra_draw {

// The document point for the cursor's world point (snapping and the working plane applied).
inline gp_Pnt Pick(SarnBasicViewer* viewer, const double* point)
{
    return PickerMgr::GetInstance()->GetPickPoint(viewer, gp_Pnt(point[0], point[1], point[2]));
}

inline void ToArray(const gp_Pnt& p, double* out)
{
    out[0] = p.X();
    out[1] = p.Y();
    out[2] = p.Z();
}

// Nothing without a viewer, a renderer or an actor.
inline void RemoveActor(SarnBasicViewer* viewer, vtkActor* actor)
{
    if (viewer && actor && viewer->GetRenderer())
        viewer->GetRenderer()->RemoveActor(actor);
}

} // namespace ovra_draw
