// The structured generator's object and its grid builders.

#include "BrelmStructuredMeshGenerator.h"

#include "BrelmFixedStructureOctreeOptimizer.h"
#include "BrelmLatticeHexahedra.h"
#include "BrelmMesh.h"

#include <cmath>
#include <exception>
#include <thread>

using namespace brelm_adaptation;

namespace {

const double kGridPi = 3.141592653589793;
const double kGridTwoPi = 6.283185307179586;

// Marks success and reads the counts from the mesh, which must be non-null; the result now holds
// the mesh pointer and the generator keeps no reference to it.
void reportMesh(BrelmStructuredMeshResult& result, BrelmMesh* mesh, const std::string& message)
{
    result.mesh = mesh;
    result.success = true;
    result.nodeCount = mesh->getNodeCount();
    result.elementCount = mesh->getElementCount();
    result.message = message;
}

// Only the flag and message change, so a result that never got a mesh keeps its default mesh and
// counts.
void failGrid(BrelmStructuredMeshResult& result, const std::string& message)
{
    result.success = false;
    result.message = message;
}

// Joins each run of `group` consecutive nodes into one element over its first `corners` nodes.
void joinConsecutive(BrelmMesh& mesh, const std::vector<int>& ids, size_t group, size_t corners, BrelmMeshElementType type)
{
    // A tail shorter than group is dropped: 10 ids with group 4 give elements from ids 0–3 and
    // 4–7. With group 8 and corners 4, ids 4–7 of each run are left out of every element.
    for (size_t s = 0; s + group <= ids.size(); s += group)
        mesh.addElement(new BrelmMeshElement(type, std::vector<int>(ids.begin() + static_cast<long>(s),
                                                                   ids.begin() + static_cast<long>(s + corners))));
}

// Whole pitches in an extent plus one; a size of 0 gives an unbounded quotient and no points.
std::int32_t pitchCount(double quotient)
{
    // The cast is only done on finite quotients below the int32 limit, so the +1 cannot overflow.
    // Example: width 4 over pitch √3 ≈ 1.732 gives 2.31, truncated to 2, so 3 positions.
    if (!std::isfinite(quotient) || quotient >= 2147483646.0)
        return 0;
    return static_cast<std::int32_t>(quotient) + 1;
}

} // namespace

BrelmStructuredMeshAuxiliary::~BrelmStructuredMeshAuxiliary() = default;

// hardware_concurrency may report 0, in which case m_threadCount starts at 0.
BrelmStructuredMeshGenerator::BrelmStructuredMeshGenerator()
    : m_fixedStructureOptimizer(std::make_unique<BrelmFixedStructureOctreeOptimizer>()),
      m_threadCount(static_cast<std::int32_t>(std::thread::hardware_concurrency()))
{
}

// The optimizer is deep-copied so each generator owns a separate instance; a null optimizer stays
// null.
BrelmStructuredMeshGenerator::BrelmStructuredMeshGenerator(const BrelmStructuredMeshGenerator& other)
    : m_defaultParameters(other.m_defaultParameters),
      m_progressCallback(other.m_progressCallback),
      m_fixedStructureOptimizer(other.m_fixedStructureOptimizer
                                    ? std::make_unique<BrelmFixedStructureOctreeOptimizer>(*other.m_fixedStructureOptimizer)
                                    : nullptr),
      m_parallelEnabled(other.m_parallelEnabled),
      m_threadCount(other.m_threadCount),
      m_regions(other.m_regions)
{
}

// The self-assignment check avoids rebuilding the optimizer from itself.
BrelmStructuredMeshGenerator& BrelmStructuredMeshGenerator::operator=(const BrelmStructuredMeshGenerator& other)
{
    if (this != &other) {
        m_defaultParameters = other.m_defaultParameters;
        m_progressCallback = other.m_progressCallback;
        m_fixedStructureOptimizer =
            other.m_fixedStructureOptimizer
                ? std::make_unique<BrelmFixedStructureOctreeOptimizer>(*other.m_fixedStructureOptimizer)
                : nullptr;
        m_parallelEnabled = other.m_parallelEnabled;
        m_threadCount = other.m_threadCount;
        m_regions = other.m_regions;
    }
    return *this;
}

BrelmStructuredMeshGenerator::~BrelmStructuredMeshGenerator() = default;

// The generator takes ownership of the pointer and deletes the previous optimizer. Returning early
// on the same pointer stops reset from deleting the object it would then hold. Passing nullptr
// switches generateCartesianGrid to the built-in mesher.
void BrelmStructuredMeshGenerator::setFixedStructureOptimizer(BrelmFixedStructureOctreeOptimizer* optimizer)
{
    if (m_fixedStructureOptimizer.get() == optimizer)
        return;
    m_fixedStructureOptimizer.reset(optimizer);
}

