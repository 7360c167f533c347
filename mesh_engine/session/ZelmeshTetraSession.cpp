// Tetrahedral sessions (tetra and tetra_hpc): the record, its inputs, parameters by name
// and the size-map coupling. The computation is in ZelmeshTetraCompute.cpp.

#include "ZelmeshSessionsInternal.h"

#include <cctype>
#include <cmath>

namespace brelm {

// Builds a lookup key. Text is lowercased; letters and digits are kept; each run of spaces,
// hyphens, slashes or underscores becomes one underscore; other characters are dropped; leading
// and trailing separators are removed. "Max-Edge  Length" becomes "max_edge_length", and
// "debug.dir" becomes "debugdir".
std::string normalizeParamText(const char* text)
{
    const std::string lower = toLowerCopy(text);
    std::string key;
    for (const char c : lower) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u))
            key += c;
        else if ((std::isspace(u) || c == '-' || c == '/' || c == '_') && !key.empty() && key.back() != '_')
            key += '_';
    }
    // Only trailing underscores can remain after the loop, since an underscore is added only when
    // the key is non-empty.
    while (!key.empty() && key.back() == '_')
        key.pop_back();
    return key;
}

// The session's callback takes precedence, and the context's is used only when the session has
// none. The callback receives a zeroed flag, and only a value of exactly 1 counts as an interrupt.
// With no callback anywhere, the answer is always no.
bool pollInterrupt(zelmesh_interrupt_callback_t sessionCallback, void* sessionUserData, zelmesh_context_t* context)
{
    zelmesh_interrupt_callback_t callback = sessionCallback;
    void* userData = sessionUserData;
    if (!callback && context) {
        callback = context->interruptCallback;
        userData = context->interruptUserData;
    }
    if (!callback)
        return false;
    int32_t flag = 0;
    callback(&flag, userData);
    return flag == 1;
}

