#include "OCCPickingSystem.h"
#include "OCCPickingSystemImpl.h"
#include "PickingTestSupport.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>

#include <gtest/gtest.h>

#include <limits>

namespace test_picking_system_cpp {

using namespace picking_test;

namespace {

gp_Lin Line(double x, double y, double z, double dx, double dy, double dz)
{
    return gp_Lin(gp_Pnt(x, y, z), gp_Dir(dx, dy, dz));
}

std::vector<PickResult> Pick(PickingLevel level, const std::vector<TopoDS_Shape>& shapes, const gp_Lin& line,
                             double tolerance = 0.01)
{
    OCCPickingSystem picking;
    picking.SetPickingLevel(level);
    picking.SetPickingTolerance(tolerance);
    picking.SetShapesToPick(shapes);
    return picking.PickShapes(line);
}

TopoDS_Shape Edge(gp_Pnt a, gp_Pnt b)
{
    return BRepBuilderAPI_MakeEdge(a, b).Shape();
}

TopoDS_Shape ShellOf(const TopoDS_Shape& solid)
{
    return TopExp_Explorer(solid, TopAbs_SHELL).Current();
}

} // namespace

TEST(PickingSystemTest, ANewSystemPicksNothing)
{
    OCCPickingSystem picking;
    picking.SetShapesToPick({Box(0, 0, 0, 1, 1, 1)});
    EXPECT_TRUE(picking.PickShapes(Line(0.5, 0.5, 5, 0, 0, -1)).empty());
    OCCPickingSystemImpl impl;
    EXPECT_EQ(static_cast<int>(impl.GetPickingLevel()), 4);
    EXPECT_EQ(impl.GetPickingTolerance(), 0.0);
    EXPECT_TRUE(Pick(static_cast<PickingLevel>(7), {Box(0, 0, 0, 1, 1, 1)}, Line(0.5, 0.5, 5, 0, 0, -1)).empty());
}

TEST(PickingSystemTest, FaceLevelListsCrossedFacesByDistance)
{
    const std::vector<TopoDS_Shape> shapes{Box(0, 0, 0, 1, 1, 1), Box(0, 0, -3, 1, 1, 1), Box(5, 5, 5, 1, 1, 1)};
    const std::vector<PickResult> hits = Pick(PickingLevel::Face, shapes, Line(0.5, 0.25, 5, 0, 0, -1));
    ASSERT_EQ(hits.size(), 4u);
    const double heights[] = {1.0, 0.0, -2.0, -3.0};
    const std::uint64_t owners[] = {0, 0, 1, 1};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(hits[k].isPicked);
        EXPECT_EQ(hits[k].pickedLevel, PickingLevel::Face);
        EXPECT_NEAR(hits[k].point.Z(), heights[k], 1e-7);
        EXPECT_EQ(hits[k].shapeIndex, owners[k]);
        EXPECT_NEAR(hits[k].parameter, 5.0 - heights[k], 1e-7);
        EXPECT_EQ(hits[k].subShape.ShapeType(), TopAbs_FACE);
        EXPECT_TRUE(hits[k].ownerShape.IsNull());
        EXPECT_EQ(hits[k].reserved, 0);
    }
    // Surface parameters of the top face's hit.
    EXPECT_TRUE(std::abs(hits[0].u - 0.5) < 1e-7 || std::abs(hits[0].u - 0.25) < 1e-7);
    // Each face test is timed in the log.
    const std::vector<std::string> log = LogLines();
    EXPECT_EQ(CountContaining(log, "Pick Cost time: ") + CountContaining(log, "Pick Face time: "), 12);
}

TEST(PickingSystemTest, TheBoxFilterSkipsShapesBeforeTheirSubShapes)
{
    // Parallel to z, outside the box's x range: no face is even tested.
    EXPECT_TRUE(Pick(PickingLevel::Face, {Box(0, 0, 0, 1, 1, 1)}, Line(1.5, 0.5, 5, 0, 0, -1)).empty());
    EXPECT_EQ(CountContaining(LogLines(), "Pick "), 0);
    // A null shape is never picked.
    EXPECT_TRUE(Pick(PickingLevel::Face, {TopoDS_Shape()}, Line(0, 0, 5, 0, 0, -1)).empty());
}

