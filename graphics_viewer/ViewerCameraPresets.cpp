#include "ViewerCameraPresets.h"

#include <vtkCamera.h>
#include <vtkRenderer.h>

namespace {

struct PresetGeometry
{
    double direction[3]; // camera position minus focal point, per unit of distance
    double viewUp[3];
};

PresetGeometry GeometryOf(ViewerCameraPreset preset)
{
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
    default:
        return {{k, -k, k}, {0, 0, 1}};
    }
}

} // namespace

void ApplyCameraPreset(vtkRenderer* renderer, ViewerCameraPreset preset)
{
    if (!renderer)
        return;
    renderer->ResetCamera();
    vtkCamera* camera = renderer->GetActiveCamera();
    double focal[3];
    camera->GetFocalPoint(focal);
    const double d = camera->GetDistance();
    const PresetGeometry g = GeometryOf(preset);
    camera->SetPosition(focal[0] + g.direction[0] * d, focal[1] + g.direction[1] * d, focal[2] + g.direction[2] * d);
    camera->SetViewUp(g.viewUp);
    renderer->ResetCameraClippingRange();
}
