// Tetrahedralisation on index lists: a first tetrahedron of input points, then each
// further point splits every tetrahedron that contains it into four. No empty-sphere test
// is made, so the result covers the first tetrahedron's hull only, not the Delaunay one.

#include "BrelmMeshGenerator.h"

#include "BrelmMesh.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshNode.h"
#include "BrelmMeshUtils.h"

#include <algorithm>
#include <cmath>
#include <memory>

// Scans index quadruples in lexicographic order and keeps the first whose absolute volume exceeds
// 1e-12, so collinear or coplanar leading points are skipped; when all points are coplanar every
// quadruple is tried and false is returned.
bool BrelmMeshGenerator::findInitialTetrahedron(const std::vector<BrelmPoint3D>& points,
                                                std::vector<int>& tetrahedron) const
{
    const std::size_t n = points.size();
    if (n < 4)
        return false;
    tetrahedron.clear();
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            for (std::size_t k = j + 1; k < n; ++k)
                for (std::size_t l = k + 1; l < n; ++l)
                    if (std::fabs(BrelmMeshUtils::calculateTetrahedronVolume(points[i], points[j], points[k],
                                                                             points[l])) > 1e-12) {
                        tetrahedron = {static_cast<int>(i), static_cast<int>(j), static_cast<int>(k),
                                       static_cast<int>(l)};
                        return true;
                    }
    return false;
}

bool BrelmMeshGenerator::isPointInsideTetrahedron(const BrelmPoint3D& point, const std::vector<BrelmPoint3D>& points,
                                                  const std::vector<int>& tetrahedron) const
{
    // A malformed tetrahedron or an out-of-range index counts as outside rather than failing.
    if (tetrahedron.size() != 4)
        return false;
    for (int index : tetrahedron)
        if (index < 0 || static_cast<std::size_t>(index) >= points.size())
            return false;
    const BrelmPoint3D& o = points[static_cast<std::size_t>(tetrahedron[0])];
    const BrelmVector3D e1(o, points[static_cast<std::size_t>(tetrahedron[1])]);
    const BrelmVector3D e2(o, points[static_cast<std::size_t>(tetrahedron[2])]);
    const BrelmVector3D e3(o, points[static_cast<std::size_t>(tetrahedron[3])]);
    const BrelmVector3D r(o, point);
    // Solves r = u*e1 + v*e2 + w*e3 by Cramer's rule; a near-zero det means a flat tetrahedron,
    // which contains nothing.
    const double det = e1.dot(e2.cross(e3));
    if (std::fabs(det) < 1e-12)
        return false;
    const double u = r.dot(e2.cross(e3)) / det;
    const double v = e1.dot(r.cross(e3)) / det;
    const double w = e1.dot(e2.cross(r)) / det;
    constexpr double eps = -1e-12;
    // Inside when all four barycentric weights are at least -1e-12: for the unit corner
    // tetrahedron and point (0.25,0.25,0.25), u=v=w=0.25 and the fourth weight is 0.25, while
    // (1,1,1) gives a fourth weight of -2.
    return u >= eps && v >= eps && w >= eps && 1.0 - u - v - w >= eps;
}

void BrelmMeshGenerator::insertPointToDelaunayTriangulation(const std::vector<BrelmPoint3D>& points,
                                                            std::vector<std::vector<int>>& tetrahedra,
                                                            std::size_t index) const
{
    if (index >= points.size())
        return;
    const int p = static_cast<int>(index);
    std::vector<std::vector<int>> next;
    // Each split replaces one tetrahedron by four, a net gain of three, hence the extra capacity.
    next.reserve(tetrahedra.size() + 3);
    for (std::vector<int>& t : tetrahedra) {
        if (t.size() != 4)
            continue;
        // Because of the tolerance a point on a shared face or edge lies inside several
        // tetrahedra, and each of them is split.
        if (isPointInsideTetrahedron(points[index], points, t)) {
            const int a = t[0], b = t[1], c = t[2], d = t[3];
            next.push_back({p, a, b, c});
            next.push_back({p, a, b, d});
            next.push_back({p, a, c, d});
            next.push_back({p, b, c, d});
        } else {
            // Moving out of the old list is harmless because it is swapped away and discarded
            // below.
            next.push_back(std::move(t));
        }
    }
    tetrahedra.swap(next);
}

