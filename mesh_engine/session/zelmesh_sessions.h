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

/* The session borrows the context, so the context must outlive the session unless the session is
   attached to it. The handle is returned directly. */
ZELMESH_API zelmesh_tetra_session_t* zelmesh_tetra_session_new(zelmesh_context_t* context) ZELMESH_NOEXCEPT;
/* Same argument and result as zelmesh_tetra_session_new. */
ZELMESH_API zelmesh_tetra_session_t* tetra_session_new(zelmesh_context_t* context) ZELMESH_NOEXCEPT;
/* Returns the same zelmesh_tetra_session_t type as the plain tetra constructor. The type system
   therefore cannot stop a plain session from being passed to a tetra_hpc function, or the reverse. */
ZELMESH_API zelmesh_tetra_session_t* zelmesh_tetra_hpc_session_new(zelmesh_context_t* context) ZELMESH_NOEXCEPT;
/* Same argument and result as zelmesh_tetra_hpc_session_new. */
ZELMESH_API zelmesh_tetra_session_t* tetra_hpc_session_new(zelmesh_context_t* context) ZELMESH_NOEXCEPT;
/* The session keeps the mesh it wrote out, and that mesh is valid only until the session is
   deleted. Any mesh pointer fetched with the get_mesh functions must no longer be used after this
   call. */
ZELMESH_API void zelmesh_tetra_session_delete(zelmesh_tetra_session_t* session) ZELMESH_NOEXCEPT;
/* Takes the same session type as zelmesh_tetra_session_delete. */
ZELMESH_API void zelmesh_tetra_hpc_session_delete(zelmesh_tetra_session_t* session) ZELMESH_NOEXCEPT;
/* Same argument as zelmesh_tetra_session_delete. */
ZELMESH_API void tetra_session_delete(zelmesh_tetra_session_t* session) ZELMESH_NOEXCEPT;
/* Same argument as zelmesh_tetra_hpc_session_delete. */
ZELMESH_API void tetra_hpc_session_delete(zelmesh_tetra_session_t* session) ZELMESH_NOEXCEPT;

/* Each use declares one exported setter with the same signature, taking a session and a mesh.
   Adding a name to the list below adds one exported symbol. */
#define ZELMESH_TETRA_MESH_SETTER(NAME) \
    ZELMESH_API zelmesh_status_t NAME(zelmesh_tetra_session_t* session, zelmesh_mesh_t* mesh) ZELMESH_NOEXCEPT;
/* Surface, input and volume setters for both session kinds share one signature, so passing a mesh
   to the wrong role is not caught by the compiler. */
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
/* Same argument list as zelmesh_tetra_set_param: a session, then the parameter name and value as
   text. */
ZELMESH_API zelmesh_status_t tetra_set_param(zelmesh_tetra_session_t* session, const char* name,
                                             const char* value) ZELMESH_NOEXCEPT;
/* Takes the same session type as the plain tetra setter. */
ZELMESH_API zelmesh_status_t zelmesh_tetra_hpc_set_param(zelmesh_tetra_session_t* session, const char* name,
                                                         const char* value) ZELMESH_NOEXCEPT;
/* Same argument list as zelmesh_tetra_hpc_set_param. */
ZELMESH_API zelmesh_status_t tetra_hpc_set_param(zelmesh_tetra_session_t* session, const char* name,
                                                 const char* value) ZELMESH_NOEXCEPT;

/* The session keeps the mesh written out: valid until the next computation or the delete. */
#define ZELMESH_TETRA_GET_MESH(NAME) \
    ZELMESH_API zelmesh_status_t NAME(zelmesh_tetra_session_t* session, zelmesh_mesh_t** mesh) ZELMESH_NOEXCEPT;
/* The mesh pointer written here stays valid only until the next computation or the session's
   deletion. To keep the mesh longer, copy it with zelmesh_mesh_new_in_memory_copy. */
ZELMESH_TETRA_GET_MESH(zelmesh_tetra_get_mesh)
ZELMESH_TETRA_GET_MESH(zelmesh_tetra_hpc_get_mesh)
ZELMESH_TETRA_GET_MESH(tetra_get_mesh)
ZELMESH_TETRA_GET_MESH(tetra_hpc_get_mesh)
#undef ZELMESH_TETRA_GET_MESH
/* A new size map of the session's mesh, the caller's to delete. */
ZELMESH_API zelmesh_status_t tetra_get_sizemap(zelmesh_tetra_session_t* session,
                                               zelmesh_sizemap_t** sizemap) ZELMESH_NOEXCEPT;

/* Every computation step takes only the session. Meshes, the size map, parameters and callbacks
   must all be set on the session before calling. */
