// File-format conversion entry point of BrelmMeshUtils and the STL/OBJ converters. The
// converters carry the triangles over; numbers are read and written without regard to
// the process locale.
#include "BrelmMeshUtils.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <locale>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

using Vertex = std::array<double, 3>;
using Triangle = std::array<Vertex, 3>;

// std::to_chars with no format writes the shortest text that reads back to the same double,
// regardless of locale. For example, 0.1 becomes "0.1".
std::string numberText(double value)
{
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

// std::from_chars rejects a leading '+', so one is skipped first. The whole token must be
// consumed, so "1.5x" fails.
bool parseNumber(const std::string& token, double& value)
{
    const char* begin = token.c_str();
    const char* end = begin + token.size();
    if (begin != end && *begin == '+')
        ++begin;
    const auto result = std::from_chars(begin, end, value);
    return result.ec == std::errc() && result.ptr == end;
}

// Binary mode keeps binary STL bytes unchanged. Failure means only that the file could not be
// opened or a read error occurred.
bool readWholeFile(const std::string& path, std::string& content)
{
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
        return false;
    content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

void report(const std::string& text)
{
    std::cout << text << std::endl;
}

// --- STL -------------------------------------------------------------------------------

bool parseBinaryStl(const std::string& data, std::vector<Triangle>& triangles)
{
    // Binary STL layout: an 80-byte header, a 4-byte triangle count at offset 80, then 50 bytes
    // per triangle. The file size must match exactly; a count of 2 needs 84 + 100 = 184 bytes.
    if (data.size() < 84)
        return false;
    std::uint32_t count = 0;
    std::memcpy(&count, data.data() + 80, 4);
    // The 64-bit multiply stops a large count from wrapping the expected size.
    if (data.size() != 84 + 50ULL * count)
        return false;
    triangles.reserve(count);
    const char* record = data.data() + 84;
    for (std::uint32_t t = 0; t < count; ++t, record += 50) {
        Triangle tri{};
        for (int v = 0; v < 3; ++v) {
            for (int c = 0; c < 3; ++c) {
                float f = 0.0f;
                // Offset 12 skips the stored facet normal. Each vertex is three 4-byte floats
                // widened to double.
                std::memcpy(&f, record + 12 + 12 * v + 4 * c, 4);
                tri[static_cast<size_t>(v)][static_cast<size_t>(c)] = f;
            }
        }
        triangles.push_back(tri);
    }
    return true;
}

// Facets of an ASCII STL; a facet loop of more than three vertices is split as a fan.
bool parseAsciiStl(const std::string& data, std::vector<Triangle>& triangles)
{
    // Only "outer", "vertex" and "endloop" act. Other tokens, including facet normal values, are
    // skipped. A four-vertex loop yields (0,1,2) and (0,2,3).
    std::istringstream in(data);
    std::string token;
    if (!(in >> token) || token != "solid")
        return false;
    std::vector<Vertex> loop;
    bool inLoop = false;
    while (in >> token) {
        if (token == "outer") {
            loop.clear();
            inLoop = true;
        } else if (token == "vertex") {
            Vertex v{};
            for (double& c : v) {
                std::string number;
                if (!(in >> number) || !parseNumber(number, c))
                    return false;
            }
            // A vertex outside an outer loop makes the whole file fail.
            if (!inLoop)
                return false;
            loop.push_back(v);
        } else if (token == "endloop") {
            if (loop.size() < 3)
                return false;
            for (size_t i = 1; i + 1 < loop.size(); ++i)
                triangles.push_back(Triangle{loop[0], loop[i], loop[i + 1]});
            inLoop = false;
        }
    }
    // Input that ends inside an open loop fails.
    return !inLoop;
}

bool readStl(const std::string& path, std::vector<Triangle>& triangles)
{
    std::string data;
    if (!readWholeFile(path, data))
        return false;
    // A binary file may start with "solid" too; its exact size decides first.
    if (parseBinaryStl(data, triangles))
        return true;
    triangles.clear();
    return parseAsciiStl(data, triangles);
}

// --- OBJ -------------------------------------------------------------------------------

// Resolves one face corner ("7", "7/2", "7//3", "-1/...") to a 0-based vertex index.
bool objCorner(const std::string& token, size_t vertexCount, size_t& index)
{
    // Only the text before the first '/' counts. Zero is invalid. Negative values count back from
    // the vertices read so far: with five vertices, "-1" gives 4 and "3" gives 2.
    const std::string number = token.substr(0, token.find('/'));
    long long value = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec != std::errc() || result.ptr != number.data() + number.size() || value == 0)
        return false;
    const long long resolved = value > 0 ? value - 1 : static_cast<long long>(vertexCount) + value;
    if (resolved < 0 || resolved >= static_cast<long long>(vertexCount))
        return false;
    index = static_cast<size_t>(resolved);
    return true;
}

bool readObj(const std::string& path, std::vector<Triangle>& triangles, std::string& problem)
{
    std::ifstream in(path);
    if (!in.is_open()) {
        problem = "cannot open";
        return false;
    }
    std::vector<Vertex> vertices;
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        std::istringstream fields(line);
        std::string keyword;
        if (!(fields >> keyword))
            continue;
        // Only "v" and "f" lines are used. Other keywords, such as normals, texture coordinates
        // and groups, are skipped.
        if (keyword == "v") {
            Vertex v{};
            for (double& c : v) {
                std::string number;
                if (!(fields >> number) || !parseNumber(number, c)) {
                    problem = "bad vertex on line " + std::to_string(lineNumber);
                    return false;
                }
            }
            vertices.push_back(v);
        } else if (keyword == "f") {
            std::vector<size_t> corners;
            std::string corner;
            while (fields >> corner) {
                size_t index = 0;
                if (!objCorner(corner, vertices.size(), index)) {
                    problem = "bad face corner on line " + std::to_string(lineNumber);
                    return false;
                }
                corners.push_back(index);
            }
            if (corners.size() < 3) {
                problem = "face with fewer than three corners on line " + std::to_string(lineNumber);
                return false;
            }
            // Polygons are split as a fan from the first corner, the same way as ASCII STL loops.
            for (size_t i = 1; i + 1 < corners.size(); ++i)
                triangles.push_back(Triangle{vertices[corners[0]], vertices[corners[i]], vertices[corners[i + 1]]});
        }
    }
    // Reaching end of file is normal. Only a stream error fails.
    return !in.bad();
}

