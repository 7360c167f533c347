// The mesh-motion methods that carry the interior along after the boundary step: spring
// analogy, Laplacian diffusion, radial-basis interpolation, the ALE update and the local
// remeshing check.

#include "BrelmDynamicMeshEngine.h"

#include "BrelmMesh.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

std::vector<char> BrelmDynamicMeshEngine::heldNodes() const
{
    // One flag per position slot. A node is set when it lies on a boundary that has a motion,
    // whether or not that motion yields a displacement.
    std::vector<char> held(m_currentPositions.size(), 0);
    if (!m_mesh)
        return held;
    for (const BrelmBoundaryMotion& m : m_motions)
        for (int id : m_mesh->getBoundaryNodes(m.boundaryId)) {
            const int at = positionOf(id);
            if (at >= 0)
                held[static_cast<size_t>(at)] = 1;
        }
    return held;
}

void BrelmDynamicMeshEngine::buildSpringSystem()
{
    m_springs.clear();
    if (!m_mesh)
        return;
    // One spring per pair of corners in each cell, not only edges: a tetrahedron gives 6, a
    // hexahedron 28. A pair shared by several cells gets one spring per cell, so its stiffness
    // adds up.
    for (const BrelmMeshElement* e : m_mesh->getElements()) {
        if (!e)
            continue;
        const std::vector<int>& ids = e->getNodeIds();
        for (size_t i = 0; i < ids.size(); ++i)
            for (size_t j = i + 1; j < ids.size(); ++j) {
                const int a = positionOf(ids[i]), b = positionOf(ids[j]);
                if (a < 0 || b < 0)
                    continue;
                // Rest lengths come from initial positions, so smoothing pulls the interior back
                // toward its initial shape.
                const double rest =
                    m_initialPositions[static_cast<size_t>(a)].distanceTo(m_initialPositions[static_cast<size_t>(b)]);
                double k = m_config.springStiffness;
                // Length weighting makes short springs stiffer: stiffness 1 with rest length 0.5
                // gives 2. A zero rest length keeps the base stiffness.
                if (m_config.lengthWeightedStiffness && rest > 0.0)
                    k /= rest;
                m_springs.push_back({ids[i], ids[j], rest, k});
            }
    }
}

bool BrelmDynamicMeshEngine::applySpringSmoothing()
{
    if (!m_mesh) {
        fail("No mesh initialized");
        return false;
    }
    if (m_springs.empty())
        buildSpringSystem();
    std::vector<BrelmVector3D> force(m_currentPositions.size());
    for (const Spring& s : m_springs) {
        const int a = positionOf(s.first), b = positionOf(s.second);
        if (a < 0 || b < 0)
            continue;
        const BrelmVector3D d(m_currentPositions[static_cast<size_t>(a)], m_currentPositions[static_cast<size_t>(b)]);
        const double length = d.magnitude();
        // Coincident ends have no direction and exert no force.
        if (length <= 1e-12)
            continue;
        // d runs from a to b, so a stretched spring pulls a toward b and b toward a, with a force
        // of stiffness times stretch.
        const BrelmVector3D f = d * ((length - s.restLength) * s.stiffness / length);
        force[static_cast<size_t>(a)] = force[static_cast<size_t>(a)] + f;
        force[static_cast<size_t>(b)] = force[static_cast<size_t>(b)] - f;
    }
    const std::vector<char> held = heldNodes();
    const double dt = m_config.timeStep;
    for (size_t i = 0; i < m_currentPositions.size(); ++i) {
        // Boundary nodes keep the positions the boundary step gave them.
        if (held[i])
            continue;
        BrelmVector3D& v = m_velocities[i];
        // Explicit damped step with unit mass: v += (F - c v) dt, then the position moves by v dt.
        v = v + (force[i] - v * m_config.dampingCoefficient) * dt;
        BrelmVector3D step = v * dt;
        const double length = step.magnitude();
        // The step is clamped to maxDisplacement and the velocity matched to it. A step of 0.25
        // with a limit of 0.1 becomes 0.1, and the velocity becomes 0.1/dt.
        if (length > m_config.maxDisplacement) {
            step = step * (m_config.maxDisplacement / length);
            v = step / dt;
        }
        m_currentPositions[i] = m_currentPositions[i] + step;
    }
    return writePositions();
}

double BrelmDynamicMeshEngine::computeDiffusionCoefficient(std::int32_t nodeId) const
{
    double w = m_config.diffusionCoefficient;
    if (m_config.volumeWeightedDiffusion) {
        const double volume = computeNodeVolume(nodeId);
        // computeNodeVolume gives only 1 or 0, so this scaling leaves the base coefficient
        // unchanged either way.
        if (volume > 0.0)
            w *= std::sqrt(volume);
    }
    return w;
}