#define ZELMESH_TETRA_COMPUTE(NAME) ZELMESH_API zelmesh_status_t NAME(zelmesh_tetra_session_t* session) ZELMESH_NOEXCEPT;
/* Each name listed below becomes an exported function with this single-argument signature. */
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
/* Variadic after an untyped pointer, so any session pointer or argument list compiles. */
ZELMESH_API zelmesh_status_t tetra_hpc_regain_mesh(void* session, ...) ZELMESH_NOEXCEPT;
/* Takes an untyped pointer followed by any arguments, so the compiler checks none of them. */
ZELMESH_API zelmesh_status_t tetra_regain_sizemap(void* session, ...) ZELMESH_NOEXCEPT;
/* Variadic after an untyped pointer, so any session pointer or argument list compiles. */
ZELMESH_API zelmesh_status_t zelmesh_tetra_regain_mesh(void* session, ...) ZELMESH_NOEXCEPT;
/* Variadic after an untyped pointer, so any session pointer or argument list compiles. */
ZELMESH_API zelmesh_status_t zelmesh_tetra_hpc_regain_mesh(void* session, ...) ZELMESH_NOEXCEPT;
/* Declared with an untyped session and variadic arguments, so any argument list compiles. Tetra
   sessions take their messages from the context's callback, which is set with
   zelmesh_context_set_message_callback. */
ZELMESH_API zelmesh_status_t zelmesh_tetra_set_message_callback(void* session, ...) ZELMESH_NOEXCEPT;

/* ---- Hexahedral and hybrid sessions ------------------------------------------------------
 * Neither meshes the volume yet: a computation installs one hexahedron spanning the
 * surface's bounding box (the hybrid one keeps the surface beside it), reports that with
 * message code 3 and returns ZELMESH_STATUS_REFUSED. */

typedef struct zelmesh_hexa_session_t zelmesh_hexa_session_t;
/* The hybrid session has its own type, distinct from the hexahedral session, so the two cannot be
   swapped between each other's functions. */
typedef struct zelmesh_hybrid_session_t zelmesh_hybrid_session_t;

/* The session borrows the context, and the handle is returned directly. */
ZELMESH_API zelmesh_hexa_session_t* zelmesh_hexa_session_new(zelmesh_context_t* context) ZELMESH_NOEXCEPT;
/* Same argument and result as zelmesh_hexa_session_new. */
ZELMESH_API zelmesh_hexa_session_t* hexa_session_new(zelmesh_context_t* context) ZELMESH_NOEXCEPT;
/* Returns nothing. A mesh that was fetched with get_mesh is a copy and is released separately. */
ZELMESH_API void zelmesh_hexa_session_delete(zelmesh_hexa_session_t* session) ZELMESH_NOEXCEPT;
/* Same argument as zelmesh_hexa_session_delete. */
ZELMESH_API void hexa_session_delete(zelmesh_hexa_session_t* session) ZELMESH_NOEXCEPT;
/* The computation builds its single hexahedron from this surface mesh's bounding box, so the
   surface mesh must be set before computing. */
ZELMESH_API zelmesh_status_t zelmesh_hexa_set_surface_mesh(zelmesh_hexa_session_t* session, zelmesh_mesh_t* mesh) ZELMESH_NOEXCEPT;
/* Same arguments as zelmesh_hexa_set_surface_mesh. */
ZELMESH_API zelmesh_status_t hexa_set_surface_mesh(zelmesh_hexa_session_t* session, zelmesh_mesh_t* mesh) ZELMESH_NOEXCEPT;
/* Attaches a size map to the hexahedral session. */
ZELMESH_API zelmesh_status_t zelmesh_hexa_set_sizemap(zelmesh_hexa_session_t* session, zelmesh_sizemap_t* sizemap) ZELMESH_NOEXCEPT;
/* Same arguments as zelmesh_hexa_set_sizemap. */
ZELMESH_API zelmesh_status_t hexa_set_sizemap(zelmesh_hexa_session_t* session, zelmesh_sizemap_t* sizemap) ZELMESH_NOEXCEPT;
/* A callback set here takes precedence over the context's callback for this session's messages. */
ZELMESH_API zelmesh_status_t zelmesh_hexa_set_message_callback(zelmesh_hexa_session_t* session, zelmesh_message_callback_t callback, void* user_data) ZELMESH_NOEXCEPT;
/* Same arguments as zelmesh_hexa_set_message_callback. */
ZELMESH_API zelmesh_status_t hexa_set_message_callback(zelmesh_hexa_session_t* session, zelmesh_message_callback_t callback, void* user_data) ZELMESH_NOEXCEPT;
/* Consulted at the computation's check points. When none is set, the context's interrupt callback
   is used instead. */
ZELMESH_API zelmesh_status_t zelmesh_hexa_set_interrupt_callback(zelmesh_hexa_session_t* session, zelmesh_interrupt_callback_t callback, void* user_data) ZELMESH_NOEXCEPT;
/* Same arguments as zelmesh_hexa_set_interrupt_callback. */
ZELMESH_API zelmesh_status_t hexa_set_interrupt_callback(zelmesh_hexa_session_t* session, zelmesh_interrupt_callback_t callback, void* user_data) ZELMESH_NOEXCEPT;
/* The parameter name and value are both passed as text. */
ZELMESH_API zelmesh_status_t zelmesh_hexa_set_param(zelmesh_hexa_session_t* session, const char* name, const char* value) ZELMESH_NOEXCEPT;
/* Same arguments as zelmesh_hexa_set_param. */
ZELMESH_API zelmesh_status_t hexa_set_param(zelmesh_hexa_session_t* session, const char* name, const char* value) ZELMESH_NOEXCEPT;
/* Expect ZELMESH_STATUS_REFUSED, not OK, even when the bounding-box hexahedron was installed. The
   result can still be fetched with zelmesh_hexa_get_mesh. */
