// Running statistics of a refiner and the plain-text report of one run.

#include "BrelmAdaptiveMeshRefinement.h"

#include <iomanip>
#include <locale>
#include <sstream>

BrelmRefinementStatistics BrelmAdaptiveMeshRefinement::getStatistics() const
{
    // Returns a copy, so callers see one consistent snapshot.
    std::lock_guard<std::mutex> lock(m_statisticsMutex);
    return m_statistics;
}

void BrelmAdaptiveMeshRefinement::resetStatistics()
{
    std::lock_guard<std::mutex> lock(m_statisticsMutex);
    // Only the statistics are reset; refinement levels are kept.
    m_statistics = BrelmRefinementStatistics();
}

// The sums add every run. A run with no finished cycle leaves the two averages unchanged.
void BrelmAdaptiveMeshRefinement::updateStatistics(const BrelmAdaptiveRefinementResult& result)
{
    std::lock_guard<std::mutex> lock(m_statisticsMutex);
    m_statistics.totalRefinementCycles += result.refinementCycles;
    m_statistics.totalTime += result.totalTime;
    m_statistics.totalElementsRefined += result.elementsRefined;
    m_statistics.totalElementsCoarsened += result.elementsCoarsened;
    if (result.refinementCycles > 0) {
        // Each run weighs one half against everything before it.
        m_statistics.averageErrorReduction = (result.errorReduction + m_statistics.averageErrorReduction) * 0.5;
        m_statistics.averageQualityImprovement =
            (result.qualityImprovement + m_statistics.averageQualityImprovement) * 0.5;
    }
    // Fixed at 2.0 by any run that used the GPU, and kept until resetStatistics.
    if (result.gpuAccelerationUsed)
        m_statistics.gpuSpeedupFactor = 2.0;
}

std::string BrelmAdaptiveMeshRefinement::generateRefinementReport(const BrelmAdaptiveRefinementResult& result)
{
    std::ostringstream out;
    // The classic locale keeps a '.' decimal point and no digit grouping.
    out.imbue(std::locale::classic());
    out << "=== Adaptive Mesh Refinement Report ===\n\n";
    out << "Status: " << (result.success ? "Success" : "Failed") << "\n";
    // A failed run reports only its status and its message.
    if (!result.success) {
        out << "Error: " << result.errorMessage << "\n";
        return out.str();
    }
    out << "Refinement Statistics:\n";
    out << "  Refinement cycles: " << result.refinementCycles << "\n";
    out << "  Elements refined: " << result.elementsRefined << "\n";
    out << "  Elements coarsened: " << result.elementsCoarsened << "\n";
    out << "  Nodes added: " << result.nodesAdded << "\n";
    out << "  Nodes removed: " << result.nodesRemoved << "\n\n";
    out << "Quality Metrics:\n";
    // Stream flags stay in effect, so the precision set here carries into later lines until it is
    // changed.
    out << std::fixed << std::setprecision(4);
    out << "  Initial quality: " << result.initialQuality << "\n";
    out << "  Final quality: " << result.finalQuality << "\n";
    out << std::setprecision(2);
    out << "  Quality improvement: " << result.qualityImprovement << "%\n\n";
    out << "Error Metrics:\n";
    // Precision is still 2 at this point, so errors print in the form 1.23e-03.
    out << std::scientific;
    out << "  Initial error: " << result.initialError << "\n";
    out << "  Final error: " << result.finalError << "\n";
    out << std::fixed;
    out << "  Error reduction: " << result.errorReduction << "%\n";
    out << std::scientific;
    out << "  Convergence rate: " << result.convergenceRate << "\n\n";
    out << "Performance Metrics:\n";
    // From here on values print in fixed form with one decimal; the integer counts are not
    // affected by these settings.
    out << std::fixed << std::setprecision(1);
    out << "  Total time: " << result.totalTime << " ms\n";
    out << "  Average time per cycle: " << result.averageTimePerCycle << " ms\n";
    out << "  GPU acceleration: " << (result.gpuAccelerationUsed ? "Yes" : "No") << "\n";
    out << "  Threads used: " << result.threadsUsed << "\n";
    out << "  Memory usage: " << result.memoryUsageMB << " MB\n\n";
    out << "Mesh Size Metrics:\n";
    out << "  Final elements: " << result.finalElementCount << "\n";
    out << "  Final nodes: " << result.finalNodeCount << "\n";
    out << std::setprecision(2);
    out << "  Size reduction factor: " << result.sizeReductionFactor << "\n";
    return out.str();
}
