/*
 * Provides fixtures for the Boolean engine tests: an access class that forwards to the engine's
 * non-public steps, builders of closed surfaces, sheets, curves and point sets, and measures and
 * topology checks applied to Boolean results. Surface builders add nodes first, then triangles by
 * the returned node ids, then call buildEdges. makeCurve adds nodes and edges only, and makePoints
 * adds nodes only. The measures read positions through getNode, so every element must name
 * existing nodes.
 */
#pragma once
// Closed triangle meshes for the Boolean tests (boxes, spheres, tori), built in code, the
// invariants a Boolean result of closed inputs keeps, and access to the engine's steps.

#include "BrelmMesh.h"
#include "BrelmMeshEdge.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshNode.h"
#include "BrelmMeshBooleanEngine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

// Each static member forwards its arguments unchanged to one engine member and returns what that
// member returns, including any mesh pointer. Members taking a non-const Engine& forward to engine
// members that need a mutable engine.
class BrelmMeshBooleanTestAccess {
public:
    using Engine = BrelmMeshBooleanEngine;
    using MeshList = Engine::MeshList;
    using Relationship = Engine::MeshRelationship;
    using PlaneFrame = Engine::PlaneFrame;

    static int countConnectedComponents(const Engine& e, const BrelmMesh* m) { return e.countConnectedComponents(m); }
    static MeshList split(const Engine& e, const BrelmMesh* m) { return e.splitMeshIntoConnectedComponents(m); }
    static BrelmMesh* extractElements(const Engine& e, const BrelmMesh* m, const std::vector<int>& p)
    {
        return e.extractConnectedComponentMesh(m, p);
    }
    // The engine's classification comes back as an int for tests to compare.
    static int relationship(const Engine& e, const BrelmMesh* a, const BrelmMesh* b)
    {
        return e.classifyMeshRelationship(a, b);
    }
    static bool isMeshInside(const Engine& e, const BrelmMesh* a, const BrelmMesh* b) { return e.isMeshInside(a, b); }
    static bool needsSanitization(const Engine& e, const BrelmMesh* m) { return e.meshNeedsBooleanSanitization(m); }
    static bool hasEmbedded(const Engine& e, const BrelmMesh* m) { return e.meshHasEmbeddedLowDimensionalGeometry(m); }
    static bool likelyOpen(const Engine& e, const BrelmMesh* m) { return e.isLikelyOpenSurfaceMesh(m); }
    static bool fitCommonPlane(const Engine& e, const BrelmMesh* a, const BrelmMesh* b, double d, PlaneFrame& f)
    {
        return e.fitCommonPlane(a, b, d, f);
    }
    static BrelmMesh* sanitize(const Engine& e, const BrelmMesh* m) { return e.sanitizeMeshForBoolean(m); }
    static BrelmMesh* stripClone(const Engine& e, const BrelmMesh* m) { return e.stripEmbeddedLowDimensionalClone(m); }
    static bool inside(const Engine& e, const BrelmPoint3D& p, const BrelmMesh* m) { return e.isPointInsideMesh(p, m); }
    static bool near(const Engine& e, const BrelmPoint3D& p, const BrelmMesh* m) { return e.isPointNearMeshSurface(p, m); }
    static bool embedded(const Engine& e, const BrelmMeshElement* el, const BrelmMesh* em, const BrelmMesh* r)
    {
        return e.isElementEmbeddedOnMeshSurface(el, em, r);
    }
    static bool segmentHit(const Engine& e, const BrelmPoint3D& p0, const BrelmPoint3D& p1, const BrelmPoint3D& t0,
                           const BrelmPoint3D& t1, const BrelmPoint3D& t2, BrelmPoint3D& hit)
    {
        return e.edgeTriangleIntersection(p0, p1, t0, t1, t2, hit);
    }
    static std::vector<BrelmMeshIntersectionInfo> detect(Engine& e, const BrelmMesh* a, const BrelmMesh* b)
    {
        return e.detectIntersections(a, b);
    }
    static int classifyElement(Engine& e, const BrelmMeshElement* el, const BrelmMesh* em, const BrelmMesh* r)
    {
        return e.classifyElementAgainstMesh(el, em, r);
    }
    // mode is cast to FragmentSelectionMode without a range check, so callers must pass a valid
    // enumerator value.
    static BrelmMesh* select(const Engine& e, const BrelmMesh* s, const BrelmMesh* r, int mode)
    {
        return e.selectMeshFragments(s, r, static_cast<Engine::FragmentSelectionMode>(mode));
    }
    static void appendDedup(const Engine& e, BrelmMesh* t, const BrelmMesh* s, bool flip)
    {
        e.appendMeshDeduplicated(t, s, flip);
    }
    static void mergeCloseNodes(Engine& e, BrelmMesh* m, double t) { e.mergeCloseNodes(m, t); }
    static void cleanTopology(Engine& e, BrelmMesh* m) { e.cleanTopology(m); }
    static void finalize(const Engine& e, BrelmMesh* m) { e.finalizeResultMesh(m); }
    static BrelmMesh* assemble(const Engine& e, const BrelmMesh* a, const BrelmMesh* b, BrelmMeshBooleanOperation op)
    {
        return e.assembleBooleanResult(a, b, op);
    }
    static BrelmMesh* coplanarFallback(Engine& e, const BrelmMesh* a, const BrelmMesh* b, int op)
    {
        // op is cast to BrelmMeshBooleanOperation without a check, as mode is in select.
        return e.performPureCoplanarBooleanFallback(a, b, static_cast<BrelmMeshBooleanOperation>(op));
    }
    static BrelmMesh* conformalInternal(Engine& e, const BrelmMesh* a, const BrelmMesh* b)
    {
        return e.computeConformalInternal(a, b);
    }
    // The engine is called with a null request.
    static void rejectRepair(Engine& e) { e.rejectRepairRequest(nullptr); }

