// The union of two closed meshes of 200,000 triangles each (a sphere with a crossing torus,
// and two offset spheres) by the Boolean engine beside CGAL's corefinement union on a
// Surface_mesh with the same kernel, built from the same arrays. Prints both times (medians of
// turns taken in alternation), the ratio, and whether our result is closed with CGAL's volume.
#include "BrelmMesh.h"
#include "BrelmMeshBooleanEngine.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshNode.h"
#include "BrelmCgalSoup.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Surface_mesh.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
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

// The two sides take turns, so that a loaded machine slows both alike; each time printed is
// the median of its runs.
void runCase(const char* name, const Arrays& a, const Arrays& b, int runs)
{
    const std::unique_ptr<BrelmMesh> ma = toBrelm(a);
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
        ours.reset(engine.computeUnion(ma.get(), mb.get()));
        ourCpu.push_back(threadSeconds() - cpu);
        ourTimes.push_back(seconds(start));

        Mesh ca, cb;
        cu = Mesh();
        toCgal(a, ca);
        toCgal(b, cb);
        start = std::chrono::steady_clock::now();
        cpu = threadSeconds();
        cgalOk = PMP::corefine_and_compute_union(ca, cb, cu);
        cgalCpu.push_back(threadSeconds() - cpu);
        cgalTimes.push_back(seconds(start));
    }
    const double ourTime = median(ourTimes);
    const double cgalTime = median(cgalTimes);
    const double cgalVolume = cgalOk ? CGAL::to_double(PMP::volume(cu)) : std::nan("");

    bool closed = false;
    double ourVolume = std::nan("");
    Mesh check;
    if (ours && brelmToCgal(*ours, check)) {
        closed = CGAL::is_closed(check);
        if (closed)
            ourVolume = CGAL::to_double(PMP::volume(check));
    }
    std::printf("%-22s %8zu %8zu | processor time: ours %7.3f s  cgal %7.3f s  ratio %5.2f\n", name, a.triangles.size(),
                b.triangles.size(), median(ourCpu), median(cgalCpu), median(ourCpu) / median(cgalCpu));
    std::printf("%-22s %8zu %8zu | ours %8.3f s  cgal %8.3f s  ratio %5.2f | triangles %8d / %8zu | closed %s  "
                "volume %.12f / %.12f  rel.diff %.2e%s\n",
                name, a.triangles.size(), b.triangles.size(), ourTime, cgalTime, ourTime / cgalTime,
                ours ? ours->getElementCount() : -1, static_cast<std::size_t>(cu.number_of_faces()), closed ? "yes" : "no",
                ourVolume, cgalVolume, std::fabs(ourVolume - cgalVolume) / std::fabs(cgalVolume),
                (" error state: " + engine.getLastError()).c_str());
}

} // namespace

int main(int argc, char** argv)
{
    // Optional: slices per sphere (default 500, giving 200,000 triangles per operand) and
    // runs per side (default 3).
    const int n = argc > 1 ? std::atoi(argv[1]) : 500;
    const int runs = std::max(1, argc > 2 ? std::atoi(argv[2]) : 3);
    std::printf("Union of two closed meshes: BrelmMeshBooleanEngine::computeUnion beside "
                "CGAL corefine_and_compute_union (Surface_mesh, EPICK); median of %d turns each\n", runs);
    std::printf("%-22s %8s %8s\n", "case", "tris A", "tris B");
    // 2 * 500 * 200 = 200,000 triangles each.
    runCase("sphere and torus", sphere(0, 0, 0, 1.0, n, 2 * n / 5 + 1), torus(0.8, 0.1, 0.05, 0.9, 0.35, n, 2 * n / 5), runs);
    runCase("two offset spheres", sphere(0, 0, 0, 1.0, n, 2 * n / 5 + 1), sphere(0.7, 0.3, 0.2, 0.9, n, 2 * n / 5 + 1), runs);
    return 0;
}
