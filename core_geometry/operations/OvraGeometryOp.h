#pragma once
// Modelling operations on OpenCASCADE shapes: small queries on faces and shapes and IGES
// output. Every operation is static and runs on the caller's thread; the class holds nothing.

#include "ovra_core_geometry_export.h"

#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>

#include <string>

class OVRA_CORE_GEOMETRY_EXPORT OvraGeometryOp
{
public:
    OvraGeometryOp() = default;
    ~OvraGeometryOp() = default;
    OvraGeometryOp& operator=(const OvraGeometryOp&) { return *this; }

    // ---- face and shape queries -------------------------------------------------------
    // vertexCount counts vertex visits (a vertex once per edge it bounds: 8 for a square);
    // centre is the mean of the visited vertex points and edge mid-points; area is the
    // face's surface area. A face without vertices and edges gives 0 and the origin.
    static void GetFaceGeometry(const TopoDS_Face& face, int& vertexCount, gp_Pnt& centre, double& area);
    // Same vertex count, centres within 1e-6 and areas within less than 1e-6; false for a
    // null face.
    static bool IsSameFace(const TopoDS_Face& a, const TopoDS_Face& b);
    // Triangles already stored on the shape's faces; never meshes. Writes one line to the
    // application log telling whether every face carried a triangulation.
    static int GetShapeTrianglesNum(const TopoDS_Shape& shape);

    // ---- IGES output ------------------------------------------------------------------
    // Writes the shape as IGES faces in millimetres; true only when the shape was taken and
    // the file written. A null shape gives false and no file.
    static bool SaveShapeToIgsFile(const std::string& path, TopoDS_Shape shape);
};
