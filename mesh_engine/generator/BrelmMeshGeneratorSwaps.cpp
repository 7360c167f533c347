// Topological swaps: diagonal flips of triangle pairs in surface meshes, and 2-3 flips of
// tetrahedron pairs around poor tetrahedra. Both passes find their partners through tables
// built once per sweep, add the new elements at once and drop the replaced ones in one
// batch at the end, so a sweep costs about n log n however many swaps it makes.

#include "BrelmMeshGenerator.h"
#include "BrelmGeneratorElementOps.h"

#include "BrelmElementQuality.h"
#include "BrelmMesh.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshNode.h"
#include "BrelmMeshUtils.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <exception>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

double triangleQuality(const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c)
{
    return BrelmMeshUtils::calculateTriangleQuality(a, b, c, ASPECT_RATIO);
}

// An id with no node gives false and leaves out unchanged.
bool positionOf(const BrelmMesh& mesh, int id, BrelmPoint3D& out)
{
    const BrelmMeshNode* node = mesh.getNode(id);
    if (!node)
        return false;
    out = node->getPosition();
    return true;
}

bool contains(const std::vector<int>& ids, int id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The flip of the edge shared by two triangles: the new triangles in the first triangle's
// winding, the one holding `first` listed first.
struct SwapPlan {
    std::array<int, 3> a{};
    std::array<int, 3> b{};
};

// Both triangles' corners c (first's apex) and d (second's apex) and the shared edge in
// the first triangle's direction s0 -> s1; false when they do not share exactly one edge.
bool splitPair(const std::vector<int>& t1, const std::vector<int>& t2, int& s0, int& s1, int& c, int& d)
{
    // Looks for the first edge i -> i+1 of t1 whose ends both lie in t2 while t1's third corner
    // does not. For t1 (1, 2, 3) and t2 (2, 1, 4) this is edge 0, giving s0 1, s1 2, c 3 and d 4.
    if (t1.size() != 3 || t2.size() != 3)
        return false;
    int found = -1;
    for (int i = 0; i < 3; ++i) {
        if (contains(t2, t1[i]) && contains(t2, t1[(i + 1) % 3]) && !contains(t2, t1[(i + 2) % 3])) {
            found = i;
            break;
        }
    }
    if (found < 0)
        return false;
    s0 = t1[found];
    s1 = t1[(found + 1) % 3];
    c = t1[(found + 2) % 3];
    d = -1;
    for (int id : t2)
        if (id != s0 && id != s1) {
            d = id;
            break;
        }
    // Fails when t2 has no node apart from s0 and s1, and also when that node's id is negative.
    return d >= 0 && d != c;
}

// The quadrilateral s0, d, s1, c turns the same way at every corner, measured against the
// first triangle's normal.
bool strictlyConvex(const BrelmPoint3D q[4], const BrelmVector3D& normal)
{
    // A zero normal fails at once, and !(n > 0.0) also catches a NaN magnitude.
    const double n = normal.magnitude();
    if (!(n > 0.0))
        return false;
    for (int i = 0; i < 4; ++i) {
        const BrelmVector3D in(q[(i + 3) % 4], q[i]);
        const BrelmVector3D out(q[i], q[(i + 1) % 4]);
        const double turn = in.cross(out).dot(normal);
        // The turn at each corner must be positive beyond a tolerance scaled by both edge lengths
        // and by |normal|, which keeps the test independent of mesh size. A straight or reflex
        // corner fails.
        if (!(turn > 1e-12 * in.magnitude() * out.magnitude() * n))
            return false;
    }
    return true;
}

bool sameCarriedFields(const BrelmMeshElement& x, const BrelmMeshElement& y)
{
    return x.getMaterialId() == y.getMaterialId() && x.getCadTag() == y.getCadTag() &&
           x.getSubdomainId() == y.getSubdomainId() && x.getSeedType() == y.getSeedType() &&
           x.getSeedIndex() == y.getSeedIndex();
}

// The flip of t1 and t2 when it is allowed (same carried fields, strictly convex
// quadrilateral, known nodes); `first` names the edge end whose triangle comes first.
bool planSwap(const BrelmMesh& mesh, const BrelmMeshElement& t1, const BrelmMeshElement& t2, int first, SwapPlan& plan)
{
    // Flips happen only between triangles with identical material, CAD tag, subdomain and seed
    // fields, so both new triangles can copy t1's.
    if (!sameCarriedFields(t1, t2))
        return false;
    int s0, s1, c, d;
    if (!splitPair(t1.getNodeIds(), t2.getNodeIds(), s0, s1, c, d))
        return false;
    BrelmPoint3D q[4];
    if (!positionOf(mesh, s0, q[0]) || !positionOf(mesh, d, q[1]) || !positionOf(mesh, s1, q[2]) ||
        !positionOf(mesh, c, q[3]))
        return false;
    // s0 -> s1 crossed with s0 -> c is t1's own normal for its winding s0, s1, c, so convexity is
    // judged against the side t1 faces.
    const BrelmVector3D normal = BrelmVector3D(q[0], q[2]).cross(BrelmVector3D(q[0], q[3]));
    if (!strictlyConvex(q, normal))
        return false;
    const std::array<int, 3> withS0{s0, d, c};
    const std::array<int, 3> withS1{s1, c, d};
    // first equal to s1 puts the triangle holding s1 first. Any other value, s0 included, puts the
    // triangle holding s0 first.
    plan.a = first == s1 ? withS1 : withS0;
    plan.b = first == s1 ? withS0 : withS1;
    return true;
}

// The mean quality of the pair rises by more than 1e-9 and the flip is allowed.
bool shouldSwap(BrelmMeshGenerator& generator, BrelmMesh& mesh, const BrelmMeshElement& t1,
                const BrelmMeshElement& t2)
{
    std::vector<BrelmPoint3D> scratch;
    const double current = (brelm_internal::elementQuality(mesh, t1, ASPECT_RATIO, scratch) +
                            brelm_internal::elementQuality(mesh, t2, ASPECT_RATIO, scratch)) /
                           2.0;
    const double swapped = generator.calculateSwappedTrianglePairQuality(const_cast<BrelmMeshElement*>(&t1),
                                                                         const_cast<BrelmMeshElement*>(&t2), &mesh);
    SwapPlan plan;
    // The plan itself is discarded: planSwap runs here only when quality rises, and only to
    // confirm that the flip is allowed.
    return swapped > current + 1e-9 && planSwap(mesh, t1, t2, t1.getNodeIds().front(), plan);
}

BrelmMeshElement* carriedTriangle(const std::array<int, 3>& ids, const BrelmMeshElement& from)
{
    auto* e = new BrelmMeshElement(TRIANGLE, std::vector<int>(ids.begin(), ids.end()));
    brelm_internal::copyCarriedFields(from, *e);
    return e;
}

// Triangles of the mesh naming both a and b, in element-list order.
std::vector<BrelmMeshElement*> trianglesAtEdge(const BrelmMesh& mesh, int a, int b)
{
    // Scans every element; callers act only when exactly two triangles are found.
    std::vector<BrelmMeshElement*> found;
    for (BrelmMeshElement* e : mesh.getElements())
        if (e && e->getType() == TRIANGLE && contains(e->getNodeIds(), a) && contains(e->getNodeIds(), b))
            found.push_back(e);
    return found;
}

std::uint64_t swapEdgeKey(int a, int b)
{
    if (a > b)
        std::swap(a, b);
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) | static_cast<std::uint32_t>(b);
}

