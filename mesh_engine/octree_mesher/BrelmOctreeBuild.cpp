// Building the octree over a solid: breadth-first subdivision by cell-size targets and the
// local feature size, classification of cells against the solid, and 2:1 balancing.

#include "BrelmOctreeSurfaceRays.h"

#include "BrelmMesh.h"
#include "BrelmMeshGeomSolidInterface.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <utility>

namespace {

// Sizes compare with this slack so that a cell at a target does not split again.
constexpr double kSizeSlack = 1.000001;

// Returns the shortest side of the box. Every stop test on cell size uses this value, so a flat
// cell stops splitting once its thinnest side reaches the limit, even if its other sides are still
// long.
double smallestExtent(const BrelmBoundingBox& box)
{
    const BrelmVector3D size = box.getSize();
    return std::min(size.x(), std::min(size.y(), size.z()));
}

// Octant i of a box: the upper half along x when bit 0 is set, along y by bit 1, z by bit 2.
BrelmBoundingBox octantBox(const BrelmBoundingBox& box, int octant)
{
    const BrelmPoint3D lo = box.getMinPoint();
    const BrelmPoint3D hi = box.getMaxPoint();
    const BrelmPoint3D c = box.getCenter();
    // The box is split at its centre, so the eight octants tile it with no gap or overlap. For
    // example, for the box [0,2]^3, octant 5 (bits 0 and 2 set) gives x in [1,2], y in [0,1] and z
    // in [1,2].
    const double x0 = (octant & 1) ? c.getX() : lo.getX(), x1 = (octant & 1) ? hi.getX() : c.getX();
    const double y0 = (octant & 2) ? c.getY() : lo.getY(), y1 = (octant & 2) ? hi.getY() : c.getY();
    const double z0 = (octant & 4) ? c.getZ() : lo.getZ(), z1 = (octant & 4) ? hi.getZ() : c.getZ();
    return BrelmBoundingBox(x0, y0, z0, x1, y1, z1);
}

// Allocates a new leaf one level below the parent. It does not link the child into the parent's
// children, so the caller must either store the pointer there or delete it.
OctreeNode* makeChild(const OctreeNode& parent, int octant)
{
    auto* child = new OctreeNode();
    child->bounds = octantBox(parent.bounds, octant);
    child->level = parent.level + 1;
    child->isLeaf = true;
    return child;
}

// Asks the solid for a distance with -1.0 as the second argument and treats any non-negative
// answer as proof that the solid can give distances. A null solid gives false, and then
// classification falls back to the surface-mesh cache.
bool answersDistances(BrelmMeshGeomSolidInterface* solid, const BrelmPoint3D& probe)
{
    return solid && solid->distanceToSurface(probe, -1.0) >= 0.0;
}

// A null mesh and a mesh with no elements are treated the same way: neither gets a surface cache.
bool hasElements(const BrelmMesh* mesh) { return mesh && mesh->getElementCount() > 0; }

} // namespace

// Per-build limits that makeBuildSettings resolves from the parameters and that shouldSubdivide
// reads. A maxDepth of 0 never lets the root split. A factor or clamp of zero turns off that
// adjustment to the local feature size.
struct BrelmOctreeTetrahedralizor::BuildSettings {
    int maxDepth = 0;
    double minSize = 1e-6;
    double targetSize = 0.0;
    double maxSize = 0.0;
    bool featureMode = false;
    double tolerance = 1e-4;
    double factor = 0.0;
    double lowerClamp = 0.0;
    double upperClamp = 0.0;
};

