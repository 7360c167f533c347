// Filling a closed triangle surface with tetrahedra through CGAL's Delaunay refinement over
// a polyhedral domain: the solid's sharp curves are protected first, then boundary triangles
// and tetrahedra are refined together, so the boundary of the tetrahedra is a closed surface
// made of their own faces (every inner triangle shared by two tetrahedra) that stays within
// the given distance of the input surface. Slivers are then taken out by the mesh's own pass
// (peeling, flips, moved and added inner points). CGAL's templates stay in this one unit.

// The refinement queues drop the elements an insertion destroys when they come up, instead of
// searching each queue for them at every insertion: same order of refinement, a quarter less
// time. (Unsorted queues cut it further, but their meshes left a linkrods sliver the
// repair pass could not widen.) Set before any CGAL header, and only here: this unit alone
// instantiates the mesher.
#define CGAL_MESH_3_USE_LAZY_SORTED_REFINEMENT_QUEUE

#include "BrelmConformingVolume.h"
#include "BrelmSliverCleanup.h"

#include <CGAL/assertions.h>
#include <CGAL/Meshes/Filtered_multimap_container.h>
#include <CGAL/tags.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace CGAL {
namespace Meshes {

// The sequential refinement queues as a heap in one array instead of a multimap: a
// multimap allocates a node per queued element and walks a tree of scattered nodes at every
// insertion, which took a fifth of the refinement's time. The heap orders by quality, then by
// arrival, so elements come out in exactly the multimap's order (smallest quality first,
// equal qualities first come first served) and the mesh does not change.
template <typename Element_, typename Quality_, typename Predicate>
class Filtered_multimap_container<Element_, Quality_, Predicate, Sequential_tag>
{
public:
    typedef Quality_ Quality;
    typedef Element_ Element;
    typedef std::pair<Quality, Element> value_type;
    typedef std::size_t size_type;

    Filtered_multimap_container() {}
    explicit Filtered_multimap_container(const Predicate& p) : m_test(p) {}
    explicit Filtered_multimap_container(bool) {}
    Filtered_multimap_container(const Predicate& p, bool) : m_test(p) {}

    // The parallel refinement's per-thread lists: nothing to do in one thread.
    void add_to_TLS_lists_impl(bool) {}
    Element get_next_local_element_impl() { return Element(); }
    value_type get_next_local_raw_element_impl() { return value_type(); }
    void pop_next_local_element_impl() {}
    void splice_local_lists_impl() {}
    bool no_longer_local_element_to_refine_impl() { return true; }

    void insert_raw_element(const value_type& re)
    {
        Entry entry{re.first, m_arrivals++, re.second};
        std::size_t i = m_heap.size();
        m_heap.push_back(entry);
        const Later later;
        while (i > 0) {
            const std::size_t parent = (i - 1) / kArity;
            if (!later(m_heap[parent], entry))
                break;
            m_heap[i] = std::move(m_heap[parent]);
            i = parent;
        }
        m_heap[i] = std::move(entry);
    }

    bool no_longer_element_to_refine_impl()
    {
        while (!m_heap.empty() && !m_test(m_heap.front().element))
            pop_next_element_impl();
        return m_heap.empty();
    }

    // Only after no_longer_element_to_refine_impl() said there is one.
    Element get_next_element_impl() const { return m_heap.front().element; }
    value_type get_next_raw_element_impl() { return value_type(m_heap.front().quality, m_heap.front().element); }

    void add_bad_element(const Element& e, const Quality& q) { insert_raw_element(value_type(q, e)); }

    void pop_next_element_impl()
    {
        Entry last = std::move(m_heap.back());
        m_heap.pop_back();
        const std::size_t n = m_heap.size();
        if (n == 0)
            return;
        const Later later;
        std::size_t i = 0;
        for (;;) {
            const std::size_t first = kArity * i + 1;
            if (first >= n)
                break;
            std::size_t best = first;
            const std::size_t end = std::min(first + kArity, n);
            for (std::size_t c = first + 1; c < end; ++c)
                if (later(m_heap[best], m_heap[c]))
                    best = c;
            if (!later(last, m_heap[best]))
                break;
            m_heap[i] = std::move(m_heap[best]);
            i = best;
        }
        m_heap[i] = std::move(last);
    }