BrelmStructuredMeshResult BrelmStructuredMeshGenerator::generateCartesianGrid(const BrelmBoundingBox& box,
                                                                              const std::vector<std::int32_t>& resolution,
                                                                              const BrelmStructuredMeshParameters& params)
{
    BrelmStructuredMeshResult result;
    try {
        if (resolution.size() < 3 || resolution[0] < 1 || resolution[1] < 1 || resolution[2] < 1) {
            failGrid(result, "Invalid grid resolution");
            return result;
        }
        // With an optimizer present, the grid comes from it alone, and params' spacing and uniform
        // flags play no part.
        if (m_fixedStructureOptimizer) {
            BrelmFixedStructureParameters fixed;
            fixed.structureType = 0;
            fixed.domain = box;
            fixed.divisionsX = resolution[0];
            fixed.divisionsY = resolution[1];
            fixed.divisionsZ = resolution[2];
            fixed.parallelProcessing = params.parallelProcessing;
            const BrelmFixedStructureResult grid = m_fixedStructureOptimizer->generateFixedStructureMesh(box, fixed);
            if (grid.success) {
                reportMesh(result, grid.mesh, "Cartesian grid generated successfully using fixed structure optimizer");
                result.averageQuality = grid.averageQuality;
                result.minQuality = grid.minQuality;
                result.maxQuality = grid.maxQuality;
                result.generationTimeMs = grid.generationTimeMs;
            } else {
                // On failure any mesh the optimizer still returned is freed here, since the result
                // will not carry it.
                delete grid.mesh;
                failGrid(result, grid.message);
            }
            return result;
        }
        BrelmMesh* mesh = generateCartesianMesh(box, resolution, params.spacing, params.uniformSpacing);
        if (mesh)
            reportMesh(result, mesh, "Cartesian grid generated successfully");
        else
            failGrid(result, "Failed to generate Cartesian grid");
    } catch (const std::exception& e) {
        failGrid(result, std::string("Exception in Cartesian grid generation: ") + e.what());
    }
    return result;
}

BrelmMesh* BrelmStructuredMeshGenerator::generateCartesianMesh(const BrelmBoundingBox& box,
                                                               const std::vector<std::int32_t>& resolution,
                                                               const std::vector<double>& ratios,
                                                               const std::vector<bool>& uniform)
{
    if (resolution.size() < 3)
        return nullptr;
    // The unique_ptr frees a half-built mesh if adding a node or element throws; release hands
    // ownership to the caller only on success.
    std::unique_ptr<BrelmMesh> mesh;
    try {
        mesh = std::make_unique<BrelmMesh>();
        const std::int32_t n[3] = {resolution[0], resolution[1], resolution[2]};
        const double lo[3] = {box.getMinX(), box.getMinY(), box.getMinZ()};
        const double extent[3] = {box.getMaxX() - box.getMinX(), box.getMaxY() - box.getMinY(),
                                  box.getMaxZ() - box.getMinZ()};
        std::vector<double> coords[3];
        for (size_t a = 0; a < 3; ++a) {
            // An axis without a flag is spaced evenly, and an axis without a ratio uses 1.1.
            const bool even = uniform.size() <= a || uniform[a];
            const double r = ratios.size() > a ? ratios[a] : 1.1;
            for (std::int32_t i = 0; i <= n[a]; ++i) {
                if (even) {
                    // Example: lo 0, extent 10, n 4 gives 0, 2.5, 5, 7.5, 10.
                    coords[a].push_back(lo[a] + i * (extent[a] / n[a]));
                } else {
                    // Cell sizes form a geometric series of ratio r from the minimum side.
                    const double t = r == 1.0 ? static_cast<double>(i) / n[a]
                                              : (1.0 - std::pow(r, i)) / (1.0 - std::pow(r, n[a]));
                    // With r = 2 and n = 3, t is 1/7, 3/7, 1, so cells are 1/7, 2/7 and 4/7 of the
                    // extent; at i = n, t is exactly 1, so the last coordinate lands on the box
                    // maximum.
                    coords[a].push_back(lo[a] + extent[a] * t);
                }
            }
        }
        std::vector<int> ids;
        // Nodes are added with i fastest, then j, then k, so node (i,j,k) sits at ids index i +
        // (n0+1)·(j + (n1+1)·k); addLatticeHexahedra receives ids in this order.
        for (std::int32_t k = 0; k <= n[2]; ++k)
            for (std::int32_t j = 0; j <= n[1]; ++j)
                for (std::int32_t i = 0; i <= n[0]; ++i)
                    ids.push_back(mesh->addNode(new BrelmMeshNode(coords[0][static_cast<size_t>(i)],
                                                                  coords[1][static_cast<size_t>(j)],
                                                                  coords[2][static_cast<size_t>(k)])));
        addLatticeHexahedra(*mesh, ids, n[0], n[1], n[2]);
    } catch (const std::exception&) {
        return nullptr;
    }
    return mesh.release();
}

