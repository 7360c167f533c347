// Conversions between model lengths and display pixels, and the small-actor culler, on a
// sized render window that is never rendered.

#include "ActorSizeCuller.h"
#include "ViewerScreenSpace.h"

#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkLineSource.h>
#include <vtkNew.h>
#include <vtkPolyDataMapper.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>

#include <gtest/gtest.h>

namespace test_screen_space_cpp {

namespace {

// A 400 x 200 window whose parallel camera maps one model unit to one pixel, centred on the
// origin.
struct PixelView
{
    // The parallel scale is half the visible height in model units, so 200 units fill the 200
    // pixel height and one unit is one pixel; the 400 pixel width then spans x from -200 to 200.
    PixelView()
    {
        window->SetSize(400, 200);
        window->AddRenderer(renderer);
        vtkCamera* camera = renderer->GetActiveCamera();
        camera->ParallelProjectionOn();
        camera->SetParallelScale(100.0); // half the height
        camera->SetPosition(0, 0, 100);
        camera->SetFocalPoint(0, 0, 0);
        camera->SetViewUp(0, 1, 0);
        // Explicit bounds set the near and far planes around a large box, so points near the
        // origin are never clipped while the camera sits at z = 100.
        renderer->ResetCameraClippingRange(-1000, 1000, -1000, 1000, -1000, 1000);
    }
    vtkNew<vtkRenderWindow> window;
    vtkNew<vtkRenderer> renderer;
};

// Builds a line along x centred on the origin, so in a PixelView its on-screen length in pixels
// equals length; the actor holds the mapper and through it the source, which keeps them alive
// after the vtkNew handles go out of scope.
vtkSmartPointer<vtkActor> LineActor(double length)
{
    vtkNew<vtkLineSource> line;
    line->SetPoint1(-length / 2, 0, 0);
    line->SetPoint2(length / 2, 0, 0);
    vtkNew<vtkPolyDataMapper> mapper;
    mapper->SetInputConnection(line->GetOutputPort());
    auto actor = vtkSmartPointer<vtkActor>::New();
    actor->SetMapper(mapper);
    return actor;
}

TEST(ScreenSpace, NullAndEmptyInputs)
{
    const double point[3] = {1, 2, 3};
    const auto xy = WorldToDisplayXY(nullptr, point);
    EXPECT_EQ(xy[0], 0.0);
    EXPECT_EQ(xy[1], 0.0);
    EXPECT_EQ(PixelsToWorldLength(nullptr, 10), 0.0);
    EXPECT_EQ(WorldLengthToPixels(nullptr, 10.0), 0);
    // Both sizes start at -1, so the zero checks show that the call writes zeros for a null
    // renderer instead of leaving the outputs untouched.
    int w = -1, h = -1;
    GetRenderWindowSize(nullptr, w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);

    // A renderer that was never added to a window takes the same zero path as a null renderer.
    vtkNew<vtkRenderer> alone; // no window
    EXPECT_EQ(PixelsToWorldLength(alone, 10), 0.0);
    GetRenderWindowSize(alone, w, h);
    EXPECT_EQ(w, 0);

    PixelView view;
    EXPECT_EQ(PixelsToWorldLength(view.renderer, 0), 0.0);
    // A zero-sized window gives a zero length even for a nonzero pixel count.
    view.window->SetSize(0, 0);
    EXPECT_EQ(PixelsToWorldLength(view.renderer, 10), 0.0);
}

TEST(ScreenSpace, PixelsAndModelLengthsConvertBothWays)
{
    PixelView view;
    int w = 0, h = 0;
    GetRenderWindowSize(view.renderer, w, h);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 200);
    // With one unit per pixel, 50 pixels is 50 units; a negative count of -20 gives +20, so the
    // result is a magnitude.
    EXPECT_NEAR(PixelsToWorldLength(view.renderer, 50), 50.0, 1e-6);
    EXPECT_NEAR(PixelsToWorldLength(view.renderer, -20), 20.0, 1e-6);
    // Converting back truncates, so 30.5 units become 30 pixels rather than rounding to 31.
    EXPECT_EQ(WorldLengthToPixels(view.renderer, 30.5), 30);

    const double origin[3] = {0, 0, 0};
    const double right[3] = {25, -10, 0};
    const auto o = WorldToDisplayXY(view.renderer, origin);
    const auto r = WorldToDisplayXY(view.renderer, right);
    // The origin lands on the window centre (200, 100). The offsets of (25, -10) keep their signs,
    // so display y grows in the same direction as model y.
    EXPECT_NEAR(o[0], 200.0, 1e-6);
    EXPECT_NEAR(o[1], 100.0, 1e-6);
    EXPECT_NEAR(r[0] - o[0], 25.0, 1e-6);
    EXPECT_NEAR(r[1] - o[1], -10.0, 1e-6);

    // Halving the scale puts 100 units over the 200 pixel height, so 50 pixels now cover 25 units.
    view.renderer->GetActiveCamera()->SetParallelScale(50.0); // zoomed in twice
    EXPECT_NEAR(PixelsToWorldLength(view.renderer, 50), 25.0, 1e-6);
}

TEST(ActorSizeCuller, HidesActorsOfTenPixelsOrLess)
{
    PixelView view;
    ActorSizeCuller culler;
    EXPECT_EQ(culler.GetThreshold(), 10.0);
    culler.SetRenderer(view.renderer);

    struct Case
    {
        double length;
        bool userVisible;
        bool notCulled;
        bool shown;
    };
    // Lengths a half pixel above the whole count, so that truncation gives that count.
    const Case cases[] = {
        {10.5, true, false, false}, // 10 pixels: hidden
        {11.5, true, true, true},   // 11 pixels: shown
        {11.5, false, true, false}, // hidden by the user whatever its size
        {500.0, false, true, false},
        {2.0, true, false, false},
    };
    for (const Case& c : cases) {
        // The culled flag starts at the opposite of its expected value, so each case shows that
        // UpdateActor writes it. The user flag must come back unchanged.
        actorCuller entry{LineActor(c.length), c.userVisible, !c.notCulled};
        culler.UpdateActor(entry);
        EXPECT_EQ(entry.notCulled, c.notCulled) << c.length;
        EXPECT_EQ(entry.visible, c.userVisible) << c.length;
        // The actor is shown only when the entry is both user-visible and not culled. The 500 unit
        // case is large enough not to be culled, yet it stays hidden.
        EXPECT_EQ(entry.actor->GetVisibility() != 0, c.shown) << c.length;
    }
}

TEST(ActorSizeCuller, WithoutRendererEverythingIsCulledAndEmptyEntriesAreLeftAlone)
{
    ActorSizeCuller culler;
    // Without a renderer no size can be measured, so even a 500 pixel line is culled and hidden.
    actorCuller entry{LineActor(500.0), true, true};
    culler.UpdateActor(entry);
    EXPECT_FALSE(entry.notCulled);
    EXPECT_FALSE(entry.actor->GetVisibility());

    // An entry with a null actor is skipped, and its flag keeps its initial true.
    actorCuller empty{nullptr, true, true};
    culler.UpdateActor(empty);
    EXPECT_TRUE(empty.notCulled);
}

} // namespace

} // namespace test_screen_space_cpp
