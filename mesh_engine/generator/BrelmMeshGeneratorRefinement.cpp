// Adaptive refinement in place: iterations select poor elements (and, when asked, elements
// whose size jumps against a neighbour), split the selected tetrahedra into eight with the
// midpoints shared inside the iteration, and relax the refined region; a final pass smooths
// and measures. The element count is kept within 64 times its start.

#include "BrelmMeshGenerator.h"
#include "BrelmGeneratorElementOps.h"
#include "BrelmRefinementNodes.h"

#include "BrelmElementQuality.h"
#include "BrelmMesh.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshNode.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace brelm_internal {
// Argument order of the midpoints matches kEdges in refineTetrahedralElements: 01, 02, 03, 12, 13,
// 23.
std::vector<std::vector<int>> tetrahedronChildren(const int c[4], int m01, int m02, int m03, int m12, int m13, int m23);
}

namespace {

// Positions of the element's nodes found in the node list: the mesh's id index when the
// list is the mesh's own, a search otherwise.
std::vector<BrelmPoint3D> foundPositions(const BrelmMeshElement& element, const std::vector<BrelmMeshNode*>& nodes)
{
    // Null entries are skipped and emplace keeps the first node of a repeated id. Corners absent
    // from the list are left out, so the result can hold fewer points than the element has nodes.
    std::unordered_map<int, const BrelmMeshNode*> byId;
    byId.reserve(nodes.size());
    for (const BrelmMeshNode* node : nodes)
        if (node)
            byId.emplace(node->getId(), node);
    std::vector<BrelmPoint3D> found;
    for (int id : element.getNodeIds()) {
        const auto it = byId.find(id);
        if (it != byId.end())
            found.push_back(it->second->getPosition());
    }
    return found;
}

// Largest pairwise distance, O(n^2); 0 for fewer than two points. For corners (0,0,0), (1,0,0),
// (0,1,0), (0,0,1) it is sqrt(2), about 1.414.
double diameter(const std::vector<BrelmPoint3D>& p)
{
    double largest = 0.0;
    for (std::size_t i = 0; i < p.size(); ++i)
        for (std::size_t j = i + 1; j < p.size(); ++j)
            largest = std::max(largest, p[i].distanceTo(p[j]));
    return largest;
}

double diameterInMesh(const BrelmMesh& mesh, const BrelmMeshElement& e)
{
    // Corners the mesh does not know are skipped, so a partial element measures only its found
    // corners.
    std::vector<BrelmPoint3D> p;
    for (int id : e.getNodeIds())
        if (const BrelmMeshNode* node = mesh.getNode(id))
            p.push_back(node->getPosition());
    return diameter(p);
}


} // namespace

BrelmPoint3D BrelmMeshGenerator::calculateElementCentroid(const BrelmMeshElement* element,
                                                          const std::vector<BrelmMeshNode*>& nodes)
{
    if (!element || element->getNodeIds().empty())
        return BrelmPoint3D();
    const std::vector<BrelmPoint3D> p = foundPositions(*element, nodes);
    if (p.empty())
        return BrelmPoint3D();
    double x = 0.0, y = 0.0, z = 0.0;
    for (const BrelmPoint3D& q : p) {
        x += q.getX();
        y += q.getY();
        z += q.getZ();
    }
    // Averages only the found corners, not all of the element's node ids.
    return BrelmPoint3D(x / p.size(), y / p.size(), z / p.size());
}

double BrelmMeshGenerator::calculateElementSize(const BrelmMeshElement* element, const std::vector<BrelmMeshNode*>& nodes)
{
    // Fewer than two nodes has no extent, so 0 is returned.
    if (!element || element->getNodeCount() < 2)
        return 0.0;
    return diameter(foundPositions(*element, nodes));
}

double BrelmMeshGenerator::estimateLocalCurvature(const BrelmMesh*, const BrelmPoint3D&)
{
    // The same value is returned for every mesh and point.
    return 0.1;
}

double BrelmMeshGenerator::calculateCurvatureBasedSize(double curvature, double minSize, double maxSize)
{
    if (curvature <= 0.0)
        return maxSize;
    // Size is 1/sqrt(curvature), clamped. Curvature 0.1 gives 3.162, which becomes 2 for min 0.5
    // and max 2. If minSize exceeds maxSize, minSize wins, because it is applied last.
    return std::max(std::min(1.0 / std::sqrt(curvature), maxSize), minSize);
}

