// Size maps: sizing settings by name over the engine's size field, evaluation, and Medit
// solution files.

#include "ZelmeshInternal.h"

#include "BrelmMesheditSolIO.h"

#include <cmath>
#include <memory>

namespace brelm {

// Builds the map under a unique_ptr, so an exception in any step frees it; release() hands
// ownership to the caller, who frees it with zelmesh_sizemap_delete. The size field is given the
// map's own parameters before any are set, so evaluation works on a fresh map. applyParameter
// hands the size field the parameters again after each change.
zelmesh_sizemap_t* newSizeMap(zelmesh_mesh_t* mesh, int32_t type, zelmesh_sizemap_callback_t sizeFunction)
{
    auto sizemap = std::make_unique<zelmesh_sizemap_t>();
    sizemap->sizeField.setParameters(sizemap->parameters);
    sizemap->mesh = mesh;
    sizemap->type = type;
    sizemap->sizeCallback = sizeFunction;
    return sizemap.release();
}

// Fills the six entries in the order 11, 12, 13, 22, 23, 33. The base is 1/h², or 1 when h is not
// above 1e-12; for example, h = 0.5 gives a base of 4. With a ratio above 1e-12, m11 and m22 are
// scaled by ratio·base and m33 by base/ratio, while the off-diagonal entries pass through
// unscaled. For example, ratio 2 with unit diagonals and h = 0.5 gives 8, 8 and 2. Otherwise the
// metric is isotropic: base on the diagonal and zeros elsewhere.
void sizeMapMetric(const zelmesh_sizemap_t* sizemap, double h, double metric[6])
{
    const double base = h > 1e-12 ? 1.0 / (h * h) : 1.0;
    const double ratio = sizemap->anisotropyRatio;
    if (ratio > 1e-12) {
        metric[0] = sizemap->m11 * ratio * base;
        metric[1] = sizemap->m12;
        metric[2] = sizemap->m13;
        metric[3] = sizemap->m22 * ratio * base;
        metric[4] = sizemap->m23;
        metric[5] = sizemap->m33 * base / ratio;
    } else {
        metric[0] = metric[3] = metric[5] = base;
        metric[1] = metric[2] = metric[4] = 0.0;
    }
}

namespace {

// The order matters. applyParameter treats everything from AnisotropyRatio through M23 as one
// range that switches anisotropy on, so reordering these values changes which names do that.
enum class Target {
    MinSize,
    MaxSize,
    Size,
    Gradation,
    Curvature,
    CurvatureInfluence,
    CurvatureMinSize,
    CurvatureMaxSize,
    GradationMax,
    GradientAdaptivity,
    Anisotropic,
    AnisotropyRatio,
    M11,
    M22,
    M33,
    M12,
    M13,
    M23,
    Threads
};

// One accepted parameter name and the setting it writes. Several names share one target as
// aliases.
struct Key {
    const char* name;
    Target target;
};

// Searched by exact match against the lower-cased name. The mirrored tensor names (m21, m31, m32)
// write the same field as their pair, so the tensor stays symmetric whichever half is given.
constexpr Key kKeys[] = {
    {"hmin", Target::MinSize},
    {"min_size", Target::MinSize},
    {"hmax", Target::MaxSize},
    {"max_size", Target::MaxSize},
    {"h", Target::Size},
    {"global_size", Target::Size},
    {"gradation", Target::Gradation},
    {"curvature", Target::Curvature},
    {"curvature_adaptivity", Target::Curvature},
    {"curvature_influence", Target::CurvatureInfluence},
    {"curvature_min_size", Target::CurvatureMinSize},
    {"curvature_max_size", Target::CurvatureMaxSize},
    {"gradation_max", Target::GradationMax},
    {"gradient_adaptivity", Target::GradientAdaptivity},
    {"volume_proximity", Target::GradientAdaptivity},
    {"anisotropy", Target::Anisotropic},
    {"anisotropic", Target::Anisotropic},
    {"anisotropy_ratio", Target::AnisotropyRatio},
    {"tensor_m11", Target::M11},
    {"tensor_m22", Target::M22},
    {"tensor_m33", Target::M33},
    {"tensor_m12", Target::M12},
    {"tensor_m21", Target::M12},
    {"tensor_m13", Target::M13},
    {"tensor_m31", Target::M13},
    {"tensor_m23", Target::M23},
    {"tensor_m32", Target::M23},
    {"threads", Target::Threads},
};

// These three settings take a boolean text; every other target except Threads takes a number.
bool isBooleanTarget(Target target)
{
    return target == Target::Curvature || target == Target::GradientAdaptivity || target == Target::Anisotropic;
}

// The name is lower-cased and matched against every entry; the names are distinct, so at most one
// can match. An unknown name, or a value that fails to parse, returns kBadCall before any field is
// touched. Boolean values are lower-cased before parsing, while numeric values are parsed as
// given. Threads also sets enableParallel only when the count exceeds 1, so "1" stores one thread
// and turns parallel off.
zelmesh_status_t applyParameter(zelmesh_sizemap_t* sizemap, const char* name, const char* value)
{
    const std::string key = toLowerCopy(name);
    const Key* found = nullptr;
    for (const Key& candidate : kKeys)
        if (key == candidate.name)
            found = &candidate;
    if (!found)
        return kBadCall;

    BrelmMeshParameters& p = sizemap->parameters;
    if (isBooleanTarget(found->target)) {
        bool flag = false;
        if (!parseBoolText(toLowerCopy(value), flag))
            return kBadCall;
        if (found->target == Target::Curvature)
            p.enableCurvatureAdaptation = flag;
        else if (found->target == Target::GradientAdaptivity)
            p.enableGradientAdaptation = flag;
        else
            sizemap->anisotropic = flag;
    } else if (found->target == Target::Threads) {
        int32_t count = 0;
        if (!parseInt32Text(value, count))
            return kBadCall;
        p.numThreads = count;
        p.enableParallel = count > 1;
    } else {
        double number = 0.0;
        if (!parseDoubleText(value, number))
            return kBadCall;
        switch (found->target) {
        case Target::MinSize: p.minElementSize = number; break;
        case Target::MaxSize: p.maxElementSize = number; break;
        case Target::Size: p.elementSize = number; break;
        case Target::Gradation: p.growthRate = number; break;
        case Target::CurvatureInfluence: p.curvatureInfluence = number; break;
        case Target::CurvatureMinSize: p.curvatureMinSize = number; break;
        case Target::CurvatureMaxSize: p.curvatureMaxSize = number; break;
        case Target::GradationMax: p.gradientScale = number; break;
        case Target::AnisotropyRatio: sizemap->anisotropyRatio = number; break;
        case Target::M11: sizemap->m11 = number; break;
        case Target::M22: sizemap->m22 = number; break;
        case Target::M33: sizemap->m33 = number; break;
        case Target::M12: sizemap->m12 = number; break;
        case Target::M13: sizemap->m13 = number; break;
        case Target::M23: sizemap->m23 = number; break;
        default: break;
        }
        // Setting the ratio or any tensor entry turns anisotropy on. Only an explicit
        // "anisotropy"/"anisotropic" false turns it off again.
        if (found->target >= Target::AnisotropyRatio && found->target <= Target::M23)
            sizemap->anisotropic = true;
    }
    // Pushed after every accepted change, including changes to anisotropy fields that leave p
    // itself untouched.
    sizemap->sizeField.setParameters(p);
    return kOk;
}

// 2 when every node shares the first node's z (within 1e-12), else 3; 3 without nodes.
int solutionDimension(const BrelmMesh& mesh)
{
    const auto& nodes = mesh.getNodes();
    if (nodes.empty())
        return 3;
    // Null nodes are skipped; the first non-null node is the reference height. If every node is
    // null, the loop ends without a mismatch and the result is 2.
    const BrelmMeshNode* first = nullptr;
    for (const BrelmMeshNode* node : nodes) {
        if (!node)
            continue;
        if (!first)
            first = node;
        else if (std::fabs(node->getPosition().getZ() - first->getPosition().getZ()) > 1e-12)
            return 3;
    }
    return 2;
}

} // namespace
} // namespace brelm

