// A closed sphere against an open flat sheet that cuts it, a few thousand triangles each:
// the five Booleans of the open-surface road (the sheet's part inside the sphere is the clip,
// the sphere minus the sheet the section). Where CGAL has the same operation on the same
// arrays it runs beside ours and the ratio is printed: the clip as Polygon_mesh_processing::clip
// of the sheet by the sphere, the section as clip of the sphere by the sheet's plane with the
// volume kept. The two sides take turns; each time is the median of its runs.
#include "BooleanTestMeshes.h"
#include "BrelmCgalSoup.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/clip.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Surface_mesh.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Mesh = CGAL::Surface_mesh<Kernel::Point_3>;
namespace PMP = CGAL::Polygon_mesh_processing;
using Op = BrelmMeshBooleanOperation;
using namespace boolean_test;

// The same nodes and triangles as a CGAL surface mesh.
void toCgal(const BrelmMesh& m, Mesh& out)
{
    std::vector<Kernel::Point_3> points;
    std::vector<std::vector<std::size_t>> faces;
    brelmMeshToSoup(m, points, faces);
    PMP::polygon_soup_to_polygon_mesh(points, faces, out);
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
                ours && everySideSharedByTwo(*ours) ? "yes" : "no");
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
    const std::unique_ptr<BrelmMesh> ball = makeSphere(0, 0, 0, 1.0, slices, slices / 2);
    const std::unique_ptr<BrelmMesh> cut = makeSheet(-1.5, -1.5, 1.5, 1.5, h, squares);
    std::printf("Sphere (%d triangles) and a sheet through it at z = %.3f (%d triangles): the open-surface "
                "Booleans of BrelmMeshBooleanEngine, processor time, median of %d runs\n",
                ball->getElementCount(), h, cut->getElementCount(), runs);

    Peer clipPeer{"CGAL clip", [&]() {
                      Mesh s, k;
                      toCgal(*cut, s);
                      toCgal(*ball, k);
                      PMP::clip(s, k);
                      return CGAL::to_double(PMP::area(s));
                  }};
    Peer sectionPeer{"CGAL clip by plane", [&]() {
                         Mesh k;
                         toCgal(*ball, k);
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
