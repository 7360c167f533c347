#pragma once
// The Qt 6 widget that hosts a VTK render window. Debian's VTK ships its Qt widget for Qt 5
// only, so the viewer stands on this bridge instead: the widget owns a native X11 window and
// the platform OpenGL render window of VTK draws straight into it (SetWindowId). Qt paints
// nothing here; a paint event renders the VTK window through paintGL().
//
// Every mouse, wheel, key, enter and leave event is handed to the VTK interactor before Qt
// calls the widget's handlers, so an overriding handler finds the event's position in the
// interactor already (device pixels, origin at the bottom left). The interactor is a generic
// one: initialised, never started (Qt runs the event loop), its timers run on QTimer.
//
// Without an X11 display (another Qt platform, no DISPLAY) nothing is embedded and the widget
// renders nothing itself.

#include "ovra_graphics_viewer_export.h"

#include <QSurfaceFormat>
#include <QWidget>

#include <vtkGenericRenderWindowInteractor.h>
#include <vtkRenderWindow.h>
#include <vtkSmartPointer.h>

#include <map>

class QTimer;
class vtkObject;

class OVRA_GRAPHICS_VIEWER_EXPORT OvraVtkNativeWidget : public QWidget
{
    Q_OBJECT

public:
    explicit OvraVtkNativeWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~OvraVtkNativeWidget() override;

    // The surface format VTK's OpenGL 3.2 core renderer wants (double-buffered RGBA with depth,
    // no multisampling); stereo when asked. Hosts may make it Qt's default.
    static QSurfaceFormat defaultFormat(bool stereo_capable = false);

    // Hosts the render window (the widget keeps a reference) and gives it this widget's
    // interactor. The widget starts with a platform render window of its own.
    void setRenderWindow(vtkRenderWindow* window);
    vtkRenderWindow* renderWindow() const;
    vtkGenericRenderWindowInteractor* interactor() const;

    // Qt paints nothing into this widget: VTK owns the window's pixels.
    QPaintEngine* paintEngine() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Renders the VTK window; viewers override it to draw overlays first.
    virtual void paintGL();

private:
    // Binds the render window to this widget's native window (creating it when needed).
    void bindNativeWindow();
    // Lets the render window drop its context before the native window goes away.
    void releaseNativeWindow();
    void updateRenderSize();
    // Start of every render of the render window: binds it first when still unbound.
    void onRenderStart(vtkObject* caller, unsigned long eventId, void* callData);
    // True when the render window draws into this widget's native window.
    bool isBound() const { return m_boundWindowId != 0; }

    // Event hand-over to the interactor (OvraVtkNativeWidgetEvents.cpp).
    void forwardToInteractor(QEvent* event);

    // VTK timers on QTimer (OvraVtkNativeWidgetTimers.cpp).
    void observeTimers();
    void onCreateTimer(vtkObject* caller, unsigned long eventId, void* callData);
    void onDestroyTimer(vtkObject* caller, unsigned long eventId, void* callData);

    vtkSmartPointer<vtkRenderWindow> m_renderWindow;
    vtkSmartPointer<vtkGenericRenderWindowInteractor> m_interactor;
    unsigned long m_boundWindowId = 0;
    unsigned long m_renderStartObserver = 0;
    std::map<int, QTimer*> m_timers;
    int m_nextTimerId = 1;
};
