// Highlighting the selection, and the camera presets, model fit and zoom to shapes with the
// grid-and-axis bracket.

#include "DrawerOutput.h"
#include "OvraSelectionMgr.h"
#include "OvraShapeManager.h"
#include "ShapeLabelMgr.h"
#include "ViewerBackgroundGrid.h"
#include "ViewerCenterAxes.h"
#include "ViewerTestSupport.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <Standard_TypeMismatch.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <vtkCamera.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

namespace test_viewer_highlight_camera_cpp {

namespace {

using viewer_test::AddBox;
using viewer_test::ColorOf;
using viewer_test::Rgb;
using viewer_test::TestViewer;

// The highlight colour the tests expect for solids, surfaces and edge actors; face highlight
// actors use an orange instead.
const Rgb kYellow{1, 1, 0};

// Each test starts from a fresh document with two unit boxes, blue at the origin and green at x =
// 5, both given face actors before any highlighting, so the colours to restore are known.
class ViewerHighlightTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        viewer_test::NewDocument();
        // AddBox gives the document a colour for the box, and that is the colour un-highlighting
        // is expected to restore.
        box = AddBox(gp_Pnt(0, 0, 0), 1, 1, 1, {0, 0, 1});
        other = AddBox(gp_Pnt(5, 0, 0), 1, 1, 1, {0, 1, 0});
        viewer.AddShapeToViewer_Raw(box);
        viewer.AddShapeToViewer_Raw(other);
    }
    // Looks the actor up by the shared TShape, so a relocated or reoriented copy of a shape finds
    // the same entry; at() throws std::out_of_range for a shape never added.
    vtkActor* FaceOf(const TopoDS_Shape& shape) { return viewer.GetTopoDSShapeToActorMap().at(shape.TShape()).actor; }
    // TopExp_Explorer visits an edge once for each face that uses it, so a box yields its twelve
    // edges twice each; the list is not deduplicated, and the tests use only its first two
    // entries, which are two different edges.
    std::vector<TopoDS_Shape> EdgesOf(const TopoDS_Shape& shape)
    {
        std::vector<TopoDS_Shape> edges;
        for (TopExp_Explorer it(shape, TopAbs_EDGE); it.More(); it.Next())
            edges.push_back(it.Current());
        return edges;
    }

    viewer_test::SizedViewer sized;
    TestViewer& viewer = sized.viewer;
    TopoDS_Shape box, other;
};

TEST_F(ViewerHighlightTest, BodiesTurnYellowWithTheMarkerAndComeBackWithOneRender)
{
    // Counting starts from zero here, so the single render expected below covers the whole group,
    // not one render per shape.
    viewer.CountRenders();
    // The unknown box sits between the two known ones, so the yellow on other shows that the group
    // carries on past it.
    std::vector<TopoDS_Shape> group{box, viewer_test::MakeBox(gp_Pnt(9, 9, 9), 1, 1, 1), other};
    viewer.HighlightSolidShapeGroup(group); // the unknown shape is skipped with a warning
    EXPECT_EQ(viewer.Renders(), 1);
    // Render-immediate is expected to be back on once the group is done, so later single calls
    // render again.
    EXPECT_TRUE(viewer.GetRenderImmediate());
    for (const TopoDS_Shape& s : {box, other}) {
        EXPECT_EQ(ColorOf(FaceOf(s)), kYellow);
        // The pickable flag goes on with the yellow and off again on un-highlight; it is the
        // marker the test name refers to.
        EXPECT_TRUE(FaceOf(s)->GetPickable());
    }

    viewer.UnHighlightAllShape();
    // Clearing everything adds exactly one more render, whatever the number of shapes.
    EXPECT_EQ(viewer.Renders(), 2);
    EXPECT_EQ(ColorOf(FaceOf(box)), (Rgb{0, 0, 1}));
    EXPECT_EQ(ColorOf(FaceOf(other)), (Rgb{0, 1, 0}));
    EXPECT_FALSE(FaceOf(box)->GetPickable());
}