    // Open-surface, curve and point roads.
    static BrelmMesh* openBoolean(Engine& e, const BrelmMesh* a, const BrelmMesh* b, BrelmMeshBooleanOperation op)
    {
        return e.handleOpenSurfaceBoolean(a, b, op);
    }
    static BrelmMesh* overlay(Engine& e, const BrelmMesh* a, const BrelmMesh* b, BrelmMeshBooleanOperation op)
    {
        return e.performPlanarCoplanarOverlayBoolean(a, b, op);
    }
    static BrelmMesh* lowDimensionalConformal(Engine& e, const BrelmMesh* a, const BrelmMesh* b)
    {
        return e.buildLowDimensionalConformalMesh(a, b);
    }
    static BrelmMesh* curvePointConformal(const Engine& e, const BrelmMesh* c, const BrelmMesh* p)
    {
        return e.buildCurvePointConformalMesh(c, p);
    }
    static BrelmMesh* clipCurve(const Engine& e, const BrelmMesh* c, const BrelmMesh* s, bool in)
    {
        return e.clipCurveMeshAgainstClosedSurface(c, s, in);
    }
    static BrelmMesh* curveSurfacePoints(const Engine& e, const BrelmMesh* c, const BrelmMesh* s)
    {
        return e.buildCurveSurfaceIntersectionPointMesh(c, s);
    }
    static BrelmMesh* filterPoints(const Engine& e, const BrelmMesh* p, const BrelmMesh* r, bool in)
    {
        return e.filterPointMeshAgainstReference(p, r, in);
    }
    static BrelmMesh* curveCurve(const Engine& e, const BrelmMesh* a, const BrelmMesh* b)
    {
        return e.buildCurveCurveIntersectionMesh(a, b);
    }
    static BrelmMesh* combineCurves(const Engine& e, const BrelmMesh* a, const BrelmMesh* b, BrelmMeshBooleanOperation op)
    {
        return e.combineCurveMeshes(a, b, op);
    }
    static bool enclosesVolume(const Engine& e, const BrelmMesh* m) { return e.enclosesVolume(m); }
    static BrelmMesh* clipOpen(const Engine& e, const BrelmMesh* o, const BrelmMesh* k, bool in)
    {
        return e.clipOpenSurfaceMesh(o, k, in);
    }
    static BrelmMesh* section(const Engine& e, const BrelmMesh* s, const BrelmMesh* o, bool back)
    {
        return e.sectionSolidByOpenSurface(s, o, back);
    }
    static BrelmMesh* openCurve(Engine& e, const BrelmMesh* a, const BrelmMesh* b)
    {
        return e.buildOpenSurfaceIntersectionCurveMesh(a, b);
    }
};

