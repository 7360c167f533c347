// Session interface: size maps (parameters by name, evaluation, solution files, VTK).
#include "ZelmeshTestSupport.h"

#include "OvraTestSupport.h"

#include <fstream>
#include <sys/stat.h>

namespace test_ZelmeshSizeMap_cpp {

using namespace zelmesh_test;

namespace {

// Lets unique_ptr free each size map through zelmesh_sizemap_delete, so a map is released even
// when an ASSERT ends the test early.
struct SizeMapDeleter {
    void operator()(zelmesh_sizemap_t* s) const { zelmesh_sizemap_delete(s); }
};
using SizeMapPtr = std::unique_ptr<zelmesh_sizemap_t, SizeMapDeleter>;

// True when stat finds the path; used below to check that a refused write left no file behind.
bool exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

} // namespace

TEST(ZelmeshSizeMap, ParametersByNameWithAliasesAndRefusals)
{
    struct Case {
        const char* name;
        const char* value;
        zelmesh_status_t status;
        double BrelmMeshParameters::*member; // null: checked by what
        double expected;
    };
    // Upper-case names and aliases are accepted: MIN_SIZE and hmin both reach minElementSize, and
    // H and global_size both reach elementSize. A leading blank in the value is accepted (" 0.3"),
    // but trailing text ("2.5x", "2.5 ") or a blank before the name is refused. Refused rows
    // compare elementSize with 1.0, its value on a new map, to show that nothing was written. A
    // negative maximum (-4) is stored as given.
    const Case cases[] = {
        {"hmin", "0.2", ZELMESH_STATUS_OK, &BrelmMeshParameters::minElementSize, 0.2},
        {"MIN_SIZE", " 0.3", ZELMESH_STATUS_OK, &BrelmMeshParameters::minElementSize, 0.3},
        {"hmax", "5", ZELMESH_STATUS_OK, &BrelmMeshParameters::maxElementSize, 5},
        {"max_size", "-4", ZELMESH_STATUS_OK, &BrelmMeshParameters::maxElementSize, -4},
        {"H", "2", ZELMESH_STATUS_OK, &BrelmMeshParameters::elementSize, 2},
        {"global_size", "2.5x", ZELMESH_STATUS_BAD_CALL, &BrelmMeshParameters::elementSize, 1.0},
        {"global_size", "2.5 ", ZELMESH_STATUS_BAD_CALL, &BrelmMeshParameters::elementSize, 1.0},
        {" h", "2", ZELMESH_STATUS_BAD_CALL, &BrelmMeshParameters::elementSize, 1.0},
        {"gradation", "1.5", ZELMESH_STATUS_OK, &BrelmMeshParameters::growthRate, 1.5},
        {"curvature_influence", "0.2", ZELMESH_STATUS_OK, &BrelmMeshParameters::curvatureInfluence, 0.2},
        {"curvature_min_size", "0.01", ZELMESH_STATUS_OK, &BrelmMeshParameters::curvatureMinSize, 0.01},
        {"curvature_max_size", "3", ZELMESH_STATUS_OK, &BrelmMeshParameters::curvatureMaxSize, 3},
        {"gradation_max", "4", ZELMESH_STATUS_OK, &BrelmMeshParameters::gradientScale, 4},
        {"no_such_key", "1", ZELMESH_STATUS_BAD_CALL, &BrelmMeshParameters::elementSize, 1.0},
    };
    for (const Case& c : cases) {
        // A new map per row, so a refused row is compared with the defaults rather than with the
        // previous row's value.
        SizeMapPtr sizemap(zelmesh_sizemap_new(nullptr, 4, nullptr));
        EXPECT_EQ(zelmesh_sizemap_set_param(sizemap.get(), c.name, c.value), c.status) << c.name << "=" << c.value;
        EXPECT_EQ(sizemap->parameters.*c.member, c.expected) << c.name << "=" << c.value;
    }
}

// Booleans accept words such as YES and on, while a value like 2 is refused and leaves the flag as
// it was. The thread count is truncated (3.9 gives 3); 3 turns parallel mode on and 1 turns it
// off.
TEST(ZelmeshSizeMap, BooleanAndThreadKeys)
{
    SizeMapPtr sizemap(zelmesh_sizemap_new(nullptr, 4, nullptr));
    zelmesh_sizemap_t* s = sizemap.get();
    EXPECT_EQ(zelmesh_sizemap_set_param(s, "Curvature", "YES"), ZELMESH_STATUS_OK);
    EXPECT_TRUE(s->parameters.enableCurvatureAdaptation);
    EXPECT_EQ(zelmesh_sizemap_set_param(s, "curvature_adaptivity", "2"), ZELMESH_STATUS_BAD_CALL);
    EXPECT_TRUE(s->parameters.enableCurvatureAdaptation);
    EXPECT_EQ(zelmesh_sizemap_set_param(s, "volume_proximity", "on"), ZELMESH_STATUS_OK);
    EXPECT_TRUE(s->parameters.enableGradientAdaptation);
    EXPECT_EQ(zelmesh_sizemap_set_param(s, "threads", "3.9"), ZELMESH_STATUS_OK);
    EXPECT_EQ(s->parameters.numThreads, 3);
    EXPECT_TRUE(s->parameters.enableParallel);
    EXPECT_EQ(zelmesh_sizemap_set_param(s, "threads", "1"), ZELMESH_STATUS_OK);
    EXPECT_FALSE(s->parameters.enableParallel);
    // Outside the 32-bit range: refused, nothing changes.
    for (const char* big : {"3e9", "-2147483649", "1e300"}) {
        EXPECT_EQ(zelmesh_sizemap_set_param(s, "threads", big), ZELMESH_STATUS_BAD_CALL) << big;
        // numThreads still holds 1 from the earlier accepted call.
        EXPECT_EQ(s->parameters.numThreads, 1);
    }
    // The key tensor_m21 is stored in m12 and switches the map to anisotropic; switching
    // anisotropy off afterwards keeps the stored component.
    EXPECT_EQ(zelmesh_sizemap_set_param(s, "tensor_m21", "0.5"), ZELMESH_STATUS_OK);
    EXPECT_EQ(s->m12, 0.5);
    EXPECT_TRUE(s->anisotropic);
    EXPECT_EQ(zelmesh_sizemap_set_param(s, "anisotropy", "false"), ZELMESH_STATUS_OK);
    EXPECT_FALSE(s->anisotropic);
    EXPECT_EQ(s->m12, 0.5);
    // A null map or a null name is refused, and evaluating a null map yields 0.
    EXPECT_EQ(zelmesh_sizemap_set_param(nullptr, "h", "1"), ZELMESH_STATUS_BAD_CALL);
    EXPECT_EQ(zelmesh_sizemap_set_param(s, nullptr, "1"), ZELMESH_STATUS_BAD_CALL);
    EXPECT_EQ(zelmesh_sizemap_evaluate(nullptr, 0, 0, 0), 0.0);
}

// With type 5 the legacy constructor keeps the object out of both mesh and geometry and keeps only
// the user data; with type 4 the same object becomes the mesh.
TEST(ZelmeshSizeMap, LegacyCreationKeepsNoCadObject)
{
    int object = 0;
    SizeMapPtr cad(sizemap_new_legacy(&object, 5, nullptr, &object));
    EXPECT_EQ(cad->mesh, nullptr);
    EXPECT_EQ(cad->geometry, nullptr);
    EXPECT_EQ(cad->userData, &object);
    SizeMapPtr other(sizemap_new_legacy(&object, 4, nullptr, nullptr));
    EXPECT_EQ(static_cast<void*>(other->mesh), &object);
}

// Three vertices in z = 0 make the written file two-dimensional. Reading it back against the same
// mesh restores type 4 and the sizes, and evaluation at (0.3, 0.3, 0) must stay within 0.5 to
// 0.505.
TEST(ZelmeshSizeMap, SolutionFilesRoundTripTheAverageSize)
{
    RecordingContext context;
    MeshPtr mesh = newMesh(context.get());
    addVertices(mesh.get(), {{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}});
    SizeMapPtr sizemap(zelmesh_sizemap_new(mesh.get(), 4, nullptr));
    zelmesh_sizemap_set_param(sizemap.get(), "h", "0.5");
    zelmesh_sizemap_set_param(sizemap.get(), "hmin", "0.5");
    zelmesh_sizemap_set_param(sizemap.get(), "hmax", "0.5");
    ASSERT_EQ(zelmesh_sizemap_write_sol(sizemap.get(), "flat.sol"), ZELMESH_STATUS_OK);
    const std::string text = ovra_test::ReadFile("flat.sol");
    EXPECT_NE(text.find("Dimension 2"), std::string::npos) << text;
    SizeMapPtr back(zelmesh_sizemap_new_read_sol(mesh.get(), "flat.sol"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->type, 4);
    EXPECT_DOUBLE_EQ(back->parameters.elementSize, 0.5);
    EXPECT_DOUBLE_EQ(back->parameters.minElementSize, 0.5);
    const double h = zelmesh_sizemap_evaluate(back.get(), 0.3, 0.3, 0);
    EXPECT_GE(h, 0.5);
    EXPECT_LE(h, 0.505);

    // Anisotropic output in two dimensions has three values per vertex.
    zelmesh_sizemap_set_param(sizemap.get(), "anisotropic", "1");
    ASSERT_EQ(zelmesh_sizemap_write_sol(sizemap.get(), "tensor.sol"), ZELMESH_STATUS_OK);
    EXPECT_NE(ovra_test::ReadFile("tensor.sol").find("1 3"), std::string::npos);

    // Without a mesh the write is refused, and no file is created.
    SizeMapPtr orphan(zelmesh_sizemap_new(nullptr, 4, nullptr));
    EXPECT_EQ(zelmesh_sizemap_write_sol(orphan.get(), "orphan.sol"), ZELMESH_STATUS_BAD_CALL);
    EXPECT_FALSE(exists("orphan.sol"));
    // A path whose directory does not exist is reported as an internal failure rather than a bad
    // call.
    EXPECT_EQ(zelmesh_sizemap_write_sol(sizemap.get(), "missing/dir/x.sol"), ZELMESH_STATUS_INTERNAL_FAILURE);
    EXPECT_EQ(zelmesh_sizemap_new_read_sol(mesh.get(), "missing.sol"), nullptr);
}

// The file lists the values 0 and -1 for two vertices; neither is positive, so the map keeps its
// defaults, element size 1.0 and minimum 0.1.
TEST(ZelmeshSizeMap, NonPositiveSolutionValuesKeepTheDefaults)
{
    RecordingContext context;
    MeshPtr mesh = newMesh(context.get());
    ASSERT_TRUE(ovra_test::WriteFile("zero.sol", "MeshVersionFormatted 2\nDimension 3\nSolAtVertices\n2\n1 1\n0\n-1\nEnd\n"));
    SizeMapPtr sizemap(zelmesh_sizemap_new_read_sol(mesh.get(), "zero.sol"));
    ASSERT_NE(sizemap, nullptr);
    EXPECT_EQ(sizemap->parameters.elementSize, 1.0);
    EXPECT_EQ(sizemap->parameters.minElementSize, 0.1);
}

// With a mesh the writer emits an unstructured grid with one vertex cell per mesh vertex: CELLS 2
// 4 counts two cells and four integers, each cell being "1 i" with cell type 1. With
// anisotropy_ratio set to 0 the metric tensor written is the identity.
TEST(ZelmeshSizeMap, VtkWritesPointsForAMeshAndAGridWithout)
{
    RecordingContext context;
    MeshPtr mesh = newMesh(context.get());
    addVertices(mesh.get(), {{{0, 0, 0}}, {{1, 0, 0}}});
    SizeMapPtr sizemap(zelmesh_sizemap_new(mesh.get(), 4, nullptr));
    zelmesh_sizemap_set_param(sizemap.get(), "anisotropy_ratio", "0");
    ASSERT_EQ(zelmesh_sizemap_write_vtk(sizemap.get(), "points.vtk", 0, nullptr), ZELMESH_STATUS_OK);
    const std::string points = ovra_test::ReadFile("points.vtk");
    EXPECT_EQ(points.rfind("# vtk DataFile Version 3.0\nzelmesh sizemap points\nASCII\nDATASET UNSTRUCTURED_GRID\n"
                           "POINTS 2 float\n0 0 0\n1 0 0\nCELLS 2 4\n1 0\n1 1\nCELL_TYPES 2\n1\n1\n",
                           0),
              0u)
        << points;
    EXPECT_NE(points.find("TENSORS metric float\n1 0 0\n0 1 0\n0 0 1\n"), std::string::npos) << points;

    // Without a mesh a regular grid is written instead: resolution 2 gives 2 x 2 x 2 points from
    // -1 to 1 with spacing 2, 8 point values and no tensor block.
    SizeMapPtr alone(zelmesh_sizemap_new(nullptr, 4, nullptr));
    ASSERT_EQ(zelmesh_sizemap_write_vtk(alone.get(), "grid.vtk", 2, nullptr), ZELMESH_STATUS_OK);
    const std::string grid = ovra_test::ReadFile("grid.vtk");
    EXPECT_NE(grid.find("DIMENSIONS 2 2 2\nORIGIN -1 -1 -1\nSPACING 2 2 2\nPOINT_DATA 8\n"), std::string::npos)
        << grid;
    EXPECT_EQ(grid.find("TENSORS"), std::string::npos);
    // An unwritable path is reported as an internal failure; a null map is refused as a bad call.
    EXPECT_EQ(zelmesh_sizemap_write_vtk(alone.get(), "missing/grid.vtk", 2, nullptr), ZELMESH_STATUS_INTERNAL_FAILURE);
    EXPECT_EQ(zelmesh_sizemap_write_vtk(nullptr, "x.vtk", 2, nullptr), ZELMESH_STATUS_BAD_CALL);
}

} // namespace test_ZelmeshSizeMap_cpp
