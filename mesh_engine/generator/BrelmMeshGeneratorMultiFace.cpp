// Surface meshing of a list of faces: every face meshed on its own (on worker threads for
// long lists or when asked), tagged with its number, and the face meshes joined into one
// with the nodes of shared boundaries welded.

#include "BrelmMeshGenerator.h"
#include "BrelmGeneratorParallel.h"
#include "BrelmWeldGrid.h"

#include "BrelmMesh.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshNode.h"

#include <algorithm>
#include <memory>
#include <thread>
#include <unordered_map>

namespace {

// Per-face result written by one worker: a mesh on success, otherwise the reason used in the error
// list.
struct FaceOutcome {
    BrelmMesh* mesh = nullptr;
    std::string failure; // why a non-null face has no mesh
};

BrelmMesh* joinFaceMeshes(const std::vector<BrelmMesh*>& meshes, const BrelmMeshParameters& parameters)
{
    // The welder takes const views; the weld distance is derived from the parameters and the
    // meshes, and mergeCoincidentNodes forces welding.
    const std::vector<const BrelmMesh*> views(meshes.begin(), meshes.end());
    brelm_internal::WeldOptions options;
    options.distance = brelm_internal::weldDistance(parameters, views);
    options.alwaysWeld = parameters.mergeCoincidentNodes;
    return brelm_internal::weldMeshes(views, options);
}

} // namespace

BrelmMeshGenerationResult BrelmMeshGenerator::generateSurfaceMesh(
    const std::vector<BrelmMeshGeomFaceInterface*>& faces, const BrelmMeshParameters& parameters)
{
    BrelmMeshGenerationResult result;
    if (faces.empty()) {
        result.status = 1;
        result.message = "No faces provided";
        return result;
    }
    const std::size_t count = faces.size();
    int workers = 1;
    // Threads are used for two or more faces when parallelism is asked for, or for eight or more
    // regardless.
    if (count >= 2 && (parameters.enableParallel || count >= 8)) {
        int requested = parameters.numThreads > 0 ? parameters.numThreads
                                                  : static_cast<int>(std::thread::hardware_concurrency());
        // At most half the faces rounded up get a worker: 10 faces with 16 hardware threads and
        // numThreads 0 give min(16, 5) = 5; a hardware count of 0 is raised to 1.
        workers = std::max(1, std::min(std::max(1, requested), std::max(1, static_cast<int>((count + 1) / 2))));
    }

    // Each task writes only its own slot, so results need no locking and keep the input order.
    std::vector<FaceOutcome> slots(count);
    brelm_internal::runParallel(count, workers, [&](std::size_t i, int) {
        BrelmMeshGeomFaceInterface* face = faces[i];
        // A null face leaves its slot empty and is not reported as an error below.
        if (!face)
            return;
        BrelmMeshGenerationResult r;
        try {
            r = generateSurfaceMesh(face, parameters);
        } catch (...) {
            // The face mesher turns standard exceptions into results; nothing else may leave
            // a worker thread.
            slots[i].failure = "unexpected exception";
            return;
        }
        // A failed result may still carry a mesh, which is freed here; an empty message is
        // replaced so the error line always has a reason.
        if (r.status != 0 || !r.mesh) {
            delete r.mesh;
            slots[i].failure = r.message.empty() ? std::string("no mesh was produced") : r.message;
            return;
        }
        // Tags start at 1, so face 0 gets tag 1, while the error text below numbers faces from 0.
        const int tag = static_cast<int>(i) + 1;
        const std::string prefix = "geom.face." + std::to_string(tag);
        for (BrelmMeshNode* n : r.mesh->getNodes()) {
            if (!n)
                continue;
            // Surface parameters are copied under a per-face prefix, such as geom.face.3.u for
            // index 2, and only when both u and v are present.
            if (n->hasAttribute("debug.sample.u") && n->hasAttribute("debug.sample.v")) {
                n->setAttribute(prefix + ".u", n->getAttribute("debug.sample.u"));
                n->setAttribute(prefix + ".v", n->getAttribute("debug.sample.v"));
            }
            // Only values still at -1 are replaced, so tags the face mesher set itself are kept.
            if (n->getCadTag() == -1)
                n->setCadTag(tag);
        }
        for (BrelmMeshElement* e : r.mesh->getElements()) {
            if (!e)
                continue;
            if (e->getCadTag() == -1)
                e->setCadTag(tag);
            if (e->getSubdomainId() == -1)
                e->setSubdomainId(tag);
            if (e->getMaterialId() == -1)
                e->setMaterialId(tag);
        }
        slots[i].mesh = r.mesh;
    });

    std::vector<BrelmMesh*> meshes;
    for (std::size_t i = 0; i < count; ++i) {
        if (slots[i].mesh)
            meshes.push_back(slots[i].mesh);
        else if (faces[i])
            result.errors.push_back("Face #" + std::to_string(i) + " was not meshed: " + slots[i].failure);
    }
    if (meshes.empty()) {
        result.status = 1;
        result.message = "Failed to generate mesh for all faces";
        return result;
    }
    // A single surviving mesh is handed over as is, without welding.
    if (meshes.size() == 1) {
        result.mesh = meshes.front();
        result.message = "Surface mesh generated for single-face input: " + brelm_internal::countsText(*result.mesh, "elements");
        return result;
    }
    BrelmMesh* joined =
        brelm_internal::joinAndRelease(meshes, [&]() { return joinFaceMeshes(meshes, parameters); });
    result.mesh = joined;
    result.message = "Surface mesh generated for multi-face input: " + brelm_internal::countsText(*joined, "elements");
    return result;
}

bool BrelmMeshGenerator::generateFaceMesh(BrelmMeshGeomFaceInterface* face, BrelmMesh* target,
                                          const BrelmMeshParameters& parameters)
{
    if (!face || !target)
        return false;
    BrelmMeshGenerationResult r = generateSurfaceMesh(face, parameters);
    // Owns the temporary face mesh, which is freed once its contents are copied into target.
    std::unique_ptr<BrelmMesh> mesh(r.mesh);
    if (r.status != 0 || !mesh)
        return false;
    std::unordered_map<int, int> idMap;
    for (const BrelmMeshNode* n : mesh->getNodes()) {
        if (!n)
            continue;
        auto* copy = new BrelmMeshNode(n->getPosition());
        copy->setOnBoundary(n->isOnBoundary());
        copy->setBoundaryId(n->getBoundaryId());
        copy->setMarks(n->getMarks());
        copy->setAttributes(n->getAttributes());
        // The target assigns fresh node ids, so the map translates the face mesh's ids to the ones
        // addNode returned.
        idMap[n->getId()] = target->addNode(copy);
    }
    bool added = false;
    for (const BrelmMeshElement* e : mesh->getElements()) {
        if (!e)
            continue;
        std::vector<int> ids;
        // Ids missing from the map are dropped from the element, and an element left with none is
        // skipped; only type, material id and attributes carry over.
        for (int id : e->getNodeIds()) {
            const auto it = idMap.find(id);
            if (it != idMap.end())
                ids.push_back(it->second);
        }
        if (ids.empty())
            continue;
        auto* copy = new BrelmMeshElement(e->getType(), ids);
        copy->setMaterialId(e->getMaterialId());
        copy->setAttributes(e->getAttributes());
        target->addElement(copy);
        added = true;
    }
    // True only if at least one element reached the target; nodes copied before a false return
    // stay in it.
    return added;
}
