/*
 * Zelmesh sessions: each runs one of the engine's meshers on the caller's thread over the
 * meshes and size maps of zelmesh.h. A session's messages go to its context's callback (or
 * to its own, where it has one); an interrupt callback set on the session, else on the
 * context, is asked at the computation's check points.
 */
#ifndef ZELMESH_SESSIONS_H
#define ZELMESH_SESSIONS_H

#include "zelmesh.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Tetrahedral sessions (tetra and tetra_hpc share the record) ---------------------- */

typedef struct zelmesh_tetra_session_t zelmesh_tetra_session_t;

ZELMESH_API zelmesh_tetra_session_t* zelmesh_tetra_session_new(zelmesh_context_t* context) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_tetra_session_t* tetra_session_new(zelmesh_context_t* context) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_tetra_session_t* zelmesh_tetra_hpc_session_new(zelmesh_context_t* context) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_tetra_session_t* tetra_hpc_session_new(zelmesh_context_t* context) ZELMESH_NOEXCEPT;
ZELMESH_API void zelmesh_tetra_session_delete(zelmesh_tetra_session_t* session) ZELMESH_NOEXCEPT;
ZELMESH_API void zelmesh_tetra_hpc_session_delete(zelmesh_tetra_session_t* session) ZELMESH_NOEXCEPT;
ZELMESH_API void tetra_session_delete(zelmesh_tetra_session_t* session) ZELMESH_NOEXCEPT;
ZELMESH_API void tetra_hpc_session_delete(zelmesh_tetra_session_t* session) ZELMESH_NOEXCEPT;

#define ZELMESH_TETRA_MESH_SETTER(NAME) \
    ZELMESH_API zelmesh_status_t NAME(zelmesh_tetra_session_t* session, zelmesh_mesh_t* mesh) ZELMESH_NOEXCEPT;
ZELMESH_TETRA_MESH_SETTER(zelmesh_tetra_set_surface_mesh)
ZELMESH_TETRA_MESH_SETTER(zelmesh_tetra_hpc_set_surface_mesh)
ZELMESH_TETRA_MESH_SETTER(zelmesh_tetra_hpc_set_input_mesh)
ZELMESH_TETRA_MESH_SETTER(tetra_set_surface_mesh)
ZELMESH_TETRA_MESH_SETTER(tetra_hpc_set_surface_mesh)
ZELMESH_TETRA_MESH_SETTER(tetra_hpc_set_input_mesh)
ZELMESH_TETRA_MESH_SETTER(zelmesh_tetra_set_volume_mesh)
ZELMESH_TETRA_MESH_SETTER(zelmesh_tetra_hpc_set_volume_mesh)
ZELMESH_TETRA_MESH_SETTER(tetra_set_volume_mesh)
ZELMESH_TETRA_MESH_SETTER(tetra_hpc_set_volume_mesh)
#undef ZELMESH_TETRA_MESH_SETTER

#define ZELMESH_TETRA_INTERRUPT_SETTER(NAME)                                                           \
    ZELMESH_API zelmesh_status_t NAME(zelmesh_tetra_session_t* session, zelmesh_interrupt_callback_t callback, \
                                      void* user_data) ZELMESH_NOEXCEPT;
ZELMESH_TETRA_INTERRUPT_SETTER(zelmesh_tetra_set_interrupt_callback)
ZELMESH_TETRA_INTERRUPT_SETTER(zelmesh_tetra_hpc_set_interrupt_callback)
ZELMESH_TETRA_INTERRUPT_SETTER(tetra_set_interrupt_callback)
ZELMESH_TETRA_INTERRUPT_SETTER(tetra_hpc_set_interrupt_callback)
#undef ZELMESH_TETRA_INTERRUPT_SETTER

#define ZELMESH_TETRA_SIZEMAP_SETTER(NAME) \
    ZELMESH_API zelmesh_status_t NAME(zelmesh_tetra_session_t* session, zelmesh_sizemap_t* sizemap) ZELMESH_NOEXCEPT;
