// Marking passes: one shared marker list per element, 1 refine, -1 coarsen, 0 keep.

#include "BrelmAdaptiveMeshRefinement.h"

#include "BrelmMesh.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <iostream>

namespace {

// Raises a marker to at least 1, turning keep or coarsen into refine without lowering anything.
void markForRefinement(int& marker) { marker = std::max(marker, 1); }

} // namespace

// Returns empty for a null mesh or a failed estimate. Level limits and validation run last, so the
// level caps and the 30% and 10% shares bind on whatever earlier passes marked. After an exception
// the partly processed markers are still returned.
std::vector<int> BrelmAdaptiveMeshRefinement::markElementsForRefinement(const BrelmMesh* mesh,
                                                                        const BrelmErrorEstimationResult& err,
                                                                        const BrelmAdaptiveRefinementParameters& params)
{
    std::vector<int> markers;
    if (!mesh || !err.success)
        return markers;
    try {
        markers.assign(static_cast<size_t>(mesh->getElementCount()), 0);
        applyErrorBasedMarking(mesh, err, params, markers);
        switch (static_cast<int>(params.criteriaType)) {
        case ERROR_DRIVEN: applyErrorDrivenMarking(mesh, err, params, markers); break;
        case FEATURE_BASED: applyFeatureBasedMarking(mesh, params, markers); break;
        case GRADIENT_BASED: applyGradientBasedMarking(mesh, params, markers); break;
        case PHYSICS_BASED: applyPhysicsBasedMarking(mesh, params, markers); break;
        case HYBRID: applyHybridMarking(mesh, err, params, markers); break;
        case USER_DEFINED: applyUserDefinedMarking(mesh, params, markers); break;
        default: break;
        }
        if (params.enableAnisotropicRefinement)
            applyAnisotropicMarking(mesh, params, markers);
        if (params.preserveBoundaries)
            applyBoundaryPreservationMarking(mesh, params, markers);
        if (params.enableQualityControl)
            applyQualityControlMarking(mesh, params, markers);
        if (params.enableCascadingRefinement)
            applyCascadingRefinement(mesh, params, markers);
        applyRefinementLevelLimits(mesh, params, markers);
        validateAndAdjustMarkers(mesh, markers);
    } catch (const std::exception& e) {
        std::cerr << "Exception during element marking: " << e.what() << std::endl;
    }
    return markers;
}

// Skipped unless there is one error per marker. The refine threshold is the larger of twice the
// mean and errorTolerance: mean 0.04 with tolerance 0.1 gives 0.1, mean 0.08 gives 0.16.
// Coarsening never overrides a refine mark.
void BrelmAdaptiveMeshRefinement::applyErrorBasedMarking(const BrelmMesh* mesh, const BrelmErrorEstimationResult& err,
                                                         const BrelmAdaptiveRefinementParameters& params,
                                                         std::vector<int>& markers)
{
    if (!mesh || err.elementErrors.empty() || err.elementErrors.size() != markers.size())
        return;
    const double refineAbove = std::max(2.0 * err.meanError, params.errorTolerance);
    for (size_t i = 0; i < markers.size(); ++i) {
        const double e = err.elementErrors[i];
        if (e > refineAbove)
            markForRefinement(markers[i]);
        else if (e < params.coarseningThreshold && markers[i] < 1)
            markers[i] = -1;
    }
}

