// Multigrid meshing of a solid: a coarse tetrahedral level at the largest element size, then
// levels that copy the previous one, subdivide its oversized or poor elements (one shared
// refinement round per level, so the level stays conforming where it is refined), smooth
// strongly varying neighbourhoods and run passes that grow with the level. The finest level
// is handed out.

#include "BrelmMeshGenerator.h"
#include "BrelmGeneratorElementOps.h"
#include "BrelmRefinementNodes.h"

#include "BrelmElementQuality.h"
#include "BrelmMesh.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshGeomSolidInterface.h"
#include "BrelmMeshNode.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

// Returns how many levels to build, at least 2: enough halvings of elementSize to span the box's
// largest side, plus one, capped at maxRefinementLevels. Example: largest side 10 and elementSize
// 0.5 give ceil(log2(20)) + 1 = 6; with maxRefinementLevels 4 the result is 4.
int BrelmMeshGenerator::calculateOptimalMeshLevels(BrelmMeshGeomSolidInterface* solid,
                                                   const BrelmMeshParameters& parameters)
{
    // Without a solid there is no extent to measure, so the minimum of a coarse level plus one
    // refinement is returned.
    if (!solid)
        return 2;
    BrelmPoint3D lo, hi;
    solid->getBoundingBox(lo, hi);
    const double extent =
        std::max({hi.getX() - lo.getX(), hi.getY() - lo.getY(), hi.getZ() - lo.getZ()});
    // A zero extent gives log2(0) = -infinity here; the finiteness check below turns that into 2.
    const double levels = std::ceil(std::log2(extent / parameters.elementSize)) + 1.0;
    const double capped = std::min(static_cast<double>(parameters.maxRefinementLevels), levels);
    // The cast happens only after the cap and the finiteness check, so an infinite or huge value
    // never reaches the int conversion.
    return std::max(static_cast<int>(std::isfinite(capped) ? capped : 2.0), 2);
}

// Meshes every face into target, stopping at the first face that fails, then builds the volume
// from those faces and optimises the result. On failure or exception it returns false and target
// may keep whatever was already added.
bool BrelmMeshGenerator::generateBaseMesh(BrelmMeshGeomSolidInterface* solid, BrelmMesh* target,
                                          const BrelmMeshParameters& parameters)
{
    if (!solid || !target)
        return false;
    try {
        for (int i = 0; i < solid->getFaceCount(); ++i)
            if (!generateFaceMesh(solid->getFace(i), target, parameters))
                return false;
        // The volume step gets the face mesh as a separate copy while it writes into target.
        BrelmMesh copy(*target);
        if (!generateVolumeMesh(solid, &copy, target, parameters))
            return false;
        target->optimizeMesh(static_cast<BrelmMeshQualityMetric>(parameters.qualityMetric), parameters.qualityTarget);
        return true;
    } catch (const std::exception& e) {
        reportProgress(0.0, std::string("Base mesh generation failed: ") + e.what());
        return false;
    }
}

// Replaces target's content with a deep copy of source: nodes are copied and given the ids addNode
// returns, and element corners and boundary entries are remapped through those new ids. Elements
// are rebuilt from type, corners and material only. Connectivity is not rebuilt here;
// refineMultiGridLevel rebuilds it after the subdivisions.
void BrelmMeshGenerator::copyMeshStructure(const BrelmMesh* source, BrelmMesh* target)
{
    if (!source || !target)
        return;
    target->clearElements();
    target->clearNodes();
    std::unordered_map<int, int> idOf;
    idOf.reserve(static_cast<std::size_t>(source->getNodeCount()));
    for (const BrelmMeshNode* node : source->getNodes())
        if (node)
            idOf[node->getId()] = target->addNode(new BrelmMeshNode(*node));
    for (const BrelmMeshElement* e : source->getElements()) {
        if (!e)
            continue;
        std::vector<int> ids;
        ids.reserve(e->getNodeIds().size());
        for (int id : e->getNodeIds()) {
            const auto it = idOf.find(id);
            // An id with no source node is kept as it stands, so it may name no node, or a
            // different one, in target.
            ids.push_back(it == idOf.end() ? id : it->second);
        }
        auto* copy = new BrelmMeshElement(e->getType(), ids);
        copy->setMaterialId(e->getMaterialId());
        target->addElement(copy);
    }
    for (int boundary : source->getAllBoundaryIds())
        for (int id : source->getBoundaryNodes(boundary)) {
            const auto it = idOf.find(id);
            target->addBoundaryNode(it == idOf.end() ? id : it->second, boundary);
        }
}

