// The union of two closed meshes of 200,000 triangles each (a sphere with a crossing torus,
// and two offset spheres) by the Boolean engine beside CGAL's corefinement union on a
// Surface_mesh with the same kernel, built from the same arrays; then the union, subtraction
// and intersection of real parts (tessellated B-reps of Debian's occt-misc package) with a box
// through them, a copy moved off every axis and a copy moved along one axis (coplanar faces).
// Prints both times (medians of turns taken in alternation), the ratio, and whether our result
// is closed, free of self-intersection and of CGAL's volume.
#include "BrelmMesh.h"
#include "BrelmMeshBooleanEngine.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshNode.h"
#include "BrelmCgalSoup.h"
#include "BooleanTestMeshes.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Surface_mesh.h>

// After CGAL: OpenCASCADE's Handle macro would otherwise rewrite CGAL's own Handle.
#include "RealPartTessellation.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Mesh = CGAL::Surface_mesh<Kernel::Point_3>;
namespace PMP = CGAL::Polygon_mesh_processing;

struct Arrays {
    std::vector<std::array<double, 3>> points;
    std::vector<std::array<int, 3>> triangles;
};

const double kPi = 3.14159265358979323846;

Arrays sphere(double cx, double cy, double cz, double r, int slices, int stacks)
{
    Arrays a;
    a.points.push_back({cx, cy, cz - r});
    for (int i = 1; i < stacks; ++i) {
        const double phi = -kPi / 2 + kPi * i / stacks;
        for (int j = 0; j < slices; ++j) {
            const double theta = 2 * kPi * j / slices;
            a.points.push_back({cx + r * std::cos(phi) * std::cos(theta), cy + r * std::cos(phi) * std::sin(theta),
                                cz + r * std::sin(phi)});
        }
    }
    a.points.push_back({cx, cy, cz + r});
    const int north = static_cast<int>(a.points.size()) - 1;
    auto ring = [slices](int i, int j) { return 1 + i * slices + (j % slices); };
    for (int j = 0; j < slices; ++j) {
        a.triangles.push_back({0, ring(0, j + 1), ring(0, j)});
        for (int i = 0; i + 2 < stacks; ++i) {
            a.triangles.push_back({ring(i, j), ring(i, j + 1), ring(i + 1, j + 1)});
            a.triangles.push_back({ring(i, j), ring(i + 1, j + 1), ring(i + 1, j)});
        }
        a.triangles.push_back({north, ring(stacks - 2, j), ring(stacks - 2, j + 1)});
    }
    return a;
}

Arrays torus(double cx, double cy, double cz, double major, double minor, int nu, int nv)
{
    Arrays a;
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            const double u = 2 * kPi * i / nu, v = 2 * kPi * j / nv;
            a.points.push_back({cx + (major + minor * std::cos(v)) * std::cos(u),
                                cy + (major + minor * std::cos(v)) * std::sin(u), cz + minor * std::sin(v)});
        }
    auto id = [nu, nv](int i, int j) { return (i % nu) * nv + (j % nv); };
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            a.triangles.push_back({id(i, j), id(i + 1, j), id(i + 1, j + 1)});
            a.triangles.push_back({id(i, j), id(i + 1, j + 1), id(i, j + 1)});
        }
    return a;
}

std::unique_ptr<BrelmMesh> toBrelm(const Arrays& a)
{
    auto mesh = std::make_unique<BrelmMesh>();
    std::vector<int> ids;
    ids.reserve(a.points.size());
    for (const auto& p : a.points)
        ids.push_back(mesh->addNode(new BrelmMeshNode(p[0], p[1], p[2])));
    for (const auto& t : a.triangles)
        mesh->addElement(new BrelmMeshElement(TRIANGLE, {ids[t[0]], ids[t[1]], ids[t[2]]}));
    mesh->buildEdges();
    return mesh;
}

void toCgal(const Arrays& a, Mesh& mesh)
{
    std::vector<Kernel::Point_3> points;
    for (const auto& p : a.points)
        points.emplace_back(p[0], p[1], p[2]);
    std::vector<std::vector<std::size_t>> faces;
    for (const auto& t : a.triangles)
        faces.push_back({static_cast<std::size_t>(t[0]), static_cast<std::size_t>(t[1]), static_cast<std::size_t>(t[2])});
    PMP::polygon_soup_to_polygon_mesh(points, faces, mesh);
}

