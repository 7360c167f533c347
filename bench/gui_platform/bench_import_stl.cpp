// STL import (the file read into one shell of planar triangles that share their edges and
// vertices) beside the kernel's plain read of the same file into a triangulation. Each result
// is released after the clock stops: releasing is no part of reading (a document keeps its
// shapes until it closes), and a shell of a hundred thousand faces takes a sixth of its build
// time to release against next to nothing for a triangulation.
//
// Warm figures: the host this runs on is shared and drifts by a third for seconds at a time,
// so the two run back to back in rounds, the order swapped every round, and a file's figures
// are the medians of its rounds'. The process keeps the memory it frees (trimming off, large
// blocks from the heap), as a long-running program's heap does, and every file is read once of
// each kind before the rounds. The goals: the import's time per triangle on the largest file
// at most 1.5 times that on the smallest, and the import at most 20 times the plain read on
// every file.
//
// First-call figures: each side reads the file once in a process of its own, started fresh
// for that read (the file already in the page cache), three times each, alternating, medians
// printed. On a virtual host a page of memory touched for the first time costs tens of
// microseconds (the cost of touching fresh memory is measured and printed too), so a first
// read costs what it touches: the code of the libraries it runs and the memory it keeps.
//
//   import_stl_bench              the STL files of Debian's occt-misc package
//   import_stl_bench <folder>     every *.stl file of the folder instead
//   import_stl_bench --first import|plain <file>   one read in this process (used by the above)

#include "GeometryFileReaders.h"

#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_Printer.hxx>
#include <Poly_Triangulation.hxx>
#include <QString>
#include <RWStl.hxx>
#include <TopExp_Explorer.hxx>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <malloc.h>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// Processor time of the calling thread: on a shared host a read of a few hundred
// milliseconds is preempted many times over, one of a few milliseconds seldom, so wall time
// would weigh the host's load into the larger files and the slower side only.
double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return 1e3 * static_cast<double>(now.tv_sec) + 1e-6 * static_cast<double>(now.tv_nsec);
}

// Pages the thread touched for the first time: on a virtual host under load each costs
// several microseconds of processor time, and the shell's faces need a kilobyte or so each.
long ThreadPageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

struct Times {
    double wallMs = 0.0;
    double cpuMs = 0.0;
    double faults = 0.0;
};

class Timer
{
public:
    Times Stop() const
    {
        return {std::chrono::duration<double, std::milli>(Clock::now() - m_wall).count(), ThreadCpuMs() - m_cpu,
                static_cast<double>(ThreadPageFaults() - m_faults)};
    }

private:
    long m_faults = ThreadPageFaults();
    Clock::time_point m_wall = Clock::now();
    double m_cpu = ThreadCpuMs();
};

Times Import(const std::string& path, int& faces)
{
    const QString name = QString::fromStdString(path);
    const Timer timer;
    const TopoDS_Shape shape = ovra_import::ReadStlShape(name);
    const Times times = timer.Stop();
    faces = 0;
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next())
        ++faces;
    return times;
}

Times Plain(const std::string& path, int& triangles)
{
    const Timer timer;
    const Handle(Poly_Triangulation) mesh = RWStl::ReadFile(path.c_str(), Message_ProgressRange());
    const Times times = timer.Stop();
    triangles = mesh.IsNull() ? 0 : mesh->NbTriangles();
    return times;
}

struct Row {
    std::string name;
    int triangles = 0;
    int faces = 0;
    Times firstImport; // medians of the fresh processes
    Times firstPlain;
    double firstRatio = 0.0;
    Times import;
    Times plain;
    double wallRatio = 0.0;
    double cpuRatio = 0.0;
};

// One read of the file in this fresh process, printed as "wall cpu faults".
int FirstCall(const std::string& kind, const std::string& path)
{
    // The file's bytes in the page cache already, as for the other side.
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[1 << 16];
        while (std::fread(buffer, 1, sizeof buffer, file) == sizeof buffer) {
        }
        std::fclose(file);
    }
    int count = 0;
    const Times times = kind == "import" ? Import(path, count) : Plain(path, count);
    std::printf("%.3f %.3f %.0f\n", times.wallMs, times.cpuMs, times.faults);
    return 0;
}

