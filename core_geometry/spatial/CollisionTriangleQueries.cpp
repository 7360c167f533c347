// Tests between the cached triangles and face boxes of two parts. They only read the caches
// and hold their entries for their duration, so many run at once.

#include "CollisionIndex.h"
#include "CollisionMeshCache.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>
#include <unordered_map>

using namespace OvraCollisionGeometry;

namespace {

using TriBVH = OvraCollisionEngine::TriBVH;
using NodePair = std::pair<std::int32_t, std::int32_t>;

bool Usable(const std::shared_ptr<TriBVH>& bvh)
{
    return bvh && !bvh->nodes.empty();
}

// Walks the node pairs of two hierarchies whose boxes overlap within tol, meeting each pair
// once (a pair of inner nodes splits both), and runs `leaves` on every pair of leaves; stops
// as soon as `leaves` answers true. With a budget, each node pair met spends one and the walk
// gives up (false, the budget left at 0) once none is left.
template <typename LeafTest>
bool DualTraversal(const TriBVH& a, const TriBVH& b, double tol, LeafTest leaves, std::int64_t* budget = nullptr)
{
    // Nodes of a built hierarchy hold triangles, so their boxes are never void.
    const double reach = 2.0 * std::max(tol, 0.0);
    std::vector<NodePair> stack;
    stack.reserve(64);
    stack.emplace_back(a.Root(), b.Root());
    while (!stack.empty()) {
        if (budget && (*budget)-- <= 0) {
            *budget = 0;
            return false;
        }
        const NodePair top = stack.back();
        stack.pop_back();
        const TriBVH::Node& na = a.nodes[top.first];
        const TriBVH::Node& nb = b.nodes[top.second];
        if (!BoxesMeet(na.box, nb.box, reach))
            continue;
        const bool leafA = na.IsLeaf();
        const bool leafB = nb.IsLeaf();
        if (leafA && leafB) {
            if (leaves(na, nb))
                return true;
            continue;
        }
        const std::int32_t childrenA[2] = {leafA ? top.first : na.left, leafA ? -1 : na.right};
        const std::int32_t childrenB[2] = {leafB ? top.second : nb.left, leafB ? -1 : nb.right};
        for (std::int32_t ca : childrenA) {
            if (ca < 0)
                continue;
            for (std::int32_t cb : childrenB)
                if (cb >= 0)
                    stack.emplace_back(ca, cb);
        }
    }
    return false;
}

bool FacesOverlap(const std::vector<FaceBoxEntry>& a, const std::vector<FaceBoxEntry>& b, double tol,
                  std::vector<std::pair<int, int>>& facePairs)
{
    bool found = false;
    for (const FaceBoxEntry& fa : a) {
        Bnd_Box boxA = fa.box;
        boxA.Enlarge(tol);
        for (const FaceBoxEntry& fb : b) {
            Bnd_Box boxB = fb.box;
            boxB.Enlarge(tol);
            if (!boxA.IsOut(boxB)) {
                facePairs.emplace_back(fa.ordinal, fb.ordinal);
                found = true;
            }
        }
    }
    return found;
}

template <typename Cache>
bool InRange(const Cache& cache, int i, int j)
{
    const auto size = static_cast<int>(cache.size());
    return i >= 0 && j >= 0 && i < size && j < size;
}

// The face BVH and the face octree keep the same face boxes; a pair missing either cache may overlap.
template <typename Cache>
bool CachedFacesOverlap(const Cache& cache, int i, int j, double tol, std::vector<std::pair<int, int>>& facePairs)
{
    if (!InRange(cache, i, j) || !cache[i] || !cache[j])
        return true;
    if (cache[i]->faces.empty())
        return false;
    return FacesOverlap(cache[i]->faces, cache[j]->faces, tol, facePairs);
}

} // namespace

