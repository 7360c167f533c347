// The geometric core of the conformal fusion and of the fragment classification, on CGAL's
// kernel with exact predicates: the two surfaces are refined along each other so that every
// intersection curve becomes a chain of edges in both, its points computed once and shared
// (coplanar and touching contacts are imprinted exactly on both sides, nothing is moved);
// the pieces of one surface between the curves are then placed inside, outside or on the
// other with an exact side-of-surface test. All CGAL templates live in this one unit.
#include "BrelmBooleanInternal.h"
#include "BrelmBooleanSurfaceBuild.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/bbox.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/intersection.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Polygon_mesh_processing/orient_polygon_soup.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Surface_mesh.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <numeric>
#include <unordered_map>

namespace brelm_boolean {

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Point = Kernel::Point_3;
using Mesh = CGAL::Surface_mesh<Point>;
using FaceIndex = Mesh::Face_index;
using VertexIndex = Mesh::Vertex_index;
using EdgeIndex = Mesh::Edge_index;
namespace PMP = CGAL::Polygon_mesh_processing;

const char* const kFaceOrigin = "f:brelm_origin";
const char* const kVertexOrigin = "v:brelm_origin";

// Faces split by the refinement keep the element they came from.
struct OriginVisitor : public PMP::Corefinement::Default_visitor<Mesh> {
    int parentOrigin = -1;
    void before_subface_creations(FaceIndex parent, Mesh& mesh)
    {
        parentOrigin = mesh.property_map<FaceIndex, int>(kFaceOrigin).first[parent];
    }
    void after_subface_created(FaceIndex child, Mesh& mesh)
    {
        mesh.property_map<FaceIndex, int>(kFaceOrigin).first[child] = parentOrigin;
    }
};

bool toSurfaceMesh(const TriangleSoup& soup, Mesh& mesh)
{
    std::vector<Point> points;
    points.reserve(soup.points.size());
    for (const BrelmPoint3D& p : soup.points)
        points.emplace_back(p.getX(), p.getY(), p.getZ());
    const std::size_t given = points.size();
    if (!buildTriangleSurfaceMesh(points, soup.triangles, mesh)) {
        // A pinched vertex gets one copy per fan; the copies keep the position.
        std::vector<std::vector<std::size_t>> polygons;
        polygons.reserve(soup.triangles.size());
        for (const auto& t : soup.triangles)
            polygons.push_back({static_cast<std::size_t>(t[0]), static_cast<std::size_t>(t[1]),
                                static_cast<std::size_t>(t[2])});
        PMP::orient_polygon_soup(points, polygons);
        if (!PMP::is_polygon_soup_a_polygon_mesh(polygons) || polygons.size() != soup.triangles.size())
            return false;
        PMP::polygon_soup_to_polygon_mesh(points, polygons, mesh);
    }
    if (mesh.number_of_faces() != soup.triangles.size())
        return false;
    auto faceOrigin = mesh.add_property_map<FaceIndex, int>(kFaceOrigin, -1).first;
    auto vertexOrigin = mesh.add_property_map<VertexIndex, int>(kVertexOrigin, -1).first;
    std::size_t f = 0;
    for (FaceIndex face : mesh.faces())
        faceOrigin[face] = soup.triangleOrigin[f++];
    std::size_t v = 0;
    for (VertexIndex vertex : mesh.vertices()) {
        // Copies made for pinched vertices come after the given points.
        vertexOrigin[vertex] = v < given ? soup.pointOrigin[v] : -1;
        ++v;
    }
    return true;
}

// Appends the mesh's points and triangles to the soup.
void appendSurfaceMesh(const Mesh& mesh, TriangleSoup& soup)
{
    const int offset = static_cast<int>(soup.points.size());
    if (offset == 0) {
        soup.points.reserve(mesh.number_of_vertices());
        soup.pointOrigin.reserve(mesh.number_of_vertices());
        soup.triangles.reserve(mesh.number_of_faces());
        soup.triangleOrigin.reserve(mesh.number_of_faces());
    }
    auto faceOrigin = mesh.property_map<FaceIndex, int>(kFaceOrigin).first;
    auto vertexOrigin = mesh.property_map<VertexIndex, int>(kVertexOrigin).first;
    std::vector<int> index(mesh.number_of_vertices() + mesh.number_of_removed_vertices(), -1);
    for (VertexIndex v : mesh.vertices()) {
        index[v] = static_cast<int>(soup.points.size()) - offset;
        const Point& p = mesh.point(v);
        soup.points.emplace_back(p.x(), p.y(), p.z());
        // Vertices the refinement added carry the map's default, -1.
        soup.pointOrigin.push_back(vertexOrigin[v]);
    }
    for (FaceIndex f : mesh.faces()) {
        std::array<int, 3> t{};
        int k = 0;
        for (VertexIndex v : CGAL::vertices_around_face(mesh.halfedge(f), mesh))
            if (k < 3)
                t[k++] = index[v] + offset;
        soup.triangles.push_back(t);
        soup.triangleOrigin.push_back(faceOrigin[f]);
    }
}

// Exact bit pattern of a position: the fused copies share their curve points bit for bit.
struct ExactKey {
    std::uint64_t x, y, z;
    bool operator==(const ExactKey& o) const { return x == o.x && y == o.y && z == o.z; }
};
struct ExactKeyHash {
    std::size_t operator()(const ExactKey& k) const
    {
        return static_cast<std::size_t>(mixBits(mixBits(mixBits(k.x) ^ k.y) ^ k.z));
    }
};
ExactKey exactKey(const BrelmPoint3D& p)
{
    // +0.0 and -0.0 are one position.
    const double c[3] = {p.getX() + 0.0, p.getY() + 0.0, p.getZ() + 0.0};
    ExactKey k{};
    std::memcpy(&k.x, &c[0], 8);
    std::memcpy(&k.y, &c[1], 8);
    std::memcpy(&k.z, &c[2], 8);
    return k;
}

std::uint64_t edgeCode(int a, int b)
{
    if (a > b)
        std::swap(a, b);
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) | static_cast<std::uint32_t>(b);
}