    size_type size() const { return m_heap.size(); }
    void clear() { m_heap.clear(); }
    bool is_zombie(const Element& e) const { return !m_test(e); }

private:
    struct Entry {
        Quality quality;
        std::uint64_t arrival;
        Element element;
    };
    // The standard heap keeps the greatest on top: "greater" here is what should come later.
    struct Later {
        bool operator()(const Entry& a, const Entry& b) const
        {
            if (b.quality < a.quality)
                return true;
            if (a.quality < b.quality)
                return false;
            return a.arrival > b.arrival;
        }
    };

    // Four children a node: half the levels of a binary heap, and a node's children share a
    // cache line or two, which the removals (a tenth of the refinement) walk down through.
    static constexpr std::size_t kArity = 4;
    std::vector<Entry> m_heap;
    std::uint64_t m_arrivals = 0;
    Predicate m_test;
};

} // namespace Meshes
} // namespace CGAL

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Mesh_complex_3_in_triangulation_3.h>
#include <CGAL/Mesh_criteria_3.h>
#include <CGAL/Mesh_triangulation_3.h>
#include <CGAL/Polygon_mesh_processing/bbox.h>
#include <CGAL/Polygon_mesh_processing/orient_polygon_soup.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polyhedral_mesh_domain_with_features_3.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/make_mesh_3.h>


#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <unordered_map>

namespace brelm_internal {
namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Point = Kernel::Point_3;
using SurfaceMesh = CGAL::Surface_mesh<Point>;
using Domain = CGAL::Polyhedral_mesh_domain_with_features_3<Kernel, SurfaceMesh>;
// On a shared machine the parallel refinement measured slower than this one: it stays
// sequential.
using Triangulation = CGAL::Mesh_triangulation_3<Domain, CGAL::Default, CGAL::Sequential_tag>::type;
using Complex = CGAL::Mesh_complex_3_in_triangulation_3<Triangulation, Domain::Corner_index, Domain::Curve_index>;

// The tetrahedron criteria's visitor as CGAL's own (Cell_criteria_visitor_with_features), but
// telling a protecting ball's corner from a plain point by the sign of its weight directly:
// CGAL asks a filtered predicate for it, which switches the rounding mode twice per corner and
// took a twentieth of the volume stage for a comparison of a double with zero that is exact
// anyway. Same answers, so the same mesh.
class CellVisitor : public CGAL::Mesh_3::Criterion_visitor<Triangulation, Triangulation::Cell_handle>
{
    using Base = CGAL::Mesh_3::Criterion_visitor<Triangulation, Triangulation::Cell_handle>;
    using Criterion = CGAL::Mesh_3::Abstract_criterion<Triangulation, CellVisitor>;
    using SizeCriterion = CGAL::Mesh_3::Cell_size_criterion<Triangulation, CellVisitor>;
    using RadiusEdgeCriterion = CGAL::Mesh_3::Cell_radius_edge_criterion<Triangulation, CellVisitor>;
    using Gt = Triangulation::Geom_traits;
    using FT = Gt::FT;
    using Weighted_point = Triangulation::Weighted_point;

public:
    using Cell_quality = Base::Quality;
    using Is_cell_bad = Base::Is_bad;
    using Handle = Base::Handle;
    using Cell_handle = Handle;

