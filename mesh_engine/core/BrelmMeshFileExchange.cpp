// Import and export of a mesh through the engine's mesh file formats, chosen by a format
// name or, for an empty or "auto" name, by the file name's extension.
#include "BrelmMesh.h"

#include "BrelmAbaqusInpIO.h"
#include "BrelmMesheditIO.h"
#include "BrelmVtkLegacyIO.h"

#include <string>

namespace {

std::string lowerCase(std::string text)
{
    // Lowers ASCII letters only; other bytes pass through unchanged.
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Maps the long format names onto the keys that the dispatch tests.
std::string aliasResolved(const std::string& key)
{
    if (key == "meshedit")
        return "mesh";
    if (key == "abaqus")
        return "inp";
    return key;
}

// "vtk", "mesh" or "inp" for a known format; anything else names none.
std::string resolveFormatKey(const std::string& fileName, const std::string& format)
{
    // The format is trimmed of whitespace and lowered, so " .VTK " becomes "vtk" once the dot is
    // dropped below.
    static const char* const blanks = " \t\n\v\f\r";
    const size_t first = format.find_first_not_of(blanks);
    std::string name;
    if (first != std::string::npos)
        name = lowerCase(format.substr(first, format.find_last_not_of(blanks) - first + 1));

    // An explicit format wins over the extension; only a blank format or "auto" falls back to the
    // file name.
    if (!name.empty() && name != "auto") {
        if (name[0] == '.')
            name.erase(0, 1);
        return aliasResolved(name);
    }
    // Uses the last dot, so "part.v2.INP" gives "inp". A name with no dot gives an empty key, and
    // import and export then return false.
    const size_t dot = fileName.rfind('.');
    if (dot == std::string::npos)
        return std::string();
    return aliasResolved(lowerCase(fileName.substr(dot + 1)));
}

} // namespace

bool BrelmMesh::importFromFile(const std::string& fileName, const std::string& format)
{
    const std::string key = resolveFormatKey(fileName, format);
    if (key == "vtk")
        return BrelmVtkLegacyIO::readMesh(fileName, *this, nullptr);
    if (key == "mesh")
        return BrelmMesheditIO::readMesh(fileName, *this, nullptr);
    if (key == "inp")
        return BrelmAbaqusInpIO::readMesh(fileName, *this, nullptr);
    // An unrecognised key returns false without touching the file.
    return false;
}

bool BrelmMesh::exportToFile(const std::string& fileName, const std::string& format) const
{
    const std::string key = resolveFormatKey(fileName, format);
    if (key == "vtk") {
        // Each writer gets fixed options here; callers cannot change them through this method.
        BrelmVtkLegacyIOOptions options;
        options.writePointData = true;
        options.writeCellData = true;
        return BrelmVtkLegacyIO::writeMesh(fileName, *this, options, nullptr);
    }
    if (key == "mesh") {
        BrelmMesheditIOOptions options;
        options.meshVersion = 1;
        options.writeBoundaryEdges = true;
        options.writeRequired = true;
        return BrelmMesheditIO::writeMesh(fileName, *this, options, nullptr);
    }
    if (key == "inp") {
        BrelmAbaqusInpIOOptions options;
        options.writeNodeSets = true;
        options.writeElementSets = true;
        return BrelmAbaqusInpIO::writeMesh(fileName, *this, options, nullptr);
    }
    return false;
}
