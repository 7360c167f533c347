// Delaunay roads of the generator: a bare point set tetrahedralised (constrained mesher
// plus quality optimiser, or the plain triangulator into a mesh), and a solid filled from
// its face samples and a size-field grid of interior points. Tetrahedra are stored with
// positive orientation, and a solid's mesh keeps only what lies inside its surface.

#include "BrelmMeshGenerator.h"
#include "BrelmGeneratorVolume.h"
#include "BrelmSurfaceTriangleCache.h"

#include "BrelmDelaunay3D.h"
#include "BrelmMathUtils.h"
#include "BrelmMesh.h"
#include "BrelmMeshEdge.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshGeomSolidInterface.h"
#include "BrelmMeshNode.h"
#include "BrelmMeshSizeField.h"
#include "BrelmOptimizedDelaunayTriangulator.h"
#include "BrelmTetrahedralQualityOptimizer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <exception>
#include <iostream>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace {

// Seconds of the steady clock since its epoch. Only the difference between two readings has
// meaning.
double delaunaySteadySeconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
               .count() /
           1e9;
}

// Grid key of a point: each coordinate scaled and rounded half away from zero.
struct PointKey {
    long long x, y, z;
    bool operator==(const PointKey& o) const { return x == o.x && y == o.y && z == o.z; }
};

PointKey keyOf(const BrelmPoint3D& p, double scale)
{
    // llround rounds half away from zero: with scale 1e6, x = 2.5e-6 gives 3 and x = -2.5e-6 gives
    // -3.
    return {std::llround(p.getX() * scale), std::llround(p.getY() * scale), std::llround(p.getZ() * scale)};
}

struct MergeKeyHash {
    std::size_t operator()(const PointKey& k) const
    {
        // Each coordinate is multiplied by its own odd constant and the results are xored. The
        // hash only spreads buckets; PointKey equality decides whether two keys match.
        const std::uint64_t h = (static_cast<std::uint64_t>(k.x) * 73856093ULL) ^
                                (static_cast<std::uint64_t>(k.y) * 19349663ULL) ^
                                (static_cast<std::uint64_t>(k.z) * 83492791ULL);
        return static_cast<std::size_t>(h);
    }
};

std::uint64_t fnv1a(long long v)
{
    // This hashes the eight bytes of v one at a time, lowest byte first. A negative value is
    // hashed through its two's-complement bits after the unsigned cast.
    std::uint64_t h = 0xcbf29ce484222325ULL;
    const std::uint64_t u = static_cast<std::uint64_t>(v);
    for (int i = 0; i < 8; ++i) {
        h ^= (u >> (8 * i)) & 0xffu;
        h *= 0x100000001b3ULL;
    }
    return h;
}

struct BoundaryKeyHash {
    std::size_t operator()(const PointKey& k) const
    {
        constexpr std::uint64_t G = 0x9e3779b97f4a7c15ULL;
        const std::uint64_t h0 = fnv1a(k.x), h1 = fnv1a(k.y), h2 = fnv1a(k.z);
        // Each term mixes in shifted copies of the previous coordinate's hash. As a result,
        // permuted keys such as (1,2,3) and (2,1,3) generally hash apart, which a plain xor would
        // not do.
        return static_cast<std::size_t>(h0 ^ (h1 + G + (h0 << 6) + (h0 >> 2)) ^ (h2 + G + (h1 << 6) + (h1 >> 2)));
    }
};

struct EdgeHash {
    std::size_t operator()(const std::pair<int, int>& e) const
    {
        // Casting through int64 first sign-extends, so negative ids hash consistently. The pair is
        // hashed in order, which is why callers store it as (min, max).
        const std::uint64_t a = static_cast<std::uint64_t>(static_cast<std::int64_t>(e.first));
        const std::uint64_t b = static_cast<std::uint64_t>(static_cast<std::int64_t>(e.second));
        return static_cast<std::size_t>((a * 0x9e3779b1ULL) ^ b);
    }
};

