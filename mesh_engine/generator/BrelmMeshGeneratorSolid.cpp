// The solid drivers: one solid meshed face by face and, by meshType, through its volume;
// a list of solids meshed in order and merged into one mesh with shared nodes welded.

#include "BrelmMeshGenerator.h"
#include "BrelmWeldGrid.h"

#include "BrelmMesh.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshGeomSolidInterface.h"
#include "BrelmMeshNode.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>
#include <unordered_map>

namespace {

// Seconds elapsed since start on the monotonic steady clock, counted in nanoseconds and divided by
// 1e9 so fractions of a second are kept.
double solidSecondsSince(std::chrono::steady_clock::time_point start)
{
    return static_cast<double>(
               std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count()) /
           1e9;
}

int64_t memoryEstimate(const BrelmMesh& mesh)
{
    // A linear size estimate of 184 bytes per node plus 128 per element, e.g. 1000 nodes and 5000
    // elements give 184000 + 640000 = 824000; the casts to int64_t keep large counts from
    // overflowing int.
    return static_cast<int64_t>(mesh.getNodeCount()) * 184 + static_cast<int64_t>(mesh.getElementCount()) * 128;
}

// Copies every input mesh into one new mesh, in input order. With mergeCoincidentNodes set, a node
// that the weld grid finds close to a node already in the merged mesh is mapped onto that node
// instead of being copied, so solids that touch share nodes there. The inputs are only read, and
// the caller owns the returned mesh.
BrelmMesh* mergeSolidMeshes(const std::vector<BrelmMesh*>& meshes, const BrelmMeshParameters& parameters)
{
    const std::vector<const BrelmMesh*> views(meshes.begin(), meshes.end());
    // The weld distance comes from the parameters and all input meshes together, before any node
    // is copied, so every solid is welded with the same tolerance.
    brelm_internal::WeldGrid grid(brelm_internal::weldDistance(parameters, views));
    auto merged = std::make_unique<BrelmMesh>();
    // Element ids are renumbered 0, 1, 2, ... across all solids; node ids are whatever addNode
    // returns.
    int nextElement = 0;
    for (const BrelmMesh* mesh : meshes) {
        // A fresh map from this mesh's node ids to merged ids, made for each mesh because node ids
        // of different solids can coincide.
        std::unordered_map<int, int> idMap;
        idMap.reserve(mesh->getNodes().size());
        for (const BrelmMeshNode* n : mesh->getNodes()) {
            if (!n)
                continue;
            const BrelmPoint3D p = n->getPosition();
            if (parameters.mergeCoincidentNodes) {
                // A welded node keeps the position of the first copy. The later node only adds its
                // boundary registration and ORs in its marks, e.g. marks 0b01 and 0b10 give 0b11.
                if (BrelmMeshNode* q = grid.find(p, *merged)) {
                    if (n->isOnBoundary())
                        brelm_internal::registerBoundaryNode(*merged, q->getId(), n->getBoundaryId());
                    if (n->getMarks() != 0)
                        q->setMarks(q->getMarks() | n->getMarks());
                    idMap[n->getId()] = q->getId();
                    continue;
                }
            }
            // Reached when merging is off or nothing lies within the weld distance.
            auto* copy = new BrelmMeshNode(p);
            copy->setMarks(n->getMarks());
            const int id = merged->addNode(copy);
            if (n->isOnBoundary())
                brelm_internal::registerBoundaryNode(*merged, id, n->getBoundaryId());
            // Only newly copied nodes go into the grid, so a later find always returns a node that
            // is already in merged.
            if (parameters.mergeCoincidentNodes)
                grid.add(p, id);
            idMap[n->getId()] = id;
        }
        for (const BrelmMeshElement* e : mesh->getElements()) {
            if (!e)
                continue;
            std::vector<int> ids;
            ids.reserve(e->getNodeIds().size());
            bool complete = true;
            // An element that refers to any node id with no mapping (for example one whose node
            // was null and skipped) is dropped whole rather than copied with an unmapped id.
            for (int id : e->getNodeIds()) {
                const auto it = idMap.find(id);
                if (it == idMap.end()) {
                    complete = false;
                    break;
                }
                ids.push_back(it->second);
            }
            if (!complete)
                continue;
            auto* copy = new BrelmMeshElement(e->getType(), ids);
            copy->setId(nextElement++);
            copy->setMaterialId(e->getMaterialId());
            merged->addElement(copy);
        }
    }
    // Edges and connectivity are built once, after all solids, because welding changes which
    // elements share nodes.
    merged->buildEdges();
    merged->buildConnectivity();
    return merged.release();
}

} // namespace

