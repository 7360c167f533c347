/*
 * Checks that a BrelmMesh survives being written to and read back from each supported file format.
 * It also checks that the writer is chosen from the format string, or from the file extension when
 * the string is empty, blank or "auto", and that unknown formats, missing files and unreachable
 * folders fail. fill builds the small mixed mesh that the tests start from. geometry flattens a
 * mesh into one list per element, holding its type and corner coordinates. Comparing two such
 * lists therefore checks element order, element kinds and node positions, but not node or element
 * ids.
 */
#include "BrelmMesh.h"
#include "BrelmMeshTestBuilders.h"

#include "OvraTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace test_BrelmMeshFileExchange_cpp {

using namespace brelm_test;

namespace {

// Two triangles and a quadrilateral beside them, plus a tetrahedron above.
void fill(BrelmMesh& mesh)
{
    addNodes(mesh, {{1, 0, 0, 0}, {2, 1, 0, 0}, {3, 0, 1, 0}, {4, 1, 1, 0}, {5, 2, 0, 0}, {6, 2, 1, 0},
                    {7, 0.25, 0.25, 1.5}});
    addElements(mesh, {{1, TRIANGLE, {1, 2, 3}}, {2, TRIANGLE, {2, 4, 3}}, {3, QUADRILATERAL, {2, 5, 6, 4}},
                       {4, TETRAHEDRON, {1, 2, 3, 7}}});
}

// Corner positions of every element, in element order, as a comparable list.
std::vector<std::vector<double>> geometry(const BrelmMesh& mesh)
{
    std::vector<std::vector<double>> result;
    for (const BrelmMeshElement* e : mesh.getElements()) {
        // The list starts with the element type as a double, so two meshes whose corners match but
        // whose element kinds differ still compare unequal.
        std::vector<double> corners{static_cast<double>(e->getType())};
        for (int id : e->getNodeIds()) {
            const BrelmMeshNode* node = mesh.getNode(id);
            // A corner id with no node is recorded as -999 instead of being dereferenced, so a
            // dangling reference still gives a comparable list.
            if (!node) {
                corners.push_back(-999);
                continue;
            }
            const BrelmPoint3D p = node->getPosition();
            corners.insert(corners.end(), {p.getX(), p.getY(), p.getZ()});
        }
        result.push_back(corners);
    }
    return result;
}

TEST(BrelmMeshFileExchange, RoundTripThroughEachFormat)
{
    BrelmMesh source;
    fill(source);
    // The format argument is empty, so each writer is chosen from the extension; the import side
    // asks for "auto" detection.
    for (const std::string name : {"round.vtk", "round.mesh", "round.inp"}) {
        ASSERT_TRUE(source.exportToFile(name, "")) << name;
        BrelmMesh loaded;
        ASSERT_TRUE(loaded.importFromFile(name, "auto")) << name;
        EXPECT_EQ(loaded.getNodeCount(), 7) << name;
        // Equal geometry means the reader kept the element order, the element kinds and every
        // corner coordinate the writer emitted.
        EXPECT_EQ(geometry(loaded), geometry(source)) << name;
        EXPECT_TRUE(loaded.validateMesh()) << name;
        EXPECT_GT(loaded.getEdgeCount(), 0) << name; // readers build the edges
    }
}

TEST(BrelmMeshFileExchange, RefinedMeshSurvivesTheRoundTrip)
{
    BrelmMesh mesh;
    fill(mesh);
    // Only the two triangles and the tetrahedron are refined, so the exported file mixes refined
    // children with the untouched quadrilateral.
    ASSERT_TRUE(mesh.refineElements({1, 2, 4}));
    ASSERT_TRUE(mesh.exportToFile("refined.vtk", "vtk"));
    BrelmMesh loaded;
    ASSERT_TRUE(loaded.importFromFile("refined.vtk", ""));
    EXPECT_EQ(loaded.getElementCount(), mesh.getElementCount());
    EXPECT_EQ(geometry(loaded), geometry(mesh));
    // Quadrilaterals are left out of the positive-orientation check; only the other kinds must
    // come back positively oriented.
    for (const BrelmMeshElement* e : loaded.getElements()) {
        if (e->getType() != QUADRILATERAL)
            EXPECT_GT(orientation(loaded, *e), 0.0);
    }
}

TEST(BrelmMeshFileExchange, FormatNamesAndExtensions)
{
    BrelmMesh mesh;
    fill(mesh);
    struct Case
    {
        const char* file;
        const char* format;
        const char* firstBytes; // what the chosen writer starts with
    };
    // Each case gives a format string, which is matched regardless of case, surrounding whitespace
    // or a leading dot; a whitespace-only string falls back to the extension like an empty one.
    // For example, " .INP " on d.txt selects the writer whose output begins with "*".
    const Case cases[] = {
        {"a.vtk", "", "# vtk"},       {"b.vtk", "auto", "# vtk"},  {"c.VTK", "", "# vtk"},
        {"d.txt", " .INP ", "*"},     {"e.txt", "AbAqUs", "*"},     {"f.abaqus", "", "*"},
        {"g.txt", "MeshEdit", "Mesh"}, {"h.meshedit", "\t", "Mesh"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(mesh.exportToFile(c.file, c.format)) << c.file;
        const std::string text = ovra_test::ReadFile(c.file);
        // rfind with start position 0 can only match at the beginning, so a result of 0 is a
        // starts-with test on the written text.
        EXPECT_EQ(text.rfind(c.firstBytes, 0), 0u) << c.file << ": " << text.substr(0, 20);
    }
}

TEST(BrelmMeshFileExchange, UnknownFormatsTouchNothing)
{
    BrelmMesh mesh;
    fill(mesh);
    // The cases are an unknown extension, no extension, a dot that sits only in a folder name, and
    // an unknown explicit format that overrides a known .vtk extension.
    for (const auto& c : std::vector<std::pair<std::string, std::string>>{
             {"model.stl", ""}, {"noextension", ""}, {"results.old/mesh", ""}, {"x.vtk", "ply"}}) {
        EXPECT_FALSE(mesh.exportToFile(c.first, c.second)) << c.first;
        // A rejected export must not leave a file behind.
        EXPECT_FALSE(std::filesystem::exists(c.first)) << c.first;
    }
    ASSERT_TRUE(ovra_test::WriteFile("model.ply", "ply\nformat ascii 1.0\nend_header\n"));
    // A file the readers cannot handle is refused, and the mesh keeps its 7 nodes and 4 elements
    // instead of being cleared.
    EXPECT_FALSE(mesh.importFromFile("model.ply", ""));
    EXPECT_EQ(mesh.getNodeCount(), 7);
    EXPECT_EQ(mesh.getElementCount(), 4);
    // A missing input file and an output path in a non-existent folder both report failure.
    EXPECT_FALSE(mesh.importFromFile("missing.vtk", ""));
    EXPECT_FALSE(mesh.exportToFile("no-such-folder/out.vtk", ""));
}

} // namespace

} // namespace test_BrelmMeshFileExchange_cpp
