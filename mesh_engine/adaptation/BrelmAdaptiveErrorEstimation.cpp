// Error indicators of the refiner. Each is computed from the mesh alone: node positions,
// element volumes and the quality the mesh core reports. Only tetrahedra get a computed value.

#include "BrelmAdaptiveMeshRefinement.h"

#include "BrelmAdaptiveElementAccess.h"
#include "BrelmMesh.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <limits>

using namespace brelm_adaptation;

namespace {

double elementQuality(const BrelmMeshElement* e) { return e->getQuality(static_cast<BrelmMeshQualityMetric>(0)); }

// Sum of the positions of the nodes that resolve.
BrelmVector3D resolvedPositionSum(const BrelmMesh* mesh, const BrelmMeshElement* e)
{
    // Unresolved node ids are skipped, but callers still divide by the full node count or by four.
    BrelmVector3D sum;
    for (int id : e->getNodeIds())
        if (const BrelmMeshNode* n = mesh->getNode(id))
            sum = sum + toVector(n->getPosition());
    return sum;
}

// Edge sum over six times the volume: zero for a flat tetrahedron.
BrelmVector3D tetGradient(const BrelmMesh* mesh, const BrelmMeshElement* e)
{
    // Example: corners at the origin and the three unit points give volume 1/6, edge sum (1, 1, 1)
    // and gradient (2, 2, 2).
    const TetCorners c = tetCorners(mesh, e);
    const BrelmVector3D e1(c.p[0], c.p[1]), e2(c.p[0], c.p[2]), e3(c.p[0], c.p[3]);
    const double vg = std::fabs(e1.dot(e2.cross(e3))) / 6.0;
    if (vg <= 1e-12)
        return BrelmVector3D();
    const double d = 3.0 * vg;
    const BrelmVector3D s = e1 + e2 + e3;
    return BrelmVector3D(s.x() / d, s.y() / d, s.z() / d);
}

// The indicators' common screen: 0 for anything but a valid tetrahedron, 1 for a flat one,
// otherwise -1 with the element.
double screenTetrahedron(const BrelmMesh* mesh, int index, const BrelmMeshElement*& e)
{
    // Callers return any non-negative result as the indicator: 0 for a rejected element, 1 for a
    // volume of at most 1e-12. A result of -1 means e was set and computing continues.
    e = validTetrahedron(mesh, index);
    if (!e)
        return 0.0;
    return tetVolume(tetCorners(mesh, e)) <= 1e-12 ? 1.0 : -1.0;
}

} // namespace

// The point is ignored: 0.1 for any mesh, 1.0 for none.
double BrelmAdaptiveMeshRefinement::estimateOptimalElementSize(const BrelmMesh* mesh, const BrelmPoint3D&)
{
    return mesh ? 0.1 : 1.0;
}

// Mean of the six edge lengths. The unit corner tetrahedron has three edges of 1 and three of √2,
// giving about 1.207.
double BrelmAdaptiveMeshRefinement::calculateElementSize(const BrelmMesh* mesh, int elementIndex) const
{
    const BrelmMeshElement* e = validTetrahedron(mesh, elementIndex);
    if (!e)
        return 1.0;
    const TetCorners c = tetCorners(mesh, e);
    double sum = 0.0;
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
            sum += c.p[a].distanceTo(c.p[b]);
    return sum / 6.0;
}

// The value is the quality the mesh reports, with 1.0 for a missing or non-tetrahedral element.
double BrelmAdaptiveMeshRefinement::calculateElementAspectRatio(const BrelmMesh* mesh, int elementIndex) const
{
    const BrelmMeshElement* e = elementAt(mesh, elementIndex);
    if (!e || e->getType() != TETRAHEDRON)
        return 1.0;
    return elementQuality(e);
}

BrelmVector3D BrelmAdaptiveMeshRefinement::computeElementGradient(const BrelmMesh* mesh, int elementIndex) const
{
    const BrelmMeshElement* e = validTetrahedron(mesh, elementIndex);
    return e ? tetGradient(mesh, e) : BrelmVector3D();
}

// One tenth of the mean position of the nodes that resolve, for any element type. The unit corner
// tetrahedron gives (0.025, 0.025, 0.025).
BrelmVector3D BrelmAdaptiveMeshRefinement::computeRecoveredGradient(const BrelmMesh* mesh, int elementIndex) const
{
    const BrelmMeshElement* e = elementAt(mesh, elementIndex);
    if (!e)
        return BrelmVector3D();
    BrelmVector3D sum;
    int count = 0;
    for (int id : e->getNodeIds()) {
        if (const BrelmMeshNode* n = mesh->getNode(id)) {
            sum = sum + toVector(n->getPosition()) * 0.1;
            ++count;
        }
    }
    if (count == 0)
        return BrelmVector3D();
    return sum * (1.0 / count);
}

