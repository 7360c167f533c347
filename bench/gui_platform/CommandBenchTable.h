#pragma once
// What the command benchmarks share: the three timed phases of a run (the commands, their
// undo, their redo), the clock, and the table of medians with the ratio of the command manager
// to plain OCAF.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace command_bench {

using Clock = std::chrono::steady_clock;

struct Phases
{
    double run = 0.0;
    double undo = 0.0;
    double redo = 0.0;
};

inline double Seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Both sides run `runs` times, turn about, so that a change in the machine's load falls on both.
template <class Manager, class Plain>
void RunInTurns(int runs, Manager runManager, Plain runPlain, std::vector<Phases>& manager, std::vector<Phases>& plain)
{
    for (int r = 0; r < runs; ++r) {
        if (r % 2 == 0) {
            manager.push_back(runManager());
            plain.push_back(runPlain());
        } else {
            plain.push_back(runPlain());
            manager.push_back(runManager());
        }
    }
}

// One row per phase (the first named runName) and a total, medians in ms.
inline void PrintPhaseTable(const char* runName, const std::vector<Phases>& manager, const std::vector<Phases>& plain)
{
    std::printf("%-8s %12s %12s %8s\n", "phase", "manager", "plain OCAF", "ratio");
    const struct
    {
        const char* name;
        double Phases::*field;
    } rows[] = {{runName, &Phases::run}, {"undo", &Phases::undo}, {"redo", &Phases::redo}};
    double totalManager = 0.0;
    double totalPlain = 0.0;
    for (const auto& row : rows) {
        std::vector<double> m;
        std::vector<double> p;
        for (const Phases& x : manager)
            m.push_back(x.*row.field);
        for (const Phases& x : plain)
            p.push_back(x.*row.field);
        const double mm = Median(m) * 1e3;
        const double pm = Median(p) * 1e3;
        totalManager += mm;
        totalPlain += pm;
        std::printf("%-8s %12.1f %12.1f %8.2f\n", row.name, mm, pm, mm / pm);
    }
    std::printf("%-8s %12.1f %12.1f %8.2f\n", "total", totalManager, totalPlain, totalManager / totalPlain);
}

} // namespace command_bench
