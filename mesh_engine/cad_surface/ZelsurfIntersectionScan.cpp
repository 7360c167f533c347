// Crossing triangles of the output: a sweep over boxes sorted along x, the triangle
// clipper on the pairs whose boxes meet and that share no edge, and the edges that pierce
// the other triangle of a crossing pair. Reports only; no triangle changes.
#include "ZelsurfPostprocess.h"
#include "ZelsurfSessionInternal.h"

#include "BrelmMesh.h"
#include "BrelmTriangleClipper.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace brelm {

namespace {

using EdgeMap = std::map<std::pair<int, int>, int>;

// Finds output triangles that cross one another and stores in the session their element ids and
// the ids of edges that pierce a crossing partner. Triangles sorted by the low x of their boxes
// are swept, so each one is paired only with later triangles whose x range it can reach. Pairs
// whose boxes meet within tolerance and that share at most one node go to the triangle clipper,
// and a valid segment marks both. Apart from building its edges and connectivity, the mesh is only
// read.
std::pair<int, int> edgeKey(int a, int b)
{
    return {std::min(a, b), std::max(a, b)};
}

// Tests each of the three edges of each triangle against the other triangle; an edge whose node
// pair is not in the mesh's edge map is not reported.
void collectPiercingEdges(const ZelsurfScanTriangle& t, const ZelsurfScanTriangle& u, const EdgeMap& edges, double eps,
                          std::set<int>& found)
{
    const ZelsurfScanTriangle* pair[2][2] = {{&t, &u}, {&u, &t}};
    for (const auto& order : pair) {
        const ZelsurfScanTriangle& from = *order[0];
        const ZelsurfScanTriangle& against = *order[1];
        for (int k = 0; k < 3; ++k) {
            const int m = (k + 1) % 3;
            if (!segmentIntersectsTriangle(from.points[k], from.points[m], against.points[0], against.points[1],
                                           against.points[2], eps, nullptr))
                continue;
            const auto hit = edges.find(edgeKey(from.nodeIds[k], from.nodeIds[m]));
            if (hit != edges.end())
                found.insert(hit->second);
        }
    }
}

// True when the boxes lie more than tol apart on some axis, so the pair cannot cross.
bool apart(const ZelsurfScanTriangle& a, const ZelsurfScanTriangle& b, double tol)
{
    for (int axis = 0; axis < 3; ++axis) {
        const double aMin = a.box[2 * axis], aMax = a.box[2 * axis + 1];
        const double bMin = b.box[2 * axis], bMax = b.box[2 * axis + 1];
        if (bMin - tol > aMax || aMin - tol > bMax)
            return true;
    }
    return false;
}

} // namespace

// Möller–Trumbore test: u and v are the hit's barycentric coordinates in the triangle and t its
// place along a to b, each with eps of slack. From (0.2,0.2,-1) to (0.2,0.2,1) against (0,0,0),
// (1,0,0), (0,1,0) gives det -2, u = v = 0.2, t = 0.5 and the point (0.2,0.2,0).
bool segmentIntersectsTriangle(const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& p0,
                               const BrelmPoint3D& p1, const BrelmPoint3D& p2, double eps, BrelmPoint3D* point)
{
    const BrelmVector3D d(a, b);
    const BrelmVector3D e1(p0, p1);
    const BrelmVector3D e2(p0, p2);
    const BrelmVector3D h = d.cross(e2);
    const double det = e1.dot(h);
    // A segment parallel to the plane, coplanar ones included, counts as no hit.
    if (std::fabs(det) < eps)
        return false;
    const double f = 1.0 / det;
    const BrelmVector3D s(p0, a);
    const double u = f * s.dot(h);
    if (u < -eps || u > 1.0 + eps)
        return false;
    const BrelmVector3D q = s.cross(e1);
    const double v = f * d.dot(q);
    if (v < -eps || u + v > 1.0 + eps)
        return false;
    const double t = f * e2.dot(q);
    if (t < -eps || t > 1.0 + eps)
        return false;
    if (point)
        *point = a + d.multiply(t);
    return true;
}