// The normal is (p1-p0)×(p2-p0), so counterclockwise corners point it by the right-hand rule.
// Near-zero length gives a zero normal.
std::array<double, 3> unitNormal(const Triangle& t)
{
    const double ux = t[1][0] - t[0][0], uy = t[1][1] - t[0][1], uz = t[1][2] - t[0][2];
    const double vx = t[2][0] - t[0][0], vy = t[2][1] - t[0][1], vz = t[2][2] - t[0][2];
    std::array<double, 3> n = {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (length > 1e-300) {
        for (double& c : n)
            c = c / length + 0.0; // no "-0" in the file
    } else {
        n = {0.0, 0.0, 0.0};
    }
    return n;
}

} // namespace

bool BrelmMeshUtils::convertMeshFormat(const std::string& inputFile, const std::string& outputFile,
                                       const std::string& inputFormat, const std::string& outputFormat)
{
    // Empty paths fail before any file is touched.
    if (inputFile.empty() || outputFile.empty())
        return false;
    try {
        // When the formats match, the bytes are copied unchanged.
        if (inputFormat == outputFormat) {
            // Opening the output would truncate a file that is also the input.
            std::error_code sameError;
            // With an error code, equivalent reports false instead of throwing when a path does
            // not exist, so a missing output proceeds to the copy.
            if (std::filesystem::equivalent(inputFile, outputFile, sameError))
                return true;
            std::ifstream in(inputFile, std::ios::binary);
            std::ofstream out(outputFile, std::ios::binary | std::ios::trunc);
            if (!in.is_open() || !out.is_open())
                return false;
            // Inserting an empty streambuf sets failbit on out, so an empty input would otherwise
            // be reported as a failed copy.
            if (in.peek() != std::ifstream::traits_type::eof())
                out << in.rdbuf();
            out.close();
            return !out.fail() && !in.bad();
        }
        if (inputFormat == "stl" && outputFormat == "obj")
            return convertSTLToOBJ(inputFile, outputFile);
        if (inputFormat == "obj" && outputFormat == "stl")
            return convertOBJToSTL(inputFile, outputFile);
        if (inputFormat == "vtu" && outputFormat == "vtk")
            return convertVTUToVTK(inputFile, outputFile);
        std::cout << "Conversion from " << inputFormat << " to " << outputFormat << " not yet implemented"
                  << std::endl;
        return false;
    } catch (const std::exception& e) {
        std::cout << "Mesh format conversion failed: " << e.what() << std::endl;
        return false;
    }
}

