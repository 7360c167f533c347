// Open surfaces: the dispatcher that sends curve, point and open-surface operands to their
// methods, the clip of an open surface by a closed mesh, the section of a closed mesh by an
// open surface, the curve where two open surfaces meet, and the side of a fragment against
// an open surface.
//
// On the open-surface road both operands are first fused into conformal copies whose
// triangles are already cut along their intersection curves, so the sample votes below
// decide almost every triangle whole; the midpoint subdivision only settles the few that
// still straddle.
#include "BrelmMeshBooleanEngine.h"

#include "BrelmBooleanInternal.h"
#include "BrelmBooleanSurfaceIndex.h"
#include "BrelmMesh.h"
#include "BrelmMeshEdge.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshNode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <set>

using namespace brelm_boolean;

namespace {

constexpr int kDepthLimit = 8;

double triangleArea(const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c)
{
    return 0.5 * BrelmVector3D(a, b).cross(BrelmVector3D(a, c)).magnitude();
}

// Adds triangles above the minimum area to a result through its quantised node map; corners
// that fall on fewer than three distinct nodes add no element (their nodes are swept later).
class TriangleEmitter {
public:
    TriangleEmitter(BrelmMesh& mesh, double quantum, double minimumArea, std::size_t expectedKeys)
        : m_mesh(mesh), m_nodes(mesh, quantum, expectedKeys), m_minimumArea(minimumArea)
    {
    }
    void emit(const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c)
    {
        if (triangleArea(a, b, c) <= m_minimumArea)
            return;
        const int ia = m_nodes.getOrCreate(a);
        const int ib = m_nodes.getOrCreate(b);
        const int ic = m_nodes.getOrCreate(c);
        if (ia != ib && ib != ic && ia != ic)
            m_mesh.addElement(new BrelmMeshElement(TRIANGLE, {ia, ib, ic}));
    }

private:
    BrelmMesh& m_mesh;
    QuantizedNodeMap m_nodes;
    double m_minimumArea;
};

// Answers about sample points remembered by their exact position: the children of a split
// triangle share their corners and most side midpoints with their parent and siblings.
template <typename Value>
class SampleMemo {
public:
    template <typename Compute>
    Value get(const BrelmPoint3D& p, Compute&& compute)
    {
        const Key key = {bitsOf(p.getX()), bitsOf(p.getY()), bitsOf(p.getZ())};
        auto it = m_values.find(key);
        if (it != m_values.end())
            return it->second;
        const Value v = compute(p);
        m_values.emplace(key, v);
        return v;
    }

private:
    using Key = std::array<std::uint64_t, 3>;
    struct KeyHash {
        std::size_t operator()(const Key& k) const
        {
            return static_cast<std::size_t>(mixBits(k[0] ^ mixBits(k[1] ^ mixBits(k[2]))));
        }
    };
    static std::uint64_t bitsOf(double v)
    {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        return bits;
    }
    std::unordered_map<Key, Value, KeyHash> m_values;
};

// Calls `step` for the four midpoint children of a b c, in the order that keeps the
// orientation of the parent.
template <typename Step>
void splitInFour(const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c, int depth, Step&& step)
{
    const BrelmPoint3D mab = a.midpointTo(b), mbc = b.midpointTo(c), mca = c.midpointTo(a);
    step(a, mab, mca, depth + 1);
    step(mab, b, mbc, depth + 1);
    step(mca, mbc, c, depth + 1);
    step(mab, mbc, mca, depth + 1);
}

// A copy of a mesh whose elements are fanned into triangles over new node ids, with the
// nodes' and elements' data; edges are rebuilt from the triangles.
BrelmMesh* fannedCopyWithNewIds(const BrelmMesh* mesh)
{
    if (!mesh)
        return nullptr;
    auto* copy = new BrelmMesh();
    std::unordered_map<int, int> map;
    map.reserve(mesh->getNodes().size());
    for (const BrelmMeshNode* node : mesh->getNodes()) {
        if (!node)
            continue;
        BrelmMeshNode* made = copyNodeData(*node);
        made->setAttributes(node->getAttributes());
        map[node->getId()] = copy->addNode(made);
    }
    for (const BrelmMeshElement* element : mesh->getElements()) {
        if (!element || element->getNodeIds().size() < 3)
            continue;
        const std::vector<int>& ids = element->getNodeIds();
        auto first = map.find(ids[0]);
        if (first == map.end())
            continue;
        for (std::size_t k = 2; k < ids.size(); ++k) {
            auto b = map.find(ids[k - 1]);
            auto c = map.find(ids[k]);
            if (b == map.end() || c == map.end())
                continue;
            auto* made = new BrelmMeshElement(TRIANGLE, {first->second, b->second, c->second});
            made->setMaterialId(element->getMaterialId());
            made->setCadTag(element->getCadTag());
            made->setSubdomainId(element->getSubdomainId());
            made->setSeedType(element->getSeedType());
            made->setSeedIndex(element->getSeedIndex());
            made->setAttributes(element->getAttributes());
            copy->addElement(made);
        }
    }
    copy->buildEdges();
    copy->buildConnectivity();
    return copy;
}

bool hasElements(const BrelmMesh* m)
{
    return m->getElementCount() > 0;
}

} // namespace

