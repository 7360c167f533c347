/*
 * Rebuilds a triangle mesh so that it is conformal to a set of intersection edges. retriangulate
 * loads every node position into a PointSet, then for each triangle element asks the edge index
 * for candidate edges, collects where each edge lies in or crosses the triangle, snaps those
 * points to existing points through findOrAddNode and replaces the triangle by a fan from
 * fanTriangulate. The PointSet is the state shared by these steps: a point's number plus one
 * becomes its node id in the output, and snapping to the lowest-numbered point within the
 * tolerance makes neighbouring triangles reuse the same point. The new mesh is handed back in a
 * BrelmRetriangulationResult.
 */
#include "BrelmIntersectionRetriangulator.h"

#include "BrelmMesh.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshNode.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

// The working points of one call with a grid of cells one tolerance wide, so that finding
// the first point closer than the tolerance looks at 27 cells instead of every point.
class BrelmIntersectionRetriangulator::PointSet {
public:
    // The cell width equals the tolerance; a non-positive tolerance falls back to a tiny width so
    // cellOf never divides by zero.
    explicit PointSet(double tolerance) : m_cell(tolerance > 0.0 ? tolerance : 1e-300) {}
    // A point's index is its number; points are only ever appended.
    std::vector<BrelmPoint3D> points;

    // Adds the point even when a near one exists; callers deduplicate through firstNear first.
    int append(const BrelmPoint3D& p)
    {
        const int number = static_cast<int>(points.size());
        points.push_back(p);
        m_grid[key(cellOf(p.getX()), cellOf(p.getY()), cellOf(p.getZ()))].push_back(number);
        return number;
    }

    // The smallest number whose point lies closer than `distance`, or -1.
    int firstNear(const BrelmPoint3D& p, double distance) const
    {
        const std::int64_t cx = cellOf(p.getX()), cy = cellOf(p.getY()), cz = cellOf(p.getZ());
        int best = -1;
        for (std::int64_t dx = -1; dx <= 1; ++dx)
            for (std::int64_t dy = -1; dy <= 1; ++dy)
                for (std::int64_t dz = -1; dz <= 1; ++dz) {
                    auto it = m_grid.find(key(cx + dx, cy + dy, cz + dz));
                    if (it == m_grid.end())
                        continue;
                    for (int number : it->second)
                        if ((best < 0 || number < best) && points[number].distanceTo(p) < distance)
                            best = number;
                }
        return best;
    }

private:
    // floor, not truncation, keeps negative coordinates in their own cells: −0.05 with width 0.1
    // maps to cell −1, not 0.
    std::int64_t cellOf(double v) const { return static_cast<std::int64_t>(std::floor(v / m_cell)); }
    // Mixes three cell indices into one 64-bit key. Two cells sharing a key only pool their lists,
    // and firstNear still checks every candidate's distance.
    static std::uint64_t key(std::int64_t x, std::int64_t y, std::int64_t z)
    {
        std::uint64_t h = static_cast<std::uint64_t>(x) * 0x9e3779b97f4a7c15ULL;
        h ^= static_cast<std::uint64_t>(y) * 0xc2b2ae3d27d4eb4fULL + (h << 6) + (h >> 2);
        h ^= static_cast<std::uint64_t>(z) * 0x165667b19e3779f9ULL + (h << 6) + (h >> 2);
        return h;
    }
    double m_cell;
    std::unordered_map<std::uint64_t, std::vector<int>> m_grid;
};

namespace {

BrelmVector3D vec(const BrelmPoint3D& p)
{
    return BrelmVector3D(p.getX(), p.getY(), p.getZ());
}

} // namespace

// Writes the components of (b−a)×(c−a) without normalising, so its length is twice the triangle's
// area.
void BrelmIntersectionRetriangulator::computeTriangleNormal(const BrelmPoint3D& a, const BrelmPoint3D& b,
                                                            const BrelmPoint3D& c, double& x, double& y,
                                                            double& z) const
{
    const BrelmVector3D n = BrelmVector3D(a, b).cross(BrelmVector3D(a, c));
    x = n.x();
    y = n.y();
    z = n.z();
}

