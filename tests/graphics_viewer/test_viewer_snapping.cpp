// The snap manager and the point picker: candidates by kind, tolerance and order, the working
// plane filter, the projection onto the plane, status texts and the line-against-shape search.

#include "BrepSnapMgr.h"
#include "DrawOpMgr.h"
#include "OvraSelectionMgr.h"
#include "PickerMgr.h"
#include "SarnPreference.h"
#include "ViewerScreenSpace.h"
#include "ViewerTestSupport.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <TopExp_Explorer.hxx>

#include <vtkCamera.h>
#include <vtkRenderer.h>

#include <gtest/gtest.h>

#include <vector>

namespace test_viewer_snapping_cpp {

namespace {

using viewer_test::AddShapeToDocument;

// Builds one straight edge from a to b. The snapping cases use it to put end points and middles at
// known model coordinates.
TopoDS_Shape Segment(const gp_Pnt& a, const gp_Pnt& b)
{
    return BRepBuilderAPI_MakeEdge(a, b).Shape();
}

// Each case starts with a fresh document, no first point and no status text. The camera is
// parallel and looks down -Z at the origin, so a pixel tolerance maps to a fixed model length.
class SnapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        viewer_test::NewDocument();
        // The first point is kept in the DrawOpMgr instance from one case to the next. Clearing it
        // here means no case sees perpendicular feet unless it sets a first point itself.
        DrawOpMgr::GetInstance()->ClearFirstPoint();
        DrawOpMgr::GetInstance()->SetOutputString(QString());
        // A fixed XY view: 0.1 model units per pixel.
        vtkCamera* camera = viewer.GetRenderer()->GetActiveCamera();
        camera->ParallelProjectionOn();
        camera->SetFocalPoint(0, 0, 0);
        camera->SetPosition(0, 0, 100);
        camera->SetViewUp(0, 1, 0);
        // The parallel scale is half the view height in model units. So 2 × 15 = 30 units spread
        // over 300 pixels gives 0.1 units per pixel.
        camera->SetParallelScale(15.0); // 300 pixels high
        viewer.GetRenderer()->ResetCameraClippingRange();
        // unit is read back from the renderer rather than assumed. The cases then place cursors in
        // whole multiples of a pixel.
        unit = PixelsToWorldLength(viewer.GetRenderer(), 1);
    }
    // The preferences live in the SarnPreference instance and outlive the case. Each switch a case
    // may flip is put back here: end, middle and grid on; near, perpendicular and 3D off.
    void TearDown() override
    {
        SarnPreference* p = SarnPreference::GetInstance();
        p->EnableSnapEnd(true);
        p->EnableSnapMiddle(true);
        p->EnableSnapGrid(true);
        p->EnableSnapNear(false);
        p->EnablePerPendicularGrid(false);
        p->Enable3DSnap(false);
        DrawOpMgr::GetInstance()->ClearFirstPoint();
    }
    // Runs one snap from a new manager that holds the given grid points, viewing along -Z. It
    // returns the listed candidates and, when asked, the manager's own result, which can be true
    // while the list is empty.
    std::vector<sSnapResult> Snap(const gp_Pnt& at, double tolerance, bool* snapped = nullptr,
        std::vector<gp_Pnt> grid = {})
    {
        BrepSnapMgr manager;
        manager.InitGridData(std::move(grid));
        std::vector<sSnapResult> out;
        const double xyz[3] = {at.X(), at.Y(), at.Z()};
        const bool result = manager.PerformSnap(xyz, out, gp_Dir(0, 0, -1), tolerance, &viewer);
        if (snapped)
            *snapped = result;
        return out;
    }

    // viewer is a reference into sized, so sized must be declared, and so built, before it.
    viewer_test::SizedViewer sized{400, 300};
    viewer_test::TestViewer& viewer = sized.viewer;
    double unit = 0.0;
};

TEST_F(SnapTest, ScaleIsATenthPerPixel)
{
    EXPECT_NEAR(unit, 0.1, 1e-6);
}

// At 0.1 units per pixel, a cursor at x = -0.8 is 8 pixels from the vertex at the origin. A 10
// pixel tolerance finds it as an end point (type 1) with its distance in pixels; a 5 pixel one
// does not.
TEST_F(SnapTest, AVertexEightPixelsAwaySnapsWithinTenNotFive)
{
    AddShapeToDocument(Segment(gp_Pnt(0, 0, 0), gp_Pnt(20, 0, 0)), {0, 0, 0});
    const gp_Pnt cursor(-8 * unit, 0, 0);
    const std::vector<sSnapResult> within = Snap(cursor, 10.0);
    ASSERT_EQ(within.size(), 1u);
    EXPECT_EQ(within[0].type, 1);
    EXPECT_NEAR(within[0].distance, 8.0, 0.05);
    EXPECT_TRUE(within[0].point.IsEqual(gp_Pnt(0, 0, 0), 1e-12));
    // Starting from true shows that the false afterwards was written by the manager.
    bool snapped = true;
    EXPECT_TRUE(Snap(cursor, 5.0, &snapped).empty());
    EXPECT_FALSE(snapped);
}

