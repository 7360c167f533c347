// The viewer's four maps through add, remove, both refreshes, pruning and the full refresh,
// and the attribute rules: colour, opacity, display mode, visibility and the no-polygon
// warning.

#include "DrawerOutput.h"
#include "OvraSelectionMgr.h"
#include "OvraShapeEntity.h"
#include "OvraShapeManager.h"
#include "ShapeLabelMgr.h"
#include "ShapeMapEntityMgr.h"
#include "ViewerTestSupport.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <TDF_Tool.hxx>
#include <TopExp_Explorer.hxx>
#include <gp_Pln.hxx>

#include <vtkMapper.h>
#include <vtkPolyData.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace test_viewer_actors_cpp {

namespace {

using viewer_test::AddBox;
using viewer_test::ColorOf;
using viewer_test::Rgb;
using viewer_test::TestViewer;

// Gives the label's entry string from TDF_Tool, so it can be compared with the keys in the
// viewer's label-key maps.
std::string KeyOf(const TDF_Label& label)
{
    TCollection_AsciiString entry;
    TDF_Tool::Entry(label, entry);
    return entry.ToCString();
}

// For example, 0.5 × 0.82 + 0.12 and the literal 0.53 can differ in their last bits. Rounding both
// sides makes them compare equal.
Rgb Near(const Rgb& c)
{
    // Rounds to 1e-9 so that computed colours compare as written.
    Rgb r;
    for (int i = 0; i < 3; ++i)
        r[i] = std::round(c[i] * 1e9) / 1e9;
    return r;
}

// Each case starts from a new document. The lookups search by TShape, so any copy of a shape finds
// the same map entry. The actor lookups return nullptr when the shape has no entry, and InRenderer
// is false for null.
class ViewerActorsTest : public ::testing::Test
{
protected:
    void SetUp() override { viewer_test::NewDocument(); }

    vtkActor* FaceOf(const TopoDS_Shape& shape)
    {
        auto it = viewer.GetTopoDSShapeToActorMap().find(shape.TShape());
        return it == viewer.GetTopoDSShapeToActorMap().end() ? nullptr : it->second.actor.Get();
    }
    vtkActor* EdgeOf(const TopoDS_Shape& shape)
    {
        auto it = viewer.GetTopoDSShapeEdgeToActorMap().find(shape.TShape());
        return it == viewer.GetTopoDSShapeEdgeToActorMap().end() ? nullptr : it->second.actor.Get();
    }
    bool InRenderer(vtkActor* actor) { return actor && viewer.GetRenderer()->HasViewProp(actor); }
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();

