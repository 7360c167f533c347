// Fixed-layout meshes and their measures.

#include "BrelmFixedStructureOctreeOptimizer.h"

#include "BrelmLatticeHexahedra.h"
#include "BrelmMesh.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>

using namespace brelm_adaptation;

namespace {

// One full turn in radians; the cylinder generator divides it by the angular division count to
// space the nodes of each ring evenly.
const double kTwoPi = 6.283185307179586;

double wholeMillisecondsSince(std::chrono::steady_clock::time_point start)
{
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
    return static_cast<double>(ns / 1000000);
}

} // namespace

BrelmFixedStructureOctreeOptimizer::BrelmFixedStructureOctreeOptimizer() = default;
BrelmFixedStructureOctreeOptimizer::~BrelmFixedStructureOctreeOptimizer() = default;

// A unique_ptr cannot be copied, so the tree is deep-copied through cloneTree while every other
// member is copied as is; the progress callback is a plain function pointer, so both objects call
// the same function.
BrelmFixedStructureOctreeOptimizer::BrelmFixedStructureOctreeOptimizer(const BrelmFixedStructureOctreeOptimizer& other)
    : m_defaultParameters(other.m_defaultParameters),
      m_progressCallback(other.m_progressCallback),
      m_statistics(other.m_statistics),
      m_cacheEnabled(other.m_cacheEnabled),
      m_cacheCapacity(other.m_cacheCapacity),
      m_useCompression(other.m_useCompression),
      m_useParallelTraversal(other.m_useParallelTraversal),
      m_patternLibrary(other.m_patternLibrary),
      m_cells(other.m_cells),
      m_root(cloneTree(other.m_root.get()))
{
}

// Builds a complete copy first, so if cloning the tree throws, *this is left unchanged; only then
// are the members taken over, with the containers and tree moved out of the temporary rather than
// copied a second time.
BrelmFixedStructureOctreeOptimizer& BrelmFixedStructureOctreeOptimizer::operator=(
    const BrelmFixedStructureOctreeOptimizer& other)
{
    if (this != &other) {
        BrelmFixedStructureOctreeOptimizer copy(other);
        m_defaultParameters = copy.m_defaultParameters;
        m_progressCallback = copy.m_progressCallback;
        m_statistics = copy.m_statistics;
        m_cacheEnabled = copy.m_cacheEnabled;
        m_cacheCapacity = copy.m_cacheCapacity;
        m_useCompression = copy.m_useCompression;
        m_useParallelTraversal = copy.m_useParallelTraversal;
        m_patternLibrary = std::move(copy.m_patternLibrary);
        m_cells = std::move(copy.m_cells);
        m_root = std::move(copy.m_root);
    }
    return *this;
}

// Recursive pre-order copy that keeps the children in order; a null node gives null, and the
// recursion goes as deep as the tree.
std::unique_ptr<BrelmFixedStructureOctreeOptimizer::TreeNode> BrelmFixedStructureOctreeOptimizer::cloneTree(
    const TreeNode* node)
{
    if (!node)
        return nullptr;
    auto copy = std::make_unique<TreeNode>();
    copy->minimum = node->minimum;
    copy->maximum = node->maximum;
    copy->depth = node->depth;
    copy->leaf = node->leaf;
    copy->elementIds = node->elementIds;
    for (const auto& child : node->children)
        copy->children.push_back(cloneTree(child.get()));
    return copy;
}

// Does nothing when no callback has been set, so generation runs the same with or without a
// listener.
void BrelmFixedStructureOctreeOptimizer::report(double progress, const std::string& message) const
{
    if (m_progressCallback)
        m_progressCallback(progress, message);
}

