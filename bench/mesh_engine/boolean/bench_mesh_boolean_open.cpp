// A closed sphere against an open flat sheet that cuts it, a few thousand triangles each:
// the five Booleans of the open-surface road (the sheet's part inside the sphere is the clip,
// the sphere minus the sheet the section). Where CGAL has the same operation on the same
// arrays it runs beside ours and the ratio is printed: the clip as Polygon_mesh_processing::clip
// of the sheet by the sphere, the section as clip of the sphere by the sheet's plane with the
// volume kept. The two sides take turns; each time is the median of its runs.
#include "BrelmMesh.h"
#include "BrelmMeshBooleanEngine.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshNode.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/clip.h>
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
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Mesh = CGAL::Surface_mesh<Kernel::Point_3>;
namespace PMP = CGAL::Polygon_mesh_processing;
using Op = BrelmMeshBooleanOperation;

struct Arrays {
    std::vector<std::array<double, 3>> points;
    std::vector<std::array<int, 3>> triangles;
};

const double kPi = 3.14159265358979323846;

Arrays sphere(double r, int slices, int stacks)
{
    Arrays a;
    a.points.push_back({0, 0, -r});
    for (int i = 1; i < stacks; ++i) {
        const double phi = -kPi / 2 + kPi * i / stacks;
        for (int j = 0; j < slices; ++j) {
            const double theta = 2 * kPi * j / slices;
            a.points.push_back({r * std::cos(phi) * std::cos(theta), r * std::cos(phi) * std::sin(theta), r * std::sin(phi)});
        }
    }
    a.points.push_back({0, 0, r});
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

// A flat square sheet over [-half, half]^2 at height z, n by n squares, facing +z.
Arrays sheet(double half, double z, int n)
{
    Arrays a;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
            a.points.push_back({-half + 2 * half * i / n, -half + 2 * half * j / n, z});
    auto id = [n](int i, int j) { return i * (n + 1) + j; };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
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

double area(const BrelmMesh& mesh)
{
    double s = 0.0;
    for (const BrelmMeshElement* e : mesh.getElements()) {
        const auto& ids = e->getNodeIds();
        const BrelmPoint3D a = mesh.getNode(ids[0])->getPosition();
        for (std::size_t k = 2; k < ids.size(); ++k)
            s += 0.5 * BrelmVector3D(a, mesh.getNode(ids[k - 1])->getPosition())
                           .cross(BrelmVector3D(a, mesh.getNode(ids[k])->getPosition()))
                           .magnitude();
    }
    return s;
}

double volume(const BrelmMesh& mesh)
{
    double v = 0.0;
    for (const BrelmMeshElement* e : mesh.getElements()) {
        const auto& ids = e->getNodeIds();
        const BrelmPoint3D a = mesh.getNode(ids[0])->getPosition();
        for (std::size_t k = 2; k < ids.size(); ++k) {
            const BrelmPoint3D b = mesh.getNode(ids[k - 1])->getPosition();
            const BrelmPoint3D c = mesh.getNode(ids[k])->getPosition();
            v += BrelmVector3D(a.getX(), a.getY(), a.getZ())
                     .dot(BrelmVector3D(b.getX(), b.getY(), b.getZ()).cross(BrelmVector3D(c.getX(), c.getY(), c.getZ())));
        }
    }
    return v / 6.0;
}

// Every side used by exactly two triangles.
bool watertight(const BrelmMesh& mesh)
{
    std::map<std::pair<int, int>, int> uses;
    for (const BrelmMeshElement* e : mesh.getElements()) {
        const auto& ids = e->getNodeIds();
        for (std::size_t k = 0; k < ids.size(); ++k)
            ++uses[std::minmax(ids[k], ids[(k + 1) % ids.size()])];
    }
    return !uses.empty() && std::all_of(uses.begin(), uses.end(), [](const auto& u) { return u.second == 2; });
}

struct Peer {
    const char* name = nullptr;
    // Runs the peer on fresh copies and returns its measure (area or volume).
    std::function<double()> run;
};

void runCase(const char* name, const BrelmMesh* a, const BrelmMesh* b, Op op, bool measureVolume, const Peer& peer,
             int runs)
{
    BrelmMeshBooleanEngine engine;
    std::unique_ptr<BrelmMesh> ours;
    std::vector<double> ourCpu, ourWall, peerCpu;
    double peerMeasure = std::nan("");
    for (int run = 0; run < runs; ++run) {
        ours.reset();
        const auto start = std::chrono::steady_clock::now();
        double cpu = threadSeconds();
        ours.reset(engine.performBoolean(a, b, op));
        ourCpu.push_back(threadSeconds() - cpu);
        ourWall.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (peer.run) {
            cpu = threadSeconds();
            peerMeasure = peer.run();
            peerCpu.push_back(threadSeconds() - cpu);
        }
    }
    const double measure = ours ? (measureVolume ? volume(*ours) : area(*ours)) : std::nan("");
    std::printf("%-26s | ours %7.3f s (wall %7.3f s) %7d triangles  %s %.6f  watertight %-3s", name, median(ourCpu),
                median(ourWall), ours ? ours->getElementCount() : -1, measureVolume ? "volume" : "area  ", measure,
                ours && watertight(*ours) ? "yes" : "no");
    if (peer.run)
        std::printf(" | %s %7.3f s  %s %.6f  ratio %5.2f", peer.name, median(peerCpu), measureVolume ? "volume" : "area",
                    peerMeasure, median(ourCpu) / median(peerCpu));
    std::printf("%s\n", engine.hasError() ? (" error state: " + engine.getLastError()).c_str() : "");
}

} // namespace

int main(int argc, char** argv)
{
    // Optional: sphere slices (default 60: 3,480 triangles), sheet squares per side (default
    // 40: 3,200 triangles) and runs per side (default 5).
    const int slices = argc > 1 ? std::max(6, std::atoi(argv[1])) : 60;
    const int squares = argc > 2 ? std::max(1, std::atoi(argv[2])) : 40;
    const int runs = std::max(1, argc > 3 ? std::atoi(argv[3]) : 5);
    const double h = 0.137;
    const Arrays sphereArrays = sphere(1.0, slices, slices / 2);
    const Arrays sheetArrays = sheet(1.5, h, squares);
    const std::unique_ptr<BrelmMesh> ball = toBrelm(sphereArrays);
    const std::unique_ptr<BrelmMesh> cut = toBrelm(sheetArrays);
    std::printf("Sphere (%zu triangles) and a sheet through it at z = %.3f (%zu triangles): the open-surface "
                "Booleans of BrelmMeshBooleanEngine, processor time, median of %d runs\n",
                sphereArrays.triangles.size(), h, sheetArrays.triangles.size(), runs);

    Peer clipPeer{"CGAL clip", [&]() {
                      Mesh s, k;
                      toCgal(sheetArrays, s);
                      toCgal(sphereArrays, k);
                      PMP::clip(s, k);
                      return CGAL::to_double(PMP::area(s));
                  }};
    Peer sectionPeer{"CGAL clip by plane", [&]() {
                         Mesh k;
                         toCgal(sphereArrays, k);
                         // Keeps the side the plane's normal points away from, as the
                         // section keeps the side behind the sheet.
                         PMP::clip(k, Kernel::Plane_3(0, 0, 1, -h), CGAL::parameters::clip_volume(true));
                         return CGAL::to_double(PMP::volume(k));
                     }};
    runCase("clip: sheet inside sphere", cut.get(), ball.get(), Op::Intersection, false, clipPeer, runs);
    runCase("section: sphere - sheet", ball.get(), cut.get(), Op::Subtraction, true, sectionPeer, runs);
    runCase("sheet - sphere", cut.get(), ball.get(), Op::Subtraction, false, Peer(), runs);
    runCase("union", cut.get(), ball.get(), Op::Union, false, Peer(), runs);
    runCase("symmetric difference", cut.get(), ball.get(), Op::SymmetricDifference, false, Peer(), runs);
    return 0;
}
