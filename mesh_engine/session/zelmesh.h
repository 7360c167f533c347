/*
 * Zelmesh: the mesh engine's session interface, usable from C. Opaque handles (contexts,
 * messages, meshes, size maps, sessions) and plain functions that return a status
 * (zelmesh_status_t) and give their results through output pointers. No function lets an
 * exception out. Vertex, element and subdomain indices are 1-based. Many functions also
 * exist under a short name without the "zelmesh_" prefix; both names behave alike.
 *
 * Contexts are borrowed by everything made on them and must outlive it, unless those
 * objects are attached to the context (zelmesh_context_attach_object). Messages and the
 * texts they point to are valid only while the message callback runs.
 */
#ifndef ZELMESH_H
#define ZELMESH_H

#include "brelm_mesh_export.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
/* Under C++ every declaration carries noexcept, so calling code may assume nothing propagates out
   of these entry points. Under C the macro expands to nothing and the prototypes stay valid C. The
   extern "C" block opened just above is closed by the matching __cplusplus block at the end of
   this header. That keeps the exported symbol names unmangled for both languages. */
#define ZELMESH_NOEXCEPT noexcept
#else
#define ZELMESH_NOEXCEPT
#endif

/* Every public declaration goes through this one alias of BRELM_MESH_EXPORT from
   brelm_mesh_export.h. Changing it changes the export attributes of the whole interface at once,
   including the session functions declared in zelmesh_sessions.h. */
#define ZELMESH_API BRELM_MESH_EXPORT

/* The values are fixed explicitly, so they stay the same across compilers and language bindings
   that match on the numbers. Success is 0, so a caller can test any returned status against zero.
   That matches the size-map callback, which returns 0 when it wrote a size, and the
   element-generation callback, which returns 0 on success. */
typedef enum zelmesh_status_t {
    ZELMESH_STATUS_OK = 0,
    ZELMESH_STATUS_BAD_CALL = 1,
    ZELMESH_STATUS_OUT_OF_MEMORY = 2,
    ZELMESH_STATUS_INTERNAL_FAILURE = 3,
    /* The hexahedral and hybrid computations in zelmesh_sessions.h return this value after
       installing their bounding-box hexahedron. Callers of those sessions must therefore treat it
       as an expected outcome that still leaves a mesh to fetch, not as a crash. */
    ZELMESH_STATUS_REFUSED = 4,
    ZELMESH_STATUS_INTERRUPTED = 5
} zelmesh_status_t;

/* The struct bodies are never given here. C callers can only hold and pass pointers, never
   allocate, copy or inspect these objects themselves. Every object is created and released through
   the matching _new and _delete functions below. */
typedef struct zelmesh_context_t zelmesh_context_t;
typedef struct zelmesh_message_t zelmesh_message_t;
typedef struct zelmesh_mesh_t zelmesh_mesh_t;
typedef struct zelmesh_sizemap_t zelmesh_sizemap_t;
typedef struct zelmesh_element_generation_map_t zelmesh_element_generation_map_t;

/* The message pointer can be read only through the message_get_* accessors declared below. The
   user_data argument is the pointer that was given when the callback was set. The
   zelmesh_context_get_message_callback function returns the callback together with that pointer. */
typedef zelmesh_status_t (*zelmesh_message_callback_t)(zelmesh_message_t* message, void* user_data);
/* The caller sets *interrupt to 0; the callback sets it to 1 to ask the computation to stop. */
typedef zelmesh_status_t (*zelmesh_interrupt_callback_t)(int32_t* interrupt, void* user_data);
/* This is the type of the release argument of zelmesh_context_attach_object. It receives the
   attached object's own pointer and has no user_data, so any extra state it needs must be
   reachable from the object itself. */
typedef void (*zelmesh_release_function_t)(void* object);
/* Size of the 1-based vertex; returns 0 when it wrote a size. */
typedef zelmesh_status_t (*zelmesh_sizemap_callback_t)(int32_t vertex_index, double* size, void* user_data);
/* Element kind asked for one face (1 quadrangle-dominant, 2 quadrangles); 0 on success. */
typedef int (*zelmesh_element_generation_callback_t)(int face_id, int* element_type, void* user_data);

/* ---- Context ---------------------------------------------------------------------- */

ZELMESH_API zelmesh_context_t* zelmesh_context_new(void) ZELMESH_NOEXCEPT;
/* Everything created on this context and not attached to it must already be deleted before this
   call. Those objects borrow the context, and it must outlive them. */
ZELMESH_API void zelmesh_context_delete(zelmesh_context_t* context) ZELMESH_NOEXCEPT;
/* The object is paired with the release function that will take it. Because the result is a
   status, a failure to record the pair can be reported to the caller. */
ZELMESH_API zelmesh_status_t zelmesh_context_attach_object(zelmesh_context_t* context, void* object,
                                                           zelmesh_release_function_t release) ZELMESH_NOEXCEPT;
/* Returns nothing, so passing a pointer that was never attached cannot be reported back to the
   caller. */
ZELMESH_API void zelmesh_context_detach_object(zelmesh_context_t* context, void* object) ZELMESH_NOEXCEPT;
/* Takes the same arguments as zelmesh_context_detach_object and also returns nothing. Callers must
   pick between the two by name, because the signatures give no hint of the difference. */
ZELMESH_API void zelmesh_context_delete_attached_object(zelmesh_context_t* context, void* object) ZELMESH_NOEXCEPT;
/* A session made on this context reports through the callback stored here, unless the session has
   its own message callback set. */