TEST_F(ViewerHighlightTest, OneSolidByItselfAndThroughItsLabelAfterARebuild)
{
    viewer.HighlightSolidShape(box);
    EXPECT_EQ(ColorOf(FaceOf(box)), kYellow);
    viewer.UnHighlightSolidShape(box);
    EXPECT_EQ(ColorOf(FaceOf(box)), (Rgb{0, 0, 1}));
    EXPECT_FALSE(FaceOf(box)->GetPickable());

    // Not highlighted: un-highlighting leaves a changed colour alone.
    FaceOf(box)->GetProperty()->SetColor(0.5, 0.5, 0.5);
    viewer.UnHighlightSolidShape(box);
    EXPECT_EQ(ColorOf(FaceOf(box)), (Rgb{0.5, 0.5, 0.5}));

    // The label now holds a rebuilt shape that has no actor yet: found through the label.
    const TopoDS_Shape rebuilt = viewer_test::MakeBox(gp_Pnt(0, 0, 0), 2, 2, 2);
    // The rebuilt 2x2x2 box takes over the box's label; its TShape has no actor, so the highlight
    // below can only reach the box's actor through that label.
    ShapeLabelMgr::GetInstance()->ConnectShapeAndLable(rebuilt, ShapeLabelMgr::GetInstance()->GetShapeLabel(box));
    viewer.HighlightSolidShape(rebuilt);
    EXPECT_EQ(ColorOf(FaceOf(box)), kYellow);
}

TEST_F(ViewerHighlightTest, HighlightedActorWithoutDocumentColourStaysDrawnInGrey)
{
    // Made with MakeBox rather than AddBox, so the document holds no colour for this shape.
    const TopoDS_Shape loose = viewer_test::MakeBox(gp_Pnt(0, 0, 0), 1, 1, 1);
    viewer.AddShapeToViewer_Raw(loose);
    vtkActor* face = viewer.GetTopoDSShapeToActorMap().at(loose.TShape()).actor;
    viewer.HighlightSolidShape(loose);
    ASSERT_TRUE(face->GetPickable());
    viewer.UnHighlightSolidShape(loose);
    EXPECT_TRUE(viewer.GetRenderer()->HasViewProp(face));
    EXPECT_FALSE(face->GetPickable());
    // With no document colour, the un-highlight falls back to a 0.8 grey, and the actor stays in
    // the renderer.
    EXPECT_EQ(ColorOf(face), (Rgb{0.8, 0.8, 0.8}));
}

TEST_F(ViewerHighlightTest, EdgesAreHighlightedOnceEach)
{
    // Edge selection mode makes the group call treat its shapes as edges.
    viewer.m_Slot_SetSelectionEdge();
    std::vector<TopoDS_Shape> edges = EdgesOf(box);
    // edges[0] appears twice and a null shape is appended: the two-entry map below shows that the
    // duplicate is highlighted once and the null shape is skipped.
    std::vector<TopoDS_Shape> group{edges[0], edges[0], edges[1], TopoDS_Shape()};
    viewer.HighlightSolidShapeGroup(group);
    ASSERT_EQ(viewer.TopoDSEdgeToHighlightActorMap.size(), 2u);
    vtkActor* actor = viewer.TopoDSEdgeToHighlightActorMap.at(edges[0].TShape());
    EXPECT_TRUE(viewer.GetRenderer()->HasViewProp(actor));
    EXPECT_EQ(ColorOf(actor), kYellow);
    // Edge actors are drawn 3 wide, against 2 for face highlight actors.
    EXPECT_FLOAT_EQ(actor->GetProperty()->GetLineWidth(), 3.0f);

    // A second highlight of a mapped edge adds nothing.
    TopoDS_Edge again = TopoDS::Edge(edges[0]);
    // TopoDS::Edge only recasts the handle; its TShape is already a key, so nothing is added.
    viewer.HighlightEdgeShape(again);
    EXPECT_EQ(viewer.TopoDSEdgeToHighlightActorMap.size(), 2u);

    viewer.UnHighlightAllShape();
    // Clearing empties the edge map and takes each of its actors out of the renderer.
    EXPECT_TRUE(viewer.TopoDSEdgeToHighlightActorMap.empty());
    EXPECT_FALSE(viewer.GetRenderer()->HasViewProp(actor));
}

