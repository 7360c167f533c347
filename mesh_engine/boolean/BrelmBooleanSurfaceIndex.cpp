// Geometry shared by the open-surface, curve and point roads, and the prepared surface whose
// grids narrow each point or segment question to the triangles that can answer it.
#include "BrelmBooleanSurfaceIndex.h"

#include "BrelmMesh.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshNode.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brelm_boolean {

// Möller–Trumbore test of the segment p0→p1 against one triangle. Because t must lie in [0, 1],
// only hits between the two ends count. The barycentric bounds have no slack, so edge hits count
// only when they fall exactly on the boundary. parallelLimit is compared with the unscaled
// determinant, which grows with the lengths of the segment and of the triangle sides.
bool segmentTriangleHit(const BrelmPoint3D& p0, const BrelmPoint3D& p1, const BrelmPoint3D& t0,
                        const BrelmPoint3D& t1, const BrelmPoint3D& t2, double parallelLimit, BrelmPoint3D& hit)
{
    const BrelmVector3D e1(t0, t1);
    const BrelmVector3D e2(t0, t2);
    const BrelmVector3D d(p0, p1);
    const BrelmVector3D h = d.cross(e2);
    const double a = e1.dot(h);
    if (std::fabs(a) < parallelLimit)
        return false;
    const double f = 1.0 / a;
    const BrelmVector3D s(t0, p0);
    const double u = f * s.dot(h);
    if (u < 0.0 || u > 1.0)
        return false;
    const BrelmVector3D q = s.cross(e1);
    const double v = f * d.dot(q);
    if (v < 0.0 || u + v > 1.0)
        return false;
    const double t = f * e2.dot(q);
    if (t < 0.0 || t > 1.0)
        return false;
    hit = p0 + d * t;
    return true;
}

// Unlike segmentTriangleHit, the ray is unbounded. eps widens the triangle in barycentric terms,
// and it also rejects hits with t at or below eps, so a hit at the ray's own origin is not
// counted.
bool rayTriangleIntersection(const BrelmPoint3D& origin, const BrelmVector3D& direction, const BrelmPoint3D& a,
                             const BrelmPoint3D& b, const BrelmPoint3D& c, BrelmPoint3D& hit, double eps)
{
    const BrelmVector3D e1(a, b);
    const BrelmVector3D e2(a, c);
    const BrelmVector3D h = direction.cross(e2);
    const double det = e1.dot(h);
    if (std::fabs(det) <= eps)
        return false;
    const BrelmVector3D s(a, origin);
    const double u = s.dot(h) / det;
    if (u < -eps || u > 1.0 + eps)
        return false;
    const BrelmVector3D q = s.cross(e1);
    const double v = direction.dot(q) / det;
    if (v < -eps || u + v > 1.0 + eps)
        return false;
    const double t = e2.dot(q) / det;
    if (t <= eps)
        return false;
    hit = origin + direction * t;
    return true;
}

bool isPointNearTriangle(const BrelmPoint3D& p, const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c,
                         double eps)
{
    // The cross product's length is twice the area. A triangle with twice-area at or below eps is
    // reported as not near anything; isOnSurface handles such slivers through their sides.
    const BrelmVector3D m = BrelmVector3D(a, b).cross(BrelmVector3D(a, c));
    const double length = m.magnitude();
    if (length <= eps)
        return false;
    const BrelmVector3D n = m / length;
    const double d = BrelmVector3D(a, p).dot(n);
    // Only points within eps of the plane go on to the in-triangle test. Their projection q is
    // then tested with barycentric weights allowed down to -eps.
    if (std::fabs(d) > eps)
        return false;
    const BrelmPoint3D q = p - n * d;
    const BrelmVector3D e0(a, c);
    const BrelmVector3D e1(a, b);
    const BrelmVector3D w(a, q);
    // e0 runs a→c and e1 runs a→b, so u is the weight along ac and v the weight along ab.
    const double d00 = e0.dot(e0), d01 = e0.dot(e1), d02 = e0.dot(w), d11 = e1.dot(e1), d12 = e1.dot(w);
    const double den = d11 * d00 - d01 * d01;
    if (std::fabs(den) <= eps)
        return false;
    const double u = (d11 * d02 - d12 * d01) / den;
    const double v = (d12 * d00 - d02 * d01) / den;
    return u >= -eps && v >= -eps && u + v <= 1.0 + eps;
}

