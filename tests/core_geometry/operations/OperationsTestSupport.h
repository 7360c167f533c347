/*
 * Gives the modelling-operation tests one header to include. It re-exports the document fixture,
 * shape measures and label readers from the geometry-core support namespace under ops_test, and
 * adds small builders for boxes, edges, polygon wires and faces, translated copies, and a face
 * with no surface. It also adds a file-existence check. Everything is inline, and the one piece of
 * state is the lazily built broken face.
 */
#pragma once
// Shared helpers of the modelling-operation tests: the document fixture, shape measures and
// label readers of the geometry-core support header, and small shape builders.

#include "../support/CoreGeometryTestSupport.h"

#include "OvraTestSupport.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Trsf.hxx>
#include <gp_Vec.hxx>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace ops_test {

constexpr double kPi = 3.14159265358979323846;

using core_geometry_test::Box3;
using core_geometry_test::BoxOf;
using core_geometry_test::ChildNames;
using core_geometry_test::DocumentFixture;
using core_geometry_test::EntryOf;
using core_geometry_test::ExpectBoxNear;
using core_geometry_test::KeyOf;
using core_geometry_test::NameOf;
using core_geometry_test::ShapeOf;
using core_geometry_test::TypeCodeOf;
using core_geometry_test::VolumeOf;

inline TopoDS_Shape MakeBox(const gp_Pnt& corner, double dx, double dy, double dz)
{
    return BRepPrimAPI_MakeBox(corner, dx, dy, dz).Shape();
}

inline double AreaOf(const TopoDS_Shape& shape)
{
    // SurfaceProperties stores the total face area as the "mass" of the properties.
    GProp_GProps props;
    BRepGProp::SurfaceProperties(shape, props);
    return props.Mass();
}

// Number of distinct sub-shapes of the kind.
inline int CountOf(const TopoDS_Shape& shape, TopAbs_ShapeEnum kind)
{
    // The indexed map keeps each shared sub-shape once, so a box counts 12 edges. A
    // TopExp_Explorer would count every occurrence: 24 edges, two per face.
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(shape, kind, map);
    return map.Extent();
}

inline TopoDS_Edge Segment(const gp_Pnt& a, const gp_Pnt& b)
{
    return BRepBuilderAPI_MakeEdge(a, b).Edge();
}

// Closed polygon wire through the points.
inline TopoDS_Wire PolygonWire(const std::vector<gp_Pnt>& points)
{
    BRepBuilderAPI_MakePolygon polygon;
    for (const gp_Pnt& p : points)
        polygon.Add(p);
    // Close adds the edge from the last point back to the first, so callers list each corner only
    // once.
    polygon.Close();
    return polygon.Wire();
}

inline TopoDS_Face PolygonFace(const std::vector<gp_Pnt>& points)
{
    // MakeFace finds the plane of the wire, so the points must be coplanar.
    return BRepBuilderAPI_MakeFace(PolygonWire(points)).Face();
}

// Axis-aligned square in the plane z = height.
inline TopoDS_Wire SquareWire(double xmin, double ymin, double side, double height = 0.0)
{
    // The corners run counter-clockwise when seen from +z.
    return PolygonWire({gp_Pnt(xmin, ymin, height), gp_Pnt(xmin + side, ymin, height),
                        gp_Pnt(xmin + side, ymin + side, height), gp_Pnt(xmin, ymin + side, height)});
}

// A face without a surface: the Boolean algorithms refuse it (not done).
inline const TopoDS_Shape& BrokenFace()
{
    // The face is built once, on the first call. Callers get a reference to the same static shape
    // every time.
    static const TopoDS_Shape broken = [] {
        TopoDS_Face face;
        BRep_Builder().MakeFace(face);
        return face;
    }();
    return broken;
}

inline TopoDS_Shape Moved(const TopoDS_Shape& shape, const gp_Vec& by)
{
    gp_Trsf trsf;
    trsf.SetTranslation(by);
    // Standard_True asks BRepBuilderAPI_Transform for a copy of the geometry, not just a new
    // location on the same shape.
    return BRepBuilderAPI_Transform(shape, trsf, Standard_True).Shape();
}

inline bool FileExists(const std::string& path)
{
    std::error_code ec;
    // The error_code overload does not throw. An error in the check reads as false.
    return std::filesystem::exists(path, ec);
}

} // namespace ops_test
