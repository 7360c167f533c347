// Mesh files of the session interface: Medit ".mesh" through the engine's Medit reader and
// writer, a subset of ASCII PLY read and written here, and the debug dump.

#include "ZelmeshInternal.h"

#include "BrelmMesheditIO.h"

#include <array>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <locale>
#include <memory>
#include <sstream>
#include <unistd.h>

namespace brelm {
namespace {

// Text after the last dot, lowercased, so "a.PLY" gives "ply". No dot gives an empty string, and a
// dot only in a folder name gives text containing a slash, which matches no format.
std::string extensionOf(const std::string& path)
{
    const auto dot = path.rfind('.');
    if (dot == std::string::npos)
        return std::string();
    return toLowerCopy(path.c_str() + dot + 1);
}

// std::to_chars does not depend on the locale, so the decimal point is always '.'. With precision
// 17 a double is written in a form that reads back to the same value.
void appendNumber(std::string& out, double value, int precision)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision);
    out.append(buffer, result.ptr);
}

template <typename Int>
void appendInteger(std::string& out, Int value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// Drops a trailing carriage return so files with CRLF line ends compare equal to "end_header".
bool readLine(std::istream& in, std::string& line)
{
    if (!std::getline(in, line))
        return false;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

bool startsWith(const std::string& text, const char* prefix)
{
    // rfind starting at position 0 can only match at the start, so this is a prefix test.
    return text.rfind(prefix, 0) == 0;
}

// The classic locale keeps '.' as the decimal point whatever the global locale is.
std::istringstream classicStream(const std::string& line)
{
    std::istringstream stream(line);
    stream.imbue(std::locale::classic());
    return stream;
}

// The third word of an "element <name> <count>" line.
bool elementCount(const std::string& line, int32_t& count)
{
    auto stream = classicStream(line);
    std::string element, name;
    long long value = 0;
    // Negative counts pass here; readPly rejects them after the header.
    if (!(stream >> element >> name >> value) || value < INT32_MIN || value > INT32_MAX)
        return false;
    count = static_cast<int32_t>(value);
    return true;
}

// An unreadable token gives 0.0 and is skipped, so the next coordinate reads the next word; a line
// that ends early also gives 0.0.
double readCoordinate(std::istringstream& stream)
{
    double value = 0.0;
    if (!(stream >> value)) {
        stream.clear();
        std::string skipped;
        stream >> skipped;
        return 0.0;
    }
    return value;
}

// Reads only counts from the header. Property and format lines are not checked, so each vertex
// line must begin with x y z and each face line with a count and indices. Only the first three
// corners of a larger face are used, and a face line whose count is below 3 is skipped but still
// uses up one of the declared faces. End of file before end_header or before all declared lines
// fails.
zelmesh_status_t readPly(zelmesh_context_t* context, const std::string& path, zelmesh_mesh_t** out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return kInternalFailure;
    std::string line;
    if (!readLine(in, line))
        return kInternalFailure;
    int32_t vertexCount = 0;
    int32_t faceCount = 0;
    // The first line ("ply") is a header line like the others.
    bool first = true;
    for (;;) {
        if (!first && !readLine(in, line))
            return kInternalFailure;
        first = false;
        if (line == "end_header")
            break;
        if (startsWith(line, "element vertex")) {
            if (!elementCount(line, vertexCount))
                return kInternalFailure;
        } else if (startsWith(line, "element face")) {
            if (!elementCount(line, faceCount))
                return kInternalFailure;
        }
    }
    if (vertexCount < 0 || faceCount < 0)
        return kInternalFailure;

    // The handle is owned here until success, so every early return frees the partly built mesh.
    std::unique_ptr<zelmesh_mesh_t> mesh(newMeshHandle(context));
    // Engine ids by line, grown with the lines actually present: a declared count alone
    // never sizes an allocation.
    std::vector<int32_t> engineIds;
    for (int32_t i = 0; i < vertexCount; ++i) {
        if (!readLine(in, line))
            return kInternalFailure;
        auto stream = classicStream(line);
        const double x = readCoordinate(stream);
        const double y = readCoordinate(stream);
        const double z = readCoordinate(stream);
        int32_t id = 0;
        const zelmesh_status_t status = zelmesh_mesh_add_vertex(mesh.get(), x, y, z, 0, &id);
        if (status != kOk)
            return status;
        // Position in the file maps to the engine id that adding the vertex returned; face indices
        // are read through this table.
        engineIds.push_back(id);
    }
    for (int32_t i = 0; i < faceCount; ++i) {
        if (!readLine(in, line))
            return kInternalFailure;
        auto stream = classicStream(line);
        long long n = 0;
        if (!(stream >> n) || n < 3)
            continue;
        long long position[3] = {-1, -1, -1};
        stream >> position[0] >> position[1] >> position[2];
        int32_t corners[3];
        for (int k = 0; k < 3; ++k) {
            // Every declared vertex line has been read by now, so any index in [0, vertexCount)
            // has an entry in engineIds.
            if (position[k] < 0 || position[k] >= vertexCount)
                return kInternalFailure;
            corners[k] = engineIds[static_cast<size_t>(position[k])];
        }
        const zelmesh_status_t status = zelmesh_mesh_add_triangle(mesh.get(), corners, 0, nullptr);
        if (status != kOk)
            return status;
    }
    *out = mesh.release();
    return kOk;
}

zelmesh_status_t readMedit(zelmesh_context_t* context, const std::string& path, zelmesh_mesh_t** out)
{
    std::unique_ptr<zelmesh_mesh_t> mesh(newMeshHandle(context));
    BrelmMesheditIOReport report;
    // The version starts at 1 and, after reading, is stored on the handle, where writing in Medit
    // format reuses it.
    report.meshVersion = 1;
    if (!BrelmMesheditIO::readMesh(path, *mesh->mesh, &report))
        return kInternalFailure;
    mesh->fileVersion = report.meshVersion;
    mesh->tablesStale = true;
    *out = mesh.release();
    return kOk;
}

// Writes only triangles. Vertex indices are positions among the non-null nodes, so null slots are
// compacted out. An id with no node, or a triangle with fewer than three ids, writes index 0. The
// whole file is built in memory and written in one go.
zelmesh_status_t writePly(const BrelmMesh& mesh, const std::string& path)
{
    std::unordered_map<int, int> positionOfId;
    std::vector<const BrelmMeshNode*> nodes;
    for (const BrelmMeshNode* node : mesh.getNodes())
        if (node) {
            positionOfId.emplace(node->getId(), static_cast<int>(nodes.size()));
            nodes.push_back(node);
        }
    std::vector<const BrelmMeshElement*> triangles;
    for (const BrelmMeshElement* element : mesh.getElements())
        if (element && element->getType() == TRIANGLE)
            triangles.push_back(element);

    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
        return kInternalFailure;
    std::string text = "ply\nformat ascii 1.0\ncomment Brelm MeshEngine export\nelement vertex ";
    appendInteger(text, nodes.size());
    text += "\nproperty double x\nproperty double y\nproperty double z\nelement face ";
    appendInteger(text, triangles.size());
    text += "\nproperty list uchar int vertex_indices\nend_header\n";
    for (const BrelmMeshNode* node : nodes) {
        const BrelmPoint3D p = node->getPosition();
        appendNumber(text, p.getX(), 17);
        text += ' ';
        appendNumber(text, p.getY(), 17);
        text += ' ';
        appendNumber(text, p.getZ(), 17);
        text += '\n';
    }
    for (const BrelmMeshElement* triangle : triangles) {
        text += "3";
        const auto& ids = triangle->getNodeIds();
        for (int k = 0; k < 3; ++k) {
            int position = 0;
            if (ids.size() >= 3) {
                const auto found = positionOfId.find(ids[static_cast<size_t>(k)]);
                position = found == positionOfId.end() ? 0 : found->second;
            }
            text += ' ';
            appendInteger(text, position);
        }
        text += '\n';
    }
    file << text;
    file.flush();
    return file.good() ? kOk : kInternalFailure;
}

// Shared by every thread, so concurrent dumps get distinct file names.
std::atomic<long long> g_dumpSequence{0};

} // namespace

// Runs only when BRELM_MESH_DUMP_DIR is set and non-empty; the name is folder, label and a running
// number: folder "/tmp/d", label "surface" and the third dump give "/tmp/d/surface_3.ply". Unlike
// writePly, every node slot is written, with a null slot as "0 0 0", so face indices are slot
// positions. Any failure is swallowed.
void dumpMeshToPly(const zelmesh_mesh_t* mesh, const std::string& label)
{
    if (!mesh || !mesh->mesh)
        return;
    const char* folder = std::getenv("BRELM_MESH_DUMP_DIR");
    if (!folder || !*folder)
        return;
    voidBarrier([&] {
        const long long sequence = ++g_dumpSequence;
        std::string path = folder;
        path += '/';
        path += label;
        path += '_';
        appendInteger(path, sequence);
        path += ".ply";

        const BrelmMesh& engine = *mesh->mesh;
        const auto& nodes = engine.getNodes();
        std::unordered_map<int, int> slotOfId;
        for (size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i])
                slotOfId.emplace(nodes[i]->getId(), static_cast<int>(i));
        const auto slot = [&](int id) {
            const auto found = slotOfId.find(id);
            return found == slotOfId.end() ? 0 : found->second;
        };
        std::vector<std::array<int, 3>> faces;
        for (const BrelmMeshElement* element : engine.getElements()) {
            if (!element)
                continue;
            const auto& ids = element->getNodeIds();
            if (element->getType() == TRIANGLE && ids.size() == 3) {
                faces.push_back({slot(ids[0]), slot(ids[1]), slot(ids[2])});
            } else if (element->getType() == TETRAHEDRON && ids.size() == 4) {
                // The four triangular faces of a tetrahedron given as local corner indices, so
                // tetrahedra show up as closed shells.
                static constexpr int local[4][3] = {{0, 1, 2}, {0, 1, 3}, {1, 2, 3}, {0, 2, 3}};
                for (const auto& f : local)
                    faces.push_back({slot(ids[static_cast<size_t>(f[0])]), slot(ids[static_cast<size_t>(f[1])]),
                                     slot(ids[static_cast<size_t>(f[2])])});
            }
        }

        std::string text = "ply\nformat ascii 1.0\ncomment Brelm_MeshEngine dump: ";
        text += label;
        text += " seq=";
        appendInteger(text, sequence);
        text += "\ncomment vertices=";
        appendInteger(text, nodes.size());
        text += " elements=";
        appendInteger(text, engine.getElements().size());
        text += "\nelement vertex ";
        appendInteger(text, nodes.size());
        text += "\nproperty double x\nproperty double y\nproperty double z\nelement face ";
        appendInteger(text, faces.size());
        text += "\nproperty list uchar int vertex_indices\nend_header\n";
        for (const BrelmMeshNode* node : nodes) {
            if (!node) {
                text += "0 0 0\n";
                continue;
            }
            const BrelmPoint3D p = node->getPosition();
            appendNumber(text, p.getX(), 6);
            text += ' ';
            appendNumber(text, p.getY(), 6);
            text += ' ';
            appendNumber(text, p.getZ(), 6);
            text += '\n';
        }
        for (const auto& face : faces) {
            text += '3';
            for (int index : face) {
                text += ' ';
                appendInteger(text, index);
            }
            text += '\n';
        }

        // The folder comes from the environment: never follow a link planted at the file's
        // name, never create the folder, and keep the dump private to the user.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        const char* data = text.data();
        size_t left = text.size();
        // write may store fewer bytes than asked, so the loop continues from where it stopped; an
        // error or a zero-byte write ends it and leaves a shorter file.
        while (left > 0) {
            const ssize_t written = ::write(fd, data, left);
            if (written <= 0)
                break;
            data += written;
            left -= static_cast<size_t>(written);
        }
        ::close(fd);
    });
}

} // namespace brelm

