#pragma once
// Shape picking for the viewer: the pick ray through a click position, the multi-candidate
// ray picker (octree, visibility and screen filters in front of the exact test of the
// picking system), and the rectangle picker of the rubber band. Records are the picking
// system's PickResultsOutput with `shape` set to the picked top-level shape.
// GUI thread only.

#include "ovra_graphics_viewer_export.h"

#include "OvraPickTypes.h"

#include <TopoDS_Shape.hxx>
#include <gp_Dir.hxx>
#include <gp_Lin.hxx>

#include <vector>

class Bnd_Box;
class SarnBasicViewer;
class vtkRenderer;

// The line from the world point under (x, y) on the near plane (display depth 0) of the
// viewer's first renderer ((0, 0, 0) without one). A direction within 1e-6 rad of (0, 0, 1)
// asks for the active camera's direction of projection and is replaced by it, in the caller's
// variable too; any other direction is used as given.
OVRA_GRAPHICS_VIEWER_EXPORT gp_Lin BuildPickRay(SarnBasicViewer* viewer, int x, int y, gp_Dir& direction);

// Whether the shape's bounding box shows in the renderer's window and its centre lies in
// front of the camera.
OVRA_GRAPHICS_VIEWER_EXPORT bool IsShapeOnScreen(const TopoDS_Shape& shape, vtkRenderer* renderer);

// Keeps the non-null shapes the document reports visible, in their order.
class OVRA_GRAPHICS_VIEWER_EXPORT OvraPickerFilter
{
public:
    std::vector<TopoDS_Shape> Filter(const std::vector<TopoDS_Shape>& shapes);

private:
    void Perform();

    std::vector<TopoDS_Shape> m_input;
    std::vector<TopoDS_Shape> m_output;
};

// One pick along a ray over all document shapes, nearest hit first.
class OVRA_GRAPHICS_VIEWER_EXPORT MultiCandidatePicker
{
public:
    std::vector<PickResultsOutput> Pick(const gp_Lin& ray, double tolerance, PickingLevel level, vtkRenderer* renderer);

private:
    gp_Lin m_ray;
    double m_tolerance = 0.0;
    PickingLevel m_level = PickingLevel::Solid;
    vtkRenderer* m_renderer = nullptr;
    std::vector<PickResultsOutput> m_results;
};

// ---- rectangle picking -------------------------------------------------------------------
// Levels: 0 vertices, 1 edges, 2 faces, 3 whole shapes, 4 all four (whole shape first, then
// faces, edges and vertices). Mode 1 is a window (a whole shape's box must lie inside); any
// other mode is a crossing (touching is enough). Display coordinates count from the bottom
// left; rectangle bounds are inclusive and projected points are truncated to whole pixels.

// Picks among the visible candidates; 1 without renderer (results untouched), else 0.
OVRA_GRAPHICS_VIEWER_EXPORT int PickShapesInRectangle(vtkRenderer* renderer, const std::vector<TopoDS_Shape>& shapes,
    int x1, int y1, int x2, int y2, std::vector<PickResultsOutput>& results, int mode, int level);

// The hits of one shape, in level order (the index goes into every record).
OVRA_GRAPHICS_VIEWER_EXPORT std::vector<PickResult> PickShapeInRectangle(vtkRenderer* renderer,
    const TopoDS_Shape& shape, std::size_t index, int xmin, int ymin, int xmax, int ymax, int mode, int level);

// The tests fill the record's hit flag, point and parameters (the mode read from the record).
OVRA_GRAPHICS_VIEWER_EXPORT void TestShapeInRectangle(vtkRenderer* renderer, const TopoDS_Shape& shape,
    PickResult& record, int xmin, int ymin, int xmax, int ymax);
OVRA_GRAPHICS_VIEWER_EXPORT void TestBoxInRectangle(vtkRenderer* renderer, const Bnd_Box& box, PickResult& record,
    int xmin, int ymin, int xmax, int ymax);
OVRA_GRAPHICS_VIEWER_EXPORT void TestFaceInRectangle(vtkRenderer* renderer, const TopoDS_Shape& face,
    PickResult& record, int xmin, int ymin, int xmax, int ymax);
OVRA_GRAPHICS_VIEWER_EXPORT void TestEdgeInRectangle(vtkRenderer* renderer, const TopoDS_Shape& edge,
    PickResult& record, int xmin, int ymin, int xmax, int ymax);
OVRA_GRAPHICS_VIEWER_EXPORT void TestVertexInRectangle(vtkRenderer* renderer, const TopoDS_Shape& vertex,
    PickResult& record, int xmin, int ymin, int xmax, int ymax);

// Cohen-Sutherland: whether the display segment from a to b meets the rectangle.
OVRA_GRAPHICS_VIEWER_EXPORT bool SegmentIntersectsRectangle(const double a[2], const double b[2], int xmin, int ymin,
    int xmax, int ymax);
