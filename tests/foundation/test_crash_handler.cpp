/*
 * Tests the process-wide crash logger, which keeps the log path it was first given and installs
 * handlers for a chosen set of signals. Each crash case forks a child. The child installs the
 * handlers and raises a signal. The parent then checks two things: that the child was ended by
 * that same signal, and that a report was appended to the shared log file. The last case checks
 * the date and decimal formatting helpers against fixed epoch values, with no process involved.
 */
#include "CoreDumpLogger.h"
#include "CrashReportFormat.h"
#include "OvraTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <iostream>
#include <regex>
#include <sys/wait.h>
#include <unistd.h>

namespace test_crash_handler_cpp {

namespace {

// Runs body in a child process and returns the signal that ended it (0 if it exited).
template <typename Body>
int signalOfChild(Body body)
{
    // The crash runs in a forked child, so the signal handler ends only the child and the parent
    // keeps running the test.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // _exit skips atexit handlers and test teardown in the child. A body that returns normally
        // yields status 0.
        body();
        ::_exit(0);
    }
    // Reports only a termination by signal. A handler that swallowed the signal and let the child
    // exit would give 0 and fail the caller's check.
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

} // namespace

TEST(CrashHandler, RegistersCommonSignalsInOrder)
{
    CoreDumpLogger* logger = CoreDumpLogger::getInstance("crash_log.txt");
    logger->registerCommonSignals();
    // The order is SIGSEGV, SIGABRT, SIGFPE, SIGILL by their Linux numbers, which matches the
    // numbers the later cases find in the log.
    EXPECT_EQ(logger->registeredSignals(), (std::vector<int>{11, 6, 8, 4}));
    // A second getInstance returns the existing logger and ignores its path, so the first path
    // given stays in use.
    EXPECT_EQ(CoreDumpLogger::getInstance("other.txt"), logger);
    EXPECT_EQ(logger->logFilePath(), "crash_log.txt");
}

TEST(CrashHandler, SegfaultWritesReportAndEndsBySignal)
{
    const int sig = signalOfChild([] {
        CoreDumpLogger::getInstance("crash_log.txt")->registerCommonSignals();
        std::raise(SIGSEGV);
    });
    // The handler must end the process by the same signal after writing, not exit normally.
    EXPECT_EQ(sig, SIGSEGV);
    const std::string log = ovra_test::ReadFile("crash_log.txt");
    EXPECT_TRUE(std::regex_search(log, std::regex(R"(^Crash time: \d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\n)"
                                                  R"(Caught signal 11\nStack trace:\n)")))
        << log;
    // At least one frame: a count-down number, then the frame text.
    EXPECT_TRUE(std::regex_search(log, std::regex(R"(Stack trace:\n\d+: \S.*\n)"))) << log;
}

TEST(CrashHandler, ReportsAccumulateAcrossCrashes)
{
    // SIGFPE crashes first, then SIGABRT. Because reports are appended, "Caught signal 8" must
    // appear before "Caught signal 6".
    for (int sig : {SIGFPE, SIGABRT}) {
        const int ended = signalOfChild([sig] {
            CoreDumpLogger::getInstance("crash_log.txt")->registerCommonSignals();
            std::raise(sig);
        });
        EXPECT_EQ(ended, sig);
    }
    const std::string log = ovra_test::ReadFile("crash_log.txt");
    const auto first = log.find("Caught signal 8\n");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(log.find("Caught signal 6\n", first), std::string::npos);
}

TEST(CrashHandler, CustomTraceWritesIntoTheLogAndRestoresStdout)
{
    const int sig = signalOfChild([] {
        CoreDumpLogger* logger = CoreDumpLogger::getInstance("crash_log.txt");
        // The custom trace writes to std::cout, and its text must show up in the log right after
        // "Stack trace:". So stdout is pointed at the log while the function runs.
        logger->setStackTraceFunction([] { std::cout << "custom frame line" << std::endl; });
        // Only SIGILL is registered here, which is enough for the handler to write a report.
        logger->registerSignal(SIGILL);
        std::raise(SIGILL);
    });
    EXPECT_EQ(sig, SIGILL);
    const std::string log = ovra_test::ReadFile("crash_log.txt");
    EXPECT_NE(log.find("Caught signal 4\nStack trace:\ncustom frame line\n"), std::string::npos) << log;
}

TEST(CrashHandler, UnwritableLogStillEndsTheProcess)
{
    const int sig = signalOfChild([] {
        // The folder does not exist, so the log cannot be opened; the handler must still let the
        // signal end the child.
        CoreDumpLogger::getInstance("missing_folder/crash_log.txt")->registerCommonSignals();
        std::raise(SIGSEGV);
    });
    EXPECT_EQ(sig, SIGSEGV);
}

TEST(CrashHandler, TimeIsFormattedWithoutTheC_Library)
{
    struct Case {
        std::time_t utc;
        long offset;
        const char* text;
    };
    // The offset is in seconds and is added before the date is split up. For example, 1738332187
    // with offset 3600 moves 14:03:07 to 15:03:07. 1738368000 is midnight starting 1 February, and
    // minus 3600 lands on 31 January at 23:00. 4102444799 is one second before 2100 starts, and
    // plus 28800 gives 07:59:59.
    const Case cases[] = {
        {0, 0, "1970-01-01 00:00:00"},
        {1738332187, 0, "2025-01-31 14:03:07"},
        {1738332187, 3600, "2025-01-31 15:03:07"},
        {1738368000, -3600, "2025-01-31 23:00:00"}, // offset crosses midnight backwards
        {951782400, 0, "2000-02-29 00:00:00"},      // leap day
        {4102444799, 28800, "2100-01-01 07:59:59"},
    };
    for (const Case& c : cases) {
        char out[64];
        const std::size_t n = ovra_foundation::FormatCrashTime(c.utc, c.offset, out);
        EXPECT_EQ(std::string(out, n), c.text);
    }
    char out[32];
    // Each formatter returns the number of characters it wrote, and the string is built from that
    // count, so no terminator is expected in out.
    EXPECT_EQ(std::string(out, ovra_foundation::FormatDecimal(-42, out)), "-42");
    EXPECT_EQ(std::string(out, ovra_foundation::FormatDecimal(0, out)), "0");
}

} // namespace test_crash_handler_cpp