// Volume-weighted mean of the adjacent tetrahedra's gradients, scaled by 0.8. The adjacency must
// be built first, as estimateError does for the Zienkiewicz–Zhu estimator. With only the unit
// corner tetrahedron adjacent the result is (1.6, 1.6, 1.6).
BrelmVector3D BrelmAdaptiveMeshRefinement::computeNodalRecoveredGradient(const BrelmMesh* mesh, int nodeId) const
{
    if (!mesh)
        return BrelmVector3D();
    const BrelmMeshNode* node = mesh->getNode(nodeId);
    if (!node)
        return BrelmVector3D();
    const std::vector<BrelmMeshElement*> adjacent = node->getAdjacentElements();
    if (adjacent.empty())
        return BrelmVector3D();
    BrelmVector3D weighted;
    double weightSum = 0.0;
    for (const BrelmMeshElement* adj : adjacent) {
        if (!adj || adj->getType() != TETRAHEDRON)
            continue;
        const bool four = adj->getNodeIds().size() == 4;
        const BrelmVector3D ge = four ? tetGradient(mesh, adj) : BrelmVector3D();
        // A tetrahedron without four nodes adds a zero gradient with the floor weight 1e-12.
        const double w = std::max(four ? tetVolume(tetCorners(mesh, adj)) : 0.0, 1e-12);
        weighted = weighted + ge * w;
        weightSum += w;
    }
    BrelmVector3D result;
    if (weightSum > 1e-12)
        result = weighted * (1.0 / weightSum);
    return result * 0.8;
}

// A missing or non-tetrahedral element gives 0, and a flat one or one without four nodes gives 1.
// Otherwise a = h²·|centroid|, combined in quadrature with (1 − q)·h when q is below 0.5, and
// capped at 1. The unit corner tetrahedron with q ≥ 0.5 gives about 1.457 · 0.433 ≈ 0.63.
double BrelmAdaptiveMeshRefinement::calculateResidualBasedError(const BrelmMesh* mesh, int elementIndex) const
{
    const BrelmMeshElement* e = elementAt(mesh, elementIndex);
    if (!e || e->getType() != TETRAHEDRON)
        return 0.0;
    const double v = e->getNodeIds().size() == 4 ? tetVolume(tetCorners(mesh, e)) : 0.0;
    if (v <= 1e-12)
        return 1.0;
    const double q = elementQuality(e);
    const double h = calculateElementSize(mesh, elementIndex);
    const BrelmVector3D c = resolvedPositionSum(mesh, e) * (1.0 / static_cast<double>(e->getNodeIds().size()));
    const double a = h * h * c.magnitude();
    const double value = q < 0.5 ? std::sqrt(a * a + ((1.0 - q) * h) * ((1.0 - q) * h)) : a;
    return std::min(value, 1.0);
}

// Gap between the element gradient and the scaled centroid, times h. Unit corner tetrahedron: the
// gap is about 3.42, times 1.207 is 4.13, and over |g| + 1 ≈ 4.46 gives about 0.93.
double BrelmAdaptiveMeshRefinement::calculateGradientRecoveryError(const BrelmMesh* mesh, int elementIndex) const
{
    const BrelmMeshElement* e = nullptr;
    if (const double fixed = screenTetrahedron(mesh, elementIndex, e); fixed >= 0.0)
        return fixed;
    const BrelmVector3D g = computeElementGradient(mesh, elementIndex);
    const BrelmVector3D d = g - computeRecoveredGradient(mesh, elementIndex);
    const double h = calculateElementSize(mesh, elementIndex);
    return std::min(d.magnitude() * h / (g.magnitude() + 1.0), 1.0);
}

// Nonzero only when q is below 0.8. The deficit (1 − q)·|g| is scaled by 0.1·h² and grown by a
// tenth per unit of aspect value above 5. It is then divided by |g| + 1 and clamped.
double BrelmAdaptiveMeshRefinement::calculateHierarchicalError(const BrelmMesh* mesh, int elementIndex) const
{
    const BrelmMeshElement* e = nullptr;
    if (const double fixed = screenTetrahedron(mesh, elementIndex, e); fixed >= 0.0)
        return fixed;
    const double q = elementQuality(e);
    const double h = calculateElementSize(mesh, elementIndex);
    const double gm = computeElementGradient(mesh, elementIndex).magnitude();
    const double a = calculateElementAspectRatio(mesh, elementIndex);
    const double deficit = q < 0.8 ? (1.0 - q) * gm : 0.0;
    const double f = a > 5.0 ? 1.0 + 0.1 * (a - 5.0) : 1.0;
    return std::clamp(0.1 * h * h * deficit * f / (gm + 1.0), 0.0, 1.0);
}

