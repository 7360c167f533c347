#pragma once
// Makes a triangle mesh conformal to a set of intersection edges: every triangle an edge
// crosses or touches is replaced by a fan over its corners and the points where the edges
// meet it, and those points become nodes, so that two meshes retriangulated against the same
// edges share them. Only positions pass into the result (ids renumbered from 1).

#include "brelm_mesh_export.h"
#include "BrelmGeometryTypes.h"
#include "BrelmTriangleSpatialGrid.h"

#include <array>
#include <string>
#include <vector>

class BrelmMesh;

struct BRELM_MESH_EXPORT BrelmRetriangulationResult {
    BrelmMesh* mesh = nullptr;
    int retriangulatedTriangleCount = 0;
    int addedNodeCount = 0;
    bool success = false;
    std::string message;
};

class BRELM_MESH_EXPORT BrelmIntersectionRetriangulator {
public:
    BrelmIntersectionRetriangulator() = default;

    void setTolerance(double tolerance) { m_tolerance = tolerance; }
    double getTolerance() const { return m_tolerance; }

    BrelmRetriangulationResult retriangulate(const BrelmMesh* mesh, const std::vector<BrelmIntersectionEdge>& edges);

private:
    class PointSet;

    std::vector<BrelmPoint3D> findIntersectionPointsInTriangle(const BrelmIntersectionEdge& edge, const BrelmPoint3D& a,
                                                               const BrelmPoint3D& b, const BrelmPoint3D& c) const;
    int findOrAddNode(const BrelmPoint3D& point, PointSet& points) const;
    bool isPointInTriangle(const BrelmPoint3D& p, const BrelmPoint3D& a, const BrelmPoint3D& b,
                           const BrelmPoint3D& c) const;
    bool segmentEdgeIntersection(const BrelmPoint3D& p0, const BrelmPoint3D& p1, const BrelmPoint3D& q0,
                                 const BrelmPoint3D& q1, BrelmPoint3D& point) const;
    void fanTriangulate(const std::array<int, 3>& corners, const std::vector<int>& extra,
                        const std::vector<BrelmPoint3D>& points, std::vector<std::array<int, 3>>& triangles) const;
    void computeTriangleNormal(const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c, double& x,
                               double& y, double& z) const;
    double triangleAreaSquared(const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c) const;

    double m_tolerance = 1e-9;
};