using namespace brelm;

extern "C" zelmesh_sizemap_t* zelmesh_sizemap_new(zelmesh_mesh_t* mesh, int32_t type,
                                                  zelmesh_sizemap_callback_t size_function) noexcept
{
    // The construction runs inside pointerBarrier; this entry point is noexcept, so no exception
    // may leave it.
    return pointerBarrier([&] { return newSizeMap(mesh, type, size_function); });
}

extern "C" zelmesh_sizemap_t* sizemap_new(zelmesh_mesh_t* mesh, int32_t type,
                                          zelmesh_sizemap_callback_t size_function) noexcept
{
    // A second C name for zelmesh_sizemap_new with identical behaviour.
    return zelmesh_sizemap_new(mesh, type, size_function);
}

extern "C" zelmesh_sizemap_t* sizemap_new_legacy(void* object, int32_t type, zelmesh_sizemap_callback_t size_function,
                                                 void* user_data) noexcept
{
    // Created with no mesh and no callback, then filled in here. This lets the type decide whether
    // the object is kept as the mesh.
    zelmesh_sizemap_t* sizemap = zelmesh_sizemap_new(nullptr, type, nullptr);
    if (!sizemap)
        return nullptr;
    sizemap->sizeCallback = size_function;
    sizemap->userData = user_data;
    // These kinds carry a CAD object the size map has no use for.
    const bool keepsNoObject = type == 1 || type == 2 || type == 3 || type == 5 || type == 6 || type == 14;
    // For example, type 4 stores the object as the map's mesh, while type 5 leaves the mesh null.
    if (!keepsNoObject)
        sizemap->mesh = static_cast<zelmesh_mesh_t*>(object);
    return sizemap;
}

extern "C" zelmesh_status_t zelmesh_sizemap_delete(zelmesh_sizemap_t* sizemap) noexcept
{
    // Deleting a null pointer does nothing, so null also returns kOk.
    delete sizemap;
    return kOk;
}