// Candidates come in kind order, not distance order: grid (type 2), then middle (type 0), then
// ends (type 1).
TEST_F(SnapTest, MiddleComesBeforeTheEndsAndGridBeforeAll)
{
    // A short edge: its middle and both ends lie within 10 pixels of its middle.
    AddShapeToDocument(Segment(gp_Pnt(0, 0, 0), gp_Pnt(8 * unit, 0, 0)), {0, 0, 0});
    // The edge is 0.8 units, that is 8 pixels, long. The cursor at its middle lies 0 pixels from
    // the middle and 4 pixels from each end.
    const gp_Pnt cursor(4 * unit, 0, 0);
    std::vector<sSnapResult> out = Snap(cursor, 10.0);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].type, 0);
    EXPECT_NEAR(out[0].point.X(), 4 * unit, 1e-9);
    EXPECT_EQ(out[1].type, 1);
    EXPECT_EQ(out[2].type, 1);

    // Two grid points within 5 pixels come first, in grid order, though the second is nearer.
    const std::vector<gp_Pnt> grid{gp_Pnt(cursor.X() + 4 * unit, 0, 0), gp_Pnt(cursor.X() + 1 * unit, 0, 0),
        gp_Pnt(cursor.X() + 6 * unit, 0, 0)};
    // The grid points lie 4, 1 and 6 pixels from the cursor. Only five results come back, so the
    // one at 6 pixels is left out even though the tolerance is 10.
    out = Snap(cursor, 10.0, nullptr, grid);
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[0].type, 2);
    EXPECT_NEAR(out[0].distance, 4.0, 0.05);
    EXPECT_EQ(out[1].type, 2);
    EXPECT_NEAR(out[1].distance, 1.0, 0.05);
    EXPECT_EQ(out[2].type, 0);

    // With the grid switched off, both grid candidates disappear and the three edge candidates
    // remain.
    SarnPreference::GetInstance()->EnableSnapGrid(false);
    EXPECT_EQ(Snap(cursor, 10.0, nullptr, grid).size(), 3u);
}

TEST_F(SnapTest, OffPlaneCandidatesAreFilteredButStillCount)
{
    // The edge lies at z = 1, off the z = 0 working plane. Its end is found, so the result is
    // true, but it is filtered out of the list.
    AddShapeToDocument(Segment(gp_Pnt(0, 0, 1), gp_Pnt(20, 0, 1)), {0, 0, 0});
    bool snapped = false;
    EXPECT_TRUE(Snap(gp_Pnt(0, 0, 0), 10.0, &snapped).empty());
    EXPECT_TRUE(snapped);
}

TEST_F(SnapTest, ASharedVertexIsListedPerOccurrence)
{
    AddShapeToDocument(viewer_test::MakeBox(gp_Pnt(0, 0, 0), 20, 20, 1), {0, 0, 0});
    // The cursor is about 2.8 pixels from the origin corner, and every other bottom corner is at
    // least 200 pixels away. So only occurrences of that one corner can be listed.
    const std::vector<sSnapResult> out = Snap(gp_Pnt(-2 * unit, -2 * unit, 0), 10.0);
    int corner = 0;
    for (const sSnapResult& r : out)
        corner += r.type == 1 && r.point.IsEqual(gp_Pnt(0, 0, 0), 1e-12) ? 1 : 0;
    EXPECT_EQ(corner, 6); // three edges, each in two faces
    EXPECT_EQ(out.size(), 6u); // the top corner above it lies off the plane
}

TEST_F(SnapTest, EmptyDocumentGivesGridOnlyAndNothingWithoutGrid)
{
    bool snapped = true;
    // With no shapes and no grid, there is nothing to list and the result is false. One grid point
    // alone gives one candidate and true.
    EXPECT_TRUE(Snap(gp_Pnt(0, 0, 0), 10.0, &snapped).empty());
    EXPECT_FALSE(snapped);
    EXPECT_EQ(Snap(gp_Pnt(0, 0, 0), 10.0, &snapped, {gp_Pnt(0, 0, 0)}).size(), 1u);
    EXPECT_TRUE(snapped);
}

