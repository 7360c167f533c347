// The generator object itself: constants, construction, cancellation, timing and the
// process-wide progress lines.

#include "BrelmMeshGenerator.h"

#include <atomic>
#include <chrono>
#include <cstdio>

const double BrelmMeshGenerator::DEFAULT_GLOBAL_SIZE = 1.0;
const double BrelmMeshGenerator::MIN_ELEMENT_QUALITY = 0.1;
const int32_t BrelmMeshGenerator::MAX_REFINEMENT_ITERATIONS = 50;
// Unlike the three constants above, this cap is a mutable static, so changing it affects every
// generator in the process.
int32_t BrelmMeshGenerator::s_uvMaxSamplesPerDim = 50;

namespace {

// Shared by every generator so that concurrent runs do not repeat a line.
std::atomic<int> g_lastPrintedPercent{-1};

// Uses the steady clock, so measured intervals do not jump when the wall clock is adjusted; the
// epoch value itself means nothing.
double steadySeconds()
{
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
    return static_cast<double>(ns) / 1e9;
}

} // namespace

BrelmMeshGenerator::BrelmMeshGenerator() = default;

BrelmMeshGenerator::~BrelmMeshGenerator() = default;

void BrelmMeshGenerator::cancel()
{
    m_cancelRequested = true;
}

void BrelmMeshGenerator::setProgressCallback(ProgressCallback callback)
{
    m_progressCallback = std::move(callback);
}

void BrelmMeshGenerator::reportProgress(double fraction, const std::string& stage)
{
    // The negated range test also rejects NaN.
    if (!(fraction >= 0.0 && fraction <= 1.0))
        return;
    // Truncates rather than rounds: 0.299 gives 29 and prints nothing, while 0.3 gives 30 and
    // prints.
    const int percent = static_cast<int>(fraction * 100.0);
    if (percent % 10 != 0)
        return;
    int last = g_lastPrintedPercent.load();
    // When the exchange fails, `last` is reloaded, so only one thread prints a given tenth. A
    // different tenth overwrites the stored one, so 30 can print again after 40.
    do {
        if (last == percent)
            return;
    } while (!g_lastPrintedPercent.compare_exchange_weak(last, percent));
    std::printf("[BrelmMeshGenerator] %d%% - %s\n", percent, stage.c_str());
    std::fflush(stdout);
}

void BrelmMeshGenerator::startTimer()
{
    m_timerStart = steadySeconds();
}

// Measures from the last startTimer; without one, it measures from the clock's epoch.
double BrelmMeshGenerator::stopTimer()
{
    return steadySeconds() - m_timerStart;
}
