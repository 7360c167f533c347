/*
 * These tests run the file conversions in BrelmMeshUtils: ASCII and binary STL to OBJ, OBJ back to
 * STL, byte copies when both formats are the same, and ASCII VTU to legacy VTK. Each test writes
 * its input into the working directory, runs a conversion and reads the output back, checking it
 * line by line or as whole text. The failure cases check that a bad input or an unwritable output
 * makes the call return false and leaves no output file behind.
 */
#include "BrelmMeshUtils.h"

#include "OvraTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace test_BrelmMeshConversion_cpp {

namespace {

// The two facets share the corners (1, 0, 0) and (0, 1, 0), so the six corners hold four distinct
// points.
const char* kAsciiStl = "solid part\n"
                        "  facet normal 0 0 1\n    outer loop\n"
                        "      vertex 0 0 0\n      vertex 1 0 0\n      vertex 0 1 0\n"
                        "    endloop\n  endfacet\n"
                        "  facet normal 0 0 1\n    outer loop\n"
                        "      vertex 1 0 0\n      vertex 1 1 0\n      vertex 0 1 0\n"
                        "    endloop\n  endfacet\n"
                        "endsolid part\n";

std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // rfind with a start position of 0 can only match at the very start, so this tests for a
        // prefix.
        if (line.rfind(prefix, 0) == 0)
            result.push_back(line);
    }
    return result;
}

// Each record holds a 12-byte normal, nine floats taking 36 bytes and a 2-byte attribute, 50 bytes
// in all. The values are written in host byte order, and every inner vector needs at least nine
// floats, since 36 bytes are read from it.
void writeBinaryStl(const std::string& path, const std::vector<std::vector<float>>& triangles)
{
    std::ofstream out(path, std::ios::binary);
    // The header begins with "solid", the keyword that opens an ASCII STL, although the file is
    // binary; the rest of the 80 bytes are zero.
    char header[80] = "solid but binary";
    out.write(header, 80);
    const std::uint32_t count = static_cast<std::uint32_t>(triangles.size());
    out.write(reinterpret_cast<const char*>(&count), 4);
    for (const auto& t : triangles) {
        const float normal[3] = {0, 0, 1};
        out.write(reinterpret_cast<const char*>(normal), 12);
        out.write(reinterpret_cast<const char*>(t.data()), 36);
        const std::uint16_t attribute = 0;
        out.write(reinterpret_cast<const char*>(&attribute), 2);
    }
}

TEST(BrelmMeshConversion, StlToObjAndBackCarriesTheTriangles)
{
    ASSERT_TRUE(ovra_test::WriteFile("part.stl", kAsciiStl));
    ASSERT_TRUE(BrelmMeshUtils::convertMeshFormat("part.stl", "part.obj", "stl", "obj"));
    const std::string obj = ovra_test::ReadFile("part.obj");
    EXPECT_EQ(obj.rfind("# Converted from STL file: part.stl\n", 0), 0u);
    EXPECT_EQ(linesStartingWith(obj, "v ").size(), 4u); // shared corners written once
    // OBJ indices start at 1. The second facet's corners (1,0,0), (1,1,0) and (0,1,0) reuse the
    // indices given when each point was first seen: 2, 4, 3.
    EXPECT_EQ(linesStartingWith(obj, "f "), (std::vector<std::string>{"f 1 2 3", "f 2 4 3"}));

    ASSERT_TRUE(BrelmMeshUtils::convertMeshFormat("part.obj", "back.stl", "obj", "stl"));
    const std::string stl = ovra_test::ReadFile("back.stl");
    EXPECT_EQ(stl.rfind("solid converted_from_obj\n", 0), 0u);
    EXPECT_NE(stl.find("endsolid converted_from_obj\n"), std::string::npos);
    // Going back to STL writes every corner of every facet again, so the shared points appear
    // twice.
    EXPECT_EQ(linesStartingWith(stl, "      vertex "),
              (std::vector<std::string>{"      vertex 0 0 0", "      vertex 1 0 0", "      vertex 0 1 0",
                                        "      vertex 1 0 0", "      vertex 1 1 0", "      vertex 0 1 0"}));
    EXPECT_EQ(linesStartingWith(stl, "  facet normal 0 0 1").size(), 2u);
}