namespace boolean_test {

using Access = BrelmMeshBooleanTestAccess;

// Returns the id the mesh gives the new node; triangles below refer to nodes by these ids.
inline int addNode(BrelmMesh& mesh, double x, double y, double z)
{
    return mesh.addNode(new BrelmMeshNode(x, y, z));
}

inline int addTriangle(BrelmMesh& mesh, int a, int b, int c)
{
    return mesh.addElement(new BrelmMeshElement(TRIANGLE, {a, b, c}));
}

// Box surface of 12 triangles facing outwards.
inline std::unique_ptr<BrelmMesh> makeBox(double x0, double y0, double z0, double x1, double y1, double z1)
{
    auto mesh = std::make_unique<BrelmMesh>();
    int v[8];
    // Corner i takes x1 when bit 0 is set, y1 for bit 1 and z1 for bit 2. So v[0] is (x0,y0,z0)
    // and v[7] is (x1,y1,z1).
    for (int i = 0; i < 8; ++i)
        v[i] = addNode(*mesh, (i & 1) ? x1 : x0, (i & 2) ? y1 : y0, (i & 4) ? z1 : z0);
    // Each quad winds so its normal points out when x0<x1, y0<y1 and z0<z1. For the z0 face
    // {0,2,3,1}, (v2-v0)×(v3-v0) = (0,0,-dx·dy) points down, which is outward.
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& q : quads) {
        // Each quad is split along its q0–q2 diagonal, and both halves keep the quad's winding.
        addTriangle(*mesh, v[q[0]], v[q[1]], v[q[2]]);
        addTriangle(*mesh, v[q[0]], v[q[2]], v[q[3]]);
    }
    mesh->buildEdges();
    return mesh;
}

// Latitude-longitude sphere facing outwards.
inline std::unique_ptr<BrelmMesh> makeSphere(double cx, double cy, double cz, double r, int slices, int stacks)
{
    auto mesh = std::make_unique<BrelmMesh>();
    const double pi = 3.14159265358979323846;
    const int south = addNode(*mesh, cx, cy, cz - r);
    std::vector<std::vector<int>> rings;
    // Rings sit at stacks-1 latitudes strictly between the poles. For stacks = 4, phi is -45°, 0°
    // and 45°. rings[0] and rings.back() below need stacks to be at least 2.
    for (int i = 1; i < stacks; ++i) {
        const double phi = -pi / 2 + pi * i / stacks;
        std::vector<int> ring;
        for (int j = 0; j < slices; ++j) {
            const double theta = 2 * pi * j / slices;
            ring.push_back(addNode(*mesh, cx + r * std::cos(phi) * std::cos(theta), cy + r * std::cos(phi) * std::sin(theta),
                                   cz + r * std::sin(phi)));
        }
        rings.push_back(ring);
    }
    const int north = addNode(*mesh, cx, cy, cz + r);
    for (int j = 0; j < slices; ++j) {
        // k wraps the last slice back to column 0, closing each ring without a seam node.
        const int k = (j + 1) % slices;
        // South cap winding (south, k, j) makes its normal point away from the centre, downward.
        // The whole sphere has 2·slices·(stacks-1) triangles, for example 48 for 8 slices and 4
        // stacks.
        addTriangle(*mesh, south, rings[0][k], rings[0][j]);
        for (std::size_t i = 0; i + 1 < rings.size(); ++i) {
            // Each band square between ring i and ring i+1 is split into two triangles that both
            // wind outward.
            addTriangle(*mesh, rings[i][j], rings[i][k], rings[i + 1][k]);
            addTriangle(*mesh, rings[i][j], rings[i + 1][k], rings[i + 1][j]);
        }
        addTriangle(*mesh, north, rings.back()[j], rings.back()[k]);
    }
    mesh->buildEdges();
    return mesh;
}

