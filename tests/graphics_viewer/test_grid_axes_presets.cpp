// Camera presets, the adaptive background grid and the centre axes, on a sized render window
// that is never rendered.

#include "ViewerBackgroundGrid.h"
#include "ViewerCameraPresets.h"
#include "ViewerCenterAxes.h"

#include "OCCDocument.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"

#include <BRepPrimAPI_MakeBox.hxx>

#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkCellArray.h>
#include <vtkMapper.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkSphereSource.h>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace test_grid_axes_presets_cpp {

namespace {

// 400 x 200 pixels; a parallel camera whose scale sets the world length of a pixel
// (scale / 100).
struct GridView
{
    GridView()
    {
        // The window is sized but never rendered, so the grid and axes read their view size from
        // this 400 x 200. With a parallel scale of 14 the view is 28 units high and 400 × 0.14 =
        // 56 units wide.
        window->SetSize(400, 200);
        window->AddRenderer(renderer);
        camera()->ParallelProjectionOn();
        camera()->SetPosition(0, 0, 100);
        camera()->SetFocalPoint(0, 0, 0);
        camera()->SetViewUp(0, 1, 0);
    }
    // The renderer creates an active camera on first request and then hands back that same one, so
    // every call here edits the camera the grid and the presets read.
    vtkCamera* camera() { return renderer->GetActiveCamera(); }
    vtkNew<vtkRenderWindow> window;
    vtkNew<vtkRenderer> renderer;
};

vtkPolyData* LinesOf(vtkActor* actor)
{
    // SafeDownCast yields null if the mapper's input is not poly data; the actor must already have
    // a mapper.
    return vtkPolyData::SafeDownCast(actor->GetMapper()->GetInput());
}

// The grid fits itself through Refresh, which takes its own lines out of the scene's bounds
// first.

// The distinct x positions of the vertical lines of a line set (lines of constant x).
std::set<double> VerticalLineXs(vtkPolyData* poly)
{
    std::set<double> xs;
    vtkCellArray* lines = poly->GetLines();
    lines->InitTraversal();
    // Only the first two point ids of each cell are read, so every cell is taken to be a two-point
    // segment.
    vtkIdType n = 0;
    const vtkIdType* ids = nullptr;
    while (lines->GetNextCell(n, ids)) {
        double a[3], b[3];
        poly->GetPoint(ids[0], a);
        poly->GetPoint(ids[1], b);
        // Exact comparison is enough because a vertical grid line's two ends share the same x. The
        // set collapses repeated x values into one entry.
        if (a[0] == b[0])
            xs.insert(a[0]);
    }
    return xs;
}

vtkMTimeType BuildTime(ViewerBackgroundGrid& grid)
{
    // The minor lines' modification time serves as a rebuild marker: if the grid regenerates its
    // lines this time moves forward, and if it only checks them the time stays put.
    return LinesOf(grid.GetMinorActor())->GetMTime();
}

TEST(BackgroundGrid, NewGridHasTwentyOneLinesEachWayWithEveryFifthMajor)
{
    GridView view;
    ViewerBackgroundGrid grid(view.renderer, 200.0, 10.0);
    vtkPolyData* minor = LinesOf(grid.GetMinorActor());
    vtkPolyData* major = LinesOf(grid.GetMajorActor());
    // Size 200 at spacing 10 gives 20 intervals, so 21 lines each way and 42 in all.
    EXPECT_EQ(minor->GetNumberOfLines() + major->GetNumberOfLines(), 42);
    // Every fifth line is major: x = -100, -50, 0, 50, 100, which is five each way and ten in all.
    // The other 32 are minor.
    EXPECT_EQ(major->GetNumberOfLines(), 10);
    EXPECT_EQ(VerticalLineXs(major), (std::set<double>{-100, -50, 0, 50, 100}));
    EXPECT_EQ(VerticalLineXs(minor).count(10.0), 1u);
    double bounds[6];
    major->GetBounds(bounds);
    EXPECT_DOUBLE_EQ(bounds[0], -100.0);
    EXPECT_DOUBLE_EQ(bounds[3], 100.0);
    // Both z bounds are 0, so the grid lies flat in the z = 0 plane.
    EXPECT_DOUBLE_EQ(bounds[4], 0.0);
    EXPECT_DOUBLE_EQ(bounds[5], 0.0);

    // Both line sets share these properties: they are in the renderer, unlit, counted in the scene
    // bounds, and have a red channel of 0.8.
    for (vtkActor* actor : {grid.GetMinorActor(), grid.GetMajorActor()}) {
        EXPECT_TRUE(view.renderer->HasViewProp(actor));
        EXPECT_FALSE(actor->GetProperty()->GetLighting());
        EXPECT_TRUE(actor->GetUseBounds());
        double color[3];
        actor->GetProperty()->GetColor(color);
        EXPECT_DOUBLE_EQ(color[0], 0.8);
    }
    EXPECT_FLOAT_EQ(grid.GetMinorActor()->GetProperty()->GetLineWidth(), 0.5f);
    EXPECT_FLOAT_EQ(grid.GetMajorActor()->GetProperty()->GetLineWidth(), 2.0f);
}

TEST(BackgroundGrid, SpacingIsThePowerOfTwoNearestFiftyPixels)
{
    GridView view;
    // Of the powers of two, 8 lies nearest to 7 units (4 is 3 away), so the spacing is 8.
    view.camera()->SetParallelScale(14.0); // 50 pixels span 7 units
    ViewerBackgroundGrid grid(view.renderer, 200.0, 10.0);
    grid.Refresh();
    EXPECT_DOUBLE_EQ(grid.GetSpacing(), 8.0);
    // The view is 56 units wide: 1.25 of it needs 70, five spacings each side give 80.
    EXPECT_DOUBLE_EQ(grid.GetSize(), 80.0);
}

TEST(BackgroundGrid, SmallZoomKeepsTheLinesAndOutgrowingRebuilds)
{
    GridView view;
    view.camera()->SetParallelScale(14.0);
    ViewerBackgroundGrid grid(view.renderer, 200.0, 10.0);
    grid.Refresh();
    const vtkMTimeType built = BuildTime(grid);

    // At 13.33 the view is 53.3 units wide and needs 66.7, which is still inside 80. Fifty pixels
    // span 6.67 units, still nearest 8, so nothing is rebuilt and the modification time stays the
    // same.
    view.camera()->SetParallelScale(14.0 / 1.05); // 5 % closer
    grid.Refresh();
    EXPECT_EQ(BuildTime(grid), built);
    EXPECT_DOUBLE_EQ(grid.GetSize(), 80.0);

    view.camera()->SetParallelScale(17.0); // the view needs 85 of the grid's 80
    grid.Refresh();
    EXPECT_GT(BuildTime(grid), built);
    // The spacing stays 8 (8.5 units per 50 pixels). The expected 96 is 85 rounded up to whole
    // spacings on each side: 85 / 16 ≈ 5.3, so 6 × 16 = 96.
    EXPECT_DOUBLE_EQ(grid.GetSize(), 96.0);
}

TEST(BackgroundGrid, KeepsFiveSpacingsEachSideHoweverCloseTheCamera)
{
    GridView view;
    ViewerBackgroundGrid grid(view.renderer, 200.0, 10.0);
    for (double scale : {1e-3, 0.37, 5.0, 1e4}) {
        view.camera()->SetParallelScale(scale);
        grid.Refresh();
        // The view is 4 × scale units wide, since 400 pixels of scale / 100 each. The small
        // epsilons absorb floating-point error in the grid's own arithmetic.
        EXPECT_GE(grid.GetSize() / grid.GetSpacing(), 10.0 - 1e-9) << scale;
        EXPECT_GE(grid.GetSize(), 1.25 * 4.0 * scale - 1e-9) << scale;
    }
}

TEST(BackgroundGrid, CoversTheDocumentsShapes)
{
    // The shape stays in the singleton document after this test, so a later test that needs no
    // shapes starts a new document.
    OCCDocument().NewDoc();
    ShapeLabelMgr::GetInstance()->AddNewShapeToDocAndGetLabel(
        ShapeDocMgr::GetInstance()->GetDoc(), BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 1000, 10, 10).Shape());
    GridView view;
    view.camera()->SetParallelScale(14.0);
    ViewerBackgroundGrid grid(view.renderer, 200.0, 10.0);
    grid.Refresh();
    // The view alone would need only 70 units. The 1000-unit box along x pushes the grid's size
    // past it.
    EXPECT_GE(grid.GetSize(), 1000.0);
}

