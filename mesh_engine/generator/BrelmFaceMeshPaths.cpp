// The face mesher's structured roads over boundary edge loops: the fan of a planar face
// bounded by one closed edge, and the band of a periodic ruled wall.

#include "BrelmFaceMeshPaths.h"
#include "BrelmFaceMeshingSupport.h"

#include "BrelmMesh.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshNode.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace brelm_internal {

namespace {

// Makes a node at the face's point for (u, v) and stores the parameters as text. A boundary node
// takes edgeId as its boundary id and as an edge attribute; an inner one gets boundary id -1 and
// no edge attribute. Returns the index the mesh gives it.
int addNodeAt(BrelmMesh& mesh, const BrelmMeshGeomFaceInterface& face, double u, double v, bool boundary,
              int edgeId)
{
    auto* node = new BrelmMeshNode(face.evaluatePosition(u, v));
    node->setAttribute("debug.sample.u", formatDouble(u));
    node->setAttribute("debug.sample.v", formatDouble(v));
    node->setOnBoundary(boundary);
    node->setBoundaryId(boundary ? edgeId : -1);
    if (boundary)
        node->setAttribute("geom.boundary.edge_id", std::to_string(edgeId));
    return mesh.addNode(node);
}

// Swaps the last two corners when the triangle faces against the reference normal.
void orientAgainst(const BrelmMesh& mesh, std::array<int, 3>& t, const BrelmVector3D& reference)
{
    const BrelmMeshNode* a = mesh.getNode(t[0]);
    const BrelmMeshNode* b = mesh.getNode(t[1]);
    const BrelmMeshNode* c = mesh.getNode(t[2]);
    // A missing node, or a normal or reference shorter than 1e-12, leaves the corner order as it
    // is.
    if (!a || !b || !c)
        return;
    const BrelmPoint3D p0 = a->getPosition();
    const BrelmVector3D n = BrelmVector3D(p0, b->getPosition()).cross(BrelmVector3D(p0, c->getPosition()));
    if (n.magnitude() > 1e-12 && reference.magnitude() > 1e-12 && n.dot(reference) < 0.0)
        std::swap(t[1], t[2]);
}

// The face's normal at (u, v), negated when the face is marked reversed; both roads wind every
// triangle to agree with it.
BrelmVector3D outwardNormal(const BrelmMeshGeomFaceInterface& face, double u, double v)
{
    const BrelmVector3D n = face.evaluateNormal(u, v);
    return face.isOrientationReversed() ? n * -1.0 : n;
}

void addTriangle(BrelmMesh& mesh, const std::array<int, 3>& t, int id)
{
    auto* e = new BrelmMeshElement(TRIANGLE, {t[0], t[1], t[2]});
    e->setId(id);
    mesh.addElement(e);
}

// Edges and connectivity are built before the count is checked. A mesh with no element comes back
// as null, the same refusal the builders give.
std::unique_ptr<BrelmMesh> finish(std::unique_ptr<BrelmMesh> mesh)
{
    mesh->buildEdges();
    mesh->buildConnectivity();
    if (mesh->getElementCount() == 0)
        return nullptr;
    return mesh;
}

// Sorted values with neighbours closer than `tolerance` thinned out.
std::vector<double> thinnedSorted(std::vector<double> values, double tolerance)
{
    std::sort(values.begin(), values.end());
    std::vector<double> kept;
    // Each value is compared with the last one kept, not with its neighbour. With tolerance 0.1,
    // the values 0, 0.06, 0.12, 0.2 keep 0 and 0.12, since 0.2 lies only 0.08 past 0.12.
    for (double v : values)
        if (kept.empty() || v - kept.back() > tolerance)
            kept.push_back(v);
    return kept;
}

} // namespace