BrelmStructuredMeshResult BrelmStructuredMeshGenerator::generateAdaptiveCartesianGrid(
    const BrelmBoundingBox& box, const SizeFunction& sizeFunction, const BrelmStructuredMeshParameters&)
{
    BrelmStructuredMeshResult result;
    try {
        auto mesh = std::make_unique<BrelmMesh>();
        const double ex = box.getMaxX() - box.getMinX(), ey = box.getMaxY() - box.getMinY(),
                     ez = box.getMaxZ() - box.getMinZ();
        std::vector<BrelmPoint3D> points;
        // The box is sampled on a fixed 6×6×6 lattice of 216 points whatever the size function,
        // which is called once per lattice point.
        for (int k = 0; k <= 5; ++k)
            for (int j = 0; j <= 5; ++j)
                for (int i = 0; i <= 5; ++i) {
                    const BrelmPoint3D p(box.getMinX() + ex * i / 5.0, box.getMinY() + ey * j / 5.0,
                                         box.getMinZ() + ez * k / 5.0);
                    points.push_back(p);
                    const double h = sizeFunction(p);
                    // Only the x cell width is compared with the local size.
                    if (ex / 5.0 > 2.0 * h)
                        points.push_back(p + BrelmPoint3D(0.05 * ex, 0.05 * ey, 0.05 * ez));
                }
        std::vector<int> ids;
        for (const BrelmPoint3D& p : points)
            ids.push_back(mesh->addNode(new BrelmMeshNode(p)));
        // Tetrahedra take each four consecutive points in insertion order, so where extra points
        // fall changes which nodes share an element.
        joinConsecutive(*mesh, ids, 4, 4, TETRAHEDRON);
        reportMesh(result, mesh.release(), "Adaptive Cartesian grid generated successfully");
    } catch (const std::exception& e) {
        failGrid(result, std::string("Exception in adaptive Cartesian grid generation: ") + e.what());
    }
    return result;
}

BrelmStructuredMeshResult BrelmStructuredMeshGenerator::generateCylindricalGrid(
    const BrelmPoint3D& center, const BrelmVector3D& axis, double innerRadius, double outerRadius, double height,
    std::int32_t radialDivisions, std::int32_t angularDivisions, std::int32_t axialDivisions,
    const BrelmStructuredMeshParameters&)
{
    BrelmStructuredMeshResult result;
    try {
        // A count below 1 would divide by zero or give a grid without nodes.
        if (radialDivisions < 1 || angularDivisions < 1 || axialDivisions < 1) {
            failGrid(result, "Invalid grid resolution");
            return result;
        }
        // The wrapper has already rejected counts below 1, so the divisions by nr, na and nz in
        // generateCylindricalMesh do not hit zero.
        BrelmMesh* mesh = generateCylindricalMesh(center, axis, innerRadius, outerRadius, height, radialDivisions,
                                                  angularDivisions, axialDivisions);
        if (mesh)
            reportMesh(result, mesh, "Cylindrical grid generated successfully");
        else
            failGrid(result, "Failed to generate cylindrical mesh");
    } catch (const std::exception& e) {
        failGrid(result, std::string("Exception in cylindrical grid generation: ") + e.what());
    }
    return result;
}

BrelmMesh* BrelmStructuredMeshGenerator::generateCylindricalMesh(const BrelmPoint3D& center, const BrelmVector3D&,
                                                                 double r0, double r1, double height, std::int32_t nr,
                                                                 std::int32_t na, std::int32_t nz)
{
    std::unique_ptr<BrelmMesh> mesh;
    try {
        mesh = std::make_unique<BrelmMesh>();
        std::vector<int> ids;
        // Order is radius fastest, then angle, then height, matching the i, j, k layout
        // addLatticeHexahedra is given with (nr, na, nz). Angles run 0 to 2π inclusive, giving na
        // + 1 columns.
        for (std::int32_t k = 0; k <= nz; ++k) {
            const double z = k * height / nz;
            for (std::int32_t j = 0; j <= na; ++j) {
                const double theta = j * kGridTwoPi / na;
                for (std::int32_t i = 0; i <= nr; ++i) {
                    // Example: r0 1, r1 3, nr 2 gives radii 1, 2, 3; with r0 = 0 the innermost
                    // column collapses onto the axis.
                    const double r = r0 + (r1 - r0) * i / nr;
                    ids.push_back(mesh->addNode(new BrelmMeshNode(center.getX() + r * std::cos(theta),
                                                                  center.getY() + r * std::sin(theta), center.getZ() + z)));
                }
            }
        }
        // Fewer than eight nodes cannot make one hexahedron, so the mesh is returned with nodes
        // only.
        if (ids.size() < 8)
            return mesh.release();
        // The seam at j = na repeats j = 0 and is left open.
        addLatticeHexahedra(*mesh, ids, nr, na, nz);
    } catch (const std::exception&) {
        return nullptr;
    }
    return mesh.release();
}

