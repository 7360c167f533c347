/*
 * Builds the text pieces of two logs as strings: a tab-ended timestamp and a star-framed header
 * for message-log lines, and a date-time line with milliseconds for the application log. LocalTime
 * fills a caller-owned tm through the reentrant localtime_r, so threads do not share one result.
 */
#include "MessageFormatting.h"

#include <cstdio>

namespace ovra_foundation {

std::tm LocalTime(std::time_t t)
{
    std::tm result{};
    localtime_r(&t, &result);
    return result;
}

std::string MessageTimeStamp(const std::tm& local)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d %02d:%02d:%02d\t", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return buffer;
}

std::string MessageHeader(const char* tag, int type, bool buffered)
{
    const bool tagged = tag && *tag;
    // Any type other than 1 or 2 counts as information, including 0 and negative values.
    const char* kind = type == 1 ? "Warning" : type == 2 ? "Error" : "Information";
    std::string header = "*";
    if (tagged) {
        header += tag;
        header += ' ';
    }
    header += kind;
    header += '*';
    // Information is one tab shorter in the unbuffered form so that the texts line up.
    const bool info = type != 1 && type != 2;
    if (buffered)
        header += "\t";
    else
        header += info ? "\t" : "\t\t";
    return header;
}

std::string AppLogLine(std::chrono::system_clock::time_point when, const std::string& text)
{
    using namespace std::chrono;
    const auto sinceEpoch = when.time_since_epoch();
    auto secs = duration_cast<seconds>(sinceEpoch);
    auto ms = duration_cast<milliseconds>(sinceEpoch - secs).count();
    // Example: -1500 ms truncates to secs = -1 and ms = -500; the borrow turns that into -2 s and
    // 500 ms.
    if (ms < 0) { // before the epoch: borrow one second so the milliseconds stay in 0..999
        secs -= seconds(1);
        ms += 1000;
    }
    const std::tm local = LocalTime(static_cast<std::time_t>(secs.count()));
    char stamp[64];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    std::string line = stamp;
    line += '.';
    // to_string adds no leading zeros, so 5 ms prints as ".5", not ".005".
    line += std::to_string(ms);
    line += "(ms): ";
    line += text;
    return line;
}

} // namespace ovra_foundation