TEST_F(ViewerHighlightTest, FacesGetAnOrangeActor)
{
    // In face mode each of the box's six faces gets its own actor, keyed by that face's TShape.
    viewer.m_Slot_SetSelectionFace();
    std::vector<TopoDS_Shape> faces;
    for (TopExp_Explorer it(box, TopAbs_FACE); it.More(); it.Next())
        faces.push_back(it.Current());
    viewer.HighlightSolidShapeGroup(faces);
    ASSERT_EQ(viewer.TopoDSFaceToHighlightActorMap.size(), 6u);
    vtkActor* actor = viewer.TopoDSFaceToHighlightActorMap.at(faces[0].TShape());
    // Orange (1, 0.2, 0) marks face highlight actors, unlike the yellow used for solids and
    // surfaces.
    EXPECT_EQ(ColorOf(actor), (Rgb{1, 0.2, 0}));
    EXPECT_FLOAT_EQ(actor->GetProperty()->GetLineWidth(), 2.0f);
    viewer.UnHighlightAllShape();
    EXPECT_TRUE(viewer.TopoDSFaceToHighlightActorMap.empty());
}

TEST_F(ViewerHighlightTest, WrongShapeTypeStopsTheGroupWithAWarningAndRenderingResumes)
{
    ::setenv("OVRA_DUMP_MESSAGE", "1", 1);
    std::vector<std::string> warnings;
    QObject listening; // the connection ends with the test
    QObject::connect(DrawerOutput::GetInstance(), &DrawerOutput::MessageWidgetMessage, &listening,
        [&](int level, const QString& text) {
            // Only messages of level 2 are kept, so the check below sees the one failure text and
            // nothing sent at other levels.
            if (level == 2)
                warnings.push_back(text.toStdString());
        });
    viewer.m_Slot_SetSelectionEdge();
    std::vector<TopoDS_Shape> edges = EdgesOf(box);
    // The solid in the middle cannot be cast to an edge; the group stops there, so edges[1] is
    // never reached and the map holds only one actor.
    std::vector<TopoDS_Shape> group{edges[0], box, edges[1]};
    viewer.CountRenders();
    viewer.HighlightSolidShapeGroup(group);
    EXPECT_EQ(viewer.TopoDSEdgeToHighlightActorMap.size(), 1u);
    EXPECT_EQ(warnings, (std::vector<std::string>{"HighlightSolidShapeGroup: unexpected exception"}));
    EXPECT_TRUE(viewer.GetRenderImmediate());
    // No render happens on the failing path, yet render-immediate is back on, so the next
    // ForceRender counts as one.
    EXPECT_EQ(viewer.Renders(), 0);
    viewer.ForceRender();
    EXPECT_EQ(viewer.Renders(), 1);
}

