// The Boolean's exported helpers: the triangle grid, the edge index, the clipper and the
// retriangulator.
#include "BooleanTestMeshes.h"

#include "BrelmIntersectionRetriangulator.h"
#include "BrelmTriangleClipper.h"
#include "BrelmTriangleSpatialGrid.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace test_BooleanHelpers_cpp {

using namespace boolean_test;

TEST(BooleanHelpers, TriangleGrid)
{
    const std::vector<BrelmPoint3D> v = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {10, 10, 10}, {11, 10, 10}, {10, 11, 10}};
    BrelmTriangleSpatialGrid grid;
    grid.build(v, {{0, 1, 2}, {3, 4, 5}}, 0);
    EXPECT_FALSE(grid.isBuilt());
    EXPECT_TRUE(grid.queryCandidates(v[0], v[1], v[2]).empty());
    grid.build({}, {{0, 1, 2}}, 4);
    EXPECT_FALSE(grid.isBuilt());

    // A two-number face is not entered; the next face keeps its list position.
    grid.build(v, {{0, 1}, {3, 4, 5}, {0, 1, 2}}, 4);
    ASSERT_TRUE(grid.isBuilt());
    EXPECT_EQ(grid.getTriangleCount(), 2);
    EXPECT_EQ(grid.queryCandidates(v[3], v[4], v[5]), std::vector<int>{1});
    EXPECT_EQ(grid.queryCandidates(v[0], v[1], v[2]), std::vector<int>{2});
    // Far outside lands in the clamped border cells.
    EXPECT_EQ(grid.queryCandidates({100, 100, 100}, {101, 100, 100}, {100, 101, 100}), std::vector<int>{1});
    // A query over many cells yields each face once.
    const auto all = grid.queryCandidates({-1, -1, -1}, {12, 12, 12}, {0, 0, 12});
    EXPECT_EQ(all.size(), 2u);
}