// Fills every limit with a fallback. For a 10 x 4 x 2 box, extent is 10 and half is 5. With no
// minimum given anywhere, minSize becomes 5, and with no target set, targetSize becomes max(5, 5)
// = 5.
BrelmOctreeTetrahedralizor::BuildSettings
BrelmOctreeTetrahedralizor::makeBuildSettings(const BrelmBoundingBox& box, int maxDepth, double minCellSize,
                                              BrelmMeshGeomSolidInterface* solid) const
{
    const BrelmOctreeTetrahedralParameters& p = parameters;
    BuildSettings s;
    s.maxDepth = std::max(0, maxDepth);
    const BrelmVector3D size = box.getSize();
    // The largest side, taken in absolute value and floored at 1e-6, so a degenerate box still
    // yields positive sizes.
    const double extent = std::max({std::fabs(size.x()), std::fabs(size.y()), std::fabs(size.z()), 1e-6});
    const double half = extent / 2.0;
    // The minimum cell size is taken from the argument first, then from the parameters, then from
    // half the largest side, and is never below 1e-6.
    s.minSize = std::max(1e-6, minCellSize > 0.0 ? minCellSize : (p.minCubeSize > 0.0 ? p.minCubeSize : half));
    s.targetSize = p.targetCubeSize > 0.0 ? p.targetCubeSize : std::max(half, s.minSize);
    s.maxSize = std::max(p.maxCubeSize, 0.0);
    // Raises maxSize to the target when it is smaller, so a set maxSize is never below targetSize.
    if (s.maxSize > 0.0 && s.maxSize < s.targetSize)
        s.maxSize = s.targetSize;
    // Feature-driven splitting needs both the parameter flag and a solid to query.
    s.featureMode = p.useLocalFeatureSize && solid;
    s.tolerance = p.octreeTolerance > 0.0 ? p.octreeTolerance : 1e-4;
    s.factor = p.featureSizeFactor;
    s.lowerClamp = std::max(0.0, p.minFeatureSize);
    s.upperClamp = std::max(0.0, p.maxFeatureSize);
    return s;
}

bool BrelmOctreeTetrahedralizor::shouldSubdivide(const OctreeNode* node, int classification,
                                                 const BuildSettings& settings,
                                                 BrelmMeshGeomSolidInterface* solid) const
{
    // The depth cap comes first, so no cell at maxDepth splits, whatever its size.
    if (!node || node->level >= settings.maxDepth)
        return false;
    const double s = smallestExtent(node->bounds);
    // The floor carries the same slack as the targets. With minSize 0.5 the floor is 0.5000005, so
    // a cell of side 0.5 stops here instead of producing children of side 0.25.
    const double floor = std::max(1e-6, settings.minSize) * kSizeSlack;
    if (floor >= s)
        return false;
    // With settings from makeBuildSettings, a set maxSize is never below targetSize, so the target
    // comparison alone decides this rule.
    const bool sizeRule =
        (settings.maxSize > 0.0 && s > settings.maxSize * kSizeSlack) || s > settings.targetSize * kSizeSlack;
    bool featureRule = false;
    if (settings.featureMode && solid) {
        // The local feature size at the cell centre is scaled, then clamped. For example, f = 0.4
        // with factor 0.5 gives 0.2, and a lower clamp of 0.25 lifts it to 0.25, so a cell of side
        // 0.3 splits. A non-positive answer from the solid leaves this rule false.
        double f = solid->localFeatureSize(node->bounds.getCenter(), settings.tolerance);
        if (f > 0.0) {
            if (settings.factor > 0.0)
                f *= settings.factor;
            if (settings.lowerClamp > 0.0)
                f = std::max(f, settings.lowerClamp);
            if (settings.upperClamp > 0.0)
                f = std::min(f, settings.upperClamp);
            featureRule = f > 0.0 && s > f * kSizeSlack;
        }
    }
    if (sizeRule || featureRule)
        return true;
    // Boundary cells go down to the minimum size; inside cells stop at the target.
    return classification != 1 && s > floor;
}

// Builds the tree breadth first and then balances it. It returns null when the solid is null, the
// box is invalid or the root cell is outside the solid. Otherwise the caller owns the returned
// tree.
OctreeNode* BrelmOctreeTetrahedralizor::buildOctreeWrapper(BrelmMeshGeomSolidInterface* solid,
                                                           const BrelmBoundingBox& box, int maxDepth,
                                                           double minCellSize, const BrelmMesh* surfaceMesh)
{
    if (!solid || !box.isValid())
        return nullptr;
    const BuildSettings settings = makeBuildSettings(box, maxDepth, minCellSize, solid);
    // The cache exists only for a surface mesh with elements. The handle holds the entry for the
    // whole build, so cache.get() stays usable in the loop.
    const SurfaceMeshCacheHandle cache = hasElements(surfaceMesh) ? getSurfaceMeshCacheEntry(surfaceMesh) : nullptr;
    // The mode is chosen once by probing the box centre, so every cell in this build is classified
    // the same way.
    const bool distanceMode = answersDistances(solid, box.getCenter());

    auto* root = new OctreeNode();
    root->bounds = box;
    const int rootClass = classifyOctreeNode(root, solid, cache.get(), distanceMode);
    if (rootClass == -1) {
        delete root;
        return nullptr;
    }

    // Each queued node carries its classification, so a cell is never classified twice.
    std::deque<std::pair<OctreeNode*, int>> queue;
    queue.emplace_back(root, rootClass);
    while (!queue.empty()) {
        const auto [node, classification] = queue.front();
        queue.pop_front();
        // For the root this is its first test. Children reach the queue only after passing the
        // same test below.
        if (!shouldSubdivide(node, classification, settings, solid))
            continue;
        node->isLeaf = false;
        for (int octant = 0; octant < 8; ++octant) {
            OctreeNode* child = makeChild(*node, octant);
            const int childClass = classifyOctreeNode(child, solid, cache.get(), distanceMode);
            // An outside child is freed and its slot is left unassigned, so later code must accept
            // null children.
            if (childClass == -1) {
                delete child;
                continue;
            }
            node->children[static_cast<size_t>(octant)] = child;
            if (shouldSubdivide(child, childClass, settings, solid))
                queue.emplace_back(child, childClass);
        }
    }

    // Balancing runs once the whole tree exists, with the same depth and size limits. The surface
    // mesh is passed only when it has elements.
    applyTwoToOneBalancing(root, solid, hasElements(surfaceMesh) ? surfaceMesh : nullptr, settings.maxDepth,
                           settings.minSize);
    return root;
}