TEST_F(ViewerHighlightTest, SurfaceHighlightAndEveryFaceActorBackToItsColour)
{
    // This is the first face the explorer finds; HighlightSurface keys its actor by that face's
    // TShape.
    const TopoDS_Face face = TopoDS::Face(TopExp_Explorer(box, TopAbs_FACE).Current());
    viewer.HighlightSurface(face);
    ASSERT_EQ(viewer.TopoDSFaceToSurfaceActorMap.size(), 1u);
    vtkActor* surface = viewer.TopoDSFaceToSurfaceActorMap.at(face.TShape());
    EXPECT_EQ(ColorOf(surface), kYellow);
    // Surface actors are yellow at 0.9 opacity, so the face beneath shows slightly through.
    EXPECT_DOUBLE_EQ(surface->GetProperty()->GetOpacity(), 0.9);
    EXPECT_TRUE(viewer.GetRenderer()->HasViewProp(surface));
    viewer.HighlightSurface(TopoDS_Face()); // null: a warning only
    EXPECT_EQ(viewer.TopoDSFaceToSurfaceActorMap.size(), 1u);

    // Every face actor gets its document colour back, highlighted or not.
    FaceOf(other)->GetProperty()->SetColor(0.4, 0.4, 0.4);
    viewer.UnHighlightAllShape();
    EXPECT_TRUE(viewer.TopoDSFaceToSurfaceActorMap.empty());
    EXPECT_FALSE(viewer.GetRenderer()->HasViewProp(surface));
    EXPECT_EQ(ColorOf(FaceOf(other)), (Rgb{0, 1, 0}));
}

// A pick result toggles: twice on the same face puts its surface actor up and takes it down,
// the face selected by the first call and left selected by the second.
TEST_F(ViewerHighlightTest, PickedFaceToggledTwice)
{
    // The selection manager is a singleton shared by every test, so it is cleared before and after
    // this test to keep selections from leaking.
    OvraSelectionMgr::GetInstance()->ClearSelList();
    PickResultsOutput hit;
    hit.pickedLevel = PickingLevel::Face;
    hit.shape = box;
    hit.subShape = TopExp_Explorer(box, TopAbs_FACE).Current();
    // A face-level result carries the face in both subShape and hitFace.
    hit.hitFace = hit.subShape;

    // On the first call the surface actor goes up and the face becomes the single selected shape.
    viewer.ProcessPickedResults(&hit);
    ASSERT_EQ(viewer.TopoDSFaceToSurfaceActorMap.size(), 1u);
    vtkActor* surface = viewer.TopoDSFaceToSurfaceActorMap.at(hit.subShape.TShape());
    EXPECT_EQ(ColorOf(surface), kYellow);
    EXPECT_DOUBLE_EQ(surface->GetProperty()->GetOpacity(), 0.9);
    EXPECT_TRUE(viewer.GetRenderer()->HasViewProp(surface));
    ASSERT_EQ(OvraSelectionMgr::GetInstance()->GetshapeListNoptr().size(), 1u);
    EXPECT_TRUE(OvraSelectionMgr::GetInstance()->GetshapeListNoptr()[0].IsSame(hit.subShape));

    viewer.ProcessPickedResults(&hit);
    EXPECT_TRUE(viewer.TopoDSFaceToSurfaceActorMap.empty());
    EXPECT_FALSE(viewer.GetRenderer()->HasViewProp(surface));
    ASSERT_EQ(OvraSelectionMgr::GetInstance()->GetshapeListNoptr().size(), 1u);
    EXPECT_TRUE(OvraSelectionMgr::GetInstance()->GetshapeListNoptr()[0].IsSame(hit.subShape));
    // The body's own actor was never touched.
    EXPECT_EQ(ColorOf(FaceOf(box)), (Rgb{0, 0, 1}));
    EXPECT_FALSE(FaceOf(box)->GetPickable());

    // A face result that holds no face is refused as the cast refuses it.
    hit.subShape = TopExp_Explorer(box, TopAbs_EDGE).Current();
    EXPECT_THROW(viewer.ProcessPickedResults(&hit), Standard_TypeMismatch);
    OvraSelectionMgr::GetInstance()->ClearSelList();
}

