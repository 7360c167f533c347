// Single-node moves kept only when a quality test says they help: the sweep of interior
// nodes towards their elements' centres, and the one best move per poor tetrahedron. A
// move that would turn one of the node's positive tetrahedra non-positive, or fold one of
// them towards flat, never helps.

#include "BrelmMeshGenerator.h"
#include "BrelmGeneratorElementOps.h"
#include "BrelmGeneratorParallel.h"

#include "BrelmElementQuality.h"
#include "BrelmMesh.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshNode.h"
#include "BrelmMeshUtils.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <thread>
#include <vector>

namespace {

// Arithmetic mean of the points, or fallback when there are none.
BrelmPoint3D meanOf(const std::vector<BrelmPoint3D>& points, const BrelmPoint3D& fallback)
{
    if (points.empty())
        return fallback;
    double x = 0.0, y = 0.0, z = 0.0;
    for (const BrelmPoint3D& p : points) {
        x += p.getX();
        y += p.getY();
        z += p.getZ();
    }
    const double n = static_cast<double>(points.size());
    return BrelmPoint3D(x / n, y / n, z / n);
}

// Mean of the element's corner positions found in the mesh.
BrelmPoint3D centreByIndex(const BrelmMesh& mesh, const BrelmMeshElement& element)
{
    // Corners missing from the mesh are skipped, and an element with no corner found yields the
    // default point.
    std::vector<BrelmPoint3D> corners;
    for (int id : element.getNodeIds())
        if (const BrelmMeshNode* node = mesh.getNode(id))
            corners.push_back(node->getPosition());
    return meanOf(corners, BrelmPoint3D());
}


// Mean of the positive qualities of the node's triangles and tetrahedra, the node standing
// at `at`; 0 when none is positive.
double nodeLocalQuality(const BrelmMesh& mesh, const BrelmMeshNode& node, const std::vector<int>& elements,
                        const BrelmPoint3D& at, BrelmMeshQualityMetric metric)
{
    double sum = 0.0;
    int count = 0;
    for (int id : elements) {
        const BrelmMeshElement* e = mesh.getElement(id);
        if (!e)
            continue;
        // Only 3-node triangles and 4-node tetrahedra are measured; any other element is skipped.
        const bool triangle = e->getType() == TRIANGLE && e->getNodeCount() == 3;
        const bool tetrahedron = e->getType() == TETRAHEDRON && e->getNodeCount() == 4;
        if (!triangle && !tetrahedron)
            continue;
        BrelmPoint3D p[4];
        bool complete = true;
        for (int k = 0; k < e->getNodeCount() && complete; ++k) {
            const BrelmMeshNode* corner = mesh.getNode(e->getNodeIds()[static_cast<std::size_t>(k)]);
            complete = corner != nullptr;
            if (complete)
                p[k] = corner->getId() == node.getId() ? at : corner->getPosition();
        }
        if (!complete)
            continue;
        const double q = triangle ? BrelmMeshUtils::calculateTriangleQuality(p[0], p[1], p[2], metric)
                                  : BrelmMeshUtils::calculateTetrahedronQuality(p[0], p[1], p[2], p[3], metric);
        // Non-positive qualities are dropped, not averaged, so this mean alone cannot penalise a
        // move that inverts an element; callers pair it with moveKeepsTetrahedraPositive.
        if (q > 0.0) {
            sum += q;
            ++count;
        }
    }
    return count > 0 ? sum / count : 0.0;
}

// Mean of the neighbour positions found, or the node's own position when none is found.
BrelmPoint3D neighbourMean(const BrelmMesh& mesh, const BrelmMeshNode& node)
{
    std::vector<BrelmPoint3D> found;
    for (int id : mesh.getNodeNeighbors(node.getId()))
        if (const BrelmMeshNode* n = mesh.getNode(id))
            found.push_back(n->getPosition());
    return meanOf(found, node.getPosition());
}

// Sum of the positions of the neighbours found, over the number of neighbour ids.
BrelmPoint3D neighbourSumOverIds(const BrelmMesh* mesh, const BrelmMeshNode* node)
{
    if (!mesh || !node)
        return BrelmPoint3D();
    const std::vector<int> ids = mesh->getNodeNeighbors(node->getId());
    if (ids.empty())
        return node->getPosition();
    double x = 0.0, y = 0.0, z = 0.0;
    for (int id : ids)
        if (const BrelmMeshNode* n = mesh->getNode(id)) {
            const BrelmPoint3D p = n->getPosition();
            x += p.getX();
            y += p.getY();
            z += p.getZ();
        }
    // Example: four neighbour ids with only three nodes found, each at (4,0,0), give (3,0,0).
    const double count = static_cast<double>(ids.size());
    return BrelmPoint3D(x / count, y / count, z / count);
}

} // namespace

