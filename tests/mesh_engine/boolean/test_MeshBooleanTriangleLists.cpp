// Booleans that keep or drop whole triangles or elements, and midpoint refinement of
// triangle records and of the triangles named by intersection records.
#include "BooleanTestMeshes.h"

#include <gtest/gtest.h>

namespace test_MeshBooleanTriangleLists_cpp {

using namespace boolean_test;
using Op = BrelmMeshBooleanOperation;
using Triangle = BrelmMeshBooleanEngine::Triangle;

namespace {

// Takes ownership of a mesh the engine returns. A null pointer gives an empty unique_ptr, which
// the EXPECT_FALSE checks on failed operations rely on.
std::unique_ptr<BrelmMesh> own(BrelmMesh* m)
{
    return std::unique_ptr<BrelmMesh>(m);
}

// Copies the first three indices of each face into a Triangle tagged with meshIndex, leaving every
// other field at its default. Each face must hold at least three indices.
std::vector<Triangle> trianglesOf(const BrelmMesh& mesh, int meshIndex)
{
    std::vector<Triangle> out;
    for (const std::vector<int>& f : mesh.getFaces()) {
        Triangle t;
        t.vertex0 = f[0];
        t.vertex1 = f[1];
        t.vertex2 = f[2];
        t.meshIndex = meshIndex;
        out.push_back(t);
    }
    return out;
}

} // namespace

// Checks whole-triangle booleans on lists of triangles. Each box gives 12 triangles, so 24 means
// both operands are kept in full.
TEST(MeshBooleanTriangleLists, WholeTrianglesByClassification)
{
    const auto a = makeBox(0, 0, 0, 1, 1, 1);
    const auto apart = makeBox(3, 0, 0, 4, 1, 1);
    const auto around = makeBox(-1, -1, -1, 2, 2, 2);
    struct Case {
        const char* name;
        const BrelmMesh* b;
        Op op;
        std::size_t count;
    };
    const Case cases[] = {
        {"disjoint union: all of both", apart.get(), Op::Union, 24},
        {"disjoint intersection: none", apart.get(), Op::Intersection, 0},
        {"disjoint subtraction: all of the first", apart.get(), Op::Subtraction, 12},
        {"symmetric difference: never", apart.get(), Op::SymmetricDifference, 0},
        {"inside the second: intersection keeps all", around.get(), Op::Intersection, 12},
        {"inside the second: union keeps only the second", around.get(), Op::Union, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BrelmMeshBooleanEngine engine;
        // Each triangle list indexes its own vertex array: a's triangles index a's vertices and
        // b's index c.b's.
        const auto r = engine.performBooleanOperation(trianglesOf(*a, 0), trianglesOf(*c.b, 1), a->getVertices(),
                                                      c.b->getVertices(), c.op);
        EXPECT_EQ(r.size(), c.count);
        // Both reconstructions were counted; the last is the second operand's.
        EXPECT_EQ(engine.getLastStatistics().resultNodeCount, 8);
        EXPECT_EQ(engine.getLastStatistics().resultElementCount, 12);
    }
    // A triangle whose centroid lies within the tolerance of a node of the other operand.
    BrelmMeshBooleanEngine engine;
    // The centroid is (3 - 5e-7, -5e-7, -5e-7), about 8.7e-7 from the corner (3, 0, 0) of apart.
    const std::vector<BrelmPoint3D> va = {BrelmPoint3D(3 - 6e-7, -5e-7, -5e-7), BrelmPoint3D(3 - 4e-7, -6e-7, -5e-7),
                                          BrelmPoint3D(3 - 5e-7, -4e-7, -5e-7)};
    Triangle t;
    t.vertex0 = 0;
    t.vertex1 = 1;
    t.vertex2 = 2;
    const std::vector<Triangle> one = {t};
    const auto bt = trianglesOf(*apart, 1);
    // The union also takes every triangle of the box that lies outside the tiny one.
    EXPECT_EQ(engine.performBooleanOperation(one, bt, va, apart->getVertices(), Op::Union).size(), 1u + 12u);
    // Intersection keeps only the tiny triangle, and subtraction drops it.
    EXPECT_EQ(engine.performBooleanOperation(one, bt, va, apart->getVertices(), Op::Intersection).size(), 1u);
    EXPECT_EQ(engine.performBooleanOperation(one, bt, va, apart->getVertices(), Op::Subtraction).size(), 0u);
    // A triangle indexing past its vertex list is skipped, not read.
    Triangle broken = t;
    // Index 17 is far past the three entries of va.
    broken.vertex2 = 17;
    const auto mesh = own(engine.reconstructMesh({t, broken}, va));
    EXPECT_EQ(mesh->getElementCount(), 1);
    // The statistic counts both input triangles, even though only one element is built.
    EXPECT_EQ(engine.getLastStatistics().resultElementCount, 2);
    // A list holding only the broken triangle yields nothing.
    EXPECT_TRUE(engine.performBooleanOperation({broken}, bt, va, apart->getVertices(), Op::Intersection).empty());
}

// Centroids: inA is at about (0.57, 0.57, 0.5), inside a = [0,2]^3 only, and inBoth is at about
// (1.57, 1.57, 1.5), inside both boxes. The list is filtered in place.
TEST(MeshBooleanTriangleLists, FilterResultTrianglesBySamples)
{
    BrelmMeshBooleanEngine engine;
    const auto a = makeBox(0, 0, 0, 2, 2, 2);
    const auto b = makeBox(1, 1, 1, 3, 3, 3);
    const std::vector<BrelmPoint3D> v = {BrelmPoint3D(0.5, 0.5, 0.5), BrelmPoint3D(0.7, 0.5, 0.5),
                                         BrelmPoint3D(0.5, 0.7, 0.5), BrelmPoint3D(1.5, 1.5, 1.5),
                                         BrelmPoint3D(1.7, 1.5, 1.5), BrelmPoint3D(1.5, 1.7, 1.5)};
    Triangle inA, inBoth;
    inA.vertex0 = 0, inA.vertex1 = 1, inA.vertex2 = 2;
    inBoth.vertex0 = 3, inBoth.vertex1 = 4, inBoth.vertex2 = 5;
    auto list = std::vector<Triangle>{inA, inBoth};
    engine.filterResultTriangles(list, v, Op::Union, a.get(), b.get());
    EXPECT_EQ(list.size(), 2u);
    // Runs on the list the union left, which still holds both triangles.
    engine.filterResultTriangles(list, v, Op::Intersection, a.get(), b.get());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].vertex0, 3);
    list = {inA, inBoth};
    engine.filterResultTriangles(list, v, Op::Subtraction, a.get(), b.get());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].vertex0, 0);
    list = {inA, inBoth};
    // With no second mesh, subtraction removes nothing.
    engine.filterResultTriangles(list, v, Op::Subtraction, a.get(), nullptr);
    EXPECT_EQ(list.size(), 2u);
}