BrelmStructuredMeshResult BrelmStructuredMeshGenerator::generateSphericalGrid(
    const BrelmPoint3D& center, double innerRadius, double outerRadius, std::int32_t radialDivisions,
    std::int32_t polarDivisions, std::int32_t azimuthalDivisions, const BrelmStructuredMeshParameters&)
{
    BrelmStructuredMeshResult result;
    try {
        if (radialDivisions < 1 || polarDivisions < 1 || azimuthalDivisions < 1) {
            failGrid(result, "Invalid grid resolution");
            return result;
        }
        BrelmMesh* mesh = generateSphericalMesh(center, innerRadius, outerRadius, radialDivisions, polarDivisions,
                                                azimuthalDivisions);
        if (mesh)
            reportMesh(result, mesh, "Spherical grid generated successfully");
        else
            failGrid(result, "Failed to generate spherical grid");
    } catch (const std::exception& e) {
        failGrid(result, std::string("Exception in spherical grid generation: ") + e.what());
    }
    return result;
}

BrelmMesh* BrelmStructuredMeshGenerator::generateSphericalMesh(const BrelmPoint3D& center, double r0, double r1,
                                                               std::int32_t nr, std::int32_t np, std::int32_t na)
{
    std::unique_ptr<BrelmMesh> mesh;
    try {
        mesh = std::make_unique<BrelmMesh>();
        std::vector<int> ids;
        // Azimuth stops before 2π, so there is no repeated seam, but at theta 0 and π, sin is 0
        // and all na nodes of that ring share one position at the pole. Node count is
        // (nr+1)(np+1)·na.
        for (std::int32_t i = 0; i <= nr; ++i) {
            const double r = r0 + (r1 - r0) * i / nr;
            for (std::int32_t j = 0; j <= np; ++j) {
                const double theta = j * kGridPi / np;
                for (std::int32_t k = 0; k < na; ++k) {
                    const double phi = kGridTwoPi * k / na;
                    ids.push_back(mesh->addNode(new BrelmMeshNode(center.getX() + r * std::sin(theta) * std::cos(phi),
                                                                  center.getY() + r * std::sin(theta) * std::sin(phi),
                                                                  center.getZ() + r * std::cos(theta))));
                }
            }
        }
        // Each run of eight consecutive nodes contributes one tetrahedron over its first four; a
        // tail of fewer than eight adds nothing.
        joinConsecutive(*mesh, ids, 8, 4, TETRAHEDRON);
    } catch (const std::exception&) {
        return nullptr;
    }
    return mesh.release();
}

BrelmStructuredMeshResult BrelmStructuredMeshGenerator::generateHexagonalGrid(const BrelmBoundingBox& box, double cellSize,
                                                                              const BrelmStructuredMeshParameters&)
{
    BrelmStructuredMeshResult result;
    try {
        auto mesh = std::make_unique<BrelmMesh>();
        // Rows are 1.5·cellSize apart and points √3·cellSize apart, odd rows shifted by half a
        // pitch. A cellSize of 0 makes both quotients unbounded, so pitchCount returns 0 and an
        // empty mesh is still reported as success.
        const double dx = std::sqrt(3.0) * cellSize, dy = 1.5 * cellSize;
        const std::int32_t columns = pitchCount((box.getMaxX() - box.getMinX()) / dx);
        const std::int32_t rows = pitchCount((box.getMaxY() - box.getMinY()) / dy);
        std::vector<int> ids;
        for (std::int32_t r = 0; r < rows; ++r)
            for (std::int32_t c = 0; c < columns; ++c) {
                const double x = box.getMinX() + c * dx + (r % 2) * 0.5 * dx;
                const double y = box.getMinY() + r * dy;
                // Shifted odd-row points can pass the box edge and are skipped: width 4, cellSize
                // 1 gives odd-row x of 0.87, 2.60 and 4.33, and the last is dropped, so rows
                // differ in length.
                if (x <= box.getMaxX() && y <= box.getMaxY())
                    ids.push_back(mesh->addNode(new BrelmMeshNode(x, y, box.getMinZ())));
            }
        // Triangles take each three consecutive points in row order, so one triangle can span the
        // end of one row and the start of the next.
        joinConsecutive(*mesh, ids, 3, 3, TRIANGLE);
        reportMesh(result, mesh.release(), "Hexagonal grid generated successfully");
    } catch (const std::exception& e) {
        failGrid(result, std::string("Exception in hexagonal grid generation: ") + e.what());
    }
    return result;
}
