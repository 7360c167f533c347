// The shape actor manager: ids, lookups by shape and actor, update, removal and the store's
// bookkeeping, actor set-up and the property setters.

#include "OvraDebugSettings.h"
#include "OvraShapeManager.h"
#include "ShapeActorStore.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <vtkMapper.h>
#include <vtkOpenGLPolyDataMapper.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkPolyDataNormals.h>
#include <vtkProperty.h>

#include <gtest/gtest.h>

namespace test_shape_manager_cpp {

namespace {

// Each call builds a new solid, so two boxes of the same size are still different shapes to the
// manager.
TopoDS_Shape Box(double size = 1.0)
{
    return BRepPrimAPI_MakeBox(size, size, size).Shape();
}

TopoDS_Shape Line()
{
    return BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)).Edge();
}

// The store's index and id maps are inverse, indices 0..n-1, and every id resolves.
void ExpectConsistent(const ShapeActorStore& store)
{
    // For every index, the id stored there must lead back to the same index, have an entry, and be
    // found again from that entry's face actor. A removal that shifts entries without updating any
    // of these maps fails here. ASSERT_NE leaves only this helper, so the calling test goes on.
    for (std::size_t i = 0; i < store.Size(); ++i) {
        const int id = store.IdAtIndex(i);
        EXPECT_EQ(store.IndexOfId(id), static_cast<int>(i));
        ASSERT_NE(store.Entry(id), nullptr);
        EXPECT_EQ(store.IdOfFaceActor(store.At(i).faceActor), id);
    }
}

TEST(ShapeManager, IdsGrowAndAreNeverReused)
{
    OvraShapeManager manager;
    const TopoDS_Shape a = Box(), b = Box(2.0), c = Box(3.0);
    ASSERT_NE(manager.AddOccShape(a), nullptr);
    ASSERT_NE(manager.AddOccShape(b), nullptr);
    EXPECT_EQ(manager.getIdFromShape(a), 0);
    EXPECT_EQ(manager.getIdFromShape(b), 1);

    // Removing a frees id 0, but the next addition still gets id 2, so ids only grow.
    EXPECT_TRUE(manager.RemoveOccShape(a));
    EXPECT_EQ(manager.getIdFromShape(a), -1);
    EXPECT_EQ(manager.Store().IndexOfId(1), 0); // the remaining entry moved down
    manager.AddOccShape(c);
    EXPECT_EQ(manager.getIdFromShape(c), 2);
    EXPECT_EQ(manager.Store().Size(), 2u);
    ExpectConsistent(manager.Store());

    // A second removal of the same shape finds nothing and reports false.
    EXPECT_FALSE(manager.RemoveOccShape(a));
    // A new box with the same dimensions is a different shape, so lookups go by shape identity and
    // not by geometry.
    EXPECT_EQ(manager.getIdFromShape(Box()), -1);
}

TEST(ShapeManager, RemovalsInAnyOrderKeepTheBookkeeping)
{
    OvraShapeManager manager;
    std::vector<TopoDS_Shape> shapes;
    for (int i = 0; i < 6; ++i) {
        shapes.push_back(Box(1.0 + i));
        manager.AddOccShape(shapes.back());
    }
    // Removing ids 3, 0, 5 and 1 from 0..5 leaves 2 and 4 in their order of addition. NextId stays
    // at 6, so freed ids are not handed out again.
    for (int i : {3, 0, 5, 1}) {
        EXPECT_TRUE(manager.RemoveOccShape(shapes[static_cast<std::size_t>(i)]));
        ExpectConsistent(manager.Store());
    }
    EXPECT_EQ(manager.Store().Size(), 2u);
    EXPECT_EQ(manager.Store().IdAtIndex(0), 2);
    EXPECT_EQ(manager.Store().IdAtIndex(1), 4);
    EXPECT_EQ(manager.Store().NextId(), 6);
}

TEST(ShapeManager, LocatedCopySharingTheTShapeIsTheSameShape)
{
    OvraShapeManager manager;
    const TopoDS_Shape box = Box();
    vtkSmartPointer<vtkActor> face = manager.AddOccShape(box);
    gp_Trsf move;
    move.SetTranslation(gp_Vec(5, 0, 0));
    // The translated and reversed copy shares the box's TShape. The lookup therefore finds id 0
    // and the same face actor regardless of location and orientation.
    const TopoDS_Shape moved = box.Moved(TopLoc_Location(move)).Reversed();
    EXPECT_EQ(manager.getIdFromShape(moved), 0);
    EXPECT_EQ(manager.GetVtkActor(moved), face);
    // A setter called through the copy reaches the original entry's face actor.
    manager.SetColor(moved, 0.1, 0.2, 0.3);
    double color[3];
    face->GetProperty()->GetColor(color);
    EXPECT_DOUBLE_EQ(color[2], 0.3);
}