    // `viewer` refers into `sized`. It is declared after `sized`, so it is initialised once
    // `sized` exists.
    viewer_test::SizedViewer sized;
    TestViewer& viewer = sized.viewer;
};

TEST_F(ViewerActorsTest, AddedShapeHasBothActorsInItsDocumentColour)
{
    const TopoDS_Shape box = AddBox(gp_Pnt(0, 0, 0), 1, 2, 3, {0.5, 0.25, 1.0});
    const std::string key = viewer.BuildLabelKey(box);
    ASSERT_FALSE(key.empty());
    viewer.AddShapeToViewer_Raw(box);

    vtkActor* face = FaceOf(box);
    vtkActor* edge = EdgeOf(box);
    ASSERT_NE(face, nullptr);
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(face, viewer.GetShapeManager()->GetActors(box).first.Get());
    EXPECT_TRUE(InRenderer(face));
    EXPECT_TRUE(InRenderer(edge));
    EXPECT_FALSE(face->GetPickable());
    EXPECT_EQ(ColorOf(face), (Rgb{0.5, 0.25, 1.0}));
    // The edge colour is the face colour × 0.82 + 0.12 in each channel. Here 0.5 gives 0.53, 0.25
    // gives 0.325, and 1.0 gives 0.94.
    EXPECT_EQ(Near(ColorOf(edge)), Near({0.5 * 0.82 + 0.12, 0.25 * 0.82 + 0.12, 0.94}));
    EXPECT_DOUBLE_EQ(face->GetProperty()->GetOpacity(), 1.0);
    EXPECT_FLOAT_EQ(edge->GetProperty()->GetLineWidth(), 1.4f);
    EXPECT_TRUE(edge->GetProperty()->GetBackfaceCulling());
    EXPECT_TRUE(edge->GetProperty()->GetLighting());
    EXPECT_TRUE(edge->GetVisibility());
    // Polygon offset is a global mapper setting. It keeps the edge lines from fighting with the
    // coincident faces.
    EXPECT_EQ(vtkMapper::GetResolveCoincidentTopology(), VTK_RESOLVE_POLYGON_OFFSET);
    // Both label-key maps are keyed by the box's label key, and both point to the same TShape.
    EXPECT_EQ(viewer.LabelKeyToSolidTShapeMap.at(key), box.TShape());
    EXPECT_EQ(viewer.LabelKeyToEdgeTShapeMap.at(key), box.TShape());
    const actorCuller& entry = viewer.GetTopoDSShapeToActorMap().at(box.TShape());
    EXPECT_TRUE(entry.visible);
    EXPECT_TRUE(entry.notCulled);
}

TEST_F(ViewerActorsTest, ShapeWithoutLabelGetsTheDefaultColourAndNoKey)
{
    const TopoDS_Shape loose = viewer_test::MakeBox(gp_Pnt(0, 0, 0), 1, 1, 1);
    viewer.AddShapeToViewer_Raw(loose);
    // With no label there is no document colour, so the face takes the default (0.7, 0.2, 0.8).
    // The edge follows the same rule: 0.694, 0.284 and 0.776.
    EXPECT_EQ(ColorOf(FaceOf(loose)), (Rgb{0.7, 0.2, 0.8}));
    EXPECT_EQ(Near(ColorOf(EdgeOf(loose))), Near({0.694, 0.284, 0.776}));
    EXPECT_TRUE(viewer.LabelKeyToSolidTShapeMap.empty());
    EXPECT_TRUE(viewer.LabelKeyToEdgeTShapeMap.empty());
}

TEST_F(ViewerActorsTest, EdgeColourFollowsTheFaceColour)
{
    const struct
    {
        Rgb face;
        Rgb edge;
    } cases[] = {{{0, 0, 0}, {0.12, 0.12, 0.12}}, {{1, 1, 1}, {0.94, 0.94, 0.94}}, {{0.5, 0, 1}, {0.53, 0.12, 0.94}}};
    for (const auto& c : cases) {
        const TopoDS_Shape box = AddBox(gp_Pnt(0, 0, 0), 1, 1, 1, c.face);
        viewer.AddShapeToViewer_Raw(box);
        EXPECT_EQ(Near(ColorOf(EdgeOf(box))), Near(c.edge));
    }
}

TEST_F(ViewerActorsTest, DisplayModeAtAddAndInTheAttributePass)
{
    const struct
    {
        const char* mode;
        int representation;
        bool edgesShown;
        float edgeWidth;
    } cases[] = {{"surface", VTK_SURFACE, true, 1.4f}, {"wireframe", VTK_WIREFRAME, true, 1.8f},
        {"points", VTK_POINTS, false, 1.4f}};
    for (const auto& c : cases) {
        const TopoDS_Shape box = AddBox(gp_Pnt(0, 0, 0), 1, 1, 1, {1, 0, 0});
        labels->SetShapeDisplayMode(box, c.mode);
        viewer.AddShapeToViewer_Raw(box);
        EXPECT_EQ(FaceOf(box)->GetProperty()->GetRepresentation(), c.representation) << c.mode;
        EXPECT_EQ(EdgeOf(box)->GetVisibility() != 0, c.edgesShown) << c.mode;
        EXPECT_FLOAT_EQ(EdgeOf(box)->GetProperty()->GetLineWidth(), c.edgeWidth) << c.mode;

        // Back to surface in the document, then the other way round through the pass.
        labels->SetShapeDisplayMode(box, "surface");
        viewer.RefreshShapeAttributes(box);
        EXPECT_EQ(FaceOf(box)->GetProperty()->GetRepresentation(), VTK_SURFACE) << c.mode;
        labels->SetShapeDisplayMode(box, c.mode);
        // The pointer overload is used here, so both the reference and pointer forms go through
        // the same attribute pass.
        viewer.RefreshShapeAttributes(&box);
        EXPECT_EQ(FaceOf(box)->GetProperty()->GetRepresentation(), c.representation) << c.mode;
        EXPECT_EQ(EdgeOf(box)->GetVisibility() != 0, c.edgesShown) << c.mode;
        // The edge map's visible flag has to follow the edge actor, or later culling would restore
        // the wrong visibility.
        EXPECT_EQ(viewer.GetTopoDSShapeEdgeToActorMap().at(box.TShape()).visible, c.edgesShown);
    }
    // A null pointer must simply return. Passing the call is all that is expected.
    viewer.RefreshShapeAttributes(static_cast<const TopoDS_Shape*>(nullptr));
}

TEST_F(ViewerActorsTest, AttributePassAppliesColourOpacityAndVisibility)
{
    const TopoDS_Shape box = AddBox(gp_Pnt(0, 0, 0), 1, 1, 1, {1, 0, 0});
    viewer.AddShapeToViewer_Raw(box);
    vtkActor* face = FaceOf(box);
    const struct
    {
        double transparency;
        double opacity;
    } cases[] = {{0.3, 0.3}, {1.7, 1.0}, {-0.2, 1.0}, {0.0, 0.0}, {1.0, 1.0}};
    for (const auto& c : cases) {
        labels->SetShapeTransparent(box, c.transparency);
        viewer.RefreshShapeAttributes(box);
        EXPECT_DOUBLE_EQ(face->GetProperty()->GetOpacity(), c.opacity) << c.transparency;
    }

    double r = 0.0, g = 0.0, b = 1.0;
    labels->SetShapeColor(box, r, g, b);
    labels->SetShapeVisibilty(box, false);
    viewer.RefreshShapeAttributes(box);
    EXPECT_EQ(ColorOf(face), (Rgb{0, 0, 1}));
    // Blue (0, 0, 1) maps to the edge colour (0.12, 0.12, 0.94) by the same × 0.82 + 0.12 rule.
    EXPECT_EQ(Near(ColorOf(EdgeOf(box))), Near({0.12, 0.12, 0.94}));
    EXPECT_FALSE(face->GetVisibility());
    EXPECT_FALSE(EdgeOf(box)->GetVisibility());
    EXPECT_FALSE(viewer.GetTopoDSShapeToActorMap().at(box.TShape()).visible);
    // The only model shape is hidden now, so no model actor counts as visible.
    EXPECT_FALSE(viewer.HasVisibleModelActor());

    labels->SetShapeVisibilty(box, true);
    std::vector<TopoDS_Shape> all{box};
    // The status pass over the listed shapes reads the document visibility back onto the actors.
    viewer.UpdateShapeStatus(all);
    EXPECT_TRUE(face->GetVisibility());
    EXPECT_TRUE(viewer.HasVisibleModelActor());
}

// For a shape with no label, the pass keeps the actor in the renderer, visible and unpickable. It
// replaces the yellow set on screen with light grey, but leaves the hand-set dark grey alone.
TEST_F(ViewerActorsTest, ActorOfAShapeWithoutLabelStaysDrawnThroughThePass)
{
    const TopoDS_Shape loose = viewer_test::MakeBox(gp_Pnt(0, 0, 0), 1, 1, 1);
    viewer.AddShapeToViewer_Raw(loose);
    vtkActor* face = FaceOf(loose);
    face->GetProperty()->SetColor(1, 1, 0);
    face->PickableOn();
    viewer.RefreshShapeAttributes(loose);
    EXPECT_TRUE(InRenderer(face));
    EXPECT_TRUE(face->GetVisibility());
    EXPECT_FALSE(face->GetPickable());
    EXPECT_EQ(ColorOf(face), (Rgb{0.8, 0.8, 0.8}));
    face->GetProperty()->SetColor(0.3, 0.3, 0.3);
    viewer.RefreshShapeAttributes(loose);
    EXPECT_EQ(ColorOf(face), (Rgb{0.3, 0.3, 0.3}));
}

TEST_F(ViewerActorsTest, SurfaceWithoutPolygonsIsReportedOnceAndHidesItsEdges)
{
    ::setenv("OVRA_DUMP_MESSAGE", "1", 1);
    std::vector<std::string> messages;
    // The lambda is tied to this local object's lifetime, so the connection goes away when the
    // case ends.
    QObject listening; // the connection ends with the test
    QObject::connect(DrawerOutput::GetInstance(), &DrawerOutput::MessageWidgetMessage, &listening,
        [&](int level, const QString& text) {
            if (level == 2)
                messages.push_back(text.toStdString());
        });

    const TopoDS_Shape box = AddBox(gp_Pnt(0, 0, 0), 1, 1, 1, {1, 0, 0});
    TopoDS_Shape named = box;
    // The name carries percent signs, and the warning is expected to show them unchanged.
    labels->SetShapeName(&named, "Part %s 100%");
    viewer.AddShapeToViewer_Raw(box);
    // The face geometry vanishes, as after a failed meshing.
    vtkActor* face = FaceOf(box);
    // The empty poly data leaves the face mapper with no polygons, so the count in the warning is
    // 0.
    face->GetMapper()->SetInputDataObject(vtkSmartPointer<vtkPolyData>::New());
    viewer.RefreshShapeAttributes(box);
    // The attribute pass runs twice, but the warning must be counted only once.
    viewer.RefreshShapeAttributes(box);
    const std::string expected =
        "Warning: polyCount=0 [unknown], shape cannot be rendered as surface: Part %s 100%";
    EXPECT_EQ(std::count(messages.begin(), messages.end(), expected), 1);
    // The full attribute pass ends with the edges following the display rule alone...
    EXPECT_TRUE(EdgeOf(box)->GetVisibility());
    // ...while the visibility pass hides the edges of a surface it cannot draw, warning once
    // from its own set.
    viewer.UpdateActorVisibilityByShapeAttribute(box);
    // The second visibility call adds no warning. The total of 2 means this pass warns once,
    // tracked apart from the attribute pass.
    viewer.UpdateActorVisibilityByShapeAttribute(box);
    EXPECT_FALSE(EdgeOf(box)->GetVisibility());
    EXPECT_EQ(std::count(messages.begin(), messages.end(), expected), 2);

    // A wire shape without faces never warns.
    const TopoDS_Shape edge = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)).Edge();
    viewer_test::AddShapeToDocument(edge, {0, 1, 0});
    viewer.AddShapeToViewer_Raw(edge);
    // Earlier warnings are cleared, so an empty list proves that the wire shape itself raised
    // none.
    messages.clear();
    viewer.RefreshShapeAttributes(edge);
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(EdgeOf(edge)->GetVisibility());
}