BrelmPoint3D closestPointOnSegment(const BrelmPoint3D& p, const BrelmPoint3D& a, const BrelmPoint3D& b)
{
    const BrelmVector3D d(a, b);
    const double l = d.dot(d);
    // A segment of near-zero length collapses to its start point a.
    if (l <= 1e-20)
        return a;
    // Example with a = (0,0,0), b = (2,0,0) and p = (3,1,0): the ratio is 6 / 4 = 1.5, which
    // clamps to 1, giving b.
    const double t = std::clamp(BrelmVector3D(a, p).dot(d) / l, 0.0, 1.0);
    return a + d * t;
}

// Finds the parameters s on a0→a1 and t on b0→b1 of the closest pair of points, with both clamped
// to [0, 1]. It always returns true.
bool closestPointsBetweenSegments(const BrelmPoint3D& a0, const BrelmPoint3D& a1, const BrelmPoint3D& b0,
                                  const BrelmPoint3D& b1, double& s, double& t, BrelmPoint3D& pa, BrelmPoint3D& pb)
{
    const double small = 1e-20;
    const BrelmVector3D u(a0, a1);
    const BrelmVector3D v(b0, b1);
    const BrelmVector3D w(b0, a0);
    const double A = u.dot(u), B = u.dot(v), C = v.dot(v), D = u.dot(w), E = v.dot(w);
    // When both segments are points, the result is their start points.
    if (A <= small && C <= small) {
        s = t = 0.0;
        pa = a0;
        pb = b0;
        return true;
    }
    // When only the first segment is a point, the closest point is found on the second segment
    // alone.
    if (A <= small) {
        s = 0.0;
        t = std::clamp(E / C, 0.0, 1.0);
        pa = a0;
        pb = b0 + v * t;
        return true;
    }
    if (C <= small) {
        t = 0.0;
        s = std::clamp(-D / A, 0.0, 1.0);
        pa = a0 + u * s;
        pb = b0;
        return true;
    }
    const double den = A * C - B * B;
    double sN, sD, tN, tD;
    // For near-parallel segments any s works, so s is fixed at 0 and t comes from projecting a0
    // onto the second segment.
    if (den <= small) {
        sN = 0.0;
        sD = 1.0;
        tN = E;
        tD = C;
    } else {
        sN = B * E - C * D;
        tN = A * E - B * D;
        sD = tD = den;
        // When s falls outside [0, 1], it is pinned to the nearer end and t is recomputed for that
        // end.
        if (sN < 0.0) {
            sN = 0.0;
            tN = E;
            tD = C;
        } else if (sN > sD) {
            sN = sD;
            tN = E + B;
            tD = C;
        }
    }
    // r is the numerator of s over the denominator A. Below zero gives s = 0, above A gives s = 1,
    // and otherwise s = r / A.
    auto clampS = [&](double r) {
        if (r < 0.0)
            sN = 0.0;
        else if (r > A)
            sN = sD;
        else {
            sN = r;
            sD = A;
        }
    };
    // When t was clamped to an end, s is recomputed as the closest point to that end of the second
    // segment.
    if (tN < 0.0) {
        tN = 0.0;
        clampS(-D);
    } else if (tN > tD) {
        tN = tD;
        clampS(B - D);
    }
    // Parameters whose numerators are within 1e-20 of zero are snapped to exactly 0.
    s = std::fabs(sN) <= small ? 0.0 : sN / sD;
    t = std::fabs(tN) <= small ? 0.0 : tN / tD;
    pa = a0 + u * s;
    pb = b0 + v * t;
    return true;
}

// The quantum is floored at 1e-9, so a zero or negative quantum still gives a finite inverse.
QuantizedNodeMap::QuantizedNodeMap(BrelmMesh& mesh, double quantum, std::size_t expectedKeys)
    : m_mesh(mesh), m_inverse(1.0 / std::max(quantum, 1e-9))
{
    if (expectedKeys)
        m_ids.reserve(expectedKeys);
}

int QuantizedNodeMap::getOrCreate(const BrelmPoint3D& position)
{
    // The entry is inserted with a placeholder id, and a node is created only on first insertion.
    // Later positions with the same key get the first node's id, and their own coordinates are
    // dropped.
    const auto entry = m_ids.emplace(makePointKey(position, m_inverse), 0);
    if (entry.second)
        entry.first->second = m_mesh.addNode(new BrelmMeshNode(position));
    return entry.first->second;
}

