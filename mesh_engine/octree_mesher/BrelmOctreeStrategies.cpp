// Turning the octree's leaves into tetrahedra: vertex welding, one leaf, eight sub-cubes,
// and the serial strategies.

#include "BrelmOctreeTetrahedralizor.h"

#include "BrelmMesh.h"

#include <algorithm>
#include <cmath>
#include <string>

// Mixes the three rounded grid coordinates into one value. Each coordinate is multiplied by its
// own 64-bit constant and folded into the running value together with shifted copies of it. The
// final xor with h >> 29 moves high bits down into the low bits that pick a bucket.
size_t BrelmOctreeTetrahedralizor::VertexKeyHash::operator()(const VertexKey& k) const
{
    uint64_t h = static_cast<uint64_t>(k.x) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<uint64_t>(k.y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
    h ^= static_cast<uint64_t>(k.z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
    return static_cast<size_t>(h ^ (h >> 29));
}

BrelmOctreeTetrahedralizor::VertexKey BrelmOctreeTetrahedralizor::vertexKeyOf(const BrelmPoint3D& point) const
{
    // Points share a node when they fall in the same cell of a grid of pitch tolerance / 4.
    const double t = parameters.geometryTolerance;
    // Both checks matter: a positive tolerance so small that a quarter of it underflows to zero
    // would otherwise divide by zero. Without a usable tolerance the pitch falls back to 1e-6.
    // Example: tolerance 1e-3 gives pitch 2.5e-4 and scale 4000, so x = 0.10004 (400.16) and 0.1
    // (400) share cell 400, while 0.10013 (400.52) rounds to 401.
    const double scale = (t > 0.0 && 0.25 * t > 0.0) ? 1.0 / (0.25 * t) : 1.0 / 1e-6;
    return VertexKey{std::llround(point.getX() * scale), std::llround(point.getY() * scale),
                     std::llround(point.getZ() * scale)};
}

// Returns the node already registered for the cell, or else creates one at this point. The first
// point to land in a cell fixes that node's position, and later points in the same cell reuse it
// whatever their exact coordinates. vertexMap is a member that survives across calls, so every
// cube meshed by this object shares corner nodes. The ids it holds are those of the mesh it was
// filled against.
int BrelmOctreeTetrahedralizor::weldVertex(const VertexKey& key, const BrelmPoint3D& point, BrelmMesh* mesh)
{
    const auto found = vertexMap.find(key);
    if (found != vertexMap.end())
        return found->second;
    auto* node = new BrelmMeshNode(point);
    mesh->addNode(node);
    vertexMap.emplace(key, node->getId());
    return node->getId();
}

int BrelmOctreeTetrahedralizor::addVertexToMesh(const BrelmPoint3D& point, BrelmMesh* mesh)
{
    // A null mesh yields -1 instead of a node id. Both cube routines in this file check the mesh
    // before calling, so they never see it.
    if (!mesh)
        return -1;
    return weldVertex(vertexKeyOf(point), point, mesh);
}

// Meshes one leaf. Its eight corners are welded into nodes, so neighbouring leaves that share a
// corner share its node. The decomposer then writes the tetrahedra, and the method returns how
// many it wrote. A null node, a non-leaf or a null mesh gives 0 with nothing added.
int BrelmOctreeTetrahedralizor::processStandardCube(OctreeNode* node, BrelmMesh* mesh,
                                                    const BrelmOctreeTetrahedralParameters& params)
{
    if (!node || !node->isLeaf || !mesh)
        return 0;
    // ids[k] is the node of corners[k]; the two arrays are handed to the decomposer side by side,
    // so index k must name the same corner in both.
    const std::array<BrelmPoint3D, 8> corners = getOctreeNodeVertices(node);
    std::array<int, 8> ids{};
    for (size_t k = 0; k < 8; ++k)
        ids[k] = addVertexToMesh(corners[k], mesh);
    return decomposer
        ->decomposeCubeToMesh(corners, ids, mesh, static_cast<BrelmCubeDecompositionMethod>(params.decompositionMethod))
        .tetrahedraCount;
}

// Splits the node's box at its centre into eight half-size boxes and meshes each as its own cube,
// returning the summed tetrahedron count. The leaf flag is not checked here. ADAPTIVE is replaced
// by the method in params. If params also holds ADAPTIVE, the decomposer chooses per sub-cube.
int BrelmOctreeTetrahedralizor::subdivideNodeToSubcubes(OctreeNode* node, BrelmMesh* mesh,
                                                        const BrelmOctreeTetrahedralParameters& params,
                                                        BrelmCubeDecompositionMethod method)
{
    if (!node || !mesh)
        return 0;
    const BrelmCubeDecompositionMethod effective =
        method == ADAPTIVE ? static_cast<BrelmCubeDecompositionMethod>(params.decompositionMethod) : method;
    const BrelmPoint3D lo = node->bounds.getMinPoint();
    const BrelmPoint3D hi = node->bounds.getMaxPoint();
    const BrelmPoint3D c = node->bounds.getCenter();
    int total = 0;
    // Bit 0 of i picks the upper x half, bit 1 the upper y half, and i >= 4 the upper z half.
    // Example: i = 5 (binary 101) spans x from centre to hi, y from lo to centre, and z from
    // centre to hi.
    for (int i = 0; i < 8; ++i) {
        // The temporary node only carries bounds for getOctreeNodeVertices. The corners the
        // sub-cubes share (the centre, face and edge midpoints) weld to the same nodes through
        // vertexKeyOf.
        OctreeNode sub;
        sub.bounds = BrelmBoundingBox((i & 1) ? c.getX() : lo.getX(), (i & 2) ? c.getY() : lo.getY(),
                                      i >= 4 ? c.getZ() : lo.getZ(), (i & 1) ? hi.getX() : c.getX(),
                                      (i & 2) ? hi.getY() : c.getY(), i >= 4 ? hi.getZ() : c.getZ());
        const std::array<BrelmPoint3D, 8> corners = getOctreeNodeVertices(&sub);
        std::array<int, 8> ids{};
        for (size_t k = 0; k < 8; ++k)
            ids[k] = addVertexToMesh(corners[k], mesh);
        total += decomposer->decomposeCubeToMesh(corners, ids, mesh, effective).tetrahedraCount;
    }
    return total;
}

// Strategies ---------------------------------------------------------------------------------

bool BrelmOctreeTetrahedralizor::processDirectDecomposition(OctreeNode* root, BrelmMesh* mesh,
                                                            const BrelmOctreeTetrahedralParameters& params)
{
    if (!root || !mesh)
        return false;
    logDebugInfo("Starting direct decomposition");
    int cubes = 0, elements = 0;
    traverseOctree(root, [&](OctreeNode* node) {
        if (!node->isLeaf)
            return;
        const int made = processStandardCube(node, mesh, params);
        // A leaf whose decomposition yields no tetrahedra is not counted, though its corner nodes
        // were already added.
        if (made > 0) {
            elements += made;
            ++cubes;
        }
    });
    logDebugInfo("Direct decomposition completed: " + std::to_string(cubes) + " cubes processed, " +
                 std::to_string(elements) + " elements generated");
    // Success means at least one leaf produced elements. If every leaf fails the result is false,
    // even though corner nodes may already sit in the mesh.
    return cubes > 0;
}

bool BrelmOctreeTetrahedralizor::processQualityOptimizedDecomposition(OctreeNode* root, BrelmMesh* mesh,
                                                                      const BrelmOctreeTetrahedralParameters& params)
{
    if (!root || !mesh)
        return false;
    logDebugInfo("Starting quality-optimized decomposition");
    // The optimisation stage runs only after a successful direct pass. Here its result is used
    // only for the improved-element count in the log.
    if (!processDirectDecomposition(root, mesh, params))
        return false;
    if (params.enableQualityOptimization) {
        const QualityOptimizationResult optimisation = optimizeTetrahedralQuality(mesh, params);
        logDebugInfo("Quality optimization: " + std::to_string(optimisation.improvedElements) + " elements improved");
    }
    return true;
}

bool BrelmOctreeTetrahedralizor::processBoundaryPreservingDecomposition(
    OctreeNode* root, BrelmMesh* mesh, BrelmMeshGeomSolidInterface* solid,
    const BrelmOctreeTetrahedralParameters& params)
{
    if (!root || !mesh)
        return false;
    logDebugInfo("Starting boundary-preserving decomposition");
    if (!processDirectDecomposition(root, mesh, params))
        return false;
    // Constraint extraction needs both a solid and the flag. Preservation of the octree boundary
    // below runs even without a solid.
    if (solid && params.enableConstraintRecovery) {
        std::vector<std::vector<int>> faces;
        std::vector<std::pair<int, int>> edges;
        extractBoundaryConstraints(solid, mesh, faces, edges, params.geometryTolerance);
        logDebugInfo("Extracted " + std::to_string(faces.size()) + " constraint faces and " +
                     std::to_string(edges.size()) + " constraint edges");
        // This strategy leaves the recovery itself to the driver.
        if (!faces.empty() || !edges.empty())
            logDebugInfo("Warning: Boundary constraint recovery failed");
    }
    if (params.enableBoundaryPreservation)
        preserveOctreeBoundary(mesh, root, params);
    if (params.extractGeometryBoundary && solid) {
        std::vector<BrelmPoint3D> points;
        extractGeometryBoundaryPoints(solid, points, params.targetCubeSize);
    }
    return true;
}

bool BrelmOctreeTetrahedralizor::processAdaptiveHybridDecomposition(OctreeNode* root, BrelmMesh* mesh,
                                                                    BrelmMeshGeomSolidInterface* /*solid*/,
                                                                    const BrelmOctreeTetrahedralParameters& params)
{
    if (!root || !mesh)
        return false;
    logDebugInfo("Starting adaptive hybrid decomposition");
    // Hanging leaves are gathered before any meshing, so the skip list below is complete before
    // the traversal starts.
    const std::vector<OctreeNode*> hanging = collectHangingLeaves(root);

    // The direct pass leaves to the hanging pass the leaves that pass meshes, so each leaf
    // is meshed once.
    std::vector<const OctreeNode*> skipped;
    for (const OctreeNode* leaf : hanging)
        if (params.hangingNodeMethod != 0 || leaf->vertexIndices.size() == 8)
            skipped.push_back(leaf);
    // Sorted by address so that binary_search can test membership; both use pointer operator<, so
    // their orderings agree.
    std::sort(skipped.begin(), skipped.end());
    int cubes = 0;
    traverseOctree(root, [&](OctreeNode* node) {
        if (!node->isLeaf || std::binary_search(skipped.begin(), skipped.end(), node))
            return;
        if (processStandardCube(node, mesh, params) > 0)
            ++cubes;
    });
    int added = 0;
    // The hanging pass receives the whole hanging list and returns the number of elements it
    // generated.
    if (!hanging.empty())
        added = processHangingNodeRegion(hanging, mesh, params);
    // The result is false only when neither pass produced anything.
    if (cubes == 0 && added == 0)
        return false;
    logDebugInfo("Processed " + std::to_string(hanging.size()) + " hanging node regions, generated " +
                 std::to_string(added) + " elements");
    return true;
}
