/*
 * Converts between world and display coordinates through a renderer's own transforms, and derives
 * lengths on screen from them. PixelsToWorldLength takes a horizontal run of pixels from the
 * window centre back into the world. WorldLengthToPixels projects a run along world X starting at
 * the origin. ActorSizeCuller uses the latter to hide actors whose bounding-box diagonal spans too
 * few pixels. Each conversion overwrites the renderer's stored display or world point.
 */
#include "ViewerScreenSpace.h"

#include "ActorSizeCuller.h"

#include <vtkRenderWindow.h>
#include <vtkRenderer.h>

#include <cmath>

namespace {

// The world point (x, y, z) of a display point, divided by its homogeneous coordinate when
// that is not close to zero.
std::array<double, 3> DisplayToWorld(vtkRenderer* renderer, double x, double y)
{
    renderer->SetDisplayPoint(x, y, 0.0);
    renderer->DisplayToWorld();
    double world[4];
    renderer->GetWorldPoint(world);
    if (std::abs(world[3]) > 1e-12) {
        for (int i = 0; i < 3; ++i)
            world[i] /= world[3];
    }
    return {world[0], world[1], world[2]};
}

} // namespace

std::array<double, 2> WorldToDisplayXY(vtkRenderer* renderer, const double point[3])
{
    if (!renderer)
        return {0.0, 0.0};
    // A homogeneous coordinate of 1 makes the point a position rather than a direction.
    renderer->SetWorldPoint(point[0], point[1], point[2], 1.0);
    renderer->WorldToDisplay();
    double display[3];
    renderer->GetDisplayPoint(display);
    return {display[0], display[1]};
}

void GetRenderWindowSize(vtkRenderer* renderer, int& width, int& height)
{
    width = 0;
    height = 0;
    vtkRenderWindow* window = renderer ? renderer->GetRenderWindow() : nullptr;
    if (!window)
        return;
    const int* size = window->GetSize();
    width = size[0];
    height = size[1];
}

double PixelsToWorldLength(vtkRenderer* renderer, int pixels)
{
    if (!renderer || pixels == 0)
        return 0.0;
    int w = 0;
    int h = 0;
    GetRenderWindowSize(renderer, w, h);
    if (w <= 0 || h <= 0)
        return 0.0;
    // The run is measured at the window centre on the near plane (depth 0); in perspective the
    // result therefore applies at that depth only.
    const double cx = w * 0.5;
    const double cy = h * 0.5;
    const auto p = DisplayToWorld(renderer, cx, cy);
    const auto q = DisplayToWorld(renderer, cx + pixels, cy);
    return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]));
}

int WorldLengthToPixels(vtkRenderer* renderer, double length)
{
    if (!renderer || !renderer->GetRenderWindow())
        return 0;
    const double origin[3] = {0.0, 0.0, 0.0};
    const double end[3] = {length, 0.0, 0.0};
    const auto a = WorldToDisplayXY(renderer, origin);
    const auto b = WorldToDisplayXY(renderer, end);
    // The run is measured along world X from the origin, and the pixel count is truncated, so 12.9
    // becomes 12.
    return static_cast<int>(std::hypot(b[0] - a[0], b[1] - a[1]));
}

void ActorSizeCuller::UpdateActor(actorCuller& entry) const
{
    if (!entry.actor)
        return;
    int pixels = 0;
    const double* b = entry.actor->GetBounds();
    // An actor without geometry has no size on screen.
    if (m_renderer && b && b[1] >= b[0]) {
        const double dx = b[1] - b[0];
        const double dy = b[3] - b[2];
        const double dz = b[5] - b[4];
        pixels = WorldLengthToPixels(m_renderer, std::sqrt(dx * dx + dy * dy + dz * dz));
    }
    // The comparison is strict, so an actor exactly at the threshold is culled. It is shown only
    // when it is both meant to be visible and not culled.
    entry.notCulled = pixels > m_threshold;
    entry.actor->SetVisibility(entry.visible && entry.notCulled);
}
