// Tetrahedral optimiser: the measures of one tetrahedron, the tetrahedron cache, the
// whole-mesh analysis, the recommended parameters and the text outputs.
#include "BrelmTetrahedralQualityOptimizer.h"

#include "BrelmMesh.h"
#include "BrelmTetMeasures.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <limits>
#include <sstream>

namespace brelm_internal {

// Row e lists edge e's two corners first and the two corners off that edge last, so every measure
// walks the six edges in one order; edge 0 joins corners 0 and 1, and corners 2 and 3 lie off it.
const int kTetEdgeTable[6][4] = {{0, 1, 2, 3}, {0, 2, 1, 3}, {0, 3, 1, 2}, {1, 2, 0, 3}, {1, 3, 0, 2}, {2, 3, 0, 1}};

namespace {

// Stands in for an unbounded ratio, such as the aspect ratio of a tetrahedron that has a
// zero-length edge.
constexpr double kLargest = std::numeric_limits<double>::max();
constexpr double kRadToDeg = 180.0 / 3.141592653589793;
// The dihedral angle of the regular tetrahedron, arccos(1/3) in degrees.
const double kIdealDihedral = std::acos(1.0 / 3.0) * kRadToDeg;

// Fills out[e] with the length of edge e, in the row order of kTetEdgeTable.
void edgeLengths(const TetCorners& p, double out[6])
{
    for (int e = 0; e < 6; ++e)
        out[e] = p[kTetEdgeTable[e][0]].distanceTo(p[kTetEdgeTable[e][1]]);
}

// Longest edge over shortest: lengths 1, 1, 1, 1, 1 and 2 give 2, and the regular tetrahedron
// gives 1. A zero shortest edge, as when two corners coincide, gives kLargest instead of a
// division by zero.
double aspectFromLengths(const double lengths[6])
{
    double shortest = lengths[0];
    double longest = lengths[0];
    for (int e = 1; e < 6; ++e) {
        shortest = std::min(shortest, lengths[e]);
        longest = std::max(longest, lengths[e]);
    }
    return shortest > 0.0 ? longest / shortest : kLargest;
}

// Cosine of the interior angle at edge e, 1 (an angle of 0) when a face there is degenerate.
double dihedralCosine(const TetCorners& p, int edge)
{
    const BrelmPoint3D& pi = p[kTetEdgeTable[edge][0]];
    const BrelmVector3D along(pi, p[kTetEdgeTable[edge][1]]);
    // u and w are normals of the two faces that share the edge, each being the edge direction
    // crossed with the vector to one off-edge corner. Both are perpendicular to the edge, so the
    // angle between them is the interior angle between the faces; for the regular tetrahedron
    // their cosine is 1/3.
    const BrelmVector3D u = along.cross(BrelmVector3D(pi, p[kTetEdgeTable[edge][2]]));
    const BrelmVector3D w = along.cross(BrelmVector3D(pi, p[kTetEdgeTable[edge][3]]));
    const double lu = u.magnitude();
    const double lw = w.magnitude();
    // A normal shorter than 1e-12 means the face on that side has almost no area. The negated test
    // also sends a NaN magnitude down this branch.
    if (!(lu > 1e-12) || !(lw > 1e-12))
        return 1.0;
    // Rounding can push the quotient just past ±1, where acos would give NaN, so it is clamped.
    return std::max(-1.0, std::min(1.0, u.dot(w) / (lu * lw)));
}

// The angle falls as its cosine rises, so the extreme angles need only the extreme cosines.
double dihedralScore(const TetCorners& p)
{
    // Seeded at the opposite extremes so that the first edge sets both.
    double largestCosine = -1.0;
    double smallestCosine = 1.0;
    for (int e = 0; e < 6; ++e) {
        const double c = dihedralCosine(p, e);
        largestCosine = std::max(largestCosine, c);
        smallestCosine = std::min(smallestCosine, c);
    }
    const double smallest = std::acos(largestCosine) * kRadToDeg;
    const double largest = std::acos(smallestCosine) * kRadToDeg;
    // Each extreme angle is scored by its relative distance from the ideal, and the worse one
    // counts. A smallest angle of about 35.26 degrees, half the ideal 70.53, gives 0.5 and a score
    // of 0.5. A largest angle of 180 degrees gives about 1.55, and the score is clamped to 0.
    const double worst =
        std::max(std::fabs(smallest - kIdealDihedral) / kIdealDihedral, std::fabs(largest - kIdealDihedral) / kIdealDihedral);
    return std::max(0.0, 1.0 - worst);
}

// sqrt(2) J / L^3 clamped to [0, 1], L the mean edge length: 1 for the regular tetrahedron,
// 0 for a flat or inverted one, whatever the size.
double scaledJacobian(const TetCorners& p, const double lengths[6])
{
    double mean = 0.0;
    for (int e = 0; e < 6; ++e)
        mean += lengths[e];
    mean /= 6.0;
    // If every edge has length zero (all corners at one point), the score is 0 instead of a
    // division by zero; the negated test also catches NaN.
    if (!(mean > 0.0))
        return 0.0;
    // The regular tetrahedron of edge L has J = L^3 / sqrt(2), so this is exactly 1 for it. J is
    // signed, so a negatively oriented corner order clamps to 0, just as a flat one does.
    const double value = std::sqrt(2.0) * tetJacobian(p) / (mean * mean * mean);
    return std::min(1.0, std::max(0.0, value));
}

double faceAreaSum(const TetCorners& p)
{
    // Half the magnitude of the cross product of two sides is the triangle's area.
    const auto area = [](const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c) {
        return 0.5 * BrelmVector3D(a, b).cross(BrelmVector3D(a, c)).magnitude();
    };
    // Each term is the face that leaves out one corner; the sum is the surface area used by the
    // inradius.
    return area(p[1], p[2], p[3]) + area(p[0], p[2], p[3]) + area(p[0], p[1], p[3]) + area(p[0], p[1], p[2]);
}

} // namespace

// Triple product of the three edges from corner 0, which is six times the signed volume. It is
// positive when p1 - p0, p2 - p0 and p3 - p0 form a right-handed set, negative for the mirrored
// order and zero when the corners are coplanar.
double tetJacobian(const TetCorners& p)
{
    const double ax = p[1].getX() - p[0].getX(), ay = p[1].getY() - p[0].getY(), az = p[1].getZ() - p[0].getZ();
    const double bx = p[2].getX() - p[0].getX(), by = p[2].getY() - p[0].getY(), bz = p[2].getZ() - p[0].getZ();
    const double cx = p[3].getX() - p[0].getX(), cy = p[3].getY() - p[0].getY(), cz = p[3].getZ() - p[0].getZ();
    return ax * (by * cz - bz * cy) - ay * (bx * cz - bz * cx) + az * (bx * cy - by * cx);
}

double tetAspectRatio(const TetCorners& p)
{
    double lengths[6];
    edgeLengths(p, lengths);
    return aspectFromLengths(lengths);
}

// r = 3V / S, three times the volume over the surface area. For the regular tetrahedron of edge 1,
// V ≈ 0.1179 and S ≈ 1.732, which gives r ≈ 0.204.
double tetInradius(const TetCorners& p)
{
    const double s = faceAreaSum(p);
    // A surface area near zero (all corners on a line or at a point) gives an inradius of 0, which
    // the callers read as a flat tetrahedron.
    if (!(s > 1e-12))
        return 0.0;
    return 3.0 * (std::fabs(tetJacobian(p)) / 6.0) / s;
}

BrelmPoint3D tetCircumcenter(const TetCorners& p)
{
    // Vectors are taken from corner 3, so the centre is p[3] + (|a|^2 (b x c) + |b|^2 (c x a) +
    // |c|^2 (a x b)) / (2 a · (b x c)).
    const BrelmVector3D a(p[3], p[0]);
    const BrelmVector3D b(p[3], p[1]);
    const BrelmVector3D c(p[3], p[2]);
    const double d = 2.0 * a.dot(b.cross(c));
    // d vanishes for coplanar corners. In that case corner 0 itself is returned, so a circumradius
    // measured from corner 0 comes out as 0.
    if (std::fabs(d) < 1e-12)
        return p[0];
    const BrelmVector3D sum =
        b.cross(c) * a.magnitudeSquared() + c.cross(a) * b.magnitudeSquared() + a.cross(b) * c.magnitudeSquared();
    return p[3] + sum / d;
}

double tetDihedralAngle(const TetCorners& p, int edge)
{
    // An edge index outside 0..5 reads as an angle of 0 instead of indexing past the table.
    if (edge < 0 || edge > 5)
        return 0.0;
    return std::acos(dihedralCosine(p, edge)) * kRadToDeg;
}

double tetMetric(const TetCorners& p, BrelmTetrahedralQualityMetric metric)
{
    double lengths[6];
    edgeLengths(p, lengths);
    switch (metric) {
    case BrelmTetrahedralQualityMetric::AspectRatio:
        // Inverted so that higher is better, as with the other scores: an aspect ratio of 2 scores
        // 0.5, and a zero-length edge scores almost 0.
        return 1.0 / aspectFromLengths(lengths);
    case BrelmTetrahedralQualityMetric::DihedralAngle:
        return dihedralScore(p);
    case BrelmTetrahedralQualityMetric::Jacobian:
        return scaledJacobian(p, lengths);
    // Volume over that of the regular tetrahedron whose edge is the mean length, L^3 / (6
    // sqrt(2)), so the regular tetrahedron scores 1. Because of fabs, an inverted tetrahedron
    // scores the same as its mirror image.
    case BrelmTetrahedralQualityMetric::VolumeEdgeRatio: {
        const double volume = std::fabs(tetJacobian(p)) / 6.0;
        if (!(volume > 0.0))
            return 0.0;
        double mean = 0.0;
        for (double l : lengths)
            mean += l;
        mean /= 6.0;
        return volume / (mean * mean * mean / (6.0 * std::sqrt(2.0)));
    }
    case BrelmTetrahedralQualityMetric::RadiusRatio: {
        const double inradius = tetInradius(p);
        // A tetrahedron with no inradius gets the smallest positive score instead of a division by
        // zero.
        if (!(inradius > 0.0))
            return 1.0 / kLargest;
        // A flat tetrahedron whose circumcentre cannot be found scores 0, not 1 / 0.
        const double circumradius = tetCircumcenter(p).distanceTo(p[0]);
        if (!(circumradius > 0.0))
            return 0.0;
        // Inradius over circumradius, with no normalisation: the regular tetrahedron has R = 3r,
        // so it scores 1/3.
        return 1.0 / (circumradius / inradius);
    }
    default:
        // Any metric not listed above, CompositeQuality included, falls through to the composite
        // score.
        return tetCompositeQuality(p);
    }
}

double tetCompositeQuality(const TetCorners& p)
{
    double lengths[6];
    edgeLengths(p, lengths);
    // The weights 0.3, 0.4 and 0.3 sum to 1, so the regular tetrahedron scores 1. Aspect ratio 2
    // with dihedral and Jacobian scores of 0.5 gives 0.15 + 0.2 + 0.15 = 0.5.
    return 0.3 * dihedralScore(p) + 0.4 / aspectFromLengths(lengths) + 0.3 * scaledJacobian(p, lengths);
}

} // namespace brelm_internal

