// Tetrahedra filling a closed surface given as points and triangles: the conforming volume
// mesher's output turned into an engine mesh, and checked before it is called a success.

#include "BrelmMeshGenerator.h"
#include "BrelmConformingVolume.h"
#include "BrelmGeneratorVolume.h"
#include "BrelmSolidSurface.h"

#include "BrelmMesh.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshNode.h"
#include "BrelmMeshUtils.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace brelm_internal {

BrelmMeshGenerationResult tetrahedraFillingSurface(ConformingVolumeInput input, const BrelmMeshParameters& parameters,
                                                   double surfaceArea, double volume)
{
    const auto start = std::chrono::steady_clock::now();
    BrelmMeshGenerationResult result;
    input.size = parameters.elementSize > 0.0 ? parameters.elementSize : parameters.minElementSize;
    const ConformingVolumeOutput out = meshClosedSurface(input);
    if (!out.success) {
        result.status = 1;
        result.message = "Tetrahedral mesh generation failed: " + out.reason;
        result.errors.push_back(out.reason);
        return result;
    }
    // Faces used by more than two tetrahedra, a boundary that does not close up, an inverted
    // tetrahedron, or tetrahedra that leave part of the surface or of its volume: not a mesh
    // of the surface, whatever the refinement said. Counted once, on the arrays the engine
    // mesh is then made of.
    const std::string fault = nonConformity(conformityCensus(out.points, out.tetrahedra), surfaceArea, volume);
    if (!fault.empty()) {
        result.status = 1;
        result.message = "Tetrahedral mesh generation failed: the mesh does not conform: " + fault;
        result.errors.push_back(fault);
        return result;
    }

    auto mesh = std::make_unique<BrelmMesh>();
    std::vector<int> ids(out.points.size());
    std::vector<BrelmPoint3D> positions;
    positions.reserve(out.points.size());
    for (std::size_t i = 0; i < out.points.size(); ++i) {
        positions.emplace_back(out.points[i][0], out.points[i][1], out.points[i][2]);
        auto node = std::make_unique<BrelmMeshNode>(positions.back());
        node->setOnBoundary(out.onBoundary[i] != 0);
        ids[i] = mesh->addNode(node.release());
    }
    // The mesh's quality figures (as BrelmMesh::getStatistics gives them) from the same
    // positions, without looking every node up again.
    const auto metric = static_cast<BrelmMeshQualityMetric>(parameters.qualityMetric);
    double qualitySum = 0.0, lowest = BrelmMesh::MeshStatistics().minQuality;
    for (const auto& t : out.tetrahedra) {
        mesh->addElement(new BrelmMeshElement(TETRAHEDRON, {ids[t[0]], ids[t[1]], ids[t[2]], ids[t[3]]}));
        const double q = BrelmMeshUtils::calculateTetrahedronQuality(positions[t[0]], positions[t[1]], positions[t[2]],
                                                                     positions[t[3]], metric);
        qualitySum += q;
        lowest = std::min(lowest, q);
    }
    result.averageQuality = qualitySum / static_cast<double>(out.tetrahedra.size());
    result.minimumQuality = lowest;
    result.estimatedMemoryBytes =
        static_cast<int64_t>(184) * mesh->getNodeCount() + static_cast<int64_t>(128) * mesh->getElementCount();
    result.status = 0;
    result.message = "Tetrahedral mesh generation completed successfully";
    result.mesh = mesh.release();
    result.elapsedSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}

} // namespace brelm_internal

BrelmMeshGenerationResult BrelmMeshGenerator::generateTetrahedralMeshFromSurface(
    const std::vector<BrelmPoint3D>& points, const std::vector<std::array<int, 3>>& triangles,
    const std::vector<std::vector<BrelmPoint3D>>& featureLines, const BrelmMeshParameters& parameters)
{
    const auto start = std::chrono::steady_clock::now();
    brelm_internal::ConformingVolumeInput input;
    input.points.reserve(points.size());
    for (const BrelmPoint3D& p : points)
        input.points.push_back({p.getX(), p.getY(), p.getZ()});
    input.triangles.reserve(triangles.size());
    for (const auto& t : triangles) {
        if (t[0] < 0 || t[1] < 0 || t[2] < 0) {
            BrelmMeshGenerationResult result;
            result.status = 1;
            result.message = "Tetrahedral mesh generation failed: a surface triangle names a negative point index";
            return result;
        }
        input.triangles.push_back({static_cast<uint32_t>(t[0]), static_cast<uint32_t>(t[1]), static_cast<uint32_t>(t[2])});
    }
    input.features.reserve(featureLines.size());
    for (const auto& line : featureLines) {
        std::vector<std::array<double, 3>> copy;
        copy.reserve(line.size());
        for (const BrelmPoint3D& p : line)
            copy.push_back({p.getX(), p.getY(), p.getZ()});
        input.features.push_back(std::move(copy));
    }
    BrelmMeshGenerationResult result = brelm_internal::tetrahedraFillingSurface(std::move(input), parameters, 0.0, 0.0);
    if (result.status == 0)
        result.elapsedSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}