BrelmMesh* BrelmMeshBooleanEngine::clipOpenSurfaceMesh(const BrelmMesh* openSurface, const BrelmMesh* closedMesh,
                                                       bool keepInside) const
{
    auto* result = new BrelmMesh();
    if (!openSurface || !closedMesh)
        return result;
    const double tol = std::max(m_tolerance, 1e-8);
    const double minimumArea = std::max(tol * tol, 1e-10);
    const PreparedSurface closed(closedMesh, m_tolerance);
    TriangleEmitter emitter(*result, tol, minimumArea, 4 * openSurface->getNodes().size() + 1);
    // 2 inside, 1 on the surface, 0 outside. A point on the surface is asked first: the ray
    // votes are arbitrary there, and the conformal copies put many samples exactly on it.
    // A triangle is decided once its samples off the surface agree, so a triangle of a
    // conformal copy that meets the closed mesh only at its corners or along a side (as
    // every triangle beside an intersection curve does) is kept or dropped whole; only
    // triangles with samples strictly on both sides are split.
    SampleMemo<int> places;
    auto placeOf = [&closed](const BrelmPoint3D& p) { return closed.isOnSurface(p) ? 1 : (closed.isInside(p) ? 2 : 0); };
    std::function<void(const BrelmPoint3D&, const BrelmPoint3D&, const BrelmPoint3D&, int)> clipTriangleAgainstClosedMesh;
    clipTriangleAgainstClosedMesh = [&](const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c, int depth) {
        if (triangleArea(a, b, c) <= minimumArea)
            return;
        const BrelmPoint3D g = (a + b + c) / 3.0;
        const BrelmPoint3D samples[7] = {a, b, c, a.midpointTo(b), b.midpointTo(c), c.midpointTo(a), g};
        int strictIn = 0, inOrOn = 0;
        for (const BrelmPoint3D& s : samples) {
            const int place = places.get(s, placeOf);
            strictIn += place == 2;
            inOrOn += place >= 1;
        }
        if (keepInside ? inOrOn == 7 : strictIn == 0) {
            emitter.emit(a, b, c);
            return;
        }
        if (keepInside ? strictIn == 0 : inOrOn == 7)
            return;
        if (depth < kDepthLimit) {
            splitInFour(a, b, c, depth, clipTriangleAgainstClosedMesh);
            return;
        }
        const int place = places.get(g, placeOf);
        if (keepInside ? place >= 1 : place != 2)
            emitter.emit(a, b, c);
    };
    for (const TrianglePoints& t : fanTriangles(*openSurface))
        clipTriangleAgainstClosedMesh(t[0], t[1], t[2], 0);
    const_cast<BrelmMeshBooleanEngine*>(this)->cleanTopology(result);
    result->buildEdges();
    result->buildConnectivity();
    return result;
}

