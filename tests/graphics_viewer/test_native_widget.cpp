// The Qt 6 bridge under a real X server: VTK renders into the widget's own native window,
// input reaches the interactor before the widget's handlers, sizes follow the widget, and
// VTK's timers run on Qt's.

#include "OvraGuiTestApplication.h"
#include "OvraVtkNativeWidget.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <vtkActor.h>
#include <vtkCallbackCommand.h>
#include <vtkCamera.h>
#include <vtkCommand.h>
#include <vtkCubeSource.h>
#include <vtkGenericRenderWindowInteractor.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkWindowToImageFilter.h>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace test_native_widget_cpp {

namespace {

using Rgb = std::array<int, 3>;

constexpr int kWidth = 320;
constexpr int kHeight = 240;
const Rgb kRed{255, 0, 0};
// The background is pure blue and the cube pure red, so the two can be told apart at any sample
// pixel within the 8-unit tolerance.
const Rgb kBackground{0, 0, 255};

class NativeWidgetTest : public ::testing::Test
{
protected:
    // Each test calls ovra_test::GuiApplication before making any widget.
    void SetUp() override { ovra_test::GuiApplication(); }
};

// A renderer with a blue background and an unlit red cube that fills the middle of the view.
vtkSmartPointer<vtkRenderer> AddRedCube(vtkRenderWindow* window)
{
    vtkNew<vtkCubeSource> cube;
    vtkNew<vtkPolyDataMapper> mapper;
    mapper->SetInputConnection(cube->GetOutputPort());
    vtkNew<vtkActor> actor;
    actor->SetMapper(mapper);
    actor->GetProperty()->SetColor(1.0, 0.0, 0.0);
    // Lighting is off, so the cube is drawn flat red whatever the lights. ResetCamera frames it so
    // that it covers the centre pixel.
    actor->GetProperty()->LightingOff();
    auto renderer = vtkSmartPointer<vtkRenderer>::New();
    renderer->SetBackground(0.0, 0.0, 1.0);
    renderer->AddActor(actor);
    renderer->ResetCamera();
    window->AddRenderer(renderer);
    // The window holds its own reference to the renderer as well. The returned smart pointer lets
    // tests reach the camera.
    return renderer;
}

// The pixel at (x, y), origin bottom left, of a fresh render of the window.
Rgb PixelAt(vtkRenderWindow* window, int x, int y)
{
    // Rendering first and then reading the back buffer (ReadFrontBufferOff) gets the current frame
    // rather than whatever was last shown on screen.
    window->Render();
    vtkNew<vtkWindowToImageFilter> grab;
    grab->SetInput(window);
    grab->ReadFrontBufferOff();
    grab->SetInputBufferTypeToRGB();
    grab->Update();
    vtkImageData* image = grab->GetOutput();
    int dims[3];
    image->GetDimensions(dims);
    EXPECT_EQ(dims[0], window->GetSize()[0]);
    EXPECT_EQ(dims[1], window->GetSize()[1]);
    // RGB input gives three bytes per pixel. (x, y) counts from the bottom-left, as VTK images do.
    auto* p = static_cast<unsigned char*>(image->GetScalarPointer(x, y, 0));
    return {p[0], p[1], p[2]};
}

void ExpectColour(const Rgb& actual, const Rgb& expected, const char* where)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], 8) << where << " channel " << i;
}

void ShowAndWait(QWidget& widget)
{
    widget.show();
    // An ASSERT failing here returns only from this helper; the calling test carries on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
}

TEST_F(NativeWidgetTest, RedCubeRendersIntoTheWidgetsOwnWindow)
{
    OvraVtkNativeWidget widget;
    widget.resize(kWidth, kHeight);
    AddRedCube(widget.renderWindow());
    ShowAndWait(widget);

    vtkRenderWindow* window = widget.renderWindow();
    EXPECT_STREQ(window->GetClassName(), "vtkXOpenGLRenderWindow");
    // VTK draws straight into the widget's native window: the X OpenGL window's id is the widget's
    // winId.
    EXPECT_EQ(window->GetGenericWindowId(), reinterpret_cast<void*>(widget.winId()));
    ExpectColour(PixelAt(window, kWidth / 2, kHeight / 2), kRed, "centre");
    ExpectColour(PixelAt(window, 2, 2), kBackground, "corner");
}

