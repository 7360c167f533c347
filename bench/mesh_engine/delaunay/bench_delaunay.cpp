// The Delaunay meshers beside their peers, on the same input in the same program:
//   3d      tetrahedralize3D against CGAL's Delaunay_triangulation_3 (sequential insert);
//   2d      constrainedTriangulate2D of a lattice against CGAL's Delaunay_mesher_2 on the
//           unit square with a round hole;
//   sphere  generateConstrainedMesh of a closed sphere surface against TetGen ("pQ").
// Usage: mesh_delaunay_bench [3d|2d|sphere ...] [--points N]

#include "BrelmDelaunay3D.h"
#include "BrelmMesh.h"
#include "BrelmOptimizedDelaunayTriangulator.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Delaunay_mesh_face_base_2.h>
#include <CGAL/Delaunay_mesh_size_criteria_2.h>
#include <CGAL/Delaunay_mesh_vertex_base_2.h>
#include <CGAL/Delaunay_mesher_2.h>
#include <CGAL/Delaunay_triangulation_3.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

#ifdef OVRA_HAVE_TETGEN
#include <tetgen.h>
#endif

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Clock = std::chrono::steady_clock;

// Wall time in seconds since `start`, read from the steady clock so that changes to the system
// clock cannot bend a measurement.
double seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Both libraries get the same cloud. Each coordinate triple goes into one vector per library type,
// so their inputs differ only in point type. Each side runs inside its own block, so destroying
// its structures counts toward its time.
void bench3D(long long count)
{
    // A fixed seed gives the same cloud on every run, so times and tetrahedron counts can be
    // compared from one run to the next.
    std::mt19937_64 rng(12345);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<BrelmPoint3D> points;
    std::vector<K::Point_3> cgalPoints;
    points.reserve(count);
    cgalPoints.reserve(count);
    for (long long i = 0; i < count; ++i) {
        const double x = u(rng), y = u(rng), z = u(rng);
        points.emplace_back(x, y, z);
        cgalPoints.emplace_back(x, y, z);
    }

    auto start = Clock::now();
    size_t ours = 0;
    {
        BrelmOptimizedDelaunayTriangulator triangulator;
        const BrelmDelaunayResult r = triangulator.tetrahedralize3D(points);
        ours = r.tetrahedra.size();
    }
    const double ourTime = seconds(start);

    start = Clock::now();
    size_t theirs = 0;
    {
        CGAL::Delaunay_triangulation_3<K> dt;
        dt.insert(cgalPoints.begin(), cgalPoints.end());
        // Only finite cells are counted, because cells on CGAL's infinite vertex have no matching
        // tetrahedra. Random points almost surely lie in general position, where the Delaunay
        // tetrahedralization is unique, so equal counts serve as a cheap check of agreement.
        theirs = dt.number_of_finite_cells();
    }
    const double cgalTime = seconds(start);

    // Rates are points per second, so a ratio above 1 means ours is faster. For example, 1,000,000
    // points in 2 s is 500,000 points/s.
    const double ourRate = count / ourTime, cgalRate = count / cgalTime;
    std::printf("3d: %lld points uniform in the unit cube (mt19937_64, seed 12345)\n", count);
    std::printf("  tetrahedralize3D  %8.3f s  %10.0f points/s  %zu tetrahedra\n", ourTime, ourRate, ours);
    std::printf("  CGAL DT3 insert   %8.3f s  %10.0f points/s  %zu tetrahedra\n", cgalTime, cgalRate, theirs);
    std::printf("  ratio (ours / CGAL rate) %.2f; tetrahedron counts %s\n", ourRate / cgalRate,
                ours == theirs ? "agree" : "differ");
}

// Smallest interior angle of a triangle in degrees.
double smallestAngle(double ax, double ay, double bx, double by, double cx, double cy)
{
    // Angle at p between p→q and p→r, taken from the normalized dot product. The cosine is clamped
    // to [-1, 1] because rounding can push it just outside, where acos would return NaN.
    auto angle = [](double px, double py, double qx, double qy, double rx, double ry) {
        const double ux = qx - px, uy = qy - py, vx = rx - px, vy = ry - py;
        const double c = (ux * vx + uy * vy) / std::sqrt((ux * ux + uy * uy) * (vx * vx + vy * vy));
        return std::acos(std::max(-1.0, std::min(1.0, c))) * 180.0 / M_PI;
    };
    return std::min({angle(ax, ay, bx, by, cx, cy), angle(bx, by, cx, cy, ax, ay), angle(cx, cy, ax, ay, bx, by)});
}

