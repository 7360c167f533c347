#pragma once
// VTK's X11 render window aborts the process when it cannot reach an X server, so the
// viewer's code renders only through this guard.

class vtkRenderWindow;

namespace ovra_viewer {

// True when rendering the window cannot abort: it already has a display connection, or the
// environment names one.
bool CanRender(vtkRenderWindow* window);
// Renders the window when CanRender; nothing for a null window.
void RenderIfPossible(vtkRenderWindow* window);

} // namespace ovra_viewer