TEST_F(NativeWidgetTest, WindowRenderedBeforeBeingLaidOutFollowsTheWidgetIntoItsParent)
{
    // The viewer's own order: made without parent, given a render window and rendered once,
    // then put into the editor's layout and shown.
    auto* widget = new OvraVtkNativeWidget;
    vtkNew<vtkRenderWindow> window;
    AddRedCube(window);
    // Calling winId() below forces the widget's native window to exist before it has a parent.
    widget->setRenderWindow(window);
    window->Render();
    EXPECT_EQ(window->GetGenericWindowId(), reinterpret_cast<void*>(widget->winId()));

    QWidget container;
    auto* layout = new QVBoxLayout(&container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(widget);
    container.resize(kWidth, kHeight);
    ShowAndWait(container);

    EXPECT_EQ(widget->renderWindow(), window.GetPointer());
    // Putting the widget into the layout keeps both the same render window and the same native
    // window id.
    EXPECT_EQ(window->GetGenericWindowId(), reinterpret_cast<void*>(widget->winId()));
    EXPECT_EQ(window->GetSize()[0], kWidth);
    EXPECT_EQ(window->GetSize()[1], kHeight);
    ExpectColour(PixelAt(window, kWidth / 2, kHeight / 2), kRed, "centre");
    // kWidth - 3, kHeight - 3 is the top-right corner, away from the centred cube.
    ExpectColour(PixelAt(window, kWidth - 3, kHeight - 3), kBackground, "corner");
}

TEST_F(NativeWidgetTest, ResizeSetsTheWindowSizeInDevicePixels)
{
    OvraVtkNativeWidget widget;
    widget.resize(kWidth, kHeight);
    ShowAndWait(widget);
    const qreal ratio = widget.devicePixelRatioF();
    // The render window counts device pixels: logical size × devicePixelRatio, rounded.
    EXPECT_EQ(widget.renderWindow()->GetSize()[0], qRound(kWidth * ratio));
    EXPECT_EQ(widget.renderWindow()->GetSize()[1], qRound(kHeight * ratio));

    widget.resize(400, 300);
    // The resize reaches the widget as an event, so events are processed before the sizes are
    // read. Both the render window and the interactor follow.
    QCoreApplication::processEvents();
    EXPECT_EQ(widget.renderWindow()->GetSize()[0], qRound(400 * ratio));
    EXPECT_EQ(widget.renderWindow()->GetSize()[1], qRound(300 * ratio));
    EXPECT_EQ(widget.interactor()->GetSize()[0], qRound(400 * ratio));
    EXPECT_EQ(widget.interactor()->GetSize()[1], qRound(300 * ratio));
}

// Records what the interactor had already seen when each of Qt's handlers ran.
class RecordingWidget : public OvraVtkNativeWidget
{
public:
    RecordingWidget()
    {
        // The callback gets this widget as client data and appends the id of each VTK event the
        // interactor fires.
        m_observer->SetClientData(this);
        m_observer->SetCallback([](vtkObject*, unsigned long id, void* client, void*) {
            static_cast<RecordingWidget*>(client)->m_vtkEvents.push_back(id);
        });
        for (unsigned long id : {vtkCommand::LeftButtonPressEvent, vtkCommand::LeftButtonReleaseEvent,
                 vtkCommand::MiddleButtonPressEvent, vtkCommand::MiddleButtonReleaseEvent,
                 vtkCommand::RightButtonPressEvent, vtkCommand::RightButtonReleaseEvent, vtkCommand::MouseMoveEvent,
                 vtkCommand::MouseWheelForwardEvent, vtkCommand::MouseWheelBackwardEvent, vtkCommand::KeyPressEvent,
                 vtkCommand::KeyReleaseEvent, vtkCommand::CharEvent, vtkCommand::EnterEvent, vtkCommand::LeaveEvent})
            interactor()->AddObserver(id, m_observer);
    }

    struct Seen
    {
        QEvent::Type qtType;
        std::vector<unsigned long> vtkEvents;
        int x, y, control, shift, repeat;
        std::string keySym;
    };
    std::vector<Seen> m_seen;
    std::vector<unsigned long> m_vtkEvents;

protected:
    void Record(QEvent* event)
    {
        vtkGenericRenderWindowInteractor* iren = interactor();
        const char* sym = iren->GetKeySym();
        // Taken inside Qt's handler, this snapshot shows what the interactor had already received
        // and which position, modifiers, repeat count and key it held. A null key symbol becomes
        // "" because a std::string cannot be built from null.
        m_seen.push_back({event->type(), m_vtkEvents, iren->GetEventPosition()[0], iren->GetEventPosition()[1],
            iren->GetControlKey(), iren->GetShiftKey(), iren->GetRepeatCount(), sym ? sym : ""});
        // Cleared so that each record holds only the VTK events that came since the previous Qt
        // handler.
        m_vtkEvents.clear();
    }
    void mousePressEvent(QMouseEvent* e) override { Record(e); }
    void mouseReleaseEvent(QMouseEvent* e) override { Record(e); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { Record(e); }
    void mouseMoveEvent(QMouseEvent* e) override { Record(e); }
    void wheelEvent(QWheelEvent* e) override { Record(e); }
    void keyPressEvent(QKeyEvent* e) override { Record(e); }
    void keyReleaseEvent(QKeyEvent* e) override { Record(e); }
    void enterEvent(QEnterEvent* e) override { Record(e); }
    void leaveEvent(QEvent* e) override { Record(e); }

private:
    vtkNew<vtkCallbackCommand> m_observer;
};

TEST_F(NativeWidgetTest, PressAtLogicalPointShowsFlippedDevicePositionInsideTheHandler)
{
    RecordingWidget widget;
    widget.resize(kWidth, kHeight);
    ShowAndWait(widget);
    // At ratio 1 logical and device pixels are the same, so the only change is the y flip.
    ASSERT_EQ(widget.devicePixelRatioF(), 1.0);
    widget.m_seen.clear();

    QTest::mousePress(&widget, Qt::LeftButton, Qt::ControlModifier, QPoint(10, 20));

    ASSERT_EQ(widget.m_seen.size(), 1u);
    const auto& seen = widget.m_seen[0];
    EXPECT_EQ(seen.qtType, QEvent::MouseButtonPress);
    EXPECT_EQ(seen.x, 10);
    // VTK counts y from the bottom: 240 - 20 - 1 = 219.
    EXPECT_EQ(seen.y, kHeight - 20 - 1); // 219
    EXPECT_EQ(seen.control, 1);
    EXPECT_EQ(seen.shift, 0);
    EXPECT_EQ(seen.vtkEvents, std::vector<unsigned long>{vtkCommand::LeftButtonPressEvent});
}

TEST_F(NativeWidgetTest, EveryInputKindReachesTheInteractorBeforeTheHandler)
{
    RecordingWidget widget;
    // With no style, no camera moves or other reactions follow from the events; only the recording
    // sees them.
    widget.interactor()->SetInteractorStyle(nullptr); // nothing but the recording reacts
    widget.resize(kWidth, kHeight);
    ShowAndWait(widget);

    const QPointF at(30, 40);
    const QPointF global = widget.mapToGlobal(at);
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<QEvent>()> make;
        std::vector<unsigned long> expected;
        int repeat;
        std::string keySym;
    };
    const std::vector<Case> cases = {
        {"right press",
            [&] { return std::make_unique<QMouseEvent>(QEvent::MouseButtonPress, at, global, Qt::RightButton, Qt::RightButton, Qt::NoModifier); },
            {vtkCommand::RightButtonPressEvent}, 0, ""},
        {"right release",
            [&] { return std::make_unique<QMouseEvent>(QEvent::MouseButtonRelease, at, global, Qt::RightButton, Qt::NoButton, Qt::NoModifier); },
            {vtkCommand::RightButtonReleaseEvent}, 0, ""},
        {"middle double click",
            [&] { return std::make_unique<QMouseEvent>(QEvent::MouseButtonDblClick, at, global, Qt::MiddleButton, Qt::MiddleButton, Qt::NoModifier); },
            {vtkCommand::MiddleButtonPressEvent}, 1, ""},
        {"move",
            [&] { return std::make_unique<QMouseEvent>(QEvent::MouseMove, at, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier); },
            {vtkCommand::MouseMoveEvent}, 0, ""},
        {"wheel forward",
            [&] { return std::make_unique<QWheelEvent>(at, global, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false); },
            {vtkCommand::MouseWheelForwardEvent}, 0, ""},
        {"wheel backward",
            [&] { return std::make_unique<QWheelEvent>(at, global, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false); },
            {vtkCommand::MouseWheelBackwardEvent}, 0, ""},
        {"key press",
            [] { return std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_R, Qt::NoModifier, QStringLiteral("r")); },
            {vtkCommand::KeyPressEvent, vtkCommand::CharEvent}, 0, "r"},
        {"escape release",
            [] { return std::make_unique<QKeyEvent>(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier, QString(QChar(0x1b))); },
            {vtkCommand::KeyReleaseEvent}, 0, "Escape"},
        {"enter",
            [&] { return std::make_unique<QEnterEvent>(at, at, global); },
            {vtkCommand::EnterEvent}, 0, ""},
        {"leave", [] { return std::make_unique<QEvent>(QEvent::Leave); }, {vtkCommand::LeaveEvent}, 0, ""},
    };

    for (const Case& c : cases) {
        widget.m_seen.clear();
        widget.m_vtkEvents.clear();
        std::unique_ptr<QEvent> event = c.make();
        // sendEvent delivers synchronously, so the record exists as soon as it returns.
        QApplication::sendEvent(&widget, event.get());
        ASSERT_EQ(widget.m_seen.size(), 1u) << c.name;
        const auto& seen = widget.m_seen[0];
        EXPECT_EQ(seen.vtkEvents, c.expected) << c.name;
        EXPECT_EQ(seen.repeat, c.repeat) << c.name;
        if (!c.keySym.empty())
            EXPECT_EQ(seen.keySym, c.keySym) << c.name;
        // Key and leave events carry no mouse position, so x and y are checked only for the
        // others: x 30 and y 240 - 40 - 1 = 199.
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease && event->type() != QEvent::Leave) {
            EXPECT_EQ(seen.x, 30) << c.name;
            EXPECT_EQ(seen.y, kHeight - 40 - 1) << c.name;
        }
    }
}

