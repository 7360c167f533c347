/*
 * Places a renderer's active camera at one of seven standard views, and adjusts cameras that are
 * already set up. ApplyCameraPreset lets VTK fit the camera first. It then keeps that focal point
 * and distance and takes only the direction and view-up from GeometryOf, so every preset frames
 * the same extent. WidenClippingRange and KeepParallelCameraBack each act on an existing camera,
 * and neither one renders.
 */
#include "ViewerCameraPresets.h"

#include <vtkCamera.h>
#include <vtkRenderer.h>

#include <algorithm>
#include <cmath>

namespace {

struct PresetGeometry
{
    double direction[3]; // camera position minus focal point, per unit of distance
    double viewUp[3];
};

PresetGeometry GeometryOf(ViewerCameraPreset preset)
{
    // k is 1/sqrt(3), so (k, -k, k) has unit length and the ISO position lands at the same
    // distance d as the axis presets.
    constexpr double k = 0.577350269;
    switch (preset) {
    case ViewerCameraPreset::XY:
        return {{0, 0, 1}, {0, 1, 0}};
    case ViewerCameraPreset::XZ:
        return {{0, -1, 0}, {0, 0, 1}};
    case ViewerCameraPreset::YX:
        return {{0, 0, -1}, {0, 1, 0}};
    case ViewerCameraPreset::YZ:
        return {{1, 0, 0}, {0, 0, 1}};
    case ViewerCameraPreset::ZX:
        return {{0, 1, 0}, {0, 0, 1}};
    case ViewerCameraPreset::ZY:
        return {{-1, 0, 0}, {0, 0, 1}};
    case ViewerCameraPreset::ISO:
    // Any preset value not listed above falls back to the ISO geometry.
    default:
        return {{k, -k, k}, {0, 0, 1}};
    }
}

} // namespace

void ApplyCameraPreset(vtkRenderer* renderer, ViewerCameraPreset preset, const double* bounds)
{
    if (!renderer)
        return;
    // The reset sets the focal point and distance that the steps below reuse; only the direction
    // around that focal point changes afterwards.
    if (bounds)
        renderer->ResetCamera(bounds[0], bounds[1], bounds[2], bounds[3], bounds[4], bounds[5]);
    else
        renderer->ResetCamera();
    vtkCamera* camera = renderer->GetActiveCamera();
    double focal[3];
    camera->GetFocalPoint(focal);
    const double d = camera->GetDistance();
    const PresetGeometry g = GeometryOf(preset);
    // Worked example: with focal point (1, 2, 3), distance 10 and XY direction (0, 0, 1), the
    // camera moves to (1, 2, 13).
    camera->SetPosition(focal[0] + g.direction[0] * d, focal[1] + g.direction[1] * d, focal[2] + g.direction[2] * d);
    camera->SetViewUp(g.viewUp);
    // The camera has moved, so the near and far planes are recomputed for the new position.
    renderer->ResetCameraClippingRange();
}

void WidenClippingRange(vtkRenderer* renderer, vtkCamera* camera)
{
    if (!renderer || !camera)
        return;
    renderer->ResetCameraClippingRange();
    double range[2];
    camera->GetClippingRange(range);
    const double distance = camera->GetDistance();
    // Worked example in perspective at distance 50: reach is 300, so the near plane becomes
    // min(range[0], 0.01) because 50 - 300 is negative, and the far plane becomes at least 350.
    const double reach = 6.0 * (camera->GetParallelProjection() ? camera->GetParallelScale() : distance);
    camera->SetClippingRange(std::min(range[0], std::max(distance - reach, 0.01)), std::max(range[1], distance + reach));
}

void KeepParallelCameraBack(vtkCamera* camera)
{
    if (!camera || !camera->GetParallelProjection())
        return;
    double d[3];
    camera->GetDirectionOfProjection(d);
    const double want = std::hypot(d[0], d[1]) * camera->GetParallelScale() * 5.6 + 100.0;
    const double distance = camera->GetDistance();
    if (want <= distance)
        return;
    double position[3];
    camera->GetPosition(position);
    // The projection direction is unit length, so stepping against it by `back` moves the camera
    // away from the focal point and makes the distance exactly `want`. For example, looking
    // straight down (0, 0, -1) gives hypot 0 and want 100; at distance 40 the camera steps back
    // 60.
    const double back = want - distance;
    camera->SetPosition(position[0] - back * d[0], position[1] - back * d[1], position[2] - back * d[2]);
}