TEST_F(SnapTest, PerpendicularFeetNeedAFirstPoint)
{
    // Ends and middles are switched off, so perpendicular feet (type 4) are the only kind that can
    // be listed.
    SarnPreference::GetInstance()->EnablePerPendicularGrid(true);
    SarnPreference::GetInstance()->EnableSnapEnd(false);
    SarnPreference::GetInstance()->EnableSnapMiddle(false);
    AddShapeToDocument(Segment(gp_Pnt(-20, 0, 0), gp_Pnt(20, 0, 0)), {0, 0, 0});
    // A vertical edge whose foot from the first point lies beyond its end: skipped, no stop.
    AddShapeToDocument(Segment(gp_Pnt(3, 50, 0), gp_Pnt(3, 60, 0)), {0, 0, 0});
    const gp_Pnt cursor(3, 3 * unit, 0);
    // No first point is set yet, so no foot can be computed and nothing is listed.
    EXPECT_TRUE(Snap(cursor, 10.0).empty());
    // From (3, 8), the foot on the horizontal edge is (3, 0), which is 3 pixels from the cursor at
    // (3, 0.3). On the vertical edge, the foot falls outside the span from y = 50 to 60.
    DrawOpMgr::GetInstance()->SetFirstPoint(gp_Pnt(3, 8, 0));
    const std::vector<sSnapResult> out = Snap(cursor, 10.0);
    ASSERT_GE(out.size(), 1u);
    EXPECT_EQ(out[0].type, 4);
    EXPECT_TRUE(out[0].point.IsEqual(gp_Pnt(3, 0, 0), 1e-7));
    EXPECT_NEAR(out[0].distance, 3.0, 0.05);
}

TEST_F(SnapTest, NearPointsOfEdgesWithinModelUnitsOfTheLineOfSight)
{
    SarnPreference::GetInstance()->EnableSnapNear(true);
    // With near snapping on, the cursor at (1, 0) projects onto the edge at y = 2 at the point (1,
    // 2).
    AddShapeToDocument(Segment(gp_Pnt(-20, 2, 0), gp_Pnt(20, 2, 0)), {0, 0, 0});
    std::vector<sSnapResult> out = Snap(gp_Pnt(1, 0, 0), 10.0); // 2 units from the edge
    ASSERT_GE(out.size(), 1u);
    EXPECT_EQ(out[0].type, 3);
    EXPECT_TRUE(out[0].point.IsEqual(gp_Pnt(1, 2, 0), 1e-7));
    // The 2 model units are compared against the tolerance as model units (2 ≤ 10), while the
    // distance is reported in pixels (2 / 0.1 = 20).
    EXPECT_NEAR(out[0].distance, 20.0, 0.1); // 2 units on screen
    // A 1.5 tolerance is less than the 2 units to the edge, so no near point is found.
    out = Snap(gp_Pnt(1, 0, 0), 1.5);
    EXPECT_TRUE(out.empty());
}

TEST_F(SnapTest, ThreeDimensionalSnappingMeasuresModelUnits)
{
    // In 3D mode, tolerance and distance are both model lengths. The vertex 0.5 units away passes
    // a tolerance of 1, while the middle at x = 50 does not.
    SarnPreference::GetInstance()->Enable3DSnap(true);
    AddShapeToDocument(Segment(gp_Pnt(0, 0, 0), gp_Pnt(100, 0, 0)), {0, 0, 0});
    const std::vector<sSnapResult> out = Snap(gp_Pnt(0, 0.5, 0), 1.0);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(out[0].distance, 0.5, 1e-9);
}

TEST(SnapWithoutRenderer, NothingIsSearched)
{
    viewer_test::Application();
    // This viewer has no renderer. The manager returns false and leaves the two entries already in
    // out untouched rather than clearing them.
    viewer_test::TestViewer viewer; // no InitViewer: no renderer
    BrepSnapMgr manager;
    std::vector<sSnapResult> out(2);
    const double xyz[3] = {0, 0, 0};
    EXPECT_FALSE(manager.PerformSnap(xyz, out, gp_Dir(0, 0, -1), 10.0, &viewer));
    EXPECT_EQ(out.size(), 2u);
}

// ---- the point picker --------------------------------------------------------------------

TEST_F(SnapTest, PickPointFallsOntoThePlaneAndClearsTheMarker)
{
    // Nothing can be snapped here. The point (5, 7, 3) is dropped onto the z = 0 plane along the
    // view, the marker added beforehand is removed, and the status text stays "before".
    DrawOpMgr::GetInstance()->SetOutputString("before");
    viewer.GetRenderer()->AddActor(viewer.GetSnapPointActor());
    const gp_Pnt p = PickerMgr::GetInstance()->GetPickPoint(&viewer, gp_Pnt(5, 7, 3));
    EXPECT_TRUE(p.IsEqual(gp_Pnt(5, 7, 0), 1e-9));
    EXPECT_FALSE(viewer.GetRenderer()->HasViewProp(viewer.GetSnapPointActor()));
    EXPECT_EQ(DrawOpMgr::GetInstance()->GetOutputString(), "before");
}

