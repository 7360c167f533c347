#pragma once
// False colours of a surface analysis on a displayed shape: each point of the shape's display
// mesh gets the draft angle or the wall thickness sampled at its surface parameters, and the
// face actor maps those scalars through a blue (minimum) to red (maximum) lookup table.
//
// The display mesh must hold the faces' triangulation nodes face after face in face explorer
// order, node 1 first, faces without triangulation contributing nothing (the display
// tessellation builds it so). GUI thread, like the actors it changes.

#include "ovra_graphics_viewer_export.h"

#include "SurfaceQualityAnalyzer.h" // AnalysisColoringGrid

#include <TopoDS_Shape.hxx>

#include <vector>

class vtkActor;
class vtkPolyData;

class OVRA_GRAPHICS_VIEWER_EXPORT AnalysisColoringHelper
{
public:
    // Point scalars "DraftAngle" (degrees) from the grids, projected onto each face within its
    // bounds. False, nothing changed, for a null poly data, actor or shape, an empty grid list
    // or poly data without points.
    static bool ApplyDraftColoring(const TopoDS_Shape& shape, vtkPolyData* polyData, vtkActor* actor,
        const std::vector<AnalysisColoringGrid>& grids);
    // Point scalars "Thickness" (model units), projected onto the whole surface of each face.
    static bool ApplyThicknessColoring(const TopoDS_Shape& shape, vtkPolyData* polyData, vtkActor* actor,
        const std::vector<AnalysisColoringGrid>& grids);
    // Removes both arrays and turns the mapper's scalar colouring off: the actor's own colour
    // shows again.
    static void ClearAnalysisColoring(vtkPolyData* polyData, vtkActor* actor);

    // The grid's value at the surface parameters (bilinear, clamped to the grid); the grid's
    // minimum for a grid of fewer than two samples along a direction or without values.
    static double InterpolateGrid(const AnalysisColoringGrid& grid, double u, double v);
};