// Lists each element whose longest corner-to-corner distance exceeds 1.2 times targetSize, or
// whose quality is below 1.5 times qualityTarget. Example: targetSize 0.25 sets the size cut at
// 0.3, so an element with a 0.35 edge is listed. Corners missing from the mesh are left out of the
// size measure.
void BrelmMeshGenerator::identifyElementsForMultiGridRefinement(const BrelmMesh* mesh, double targetSize,
                                                               const BrelmMeshParameters& parameters,
                                                               std::vector<int>& ids)
{
    ids.clear();
    if (!mesh)
        return;
    const auto metric = static_cast<BrelmMeshQualityMetric>(parameters.qualityMetric);
    std::vector<BrelmPoint3D> scratch;
    for (const BrelmMeshElement* e : mesh->getElements()) {
        if (!e)
            continue;
        std::vector<BrelmPoint3D> p;
        for (int id : e->getNodeIds())
            if (const BrelmMeshNode* node = mesh->getNode(id))
                p.push_back(node->getPosition());
        double size = 0.0;
        for (std::size_t i = 0; i < p.size(); ++i)
            for (std::size_t j = i + 1; j < p.size(); ++j)
                size = std::max(size, p[i].distanceTo(p[j]));
        if (size > 1.2 * targetSize)
            ids.push_back(e->getId());
        // An element can qualify by both tests and be pushed twice; the sort and unique below
        // leave one sorted entry per id.
        if (brelm_internal::elementQuality(*mesh, *e, metric, scratch) < 1.5 * parameters.qualityTarget)
            ids.push_back(e->getId());
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

// Returns the coefficient of variation (population standard deviation over mean) of the distances
// to the neighbours found. Example: distances 1, 1 and 4 give mean 2, variance 2 and a result of
// about 0.71.
double BrelmMeshGenerator::calculateNeighborSizeVariation(const BrelmMeshNode* node, const std::vector<int>& neighbours,
                                                          const BrelmMesh* mesh)
{
    if (!node || !mesh || neighbours.empty())
        return 0.0;
    std::vector<double> d;
    for (int id : neighbours)
        if (const BrelmMeshNode* n = mesh->getNode(id))
            d.push_back(node->getPosition().distanceTo(n->getPosition()));
    if (d.empty())
        return 0.0;
    double mean = 0.0;
    for (double v : d)
        mean += v;
    mean /= static_cast<double>(d.size());
    // Written as a negated comparison so that a NaN mean also returns 0 rather than dividing.
    if (!(mean > 1e-12))
        return 0.0;
    double variance = 0.0;
    for (double v : d)
        variance += (v - mean) * (v - mean);
    variance /= static_cast<double>(d.size());
    return std::sqrt(variance) / mean;
}

// Inverse-distance weighted mean of the neighbour positions, so near neighbours pull harder.
// Example: neighbours at distances 1 and 4 get weights 1 and 0.25, giving 0.8 of the first
// position plus 0.2 of the second. A neighbour on top of the node gets weight 1 instead of
// dividing by zero.
BrelmPoint3D BrelmMeshGenerator::calculateWeightedAverage(const BrelmMeshNode* node, const std::vector<int>& neighbours,
                                                          const BrelmMesh* mesh)
{
    if (!node)
        return BrelmPoint3D();
    if (!mesh || neighbours.empty())
        return node->getPosition();
    double x = 0.0, y = 0.0, z = 0.0, weights = 0.0;
    for (int id : neighbours) {
        const BrelmMeshNode* n = mesh->getNode(id);
        if (!n)
            continue;
        const BrelmPoint3D q = n->getPosition();
        const double d = node->getPosition().distanceTo(q);
        const double w = d > 1e-12 ? 1.0 / d : 1.0;
        x += w * q.getX();
        y += w * q.getY();
        z += w * q.getZ();
        weights += w;
    }
    if (weights <= 1e-12)
        return node->getPosition();
    return BrelmPoint3D(x / weights, y / weights, z / weights);
}

// Moves only interior nodes whose neighbour distances vary strongly, each to the inverse-distance
// mean of its neighbours, and only when no tetrahedron goes non-positive.
void BrelmMeshGenerator::smoothMultiGridTransitions(BrelmMesh* mesh, const BrelmMeshParameters&)
{
    if (!mesh)
        return;
    const brelm_internal::VolumeBoundaryHold hold(*mesh);
    const std::vector<BrelmMeshNode*>& nodes = mesh->getNodes();
    std::vector<BrelmPoint3D> next(nodes.size());
    std::vector<char> moves(nodes.size(), 0);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const BrelmMeshNode* node = nodes[i];
        if (!node || node->isOnBoundary())
            continue;
        const std::vector<int> neighbours = mesh->getNodeNeighbors(node->getId());
        // The 2.0 threshold needs very uneven distances: nine neighbours at distance 0 and one at
        // 10 give mean 1 and deviation 3, a variation of 3, which qualifies.
        if (calculateNeighborSizeVariation(node, neighbours, mesh) > 2.0) {
            next[i] = calculateWeightedAverage(node, neighbours, mesh);
            moves[i] = 1;
        }
    }
    // Computed from the old positions, written in node order; a move that would turn a
    // tetrahedron non-positive, given the moves already written, is left out.
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (moves[i] && brelm_internal::moveKeepsTetrahedraPositive(*mesh, *nodes[i], mesh->getNodeElements(nodes[i]->getId()),
                                                                      next[i]))
            nodes[i]->setPosition(next[i]);
}

// Runs more passes as the level grows: level 1 only removes degenerate tetrahedra, level 2 adds
// edge swaps, level 3 and up add node movement. An exception is reported and swallowed, so the
// caller still goes on.
void BrelmMeshGenerator::optimizeMultiGridLevel(BrelmMesh* mesh, int level, const BrelmMeshParameters& parameters)
{
    if (!mesh)
        return;
    try {
        const brelm_internal::VolumeBoundaryHold hold(*mesh);
        if (level > 1)
            edgeSwapOptimization(mesh);
        if (level > 2)
            nodeMovementOptimization(mesh);
        removeDegenerateTetrahedra(mesh);
        // The level count is capped at maxRefinementLevels, so this full optimisation only runs
        // when the computed count reached that cap and this is the last level.
        if (level == parameters.maxRefinementLevels - 1)
            mesh->optimizeMesh(static_cast<BrelmMeshQualityMetric>(parameters.qualityMetric), parameters.qualityTarget);
    } catch (const std::exception& e) {
        reportProgress(0.0, std::string("Multi-grid level optimization failed: ") + e.what());
    }
}

// Does nothing; the levels are left as refined.
void BrelmMeshGenerator::optimizeMultiGridHierarchy(std::vector<BrelmMesh*>&, const BrelmMeshParameters&) {}

// Builds finer as a copy of coarser with the listed elements subdivided in one refinement round,
// then rebuilds connectivity, smooths and optimises it. The target size halves per level:
// elementSize 1 gives 0.5 at level 1 and 0.25 at level 2.
bool BrelmMeshGenerator::refineMultiGridLevel(const BrelmMesh* coarser, BrelmMesh* finer, int level,
                                              const BrelmMeshParameters& parameters)
{
    if (!coarser || !finer)
        return false;
    std::vector<int> removals;
    try {
        const double target = parameters.elementSize / std::pow(2.0, level);
        copyMeshStructure(coarser, finer);
        std::vector<int> ids;
        identifyElementsForMultiGridRefinement(finer, target, parameters, ids);
        // The ids are collected before the round starts, so elements created by this level's
        // subdivisions are not examined again within it.
        refinementRound(finer).startRound(finer);
        // Parents leave in one batch after the level's subdivisions.
        m_deferredRemovals = &removals;
        bool ok = true;
        for (int id : ids)
            if (!refineElementMultiGrid(finer, id, level, parameters)) {
                ok = false;
                break;
            }
        // removals is a local vector, so the member pointer is cleared before it goes out of
        // scope. The parents collected so far are removed even when a subdivision fails.
        m_deferredRemovals = nullptr;
        finer->removeElements(removals);
        if (!ok)
            return false;
        // Connectivity is rebuilt after the parents leave, since the smoothing that follows reads
        // node neighbours and node elements.
        finer->buildConnectivity();
        smoothMultiGridTransitions(finer, parameters);
        optimizeMultiGridLevel(finer, level, parameters);
        return true;
    } catch (const std::exception& e) {
        // Cleared here too so an exception does not leave the member pointing at the dead local
        // vector.
        m_deferredRemovals = nullptr;
        reportProgress(0.0, std::string("Multi-grid refinement failed: ") + e.what());
        return false;
    }
}

// Builds the coarse level at maxElementSize, refines level by level, and hands out only the finest
// mesh when it validates. Status 0 is success, 1 is a bad solid or an exception, 3 is a failed
// validation.
BrelmMeshGenerationResult BrelmMeshGenerator::generateMultiGridMesh(BrelmMeshGeomSolidInterface* solid,
                                                                    const BrelmMeshParameters& parameters)
{
    BrelmMeshGenerationResult result;
    if (!solid) {
        result.status = 1;
        result.message = "Invalid solid geometry";
        return result;
    }
    startTimer();
    // Every level is owned here; only the finest is released to the result, and the rest are freed
    // by the clear below.
    std::vector<std::unique_ptr<BrelmMesh>> levels;
    try {
        BrelmMeshParameters coarse = parameters;
        coarse.elementSize = parameters.maxElementSize;
        coarse.surfaceAlgorithm = 1;
        auto base = std::make_unique<BrelmMesh>();
        if (!generateBaseMesh(solid, base.get(), coarse))
            throw std::runtime_error("Coarse mesh generation failed");
        reportProgress(0.2, "Coarse mesh generation completed");
        levels.push_back(std::move(base));
        const int count = calculateOptimalMeshLevels(solid, parameters);
        for (int i = 1; i < count; ++i) {
            auto finer = std::make_unique<BrelmMesh>();
            if (!refineMultiGridLevel(levels.back().get(), finer.get(), i, parameters))
                throw std::runtime_error("Multi-grid refinement failed at level " + std::to_string(i));
            levels.push_back(std::move(finer));
            // count is at least 2, so the divisor is never zero; with count 4, levels 1, 2 and 3
            // report 0.4, 0.6 and 0.8.
            reportProgress(0.2 + 0.6 * i / (count - 1), "Multi-grid level " + std::to_string(i) + " completed");
        }
        std::vector<BrelmMesh*> hierarchy;
        for (const auto& level : levels)
            hierarchy.push_back(level.get());
        optimizeMultiGridHierarchy(hierarchy, parameters);
        BrelmMesh* finest = levels.back().get();
        if (finest->validateMesh()) {
            result.status = 0;
            result.elapsedSeconds = stopTimer();
            // Statistics are taken with ASPECT_RATIO whatever qualityMetric the parameters name.
            const BrelmMesh::MeshStatistics stats = finest->getStatistics(ASPECT_RATIO);
            result.averageQuality = stats.averageQuality;
            result.minimumQuality = stats.minQuality;
            result.mesh = levels.back().release();
        } else {
            result.status = 3;
            result.message = "Multi-grid mesh quality validation failed";
        }
        levels.clear();
        reportProgress(1.0, "Multi-grid mesh generation completed");
        return result;
    } catch (const std::exception& e) {
        result.status = 1;
        result.message = std::string("Multi-grid generation failed: ") + e.what();
        result.elapsedSeconds = stopTimer();
        result.mesh = nullptr;
        return result;
    }
}
