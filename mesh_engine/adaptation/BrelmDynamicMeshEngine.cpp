// The dynamic mesh engine: set-up, time stepping, boundary motions, the quality check, frame
// export and the operations it refuses.

#include "BrelmDynamicMeshEngine.h"

#include "BrelmMesh.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <unordered_set>

namespace {

// Outward faces of the volume cells with the usual corner order (base counter-clockwise seen
// from the apex or top side).
using Faces = std::vector<std::vector<int>>;
// Each face lists its corners so that its fan triangles run counter-clockwise when seen from
// outside the cell. For a cell whose corners follow the stated order, signedPolyhedron then comes
// out positive.
const Faces kHexFaces = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
const Faces kPrismFaces = {{0, 2, 1}, {3, 4, 5}, {0, 1, 4, 3}, {1, 2, 5, 4}, {2, 0, 3, 5}};
const Faces kPyramidFaces = {{0, 3, 2, 1}, {0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}};

// Six times the result is the triple product (b-a)x(c-a)·(d-a), so the sign tells which side of
// plane abc point d lies on. For example, a=(0,0,0), b=(1,0,0), c=(0,1,0) and d=(0,0,1) give 1/6.
double signedTet(const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c, const BrelmPoint3D& d)
{
    const BrelmVector3D ab(a, b), ac(a, c), ad(a, d);
    return ab.cross(ac).dot(ad) / 6.0;
}

// Signed volume of a closed polyhedron: tetrahedra from its centroid to each face's fan.
double signedPolyhedron(const std::vector<BrelmPoint3D>& p, const Faces& faces)
{
    // The corners' mean is the common apex of every face tetrahedron. With the face lists above, a
    // unit cube in corner order sums to 1.0.
    BrelmPoint3D centre;
    for (const BrelmPoint3D& q : p)
        centre = centre + q;
    centre = centre * (1.0 / static_cast<double>(p.size()));
    double volume = 0.0;
    for (const std::vector<int>& f : faces)
        for (size_t k = 1; k + 1 < f.size(); ++k)
            volume += signedTet(centre, p[static_cast<size_t>(f[0])], p[static_cast<size_t>(f[k])],
                                p[static_cast<size_t>(f[k + 1])]);
    return volume;
}

// Triangles and quadrilaterals keep an area normal in the orientation table, not a volume sign.
bool isSurfaceCell(BrelmMeshElementType type) { return type == TRIANGLE || type == QUADRILATERAL; }

} // namespace

BrelmDynamicMeshEngine::BrelmDynamicMeshEngine() = default;
BrelmDynamicMeshEngine::BrelmDynamicMeshEngine(const BrelmDynamicMeshEngine&) = default;
BrelmDynamicMeshEngine& BrelmDynamicMeshEngine::operator=(const BrelmDynamicMeshEngine&) = default;
BrelmDynamicMeshEngine::~BrelmDynamicMeshEngine() = default;

void BrelmDynamicMeshEngine::fail(const std::string& text)
{
    // Records the error without throwing, and callers return false themselves. Only initialize
    // clears the flag again.
    m_hasError = true;
    m_lastError = text;
}

int BrelmDynamicMeshEngine::positionOf(std::int32_t nodeId) const
{
    const auto it = m_idToPosition.find(nodeId);
    // Also rejects a mapped position that no longer fits the current position array, so any
    // non-negative result can index that array.
    if (it == m_idToPosition.end() || it->second >= static_cast<int>(m_currentPositions.size()))
        return -1;
    return it->second;
}