bool brelmToCgal(const BrelmMesh& m, Mesh& out)
{
    std::vector<Kernel::Point_3> points;
    std::vector<std::vector<std::size_t>> faces;
    brelmMeshToSoup(m, points, faces);
    if (!PMP::is_polygon_soup_a_polygon_mesh(faces))
        return false;
    PMP::polygon_soup_to_polygon_mesh(points, faces, out);
    return true;
}

double seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Processor time of this thread: both sides run on it, and a loaded machine distorts it far
// less than wall time.
double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

enum class Op { Union, Subtraction, Intersection };

const char* opName(Op op)
{
    return op == Op::Union ? "union" : op == Op::Subtraction ? "minus" : "inter";
}

BrelmMesh* ourBoolean(BrelmMeshBooleanEngine& engine, const BrelmMesh* a, const BrelmMesh* b, Op op)
{
    switch (op) {
    case Op::Union: return engine.computeUnion(a, b);
    case Op::Subtraction: return engine.computeSubtraction(a, b);
    case Op::Intersection: return engine.computeIntersection(a, b);
    }
    return nullptr;
}

bool cgalBoolean(Mesh& a, Mesh& b, Mesh& out, Op op)
{
    switch (op) {
    case Op::Union: return PMP::corefine_and_compute_union(a, b, out);
    case Op::Subtraction: return PMP::corefine_and_compute_difference(a, b, out);
    case Op::Intersection: return PMP::corefine_and_compute_intersection(a, b, out);
    }
    return false;
}

struct Totals {
    int cases = 0;
    int wrong = 0;
    double worstRatio = 0.0;
};

// The two sides take turns, so that a loaded machine slows both alike; each time printed is
// the median of its runs.
// With `oursA`, our side takes those arrays as its first operand instead of `a` (the same
// solid with flat triangles, which CGAL's corefinement does not take).
void runCase(const char* name, const Arrays& a, const Arrays& b, int runs, Op op, Totals& totals,
             const Arrays* oursA = nullptr)
{
    const std::unique_ptr<BrelmMesh> ma = toBrelm(oursA ? *oursA : a);
    const std::unique_ptr<BrelmMesh> mb = toBrelm(b);
    BrelmMeshBooleanEngine engine;
    std::unique_ptr<BrelmMesh> ours;
    Mesh cu;
    bool cgalOk = false;
    std::vector<double> ourTimes, cgalTimes, ourCpu, cgalCpu;
    for (int run = 0; run < runs; ++run) {
        ours.reset();
        auto start = std::chrono::steady_clock::now();
        double cpu = threadSeconds();
        ours.reset(ourBoolean(engine, ma.get(), mb.get(), op));
        ourCpu.push_back(threadSeconds() - cpu);
        ourTimes.push_back(seconds(start));

        Mesh ca, cb;
        cu = Mesh();
        toCgal(a, ca);
        toCgal(b, cb);
        start = std::chrono::steady_clock::now();
        cpu = threadSeconds();
        try {
            cgalOk = cgalBoolean(ca, cb, cu, op);
        } catch (const std::exception&) {
            cgalOk = false;
        }
        cgalCpu.push_back(threadSeconds() - cpu);
        cgalTimes.push_back(seconds(start));
    }
    const double ourTime = median(ourTimes);
    const double cgalTime = median(cgalTimes);
    double cgalVolume = cgalOk ? (cu.number_of_faces() == 0 ? 0.0 : CGAL::to_double(PMP::volume(cu))) : std::nan("");
    const bool cgalSelfIntersecting = cgalOk && PMP::does_self_intersect(cu);
    // CGAL declines a difference whose surface would pinch (copies touching along a rim): the
    // expected volume is then the first operand less the intersection, as the tests take it.
    bool expectedFromIntersection = false;
    if (!cgalOk && op == Op::Subtraction) {
        Mesh ca, cb, inter;
        toCgal(a, ca);
        toCgal(b, cb);
        if (PMP::corefine_and_compute_intersection(ca, cb, inter)) {
            Mesh whole;
            toCgal(a, whole);
            cgalVolume = CGAL::to_double(PMP::volume(whole)) -
                         (inter.number_of_faces() == 0 ? 0.0 : CGAL::to_double(PMP::volume(inter)));
            expectedFromIntersection = true;
        }
    }

    // Judged as the tests judge it: through CGAL's polygon mesh when the result forms one, else
    // (a surface pinched where copies touch along a rim, which a polygon mesh cannot hold) by
    // every directed side meeting its reverse once and the signed volume.
    bool closed = false;
    bool selfIntersecting = false;
    bool pinched = false;
    double ourVolume = std::nan("");
    Mesh check;
    if (ours && ours->getElementCount() > 0) {
        if (brelmToCgal(*ours, check)) {
            closed = CGAL::is_closed(check);
            selfIntersecting = PMP::does_self_intersect(check);
            if (closed)
                ourVolume = CGAL::to_double(PMP::volume(check));
        } else {
            pinched = true;
            closed = boolean_test::closedAndOriented(*ours);
            if (closed)
                ourVolume = boolean_test::volume(*ours);
        }
    } else if (ours) {
        closed = true;
        ourVolume = 0.0;
    }
    const double relative = ourVolume == cgalVolume
                                ? 0.0
                                : std::fabs(ourVolume - cgalVolume) / std::max(std::fabs(cgalVolume), 1e-300);
    const bool right = closed && !selfIntersecting && relative <= 1e-6;
    const double ratio = median(ourCpu) / median(cgalCpu);
    std::printf("%-30s %s %7zu %7zu | processor time: ours %7.3f s  cgal %7.3f s  ratio %5.2f | wall ratio %5.2f | "
                "closed %s%s  self-intersecting %s (cgal %s)  volume %.9g / %.9g  rel.diff %.1e  %s%s%s\n",
                name, opName(op), (oursA ? *oursA : a).triangles.size(), b.triangles.size(), median(ourCpu), median(cgalCpu), ratio,
                ourTime / cgalTime, closed ? "yes" : "no", pinched ? " (pinched)" : "",
                pinched ? "unchecked" : selfIntersecting ? "yes" : "no", cgalSelfIntersecting ? "yes" : "no",
                ourVolume, cgalVolume, relative, !ours ? "NO RESULT" : right ? "ok" : "WRONG",
                cgalOk ? "" : expectedFromIntersection ? " (CGAL declined; A less A&B)" : " (CGAL failed)",
                ours ? "" : (": " + engine.getLastError()).c_str());
    std::fflush(stdout);
    ++totals.cases;
    if (!right && ours)
        ++totals.wrong;
    totals.worstRatio = std::max(totals.worstRatio, ratio);
}

