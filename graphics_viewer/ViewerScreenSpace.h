#pragma once
// Conversions between model (world) coordinates and display pixels of a renderer's window,
// shared by picking, snapping, the rubber band, the grid and the culler. Display pixels count
// from the bottom-left corner, as VTK's display coordinates do.

#include "ovra_graphics_viewer_export.h"

#include <array>

class vtkRenderer;

// The display x and y of a model point; (0, 0) for a null renderer.
OVRA_GRAPHICS_VIEWER_EXPORT std::array<double, 2> WorldToDisplayXY(vtkRenderer* renderer, const double point[3]);

// The model length that the given number of pixels spans at the centre of the view; 0 for a
// null renderer, a renderer without window, 0 pixels or a window without size.
OVRA_GRAPHICS_VIEWER_EXPORT double PixelsToWorldLength(vtkRenderer* renderer, int pixels);

// Display distance, truncated towards zero, between the projections of (0, 0, 0) and
// (length, 0, 0); 0 for a null renderer or one without window.
OVRA_GRAPHICS_VIEWER_EXPORT int WorldLengthToPixels(vtkRenderer* renderer, double length);

// The renderer's window size; (0, 0) without renderer or window.
OVRA_GRAPHICS_VIEWER_EXPORT void GetRenderWindowSize(vtkRenderer* renderer, int& width, int& height);
