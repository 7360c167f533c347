// BrelmMeshQualityController: lifetime, the eight per-element metrics, mesh quality, poor
// elements, the text report, the running statistics and the display names.
#include "BrelmMeshQualityController.h"

#include "BrelmElementQuality.h"
#include "BrelmMesh.h"
#include "BrelmPerformanceOptimizer.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <thread>

// These are the class-wide defaults. MAX_QUALITY_HISTORY matches the limit of 100 averages kept in
// BrelmRealTimeQualityData::qualityHistory.
const int BrelmMeshQualityController::DEFAULT_MAX_ITERATIONS = 100;
const int BrelmMeshQualityController::DEFAULT_THREAD_COUNT = 8;
const double BrelmMeshQualityController::DEFAULT_CONVERGENCE_TOLERANCE = 1e-6;
const double BrelmMeshQualityController::DEFAULT_MONITORING_INTERVAL = 1.0;
const std::size_t BrelmMeshQualityController::MAX_QUALITY_HISTORY = 100;

namespace {

// Below 1 (not-a-number becomes 1), then above 0.
double cap(double x)
{
    // Examples: cap(1.7) is 1, cap(-0.2) is 0 and cap(0.4) stays 0.4. Not-a-number fails the first
    // comparison and so becomes 1.
    const double upper = x < 1.0 ? x : 1.0;
    return upper > 0.0 ? upper : 0.0;
}

// The line is flushed at once, so it appears even if the process stops soon afterwards.
void writeError(const std::string& line) { std::cerr << line << '\n' << std::flush; }

} // namespace

// By default, improvement uses node repositioning and element reconnection, and the report shows
// the aspect ratio, skewness and composite metrics.
BrelmQualityControlParameters::BrelmQualityControlParameters()
    : techniques{BrelmQualityImprovementTechnique::NodeRepositioning, BrelmQualityImprovementTechnique::ElementReconnection},
      assessmentMetrics{BrelmQualityAssessmentMetric::AspectRatio, BrelmQualityAssessmentMetric::Skewness,
                        BrelmQualityAssessmentMetric::CompositeQuality}
{
}

// Lifetime ----------------------------------------------------------------------------------

BrelmMeshQualityController::BrelmMeshQualityController() = default;

// Monitoring is stopped before the performance optimizer is released, so the background thread
// never outlives the members it reads.
BrelmMeshQualityController::~BrelmMeshQualityController()
{
    stopRealTimeMonitoring();
    cleanupPerformanceOptimizer();
}

// Calling this again after success returns true without re-creating anything. The GPU set-up
// result is ignored, and m_gpuEnabled stays off until setGPUAcceleration enables it.
bool BrelmMeshQualityController::initialize()
{
    if (m_initialized)
        return true;
    try {
        if (!initializePerformanceOptimizer()) {
            writeError("Failed to initialize performance optimizer");
            return false;
        }
        initializeGPU();
        m_initialized = true;
        return true;
    } catch (const std::exception& e) {
        writeError(std::string("Exception during quality controller initialization: ") + e.what());
        return false;
    }
}

// Does nothing when not initialized; m_gpuEnabled keeps its value across shutdown.
void BrelmMeshQualityController::shutdown()
{
    if (!m_initialized)
        return;
    stopRealTimeMonitoring();
    cleanupPerformanceOptimizer();
    m_initialized = false;
}

bool BrelmMeshQualityController::initializePerformanceOptimizer()
{
    try {
        // Each call replaces any previous optimizer, and the earlier one is destroyed by the
        // unique_ptr.
        m_performanceOptimizer = std::make_unique<BrelmPerformanceOptimizer>();
        BrelmMemoryPoolConfig config;
        // The quality-analysis pool starts at 1 MiB, may grow by doubling up to 100 MiB, and hands
        // out 64-byte blocks.
        config.initialSize = 1048576;
        config.maxSize = 104857600;
        config.blockSize = 64;
        config.growthFactor = 2.0;
        // If the pool fails to initialize, initialize() reports the failure and the controller
        // stays uninitialized.
        return m_performanceOptimizer->initializeMemoryPool(BrelmMemoryPoolType::QUALITY_ANALYSIS, config);
    } catch (const std::exception& e) {
        writeError(std::string("Performance optimizer initialization failed: ") + e.what());
        return false;
    }
}

