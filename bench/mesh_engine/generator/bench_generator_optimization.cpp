// The generator's two optimisation drivers on a tetrahedral mesh of at least 100,000
// tetrahedra from its own tetrahedral entry (a 2 x 1 x 1 box), beside TetGen's optimiser
// reconstructing and improving the same tetrahedra (switches rO9/7Q: no refinement, level 9
// with flips, smoothing and vertex insertion and deletion). Each side starts from the same
// copy; printed per run: time, worst edge-ratio quality, smallest dihedral angle, counts and
// the number of flat or inverted tetrahedra, before and after, with the time ratio.
//
// Run by mesh_generator_bench after the meshing cases.

#include "../../../tests/mesh_engine/generator/GeneratorTestShapes.h"

#include "BrelmMesh.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshGenerator.h"
#include "BrelmMeshNode.h"
#include "BrelmMeshUtils.h"

#ifdef OVRA_HAVE_TETGEN
#include <dlfcn.h>
#include <tetgen.h>
#endif

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct TetArrays {
    std::vector<BrelmPoint3D> points;
    std::vector<std::array<int, 4>> tets;
};

struct Shape {
    std::size_t tets = 0;
    std::size_t points = 0;
    double worst = 0.0;
    double smallestDihedral = 0.0;
    // Flat tetrahedra and those turned against the mesh's majority (meshers differ in
    // which sign they store).
    std::size_t inverted = 0;
};

TetArrays arraysOf(const BrelmMesh& mesh)
{
    TetArrays a;
    std::unordered_map<int, int> index;
    for (const BrelmMeshNode* n : mesh.getNodes()) {
        index[n->getId()] = static_cast<int>(a.points.size());
        a.points.push_back(n->getPosition());
    }
    for (const BrelmMeshElement* e : mesh.getElements())
        if (e->getType() == TETRAHEDRON && e->getNodeCount() == 4)
            a.tets.push_back({index[e->getNodeIds()[0]], index[e->getNodeIds()[1]], index[e->getNodeIds()[2]],
                              index[e->getNodeIds()[3]]});
    return a;
}

// Worst shortest-over-longest edge ratio, smallest dihedral angle in degrees (the angle
// between the two faces at each edge) and the count of tetrahedra with no positive volume.
Shape shapeOf(const TetArrays& a)
{
    Shape s;
    s.tets = a.tets.size();
    s.points = a.points.size();
    s.worst = a.tets.empty() ? 0.0 : 1.0;
    s.smallestDihedral = a.tets.empty() ? 0.0 : 180.0;
    std::size_t positive = 0, negative = 0, flat = 0;
    static const int kEdges[6][4] = {{0, 1, 2, 3}, {0, 2, 1, 3}, {0, 3, 1, 2}, {1, 2, 0, 3}, {1, 3, 0, 2}, {2, 3, 0, 1}};
    for (const auto& t : a.tets) {
        const BrelmPoint3D p[4] = {a.points[static_cast<std::size_t>(t[0])], a.points[static_cast<std::size_t>(t[1])],
                                   a.points[static_cast<std::size_t>(t[2])], a.points[static_cast<std::size_t>(t[3])]};
        s.worst = std::min(s.worst, BrelmMeshUtils::calculateTetrahedronQuality(p[0], p[1], p[2], p[3], ASPECT_RATIO));
        const double v = BrelmVector3D(p[0], p[1]).cross(BrelmVector3D(p[0], p[2])).dot(BrelmVector3D(p[0], p[3]));
        (v > 0.0 ? positive : v < 0.0 ? negative : flat) += 1;
        for (const auto& e : kEdges) {
            // Normals of the two faces at edge (e0, e1), each taken perpendicular to the edge.
            const BrelmVector3D axis(p[e[0]], p[e[1]]);
            const double length = axis.magnitude();
            if (length <= 0.0) {
                s.smallestDihedral = 0.0;
                continue;
            }
            const BrelmVector3D u = axis / length;
            BrelmVector3D a1(p[e[0]], p[e[2]]), a2(p[e[0]], p[e[3]]);
            a1 = a1 - u * a1.dot(u);
            a2 = a2 - u * a2.dot(u);
            const double m = a1.magnitude() * a2.magnitude();
            const double angle = m > 0.0 ? std::acos(std::max(-1.0, std::min(1.0, a1.dot(a2) / m))) * 180.0 / M_PI : 0.0;
            s.smallestDihedral = std::min(s.smallestDihedral, angle);
        }
    }
    s.inverted = flat + std::min(positive, negative);
    return s;
}

void printRow(const char* who, const Shape& before, const Shape& after, double seconds, double peerSeconds)
{
    std::printf("%-32s %7.2f s", who, seconds);
    if (peerSeconds > 0.0)
        std::printf(" (x%.2f of TetGen)", seconds / peerSeconds);
    std::printf("  tets %zu -> %zu  nodes %zu -> %zu  worst quality %.4f -> %.4f  min dihedral %.2f -> %.2f deg"
                "  inverted or flat %zu\n",
                before.tets, after.tets, before.points, after.points, before.worst, after.worst,
                before.smallestDihedral, after.smallestDihedral, after.inverted);
}