namespace {

// The hpc flag is fixed at creation. It decides which compute path runs and which parameter side
// effects apply.
zelmesh_tetra_session_t* newTetraSession(zelmesh_context_t* context, bool hpc)
{
    return pointerBarrier([&] {
        auto session = std::make_unique<zelmesh_tetra_session_t>();
        session->context = context;
        session->hpc = hpc;
        return session.release();
    });
}

// Each accepted parameter name maps to one of these keys. Ignored names are accepted but have no
// effect.
enum class TetraKey {
    Size,
    MinSize,
    MaxSize,
    Gradation,
    Quality,
    Iterations,
    Threads,
    InternalPoints,
    Metric,
    Repair,
    SurfaceOptimisation,
    NonConformal,
    SplitEdges,
    SplitElements,
    WorstElements,
    UseOctree,
    Optimisation,
    OptimisationLevel,
    Verbose,
    Subdomains,
    ProximityLayers,
    ParallelStrategy,
    Components,
    Ignored
};

struct TetraKeyName {
    const char* name;
    TetraKey key;
};

// Several spellings map to the same key. Lookup compares against the normalised name, so entries
// must already be in normalised form to ever match.
constexpr TetraKeyName kTetraKeys[] = {
    {"h", TetraKey::Size},
    {"global_size", TetraKey::Size},
    {"hmin", TetraKey::MinSize},
    {"min_size", TetraKey::MinSize},
    {"min_edge_length", TetraKey::MinSize},
    {"hmax", TetraKey::MaxSize},
    {"max_size", TetraKey::MaxSize},
    {"max_edge_length", TetraKey::MaxSize},
    {"gradation", TetraKey::Gradation},
    {"volume_gradation", TetraKey::Gradation},
    {"min_quality", TetraKey::Quality},
    {"quality_target", TetraKey::Quality},
    {"target_quality", TetraKey::Quality},
    {"max_number_of_iterations", TetraKey::Iterations},
    {"threads", TetraKey::Threads},
    {"max_number_of_threads", TetraKey::Threads},
    {"internal_points", TetraKey::InternalPoints},
    {"metric", TetraKey::Metric},
    {"repair", TetraKey::Repair},
    {"surface_optimisation", TetraKey::SurfaceOptimisation},
    {"non_conformal_insertion", TetraKey::NonConformal},
    {"allow_non_manifold", TetraKey::NonConformal},
    {"split_overconstrained_edges", TetraKey::SplitEdges},
    {"split_overconstrained_tetrahedra", TetraKey::SplitElements},
    {"split_overconstrained_elements", TetraKey::SplitElements},
    {"optimise_worst_elements", TetraKey::WorstElements},
    {"use_octree", TetraKey::UseOctree},
    {"optimisation", TetraKey::Optimisation},
    {"optimization", TetraKey::Optimisation},
    {"optimisation_level", TetraKey::OptimisationLevel},
    {"optimization_level", TetraKey::OptimisationLevel},
    {"verbose", TetraKey::Verbose},
    {"number_of_subdomains", TetraKey::Subdomains},
    {"volume_proximity_layers", TetraKey::ProximityLayers},
    {"parallel_strategy", TetraKey::ParallelStrategy},
    {"components", TetraKey::Components},
    {"allow_structured_fallback", TetraKey::Ignored},
    {"sliver_angle", TetraKey::Ignored},
    {"boundary_regeneration", TetraKey::Ignored},
    {"debug", TetraKey::Ignored},
    {"debug_directory", TetraKey::Ignored},
};

// These nine keys take yes/no values, parsed after lowercasing. All other keys are words or
// numbers.
bool isBooleanKey(TetraKey key)
{
    switch (key) {
    case TetraKey::InternalPoints:
    case TetraKey::Repair:
    case TetraKey::SurfaceOptimisation:
    case TetraKey::NonConformal:
    case TetraKey::SplitEdges:
    case TetraKey::SplitElements:
    case TetraKey::WorstElements:
    case TetraKey::UseOctree:
    case TetraKey::Optimisation:
        return true;
    default:
        return false;
    }
}

// Some booleans change more than one setting. Turning internal points off also sets iterations to
// 0, and turning them on lifts a count of 0 or less to 1. Surface optimisation also sets repair.
// The split options only ever switch things on, so "no" leaves earlier settings as they were.
zelmesh_status_t applyBoolean(zelmesh_tetra_session_t& s, TetraKey key, bool yes)
{
    BrelmMeshParameters& p = s.parameters;
    switch (key) {
    case TetraKey::InternalPoints:
        p.useInternalPoints = yes;
        if (!yes)
            p.maxIterations = 0;
        else if (p.maxIterations <= 0)
            p.maxIterations = 1;
        break;
    case TetraKey::Repair: p.enableRepair = yes; break;
    case TetraKey::SurfaceOptimisation:
        p.enableRepair = yes;
        if (s.hpc)
            s.hpcSurfaceOptimisation = yes;
        break;
    case TetraKey::NonConformal: p.allowNonConformal = yes; break;
    case TetraKey::SplitEdges:
        if (yes)
            p.allowNonConformal = true;
        break;
    // This sets the worst-element flag even for plain sessions, but only hpc code paths read it.
    case TetraKey::SplitElements:
        if (yes) {
            p.allowNonConformal = true;
            s.hpcWorstElementOptimisation = true;
        }
        break;
    // For a plain session, this key is accepted and does nothing.
    case TetraKey::WorstElements:
        if (s.hpc)
            s.hpcWorstElementOptimisation = yes;
        break;
    case TetraKey::UseOctree: s.useOctree = yes; break;
    case TetraKey::Optimisation: s.optimisation = yes; break;
    default: return kBadCall;
    }
    return kOk;
}

// Iterations, threads and subdomains must parse as 32-bit integers; everything else is read as a
// double. A thread count above 1 turns on parallel mode, and a subdomain count below 1 is stored
// as 0.
zelmesh_status_t applyNumber(zelmesh_tetra_session_t& s, TetraKey key, const char* text)
{
    BrelmMeshParameters& p = s.parameters;
    if (key == TetraKey::Iterations || key == TetraKey::Threads || key == TetraKey::Subdomains) {
        int32_t whole = 0;
        if (!parseInt32Text(text, whole))
            return kBadCall;
        if (key == TetraKey::Iterations) {
            p.maxIterations = whole;
        } else if (key == TetraKey::Threads) {
            p.numThreads = whole;
            p.enableParallel = whole > 1;
        } else {
            s.subdomainCount = whole < 1 ? 0 : whole;
        }
        return kOk;
    }
    double number = 0.0;
    if (!parseDoubleText(text, number))
        return kBadCall;
    switch (key) {
    case TetraKey::Size: p.elementSize = number; break;
    case TetraKey::MinSize: p.minElementSize = number; break;
    case TetraKey::MaxSize: p.maxElementSize = number; break;
    case TetraKey::Gradation: p.growthRate = number; break;
    case TetraKey::Quality: p.qualityTarget = number; break;
    // Verbose must be a whole number from 0 to 10, within 1e-9. "3" and "3.0" are accepted; "3.5"
    // and "11" are refused.
    case TetraKey::Verbose: {
        const double whole = std::round(number);
        if (std::fabs(number - whole) > 1e-9 || whole < 0 || whole > 10)
            return kBadCall;
        s.verbose = static_cast<int32_t>(whole);
        break;
    }
    // A negative proximity layer count is stored as 0.
    case TetraKey::ProximityLayers: s.volumeProximityLayers = std::max(number, 0.0); break;
    default: return kBadCall;
    }
    return kOk;
}

// The word arrives normalised, so "Outside Components" matches "outside_components" and "Strong"
// matches "strong". Any other word gives kBadCall and leaves the session unchanged.
zelmesh_status_t applyWord(zelmesh_tetra_session_t& s, TetraKey key, const std::string& word)
{
    switch (key) {
    case TetraKey::Metric:
        if (word == "isotropic")
            s.parameters.anisotropic = false;
        else if (word == "anisotropic")
            s.parameters.anisotropic = true;
        else
            return kBadCall;
        return kOk;
    // Light, standard and strong become 0, 1 and 2, the values the compute paths compare against.
    case TetraKey::OptimisationLevel:
        if (word == "light")
            s.optimisationLevel = 0;
        else if (word == "standard")
            s.optimisationLevel = 1;
        else if (word == "strong")
            s.optimisationLevel = 2;
        else
            return kBadCall;
        return kOk;
    case TetraKey::ParallelStrategy:
        if (word != "reproducible" && word != "reproducible_given_max_number_of_threads" && word != "aggressive")
            return kBadCall;
        s.parallelStrategy = word;
        return kOk;
    case TetraKey::Components:
        if (word != "all" && word != "outside_components")
            return kBadCall;
        s.components = word;
        return kOk;
    default:
        return kBadCall;
    }
}

// Resolves the name, then dispatches by value kind: booleans, the four word keys, or numbers.
// Unknown names give kBadCall. Ignored names return kOk before the value is parsed at all.
zelmesh_status_t setTetraParam(zelmesh_tetra_session_t* session, const char* name, const char* value, bool hpcRules)
{
    if (!session || !name || !value)
        return kBadCall;
    const std::string key = normalizeParamText(name);
    const TetraKeyName* found = nullptr;
    for (const TetraKeyName& candidate : kTetraKeys)
        if (key == candidate.name)
            found = &candidate;
    if (!found)
        return kBadCall;
    if (found->key == TetraKey::Ignored)
        return kOk;

    zelmesh_status_t status = kBadCall;
    if (isBooleanKey(found->key)) {
        bool yes = false;
        if (!parseBoolText(toLowerCopy(value), yes))
            return kBadCall;
        status = applyBoolean(*session, found->key, yes);
    } else if (found->key == TetraKey::Metric || found->key == TetraKey::OptimisationLevel ||
               found->key == TetraKey::ParallelStrategy || found->key == TetraKey::Components) {
        status = applyWord(*session, found->key, normalizeParamText(value));
    } else {
        status = applyNumber(*session, found->key, value);
    }
    // The hpc rule forces at least one thread after any successful change, so "threads 0" on an
    // hpc session ends up as 1.
    if (status == kOk && hpcRules && session->parameters.numThreads <= 0)
        session->parameters.numThreads = 1;
    return status;
}

// Stores the pointer and copies the size, curvature, gradient and thread settings over the
// session's own. Quality, iterations and the option flags are kept. A null sizemap clears the
// pointer but keeps the parameters copied earlier.
zelmesh_status_t setTetraSizemap(zelmesh_tetra_session_t* session, zelmesh_sizemap_t* sizemap)
{
    if (!session)
        return kBadCall;
    session->sizemap = sizemap;
    if (!sizemap)
        return kOk;
    BrelmMeshParameters& p = session->parameters;
    const BrelmMeshParameters& from = sizemap->parameters;
    p.elementSize = from.elementSize;
    p.minElementSize = from.minElementSize;
    p.maxElementSize = from.maxElementSize;
    p.growthRate = from.growthRate;
    p.enableCurvatureAdaptation = from.enableCurvatureAdaptation;
    p.curvatureMinSize = from.curvatureMinSize;
    p.curvatureMaxSize = from.curvatureMaxSize;
    p.curvatureInfluence = from.curvatureInfluence;
    p.enableGradientAdaptation = from.enableGradientAdaptation;
    p.gradientScale = from.gradientScale;
    p.numThreads = from.numThreads;
    p.enableParallel = from.enableParallel;

    // For a type-4 map with a callback, node sizes are sampled and the positive ones averaged.
    // Sizes 1, 2 and 3 average to 2, giving element size 2, minimum 0.2 if it was unset, and
    // maximum 4 if it was unset or below 2. Failed calls and non-positive sizes are skipped, and
    // if none remain the copied values stand.
    if (sizemap->type == 4 && sizemap->sizeCallback && sizemap->mesh && sizemap->mesh->mesh) {
        const int count = sizemap->mesh->mesh->getNodeCount();
        double sum = 0.0;
        long long counted = 0;
        // Node ids are passed from 1 up to the node count.
        for (int i = 1; i <= count; ++i) {
            double size = 0.0;
            if (sizemap->sizeCallback(i, &size, sizemap->userData) == kOk && size > 0.0) {
                sum += size;
                ++counted;
            }
        }
        if (counted > 0) {
            const double average = sum / static_cast<double>(counted);
            if (average > 0.0) {
                p.elementSize = average;
                if (p.minElementSize <= 0.0)
                    p.minElementSize = 0.1 * average;
                if (p.maxElementSize <= 0.0 || p.maxElementSize < average)
                    p.maxElementSize = 2.0 * average;
            }
        }
    }
    return kOk;
}

// slot selects which session field receives the mesh. A null mesh is refused, so these setters
// cannot clear an input.
zelmesh_status_t setMesh(zelmesh_tetra_session_t* session, zelmesh_mesh_t* mesh, zelmesh_mesh_t* zelmesh_tetra_session_t::*slot)
{
    if (!session || !mesh)
        return kBadCall;
    session->*slot = mesh;
    return kOk;
}

// Returns the computed output if there is one, otherwise the volume input. A session with only a
// surface input gives null and kInternalFailure.
zelmesh_status_t getMesh(zelmesh_tetra_session_t* session, zelmesh_mesh_t** mesh)
{
    if (!session || !mesh)
        return kBadCall;
    if (session->outputMesh) {
        *mesh = session->outputMesh;
        return kOk;
    }
    if (session->volumeMesh) {
        *mesh = session->volumeMesh;
        return kOk;
    }
    *mesh = nullptr;
    return kInternalFailure;
}

} // namespace
} // namespace brelm