ZELMESH_API zelmesh_status_t zelmesh_hexa_compute_mesh(zelmesh_hexa_session_t* session) ZELMESH_NOEXCEPT;
/* Takes only the session, like zelmesh_hexa_compute_mesh. */
ZELMESH_API zelmesh_status_t zelmesh_hexa_compute_volume_mesh(zelmesh_hexa_session_t* session) ZELMESH_NOEXCEPT;
/* Same argument as zelmesh_hexa_compute_mesh. */
ZELMESH_API zelmesh_status_t hexa_compute_mesh(zelmesh_hexa_session_t* session) ZELMESH_NOEXCEPT;
/* Same argument as zelmesh_hexa_compute_volume_mesh. */
ZELMESH_API zelmesh_status_t hexa_compute_volume_mesh(zelmesh_hexa_session_t* session) ZELMESH_NOEXCEPT;
/* A copy the caller owns (release it with the regain entry or zelmesh_mesh_delete). */
ZELMESH_API zelmesh_status_t zelmesh_hexa_get_mesh(zelmesh_hexa_session_t* session, zelmesh_mesh_t** mesh) ZELMESH_NOEXCEPT;
/* Same arguments as zelmesh_hexa_get_mesh. */
ZELMESH_API zelmesh_status_t hexa_get_mesh(zelmesh_hexa_session_t* session, zelmesh_mesh_t** mesh) ZELMESH_NOEXCEPT;
/* Takes back a mesh copy that came from zelmesh_hexa_get_mesh on this session. */
ZELMESH_API zelmesh_status_t zelmesh_hexa_regain_mesh(zelmesh_hexa_session_t* session, zelmesh_mesh_t* mesh) ZELMESH_NOEXCEPT;
/* Same arguments as zelmesh_hexa_regain_mesh. */
ZELMESH_API zelmesh_status_t hexa_regain_mesh(zelmesh_hexa_session_t* session, zelmesh_mesh_t* mesh) ZELMESH_NOEXCEPT;

/* The session borrows the context, and the handle is returned directly. */
ZELMESH_API zelmesh_hybrid_session_t* zelmesh_hybrid_session_new(zelmesh_context_t* context) ZELMESH_NOEXCEPT;
/* Same argument and result as zelmesh_hybrid_session_new. */
ZELMESH_API zelmesh_hybrid_session_t* hybrid_session_new(zelmesh_context_t* context) ZELMESH_NOEXCEPT;
/* Returns nothing, so a failure cannot be reported back to the caller. */
ZELMESH_API void zelmesh_hybrid_session_delete(zelmesh_hybrid_session_t* session) ZELMESH_NOEXCEPT;
/* Same argument as zelmesh_hybrid_session_delete. */
ZELMESH_API void hybrid_session_delete(zelmesh_hybrid_session_t* session) ZELMESH_NOEXCEPT;
/* The hybrid computation keeps this surface beside its bounding-box hexahedron in the result. */
ZELMESH_API zelmesh_status_t zelmesh_hybrid_set_surface_mesh(zelmesh_hybrid_session_t* session, zelmesh_mesh_t* mesh) ZELMESH_NOEXCEPT;
/* Same arguments as zelmesh_hybrid_set_surface_mesh. */
ZELMESH_API zelmesh_status_t hybrid_set_surface_mesh(zelmesh_hybrid_session_t* session, zelmesh_mesh_t* mesh) ZELMESH_NOEXCEPT;
/* Unlike the hexahedral session, the hybrid session also accepts a volume mesh, through a separate
   setter with the same signature. */