ZELMESH_API zelmesh_status_t zelmesh_context_set_message_callback(zelmesh_context_t* context,
                                                                  zelmesh_message_callback_t callback,
                                                                  void* user_data) ZELMESH_NOEXCEPT;
/* Both outputs are written together. A caller can read the current callback and its user_data,
   install a wrapper, and forward each message to the previous pair. */
ZELMESH_API zelmesh_status_t zelmesh_context_get_message_callback(zelmesh_context_t* context,
                                                                  zelmesh_message_callback_t* callback,
                                                                  void** user_data) ZELMESH_NOEXCEPT;
/* The interrupt callback set here is used only for sessions that have no interrupt callback of
   their own. The callback is given an int32_t that it sets to 1 to ask for a stop. */
ZELMESH_API zelmesh_status_t zelmesh_context_set_interrupt_callback(zelmesh_context_t* context,
                                                                    zelmesh_interrupt_callback_t callback,
                                                                    void* user_data) ZELMESH_NOEXCEPT;
/* Accepted for compatibility; nothing is shown. */
ZELMESH_API zelmesh_status_t zelmesh_context_set_banner(zelmesh_context_t* context, ...) ZELMESH_NOEXCEPT;

/* ---- Messages --------------------------------------------------------------------- */

ZELMESH_API zelmesh_status_t message_get_code(zelmesh_message_t* message, int32_t* code) ZELMESH_NOEXCEPT;
/* Same signature as message_get_code, and its output parameter is also named code. The two are
   told apart only by name. */
ZELMESH_API zelmesh_status_t message_get_number(zelmesh_message_t* message, int32_t* code) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelmesh_message_get_code(zelmesh_message_t* message, int32_t* code) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelmesh_message_get_number(zelmesh_message_t* message, int32_t* code) ZELMESH_NOEXCEPT;
/* The text pointer written here points into the message. It must be copied before the callback
   returns if it is needed later. */
ZELMESH_API zelmesh_status_t message_get_description(zelmesh_message_t* message, const char** text) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelmesh_message_get_description(zelmesh_message_t* message,
                                                             const char** text) ZELMESH_NOEXCEPT;
/* Same lifetime rule as the description text: the sender text is only readable while the callback
   that received the message is running. */
ZELMESH_API zelmesh_status_t message_get_sender(zelmesh_message_t* message, const char** text) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelmesh_message_get_sender(zelmesh_message_t* message, const char** text) ZELMESH_NOEXCEPT;
/* Call this first to learn how many integers the message holds. Valid first and last arguments for
   message_get_integer_data lie between 1 and this count. */
ZELMESH_API zelmesh_status_t message_get_integer_data_count(zelmesh_message_t* message, int32_t* count) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelmesh_message_get_integer_data_count(zelmesh_message_t* message,
                                                                    int32_t* count) ZELMESH_NOEXCEPT;
/* Copies the integers numbered first..last (from 1, both included) to data[0..last-first]. */
ZELMESH_API zelmesh_status_t message_get_integer_data(zelmesh_message_t* message, int32_t first, int32_t last,
                                                      int32_t* data) ZELMESH_NOEXCEPT;
/* The data buffer needs room for last - first + 1 values. For example, with a count of 5, first =
   2 and last = 4 fill data[0], data[1] and data[2] with the integers numbered 2, 3 and 4. */
ZELMESH_API zelmesh_status_t zelmesh_message_get_integer_data(zelmesh_message_t* message, int32_t first,
                                                              int32_t last, int32_t* data) ZELMESH_NOEXCEPT;
/* Counts the doubles in the message, which are held apart from the integers. The range for
   message_get_real_data lies between 1 and this count. */
ZELMESH_API zelmesh_status_t message_get_real_data_count(zelmesh_message_t* message, int32_t* count) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelmesh_message_get_real_data_count(zelmesh_message_t* message,
                                                                 int32_t* count) ZELMESH_NOEXCEPT;
/* Same 1-based, inclusive first..last indexing as the integer form, but data receives doubles. For
   example, first = last = 1 writes one double to data[0]. */
ZELMESH_API zelmesh_status_t message_get_real_data(zelmesh_message_t* message, int32_t first, int32_t last,
                                                   double* data) ZELMESH_NOEXCEPT;
/* This is the prefixed name of message_get_real_data, with the same arguments and the same buffer
   sizing of last - first + 1 doubles. */
ZELMESH_API zelmesh_status_t zelmesh_message_get_real_data(zelmesh_message_t* message, int32_t first, int32_t last,
                                                           double* data) ZELMESH_NOEXCEPT;

/* ---- Element generation map and generic buffers ----------------------------------- */

/* The context is stored and never read. */
ZELMESH_API zelmesh_element_generation_map_t* element_generation_map_new(
    zelmesh_context_t* context, int32_t kind, zelmesh_element_generation_callback_t callback, void* user_data) ZELMESH_NOEXCEPT;
/* Releases a map made by element_generation_map_new. The map holds a kind, the per-face callback
   and its user_data. That callback returns a plain int whose success value 0 matches
   ZELMESH_STATUS_OK. */
ZELMESH_API zelmesh_status_t zelmesh_element_generation_map_delete(zelmesh_element_generation_map_t* map) ZELMESH_NOEXCEPT;
/* 1024 zero 32-bit integers; arguments are ignored. Released by mesh_free_generic_buffer. */
ZELMESH_API void* mesh_calloc_generic_buffer(void* ignored, ...) ZELMESH_NOEXCEPT;
/* Takes only blocks from mesh_calloc_generic_buffer. Such a block is 1024 four-byte integers,
   which is 4096 bytes, and it starts out all zero. */
