// The patch frame, polygon simplification and the tolerant 2D predicates.

#include "PlanarGeometry.h"

#include "BrelmMesh.h"
#include "RemeshMeshCopies.h"

#include <algorithm>
#include <cmath>

namespace brelm {

namespace {

// Builds a 2D coordinate frame for a flat patch and supplies the tolerant 2D tests used in that
// frame. buildPlanarFrame takes the normal from the mesh's first non-degenerate triangle and the U
// axis from the boundary loop. projectToPlanarFrame and liftFromPlanarFrame move points between 3D
// and the frame. simplifyPlanarPolygon removes straight-through vertices from a projected boundary
// and keeps its parallel index ring aligned. The point, segment, polygon and triangle predicates
// count points within tol of a boundary as inside, and triangleInsidePlanarDomain samples a
// triangle with them.
double cross2(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

} // namespace

bool buildPlanarFrame(const BrelmMesh* mesh, const std::vector<int>& loop, PlanarFrame& frame, double tol)
{
    if (!mesh || loop.size() < 3)
        return false;
    // Normal and origin come from the first element that triangleNodePositions accepts and whose
    // edge cross product is not zero within tol; later elements are not consulted.
    bool haveNormal = false;
    for (const BrelmMeshElement* element : mesh->getElements()) {
        std::array<BrelmPoint3D, 3> p;
        if (!triangleNodePositions(*mesh, element, p))
            continue;
        const BrelmPoint3D& p0 = p[0];
        BrelmVector3D n = BrelmVector3D(p0, p[1]).cross(BrelmVector3D(p0, p[2]));
        if (n.isZero(tol))
            continue;
        n.normalizeInPlace();
        frame.normal = n;
        frame.origin = p0;
        haveNormal = true;
        break;
    }
    if (!haveNormal)
        return false;

    // axisU is the direction of the first loop edge whose nodes exist and differ by more than tol;
    // indices wrap, so for a loop of 4 the edge tried at i = 3 runs from loop[3] to loop[0].
    bool haveAxis = false;
    const size_t count = loop.size();
    for (size_t i = 0; i < count; ++i) {
        const BrelmMeshNode* a = mesh->getNode(loop[i]);
        const BrelmMeshNode* b = mesh->getNode(loop[(i + 1) % count]);
        if (!a || !b)
            continue;
        BrelmVector3D e(a->getPosition(), b->getPosition());
        if (e.isZero(tol))
            continue;
        e.normalizeInPlace();
        frame.axisU = e;
        haveAxis = true;
        break;
    }
    if (!haveAxis)
        return false;
    // axisV = normal x axisU makes a right-handed frame, so a counter-clockwise turn in (u, v) is
    // counter-clockwise seen from the normal side.
    BrelmVector3D v = frame.normal.cross(frame.axisU);
    if (v.isZero(tol))
        return false;
    v.normalizeInPlace();
    frame.axisV = v;

    // Every mesh node, not only the loop's, must lie within tol of the plane through origin; a
    // single node off the plane makes the whole frame fail.
    for (const BrelmMeshNode* node : mesh->getNodes()) {
        if (!node)
            continue;
        if (std::fabs(BrelmVector3D(frame.origin, node->getPosition()).dot(frame.normal)) > tol)
            return false;
    }
    return true;
}

BrelmPoint2D projectToPlanarFrame(const BrelmPoint3D& point, const PlanarFrame& frame)
{
    const BrelmVector3D d(frame.origin, point);
    return BrelmPoint2D(d.dot(frame.axisU), d.dot(frame.axisV));
}

BrelmPoint3D liftFromPlanarFrame(const BrelmPoint2D& point, const PlanarFrame& frame)
{
    const double x = point.getX(), y = point.getY();
    return BrelmPoint3D(frame.origin.getX() + x * frame.axisU.x() + y * frame.axisV.x(),
                        frame.origin.getY() + x * frame.axisU.y() + y * frame.axisV.y(),
                        frame.origin.getZ() + x * frame.axisU.z() + y * frame.axisV.z());
}

void simplifyPlanarPolygon(PlanarPolygon& polygon, PlanarRing& ring, double tol)
{
    // polygon and ring are parallel arrays; mismatched sizes or fewer than three vertices leave
    // both untouched.
    if (polygon.size() != ring.size() || polygon.size() < 3)
        return;
    for (;;) {
        const size_t n = polygon.size();
        PlanarPolygon keptPolygon;
        PlanarRing keptRing;
        keptPolygon.reserve(n);
        keptRing.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            const BrelmPoint2D& prev = polygon[(i + n - 1) % n];
            const BrelmPoint2D& here = polygon[i];
            const BrelmPoint2D& next = polygon[(i + 1) % n];
            const double ax = here.getX() - prev.getX(), ay = here.getY() - prev.getY();
            const double bx = next.getX() - here.getX(), by = next.getY() - here.getY();
            // A vertex goes when the turn there is within tol of straight and the path keeps its
            // direction; a reversal (dot < 0) is kept. E.g. (0,0),(1,0),(2,0): cross 0, dot 1, so
            // (1,0) is dropped.
            const bool drop = std::fabs(cross2(ax, ay, bx, by)) <= tol && ax * bx + ay * by >= 0.0;
            if (!drop) {
                keptPolygon.push_back(here);
                keptRing.push_back(ring[i]);
            }
        }
        // Stops when a pass removes nothing, or when removal would leave fewer than three
        // vertices, in which case the previous result is kept.
        if (keptPolygon.size() < 3 || keptPolygon.size() == n)
            return;
        polygon.swap(keptPolygon);
        ring.swap(keptRing);
    }
}

double pointSegmentDistanceSquared(const BrelmPoint2D& p, const BrelmPoint2D& a, const BrelmPoint2D& b)
{
    const double dx = b.getX() - a.getX(), dy = b.getY() - a.getY();
    const double wx = p.getX() - a.getX(), wy = p.getY() - a.getY();
    const double length = dx * dx + dy * dy;
    if (length <= 1e-30)
        return wx * wx + wy * wy;
    // t is the clamped projection parameter; e.g. a=(0,0), b=(2,0), p=(3,1) gives t = 6/4 clamped
    // to 1 and a result of 2.
    const double t = std::clamp((wx * dx + wy * dy) / length, 0.0, 1.0);
    const double ex = wx - t * dx, ey = wy - t * dy;
    return ex * ex + ey * ey;
}

bool pointOnSegmentWithTolerance(const BrelmPoint2D& a, const BrelmPoint2D& b, const BrelmPoint2D& p, double tol)
{
    const double dx = b.getX() - a.getX(), dy = b.getY() - a.getY();
    const double wx = p.getX() - a.getX(), wy = p.getY() - a.getY();
    // The cross product is the perpendicular distance times the segment length, so this test and
    // the end tests below compare tol against length-scaled values.
    if (std::fabs(cross2(dx, dy, wx, wy)) > tol)
        return false;
    const double along = wx * dx + wy * dy;
    if (along < -tol)
        return false;
    if (along - (dx * dx + dy * dy) > tol)
        return false;
    return true;
}

bool pointInPolygonWithTolerance(const PlanarPolygon& polygon, const BrelmPoint2D& p, double tol)
{
    const size_t n = polygon.size();
    if (n < 3)
        return false;
    bool inside = false;
    // Even-odd ray cast toward +x; a point on any edge returns true at once, so boundary points
    // count as inside.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const BrelmPoint2D& pi = polygon[i];
        const BrelmPoint2D& pj = polygon[j];
        if (pointOnSegmentWithTolerance(pj, pi, p, tol))
            return true;
        if ((pj.getY() > p.getY()) != (pi.getY() > p.getY())) {
            const double x =
                (p.getY() - pj.getY()) * (pi.getX() - pj.getX()) / (pi.getY() - pj.getY() + 1e-30) + pj.getX();
            if (x > p.getX())
                inside = !inside;
        }
    }
    return inside;
}