using brelm_internal::TetCorners;

// Construction ---------------------------------------------------------------------------

BrelmTetrahedralQualityOptimizer::BrelmTetrahedralQualityOptimizer() = default;

BrelmTetrahedralQualityOptimizer::BrelmTetrahedralQualityOptimizer(const BrelmTetrahedralQualityOptimizer& other) =
    default;

BrelmTetrahedralQualityOptimizer&
BrelmTetrahedralQualityOptimizer::operator=(const BrelmTetrahedralQualityOptimizer& other) = default;

// Clearing the cache on destruction drops the stored mesh pointer and the tetrahedron entries.
BrelmTetrahedralQualityOptimizer::~BrelmTetrahedralQualityOptimizer() { invalidateCache(); }

// By default, parameters list these three strategies.
BrelmTetrahedralOptimizationParameters::BrelmTetrahedralOptimizationParameters()
    : strategies{BrelmTetrahedralQualityOptimizer::LaplacianSmoothing, BrelmTetrahedralQualityOptimizer::EdgeSwapping,
                 BrelmTetrahedralQualityOptimizer::SliverElimination}
{
}

// Measures of one tetrahedron ------------------------------------------------------------

double BrelmTetrahedralQualityOptimizer::calculateJacobian(const Tetrahedron& p) const
{
    return brelm_internal::tetJacobian(p);
}

