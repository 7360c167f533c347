// The view cube, the exploded view and the rubber-band style's wheel zoom.

#include "OvraExplodedViewManager.h"
#include "OvraInteractorStyleRubberBand3D.h"
#include "OvraViewCubeWidget.h"
#include "ViewerTestSupport.h"

#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkCubeSource.h>
#include <vtkGenericRenderWindowInteractor.h>
#include <vtkNew.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkRendererCollection.h>

#include <gtest/gtest.h>

#include <array>

namespace test_view_cube_explode_style_cpp {

namespace {

// Builds an actor from a cube source centred on the given point, with every side equal to `size`.
// The actor's own position stays at the origin, so its bounds come from the geometry alone. A size
// of 0 gives flat, degenerate bounds.
vtkSmartPointer<vtkActor> Cube(double cx, double cy, double cz, double size = 2.0)
{
    vtkNew<vtkCubeSource> cube;
    cube->SetCenter(cx, cy, cz);
    cube->SetXLength(size);
    cube->SetYLength(size);
    cube->SetZLength(size);
    vtkNew<vtkPolyDataMapper> mapper;
    mapper->SetInputConnection(cube->GetOutputPort());
    auto actor = vtkSmartPointer<vtkActor>::New();
    actor->SetMapper(mapper);
    return actor;
}

// Returns the actor's translation as set by SetPosition, not the centre of its geometry. It is
// zero-initialised before being filled.
std::array<double, 3> PositionOf(vtkActor* actor)
{
    std::array<double, 3> p{};
    actor->GetPosition(p.data());
    return p;
}

// A fresh widget should place its marker in the lower-right quarter of the window, with x from
// 0.75 to 1 and y from 0 to 0.25. It should use its labelled, unpickable axes as the marker and
// stay disabled until it is shown.
TEST(ViewCube, SetUpAsAHiddenCornerMarker)
{
    OvraViewCubeWidget cube;
    vtkOrientationMarkerWidget* marker = cube.GetMarkerWidget();
    double viewport[4];
    marker->GetViewport(viewport);
    EXPECT_DOUBLE_EQ(viewport[0], 0.75);
    EXPECT_DOUBLE_EQ(viewport[1], 0.0);
    EXPECT_DOUBLE_EQ(viewport[2], 1.0);
    EXPECT_DOUBLE_EQ(viewport[3], 0.25);
    EXPECT_EQ(marker->GetOrientationMarker(), cube.GetAxes());
    EXPECT_TRUE(cube.GetAxes()->GetAxisLabels());
    EXPECT_FALSE(cube.GetAxes()->GetPickable());
    EXPECT_FALSE(marker->GetEnabled());

    cube.Show(); // no interactor yet: stays hidden
    EXPECT_FALSE(marker->GetEnabled());
    // While the marker is disabled, a click is refused wherever it lands, and no point counts as
    // inside the viewport.
    EXPECT_FALSE(cube.HandleClick(0, 0));
    EXPECT_FALSE(cube.HandleClick(390, 10));
    EXPECT_FALSE(cube.IsInViewport(390, 10));
}

// Once an interactor is set, Show enables the marker but leaves it non-interactive, so mouse input
// keeps going to the main view.
TEST(ViewCube, ShownOnAnInteractorWithoutTakingInput)
{
    vtkNew<vtkRenderWindow> window;
    window->SetSize(200, 200);
    vtkNew<vtkRenderer> renderer;
    window->AddRenderer(renderer);
    vtkNew<vtkGenericRenderWindowInteractor> interactor;
    interactor->SetRenderWindow(window);
    {
        OvraViewCubeWidget cube;
        cube.SetMainRenderer(renderer);
        cube.SetInteractor(interactor);
        cube.Show();
        EXPECT_TRUE(cube.GetMarkerWidget()->GetEnabled());
        EXPECT_FALSE(cube.GetMarkerWidget()->GetInteractive());
        cube.Hide();
        EXPECT_FALSE(cube.GetMarkerWidget()->GetEnabled());
        // Shown again on purpose, so that the widget is destroyed while shown. The check after the
        // block then expects only the main renderer to remain in the window.
        cube.Show();
    }
    // Destroyed while shown: the marker's renderer has left the window.
    EXPECT_EQ(window->GetRenderers()->GetNumberOfItems(), 1);
}

TEST(ViewCube, DirectionsApplyTheMatchingPreset)
{
    viewer_test::Application();
    vtkNew<vtkRenderWindow> window;
    window->SetSize(200, 200);
    vtkNew<vtkRenderer> renderer;
    window->AddRenderer(renderer);
    renderer->AddActor(Cube(0, 0, 0));
    vtkCamera* camera = renderer->GetActiveCamera();

    OvraViewCubeWidget cube;
    double before[3];
    camera->GetPosition(before);
    cube.SetViewDirection(OvraViewCubeWidget::Top); // no main renderer: nothing
    double after[3];
    camera->GetPosition(after);
    // Compared exactly, because with no main renderer the camera must not move at all.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(before[i], after[i]);

    cube.SetMainRenderer(renderer);
    struct Case
    {
        int direction;
        double look[3]; // unit vector from focal point to camera
        double up[3];
    };
    // Each component of the unit vector (1, -1, 1) divided by the square root of 3.
    const double k = 0.577350269;
    // The last case uses 9, which is not a named direction, and expects the isometric result.
    const Case cases[] = {
        {OvraViewCubeWidget::Front, {0, -1, 0}, {0, 0, 1}},
        {OvraViewCubeWidget::Back, {0, 1, 0}, {0, 0, 1}},
        {OvraViewCubeWidget::Top, {0, 0, 1}, {0, 1, 0}},
        {OvraViewCubeWidget::Bottom, {0, 0, -1}, {0, 1, 0}},
        {OvraViewCubeWidget::Left, {-1, 0, 0}, {0, 0, 1}},
        {OvraViewCubeWidget::Right, {1, 0, 0}, {0, 0, 1}},
        {OvraViewCubeWidget::Isometric, {k, -k, k}, {0, 0, 1}},
        {9, {k, -k, k}, {0, 0, 1}},
    };
    // The look vector is the camera position minus the focal point, divided by the distance, so
    // the check ignores how far the preset places the camera. For example, Top must give (0, 0, 1)
    // with the view-up along +y.
    for (const Case& c : cases) {
        cube.SetViewDirection(static_cast<OvraViewCubeWidget::ViewDirection>(c.direction));
        double position[3], focal[3], up[3];
        camera->GetPosition(position);
        camera->GetFocalPoint(focal);
        camera->GetViewUp(up);
        const double d = camera->GetDistance();
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR((position[i] - focal[i]) / d, c.look[i], 1e-6) << c.direction;
            EXPECT_NEAR(up[i], c.up[i], 1e-9) << c.direction;
        }
    }
}

TEST(ExplodedView, PartsMoveTwiceTheFactorAwayFromTheCentreAndBack)
{
    vtkNew<vtkRenderer> renderer;
    vtkSmartPointer<vtkActor> left = Cube(-10, 0, 0);
    vtkSmartPointer<vtkActor> right = Cube(10, 0, 0);
    right->SetPosition(0.5, 0, 0); // a rest position of its own
    renderer->AddActor(left);
    renderer->AddActor(right);

    OvraExplodedViewManager explode;
    explode.SetExplodeFactor(1.0); // no renderer: nothing
    EXPECT_FALSE(explode.IsCollected());
    explode.SetRenderer(renderer);

    // Now that a renderer is set, the first non-zero factor collects the parts.
    explode.SetExplodeFactor(1.0);
    ASSERT_TRUE(explode.IsCollected());
    ASSERT_EQ(explode.GetParts().size(), 2u);
    // Assembly from -11 to 11.5: centre 0.25; the right part's centre 10.5 lies 10.25 away.
    EXPECT_NEAR(explode.GetAssemblyCenter()[0], 0.25, 1e-12);
    // The right part's centre is 10.5, which is 10.25 from the centre of 0.25. At factor 1 it
    // moves 2 × 1 × 10.25 = 20.5 from its rest x of 0.5, which gives 21.0.
    EXPECT_NEAR(PositionOf(right)[0], 0.5 + 2.0 * 10.25, 1e-12);
    // The left part's centre is -10, which is 10.25 on the other side of the centre. From a rest x
    // of 0 it moves to -20.5.
    EXPECT_NEAR(PositionOf(left)[0], -2.0 * 10.25, 1e-12);
    EXPECT_TRUE(explode.IsActive());

    explode.SetExplodeFactor(0.5); // from the rest position, not accumulated
    // 0.5 + 2 × 0.5 × 10.25 = 10.75. This matches only if the offset is recomputed from the rest
    // position and not added to the earlier 21.0.
    EXPECT_NEAR(PositionOf(right)[0], 0.5 + 10.25, 1e-12);

    // Reset should put back the exact rest positions, zero the factor and drop the collection, so
    // that the next non-zero factor collects again.
    explode.Reset();
    EXPECT_EQ(PositionOf(right), (std::array<double, 3>{0.5, 0, 0}));
    EXPECT_EQ(PositionOf(left), (std::array<double, 3>{0, 0, 0}));
    EXPECT_EQ(explode.GetExplodeFactor(), 0.0);
    EXPECT_FALSE(explode.IsCollected());
    EXPECT_TRUE(explode.GetParts().empty());
}

// The assembly spans -11 to 11, so its centre is 0. Each part centre lies 10 away, and factor 1
// moves it 2 × 1 × 10 = 20.
TEST(ExplodedView, TenUnitsOffCentreMovesTwentyAtFactorOne)
{
    vtkNew<vtkRenderer> renderer;
    vtkSmartPointer<vtkActor> a = Cube(-10, 0, 0);
    vtkSmartPointer<vtkActor> b = Cube(10, 0, 0);
    renderer->AddActor(a);
    renderer->AddActor(b);
    OvraExplodedViewManager explode;
    explode.SetRenderer(renderer);
    explode.SetExplodeFactor(1.0);
    EXPECT_NEAR(PositionOf(b)[0], 20.0, 1e-12);
    EXPECT_NEAR(PositionOf(a)[0], -20.0, 1e-12);
}

// Of the five actors, only the unpickable surface cube and the plain cube are expected to become
// parts, in the order they were added. The hidden actor, the unpickable wireframe actor and the
// zero-size cube are left out.
TEST(ExplodedView, WhichActorsCount)
{
    vtkNew<vtkRenderer> renderer;
    vtkSmartPointer<vtkActor> hidden = Cube(5, 0, 0);
    hidden->VisibilityOff();
    vtkSmartPointer<vtkActor> wire = Cube(-5, 0, 0);
    wire->PickableOff();
    wire->GetProperty()->SetRepresentationToWireframe();
    vtkSmartPointer<vtkActor> surface = Cube(0, 5, 0);
    surface->PickableOff();
    vtkSmartPointer<vtkActor> flat = Cube(0, -5, 0, 0.0); // degenerate bounds
    vtkSmartPointer<vtkActor> moved = Cube(0, 0, 5);
    for (vtkActor* actor : {hidden.Get(), wire.Get(), surface.Get(), flat.Get(), moved.Get()})
        renderer->AddActor(actor);

    OvraExplodedViewManager explode;
    explode.SetRenderer(renderer);
    explode.SetExplodeFactor(1.0);
    ASSERT_EQ(explode.GetParts().size(), 2u);
    EXPECT_EQ(explode.GetParts()[0].actor, surface.Get());
    EXPECT_EQ(explode.GetParts()[1].actor, moved.Get());
    // Actors that are left out keep their origin position, because the manager never moves them.
    EXPECT_EQ(PositionOf(hidden), (std::array<double, 3>{0, 0, 0}));
    EXPECT_EQ(PositionOf(wire), (std::array<double, 3>{0, 0, 0}));
    EXPECT_NE(PositionOf(surface), (std::array<double, 3>{0, 0, 0}));
}

// With nothing to collect, the manager still counts as collected, with no parts and its centre at
// the origin.
TEST(ExplodedView, EmptyRendererCollectsEachTimeAndKeepsTheFactor)
{
    vtkNew<vtkRenderer> renderer;
    OvraExplodedViewManager explode;
    explode.SetRenderer(renderer);
    explode.SetExplodeFactor(0.0011);
    EXPECT_TRUE(explode.IsCollected());
    EXPECT_TRUE(explode.GetParts().empty());
    EXPECT_TRUE(explode.IsActive());
    EXPECT_EQ(explode.GetAssemblyCenter(), (std::array<double, 3>{0, 0, 0}));
    // Activity switches off between 0.0011 and 0.001. The factor itself is stored as given either
    // way.
    explode.SetExplodeFactor(0.001);
    EXPECT_FALSE(explode.IsActive());
    EXPECT_DOUBLE_EQ(explode.GetExplodeFactor(), 0.001);
}

TEST(ExplodedView, ActorsGoneSinceCollectionAreSkipped)
{
    vtkNew<vtkRenderer> renderer;
    OvraExplodedViewManager explode;
    explode.SetRenderer(renderer);
    {
        vtkSmartPointer<vtkActor> a = Cube(-10, 0, 0);
        vtkSmartPointer<vtkActor> b = Cube(10, 0, 0);
        renderer->AddActor(a);
        renderer->AddActor(b);
        explode.SetExplodeFactor(1.0);
        // After this, the renderer no longer holds the actors. When the block ends, the local
        // smart pointers release them too.
        renderer->RemoveAllViewProps();
    }
    // These calls run after the collected actors were released. The expectation is only that they
    // complete and that Reset still clears the collection.
    explode.SetExplodeFactor(2.0);
    explode.Reset();
    EXPECT_FALSE(explode.IsCollected());
}

TEST(RubberBandStyle, TypeAndWheelZoomByTheFactor)
{
    vtkNew<OvraInteractorStyleRubberBand3D> style;
    EXPECT_STREQ(style->GetClassName(), "OvraInteractorStyleRubberBand3D");
    EXPECT_TRUE(style->IsA("OvraInteractorStyleRubberBand3D"));
    EXPECT_TRUE(style->IsA("vtkInteractorStyleRubberBand3D"));
    // The default zoom factor is compared exactly with 1.1.
    EXPECT_EQ(style->GetZoomFactor(), 1.1);
    // Take adopts the reference that NewInstance returns, so the smart pointer is its only owner.
    vtkSmartPointer<vtkObjectBase> made = vtkSmartPointer<vtkObjectBase>::Take(style->NewInstance());
    EXPECT_STREQ(made->GetClassName(), "OvraInteractorStyleRubberBand3D");

    style->OnMouseWheelForward(); // no interactor: nothing

    viewer_test::Application();
    vtkNew<vtkRenderWindow> window;
    window->SetSize(200, 200);
    vtkNew<vtkRenderer> renderer;
    window->AddRenderer(renderer);
    renderer->AddActor(Cube(0, 0, 0, 10.0));
    vtkNew<vtkGenericRenderWindowInteractor> interactor;
    interactor->SetRenderWindow(window);
    interactor->EnableRenderOff(); // nothing to draw here
    interactor->SetInteractorStyle(style);
    vtkCamera* camera = renderer->GetActiveCamera();

    // In parallel projection, wheel-forward divides the parallel scale by the factor and
    // wheel-backward multiplies it again. For example, a scale s becomes s / 1.1 and then returns
    // to s.
    camera->ParallelProjectionOn();
    renderer->ResetCamera();
    const double scale = camera->GetParallelScale();
    style->OnMouseWheelForward();
    EXPECT_NEAR(camera->GetParallelScale(), scale / 1.1, 1e-12);
    style->OnMouseWheelBackward();
    EXPECT_NEAR(camera->GetParallelScale(), scale, 1e-12);

    camera->ParallelProjectionOff();
    renderer->ResetCamera();
    // In perspective, each of the 40 forward steps divides the camera distance by 1.1. The
    // tolerance scales with the distance, because after 40 steps the distance has shrunk by about
    // 45 times.
    for (int i = 0; i < 40; ++i) {
        const double distance = camera->GetDistance();
        style->OnMouseWheelForward();
        EXPECT_NEAR(camera->GetDistance(), distance / 1.1, 1e-9 * distance);
        // The near plane never cuts into the model (the cube reaches 5 from its centre).
        double range[2];
        camera->GetClippingRange(range);
        // The near plane may sit no farther out than the cube's nearest reach, distance minus 5.
        // Once the camera is within 5 of the centre, that bound floors at 0.01. The far plane must
        // reach at least distance plus 5.
        EXPECT_LE(range[0], std::max(camera->GetDistance() - 5.0, 0.01) + 1e-9);
        EXPECT_GE(range[1], camera->GetDistance() + 5.0);
    }
}

} // namespace

} // namespace test_view_cube_explode_style_cpp