std::vector<TrianglePoints> fanTriangles(const BrelmMesh& mesh)
{
    std::vector<TrianglePoints> out;
    // The reserve of twice the element count is only a capacity guess.
    out.reserve(mesh.getElements().size() * 2);
    forEachFanTriangle(mesh, [&out](const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c) {
        out.push_back({a, b, c});
    });
    return out;
}

// Ericson's Voronoi-region walk.
BrelmPoint3D nearestPointOnTriangle(const BrelmPoint3D& p, const BrelmPoint3D& a, const BrelmPoint3D& b,
                                    const BrelmPoint3D& c)
{
    // The regions are tested in this order: vertex a, vertex b, edge ab, vertex c, edge ac, edge
    // bc, then the face interior. Each test uses dot products of the edges with p's offsets from
    // the corners.
    const BrelmVector3D ab(a, b);
    const BrelmVector3D ac(a, c);
    const BrelmVector3D ap(a, p);
    const double d1 = ab.dot(ap), d2 = ac.dot(ap);
    if (d1 <= 0.0 && d2 <= 0.0)
        return a;
    const BrelmVector3D bp(b, p);
    const double d3 = ab.dot(bp), d4 = ac.dot(bp);
    if (d3 >= 0.0 && d4 <= d3)
        return b;
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0 && d1 >= 0.0 && d3 <= 0.0)
        return a + ab * (d1 / (d1 - d3));
    const BrelmVector3D cp(c, p);
    const double d5 = ab.dot(cp), d6 = ac.dot(cp);
    if (d6 >= 0.0 && d5 <= d6)
        return c;
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0 && d2 >= 0.0 && d6 <= 0.0)
        return a + ac * (d2 / (d2 - d6));
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0.0 && d4 - d3 >= 0.0 && d5 - d6 >= 0.0)
        return b + BrelmVector3D(b, c) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    // When p projects inside the triangle, va, vb and vc act as unnormalised barycentric weights.
    // The result is the projection of p onto the plane.
    const double s = 1.0 / (va + vb + vc);
    return a + ab * (vb * s) + ac * (vc * s);
}

std::vector<OrientedTriangle> orientedTriangles(const BrelmMesh& mesh, double minimumNormal)
{
    std::vector<OrientedTriangle> out;
    for (const TrianglePoints& t : fanTriangles(mesh)) {
        const BrelmVector3D n = BrelmVector3D(t[0], t[1]).cross(BrelmVector3D(t[0], t[2])).normalize();
        // Only triangles whose normalised cross product has a length above minimumNormal are kept.
        if (n.magnitude() > minimumNormal)
            out.push_back({t[0], t[1], t[2], n});
    }
    return out;
}

namespace {

using Box = std::array<double, 6>;

Box boxOf(const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c, double pad)
{
    // The minimum corner is stored in entries 0 to 2 and the maximum corner in entries 3 to 5,
    // each padded by pad.
    return {std::min({a.getX(), b.getX(), c.getX()}) - pad, std::min({a.getY(), b.getY(), c.getY()}) - pad,
            std::min({a.getZ(), b.getZ(), c.getZ()}) - pad, std::max({a.getX(), b.getX(), c.getX()}) + pad,
            std::max({a.getY(), b.getY(), c.getY()}) + pad, std::max({a.getZ(), b.getZ(), c.getZ()}) + pad};
}

// A uniform grid over the union of the boxes, about `perCell` boxes to a cell, each box
// listed (ascending) in every cell it covers.
struct BoxGrid {
    std::array<double, 3> min{};
    std::array<double, 3> cell{};
    std::array<int, 3> res{};
    std::vector<std::vector<int>> cells;

