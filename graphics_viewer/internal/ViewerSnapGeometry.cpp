/*
 * Finds the nearest points of a pick line and an edge's 3D curve. The line is limited to a
 * parameter interval around the edge's bounding box, and OpenCASCADE's curve-curve extrema runs
 * over it; any OpenCASCADE failure gives false.
 */
#include "ViewerSnapGeometry.h"

#include <BRepBndLib.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GeomAPI_ExtremaCurveCurve.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Line.hxx>
#include <Standard_Failure.hxx>

#include <cmath>

namespace ovra_viewer {

bool LineEdgeExtremum(const gp_Lin& line, const TopoDS_Edge& edge, gp_Pnt& onLine, gp_Pnt& onCurve, double& distance)
{
    double first = 0.0;
    double last = 0.0;
    // first and last receive the edge's parameter range on its curve, which bounds the curve side
    // of the search.
    const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
    if (curve.IsNull())
        return false;
    try {
        // The line is unbounded; its stretch beside the edge's box holds every extremum, and a
        // bounded range keeps the general curve-curve search away from infinite parameters.
        Bnd_Box box;
        BRepBndLib::Add(edge, box, Standard_False);
        if (box.IsVoid())
            return false;
        double lo[3];
        double hi[3];
        box.Get(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
        const gp_Pnt centre((lo[0] + hi[0]) * 0.5, (lo[1] + hi[1]) * 0.5, (lo[2] + hi[2]) * 0.5);
        // The box diagonal plus one, taken on both sides. For example, a unit cube has diagonal
        // 1.732, so the line is searched over middle ± 2.732. The added 1 keeps the range nonzero
        // for a point-sized box.
        const double reach = gp_Pnt(lo[0], lo[1], lo[2]).Distance(gp_Pnt(hi[0], hi[1], hi[2])) + 1.0;
        // The line parameter of the centre's projection onto the line; the line's direction is a
        // unit vector.
        const double middle = gp_Vec(line.Location(), centre).Dot(gp_Vec(line.Direction()));
        const Handle(Geom_Line) lineCurve = new Geom_Line(line);
        GeomAPI_ExtremaCurveCurve extrema(lineCurve, curve, middle - reach, middle + reach, first, last);
        if (extrema.NbExtrema() == 0)
            return false;
        // Takes the first extremum in the order the algorithm reports them; this code does not
        // sort them by distance.
        extrema.Points(1, onLine, onCurve);
        distance = extrema.Distance(1);
        return true;
    } catch (const Standard_Failure&) {
        return false;
    }
}

} // namespace ovra_viewer