    CellVisitor(const Triangulation& tr, const Cell_handle& ch) : Base(tr, ch)
    {
        const auto compare = tr.geom_traits().compare_weighted_squared_radius_3_object();
        const auto cw = tr.geom_traits().compute_weight_3_object();
        const auto sqRadius = tr.geom_traits().compute_squared_radius_smallest_orthogonal_sphere_3_object();
        // The weighted corners first, in CGAL's order.
        int k[4] = {0, 1, 2, 3};
        for (int i = 0; i < 4; ++i) {
            if (!(cw(tr.point(ch, i)) > 0.0))
                continue;
            std::swap(k[m_weighted], k[i]);
            ++m_weighted;
        }
        const Weighted_point& p1 = tr.point(ch, k[0]);
        const Weighted_point& p2 = tr.point(ch, k[1]);
        const Weighted_point& p3 = tr.point(ch, k[2]);
        const Weighted_point& p4 = tr.point(ch, k[3]);
        switch (m_weighted) {
        case 1: {
            const FT r = (std::max)((std::max)(sqRadius(p1, p2), sqRadius(p1, p3)), sqRadius(p1, p4));
            m_ratio = r / cw(p1);
            break;
        }
        case 2: {
            const FT r1 = (std::max)(sqRadius(p1, p3), sqRadius(p1, p4)) / cw(p1);
            const FT r2 = (std::max)(sqRadius(p2, p3), sqRadius(p2, p4)) / cw(p2);
            m_ratio = (std::max)(r1, r2);
            m_spheresIntersect = compare(p1, p2, FT(0)) != CGAL::LARGER;
            break;
        }
        case 3: {
            const FT r14 = sqRadius(p1, p4) / cw(p1);
            const FT r24 = sqRadius(p2, p4) / cw(p2);
            const FT r34 = sqRadius(p3, p4) / cw(p3);
            m_ratio = (std::max)((std::max)(r14, r24), r34);
            m_spheresIntersect = compare(p1, p2, p3, FT(0)) != CGAL::LARGER;
            break;
        }
        case 4:
            m_spheresIntersect = compare(p1, p2, p3, p4, FT(0)) != CGAL::LARGER;
            break;
        default:
            break;
        }
    }

    void visit(const SizeCriterion& criterion)
    {
        if (m_ratio < kSizeRatio && (m_spheresIntersect || m_weighted == 1)) {
            Base::increment_counter();
            return;
        }
        Base::do_visit(criterion);
    }
    void visit(const RadiusEdgeCriterion& criterion)
    {
        if ((m_weighted >= 2 && m_spheresIntersect) || m_weighted == 1) {
            Base::increment_counter();
            return;
        }
        Base::do_visit(criterion);
    }
    void visit(const Criterion& criterion) { Base::do_visit(criterion); }

private:
    static constexpr double kSizeRatio = 0.5 * 0.5 * 4.0;
    int m_weighted = 0;
    bool m_spheresIntersect = false;
    FT m_ratio = 0;
};
using Criteria = CGAL::Mesh_criteria_3<Triangulation, CGAL::Mesh_edge_criteria_3<Triangulation>,
                                       CGAL::Mesh_facet_criteria_3<Triangulation>,
                                       CGAL::Mesh_cell_criteria_3<Triangulation, CellVisitor>>;

// Tetrahedra flatter than this are worked on after the refinement.
constexpr double kSliverTargetDegrees = 15.0;

uint64_t edgeKey(uint32_t a, uint32_t b)
{
    if (a > b)
        std::swap(a, b);
    return (static_cast<uint64_t>(a) << 32) | b;
}

// Empty when every edge is used by exactly two triangles and no triangle is degenerate in
// its indices; otherwise why not.
std::string closedSurfaceFault(const ConformingVolumeInput& input)
{
    if (input.triangles.size() < 4)
        return "the surface has fewer than four triangles";
    std::unordered_map<uint64_t, int> uses;
    uses.reserve(input.triangles.size() * 2);
    const uint32_t n = static_cast<uint32_t>(input.points.size());
    for (const auto& t : input.triangles) {
        if (t[0] >= n || t[1] >= n || t[2] >= n)
            return "a triangle names a point the surface lacks";
        if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2])
            return "a triangle repeats a point";
        for (int k = 0; k < 3; ++k)
            ++uses[edgeKey(t[static_cast<size_t>(k)], t[static_cast<size_t>((k + 1) % 3)])];
    }
    std::size_t open = 0, overused = 0;
    for (const auto& [key, count] : uses) {
        if (count == 1)
            ++open;
        else if (count > 2)
            ++overused;
    }
    if (open == 0 && overused == 0)
        return std::string();
    std::string text = "the surface is not closed:";
    if (open > 0)
        text += " " + std::to_string(open) + " edge(s) used by one triangle";
    if (overused > 0)
        text += std::string(open > 0 ? "," : "") + " " + std::to_string(overused) + " edge(s) used by three or more";
    return text;
}

