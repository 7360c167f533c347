// Stage dumps of the planar remesher.

#include "RemeshStageDump.h"

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <locale>
#include <sstream>
#include <string>
#include <unistd.h>

namespace brelm {

namespace {

// Writes remesher stages as ASCII PLY files when the BRELM_SURF_STAGE_DUMP_DIR environment
// variable names a folder. It also gathers the triangles to write from a Delaunay result.
// collectStageTriangles stores node ids one-based and dumpSurfaceStage shifts them back to
// zero-based PLY indices, so the two go as a pair. A process-wide atomic counter numbers the
// files, so concurrent calls never write to the same name.
std::atomic<std::int32_t> g_stageDumpCounter{0};

// Loops because write may store fewer bytes than asked; a zero or failed write stops the loop and
// leaves whatever was written so far.
void writeAll(int fd, const std::string& text)
{
    const char* data = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written <= 0)
            return;
        data += written;
        left -= static_cast<size_t>(written);
    }
}

} // namespace

void dumpSurfaceStage(const char* stage, const std::vector<BrelmPoint3D>& points, const StageTriangles& triangles)
{
    // Empty point or triangle lists write nothing and do not advance the counter.
    if (!stage || points.empty() || triangles.empty())
        return;
    const char* folder = std::getenv("BRELM_SURF_STAGE_DUMP_DIR");
    if (!folder || !*folder)
        return;
    // Pre-increment makes the first file number 1, so a stage "split" gives names like
    // "split_1.ply".
    const std::int32_t sequence = ++g_stageDumpCounter;
    const std::string path = std::string(folder) + "/" + stage + "_" + std::to_string(sequence) + ".ply";

    std::ostringstream out;
    // The classic locale keeps '.' as the decimal separator and adds no digit grouping whatever
    // the global locale is, which ASCII PLY needs.
    out.imbue(std::locale::classic());
    out << "ply\nformat ascii 1.0\ncomment surface stage dump\nelement vertex " << points.size()
        << "\nproperty double x\nproperty double y\nproperty double z\nelement face " << triangles.size()
        << "\nproperty list uchar int vertex_indices\nend_header\n";
    for (const BrelmPoint3D& p : points)
        out << p.getX() << ' ' << p.getY() << ' ' << p.getZ() << '\n';
    for (const auto& t : triangles)
        out << "3 " << (t[0] - 1) << ' ' << (t[1] - 1) << ' ' << (t[2] - 1) << '\n';

    // The folder comes from the environment: never follow a link planted at the file's name,
    // never create the folder, and keep the dump private to the user.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    writeAll(fd, out.str());
    ::close(fd);
}

// Drops invalid triangles and, when a mask is given, any index beyond the mask or marked false; a
// null mask keeps every valid triangle.
StageTriangles collectStageTriangles(const BrelmDelaunayResult& result, const std::vector<bool>* keepMask)
{
    StageTriangles triangles;
    for (size_t i = 0; i < result.triangles.size(); ++i) {
        const BrelmTriangle& t = result.triangles[i];
        if (!t.isValid)
            continue;
        if (keepMask && (i >= keepMask->size() || !(*keepMask)[i]))
            continue;
        triangles.push_back({t.vertices[0] + 1, t.vertices[1] + 1, t.vertices[2] + 1});
    }
    return triangles;
}

} // namespace brelm