    // Each axis gets about 2·cbrt(n) cells, scaled by its share of the longest extent and clamped
    // to [1, maxPerAxis]. Example: 1000 boxes in a cube-shaped region give 2·10 = 20 cells per
    // axis. An axis with zero extent gets ceil(0) = 0, which clamps to 1.
    void build(const std::vector<Box>& boxes, int maxPerAxis)
    {
        res = {0, 0, 0};
        cells.clear();
        if (boxes.empty())
            return;
        std::array<double, 3> max{};
        for (int a = 0; a < 3; ++a) {
            min[a] = std::numeric_limits<double>::max();
            max[a] = std::numeric_limits<double>::lowest();
        }
        for (const Box& b : boxes)
            for (int a = 0; a < 3; ++a) {
                min[a] = std::min(min[a], b[a]);
                max[a] = std::max(max[a], b[a + 3]);
            }
        double extent = 0.0;
        for (int a = 0; a < 3; ++a)
            extent = std::max(extent, max[a] - min[a]);
        const double perAxis = std::cbrt(static_cast<double>(boxes.size()));
        for (int a = 0; a < 3; ++a) {
            const double share = extent > 0.0 ? (max[a] - min[a]) / extent : 1.0;
            res[a] = std::clamp(static_cast<int>(std::ceil(2.0 * perAxis * share)), 1, maxPerAxis);
            // The 1e-300 floor keeps the division in index finite for an axis with zero extent.
            cell[a] = std::max((max[a] - min[a]) / res[a], 1e-300);
        }
        cells.assign(static_cast<std::size_t>(res[0]) * res[1] * res[2], {});
        // Boxes are pushed in increasing order of i, so every cell list ends up sorted.
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            int lo[3], hi[3];
            for (int a = 0; a < 3; ++a) {
                lo[a] = index(a, boxes[i][a]);
                hi[a] = index(a, boxes[i][a + 3]);
            }
            for (int z = lo[2]; z <= hi[2]; ++z)
                for (int y = lo[1]; y <= hi[1]; ++y)
                    for (int x = lo[0]; x <= hi[0]; ++x)
                        cells[flat(x, y, z)].push_back(static_cast<int>(i));
        }
    }
    // Values below the grid, and NaN, map to cell 0 through !(f > 0). Values past the top map to
    // the last cell.
    int index(int axis, double value) const
    {
        const double f = std::floor((value - min[axis]) / cell[axis]);
        if (!(f > 0.0))
            return 0;
        return f >= res[axis] ? res[axis] - 1 : static_cast<int>(f);
    }
    // x varies fastest, then y, then z.
    std::size_t flat(int x, int y, int z) const
    {
        return static_cast<std::size_t>(x) + static_cast<std::size_t>(res[0]) * (y + static_cast<std::size_t>(res[1]) * z);
    }
    bool outside(int axis, double value) const { return value < min[axis] || value > min[axis] + cell[axis] * res[axis]; }
};

} // namespace

// Boxes are not padded here, and each axis is capped at 48 cells. m_seen holds one stamp per
// triangle, so a triangle listed in several cells is measured once per query.
NearestTriangleIndex::NearestTriangleIndex(const std::vector<OrientedTriangle>& triangles) : m_triangles(triangles)
{
    std::vector<Box> boxes;
    boxes.reserve(triangles.size());
    for (const OrientedTriangle& t : triangles)
        boxes.push_back(boxOf(t.a, t.b, t.c, 0.0));
    BoxGrid grid;
    grid.build(boxes, 48);
    m_min = grid.min;
    m_cell = grid.cell;
    m_res = grid.res;
    m_cells = std::move(grid.cells);
    m_seen.assign(triangles.size(), 0);
}