// Classification -------------------------------------------------------------------------

int BrelmOctreeTetrahedralizor::classifyOctreeNode(const OctreeNode* node, BrelmMeshGeomSolidInterface* solid,
                                                   const SurfaceMeshCacheEntry* cacheEntry, bool distanceMode) const
{
    // Returns -1 for a cell outside the solid, which callers drop; 0 for a cell the surface
    // crosses; and 1 for a cell wholly inside. A null node counts as outside.
    if (!node)
        return -1;
    const BrelmBoundingBox& box = node->bounds;
    const double tolerance = parameters.octreeTolerance > 0.0 ? parameters.octreeTolerance : 1e-4;
    const BrelmPoint3D center = box.getCenter();
    const std::array<BrelmPoint3D, 8> corners = getOctreeNodeVertices(node);

    if (distanceMode && solid) {
        const BrelmVector3D size = box.getSize();
        double scale = size.magnitude();
        if (!(scale > 0.0))
            scale = std::max({std::fabs(size.x()), std::fabs(size.y()), std::fabs(size.z()), 1e-6});
        // The inside test tolerance is the largest of 5% of the cell diagonal, the octree
        // tolerance and 1e-6. For a unit cube the diagonal is about 1.732, so e is about 0.0866.
        const double e = std::max({0.05 * scale, tolerance, 1e-6});
        const bool centerInside = solid->isPointInside(center, e);
        int cornersInside = 0;
        bool haveDistance = false;
        double nearest = 0.0;
        // Keeps the smallest non-negative distance over the samples. A negative answer means no
        // distance and is skipped.
        auto foldDistance = [&](const BrelmPoint3D& p) {
            const double d = solid->distanceToSurface(p, scale);
            if (d >= 0.0 && (!haveDistance || d < nearest)) {
                nearest = d;
                haveDistance = true;
            }
        };
        for (const BrelmPoint3D& corner : corners) {
            if (solid->isPointInside(corner, e))
                ++cornersInside;
            foldDistance(corner);
        }
        foldDistance(center);
        // An inside centre makes the cell inside only when all eight corners are inside too; any
        // corner outside makes it a boundary cell.
        if (centerInside)
            return cornersInside == 8 ? 1 : 0;
        if (cornersInside > 0)
            return 0;
        // With no sample inside, the cell is still kept as boundary if some sample lies within 8e
        // of the surface; for e = 0.0866 that is about 0.69. With no distance at all, the cell is
        // outside.
        return (!haveDistance || nearest > 8.0 * e) ? -1 : 0;
    }

    if (cacheEntry) {
        // Only cells inside the closed surface or crossed by it are kept: a cell in a hole of
        // the solid, or beside it in its box, is outside however many rays meet the surface.
        if (!cacheEntry->bounds.intersects(box, 1e-9))
            return -1;
        const bool centerInside = brelm_internal::isInsideClosedSurface(*cacheEntry, center);
        int cornersInside = 0;
        for (const BrelmPoint3D& corner : corners)
            if (brelm_internal::isInsideClosedSurface(*cacheEntry, corner))
                ++cornersInside;
        if (cornersInside > 0 || centerInside) {
            // All nine samples inside is not enough: if the surface still passes through the box,
            // as with a thin slot, the cell is boundary rather than inside.
            if (cornersInside == 8 && centerInside && !brelm_internal::surfaceMeetsBox(*cacheEntry, box))
                return 1;
            return 0;
        }
        // No sample is inside but the surface crosses the box, so the cell is kept as boundary.
        return brelm_internal::surfaceMeetsBox(*cacheEntry, box) ? 0 : -1;
    }
    // With neither distances nor a cache, every cell counts as inside, and only the size rules
    // shape the tree.
    return 1;
}