// For the right triangle with legs 1 and 1 the cross product has length 1, so this returns 1,
// which is four times the squared area of 0.5.
double BrelmIntersectionRetriangulator::triangleAreaSquared(const BrelmPoint3D& a, const BrelmPoint3D& b,
                                                            const BrelmPoint3D& c) const
{
    return BrelmVector3D(a, b).cross(BrelmVector3D(a, c)).magnitudeSquared();
}

// Barycentric weights come from sub-triangle cross products projected onto the triangle's normal n
// and divided by |n|², so they sum to 1 and judge p by its projection along n, whatever its
// distance from the plane.
bool BrelmIntersectionRetriangulator::isPointInTriangle(const BrelmPoint3D& p, const BrelmPoint3D& a,
                                                        const BrelmPoint3D& b, const BrelmPoint3D& c) const
{
    const BrelmVector3D n = BrelmVector3D(a, b).cross(BrelmVector3D(a, c));
    const double big = n.magnitudeSquared();
    // Triangles whose |n|², four times the squared area, falls below tolerance² are treated as
    // degenerate and contain nothing.
    if (big < m_tolerance * m_tolerance)
        return false;
    const double wa = n.dot(BrelmVector3D(p, b).cross(BrelmVector3D(p, c))) / big;
    const double wb = n.dot(BrelmVector3D(a, p).cross(BrelmVector3D(a, c))) / big;
    const double wc = n.dot(BrelmVector3D(a, b).cross(BrelmVector3D(a, p))) / big;
    // Weights down to −tolerance are accepted, so points on an edge or a corner count as inside.
    return wa >= -m_tolerance && wb >= -m_tolerance && wc >= -m_tolerance;
}

// Finds where segment p crosses segment q by solving p0 + t·d1 = q0 + s·d2 in a coordinate plane.
// Near-parallel segments, with |d1×d2|² below tolerance², are rejected, and skew segments are
// judged by their projections only.
bool BrelmIntersectionRetriangulator::segmentEdgeIntersection(const BrelmPoint3D& p0, const BrelmPoint3D& p1,
                                                              const BrelmPoint3D& q0, const BrelmPoint3D& q1,
                                                              BrelmPoint3D& point) const
{
    const BrelmVector3D d1(p0, p1);
    const BrelmVector3D d2(q0, q1);
    const BrelmVector3D w(p0, q0);
    const BrelmVector3D c = d1.cross(d2);
    if (c.magnitudeSquared() < m_tolerance * m_tolerance)
        return false;
    // Solve in the coordinate plane that drops the largest component of c.
    int u = 0, v = 1;
    const double ax = std::fabs(c.x()), ay = std::fabs(c.y()), az = std::fabs(c.z());
    // Dropping the largest component of the normal c keeps the 2×2 determinant largest; for c =
    // (0, 0, 5) the system is solved in x and y.
    if (az >= ax && az >= ay) {
        u = 0;
        v = 1;
    } else if (ay >= ax) {
        u = 0;
        v = 2;
    } else {
        u = 1;
        v = 2;
    }
    const double* D1 = d1.data();
    const double* D2 = d2.data();
    const double* W = w.data();
    // p0 + t d1 = q0 + s d2  ->  t d1 - s d2 = w
    const double det = D1[u] * (-D2[v]) - (-D2[u]) * D1[v];
    if (std::fabs(det) < m_tolerance)
        return false;
    const double t = (W[u] * (-D2[v]) - (-D2[u]) * W[v]) / det;
    const double s = (D1[u] * W[v] - W[u] * D1[v]) / det;
    // Parameters may overshoot [0, 1] by the tolerance so crossings at segment ends survive; t is
    // then clamped so the point stays on segment p.
    if (t < -m_tolerance || t > 1.0 + m_tolerance || s < -m_tolerance || s > 1.0 + m_tolerance)
        return false;
    point = p0 + d1 * std::min(1.0, std::max(0.0, t));
    return true;
}