TEST(ShapeManager, FaceAndEdgeActorsAreSetUpFromTheSettings)
{
    // The value is set on the singleton before the manager builds any actor, and the face property
    // picks it up. Because the settings are shared, the value stays in effect for later tests in
    // the same process.
    OvraDebugSettings::GetInstance().SetMatSpecularPower(12.0);
    OvraShapeManager manager;
    const TopoDS_Shape box = Box();
    manager.AddOccShape(box);
    const auto actors = manager.GetActors(box);
    ASSERT_NE(actors.first, nullptr);
    ASSERT_NE(actors.second, nullptr);

    vtkProperty* face = actors.first->GetProperty();
    EXPECT_EQ(face->GetInterpolation(), VTK_PHONG);
    EXPECT_DOUBLE_EQ(face->GetAmbient(), 0.25);
    EXPECT_DOUBLE_EQ(face->GetDiffuse(), 0.65);
    EXPECT_DOUBLE_EQ(face->GetSpecular(), 0.5);
    EXPECT_DOUBLE_EQ(face->GetSpecularPower(), 12.0);
    EXPECT_EQ(face->GetRepresentation(), VTK_SURFACE);
    EXPECT_NE(vtkOpenGLPolyDataMapper::SafeDownCast(actors.first->GetMapper()), nullptr);
    // The mapper draws the normals' output: point normals on the box's 24 nodes.
    auto* drawn = vtkPolyData::SafeDownCast(actors.first->GetMapper()->GetInput());
    ASSERT_NE(drawn, nullptr);
    EXPECT_NE(drawn->GetPointData()->GetNormals(), nullptr);
    // A box gives 12 triangles, two for each of its six faces.
    EXPECT_EQ(drawn->GetNumberOfPolys(), 12);

    vtkProperty* edge = actors.second->GetProperty();
    double color[3];
    edge->GetColor(color);
    // The sum of the three components is zero, so the edges are black, given that none of the
    // components is negative.
    EXPECT_DOUBLE_EQ(color[0] + color[1] + color[2], 0.0);
    EXPECT_FLOAT_EQ(edge->GetLineWidth(), 1.5f);
    EXPECT_EQ(edge->GetRepresentation(), VTK_WIREFRAME);
}

TEST(ShapeManager, EdgesOnlyShapeHasAnEmptyFaceActorAndFaceHasEdges)
{
    OvraShapeManager manager;
    const TopoDS_Shape line = Line();
    vtkSmartPointer<vtkActor> face = manager.AddOccShape(line);
    ASSERT_NE(face, nullptr);
    // A lone edge has no faces, so the face actor exists but draws no polygons, while the edge
    // actor carries the line.
    EXPECT_EQ(vtkPolyData::SafeDownCast(face->GetMapper()->GetInput())->GetNumberOfPolys(), 0);
    EXPECT_NE(manager.GetActors(line).second, nullptr);
}

TEST(ShapeManager, LookupsByActor)
{
    OvraShapeManager manager;
    const TopoDS_Shape box = Box();
    vtkSmartPointer<vtkActor> face = manager.AddOccShape(box);
    vtkSmartPointer<vtkActor> edge = manager.GetActors(box).second;

    // Only face actors resolve to a shape. The edge actor gives a null shape, and removing by it
    // is refused.
    EXPECT_TRUE(manager.GetOccShape(face).IsSame(box));
    EXPECT_TRUE(manager.GetOccShape(edge).IsNull());
    EXPECT_FALSE(manager.RemoveVtkActor(edge));
    // Removing by the face actor drops the whole entry, so neither actor is found afterwards, by
    // shape or in the store.
    EXPECT_TRUE(manager.RemoveVtkActor(face));
    EXPECT_EQ(manager.getIdFromShape(box), -1);
    EXPECT_TRUE(manager.GetOccShape(face).IsNull());
    EXPECT_EQ(manager.GetActors(box).first, nullptr);
    EXPECT_EQ(manager.GetActors(box).second, nullptr);
    EXPECT_EQ(manager.Store().IdOfActor(edge), -1);
}

