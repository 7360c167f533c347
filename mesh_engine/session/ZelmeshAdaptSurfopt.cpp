// Adaptation sessions (the adaptive refiner on a copy of the input mesh), surface
// optimisation sessions (whose result is a copy of the input) and the version entries the
// session families share.

#include "ZelmeshSessionsInternal.h"

#include <algorithm>

namespace brelm {
namespace {

zelmesh_status_t setAdaptParam(zelmesh_adapt_session_t* s, const char* name, const char* value)
{
    // Names are matched case-insensitively, and any name other than the four below is accepted and
    // ignored with kOk. A value that fails to parse returns kBadCall and leaves the session
    // unchanged.
    if (!s || !name || !value)
        return kBadCall;
    const std::string key = toLowerCopy(name);
    // The lowercased value serves the text and boolean settings, while the numeric parsers read
    // the raw value.
    const std::string word = toLowerCopy(value);
    if (key == "verbose") {
        int32_t whole = 0;
        if (!parseInt32Text(value, whole))
            return kBadCall;
        // Negative levels are clamped, so "-3" stores 0 and "2" stores 2.
        s->verboseLevel = std::max(whole, 0);
    } else if (key == "adaptation") {
        // Stored as lowercased text without being checked against any set of accepted words.
        s->adaptation = word;
    } else if (key == "gradation" || key == "propagation") {
        double number = 0.0;
        if (!parseDoubleText(value, number))
            return kBadCall;
        // Clamped to at least 1.0: "0.5" stores 1.0 and "2.5" stores 2.5.
        s->parameters.anisotropyThreshold = std::max(number, 1.0);
    } else if (key == "enable_quality_control") {
        bool flag = false;
        // parseBoolText reads the lowercased value, so the accepted words match regardless of
        // case.
        if (!parseBoolText(word, flag))
            return kBadCall;
        s->parameters.enableQualityControl = flag;
    }
    return kOk;
}

// Refines a clone so the input mesh is never modified, then replaces the session's result mesh and
// result sizemap. adaptCompute has already checked that the input and its mesh are present.
zelmesh_status_t runAdaptCompute(zelmesh_adapt_session_t& s)
{
    std::unique_ptr<BrelmMesh> copy(cloneBrelmMesh(s.inputMesh->mesh));
    if (!copy) {
        s.lastStatus = kOutOfMemory;
        return kOutOfMemory;
    }
    // The raise stays in the session parameters, so a requested 3 becomes 8 for this and later
    // runs, while 20 stays 20.
    s.parameters.maxIterations = std::max(s.parameters.maxIterations, 8);
    // The callback and its user data are read once here, so every message of this run goes to the
    // same callback.
    zelmesh_message_callback_t callback = s.messageCallback;
    void* userData = s.messageUserData;
    reportSessionMessage(callback, userData, s.context, 4, "zelmesh_adapt_compute: starting adaptive refinement");
    BrelmAdaptiveMeshRefinement refiner;
    // initialize is called before performAdaptiveRefinement on each fresh refiner.
    refiner.initialize();
    const BrelmAdaptiveRefinementResult result = refiner.performAdaptiveRefinement(copy.get(), s.parameters);
    // A failed refinement still hands back the unrefined copy, but says so in its status.
    const bool refined = result.success;
    if (!refined)
        reportSessionMessage(callback, userData, s.context, 4,
                             "zelmesh_adapt_compute: adaptive refinement failed, returning cloned input mesh");
    // copy.release passes ownership of the refined mesh to wrapGeneratedMesh, which builds its
    // edges and connectivity and registers its default tags.
    zelmesh_mesh_t* output = wrapGeneratedMesh(copy.release(), s.context);
    // The previous result is deleted before the null check, so when wrapping fails the session is
    // left with no result mesh at all.
    zelmesh_mesh_delete(s.resultMesh);
    s.resultMesh = output;
    if (!output) {
        s.lastStatus = kOutOfMemory;
        return kOutOfMemory;
    }
    // The input's quadrangles, tag definitions and subdomain descriptions are carried onto the
    // output before tags found on the output mesh are registered and its subdomain descriptions
    // completed against the input.
    copyMeshTagTables(output, s.inputMesh);
    registerTagsFromMesh(output);
    completeSubdomainDescriptions(output, s.inputMesh);
    // Any earlier result sizemap is dropped on every run; a new one is made only when a background
    // sizemap was set.
    zelmesh_sizemap_delete(s.resultSizemap);
    s.resultSizemap = nullptr;
    if (s.backgroundSizemap) {
        s.resultSizemap = zelmesh_sizemap_new(output, 4, nullptr);
        // If creating the sizemap fails, the run still succeeds with no result sizemap, and
        // adaptGetSizemap then falls back to the background sizemap.
        if (s.resultSizemap) {
            s.resultSizemap->parameters = s.backgroundSizemap->parameters;
            // The size field is reconfigured with the copied parameters.
            s.resultSizemap->sizeField.setParameters(s.resultSizemap->parameters);
        }
    }
    // A failed refinement reports kInternalFailure even though its unrefined copy is stored and
    // can still be fetched with adaptGetMesh.
    s.lastStatus = refined ? kOk : kInternalFailure;
    return static_cast<zelmesh_status_t>(s.lastStatus);
}

// Every get hands the caller an independent in-memory copy, so later runs that delete the
// session's result do not affect it; out is written only on success.
zelmesh_status_t copyMesh(zelmesh_mesh_t* source, zelmesh_mesh_t** out)
{
    zelmesh_mesh_t* copy = zelmesh_mesh_new_in_memory_copy(source);
    if (!copy)
        return kOutOfMemory;
    *out = copy;
    return kOk;
}

} // namespace
} // namespace brelm