TEST(PickingSystemTest, VertexLevelUsesAFixedTolerance)
{
    // Edges reaching across the line keep it inside their boxes; their first vertex is
    // 2e-6 or 5e-7 away from it.
    const TopoDS_Shape far = Edge(gp_Pnt(0, 2e-6, 1), gp_Pnt(0, -1, 1));
    EXPECT_TRUE(Pick(PickingLevel::Vertex, {far}, Line(0, 0, 5, 0, 0, -1), 1.0).empty());
    const TopoDS_Shape near = Edge(gp_Pnt(0, 5e-7, 1), gp_Pnt(0, -1, 1));
    const std::vector<PickResult> hits = Pick(PickingLevel::Vertex, {near}, Line(0, 0, 5, 0, 0, -1), 0.0);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].pickedLevel, PickingLevel::Vertex);
    EXPECT_NEAR(hits[0].point.Y(), 0.0, 1e-12); // the foot on the line
    EXPECT_EQ(hits[0].parameter, 0.0);
    EXPECT_EQ(hits[0].subShape.ShapeType(), TopAbs_VERTEX);

    // A box's corner is met once per occurrence.
    const std::vector<PickResult> corners =
        Pick(PickingLevel::Vertex, {Box(0, 0, 0, 1, 1, 1)}, Line(1, 1, 5, 0, 0, -1));
    EXPECT_EQ(corners.size(), 12u); // two corners, each in three faces of two edges
    for (const PickResult& r : corners)
        EXPECT_NEAR(r.point.X(), 1.0, 1e-9);
}

TEST(PickingSystemTest, EdgeLevelFindsTheNearestPointOnTheCurve)
{
    const TopoDS_Shape box = Box(0, 0, 0, 2, 1, 1);
    // Edges along x at y = 0 (bottom and top), each met twice: within 0.001 of the line.
    std::vector<PickResult> hits = Pick(PickingLevel::Edge, {box}, Line(0.7, 0.001, 5, 0, 0, -1), 0.01);
    ASSERT_EQ(hits.size(), 4u);
    for (const PickResult& r : hits) {
        EXPECT_EQ(r.pickedLevel, PickingLevel::Edge);
        EXPECT_EQ(r.subShape.ShapeType(), TopAbs_EDGE);
        EXPECT_NEAR(r.point.X(), 0.7, 1e-4);
        EXPECT_NEAR(r.point.Y(), 0.0, 1e-12);
    }
    EXPECT_NEAR(hits.front().point.Z(), 1.0, 1e-12); // nearer the origin first
    EXPECT_TRUE(Pick(PickingLevel::Edge, {box}, Line(0.7, 0.02, 5, 0, 0, -1), 0.01).empty());

    // Nearest at an edge's end sample: refined between the end and the next sample.
    hits = Pick(PickingLevel::Edge, {box}, Line(0.002, 0.5, 5, 0, 0, -1), 0.01);
    ASSERT_FALSE(hits.empty());
    for (const PickResult& r : hits)
        EXPECT_NEAR(r.point.X(), 0.0, 1e-9); // the edges along y at x = 0
    hits = Pick(PickingLevel::Edge, {box}, Line(0.003, 0.002, 5, 0, 0, -1), 0.01);
    bool refined = false;
    for (const PickResult& r : hits)
        refined = refined || (std::abs(r.point.X() - 0.003) < 1e-5 && std::abs(r.point.Y()) < 1e-12);
    EXPECT_TRUE(refined);

    // An edge exactly at the tolerance is picked; a hair below it is not. Along the bottom
    // edge (y = z = 0, met twice) the distance to the line is 0.5 everywhere.
    const auto bottomAlongX = [](const std::vector<PickResult>& results) {
        int count = 0;
        for (const PickResult& r : results)
            count += (std::abs(r.point.Y()) < 1e-12 && std::abs(r.point.Z()) < 1e-12) ? 1 : 0;
        return count;
    };
    EXPECT_EQ(bottomAlongX(Pick(PickingLevel::Edge, {box}, Line(-1, 0, 0.5, 1, 0, 0), 0.5)), 2);
    EXPECT_EQ(bottomAlongX(Pick(PickingLevel::Edge, {box}, Line(-1, 0, 0.5, 1, 0, 0), 0.4999999)), 0);

    // An edge shorter than 1e-7 is still sampled.
    const TopoDS_Shape tiny = BRepBuilderAPI_MakeEdge(gp_Lin(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0)), 0.0, 5e-8).Shape();
    EXPECT_EQ(Pick(PickingLevel::Edge, {tiny}, Line(0, 0, 5, 0, 0, -1), 1e-6).size(), 1u);

    // A circle: the search lands on the point nearest the line.
    const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(1.0, 1.0).Shape();
    const std::vector<PickResult> rims = Pick(PickingLevel::Edge, {cylinder}, Line(0.6, 0.8, 5, 0, 0, -1), 1e-5);
    ASSERT_FALSE(rims.empty());
    EXPECT_NEAR(rims.front().point.X(), 0.6, 1e-5);
    EXPECT_NEAR(rims.front().point.Z(), 1.0, 1e-9); // the upper rim comes first
}

