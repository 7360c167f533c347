#pragma once
// Turns a finished mesh of the meshing library into the one actor that the meshing command
// shows as a green wireframe over the model. Keeps nothing: the caller owns the actor, which
// holds its mapper and data.

#include "ovra_gui_platform_export.h"

#include <vtkActor.h>
#include <vtkSmartPointer.h>

class OvraMeshData;

class OVRA_GUI_PLATFORM_EXPORT OvraMeshVtkBuilder
{
public:
    // Null only when the entry holds no mesh or a mesh without nodes. A mesh whose elements
    // are all of kinds that cannot be drawn still gives an actor (with nothing to draw).
    static vtkSmartPointer<vtkActor> build(const OvraMeshData& entry);
};
