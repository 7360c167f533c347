// Filling a closed triangle surface with tetrahedra that keep its nodes: a body-centred
// cubic lattice of points inside the surface and clear of it, the surface's nodes beside
// them, one Delaunay tetrahedralisation of the lot, and the tetrahedra inside the surface
// kept. The lattice's own tetrahedra are all alike (dihedral angles of 60 and 90 degrees)
// and a lattice point alone settles that a tetrahedron is inside, so only the layer along
// the surface needs inside tests. CGAL's templates stay in this one unit.

#include "BrelmGeneratorVolume.h"
#include "BrelmGeneratorElementOps.h"

#include "BrelmMesh.h"
#include "BrelmMeshGeomSolidInterface.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshNode.h"

#include <CGAL/Delaunay_triangulation_3.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_cell_base_with_info_3.h>
#include <CGAL/Triangulation_vertex_base_with_info_3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using VertexBase = CGAL::Triangulation_vertex_base_with_info_3<uint32_t, Kernel>;
// A cell's mark: 1 while it is kept.
using CellBase = CGAL::Triangulation_cell_base_with_info_3<char, Kernel, CGAL::Delaunay_triangulation_cell_base_3<Kernel>>;
using Tds = CGAL::Triangulation_data_structure_3<VertexBase, CellBase>;
using Delaunay = CGAL::Delaunay_triangulation_3<Kernel, Tds>;