// Status stays 1 until a mesh is produced. The function validates the solid, surface-meshes all of
// its faces, and then returns either that surface mesh or a tetrahedral volume mesh generated from
// the solid.
BrelmMeshGenerationResult BrelmMeshGenerator::generateMesh(BrelmMeshGeomSolidInterface* solid,
                                                           const BrelmMeshParameters& parameters)
{
    BrelmMeshGenerationResult result;
    result.status = 1;
    BrelmMesh* surfaceMesh = nullptr;
    try {
        if (!solid) {
            result.message = "Invalid solid input";
            return result;
        }
        BrelmPoint3D lo, hi;
        solid->getBoundingBox(lo, hi);
        // Every axis needs a strictly positive extent: a flat box (e.g. lo.z == hi.z) or an
        // inverted box fails, and because comparisons with NaN are false, NaN coordinates fail
        // too.
        if (!(lo.getX() < hi.getX() && lo.getY() < hi.getY() && lo.getZ() < hi.getZ())) {
            result.message = "Solid geometry validation failed";
            return result;
        }
        const auto start = std::chrono::steady_clock::now();
        std::vector<BrelmMeshGeomFaceInterface*> faces;
        // A negative face count behaves as zero, and null faces are skipped, so faces can hold
        // fewer entries than the count.
        const int faceCount = std::max(0, solid->getFaceCount());
        for (int i = 0; i < faceCount; ++i)
            if (BrelmMeshGeomFaceInterface* face = solid->getFace(i))
                faces.push_back(face);
        if (faces.empty()) {
            result.message = "Solid contains no faces";
            return result;
        }

        BrelmMeshGenerationResult surface = generateSurfaceMesh(faces, parameters);
        // surfaceMesh holds ownership, so the catch block can free the surface mesh if a later
        // step throws.
        surfaceMesh = surface.mesh;
        if (surface.status != 0 || !surface.mesh) {
            delete surfaceMesh;
            surfaceMesh = nullptr;
            result.message = surface.message.empty() ? "Surface meshing failed" : surface.message;
            result.warnings = surface.warnings;
            result.errors = surface.errors;
            return result;
        }
        // The unsigned cast turns negative meshType values into large numbers. Only 0 and 1
        // therefore return the surface mesh, and every other value, including a negative one, goes
        // on to volume meshing.
        if (static_cast<uint32_t>(parameters.meshType) <= 1u) {
            result = surface;
            // Ownership passes into result. Clearing surfaceMesh keeps the catch block from
            // freeing a mesh that is being returned.
            surfaceMesh = nullptr;
            result.status = 0;
            result.elapsedSeconds = solidSecondsSince(start);
            result.estimatedMemoryBytes = memoryEstimate(*result.mesh);
            return result;
        }

        // The volume mesh is built from the solid, not from surfaceMesh; the surface mesh is freed
        // after this branch whatever its outcome.
        BrelmMeshGenerationResult volume = generateTetrahedralMesh(solid, parameters);
        if (volume.status == 0 && volume.mesh) {
            result = volume;
            const BrelmMesh::MeshStatistics stats =
                result.mesh->getStatistics(static_cast<BrelmMeshQualityMetric>(parameters.qualityMetric));
            result.averageQuality = stats.averageQuality;
            result.minimumQuality = stats.minQuality;
            result.elapsedSeconds = solidSecondsSince(start);
            result.estimatedMemoryBytes = memoryEstimate(*result.mesh);
        } else {
            delete volume.mesh;
            result.status = 1;
            result.message = volume.message.empty() ? "Volume mesh generation failed" : volume.message;
            // On failure the result gathers warnings from the surface step and errors from the
            // volume step.
            result.warnings.insert(result.warnings.end(), surface.warnings.begin(), surface.warnings.end());
            result.errors.insert(result.errors.end(), volume.errors.begin(), volume.errors.end());
            result.elapsedSeconds = solidSecondsSince(start);
        }
        delete surfaceMesh;
        surfaceMesh = nullptr;
    } catch (const std::exception& e) {
        // This frees whatever the function still owns when an exception is thrown: the surface
        // mesh through surfaceMesh, and any mesh already moved into result.mesh.
        delete surfaceMesh;
        delete result.mesh;
        result.mesh = nullptr;
        result.status = 1;
        result.message = std::string("Mesh generation exception: ") + e.what();
        result.elapsedSeconds = 0.0;
    }
    return result;
}

