/*
 * Turns numbers into display text and text back into numbers without depending on the global
 * locale, and reads the process's resident memory from the Linux proc file system. The formatters
 * build on formatFixed, which prints with std::to_chars. The three parsers share skipLeading, so
 * leading blanks and one '+' are accepted before std::from_chars runs. Nothing here keeps state,
 * so calls may come in any order.
 */
#include "BrelmPerformanceFormat.h"

#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <locale>
#include <sstream>
#include <system_error>
#include <unistd.h>

namespace brelm_perf {

std::string formatFixed(double value, int decimals)
{
    // 512 characters hold the fixed form of the largest double (309 digits) with room for sign,
    // point and decimals; if to_chars still runs out of room, the result is an empty string.
    std::array<char, 512> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return std::string();
    return std::string(buffer.data(), result.ptr);
}

std::string formatDefault(double value)
{
    std::ostringstream stream;
    // The classic locale keeps '.' as the decimal point and drops digit grouping; the stream's
    // default precision of six significant digits gives, for example, "0.123457" for 0.1234567.
    stream.imbue(std::locale::classic());
    stream << value;
    return stream.str();
}

std::string formatMemorySize(std::uint64_t bytes)
{
    static const char* const units[] = {"B", "KB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes);
    int unit = 0;
    // The value is divided down to at most TB, so 1536 gives "1.50 KB", while 2^51 bytes stays in
    // TB as "2048.00 TB".
    while (value >= 1024.0 && unit < 4) {
        value /= 1024.0;
        ++unit;
    }
    return formatFixed(value, 2) + " " + units[unit];
}

std::string formatTime(double seconds)
{
    // A time that is not a number has no sensible reading; show it as none elapsed.
    if (std::isnan(seconds))
        seconds = 0.0;
    // Below a millisecond the value is truncated to whole microseconds: 0.0005 s gives 500
    // followed by the unit suffix.
    if (seconds < 0.001)
        return std::to_string(static_cast<int>(seconds * 1000000.0)) + " \xce\xbcs";
    // Truncated to whole milliseconds: 0.2509 s gives "250 ms".
    if (seconds < 1.0)
        return std::to_string(static_cast<int>(seconds * 1000.0)) + " ms";
    if (seconds < 60.0)
        return formatFixed(seconds, 2) + " s";
    // From one minute up, whole minutes and seconds are shown: 125.7 s gives minutes 2 and rest
    // 125 % 60 = 5, so "2m 5s".
    if (seconds < 3600.0) {
        const long long minutes = static_cast<long long>(seconds / 60.0);
        const long long rest = static_cast<long long>(seconds) % 60;
        return std::to_string(minutes) + "m " + std::to_string(rest) + "s";
    }
    // From one hour up, seconds are dropped: 3725 s gives 1 hour and (3725 - 3600) / 60 = 2
    // minutes, so "1h 2m".
    const long long hours = static_cast<long long>(seconds / 3600.0);
    const long long minutes =
        static_cast<long long>((seconds - 3600.0 * static_cast<double>(hours)) / 60.0);
    return std::to_string(hours) + "h " + std::to_string(minutes) + "m";
}

std::string formatPercentage(double ratio)
{
    // A ratio of 0.4567 becomes "45.7%".
    return formatFixed(ratio * 100.0, 1) + "%";
}

namespace {

// Skips the white space that the standard conversions skip and a leading '+', which
// std::from_chars does not accept on its own.
const char* skipLeading(const std::string& text, bool allowPlus)
{
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r')
        ++p;
    // A '+' followed by a sign is left in place, so "+-5" fails in from_chars instead of parsing
    // as -5.
    if (allowPlus && *p == '+' && p[1] != '-' && p[1] != '+')
        ++p;
    return p;
}

} // namespace

bool parseInt(const std::string& text, int& value)
{
    const char* begin = skipLeading(text, true);
    const char* end = text.c_str() + text.size();
    int parsed = 0;
    // Characters after the number are not checked, so "12abc" yields 12; blank text or a value out
    // of int range fails and leaves value unchanged.
    const auto result = std::from_chars(begin, end, parsed);
    if (result.ec != std::errc())
        return false;
    value = parsed;
    return true;
}

bool parseUInt64(const std::string& text, std::uint64_t& value)
{
    const char* begin = skipLeading(text, true);
    const char* end = text.c_str() + text.size();
    std::uint64_t parsed = 0;
    // A leading '-' makes from_chars fail for an unsigned type, so "-5" returns false.
    const auto result = std::from_chars(begin, end, parsed);
    if (result.ec != std::errc())
        return false;
    value = parsed;
    return true;
}

bool parseDouble(const std::string& text, double& value)
{
    const char* begin = skipLeading(text, true);
    const char* end = text.c_str() + text.size();
    double parsed = 0.0;
    const auto result = std::from_chars(begin, end, parsed, std::chars_format::general);
    if (result.ec != std::errc())
        return false;
    value = parsed;
    return true;
}

bool readResidentMemory(std::uint64_t& bytes)
{
    // The first two fields of statm are the total and the resident size, both counted in pages.
    std::ifstream statm("/proc/self/statm");
    if (!statm)
        return false;
    statm.imbue(std::locale::classic());
    std::uint64_t totalPages = 0;
    std::uint64_t residentPages = 0;
    if (!(statm >> totalPages >> residentPages))
        return false;
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pageSize <= 0)
        return false;
    // Pages times page size: 2500 resident pages of 4096 bytes give 10240000 bytes.
    bytes = residentPages * static_cast<std::uint64_t>(pageSize);
    return true;
}

} // namespace brelm_perf