TEST(BackgroundGrid, WithoutWindowSizeNothingChanges)
{
    GridView view;
    view.window->SetSize(0, 0);
    ViewerBackgroundGrid grid(view.renderer, 200.0, 10.0);
    // With a zero-sized window there is no pixel size to fit to, so the constructor's spacing and
    // size remain.
    grid.FitToView();
    EXPECT_DOUBLE_EQ(grid.GetSpacing(), 10.0);
    EXPECT_DOUBLE_EQ(grid.GetSize(), 200.0);
}

TEST(BackgroundGrid, ShowHideUseBoundsAndRefresh)
{
    OCCDocument().NewDoc(); // the grid covers the document's shapes too: none here
    GridView view;
    view.camera()->SetParallelScale(14.0);
    ViewerBackgroundGrid grid(view.renderer, 200.0, 10.0);
    // One call switches both actors, so neither counts in the scene bounds.
    grid.SetUseBounds(false);
    EXPECT_FALSE(grid.GetMinorActor()->GetUseBounds());
    EXPECT_FALSE(grid.GetMajorActor()->GetUseBounds());

    grid.Hide();
    grid.Refresh(); // hidden: nothing happens
    EXPECT_DOUBLE_EQ(grid.GetSize(), 200.0);
    EXPECT_FALSE(grid.GetMajorActor()->GetVisibility());

    grid.Show();
    grid.Refresh();
    // Once shown, Refresh fits to the view as in the spacing test: scale 14 gives 80.
    EXPECT_DOUBLE_EQ(grid.GetSize(), 80.0);
    EXPECT_TRUE(view.renderer->HasViewProp(grid.GetMinorActor()));
    EXPECT_TRUE(view.renderer->HasViewProp(grid.GetMajorActor()));
}