TEST_F(NativeWidgetTest, WheelTurnZoomsThroughTheTrackballStyle)
{
    OvraVtkNativeWidget widget;
    widget.resize(kWidth, kHeight);
    vtkSmartPointer<vtkRenderer> renderer = AddRedCube(widget.renderWindow());
    ShowAndWait(widget);
    vtkCamera* camera = renderer->GetActiveCamera();
    const double before = camera->GetDistance();

    const QPointF centre(kWidth / 2, kHeight / 2);
    QWheelEvent wheel(centre, widget.mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(&widget, &wheel);

    // One forward notch (delta 120) must move the camera in by more than 1 %.
    EXPECT_LT(camera->GetDistance(), before * 0.99);
}

TEST_F(NativeWidgetTest, InteractorIsInitialisedAndItsTimersRunOnQt)
{
    OvraVtkNativeWidget widget;
    vtkGenericRenderWindowInteractor* iren = widget.interactor();
    ASSERT_NE(iren, nullptr);
    // The interactor is initialised already at construction, without the widget being shown.
    EXPECT_TRUE(iren->GetInitialized());
    EXPECT_EQ(widget.renderWindow()->GetInteractor(), iren);

    int oneShot = 0;
    int repeating = 0;
    const int oneShotId = iren->CreateOneShotTimer(5);
    const int repeatingId = iren->CreateRepeatingTimer(5);
    vtkNew<vtkCallbackCommand> counter;
    struct Ids
    {
        int oneShotId, repeatingId;
        int* oneShot;
        int* repeating;
    } ids{oneShotId, repeatingId, &oneShot, &repeating};
    counter->SetClientData(&ids);
    counter->SetCallback([](vtkObject*, unsigned long, void* client, void* callData) {
        auto* d = static_cast<Ids*>(client);
        // VTK passes the timer id through callData as an int pointer, which tells the two timers
        // apart.
        const int id = *static_cast<int*>(callData);
        if (id == d->oneShotId)
            ++*d->oneShot;
        else if (id == d->repeatingId)
            ++*d->repeating;
    });
    iren->AddObserver(vtkCommand::TimerEvent, counter);

    // The loop waits in 5 ms steps, at most 200 of them (about a second), until the repeating
    // timer has fired three times. Each qWait runs Qt's event loop, which drives VTK's timers.
    for (int i = 0; i < 200 && repeating < 3; ++i)
        QTest::qWait(5);
    // The one-shot timer fires exactly once, however long the wait.
    EXPECT_EQ(oneShot, 1);
    EXPECT_GE(repeating, 3);

    iren->DestroyTimer(repeatingId);
    const int stopped = repeating;
    QTest::qWait(30);
    // After DestroyTimer the count holds still for 30 ms, so the underlying Qt timer is stopped.
    EXPECT_EQ(repeating, stopped);
}

TEST_F(NativeWidgetTest, DefaultFormatAndWidgetAttributes)
{
    const QSurfaceFormat plain = OvraVtkNativeWidget::defaultFormat(false);
    EXPECT_EQ(plain.renderableType(), QSurfaceFormat::OpenGL);
    EXPECT_EQ(plain.majorVersion(), 3);
    EXPECT_EQ(plain.minorVersion(), 2);
    EXPECT_EQ(plain.profile(), QSurfaceFormat::CoreProfile);
    EXPECT_FALSE(plain.stereo());
    // Only the stereo flag depends on the argument.
    EXPECT_TRUE(OvraVtkNativeWidget::defaultFormat(true).stereo());

    OvraVtkNativeWidget widget;
    EXPECT_TRUE(widget.testAttribute(Qt::WA_NativeWindow));
    EXPECT_TRUE(widget.testAttribute(Qt::WA_PaintOnScreen));
    EXPECT_TRUE(widget.testAttribute(Qt::WA_NoSystemBackground));
    // Returning no paint engine goes with WA_PaintOnScreen, so Qt does no painting of its own over
    // what VTK draws.
    EXPECT_EQ(widget.paintEngine(), nullptr);
}

} // namespace

} // namespace test_native_widget_cpp
