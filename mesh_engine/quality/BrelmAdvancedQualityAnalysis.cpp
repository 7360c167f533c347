// BrelmAdvancedQualityOptimizer: the analysis with its quality classes, the problematic
// elements and the text report.
#include "BrelmAdvancedQualityOptimizer.h"

#include "BrelmAdvancedQualityMeasures.h"
#include "BrelmMesh.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <thread>

using namespace brelm_internal;

// Each element's quality is the mean of the scores of the chosen methods, and only non-negative
// scores take part. Null elements are skipped. Each array in the result is indexed like the
// non-null elements in mesh order.
BrelmAdvancedQualityResult
BrelmAdvancedQualityOptimizer::analyzeQuality(const BrelmMesh* mesh,
                                              const std::vector<BrelmQualityAnalysisMethod>& methods) const
{
    BrelmAdvancedQualityResult result;
    if (!mesh || !m_initialized) {
        result.errorMessage = "Invalid mesh or optimizer not initialized";
        return result;
    }
    try {
        const auto start = std::chrono::steady_clock::now();
        std::vector<const BrelmMeshElement*> elements;
        elements.reserve(mesh->getElements().size());
        for (const BrelmMeshElement* element : mesh->getElements())
            if (element)
                elements.push_back(element);
        // A mesh with no non-null elements counts as a successful analysis with no per-element
        // values.
        if (elements.empty()) {
            result.success = true;
            return result;
        }
        const std::vector<BrelmQualityAnalysisMethod> used =
            methods.empty() ? std::vector<BrelmQualityAnalysisMethod>{BrelmQualityAnalysisMethod::OffsetError,
                                                                      BrelmQualityAnalysisMethod::NormalError,
                                                                      BrelmQualityAnalysisMethod::CompositeQuality}
                            : methods;
        result.elementQualities.reserve(elements.size());
        result.offsetErrors.reserve(elements.size());
        result.normalValues.reserve(elements.size());
        // The minimum and maximum start at opposite ends of the 0–1 range, so the first element's
        // quality replaces both when it lies in that range.
        result.minQuality = 1.0;
        result.maxQuality = 0.0;
        const BrelmQualityThresholds& t = m_qualityThresholds;
        double total = 0.0;
        std::vector<BrelmPoint3D> p;
        for (const BrelmMeshElement* element : elements) {
            const bool resolved = advancedPositions(*mesh, *element, p);
            double offset = 0.0;
            double normal = 0.0;
            double sum = 0.0;
            int counted = 0;
            for (BrelmQualityAnalysisMethod method : used) {
                double v = 0.0;
                switch (method) {
                case BrelmQualityAnalysisMethod::OffsetError:
                    // Without the integration flag the offset stays 0 and scores 1. Otherwise the
                    // score is 1 minus offset / tolerance, floored at 0: for example, offset 0.005
                    // with tolerance 0.01 scores 0.5, and any offset at or above the tolerance
                    // scores 0.
                    if (m_smeshIntegration)
                        offset = offsetError(p);
                    v = 1.0 - std::min(offset / t.offsetTolerance, 1.0);
                    break;
                case BrelmQualityAnalysisMethod::NormalError:
                    if (m_smeshIntegration)
                        normal = normalValue(*mesh, *element, p);
                    // Without the integration flag this scores 0, which still counts toward the
                    // average.
                    v = m_smeshIntegration ? normal : 0.0;
                    break;
                case BrelmQualityAnalysisMethod::CurvatureTensor:
                    // Without curvature analysis v stays 0 and still counts. Otherwise the score
                    // is 1 / (max|k| · tolerance + 1); for example, k1 = 2, k2 = -1 and tolerance
                    // 0.5 give 1 / 2.
                    if (m_curvatureAnalysis) {
                        double k1 = 0.0, k2 = 0.0;
                        curvatureEstimate(p, k1, k2);
                        v = 1.0 / (std::max(std::fabs(k1), std::fabs(k2)) * t.curvatureTolerance + 1.0);
                    }
                    break;
                case BrelmQualityAnalysisMethod::JacobianDeterminant:
                case BrelmQualityAnalysisMethod::ScaledJacobian:
                    v = scaledJacobian(*element, resolved, p);
                    break;
                case BrelmQualityAnalysisMethod::AdvancedAspectRatio:
                    v = advancedAspectRatio(p);
                    break;
                case BrelmQualityAnalysisMethod::EdgeLengthRatio:
                    v = 1.0 / (advancedSkewness(p) + 1.0);
                    break;
                case BrelmQualityAnalysisMethod::CompositeQuality:
                    // The composite weighs skewness 0.3, aspect 0.4 and orthogonality 0.3; for
                    // example, skewness 0.2, aspect 0.8 and orthogonality 0.9 give 0.24 + 0.32 +
                    // 0.27 = 0.83.
                    v = (1.0 - advancedSkewness(p)) * 0.3 + advancedAspectRatio(p) * 0.4 +
                        advancedOrthogonality(p) * 0.3;
                    break;
                default:
                    // An unhandled method skips the counting below, so it neither adds to the sum
                    // nor raises the divisor.
                    continue;
                }
                if (v >= 0.0) {
                    sum += v;
                    ++counted;
                }
            }
            // As an example, scores of 0.5 for offset, 0.9 for normal and 0.83 for composite give
            // (0.5 + 0.9 + 0.83) / 3 ≈ 0.743. An element with no counted score gets 0.
            const double q = counted > 0 ? sum / counted : 0.0;
            result.elementQualities.push_back(q);
            result.offsetErrors.push_back(offset);
            result.normalValues.push_back(normal);
            result.minQuality = std::min(result.minQuality, q);
            result.maxQuality = std::max(result.maxQuality, q);
            total += q;
            result.maxOffsetError = std::max(result.maxOffsetError, offset);
            // The normal error is 1 minus the normal value, so an element skipped by the
            // integration flag adds an error of 1.
            result.maxNormalError = std::max(result.maxNormalError, 1.0 - normal);
            // The first threshold met, from excellent downward, picks the class. Anything below
            // acceptable goes on the problematic list, and elements below the poor threshold are
            // counted as critical.
            if (q >= t.excellentThreshold) {
                ++result.excellentCount;
            } else if (q >= t.goodThreshold) {
                ++result.goodCount;
            } else if (q >= t.acceptableThreshold) {
                ++result.acceptableCount;
            } else {
                if (q >= t.poorThreshold)
                    ++result.poorCount;
                else
                    ++result.criticalCount;
                result.problematicElements.push_back(element->getId());
            }
        }
        // The count is at least 1 here because of the earlier empty return.
        const double count = static_cast<double>(elements.size());
        result.overallQuality = result.averageQuality = total / count;
        double offsets = 0.0, normals = 0.0, squares = 0.0;
        for (size_t i = 0; i < elements.size(); ++i) {
            offsets += result.offsetErrors[i];
            normals += result.normalValues[i];
            squares += (result.elementQualities[i] - result.averageQuality) *
                       (result.elementQualities[i] - result.averageQuality);
        }
        result.averageOffsetError = offsets / count;
        result.averageNormalError = 1.0 - normals / count;
        // This is the population deviation, dividing by the element count rather than by count −
        // 1.
        result.standardDeviation = std::sqrt(squares / count);
        std::sort(result.problematicElements.begin(), result.problematicElements.end());

        // The curvature figures describe the first element of the mesh.
        advancedPositions(*mesh, *elements.front(), p);
        // The curvature is estimated whether or not curvature analysis is on.
        double k1 = 0.0, k2 = 0.0;
        curvatureEstimate(p, k1, k2);
        result.principalCurvature1 = k1;
        result.principalCurvature2 = k2;
        result.gaussianCurvature = k1 * k2;
        result.meanCurvature = (k1 + k2) / 2.0;

        const auto ns =
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
        // Nanoseconds are cut to whole milliseconds by integer division before conversion; for
        // example, 2,999,999 ns becomes 2 ms.
        result.analysisTimeMs = static_cast<double>(ns / 1000000);
        result.elementCount = static_cast<std::int32_t>(elements.size());
        result.success = true;
    } catch (const std::exception& e) {
        // Values already written before the exception stay in the result.
        result.success = false;
        result.errorMessage = std::string("Exception during quality analysis: ") + e.what();
    }
    return result;
}

