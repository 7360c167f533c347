#pragma once
// Helpers shared by the test programs.

#include <string>

namespace ovra_test {

// The temporary folder the current case runs in (also the working directory).
const std::string& CaseFolder();

// Whole contents of a file; empty when it cannot be read.
std::string ReadFile(const std::string& path);
// Writes text to a file, replacing it; false on failure.
bool WriteFile(const std::string& path, const std::string& text);

} // namespace ovra_test