void BrelmMeshQualityController::cleanupPerformanceOptimizer() { m_performanceOptimizer.reset(); }

// This always succeeds, so setGPUAcceleration(true) always sets the flag.
bool BrelmMeshQualityController::initializeGPU() { return true; }

void BrelmMeshQualityController::cleanupGPU() {}

void BrelmMeshQualityController::setGPUAcceleration(bool enable)
{
    // Enabling an already enabled GPU does nothing, while disabling always runs cleanupGPU, even
    // when the GPU was already off.
    if (enable && !m_gpuEnabled) {
        if (initializeGPU())
            m_gpuEnabled = true;
    } else if (!enable) {
        cleanupGPU();
        m_gpuEnabled = false;
    }
}

// Per-element metrics ---------------------------------------------------------------------

namespace {

const BrelmMeshElement* elementAt(const BrelmMesh* mesh, std::int32_t position)
{
    const std::vector<BrelmMeshElement*>& elements = mesh->getElements();
    // Positions outside [0, size) give nullptr, and so does a null entry in the list; every metric
    // then treats the element as missing.
    if (position < 0 || static_cast<size_t>(position) >= elements.size())
        return nullptr;
    return elements[static_cast<size_t>(position)];
}

// The mesh core's quality under a code of a present element.
double coreQuality(const BrelmMesh* mesh, const BrelmMeshElement& element, BrelmMeshQualityMetric code)
{
    // A fresh scratch buffer is made for each call, so concurrent calls share no state here.
    std::vector<BrelmPoint3D> scratch;
    return brelm_internal::elementQuality(*mesh, element, code, scratch);
}

} // namespace

double BrelmMeshQualityController::calculateAspectRatio(const BrelmMesh* mesh, std::int32_t position) const
{
    const BrelmMeshElement* e = elementAt(mesh, position);
    return e ? cap(coreQuality(mesh, *e, ASPECT_RATIO)) : 0.0;
}

double BrelmMeshQualityController::calculateSkewness(const BrelmMesh* mesh, std::int32_t position) const
{
    // 1 - s for the skewness s = 1 - cap(q); a missing element has s = 1.
    const BrelmMeshElement* e = elementAt(mesh, position);
    // The two inversions cancel, so the result is cap(q): q of 0.8 gives 0.8, and a missing
    // element gives 0.
    const double skewness = e ? 1.0 - cap(coreQuality(mesh, *e, SKEWNESS)) : 1.0;
    return 1.0 - skewness;
}

double BrelmMeshQualityController::calculateVolumeRatio(const BrelmMesh*, std::int32_t) const
{
    // The exception reaches callers: assessElementQualities logs it and keeps only the values
    // gathered so far, and assessOverallMeshQuality returns 0 for the whole mesh.
    throw std::logic_error("BrelmMeshQualityController::calculateVolumeRatio() is unsupported: no normalized "
                           "volume-ratio algorithm is implemented for current element types.");
}

double BrelmMeshQualityController::calculateJacobianDeterminant(const BrelmMesh* mesh, std::int32_t position) const
{
    const BrelmMeshElement* e = elementAt(mesh, position);
    const double q = e ? coreQuality(mesh, *e, JACOBIAN) : 0.0;
    // Unlike cap, a non-positive or not-a-number q gives 0 here, so an inverted element scores 0.
    return q > 0.0 ? cap(q) : 0.0;
}

double BrelmMeshQualityController::calculateEdgeLengthRatio(const BrelmMesh* mesh, std::int32_t position) const
{
    const BrelmMeshElement* e = elementAt(mesh, position);
    return e ? cap(coreQuality(mesh, *e, EDGE_RATIO)) : 0.0;
}

double BrelmMeshQualityController::calculateAngleQuality(const BrelmMesh* mesh, std::int32_t position) const
{
    const BrelmMeshElement* e = elementAt(mesh, position);
    if (!e)
        return 0.0;
    const double q = coreQuality(mesh, *e, MIN_ANGLE);
    // For triangles q is divided by 60 before capping, so 30 gives 0.5 and 60 or more gives 1;
    // other element types are capped directly.
    return e->getType() == TRIANGLE ? cap(q / 60.0) : cap(q);
}

