// The mesh data model at scale, each case beside its peer, printed as one table:
//   build     1,000,000 triangles through addNode/addElement against plain std::vectors
//             holding the same points and index triples;
//   connect   buildConnectivity on a block of about 5.9 million tetrahedra;
//   read      a Medit file of that block read by BrelmMesheditIO::readMesh against the gmsh
//             program reading it and writing it again (gmsh FILE -0 -o OUT.msh);
//   refine    1,000,000 triangles refined into 4,000,000.
// Every case runs in a child process of its own, so each peak resident size (ru_maxrss from
// wait4) belongs to that case alone; gmsh's comes from the same call.
//
// Usage: mesh_scale_bench [--dir FOLDER] [--cases build,connect,read,refine] [--keep]
// The Medit file (about 280 MB) and gmsh's output go to FOLDER (default: a new folder under
// /tmp), which is removed afterwards unless --keep is given.
#include "BrelmMesh.h"
#include "BrelmMesheditIO.h"

#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Wall time in seconds since start, read from the monotonic clock so that changes to the system
// time do not affect it.
double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Peak resident size of the calling process so far; on Linux ru_maxrss is in kilobytes, so
// dividing by 1024 gives MiB.
double ownPeakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Current (not peak) resident size: the second field of /proc/self/statm counts resident pages,
// multiplied here by the page size. Returns 0 when the file cannot be opened or its two fields
// cannot be read. Example: 25,600 pages of 4096 bytes give 100 MiB.
double residentMiB()
{
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// What a child reports back: named figures, written as "name value" lines into a pipe.
class Figures {
public:
    // Appends without replacing, so setting a name twice keeps both entries and get returns the
    // first.
    void set(const std::string& name, double value) { m_values.emplace_back(name, value); }
    // Linear search by name; -1 when the name is absent, e.g. when a child stopped before
    // reporting it.
    double get(const std::string& name) const
    {
        for (const auto& v : m_values)
            if (v.first == name)
                return v.second;
        return -1.0;
    }
    // Each entry becomes one "name value" line; to_chars without a format writes the shortest text
    // that reads back to the same double, so decode recovers the exact value. Names must hold no
    // space or newline, since decode splits on both.
    std::string encode() const
    {
        std::string text;
        for (const auto& v : m_values) {
            char buffer[64];
            const auto res = std::to_chars(buffer, buffer + sizeof(buffer), v.second);
            text += v.first + ' ' + std::string(buffer, res.ptr) + '\n';
        }
        return text;
    }
    // Parses encode's text line by line and appends each pair with set; lines without a space are
    // skipped, and a value that from_chars cannot parse stays 0.0. A last line without a newline
    // is still read, because end falls back to the text's size.
    void decode(const std::string& text)
    {
        size_t begin = 0;
        while (begin < text.size()) {
            size_t end = text.find('\n', begin);
            if (end == std::string::npos)
                end = text.size();
            const std::string line = text.substr(begin, end - begin);
            const size_t space = line.find(' ');
            if (space != std::string::npos) {
                double value = 0.0;
                std::from_chars(line.data() + space + 1, line.data() + line.size(), value);
                set(line.substr(0, space), value);
            }
            begin = end + 1;
        }
    }

private:
    std::vector<std::pair<std::string, double>> m_values;
};

// Outcome of one child: ok only when it exited normally with status 0; the times and peak come
// from the parent's wait4, the figures from what the child measured itself.
struct ChildResult {
    bool ok = false;
    double wallSeconds = 0.0;
    double cpuSeconds = 0.0; // user and system time of the whole child
    double peakMiB = 0.0;
    Figures figures;
};

// Adds seconds and microseconds separately; a microsecond sum above one million is still right
// because it is scaled by 1e-6, not carried. Example: 2 s 600000 us user plus 1 s 700000 us system
// gives 3 + 1.3 = 4.3 s.
double cpuSecondsOf(const rusage& usage)
{
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// User and system time of this process so far.
double ownCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return cpuSecondsOf(usage);
}

// Runs work in a child process; its figures come back through a pipe, its peak memory from
// wait4.
template <typename Work>
ChildResult inChild(Work work)
{
    // On a failed pipe or fork the result keeps its defaults, so ok is false and the case prints
    // "failed".
    ChildResult result;
    int fds[2];
    if (pipe(fds) != 0)
        return result;
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        return result;
    // Child side: the work runs in a copy of the parent's memory, so whatever it allocates goes
    // away with the child and never counts toward a later case.
    if (pid == 0) {
        close(fds[0]);
        Figures figures;
        const bool ok = work(figures);
        const std::string text = figures.encode();
        size_t written = 0;
        // write may take fewer bytes than asked, so it loops until all is sent; on an error it
        // stops and the parent gets partial figures.
        while (written < text.size()) {
            const ssize_t n = write(fds[1], text.data() + written, text.size() - written);
            if (n <= 0)
                break;
            written += static_cast<size_t>(n);
        }
        close(fds[1]);
        // _exit ends the child without running exit handlers or static destructors, and without
        // flushing stdio buffers inherited from the parent.
        _exit(ok ? 0 : 1);
    }
    // The parent closes its own write end, else read would never see end of file while that
    // descriptor stayed open.
    close(fds[1]);
    std::string text;
    char buffer[4096];
    ssize_t n = 0;
    // Reads until the child closes the pipe just before exiting; reading before wait4 also keeps a
    // child with more than a pipe's worth of figures from blocking on write.
    while ((n = read(fds[0], buffer, sizeof(buffer))) > 0)
        text.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    rusage usage{};
    // wait4 both reaps the child and returns its resource usage, the source of its peak and CPU
    // time; the wall time therefore spans fork, the work and the exit.
    wait4(pid, &status, 0, &usage);
    result.wallSeconds = secondsSince(start);
    result.cpuSeconds = cpuSecondsOf(usage);
    result.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    result.figures.decode(text);
    return result;
}

// Runs a program as a child with its output discarded; time and peak memory of the child.
ChildResult runProgram(const std::vector<std::string>& argv)
{
    // Like inChild but for an external program: no pipe, only the exit status and the child's
    // times and peak from wait4.
    ChildResult result;
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        return result;
    if (pid == 0) {
        // The program's output goes to /dev/null so it does not mix with the table; if /dev/null
        // cannot be opened the output passes through.
        const int devNull = open("/dev/null", O_WRONLY);
        if (devNull >= 0) {
            dup2(devNull, 1);
            dup2(devNull, 2);
        }
        // execvp takes an array of non-const char pointers ended by a null pointer; the strings
        // stay alive in argv for the call.
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        // execvp searches PATH and returns only on failure, when the child exits with 127 so ok
        // comes out false, e.g. when gmsh is not installed.
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    result.wallSeconds = secondsSince(start);
    result.cpuSeconds = cpuSecondsOf(usage);
    result.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

// The meshes ---------------------------------------------------------------------------

// A planar grid of nx x ny squares, each split into two triangles wound counter-clockwise.
const int kGridX = 500;
// The grid has 501 x 1001 = 501,501 nodes and 2 x 500 x 1000 = 1,000,000 triangles.
const int kGridY = 1000;

// Node spacing 0.01 in x and y, all in the plane z = 0.
BrelmPoint3D gridPoint(int i, int j) { return BrelmPoint3D(i * 0.01, j * 0.01, 0.0); }

// Calls visit with the 1-based node ids of each triangle, in the numbering triangleGrid and the
// plain vectors of buildCase share.
template <typename Visit>
void forEachGridTriangle(Visit visit)
{
    for (int j = 0; j < kGridY; ++j) {
        for (int i = 0; i < kGridX; ++i) {
            // a is node (i, j) in a row-major numbering with kGridX + 1 nodes per row starting at
            // 1; b is (i+1, j), c is (i+1, j+1), d is (i, j+1). Example: i = 0, j = 0 gives a = 1,
            // b = 2, c = 503, d = 502.
            const int a = j * (kGridX + 1) + i + 1;
            const int b = a + 1;
            const int c = a + kGridX + 2;
            const int d = a + kGridX + 1;
            // The two triangles share the diagonal a-c and run a, b, c and a, c, d,
            // counter-clockwise seen from +z.
            visit(a, b, c);
            visit(a, c, d);
        }
    }
}

// Nodes are added before elements, which refer to node ids; ids are set explicitly so they match
// forEachGridTriangle's numbering.
std::unique_ptr<BrelmMesh> triangleGrid()
{
    auto mesh = std::make_unique<BrelmMesh>();
    for (int j = 0; j <= kGridY; ++j) {
        for (int i = 0; i <= kGridX; ++i) {
            auto* node = new BrelmMeshNode(gridPoint(i, j));
            node->setId(j * (kGridX + 1) + i + 1);
            mesh->addNode(node);
        }
    }
    int elementId = 1;
    forEachGridTriangle([&](int a, int b, int c) {
        auto* element = new BrelmMeshElement(TRIANGLE, {a, b, c});
        element->setId(elementId++);
        mesh->addElement(element);
    });
    return mesh;
}

// A block of nx x ny x nz cubes of edge 0.01, each split into six tetrahedra around its
// main diagonal.
struct Block {
    // With these sizes the block has 101 x 101 x 100 = 1,020,100 nodes and 6 x 100 x 100 x 99 =
    // 5,940,000 tetrahedra.
    int nx = 100;
    int ny = 100;
    int nz = 99;
    // 1-based node id with i fastest, then j, then k. Example: index(1, 0, 0) = 2 and index(0, 0,
    // 1) = 101 x 101 + 1 = 10,203.
    int index(int i, int j, int k) const { return (k * (ny + 1) + j) * (nx + 1) + i + 1; }
    int nodeCount() const { return (nx + 1) * (ny + 1) * (nz + 1); }
    long long tetrahedronCount() const { return 6LL * nx * ny * nz; }

    template <typename Visit>
    void forEachTetrahedron(Visit visit) const
    {
        // Corner numbers carry x in bit 0, y in bit 1 and z in bit 2, so 0 is (i, j, k) and 7 the
        // opposite corner; the six sets are the six edge paths from corner 0 to corner 7, each
        // tetrahedron holding the main diagonal 0-7.
        static const int tets[6][4] = {{0, 1, 3, 7}, {0, 1, 7, 5}, {0, 5, 7, 4},
                                       {0, 3, 2, 7}, {0, 2, 6, 7}, {0, 6, 4, 7}};
        for (int k = 0; k < nz; ++k)
            for (int j = 0; j < ny; ++j)
                for (int i = 0; i < nx; ++i) {
                    // The cube's eight corner ids in that bit order.
                    const int corner[8] = {index(i, j, k),         index(i + 1, j, k),     index(i, j + 1, k),
                                           index(i + 1, j + 1, k), index(i, j, k + 1),     index(i + 1, j, k + 1),
                                           index(i, j + 1, k + 1), index(i + 1, j + 1, k + 1)};
                    for (const auto& t : tets)
                        visit(corner[t[0]], corner[t[1]], corner[t[2]], corner[t[3]]);
                }
    }

    // The boundary squares, each as two triangles, with the side's number as reference.
    template <typename Visit>
    void forEachBoundaryTriangle(Visit visit) const
    {
        // Each boundary square a, b, c, d becomes triangles a-b-c and a-c-d, both carrying the
        // side's reference.
        auto square = [&](int a, int b, int c, int d, int ref) {
            visit(a, b, c, ref);
            visit(a, c, d, ref);
        };
        // Sides z = 0 and z = nz get references 1 and 2, y = 0 and y = ny 3 and 4, x = 0 and x =
        // nx 5 and 6; every side's corners run so the winding's normal points out of the block.
        // The default block gives 59,600 squares, 119,200 triangles.
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                square(index(i, j, 0), index(i, j + 1, 0), index(i + 1, j + 1, 0), index(i + 1, j, 0), 1);
                square(index(i, j, nz), index(i + 1, j, nz), index(i + 1, j + 1, nz), index(i, j + 1, nz), 2);
            }
        for (int k = 0; k < nz; ++k)
            for (int i = 0; i < nx; ++i) {
                square(index(i, 0, k), index(i + 1, 0, k), index(i + 1, 0, k + 1), index(i, 0, k + 1), 3);
                square(index(i, ny, k), index(i, ny, k + 1), index(i + 1, ny, k + 1), index(i + 1, ny, k), 4);
            }
        for (int k = 0; k < nz; ++k)
            for (int j = 0; j < ny; ++j) {
                square(index(0, j, k), index(0, j, k + 1), index(0, j + 1, k + 1), index(0, j + 1, k), 5);
                square(index(nx, j, k), index(nx, j + 1, k), index(nx, j + 1, k + 1), index(nx, j, k + 1), 6);
            }
    }
};

// As triangleGrid but in 3D: all nodes first with ids from Block::index, then tetrahedra numbered
// from 1 in forEachTetrahedron's order.
std::unique_ptr<BrelmMesh> tetrahedronBlock(const Block& block)
{
    auto mesh = std::make_unique<BrelmMesh>();
    for (int k = 0; k <= block.nz; ++k)
        for (int j = 0; j <= block.ny; ++j)
            for (int i = 0; i <= block.nx; ++i) {
                auto* node = new BrelmMeshNode(i * 0.01, j * 0.01, k * 0.01);
                node->setId(block.index(i, j, k));
                mesh->addNode(node);
            }
    int elementId = 1;
    block.forEachTetrahedron([&](int a, int b, int c, int d) {
        auto* element = new BrelmMeshElement(TETRAHEDRON, {a, b, c, d});
        element->setId(elementId++);
        mesh->addElement(element);
    });
    return mesh;
}

// Writes the block as a Medit file, vertices numbered as the block numbers them.
bool writeMeditBlock(const Block& block, const std::string& path)
{
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    std::string text;
    // Writes the buffer once it passes 1 MiB, or whatever is left when forced at the end, so the
    // large file is never held in memory whole.
    auto flush = [&](bool force) {
        if (force || text.size() > (1u << 20)) {
            std::fwrite(text.data(), 1, text.size(), out);
            text.clear();
        }
    };
    // Shortest round-trip text, so a value such as 0.07 prints without trailing digits and reads
    // back exactly.
    auto number = [&](double value) {
        char buffer[32];
        const auto res = std::to_chars(buffer, buffer + sizeof(buffer), value);
        text.append(buffer, res.ptr);
    };
    auto integer = [&](long long value) {
        char buffer[32];
        const auto res = std::to_chars(buffer, buffer + sizeof(buffer), value);
        text.append(buffer, res.ptr);
    };
    // Medit keywords; each section's count must come before its entries.
    text += "MeshVersionFormatted 2\n\nDimension 3\n\nVertices\n";
    integer(block.nodeCount());
    text += '\n';
    for (int k = 0; k <= block.nz; ++k)
        for (int j = 0; j <= block.ny; ++j)
            for (int i = 0; i <= block.nx; ++i) {
                // Reference 1 marks vertices on the block's surface, 0 those inside.
                const bool onBoundary = i == 0 || j == 0 || k == 0 || i == block.nx || j == block.ny || k == block.nz;
                number(i * 0.01);
                text += ' ';
                number(j * 0.01);
                text += ' ';
                number(k * 0.01);
                text += onBoundary ? " 1\n" : " 0\n";
                flush(false);
            }
    // Each line holds four vertex ids and reference 1, in forEachTetrahedron's order, so the
    // file's element order matches tetrahedronBlock's.
    text += "\nTetrahedra\n";
    integer(block.tetrahedronCount());
    text += '\n';
    block.forEachTetrahedron([&](int a, int b, int c, int d) {
        for (int v : {a, b, c, d}) {
            integer(v);
            text += ' ';
        }
        text += "1\n";
        flush(false);
    });
    // A first pass only counts the boundary triangles, because the count has to be written before
    // them.
    long long triangles = 0;
    block.forEachBoundaryTriangle([&](int, int, int, int) { ++triangles; });
    text += "\nTriangles\n";
    integer(triangles);
    text += '\n';
    block.forEachBoundaryTriangle([&](int a, int b, int c, int ref) {
        for (int v : {a, b, c}) {
            integer(v);
            text += ' ';
        }
        integer(ref);
        text += '\n';
        flush(false);
    });
    text += "\nEnd\n";
    flush(true);
    // fclose flushes the stdio buffer as well, so a failed final write shows up in its result.
    return std::fclose(out) == 0;
}

// The cases ----------------------------------------------------------------------------

struct Row {
    // One printed line: the measure, our figure, the peer's, their ratio and the target; empty
    // strings leave columns blank.
    std::string what;
    std::string ours;
    std::string peer;
    std::string ratio;
    std::string goal;
};

// Fixed notation with the given number of decimals. Example: fixed(2.3456, 2) gives "2.35".
std::string fixed(double value, int digits)
{
    char buffer[64];
    const auto res = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, digits);
    return std::string(buffer, res.ptr);
}

// Ours over peer with an x appended; "-" when the peer figure is zero or negative, which includes
// a missing figure (-1). Example: 0.9 s against 0.3 s gives "3.00x".
std::string ratioText(double ours, double peer) { return peer > 0.0 ? fixed(ours / peer, 2) + "x" : "-"; }

void buildCase(std::vector<Row>& rows)
{
    // Each side runs in a child of its own, so each peak RSS covers only its own data.
    const ChildResult mesh = inChild([](Figures& f) {
        const auto start = Clock::now();
        std::unique_ptr<BrelmMesh> built = triangleGrid();
        f.set("seconds", secondsSince(start));
        f.set("elements", built->getElementCount());
        return built->getElementCount() == 2 * kGridX * kGridY;
    });
    const ChildResult plain = inChild([](Figures& f) {
        const auto start = Clock::now();
        // The peer holds the same points and index triples in plain vectors grown by push_back.
        std::vector<BrelmPoint3D> points;
        std::vector<std::array<int, 3>> triangles;
        for (int j = 0; j <= kGridY; ++j)
            for (int i = 0; i <= kGridX; ++i)
                points.push_back(gridPoint(i, j));
        forEachGridTriangle([&](int a, int b, int c) { triangles.push_back({a, b, c}); });
        f.set("seconds", secondsSince(start));
        // Keeps the arrays from being optimised away.
        return triangles.size() == static_cast<size_t>(2 * kGridX * kGridY) && !points.empty();
    });
    // Times measured inside the children, so fork and exit are left out, unlike wallSeconds.
    const double ours = mesh.figures.get("seconds");
    const double peer = plain.figures.get("seconds");
    rows.push_back({"build 1M triangles: time (s) vs plain vectors", mesh.ok ? fixed(ours, 3) : "failed",
                    plain.ok ? fixed(peer, 3) : "failed", ratioText(ours, peer), "<= 3x"});
    rows.push_back({"build 1M triangles: peak RSS (MiB)", fixed(mesh.peakMiB, 0), fixed(plain.peakMiB, 0),
                    ratioText(mesh.peakMiB, plain.peakMiB), ""});
}

void connectivityCase(std::vector<Row>& rows, const Block& block)
{
    const ChildResult r = inChild([&block](Figures& f) {
        auto start = Clock::now();
        std::unique_ptr<BrelmMesh> mesh = tetrahedronBlock(block);
        f.set("build", secondsSince(start));
        // Current resident size before and after buildConnectivity shows what connectivity adds;
        // the peak from wait4 also covers building the mesh.
        f.set("rssBuilt", residentMiB());
        start = Clock::now();
        mesh->buildConnectivity();
        f.set("seconds", secondsSince(start));
        f.set("rssAfter", residentMiB());
        // One query, so the work cannot be skipped.
        f.set("neighbours", static_cast<double>(mesh->getElementNeighbors(1).size()));
        return mesh->getElementCount() == block.tetrahedronCount();
    });
    // Example label: "buildConnectivity, 5940000 tetrahedra".
    const std::string label = "buildConnectivity, " + std::to_string(block.tetrahedronCount()) + " tetrahedra";
    rows.push_back({label + ": time (s)", r.ok ? fixed(r.figures.get("seconds"), 2) : "failed", "", "", ""});
    rows.push_back({label + ": RSS before -> after (MiB)",
                    fixed(r.figures.get("rssBuilt"), 0) + " -> " + fixed(r.figures.get("rssAfter"), 0), "", "", ""});
    rows.push_back({label + ": peak RSS, building included (MiB)", fixed(r.peakMiB, 0), "", "", ""});
    rows.push_back({"  (building the mesh itself took, s)", fixed(r.figures.get("build"), 2), "", "", ""});
}

void readCase(std::vector<Row>& rows, const Block& block, const std::string& folder)
{
    const std::string path = folder + "/block.mesh";
    const std::string gmshOut = folder + "/block.msh";
    // Writing the file is timed in the parent and reported only as context.
    const auto start = Clock::now();
    if (!writeMeditBlock(block, path)) {
        rows.push_back({"read: cannot write " + path, "", "", "", ""});
        return;
    }
    const double writeSeconds = secondsSince(start);
    const ChildResult ours = inChild([&path](Figures& f) {
        BrelmMesh mesh;
        BrelmMesheditIOReport report;
        const auto begin = Clock::now();
        // Processor time of the child itself, read before and after, so forking is excluded.
        const double cpuBegin = ownCpuSeconds();
        const bool ok = BrelmMesheditIO::readMesh(path, mesh, &report);
        f.set("seconds", secondsSince(begin));
        f.set("cpu", ownCpuSeconds() - cpuBegin);
        f.set("elements", mesh.getElementCount());
        // The read itself ends here: the edges are built on their first use, timed apart,
        // and the peak of the read is taken before it.
        f.set("peakRead", ownPeakMiB());
        // getEdgeCount is the first edge query and builds the edges, so its time is kept apart
        // from the read.
        const auto edgesBegin = Clock::now();
        const double edgesCpuBegin = ownCpuSeconds();
        f.set("edges", mesh.getEdgeCount());
        f.set("edgeSeconds", secondsSince(edgesBegin));
        f.set("edgeCpu", ownCpuSeconds() - edgesCpuBegin);
        return ok;
    });
    // gmsh reads the Medit file and writes it back as .msh; its wall time from runProgram includes
    // starting the program and writing, and its CPU time and peak come from wait4.
    const ChildResult gmsh = runProgram({"gmsh", path, "-0", "-o", gmshOut});
    const double oursSeconds = ours.figures.get("seconds");
    rows.push_back({"read Medit file: time (s), ours vs gmsh read+write",
                    ours.ok ? fixed(oursSeconds, 2) : "failed", gmsh.ok ? fixed(gmsh.wallSeconds, 2) : "failed",
                    ratioText(oursSeconds, gmsh.wallSeconds), "< 1x"});
    // On a loaded machine the processor time tells more than the wall time.
    const double oursCpu = ours.figures.get("cpu");
    rows.push_back({"read Medit file: CPU time, user + system (s)", ours.ok ? fixed(oursCpu, 2) : "failed",
                    gmsh.ok ? fixed(gmsh.cpuSeconds, 2) : "failed", ratioText(oursCpu, gmsh.cpuSeconds), "< 1x"});
    // peakRead was taken before the edges were built; ours.peakMiB from wait4 includes them and is
    // reported two rows below.
    const double oursPeak = ours.figures.get("peakRead");
    rows.push_back({"read Medit file: peak RSS (MiB)", fixed(oursPeak, 0), fixed(gmsh.peakMiB, 0),
                    ratioText(oursPeak, gmsh.peakMiB), "<= 1.5x"});
    rows.push_back({"  then the first edge query: time, CPU (s)",
                    fixed(ours.figures.get("edgeSeconds"), 2) + ", " + fixed(ours.figures.get("edgeCpu"), 2), "", "",
                    ""});
    rows.push_back({"  then the first edge query: peak RSS, edges built (MiB)", fixed(ours.peakMiB, 0), "", "", ""});
    rows.push_back({"  (file of " + fixed(static_cast<double>(block.nodeCount()), 0) + " vertices, " +
                        std::to_string(block.tetrahedronCount()) + " tetrahedra; edges built " +
                        fixed(ours.figures.get("edges"), 0) + "; written in " + fixed(writeSeconds, 1) + " s)",
                    "", "", "", ""});
}

void refineCase(std::vector<Row>& rows)
{
    // The child succeeds only if refineElements reports success and the count reaches 4 x
    // 1,000,000.
    const ChildResult r = inChild([](Figures& f) {
        std::unique_ptr<BrelmMesh> mesh = triangleGrid();
        std::vector<int> ids;
        ids.reserve(mesh->getElements().size());
        for (const BrelmMeshElement* e : mesh->getElements())
            ids.push_back(e->getId());
        // The ids are gathered before the clock starts, so only refineElements is timed.
        const auto start = Clock::now();
        const bool ok = mesh->refineElements(ids);
        f.set("seconds", secondsSince(start));
        f.set("elements", mesh->getElementCount());
        // Refinement ends by marking the new edges due; the first query builds them.
        f.set("peakRefine", ownPeakMiB());
        const auto edgesBegin = Clock::now();
        f.set("edges", mesh->getEdgeCount());
        f.set("edgeSeconds", secondsSince(edgesBegin));
        return ok && mesh->getElementCount() == 4 * 2 * kGridX * kGridY;
    });
    rows.push_back({"refine 1M -> 4M triangles: time (s)", r.ok ? fixed(r.figures.get("seconds"), 2) : "failed", "",
                    "", ">= 5x faster than before"});
    rows.push_back({"refine 1M -> 4M triangles: peak RSS (MiB)", fixed(r.figures.get("peakRefine"), 0), "", "",
                    "<= 1536"});
    rows.push_back({"  then the first edge query: time (s); peak RSS, edges built (MiB)",
                    fixed(r.figures.get("edgeSeconds"), 2) + "; " + fixed(r.peakMiB, 0), "", "", ""});
}

// True for every case when cases is empty; otherwise commas are added at both ends so only a whole
// name matches. Example: "read,refine" becomes ",read,refine,", which contains ",refine," but not
// ",ref,".
bool wanted(const std::string& cases, const char* name)
{
    return cases.empty() || ("," + cases + ",").find(std::string(",") + name + ",") != std::string::npos;
}

} // namespace

