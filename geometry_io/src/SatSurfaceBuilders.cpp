// Surface records: a face on the whole analytic surface.
#include "OvraGeometryConverter.h"
#include "SatGeometryHelpers.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Ax3.hxx>
#include <gp_Cone.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Pln.hxx>
#include <gp_Sphere.hxx>
#include <gp_Torus.hxx>

namespace ovra {

using sat::axesWithReference;
using sat::pointAt;
using sat::vectorAt;

namespace {

// Surfaces take their X direction from the world X axis.
gp_Ax3 surfaceAxes(const std::vector<double>& n)
{
    // The normal (numbers 3 to 5) is the main axis; a normal along world X, such as (1,0,0),
    // leaves OpenCASCADE to choose the X direction.
    return gp_Ax3(axesWithReference(pointAt(n, 0), vectorAt(n, 3), gp_Vec(1.0, 0.0, 0.0)));
}

TopoDS_Shape makePlane(const std::vector<double>& n)
{
    return BRepBuilderAPI_MakeFace(gp_Pln(surfaceAxes(n))).Face();
}

TopoDS_Shape makeCylinder(const std::vector<double>& n)
{
    return BRepBuilderAPI_MakeFace(gp_Cylinder(surfaceAxes(n), n[6])).Face();
}

TopoDS_Shape makeCone(const std::vector<double>& n)
{
    // gp_Cone takes the semi-angle before the reference radius, so n[6] is read as an angle and
    // n[7] as a radius.
    return BRepBuilderAPI_MakeFace(gp_Cone(surfaceAxes(n), n[6], n[7])).Face();
}

TopoDS_Shape makeSphere(const std::vector<double>& n)
{
    // A sphere uses world Z as its axis and n[3] as its radius, so four numbers suffice.
    return BRepBuilderAPI_MakeFace(gp_Sphere(gp_Ax3(pointAt(n, 0), gp_Dir(0.0, 0.0, 1.0)), n[3])).Face();
}

TopoDS_Shape makeTorus(const std::vector<double>& n)
{
    // n[6] is the major radius and n[7] the minor, in gp_Torus order.
    return BRepBuilderAPI_MakeFace(gp_Torus(surfaceAxes(n), n[6], n[7])).Face();
}

} // namespace

TopoDS_Shape OvraGeometryConverter::buildPlaneSurface(const std::string& record, std::size_t& pos)
{
    // Each count is one past the highest index its maker reads: 6 for origin and normal, 7 with a
    // radius, 8 with two more values.
    return buildFromNumbers(record, pos, 6, makePlane);
}

TopoDS_Shape OvraGeometryConverter::buildCylinderSurface(const std::string& record, std::size_t& pos)
{
    return buildFromNumbers(record, pos, 7, makeCylinder);
}

TopoDS_Shape OvraGeometryConverter::buildConeSurface(const std::string& record, std::size_t& pos)
{
    return buildFromNumbers(record, pos, 8, makeCone);
}

TopoDS_Shape OvraGeometryConverter::buildSphereSurface(const std::string& record, std::size_t& pos)
{
    return buildFromNumbers(record, pos, 4, makeSphere);
}

TopoDS_Shape OvraGeometryConverter::buildTorusSurface(const std::string& record, std::size_t& pos)
{
    return buildFromNumbers(record, pos, 8, makeTorus);
}

} // namespace ovra