// Dispatches on structureType and then updates the running statistics. For layered meshes,
// divisionsZ + 1 heights are spaced evenly from 0 to the box depth: a depth of 10 with divisionsZ
// 4 gives 0, 2.5, 5, 7.5, 10. A cylinder takes half the smaller of width and height as its radius,
// the depth as its height, divisionsX as its angular count and divisionsZ as its axial count.
BrelmFixedStructureResult BrelmFixedStructureOctreeOptimizer::generateFixedStructureMesh(
    const BrelmBoundingBox& box, const BrelmFixedStructureParameters& params)
{
    const auto start = std::chrono::steady_clock::now();
    BrelmFixedStructureResult result;
    try {
        report(0.0, "Initializing fixed structure generation");
        if (params.structureType == 2) {
            std::vector<double> heights;
            const double step = box.getDepth() / params.divisionsZ;
            for (std::int32_t i = 0; i <= params.divisionsZ; ++i)
                heights.push_back(i * step);
            result = generateLayeredStructure(box, heights, params);
        } else if (params.structureType == 3) {
            result = generateCylindricalStructure(box.getCenter(), BrelmVector3D(0.0, 0.0, 1.0),
                                                  0.5 * std::min(box.getWidth(), box.getHeight()), box.getDepth(),
                                                  params.divisionsX, params.divisionsZ, params);
        } else {
            result = generateUniformGrid(box, params.divisionsX, params.divisionsY, params.divisionsZ, params);
        }
        if (result.success && result.mesh) {
            report(0.8, "Applying post-processing optimizations");
            // detectSymmetryAxes returns three axes for any non-null mesh, so with the flag on,
            // every successful mesh gets the 0.1 bonus: a uniform grid's 0.95 regularity becomes
            // 1.05.
            if (params.enableSymmetryOptimization && !detectSymmetryAxes(result.mesh).empty()) {
                result.structureRegularity += 0.1;
                result.compressionRatio += 0.1;
            }
        }
        result.generationTimeMs = wholeMillisecondsSince(start);
        // Averages are kept as sums here and divided in getOptimizationStatistics. The exception
        // path below counts a failure but adds neither a generation nor any time.
        ++m_statistics.totalGenerations;
        m_statistics.totalTimeMs += result.generationTimeMs;
        if (result.success) {
            ++m_statistics.successfulGenerations;
            m_statistics.averageRegularity += result.structureRegularity;
            m_statistics.averageCompressionRatio += result.compressionRatio;
        } else {
            ++m_statistics.failedGenerations;
        }
        report(1.0, "Fixed structure generation completed");
    } catch (const std::exception& e) {
        result.success = false;
        result.message = std::string("Exception in fixed structure generation: ") + e.what();
        ++m_statistics.failedGenerations;
    }
    return result;
}

// Regularity and compression are fixed values, not measured. Pattern recognition uses the same
// 0.95 as its threshold, so it reports a pattern only if the measured first-edge regularity is at
// least that high.
BrelmFixedStructureResult BrelmFixedStructureOctreeOptimizer::generateUniformGrid(
    const BrelmBoundingBox& box, std::int32_t nx, std::int32_t ny, std::int32_t nz,
    const BrelmFixedStructureParameters& params)
{
    BrelmFixedStructureResult result;
    try {
        result.mesh = generateUniformGridMesh(box, nx, ny, nz);
        if (!result.mesh) {
            result.success = false;
            result.message = "Failed to generate uniform grid mesh";
            return result;
        }
        result.success = true;
        result.initialElementCount = result.finalElementCount = result.mesh->getElementCount();
        result.structureRegularity = 0.95;
        result.compressionRatio = 0.3;
        calculateQualityMetrics(result);
        if (params.enablePatternRecognition)
            result.patternsRecognized = static_cast<std::int32_t>(recognizeStructurePatterns(result.mesh, 0.95).size());
        result.message = "Uniform grid generated successfully";
    } catch (const std::exception& e) {
        result.success = false;
        result.message = std::string("Exception in uniform grid generation: ") + e.what();
    }
    return result;
}