ZELMESH_API void mesh_free_generic_buffer(void* block) ZELMESH_NOEXCEPT;

/* ---- Mesh handle ------------------------------------------------------------------ */

ZELMESH_API zelmesh_status_t zelmesh_mesh_new(zelmesh_context_t* context, zelmesh_mesh_t** mesh) ZELMESH_NOEXCEPT;
/* Returns the handle itself instead of a status, so the returned pointer is the only thing that
   can signal failure. zelmesh_mesh_new gives the same handle through an output pointer and reports
   a status. */
ZELMESH_API zelmesh_mesh_t* mesh_new(zelmesh_context_t* context) ZELMESH_NOEXCEPT;
/* Like mesh_new, the result comes back as the returned pointer, with no status to read. */
ZELMESH_API zelmesh_mesh_t* mesh_new_in_memory(zelmesh_context_t* context) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_mesh_t* zelmesh_mesh_new_in_memory(zelmesh_context_t* context) ZELMESH_NOEXCEPT;
/* No context argument is taken here; only the source handle is given. */
ZELMESH_API zelmesh_mesh_t* mesh_new_in_memory_copy(zelmesh_mesh_t* source) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_mesh_t* zelmesh_mesh_new_in_memory_copy(zelmesh_mesh_t* source) ZELMESH_NOEXCEPT;
/* Returns nothing. Meshes handed to a session, such as those set as surface or volume meshes, must
   stay alive for as long as the session uses them. */
ZELMESH_API void mesh_delete(zelmesh_mesh_t* mesh) ZELMESH_NOEXCEPT;
ZELMESH_API void zelmesh_mesh_delete(zelmesh_mesh_t* mesh) ZELMESH_NOEXCEPT;

/* Vertices */
ZELMESH_API zelmesh_status_t mesh_get_vertex_count(zelmesh_mesh_t* mesh, int32_t* count) ZELMESH_NOEXCEPT;
/* Returns the count as the function result. mesh_get_vertex_count and the _legacy form below write
   it through a pointer and return a status instead. */
ZELMESH_API int32_t zelmesh_mesh_get_vertex_count(zelmesh_mesh_t* mesh) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelmesh_mesh_get_vertex_count_legacy(zelmesh_mesh_t* mesh, int32_t* count) ZELMESH_NOEXCEPT;
/* Vertices are numbered from 1. With a count of N, valid indices are 1 to N. The xyz buffer
   receives the three coordinates in the order of the x, y and z parameters of
   zelmesh_mesh_add_vertex. */
ZELMESH_API zelmesh_status_t mesh_get_vertex_coordinates(zelmesh_mesh_t* mesh, int32_t index, double* xyz) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelmesh_mesh_get_vertex_coordinates(zelmesh_mesh_t* mesh, int32_t index,
                                                                 double* xyz) ZELMESH_NOEXCEPT;
/* The tag is written through the output pointer, and the status reports whether the index was
   accepted. */
ZELMESH_API zelmesh_status_t mesh_get_vertex_tag(zelmesh_mesh_t* mesh, int32_t index, int32_t* tag) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelmesh_mesh_get_vertex_tag(zelmesh_mesh_t* mesh, int32_t index, int32_t* tag) ZELMESH_NOEXCEPT;
/* The output is an int32_t, not a boolean type, so the interface stays plain C. */
ZELMESH_API zelmesh_status_t mesh_get_vertex_required_status(zelmesh_mesh_t* mesh, int32_t index,
                                                             int32_t* required) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelmesh_mesh_get_vertex_required_status(zelmesh_mesh_t* mesh, int32_t index,
                                                                     int32_t* required) ZELMESH_NOEXCEPT;
/* After a count of N, the vertex setters address vertices 1 to N. */
ZELMESH_API zelmesh_status_t mesh_set_vertex_count(zelmesh_mesh_t* mesh, int32_t count) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelmesh_mesh_set_vertex_count(zelmesh_mesh_t* mesh, int32_t count) ZELMESH_NOEXCEPT;
/* The xyz array is read as three doubles and is not kept. It is marked const, and its contents are
   not changed. */
ZELMESH_API zelmesh_status_t mesh_set_vertex_coordinates(zelmesh_mesh_t* mesh, int32_t index,
                                                         const double* xyz) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelmesh_mesh_set_vertex_coordinates(zelmesh_mesh_t* mesh, int32_t index,
                                                                 const double* xyz) ZELMESH_NOEXCEPT;
/* The tag is passed by pointer to a const int32_t, while zelmesh_mesh_add_vertex takes its tag by
   value. */
ZELMESH_API zelmesh_status_t mesh_set_vertex_tag(zelmesh_mesh_t* mesh, int32_t index, const int32_t* tag) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelmesh_mesh_set_vertex_tag(zelmesh_mesh_t* mesh, int32_t index,
                                                         const int32_t* tag) ZELMESH_NOEXCEPT;
/* *index (when given) receives the engine id of the new vertex. */
ZELMESH_API zelmesh_status_t zelmesh_mesh_add_vertex(zelmesh_mesh_t* mesh, double x, double y, double z, int32_t tag,
                                                     int32_t* index) ZELMESH_NOEXCEPT;
/* Variadic: only the mesh pointer is typed, so the compiler checks none of the following
   arguments. They undergo C's default promotions, so float values arrive as double and short
   values as int. */