using namespace brelm;

extern "C" zelmesh_tetra_session_t* zelmesh_tetra_session_new(zelmesh_context_t* context) noexcept
{
    return newTetraSession(context, false);
}

extern "C" zelmesh_tetra_session_t* tetra_session_new(zelmesh_context_t* context) noexcept
{
    return newTetraSession(context, false);
}

// Only these constructors set the hpc flag that enables the volume-optimisation path and the
// hpc-only options.
extern "C" zelmesh_tetra_session_t* zelmesh_tetra_hpc_session_new(zelmesh_context_t* context) noexcept
{
    return newTetraSession(context, true);
}

extern "C" zelmesh_tetra_session_t* tetra_hpc_session_new(zelmesh_context_t* context) noexcept
{
    return newTetraSession(context, true);
}

// Deleting a null session does nothing.
#define ZELMESH_TETRA_DELETE(NAME)                                    \
    extern "C" void NAME(zelmesh_tetra_session_t* session) noexcept \
    {                                                               \
        delete session;                                             \
    }
ZELMESH_TETRA_DELETE(zelmesh_tetra_session_delete)
ZELMESH_TETRA_DELETE(zelmesh_tetra_hpc_session_delete)
ZELMESH_TETRA_DELETE(tetra_session_delete)
ZELMESH_TETRA_DELETE(tetra_hpc_session_delete)
#undef ZELMESH_TETRA_DELETE