// Finds each corner by a linear search of nodes, taking the first node with a matching id, so the
// cost is corners times nodes. Ids with no node are skipped.
BrelmPoint3D BrelmMeshGenerator::calculateElementCenter(const BrelmMeshElement* element,
                                                        const std::vector<BrelmMeshNode*>& nodes)
{
    if (!element)
        return BrelmPoint3D();
    std::vector<BrelmPoint3D> found;
    for (int id : element->getNodeIds())
        for (const BrelmMeshNode* node : nodes)
            if (node && node->getId() == id) {
                found.push_back(node->getPosition());
                break;
            }
    return meanOf(found, BrelmPoint3D());
}

// Mean of the centres of the elements touching the node. Example: two elements centred at (0,0,0)
// and (2,0,0) give (1,0,0). With no elements the node keeps its position.
BrelmPoint3D BrelmMeshGenerator::calculateOptimalNodePosition(const BrelmMesh* mesh, const BrelmMeshNode* node)
{
    if (!mesh || !node)
        return BrelmPoint3D();
    std::vector<BrelmPoint3D> centres;
    for (int id : mesh->getNodeElements(node->getId()))
        if (const BrelmMeshElement* e = mesh->getElement(id))
            centres.push_back(centreByIndex(*mesh, *e));
    return meanOf(centres, node->getPosition());
}

// Rejects a trial that would turn a tetrahedron non-positive or near flat, then compares the
// summed quality of the node's elements before and after, and accepts only a strict rise. The node
// is moved and put back for each element, so the mesh changes during the call although it is
// passed as const.
bool BrelmMeshGenerator::wouldImproveQuality(const BrelmMesh* mesh, const BrelmMeshNode* node,
                                             const BrelmPoint3D& trial)
{
    if (!mesh || !node)
        return false;
    const std::vector<int> elements = mesh->getNodeElements(node->getId());
    if (!brelm_internal::moveKeepsTetrahedraPositive(*mesh, *node, elements, trial) ||
        !brelm_internal::moveStaysClearOfFlat(*mesh, *node, elements, trial))
        return false;
    auto* moving = const_cast<BrelmMeshNode*>(node);
    const BrelmPoint3D original = node->getPosition();
    double before = 0.0, after = 0.0;
    int measured = 0;
    std::vector<BrelmPoint3D> scratch;
    for (int id : elements) {
        const BrelmMeshElement* e = mesh->getElement(id);
        if (!e)
            continue;
        // Always judged by ASPECT_RATIO, whatever metric the parameters name.
        before += brelm_internal::elementQuality(*mesh, *e, ASPECT_RATIO, scratch);
        moving->setPosition(trial);
        after += brelm_internal::elementQuality(*mesh, *e, ASPECT_RATIO, scratch);
        moving->setPosition(original);
        ++measured;
    }
    return measured > 0 && after > before;
}

