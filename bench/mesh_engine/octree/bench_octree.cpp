// The octree tetrahedral mesher on analytic solids: a unit ball and a box, through the
// mesh-parameter entry (boundary recovery on) and through the octree entry with recovery
// off. No peer runs beside it; the figures are kept for later comparison.
//
//   mesh_octree_bench [cells per unit length for the mesh-parameter entry, default 12]
//                     [cells per unit length for the octree entry, default 32] [--skip-recovery]
//
// The mesh-parameter entry refines its octree further than the octree entry does for the
// same cell edge, so each has its own count; the defaults give the ball about a million
// tetrahedra through either.

#include "BrelmMesh.h"
#include "BrelmMeshGeomSolidInterface.h"
#include "BrelmOctreeTetrahedralizor.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// Uses the steady clock, which never goes backwards, so a change to the system time cannot give a
// negative or skewed duration.
double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A unit ball around the origin, given only by its inside test, surface distance and box; it has
// no faces. A point counts inside up to distance exactly 1, and the tolerance argument is ignored.
// The surface distance is |r − 1|, so (0.5, 0, 0) gives 0.5 and (2, 0, 0) gives 1.
class Ball : public BrelmMeshGeomSolidInterface {
public:
    // Reports no faces, and getFace returns null for any index, so only the implicit queries below
    // describe this solid.
    int getFaceCount() const override { return 0; }
    BrelmMeshGeomFaceInterface* getFace(int) const override { return nullptr; }
    // The box [-1, 1]^3 touches the ball at six points, so the root cell the mesher starts from
    // encloses the whole solid.
    void getBoundingBox(BrelmPoint3D& min, BrelmPoint3D& max) const override
    {
        min = BrelmPoint3D(-1, -1, -1);
        max = BrelmPoint3D(1, 1, 1);
    }
    bool isPointInside(const BrelmPoint3D& p, double) const override { return p.distanceTo(BrelmPoint3D()) <= 1.0; }
    double distanceToSurface(const BrelmPoint3D& p, double) const override
    {
        return std::fabs(p.distanceTo(BrelmPoint3D()) - 1.0);
    }
    // The feature size is 1 everywhere and does not vary with position or tolerance.
    double localFeatureSize(const BrelmPoint3D&, double) const override { return 1.0; }
};

// The unit cube.
class Box : public BrelmMeshGeomSolidInterface {
public:
    int getFaceCount() const override { return 0; }
    BrelmMeshGeomFaceInterface* getFace(int) const override { return nullptr; }
    void getBoundingBox(BrelmPoint3D& min, BrelmPoint3D& max) const override
    {
        min = BrelmPoint3D(0, 0, 0);
        max = BrelmPoint3D(1, 1, 1);
    }
    // The inside test is widened by the tolerance on every side: with tolerance 1e-6, x = -5e-7
    // still counts inside.
    bool isPointInside(const BrelmPoint3D& p, double tolerance) const override
    {
        return p.getX() >= -tolerance && p.getX() <= 1 + tolerance && p.getY() >= -tolerance &&
               p.getY() <= 1 + tolerance && p.getZ() >= -tolerance && p.getZ() <= 1 + tolerance;
    }
    // Takes the smallest gap to the six faces. For (0.2, 0.5, 0.9) the gaps are 0.2, 0.5 and 0.1,
    // giving 0.1. For (1.3, 0.5, 0.5) the x gap is min(1.3, -0.3) = -0.3, and fabs turns it into
    // 0.3.
    double distanceToSurface(const BrelmPoint3D& p, double) const override
    {
        const double gaps[3] = {std::min(p.getX(), 1 - p.getX()), std::min(p.getY(), 1 - p.getY()),
                                std::min(p.getZ(), 1 - p.getZ())};
        return std::fabs(std::min({gaps[0], gaps[1], gaps[2]}));
    }
    double localFeatureSize(const BrelmPoint3D&, double) const override { return 1.0; }
};