// Sides of the polygon that stands in for the hole's circle of radius 0.25 centred at (0.5, 0.5).
const int kHoleSides = 256;

// Vertices come in order of increasing angle, so the ring runs counterclockwise. Both meshers and
// the hole test rely on this orientation.
std::vector<std::array<double, 2>> holePolygon()
{
    std::vector<std::array<double, 2>> ring;
    for (int i = 0; i < kHoleSides; ++i) {
        const double a = 2.0 * M_PI * i / kHoleSides;
        ring.push_back({0.5 + 0.25 * std::cos(a), 0.5 + 0.25 * std::sin(a)});
    }
    return ring;
}

// Any point outside the circle of radius 0.25 (squared 0.0625) is rejected at once, since the
// polygon is inscribed in that circle. Otherwise the point is inside only if it lies left of, or
// on, every counterclockwise edge. This test holds only because the polygon is convex.
bool insideHole(double x, double y, const std::vector<std::array<double, 2>>& ring)
{
    const double dx = x - 0.5, dy = y - 0.5;
    if (dx * dx + dy * dy > 0.0625)
        return false;
    for (size_t i = 0; i < ring.size(); ++i) {
        const auto& p = ring[i];
        const auto& q = ring[(i + 1) % ring.size()];
        if ((q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0]) < 0.0)
            return false;
    }
    return true;
}

// One 2D run: kept triangles, seconds, and smallest angle. `smallest` starts at 180 so the first
// triangle lowers it; with no triangles, 180 is printed.
struct Planar {
    size_t triangles = 0;
    double seconds = 0.0;
    double smallest = 180.0;
};

// The square and the 256-gon are inserted as constraint loops, and the mesh is then refined under
// a shape bound and an edge-length bound. The time covers insertion and refinement but not the
// angle scan that follows.
Planar cgalMesher()
{
    using Vb = CGAL::Delaunay_mesh_vertex_base_2<K>;
    using Fb = CGAL::Delaunay_mesh_face_base_2<K>;
    using Tds = CGAL::Triangulation_data_structure_2<Vb, Fb>;
    using CDT = CGAL::Constrained_Delaunay_triangulation_2<K, Tds>;
    using Criteria = CGAL::Delaunay_mesh_size_criteria_2<CDT>;
    Planar out;
    const auto start = Clock::now();
    CDT cdt;
    const K::Point_2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i)
        cdt.insert_constraint(corners[i], corners[(i + 1) % 4]);
    const auto ring = holePolygon();
    for (size_t i = 0; i < ring.size(); ++i) {
        const auto& p = ring[i];
        const auto& q = ring[(i + 1) % ring.size()];
        cdt.insert_constraint(K::Point_2(p[0], p[1]), K::Point_2(q[0], q[1]));
    }
    // A seed marks its own region as outside the domain, so the disc around (0.5, 0.5) is left out
    // of refinement and out of the count.
    const std::vector<K::Point_2> seeds{K::Point_2(0.5, 0.5)};
    CGAL::refine_Delaunay_mesh_2(cdt, seeds.begin(), seeds.end(), Criteria(0.125, 0.002));
    out.seconds = seconds(start);
    // Faces inside the hole stay in the triangulation but are not in the domain, so the domain
    // flag skips them.
    for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f) {
        if (!f->is_in_domain())
            continue;
        ++out.triangles;
        const auto &a = f->vertex(0)->point(), &b = f->vertex(1)->point(), &c = f->vertex(2)->point();
        out.smallest = std::min(out.smallest, smallestAngle(a.x(), a.y(), b.x(), b.y(), c.x(), c.y()));
    }
    return out;
}

