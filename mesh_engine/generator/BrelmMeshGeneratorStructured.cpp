// Meshes on a regular grid: a box filled with hexahedra or conforming tetrahedra (or a
// flat box with quadrilaterals or triangles), and grid hexahedra inside a closed surface
// mesh whose outer nodes are pulled onto that surface.

#include "BrelmMeshGenerator.h"
#include "BrelmSurfaceTriangleCache.h"

#include "BrelmMesh.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshNode.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace {

// A regular lattice of (nx+1)(ny+1)(nz+1) points from lower with steps sx, sy and sz. index runs i
// fastest, then j, then k. For example, with nx = 2 and ny = 3, index(1,2,1) = (1*4 + 2)*3 + 1 =
// 19.
struct Grid {
    BrelmPoint3D lower;
    int nx = 1, ny = 1, nz = 1;
    double sx = 1.0, sy = 1.0, sz = 1.0;

    std::size_t index(int i, int j, int k) const
    {
        return (static_cast<std::size_t>(k) * (ny + 1) + j) * (nx + 1) + i;
    }
    BrelmPoint3D position(int i, int j, int k) const
    {
        return BrelmPoint3D(lower.getX() + i * sx, lower.getY() + j * sy, lower.getZ() + k * sz);
    }
    // Node ids of the cell's corners c0 .. c7.
    std::array<int, 8> corners(const std::vector<int>& ids, int i, int j, int k) const
    {
        // c0..c3 are (i,j), (i+1,j), (i+1,j+1), (i,j+1) on layer k, and c4..c7 are the same four
        // on layer k+1.
        return {ids[index(i, j, k)],         ids[index(i + 1, j, k)],         ids[index(i + 1, j + 1, k)],
                ids[index(i, j + 1, k)],     ids[index(i, j, k + 1)],         ids[index(i + 1, j, k + 1)],
                ids[index(i + 1, j + 1, k + 1)], ids[index(i, j + 1, k + 1)]};
    }
};

// Adds the grid's nodes, k outermost and i innermost, with ids 0, 1, 2, ... in creation
// order; the returned table maps grid index to node id.
std::vector<int> addGridNodes(BrelmMesh& mesh, const Grid& g)
{
    // With nz = 0 the table holds a single layer of (nx+1)(ny+1) entries.
    std::vector<int> ids(static_cast<std::size_t>(g.nx + 1) * (g.ny + 1) * (g.nz + 1), -1);
    for (int k = 0; k <= g.nz; ++k)
        for (int j = 0; j <= g.ny; ++j)
            for (int i = 0; i <= g.nx; ++i) {
                auto* node = new BrelmMeshNode(g.position(i, j, k));
                node->setId(mesh.getNodeCount());
                // A flat grid (nz = 0) has its boundary on the rim only.
                const bool boundary = i == 0 || j == 0 || i == g.nx || j == g.ny ||
                                      (g.nz > 0 && (k == 0 || k == g.nz));
                node->setOnBoundary(boundary);
                if (boundary)
                    node->setBoundaryId(0);
                ids[g.index(i, j, k)] = mesh.addNode(node);
            }
    return ids;
}

void addStructuredElement(BrelmMesh& mesh, BrelmMeshElementType type, std::vector<int> nodeIds, int& nextId)
{
    auto* element = new BrelmMeshElement(type, nodeIds);
    element->setId(nextId++);
    mesh.addElement(element);
}