// Reaches the protected octree builder and the stored parameters it reads.
class BenchTetrahedralizor : public BrelmOctreeTetrahedralizor {
public:
    // Uses the solid's bounding box as the root cell, with the depth cap and smallest cube size
    // taken from p. The caller owns the returned root; run holds it in a unique_ptr.
    OctreeNode* build(BrelmMeshGeomSolidInterface* solid, const BrelmOctreeTetrahedralParameters& p)
    {
        // Must be assigned before the build, because the builder reads the stored parameters
        // rather than p.
        parameters = p;
        BrelmPoint3D low, high;
        solid->getBoundingBox(low, high);
        return buildOctreeWrapper(solid, BrelmBoundingBox(low, high), p.maxOctreeDepth, p.minCubeSize, nullptr);
    }
};

// smallestDihedral starts at 180, so any real angle lowers it. With no tetrahedra the figures stay
// at 0 tets, 180 degrees and volume 0.
struct MeshFigures {
    long long tetrahedra = 0;
    long long notPositive = 0;
    double smallestDihedral = 180.0;
    double volume = 0.0;
};

// Skips any null element, any non-tetrahedron, any element without exactly four node ids and any
// element with a missing node; none of these is counted. The volume is signed: the triple product
// of the edges from corner 0, divided by 6. Corners (0,0,0), (1,0,0), (0,1,0), (0,0,1) give +1/6.
// Inverted elements subtract from the sum, so the total compared with the exact volume also
// reflects inversion.
MeshFigures measure(const BrelmMesh& mesh)
{
    // The decomposer is only used for its dihedral-angle helper.
    BrelmOctreeTetDecomposer d;
    MeshFigures f;
    for (const BrelmMeshElement* e : mesh.getElements()) {
        if (!e || e->getType() != TETRAHEDRON || e->getNodeIds().size() != 4)
            continue;
        const std::vector<int>& ids = e->getNodeIds();
        const BrelmMeshNode* n[4] = {mesh.getNode(ids[0]), mesh.getNode(ids[1]), mesh.getNode(ids[2]),
                                     mesh.getNode(ids[3])};
        if (!n[0] || !n[1] || !n[2] || !n[3])
            continue;
        const BrelmPoint3D p[4] = {n[0]->getPosition(), n[1]->getPosition(), n[2]->getPosition(), n[3]->getPosition()};
        ++f.tetrahedra;
        const BrelmVector3D a(p[0], p[1]), b(p[0], p[2]), c(p[0], p[3]);
        const double v = a.dot(b.cross(c)) / 6.0;
        // Written as !(v > 0) so that zero and NaN volumes are counted too, since any comparison
        // with NaN is false.
        if (!(v > 0.0))
            ++f.notPositive;
        f.volume += v;
        // A tetrahedron has six edges, so edge indices 0 to 5 cover every dihedral angle.
        for (int edge = 0; edge < 6; ++edge)
            f.smallestDihedral = std::min(f.smallestDihedral, d.calculateDihedralAngle(p[0], p[1], p[2], p[3], edge));
    }
    return f;
}

// With no mesh, only the time and the mesher's message are printed. The rate is tetrahedra /
// seconds: 1,000,000 tets in 4 s prints 250000. The caller supplies checked: the validator's
// verdict for the mesh-parameter entry, and r.success for the octree entry.
void report(const char* solid, const char* entry, double seconds, const BrelmMesh* mesh, bool checked,
            const std::string& message, double exactVolume)
{
    if (!mesh) {
        std::printf("%-5s %-34s %9.3f s  no mesh: %s\n", solid, entry, seconds, message.c_str());
        return;
    }
    const MeshFigures f = measure(*mesh);
    std::printf("%-5s %-34s %9.3f s %9lld tets %10.0f tets/s  min dihedral %6.2f deg  volume %.4f of %.4f  "
                "check %s, %lld not positive\n",
                solid, entry, seconds, f.tetrahedra, f.tetrahedra / seconds, f.smallestDihedral, f.volume, exactVolume,
                checked ? "passed" : "FAILED", f.notPositive);
}

// Sizes run from h to 2h; for h = 1/32 that is 0.03125 to 0.0625. minAngle keeps its default and
// is later copied into the octree parameters.
BrelmMeshParameters meshParameters(double h)
{
    BrelmMeshParameters m;
    m.elementSize = h;
    m.minElementSize = h;
    m.maxElementSize = 2 * h;
    m.octreeMaxDepth = 12;
    m.tolerance = 1e-6;
    return m;
}