// One triangle of the solid kept or dropped by the side of the cutting surface its samples
// lie on; triangles that straddle are halved down to the depth limit, where the centroid
// decides.
BrelmMesh* BrelmMeshBooleanEngine::sectionSolidByOpenSurface(const BrelmMesh* solid, const BrelmMesh* openSurface,
                                                             bool keepBackSide) const
{
    auto* result = new BrelmMesh();
    if (!solid || !openSurface)
        return result;
    const double t = std::max(m_tolerance, 1e-8);
    const double sideTolerance = std::max(10.0 * m_tolerance, 1e-7);
    const double minimumArea = std::max(t * t, 1e-10);
    const std::vector<OrientedTriangle> cutting = orientedTriangles(*openSurface, t);
    const NearestTriangleIndex nearest(cutting);
    TriangleEmitter emitter(*result, t, minimumArea, 4 * solid->getNodes().size() + 1);
    // Only called with cutting triangles, so every sample has a nearest one.
    SampleMemo<double> distances;
    auto distanceOf = [&nearest](const BrelmPoint3D& p) {
        double d = 0.0;
        nearest.signedDistance(p, d);
        return d;
    };
    std::function<void(const BrelmPoint3D&, const BrelmPoint3D&, const BrelmPoint3D&, int)> splitTriangleBySurfaceSide;
    splitTriangleBySurfaceSide = [&](const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c, int depth) {
        if (triangleArea(a, b, c) <= minimumArea)
            return;
        const BrelmPoint3D g = (a + b + c) / 3.0;
        const BrelmPoint3D samples[7] = {a, b, c, a.midpointTo(b), b.midpointTo(c), c.midpointTo(a), g};
        int front = 0, back = 0;
        for (const BrelmPoint3D& s : samples) {
            const double d = distances.get(s, distanceOf);
            if (d > sideTolerance)
                ++front;
            else if (d < -sideTolerance)
                ++back;
        }
        const bool allBack = front == 0 && back > 0;
        const bool allFront = back == 0 && front > 0;
        if (allBack || allFront) {
            if (allBack == keepBackSide)
                emitter.emit(a, b, c);
            return;
        }
        // Lying in the cutting surface: every piece of a split would be within the side
        // tolerance too and kept on either side, so the whole triangle is kept at once
        // rather than as 4^8 leaves.
        if (front == 0 && back == 0) {
            emitter.emit(a, b, c);
            return;
        }
        if (depth < kDepthLimit) {
            splitInFour(a, b, c, depth, splitTriangleBySurfaceSide);
            return;
        }
        const double d = distances.get(g, distanceOf);
        if (keepBackSide ? d <= sideTolerance : d >= -sideTolerance)
            emitter.emit(a, b, c);
    };
    // Without a cutting triangle no sample decides and every leaf of the subdivision would
    // be kept; the whole triangle covers the same.
    for (const TrianglePoints& tri : fanTriangles(*solid)) {
        if (cutting.empty())
            emitter.emit(tri[0], tri[1], tri[2]);
        else
            splitTriangleBySurfaceSide(tri[0], tri[1], tri[2], 0);
    }
    std::unique_ptr<BrelmMesh> cap(clipOpenSurfaceMesh(openSurface, solid, true));
    // The cap closes the kept part: it faces away from it, so it is turned over when the
    // front is kept.
    if (cap && cap->getElementCount() > 0 && result->getElementCount() > 0)
        appendMeshDeduplicated(result, cap.get(), !keepBackSide);
    const_cast<BrelmMeshBooleanEngine*>(this)->cleanTopology(result);
    result->buildEdges();
    result->buildConnectivity();
    return result;
}

BrelmMeshBooleanEngine::OpenSurfaceFragmentSide BrelmMeshBooleanEngine::classifyFragmentAgainstOpenSurface(
    const BrelmMesh* fragment, const BrelmMesh* surface) const
{
    if (!fragment || !surface || fragment->getElementCount() == 0 || surface->getElementCount() == 0)
        return Undetermined;
    const std::vector<OrientedTriangle> triangles = orientedTriangles(*surface, std::max(m_tolerance, 1e-8));
    if (triangles.empty())
        return Undetermined;
    std::vector<BrelmPoint3D> samples;
    const BrelmBoundingBox box = fragment->getBoundingBox();
    if (!box.isEmpty())
        samples.push_back(box.getCenter());
    BrelmPoint3D total(0, 0, 0);
    int totalCount = 0;
    int means = 0;
    for (const BrelmMeshElement* element : fragment->getElements()) {
        if (!element || element->getNodeIds().size() < 3)
            continue;
        BrelmPoint3D sum(0, 0, 0);
        int count = 0;
        for (int id : element->getNodeIds())
            if (const BrelmMeshNode* node = fragment->getNode(id)) {
                sum = sum + node->getPosition();
                ++count;
            }
        total = total + sum;
        totalCount += count;
        if (count >= 3 && means < 8) {
            samples.push_back(sum / static_cast<double>(count));
            ++means;
        }
    }
    if (totalCount > 0)
        samples.push_back(total / static_cast<double>(totalCount));
    const NearestTriangleIndex nearest(triangles);
    const double eps = std::max(10.0 * m_tolerance, 1e-7);
    int front = 0, back = 0;
    for (const BrelmPoint3D& s : samples) {
        double d = 0.0;
        nearest.signedDistance(s, d);
        if (d > eps)
            ++front;
        else if (d < -eps)
            ++back;
    }
    if (front > 0 && back == 0)
        return Front;
    if (back > 0 && front == 0)
        return Back;
    return Undetermined;
}

