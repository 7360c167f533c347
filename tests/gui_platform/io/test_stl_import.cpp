// STL import: the shell built from the file's triangles against the kernel's own STL reader
// (a face per triangle, sewn) on real files and on small files with triangles that have no
// area, ASCII and binary.

#include "GeometryFileReaders.h"
#include "IoTestSupport.h"
#include "OvraTestSupport.h"

#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <QDir>
#include <QFileInfo>
#include <StlAPI_Reader.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace test_stl_import_cpp {

using namespace io_test;

namespace {

QString InCase(const QString& name)
{
    return QDir(QString::fromStdString(ovra_test::CaseFolder())).filePath(name);
}

int Distinct(const TopoDS_Shape& shape, TopAbs_ShapeEnum kind)
{
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(shape, kind, map);
    return map.Extent();
}

struct Facts {
    int faces = 0;
    double area = 0.0;
    double volume = 0.0;
    bool closed = false;
    bool valid = false;
};

Facts FactsOf(const TopoDS_Shape& shape)
{
    Facts facts;
    facts.faces = Count(shape, TopAbs_FACE);
    GProp_GProps area;
    BRepGProp::SurfaceProperties(shape, area);
    facts.area = area.Mass();
    GProp_GProps volume;
    BRepGProp::VolumeProperties(shape, volume);
    facts.volume = volume.Mass();
    facts.closed = Count(shape, TopAbs_SHELL) > 0;
    for (TopExp_Explorer it(shape, TopAbs_SHELL); it.More(); it.Next())
        facts.closed = facts.closed && BRep_Tool::IsClosed(it.Current());
    facts.valid = BRepCheck_Analyzer(shape).IsValid();
    return facts;
}

TopoDS_Shape KernelRead(const QString& path)
{
    TopoDS_Shape shape;
    StlAPI_Reader reader;
    return reader.Read(shape, path.toUtf8().constData()) ? shape : TopoDS_Shape();
}

void ExpectSameAsKernel(const QString& path)
{
    SCOPED_TRACE(path.toStdString());
    const TopoDS_Shape read = ovra_import::ReadStlShape(path);
    const TopoDS_Shape kernel = KernelRead(path);
    ASSERT_FALSE(read.IsNull());
    ASSERT_FALSE(kernel.IsNull());
    EXPECT_EQ(read.ShapeType(), TopAbs_SHELL);
    const Facts ours = FactsOf(read);
    const Facts theirs = FactsOf(kernel);
    EXPECT_EQ(ours.faces, theirs.faces);
    EXPECT_NEAR(ours.area, theirs.area, 1e-9 * std::abs(theirs.area));
    EXPECT_NEAR(ours.volume, theirs.volume, 1e-6 * std::abs(theirs.volume) + 1e-12);
    EXPECT_EQ(ours.closed, theirs.closed);
    EXPECT_EQ(ours.valid, theirs.valid);
    // Every face a triangle whose three edges are each shared: no face was sewn or split.
    for (TopExp_Explorer it(read, TopAbs_FACE); it.More(); it.Next())
        EXPECT_EQ(Count(it.Current(), TopAbs_EDGE), 3);
}

struct Corner {
    float x, y, z;
};
using Triangle = std::vector<Corner>;

// A unit tetrahedron, outward normals, then a triangle with a repeated corner and one with its
// corners on a line: those two have no area.
const std::vector<Triangle> kTetrahedronWithSlivers = {
    {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}},
    {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}},
    {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    {{1, 0, 0}, {1, 0, 0}, {0, 1, 0}},
    {{0, 0, 0}, {0.5f, 0.5f, 0}, {1, 1, 0}},
};

std::string AsciiStl(const std::vector<Triangle>& triangles)
{
    std::string text = "solid fixture\n";
    for (const Triangle& triangle : triangles) {
        text += " facet normal 0 0 0\n  outer loop\n";
        for (const Corner& c : triangle)
            text += "   vertex " + std::to_string(c.x) + " " + std::to_string(c.y) + " " + std::to_string(c.z) + "\n";
        text += "  endloop\n endfacet\n";
    }
    return text + "endsolid fixture\n";
}