// Boundary split at spacing h, an equilateral lattice kept about h/2 inside; the triangles
// in the hole are dropped after the constrained triangulation.
Planar latticeMesh(double h)
{
    std::vector<BrelmPoint2D> points;
    std::vector<BrelmEdge> constraints;
    // Each loop edge is split into ceil(length/h) equal pieces, and only the start point of each
    // piece is added, since the end is the next edge's start. Constraints then join consecutive
    // points, and the last wraps to `first`. The -1e-9 keeps an exact multiple from gaining a
    // piece: length/h = 10 gives 10 pieces. A hole edge of about 0.0061 is shorter than any h in
    // use, so it stays one piece.
    auto addLoop = [&](const std::vector<std::array<double, 2>>& corners) {
        const int first = static_cast<int>(points.size());
        for (size_t i = 0; i < corners.size(); ++i) {
            const auto& p = corners[i];
            const auto& q = corners[(i + 1) % corners.size()];
            const double length = std::hypot(q[0] - p[0], q[1] - p[1]);
            const int pieces = std::max(1, static_cast<int>(std::ceil(length / h - 1e-9)));
            for (int k = 0; k < pieces; ++k) {
                const double t = static_cast<double>(k) / pieces;
                points.emplace_back(p[0] + t * (q[0] - p[0]), p[1] + t * (q[1] - p[1]));
            }
        }
        const int last = static_cast<int>(points.size());
        for (int i = first; i < last; ++i)
            constraints.emplace_back(i, i + 1 < last ? i + 1 : first);
    };
    addLoop({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    const auto ring = holePolygon();
    addLoop(ring);
    // The spacing is that of an equilateral lattice: rows lie h·√3/2 apart and odd rows shift by
    // h/2. The loop starts at i = -1 so shifted rows still reach x = 0. Points within h/2 of the
    // square or of the circle are skipped, so they do not crowd the boundary points.
    const double rowStep = h * std::sqrt(3.0) / 2.0;
    for (int j = 0;; ++j) {
        const double y = j * rowStep;
        if (y > 1.0)
            break;
        for (int i = -1;; ++i) {
            const double x = i * h + ((j & 1) ? h / 2.0 : 0.0);
            if (x > 1.0)
                break;
            const double margin = h / 2.0;
            if (x < margin || y < margin || x > 1.0 - margin || y > 1.0 - margin)
                continue;
            if (std::hypot(x - 0.5, y - 0.5) < 0.25 + margin)
                continue;
            points.emplace_back(x, y);
        }
    }

    Planar out;
    // The timed part is the triangulation plus hole filtering, not point generation.
    const auto start = Clock::now();
    BrelmDelaunayConfig config;
    // With quality optimization off, the result is the plain constrained triangulation of the
    // given points.
    config.enableQualityOptimization = false;
    BrelmOptimizedDelaunayTriangulator triangulator(config);
    const BrelmDelaunayResult r = triangulator.constrainedTriangulate2D(points, constraints);
    std::vector<int> kept;
    kept.reserve(r.triangles.size());
    // A triangle's centroid lies on the same side of the hole boundary as the triangle itself, so
    // a centroid inside the hole marks the triangle for dropping.
    for (size_t t = 0; t < r.triangles.size(); ++t) {
        const auto& v = r.triangles[t].vertices;
        const double cx = (r.points[v[0]].getX() + r.points[v[1]].getX() + r.points[v[2]].getX()) / 3.0;
        const double cy = (r.points[v[0]].getY() + r.points[v[1]].getY() + r.points[v[2]].getY()) / 3.0;
        if (!insideHole(cx, cy, ring))
            kept.push_back(static_cast<int>(t));
    }
    out.seconds = seconds(start);
    // A failure is printed, but the counts below still come from whatever triangles the result
    // holds.
    if (!r.success)
        std::printf("  constrainedTriangulate2D failed: %s\n", r.errorMessage.c_str());
    out.triangles = kept.size();
    for (const int t : kept) {
        const auto& v = r.triangles[t].vertices;
        out.smallest = std::min(out.smallest, smallestAngle(r.points[v[0]].getX(), r.points[v[0]].getY(),
                                                            r.points[v[1]].getX(), r.points[v[1]].getY(),
                                                            r.points[v[2]].getX(), r.points[v[2]].getY()));
    }
    return out;
}

void bench2D()
{
    const Planar cgal = cgalMesher();
    // Square minus the inscribed 256-gon, whose area is n/2 · r² · sin(2π/n) = 128 · 0.0625 ·
    // sin(0.02454) ≈ 0.1963, leaving ≈ 0.8037.
    const double area = 1.0 - kHoleSides / 2.0 * 0.0625 * std::sin(2.0 * M_PI / kHoleSides);
    // h is chosen so that CGAL's triangle count of equilateral triangles, area √3/4·h² each, would
    // fill the region. For 100,000 triangles, h ≈ √(0.8037 / 43,301) ≈ 0.00431.
    double h = std::sqrt(area / (cgal.triangles * std::sqrt(3.0) / 4.0));
    Planar ours = latticeMesh(h);
    // Triangle count scales as 1/h², so h is multiplied by √ratio. For example, 121,000 against
    // 100,000 gives h·1.1. At most three corrections are made, stopping once within 10%.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const double ratio = static_cast<double>(ours.triangles) / cgal.triangles;
        if (std::fabs(ratio - 1.0) <= 0.1)
            break;
        h *= std::sqrt(ratio);
        ours = latticeMesh(h);
    }
    std::printf("2d: unit square minus the disc r = 0.25 as a 256-gon\n");
    std::printf("  CGAL Delaunay_mesher_2 (0.125, 0.002)  %8.3f s  %9zu triangles  %10.0f triangles/s  smallest angle %.2f deg\n",
                cgal.seconds, cgal.triangles, cgal.triangles / cgal.seconds, cgal.smallest);
    std::printf("  constrainedTriangulate2D, h = %.6f   %8.3f s  %9zu triangles  %10.0f triangles/s  smallest angle %.2f deg\n",
                h, ours.seconds, ours.triangles, ours.triangles / ours.seconds, ours.smallest);
    std::printf("  ratio (ours / CGAL rate) %.2f; smallest angle %s CGAL's\n",
                (ours.triangles / ours.seconds) / (cgal.triangles / cgal.seconds),
                ours.smallest >= cgal.smallest ? "at least" : "below");
}

// An icosahedron subdivided `levels` times and projected onto the unit sphere.
void icosphere(int levels, std::vector<BrelmPoint3D>& points, std::vector<std::array<int, 3>>& faces)
{
    // The twelve vertices are the cyclic permutations of (±1, ±t, 0), with t the golden ratio,
    // projected onto the unit sphere.
    const double t = (1.0 + std::sqrt(5.0)) / 2.0;
    const double base[12][3] = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                                {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    points.clear();
    auto project = [](double x, double y, double z) {
        const double n = std::sqrt(x * x + y * y + z * z);
        return BrelmPoint3D(x / n, y / n, z / n);
    };
    for (const auto& b : base)
        points.push_back(project(b[0], b[1], b[2]));
    faces = {{0, 11, 5}, {0, 5, 1}, {0, 1, 7}, {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
             {11, 10, 2}, {10, 7, 6}, {7, 1, 8}, {3, 9, 4}, {3, 4, 2}, {3, 2, 6}, {3, 6, 8},
             {3, 8, 9}, {4, 9, 5}, {2, 4, 11}, {6, 2, 10}, {8, 6, 7}, {9, 8, 1}};
    // Each level splits every triangle into four. Midpoints are keyed by the sorted index pair, so
    // two neighbours share one new point and the surface stays closed. Five levels give 20·4⁵ =
    // 20,480 triangles and 10·4⁵+2 = 10,242 points.
    for (int level = 0; level < levels; ++level) {
        std::map<std::pair<int, int>, int> middle;
        auto mid = [&](int a, int b) {
            const auto key = std::make_pair(std::min(a, b), std::max(a, b));
            const auto found = middle.find(key);
            if (found != middle.end())
                return found->second;
            const BrelmPoint3D& p = points[a];
            const BrelmPoint3D& q = points[b];
            // Normalizing p+q gives the same point as normalizing their midpoint, because both lie
            // along the same direction.
            points.push_back(project(p.getX() + q.getX(), p.getY() + q.getY(), p.getZ() + q.getZ()));
            return middle[key] = static_cast<int>(points.size() - 1);
        };
        std::vector<std::array<int, 3>> next;
        for (const auto& f : faces) {
            const int a = mid(f[0], f[1]), b = mid(f[1], f[2]), c = mid(f[2], f[0]);
            // Each child lists its corners in the parent's order, so every child keeps the
            // parent's orientation.
            next.push_back({f[0], a, c});
            next.push_back({f[1], b, a});
            next.push_back({f[2], c, b});
            next.push_back({a, b, c});
        }
        faces = next;
    }
}

// Each tetrahedron's four faces are stored as sorted triples, which makes orientation irrelevant.
// Any surface triangle not found among them counts as missing, and a repeated input triangle
// counts each time.
size_t missingFaces(const std::vector<std::array<int, 3>>& faces, const std::vector<std::array<int, 4>>& tetrahedra)
{
    std::set<std::array<int, 3>> present;
    for (const auto& t : tetrahedra) {
        for (int skip = 0; skip < 4; ++skip) {
            std::array<int, 3> f;
            int k = 0;
            for (int i = 0; i < 4; ++i)
                if (i != skip)
                    f[k++] = t[i];
            std::sort(f.begin(), f.end());
            present.insert(f);
        }
    }
    size_t missing = 0;
    for (auto f : faces) {
        std::sort(f.begin(), f.end());
        missing += present.count(f) ? 0 : 1;
    }
    return missing;
}

void benchSphere()
{
    std::vector<BrelmPoint3D> points;
    std::vector<std::array<int, 3>> faces;
    icosphere(5, points, faces);
    std::printf("sphere: closed surface of %zu triangles, %zu points, faces as constraints\n", faces.size(),
                points.size());

    BrelmDelaunay3D::ConstraintData constraints;
    constraints.faces = faces;
    BrelmDelaunay3D::GenerationOptions options;
    options.maxConstraintIterations = 10;
    options.maxEdgeSplitAttempts = 4;
    options.maxFaceRefinementAttempts = 4;
    options.duplicateTolerance = 1e-9;
    // Not every constraint must be recovered; whatever stays missing is printed from the report
    // beside the built flag.
    options.requireAllConstraints = false;
    BrelmDelaunay3D::GenerationReport report;
    BrelmMesh mesh;
    // The timing includes constructing the mesher.
    auto start = Clock::now();
    BrelmDelaunay3D mesher;
    const bool built = mesher.generateConstrainedMesh(points, constraints, mesh, &report, options);
    const double ourTime = seconds(start);
    std::printf("  generateConstrainedMesh  %8.3f s  %8d tetrahedra  %zu missing faces  %d iterations  %s\n", ourTime,
                mesh.getElementCount(), report.missingFaces.size(), report.iterations,
                built ? "built" : "not built");

#ifdef OVRA_HAVE_TETGEN
    tetgenio in, out;
    // Zero-based numbering matches the indices in `faces`. Each surface triangle becomes a facet
    // with a single three-vertex polygon.
    in.firstnumber = 0;
    in.numberofpoints = static_cast<int>(points.size());
    in.pointlist = new REAL[3 * points.size()];
    for (size_t i = 0; i < points.size(); ++i) {
        in.pointlist[3 * i] = points[i].getX();
        in.pointlist[3 * i + 1] = points[i].getY();
        in.pointlist[3 * i + 2] = points[i].getZ();
    }
    in.numberoffacets = static_cast<int>(faces.size());
    in.facetlist = new tetgenio::facet[faces.size()];
    in.facetmarkerlist = nullptr;
    for (size_t i = 0; i < faces.size(); ++i) {
        tetgenio::facet& f = in.facetlist[i];
        tetgenio::init(&f);
        f.numberofpolygons = 1;
        f.polygonlist = new tetgenio::polygon[1];
        tetgenio::init(&f.polygonlist[0]);
        f.polygonlist[0].numberofvertices = 3;
        f.polygonlist[0].vertexlist = new int[3]{faces[i][0], faces[i][1], faces[i][2]};
    }
    // "p" tetrahedralizes the input as a piecewise linear complex, and "Q" suppresses TetGen's own
    // output.
    char switches[] = "pQ";
    start = Clock::now();
    tetrahedralize(switches, &in, &out);
    const double tetgenTime = seconds(start);
    std::vector<std::array<int, 4>> tets;
    for (int t = 0; t < out.numberoftetrahedra; ++t) {
        const int* c = out.tetrahedronlist + 4 * t;
        tets.push_back({c[0], c[1], c[2], c[3]});
    }
    std::printf("  TetGen 1.5 \"pQ\"          %8.3f s  %8d tetrahedra  %zu missing faces  %d points out\n", tetgenTime,
                out.numberoftetrahedra, missingFaces(faces, tets), out.numberofpoints);
    // Unlike the other ratios, this one puts ours in the denominator, so a value above 1 means
    // ours is faster.
    std::printf("  ratio (TetGen time / ours) %.2f\n", tetgenTime / ourTime);
#else
    std::printf("  TetGen not installed (scripts/install-deps.sh --bench)\n");
#endif
}

} // namespace

// Each argument names a benchmark, and names run in the order given, repeats included. "--points
// N" sets the 3D point count. A final "--points" with no value is taken as a name and reported as
// unknown.
int main(int argc, char** argv)
{
    long long count = 1000000;
    std::vector<std::string> which;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--points") == 0 && i + 1 < argc)
            count = std::atoll(argv[++i]);
        else
            which.push_back(argv[i]);
    }
    if (which.empty())
        which = {"3d", "2d", "sphere"};
    for (const std::string& w : which) {
        if (w == "3d")
            bench3D(count);
        else if (w == "2d")
            bench2D();
        else if (w == "sphere")
            benchSphere();
        else
            std::printf("unknown benchmark %s\n", w.c_str());
        // Flushing after each benchmark shows its lines as soon as it ends, even when output is
        // piped.
        std::fflush(stdout);
    }
    return 0;
}
