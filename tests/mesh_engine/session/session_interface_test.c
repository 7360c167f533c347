/* The session interface from a C program linking only the engine: contexts, messages,
 * mesh handles, size maps, files and statistics through their exported names, with the
 * statuses and the messages (codes and texts) each call gives. */
#define _DEFAULT_SOURCE
#include "zelmesh.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* Counts failed checks across the whole run; main turns it into the exit status. */
static int failures = 0;

/* The do/while(0) wrapper makes CHECK a single statement, so it works as the unbraced body of the
   for loops in cube(). A failure is printed and counted instead of aborting, so later checks still
   run. */
#define CHECK(cond)                                                        \
    do {                                                                   \
        if (!(cond)) {                                                     \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            ++failures;                                                    \
        }                                                                  \
    } while (0)

#define MAX_MESSAGES 64

/* Message log filled by record(): count may grow past MAX_MESSAGES, but only the first 64 codes
   and texts are kept. */
typedef struct {
    int count;
    int codes[MAX_MESSAGES];
    char texts[MAX_MESSAGES][512];
} Log;

static zelmesh_status_t record(zelmesh_message_t* message, void* user_data)
{
    Log* log = (Log*)user_data;
    int32_t code = 0;
    const char* text = NULL;
    zelmesh_message_get_code(message, &code);
    zelmesh_message_get_description(message, &text);
    /* Only messages that fit are stored, while count still counts every one, so a test that
       compares count sees the true total. */
    if (log->count < MAX_MESSAGES) {
        log->codes[log->count] = code;
        /* strncpy does not terminate a text that fills the buffer, so the last byte is set to the
           terminator by hand. */
        strncpy(log->texts[log->count], text, sizeof log->texts[0] - 1);
        log->texts[log->count][sizeof log->texts[0] - 1] = '\0';
    }
    ++log->count;
    return ZELMESH_STATUS_OK;
}

/* Incremented only by release_counter, so its value is the number of times the context released
   the int attached in contexts_and_messages. */
static int released = 0;
static void release_counter(void* object)
{
    (void)object;
    ++released;
}

/* Builds the unit cube as 8 vertices with tag 0 and 12 outward triangles with tag 1, using the ids
   that add_vertex returns. */