// Twice on the same solid: yellow with the marker on, then the document colour with it off.
// Other levels, an unknown shape and no result at all do nothing.
TEST_F(ViewerHighlightTest, PickedSolidToggledTwice)
{
    PickResultsOutput hit;
    hit.pickedLevel = PickingLevel::Solid;
    // A solid-level result names the solid both as shape and as sub-shape.
    hit.shape = other;
    hit.subShape = other;
    viewer.ProcessPickedResults(&hit);
    EXPECT_EQ(ColorOf(FaceOf(other)), kYellow);
    EXPECT_TRUE(FaceOf(other)->GetPickable());
    EXPECT_EQ(ColorOf(FaceOf(box)), (Rgb{0, 0, 1}));

    // The second call on the same solid restores its document green.
    viewer.ProcessPickedResults(&hit);
    EXPECT_EQ(ColorOf(FaceOf(other)), (Rgb{0, 1, 0}));
    EXPECT_FALSE(FaceOf(other)->GetPickable());

    PickResultsOutput stranger;
    stranger.pickedLevel = PickingLevel::Solid;
    // No subShape is set, so it stays null, and the shape itself was never added to the viewer.
    stranger.shape = viewer_test::MakeBox(gp_Pnt(9, 9, 9), 1, 1, 1);
    viewer.ProcessPickedResults(&stranger);
    PickResultsOutput edge;
    edge.pickedLevel = PickingLevel::Edge;
    edge.shape = box;
    edge.subShape = TopExp_Explorer(box, TopAbs_EDGE).Current();
    // An edge-level result creates no edge actor here, as the empty edge map below shows.
    viewer.ProcessPickedResults(&edge);
    // A null result must be accepted without any effect.
    viewer.ProcessPickedResults(nullptr);
    EXPECT_EQ(ColorOf(FaceOf(box)), (Rgb{0, 0, 1}));
    EXPECT_FALSE(FaceOf(box)->GetPickable());
    EXPECT_TRUE(viewer.TopoDSFaceToSurfaceActorMap.empty());
    EXPECT_TRUE(viewer.TopoDSEdgeToHighlightActorMap.empty());
}

TEST_F(ViewerHighlightTest, UnHighlightAllPrunesShapesTheDocumentDropped)
{
    viewer.HighlightSolidShape(other);
    vtkActor* face = FaceOf(other);
    // The document forgets the shape while its actor is still highlighted and mapped.
    ShapeLabelMgr::GetInstance()->RemoveShape(other);
    viewer.UnHighlightAllShape();
    // Clearing drops both the map entry and the actor in the renderer for a shape the document no
    // longer has.
    EXPECT_EQ(viewer.GetTopoDSShapeToActorMap().count(other.TShape()), 0u);
    EXPECT_FALSE(viewer.GetRenderer()->HasViewProp(face));
}

// Camera tests start from an empty document, and each test adds its own shapes.
class ViewerCameraTest : public ::testing::Test
{
protected:
    void SetUp() override { viewer_test::NewDocument(); }
    vtkCamera* camera() { return viewer.GetRenderer()->GetActiveCamera(); }
    // Returns the unit vector from the focal point towards the camera, so XY's view from above
    // along +z reads (0, 0, 1).
    std::array<double, 3> LookDirection()
    {
        double p[3], f[3];
        camera()->GetPosition(p);
        camera()->GetFocalPoint(f);
        const double d = camera()->GetDistance();
        return {(p[0] - f[0]) / d, (p[1] - f[1]) / d, (p[2] - f[2]) / d};
    }
    viewer_test::SizedViewer sized;
    TestViewer& viewer = sized.viewer;
};

TEST_F(ViewerCameraTest, PresetsOnAnEmptyViewerFitTheGridAndAxes)
{
    viewer.CountRenders();
    // An empty viewer still gets exactly one render per preset, fitted to the grid and the axes.
    viewer.SetXY();
    EXPECT_EQ(viewer.Renders(), 1);
    const auto look = LookDirection();
    EXPECT_NEAR(look[2], 1.0, 1e-9);
    double up[3];
    camera()->GetViewUp(up);
    EXPECT_NEAR(up[1], 1.0, 1e-9);
    EXPECT_TRUE(viewer.GetBackgroundGrid()->GetMajorActor()->GetVisibility());
    EXPECT_TRUE(viewer.GetCenterAxes()->GetActor()->GetVisibility());
    // The fit saw the grid: its 200 units fill the view.
    EXPECT_GT(camera()->GetParallelScale(), 50.0);
}

