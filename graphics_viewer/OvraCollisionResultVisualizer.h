#pragma once
// Shows the results of a collision check in a renderer: the overlap solid of each colliding
// pair, a line between the closest points of pairs that are apart, the colliding parts tinted
// by their state and, when asked, the parts in no colliding pair in the clear colour. It
// keeps what it added so the next display replaces it. Renders nothing; GUI thread only.

#include "ovra_graphics_viewer_export.h"

#include "OvraCollisionTypes.h"

#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>

#include <vtkActor.h>
#include <vtkSmartPointer.h>

#include <vector>

class vtkRenderer;

class OVRA_GRAPHICS_VIEWER_EXPORT OvraCollisionResultVisualizer
{
public:
    struct VisualizationOptions
    {
        bool showOverlapShapes = true;
        bool showDistanceLines = true;
        bool highlightCollidingParts = true;
        bool showClearParts = false;
        double deflection = 0.1; // relative
        double clearColor[3] = {0.0, 0.8, 0.0};
        double contactColor[3] = {1.0, 1.0, 0.0};
        double intersectColor[3] = {1.0, 0.0, 0.0};
        double containmentColor[3] = {0.8, 0.0, 0.8};
        double overlapColor[3] = {1.0, 0.2, 0.2};
        double distanceLineColor[3] = {0.0, 0.5, 1.0};
        double overlapOpacity = 0.7;
        double partOpacity = 0.9;
    };

    OvraCollisionResultVisualizer() = default;

    void setOptions(const VisualizationOptions& options) { m_options = options; }
    const VisualizationOptions& options() const { return m_options; }

    // The colour of a state; grey (0.5, 0.5, 0.5) for an unknown one.
    void getColorForState(int state, double color[3]) const;
    vtkSmartPointer<vtkActor> createHighlightActor(const TopoDS_Shape& shape, int state);
    vtkSmartPointer<vtkActor> createOverlapActor(const TopoDS_Shape& shape);
    // A 3-pixel line, not pickable.
    vtkSmartPointer<vtkActor> createDistanceLineActor(const gp_Pnt& a, const gp_Pnt& b);

    // Overlap and distance-line actors in result order, then part tints, then clear parts;
    // only actors with geometry. Touches no renderer.
    std::vector<vtkSmartPointer<vtkActor>> createActors(const std::vector<OvraCollisionResult>& results,
        const std::vector<TopoDS_Shape>& shapes);
    // Replaces the actors this visualizer last added to the renderer (nothing for null).
    void addToRenderer(vtkRenderer* renderer, const std::vector<OvraCollisionResult>& results,
        const std::vector<TopoDS_Shape>& shapes);
    // Removes the kept actors from the renderer and forgets them (nothing for null).
    void clearFromRenderer(vtkRenderer* renderer);

    const std::vector<vtkSmartPointer<vtkActor>>& actors() const { return m_actors; }

private:
    vtkSmartPointer<vtkActor> shapeToActor(const TopoDS_Shape& shape, const double color[3], double opacity);

    VisualizationOptions m_options;
    std::vector<vtkSmartPointer<vtkActor>> m_actors;
};