// Adding a shape that is already shown builds a new face actor and resets both flags to true. The
// shape manager keeps id 1 and does not hand out a second one.
TEST_F(ViewerActorsTest, AddingTheSameShapeAgainOverwritesItsEntries)
{
    const TopoDS_Shape box = AddBox(gp_Pnt(0, 0, 0), 1, 1, 1, {1, 0, 0});
    viewer.AddShapeToViewer_Raw(box);
    vtkActor* first = FaceOf(box);
    // Both flags are cleared by hand, so that the re-add can be seen setting them back to true.
    viewer.GetTopoDSShapeToActorMap().at(box.TShape()).visible = false;
    viewer.GetTopoDSShapeToActorMap().at(box.TShape()).notCulled = false;
    viewer.AddShapeToViewer_Raw(box);
    const actorCuller& entry = viewer.GetTopoDSShapeToActorMap().at(box.TShape());
    EXPECT_NE(entry.actor.Get(), first);
    EXPECT_TRUE(entry.visible);
    EXPECT_TRUE(entry.notCulled);
    EXPECT_EQ(viewer.GetShapeManager()->getIdFromShape(box), 1);
}

TEST_F(ViewerActorsTest, RemoveTakesTheActorsOutAndRenders)
{
    const TopoDS_Shape box = AddBox(gp_Pnt(0, 0, 0), 1, 1, 1, {1, 0, 0});
    const TopoDS_Shape other = AddBox(gp_Pnt(5, 0, 0), 1, 1, 1, {0, 1, 0});
    viewer.AddShapeToViewer_Raw(box);
    viewer.AddShapeToViewer_Raw(other);
    vtkActor* face = FaceOf(box);
    vtkActor* edge = EdgeOf(box);
    viewer.CountRenders();
    // A copy shares the box's TShape, so removing it finds the same entries.
    TopoDS_Shape copy = box;
    viewer.RemoveShapeFromViewer(&copy);
    EXPECT_EQ(viewer.Renders(), 1);
    EXPECT_FALSE(InRenderer(face));
    EXPECT_FALSE(InRenderer(edge));
    EXPECT_EQ(FaceOf(box), nullptr);
    EXPECT_EQ(EdgeOf(box), nullptr);
    EXPECT_EQ(viewer.LabelKeyToSolidTShapeMap.count(viewer.BuildLabelKey(box)), 0u);
    EXPECT_EQ(viewer.GetShapeManager()->getIdFromShape(box), -1);
    EXPECT_NE(FaceOf(other), nullptr);

    viewer.RemoveShapeVectorFromViewer({other, box});
    // The vector removal renders once for each listed shape, including the box that was already
    // removed. That takes the count from 1 to 3.
    EXPECT_EQ(viewer.Renders(), 3); // one per shape
    EXPECT_TRUE(viewer.GetTopoDSShapeToActorMap().empty());
    EXPECT_TRUE(viewer.LabelKeyToSolidTShapeMap.empty());
}

