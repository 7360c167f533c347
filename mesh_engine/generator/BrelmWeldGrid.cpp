/*
 * Merges several meshes into one new mesh and can fuse nodes that lie within a weld distance of
 * each other. A WeldGrid sorts merged node ids into cubic cells whose side equals that distance,
 * so a lookup only scans the point's own cell and its 26 neighbours; each new node must be added
 * to the grid before later lookups can find it. weldMeshes either copies each node or folds it
 * into a nearby one, then maps each element's node ids through a map kept for each input mesh, and
 * it can drop elements that collapse or repeat. weldDistance picks the tolerance from explicit
 * settings, or else from the element size and the combined bounding box.
 */
#include "BrelmWeldGrid.h"

#include "BrelmMesh.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshNode.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_set>

namespace brelm_internal {

// The cell side is at least 1e-12, so cellOf never divides by zero; with a distance of zero, only
// exactly coincident points match.
WeldGrid::WeldGrid(double distance) : m_distance(distance), m_cell(std::max(distance, 1e-12))
{
    m_cells.max_load_factor(1.0f);
}

PointKey WeldGrid::cellOf(const BrelmPoint3D& p) const
{
    // Each coordinate is floored, so with a cell of 0.5, x = -0.2 goes to cell -1 and x = 0.7 to
    // cell 1; negative coordinates do not share cell 0.
    return {static_cast<int64_t>(std::floor(p.getX() / m_cell)), static_cast<int64_t>(std::floor(p.getY() / m_cell)),
            static_cast<int64_t>(std::floor(p.getZ() / m_cell))};
}

BrelmMeshNode* WeldGrid::find(const BrelmPoint3D& p, const BrelmMesh& merged) const
{
    const PointKey home = cellOf(p);
    // Squared distances avoid a square root, and a point exactly at the distance still matches
    // because the test is <=.
    const double limit = m_distance * m_distance;
    auto search = [&](const PointKey& key) -> BrelmMeshNode* {
        const auto it = m_cells.find(key);
        if (it == m_cells.end())
            return nullptr;
        // The first stored node within reach is returned, in insertion order, which need not be
        // the nearest one; an id for which getNode gives null is skipped.
        for (int id : it->second) {
            BrelmMeshNode* q = merged.getNode(id);
            if (q && q->getPosition().distanceSquaredTo(p) <= limit)
                return q;
        }
        return nullptr;
    };
    if (BrelmMeshNode* q = search(home))
        return q;
    // Since the cell side equals the distance, any match lies in the home cell or one of its 26
    // neighbours, and the home cell is tried first.
    for (int dz = -1; dz <= 1; ++dz)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                if (dx == 0 && dy == 0 && dz == 0)
                    continue;
                if (BrelmMeshNode* q = search({home[0] + dx, home[1] + dy, home[2] + dz}))
                    return q;
            }
    return nullptr;
}

void WeldGrid::add(const BrelmPoint3D& p, int mergedId)
{
    m_cells[cellOf(p)].push_back(mergedId);
}

// nodeId is listed only once per boundary even when several nodes are folded into it; a negative
// boundaryId is ignored.
void registerBoundaryNode(BrelmMesh& merged, int nodeId, int boundaryId)
{
    if (boundaryId < 0)
        return;
    const std::vector<int> listed = merged.getBoundaryNodes(boundaryId);
    if (std::find(listed.begin(), listed.end(), nodeId) == listed.end())
        merged.addBoundaryNode(nodeId, boundaryId);
}

namespace {

// With numberNodes set, the new id is the node count before insertion; the id returned is whatever
// addNode reports.
int copyNode(BrelmMesh& merged, const BrelmMeshNode& n, bool numberNodes)
{
    auto* copy = new BrelmMeshNode(n.getPosition());
    if (numberNodes)
        copy->setId(merged.getNodeCount());
    copy->setOnBoundary(n.isOnBoundary());
    copy->setBoundaryId(n.getBoundaryId());
    copy->setCadTag(n.getCadTag());
    copy->setSubdomainId(n.getSubdomainId());
    copy->setSeedType(n.getSeedType());
    copy->setSeedIndex(n.getSeedIndex());
    copy->setMarks(n.getMarks());
    copy->setAttributes(n.getAttributes());
    const int id = merged.addNode(copy);
    if (n.isOnBoundary())
        registerBoundaryNode(merged, id, n.getBoundaryId());
    return id;
}

// Folds node n into the kept node q. Each -1 tag on q is filled from n, so the first known value
// wins, while boundary status and marks are ORed in.
void absorb(BrelmMesh& merged, BrelmMeshNode& q, const BrelmMeshNode& n)
{
    if (n.isOnBoundary()) {
        q.setOnBoundary(true);
        if (q.getBoundaryId() < 0 && n.getBoundaryId() >= 0)
            q.setBoundaryId(n.getBoundaryId());
        registerBoundaryNode(merged, q.getId(), n.getBoundaryId());
    }
    if (q.getCadTag() == -1 && n.getCadTag() != -1)
        q.setCadTag(n.getCadTag());
    if (q.getSubdomainId() == -1 && n.getSubdomainId() != -1)
        q.setSubdomainId(n.getSubdomainId());
    if (q.getSeedType() == -1 && n.getSeedType() != -1)
        q.setSeedType(n.getSeedType());
    if (q.getSeedIndex() == -1 && n.getSeedIndex() != -1)
        q.setSeedIndex(n.getSeedIndex());
    q.setMarks(q.getMarks() | n.getMarks());
    q.mergeAttributes(n.getAttributes());
}

} // namespace

