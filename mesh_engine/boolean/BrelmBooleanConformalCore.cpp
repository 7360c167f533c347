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
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Side_of_triangle_mesh.h>
#include <CGAL/Surface_mesh.h>

#include <cstring>
#include <exception>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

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
    std::vector<std::vector<std::size_t>> polygons;
    polygons.reserve(soup.triangles.size());
    for (const auto& t : soup.triangles)
        polygons.push_back({static_cast<std::size_t>(t[0]), static_cast<std::size_t>(t[1]), static_cast<std::size_t>(t[2])});
    std::vector<int> pointOrigin = soup.pointOrigin;
    if (!PMP::is_polygon_soup_a_polygon_mesh(polygons)) {
        // A pinched vertex gets one copy per fan; the copies keep the position.
        const std::size_t before = points.size();
        PMP::orient_polygon_soup(points, polygons);
        for (std::size_t i = before; i < points.size(); ++i)
            pointOrigin.push_back(-1);
        if (!PMP::is_polygon_soup_a_polygon_mesh(polygons))
            return false;
    }
    if (polygons.size() != soup.triangles.size())
        return false;
    PMP::polygon_soup_to_polygon_mesh(points, polygons, mesh);
    if (mesh.number_of_faces() != soup.triangles.size())
        return false;
    auto faceOrigin = mesh.add_property_map<FaceIndex, int>(kFaceOrigin, -1).first;
    auto vertexOrigin = mesh.add_property_map<VertexIndex, int>(kVertexOrigin, -1).first;
    std::size_t f = 0;
    for (FaceIndex face : mesh.faces())
        faceOrigin[face] = soup.triangleOrigin[f++];
    std::size_t v = 0;
    for (VertexIndex vertex : mesh.vertices()) {
        vertexOrigin[vertex] = v < pointOrigin.size() ? pointOrigin[v] : -1;
        ++v;
    }
    return true;
}

