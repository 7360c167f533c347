#pragma once
// Formatting of log lines, apart from the file handling so that it can be checked directly.

#include <chrono>
#include <ctime>
#include <string>

namespace ovra_foundation {

// "%04d/%02d/%02d %02d:%02d:%02d\t" of the message log.
std::string MessageTimeStamp(const std::tm& local);

// Header of a message-log line; buffered mode has one tab less. An empty or null tag gives
// the variant without the tag.
std::string MessageHeader(const char* tag, int type, bool buffered);

// One line of the application log (without the newline): local date-time, ".", milliseconds
// without leading zeros, "(ms): " and the text.
std::string AppLogLine(std::chrono::system_clock::time_point when, const std::string& text);

// Local time of a clock value; thread-safe.
std::tm LocalTime(std::time_t t);

} // namespace ovra_foundation
