// VTK's interactor timers, run by QTimer: the generic interactor asks for a platform timer
// through CreateTimerEvent and lets it go through DestroyTimerEvent. The interactor's own
// TimerEvent() reports the most recently created timer rather than the one that fired, so
// the widget names the firing timer itself.

#include "OvraVtkNativeWidget.h"

#include <QTimer>

#include <vtkCommand.h>
#include <vtkGenericRenderWindowInteractor.h>

void OvraVtkNativeWidget::observeTimers()
{
    m_interactor->AddObserver(vtkCommand::CreateTimerEvent, this, &OvraVtkNativeWidget::onCreateTimer);
    m_interactor->AddObserver(vtkCommand::DestroyTimerEvent, this, &OvraVtkNativeWidget::onDestroyTimer);
}

void OvraVtkNativeWidget::onCreateTimer(vtkObject*, unsigned long, void*)
{
    const int platformId = m_nextTimerId++;
    const int vtkId = m_interactor->GetTimerEventId();
    auto* timer = new QTimer(this);
    timer->setSingleShot(m_interactor->GetTimerEventType() == vtkRenderWindowInteractor::OneShotTimer);
    timer->setInterval(std::max(0, m_interactor->GetTimerEventDuration()));
    connect(timer, &QTimer::timeout, this, [this, vtkId] {
        if (!m_interactor->GetEnabled())
            return;
        int id = vtkId;
        m_interactor->InvokeEvent(vtkCommand::TimerEvent, &id);
    });
    m_timers[platformId] = timer;
    m_interactor->SetTimerEventPlatformId(platformId);
    timer->start();
}

void OvraVtkNativeWidget::onDestroyTimer(vtkObject*, unsigned long, void*)
{
    const auto found = m_timers.find(m_interactor->GetTimerEventPlatformId());
    if (found == m_timers.end())
        return;
    found->second->stop();
    // It may be the timer whose timeout is being handled right now.
    found->second->deleteLater();
    m_timers.erase(found);
}