// Only a plane bounded by one loop of one edge, with an edge id of at least 1 and four or more
// samples, is taken; anything else returns null.
std::unique_ptr<BrelmMesh> buildPlanarFanMesh(const BrelmMeshGeomFaceInterface* face, const EdgeLoops& loops)
{
    if (!face || face->getSurfaceType() != BrelmMeshGeomFaceInterface::Plane || loops.size() != 1 ||
        loops[0].size() != 1)
        return nullptr;
    const BrelmMeshGeomFaceInterface::BoundaryEdgeSample& edge = loops[0][0];
    if (edge.edgeId < 1 || edge.uvPoints.size() < 4)
        return nullptr;
    std::vector<BrelmPoint2D> ring = edge.uvPoints;
    // A closing sample that repeats the first (squared uv gap up to 1e-18) is dropped, so no ring
    // node is a copy of another.
    if (ring.size() >= 2) {
        const double du = ring.back().getX() - ring.front().getX();
        const double dv = ring.back().getY() - ring.front().getY();
        if (du * du + dv * dv <= 1e-18)
            ring.pop_back();
    }
    if (ring.size() < 3)
        return nullptr;
    // The fan's centre is the mean of the ring's uv samples; a mean outside the face's parameter
    // space refuses the face.
    double uc = 0.0, vc = 0.0;
    for (const BrelmPoint2D& p : ring) {
        uc += p.getX();
        vc += p.getY();
    }
    uc /= static_cast<double>(ring.size());
    vc /= static_cast<double>(ring.size());
    if (!face->isInsideParameterSpace(uc, vc))
        return nullptr;

    auto mesh = std::make_unique<BrelmMesh>();
    auto* centreNode = new BrelmMeshNode(face->evaluatePosition(uc, vc));
    centreNode->setAttribute("debug.sample.u", formatDouble(uc));
    centreNode->setAttribute("debug.sample.v", formatDouble(vc));
    const int centre = mesh->addNode(centreNode);
    std::vector<int> ids;
    ids.reserve(ring.size());
    for (const BrelmPoint2D& p : ring)
        ids.push_back(addNodeAt(*mesh, *face, p.getX(), p.getY(), true, edge.edgeId));
    // The face is a plane, so one normal, taken at the centre, orients every triangle.
    const BrelmVector3D reference = outwardNormal(*face, uc, vc);
    const std::size_t n = ids.size();
    // Triangle i joins the centre to samples i and i + 1, the last wrapping to the first: n
    // samples give n triangles, numbered 0 to n - 1.
    for (std::size_t i = 0; i < n; ++i) {
        std::array<int, 3> t = {centre, ids[i], ids[(i + 1) % n]};
        orientAgainst(*mesh, t, reference);
        addTriangle(*mesh, t, static_cast<int>(i));
    }
    return finish(std::move(mesh));
}