double BrelmTetrahedralQualityOptimizer::calculateVolume(const Tetrahedron& p) const
{
    return std::fabs(brelm_internal::tetJacobian(p)) / 6.0;
}

double BrelmTetrahedralQualityOptimizer::calculateAspectRatio(const Tetrahedron& p) const
{
    return brelm_internal::tetAspectRatio(p);
}

// The ratio grows as the tetrahedron worsens: R / r is 3 for the regular one. A zero inradius
// returns the largest double instead of dividing by zero.
double BrelmTetrahedralQualityOptimizer::calculateCircumradiusRatio(const Tetrahedron& p) const
{
    const double inradius = calculateInradius(p);
    if (!(inradius > 0.0))
        return std::numeric_limits<double>::max();
    return calculateCircumradius(p) / inradius;
}

std::array<double, 6> BrelmTetrahedralQualityOptimizer::calculateDihedralAngles(const Tetrahedron& p) const
{
    std::array<double, 6> angles{};
    for (int e = 0; e < 6; ++e)
        angles[static_cast<size_t>(e)] = calculateDihedralAngle(p, e);
    return angles;
}

double BrelmTetrahedralQualityOptimizer::calculateTetrahedronQuality(const Tetrahedron& p,
                                                                     BrelmTetrahedralQualityMetric metric) const
{
    return brelm_internal::tetMetric(p, metric);
}

