/*
 * Reads and writes whole files in binary mode, so bytes pass through without newline translation.
 */
#include "OvraTestSupport.h"

#include <fstream>
#include <sstream>

namespace ovra_test {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    // Checked after close, so a failed open, write or final flush all report false.
    return static_cast<bool>(out);
}

} // namespace ovra_test