// Points merged on a grid of one quantum; the first point of a key keeps it.
class PointMerger {
public:
    PointMerger(double quantum, std::size_t expected, std::vector<BrelmPoint3D>& merged)
        : m_scale(quantum > 0.0 ? 1.0 / quantum : 1e6), m_merged(merged)
    {
        // A load factor of 1 and a reserve of expected + 64 keep rehashing out of the offer loop
        // for the expected number of points.
        m_index.max_load_factor(1.0f);
        m_index.reserve(expected + 64);
        m_merged.reserve(expected);
    }
    int offer(const BrelmPoint3D& p)
    {
        // emplace inserts only when the key is new, and the index it stores is the merged size
        // taken before push_back. Points merge by grid cell, not by distance: with quantum 1, 0.49
        // and 0.51 round to 0 and 1 and stay apart, while 0.6 and 1.4 both round to 1 and merge.
        const auto inserted = m_index.emplace(keyOf(p, m_scale), static_cast<int>(m_merged.size()));
        if (inserted.second)
            m_merged.push_back(p);
        return inserted.first->second;
    }

private:
    double m_scale;
    // This is held by reference: the caller's vector receives the merged points and must outlive
    // the merger.
    std::vector<BrelmPoint3D>& m_merged;
    std::unordered_map<PointKey, int, MergeKeyHash> m_index;
};

void clearMesh(BrelmMesh& mesh)
{
    // Empties elements, edges and nodes, then marks cached topology stale, so a conversion starts
    // from an empty mesh.
    mesh.clearElements();
    mesh.clearEdges();
    mesh.clearNodes();
    mesh.invalidateTopology();
}

BrelmMeshNode* newNode(const BrelmPoint3D& p, int id)
{
    auto* node = new BrelmMeshNode(p);
    node->setId(id);
    return node;
}

void addElement(BrelmMesh& mesh, BrelmMeshElementType type, std::vector<int> ids, int id)
{
    auto* e = new BrelmMeshElement(type, ids);
    e->setId(id);
    mesh.addElement(e);
}

// True only when every one of the count indices lies in [0, nodeCount).
bool indicesValid(const int* v, int count, int nodeCount)
{
    for (int k = 0; k < count; ++k)
        if (v[k] < 0 || v[k] >= nodeCount)
            return false;
    return true;
}

// The triangulator's result as a mesh: node ids are point indices, element ids record
// indices; invalid or out-of-range records are skipped.
bool convertTriangulationToMesh(const BrelmDelaunayResult& r, BrelmMesh* mesh)
{
    if (!mesh || !r.success)
        return false;
    // The mesh is emptied first, so its old content is gone even when the conversion then returns
    // false.
    clearMesh(*mesh);
    // Triangles take priority: a result with triangles is read as 2D with z = 0. Tetrahedra are
    // read only when there are no triangles.
    if (!r.triangles.empty()) {
        for (std::size_t i = 0; i < r.points.size(); ++i)
            mesh->addNode(newNode(BrelmPoint3D(r.points[i].getX(), r.points[i].getY(), 0.0), static_cast<int>(i)));
        const int n = static_cast<int>(r.points.size());
        for (std::size_t k = 0; k < r.triangles.size(); ++k) {
            const BrelmTriangle& t = r.triangles[k];
            if (t.isValid && indicesValid(t.vertices.data(), 3, n))
                addElement(*mesh, TRIANGLE, {t.vertices[0], t.vertices[1], t.vertices[2]}, static_cast<int>(k));
        }
    } else if (r.tetrahedra.empty()) {
        return false;
    } else {
        for (std::size_t i = 0; i < r.points3D.size(); ++i)
            mesh->addNode(newNode(r.points3D[i], static_cast<int>(i)));
        const int n = static_cast<int>(r.points3D.size());
        for (std::size_t k = 0; k < r.tetrahedra.size(); ++k) {
            const BrelmTetrahedron& t = r.tetrahedra[k];
            if (t.isValid && indicesValid(t.vertices.data(), 4, n))
                addElement(*mesh, TETRAHEDRON, {t.vertices[0], t.vertices[1], t.vertices[2], t.vertices[3]},
                           static_cast<int>(k));
        }
        brelm_internal::orientTetrahedraPositive(*mesh);
    }
    mesh->buildEdges();
    mesh->buildConnectivity();
    // Returns false when every record was skipped, even though nodes were added.
    return mesh->getElementCount() > 0;
}

