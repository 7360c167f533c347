/* The surface mesher driven from a C program that links only the shared engine: a CAD unit
   square of four line edges given by callbacks, meshed, read back and checked. */
#include "zelsurf.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

/* Count of failed checks. CHECK only increments it, so every check in main still runs after one
   fails, and main turns a nonzero count into exit status 1. */
static int failures = 0;
/* The do/while(0) wrapper makes the macro a single statement, which the unbraced for loops below
   rely on. */
#define CHECK(condition)                                                             \
    do {                                                                             \
        if (!(condition)) {                                                          \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            ++failures;                                                              \
        }                                                                            \
    } while (0)

/* One straight side in the (u, v) parameter plane, from a at t = 0 to b at t = 1. Each edge gets
   its own segment_t through user_data. */
typedef struct {
    double a[2];
    double b[2];
} segment_t;

/* Surface callback for the plane z = 0: (u, v) maps to (u, v, 0), the first derivatives are the
   unit x and y vectors, and every second derivative is zero. Each output is filled only when its
   pointer is non-null, so callers may ask for any subset. */
static int plane(const double uv[2], double xyz[3], double du[3], double dv[3], double duu[3], double dvv[3],
                 double duv[3], void* user_data)
{
    (void)user_data;
    if (xyz) {
        xyz[0] = uv[0];
        xyz[1] = uv[1];
        xyz[2] = 0.0;
    }
    if (du) {
        du[0] = 1.0;
        du[1] = du[2] = 0.0;
    }
    if (dv) {
        dv[1] = 1.0;
        dv[0] = dv[2] = 0.0;
    }
    if (duu)
        duu[0] = duu[1] = duu[2] = 0.0;
    if (dvv)
        dvv[0] = dvv[1] = dvv[2] = 0.0;
    if (duv)
        duv[0] = duv[1] = duv[2] = 0.0;
    return 0;
}

/* Edge callback that interpolates linearly between the segment ends: the side from (1,0) to (1,1)
   at t = 0.5 gives (1, 0.5). */
static int line(double t, double uv[2], double* extra, void* user_data)
{
    const segment_t* s = (const segment_t*)user_data;
    (void)extra;
    uv[0] = s->a[0] + t * (s->b[0] - s->a[0]);
    uv[1] = s->a[1] + t * (s->b[1] - s->a[1]);
    return 0;
}

/* Tallies kept by on_message over the whole run: all messages, compute successes, progress
   messages and the last progress fraction. */
typedef struct {
    int messages;
    int successes;
    int progress;
    double last_fraction;
} log_t;

/* Code 9001 is counted as progress carrying one real value, and code 6 with the exact success text
   as one finished compute. Every message gets ZELMESH_STATUS_OK back. */
static zelmesh_status_t on_message(zelmesh_message_t* message, void* user_data)
{
    log_t* log = (log_t*)user_data;
    int32_t code = 0;
    const char* text = NULL;
    zelmesh_message_get_code(message, &code);
    zelmesh_message_get_description(message, &text);
    ++log->messages;
    if (code == 9001) {
        /* Stays -1 unless the message carries exactly one real value, which then fails the check
           below, since last_fraction starts at 0. */
        double fraction = -1.0;
        int32_t count = 0;
        zelmesh_message_get_real_data_count(message, &count);
        if (count == 1)
            zelmesh_message_get_real_data(message, 1, 1, &fraction);
        /* Fractions must not fall, except that a 0 is always accepted. */
        CHECK(fraction == 0.0 || fraction >= log->last_fraction); /* each compute starts at 0 */
        log->last_fraction = fraction;
        ++log->progress;
    }
    /* text is tested for null before strcmp. */
    if (code == 6 && text && strcmp(text, "zelmesh_zelsurf_compute success") == 0)
        ++log->successes;
    return ZELMESH_STATUS_OK;
}

