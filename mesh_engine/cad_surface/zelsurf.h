/*
 * Zelsurf: the CAD surface mesher of the mesh engine, usable from C.
 *
 * A caller describes its CAD model with a cad object (faces evaluated by surface callbacks,
 * edges by curve callbacks in the face's (u, v) domain, wires, vertices, points, periodicity
 * relations), may prescribe edge discretisations through a discrete description (dcad), and
 * meshes it with a surface mesher session (zelsurf). A session also meshes the faces of a
 * solid geometry interface or remeshes a triangulated surface given as a mesh object.
 *
 * The cad functions return 0 on success and 1 on failure; the session functions return
 * 0 success, 1 invalid argument, input or sizing, 3 meshing failure (and "no output" for the
 * mesh getter), 4 rejected remesh of a discrete surface. No function lets an exception out,
 * and messages go only to the context's message callback.
 */
#ifndef ZELSURF_H
#define ZELSURF_H

#include "zelmesh.h"

#include <stddef.h>

#ifdef __cplusplus
/* Under C++ the session setters take the geometry interface as a pointer to a forward-declared
   class, so this header can be included without pulling in the interface's definition. */
class BrelmMeshGeomSolidInterface;
extern "C" {
#else
/* Under C the same name becomes an opaque struct typedef, so C callers can hold and pass the
   pointer but never look inside it. */
typedef struct BrelmMeshGeomSolidInterface BrelmMeshGeomSolidInterface;
#endif

/* Every CAD and session type here is opaque; callers only create, pass and delete handles, and the
   definitions stay inside the library. */
typedef struct cad_t cad_t;
typedef struct cad_face_t cad_face_t;
/* A wire handle is an edge handle: the wire setters accept both. */
typedef struct cad_edge_t cad_edge_t;
/* Because both names refer to the same struct, the compiler sees no difference between them, so a
   wire handle also compiles where an edge function expects an edge. */
typedef struct cad_edge_t cad_wire_t;
typedef struct cad_vertex_t cad_vertex_t;
typedef struct cad_point_t cad_point_t;
typedef struct dcad_t dcad_t;
typedef struct dcad_edge_discretization_t dcad_edge_discretization_t;
typedef struct zelsurf_session_t zelsurf_session_t;

/* Callbacks return 0 on success. An output pointer that is null is not wanted. */
typedef int (*cad_surf_fn)(const double uv[2], double xyz[3], double du[3], double dv[3], double duu[3],
                           double dvv[3], double duv[3], void* user_data);
/* Maps an edge parameter t to a point (u, v) in its face's parameter domain; the extra output is
   optional like any other null output. */
typedef int (*cad_curv_fn)(double t, double uv[2], double* extra, void* user_data);
/* Same role as cad_curv_fn but with a second optional extra output; edges built with it come from
   cad_edge_new_legacy or cad_edge_new0_legacy. */
typedef int (*cad_curv_legacy_fn)(double t, double uv[2], double* extra, double* extra_b, void* user_data);
/* Gives a point in space directly from t, with no face involved; wires use it as their only curve,
   and an edge can receive one through cad_edge_set_curve3d. */
typedef int (*cad_curv3d_fn)(double t, double xyz[3], double* extra, void* user_data);
/* Paired with an object in cad_attach_object; it receives that object pointer as its only
   argument. */
typedef void (*cad_release_fn)(void* object);
/* Stored with a periodicity relation and handed back; the mesher never calls it. */
typedef int (*cad_periodicity_fn)(const double xyz[3], double xyz_image[3], void* user_data);

/* ---- CAD object ------------------------------------------------------------------- */

ZELMESH_API cad_t* cad_new(zelmesh_context_t* context) ZELMESH_NOEXCEPT;
/* Destroys the CAD object made by cad_new; handles to its faces, edges, vertices and points belong
   to it and are not deleted separately. */
ZELMESH_API void cad_delete(cad_t* cad) ZELMESH_NOEXCEPT;
/* Attaches a caller object together with the function meant to release it, so the two stay paired
   inside the CAD object. */
ZELMESH_API int cad_attach_object(cad_t* cad, void* object, cad_release_fn release) ZELMESH_NOEXCEPT;
/* Accepted for compatibility; changes nothing. */
ZELMESH_API int cad_set_thread_safety(cad_t* cad, ...) ZELMESH_NOEXCEPT;

/* A face is made of its id, its surface callback and the user_data that the callback type carries
   as its last argument; all three come back through the face getters by index. */
ZELMESH_API cad_face_t* cad_face_new(cad_t* cad, int id, cad_surf_fn surface, void* user_data) ZELMESH_NOEXCEPT;
ZELMESH_API int cad_face_set_tag(cad_face_t* face, int tag) ZELMESH_NOEXCEPT;
/* A uid set here is what the lookups report instead of the id, which lets a caller keep its own
   numbering apart from the ids used at creation. */
ZELMESH_API int cad_face_set_uid(cad_face_t* face, int uid) ZELMESH_NOEXCEPT;
ZELMESH_API int cad_face_set_orientation(cad_face_t* face, int orientation) ZELMESH_NOEXCEPT;
/* Once set, cad_face_get_has_param_range reports the face as having a range, and
   cad_face_get_param_range returns the two intervals as four separate values. */
ZELMESH_API int cad_face_set_surface_parametric_range(cad_face_t* face, const double urange[2],
                                                      const double vrange[2]) ZELMESH_NOEXCEPT;
/* Each direction has its own flag and period; the four values come back together through
   cad_face_get_periodicity. */
ZELMESH_API int cad_face_set_surface_periodicity(cad_face_t* face, int u_periodic, int v_periodic, double u_period,
                                                 double v_period) ZELMESH_NOEXCEPT;
/* Writes the CAD object that owns the face into *cad, so code holding only a face handle can reach
   the model. */
ZELMESH_API int cad_face_get_cad(cad_face_t* face, cad_t** cad) ZELMESH_NOEXCEPT;

/* Returns the new edge handle; cad_edge_new0 takes the same arguments but gives only the 0 or 1
   status, for callers that never set anything on the edge. */
ZELMESH_API cad_edge_t* cad_edge_new(cad_face_t* face, int id, double tmin, double tmax, cad_curv_fn curve,
                                     void* user_data) ZELMESH_NOEXCEPT;
ZELMESH_API int cad_edge_new0(cad_face_t* face, int id, double tmin, double tmax, cad_curv_fn curve,
                              void* user_data) ZELMESH_NOEXCEPT;
/* Builds an edge from the two-extra-output curve type; cad_edge_new0_legacy is its status-only
   form. */
ZELMESH_API cad_edge_t* cad_edge_new_legacy(cad_face_t* face, int id, double tmin, double tmax,
                                            cad_curv_legacy_fn curve, void* user_data) ZELMESH_NOEXCEPT;
ZELMESH_API int cad_edge_new0_legacy(cad_face_t* face, int id, double tmin, double tmax, cad_curv_legacy_fn curve,
                                     void* user_data) ZELMESH_NOEXCEPT;
/* A wire belongs to the CAD object, not to a face, and is described only by a curve in space over
   [tmin, tmax]. */
ZELMESH_API cad_wire_t* cad_wire_new(cad_t* cad, int id, double tmin, double tmax, cad_curv3d_fn curve,
                                     void* user_data) ZELMESH_NOEXCEPT;

ZELMESH_API int cad_edge_set_tag(cad_edge_t* edge, int tag) ZELMESH_NOEXCEPT;
ZELMESH_API int cad_wire_set_tag(cad_wire_t* wire, int tag) ZELMESH_NOEXCEPT;
ZELMESH_API int cad_edge_set_uid(cad_edge_t* edge, int uid) ZELMESH_NOEXCEPT;
ZELMESH_API int cad_wire_set_uid(cad_wire_t* wire, int uid) ZELMESH_NOEXCEPT;
ZELMESH_API int cad_edge_set_orientation(cad_edge_t* edge, int orientation) ZELMESH_NOEXCEPT;
/* Extremities are given three ways: by vertex id here, by tag in the _tag setters, and by (u, v)
   point id in cad_edge_set_uv_extremities. */
ZELMESH_API int cad_edge_set_extremities(cad_edge_t* edge, int vertex0, int vertex1) ZELMESH_NOEXCEPT;
ZELMESH_API int cad_wire_set_extremities(cad_wire_t* wire, int vertex0, int vertex1) ZELMESH_NOEXCEPT;
ZELMESH_API int cad_edge_set_extremities_tag(cad_edge_t* edge, int tag0, int tag1) ZELMESH_NOEXCEPT;
ZELMESH_API int cad_wire_set_extremities_tag(cad_wire_t* wire, int tag0, int tag1) ZELMESH_NOEXCEPT;
ZELMESH_API int cad_edge_set_uv_extremities(cad_edge_t* edge, int id0, int id1) ZELMESH_NOEXCEPT;
/* Property 1 marks an edge that lies inside its face; other values change nothing. */
ZELMESH_API int cad_edge_set_property(cad_edge_t* edge, int property) ZELMESH_NOEXCEPT;
/* Adds a curve in space beside the edge's (u, v) curve, so the edge has both a parametric and a
   spatial description. */
ZELMESH_API int cad_edge_set_curve3d(cad_edge_t* edge, cad_curv3d_fn curve, void* user_data) ZELMESH_NOEXCEPT;

/* A CAD vertex is a point in space owned by the model; a CAD point, by contrast, is created on one
   face at given (u, v). */
ZELMESH_API cad_vertex_t* cad_vertex_new(cad_t* cad, int id, const double xyz[3]) ZELMESH_NOEXCEPT;
ZELMESH_API int cad_vertex_set_uid(cad_vertex_t* vertex, int uid) ZELMESH_NOEXCEPT;
ZELMESH_API cad_point_t* cad_point_new(cad_face_t* face, int id, const double uv[2]) ZELMESH_NOEXCEPT;
ZELMESH_API int cad_point_set_tag(cad_point_t* point, int tag) ZELMESH_NOEXCEPT;

/* Getters by face index f and edge index e (0-based); out of range gives the neutral value. */
ZELMESH_API int cad_get_face_count(cad_t* cad) ZELMESH_NOEXCEPT;
/* Faces are read back by position f in creation order rather than by id, so a caller walks 0 to
   cad_get_face_count minus one and reads the id here. */
ZELMESH_API int cad_get_face_id(cad_t* cad, int f) ZELMESH_NOEXCEPT;
ZELMESH_API cad_surf_fn cad_get_face_surf_fn(cad_t* cad, int f) ZELMESH_NOEXCEPT;
ZELMESH_API void* cad_get_face_user_data(cad_t* cad, int f) ZELMESH_NOEXCEPT;
ZELMESH_API int cad_face_get_has_param_range(cad_t* cad, int f) ZELMESH_NOEXCEPT;
/* Writes four separate bounds through pointers; cad_face_get_has_param_range tells whether they
   come from a range that was actually set. */
ZELMESH_API void cad_face_get_param_range(cad_t* cad, int f, double* umin, double* umax, double* vmin,
                                          double* vmax) ZELMESH_NOEXCEPT;
ZELMESH_API void cad_face_get_periodicity(cad_t* cad, int f, int* u_periodic, int* v_periodic, double* u_period,
                                          double* v_period) ZELMESH_NOEXCEPT;
/* Edges are counted per face, so e only has meaning together with its face index f. */
ZELMESH_API int cad_get_edge_count(cad_t* cad, int f) ZELMESH_NOEXCEPT;
ZELMESH_API int cad_get_edge_id(cad_t* cad, int f, int e) ZELMESH_NOEXCEPT;
ZELMESH_API double cad_get_edge_tmin(cad_t* cad, int f, int e) ZELMESH_NOEXCEPT;
ZELMESH_API double cad_get_edge_tmax(cad_t* cad, int f, int e) ZELMESH_NOEXCEPT;
ZELMESH_API cad_curv_fn cad_get_edge_curv0_fn(cad_t* cad, int f, int e) ZELMESH_NOEXCEPT;
ZELMESH_API void* cad_get_edge_user_data(cad_t* cad, int f, int e) ZELMESH_NOEXCEPT;
ZELMESH_API int cad_get_edge_is_internal(cad_t* cad, int f, int e) ZELMESH_NOEXCEPT;
/* The discretisation values of an edge can be read back here: its property, its vertex count, and
   for each vertex k the same t, (u, v), xyz and tag that the dcad setters take. */
ZELMESH_API int cad_get_edge_dcad_property(cad_t* cad, int f, int e) ZELMESH_NOEXCEPT;
ZELMESH_API int cad_get_edge_dcad_vertex_count(cad_t* cad, int f, int e) ZELMESH_NOEXCEPT;
ZELMESH_API void cad_get_edge_dcad_vertex(cad_t* cad, int f, int e, int k, double* t, double uv[2], double xyz[3],
                                          int* tag) ZELMESH_NOEXCEPT;

/* Lookups by id, tag or uid: 0 when found (the uid, or the id when no uid was set, is
   written), 1 otherwise. */
ZELMESH_API int cad_lookup_face_uid(cad_t* cad, int key, int* uid) ZELMESH_NOEXCEPT;
ZELMESH_API int cad_lookup_edge_uid(cad_t* cad, int key, int* uid) ZELMESH_NOEXCEPT;
ZELMESH_API int cad_lookup_wire_uid(cad_t* cad, int key, int* uid) ZELMESH_NOEXCEPT;
/* Returns the whole curve description of the wire found by the key, namely its range, its function
   and its user_data, all through out pointers. */
ZELMESH_API int cad_lookup_wire_curve3d(cad_t* cad, int key, double* tmin, double* tmax, cad_curv3d_fn* curve,
                                        void** user_data) ZELMESH_NOEXCEPT;

/* Periodicity relations: stored and reported at compute time, not enforced. */
ZELMESH_API int cad_add_face_periodicity_relation(cad_t* cad, int* ids0, int count0, int* ids1, int count1,
                                                  cad_periodicity_fn transformation, void* user_data) ZELMESH_NOEXCEPT;
ZELMESH_API int cad_add_edge_periodicity_relation(cad_t* cad, int* ids0, int count0, int* ids1, int count1,
                                                  cad_periodicity_fn transformation, void* user_data) ZELMESH_NOEXCEPT;
/* Takes the same arguments as cad_add_face_periodicity_relation under the zelmesh_-prefixed name;
   the edge form below mirrors cad_add_edge_periodicity_relation. */
ZELMESH_API int zelmesh_cad_add_face_multiple_periodicity_with_transformation_function(
    cad_t* cad, int* ids0, int count0, int* ids1, int count1, cad_periodicity_fn transformation,
    void* user_data) ZELMESH_NOEXCEPT;
ZELMESH_API int zelmesh_cad_add_edge_multiple_periodicity_with_transformation_function(
    cad_t* cad, int* ids0, int count0, int* ids1, int count1, cad_periodicity_fn transformation,
    void* user_data) ZELMESH_NOEXCEPT;
ZELMESH_API int cad_get_face_periodicity_relation_count(cad_t* cad) ZELMESH_NOEXCEPT;
/* Relations are read back by index; side picks one of the two id lists given at creation, and k
   walks that list up to the size returned here. */
ZELMESH_API int cad_get_face_periodicity_relation_set_size(cad_t* cad, int relation, int side) ZELMESH_NOEXCEPT;
ZELMESH_API int cad_get_face_periodicity_relation_face_id(cad_t* cad, int relation, int side, int k) ZELMESH_NOEXCEPT;
ZELMESH_API int cad_get_edge_periodicity_relation_count(cad_t* cad) ZELMESH_NOEXCEPT;
ZELMESH_API int cad_get_edge_periodicity_relation_set_size(cad_t* cad, int relation, int side) ZELMESH_NOEXCEPT;
ZELMESH_API int cad_get_edge_periodicity_relation_edge_id(cad_t* cad, int relation, int side, int k) ZELMESH_NOEXCEPT;

/* ---- Discrete description --------------------------------------------------------- */

ZELMESH_API dcad_t* dcad_new(cad_t* cad) ZELMESH_NOEXCEPT;
/* Deletes a discrete description created by dcad_new over a CAD object; dcad_get_cad returns that
   object. */
ZELMESH_API void dcad_delete(dcad_t* dcad) ZELMESH_NOEXCEPT;
ZELMESH_API cad_t* dcad_get_cad(dcad_t* dcad) ZELMESH_NOEXCEPT;
/* Hands back, through the out pointer, the discretisation record of one edge; the setters below
   fill that record. */
ZELMESH_API int dcad_get_edge_discretization(dcad_t* dcad, cad_edge_t* edge,
                                             dcad_edge_discretization_t** discretization) ZELMESH_NOEXCEPT;
/* The count comes first; each vertex i then gets its parameter t, its (u, v) on the face and its
   position in space, plus an optional tag. */
ZELMESH_API int dcad_edge_discretization_set_vertex_count(dcad_edge_discretization_t* discretization,
                                                          int count) ZELMESH_NOEXCEPT;
ZELMESH_API int dcad_edge_discretization_set_vertex_coordinates(dcad_edge_discretization_t* discretization, int i,
                                                                double t, const double uv[2],
                                                                const double xyz[3]) ZELMESH_NOEXCEPT;
ZELMESH_API int dcad_edge_discretization_set_vertex_tag(dcad_edge_discretization_t* discretization, int i,
                                                        int tag) ZELMESH_NOEXCEPT;
/* Property 1: the mesh must pass exactly through these points. */
ZELMESH_API int dcad_edge_discretization_set_property(dcad_edge_discretization_t* discretization,
                                                      int property) ZELMESH_NOEXCEPT;

/* ---- Surface mesher session ------------------------------------------------------- */

ZELMESH_API zelsurf_session_t* zelsurf_session_new(zelmesh_context_t* context) ZELMESH_NOEXCEPT;
/* Each zelmesh_zelsurf_ function takes the same arguments as its zelsurf_ twin. */
ZELMESH_API zelsurf_session_t* zelmesh_zelsurf_session_new(zelmesh_context_t* context) ZELMESH_NOEXCEPT;
/* Deleting the session also releases the output mesh it owns; the session cannot be copied, so one
   handle stands for one session. */
ZELMESH_API void zelsurf_session_delete(zelsurf_session_t* session) ZELMESH_NOEXCEPT;
ZELMESH_API void zelmesh_zelsurf_session_delete(zelsurf_session_t* session) ZELMESH_NOEXCEPT;

/* The session holds its inputs separately: a CAD object, a discrete description, a solid geometry
   interface, an input mesh, an element generation map and a sizemap. */
ZELMESH_API zelmesh_status_t zelsurf_set_cad(zelsurf_session_t* session, cad_t* cad) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelmesh_zelsurf_set_cad(zelsurf_session_t* session, cad_t* cad) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelsurf_set_dcad(zelsurf_session_t* session, dcad_t* dcad) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelmesh_zelsurf_set_dcad(zelsurf_session_t* session, dcad_t* dcad) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelsurf_set_geometry(zelsurf_session_t* session,
                                                  BrelmMeshGeomSolidInterface* geometry) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelmesh_zelsurf_set_geometry(zelsurf_session_t* session,
                                                          BrelmMeshGeomSolidInterface* geometry) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelsurf_set_mesh(zelsurf_session_t* session, zelmesh_mesh_t* mesh) ZELMESH_NOEXCEPT;
/* Passing a triangulated surface here makes the compute a remesh, which can be refused with status
   4 as the header describes. */
ZELMESH_API zelmesh_status_t zelsurf_set_surface_mesh(zelsurf_session_t* session,
                                                      zelmesh_mesh_t* mesh) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelmesh_zelsurf_set_mesh(zelsurf_session_t* session,
                                                      zelmesh_mesh_t* mesh) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelmesh_zelsurf_set_surface_mesh(zelsurf_session_t* session,
                                                              zelmesh_mesh_t* mesh) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelmesh_zelsurf_set_element_generation_map(
    zelsurf_session_t* session, zelmesh_element_generation_map_t* map) ZELMESH_NOEXCEPT;
/* The session keeps this pointer to a sizemap, held apart from the parameters. */
ZELMESH_API zelmesh_status_t zelsurf_set_sizemap(zelsurf_session_t* session,
                                                 zelmesh_sizemap_t* sizemap) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelmesh_zelsurf_set_sizemap(zelsurf_session_t* session,
                                                         zelmesh_sizemap_t* sizemap) ZELMESH_NOEXCEPT;

/* Parameters are named texts. A stored text is at most 317 characters, so a buffer of 318
   bytes always holds what zelsurf_get_param writes; zelsurf_get_param_n writes at most
   size - 1 characters and the terminating zero. */
ZELMESH_API zelmesh_status_t zelsurf_set_param(zelsurf_session_t* session, const char* name,
                                               const char* value) ZELMESH_NOEXCEPT;
/* Texts are kept by name in the session; length parameters such as the global size, hmin and hmax
   are held as an absolute value or as a factor of the model scale written with a trailing r, as in
   0.02r. */
ZELMESH_API zelmesh_status_t zelmesh_zelsurf_set_param(zelsurf_session_t* session, const char* name,
                                                       const char* value) ZELMESH_NOEXCEPT;
/* Writes without a size, so the caller's buffer must hold 318 bytes; a 317-character text plus its
   terminating zero fills it exactly. */
ZELMESH_API zelmesh_status_t zelsurf_get_param(zelsurf_session_t* session, const char* name,
                                               char* value) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelmesh_zelsurf_get_param(zelsurf_session_t* session, const char* name,
                                                       char* value) ZELMESH_NOEXCEPT;
/* With size 10, a 40-character text comes back as its first 9 characters followed by the zero. */
ZELMESH_API zelmesh_status_t zelsurf_get_param_n(zelsurf_session_t* session, const char* name, char* value,
                                                 size_t size) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelmesh_zelsurf_get_param_n(zelsurf_session_t* session, const char* name,
                                                         char* value, size_t size) ZELMESH_NOEXCEPT;

/* Three names for one compute; after generation it pairs triangles of a face into quadrangles
   while keeping the triangles, builds composite tags, records vertex locations on the CAD and
   scans for crossing triangles. */
ZELMESH_API zelmesh_status_t zelsurf_compute_mesh(zelsurf_session_t* session) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelmesh_zelsurf_compute_mesh(zelsurf_session_t* session) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelmesh_zelsurf_compute(zelsurf_session_t* session) ZELMESH_NOEXCEPT;

/* The output stays owned by the session; 3 when there is none. */
ZELMESH_API zelmesh_status_t zelsurf_get_mesh(zelsurf_session_t* session, zelmesh_mesh_t** mesh) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelmesh_zelsurf_get_mesh(zelsurf_session_t* session,
                                                      zelmesh_mesh_t** mesh) ZELMESH_NOEXCEPT;

/* Vertex locations: vertices and entries numbered from 1. */
ZELMESH_API zelmesh_status_t zelsurf_get_vertex_location_on_face_count(zelsurf_session_t* session, int vertex,
                                                                       int* count) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelmesh_zelsurf_get_vertex_location_on_face_count(zelsurf_session_t* session,
                                                                               int vertex,
                                                                               int* count) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelsurf_get_vertex_location_on_edge_count(zelsurf_session_t* session, int vertex,
                                                                       int* count) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelmesh_zelsurf_get_vertex_location_on_edge_count(zelsurf_session_t* session,
                                                                               int vertex,
                                                                               int* count) ZELMESH_NOEXCEPT;
/* Unlike the face and edge queries, the wire count and wire entry getters exist only under the
   zelsurf_ name. */
ZELMESH_API zelmesh_status_t zelsurf_get_vertex_location_on_wire_count(zelsurf_session_t* session, int vertex,
                                                                       int* count) ZELMESH_NOEXCEPT;
/* Writes the entry's face, its (u, v) and its verified flag; entry counts from 1 up to the face
   count of the vertex. */
ZELMESH_API zelmesh_status_t zelsurf_get_vertex_location_on_face(zelsurf_session_t* session, int vertex, int entry,
                                                                 int* face, double uv[2],
                                                                 int* verified) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelmesh_zelsurf_get_vertex_location_on_face(zelsurf_session_t* session, int vertex,
                                                                         int entry, int* face, double uv[2],
                                                                         int* verified) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelsurf_get_vertex_location_on_edge(zelsurf_session_t* session, int vertex, int entry,
                                                                 int* edge, double* t,
                                                                 int* verified) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelmesh_zelsurf_get_vertex_location_on_edge(zelsurf_session_t* session, int vertex,
                                                                         int entry, int* edge, double* t,
                                                                         int* verified) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelsurf_get_vertex_location_on_wire(zelsurf_session_t* session, int vertex, int entry,
                                                                 int* wire, double* t,
                                                                 int* verified) ZELMESH_NOEXCEPT;

/* Crossing triangles (element ids) and piercing edges (edge ids) of the last compute. */
ZELMESH_API zelmesh_status_t zelsurf_get_intersecting_edge_count(zelsurf_session_t* session,
                                                                 int* count) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelsurf_get_intersecting_edge(zelsurf_session_t* session, int i,
                                                           int* edge) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelsurf_get_intersecting_face_count(zelsurf_session_t* session,
                                                                 int* count) ZELMESH_NOEXCEPT;
ZELMESH_API zelmesh_status_t zelsurf_get_intersecting_face(zelsurf_session_t* session, int i,
                                                           int* face) ZELMESH_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif
