#pragma once
// Pieces of the crash report that must be written from inside a signal handler: no
// allocation, no locale, no library loading. Each writes into a caller's buffer and returns
// the number of characters.

#include <cstddef>
#include <ctime>

namespace ovra_foundation {

// Decimal digits of a signed value.
std::size_t FormatDecimal(long long value, char* out);

// "YYYY-MM-DD HH:MM:SS" of a UTC clock value shifted by a fixed offset in seconds.
std::size_t FormatCrashTime(std::time_t utc, long offsetSeconds, char* out);

} // namespace ovra_foundation