extern "C" zelmesh_status_t sizemap_delete(zelmesh_sizemap_t* sizemap) noexcept
{
    return zelmesh_sizemap_delete(sizemap);
}

extern "C" zelmesh_status_t zelmesh_sizemap_set_geometry(zelmesh_sizemap_t* sizemap, void* geometry) noexcept
{
    if (!sizemap)
        return kBadCall;
    // A null geometry is accepted. With no geometry, the VTK writer finds no face samples and
    // falls back to nodes or a grid.
    sizemap->geometry = static_cast<BrelmMeshGeomSolidInterface*>(geometry);
    return kOk;
}

extern "C" zelmesh_status_t zelmesh_sizemap_set_param(zelmesh_sizemap_t* sizemap, const char* name,
                                                      const char* value) noexcept
{
    if (!sizemap || !name || !value)
        return kBadCall;
    // Null arguments are rejected up front; failures from applyParameter come back as its own
    // status.
    return barrier([&] { return applyParameter(sizemap, name, value); });
}

extern "C" double zelmesh_sizemap_evaluate(zelmesh_sizemap_t* sizemap, double x, double y, double z) noexcept
{
    if (!sizemap)
        return 0.0;
    try {
        // Both a null map and any exception yield 0.0, so a caller cannot tell a real zero size
        // from a failure.
        return sizemap->sizeField.evaluate(BrelmPoint3D(x, y, z));
    } catch (...) {
        return 0.0;
    }
}

extern "C" zelmesh_sizemap_t* zelmesh_sizemap_new_read_sol(zelmesh_mesh_t* mesh, const char* path) noexcept
{
    if (!mesh || !path)
        return nullptr;
    return pointerBarrier([&]() -> zelmesh_sizemap_t* {
        // The header fields are preset before the read.
        BrelmMesheditSolData data;
        data.meshVersion = 1;
        data.dimension = 3;
        data.solutionType = 1;
        if (!BrelmMesheditSolIO::readSol(path, data, nullptr))
            return nullptr;
        // The map is created with type 4 and held by unique_ptr until it is returned, so a throw
        // in setParameters frees it.
        std::unique_ptr<zelmesh_sizemap_t> sizemap(newSizeMap(mesh, 4, nullptr));
        double sum = 0.0;
        long long counted = 0;
        // Only the first value of each entry is used, and entries that are empty or not positive
        // are ignored. For example, 2, 4 and -1 average to 3. That average becomes the size,
        // minimum and maximum, giving a uniform field. When nothing counts, the default parameters
        // stay.
        for (const auto& values : data.values)
            if (!values.empty() && values.front() > 0.0) {
                sum += values.front();
                ++counted;
            }
        if (counted > 0) {
            const double average = sum / static_cast<double>(counted);
            sizemap->parameters.elementSize = average;
            sizemap->parameters.minElementSize = average;
            sizemap->parameters.maxElementSize = average;
            sizemap->sizeField.setParameters(sizemap->parameters);
        }
        return sizemap.release();
    });
}

extern "C" zelmesh_status_t zelmesh_sizemap_write_sol(zelmesh_sizemap_t* sizemap, const char* path) noexcept
{
    // Writing needs the engine mesh, because one solution entry is written per node.
    if (!sizemap || !path || !sizemap->mesh || !sizemap->mesh->mesh)
        return kBadCall;
    const zelmesh_status_t status = barrier([&] {
        const BrelmMesh& mesh = *sizemap->mesh->mesh;
        BrelmMesheditSolData data;
        data.meshVersion = 2;
        data.dimension = solutionDimension(mesh);
        // Solution type 3 carries a metric per node; type 1 carries a single size.
        data.solutionType = sizemap->anisotropic ? 3 : 1;
        // Null nodes are skipped, so the entry count equals the number of non-null nodes.
        for (const BrelmMeshNode* node : mesh.getNodes()) {
            if (!node)
                continue;
            const double h = sizemap->sizeField.evaluate(node->getPosition());
            if (!sizemap->anisotropic) {
                data.values.push_back({h});
                continue;
            }
            double m[6];
            sizeMapMetric(sizemap, h, m);
            // In 3D all six metric entries are written; in 2D only m11, m12 and m22 (m[0], m[1],
            // m[3]).
            if (data.dimension == 3)
                data.values.push_back({m[0], m[1], m[2], m[3], m[4], m[5]});
            else
                data.values.push_back({m[0], m[1], m[3]});
        }
        return BrelmMesheditSolIO::writeSol(path, data, nullptr) ? kOk : kInternalFailure;
    });
    // Exhausted memory while writing is still a failed write.
    return status == kOutOfMemory ? kInternalFailure : status;
}

extern "C" zelmesh_status_t sizemap_write_sol(zelmesh_sizemap_t* sizemap, const char* path) noexcept
{
    // A second C name for zelmesh_sizemap_write_sol with identical behaviour.
    return zelmesh_sizemap_write_sol(sizemap, path);
}