// One sweep over the triangles present at its start; true when an edge was flipped.
bool edgeSwapSweep(BrelmMeshGenerator& generator, BrelmMesh& mesh)
{
    struct Tri {
        BrelmMeshElement* element;
        bool alive;
    };
    std::vector<Tri> tris;
    // Maps each undirected edge to the tris indices of every triangle added during the sweep,
    // including those a flip creates. A new triangle can therefore be a later flip's partner.
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> byEdge;
    auto addTri = [&tris, &byEdge](BrelmMeshElement* e) {
        const std::vector<int>& n = e->getNodeIds();
        for (int k = 0; k < 3; ++k)
            byEdge[swapEdgeKey(n[k], n[(k + 1) % 3])].push_back(tris.size());
        tris.push_back({e, true});
    };
    for (BrelmMeshElement* e : mesh.getElements())
        if (e && e->getType() == TRIANGLE && e->getNodeCount() == 3)
            addTri(e);

    std::unordered_set<std::uint64_t> processed;
    std::vector<int> replaced;
    bool swapped = false;
    // Only triangles present at the start are visited as the first of a pair. Triangles added by
    // flips join only as partners found through byEdge.
    const std::size_t initial = tris.size();
    for (std::size_t i = 0; i < initial; ++i) {
        // The loop stops as soon as triangle i is flipped away, since its remaining edges then no
        // longer exist.
        for (int k = 0; k < 3 && tris[i].alive; ++k) {
            const std::vector<int>& n = tris[i].element->getNodeIds();
            const int a = std::min(n[k], n[(k + 1) % 3]);
            const int b = std::max(n[k], n[(k + 1) % 3]);
            // Each edge is considered once per sweep, from whichever triangle reaches it first.
            if (!processed.insert(swapEdgeKey(a, b)).second)
                continue;
            std::size_t pair[2];
            int count = 0;
            for (std::size_t t : byEdge[swapEdgeKey(a, b)])
                if (tris[t].alive) {
                    if (count < 2)
                        pair[count] = t;
                    ++count;
                }
            // An edge with one live triangle lies on the boundary, and one with more than two is
            // non-manifold. Neither kind is flipped.
            if (count != 2)
                continue;
            const BrelmMeshElement& t1 = *tris[pair[0]].element;
            const BrelmMeshElement& t2 = *tris[pair[1]].element;
            SwapPlan plan;
            // Passing a, the smaller endpoint, makes the new triangle that holds a come first.
            if (!shouldSwap(generator, mesh, t1, t2) || !planSwap(mesh, t1, t2, a, plan))
                continue;
            BrelmMeshElement* first = carriedTriangle(plan.a, t1);
            BrelmMeshElement* second = carriedTriangle(plan.b, t1);
            // Flipped triangles are only marked dead here. They stay in the mesh until the single
            // batch removal after the loop.
            tris[pair[0]].alive = false;
            tris[pair[1]].alive = false;
            replaced.push_back(t1.getId());
            replaced.push_back(t2.getId());
            mesh.addElement(first);
            mesh.addElement(second);
            addTri(first);
            addTri(second);
            swapped = true;
        }
    }
    if (!replaced.empty())
        mesh.removeElements(replaced);
    return swapped;
}

} // namespace

