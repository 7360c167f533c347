// Picking: the click on a box in an XY view, the ray picker's filters, and rectangle picking
// by level and mode.

#include "DrawerOutput.h"
#include "OvraSelectionMgr.h"
#include "ShapeLabelMgr.h"
#include "ViewerPicking.h"
#include "ViewerScreenSpace.h"
#include "ViewerTestSupport.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <Bnd_Box.hxx>
#include <TopoDS.hxx>

#include <QSignalSpy>
#include <QTest>

#include <vtkCamera.h>
#include <vtkRenderer.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace test_viewer_picking_cpp {

namespace {

using viewer_test::AddBox;
using viewer_test::TestViewer;

// Widget size in pixels: Centre() is (160, 120), and CentreRay() derives its row from the same
// numbers.
constexpr int kWidth = 320;
constexpr int kHeight = 240;

// Warnings and information dumped while the test runs.
class MessageLog
{
public:
    // The lambda captures this, so the connection uses m_listening as its context object;
    // destroying the log then ends the connection. Each MessageWidgetMessage emission is stored as
    // a (level, text) pair in arrival order.
    MessageLog()
    {
        ::setenv("OVRA_DUMP_MESSAGE", "1", 1);
        QObject::connect(DrawerOutput::GetInstance(), &DrawerOutput::MessageWidgetMessage, &m_listening,
            [this](int level, const QString& text) { m_lines.push_back({level, text.toStdString()}); });
    }
    // The switch is removed whatever its value was before the log existed, so later tests start
    // without it.
    ~MessageLog() { ::unsetenv("OVRA_DUMP_MESSAGE"); }
    // Both level and text must match exactly. For example, one missed click logs a single level-2
    // line, so Count(2, that text) returns 1.
    int Count(int level, const std::string& text) const
    {
        int n = 0;
        for (const auto& line : m_lines)
            n += line.first == level && line.second == text ? 1 : 0;
        return n;
    }
    // rfind with position 0 can only match at the start, so this is a prefix test; it suits
    // messages whose tail varies, such as timings or coordinates.
    bool Has(const std::string& start) const
    {
        for (const auto& line : m_lines) {
            if (line.second.rfind(start, 0) == 0)
                return true;
        }
        return false;
    }

private:
    QObject m_listening;
    std::vector<std::pair<int, std::string>> m_lines;
};

// Returns the manager's live list by reference, so each call sees the selection as it stands after
// the last click.
std::vector<TopoDS_Shape>& Selection()
{
    return OvraSelectionMgr::GetInstance()->GetshapeListNoptr();
}

// The box [0,10]^3 in the middle of an XY view, on screen.
class ClickPickTest : public ::testing::Test
{
protected:
    // Order matters here. The document and the selection are reset before the box is added, the
    // window must be exposed before the box is drawn, and SetXY runs after the box is in the
    // viewer so the view it sets up contains the box.
    void SetUp() override
    {
        viewer_test::Application();
        viewer_test::NewDocument();
        OvraSelectionMgr::GetInstance()->ClearSelList();
        box = AddBox(gp_Pnt(0, 0, 0), 10, 10, 10, {0.2, 0.4, 0.6});
        viewer.resize(kWidth, kHeight);
        viewer.InitViewer();
        viewer.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
        viewer.AddShapeToViewer_Raw(box);
        viewer.SetXY();
    }
    // Press and release happen at one point with no move between them, so the viewer sees a click
    // rather than a drag.
    void ClickAt(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mousePress(&viewer, Qt::LeftButton, modifiers, at);
        QTest::mouseRelease(&viewer, Qt::LeftButton, modifiers, at);
    }
    QPoint Centre() const { return QPoint(kWidth / 2, kHeight / 2); }
    // The ray through the widget's centre, as a click builds it.
    gp_Lin CentreRay()
    {
        gp_Dir direction(0, 0, 1);
        // The row is flipped to count from the bottom: 240 - 1 - 120 = 119. The direction is
        // passed by reference, and (0,0,1) is replaced by the camera's direction (see
        // TheRayKeepsAnExplicitDirection), which gives the view ray a click uses.
        return BuildPickRay(&viewer, kWidth / 2, kHeight - 1 - kHeight / 2, direction);
    }