void BrelmMeshGenerator::removeSuperTetrahedron(std::vector<std::vector<int>>& tetrahedra) const
{
    if (tetrahedra.empty())
        return;
    // Treats the four largest vertex indices as the removable set: with highest index 9, any
    // tetrahedron using 6, 7, 8 or 9 is erased.
    int highest = 0;
    for (const std::vector<int>& t : tetrahedra)
        for (int v : t)
            highest = std::max(highest, v);
    const int first = highest - 3;
    tetrahedra.erase(std::remove_if(tetrahedra.begin(), tetrahedra.end(),
                                    [first](const std::vector<int>& t) {
                                        return std::any_of(t.begin(), t.end(), [first](int v) { return v >= first; });
                                    }),
                     tetrahedra.end());
}

bool BrelmMeshGenerator::parallelDelaunayTetrahedralization(const std::vector<BrelmPoint3D>& input,
                                                            std::vector<std::vector<int>>& tetrahedra,
                                                            const BrelmMeshParameters& parameters) const
{
    if (input.size() < 4)
        return false;
    tetrahedra.clear();
    // Insertion works on a private copy of the input points.
    const std::vector<BrelmPoint3D> points = input;
    std::vector<int> first;
    if (!findInitialTetrahedron(points, first))
        return false;
    tetrahedra.push_back(first);
    // Serial path: points after index 3 are inserted in order, then the four highest indices are
    // stripped, and success requires something left.
    if (!parameters.enableParallel || points.size() <= 1000) {
        for (std::size_t i = 4; i < points.size(); ++i)
            insertPointToDelaunayTriangulation(points, tetrahedra, i);
        removeSuperTetrahedron(tetrahedra);
        return !tetrahedra.empty();
    }
    // For more than 1000 points with parallel enabled, every point from index 0 is inserted in
    // order, no removal step runs, and success is always reported.
    for (std::size_t i = 0; i < points.size(); ++i)
        insertPointToDelaunayTriangulation(points, tetrahedra, i);
    return true;
}

bool BrelmMeshGenerator::parallelPointInsertion(const std::vector<BrelmPoint3D>& points,
                                                std::vector<std::vector<int>>& tetrahedra,
                                                const BrelmMeshParameters& /*parameters*/) const
{
    // Needs an existing tetrahedron list to split; points are inserted one at a time in index
    // order.
    if (points.empty() || tetrahedra.empty())
        return false;
    for (std::size_t i = 0; i < points.size(); ++i)
        insertPointToDelaunayTriangulation(points, tetrahedra, i);
    return true;
}

double BrelmMeshGenerator::tetrahedronVolume(const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c,
                                             const BrelmPoint3D& d) const
{
    // Signed volume, a sixth of the triple product: a at the origin with b, c, d on the unit axes
    // gives +1/6, and swapping c and d gives -1/6.
    return BrelmVector3D(a, b).dot(BrelmVector3D(a, c).cross(BrelmVector3D(a, d))) / 6.0;
}

bool BrelmMeshGenerator::buildMeshFromDelaunayResult(const std::vector<BrelmPoint3D>& points,
                                                     const std::vector<std::vector<int>>& tetrahedra, BrelmMesh* mesh,
                                                     const BrelmMeshParameters& /*parameters*/) const
{
    if (!mesh)
        return false;
    // Node ids equal point indices so each tetrahedron's index list serves directly as its element
    // node ids; the mesh is appended to, not cleared.
    for (std::size_t i = 0; i < points.size(); ++i) {
        auto node = std::make_unique<BrelmMeshNode>(points[i]);
        node->setId(static_cast<int>(i));
        mesh->addNode(node.release());
    }
    // Entries without exactly four indices are skipped.
    for (const std::vector<int>& t : tetrahedra)
        if (t.size() == 4)
            mesh->addElement(new BrelmMeshElement(TETRAHEDRON, t));
    mesh->buildConnectivity();
    return true;
}