TEST(CenterAxes, LengthIsThreeHundredPixelsOrAHundred)
{
    GridView view;
    view.camera()->SetParallelScale(14.0); // 0.14 units per pixel
    ViewerCenterAxes axes(view.renderer);
    vtkAxesActor* actor = axes.GetActor();
    ASSERT_NE(actor, nullptr);
    // 300 pixels × 0.14 = 42 units.
    EXPECT_NEAR(actor->GetTotalLength()[0], 42.0, 1e-6);
    EXPECT_FALSE(actor->GetAxisLabels());
    EXPECT_FALSE(actor->GetPickable());
    EXPECT_TRUE(actor->GetUseBounds());
    EXPECT_EQ(actor->GetShaftType(), vtkAxesActor::CYLINDER_SHAFT);
    EXPECT_TRUE(view.renderer->HasViewProp(actor));

    // Hidden, then rebuilt after a zoom: a new actor of the new length, still hidden.
    axes.Hide();
    view.camera()->SetParallelScale(28.0);
    axes.Refresh();
    // A rebuild replaces the actor rather than resizing it, and takes the old one out of the
    // renderer. The new one keeps the hidden state.
    EXPECT_NE(axes.GetActor(), actor);
    EXPECT_FALSE(view.renderer->HasViewProp(actor));
    // The scale doubles, so the length doubles: 300 × 0.28 = 84.
    EXPECT_NEAR(axes.GetActor()->GetTotalLength()[0], 84.0, 1e-6);
    EXPECT_FALSE(axes.GetActor()->GetVisibility());
    axes.SetUseBounds(false);
    EXPECT_FALSE(axes.GetActor()->GetUseBounds());

    vtkNew<vtkRenderer> alone;
    ViewerCenterAxes fallback(alone);
    // This renderer has no window, so there is no pixel size and the fixed length of 100 is used.
    EXPECT_DOUBLE_EQ(fallback.GetActor()->GetTotalLength()[0], 100.0);
}

TEST(CameraPresets, EachLooksAtTheFocalPointFromItsSideAtTheSameDistance)
{
    GridView view;
    vtkNew<vtkSphereSource> sphere;
    sphere->SetCenter(10, 20, 30);
    sphere->SetRadius(5);
    vtkNew<vtkPolyDataMapper> mapper;
    mapper->SetInputConnection(sphere->GetOutputPort());
    vtkNew<vtkActor> actor;
    actor->SetMapper(mapper);
    view.renderer->AddActor(actor);

    // k is 1/√3, so (k, -k, k) is the unit diagonal direction.
    const double k = 0.577350269;
    struct Case
    {
        ViewerCameraPreset preset;
        double direction[3];
        double up[3];
    };
    const Case cases[] = {
        {ViewerCameraPreset::ISO, {k, -k, k}, {0, 0, 1}},
        {ViewerCameraPreset::XY, {0, 0, 1}, {0, 1, 0}},
        {ViewerCameraPreset::XZ, {0, -1, 0}, {0, 0, 1}},
        {ViewerCameraPreset::YX, {0, 0, -1}, {0, 1, 0}},
        {ViewerCameraPreset::YZ, {1, 0, 0}, {0, 0, 1}},
        {ViewerCameraPreset::ZX, {0, 1, 0}, {0, 0, 1}},
        {ViewerCameraPreset::ZY, {-1, 0, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        // Start from somewhere else each time.
        view.camera()->SetPosition(-50, 70, -20);
        view.camera()->SetFocalPoint(0, 0, 0);
        ApplyCameraPreset(view.renderer, c.preset);
        double focal[3], position[3], up[3];
        view.camera()->GetFocalPoint(focal);
        view.camera()->GetPosition(position);
        view.camera()->GetViewUp(up);
        const double d = view.camera()->GetDistance();
        for (int i = 0; i < 3; ++i) {
            // The focal point moves to the sphere's centre (10, 20, 30) whatever the start, so
            // each preset re-centres on the scene rather than keeping the old focal point.
            EXPECT_NEAR(focal[i], (i == 0 ? 10 : i == 1 ? 20 : 30), 1e-6);
            // The eye offset is the expected unit direction scaled by the camera's own distance.
            // The tolerance scales with d because the check is on direction, not on a fixed
            // distance.
            EXPECT_NEAR(position[i] - focal[i], c.direction[i] * d, 1e-6 * d);
            EXPECT_NEAR(up[i], c.up[i], 1e-9);
        }
    }
    // A null renderer must be handled without a crash; no outcome is checked.
    ApplyCameraPreset(nullptr, ViewerCameraPreset::XY); // nothing
}

} // namespace

} // namespace test_grid_axes_presets_cpp
