// Node relaxation of a mesh in place, Jacobi style: every sweep computes each node's next
// position from one snapshot, over worker threads that write only their own entries, then
// writes all positions back. Laplacian smoothing takes an inverse-distance-weighted step
// that must improve the node's patch quality; the quality-oriented pass steps towards the
// neighbours' centroid by a factor set by the patch quality; the centroidal pass takes one
// tenth of that step. A move that would turn one of the node's positive tetrahedra
// non-positive is refused.

#include "BrelmMeshGenerator.h"
#include "BrelmGeneratorElementOps.h"
#include "BrelmGeneratorParallel.h"

#include "BrelmMesh.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshNode.h"
#include "BrelmMeshUtils.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

namespace brelm_internal {

void runParallel(std::size_t count, int workers, const std::function<void(std::size_t, int)>& task)
{
    if (workers < 2 || count < 2) {
        for (std::size_t i = 0; i < count; ++i)
            task(i, 0);
        return;
    }
    const std::size_t chunk = (count + static_cast<std::size_t>(workers) - 1) / static_cast<std::size_t>(workers);
    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(workers));
    auto runChunk = [&task, count, chunk](int worker) {
        const std::size_t begin = static_cast<std::size_t>(worker) * chunk;
        const std::size_t end = std::min(count, begin + chunk);
        for (std::size_t i = begin; i < end; ++i)
            task(i, worker);
    };
    for (int w = 0; w < workers; ++w) {
        if (static_cast<std::size_t>(w) * chunk >= count)
            break;
        try {
            threads.emplace_back(runChunk, w);
        } catch (const std::system_error&) {
            runChunk(w);
        }
    }
    for (std::thread& t : threads)
        t.join();
}

} // namespace brelm_internal

namespace {

// Marks of nodes that smoothing must leave where they are.
constexpr std::uint64_t kPinnedMarks = 2u | 128u | 256u;

double signedTetVolume(const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c, const BrelmPoint3D& d)
{
    const BrelmVector3D ab(a, b), ac(a, c), ad(a, d);
    return ab.cross(ac).dot(ad) / 6.0;
}

struct SmoothingState {
    std::vector<BrelmMeshNode*> nodes;
    std::vector<BrelmPoint3D> current;
    std::vector<BrelmPoint3D> next;
    std::vector<std::vector<int>> neighbours;
    std::vector<std::vector<int>> elements;
    std::unordered_map<int, std::size_t> indexOfNode;
    std::unordered_map<int, const BrelmMeshElement*> elementById;
    std::vector<long long> moves;
};

// Position of a node of an element, the node at `index` standing at `moved`.
bool cornerPositions(const SmoothingState& s, const BrelmMeshElement& element, std::size_t index,
                     const BrelmPoint3D& moved, BrelmPoint3D* out)
{
    const std::vector<int>& ids = element.getNodeIds();
    for (std::size_t k = 0; k < ids.size(); ++k) {
        const auto it = s.indexOfNode.find(ids[k]);
        if (it == s.indexOfNode.end() || it->second >= s.current.size())
            return false;
        out[k] = it->second == index ? moved : s.current[it->second];
    }
    return true;
}

bool isMeasured(const BrelmMeshElement& e)
{
    return (e.getType() == TRIANGLE && e.getNodeCount() == 3) || (e.getType() == TETRAHEDRON && e.getNodeCount() == 4);
}

double patchQuality(const SmoothingState& s, std::size_t index, const BrelmPoint3D& at,
                    BrelmMeshQualityMetric metric = ASPECT_RATIO)
{
    double sum = 0.0;
    int count = 0;
    for (int id : s.elements[index]) {
        const auto it = s.elementById.find(id);
        if (it == s.elementById.end() || !isMeasured(*it->second))
            continue;
        BrelmPoint3D p[4];
        if (!cornerPositions(s, *it->second, index, at, p))
            continue;
        const double q = it->second->getType() == TRIANGLE
                             ? BrelmMeshUtils::calculateTriangleQuality(p[0], p[1], p[2], metric)
                             : BrelmMeshUtils::calculateTetrahedronQuality(p[0], p[1], p[2], p[3], metric);
        if (q > 0.0) {
            sum += q;
            ++count;
        }
    }
    return count > 0 ? sum / count : 0.0;
}

// Snapshot of the mesh's nodes, their neighbours and their elements, gathered once per pass.
void buildState(const BrelmMesh& mesh, SmoothingState& s)
{
    s.nodes = mesh.getNodes();
    const std::size_t n = s.nodes.size();
    s.current.resize(n);
    s.next.resize(n);
    s.neighbours.resize(n);
    s.elements.resize(n);
    s.indexOfNode.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (!s.nodes[i])
            continue;
        s.current[i] = s.nodes[i]->getPosition();
        s.next[i] = s.current[i];
        s.indexOfNode.emplace(s.nodes[i]->getId(), i);
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (!s.nodes[i])
            continue;
        s.neighbours[i] = mesh.getNodeNeighbors(s.nodes[i]->getId());
        s.elements[i] = mesh.getNodeElements(s.nodes[i]->getId());
    }
    s.elementById.reserve(mesh.getElements().size());
    for (const BrelmMeshElement* e : mesh.getElements())
        if (e)
            s.elementById.emplace(e->getId(), e);
}