void BrelmMeshGenerator::identifyElementsForRefinement(const BrelmMesh* mesh, const BrelmMeshParameters& parameters,
                                                      std::vector<int>& ids)
{
    if (!mesh)
        return;
    const auto metric = static_cast<BrelmMeshQualityMetric>(parameters.qualityMetric);
    std::vector<BrelmPoint3D> scratch;
    for (const BrelmMeshElement* e : mesh->getElements())
        if (e && brelm_internal::elementQuality(*mesh, *e, metric, scratch) < 1.5 * parameters.qualityTarget)
            ids.push_back(e->getId());
    identifyElementsForGradientRefinement(mesh, parameters, ids);
}

void BrelmMeshGenerator::identifyElementsForGradientRefinement(const BrelmMesh* mesh,
                                                              const BrelmMeshParameters& parameters,
                                                              std::vector<int>& ids)
{
    if (!mesh || !parameters.enableGradientAdaptation)
        return;
    // The limit never drops below 2; a gradientInfluence of 0.5 gives 2.5.
    const double ratioLimit = std::max(1.0 + 3.0 * parameters.gradientInfluence, 2.0);
    // A set, because each neighbouring pair is visited from both sides and both members are
    // chosen.
    std::set<int> chosen;
    for (const BrelmMeshElement* e : mesh->getElements()) {
        if (!e)
            continue;
        const double se = diameterInMesh(*mesh, *e);
        for (int id : mesh->getElementNeighbors(e->getId())) {
            const BrelmMeshElement* n = mesh->getElement(id);
            if (!n)
                continue;
            const double sn = diameterInMesh(*mesh, *n);
            const double lo = std::min(se, sn), hi = std::max(se, sn);
            // A zero-size element next to a non-zero one gives infinity and is chosen; two zero
            // sizes give NaN, and the comparison fails.
            if (hi / lo > ratioLimit) {
                chosen.insert(e->getId());
                chosen.insert(id);
            }
        }
    }
    // Appended in ascending id order after any ids already present.
    ids.insert(ids.end(), chosen.begin(), chosen.end());
}

void BrelmMeshGenerator::identifyElementsForCurvatureRefinement(const BrelmMesh* mesh,
                                                               const BrelmMeshParameters& parameters,
                                                               std::vector<int>& ids)
{
    if (!mesh || !parameters.enableCurvatureAdaptation)
        return;
    for (const BrelmMeshElement* e : mesh->getElements()) {
        if (!e)
            continue;
        std::vector<BrelmPoint3D> p;
        for (int id : e->getNodeIds())
            if (const BrelmMeshNode* node = mesh->getNode(id))
                p.push_back(node->getPosition());
        double x = 0.0, y = 0.0, z = 0.0;
        for (const BrelmPoint3D& q : p) {
            x += q.getX();
            y += q.getY();
            z += q.getZ();
        }
        // An element with no known corners uses the default point as its centre.
        const BrelmPoint3D centre = p.empty() ? BrelmPoint3D() : BrelmPoint3D(x / p.size(), y / p.size(), z / p.size());
        double target = calculateCurvatureBasedSize(estimateLocalCurvature(mesh, centre), parameters.minElementSize,
                                                    parameters.elementSize);
        // Positive curvature bounds override the computed size. The maximum is applied last, so it
        // wins when the two conflict.
        if (parameters.curvatureMinSize > 0.0)
            target = std::max(target, parameters.curvatureMinSize);
        if (parameters.curvatureMaxSize > 0.0)
            target = std::min(target, parameters.curvatureMaxSize);
        // Chosen when the diameter exceeds 1.5 times the target, with the target floored at 1e-6
        // so a zero target does not select everything.
        if (diameter(p) > 1.5 * std::max(target, 1e-6))
            ids.push_back(e->getId());
    }
}

void BrelmMeshGenerator::classifyElementsForRefinement(const BrelmMesh* mesh, const std::vector<int>& ids,
                                                      std::vector<int>& triangles, std::vector<int>& tetrahedra,
                                                      std::vector<int>& hexahedra)
{
    if (!mesh)
        return;
    for (int id : ids) {
        const BrelmMeshElement* e = mesh->getElement(id);
        if (!e)
            continue;
        // Types other than these three are dropped from every list.
        if (e->getType() == TRIANGLE)
            triangles.push_back(id);
        else if (e->getType() == TETRAHEDRON)
            tetrahedra.push_back(id);
        else if (e->getType() == HEXAHEDRON)
            hexahedra.push_back(id);
    }
}

