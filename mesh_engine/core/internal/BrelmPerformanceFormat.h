#pragma once
// Text and number helpers of the performance service. Every number is written and read
// without regard to the process locale.

#include <cstdint>
#include <string>

namespace brelm_perf {

// Fixed notation with the given number of decimals ("1.50").
std::string formatFixed(double value, int decimals);
// An output stream's default notation: six significant digits, trailing zeros dropped.
std::string formatDefault(double value);

// "1.50 KB": divides by 1024 up to four times, units B, KB, MB, GB, TB.
std::string formatMemorySize(std::uint64_t bytes);
// "500 μs", "12 ms", "1.50 s", "2m 5s", "2h 3m".
std::string formatTime(double seconds);
// "85.3%" for 0.853.
std::string formatPercentage(double ratio);

// Configuration values. Leading white space is skipped and an optional sign accepted
// (none for the unsigned form); digits are read up to the first other character. False
// when no number starts there or it does not fit the type.
bool parseInt(const std::string& text, int& value);
bool parseUInt64(const std::string& text, std::uint64_t& value);
bool parseDouble(const std::string& text, double& value);

// Resident size of this process in bytes, from /proc/self/statm; false when unreadable.
bool readResidentMemory(std::uint64_t& bytes);

} // namespace brelm_perf
