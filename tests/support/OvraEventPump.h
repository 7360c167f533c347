#pragma once
// Waiting in tests for work that finishes through the Qt event loop (timers, queued signals,
// background jobs). Header only: the shared test main does not link Qt.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>

#include <functional>

namespace ovra_test {

// Runs the event loop until the condition holds; false once the limit has passed.
inline bool PumpUntil(const std::function<bool()>& condition, int limitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

} // namespace ovra_test