// Runs this program with --first in a child process and reads what it prints.
bool RunFirstCall(const std::string& kind, const std::string& path, Times& times)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return false;
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        execl("/proc/self/exe", "import_stl_bench", "--first", kind.c_str(), path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeEnds[1]);
    std::string output;
    char buffer[256];
    ssize_t got = 0;
    while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, static_cast<std::size_t>(got));
    close(pipeEnds[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    return std::sscanf(output.c_str(), "%lf %lf %lf", &times.wallMs, &times.cpuMs, &times.faults) == 3;
}

// Microseconds of processor time a page of fresh memory costs on its first touch here.
double FreshPageMicroseconds()
{
    const std::size_t bytes = std::size_t(32) << 20;
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        return 0.0;
    const double start = ThreadCpuMs();
    for (std::size_t offset = 0; offset < bytes; offset += 4096)
        static_cast<volatile char*>(block)[offset] = 1;
    const double ms = ThreadCpuMs() - start;
    munmap(block, bytes);
    return 1e3 * ms / static_cast<double>(bytes / 4096);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--first")
        return FirstCall(argv[2], argv[3]);
    Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_Printer));
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    const std::filesystem::path folder = argc > 1 ? argv[1] : "/usr/share/opencascade/data/stl";
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::string extension = entry.path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
        if (entry.is_regular_file() && extension == ".stl")
            files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::fprintf(stderr, "no STL file in %s (install occt-misc or give a folder)\n", folder.string().c_str());
        return 2;
    }

    constexpr int kRounds = 7;
    std::vector<Row> rows;
    for (const std::string& path : files) {
        Row row;
        row.name = std::filesystem::path(path).filename().string();
        // One of each first, untimed: the file in the page cache, the kernel's first-use setup done.
        Import(path, row.faces);
        Plain(path, row.triangles);
        std::vector<double> importWall, importCpu, importFaults, plainWall, plainCpu, plainFaults, wallRatios,
            cpuRatios;
        for (int round = 0; round < kRounds; ++round) {
            Times import, plain;
            if (round % 2) {
                plain = Plain(path, row.triangles);
                import = Import(path, row.faces);
            } else {
                import = Import(path, row.faces);
                plain = Plain(path, row.triangles);
            }
            importWall.push_back(import.wallMs);
            importCpu.push_back(import.cpuMs);
            importFaults.push_back(import.faults);
            plainFaults.push_back(plain.faults);
            plainWall.push_back(plain.wallMs);
            plainCpu.push_back(plain.cpuMs);
            wallRatios.push_back(import.wallMs / std::max(plain.wallMs, 1e-6));
            cpuRatios.push_back(import.cpuMs / std::max(plain.cpuMs, 1e-6));
        }
        row.import = {Median(importWall), Median(importCpu), Median(importFaults)};
        row.plain = {Median(plainWall), Median(plainCpu), Median(plainFaults)};
        row.wallRatio = Median(wallRatios);
        row.cpuRatio = Median(cpuRatios);

        std::vector<double> firstImportWall, firstImportCpu, firstImportFaults, firstPlainWall, firstPlainCpu,
            firstPlainFaults, firstRatios;
        for (int round = 0; round < 3; ++round) {
            Times import, plain;
            const bool done = round % 2 ? RunFirstCall("plain", path, plain) && RunFirstCall("import", path, import)
                                        : RunFirstCall("import", path, import) && RunFirstCall("plain", path, plain);
            if (!done)
                continue;
            firstImportWall.push_back(import.wallMs);
            firstImportCpu.push_back(import.cpuMs);
            firstImportFaults.push_back(import.faults);
            firstPlainWall.push_back(plain.wallMs);
            firstPlainCpu.push_back(plain.cpuMs);
            firstPlainFaults.push_back(plain.faults);
            firstRatios.push_back(import.cpuMs / std::max(plain.cpuMs, 1e-6));
        }
        if (!firstRatios.empty()) {
            row.firstImport = {Median(firstImportWall), Median(firstImportCpu), Median(firstImportFaults)};
            row.firstPlain = {Median(firstPlainWall), Median(firstPlainCpu), Median(firstPlainFaults)};
            row.firstRatio = Median(firstRatios);
        }
        rows.push_back(row);
    }

    std::printf("warm (medians of %d rounds in one process)\n", kRounds);
    std::printf("%-18s %9s %9s | %11s %11s %7s %9s | %11s %11s %7s | %15s\n", "", "", "", "processor", "", "", "",
                "wall", "", "", "page faults");
    std::printf("%-18s %9s %9s | %11s %11s %7s %9s | %11s %11s %7s | %7s %7s\n", "file", "triangles", "faces",
                "import ms", "RWStl ms", "ratio", "us/tri", "import ms", "RWStl ms", "ratio", "import", "RWStl");
    bool cpuRatioOk = true;
    bool wallRatioOk = true;
    for (const Row& row : rows) {
        std::printf("%-18s %9d %9d | %11.2f %11.2f %7.2f %9.3f | %11.2f %11.2f %7.2f | %7.0f %7.0f\n",
                    row.name.c_str(), row.triangles, row.faces, row.import.cpuMs, row.plain.cpuMs, row.cpuRatio,
                    1e3 * row.import.cpuMs / std::max(row.triangles, 1), row.import.wallMs, row.plain.wallMs,
                    row.wallRatio, row.import.faults, row.plain.faults);
        cpuRatioOk = cpuRatioOk && row.cpuRatio <= 20.0;
        wallRatioOk = wallRatioOk && row.wallRatio <= 20.0;
    }

    std::printf("\nfirst call (one read in a fresh process, medians of 3 each; a fresh page costs %.1f us here)\n",
                FreshPageMicroseconds());
    std::printf("%-18s %9s | %11s %11s %7s | %11s %11s | %9s %9s %9s\n", "", "", "processor", "", "", "wall", "",
                "page faults", "", "");
    std::printf("%-18s %9s | %11s %11s %7s | %11s %11s | %9s %9s %9s\n", "file", "triangles", "import ms",
                "RWStl ms", "ratio", "import ms", "RWStl ms", "import", "RWStl", "B/tri");
    for (const Row& row : rows) {
        std::printf("%-18s %9d | %11.2f %11.2f %7.2f | %11.2f %11.2f | %9.0f %9.0f %9.0f\n", row.name.c_str(),
                    row.triangles, row.firstImport.cpuMs, row.firstPlain.cpuMs, row.firstRatio, row.firstImport.wallMs,
                    row.firstPlain.wallMs, row.firstImport.faults, row.firstPlain.faults,
                    4096.0 * (row.firstImport.faults - row.firstPlain.faults) / std::max(row.triangles, 1));
    }

    const auto byTriangles = [](const Row& a, const Row& b) { return a.triangles < b.triangles; };
    const Row& smallest = *std::min_element(rows.begin(), rows.end(), byTriangles);
    const Row& largest = *std::max_element(rows.begin(), rows.end(), byTriangles);
    const auto growth = [&](double Times::*figure) {
        return (largest.import.*figure / std::max(largest.triangles, 1))
             / (smallest.import.*figure / std::max(smallest.triangles, 1));
    };
    const double cpuGrowth = growth(&Times::cpuMs);
    const double wallGrowth = growth(&Times::wallMs);
    std::printf("\ntime per triangle, largest (%s) / smallest (%s): processor %.2f, wall %.2f (goal <= 1.5): %s\n",
                largest.name.c_str(), smallest.name.c_str(), cpuGrowth, wallGrowth,
                cpuGrowth <= 1.5 ? "met" : "MISSED");
    std::printf("import / RWStl::ReadFile <= 20 on every file: processor %s, wall %s\n",
                cpuRatioOk ? "met" : "MISSED", wallRatioOk ? "met" : "missed");
    return 0;
}
