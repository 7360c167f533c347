// The engine object: settings, the error state and statistics that every operation resets,
// and the two timed entries.
#include "BrelmMeshBooleanEngine.h"

#include "BrelmBooleanInternal.h"
#include "BrelmMesh.h"

#include <chrono>

BrelmMeshBooleanEngine::BrelmMeshBooleanEngine() = default;

// The search structures belong to one engine only: a copy starts without them.
BrelmMeshBooleanEngine::BrelmMeshBooleanEngine(const BrelmMeshBooleanEngine& other)
    : m_tolerance(other.m_tolerance),
      m_useGPU(other.m_useGPU),
      m_maxThreads(other.m_maxThreads),
      m_hasError(other.m_hasError),
      m_lastError(other.m_lastError),
      m_lastStatistics(other.m_lastStatistics)
{
}

// Copies the same members as the copy constructor; this engine's own search structures are left as
// they are, neither freed nor replaced by the other's.
BrelmMeshBooleanEngine& BrelmMeshBooleanEngine::operator=(const BrelmMeshBooleanEngine& other)
{
    if (this != &other) {
        m_tolerance = other.m_tolerance;
        m_useGPU = other.m_useGPU;
        m_maxThreads = other.m_maxThreads;
        m_hasError = other.m_hasError;
        m_lastError = other.m_lastError;
        m_lastStatistics = other.m_lastStatistics;
    }
    return *this;
}

BrelmMeshBooleanEngine::~BrelmMeshBooleanEngine()
{
    // Frees the two search structures this engine owns.
    clearTemporaryData();
}

void BrelmMeshBooleanEngine::setMaxThreads(int count)
{
    m_maxThreads = count;
}

void BrelmMeshBooleanEngine::resetStatistics()
{
    m_lastStatistics = BooleanStatistics();
}

// Both timed entries call this first, so the error text and statistics of an earlier call never
// carry into the next result.
void BrelmMeshBooleanEngine::resetState()
{
    clearError();
    resetStatistics();
}

void BrelmMeshBooleanEngine::setError(const std::string& message)
{
    m_hasError = true;
    m_lastError = message;
}

void BrelmMeshBooleanEngine::clearError()
{
    m_hasError = false;
    m_lastError.clear();
}

void BrelmMeshBooleanEngine::updateStatisticsFromMesh(const BrelmMesh* mesh)
{
    // A null mesh records zero nodes and zero elements.
    m_lastStatistics.resultNodeCount = mesh ? mesh->getNodeCount() : 0;
    m_lastStatistics.resultElementCount = mesh ? mesh->getElementCount() : 0;
}

void BrelmMeshBooleanEngine::clearTemporaryData()
{
    // Each pointer is set to null after its delete, so calling this again (as the destructor does)
    // deletes nothing twice.
    delete m_acceleration;
    m_acceleration = nullptr;
    delete m_secondaryAcceleration;
    m_secondaryAcceleration = nullptr;
}

void BrelmMeshBooleanEngine::markUnsupported(const std::string& message)
{
    setError(message);
    m_lastStatistics.success = false;
}

// The mesh is not touched; the call only records the error and a repair count of zero.
void BrelmMeshBooleanEngine::rejectRepairRequest(BrelmMesh*)
{
    setError("BrelmMeshBooleanEngine::rejectRepairRequest is disabled in strict mode");
    m_lastStatistics.repairCount = 0;
}

// On null, the error text starts with the label, so a label of "First" records "First mesh is
// null".
bool BrelmMeshBooleanEngine::validateBooleanInputMesh(const BrelmMesh* mesh, const std::string& label)
{
    if (mesh)
        return true;
    setError(label + " mesh is null");
    return false;
}

namespace {

double secondsSince(std::chrono::steady_clock::time_point start)
{
    // Measured on the monotonic clock in nanoseconds, then scaled to seconds: 2,500,000 ns gives
    // 0.0025.
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start);
    return static_cast<double>(ns.count()) / 1e9;
}

} // namespace

BrelmMesh* BrelmMeshBooleanEngine::performBoolean(const BrelmMesh* first, const BrelmMesh* second,
                                                  BrelmMeshBooleanOperation operation)
{
    const auto start = std::chrono::steady_clock::now();
    // Resetting comes before the null check, so a null input returns with the error set and the
    // statistics still at their reset values.
    resetState();
    if (!first || !second) {
        setError("Input mesh is null");
        return nullptr;
    }
    BrelmMesh* result = nullptr;
    switch (operation) {
    case BrelmMeshBooleanOperation::Union:
        result = computeUnion(first, second);
        break;
    case BrelmMeshBooleanOperation::Intersection:
        result = computeIntersection(first, second);
        break;
    case BrelmMeshBooleanOperation::Subtraction:
        result = computeSubtraction(first, second);
        break;
    case BrelmMeshBooleanOperation::SymmetricDifference:
        result = computeSymmetricDifference(first, second);
        break;
    case BrelmMeshBooleanOperation::Conformal:
        // The list entry resets the state and times itself; after it returns, its elapsed time is
        // replaced below by the time measured from this call's own start.
        result = performBoolean(std::vector<const BrelmMesh*>{first, second}, operation);
        break;
    }
    m_lastStatistics.elapsedSeconds = secondsSince(start);
    // Success means only that a mesh came back; an error set along the way does not change it.
    m_lastStatistics.success = result != nullptr;
    return result;
}

BrelmMesh* BrelmMeshBooleanEngine::performBoolean(const std::vector<const BrelmMesh*>& meshes,
                                                  BrelmMeshBooleanOperation operation)
{
    const auto start = std::chrono::steady_clock::now();
    resetState();
    BrelmMesh* result = reduceBooleanSequence(meshes, operation);
    m_lastStatistics.elapsedSeconds = secondsSince(start);
    m_lastStatistics.success = result != nullptr;
    return result;
}

bool brelm_boolean::isCoplanarFallbackError(const std::string& lastError)
{
    // Compares the whole text against the two error constants, so only those exact messages count
    // as a coplanar fallback.
    return lastError == kPureCoplanarError || lastError == kNoIntersectionsError;
}