TEST(BooleanHelpers, EdgeIndex)
{
    BrelmIntersectionEdgeIndex index;
    index.build({}, 0.0);
    EXPECT_TRUE(index.isBuilt());
    EXPECT_EQ(index.getEdgeCount(), 0);
    EXPECT_TRUE(index.queryCandidateEdges({-1, -1, -1}, {1, 1, 1}).empty());

    index.build({{{2, 2, 2}, {2, 2, 2}}, {{2, 2, 2}, {2, 2, 2}}}, 0.0);
    EXPECT_EQ(index.getCellSize(), 1.0);
    index.build({{{0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {2, 0, 0}}, {{0, 0, 0}, {10, 0, 0}}}, 0.0);
    EXPECT_EQ(index.getCellSize(), 4.0);

    // Floor, not truncation: x = -s lies in cell -1.
    index.build({{{-1, 0.5, 0.5}, {-1, 0.5, 0.5}}, {{0.5, 0.5, 0.5}, {0.6, 0.5, 0.5}}}, 1.0);
    EXPECT_EQ(index.queryCandidateEdges({-0.9, 0.1, 0.1}, {-0.1, 0.9, 0.9}), std::vector<int>{0});
    EXPECT_EQ(index.queryCandidateEdgesForTriangle({0.1, 0.1, 0.1}, {0.9, 0.1, 0.1}, {0.1, 0.9, 0.9}),
              std::vector<int>{1});
    EXPECT_TRUE(index.queryCandidateEdges({1, 0, 0}, {0, 1, 1}).empty());
}

TEST(BooleanHelpers, Clipper)
{
    BrelmTriangleClipper clipper;
    EXPECT_EQ(clipper.getTolerance(), 1e-9);
    const BrelmVector3D up(0, 0, 1);
    // One corner on the plane, two above: not split.
    auto r = clipper.clipTriangleByPlane({0, 0, 0}, {1, 0, 1}, {0, 1, 1}, up, 0.0);
    EXPECT_FALSE(r.wasSplit);
    EXPECT_EQ(r.above.size(), 1u);
    // One above, two below: one piece above, two below, all facing the input's way.
    r = clipper.clipTriangleByPlane({0, 0, 1}, {1, 0, -1}, {0, 1, -1}, up, 0.0);
    EXPECT_TRUE(r.wasSplit);
    ASSERT_EQ(r.above.size(), 1u);
    ASSERT_EQ(r.below.size(), 2u);
    const BrelmVector3D n0 = BrelmVector3D({0, 0, 1}, {1, 0, -1}).cross(BrelmVector3D({0, 0, 1}, {0, 1, -1}));
    for (const auto* list : {&r.above, &r.below})
        for (const auto& t : *list)
            EXPECT_GT(BrelmVector3D(t[0], t[1]).cross(BrelmVector3D(t[0], t[2])).dot(n0), 0.0);

    // Crossing triangles give a segment on both; a degenerate one or a touch gives none.
    const auto s = clipper.computeIntersectionSegment({0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0.5, 0.5, -1}, {0.5, 0.5, 1},
                                                      {1.0, 0.2, 0.5});
    ASSERT_TRUE(s.valid);
    EXPECT_NEAR(s.start.getZ(), 0.0, 1e-12);
    EXPECT_NEAR(s.end.getZ(), 0.0, 1e-12);
    EXPECT_FALSE(clipper.computeIntersectionSegment({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0.5, 0.5, -1}, {0.5, 0.5, 1},
                                                    {1.0, 0.2, 0.5})
                     .valid);
    EXPECT_FALSE(clipper.computeIntersectionSegment({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {2, 0, 1}, {2, 1, 1})
                     .valid);
}

TEST(BooleanHelpers, Retriangulator)
{
    BrelmIntersectionRetriangulator retriangulator;
    retriangulator.setTolerance(1e-6);
    const auto none = retriangulator.retriangulate(nullptr, {});
    EXPECT_FALSE(none.success);
    EXPECT_EQ(none.message, "\xe8\xbe\x93\xe5\x85\xa5\xe7\xbd\x91\xe6\xa0\xbc\xe4\xb8\xba\xe7\xa9\xba");
    EXPECT_EQ(none.mesh, nullptr);

    // Large and negative node ids, a quadrilateral and a triangle over a missing node.
    BrelmMesh mesh;
    const int ids[4] = {-7, 2000000000, 5, 6};
    const BrelmPoint3D at[4] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 2, 0}};
    for (int i = 0; i < 4; ++i) {
        auto* node = new BrelmMeshNode(at[i]);
        node->setId(ids[i]);
        mesh.addNode(node);
    }
    mesh.addElement(new BrelmMeshElement(TRIANGLE, {-7, 2000000000, 5}));
    mesh.addElement(new BrelmMeshElement(QUADRILATERAL, {-7, 2000000000, 6, 5}));
    mesh.addElement(new BrelmMeshElement(TRIANGLE, {-7, 5, 424242}));
    auto copy = retriangulator.retriangulate(&mesh, {});
    ASSERT_TRUE(copy.success);
    std::unique_ptr<BrelmMesh> own(copy.mesh);
    EXPECT_EQ(copy.mesh->getElementCount(), 1);
    EXPECT_EQ(copy.mesh->getNodeCount(), 4);
    EXPECT_EQ(copy.mesh->getElements()[0]->getNodeIds(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(copy.retriangulatedTriangleCount + copy.addedNodeCount, 0);

    // An edge across the triangle adds two points on its sides; every piece faces up.
    const std::vector<BrelmIntersectionEdge> cut = {{{-1, 0.5, 0}, {3, 0.5, 0}}};
    auto split = retriangulator.retriangulate(&mesh, cut);
    ASSERT_TRUE(split.success);
    own.reset(split.mesh);
    EXPECT_EQ(split.retriangulatedTriangleCount, 1);
    EXPECT_EQ(split.addedNodeCount, 2);
    EXPECT_NEAR(area(*split.mesh), 2.0, 1e-12);
    for (const BrelmMeshElement* e : split.mesh->getElements()) {
        const auto& n = e->getNodeIds();
        const BrelmPoint3D a = split.mesh->getNode(n[0])->getPosition();
        EXPECT_GT(BrelmVector3D(a, split.mesh->getNode(n[1])->getPosition())
                      .cross(BrelmVector3D(a, split.mesh->getNode(n[2])->getPosition()))
                      .z(),
                  0.0);
    }
    // An edge ending at a corner adds nothing there.
    auto corner = retriangulator.retriangulate(&mesh, {{{0, 0, 0}, {-1, -1, 0}}});
    own.reset(corner.mesh);
    EXPECT_EQ(corner.retriangulatedTriangleCount, 0);
}

} // namespace test_BooleanHelpers_cpp
