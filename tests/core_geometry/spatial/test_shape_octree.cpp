/*
 * Tests the shape octree, its process-wide manager and the controller that decides when the octree
 * is out of step. The octree is built over a root cell with a depth limit and a per-node capacity.
 * The tests check when nodes split, that a shape lying in two leaves comes back once per leaf, and
 * how line, radius and box queries behave. The manager tests show that queries read an octree that
 * only AddShapes rebuilds, while AddShape, RemoveShape and UpdateShape change only the held list.
 * Both fixtures clear the singleton manager and the force flag first, since that state outlives
 * each test.
 */
#include "OvraShapeOctree.h"

#include "../support/CoreGeometryTestSupport.h"
#include "ShapeDocMgr.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <gp_Trsf.hxx>

#include <gtest/gtest.h>

namespace test_shape_octree_cpp {

namespace {

// Axis-aligned cube with its minimum corner at (x, y, z) and edge `size`.
TopoDS_Shape Cube(double x, double y, double z, double size = 1.0)
{
    return BRepPrimAPI_MakeBox(gp_Pnt(x, y, z), size, size, size).Shape();
}

Bnd_Box Cell(double x0, double y0, double z0, double x1, double y1, double z1)
{
    Bnd_Box box;
    box.Update(x0, y0, z0, x1, y1, z1);
    return box;
}

// Counts entries by IsEqual, which compares TShape, location and orientation, so a shape returned
// from two leaves counts twice.
int CountSame(const std::vector<TopoDS_Shape>& shapes, const TopoDS_Shape& shape)
{
    return static_cast<int>(std::count_if(shapes.begin(), shapes.end(),
                                          [&](const TopoDS_Shape& s) { return s.IsEqual(shape); }));
}

gp_Lin Line(double x, double y, double z, double dx, double dy, double dz)
{
    return gp_Lin(gp_Pnt(x, y, z), gp_Dir(dx, dy, dz));
}

class ShapeOctreeManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The manager is a singleton, so shapes and the octree left by an earlier test would
        // otherwise leak into this one.
        OvraShapeOctreeManager::GetInstance().ClearShapes();
        OvraOctreeUpdateController::SetForceNeedUpdateOctree(false);
    }
    // Bound once per fixture; every GetInstance call yields this same manager.
    OvraShapeOctreeManager& m_mgr = OvraShapeOctreeManager::GetInstance();
};

} // namespace

TEST(ShapeOctreeTest, TheHundredTwentyNinthShapeSplitsTheRoot)
{
    // Root cell of 16 units, depth limit 6, at most 128 shapes per node before it splits.
    OvraShapeOctree octree(Cell(0, 0, 0, 16, 16, 16), 6, 128);
    std::vector<TopoDS_Shape> shapes;
    // Cubes of side 0.05 on a 0.1 grid: k % 16 gives x from 0 to 1.5 and k / 16 gives y from 0 to
    // 0.8, so all of them sit in the lower octant below the midpoint 8.
    for (int k = 0; k < 129; ++k)
        shapes.push_back(Cube(0.1 * (k % 16), 0.1 * (k / 16), 0.0, 0.05));
    for (int k = 0; k < 128; ++k)
        octree.Insert(shapes[k]);
    // A null first child means the node has not split.
    EXPECT_FALSE(octree.Root().children[0]);
    EXPECT_EQ(octree.Root().shapes.size(), 128u);
    // The 129th shape exceeds the capacity of 128, so the root splits and pushes its shapes down.
    octree.Insert(shapes[128]);
    ASSERT_TRUE(octree.Root().children[0]);
    EXPECT_TRUE(octree.Root().shapes.empty());
    // Every shape lies in the lower octant, which took the 128 and split again at the 129th.
    EXPECT_TRUE(octree.Root().children[0]->children[0]);
    for (int i = 1; i < 8; ++i) {
        EXPECT_TRUE(octree.Root().children[i]->shapes.empty());
        EXPECT_FALSE(octree.Root().children[i]->children[0]);
    }
    EXPECT_EQ(octree.GetAllShapes().size(), 129u);
}

TEST(ShapeOctreeTest, ANodeAtTheDepthLimitKeepsAnyNumberOfShapes)
{
    // Depth limit 0 forbids any split, so the capacity of 2 is ignored.
    OvraShapeOctree octree(Cell(0, 0, 0, 10, 10, 10), 0, 2);
    for (int k = 0; k < 20; ++k)
        octree.Insert(Cube(0.4 * k, 0, 0, 0.3));
    EXPECT_FALSE(octree.Root().children[0]);
    EXPECT_EQ(octree.Root().shapes.size(), 20u);
}