// A translation that makes every coordinate at least the points' largest extent, so that each
// is at least as large as any difference between two (none where they already are). Any
// shift past that bound does; it is rounded up to a power of two.
std::array<double, 3> awayFromOrigin(const std::vector<std::array<double, 3>>& points)
{
    std::array<double, 3> low{}, high{};
    if (points.empty())
        return low;
    low = high = points.front();
    for (const auto& p : points)
        for (std::size_t k = 0; k < 3; ++k) {
            low[k] = std::min(low[k], p[k]);
            high[k] = std::max(high[k], p[k]);
        }
    const double extent = std::max({high[0] - low[0], high[1] - low[1], high[2] - low[2]});
    if (!(extent > 0.0) || !std::isfinite(extent))
        return {0.0, 0.0, 0.0};
    std::array<double, 3> shift{};
    for (std::size_t k = 0; k < 3; ++k)
        if (low[k] < extent)
            shift[k] = std::exp2(std::ceil(std::log2(extent - low[k])));
    return shift;
}

} // namespace

ConformingVolumeOutput meshClosedSurface(const ConformingVolumeInput& input)
{
    ConformingVolumeOutput out;
    if (!(input.size > 0.0) || !std::isfinite(input.size)) {
        out.reason = "the element size is not a positive number";
        return out;
    }
    const std::string fault = closedSurfaceFault(input);
    if (!fault.empty()) {
        out.reason = fault;
        return out;
    }
    try {
        // The refinement constructs each boundary point in interval arithmetic and keeps it
        // only if every coordinate is known to a relative precision; a coordinate near zero
        // never is, and falls to exact rational arithmetic. Parts drawn about the origin (a
        // face on a coordinate plane) sent a fifth to a quarter of the refinement there. The
        // part is meshed moved away from the origin, and moved back after.
        const std::array<double, 3> shift = awayFromOrigin(input.points);
        std::vector<Point> points;
        points.reserve(input.points.size());
        for (const auto& p : input.points)
            points.emplace_back(p[0] + shift[0], p[1] + shift[1], p[2] + shift[2]);
        std::vector<std::vector<std::size_t>> polygons;
        polygons.reserve(input.triangles.size());
        for (const auto& t : input.triangles)
            polygons.push_back({t[0], t[1], t[2]});
        // Faces of a solid come with their own orientation; the domain needs one
        // consistent orientation to build its surface.
        namespace PMP = CGAL::Polygon_mesh_processing;
        if (!PMP::orient_polygon_soup(points, polygons)) {
            out.reason = "the surface cannot be oriented consistently (it is not a manifold)";
            return out;
        }
        SurfaceMesh surface;
        PMP::polygon_soup_to_polygon_mesh(points, polygons, surface);
        if (!CGAL::is_closed(surface) || surface.number_of_faces() != input.triangles.size()) {
            out.reason = "the surface is not a closed manifold once oriented";
            return out;
        }

        Domain domain(surface);
        std::vector<std::vector<Point>> lines;
        lines.reserve(input.features.size());
        for (const auto& polyline : input.features) {
            if (polyline.size() < 2)
                continue;
            std::vector<Point> line;
            line.reserve(polyline.size());
            for (const auto& p : polyline)
                line.emplace_back(p[0] + shift[0], p[1] + shift[1], p[2] + shift[2]);
            lines.push_back(std::move(line));
        }
        domain.add_features(lines.begin(), lines.end());

        const double h = input.size;
        // A size picked for the whole part can be coarse beside its small round features
        // (a ball of a bearing, a thin pin): the distance bound follows the part's own extent
        // too, so that they keep their volume.
        double distance = input.surfaceDistance;
        if (!(distance > 0.0)) {
            const CGAL::Bbox_3 box = PMP::bbox(surface);
            const double diagonal = std::sqrt((box.xmax() - box.xmin()) * (box.xmax() - box.xmin()) +
                                              (box.ymax() - box.ymin()) * (box.ymax() - box.ymin()) +
                                              (box.zmax() - box.zmin()) * (box.zmax() - box.zmin()));
            distance = std::min(h / 40.0, 1.5e-3 * diagonal);
        }
        namespace P = CGAL::parameters;
        Criteria criteria(P::edge_size = h, P::facet_angle = 25.0, P::facet_size = h, P::facet_distance = distance,
                          P::cell_radius_edge_ratio = 3.0, P::cell_size = h);
        // No perturbation or exudation: their time varied from a fraction of the refinement's to
        // several times it from one part to the next, and the mesh's own sliver pass below
        // (flips, moved and added inner points) reaches further, boundary slivers included.
        Complex complex = CGAL::make_mesh_3<Complex>(domain, criteria, P::no_lloyd(), P::no_odt(), P::no_perturb(),
                                                     P::no_exude());

        const Triangulation& tr = complex.triangulation();
        // The triangulation stamps its vertices in the order they were made: points are
        // numbered through an array over the stamps, in the order the cells first use them.
        constexpr uint32_t kUnnumbered = UINT32_MAX;
        std::size_t stamps = 0;
        for (auto v = tr.finite_vertices_begin(); v != tr.finite_vertices_end(); ++v)
            stamps = std::max(stamps, v->time_stamp() + 1);
        std::vector<uint32_t> index(stamps, kUnnumbered);
        auto indexOf = [&](Triangulation::Vertex_handle v) {
            uint32_t& id = index[v->time_stamp()];
            if (id != kUnnumbered)
                return id;
            const auto& p = tr.point(v);
            id = static_cast<uint32_t>(out.points.size());
            out.points.push_back({CGAL::to_double(p.x()) - shift[0], CGAL::to_double(p.y()) - shift[1],
                                  CGAL::to_double(p.z()) - shift[2]});
            out.onBoundary.push_back(0);
            return id;
        };
        out.tetrahedra.reserve(static_cast<std::size_t>(complex.number_of_cells_in_complex()));
        for (auto c = complex.cells_in_complex_begin(); c != complex.cells_in_complex_end(); ++c) {
            std::array<uint32_t, 4> t{};
            for (int k = 0; k < 4; ++k)
                t[static_cast<size_t>(k)] = indexOf(c->vertex(k));
            // The boundary is where a tetrahedron of the solid meets one that is not.
            for (int k = 0; k < 4; ++k) {
                if (complex.is_in_complex(c->neighbor(k)))
                    continue;
                for (int j = 0; j < 4; ++j)
                    if (j != k)
                        out.onBoundary[t[static_cast<size_t>(j)]] = 1;
            }
            const auto& a = out.points[t[0]];
            const auto& b = out.points[t[1]];
            const auto& d = out.points[t[2]];
            const auto& e = out.points[t[3]];
            const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
            const double v[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
            const double w[3] = {e[0] - a[0], e[1] - a[1], e[2] - a[2]};
            const double volume = u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) +
                                  u[2] * (v[0] * w[1] - v[1] * w[0]);
            if (volume < 0.0)
                std::swap(t[1], t[2]);
            out.tetrahedra.push_back(t);
        }
        if (out.tetrahedra.empty()) {
            out.reason = "the refinement made no tetrahedron inside the surface";
            return out;
        }
        // The refinement leaves slivers, many with every corner on the boundary where no inner
        // point can be moved; the mesh's own pass flips them away or adds inner points, never
        // changing a boundary triangle except where it peels one off a flat stretch.
        cleanUpSlivers(out.points, out.tetrahedra, out.onBoundary, kSliverTargetDegrees);
        out.success = true;
    } catch (const std::exception& e) {
        out = ConformingVolumeOutput();
        out.reason = std::string("the volume refinement failed: ") + e.what();
    }
    return out;
}

} // namespace brelm_internal