// False when moving node i to `moved` would turn one of its positive tetrahedra
// non-positive.
bool keepsTetrahedraPositive(const SmoothingState& s, std::size_t i, const BrelmPoint3D& moved)
{
    for (int id : s.elements[i]) {
        const auto it = s.elementById.find(id);
        if (it == s.elementById.end() || it->second->getType() != TETRAHEDRON || it->second->getNodeCount() != 4)
            continue;
        BrelmPoint3D after[4], before[4];
        if (!cornerPositions(s, *it->second, i, moved, after) || !cornerPositions(s, *it->second, i, s.current[i], before))
            continue;
        if (signedTetVolume(before[0], before[1], before[2], before[3]) > 0.0 &&
            !(signedTetVolume(after[0], after[1], after[2], after[3]) > 0.0))
            return false;
    }
    return true;
}

// Smallest shape (brelm_internal::tetrahedronShape) of the node's tetrahedra, the node at
// index i standing at `at`; 1, the regular shape, when it has none.
double worstPatchShape(const SmoothingState& s, std::size_t i, const BrelmPoint3D& at)
{
    double worst = 1.0;
    for (int id : s.elements[i]) {
        const auto it = s.elementById.find(id);
        if (it == s.elementById.end() || it->second->getType() != TETRAHEDRON || it->second->getNodeCount() != 4)
            continue;
        BrelmPoint3D p[4];
        if (cornerPositions(s, *it->second, i, at, p))
            worst = std::min(worst, brelm_internal::tetrahedronShape(p[0], p[1], p[2], p[3]));
    }
    return worst;
}

// A move kept because the patch's mean quality rises must not fold one of its
// tetrahedra towards flat (brelm_internal::staysClearOfFlat).
bool staysClearOfFlat(const SmoothingState& s, std::size_t i, const BrelmPoint3D& moved)
{
    return brelm_internal::staysClearOfFlat(worstPatchShape(s, i, s.current[i]), worstPatchShape(s, i, moved));
}

// Mean of the snapshot positions of the node's known neighbours; its own when none is known.
BrelmPoint3D neighbourCentroid(const SmoothingState& s, std::size_t i)
{
    double x = 0.0, y = 0.0, z = 0.0;
    int count = 0;
    for (int id : s.neighbours[i]) {
        const auto it = s.indexOfNode.find(id);
        if (it == s.indexOfNode.end())
            continue;
        const BrelmPoint3D& q = s.current[it->second];
        x += q.getX();
        y += q.getY();
        z += q.getZ();
        ++count;
    }
    return count > 0 ? BrelmPoint3D(x / count, y / count, z / count) : s.current[i];
}