bool BrelmMeshUtils::convertSTLToOBJ(const std::string& inputFile, const std::string& outputFile)
{
    std::vector<Triangle> triangles;
    if (!readStl(inputFile, triangles)) {
        report("STL to OBJ conversion failed: cannot read STL file " + inputFile);
        return false;
    }
    std::ofstream out(outputFile, std::ios::trunc);
    if (!out.is_open())
        return false;
    // Face indices are written with operator<<, and the classic locale keeps them free of digit
    // grouping.
    out.imbue(std::locale::classic());

    // Corners at exactly the same place share one OBJ vertex.
    std::map<Vertex, size_t> vertexIndex;
    // Pointers into the map's keys stay valid as it grows, since std::map never moves its nodes.
    // This preserves first-seen order.
    std::vector<const Vertex*> vertexOrder;
    std::vector<std::array<size_t, 3>> faces;
    faces.reserve(triangles.size());
    for (const Triangle& t : triangles) {
        std::array<size_t, 3> face{};
        for (size_t c = 0; c < 3; ++c) {
            // The argument is computed before insertion, so the first new vertex gets 1, as OBJ
            // indices are 1-based. If the corner is already present, nothing is inserted and the
            // existing index is used.
            const auto inserted = vertexIndex.emplace(t[c], vertexIndex.size() + 1);
            if (inserted.second)
                vertexOrder.push_back(&inserted.first->first);
            face[c] = inserted.first->second;
        }
        faces.push_back(face);
    }

    // The OBJ comment line records the source path.
    out << "# Converted from STL file: " << inputFile << "\n";
    for (const Vertex* v : vertexOrder)
        out << "v " << numberText((*v)[0]) << " " << numberText((*v)[1]) << " " << numberText((*v)[2]) << "\n";
    for (const auto& f : faces)
        out << "f " << f[0] << " " << f[1] << " " << f[2] << "\n";
    out.close();
    return !out.fail();
}

bool BrelmMeshUtils::convertOBJToSTL(const std::string& inputFile, const std::string& outputFile)
{
    std::vector<Triangle> triangles;
    std::string problem;
    if (!readObj(inputFile, triangles, problem)) {
        report("OBJ to STL conversion failed: " + problem + " in " + inputFile);
        return false;
    }
    std::ofstream out(outputFile, std::ios::trunc);
    if (!out.is_open())
        return false;
    out.imbue(std::locale::classic());
    out << "solid converted_from_obj\n";
    for (const Triangle& t : triangles) {
        // STL normals are recomputed from corner order, since OBJ input supplies none here.
        const std::array<double, 3> n = unitNormal(t);
        out << "  facet normal " << numberText(n[0]) << " " << numberText(n[1]) << " " << numberText(n[2]) << "\n";
        out << "    outer loop\n";
        for (const Vertex& v : t)
            out << "      vertex " << numberText(v[0]) << " " << numberText(v[1]) << " " << numberText(v[2]) << "\n";
        // Each facet is closed with endloop and endfacet, matching what parseAsciiStl reads back.
        out << "    endloop\n";
        out << "  endfacet\n";
    }
    // The closing name matches the one after "solid".
    out << "endsolid converted_from_obj\n";
    out.close();
    return !out.fail();
}
