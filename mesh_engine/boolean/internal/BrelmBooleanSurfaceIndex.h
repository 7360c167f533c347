#pragma once
// Shared geometry of the open-surface, curve and point roads: the quantised node map that
// makes equal positions share one result node, fan triangles of a mesh, closest points on
// segments, and a surface prepared once for many point and segment questions. The prepared
// surface answers exactly what the plain scans over every triangle answer; its grids only
// decide which triangles are worth asking.

#include "BrelmBooleanInternal.h"
#include "BrelmGeometryTypes.h"
#include "BrelmMesh.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshNode.h"

#include <array>
#include <cstddef>
#include <unordered_map>
#include <vector>

namespace brelm_boolean {

// Möller–Trumbore on the segment p0-p1 with every bound inclusive; parallel when the
// determinant is below `parallelLimit`.
bool segmentTriangleHit(const BrelmPoint3D& p0, const BrelmPoint3D& p1, const BrelmPoint3D& t0,
                        const BrelmPoint3D& t1, const BrelmPoint3D& t2, double parallelLimit, BrelmPoint3D& hit);

// Möller–Trumbore on a ray with tolerances: a hit needs |det| > eps, u and v in
// [-eps, 1 + eps] and t > eps. The direction is used as given.
bool rayTriangleIntersection(const BrelmPoint3D& origin, const BrelmVector3D& direction, const BrelmPoint3D& a,
                             const BrelmPoint3D& b, const BrelmPoint3D& c, BrelmPoint3D& hit, double eps);

// Within eps of the triangle's plane, over the triangle with barycentric slack eps; a
// triangle whose normal or barycentric denominator is at most eps is never near.
bool isPointNearTriangle(const BrelmPoint3D& p, const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c,
                         double eps);

BrelmPoint3D closestPointOnSegment(const BrelmPoint3D& p, const BrelmPoint3D& a, const BrelmPoint3D& b);

// Closest points of two segments with clamped parameters; always true.
bool closestPointsBetweenSegments(const BrelmPoint3D& a0, const BrelmPoint3D& a1, const BrelmPoint3D& b0,
                                  const BrelmPoint3D& b1, double& s, double& t, BrelmPoint3D& pa, BrelmPoint3D& pb);

// Equal positions (by their key on a lattice of the quantum) share one node of the bound
// mesh; a new node sits at the position itself, not at its cell.
class QuantizedNodeMap {
public:
    QuantizedNodeMap(BrelmMesh& mesh, double quantum, std::size_t expectedKeys = 0);
    int getOrCreate(const BrelmPoint3D& position);
    void insertIfAbsent(const BrelmPoint3D& position) { getOrCreate(position); }

private:
    BrelmMesh& m_mesh;
    double m_inverse;
    std::unordered_map<PointKey, int, PointKeyHash> m_ids;
};

using TrianglePoints = std::array<BrelmPoint3D, 3>;

// Calls `visit(a, b, c)` with the fan triangles (node 0, node k-1, node k) of every element
// with three or more node ids whose first node resolves; triangles with a node that does not
// resolve are left out.
template <typename Visit>
void forEachFanTriangle(const BrelmMesh& mesh, const Visit& visit)
{
    for (const BrelmMeshElement* element : mesh.getElements()) {
        if (!element || element->getNodeIds().size() < 3)
            continue;
        const std::vector<int>& ids = element->getNodeIds();
        const BrelmMeshNode* first = mesh.getNode(ids[0]);
        if (!first)
            continue;
        for (std::size_t k = 2; k < ids.size(); ++k) {
            const BrelmMeshNode* b = mesh.getNode(ids[k - 1]);
            const BrelmMeshNode* c = mesh.getNode(ids[k]);
            if (b && c)
                visit(first->getPosition(), b->getPosition(), c->getPosition());
        }
    }
}

// The fan triangles of forEachFanTriangle, gathered.
std::vector<TrianglePoints> fanTriangles(const BrelmMesh& mesh);

// The signed distance of p to the nearest of a list of oriented triangles (the first of
// equally near ones), measured along that triangle's unit normal.
struct OrientedTriangle {
    BrelmPoint3D a;
    BrelmPoint3D b;
    BrelmPoint3D c;
    BrelmVector3D normal;
};
BrelmPoint3D nearestPointOnTriangle(const BrelmPoint3D& p, const BrelmPoint3D& a, const BrelmPoint3D& b,
                                    const BrelmPoint3D& c);
// Oriented fan triangles whose unit normal is longer than `minimumNormal` (degenerate ones
// have a zero normal and never qualify).
std::vector<OrientedTriangle> orientedTriangles(const BrelmMesh& mesh, double minimumNormal);

// Nearest-triangle queries over a fixed list, answered through a uniform grid searched in
// growing shells; the answer is the one a scan of the list in order gives.
class NearestTriangleIndex {
public:
    explicit NearestTriangleIndex(const std::vector<OrientedTriangle>& triangles);
    // False (distance 0) for an empty list.
    bool signedDistance(const BrelmPoint3D& p, double& distance) const;

private:
    const std::vector<OrientedTriangle>& m_triangles;
    std::array<double, 3> m_min{};
    std::array<double, 3> m_cell{};
    std::array<int, 3> m_res{};
    std::vector<std::vector<int>> m_cells;
    mutable std::vector<unsigned> m_seen;
    mutable unsigned m_stamp = 0;
};

// One closed or open surface prepared for point and segment questions. `tolerance` is the
// engine tolerance the plain tests read.
class PreparedSurface {
public:
    PreparedSurface(const BrelmMesh* mesh, double tolerance);