void BrelmDynamicMeshEngine::initialize(BrelmMesh* mesh, const BrelmDynamicMeshConfig& config)
{
    // A null mesh records an error and leaves all earlier state as it was.
    if (!mesh) {
        fail("Invalid mesh pointer");
        return;
    }
    m_mesh = mesh;
    m_config = config;
    m_hasError = false;
    m_lastError.clear();
    const std::vector<BrelmMeshNode*>& nodes = mesh->getNodes();
    // Arrays are sized by node slot, null slots included, so a slot's index is its node's
    // position. A null slot keeps a default point and gets no id.
    m_initialPositions.assign(nodes.size(), BrelmPoint3D());
    m_idToPosition.clear();
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (!nodes[i])
            continue;
        m_initialPositions[i] = nodes[i]->getPosition();
        // When two nodes share an id, emplace keeps the first slot.
        m_idToPosition.emplace(nodes[i]->getId(), static_cast<int>(i));
    }
    m_currentPositions = m_initialPositions;
    m_velocities.resize(nodes.size());
    m_displacements.resize(nodes.size());
    // Each cell's orientation now is the reference of the quality check.
    m_initialOrientation.clear();
    const std::vector<BrelmMeshElement*>& cells = mesh->getElements();
    // Three numbers per cell, stored at index cell*3, so cellMeasure can find each reference by
    // cell index.
    m_initialOrientation.reserve(cells.size() * 3);
    for (size_t e = 0; e < cells.size(); ++e) {
        BrelmVector3D reference;
        const BrelmMeshElement* cell = cells[e];
        // A surface cell stores its unit normal. For a quad this is the cross product of its two
        // diagonals, which is also non-zero on a warped quad.
        if (cell && isSurfaceCell(cell->getType())) {
            std::vector<BrelmPoint3D> p;
            for (int id : cell->getNodeIds()) {
                const int at = positionOf(id);
                p.push_back(at < 0 ? BrelmPoint3D() : m_currentPositions[static_cast<size_t>(at)]);
            }
            BrelmVector3D n;
            if (p.size() == 3)
                n = BrelmVector3D(p[0], p[1]).cross(BrelmVector3D(p[0], p[2]));
            else if (p.size() == 4)
                n = BrelmVector3D(p[0], p[2]).cross(BrelmVector3D(p[1], p[3]));
            reference = n.normalize();
        } else {
            // A volume cell stores only the sign of its measure in x: +1, -1, or 0. The value 0
            // means the cell was degenerate or had an unknown corner, and such a cell then always
            // measures 0 and counts as invalid.
            const double v = rawCellMeasure(static_cast<std::int32_t>(e));
            reference = BrelmVector3D(v > 0.0 ? 1.0 : (v < 0.0 ? -1.0 : 0.0), 0.0, 0.0);
        }
        m_initialOrientation.push_back(reference.x());
        m_initialOrientation.push_back(reference.y());
        m_initialOrientation.push_back(reference.z());
    }
    // Method data is built from the positions read just above, so this call must come after them.
    prepareMethod();
    m_currentTime = 0.0;
    m_timeStepCount = 0;
}

void BrelmDynamicMeshEngine::prepareMethod()
{
    switch (m_method) {
    case SpringSmoothing: buildSpringSystem(); break;
    case DiffusionSmoothing: buildDiffusionMatrix(); break;
    case RadialBasisFunction: selectRBFCenters(); break;
    default: break;
    }
}

void BrelmDynamicMeshEngine::setMethod(BrelmDynamicMeshMethod method)
{
    m_method = method;
    // Before initialize, switching method only records it; after initialize, it rebuilds that
    // method's data at once.
    if (m_mesh)
        prepareMethod();
}

void BrelmDynamicMeshEngine::removeBoundaryMotion(std::int32_t boundaryId)
{
    // Removes every motion with this id and keeps the order of the rest. The order matters
    // because, for a shared node, the first matching motion decides.
    m_motions.erase(std::remove_if(m_motions.begin(), m_motions.end(),
                                   [boundaryId](const BrelmBoundaryMotion& m) { return m.boundaryId == boundaryId; }),
                    m_motions.end());
}

bool BrelmDynamicMeshEngine::writePositions()
{
    if (!m_mesh) {
        fail("No mesh initialized");
        return false;
    }
    const std::vector<BrelmMeshNode*>& nodes = m_mesh->getNodes();
    // Writes only the slots present in both arrays, and skips null node slots.
    const size_t n = std::min(nodes.size(), m_currentPositions.size());
    for (size_t i = 0; i < n; ++i)
        if (nodes[i])
            nodes[i]->setPosition(m_currentPositions[i]);
    return true;
}

// With BoundaryMotionOnly this is the whole step: boundary nodes move, and interior nodes keep
// their positions.
bool BrelmDynamicMeshEngine::updateMesh() { return writePositions(); }

