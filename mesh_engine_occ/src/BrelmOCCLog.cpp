/*
 * Writes prefixed lines to standard error under one lock, and formats doubles in the classic
 * locale, so the decimal point and digit grouping do not follow the process's global locale.
 */
#include "BrelmOCCLog.h"

#include <iomanip>
#include <iostream>
#include <locale>
#include <mutex>
#include <sstream>

namespace brelmocc_internal {

void logLine(const std::string& text)
{
    // One lock for every caller, so lines from different threads do not interleave; each line is
    // flushed at once.
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    std::cerr << "[BrelmOCCMeshGenerator] " << text << '\n';
    std::cerr.flush();
}

std::string defaultDouble(double value)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    // Default format, six significant digits: 0.5 prints as "0.5".
    out << value;
    return out.str();
}

std::string fixedDouble(double value)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    // Always six decimals: 1.5 prints as "1.500000".
    out << std::fixed << std::setprecision(6) << value;
    return out.str();
}

} // namespace brelmocc_internal