TEST_F(ViewerActorsTest, RemovingAShapeWhoseLabelIsGoneLeavesItsKeyForTheFullRefresh)
{
    const TopoDS_Shape box = AddBox(gp_Pnt(0, 0, 0), 1, 1, 1, {1, 0, 0});
    viewer.AddShapeToViewer_Raw(box);
    // Once the label is gone, the removal can no longer build the key, so the label-key entries
    // stay behind. The full refresh is what clears them.
    labels->RemoveShape(box);
    TopoDS_Shape copy = box;
    viewer.RemoveShapeFromViewer(&copy);
    EXPECT_EQ(viewer.LabelKeyToSolidTShapeMap.size(), 1u);
    viewer.m_Slot_RefreshAllActor();
    EXPECT_TRUE(viewer.LabelKeyToSolidTShapeMap.empty());
    EXPECT_TRUE(viewer.LabelKeyToEdgeTShapeMap.empty());
}

TEST_F(ViewerActorsTest, RefreshFromALabelNeverShownAddsAndRenders)
{
    const TopoDS_Shape box = AddBox(gp_Pnt(0, 0, 0), 1, 1, 1, {1, 0, 0});
    viewer.CountRenders();
    // A label that was never shown is added and rendered once.
    viewer.RefreshShapeFromLabel(labels->GetShapeLabel(box), box);
    EXPECT_NE(FaceOf(box), nullptr);
    EXPECT_EQ(viewer.Renders(), 1);
    // A null label, or an empty shape, adds nothing and leaves the render count at 1.
    viewer.RefreshShapeFromLabel(TDF_Label(), box);
    viewer.RefreshShapeFromLabel(labels->GetShapeLabel(box), TopoDS_Shape());
    EXPECT_EQ(viewer.Renders(), 1);
}