// The mesh-parameter entry runs only when withRecovery is set and uses recoveryEdge. The octree
// entry always runs and uses h.
void run(const char* name, BrelmMeshGeomSolidInterface& solid, double recoveryEdge, double h, double exactVolume,
         bool withRecovery)
{
    if (withRecovery) {
        const BrelmMeshParameters m = meshParameters(recoveryEdge);
        BrelmOctreeTetrahedralizor mesher;
        const Clock::time_point start = Clock::now();
        BrelmMeshGenerationResult r = mesher.generateTetrahedralMesh(&solid, m, nullptr);
        const double seconds = secondsSince(start);
        // Takes ownership of the returned mesh so it is freed when this block ends; a null mesh is
        // also fine.
        std::unique_ptr<BrelmMesh> mesh(r.mesh);
        // The && short-circuit keeps validation from being called on a null mesh.
        report(name, "mesh-parameter entry, recovery on", seconds, mesh.get(),
               mesh && mesher.validateTetrahedralMesh(mesh.get()), r.message, exactVolume);
    }

    // The octree entry, recovery off, with the same settings; the tree is built beforehand and
    // its building timed apart.
    const BrelmMeshParameters m = meshParameters(h);
    BrelmOctreeTetrahedralParameters p;
    p.strategy = QUALITY_OPTIMIZED;
    p.decompositionMethod = ADAPTIVE;
    // The angle comes from BrelmMeshParameters' default, because meshParameters never sets
    // minAngle.
    p.minDihedralAngle = m.minAngle;
    p.maxOctreeDepth = m.octreeMaxDepth;
    p.minCubeSize = h;
    p.targetCubeSize = h;
    p.maxCubeSize = 2 * h;
    p.octreeTolerance = p.geometryTolerance = m.tolerance;
    p.enableLocalOptimization = true;
    p.enableConstraintRecovery = false;
    BenchTetrahedralizor mesher;
    const Clock::time_point buildStart = Clock::now();
    // Building the tree separately keeps its cost out of the timed mesh generation. The root is
    // declared before mesh, so it is destroyed after it.
    std::unique_ptr<OctreeNode> root(mesher.build(&solid, p));
    const double buildSeconds = secondsSince(buildStart);
    const Clock::time_point start = Clock::now();
    BrelmOctreeTetrahedralResult r = mesher.generateTetrahedralMesh(root.get(), &solid, p, nullptr);
    const double seconds = secondsSince(start);
    std::unique_ptr<BrelmMesh> mesh(r.mesh);
    // The node count comes from the mesher's result, while the leaf count comes from a separate
    // walk of the same root.
    std::printf("%-5s octree of %d nodes, %d leaves built in %.3f s\n", name, r.octreeNodeCount,
                mesher.analyzeOctreeStructure(root.get()).leafNodes, buildSeconds);
    report(name, "octree entry, recovery off", seconds, mesh.get(), r.success, r.message, exactVolume);
}

} // namespace

// Any argument other than the flag fills cells in order; after two, the rest are ignored. atoi
// turns a non-number into 0, which is raised to 1. Example: "8 --skip-recovery" gives cells {8,
// 32} with recovery off, and the flag can appear anywhere.
int main(int argc, char** argv)
{
    int cells[2] = {12, 32};
    int given = 0;
    bool recovery = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--skip-recovery") == 0)
            recovery = false;
        else if (given < 2)
            cells[given++] = std::max(1, std::atoi(argv[i]));
    }
    // The cell edge is 1 / count: 12 gives 0.083333 and 32 gives 0.03125.
    const double recoveryEdge = 1.0 / cells[0];
    const double h = 1.0 / cells[1];
    std::printf("octree mesher, cell edge %.6f (%d per unit length) through the mesh-parameter entry, %.6f (%d) "
                "through the octree entry; no peer, figures kept for later comparison\n",
                recoveryEdge, cells[0], h, cells[1]);
    Ball ball;
    // The exact ball volume 4/3·π ≈ 4.1888 is printed next to the summed tetrahedron volume.
    run("ball", ball, recoveryEdge, h, 4.0 / 3.0 * M_PI, recovery);
    Box box;
    run("box", box, recoveryEdge, h, 1.0, recovery);
    return 0;
}