    // Inside by a majority of five ray parities over long segments (the engine's
    // point-in-mesh test).
    bool isInside(const BrelmPoint3D& p) const;
    // Within max(tolerance, 1e-8) of a triangle's plane and over the triangle (the engine's
    // near-surface test).
    bool isNear(const BrelmPoint3D& p) const;
    // Near, or within max(tolerance, 1e-8) of a triangle of any size, slivers included.
    bool isOnSurface(const BrelmPoint3D& p) const;
    // Inside by five true rays, hits closer than 10 max(tol, 1e-8) counted once.
    bool isInsideByRayVote(const BrelmPoint3D& p, double tol) const;
    // Triangles (positions in triangles()) whose padded box meets the box of the segment,
    // ascending.
    std::vector<int> segmentCandidates(const BrelmPoint3D& a, const BrelmPoint3D& b) const;

    const std::vector<TrianglePoints>& triangles() const { return m_triangles; }
    const BrelmBoundingBox& box() const { return m_box; }

private:
    struct RayGrid {
        BrelmVector3D direction;
        BrelmVector3D e1;
        BrelmVector3D e2;
        double min1 = 0.0, min2 = 0.0, cell1 = 1.0, cell2 = 1.0;
        int res = 0;
        std::vector<std::vector<int>> cells;
    };
    const std::vector<int>* rayCandidates(int ray, const BrelmPoint3D& p) const;
    template <typename Hit>
    bool majorityInside(const BrelmPoint3D& p, double merge, Hit&& hitOf) const;
    void buildRayGrids();
    void buildVolumeGrid();
    int volumeCell(int axis, double value) const;
    // The triangles listed in the volume cell of p (padded so that every triangle within
    // the tolerance of p is among them), or null when p lies off the grid.
    const std::vector<int>* volumeCandidates(const BrelmPoint3D& p) const;

    double m_tolerance;
    BrelmBoundingBox m_box;
    std::vector<TrianglePoints> m_triangles;
    std::vector<std::array<double, 6>> m_padded;
    double m_slack = 0.0;
    std::array<RayGrid, 5> m_rays;
    std::array<double, 3> m_min{};
    std::array<double, 3> m_cell{};
    std::array<int, 3> m_res{};
    std::vector<std::vector<int>> m_cells;
};

} // namespace brelm_boolean
