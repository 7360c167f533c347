// BrelmAdvancedQualityOptimizer: lifetime, capability handles and the element measures.
#include "BrelmAdvancedQualityOptimizer.h"

#include "BrelmAdvancedQualityMeasures.h"
#include "BrelmMesh.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>

// Out-of-class definitions of the class's static constants; the values equal the defaults written
// into BrelmQualityThresholds and BrelmAdvancedOptimizationParameters.
const double BrelmAdvancedQualityOptimizer::DEFAULT_OFFSET_TOLERANCE = 0.01;
const double BrelmAdvancedQualityOptimizer::DEFAULT_NORMAL_TOLERANCE = 0.95;
const double BrelmAdvancedQualityOptimizer::DEFAULT_CURVATURE_TOLERANCE = 0.1;
const int BrelmAdvancedQualityOptimizer::DEFAULT_MAX_ADAPTIVE_ITERATIONS = 10;
const int BrelmAdvancedQualityOptimizer::DEFAULT_MAX_SMOOTHING_ITERATIONS = 5;

namespace brelm_internal {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Unit normal of the plane through the first three points only, from the cross product of edges
// p0p1 and p0p2; later points are ignored, so a warped quadrilateral gets the normal of its first
// corner triangle.
BrelmVector3D unitNormalOf(const std::vector<BrelmPoint3D>& p)
{
    if (p.size() < 3)
        return BrelmVector3D();
    BrelmVector3D n = BrelmVector3D(p[0], p[1]).cross(BrelmVector3D(p[0], p[2]));
    n.normalizeInPlace();
    return n;
}

// det(a, b, c) / (|a| |b| |c|).
double cornerJacobian(const BrelmPoint3D& at, const BrelmPoint3D& x, const BrelmPoint3D& y, const BrelmPoint3D& z)
{
    const BrelmVector3D a(at, x), b(at, y), c(at, z);
    const double lengths = a.magnitude() * b.magnitude() * c.magnitude();
    // The negated test also sends a NaN product to 0, so a corner with a vanishing edge scores as
    // fully degenerate instead of dividing by almost nothing.
    if (!(lengths > 1e-36))
        return 0.0;
    // Example: three mutually perpendicular unit edges give 1; swapping two edges flips the sign,
    // so an inverted corner scores negative.
    return a.dot(b.cross(c)) / lengths;
}

// The smallest corner Jacobian over a corner table, scaled so the ideal element scores 1.
template <size_t Corners>
double smallestCorner(const std::vector<BrelmPoint3D>& p, const int (&table)[Corners][4], double ideal)
{
    // Starting at 1 keeps the result no higher than 1 even when a corner's ratio exceeds the
    // ideal.
    double smallest = 1.0;
    for (const auto& c : table)
        smallest = std::min(smallest, cornerJacobian(p[static_cast<size_t>(c[0])], p[static_cast<size_t>(c[1])],
                                                     p[static_cast<size_t>(c[2])], p[static_cast<size_t>(c[3])]) /
                                          ideal);
    return smallest;
}

// Clamps to [0, 1]; negative values from inverted corners become 0.
double capUnit(double v) { return std::max(0.0, std::min(1.0, v)); }

} // namespace

// Clears out, then appends the position of each node id the mesh resolves and skips the rest; true
// only when nothing was skipped, since a skipped id shifts later positions out of the element's
// node order.
bool advancedPositions(const BrelmMesh& mesh, const BrelmMeshElement& element, std::vector<BrelmPoint3D>& out)
{
    out.clear();
    for (int id : element.getNodeIds())
        if (const BrelmMeshNode* node = mesh.getNode(id))
            out.push_back(node->getPosition());
    return out.size() == element.getNodeIds().size();
}