ZELMESH_API zelmesh_status_t zelmesh_hybrid_set_volume_mesh(zelmesh_hybrid_session_t* session, zelmesh_mesh_t* mesh) ZELMESH_NOEXCEPT;
/* Same arguments as zelmesh_hybrid_set_volume_mesh. */
ZELMESH_API zelmesh_status_t hybrid_set_volume_mesh(zelmesh_hybrid_session_t* session, zelmesh_mesh_t* mesh) ZELMESH_NOEXCEPT;
/* Attaches a size map to the hybrid session. */
ZELMESH_API zelmesh_status_t zelmesh_hybrid_set_sizemap(zelmesh_hybrid_session_t* session, zelmesh_sizemap_t* sizemap) ZELMESH_NOEXCEPT;
/* Same arguments as zelmesh_hybrid_set_sizemap. */
ZELMESH_API zelmesh_status_t hybrid_set_sizemap(zelmesh_hybrid_session_t* session, zelmesh_sizemap_t* sizemap) ZELMESH_NOEXCEPT;
/* A callback set here takes precedence over the context's callback for this session's messages. */
ZELMESH_API zelmesh_status_t zelmesh_hybrid_set_message_callback(zelmesh_hybrid_session_t* session, zelmesh_message_callback_t callback, void* user_data) ZELMESH_NOEXCEPT;
/* Same arguments as zelmesh_hybrid_set_message_callback. */
ZELMESH_API zelmesh_status_t hybrid_set_message_callback(zelmesh_hybrid_session_t* session, zelmesh_message_callback_t callback, void* user_data) ZELMESH_NOEXCEPT;
/* When no interrupt callback is set here, the context's callback is the one consulted. */
ZELMESH_API zelmesh_status_t zelmesh_hybrid_set_interrupt_callback(zelmesh_hybrid_session_t* session, zelmesh_interrupt_callback_t callback, void* user_data) ZELMESH_NOEXCEPT;
/* Same arguments as zelmesh_hybrid_set_interrupt_callback. */
ZELMESH_API zelmesh_status_t hybrid_set_interrupt_callback(zelmesh_hybrid_session_t* session, zelmesh_interrupt_callback_t callback, void* user_data) ZELMESH_NOEXCEPT;
/* The parameter name and value are both passed as text. */
ZELMESH_API zelmesh_status_t zelmesh_hybrid_set_param(zelmesh_hybrid_session_t* session, const char* name, const char* value) ZELMESH_NOEXCEPT;
/* Same arguments as zelmesh_hybrid_set_param. */
ZELMESH_API zelmesh_status_t hybrid_set_param(zelmesh_hybrid_session_t* session, const char* name, const char* value) ZELMESH_NOEXCEPT;
/* As for the hexahedral session, expect ZELMESH_STATUS_REFUSED after the hexahedron is installed. */
ZELMESH_API zelmesh_status_t zelmesh_hybrid_compute_mesh(zelmesh_hybrid_session_t* session) ZELMESH_NOEXCEPT;
/* Same argument as zelmesh_hybrid_compute_mesh. */
ZELMESH_API zelmesh_status_t hybrid_compute_mesh(zelmesh_hybrid_session_t* session) ZELMESH_NOEXCEPT;
/* The result mesh is written through an output pointer. */
ZELMESH_API zelmesh_status_t zelmesh_hybrid_get_mesh(zelmesh_hybrid_session_t* session, zelmesh_mesh_t** mesh) ZELMESH_NOEXCEPT;
/* Same arguments as zelmesh_hybrid_get_mesh. */
ZELMESH_API zelmesh_status_t hybrid_get_mesh(zelmesh_hybrid_session_t* session, zelmesh_mesh_t** mesh) ZELMESH_NOEXCEPT;
/* Hands a mesh obtained from this session back to it. */
ZELMESH_API zelmesh_status_t zelmesh_hybrid_regain_mesh(zelmesh_hybrid_session_t* session, zelmesh_mesh_t* mesh) ZELMESH_NOEXCEPT;
/* Same arguments as zelmesh_hybrid_regain_mesh. */
ZELMESH_API zelmesh_status_t hybrid_regain_mesh(zelmesh_hybrid_session_t* session, zelmesh_mesh_t* mesh) ZELMESH_NOEXCEPT;

/* ---- Cleaner sessions: check a surface mesh for defects and repair it in place ----------- */

typedef struct zelmesh_cleaner_session_t zelmesh_cleaner_session_t;

/* The session borrows the context, and the handle is returned directly. */
ZELMESH_API zelmesh_cleaner_session_t* zelmesh_cleaner_session_new(zelmesh_context_t* context) ZELMESH_NOEXCEPT;
/* Same argument and result as zelmesh_cleaner_session_new. */
ZELMESH_API zelmesh_cleaner_session_t* cleaner_session_new(zelmesh_context_t* context) ZELMESH_NOEXCEPT;
/* Repairs are made in place on the session's mesh. Any pointer from zelmesh_cleaner_get_mesh
   refers to that mesh, not to a copy. */
ZELMESH_API void zelmesh_cleaner_session_delete(zelmesh_cleaner_session_t* session) ZELMESH_NOEXCEPT;
/* Same argument as zelmesh_cleaner_session_delete. */
ZELMESH_API void cleaner_session_delete(zelmesh_cleaner_session_t* session) ZELMESH_NOEXCEPT;
/* The repair works in place on this mesh, so the caller's mesh is changed by a fix. */
ZELMESH_API zelmesh_status_t zelmesh_cleaner_set_surface_mesh(zelmesh_cleaner_session_t* session, zelmesh_mesh_t* mesh) ZELMESH_NOEXCEPT;
/* Same arguments as zelmesh_cleaner_set_surface_mesh. */
ZELMESH_API zelmesh_status_t cleaner_set_surface_mesh(zelmesh_cleaner_session_t* session, zelmesh_mesh_t* mesh) ZELMESH_NOEXCEPT;
/* Takes back a mesh pointer that was handed out by zelmesh_cleaner_get_mesh. */
ZELMESH_API zelmesh_status_t zelmesh_cleaner_regain_mesh(zelmesh_cleaner_session_t* session, zelmesh_mesh_t* mesh) ZELMESH_NOEXCEPT;
/* Same arguments as zelmesh_cleaner_regain_mesh. */
ZELMESH_API zelmesh_status_t cleaner_regain_mesh(zelmesh_cleaner_session_t* session, zelmesh_mesh_t* mesh) ZELMESH_NOEXCEPT;
/* The session's mesh itself, not a copy. */
ZELMESH_API zelmesh_status_t zelmesh_cleaner_get_mesh(zelmesh_cleaner_session_t* session, zelmesh_mesh_t** mesh) ZELMESH_NOEXCEPT;
/* Same arguments as zelmesh_cleaner_get_mesh. */
ZELMESH_API zelmesh_status_t cleaner_get_mesh(zelmesh_cleaner_session_t* session, zelmesh_mesh_t** mesh) ZELMESH_NOEXCEPT;
/* Here the banner is a typed int32_t. The context-level zelmesh_context_set_banner is variadic
   instead. */
