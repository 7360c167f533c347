// Line, circle and ellipse records: an edge on the whole curve.
#include "OvraGeometryConverter.h"
#include "SatGeometryHelpers.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <TopoDS_Edge.hxx>
#include <gp_Circ.hxx>
#include <gp_Elips.hxx>
#include <gp_Lin.hxx>

namespace ovra {

using sat::axesWithReference;
using sat::pointAt;
using sat::vectorAt;

namespace {

TopoDS_Shape makeLine(const std::vector<double>& n)
{
    return BRepBuilderAPI_MakeEdge(gp_Lin(pointAt(n, 0), gp_Dir(vectorAt(n, 3)))).Edge();
}

// A circle takes its X direction from the world Z axis.
TopoDS_Shape makeCircle(const std::vector<double>& n)
{
    const gp_Ax2 axes = axesWithReference(pointAt(n, 0), vectorAt(n, 3), gp_Vec(0.0, 0.0, 1.0));
    return BRepBuilderAPI_MakeEdge(gp_Circ(axes, n[6])).Edge();
}

// An ellipse's major axis lies along its normal turned a quarter turn about Z.
TopoDS_Shape makeEllipse(const std::vector<double>& n)
{
    const gp_Ax2 axes = axesWithReference(pointAt(n, 0), vectorAt(n, 3), gp_Vec(-n[4], n[3], 0.0));
    return BRepBuilderAPI_MakeEdge(gp_Elips(axes, n[6], n[7])).Edge();
}

} // namespace

TopoDS_Shape OvraGeometryConverter::buildStraightCurve(const std::string& record, std::size_t& pos)
{
    return buildFromNumbers(record, pos, 6, makeLine);
}

TopoDS_Shape OvraGeometryConverter::buildCircleCurve(const std::string& record, std::size_t& pos)
{
    return buildFromNumbers(record, pos, 7, makeCircle);
}

TopoDS_Shape OvraGeometryConverter::buildEllipseCurve(const std::string& record, std::size_t& pos)
{
    return buildFromNumbers(record, pos, 8, makeEllipse);
}

} // namespace ovra