double BrelmTetrahedralQualityOptimizer::calculateEdgeLength(const BrelmPoint3D& a, const BrelmPoint3D& b) const
{
    return a.distanceTo(b);
}

double BrelmTetrahedralQualityOptimizer::calculateInradius(const Tetrahedron& p) const
{
    return brelm_internal::tetInradius(p);
}

BrelmPoint3D BrelmTetrahedralQualityOptimizer::calculateCircumcenter(const Tetrahedron& p) const
{
    return brelm_internal::tetCircumcenter(p);
}

double BrelmTetrahedralQualityOptimizer::calculateCircumradius(const Tetrahedron& p) const
{
    // Measured to corner 0. For coplanar corners the circumcentre is corner 0 itself, so the
    // result is 0.
    return calculateCircumcenter(p).distanceTo(p[0]);
}

double BrelmTetrahedralQualityOptimizer::calculateDihedralAngle(const Tetrahedron& p, std::int32_t edgeIndex) const
{
    return brelm_internal::tetDihedralAngle(p, edgeIndex);
}

// Cache and analysis ---------------------------------------------------------------------

void BrelmTetrahedralQualityOptimizer::buildCache(const BrelmMesh* mesh) const
{
    if (!mesh)
        return;
    const size_t nodeCount = mesh->getNodes().size();
    const size_t elementCount = mesh->getElements().size();
    // The cache is reused only for the same mesh pointer with the same node and element counts.
    // Moving nodes changes neither count, so every method that edits a mesh calls invalidateCache
    // afterwards.
    if (m_cacheValid && m_cachedMesh == mesh && m_cachedNodeCount == nodeCount && m_cachedElementCount == elementCount)
        return;
    m_tetrahedronCache.clear();
    m_tetrahedronCache.reserve(elementCount);
    for (const BrelmMeshElement* element : mesh->getElements()) {
        // Null entries, other element types and tetrahedra without exactly four nodes are skipped,
        // so cache positions do not line up with the mesh's element list.
        if (!element || element->getType() != TETRAHEDRON || element->getNodeCount() != 4)
            continue;
        TetrahedronInfo info;
        info.elementId = element->getId();
        for (int k = 0; k < 4; ++k) {
            const int id = element->getNodeIds()[static_cast<size_t>(k)];
            info.nodeIds[static_cast<size_t>(k)] = id;
            // A node id the mesh cannot resolve leaves that corner at its default-constructed
            // position.
            if (const BrelmMeshNode* node = mesh->getNode(id))
                info.vertices[static_cast<size_t>(k)] = node->getPosition();
        }
        info.quality = brelm_internal::tetCompositeQuality(info.vertices);
        // Tetrahedra whose composite quality is below 0.3 are flagged.
        info.needsImprovement = info.quality < 0.3;
        m_tetrahedronCache.push_back(info);
    }
    m_cacheValid = true;
    m_cachedMesh = mesh;
    m_cachedNodeCount = nodeCount;
    m_cachedElementCount = elementCount;
}

