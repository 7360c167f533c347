/* Drives the plain-function interface from C: record layout, refusals and zeroed bytes. */
#include "brelmmesh_plain.h"

#include <stdio.h>
#include <string.h>

/* Counts failed checks; main turns any nonzero count into exit status 1. */
static int failures = 0;

/* A failure is logged and counted without stopping, so every later check still runs; the do-while
   wrapper makes the macro a single statement after an unbraced if. */
#define CHECK(cond)                                                                                \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond);               \
            ++failures;                                                                            \
        }                                                                                          \
    } while (0)

/* Every byte after the message's terminating NUL, and both padding words, are zero. */
static int zeroed_apart_from_fields(const brelmmesh_result* r)
{
    const unsigned char* bytes = (const unsigned char*)r;
    size_t i;
    /* This is the index of the message's NUL. For message "ab" at offset 56, end is 58, so bytes
       58 through 1079 must all be zero, the NUL included. */
    size_t end = offsetof(brelmmesh_result, message) + strlen(r->message);
    /* The padding is checked by name because the tail scan only covers bytes after the message. */
    if (r->padding0 != 0 || r->padding1 != 0)
        return 0;
    for (i = end; i < sizeof(*r); ++i)
        if (bytes[i] != 0)
            return 0;
    return 1;
}

/* A refusal must carry status 1, no mesh, the exact message, and zero timing and quality. */
static void expect_refusal(brelmmesh_result r, const char* text)
{
    CHECK(r.status == 1);
    CHECK(r.mesh == NULL);
    CHECK(strcmp(r.message, text) == 0);
    CHECK(r.elapsed_seconds == 0.0);
    CHECK(r.average_quality == 0.0);
    CHECK(zeroed_apart_from_fields(&r));
}

int main(void)
{
    void* faces[3] = {NULL, NULL, NULL};
    brelmmesh_parameters parameters;
    memset(&parameters, 0, sizeof parameters);

    /* Pins the record layout seen from C, so any change in size or in the message's offset fails
       here. */
    CHECK(sizeof(brelmmesh_parameters) == 72);
    CHECK(sizeof(brelmmesh_result) == 1080);
    CHECK(offsetof(brelmmesh_result, message) == 56);

    expect_refusal(brelmmesh_generate_surface_mesh(faces, 0, &parameters),
                   "brelmmesh_generate_surface_mesh: no faces were provided");
    /* A null array with a positive count and null parameters gets the same refusal as a zero
       count. */
    expect_refusal(brelmmesh_generate_surface_mesh(NULL, 3, NULL),
                   "brelmmesh_generate_surface_mesh: no faces were provided");
    faces[0] = &parameters; /* never dereferenced: the second entry is null */
    expect_refusal(brelmmesh_generate_surface_mesh(faces, 3, NULL),
                   "brelmmesh_generate_surface_mesh: a null face adapter was provided");
    expect_refusal(brelmmesh_generate_tetrahedral_mesh(NULL, &parameters),
                   "brelmmesh_generate_tetrahedral_mesh: no solid was provided");
    expect_refusal(brelmmesh_generate_hexahedral_mesh_from_surface(NULL, NULL),
                   "brelmmesh_generate_hexahedral_mesh_from_surface: no surface mesh was provided");
    /* This passes if destroying a null mesh returns without crashing. */
    brelmmesh_destroy_mesh(NULL);

    if (failures == 0)
        printf("plain interface: all checks passed\n");
    return failures == 0 ? 0 : 1;
}