ZELMESH_API zelmesh_status_t mesh_set_vertex_required_property(zelmesh_mesh_t* mesh, ...) ZELMESH_NOEXCEPT;

/* Edges */
ZELMESH_API zelmesh_status_t mesh_get_edge_count(zelmesh_mesh_t* mesh, int32_t* count) ZELMESH_NOEXCEPT;
/* Same output-pointer form as mesh_get_edge_count. Edge indices from 1 up to this count are valid
   for the edge getters. */
ZELMESH_API zelmesh_status_t zelmesh_mesh_get_edge_count(zelmesh_mesh_t* mesh, int32_t* count) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelmesh_mesh_get_edge_count_legacy(zelmesh_mesh_t* mesh, int32_t* count) ZELMESH_NOEXCEPT;
/* Reads the tag of the 1-based edge index into *tag. */
ZELMESH_API zelmesh_status_t mesh_get_edge_tag(zelmesh_mesh_t* mesh, int32_t index, int32_t* tag) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelmesh_mesh_get_edge_tag(zelmesh_mesh_t* mesh, int32_t index, int32_t* tag) ZELMESH_NOEXCEPT;
/* The caller's array receives the edge's vertex indices, which are 1-based like all vertex indices
   here. */
ZELMESH_API zelmesh_status_t mesh_get_edge_vertices(zelmesh_mesh_t* mesh, int32_t index, int32_t* vertices) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelmesh_mesh_get_edge_vertices(zelmesh_mesh_t* mesh, int32_t index,
                                                            int32_t* vertices) ZELMESH_NOEXCEPT;
/* The output parameter is named count, and one value is written for the given edge. */
ZELMESH_API zelmesh_status_t mesh_get_edge_extra_vertices(zelmesh_mesh_t* mesh, int32_t index,
                                                          int32_t* count) ZELMESH_NOEXCEPT;
/* Fixes the number of edges. The edge setters then address edges 1 to that number. */
ZELMESH_API zelmesh_status_t mesh_set_edge_count(zelmesh_mesh_t* mesh, int32_t count) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelmesh_mesh_set_edge_count(zelmesh_mesh_t* mesh, int32_t count) ZELMESH_NOEXCEPT;
/* The vertices are read from a const array of 1-based vertex indices. */
ZELMESH_API zelmesh_status_t mesh_set_edge_vertices(zelmesh_mesh_t* mesh, int32_t index,
                                                    const int32_t* vertices) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelmesh_mesh_set_edge_vertices(zelmesh_mesh_t* mesh, int32_t index,
                                                            const int32_t* vertices) ZELMESH_NOEXCEPT;
/* The tag is passed through a const pointer, as in the vertex tag setter. */
ZELMESH_API zelmesh_status_t mesh_set_edge_tag(zelmesh_mesh_t* mesh, int32_t index, const int32_t* tag) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelmesh_mesh_set_edge_tag(zelmesh_mesh_t* mesh, int32_t index,
                                                       const int32_t* tag) ZELMESH_NOEXCEPT;

/* Triangles */
ZELMESH_API zelmesh_status_t mesh_get_triangle_count(zelmesh_mesh_t* mesh, int32_t* count) ZELMESH_NOEXCEPT;
/* The triangle count bounds the 1-based index accepted by the triangle getters and setters and by
   zelmesh_mesh_get_triangle_area. */
ZELMESH_API zelmesh_status_t zelmesh_mesh_get_triangle_count(zelmesh_mesh_t* mesh, int32_t* count) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelmesh_mesh_get_triangle_count_legacy(zelmesh_mesh_t* mesh, int32_t* count) ZELMESH_NOEXCEPT;
/* The caller's array receives the triangle's 1-based vertex indices. */
ZELMESH_API zelmesh_status_t mesh_get_triangle_vertices(zelmesh_mesh_t* mesh, int32_t index,
                                                        int32_t* vertices) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelmesh_mesh_get_triangle_vertices(zelmesh_mesh_t* mesh, int32_t index,
                                                                int32_t* vertices) ZELMESH_NOEXCEPT;
/* Reads the 1-based triangle's tag through the output pointer. */
ZELMESH_API zelmesh_status_t mesh_get_triangle_tag(zelmesh_mesh_t* mesh, int32_t index, int32_t* tag) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelmesh_mesh_get_triangle_tag(zelmesh_mesh_t* mesh, int32_t index,
                                                           int32_t* tag) ZELMESH_NOEXCEPT;
/* One value is written for the given triangle, through the parameter named count. */
ZELMESH_API zelmesh_status_t mesh_get_triangle_extra_vertices(zelmesh_mesh_t* mesh, int32_t index,
                                                              int32_t* count) ZELMESH_NOEXCEPT;
/* After a count of N, triangles 1 to N can be filled with the vertex and tag setters. */
ZELMESH_API zelmesh_status_t mesh_set_triangle_count(zelmesh_mesh_t* mesh, int32_t count) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelmesh_mesh_set_triangle_count(zelmesh_mesh_t* mesh, int32_t count) ZELMESH_NOEXCEPT;
/* Reads the triangle's vertex indices from a const array of 1-based indices. */
ZELMESH_API zelmesh_status_t mesh_set_triangle_vertices(zelmesh_mesh_t* mesh, int32_t index,
                                                        const int32_t* vertices) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelmesh_mesh_set_triangle_vertices(zelmesh_mesh_t* mesh, int32_t index,
                                                                const int32_t* vertices) ZELMESH_NOEXCEPT;