bool triangulatePoints(const std::vector<BrelmPoint3D>& points, BrelmMesh* mesh, const char* failurePrefix)
{
    if (!mesh || points.size() < 3)
        return false;
    try {
        // The z spread decides the dimension: under 1e-8 the points are treated as planar and
        // triangulated in 2D on x and y.
        double zMin = points.front().getZ(), zMax = zMin;
        for (const BrelmPoint3D& p : points) {
            zMin = std::min(zMin, p.getZ());
            zMax = std::max(zMax, p.getZ());
        }
        BrelmDelaunayConfig config;
        // Triangulation always runs single-threaded here.
        config.enableParallel = false;
        config.numThreads = 1;
        BrelmOptimizedDelaunayTriangulator triangulator(config);
        BrelmDelaunayResult result;
        if (std::fabs(zMax - zMin) >= 1e-8) {
            result = triangulator.tetrahedralize3D(points);
            // When the triangulator returns no point list, the input points stand in for it, so
            // element indices are read in input order.
            if (result.success && result.points3D.empty())
                result.points3D = points;
        } else {
            std::vector<BrelmPoint2D> flat;
            flat.reserve(points.size());
            for (const BrelmPoint3D& p : points)
                flat.emplace_back(p.getX(), p.getY());
            result = triangulator.triangulate2D(flat);
            if (result.success && result.points.empty())
                result.points = flat;
        }
        return result.success && convertTriangulationToMesh(result, mesh);
    } catch (const std::exception& e) {
        std::cerr << failurePrefix << e.what() << std::endl;
        return false;
    }
}

// The surface that bounds a solid's Delaunay mesh: the given mesh when it has elements,
// else the solid's faces meshed (owned by `owned`); null when there is neither.
const BrelmMesh* boundingSurface(BrelmMeshGenerator& generator, BrelmMeshGeomSolidInterface* solid,
                                 const BrelmMeshParameters& parameters, const BrelmMesh* existing,
                                 std::unique_ptr<BrelmMesh>& owned)
{
    // A given mesh with at least one element is used, and owned is left untouched.
    if (existing && existing->getElementCount() > 0)
        return existing;
    std::vector<BrelmMeshGeomFaceInterface*> faces;
    for (int i = 0; i < std::max(0, solid->getFaceCount()); ++i)
        if (BrelmMeshGeomFaceInterface* face = solid->getFace(i))
            faces.push_back(face);
    if (faces.empty())
        return nullptr;
    BrelmMeshParameters surfaceParameters = parameters;
    // The solid's faces are meshed with meshType 0 for this bounding surface.
    surfaceParameters.meshType = 0;
    owned.reset(generator.generateSurfaceMesh(faces, surfaceParameters).mesh);
    // A meshed surface without elements counts as no surface, although owned may still hold it.
    return owned && owned->getElementCount() > 0 ? owned.get() : nullptr;
}

// Box corners of the boundary list (its last eight points) that lie neither inside the
// surface nor on it are dropped: only the solid's points are tetrahedralised.
void dropCornersOutside(const brelm_internal::SurfaceTriangleCache& surface, std::vector<BrelmPoint3D>& boundary)
{
    if (boundary.size() < 8 || surface.triangles.empty())
        return;
    // The on-surface tolerance is a millionth of the surface box diagonal, at least 1e-9. A
    // diagonal of 100 gives 1e-4, which is compared with the squared distance d2 as 1e-8.
    const double tolerance = std::max(1e-9, 1e-6 * surface.box.getDiagonalLength());
    // All points but the last eight are kept unconditionally. Each corner is kept when it lies
    // within tolerance of the triangle set or inside it.
    std::vector<BrelmPoint3D> kept(boundary.begin(), boundary.end() - 8);
    for (auto it = boundary.end() - 8; it != boundary.end(); ++it) {
        BrelmPoint3D closest;
        BrelmVector3D normal;
        double d2 = 0.0;
        const bool onSurface = brelm_internal::findClosestPointOnTriangleSet(surface, *it, closest, normal, d2) &&
                               d2 <= tolerance * tolerance;
        if (onSurface || brelm_internal::isPointInsideTriangleSet(surface, *it))
            kept.push_back(*it);
    }
    boundary.swap(kept);
}

} // namespace

// Point sets --------------------------------------------------------------------------------

BrelmMeshGenerationResult BrelmMeshGenerator::generateTetrahedralMeshDelaunay(const std::vector<BrelmPoint3D>& points,
                                                                              const BrelmMeshParameters& parameters)
{
    BrelmMeshGenerationResult result;
    // Fewer than four points cannot form a tetrahedron; whether the points are coplanar is left to
    // the mesher.
    if (points.size() < 4) {
        result.status = 1;
        result.message = "Need at least 4 non-coplanar points for tetrahedralization";
        return result;
    }
    try {
        BrelmDelaunay3D mesher;
        BrelmMesh working;
        BrelmDelaunay3D::GenerationOptions options;
        options.maxConstraintIterations = 8;
        options.maxEdgeSplitAttempts = 4;
        options.maxFaceRefinementAttempts = 4;
        // The weld tolerance doubles as the duplicate tolerance, with 1e-8 when it is not
        // positive. The point set carries no constraints, and none are required.
        options.duplicateTolerance = parameters.weldTolerance > 0.0 ? parameters.weldTolerance : 1e-8;
        options.requireAllConstraints = false;
        BrelmDelaunay3D::GenerationReport report;
        const bool built = mesher.generateConstrainedMesh(points, BrelmDelaunay3D::ConstraintData(), working, &report,
                                                          options) &&
                           working.getElementCountByType(TETRAHEDRON) > 0;
        if (!built) {
            result.status = 1;
            result.message = "Delaunay tetrahedralization failed";
            return result;
        }
        brelm_internal::orientTetrahedraPositive(working);
        BrelmTetrahedralQualityOptimizer optimizer;
        BrelmTetrahedralOptimizationParameters optimization;
        // The quality target becomes an aspect-ratio cap of 1/target, clamped to [2, 20]: 0.25
        // gives 4, 0.9 gives 2 and 0.01 gives 20. A target of zero or less keeps the optimiser's
        // default.
        if (parameters.qualityTarget > 0.0)
            optimization.maxAspectRatio =
                std::min(20.0, std::max(2.0, 1.0 / std::max(parameters.qualityTarget, 0.001)));
        optimization.maxIterations = 15;
        optimization.verbose = false;
        optimizer.optimizeMeshQuality(&working, optimization);
        // The result holds its own copy of the optimised mesh, because working is destroyed on
        // return.
        result.mesh = new BrelmMesh(working);
        result.status = 0;
        result.message = "Delaunay tetrahedralization completed";
    } catch (const std::exception& e) {
        // Deleting a null pointer does nothing, so this works whether or not the copy was made.
        delete result.mesh;
        result.mesh = nullptr;
        result.status = 1;
        result.message = std::string("Delaunay tetrahedralization exception: ") + e.what();
    }
    return result;
}

bool BrelmMeshGenerator::performBowyerWatson(const std::vector<BrelmPoint3D>& points, BrelmMesh* mesh)
{
    return triangulatePoints(points, mesh, "Bowyer-Watson triangulation failed: ");
}

bool BrelmMeshGenerator::performDelaunayTriangulation(const std::vector<BrelmPoint3D>& points, BrelmMesh* mesh)
{
    return triangulatePoints(points, mesh, "Delaunay triangulation failed: ");
}

double BrelmMeshGenerator::insphere(const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c,
                                   const BrelmPoint3D& d, const BrelmPoint3D& e) const
{
    return BrelmMathUtils::inSphere(a, b, c, d, e);
}

double BrelmMeshGenerator::orient3d(const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c,
                                   const BrelmPoint3D& d) const
{
    return BrelmMathUtils::orient3D(a, b, c, d);
}

// Solids --------------------------------------------------------------------------------------

