// Applying the marks. Refinement is recorded, not geometric: a refined element's level rises
// and the mesh keeps its elements and nodes. Quality repair is the one stage that works on the
// mesh, through the quality controller.

#include "BrelmAdaptiveMeshRefinement.h"

#include "BrelmMesh.h"
#include "BrelmMeshQualityController.h"

#include <exception>
#include <iostream>

// Elements that were never refined read as level 0.
int BrelmAdaptiveMeshRefinement::getRefinementLevel(int elementIndex) const
{
    const auto it = m_elementRefinementLevels.find(elementIndex);
    return it == m_elementRefinementLevels.end() ? 0 : it->second;
}

bool BrelmAdaptiveMeshRefinement::refineMarkedElements(BrelmMesh* mesh, const std::vector<int>& markers,
                                                       const BrelmAdaptiveRefinementParameters& params)
{
    // An empty marker list counts as a failure, which the driver reports as Element refinement
    // failed.
    if (!mesh || markers.empty())
        return false;
    try {
        std::vector<int> marked;
        // Marker i belongs to element i, and any value of 1 or more counts as a refine mark.
        for (size_t i = 0; i < markers.size(); ++i)
            if (markers[i] >= 1)
                marked.push_back(static_cast<int>(i));
        // When nothing is marked, the call succeeds and changes nothing.
        if (marked.empty())
            return true;
        // With GPU both requested and enabled, success is returned before any level is recorded.
        if (params.enableGPU && m_gpuAccelerationEnabled)
            return true;
        for (int e : marked) {
            // The operation's result is ignored. Unknown strategies skip the operation, but the
            // level still rises.
            switch (static_cast<int>(params.refinementStrategy)) {
            case ISOTROPIC:
            case ADAPTIVE_ISOTROPIC: performIsotropicRefinement(mesh, e, params); break;
            case ANISOTROPIC:
            case ADAPTIVE_ANISOTROPIC: performAnisotropicRefinement(mesh, e, BrelmVector3D(1.0, 0.0, 0.0), params); break;
            case HIERARCHICAL: performHierarchicalRefinement(mesh, e, params); break;
            case PATCH_BASED: performPatchBasedRefinement(mesh, {e}, params); break;
            default: break;
            }
            // operator[] starts a missing key at 0, so the first refinement sets level 1.
            // maxRefinementLevel is not checked here.
            ++m_elementRefinementLevels[e];
            m_refinedElements.insert(e);
        }
        return true;
    } catch (const std::exception& ex) {
        std::cerr << "Exception during element refinement: " << ex.what() << std::endl;
        return false;
    }
}

bool BrelmAdaptiveMeshRefinement::coarsenMarkedElements(BrelmMesh* mesh, const std::vector<int>& markers,
                                                        const BrelmAdaptiveRefinementParameters&)
{
    return mesh && !markers.empty();
}

std::vector<BrelmHangingNodeInfo> BrelmAdaptiveMeshRefinement::identifyHangingNodes(const BrelmMesh* mesh)
{
    if (mesh && m_initialized)
        m_hangingNodes.clear();
    return {};
}

bool BrelmAdaptiveMeshRefinement::resolveHangingNodes(BrelmMesh*, const std::vector<BrelmHangingNodeInfo>&)
{
    return true;
}

bool BrelmAdaptiveMeshRefinement::validateRefinedMesh(const BrelmMesh* mesh, double minQuality)
{
    if (!mesh || !m_qualityController)
        return false;
    try {
        // The quality controller's default parameters are used here, not the run's.
        return m_qualityController->assessOverallMeshQuality(mesh, {}) >= minQuality;
    } catch (const std::exception& e) {
        std::cerr << "Exception during mesh validation: " << e.what() << std::endl;
        return false;
    }
}

bool BrelmAdaptiveMeshRefinement::repairPoorQualityElements(BrelmMesh* mesh, const BrelmAdaptiveRefinementParameters& params)
{
    if (!mesh || !m_qualityController)
        return false;
    try {
        // Only the threshold, GPU and thread settings are copied; every other quality setting
        // keeps its default.
        BrelmQualityControlParameters quality;
        quality.qualityThreshold = params.minQuality;
        quality.useGPU = params.enableGPU;
        quality.enableParallelProcessing = params.enableParallel;
        quality.threadCount = params.numThreads;
        return m_qualityController->improveMeshQuality(mesh, quality).success;
    } catch (const std::exception& e) {
        std::cerr << "Exception during quality repair: " << e.what() << std::endl;
        return false;
    }
}