TEST_F(ViewerCameraTest, EveryPresetLooksFromItsSideAtTheModel)
{
    viewer.AddShapeToViewer_Raw(AddBox(gp_Pnt(100, 200, 300), 10, 10, 10, {1, 0, 0}));
    // 1/sqrt(3): ISO looks along a cube diagonal, with an equal part on each axis.
    const double k = 0.577350269;
    const struct
    {
        // A pointer to a preset member, called on the TestViewer below through its SarnBasicViewer
        // base.
        void (SarnBasicViewer::*preset)();
        std::array<double, 3> look;
        std::array<double, 3> up;
    } cases[] = {
        {&SarnBasicViewer::SetISO, {k, -k, k}, {0, 0, 1}},
        {&SarnBasicViewer::SetXY, {0, 0, 1}, {0, 1, 0}},
        {&SarnBasicViewer::SetXZ, {0, -1, 0}, {0, 0, 1}},
        {&SarnBasicViewer::SetYX, {0, 0, -1}, {0, 1, 0}},
        {&SarnBasicViewer::SetYZ, {1, 0, 0}, {0, 0, 1}},
        {&SarnBasicViewer::SetZX, {0, 1, 0}, {0, 0, 1}},
        {&SarnBasicViewer::SetZY, {-1, 0, 0}, {0, 0, 1}},
    };
    for (const auto& c : cases) {
        (viewer.*c.preset)();
        const auto look = LookDirection();
        double up[3], focal[3];
        camera()->GetViewUp(up);
        camera()->GetFocalPoint(focal);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(look[i], c.look[i], 1e-6);
            EXPECT_NEAR(up[i], c.up[i], 1e-9);
        }
        // Fitted to the model alone, not to the grid around the origin.
        EXPECT_NEAR(focal[0], 105.0, 1e-6);
        // The box spans 100..110 in x and 200..210 in y, so its centre is (105, 205).
        EXPECT_NEAR(focal[1], 205.0, 1e-6);
        EXPECT_TRUE(viewer.GetBackgroundGrid()->GetMajorActor()->GetVisibility());
        EXPECT_TRUE(viewer.GetCenterAxes()->GetActor()->GetVisibility());
    }
}

TEST_F(ViewerCameraTest, ResetCameraKeepsAHiddenGridHidden)
{
    viewer.AddShapeToViewer_Raw(AddBox(gp_Pnt(100, 0, 0), 10, 10, 10, {1, 0, 0}));
    // The grid is hidden before the reset to show that the reset keeps a state the user chose.
    viewer.m_Slot_HideBackgroundGrid();
    viewer.ResetCameraToModel();
    EXPECT_FALSE(viewer.GetBackgroundGrid()->GetMajorActor()->GetVisibility());
    EXPECT_TRUE(viewer.GetCenterAxes()->GetActor()->GetVisibility());
    double focal[3];
    camera()->GetFocalPoint(focal);
    EXPECT_NEAR(focal[0], 105.0, 1e-6);

    viewer.CountRenders();
    // The slot and the forced full update are expected to render once each.
    viewer.m_Slot_ResetCamera();
    viewer.ForceRenderNow_WithAllUpdate();
    EXPECT_EQ(viewer.Renders(), 2);
}