using namespace brelm;

// Adaptation -------------------------------------------------------------------------------

extern "C" zelmesh_adapt_session_t* zelmesh_adapt_session_new(zelmesh_context_t* context) noexcept
{
    return pointerBarrier([&] {
        auto* session = new zelmesh_adapt_session_t();
        // The session keeps the context for messages and for the meshes and sizemaps it creates.
        session->context = context;
        return session;
    });
}
// The unprefixed names forward to the prefixed entry points with the same behaviour.
extern "C" zelmesh_adapt_session_t* adapt_session_new(zelmesh_context_t* context) noexcept { return zelmesh_adapt_session_new(context); }
extern "C" void zelmesh_adapt_session_delete(zelmesh_adapt_session_t* session) noexcept { delete session; }
extern "C" void adapt_session_delete(zelmesh_adapt_session_t* session) noexcept { delete session; }

namespace {

// Only the pointer is stored; compute reads the mesh later, so it must still be valid when compute
// runs.
zelmesh_status_t setInput(zelmesh_adapt_session_t* s, zelmesh_mesh_t* mesh)
{
    if (!s || !mesh)
        return kBadCall;
    s->inputMesh = mesh;
    return kOk;
}

// Stored as a pointer; its parameters are read at compute time and by get_sizemap, so it must stay
// valid until then.
zelmesh_status_t setBackgroundSizemap(zelmesh_adapt_session_t* s, zelmesh_sizemap_t* sizemap)
{
    if (!s || !sizemap)
        return kBadCall;
    s->backgroundSizemap = sizemap;
    return kOk;
}

zelmesh_status_t adaptCompute(zelmesh_adapt_session_t* s)
{
    // All checks happen before the barrier, so a missing input mesh returns kBadCall without
    // touching lastStatus.
    if (!s || !s->inputMesh || !s->inputMesh->mesh)
        return kBadCall;
    return barrier([&] { return runAdaptCompute(*s); });
}

zelmesh_status_t adaptGetMesh(zelmesh_adapt_session_t* s, zelmesh_mesh_t** mesh)
{
    // Before a compute has produced a result mesh this returns kBadCall.
    if (!s || !mesh || !s->resultMesh)
        return kBadCall;
    return copyMesh(s->resultMesh, mesh);
}

// The new sizemap is built on the result mesh and takes its parameters from the result sizemap,
// else from the background sizemap, else keeps those zelmesh_sizemap_new gave it.
zelmesh_status_t adaptGetSizemap(zelmesh_adapt_session_t* s, zelmesh_sizemap_t** out)
{
    if (!s || !out || !s->resultMesh)
        return kBadCall;
    zelmesh_sizemap_t* sizemap = zelmesh_sizemap_new(s->resultMesh, 4, nullptr);
    if (!sizemap)
        return kOutOfMemory;
    const zelmesh_sizemap_t* from = s->resultSizemap ? s->resultSizemap : s->backgroundSizemap;
    const zelmesh_status_t status = barrier([&] {
        if (from)
            sizemap->parameters = from->parameters;
        sizemap->sizeField.setParameters(sizemap->parameters);
        return kOk;
    });
    // On failure the new sizemap is deleted and out is left unwritten.
    if (status != kOk) {
        zelmesh_sizemap_delete(sizemap);
        return status;
    }
    *out = sizemap;
    return kOk;
}

// Reports the CAD tag of the result mesh's node with this id; an unknown id or a missing result
// gives kBadCall.
zelmesh_status_t adaptVertexSeed(zelmesh_adapt_session_t* s, int32_t vertex, int32_t* seed)
{
    if (!s || !seed || !s->resultMesh || !s->resultMesh->mesh)
        return kBadCall;
    const BrelmMeshNode* node = s->resultMesh->mesh->getNode(vertex);
    if (!node)
        return kBadCall;
    *seed = node->getCadTag();
    return kOk;
}

} // namespace