TEST(BrelmMeshConversion, BinaryStlAndObjPolygons)
{
    writeBinaryStl("bin.stl", {{0, 0, 0, 2, 0, 0, 0, 0.5f, 0}});
    ASSERT_TRUE(BrelmMeshUtils::convertSTLToOBJ("bin.stl", "bin.obj"));
    const std::string obj = ovra_test::ReadFile("bin.obj");
    // The float 0.5f is written as "0.5", with no trailing digits.
    EXPECT_EQ(linesStartingWith(obj, "v "), (std::vector<std::string>{"v 0 0 0", "v 2 0 0", "v 0 0.5 0"}));

    // The face uses v/vt pairs, and -1 counts back from the last vertex, meaning vertex 4. The
    // four-sided face gives two facets.
    ASSERT_TRUE(ovra_test::WriteFile("quad.obj", "# a quad\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
                                                 "vt 0 0\nf 1/1 2/1 3/1 -1/1\n"));
    ASSERT_TRUE(BrelmMeshUtils::convertOBJToSTL("quad.obj", "quad.stl"));
    EXPECT_EQ(linesStartingWith(ovra_test::ReadFile("quad.stl"), "  facet normal").size(), 2u);
}

TEST(BrelmMeshConversion, BadInputsReportFalse)
{
    // The face names vertex 3, but only two vertices exist.
    ASSERT_TRUE(ovra_test::WriteFile("bad.obj", "v 0 0 0\nv 1 0 0\nf 1 2 3\n"));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(BrelmMeshUtils::convertOBJToSTL("bad.obj", "bad.stl"));
    EXPECT_FALSE(BrelmMeshUtils::convertSTLToOBJ("missing.stl", "x.obj"));
    ASSERT_TRUE(ovra_test::WriteFile("text.stl", "not an stl"));
    EXPECT_FALSE(BrelmMeshUtils::convertSTLToOBJ("text.stl", "x.obj"));
    // The format names are compared with case taken into account, so "stl" to "STL" is not a
    // same-format copy, and the call prints the message checked below.
    EXPECT_FALSE(BrelmMeshUtils::convertMeshFormat("part.stl", "part.obj", "stl", "STL"));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Conversion from stl to STL not yet implemented\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists("bad.stl"));
    EXPECT_FALSE(std::filesystem::exists("x.obj"));

    ASSERT_TRUE(ovra_test::WriteFile("part.stl", kAsciiStl));
    EXPECT_FALSE(BrelmMeshUtils::convertSTLToOBJ("part.stl", "no-such-folder/part.obj"));
    // Writing to /dev/full fails with "no space left", which checks that a write error is reported
    // and not only an open error.
    EXPECT_FALSE(BrelmMeshUtils::convertSTLToOBJ("part.stl", "/dev/full"));
    EXPECT_FALSE(BrelmMeshUtils::convertMeshFormat("", "x", "a", "a"));
}

TEST(BrelmMeshConversion, SameFormatCopiesBytes)
{
    const std::string bytes("a\0b\r\nc", 6);
    {
        std::ofstream out("in.bin", std::ios::binary);
        // The string was built with an explicit length, so all six bytes go out, including the NUL
        // and the CR LF.
        out << bytes;
    }
    ASSERT_TRUE(BrelmMeshUtils::convertMeshFormat("in.bin", "out.bin", "raw", "raw"));
    EXPECT_EQ(ovra_test::ReadFile("out.bin"), bytes);
    ASSERT_TRUE(ovra_test::WriteFile("empty.bin", ""));
    EXPECT_TRUE(BrelmMeshUtils::convertMeshFormat("empty.bin", "out2.bin", "raw", "raw"));
    EXPECT_EQ(ovra_test::ReadFile("out2.bin"), "");
    EXPECT_FALSE(BrelmMeshUtils::convertMeshFormat("missing.bin", "out3.bin", "raw", "raw"));
    // Copying a file onto itself under a second path spelling succeeds and leaves its bytes
    // unchanged.
    EXPECT_TRUE(BrelmMeshUtils::convertMeshFormat("in.bin", "./in.bin", "raw", "raw"));
    EXPECT_EQ(ovra_test::ReadFile("in.bin"), bytes);
    EXPECT_FALSE(BrelmMeshUtils::convertMeshFormat("in.bin", "/dev/full", "raw", "raw"));
}

