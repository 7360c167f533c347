// Mouse and wheel input: events routed to a recording draw operation, the status text, click
// against drag, the context menu on a right click, and the wheel's camera rules.

#include "DrawOpCommon.h"
#include "DrawOpMgr.h"
#include "DrawerOutput.h"
#include "OvraSelectionMgr.h"
#include "ViewerCameraPresets.h"
#include "ViewerTestSupport.h"

#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>

#include <vtkCamera.h>
#include <vtkNew.h>
#include <vtkRenderer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace test_viewer_mouse_cpp {

namespace {

using viewer_test::TestViewer;

// Notes the event codes it receives.
class RecordingOp : public DrawOpCommon
{
public:
    // The codes vector is shared because the operation is handed to DrawOpMgr as a raw new, while
    // the fixture still reads the codes it notes.
    explicit RecordingOp(std::shared_ptr<std::vector<int>> codes) : m_codes(std::move(codes)) {}
    bool LButtonDown(SarnBasicViewer*, const double*) override { return Note(2); }
    bool LButtonUp(SarnBasicViewer*, const double*) override { return Note(3); }
    bool LButtonDoubleClick(SarnBasicViewer*, const double*) override { return Note(4); }
    bool RButtonDown(SarnBasicViewer*, const double*) override { return Note(5); }
    bool RButtonUp(SarnBasicViewer*, const double*) override { return Note(6); }
    // Code 1 is a move, 2 a left press, 3 a left release, 4 a double click, 5 a right press and 6
    // a right release; every handler returns true.
    bool MovePoint(SarnBasicViewer*, const double*) override { return Note(1); }

private:
    bool Note(int code)
    {
        m_codes->push_back(code);
        return true;
    }
    std::shared_ptr<std::vector<int>> m_codes;
};

class MouseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        viewer_test::Application();
        viewer_test::NewDocument();
        OvraSelectionMgr::GetInstance()->ClearSelList();
        ::setenv("OVRA_DUMP_MESSAGE", "1", 1);
        // Every message is recorded whatever its level, and Count compares whole texts.
        QObject::connect(DrawerOutput::GetInstance(), &DrawerOutput::MessageWidgetMessage, &listening,
            [this](int, const QString& text) { messages.push_back(text.toStdString()); });
        viewer.resize(320, 240);
        viewer.InitViewer();
        viewer.show();
        // Events are sent only after the window is exposed, so the viewer has its 320x240 size.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
        // The recording operation becomes current before each test, and the output string is
        // emptied so the status text starts bare.
        DrawOpMgr::GetInstance()->StartOp(new RecordingOp(codes), &viewer);
        DrawOpMgr::GetInstance()->SetOutputString(QString());
    }
    void TearDown() override
    {
        DrawOpMgr* ops = DrawOpMgr::GetInstance();
        // The current operation is ended through the manager that was given it in SetUp.
        ops->EndCurrentOp(ops->GetCurrentOp(), &viewer);
        ::unsetenv("OVRA_DUMP_MESSAGE");
    }
    int Count(const std::string& text) const
    {
        int n = 0;
        for (const std::string& m : messages)
            n += m == text ? 1 : 0;
        return n;
    }
    // Opens no menu for good: whatever popup shows is noted and closed.
    void CloseMenusSoon(bool& opened)
    {
        // The timer is parented to the viewer and captures opened by reference, so it has to fire
        // while the test's flag is still alive.
        QTimer::singleShot(200, &viewer, [&opened] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                opened = true;
                menu->close();
            }
        });
    }

    // A move without buttons, straight to the viewer (mouse tracking is on).
    void Move(QPoint to)
    {
        // sendEvent delivers the event synchronously, so the codes are in place when Move returns.
        QMouseEvent move(QEvent::MouseMove, QPointF(to), viewer.mapToGlobal(QPointF(to)), Qt::NoButton, Qt::NoButton,
            Qt::NoModifier);
        QApplication::sendEvent(&viewer, &move);
    }
    void Wheel(int delta)
    {
        const QPointF at(100, 100);
        // Only the angle delta is set; 120 is one standard wheel notch, and its sign gives the
        // direction.
        QWheelEvent wheel(at, viewer.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QApplication::sendEvent(&viewer, &wheel);
    }

    QObject listening;
    std::vector<std::string> messages;
    std::shared_ptr<std::vector<int>> codes = std::make_shared<std::vector<int>>();
    // Before the viewer: a widget needs the application first.
    QApplication* application = viewer_test::Application();
    TestViewer viewer;
};

