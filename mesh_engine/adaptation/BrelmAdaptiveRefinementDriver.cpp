// The refiner's life cycle and its refinement loop.

#include "BrelmAdaptiveMeshRefinement.h"

#include "BrelmMesh.h"
#include "BrelmMeshQualityController.h"
#include "BrelmPerformanceOptimizer.h"

#include <chrono>
#include <charconv>
#include <exception>
#include <iostream>

const int BrelmAdaptiveMeshRefinement::DEFAULT_MAX_REFINEMENT_LEVELS = 10;
const int BrelmAdaptiveMeshRefinement::DEFAULT_MAX_ITERATIONS = 100;
const double BrelmAdaptiveMeshRefinement::DEFAULT_ERROR_TOLERANCE = 1e-6;
const double BrelmAdaptiveMeshRefinement::DEFAULT_COARSENING_THRESHOLD = 1e-8;

BrelmAdaptiveMeshRefinement::BrelmAdaptiveMeshRefinement() = default;

BrelmAdaptiveMeshRefinement::~BrelmAdaptiveMeshRefinement()
{
    // shutdown returns early when the object is not initialised, which is why the two cleanups
    // follow. Each cleanup checks for null, so after a full shutdown they do nothing.
    shutdown();
    // A failed initialisation may leave the optimizer held while not initialised.
    cleanupQualityController();
    cleanupPerformanceOptimizer();
}

bool BrelmAdaptiveMeshRefinement::initialize()
{
    // Repeat calls after a success are no-ops, so the helpers are not recreated.
    if (m_initialized)
        return true;
    try {
        // The optimizer is created first. If the controller then fails, the optimizer stays held
        // while m_initialized is false, until the destructor or another initialize call.
        if (!initializePerformanceOptimizer()) {
            std::cerr << "Failed to initialize performance optimizer" << std::endl;
            return false;
        }
        if (!initializeQualityController()) {
            std::cerr << "Failed to initialize quality controller" << std::endl;
            return false;
        }
        // Set only after both helpers are ready, so performAdaptiveRefinement can use
        // m_qualityController without a null check.
        m_initialized = true;
        return true;
    } catch (const std::exception& e) {
        std::cerr << "Exception during adaptive refinement initialization: " << e.what() << std::endl;
        return false;
    }
}

bool BrelmAdaptiveMeshRefinement::initializePerformanceOptimizer()
{
    try {
        m_performanceOptimizer = std::make_unique<BrelmPerformanceOptimizer>();
        // Returns whether the session started; the optimizer is kept even when it did not.
        return m_performanceOptimizer->startPerformanceSession("AdaptiveMeshRefinement");
    } catch (const std::exception& e) {
        std::cerr << "Performance optimizer initialization failed: " << e.what() << std::endl;
        return false;
    }
}

bool BrelmAdaptiveMeshRefinement::initializeQualityController()
{
    try {
        m_qualityController = std::make_unique<BrelmMeshQualityController>();
        // Returns whether the controller's own initialisation succeeded; the controller is kept
        // either way.
        return m_qualityController->initialize();
    } catch (const std::exception& e) {
        std::cerr << "Quality controller initialization failed: " << e.what() << std::endl;
        return false;
    }
}

void BrelmAdaptiveMeshRefinement::cleanupQualityController()
{
    // The helper is shut down before it is reset, and the step is skipped when nothing is held, so
    // calling this twice does no harm.
    if (m_qualityController) {
        m_qualityController->shutdown();
        m_qualityController.reset();
    }
}

void BrelmAdaptiveMeshRefinement::cleanupPerformanceOptimizer()
{
    if (m_performanceOptimizer) {
        m_performanceOptimizer->cleanup();
        m_performanceOptimizer.reset();
    }
}

void BrelmAdaptiveMeshRefinement::shutdown()
{
    if (!m_initialized)
        return;
    cleanupQualityController();
    cleanupPerformanceOptimizer();
    // Level and refinement state is forgotten here, but the statistics are not; resetStatistics
    // clears those.
    m_elementRefinementLevels.clear();
    m_refinedElements.clear();
    m_hangingNodes.clear();
    m_initialized = false;
}

