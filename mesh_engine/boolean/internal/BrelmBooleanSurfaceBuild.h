#pragma once
// A halfedge surface mesh built straight from triangle arrays, for the one translation unit
// that refines surfaces with CGAL. The triangles' sides are sorted once: that answers
// whether the triangles form a surface and pairs every side with its neighbour's, so the
// halfedges, their links and the incidences can be written directly. The mesh comes out as
// the library's soup conversion (one Euler face addition per triangle) would build it, index
// for index, without its per-face searches around the vertices and its per-face allocations:
// the refinement, which walks the mesh in index order, then does exactly what it did on
// the converted one.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <vector>

namespace brelm_boolean {

// A triangle's side: its two points in ascending order, then its direction. A side and its
// opposite (the same side of a neighbour) sort next to each other.
struct SurfaceSide {
    std::size_t low, high;
    std::size_t corner; // the triangle's corner at the side's start: 3 × triangle + position
    bool reversed;      // the side runs from `high` to `low`
    bool operator<(const SurfaceSide& o) const
    {
        return low < o.low || (low == o.low && (high < o.high || (high == o.high && reversed < o.reversed)));
    }
};

// The question CGAL's is_polygon_soup_a_polygon_mesh answers, for triangles, in sorted
// arrays instead of a tree of every edge: every point exists, no triangle names a point
// twice, no directed side occurs twice, and the triangles around each point form one fan
// (joined across shared sides); the last makes every point a manifold vertex. On success
// `partner` holds, for each corner, the corner of the neighbour's opposite side, or
// SIZE_MAX on the border.
template <typename Triangles>
bool triangleSurfacePartners(const Triangles& triangles, std::size_t pointCount, std::vector<std::size_t>& partner)
{
    const std::size_t n = triangles.size();
    std::vector<SurfaceSide> sides;
    sides.reserve(3 * n);
    for (std::size_t t = 0; t < n; ++t) {
        const std::size_t p[3] = {static_cast<std::size_t>(triangles[t][0]), static_cast<std::size_t>(triangles[t][1]),
                                  static_cast<std::size_t>(triangles[t][2])};
        if (p[0] == p[1] || p[1] == p[2] || p[0] == p[2] || p[0] >= pointCount || p[1] >= pointCount ||
            p[2] >= pointCount)
            return false;
        for (std::size_t k = 0; k < 3; ++k) {
            const std::size_t from = p[k], to = p[(k + 1) % 3];
            sides.push_back({std::min(from, to), std::max(from, to), 3 * t + k, from > to});
        }
    }
    std::sort(sides.begin(), sides.end());
    partner.assign(3 * n, SIZE_MAX);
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
    for (std::size_t i = 0; i < sides.size();) {
        std::size_t end = i + 1;
        while (end < sides.size() && sides[end].low == sides[i].low && sides[end].high == sides[i].high)
            ++end;
        // No directed side occurs twice: a run holds one side, or one of each direction.
        if (end - i > 2 || (end - i == 2 && sides[i].reversed == sides[i + 1].reversed))
            return false;
        if (end - i == 2) {
            join(sides[i].corner, next(sides[i + 1].corner));
            join(next(sides[i].corner), sides[i + 1].corner);
            partner[sides[i].corner] = sides[i + 1].corner;
            partner[sides[i + 1].corner] = sides[i].corner;
        }
        i = end;
    }
    std::vector<std::size_t> fanOf(pointCount, SIZE_MAX);
    for (std::size_t corner = 0; corner < 3 * n; ++corner) {
        const std::size_t point = static_cast<std::size_t>(triangles[corner / 3][corner % 3]);
        const std::size_t fan = root(corner);
        if (fanOf[point] == SIZE_MAX)
            fanOf[point] = fan;
        else if (fanOf[point] != fan)
            return false;
    }
    return true;
}

// Fills the empty `mesh` (a CGAL Surface_mesh) with the points, isolated ones included, and
// the triangles, when they form a surface (triangleSurfacePartners); false leaves it empty.
//
// What the conversion's face-by-face construction ends with, and is written here directly:
// - vertices in point order, faces in triangle order, each face's halfedge its third side;
// - edges in the order their sides are first met (triangle by triangle, side by side); the
//   side met first is the edge's first halfedge, its neighbour's side (or the border) the
//   second;
// - a border halfedge leads to the border halfedge that leaves its target (one per manifold
//   border point);
// - a point on the border keeps its incoming border halfedge; a point inside keeps its
//   incoming side in the last triangle that names it (the one that closed its fan, after
//   which no face touched it).
template <typename Mesh, typename Points, typename Triangles>
bool buildTriangleSurfaceMesh(const Points& points, const Triangles& triangles, Mesh& mesh)
{
    using Vertex = typename Mesh::Vertex_index;
    using Halfedge = typename Mesh::Halfedge_index;
    using Face = typename Mesh::Face_index;
    using Size = typename Mesh::size_type;
    std::vector<std::size_t> partner;
    if (!triangleSurfacePartners(triangles, points.size(), partner))
        return false;
    const std::size_t n = triangles.size();
    std::vector<Size> half(3 * n);
    std::size_t edges = 0;
    for (std::size_t corner = 0; corner < 3 * n; ++corner) {
        const std::size_t other = partner[corner];
        if (other != SIZE_MAX && other < corner)
            continue; // its neighbour met the edge first
        half[corner] = static_cast<Size>(2 * edges);
        if (other != SIZE_MAX)
            half[other] = static_cast<Size>(2 * edges + 1);
        ++edges;
    }

    mesh.reserve(static_cast<Size>(points.size()), static_cast<Size>(edges), static_cast<Size>(n));
    for (const auto& p : points)
        mesh.add_vertex(p);
    for (std::size_t e = 0; e < edges; ++e)
        mesh.add_edge();
    for (std::size_t t = 0; t < n; ++t)
        mesh.add_face();

    auto point = [&triangles](std::size_t corner) {
        return static_cast<std::size_t>(triangles[corner / 3][corner % 3]);
    };
    auto next = [](std::size_t corner) { return corner - corner % 3 + (corner % 3 + 1) % 3; };
    std::vector<Size> incoming(points.size(), static_cast<Size>(-1));
    std::vector<Size> borderLeaving(points.size(), static_cast<Size>(-1));
    for (std::size_t corner = 0; corner < 3 * n; ++corner) {
        const std::size_t from = point(corner), to = point(next(corner));
        const Halfedge h(half[corner]);
        mesh.set_target(h, Vertex(static_cast<Size>(to)));
        mesh.set_face(h, Face(static_cast<Size>(corner / 3)));
        mesh.set_next(h, Halfedge(half[next(corner)]));
        incoming[to] = half[corner];
        if (partner[corner] == SIZE_MAX)
            borderLeaving[to] = half[corner] ^ 1;
    }
    for (std::size_t t = 0; t < n; ++t)
        mesh.set_halfedge(Face(static_cast<Size>(t)), Halfedge(half[3 * t + 2]));
    for (std::size_t corner = 0; corner < 3 * n; ++corner) {
        if (partner[corner] != SIZE_MAX)
            continue;
        // The border halfedge runs against the side, into the side's start.
        const std::size_t from = point(corner);
        const Halfedge border(half[corner] ^ 1);
        mesh.set_target(border, Vertex(static_cast<Size>(from)));
        mesh.set_face(border, Face());
        mesh.set_next(border, Halfedge(borderLeaving[from]));
        incoming[from] = half[corner] ^ 1;
    }
    for (std::size_t v = 0; v < points.size(); ++v)
        if (incoming[v] != static_cast<Size>(-1))
            mesh.set_halfedge(Vertex(static_cast<Size>(v)), Halfedge(incoming[v]));
    return true;
}

} // namespace brelm_boolean