void BrelmAdaptiveMeshRefinement::applyErrorDrivenMarking(const BrelmMesh* mesh, const BrelmErrorEstimationResult& err,
                                                          const BrelmAdaptiveRefinementParameters& params,
                                                          std::vector<int>& markers)
{
    if (!mesh || err.elementErrors.empty())
        return;
    // The loop runs over the shorter of the two lists, so a size mismatch reads past neither end.
    const size_t n = std::min(err.elementErrors.size(), markers.size());
    std::vector<double> sorted(err.elementErrors);
    std::sort(sorted.begin(), sorted.end(), std::greater<double>());
    // k is the floor of a fifth of the error count, and the threshold is the k-th largest error:
    // with 10 errors, the second largest. Below five errors k is 0 and errorTolerance is used.
    const size_t k = static_cast<size_t>(0.2 * static_cast<double>(err.elementErrors.size()));
    double threshold = params.errorTolerance;
    if (k >= 1 && k < err.elementErrors.size())
        threshold = sorted[k - 1];
    // Normalised errors against a raw-error threshold, as the criterion has always compared.
    for (size_t i = 0; i < n; ++i) {
        // Example: ten errors led by 0.5 and 0.4 give threshold 0.4. Normalised values 1.0 and 0.8
        // are marked, while 0.1 becomes 0.2 and is not. With maxError at most 1e-12 every
        // normalised value is 0.
        const double normalised = err.maxError > 1e-12 ? err.elementErrors[i] / err.maxError : 0.0;
        if (normalised > threshold)
            markForRefinement(markers[i]);
    }
}

// Leaves the markers untouched, as do the physics-based, boundary and cascading passes below.
void BrelmAdaptiveMeshRefinement::applyFeatureBasedMarking(const BrelmMesh*, const BrelmAdaptiveRefinementParameters&,
                                                           std::vector<int>&)
{
}

// Half the gradient magnitude is never below zero, so this criterion marks nothing.
void BrelmAdaptiveMeshRefinement::applyGradientBasedMarking(const BrelmMesh*, const BrelmAdaptiveRefinementParameters&,
                                                            std::vector<int>&)
{
}

void BrelmAdaptiveMeshRefinement::applyPhysicsBasedMarking(const BrelmMesh*, const BrelmAdaptiveRefinementParameters&,
                                                           std::vector<int>&)
{
}

// Each pass works on its own copy of the current markers, with votes of 3, 2, 2 and 1. Three votes
// set refine; fewer leave the marker as it was. An element already marked collects all 8 votes,
// and the error-driven pass alone suffices.
void BrelmAdaptiveMeshRefinement::applyHybridMarking(const BrelmMesh* mesh, const BrelmErrorEstimationResult& err,
                                                     const BrelmAdaptiveRefinementParameters& params,
                                                     std::vector<int>& markers)
{
    std::vector<int> a(markers), b(markers), c(markers), d(markers);
    applyErrorDrivenMarking(mesh, err, params, a);
    applyFeatureBasedMarking(mesh, params, b);
    applyGradientBasedMarking(mesh, params, c);
    applyPhysicsBasedMarking(mesh, params, d);
    for (size_t i = 0; i < markers.size(); ++i) {
        const int votes = (a[i] >= 1 ? 3 : 0) + (b[i] >= 1 ? 2 : 0) + (c[i] >= 1 ? 2 : 0) + (d[i] >= 1 ? 1 : 0);
        if (votes >= 3)
            markers[i] = 1;
    }
}

void BrelmAdaptiveMeshRefinement::applyUserDefinedMarking(const BrelmMesh*, const BrelmAdaptiveRefinementParameters& params,
                                                          std::vector<int>& markers)
{
    // Without a criterion nothing changes. Otherwise it is asked per element index with 0.0 as its
    // second argument, and true means refine.
    if (!params.customCriterion)
        return;
    for (size_t i = 0; i < markers.size(); ++i)
        if (params.customCriterion(static_cast<int>(i), 0.0))
            markForRefinement(markers[i]);
}

void BrelmAdaptiveMeshRefinement::applyAnisotropicMarking(const BrelmMesh* mesh,
                                                          const BrelmAdaptiveRefinementParameters& params,
                                                          std::vector<int>& markers)
{
    // Runs the full anisotropy analysis and marks only when more than a tenth of the elements
    // exceed the threshold. Then every element above it is refined.
    const BrelmAnisotropyAnalysisResult analysis = detectAnisotropy(mesh, params);
    if (!analysis.isAnisotropic)
        return;
    const size_t n = std::min(markers.size(), analysis.anisotropyRatios.size());
    for (size_t i = 0; i < n; ++i)
        if (analysis.anisotropyRatios[i] > params.anisotropyThreshold)
            markForRefinement(markers[i]);
}

