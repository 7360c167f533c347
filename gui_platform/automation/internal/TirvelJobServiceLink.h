#pragma once
// What a background job holds of the automation service that started it: a guarded reference
// that the service cuts when it goes. A job body never touches the service from its worker
// thread; it hands a call to the link, which queues it to the service's thread, runs it there
// once the service is idle (holding the service busy meanwhile, so that a request arriving
// through a local event loop is refused) and lets the worker wait for it in 100 ms slices. A
// call that can no longer run, because the service went or the application is closing, is
// reported to the worker as lost instead of blocking it for ever.
//
// The wake-ups are queued by name and carry no data: everything that crosses threads goes
// through the link's own mutex and the calls' promises.

#include "TirvelAutomationService.h"

#include <QObject>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>

// The object on the service's thread that the wake-ups are queued to.
class TirvelJobCallReceiver : public QObject
{
    Q_OBJECT

public:
    explicit TirvelJobCallReceiver(std::function<void()> onWake) : m_onWake(std::move(onWake)) {}

public Q_SLOTS:
    void wake() { m_onWake(); }

private:
    std::function<void()> m_onWake;
};

struct TirvelAutomationService::JobServiceLink
{
    using Call = std::function<void(TirvelAutomationService&)>;

    // Made on the service's thread, where the receiver of the wake-ups lives too.
    explicit JobServiceLink(TirvelAutomationService* service);
    ~JobServiceLink();

    JobServiceLink(const JobServiceLink&) = delete;
    JobServiceLink& operator=(const JobServiceLink&) = delete;

    // Worker side. Runs `call` on the service's thread and waits for it; false when it did not
    // run because the service went or the application is closing. An exception thrown by the
    // call is thrown here. The worker never returns while the call may still run, so the call
    // may refer to the worker's locals.
    bool runOnServiceThread(const Call& call);

    // Service thread: runs the queued calls while the service is idle; tried again shortly
    // while it is busy.
    void runPending();
    // Service thread, when the service goes: no call runs after this, and the queued ones are
    // dropped (their workers see them lost).
    void cut();
    // How many calls wait for the service's thread.
    std::size_t queuedCallCount() const;

private:
    struct PendingCall
    {
        std::uint64_t id = 0;
        Call call;
        std::promise<void> done;
    };

    void scheduleRetry();

    mutable std::mutex m_mutex;
    TirvelAutomationService* m_service;
    TirvelJobCallReceiver* m_receiver;
    std::deque<std::shared_ptr<PendingCall>> m_pending;
    std::uint64_t m_nextCallId = 1;
    // Service thread only.
    bool m_retryScheduled = false;
};