// The partial boolean returns a new mesh made only of whole elements of its operands.
TEST(MeshBooleanTriangleLists, PartialBooleansKeepWholeElements)
{
    const auto a = makeBox(0, 0, 0, 2, 2, 2);
    const auto inner = makeBox(0.5, 0.5, 0.5, 1.5, 1.5, 1.5);
    const auto apart = makeBox(5, 5, 5, 6, 6, 6);
    struct Case {
        const char* name;
        const BrelmMesh* b;
        Op op;
        int elements;
    };
    const Case cases[] = {
        {"union: side by side", apart.get(), Op::Union, 24},
        {"intersection of meshes sharing nothing: empty", apart.get(), Op::Intersection, 0},
        {"intersection with a nested box: the nested box", inner.get(), Op::Intersection, 12},
        {"subtraction of a nested box: nothing of the first lies in it", inner.get(), Op::Subtraction, 12},
        {"subtraction of a box apart: all of the first", apart.get(), Op::Subtraction, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BrelmMeshBooleanEngine engine;
        const auto r = own(engine.performPartialBoolean(a.get(), c.b, c.op));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->getElementCount(), c.elements);
        EXPECT_FALSE(engine.hasError());
    }
    BrelmMeshBooleanEngine engine;
    // Every element of inner lies inside a, so nothing is left, not even loose nodes.
    const auto removed = own(engine.performPartialBoolean(inner.get(), a.get(), Op::Subtraction));
    EXPECT_EQ(removed->getElementCount(), 0);
    EXPECT_EQ(removed->getNodeCount(), 0);
    // A null first operand returns null.
    EXPECT_FALSE(own(engine.performPartialBoolean(nullptr, a.get(), Op::Union)));
    // Symmetric difference and conformal are refused with this error, and the statistics mark the
    // run as failed.
    for (Op op : {Op::SymmetricDifference, Op::Conformal}) {
        EXPECT_FALSE(own(engine.performPartialBoolean(a.get(), inner.get(), op)));
        EXPECT_TRUE(engine.hasError());
        EXPECT_EQ(engine.getLastError(), "Partial boolean operation not supported");
        EXPECT_FALSE(engine.getLastStatistics().success);
    }
    // With keepInside and a reference that holds nothing of it: no elements, no loose nodes.
    const auto kept = own(engine.cloneFilteredMesh(a.get(), apart.get(), true));
    EXPECT_EQ(kept->getElementCount(), 0);
    EXPECT_EQ(kept->getNodeCount(), 0);
    // A null source still returns a mesh, with zero nodes, since the result is dereferenced.
    EXPECT_EQ(own(engine.cloneFilteredMesh(nullptr, a.get(), true))->getNodeCount(), 0);
}