// Triangle as its three position numbers rotated so that the smallest comes first: equal
// triples mean the same triangle with the same facing; the reversed triple the other facing.
std::array<int, 3> rotated(int a, int b, int c)
{
    if (b < a && b < c)
        return {b, c, a};
    if (c < a && c < b)
        return {c, a, b};
    return {a, b, c};
}

int findRoot(std::vector<int>& parent, int i)
{
    while (parent[i] != i) {
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return i;
}

double twiceArea(const TriangleSoup& soup, const std::array<int, 3>& t)
{
    const BrelmVector3D u(soup.points[t[0]], soup.points[t[1]]);
    const BrelmVector3D v(soup.points[t[0]], soup.points[t[2]]);
    return u.cross(v).magnitude();
}

} // namespace

namespace {

// The separate surfaces of a soup (triangles joined through shared points), each with its
// points renumbered and the origins kept. A soup of one surface is moved, not copied.
std::vector<TriangleSoup> splitSurfaces(TriangleSoup& soup)
{
    std::vector<int> parent(soup.points.size());
    std::iota(parent.begin(), parent.end(), 0);
    for (const auto& t : soup.triangles) {
        const int r0 = findRoot(parent, t[0]);
        const int r1 = findRoot(parent, t[1]);
        const int r2 = findRoot(parent, t[2]);
        parent[r1] = r0;
        parent[r2] = r0;
    }
    bool single = true;
    const int firstRoot = soup.triangles.empty() ? -1 : findRoot(parent, soup.triangles[0][0]);
    for (std::size_t t = 1; single && t < soup.triangles.size(); ++t)
        single = findRoot(parent, soup.triangles[t][0]) == firstRoot;
    if (single && !soup.triangles.empty()) {
        std::vector<TriangleSoup> whole;
        whole.push_back(std::move(soup));
        return whole;
    }
    std::unordered_map<int, int> surfaceOf;
    std::vector<TriangleSoup> surfaces;
    std::vector<std::unordered_map<int, int>> local;
    for (std::size_t t = 0; t < soup.triangles.size(); ++t) {
        const int root = findRoot(parent, soup.triangles[t][0]);
        auto found = surfaceOf.emplace(root, static_cast<int>(surfaces.size()));
        if (found.second) {
            surfaces.emplace_back();
            local.emplace_back();
        }
        TriangleSoup& surface = surfaces[found.first->second];
        std::unordered_map<int, int>& ids = local[found.first->second];
        std::array<int, 3> tri{};
        for (int k = 0; k < 3; ++k) {
            const int point = soup.triangles[t][k];
            auto id = ids.emplace(point, static_cast<int>(surface.points.size()));
            if (id.second) {
                surface.points.push_back(soup.points[point]);
                surface.pointOrigin.push_back(soup.pointOrigin[point]);
            }
            tri[k] = id.first->second;
        }
        surface.triangles.push_back(tri);
        surface.triangleOrigin.push_back(soup.triangleOrigin[t]);
    }
    return surfaces;
}

// How far apart two points of the fused soups may lie and still be one point: a few units in
// the last place of the largest coordinate. Points of one input lie far further apart than
// this (input sanitising merges nodes closer than the engine's tolerance).
double samePointReach(const TriangleSoup& first, const TriangleSoup& second)
{
    double scale = 0.0;
    for (const TriangleSoup* soup :
         {static_cast<const TriangleSoup*>(&first), static_cast<const TriangleSoup*>(&second)})
        for (const BrelmPoint3D& p : soup->points)
            scale = std::max({scale, std::fabs(p.getX()), std::fabs(p.getY()), std::fabs(p.getZ())});
    const double reach = 64.0 * std::numeric_limits<double>::epsilon() * scale;
    return reach > 0.0 && std::isfinite(reach) ? reach : 0.0;
}

// Points in cells of twice the reach; each cell lists its points through `next`. The cells a
// box of half-width `reach` around a point touches hold every point within that reach (by
// coordinate), almost always one cell.
class NearPointGrid {
public:
    NearPointGrid(const std::vector<BrelmPoint3D>& points, double reach)
        : m_points(points), m_reach(reach), m_inverse(1.0 / (2.0 * reach)), m_heads(points.size()),
          m_next(points.size(), -1)
    {
        for (std::size_t i = 0; i < points.size(); ++i) {
            const auto entry = m_heads.emplace(cellOf(points[i], 0.0), static_cast<int>(i));
            if (!entry.second) {
                m_next[i] = *entry.first;
                *entry.first = static_cast<int>(i);
            }
        }
    }

    // Calls visit(j) for every point j within the reach of q along each axis.
    template <typename Visit>
    void forEachNear(const BrelmPoint3D& q, Visit&& visit) const
    {
        const PointKey lo = cellOf(q, -m_reach);
        const PointKey hi = cellOf(q, m_reach);
        for (std::int64_t x = lo[0]; x <= hi[0]; ++x)
            for (std::int64_t y = lo[1]; y <= hi[1]; ++y)
                for (std::int64_t z = lo[2]; z <= hi[2]; ++z) {
                    const int* head = m_heads.find(PointKey{x, y, z});
                    for (int j = head ? *head : -1; j >= 0; j = m_next[j]) {
                        const BrelmPoint3D& p = m_points[j];
                        if (std::fabs(p.getX() - q.getX()) <= m_reach && std::fabs(p.getY() - q.getY()) <= m_reach &&
                            std::fabs(p.getZ() - q.getZ()) <= m_reach)
                            visit(j);
                    }
                }
    }

private:
    PointKey cellOf(const BrelmPoint3D& p, double shift) const
    {
        return PointKey{static_cast<std::int64_t>(std::floor((p.getX() + shift) * m_inverse)),
                        static_cast<std::int64_t>(std::floor((p.getY() + shift) * m_inverse)),
                        static_cast<std::int64_t>(std::floor((p.getZ() + shift) * m_inverse))};
    }

