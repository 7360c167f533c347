// The draw entries of the main window manager against a real viewer: each starts its own
// operation with its partial flag, a second "Box" starts over, the selection tool entries set
// the viewer's tool and the view entries turn its camera.

#include "CommandTestSupport.h"
#include "ViewerTestFixture.h"
#include "main_window/MainWindowTestSupport.h"

#include "CurveDrawOps.h"
#include "DrawOpMgr.h"
#include "DrawSolidOps.h"
#include "SarnBasicViewer.h"
#include "SarnTopGUIManager.h"

#include <QApplication>
#include <QMainWindow>
#include <QToolBar>

#include <vtkCamera.h>
#include <vtkRenderer.h>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>
#include <memory>

namespace test_main_window_draw_slots_viewer_cpp {

using namespace command_test;

namespace {

// Fixture that points the manager singleton at the fixture's viewer, so every draw slot below acts
// on a real viewer. TearDown sends Escape to the draw-op manager while the viewer is still
// registered, so an operation a test left running is ended before the viewer is unhooked. The
// pending Qt events are then run, so no queued work reaches the next test.
class MainWindowDrawSlotsViewer : public viewer_test::ViewerFixture
{
protected:
    void SetUp() override
    {
        ViewerFixture::SetUp();
        SarnTopGUIManager::GetInstance()->SetGeometryViewer(m_viewer.get());
    }
    void TearDown() override
    {
        DrawOpMgr::GetInstance()->ProcessKeyDown(m_viewer.get(), Qt::Key_Escape);
        SarnTopGUIManager::GetInstance()->SetGeometryViewer(nullptr);
        QApplication::processEvents();
    }
};

// Type test through dynamic_cast. A null op gives false, because dynamic_cast of a null pointer
// yields null. Being a plain function template, each instantiation fits the row's std::function.
template <typename Op>
bool Is(IDrawOp* op)
{
    return dynamic_cast<Op*>(op) != nullptr;
}

} // namespace

// Table-driven check in which every row calls its slot on the singleton and then inspects the op
// the draw-op manager now holds. Rows run back to back with no Escape between them, so each slot
// must replace whatever op the previous row left. The partial rows reuse the class of the full
// shape: for example "Partial Cone" expects a DrawConeOp whose IsPartial() is true, while "Cone"
// expects the same class with false.
TEST_F(MainWindowDrawSlotsViewer, EachEntryStartsItsOperation)
{
    struct Row
    {
        const char* name;
        // Pointer to a no-argument member slot, called below as (instance->*slot)().
        void (SarnTopGUIManager::*slot)();
        // Predicate for the op's concrete class; different rows may share one.
        std::function<bool(IDrawOp*)> is;
        // Expected value of DrawOpCommon::IsPartial() for the op the slot starts.
        bool partial;
    };
    const Row rows[] = {
        {"Line", &SarnTopGUIManager::m_Slot_DrawLine, Is<DrawLineOp>, false},
        {"Circle", &SarnTopGUIManager::m_Slot_DrawCircle, Is<DrawCircleOp>, false},
        {"Arc", &SarnTopGUIManager::m_Slot_DrawArc, Is<DrawArcOp>, false},
        {"Rectangle", &SarnTopGUIManager::m_Slot_DrawRectangle, Is<DrawRectangleOp>, false},
        {"Ellipse", &SarnTopGUIManager::m_Slot_DrawEllipse, Is<DrawEllipseOp>, false},
        {"Bezier", &SarnTopGUIManager::m_Slot_DrawBezier, Is<DrawBezierOp>, false},
        {"BSpline", &SarnTopGUIManager::m_Slot_DrawBSpline, Is<DrawBSplineOp>, false},
        {"Polygon", &SarnTopGUIManager::m_Slot_DrawPolygon, Is<DrawOrthPolygonOp>, false},
        {"Box", &SarnTopGUIManager::m_Slot_DrawBox, Is<DrawBoxOp>, false},
        {"Cylinder", &SarnTopGUIManager::m_Slot_DrawCylinder, Is<DrawCylinderOp>, false},
        {"Partial Cylinder", &SarnTopGUIManager::m_Slot_DrawPartialCylinder, Is<DrawCylinderOp>, true},
        {"Cone", &SarnTopGUIManager::m_Slot_DrawCone, Is<DrawConeOp>, false},
        {"Partial Cone", &SarnTopGUIManager::m_Slot_DrawPartialCone, Is<DrawConeOp>, true},
        {"Sphere", &SarnTopGUIManager::m_Slot_DrawSphere, Is<DrawSphereOp>, false},
        {"Partial Sphere", &SarnTopGUIManager::m_Slot_DrawPartialSphere, Is<DrawSphereOp>, true},
        {"Torus", &SarnTopGUIManager::m_Slot_DrawTorus, Is<DrawTorusOp>, false},
        {"Partial Torus", &SarnTopGUIManager::m_Slot_DrawPartialTorus, Is<DrawTorusOp>, true},
    };
    for (const Row& row : rows) {
        // Names the row in any failure message, since all rows share one loop body.
        SCOPED_TRACE(row.name);
        (SarnTopGUIManager::GetInstance()->*row.slot)();
        IDrawOp* op = DrawOpMgr::GetInstance()->GetCurrentOp();
        // ASSERT stops at the first row whose op has the wrong class or is null, before the cast
        // below relies on it.
        ASSERT_TRUE(row.is(op));
        // The partial flag lives on DrawOpCommon, so the op must also derive from it; the null
        // check guards the dereference on the next line.
        auto* common = dynamic_cast<DrawOpCommon*>(op);
        ASSERT_NE(common, nullptr);
        EXPECT_EQ(common->IsPartial(), row.partial);
    }
}

// Box started twice in a row. The second call must install a different op object, and the
// base-point prompt must appear once per start, giving 2 in total. MessageCapture collects only
// the messages sent after its construction, so prompts from earlier tests are not counted.
TEST_F(MainWindowDrawSlotsViewer, BoxTwiceStartsOver)
{
    MessageCapture messages;
    SarnTopGUIManager::GetInstance()->m_Slot_DrawBox();
    IDrawOp* first = DrawOpMgr::GetInstance()->GetCurrentOp();
    SarnTopGUIManager::GetInstance()->m_Slot_DrawBox();
    IDrawOp* second = DrawOpMgr::GetInstance()->GetCurrentOp();
    ASSERT_TRUE(Is<DrawBoxOp>(second));
    // Only the two addresses are compared; neither pointer is dereferenced.
    EXPECT_NE(first, second);
    int prompts = 0;
    for (const auto& message : messages.Messages())
        prompts += message.second.contains("Box : Input base point:") ? 1 : 0;
    EXPECT_EQ(prompts, 2);
}

// Builds the real menus on a local main window through the test access class and looks up the
// selection toolbar by object name. It then triggers its actions by text: "Box Select" must give
// RubberBand mode and "Single Select" TrackballCamera. The manager's main window is cleared at the
// end because the local window is destroyed when the test returns.
TEST_F(MainWindowDrawSlotsViewer, SelectionToolEntriesSetTheViewersTool)
{
    QMainWindow window;
    SarnTopGUIManager::GetInstance()->SetMainWin(&window);
    SarnTopGUIManagerMenuTestAccess::CreateMenu(SarnTopGUIManager::GetInstance());
    // findChild searches recursively by object name; a null result means the menu build made no
    // such toolbar.
    auto* bar = window.findChild<QToolBar*>("SelectionToolBar");
    ASSERT_NE(bar, nullptr);
    main_window_test::FindAction(bar, "Box Select")->trigger();
    EXPECT_EQ(m_viewer->GetSelectionToolMode(), SarnBasicViewer::RubberBand);
    main_window_test::FindAction(bar, "Single Select")->trigger();
    EXPECT_EQ(m_viewer->GetSelectionToolMode(), SarnBasicViewer::TrackballCamera);
    SarnTopGUIManager::GetInstance()->SetMainWin(nullptr);
}

// Triggers the XY, XZ and ZY view entries in that order and records the active camera's direction
// of projection after each. Only neighbouring pairs are compared, XY against XZ and XZ against ZY,
// so XY and ZY may coincide without failing.
TEST_F(MainWindowDrawSlotsViewer, ViewEntriesTurnTheCamera)
{
    QMainWindow window;
    SarnTopGUIManager::GetInstance()->SetMainWin(&window);
    SarnTopGUIManagerMenuTestAccess::CreateMenu(SarnTopGUIManager::GetInstance());
    auto* bar = window.findChild<QToolBar*>("ToolbarView");
    ASSERT_NE(bar, nullptr);
    std::vector<std::array<double, 3>> directions;
    for (const char* entry : {"XY", "XZ", "ZY"}) {
        main_window_test::FindAction(bar, entry)->trigger();
        // Zero-initialized so the array holds defined values even before VTK fills it.
        std::array<double, 3> direction{};
        // VTK writes the three components of the direction into the buffer passed in.
        m_viewer->GetRenderer()->GetActiveCamera()->GetDirectionOfProjection(direction.data());
        directions.push_back(direction);
    }
    // std::array compares element by element with exact double equality.
    EXPECT_NE(directions[0], directions[1]);
    EXPECT_NE(directions[1], directions[2]);
    SarnTopGUIManager::GetInstance()->SetMainWin(nullptr);
}

} // namespace test_main_window_draw_slots_viewer_cpp
