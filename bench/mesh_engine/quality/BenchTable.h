/*
 * Provides the shared helpers for the quality benchmarks: a steady-clock stopwatch, fixed-digit
 * number text, a speed-ratio cell, and a Table that stores rows of strings. Table prints them only
 * when print is called, after measuring every row, as space-padded columns separated by " | " with
 * a dashed rule under the first row.
 */
#pragma once
// Timing and a plain text table for the quality benchmarks.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace quality_bench {

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

inline std::string fixed(double value, int digits)
{
    char buffer[64];
    // The precision is passed as *, so fixed(1.23456, 3) gives "1.235". Output longer than 63
    // characters is cut off by the 64-byte buffer.
    std::snprintf(buffer, sizeof(buffer), "%.*f", digits, value);
    return buffer;
}

// Gives ours / peer to two digits with an "x": 3.0 and 1.5 give "2.00x". A peer time of zero or
// below, such as the -1 used for a missing run, gives "-" instead of dividing.
inline std::string ratio(double ours, double peer) { return peer > 0.0 ? fixed(ours / peer, 2) + "x" : "-"; }

class Table {
public:
    explicit Table(std::vector<std::string> header) { m_rows.push_back(std::move(header)); }
    void add(std::vector<std::string> row) { m_rows.push_back(std::move(row)); }
    void print() const
    {
        // Rows may differ in length, so the column count grows to fit the longest row. Shorter
        // rows simply end early, with no padding for missing cells.
        std::vector<size_t> widths;
        for (const auto& row : m_rows)
            for (size_t i = 0; i < row.size(); ++i) {
                if (widths.size() <= i)
                    widths.push_back(0);
                widths[i] = std::max(widths[i], row[i].size());
            }
        for (size_t r = 0; r < m_rows.size(); ++r) {
            std::string line;
            for (size_t i = 0; i < m_rows[r].size(); ++i)
                line += (i ? " | " : "") + m_rows[r][i] + std::string(widths[i] - m_rows[r][i].size(), ' ');
            std::printf("%s\n", line.c_str());
            // The rule is exactly as long as the header line as printed.
            if (r == 0)
                std::printf("%s\n", std::string(line.size(), '-').c_str());
        }
    }

private:
    std::vector<std::vector<std::string>> m_rows;
};

} // namespace quality_bench