TEST_F(MouseTest, EventsReachTheOperationWithTheirCodes)
{
    QSignalSpy changed(&viewer, &SarnBasicViewer::m_signal_SelectionChanged);
    Move(QPoint(100, 100));
    QTest::mousePress(&viewer, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    QTest::mouseRelease(&viewer, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    // Moves give 1, the left release 3; presses are not handed on.
    ASSERT_GE(codes->size(), 2u);
    EXPECT_EQ(codes->front(), 1);
    EXPECT_EQ(codes->back(), 3);
    // Exactly one left release reaches the operation, and no left press does.
    EXPECT_EQ(std::count(codes->begin(), codes->end(), 3), 1);
    EXPECT_EQ(std::count(codes->begin(), codes->end(), 2), 0);
    // The left click emits one selection-changed signal.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(Count("No intersection found, please try again."), 1); // the click picked too

    codes->clear();
    QTest::mousePress(&viewer, Qt::MiddleButton, Qt::NoModifier, QPoint(50, 50));
    QTest::mouseRelease(&viewer, Qt::MiddleButton, Qt::NoModifier, QPoint(50, 50));
    // A middle press and release reach the operation only as moves.
    EXPECT_EQ(std::count_if(codes->begin(), codes->end(), [](int c) { return c != 1; }), 0);
    // The middle click still emits a selection change but picks nothing, so the message count
    // stays at 1.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(Count("No intersection found, please try again."), 1);
}

TEST_F(MouseTest, MovesWriteTheCoordinateAndTheOperationsText)
{
    QSignalSpy status(&viewer, &SarnBasicViewer::m_signal_StatusBar);
    DrawOpMgr::GetInstance()->SetOutputString("Snap Grid:1");
    Move(QPoint(120, 90));
    ASSERT_GE(status.count(), 1);
    // This is the first argument of the last status signal.
    const QString text = status.last().at(0).toString();
    EXPECT_TRUE(text.startsWith("Coordinate:(")) << text.toStdString();
    EXPECT_TRUE(text.endsWith(")Snap Grid:1")) << text.toStdString();
    // Two commas mean three coordinates inside the parentheses.
    EXPECT_EQ(text.count(','), 2);
}

TEST_F(MouseTest, RubberBandDragsPickRectanglesClicksAndOneAxisMovesPickPoints)
{
    struct Case
    {
        SarnBasicViewer::SelectionToolMode mode;
        QPoint from;
        QPoint to;
        bool rectangle;
    };
    // The cases are a real drag, a click, a drag with no height, and a drag in trackball mode.
    const Case cases[] = {
        {SarnBasicViewer::RubberBand, {40, 40}, {140, 120}, true},
        {SarnBasicViewer::RubberBand, {40, 40}, {40, 40}, false},
        {SarnBasicViewer::RubberBand, {40, 40}, {140, 40}, false}, // horizontal only
        {SarnBasicViewer::TrackballCamera, {40, 40}, {140, 120}, false},
    };
    for (const Case& c : cases) {
        viewer.SetSelectionToolMode(c.mode);
        messages.clear();
        QTest::mousePress(&viewer, Qt::LeftButton, Qt::NoModifier, c.from);
        QTest::mouseMove(&viewer, c.to);
        QTest::mouseRelease(&viewer, Qt::LeftButton, Qt::NoModifier, c.to);
        // The end point's x labels a failing case.
        EXPECT_EQ(Count("Mouse rectangle selection"), c.rectangle ? 1 : 0) << c.to.x();
        EXPECT_EQ(Count("No intersection found, please try again."), c.rectangle ? 0 : 1) << c.to.x();
    }
}

TEST_F(MouseTest, RightClickOpensTheMenuRightDragDoesNot)
{
    bool opened = false;
    CloseMenusSoon(opened);
    QTest::mousePress(&viewer, Qt::RightButton, Qt::NoModifier, QPoint(60, 60));
    QTest::mouseMove(&viewer, QPoint(90, 80));
    QTest::mouseRelease(&viewer, Qt::RightButton, Qt::NoModifier, QPoint(90, 80));
    // This waits past the 200 ms timer, so any menu that opened would have been seen.
    QTest::qWait(300);
    EXPECT_FALSE(opened);
    // The right release still reaches the operation after a drag.
    EXPECT_EQ(codes->back(), 6);

    codes->clear();
    CloseMenusSoon(opened);
    QTest::mousePress(&viewer, Qt::RightButton, Qt::NoModifier, QPoint(60, 60));
    QTest::mouseRelease(&viewer, Qt::RightButton, Qt::NoModifier, QPoint(60, 60));
    // No wait is needed here: the test expects the timer to have fired before the release returns.
    EXPECT_TRUE(opened);
    EXPECT_EQ(codes->back(), 6);
}

TEST_F(MouseTest, TheWheelKeepsAParallelCameraBackAndSaysWhichWay)
{
    vtkCamera* camera = viewer.GetRenderer()->GetActiveCamera();
    camera->ParallelProjectionOn();
    camera->SetFocalPoint(0, 0, 0);
    camera->SetPosition(0, 0, 50);
    camera->SetViewUp(0, 1, 0);
    // A turn of -120 is expected to read as moving forward, and here it pushes the camera from 50
    // back out to 100.
    Wheel(-120);
    EXPECT_NEAR(camera->GetDistance(), 100.0, 1e-9); // looking along z: 100 at least
    EXPECT_EQ(Count("move forward"), 1);
    camera->SetPosition(0, 0, 150);
    Wheel(120);
    // The camera is already 150 away, beyond the 100 minimum, so its distance is kept.
    EXPECT_NEAR(camera->GetDistance(), 150.0, 1e-9);
    EXPECT_EQ(Count("move back"), 1);
    // Each wheel turn also writes one "wheelEvent" message.
    EXPECT_EQ(Count("wheelEvent"), 2);
}

TEST(WheelCamera, DistanceAndClippingRules)
{
    vtkNew<vtkRenderer> renderer; // no props: the reset keeps the range
    vtkCamera* camera = renderer->GetActiveCamera();
    camera->ParallelProjectionOn();

    // Oblique view: want = |d.xy| * 5.6 * scale + 100.
    camera->SetFocalPoint(0, 0, 0);
    camera->SetPosition(0, -30, 40); // d = (0, 0.6, -0.8)
    camera->SetParallelScale(10.0);
    KeepParallelCameraBack(camera);
    // Here |d.xy| is 0.6 and the scale is 10, so 0.6 × 5.6 × 10 + 100 gives 133.6.
    EXPECT_NEAR(camera->GetDistance(), 0.6 * 56.0 + 100.0, 1e-9);

    camera->SetPosition(0, 0, 1.0);
    camera->SetParallelScale(0.1);
    camera->SetClippingRange(0.5, 1.2);
    // At distance 1 and scale 0.1, the narrow range 0.5..1.2 is expected to widen to 0.4..1.6.
    WidenClippingRange(renderer, camera);
    double range[2];
    camera->GetClippingRange(range);
    EXPECT_NEAR(range[0], 0.4, 1e-9);
    EXPECT_NEAR(range[1], 1.6, 1e-9);
    camera->SetClippingRange(0.2, 3.0);
    // A range that is already wider than that is left as it is.
    WidenClippingRange(renderer, camera);
    camera->GetClippingRange(range);
    EXPECT_NEAR(range[0], 0.2, 1e-9);
    EXPECT_NEAR(range[1], 3.0, 1e-9);

    // Perspective: six distances, the near plane no closer than 0.01.
    camera->ParallelProjectionOff();
    camera->SetClippingRange(0.5, 1.2);
    WidenClippingRange(renderer, camera);
    camera->GetClippingRange(range);
    EXPECT_NEAR(range[0], 0.01, 1e-9);
    // At distance 1, the far plane lands at 7.
    EXPECT_NEAR(range[1], 7.0, 1e-9);
}

} // namespace

} // namespace test_viewer_mouse_cpp