double advancedAspectRatio(const std::vector<BrelmPoint3D>& p)
{
    if (p.size() < 3)
        return 0.0;
    // Edge p0p1 seeds both extremes and the loop covers the remaining edges, including the closing
    // one back to p0. Example: a 2 by 1 rectangle has edges 2, 1, 2, 1, giving 0.5.
    double shortest = p[0].distanceTo(p[1]);
    double longest = shortest;
    for (size_t k = 1; k < p.size(); ++k) {
        const double l = p[k].distanceTo(p[(k + 1) % p.size()]);
        shortest = std::min(shortest, l);
        longest = std::max(longest, l);
    }
    return longest < 1e-12 ? 0.0 : shortest / longest;
}

double advancedOrthogonality(const std::vector<BrelmPoint3D>& p)
{
    const size_t n = p.size();
    if (n < 3)
        return 0.0;
    std::vector<BrelmVector3D> edges;
    edges.reserve(n);
    for (size_t k = 0; k < n; ++k) {
        BrelmVector3D e(p[k], p[(k + 1) % n]);
        e.normalizeInPlace();
        edges.push_back(e);
    }
    double sum = 0.0;
    int pairs = 0;
    // Averages 1 - |cos| over every unordered pair of edges, not only adjacent ones; n of at least
    // 3 keeps pairs above 0. Example: a unit square has four perpendicular pairs scoring 1 and two
    // parallel pairs scoring 0, giving 4/6 ≈ 0.667.
    for (size_t a = 0; a < n; ++a)
        for (size_t b = a + 1; b < n; ++b) {
            sum += 1.0 - std::fabs(edges[a].dot(edges[b]));
            ++pairs;
        }
    return sum / pairs;
}

double advancedSkewness(const std::vector<BrelmPoint3D>& p)
{
    const size_t n = p.size();
    // Skewness is worst at 1, so too few points report the worst value.
    if (n < 3)
        return 1.0;
    // The interior angle of the regular n-gon: 60 degrees for a triangle, 90 for a quadrilateral.
    const double ideal = (static_cast<double>(n) - 2.0) * (kTwoPi / 2.0) / static_cast<double>(n);
    double worst = 0.0;
    // The largest relative deviation of any corner angle from the ideal wins. Example: a right
    // isosceles triangle has 90, 45 and 45 degrees against 60, giving 30/60 = 0.5.
    for (size_t k = 0; k < n; ++k) {
        BrelmVector3D toPrevious(p[k], p[(k + n - 1) % n]);
        BrelmVector3D toNext(p[k], p[(k + 1) % n]);
        toPrevious.normalizeInPlace();
        toNext.normalizeInPlace();
        // Rounding can push the dot product just outside [-1, 1], where acos would return NaN.
        const double angle = std::acos(std::max(-1.0, std::min(1.0, toPrevious.dot(toNext))));
        worst = std::max(worst, std::fabs(angle - ideal) / ideal);
    }
    return worst;
}