// The residual error is weighted by w = 1/(|quarter of the position sum| + 1), which is 1 at the
// origin and falls with distance. It is also weighted by 2 − q when q is below 0.5. The term
// 0.1·|g|·h·w is added and the sum divided by |g| + 1 + w.
double BrelmAdaptiveMeshRefinement::calculateDualWeightedError(const BrelmMesh* mesh, int elementIndex) const
{
    const BrelmMeshElement* e = nullptr;
    if (const double fixed = screenTetrahedron(mesh, elementIndex, e); fixed >= 0.0)
        return fixed;
    const double q = elementQuality(e);
    const double r = calculateResidualBasedError(mesh, elementIndex);
    const double w = 1.0 / ((resolvedPositionSum(mesh, e) * 0.25).magnitude() + 1.0);
    const double m = q < 0.5 ? 2.0 - q : 1.0;
    const double gm = computeElementGradient(mesh, elementIndex).magnitude();
    const double h = calculateElementSize(mesh, elementIndex);
    return std::clamp((w * r * m + 0.1 * gm * h * w) / (gm + 1.0 + w), 0.0, 1.0);
}

double BrelmAdaptiveMeshRefinement::calculateZZError(const BrelmMesh* mesh, int elementIndex) const
{
    const BrelmMeshElement* e = nullptr;
    if (const double fixed = screenTetrahedron(mesh, elementIndex, e); fixed >= 0.0)
        return fixed;
    // A quarter of the summed nodal recovered gradients, which is their mean over four nodes.
    BrelmVector3D recovered;
    for (int id : e->getNodeIds())
        recovered = recovered + computeNodalRecoveredGradient(mesh, id);
    recovered = recovered * 0.25;
    const BrelmVector3D g = computeElementGradient(mesh, elementIndex);
    const double h = calculateElementSize(mesh, elementIndex);
    // The gap over |g| (floored at 1e-12), times h. A quality below 0.5 divides the value by q
    // before the clamp.
    double value = (g - recovered).magnitude() * h / std::max(g.magnitude(), 1e-12);
    const double q = elementQuality(e);
    if (q < 0.5)
        value /= q;
    return std::clamp(value, 0.0, 1.0);
}

// Mesh and element are ignored: std::rand scaled by 0.02/32767, so the value follows the
// generator's state.
double BrelmAdaptiveMeshRefinement::calculateGoalOrientedError(const BrelmMesh*, int) const
{
    return std::rand() / 32767.0 * 0.02;
}

BrelmErrorEstimationResult BrelmAdaptiveMeshRefinement::estimateError(const BrelmMesh* mesh,
                                                                      const BrelmAdaptiveRefinementParameters& params)
{
    BrelmErrorEstimationResult result;
    if (!mesh || !m_initialized) {
        result.success = false;
        result.errorMessage = "Invalid mesh or system not initialized";
        return result;
    }
    try {
        const auto start = std::chrono::steady_clock::now();
        const int n = mesh->getElementCount();
        result.elementErrors.assign(static_cast<size_t>(n), 0.0);
        result.elementMarks.assign(static_cast<size_t>(n), 0);
        // The nodal recovery reads each node's adjacent elements.
        if (params.errorEstimator == ZIENKIEWICZ_ZHU)
            mesh->buildConnectivity();
        double sumSquares = 0.0, sum = 0.0;
        double maxError = 0.0, minError = std::numeric_limits<double>::max();
        for (int i = 0; i < n; ++i) {
            double e;
            // Any estimator value outside the listed cases falls to gradient recovery.
            switch (static_cast<int>(params.errorEstimator)) {
            case RESIDUAL_BASED: e = calculateResidualBasedError(mesh, i); break;
            case HIERARCHICAL_BASIS: e = calculateHierarchicalError(mesh, i); break;
            case DUAL_WEIGHTED: e = calculateDualWeightedError(mesh, i); break;
            case ZIENKIEWICZ_ZHU: e = calculateZZError(mesh, i); break;
            case GOAL_ORIENTED: e = calculateGoalOrientedError(mesh, i); break;
            default: e = calculateGradientRecoveryError(mesh, i); break;
            }
            result.elementErrors[static_cast<size_t>(i)] = e;
            sumSquares += e * e;
            sum += e;
            maxError = std::max(maxError, e);
            minError = std::min(minError, e);
            // Example: errors 0.2, 0.05 and 0.001 with tolerance 0.1 and coarsening threshold 0.01
            // mark 1, 0 and -1. They give a global error of about 0.206.
            if (e > params.errorTolerance) {
                result.elementMarks[static_cast<size_t>(i)] = 1;
                ++result.elementsToRefine;
            } else if (e < params.coarseningThreshold) {
                result.elementMarks[static_cast<size_t>(i)] = -1;
                ++result.elementsToCoarsen;
            }
        }
        // The global error is the Euclidean norm of the element errors. With no elements, minError
        // stays at the largest double.
        result.globalError = std::sqrt(sumSquares);
        result.meanError = n > 0 ? sum / n : 0.0;
        result.maxError = maxError;
        result.minError = minError;
        // Only reports the two flags together; the loop above runs the same either way.
        result.gpuAccelerationUsed = params.enableGPU && m_gpuAccelerationEnabled;
        const auto ns =
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
        // Integer division of the nanosecond count, so the time is in whole milliseconds.
        result.estimationTime = static_cast<double>(ns / 1000000);
        result.success = true;
    } catch (const std::exception& ex) {
        result.success = false;
        result.errorMessage = std::string("Exception during error estimation: ") + ex.what();
    }
    return result;
}
