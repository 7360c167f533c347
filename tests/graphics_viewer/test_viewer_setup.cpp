// The viewer's construction and render set-up, interaction styles, keys, snap marker,
// grid and axis switches, render scheduling and the performance overlay.

#include "DrawOpCommon.h"
#include "DrawOpMgr.h"
#include "OvraExplodedViewManager.h"
#include "OvraInteractorStyleRubberBand3D.h"
#include "OvraSelectionMgr.h"
#include "OvraShapeManager.h"
#include "OvraViewCubeWidget.h"
#include "ViewerBackgroundGrid.h"
#include "ViewerCenterAxes.h"
#include "ViewerScreenSpace.h"
#include "ViewerTestSupport.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QTest>

#include <vtkActorCollection.h>
#include <vtkCamera.h>
#include <vtkGenericRenderWindowInteractor.h>
#include <vtkLight.h>
#include <vtkLightCollection.h>
#include <vtkMapper.h>
#include <vtkPolyData.h>
#include <vtkProp3DCollection.h>
#include <vtkProperty.h>
#include <vtkRendererCollection.h>
#include <vtkRenderWindow.h>
#include <vtkTextProperty.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace test_viewer_setup_cpp {

namespace {

using viewer_test::ColorOf;
using viewer_test::Rgb;
using viewer_test::SizedViewer;
using viewer_test::TestViewer;

class ViewerSetupTest : public ::testing::Test
{
protected:
    SizedViewer sized;
    TestViewer& viewer = sized.viewer;
};

TEST(ViewerConstruction, NothingButTheShapeManagerExistsBeforeInitViewer)
{
    viewer_test::Application();
    TestViewer viewer;
    // The renderer and its helpers exist only after InitViewer, while the shape manager and
    // assembly are built with the viewer.
    EXPECT_EQ(viewer.GetRenderer(), nullptr);
    EXPECT_EQ(viewer.GetViewCube(), nullptr);
    EXPECT_EQ(viewer.GetExplodeManager(), nullptr);
    EXPECT_EQ(viewer.GetBackgroundGrid(), nullptr);
    EXPECT_NE(viewer.GetShapeManager(), nullptr);
    EXPECT_NE(viewer.GetAssembly(), nullptr);
    // Immediate rendering is on from construction.
    EXPECT_TRUE(viewer.GetRenderImmediate());
    EXPECT_TRUE(viewer.GetCurrentPlane().IsNull());
    EXPECT_EQ(viewer.GetSelectionToolMode(), SarnBasicViewer::TrackballCamera);
    EXPECT_EQ(viewer.m_FirstPoint[0], 0);
    EXPECT_EQ(viewer.m_SecondPoint[1], 0);
    EXPECT_FALSE(viewer.m_bCtrlPressed);
}

TEST_F(ViewerSetupTest, InitViewerState)
{
    EXPECT_TRUE(viewer.m_bViewerInitialized);
    EXPECT_EQ(viewer.GetSelectionLevel(), 3);
    EXPECT_TRUE(viewer.GetShowAxisinCenter());
    EXPECT_TRUE(viewer.GetShowBackgroundGrid());
    EXPECT_EQ(viewer.GetSelectionToolMode(), SarnBasicViewer::TrackballCamera);

    vtkRenderer* renderer = viewer.GetRenderer();
    ASSERT_NE(renderer, nullptr);
    double c[3];
    renderer->GetBackground(c);
    // Background is the gradient's bottom colour and Background2 its top, which the render test
    // finds in the top-left corner.
    EXPECT_EQ((Rgb{c[0], c[1], c[2]}), (Rgb{0.93, 0.93, 0.90}));
    renderer->GetBackground2(c);
    EXPECT_EQ((Rgb{c[0], c[1], c[2]}), (Rgb{0.70, 0.78, 0.88}));
    EXPECT_TRUE(renderer->GetGradientBackground());
    EXPECT_TRUE(renderer->GetUseDepthPeeling());
    // Depth peeling does at most 4 peels, and the 0.1 occlusion ratio lets it stop early when
    // fewer than 10% of pixels change.
    EXPECT_EQ(renderer->GetMaximumNumberOfPeels(), 4);
    EXPECT_DOUBLE_EQ(renderer->GetOcclusionRatio(), 0.1);
    // Multisampling anti-aliases; FXAA over it would blank the frame.
    EXPECT_FALSE(renderer->GetUseFXAA());
    EXPECT_DOUBLE_EQ(renderer->GetNearClippingPlaneTolerance(), 1e-7);
    EXPECT_TRUE(renderer->GetActiveCamera()->GetParallelProjection());

    vtkRenderWindow* window = viewer.m_RenderWindow;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(viewer.renderWindow(), window);
    // The expected class is the X11 OpenGL window, so this check holds only on that platform.
    EXPECT_STREQ(window->GetClassName(), "vtkXOpenGLRenderWindow");
    EXPECT_EQ(window->GetRenderers()->GetFirstRenderer(), renderer);
    EXPECT_TRUE(window->GetAlphaBitPlanes());
    EXPECT_EQ(window->GetMultiSamples(), 4);
    EXPECT_DOUBLE_EQ(window->GetDesiredUpdateRate(), 60.0);
    // This 400x300 size is also what the performance text reports under Window Size.
    EXPECT_EQ(window->GetSize()[0], 400);
    EXPECT_EQ(window->GetSize()[1], 300);
    // The trackball style is the one installed first.
    EXPECT_EQ(window->GetInteractor()->GetInteractorStyle(), viewer.m_TrackballStyle.Get());

    // The current plane is the XY plane through the origin; the tolerance 0.0 makes the comparison
    // exact.
    EXPECT_TRUE(viewer.GetCurrentPlane()->Position().Location().IsEqual(gp_Pnt(0, 0, 0), 0.0));
    EXPECT_TRUE(viewer.GetCurrentPlane()->Position().Direction().IsEqual(gp_Dir(0, 0, 1), 0.0));
    EXPECT_TRUE(viewer.GetCurrentPlanePoints().empty());

    vtkTextActor* title = viewer.GetTitleTextActor();
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(renderer->HasViewProp(title));
    EXPECT_STREQ(title->GetInput(), "CAD Editor");
    EXPECT_EQ(title->GetTextProperty()->GetFontSize(), 15);
    title->GetTextProperty()->GetColor(c);
    EXPECT_DOUBLE_EQ(c[0], 0.3);
    // Display coordinates start at the bottom-left, so (10,10) puts the title near the bottom-left
    // corner.
    const int* at = title->GetPositionCoordinate()->GetComputedDisplayValue(renderer);
    EXPECT_EQ(at[0], 10);
    EXPECT_EQ(at[1], 10);
    vtkTextActor* overlay = viewer.GetPerformanceTextActor();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(renderer->HasViewProp(overlay));
    EXPECT_EQ(overlay->GetTextProperty()->GetFontSize(), 15);

    ASSERT_NE(viewer.GetViewCube(), nullptr);
    EXPECT_TRUE(viewer.GetViewCube()->GetMarkerWidget()->GetEnabled());
    ASSERT_NE(viewer.GetCenterAxes(), nullptr);
    EXPECT_TRUE(viewer.GetCenterAxes()->GetActor()->GetVisibility());
    ASSERT_NE(viewer.GetBackgroundGrid(), nullptr);
    EXPECT_TRUE(renderer->HasViewProp(viewer.GetBackgroundGrid()->GetMajorActor()));
    ASSERT_NE(viewer.GetActorCuller(), nullptr);
    EXPECT_EQ(viewer.GetActorCuller()->GetRenderer(), renderer);
    EXPECT_EQ(viewer.GetActorCuller()->GetThreshold(), 10.0);
    ASSERT_NE(viewer.GetExplodeManager(), nullptr);
    EXPECT_FALSE(viewer.GetExplodeManager()->IsActive());

    vtkActor* snap = viewer.GetSnapPointActor();
    ASSERT_NE(snap, nullptr);
    EXPECT_FALSE(snap->GetPickable());
    // The snap marker is built at init but joins the renderer only when a snap point is shown.
    EXPECT_FALSE(renderer->HasViewProp(snap));
    EXPECT_EQ(ColorOf(snap), (Rgb{0.8, 0, 0}));
    EXPECT_DOUBLE_EQ(snap->GetProperty()->GetOpacity(), 0.5);
    EXPECT_EQ(snap->GetProperty()->GetInterpolation(), VTK_GOURAUD);

    ASSERT_NE(viewer.m_pWheelTimer, nullptr);
    // Its Qt parent is the viewer, which owns it; it is idle until wheel input starts it.
    EXPECT_EQ(viewer.m_pWheelTimer->parent(), &viewer);
    EXPECT_FALSE(viewer.m_pWheelTimer->isActive());
    ASSERT_NE(viewer.m_pRightMenu, nullptr);
    // The right-click menu is empty until it is shown; the render tests see 21 entries then.
    EXPECT_TRUE(viewer.m_pRightMenu->actions().isEmpty());
    // With CustomContextMenu, Qt emits customContextMenuRequested instead of showing a default
    // menu.
    EXPECT_EQ(viewer.contextMenuPolicy(), Qt::CustomContextMenu);
}

TEST_F(ViewerSetupTest, FiveLightsFromTheSettings)
{
    struct Expected
    {
        bool headlight;
        double position[3];
        double intensity;
        Rgb color;
    };
    // Four lights have positions aimed at the origin. The headlight at index 3 has no position
    // check because a headlight follows the camera.
    const Expected expected[] = {
        {false, {1, 1, 1}, 1.0, {1, 1, 1}},
        {false, {-1, 0.5, -0.5}, 0.6, {0.95, 0.95, 1.0}},
        {false, {0, -1, -1}, 0.3, {1.0, 1.0, 0.95}},
        {true, {0, 0, 0}, 0.5, {1, 1, 1}},
        {false, {0, 0, 1}, 0.3, {1, 1, 1}},
    };
    vtkLightCollection* lights = viewer.GetRenderer()->GetLights();
    ASSERT_EQ(lights->GetNumberOfItems(), 5);
    // InitTraversal must come before GetNextItem, and the items are compared in the order the
    // renderer holds them.
    lights->InitTraversal();
    for (const Expected& e : expected) {
        vtkLight* light = lights->GetNextItem();
        EXPECT_EQ(light->LightTypeIsHeadlight() != 0, e.headlight);
        EXPECT_DOUBLE_EQ(light->GetIntensity(), e.intensity);
        double color[3];
        light->GetDiffuseColor(color);
        EXPECT_EQ((Rgb{color[0], color[1], color[2]}), e.color);
        if (!e.headlight) {
            double p[3], f[3];
            light->GetPosition(p);
            light->GetFocalPoint(f);
            for (int i = 0; i < 3; ++i) {
                EXPECT_DOUBLE_EQ(p[i], e.position[i]);
                EXPECT_DOUBLE_EQ(f[i], 0.0);
            }
        }
    }
}

TEST_F(ViewerSetupTest, RubberBandStyleIsMadeOnceAndTrackballReused)
{
    vtkRenderWindowInteractor* interactor = viewer.m_RenderWindow->GetInteractor();
    vtkInteractorStyleTrackballCamera* trackball = viewer.m_TrackballStyle;
    viewer.SetSelectionToolMode(SarnBasicViewer::RubberBand);
    OvraInteractorStyleRubberBand3D* band = viewer.m_RubberBandStyle;
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(interactor->GetInteractorStyle(), band);
    EXPECT_FALSE(band->GetAutoAdjustCameraClippingRange());
    EXPECT_EQ(band->GetCurrentRenderer(), viewer.GetRenderer().Get());
    viewer.SetSelectionToolMode(SarnBasicViewer::RubberBand);
    EXPECT_EQ(viewer.m_RubberBandStyle.Get(), band);

    // Switching back installs the same trackball instance that init created.
    viewer.SetSelectionToolMode(SarnBasicViewer::TrackballCamera);
    EXPECT_EQ(interactor->GetInteractorStyle(), trackball);
    EXPECT_EQ(viewer.m_TrackballStyle.Get(), trackball);
    EXPECT_EQ(viewer.GetSelectionToolMode(), SarnBasicViewer::TrackballCamera);
}

TEST_F(ViewerSetupTest, SnapMarkerSizeAndColourByKind)
{
    // Renders() counts from this call.
    viewer.CountRenders();
    vtkActor* snap = viewer.GetSnapPointActor();
    viewer.RenderSnapPoint(nullptr); // nothing shown: removes nothing, still renders
    EXPECT_EQ(viewer.Renders(), 1);

    sSnapResult result;
    result.point = gp_Pnt(1, 2, 3);
    // The first type-4 marker is dark red, but in the cases below, type 4 after type 1 stays
    // green, so type 4 keeps the previous colour.
    result.type = 4; // the default colour: dark red the first time
    viewer.RenderSnapPoint(&result);
    EXPECT_TRUE(viewer.GetRenderer()->HasViewProp(snap));
    EXPECT_EQ(ColorOf(snap), (Rgb{0.8, 0, 0}));
    const struct
    {
        int type;
        Rgb color;
    } cases[] = {{1, {0, 0.8, 0}}, {4, {0, 0.8, 0}}, {2, {0, 0, 0.8}}, {3, {0.8, 0.8, 0}}, {0, {0.8, 0, 0}}};
    for (const auto& c : cases) {
        result.type = c.type;
        viewer.RenderSnapPoint(&result);
        EXPECT_EQ(ColorOf(snap), c.color) << c.type;
    }
    double bounds[6];
    snap->GetBounds(bounds);
    const double radius = PixelsToWorldLength(viewer.GetRenderer(), 10);
    // The marker's half-width equals 10 pixels in world length, and its centre is x = 1.
    EXPECT_NEAR((bounds[1] - bounds[0]) / 2.0, radius, radius * 0.01);
    EXPECT_NEAR((bounds[0] + bounds[1]) / 2.0, 1.0, radius * 0.01);

    viewer.RenderSnapPoint(nullptr);
    EXPECT_FALSE(viewer.GetRenderer()->HasViewProp(snap));
    // The eight renders are: 1 for the first null, 1 for type 4, 5 for the cases and 1 for the
    // last null.
    EXPECT_EQ(viewer.Renders(), 8);
}

// A draw operation that only exists.
class IdleOp : public DrawOpCommon
{
};

TEST_F(ViewerSetupTest, EscapeClearsTheSelectionOnlyWithoutARunningOperation)
{
    viewer_test::NewDocument();
    const TopoDS_Shape box = viewer_test::AddBox(gp_Pnt(0, 0, 0), 1, 1, 1, {0.1, 0.2, 0.3});
    viewer.AddShapeToViewer_Raw(box);
    std::vector<TopoDS_Shape> selected{box};
    OvraSelectionMgr::GetInstance()->AddToSelectionList(box);
    viewer.HighlightSolidShapeGroup(selected);
    vtkActor* face = viewer.GetTopoDSShapeToActorMap().at(box.TShape()).actor;
    // The highlight paints the selected box yellow.
    ASSERT_EQ(ColorOf(face), (Rgb{1, 1, 0}));

    DrawOpMgr::GetInstance()->StartOp(new IdleOp, &viewer);
    // The first Escape only cancels the running operation; the selection and the highlight stay.
    QTest::keyClick(&viewer, Qt::Key_Escape);
    EXPECT_EQ(DrawOpMgr::GetInstance()->GetCurrentOp(), nullptr); // cancelled
    EXPECT_EQ(OvraSelectionMgr::GetInstance()->GetshapeListNoptr().size(), 1u);
    EXPECT_EQ(ColorOf(face), (Rgb{1, 1, 0}));

    // With no operation running, Escape clears the selection and restores the document colour.
    QTest::keyClick(&viewer, Qt::Key_Escape);
    EXPECT_TRUE(OvraSelectionMgr::GetInstance()->GetshapeListNoptr().empty());
    EXPECT_EQ(ColorOf(face), (Rgb{0.1, 0.2, 0.3}));
}

TEST_F(ViewerSetupTest, CtrlAloneMarksTheCtrlKey)
{
    // Events carry the modifiers held before the key, as the X server sends them; Qt adds the
    // pressed key's own modifier.
    QKeyEvent both(QEvent::KeyPress, Qt::Key_Control, Qt::ShiftModifier);
    // Control pressed while Shift is held does not set the mark.
    QCoreApplication::sendEvent(&viewer, &both);
    EXPECT_FALSE(viewer.m_bCtrlPressed);
    QKeyEvent ctrl(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
    QCoreApplication::sendEvent(&viewer, &ctrl);
    EXPECT_TRUE(viewer.m_bCtrlPressed);
    QKeyEvent other(QEvent::KeyRelease, Qt::Key_Shift, Qt::ControlModifier);
    QCoreApplication::sendEvent(&viewer, &other);
    // Releasing another key while Control is held leaves the mark set.
    EXPECT_TRUE(viewer.m_bCtrlPressed);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    QCoreApplication::sendEvent(&viewer, &release);
    EXPECT_FALSE(viewer.m_bCtrlPressed);
}

TEST_F(ViewerSetupTest, TypedCharactersDoNotSwitchTheActorsRepresentation)
{
    viewer_test::NewDocument();
    const TopoDS_Shape box = viewer_test::AddBox(gp_Pnt(0, 0, 0), 1, 1, 1, {0.1, 0.2, 0.3});
    viewer.AddShapeToViewer_Raw(box);
    vtkActor* face = viewer.GetTopoDSShapeToActorMap().at(box.TShape()).actor;
    // W keeps surface and S keeps wireframe (set through the shape manager), so typed keys do not
    // switch the representation either way.
    QTest::keyClick(&viewer, Qt::Key_W, Qt::NoModifier);
    EXPECT_EQ(face->GetProperty()->GetRepresentation(), VTK_SURFACE);
    viewer.GetShapeManager()->SetDisplayMode(box, "wireframe");
    QTest::keyClick(&viewer, Qt::Key_S, Qt::NoModifier);
    EXPECT_EQ(face->GetProperty()->GetRepresentation(), VTK_WIREFRAME);
}

TEST_F(ViewerSetupTest, GridAndAxisSwitchesRenderAndKeepTheFlags)
{
    viewer.CountRenders();
    ViewerBackgroundGrid* grid = viewer.GetBackgroundGrid();
    ViewerCenterAxes* axes = viewer.GetCenterAxes();

    viewer.m_Slot_HideCenterAxis();
    EXPECT_FALSE(axes->GetActor()->GetVisibility());
    EXPECT_FALSE(viewer.GetShowAxisinCenter());
    viewer.m_Slot_DisplayCenterAxis();
    EXPECT_TRUE(axes->GetActor()->GetVisibility());
    EXPECT_TRUE(viewer.GetShowAxisinCenter());

    viewer.m_Slot_HideBackgroundGrid();
    EXPECT_FALSE(grid->GetMinorActor()->GetVisibility());
    EXPECT_FALSE(viewer.GetShowBackgroundGrid());
    viewer.m_Slot_DisplayBackgroundGrid();
    EXPECT_TRUE(grid->GetMajorActor()->GetVisibility());
    EXPECT_TRUE(viewer.GetShowBackgroundGrid());

    viewer.SetRenderImmediate(false); // the switches render whatever the flag says
    viewer.m_Slot_ForceWindowRender();
    // Each of the four switches rendered once despite RenderImmediate being false, and the forced
    // render adds the fifth.
    EXPECT_EQ(viewer.Renders(), 5);

    // The plain setters change the flag only.
    viewer.SetShowBackgroundGrid(false);
    // The plain setter changes the flag but leaves the grid actor visible.
    EXPECT_TRUE(grid->GetMajorActor()->GetVisibility());
}

TEST_F(ViewerSetupTest, HeldBackRendersAreNotRememberedButTheBatchEndRenders)
{
    viewer.CountRenders();
    ViewerBackgroundGrid* grid = viewer.GetBackgroundGrid();
    // Zooming far out gives a render a reason to refit the grid.
    viewer.GetRenderer()->GetActiveCamera()->SetParallelScale(1e4);
    const double size = grid->GetSize();

    viewer.SetRenderImmediate(false);
    // With immediate rendering off, ForceRender neither renders nor refits the grid.
    viewer.ForceRender();
    EXPECT_EQ(viewer.Renders(), 0);
    EXPECT_EQ(grid->GetSize(), size); // not refitted either

    viewer.ForceRenderLastTime();
    // One render, not two: the held-back request is dropped, and only the batch end renders.
    EXPECT_EQ(viewer.Renders(), 1);

    viewer.SetRenderImmediate(true);
    viewer.GetRenderer()->GetActiveCamera()->SetParallelScale(1e4);
    viewer.ForceRender();
    EXPECT_EQ(viewer.Renders(), 2);
    // With immediate rendering on, the render refits the grid past the 1e4 view scale.
    EXPECT_GT(grid->GetSize(), 1e4);
}

TEST_F(ViewerSetupTest, ExplodeFactorAndAssemblyPassThrough)
{
    viewer.SetExplodeFactor(0.5);
    EXPECT_DOUBLE_EQ(viewer.GetExplodeManager()->GetExplodeFactor(), 0.5);
    auto actor = vtkSmartPointer<vtkActor>::New();
    viewer.AddactortoAssembly(actor);
    EXPECT_EQ(viewer.GetAssembly()->GetParts()->GetNumberOfItems(), 1);
    // The actor goes into the assembly's parts, while the assembly itself is not added to the
    // renderer.
    EXPECT_FALSE(viewer.GetRenderer()->HasViewProp(viewer.GetAssembly()));
}

TEST_F(ViewerSetupTest, PerformanceTextFormat)
{
    viewer.m_FrameCount = 30;
    viewer.m_TotalFrames = 120;
    viewer.m_VertexCount = 48;
    viewer.m_StripCount = 0;
    // Avg Frame Time is 0.5 s / 30 frames = 16.67 ms. FPS and the polygon and actor counts come
    // from the arguments, and the configuration lines come from the window.
    const std::string text = viewer.formatPerformanceData(60.0, 0.5, 12, 7);
    EXPECT_EQ(text,
        "FPS: 60.00\nTotal Frames: 120\nElapsed Time: 0.50 s\nAvg Frame Time: 16.67 ms\nPolygons: 12\nVertex: 48\n"
        "Strips: 0\nActors: 7\nConfiguration:\n- Window Size: 400x300\n- Multisamples: 4\n- Depth Peeling: On");

    // With no frames counted, the average is printed as 0.00 ms.
    viewer.m_FrameCount = 0; // a sample without paint
    const std::string idle = viewer.formatPerformanceData(0.0, 0.5, 0, 0);
    EXPECT_NE(idle.find("FPS: 0.00\n"), std::string::npos);
    EXPECT_NE(idle.find("Avg Frame Time: 0.00 ms\n"), std::string::npos);
}

TEST_F(ViewerSetupTest, OverlayStaysEmptyWithoutTheSwitchAndFillsWithIt)
{
    ::unsetenv("OVRA_DEBUG_PRINT_PERFORMANCE");
    viewer_test::NewDocument();
    // Over a second passes with the switch off, and the overlay text stays empty.
    QTest::qWait(1100);
    const char* text = viewer.GetPerformanceTextActor()->GetInput();
    EXPECT_TRUE(text == nullptr || text[0] == '\0');

    // Every actor of the renderer counts, decorations included: the box adds its 12 triangles.
    const auto polygons = [&] {
        const std::string filled = viewer.GetPerformanceTextActor()->GetInput();
        const auto at = filled.find("Polygons: ");
        EXPECT_NE(at, std::string::npos) << filled;
        EXPECT_NE(filled.find("Vertex: "), std::string::npos);
        // Parsing starts after the 10 characters of "Polygons: ", and -1 marks a missing field.
        return at == std::string::npos ? -1 : std::atoll(filled.c_str() + at + 10);
    };
    ::setenv("OVRA_DEBUG_PRINT_PERFORMANCE", "1", 1);
    // The nonzero frame count checks that the overlay update resets it to 0.
    viewer.m_FrameCount = 5;
    QTest::qWait(600);
    const long long before = polygons();
    EXPECT_EQ(viewer.m_FrameCount, 0);
    viewer.AddShapeToViewer_Raw(viewer_test::AddBox(gp_Pnt(0, 0, 0), 1, 1, 1, {1, 0, 0}));
    QTest::qWait(600);
    // A box has 6 faces with 2 triangles each, so 12 polygons are added.
    EXPECT_EQ(polygons() - before, 12);
}

TEST_F(ViewerSetupTest, ResizeMovesTheOverlayAndPaintsAreCounted)
{
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    viewer.resize(500, 800);
    QCoreApplication::processEvents();
    ASSERT_EQ(viewer.height(), 800);
    const int* at = viewer.GetPerformanceTextActor()->GetPositionCoordinate()->GetComputedDisplayValue(viewer.GetRenderer());
    EXPECT_EQ(at[0], 10);
    // After the resize to 800 pixels high, the overlay sits at y = 600 from the bottom, 200 pixels
    // below the top edge.
    EXPECT_EQ(at[1], 600);

    const int before = viewer.m_TotalFrames;
    // repaint paints synchronously, so the frame total grows before the check.
    viewer.repaint();
    EXPECT_GT(viewer.m_TotalFrames, before);
}

} // namespace

} // namespace test_viewer_setup_cpp
