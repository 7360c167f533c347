#include "CoreDumpLogger.h"

#include "CrashReportFormat.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

CoreDumpLogger* CoreDumpLogger::instance = nullptr;

namespace ovra_foundation {

std::size_t FormatDecimal(long long value, char* out)
{
    char digits[24];
    std::size_t n = 0;
    unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                             : static_cast<unsigned long long>(value);
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    std::size_t length = 0;
    if (value < 0)
        out[length++] = '-';
    while (n)
        out[length++] = digits[--n];
    return length;
}

namespace {

std::size_t twoDigits(int value, char* out)
{
    out[0] = static_cast<char>('0' + value / 10 % 10);
    out[1] = static_cast<char>('0' + value % 10);
    return 2;
}

} // namespace

std::size_t FormatCrashTime(std::time_t utc, long offsetSeconds, char* out)
{
    // Civil date from a day count (proleptic Gregorian), as gmtime would give it, but
    // without touching the time-zone machinery.
    const long long local = static_cast<long long>(utc) + offsetSeconds;
    long long days = local / 86400;
    long long secondsOfDay = local % 86400;
    if (secondsOfDay < 0) {
        secondsOfDay += 86400;
        --days;
    }
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long mp = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);

    std::size_t n = 0;
    char yearDigits[24];
    std::size_t yearLength = FormatDecimal(year, yearDigits);
    for (std::size_t pad = yearLength; pad < 4; ++pad)
        out[n++] = '0';
    std::memcpy(out + n, yearDigits, yearLength);
    n += yearLength;
    out[n++] = '-';
    n += twoDigits(month, out + n);
    out[n++] = '-';
    n += twoDigits(day, out + n);
    out[n++] = ' ';
    n += twoDigits(static_cast<int>(secondsOfDay / 3600), out + n);
    out[n++] = ':';
    n += twoDigits(static_cast<int>(secondsOfDay / 60 % 60), out + n);
    out[n++] = ':';
    n += twoDigits(static_cast<int>(secondsOfDay % 60), out + n);
    return n;
}

} // namespace ovra_foundation

namespace {

// Local-time offset taken when the handler is installed; localtime is not safe in a handler.
long g_utcOffsetSeconds = 0;

void writeAll(int fd, const char* data, std::size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        data += written;
        length -= static_cast<std::size_t>(written);
    }
}

void writeText(int fd, const char* text) { writeAll(fd, text, std::strlen(text)); }

// Frames go to standard output, which the handler points at the crash log. Only
// async-signal-safe calls: backtrace was called once at install, so it loads nothing here.
void defaultStackTrace()
{
    void* frames[100];
    const int count = ::backtrace(frames, 100);
    for (int i = 0; i < count; ++i) {
        char number[24];
        const std::size_t length = ovra_foundation::FormatDecimal(count - 1 - i, number);
        writeAll(STDOUT_FILENO, number, length);
        writeText(STDOUT_FILENO, ": ");
        ::backtrace_symbols_fd(&frames[i], 1, STDOUT_FILENO);
    }
}

} // namespace

CoreDumpLogger::CoreDumpLogger(const std::string& path)
    : m_logFilePath(path)
    , m_stackTraceFunction(defaultStackTrace)
{
}

CoreDumpLogger::~CoreDumpLogger()
{
    for (int sig : m_signals)
        std::signal(sig, SIG_DFL);
}

CoreDumpLogger* CoreDumpLogger::getInstance(const std::string& path)
{
    if (!instance)
        instance = new CoreDumpLogger(path);
    return instance;
}

void CoreDumpLogger::registerCommonSignals()
{
    for (int sig : {SIGSEGV, SIGABRT, SIGFPE, SIGILL})
        registerSignal(sig);
}

void CoreDumpLogger::registerSignal(int signal)
{
    // Load the unwinder now, while it is safe to, so the handler never loads a library.
    void* warmUp[2];
    ::backtrace(warmUp, 2);

    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    g_utcOffsetSeconds = local.tm_gmtoff;

    struct sigaction action {};
    action.sa_handler = &CoreDumpLogger::signal_handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    ::sigaction(signal, &action, nullptr);
    m_signals.push_back(signal);
}

void CoreDumpLogger::setStackTraceFunction(std::function<void()> function)
{
    m_defaultTrace = false;
    m_stackTraceFunction = std::move(function);
}

void CoreDumpLogger::signal_handler(int signal)
{
    const int savedErrno = errno;
    if (instance)
        instance->log_crash(signal);
    errno = savedErrno;

    // The disposition is back to the default (SA_RESETHAND); re-raise so the process ends
    // by this very signal and its parent sees why.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signal);
}

void CoreDumpLogger::log_crash(int signal)
{
    const int fd = ::open(m_logFilePath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;

    char line[96];
    std::size_t n = 0;
    std::memcpy(line, "Crash time: ", 12);
    n = 12;
    n += ovra_foundation::FormatCrashTime(std::time(nullptr), g_utcOffsetSeconds, line + n);
    line[n++] = '\n';
    writeAll(fd, line, n);

    std::memcpy(line, "Caught signal ", 14);
    n = 14;
    n += ovra_foundation::FormatDecimal(signal, line + n);
    line[n++] = '\n';
    writeAll(fd, line, n);
    writeText(fd, "Stack trace:\n");

    if (m_stackTraceFunction) {
        // A custom trace may write through the C or C++ streams; keep earlier output out of
        // the crash log and push the trace's own output into it.
        if (!m_defaultTrace)
            std::fflush(stdout);
        const int savedStdout = ::dup(STDOUT_FILENO);
        ::dup2(fd, STDOUT_FILENO);
        m_stackTraceFunction();
        if (!m_defaultTrace)
            std::fflush(stdout);
        if (savedStdout >= 0) {
            ::dup2(savedStdout, STDOUT_FILENO);
            ::close(savedStdout);
        }
    }
    ::close(fd);
}
