// Session interface: Medit and PLY files, the debug dump, and statistics messages.
#include "ZelmeshTestSupport.h"

#include "OvraTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace test_ZelmeshFiles_cpp {

using namespace zelmesh_test;

namespace {

// Uses lstat, so a link counts as existing even when its target is missing, and the link itself is
// never followed.
bool exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Writes the text to in.ply in the working folder and reads it back with the generic reader. The
// ".ply" ending is what routes it to the PLY parser, as the failing ".vtk", ".gz" and no-extension
// cases further down show.
zelmesh_status_t readPly(zelmesh_context_t* context, const std::string& text, zelmesh_mesh_t** mesh)
{
    EXPECT_TRUE(ovra_test::WriteFile("in.ply", text));
    return zelmesh_mesh_new_read_mesh(context, "in.ply", mesh);
}

// Declares four vertices with float coordinates and one face whose corner list has a uchar count
// and int indices.
const char* const kHeader = "ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\nproperty float y\n"
                            "property float z\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n";

} // namespace

// Each case parses a small PLY text. A four-corner face yields one triangle, and a two-corner face
// is dropped. Indices are 0-based, so 4 is out of range with four vertices. Lines ending in CRLF
// are accepted, and coordinates that cannot be read become 0. A declared count larger than the
// lines present fails instead of reading on.
TEST(ZelmeshFiles, PlyReaderCases)
{
    struct Case {
        const char* name;
        std::string text;
        zelmesh_status_t status;
        int vertices;
        int triangles;
    };
    const std::string body = "0 0 0\n1 0 0\n0 1 0\n0 0 1\n";
    const Case cases[] = {
        {"quad face gives its first triangle", std::string(kHeader) + body + "4 0 1 2 3\n", ZELMESH_STATUS_OK, 4, 1},
        {"two-corner face is skipped", std::string(kHeader) + body + "2 0 1\n", ZELMESH_STATUS_OK, 4, 0},
        {"index equal to the count", std::string(kHeader) + body + "3 0 1 4\n", ZELMESH_STATUS_INTERNAL_FAILURE, 0, 0},
        {"negative index", std::string(kHeader) + body + "3 0 -1 2\n", ZELMESH_STATUS_INTERNAL_FAILURE, 0, 0},
        {"missing face line", std::string(kHeader) + body, ZELMESH_STATUS_INTERNAL_FAILURE, 0, 0},
        {"missing vertex line", std::string(kHeader) + "0 0 0\n", ZELMESH_STATUS_INTERNAL_FAILURE, 0, 0},
        {"no end of header", "ply\nformat ascii 1.0\nelement vertex 1\n", ZELMESH_STATUS_INTERNAL_FAILURE, 0, 0},
        {"empty file", "", ZELMESH_STATUS_INTERNAL_FAILURE, 0, 0},
        {"negative count", "ply\nelement vertex -1\nend_header\n", ZELMESH_STATUS_INTERNAL_FAILURE, 0, 0},
        {"huge declared count, few lines", "ply\nelement vertex 2147483647\nend_header\n0 0 0\n",
         ZELMESH_STATUS_INTERNAL_FAILURE, 0, 0},
        {"no face element", "ply\r\nelement vertex 2\r\nend_header\r\n1 2 3\r\n4 5 6\r\n", ZELMESH_STATUS_OK, 2, 0},
        {"unreadable coordinates count as 0", "ply\nelement vertex 1\nend_header\nx 2\n", ZELMESH_STATUS_OK, 1, 0},
    };
    for (const Case& c : cases) {
        RecordingContext context;
        zelmesh_mesh_t* mesh = nullptr;
        EXPECT_EQ(readPly(context.get(), c.text, &mesh), c.status) << c.name;
        // On any failure the output stays null, so no partly built mesh is handed back.
        if (c.status != ZELMESH_STATUS_OK) {
            EXPECT_EQ(mesh, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(mesh, nullptr) << c.name;
        int32_t count = 0;
        EXPECT_EQ(zelmesh_mesh_get_vertex_count(mesh), c.vertices) << c.name;
        zelmesh_mesh_get_triangle_count(mesh, &count);
        EXPECT_EQ(count, c.triangles) << c.name;
        // The context receives one code-4 message for each vertex and each triangle created; the
        // quad case gives 4 + 1 = 5.
        EXPECT_EQ(context.texts(4).size(), static_cast<size_t>(c.vertices + c.triangles)) << c.name;
        zelmesh_mesh_delete(mesh);
    }
}

// The cube has side 0.1. The extension match ignores case, since "cube.PLY" is written and read.
// Coordinates are printed as doubles with enough digits, for example 0.10000000000000001, that
// reading them back gives the same value. Ids read back are 1-based, so the first triangle is 1,
// 3, 2.
TEST(ZelmeshFiles, PlyRoundTripAndExtensions)
{
    RecordingContext context;
    MeshPtr cube = cubeSurface(context.get(), 0.1);
    ASSERT_EQ(zelmesh_mesh_write_mesh(cube.get(), "cube.PLY"), ZELMESH_STATUS_OK);
    const std::string text = ovra_test::ReadFile("cube.PLY");
    EXPECT_EQ(text.rfind("ply\nformat ascii 1.0\ncomment Brelm MeshEngine export\nelement vertex 8\n"
                         "property double x\nproperty double y\nproperty double z\nelement face 12\n"
                         "property list uchar int vertex_indices\nend_header\n0 0 0\n0.10000000000000001 0 0\n",
                         0),
              0u)
        << text;
    zelmesh_mesh_t* back = nullptr;
    ASSERT_EQ(zelmesh_mesh_new_read_mesh(context.get(), "cube.PLY", &back), ZELMESH_STATUS_OK);
    MeshPtr owned(back);
    int32_t count = 0;
    zelmesh_mesh_get_triangle_count(back, &count);
    EXPECT_EQ(count, 12);
    int32_t corners[3];
    ASSERT_EQ(zelmesh_mesh_get_triangle_vertices(back, 1, corners), ZELMESH_STATUS_OK);
    EXPECT_EQ(std::vector<int32_t>(corners, corners + 3), (std::vector<int32_t>{1, 3, 2}));

    // An unsupported extension fails without creating the file.
    EXPECT_EQ(zelmesh_mesh_write_mesh(cube.get(), "cube.vtk"), ZELMESH_STATUS_INTERNAL_FAILURE);
    EXPECT_FALSE(exists("cube.vtk"));
    EXPECT_EQ(zelmesh_mesh_write_mesh(cube.get(), "missing/cube.ply"), ZELMESH_STATUS_INTERNAL_FAILURE);
    zelmesh_mesh_t* none = nullptr;
    ASSERT_TRUE(ovra_test::WriteFile("cube.mesh.gz", "x"));
    ASSERT_TRUE(ovra_test::WriteFile("noextension", "x"));
    EXPECT_EQ(zelmesh_mesh_new_read_mesh(context.get(), "cube.mesh.gz", &none), ZELMESH_STATUS_INTERNAL_FAILURE);
    EXPECT_EQ(zelmesh_mesh_new_read_mesh(context.get(), "noextension", &none), ZELMESH_STATUS_INTERNAL_FAILURE);
    // A null context is a BAD_CALL, and the legacy reader reports a failure by returning null.
    EXPECT_EQ(zelmesh_mesh_new_read_mesh(nullptr, "cube.ply", &none), ZELMESH_STATUS_BAD_CALL);
    EXPECT_EQ(zelmesh_mesh_new_read_mesh_legacy(context.get(), "noextension"), nullptr);
    EXPECT_EQ(none, nullptr);
}

TEST(ZelmeshFiles, MeditRoundTripKeepsTheVersion)
{
    RecordingContext context;
    MeshPtr cube = cubeSurface(context.get());
    // The version is set on the handle so the check after reading shows that the Medit writer and
    // reader carry it through.
    cube->fileVersion = 2;
    ASSERT_EQ(mesh_write_mesh(cube.get(), "cube.Mesh"), ZELMESH_STATUS_OK);
    zelmesh_mesh_t* back = zelmesh_mesh_new_read_mesh_legacy(context.get(), "cube.Mesh");
    ASSERT_NE(back, nullptr);
    MeshPtr owned(back);
    EXPECT_EQ(back->fileVersion, 2);
    int32_t count = 0;
    zelmesh_mesh_get_triangle_count(back, &count);
    EXPECT_EQ(count, 12);
    // The file declares 5 vertices but gives no coordinate lines, so the read fails and the output
    // stays null.
    ASSERT_TRUE(ovra_test::WriteFile("bad.mesh", "MeshVersionFormatted 2\nDimension 3\nVertices\n5\n"));
    zelmesh_mesh_t* none = nullptr;
    EXPECT_EQ(zelmesh_mesh_new_read_mesh(context.get(), "bad.mesh", &none), ZELMESH_STATUS_INTERNAL_FAILURE);
    EXPECT_EQ(none, nullptr);
}

TEST(ZelmeshFiles, DumpWritesNumberedFilesAndNeverFollowsALink)
{
    RecordingContext context;
    MeshPtr cube = cubeSurface(context.get());
    // With BRELM_MESH_DUMP_DIR unset, a dump writes nothing.
    brelm::dumpMeshToPly(cube.get(), "tetra"); // no folder set: nothing
    ASSERT_EQ(::mkdir("dumps", 0700), 0);
    ::setenv("BRELM_MESH_DUMP_DIR", "dumps", 1);
    // Each dump under one name takes the next sequence number, so these two calls give tetra_1.ply
    // and tetra_2.ply.
    brelm::dumpMeshToPly(cube.get(), "tetra");
    brelm::dumpMeshToPly(cube.get(), "tetra");
    const std::string first = ovra_test::ReadFile("dumps/tetra_1.ply");
    EXPECT_EQ(first.rfind("ply\nformat ascii 1.0\ncomment Brelm_MeshEngine dump: tetra seq=1\n"
                          "comment vertices=8 elements=12\nelement vertex 8\n",
                          0),
              0u)
        << first;
    EXPECT_TRUE(exists("dumps/tetra_2.ply"));
    struct stat st;
    ASSERT_EQ(::stat("dumps/tetra_1.ply", &st), 0);
    // Dump files are created with permissions 0600.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A link planted at the next name is not followed; its target stays untouched.
    ASSERT_TRUE(ovra_test::WriteFile("victim.txt", "keep"));
    // The link's target is resolved from inside dumps, so "../victim.txt" points at the victim.txt
    // written just above.
    ASSERT_EQ(::symlink("../victim.txt", "dumps/tetra_3.ply"), 0);
    brelm::dumpMeshToPly(cube.get(), "tetra");
    EXPECT_EQ(ovra_test::ReadFile("victim.txt"), "keep");

    // The folder is never created.
    ::setenv("BRELM_MESH_DUMP_DIR", "absent", 1);
    // A folder that does not exist makes the dump do nothing.
    brelm::dumpMeshToPly(cube.get(), "tetra");
    EXPECT_FALSE(exists("absent"));
    ::unsetenv("BRELM_MESH_DUMP_DIR");
}

// The cube has side 2: six faces of 2 × 2 give a total area of 24. It has no tetrahedra, so the
// count and volume are both 0. A null mesh is rejected even with every output null.
TEST(ZelmeshStatistics, CountsAndTotals)
{
    RecordingContext context;
    MeshPtr cube = cubeSurface(context.get(), 2.0);
    int32_t vertices = 0, triangles = 0, tetrahedra = -1;
    double volume = -1, area = 0;
    ASSERT_EQ(zelmesh_mesh_get_statistics(cube.get(), &vertices, &triangles, &tetrahedra, &volume, &area),
              ZELMESH_STATUS_OK);
    EXPECT_EQ(vertices, 8);
    EXPECT_EQ(triangles, 12);
    EXPECT_EQ(tetrahedra, 0);
    EXPECT_EQ(volume, 0.0);
    EXPECT_DOUBLE_EQ(area, 24.0);
    EXPECT_EQ(zelmesh_mesh_get_statistics(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              ZELMESH_STATUS_BAD_CALL);
}

// An equilateral triangle of side 1 has area √3 / 4 ≈ 0.433012701892 (printed with 12 digits),
// three edges, aspect ratio 1 and every angle 60. The run sends five code-6 texts. The angle
// section names the triangle id and v[0] as the node with the minimum angle, since all three
// angles tie.
TEST(ZelmeshStatistics, EquilateralTriangleSections)
{
    RecordingContext context;
    MeshPtr mesh = newMesh(context.get());
    const auto v = addVertices(mesh.get(), {{{0, 0, 0}}, {{1, 0, 0}}, {{0.5, std::sqrt(3.0) / 2, 0}}});
    const int32_t corners[3] = {v[0], v[1], v[2]};
    int32_t id = 0;
    zelmesh_mesh_add_triangle(mesh.get(), corners, 1, &id);
    context.messages().clear();
    ASSERT_EQ(mesh_compute_statistics(mesh.get()), ZELMESH_STATUS_OK);
    const auto texts = context.texts(6);
    ASSERT_EQ(texts.size(), 5u); // header and the four triangle sections
    EXPECT_EQ(texts[0], "Mesh statistics :\nvertices: 3\nedges: 3\ntriangles: 1\ntetrahedra: 0\n"
                        "total surface area: 0.433012701892\ntotal tetrahedron volume: 0\n");
    const std::string ids = std::to_string(id);
    EXPECT_EQ(texts[1].substr(0, texts[1].find("min for")),
              "triangle aspect ratio\nmin: 1\nmax: 1\naverage: 1\nvariance: 0\n");
    EXPECT_NE(texts[2].find("min: 60\nmax: 60\n"), std::string::npos) << texts[2];
    EXPECT_NE(texts[2].find("min for " + ids + ": " + std::to_string(v[0]) + "\n"), std::string::npos) << texts[2];
}

TEST(ZelmeshStatistics, RegularTetrahedronAndFilteredRuns)
{
    RecordingContext context;
    MeshPtr mesh = newMesh(context.get());
    const auto v = addVertices(mesh.get(), {{{1, 1, 1}}, {{1, -1, -1}}, {{-1, 1, -1}}, {{-1, -1, 1}}});
    const int32_t corners[4] = {v[0], v[1], v[2], v[3]};
    zelmesh_mesh_add_tetra(mesh.get(), corners, 1, nullptr);
    context.messages().clear();
    ASSERT_EQ(zelmesh_mesh_compute_statistics_tetrahedron_angles(mesh.get()), ZELMESH_STATUS_OK);
    auto texts = context.texts(6);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rfind("tetrahedron diedral angles\nmin: 70.5287793655\nmax: 70.5287793655\n", 0), 0u)
        << texts[0];

    context.messages().clear();
    ASSERT_EQ(zelmesh_mesh_compute_statistics_tetrahedron_volume(mesh.get()), ZELMESH_STATUS_OK);
    texts = context.texts(6);
    ASSERT_EQ(texts.size(), 2u); // the header names "total tetrahedron volume: " too
    EXPECT_EQ(texts[1].rfind("tetrahedron volume\n", 0), 0u);

    context.messages().clear();
    ASSERT_EQ(zelmesh_mesh_compute_statistics_element_count(mesh.get()), ZELMESH_STATUS_OK);
    ASSERT_EQ(context.texts(6).size(), 1u);

    // The caller's callback is back in place afterwards.
    zelmesh_message_callback_t callback = nullptr;
    void* user = nullptr;
    zelmesh_context_get_message_callback(context.get(), &callback, &user);
    // RecordingContext registers itself as the callback's user data, so finding &context here
    // shows the filtered runs restored the caller's callback.
    EXPECT_EQ(user, &context);
    EXPECT_EQ(zelmesh_mesh_compute_statistics_triangle_area(nullptr), ZELMESH_STATUS_BAD_CALL);
}

// The callback counts its calls and always throws. The element-count run catches this and returns
// INTERNAL_FAILURE after exactly one call. The caller's user pointer is restored even on that
// path.
TEST(ZelmeshStatistics, FilteredRunRestoresTheCallbackWhenItThrows)
{
    zelmesh_context_t* context = zelmesh_context_new();
    int calls = 0;
    zelmesh_context_set_message_callback(
        context,
        [](zelmesh_message_t*, void* user) -> zelmesh_status_t {
            ++*static_cast<int*>(user);
            throw std::runtime_error("callback failed");
        },
        &calls);
    MeshPtr mesh = newMesh(context);
    mesh->mesh->addNode(new BrelmMeshNode(0, 0, 0));
    EXPECT_EQ(zelmesh_mesh_compute_statistics_element_count(mesh.get()), ZELMESH_STATUS_INTERNAL_FAILURE);
    EXPECT_EQ(calls, 1);
    void* user = nullptr;
    zelmesh_context_get_message_callback(context, nullptr, &user);
    EXPECT_EQ(user, &calls);
    // The mesh was made from this context, so it is freed before the context is deleted.
    mesh.reset();
    zelmesh_context_delete(context);
}

} // namespace test_ZelmeshFiles_cpp