/* A discrete surface of tag 1 from points and triangles (0-based corners). */
static zelmesh_mesh_t* discrete(zelmesh_context_t* context, const double (*points)[3], int point_count,
                                const int (*triangles)[3], int triangle_count)
{
    /* ids maps the 0-based corner numbers to the identifiers the mesh returns. It has 16 entries,
       so point_count must not exceed 16. */
    zelmesh_mesh_t* mesh = NULL;
    int32_t ids[16];
    CHECK(zelmesh_mesh_new(context, &mesh) == 0);
    for (int i = 0; i < point_count; ++i)
        CHECK(zelmesh_mesh_add_vertex(mesh, points[i][0], points[i][1], points[i][2], 0, &ids[i]) == 0);
    for (int t = 0; t < triangle_count; ++t) {
        const int32_t v[3] = {ids[triangles[t][0]], ids[triangles[t][1]], ids[triangles[t][2]]};
        int32_t index = 0;
        /* Every triangle gets tag 1, the surface tag. */
        CHECK(zelmesh_mesh_add_triangle(mesh, v, 1, &index) == 0);
    }
    return mesh;
}

/* Sums half the cross-product length of two edges over triangles 1 to count, which works in any
   plane and for either winding. */
static double total_area(zelmesh_mesh_t* mesh)
{
    int32_t triangles = 0;
    double area = 0.0;
    CHECK(zelmesh_mesh_get_triangle_count(mesh, &triangles) == 0);
    for (int32_t t = 1; t <= triangles; ++t) {
        int32_t v[3];
        double p[3][3];
        CHECK(zelmesh_mesh_get_triangle_vertices(mesh, t, v) == 0);
        for (int k = 0; k < 3; ++k)
            CHECK(zelmesh_mesh_get_vertex_coordinates(mesh, v[k], p[k]) == 0);
        const double a[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
        const double b[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
        /* For (0,0,0), (1,0,0), (0,1,0): a = (1,0,0), b = (0,1,0) and c = (0,0,1), giving area
           0.5. */
        const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
        area += 0.5 * sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    }
    return area;
}

static void discrete_inputs(zelmesh_context_t* context)
{
    /* A unit square of two triangles, remeshed to a size of 0.2. */
    const double square[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const int halves[2][3] = {{0, 1, 2}, {0, 2, 3}};
    /* The session is deleted before the input mesh it was given. */
    zelmesh_mesh_t* input = discrete(context, square, 4, halves, 2);
    zelsurf_session_t* session = zelsurf_session_new(context);
    CHECK(zelsurf_set_surface_mesh(session, input) == 0);
    /* Parameters are passed as text. */
    CHECK(zelsurf_set_param(session, "h", "0.2") == 0);
    CHECK(zelsurf_compute_mesh(session) == 0);
    zelmesh_mesh_t* output = NULL;
    CHECK(zelsurf_get_mesh(session, &output) == 0);
    int32_t triangles = 0;
    /* More than the 2 input triangles shows the square was refined, and an area of 1 within 1e-9
       shows it still covers the square exactly. */
    CHECK(zelmesh_mesh_get_triangle_count(output, &triangles) == 0 && triangles > 2);
    CHECK(fabs(total_area(output) - 1.0) < 1e-9);
    zelsurf_session_delete(session);
    zelmesh_mesh_delete(input);

    /* Two triangles that cross: kept as given (no size asked) and reported. */
    const double pair[6][3] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0.5, 0.5, -1}, {0.5, 0.5, 1}, {3, 3, 0.5}};
    const int crossing[2][3] = {{0, 1, 2}, {3, 4, 5}};
    input = discrete(context, pair, 6, crossing, 2);
    session = zelsurf_session_new(context);
    /* Set through zelsurf_set_mesh and with no size parameter, unlike the first session. */
    CHECK(zelsurf_set_mesh(session, input) == 0);
    CHECK(zelsurf_compute_mesh(session) == 0);
    int count = 0;
    /* Both faces of the crossing pair are reported. */
    CHECK(zelsurf_get_intersecting_face_count(session, &count) == 0 && count == 2);
    int face = 0;
    /* Indices start at 1. Index 1 answers 0 with a face of 0 or more, while index 0 is expected to
       answer 1 with face 0. */
    CHECK(zelsurf_get_intersecting_face(session, 1, &face) == 0 && face >= 0);
    CHECK(zelsurf_get_intersecting_face(session, 0, &face) == 1 && face == 0);
    zelsurf_session_delete(session);
    zelmesh_mesh_delete(input);
}

int main(void)
{
    /* Four sides chained end to start, round the unit square through (0,0), (1,0), (1,1) and
       (0,1). */
    segment_t sides[4] = {{{0, 0}, {1, 0}}, {{1, 0}, {1, 1}}, {{1, 1}, {0, 1}}, {{0, 1}, {0, 0}}};
    log_t log = {0, 0, 0, 0.0};
    zelmesh_context_t* context = zelmesh_context_new();
    /* Registered before any session exists, so every message from the computes reaches log. */
    zelmesh_context_set_message_callback(context, on_message, &log);

    cad_t* cad = cad_new(context);
    /* plane ignores its user data, so NULL is passed. */
    cad_face_t* face = cad_face_new(cad, 1, plane, NULL);
    CHECK(face != NULL);
    for (int i = 0; i < 4; ++i)
        CHECK(cad_edge_new(face, i + 1, 0.0, 1.0, line, &sides[i]) != NULL);
    int one[1] = {1};
    /* Lists face 1 against face 1, with no transformation function. */
    CHECK(zelmesh_cad_add_face_multiple_periodicity_with_transformation_function(cad, one, 1, one, 1, NULL, NULL) == 0);

    /* The zelmesh_zelsurf_* and zelsurf_* calls below act on this same session. */
    zelsurf_session_t* session = zelmesh_zelsurf_session_new(context);
    CHECK(session != NULL);
    CHECK(zelmesh_zelsurf_set_cad(session, cad) == 0);
    CHECK(zelmesh_zelsurf_set_param(session, "global_physical_size", "0.2") == 0);
    char value[318];
    /* Read as "h", the size comes back reformatted with six decimals. Read under the name in other
       letter case, it comes back as the text that was set. */
    CHECK(zelsurf_get_param(session, "h", value) == 0 && strcmp(value, "0.200000") == 0);
    CHECK(zelsurf_get_param(session, "Global_Physical_Size", value) == 0 && strcmp(value, "0.2") == 0);
    CHECK(zelmesh_zelsurf_compute(session) == 0);
    /* One compute gives exactly one success message and nine progress messages, ending at fraction
       1.0. */
    CHECK(log.successes == 1);
    CHECK(log.progress == 9);
    CHECK(log.last_fraction == 1.0);

    zelmesh_mesh_t* mesh = NULL;
    CHECK(zelmesh_zelsurf_get_mesh(session, &mesh) == 0 && mesh != NULL);
    int32_t triangles = 0;
    CHECK(zelmesh_mesh_get_triangle_count(mesh, &triangles) == 0 && triangles > 2);
    double area = 0.0;
    for (int32_t t = 1; t <= triangles; ++t) {
        int32_t v[3];
        double p[3][3];
        CHECK(zelmesh_mesh_get_triangle_vertices(mesh, t, v) == 0);
        for (int k = 0; k < 3; ++k)
            CHECK(zelmesh_mesh_get_vertex_coordinates(mesh, v[k], p[k]) == 0);
        /* Only x and y enter the area, with an absolute value for either winding. That suffices
           because plane puts every point at z = 0. */
        area += 0.5 * fabs((p[1][0] - p[0][0]) * (p[2][1] - p[0][1]) - (p[2][0] - p[0][0]) * (p[1][1] - p[0][1]));
    }
    CHECK(fabs(area - 1.0) < 1e-9);
    int count = -1;
    /* At least one vertex is expected on face 1, and the CAD input yields no intersecting faces. */
    CHECK(zelsurf_get_vertex_location_on_face_count(session, 1, &count) == 0 && count >= 1);
    CHECK(zelsurf_get_intersecting_face_count(session, &count) == 0 && count == 0);

    /* The session goes before the CAD, and the context outlives both because discrete_inputs
       reuses it. */
    zelmesh_zelsurf_session_delete(session);
    cad_delete(cad);
    discrete_inputs(context);
    zelmesh_context_delete(context);
    if (failures)
        fprintf(stderr, "%d check(s) failed\n", failures);
    return failures ? 1 : 0;
}