bool BrelmMeshGenerator::performAdaptiveRefinement(BrelmMesh* mesh, const std::vector<int>& ids,
                                                   const BrelmMeshParameters& parameters)
{
    if (!mesh)
        return false;
    std::vector<int> triangles, tetrahedra, hexahedra;
    classifyElementsForRefinement(mesh, ids, triangles, tetrahedra, hexahedra);
    // Only the tetrahedron list is refined, and an empty one counts as success. Connectivity is
    // rebuilt afterwards in either case, since elements were removed and added.
    const bool ok = tetrahedra.empty() || refineTetrahedralElements(mesh, tetrahedra, parameters);
    mesh->buildConnectivity();
    return ok;
}

bool BrelmMeshGenerator::refineTetrahedralElements(BrelmMesh* mesh, const std::vector<int>& ids,
                                                   const BrelmMeshParameters&)
{
    // A null mesh reports success, unlike performAdaptiveRefinement.
    if (!mesh)
        return true;
    // Midpoints are shared by the tetrahedra split in this call; nodes and children join the
    // mesh after the last split.
    std::vector<BrelmMeshNode*> newNodes;
    // New nodes are not in the mesh yet, so this map lets find resolve a midpoint created earlier
    // in the same call.
    std::unordered_map<int, const BrelmMeshNode*> pending;
    std::vector<BrelmMeshElement*> newElements;
    std::vector<int> parents;
    std::set<int> seen;
    brelm_internal::RefinementNodes round;
    round.startRound(mesh);
    auto create = [&newNodes, &pending](const BrelmPoint3D& at) {
        auto* node = new BrelmMeshNode(at);
        newNodes.push_back(node);
        pending.emplace(node->getId(), node);
        return node->getId();
    };
    auto find = [&pending](int id) -> const BrelmMeshNode* {
        const auto it = pending.find(id);
        return it == pending.end() ? nullptr : it->second;
    };
    static const int kEdges[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
    for (int id : ids) {
        const BrelmMeshElement* e = mesh->getElement(id);
        // Non-tetrahedra, malformed elements and ids already split in this call are skipped.
        if (!e || e->getType() != TETRAHEDRON || e->getNodeCount() != 4 || !seen.insert(id).second)
            continue;
        const std::vector<int>& v = e->getNodeIds();
        BrelmPoint3D p[4];
        bool complete = true;
        // One missing corner skips the whole element before any midpoint is requested, so no
        // orphan nodes are made for it.
        for (std::size_t k = 0; k < 4 && complete; ++k) {
            const BrelmMeshNode* node = mesh->getNode(v[k]);
            complete = node != nullptr;
            if (complete)
                p[k] = node->getPosition();
        }
        if (!complete)
            continue;
        int m[6];
        for (int k = 0; k < 6; ++k) {
            const int a = kEdges[k][0], b = kEdges[k][1];
            // The midpoint position is passed along with both corner ids; create builds a new node
            // and find looks one up among those made in this call.
            m[k] = round.edgeNode(v[static_cast<std::size_t>(a)], v[static_cast<std::size_t>(b)],
                                  (p[a] + p[b]) * 0.5, create, find);
        }
        const int c[4] = {v[0], v[1], v[2], v[3]};
        for (const std::vector<int>& child : brelm_internal::tetrahedronChildren(c, m[0], m[1], m[2], m[3], m[4], m[5])) {
            auto* element = new BrelmMeshElement(TETRAHEDRON, child);
            // Children inherit the parent's material id.
            element->setMaterialId(e->getMaterialId());
            newElements.push_back(element);
        }
        parents.push_back(id);
    }
    // Parents leave the mesh before the new nodes and children are added; the pointers created
    // with new are passed to the mesh.
    mesh->removeElements(parents);
    for (BrelmMeshNode* node : newNodes)
        mesh->addNode(node);
    for (BrelmMeshElement* element : newElements)
        mesh->addElement(element);
    return true;
}

void BrelmMeshGenerator::performLocalLaplacianSmoothing(BrelmMesh* mesh, const std::vector<int>& ids, int iterations,
                                                       double factor)
{
    if (!mesh)
        return;
    const brelm_internal::VolumeBoundaryHold hold(*mesh);
    // The set removes duplicates of nodes shared by several elements and visits them in ascending
    // id order. Positions are set at once, so later nodes in the same pass see earlier moves.
    std::set<int> nodes;
    for (int id : ids)
        if (const BrelmMeshElement* e = mesh->getElement(id))
            nodes.insert(e->getNodeIds().begin(), e->getNodeIds().end());
    for (int pass = 0; pass < iterations; ++pass)
        for (int id : nodes) {
            BrelmMeshNode* node = mesh->getNode(id);
            // Boundary nodes never move.
            if (!node || node->isOnBoundary())
                continue;
            const std::vector<int> neighbours = mesh->getNodeNeighbors(id);
            double x = 0.0, y = 0.0, z = 0.0;
            int found = 0;
            for (int n : neighbours)
                if (const BrelmMeshNode* other = mesh->getNode(n)) {
                    const BrelmPoint3D q = other->getPosition();
                    x += q.getX();
                    y += q.getY();
                    z += q.getZ();
                    ++found;
                }
            if (found == 0)
                continue;
            const BrelmPoint3D p = node->getPosition();
            // Moves a fraction factor towards the neighbour mean. With factor 0.1, a node at
            // (0,0,0) whose neighbours average (1,0,0) goes to (0.1,0,0).
            const BrelmPoint3D to = p + (BrelmPoint3D(x / found, y / found, z / found) - p) * factor;
            // The move is refused when moveKeepsTetrahedraPositive rejects it, and the node keeps
            // its position.
            if (brelm_internal::moveKeepsTetrahedraPositive(*mesh, *node, mesh->getNodeElements(id), to))
                node->setPosition(to);
        }
}

void BrelmMeshGenerator::optimizeRefinedRegion(BrelmMesh* mesh, const std::vector<int>& ids,
                                               const BrelmMeshParameters&)
{
    // A fixed three passes at factor 0.1; the parameters play no part.
    performLocalLaplacianSmoothing(mesh, ids, 3, 0.1);
}

BrelmMeshGenerationResult BrelmMeshGenerator::refineAdaptively(BrelmMesh* mesh, const BrelmMeshParameters& parameters)
{
    BrelmMeshGenerationResult result;
    result.mesh = mesh;
    if (!mesh) {
        // Status 1 marks both invalid input and a failed iteration.
        result.status = 1;
        result.message = "Invalid mesh input for adaptive refinement";
        return result;
    }
    startTimer();
    reportProgress(0.0, "Starting adaptive refinement");
    const long long startCount = mesh->getElementCount();
    std::vector<int> ids;
    for (int k = 0; k < parameters.maxIterations; ++k) {
        ids.clear();
        identifyElementsForRefinement(mesh, parameters, ids);
        if (ids.empty())
            break;
        // One poor sliver would otherwise grow towards 8^iterations elements.
        std::set<int> split;
        for (int id : ids)
            if (const BrelmMeshElement* e = mesh->getElement(id))
                if (e->getType() == TETRAHEDRON && e->getNodeCount() == 4)
                    split.insert(id);
        // Each split replaces one element with eight, adding 7. With startCount 1000, the cap is
        // 64000: 63000 elements plus 150 splits give 64050, which stops the loop.
        if (mesh->getElementCount() + 7LL * static_cast<long long>(split.size()) > 64LL * startCount)
            break;
        // Iteration progress spans 0.2 up to just below 0.8.
        reportProgress(0.2 + 0.6 * k / parameters.maxIterations, "Adaptive refinement iteration " + std::to_string(k + 1));
        if (!performAdaptiveRefinement(mesh, ids, parameters)) {
            result.status = 1;
            result.message = "Adaptive refinement failed in iteration " + std::to_string(k + 1);
            result.elapsedSeconds = stopTimer();
            return result;
        }
        performLocalLaplacianSmoothing(mesh, ids, 3, 0.1);
        // Counts completed iterations.
        result.reservedCount = k + 1;
    }
    reportProgress(0.9, "Finalizing adaptive refinement");
    // Final smoothing and edge swapping run only when a positive quality target is set.
    if (parameters.qualityTarget > 0.0) {
        const brelm_internal::VolumeBoundaryHold hold(*mesh);
        laplacianSmoothing(mesh, 3);
        edgeSwapOptimization(mesh);
    }
    const BrelmMesh::MeshStatistics stats = mesh->getStatistics(static_cast<BrelmMeshQualityMetric>(parameters.qualityMetric));
    result.averageQuality = stats.averageQuality;
    result.minimumQuality = stats.minQuality;
    result.elapsedSeconds = stopTimer();
    reportProgress(1.0, "Adaptive refinement completed");
    // Status 3 when the worst element falls short of the target; otherwise the status keeps its
    // initial value.
    if (parameters.qualityTarget > result.minimumQuality) {
        result.status = 3;
        result.message = "Adaptive refinement completed but minimum quality not achieved";
    } else {
        result.message = "Adaptive refinement completed successfully";
    }
    return result;
}