struct Vec {
    double x, y, z;
};
Vec operator-(const Vec& a, const Vec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator+(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator*(const Vec& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec cross(const Vec& a, const Vec& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

using Triangle = std::array<uint32_t, 3>;

// Tetrahedra with a dihedral angle below this (degrees) count as slivers.
constexpr double kSliverAngle = 8.0;

// Lays a triangle's shadow on the (y, z) plane counter-clockwise and answers whether a line
// parallel to x through (y, z) crosses it, and where. Points on a shared edge or corner
// belong to exactly one of the triangles that share it (top-left rule), so a line through
// them counts once; where two shadows fold over each other at an edge it counts twice or
// not at all, which leaves the parity as it should be.
struct Shadow {
    Vec a, b, c;
    double area = 0.0;

    Shadow(const Vec& p, const Vec& q, const Vec& r) : a(p), b(q), c(r)
    {
        area = (b.y - a.y) * (c.z - a.z) - (b.z - a.z) * (c.y - a.y);
        if (area < 0.0) {
            std::swap(b, c);
            area = -area;
        }
    }
    static bool topLeft(const Vec& p, const Vec& q)
    {
        const double du = q.y - p.y, dv = q.z - p.z;
        return dv < 0.0 || (dv == 0.0 && du < 0.0);
    }
    static double edge(const Vec& p, const Vec& q, double y, double z)
    {
        return (q.y - p.y) * (z - p.z) - (q.z - p.z) * (y - p.y);
    }
    static bool covers(double w, const Vec& p, const Vec& q) { return w > 0.0 || (w == 0.0 && topLeft(p, q)); }
    // The crossing's x, or false when the line misses.
    bool cross(double y, double z, double& x) const
    {
        if (!(area > 0.0))
            return false;
        const double wa = edge(b, c, y, z), wb = edge(c, a, y, z), wc = edge(a, b, y, z);
        if (!covers(wa, b, c) || !covers(wb, c, a) || !covers(wc, a, b))
            return false;
        x = (wa * a.x + wb * b.x + wc * c.x) / area;
        return true;
    }
};

// The surface's triangles binned by their shadow on the (y, z) plane.
class ShadowBins {
public:
    ShadowBins(const std::vector<Vec>& points, const std::vector<Triangle>& triangles, double lowY, double lowZ,
               double cell, int countY, int countZ)
        : m_lowY(lowY), m_lowZ(lowZ), m_cell(cell), m_countY(countY), m_countZ(countZ)
    {
        m_shadows.reserve(triangles.size());
        for (const Triangle& t : triangles)
            m_shadows.emplace_back(points[t[0]], points[t[1]], points[t[2]]);
        std::vector<uint32_t> counts(static_cast<std::size_t>(countY) * countZ + 1, 0);
        auto forEachBin = [&](const Shadow& s, auto&& visit) {
            const double y0 = std::min({s.a.y, s.b.y, s.c.y}), y1 = std::max({s.a.y, s.b.y, s.c.y});
            const double z0 = std::min({s.a.z, s.b.z, s.c.z}), z1 = std::max({s.a.z, s.b.z, s.c.z});
            for (int k = binZ(z0); k <= binZ(z1); ++k)
                for (int j = binY(y0); j <= binY(y1); ++j)
                    visit(static_cast<std::size_t>(k) * m_countY + j);
        };
        for (const Shadow& s : m_shadows)
            if (s.area > 0.0)
                forEachBin(s, [&](std::size_t bin) { ++counts[bin + 1]; });
        for (std::size_t i = 1; i < counts.size(); ++i)
            counts[i] += counts[i - 1];
        m_start = counts;
        m_entries.resize(counts.back());
        for (uint32_t i = 0; i < m_shadows.size(); ++i)
            if (m_shadows[i].area > 0.0)
                forEachBin(m_shadows[i], [&](std::size_t bin) { m_entries[counts[bin]++] = i; });
    }

    // Every x where the line through (y, z) parallel to x crosses the surface.
    void crossings(double y, double z, std::vector<double>& xs) const
    {
        xs.clear();
        const std::size_t bin = static_cast<std::size_t>(binZ(z)) * m_countY + binY(y);
        for (uint32_t i = m_start[bin]; i < m_start[bin + 1]; ++i) {
            double x = 0.0;
            if (m_shadows[m_entries[i]].cross(y, z, x))
                xs.push_back(x);
        }
    }

    bool inside(const Vec& p) const
    {
        const std::size_t bin = static_cast<std::size_t>(binZ(p.z)) * m_countY + binY(p.y);
        int count = 0;
        for (uint32_t i = m_start[bin]; i < m_start[bin + 1]; ++i) {
            double x = 0.0;
            if (m_shadows[m_entries[i]].cross(p.y, p.z, x) && x > p.x)
                ++count;
        }
        return count % 2 == 1;
    }

private:
    int binY(double y) const { return std::clamp(static_cast<int>(std::floor((y - m_lowY) / m_cell)), 0, m_countY - 1); }
    int binZ(double z) const { return std::clamp(static_cast<int>(std::floor((z - m_lowZ) / m_cell)), 0, m_countZ - 1); }

    double m_lowY, m_lowZ, m_cell;
    int m_countY, m_countZ;
    std::vector<Shadow> m_shadows;
    std::vector<uint32_t> m_start;
    std::vector<uint32_t> m_entries;
};

// Squared distance from p to the triangle (a, b, c).
double squaredDistance(const Vec& p, const Vec& a, const Vec& b, const Vec& c)
{
    const Vec ab = b - a, ac = c - a, ap = p - a;
    const double d1 = dot(ab, ap), d2 = dot(ac, ap);
    auto sq = [](const Vec& v) { return dot(v, v); };
    if (d1 <= 0.0 && d2 <= 0.0)
        return sq(ap);
    const Vec bp = p - b;
    const double d3 = dot(ab, bp), d4 = dot(ac, bp);
    if (d3 >= 0.0 && d4 <= d3)
        return sq(bp);
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0 && d1 >= 0.0 && d3 <= 0.0)
        return sq(p - (a + ab * (d1 / (d1 - d3))));
    const Vec cp = p - c;
    const double d5 = dot(ab, cp), d6 = dot(ac, cp);
    if (d6 >= 0.0 && d5 <= d6)
        return sq(cp);
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0 && d2 >= 0.0 && d6 <= 0.0)
        return sq(p - (a + ac * (d2 / (d2 - d6))));
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0.0 && (d4 - d3) >= 0.0 && (d5 - d6) >= 0.0)
        return sq(p - (b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)))));
    const double denominator = 1.0 / (va + vb + vc);
    return sq(p - (a + ab * (vb * denominator) + ac * (vc * denominator)));
}