bool BrelmMeshGenerator::edgeSwapOptimization(BrelmMesh* mesh)
{
    if (!mesh)
        return false;
    try {
        mesh->buildConnectivity();
        // One pass checks whether any triangle and any tetrahedron exist, stopping once both have
        // been seen.
        bool hasTriangle = false, hasTetrahedron = false;
        for (const BrelmMeshElement* e : mesh->getElements()) {
            if (!e)
                continue;
            hasTriangle = hasTriangle || e->getType() == TRIANGLE;
            hasTetrahedron = hasTetrahedron || e->getType() == TETRAHEDRON;
            if (hasTriangle && hasTetrahedron)
                break;
        }
        // Any tetrahedron makes the call a no-op that still returns true; a mesh without triangles
        // returns true the same way.
        if (hasTetrahedron) {
            reportProgress(0.8, "Skipped triangle-only edge swap for tetra volume mesh");
            return true;
        }
        if (!hasTriangle)
            return true;
        // Runs at most ten sweeps, ending at the first one that flips nothing. Progress runs from
        // 0.53 after sweep 1 to 0.80 after sweep 10.
        for (int sweep = 1; sweep <= 10; ++sweep) {
            const bool swapped = edgeSwapSweep(*this, *mesh);
            reportProgress(0.5 + 0.03 * sweep, "Edge swap iteration " + std::to_string(sweep));
            if (!swapped)
                break;
        }
        return true;
    } catch (const std::exception& e) {
        reportProgress(0.0, std::string("Edge swap optimization failed: ") + e.what());
        return false;
    }
}