// A real part welded as the tests weld it (RealPartTessellation.h).
bool tessellate(const std::string& path, int solid, Arrays& out)
{
    real_parts::Soup soup;
    if (!real_parts::tessellate(path, solid, soup))
        return false;
    out.points = std::move(soup.points);
    out.triangles = std::move(soup.triangles);
    return !out.triangles.empty();
}

Arrays moved(const Arrays& a, double dx, double dy, double dz)
{
    Arrays m = a;
    for (auto& p : m.points) {
        p[0] += dx;
        p[1] += dy;
        p[2] += dz;
    }
    return m;
}

// A box through the part along x, its cross-section the middle third of the part's in y and z.
Arrays boxThrough(const Arrays& a)
{
    std::array<double, 3> lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
    for (const auto& p : a.points)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    const double x0 = lo[0] - 0.1 * (hi[0] - lo[0]), x1 = hi[0] + 0.1 * (hi[0] - lo[0]);
    const double y0 = lo[1] + (hi[1] - lo[1]) / 3.1, y1 = hi[1] - (hi[1] - lo[1]) / 2.9;
    const double z0 = lo[2] + (hi[2] - lo[2]) / 3.3, z1 = hi[2] - (hi[2] - lo[2]) / 2.7;
    Arrays box;
    box.points = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                  {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
    box.triangles = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                     {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    return box;
}

double diagonal(const Arrays& a)
{
    std::array<double, 3> lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
    for (const auto& p : a.points)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    return std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                     (hi[2] - lo[2]) * (hi[2] - lo[2]));
}

} // namespace