void BrelmDynamicMeshEngine::buildDiffusionMatrix()
{
    // One row per position slot, holding that node's coefficient once for each neighbour.
    m_diffusionTable.assign(m_currentPositions.size(), {});
    if (!m_mesh)
        return;
    const std::vector<BrelmMeshNode*>& nodes = m_mesh->getNodes();
    for (size_t i = 0; i < m_diffusionTable.size() && i < nodes.size(); ++i) {
        if (!nodes[i])
            continue;
        const int id = nodes[i]->getId();
        m_diffusionTable[i].assign(getNodeNeighbors(id).size(), computeDiffusionCoefficient(id));
    }
}

bool BrelmDynamicMeshEngine::applyDiffusionSmoothing()
{
    if (!m_mesh) {
        fail("No mesh initialized");
        return false;
    }
    // The table is built only when empty.
    if (m_diffusionTable.empty())
        buildDiffusionMatrix();
    const std::vector<BrelmMeshNode*>& nodes = m_mesh->getNodes();
    const size_t n = std::min(nodes.size(), m_currentPositions.size());
    // Neighbour positions and each node's own weight, fixed for the step.
    std::vector<std::vector<int>> neighbours(n);
    std::vector<double> weight(n, 0.0);
    const std::vector<char> held = heldNodes();
    for (size_t i = 0; i < n; ++i) {
        // Held nodes and null slots get no neighbours and weight 0. They stay fixed but still feed
        // their neighbours' averages.
        if (!nodes[i] || held[i])
            continue;
        const int id = nodes[i]->getId();
        for (int neighbour : getNodeNeighbors(id)) {
            const int at = positionOf(neighbour);
            if (at >= 0)
                neighbours[i].push_back(at);
        }
        if (!neighbours[i].empty())
            weight[i] = computeDiffusionCoefficient(id);
    }
    std::vector<BrelmPoint3D> p = m_currentPositions;
    for (std::int32_t sweep = 0; sweep < m_config.maxIterations; ++sweep) {
        // Each sweep reads the previous sweep's copy, so the order of nodes within a sweep does
        // not change the result.
        const std::vector<BrelmPoint3D> q = p;
        double largest = 0.0;
        for (size_t i = 0; i < n; ++i) {
            // All neighbours of a node share one weight, so the mean is a plain average. Weight
            // 0.5 with neighbours at x 0 and 2 gives sum 1, total 1, mean 1.
            const double total = weight[i] * static_cast<double>(neighbours[i].size());
            if (total <= 0.0)
                continue;
            BrelmPoint3D sum;
            for (int at : neighbours[i])
                sum = sum + q[static_cast<size_t>(at)] * weight[i];
            const BrelmPoint3D mean = sum * (1.0 / total);
            largest = std::max(largest, mean.distanceTo(p[i]));
            p[i] = mean;
        }
        // Stops after a sweep whose largest move is below tolerance, or after maxIterations
        // sweeps. With 0 sweeps, positions stay as the boundary step left them.
        if (largest < m_config.convergenceTolerance)
            break;
    }
    m_currentPositions = p;
    return writePositions();
}

void BrelmDynamicMeshEngine::selectRBFCenters()
{
    // Centres are the boundary node ids of the motions present at this call, in order, with
    // duplicates kept. Motions added later count only once the list has been cleared and rebuilt.
    m_rbfCenters.clear();
    m_rbfWeights.clear();
    if (!m_mesh)
        return;
    for (const BrelmBoundaryMotion& m : m_motions)
        for (int id : m_mesh->getBoundaryNodes(m.boundaryId))
            m_rbfCenters.push_back(id);
}

// Thin-plate kernel r² ln r, taken as 0 at r=0. It is also 0 at r=1 and negative between 0 and 1.
double BrelmDynamicMeshEngine::evaluateRBF(double r) const { return r > 0.0 ? r * r * std::log(r) : 0.0; }

namespace {

// Solves a * x = b for three right-hand sides by elimination with partial pivoting; false when
// the matrix is singular.
bool solveDense(std::vector<std::vector<double>> a, std::vector<BrelmVector3D>& b)
{
    // The matrix is a copy consumed by elimination. b is overwritten with the solution and must
    // have one entry per row.
    const size_t n = a.size();
    double scale = 0.0;
    for (const auto& row : a)
        for (double v : row)
            scale = std::max(scale, std::fabs(v));
    // An all-zero matrix counts as solvable only when it is empty.
    if (scale == 0.0)
        return n == 0;
    for (size_t c = 0; c < n; ++c) {
        size_t pivot = c;
        for (size_t r = c + 1; r < n; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c]))
                pivot = r;
        // A pivot no larger than 1e-12 times the largest entry counts as zero.
        if (std::fabs(a[pivot][c]) <= 1e-12 * scale)
            return false;
        std::swap(a[c], a[pivot]);
        std::swap(b[c], b[pivot]);
        for (size_t r = c + 1; r < n; ++r) {
            const double f = a[r][c] / a[c][c];
            if (f == 0.0)
                continue;
            for (size_t k = c; k < n; ++k)
                a[r][k] -= f * a[c][k];
            b[r] = b[r] - b[c] * f;
        }
    }
    // Back substitution, from the last row up, on the upper-triangular result.
    for (size_t c = n; c-- > 0;) {
        BrelmVector3D v = b[c];
        for (size_t k = c + 1; k < n; ++k)
            v = v - b[k] * a[c][k];
        b[c] = v * (1.0 / a[c][c]);
    }
    return true;
}

} // namespace