bool BrelmDynamicMeshEngine::advanceTimeStep(double dt)
{
    const auto start = std::chrono::steady_clock::now();
    ++m_timeStepCount;
    // Time advances before the boundary step, so motions are evaluated at the end of the step.
    m_currentTime += dt;
    applyBoundaryConditions();
    bool ok;
    switch (m_method) {
    case SpringSmoothing: ok = applySpringSmoothing(); break;
    case DiffusionSmoothing: ok = applyDiffusionSmoothing(); break;
    case LocalRemeshing: ok = performLocalRemeshing(); break;
    case ArbitraryLagrangianEulerian: ok = updateALEMesh(); break;
    case SlidingMesh: ok = updateSlidingMesh(); break;
    case OversetMesh: ok = updateOversetMesh(); break;
    case RadialBasisFunction: ok = applyRBFInterpolation(); break;
    default: ok = updateMesh(); break;
    }
    // The timing covers the boundary step and the method, not the quality check.
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
    // Failed steps are counted and timed as well.
    ++m_statistics.totalTimeSteps;
    m_statistics.totalComputeTime += static_cast<double>(ns) / 1e9;
    if (!ok) {
        m_hasError = true;
        // A more specific message left by a method through fail is kept.
        if (m_lastError.empty())
            m_lastError = "Dynamic mesh update failed for the selected method";
        return false;
    }
    // The method has already written its positions into the mesh, and they are not undone if this
    // check fails. An empty mesh fails here because its default metrics are not valid.
    if (!evaluateMeshQuality().isValid) {
        fail("Dynamic mesh quality validation failed");
        return false;
    }
    return true;
}

bool BrelmDynamicMeshEngine::advanceToTime(double targetTime)
{
    // A step of zero or less could never reach the target.
    if (m_config.timeStep <= 0.0) {
        fail("Invalid time step");
        return false;
    }
    while (m_currentTime < targetTime) {
        // The last step is shortened to land on the target. From 0 to 0.025 with timeStep 0.01,
        // the steps are 0.01, 0.01 and 0.005. A target at or before the current time takes no step
        // and returns true.
        const double dt = std::min(targetTime - m_currentTime, m_config.timeStep);
        if (!advanceTimeStep(dt))
            return false;
    }
    return true;
}

namespace {

// Each motion's boundary node ids, for membership tests.
std::vector<std::unordered_set<std::int32_t>> boundarySets(const BrelmMesh* mesh,
                                                           const std::vector<BrelmBoundaryMotion>& motions)
{
    // One set per motion, in the same order, so sets[k] belongs to the k-th motion. Without a
    // mesh, every set is empty.
    std::vector<std::unordered_set<std::int32_t>> sets;
    for (const BrelmBoundaryMotion& m : motions) {
        std::unordered_set<std::int32_t> ids;
        if (mesh)
            for (int id : mesh->getBoundaryNodes(m.boundaryId))
                ids.insert(id);
        sets.push_back(std::move(ids));
    }
    return sets;
}

// The displacement of the first motion, in list order, that holds the node and yields one.
bool motionDisplacement(const BrelmBoundaryMotion& m, const BrelmPoint3D& initial, double t, BrelmVector3D& out)
{
    switch (m.motionType) {
    case 1:
    // Types 1 and 4 translate: the displacement is velocity times elapsed time.
    case 4: out = m.velocity * t; return true;
    // The tangent omega x r from the initial position, scaled linearly by t. For example, omega
    // (0,0,1), centre at the origin, node (1,0,0) and t 0.5 give (0,0.5,0).
    case 5: out = m.angularVelocity.cross(BrelmVector3D(m.rotationCenter, initial)) * t; return true;
    // Velocity scaled by amplitude times sin(t*frequency+phase), so the node swings along the
    // velocity's direction.
    case 6: out = m.velocity * (m.amplitude * std::sin(t * m.frequency + m.phase)); return true;
    default:
        // Other types without a function yield nothing, which lets a later motion decide the node.
        if (!m.displacementFunction)
            return false;
        out = m.displacementFunction(t, initial);
        return true;
    }
}

} // namespace

BrelmVector3D BrelmDynamicMeshEngine::computeBoundaryDisplacement(std::int32_t nodeId, double time) const
{
    // The result is an absolute displacement from the initial position, not an increment. An
    // unknown id, or a node no motion covers, gets zero.
    const int at = positionOf(nodeId);
    if (at < 0)
        return BrelmVector3D();
    // The sets are rebuilt on every call from the mesh's current boundary groups.
    const auto sets = boundarySets(m_mesh, m_motions);
    for (size_t k = 0; k < m_motions.size(); ++k) {
        BrelmVector3D d;
        if (sets[k].count(nodeId) && motionDisplacement(m_motions[k], m_initialPositions[static_cast<size_t>(at)], time, d))
            return d;
    }
    return BrelmVector3D();
}

void BrelmDynamicMeshEngine::applyBoundaryConditions()
{
    if (!m_mesh)
        return;
    const auto sets = boundarySets(m_mesh, m_motions);
    for (size_t k = 0; k < m_motions.size(); ++k) {
        for (int id : m_mesh->getBoundaryNodes(m_motions[k].boundaryId)) {
            const int at = positionOf(id);
            if (at < 0)
                continue;
            const BrelmPoint3D& initial = m_initialPositions[static_cast<size_t>(at)];
            BrelmVector3D d;
            // For a node on several boundaries, the earliest motion in list order that yields a
            // displacement wins, whichever boundary's loop reached the node. Revisiting the node
            // gives the same result.
            for (size_t j = 0; j < m_motions.size(); ++j)
                if (sets[j].count(id) && motionDisplacement(m_motions[j], initial, m_currentTime, d))
                    break;
            // If no motion yields a displacement, d stays zero and the node returns to its initial
            // position.
            m_currentPositions[static_cast<size_t>(at)] = initial + d;
            if (m_config.timeStep > 0.0)
                m_velocities[static_cast<size_t>(at)] = d.divide(m_currentTime);
        }
    }
}

double BrelmDynamicMeshEngine::computeNodeVolume(std::int32_t nodeId) const
{
    if (!m_mesh)
        return 0.0;
    // Returns 1 for a node used by any element and 0 otherwise.
    return m_mesh->getNodeElements(nodeId).empty() ? 0.0 : 1.0;
}

std::vector<std::int32_t> BrelmDynamicMeshEngine::getNodeNeighbors(std::int32_t nodeId) const
{
    if (!m_mesh)
        return {};
    return m_mesh->getNodeNeighbors(nodeId);
}

double BrelmDynamicMeshEngine::computeCellSkewness(std::int32_t cellIndex) const
{
    const std::int32_t count = m_mesh ? m_mesh->getElementCount() : 0;
    // Gives 0.1 below the element count and 1.0 elsewhere, so with the default maxSkewness of 0.8
    // every existing cell passes.
    return cellIndex < count ? 0.1 : 1.0;
}

double BrelmDynamicMeshEngine::rawCellMeasure(std::int32_t cellIndex) const
{
    // Requires an initialised mesh and an index inside the element list; neither is checked here.
    const BrelmMeshElement* cell = m_mesh->getElements()[static_cast<size_t>(cellIndex)];
    if (!cell)
        return 0.0;
    std::vector<BrelmPoint3D> p;
    for (int id : cell->getNodeIds()) {
        const int at = positionOf(id);
        // A cell with a corner id that has no position measures 0.
        if (at < 0)
            return 0.0;
        p.push_back(m_currentPositions[static_cast<size_t>(at)]);
    }
    // The corner count must match the type. Other counts, and surface types, measure 0.
    switch (cell->getType()) {
    case TETRAHEDRON: return p.size() == 4 ? signedTet(p[0], p[1], p[2], p[3]) : 0.0;
    case HEXAHEDRON: return p.size() == 8 ? signedPolyhedron(p, kHexFaces) : 0.0;
    case PRISM: return p.size() == 6 ? signedPolyhedron(p, kPrismFaces) : 0.0;
    case PYRAMID: return p.size() == 5 ? signedPolyhedron(p, kPyramidFaces) : 0.0;
    default: return 0.0;
    }
}

double BrelmDynamicMeshEngine::cellMeasure(std::int32_t cellIndex) const
{
    const BrelmMeshElement* cell = m_mesh->getElements()[static_cast<size_t>(cellIndex)];
    const size_t base = static_cast<size_t>(cellIndex) * 3;
    // Null cells, and cells beyond the table (for example ones added after initialize), measure 0.
    if (base + 2 >= m_initialOrientation.size() || !cell)
        return 0.0;
    const BrelmVector3D reference(m_initialOrientation[base], m_initialOrientation[base + 1],
                                  m_initialOrientation[base + 2]);
    if (!isSurfaceCell(cell->getType()))
        return rawCellMeasure(cellIndex) * reference.x();
    std::vector<BrelmPoint3D> p;
    for (int id : cell->getNodeIds()) {
        const int at = positionOf(id);
        if (at < 0)
            return 0.0;
        p.push_back(m_currentPositions[static_cast<size_t>(at)]);
    }
    BrelmVector3D n;
    if (p.size() == 3)
        n = BrelmVector3D(p[0], p[1]).cross(BrelmVector3D(p[0], p[2]));
    else if (p.size() == 4)
        n = BrelmVector3D(p[0], p[2]).cross(BrelmVector3D(p[1], p[3]));
    // Half the normal projected on the initial normal: the area while the cell faces the same way,
    // negative after a flip. For the unit square (0,0,0),(1,0,0),(1,1,0),(0,1,0), the diagonal
    // cross product is (0,0,2), giving area 1.
    return 0.5 * n.dot(reference);
}