ZELMESH_TETRA_SIZEMAP_SETTER(zelmesh_tetra_set_sizemap)
ZELMESH_TETRA_SIZEMAP_SETTER(zelmesh_tetra_hpc_set_sizemap)
ZELMESH_TETRA_SIZEMAP_SETTER(tetra_set_sizemap)
ZELMESH_TETRA_SIZEMAP_SETTER(tetra_hpc_set_sizemap)
#undef ZELMESH_TETRA_SIZEMAP_SETTER

/* Names and words are matched case-insensitively, with blanks, '-', '/' and '_' alike. */
ZELMESH_API zelmesh_status_t zelmesh_tetra_set_param(zelmesh_tetra_session_t* session, const char* name,
                                                     const char* value) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t tetra_set_param(zelmesh_tetra_session_t* session, const char* name,
                                             const char* value) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelmesh_tetra_hpc_set_param(zelmesh_tetra_session_t* session, const char* name,
                                                         const char* value) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t tetra_hpc_set_param(zelmesh_tetra_session_t* session, const char* name,
                                                 const char* value) ZELMESH_NOEXCEPT;

/* The session keeps the mesh written out: valid until the next computation or the delete. */
#define ZELMESH_TETRA_GET_MESH(NAME) \
    ZELMESH_API zelmesh_status_t NAME(zelmesh_tetra_session_t* session, zelmesh_mesh_t** mesh) ZELMESH_NOEXCEPT;
ZELMESH_TETRA_GET_MESH(zelmesh_tetra_get_mesh)
ZELMESH_TETRA_GET_MESH(zelmesh_tetra_hpc_get_mesh)
ZELMESH_TETRA_GET_MESH(tetra_get_mesh)
ZELMESH_TETRA_GET_MESH(tetra_hpc_get_mesh)
#undef ZELMESH_TETRA_GET_MESH
/* A new size map of the session's mesh, the caller's to delete. */
ZELMESH_API zelmesh_status_t tetra_get_sizemap(zelmesh_tetra_session_t* session,
                                               zelmesh_sizemap_t** sizemap) ZELMESH_NOEXCEPT;

#define ZELMESH_TETRA_COMPUTE(NAME) ZELMESH_API zelmesh_status_t NAME(zelmesh_tetra_session_t* session) ZELMESH_NOEXCEPT;
ZELMESH_TETRA_COMPUTE(zelmesh_tetra_compute)
ZELMESH_TETRA_COMPUTE(zelmesh_tetra_compute_mesh)
ZELMESH_TETRA_COMPUTE(zelmesh_tetra_mesh_boundary)
ZELMESH_TETRA_COMPUTE(zelmesh_tetra_insert_volume_vertices)
ZELMESH_TETRA_COMPUTE(zelmesh_tetra_optimise_volume_regular)
ZELMESH_TETRA_COMPUTE(zelmesh_tetra_optimise_volume_sliver)
ZELMESH_TETRA_COMPUTE(zelmesh_tetra_optimise_volume_overconstrained)
ZELMESH_TETRA_COMPUTE(tetra_compute)
ZELMESH_TETRA_COMPUTE(tetra_compute_mesh)
ZELMESH_TETRA_COMPUTE(tetra_mesh_boundary)
ZELMESH_TETRA_COMPUTE(tetra_insert_volume_vertices)
ZELMESH_TETRA_COMPUTE(tetra_optimise_volume_regular)
ZELMESH_TETRA_COMPUTE(tetra_optimise_volume_sliver)
ZELMESH_TETRA_COMPUTE(tetra_optimise_volume_overconstrained)
ZELMESH_TETRA_COMPUTE(zelmesh_tetra_hpc_mesh)
ZELMESH_TETRA_COMPUTE(tetra_hpc_mesh)
#undef ZELMESH_TETRA_COMPUTE

/* Accepted for compatibility; they do nothing. */
ZELMESH_API zelmesh_status_t tetra_regain_mesh(void* session, ...) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t tetra_hpc_regain_mesh(void* session, ...) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t tetra_regain_sizemap(void* session, ...) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelmesh_tetra_regain_mesh(void* session, ...) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelmesh_tetra_hpc_regain_mesh(void* session, ...) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelmesh_tetra_set_message_callback(void* session, ...) ZELMESH_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif
