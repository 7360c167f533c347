#include "OvraVtkNativeWidget.h"

#include <QGuiApplication>
#include <QResizeEvent>
#include <QTimer>

#include <vtkCommand.h>
#include <vtkGenericRenderWindowInteractor.h>
#include <vtkInteractorStyleTrackballCamera.h>
#include <vtkRenderWindow.h>

#include <cmath>

namespace {

// The platform render window of VTK on Linux draws through GLX into an X11 window; Qt must
// therefore run on its xcb platform for the widget's native window to be one.
bool IsX11Platform()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Qt's own Xlib connection: the window Qt has just created is known on it without a round
// trip, and VTK then opens no second connection.
void* QtX11Display()
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? static_cast<void*>(x11->display()) : nullptr;
}

} // namespace

OvraVtkNativeWidget::OvraVtkNativeWidget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);

    m_interactor = vtkSmartPointer<vtkGenericRenderWindowInteractor>::New();
    auto style = vtkSmartPointer<vtkInteractorStyleTrackballCamera>::New();
    m_interactor->SetInteractorStyle(style);
    observeTimers();

    setRenderWindow(vtkSmartPointer<vtkRenderWindow>::New());
}

OvraVtkNativeWidget::~OvraVtkNativeWidget()
{
    setRenderWindow(nullptr);
    m_interactor->RemoveObservers(vtkCommand::CreateTimerEvent);
    m_interactor->RemoveObservers(vtkCommand::DestroyTimerEvent);
}

QSurfaceFormat OvraVtkNativeWidget::defaultFormat(bool stereo_capable)
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(3, 2);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setAlphaBufferSize(8);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(0);
    format.setSamples(0);
    format.setStereo(stereo_capable);
    return format;
}

void OvraVtkNativeWidget::setRenderWindow(vtkRenderWindow* window)
{
    if (window == m_renderWindow.GetPointer())
        return;

    if (m_renderWindow) {
        releaseNativeWindow();
        m_renderWindow->RemoveObserver(m_renderStartObserver);
        if (m_renderWindow->GetInteractor() == m_interactor.GetPointer())
            m_renderWindow->SetInteractor(nullptr);
        m_interactor->SetRenderWindow(nullptr);
    }

    m_renderWindow = window;
    if (!m_renderWindow)
        return;

    if (!IsX11Platform()) {
        // No native X11 window to draw into: never let VTK map a stray top-level window.
        m_renderWindow->SetShowWindow(false);
    }
    // The first render binds the window, whoever asks for it: the widget's paint event or a
    // direct Render() of the render window before the widget was shown.
    m_renderStartObserver =
        m_renderWindow->AddObserver(vtkCommand::StartEvent, this, &OvraVtkNativeWidget::onRenderStart);

    m_renderWindow->SetInteractor(m_interactor);
    // Initialize() would render at once; the widget renders when it is painted.
    m_interactor->EnableRenderOff();
    m_interactor->Initialize();
    m_interactor->EnableRenderOn();

    if (testAttribute(Qt::WA_WState_Created))
        bindNativeWindow();
    updateRenderSize();
}

vtkRenderWindow* OvraVtkNativeWidget::renderWindow() const
{
    return m_renderWindow;
}

vtkGenericRenderWindowInteractor* OvraVtkNativeWidget::interactor() const
{
    return m_interactor;
}

QPaintEngine* OvraVtkNativeWidget::paintEngine() const
{
    return nullptr;
}

void OvraVtkNativeWidget::paintEvent(QPaintEvent*)
{
    paintGL();
}

void OvraVtkNativeWidget::paintGL()
{
    // Unbound, a render would make VTK create a window of its own.
    if (m_renderWindow && isBound())
        m_renderWindow->Render();
}

void OvraVtkNativeWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateRenderSize();
}

void OvraVtkNativeWidget::updateRenderSize()
{
    if (!m_renderWindow)
        return;
    const qreal ratio = devicePixelRatioF();
    const int width = std::max(1, static_cast<int>(std::lround(this->width() * ratio)));
    const int height = std::max(1, static_cast<int>(std::lround(this->height() * ratio)));
    m_interactor->UpdateSize(width, height);
    const int* size = m_renderWindow->GetSize();
    if (size[0] != width || size[1] != height)
        m_renderWindow->SetSize(width, height);
}

void OvraVtkNativeWidget::onRenderStart(vtkObject*, unsigned long, void*)
{
    if (!isBound() && IsX11Platform())
        bindNativeWindow();
}

void OvraVtkNativeWidget::bindNativeWindow()
{
    if (!m_renderWindow || !IsX11Platform())
        return;
    const WId id = winId(); // creates the native window when it does not exist yet
    if (id == 0 || id == m_boundWindowId)
        return;
    if (m_renderWindow->GetGenericDisplayId() == nullptr) {
        if (void* display = QtX11Display())
            m_renderWindow->SetDisplayId(display);
    }
    m_renderWindow->SetWindowId(reinterpret_cast<void*>(id));
    m_boundWindowId = static_cast<unsigned long>(id);
    updateRenderSize();
}

void OvraVtkNativeWidget::releaseNativeWindow()
{
    if (!isBound())
        return;
    // Drops the OpenGL context and every graphics resource while the window still exists;
    // a window given through SetWindowId is not destroyed by VTK.
    m_renderWindow->Finalize();
    m_renderWindow->SetWindowId(nullptr);
    m_boundWindowId = 0;
}
