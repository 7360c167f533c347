// One surface-meshing compute of a session: sizing resolution, one input (CAD object,
// solid geometry or discrete surface), generation, cleanup, installation of the output,
// quadrangle pairing, composite tags, vertex locations and the intersection scan, with
// progress and outcome reported through the session's context.
#include "CadFaceAdapter.h"
#include "CadSizing.h"
#include "DegenerateCleanup.h"
#include "RemeshLite.h"
#include "ZelsurfPostprocess.h"
#include "ZelsurfSessionInternal.h"

#include "BrelmMesh.h"
#include "BrelmMeshGenerator.h"
#include "BrelmMeshGeomSolidInterface.h"

#include <memory>
#include <set>

namespace brelm {

namespace {

// Runs one surface-meshing compute for a session. It resolves sizing and generates a mesh from the
// first input present: CAD object, then solid geometry, then a copy of a discrete surface. It then
// drops degenerate triangles and installs the mesh as the session's output. Quadrangle pairing,
// composite tags, vertex locations and the intersection scan follow, with progress rising from 0
// to 1 through the fixed messages here. The C entry points wrap compute so that no exception
// leaves them.
constexpr const char* kProgressPreparing = "zelmesh_zelsurf_compute: preparing input\n";
constexpr const char* kProgressRelative = "zelmesh_zelsurf_compute: resolved relative parameters\n";
constexpr const char* kProgressSizing = "zelmesh_zelsurf_compute: sizing constraints resolved\n";
constexpr const char* kProgressGenerated = "zelmesh_zelsurf_compute: surface mesh generation completed\n";
constexpr const char* kProgressCleaned = "zelmesh_zelsurf_compute: degenerate cleanup completed\n";
constexpr const char* kProgressConnectivity = "zelmesh_zelsurf_compute: output mesh connectivity built\n";
constexpr const char* kProgressLocations = "zelmesh_zelsurf_compute: vertex location map built\n";
constexpr const char* kProgressScan = "zelmesh_zelsurf_compute: intersection scan completed\n";
constexpr const char* kProgressDone = "zelmesh_zelsurf_compute: completed\n";

// Sends a notice of kind 5 with a numeric code and empty extra fields.
void sendCodeFiveNotice(zelsurf_session_t* session, int32_t code, const char* text)
{
    sendNotice(session->context, 5, code, text, std::string(), {}, {});
}

// Many faces share the work of one compute: their sampling grid is coarsened.
void applyGridLimit(BrelmMeshParameters& parameters, size_t faceCount)
{
    // Eleven faces or fewer leave the grid alone; 12 to 23 cap it at 24 and 24 or more at 18, and
    // an unset value below 1 also takes the cap. With 30 faces a value of 40 becomes 18; with 15
    // faces a value of 20 stays.
    if (faceCount < 12)
        return;
    const int limit = faceCount < 24 ? 24 : 18;
    if (parameters.uvMaxSamplesPerDimension < 1 || parameters.uvMaxSamplesPerDimension > limit)
        parameters.uvMaxSamplesPerDimension = limit;
}

// Owns the CAD face adapters and deletes them when compute leaves the CAD branch, whether by
// return or by exception.
struct AdapterList {
    std::vector<BrelmMeshGeomFaceInterface*> faces;
    ~AdapterList()
    {
        for (BrelmMeshGeomFaceInterface* face : faces)
            delete face;
    }
};

bool resolveSizing(zelsurf_session_t* session)
{
    // Relative sizing runs first; if it fails, this function sends no message of its own.
    if (!resolveRelativeSizing(session))
        return false;
    sendProgress(session, 0.15, kProgressRelative);
    struct Step {
        bool (*run)(zelsurf_session_t*);
        const char* failure;
    };
    const Step steps[] = {
        {&resolveLocalPhysicalEdgeSizemap, "zelmesh_zelsurf_compute failed to resolve local physical edge sizemap"},
        {&resolveLocalPhysicalSizemap, "zelmesh_zelsurf_compute failed to resolve local physical sizemap"},
        {&resolveLocalGeometricEdgeSizemap, "zelmesh_zelsurf_compute failed to resolve local geometric edge sizemap"},
        {&resolveLocalGeometricSizemap, "zelmesh_zelsurf_compute failed to resolve local geometric sizemap"},
    };
    // The four maps resolve in the listed order; the first failure sends its own message and skips
    // the rest.
    for (const Step& step : steps)
        if (!step.run(session)) {
            sendPlain(session, 3, step.failure);
            return false;
        }
    return true;
}

// The face tags an element generation map asks quadrangles for.
std::set<int> quadrangleRequests(zelsurf_session_t* session)
{
    std::set<int> requested;
    const zelmesh_element_generation_map_t* map = session->generationMap;
    cad_t* cad = session->cad;
    // Only map kinds 0 and 2 with a callback, and a CAD object with faces, are consulted.
    if (!cad || !map || !map->callback || (map->kind != 0 && map->kind != 2) || cad_get_face_count(cad) < 1)
        return requested;
    bool fullQuadrangles = false;
    const int faceCount = cad_get_face_count(cad);
    for (int f = 0; f < faceCount; ++f) {
        const int id = cad_get_face_id(cad, f);
        if (id <= 0)
            continue;
        int elementType = 0;
        // A nonzero return from the callback skips that face.
        if (map->callback(id, &elementType, map->userData) != 0)
            continue;
        if (elementType == 1 || elementType == 2)
            requested.insert(id);
        // Type 2 requests are served like type 1 ones; the notice below is sent once however many
        // faces ask.
        if (elementType == 2)
            fullQuadrangles = true;
    }
    if (fullQuadrangles)
        sendPlain(session, 5, "zelmesh_zelsurf_compute maps full_quad requests to quad-dominant surface output");
    return requested;
}

// Returns the compute's status; every exit before the output stage leaves the previous
// output in place.
zelmesh_status_t compute(zelsurf_session_t* session)
{
    sendProgress(session, 0.0, kProgressPreparing);
    if (!resolveSizing(session))
        return kBadCall;
    sendProgress(session, 0.3, kProgressSizing);

    BrelmMeshGenerator generator;
    BrelmMeshGenerationResult result;
    // Inputs are tried in this order, so a session holding several uses only the first.
    if (session->cad) {
        reportFacePeriodicity(session, session->cad);
        reportEdgePeriodicity(session, session->cad);
        AdapterList adapters;
        if (!buildCadFaceAdapters(session, session->cad, adapters.faces, 8)) {
            sendPlain(session, 3, "zelmesh_zelsurf_compute: cad_t has no valid faces");
            return kBadCall;
        }
        // Copied so the grid cap never changes the session's own parameters.
        BrelmMeshParameters parameters = session->parameters;
        applyGridLimit(parameters, adapters.faces.size());
        result = generator.generateSurfaceMesh(adapters.faces, parameters);
    } else if (session->geometry) {
        // Faces come from the geometry and are neither owned nor deleted here.
        std::vector<BrelmMeshGeomFaceInterface*> faces;
        const int faceCount = session->geometry->getFaceCount();
        for (int i = 0; i < faceCount; ++i)
            if (BrelmMeshGeomFaceInterface* face = session->geometry->getFace(i))
                faces.push_back(face);
        BrelmMeshParameters parameters = session->parameters;
        applyGridLimit(parameters, faces.size());
        result = generator.generateSurfaceMesh(faces, parameters);
    } else if (session->inputMesh && session->inputMesh->mesh) {
        // The remesh works on a clone, leaving the session's input mesh unchanged; release hands
        // the clone to the result only on success.
        std::unique_ptr<BrelmMesh> copy(cloneBrelmMesh(session->inputMesh->mesh));
        std::string error;
        PlanarRemeshSwitches switches;
        switches.skipNonConstraintPrune = isEnvironmentSwitchOn("BRELM_SURF_SKIP_NONCONSTRAINT_PRUNE");
        if (!remeshDiscreteSurfaceLite(copy.get(), session->parameters, &error, switches)) {
            sendPlain(session, 3, "zelmesh_zelsurf_compute rejected discrete size-driven remesh: " + error);
            return kRefused;
        }
        result.status = 0;
        result.mesh = copy.release();
        sendPlain(session, 5, "zelmesh_zelsurf_compute used discrete surface remesh-lite path");
    } else {
        sendPlain(session, 3, "zelmesh_zelsurf_compute requires geometry input");
        return kBadCall;
    }
    // Owned from here on, so every later failing return frees it.
    std::unique_ptr<BrelmMesh> mesh(result.mesh);
    result.mesh = nullptr;

    sendProgress(session, 0.72, kProgressGenerated);
    if (result.status != 0 || !mesh) {
        sendPlain(session, 3,
                  "zelmesh_zelsurf_compute failed: " +
                      (result.message.empty() ? std::string("zelmesh_zelsurf_compute failed") : result.message));
        return kInternalFailure;
    }

    // Above 20000 triangles cleanup is skipped unless BRELM_SURF_FORCE_DEGENERATE_CLEANUP is on.
    if (mesh->getElementCountByType(TRIANGLE) > 20000 && !isEnvironmentSwitchOn("BRELM_SURF_FORCE_DEGENERATE_CLEANUP")) {
        sendCodeFiveNotice(session, 3008102,
                           "degenerate cleanup skipped because output surface is too large for the current compat "
                           "postprocess");
    } else {
        int removed = 0;
        if (!cleanupDegenerateTriangles(mesh.get(), 1e-12, &removed)) {
            sendPlain(session, 3, "zelmesh_zelsurf_compute failed during degenerate triangle cleanup");
            return kInternalFailure;
        }
        if (removed > 0)
            sendPlain(session, 5, "zelmesh_zelsurf_compute removed degenerate triangles from output mesh");
    }
    sendProgress(session, 0.78, kProgressCleaned);

    std::unique_ptr<zelmesh_mesh_t> output(newMeshHandle(session->context));
    // The fresh handle's own mesh is replaced by the generated one.
    delete output->mesh;
    output->mesh = mesh.release();
    // The previous output is freed only here, after generation and cleanup have both succeeded.
    delete session->output;
    session->output = output.release();
    BrelmMesh* out = session->output->mesh;
    // Edges and connectivity are built on the installed mesh before quadrangle merging and the
    // later stages read it.
    out->buildEdges();
    out->buildConnectivity();
    sendProgress(session, 0.84, kProgressConnectivity);

    const std::set<int> requested = quadrangleRequests(session);
    if (session->quadMode || !requested.empty()) {
        std::vector<bool> consumed;
        // In quadMode no tag set is passed; otherwise the set of requested face tags is.
        mergeQuadDominant(out, session->output->quadrangles, consumed, 0, session->quadMode ? nullptr : &requested);
        const size_t quadrangles = session->output->quadrangles.size();
        if (quadrangles >= 1)
            sendPlain(session, 6,
                      "zelmesh_zelsurf_compute merged " + std::to_string(quadrangles) + " quad(s) from triangles");
    }
    // Runs after merging so that tags carried by the new quadrangles are entered.
    buildOutputCompositeTags(session->output);

    // Above 30000 nodes the map is cleared rather than kept from an earlier compute, unless
    // BRELM_SURF_FORCE_VERTEX_LOCATION_MAP is on.
    if (out->getNodeCount() > 30000 && !isEnvironmentSwitchOn("BRELM_SURF_FORCE_VERTEX_LOCATION_MAP")) {
        session->vertexLocations.clear();
        sendCodeFiveNotice(session, 3008103,
                           "vertex location map skipped because output surface is too large for the current compat "
                           "postprocess");
    } else {
        buildVertexLocations(session, out);
        sendProgress(session, 0.9, kProgressLocations);
    }

    // The scan applies its own size limit and clears earlier results first.
    scanSurfaceIntersections(session, out);
    sendProgress(session, 0.96, kProgressScan);
    // Remaining crossings only raise a notice; the compute still returns success.
    if (!session->intersectingFaces.empty() || !session->intersectingEdges.empty())
        sendCodeFiveNotice(session, 3008100, "some intersections can still be present at the end of the process");

    dumpMeshToPly(session->output, "zelsurf");
    sendProgress(session, 1.0, kProgressDone);
    sendPlain(session, 6, "zelmesh_zelsurf_compute success");
    return kOk;
}

} // namespace

} // namespace brelm

using namespace brelm;

extern "C" zelmesh_status_t zelmesh_zelsurf_compute(zelsurf_session_t* session) noexcept
{
    // A null session is rejected without any message.
    if (!session)
        return kBadCall;
    try {
        return compute(session);
    } catch (...) {
        // Sending the message may itself throw; that exception is swallowed so nothing escapes the
        // noexcept function.
        try {
            sendPlain(session, 3, "zelmesh_zelsurf_compute exception");
        } catch (...) {
        }
        return kInternalFailure;
    }
}

// Alias of zelmesh_zelsurf_compute.
extern "C" zelmesh_status_t zelsurf_compute_mesh(zelsurf_session_t* session) noexcept
{
    return zelmesh_zelsurf_compute(session);
}

// Alias of zelmesh_zelsurf_compute.
extern "C" zelmesh_status_t zelmesh_zelsurf_compute_mesh(zelsurf_session_t* session) noexcept
{
    return zelmesh_zelsurf_compute(session);
}