double scaledJacobian(const BrelmMeshElement& element, bool resolved, const std::vector<BrelmPoint3D>& p)
{
    const size_t ids = element.getNodeIds().size();
    // Incomplete positions give 0 before p is indexed, since p may then be shorter than the id
    // list.
    if (!resolved)
        return 0.0;
    // The node count, not the declared type, selects the triangle formula, so any three-node
    // element is measured as a triangle.
    if (ids == 3) {
        const BrelmVector3D e1(p[0], p[1]), e2(p[0], p[2]), e3(p[1], p[2]);
        const double area = e1.cross(e2).magnitude() / 2.0;
        const double perimeter = e1.magnitude() + e2.magnitude() + e3.magnitude();
        if (perimeter < 1e-12)
            return 0.0;
        // 12 sqrt(3) A / P^2: 1 for the equilateral triangle.
        return capUnit(12.0 * std::sqrt(3.0) * area / (perimeter * perimeter));
    }
    // Each row lists a corner node followed by the three nodes it is measured against; the order
    // of the three sets the sign of that corner's triple product.
    static const int tetCorners[4][4] = {{0, 1, 2, 3}, {1, 0, 3, 2}, {2, 3, 0, 1}, {3, 2, 1, 0}};
    static const int hexCorners[8][4] = {{0, 1, 3, 4}, {1, 2, 0, 5}, {2, 3, 1, 6}, {3, 0, 2, 7},
                                         {4, 7, 5, 0}, {5, 4, 6, 1}, {6, 5, 7, 2}, {7, 6, 4, 3}};
    static const int prismCorners[6][4] = {{0, 1, 2, 3}, {1, 2, 0, 4}, {2, 0, 1, 5},
                                           {3, 5, 4, 0}, {4, 3, 5, 1}, {5, 4, 3, 2}};
    static const int pyramidCorners[4][4] = {{0, 1, 3, 4}, {1, 2, 0, 4}, {2, 3, 1, 4}, {3, 0, 2, 4}};
    switch (element.getType()) {
    case QUADRILATERAL: {
        if (ids != 4)
            return 0.0;
        // Summing p_k × p_(k+1) around the closed loop gives a normal that follows the winding
        // even when the four nodes are slightly out of plane.
        BrelmVector3D normal;
        for (size_t k = 0; k < 4; ++k) {
            const BrelmPoint3D& a = p[k];
            const BrelmPoint3D& b = p[(k + 1) % 4];
            normal = normal + BrelmVector3D(a.getX(), a.getY(), a.getZ()).cross(BrelmVector3D(b.getX(), b.getY(), b.getZ()));
        }
        normal.normalizeInPlace();
        double smallest = 1.0;
        // Each corner's edge cross product over the edge lengths, projected on that normal, is the
        // sine of the corner angle, negative where the corner folds against the winding. Example:
        // a unit square scores 1; a rhombus with 60-degree corners scores about 0.866.
        for (size_t k = 0; k < 4; ++k) {
            const BrelmVector3D toNext(p[k], p[(k + 1) % 4]);
            const BrelmVector3D toPrevious(p[k], p[(k + 3) % 4]);
            const double lengths = toNext.magnitude() * toPrevious.magnitude();
            smallest = std::min(smallest, lengths > 1e-24 ? toNext.cross(toPrevious).dot(normal) / lengths : 0.0);
        }
        return capUnit(smallest);
    }
    case TETRAHEDRON:
        // The id-count checks keep the corner tables inside p; the divisors are the corner ratios
        // of the regular shapes: 1/√2 for tetrahedron and pyramid base corners, 1 for the cube,
        // √3/2 for the right prism.
        return ids == 4 ? capUnit(smallestCorner(p, tetCorners, 1.0 / std::sqrt(2.0))) : 0.0;
    case HEXAHEDRON:
        return ids == 8 ? capUnit(smallestCorner(p, hexCorners, 1.0)) : 0.0;
    case PRISM:
        return ids == 6 ? capUnit(smallestCorner(p, prismCorners, std::sqrt(3.0) / 2.0)) : 0.0;
    case PYRAMID:
        return ids == 5 ? capUnit(smallestCorner(p, pyramidCorners, 1.0 / std::sqrt(2.0))) : 0.0;
    default:
        return 0.0;
    }
}

void curvatureEstimate(const std::vector<BrelmPoint3D>& p, double& k1, double& k2)
{
    k1 = k2 = 0.0;
    if (p.size() < 3)
        return;
    // Only the first corner triangle is used: k1 = 2A/h² with h the mean of its two edges from p0,
    // and k2 is half k1. Example: unit legs at a right angle give A = 0.5, h = 1, so k1 = 1 and k2
    // = 0.5.
    const BrelmVector3D e1(p[0], p[1]), e2(p[0], p[2]);
    const double area = e1.cross(e2).magnitude() / 2.0;
    const double h = (e1.magnitude() + e2.magnitude()) / 2.0;
    if (area > 1e-12 && h > 1e-12) {
        k1 = 2.0 * area / (h * h);
        k2 = k1 / 2.0;
    }
}