// Returns false, with a distance of 0, only when there are no triangles. Otherwise it finds the
// nearest triangle and returns the component of p minus the nearest point along that triangle's
// unit normal. This is positive on the side the normal faces. For a point past an edge, its size
// is below the true distance.
bool NearestTriangleIndex::signedDistance(const BrelmPoint3D& p, double& distance) const
{
    distance = 0.0;
    if (m_triangles.empty())
        return false;
    // Bumping the stamp marks every triangle as unseen in O(1). If the stamp wraps to 0, the marks
    // are cleared by hand so old stamps cannot match.
    if (++m_stamp == 0) {
        std::fill(m_seen.begin(), m_seen.end(), 0);
        m_stamp = 1;
    }
    const double q[3] = {p.getX(), p.getY(), p.getZ()};
    int c[3];
    for (int a = 0; a < 3; ++a) {
        const double f = std::floor((q[a] - m_min[a]) / m_cell[a]);
        // The starting cell is clamped into the grid, so a point outside the grid starts from the
        // nearest border cell.
        c[a] = !(f > 0.0) ? 0 : (f >= m_res[a] ? m_res[a] - 1 : static_cast<int>(f));
    }
    double offGrid[3];
    // offGrid is how far p lies beyond the grid on each axis, less a tiny relative margin. That
    // keeps the ring bound below the true distance.
    for (int a = 0; a < 3; ++a)
        offGrid[a] = std::max({0.0, m_min[a] - q[a] - 1e-9 * (1.0 + std::fabs(q[a])),
                               q[a] - (m_min[a] + m_res[a] * m_cell[a]) - 1e-9 * (1.0 + std::fabs(q[a]))});
    double best = std::numeric_limits<double>::max();
    int bestIndex = -1;
    auto visit = [&](int x, int y, int z) {
        for (int i : m_cells[static_cast<std::size_t>(x) + static_cast<std::size_t>(m_res[0]) *
                                                            (y + static_cast<std::size_t>(m_res[1]) * z)]) {
            if (m_seen[i] == m_stamp)
                continue;
            m_seen[i] = m_stamp;
            const OrientedTriangle& t = m_triangles[i];
            const double d = p.distanceSquaredTo(nearestPointOnTriangle(p, t.a, t.b, t.c));
            // Equal distances go to the lower index, so the winner does not depend on the order in
            // which cells are visited.
            if (d < best || (d == best && i < bestIndex)) {
                best = d;
                bestIndex = i;
            }
        }
    };
    // Ring r visits only the cells whose Chebyshev distance from c is exactly r. Ring maxRing
    // always reaches every cell, so every triangle is met by then.
    const int maxRing = std::max({m_res[0], m_res[1], m_res[2]});
    for (int r = 0; r <= maxRing; ++r) {
        int lo[3], hi[3];
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::max(c[a] - r, 0);
            hi[a] = std::min(c[a] + r, m_res[a] - 1);
        }
        for (int z = lo[2]; z <= hi[2]; ++z)
            for (int y = lo[1]; y <= hi[1]; ++y)
                for (int x = lo[0]; x <= hi[0]; ++x)
                    if (std::max({std::abs(x - c[0]), std::abs(y - c[1]), std::abs(z - c[2])}) == r)
                        visit(x, y, z);
        // Every triangle not met yet lies wholly in cells beyond the searched block along
        // one axis, and inside the grid along the others: a point off the grid (above a
        // flat sheet, say) is at least its distance from the grid away along those.
        double bound = std::numeric_limits<double>::max();
        bool more = false;
        for (int a = 0; a < 3; ++a) {
            double gap = std::numeric_limits<double>::max();
            if (c[a] - r > 0) {
                more = true;
                // The gap is measured to the outer face of the searched block. A point below the
                // grid gives a negative gap, which counts as 0.
                gap = std::min(gap, q[a] - (m_min[a] + (c[a] - r) * m_cell[a]));
            }
            if (c[a] + r < m_res[a] - 1) {
                more = true;
                gap = std::min(gap, m_min[a] + (c[a] + r + 1) * m_cell[a] - q[a]);
            }
            if (gap == std::numeric_limits<double>::max())
                continue;
            double squared = gap > 0.0 ? gap * gap : 0.0;
            for (int b = 0; b < 3; ++b)
                if (b != a)
                    squared += offGrid[b] * offGrid[b];
            bound = std::min(bound, squared);
        }
        // The search stops once the block covers the whole grid.
        if (!more)
            break;
        // The search also stops once the best squared distance is below the bound for every unmet
        // triangle. A zero bound never stops it early.
        if (bestIndex >= 0 && bound > 0.0 && best < bound)
            break;
    }
    // bestIndex is non-negative here, because a non-empty set has every triangle in some cell and
    // the last ring reaches all of them.
    const OrientedTriangle& t = m_triangles[bestIndex];
    distance = t.normal.dot(BrelmVector3D(nearestPointOnTriangle(p, t.a, t.b, t.c), p));
    return true;
}

