#include "TirvelJobServiceLink.h"

#include "TirvelAutomationService.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <utility>

namespace {

constexpr std::chrono::milliseconds kWaitSlice(100);
// How soon a call queued while the service was busy is tried again.
constexpr int kBusyRetryMs = 10;

bool ApplicationClosing()
{
    return !QCoreApplication::instance() || QCoreApplication::closingDown();
}

} // namespace

TirvelAutomationService::JobServiceLink::JobServiceLink(TirvelAutomationService* service)
    : m_service(service), m_receiver(new TirvelJobCallReceiver([this]() { runPending(); }))
{
}

TirvelAutomationService::JobServiceLink::~JobServiceLink()
{
    // The service cuts its link before it goes, which deletes the receiver on its thread.
    delete m_receiver;
}

bool TirvelAutomationService::JobServiceLink::runOnServiceThread(const Call& call)
{
    auto pending = std::make_shared<PendingCall>();
    pending->call = call;
    std::future<void> done = pending->done.get_future();
    std::uint64_t id = 0;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_service || !m_receiver || ApplicationClosing())
            return false;
        id = m_nextCallId++;
        pending->id = id;
        m_pending.push_back(std::move(pending));
        QMetaObject::invokeMethod(m_receiver, "wake", Qt::QueuedConnection);
    }

    for (;;) {
        if (done.wait_for(kWaitSlice) == std::future_status::ready) {
            try {
                done.get();
            } catch (const std::future_error&) {
                return false; // dropped by cut() before it ran
            }
            return true;
        }
        const bool closing = ApplicationClosing();
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_service)
            return false; // cut() dropped the queue: the call will never run
        if (closing) {
            // Still queued: take it back. Already running: it ends on its own, so wait for it.
            const auto it = std::find_if(m_pending.begin(), m_pending.end(),
                                         [id](const std::shared_ptr<PendingCall>& entry) { return entry->id == id; });
            if (it != m_pending.end()) {
                m_pending.erase(it);
                return false;
            }
        }
    }
}

void TirvelAutomationService::JobServiceLink::runPending()
{
    for (;;) {
        std::shared_ptr<PendingCall> next;
        TirvelAutomationService* service = nullptr;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_service || m_pending.empty())
                return;
            service = m_service;
            if (!service->isBusy()) {
                next = std::move(m_pending.front());
                m_pending.pop_front();
            }
        }
        if (!next) {
            // Inside another action (an import's local event loop runs queued calls): later.
            scheduleRetry();
            return;
        }
        {
            const TirvelAutomationService::BusyScope busy(*service);
            try {
                next->call(*service);
                next->done.set_value();
            } catch (...) {
                next->done.set_exception(std::current_exception());
            }
        }
    }
}

void TirvelAutomationService::JobServiceLink::scheduleRetry()
{
    if (m_retryScheduled || !m_receiver)
        return;
    m_retryScheduled = true;
    QTimer::singleShot(kBusyRetryMs, m_receiver, [this]() {
        m_retryScheduled = false;
        runPending();
    });
}

void TirvelAutomationService::JobServiceLink::cut()
{
    std::deque<std::shared_ptr<PendingCall>> dropped;
    TirvelJobCallReceiver* receiver = nullptr;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_service = nullptr;
        receiver = m_receiver;
        m_receiver = nullptr;
        dropped.swap(m_pending);
    }
    // Deleting the receiver takes its queued wake-ups and retry timer with it; the dropped
    // promises break, which ends their workers' waits.
    delete receiver;
    dropped.clear();
}

std::size_t TirvelAutomationService::JobServiceLink::queuedCallCount() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_pending.size();
}