// Subdivision and balancing --------------------------------------------------------------

bool BrelmOctreeTetrahedralizor::subdivideLeafNode(OctreeNode* node, BrelmMeshGeomSolidInterface* solid,
                                                   const SurfaceMeshCacheEntry* cacheEntry, bool distanceMode,
                                                   int maxDepth, double minCellSize)
{
    // Unlike shouldSubdivide, this minimum-size test has no slack: a cell whose smallest side
    // equals minCellSize does not split.
    if (!node || !node->isLeaf || node->level >= maxDepth || minCellSize >= smallestExtent(node->bounds))
        return false;
    node->isLeaf = false;
    bool kept = false;
    for (int octant = 0; octant < 8; ++octant) {
        OctreeNode* child = makeChild(*node, octant);
        const int classification = classifyOctreeNode(child, solid, cacheEntry, distanceMode);
        if (classification == -1) {
            delete child;
            node->children[static_cast<size_t>(octant)] = nullptr;
            continue;
        }
        // Boundary children that can still go deeper are flagged with markedForRefinement; inside
        // children are not.
        if (classification == 0 && child->level < maxDepth)
            child->markedForRefinement = true;
        node->children[static_cast<size_t>(octant)] = child;
        kept = true;
    }
    // If all eight children are outside, the node reverts to a leaf with cleared slots and false
    // is returned, so balancing does not count it as a split.
    if (!kept) {
        node->isLeaf = true;
        node->children.fill(nullptr);
    }
    return kept;
}

// Runs at most eight passes. Each pass recollects the current leaves, since earlier splits change
// them, and stops early when nothing split. After the eighth pass it stops even if that pass still
// split cells.
void BrelmOctreeTetrahedralizor::applyTwoToOneBalancing(OctreeNode* root, BrelmMeshGeomSolidInterface* solid,
                                                        const BrelmMesh* surfaceMesh, int maxDepth,
                                                        double minCellSize)
{
    if (!root)
        return;
    // Rebuilds the cache and distance mode the same way as buildOctreeWrapper, so new children are
    // classified like those made during the build.
    const SurfaceMeshCacheHandle cache = hasElements(surfaceMesh) ? getSurfaceMeshCacheEntry(surfaceMesh) : nullptr;
    const bool distanceMode = answersDistances(solid, root->bounds.getCenter());
    std::vector<OctreeNode*> leaves;
    for (int pass = 0; pass < 8; ++pass) {
        leaves.clear();
        collectLeafNodes(root, leaves);
        bool changed = false;
        for (OctreeNode* leaf : leaves)
            if (enforceNeighborBalance(leaf, root, 1, solid, cache.get(), distanceMode, maxDepth, minCellSize))
                changed = true;
        if (!changed)
            break;
    }
}

// Returns true when any coarser leaf among the node and its neighbours was split. For example, a
// node at level 4 beside a leaf at level 2 splits that leaf to level 3, and the next pass checks
// the pair again.
bool BrelmOctreeTetrahedralizor::enforceNeighborBalance(OctreeNode* node, OctreeNode* root, int maxLevelDifference,
                                                        BrelmMeshGeomSolidInterface* solid,
                                                        const SurfaceMeshCacheEntry* cacheEntry, bool distanceMode,
                                                        int maxDepth, double minCellSize)
{
    if (!node || !root)
        return false;
    bool subdivided = false;
    for (OctreeNode* neighbor : getNodeNeighbors(node, root)) {
        if (!neighbor)
            continue;
        if (std::abs(neighbor->level - node->level) <= maxLevelDifference)
            continue;
        // Only the coarser cell is split, and only when it is a leaf; a coarser interior node is
        // skipped.
        OctreeNode* coarser = neighbor->level < node->level ? neighbor : node;
        if (coarser->isLeaf &&
            subdivideLeafNode(coarser, solid, cacheEntry, distanceMode, maxDepth, minCellSize))
            subdivided = true;
    }
    return subdivided;
}