#define ZELMESH_TETRA_MESH_SETTER(NAME, SLOT)                                                  \
    extern "C" zelmesh_status_t NAME(zelmesh_tetra_session_t* session, zelmesh_mesh_t* mesh) noexcept \
    {                                                                                          \
        return setMesh(session, mesh, &zelmesh_tetra_session_t::SLOT);                         \
    }
ZELMESH_TETRA_MESH_SETTER(zelmesh_tetra_set_surface_mesh, surfaceMesh)
ZELMESH_TETRA_MESH_SETTER(zelmesh_tetra_hpc_set_surface_mesh, surfaceMesh)
ZELMESH_TETRA_MESH_SETTER(zelmesh_tetra_hpc_set_input_mesh, surfaceMesh)
ZELMESH_TETRA_MESH_SETTER(tetra_set_surface_mesh, surfaceMesh)
ZELMESH_TETRA_MESH_SETTER(tetra_hpc_set_surface_mesh, surfaceMesh)
ZELMESH_TETRA_MESH_SETTER(tetra_hpc_set_input_mesh, surfaceMesh)
ZELMESH_TETRA_MESH_SETTER(zelmesh_tetra_set_volume_mesh, volumeMesh)
ZELMESH_TETRA_MESH_SETTER(zelmesh_tetra_hpc_set_volume_mesh, volumeMesh)
ZELMESH_TETRA_MESH_SETTER(tetra_set_volume_mesh, volumeMesh)
ZELMESH_TETRA_MESH_SETTER(tetra_hpc_set_volume_mesh, volumeMesh)
#undef ZELMESH_TETRA_MESH_SETTER