// The three names share one behaviour: the mesh to adapt is stored by pointer.
extern "C" zelmesh_status_t zelmesh_adapt_set_mesh(zelmesh_adapt_session_t* s, zelmesh_mesh_t* m) noexcept { return setInput(s, m); }
extern "C" zelmesh_status_t zelmesh_adapt_set_surface_mesh(zelmesh_adapt_session_t* s, zelmesh_mesh_t* m) noexcept { return setInput(s, m); }
extern "C" zelmesh_status_t adapt_set_surface_mesh(zelmesh_adapt_session_t* s, zelmesh_mesh_t* m) noexcept { return setInput(s, m); }
extern "C" zelmesh_status_t zelmesh_adapt_set_sizemap(zelmesh_adapt_session_t* s, zelmesh_sizemap_t* m) noexcept { return setBackgroundSizemap(s, m); }
extern "C" zelmesh_status_t zelmesh_adapt_set_background_sizemap(zelmesh_adapt_session_t* s, zelmesh_sizemap_t* m) noexcept { return setBackgroundSizemap(s, m); }
extern "C" zelmesh_status_t adapt_set_sizemap(zelmesh_adapt_session_t* s, zelmesh_sizemap_t* m) noexcept { return setBackgroundSizemap(s, m); }
// Only the pointer is stored, with no check of the mesh's contents.
extern "C" zelmesh_status_t zelmesh_adapt_set_background_mesh(zelmesh_adapt_session_t* s, zelmesh_mesh_t* m) noexcept
{
    if (!s || !m)
        return kBadCall;
    s->backgroundMesh = m;
    return kOk;
}
// The callback is not checked, so passing null replaces any earlier one.
extern "C" zelmesh_status_t zelmesh_adapt_set_message_callback(zelmesh_adapt_session_t* s, zelmesh_message_callback_t callback,
                                                               void* user_data) noexcept
{
    if (!s)
        return kBadCall;
    s->messageCallback = callback;
    s->messageUserData = user_data;
    return kOk;
}
extern "C" zelmesh_status_t adapt_set_message_callback(zelmesh_adapt_session_t* s, zelmesh_message_callback_t callback,
                                                       void* user_data) noexcept
{
    return zelmesh_adapt_set_message_callback(s, callback, user_data);
}
// Stored with its user data in the same way as the message callback.
extern "C" zelmesh_status_t zelmesh_adapt_set_interrupt_callback(zelmesh_adapt_session_t* s,
                                                                 zelmesh_interrupt_callback_t callback, void* user_data) noexcept
{
    if (!s)
        return kBadCall;
    s->interruptCallback = callback;
    s->interruptUserData = user_data;
    return kOk;
}
extern "C" zelmesh_status_t adapt_set_interrupt_callback(zelmesh_adapt_session_t* s, zelmesh_interrupt_callback_t callback,
                                                         void* user_data) noexcept
{
    return zelmesh_adapt_set_interrupt_callback(s, callback, user_data);
}
extern "C" zelmesh_status_t zelmesh_adapt_set_param(zelmesh_adapt_session_t* s, const char* name, const char* value) noexcept
{
    // The barrier surrounds the whole setter, including its null checks and parsing.
    return barrier([&] { return setAdaptParam(s, name, value); });
}
extern "C" zelmesh_status_t adapt_set_param(zelmesh_adapt_session_t* s, const char* name, const char* value) noexcept
{
    return zelmesh_adapt_set_param(s, name, value);
}
// Every compute name runs the same checks and refinement.
extern "C" zelmesh_status_t zelmesh_adapt_compute_mesh(zelmesh_adapt_session_t* s) noexcept { return adaptCompute(s); }
extern "C" zelmesh_status_t zelmesh_adapt_compute(zelmesh_adapt_session_t* s) noexcept { return adaptCompute(s); }
extern "C" zelmesh_status_t adapt_compute(zelmesh_adapt_session_t* s) noexcept { return adaptCompute(s); }
extern "C" zelmesh_status_t zelmesh_adapt_get_mesh(zelmesh_adapt_session_t* s, zelmesh_mesh_t** m) noexcept { return adaptGetMesh(s, m); }
extern "C" zelmesh_status_t adapt_get_mesh(zelmesh_adapt_session_t* s, zelmesh_mesh_t** m) noexcept { return adaptGetMesh(s, m); }
extern "C" zelmesh_status_t zelmesh_adapt_get_sizemap(zelmesh_adapt_session_t* s, zelmesh_sizemap_t** m) noexcept { return adaptGetSizemap(s, m); }
extern "C" zelmesh_status_t adapt_get_sizemap(zelmesh_adapt_session_t* s, zelmesh_sizemap_t** m) noexcept { return adaptGetSizemap(s, m); }
extern "C" zelmesh_status_t zelmesh_adapt_get_vertex_seed(zelmesh_adapt_session_t* s, int32_t v, int32_t* seed) noexcept
{
    return adaptVertexSeed(s, v, seed);
}
extern "C" zelmesh_status_t adapt_get_vertex_seed(zelmesh_adapt_session_t* s, int32_t v, int32_t* seed) noexcept
{
    return adaptVertexSeed(s, v, seed);
}
// The handed-back mesh is deleted whichever session is passed.
extern "C" zelmesh_status_t zelmesh_adapt_regain_mesh(zelmesh_adapt_session_t*, zelmesh_mesh_t* mesh) noexcept
{
    zelmesh_mesh_delete(mesh);
    return kOk;
}
extern "C" zelmesh_status_t adapt_regain_mesh(zelmesh_adapt_session_t*, zelmesh_mesh_t* mesh) noexcept
{
    zelmesh_mesh_delete(mesh);
    return kOk;
}
extern "C" zelmesh_status_t zelmesh_adapt_regain_sizemap(zelmesh_adapt_session_t*, zelmesh_sizemap_t* sizemap) noexcept
{
    return zelmesh_sizemap_delete(sizemap);
}
extern "C" zelmesh_status_t adapt_regain_sizemap(zelmesh_adapt_session_t*, zelmesh_sizemap_t* sizemap) noexcept
{
    return zelmesh_sizemap_delete(sizemap);
}
// Returns the status of the last compute; a null session reports kInternalFailure.
extern "C" zelmesh_status_t zelmesh_adapt_get_EXE_status(zelmesh_adapt_session_t* s) noexcept
{
    return s ? static_cast<zelmesh_status_t>(s->lastStatus) : kInternalFailure;
}
extern "C" double zelmesh_adapt_get_double_realtime(void*, ...) noexcept
{
    return 0.0;
}