/* The tag is passed through a const pointer, as in the other element tag setters. */
ZELMESH_API zelmesh_status_t mesh_set_triangle_tag(zelmesh_mesh_t* mesh, int32_t index, const int32_t* tag) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelmesh_mesh_set_triangle_tag(zelmesh_mesh_t* mesh, int32_t index,
                                                           const int32_t* tag) ZELMESH_NOEXCEPT;
/* The tag is taken by value here, as in zelmesh_mesh_add_vertex, while the set_*_tag functions
   read it through a pointer. *index receives the new triangle's number. */
ZELMESH_API zelmesh_status_t zelmesh_mesh_add_triangle(zelmesh_mesh_t* mesh, const int32_t* vertices, int32_t tag,
                                                       int32_t* index) ZELMESH_NOEXCEPT;

/* Tetrahedra */
ZELMESH_API zelmesh_status_t mesh_get_tetrahedron_count(zelmesh_mesh_t* mesh, int32_t* count) ZELMESH_NOEXCEPT;
/* This count bounds the 1-based index for the tetrahedron getters, for the aspect-ratio function
   and for zelmesh_mesh_get_tetrahedron_volume. */
ZELMESH_API zelmesh_status_t zelmesh_mesh_get_tetrahedron_count(zelmesh_mesh_t* mesh, int32_t* count) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelmesh_mesh_get_tetrahedron_count_legacy(zelmesh_mesh_t* mesh,
                                                                       int32_t* count) ZELMESH_NOEXCEPT;
/* The caller's array receives the tetrahedron's 1-based vertex indices. */
ZELMESH_API zelmesh_status_t mesh_get_tetrahedron_vertices(zelmesh_mesh_t* mesh, int32_t index,
                                                           int32_t* vertices) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelmesh_mesh_get_tetrahedron_vertices(zelmesh_mesh_t* mesh, int32_t index,
                                                                   int32_t* vertices) ZELMESH_NOEXCEPT;
/* Reads the tag of the 1-based tetrahedron through the output pointer. */
ZELMESH_API zelmesh_status_t mesh_get_tetrahedron_tag(zelmesh_mesh_t* mesh, int32_t index, int32_t* tag) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelmesh_mesh_get_tetrahedron_tag(zelmesh_mesh_t* mesh, int32_t index,
                                                              int32_t* tag) ZELMESH_NOEXCEPT;
/* One value is written for the given tetrahedron, through the parameter named count. */
ZELMESH_API zelmesh_status_t mesh_get_tetrahedron_extra_vertices(zelmesh_mesh_t* mesh, int32_t index,
                                                                 int32_t* count) ZELMESH_NOEXCEPT;
/* After a count of N, tetrahedra 1 to N can be filled with the vertex and tag setters. */
ZELMESH_API zelmesh_status_t mesh_set_tetrahedron_count(zelmesh_mesh_t* mesh, int32_t count) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelmesh_mesh_set_tetrahedron_count(zelmesh_mesh_t* mesh, int32_t count) ZELMESH_NOEXCEPT;
/* Reads the tetrahedron's vertex indices from a const array of 1-based indices. */
ZELMESH_API zelmesh_status_t mesh_set_tetrahedron_vertices(zelmesh_mesh_t* mesh, int32_t index,
                                                           const int32_t* vertices) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelmesh_mesh_set_tetrahedron_vertices(zelmesh_mesh_t* mesh, int32_t index,
                                                                   const int32_t* vertices) ZELMESH_NOEXCEPT;
/* The tag is passed through a const pointer, as in the other element tag setters. */
ZELMESH_API zelmesh_status_t mesh_set_tetrahedron_tag(zelmesh_mesh_t* mesh, int32_t index,
                                                      const int32_t* tag) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelmesh_mesh_set_tetrahedron_tag(zelmesh_mesh_t* mesh, int32_t index,
                                                              const int32_t* tag) ZELMESH_NOEXCEPT;
/* The add form for tetrahedra takes the same arguments as zelmesh_mesh_add_triangle: a const
   vertex array, the tag by value, and an output for the new element's number. */
ZELMESH_API zelmesh_status_t zelmesh_mesh_add_tetra(zelmesh_mesh_t* mesh, const int32_t* vertices, int32_t tag,
                                                    int32_t* index) ZELMESH_NOEXCEPT;

/* Quadrangles (kept beside the engine mesh) */
ZELMESH_API int32_t mesh_get_quadrangle_count(zelmesh_mesh_t* mesh, ...) ZELMESH_NOEXCEPT;
/* Returns the count as an int32_t instead of a status, and is variadic after the mesh. Any further
   arguments are accepted unchecked by the compiler. */
ZELMESH_API int32_t zelmesh_mesh_get_quadrangle_count(zelmesh_mesh_t* mesh, ...) ZELMESH_NOEXCEPT;
/* The four corners come back through four separate output pointers, not through one array as for
   the other element kinds. */
ZELMESH_API zelmesh_status_t mesh_get_quadrangle_vertices(zelmesh_mesh_t* mesh, int32_t index, int32_t* v1, int32_t* v2,
                                                          int32_t* v3, int32_t* v4) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelmesh_mesh_get_quadrangle_vertices(zelmesh_mesh_t* mesh, int32_t index, int32_t* v1,
                                                                  int32_t* v2, int32_t* v3, int32_t* v4) ZELMESH_NOEXCEPT;
