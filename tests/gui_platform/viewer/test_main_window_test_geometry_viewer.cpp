// The test geometry entries against a real viewer: the ten shapes of a run reach the viewer
// with one render by the entry for the whole run, not one per shape.

#include "CommandTestSupport.h"
#include "ViewerTestFixture.h"

#include "SarnBasicViewer.h"
#include "SarnTopGUIManager.h"

#include <QApplication>
#include <QTest>

#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>

#include <gtest/gtest.h>

#include <memory>

namespace test_main_window_test_geometry_viewer_cpp {

using namespace command_test;

namespace {

class MainWindowOtherSlotsViewer : public viewer_test::ViewerFixture
{
protected:
    void SetUp() override
    {
        ViewerFixture::SetUp();
        m_viewer->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_viewer.get()));
        SarnTopGUIManager::GetInstance()->SetGeometryViewer(m_viewer.get());
        QApplication::processEvents();
        m_counter = vtkSmartPointer<vtkCallbackCommand>::New();
        m_counter->SetClientData(&m_renders);
        m_counter->SetCallback([](vtkObject*, unsigned long, void* count, void*) { ++*static_cast<int*>(count); });
        m_viewer->renderWindow()->AddObserver(vtkCommand::StartEvent, m_counter);
    }
    void TearDown() override
    {
        m_viewer->renderWindow()->RemoveObserver(m_counter);
        SarnTopGUIManager::GetInstance()->SetGeometryViewer(nullptr);
        QApplication::processEvents();
    }

    vtkSmartPointer<vtkCallbackCommand> m_counter;
    int m_renders = 0;
};

} // namespace

TEST_F(MainWindowOtherSlotsViewer, EachRunRendersOnce)
{
    SarnTopGUIManager* manager = SarnTopGUIManager::GetInstance();
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        m_renders = 0;
        manager->m_Slot_CreateBoxGeometry();
        EXPECT_EQ(m_renders, 1);
        EXPECT_EQ(ShapeCount(), 10 * run);
        EXPECT_EQ(m_viewer->GetTopoDSShapeToActorMap().size(), static_cast<std::size_t>(10 * run));
        // The commands' own refresh requests are coalesced: at most one more render once the
        // event loop runs, never one per shape.
        m_renders = 0;
        QApplication::processEvents();
        EXPECT_LE(m_renders, 1);
    }
}

} // namespace test_main_window_test_geometry_viewer_cpp
