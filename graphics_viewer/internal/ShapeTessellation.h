#pragma once
// Display tessellation: a whole shape to the face and edge poly data that the shape actor
// store puts behind each shape's two actors. The mesh settings (deflection, angle, edge
// segment angle) are read from OvraDebugSettings at each call, so a changed setting applies
// to the next shape converted.

#include <Adaptor3d_Curve.hxx>
#include <Poly_Triangulation.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>

#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include <vector>

#include <IMeshTools_Parameters.hxx>

namespace ovra_viewer {

// The display mesh settings for an angle and a relative deflection.
IMeshTools_Parameters DisplayMeshParameters(double angle, double deflection);

// Meshes the shape in place (relative deflection, in parallel; the triangulation stays on
// its faces) and returns its triangles, nodes not shared between faces, in face explorer
// order. When the first mesh yields no triangle the shape is meshed once more, finer.
// May raise OpenCASCADE failures from the mesher.
vtkSmartPointer<vtkPolyData> ShapeToFacePolyData(const TopoDS_Shape& shape);

// Every edge occurrence of the shape as a polyline of two-point lines; an edge shared by two
// faces appears twice. An edge that cannot be discretised is skipped.
vtkSmartPointer<vtkPolyData> ShapeToEdgePolyData(const TopoDS_Shape& shape);

// Relative edge deflection per unit of length for a segment angle in degrees:
// (1 - cos a) / (2 pi).
double EdgeDeflectionFactor(double segmentAngleDegrees);
// The deflection of an edge of the given length: length * factor, or 0.01 for edges of
// length 1e-7 or less.
double EdgeDeflection(double length, double factor);

// Quasi-uniform deflection points of the curve (C1), appended to points. False, nothing
// appended, when the discretisation is not done.
bool DiscretiseCurve(const Adaptor3d_Curve& curve, double deflection, std::vector<gp_Pnt>& points);

// Appends the triangulation's nodes (placed by the location) to xyz and its triangles, as
// ids into xyz, to triangles; node order and winding as stored.
void AppendTriangulation(const Poly_Triangulation& triangulation, const TopLoc_Location& location,
    std::vector<double>& xyz, std::vector<vtkIdType>& triangles);
// Appends the points to xyz and joins each to the previous one by a segment.
void AppendPolyline(const gp_Pnt* points, std::size_t count, std::vector<double>& xyz, std::vector<vtkIdType>& segments);

// Poly data from flat arrays: points, then either triangles (three ids each) or lines (two
// ids each). The arrays are moved into VTK arrays without per-cell insertion.
vtkSmartPointer<vtkPolyData> MakeTrianglePolyData(const std::vector<double>& xyz, const std::vector<vtkIdType>& triangles);
vtkSmartPointer<vtkPolyData> MakeLinePolyData(const std::vector<double>& xyz, const std::vector<vtkIdType>& segments);

} // namespace ovra_viewer