// Surface optimisation -----------------------------------------------------------------------

extern "C" zelmesh_surfopt_session_t* zelmesh_surfopt_session_new(zelmesh_context_t* context) noexcept
{
    // Created the same way as adaptation sessions, keeping the context.
    return pointerBarrier([&] {
        auto* session = new zelmesh_surfopt_session_t();
        session->context = context;
        return session;
    });
}
extern "C" void zelmesh_surfopt_session_delete(zelmesh_surfopt_session_t* session) noexcept { delete session; }
// Only the pointer is stored; compute copies from it later.
extern "C" zelmesh_status_t zelmesh_surfopt_set_surface_mesh(zelmesh_surfopt_session_t* s, zelmesh_mesh_t* mesh) noexcept
{
    if (!s || !mesh)
        return kBadCall;
    s->inputMesh = mesh;
    return kOk;
}
// Only element_generation and verbose are read; other names return kOk and are ignored. Unlike the
// adaptation setter, a negative verbose level is stored as given.
extern "C" zelmesh_status_t zelmesh_surfopt_set_param(zelmesh_surfopt_session_t* s, const char* name, const char* value) noexcept
{
    if (!s || !name || !value)
        return kBadCall;
    return barrier([&] {
        const std::string key = toLowerCopy(name);
        if (key == "element_generation") {
            s->elementGeneration = toLowerCopy(value);
        } else if (key == "verbose") {
            int32_t whole = 0;
            if (!parseInt32Text(value, whole))
                return kBadCall;
            s->verboseLevel = whole;
        }
        return kOk;
    });
}
// The old result is deleted only after the copy succeeds, so on kOutOfMemory the previous result
// stays available.
extern "C" zelmesh_status_t zelmesh_surfopt_compute(zelmesh_surfopt_session_t* s) noexcept
{
    if (!s || !s->inputMesh)
        return kBadCall;
    zelmesh_mesh_t* copy = zelmesh_mesh_new_in_memory_copy(s->inputMesh);
    if (!copy)
        return kOutOfMemory;
    zelmesh_mesh_delete(s->resultMesh);
    s->resultMesh = copy;
    return kOk;
}
extern "C" zelmesh_status_t zelmesh_surfopt_get_mesh(zelmesh_surfopt_session_t* s, zelmesh_mesh_t** mesh) noexcept
{
    if (!s || !mesh || !s->resultMesh)
        return kBadCall;
    return copyMesh(s->resultMesh, mesh);
}
// The sizemap is built on the result mesh with the parameters zelmesh_sizemap_new gives it; no
// parameters are copied in.
extern "C" zelmesh_status_t zelmesh_surfopt_get_sizemap(zelmesh_surfopt_session_t* s, zelmesh_sizemap_t** sizemap) noexcept
{
    if (!s || !sizemap || !s->resultMesh)
        return kBadCall;
    zelmesh_sizemap_t* made = zelmesh_sizemap_new(s->resultMesh, 4, nullptr);
    if (!made)
        return kOutOfMemory;
    *sizemap = made;
    return kOk;
}
// The mesh is deleted whichever session is passed.
extern "C" zelmesh_status_t zelmesh_surfopt_regain_mesh(zelmesh_surfopt_session_t*, zelmesh_mesh_t* mesh) noexcept
{
    zelmesh_mesh_delete(mesh);
    return kOk;
}
extern "C" zelmesh_status_t zelmesh_surfopt_regain_sizemap(zelmesh_surfopt_session_t*, zelmesh_sizemap_t* sizemap) noexcept
{
    return zelmesh_sizemap_delete(sizemap);
}