// Collects the edge endpoints that lie in the triangle, then the edge's crossings with the three
// sides, skipping a crossing within tolerance of a point already held; at most five points result.
// The two endpoints are not compared with each other.
std::vector<BrelmPoint3D> BrelmIntersectionRetriangulator::findIntersectionPointsInTriangle(
    const BrelmIntersectionEdge& edge, const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c) const
{
    std::vector<BrelmPoint3D> points;
    if (isPointInTriangle(edge.start, a, b, c))
        points.push_back(edge.start);
    if (isPointInTriangle(edge.end, a, b, c))
        points.push_back(edge.end);
    const BrelmPoint3D sides[3][2] = {{a, b}, {b, c}, {c, a}};
    for (const auto& side : sides) {
        BrelmPoint3D x;
        if (!segmentEdgeIntersection(edge.start, edge.end, side[0], side[1], x))
            continue;
        const bool known = std::any_of(points.begin(), points.end(),
                                       [&](const BrelmPoint3D& p) { return p.distanceTo(x) < m_tolerance; });
        if (!known)
            points.push_back(x);
    }
    return points;
}

// A point within tolerance of an existing point, including a mesh node, reuses that point's
// number, so a crossing near a corner maps to the corner itself.
int BrelmIntersectionRetriangulator::findOrAddNode(const BrelmPoint3D& point, PointSet& points) const
{
    const int near = points.firstNear(point, m_tolerance);
    return near >= 0 ? near : points.append(point);
}

// Joins the corners and the unique extra points, orders them by angle around their centroid in the
// plane of the corners, fans them from the first point in that order, and orients each piece to
// agree with the corners' normal. If every piece is too thin to keep, the input triangle is
// emitted instead, so at least one triangle always comes out.
void BrelmIntersectionRetriangulator::fanTriangulate(const std::array<int, 3>& corners, const std::vector<int>& extra,
                                                     const std::vector<BrelmPoint3D>& P,
                                                     std::vector<std::array<int, 3>>& out) const
{
    std::vector<int> set(corners.begin(), corners.end());
    for (int k : extra)
        if (std::find(set.begin(), set.end(), k) == set.end())
            set.push_back(k);
    const std::size_t before = out.size();
    auto emitInput = [&]() { out.push_back(corners); };
    // Without extra points the input triangle passes through unchanged.
    if (set.size() == 3 && extra.empty()) {
        emitInput();
        return;
    }
    BrelmPoint3D centre(0, 0, 0);
    for (int k : set)
        centre = centre + P[k];
    centre = centre / static_cast<double>(set.size());
    BrelmVector3D n = BrelmVector3D(P[corners[0]], P[corners[1]]).cross(BrelmVector3D(P[corners[0]], P[corners[2]]));
    // A degenerate input triangle has no usable plane, so it is kept as is.
    if (n.magnitude() < m_tolerance) {
        emitInput();
        return;
    }
    n = n / n.magnitude();
    BrelmVector3D u(centre, P[corners[0]]);
    // u must be a nonzero direction; when the centroid falls on corner 0, corner 1 is tried
    // instead.
    if (u.magnitude() < m_tolerance) {
        u = BrelmVector3D(centre, P[corners[1]]);
        if (u.magnitude() < m_tolerance) {
            emitInput();
            return;
        }
    }
    u = u / u.magnitude();
    // u and v form an orthonormal basis of the plane, so atan2 yields each point's angle in (−π,
    // π].
    const BrelmVector3D v = n.cross(u);
    std::vector<std::pair<double, int>> order;
    for (int k : set) {
        const BrelmVector3D d(centre, P[k]);
        order.emplace_back(std::atan2(d.dot(v), d.dot(u)), k);
    }
    std::sort(order.begin(), order.end());
    // The limit is compared with a squared cross length, so pieces whose doubled area is below
    // tolerance² are dropped; with tolerance 1e-3 the limit is 1e-12, which drops pieces of area
    // under 5e-7.
    const double limit = m_tolerance * m_tolerance * m_tolerance * m_tolerance;
    for (std::size_t j = 2; j < order.size(); ++j) {
        const int s0 = order[0].second, s1 = order[j - 1].second, s2 = order[j].second;
        const BrelmVector3D x = BrelmVector3D(P[s0], P[s1]).cross(BrelmVector3D(P[s0], P[s2]));
        if (x.magnitudeSquared() < limit)
            continue;
        if (x.dot(n) >= 0.0)
            out.push_back({s0, s1, s2});
        else
            out.push_back({s0, s2, s1});
    }
    if (out.size() == before)
        emitInput();
}