static zelmesh_mesh_t* cube(zelmesh_context_t* context)
{
    static const double p[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                   {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    static const int f[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                                 {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    zelmesh_mesh_t* mesh = NULL;
    int32_t ids[8];
    int i;
    CHECK(zelmesh_mesh_new(context, &mesh) == ZELMESH_STATUS_OK);
    for (i = 0; i < 8; ++i)
        CHECK(zelmesh_mesh_add_vertex(mesh, p[i][0], p[i][1], p[i][2], 0, &ids[i]) == ZELMESH_STATUS_OK);
    for (i = 0; i < 12; ++i) {
        int32_t c[3];
        c[0] = ids[f[i][0]];
        c[1] = ids[f[i][1]];
        c[2] = ids[f[i][2]];
        CHECK(zelmesh_mesh_add_triangle(mesh, c, 1, NULL) == ZELMESH_STATUS_OK);
    }
    return mesh;
}

static void contexts_and_messages(void)
{
    Log log;
    zelmesh_context_t* context = zelmesh_context_new();
    zelmesh_mesh_t* mesh = NULL;
    int32_t index = 0;
    int object = 0;
    memset(&log, 0, sizeof log);
    CHECK(context != NULL);
    CHECK(zelmesh_context_set_message_callback(context, record, &log) == ZELMESH_STATUS_OK);
    /* A null context must be refused with BAD_CALL rather than accepted. */
    CHECK(zelmesh_context_set_message_callback(NULL, record, &log) == ZELMESH_STATUS_BAD_CALL);
    CHECK(zelmesh_mesh_new(context, &mesh) == ZELMESH_STATUS_OK);
    CHECK(zelmesh_mesh_add_vertex(mesh, 1, 2, 3, 7, &index) == ZELMESH_STATUS_OK);
    /* Adding a vertex produces exactly one message, with code 4 and a text naming the call. */
    CHECK(log.count == 1 && log.codes[0] == 4 && strcmp(log.texts[0], "zelmesh_mesh_add_vertex executed") == 0);
    /* the mesh goes with the context */
    CHECK(zelmesh_context_attach_object(context, mesh, (zelmesh_release_function_t)zelmesh_mesh_delete) ==
          ZELMESH_STATUS_OK);
    /* Deleting the context calls each attached object's release function; the mesh is freed by
       zelmesh_mesh_delete and the int by release_counter. */
    CHECK(zelmesh_context_attach_object(context, &object, release_counter) == ZELMESH_STATUS_OK);
    zelmesh_context_delete(context);
    /* Only release_counter touches released, so 1 shows it ran exactly once. */
    CHECK(released == 1);
}

static void meshes_and_tags(void)
{
    zelmesh_context_t* context = zelmesh_context_new();
    zelmesh_mesh_t* mesh = cube(context);
    zelmesh_mesh_t* copy;
    int32_t count = 0, v[3], tags[8], kind, first, second;
    double xyz[3], area = 0;
    CHECK(zelmesh_mesh_get_vertex_count(mesh) == 8);
    CHECK(mesh_get_triangle_count(mesh, &count) == ZELMESH_STATUS_OK && count == 12);
    /* Indices are 1-based: triangle 1 is face {0,2,1}, which becomes vertex ids 1,3,2 when ids[i]
       is i+1. */
    CHECK(mesh_get_triangle_vertices(mesh, 1, v) == ZELMESH_STATUS_OK && v[0] == 1 && v[1] == 3 && v[2] == 2);
    /* The cube has 12 triangles, so index 13 is one past the end and must be refused. */
    CHECK(mesh_get_triangle_vertices(mesh, 13, v) == ZELMESH_STATUS_BAD_CALL);
    /* Vertex 7 is p[6] = (1,1,1). */
    CHECK(mesh_get_vertex_coordinates(mesh, 7, xyz) == ZELMESH_STATUS_OK && xyz[0] == 1 && xyz[2] == 1);
    /* 12 cube edges plus 6 face diagonals make 18; Euler's formula checks it: 8 - 18 + 12 = 2. */
    CHECK(mesh_get_edge_count(mesh, &count) == ZELMESH_STATUS_OK && count == 18);
    /* Each triangle is half of a unit square, so its area is 0.5. */
    CHECK(zelmesh_mesh_get_triangle_area(mesh, 1, &area) == ZELMESH_STATUS_OK && fabs(area - 0.5) < 1e-12);
    CHECK(mesh_get_composite_tag_list(mesh, &count, tags) == ZELMESH_STATUS_OK && count == 1 && tags[0] == 1);
    CHECK(zelmesh_mesh_get_composite_tag(mesh, 1, &kind, &first, &second) == ZELMESH_STATUS_OK && kind == 2 &&
          first == 1 && second == 1);
    CHECK(zelmesh_mesh_set_composite_tag(mesh, 30, 3, 4, 0) == ZELMESH_STATUS_OK);
    CHECK(mesh_get_composite_tag_definition(mesh, 30, &count, tags) == ZELMESH_STATUS_OK && count == 1 &&
          tags[0] == 4);
    /* (1 << 24) + 9 = 16777225, a vertex count the call is expected to refuse. */
    CHECK(mesh_set_vertex_count(mesh, (1 << 24) + 9) == ZELMESH_STATUS_BAD_CALL);
    copy = mesh_new_in_memory_copy(mesh);
    /* The copy keeps the 12 triangles and has no quadrangles. */
    CHECK(copy != NULL && zelmesh_mesh_get_element_count(copy) == 12);
    CHECK(mesh_get_quadrangle_count(copy) == 0);
    mesh_delete(copy);
    zelmesh_mesh_delete(mesh);
    zelmesh_context_delete(context);
}

static void size_maps(void)
{
    zelmesh_context_t* context = zelmesh_context_new();
    zelmesh_mesh_t* mesh = cube(context);
    zelmesh_sizemap_t* sizemap = zelmesh_sizemap_new(mesh, 4, NULL);
    zelmesh_sizemap_t* back;
    double h;
    CHECK(sizemap != NULL);
    CHECK(zelmesh_sizemap_set_param(sizemap, "H", "0.25") == ZELMESH_STATUS_OK);
    CHECK(zelmesh_sizemap_set_param(sizemap, "hmin", "0.25") == ZELMESH_STATUS_OK);
    CHECK(zelmesh_sizemap_set_param(sizemap, "hmax", "0.25") == ZELMESH_STATUS_OK);
    /* A value of 5e9 is larger than any int32_t, and the call must refuse it, as it must refuse an
       unknown parameter name. */
    CHECK(zelmesh_sizemap_set_param(sizemap, "threads", "5e9") == ZELMESH_STATUS_BAD_CALL);
    CHECK(zelmesh_sizemap_set_param(sizemap, "unknown", "1") == ZELMESH_STATUS_BAD_CALL);
    h = zelmesh_sizemap_evaluate(sizemap, 0.5, 0.5, 0.5);
    /* The lower bound is the size that was set and the upper bound allows 1% above it; the center
       of the cube must fall in that range. */
    CHECK(h >= 0.25 && h <= 0.2525);
    CHECK(zelmesh_sizemap_write_sol(sizemap, "c_sizes.sol") == ZELMESH_STATUS_OK);
    /* Reading the .sol file back must give the same size at the same point, within the same range. */
    back = zelmesh_sizemap_new_read_sol(mesh, "c_sizes.sol");
    CHECK(back != NULL);
    if (back) {
        h = zelmesh_sizemap_evaluate(back, 0.5, 0.5, 0.5);
        CHECK(h >= 0.25 && h <= 0.2525);
    }
    CHECK(zelmesh_sizemap_write_vtk(sizemap, "c_sizes.vtk", 4, NULL) == ZELMESH_STATUS_OK);
    CHECK(zelmesh_sizemap_delete(back) == ZELMESH_STATUS_OK);
    CHECK(sizemap_delete(sizemap) == ZELMESH_STATUS_OK);
    zelmesh_mesh_delete(mesh);
    zelmesh_context_delete(context);
}

static void files_and_statistics(void)
{
    Log log;
    zelmesh_context_t* context = zelmesh_context_new();
    zelmesh_mesh_t* mesh = cube(context);
    zelmesh_mesh_t* back = NULL;
    int32_t count = 0;
    double area = 0;
    memset(&log, 0, sizeof log);
    CHECK(zelmesh_mesh_write_mesh(mesh, "c_cube.ply") == ZELMESH_STATUS_OK);
    CHECK(zelmesh_mesh_write_mesh(mesh, "c_cube.mesh") == ZELMESH_STATUS_OK);
    /* The .obj extension is expected to fail with INTERNAL_FAILURE, while .ply and .mesh succeed. */
    CHECK(zelmesh_mesh_write_mesh(mesh, "c_cube.obj") == ZELMESH_STATUS_INTERNAL_FAILURE);
    /* The callback is registered only after the writes, so the log holds just the messages from
       reading. */
    zelmesh_context_set_message_callback(context, record, &log);
    CHECK(zelmesh_mesh_new_read_mesh(context, "c_cube.ply", &back) == ZELMESH_STATUS_OK);
    /* Reading gives one message per added element: 8 vertices plus 12 triangles make 20, with the
       last triangle at index 19. */
    CHECK(log.count == 20 && log.codes[0] == 4 && strcmp(log.texts[19], "zelmesh_mesh_add_triangle executed") == 0);
    CHECK(zelmesh_mesh_get_statistics(back, &count, NULL, NULL, NULL, &area) == ZELMESH_STATUS_OK);
    /* 8 vertices, and a surface area of 6.0 from six unit faces. */
    CHECK(count == 8 && fabs(area - 6.0) < 1e-12);
    zelmesh_mesh_delete(back);
    back = zelmesh_mesh_new_read_mesh_legacy(context, "c_cube.mesh");
    CHECK(back != NULL);

    /* The count is reset before each statistics call, so texts[0] is the first message of that
       call. */
    log.count = 0;
    CHECK(mesh_compute_statistics(back) == ZELMESH_STATUS_OK);
    /* The first 30 characters are the header line (18) and the vertex line (12); 5 messages with
       code 6 are expected. */
    CHECK(log.count == 5 && log.codes[0] == 6 && strncmp(log.texts[0], "Mesh statistics :\nvertices: 8\n", 30) == 0);
    /* 32 characters cover the title and both bounds; all 12 triangles have area 0.5, so min and
       max match. */
    CHECK(strncmp(log.texts[3], "triangle area\nmin: 0.5\nmax: 0.5\n", 32) == 0);
    log.count = 0;
    CHECK(zelmesh_mesh_compute_statistics_triangle_edge_length(back) == ZELMESH_STATUS_OK);
    /* The shortest edges are the unit cube edges, so the minimum is 1; the diagonals are √2. */
    CHECK(log.count == 1 && strncmp(log.texts[0], "triangle elements edges length\nmin: 1\n", 38) == 0);
    log.count = 0;
    CHECK(zelmesh_mesh_compute_statistics_tetrahedron_aspect_ratio(back) == ZELMESH_STATUS_OK);
    /* The mesh read back holds only triangles, and the test expects this call to produce no
       message. */
    CHECK(log.count == 0);
    zelmesh_mesh_delete(back);
    zelmesh_mesh_delete(mesh);
    zelmesh_context_delete(context);
}


/* Runs each session kind on the same cube surface; the test deletes surface itself at the end,
   after every session is gone. */
static void sessions(void)
{
    Log log;
    zelmesh_context_t* context = zelmesh_context_new();
    zelmesh_mesh_t* surface = cube(context);
    zelmesh_mesh_t* out = NULL;
    zelmesh_tetra_session_t* tetra;
    zelmesh_hexa_session_t* hexa;
    zelmesh_hybrid_session_t* hybrid;
    zelmesh_cleaner_session_t* cleaner;
    zelmesh_adapt_session_t* adapt;
    zelmesh_surfopt_session_t* surfopt;
    zelmesh_sizemap_t* sizemap = NULL;
    zelmesh_status_t status;
    int32_t count = 0, tetrahedra = 0;
    double volume = 0;
    memset(&log, 0, sizeof log);
    zelmesh_context_set_message_callback(context, record, &log);

    tetra = tetra_session_new(context);
    CHECK(tetra_set_param(tetra, "Max Size", "1") == ZELMESH_STATUS_OK);
    CHECK(tetra_set_param(tetra, "h", "0.5") == ZELMESH_STATUS_OK);
    CHECK(tetra_set_param(tetra, "verbose", "11") == ZELMESH_STATUS_BAD_CALL);
    /* Computing before a surface mesh is set must fail with BAD_CALL and leave exactly one message
       with code 3. */
    CHECK(tetra_compute(tetra) == ZELMESH_STATUS_BAD_CALL);
    CHECK(log.count == 1 && log.codes[0] == 3 &&
          strcmp(log.texts[0], "zelmesh_tetra_compute requires input surface mesh in strict mode") == 0);
    CHECK(tetra_set_surface_mesh(tetra, surface) == ZELMESH_STATUS_OK);
    log.count = 0;
    CHECK(zelmesh_tetra_compute(tetra) == ZELMESH_STATUS_OK);
    /* Only the last message is checked, because the number of messages before it is not fixed. */
    CHECK(log.count >= 1 && log.codes[log.count - 1] == 5 &&
          strcmp(log.texts[log.count - 1], "zelmesh_tetra_compute: generation successful") == 0);
    CHECK(tetra_get_mesh(tetra, &out) == ZELMESH_STATUS_OK && out != NULL);
    CHECK(zelmesh_mesh_get_statistics(out, NULL, NULL, &tetrahedra, &volume, NULL) == ZELMESH_STATUS_OK);
    /* The tetrahedra fill the unit cube, so their total volume must be 1 within 1e-6. */
    CHECK(tetrahedra > 0 && fabs(volume - 1.0) < 1e-6);
    CHECK(tetra_get_sizemap(tetra, &sizemap) == ZELMESH_STATUS_OK && sizemap != NULL);
    /* The size map obtained from the session is deleted here, before the session itself. */
    zelmesh_sizemap_delete(sizemap);
    tetra_session_delete(tetra);

    hexa = hexa_session_new(context);
    CHECK(hexa_set_surface_mesh(hexa, surface) == ZELMESH_STATUS_OK);
    log.count = 0;
    /* Hexa computing is refused with one code-3 message, but a mesh can still be fetched
       afterwards. */
    CHECK(hexa_compute_mesh(hexa) == ZELMESH_STATUS_REFUSED);
    CHECK(log.count == 1 && log.codes[0] == 3);
    CHECK(hexa_get_mesh(hexa, &out) == ZELMESH_STATUS_OK && zelmesh_mesh_get_element_count(out) == 1);
    /* The fetched mesh is handed back to the session rather than deleted by the test. */
    hexa_regain_mesh(hexa, out);
    hexa_session_delete(hexa);

    hybrid = hybrid_session_new(context);
    CHECK(hybrid_set_surface_mesh(hybrid, surface) == ZELMESH_STATUS_OK);
    /* The hybrid session is refused as well, yet its output mesh reports 13 elements. */
    CHECK(hybrid_compute_mesh(hybrid) == ZELMESH_STATUS_REFUSED);
    CHECK(hybrid_get_mesh(hybrid, &out) == ZELMESH_STATUS_OK && zelmesh_mesh_get_element_count(out) == 13);
    hybrid_regain_mesh(hybrid, out);
    hybrid_session_delete(hybrid);

    cleaner = cleaner_session_new(context);
    CHECK(cleaner_set_surface_mesh(cleaner, surface) == ZELMESH_STATUS_OK);
    /* The value "modify" for "tags" is expected to be refused. */
    CHECK(cleaner_set_param(cleaner, "tags", "modify") == ZELMESH_STATUS_BAD_CALL);
    /* Every edge of the closed cube borders two triangles, so there are no free edges. */
    CHECK(cleaner_mesh_get_FreeEdge_count(cleaner, &count) == ZELMESH_STATUS_OK && count == 0);
    log.count = 0;
    CHECK(cleaner_fix(cleaner) == ZELMESH_STATUS_OK);
    CHECK(log.count == 1 && log.codes[0] == 3 && strcmp(log.texts[0], "zelmesh_cleaner_fix: repair passes completed") == 0);
    cleaner_session_delete(cleaner);

    adapt = adapt_session_new(context);
    CHECK(adapt_set_surface_mesh(adapt, surface) == ZELMESH_STATUS_OK);
    status = adapt_compute(adapt);
    /* Either outcome is accepted here, but it has to match the status the session reports
       afterwards. */
    CHECK(status == ZELMESH_STATUS_OK || status == ZELMESH_STATUS_INTERNAL_FAILURE);
    CHECK(zelmesh_adapt_get_EXE_status(adapt) == status);
    CHECK(adapt_get_mesh(adapt, &out) == ZELMESH_STATUS_OK);
    adapt_regain_mesh(adapt, out);
    adapt_session_delete(adapt);

    surfopt = zelmesh_surfopt_session_new(context);
    CHECK(zelmesh_surfopt_set_surface_mesh(surfopt, surface) == ZELMESH_STATUS_OK);
    CHECK(zelmesh_surfopt_compute(surfopt) == ZELMESH_STATUS_OK);
    /* Surface optimization keeps the cube at 12 elements. */
    CHECK(zelmesh_surfopt_get_mesh(surfopt, &out) == ZELMESH_STATUS_OK && zelmesh_mesh_get_element_count(out) == 12);
    zelmesh_surfopt_regain_mesh(surfopt, out);
    zelmesh_surfopt_session_delete(surfopt);

    /* Each version part is read through a different session's getter, and the expected values are
       2, 5 and 7. */
    CHECK(zelmesh_hexa_get_version_major() == 2 && cleaner_get_version_minor() == 5 &&
          zelmesh_adapt_get_version_patch() == 7);
    /* The identity string must match the expected text exactly. */
    CHECK(strcmp(zelmesh_hybrid_get_version_ident_string(), "BrelmMesh Zelmesh hybrid compat 2.5-7") == 0);

    zelmesh_mesh_delete(surface);
    zelmesh_context_delete(context);
}

int main(void)
{
    /* The files go to a folder of their own. */
    char folder[] = "/tmp/zelmesh_c_XXXXXX";
    /* Every file name written by the tests, removed before the folder itself is deleted. */
    static const char* const written[] = {"c_sizes.sol", "c_sizes.vtk", "c_cube.ply", "c_cube.mesh"};
    size_t i;
    /* mkdtemp replaces the X's with a unique name; relative file names then land inside that
       folder. Exit code 2 marks a setup failure, kept apart from the 1 used for failed checks. */
    if (!mkdtemp(folder) || chdir(folder) != 0)
        return 2;
    contexts_and_messages();
    meshes_and_tags();
    size_maps();
    files_and_statistics();
    sessions();
    /* rmdir succeeds only on an empty folder, so the files are removed first. */
    for (i = 0; i < sizeof written / sizeof written[0]; ++i)
        remove(written[i]);
    /* The process leaves the folder before trying to remove it. */
    if (chdir("/") == 0)
        rmdir(folder);
    if (failures)
        fprintf(stderr, "%d check(s) failed\n", failures);
    /* 0 means every check passed; 1 means at least one check failed. */
    return failures ? 1 : 0;
}