// Versions ------------------------------------------------------------------------------------

#define ZELMESH_VERSION_NUMBER(NAME, VALUE)      \
    extern "C" int32_t NAME(void) noexcept { return VALUE; }
// Each macro defines one C entry point that returns a constant.
#define ZELMESH_VERSION_TEXT(NAME, VALUE)        \
    extern "C" const char* NAME(void) noexcept { return VALUE; }

// The five families report the same major, minor and patch numbers, consistent with their version
// strings.
ZELMESH_VERSION_NUMBER(cleaner_get_version_major, 2)
ZELMESH_VERSION_NUMBER(zelmesh_cleaner_get_version_major, 2)
ZELMESH_VERSION_NUMBER(zelmesh_adapt_get_version_major, 2)
ZELMESH_VERSION_NUMBER(zelmesh_hexa_get_version_major, 2)
ZELMESH_VERSION_NUMBER(zelmesh_hybrid_get_version_major, 2)
ZELMESH_VERSION_NUMBER(cleaner_get_version_minor, 5)
ZELMESH_VERSION_NUMBER(zelmesh_cleaner_get_version_minor, 5)
ZELMESH_VERSION_NUMBER(zelmesh_adapt_get_version_minor, 5)
ZELMESH_VERSION_NUMBER(zelmesh_hexa_get_version_minor, 5)
ZELMESH_VERSION_NUMBER(zelmesh_hybrid_get_version_minor, 5)
ZELMESH_VERSION_NUMBER(cleaner_get_version_patch, 7)
ZELMESH_VERSION_NUMBER(zelmesh_cleaner_get_version_patch, 7)
ZELMESH_VERSION_NUMBER(zelmesh_adapt_get_version_patch, 7)
ZELMESH_VERSION_NUMBER(zelmesh_hexa_get_version_patch, 7)
ZELMESH_VERSION_NUMBER(zelmesh_hybrid_get_version_patch, 7)
ZELMESH_VERSION_TEXT(cleaner_get_version_string, "2.5")
ZELMESH_VERSION_TEXT(zelmesh_cleaner_get_version_string, "2.5")
ZELMESH_VERSION_TEXT(zelmesh_adapt_get_version_string, "2.5")
ZELMESH_VERSION_TEXT(zelmesh_hexa_get_version_string, "2.5")
ZELMESH_VERSION_TEXT(zelmesh_hybrid_hybrid_version_string, "2.5")
ZELMESH_VERSION_TEXT(cleaner_get_version_ident_string, "BrelmMesh Zelmesh cleaner compat 2.5-7")
ZELMESH_VERSION_TEXT(zelmesh_cleaner_get_version_ident_string, "BrelmMesh Zelmesh cleaner compat 2.5-7")
ZELMESH_VERSION_TEXT(zelmesh_adapt_get_version_ident_string, "BrelmMesh Zelmesh adapt compat 2.5-7")
ZELMESH_VERSION_TEXT(zelmesh_hexa_get_version_ident_string, "BrelmMesh Zelmesh hexa compat 2.5-7")
ZELMESH_VERSION_TEXT(zelmesh_hybrid_get_version_ident_string, "BrelmMesh Zelmesh hybrid compat 2.5-7")

#undef ZELMESH_VERSION_NUMBER
#undef ZELMESH_VERSION_TEXT