// Returns null unless every count is at least 1, which also keeps the spacing divisions finite.
// Node ids are stored with i varying fastest, then j, then k, so with nx = ny = nz = 2 there are
// 27 nodes and the node at i=1, j=2, k=1 sits at 1 + 3*(2 + 3*1) = 16. addLatticeHexahedra
// receives the ids in that order. The unique_ptr frees a partly built mesh if anything throws, and
// ownership passes to the caller only on return.
BrelmMesh* BrelmFixedStructureOctreeOptimizer::generateUniformGridMesh(const BrelmBoundingBox& box, std::int32_t nx,
                                                                       std::int32_t ny, std::int32_t nz)
{
    if (nx < 1 || ny < 1 || nz < 1)
        return nullptr;
    auto mesh = std::make_unique<BrelmMesh>();
    const double dx = box.getWidth() / nx, dy = box.getHeight() / ny, dz = box.getDepth() / nz;
    const BrelmPoint3D origin = box.getMinPoint();
    std::vector<int> ids;
    ids.reserve(static_cast<size_t>(nx + 1) * (ny + 1) * (nz + 1));
    for (std::int32_t k = 0; k <= nz; ++k)
        for (std::int32_t j = 0; j <= ny; ++j)
            for (std::int32_t i = 0; i <= nx; ++i)
                ids.push_back(mesh->addNode(
                    new BrelmMeshNode(origin.getX() + i * dx, origin.getY() + j * dy, origin.getZ() + k * dz)));
    addLatticeHexahedra(*mesh, ids, nx, ny, nz);
    return mesh.release();
}

BrelmFixedStructureResult BrelmFixedStructureOctreeOptimizer::generateLayeredStructure(
    const BrelmBoundingBox& box, const std::vector<double>& layerHeights, const BrelmFixedStructureParameters&)
{
    BrelmFixedStructureResult result;
    try {
        result.mesh = generateLayeredMesh(box, layerHeights);
        if (!result.mesh) {
            result.success = false;
            result.message = "Failed to generate layered mesh";
            return result;
        }
        result.success = true;
        result.initialElementCount = result.finalElementCount = result.mesh->getElementCount();
        result.structureRegularity = 0.8;
        result.compressionRatio = 0.2;
        calculateQualityMetrics(result);
        result.message = "Layered structure generated successfully";
    } catch (const std::exception& e) {
        result.success = false;
        result.message = std::string("Exception in layered structure generation: ") + e.what();
    }
    return result;
}

// Heights are offsets from the box's minimum z, not absolute coordinates, and at least two are
// needed to form one layer of cells. Each level has 5 x 5 nodes indexed i + 5j.
BrelmMesh* BrelmFixedStructureOctreeOptimizer::generateLayeredMesh(const BrelmBoundingBox& box,
                                                                   const std::vector<double>& layerHeights)
{
    if (layerHeights.size() < 2)
        return nullptr;
    auto mesh = std::make_unique<BrelmMesh>();
    // Every layer has 4 x 4 cells, whatever the divisions.
    std::vector<std::vector<int>> layers;
    for (double h : layerHeights) {
        std::vector<int> layer;
        const double z = box.getMinZ() + h;
        for (int j = 0; j <= 4; ++j)
            for (int i = 0; i <= 4; ++i)
                layer.push_back(mesh->addNode(new BrelmMeshNode(box.getMinX() + i * box.getWidth() * 0.25,
                                                                box.getMinY() + j * box.getHeight() * 0.25, z)));
        layers.push_back(std::move(layer));
    }
    for (size_t l = 0; l + 1 < layers.size(); ++l) {
        const std::vector<int>& lo = layers[l];
        const std::vector<int>& hi = layers[l + 1];
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i) {
                // b is the cell's lower-left corner; b+1 is the next node in x, b+6 the next in x
                // and y, and b+5 the next in y, giving the same corner order on both levels. For
                // i=3, j=2, b=13 and the bottom face is 13, 14, 19, 18. Five heights produce 4
                // layers of 16, so 64 hexahedra.
                const size_t b = static_cast<size_t>(i + 5 * j);
                mesh->addElement(new BrelmMeshElement(
                    HEXAHEDRON, {lo[b], lo[b + 1], lo[b + 6], lo[b + 5], hi[b], hi[b + 1], hi[b + 6], hi[b + 5]}));
            }
    }
    return mesh.release();
}