// Five tetrahedra per cell, all positively oriented. Cells of odd i + j + k use the split
// mirrored in x, so two neighbouring cells cut their shared face along the same diagonal.
void addCellTetrahedra(BrelmMesh& mesh, const std::array<int, 8>& c, bool mirrored, int& nextId)
{
    // Four corner tetrahedra surround a central one, {1,3,4,6}, whose edges are all face diagonals
    // of the cube; together the five fill the cell.
    static const int kEven[5][4] = {{0, 1, 3, 4}, {1, 2, 3, 6}, {1, 4, 5, 6}, {3, 4, 6, 7}, {1, 3, 4, 6}};
    // Mirroring in x swaps corners 0<->1, 3<->2, 4<->5, 7<->6; swapping two corners of each
    // tetrahedron afterwards keeps its orientation positive.
    static const int kMirror[8] = {1, 0, 3, 2, 5, 4, 7, 6};
    for (const auto& t : kEven) {
        if (!mirrored) {
            addStructuredElement(mesh, TETRAHEDRON, {c[t[0]], c[t[1]], c[t[2]], c[t[3]]}, nextId);
        } else {
            addStructuredElement(mesh, TETRAHEDRON, {c[kMirror[t[1]]], c[kMirror[t[0]]], c[kMirror[t[2]]], c[kMirror[t[3]]]},
                       nextId);
        }
    }
}

} // namespace

// Finds which Voronoi region of the triangle p lies in. Dot products along ab and ac pick out the
// vertex regions. The signs of the barycentric areas va, vb and vc then pick out the edge regions.
// Otherwise p projects inside the triangle with weights vb/s and vc/s. For example, a = (0,0,0), b
// = (1,0,0), c = (0,1,0) and p = (0.2,0.2,5) give vb = vc = 0.2, va = 0.6 and s = 1, so the result
// is (0.2,0.2,0).
BrelmPoint3D BrelmMeshGenerator::closestPointOnTriangle(const BrelmPoint3D& p, const BrelmPoint3D& a,
                                                        const BrelmPoint3D& b, const BrelmPoint3D& c)
{
    const BrelmVector3D ab(a, b), ac(a, c), ap(a, p), bp(b, p), cp(c, p);
    const double d1 = ab.dot(ap), d2 = ac.dot(ap);
    if (d1 <= 0.0 && d2 <= 0.0)
        return a;
    const double d3 = ab.dot(bp), d4 = ac.dot(bp);
    if (d3 >= 0.0 && d4 <= d3)
        return b;
    const double d5 = ab.dot(cp), d6 = ac.dot(cp);
    if (d6 >= 0.0 && d5 <= d6)
        return c;
    const double vc = d1 * d4 - d3 * d2;
    // vc <= 0 means p lies outside edge ab. The point on the edge is at parameter d1/(d1-d3) from
    // a.
    if (vc <= 0.0 && d1 >= 0.0 && d3 <= 0.0)
        return a + ab * (d1 / (d1 - d3));
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0 && d2 >= 0.0 && d6 <= 0.0)
        return a + ac * (d2 / (d2 - d6));
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0.0 && (d4 - d3) >= 0.0 && (d5 - d6) >= 0.0) {
        const double denominator = (d4 - d3) + (d5 - d6);
        // A near-zero denominator (a degenerate triangle) falls back to b here, and to a below,
        // instead of dividing by zero.
        if (std::fabs(denominator) < 1e-12)
            return b;
        return b + BrelmVector3D(b, c) * ((d4 - d3) / denominator);
    }
    const double s = va + vb + vc;
    if (std::fabs(s) < 1e-12)
        return a;
    return a + ab * (vb / s) + ac * (vc / s);
}

BrelmMeshGenerationResult BrelmMeshGenerator::generateHexahedralMesh(BrelmMeshGeomSolidInterface* solid,
                                                                     const BrelmMeshParameters&)
{
    BrelmMeshGenerationResult result;
    result.status = 1;
    if (!solid) {
        result.message = "Invalid solid interface";
        return result;
    }
    startTimer();
    result.message = "Hexahedral module is disabled (BUILD_HEX_MODULE=OFF)";
    result.elapsedSeconds = stopTimer();
    return result;
}