bool pointInPlanarDomain(const std::vector<PlanarPolygon>& domain, const BrelmPoint2D& p, double tol)
{
    if (domain.empty())
        return false;
    // The polygon with the largest absolute area is taken as the outer boundary; every other
    // polygon acts as a hole.
    size_t outer = 0;
    double largest = -1.0;
    for (size_t k = 0; k < domain.size(); ++k) {
        const double area = std::fabs(polygonSignedArea(domain[k]));
        if (area > largest) {
            largest = area;
            outer = k;
        }
    }
    if (!pointInPolygonWithTolerance(domain[outer], p, tol))
        return false;
    // Because boundary points count as inside, a point on a hole's boundary is rejected here.
    for (size_t k = 0; k < domain.size(); ++k)
        if (k != outer && pointInPolygonWithTolerance(domain[k], p, tol))
            return false;
    return true;
}

bool pointInTriangleWithTolerance(const BrelmPoint2D& p, const BrelmPoint2D& a, const BrelmPoint2D& b,
                                  const BrelmPoint2D& c, double tol)
{
    const double d1 = cross2(b.getX() - a.getX(), b.getY() - a.getY(), p.getX() - a.getX(), p.getY() - a.getY());
    const double d2 = cross2(c.getX() - b.getX(), c.getY() - b.getY(), p.getX() - b.getX(), p.getY() - b.getY());
    const double d3 = cross2(a.getX() - c.getX(), a.getY() - c.getY(), p.getX() - c.getX(), p.getY() - c.getY());
    // Either winding is accepted: the point is inside when all three edge tests agree in sign
    // within tol.
    const bool allBelow = d1 <= tol && d2 <= tol && d3 <= tol;
    const bool allAbove = d1 >= -tol && d2 >= -tol && d3 >= -tol;
    return allBelow || allAbove;
}

bool triangleInsidePlanarDomain(const std::vector<PlanarPolygon>& domain, const BrelmPoint2D& a,
                                const BrelmPoint2D& b, const BrelmPoint2D& c, double tol)
{
    const BrelmPoint2D g((a.getX() + b.getX() + c.getX()) / 3.0, (a.getY() + b.getY() + c.getY()) / 3.0);
    if (!pointInPlanarDomain(domain, g, tol))
        return false;
    const BrelmPoint2D* ends[3][2] = {{&a, &b}, {&b, &c}, {&c, &a}};
    for (const auto& edge : ends) {
        const double mx = 0.5 * (edge[0]->getX() + edge[1]->getX());
        const double my = 0.5 * (edge[0]->getY() + edge[1]->getY());
        // Each probe lies 90% of the way from the centroid to an edge midpoint; for a=(0,0),
        // b=(3,0), c=(0,3) the centroid is (1,1) and edge ab gives (1.45, 0.1), just inside the
        // triangle.
        const BrelmPoint2D probe(0.9 * mx + 0.1 * g.getX(), 0.9 * my + 0.1 * g.getY());
        if (!pointInPlanarDomain(domain, probe, tol))
            return false;
    }
    return true;
}

} // namespace brelm
