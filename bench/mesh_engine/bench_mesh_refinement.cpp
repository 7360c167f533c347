// Building and refining large meshes. The counters give the element counts before and
// after, the time spent building, and the process's peak resident memory, so later work
// can compare against these figures.
#include "BrelmMesh.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <numeric>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

// Peak resident size of the process so far, in mebibytes.
double peakResidentMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

// Resident size of the process now, in mebibytes.
double residentMiB()
{
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// A planar grid of nx x ny squares, each split into two triangles wound counter-clockwise.
std::unique_ptr<BrelmMesh> triangleGrid(int nx, int ny)
{
    auto mesh = std::make_unique<BrelmMesh>();
    for (int j = 0; j <= ny; ++j) {
        for (int i = 0; i <= nx; ++i) {
            auto* node = new BrelmMeshNode(i * 0.01, j * 0.01, 0.0);
            node->setId(j * (nx + 1) + i + 1);
            mesh->addNode(node);
        }
    }
    int elementId = 1;
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            const int a = j * (nx + 1) + i + 1;
            const int b = a + 1;
            const int c = a + nx + 2;
            const int d = a + nx + 1;
            auto* lower = new BrelmMeshElement(TRIANGLE, {a, b, c});
            lower->setId(elementId++);
            mesh->addElement(lower);
            auto* upper = new BrelmMeshElement(TRIANGLE, {a, c, d});
            upper->setId(elementId++);
            mesh->addElement(upper);
        }
    }
    return mesh;
}

// A block of nx x ny x nz cubes, each split into six tetrahedra.
std::unique_ptr<BrelmMesh> tetrahedronBlock(int nx, int ny, int nz)
{
    auto mesh = std::make_unique<BrelmMesh>();
    auto index = [&](int i, int j, int k) { return (k * (ny + 1) + j) * (nx + 1) + i + 1; };
    for (int k = 0; k <= nz; ++k)
        for (int j = 0; j <= ny; ++j)
            for (int i = 0; i <= nx; ++i) {
                auto* node = new BrelmMeshNode(i * 0.1, j * 0.1, k * 0.1);
                node->setId(index(i, j, k));
                mesh->addNode(node);
            }
    static const int tets[6][4] = {{0, 1, 3, 7}, {0, 1, 7, 5}, {0, 5, 7, 4}, {0, 3, 2, 7}, {0, 2, 6, 7}, {0, 6, 4, 7}};
    int elementId = 1;
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                const int corner[8] = {index(i, j, k),         index(i + 1, j, k),     index(i, j + 1, k),
                                       index(i + 1, j + 1, k), index(i, j, k + 1),     index(i + 1, j, k + 1),
                                       index(i, j + 1, k + 1), index(i + 1, j + 1, k + 1)};
                for (const auto& t : tets) {
                    auto* e = new BrelmMeshElement(TETRAHEDRON, {corner[t[0]], corner[t[1]], corner[t[2]], corner[t[3]]});
                    e->setId(elementId++);
                    mesh->addElement(e);
                }
            }
    return mesh;
}

std::vector<int> allElementIds(const BrelmMesh& mesh)
{
    std::vector<int> ids;
    ids.reserve(mesh.getElements().size());
    for (const BrelmMeshElement* e : mesh.getElements())
        ids.push_back(e->getId());
    return ids;
}

template <typename Build>
void refineAll(benchmark::State& state, Build build)
{
    double buildSeconds = 0.0;
    int before = 0;
    int after = 0;
    int nodesAfter = 0;
    double residentAfter = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<BrelmMesh> mesh = build();
        buildSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        before = mesh->getElementCount();
        const std::vector<int> ids = allElementIds(*mesh);
        state.ResumeTiming();

        const bool refined = mesh->refineElements(ids);

        state.PauseTiming();
        if (!refined)
            state.SkipWithError("refinement failed");
        after = mesh->getElementCount();
        nodesAfter = mesh->getNodeCount();
        residentAfter = residentMiB();
        mesh.reset();
        state.ResumeTiming();
    }
    state.counters["elements_before"] = before;
    state.counters["elements_after"] = after;
    state.counters["nodes_after"] = nodesAfter;
    state.counters["build_seconds"] = buildSeconds;
    state.counters["rss_refined_MiB"] = residentAfter; // this mesh, refined and alive
    state.counters["peak_rss_MiB"] = peakResidentMiB(); // whole process so far
}

// 500 x 1000 squares: 1,000,000 triangles refined into 4,000,000.
void BM_RefineMillionTriangles(benchmark::State& state)
{
    refineAll(state, [] { return triangleGrid(500, 1000); });
}

// 30 x 30 x 25 cubes: 135,000 tetrahedra refined into 1,080,000.
void BM_RefineTetrahedraToAMillion(benchmark::State& state)
{
    refineAll(state, [] { return tetrahedronBlock(30, 30, 25); });
}

} // namespace

BENCHMARK(BM_RefineMillionTriangles)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_RefineTetrahedraToAMillion)->Unit(benchmark::kSecond)->Iterations(1);

