// The exploded-view strip driving a real viewer's exploded-view manager.
#include "CommandTestSupport.h"

#include "OvraExplodedViewManager.h"
#include "OvraExplodedViewWidget.h"
#include "SarnBasicViewer.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

#include <vtkActor.h>
#include <vtkCubeSource.h>
#include <vtkNew.h>
#include <vtkPolyDataMapper.h>
#include <vtkRenderer.h>

#include <gtest/gtest.h>

namespace test_exploded_view_widget_cpp {

namespace {

// Builds a cube with vtkCubeSource's default unit lengths, centred at (x,0,0). The actor holds the
// mapper and the mapper's input connection holds the source, so both outlive their vtkNew handles.
vtkSmartPointer<vtkActor> Cube(double x)
{
    vtkNew<vtkCubeSource> source;
    source->SetCenter(x, 0, 0);
    vtkNew<vtkPolyDataMapper> mapper;
    mapper->SetInputConnection(source->GetOutputPort());
    auto actor = vtkSmartPointer<vtkActor>::New();
    actor->SetMapper(mapper);
    return actor;
}

} // namespace

TEST(ExplodedViewWidget, InputsFollowEachOtherAndDriveTheManager)
{
    command_test::StartWithDocument();
    OvraExplodedViewWidget strip;
    EXPECT_EQ(strip.TitleLabel()->text(), QStringLiteral("Exploded View"));
    EXPECT_EQ(strip.SpinBox()->suffix(), QStringLiteral("%"));
    EXPECT_EQ(strip.maximumHeight(), 80);
    // Without a manager only the inputs move.
    strip.Slider()->setValue(20);
    EXPECT_EQ(strip.SpinBox()->value(), 20);
    strip.ResetButton()->click();
    EXPECT_EQ(strip.Slider()->value(), 0);

    // The two cubes at x=-10 and x=10 give the manager actors to work on.
    vtkNew<vtkRenderer> renderer;
    renderer->AddActor(Cube(-10));
    renderer->AddActor(Cube(10));
    OvraExplodedViewManager manager;
    manager.SetRenderer(renderer);
    strip.SetExplodeManager(&manager);
    // The percent value maps to the factor as value/100, so 35 gives 0.35 and 100 gives 1.0. A
    // change from either input updates the other.
    strip.Slider()->setValue(35);
    EXPECT_EQ(strip.SpinBox()->value(), 35);
    EXPECT_EQ(strip.SpinBox()->text(), QStringLiteral("35%"));
    EXPECT_DOUBLE_EQ(manager.GetExplodeFactor(), 0.35);
    strip.SpinBox()->setValue(100);
    EXPECT_EQ(strip.Slider()->value(), 100);
    EXPECT_DOUBLE_EQ(manager.GetExplodeFactor(), 1.0);
    ASSERT_TRUE(manager.IsCollected());
    // Reset is the manager's reset, not a factor of 0: nothing stays collected.
    strip.ResetButton()->click();
    EXPECT_EQ(strip.Slider()->value(), 0);
    EXPECT_EQ(strip.SpinBox()->value(), 0);
    EXPECT_FALSE(manager.IsCollected());
    EXPECT_EQ(manager.GetExplodeFactor(), 0.0);
}

TEST(ExplodedViewWidget, DrivesTheViewersOwnManager)
{
    command_test::StartWithDocument();
    SarnBasicViewer viewer;
    viewer.InitViewer();
    ASSERT_NE(viewer.GetExplodeManager(), nullptr);
    OvraExplodedViewWidget strip;
    strip.SetExplodeManager(viewer.GetExplodeManager());
    strip.Slider()->setValue(50);
    EXPECT_DOUBLE_EQ(viewer.GetExplodeManager()->GetExplodeFactor(), 0.5);
    // After detaching, the strip no longer drives the manager. Moving the slider to 10 leaves the
    // factor at 0.5.
    strip.SetExplodeManager(nullptr);
    strip.Slider()->setValue(10);
    EXPECT_DOUBLE_EQ(viewer.GetExplodeManager()->GetExplodeFactor(), 0.5);
}

} // namespace test_exploded_view_widget_cpp