std::string BinaryStl(const std::vector<Triangle>& triangles)
{
    std::string bytes(80, ' ');
    const auto put = [&bytes](const void* data, std::size_t size) {
        bytes.append(static_cast<const char*>(data), size);
    };
    const std::uint32_t count = static_cast<std::uint32_t>(triangles.size());
    put(&count, 4);
    for (const Triangle& triangle : triangles) {
        const float normal[3] = {0, 0, 0};
        put(normal, sizeof normal);
        for (const Corner& c : triangle)
            put(&c, sizeof c);
        const std::uint16_t attributes = 0;
        put(&attributes, 2);
    }
    return bytes;
}

} // namespace

TEST(StlImport, RealFilesGiveTheKernelReadersFacesAreaVolumeAndClosure)
{
    // An ASCII and a binary file small enough for the kernel's sewing reader.
    for (const char* name : {"shape.stl", "sh1.stl"}) {
        const QString path = QStringLiteral("/usr/share/opencascade/data/stl/") + QString::fromLatin1(name);
        ASSERT_TRUE(QFileInfo::exists(path)) << "occt-misc is not installed";
        ExpectSameAsKernel(path);
    }
}

TEST(StlImport, TrianglesWithoutAreaAreLeftOutInBothForms)
{
    const std::vector<Triangle> tetrahedron(kTetrahedronWithSlivers.begin(), kTetrahedronWithSlivers.begin() + 4);
    const std::vector<Triangle> repeated(kTetrahedronWithSlivers.begin(), kTetrahedronWithSlivers.begin() + 5);
    std::vector<Triangle> collinear = tetrahedron;
    collinear.push_back(kTetrahedronWithSlivers[5]);
    const std::vector<Triangle>* const cases[] = {&repeated, &collinear};
    for (const bool binary : {false, true}) {
        for (const std::vector<Triangle>* triangles : cases) {
            const QString path = InCase(QStringLiteral("tetra_%1_%2.stl")
                                            .arg(binary ? QStringLiteral("bin") : QStringLiteral("ascii"))
                                            .arg(triangles == &repeated ? 5 : 6));
            ASSERT_TRUE(ovra_test::WriteFile(path.toStdString(),
                                             binary ? BinaryStl(*triangles) : AsciiStl(*triangles)));
            // The kernel's reader drops a repeated corner too, but keeps a triangle with its
            // corners on a line as a face of no area, which its own check then rejects.
            if (triangles == &repeated)
                ExpectSameAsKernel(path);
            const TopoDS_Shape read = ovra_import::ReadStlShape(path);
            const Facts facts = FactsOf(read);
            EXPECT_EQ(facts.faces, 4);
            EXPECT_TRUE(facts.closed);
            EXPECT_TRUE(facts.valid);
            EXPECT_NEAR(facts.volume, 1.0 / 6.0, 1e-6);
            EXPECT_EQ(Distinct(read, TopAbs_EDGE), 6);
            EXPECT_EQ(Distinct(read, TopAbs_VERTEX), 4);
        }
    }
}

TEST(StlImport, OpenMeshGivesAnOpenShellAndNoAreaGivesNothing)
{
    const QString open = InCase(QStringLiteral("open.stl"));
    ASSERT_TRUE(ovra_test::WriteFile(
        open.toStdString(),
        AsciiStl({kTetrahedronWithSlivers.begin(), kTetrahedronWithSlivers.begin() + 3})));
    const TopoDS_Shape read = ovra_import::ReadStlShape(open);
    ASSERT_FALSE(read.IsNull());
    EXPECT_FALSE(FactsOf(read).closed);
    EXPECT_EQ(Count(read, TopAbs_FACE), 3);

    const QString slivers = InCase(QStringLiteral("slivers.stl"));
    ASSERT_TRUE(ovra_test::WriteFile(
        slivers.toStdString(),
        BinaryStl({kTetrahedronWithSlivers.begin() + 4, kTetrahedronWithSlivers.end()})));
    EXPECT_TRUE(ovra_import::ReadStlShape(slivers).IsNull());

    // Neither ASCII nor binary: a text that does not start a solid, too short for its count.
    const QString neither = InCase(QStringLiteral("neither.stl"));
    ASSERT_TRUE(ovra_test::WriteFile(neither.toStdString(), std::string(200, 'x')));
    EXPECT_TRUE(ovra_import::ReadStlShape(neither).IsNull());
}

} // namespace test_stl_import_cpp