bool OvraCollisionEngine::triBVHPossibleOverlap(int i, int j, double tol) const
{
    if (!InRange(m_triCache, i, j))
        return true;
    const std::shared_ptr<TriBVH> a = m_triCache[i];
    const std::shared_ptr<TriBVH> b = m_triCache[j];
    if (!Usable(a) || !Usable(b))
        return true;
    return DualTraversal(*a, *b, tol, [](const TriBVH::Node&, const TriBVH::Node&) { return true; });
}

bool OvraCollisionEngine::triBVHIntersect(int i, int j, double eps) const
{
    if (!InRange(m_triCache, i, j))
        return false;
    const std::shared_ptr<TriBVH> a = m_triCache[i];
    const std::shared_ptr<TriBVH> b = m_triCache[j];
    if (!Usable(a) || !Usable(b))
        return false;
    return DualTraversal(*a, *b, eps, [&](const TriBVH::Node& la, const TriBVH::Node& lb) {
        for (std::int32_t ta = la.first; ta < la.first + la.count; ++ta) {
            const Triangle triA = a->TriangleAt(ta);
            for (std::int32_t tb = lb.first; tb < lb.first + lb.count; ++tb)
                if (TrianglesIntersect(triA, b->TriangleAt(tb), eps))
                    return true;
        }
        return false;
    });
}

OvraCollisionEngine::MeshContact OvraCollisionEngine::triBVHTouching(int i, int j, double eps) const
{
    if (!InRange(m_triCache, i, j))
        return MeshContact::Unknown;
    // The engine's run holds the caches unchanged while it tests pairs.
    const TriBVH* a = m_triCache[i].get();
    const TriBVH* b = m_triCache[j].get();
    const auto framed = [](const TriBVH& bvh) {
        return !bvh.nodes.empty() && bvh.triangleBoxes.size() == bvh.triangles.size()
               && bvh.triangleNormals.size() == bvh.triangles.size();
    };
    if (!a || !b || !framed(*a) || !framed(*b))
        return MeshContact::Unknown;
    std::int64_t budget = m_config.bvhMaxIterations > 0 ? m_config.bvhMaxIterations : 10000000;
    const double reach = 2.0 * std::max(eps, 0.0);
    // Only node pairs within reach are walked. A triangle pair is tested for crossing first,
    // then for a distance within eps, once it passes the box test and no plane separates it:
    // neither the plane of one triangle from the other's whole leaf, nor from the other
    // triangle.
    const bool touching = DualTraversal(
        *a, *b, eps,
        [&](const TriBVH::Node& la, const TriBVH::Node& lb) {
            // Bit k: triangle lb.first + k has all of leaf la beyond its plane.
            std::uint64_t beyondB = 0;
            if (lb.count <= 64) {
                for (std::int32_t k = 0; k < lb.count; ++k) {
                    const std::int32_t tb = lb.first + k;
                    const Vec3& normal = b->triangleNormals[tb];
                    if (PlaneSeparatesBox(normal, Dot(normal, b->vertices[b->triangles[tb][0]]), la.box, eps))
                        beyondB |= std::uint64_t{1} << k;
                }
            }
            for (std::int32_t ta = la.first; ta < la.first + la.count; ++ta) {
                const Aabb& boxA = a->triangleBoxes[ta];
                if (!BoxesMeet(boxA, lb.box, reach))
                    continue;
                const Triangle triA = a->TriangleAt(ta);
                const Vec3& normalA = a->triangleNormals[ta];
                if (PlaneSeparatesBox(normalA, Dot(normalA, triA.v[0]), lb.box, eps))
                    continue;
                for (std::int32_t tb = lb.first; tb < lb.first + lb.count; ++tb) {
                    const std::int32_t k = tb - lb.first;
                    if (k < 64 && ((beyondB >> k) & 1u))
                        continue;
                    if (!BoxesMeet(boxA, b->triangleBoxes[tb], reach))
                        continue;
                    const Triangle triB = b->TriangleAt(tb);
                    if (PlaneSeparates(triA, normalA, triB, eps)
                        || PlaneSeparates(triB, b->triangleNormals[tb], triA, eps))
                        continue;
                    // Most pairs that get this far neither cross nor touch: an edge axis that
                    // parts them spares the fifteen distances of the within test.
                    if (TrianglesCross(triA, triB, eps)
                        || (!EdgeAxesSeparate(triA, triB, eps) && TrianglesWithin(triA, triB, eps)))
                        return true;
                }
            }
            return false;
        },
        &budget);
    if (touching)
        return MeshContact::Touching;
    return budget > 0 ? MeshContact::Apart : MeshContact::Unknown;
}

