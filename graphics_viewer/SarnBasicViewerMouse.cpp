// Mouse and wheel input: every event goes first to the running draw operation, then to
// selection and the context menu; the wheel keeps a parallel camera far enough from the model
// and its clipping range wide enough. The bridge has handed each event to the interactor
// already, so positions are read from it (device pixels, origin bottom left).

#include "SarnBasicViewer.h"

#include "DrawOpMgr.h"
#include "DrawerOutput.h"
#include "OvraViewCubeWidget.h"
#include "ViewerCameraPresets.h"
#include "ViewerBackgroundGrid.h"
#include "ViewerCenterAxes.h"
#include "ViewerRenderGuard.h"

#include <QCursor>
#include <QDateTime>
#include <QMouseEvent>
#include <QWheelEvent>

#include <vtkCamera.h>
#include <vtkRenderWindowInteractor.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

void Dump(int level, const std::string& text)
{
    DrawerOutput::GetInstance()->DumpMessage(level, "%s", text.c_str());
}

// Formats a two-int position as "x,y" for the trace messages.
std::string Pair(const int p[2])
{
    return std::to_string(p[0]) + "," + std::to_string(p[1]);
}

} // namespace

// Turns the interactor's last event position into world coordinates at display depth 0. Without an
// interactor or renderer the result stays at the origin. Only the first three components of the
// world point are copied.
void SarnBasicViewer::WorldPointUnderCursor(double world[3])
{
    world[0] = world[1] = world[2] = 0.0;
    vtkRenderWindowInteractor* iren = interactor();
    if (!iren || !m_Renderer)
        return;
    int x = 0;
    int y = 0;
    iren->GetEventPosition(x, y);
    m_Renderer->SetDisplayPoint(x, y, 0.0); // display depth 0: the near plane
    m_Renderer->DisplayToWorld();
    double point[4];
    m_Renderer->GetWorldPoint(point);
    for (int k = 0; k < 3; ++k)
        world[k] = point[k];
}

// Offers the click to the view cube in up to three forms: Qt's logical position, that position
// scaled by the device pixel ratio, and, when asked, the interactor's event position. The first
// form the cube accepts ends the search. The Qt positions count from the top left, the
// interactor's from the bottom left.
bool SarnBasicViewer::ViewCubeTakes(QMouseEvent* event, bool withInteractorPosition)
{
    if (!m_pViewCube)
        return false;
    const QPointF logical = event->position();
    if (m_pViewCube->HandleClick(qRound(logical.x()), qRound(logical.y())))
        return true;
    const qreal ratio = devicePixelRatioF();
    if (m_pViewCube->HandleClick(qRound(logical.x() * ratio), qRound(logical.y() * ratio)))
        return true;
    if (withInteractorPosition && interactor()) {
        int x = 0;
        int y = 0;
        interactor()->GetEventPosition(x, y);
        return m_pViewCube->HandleClick(x, y);
    }
    return false;
}

void SarnBasicViewer::mousePressEvent(QMouseEvent* event)
{
    // The press position is kept in interactor coordinates, so the release can compare the same
    // kind of value for its click test.
    if (vtkRenderWindowInteractor* iren = interactor())
        iren->GetEventPosition(m_FirstPoint);
    Dump(0, "mousePressEvent: button=" + std::to_string(static_cast<int>(event->button())) + ", pos=["
            + Pair(m_FirstPoint) + "]");
    // A left press the view cube takes never reaches the base widget, so no camera drag starts.
    if (event->button() == Qt::LeftButton && ViewCubeTakes(event, false))
        return;
    OvraVtkNativeWidget::mousePressEvent(event);
}

void SarnBasicViewer::mouseMoveEvent(QMouseEvent* event)
{
    // The base handler runs first, so the interactor already holds this move's position when the
    // world point is read.
    OvraVtkNativeWidget::mouseMoveEvent(event);
    double world[3];
    WorldPointUnderCursor(world);
    DrawOpMgr* ops = DrawOpMgr::GetInstance();
    // The draw operation sees the move before the status text is built, so its output string
    // reflects this move.
    ops->ProcessMouseEvent(this, DrawOpMgr::EnMouseMove, world);
    const QString text = QObject::tr("Coordinate:") + "(" + QString::number(world[0], 'g', 6) + ","
        + QString::number(world[1], 'g', 6) + "," + QString::number(world[2], 'g', 6) + ")" + ops->GetOutputString();
    Q_EMIT m_signal_StatusBar(text);
}