// Torus around the z axis, facing outwards.
inline std::unique_ptr<BrelmMesh> makeTorus(double cx, double cy, double cz, double major, double minor, int nu, int nv)
{
    auto mesh = std::make_unique<BrelmMesh>();
    const double pi = 3.14159265358979323846;
    // The grid holds nu·nv nodes with no duplicated seam. Indices wrap with %, so nu = nv = 4
    // gives 16 nodes and 32 triangles.
    std::vector<std::vector<int>> ids(nu, std::vector<int>(nv));
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            const double u = 2 * pi * i / nu;
            const double v = 2 * pi * j / nv;
            ids[i][j] = addNode(*mesh, cx + (major + minor * std::cos(v)) * std::cos(u),
                                cy + (major + minor * std::cos(v)) * std::sin(u), cz + minor * std::sin(v));
        }
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            const int a = ids[i][j], b = ids[(i + 1) % nu][j], c = ids[(i + 1) % nu][(j + 1) % nv], d = ids[i][(j + 1) % nv];
            addTriangle(*mesh, a, b, c);
            addTriangle(*mesh, a, c, d);
        }
    mesh->buildEdges();
    return mesh;
}

// A curve mesh: nodes at the points, an edge between each listed pair of point positions.
inline std::unique_ptr<BrelmMesh> makeCurve(const std::vector<BrelmPoint3D>& points,
                                            const std::vector<std::pair<int, int>>& edges)
{
    auto mesh = std::make_unique<BrelmMesh>();
    std::vector<int> ids;
    for (const BrelmPoint3D& p : points)
        ids.push_back(mesh->addNode(new BrelmMeshNode(p)));
    for (const auto& e : edges)
        mesh->addEdge(new BrelmMeshEdge(ids[e.first], ids[e.second]));
    return mesh;
}

// Nodes only: no edges or elements, so the measures below all give 0 for this mesh.
inline std::unique_ptr<BrelmMesh> makePoints(const std::vector<BrelmPoint3D>& points)
{
    auto mesh = std::make_unique<BrelmMesh>();
    for (const BrelmPoint3D& p : points)
        mesh->addNode(new BrelmMeshNode(p));
    return mesh;
}

// A flat sheet over [x0, x1] x [y0, y1] at height z, n by n squares of two triangles,
// facing +z (or -z when `down`).
inline std::unique_ptr<BrelmMesh> makeSheet(double x0, double y0, double x1, double y1, double z, int n,
                                            bool down = false)
{
    auto mesh = std::make_unique<BrelmMesh>();
    // A grid of (n+1)² nodes; n = 2 gives 9 nodes and 8 triangles. n must be positive, since
    // positions divide by n.
    std::vector<std::vector<int>> ids(n + 1, std::vector<int>(n + 1));
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
            ids[i][j] = addNode(*mesh, x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * j / n, z);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const int a = ids[i][j], b = ids[i + 1][j], c = ids[i + 1][j + 1], d = ids[i][j + 1];
            // Swapping the second and third corners reverses the winding, so the normal faces -z.
            if (down) {
                addTriangle(*mesh, a, c, b);
                addTriangle(*mesh, a, d, c);
            } else {
                addTriangle(*mesh, a, b, c);
                addTriangle(*mesh, a, c, d);
            }
        }
    mesh->buildEdges();
    return mesh;
}