// Up to 15 sweeps, ending early after a sweep with no accepted move. Candidates are computed and
// tested against the positions at the start of the sweep, and all are written together at its end.
bool BrelmMeshGenerator::nodeMovementOptimization(BrelmMesh* mesh)
{
    if (!mesh)
        return false;
    try {
        mesh->buildConnectivity();
        const std::vector<BrelmMeshNode*>& nodes = mesh->getNodes();
        std::vector<BrelmPoint3D> next(nodes.size());
        bool moved = true;
        for (int sweep = 1; sweep <= 15 && moved; ++sweep) {
            moved = false;
            for (std::size_t i = 0; i < nodes.size(); ++i) {
                if (!nodes[i])
                    continue;
                // Seeded with the current position so that boundary nodes and rejected nodes are
                // written back unchanged.
                next[i] = nodes[i]->getPosition();
                if (nodes[i]->isOnBoundary())
                    continue;
                const BrelmPoint3D candidate = calculateOptimalNodePosition(mesh, nodes[i]);
                if (wouldImproveQuality(mesh, nodes[i], candidate)) {
                    next[i] = candidate;
                    moved = true;
                }
            }
            for (std::size_t i = 0; i < nodes.size(); ++i)
                if (nodes[i])
                    nodes[i]->setPosition(next[i]);
            // Progress runs from 0.81 after the first sweep to 0.95 after the fifteenth.
            reportProgress(0.8 + 0.15 * sweep / 15.0, "Node optimization iteration " + std::to_string(sweep));
        }
        return true;
    } catch (const std::exception& e) {
        reportProgress(0.0, std::string("Node movement optimization failed: ") + e.what());
        return false;
    }
}

// Lists the tetrahedra whose quality is below qualityTarget, splitting the scan over workers when
// parallel mode is on and there are at least 128 elements. Example: 1000 elements with numThreads
// 0 on an 8-thread machine give min(ceil(1000/128) = 8, 8) = 8 workers. A hardware_concurrency of
// 0 still leaves one worker.
std::vector<int> BrelmMeshGenerator::identifyPoorQualityElements(BrelmMesh* mesh, const BrelmMeshParameters& parameters)
{
    std::vector<int> poor;
    if (!mesh)
        return poor;
    const std::vector<BrelmMeshElement*>& elements = mesh->getElements();
    const std::size_t m = elements.size();
    int workers = 1;
    if (parameters.enableParallel && m >= 128) {
        int limit = parameters.numThreads;
        if (limit < 1)
            limit = static_cast<int>(std::thread::hardware_concurrency());
        workers = std::min(std::max(static_cast<int>((m + 127) / 128), 1), std::max(limit, 1));
    }
    const auto metric = static_cast<BrelmMeshQualityMetric>(parameters.qualityMetric);
    // Each worker appends only to its own list, so no locking is needed; the lists are joined in
    // worker order afterwards.
    std::vector<std::vector<int>> found(static_cast<std::size_t>(workers));
    // Node lookups only read the mesh's id index, so workers share it.
    brelm_internal::runParallel(m, workers, [&](std::size_t i, int worker) {
        const BrelmMeshElement* e = elements[i];
        if (!e || e->getType() != TETRAHEDRON)
            return;
        // Each thread keeps its own scratch buffer and reuses it across elements and calls.
        thread_local std::vector<BrelmPoint3D> scratch;
        if (brelm_internal::elementQuality(*mesh, *e, metric, scratch) < parameters.qualityTarget)
            found[static_cast<std::size_t>(worker)].push_back(e->getId());
    });
    for (const std::vector<int>& part : found)
        poor.insert(poor.end(), part.begin(), part.end());
    return poor;
}

// For each poor tetrahedron, picks the interior corner whose move to its neighbour mean raises
// nodeLocalQuality the most, keeping tetrahedra positive and clear of flat, and applies at most
// that one move. The poor list is taken once up front, but later elements are scored with earlier
// moves already applied.
void BrelmMeshGenerator::performGlobalQualityImprovement(BrelmMesh* mesh, const BrelmMeshParameters& parameters)
{
    if (!mesh)
        return;
    mesh->buildConnectivity();
    const auto metric = static_cast<BrelmMeshQualityMetric>(parameters.qualityMetric);
    int moves = 0;
    for (int id : identifyPoorQualityElements(mesh, parameters)) {
        const BrelmMeshElement* e = mesh->getElement(id);
        if (!e || e->getType() != TETRAHEDRON)
            continue;
        double bestGain = 0.0;
        BrelmMeshNode* best = nullptr;
        BrelmPoint3D target;
        for (int nodeId : e->getNodeIds()) {
            BrelmMeshNode* node = mesh->getNode(nodeId);
            if (!node || node->isOnBoundary())
                continue;
            const std::vector<int> elements = mesh->getNodeElements(nodeId);
            const double q0 = nodeLocalQuality(*mesh, *node, elements, node->getPosition(), metric);
            const BrelmPoint3D c = neighbourMean(*mesh, *node);
            const double gain = nodeLocalQuality(*mesh, *node, elements, c, metric) - q0;
            // A gain must exceed the current best by more than 1e-12, so among ties the first
            // corner wins and zero or negative gains never move a node.
            if (gain > bestGain + 1e-12 && brelm_internal::moveKeepsTetrahedraPositive(*mesh, *node, elements, c) &&
                brelm_internal::moveStaysClearOfFlat(*mesh, *node, elements, c)) {
                bestGain = gain;
                best = node;
                target = c;
            }
        }
        if (best) {
            best->setPosition(target);
            ++moves;
        }
    }
    if (moves > 0)
        reportProgress(0.92, "Global quality improvement moved " + std::to_string(moves) + " poor elements");
    else
        reportProgress(0.92, "Global quality improvement found no beneficial interior moves");
}