void fromSurfaceMesh(const Mesh& mesh, TriangleSoup& soup)
{
    soup = TriangleSoup();
    auto faceOrigin = mesh.property_map<FaceIndex, int>(kFaceOrigin).first;
    auto vertexOrigin = mesh.property_map<VertexIndex, int>(kVertexOrigin).first;
    std::vector<int> index(mesh.number_of_vertices() + mesh.number_of_removed_vertices(), -1);
    for (VertexIndex v : mesh.vertices()) {
        index[v] = static_cast<int>(soup.points.size());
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
                t[k++] = index[v];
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
        std::size_t h = std::hash<std::uint64_t>()(k.x);
        h ^= std::hash<std::uint64_t>()(k.y) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        h ^= std::hash<std::uint64_t>()(k.z) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        return h;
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
struct TripleHash {
    std::size_t operator()(const std::array<int, 3>& t) const
    {
        std::size_t h = std::hash<int>()(t[0]);
        h ^= std::hash<int>()(t[1]) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        h ^= std::hash<int>()(t[2]) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        return h;
    }
};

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

void appendSoup(TriangleSoup& target, const TriangleSoup& piece)
{
    const int offset = static_cast<int>(target.points.size());
    target.points.insert(target.points.end(), piece.points.begin(), piece.points.end());
    target.pointOrigin.insert(target.pointOrigin.end(), piece.pointOrigin.begin(), piece.pointOrigin.end());
    for (const auto& t : piece.triangles)
        target.triangles.push_back({t[0] + offset, t[1] + offset, t[2] + offset});
    target.triangleOrigin.insert(target.triangleOrigin.end(), piece.triangleOrigin.begin(), piece.triangleOrigin.end());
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
        // The refinement needs surfaces that do not cut themselves.
        for (const std::vector<Mesh>* side : {&meshesA, &meshesB})
            for (const Mesh& mesh : *side)
                if (PMP::does_self_intersect(mesh)) {
                    outcome.message = "Conformal fusion failed: an input surface intersects itself";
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
                PMP::corefine(a, b, CGAL::parameters::edge_is_constrained_map(constrainedA).visitor(visitor),
                              CGAL::parameters::edge_is_constrained_map(constrainedB));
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
        TriangleSoup piece;
        for (const Mesh& a : meshesA) {
            fromSurfaceMesh(a, piece);
            appendSoup(first, piece);
        }
        for (const Mesh& b : meshesB) {
            fromSurfaceMesh(b, piece);
            appendSoup(second, piece);
        }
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

    // Edges and triangles of the other surface, by position.
    std::unordered_set<std::uint64_t> otherEdges;
    otherEdges.reserve(other.triangles.size() * 2);
    std::unordered_set<std::array<int, 3>, TripleHash> otherTriangles;
    otherTriangles.reserve(other.triangles.size());
    for (const auto& t : other.triangles) {
        const int a = theirs[t[0]], b = theirs[t[1]], c = theirs[t[2]];
        otherEdges.insert(edgeCode(a, b));
        otherEdges.insert(edgeCode(b, c));
        otherEdges.insert(edgeCode(c, a));
        otherTriangles.insert(rotated(a, b, c));
    }

    // Triangles that coincide with one of the other surface lie on it.
    std::vector<char> onSurface(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const auto& t = soup.triangles[i];
        const int a = own[t[0]], b = own[t[1]], c = own[t[2]];
        if (otherTriangles.count(rotated(a, b, c))) {
            places[i] = PatchPlace::OnSameFacing;
            onSurface[i] = 1;
        } else if (otherTriangles.count(rotated(a, c, b))) {
            places[i] = PatchPlace::OnOppositeFacing;
            onSurface[i] = 1;
        }
    }

    // Patches: triangles joined across edges used by exactly two of them that the other
    // surface does not share (every intersection curve is such a shared edge).
    std::unordered_map<std::uint64_t, std::vector<int>> edgeUse;
    edgeUse.reserve(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        if (onSurface[i])
            continue;
        const auto& t = soup.triangles[i];
        for (int k = 0; k < 3; ++k)
            edgeUse[edgeCode(own[t[k]], own[t[(k + 1) % 3]])].push_back(static_cast<int>(i));
    }
    std::vector<int> parent(n);
    std::iota(parent.begin(), parent.end(), 0);
    for (const auto& entry : edgeUse) {
        if (entry.second.size() != 2 || otherEdges.count(entry.first))
            continue;
        const int ra = findRoot(parent, entry.second[0]);
        const int rb = findRoot(parent, entry.second[1]);
        if (ra != rb)
            parent[ra] = rb;
    }

    // One exact side test per patch, at the centroid of its largest triangle.
    std::unordered_map<int, int> representative;
    for (std::size_t i = 0; i < n; ++i) {
        if (onSurface[i])
            continue;
        const int root = findRoot(parent, static_cast<int>(i));
        auto it = representative.find(root);
        if (it == representative.end())
            representative.emplace(root, static_cast<int>(i));
        else if (twiceArea(soup, soup.triangles[i]) > twiceArea(soup, soup.triangles[it->second]))
            it->second = static_cast<int>(i);
    }
    if (representative.empty())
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

    std::unordered_map<int, PatchPlace> patchPlace;
    for (const auto& entry : representative) {
        const auto& t = soup.triangles[entry.second];
        const BrelmPoint3D& p0 = soup.points[t[0]];
        const BrelmPoint3D& p1 = soup.points[t[1]];
        const BrelmPoint3D& p2 = soup.points[t[2]];
        const Point centroid((p0.getX() + p1.getX() + p2.getX()) / 3.0, (p0.getY() + p1.getY() + p2.getY()) / 3.0,
                             (p0.getZ() + p1.getZ() + p2.getZ()) / 3.0);
        const CGAL::Bounded_side where = side(centroid);
        patchPlace[entry.first] = where == CGAL::ON_BOUNDED_SIDE ? PatchPlace::Inside : PatchPlace::Outside;
    }
    for (std::size_t i = 0; i < n; ++i)
        if (!onSurface[i])
            places[i] = patchPlace[findRoot(parent, static_cast<int>(i))];
    return places;
}

} // namespace brelm_boolean