// The VTU holds four Float32 points, two three-corner cells set out by their connectivity and end
// offsets, a point array "t" and a cell array whose name contains a space.
const char* kAsciiVtu =
    "<?xml version=\"1.0\"?>\n"
    "<!-- two triangles -->\n"
    "<VTKFile type=\"UnstructuredGrid\" version=\"0.1\" byte_order=\"LittleEndian\">\n"
    "  <UnstructuredGrid>\n"
    "    <Piece NumberOfPoints=\"4\" NumberOfCells=\"2\">\n"
    "      <PointData Scalars=\"t\">\n"
    "        <DataArray type=\"Float64\" Name=\"t\" format=\"ascii\">0.5 1 1.5 2</DataArray>\n"
    "      </PointData>\n"
    "      <CellData>\n"
    "        <DataArray type=\"Int32\" Name=\"region id\" format=\"ascii\">7 8</DataArray>\n"
    "      </CellData>\n"
    "      <Points>\n"
    "        <DataArray type=\"Float32\" NumberOfComponents=\"3\" format=\"ascii\">\n"
    "          0 0 0 1 0 0 1 1 0 0 1 0\n"
    "        </DataArray>\n"
    "      </Points>\n"
    "      <Cells>\n"
    "        <DataArray type=\"Int32\" Name=\"connectivity\" format=\"ascii\">0 1 2 0 2 3</DataArray>\n"
    "        <DataArray type=\"Int32\" Name=\"offsets\" format=\"ascii\">3 6</DataArray>\n"
    "        <DataArray type=\"UInt8\" Name=\"types\" format=\"ascii\">5 5</DataArray>\n"
    "      </Cells>\n"
    "    </Piece>\n"
    "  </UnstructuredGrid>\n"
    "</VTKFile>\n";

TEST(BrelmMeshConversion, AsciiVtuBecomesLegacyVtk)
{
    ASSERT_TRUE(ovra_test::WriteFile("grid.vtu", kAsciiVtu));
    ASSERT_TRUE(BrelmMeshUtils::convertMeshFormat("grid.vtu", "grid.vtk", "vtu", "vtk"));
    // The header "CELLS 2 8" gives 8 as the total of integers written, each cell's corner count
    // plus its three indices: 2 · 4. Float32 points come out as double, the space in "region id"
    // becomes an underscore, and each field line lists its name, components, tuple count and type.
    EXPECT_EQ(ovra_test::ReadFile("grid.vtk"),
              "# vtk DataFile Version 3.0\nConverted from VTU file\nASCII\nDATASET UNSTRUCTURED_GRID\n"
              "POINTS 4 double\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n"
              "CELLS 2 8\n3 0 1 2\n3 0 2 3\nCELL_TYPES 2\n5\n5\n"
              "POINT_DATA 4\nFIELD FieldData 1\nt 1 4 double\n0.5\n1\n1.5\n2\n"
              "CELL_DATA 2\nFIELD FieldData 1\nregion_id 1 2 int\n7\n8\n");
}

TEST(BrelmMeshConversion, BinaryOrAppendedVtuIsRefused)
{
    std::string binary = kAsciiVtu;
    const std::string ascii = "format=\"ascii\">0 1 2 0 2 3";
    // Only the connectivity array changes format; the other arrays stay ascii.
    binary.replace(binary.find(ascii), ascii.size(), "format=\"binary\">AAAAAA==");
    ASSERT_TRUE(ovra_test::WriteFile("binary.vtu", binary));
    std::string appended = kAsciiVtu;
    appended.replace(appended.find(ascii), ascii.size(), "format=\"appended\" offset=\"0\">");
    // A replacement of length zero inserts the raw appended block just before the closing tag.
    appended.replace(appended.find("</VTKFile>"), 0, "<AppendedData encoding=\"raw\">_AAAA</AppendedData>\n");
    ASSERT_TRUE(ovra_test::WriteFile("appended.vtu", appended));
    // This file breaks off after its opening tags.
    ASSERT_TRUE(ovra_test::WriteFile("broken.vtu", "<VTKFile type=\"UnstructuredGrid\"><UnstructuredGrid>"));

    for (const char* name : {"binary.vtu", "appended.vtu", "broken.vtu"}) {
        testing::internal::CaptureStdout();
        EXPECT_FALSE(BrelmMeshUtils::convertVTUToVTK(name, "out.vtk")) << name;
        const std::string message = testing::internal::GetCapturedStdout();
        EXPECT_NE(message.find("VTU to VTK conversion failed for "), std::string::npos) << name;
        // Each refusal prints the message and creates no output file.
        EXPECT_FALSE(std::filesystem::exists("out.vtk")) << name;
    }
}

} // namespace

} // namespace test_BrelmMeshConversion_cpp