// Divides the box into cells no longer than elementSize on each axis. For example, a 10 x 4 x 3
// box with h = 2 gives nx = 5, ny = 2 and nz = 2 (ceil of 1.5), so sz = 1.5.
BrelmMeshGenerationResult BrelmMeshGenerator::generateStructuredMesh(const BrelmBoundingBox& box,
                                                                     const BrelmMeshParameters& parameters)
{
    BrelmMeshGenerationResult result;
    result.status = 1;
    const double h0 = parameters.elementSize > 0.0 ? parameters.elementSize : 1.0;
    BrelmBoundingBox used = box;
    // An invalid or empty box is replaced by a cube of side h0 centred on the origin.
    if (!used.isValid() || used.isEmpty())
        used = BrelmBoundingBox(-h0 / 2, -h0 / 2, -h0 / 2, h0 / 2, h0 / 2, h0 / 2);

    // x and y are clamped to 1e-8 so that a zero width still yields one cell. z may be 0, which
    // selects the flat case.
    const double dx = std::max(used.getMaxX() - used.getMinX(), 1e-8);
    const double dy = std::max(used.getMaxY() - used.getMinY(), 1e-8);
    const double dz = std::max(used.getMaxZ() - used.getMinZ(), 0.0);
    const bool flat = dz < 1e-8;
    const double h = std::max(h0, 1e-8);

    Grid g;
    g.lower = used.getMinPoint();
    // ceil keeps each spacing at or below h, and max(1, ...) guarantees at least one cell per
    // axis.
    g.nx = std::max(1, static_cast<int>(std::ceil(dx / h)));
    g.ny = std::max(1, static_cast<int>(std::ceil(dy / h)));
    g.nz = flat ? 0 : std::max(1, static_cast<int>(std::ceil(dz / h)));
    g.sx = dx / g.nx;
    g.sy = dy / g.ny;
    g.sz = flat ? 0.0 : dz / g.nz;

    auto mesh = std::make_unique<BrelmMesh>();
    int nextElement = 0;
    if (!flat) {
        const std::vector<int> ids = addGridNodes(*mesh, g);
        for (int k = 0; k < g.nz; ++k)
            for (int j = 0; j < g.ny; ++j)
                for (int i = 0; i < g.nx; ++i) {
                    const std::array<int, 8> c = g.corners(ids, i, j, k);
                    // Only meshType 2 gives tetrahedra; every other value gives hexahedra. In the
                    // flat case, meshType 0 splits each cell into two triangles along the c0–c2
                    // diagonal, and any other value gives quadrilaterals.
                    if (parameters.meshType == 2)
                        addCellTetrahedra(*mesh, c, (i + j + k) % 2 == 1, nextElement);
                    else
                        addStructuredElement(*mesh, HEXAHEDRON, std::vector<int>(c.begin(), c.end()), nextElement);
                }
    } else {
        // A single layer of nodes: the grid's k = 0 plane.
        const std::vector<int> ids = addGridNodes(*mesh, g);
        for (int j = 0; j < g.ny; ++j)
            for (int i = 0; i < g.nx; ++i) {
                const int c0 = ids[g.index(i, j, 0)], c1 = ids[g.index(i + 1, j, 0)];
                const int c2 = ids[g.index(i + 1, j + 1, 0)], c3 = ids[g.index(i, j + 1, 0)];
                if (parameters.meshType == 0) {
                    addStructuredElement(*mesh, TRIANGLE, {c0, c1, c2}, nextElement);
                    addStructuredElement(*mesh, TRIANGLE, {c0, c2, c3}, nextElement);
                } else {
                    addStructuredElement(*mesh, QUADRILATERAL, {c0, c1, c2, c3}, nextElement);
                }
            }
    }
    mesh->buildEdges();
    mesh->buildConnectivity();
    // The statistics always use ASPECT_RATIO here, not parameters.qualityMetric.
    const BrelmMesh::MeshStatistics stats = mesh->getStatistics(ASPECT_RATIO);
    result.averageQuality = stats.averageQuality;
    result.minimumQuality = stats.minQuality;
    result.status = 0;
    result.message = flat ? "Structured surface mesh generated" : "Structured volume mesh generated";
    result.mesh = mesh.release();
    return result;
}