    const std::vector<BrelmPoint3D>& m_points;
    double m_reach;
    double m_inverse;
    FlatTable<PointKey, PointKeyHash> m_heads;
    std::vector<int> m_next;
};

// Points of the second soup a few units in the last place from a point of the first take
// that point's position exactly. Such pairs are one point of the two parts (a vertex of one
// copy of a moved part landing on the other's, rounded apart); left distinct, the refinement
// keeps both and joins them by needle triangles that cross their neighbours once the curve
// points around them are rounded.
void snapSecondOntoFirst(const TriangleSoup& first, TriangleSoup& second)
{
    const double reach = samePointReach(first, second);
    if (!(reach > 0.0) || first.points.empty() || second.points.empty())
        return;
    const NearPointGrid grid(first.points, reach);
    for (BrelmPoint3D& q : second.points) {
        int found = -1;
        grid.forEachNear(q, [&found](int j) {
            if (found < 0)
                found = j;
        });
        if (found >= 0)
            q = first.points[found];
    }
}

// Whether a triangle is a needle: all three corners within `reach` of one line.
bool needleTriangle(const TriangleSoup& soup, const std::array<int, 3>& t, double reach)
{
    const BrelmPoint3D& a = soup.points[t[0]];
    const BrelmPoint3D& b = soup.points[t[1]];
    const BrelmPoint3D& c = soup.points[t[2]];
    const double u[3] = {b.getX() - a.getX(), b.getY() - a.getY(), b.getZ() - a.getZ()};
    const double v[3] = {c.getX() - a.getX(), c.getY() - a.getY(), c.getZ() - a.getZ()};
    const double w[3] = {c.getX() - b.getX(), c.getY() - b.getY(), c.getZ() - b.getZ()};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double twiceArea = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    const double longest = std::sqrt(std::max({u[0] * u[0] + u[1] * u[1] + u[2] * u[2],
                                               v[0] * v[0] + v[1] * v[1] + v[2] * v[2],
                                               w[0] * w[0] + w[1] * w[1] + w[2] * w[2]}));
    return twiceArea <= reach * longest;
}

// Points of the refined soups that rounding alone could have set apart take one position.
// The refinement computes each crossing once and exactly, but where an edge of one surface
// crosses the other within a hair of where an edge of the other crosses the first (a part
// and its mirror image or moved copy, a curve through a vertex), it makes two points that
// rounding leaves a unit or two in the last place apart, joined by a side and by needle
// triangles that cross their rounded neighbours. The two ends of such a side, one of them a
// point the refinement made, become one (an input vertex among them gives its position; two
// input vertices are never joined) and the triangles between them, collapsed, are dropped
// from both soups, which keep sharing every curve point bit for bit. A group is left apart
// when joining it would leave either surface with a side used other than once each way
// around the joined point.
void joinRoundedApartPoints(TriangleSoup& first, TriangleSoup& second, double reach, bool needlesOnly)
{
    if (!(reach > 0.0))
        return;
    TriangleSoup* const soups[2] = {&first, &second};
    auto near = [reach](const BrelmPoint3D& p, const BrelmPoint3D& q) {
        return std::fabs(p.getX() - q.getX()) <= reach && std::fabs(p.getY() - q.getY()) <= reach &&
               std::fabs(p.getZ() - q.getZ()) <= reach;
    };
    // The short sides, by their end positions; few or none, so the positions involved are
    // numbered in a small table.
    std::vector<BrelmPoint3D> positions;
    FlatTable<ExactKey, ExactKeyHash> numbers;
    auto numberOf = [&](const BrelmPoint3D& p) {
        const auto entry = numbers.emplace(exactKey(p), static_cast<int>(positions.size()));
        if (entry.second)
            positions.push_back(p);
        return *entry.first;
    };
    std::vector<std::pair<int, int>> shortSides;
    for (const TriangleSoup* soup : soups) {
        for (const auto& t : soup->triangles)
            for (int k = 0; k < 3; ++k) {
                const int a = t[k], b = t[(k + 1) % 3];
                if ((soup->pointOrigin[a] >= 0 && soup->pointOrigin[b] >= 0) ||
                    (needlesOnly && (soup->pointOrigin[a] >= 0 || soup->pointOrigin[b] >= 0)) ||
                    !near(soup->points[a], soup->points[b]) || (needlesOnly && !needleTriangle(*soup, t, reach)))
                    continue;
                const int pa = numberOf(soup->points[a]);
                const int pb = numberOf(soup->points[b]);
                if (pa != pb)
                    shortSides.emplace_back(pa, pb);
            }
    }
    if (shortSides.empty())
        return;

    // Every point of either soup at one of those positions, and whether an input vertex lies there.
    const std::size_t n = positions.size();
    std::vector<char> isInput(n, 0);
    std::vector<int> number[2];
    for (int s = 0; s < 2; ++s) {
        const TriangleSoup& soup = *soups[s];
        number[s].assign(soup.points.size(), -1);
        for (std::size_t i = 0; i < soup.points.size(); ++i)
            if (const int* found = numbers.find(exactKey(soup.points[i]))) {
                number[s][i] = *found;
                if (soup.pointOrigin[i] >= 0)
                    isInput[*found] = 1;
            }
    }
    std::vector<int> parent(n);
    std::iota(parent.begin(), parent.end(), 0);
    for (const auto& [i, j] : shortSides) {
        const int ri = findRoot(parent, i);
        const int rj = findRoot(parent, j);
        if (ri == rj || (isInput[ri] && isInput[rj]))
            continue;
        // The root keeps the input vertex, else the smaller position number.
        const bool iWins = isInput[ri] || (!isInput[rj] && ri < rj);
        parent[iWins ? rj : ri] = iWins ? ri : rj;
    }

    // The groups, and the triangles of each soup that touch one.
    std::vector<int> groupOf(n, -1);
    std::vector<int> groupRoot;
    for (std::size_t i = 0; i < n; ++i) {
        const int root = findRoot(parent, static_cast<int>(i));
        if (root != static_cast<int>(i) && groupOf[root] < 0) {
            groupOf[root] = static_cast<int>(groupRoot.size());
            groupRoot.push_back(root);
        }
    }
    if (groupRoot.empty())
        return;
    for (std::size_t i = 0; i < n; ++i)
        groupOf[i] = groupOf[findRoot(parent, static_cast<int>(i))];
    const std::size_t groups = groupRoot.size();
    // Per group, its touching triangles as (soup, corner position numbers, -1 for the others).
    struct Touching {
        int soup;
        std::array<int, 3> corners;
        std::array<int, 3> points;
    };
    std::vector<std::vector<Touching>> touching(groups);
    for (int s = 0; s < 2; ++s) {
        const TriangleSoup& soup = *soups[s];
        for (const auto& t : soup.triangles) {
            int seen[3];
            int count = 0;
            for (int k = 0; k < 3; ++k) {
                const int position = number[s][t[k]];
                const int g = position >= 0 ? groupOf[position] : -1;
                // A triangle is listed once per group, also with two corners in it.
                if (g < 0 || std::find(seen, seen + count, g) != seen + count)
                    continue;
                seen[count++] = g;
                touching[g].push_back({s, {number[s][t[0]], number[s][t[1]], number[s][t[2]]}, t});
            }
        }
    }
    std::vector<char> accepted(groups, 1);
    // A corner as a key: the joined group's root, the position number, or the soup's point
    // (offset past the position numbers) for a corner at no listed position.
    auto mapped = [&](const Touching& t, int k) {
        const int position = t.corners[k];
        if (position < 0)
            return static_cast<int>(n) + t.points[k];
        const int g = groupOf[position];
        return g >= 0 && accepted[g] ? groupRoot[g] : position;
    };
    std::vector<std::pair<int, int>> sides;
    auto sound = [&](std::size_t g) {
        const int centre = groupRoot[g];
        for (int s = 0; s < 2; ++s) {
            sides.clear();
            for (const Touching& t : touching[g]) {
                if (t.soup != s)
                    continue;
                const std::array<int, 3> m{mapped(t, 0), mapped(t, 1), mapped(t, 2)};
                if (m[0] == m[1] || m[1] == m[2] || m[0] == m[2])
                    continue;
                for (int k = 0; k < 3; ++k)
                    if (m[k] == centre || m[(k + 1) % 3] == centre)
                        sides.emplace_back(m[k], m[(k + 1) % 3]);
            }
            std::sort(sides.begin(), sides.end());
            for (std::size_t k = 0; k < sides.size(); ++k) {
                if (k + 1 < sides.size() && sides[k] == sides[k + 1])
                    return false;
                if (!std::binary_search(sides.begin(), sides.end(), std::make_pair(sides[k].second, sides[k].first)))
                    return false;
            }
        }
        return true;
    };
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t g = 0; g < groups; ++g)
            if (accepted[g] && !sound(g)) {
                accepted[g] = 0;
                changed = true;
            }
    }

    for (int s = 0; s < 2; ++s) {
        TriangleSoup& soup = *soups[s];
        auto groupOfPoint = [&](std::size_t i) {
            const int position = number[s][i];
            const int g = position >= 0 ? groupOf[position] : -1;
            return g >= 0 && accepted[g] ? g : -1;
        };
        // One point of the soup per joined group: an input vertex of the soup if there is one.
        std::vector<int> pointOfGroup(groups, -1);
        bool any = false;
        for (std::size_t i = 0; i < soup.points.size(); ++i) {
            const int g = groupOfPoint(i);
            if (g < 0)
                continue;
            any = true;
            int& chosen = pointOfGroup[g];
            if (chosen < 0 || (soup.pointOrigin[chosen] < 0 && soup.pointOrigin[i] >= 0))
                chosen = static_cast<int>(i);
        }
        if (!any)
            continue;
        std::vector<int> rename(soup.points.size());
        for (std::size_t i = 0; i < soup.points.size(); ++i) {
            const int g = groupOfPoint(i);
            rename[i] = g < 0 ? static_cast<int>(i) : pointOfGroup[g];
            if (g >= 0)
                soup.points[i] = positions[groupRoot[g]];
        }
        std::size_t kept = 0;
        for (std::size_t t = 0; t < soup.triangles.size(); ++t) {
            const std::array<int, 3> tri{rename[soup.triangles[t][0]], rename[soup.triangles[t][1]],
                                         rename[soup.triangles[t][2]]};
            if (tri[0] == tri[1] || tri[1] == tri[2] || tri[0] == tri[2])
                continue;
            soup.triangles[kept] = tri;
            soup.triangleOrigin[kept] = soup.triangleOrigin[t];
            ++kept;
        }
        soup.triangles.resize(kept);
        soup.triangleOrigin.resize(kept);
    }
}

