// One cycle of adaptive refinement on a tetrahedral block of at least a million elements:
// the whole pass through the driver, then each of its stages on their own (estimate,
// marking, refinement, validation and repair). No peer runs beside it.
//
//   mesh_adapt_bench [cubes along each side, default 56]
//
// 56 cubes per side, six tetrahedra each, give 1,053,696 tetrahedra.

#include "BrelmAdaptiveMeshRefinement.h"
#include "BrelmMesh.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A block of n^3 cubes, each split into six tetrahedra about its main diagonal; the nodes are
// jittered a little so the indicators differ from element to element.
std::unique_ptr<BrelmMesh> tetBlock(int n)
{
    auto mesh = std::make_unique<BrelmMesh>();
    std::vector<int> ids;
    ids.reserve(static_cast<size_t>(n + 1) * (n + 1) * (n + 1));
    unsigned state = 12345u;
    auto jitter = [&state] {
        state = state * 1664525u + 1013904223u;
        return ((state >> 8) & 0xffff) / 65535.0 * 0.2 - 0.1;
    };
    for (int k = 0; k <= n; ++k)
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) {
                const bool inside = i > 0 && j > 0 && k > 0 && i < n && j < n && k < n;
                const double dx = inside ? jitter() : 0.0, dy = inside ? jitter() : 0.0, dz = inside ? jitter() : 0.0;
                ids.push_back(mesh->addNode(new BrelmMeshNode(i + dx, j + dy, k + dz)));
            }
    auto at = [&](int i, int j, int k) { return ids[static_cast<size_t>((k * (n + 1) + j) * (n + 1) + i)]; };
    static const int paths[6][2] = {{1, 2}, {1, 4}, {2, 1}, {2, 4}, {4, 1}, {4, 2}};
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                for (const auto& path : paths) {
                    auto corner = [&](int bits) { return at(i + (bits & 1), j + ((bits >> 1) & 1), k + ((bits >> 2) & 1)); };
                    mesh->addElement(new BrelmMeshElement(
                        TETRAHEDRON, {corner(0), corner(path[0]), corner(path[0] | path[1]), corner(7)}));
                }
    return mesh;
}

} // namespace

int main(int argc, char** argv)
{
    const int n = argc > 1 ? std::atoi(argv[1]) : 56;
    auto start = Clock::now();
    std::unique_ptr<BrelmMesh> mesh = tetBlock(n);
    std::printf("mesh: %d tetrahedra, %d nodes, built in %.0f ms\n", mesh->getElementCount(), mesh->getNodeCount(),
                millisecondsSince(start));

    BrelmAdaptiveRefinementParameters params;
    params.maxIterations = 1;
    {
        BrelmAdaptiveMeshRefinement refiner;
        refiner.initialize();
        start = Clock::now();
        const BrelmAdaptiveRefinementResult r = refiner.performAdaptiveRefinement(mesh.get(), params);
        std::printf("performAdaptiveRefinement, one cycle: %.0f ms (success %d, cycles %d, refined %d, "
                    "initial error %.4e, quality %.4f)\n",
                    millisecondsSince(start), r.success ? 1 : 0, r.refinementCycles, r.elementsRefined, r.initialError,
                    r.initialQuality);
    }

    BrelmAdaptiveMeshRefinement refiner;
    refiner.initialize();
    start = Clock::now();
    const BrelmErrorEstimationResult err = refiner.estimateError(mesh.get(), params);
    std::printf("  estimate:               %8.0f ms (to refine %d, to coarsen %d)\n", millisecondsSince(start),
                err.elementsToRefine, err.elementsToCoarsen);
    start = Clock::now();
    const std::vector<int> markers = refiner.markElementsForRefinement(mesh.get(), err, params);
    size_t marked = 0;
    for (int m : markers)
        marked += m > 0 ? 1 : 0;
    std::printf("  marking:                %8.0f ms (marked %zu)\n", millisecondsSince(start), marked);
    start = Clock::now();
    refiner.refineMarkedElements(mesh.get(), markers, params);
    std::printf("  refinement:             %8.0f ms\n", millisecondsSince(start));
    start = Clock::now();
    const bool valid = refiner.validateRefinedMesh(mesh.get(), params.minQuality);
    std::printf("  validation:             %8.0f ms (valid %d)\n", millisecondsSince(start), valid ? 1 : 0);
    start = Clock::now();
    const bool repaired = refiner.repairPoorQualityElements(mesh.get(), params);
    std::printf("  repair:                 %8.0f ms (success %d)\n", millisecondsSince(start), repaired ? 1 : 0);
    return 0;
}