// A null mesh leaves no triangles, and every query then answers false or null. Faces are fanned
// from their first vertex, so a face with n vertices adds n - 2 triangles.
PreparedSurface::PreparedSurface(const BrelmMesh* mesh, double tolerance) : m_tolerance(tolerance)
{
    if (!mesh)
        return;
    m_box = mesh->getBoundingBox();
    const std::vector<BrelmPoint3D> vertices = mesh->getVertices();
    for (const std::vector<int>& face : mesh->getFaces())
        for (std::size_t k = 2; k < face.size(); ++k)
            m_triangles.push_back({vertices[face[0]], vertices[face[k - 1]], vertices[face[k]]});
    // Slack that covers the barycentric tolerances of the tests: a point accepted with
    // weights down to -eps lies within eps times the side lengths of the triangle.
    double longest = 0.0;
    for (const TrianglePoints& t : m_triangles)
        longest = std::max({longest, t[0].distanceTo(t[1]), t[1].distanceTo(t[2]), t[2].distanceTo(t[0])});
    // Example: with a tolerance of 1e-6 and a longest side of 10, the first term of the slack is
    // 1e-6 · 42 = 4.2e-5.
    const double eps = std::max(tolerance, 1e-8);
    m_slack = eps * (2.0 + 4.0 * longest) + 1e-12 * (1.0 + (m_box.isEmpty() ? 0.0 : m_box.getDiagonalLength()));
    // Both grids pad by m_slack, so the slack must be set before they are built.
    buildVolumeGrid();
    buildRayGrids();
}

// Padding by the slack puts a triangle into the cell of any point within the slack of it, so
// isNear and isOnSurface only need to look in one cell. Each axis is capped at 64 cells.
void PreparedSurface::buildVolumeGrid()
{
    std::vector<Box> boxes;
    boxes.reserve(m_triangles.size());
    for (const TrianglePoints& t : m_triangles)
        boxes.push_back(boxOf(t[0], t[1], t[2], m_slack));
    BoxGrid grid;
    grid.build(boxes, 64);
    m_min = grid.min;
    m_cell = grid.cell;
    m_res = grid.res;
    m_cells = std::move(grid.cells);
}

int PreparedSurface::volumeCell(int axis, double value) const
{
    const double f = std::floor((value - m_min[axis]) / m_cell[axis]);
    if (!(f > 0.0))
        return 0;
    return f >= m_res[axis] ? m_res[axis] - 1 : static_cast<int>(f);
}

// Builds one 2D grid for each of the five vote directions. Each triangle is projected onto the
// plane across the ray, so only triangles whose padded shadow covers a point can meet the ray from
// that point.
void PreparedSurface::buildRayGrids()
{
    const auto& directions = voteRayDirections();
    for (int r = 0; r < 5; ++r) {
        RayGrid& g = m_rays[r];
        g.direction = directions[r];
        const BrelmVector3D d = directions[r].normalize();
        // The helper axis is chosen to be far from parallel to d, so the cross products give a
        // usable orthonormal basis e1, e2.
        const BrelmVector3D helper = std::fabs(d.getX()) < 0.9 ? BrelmVector3D(1, 0, 0) : BrelmVector3D(0, 1, 0);
        g.e1 = d.cross(helper).normalize();
        g.e2 = d.cross(g.e1).normalize();
        // With no triangles, only the direction and basis are set.
        if (m_triangles.empty())
            continue;
        std::vector<std::array<double, 4>> boxes;
        boxes.reserve(m_triangles.size());
        double lo1 = std::numeric_limits<double>::max(), lo2 = lo1;
        double hi1 = std::numeric_limits<double>::lowest(), hi2 = hi1;
        for (const TrianglePoints& t : m_triangles) {
            std::array<double, 4> b = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                                       std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest()};
            for (const BrelmPoint3D& p : t) {
                const BrelmVector3D v(p.getX(), p.getY(), p.getZ());
                const double u1 = v.dot(g.e1), u2 = v.dot(g.e2);
                b[0] = std::min(b[0], u1 - m_slack);
                b[1] = std::min(b[1], u2 - m_slack);
                b[2] = std::max(b[2], u1 + m_slack);
                b[3] = std::max(b[3], u2 + m_slack);
            }
            lo1 = std::min(lo1, b[0]);
            lo2 = std::min(lo2, b[1]);
            hi1 = std::max(hi1, b[2]);
            hi2 = std::max(hi2, b[3]);
            boxes.push_back(b);
        }
        // The grid has ceil(sqrt(n)) cells per side, clamped to [1, 256]. Example: 100 triangles
        // give a 10 × 10 grid.
        g.res = std::clamp(static_cast<int>(std::ceil(std::sqrt(static_cast<double>(m_triangles.size())))), 1, 256);
        g.min1 = lo1;
        g.min2 = lo2;
        g.cell1 = std::max((hi1 - lo1) / g.res, 1e-300);
        g.cell2 = std::max((hi2 - lo2) / g.res, 1e-300);
        g.cells.assign(static_cast<std::size_t>(g.res) * g.res, {});
        auto cellOf = [&](double value, double min, double cell) {
            const double f = std::floor((value - min) / cell);
            if (!(f > 0.0))
                return 0;
            return f >= g.res ? g.res - 1 : static_cast<int>(f);
        };
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const int x0 = cellOf(boxes[i][0], g.min1, g.cell1), x1 = cellOf(boxes[i][2], g.min1, g.cell1);
            const int y0 = cellOf(boxes[i][1], g.min2, g.cell2), y1 = cellOf(boxes[i][3], g.min2, g.cell2);
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                    g.cells[static_cast<std::size_t>(x) + static_cast<std::size_t>(g.res) * y].push_back(
                        static_cast<int>(i));
        }
    }
}