int main(int argc, char** argv)
{
    std::string folder;
    std::string cases;
    bool keep = false;
    // An option lacking its value, such as a trailing --dir, falls through to the usage message.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--dir" && i + 1 < argc)
            folder = argv[++i];
        else if (arg == "--cases" && i + 1 < argc)
            cases = argv[++i];
        else if (arg == "--keep")
            keep = true;
        else {
            std::fprintf(stderr, "usage: %s [--dir FOLDER] [--cases build,connect,read,refine] [--keep]\n", argv[0]);
            return 2;
        }
    }
    bool madeFolder = false;
    if (folder.empty()) {
        // mkdtemp replaces the six X characters in place and creates the folder, so the pattern
        // must be a writable array.
        char pattern[] = "/tmp/mesh_scale_bench.XXXXXX";
        if (!mkdtemp(pattern)) {
            std::perror("mkdtemp");
            return 1;
        }
        folder = pattern;
        madeFolder = true;
    }

    // The one-minute load average before and after the cases shows whether other work may have
    // skewed the times; -1 when it cannot be read.
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) < 0)
        load[0] = -1;
    std::printf("load average at start: %.2f (%ld processors)\n", load[0], sysconf(_SC_NPROCESSORS_ONLN));
    std::fflush(stdout);

    // One default block serves both the connect and read cases.
    const Block block;
    std::vector<Row> rows;
    // Cases run in this fixed order whatever order --cases lists them in.
    if (wanted(cases, "build"))
        buildCase(rows);
    if (wanted(cases, "connect"))
        connectivityCase(rows, block);
    if (wanted(cases, "read"))
        readCase(rows, block, folder);
    if (wanted(cases, "refine"))
        refineCase(rows);

    if (getloadavg(load, 3) < 0)
        load[0] = -1;
    std::printf("%-62s %14s %10s %8s  %s\n", "case", "ours", "peer", "ratio", "goal");
    for (const Row& row : rows)
        std::printf("%-62s %14s %10s %8s  %s\n", row.what.c_str(), row.ours.c_str(), row.peer.c_str(),
                    row.ratio.c_str(), row.goal.c_str());
    std::printf("load average at end: %.2f\n", load[0]);

    // Removes the two files by their known names; rmdir runs only for a folder mkdtemp made and
    // removes it only when empty.
    if (!keep) {
        std::remove((folder + "/block.mesh").c_str());
        std::remove((folder + "/block.msh").c_str());
        if (madeFolder)
            rmdir(folder.c_str());
    }
    // Returns 0 even when a case failed; failures show as "failed" in the table.
    return 0;
}