#ifdef OVRA_HAVE_TETGEN
using TetrahedralizeFunction = void (*)(char*, tetgenio*, tetgenio*, tetgenio*, tetgenio*);

// TetGen's library opened with its own symbols first (gmsh's library carries another build
// of its classes).
TetrahedralizeFunction openTetGen()
{
    void* library = dlopen("libtet.so.1.5", RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
    return library ? reinterpret_cast<TetrahedralizeFunction>(dlsym(library, "_Z14tetrahedralizePcP8tetgenioS1_S1_S1_"))
                   : nullptr;
}

bool runTetGen(const TetArrays& input, TetArrays& output, double& seconds)
{
    const TetrahedralizeFunction entry = openTetGen();
    if (!entry)
        return false;
    tetgenio in, out;
    in.firstnumber = 0;
    in.numberofpoints = static_cast<int>(input.points.size());
    in.pointlist = new REAL[3 * input.points.size()];
    for (std::size_t i = 0; i < input.points.size(); ++i) {
        in.pointlist[3 * i] = input.points[i].getX();
        in.pointlist[3 * i + 1] = input.points[i].getY();
        in.pointlist[3 * i + 2] = input.points[i].getZ();
    }
    in.numberoftetrahedra = static_cast<int>(input.tets.size());
    in.numberofcorners = 4;
    in.tetrahedronlist = new int[4 * input.tets.size()];
    for (std::size_t t = 0; t < input.tets.size(); ++t)
        for (std::size_t k = 0; k < 4; ++k)
            in.tetrahedronlist[4 * t + k] = input.tets[t][k];
    char switches[] = "rO9/7Q";
    const Clock::time_point start = Clock::now();
    try {
        entry(switches, &in, &out, nullptr, nullptr);
    } catch (...) {
        return false;
    }
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (int i = 0; i < out.numberofpoints; ++i)
        output.points.emplace_back(out.pointlist[3 * i], out.pointlist[3 * i + 1], out.pointlist[3 * i + 2]);
    for (int t = 0; t < out.numberoftetrahedra; ++t) {
        const int* c = out.tetrahedronlist + 4 * t;
        output.tets.push_back({c[0] - out.firstnumber, c[1] - out.firstnumber, c[2] - out.firstnumber,
                               c[3] - out.firstnumber});
    }
    return !output.tets.empty();
}
#endif

} // namespace

void runOptimizationBenchmark(double scale)
{
    generator_test::BoxSolid box(0, 0, 0, 2, 1, 1);
    BrelmMeshParameters p;
    p.elementSize = 0.045 / scale;
    p.minElementSize = p.elementSize / 2.0;
    p.maxElementSize = 2.0 * p.elementSize;
    p.octreeMaxDepth = 8;
    // As in the tetrahedral rows: faces sampled to the element size, and a weld distance
    // below it, since the default tolerance (0.1) folds faces finer than that onto themselves
    // and the optimisers would then start from flat tetrahedra.
    p.uvMaxSamplesPerDimension = 1000;
    p.tolerance = 1e-6;
    BrelmMeshGenerator generator;
    const BrelmMeshGenerationResult r = generator.generateTetrahedralMesh(&box, p);
    std::unique_ptr<BrelmMesh> input(r.mesh);
    if (r.status != 0 || !input) {
        std::printf("\nOptimisation: no input mesh (%s)\n", r.message.c_str());
        return;
    }
    const TetArrays source = arraysOf(*input);
    const Shape before = shapeOf(source);
    std::printf("\nOptimisation of %zu tetrahedra from the tetrahedral entry (box 2 x 1 x 1, size %.3f), one thread\n",
                before.tets, p.elementSize);

    double peerSeconds = 0.0;
#ifdef OVRA_HAVE_TETGEN
    TetArrays peerOut;
    const bool peerRan = runTetGen(source, peerOut, peerSeconds);
    if (!peerRan)
        peerSeconds = 0.0;
#endif

    BrelmMeshParameters options;
    options.enableParallel = false;
    options.numThreads = 1;
    for (int pass = 0; pass < 2; ++pass) {
        BrelmMesh work(*input);
        BrelmMeshGenerator optimiser;
        const Clock::time_point start = Clock::now();
        if (pass == 0)
            optimiser.optimizeMesh(&work, options);
        else
            optimiser.optimizeMeshQualityAdvanced(&work, options);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        printRow(pass == 0 ? "ours, optimizeMesh" : "ours, optimizeMeshQualityAdvanced", before,
                 shapeOf(arraysOf(work)), seconds, peerSeconds);
    }
#ifdef OVRA_HAVE_TETGEN
    if (peerRan)
        printRow("TetGen rO9/7", before, shapeOf(peerOut), peerSeconds, peerSeconds);
    else
        std::printf("TetGen's optimiser did not run on these tetrahedra\n");
#else
    std::printf("TetGen not built in (install the bench packages)\n");
#endif
}