TEST_F(ViewerActorsTest, RefreshFromLabelReplacesTheActorsInTheDocumentsColour)
{
    const TopoDS_Shape oldShape = AddBox(gp_Pnt(0, 0, 0), 1, 1, 1, {0, 0, 1});
    const TDF_Label label = labels->GetShapeLabel(oldShape);
    viewer.AddShapeToViewer_Raw(oldShape);
    // Held, so that a new actor cannot take the old one's address.
    vtkSmartPointer<vtkActor> oldFace = FaceOf(oldShape);
    vtkSmartPointer<vtkActor> oldEdge = EdgeOf(oldShape);
    oldFace->GetProperty()->SetColor(1, 1, 0); // highlighted on screen
    // Registers the entity under the old shape. After the refresh, the manager must find it under
    // the new shape only.
    OvraShapeEntity entity(oldShape);
    ASSERT_EQ(ShapeMapEntityMgr::GetEntity(oldShape), &entity);

    // The rebuilt shape goes onto the label; the document's colour stays blue.
    const TopoDS_Shape newShape = BRepPrimAPI_MakeSphere(gp_Pnt(0, 0, 0), 2.0).Shape();
    // Binds the sphere to the box's existing label, as a rebuild would.
    labels->ConnectShapeAndLable(newShape, label);
    viewer.RefreshShapeFromLabel(label, newShape);

    // The old face actor had been coloured yellow on screen. The new actors take the document's
    // blue instead.
    EXPECT_FALSE(InRenderer(oldFace));
    EXPECT_FALSE(InRenderer(oldEdge));
    EXPECT_EQ(FaceOf(oldShape), nullptr);
    EXPECT_EQ(EdgeOf(oldShape), nullptr);
    EXPECT_EQ(viewer.GetShapeManager()->getIdFromShape(oldShape), -1);
    ASSERT_NE(FaceOf(newShape), nullptr);
    EXPECT_TRUE(InRenderer(FaceOf(newShape)));
    EXPECT_EQ(ColorOf(FaceOf(newShape)), (Rgb{0, 0, 1}));
    const std::string key = KeyOf(label);
    EXPECT_EQ(viewer.LabelKeyToSolidTShapeMap.at(key), newShape.TShape());
    EXPECT_EQ(viewer.LabelKeyToEdgeTShapeMap.at(key), newShape.TShape());
    // The document keeps its colour; the entity follows the new shape.
    double r = 0, g = 0, b = 0;
    ASSERT_TRUE(labels->GetShapeColor(newShape, r, g, b));
    EXPECT_EQ((Rgb{r, g, b}), (Rgb{0, 0, 1}));
    EXPECT_EQ(ShapeMapEntityMgr::GetEntity(newShape), &entity);
    EXPECT_EQ(ShapeMapEntityMgr::GetEntity(oldShape), nullptr);
}

