/*
 * The mesh engine's plain-function interface, usable from C and any language with a C
 * foreign-function layer. Settings go in as a fixed-layout record, the outcome comes back by
 * value with an embedded message; geometry goes in as opaque pointers to objects that
 * implement the engine's face or solid interfaces, or to a surface mesh. A returned mesh
 * belongs to the caller, who releases it with brelmmesh_destroy_mesh. Nothing is thrown.
 */
#ifndef BRELMMESH_PLAIN_H
#define BRELMMESH_PLAIN_H

#include "brelm_mesh_export.h"

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Each field feeds the mesh parameter of the same meaning; a switch is true when non-zero. */
typedef struct brelmmesh_parameters {
    double element_size;
    double min_element_size;
    double max_element_size;
    int32_t mesh_type;
    int32_t use_internal_points;
    double tolerance;
    int32_t max_iterations;
    int32_t enable_parallel;
    int32_t num_threads;
    int32_t merge_coincident_nodes;
    int32_t optimize_quality;
    int32_t enable_repair;
    int32_t uv_max_samples_per_dimension;
    int32_t fallback_size_divisions;
} brelmmesh_parameters;

/* Every byte that no field sets is zero. status: 0 success, 1 failure, 3 short of the
 * quality target. `mesh` is the caller's whenever it is not null. */
typedef struct brelmmesh_result {
    int32_t status;
    int32_t padding0;
    void* mesh;
    double elapsed_seconds;
    int64_t estimated_memory_bytes;
    int32_t reserved_count;
    int32_t padding1;
    double average_quality;
    double minimum_quality;
    char message[1024];
} brelmmesh_result;

#ifdef __cplusplus
#define BRELMMESH_LAYOUT_ASSERT(cond, text) static_assert(cond, text)
#else
#define BRELMMESH_LAYOUT_ASSERT(cond, text) _Static_assert(cond, text)
#endif

BRELMMESH_LAYOUT_ASSERT(sizeof(brelmmesh_parameters) == 72, "parameter record is 72 bytes");
BRELMMESH_LAYOUT_ASSERT(offsetof(brelmmesh_parameters, mesh_type) == 24, "mesh_type at 24");
BRELMMESH_LAYOUT_ASSERT(offsetof(brelmmesh_parameters, tolerance) == 32, "tolerance at 32");
BRELMMESH_LAYOUT_ASSERT(offsetof(brelmmesh_parameters, fallback_size_divisions) == 68,
                        "fallback_size_divisions at 68");
BRELMMESH_LAYOUT_ASSERT(sizeof(brelmmesh_result) == 1080, "result record is 1080 bytes");
BRELMMESH_LAYOUT_ASSERT(offsetof(brelmmesh_result, mesh) == 8, "mesh at 8");
BRELMMESH_LAYOUT_ASSERT(offsetof(brelmmesh_result, reserved_count) == 32, "reserved_count at 32");
BRELMMESH_LAYOUT_ASSERT(offsetof(brelmmesh_result, average_quality) == 40, "average_quality at 40");
BRELMMESH_LAYOUT_ASSERT(offsetof(brelmmesh_result, message) == 56, "message at 56");

/* `faces`: face_count pointers to face-interface objects; `parameters` may be null (defaults). */
BRELM_MESH_EXPORT brelmmesh_result brelmmesh_generate_surface_mesh(void* const* faces, int32_t face_count,
                                                                   const brelmmesh_parameters* parameters);
/* `solid`: a solid-interface object. */
BRELM_MESH_EXPORT brelmmesh_result brelmmesh_generate_tetrahedral_mesh(void* solid,
                                                                       const brelmmesh_parameters* parameters);
/* `surface_mesh`: a closed surface mesh of triangles and quadrilaterals, only read. */
BRELM_MESH_EXPORT brelmmesh_result brelmmesh_generate_hexahedral_mesh_from_surface(
    const void* surface_mesh, const brelmmesh_parameters* parameters);
/* Releases a mesh returned above; null is ignored. */
BRELM_MESH_EXPORT void brelmmesh_destroy_mesh(void* mesh);

#ifdef __cplusplus
}
#endif

#endif /* BRELMMESH_PLAIN_H */