// Applies the first interior-corner move that wouldImproveQuality accepts and returns; if no
// corner qualifies, the element is split instead.
void BrelmMeshGenerator::attemptElementImprovement(BrelmMesh* mesh, BrelmMeshElement* element,
                                                   const BrelmMeshParameters& parameters)
{
    if (!mesh || !element)
        return;
    for (int id : element->getNodeIds()) {
        BrelmMeshNode* node = mesh->getNode(id);
        if (!node || node->isOnBoundary())
            continue;
        const BrelmPoint3D p = calculateQualityOptimalPosition(mesh, node, parameters);
        if (wouldImproveQuality(mesh, node, p)) {
            node->setPosition(p);
            return;
        }
    }
    splitElement(mesh, element);
}

// The parameters are unused; the result is neighbourSumOverIds.
BrelmPoint3D BrelmMeshGenerator::calculateQualityOptimalPosition(const BrelmMesh* mesh, const BrelmMeshNode* node,
                                                                 const BrelmMeshParameters&)
{
    return neighbourSumOverIds(mesh, node);
}

// Gives the same neighbourSumOverIds result as calculateQualityOptimalPosition.
BrelmPoint3D BrelmMeshGenerator::calculateVoronoiCentroid(BrelmMesh* mesh, BrelmMeshNode* node)
{
    return neighbourSumOverIds(mesh, node);
}

// Averages the quality of every element naming the node, found by scanning all elements, so the
// cost grows with mesh size. A node with no neighbours scores 0.
double BrelmMeshGenerator::calculateLocalMeshQuality(const BrelmMesh* mesh, const BrelmMeshNode* node,
                                                     const BrelmMeshParameters& parameters)
{
    if (!mesh || !node || mesh->getNodeNeighbors(node->getId()).empty())
        return 0.0;
    const auto metric = static_cast<BrelmMeshQualityMetric>(parameters.qualityMetric);
    double sum = 0.0;
    int count = 0;
    std::vector<BrelmPoint3D> scratch;
    for (const BrelmMeshElement* e : mesh->getElements()) {
        if (!e)
            continue;
        const std::vector<int>& ids = e->getNodeIds();
        if (std::find(ids.begin(), ids.end(), node->getId()) == ids.end())
            continue;
        sum += brelm_internal::elementQuality(*mesh, *e, metric, scratch);
        ++count;
    }
    return count > 0 ? sum / count : 0.0;
}

// Same average as calculateLocalMeshQuality, but reached through the node-to-element index; 0 when
// the node has no elements.
double BrelmMeshGenerator::calculateNodeRegionQuality(const BrelmMesh* mesh, int nodeId, BrelmMeshQualityMetric metric)
{
    if (!mesh)
        return 0.0;
    double sum = 0.0;
    int count = 0;
    std::vector<BrelmPoint3D> scratch;
    for (int id : mesh->getNodeElements(nodeId))
        if (const BrelmMeshElement* e = mesh->getElement(id)) {
            sum += brelm_internal::elementQuality(*mesh, *e, metric, scratch);
            ++count;
        }
    return count > 0 ? sum / count : 0.0;
}