void BrelmMeshGenerator::generateInteriorPoints(BrelmMeshGeomSolidInterface* solid,
                                                const BrelmMeshParameters& parameters,
                                                const BrelmMesh* existingMesh,
                                                std::vector<BrelmPoint3D>& points) const
{
    if (!solid)
        return;
    BrelmPoint3D lo, hi;
    solid->getBoundingBox(lo, hi);
    const BrelmBoundingBox box(lo, hi);
    if (!box.isValid())
        return;
    const double diagonal = box.getDiagonalLength();
    BrelmMeshSizeField field(parameters);
    field.attachSolid(solid);
    const BrelmPoint3D centre = box.getCenter();

    // Yields coordinates along one axis, stepped by the size field sampled on a line through the
    // box centre; each step is the field value clamped to [minStep, maxStep]. Example: length 10
    // and diagonal 20 give minStep max(0.02, 0.05) = 0.05 and maxStep max(0.075, 1.67) = 1.67. A
    // field of 0.5 then gives 0.5, 1.0, …, 9.5, which is 19 values.
    auto axis = [&](int a) {
        const double low = a == 0 ? lo.getX() : (a == 1 ? lo.getY() : lo.getZ());
        const double high = a == 0 ? hi.getX() : (a == 1 ? hi.getY() : hi.getZ());
        const double length = high - low;
        std::vector<double> values;
        // A flat axis (length 1e-8 or less, or NaN) gets the single coordinate low.
        if (!(length > 1e-8))
            return std::vector<double>{low};
        const double minStep = std::max(0.001 * diagonal, length / 200.0);
        const double maxStep = std::max(1.5 * minStep, length / 6.0);
        double x = low;
        for (int steps = 0; x < high - minStep && steps < 256; ++steps) {
            BrelmPoint3D probe = centre;
            if (a == 0)
                probe.setX(x);
            else if (a == 1)
                probe.setY(x);
            else
                probe.setZ(x);
            const double s = field.evaluate(probe);
            const double step = s > maxStep ? maxStep : std::max(minStep, s);
            x += step;
            if (x >= high - 0.5 * minStep)
                break;
            values.push_back(x);
        }
        // An axis too short for even one step gets its midpoint.
        if (values.empty())
            values.push_back((low + high) * 0.5);
        if (values.size() > 48) {
            const double n = static_cast<double>(values.size());
            values.resize(48);
            for (int i = 1; i <= 48; ++i)
                values[static_cast<std::size_t>(i - 1)] = low + length * i / (n + 1.0);
        }
        return values;
    };
    const std::vector<double> X = axis(0), Y = axis(1), Z = axis(2);
    // The containment slack is a thousandth of the diagonal, at least 1e-6. A grid point must be
    // inside the box and pass isPointInsideSolid against the given mesh.
    const double t = std::max(0.001 * diagonal, 1e-6);
    const std::size_t before = points.size();
    for (double x : X)
        for (double y : Y)
            for (double z : Z) {
                const BrelmPoint3D p(x, y, z);
                if (box.contains(p, t) && isPointInsideSolid(solid, p, existingMesh))
                    points.push_back(p);
            }
    // When no grid point qualified, the box centre is added if it is in the box, without the
    // inside-solid test.
    if (points.size() == before && box.contains(centre, t))
        points.push_back(centre);
}

BrelmMesh* BrelmMeshGenerator::convertDelaunayResultToMesh(const BrelmDelaunayResult& r,
                                                           const BrelmMeshParameters& parameters,
                                                           const BrelmMesh* existing) const
{
    if (!r.success)
        return nullptr;
    auto mesh = std::make_unique<BrelmMesh>();
    // tau serves both as the match distance and as the key cell size (scale 1/tau).
    const double tau = parameters.tolerance > 0.0 ? parameters.tolerance : BrelmMathUtils::DEFAULT_TOLERANCE();
    // Boundary nodes of the existing mesh are bucketed by key. Only nodes in the same cell as a
    // new node are compared with it, so a boundary node within tau but across a cell border is not
    // matched.
    std::unordered_map<PointKey, std::vector<const BrelmMeshNode*>, BoundaryKeyHash> boundary;
    if (existing)
        for (const BrelmMeshNode* n : existing->getNodes())
            if (n && n->isOnBoundary())
                boundary[keyOf(n->getPosition(), 1.0 / tau)].push_back(n);
    auto matched = [&](BrelmMeshNode* node) {
        if (existing) {
            const auto it = boundary.find(keyOf(node->getPosition(), 1.0 / tau));
            if (it != boundary.end())
                for (const BrelmMeshNode* b : it->second)
                    if (node->getPosition().distanceTo(b->getPosition()) <= tau) {
                        // The first boundary node within tau passes its boundary flag, boundary id
                        // and marks to the new node.
                        node->setOnBoundary(true);
                        node->setBoundaryId(b->getBoundaryId());
                        node->setMarks(b->getMarks());
                        break;
                    }
        }
        return node;
    };
    if (!r.triangles.empty()) {
        for (std::size_t i = 0; i < r.points.size(); ++i)
            mesh->addNode(matched(newNode(BrelmPoint3D(r.points[i].getX(), r.points[i].getY(), 0.0),
                                          static_cast<int>(i))));
        // Triangles the triangulator reports are taken as they stand, but an index outside
        // the node list would name no node at all.
        const int n = static_cast<int>(r.points.size());
        for (std::size_t k = 0; k < r.triangles.size(); ++k) {
            const BrelmTriangle& t = r.triangles[k];
            if (indicesValid(t.vertices.data(), 3, n))
                addElement(*mesh, TRIANGLE, {t.vertices[0], t.vertices[1], t.vertices[2]}, static_cast<int>(k));
        }
    } else if (!r.tetrahedra.empty()) {
        for (std::size_t i = 0; i < r.points3D.size(); ++i)
            mesh->addNode(matched(newNode(r.points3D[i], static_cast<int>(i))));
        // The existing mesh also acts as the enclosing surface. A tetrahedron is kept only when
        // its centroid, the mean of its four corners, is inside that triangle set.
        std::shared_ptr<const brelm_internal::SurfaceTriangleCache> surface;
        if (existing)
            surface = brelm_internal::getSurfaceTriangleCache(existing);
        const int n = static_cast<int>(r.points3D.size());
        for (std::size_t k = 0; k < r.tetrahedra.size(); ++k) {
            const BrelmTetrahedron& t = r.tetrahedra[k];
            if (!indicesValid(t.vertices.data(), 4, n))
                continue;
            if (surface) {
                BrelmPoint3D c(0.0, 0.0, 0.0);
                for (int v : t.vertices)
                    c = c + r.points3D[static_cast<std::size_t>(v)] * 0.25;
                if (!brelm_internal::isPointInsideTriangleSet(*surface, c))
                    continue;
            }
            addElement(*mesh, TETRAHEDRON, {t.vertices[0], t.vertices[1], t.vertices[2], t.vertices[3]},
                       static_cast<int>(k));
        }
        brelm_internal::orientTetrahedraPositive(*mesh);
    }
    mesh->buildEdges();
    mesh->buildConnectivity();
    // A result with neither triangles nor tetrahedra gives an empty mesh, not null.
    return mesh.release();
}

