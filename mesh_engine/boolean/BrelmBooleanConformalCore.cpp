// The geometric core of the conformal fusion and of the fragment classification, on CGAL's
// kernel with exact predicates: the two surfaces are refined along each other so that every
// intersection curve becomes a chain of edges in both, its points computed once and shared
// (coplanar and touching contacts are imprinted exactly on both sides, nothing is moved);
// the pieces of one surface between the curves are then placed inside, outside or on the
// other with an exact side-of-surface test. All CGAL templates live in this one unit.
#include "BrelmBooleanInternal.h"

#include <CGAL/AABB_face_graph_triangle_primitive.h>
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/bbox.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/orient_polygon_soup.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Side_of_triangle_mesh.h>
#include <CGAL/Surface_mesh.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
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

// The question CGAL's is_polygon_soup_a_polygon_mesh answers, for triangles, in sorted
// arrays instead of a tree of every edge: no triangle names a point twice, no directed side
// occurs twice, and the triangles around each point form one fan (joined across shared
// sides); the last makes every point a manifold vertex.
bool isTriangleSurface(const std::vector<std::array<std::size_t, 3>>& triangles)
{
    struct Side {
        std::size_t from, to;
        std::size_t corner; // the triangle's corner at `from`: 3 × triangle + position
        bool operator<(const Side& o) const { return from < o.from || (from == o.from && to < o.to); }
    };
    const std::size_t n = triangles.size();
    std::vector<Side> sides;
    sides.reserve(3 * n);
    std::size_t largest = 0;
    for (std::size_t t = 0; t < n; ++t) {
        const auto& tri = triangles[t];
        if (tri[0] == tri[1] || tri[1] == tri[2] || tri[0] == tri[2])
            return false;
        for (std::size_t k = 0; k < 3; ++k) {
            sides.push_back({tri[k], tri[(k + 1) % 3], 3 * t + k});
            largest = std::max(largest, tri[k]);
        }
    }
    std::sort(sides.begin(), sides.end());
    for (std::size_t i = 1; i < sides.size(); ++i)
        if (sides[i].from == sides[i - 1].from && sides[i].to == sides[i - 1].to)
            return false;
    // Corners at one point are joined across each side that two triangles share.
    std::vector<std::size_t> parent(3 * n);
    std::iota(parent.begin(), parent.end(), std::size_t(0));
    auto root = [&parent](std::size_t i) {
        while (parent[i] != i) {
            parent[i] = parent[parent[i]];
            i = parent[i];
        }
        return i;
    };
    auto join = [&](std::size_t a, std::size_t b) { parent[root(a)] = root(b); };
    auto next = [](std::size_t corner) { return corner - corner % 3 + (corner % 3 + 1) % 3; };
    for (const Side& side : sides) {
        if (side.from > side.to)
            continue; // each shared side once
        const Side twin{side.to, side.from, 0};
        auto it = std::lower_bound(sides.begin(), sides.end(), twin);
        if (it == sides.end() || it->from != twin.from || it->to != twin.to)
            continue;
        join(side.corner, next(it->corner));
        join(next(side.corner), it->corner);
    }
    std::vector<std::size_t> fanOf(largest + 1, SIZE_MAX);
    for (std::size_t corner = 0; corner < 3 * n; ++corner) {
        const std::size_t point = triangles[corner / 3][corner % 3];
        const std::size_t fan = root(corner);
        if (fanOf[point] == SIZE_MAX)
            fanOf[point] = fan;
        else if (fanOf[point] != fan)
            return false;
    }
    return true;
}