/* Reads the tag of the 1-based quadrangle through the output pointer. */
ZELMESH_API zelmesh_status_t mesh_get_quadrangle_tag(zelmesh_mesh_t* mesh, int32_t index, int32_t* tag) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelmesh_mesh_get_quadrangle_tag(zelmesh_mesh_t* mesh, int32_t index,
                                                             int32_t* tag) ZELMESH_NOEXCEPT;
/* One value is written for the given quadrangle, through the parameter named count. */
ZELMESH_API zelmesh_status_t mesh_get_quadrangle_extra_vertices(zelmesh_mesh_t* mesh, int32_t index,
                                                                int32_t* count) ZELMESH_NOEXCEPT;
/* Corners are engine node ids; the getter answers them as 1-based vertex indices. */
ZELMESH_API zelmesh_status_t zelmesh_mesh_add_quadrangle(zelmesh_mesh_t* mesh, const int32_t* vertices, int32_t tag,
                                                         int32_t* index) ZELMESH_NOEXCEPT;

/* Subdomain descriptions: tag, seed kind, seed index, orientation */
ZELMESH_API zelmesh_status_t mesh_get_subdomain_count(zelmesh_mesh_t* mesh, int32_t* count) ZELMESH_NOEXCEPT;
/* The subdomain count bounds the 1-based id accepted by the description getter and setter. */
ZELMESH_API zelmesh_status_t zelmesh_mesh_get_subdomain_count(zelmesh_mesh_t* mesh, int32_t* count) ZELMESH_NOEXCEPT;
/* After a count of N, subdomains 1 to N can be described with mesh_set_subdomain_description. */
ZELMESH_API zelmesh_status_t mesh_set_subdomain_count(zelmesh_mesh_t* mesh, int32_t count) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelmesh_mesh_set_subdomain_count(zelmesh_mesh_t* mesh, int32_t count) ZELMESH_NOEXCEPT;
/* The four outputs come back in the order of the section heading: tag, seed kind, seed index, and
   orientation in fourth. */
ZELMESH_API zelmesh_status_t mesh_get_subdomain_description(zelmesh_mesh_t* mesh, int32_t id, int32_t* tag,
                                                            int32_t* seed_kind, int32_t* seed_index,
                                                            int32_t* fourth) ZELMESH_NOEXCEPT;
/* This is the prefixed name, with the same four outputs in the same order. */
ZELMESH_API zelmesh_status_t zelmesh_mesh_get_subdomain_description(zelmesh_mesh_t* mesh, int32_t id, int32_t* tag,
                                                                    int32_t* seed_kind, int32_t* seed_index,
                                                                    int32_t* fourth) ZELMESH_NOEXCEPT;
/* The four values are passed by value, in the same order the getter returns them, so the results
   of a get can be passed straight back to a set. */
ZELMESH_API zelmesh_status_t mesh_set_subdomain_description(zelmesh_mesh_t* mesh, int32_t id, int32_t tag,
                                                            int32_t seed_kind, int32_t seed_index,
                                                            int32_t fourth) ZELMESH_NOEXCEPT;
/* This is the prefixed setter, taking the same four values in the same order. */
ZELMESH_API zelmesh_status_t zelmesh_mesh_set_subdomain_description(zelmesh_mesh_t* mesh, int32_t id, int32_t tag,
                                                                    int32_t seed_kind, int32_t seed_index,
                                                                    int32_t fourth) ZELMESH_NOEXCEPT;

/* Whole-mesh counts and element measures */
ZELMESH_API int32_t zelmesh_mesh_get_element_count(zelmesh_mesh_t* mesh) ZELMESH_NOEXCEPT;
/* Writes one double for the 1-based tetrahedron index through the output pointer. */
ZELMESH_API zelmesh_status_t mesh_get_tetrahedron_aspect_ratio(zelmesh_mesh_t* mesh, int32_t index,
                                                               double* ratio) ZELMESH_NOEXCEPT;
/* This is the prefixed name, with the same index and output. */
ZELMESH_API zelmesh_status_t zelmesh_mesh_get_tetrahedron_aspect_ratio(zelmesh_mesh_t* mesh, int32_t index,
                                                                       double* ratio) ZELMESH_NOEXCEPT;
/* Writes the volume of the 1-based tetrahedron into *volume. */
ZELMESH_API zelmesh_status_t zelmesh_mesh_get_tetrahedron_volume(zelmesh_mesh_t* mesh, int32_t index,
                                                                 double* volume) ZELMESH_NOEXCEPT;
/* Writes the area of the 1-based triangle into *area. */
ZELMESH_API zelmesh_status_t zelmesh_mesh_get_triangle_area(zelmesh_mesh_t* mesh, int32_t index,
                                                            double* area) ZELMESH_NOEXCEPT;

/* Accepted for compatibility; nothing is stored. */
ZELMESH_API zelmesh_status_t mesh_set_get_vertex_count(void* handle, ...) ZELMESH_NOEXCEPT;
/* As with the other mesh_set_get_* entries, the first parameter is a void* and not a mesh handle,
   so any pointer, of any argument list, compiles. */
ZELMESH_API zelmesh_status_t mesh_set_get_vertex_coordinates(void* handle, ...) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t mesh_set_get_vertex_required_status(void* handle, ...) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t mesh_set_get_edge_count(void* handle, ...) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t mesh_set_get_edge_vertices(void* handle, ...) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t mesh_set_get_triangle_count(void* handle, ...) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t mesh_set_get_triangle_vertices(void* handle, ...) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t mesh_set_get_tetrahedron_count(void* handle, ...) ZELMESH_NOEXCEPT;
/* Accepts any arguments, and the compiler cannot check them. */
ZELMESH_API zelmesh_status_t mesh_set_get_tetrahedron_vertices(void* handle, ...) ZELMESH_NOEXCEPT;