TEST_F(SnapTest, PickPointSnapsMarksAndWritesTheText)
{
    AddShapeToDocument(Segment(gp_Pnt(1, 2, 0), gp_Pnt(30, 2, 0)), {0, 0, 0});
    // The cursor is 3 pixels from the end (1, 2), and its z of 5 is projected away. The snapped
    // vertex is returned, the marker stays in the renderer, and the text shows the kind and the
    // point with five decimals.
    const gp_Pnt p = PickerMgr::GetInstance()->GetPickPoint(&viewer, gp_Pnt(1 + 3 * unit, 2, 5));
    EXPECT_TRUE(p.IsEqual(gp_Pnt(1, 2, 0), 1e-12));
    EXPECT_TRUE(viewer.GetRenderer()->HasViewProp(viewer.GetSnapPointActor()));
    EXPECT_EQ(DrawOpMgr::GetInstance()->GetOutputString(), "Snap End Point:1.00000, 2.00000, 0.00000");
}

TEST_F(SnapTest, AViewAlongThePlaneLeavesThePointUnprojected)
{
    vtkCamera* camera = viewer.GetRenderer()->GetActiveCamera();
    // The camera now looks along -X, so the line of sight runs parallel to the z = 0 plane and
    // never meets it. The point comes back unchanged.
    camera->SetPosition(100, 0, 0);
    camera->SetViewUp(0, 0, 1);
    const gp_Pnt p = PickerMgr::GetInstance()->CalculatePointOnPlane(&viewer, gp_Pnt(5, 7, 3));
    EXPECT_TRUE(p.IsEqual(gp_Pnt(5, 7, 3), 1e-12));
}

TEST(SnapText, EachKindHasItsText)
{
    struct Case
    {
        int type;
        const char* text;
    };
    // Kinds 0 to 4 each get their label followed by the point with five decimals. The unlisted
    // kind 7 gives an empty text.
    const Case cases[] = {{0, "Snap Middle:1.00000, 2.00000, 0.00000"},
        {1, "Snap End Point:1.00000, 2.00000, 0.00000"}, {2, "Snap Grid:1.00000, 2.00000, 0.00000"},
        {3, "Snap Point on Line:1.00000, 2.00000, 0.00000"},
        {4, "Snap Perpendicular on Line:1.00000, 2.00000, 0.00000"}, {7, ""}};
    for (const Case& c : cases) {
        sSnapResult r;
        r.type = c.type;
        r.point = gp_Pnt(1, 2, 0);
        EXPECT_EQ(SnapStatusText(r).toStdString(), c.text) << c.type;
    }
}

TEST_F(SnapTest, LineAgainstEdgesAndSolids)
{
    PickerMgr* picker = PickerMgr::GetInstance();
    const gp_Lin line(gp_Pnt(0, 0, 50), gp_Dir(0, 0, -1));
    const TopoDS_Shape box = viewer_test::MakeBox(gp_Pnt(-1, -1, 0), 2, 2, 2);
    const TopoDS_Shape face = TopExp_Explorer(box, TopAbs_FACE).Current();
    // A face gives no point; only edges are searched.
    EXPECT_TRUE(picker->GetPickPointOnEdge(&face, line).empty());
    // An edge far from the line: the line's point nearest to it all the same.
    const TopoDS_Shape far = Segment(gp_Pnt(100, -5, 7), gp_Pnt(100, 5, 7));
    const std::vector<gp_Pnt> onLine = picker->GetPickPointOnEdge(&far, line);
    ASSERT_EQ(onLine.size(), 1u);
    // The line is the Z axis and the far edge runs along y at z = 7. The line's point nearest to
    // the edge is therefore (0, 0, 7).
    EXPECT_TRUE(onLine[0].IsEqual(gp_Pnt(0, 0, 7), 1e-7));

    // The nearest of the backup list along the view direction.
    OvraSelectionMgr* selection = OvraSelectionMgr::GetInstance();
    selection->ClearBackupSelList();
    // With an empty backup list there is nothing to pick, so the result is null.
    EXPECT_EQ(picker->GetSinglePickObject(&viewer, gp_Pnt(0, 0, 3)), nullptr);
    const TopoDS_Shape lower = viewer_test::MakeBox(gp_Pnt(-1, -1, -5), 2, 2, 2);
    selection->AddToBackupSelectionList(lower);
    selection->AddToBackupSelectionList(box);
    // From (0, 0, 2.5), looking along -Z, the box's top at z = 2 comes before the lower box's top
    // at z = -3.
    const TopoDS_Shape* nearest = picker->GetSinglePickObject(&viewer, gp_Pnt(0, 0, 2.5));
    ASSERT_NE(nearest, nullptr);
    EXPECT_TRUE(nearest->IsSame(box));
    selection->ClearBackupSelList();
    EXPECT_TRUE(nearest->IsSame(box)); // still valid until the next call
}

} // namespace

} // namespace test_viewer_snapping_cpp