ZELMESH_API zelmesh_status_t zelmesh_cleaner_session_set_banner(zelmesh_cleaner_session_t* session, int32_t banner) ZELMESH_NOEXCEPT;
/* Same arguments as zelmesh_cleaner_session_set_banner. */
ZELMESH_API zelmesh_status_t cleaner_session_set_banner(zelmesh_cleaner_session_t* session, int32_t banner) ZELMESH_NOEXCEPT;
/* A callback set here takes precedence over the context's callback for this session's messages. */
ZELMESH_API zelmesh_status_t zelmesh_cleaner_set_message_callback(zelmesh_cleaner_session_t* session, zelmesh_message_callback_t callback, void* user_data) ZELMESH_NOEXCEPT;
/* Same arguments as zelmesh_cleaner_set_message_callback. */
ZELMESH_API zelmesh_status_t cleaner_set_message_callback(zelmesh_cleaner_session_t* session, zelmesh_message_callback_t callback, void* user_data) ZELMESH_NOEXCEPT;
/* When no interrupt callback is set here, the context's callback is the one consulted. */
ZELMESH_API zelmesh_status_t zelmesh_cleaner_set_interrupt_callback(zelmesh_cleaner_session_t* session, zelmesh_interrupt_callback_t callback, void* user_data) ZELMESH_NOEXCEPT;
/* Same arguments as zelmesh_cleaner_set_interrupt_callback. */
ZELMESH_API zelmesh_status_t cleaner_set_interrupt_callback(zelmesh_cleaner_session_t* session, zelmesh_interrupt_callback_t callback, void* user_data) ZELMESH_NOEXCEPT;
/* The parameter name and value are both passed as text. */
ZELMESH_API zelmesh_status_t zelmesh_cleaner_set_param(zelmesh_cleaner_session_t* session, const char* name, const char* value) ZELMESH_NOEXCEPT;
/* Same arguments as zelmesh_cleaner_set_param. */
ZELMESH_API zelmesh_status_t cleaner_set_param(zelmesh_cleaner_session_t* session, const char* name, const char* value) ZELMESH_NOEXCEPT;
/* Variadic after the session, so the compiler checks no further arguments. The issue-list getters
   run a check on their own when one is needed. */
ZELMESH_API zelmesh_status_t zelmesh_cleaner_check(zelmesh_cleaner_session_t* session, ...) ZELMESH_NOEXCEPT;
/* Same as zelmesh_cleaner_check: variadic after the session. */
ZELMESH_API zelmesh_status_t cleaner_check(zelmesh_cleaner_session_t* session, ...) ZELMESH_NOEXCEPT;
/* Variadic after the session, like the check. It changes the session's mesh in place. */
ZELMESH_API zelmesh_status_t zelmesh_cleaner_fix(zelmesh_cleaner_session_t* session, ...) ZELMESH_NOEXCEPT;
/* Same as zelmesh_cleaner_fix: variadic after the session. */
ZELMESH_API zelmesh_status_t cleaner_fix(zelmesh_cleaner_session_t* session, ...) ZELMESH_NOEXCEPT;

/* Issue lists: a count, then items 1..count (-1 outside); a check runs first when needed. */
#define ZELMESH_CLEANER_LIST(LIST)                                                                  \
    ZELMESH_API zelmesh_status_t cleaner_mesh_get_##LIST##_count(zelmesh_cleaner_session_t* session, int32_t* count) ZELMESH_NOEXCEPT; \
    ZELMESH_API zelmesh_status_t zelmesh_cleaner_mesh_get_##LIST##_count(zelmesh_cleaner_session_t* session, int32_t* count) ZELMESH_NOEXCEPT;
/* The ## pasting builds both names from the argument. For example,
   ZELMESH_CLEANER_ITEM(PointFixable_array) yields cleaner_mesh_get_PointFixable_array and
   zelmesh_cleaner_mesh_get_PointFixable_array. Each item getter writes one int32_t for a 1-based
   index. */
#define ZELMESH_CLEANER_ITEM(NAME)                                                                  \
    ZELMESH_API zelmesh_status_t cleaner_mesh_get_##NAME(zelmesh_cleaner_session_t* session, int32_t index, int32_t* value) ZELMESH_NOEXCEPT; \
    ZELMESH_API zelmesh_status_t zelmesh_cleaner_mesh_get_##NAME(zelmesh_cleaner_session_t* session, int32_t index, int32_t* value) ZELMESH_NOEXCEPT;
/* The eight lists below yield sixteen count functions and the eight items yield sixteen getters.
   For PointFixable and Inter_1d, the count name is built without the _array suffix that their item
   getter carries, so cleaner_mesh_get_PointFixable_count pairs with
   cleaner_mesh_get_PointFixable_array. */