/* ---- Tags ------------------------------------------------------------------------- */

ZELMESH_API zelmesh_status_t zelmesh_mesh_get_tag_system(zelmesh_mesh_t* mesh, void** tag_system) ZELMESH_NOEXCEPT;
/* Variadic after the mesh, so the compiler does not check the type of the tag system that is
   passed. */
ZELMESH_API zelmesh_status_t zelmesh_mesh_set_tag_system(zelmesh_mesh_t* mesh, ...) ZELMESH_NOEXCEPT;
/* kind: 0 vertex, 1 edge, 2 face, 3 volume. */
ZELMESH_API zelmesh_status_t zelmesh_mesh_set_composite_tag(zelmesh_mesh_t* mesh, int32_t tag, int32_t kind,
                                                            int32_t first, int32_t second) ZELMESH_NOEXCEPT;
/* Answers with the three values that zelmesh_mesh_set_composite_tag takes for the same tag: kind,
   then first and second. */
ZELMESH_API zelmesh_status_t zelmesh_mesh_get_composite_tag(zelmesh_mesh_t* mesh, int32_t tag, int32_t* kind,
                                                            int32_t* first, int32_t* second) ZELMESH_NOEXCEPT;
/* Call once with a null array to learn the count, then with room for it. */
ZELMESH_API zelmesh_status_t mesh_get_composite_tag_definition(zelmesh_mesh_t* mesh, int32_t tag, int32_t* count,
                                                               int32_t* members) ZELMESH_NOEXCEPT;
/* For example, a first call with members null writes *count = 3. The caller then allocates three
   int32_t values and calls again with that array to get the members. */
ZELMESH_API zelmesh_status_t zelmesh_mesh_get_composite_tag_definition(zelmesh_mesh_t* mesh, int32_t tag,
                                                                       int32_t* count, int32_t* members) ZELMESH_NOEXCEPT;
/* The list of composite tags comes back through a count and a caller array of int32_t. */
ZELMESH_API zelmesh_status_t mesh_get_composite_tag_list(zelmesh_mesh_t* mesh, int32_t* count,
                                                         int32_t* tags) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelmesh_mesh_get_composite_tag_list(zelmesh_mesh_t* mesh, int32_t* count,
                                                                 int32_t* tags) ZELMESH_NOEXCEPT;
/* Returns a status, so a failure to clear can be reported to the caller. */
ZELMESH_API zelmesh_status_t zelmesh_mesh_clear_tag_system(zelmesh_mesh_t* mesh) ZELMESH_NOEXCEPT;
/* The tag system is read from source and written to destination; the argument order is source
   first. */
ZELMESH_API zelmesh_status_t zelmesh_mesh_clone_tag_system(zelmesh_mesh_t* source,
                                                           zelmesh_mesh_t* destination) ZELMESH_NOEXCEPT;

/* ---- Size maps -------------------------------------------------------------------- */

ZELMESH_API zelmesh_sizemap_t* zelmesh_sizemap_new(zelmesh_mesh_t* mesh, int32_t type,
                                                   zelmesh_sizemap_callback_t size_function) ZELMESH_NOEXCEPT;
/* Size maps are built on a mesh, not on a context. The size callback typedef has a user_data
   parameter, but this form takes no user_data argument. */
ZELMESH_API zelmesh_sizemap_t* sizemap_new(zelmesh_mesh_t* mesh, int32_t type,
                                           zelmesh_sizemap_callback_t size_function) ZELMESH_NOEXCEPT;
/* Unlike the mesh-based forms, this one takes an untyped object pointer and a user_data argument
   alongside the size callback. */
ZELMESH_API zelmesh_sizemap_t* sizemap_new_legacy(void* object, int32_t type, zelmesh_sizemap_callback_t size_function,
                                                  void* user_data) ZELMESH_NOEXCEPT;
/* Deletion returns a status, unlike mesh and context deletion, which return nothing. */
ZELMESH_API zelmesh_status_t zelmesh_sizemap_delete(zelmesh_sizemap_t* sizemap) ZELMESH_NOEXCEPT;
/* Same argument as zelmesh_sizemap_delete. */
ZELMESH_API zelmesh_status_t sizemap_delete(zelmesh_sizemap_t* sizemap) ZELMESH_NOEXCEPT;
/* The geometry is an engine solid (BrelmMeshGeomSolidInterface); it stays the caller's. */
ZELMESH_API zelmesh_status_t zelmesh_sizemap_set_geometry(zelmesh_sizemap_t* sizemap, void* geometry) ZELMESH_NOEXCEPT;
/* The parameter name and value are both passed as text. */
ZELMESH_API zelmesh_status_t zelmesh_sizemap_set_param(zelmesh_sizemap_t* sizemap, const char* name,
                                                       const char* value) ZELMESH_NOEXCEPT;
/* Returns the size as a double at the point (x, y, z), with no status, so the returned value is
   the only result. */