#define ZELMESH_TETRA_INTERRUPT_SETTER(NAME)                                                                  \
    extern "C" zelmesh_status_t NAME(zelmesh_tetra_session_t* session, zelmesh_interrupt_callback_t callback, \
                                     void* user_data) noexcept                                                \
    {                                                                                                         \
        if (!session)                                                                                         \
            return kBadCall;                                                                                  \
        session->interruptCallback = callback;                                                                \
        session->interruptUserData = user_data;                                                               \
        return kOk;                                                                                           \
    }
ZELMESH_TETRA_INTERRUPT_SETTER(zelmesh_tetra_set_interrupt_callback)
ZELMESH_TETRA_INTERRUPT_SETTER(zelmesh_tetra_hpc_set_interrupt_callback)
ZELMESH_TETRA_INTERRUPT_SETTER(tetra_set_interrupt_callback)
ZELMESH_TETRA_INTERRUPT_SETTER(tetra_hpc_set_interrupt_callback)
#undef ZELMESH_TETRA_INTERRUPT_SETTER

#define ZELMESH_TETRA_SIZEMAP_SETTER(NAME)                                                          \
    extern "C" zelmesh_status_t NAME(zelmesh_tetra_session_t* session, zelmesh_sizemap_t* sizemap) noexcept \
    {                                                                                               \
        return barrier([&] { return setTetraSizemap(session, sizemap); });                          \
    }