TEST(ShapeManager, AddingAgainMakesASecondEntryThatLookupsFind)
{
    OvraShapeManager manager;
    const TopoDS_Shape box = Box();
    vtkSmartPointer<vtkActor> first = manager.AddOccShape(box);
    // The second addition makes a new entry with id 1 and new actors. Shape lookups then resolve
    // to this newest entry, and the four actors are two face and edge pairs.
    vtkSmartPointer<vtkActor> second = manager.AddOccShape(box);
    EXPECT_NE(first, second);
    EXPECT_EQ(manager.getIdFromShape(box), 1);
    EXPECT_EQ(manager.GetVtkActor(box), second);
    EXPECT_EQ(manager.GetAllActors().size(), 4u);
    // Removing the newer one leaves the older entry without a shape lookup.
    EXPECT_TRUE(manager.RemoveOccShape(box));
    EXPECT_EQ(manager.getIdFromShape(box), -1);
    EXPECT_EQ(manager.Store().Size(), 1u);
    // The older entry with id 0 stays in the store and can still be reached through its face
    // actor, though no longer through the shape.
    EXPECT_TRUE(manager.GetOccShape(first).IsSame(box));
}

TEST(ShapeManager, AllActorsComeInPairsInOrderOfAddition)
{
    OvraShapeManager manager;
    const TopoDS_Shape box = Box();
    // A single face taken from another box, which gives a second entry with a face actor and an
    // edge actor.
    const TopoDS_Shape face = TopExp_Explorer(Box(2.0), TopAbs_FACE).Current();
    manager.AddOccShape(box);
    manager.AddOccShape(face);
    // Each entry contributes its face actor and then its edge actor, and entries come in the order
    // they were added.
    const auto all = manager.GetAllActors();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0], manager.GetActors(box).first);
    EXPECT_EQ(all[1], manager.GetActors(box).second);
    EXPECT_EQ(all[2], manager.GetActors(face).first);
    EXPECT_EQ(all[3], manager.GetActors(face).second);
}

TEST(ShapeManager, UpdateKeepsTheFaceActorAndMovesTheLookups)
{
    OvraShapeManager manager;
    const TopoDS_Shape oldShape = Box();
    const TopoDS_Shape newShape = BRepPrimAPI_MakeSphere(5.0).Shape();
    vtkSmartPointer<vtkActor> face = manager.AddOccShape(oldShape);
    vtkSmartPointer<vtkActor> edge = manager.GetActors(oldShape).second;

    // The update keeps id 0 and both actors, and moves the shape lookup from the box to the
    // sphere.
    ASSERT_TRUE(manager.UpdateOccShape(oldShape, newShape));
    EXPECT_EQ(manager.GetVtkActor(newShape), face);
    EXPECT_EQ(manager.getIdFromShape(newShape), 0);
    EXPECT_EQ(manager.getIdFromShape(oldShape), -1);
    EXPECT_TRUE(manager.GetOccShape(face).IsSame(newShape));
    EXPECT_EQ(manager.GetActors(newShape).second, edge);
    // The new geometry reaches the actor through a plain mapper.
    auto* drawn = vtkPolyData::SafeDownCast(face->GetMapper()->GetInput());
    ASSERT_NE(drawn, nullptr);
    // The sphere needs more than the box's 12 triangles, which shows that the geometry was
    // replaced. The mapper's input is the poly data object held in the store entry.
    EXPECT_GT(drawn->GetNumberOfPolys(), 12);
    EXPECT_EQ(drawn, manager.Store().Entry(0)->facePolyData.Get());
    double bounds[6];
    face->GetBounds(bounds);
    // bounds[1] is the largest x, which equals the sphere's radius of 5.
    EXPECT_NEAR(bounds[1], 5.0, 1e-6);
    ExpectConsistent(manager.Store());
}

TEST(ShapeManager, UpdateRefusals)
{
    OvraShapeManager manager;
    const TopoDS_Shape box = Box();
    manager.AddOccShape(box);
    EXPECT_FALSE(manager.UpdateOccShape(Box(2.0), Box(3.0)));  // old not registered
    // A null new shape is refused, and the old shape keeps its entry and id.
    EXPECT_FALSE(manager.UpdateOccShape(box, TopoDS_Shape())); // null new shape
    EXPECT_EQ(manager.getIdFromShape(box), 0);
    // Updating with the same TShape keeps the lookup.
    EXPECT_TRUE(manager.UpdateOccShape(box, box));
    EXPECT_EQ(manager.getIdFromShape(box), 0);
}