TEST_F(ViewerCameraTest, ZoomToShapesFitsTheirVisibleActorsOnly)
{
    // The two 10-unit boxes sit 1000 apart, so the focal point shows which one was fitted.
    const TopoDS_Shape near = AddBox(gp_Pnt(0, 0, 0), 10, 10, 10, {1, 0, 0});
    const TopoDS_Shape far = AddBox(gp_Pnt(1000, 0, 0), 10, 10, 10, {0, 1, 0});
    viewer.AddShapeToViewer_Raw(near);
    viewer.AddShapeToViewer_Raw(far);
    viewer.SetXY();
    double before[3];
    camera()->GetFocalPoint(before);
    viewer.CountRenders();

    // Hidden or unknown shapes change nothing and render nothing.
    ShapeLabelMgr::GetInstance()->SetShapeVisibilty(far, false);
    // The refresh applies the document's visibility to the actor; the render count is read only
    // after it.
    viewer.RefreshShapeAttributes(far);
    const int afterHide = viewer.Renders();
    // A hidden known shape and a shape the viewer never saw are both skipped, leaving no bounds to
    // fit.
    viewer.ZoomToShapes({far, viewer_test::MakeBox(gp_Pnt(0, 0, 0), 1, 1, 1)});
    viewer.ZoomToShapes({});
    EXPECT_EQ(viewer.Renders(), afterHide);
    double unchanged[3];
    camera()->GetFocalPoint(unchanged);
    EXPECT_EQ(unchanged[0], before[0]);

    ShapeLabelMgr::GetInstance()->SetShapeVisibilty(far, true);
    viewer.RefreshShapeAttributes(far);
    viewer.ZoomToShapes({far});
    double focal[3];
    camera()->GetFocalPoint(focal);
    // The far box spans 1000..1010 and 0..10, so its centre is (1005, 5); a scale under 50 shows
    // that the fit took only that 10-unit box.
    EXPECT_NEAR(focal[0], 1005.0, 1e-6);
    EXPECT_NEAR(focal[1], 5.0, 1e-6);
    EXPECT_LT(camera()->GetParallelScale(), 50.0);
    // The refresh that shows far again and the zoom add two renders between them.
    EXPECT_EQ(viewer.Renders(), afterHide + 2);
}

// The state a user met after a start-up script: the camera some 60,000 units out, every shape
// culled for its size on screen, and the grid grown to that view. The presets, the camera reset
// and the zoom each bring the shapes back, fitted to their bounds, and the grid back to the
// new view; a camera that fitted the grid would stay out there.
TEST_F(ViewerCameraTest, FromFarOutWithEveryShapeCulledEachFitFindsTheShapes)
{
    // The part spans 300..1000, 100..360 and 0..90; the marker spans -150..-110, -80..-40 and
    // 0..40.
    const TopoDS_Shape part = AddBox(gp_Pnt(300, 100, 0), 700, 260, 90, {0.6, 0.6, 0.6});
    const TopoDS_Shape marker = AddBox(gp_Pnt(-150, -80, 0), 40, 40, 40, {1, 0, 0});
    viewer.AddShapeToViewer_Raw(part);
    viewer.AddShapeToViewer_Raw(marker);
    // An ASSERT inside this lambda returns only from the lambda, so a failed setup does not stop
    // the case loop, though the failure is still recorded.
    const auto farOut = [&] {
        camera()->SetFocalPoint(0, 0, 0);
        camera()->SetPosition(35000, -35000, 35000);
        camera()->SetViewUp(0, 0, 1);
        camera()->SetParallelScale(30000);
        // The culler is updated for the far view before rendering, which the assertion below
        // expects to leave both shapes culled.
        viewer.UpdateCuller();
        viewer.ForceRender(); // the grid grows to the view
        ASSERT_FALSE(viewer.HasVisibleModelActor());
        ASSERT_GT(viewer.GetBackgroundGrid()->GetSize(), 20000.0);
    };
    const struct
    {
        const char* what;
        std::function<void()> fit;
    } cases[] = {
        {"SetISO", [&] { viewer.SetISO(); }},
        {"SetXY", [&] { viewer.SetXY(); }},
        {"ResetCameraToModel", [&] { viewer.ResetCameraToModel(); }},
        {"ForceRenderLastTime", [&] { viewer.ForceRenderLastTime(); }},
        {"ZoomToShapes", [&] { viewer.ZoomToShapes({part, marker}); }},
    };
    // The union of the two boxes: x -150..1000, y -80..360, z 0..90.
    const double centre[3] = {425.0, 140.0, 45.0};
    // This is half the diagonal of the union box: sqrt(1150² + 440² + 90²) is about 1234.6, so the
    // radius is about 617.3.
    const double radius = 0.5 * std::sqrt(1150.0 * 1150.0 + 440.0 * 440.0 + 90.0 * 90.0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        farOut();
        c.fit();
        double focal[3];
        camera()->GetFocalPoint(focal);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(focal[i], centre[i], 2.0);
        // VTK fits the bounding sphere: its radius is the parallel scale.
        EXPECT_NEAR(camera()->GetParallelScale(), radius, 0.02 * radius);
        // Ten radii is about 6173, far below the setup's distance of 35000·sqrt(3), about 60,622.
        EXPECT_LT(camera()->GetDistance(), 10.0 * radius);
        EXPECT_TRUE(viewer.HasVisibleModelActor());
        for (const TopoDS_Shape& shape : {part, marker})
            EXPECT_TRUE(viewer.GetTopoDSShapeToActorMap().at(shape.TShape()).actor->GetVisibility());
        EXPECT_TRUE(viewer.GetBackgroundGrid()->GetMajorActor()->GetVisibility());
        // Twenty radii is about 12,346, well under the 20,000 the setup required of the grid.
        EXPECT_LT(viewer.GetBackgroundGrid()->GetSize(), 20.0 * radius);
        EXPECT_TRUE(viewer.GetCenterAxes()->GetActor()->GetVisibility());
    }
}

