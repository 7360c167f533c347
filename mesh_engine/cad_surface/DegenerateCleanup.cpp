// Degenerate triangle cleanup and local quality repair of the CAD surface mesher.

#include "DegenerateCleanup.h"

#include "BrelmMesh.h"
#include "BrelmMeshUtils.h"
#include "RemeshEdgeTable.h"
#include "RemeshMeshCopies.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace brelm {

namespace {

} // namespace

// Works in one pass over the elements: each complete triangle whose node positions cannot be
// resolved or whose area is not above areaTolerance is counted and skipped, while every other
// element, non-triangles included, is kept and has its node ids recorded. Because the test is
// `!(area > tol)`, a NaN area also counts as degenerate. When something was removed, every node
// that no kept element uses is dropped, including nodes that were already unused before the call.
bool cleanupDegenerateTriangles(BrelmMesh* mesh, double areaTolerance, int* removedCount)
{
    if (!mesh)
        return false;
    std::vector<const BrelmMeshElement*> kept;
    std::unordered_set<int> usedNodes;
    int removed = 0;
    for (const BrelmMeshElement* element : mesh->getElements()) {
        if (!element)
            continue;
        if (isCompleteTriangle(element)) {
            std::array<BrelmPoint3D, 3> p;
            if (!triangleNodePositions(*mesh, element, p) ||
                !(BrelmMeshUtils::calculateTriangleArea(p[0], p[1], p[2]) > areaTolerance)) {
                ++removed;
                continue;
            }
        }
        kept.push_back(element);
        for (int id : element->getNodeIds())
            usedNodes.insert(id);
    }
    if (removedCount)
        *removedCount = removed;
    // With nothing removed the mesh is left exactly as it was, its edges and connectivity
    // included.
    if (removed == 0)
        return true;

    // Copies first: the kept elements and nodes still belong to the mesh that is cleared next.
    std::vector<std::unique_ptr<BrelmMeshNode>> nodes;
    for (const BrelmMeshNode* node : mesh->getNodes())
        if (node && usedNodes.count(node->getId()))
            nodes.emplace_back(copyNodeFields(*node, true));
    std::vector<std::unique_ptr<BrelmMeshElement>> elements;
    elements.reserve(kept.size());
    for (const BrelmMeshElement* element : kept)
        elements.emplace_back(
            copyElementFields(*element, element->getType(), element->getNodeIds(), element->getId()));

    // The mesh is emptied and refilled from the copies, with nodes added before the elements that
    // refer to them; edges and connectivity are then rebuilt from the surviving elements.
    mesh->clearElements();
    mesh->clearEdges();
    mesh->clearNodes();
    for (auto& node : nodes)
        mesh->addNode(node.release());
    for (auto& element : elements)
        mesh->addElement(element.release());
    mesh->buildEdges();
    mesh->buildConnectivity();
    return true;
}

double computeTriangleQuality(const BrelmMesh* mesh, const BrelmMeshElement* element, int metric)
{
    std::array<BrelmPoint3D, 3> p;
    if (!mesh || !triangleNodePositions(*mesh, element, p))
        return 0.0;
    return BrelmMeshUtils::calculateTriangleQuality(p[0], p[1], p[2], static_cast<BrelmMeshQualityMetric>(metric));
}

// The minimum starts at 1.0, so the result never exceeds 1.0; a triangle whose nodes cannot be
// resolved scores 0.0 and pulls the minimum down to 0.0. Triangles scoring 0.8 and 0.6 give 0.6.
double computeMinimumTriangleQuality(const BrelmMesh* mesh, int metric)
{
    double minimum = 1.0;
    if (!mesh)
        return minimum;
    for (const BrelmMeshElement* element : mesh->getElements()) {
        if (!element || element->getType() != TRIANGLE)
            continue;
        const double q = computeTriangleQuality(mesh, element, metric);
        if (q < minimum)
            minimum = q;
    }
    return minimum;
}