double BrelmMeshQualityController::calculateOrthogonality(const BrelmMesh* mesh, std::int32_t position) const
{
    const BrelmMeshElement* e = elementAt(mesh, position);
    return e ? cap(coreQuality(mesh, *e, ORTHOGONALITY)) : 0.0;
}

double BrelmMeshQualityController::calculateCompositeQuality(const BrelmMesh* mesh, std::int32_t position) const
{
    if (!elementAt(mesh, position))
        return 0.0;
    const double a = calculateAspectRatio(mesh, position);
    // s is one minus the skewness metric, so 1 - s below is that metric again. For example, aspect
    // 0.8, skewness metric 0.6 and Jacobian 1 give 0.36 + 0.21 + 0.2 = 0.77.
    const double s = 1.0 - calculateSkewness(mesh, position);
    const double j = calculateJacobianDeterminant(mesh, position);
    // The weights add to 1, so inputs in [0, 1] already give a result in [0, 1].
    return cap(0.45 * a + 0.35 * (1.0 - s) + 0.2 * j);
}

double BrelmMeshQualityController::elementValue(const BrelmMesh* mesh, std::int32_t position,
                                                BrelmQualityAssessmentMetric metric) const
{
    switch (metric) {
    case BrelmQualityAssessmentMetric::AspectRatio: return calculateAspectRatio(mesh, position);
    case BrelmQualityAssessmentMetric::Skewness: return calculateSkewness(mesh, position);
    case BrelmQualityAssessmentMetric::VolumeRatio: return calculateVolumeRatio(mesh, position);
    case BrelmQualityAssessmentMetric::JacobianDeterminant: return calculateJacobianDeterminant(mesh, position);
    case BrelmQualityAssessmentMetric::EdgeLengthRatio: return calculateEdgeLengthRatio(mesh, position);
    case BrelmQualityAssessmentMetric::AngleQuality: return calculateAngleQuality(mesh, position);
    case BrelmQualityAssessmentMetric::Orthogonality: return calculateOrthogonality(mesh, position);
    case BrelmQualityAssessmentMetric::CompositeQuality: return calculateCompositeQuality(mesh, position);
    // Codes outside the eight named metrics score 0.
    default: return 0.0;
    }
}

// Mesh quality ------------------------------------------------------------------------------

std::vector<double> BrelmMeshQualityController::assessElementQualities(const BrelmMesh* mesh,
                                                                       BrelmQualityAssessmentMetric metric) const
{
    std::vector<double> values;
    // A null mesh or an uninitialized controller gives an empty vector; otherwise there is one
    // value per element position, in order.
    if (!mesh || !m_initialized)
        return values;
    try {
        const std::int32_t count = mesh->getElementCount();
        values.reserve(static_cast<size_t>(count));
        for (std::int32_t i = 0; i < count; ++i)
            values.push_back(cap(elementValue(mesh, i, metric)));
    } catch (const std::exception& e) {
        // After an exception, the vector holds only the prefix computed before it, so its length
        // can be less than the element count.
        writeError(std::string("Exception during element quality assessment: ") + e.what());
    }
    return values;
}

double BrelmMeshQualityController::assessOverallMeshQuality(
    const BrelmMesh* mesh, const std::vector<BrelmQualityAssessmentMetric>& metrics) const
{
    // An empty mesh, a null mesh or an uninitialized controller scores 0.
    if (!mesh || !m_initialized || mesh->getElementCount() == 0)
        return 0.0;
    try {
        // An empty metric list means composite quality alone.
        const std::vector<BrelmQualityAssessmentMetric> used =
            metrics.empty() ? std::vector<BrelmQualityAssessmentMetric>{BrelmQualityAssessmentMetric::CompositeQuality}
                            : metrics;
        double total = 0.0;
        std::int32_t counted = 0;
        for (std::int32_t i = 0; i < mesh->getElementCount(); ++i) {
            double sum = 0.0;
            std::int32_t values = 0;
            for (BrelmQualityAssessmentMetric metric : used) {
                const int code = static_cast<int>(metric);
                // Codes outside 0..7 are skipped rather than scored as 0.
                if (code < 0 || code > 7)
                    continue;
                const double v = elementValue(mesh, i, metric);
                // Zero values are left out of the per-element mean: values of 0 and 0.8 average to
                // 0.8, and an element with only zeros is not counted at all.
                if (v > 0.0) {
                    sum += v;
                    ++values;
                }
            }
            if (values > 0) {
                total += sum / values;
                ++counted;
            }
        }
        // The mean runs over counted elements only, so elements that all score 0 do not pull it
        // down.
        return counted > 0 ? total / counted : 0.0;
    } catch (const std::exception& e) {
        writeError(std::string("Exception during quality assessment: ") + e.what());
        return 0.0;
    }
}