bool OvraCollisionEngine::triBVHDistance(int i, int j, double eps, double& distance, bool& touching) const
{
    distance = std::numeric_limits<double>::infinity();
    touching = false;
    if (!InRange(m_triCache, i, j))
        return false;
    const std::shared_ptr<TriBVH> a = m_triCache[i];
    const std::shared_ptr<TriBVH> b = m_triCache[j];
    if (!Usable(a) || !Usable(b))
        return false;

    const double rootGap = std::sqrt(BoxDistance2(a->nodes[a->Root()].box, b->nodes[b->Root()].box));
    if (rootGap > 10.0 * eps) {
        distance = rootGap;
        return true;
    }

    double best2 = std::numeric_limits<double>::infinity();
    const std::int64_t iterationLimit = m_config.bvhMaxIterations > 0 ? m_config.bvhMaxIterations : 10000000;
    const double separation = m_config.bvhSeparationFactor > 0.0 ? m_config.bvhSeparationFactor : 100.0;
    const double limit2 = (separation * eps) * (separation * eps);
    const double eps2 = eps * eps;

    // Nearest node pairs first: the search stops early only once every pair left is farther
    // apart than the separation limit, so parts that touch are never called apart.
    struct Item
    {
        double gap2;
        std::int32_t a;
        std::int32_t b;
        bool operator<(const Item& o) const { return gap2 > o.gap2; }
    };
    std::vector<Item> storage;
    storage.reserve(64);
    std::priority_queue<Item> queue(std::less<Item>(), std::move(storage));
    queue.push({0.0, a->Root(), b->Root()});
    std::int64_t iterations = 0;
    while (!queue.empty()) {
        if (++iterations > iterationLimit) {
            if (std::isfinite(best2)) {
                distance = std::sqrt(best2);
                touching = best2 <= eps2;
            }
            return std::isfinite(best2);
        }
        const Item item = queue.top();
        queue.pop();
        if (item.gap2 >= best2)
            break; // every pair left is at least as far as the best found
        if (item.gap2 > limit2 && item.gap2 > eps2) {
            // Clearly apart: nothing left comes closer than the separation limit.
            distance = std::sqrt(std::min(best2, item.gap2));
            return true;
        }
        const TriBVH::Node& na = a->nodes[item.a];
        const TriBVH::Node& nb = b->nodes[item.b];
        if (na.IsLeaf() && nb.IsLeaf()) {
            for (std::int32_t ta = na.first; ta < na.first + na.count; ++ta) {
                const Triangle triA = a->TriangleAt(ta);
                for (std::int32_t tb = nb.first; tb < nb.first + nb.count; ++tb) {
                    const double t2 = TriangleTriangleDistance2(triA, b->TriangleAt(tb));
                    best2 = std::min(best2, t2);
                    if (t2 <= eps2) {
                        touching = true;
                        distance = std::sqrt(t2);
                        return true;
                    }
                }
            }
            continue;
        }
        const std::int32_t childrenA[2] = {na.IsLeaf() ? item.a : na.left, na.IsLeaf() ? -1 : na.right};
        const std::int32_t childrenB[2] = {nb.IsLeaf() ? item.b : nb.left, nb.IsLeaf() ? -1 : nb.right};
        for (std::int32_t ca : childrenA) {
            if (ca < 0)
                continue;
            for (std::int32_t cb : childrenB) {
                if (cb < 0)
                    continue;
                const double gap2 = BoxDistance2(a->nodes[ca].box, b->nodes[cb].box);
                if (gap2 < best2)
                    queue.push({gap2, ca, cb});
            }
        }
    }
    if (!std::isfinite(best2))
        return false;
    distance = std::sqrt(best2);
    touching = false;
    return true;
}