BrelmMeshGenerationResult BrelmMeshGenerator::generateDelaunayMesh(BrelmMeshGeomSolidInterface* solid,
                                                                   const BrelmMeshParameters& parameters,
                                                                   const BrelmMesh* existingMesh)
{
    BrelmMeshGenerationResult result;
    if (!solid) {
        result.status = 1;
        result.message = "Invalid solid interface";
        return result;
    }
    BrelmMeshSizeField field(parameters);
    field.attachSolid(solid);
    std::vector<BrelmPoint3D> points;
    // Boundary points are sampled with a size field attached to the solid. A failed extraction, or
    // one that returns no points, ends the call.
    if (!extractBoundaryPoints(solid, parameters, points, &field) || points.empty()) {
        result.status = 1;
        result.message = "Failed to extract boundary points";
        return result;
    }

    // meshType 0 is the surface road: boundary and interior points together go to the 2D
    // triangulator, and the result is matched against the existing mesh's boundary nodes.
    if (parameters.meshType == 0) {
        std::vector<BrelmPoint3D> interior;
        generateInteriorPoints(solid, parameters, existingMesh, interior);
        points.insert(points.end(), interior.begin(), interior.end());
        BrelmDelaunayConfig config;
        config.algorithm = BOWYER_WATSON;
        config.qualityMetric = 4;
        config.enableQualityOptimization = true;
        config.minAngle = parameters.minAngle;
        config.tolerance = parameters.tolerance;
        config.enableParallel = parameters.enableParallel;
        config.numThreads = parameters.numThreads;
        BrelmOptimizedDelaunayTriangulator triangulator(config);
        const BrelmDelaunayResult r = triangulator.triangulate2D(points);
        if (!r.success) {
            result.status = 1;
            result.message = "Delaunay triangulation failed: " + r.errorMessage;
            return result;
        }
        result.mesh = convertDelaunayResultToMesh(r, parameters, existingMesh);
        if (!result.mesh) {
            result.status = 1;
            result.message = "Failed to convert Delaunay result to mesh";
            return result;
        }
        result.status = 0;
        // Quality figures come from the triangulator's own report, not from the converted mesh.
        result.averageQuality = r.averageQuality;
        result.minimumQuality = r.minQuality;
        result.message = "Delaunay surface mesh generation successful";
        return result;
    }

    // The volume road fills the solid, not its box: corners and interior points outside the
    // solid's surface are left out, and so are tetrahedra whose centroid lies outside it.
    std::unique_ptr<BrelmMesh> ownedSurface;
    const BrelmMesh* surface = boundingSurface(*this, solid, parameters, existingMesh, ownedSurface);
    std::shared_ptr<const brelm_internal::SurfaceTriangleCache> surfaceIndex;
    if (surface) {
        surfaceIndex = brelm_internal::getSurfaceTriangleCache(surface);
        // Corner dropping relies on the last eight boundary points being the box corners; without
        // a surface, every corner stays.
        dropCornersOutside(*surfaceIndex, points);
    }
    std::vector<BrelmPoint3D> interior;
    generateInteriorPoints(solid, parameters, surface, interior);
    points.insert(points.end(), interior.begin(), interior.end());

    // The merge quantum is the tolerance, or 1e-6 when that is not positive. The mesher's
    // duplicate tolerance below is half of it.
    const double q = parameters.tolerance > 0.0 ? parameters.tolerance : 1e-6;
    std::vector<BrelmPoint3D> merged;
    PointMerger merger(q, points.size() + interior.size(), merged);
    // Points are offered in list order, so when two points share a cell the one earlier in the
    // list is kept.
    for (const BrelmPoint3D& p : points)
        merger.offer(p);
    for (const BrelmPoint3D& p : interior)
        merger.offer(p);

    BrelmDelaunay3D::ConstraintData constraints;
    // Constraints are built only on request and only with an existing mesh. Its nodes are merged
    // into the same list, so constraint indices point into merged.
    if (parameters.useSurfaceConstraints && existingMesh) {
        std::unordered_map<int, int> pointOfNode;
        for (const BrelmMeshNode* n : existingMesh->getNodes())
            if (n)
                pointOfNode[n->getId()] = merger.offer(n->getPosition());
        std::unordered_set<std::pair<int, int>, EdgeHash> seen;
        auto addEdge = [&](int a, int b) {
            // Edges are stored as (min, max), so an edge met in two triangles or again in the edge
            // list enters only once.
            const std::pair<int, int> e(std::min(a, b), std::max(a, b));
            if (seen.insert(e).second)
                constraints.edges.push_back(e);
        };
        auto mapped = [&](int id, int& index) {
            const auto it = pointOfNode.find(id);
            if (it == pointOfNode.end())
                return false;
            index = it->second;
            return true;
        };
        for (const BrelmMeshElement* e : existingMesh->getElements()) {
            // Only triangles give constraint faces, from their first three nodes. A triangle with
            // a node the map lacks is skipped.
            if (!e || e->getType() != TRIANGLE || e->getNodeCount() < 3)
                continue;
            int i0, i1, i2;
            const std::vector<int>& ids = e->getNodeIds();
            if (!mapped(ids[0], i0) || !mapped(ids[1], i1) || !mapped(ids[2], i2))
                continue;
            constraints.faces.push_back({i0, i1, i2});
            addEdge(i0, i1);
            addEdge(i1, i2);
            addEdge(i2, i0);
        }
        // Edges of the existing mesh are added as edge constraints as well, including those on no
        // triangle.
        for (const BrelmMeshEdge* edge : existingMesh->getEdges()) {
            int a, b;
            if (edge && mapped(edge->getNode1Id(), a) && mapped(edge->getNode2Id(), b))
                addEdge(a, b);
        }
    }

    auto mesh = std::make_unique<BrelmMesh>();
    BrelmDelaunay3D mesher;
    BrelmDelaunay3D::GenerationOptions options;
    const int n = parameters.maxIterations;
    // Iteration budgets come from maxIterations: n below 1 gives 3, 2 and 2; n = 1 gives 2, 2 and
    // 2; n = 5 gives 5, 5 and 3.
    options.maxConstraintIterations = n < 1 ? 3 : std::max(2, n);
    options.maxEdgeSplitAttempts = n < 1 ? 2 : std::max(2, n);
    options.maxFaceRefinementAttempts = n < 1 ? 2 : std::max(2, n / 2 + 1);
    options.duplicateTolerance = 0.5 * q;
    options.requireAllConstraints = parameters.strictConstraintRecovery;
    BrelmDelaunay3D::GenerationReport report;
    const auto start = std::chrono::steady_clock::now();
    const bool built = mesher.generateConstrainedMesh(merged, constraints, *mesh, &report, options);
    const auto stop = std::chrono::steady_clock::now();
    if (!built) {
        result.status = 1;
        result.message = "Constrained Delaunay tetrahedralization failed";
        // On failure the report's messages become warnings, and the message gets a note when edges
        // or faces stayed unrecovered.
        if (!report.missingEdges.empty() || !report.missingFaces.empty())
            result.message += " (约束未完全恢复，可提高约束迭代次数或放宽容差)";
        result.warnings.insert(result.warnings.end(), report.messages.begin(), report.messages.end());
        return result;
    }
    // With a bounding surface, tetrahedra outside it are removed before orientation is set.
    if (surface)
        brelm_internal::removeTetrahedraOutside(*mesh, *surface);
    brelm_internal::orientTetrahedraPositive(*mesh);

    result.mesh = mesh.release();
    result.status = 0;
    // The elapsed time covers only the constrained meshing call, not point extraction or
    // statistics.
    result.elapsedSeconds = std::chrono::duration_cast<std::chrono::nanoseconds>(stop - start).count() / 1e9;
    const BrelmMesh::MeshStatistics statistics =
        result.mesh->getStatistics(static_cast<BrelmMeshQualityMetric>(parameters.qualityMetric));
    result.averageQuality = statistics.averageQuality;
    result.minimumQuality = statistics.minQuality;
    // Status is 0 even when report.success is false; the message and warnings then note that
    // recovery was partial.
    result.message = report.success ? "Constrained Delaunay mesh generated successfully"
                                    : "Constrained Delaunay mesh generated (存在约束未完全恢复)";
    result.warnings.insert(result.warnings.end(), report.messages.begin(), report.messages.end());
    if (!report.success && report.messages.empty())
        result.warnings.push_back("部分约束未能恢复，可尝试提高 maxConstraintIterations 或放宽 duplicateTolerance。");
    // The memory figure is a fixed byte count per node plus one per element.
    result.estimatedMemoryBytes = static_cast<int64_t>(result.mesh->getNodeCount()) * 184 +
                                  static_cast<int64_t>(result.mesh->getElementCount()) * 128;
    return result;
}

