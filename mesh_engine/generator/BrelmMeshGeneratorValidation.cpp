// Validation of a finished mesh through the validation framework, and the sanity test of a
// solid's box.

#include "BrelmMeshGenerator.h"

#include "BrelmMesh.h"
#include "BrelmMeshGeomSolidInterface.h"
#include "BrelmMeshValidationFramework.h"

// Runs the comprehensive check with a quality threshold of 0.1 and returns its verdict with its
// text in message. The mesh's aspect-ratio statistics go into m_statistics whether or not the
// check passes.
bool BrelmMeshGenerator::validateMesh(BrelmMesh* mesh, std::string& message, bool allowNonManifold)
{
    if (!mesh) {
        message = "Null mesh";
        return false;
    }
    // Connectivity and edges are rebuilt before the framework runs, so it checks the mesh as it
    // now stands.
    mesh->buildConnectivity();
    mesh->buildEdges();
    BrelmMeshValidationFramework framework;
    framework.setVerboseOutput(false);
    framework.setQualityThreshold(0.1);
    framework.setAllowNonManifold(allowNonManifold);
    const BrelmMeshValidationResult result = framework.validateMeshComprehensive(mesh);

    const BrelmMesh::MeshStatistics stats = mesh->getStatistics(ASPECT_RATIO);
    m_statistics.nodeCount = stats.nodeCount;
    m_statistics.elementCount = stats.elementCount;
    m_statistics.averageQuality = stats.averageQuality;
    m_statistics.minimumQuality = stats.minQuality;
    m_statistics.maximumQuality = stats.maxQuality;

    message.clear();
    // On success only the warnings are joined with "; ", so warnings a and b give "a; b". An empty
    // message means there were no warnings.
    if (result.isValid) {
        for (const std::string& issue : result.warnings) {
            if (!message.empty())
                message += "; ";
            message += issue;
        }
        return true;
    }
    // On failure the framework's error text comes first, and each warning follows after a space
    // with a "Warning: " prefix.
    message = result.errorMessage;
    for (const std::string& issue : result.warnings) {
        if (!message.empty())
            message += " ";
        message += "Warning: " + issue;
    }
    return false;
}

bool BrelmMeshGenerator::validateInputGeometry(BrelmMeshGeomSolidInterface* solid) const
{
    if (!solid)
        return false;
    BrelmPoint3D lo, hi;
    solid->getBoundingBox(lo, hi);
    // Only a box with positive extent on all three axes passes, so a flat box or an inverted one
    // is rejected.
    return lo.getX() < hi.getX() && lo.getY() < hi.getY() && lo.getZ() < hi.getZ();
}