void BrelmTetrahedralQualityOptimizer::invalidateCache()
{
    m_cacheValid = false;
    m_cachedMesh = nullptr;
    m_tetrahedronCache.clear();
}

BrelmTetrahedralQualityOptimizer::MeshQualityStatistics
BrelmTetrahedralQualityOptimizer::analyzeMeshQuality(const BrelmMesh* mesh, double lowQualityThreshold) const
{
    MeshQualityStatistics stats;
    if (!mesh)
        return stats;
    buildCache(mesh);
    // A mesh with no cached tetrahedra returns default-constructed statistics, so the min and max
    // seeds below are never reported for it.
    if (m_tetrahedronCache.empty())
        return stats;
    // Seeded at the opposite ends of the composite range [0, 1], so the first tetrahedron sets
    // both.
    stats.minQuality = 1.0;
    stats.maxQuality = 0.0;
    std::vector<double> qualities;
    qualities.reserve(m_tetrahedronCache.size());
    double sum = 0.0;
    for (const TetrahedronInfo& info : m_tetrahedronCache) {
        const double q = brelm_internal::tetCompositeQuality(info.vertices);
        qualities.push_back(q);
        stats.minQuality = std::min(stats.minQuality, q);
        stats.maxQuality = std::max(stats.maxQuality, q);
        sum += q;
        // An element counts as low or high, never both. With a threshold of 0.3, qualities 0.2,
        // 0.5 and 0.8 give one low and one high, and 0.5 counts as neither.
        if (lowQualityThreshold > q)
            ++stats.lowQualityCount;
        else if (q > 0.7)
            ++stats.highQualityCount;
    }
    const double count = static_cast<double>(qualities.size());
    stats.averageQuality = sum / count;
    double squares = 0.0;
    for (double q : qualities)
        squares += (q - stats.averageQuality) * (q - stats.averageQuality);
    // Population deviation, dividing by the count: qualities 0.2 and 0.8 give a mean of 0.5 and a
    // deviation of 0.3.
    stats.standardDeviation = std::sqrt(squares / count);
    return stats;
}

std::vector<std::int32_t> BrelmTetrahedralQualityOptimizer::identifyLowQualityElements(const BrelmMesh* mesh,
                                                                                     double threshold) const
{
    std::vector<std::int32_t> ids;
    if (!mesh)
        return ids;
    buildCache(mesh);
    // Collects element ids, not cache positions. The test is strict, so a quality equal to the
    // threshold is not returned.
    for (const TetrahedronInfo& info : m_tetrahedronCache)
        if (brelm_internal::tetCompositeQuality(info.vertices) < threshold)
            ids.push_back(info.elementId);
    return ids;
}

// Names and output lines -----------------------------------------------------------------