TEST(ShapeManager, EntryWithoutEdgeActorGetsNoneOnUpdate)
{
    OvraShapeManager manager;
    // A vertex has no edge line.
    const TopoDS_Shape vertex = TopExp_Explorer(Box(), TopAbs_VERTEX).Current();
    manager.AddOccShape(vertex);
    EXPECT_EQ(manager.GetActors(vertex).second, nullptr);
    const TopoDS_Shape box = Box();
    ASSERT_TRUE(manager.UpdateOccShape(vertex, box));
    EXPECT_EQ(manager.GetActors(box).second, nullptr);
    // Edge setters do nothing without an edge actor.
    manager.SetEdgeColor(box, 1, 0, 0);
    manager.SetEdgeWidth(box, 3);
    manager.SetEdgeVisibility(box, false);
}

TEST(ShapeManager, PropertySetters)
{
    OvraShapeManager manager;
    const TopoDS_Shape box = Box();
    const TopoDS_Shape other = Box(2.0);
    manager.AddOccShape(box);
    manager.AddOccShape(other);
    const auto actors = manager.GetActors(box);

    manager.SetOpacity(box, 0.4);
    EXPECT_DOUBLE_EQ(actors.first->GetProperty()->GetOpacity(), 0.4);
    manager.SetVisibility(box, false);
    EXPECT_FALSE(actors.first->GetVisibility());
    // Hiding the shape hides both of its actors.
    EXPECT_FALSE(actors.second->GetVisibility());
    manager.SetEdgeColor(box, 0.2, 0.3, 0.4);
    double color[3];
    actors.second->GetProperty()->GetColor(color);
    EXPECT_DOUBLE_EQ(color[1], 0.3);
    manager.SetEdgeWidth(box, 2.5);
    EXPECT_FLOAT_EQ(actors.second->GetProperty()->GetLineWidth(), 2.5f);
    manager.SetEdgeVisibility(box, true);
    EXPECT_TRUE(actors.second->GetVisibility());

    // The setters for all entries reach the edge actor of every entry, including the second box.
    manager.SetEdgeColorForAll(0.9, 0.9, 0.9);
    manager.SetEdgeVisibilityForAll(false);
    for (const TopoDS_Shape& s : {box, other}) {
        manager.GetActors(s).second->GetProperty()->GetColor(color);
        EXPECT_DOUBLE_EQ(color[0], 0.9);
        EXPECT_FALSE(manager.GetActors(s).second->GetVisibility());
    }

    // Unregistered shapes are ignored.
    manager.SetColor(Box(4.0), 1, 0, 0);
    // A box that was never added is ignored, with no effect and no failure.
    manager.SetVisibility(Box(4.0), true);
}

TEST(ShapeManager, DisplayModeTextsAreExact)
{
    OvraShapeManager manager;
    const TopoDS_Shape box = Box();
    vtkProperty* face = manager.AddOccShape(box)->GetProperty();
    vtkProperty* edge = manager.GetActors(box).second->GetProperty();
    struct Case
    {
        const char* mode;
        int expected;
    };
    // The cases run in order, and each expectation depends on the one before. Only the exact
    // lowercase texts change the face representation; "Surface", "WIREFRAME" and "" leave the
    // previous mode in place. The edge actor stays wireframe throughout.
    const Case cases[] = {{"wireframe", VTK_WIREFRAME}, {"Surface", VTK_WIREFRAME}, {"points", VTK_POINTS},
        {"WIREFRAME", VTK_POINTS}, {"surface", VTK_SURFACE}, {"", VTK_SURFACE}};
    for (const Case& c : cases) {
        manager.SetDisplayMode(box, c.mode);
        EXPECT_EQ(face->GetRepresentation(), c.expected) << c.mode;
        EXPECT_EQ(edge->GetRepresentation(), VTK_WIREFRAME) << c.mode;
    }
}

TEST(ShapeManager, CombinedActorAppendsEveryEntryAndIsKept)
{
    OvraShapeManager manager;
    // A combined actor exists even before any shape is added, and its input then has no points.
    vtkSmartPointer<vtkActor> empty = manager.GetCombinedActor();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(vtkPolyData::SafeDownCast(empty->GetMapper()->GetInput())->GetNumberOfPoints(), 0);

    manager.AddOccShape(Box());
    manager.AddOccShape(Line());
    vtkSmartPointer<vtkActor> combined = manager.GetCombinedActor();
    // The same actor object is returned again, with its input rebuilt from every entry.
    EXPECT_EQ(combined, empty);
    auto* poly = vtkPolyData::SafeDownCast(combined->GetMapper()->GetInput());
    EXPECT_EQ(poly->GetNumberOfPolys(), 12);
    // The box gives 12 triangles and 24 edge lines (each of its 12 edges is met once per face),
    // and the line adds one segment but no polygons.
    EXPECT_EQ(poly->GetNumberOfLines(), 24 + 1);
}

} // namespace

} // namespace test_shape_manager_cpp
