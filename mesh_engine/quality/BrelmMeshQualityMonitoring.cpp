// BrelmMeshQualityController: the improvement loop and the real-time monitoring thread.
#include "BrelmMeshQualityController.h"

#include "BrelmMesh.h"
#include "BrelmPerformanceOptimizer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <sstream>

namespace {

using Clock = std::chrono::steady_clock;

// Called from both the starting thread and the monitoring thread; each message is one line,
// flushed at once.
void writeMonitoringError(const std::string& line) { std::cerr << line << '\n' << std::flush; }

} // namespace

// Improvement -------------------------------------------------------------------------------

double BrelmMeshQualityController::calculateStandardDeviation(const std::vector<double>& values)
{
    // An empty list gives 0 rather than a division by zero.
    if (values.empty())
        return 0.0;
    double sum = 0.0;
    for (double v : values)
        sum += v;
    const double mean = sum / static_cast<double>(values.size());
    double squares = 0.0;
    for (double v : values)
        squares += (v - mean) * (v - mean);
    // This is the population deviation, dividing by the count and not by the count minus one. For
    // {1, 3} the mean is 2, the squared deviations sum to 2, and sqrt(2 / 2) gives 1.
    return std::sqrt(squares / static_cast<double>(values.size()));
}

std::vector<std::int32_t> BrelmMeshQualityController::createQualityHistogram(const std::vector<double>& values,
                                                                            std::int32_t bins)
{
    // A non-positive bin count gives an empty histogram instead of a zero-sized or negative
    // allocation.
    if (bins <= 0)
        return {};
    std::vector<std::int32_t> counts(static_cast<size_t>(bins), 0);
    for (double v : values) {
        const double scaled = static_cast<double>(bins) * v;
        // Values are expected in [0, 1]. With 10 bins, 0.37 scales to 3.7 and falls in bin 3, 1.0
        // scales to 10 and is clamped into bin 9, and -0.2 is clamped into bin 0. NaN and negative
        // infinity go to bin 0, and positive infinity to the last bin.
        int bin = std::isfinite(scaled) ? static_cast<int>(scaled) : (scaled > 0 ? bins - 1 : 0);
        bin = std::max(0, std::min(bins - 1, bin));
        ++counts[static_cast<size_t>(bin)];
    }
    return counts;
}

bool BrelmMeshQualityController::checkConvergence(const std::vector<double>& current,
                                                  const std::vector<double>& previous, double tolerance)
{
    // Lists of different length are never reported as converged.
    if (current.size() != previous.size())
        return false;
    double sum = 0.0;
    // The test is on the mean absolute change per element. {0.5, 0.7} against {0.4, 0.7} sums to
    // 0.1 and averages 0.05, so it converges under a tolerance of 0.1.
    for (size_t k = 0; k < current.size(); ++k)
        sum += std::fabs(current[k] - previous[k]);
    // Two empty lists give 0 / 0, which is not below any tolerance.
    return sum / static_cast<double>(current.size()) < tolerance;
}

// Returning true marks the technique as applied, so the improvement loop goes on to its
// convergence test instead of stopping after the first iteration.
bool BrelmMeshQualityController::applyTechnique(BrelmQualityImprovementTechnique, BrelmMesh*,
                                                BrelmQualityImprovementResult&) const
{
    // No technique has an algorithm behind it yet: each leaves the mesh as it is and so
    // counts no element or node as improved.
    return true;
}