TEST(ShapeOctreeTest, AShapeInTwoLeavesIsReturnedTwice)
{
    // Capacity 1, so inserting the second shape splits the root.
    OvraShapeOctree octree(Cell(0, 0, 0, 10, 10, 10), 6, 1);
    const TopoDS_Shape small = Cube(1, 1, 1);
    // Spans x from 4 to 6 across the root midpoint at x = 5, so it lands in octants 0 and 1.
    const TopoDS_Shape straddling = BRepPrimAPI_MakeBox(gp_Pnt(4, 1, 1), gp_Pnt(6, 2, 2)).Shape();
    octree.Insert(small);
    octree.Insert(straddling); // splits the root: it lies in children 0 and 1
    EXPECT_EQ(CountSame(octree.GetAllShapes(), straddling), 2);
    EXPECT_EQ(CountSame(octree.GetShapesInBox(Cell(0, 0, 0, 10, 10, 10)), straddling), 2);
    // The x-axis-parallel line at y = z = 1.5 passes through both leaves that hold the straddling
    // box.
    EXPECT_EQ(CountSame(octree.GetCandidateShapes(Line(0, 1.5, 1.5, 1, 0, 0), 0.0), straddling), 2);
    // A 0.1 radius around a point on the split plane x = 5 reaches into both leaves.
    EXPECT_EQ(CountSame(octree.GetNearestShapes(gp_Pnt(5, 1.5, 1.5), 0.1), straddling), 2);
    EXPECT_EQ(CountSame(octree.GetAllShapes(), small), 1);
    // A shape outside the root cell is not stored at all.
    octree.Insert(Cube(20, 20, 20));
    // Three entries are the small cube plus two copies of the straddling box; the outside cube
    // added none.
    EXPECT_EQ(octree.GetAllShapes().size(), 3u);
}