// A null mesh returns at once with `success` false and a message; otherwise a new mesh is always
// built.
BrelmRetriangulationResult BrelmIntersectionRetriangulator::retriangulate(const BrelmMesh* mesh,
                                                                          const std::vector<BrelmIntersectionEdge>& edges)
{
    BrelmRetriangulationResult result;
    if (!mesh) {
        result.message = "输入网格为空";
        return result;
    }
    PointSet points(m_tolerance);
    points.points.reserve(4 * edges.size() + mesh->getNodes().size());
    // Node ids of any size or sign map through a hash table.
    std::unordered_map<int, int> pointOfNode;
    pointOfNode.reserve(mesh->getNodes().size());
    // Nodes enter in list order without snapping, so coincident nodes stay distinct points; when
    // two nodes share an id, the later one wins in the map.
    for (const BrelmMeshNode* node : mesh->getNodes())
        if (node)
            pointOfNode[node->getId()] = points.append(node->getPosition());
    // Everything numbered from here on is a new point; this count feeds addedNodeCount.
    const int nodePointCount = static_cast<int>(points.points.size());

    BrelmIntersectionEdgeIndex index;
    index.build(edges, 0.0);
    std::vector<std::array<int, 3>> output;
    for (const BrelmMeshElement* element : mesh->getElements()) {
        // Only TRIANGLE elements with at least three nodes are used, and only their first three
        // node ids; other elements are left out of the result.
        if (!element || element->getType() != TRIANGLE || element->getNodeCount() < 3)
            continue;
        std::array<int, 3> corner{};
        bool complete = true;
        for (int k = 0; k < 3; ++k) {
            auto it = pointOfNode.find(element->getNodeIds()[k]);
            corner[k] = it == pointOfNode.end() ? -1 : it->second;
            complete = complete && corner[k] >= 0;
        }
        // A triangle naming an unknown node id is dropped from the output.
        if (!complete)
            continue;
        const BrelmPoint3D A = points.points[corner[0]];
        const BrelmPoint3D B = points.points[corner[1]];
        const BrelmPoint3D C = points.points[corner[2]];
        std::vector<int> extra;
        for (int e : index.queryCandidateEdgesForTriangle(A, B, C))
            for (const BrelmPoint3D& p : findIntersectionPointsInTriangle(edges[e], A, B, C)) {
                const int k = findOrAddNode(p, points);
                // Points that snapped onto a corner or are already listed add nothing.
                if (k != corner[0] && k != corner[1] && k != corner[2] &&
                    std::find(extra.begin(), extra.end(), k) == extra.end())
                    extra.push_back(k);
            }
        if (extra.empty()) {
            output.push_back(corner);
            continue;
        }
        // Counts every triangle given extra points, even when fanTriangulate then falls back to
        // the input triangle.
        ++result.retriangulatedTriangleCount;
        std::vector<std::array<int, 3>> pieces;
        fanTriangulate(corner, extra, points.points, pieces);
        output.insert(output.end(), pieces.begin(), pieces.end());
    }
    result.addedNodeCount = static_cast<int>(points.points.size()) - nodePointCount;

    auto* out = new BrelmMesh();
    const int count = static_cast<int>(points.points.size());
    // Every point becomes a node, including nodes whose triangles were dropped.
    for (int i = 0; i < count; ++i) {
        auto* node = new BrelmMeshNode(points.points[i]);
        node->setId(i + 1);
        out->addNode(node);
    }
    for (const auto& t : output) {
        if (t[0] < 0 || t[1] < 0 || t[2] < 0 || t[0] >= count || t[1] >= count || t[2] >= count)
            continue;
        out->addElement(new BrelmMeshElement(TRIANGLE, {t[0] + 1, t[1] + 1, t[2] + 1}));
    }
    // Edges and connectivity are built only after all elements are added.
    out->buildEdges();
    out->buildConnectivity();
    // The caller owns the new mesh.
    result.mesh = out;
    result.success = true;
    return result;
}