// An empty list fails, and a single solid goes straight to the one-solid overload without merging.
// Otherwise each solid is meshed in turn, the first failure frees the meshes made so far, and the
// per-solid meshes are then merged into one.
BrelmMeshGenerationResult BrelmMeshGenerator::generateMesh(const std::vector<BrelmMeshGeomSolidInterface*>& solids,
                                                           const BrelmMeshParameters& parameters)
{
    if (solids.empty()) {
        BrelmMeshGenerationResult result;
        result.status = 1;
        result.message = "No solids provided";
        return result;
    }
    if (solids.size() == 1)
        return generateMesh(solids.front(), parameters);

    BrelmMeshGenerationResult result;
    const auto start = std::chrono::steady_clock::now();
    std::vector<BrelmMesh*> meshes;
    // Frees every per-solid mesh collected so far and returns a copy of result, keeping the
    // warnings and errors gathered up to that point.
    auto fail = [&](const std::string& message) {
        for (BrelmMesh* m : meshes)
            delete m;
        result.status = 1;
        result.mesh = nullptr;
        result.message = message;
        result.elapsedSeconds = solidSecondsSince(start);
        return result;
    };
    for (std::size_t i = 0; i < solids.size(); ++i) {
        if (!solids[i]) {
            // The message names the zero-based index of the null solid, e.g. "Solid #2 is null".
            const std::string text = "Solid #" + std::to_string(i) + " is null";
            result.errors.push_back(text);
            return fail(text);
        }
        BrelmMeshGenerationResult r = generateMesh(solids[i], parameters);
        // Warnings and errors are appended before the status check, so a failing solid's own
        // errors reach the returned result.
        result.warnings.insert(result.warnings.end(), r.warnings.begin(), r.warnings.end());
        result.errors.insert(result.errors.end(), r.errors.begin(), r.errors.end());
        if (r.status != 0 || !r.mesh) {
            delete r.mesh;
            return fail(r.message.empty() ? "Failed to generate mesh for one or more solids" : r.message);
        }
        meshes.push_back(r.mesh);
    }
    BrelmMesh* merged =
        brelm_internal::joinAndRelease(meshes, [&]() { return mergeSolidMeshes(meshes, parameters); });
    result.status = 0;
    result.mesh = merged;
    // For example, "Meshes generated for all 3 solids".
    result.message = "Meshes generated for all " + std::to_string(solids.size()) + " solids";
    result.elapsedSeconds = solidSecondsSince(start);
    const BrelmMesh::MeshStatistics stats =
        merged->getStatistics(static_cast<BrelmMeshQualityMetric>(parameters.qualityMetric));
    result.averageQuality = stats.averageQuality;
    result.minimumQuality = stats.minQuality;
    result.estimatedMemoryBytes = memoryEstimate(*merged);
    return result;
}