double normalValue(const BrelmMesh& mesh, const BrelmMeshElement& element, const std::vector<BrelmPoint3D>& p)
{
    if (p.size() < 3)
        return 1.0;
    const BrelmVector3D own = unitNormalOf(p);
    // The elements sharing a node with this one, itself included, each once.
    std::vector<int> around;
    for (int nodeId : element.getNodeIds()) {
        const std::vector<int> ids = mesh.getNodeElements(nodeId);
        around.insert(around.end(), ids.begin(), ids.end());
    }
    // Adding the own id makes the element's normal contribute even if none of its nodes lists it.
    around.push_back(element.getId());
    std::sort(around.begin(), around.end());
    around.erase(std::unique(around.begin(), around.end()), around.end());
    BrelmVector3D sum;
    std::vector<BrelmPoint3D> q;
    for (int id : around) {
        const BrelmMeshElement* other = mesh.getElement(id);
        if (!other)
            continue;
        // q is refilled for each neighbour with whichever of its nodes resolve; unitNormalOf uses
        // only the first three.
        advancedPositions(mesh, *other, q);
        sum = sum + unitNormalOf(q);
    }
    sum.normalizeInPlace();
    // The cosine between the element's normal and the averaged neighbourhood normal, floored to 0
    // where the element faces away. Example: a flat patch with consistent winding gives 1.
    return std::max(0.0, own.dot(sum));
}

double offsetError(const std::vector<BrelmPoint3D>& p)
{
    if (p.size() < 3)
        return 0.0;
    const BrelmVector3D normal = unitNormalOf(p);
    // The centroid of the first three nodes lies in the plane unitNormalOf measures from.
    const BrelmPoint3D c((p[0].getX() + p[1].getX() + p[2].getX()) / 3.0, (p[0].getY() + p[1].getY() + p[2].getY()) / 3.0,
                         (p[0].getZ() + p[1].getZ() + p[2].getZ()) / 3.0);
    double largest = 0.0;
    // The first three nodes lie in that plane, so a triangle gives 0 and only further nodes add
    // error. Example: a unit square with one corner lifted by 0.1 gives 0.1.
    for (const BrelmPoint3D& q : p)
        largest = std::max(largest, std::fabs(BrelmVector3D(c, q).dot(normal)));
    return largest;
}

} // namespace brelm_internal

using namespace brelm_internal;

// Lifetime ----------------------------------------------------------------------------------

BrelmAdvancedQualityOptimizer::BrelmAdvancedQualityOptimizer() = default;

BrelmAdvancedQualityOptimizer::~BrelmAdvancedQualityOptimizer() { shutdown(); }

bool BrelmAdvancedQualityOptimizer::initialize()
{
    // Repeated calls after success do nothing and report true.
    if (m_initialized)
        return true;
    try {
        // A failure in either required capability returns false before the operation record is
        // created and leaves m_initialized false.
        if (!initializeSMeshIntegration()) {
            std::cerr << "Failed to initialize SMesh integration\n";
            return false;
        }
        if (!initializeCurvatureAnalysis()) {
            std::cerr << "Failed to initialize curvature analysis\n";
            return false;
        }
        m_currentOperation = std::make_unique<OperationRecord>();
        // The GPU handle is optional and m_gpuEnabled is left as it was; only setGPUAcceleration
        // changes that flag.
        if (!initializeGPUOptimization())
            std::cout << "GPU optimization not available, using CPU mode\n";
        m_initialized = true;
        return true;
    } catch (const std::exception& e) {
        std::cerr << "Exception during advanced quality optimizer initialization: " << e.what() << '\n';
        return false;
    }
}

void BrelmAdvancedQualityOptimizer::shutdown()
{
    // Returns at once unless initialize succeeded, so the destructor may call it on an optimiser
    // that was never initialised.
    if (!m_initialized)
        return;
    cleanupSMeshIntegration();
    cleanupCurvatureAnalysis();
    cleanupGPUOptimization();
    m_currentOperation.reset();
    m_initialized = false;
}

