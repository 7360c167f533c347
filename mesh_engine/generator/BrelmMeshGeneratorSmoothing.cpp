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

constexpr std::size_t kUnknown = static_cast<std::size_t>(-1);

// The working data of a pass in flat arrays: nodes and elements are addressed by their
// positions in the mesh's lists, so a sweep looks nothing up by id.
struct SmoothingState {
    std::vector<BrelmMeshNode*> nodes;
    std::vector<BrelmPoint3D> current;
    std::vector<BrelmPoint3D> next;
    // Per node: the list positions of the neighbours the node index knows, and the number
    // of neighbour ids the mesh gave.
    std::vector<std::vector<std::size_t>> neighbours;
    std::vector<std::size_t> neighbourIdCount;
    // Per node: the slots of its elements; per slot, the element and the list positions of
    // its corners (kUnknown for an id the node index does not know).
    std::vector<std::vector<std::size_t>> elements;
    std::vector<const BrelmMeshElement*> elementAt;
    std::vector<std::size_t> cornerStart;
    std::vector<std::size_t> corners;
    std::vector<long long> moves;
    // Per node: whether the sweep accepted its candidate, and whether the next sweep must
    // look at it at all.
    std::vector<char> accepted;
    std::vector<char> active;
};

// Position of each corner of the element in `slot`, the node at `index` standing at
// `moved`; false when a corner is unknown.
bool cornerPositions(const SmoothingState& s, std::size_t slot, std::size_t index, const BrelmPoint3D& moved,
                     BrelmPoint3D* out)
{
    for (std::size_t c = s.cornerStart[slot], k = 0; c < s.cornerStart[slot + 1]; ++c, ++k) {
        const std::size_t corner = s.corners[c];
        if (corner == kUnknown)
            return false;
        out[k] = corner == index ? moved : s.current[corner];
    }
    return true;
}

bool isMeasured(const BrelmMeshElement& e)
{
    return (e.getType() == TRIANGLE && e.getNodeCount() == 3) || (e.getType() == TETRAHEDRON && e.getNodeCount() == 4);
}

bool isTetrahedron(const BrelmMeshElement& e)
{
    return e.getType() == TETRAHEDRON && e.getNodeCount() == 4;
}

double patchQuality(const SmoothingState& s, std::size_t index, const BrelmPoint3D& at,
                    BrelmMeshQualityMetric metric = ASPECT_RATIO)
{
    double sum = 0.0;
    int count = 0;
    for (std::size_t slot : s.elements[index]) {
        const BrelmMeshElement& e = *s.elementAt[slot];
        if (!isMeasured(e))
            continue;
        BrelmPoint3D p[4];
        if (!cornerPositions(s, slot, index, at, p))
            continue;
        const double q = e.getType() == TRIANGLE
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
    s.neighbourIdCount.assign(n, 0);
    s.elements.assign(n, {});
    s.accepted.assign(n, 0);
    s.active.assign(n, 1);
    std::unordered_map<int, std::size_t> indexOfNode;
    indexOfNode.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (!s.nodes[i])
            continue;
        s.current[i] = s.nodes[i]->getPosition();
        s.next[i] = s.current[i];
        indexOfNode.emplace(s.nodes[i]->getId(), i);
    }
    auto positionOf = [&indexOfNode](int id) {
        const auto it = indexOfNode.find(id);
        return it == indexOfNode.end() ? kUnknown : it->second;
    };

    const std::vector<BrelmMeshElement*>& elements = mesh.getElements();
    std::unordered_map<int, std::size_t> slotOf;
    slotOf.reserve(elements.size());
    s.elementAt.clear();
    s.cornerStart.assign(1, 0);
    s.corners.clear();
    for (const BrelmMeshElement* e : elements) {
        if (!e || !slotOf.emplace(e->getId(), s.elementAt.size()).second)
            continue;
        s.elementAt.push_back(e);
        for (int id : e->getNodeIds())
            s.corners.push_back(positionOf(id));
        s.cornerStart.push_back(s.corners.size());
    }

    // The mesh's node-element and node-neighbour lists, read off the slots: a node's
    // elements in list order, once per naming, and its neighbours as the other node ids of
    // those elements in ascending order.
    for (std::size_t slot = 0; slot < s.elementAt.size(); ++slot)
        for (std::size_t c = s.cornerStart[slot]; c < s.cornerStart[slot + 1]; ++c)
            if (s.corners[c] != kUnknown)
                s.elements[s.corners[c]].push_back(slot);
    std::vector<std::pair<int, std::size_t>> around;
    for (std::size_t i = 0; i < n; ++i) {
        s.neighbours[i].clear();
        if (!s.nodes[i])
            continue;
        const int self = s.nodes[i]->getId();
        around.clear();
        for (std::size_t slot : s.elements[i]) {
            const std::vector<int>& ids = s.elementAt[slot]->getNodeIds();
            for (std::size_t k = 0; k < ids.size(); ++k)
                if (ids[k] != self)
                    around.emplace_back(ids[k], s.corners[s.cornerStart[slot] + k]);
        }
        std::sort(around.begin(), around.end());
        around.erase(std::unique(around.begin(), around.end(),
                                 [](const auto& a, const auto& b) { return a.first == b.first; }),
                     around.end());
        s.neighbourIdCount[i] = around.size();
        for (const auto& [id, at] : around)
            if (at != kUnknown)
                s.neighbours[i].push_back(at);
    }
}