int main(int argc, char** argv)
{
    // Optional: slices per sphere (default 500, giving 200,000 triangles per operand; 0 leaves
    // the spheres out), runs per side (default 3), the folder of the real parts, a word the
    // part files must contain ("none" for none of them), and one pair ("box", "moved" or
    // "along").
    const int n = argc > 1 ? std::atoi(argv[1]) : 500;
    const int runs = std::max(1, argc > 2 ? std::atoi(argv[2]) : 3);
    const std::string data = argc > 3 ? argv[3] : "/usr/share/opencascade/data";
    const std::string only = argc > 4 ? argv[4] : "";
    const std::string pair = argc > 5 ? argv[5] : "";
    std::printf("Booleans of closed meshes: BrelmMeshBooleanEngine beside CGAL corefine_and_compute_* "
                "(Surface_mesh, EPICK); median of %d turns each\n", runs);
    std::printf("%-30s %s %7s %7s\n", "case", "op   ", "tris A", "tris B");
    Totals totals;
    if (n > 0) {
        // 2 * 500 * 200 = 200,000 triangles each.
        const Arrays s1 = sphere(0, 0, 0, 1.0, n, 2 * n / 5 + 1);
        const Arrays t1 = torus(0.8, 0.1, 0.05, 0.9, 0.35, n, 2 * n / 5);
        const Arrays s2 = sphere(0.7, 0.3, 0.2, 0.9, n, 2 * n / 5 + 1);
        runCase("sphere and torus", s1, t1, runs, Op::Union, totals);
        runCase("sphere and torus", s1, t1, runs, Op::Subtraction, totals);
        runCase("two offset spheres", s1, s2, runs, Op::Union, totals);
    }
    // Closed parts with fillets, holes, threads and long thin triangles; a solid of a
    // multi-solid file where the file as a whole does not tessellate into closed surfaces.
    const std::pair<const char*, int> parts[] = {{"step/screw.step", -1},      {"occ/Pump_Nut.brep", -1},
                                                 {"step/linkrods.step", -1},   {"occ/bottle.brep", -1},
                                                 {"occ/Axis_of_bearing.brep", 1}, {"occ/MODERN_Cooker_1.brep", 2},
                                                 {"occ/CrankArm.brep", -1},    {"occ/Motor-c.brep", 8}};
    for (const auto& part : parts) {
        if (std::string(part.first).find(only) == std::string::npos)
            continue;
        Arrays a;
        if (!tessellate(data + "/" + part.first, part.second, a)) {
            std::printf("%-30s not read\n", part.first);
            continue;
        }
        // Offsets in proportion to the part, so that every copy overlaps its original.
        const double d = diagonal(a);
        const Arrays box = boxThrough(a);
        const Arrays shifted = moved(a, 0.073 * d, 0.051 * d, 0.037 * d);
        const Arrays along = moved(a, 0.1 * d, 0.0, 0.0);
        std::string name = part.first;
        name = name.substr(name.find('/') + 1);
        if (part.second >= 0)
            name += "#" + std::to_string(part.second);
        for (Op op : {Op::Union, Op::Subtraction, Op::Intersection}) {
            if (pair.empty() || pair == "box")
                runCase((name + " & box").c_str(), a, box, runs, op, totals);
            if (pair.empty() || pair == "moved")
                runCase((name + " & moved").c_str(), a, shifted, runs, op, totals);
            if (pair.empty() || pair == "along")
                runCase((name + " & along x").c_str(), a, along, runs, op, totals);
        }
    }
    // A part with caps (flat triangles of three distinct corners, as tessellations leave them)
    // and a box through it; CGAL takes the part without them, the same solid.
    if (std::string("occ/Motor-c.brep").find(only) != std::string::npos && (pair.empty() || pair == "box")) {
        real_parts::Soup soup;
        if (real_parts::tessellate(data + "/occ/Motor-c.brep", 8, soup)) {
            Arrays plain;
            plain.points = soup.points;
            plain.triangles = soup.triangles;
            const int caps = real_parts::insertCaps(soup, 16);
            Arrays capped;
            capped.points = std::move(soup.points);
            capped.triangles = std::move(soup.triangles);
            const Arrays box = boxThrough(plain);
            const std::string name = "Motor-c.brep#8 " + std::to_string(caps) + " caps & box";
            for (Op op : {Op::Union, Op::Subtraction, Op::Intersection})
                runCase(name.c_str(), plain, box, runs, op, totals, &capped);
        }
    }
    std::printf("%d cases, %d wrong results reported as success, worst processor-time ratio %.2f\n", totals.cases,
                totals.wrong, totals.worstRatio);
    return 0;
}
