#pragma once
// One edge or one face of a shape as a ready VTK actor, for highlights and previews. The
// actors are not added to any renderer.

#include "ovra_graphics_viewer_export.h"

#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>

#include <vtkActor.h>
#include <vtkSmartPointer.h>

class OVRA_GRAPHICS_VIEWER_EXPORT OvraOccEdgeFaceToVtk
{
public:
    // The edge's 3D curve (located) as a polyline, discretised quasi-uniformly with the
    // deflection; VTK's default property. An empty pointer when the edge has no 3D curve,
    // a reversed parameter range or a discretisation that fails.
    static vtkSmartPointer<vtkActor> TopoDS_EdgeToVTKActor(const TopoDS_Edge& edge, double deflection);

    // The face's triangulation (meshed with the absolute deflection and angle 0.5 when it
    // has none) in model coordinates, node order as stored (the face orientation is not
    // applied); grey (0.8, 0.8, 0.8), opaque, surface. An empty pointer when the face cannot
    // be triangulated.
    static vtkSmartPointer<vtkActor> TopoDS_FaceToVTKActor(const TopoDS_Face& face, double deflection);
};