std::unique_ptr<BrelmMesh> buildStructuredPeriodicMesh(const BrelmMeshGeomFaceInterface* face,
                                                       const EdgeLoops& loops)
{
    // Only a cylinder or cone periodic in u alone, with a positive period, increasing parameter
    // ranges and one loop, is taken.
    if (!face || loops.size() != 1)
        return nullptr;
    const auto type = face->getSurfaceType();
    if (type != BrelmMeshGeomFaceInterface::Cylinder && type != BrelmMeshGeomFaceInterface::Cone)
        return nullptr;
    const double period = face->getUPeriod();
    if (!face->isUPeriodic() || !(period > 0.0) || face->isVPeriodic())
        return nullptr;
    double umin, umax, vmin, vmax;
    face->getParameterRangeU(umin, umax);
    face->getParameterRangeV(vmin, vmax);
    if (!(umin < umax) || !(vmin < vmax))
        return nullptr;
    // Each tolerance is a millionth of its range, at least 1e-9: a period of 2π gives about
    // 6.3e-6.
    const double tolU = std::max(std::fabs(period) * 1e-6, 1e-9);
    const double tolV = std::max(std::fabs(vmax - vmin) * 1e-6, 1e-9);

    using Edge = BrelmMeshGeomFaceInterface::BoundaryEdgeSample;
    const Edge* seamStart = nullptr;
    const Edge* seamEnd = nullptr;
    const Edge* bottom = nullptr;
    const Edge* top = nullptr;
    // An edge's role is decided by whether all its samples lie on u = umin, u = umax, v = vmin or
    // v = vmax, tried in that order. An edge fitting none, or a second edge for a role already
    // filled, refuses the face; edges with no samples are passed over.
    for (const Edge& e : loops[0]) {
        if (e.uvPoints.empty())
            continue;
        auto all = [&e](auto test) { return std::all_of(e.uvPoints.begin(), e.uvPoints.end(), test); };
        // Each side is one whole record: a notch or a cut in the band, or a side made of
        // several edges, is kept only by the general road.
        const Edge** role = nullptr;
        if (all([&](const BrelmPoint2D& p) { return std::fabs(p.getX() - umin) <= tolU; }))
            role = &seamStart;
        else if (all([&](const BrelmPoint2D& p) { return std::fabs(p.getX() - umax) <= tolU; }))
            role = &seamEnd;
        else if (all([&](const BrelmPoint2D& p) { return std::fabs(p.getY() - vmin) <= tolV; }))
            role = &bottom;
        else if (all([&](const BrelmPoint2D& p) { return std::fabs(p.getY() - vmax) <= tolV; }))
            role = &top;
        if (role == nullptr || *role != nullptr)
            return nullptr;
        *role = &e;
    }
    if (!seamStart || !seamEnd || !bottom || !top || bottom->edgeId <= 0 || top->edgeId <= 0)
        return nullptr;

    // Columns come from the bottom edge's u samples and rows from the seam start's v samples, each
    // thinned by its own tolerance.
    std::vector<double> us, vs;
    for (const BrelmPoint2D& p : bottom->uvPoints)
        us.push_back(p.getX());
    for (const BrelmPoint2D& p : seamStart->uvPoints)
        vs.push_back(p.getY());
    // A column at umax is the umin column again across the seam and is dropped. Three columns and
    // two rows are the least that make a closed band.
    std::vector<double> U = thinnedSorted(us, tolU);
    if (!U.empty() && std::fabs(U.back() - umax) <= tolU)
        U.pop_back();
    const std::vector<double> V = thinnedSorted(vs, tolV);
    if (U.size() < 3 || V.size() < 2)
        return nullptr;

    auto mesh = std::make_unique<BrelmMesh>();
    std::vector<std::vector<int>> grid(V.size(), std::vector<int>(U.size(), -1));
    for (std::size_t j = 0; j < V.size(); ++j) {
        // Only rows at vmin or vmax are boundary rows, carrying the bottom's or top's edge id.
        // atTop is tested only off the bottom, so no row takes both.
        const bool atBottom = std::fabs(V[j] - vmin) <= tolV;
        const bool atTop = !atBottom && std::fabs(V[j] - vmax) <= tolV;
        const int edgeId = atBottom ? bottom->edgeId : atTop ? top->edgeId : -1;
        for (std::size_t i = 0; i < U.size(); ++i)
            grid[j][i] = addNodeAt(*mesh, *face, U[i], V[j], atBottom || atTop, edgeId);
    }
    int nextId = 0;
    for (std::size_t j = 0; j + 1 < V.size(); ++j)
        for (std::size_t i = 0; i < U.size(); ++i) {
            // i1 wraps the last column to the first, so the last strip of cells closes the band
            // across the seam.
            const std::size_t i1 = (i + 1) % U.size();
            const double vm = (V[j] + V[j + 1]) / 2.0;
            // For the wrapped cell the first column is taken one period on. With U = {0, π/2, π,
            // 3π/2}, period 2π and umax 2π, i = 3 gives um = (3π/2 + 0 + 2π) / 2 = 7π/4. A
            // midpoint at or past umax is moved back a period.
            double um = (U[i] + U[i1] + (i1 == 0 ? period : 0.0)) / 2.0;
            if (um >= umax)
                um -= period;
            const BrelmVector3D reference = outwardNormal(*face, um, vm);
            // Each cell is split along its diagonal from (j, i) to (j + 1, i1); the two triangles
            // take consecutive ids from 0.
            std::array<int, 3> t1 = {grid[j][i], grid[j][i1], grid[j + 1][i1]};
            std::array<int, 3> t2 = {grid[j][i], grid[j + 1][i1], grid[j + 1][i]};
            orientAgainst(*mesh, t1, reference);
            orientAgainst(*mesh, t2, reference);
            addTriangle(*mesh, t1, nextId++);
            addTriangle(*mesh, t2, nextId++);
        }
    return finish(std::move(mesh));
}

} // namespace brelm_internal