// The interpolation's coefficients: each centre carries, in the displacement array, the
// vector that makes the interpolant reproduce every centre's prescribed displacement; a
// centre listed twice weighs once. A singular system carries nothing.
void BrelmDynamicMeshEngine::solveRBFSystem()
{
    m_rbfWeights.assign(m_rbfCenters.size(), 0.0);
    std::vector<int> unique;
    std::unordered_set<int> seen;
    for (size_t k = 0; k < m_rbfCenters.size(); ++k) {
        const int at = positionOf(m_rbfCenters[k]);
        // Weight 1 marks the first centre at each position. Duplicates and ids without a position
        // get 0 and stay out of the system.
        if (at < 0 || !seen.insert(at).second)
            continue;
        m_rbfWeights[k] = 1.0;
        unique.push_back(at);
    }
    std::vector<std::vector<double>> phi(unique.size(), std::vector<double>(unique.size()));
    std::vector<BrelmVector3D> rhs;
    for (size_t j = 0; j < unique.size(); ++j) {
        const size_t cj = static_cast<size_t>(unique[j]);
        // The right-hand side is each centre's move from its initial to its current position, as
        // set by the boundary step.
        rhs.emplace_back(m_initialPositions[cj], m_currentPositions[cj]);
        for (size_t k = 0; k < unique.size(); ++k)
            phi[j][k] = evaluateRBF(m_currentPositions[cj].distanceTo(m_currentPositions[static_cast<size_t>(unique[k])]));
    }
    if (!solveDense(phi, rhs))
        rhs.assign(unique.size(), BrelmVector3D());
    for (size_t j = 0; j < unique.size(); ++j)
        m_displacements[static_cast<size_t>(unique[j])] = rhs[j];
}

bool BrelmDynamicMeshEngine::applyRBFInterpolation()
{
    if (!m_mesh) {
        fail("No mesh initialized");
        return false;
    }
    if (m_rbfCenters.empty())
        selectRBFCenters();
    // Solved anew on every step, since the centres' displacements change.
    solveRBFSystem();
    // Every node, centres included, from the positions after the boundary step.
    const std::vector<BrelmPoint3D> before = m_currentPositions;
    std::vector<BrelmPoint3D> prescribed(m_rbfCenters.size());
    for (size_t i = 0; i < before.size(); ++i) {
        BrelmVector3D d;
        for (size_t k = 0; k < m_rbfCenters.size(); ++k) {
            // A zero weight skips duplicates and ids without a position, so positionOf below never
            // returns -1 here.
            if (m_rbfWeights[k] == 0.0)
                continue;
            const size_t c = static_cast<size_t>(positionOf(m_rbfCenters[k]));
            d = d + m_displacements[c] * (evaluateRBF(before[i].distanceTo(before[c])) * m_rbfWeights[k]);
        }
        // The new position is initial plus the interpolant, not an increment on the previous
        // position.
        m_currentPositions[i] = m_initialPositions[i] + d;
    }
    // Centres end where their motions put them, also when the system could not be solved.
    for (int id : m_rbfCenters) {
        const int at = positionOf(id);
        if (at >= 0)
            m_currentPositions[static_cast<size_t>(at)] = before[static_cast<size_t>(at)];
    }
    return writePositions();
}

bool BrelmDynamicMeshEngine::updateALEMesh()
{
    if (!m_mesh) {
        fail("No mesh initialized");
        return false;
    }
    // Only with enableALE does every node, held or not, move by velocity × timeStep ×
    // aleBlendFactor. For example, velocity (1,0,0), timeStep 0.01 and blend 0.8 move 0.008 in x.
    // This uses the configured step, not advanceTimeStep's dt.
    if (m_config.enableALE) {
        std::vector<BrelmVector3D> velocities;
        computeMeshVelocity(velocities);
        for (size_t i = 0; i < m_currentPositions.size(); ++i)
            m_currentPositions[i] = m_currentPositions[i] + velocities[i] * (m_config.timeStep * m_config.aleBlendFactor);
    }
    return writePositions();
}

bool BrelmDynamicMeshEngine::performLocalRemeshing()
{
    if (!m_mesh) {
        fail("No mesh initialized");
        return false;
    }
    std::vector<std::int32_t> cells;
    // With computeCellSkewness giving 0.1 and the default threshold of 0.1, no cell qualifies and
    // the step succeeds. Any lower threshold selects every cell.
    for (std::int32_t e = 0; e < m_mesh->getElementCount(); ++e)
        if (computeCellSkewness(e) > m_config.remeshSkewnessThreshold)
            cells.push_back(e);
    if (!cells.empty())
        return remeshLocalRegion(cells);
    return true;
}

bool BrelmDynamicMeshEngine::remeshLocalRegion(const std::vector<std::int32_t>&)
{
    // Any selected region therefore makes the step fail.
    fail("Local remeshing is not implemented in strict mode");
    return false;
}