bool BrelmMeshGenerator::generateDelaunayMeshInternal(BrelmMeshGeomSolidInterface* solid,
                                                      const BrelmMeshParameters& parameters)
{
    if (!solid)
        return false;
    // The timer start is recorded in steady-clock seconds.
    m_timerStart = delaunaySteadySeconds();
    reportProgress(0.0, "Starting GPU-accelerated Delaunay mesh generation");
    BrelmMeshSizeField field(parameters);
    field.attachSolid(solid);
    std::vector<BrelmPoint3D> boundary;
    // The result of extractBoundaryPoints is not checked, so the call continues with an empty
    // boundary list.
    extractBoundaryPoints(solid, parameters, boundary, &field);
    reportProgress(0.2, "Boundary points extracted");

    std::vector<BrelmMeshGeomFaceInterface*> faces;
    for (int i = 0; i < std::max(0, solid->getFaceCount()); ++i)
        if (BrelmMeshGeomFaceInterface* face = solid->getFace(i))
            faces.push_back(face);
    std::unique_ptr<BrelmMesh> surface;
    if (!faces.empty()) {
        // Unlike boundingSurface, this uses the caller's parameters unchanged, and a failed
        // surface meshing ends the call.
        const BrelmMeshGenerationResult s = generateSurfaceMesh(faces, parameters);
        surface.reset(s.mesh);
        if (s.status != 0 || !surface)
            return false;
    }
    // Only the solid is filled: box corners outside its surface are left out.
    std::shared_ptr<const brelm_internal::SurfaceTriangleCache> surfaceIndex;
    if (surface && surface->getElementCount() > 0) {
        surfaceIndex = brelm_internal::getSurfaceTriangleCache(surface.get());
        dropCornersOutside(*surfaceIndex, boundary);
    }
    std::vector<BrelmPoint3D> interior;
    generateInteriorPoints(solid, parameters, surface.get(), interior);
    reportProgress(0.4, "Interior points generated");
    // Boundary and interior points are concatenated without merging.
    std::vector<BrelmPoint3D> merged = boundary;
    merged.insert(merged.end(), interior.begin(), interior.end());
    reportProgress(0.5, "Point sets merged");

    std::vector<std::vector<int>> tetrahedra;
    bool triangulated = false;
    {
        // The triangulation exists only inside this block; only the node-id lists of its
        // tetrahedra are kept.
        BrelmMesh triangulation;
        triangulated = performBowyerWatson(merged, &triangulation);
        if (triangulated)
            for (const BrelmMeshElement* e : triangulation.getElements())
                if (e && e->getType() == TETRAHEDRON)
                    tetrahedra.push_back(e->getNodeIds());
    }
    reportProgress(0.8, "Delaunay tetrahedralization");
    if (!triangulated)
        return false;

    // The road stops here: it has no caller and no result into which a mesh could go, so
    // building one would only be thrown away.
    return false;
}