// Sum of the edge lengths of a mesh.
inline double edgeLength(const BrelmMesh& mesh)
{
    double s = 0.0;
    // Reads the stored edges, so a surface mesh gives 0 unless buildEdges has run; each stored
    // edge counts once.
    for (const BrelmMeshEdge* e : mesh.getEdges())
        s += mesh.getNode(e->getNode1Id())->getPosition().distanceTo(mesh.getNode(e->getNode2Id())->getPosition());
    return s;
}

// Signed volume by the divergence theorem (positive for an outward surface).
inline double volume(const BrelmMesh& mesh)
{
    // Each element is fanned from ids[0], so quadrilaterals and larger polygons count too. Each
    // fan triangle adds a·(b×c), six times the signed volume of its tetrahedron with the origin.
    // For a closed surface the sum does not depend on the origin; makeBox(0,0,0,1,1,1) gives 1.
    double v = 0.0;
    for (const BrelmMeshElement* e : mesh.getElements()) {
        const auto& ids = e->getNodeIds();
        const BrelmPoint3D a = mesh.getNode(ids[0])->getPosition();
        for (std::size_t k = 2; k < ids.size(); ++k) {
            const BrelmPoint3D b = mesh.getNode(ids[k - 1])->getPosition();
            const BrelmPoint3D c = mesh.getNode(ids[k])->getPosition();
            v += BrelmVector3D(a.getX(), a.getY(), a.getZ()).dot(
                BrelmVector3D(b.getX(), b.getY(), b.getZ()).cross(BrelmVector3D(c.getX(), c.getY(), c.getZ())));
        }
    }
    return v / 6.0;
}

inline double area(const BrelmMesh& mesh)
{
    // Sums half the cross-product magnitude of each fan triangle, so orientation does not matter.
    // The unit box gives 6.
    double s = 0.0;
    for (const BrelmMeshElement* e : mesh.getElements()) {
        const auto& ids = e->getNodeIds();
        const BrelmPoint3D a = mesh.getNode(ids[0])->getPosition();
        for (std::size_t k = 2; k < ids.size(); ++k)
            s += 0.5 * BrelmVector3D(a, mesh.getNode(ids[k - 1])->getPosition())
                           .cross(BrelmVector3D(a, mesh.getNode(ids[k])->getPosition()))
                           .magnitude();
    }
    return s;
}

// Closed and consistently oriented: every directed side is matched by as many reversed
// ones (a side where two closed parts touch carries two of each).
inline bool closedAndOriented(const BrelmMesh& mesh)
{
    // Counts every directed side of every element, with the last corner wrapping to the first.
    std::map<std::pair<int, int>, int> directed;
    for (const BrelmMeshElement* e : mesh.getElements()) {
        const auto& ids = e->getNodeIds();
        for (std::size_t k = 0; k < ids.size(); ++k)
            ++directed[{ids[k], ids[(k + 1) % ids.size()]}];
    }
    for (const auto& entry : directed) {
        auto reverse = directed.find({entry.first.second, entry.first.first});
        // A missing reverse marks a boundary side, and unequal counts mark mixed orientation. An
        // empty mesh has no sides and passes.
        if (reverse == directed.end() || reverse->second != entry.second)
            return false;
    }
    return true;
}

// Watertight: every undirected side used by exactly two triangles.
inline bool everySideSharedByTwo(const BrelmMesh& mesh)
{
    std::map<std::pair<int, int>, int> uses;
    for (const BrelmMeshElement* e : mesh.getElements()) {
        const auto& ids = e->getNodeIds();
        for (std::size_t k = 0; k < ids.size(); ++k)
            ++uses[std::minmax(ids[k], ids[(k + 1) % ids.size()])];
    }
    for (const auto& use : uses)
        if (use.second != 2)
            return false;
    // Unlike closedAndOriented, an empty mesh fails.
    return !uses.empty();
}

} // namespace boolean_test
