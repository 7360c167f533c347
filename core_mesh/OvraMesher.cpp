/*
 * Turns a meshing request into engine parameters and runs the surface or tetrahedral generator
 * through RunRoad. RunRoad catches kernel and standard exceptions and keeps only a mesh with
 * elements. generate tries tetrahedra first when the volume flag is set and the shape has a solid,
 * and falls back to the surface road with status 2. Finished gives status 1 when the engine warned
 * or flagged low quality, else 0.
 */
#include "OvraMesher.h"

#include "BrelmMesh.h"
#include "BrelmMeshParameters.h"
#include "BrelmOCCMeshGenerator.h"

#include <Standard_Failure.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopExp_Explorer.hxx>

#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// meshType 2 asks the engine for a volume mesh and 1 for a surface mesh; verbose has no engine
// field and is only used by generate.
BrelmMeshParameters EngineParameters(const OvraMeshParams& params)
{
    BrelmMeshParameters engine;
    engine.elementSize = params.elementSize;
    engine.minElementSize = params.minSize;
    engine.maxElementSize = params.maxSize;
    engine.meshType = params.volume ? 2 : 1;
    engine.enableRepair = params.repair;
    engine.optimizeQuality = params.optimize;
    engine.maxRefinementLevels = params.refineLevels;
    return engine;
}

// What one road of the generator gave: its mesh (owned now) and its texts.
struct RoadResult
{
    std::unique_ptr<BrelmMesh> mesh;
    bool belowQuality = false;
    std::string message;
    std::vector<std::string> warnings;
};

template <typename Call>
RoadResult RunRoad(Call call)
{
    RoadResult road;
    BrelmMeshGenerationResult result;
    try {
        result = call();
    } catch (const Standard_Failure& failure) {
        road.message = failure.GetMessageString() ? failure.GetMessageString() : "geometry kernel failure";
        return road;
    } catch (const std::exception& failure) {
        road.message = failure.what();
        return road;
    }
    // The result's mesh pointer is taken into a unique_ptr at once, so a rejected mesh is freed
    // when RunRoad returns.
    std::unique_ptr<BrelmMesh> mesh(result.mesh);
    road.message = result.message;
    road.warnings = std::move(result.warnings);
    // Status 1 is the engine's failure: whatever mesh came with it is not one to use.
    if (result.status != 1 && mesh && mesh->getElementCount() > 0) {
        road.mesh = std::move(mesh);
        // Engine status 3 keeps the mesh but marks it below quality, which Finished turns into
        // entry status 1.
        road.belowQuality = result.status == 3;
    } else if (road.message.empty()) {
        road.message = "the mesh generator made no elements";
    }
    return road;
}

bool HasSolid(const TopoDS_Shape& shape)
{
    return TopExp_Explorer(shape, TopAbs_SOLID).More();
}

bool HasTetrahedra(const BrelmMesh& mesh)
{
    return mesh.getElementCountByType(TETRAHEDRON) > 0;
}

// The engine's message leads only for a below-quality mesh, and each warning follows, joined by ";
// ". A message "poor aspect" with warnings "w1" and "w2" gives "poor aspect; w1; w2".
std::string Joined(const RoadResult& road)
{
    std::string text;
    if (road.belowQuality && !road.message.empty())
        text = road.message;
    for (const std::string& warning : road.warnings) {
        if (!text.empty())
            text += "; ";
        text += warning;
    }
    return text;
}

OvraMeshData Finished(RoadResult road)
{
    std::string text = Joined(road);
    const std::int32_t status = (road.belowQuality || !road.warnings.empty()) ? 1 : 0;
    return OvraMeshData(std::move(road.mesh), status, std::move(text));
}

} // namespace

OvraMeshData OvraMesher::generate(const TopoDS_Shape& shape, const OvraMeshParams& params) const
{
    if (shape.IsNull())
        return OvraMeshData::failure("the shape is null");

    const BrelmMeshParameters engine = EngineParameters(params);
    BrelmOCCMeshGenerator generator;
    if (params.verbose)
        std::cerr << "[OvraMesher] " << (params.volume ? "tetrahedral" : "surface") << " mesh, size "
                  << params.elementSize << '\n';

    if (params.volume) {
        // Only a solid has an inside to fill; the engine would fill the box of anything else.
        std::string reason = "the shape holds no solid";
        if (HasSolid(shape)) {
            RoadResult volume = RunRoad([&] { return generator.generateTetrahedralMesh(shape, engine); });
            // Elements without any tetrahedra still count as a failed volume road; the reason
            // becomes the engine's message, or the default text when that is empty.
            if (volume.mesh && HasTetrahedra(*volume.mesh))
                return Finished(std::move(volume));
            reason = volume.message.empty() ? "no tetrahedra were made" : volume.message;
        }
        if (params.verbose)
            std::cerr << "[OvraMesher] no volume mesh (" << reason << "), meshing the surface\n";

        BrelmMeshParameters surfaceEngine = engine;
        surfaceEngine.meshType = 1;
        RoadResult surface = RunRoad([&] { return generator.generateSurfaceMesh(shape, surfaceEngine); });
        if (!surface.mesh)
            return OvraMeshData::failure("volume mesh failed: " + reason + "; surface mesh failed: " + surface.message);
        // This result is status 2 even when the surface road warned, and those warnings are not
        // put into the message.
        return OvraMeshData(std::move(surface.mesh), 2, "volume mesh failed: " + reason + "; surface mesh instead");
    }

    RoadResult surface = RunRoad([&] { return generator.generateSurfaceMesh(shape, engine); });
    if (!surface.mesh)
        return OvraMeshData::failure(surface.message);
    return Finished(std::move(surface));
}