// Each capability is an empty Handle whose presence alone switches its measures on, so these
// report true unless allocation throws.
bool BrelmAdvancedQualityOptimizer::initializeSMeshIntegration()
{
    m_smeshIntegration = std::make_unique<Handle>();
    return true;
}

bool BrelmAdvancedQualityOptimizer::initializeCurvatureAnalysis()
{
    m_curvatureAnalysis = std::make_unique<Handle>();
    return true;
}

bool BrelmAdvancedQualityOptimizer::initializeGPUOptimization()
{
    m_gpuOptimization = std::make_unique<Handle>();
    return true;
}

void BrelmAdvancedQualityOptimizer::cleanupSMeshIntegration() { m_smeshIntegration.reset(); }
void BrelmAdvancedQualityOptimizer::cleanupCurvatureAnalysis() { m_curvatureAnalysis.reset(); }
void BrelmAdvancedQualityOptimizer::cleanupGPUOptimization() { m_gpuOptimization.reset(); }

void BrelmAdvancedQualityOptimizer::setGPUAcceleration(bool enable)
{
    // Enabling creates a fresh GPU handle, replacing one made by initialize; disabling releases
    // it. A request matching the current flag changes nothing.
    if (enable && !m_gpuEnabled) {
        if (initializeGPUOptimization())
            m_gpuEnabled = true;
    } else if (!enable && m_gpuEnabled) {
        cleanupGPUOptimization();
        m_gpuEnabled = false;
    }
}

bool BrelmAdvancedQualityOptimizer::isQualityAcceptable(double quality, const BrelmQualityThresholds& thresholds)
{
    // Inclusive: with the default 0.5 a quality of exactly 0.5 is acceptable.
    return quality >= thresholds.acceptableThreshold;
}

// Element measures by id ------------------------------------------------------------------

namespace {

// The element with the id and its resolved positions; null for a null mesh or no element.
const BrelmMeshElement* withPositions(const BrelmMesh* mesh, std::int32_t id, std::vector<BrelmPoint3D>& p,
                                      bool* resolved = nullptr)
{
    // p is cleared so a missing element leaves it empty; resolved is written only when the element
    // exists, so callers preset it.
    p.clear();
    const BrelmMeshElement* element = mesh ? mesh->getElement(id) : nullptr;
    if (element) {
        const bool all = advancedPositions(*mesh, *element, p);
        if (resolved)
            *resolved = all;
    }
    return element;
}

} // namespace

double BrelmAdvancedQualityOptimizer::calculateAdvancedAspectRatio(const BrelmMesh* mesh, std::int32_t id) const
{
    std::vector<BrelmPoint3D> p;
    return withPositions(mesh, id, p) ? advancedAspectRatio(p) : 0.0;
}

double BrelmAdvancedQualityOptimizer::calculateAdvancedOrthogonality(const BrelmMesh* mesh, std::int32_t id) const
{
    std::vector<BrelmPoint3D> p;
    return withPositions(mesh, id, p) ? advancedOrthogonality(p) : 0.0;
}

double BrelmAdvancedQualityOptimizer::calculateAdvancedSkewness(const BrelmMesh* mesh, std::int32_t id) const
{
    std::vector<BrelmPoint3D> p;
    return withPositions(mesh, id, p) ? advancedSkewness(p) : 1.0;
}

double BrelmAdvancedQualityOptimizer::calculateScaledJacobian(const BrelmMesh* mesh, std::int32_t id) const
{
    std::vector<BrelmPoint3D> p;
    bool resolved = false;
    const BrelmMeshElement* element = withPositions(mesh, id, p, &resolved);
    return element ? scaledJacobian(*element, resolved, p) : 0.0;
}