namespace {

// The region in first-insertion order, which is the order the repair moves nodes in.
InsertionOrderedIdSet lowQualityRegion(const BrelmMesh* mesh, double threshold, int metric)
{
    InsertionOrderedIdSet region;
    // A threshold of zero, below zero or NaN selects nothing. Triangles whose nodes cannot be
    // resolved score 0.0 and so always fall below a positive threshold.
    if (!mesh || !(threshold > 0.0))
        return region;
    for (const BrelmMeshElement* element : mesh->getElements()) {
        if (!element || element->getType() != TRIANGLE)
            continue;
        const double q = computeTriangleQuality(mesh, element, metric);
        if (q >= threshold)
            continue;
        for (int id : element->getNodeIds())
            region.insert(id);
        // Only triangle neighbours add their nodes, widening the region by one ring of triangles
        // around each bad one.
        for (int neighbourId : mesh->getElementNeighbors(element->getId())) {
            const BrelmMeshElement* neighbour = mesh->getElement(neighbourId);
            if (!neighbour || neighbour->getType() != TRIANGLE)
                continue;
            for (int id : neighbour->getNodeIds())
                region.insert(id);
        }
    }
    return region;
}

} // namespace

std::unordered_set<int> collectLowQualityRegionNodes(const BrelmMesh* mesh, double threshold, int metric)
{
    const InsertionOrderedIdSet region = lowQualityRegion(mesh, threshold, metric);
    return std::unordered_set<int>(region.ordered().begin(), region.ordered().end());
}

bool repairLocalTriangleQuality(BrelmMesh* mesh, double threshold, int metric, int passes)
{
    // Having nothing to do counts as success: a null mesh, a non-positive or NaN threshold, or
    // fewer than one pass all return true.
    if (!mesh || !(threshold > 0.0) || passes < 1)
        return true;
    mesh->buildConnectivity();
    for (int pass = 0; pass < passes; ++pass) {
        // The region is recomputed every pass from the moved mesh, and an empty region ends the
        // repair early.
        const InsertionOrderedIdSet region = lowQualityRegion(mesh, threshold, metric);
        if (region.empty())
            return true;
        std::vector<std::pair<BrelmMeshNode*, BrelmPoint3D>> moves;
        for (int id : region.ordered()) {
            BrelmMeshNode* node = mesh->getNode(id);
            if (!node || node->isOnBoundary())
                continue;
            const std::vector<int> neighbours = mesh->getNodeNeighbors(id);
            // Nodes with fewer than two neighbours stay put; `found` below repeats this test over
            // only the neighbours that resolve to nodes.
            if (neighbours.size() < 2)
                continue;
            double sx = 0.0, sy = 0.0, sz = 0.0;
            int found = 0;
            for (int neighbourId : neighbours) {
                const BrelmMeshNode* neighbour = mesh->getNode(neighbourId);
                if (!neighbour)
                    continue;
                const BrelmPoint3D p = neighbour->getPosition();
                sx += p.getX();
                sy += p.getY();
                sz += p.getZ();
                ++found;
            }
            if (found < 2)
                continue;
            // The target is the midpoint between the old position and the neighbour mean. For
            // example, a node at (1,1,0) with neighbours (0,0,0), (4,0,0) and (2,6,0) has mean
            // (2,2,0) and moves to (1.5,1.5,0).
            const BrelmPoint3D old = node->getPosition();
            moves.emplace_back(node, BrelmPoint3D(0.5 * old.getX() + 0.5 * sx / found,
                                                  0.5 * old.getY() + 0.5 * sy / found,
                                                  0.5 * old.getZ() + 0.5 * sz / found));
        }
        if (moves.empty())
            return true;
        // All targets were computed from the positions before this pass, so applying them together
        // makes the result independent of the region's order.
        for (const auto& move : moves)
            move.first->setPosition(move.second);
        mesh->buildEdges();
        mesh->buildConnectivity();
        // Smoothing can flatten a triangle, so triangles with area not above 1e-12 are removed
        // before the next pass measures quality; a failing cleanup ends the repair with false.
        if (!cleanupDegenerateTriangles(mesh, 1e-12, nullptr))
            return false;
    }
    return true;
}

} // namespace brelm
