// Extrusion geometry of boundary layers: thickness and level offsets, node normals of the
// surface mesh (the unweighted mean of the incident faces' unit normals, right-hand rule),
// the layered node set and the measures that judge an extruded element.

#include "BrelmBoundaryLayerGeometry.h"
#include "BrelmMeshGenerator.h"

#include "BrelmMesh.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshNode.h"

#include <algorithm>
#include <cmath>

namespace brelm_internal {

// Picks the first layer thickness in priority order: the explicit thickness, then the enabled
// first-size limit, then half the minimum element size, else 0.05. The first three are floored at
// 1e-6. Example: only minElementSize = 0.2 gives 0.1.
double resolveFirstLayerThickness(const BrelmMeshParameters& p)
{
    if (p.firstLayerThickness > 0.0)
        return std::max(1e-6, p.firstLayerThickness);
    if (p.emFirstLimitEnabled && p.emFirstSizeLimit > 0.0)
        return std::max(1e-6, p.emFirstSizeLimit);
    if (p.minElementSize > 0.0)
        return std::max(1e-6, 0.5 * p.minElementSize);
    return 0.05;
}

// Returns count+1 cumulative offsets starting at 0, with each step growing geometrically,
// optionally capped. A layer count below 1 is treated as 1. Example without a cap: h1 = 0.1,
// growth 1.2, 3 layers gives 0, 0.1, 0.22, 0.364.
std::vector<double> computeLayerOffsets(const BrelmMeshParameters& p, int layers)
{
    const int count = std::max(1, layers);
    std::vector<double> offset(static_cast<std::size_t>(count) + 1, 0.0);
    const double h1 = resolveFirstLayerThickness(p);
    // An unset growth rate, or one below 1, becomes 1, which gives uniform steps.
    const double growth = std::max(1.0, p.growthRate > 0.0 ? p.growthRate : 1.0);
    double cap = 0.0;
    // Cap on the total offset: with the reference enabled, the larger of count·h1 and 3·reference;
    // otherwise count·maxElementSize. A cap of 0 means uncapped.
    if (p.emFirstLimitEnabled && p.emFirstReference > 0.0)
        cap = std::max(count * h1, 3.0 * p.emFirstReference);
    else if (p.maxElementSize > 0.0)
        cap = count * p.maxElementSize;
    double step = h1;
    for (int k = 1; k <= count; ++k) {
        const double previous = offset[static_cast<std::size_t>(k) - 1];
        double next = previous + step;
        if (cap > 0.0)
            next = std::min(next, cap);
        // Keeps the offsets strictly increasing when clamping would stop progress, even though
        // this can pass the cap.
        if (previous >= next)
            next = previous + std::max(1e-6, 0.1 * h1);
        offset[static_cast<std::size_t>(k)] = next;
        // Once the cap is reached, every remaining level is set to the cap and the loop stops.
        if (cap > 0.0 && std::fabs(cap - next) < 1e-9) {
            for (int later = k + 1; later <= count; ++later)
                offset[static_cast<std::size_t>(later)] = cap;
            break;
        }
        // Multiplies the step by the growth factor each layer; max keeps it from shrinking.
        step = std::max(step, step * growth);
    }
    return offset;
}

// Looks up the first `count` ids to find their surface-node positions. Returns false if any id is
// unknown or if ids has fewer than `count` entries; out is cleared first.
bool LayeredNodes::positionsOf(const std::vector<int>& ids, std::size_t count, std::vector<std::size_t>& out) const
{
    out.clear();
    for (std::size_t k = 0; k < count && k < ids.size(); ++k) {
        const auto it = positionOfId.find(ids[k]);
        if (it == positionOfId.end())
            return false;
        out.push_back(it->second);
    }
    return out.size() == count;
}

namespace {

// Returns the zero vector instead of dividing by a near-zero length.
BrelmVector3D unitOrZero(BrelmVector3D v)
{
    const double length = v.magnitude();
    return length < 1e-12 ? BrelmVector3D() : v / length;
}

} // namespace

// Empties the volume mesh, then adds level 0 as copies of the surface nodes that keep their ids.
// With withLevels, it also adds one node per level k at position + direction·offsets[k].
// level[k][i] holds the volume id for surface node i, or -1 when that surface node is null.
void buildLayeredNodes(const BrelmMesh& surface, BrelmMesh& volume,
                       const std::unordered_map<int, BrelmVector3D>& normals, const std::vector<double>& offsets,
                       const LayerNodeRules& rules, bool withLevels, LayeredNodes& out)
{
    volume.clearElements();
    volume.clearEdges();
    volume.clearNodes();
    volume.invalidateTopology();

    const std::vector<BrelmMeshNode*>& nodes = surface.getNodes();
    const std::size_t n = nodes.size();
    const std::size_t levels = withLevels ? offsets.size() : 1;
    out.positionOfId.clear();
    out.positionOfId.reserve(n);
    out.position.assign(n, BrelmPoint3D());
    out.direction.assign(n, BrelmVector3D());
    out.level.assign(levels, std::vector<int>(n, -1));

    // Bounding-box midpoint, not the node centroid; used only as the fallback direction.
    BrelmPoint3D centre;
    if (rules.zeroNormalTowardsCentre) {
        const BrelmBoundingBox box = surface.getBoundingBox();
        centre = BrelmPoint3D((box.getMinX() + box.getMaxX()) / 2, (box.getMinY() + box.getMaxY()) / 2,
                              (box.getMinZ() + box.getMaxZ()) / 2);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const BrelmMeshNode* source = nodes[i];
        if (!source)
            continue;
        out.positionOfId[source->getId()] = i;
        const BrelmPoint3D p = source->getPosition();
        out.position[i] = p;
        const auto it = normals.find(source->getId());
        // A node with no usable normal points toward the centre if the rule allows it. Otherwise
        // its direction stays zero, and all its level nodes sit on top of the base.
        BrelmVector3D d = it == normals.end() ? BrelmVector3D() : it->second;
        if (d.magnitude() < 1e-9)
            d = rules.zeroNormalTowardsCentre ? BrelmVector3D(p, centre) : BrelmVector3D();
        if (d.magnitude() < 1e-9)
            d = BrelmVector3D();
        out.direction[i] = unitOrZero(d);

        auto* base = new BrelmMeshNode(p);
        base->setId(source->getId());
        base->setBoundaryId(source->getBoundaryId());
        base->setMarks(source->getMarks());
        base->setOnBoundary(rules.baseAlwaysOnBoundary || source->isOnBoundary());
        const int id = volume.addNode(base);
        out.level[0][i] = id;
        // Registers the base as a boundary node either for every base node, or only for surface
        // boundary nodes with a non-negative boundary id.
        if (rules.registerEveryBase || (source->isOnBoundary() && source->getBoundaryId() >= 0))
            volume.addBoundaryNode(id, source->getBoundaryId());
    }
    for (std::size_t k = 1; k < levels; ++k)
        for (std::size_t i = 0; i < n; ++i) {
            if (!nodes[i])
                continue;
            // Level nodes are off the boundary and keep the source's boundary id; their ids come
            // from addNode.
            auto* node = new BrelmMeshNode(out.position[i] + out.direction[i] * offsets[k]);
            node->setOnBoundary(false);
            node->setBoundaryId(nodes[i]->getBoundaryId());
            out.level[k][i] = volume.addNode(node);
        }
}

// Splits a hexahedron (8 ids) into six tetrahedra that share corners 0 and 6; any other size is
// treated as a 6-node prism split into three. It sums the triple products and divides by 6.
// Tetrahedra with a missing node are skipped.
double extrudedSignedVolume(const BrelmMesh& volume, const std::vector<int>& ids)
{
    static const int kHex[6][4] = {{0, 1, 2, 6}, {0, 2, 3, 6}, {0, 4, 5, 6}, {0, 5, 1, 6}, {0, 7, 4, 6}, {0, 3, 7, 6}};
    static const int kPrism[3][4] = {{0, 1, 2, 3}, {1, 2, 4, 3}, {2, 5, 4, 3}};
    const bool hex = ids.size() == 8;
    const int count = hex ? 6 : 3;
    double sum = 0.0;
    for (int t = 0; t < count; ++t) {
        const int* corner = hex ? kHex[t] : kPrism[t];
        BrelmPoint3D p[4];
        bool complete = true;
        for (int k = 0; k < 4 && complete; ++k) {
            const BrelmMeshNode* node = volume.getNode(ids[static_cast<std::size_t>(corner[k])]);
            complete = node != nullptr;
            if (complete)
                p[k] = node->getPosition();
        }
        if (complete)
            sum += BrelmVector3D(p[3], p[0]).dot(BrelmVector3D(p[3], p[1]).cross(BrelmVector3D(p[3], p[2])));
    }
    return sum / 6.0;
}

// If the signed volume is negative, it reverses the winding of both end faces (hex swaps 1↔3 and
// 5↔7; prism swaps 1↔2 and 4↔5) and measures again; ids is changed in place. Tolerances scale with
// h1: h1 = 0.01 gives a 1e-6 edge tolerance and a 1e-12 volume tolerance.
int fixAndMeasureExtrusion(const BrelmMesh& volume, std::vector<int>& ids, double h1)
{
    const double lengthTolerance = std::max(1e-9, 1e-4 * h1);
    const double volumeTolerance = std::max(1e-12, 1e-6 * h1 * h1 * h1);
    const bool hex = ids.size() == 8;
    double v = extrudedSignedVolume(volume, ids);
    if (v < 0.0) {
        ids = hex ? std::vector<int>{ids[0], ids[3], ids[2], ids[1], ids[4], ids[7], ids[6], ids[5]}
                  : std::vector<int>{ids[0], ids[2], ids[1], ids[3], ids[5], ids[4]};
        v = extrudedSignedVolume(volume, ids);
    }
    if (v <= volumeTolerance)
        return kExtrusionDegenerate;
    static const int kHexEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                         {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    static const int kPrismEdges[9][2] = {{0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 5}, {5, 3}, {0, 3}, {1, 4}, {2, 5}};
    const int edges = hex ? 12 : 9;
    for (int e = 0; e < edges; ++e) {
        const int* ends = hex ? kHexEdges[e] : kPrismEdges[e];
        const BrelmMeshNode* a = volume.getNode(ids[static_cast<std::size_t>(ends[0])]);
        const BrelmMeshNode* b = volume.getNode(ids[static_cast<std::size_t>(ends[1])]);
        // An edge with a missing end node counts as length 0, so the element is reported as
        // collapsed.
        const double length = a && b ? a->getPosition().distanceTo(b->getPosition()) : 0.0;
        if (length <= lengthTolerance)
            return kExtrusionCollapsed;
    }
    return kExtrusionSound;
}

} // namespace brelm_internal

// A null surface returns before normals is cleared. Each node starts at zero, and every valid
// triangle or quadrilateral adds its unit normal to all of its node ids. The sums are then
// normalised. Example: (0,0,1) + (1,0,0) becomes (0.707, 0, 0.707). Nodes with no valid face keep
// a zero normal.
void BrelmMeshGenerator::calculateSurfaceNormals(const BrelmMesh* surface,
                                                 std::unordered_map<int, BrelmVector3D>& normals)
{
    if (!surface)
        return;
    normals.clear();
    normals.reserve(static_cast<std::size_t>(surface->getNodeCount()));
    for (const BrelmMeshNode* node : surface->getNodes())
        if (node)
            normals[node->getId()] = BrelmVector3D();
    for (const BrelmMeshElement* e : surface->getElements()) {
        if (!e)
            continue;
        const std::vector<int>& ids = e->getNodeIds();
        const bool triangle = e->getType() == TRIANGLE && ids.size() > 2;
        const bool quadrilateral = e->getType() == QUADRILATERAL && ids.size() > 3;
        if (!triangle && !quadrilateral)
            continue;
        BrelmPoint3D p[4];
        bool complete = true;
        for (std::size_t k = 0; k < (triangle ? 3u : 4u) && complete; ++k) {
            const BrelmMeshNode* node = surface->getNode(ids[k]);
            complete = node != nullptr;
            if (complete)
                p[k] = node->getPosition();
        }
        if (!complete)
            continue;
        BrelmVector3D n;
        if (triangle) {
            n = BrelmVector3D(p[0], p[1]).cross(BrelmVector3D(p[0], p[2]));
        } else {
            const BrelmVector3D a(p[0], p[1]), b(p[0], p[2]), c(p[0], p[3]);
            // Sum of the cross products of triangles (0,1,2) and (0,2,3). If the two cancel, it
            // falls back to the cross product along the diagonals.
            n = a.cross(b) + b.cross(c);
            if (n.magnitude() < 1e-9)
                n = a.cross(c);
        }
        const double length = n.magnitude();
        if (length < 1e-9)
            continue;
        n = n / length;
        // operator[] also creates an entry for an id that is missing from the node list.
        for (int id : ids)
            normals[id] = normals[id] + n;
    }
    for (auto& entry : normals) {
        const double length = entry.second.magnitude();
        entry.second = length < 1e-12 ? BrelmVector3D() : entry.second / length;
    }
}