// The thresholds argument is ignored; the list comes from a full analysis with the default methods
// and the stored thresholds.
std::vector<std::int32_t> BrelmAdvancedQualityOptimizer::identifyProblematicElements(
    const BrelmMesh* mesh, const BrelmQualityThresholds&) const
{
    if (!mesh || !m_initialized)
        return {};
    try {
        return analyzeQuality(mesh, {}).problematicElements;
    } catch (const std::exception& e) {
        std::cerr << "Exception during problematic element identification: " << e.what() << '\n';
        return {};
    }
}

std::string BrelmAdvancedQualityOptimizer::generateAdvancedQualityReport(
    const BrelmMesh* mesh, const BrelmAdvancedOptimizationParameters&) const
{
    if (!mesh || !m_initialized)
        return "Error: Invalid mesh or optimizer not initialized\n";
    std::ostringstream out;
    // The classic locale keeps a '.' decimal point and no digit grouping, whatever the global
    // locale is.
    out.imbue(std::locale::classic());
    try {
        const BrelmAdvancedQualityResult r = analyzeQuality(mesh, {});
        const BrelmQualityThresholds& t = m_qualityThresholds;
        const std::int32_t elements = mesh->getElementCount();
        // Shares divide by the mesh's element count, not by the analysed count; for example, 25 of
        // 200 gives 12.5, and an empty mesh gives 0.
        const auto share = [elements](std::int32_t count) {
            return elements > 0 ? count * 100.0 / elements : 0.0;
        };
        out << "=== Advanced Mesh Quality Report ===\n\n";
        out << "Mesh Information:\n";
        out << "  Elements: " << elements << '\n';
        out << "  Nodes: " << mesh->getNodeCount() << '\n';
        out << "  Analysis Time: " << r.analysisTimeMs << " ms\n\n";
        out << "Overall Quality Assessment:\n" << std::fixed << std::setprecision(4);
        out << "  Overall Quality: " << r.overallQuality << '\n';
        out << "  Min Quality: " << r.minQuality << '\n';
        out << "  Max Quality: " << r.maxQuality << '\n';
        out << "  Average Quality: " << r.averageQuality << '\n';
        out << "  Standard Deviation: " << r.standardDeviation << "\n\n";
        // Each percentage leaves the stream at one decimal for the next threshold.
        out << "Quality Distribution:\n";
        out << "  Excellent (>= " << t.excellentThreshold << "): " << r.excellentCount << " (" << std::setprecision(1)
            << share(r.excellentCount) << "%)\n";
        out << "  Good (>= " << t.goodThreshold << "): " << r.goodCount << " (" << share(r.goodCount) << "%)\n";
        out << "  Acceptable (>= " << t.acceptableThreshold << "): " << r.acceptableCount << " ("
            << share(r.acceptableCount) << "%)\n";
        out << "  Poor (>= " << t.poorThreshold << "): " << r.poorCount << " (" << share(r.poorCount) << "%)\n";
        out << "  Critical (< " << t.criticalThreshold << "): " << r.criticalCount << " (" << share(r.criticalCount)
            << "%)\n\n";
        // Six decimals are restored for the error and curvature figures.
        out << std::setprecision(6);
        out << "SMesh Quality Metrics:\n";
        out << "  Max Offset Error: " << r.maxOffsetError << '\n';
        out << "  Average Offset Error: " << r.averageOffsetError << '\n';
        out << "  Max Normal Error: " << r.maxNormalError << '\n';
        out << "  Average Normal Error: " << r.averageNormalError << "\n\n";
        out << "Curvature Analysis:\n";
        out << "  Principal Curvature 1: " << r.principalCurvature1 << '\n';
        out << "  Principal Curvature 2: " << r.principalCurvature2 << '\n';
        out << "  Gaussian Curvature: " << r.gaussianCurvature << '\n';
        out << "  Mean Curvature: " << r.meanCurvature << "\n\n";
        out << "Optimization Recommendations:\n";
        // The aggressive advice is chosen when any element is critical or poor elements exceed a
        // tenth; for example, 101 poor out of 1000 qualifies.
        if (r.criticalCount > 0 || r.poorCount > 0.1 * elements) {
            out << "  - Apply aggressive quality optimization with adaptive remeshing\n";
            out << "  - Enable all improvement techniques including node insertion\n";
            out << "  - Consider curvature-based adaptation for complex geometries\n";
        } else if (r.acceptableCount > 0.3 * elements) {
            out << "  - Apply balanced quality improvement with smoothing and edge swapping\n";
            out << "  - Focus on Laplacian and CVT smoothing techniques\n";
        } else {
            out << "  - Mesh quality is good, consider monitoring during simulation\n";
            out << "  - Light smoothing may provide additional improvements\n";
        }
        out << '\n';
        out << "Performance Recommendations:\n";
        if (elements > 100000) {
            out << "  - Enable GPU acceleration for large meshes\n";
            // hardware_concurrency may report 0 when it cannot tell.
            out << "  - Use parallel processing with " << std::thread::hardware_concurrency() << " threads\n";
        }
        if (r.maxOffsetError > t.offsetTolerance)
            out << "  - Apply SMesh adaptive remeshing to reduce offset errors\n";
        if (r.maxNormalError > 1.0 - t.normalTolerance)
            out << "  - Apply curvature-based optimization for normal error reduction\n";
    } catch (const std::exception& e) {
        // On an exception the report keeps whatever was already written, followed by the message.
        out << "Exception during report generation: " << e.what() << '\n';
    }
    return out.str();
}