// The triangles near each cell of a grid, each one listed in every cell its box, widened by
// the clearance, touches: one cell answers whether a point is within the clearance.
class ClearanceGrid {
public:
    ClearanceGrid(const std::vector<Vec>& points, const std::vector<Triangle>& triangles, const Vec& low, double cell,
                  const std::array<int, 3>& counts, double clearance)
        : m_points(points), m_triangles(triangles), m_low(low), m_cell(cell), m_counts(counts),
          m_clearance2(clearance * clearance)
    {
        std::vector<uint32_t> sizes(cellCount() + 1, 0);
        auto forEachCell = [&](const Triangle& t, auto&& visit) {
            const Vec& a = points[t[0]];
            const Vec& b = points[t[1]];
            const Vec& c = points[t[2]];
            const int i0 = index(std::min({a.x, b.x, c.x}) - clearance, 0), i1 = index(std::max({a.x, b.x, c.x}) + clearance, 0);
            const int j0 = index(std::min({a.y, b.y, c.y}) - clearance, 1), j1 = index(std::max({a.y, b.y, c.y}) + clearance, 1);
            const int k0 = index(std::min({a.z, b.z, c.z}) - clearance, 2), k1 = index(std::max({a.z, b.z, c.z}) + clearance, 2);
            for (int k = k0; k <= k1; ++k)
                for (int j = j0; j <= j1; ++j)
                    for (int i = i0; i <= i1; ++i)
                        visit(flat(i, j, k));
        };
        for (const Triangle& t : triangles)
            forEachCell(t, [&](std::size_t c) { ++sizes[c + 1]; });
        for (std::size_t i = 1; i < sizes.size(); ++i)
            sizes[i] += sizes[i - 1];
        m_start = sizes;
        m_entries.resize(sizes.back());
        for (uint32_t n = 0; n < triangles.size(); ++n)
            forEachCell(triangles[n], [&](std::size_t c) { m_entries[sizes[c]++] = n; });
    }

    bool clear(const Vec& p) const
    {
        const std::size_t c = flat(index(p.x, 0), index(p.y, 1), index(p.z, 2));
        for (uint32_t i = m_start[c]; i < m_start[c + 1]; ++i) {
            const Triangle& t = m_triangles[m_entries[i]];
            if (squaredDistance(p, m_points[t[0]], m_points[t[1]], m_points[t[2]]) < m_clearance2)
                return false;
        }
        return true;
    }

private:
    std::size_t cellCount() const { return static_cast<std::size_t>(m_counts[0]) * m_counts[1] * m_counts[2]; }
    int index(double v, int axis) const
    {
        const double low = axis == 0 ? m_low.x : axis == 1 ? m_low.y : m_low.z;
        return std::clamp(static_cast<int>(std::floor((v - low) / m_cell)), 0, m_counts[static_cast<std::size_t>(axis)] - 1);
    }
    std::size_t flat(int i, int j, int k) const
    {
        return (static_cast<std::size_t>(k) * m_counts[1] + j) * m_counts[0] + i;
    }

    const std::vector<Vec>& m_points;
    const std::vector<Triangle>& m_triangles;
    Vec m_low;
    double m_cell;
    std::array<int, 3> m_counts;
    double m_clearance2;
    std::vector<uint32_t> m_start;
    std::vector<uint32_t> m_entries;
};

// Every edge of the triangles used by an even, non-zero number of them.
bool closed(const std::vector<Triangle>& triangles)
{
    std::vector<uint64_t> edges;
    edges.reserve(3 * triangles.size());
    for (const Triangle& t : triangles)
        for (int k = 0; k < 3; ++k) {
            const uint32_t a = t[static_cast<std::size_t>(k)], b = t[static_cast<std::size_t>((k + 1) % 3)];
            edges.push_back((static_cast<uint64_t>(std::min(a, b)) << 32) | std::max(a, b));
        }
    std::sort(edges.begin(), edges.end());
    for (std::size_t i = 0; i < edges.size();) {
        std::size_t j = i;
        while (j < edges.size() && edges[j] == edges[i])
            ++j;
        if ((j - i) % 2 != 0)
            return false;
        i = j;
    }
    return !edges.empty();
}

} // namespace