TEST(PickingSystemTest, SolidLevelPicksWholeShapesAlongTheLine)
{
    const TopoDS_Shape solid = Box(0, 0, 0, 1, 1, 1);
    const TopoDS_Shape lower = Box(0, 0, -3, 1, 1, 1);
    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    builder.Add(compound, lower);
    Mesh(solid);
    Mesh(compound);
    const std::vector<TopoDS_Shape> shapes{solid, ShellOf(Box(0, 0, 3, 1, 1, 1)),
                                           TopExp_Explorer(solid, TopAbs_FACE).Current(),
                                           Edge(gp_Pnt(0.5, 0.5, -10), gp_Pnt(0.5, 0.5, 10)), compound};
    const std::vector<PickResult> hits = Pick(PickingLevel::Solid, shapes, Line(0.5, 0.25, 5, 0, 0, -1));
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].shapeIndex, 0u);
    EXPECT_NEAR(hits[0].point.Z(), 1.0, 1e-9);
    EXPECT_NEAR(hits[0].parameter, 4.0, 1e-9);
    EXPECT_EQ(hits[0].pickedLevel, PickingLevel::Face);
    EXPECT_TRUE(hits[0].ownerShape.IsSame(solid));
    EXPECT_EQ(hits[0].subShape.ShapeType(), TopAbs_FACE);
    EXPECT_EQ(hits[1].shapeIndex, 4u);
    EXPECT_NEAR(hits[1].point.Z(), -2.0, 1e-9);
    // The line pointing away from everything hits nothing.
    EXPECT_TRUE(Pick(PickingLevel::Solid, shapes, Line(0.5, 0.25, 5, 0, 0, 1)).empty());
    // The stored triangle count was looked at before each solid pick.
    EXPECT_GE(CountContaining(LogLines(), "It is OK that no run BRepMesh_IncrementalMesh"), 2);
}

TEST(PickingSystemTest, SettingTheSameShapesAgainKeepsThem)
{
    OCCPickingSystemImpl impl;
    impl.SetPickingLevel(PickingLevel::Face);
    std::vector<TopoDS_Shape> shapes{Box(0, 0, 0, 1, 1, 1)};
    impl.SetShapes(shapes);
    impl.SetShapes(shapes);
    EXPECT_EQ(impl.PickShapes(Line(0.5, 0.5, 5, 0, 0, -1)).size(), 2u);
    OCCPickingSystemImpl moved(std::move(impl));
    EXPECT_EQ(moved.PickShapes(Line(0.5, 0.5, 5, 0, 0, -1)).size(), 2u);
}

} // namespace test_picking_system_cpp