TEST_F(ViewerActorsTest, RefreshWithOldTShapeKeepsTheOldColourOnlyForShapesWithoutColour)
{
    const struct
    {
        Rgb onScreen;
        Rgb expected;
    } cases[] = {{{0.2, 0.4, 0.6}, {0.2, 0.4, 0.6}}, {{1, 1, 0}, {0.7, 0.2, 0.8}}};
    for (const auto& c : cases) {
        const TopoDS_Shape oldShape = viewer_test::MakeBox(gp_Pnt(0, 0, 0), 1, 1, 1);
        viewer.AddShapeToViewer_Raw(oldShape);
        FaceOf(oldShape)->GetProperty()->SetColor(c.onScreen[0], c.onScreen[1], c.onScreen[2]);
        const TopoDS_Shape newShape = viewer_test::MakeBox(gp_Pnt(0, 0, 0), 2, 2, 2);
        viewer.RefreshShapeWithOldTShape(oldShape, newShape);
        EXPECT_EQ(FaceOf(oldShape), nullptr);
        ASSERT_NE(FaceOf(newShape), nullptr);
        EXPECT_EQ(ColorOf(FaceOf(newShape)), c.expected);
        // For the carried colour, the edges come out as 0.284, 0.448 and 0.612.
        EXPECT_EQ(Near(ColorOf(EdgeOf(newShape))),
            Near({c.expected[0] * 0.82 + 0.12, c.expected[1] * 0.82 + 0.12, c.expected[2] * 0.82 + 0.12}));
    }
}

TEST_F(ViewerActorsTest, RefreshWithOldTShapeInTheDocumentTakesTheLabelsColour)
{
    const TopoDS_Shape oldShape = AddBox(gp_Pnt(0, 0, 0), 1, 1, 1, {0, 1, 0});
    const TDF_Label label = labels->GetShapeLabel(oldShape);
    viewer.AddShapeToViewer_Raw(oldShape);
    FaceOf(oldShape)->GetProperty()->SetColor(0.3, 0.3, 0.3);
    const TopoDS_Shape newShape = viewer_test::MakeBox(gp_Pnt(0, 0, 0), 2, 2, 2);
    labels->ConnectShapeAndLable(newShape, label);
    // Passes the old TShape by its numeric address. Because the new shape sits on the old label,
    // the label's green wins over the grey set on screen.
    viewer.RefreshShapeWithOldTShape(reinterpret_cast<std::uint64_t>(oldShape.TShape().get()), newShape);
    EXPECT_EQ(ColorOf(FaceOf(newShape)), (Rgb{0, 1, 0}));
    EXPECT_EQ(viewer.LabelKeyToSolidTShapeMap.at(KeyOf(label)), newShape.TShape());

    // Address 0, or one the viewer does not show: a plain add.
    const TopoDS_Shape third = viewer_test::MakeBox(gp_Pnt(5, 0, 0), 1, 1, 1);
    // Both an empty shape and an address that no shown TShape has fall through to a plain add. The
    // already-shown new shape is left alone.
    viewer.RefreshShapeWithOldTShape(TopoDS_Shape(), third);
    EXPECT_NE(FaceOf(third), nullptr);
    const TopoDS_Shape fourth = viewer_test::MakeBox(gp_Pnt(9, 0, 0), 1, 1, 1);
    viewer.RefreshShapeWithOldTShape(12345u, fourth);
    EXPECT_NE(FaceOf(fourth), nullptr);
    EXPECT_NE(FaceOf(newShape), nullptr);
}

