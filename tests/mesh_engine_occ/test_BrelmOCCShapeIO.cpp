/*
 * Tests shape file I/O in brelmocc by writing a box to BREP or STEP and reading it back with
 * loadShapeFromFile, which chooses the reader by extension regardless of case. It checks the exact
 * error messages and that a failed load leaves the output shape untouched. It also checks the STEP
 * reader's progress lines on stderr, which are captured around each load. Error out-parameters may
 * be null.
 */
#include "BrelmOCCShapeIO.h"
#include "OccTestShapes.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <STEPControl_Writer.hxx>
#include "OvraTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

namespace test_BrelmOCCShapeIO_cpp {

using brelmocc::loadShapeFromFile;
using brelmocc::writeShapeToBREP;
using brelmocc::writeShapeToSTEP;

namespace {

int FaceCount(const TopoDS_Shape& shape)
{
    return static_cast<int>(occ_test::Faces(shape).size());
}

bool Exists(const std::string& path)
{
    // A successful stat means the file exists; this is used to show that failed writes create
    // nothing.
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

} // namespace

TEST(BrelmOCCShapeIO, ExtensionsInAnyCaseChooseTheFormat)
{
    const TopoDS_Shape box = occ_test::Box();
    // brp and rle are read as BREP alongside brep, in any letter case.
    for (const char* name : {"a.brep", "b.BRP", "c.rle", "d.Brep"}) {
        std::string error;
        ASSERT_TRUE(writeShapeToBREP(box, name, &error)) << error;
        TopoDS_Shape read;
        EXPECT_TRUE(loadShapeFromFile(name, read, &error)) << name;
        EXPECT_EQ(FaceCount(read), 6) << name;
        // A fresh error string per name shows that success leaves it empty.
        EXPECT_TRUE(error.empty());
    }
    for (const char* name : {"a.STEP", "b.Stp", "c.step"}) {
        std::string error;
        ASSERT_TRUE(writeShapeToSTEP(box, name, &error)) << error;
        TopoDS_Shape read;
        testing::internal::CaptureStderr();
        EXPECT_TRUE(loadShapeFromFile(name, read, &error)) << name;
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(FaceCount(read), 6) << name;
        EXPECT_NE(log.find(std::string("[BrelmOCCShapeIO] STEP ReadFile begin: ") + name + "\n"), std::string::npos);
        // The status printed for a successful read is 1, followed by one root transferred for the
        // single box.
        EXPECT_NE(log.find("[BrelmOCCShapeIO] STEP ReadFile done, status=1\n"), std::string::npos);
        EXPECT_NE(log.find("[BrelmOCCShapeIO] STEP root count=1\n"), std::string::npos);
        EXPECT_NE(log.find("[BrelmOCCShapeIO] STEP TransferRoot 1/1\n"), std::string::npos);
        EXPECT_NE(log.find("[BrelmOCCShapeIO] STEP OneShape done\n"), std::string::npos);
    }
}

TEST(BrelmOCCShapeIO, UnsupportedExtensionsLeaveTheShapeAlone)
{
    struct Case {
        const char* path;
        const char* message;
    };
    // The extension is taken after the last dot, even past a slash, and lowercased:
    // "C:/data.old/part" yields "old/part" and "model.IGS" yields "igs". A path with no dot
    // reports an empty extension.
    const Case cases[] = {
        {"noextension", "Unsupported file extension: "},
        {"C:/data.old/part", "Unsupported file extension: old/part"},
        {"model.IGS", "Unsupported file extension: igs"},
        {"", "Unsupported file extension: "},
    };
    const TopoDS_Shape box = occ_test::Box();
    for (const Case& c : cases) {
        TopoDS_Shape shape = box;
        // Prefilling "old" shows that the message replaces the error text rather than appending to
        // it.
        std::string error = "old";
        EXPECT_FALSE(loadShapeFromFile(c.path, shape, &error));
        EXPECT_EQ(error, c.message);
        EXPECT_TRUE(shape.IsSame(box));
        // A null error pointer is accepted on the failure path as well.
        EXPECT_FALSE(loadShapeFromFile(c.path, shape, nullptr));
    }
}

TEST(BrelmOCCShapeIO, MissingAndBrokenFilesFailWithTheirMessages)
{
    TopoDS_Shape shape;
    std::string error;
    EXPECT_FALSE(loadShapeFromFile("missing.brep", shape, &error));
    EXPECT_EQ(error, "Failed to read BREP: missing.brep");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(loadShapeFromFile("missing.step", shape, &error));
    testing::internal::GetCapturedStderr();
    // The STEP message includes the reader's status after the path.
    EXPECT_EQ(error.rfind("Failed to read STEP: missing.step (status=", 0), 0u) << error;
    // Failed loads leave the shape as it was, here still null.
    EXPECT_TRUE(shape.IsNull());

    // The file starts like a BREP file but has an unreadable location entry, so reading it must
    // fail.
    ASSERT_TRUE(ovra_test::WriteFile("garbage.brep", "DBRep_DrawableShape\nCASCADE Topology V1\nLocations 3\n1 x y\n"));
    EXPECT_FALSE(loadShapeFromFile("garbage.brep", shape, &error));
    EXPECT_EQ(error.rfind("Failed to read BREP: garbage.brep", 0), 0u) << error;
}

TEST(BrelmOCCShapeIO, NullShapesAreNotWritten)
{
    std::string error;
    EXPECT_FALSE(writeShapeToBREP(TopoDS_Shape(), "null.brep", &error));
    EXPECT_EQ(error, "Cannot write null shape to BREP");
    EXPECT_FALSE(writeShapeToSTEP(TopoDS_Shape(), "null.step", &error));
    EXPECT_EQ(error, "Cannot write null shape to STEP");
    EXPECT_FALSE(writeShapeToBREP(TopoDS_Shape(), "null2.brep", nullptr));
    // Writes that fail on a null shape leave no file behind.
    EXPECT_FALSE(Exists("null.brep"));
    EXPECT_FALSE(Exists("null.step"));
}

TEST(BrelmOCCShapeIO, WritesIntoAMissingFolderFail)
{
    std::string error;
    EXPECT_FALSE(writeShapeToBREP(occ_test::Box(), "no/such/folder/a.brep", &error));
    EXPECT_EQ(error, "Failed to write BREP: no/such/folder/a.brep");
    EXPECT_FALSE(writeShapeToSTEP(occ_test::Box(), "no/such/folder/a.step", &error));
    EXPECT_EQ(error.rfind("Failed to write STEP: no/such/folder/a.step (status=", 0), 0u) << error;
}

TEST(BrelmOCCShapeIO, ManyRootsAreReportedEveryHundred)
{
    STEPControl_Writer writer;
    // Each of the 250 vertices is transferred separately, so the file has 250 roots.
    for (int i = 0; i < 250; ++i)
        writer.Transfer(BRepBuilderAPI_MakeVertex(gp_Pnt(i, 0, 0)).Vertex(), STEPControl_AsIs);
    ASSERT_EQ(writer.Write("roots.step"), IFSelect_RetDone);
    TopoDS_Shape shape;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(loadShapeFromFile("roots.step", shape, nullptr));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("STEP root count=250\n"), std::string::npos) << log;
    // Progress is logged for the first root, every hundredth, and the last.
    for (const char* line : {"TransferRoot 1/250\n", "TransferRoot 100/250\n", "TransferRoot 200/250\n",
                             "TransferRoot 250/250\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    // Roots in between, such as the second, are not logged.
    EXPECT_EQ(log.find("TransferRoot 2/250"), std::string::npos);
}

} // namespace test_BrelmOCCShapeIO_cpp
