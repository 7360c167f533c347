// The plain-function interface: fixed-layout records converted to and from the generator's
// own, every exception caught at the boundary.

#include "brelmmesh_plain.h"
#include "BrelmPlainRecords.h"

#include "BrelmMesh.h"
#include "BrelmMeshGenerator.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace {

// Copies only the fields the plain record carries onto a default record, and every other field
// keeps its member initialiser. A null record gives the defaults alone, and each integer flag
// becomes true for any nonzero value.
BrelmMeshParameters toParameters(const brelmmesh_parameters* in)
{
    BrelmMeshParameters p;
    if (!in)
        return p;
    p.elementSize = in->element_size;
    p.minElementSize = in->min_element_size;
    p.maxElementSize = in->max_element_size;
    p.meshType = in->mesh_type;
    p.useInternalPoints = in->use_internal_points != 0;
    p.tolerance = in->tolerance;
    p.maxIterations = in->max_iterations;
    p.enableParallel = in->enable_parallel != 0;
    p.numThreads = in->num_threads;
    p.mergeCoincidentNodes = in->merge_coincident_nodes != 0;
    p.optimizeQuality = in->optimize_quality != 0;
    p.enableRepair = in->enable_repair != 0;
    p.uvMaxSamplesPerDimension = in->uv_max_samples_per_dimension;
    p.fallbackSizeDivisions = in->fallback_size_divisions;
    return p;
}

// Zeroing the whole record leaves the mesh pointer null and every number zero before status is set
// to 1. snprintf cuts text longer than the message buffer and still terminates it.
brelmmesh_result failure(const char* text)
{
    brelmmesh_result out;
    std::memset(&out, 0, sizeof out);
    out.status = 1;
    std::snprintf(out.message, sizeof out.message, "%s", text);
    return out;
}

} // namespace

// Copies the numbers and the mesh pointer, which the caller owns from here on. The message is the
// first non-empty one of the result's message, its first error and its first warning. If all are
// empty it is the empty string, and long text is cut to the buffer.
brelmmesh_result brelm_internal::toPlainResult(const BrelmMeshGenerationResult& r)
{
    brelmmesh_result out;
    std::memset(&out, 0, sizeof out);
    out.status = r.status;
    out.mesh = r.mesh;
    out.elapsed_seconds = r.elapsedSeconds;
    out.estimated_memory_bytes = r.estimatedMemoryBytes;
    out.reserved_count = r.reservedCount;
    out.average_quality = r.averageQuality;
    out.minimum_quality = r.minimumQuality;
    const std::string* text = nullptr;
    if (!r.message.empty())
        text = &r.message;
    else if (!r.errors.empty() && !r.errors.front().empty())
        text = &r.errors.front();
    else if (!r.warnings.empty() && !r.warnings.front().empty())
        text = &r.warnings.front();
    std::snprintf(out.message, sizeof out.message, "%s", text ? text->c_str() : "");
    return out;
}

namespace {

// Runs one generator call with the boundary's exception rule; a mesh made before a throw is
// released by the generator itself.
template <typename Call>
brelmmesh_result guarded(const char* unexpected, Call call)
{
    try {
        return brelm_internal::toPlainResult(call());
    } catch (const std::exception& e) {
        return failure(e.what());
    } catch (...) {
        return failure(unexpected);
    }
}

} // namespace

extern "C" {

brelmmesh_result brelmmesh_generate_surface_mesh(void* const* faces, int32_t face_count,
                                                 const brelmmesh_parameters* parameters)
{
    if (!faces || face_count < 1)
        return failure("brelmmesh_generate_surface_mesh: no faces were provided");
    std::vector<BrelmMeshGeomFaceInterface*> list;
    // Reserving or growing the list can throw, and that happens outside the guarded call, so it is
    // caught here and turned into a failure record.
    try {
        list.reserve(static_cast<std::size_t>(face_count));
        for (int32_t i = 0; i < face_count; ++i) {
            // A single null entry rejects the whole call before any meshing starts.
            if (!faces[i])
                return failure("brelmmesh_generate_surface_mesh: a null face adapter was provided");
            list.push_back(static_cast<BrelmMeshGeomFaceInterface*>(faces[i]));
        }
    } catch (const std::exception& e) {
        return failure(e.what());
    }
    // A fresh generator is made inside each guarded call. The list is captured by reference and
    // outlives the call.
    return guarded("brelmmesh_generate_surface_mesh: unexpected exception", [&]() {
        BrelmMeshGenerator generator;
        return generator.generateSurfaceMesh(list, toParameters(parameters));
    });
}

brelmmesh_result brelmmesh_generate_tetrahedral_mesh(void* solid, const brelmmesh_parameters* parameters)
{
    if (!solid)
        return failure("brelmmesh_generate_tetrahedral_mesh: no solid was provided");
    return guarded("brelmmesh_generate_tetrahedral_mesh: unexpected exception", [&]() {
        BrelmMeshGenerator generator;
        return generator.generateTetrahedralMesh(static_cast<BrelmMeshGeomSolidInterface*>(solid),
                                                 toParameters(parameters));
    });
}

brelmmesh_result brelmmesh_generate_hexahedral_mesh_from_surface(const void* surface_mesh,
                                                                 const brelmmesh_parameters* parameters)
{
    if (!surface_mesh)
        return failure("brelmmesh_generate_hexahedral_mesh_from_surface: no surface mesh was provided");
    return guarded("brelmmesh_generate_hexahedral_mesh_from_surface: unexpected exception", [&]() {
        BrelmMeshGenerator generator;
        return generator.generateHexahedralMeshFromSurfaceMesh(static_cast<const BrelmMesh*>(surface_mesh),
                                                               toParameters(parameters));
    });
}

void brelmmesh_destroy_mesh(void* mesh)
{
    // Frees a mesh handed out in a result record, since the record never deletes it. Deleting a
    // null pointer does nothing.
    delete static_cast<BrelmMesh*>(mesh);
}

} // extern "C"
