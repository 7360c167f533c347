// The MSH 2 ASCII reader of the gmsh runner. Kept apart from the runner so that it builds
// with the standard library alone (the fuzz target compiles it on its own).

#include "GmshRunner.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Node ids an element of an MSH type names; -1 for a type outside the table.
int NodesOfType(int type)
{
    switch (type) {
    case 1:
        return 2; // line
    case 2:
        return 3; // triangle
    case 3:
        return 4; // quadrangle
    case 4:
        return 4; // tetrahedron
    case 5:
        return 8; // hexahedron
    case 6:
        return 6; // prism
    case 7:
        return 5; // pyramid
    case 15:
        return 1; // point
    default:
        return -1;
    }
}

bool IsKept(int type)
{
    return type >= 2 && type <= 7;
}

bool Fail(std::string* error, const std::string& reason)
{
    if (error)
        *error = reason;
    return false;
}

// The count that opens a section, read from the rest of the file. The shortest record of
// either section ("1 0 0 0" for a node, "1 15 0 1" for an element) takes four numbers and
// their separators, at least 8 bytes with its line end, so a larger count than the file can
// hold is damage (and is never reserved).
bool ReadCount(std::istream& in, std::uintmax_t fileSize, long long& count)
{
    if (!(in >> count)) {
        in.clear();
        return false;
    }
    in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    return count >= 0 && static_cast<std::uintmax_t>(count) <= (fileSize + 1) / 8;
}

bool IsBlank(const std::string& line)
{
    return line.find_first_not_of(" \t\r") == std::string::npos;
}

bool IsSectionMarker(const std::string& line)
{
    const std::size_t first = line.find_first_not_of(" \t\r");
    return first != std::string::npos && line[first] == '$';
}

// After a failed record read: whether what stopped it is a section marker ("$EndNodes", or
// the next section's head), which means the section held fewer records than its count.
bool SectionEndsHere(std::istream& in)
{
    in.clear();
    in >> std::ws;
    return in.peek() == '$';
}

} // namespace

bool OvraGmshRunner::readMsh2(const std::string& path, std::vector<OvraGmshNode>& nodes,
                              std::vector<OvraGmshElement>& elements, std::string* error)
{
    std::ifstream in(path);
    if (!in)
        return Fail(error, "Cannot open .msh file: " + path);
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    in.seekg(0, std::ios::beg);
    const std::uintmax_t fileSize = end > 0 ? static_cast<std::uintmax_t>(end) : 0;

    std::string line;
    while (std::getline(in, line)) {
        if (line.size() >= 6 && line.find("$Nodes") != std::string::npos) {
            long long count = 0;
            if (!ReadCount(in, fileSize, count))
                return Fail(error, "Invalid node count in .msh file");
            nodes.reserve(nodes.size() + static_cast<std::size_t>(count));
            for (long long i = 0; i < count; ++i) {
                OvraGmshNode node;
                if (!(in >> node.id >> node.x >> node.y >> node.z)) {
                    if (in.eof() || SectionEndsHere(in))
                        return Fail(error, "Unexpected end of .msh file");
                    return Fail(error, "Invalid node record in .msh file");
                }
                nodes.push_back(node);
            }
            continue;
        }
        if (line.size() >= 9 && line.find("$Elements") != std::string::npos) {
            long long count = 0;
            if (!ReadCount(in, fileSize, count))
                return Fail(error, "Invalid element count in .msh file");
            elements.reserve(elements.size() + static_cast<std::size_t>(count));
            long long read = 0;
            while (read < count) {
                std::string record;
                if (!std::getline(in, record))
                    return Fail(error, "Unexpected end of .msh file");
                if (IsBlank(record))
                    continue;
                // A section marker before the count is reached: the section ended early.
                if (IsSectionMarker(record))
                    return Fail(error, "Unexpected end of .msh file");
                ++read;
                std::istringstream fields(record);
                long long id = 0;
                int type = 0;
                int tagCount = 0;
                if (!(fields >> id >> type >> tagCount) || tagCount < 0)
                    return Fail(error, "Invalid element record in .msh file");
                const int nodeCount = NodesOfType(type);
                // A type outside the table has a node count this reader does not know: the
                // whole line goes.
                if (nodeCount < 0)
                    continue;
                for (int t = 0; t < tagCount; ++t) {
                    long long tag = 0;
                    if (!(fields >> tag))
                        return Fail(error, "Invalid element record in .msh file");
                }
                OvraGmshElement element;
                element.type = type;
                element.nodeIds.resize(static_cast<std::size_t>(nodeCount));
                for (int n = 0; n < nodeCount; ++n) {
                    if (!(fields >> element.nodeIds[static_cast<std::size_t>(n)]))
                        return Fail(error, "Invalid element record in .msh file");
                }
                if (IsKept(type))
                    elements.push_back(std::move(element));
            }
            continue;
        }
    }

    if (nodes.empty())
        return Fail(error, "No nodes found in .msh file");
    if (elements.empty())
        return Fail(error, "No mesh elements found in .msh file");
    return true;
}