ZELMESH_CLEANER_LIST(SmallTri)
ZELMESH_CLEANER_LIST(BadShape)
ZELMESH_CLEANER_LIST(Overlap)
ZELMESH_CLEANER_LIST(FreeEdge)
ZELMESH_CLEANER_LIST(Inter)
ZELMESH_CLEANER_LIST(NearTri)
ZELMESH_CLEANER_LIST(PointFixable)
ZELMESH_CLEANER_LIST(Inter_1d)
ZELMESH_CLEANER_ITEM(SmallTri)
ZELMESH_CLEANER_ITEM(BadShape)
ZELMESH_CLEANER_ITEM(Overlap)
ZELMESH_CLEANER_ITEM(FreeEdge)
ZELMESH_CLEANER_ITEM(Inter)
ZELMESH_CLEANER_ITEM(NearTri)
ZELMESH_CLEANER_ITEM(PointFixable_array)
ZELMESH_CLEANER_ITEM(Inter_1d_array)
#undef ZELMESH_CLEANER_LIST
#undef ZELMESH_CLEANER_ITEM

/* ---- Adaptation sessions: the adaptive refiner on a copy of the input mesh --------------- */

typedef struct zelmesh_adapt_session_t zelmesh_adapt_session_t;

/* The session borrows the context, and the handle is returned directly. */
ZELMESH_API zelmesh_adapt_session_t* zelmesh_adapt_session_new(zelmesh_context_t* context) ZELMESH_NOEXCEPT;
/* Same argument and result as zelmesh_adapt_session_new. */
ZELMESH_API zelmesh_adapt_session_t* adapt_session_new(zelmesh_context_t* context) ZELMESH_NOEXCEPT;
/* Returns nothing, so a failure cannot be reported back to the caller. */
ZELMESH_API void zelmesh_adapt_session_delete(zelmesh_adapt_session_t* session) ZELMESH_NOEXCEPT;
/* Same argument as zelmesh_adapt_session_delete. */
ZELMESH_API void adapt_session_delete(zelmesh_adapt_session_t* session) ZELMESH_NOEXCEPT;
/* The refiner works on a copy of this mesh. The caller's mesh is the input, and the result is
   fetched separately. */
ZELMESH_API zelmesh_status_t zelmesh_adapt_set_mesh(zelmesh_adapt_session_t* session, zelmesh_mesh_t* mesh) ZELMESH_NOEXCEPT;
/* Takes the same arguments as zelmesh_adapt_set_mesh. */
ZELMESH_API zelmesh_status_t zelmesh_adapt_set_surface_mesh(zelmesh_adapt_session_t* session, zelmesh_mesh_t* mesh) ZELMESH_NOEXCEPT;
/* Same arguments as zelmesh_adapt_set_surface_mesh. */
ZELMESH_API zelmesh_status_t adapt_set_surface_mesh(zelmesh_adapt_session_t* session, zelmesh_mesh_t* mesh) ZELMESH_NOEXCEPT;
/* Attaches the size map used by the adaptation. */
ZELMESH_API zelmesh_status_t zelmesh_adapt_set_sizemap(zelmesh_adapt_session_t* session, zelmesh_sizemap_t* sizemap) ZELMESH_NOEXCEPT;
/* A separate entry for a background size map, with the same signature as
   zelmesh_adapt_set_sizemap. */
ZELMESH_API zelmesh_status_t zelmesh_adapt_set_background_sizemap(zelmesh_adapt_session_t* session, zelmesh_sizemap_t* sizemap) ZELMESH_NOEXCEPT;
/* Same arguments as zelmesh_adapt_set_sizemap. */
ZELMESH_API zelmesh_status_t adapt_set_sizemap(zelmesh_adapt_session_t* session, zelmesh_sizemap_t* sizemap) ZELMESH_NOEXCEPT;
/* Takes a background mesh, separate from the mesh set with zelmesh_adapt_set_mesh. */
ZELMESH_API zelmesh_status_t zelmesh_adapt_set_background_mesh(zelmesh_adapt_session_t* session, zelmesh_mesh_t* mesh) ZELMESH_NOEXCEPT;
/* A callback set here takes precedence over the context's callback for this session's messages. */
ZELMESH_API zelmesh_status_t zelmesh_adapt_set_message_callback(zelmesh_adapt_session_t* session, zelmesh_message_callback_t callback, void* user_data) ZELMESH_NOEXCEPT;
/* Same arguments as zelmesh_adapt_set_message_callback. */
ZELMESH_API zelmesh_status_t adapt_set_message_callback(zelmesh_adapt_session_t* session, zelmesh_message_callback_t callback, void* user_data) ZELMESH_NOEXCEPT;
/* When no interrupt callback is set here, the context's callback is the one consulted. */
ZELMESH_API zelmesh_status_t zelmesh_adapt_set_interrupt_callback(zelmesh_adapt_session_t* session, zelmesh_interrupt_callback_t callback, void* user_data) ZELMESH_NOEXCEPT;
/* Same arguments as zelmesh_adapt_set_interrupt_callback. */
ZELMESH_API zelmesh_status_t adapt_set_interrupt_callback(zelmesh_adapt_session_t* session, zelmesh_interrupt_callback_t callback, void* user_data) ZELMESH_NOEXCEPT;
/* The parameter name and value are both passed as text. */
ZELMESH_API zelmesh_status_t zelmesh_adapt_set_param(zelmesh_adapt_session_t* session, const char* name, const char* value) ZELMESH_NOEXCEPT;
/* Same arguments as zelmesh_adapt_set_param. */
ZELMESH_API zelmesh_status_t adapt_set_param(zelmesh_adapt_session_t* session, const char* name, const char* value) ZELMESH_NOEXCEPT;
/* A failed refinement keeps the unrefined copy as the result and returns 3. */
ZELMESH_API zelmesh_status_t zelmesh_adapt_compute_mesh(zelmesh_adapt_session_t* session) ZELMESH_NOEXCEPT;
/* Takes only the session, like zelmesh_adapt_compute_mesh. */
ZELMESH_API zelmesh_status_t zelmesh_adapt_compute(zelmesh_adapt_session_t* session) ZELMESH_NOEXCEPT;
/* Same argument as zelmesh_adapt_compute. */
ZELMESH_API zelmesh_status_t adapt_compute(zelmesh_adapt_session_t* session) ZELMESH_NOEXCEPT;
/* After a refinement that returned 3, the mesh given here is still the unrefined copy, so it can
   be fetched either way. */