// After validation, the surface's box is widened on any axis thinner than 1e-9 by a quarter of
// max(h, diagonal), and the box is handed to buildStructuredHexMesh. For example, a surface in the
// plane z = 0 with diagonal 8 and h = 1 gets upper z = 2.
BrelmMeshGenerationResult BrelmMeshGenerator::generateHexahedralMeshFromSurfaceMesh(
    const BrelmMesh* surface, const BrelmMeshParameters& parameters)
{
    BrelmMeshGenerationResult result;
    result.status = 1;
    if (!surface) {
        result.message = "Surface mesh is null";
        return result;
    }
    if (surface->getElementCount() == 0 || surface->getNodeCount() == 0) {
        result.message = "Surface mesh contains no elements";
        return result;
    }
    std::string error;
    if (!brelm_internal::validateSurfaceMeshForHexExtrusion(surface, error)) {
        result.message = error;
        return result;
    }
    startTimer();
    const BrelmBoundingBox box = surface->getBoundingBox();
    const double h = parameters.elementSize > 0.0 ? parameters.elementSize : 1.0;
    const double d = box.getDiagonalLength();
    BrelmPoint3D lower = box.getMinPoint();
    BrelmPoint3D upper = box.getMaxPoint();
    const double pad = std::max(h, d) * 0.25;
    if (upper.getX() - lower.getX() < 1e-9)
        upper.setX(lower.getX() + pad);
    if (upper.getY() - lower.getY() < 1e-9)
        upper.setY(lower.getY() + pad);
    if (upper.getZ() - lower.getZ() < 1e-9)
        upper.setZ(lower.getZ() + pad);

    BrelmMesh* mesh = nullptr;
    if (!buildStructuredHexMesh(lower, upper, parameters, surface, mesh, error)) {
        delete mesh;
        result.message = error.empty() ? "Failed to generate hexahedral mesh from surface" : error;
        result.elapsedSeconds = stopTimer();
        return result;
    }
    const BrelmMesh::MeshStatistics stats =
        mesh->getStatistics(static_cast<BrelmMeshQualityMetric>(parameters.qualityMetric));
    result.mesh = mesh;
    result.status = 0;
    result.averageQuality = stats.averageQuality;
    result.minimumQuality = stats.minQuality;
    result.message = "Hexahedral mesh generated from surface: " + std::to_string(mesh->getNodeCount()) + " nodes, " +
                     std::to_string(mesh->getElementCount()) + " elements";
    // The same per-element and per-node weights as memoryEstimate in the solid driver.
    result.estimatedMemoryBytes = static_cast<int64_t>(mesh->getElementCount()) * 128 +
                                  static_cast<int64_t>(mesh->getNodeCount()) * 184;
    result.elapsedSeconds = stopTimer();
    return result;
}

// out is freed and reset first, so a failed call leaves it null. The method builds a grid over the
// box, pulls its boundary nodes onto the surface's triangles, and keeps the cells that the inside
// and near-surface tests accept.
bool BrelmMeshGenerator::buildStructuredHexMesh(BrelmPoint3D lower, BrelmPoint3D upper,
                                                const BrelmMeshParameters& parameters, const BrelmMesh* surface,
                                                BrelmMesh*& out, std::string& error)
{
    delete out;
    out = nullptr;
    error.clear();
    const double h = std::max(1e-6, parameters.elementSize > 0.0 ? parameters.elementSize : 1.0);

    Grid g;
    g.lower = lower;
    const double extents[3] = {upper.getX() - lower.getX(), upper.getY() - lower.getY(), upper.getZ() - lower.getZ()};
    int counts[3];
    double spacings[3];
    for (int axis = 0; axis < 3; ++axis) {
        // An axis narrower than h/4 is widened to h from lower, e.g. an extent of 0.1 with h = 1
        // becomes one cell of size 1.
        const double extent = extents[axis] < 0.25 * h ? h : extents[axis];
        counts[axis] = std::max(1, static_cast<int>(std::ceil(extent / h)));
        spacings[axis] = extent / counts[axis];
    }
    g.nx = counts[0];
    g.ny = counts[1];
    g.nz = counts[2];
    g.sx = spacings[0];
    g.sy = spacings[1];
    g.sz = spacings[2];

    auto mesh = std::make_unique<BrelmMesh>();
    const std::vector<int> ids = addGridNodes(*mesh, g);

    std::shared_ptr<const brelm_internal::SurfaceTriangleCache> cache;
    if (surface) {
        cache = brelm_internal::getSurfaceTriangleCache(surface);
        if (!cache->triangles.empty()) {
            // limit is a squared distance, (2h)^2. A boundary node is moved to its closest surface
            // point when it lies within 2h of the surface, or when cache->box.contains(p, h) is
            // false.
            const double limit = 4.0 * h * h;
            for (BrelmMeshNode* node : mesh->getNodes()) {
                if (!node || !node->isOnBoundary())
                    continue;
                const BrelmPoint3D p = node->getPosition();
                BrelmPoint3D q;
                BrelmVector3D n;
                double d2 = 0.0;
                if (!brelm_internal::findClosestPointOnTriangleSet(*cache, p, q, n, d2))
                    continue;
                if (d2 <= limit || !cache->box.contains(p, h))
                    node->setPosition(q);
            }
            // Connectivity is rebuilt after the snap and before the fitting passes. The pass count
            // is 2 when maxIterations <= 0 and is otherwise clamped to 1..5, e.g. 8 becomes 5.
            mesh->buildConnectivity();
            const int passes = parameters.maxIterations <= 0 ? 2 : std::min(std::max(parameters.maxIterations, 1), 5);
            brelm_internal::fitBoundaryNodesToTriangleSet(mesh.get(), *cache, h, passes);
        }
    }
    // Built again because the fitting passes may have moved nodes.
    mesh->buildConnectivity();

    auto nearSurface = [&](const BrelmPoint3D& p) {
        if (!cache || cache->triangles.empty())
            return false;
        BrelmPoint3D q;
        BrelmVector3D n;
        double d2 = 0.0;
        return brelm_internal::findClosestPointOnTriangleSet(*cache, p, q, n, d2) && d2 <= 4.0 * h * h;
    };
    int nextElement = 0;
    for (int k = 0; k < g.nz; ++k)
        for (int j = 0; j < g.ny; ++j)
            for (int i = 0; i < g.nx; ++i) {
                const std::array<int, 8> c = g.corners(ids, i, j, k);
                if (std::find(c.begin(), c.end(), -1) != c.end())
                    continue;
                bool keep = true;
                if (surface) {
                    // The centre comes from the undeformed grid coordinates, while the corner
                    // tests below use the node positions, which may have been moved.
                    const BrelmPoint3D centre(lower.getX() + (i + 0.5) * g.sx, lower.getY() + (j + 0.5) * g.sy,
                                              lower.getZ() + (k + 0.5) * g.sz);
                    keep = cache && brelm_internal::isPointInsideTriangleSet(*cache, centre);
                    if (!keep) {
                        int counted = 0;
                        for (int id : c) {
                            const BrelmPoint3D p = mesh->getNode(id)->getPosition();
                            if ((cache && brelm_internal::isPointInsideTriangleSet(*cache, p)) || nearSurface(p))
                                ++counted;
                        }
                        // Without a centre inside the surface, a cell is kept when at least 4 of
                        // its 8 corners are inside or within 2h of the surface, or when its centre
                        // is within 2h. When there is no surface at all, every cell is kept.
                        keep = counted >= 4 || nearSurface(centre);
                    }
                }
                if (keep)
                    addStructuredElement(*mesh, HEXAHEDRON, std::vector<int>(c.begin(), c.end()), nextElement);
            }
    // If no cell is kept, the unique_ptr frees the grid mesh and out stays null.
    if (nextElement == 0) {
        error = "No hexahedral cells generated inside surface bounds";
        return false;
    }
    mesh->buildEdges();
    mesh->buildConnectivity();
    out = mesh.release();
    return true;
}