bool toSurfaceMesh(const TriangleSoup& soup, Mesh& mesh)
{
    std::vector<Point> points;
    points.reserve(soup.points.size());
    for (const BrelmPoint3D& p : soup.points)
        points.emplace_back(p.getX(), p.getY(), p.getZ());
    std::vector<std::array<std::size_t, 3>> triangles;
    triangles.reserve(soup.triangles.size());
    for (const auto& t : soup.triangles)
        triangles.push_back({static_cast<std::size_t>(t[0]), static_cast<std::size_t>(t[1]), static_cast<std::size_t>(t[2])});
    const std::size_t given = points.size();
    if (isTriangleSurface(triangles)) {
        PMP::polygon_soup_to_polygon_mesh(points, triangles, mesh);
    } else {
        // A pinched vertex gets one copy per fan; the copies keep the position.
        std::vector<std::vector<std::size_t>> polygons;
        polygons.reserve(triangles.size());
        for (const auto& t : triangles)
            polygons.push_back({t[0], t[1], t[2]});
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

// Points of a soup renumbered so that equal positions share one number.
std::vector<int> positionIds(const TriangleSoup& soup, std::unordered_map<ExactKey, int, ExactKeyHash>& ids)
{
    std::vector<int> out(soup.points.size());
    for (std::size_t i = 0; i < soup.points.size(); ++i)
        out[i] = ids.emplace(exactKey(soup.points[i]), static_cast<int>(ids.size())).first->second;
    return out;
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
// points renumbered and the origins kept.
std::vector<TriangleSoup> splitSurfaces(const TriangleSoup& soup)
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
    if (single && !soup.triangles.empty())
        return {soup};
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

bool boxesMeet(const Mesh& a, const Mesh& b)
{
    const auto ba = CGAL::Polygon_mesh_processing::bbox(a);
    const auto bb = CGAL::Polygon_mesh_processing::bbox(b);
    return CGAL::do_overlap(ba, bb);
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
        const std::vector<TriangleSoup> partsA = splitSurfaces(first);
        const std::vector<TriangleSoup> partsB = splitSurfaces(second);
        std::vector<Mesh> meshesA(partsA.size());
        std::vector<Mesh> meshesB(partsB.size());
        for (std::size_t i = 0; i < partsA.size(); ++i)
            if (!toSurfaceMesh(partsA[i], meshesA[i])) {
                outcome.message = "Conformal fusion failed: an input is not an edge-manifold triangle surface";
                return outcome;
            }
        for (std::size_t j = 0; j < partsB.size(); ++j)
            if (!toSurfaceMesh(partsB[j], meshesB[j])) {
                outcome.message = "Conformal fusion failed: an input is not an edge-manifold triangle surface";
                return outcome;
            }
        int curveEdges = 0;
        OriginVisitor visitor;
        for (Mesh& a : meshesA) {
            for (Mesh& b : meshesB) {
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
        for (const Mesh& a : meshesA)
            appendSurfaceMesh(a, first);
        for (const Mesh& b : meshesB)
            appendSurfaceMesh(b, second);
        outcome.curveEdgeCount = curveEdges;
        outcome.success = true;
    } catch (const std::exception& e) {
        outcome.message = std::string("Conformal fusion failed: ") + e.what();
    }
    return outcome;
}

std::vector<PatchPlace> classifyPatches(const TriangleSoup& soup, const TriangleSoup& other)
{
    const std::size_t n = soup.triangles.size();
    std::vector<PatchPlace> places(n, PatchPlace::Outside);
    if (n == 0)
        return places;

    std::unordered_map<ExactKey, int, ExactKeyHash> ids;
    ids.reserve(soup.points.size() + other.points.size());
    const std::vector<int> own = positionIds(soup, ids);
    const std::vector<int> theirs = positionIds(other, ids);

    // Edges and triangles of the other surface, by position, sorted for lookups.
    std::vector<std::uint64_t> otherEdges;
    otherEdges.reserve(other.triangles.size() * 3);
    std::vector<std::array<int, 3>> otherTriangles;
    otherTriangles.reserve(other.triangles.size());
    for (const auto& t : other.triangles) {
        const int a = theirs[t[0]], b = theirs[t[1]], c = theirs[t[2]];
        otherEdges.push_back(edgeCode(a, b));
        otherEdges.push_back(edgeCode(b, c));
        otherEdges.push_back(edgeCode(c, a));
        otherTriangles.push_back(rotated(a, b, c));
    }
    std::sort(otherEdges.begin(), otherEdges.end());
    otherEdges.erase(std::unique(otherEdges.begin(), otherEdges.end()), otherEdges.end());
    std::sort(otherTriangles.begin(), otherTriangles.end());
    auto otherHasTriangle = [&otherTriangles](const std::array<int, 3>& t) {
        return std::binary_search(otherTriangles.begin(), otherTriangles.end(), t);
    };

    // Triangles that coincide with one of the other surface lie on it.
    std::vector<char> onSurface(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const auto& t = soup.triangles[i];
        const int a = own[t[0]], b = own[t[1]], c = own[t[2]];
        if (otherHasTriangle(rotated(a, b, c))) {
            places[i] = PatchPlace::OnSameFacing;
            onSurface[i] = 1;
        } else if (otherHasTriangle(rotated(a, c, b))) {
            places[i] = PatchPlace::OnOppositeFacing;
            onSurface[i] = 1;
        }
    }

    // Patches: triangles joined across edges used by exactly two of them that the other
    // surface does not share (every intersection curve is such a shared edge).
    std::vector<std::pair<std::uint64_t, int>> edgeUse;
    edgeUse.reserve(n * 3);
    for (std::size_t i = 0; i < n; ++i) {
        if (onSurface[i])
            continue;
        const auto& t = soup.triangles[i];
        for (int k = 0; k < 3; ++k)
            edgeUse.emplace_back(edgeCode(own[t[k]], own[t[(k + 1) % 3]]), static_cast<int>(i));
    }
    std::sort(edgeUse.begin(), edgeUse.end());
    std::vector<int> parent(n);
    std::iota(parent.begin(), parent.end(), 0);
    for (std::size_t run = 0; run < edgeUse.size();) {
        std::size_t end = run + 1;
        while (end < edgeUse.size() && edgeUse[end].first == edgeUse[run].first)
            ++end;
        if (end - run == 2 && !std::binary_search(otherEdges.begin(), otherEdges.end(), edgeUse[run].first)) {
            const int ra = findRoot(parent, edgeUse[run].second);
            const int rb = findRoot(parent, edgeUse[run + 1].second);
            if (ra != rb)
                parent[ra] = rb;
        }
        run = end;
    }

    // One exact side test per patch, at the centroid of its largest triangle (the first
    // of the largest).
    std::vector<int> representative(n, -1);
    std::vector<int> roots;
    for (std::size_t i = 0; i < n; ++i) {
        if (onSurface[i])
            continue;
        const int root = findRoot(parent, static_cast<int>(i));
        int& chosen = representative[root];
        if (chosen < 0) {
            chosen = static_cast<int>(i);
            roots.push_back(root);
        } else if (twiceArea(soup, soup.triangles[i]) > twiceArea(soup, soup.triangles[chosen])) {
            chosen = static_cast<int>(i);
        }
    }
    if (roots.empty())
        return places;

    Mesh reference;
    std::vector<Point> points;
    points.reserve(other.points.size());
    for (const BrelmPoint3D& p : other.points)
        points.emplace_back(p.getX(), p.getY(), p.getZ());
    std::vector<VertexIndex> vertices;
    vertices.reserve(points.size());
    for (const Point& p : points)
        vertices.push_back(reference.add_vertex(p));
    // Faces are added one by one so that a surface with pinched spots still gives every
    // triangle to the side test.
    for (const auto& t : other.triangles) {
        if (reference.add_face(vertices[t[0]], vertices[t[1]], vertices[t[2]]) == Mesh::null_face()) {
            // Non-manifold spots: the triangle joins the mesh on vertices of its own.
            const VertexIndex a = reference.add_vertex(points[t[0]]);
            const VertexIndex b = reference.add_vertex(points[t[1]]);
            const VertexIndex c = reference.add_vertex(points[t[2]]);
            reference.add_face(a, b, c);
        }
    }
    CGAL::Side_of_triangle_mesh<Mesh, Kernel> side(reference);

    std::vector<PatchPlace> patchPlace(n, PatchPlace::Outside);
    for (int root : roots) {
        const auto& t = soup.triangles[representative[root]];
        const BrelmPoint3D& p0 = soup.points[t[0]];
        const BrelmPoint3D& p1 = soup.points[t[1]];
        const BrelmPoint3D& p2 = soup.points[t[2]];
        const Point centroid((p0.getX() + p1.getX() + p2.getX()) / 3.0, (p0.getY() + p1.getY() + p2.getY()) / 3.0,
                             (p0.getZ() + p1.getZ() + p2.getZ()) / 3.0);
        const CGAL::Bounded_side where = side(centroid);
        patchPlace[root] = where == CGAL::ON_BOUNDED_SIDE ? PatchPlace::Inside : PatchPlace::Outside;
    }
    for (std::size_t i = 0; i < n; ++i)
        if (!onSurface[i])
            places[i] = patchPlace[findRoot(parent, static_cast<int>(i))];
    return places;
}

} // namespace brelm_boolean