BrelmFixedStructureResult BrelmFixedStructureOctreeOptimizer::generateCylindricalStructure(
    const BrelmPoint3D& center, const BrelmVector3D&, double radius, double height, std::int32_t na, std::int32_t nh,
    const BrelmFixedStructureParameters&)
{
    BrelmFixedStructureResult result;
    try {
        auto mesh = std::make_unique<BrelmMesh>();
        // Each ring holds na + 1 nodes, and j = na lands on the same position as j = 0, so the
        // seam has two coincident rows of nodes that share no element. With na = 8 and nh = 2 that
        // makes 27 nodes and 2*8*2 = 32 triangles.
        const double dTheta = kTwoPi / na, dz = height / nh;
        std::vector<int> ids;
        for (std::int32_t k = 0; k <= nh; ++k)
            for (std::int32_t j = 0; j <= na; ++j)
                ids.push_back(mesh->addNode(new BrelmMeshNode(center.getX() + radius * std::cos(j * dTheta),
                                                              center.getY() + radius * std::sin(j * dTheta),
                                                              center.getZ() + k * dz)));
        // Every node lies on the lateral surface: each cell is two triangles split along a to b+1.
        for (std::int32_t k = 0; k < nh; ++k)
            for (std::int32_t j = 0; j < na; ++j) {
                // a and b are the same angular position on ring k and ring k+1; the stride is na +
                // 1 because of the duplicated seam node.
                const size_t a = static_cast<size_t>(na + 1) * k + j;
                const size_t b = static_cast<size_t>(na + 1) * (k + 1) + j;
                mesh->addElement(new BrelmMeshElement(TRIANGLE, {ids[a], ids[a + 1], ids[b + 1]}));
                mesh->addElement(new BrelmMeshElement(TRIANGLE, {ids[a], ids[b + 1], ids[b]}));
            }
        result.mesh = mesh.release();
        result.success = true;
        result.initialElementCount = result.finalElementCount = result.mesh->getElementCount();
        result.structureRegularity = 0.7;
        result.compressionRatio = 0.3;
        calculateQualityMetrics(result);
        result.message = "Cylindrical structure generated successfully";
    } catch (const std::exception& e) {
        result.success = false;
        result.message = std::string("Exception in cylindrical structure generation: ") + e.what();
    }
    return result;
}

// result.mesh is the caller's pointer itself, not a copy, so the result and the caller refer to
// one mesh and it must be freed only once. The element counts and quality fields stay 0.
BrelmFixedStructureResult BrelmFixedStructureOctreeOptimizer::optimizeWithSymmetry(
    BrelmMesh* mesh, const std::vector<BrelmVector3D>& axes, const BrelmFixedStructureParameters&)
{
    BrelmFixedStructureResult result;
    result.success = true;
    result.mesh = mesh;
    result.structureRegularity = 0.2;
    result.compressionRatio = 0.1;
    result.symmetryAxesFound = static_cast<std::int32_t>(axes.size());
    result.message = "Symmetry optimization completed";
    return result;
}

// Leaves the quality fields at 0 for a null or empty mesh. Because lo starts at 1 and hi at 0, the
// first element sets both. With calculateElementQuality returning 0.8 for every element, all three
// results come out as 0.8.
void BrelmFixedStructureOctreeOptimizer::calculateQualityMetrics(BrelmFixedStructureResult& result)
{
    if (!result.mesh || result.mesh->getElementCount() == 0)
        return;
    double sum = 0.0, lo = 1.0, hi = 0.0;
    int count = 0;
    for (const BrelmMeshElement* e : result.mesh->getElements()) {
        const double q = calculateElementQuality(e);
        sum += q;
        lo = std::min(lo, q);
        hi = std::max(hi, q);
        ++count;
    }
    result.averageQuality = sum / count;
    result.minQuality = lo;
    result.maxQuality = hi;
}

// Takes the distance between the element's first two nodes, found by a linear scan of the given
// list by id, not by position. It returns 0 if the element has fewer than two nodes or either node
// is not in the list.
double BrelmFixedStructureOctreeOptimizer::calculateElementSize(const BrelmMeshElement* element,
                                                                const std::vector<BrelmMeshNode*>& nodes) const
{
    if (!element || nodes.empty() || element->getNodeIds().size() < 2)
        return 0.0;
    const int first = element->getNodeIds()[0], second = element->getNodeIds()[1];
    const BrelmMeshNode* a = nullptr;
    const BrelmMeshNode* b = nullptr;
    for (const BrelmMeshNode* n : nodes) {
        if (!n)
            continue;
        if (!a && n->getId() == first)
            a = n;
        if (!b && n->getId() == second)
            b = n;
        if (a && b)
            break;
    }
    if (!a || !b)
        return 0.0;
    return a->getPosition().distanceTo(b->getPosition());
}