void SarnBasicViewer::mouseReleaseEvent(QMouseEvent* event)
{
    vtkRenderWindowInteractor* iren = interactor();
    PrintInteractor(iren);
    if (iren)
        iren->GetEventPosition(m_SecondPoint);
    Dump(0, "mouseReleaseEvent: button=" + std::to_string(static_cast<int>(event->button())) + ", first=["
            + Pair(m_FirstPoint) + "], second=[" + Pair(m_SecondPoint) + "]");
    // A left release on the view cube still reaches the base widget, so the interactor sees the
    // button go up. Drawing, selection and the menu are skipped.
    if (event->button() == Qt::LeftButton && ViewCubeTakes(event, true)) {
        OvraVtkNativeWidget::mouseReleaseEvent(event);
        return;
    }

    double world[3];
    WorldPointUnderCursor(world);
    // Only left and right releases reach the draw operation and the handling below; other buttons
    // go straight to the base widget.
    if (event->button() == Qt::LeftButton)
        DrawOpMgr::GetInstance()->ProcessMouseEvent(this, DrawOpMgr::EnLButtonUp, world);
    else if (event->button() == Qt::RightButton)
        DrawOpMgr::GetInstance()->ProcessMouseEvent(this, DrawOpMgr::EnRButtonUp, world);

    if (iren)
        iren->GetEventPosition(m_SecondPoint);
    // A release that moved along one axis only still counts as a click.
    const bool drag = m_SecondPoint[0] != m_FirstPoint[0] && m_SecondPoint[1] != m_FirstPoint[1];
    if (event->button() == Qt::LeftButton) {
        int x = 0;
        int y = 0;
        if (iren)
            iren->GetEventPosition(x, y);
        if (m_pViewCube && m_pViewCube->HandleClick(x, y)) {
            OvraVtkNativeWidget::mouseReleaseEvent(event);
            return;
        }
        // A real drag in rubber-band mode picks by rectangle. Any other left release picks at the
        // point.
        if (m_SelectionToolMode == RubberBand && drag)
            OnLButtonDownRectPicker(event);
        else
            OnLButtonDownMultiPicker(event);
    } else if (event->button() == Qt::RightButton) {
        // The context menu opens only after a right click, not after a right-button drag.
        if (!drag)
            m_Slot_showContextMenu(mapFromGlobal(QCursor::pos()));
    }
    OvraVtkNativeWidget::mouseReleaseEvent(event);
    update();
    // Emitted after every release that gets this far, whether or not the selection actually
    // changed.
    Q_EMIT m_signal_SelectionChanged();
}

// The base handler zooms first, then culling, axis and grid are redone for the new distance. The
// camera helpers run on every wheel step, but an explicit render happens only when the axis or the
// grid was rebuilt.
void SarnBasicViewer::wheelEvent(QWheelEvent* event)
{
    Dump(5, "wheelEvent");
    OvraVtkNativeWidget::wheelEvent(event);
    Dump(3, event->angleDelta().y() < 0 ? "move forward" : "move back");
    UpdateCuller();

    bool rebuilt = false;
    if (GetShowAxisinCenter() && m_pCenterAxis) {
        m_pCenterAxis->Refresh();
        rebuilt = true;
    }
    if (GetShowBackgroundGrid() && m_pBackgroundGrid) {
        m_pBackgroundGrid->Refresh();
        rebuilt = true;
    }
    vtkCamera* camera = m_Renderer ? m_Renderer->GetActiveCamera() : nullptr;
    if (camera) {
        KeepParallelCameraBack(camera);
        WidenClippingRange(m_Renderer, camera);
    }
    if (rebuilt)
        RenderWindowNow();
}

void SarnBasicViewer::m_Slot_Handle_wheel()
{
    // The timer is never started, so this runs only when someone emits the signal.
    static QDateTime previous;
    const QDateTime now = QDateTime::currentDateTime();
    // The first call measures 0 ms because the static timestamp is still null. Later calls stop
    // the timer once at least 100 ms have passed since the previous call.
    const qint64 elapsed = previous.isNull() ? 0 : previous.msecsTo(now);
    if (elapsed >= 100 && m_pWheelTimer)
        m_pWheelTimer->stop();
    previous = now;
}