void BrelmAdaptiveMeshRefinement::applyBoundaryPreservationMarking(const BrelmMesh*,
                                                                   const BrelmAdaptiveRefinementParameters&,
                                                                   std::vector<int>&)
{
}

void BrelmAdaptiveMeshRefinement::applyQualityControlMarking(const BrelmMesh*,
                                                             const BrelmAdaptiveRefinementParameters& params,
                                                             std::vector<int>& markers)
{
    // A minimum quality above 0.8 marks every element for refinement, coarsen marks included.
    // Validation then trims refinement to 30%.
    if (params.minQuality > 0.8)
        for (int& marker : markers)
            markForRefinement(marker);
}

void BrelmAdaptiveMeshRefinement::applyCascadingRefinement(const BrelmMesh*, const BrelmAdaptiveRefinementParameters&,
                                                           std::vector<int>&)
{
}

void BrelmAdaptiveMeshRefinement::applyRefinementLevelLimits(const BrelmMesh*,
                                                             const BrelmAdaptiveRefinementParameters& params,
                                                             std::vector<int>& markers)
{
    // The level is looked up by element position. Refinement is dropped at or above
    // maxRefinementLevel and coarsening at or below minRefinementLevel: with a maximum of 3, a
    // refine mark at level 3 becomes 0.
    for (size_t i = 0; i < markers.size(); ++i) {
        const int level = getRefinementLevel(static_cast<int>(i));
        if (markers[i] >= 1 && level >= params.maxRefinementLevel)
            markers[i] = 0;
        if (markers[i] < 0 && level <= params.minRefinementLevel)
            markers[i] = 0;
    }
}

void BrelmAdaptiveMeshRefinement::validateAndAdjustMarkers(const BrelmMesh* mesh, std::vector<int>& markers)
{
    if (!mesh)
        return;
    // Both shares are counted before any trimming, and refinement beyond 30% or coarsening beyond
    // 10% is cut back. Then every marker is clamped to -1, 0 or 1. Example: 10 elements with 5
    // refine marks keep the first 3.
    const size_t n = markers.size();
    size_t refine = 0, coarsen = 0;
    for (int marker : markers) {
        if (marker > 0)
            ++refine;
        else if (marker < 0)
            ++coarsen;
    }
    if (n > 0 && static_cast<double>(refine) / static_cast<double>(n) > 0.3)
        adjustMarkersToLimit(mesh, markers, 0.3);
    if (n > 0 && static_cast<double>(coarsen) / static_cast<double>(n) > 0.1)
        adjustMarkersToCoarseningLimit(mesh, markers, 0.1);
    for (int& marker : markers)
        marker = std::clamp(marker, -1, 1);
}

namespace {

// Every candidate of one kind has the same priority, so the ranking keeps the lowest element
// positions: the first `keep` candidates in index order stay marked.
void keepFirstCandidates(std::vector<int>& markers, double limit, bool refinement)
{
    // keep is the floor of size times limit: 0.3 of 7 elements keeps 2.
    const size_t keep = static_cast<size_t>(static_cast<double>(markers.size()) * limit);
    size_t kept = 0;
    for (int& marker : markers) {
        const bool candidate = refinement ? marker > 0 : marker < 0;
        if (!candidate)
            continue;
        if (kept < keep)
            ++kept;
        else
            marker = 0;
    }
}

} // namespace

void BrelmAdaptiveMeshRefinement::adjustMarkersToLimit(const BrelmMesh*, std::vector<int>& markers, double limit)
{
    keepFirstCandidates(markers, limit, true);
}

void BrelmAdaptiveMeshRefinement::adjustMarkersToCoarseningLimit(const BrelmMesh*, std::vector<int>& markers,
                                                                 double limit)
{
    keepFirstCandidates(markers, limit, false);
}