    // Before the viewer: a widget needs the application first.
    QApplication* application = viewer_test::Application();
    TestViewer viewer;
    TopoDS_Shape box;
};

TEST_F(ClickPickTest, ClickSelectsTheBoxCtrlClickRemovesItEmptySpaceClears)
{
    // The log is created before the first click so that the picking messages of that click are
    // collected.
    MessageLog log;
    // The spy's count is cumulative: 1 after the first click, 2 after the Ctrl-click removes the
    // box.
    QSignalSpy changed(&viewer, &SarnBasicViewer::m_signal_SelectionChanged);
    ClickAt(Centre());
    ASSERT_EQ(Selection().size(), 1u);
    EXPECT_TRUE(Selection()[0].IsSame(box));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(log.Has("Picking time is (seconds): "));
    EXPECT_TRUE(log.Has("Intersecion Point: "));

    // A Ctrl-click on a body that is already selected removes it rather than adding it again.
    ClickAt(Centre(), Qt::ControlModifier);
    EXPECT_TRUE(Selection().empty());
    EXPECT_EQ(changed.count(), 2);

    ClickAt(Centre());
    ASSERT_EQ(Selection().size(), 1u);
    ClickAt(QPoint(3, 3)); // a corner: nothing there
    EXPECT_TRUE(Selection().empty());
    // Exactly one warning: the hits before this produced no such line, only the plain miss did.
    EXPECT_EQ(log.Count(2, "No intersection found, please try again."), 1);

    // With Control a miss keeps the selection.
    ClickAt(Centre());
    // A Ctrl-click that misses leaves the single selected box in place.
    ClickAt(QPoint(3, 3), Qt::ControlModifier);
    EXPECT_EQ(Selection().size(), 1u);
}

TEST_F(ClickPickTest, ThroughTheCentreFacesComeNearestFirstAndTheBodyOnce)
{
    const gp_Lin ray = CentreRay();
    EXPECT_NEAR(ray.Direction().Z(), -1.0, 1e-9); // along the view, away from the eye
    // Ten pixels are converted to a world length at the current zoom, so the pick tolerance
    // follows the view scale.
    const double tolerance = PixelsToWorldLength(viewer.GetRenderer(), 10);

    const std::vector<PickResultsOutput> faces =
        MultiCandidatePicker().Pick(ray, tolerance, PickingLevel::Face, viewer.GetRenderer());
    // The centre ray crosses only the top face (z = 10) and the bottom face (z = 0). They come
    // sorted by distance from the eye, so the top face is first.
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_NEAR(faces[0].point.Z(), 10.0, 1e-6);
    EXPECT_NEAR(faces[1].point.Z(), 0.0, 1e-6);
    EXPECT_TRUE(faces[0].shape.IsSame(box));
    EXPECT_EQ(faces[0].subShape.ShapeType(), TopAbs_FACE);

    const std::vector<PickResultsOutput> bodies =
        MultiCandidatePicker().Pick(ray, tolerance, PickingLevel::Solid, viewer.GetRenderer());
    // At body level the two face crossings collapse into one result for the box, placed at the
    // nearest crossing, z = 10.
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_NEAR(bodies[0].point.Z(), 10.0, 1e-6);
    EXPECT_TRUE(bodies[0].shape.IsSame(box));
}

TEST_F(ClickPickTest, FaceLevelTogglesTheNearestFaceOnly)
{
    // Face level makes a click select the nearest crossed face instead of the whole box.
    viewer.m_Slot_SetSelectionFace();
    ClickAt(Centre());
    ASSERT_EQ(Selection().size(), 1u);
    EXPECT_EQ(Selection()[0].ShapeType(), TopAbs_FACE);
    // The Ctrl-click removes the selected face and adds no other face from along the ray.
    ClickAt(Centre(), Qt::ControlModifier);
    EXPECT_TRUE(Selection().empty());
}

TEST_F(ClickPickTest, BodyLevelCtrlClickOnASelectedFrontBoxSelectsTheOneBehind)
{
    // The second box spans z from -20 to -15, below the first, so the centre ray meets the upper
    // box first.
    const TopoDS_Shape below = AddBox(gp_Pnt(0, 0, -20), 10, 10, 5, {0.1, 0.1, 0.1});
    viewer.AddShapeToViewer_Raw(below);
    // SetXY is called again so the view takes in both boxes.
    viewer.SetXY();
    ClickAt(Centre());
    ASSERT_EQ(Selection().size(), 1u);
    ASSERT_TRUE(Selection()[0].IsSame(box));
    // A Ctrl-click on a selected front body swaps it for the next body along the ray; the count
    // stays at 1.
    ClickAt(Centre(), Qt::ControlModifier);
    ASSERT_EQ(Selection().size(), 1u);
    EXPECT_TRUE(Selection()[0].IsSame(below));
    // Both selected: both go, nothing is added.
    OvraSelectionMgr::GetInstance()->AddToSelectionList(box);
    ClickAt(Centre(), Qt::ControlModifier);
    EXPECT_TRUE(Selection().empty());
}

TEST_F(ClickPickTest, TheRayPickerSkipsHiddenBehindAndOffScreenShapes)
{
    const double tolerance = PixelsToWorldLength(viewer.GetRenderer(), 10);
    vtkRenderer* renderer = viewer.GetRenderer();
    // A hidden shape gives no candidates even though the ray crosses it.
    ShapeLabelMgr::GetInstance()->SetShapeVisibilty(box, false);
    EXPECT_TRUE(MultiCandidatePicker().Pick(CentreRay(), tolerance, PickingLevel::Face, renderer).empty());
    ShapeLabelMgr::GetInstance()->SetShapeVisibilty(box, true);

    // Behind the eye: the camera moved below the box, still looking down.
    vtkCamera* camera = renderer->GetActiveCamera();
    // The eye is now at z = -100 looking towards -200, so the box at z 0..10 lies behind it.
    camera->SetFocalPoint(5, 5, -200);
    camera->SetPosition(5, 5, -100);
    EXPECT_FALSE(IsShapeOnScreen(box, renderer));
    gp_Dir down(0, 0, -1);
    // This ray starts above the box and passes through it, yet the test expects no hits, because
    // the box is behind the eye.
    EXPECT_TRUE(MultiCandidatePicker().Pick(gp_Lin(gp_Pnt(5, 5, 50), down), tolerance, PickingLevel::Face, renderer)
                    .empty());

    // Right of the window.
    viewer.SetXY();
    // The far box is only added to the document, not to the viewer. At x = 1000 it lies outside
    // what the 320-pixel window shows.
    const TopoDS_Shape far = AddBox(gp_Pnt(1000, 0, 0), 10, 10, 10, {0, 0, 0});
    EXPECT_TRUE(IsShapeOnScreen(box, renderer));
    EXPECT_FALSE(IsShapeOnScreen(far, renderer));
}

TEST_F(ClickPickTest, TheRayKeepsAnExplicitDirection)
{
    gp_Dir sideways(1, 0, 0);
    // A direction other than (0,0,1) is used as given, and the caller's variable keeps its value.
    const gp_Lin ray = BuildPickRay(&viewer, 10, 10, sideways);
    EXPECT_NEAR(ray.Direction().X(), 1.0, 1e-12);
    EXPECT_NEAR(sideways.X(), 1.0, 1e-12);
    gp_Dir asked(0, 0, 1);
    // (0,0,1) is overwritten through the reference with the camera's view direction, which is
    // (0,0,-1) in the XY view.
    BuildPickRay(&viewer, 10, 10, asked);
    EXPECT_NEAR(asked.Z(), -1.0, 1e-9); // replaced by the camera's direction
}

// ---- rectangle picking ------------------------------------------------------------------

std::array<int, 2> Display(vtkRenderer* renderer, double x, double y, double z)
{
    const double p[3] = {x, y, z};
    // Projects a world point to display pixels; truncation to int gives the whole-pixel bounds the
    // rectangle tests below build on.
    const auto d = WorldToDisplayXY(renderer, p);
    return {static_cast<int>(d[0]), static_cast<int>(d[1])};
}

TEST_F(ClickPickTest, WindowNeedsTheWholeBoxCrossingATouch)
{
    vtkRenderer* renderer = viewer.GetRenderer();
    // In the XY view, the display points of opposite corners (0,0,0) and (10,10,10) bound the
    // box's projection.
    const auto lo = Display(renderer, 0, 0, 0);
    const auto hi = Display(renderer, 10, 10, 10);
    std::vector<PickResultsOutput> hits;
    // Around the whole box, either way.
    for (int mode : {1, 2}) {
        // Five pixels of margin surround the projection. Mode 1 is window and mode 2 is crossing,
        // level 3 is body, and status 0 means the call ran.
        ASSERT_EQ(PickShapesInRectangle(renderer, {box}, lo[0] - 5, lo[1] - 5, hi[0] + 5, hi[1] + 5, hits, mode, 3), 0);
        ASSERT_EQ(hits.size(), 1u) << mode;
        EXPECT_EQ(hits[0].pickedLevel, PickingLevel::Solid);
        EXPECT_TRUE(hits[0].shape.IsSame(box));
        EXPECT_TRUE(hits[0].subShape.IsSame(box));
        // reserved carries back the mode that produced the hit.
        EXPECT_EQ(hits[0].reserved, mode);
        EXPECT_NEAR(hits[0].point.X(), 5.0, 1e-6); // the box centre
    }
    // Cutting through the box: crossing only.
    const int midX = (lo[0] + hi[0]) / 2;
    PickShapesInRectangle(renderer, {box}, lo[0] - 5, lo[1] - 5, midX, hi[1] + 5, hits, 1, 3);
    EXPECT_TRUE(hits.empty());
    // Crossing mode accepts the box when only part of it is covered; window mode above did not.
    PickShapesInRectangle(renderer, {box}, lo[0] - 5, lo[1] - 5, midX, hi[1] + 5, hits, 2, 3);
    EXPECT_EQ(hits.size(), 1u);
    // Inside the box's projection, touching none of its edges: nothing either way.
    for (int mode : {1, 2}) {
        // A 6x6-pixel square at the centre overlaps the box's face but touches none of its edges
        // or vertices, and neither mode reports it.
        PickShapesInRectangle(renderer, {box}, midX - 3, (lo[1] + hi[1]) / 2 - 3, midX + 3, (lo[1] + hi[1]) / 2 + 3,
            hits, mode, 3);
        EXPECT_TRUE(hits.empty()) << mode;
    }
    // No renderer: status 1, results untouched.
    hits.resize(3);
    EXPECT_EQ(PickShapesInRectangle(nullptr, {box}, 0, 0, 10, 10, hits, 1, 3), 1);
    EXPECT_EQ(hits.size(), 3u);
}

TEST_F(ClickPickTest, LevelsPickTheirElementsInOrderAndHiddenShapesNever)
{
    vtkRenderer* renderer = viewer.GetRenderer();
    const auto lo = Display(renderer, 0, 0, 0);
    const auto hi = Display(renderer, 10, 10, 10);
    const int x1 = lo[0] - 5, y1 = lo[1] - 5, x2 = hi[0] + 5, y2 = hi[1] + 5;
    struct Case
    {
        int level;
        std::size_t count; // a box: 6 faces, 24 edge and 48 vertex occurrences
    };
    // Level 4 returns all elements: 1 solid + 6 faces + 24 edges + 48 vertices = 79. Level 7
    // returns nothing.
    for (const Case& c : {Case{0, 48}, Case{1, 24}, Case{2, 6}, Case{3, 1}, Case{4, 79}, Case{7, 0}}) {
        std::vector<PickResultsOutput> hits;
        PickShapesInRectangle(renderer, {box}, x1, y1, x2, y2, hits, 1, c.level);
        EXPECT_EQ(hits.size(), c.count) << c.level;
        // The results are grouped as solid (index 0), faces (1 to 6), edges (7 to 30) and vertices
        // (31 to 78). Indexing is done only when the count matches, so it stays in range.
        if (c.level == 4 && hits.size() == c.count) {
            EXPECT_EQ(hits[0].pickedLevel, PickingLevel::Solid);
            EXPECT_EQ(hits[1].pickedLevel, PickingLevel::Face);
            EXPECT_EQ(hits[7].pickedLevel, PickingLevel::Edge);
            EXPECT_EQ(hits[31].pickedLevel, PickingLevel::Vertex);
        }
    }
    ShapeLabelMgr::GetInstance()->SetShapeVisibilty(box, false);
    std::vector<PickResultsOutput> hits;
    // Once the box is hidden, even the all-levels pick returns nothing.
    PickShapesInRectangle(renderer, {box}, x1, y1, x2, y2, hits, 1, 4);
    EXPECT_TRUE(hits.empty());
}

TEST_F(ClickPickTest, EdgesAreFoundBySamplesOnly)
{
    vtkRenderer* renderer = viewer.GetRenderer();
    // A long edge along x: samples every 100 units.
    const TopoDS_Shape edge = BRepBuilderAPI_MakeEdge(gp_Pnt(-500, 5, 0), gp_Pnt(500, 5, 0)).Shape();
    // The same record is reused; the second call is what sets isPicked.
    PickResult record;
    // x = 50 lies halfway between the samples at 0 and 100.
    const auto at = Display(renderer, 50, 5, 0);   // between two samples
    const auto onSample = Display(renderer, 0, 5, 0);
    // The 4-pixel square sits on the edge's line but holds no sample, so the edge is not picked.
    TestEdgeInRectangle(renderer, edge, record, at[0] - 2, at[1] - 2, at[0] + 2, at[1] + 2);
    EXPECT_FALSE(record.isPicked);
    TestEdgeInRectangle(renderer, edge, record, onSample[0] - 2, onSample[1] - 2, onSample[0] + 2, onSample[1] + 2);
    EXPECT_TRUE(record.isPicked);
    // The recorded point is the sample itself, x = 0.
    EXPECT_NEAR(record.point.X(), 0.0, 1e-9);
}

TEST(RectangleClipping, SegmentsAgainstTheRectangle)
{
    struct Case
    {
        double a[2];
        double b[2];
        bool meets;
    };
    // The rectangle is [0,10] x [0,10]. "Past the corner" lies on x + y = -3 and misses (0,0).
    // "Across a corner" lies on x + y = 3 and cuts it. "Touching a corner" ends at (10,0), so the
    // bounds count as inside.
    const Case cases[] = {
        {{5, 5}, {6, 6}, true},     // inside
        {{-5, 5}, {15, 5}, true},   // through
        {{-5, -5}, {-1, 20}, false}, // left of it
        {{-5, 8}, {8, -5}, true},   // across a corner
        {{-5, 2}, {2, -5}, false},  // past the corner
        {{20, 20}, {30, 30}, false}, // both above and right
        {{10, 0}, {20, 0}, true},   // touching a corner
    };
    // The first endpoint is streamed to identify which case failed.
    for (const Case& c : cases)
        EXPECT_EQ(SegmentIntersectsRectangle(c.a, c.b, 0, 0, 10, 10), c.meets) << c.a[0] << "," << c.a[1];
}

} // namespace

} // namespace test_viewer_picking_cpp