// Shapes the document hides take no part in a fit; with none shown there are no model bounds
// and the presets fit the grid and the axes, as on an empty viewer.
TEST_F(ViewerCameraTest, HiddenShapesTakeNoPartInTheFit)
{
    const TopoDS_Shape shown = AddBox(gp_Pnt(0, 0, 0), 10, 10, 10, {1, 0, 0});
    const TopoDS_Shape hidden = AddBox(gp_Pnt(5000, 0, 0), 10, 10, 10, {0, 1, 0});
    viewer.AddShapeToViewer_Raw(shown);
    viewer.AddShapeToViewer_Raw(hidden);
    // The document flag is followed by a refresh so that the viewer's actor takes it up.
    ShapeLabelMgr::GetInstance()->SetShapeVisibilty(hidden, false);
    viewer.RefreshShapeAttributes(hidden);
    viewer.ResetCameraToModel();
    double focal[3];
    camera()->GetFocalPoint(focal);
    EXPECT_NEAR(focal[0], 5.0, 1e-6);
    // The shown box centres at 5, and a scale under 20 shows that the box 5000 away was left out.
    EXPECT_LT(camera()->GetParallelScale(), 20.0);

    ShapeLabelMgr::GetInstance()->SetShapeVisibilty(shown, false);
    viewer.RefreshShapeAttributes(shown);
    double bounds[6];
    // With both shapes hidden there are no model bounds, and the call reports false.
    EXPECT_FALSE(viewer.ShownModelBounds(bounds));
    viewer.SetXY();
    EXPECT_NEAR(LookDirection()[2], 1.0, 1e-9);
    EXPECT_TRUE(viewer.GetBackgroundGrid()->GetMajorActor()->GetVisibility());
}

TEST_F(ViewerCameraTest, GridAndAxisBoundsSwitch)
{
    // Disabling is checked on the grid's minor actor and enabling on its major actor, with the
    // axes actor checked both times.
    viewer.DisableGridAndAxisBound();
    EXPECT_FALSE(viewer.GetBackgroundGrid()->GetMinorActor()->GetUseBounds());
    EXPECT_FALSE(viewer.GetCenterAxes()->GetActor()->GetUseBounds());
    viewer.EnableGridAndAxisBound();
    EXPECT_TRUE(viewer.GetBackgroundGrid()->GetMajorActor()->GetUseBounds());
    EXPECT_TRUE(viewer.GetCenterAxes()->GetActor()->GetUseBounds());
}

} // namespace

} // namespace test_viewer_highlight_camera_cpp