bool BrelmMeshGenerator::shouldSwapEdge(BrelmMesh* mesh, int a, int b)
{
    if (!mesh)
        return false;
    // Makes the same decision a sweep makes, for edge a-b found by a full scan. Anything other
    // than exactly two triangles on the edge gives false.
    const std::vector<BrelmMeshElement*> pair = trianglesAtEdge(*mesh, a, b);
    return pair.size() == 2 && shouldSwap(*this, *mesh, *pair[0], *pair[1]);
}

bool BrelmMeshGenerator::performEdgeSwap(BrelmMesh* mesh, int a, int b)
{
    if (!mesh)
        return false;
    const std::vector<BrelmMeshElement*> pair = trianglesAtEdge(*mesh, a, b);
    SwapPlan plan;
    // Only the flip's validity is checked here, not whether it raises quality; shouldSwapEdge
    // makes that test.
    if (pair.size() != 2 || !planSwap(*mesh, *pair[0], *pair[1], a, plan))
        return false;
    // Both new triangles copy pair[0]'s carried fields, which planSwap has already required to
    // match pair[1]'s.
    BrelmMeshElement* first = carriedTriangle(plan.a, *pair[0]);
    BrelmMeshElement* second = carriedTriangle(plan.b, *pair[0]);
    mesh->removeElements({pair[0]->getId(), pair[1]->getId()});
    mesh->addElement(first);
    mesh->addElement(second);
    return true;
}

double BrelmMeshGenerator::calculateSwappedTrianglePairQuality(BrelmMeshElement* t1, BrelmMeshElement* t2,
                                                               BrelmMesh* mesh)
{
    if (!t1 || !t2 || !mesh || t1->getNodeCount() != 3 || t2->getNodeCount() != 3)
        return 0.0;
    const std::vector<int>& n1 = t1->getNodeIds();
    const std::vector<int>& n2 = t2->getNodeIds();
    // Nodes of t1 not in t2 become c, the first two shared nodes become a and b, and t2's first
    // node not in t1 becomes d. For t1 (1, 2, 3) and t2 (2, 1, 4) this gives a 1, b 2, c 3 and d
    // 4, and scores triangles (3, 4, 1) and (3, 4, 2).
    int a = -1, b = -1, c = -1, d = -1;
    bool haveA = false, haveB = false, haveC = false, haveD = false;
    for (int id : n1) {
        if (!contains(n2, id)) {
            c = id;
            haveC = true;
        } else if (!haveA) {
            a = id;
            haveA = true;
        } else if (!haveB) {
            b = id;
            haveB = true;
        }
    }
    for (int id : n2)
        if (!contains(n1, id)) {
            d = id;
            haveD = true;
            break;
        }
    // Pairs sharing fewer than two nodes, or all three, score 0.0. So does a missing node, or a
    // candidate triangle of non-positive quality. Convexity and carried fields are not tested
    // here.
    if (!haveA || !haveB || !haveC || !haveD || c == d)
        return 0.0;
    BrelmPoint3D pa, pb, pc, pd;
    if (!positionOf(*mesh, a, pa) || !positionOf(*mesh, b, pb) || !positionOf(*mesh, c, pc) ||
        !positionOf(*mesh, d, pd))
        return 0.0;
    const double q1 = triangleQuality(pc, pd, pa);
    const double q2 = triangleQuality(pc, pd, pb);
    if (q1 <= 0.0 || q2 <= 0.0)
        return 0.0;
    return (q1 + q2) / 2.0;
}

double BrelmMeshGenerator::calculateTrianglePairQuality(BrelmMeshElement* t1, BrelmMeshElement* t2, BrelmMesh* mesh)
{
    if (!t1 || !t2 || !mesh)
        return 0.0;
    std::vector<BrelmPoint3D> scratch;
    return (brelm_internal::elementQuality(*mesh, *t1, ASPECT_RATIO, scratch) +
            brelm_internal::elementQuality(*mesh, *t2, ASPECT_RATIO, scratch)) /
           2.0;
}