TEST_F(ViewerActorsTest, PruneDropsShapesTheDocumentNoLongerHolds)
{
    const TopoDS_Shape kept = AddBox(gp_Pnt(0, 0, 0), 1, 1, 1, {1, 0, 0});
    const TopoDS_Shape gone = AddBox(gp_Pnt(5, 0, 0), 1, 1, 1, {0, 1, 0});
    viewer.AddShapeToViewer_Raw(kept);
    viewer.AddShapeToViewer_Raw(gone);
    vtkActor* goneFace = FaceOf(gone);
    labels->RemoveShape(gone);
    // Drops every entry whose shape the document no longer holds. This takes it out of the
    // renderer, the shape manager and the label-key map, while the kept box's entry stays.
    viewer.PruneNullShapeActorMappings();
    EXPECT_EQ(FaceOf(gone), nullptr);
    EXPECT_EQ(EdgeOf(gone), nullptr);
    EXPECT_FALSE(InRenderer(goneFace));
    EXPECT_EQ(viewer.GetShapeManager()->getIdFromShape(gone), -1);
    EXPECT_EQ(viewer.LabelKeyToSolidTShapeMap.size(), 1u);
    EXPECT_NE(FaceOf(kept), nullptr);
}

TEST_F(ViewerActorsTest, FullRefreshFollowsVisibilityAndReplacedShapes)
{
    const TopoDS_Shape a = AddBox(gp_Pnt(0, 0, 0), 1, 1, 1, {1, 0, 0});
    const TopoDS_Shape b = AddBox(gp_Pnt(5, 0, 0), 1, 1, 1, {0, 1, 0});
    viewer.CountRenders();
    // The full refresh adds each labelled document shape that is not yet shown, and renders once.
    viewer.m_Slot_RefreshAllActor();
    EXPECT_EQ(viewer.Renders(), 1);
    ASSERT_NE(FaceOf(a), nullptr);
    ASSERT_NE(FaceOf(b), nullptr);
    vtkActor* faceA = FaceOf(a);

    // Nothing changed: nothing is made again.
    viewer.m_Slot_RefreshAllActor();
    EXPECT_EQ(FaceOf(a), faceA);

    // Hidden in the document: gone from the viewer; shown again: back.
    labels->SetShapeVisibilty(a, false);
    // A shape hidden in the document is removed from every map, not just made invisible. Showing
    // it again builds it anew.
    viewer.m_Slot_RefreshAllActor();
    EXPECT_EQ(FaceOf(a), nullptr);
    EXPECT_FALSE(InRenderer(faceA));
    EXPECT_EQ(viewer.LabelKeyToSolidTShapeMap.count(viewer.BuildLabelKey(a)), 0u);
    EXPECT_EQ(viewer.GetShapeManager()->getIdFromShape(a), -1);
    labels->SetShapeVisibilty(a, true);
    viewer.m_Slot_RefreshAllActor();
    ASSERT_NE(FaceOf(a), nullptr);
    EXPECT_TRUE(InRenderer(FaceOf(a)));

    // A label that now holds another shape is replaced in place.
    const TDF_Label labelB = labels->GetShapeLabel(b);
    const TopoDS_Shape b2 = BRepPrimAPI_MakeSphere(gp_Pnt(5, 0, 0), 1.0).Shape();
    labels->ConnectShapeAndLable(b2, labelB);
    // The label now holds a sphere, so the box's actors give way to the sphere's under the same
    // key, in the label's green. Two face entries remain.
    viewer.m_Slot_RefreshAllActor();
    EXPECT_EQ(FaceOf(b), nullptr);
    ASSERT_NE(FaceOf(b2), nullptr);
    EXPECT_EQ(viewer.LabelKeyToSolidTShapeMap.at(KeyOf(labelB)), b2.TShape());
    EXPECT_EQ(ColorOf(FaceOf(b2)), (Rgb{0, 1, 0}));
    EXPECT_EQ(viewer.GetTopoDSShapeToActorMap().size(), 2u);
}

TEST_F(ViewerActorsTest, FullRefreshOfAnEmptyDocumentEmptiesEveryMap)
{
    viewer.AddShapeToViewer_Raw(AddBox(gp_Pnt(0, 0, 0), 1, 1, 1, {1, 0, 0}));
    viewer.AddShapeToViewer_Raw(viewer_test::MakeBox(gp_Pnt(0, 0, 0), 1, 1, 1));
    // A new document empties everything. That includes the loose shape, which never had a label.
    viewer_test::NewDocument();
    viewer.CountRenders();
    viewer.m_Slot_RefreshAllActor();
    EXPECT_TRUE(viewer.GetTopoDSShapeToActorMap().empty());
    EXPECT_TRUE(viewer.GetTopoDSShapeEdgeToActorMap().empty());
    EXPECT_TRUE(viewer.LabelKeyToSolidTShapeMap.empty());
    EXPECT_TRUE(viewer.LabelKeyToEdgeTShapeMap.empty());
    EXPECT_EQ(viewer.Renders(), 1);
}