void scanSurfaceIntersections(zelsurf_session_t* session, BrelmMesh* mesh)
{
    if (!session)
        return;
    // Results are cleared first, so every early return leaves them empty.
    session->intersectingFaces.clear();
    session->intersectingEdges.clear();
    if (!mesh)
        return;

    std::vector<ZelsurfScanTriangle> triangles;
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (const BrelmMeshElement* element : mesh->getElements()) {
        if (!element || element->getType() != TRIANGLE || element->getNodeIds().size() != 3)
            continue;
        ZelsurfScanTriangle triangle;
        triangle.elementId = element->getId();
        bool complete = true;
        for (int k = 0; k < 3 && complete; ++k) {
            const BrelmMeshNode* node = mesh->getNode(element->getNodeIds()[static_cast<size_t>(k)]);
            complete = node != nullptr;
            if (!node)
                break;
            triangle.nodeIds[k] = node->getId();
            triangle.points[k] = node->getPosition();
        }
        // A triangle with a missing node is left out of the scan.
        if (!complete)
            continue;
        for (int axis = 0; axis < 3; ++axis) {
            double mn = HUGE_VAL, mx = -HUGE_VAL;
            for (const BrelmPoint3D& p : triangle.points) {
                const double c = axis == 0 ? p.getX() : axis == 1 ? p.getY() : p.getZ();
                mn = std::min(mn, c);
                mx = std::max(mx, c);
            }
            triangle.box[2 * axis] = mn;
            triangle.box[2 * axis + 1] = mx;
            lo[axis] = std::min(lo[axis], mn);
            hi[axis] = std::max(hi[axis], mx);
        }
        triangles.push_back(triangle);
    }
    if (triangles.size() < 2)
        return;
    // Above 4000 triangles the quadratic pass is skipped unless BRELM_SURF_FORCE_INTERSECTION_SCAN
    // is on.
    if (!isEnvironmentSwitchOn("BRELM_SURF_FORCE_INTERSECTION_SCAN") && triangles.size() > 4000) {
        sendNotice(session->context, 5, 3008101,
                   "intersection scan skipped because output surface is too large for the current compat quadratic "
                   "detector",
                   std::string(), {}, {});
        return;
    }
    const double diagonal =
        std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) + (hi[2] - lo[2]) * (hi[2] - lo[2]));
    // Tolerance scales with the diagonal of the overall box, with a floor of 1e-9: a diagonal of
    // 1000 gives 1e-6.
    const double tol = std::max(diagonal * 1e-9, 1e-9);

    mesh->buildEdges();
    mesh->buildConnectivity();
    EdgeMap edges;
    for (const BrelmMeshEdge* edge : mesh->getEdges())
        if (edge)
            edges.emplace(edgeKey(edge->getNode1Id(), edge->getNode2Id()), edge->getId());

    // Sorting by low x lets the inner loop stop early below.
    std::sort(triangles.begin(), triangles.end(),
              [](const ZelsurfScanTriangle& a, const ZelsurfScanTriangle& b) { return a.box[0] < b.box[0]; });
    BrelmTriangleClipper clipper;
    clipper.setTolerance(tol);
    std::set<int> faces;
    std::set<int> piercing;
    for (size_t i = 0; i < triangles.size(); ++i) {
        const ZelsurfScanTriangle& a = triangles[i];
        for (size_t j = i + 1; j < triangles.size(); ++j) {
            const ZelsurfScanTriangle& b = triangles[j];
            // Every later triangle starts at least as far along x, so none of them can meet a.
            if (b.box[0] > a.box[1] + tol)
                break;
            if (apart(a, b, tol))
                continue;
            int shared = 0;
            for (int p : a.nodeIds)
                for (int q : b.nodeIds)
                    shared += p == q ? 1 : 0;
            // Triangles sharing an edge touch along it by construction and are not tested; sharing
            // a single node still goes to the clipper.
            if (shared >= 2)
                continue;
            const BrelmTriangleIntersectionSegment segment = clipper.computeIntersectionSegment(
                a.points[0], a.points[1], a.points[2], b.points[0], b.points[1], b.points[2]);
            if (!segment.valid)
                continue;
            faces.insert(a.elementId);
            faces.insert(b.elementId);
            collectPiercingEdges(a, b, edges, tol, piercing);
        }
    }
    // The sets give ascending ids without duplicates.
    session->intersectingFaces.assign(faces.begin(), faces.end());
    session->intersectingEdges.assign(piercing.begin(), piercing.end());
}

} // namespace brelm
