/*
 * Renders a VTK window only when it already has a display connection or DISPLAY names one.
 */
#include "ViewerRenderGuard.h"

#include <vtkRenderWindow.h>

#include <cstdlib>

namespace ovra_viewer {

bool CanRender(vtkRenderWindow* window)
{
    if (!window)
        return false;
    if (window->GetGenericDisplayId() != nullptr)
        return true;
    // An unset or empty DISPLAY counts as having no display.
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && display[0] != '\0';
}

void RenderIfPossible(vtkRenderWindow* window)
{
    if (CanRender(window))
        window->Render();
}

} // namespace ovra_viewer