BrelmMesh* weldMeshes(const std::vector<const BrelmMesh*>& meshes, const WeldOptions& options)
{
    WeldGrid grid(options.distance);
    auto merged = std::make_unique<BrelmMesh>();
    std::unordered_set<std::string> elementKeys;
    int nextElement = 0;
    for (const BrelmMesh* mesh : meshes) {
        if (!mesh)
            continue;
        // idMap turns this mesh's node ids into merged ids and is rebuilt for each mesh, because
        // ids only hold within one input mesh.
        std::unordered_map<int, int> idMap;
        idMap.reserve(mesh->getNodes().size());
        for (const BrelmMeshNode* n : mesh->getNodes()) {
            if (!n)
                continue;
            const BrelmPoint3D p = n->getPosition();
            // Without alwaysWeld every node is copied and the grid stays empty, so no node is
            // shared between meshes.
            if (options.alwaysWeld) {
                if (BrelmMeshNode* q = grid.find(p, *merged)) {
                    idMap[n->getId()] = q->getId();
                    absorb(*merged, *q, *n);
                    continue;
                }
                const int id = copyNode(*merged, *n, options.numberNodes);
                grid.add(p, id);
                idMap[n->getId()] = id;
            } else {
                idMap[n->getId()] = copyNode(*merged, *n, options.numberNodes);
            }
        }
        for (const BrelmMeshElement* e : mesh->getElements()) {
            if (!e)
                continue;
            std::vector<int> ids;
            ids.reserve(e->getNodeIds().size());
            for (int id : e->getNodeIds()) {
                const auto it = idMap.find(id);
                if (it != idMap.end())
                    ids.push_back(it->second);
            }
            // An element naming a node id that is not in idMap is skipped entirely rather than
            // copied with fewer nodes.
            if (ids.size() != e->getNodeIds().size())
                continue;
            // A triangle mapped to 4,4,9 is dropped as collapsed. The key, type plus sorted ids
            // such as "2:4:7:9", drops any later element with the same type and node set, whatever
            // its node order.
            if (options.dropCollapsedElements) {
                std::vector<int> sorted = ids;
                std::sort(sorted.begin(), sorted.end());
                if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
                    continue;
                std::string key = std::to_string(static_cast<int>(e->getType()));
                for (int id : sorted)
                    key += ":" + std::to_string(id);
                if (!elementKeys.insert(key).second)
                    continue;
            }
            auto* copy = new BrelmMeshElement(e->getType(), ids);
            // Element ids are numbered in sequence only when dropping is on.
            if (options.dropCollapsedElements)
                copy->setId(nextElement++);
            copy->setCadTag(e->getCadTag());
            copy->setSubdomainId(e->getSubdomainId());
            copy->setMaterialId(e->getMaterialId());
            copy->setSeedType(e->getSeedType());
            copy->setSeedIndex(e->getSeedIndex());
            copy->setAttributes(e->getAttributes());
            merged->addElement(copy);
        }
    }
    // The caller owns the returned mesh; until this point the unique_ptr deletes it if an
    // exception is thrown.
    return merged.release();
}

std::string countsText(const BrelmMesh& mesh, const char* word)
{
    // For word "triangles" this gives, for example, "120 nodes, 45 triangles".
    return std::to_string(mesh.getNodeCount()) + " nodes, " + std::to_string(mesh.getElementCount()) + " " + word;
}

double weldDistance(const BrelmMeshParameters& parameters, const std::vector<const BrelmMesh*>& meshes)
{
    if (parameters.weldTolerance > 0.0)
        return parameters.weldTolerance;
    BrelmBoundingBox box;
    bool any = false;
    for (const BrelmMesh* mesh : meshes) {
        if (!mesh)
            continue;
        const BrelmBoundingBox b = mesh->getBoundingBox();
        if (!b.isValid())
            continue;
        if (!any)
            box = b;
        else
            box.expandToInclude(b);
        any = true;
    }
    const double d = any ? box.getDiagonalLength() : 0.0;
    // h falls back from minElementSize to elementSize, then to the diagonal divided by
    // fallbackSizeDivisions (at least 1), and finally to 1.0: a diagonal of 10 with 20 divisions
    // gives 0.5. The negated test also catches NaN.
    double h = parameters.minElementSize > 0.0 ? parameters.minElementSize : parameters.elementSize;
    if (!(h > 0.0))
        h = d > 0.0 ? d / std::max(1, parameters.fallbackSizeDivisions) : 1.0;
    if (parameters.tolerance > 0.0)
        return parameters.tolerance;
    // With h 0.5, size factor 0.01, diagonal 10 and diagonal factor 0.001, min(0.005, 0.01) gives
    // 0.005, and the result is never below minWeldTolerance.
    return std::max(parameters.minWeldTolerance,
                    std::min(h * parameters.weldToleranceSizeFactor, d * parameters.weldToleranceDiagonalFactor));
}

} // namespace brelm_internal