namespace {

// Formats with std::to_chars, which ignores the locale, always in the form d.dddddde±xx; for
// example, 0.00123 becomes 1.230000e-03. Sixty-four characters hold any double in this form.
std::string scientific6(double value)
{
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 6).ptr;
    return std::string(text, end);
}

double wholeMillisecondsSince(std::chrono::steady_clock::time_point start)
{
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
    // Integer division drops the part below one millisecond, so 2,999,999 ns gives 2.0.
    return static_cast<double>(ns / 1000000);
}

} // namespace

// Runs cycles on the same mesh, each made of estimate, mark, refine, coarsen, hanging-node and
// quality stages. It then measures the final error and quality and folds the run into the
// statistics. A cycle is counted only once it gets past the tolerance check and the refinement
// step. A failure ends the loop with success false, but the final measures are still filled in.
BrelmAdaptiveRefinementResult BrelmAdaptiveMeshRefinement::performAdaptiveRefinement(
    BrelmMesh* mesh, const BrelmAdaptiveRefinementParameters& params)
{
    BrelmAdaptiveRefinementResult result;
    if (!mesh || !m_initialized) {
        result.success = false;
        result.errorMessage = "Invalid mesh or refinement system not initialized";
        return result;
    }
    try {
        const auto start = std::chrono::steady_clock::now();
        // Measured before any change, with default quality parameters. The same call closes the
        // run, so the two values can be compared.
        result.initialQuality = m_qualityController->assessOverallMeshQuality(mesh, {});
        // The counts are stored now so that a run that throws still reports the starting sizes;
        // they are overwritten after the loop.
        result.finalElementCount = mesh->getElementCount();
        result.finalNodeCount = mesh->getNodeCount();
        // Opens a second session named AdaptiveRefinement, which is closed only when the run ends
        // without an exception.
        if (m_performanceOptimizer)
            m_performanceOptimizer->startPerformanceSession("AdaptiveRefinement");

        bool failed = false;
        // cycle rises only at the end of a finished cycle. A maxIterations of zero or less
        // therefore runs no cycle, and the final estimate is taken at once.
        for (int cycle = 0;;) {
            if (cycle >= params.maxIterations)
                break;
            const BrelmErrorEstimationResult err = estimateError(mesh, params);
            if (!err.success) {
                failed = true;
                result.errorMessage = "Error estimation failed: " + err.errorMessage;
                break;
            }
            // Only the first estimate of the run supplies the initial error.
            if (cycle == 0)
                result.initialError = err.globalError;
            // Markers are built before the tolerance check, so a run that already meets the
            // tolerance still does one round of marking.
            const std::vector<int> markers = markElementsForRefinement(mesh, err, params);
            // Reaching the tolerance breaks out before refinement and before the cycle is counted.
            // If the first estimate is already 5e-7 against a tolerance of 1e-6, refinementCycles
            // stays 0.
            if (err.globalError <= params.errorTolerance)
                break;
            // The decision and the count come from the estimate, while refineMarkedElements works
            // from the markers; elementsRefined adds the estimate's count.
            if (err.elementsToRefine > 0) {
                if (!refineMarkedElements(mesh, markers, params)) {
                    failed = true;
                    result.errorMessage = "Element refinement failed";
                    break;
                }
                result.elementsRefined += err.elementsToRefine;
            }
            // A coarsening failure only prints a warning, and its count is still added.
            if (err.elementsToCoarsen > 0) {
                if (!coarsenMarkedElements(mesh, markers, params))
                    std::cout << "Warning: Element coarsening partially failed" << std::endl;
                result.elementsCoarsened += err.elementsToCoarsen;
            }
            if (params.handleHangingNodes) {
                const std::vector<BrelmHangingNodeInfo> hanging = identifyHangingNodes(mesh);
                if (!hanging.empty())
                    resolveHangingNodes(mesh, hanging);
            }
            // Repair runs only when validation fails, and its result is ignored.
            if (params.enableQualityControl && !validateRefinedMesh(mesh, params.minQuality))
                repairPoorQualityElements(mesh, params);
            ++cycle;
            result.refinementCycles = cycle;
            // Called once per finished cycle, with a message such as: Cycle 2: Error =
            // 3.500000e-04, Elements refined = 12.
            if (params.progressCallback)
                params.progressCallback("Cycle " + std::to_string(cycle) + ": Error = " + scientific6(err.globalError) +
                                        ", Elements refined = " + std::to_string(err.elementsToRefine));
            // Given the finished cycle count and that cycle's global error. A false answer ends
            // the run after this cycle has been counted.
            if (params.customCriterion && !params.customCriterion(cycle, err.globalError))
                break;
        }

        // A fresh estimate taken after the loop. Its success flag is not checked, so a failed
        // estimate still reports its globalError as the final error.
        result.finalError = estimateError(mesh, params).globalError;
        result.finalQuality = m_qualityController->assessOverallMeshQuality(mesh, {});
        result.finalElementCount = mesh->getElementCount();
        result.finalNodeCount = mesh->getNodeCount();
        // Percentage drop from the start; for example, 0.04 down to 0.01 gives 75. A zero initial
        // error leaves the value at 0.
        if (result.initialError > 0.0)
            result.errorReduction = (result.initialError - result.finalError) / result.initialError * 100.0;
        // Likewise, a quality going from 0.5 to 0.6 reads 20; the value stays 0 when the initial
        // quality is 0 or less.
        if (result.initialQuality > 0.0)
            result.qualityImprovement = (result.finalQuality - result.initialQuality) / result.initialQuality * 100.0;
        result.totalTime = wholeMillisecondsSince(start);
        // Avoids dividing by zero for runs that finished no cycle.
        result.averageTimePerCycle = result.refinementCycles >= 1 ? result.totalTime / result.refinementCycles : 0.0;
        result.gpuAccelerationUsed = params.enableGPU && m_gpuAccelerationEnabled;
        result.threadsUsed = params.enableParallel ? params.numThreads : 1;
        if (m_performanceOptimizer)
            result.memoryUsageMB = static_cast<double>(m_performanceOptimizer->getMemoryUsage()) * 9.5367431640625e-07;
        // A failed run still carries the final measures and is still added to the statistics.
        result.success = !failed;
        updateStatistics(result);
        if (m_performanceOptimizer)
            m_performanceOptimizer->endPerformanceSession();
    } catch (const std::exception& e) {
        result.success = false;
        result.errorMessage = std::string("Exception during adaptive refinement: ") + e.what();
    }
    return result;
}