ZELMESH_API double zelmesh_sizemap_evaluate(zelmesh_sizemap_t* sizemap, double x, double y, double z) ZELMESH_NOEXCEPT;
/* Builds a size map for the given mesh from the file at path. The handle is returned directly. */
ZELMESH_API zelmesh_sizemap_t* zelmesh_sizemap_new_read_sol(zelmesh_mesh_t* mesh, const char* path) ZELMESH_NOEXCEPT;
/* Writes the size map to the file at path and reports the outcome as a status. */
ZELMESH_API zelmesh_status_t zelmesh_sizemap_write_sol(zelmesh_sizemap_t* sizemap, const char* path) ZELMESH_NOEXCEPT;
/* Same arguments as zelmesh_sizemap_write_sol. */
ZELMESH_API zelmesh_status_t sizemap_write_sol(zelmesh_sizemap_t* sizemap, const char* path) ZELMESH_NOEXCEPT;
/* Resolution 1 or below means 32; the fourth argument is not read. */
ZELMESH_API zelmesh_status_t zelmesh_sizemap_write_vtk(zelmesh_sizemap_t* sizemap, const char* path,
                                                       int32_t resolution, void* unused) ZELMESH_NOEXCEPT;

/* ---- Mesh files (".mesh" Medit, ".ply" ASCII PLY) --------------------------------- */

ZELMESH_API zelmesh_status_t zelmesh_mesh_new_read_mesh(zelmesh_context_t* context, const char* path,
                                                        zelmesh_mesh_t** mesh) ZELMESH_NOEXCEPT;
/* Gives the mesh as the returned pointer. zelmesh_mesh_new_read_mesh writes it through an output
   pointer and returns a status. */
ZELMESH_API zelmesh_mesh_t* zelmesh_mesh_new_read_mesh_legacy(zelmesh_context_t* context,
                                                              const char* path) ZELMESH_NOEXCEPT;
/* Writes the mesh to the file at path and returns a status, so a write failure can be reported to
   the caller. */
ZELMESH_API zelmesh_status_t zelmesh_mesh_write_mesh(zelmesh_mesh_t* mesh, const char* path) ZELMESH_NOEXCEPT;
/* Same arguments as zelmesh_mesh_write_mesh. */
ZELMESH_API zelmesh_status_t mesh_write_mesh(zelmesh_mesh_t* mesh, const char* path) ZELMESH_NOEXCEPT;

/* ---- Statistics (reported with message code 6) ------------------------------------ */

ZELMESH_API zelmesh_status_t zelmesh_mesh_get_statistics(zelmesh_mesh_t* mesh, int32_t* vertex_count,
                                                         int32_t* triangle_count, int32_t* tetrahedron_count,
                                                         double* total_volume, double* total_area) ZELMESH_NOEXCEPT;
/* Takes no output parameters: its results are reported as messages, so a message callback must be
   set on the context to receive them. */
ZELMESH_API zelmesh_status_t mesh_compute_statistics(zelmesh_mesh_t* mesh) ZELMESH_NOEXCEPT;
/* This and the following compute_statistics_* functions take only the mesh and give their results
   through the message callback, not through output pointers. */
ZELMESH_API zelmesh_status_t zelmesh_mesh_compute_statistics_element_count(zelmesh_mesh_t* mesh) ZELMESH_NOEXCEPT;
/* Takes only the mesh; its results are reported as messages. */
ZELMESH_API zelmesh_status_t zelmesh_mesh_compute_statistics_triangle_aspect_ratio(zelmesh_mesh_t* mesh) ZELMESH_NOEXCEPT;
/* Takes only the mesh; its results are reported as messages. */
ZELMESH_API zelmesh_status_t zelmesh_mesh_compute_statistics_triangle_angles(zelmesh_mesh_t* mesh) ZELMESH_NOEXCEPT;
/* Takes only the mesh; its results are reported as messages. */
ZELMESH_API zelmesh_status_t zelmesh_mesh_compute_statistics_triangle_area(zelmesh_mesh_t* mesh) ZELMESH_NOEXCEPT;
/* Takes only the mesh; its results are reported as messages. */
ZELMESH_API zelmesh_status_t zelmesh_mesh_compute_statistics_triangle_edge_length(zelmesh_mesh_t* mesh) ZELMESH_NOEXCEPT;
/* Takes only the mesh; its results are reported as messages. */
ZELMESH_API zelmesh_status_t zelmesh_mesh_compute_statistics_surface_edge_length(zelmesh_mesh_t* mesh) ZELMESH_NOEXCEPT;
/* Takes only the mesh; its results are reported as messages. */
ZELMESH_API zelmesh_status_t zelmesh_mesh_compute_statistics_tetrahedron_aspect_ratio(zelmesh_mesh_t* mesh) ZELMESH_NOEXCEPT;
/* Takes only the mesh; its results are reported as messages. */
ZELMESH_API zelmesh_status_t zelmesh_mesh_compute_statistics_tetrahedron_angles(zelmesh_mesh_t* mesh) ZELMESH_NOEXCEPT;
/* Takes only the mesh; its results are reported as messages. */
ZELMESH_API zelmesh_status_t zelmesh_mesh_compute_statistics_tetrahedron_volume(zelmesh_mesh_t* mesh) ZELMESH_NOEXCEPT;
/* Takes only the mesh; its results are reported as messages. */
ZELMESH_API zelmesh_status_t zelmesh_mesh_compute_statistics_tetrahedron_edge_length(zelmesh_mesh_t* mesh) ZELMESH_NOEXCEPT;
/* Takes only the mesh; its results are reported as messages. */
ZELMESH_API zelmesh_status_t zelmesh_mesh_compute_statistics_volume_edge_length(zelmesh_mesh_t* mesh) ZELMESH_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#include "zelmesh_sessions.h"

#endif