BrelmQualityImprovementResult BrelmMeshQualityController::improveMeshQuality(
    BrelmMesh* mesh, const BrelmQualityControlParameters& parameters)
{
    BrelmQualityImprovementResult result;
    // Returns before any assessment or performance session starts, with errorMessage set.
    if (!mesh || !m_initialized) {
        result.errorMessage = "Invalid mesh or controller not initialized";
        return result;
    }
    try {
        const Clock::time_point start = Clock::now();
        result.initialQuality = assessOverallMeshQuality(mesh, parameters.assessmentMetrics);
        result.threadsUsed = parameters.enableParallelProcessing ? parameters.threadCount : 1;
        result.usedGPU = parameters.useGPU && m_gpuEnabled;
        // The session brackets the whole loop and is ended only after the statistics have been
        // updated.
        if (m_performanceOptimizer)
            m_performanceOptimizer->startPerformanceSession("QualityImprovement");

        bool converged = false;
        // The loop ends after maxIterations or once an iteration converges. A maxIterations of 0
        // or less runs no iteration at all.
        for (std::int32_t iteration = 0; iteration < parameters.maxIterations && !converged; ++iteration) {
            // The per-element composite qualities taken before this iteration's techniques are the
            // baseline for the convergence test.
            const std::vector<double> previous =
                assessElementQualities(mesh, BrelmQualityAssessmentMetric::CompositeQuality);
            bool applied = false;
            for (BrelmQualityImprovementTechnique technique : parameters.techniques) {
                const int value = static_cast<int>(technique);
                // Only technique values 0 to 5 reach applyTechnique. Any other value is skipped
                // but is still followed by the target check.
                if (value >= 0 && value <= 5)
                    applied = applyTechnique(technique, mesh, result) || applied;
                // Once overall quality reaches targetQuality, the remaining techniques of this
                // iteration are skipped. The outer loop still runs its convergence test and may
                // continue.
                if (assessOverallMeshQuality(mesh, parameters.assessmentMetrics) >= parameters.targetQuality)
                    break;
            }
            ++result.iterationsPerformed;
            // When no technique ran there is nothing to compare, so the loop stops after this
            // iteration. Otherwise it stops once the mean per-element change falls below
            // convergenceTolerance.
            if (applied) {
                const std::vector<double> current =
                    assessElementQualities(mesh, BrelmQualityAssessmentMetric::CompositeQuality);
                converged = checkConvergence(current, previous, parameters.convergenceTolerance);
            } else {
                converged = true;
            }
            if (parameters.progressCallback) {
                std::ostringstream line;
                line.imbue(std::locale::classic());
                // The iteration counter is zero-based, so the first report reads "Iteration 1".
                // The classic locale keeps the decimal point a dot, e.g. "Quality = 0.742".
                line << "Iteration " << iteration + 1 << ": Quality = " << std::fixed << std::setprecision(3)
                     << assessOverallMeshQuality(mesh, parameters.assessmentMetrics);
                parameters.progressCallback(line.str());
            }
        }

        result.finalQuality = assessOverallMeshQuality(mesh, parameters.assessmentMetrics);
        // This is the relative change against the initial value: 0.5 rising to 0.6 gives 20
        // percent. A non-positive initial quality gives 0 instead of a division by zero or a
        // flipped sign.
        result.improvementPercentage =
            result.initialQuality > 0.0
                ? (result.finalQuality - result.initialQuality) / result.initialQuality * 100.0
                : 0.0;
        const std::vector<double> finalValues =
            assessElementQualities(mesh, BrelmQualityAssessmentMetric::CompositeQuality);
        // Ten equal bins over [0, 1], plus the population deviation, both taken from the final
        // per-element qualities.
        result.qualityHistogram = createQualityHistogram(finalValues, 10);
        result.qualityStandardDeviation = calculateStandardDeviation(finalValues);
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
        // Integer division before the cast keeps whole milliseconds only, so 12.9 ms elapsed is
        // stored as 12.
        result.processingTimeMs = static_cast<double>(ns / 1000000);
        if (m_performanceOptimizer)
            result.memoryUsageMB = static_cast<double>(m_performanceOptimizer->getMemoryUsage()) * 9.5367431640625e-7;
        result.success = true;
        // updateStatistics sees only successful runs; results from the early return or the catch
        // block are not recorded.
        updateStatistics(result);
        if (m_performanceOptimizer)
            m_performanceOptimizer->endPerformanceSession();
    } catch (const std::exception& e) {
        result.success = false;
        result.errorMessage = std::string("Exception during quality improvement: ") + e.what();
    }
    return result;
}

// Monitoring --------------------------------------------------------------------------------

bool BrelmMeshQualityController::startRealTimeMonitoring(BrelmMesh* mesh,
                                                         const BrelmQualityControlParameters& parameters)
{
    // Refuses a second start while monitoring is active, as well as a null mesh or an
    // uninitialised controller.
    if (!mesh || !m_initialized || m_monitoringActive.load())
        return false;
    try {
        m_monitoredMesh = mesh;
        m_monitoringParameters = parameters;
        // The flag must be set before the thread starts, because monitoringThreadFunction returns
        // at once if it finds it false.
        m_monitoringActive.store(true);
        // The thread reads m_monitoredMesh and m_monitoringParameters without a lock, so both are
        // set first and must stay unchanged until stopRealTimeMonitoring has joined the thread.
        m_monitoringThread = std::make_shared<std::thread>(&BrelmMeshQualityController::monitoringThreadFunction, this);
        return true;
    } catch (const std::exception& e) {
        writeMonitoringError(std::string("Exception starting real-time monitoring: ") + e.what());
        return false;
    }
}