TEST(ShapeOctreeTest, LineQueries)
{
    OvraShapeOctree octree(Cell(0, 0, 0, 1, 1, 1), 6, 128);
    octree.Insert(Cube(0, 0, 0));
    struct Row
    {
        const char* name;
        gp_Lin line;
        double tolerance;
        size_t count;
    };
    const Row rows[] = {
        {"through the middle", Line(0.5, 0.5, -5, 0, 0, 1), 0.0, 1},
        {"parallel to z outside the x slab", Line(1.5, 0.5, -5, 0, 0, 1), 0.0, 0},
        {"behind the origin counts too", Line(0.5, 0.5, 5, 0, 0, 1), 0.0, 1},
        {"touching the cell along one edge only", Line(0.0, 2.0, 0.5, 1, -1, 0), 0.0, 0},
        {"slightly inside that edge", Line(0.0, 1.9, 0.5, 1, -1, 0), 0.0, 1},
        {"outside, within the tolerance of the shape box", Line(1.05, 0.5, -5, 0, 0, 1), 0.1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(octree.GetCandidateShapes(row.line, row.tolerance).size(), row.count);
    }
}

TEST(ShapeOctreeTest, RadiusAndBoxQueries)
{
    // A long root cell along x so that the two cubes fall far apart.
    OvraShapeOctree octree(Cell(0, 0, 0, 10, 1, 1), 6, 128);
    const TopoDS_Shape a = Cube(0, 0, 0);
    const TopoDS_Shape b = Cube(5, 0, 0);
    octree.InsertShapes({a, b});
    EXPECT_EQ(octree.GetNearestShapes(gp_Pnt(0.5, 0.5, 0.5), 0.0).size(), 1u);
    // The point x = 3 is 2 from a (which ends at x = 1) and 2 from b (which starts at x = 5), so
    // radius 0 finds neither and 2.5 finds both.
    EXPECT_TRUE(octree.GetNearestShapes(gp_Pnt(3, 0.5, 0.5), 0.0).empty());
    EXPECT_EQ(octree.GetNearestShapes(gp_Pnt(3, 0.5, 0.5), 2.5).size(), 2u);
    // Ends at x = 4.5, short of b at x = 5; the next box reaches x = 5.5 and overlaps b.
    EXPECT_EQ(octree.GetShapesInBox(Cell(4, 0, 0, 4.5, 1, 1)).size(), 0u);
    EXPECT_EQ(octree.GetShapesInBox(Cell(4, 0, 0, 5.5, 1, 1)).size(), 1u);
    EXPECT_FALSE(octree.GetBoundingBox().IsVoid());
}

TEST_F(ShapeOctreeManagerTest, QueriesAnswerNothingWithoutAnOctree)
{
    const gp_Lin line = Line(0.5, 0.5, -5, 0, 0, 1);
    EXPECT_TRUE(m_mgr.GetCandidateShapes(line, 1e-6).empty());
    EXPECT_TRUE(m_mgr.GetNearestShapes(gp_Pnt(0, 0, 0), 100.0).empty());
    EXPECT_TRUE(m_mgr.GetShapesInBox(Cell(-9, -9, -9, 9, 9, 9)).empty());
    // With no octree built, a rebuild is reported as needed.
    EXPECT_TRUE(m_mgr.IsNeedRebuild());

    // An octree over no shapes answers nothing either.
    m_mgr.AddShapes({});
    EXPECT_TRUE(m_mgr.GetCandidateShapes(line, 1e-6).empty());
    EXPECT_TRUE(m_mgr.GetNearestShapes(gp_Pnt(0, 0, 0), 100.0).empty());
    EXPECT_TRUE(m_mgr.GetShapesInBox(Cell(-9, -9, -9, 9, 9, 9)).empty());

    m_mgr.AddShapes({Cube(0, 0, 0)});
    EXPECT_EQ(m_mgr.GetCandidateShapes(line, 1e-6).size(), 1u);
    // Drops both the held list and the octree.
    m_mgr.ClearShapes();
    EXPECT_TRUE(m_mgr.GetCandidateShapes(line, 1e-6).empty());
    EXPECT_TRUE(m_mgr.GetAllShapes().empty());
}

TEST_F(ShapeOctreeManagerTest, OnlyAddShapesRebuilds)
{
    const gp_Lin line = Line(5.5, 0.5, -5, 0, 0, 1);
    const TopoDS_Shape a = Cube(0, 0, 0);
    const TopoDS_Shape b = Cube(5, 0, 0);
    m_mgr.AddShapes({a});
    EXPECT_TRUE(m_mgr.IsNeedRebuild()); // set again after every rebuild
    // Only appends to the held list: the line at x = 5.5 through b misses it until the next
    // rebuild.
    m_mgr.AddShape(b);
    EXPECT_TRUE(m_mgr.GetCandidateShapes(line, 1e-6).empty());
    EXPECT_EQ(m_mgr.GetAllShapes().size(), 2u);
    // An empty argument still rebuilds over the whole held list of a and b.
    m_mgr.AddShapes({});
    ASSERT_EQ(m_mgr.GetCandidateShapes(line, 1e-6).size(), 1u);
    EXPECT_TRUE(m_mgr.GetCandidateShapes(line, 1e-6)[0].IsEqual(b));

    // Removal changes the held list, not the octree, until the next AddShapes.
    m_mgr.RemoveShape(b);
    EXPECT_EQ(m_mgr.GetAllShapes().size(), 1u);
    // The octree still holds b.
    EXPECT_EQ(m_mgr.GetCandidateShapes(line, 1e-6).size(), 1u);
    m_mgr.AddShapes({});
    EXPECT_TRUE(m_mgr.GetCandidateShapes(line, 1e-6).empty());
}

TEST_F(ShapeOctreeManagerTest, RemovalMatchesTShapeLocationAndOrientation)
{
    const TopoDS_Shape a = Cube(0, 0, 0);
    gp_Trsf move;
    move.SetTranslation(gp_Vec(3, 0, 0));
    const TopoDS_Shape moved = a.Moved(TopLoc_Location(move));
    m_mgr.AddShapes({a, a, moved});
    // Moving `moved` again gives a different location, so nothing matches.
    m_mgr.RemoveShape(moved.Moved(TopLoc_Location(move)));
    EXPECT_EQ(m_mgr.GetAllShapes().size(), 3u);
    // Same TShape and location but the opposite orientation, so it is kept.
    m_mgr.RemoveShape(a.Reversed());
    EXPECT_EQ(m_mgr.GetAllShapes().size(), 3u);
    // Both copies of a go, leaving 1 of 3.
    m_mgr.RemoveShape(a);
    ASSERT_EQ(m_mgr.GetAllShapes().size(), 1u);
    EXPECT_TRUE(m_mgr.GetAllShapes()[0].IsEqual(moved));

    m_mgr.UpdateShape(moved, a);
    ASSERT_EQ(m_mgr.GetAllShapes().size(), 1u);
    EXPECT_TRUE(m_mgr.GetAllShapes()[0].IsEqual(a));
    // An empty removal list changes nothing.
    m_mgr.RemoveShapes({});
    m_mgr.RemoveShapes({a});
    EXPECT_TRUE(m_mgr.GetAllShapes().empty());
}

class OctreeControllerTest : public core_geometry_test::DocumentFixture
{
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        OvraShapeOctreeManager::GetInstance().ClearShapes();
        OvraOctreeUpdateController::SetForceNeedUpdateOctree(false);
    }
    void AddToDocument(const TopoDS_Shape& shape)
    {
        // Added as a free top-level shape, not an assembly; the controller compares the document's
        // shape count with the manager's.
        XCAFDoc_DocumentTool::ShapeTool(m_doc->Main())->AddShape(shape, Standard_False);
    }
};

TEST_F(OctreeControllerTest, CountsDecideUnlessForced)
{
    // An empty document and an empty manager have equal counts.
    EXPECT_FALSE(OvraOctreeUpdateController::NeedUpdateOctree());
    AddToDocument(Cube(0, 0, 0));
    EXPECT_TRUE(OvraOctreeUpdateController::NeedUpdateOctree());
    // As many shapes, even other ones: in step.
    OvraShapeOctreeManager::GetInstance().AddShapes({Cube(7, 7, 7)});
    EXPECT_FALSE(OvraOctreeUpdateController::NeedUpdateOctree());
    OvraOctreeUpdateController::SetForceNeedUpdateOctree(true);
    EXPECT_TRUE(OvraOctreeUpdateController::NeedUpdateOctree());
    EXPECT_TRUE(OvraOctreeUpdateController::NeedUpdateOctree()); // reading keeps the flag
    OvraOctreeUpdateController::SetForceNeedUpdateOctree(false);
    EXPECT_FALSE(OvraOctreeUpdateController::NeedUpdateOctree());
}

} // namespace test_shape_octree_cpp