bool boxesMeet(const Mesh& a, const Mesh& b)
{
    const auto ba = CGAL::Polygon_mesh_processing::bbox(a);
    const auto bb = CGAL::Polygon_mesh_processing::bbox(b);
    return CGAL::do_overlap(ba, bb);
}

} // namespace

bool volumesMeet(const BrelmMesh& a, const BrelmMesh& b)
{
    try {
        Mesh ma, mb;
        if (!toSurfaceMesh(triangleSoupOf(a), ma) || !toSurfaceMesh(triangleSoupOf(b), mb))
            return true;
        return PMP::do_intersect(ma, mb, CGAL::parameters::do_overlap_test_of_bounded_sides(true),
                                 CGAL::parameters::do_overlap_test_of_bounded_sides(true));
    } catch (const std::exception&) {
        return true;
    }
}

bool needlesCrossNeighbours(const BrelmMesh& mesh)
{
    const TriangleSoup soup = triangleSoupOf(mesh);
    double scale = 0.0;
    for (const BrelmPoint3D& p : soup.points)
        scale = std::max({scale, std::fabs(p.getX()), std::fabs(p.getY()), std::fabs(p.getZ())});
    const double reach = 64.0 * std::numeric_limits<double>::epsilon() * scale;
    std::vector<char> nearNeedle(soup.points.size(), 0);
    bool any = false;
    for (const auto& t : soup.triangles)
        if (needleTriangle(soup, t, reach)) {
            any = true;
            nearNeedle[t[0]] = nearNeedle[t[1]] = nearNeedle[t[2]] = 1;
        }
    if (!any)
        return false;
    try {
        Mesh m;
        if (!toSurfaceMesh(soup, m))
            return true;
        // The faces around the needles, in the soup's order.
        std::vector<FaceIndex> around;
        std::size_t f = 0;
        for (FaceIndex face : m.faces()) {
            const auto& t = soup.triangles[f++];
            if (nearNeedle[t[0]] || nearNeedle[t[1]] || nearNeedle[t[2]])
                around.push_back(face);
        }
        std::vector<std::pair<FaceIndex, FaceIndex>> pairs;
        PMP::self_intersections(around, m, std::back_inserter(pairs));
        return !pairs.empty();
    } catch (const std::exception&) {
        return true;
    }
}

