#pragma once
// Face references of document shapes as short texts ("<shape tag>:<face tag>") and the rigid
// motions that bring the part of reference B into a mate relation with reference A. Normals
// are the surfaces' own directions, not corrected for face orientation; a reference's centre
// is the centre of its bounding box. Every compute function returns false at once, its output
// untouched, when A or B is empty.

#include "ovra_core_geometry_export.h"

#include <TopoDS_Shape.hxx>
#include <gp_Ax1.hxx>
#include <gp_Pln.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>
#include <gp_Vec.hxx>

#include <string>

namespace AssemblyGeometryHelper {

// Empty for anything but a face of a top-level document shape with its own sub-shape label.
OVRA_CORE_GEOMETRY_EXPORT std::string EncodeRefGeom(TopoDS_Shape& face);
// The referenced sub-shape, or a null shape for a text that does not parse or names nothing.
OVRA_CORE_GEOMETRY_EXPORT TopoDS_Shape DecodeRefGeom(const std::string& text);

OVRA_CORE_GEOMETRY_EXPORT bool GetFacePlane(const std::string& text, gp_Pln& plane);
OVRA_CORE_GEOMETRY_EXPORT bool GetCylinderAxis(const std::string& text, gp_Ax1& axis);
// Centre of the referenced shape's bounding box; the origin when there is none.
OVRA_CORE_GEOMETRY_EXPORT gp_Pnt GetFaceCenter(const std::string& text);

// Plane B turned to face plane A and moved onto its centre.
OVRA_CORE_GEOMETRY_EXPORT bool ComputeCoincidentTransform(const std::string& A, const std::string& B,
                                                          gp_Trsf& result);
// Cylinder axis B turned to the nearer direction of axis A and moved onto its line.
OVRA_CORE_GEOMETRY_EXPORT bool ComputeConcentricTransform(const std::string& A, const std::string& B,
                                                          gp_Trsf& result);
// Plane B turned, about its centre, until the normals are parallel or anti-parallel.
OVRA_CORE_GEOMETRY_EXPORT bool ComputeParallelTransform(const std::string& A, const std::string& B,
                                                        gp_Trsf& result);
// Plane B turned, about its centre, until the normals make the angle (degrees).
OVRA_CORE_GEOMETRY_EXPORT bool ComputeAngleTransform(const std::string& A, const std::string& B, double angle,
                                                     gp_Trsf& result);
// The move along A's normal that puts B's centre at the distance, on the side it is on.
OVRA_CORE_GEOMETRY_EXPORT bool ComputeDistanceTranslation(const std::string& A, const std::string& B,
                                                          double distance, gp_Vec& result);
OVRA_CORE_GEOMETRY_EXPORT bool ComputePlanePlaneDist(const std::string& A, const std::string& B, double& distance);

} // namespace AssemblyGeometryHelper