// The triangles whose padded projection along the ray holds the point's projection: no
// other triangle can meet the ray.
const std::vector<int>* PreparedSurface::rayCandidates(int ray, const BrelmPoint3D& p) const
{
    const RayGrid& g = m_rays[ray];
    if (g.res == 0)
        return nullptr;
    const BrelmVector3D v(p.getX(), p.getY(), p.getZ());
    const double u1 = v.dot(g.e1), u2 = v.dot(g.e2);
    // A projection outside the grid means no triangle's padded shadow holds it, so the ray from
    // that point meets nothing.
    if (u1 < g.min1 || u2 < g.min2 || u1 > g.min1 + g.cell1 * g.res || u2 > g.min2 + g.cell2 * g.res)
        return nullptr;
    const int x = std::min(static_cast<int>(std::floor((u1 - g.min1) / g.cell1)), g.res - 1);
    const int y = std::min(static_cast<int>(std::floor((u2 - g.min2) / g.cell2)), g.res - 1);
    return &g.cells[static_cast<std::size_t>(std::max(x, 0)) + static_cast<std::size_t>(g.res) * std::max(y, 0)];
}

// Casts all five rays. A ray votes inside when it collects an odd number of hits once they have
// been gathered into DistinctHits with the merge distance. Three votes out of five are needed, so
// one or two rays grazing an edge or vertex cannot decide the answer alone.
template <typename Hit>
bool PreparedSurface::majorityInside(const BrelmPoint3D& p, double merge, Hit&& hitOf) const
{
    DistinctHits hits(merge);
    int insideVotes = 0;
    for (int r = 0; r < 5; ++r) {
        hits.clear();
        if (const std::vector<int>* candidates = rayCandidates(r, p))
            for (int i : *candidates) {
                BrelmPoint3D hit;
                if (hitOf(r, m_triangles[i], hit))
                    hits.add(hit);
            }
        if (hits.odd())
            ++insideVotes;
    }
    return insideVotes >= 3;
}

bool PreparedSurface::isInside(const BrelmPoint3D& p) const
{
    // The box check, grown by the tolerance, rejects far-away points before any ray is cast.
    if (m_box.isEmpty() || !m_box.contains(p, m_tolerance))
        return false;
    // The segment is at least eight box diagonals plus one long, and never shorter than 10000
    // units. Starting from inside the grown box, it reaches past the surface.
    const double length = std::max(8.0 * m_box.getDiagonalLength() + 1.0, 10000.0);
    return majorityInside(p, 10.0 * m_tolerance, [&](int r, const TrianglePoints& t, BrelmPoint3D& hit) {
        return segmentTriangleHit(p, p + m_rays[r].direction * length, t[0], t[1], t[2], m_tolerance, hit);
    });
}

// Same vote as isInside, but it uses unbounded rays with barycentric slack eps, and a
// caller-chosen tolerance for the box check and merge distance.
bool PreparedSurface::isInsideByRayVote(const BrelmPoint3D& p, double tol) const
{
    if (m_box.isEmpty() || !m_box.contains(p, tol))
        return false;
    const double eps = std::max(tol, 1e-9);
    return majorityInside(p, 10.0 * std::max(tol, 1e-8), [&](int r, const TrianglePoints& t, BrelmPoint3D& hit) {
        return rayTriangleIntersection(p, m_rays[r].direction, t[0], t[1], t[2], hit, eps);
    });
}