bool surfaceCutsItself(const BrelmMesh& mesh)
{
    try {
        // A pinched surface is not built: its fans' copies of a vertex would meet as crossings.
        const TriangleSoup soup = triangleSoupOf(mesh);
        std::vector<Point> points;
        points.reserve(soup.points.size());
        for (const BrelmPoint3D& p : soup.points)
            points.emplace_back(p.getX(), p.getY(), p.getZ());
        Mesh m;
        if (!buildTriangleSurfaceMesh(points, soup.triangles, m) || m.number_of_faces() != soup.triangles.size())
            return false;
        return PMP::does_self_intersect(m);
    } catch (const std::exception&) {
        return false;
    }
}

namespace {

// A surface to refine, of which only the triangles whose boxes meet the other side's box go
// into the halfedge mesh: no other triangle can meet the other side, so the refinement
// splits none of them nor any of their sides, and they keep their points. Where those are
// most of the surface (a small tool through a large part), building, refining and reading
// back only the rest saves most of the fusion. `far` lists the triangles kept aside; the
// mesh's vertex origins are then point numbers of `part`.
struct RefinedSurface {
    Mesh mesh;
    std::vector<std::size_t> far;
    bool split = false;
};

bool buildRefinedSurface(const TriangleSoup& part, const CGAL::Bbox_3& reach, RefinedSurface& out)
{
    std::vector<char> near(part.triangles.size(), 0);
    std::size_t nearCount = 0;
    for (std::size_t t = 0; t < part.triangles.size(); ++t) {
        CGAL::Bbox_3 box;
        for (int k = 0; k < 3; ++k) {
            const BrelmPoint3D& p = part.points[static_cast<std::size_t>(part.triangles[t][k])];
            box += CGAL::Bbox_3(p.getX(), p.getY(), p.getZ(), p.getX(), p.getY(), p.getZ());
        }
        if (CGAL::do_overlap(box, reach)) {
            near[t] = 1;
            ++nearCount;
        }
    }
    // Setting a few triangles aside saves less than the bookkeeping costs; a surface that is
    // no manifold as a whole goes the whole way, where its fault is reported as before.
    std::vector<std::uint32_t> partner;
    if (8 * (part.triangles.size() - nearCount) >= part.triangles.size() &&
        triangleSurfacePartners(part.triangles, part.points.size(), partner)) {
        TriangleSoup subset;
        std::vector<int> number(part.points.size(), -1);
        subset.triangles.reserve(nearCount);
        subset.triangleOrigin.reserve(nearCount);
        for (std::size_t t = 0; t < part.triangles.size(); ++t) {
            if (!near[t]) {
                out.far.push_back(t);
                continue;
            }
            std::array<int, 3> tri{};
            for (int k = 0; k < 3; ++k) {
                const int point = part.triangles[t][k];
                int& n = number[static_cast<std::size_t>(point)];
                if (n < 0) {
                    n = static_cast<int>(subset.points.size());
                    subset.points.push_back(part.points[static_cast<std::size_t>(point)]);
                    subset.pointOrigin.push_back(point);
                }
                tri[k] = n;
            }
            subset.triangles.push_back(tri);
            subset.triangleOrigin.push_back(part.triangleOrigin[t]);
        }
        // Leaving triangles out can pinch a point between two fans of those kept: then the
        // whole surface is built after all.
        std::vector<Point> points;
        points.reserve(subset.points.size());
        for (const BrelmPoint3D& p : subset.points)
            points.emplace_back(p.getX(), p.getY(), p.getZ());
        if (buildTriangleSurfaceMesh(points, subset.triangles, out.mesh) &&
            out.mesh.number_of_faces() == subset.triangles.size()) {
            auto faceOrigin = out.mesh.add_property_map<FaceIndex, int>(kFaceOrigin, -1).first;
            auto vertexOrigin = out.mesh.add_property_map<VertexIndex, int>(kVertexOrigin, -1).first;
            std::size_t f = 0;
            for (FaceIndex face : out.mesh.faces())
                faceOrigin[face] = subset.triangleOrigin[f++];
            std::size_t v = 0;
            for (VertexIndex vertex : out.mesh.vertices())
                vertexOrigin[vertex] = subset.pointOrigin[v++];
            out.split = true;
            return true;
        }
        out.mesh = Mesh();
        out.far.clear();
    }
    return toSurfaceMesh(part, out.mesh);
}

// Appends a refined surface to the soup: its mesh, then the triangles kept aside, on the
// same points where they share them.
void appendRefinedSurface(const RefinedSurface& surface, const TriangleSoup& part, TriangleSoup& soup)
{
    if (!surface.split) {
        appendSurfaceMesh(surface.mesh, soup);
        return;
    }
    const Mesh& mesh = surface.mesh;
    auto faceOrigin = mesh.property_map<FaceIndex, int>(kFaceOrigin).first;
    auto vertexOrigin = mesh.property_map<VertexIndex, int>(kVertexOrigin).first;
    std::vector<int> index(mesh.number_of_vertices() + mesh.number_of_removed_vertices(), -1);
    std::vector<int> ofPartPoint(part.points.size(), -1);
    for (VertexIndex v : mesh.vertices()) {
        index[v] = static_cast<int>(soup.points.size());
        const Point& p = mesh.point(v);
        soup.points.emplace_back(p.x(), p.y(), p.z());
        // Vertices the refinement added carry the map's default, -1.
        const int local = vertexOrigin[v];
        if (local >= 0)
            ofPartPoint[static_cast<std::size_t>(local)] = index[v];
        soup.pointOrigin.push_back(local >= 0 ? part.pointOrigin[static_cast<std::size_t>(local)] : -1);
    }
    for (FaceIndex f : mesh.faces()) {
        std::array<int, 3> t{};
        int k = 0;
        for (VertexIndex v : CGAL::vertices_around_face(mesh.halfedge(f), mesh))
            if (k < 3)
                t[k++] = index[v];
        soup.triangles.push_back(t);
        soup.triangleOrigin.push_back(faceOrigin[f]);
    }
    for (std::size_t t : surface.far) {
        std::array<int, 3> tri{};
        for (int k = 0; k < 3; ++k) {
            const std::size_t point = static_cast<std::size_t>(part.triangles[t][k]);
            if (ofPartPoint[point] < 0) {
                ofPartPoint[point] = static_cast<int>(soup.points.size());
                soup.points.push_back(part.points[point]);
                soup.pointOrigin.push_back(part.pointOrigin[point]);
            }
            tri[k] = ofPartPoint[point];
        }
        soup.triangles.push_back(tri);
        soup.triangleOrigin.push_back(part.triangleOrigin[t]);
    }
}

// The box of a soup's points, widened a little.
CGAL::Bbox_3 widenedBox(const TriangleSoup& soup, double margin)
{
    CGAL::Bbox_3 box;
    for (const BrelmPoint3D& p : soup.points)
        box += CGAL::Bbox_3(p.getX(), p.getY(), p.getZ(), p.getX(), p.getY(), p.getZ());
    return CGAL::Bbox_3(box.xmin() - margin, box.ymin() - margin, box.zmin() - margin, box.xmax() + margin,
                        box.ymax() + margin, box.zmax() + margin);
}

} // namespace

