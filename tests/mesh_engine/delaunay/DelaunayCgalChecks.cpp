/*
 * Answers geometric questions with CGAL's exact-predicates kernel, so tests can compare the
 * triangulator against an independent reference. Points convert coordinate by coordinate.
 * Predicates turn CGAL's enums into -1, 0 or 1. Counts, area and volume each come from building a
 * CGAL Delaunay triangulation of the same points and walking its finite faces or cells.
 */
#include "DelaunayCgalChecks.h"

#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Delaunay_triangulation_3.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

namespace delaunay_test {
namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using P2 = Kernel::Point_2;
using P3 = Kernel::Point_3;

P2 p2(const BrelmPoint2D& p) { return P2(p.getX(), p.getY()); }
P3 p3(const BrelmPoint3D& p) { return P3(p.getX(), p.getY(), p.getZ()); }

// Maps positive to 1, negative to -1 and degenerate (collinear or coplanar) to 0.
int fromOrientation(CGAL::Orientation o) { return o == CGAL::POSITIVE ? 1 : (o == CGAL::NEGATIVE ? -1 : 0); }
// Maps inside to 1, on the circle or sphere to 0 and outside to -1.
int fromBounded(CGAL::Bounded_side s) { return s == CGAL::ON_BOUNDED_SIDE ? 1 : (s == CGAL::ON_BOUNDARY ? 0 : -1); }

} // namespace

int cgalOrientation2(const BrelmPoint2D& a, const BrelmPoint2D& b, const BrelmPoint2D& c)
{
    return fromOrientation(CGAL::orientation(p2(a), p2(b), p2(c)));
}

int cgalInsideCircle(const BrelmPoint2D& a, const BrelmPoint2D& b, const BrelmPoint2D& c, const BrelmPoint2D& d)
{
    // Tests d against the circle through a, b and c, so the result does not depend on the
    // orientation of those three.
    return fromBounded(CGAL::side_of_bounded_circle(p2(a), p2(b), p2(c), p2(d)));
}

int cgalOrientation3(const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c, const BrelmPoint3D& d)
{
    return fromOrientation(CGAL::orientation(p3(a), p3(b), p3(c), p3(d)));
}

int cgalInsideSphere(const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c, const BrelmPoint3D& d,
                     const BrelmPoint3D& e)
{
    return fromBounded(CGAL::side_of_bounded_sphere(p3(a), p3(b), p3(c), p3(d), p3(e)));
}

long long cgalTriangleCount(const std::vector<BrelmPoint2D>& points)
{
    std::vector<P2> pts;
    for (const auto& p : points)
        pts.push_back(p2(p));
    CGAL::Delaunay_triangulation_2<Kernel> dt(pts.begin(), pts.end());
    // number_of_faces counts only finite triangles, not those joined to CGAL's infinite vertex.
    return static_cast<long long>(dt.number_of_faces());
}

long long cgalTetrahedronCount(const std::vector<BrelmPoint3D>& points)
{
    std::vector<P3> pts;
    for (const auto& p : points)
        pts.push_back(p3(p));
    CGAL::Delaunay_triangulation_3<Kernel> dt(pts.begin(), pts.end());
    // Only finite cells are counted; the infinite cells around the hull are excluded.
    return static_cast<long long>(dt.number_of_finite_cells());
}

double cgalHullArea(const std::vector<BrelmPoint2D>& points)
{
    std::vector<P2> pts;
    for (const auto& p : points)
        pts.push_back(p2(p));
    CGAL::Delaunay_triangulation_2<Kernel> dt(pts.begin(), pts.end());
    double area = 0.0;
    // The finite faces tile the convex hull, so their summed areas give the hull's area.
    for (auto f = dt.finite_faces_begin(); f != dt.finite_faces_end(); ++f)
        area += dt.triangle(f).area();
    return area;
}

double cgalHullVolume(const std::vector<BrelmPoint3D>& points)
{
    std::vector<P3> pts;
    for (const auto& p : points)
        pts.push_back(p3(p));
    CGAL::Delaunay_triangulation_3<Kernel> dt(pts.begin(), pts.end());
    double volume = 0.0;
    // Likewise, the finite cells fill the hull, so their summed volumes give its volume.
    for (auto c = dt.finite_cells_begin(); c != dt.finite_cells_end(); ++c)
        volume += dt.tetrahedron(c).volume();
    return volume;
}

} // namespace delaunay_test