void BrelmMeshQualityController::stopRealTimeMonitoring()
{
    if (!m_monitoringActive.load())
        return;
    {
        // Clearing the flag under m_wakeMutex means the thread cannot test its predicate, see the
        // flag still true, and then miss the notification before it starts waiting.
        std::lock_guard<std::mutex> lock(m_wakeMutex);
        m_monitoringActive.store(false);
    }
    m_wake.notify_all();
    // Joining before clearing m_monitoredMesh keeps the thread from using the pointer after this
    // method returns.
    if (m_monitoringThread && m_monitoringThread->joinable())
        m_monitoringThread->join();
    m_monitoringThread.reset();
    m_monitoredMesh = nullptr;
}

BrelmRealTimeQualityData BrelmMeshQualityController::getCurrentQualityData() const
{
    std::lock_guard<std::mutex> lock(m_qualityDataMutex);
    // Returns a copy taken under the same mutex the updater holds, so a caller never sees a
    // half-updated record.
    return m_currentQualityData;
}

void BrelmMeshQualityController::monitoringThreadFunction()
{
    if (!m_monitoringActive.load())
        return;
    // monitoringInterval is in seconds, so 0.25 gives a 250 ms pause. Anything under 0.001
    // truncates to 0, and the thread then yields instead of sleeping between updates.
    const long long pause = static_cast<long long>(static_cast<std::int32_t>(m_monitoringParameters.monitoringInterval * 1000.0));
    while (true) {
        // Each pass updates first and checks the flag only after the pause, so at least one update
        // happens after a start.
        if (m_monitoredMesh)
            updateQualityData(m_monitoredMesh);
        if (pause > 0) {
            // Sleeps the interval out, or less when monitoring stops meanwhile.
            const Clock::time_point until = Clock::now() + std::chrono::milliseconds(pause);
            std::unique_lock<std::mutex> lock(m_wakeMutex);
            // wait_until returns early, with the predicate true, once stopRealTimeMonitoring
            // clears the flag and notifies.
            m_wake.wait_until(lock, until, [this] { return !m_monitoringActive.load(); });
        } else {
            std::this_thread::yield();
        }
        if (!m_monitoringActive.load())
            break;
    }
}

void BrelmMeshQualityController::updateQualityData(const BrelmMesh* mesh)
{
    // The lock is held for the whole assessment, so getCurrentQualityData blocks while a pass is
    // running.
    std::lock_guard<std::mutex> lock(m_qualityDataMutex);
    try {
        BrelmRealTimeQualityData& data = m_currentQualityData;
        const auto ns =
            std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
        // This is whole seconds since the steady clock's epoch, not wall-clock time; integer
        // division drops the fraction.
        data.timestamp = static_cast<double>(ns / 1000000000);
        const std::vector<double> values = assessElementQualities(mesh, BrelmQualityAssessmentMetric::CompositeQuality);
        // A mesh that yields no element qualities leaves the previous statistics as they were.
        if (!values.empty()) {
            double sum = 0.0;
            double smallest = values.front();
            double largest = values.front();
            std::int32_t poor = 0;
            for (double v : values) {
                sum += v;
                smallest = std::min(smallest, v);
                largest = std::max(largest, v);
                // An element counts as poor only when strictly below qualityThreshold; one exactly
                // at the threshold is not poor.
                poor += v < m_monitoringParameters.qualityThreshold ? 1 : 0;
            }
            data.averageQuality = sum / static_cast<double>(values.size());
            data.minQuality = smallest;
            data.maxQuality = largest;
            data.poorElementCount = poor;
            data.totalElements = static_cast<std::int32_t>(values.size());
        }
        // The history gains one entry per pass, even when no qualities were found, in which case
        // it repeats the last average. Beyond MAX_QUALITY_HISTORY entries, the oldest is dropped.
        data.qualityHistory.push_back(data.averageQuality);
        if (data.qualityHistory.size() > MAX_QUALITY_HISTORY)
            data.qualityHistory.erase(data.qualityHistory.begin());
    } catch (const std::exception& e) {
        writeMonitoringError(std::string("Exception during quality data update: ") + e.what());
    }
}