// False when moving node i to `moved` would turn one of its positive tetrahedra
// non-positive.
bool keepsTetrahedraPositive(const SmoothingState& s, std::size_t i, const BrelmPoint3D& moved)
{
    for (std::size_t slot : s.elements[i]) {
        if (!isTetrahedron(*s.elementAt[slot]))
            continue;
        BrelmPoint3D after[4], before[4];
        if (!cornerPositions(s, slot, i, moved, after) || !cornerPositions(s, slot, i, s.current[i], before))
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
    for (std::size_t slot : s.elements[i]) {
        if (!isTetrahedron(*s.elementAt[slot]))
            continue;
        BrelmPoint3D p[4];
        if (cornerPositions(s, slot, i, at, p))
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
    for (std::size_t at : s.neighbours[i]) {
        const BrelmPoint3D& q = s.current[at];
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

bool samePosition(const BrelmPoint3D& a, const BrelmPoint3D& b)
{
    return a.getX() == b.getX() && a.getY() == b.getY() && a.getZ() == b.getZ();
}

// Writes the sweep back and keeps for the next sweep only the nodes it could treat
// differently: those accepted, those that moved and their neighbours. A refused node whose
// patch stayed where it was would compute the same candidate and the same refusal again.
void finishSweep(SmoothingState& s)
{
    const std::size_t n = s.nodes.size();
    std::vector<char> changed(n, 0);
    for (std::size_t i = 0; i < n; ++i)
        changed[i] = s.nodes[i] && !samePosition(s.next[i], s.current[i]);
    for (std::size_t i = 0; i < n; ++i) {
        char active = s.accepted[i] || changed[i];
        for (std::size_t k = 0; !active && k < s.neighbours[i].size(); ++k)
            active = changed[s.neighbours[i][k]];
        s.active[i] = active;
    }
    writeBack(s);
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
    s.accepted[i] = 0;
    if (!s.active[i] || node->isOnBoundary() || node->hasMark(kPinnedMarks) || s.neighbourIdCount[i] < 3)
        return;

    const BrelmPoint3D p = s.current[i];
    double weights = 0.0, tx = 0.0, ty = 0.0, tz = 0.0;
    double distSum = 0.0, distSqSum = 0.0;
    int found = 0;
    for (std::size_t at : s.neighbours[i]) {
        const BrelmPoint3D& q = s.current[at];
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
    for (std::size_t slot : s.elements[i]) {
        const BrelmMeshElement& e = *s.elementAt[slot];
        if (!isMeasured(e))
            continue;
        BrelmPoint3D moved[4], before[4];
        if (!cornerPositions(s, slot, i, candidate, moved) || !cornerPositions(s, slot, i, p, before))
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
    s.accepted[i] = 1;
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
        finishSweep(s);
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
            s.accepted[i] = 0;
            if (!node || !s.active[i] || node->isOnBoundary())
                return;
            const double before = patchQuality(s, i, s.current[i], metric);
            const BrelmPoint3D c = neighbourCentroid(s, i);
            const BrelmPoint3D candidate = s.current[i] + (c - s.current[i]) * calculateAdaptiveRelaxation(before);
            if (patchQuality(s, i, candidate, metric) > before + 1e-12 && keepsTetrahedraPositive(s, i, candidate) &&
                staysClearOfFlat(s, i, candidate)) {
                s.next[i] = candidate;
                s.accepted[i] = 1;
                ++s.moves[static_cast<std::size_t>(worker)];
            }
        };
        bool moved = true;
        for (int sweep = 1; moved && sweep <= sweeps; ++sweep) {
            s.moves.assign(static_cast<std::size_t>(workers), 0);
            brelm_internal::runParallel(n, workers, step);
            moved = movedNodes(s) > 0;
            finishSweep(s);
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
