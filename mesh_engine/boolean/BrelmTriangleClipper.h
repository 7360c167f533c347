#pragma once
// Triangle-level geometry of the mesh Boolean: a triangle split by a plane, and the segment
// along which two triangles cut each other. Pure functions of their arguments and one
// tolerance, which is compared with lengths, unnormalised plane distances and their products.

#include "brelm_mesh_export.h"
#include "BrelmGeometryTypes.h"

#include <array>
#include <vector>

struct BRELM_MESH_EXPORT BrelmTriangleClipResult {
    std::vector<std::array<BrelmPoint3D, 3>> above;
    std::vector<std::array<BrelmPoint3D, 3>> below;
    bool wasSplit = false;
};

struct BRELM_MESH_EXPORT BrelmTriangleIntersectionSegment {
    BrelmPoint3D start;
    BrelmPoint3D end;
    bool valid = false;
};

class BRELM_MESH_EXPORT BrelmTriangleClipper {
public:
    BrelmTriangleClipper() = default;

    void setTolerance(double tolerance) { m_tolerance = tolerance; }
    double getTolerance() const { return m_tolerance; }

    // normal · point − offset; the normal is not normalised.
    double signedDistToPlane(const BrelmPoint3D& point, const BrelmVector3D& normal, double offset) const;
    BrelmTriangleClipResult clipTriangleByPlane(const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c,
                                                const BrelmVector3D& normal, double offset) const;
    BrelmTriangleIntersectionSegment computeIntersectionSegment(const BrelmPoint3D& a0, const BrelmPoint3D& a1,
                                                                const BrelmPoint3D& a2, const BrelmPoint3D& b0,
                                                                const BrelmPoint3D& b1, const BrelmPoint3D& b2) const;

private:
    BrelmPoint3D linePlaneIntersection(const BrelmPoint3D& p, const BrelmPoint3D& q, const BrelmVector3D& normal,
                                       double offset) const;
    bool edgeIntersectsTriangle(const BrelmPoint3D& p, const BrelmPoint3D& q, const BrelmPoint3D& t0,
                                const BrelmPoint3D& t1, const BrelmPoint3D& t2, BrelmPoint3D& point) const;
    void fanTriangulate(const std::vector<BrelmPoint3D>& polygon,
                        std::vector<std::array<BrelmPoint3D, 3>>& triangles) const;

    double m_tolerance = 1e-9;
};