ZELMESH_API zelmesh_status_t zelmesh_adapt_get_mesh(zelmesh_adapt_session_t* session, zelmesh_mesh_t** mesh) ZELMESH_NOEXCEPT;
/* Same arguments as zelmesh_adapt_get_mesh. */
ZELMESH_API zelmesh_status_t adapt_get_mesh(zelmesh_adapt_session_t* session, zelmesh_mesh_t** mesh) ZELMESH_NOEXCEPT;
/* The size map is written through an output pointer. */
ZELMESH_API zelmesh_status_t zelmesh_adapt_get_sizemap(zelmesh_adapt_session_t* session, zelmesh_sizemap_t** sizemap) ZELMESH_NOEXCEPT;
/* Same arguments as zelmesh_adapt_get_sizemap. */
ZELMESH_API zelmesh_status_t adapt_get_sizemap(zelmesh_adapt_session_t* session, zelmesh_sizemap_t** sizemap) ZELMESH_NOEXCEPT;
/* The vertex is passed by value and its seed is written to *seed. */
ZELMESH_API zelmesh_status_t zelmesh_adapt_get_vertex_seed(zelmesh_adapt_session_t* session, int32_t vertex, int32_t* seed) ZELMESH_NOEXCEPT;
/* Same arguments as zelmesh_adapt_get_vertex_seed. */
ZELMESH_API zelmesh_status_t adapt_get_vertex_seed(zelmesh_adapt_session_t* session, int32_t vertex, int32_t* seed) ZELMESH_NOEXCEPT;
/* Takes back a mesh obtained from zelmesh_adapt_get_mesh on this session. */
ZELMESH_API zelmesh_status_t zelmesh_adapt_regain_mesh(zelmesh_adapt_session_t* session, zelmesh_mesh_t* mesh) ZELMESH_NOEXCEPT;
/* Same arguments as zelmesh_adapt_regain_mesh. */
ZELMESH_API zelmesh_status_t adapt_regain_mesh(zelmesh_adapt_session_t* session, zelmesh_mesh_t* mesh) ZELMESH_NOEXCEPT;
/* Takes back a size map obtained from zelmesh_adapt_get_sizemap on this session. */
ZELMESH_API zelmesh_status_t zelmesh_adapt_regain_sizemap(zelmesh_adapt_session_t* session, zelmesh_sizemap_t* sizemap) ZELMESH_NOEXCEPT;
/* Same arguments as zelmesh_adapt_regain_sizemap. */
ZELMESH_API zelmesh_status_t adapt_regain_sizemap(zelmesh_adapt_session_t* session, zelmesh_sizemap_t* sizemap) ZELMESH_NOEXCEPT;
/* Takes only the session, and its answer is the returned status itself. */
ZELMESH_API zelmesh_status_t zelmesh_adapt_get_EXE_status(zelmesh_adapt_session_t* session) ZELMESH_NOEXCEPT;
/* Returns a double with no status. The first pointer and any further arguments go unchecked by the
   compiler. */
ZELMESH_API double zelmesh_adapt_get_double_realtime(void* ignored, ...) ZELMESH_NOEXCEPT;

/* ---- Surface optimisation sessions: the result is a copy of the input -------------------- */

typedef struct zelmesh_surfopt_session_t zelmesh_surfopt_session_t;

/* Only prefixed names are declared for this session, and it takes its messages from the context's
   callback. */