std::string BrelmAdaptiveMeshRefinement::refinementCriteriaTypeToString(BrelmRefinementCriteriaType type)
{
    // Switching on the integer value lets values outside the enumerators fall through to Unknown.
    switch (static_cast<int>(type)) {
    case ERROR_DRIVEN: return "Error-driven";
    case FEATURE_BASED: return "Feature-based";
    case GRADIENT_BASED: return "Gradient-based";
    case PHYSICS_BASED: return "Physics-based";
    case HYBRID: return "Hybrid";
    case USER_DEFINED: return "User-defined";
    default: return "Unknown";
    }
}

std::string BrelmAdaptiveMeshRefinement::refinementStrategyToString(BrelmRefinementStrategy strategy)
{
    switch (static_cast<int>(strategy)) {
    case ISOTROPIC: return "Isotropic";
    case ANISOTROPIC: return "Anisotropic";
    case ADAPTIVE_ISOTROPIC: return "Adaptive Isotropic";
    case ADAPTIVE_ANISOTROPIC: return "Adaptive Anisotropic";
    case HIERARCHICAL: return "Hierarchical";
    case PATCH_BASED: return "Patch-based";
    default: return "Unknown";
    }
}

std::string BrelmAdaptiveMeshRefinement::coarseningStrategyToString(BrelmCoarseningStrategy strategy)
{
    switch (static_cast<int>(strategy)) {
    case AGGRESSIVE: return "Aggressive";
    case CONSERVATIVE: return "Conservative";
    case BALANCED: return "Balanced";
    case FEATURE_PRESERVING: return "Feature-preserving";
    case ERROR_CONTROLLED: return "Error-controlled";
    default: return "Unknown";
    }
}