namespace {

// Describes one side of a tetrahedron: its sorted corner ids, the index of its tetrahedron in
// tets, and the node opposite it.
struct FaceEntry {
    std::array<int, 3> key;
    std::size_t tet;
    int opposite;
};

// Accepts the 2-3 flip of (a, b, c, d) and (a, b, c, e) when the three tetrahedra around
// d-e fill the same volume, raise both the minimum and the mean quality and do not fold
// towards flat.
bool acceptFaceSwap(const BrelmMesh& mesh, int a, int b, int c, int d, int e)
{
    BrelmPoint3D pa, pb, pc, pd, pe;
    if (!positionOf(mesh, a, pa) || !positionOf(mesh, b, pb) || !positionOf(mesh, c, pc) ||
        !positionOf(mesh, d, pd) || !positionOf(mesh, e, pe))
        return false;
    auto volume = [](const BrelmPoint3D& p, const BrelmPoint3D& q, const BrelmPoint3D& r, const BrelmPoint3D& s) {
        return std::fabs(BrelmMeshUtils::calculateTetrahedronVolume(p, q, r, s));
    };
    auto quality = [](const BrelmPoint3D& p, const BrelmPoint3D& q, const BrelmPoint3D& r, const BrelmPoint3D& s) {
        return BrelmMeshUtils::calculateTetrahedronQuality(p, q, r, s, ASPECT_RATIO);
    };
    // Shapes are unsigned here, as the volumes: the new tetrahedra are oriented afterwards.
    auto shape = [](const BrelmPoint3D& p, const BrelmPoint3D& q, const BrelmPoint3D& r, const BrelmPoint3D& s) {
        return std::fabs(brelm_internal::tetrahedronShape(p, q, r, s));
    };
    // The pair (a, b, c, d) and (a, b, c, e) is to be replaced by three tetrahedra around edge
    // d-e, one for each side of triangle a, b, c.
    const double q1 = quality(pa, pb, pc, pd);
    const double q2 = quality(pa, pb, pc, pe);
    const double oldWorstShape = std::min(shape(pa, pb, pc, pd), shape(pa, pb, pc, pe));
    const double oldVolume = volume(pa, pb, pc, pd) + volume(pa, pb, pc, pe);
    if (oldVolume <= 1e-12 || q1 <= 0.0 || q2 <= 0.0)
        return false;
    const BrelmPoint3D ring[4] = {pa, pb, pc, pa};
    double newVolume = 0.0, sum = 0.0, minimum = 1e300, newWorstShape = 1.0;
    for (int k = 0; k < 3; ++k) {
        const double v = volume(pd, pe, ring[k], ring[k + 1]);
        const double q = quality(pd, pe, ring[k], ring[k + 1]);
        if (v <= 1e-12 || q <= 0.0)
            return false;
        newWorstShape = std::min(newWorstShape, shape(pd, pe, ring[k], ring[k + 1]));
        newVolume += v;
        sum += q;
        minimum = std::min(minimum, q);
    }
    // The volume match tests that the three new tetrahedra fill the region of the old pair, which
    // holds when d-e crosses triangle a, b, c. The tolerance is 1e-6 of the old volume, with a
    // floor of 1e-9.
    if (std::fabs(newVolume - oldVolume) > std::max(oldVolume * 1e-6, 1e-9))
        return false;
    // The edge ratio cannot see a sliver, so a flip that raises it may still make one.
    return minimum > std::min(q1, q2) + 1e-6 && sum / 3.0 > (q1 + q2) / 2.0 + 1e-6 &&
           brelm_internal::staysClearOfFlat(oldWorstShape, newWorstShape);
}

} // namespace