std::string BrelmTetrahedralQualityOptimizer::getStrategyName(BrelmOptimizationStrategy strategy)
{
    // The switch matches the strategy constants through an int; any other value yields "Unknown
    // Strategy".
    switch (static_cast<int>(strategy)) {
    case LaplacianSmoothing: return "Laplacian Smoothing";
    case EdgeSwapping: return "Edge Swapping";
    case FaceSwapping: return "Face Swapping";
    case NodeInsertion: return "Node Insertion";
    case NodeRemoval: return "Node Removal";
    case SliverElimination: return "Sliver Elimination";
    case ComprehensiveOptimization: return "Comprehensive Optimization";
    default: return "Unknown Strategy";
    }
}

void BrelmTetrahedralQualityOptimizer::reportProgress(double fraction, const std::string& message) const
{
    std::ostringstream line;
    // The classic locale keeps "." as the decimal separator whatever the global locale is; a
    // fraction of 0.456 prints as "45.6%".
    line.imbue(std::locale::classic());
    line << "[Quality Optimizer] Progress: " << std::fixed << std::setprecision(1) << fraction * 100.0 << "% - "
         << message << '\n';
    // The line is formatted whole first, so it reaches std::cout in one insertion and is flushed
    // at once.
    std::cout << line.str() << std::flush;
}

void BrelmTetrahedralQualityOptimizer::logDebugInfo(const std::string& message) const
{
    std::cout << "[Quality Optimizer Debug] " << message << '\n' << std::flush;
}

// Free functions -------------------------------------------------------------------------

namespace BrelmTetrahedralQualityUtils {

BrelmTetrahedralOptimizationParameters getRecommendedParameters(std::int32_t elementCount, bool highQuality)
{
    using Optimizer = BrelmTetrahedralQualityOptimizer;
    BrelmTetrahedralOptimizationParameters parameters;
    // The high-quality preset tightens the angle and aspect limits, allows more iterations and
    // adds edge swapping and node insertion.
    if (highQuality) {
        parameters.minDihedralAngle = 10.0;
        parameters.maxAspectRatio = 3.0;
        parameters.maxIterations = 100;
        parameters.strategies = {Optimizer::LaplacianSmoothing, Optimizer::EdgeSwapping, Optimizer::SliverElimination,
                                 Optimizer::NodeInsertion};
    } else {
        parameters.minDihedralAngle = 5.0;
        parameters.maxAspectRatio = 10.0;
        parameters.maxIterations = 20;
        parameters.strategies = {Optimizer::LaplacianSmoothing, Optimizer::SliverElimination};
    }
    // Above 100000 elements, parallel processing on 8 threads is turned on and iterations are
    // capped at 30. With 200000 elements the high-quality preset ends at 30 iterations, while the
    // other preset keeps its 20.
    if (elementCount > 100000) {
        parameters.useParallelProcessing = true;
        parameters.threadCount = 8;
        parameters.maxIterations = std::min(parameters.maxIterations, 30);
    }
    return parameters;
}

double quickQualityCheck(const BrelmTetrahedralQualityOptimizer::Tetrahedron& p)
{
    // A fresh optimizer is built for each call; the quality measures do not touch its cache, so
    // its empty state does not matter.
    const BrelmTetrahedralQualityOptimizer optimizer;
    return optimizer.calculateTetrahedronQuality(p, BrelmTetrahedralQualityMetric::CompositeQuality);
}

std::string generateQualityReport(const BrelmTetrahedralQualityOptimizer::MeshQualityStatistics& statistics)
{
    std::ostringstream text;
    text.imbue(std::locale::classic());
    // Every floating-point figure prints with four decimals, whatever the stream's defaults.
    text << std::fixed << std::setprecision(4);
    text << "=== Mesh Quality Analysis Report ===\n";
    text << "Average Quality: " << statistics.averageQuality << '\n';
    text << "Quality Range: " << statistics.minQuality << " - " << statistics.maxQuality << '\n';
    text << "Standard Deviation: " << statistics.standardDeviation << '\n';
    text << "Low Quality Elements: " << statistics.lowQualityCount << '\n';
    text << "High Quality Elements: " << statistics.highQualityCount << '\n';
    return text.str();
}

} // namespace BrelmTetrahedralQualityUtils
