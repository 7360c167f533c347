// The single-loop planar remesher: one planar patch (an outer loop and possibly holes) is
// projected into its plane, its loops simplified and discretised to the target length,
// filled with interior points, triangulated with constraints, filtered back to the domain
// and lifted back into the mesh. Four-cornered patches get a structured grid instead.

#include "RemeshLite.h"

#include "BrelmMesh.h"
#include "BrelmOptimizedDelaunayTriangulator.h"
#include "PlanarDomainSelection.h"
#include "PlanarPslg.h"
#include "PlanarQuadPatch.h"
#include "RemeshMeshCopies.h"
#include "RemeshPointStore.h"
#include "RemeshStageDump.h"
#include "TrianglePatchAnalysis.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>
#include <thread>

namespace brelm {

namespace {

// Remeshes one planar patch. The boundary loops are projected into a frame built from the first
// loop, simplified, and given a consistent orientation, and a seed point is chosen inside the
// domain. A single four-vertex loop goes to the structured quad mesher. A patch with holes is
// first tried through the PSLG triangulator. Otherwise, boundary points and a staggered lattice of
// interior points from RemeshPointStore go to a constrained Delaunay triangulation. The triangles
// are then filtered by seed reach, domain tests and pruning, and the mesh is rebuilt from the
// triangles that remain.
const char kSingleLoopName[] = "remeshSingleLoopPlanarDiscreteSurface: ";

// Writes the prefixed reason only when an error string was supplied, and always returns false so
// callers can return it directly.
bool failSingleLoop(std::string* error, const std::string& reason)
{
    if (error)
        *error = kSingleLoopName + reason;
    return false;
}

// Bowyer-Watson with refinement, quality optimisation, node movement, edge insertion, parallel and
// GPU modes all off, so the triangulator keeps exactly the supplied points. Its tolerance is the
// caller's eps.
BrelmDelaunayConfig remeshTriangulatorConfig(double eps)
{
    BrelmDelaunayConfig config;
    config.algorithm = BOWYER_WATSON;
    config.qualityMetric = 4;
    config.parallelMode = 0;
    config.minAngle = 20.0;
    config.maxAspectRatio = 10.0;
    config.qualityThreshold = 0.7;
    config.enableRefinement = false;
    config.enableQualityOptimization = false;
    config.numThreads = static_cast<int32_t>(std::thread::hardware_concurrency());
    config.enableParallel = false;
    config.enableGPU = false;
    config.memoryBudget = 2147483648ULL;
    config.parallelThreshold = 10000;
    config.tolerance = eps;
    config.reservedFlag1 = true;
    config.reservedFlag2 = true;
    config.maxIterations = 1000;
    config.convergenceTolerance = 1e-8;
    config.reservedFlag3 = false;
    config.maxOptimizationIterations = 100;
    config.enableNodeMovement = false;
    config.enableEdgeInsertion = false;
    config.reservedFlag4 = false;
    config.reservedFlag5 = false;
    config.label.clear();
    return config;
}

// Replaces the mesh by the working points (ids 1, 2, ...) and the 1-based triangles.
void rebuildPatchMesh(BrelmMesh* mesh, const std::vector<BrelmPoint2D>& points2D,
                      const std::vector<BrelmPoint3D>& points3D, const std::vector<std::array<int, 3>>& triangles,
                      const std::vector<PlanarPolygon>& polygons, double boundaryTolerance)
{
    mesh->clearElements();
    mesh->clearEdges();
    mesh->clearNodes();
    for (size_t i = 0; i < points3D.size(); ++i) {
        auto* node = new BrelmMeshNode(points3D[i]);
        node->setId(static_cast<int>(i + 1));
        // Tests each point as a zero-length segment against the polygon boundaries. Points in
        // points3D without a matching 2D point are never flagged.
        if (i < points2D.size() && segmentOnPolygonBoundary(polygons, points2D[i], points2D[i], boundaryTolerance)) {
            node->setOnBoundary(true);
            node->setBoundaryId(1);
        }
        mesh->addNode(node);
    }
    int nextElementId = 1;
    for (const auto& t : triangles) {
        // The triangle indices are already 1-based, so they refer directly to the node ids set
        // above.
        auto* element = new BrelmMeshElement(TRIANGLE, std::vector<int>{t[0], t[1], t[2]});
        element->setId(nextElementId++);
        mesh->addElement(element);
    }
    // Edges and connectivity are derived only after every element has been added.
    mesh->buildEdges();
    mesh->buildConnectivity();
}

// Cross product of ab and ac: its length is twice the triangle's area, and its direction follows
// the winding a, b, c.
BrelmVector3D triangleNormal(const std::vector<BrelmPoint3D>& points, int a, int b, int c)
{
    const BrelmPoint3D& pa = points[static_cast<size_t>(a)];
    return BrelmVector3D(pa, points[static_cast<size_t>(b)]).cross(BrelmVector3D(pa, points[static_cast<size_t>(c)]));
}

} // namespace

bool remeshSingleLoopPlanarDiscreteSurface(BrelmMesh* mesh, const BrelmMeshParameters& parameters,
                                           double targetLength, std::string* error,
                                           const PlanarRemeshSwitches& switches)
{
    (void)parameters;
    // Writing the test as !(targetLength > 0.0) also rejects NaN.
    if (!mesh || !(targetLength > 0.0))
        return failSingleLoop(error, "invalid mesh or target length");

    std::vector<std::vector<int>> loops;
    if (!extractBoundaryLoops(mesh, loops) || loops.empty())
        return failSingleLoop(error, "failed to extract boundary loops");

    const BrelmBoundingBox box = mesh->getBoundingBox();
    const double diagonal = box.isEmpty() ? 0.0 : box.getDiagonalLength();
    // Tolerance scales with the mesh size but is never below 1e-8: a diagonal of 100 gives 1e-4,
    // and an empty box gives 1e-8.
    const double tol = std::max(1e-6 * diagonal, 1e-8);

    PlanarFrame frame;
    // The frame comes from the first loop only, and every other loop is projected into the same
    // plane.
    if (!buildPlanarFrame(mesh, loops[0], frame, tol))
        return failSingleLoop(error, "failed to build planar frame");

    std::vector<PlanarPolygon> polygons;
    std::vector<PlanarRing> rings;
    for (const auto& loop : loops) {
        PlanarPolygon polygon;
        PlanarRing ring;
        for (int id : loop) {
            const BrelmMeshNode* node = mesh->getNode(id);
            if (!node)
                return failSingleLoop(error, "missing boundary node");
            // The 3D ring is kept parallel to the 2D polygon so that simplification removes the
            // same vertices from both.
            ring.push_back(node->getPosition());
            polygon.push_back(projectToPlanarFrame(ring.back(), frame));
        }
        simplifyPlanarPolygon(polygon, ring, tol);
        // Loops with fewer than 3 vertices or with an absolute area at or below tol stop the whole
        // remesh.
        if (polygon.size() < 3 || std::fabs(polygonSignedArea(polygon)) <= tol)
            return failSingleLoop(error, "degenerate boundary polygon after simplification");
        polygons.push_back(std::move(polygon));
        rings.push_back(std::move(ring));
    }
    orientPlanarPolygons(polygons, rings);

    // The domain seed: the triangle centroid farthest from the boundary, preferring one
    // clearly inside.
    const double farLimit = std::max(0.25 * targetLength, 10.0 * tol);
    double bestDistance = -1.0, farDistance = -1.0;
    BrelmPoint2D best, far;
    for (const BrelmMeshElement* element : mesh->getElements()) {
        std::array<BrelmPoint3D, 3> p;
        if (!triangleNodePositions(*mesh, element, p))
            continue;
        const BrelmPoint3D &p0 = p[0], &p1 = p[1], &p2 = p[2];
        const BrelmPoint2D c = projectToPlanarFrame(BrelmPoint3D((p0.getX() + p1.getX() + p2.getX()) / 3.0,
                                                                 (p0.getY() + p1.getY() + p2.getY()) / 3.0,
                                                                 (p0.getZ() + p1.getZ() + p2.getZ()) / 3.0),
                                                    frame);
        if (!pointInPlanarDomain(polygons, c, tol))
            continue;
        // m becomes the squared distance from the centroid to the nearest edge of any loop.
        double m = -1.0;
        for (const PlanarPolygon& polygon : polygons)
            for (size_t i = 0; i < polygon.size(); ++i) {
                const double d = pointSegmentDistanceSquared(c, polygon[i], polygon[(i + 1) % polygon.size()]);
                if (m < 0.0 || d < m)
                    m = d;
            }
        if (m > bestDistance) {
            bestDistance = m;
            best = c;
        }
        // m is squared, so it is compared with the squared limit.
        if (m > farLimit * farLimit && m > farDistance) {
            farDistance = m;
            far = c;
        }
    }
    std::vector<BrelmPoint2D> seeds;
    // A clearly inside centroid is preferred. Otherwise the deepest inside centroid is used, and
    // if none lies inside the domain the remesh fails.
    if (farDistance >= 0.0)
        seeds.push_back(far);
    else if (bestDistance >= 0.0)
        seeds.push_back(best);
    else
        return failSingleLoop(error, "failed to derive domain seed points");

    // Exactly one loop with four vertices after simplification goes to the structured quad mesher,
    // whose result is returned as is.
    if (polygons.size() == 1 && polygons[0].size() == 4) {
        int cadTag = -1, subdomainId = -1, materialId = -1;
        commonTriangleTags(mesh, cadTag, subdomainId, materialId);
        const int faceTag = quadFaceTag(cadTag, subdomainId, materialId);
        const std::array<BrelmPoint3D, 4> corners{{rings[0][0], rings[0][1], rings[0][2], rings[0][3]}};
        const QuadCornerTags cornerTags = quadCornerTags(mesh, corners, 10.0 * tol);
        std::array<QuadSide, 4> sides;
        const bool haveSides = buildQuadSides(mesh, loops[0], corners, 10.0 * tol, sides);
        return meshFourSidedPlanarPatch(mesh, polygons[0], rings[0], frame, targetLength, cornerTags,
                                        haveSides ? &sides : nullptr, faceTag);
    }

    const double eps = std::max(1e-6 * targetLength, tol);
    // Example: targetLength 1 and tol 1e-4 give eps 1e-4 and minSpacing 0.35. Passing minSpacing
    // as the store's cell size lets the 3×3 cell search cover the whole spacing radius.
    const double minSpacing = std::max(eps, 0.35 * targetLength);
    const double boundaryTolerance = std::max(10.0 * eps, tol);
    RemeshPointStore store(minSpacing, &polygons, eps, minSpacing);

    std::vector<std::vector<std::int32_t>> ringIndices(polygons.size());
    for (size_t k = 0; k < polygons.size(); ++k) {
        const PlanarPolygon& P = polygons[k];
        const PlanarRing& R = rings[k];
        // Holes are sampled at half the target length, but never finer than 8·tol, and the outer
        // loop at the full target length.
        const double h = k == 0 ? targetLength : std::max(8.0 * tol, 0.5 * targetLength);
        const size_t m = P.size();
        for (size_t i = 0; i < m; ++i) {
            const size_t j = (i + 1) % m;
            // Segment counts use the 3D edge length, while the points are interpolated in 2D.
            // Example: length 2.3 with h = 1 gives n = 3, adding points at f = 0, 1/3 and 2/3.
            // Point j is added by the next edge.
            const int n = std::max(1, static_cast<int>(std::ceil(R[i].distanceTo(R[j]) / h)));
            for (int s = 0; s < n; ++s) {
                const double f = static_cast<double>(s) / n;
                const BrelmPoint2D p((1.0 - f) * P[i].getX() + f * P[j].getX(),
                                     (1.0 - f) * P[i].getY() + f * P[j].getY());
                ringIndices[k].push_back(store.addStorePoint(p, true));
            }
        }
        if (ringIndices[k].size() < 3)
            return failSingleLoop(error, "discretized boundary ring too small");
    }
    // The store holds only boundary points up to this index; a later truncate falls back to this
    // count.
    const size_t boundaryCount = store.size();

    if (polygons.size() >= 2) {
        // For each hole, candidate interior points are pushed outward from every vertex and every
        // edge midpoint. They are placed along rays from the hole's vertex centroid at distances
        // d, 2d and 3d. The store silently rejects any that break the spacing rules.
        const double d = std::max(4.0 * eps, 0.3 * targetLength);
        for (size_t k = 1; k < polygons.size(); ++k) {
            const PlanarPolygon& hole = polygons[k];
            if (hole.size() < 3)
                continue;
            double cx = 0.0, cy = 0.0;
            for (const BrelmPoint2D& p : hole) {
                cx += p.getX();
                cy += p.getY();
            }
            cx /= static_cast<double>(hole.size());
            cy /= static_cast<double>(hole.size());
            const auto pushOut = [&](const BrelmPoint2D& p) {
                const double dx = p.getX() - cx, dy = p.getY() - cy;
                const double r = std::sqrt(dx * dx + dy * dy);
                // A point too close to the centroid gives no usable direction and is skipped.
                if (!(r > eps))
                    return;
                for (int f = 1; f <= 3; ++f)
                    store.tryAddInteriorPoint(BrelmPoint2D(p.getX() + f * d / r * dx, p.getY() + f * d / r * dy));
            };
            for (size_t i = 0; i < hole.size(); ++i) {
                pushOut(hole[i]);
                pushOut(hole[i].midpointTo(hole[(i + 1) % hole.size()]));
            }
        }

        std::vector<BrelmPoint2D> pslgPoints;
        std::vector<BrelmPoint3D> pslgPoints3D;
        std::vector<std::array<std::int32_t, 3>> pslgTriangles;
        std::string pslgMessage;
        if (!triangulatePlanarPslg(store.points(), ringIndices, polygons, frame, targetLength, pslgPoints,
                                   pslgPoints3D, pslgTriangles, &pslgMessage)) {
            // A PSLG message is kept only if no error is already set. The code then falls through
            // to the general path, and the hole push-out points stay in the store.
            if (error && error->empty() && !pslgMessage.empty())
                *error = pslgMessage;
        } else {
            // The outer loop is the one with the largest absolute area, not necessarily index 0.
            size_t outer = 0;
            for (size_t k = 1; k < polygons.size(); ++k)
                if (std::fabs(polygonSignedArea(polygons[k])) > std::fabs(polygonSignedArea(polygons[outer])))
                    outer = k;
            std::vector<std::array<int, 3>> kept;
            const auto count = static_cast<std::int32_t>(pslgPoints.size());
            for (const auto& t : pslgTriangles) {
                // PSLG triangles are 1-based, and any index outside 1..count discards the
                // triangle.
                if (t[0] < 1 || t[0] > count || t[1] < 1 || t[1] > count || t[2] < 1 || t[2] > count)
                    continue;
                const BrelmPoint2D& a = pslgPoints[static_cast<size_t>(t[0] - 1)];
                const BrelmPoint2D& b = pslgPoints[static_cast<size_t>(t[1] - 1)];
                const BrelmPoint2D& c = pslgPoints[static_cast<size_t>(t[2] - 1)];
                const BrelmPoint2D g((a.getX() + b.getX() + c.getX()) / 3.0, (a.getY() + b.getY() + c.getY()) / 3.0);
                bool inHole = false;
                for (size_t k = 0; k < polygons.size() && !inHole; ++k)
                    inHole = k != outer && pointInPolygonWithTolerance(polygons[k], g, eps);
                if (!inHole)
                    kept.push_back({t[0], t[1], t[2]});
            }
            dumpSurfaceStage("surface_triangle_pslg", pslgPoints3D, StageTriangles(kept.begin(), kept.end()));
            // An empty result fails without setting an error message.
            if (kept.empty())
                return false;
            rebuildPatchMesh(mesh, pslgPoints, pslgPoints3D, kept, polygons, boundaryTolerance);
            return true;
        }
    }

    {
        // Interior lattice over the outer loop's bounding box. Rows are spaced w apart, starting
        // half a row in from ymin and stopping 0.25w short of ymax. Even rows start half a target
        // length in from xmin and odd rows a full target length, so alternate rows are staggered.
        double xmin = polygons[0][0].getX(), xmax = xmin, ymin = polygons[0][0].getY(), ymax = ymin;
        for (const BrelmPoint2D& p : polygons[0]) {
            xmin = std::min(xmin, p.getX());
            xmax = std::max(xmax, p.getX());
            ymin = std::min(ymin, p.getY());
            ymax = std::max(ymax, p.getY());
        }
        const double w = std::max(eps, 0.8660254037844386 * targetLength);
        int row = 0;
        for (double y = ymin + 0.5 * w; y < ymax - 0.25 * w; y += w, ++row)
            for (double x = xmin + (row % 2 == 0 ? 0.5 * targetLength : targetLength);
                 x < xmax - 0.25 * targetLength; x += targetLength)
                store.tryAddInteriorPoint(BrelmPoint2D(x, y));
    }

    // Each ring closes with an edge from its last index back to its first.
    std::vector<BrelmEdge> constraints;
    for (const auto& ring : ringIndices) {
        const size_t n = ring.size();
        for (size_t i = 0; i < n; ++i) {
            BrelmEdge edge(ring[i], ring[(i + 1) % n]);
            edge.isConstrained = true;
            constraints.push_back(edge);
        }
    }

    const BrelmDelaunayConfig config = remeshTriangulatorConfig(eps);
    BrelmDelaunayResult result;
    {
        BrelmOptimizedDelaunayTriangulator triangulator(config);
        result = triangulator.constrainedTriangulate2D(store.points(), constraints);
    }
    if (!result.success || result.triangles.empty())
        return failSingleLoop(error, "constrainedTriangulate2D failed");
    // If a constraint is missing, the boundary points are triangulated alone. Only when that retry
    // keeps every constraint is it adopted, and the store is truncated to drop the interior
    // points.
    if (!allConstraintEdgesPresent(result, result.edges.empty() ? constraints : result.edges) &&
        boundaryCount >= 3 && boundaryCount <= store.size()) {
        const std::vector<BrelmPoint2D> boundaryPoints(store.points().begin(),
                                                       store.points().begin() + static_cast<long>(boundaryCount));
        BrelmOptimizedDelaunayTriangulator triangulator(config);
        BrelmDelaunayResult retry = triangulator.constrainedTriangulate2D(boundaryPoints, constraints);
        if (retry.success && !retry.triangles.empty() &&
            allConstraintEdgesPresent(retry, retry.edges.empty() ? constraints : retry.edges)) {
            result = std::move(retry);
            store.truncate(boundaryCount);
        }
    }
    // Edges reported by the triangulator are checked when present; otherwise the requested
    // constraints are checked.
    const std::vector<BrelmEdge>& checkList = result.edges.empty() ? constraints : result.edges;

    // Triangle vertex indices refer to this working list, which holds the result's own points when
    // it returns any.
    const std::vector<BrelmPoint2D> working = result.points.empty() ? store.points() : result.points;
    std::vector<BrelmPoint3D> working3D;
    working3D.reserve(working.size());
    for (const BrelmPoint2D& p : working)
        working3D.push_back(liftFromPlanarFrame(p, frame));
    dumpSurfaceStage("surface_after_triangulate", working3D, collectStageTriangles(result, nullptr));

    std::vector<bool> keep;
    int activeCount = 0, seededCount = 0;
    // Sets keep for the triangles reached from the seeds. The counts are reported only if every
    // triangle is finally dropped.
    markSeededTriangles(result.triangles, working, checkList, polygons, seeds, eps, keep, &activeCount, nullptr,
                        &seededCount);
    dumpSurfaceStage("surface_after_seed_reach", working3D, collectStageTriangles(result, &keep));

    // Rejects triangles with any vertex index outside the working points.
    const auto validTriangle = [&](const BrelmTriangle& t) {
        for (int v : t.vertices)
            if (v < 0 || static_cast<size_t>(v) >= working.size())
                return false;
        return true;
    };
    for (size_t i = 0; i < keep.size(); ++i) {
        if (!keep[i])
            continue;
        const BrelmTriangle& t = result.triangles[i];
        if (!validTriangle(t) ||
            !triangleInsidePlanarDomain(polygons, working[static_cast<size_t>(t.vertices[0])],
                                        working[static_cast<size_t>(t.vertices[1])],
                                        working[static_cast<size_t>(t.vertices[2])], eps))
            keep[i] = false;
    }
    dumpSurfaceStage("surface_after_seed_hole_filter", working3D, collectStageTriangles(result, &keep));

    // Later stages only clear keep flags, and each stage is dumped so its effect can be compared.
    retainAnchoredComponents(result.triangles, working, checkList, polygons, seeds, eps, keep);
    dumpSurfaceStage("surface_after_retain_components", working3D, collectStageTriangles(result, &keep));

    if (!switches.skipNonConstraintPrune)
        pruneNonConstraintBorderTriangles(result.triangles, working, checkList, polygons, eps, keep);
    dumpSurfaceStage("surface_after_filter", working3D, collectStageTriangles(result, &keep));
    // Counted before zero-area triangles are dropped, so it can exceed the final number of output
    // triangles.
    const auto inside = static_cast<long>(std::count(keep.begin(), keep.end(), true));

    std::vector<PlanarTriangle> output;
    for (size_t i = 0; i < keep.size(); ++i) {
        if (!keep[i] || !validTriangle(result.triangles[i]))
            continue;
        const auto& v = result.triangles[i].vertices;
        const BrelmVector3D n = triangleNormal(working3D, v[0], v[1], v[2]);
        // A cross product shorter than tol means a near-zero-area triangle, which is skipped.
        if (std::sqrt(n.dot(n)) < tol)
            continue;
        PlanarTriangle t{{v[0], v[1], v[2]}};
        orientTriangleCounterClockwise(t, working);
        output.push_back(t);
    }
    // Edge flips run on counter-clockwise triangles in 2D, and the checked edges are passed in as
    // well.
    improveTrianglesByEdgeFlips(working, checkList, output);
    std::vector<std::array<int, 3>> oneBased;
    oneBased.reserve(output.size());
    for (const PlanarTriangle& t : output) {
        // Converts to 1-based node ids and swaps two vertices when the 3D normal opposes the frame
        // normal, so every output triangle faces along the frame normal.
        std::array<int, 3> r{{t[0] + 1, t[1] + 1, t[2] + 1}};
        if (triangleNormal(working3D, t[0], t[1], t[2]).dot(frame.normal) < 0.0)
            std::swap(r[1], r[2]);
        oneBased.push_back(r);
    }
    if (oneBased.empty()) {
        std::ostringstream message;
        // The classic locale keeps the areas and counts in the message formatted the same way
        // whatever the global locale is.
        message.imbue(std::locale::classic());
        message << "no kept triangles after domain filtering loops=" << polygons.size() << " active=" << activeCount
                << " seeded=" << seededCount << " inside=" << inside << " areas=";
        for (size_t k = 0; k < polygons.size(); ++k)
            message << (k ? "," : "") << polygonSignedArea(polygons[k]);
        return failSingleLoop(error, message.str());
    }
    rebuildPatchMesh(mesh, working, working3D, oneBased, polygons, boundaryTolerance);
    return true;
}

} // namespace brelm