bool OvraCollisionEngine::triOctreeIntersect(int i, int j, double eps, double& distance, bool& touching) const
{
    distance = std::numeric_limits<double>::infinity();
    touching = false;
    if (!InRange(m_triCache, i, j))
        return false;
    const std::shared_ptr<TriBVH> a = m_triCache[i];
    const std::shared_ptr<TriBVH> b = m_triCache[j];
    if (!a || !b || a->triangles.empty() || b->triangles.empty())
        return false;

    Aabb all;
    for (const Vec3& v : a->vertices)
        all.Add(v);
    for (const Vec3& v : b->vertices)
        all.Add(v);
    for (int k = 0; k < 3; ++k) {
        all.lo[k] -= eps;
        all.hi[k] += eps;
    }
    const double size = std::max({all.Extent(0), all.Extent(1), all.Extent(2), 1.0});
    const int n = OvraCollisionCache::TriangleGridCellsPerAxis(a->triangles.size() + b->triangles.size());
    const double cellSize = size / n;

    // A triangle goes into every cell its box (enlarged by eps) touches, so triangles that
    // cross always share a cell.
    std::unordered_map<CellKey, std::pair<std::vector<std::int32_t>, std::vector<std::int32_t>>, CellKeyHash> cells;
    const auto insert = [&](const TriBVH& bvh, bool first) {
        for (std::size_t t = 0; t < bvh.triangles.size(); ++t) {
            const Triangle tri = bvh.TriangleAt(static_cast<std::int32_t>(t));
            const Aabb box = TriangleBox(tri.v[0], tri.v[1], tri.v[2]);
            std::int32_t lo[3];
            std::int32_t hi[3];
            for (int k = 0; k < 3; ++k) {
                lo[k] = CellCoordinate(box.lo[k] - eps - all.lo[k], cellSize);
                hi[k] = CellCoordinate(box.hi[k] + eps - all.lo[k], cellSize);
            }
            for (std::int32_t x = lo[0]; x <= hi[0]; ++x)
                for (std::int32_t y = lo[1]; y <= hi[1]; ++y)
                    for (std::int32_t z = lo[2]; z <= hi[2]; ++z) {
                        auto& lists = cells[CellKey{x, y, z}];
                        (first ? lists.first : lists.second).push_back(static_cast<std::int32_t>(t));
                    }
        }
    };
    insert(*a, true);
    insert(*b, false);

    double best2 = std::numeric_limits<double>::infinity();
    for (const auto& cell : cells) {
        const auto& lists = cell.second;
        if (lists.first.empty() || lists.second.empty())
            continue;
        for (std::int32_t ta : lists.first) {
            const Triangle triA = a->TriangleAt(ta);
            for (std::int32_t tb : lists.second) {
                const Triangle triB = b->TriangleAt(tb);
                if (TrianglesIntersect(triA, triB, eps)) {
                    touching = true;
                    distance = 0.0;
                    return true;
                }
                best2 = std::min(best2, TriangleTriangleDistance2(triA, triB));
            }
        }
    }
    if (!std::isfinite(best2))
        return false;
    distance = std::sqrt(best2);
    touching = best2 <= eps * eps;
    return true;
}

bool OvraCollisionEngine::faceBVHPossibleOverlap(int i, int j, double tol,
                                                 std::vector<std::pair<int, int>>& facePairs) const
{
    return CachedFacesOverlap(m_faceBVHCache, i, j, tol, facePairs);
}

bool OvraCollisionEngine::faceOctreePossibleOverlap(int i, int j, double tol,
                                                    std::vector<std::pair<int, int>>& facePairs) const
{
    return CachedFacesOverlap(m_faceOctreeCache, i, j, tol, facePairs);
}

double OvraCollisionEngine::meshSlack(int i, int j) const
{
    if (!InRange(m_triCache, i, j) || !m_triCache[i] || !m_triCache[j])
        return 0.0;
    return m_triCache[i]->deflection + m_triCache[j]->deflection;
}
