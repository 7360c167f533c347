#pragma once
// The point picker every draw operation calls: the world point under the cursor brought onto
// the working plane and snapped (marker and status text included), and a line-against-shape
// search that finds which of the remembered shapes a point lies on. One process-wide
// instance; GUI thread only.

#include "ovra_graphics_viewer_export.h"

#include "SnapResult.h"

#include <QString>

#include <TopoDS_Shape.hxx>
#include <gp_Lin.hxx>
#include <gp_Pnt.hxx>

#include <vector>

class SarnBasicViewer;

// A point found on a pick line, and the shape whose edge or face gave it.
struct PickedPointRecord
{
    gp_Pnt point;
    double squaredDistance = -1.0;
    const TopoDS_Shape* shape = nullptr;
    int kind = 0;
};

class OVRA_GRAPHICS_VIEWER_EXPORT PickerMgr
{
public:
    // Created on first use, never destroyed.
    static PickerMgr* GetInstance();

    // The point a draw operation should use: on the working plane unless 3D snapping is on,
    // then moved to the first snap candidate (marker shown, status text set); without a
    // candidate the marker goes and the status text stays.
    gp_Pnt GetPickPoint(SarnBasicViewer* viewer, gp_Pnt picked);
    // The picked point moved along the view direction onto the working plane; unchanged
    // without plane or when the line does not cut the plane in one point.
    gp_Pnt CalculatePointOnPlane(SarnBasicViewer* viewer, gp_Pnt picked);

    // The point of the pick line nearest to each edge of a wire or edge (none for other
    // types); each also becomes a record pointing at `shape`.
    std::vector<gp_Pnt> GetPickPointOnEdge(const TopoDS_Shape* shape, const gp_Lin& line);
    // Where the segment of the line from its origin to parameter 1 enters each face (0.01 of
    // tolerance); each also becomes a record.
    std::vector<gp_Pnt> GetPickPointOnSolid(const TopoDS_Shape* shape, const gp_Lin& line);
    // Of the backup selection list, the shape nearest to the point along the view direction;
    // null when none. The pointer stays valid until the next call.
    const TopoDS_Shape* GetSinglePickObject(SarnBasicViewer* viewer, gp_Pnt point);

    const std::vector<PickedPointRecord>& GetRecords() const { return m_records; }

private:
    PickerMgr() = default;
    void RenderSnapPoint(SarnBasicViewer* viewer, const sSnapResult* result);

    std::vector<PickedPointRecord> m_records;
    // The shapes the records of the last GetSinglePickObject point into.
    std::vector<TopoDS_Shape> m_pickedShapes;

    static PickerMgr* m_PickerInstace;
};

// The status text of a snap kind at the point; empty for an unknown kind.
OVRA_GRAPHICS_VIEWER_EXPORT QString SnapStatusText(const sSnapResult& result);
