#pragma once
// A stopwatch on the monotonic clock.

#include "ovra_foundation_export.h"

#include <cstdint>
#include <string>

class OVRA_FOUNDATION_EXPORT OvraPTimer
{
public:
    OvraPTimer() = default;

    void start();
    void stop();
    void reset();

    double elapsedMilliseconds() const;
    // Three decimals and " ms", independent of the locale.
    std::string elapsedTimeAsString() const;

private:
    std::int64_t m_start = 0;
    std::int64_t m_stop = 0;
    bool m_running = false;
};