TEST_F(ViewerActorsTest, SelectionSlotsRestyleAndShowOnly)
{
    const TopoDS_Shape a = AddBox(gp_Pnt(0, 0, 0), 1, 1, 1, {1, 0, 0});
    const TopoDS_Shape b = AddBox(gp_Pnt(5, 0, 0), 1, 1, 1, {0, 1, 0});
    viewer.AddShapeToViewer_Raw(a);
    viewer.AddShapeToViewer_Raw(b);
    OvraSelectionMgr* selection = OvraSelectionMgr::GetInstance();

    // Show only the selection; an empty one hides every model actor.
    viewer.m_Slot_ShowOnlyForShapes();
    EXPECT_FALSE(viewer.HasVisibleModelActor());
    selection->AddToSelectionList(a);
    viewer.m_Slot_ShowOnlyForShapes();
    EXPECT_TRUE(FaceOf(a)->GetVisibility());
    EXPECT_TRUE(EdgeOf(a)->GetVisibility());
    EXPECT_FALSE(FaceOf(b)->GetVisibility());
    EXPECT_FALSE(viewer.GetTopoDSShapeToActorMap().at(b.TShape()).visible);
    // Show-only changes the actors and their visible flags but never the document's visibility.
    EXPECT_TRUE(labels->GetShapeVisibilty(b)); // the document is untouched

    // The selected shape's document visibility and colour, through the two slots.
    labels->SetShapeVisibilty(a, false);
    double r = 0, g = 0, bl = 1;
    labels->SetShapeColor(a, r, g, bl);
    // This slot applies visibility only, so the face keeps its red. The edge colour, however, is
    // expected to follow the document's blue.
    viewer.m_Slot_Sel_ShapeVisibility();
    EXPECT_FALSE(FaceOf(a)->GetVisibility());
    EXPECT_EQ(ColorOf(FaceOf(a)), (Rgb{1, 0, 0})); // visibility only
    EXPECT_EQ(Near(ColorOf(EdgeOf(a))), Near({0.12, 0.12, 0.94}));
    labels->SetShapeVisibilty(a, true);
    // Refreshing the selected actor applies both the document's visibility and its colour.
    viewer.m_Slot_RefreshSelectedActor();
    EXPECT_TRUE(FaceOf(a)->GetVisibility());
    EXPECT_EQ(ColorOf(FaceOf(a)), (Rgb{0, 0, 1}));
}

TEST_F(ViewerActorsTest, CullingHidesTinyActorsAndKeepsTheUsersWish)
{
    const TopoDS_Shape big = AddBox(gp_Pnt(0, 0, 0), 100, 100, 100, {1, 0, 0});
    const TopoDS_Shape tiny = AddBox(gp_Pnt(0, 0, 0), 1e-3, 1e-3, 1e-3, {0, 1, 0});
    viewer.AddShapeToViewer_Raw(big);
    viewer.AddShapeToViewer_Raw(tiny);
    // After this render the tiny box is culled: its notCulled flags drop for both actors, while
    // its visible flag keeps what the user asked for.
    viewer.ForceRenderLastTime();
    EXPECT_TRUE(FaceOf(big)->GetVisibility());
    EXPECT_FALSE(FaceOf(tiny)->GetVisibility());
    EXPECT_FALSE(viewer.GetTopoDSShapeToActorMap().at(tiny.TShape()).notCulled);
    EXPECT_TRUE(viewer.GetTopoDSShapeToActorMap().at(tiny.TShape()).visible);
    EXPECT_FALSE(viewer.GetTopoDSShapeEdgeToActorMap().at(tiny.TShape()).notCulled);

    viewer.GetTopoDSShapeToActorMap().at(big.TShape()).visible = false;
    // The user hid the big box, so it stays hidden even though the culler keeps it. In these cases
    // an actor is drawn only when both flags hold.
    viewer.UpdateCuller();
    EXPECT_FALSE(FaceOf(big)->GetVisibility());
    EXPECT_TRUE(viewer.GetTopoDSShapeToActorMap().at(big.TShape()).notCulled);
}

} // namespace

} // namespace test_viewer_actors_cpp
