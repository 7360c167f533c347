// Hand-over of Qt's input events to the VTK interactor, ahead of the widget's own handlers.

#include "OvraVtkNativeWidget.h"

#include "VtkKeySym.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <vtkCommand.h>
#include <vtkGenericRenderWindowInteractor.h>

#include <cmath>

namespace {

// Device pixel holding a logical position: the tolerance keeps an exact logical pixel from
// falling into its left neighbour through rounding of the ratio.
int ToDevicePixel(qreal logical, qreal ratio)
{
    // For example, a logical 3 at ratio 1.25 gives 3.75 and device pixel 3. A product that lands
    // at 5.99999 through the ratio's rounding becomes 6 rather than 5.
    return static_cast<int>(std::floor(logical * ratio + 1e-4));
}

// The interactor's press and release events of a mouse button; none for other buttons.
struct ButtonEvents
{
    // NoEvent marks a button with no counterpart, and the callers then invoke nothing.
    unsigned long press = vtkCommand::NoEvent;
    unsigned long release = vtkCommand::NoEvent;
};

ButtonEvents EventsOf(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return {vtkCommand::LeftButtonPressEvent, vtkCommand::LeftButtonReleaseEvent};
    case Qt::MiddleButton:
        return {vtkCommand::MiddleButtonPressEvent, vtkCommand::MiddleButtonReleaseEvent};
    case Qt::RightButton:
        return {vtkCommand::RightButtonPressEvent, vtkCommand::RightButtonReleaseEvent};
    case Qt::XButton1:
        return {vtkCommand::FourthButtonPressEvent, vtkCommand::FourthButtonReleaseEvent};
    case Qt::XButton2:
        return {vtkCommand::FifthButtonPressEvent, vtkCommand::FifthButtonReleaseEvent};
    default:
        return {};
    }
}

} // namespace

bool OvraVtkNativeWidget::event(QEvent* event)
{
    // Input is forwarded before QWidget::event dispatches it, so the interactor state is current
    // in overriding handlers. Every event still reaches Qt, since the return always goes through
    // QWidget::event.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Enter:
    case QEvent::Leave:
        forwardToInteractor(event);
        break;
    case QEvent::WinIdChange:
        // Qt made the widget's native window, gave it another one or took it away: follow.
        if (internalWinId() != static_cast<WId>(m_boundWindowId)) {
            releaseNativeWindow();
            if (internalWinId() != 0)
                bindNativeWindow();
        }
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void OvraVtkNativeWidget::forwardToInteractor(QEvent* event)
{
    // Events that arrive before a render window is set, or after it is cleared, are dropped.
    if (!m_renderWindow)
        return;
    vtkGenericRenderWindowInteractor* iren = m_interactor;
    const qreal ratio = devicePixelRatioF();

    // Shared pointer update: positions are converted to device pixels, and
    // SetEventInformationFlipY turns Qt's top-left origin into VTK's bottom-left one using the
    // interactor's size, which updateRenderSize keeps in device pixels. Alt is set separately
    // because the call takes only Control and Shift.
    auto setPointer = [&](const QPointF& position, Qt::KeyboardModifiers modifiers, int repeat) {
        iren->SetEventInformationFlipY(ToDevicePixel(position.x(), ratio), ToDevicePixel(position.y(), ratio),
            modifiers.testFlag(Qt::ControlModifier) ? 1 : 0, modifiers.testFlag(Qt::ShiftModifier) ? 1 : 0, 0,
            repeat, nullptr);
        iren->SetAltKey(modifiers.testFlag(Qt::AltModifier) ? 1 : 0);
    };

    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A double click arrives as a press with repeat count 1, which VTK styles read as a double
        // click. It sends the press event again rather than a separate event.
        setPointer(mouse->position(), mouse->modifiers(), event->type() == QEvent::MouseButtonDblClick ? 1 : 0);
        const unsigned long id = EventsOf(mouse->button()).press;
        if (id != vtkCommand::NoEvent)
            iren->InvokeEvent(id, event);
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        setPointer(mouse->position(), mouse->modifiers(), 0);
        const unsigned long id = EventsOf(mouse->button()).release;
        if (id != vtkCommand::NoEvent)
            iren->InvokeEvent(id, event);
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        setPointer(mouse->position(), mouse->modifiers(), 0);
        iren->InvokeEvent(vtkCommand::MouseMoveEvent, event);
        break;
    }
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        setPointer(wheel->position(), wheel->modifiers(), 0);
        const QPoint delta = wheel->angleDelta();
        // Vertical scrolling wins over horizontal, and a delta of (0, 0) sends nothing. A positive
        // x delta is sent as wheel left.
        if (delta.y() > 0)
            iren->InvokeEvent(vtkCommand::MouseWheelForwardEvent, event);
        else if (delta.y() < 0)
            iren->InvokeEvent(vtkCommand::MouseWheelBackwardEvent, event);
        else if (delta.x() > 0)
            iren->InvokeEvent(vtkCommand::MouseWheelLeftEvent, event);
        else if (delta.x() < 0)
            iren->InvokeEvent(vtkCommand::MouseWheelRightEvent, event);
        break;
    }
    case QEvent::Enter: {
        auto* enter = static_cast<QEnterEvent*>(event);
        setPointer(enter->position(), enter->modifiers(), 0);
        iren->InvokeEvent(vtkCommand::EnterEvent, event);
        break;
    }
    case QEvent::Leave:
        // Leave carries no position, so the last pointer information stays in the interactor.
        iren->InvokeEvent(vtkCommand::LeaveEvent, event);
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers();
        const std::string keySym = ovra_viewer::VtkKeySym(key->key(), key->text());
        const QString text = key->text();
        // Only a single ASCII character becomes the key code. Anything else, such as a key with
        // empty text or an accented letter, gives 0 and relies on the key symbol.
        const char code = (text.size() == 1 && text.at(0).unicode() < 0x80) ? static_cast<char>(text.at(0).unicode()) : 0;
        iren->SetKeyEventInformation(modifiers.testFlag(Qt::ControlModifier) ? 1 : 0,
            modifiers.testFlag(Qt::ShiftModifier) ? 1 : 0, code, key->isAutoRepeat() ? 1 : 0,
            keySym.empty() ? nullptr : keySym.c_str());
        iren->SetAltKey(modifiers.testFlag(Qt::AltModifier) ? 1 : 0);
        if (event->type() == QEvent::KeyPress) {
            iren->InvokeEvent(vtkCommand::KeyPressEvent, event);
            // CharEvent follows KeyPressEvent only when there is a key code, so keys without text
            // send just the press.
            if (code != 0)
                iren->InvokeEvent(vtkCommand::CharEvent, event);
        } else {
            iren->InvokeEvent(vtkCommand::KeyReleaseEvent, event);
        }
        break;
    }
    default:
        break;
    }
}
