#pragma once
// The nearest points of an unbounded line and an edge's curve, shared by the near snap and
// the point picker's line-against-edge search.

#include <TopoDS_Edge.hxx>
#include <gp_Lin.hxx>
#include <gp_Pnt.hxx>

namespace ovra_viewer {

// The first extremum between the line and the edge's 3D curve within the edge's range: its
// point on the line, its point on the curve and their distance. False for an edge without
// curve or when no extremum is found.
bool LineEdgeExtremum(const gp_Lin& line, const TopoDS_Edge& edge, gp_Pnt& onLine, gp_Pnt& onCurve, double& distance);

} // namespace ovra_viewer