namespace brelm_internal {

std::unique_ptr<BrelmMesh> fillSurfaceMesh(const BrelmMesh& surface, double spacing,
                                           const BrelmMeshGeomSolidInterface* solid)
{
    // The surface as arrays; quadrilaterals count as two triangles.
    std::vector<Vec> points;
    std::vector<const BrelmMeshNode*> sources;
    std::unordered_map<int, uint32_t> place;
    place.reserve(surface.getNodes().size());
    for (const BrelmMeshNode* n : surface.getNodes()) {
        if (!n || place.count(n->getId()))
            continue;
        place.emplace(n->getId(), static_cast<uint32_t>(points.size()));
        const BrelmPoint3D p = n->getPosition();
        points.push_back({p.getX(), p.getY(), p.getZ()});
        sources.push_back(n);
    }
    std::vector<Triangle> triangles;
    triangles.reserve(surface.getElements().size());
    forEachSurfaceTriangle(surface, place, [&](uint32_t a, uint32_t b, uint32_t c) { triangles.push_back({a, b, c}); });
    if (triangles.size() < 4)
        return nullptr;
    // A surface whose faces do not close up node to node along their shared edges may still
    // close up in space (a node of one face on an edge of the other), which the lines through
    // the lattice tell by their crossings pairing up; where it does not, the solid answers,
    // when it can.
    const bool closedMesh = closed(triangles);
    BrelmPoint3D solidLow, solidHigh;
    if (solid)
        solid->getBoundingBox(solidLow, solidHigh);
    const bool solidAnswers = solid && solid->distanceToSurface((solidLow + solidHigh) * 0.5, -1.0) >= 0.0;
    const bool byParity = closedMesh || !solidAnswers;

    // The lattice pitch follows the surface's own edge length, so that the layer between
    // them holds tetrahedra of one size.
    double edgeSum = 0.0;
    for (const Triangle& t : triangles)
        for (int k = 0; k < 3; ++k) {
            const Vec d = points[t[static_cast<std::size_t>(k)]] - points[t[static_cast<std::size_t>((k + 1) % 3)]];
            edgeSum += std::sqrt(dot(d, d));
        }
    const double meanEdge = edgeSum / (3.0 * static_cast<double>(triangles.size()));
    double pitch = meanEdge;
    if (spacing > 0.0)
        pitch = std::clamp(pitch, 0.5 * spacing, 2.0 * spacing);
    if (!(pitch > 0.0) || !std::isfinite(pitch))
        return nullptr;

    Vec low = points.front(), high = points.front();
    for (const Vec& p : points) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    const double extent = std::max({high.x - low.x, high.y - low.y, high.z - low.z});
    if (!(extent > 0.0) || extent / pitch > 4096.0)
        return nullptr;
    // Off-grid offsets keep lattice lines off the surface's edges and corners, which often
    // sit on round coordinates.
    const Vec origin = low - Vec{0.8765432101 * pitch, 0.6858468237 * pitch, 0.7281828459 * pitch};
    const std::array<int, 3> counts = {static_cast<int>((high.x - origin.x) / pitch) + 2,
                                       static_cast<int>((high.y - origin.y) / pitch) + 2,
                                       static_cast<int>((high.z - origin.z) / pitch) + 2};

    const ShadowBins shadows(points, triangles, origin.y, origin.z, pitch, counts[1], counts[2]);
    const double clearance = 0.6 * pitch;
    const ClearanceGrid near(points, triangles, origin, pitch, counts, clearance);

    auto toPoint = [](const Vec& p) { return BrelmPoint3D(p.x, p.y, p.z); };
    auto insideSolid = [&](const Vec& p) { return solid->isPointInside(toPoint(p), 0.0); };

    // Lattice points inside and clear of the surface: corners of the cubes, then centres.
    std::vector<Vec> lattice;
    std::vector<double> xs;
    std::size_t crossedLines = 0, unpairedLines = 0;
    for (int shift = 0; shift < 2; ++shift) {
        const double half = 0.5 * shift * pitch;
        for (int k = 0; k < counts[2]; ++k)
            for (int j = 0; j < counts[1]; ++j) {
                const double y = origin.y + j * pitch + half, z = origin.z + k * pitch + half;
                if (!byParity && solidAnswers) {
                    for (int i = 0; i < counts[0]; ++i) {
                        const Vec p{origin.x + i * pitch + half, y, z};
                        if (insideSolid(p) && solid->distanceToSurface(toPoint(p), pitch) >= clearance && near.clear(p))
                            lattice.push_back(p);
                    }
                    continue;
                }
                shadows.crossings(y, z, xs);
                if (!xs.empty())
                    ++crossedLines;
                // A line whose crossings do not pair up met the surface where it is open
                // after all; its points are left out.
                if (xs.size() % 2 != 0)
                    ++unpairedLines;
                if (xs.size() < 2 || xs.size() % 2 != 0)
                    continue;
                std::sort(xs.begin(), xs.end());
                for (std::size_t pair = 0; pair + 1 < xs.size(); pair += 2) {
                    const int first = static_cast<int>(std::ceil((xs[pair] + clearance - origin.x - half) / pitch));
                    const int last = static_cast<int>(std::floor((xs[pair + 1] - clearance - origin.x - half) / pitch));
                    for (int i = first; i <= last; ++i) {
                        const Vec p{origin.x + i * pitch + half, y, z};
                        if (near.clear(p))
                            lattice.push_back(p);
                    }
                }
            }
    }

    if (!closedMesh && !solidAnswers && (crossedLines == 0 || 200 * unpairedLines > crossedLines))
        return nullptr;
    const uint32_t surfaceCount = static_cast<uint32_t>(points.size());
    std::vector<std::pair<Kernel::Point_3, uint32_t>> input;
    input.reserve(points.size() + lattice.size());
    for (uint32_t i = 0; i < surfaceCount; ++i)
        input.emplace_back(Kernel::Point_3(points[i].x, points[i].y, points[i].z), i);
    for (std::size_t i = 0; i < lattice.size(); ++i)
        input.emplace_back(Kernel::Point_3(lattice[i].x, lattice[i].y, lattice[i].z),
                           surfaceCount + static_cast<uint32_t>(i));
    Delaunay delaunay(input.begin(), input.end());
    if (delaunay.dimension() < 3)
        return nullptr;

    auto position = [&](uint32_t index) -> const Vec& {
        return index < surfaceCount ? points[index] : lattice[index - surfaceCount];
    };
    auto corners = [](Delaunay::Cell_handle cell) {
        return std::array<uint32_t, 4>{cell->vertex(0)->info(), cell->vertex(1)->info(), cell->vertex(2)->info(),
                                       cell->vertex(3)->info()};
    };
    auto inside = [&](const std::array<uint32_t, 4>& t) {
        for (uint32_t v : t)
            if (v >= surfaceCount)
                return true;
        const Vec centroid = (position(t[0]) + position(t[1]) + position(t[2]) + position(t[3])) * 0.25;
        return byParity ? shadows.inside(centroid) : insideSolid(centroid);
    };
    // Whether some dihedral angle of the tetrahedron is below the sliver bound.
    const double sliverCosine = std::cos(kSliverAngle * M_PI / 180.0);
    auto sliver = [&](const std::array<uint32_t, 4>& t) {
        static const int faces[4][3] = {{1, 2, 3}, {0, 3, 2}, {0, 1, 3}, {0, 2, 1}};
        Vec n[4];
        double length[4];
        for (int k = 0; k < 4; ++k) {
            const Vec& a = position(t[static_cast<std::size_t>(faces[k][0])]);
            n[k] = cross(position(t[static_cast<std::size_t>(faces[k][1])]) - a,
                         position(t[static_cast<std::size_t>(faces[k][2])]) - a);
            length[k] = std::sqrt(dot(n[k], n[k]));
            if (!(length[k] > 0.0))
                return true;
        }
        for (int a = 0; a < 4; ++a)
            for (int b = a + 1; b < 4; ++b)
                if (-dot(n[a], n[b]) > sliverCosine * length[a] * length[b])
                    return true;
        return false;
    };
    auto classify = [&] {
        for (auto cell = delaunay.finite_cells_begin(); cell != delaunay.finite_cells_end(); ++cell)
            cell->info() = inside(corners(cell)) ? 1 : 0;
    };

    // Slivers that lean on lattice points lose those points: the surface's nodes then meet
    // the lattice a step further in.
    std::vector<Delaunay::Vertex_handle> handles(input.size());
    for (auto v = delaunay.finite_vertices_begin(); v != delaunay.finite_vertices_end(); ++v)
        handles[v->info()] = v;
    for (int round = 0; round < 6; ++round) {
        classify();
        std::vector<uint32_t> doomed;
        for (auto cell = delaunay.finite_cells_begin(); cell != delaunay.finite_cells_end(); ++cell) {
            if (!cell->info())
                continue;
            const std::array<uint32_t, 4> t = corners(cell);
            const bool surfaceCorner =
                t[0] < surfaceCount || t[1] < surfaceCount || t[2] < surfaceCount || t[3] < surfaceCount;
            if (surfaceCorner && sliver(t))
                for (uint32_t v : t)
                    if (v >= surfaceCount)
                        doomed.push_back(v);
        }
        std::sort(doomed.begin(), doomed.end());
        doomed.erase(std::unique(doomed.begin(), doomed.end()), doomed.end());
        if (doomed.empty())
            break;
        for (uint32_t v : doomed)
            delaunay.remove(handles[v]);
    }
    classify();

    // The slivers left are peeled off, those against the boundary first: they hold next to
    // no volume, and the faces behind them close the boundary as well.
    for (int round = 0; round < 8; ++round) {
        bool peeled = false;
        for (auto cell = delaunay.finite_cells_begin(); cell != delaunay.finite_cells_end(); ++cell) {
            if (!cell->info())
                continue;
            bool exposed = false;
            for (int k = 0; k < 4 && !exposed; ++k)
                exposed = delaunay.is_infinite(cell->neighbor(k)) || !cell->neighbor(k)->info();
            if ((exposed || round > 0) && sliver(corners(cell))) {
                cell->info() = 0;
                peeled = true;
            }
        }
        if (!peeled)
            break;
    }

    std::vector<std::array<uint32_t, 4>> kept;
    kept.reserve(delaunay.number_of_finite_cells());
    for (auto cell = delaunay.finite_cells_begin(); cell != delaunay.finite_cells_end(); ++cell) {
        if (!cell->info())
            continue;
        std::array<uint32_t, 4> t = corners(cell);
        const Vec p0 = position(t[0]);
        if (dot(position(t[1]) - p0, cross(position(t[2]) - p0, position(t[3]) - p0)) < 0.0)
            std::swap(t[1], t[2]);
        kept.push_back(t);
    }
    if (kept.empty())
        return nullptr;
    auto mesh = std::make_unique<BrelmMesh>();
    std::vector<int> ids(surfaceCount + lattice.size(), -1);
    std::vector<char> used(ids.size(), 0);
    for (const auto& t : kept)
        for (uint32_t v : t)
            used[v] = 1;
    for (uint32_t i = 0; i < ids.size(); ++i) {
        if (!used[i])
            continue;
        const Vec& p = position(i);
        auto* node = new BrelmMeshNode(p.x, p.y, p.z);
        if (i < surfaceCount) {
            node->setOnBoundary(true);
            node->setBoundaryId(0);
            node->setCadTag(sources[i]->getCadTag());
        }
        ids[i] = mesh->addNode(node);
    }
    for (const auto& t : kept)
        mesh->addElement(new BrelmMeshElement(TETRAHEDRON, {ids[t[0]], ids[t[1]], ids[t[2]], ids[t[3]]}));
    return mesh;
}

} // namespace brelm_internal
