#pragma once
// A halfedge surface mesh built straight from triangle arrays, for the one translation unit
// that refines surfaces with CGAL. One look at the corners around each point answers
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
#include <vector>

namespace brelm_boolean {

inline constexpr std::uint32_t kNoPartner = UINT32_MAX;

// The question CGAL's is_polygon_soup_a_polygon_mesh answers, for triangles, without a tree
// of every edge: every point exists, no triangle names a point twice, no directed side
// occurs twice, and the triangles around each point form one fan (joined across shared
// sides), which makes every point a manifold vertex. On success `partner` holds, for each
// corner (3 × triangle + position), the corner where the neighbour's opposite of the side
// starting there starts, or kNoPartner on the border.
//
// Everything is asked point by point, from the corners at the point, each with the point
// its side leaves to and the point its incoming side comes from: a side into the point
// named twice is a directed side named twice; a corner whose side leaves to where another
// corner's incoming side comes from shares that side with it, whose opposite starts at the
// other corner's previous one; and the corners so linked must form one chain or one ring.
template <typename Triangles>
bool triangleSurfacePartners(const Triangles& triangles, std::size_t pointCount, std::vector<std::uint32_t>& partner)
{
    const std::size_t n = triangles.size();
    if (3 * n >= kNoPartner || pointCount >= kNoPartner)
        return false;
    const std::uint32_t cornerCount = static_cast<std::uint32_t>(3 * n);
    auto point = [&triangles](std::uint32_t corner) { return static_cast<std::uint32_t>(triangles[corner / 3][corner % 3]); };
    auto next = [](std::uint32_t corner) { return corner - corner % 3 + (corner % 3 + 1) % 3; };
    auto previous = [](std::uint32_t corner) { return corner - corner % 3 + (corner % 3 + 2) % 3; };
    for (std::size_t t = 0; t < n; ++t) {
        const auto& p = triangles[t];
        if (p[0] == p[1] || p[1] == p[2] || p[0] == p[2])
            return false;
        for (int k = 0; k < 3; ++k)
            if (p[k] < 0 || static_cast<std::size_t>(p[k]) >= pointCount)
                return false;
    }

    struct Corner {
        std::uint32_t from; // where the side into the point comes from
        std::uint32_t to;   // where the side out of the point goes
        std::uint32_t corner;
    };
    std::vector<std::uint32_t> start(pointCount + 1, 0);
    for (std::uint32_t c = 0; c < cornerCount; ++c)
        ++start[point(c) + 1];
    for (std::size_t p = 0; p < pointCount; ++p)
        start[p + 1] += start[p];
    std::vector<Corner> around(cornerCount);
    {
        std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
        for (std::uint32_t c = 0; c < cornerCount; ++c)
            around[fill[point(c)]++] = {point(previous(c)), point(next(c)), c};
    }

    partner.assign(cornerCount, kNoPartner);
    std::vector<std::uint32_t> link; // per corner at the point, the linked one's place
    std::vector<char> linkedTo;
    for (std::size_t p = 0; p < pointCount; ++p) {
        const auto first = around.begin() + start[p];
        const auto last = around.begin() + start[p + 1];
        const std::size_t k = static_cast<std::size_t>(last - first);
        if (k == 0)
            continue;
        std::sort(first, last, [](const Corner& a, const Corner& b) { return a.from < b.from; });
        link.assign(k, kNoPartner);
        linkedTo.assign(k, 0);
        std::size_t links = 0;
        for (std::size_t i = 0; i < k; ++i) {
            if (i > 0 && first[i].from == first[i - 1].from)
                return false;
            const auto found = std::lower_bound(first, last, first[i].to,
                                                [](const Corner& c, std::uint32_t from) { return c.from < from; });
            if (found == last || found->from != first[i].to)
                continue;
            partner[first[i].corner] = previous(found->corner);
            link[i] = static_cast<std::uint32_t>(found - first);
            linkedTo[link[i]] = 1;
            ++links;
        }
        // A ring starts anywhere; a chain at its one corner that no other links to.
        if (links + 1 < k)
            return false;
        std::size_t at = 0;
        if (links + 1 == k)
            at = static_cast<std::size_t>(std::find(linkedTo.begin(), linkedTo.end(), 0) - linkedTo.begin());
        // At most k steps: a side out of the point named twice (refused at its other end)
        // could link two corners to one and close a ring away from the start.
        std::size_t met = 1;
        for (std::uint32_t i = link[at]; i != kNoPartner && i != at && met <= k; i = link[i])
            ++met;
        if (met != k)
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
    std::vector<std::uint32_t> partner;
    if (!triangleSurfacePartners(triangles, points.size(), partner))
        return false;
    const std::size_t n = triangles.size();
    std::vector<Size> half(3 * n);
    std::size_t edges = 0;
    for (std::size_t corner = 0; corner < 3 * n; ++corner) {
        const std::uint32_t other = partner[corner];
        if (other != kNoPartner && other < corner)
            continue; // its neighbour met the edge first
        half[corner] = static_cast<Size>(2 * edges);
        if (other != kNoPartner)
            half[other] = static_cast<Size>(2 * edges + 1);
        ++edges;
    }

    // The empty mesh grows every property at once, as adding the items one by one would.
    mesh.resize(static_cast<Size>(points.size()), static_cast<Size>(edges), static_cast<Size>(n));
    for (std::size_t v = 0; v < points.size(); ++v)
        mesh.point(Vertex(static_cast<Size>(v))) = points[v];

    auto point = [&triangles](std::size_t corner) {
        return static_cast<std::size_t>(triangles[corner / 3][corner % 3]);
    };
    auto next = [](std::size_t corner) { return corner - corner % 3 + (corner % 3 + 1) % 3; };
    std::vector<Size> incoming(points.size(), static_cast<Size>(-1));
    std::vector<Size> borderLeaving(points.size(), static_cast<Size>(-1));
    for (std::size_t corner = 0; corner < 3 * n; ++corner) {
        const std::size_t to = point(next(corner));
        const Halfedge h(half[corner]);
        mesh.set_target(h, Vertex(static_cast<Size>(to)));
        mesh.set_face(h, Face(static_cast<Size>(corner / 3)));
        mesh.set_next(h, Halfedge(half[next(corner)]));
        incoming[to] = half[corner];
        if (partner[corner] == kNoPartner)
            borderLeaving[to] = half[corner] ^ 1;
    }
    for (std::size_t t = 0; t < n; ++t)
        mesh.set_halfedge(Face(static_cast<Size>(t)), Halfedge(half[3 * t + 2]));
    for (std::size_t corner = 0; corner < 3 * n; ++corner) {
        if (partner[corner] != kNoPartner)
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