void BrelmMeshGenerator::performFaceSwapOptimization(BrelmMesh* mesh)
{
    if (!mesh)
        return;
    mesh->buildConnectivity();
    // A tetrahedron below 0.55 counts as a hotspot. Without any hotspot, no faces are gathered at
    // all.
    constexpr double kHotspot = 0.55;
    std::vector<BrelmMeshElement*> tets;
    for (BrelmMeshElement* e : mesh->getElements())
        if (e && e->getType() == TETRAHEDRON)
            tets.push_back(e);
    std::vector<double> quality(tets.size());
    bool hotspot = false;
    {
        std::vector<BrelmPoint3D> scratch;
        for (std::size_t i = 0; i < tets.size(); ++i) {
            quality[i] = brelm_internal::elementQuality(*mesh, *tets[i], ASPECT_RATIO, scratch);
            hotspot = hotspot || quality[i] < kHotspot;
        }
    }
    if (!hotspot) {
        reportProgress(0.82, "Skipped tetra 2-3 face swaps: no quality hotspot below trigger");
        return;
    }

    // Each row lists a face's three corners and then the corner opposite it.
    static const int kFaces[4][4] = {{0, 1, 2, 3}, {0, 1, 3, 2}, {0, 2, 3, 1}, {1, 2, 3, 0}};
    std::vector<FaceEntry> faces;
    faces.reserve(tets.size() * 4);
    for (std::size_t i = 0; i < tets.size(); ++i) {
        const std::vector<int>& n = tets[i]->getNodeIds();
        if (n.size() != 4)
            continue;
        for (const auto& f : kFaces) {
            std::array<int, 3> key{n[static_cast<std::size_t>(f[0])], n[static_cast<std::size_t>(f[1])],
                                   n[static_cast<std::size_t>(f[2])]};
            // Sorting the corners makes the same face, seen from two tetrahedra, produce equal
            // keys whatever order each lists them in.
            std::sort(key.begin(), key.end());
            faces.push_back({key, i, n[static_cast<std::size_t>(f[3])]});
        }
    }
    // Entries of one face stay in element-list order.
    std::stable_sort(faces.begin(), faces.end(),
                     [](const FaceEntry& x, const FaceEntry& y) { return x.key < y.key; });

    std::vector<char> gone(tets.size(), 0);
    std::vector<int> replaced;
    int swaps = 0;
    for (std::size_t i = 0; i < faces.size();) {
        std::size_t j = i + 1;
        while (j < faces.size() && faces[j].key == faces[i].key)
            ++j;
        // A key met exactly twice is an interior face between two tetrahedra. A single entry is a
        // boundary face and is skipped, as is any key met three or more times.
        if (j - i == 2) {
            const FaceEntry& f1 = faces[i];
            const FaceEntry& f2 = faces[i + 1];
            const BrelmMeshElement& t1 = *tets[f1.tet];
            const BrelmMeshElement& t2 = *tets[f2.tet];
            const int a = f1.key[0], b = f1.key[1], c = f1.key[2];
            const int d = f1.opposite, e = f2.opposite;
            // Through gone, each tetrahedron joins at most one flip per pass. At least one of the
            // pair must be a hotspot, and both must carry the same fields, since the children copy
            // t1's. Requiring different f1.tet and f2.tet keeps a tetrahedron from pairing with
            // itself.
            if (f1.tet != f2.tet && !gone[f1.tet] && !gone[f2.tet] && sameCarriedFields(t1, t2) &&
                (quality[f1.tet] < kHotspot || quality[f2.tet] < kHotspot) && d != e &&
                acceptFaceSwap(*mesh, a, b, c, d, e)) {
                // The ring yields children (d, e, a, b), (d, e, b, c) and (d, e, c, a).
                // orientPositive sets each one's orientation, which this listing alone does not
                // fix.
                const int ring[4] = {a, b, c, a};
                for (int k = 0; k < 3; ++k) {
                    auto* child = new BrelmMeshElement(TETRAHEDRON, {d, e, ring[k], ring[k + 1]});
                    brelm_internal::copyCarriedFields(t1, *child);
                    brelm_internal::orientPositive(*mesh, *child);
                    mesh->addElement(child);
                }
                gone[f1.tet] = gone[f2.tet] = 1;
                replaced.push_back(t1.getId());
                replaced.push_back(t2.getId());
                ++swaps;
            }
        }
        i = j;
    }
    // Replaced tetrahedra leave in one batch, and then connectivity and edges are rebuilt. A call
    // makes a single pass, so faces of the new tetrahedra are examined only on a later call.
    if (swaps > 0) {
        mesh->removeElements(replaced);
        mesh->buildConnectivity();
        mesh->buildEdges();
        reportProgress(0.82, "Accepted " + std::to_string(swaps) + " tetra 2-3 face swaps");
    } else {
        reportProgress(0.82, "No beneficial tetra 2-3 face swaps found");
    }
}