using namespace brelm;

// The format is chosen by extension only, case-insensitively; any other extension fails with
// kInternalFailure.
extern "C" zelmesh_status_t zelmesh_mesh_new_read_mesh(zelmesh_context_t* context, const char* path,
                                                       zelmesh_mesh_t** mesh) noexcept
{
    if (!context || !path || !mesh)
        return kBadCall;
    return barrier([&] {
        const std::string extension = extensionOf(path);
        if (extension == "mesh")
            return readMedit(context, path, mesh);
        if (extension == "ply")
            return readPly(context, path, mesh);
        return kInternalFailure;
    });
}

// Any failure gives null, and the status is lost.
extern "C" zelmesh_mesh_t* zelmesh_mesh_new_read_mesh_legacy(zelmesh_context_t* context, const char* path) noexcept
{
    zelmesh_mesh_t* mesh = nullptr;
    return zelmesh_mesh_new_read_mesh(context, path, &mesh) == kOk ? mesh : nullptr;
}

extern "C" zelmesh_status_t zelmesh_mesh_write_mesh(zelmesh_mesh_t* mesh, const char* path) noexcept
{
    if (!mesh || !mesh->mesh || !path)
        return kBadCall;
    return barrier([&] {
        const std::string extension = extensionOf(path);
        if (extension == "mesh") {
            BrelmMesheditIOOptions options;
            // A handle that never got a version from a file is written as version 1.
            options.meshVersion = mesh->fileVersion > 0 ? mesh->fileVersion : 1;
            options.writeBoundaryEdges = true;
            options.writeRequired = true;
            return BrelmMesheditIO::writeMesh(path, *mesh->mesh, options, nullptr) ? kOk : kInternalFailure;
        }
        if (extension == "ply")
            return writePly(*mesh->mesh, path);
        return kInternalFailure;
    });
}

// Alias of zelmesh_mesh_write_mesh.
extern "C" zelmesh_status_t mesh_write_mesh(zelmesh_mesh_t* mesh, const char* path) noexcept
{
    return zelmesh_mesh_write_mesh(mesh, path);
}