std::vector<std::int32_t> BrelmMeshQualityController::identifyPoorQualityElements(const BrelmMesh* mesh,
                                                                                 double threshold) const
{
    std::vector<std::int32_t> positions;
    if (!mesh || !m_initialized)
        return positions;
    try {
        const std::vector<double> values = assessElementQualities(mesh, BrelmQualityAssessmentMetric::CompositeQuality);
        for (size_t i = 0; i < values.size(); ++i)
            if (values[i] < threshold)
                positions.push_back(static_cast<std::int32_t>(i));
    } catch (const std::exception& e) {
        writeError(std::string("Exception during poor element identification: ") + e.what());
    }
    return positions;
}

// Report ------------------------------------------------------------------------------------

std::string BrelmMeshQualityController::generateQualityReport(const BrelmMesh* mesh,
                                                              const BrelmQualityControlParameters& parameters) const
{
    if (!mesh || !m_initialized)
        return "Error: Invalid mesh or controller not initialized\n";
    std::ostringstream out;
    // The classic locale keeps '.' as the decimal mark and adds no digit grouping, whatever the
    // global locale is.
    out.imbue(std::locale::classic());
    try {
        const std::int32_t elements = mesh->getElementCount();
        out << "=== Mesh Quality Control Report ===\n\n";
        out << "Mesh Information:\n";
        out << "  Elements: " << elements << '\n';
        out << "  Nodes: " << mesh->getNodeCount() << "\n\n";
        out << "Quality Assessment:\n";
        for (BrelmQualityAssessmentMetric metric : parameters.assessmentMetrics) {
            const std::vector<double> values = assessElementQualities(mesh, metric);
            // A metric whose assessment failed on the first element, such as VolumeRatio, is left
            // out of the report.
            if (values.empty())
                continue;
            double sum = 0.0;
            for (double v : values)
                sum += v;
            // std::fixed and the precision stay set on the stream, so later doubles print with 4
            // decimals until the precision is changed to 1 below.
            out << "  " << qualityAssessmentMetricToString(metric) << ":\n" << std::fixed << std::setprecision(4);
            out << "    Min: " << *std::min_element(values.begin(), values.end()) << '\n';
            out << "    Max: " << *std::max_element(values.begin(), values.end()) << '\n';
            out << "    Avg: " << sum / static_cast<double>(values.size()) << '\n';
        }
        const size_t poor = identifyPoorQualityElements(mesh, parameters.qualityThreshold).size();
        // A mesh without elements has no poor share: 0.0 rather than 0 / 0.
        const double share = elements > 0 ? static_cast<double>(poor) * 100.0 / elements : 0.0;
        out << "\nQuality Analysis:\n";
        out << "  Poor quality elements: " << poor << " (" << std::fixed << std::setprecision(1) << share << "%)\n";
        out << "\nRecommendations:\n";
        // The advice turns aggressive above 10%: with 1000 elements, 101 poor elements count as
        // aggressive and 100 as targeted.
        if (static_cast<double>(poor) > 0.1 * elements) {
            out << "  - Consider aggressive quality improvement\n";
            out << "  - Enable all improvement techniques\n";
        } else if (poor > 0) {
            out << "  - Apply targeted quality improvement\n";
            out << "  - Focus on element reconnection and node repositioning\n";
        } else {
            out << "  - Mesh quality is acceptable\n";
            out << "  - Consider quality monitoring during simulation\n";
        }
        out << "\nPerformance Recommendations:\n";
        if (elements > 100000) {
            out << "  - Enable GPU acceleration for large meshes\n";
            // hardware_concurrency may return 0 when the count cannot be determined, and that 0 is
            // printed as it is.
            out << "  - Use parallel processing with " << std::thread::hardware_concurrency() << " threads\n";
        }
        if (parameters.enableRealTimeMonitoring)
            out << "  - Real-time monitoring recommended for critical applications\n";
    } catch (const std::exception& e) {
        // The message is appended after whatever part of the report was already written.
        out << "Exception during report generation: " << e.what() << '\n';
    }
    return out.str();
}

