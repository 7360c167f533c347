/*
 * A stopwatch on steady_clock nanoseconds, so changes to the wall clock do not skew it. start and
 * stop record marks. While the timer runs, elapsedMilliseconds reads the clock now; otherwise it
 * uses the stop mark.
 */
#include "OvraPTimer.h"

#include <charconv>
#include <chrono>

namespace {
std::int64_t nowNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

void OvraPTimer::start()
{
    m_start = nowNanoseconds();
    m_running = true;
}

void OvraPTimer::stop()
{
    m_stop = nowNanoseconds();
    m_running = false;
}

void OvraPTimer::reset()
{
    m_start = 0;
    m_stop = 0;
    m_running = false;
}

double OvraPTimer::elapsedMilliseconds() const
{
    const std::int64_t end = m_running ? nowNanoseconds() : m_stop;
    return static_cast<double>(end - m_start) / 1000000.0;
}

std::string OvraPTimer::elapsedTimeAsString() const
{
    char buffer[64];
    // Fixed notation with three decimals, so 1234567 ns prints as "1.235 ms".
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, elapsedMilliseconds(), std::chars_format::fixed, 3);
    return std::string(buffer, result.ptr) + " ms";
}