TEST(MeshBooleanTriangleLists, SubdivisionCounts)
{
    BrelmMeshBooleanEngine engine;
    std::vector<BrelmPoint3D> v = {BrelmPoint3D(0, 0, 0), BrelmPoint3D(1, 0, 0), BrelmPoint3D(0, 1, 0)};
    Triangle t;
    t.vertex0 = 0, t.vertex1 = 1, t.vertex2 = 2;
    t.faceIndex = 7;
    t.meshIndex = 1;
    std::vector<Triangle> list = {t};
    // Level 0 leaves the list unchanged.
    engine.subdivideTriangleSet(list, v, 0);
    EXPECT_EQ(list.size(), 1u);
    engine.subdivideTriangleSet(list, v, 2);
    // Each level splits every triangle into four, so level 2 gives 4^2 = 16. The 15 new vertices
    // match three fresh midpoints per split: 3 at the first level plus 4 * 3 at the second.
    EXPECT_EQ(list.size(), 16u);
    EXPECT_EQ(v.size(), 3u + 15u);
    double total = 0.0;
    for (const Triangle& c : list) {
        EXPECT_EQ(c.faceIndex, 7);
        EXPECT_EQ(c.meshIndex, 1);
        EXPECT_NEAR(c.normal.getZ(), 1.0, 1e-12);
        // Half the z of the edge cross product is each child's signed area. The children must add
        // up to the parent's 0.5 and keep its faceIndex, meshIndex and +z normal.
        total += 0.5 * BrelmVector3D(v[c.vertex0], v[c.vertex1]).cross(BrelmVector3D(v[c.vertex0], v[c.vertex2])).getZ();
    }
    EXPECT_NEAR(total, 0.5, 1e-12);

    // The triangles named by intersection records are refined; nothing happens without one.
    auto sheet = makeSheet(0, 0, 1, 1, 0, 1);
    // An empty record list leaves the sheet's two elements untouched.
    engine.subdivideMesh(sheet.get(), {});
    EXPECT_EQ(sheet->getElementCount(), 2);
    BrelmMeshIntersectionInfo info;
    // The record names the triangle by element id. Passing it twice checks that a duplicate record
    // still refines the sheet and keeps its area.
    info.triangleA = sheet->getElements()[0]->getId();
    engine.subdivideMesh(sheet.get(), {info, info});
    EXPECT_GT(sheet->getElementCount(), 2);
    EXPECT_NEAR(area(*sheet), 1.0, 1e-12);
    // A null mesh must simply return.
    engine.subdivideMesh(nullptr, {info});
}

} // namespace test_MeshBooleanTriangleLists_cpp