BrelmMesh* BrelmMeshBooleanEngine::buildOpenSurfaceIntersectionCurveMesh(const BrelmMesh* a, const BrelmMesh* b)
{
    auto* result = new BrelmMesh();
    if (!a || !b)
        return result;
    const double tol = std::max(m_tolerance, 1e-8);
    std::unique_ptr<BrelmMesh> copyA(fannedCopyWithNewIds(a));
    std::unique_ptr<BrelmMesh> copyB(fannedCopyWithNewIds(b));
    const BrelmMesh* A = copyA ? copyA.get() : a;
    const BrelmMesh* B = copyB ? copyB.get() : b;
    QuantizedNodeMap nodes(*result, tol,
                           static_cast<std::size_t>(std::max(A->getElementCount() + B->getElementCount(), 8)));
    std::set<std::pair<int, int>> keys;
    for (const BrelmMeshIntersectionInfo& info : detectIntersections(A, B)) {
        std::vector<BrelmPoint3D> points;
        for (const BrelmPoint3D& p : info.intersectionPoints)
            if (std::none_of(points.begin(), points.end(), [&](const BrelmPoint3D& q) { return q.distanceTo(p) <= tol; }))
                points.push_back(p);
        if (points.empty())
            continue;
        if (points.size() == 1) {
            nodes.getOrCreate(points[0]);
            continue;
        }
        std::size_t bi = 0, bj = 1;
        double best = points[0].distanceTo(points[1]);
        for (std::size_t i = 0; i < points.size(); ++i)
            for (std::size_t j = i + 1; j < points.size(); ++j) {
                const double d = points[i].distanceTo(points[j]);
                if (d > best) {
                    best = d;
                    bi = i;
                    bj = j;
                }
            }
        if (best <= tol) {
            nodes.getOrCreate(points[bi]);
            continue;
        }
        const int ia = nodes.getOrCreate(points[bi]);
        const int ib = nodes.getOrCreate(points[bj]);
        if (ia != ib && keys.insert(sideKey(ia, ib)).second)
            result->addEdge(new BrelmMeshEdge(std::min(ia, ib), std::max(ia, ib)));
    }
    cleanTopology(result);
    finalizeResultMesh(result);
    return result;
}

BrelmMesh* BrelmMeshBooleanEngine::handleOpenSurfaceBoolean(const BrelmMesh* a, const BrelmMesh* b,
                                                            BrelmMeshBooleanOperation op)
{
    if (!a || !b)
        return nullptr;
    auto cloneFinalized = [this](const BrelmMesh* m) {
        BrelmMesh* copy = cloneMesh(m);
        finalizeResultMesh(copy);
        return copy;
    };
    auto withAppended = [this](const BrelmMesh* base, BrelmMesh* extra) {
        BrelmMesh* mesh = cloneMesh(base);
        appendMeshDeduplicated(mesh, extra, false);
        finalizeResultMesh(mesh);
        delete extra;
        return mesh;
    };
    auto cleared = [this](BrelmMesh* m) {
        clearError();
        return m;
    };
    using Op = BrelmMeshBooleanOperation;
    switch (op) {
    case Op::Union:
    case Op::SymmetricDifference:
        if (isCurveMesh(a) && isCurveMesh(b))
            return cleared(combineCurveMeshes(a, b, op));
        if (isPointMesh(a) && isPointMesh(b))
            return cleared(pointSetBoolean(a, b, op));
        if (isPointMesh(a) || isPointMesh(b)) {
            const BrelmMesh* p = isPointMesh(a) ? a : b;
            const BrelmMesh* r = isPointMesh(a) ? b : a;
            return cleared(withAppended(r, filterPointMeshAgainstReference(p, r, false)));
        }
        if ((isCurveMesh(a) && hasElements(b)) || (isCurveMesh(b) && hasElements(a))) {
            const BrelmMesh* c = isCurveMesh(a) ? a : b;
            const BrelmMesh* s = isCurveMesh(a) ? b : a;
            return cleared(withAppended(s, curveOutsideMesh(c, s)));
        }
        break;
    case Op::Subtraction:
        if (isCurveMesh(a) && isCurveMesh(b))
            return cleared(combineCurveMeshes(a, b, op));
        if (isPointMesh(a))
            return cleared(filterPointMeshAgainstReference(a, b, false));
        if (hasElements(a) && (isPointMesh(b) || isCurveMesh(b)))
            return cleared(cloneFinalized(a));
        if (isCurveMesh(a) && isPointMesh(b))
            return cleared(cloneFinalized(a));
        if (isCurveMesh(a) && hasElements(b))
            return cleared(curveOutsideMesh(a, b));
        break;
    case Op::Intersection:
        if (isCurveMesh(a) && isCurveMesh(b))
            return buildCurveCurveIntersectionMesh(a, b);
        if ((isCurveMesh(a) && hasElements(b)) || (isCurveMesh(b) && hasElements(a))) {
            const BrelmMesh* c = isCurveMesh(a) ? a : b;
            const BrelmMesh* s = isCurveMesh(a) ? b : a;
            return enclosesVolume(s) ? clipCurveMeshAgainstClosedSurface(c, s, true)
                                     : buildCurveSurfaceIntersectionPointMesh(c, s);
        }
        if (isPointMesh(a))
            return filterPointMeshAgainstReference(a, b, true);
        if (isPointMesh(b))
            return filterPointMeshAgainstReference(b, a, true);
        break;
    default:
        break;
    }
    if (BrelmMesh* overlay = performPlanarCoplanarOverlayBoolean(a, b, op))
        return cleared(overlay);
    return openSurfaceConformalRoad(a, b, op);
}