// Workers of a pass: one per 64 nodes at most, capped by the configured count (the
// hardware's when below 1); one while parallelism is off.
int workerCount(bool parallel, int configured, std::size_t nodes)
{
    if (!parallel || nodes < 64)
        return 1;
    int limit = configured;
    if (limit < 1)
        limit = static_cast<int>(std::thread::hardware_concurrency());
    return std::min(std::max(static_cast<int>((nodes + 63) / 64), 1), std::max(limit, 1));
}

// Writes the sweep's positions back and makes them the next snapshot.
void writeBack(SmoothingState& s)
{
    for (std::size_t i = 0; i < s.nodes.size(); ++i) {
        if (!s.nodes[i])
            continue;
        s.nodes[i]->setPosition(s.next[i]);
        s.current[i] = s.next[i];
    }
}

long long movedNodes(const SmoothingState& s)
{
    long long moved = 0;
    for (long long m : s.moves)
        moved += m;
    return moved;
}

void smoothNode(SmoothingState& s, std::size_t i, int worker)
{
    BrelmMeshNode* node = s.nodes[i];
    if (!node)
        return;
    s.next[i] = s.current[i];
    if (node->isOnBoundary() || node->hasMark(kPinnedMarks) || s.neighbours[i].size() < 3)
        return;

    const BrelmPoint3D p = s.current[i];
    double weights = 0.0, tx = 0.0, ty = 0.0, tz = 0.0;
    double distSum = 0.0, distSqSum = 0.0;
    int found = 0;
    for (int id : s.neighbours[i]) {
        const auto it = s.indexOfNode.find(id);
        if (it == s.indexOfNode.end() || it->second >= s.current.size())
            continue;
        const BrelmPoint3D& q = s.current[it->second];
        const double d = p.distanceTo(q);
        const double w = d > 1e-12 ? 1.0 / d : 1.0;
        weights += w;
        tx += w * q.getX();
        ty += w * q.getY();
        tz += w * q.getZ();
        distSum += d;
        distSqSum += d * d;
        ++found;
    }
    const BrelmPoint3D target = weights > 1e-12 ? BrelmPoint3D(tx / weights, ty / weights, tz / weights) : p;

    double irregularity = 0.0;
    if (found > 0) {
        const double mean = distSum / found;
        const double meanSq = distSqSum / found;
        if (mean > 1e-12)
            irregularity = std::sqrt(std::max(meanSq - mean * mean, 0.0)) / mean;
    }
    double factor = 0.45;
    if (irregularity > 0.15)
        factor = 0.3375;
    if (irregularity > 0.3)
        factor *= 0.6;
    if (irregularity > 0.45)
        factor *= 0.5;
    factor = std::max(factor, 0.05);
    const BrelmPoint3D candidate = p + (target - p) * factor;

    int checked = 0;
    for (int id : s.elements[i]) {
        const auto it = s.elementById.find(id);
        if (it == s.elementById.end() || !isMeasured(*it->second))
            continue;
        const BrelmMeshElement& e = *it->second;
        BrelmPoint3D moved[4], before[4];
        if (!cornerPositions(s, e, i, candidate, moved) || !cornerPositions(s, e, i, p, before))
            return;
        if (e.getType() == TETRAHEDRON) {
            const double v = signedTetVolume(moved[0], moved[1], moved[2], moved[3]);
            if (std::fabs(v) <= 0.0)
                return;
            // A positively oriented tetrahedron must stay so.
            if (signedTetVolume(before[0], before[1], before[2], before[3]) > 0.0 && v <= 0.0)
                return;
        } else if (BrelmMeshUtils::calculateTriangleArea(moved[0], moved[1], moved[2]) <= 1e-12) {
            return;
        }
        ++checked;
    }
    if (checked > 0 && (!(patchQuality(s, i, candidate) > patchQuality(s, i, p) + 1e-12) ||
                        !staysClearOfFlat(s, i, candidate)))
        return;
    s.next[i] = candidate;
    ++s.moves[static_cast<std::size_t>(worker)];
}

} // namespace

bool BrelmMeshGenerator::applyLaplacianSmoothing(BrelmMesh* mesh, int32_t iterations)
{
    m_parallelSmoothing = false;
    m_smoothingThreadCount = 1;
    return laplacianSmoothing(mesh, iterations);
}