// Each surface of one side is refined against each surface of the other whose box it meets.
// The surfaces of one side are taken as conformal with each other already (the pieces of an
// earlier fusion touch along their shared curves, which the refinement must not see as one
// self-touching surface).
FusionOutcome fuseSoups(TriangleSoup& first, TriangleSoup& second)
{
    FusionOutcome outcome;
    try {
        snapSecondOntoFirst(first, second);
        // Each side's box, widened by far more than rounding: what of the other side can meet it.
        const double margin = 1024.0 * samePointReach(first, second);
        const CGAL::Bbox_3 reachOfA = widenedBox(first, margin);
        const CGAL::Bbox_3 reachOfB = widenedBox(second, margin);
        const std::vector<TriangleSoup> partsA = splitSurfaces(first);
        const std::vector<TriangleSoup> partsB = splitSurfaces(second);
        std::vector<RefinedSurface> surfacesA(partsA.size());
        std::vector<RefinedSurface> surfacesB(partsB.size());
        for (std::size_t i = 0; i < partsA.size(); ++i)
            if (!buildRefinedSurface(partsA[i], reachOfB, surfacesA[i])) {
                outcome.message = "Conformal fusion failed: an input is not an edge-manifold triangle surface";
                return outcome;
            }
        for (std::size_t j = 0; j < partsB.size(); ++j)
            if (!buildRefinedSurface(partsB[j], reachOfA, surfacesB[j])) {
                outcome.message = "Conformal fusion failed: an input is not an edge-manifold triangle surface";
                return outcome;
            }
        int curveEdges = 0;
        OriginVisitor visitor;
        for (RefinedSurface& surfaceA : surfacesA) {
            Mesh& a = surfaceA.mesh;
            for (RefinedSurface& surfaceB : surfacesB) {
                Mesh& b = surfaceB.mesh;
                if (!boxesMeet(a, b))
                    continue;
                auto constrainedA = a.add_property_map<EdgeIndex, bool>("e:brelm_curve", false).first;
                auto constrainedB = b.add_property_map<EdgeIndex, bool>("e:brelm_curve", false).first;
                for (EdgeIndex e : a.edges())
                    constrainedA[e] = false;
                // The refinement needs surfaces that do not cut themselves where they meet
                // the other; it checks the triangles there and throws.
                try {
                    PMP::corefine(a, b,
                                  CGAL::parameters::edge_is_constrained_map(constrainedA)
                                      .visitor(visitor)
                                      .throw_on_self_intersection(true),
                                  CGAL::parameters::edge_is_constrained_map(constrainedB));
                } catch (const PMP::Corefinement::Self_intersection_exception&) {
                    outcome.message = "Conformal fusion failed: an input surface intersects itself";
                    return outcome;
                }
                for (EdgeIndex e : a.edges())
                    if (constrainedA[e])
                        ++curveEdges;
            }
        }
        if (curveEdges == 0) {
            outcome.message = kNoIntersectionsError;
            return outcome;
        }
        first = TriangleSoup();
        second = TriangleSoup();
        for (std::size_t i = 0; i < partsA.size(); ++i)
            appendRefinedSurface(surfacesA[i], partsA[i], first);
        for (std::size_t j = 0; j < partsB.size(); ++j)
            appendRefinedSurface(surfacesB[j], partsB[j], second);
        // A few units in the last place of the largest coordinate: what rounding the two
        // points of one crossing can set apart, far less than the distances the refinement
        // resolves. Where faces of the two sides lie in one plane up to the noise of their
        // tessellation, curve points made from different crossings can land further apart on
        // one line, leaving needles of no area that cross their neighbours; their short sides
        // are joined in a second pass of wider reach. That pass joins only points the
        // refinement made, and only across the short side of a needle: joining every side that
        // short, or an input vertex to a curve point, opens the surface where fine features
        // meet the curve.
        const double reach = samePointReach(first, second);
        joinRoundedApartPoints(first, second, reach / 16.0, false);
        joinRoundedApartPoints(first, second, reach, true);
        outcome.curveEdgeCount = curveEdges;
        outcome.success = true;
    } catch (const std::exception& e) {
        outcome.message = std::string("Conformal fusion failed: ") + e.what();
    }
    return outcome;
}