BrelmMesh* BrelmMeshBooleanEngine::openSurfaceConformalRoad(const BrelmMesh* a, const BrelmMesh* b,
                                                            BrelmMeshBooleanOperation op)
{
    using Op = BrelmMeshBooleanOperation;
    // The caller's edge lists are rebuilt in place, as the boundary test reads them.
    for (const BrelmMesh* m : {a, b}) {
        auto* mesh = const_cast<BrelmMesh*>(m);
        if (mesh->getElementCount() == 0 && mesh->getEdgeCount() != 0)
            mesh->updateEdgeTopology();
        else
            mesh->buildEdges();
    }
    const bool openA = !a->getBoundaryEdges().empty();
    const bool openB = !b->getBoundaryEdges().empty();
    BrelmConformalMeshOptions options = getDefaultConformalOptions();
    options.smoothResult = false;
    BrelmMesh* ca = nullptr;
    BrelmMesh* cb = nullptr;
    if (!generateConformalMeshes(a, b, ca, cb, options)) {
        if (!isCoplanarFallbackError(m_lastError))
            return nullptr;
        BrelmMesh* result = performPureCoplanarBooleanFallback(a, b, op);
        if (result) {
            m_lastStatistics.resultNodeCount = result->getNodeCount();
            m_lastStatistics.resultElementCount = result->getElementCount();
        }
        return result;
    }
    std::unique_ptr<BrelmMesh> ownedA(ca);
    std::unique_ptr<BrelmMesh> ownedB(cb);
    auto finished = [this](BrelmMesh* m) {
        cleanTopology(m);
        finalizeResultMesh(m);
        return m;
    };
    auto bothMerged = [&]() {
        auto* mesh = new BrelmMesh();
        appendMeshDeduplicated(mesh, ca, false);
        appendMeshDeduplicated(mesh, cb, false);
        return finished(mesh);
    };
    BrelmMesh* result = nullptr;
    if (openA != openB && op != Op::Union) {
        const BrelmMesh* open = openA ? ca : cb;
        const BrelmMesh* closed = openA ? cb : ca;
        switch (op) {
        case Op::Intersection: result = finished(clipOpenSurfaceMesh(open, closed, true)); break;
        case Op::Subtraction:
            result = openA ? finished(clipOpenSurfaceMesh(open, closed, false))
                           : finished(sectionSolidByOpenSurface(closed, open, true));
            break;
        case Op::SymmetricDifference: {
            std::unique_ptr<BrelmMesh> outside(clipOpenSurfaceMesh(open, closed, false));
            BrelmMesh* mesh = cloneMesh(closed);
            appendMeshDeduplicated(mesh, outside.get(), false);
            result = finished(mesh);
            break;
        }
        default: break;
        }
    } else {
        switch (op) {
        case Op::Intersection:
            if (openA && openB) {
                result = buildOpenSurfaceIntersectionCurveMesh(a, b);
            } else {
                result = new BrelmMesh();
                finalizeResultMesh(result);
            }
            break;
        case Op::Subtraction: result = cloneMesh(ca); break;
        case Op::Union:
        case Op::SymmetricDifference: result = bothMerged(); break;
        default: break;
        }
    }
    clearError();
    return result;
}