// The result is 1 minus the coefficient of variation (population standard deviation over the
// mean), clamped at 0. For edge lengths 1 and 3 the mean is 2, the variance ((1)^2 + (1)^2)/2 = 1
// and the deviation 1, giving 1 - 0.5 = 0.5. Equal lengths give 1. Zero-length edges are dropped
// and never count toward the spread.
double BrelmFixedStructureOctreeOptimizer::calculateStructureRegularityMetric(const BrelmMesh* mesh) const
{
    if (!mesh || mesh->getElementCount() == 0 || mesh->getNodeCount() == 0)
        return 0.0;
    // The first edge of each element, its two nodes found by id.
    std::vector<double> sizes;
    for (const BrelmMeshElement* e : mesh->getElements()) {
        if (!e || e->getNodeIds().size() < 2)
            continue;
        const BrelmMeshNode* a = mesh->getNode(e->getNodeIds()[0]);
        const BrelmMeshNode* b = mesh->getNode(e->getNodeIds()[1]);
        if (!a || !b)
            continue;
        const double size = a->getPosition().distanceTo(b->getPosition());
        if (size > 0.0)
            sizes.push_back(size);
    }
    if (sizes.empty())
        return 0.0;
    double mean = 0.0;
    for (double s : sizes)
        mean += s;
    mean /= static_cast<double>(sizes.size());
    double variance = 0.0;
    for (double s : sizes)
        variance += (s - mean) * (s - mean);
    variance /= static_cast<double>(sizes.size());
    const double variation = mean <= 0.0 ? 1.0 : std::sqrt(variance) / mean;
    return std::max(0.0, 1.0 - variation);
}

// Yields at most one pattern, and only for a mesh with at least 4 elements and 8 nodes whose
// regularity meets the threshold. The repeat vector is the offset from the first to the second
// stored node. The repeat count is the truncated cube root of the element count, so 100 elements
// gives 4.
std::vector<BrelmStructurePattern> BrelmFixedStructureOctreeOptimizer::recognizeStructurePatterns(const BrelmMesh* mesh,
                                                                                                  double threshold) const
{
    std::vector<BrelmStructurePattern> patterns;
    if (!mesh || mesh->getElementCount() < 4 || mesh->getNodeCount() < 8)
        return patterns;
    const double regularity = calculateStructureRegularityMetric(mesh);
    if (regularity < threshold)
        return patterns;
    BrelmStructurePattern pattern;
    pattern.patternId = 0;
    pattern.patternType = 0;
    const std::vector<BrelmMeshNode*>& nodes = mesh->getNodes();
    if (nodes[0] && nodes[1])
        pattern.repeatVector = nodes[1]->getPosition() - nodes[0]->getPosition();
    pattern.repeatCount = static_cast<std::int32_t>(std::cbrt(static_cast<double>(mesh->getElementCount())));
    pattern.regularity = regularity;
    patterns.push_back(pattern);
    return patterns;
}

// Does not look at the geometry: any non-null mesh gets the three coordinate axes, and a null mesh
// gets none.
std::vector<BrelmVector3D> BrelmFixedStructureOctreeOptimizer::detectSymmetryAxes(const BrelmMesh* mesh) const
{
    if (!mesh)
        return {};
    return {BrelmVector3D(1, 0, 0), BrelmVector3D(0, 1, 0), BrelmVector3D(0, 0, 1)};
}

// Divides a copy, so the stored running sums are never changed and repeated calls do not compound.
// For example, regularities 0.95, 0.8 and 1.05 over three successes sum to 2.8 and report about
// 0.933. Time is averaged over all counted generations, regularity and compression only over
// successes.
BrelmFixedStructureOctreeOptimizer::OptimizationStatistics
BrelmFixedStructureOctreeOptimizer::getOptimizationStatistics() const
{
    OptimizationStatistics s = m_statistics;
    if (s.totalGenerations > 0)
        s.averageTimeMs = s.totalTimeMs / s.totalGenerations;
    if (s.successfulGenerations >= 1) {
        s.averageRegularity /= s.successfulGenerations;
        s.averageCompressionRatio /= s.successfulGenerations;
    }
    return s;
}