// A point outside the padded volume grid lies outside every padded triangle box, so null here
// means no triangle is within the slack.
const std::vector<int>* PreparedSurface::volumeCandidates(const BrelmPoint3D& p) const
{
    if (m_cells.empty())
        return nullptr;
    const double q[3] = {p.getX(), p.getY(), p.getZ()};
    for (int a = 0; a < 3; ++a)
        if (q[a] < m_min[a] || q[a] > m_min[a] + m_cell[a] * m_res[a])
            return nullptr;
    return &m_cells[static_cast<std::size_t>(volumeCell(0, q[0])) +
                    static_cast<std::size_t>(m_res[0]) *
                        (volumeCell(1, q[1]) + static_cast<std::size_t>(m_res[1]) * volumeCell(2, q[2]))];
}

// Only the triangles listed in p's own cell are tested, which is enough because the cell lists are
// padded by the slack.
bool PreparedSurface::isNear(const BrelmPoint3D& p) const
{
    const std::vector<int>* candidates = volumeCandidates(p);
    if (!candidates)
        return false;
    const double eps = std::max(m_tolerance, 1e-8);
    for (int i : *candidates) {
        const TrianglePoints& t = m_triangles[i];
        if (isPointNearTriangle(p, t[0], t[1], t[2], eps))
            return true;
    }
    return false;
}

// Slivers count here too: the near test above passes over triangles of tiny area, and the
// conformal copies have many along their cut curves, so a point on such a curve could
// otherwise test as off the surface and be voted in or out at random.
bool PreparedSurface::isOnSurface(const BrelmPoint3D& p) const
{
    if (isNear(p))
        return true;
    const std::vector<int>* candidates = volumeCandidates(p);
    if (!candidates)
        return false;
    const double eps = std::max(m_tolerance, 1e-8);
    for (int i : *candidates) {
        const TrianglePoints& t = m_triangles[i];
        const double twiceArea = BrelmVector3D(t[0], t[1]).cross(BrelmVector3D(t[0], t[2])).magnitude();
        // A triangle without area gets an infinite face distance, so only its sides count.
        double d2 = twiceArea > 1e-300 ? p.distanceSquaredTo(nearestPointOnTriangle(p, t[0], t[1], t[2]))
                                       : std::numeric_limits<double>::max();
        // A triangle without area has no usable face region: its sides decide.
        if (!(d2 <= eps * eps))
            for (int k = 0; k < 3; ++k)
                d2 = std::min(d2, p.distanceSquaredTo(closestPointOnSegment(p, t[k], t[(k + 1) % 3])));
        if (d2 <= eps * eps)
            return true;
    }
    return false;
}

// Returns, sorted and without repeats, the triangles in every cell that the segment's bounding box
// covers. This can include cells the segment itself never passes through.
std::vector<int> PreparedSurface::segmentCandidates(const BrelmPoint3D& a, const BrelmPoint3D& b) const
{
    std::vector<int> out;
    if (m_cells.empty())
        return out;
    const double lo[3] = {std::min(a.getX(), b.getX()), std::min(a.getY(), b.getY()), std::min(a.getZ(), b.getZ())};
    const double hi[3] = {std::max(a.getX(), b.getX()), std::max(a.getY(), b.getY()), std::max(a.getZ(), b.getZ())};
    for (int k = 0; k < 3; ++k)
        if (hi[k] < m_min[k] || lo[k] > m_min[k] + m_cell[k] * m_res[k])
            return out;
    int c0[3], c1[3];
    for (int k = 0; k < 3; ++k) {
        c0[k] = volumeCell(k, lo[k]);
        c1[k] = volumeCell(k, hi[k]);
    }
    for (int z = c0[2]; z <= c1[2]; ++z)
        for (int y = c0[1]; y <= c1[1]; ++y)
            for (int x = c0[0]; x <= c1[0]; ++x) {
                const auto& list = m_cells[static_cast<std::size_t>(x) +
                                           static_cast<std::size_t>(m_res[0]) * (y + static_cast<std::size_t>(m_res[1]) * z)];
                out.insert(out.end(), list.begin(), list.end());
            }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

} // namespace brelm_boolean