double BrelmAdvancedQualityOptimizer::calculateCurvatureTensor(const BrelmMesh* mesh, std::int32_t id) const
{
    // An unknown id leaves p empty, so both curvatures are 0 and the result is 1.
    if (!m_curvatureAnalysis || !mesh)
        return 0.0;
    std::vector<BrelmPoint3D> p;
    withPositions(mesh, id, p);
    double k1 = 0.0, k2 = 0.0;
    curvatureEstimate(p, k1, k2);
    // Maps the larger curvature magnitude into (0, 1], flat giving 1. Example: k1 = 1 with the
    // default tolerance 0.1 gives 1 / 1.1 ≈ 0.909.
    return 1.0 / (std::max(std::fabs(k1), std::fabs(k2)) * m_qualityThresholds.curvatureTolerance + 1.0);
}

double BrelmAdvancedQualityOptimizer::calculateNormalError(const BrelmMesh* mesh, std::int32_t id) const
{
    // A null mesh or missing handle gives 0, whereas an unknown element gives 1.
    if (!m_smeshIntegration || !mesh)
        return 0.0;
    std::vector<BrelmPoint3D> p;
    const BrelmMeshElement* element = withPositions(mesh, id, p);
    return element ? normalValue(*mesh, *element, p) : 1.0;
}

double BrelmAdvancedQualityOptimizer::calculateOffsetError(const BrelmMesh* mesh, std::int32_t id) const
{
    // Here 0 means no measured distance, whichever of handle, mesh or element is missing.
    if (!m_smeshIntegration || !mesh)
        return 0.0;
    std::vector<BrelmPoint3D> p;
    return withPositions(mesh, id, p) ? offsetError(p) : 0.0;
}

// Names -------------------------------------------------------------------------------------

std::string BrelmAdvancedQualityOptimizer::qualityAnalysisMethodToString(BrelmQualityAnalysisMethod method)
{
    switch (method) {
    case BrelmQualityAnalysisMethod::OffsetError: return "Offset Error (SMesh)";
    case BrelmQualityAnalysisMethod::NormalError: return "Normal Error (SMesh)";
    case BrelmQualityAnalysisMethod::CurvatureTensor: return "Curvature Tensor (SMesh)";
    case BrelmQualityAnalysisMethod::JacobianDeterminant: return "Jacobian Determinant";
    case BrelmQualityAnalysisMethod::ScaledJacobian: return "Scaled Jacobian";
    case BrelmQualityAnalysisMethod::AdvancedAspectRatio: return "Advanced Aspect Ratio";
    case BrelmQualityAnalysisMethod::EdgeLengthRatio: return "Edge Length Ratio";
    case BrelmQualityAnalysisMethod::CompositeQuality: return "Composite Quality";
    default: return "Unknown";
    }
}

std::string BrelmAdvancedQualityOptimizer::optimizationTechniqueToString(BrelmOptimizationTechnique technique)
{
    switch (technique) {
    case BrelmOptimizationTechnique::AdaptiveRemeshing: return "Adaptive Remeshing (SMesh)";
    case BrelmOptimizationTechnique::LaplacianSmoothing: return "Laplacian Smoothing";
    case BrelmOptimizationTechnique::CVTSmoothing: return "CVT Smoothing";
    case BrelmOptimizationTechnique::AnisotropicSmoothing: return "Anisotropic Smoothing";
    case BrelmOptimizationTechnique::EdgeSwapping: return "Edge Swapping";
    case BrelmOptimizationTechnique::NodeInsertion: return "Node Insertion";
    case BrelmOptimizationTechnique::NodeRemoval: return "Node Removal";
    case BrelmOptimizationTechnique::ElementSubdivision: return "Element Subdivision";
    case BrelmOptimizationTechnique::SurfaceProjection: return "Surface Projection";
    case BrelmOptimizationTechnique::HybridOptimization: return "Hybrid Optimization";
    default: return "Unknown";
    }
}