namespace {

// A soup's triangles by position number in flat tables: its distinct edge codes, and every
// triangle as its rotated triple. Tables rather than sorted arrays: sorting three sides and
// one triple a triangle was most of the classification's time.
struct EdgeCodeHash {
    std::size_t operator()(std::uint64_t code) const { return static_cast<std::size_t>(mixBits(code)); }
};
struct RotatedTripleHash {
    std::size_t operator()(const std::array<int, 3>& t) const
    {
        return static_cast<std::size_t>(
            mixBits(mixBits(mixBits(static_cast<std::uint32_t>(t[0])) ^ static_cast<std::uint32_t>(t[1])) ^
                    static_cast<std::uint32_t>(t[2])));
    }
};
// Each distinct edge has a slot (its number in `edges`), and each triangle the slots of its
// three sides, so that the patch search counts the uses of an edge by slot instead of
// making a second table of the same edges.
struct SoupByPosition {
    FlatTable<std::uint64_t, EdgeCodeHash> edges;
    FlatTable<std::array<int, 3>, RotatedTripleHash> triangles;
    std::vector<std::uint64_t> edgeCodes;
    std::vector<std::array<int, 3>> sideSlots;
};

// Only triangles whose corners are all `shared` (positions both soups use) can coincide with
// one of the other soup, so only they are listed by triple.
SoupByPosition byPosition(const TriangleSoup& soup, const std::vector<int>& ids, const std::vector<char>& shared)
{
    SoupByPosition out{FlatTable<std::uint64_t, EdgeCodeHash>(soup.triangles.size() * 3 / 2 + 1),
                       FlatTable<std::array<int, 3>, RotatedTripleHash>(),
                       {},
                       {}};
    out.edgeCodes.reserve(soup.triangles.size() * 3 / 2 + 1);
    out.sideSlots.resize(soup.triangles.size());
    for (std::size_t i = 0; i < soup.triangles.size(); ++i) {
        const auto& t = soup.triangles[i];
        const int a = ids[t[0]], b = ids[t[1]], c = ids[t[2]];
        const std::uint64_t codes[3] = {edgeCode(a, b), edgeCode(b, c), edgeCode(c, a)};
        for (int k = 0; k < 3; ++k) {
            const auto entry = out.edges.emplace(codes[k], static_cast<int>(out.edgeCodes.size()));
            if (entry.second)
                out.edgeCodes.push_back(codes[k]);
            out.sideSlots[i][k] = *entry.first;
        }
        if (shared[a] && shared[b] && shared[c])
            out.triangles.emplace(rotated(a, b, c), 0);
    }
    return out;
}

// Where points lie against a closed triangle surface, by the parity of the crossings of a
// segment from the point to beyond the surface's box, with exact predicates: the answers of
// CGAL's Side_of_triangle_mesh, without building its tree for the few points a patch
// classification asks about. A segment that meets a side or a corner of a triangle is
// tried again in another direction; a point on a triangle is on the boundary.
class SurfaceSide {
public:
    explicit SurfaceSide(const TriangleSoup& surface) : m_triangles(surface.triangles)
    {
        m_points.reserve(surface.points.size());
        for (const BrelmPoint3D& p : surface.points) {
            m_points.emplace_back(p.getX(), p.getY(), p.getZ());
            m_box += m_points.back().bbox();
        }
    }