ZELMESH_API zelmesh_surfopt_session_t* zelmesh_surfopt_session_new(zelmesh_context_t* context) ZELMESH_NOEXCEPT;
/* Returns nothing, so a failure cannot be reported back to the caller. */
ZELMESH_API void zelmesh_surfopt_session_delete(zelmesh_surfopt_session_t* session) ZELMESH_NOEXCEPT;
/* The result is a copy of this input, so the caller's mesh stays as it was given. */
ZELMESH_API zelmesh_status_t zelmesh_surfopt_set_surface_mesh(zelmesh_surfopt_session_t* session, zelmesh_mesh_t* mesh) ZELMESH_NOEXCEPT;
/* The parameter name and value are both passed as text. */
ZELMESH_API zelmesh_status_t zelmesh_surfopt_set_param(zelmesh_surfopt_session_t* session, const char* name, const char* value) ZELMESH_NOEXCEPT;
/* Takes only the session; the surface mesh must already be set. */
ZELMESH_API zelmesh_status_t zelmesh_surfopt_compute(zelmesh_surfopt_session_t* session) ZELMESH_NOEXCEPT;
/* Gives the session's result mesh, a copy of the input. */
ZELMESH_API zelmesh_status_t zelmesh_surfopt_get_mesh(zelmesh_surfopt_session_t* session, zelmesh_mesh_t** mesh) ZELMESH_NOEXCEPT;
/* The size map is written through an output pointer. */
ZELMESH_API zelmesh_status_t zelmesh_surfopt_get_sizemap(zelmesh_surfopt_session_t* session, zelmesh_sizemap_t** sizemap) ZELMESH_NOEXCEPT;
/* Takes back a mesh obtained from zelmesh_surfopt_get_mesh. */
ZELMESH_API zelmesh_status_t zelmesh_surfopt_regain_mesh(zelmesh_surfopt_session_t* session, zelmesh_mesh_t* mesh) ZELMESH_NOEXCEPT;
/* Takes back a size map obtained from zelmesh_surfopt_get_sizemap. */
ZELMESH_API zelmesh_status_t zelmesh_surfopt_regain_sizemap(zelmesh_surfopt_session_t* session, zelmesh_sizemap_t* sizemap) ZELMESH_NOEXCEPT;

/* ---- Versions (static texts owned by the library) ----------------------------------------- */

ZELMESH_API int32_t cleaner_get_version_major(void) ZELMESH_NOEXCEPT;
/* The version numbers come back as plain int32_t values, with no session or context needed. */
ZELMESH_API int32_t zelmesh_cleaner_get_version_major(void) ZELMESH_NOEXCEPT;
/* Needs no session or context. */
ZELMESH_API int32_t zelmesh_adapt_get_version_major(void) ZELMESH_NOEXCEPT;
/* Needs no session or context. */
ZELMESH_API int32_t zelmesh_hexa_get_version_major(void) ZELMESH_NOEXCEPT;
/* Needs no session or context. */
ZELMESH_API int32_t zelmesh_hybrid_get_version_major(void) ZELMESH_NOEXCEPT;
/* Needs no session or context. */
ZELMESH_API int32_t cleaner_get_version_minor(void) ZELMESH_NOEXCEPT;
/* Needs no session or context. */
ZELMESH_API int32_t zelmesh_cleaner_get_version_minor(void) ZELMESH_NOEXCEPT;
/* Needs no session or context. */
ZELMESH_API int32_t zelmesh_adapt_get_version_minor(void) ZELMESH_NOEXCEPT;
/* Needs no session or context. */
ZELMESH_API int32_t zelmesh_hexa_get_version_minor(void) ZELMESH_NOEXCEPT;
/* Needs no session or context. */
ZELMESH_API int32_t zelmesh_hybrid_get_version_minor(void) ZELMESH_NOEXCEPT;
/* Needs no session or context. */
ZELMESH_API int32_t cleaner_get_version_patch(void) ZELMESH_NOEXCEPT;
/* Needs no session or context. */
ZELMESH_API int32_t zelmesh_cleaner_get_version_patch(void) ZELMESH_NOEXCEPT;
/* Needs no session or context. */
ZELMESH_API int32_t zelmesh_adapt_get_version_patch(void) ZELMESH_NOEXCEPT;
/* Needs no session or context. */
ZELMESH_API int32_t zelmesh_hexa_get_version_patch(void) ZELMESH_NOEXCEPT;
/* Needs no session or context. */
ZELMESH_API int32_t zelmesh_hybrid_get_version_patch(void) ZELMESH_NOEXCEPT;
/* The returned text must not be freed or written to. */
ZELMESH_API const char* cleaner_get_version_string(void) ZELMESH_NOEXCEPT;
/* The returned text must not be freed or written to. */
ZELMESH_API const char* zelmesh_cleaner_get_version_string(void) ZELMESH_NOEXCEPT;
/* The returned text must not be freed or written to. */
ZELMESH_API const char* zelmesh_adapt_get_version_string(void) ZELMESH_NOEXCEPT;
/* The returned text must not be freed or written to. */
ZELMESH_API const char* zelmesh_hexa_get_version_string(void) ZELMESH_NOEXCEPT;
/* The hybrid version text is reached under this name. It is a static text, like the others in this
   group, and must not be freed. */
ZELMESH_API const char* zelmesh_hybrid_hybrid_version_string(void) ZELMESH_NOEXCEPT;
/* A static text that must not be freed. */
ZELMESH_API const char* cleaner_get_version_ident_string(void) ZELMESH_NOEXCEPT;
/* A static text that must not be freed. */
ZELMESH_API const char* zelmesh_cleaner_get_version_ident_string(void) ZELMESH_NOEXCEPT;
/* A static text that must not be freed. */
ZELMESH_API const char* zelmesh_adapt_get_version_ident_string(void) ZELMESH_NOEXCEPT;
/* A static text that must not be freed. */
ZELMESH_API const char* zelmesh_hexa_get_version_ident_string(void) ZELMESH_NOEXCEPT;
/* A static text that must not be freed. */
ZELMESH_API const char* zelmesh_hybrid_get_version_ident_string(void) ZELMESH_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif
