#pragma once
// The seven standard views. Each fits the renderer's camera to its visible props, then puts
// the camera at the same distance from the focal point along the preset's direction with the
// preset's view-up, and resets the clipping range. Nothing is rendered.

#include "ovra_graphics_viewer_export.h"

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

// Nothing for a null renderer.
OVRA_GRAPHICS_VIEWER_EXPORT void ApplyCameraPreset(vtkRenderer* renderer, ViewerCameraPreset preset);