    CGAL::Bounded_side operator()(const Point& q) const
    {
        if (m_points.empty() || q.x() < m_box.xmin() || q.x() > m_box.xmax() || q.y() < m_box.ymin() ||
            q.y() > m_box.ymax() || q.z() < m_box.zmin() || q.z() > m_box.zmax())
            return CGAL::ON_UNBOUNDED_SIDE;
        const double reach = 2.0 * (m_box.xmax() - m_box.xmin() + m_box.ymax() - m_box.ymin() + m_box.zmax() -
                                    m_box.zmin()) + 1.0;
        std::uint64_t random = 0x9e3779b97f4a7c15ULL;
        for (int attempt = 0;; ++attempt) {
            // The axes first, whose segments pass the box filter of few triangles.
            double d[3] = {0.0, 0.0, 0.0};
            if (attempt < 3) {
                d[attempt] = 1.0;
            } else {
                // Scaled so that the largest component is 1: the segment then leaves the box.
                double largest = 0.0;
                while (!(largest > 0.0)) {
                    for (double& c : d) {
                        random = mixBits(random + 0x9e3779b97f4a7c15ULL);
                        c = static_cast<double>(random >> 11) * 0x1.0p-53 * 2.0 - 1.0;
                        largest = std::max(largest, std::fabs(c));
                    }
                }
                for (double& c : d)
                    c /= largest;
            }
            const Point s(q.x() + reach * d[0], q.y() + reach * d[1], q.z() + reach * d[2]);
            const CGAL::Bbox_3 segmentBox = q.bbox() + s.bbox();
            bool odd = false;
            bool degenerate = false;
            for (const auto& t : m_triangles) {
                const Point& a = m_points[t[0]];
                const Point& b = m_points[t[1]];
                const Point& c = m_points[t[2]];
                if (!CGAL::do_overlap(segmentBox, a.bbox() + b.bbox() + c.bbox()))
                    continue;
                const CGAL::Orientation oq = CGAL::orientation(a, b, c, q);
                if (oq == CGAL::COPLANAR) {
                    if (!CGAL::collinear(a, b, c) && Kernel::Triangle_3(a, b, c).has_on(q))
                        return CGAL::ON_BOUNDARY;
                    continue; // the segment meets the plane at q only, or lies in it: s is outside the box
                }
                // s lies beyond the box, so it is on no triangle.
                if (oq == CGAL::orientation(a, b, c, s) || CGAL::orientation(a, b, c, s) == CGAL::COPLANAR)
                    continue;
                const CGAL::Orientation o1 = CGAL::orientation(q, s, a, b);
                const CGAL::Orientation o2 = CGAL::orientation(q, s, b, c);
                const CGAL::Orientation o3 = CGAL::orientation(q, s, c, a);
                const bool positive = o1 == CGAL::POSITIVE || o2 == CGAL::POSITIVE || o3 == CGAL::POSITIVE;
                const bool negative = o1 == CGAL::NEGATIVE || o2 == CGAL::NEGATIVE || o3 == CGAL::NEGATIVE;
                if (positive && negative)
                    continue;
                if (o1 == CGAL::COPLANAR || o2 == CGAL::COPLANAR || o3 == CGAL::COPLANAR)
                    degenerate = true;
                else
                    odd = !odd;
            }
            if (!degenerate)
                return odd ? CGAL::ON_BOUNDED_SIDE : CGAL::ON_UNBOUNDED_SIDE;
        }
    }

private:
    const std::vector<std::array<int, 3>>& m_triangles;
    std::vector<Point> m_points;
    CGAL::Bbox_3 m_box;
};

std::vector<PatchPlace> classifyAgainst(const TriangleSoup& soup, const std::vector<int>& ids,
                                        const std::vector<char>& shared, const SoupByPosition& mine,
                                        const TriangleSoup& other, const SoupByPosition& theirs)
{
    const std::size_t n = soup.triangles.size();
    std::vector<PatchPlace> places(n, PatchPlace::Outside);
    if (n == 0)
        return places;
    auto otherHasTriangle = [&theirs](const std::array<int, 3>& t) { return theirs.triangles.find(t) != nullptr; };

    // Triangles that coincide with one of the other surface lie on it.
    std::vector<char> onSurface(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const auto& t = soup.triangles[i];
        const int a = ids[t[0]], b = ids[t[1]], c = ids[t[2]];
        if (!shared[a] || !shared[b] || !shared[c])
            continue;
        if (otherHasTriangle(rotated(a, b, c))) {
            places[i] = PatchPlace::OnSameFacing;
            onSurface[i] = 1;
        } else if (otherHasTriangle(rotated(a, c, b))) {
            places[i] = PatchPlace::OnOppositeFacing;
            onSurface[i] = 1;
        }
    }

    // Patches: triangles joined across edges used by exactly two of them (on-surface
    // triangles left out) that the other surface does not share (every intersection curve
    // is such a shared edge). Each edge slot gets its count of triangles and the first two
    // of them.
    std::vector<int> parent(n);
    std::iota(parent.begin(), parent.end(), 0);
    {
        const std::size_t slots = mine.edgeCodes.size();
        std::vector<int> uses(slots, 0), firstUser(slots, -1), secondUser(slots, -1);
        for (std::size_t i = 0; i < n; ++i) {
            if (onSurface[i])
                continue;
            for (const int slot : mine.sideSlots[i]) {
                const std::size_t k = static_cast<std::size_t>(slot);
                if (++uses[k] == 1)
                    firstUser[k] = static_cast<int>(i);
                else if (uses[k] == 2)
                    secondUser[k] = static_cast<int>(i);
            }
        }
        for (std::size_t k = 0; k < slots; ++k) {
            if (uses[k] != 2)
                continue;
            // An edge with an end the other soup does not use is none of its edges.
            const std::uint64_t code = mine.edgeCodes[k];
            if (shared[static_cast<std::size_t>(code >> 32)] && shared[static_cast<std::size_t>(code & 0xffffffffu)] &&
                theirs.edges.find(code))
                continue;
            const int ra = findRoot(parent, firstUser[k]);
            const int rb = findRoot(parent, secondUser[k]);
            if (ra != rb)
                parent[ra] = rb;
        }
    }

    // One exact side test per patch, at the centroid of its largest triangle (the first
    // of the largest).
    std::vector<int> representative(n, -1);
    std::vector<double> chosenArea(n, 0.0);
    std::vector<int> roots;
    for (std::size_t i = 0; i < n; ++i) {
        if (onSurface[i])
            continue;
        const int root = findRoot(parent, static_cast<int>(i));
        int& chosen = representative[root];
        const double area = twiceArea(soup, soup.triangles[i]);
        if (chosen < 0) {
            chosen = static_cast<int>(i);
            chosenArea[root] = area;
            roots.push_back(root);
        } else if (area > chosenArea[root]) {
            chosen = static_cast<int>(i);
            chosenArea[root] = area;
        }
    }
    if (roots.empty())
        return places;

    const SurfaceSide side(other);
    std::vector<PatchPlace> patchPlace(n, PatchPlace::Outside);
    for (int root : roots) {
        const auto& t = soup.triangles[representative[root]];
        const BrelmPoint3D& p0 = soup.points[t[0]];
        const BrelmPoint3D& p1 = soup.points[t[1]];
        const BrelmPoint3D& p2 = soup.points[t[2]];
        const Point centroid((p0.getX() + p1.getX() + p2.getX()) / 3.0, (p0.getY() + p1.getY() + p2.getY()) / 3.0,
                             (p0.getZ() + p1.getZ() + p2.getZ()) / 3.0);
        patchPlace[root] = side(centroid) == CGAL::ON_BOUNDED_SIDE ? PatchPlace::Inside : PatchPlace::Outside;
    }
    for (std::size_t i = 0; i < n; ++i)
        if (!onSurface[i])
            places[i] = patchPlace[findRoot(parent, static_cast<int>(i))];
    return places;
}

} // namespace

FusedPlaces classifyFusedSoups(const TriangleSoup& first, const TriangleSoup& second)
{
    FusedPlaces out;
    FlatTable<ExactKey, ExactKeyHash> ids(first.points.size() + second.points.size());
    auto number = [&ids](const TriangleSoup& soup) {
        std::vector<int> numbers(soup.points.size());
        for (std::size_t i = 0; i < soup.points.size(); ++i) {
            const auto entry = ids.emplace(exactKey(soup.points[i]), static_cast<int>(ids.size()));
            numbers[i] = *entry.first;
        }
        return numbers;
    };
    out.positionFirst = number(first);
    out.positionSecond = number(second);
    out.positionCount = static_cast<int>(ids.size());
    std::vector<char> usedBy(ids.size(), 0);
    for (const int p : out.positionFirst)
        usedBy[static_cast<std::size_t>(p)] |= 1;
    for (const int p : out.positionSecond)
        usedBy[static_cast<std::size_t>(p)] |= 2;
    std::vector<char> shared(ids.size(), 0);
    for (std::size_t p = 0; p < ids.size(); ++p)
        shared[p] = usedBy[p] == 3;
    const SoupByPosition a = byPosition(first, out.positionFirst, shared);
    const SoupByPosition b = byPosition(second, out.positionSecond, shared);
    out.first = classifyAgainst(first, out.positionFirst, shared, a, second, b);
    out.second = classifyAgainst(second, out.positionSecond, shared, b, first, a);
    return out;
}

} // namespace brelm_boolean