// Statistics ------------------------------------------------------------------------------

void BrelmMeshQualityController::updateStatistics(const BrelmQualityImprovementResult& result)
{
    std::lock_guard<std::mutex> lock(m_statisticsMutex);
    BrelmQualityControllerStatistics& s = m_statistics;
    const double n = static_cast<double>(s.totalOperations);
    s.totalOperations += 1;
    s.totalProcessingTimeMs += result.processingTimeMs;
    // Each rate is a running mean, (n * old + new) / (n + 1): after 3 operations at a 66.67%
    // success rate, a fourth success gives 75%.
    s.averageImprovement = (n * s.averageImprovement + result.improvementPercentage) / (n + 1.0);
    s.totalElementsImproved += result.elementsImproved;
    s.successRate = (n * s.successRate + (result.success ? 100.0 : 0.0)) / (n + 1.0);
    s.gpuUsageRate = (n * s.gpuUsageRate + (result.usedGPU ? 100.0 : 0.0)) / (n + 1.0);
    // A single GPU run sets cpuOnlyRate to 0 for good; only resetStatistics restores it to 1.
    if (result.usedGPU)
        s.cpuOnlyRate = 0.0;
}

BrelmQualityControllerStatistics BrelmMeshQualityController::getStatistics() const
{
    std::lock_guard<std::mutex> lock(m_statisticsMutex);
    // A copy is returned under the lock, so the caller never sees a half-updated record.
    return m_statistics;
}

void BrelmMeshQualityController::resetStatistics()
{
    std::lock_guard<std::mutex> lock(m_statisticsMutex);
    m_statistics = BrelmQualityControllerStatistics();
    // The default-constructed record already has 1.0 here; the assignment restores that value
    // explicitly.
    m_statistics.cpuOnlyRate = 1.0;
}

// Names -------------------------------------------------------------------------------------

std::string BrelmMeshQualityController::qualityAssessmentMetricToString(BrelmQualityAssessmentMetric metric)
{
    // These names label the metric sections of generateQualityReport.
    switch (metric) {
    case BrelmQualityAssessmentMetric::AspectRatio: return "Aspect Ratio";
    case BrelmQualityAssessmentMetric::Skewness: return "Skewness";
    case BrelmQualityAssessmentMetric::VolumeRatio: return "Volume Ratio";
    case BrelmQualityAssessmentMetric::JacobianDeterminant: return "Jacobian Determinant";
    case BrelmQualityAssessmentMetric::EdgeLengthRatio: return "Edge Length Ratio";
    case BrelmQualityAssessmentMetric::AngleQuality: return "Angle Quality";
    case BrelmQualityAssessmentMetric::Orthogonality: return "Orthogonality";
    case BrelmQualityAssessmentMetric::CompositeQuality: return "Composite Quality";
    default: return "Unknown";
    }
}

std::string BrelmMeshQualityController::qualityControlStrategyToString(BrelmQualityControlStrategy strategy)
{
    switch (strategy) {
    case BrelmQualityControlStrategy::Conservative: return "Conservative";
    case BrelmQualityControlStrategy::Balanced: return "Balanced";
    case BrelmQualityControlStrategy::Aggressive: return "Aggressive";
    case BrelmQualityControlStrategy::RealTime: return "Real-time";
    case BrelmQualityControlStrategy::BatchProcessing: return "Batch Processing";
    default: return "Unknown";
    }
}

std::string BrelmMeshQualityController::qualityImprovementTechniqueToString(BrelmQualityImprovementTechnique technique)
{
    switch (technique) {
    case BrelmQualityImprovementTechnique::NodeRepositioning: return "Node Repositioning";
    case BrelmQualityImprovementTechnique::ElementReconnection: return "Element Reconnection";
    case BrelmQualityImprovementTechnique::ElementSubdivision: return "Element Subdivision";
    case BrelmQualityImprovementTechnique::ElementCoarsening: return "Element Coarsening";
    case BrelmQualityImprovementTechnique::BoundaryLayerOptimization: return "Boundary Layer Optimization";
    case BrelmQualityImprovementTechnique::HybridOptimization: return "Hybrid Optimization";
    default: return "Unknown";
    }
}
