#pragma once
// Progress lines of the library on standard error, one whole line at a time under one
// process-wide lock, so that lines of concurrent calls never mix.

#include <string>

namespace brelmocc_internal {

void logLine(const std::string& text);

// Numbers in texts, independent of the process locale: a double as a default-formatted
// stream writes it (six significant digits), and in the six-decimal fixed form.
std::string defaultDouble(double value);
std::string fixedDouble(double value);

} // namespace brelmocc_internal