ZELMESH_TETRA_SIZEMAP_SETTER(zelmesh_tetra_set_sizemap)
ZELMESH_TETRA_SIZEMAP_SETTER(zelmesh_tetra_hpc_set_sizemap)
ZELMESH_TETRA_SIZEMAP_SETTER(tetra_set_sizemap)
ZELMESH_TETRA_SIZEMAP_SETTER(tetra_hpc_set_sizemap)
#undef ZELMESH_TETRA_SIZEMAP_SETTER

extern "C" zelmesh_status_t zelmesh_tetra_set_param(zelmesh_tetra_session_t* session, const char* name,
                                                    const char* value) noexcept
{
    // The plain and hpc setters differ only in the thread rule applied after a successful change.
    return barrier([&] { return setTetraParam(session, name, value, false); });
}

extern "C" zelmesh_status_t tetra_set_param(zelmesh_tetra_session_t* session, const char* name,
                                            const char* value) noexcept
{
    return zelmesh_tetra_set_param(session, name, value);
}

extern "C" zelmesh_status_t zelmesh_tetra_hpc_set_param(zelmesh_tetra_session_t* session, const char* name,
                                                        const char* value) noexcept
{
    return barrier([&] { return setTetraParam(session, name, value, true); });
}

extern "C" zelmesh_status_t tetra_hpc_set_param(zelmesh_tetra_session_t* session, const char* name,
                                                const char* value) noexcept
{
    return zelmesh_tetra_hpc_set_param(session, name, value);
}

#define ZELMESH_TETRA_GET_MESH(NAME)                                                            \
    extern "C" zelmesh_status_t NAME(zelmesh_tetra_session_t* session, zelmesh_mesh_t** mesh) noexcept \
    {                                                                                           \
        return getMesh(session, mesh);                                                          \
    }
ZELMESH_TETRA_GET_MESH(zelmesh_tetra_get_mesh)
ZELMESH_TETRA_GET_MESH(zelmesh_tetra_hpc_get_mesh)
ZELMESH_TETRA_GET_MESH(tetra_get_mesh)
ZELMESH_TETRA_GET_MESH(tetra_hpc_get_mesh)
#undef ZELMESH_TETRA_GET_MESH

extern "C" zelmesh_status_t tetra_get_sizemap(zelmesh_tetra_session_t* session, zelmesh_sizemap_t** sizemap) noexcept
{
    // The size map is built on the output mesh, else the volume input, else the surface input.
    // With none of these, the result is null and the status is still kOk.
    if (!session || !sizemap)
        return kBadCall;
    zelmesh_mesh_t* mesh = session->outputMesh ? session->outputMesh
                                               : (session->volumeMesh ? session->volumeMesh : session->surfaceMesh);
    if (!mesh) {
        *sizemap = nullptr;
        return kOk;
    }
    // The new type-4 map takes a copy of the session's parameters. If that step fails, the map is
    // deleted and only the status is returned.
    zelmesh_sizemap_t* made = zelmesh_sizemap_new(mesh, 4, nullptr);
    if (!made)
        return kOutOfMemory;
    const zelmesh_status_t status = barrier([&] {
        made->parameters = session->parameters;
        made->sizeField.setParameters(made->parameters);
        return kOk;
    });
    if (status != kOk) {
        zelmesh_sizemap_delete(made);
        return status;
    }
    *sizemap = made;
    return kOk;
}

#define ZELMESH_NOTHING(NAME)                                 \
    extern "C" zelmesh_status_t NAME(void*, ...) noexcept \
    {                                                     \
        return kOk;                                       \
    }
ZELMESH_NOTHING(tetra_regain_mesh)
ZELMESH_NOTHING(tetra_hpc_regain_mesh)
ZELMESH_NOTHING(tetra_regain_sizemap)
ZELMESH_NOTHING(zelmesh_tetra_regain_mesh)
ZELMESH_NOTHING(zelmesh_tetra_hpc_regain_mesh)
ZELMESH_NOTHING(zelmesh_tetra_set_message_callback)
#undef ZELMESH_NOTHING