bool BrelmMeshGenerator::laplacianSmoothing(BrelmMesh* mesh, int32_t iterations)
{
    if (!mesh || iterations < 1 || mesh->getNodeCount() == 0)
        return false;
    mesh->buildConnectivity();
    mesh->buildEdges();

    SmoothingState s;
    buildState(*mesh, s);
    const std::size_t n = s.nodes.size();

    const int workers = workerCount(m_parallelSmoothing, m_smoothingThreadCount, n);

    bool anyMoved = false;
    for (int32_t pass = 0; pass < iterations; ++pass) {
        s.moves.assign(static_cast<std::size_t>(workers), 0);
        brelm_internal::runParallel(n, workers, [&s](std::size_t i, int worker) { smoothNode(s, i, worker); });
        const long long moved = movedNodes(s);
        writeBack(s);
        if (moved == 0)
            break;
        anyMoved = true;
    }
    return anyMoved;
}

double BrelmMeshGenerator::calculateAdaptiveRelaxation(double quality) const
{
    if (quality < 0.3)
        return 0.8;
    if (quality < 0.6)
        return 0.5;
    return 0.2;
}

bool BrelmMeshGenerator::performQualityOrientedSmoothing(BrelmMesh* mesh, const BrelmMeshParameters& parameters)
{
    if (!mesh)
        return false;
    try {
        mesh->buildConnectivity();
        SmoothingState s;
        buildState(*mesh, s);
        const std::size_t n = s.nodes.size();
        const int sweeps = std::max(parameters.maxIterations, 1);
        const int workers = workerCount(parameters.enableParallel, parameters.numThreads, n);
        const auto metric = static_cast<BrelmMeshQualityMetric>(parameters.qualityMetric);
        auto step = [this, &s, metric](std::size_t i, int worker) {
            const BrelmMeshNode* node = s.nodes[i];
            s.next[i] = s.current[i];
            if (!node || node->isOnBoundary())
                return;
            const double before = patchQuality(s, i, s.current[i], metric);
            const BrelmPoint3D c = neighbourCentroid(s, i);
            const BrelmPoint3D candidate = s.current[i] + (c - s.current[i]) * calculateAdaptiveRelaxation(before);
            if (patchQuality(s, i, candidate, metric) > before + 1e-12 && keepsTetrahedraPositive(s, i, candidate) &&
                staysClearOfFlat(s, i, candidate)) {
                s.next[i] = candidate;
                ++s.moves[static_cast<std::size_t>(worker)];
            }
        };
        bool moved = true;
        for (int sweep = 1; moved && sweep <= sweeps; ++sweep) {
            s.moves.assign(static_cast<std::size_t>(workers), 0);
            brelm_internal::runParallel(n, workers, step);
            moved = movedNodes(s) > 0;
            writeBack(s);
            reportProgress(0.3 + 0.4 * sweep / sweeps, "Quality-oriented smoothing iteration " + std::to_string(sweep));
        }
        return true;
    } catch (const std::exception& e) {
        reportProgress(0.0, std::string("Quality-oriented smoothing failed: ") + e.what());
        return false;
    }
}

void BrelmMeshGenerator::performCentroidalVoronoiSmoothing(BrelmMesh* mesh, const BrelmMeshParameters& parameters)
{
    if (!mesh)
        return;
    mesh->buildConnectivity();
    SmoothingState s;
    buildState(*mesh, s);
    const std::size_t n = s.nodes.size();
    const int workers = workerCount(parameters.enableParallel, parameters.numThreads, n);
    brelm_internal::runParallel(n, workers, [&s](std::size_t i, int) {
        const BrelmMeshNode* node = s.nodes[i];
        s.next[i] = s.current[i];
        if (!node || node->isOnBoundary())
            return;
        const BrelmPoint3D candidate = s.current[i] + (neighbourCentroid(s, i) - s.current[i]) * 0.1;
        if (keepsTetrahedraPositive(s, i, candidate))
            s.next[i] = candidate;
    });
    writeBack(s);
}
