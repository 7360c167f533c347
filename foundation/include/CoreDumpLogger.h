#pragma once
// Crash handler: on a fatal signal appends a report (time, signal, stack trace) to a log file,
// then lets the process end by that signal.

#include "ovra_foundation_export.h"

#include <functional>
#include <string>
#include <vector>

class OVRA_FOUNDATION_EXPORT CoreDumpLogger
{
public:
    // The first call fixes the path; later calls return the same instance.
    static CoreDumpLogger* getInstance(const std::string& path);

    // SIGSEGV, SIGABRT, SIGFPE and SIGILL, in this order.
    void registerCommonSignals();
    void registerSignal(int signal);
    // The function writes to standard output, which points at the crash log while it runs.
    void setStackTraceFunction(std::function<void()> function);

    const std::string& logFilePath() const { return m_logFilePath; }
    const std::vector<int>& registeredSignals() const { return m_signals; }

    ~CoreDumpLogger();

private:
    explicit CoreDumpLogger(const std::string& path);
    CoreDumpLogger(const CoreDumpLogger&) = delete;
    CoreDumpLogger& operator=(const CoreDumpLogger&) = delete;

    static void signal_handler(int signal);
    void log_crash(int signal);

    std::string m_logFilePath;
    std::vector<int> m_signals;
    std::function<void()> m_stackTraceFunction;
    bool m_defaultTrace = true;

    static CoreDumpLogger* instance;
};
