#pragma once
// One snap candidate of the point picker: its kind, where it is, and how far it lies from the
// cursor (display pixels, or model units for middle and end points under 3D snapping).

#include <gp_Pnt.hxx>

struct sSnapResult
{
    // 0 middle of an edge, 1 end point, 2 grid point, 3 point on an edge nearest to the line
    // of sight, 4 foot of the perpendicular from the first point onto an edge.
    int type = 0;
    gp_Pnt point;
    double distance = 0.0;
};
