/*
 * Tests two small utilities: the environment switches and the millisecond stopwatch. Each switch
 * reads its variable on every call and is true whenever the variable is defined, whatever its
 * value. The stopwatch counts from start; stop freezes the reading, start begins again from zero,
 * and reset returns it to zero. elapsedTimeAsString renders the reading with three decimals and an
 * " ms" suffix.
 */
#include "OvraEnvVariableSet.h"
#include "OvraPTimer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace test_env_timer_cpp {

TEST(EnvSwitches, DefinedMeansSetWhateverTheValue)
{
    struct Case {
        const char* variable;
        bool (*predicate)();
    };
    const Case cases[] = {
        {"OVRA_DEBUG_GEOMETRY_MODE", &OvraEnvVariableSet::isDebugGeometryMode},
        {"OVRA_DUMP_LOG_FILE", &OvraEnvVariableSet::isDoneLogToFile},
        {"OVRA_DUMP_MESSAGE", &OvraEnvVariableSet::isDumpMessage},
        {"OVRA_DUMP_MESSAGE_TO_FILE", &OvraEnvVariableSet::isDumpMessageToFile},
        {"OVRA_ENABLE_MESH_MENU", &OvraEnvVariableSet::isMeshMenuEnabled},
        {"OVRA_DEBUG_OUTPUT_SHAPE_PROPERTY", &OvraEnvVariableSet::isOutputShapeProperty},
        {"OVRA_DEBUG_PRINT_PERFORMANCE", &OvraEnvVariableSet::isPrintPerformanceOnScreen},
        {"OVRA_IS_READ_STEP_OBJECT_NAME", &OvraEnvVariableSet::isReadSTEPObjectName},
        {"OVRA_IS_READ_STEP_SUBGROUP", &OvraEnvVariableSet::isReadSTEPSubgroup},
    };
    for (const Case& c : cases) {
        ::unsetenv(c.variable);
        // With the variable removed, the switch must read false.
        EXPECT_FALSE(c.predicate()) << c.variable;
        // Even an empty value or "0" counts as set, because only whether the variable is present
        // matters.
        for (const char* value : {"", "0", "1", "yes"}) {
            ::setenv(c.variable, value, 1);
            EXPECT_TRUE(c.predicate()) << c.variable << "=" << value;
        }
        ::unsetenv(c.variable);
        EXPECT_FALSE(c.predicate()) << c.variable; // read anew, nothing cached
    }
    // isSTEPViewer is true with no variable set by this case.
    EXPECT_TRUE(OvraEnvVariableSet::isSTEPViewer());
}

TEST(Stopwatch, NewTimerReportsZero)
{
    OvraPTimer timer;
    EXPECT_EQ(timer.elapsedMilliseconds(), 0.0);
    // "0.000 ms" shows the string format: three decimals, then a space and "ms".
    EXPECT_EQ(timer.elapsedTimeAsString(), "0.000 ms");
}

TEST(Stopwatch, RunsUntilStoppedAndRestarts)
{
    OvraPTimer timer;
    timer.start();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const double first = timer.elapsedMilliseconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const double second = timer.elapsedMilliseconds();
    EXPECT_GT(first, 0.0);
    // Reading the elapsed time does not stop the timer; successive readings keep growing.
    EXPECT_GT(second, first);

    timer.stop();
    const double stopped = timer.elapsedMilliseconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // After stop, the reading stays frozen however much time passes.
    EXPECT_EQ(timer.elapsedMilliseconds(), stopped);

    timer.start();
    // start begins again from zero rather than resuming. A reading taken at once is therefore
    // below the stopped total, which was at least 4 ms.
    EXPECT_LT(timer.elapsedMilliseconds(), stopped);

    timer.reset();
    EXPECT_EQ(timer.elapsedMilliseconds(), 0.0);
}

TEST(Stopwatch, StopWithoutStartMeasuresFromClockOrigin)
{
    OvraPTimer timer;
    timer.stop();
    const double expected = std::chrono::duration<double, std::milli>(
                                std::chrono::steady_clock::now().time_since_epoch())
                                .count();
    // With no start, the start point is the steady_clock origin, so stop yields roughly the
    // clock's whole time since its epoch. One second of slack covers the gap between the two
    // readings.
    EXPECT_NEAR(timer.elapsedMilliseconds(), expected, 1000.0);
}

TEST(Stopwatch, StringHasThreeDecimalsWhateverTheLocale)
{
    OvraPTimer timer;
    timer.start();
    timer.stop();
    const std::string text = timer.elapsedTimeAsString();
    // "0.000 ms" is the shortest possible text at 8 characters. A '.' seven places from the end
    // means exactly three decimals before " ms"; for example, "0.012 ms" has its '.' at index 1.
    ASSERT_GE(text.size(), 8u);
    EXPECT_EQ(text.substr(text.size() - 3), " ms");
    EXPECT_EQ(text[text.size() - 7], '.');
}

} // namespace test_env_timer_cpp
