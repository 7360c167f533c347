#pragma once
// Snap candidates near the cursor: grid points of the working plane, then, document shape by
// document shape, the points of edges nearest to the line of sight, the middle points of edges,
// the vertices and the feet of the perpendicular from the drawing's first point onto edges.
// Every candidate within the tolerance is kept in the order found, nothing sorted; the list
// form keeps those on the working plane. Candidates accumulate over the calls made on one
// manager: the point picker makes a new one per point. GUI thread only.

#include "ovra_graphics_viewer_export.h"

#include "SnapResult.h"

#include <TopoDS_Shape.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Pnt2d.hxx>

#include <vector>

class SarnBasicViewer;
class vtkRenderer;

class OVRA_GRAPHICS_VIEWER_EXPORT BrepSnapMgr
{
public:
    BrepSnapMgr() = default;
    BrepSnapMgr(const BrepSnapMgr&) = default; // the copy shares the renderer
    BrepSnapMgr& operator=(const BrepSnapMgr&) = default;
    ~BrepSnapMgr() = default;

    // The point picker's form: grid (when switched on) and geometry within the tolerance, then
    // `out` is replaced by the candidates on the viewer's working plane (none without plane).
    // False, with nothing searched and `out` unchanged, when the viewer has no renderer;
    // otherwise whether any candidate was accepted, also one off the plane.
    bool PerformSnap(const double* point, std::vector<sSnapResult>& out, gp_Dir viewDir, double tolerance,
        SarnBasicViewer* viewer);
    // Grid and geometry with the manager's tolerance; no plane filter; the last candidate.
    bool PerformSnap(const double* point, sSnapResult& result, gp_Dir viewDir, SarnBasicViewer* viewer);
    // Geometry, then grid, through the renderer remembered from an earlier call with a viewer
    // (without one nothing is searched); the last candidate.
    bool PerformSnap(const double* point, sSnapResult& result, gp_Dir viewDir, double tolerance);

    void InitGridData(std::vector<gp_Pnt> points) { m_gridPoints = std::move(points); }

    const std::vector<sSnapResult>& GetSnapResults() const { return m_snapResults; }

private:
    void SnapOnGeometry();
    void SnapOnGrid();
    void GetAllSnappabledGeometry(std::vector<TopoDS_Shape>& shapes);
    gp_Pnt2d Get2DCoordinate(const gp_Pnt& point);
    // The on-screen distance from the pick, or the model distance under 3D snapping.
    double PointDistance(const gp_Pnt& point, bool modelUnits);
    void Accept(int type, const gp_Pnt& point, double distance);
    // Steps shared by the forms with a viewer: renderer, pick's display position, point.
    bool Begin(const double* point, SarnBasicViewer* viewer);

    void SnapNear(const TopoDS_Shape& shape);
    void SnapMiddle(const TopoDS_Shape& shape, bool modelUnits);
    void SnapEnd(const TopoDS_Shape& shape, bool modelUnits);
    void SnapPerpendicular(const TopoDS_Shape& shape, const gp_Pnt& firstPoint);

    std::vector<gp_Pnt> m_gridPoints;
    gp_Pnt m_pickPoint;
    sSnapResult m_snapResult;
    bool m_bSnapped = false;
    std::vector<sSnapResult> m_snapResults;
    gp_Dir m_viewDir = gp_Dir(1, 0, 0);
    double m_tolerance = 5.0;
    double m_gridToleranceSq = 25.0;
    vtkRenderer* m_renderer = nullptr;
    gp_Pnt2d m_pickDisplayPoint;
};