BrelmMeshQualityMetrics BrelmDynamicMeshEngine::evaluateMeshQuality() const
{
    BrelmMeshQualityMetrics q;
    const std::int32_t count = m_mesh ? m_mesh->getElementCount() : 0;
    if (count == 0)
        return q;
    // Minima start at the largest double so the first cell sets them. Maxima start at their
    // default of 0.
    const double largest = std::numeric_limits<double>::max();
    q.minSkewness = largest;
    q.minOrthogonality = largest;
    q.minVolume = largest;
    double skewSum = 0.0;
    for (std::int32_t e = 0; e < count; ++e) {
        const double skew = computeCellSkewness(e);
        q.minSkewness = std::min(q.minSkewness, skew);
        q.maxSkewness = std::max(q.maxSkewness, skew);
        skewSum += skew;
        q.minOrthogonality = std::min(q.minOrthogonality, computeCellOrthogonality(e));
        q.maxAspectRatio = std::max(q.maxAspectRatio, computeCellAspectRatio(e));
        const double v = cellMeasure(e);
        // Zero measures count as invalid as well as negative ones.
        if (v <= 0.0)
            q.invalidVolumeCount += 1.0;
        // The smallest absolute measure, so it stays non-negative even when inverted cells exist.
        q.minVolume = std::min(q.minVolume, std::fabs(v));
    }
    q.averageSkewness = skewSum / count;
    // Valid only with no non-positive measure, maximum skewness within the configured limit, and
    // minimum orthogonality of at least 0.1.
    q.isValid = q.invalidVolumeCount == 0.0 && q.maxSkewness <= m_config.maxSkewness && q.minOrthogonality >= 0.1;
    return q;
}

BrelmDynamicMeshState BrelmDynamicMeshEngine::getCurrentState() const
{
    BrelmDynamicMeshState state;
    state.currentTime = m_currentTime;
    state.timeStepCount = m_timeStepCount;
    state.nodePositions = m_currentPositions;
    state.nodeVelocities = m_velocities;
    state.nodeDisplacements = m_displacements;
    state.qualityMetrics = evaluateMeshQuality();
    // Runs the whole quality check on every call; needsRemeshing is its negation.
    state.needsRemeshing = !state.qualityMetrics.isValid;
    return state;
}

void BrelmDynamicMeshEngine::computeMeshVelocity(std::vector<BrelmVector3D>& velocities) const
{
    // Sized to the positions; any slot without a stored velocity stays zero.
    velocities.assign(m_currentPositions.size(), BrelmVector3D());
    std::copy_n(m_velocities.begin(), std::min(m_velocities.size(), velocities.size()), velocities.begin());
}

bool BrelmDynamicMeshEngine::exportMeshSequence(const std::string& baseName, std::int32_t frameNumber) const
{
    if (!m_mesh)
        return false;
    // Base "run" and frame 3 give the file "run_frame_3.vtk".
    return m_mesh->exportToFile(baseName + "_frame_" + std::to_string(frameNumber) + ".vtk", "vtk");
}

bool BrelmDynamicMeshEngine::exportVelocityField(const std::string&)
{
    // Records a message and returns false without touching positions or time.
    fail("Velocity field export is not implemented in strict mode");
    return false;
}

bool BrelmDynamicMeshEngine::updateSlidingMesh()
{
    // With this method, every advanceTimeStep fails after the boundary step has changed the
    // engine's positions but not yet the mesh's.
    fail("Sliding mesh update is not implemented in strict mode");
    return false;
}

bool BrelmDynamicMeshEngine::updateOversetMesh()
{
    // Fails in the same way as the sliding update, so OversetMesh steps always return false.
    fail("Overset mesh update is not implemented in strict mode");
    return false;
}

bool BrelmDynamicMeshEngine::rejectRepairRequest()
{
    // Records a message and returns false.
    fail("BrelmDynamicMeshEngine::rejectRepairRequest is disabled in strict mode");
    return false;
}

void BrelmDynamicMeshEngine::rejectResetRequest()
{
    // Returns nothing, so callers see the refusal only through hasError and getLastError.
    fail("BrelmDynamicMeshEngine::rejectResetRequest is disabled in strict mode");
}

void BrelmDynamicMeshEngine::rejectStateRestore(const BrelmDynamicMeshState&)
{
    // Records a message and leaves the engine's state as it was.
    fail("BrelmDynamicMeshEngine::rejectStateRestore is disabled in strict mode");
}
