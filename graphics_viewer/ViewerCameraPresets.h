#pragma once
// The seven standard views. Each fits the renderer's camera to its visible props (or to given
// bounds), then puts the camera at the same distance from the focal point along the preset's
// direction with the preset's view-up, and resets the clipping range. Nothing is rendered.

#include "ovra_graphics_viewer_export.h"

class vtkCamera;
class vtkRenderer;

enum class ViewerCameraPreset
{
    ISO, // from (+1, -1, +1), Z up
    XY,  // from +Z, Y up
    XZ,  // from -Y, Z up
    YX,  // from -Z, Y up
    YZ,  // from +X, Z up
    ZX,  // from +Y, Z up
    ZY   // from -X, Z up
};

// Nothing for a null renderer. With bounds (xmin, xmax, ymin, ymax, zmin, zmax) the camera fits
// them instead of the visible props.
OVRA_GRAPHICS_VIEWER_EXPORT void ApplyCameraPreset(vtkRenderer* renderer, ViewerCameraPreset preset,
                                                   const double* bounds = nullptr);

// Resets the clipping range to the visible props, then widens it to six view extents (the
// parallel scale, or the distance in perspective) on each side of the focal distance, the near
// plane no closer than 0.01; a wider range is kept.
OVRA_GRAPHICS_VIEWER_EXPORT void WidenClippingRange(vtkRenderer* renderer, vtkCamera* camera);

// Moves a parallel camera back along its direction of projection, focal point fixed, until
// its distance is at least |d.xy| * 5.6 * parallel scale + 100; nothing in perspective.
OVRA_GRAPHICS_VIEWER_EXPORT void KeepParallelCameraBack(vtkCamera* camera);
