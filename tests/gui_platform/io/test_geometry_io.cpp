// The readers and writers under the import and export commands: every export format read
// back, and the shapes of a STEP read turned into import items.

#include "CStepFileReader.h"
#include "FeatureHistoryManager.h"
#include "GeometryExport.h"
#include "GeometryFileReaders.h"
#include "GeometryImport.h"
#include "IoTestSupport.h"
#include "OvraTestSupport.h"

#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <QDir>
#include <QFileInfo>
#include <Interface_Static.hxx>
#include <STEPCAFControl_Controller.hxx>
#include <STEPControl_Reader.hxx>
#include <TopoDS_Iterator.hxx>

#include <gtest/gtest.h>

namespace test_geometry_io_cpp {

using namespace io_test;

namespace {

// Joins a file name onto the per-case folder, so the files of one case stay together.
QString InCase(const QString& name)
{
    return QDir(QString::fromStdString(ovra_test::CaseFolder())).filePath(name);
}

// Reads a STEP file with the kernel reader and returns how many roots were transferred, or -1 when
// the file does not parse; when all is given it also receives the transferred result as one shape.
int StepRoots(const QString& path, TopoDS_Shape* all = nullptr)
{
    STEPControl_Reader reader;
    if (reader.ReadFile(path.toUtf8().constData()) != IFSelect_RetDone)
        return -1;
    const int n = reader.TransferRoots();
    if (all)
        *all = reader.OneShape();
    return n;
}

} // namespace

TEST(GeometryExport, EveryFormatReadsBack)
{
    // The same box and cylinder go through every writer; together they have 6 + 3 = 9 faces and 2
    // solids, the numbers checked after each read.
    const std::vector<TopoDS_Shape> shapes = {Box(), Cylinder()};
    {
        const QString path = InCase(QStringLiteral("out.igs"));
        // The IGES reader gives back a list of shapes, so faces are summed over the list rather
        // than counted on one shape.
        ASSERT_TRUE(ovra_export::WriteIges(shapes, path));
        const std::vector<TopoDS_Shape> read = ovra_import::ReadIgesShapes(path);
        int faces = 0;
        for (const TopoDS_Shape& shape : read)
            faces += Count(shape, TopAbs_FACE);
        EXPECT_EQ(faces, 9);
    }
    {
        const QString path = InCase(QStringLiteral("out.stl"));
        ASSERT_TRUE(ovra_export::WriteStl(shapes, path));
        const TopoDS_Shape read = ovra_import::ReadStlShape(path);
        ASSERT_FALSE(read.IsNull());
        // Twelve triangles of the box and the cylinder's, one face each.
        EXPECT_GT(Count(read, TopAbs_FACE), 12);
    }
    {
        const QString path = InCase(QStringLiteral("out.brep"));
        ASSERT_TRUE(ovra_export::WriteBrep(shapes, path));
        TopoDS_Shape read;
        BRep_Builder builder;
        ASSERT_TRUE(BRepTools::Read(read, path.toUtf8().constData(), builder));
        EXPECT_EQ(Count(read, TopAbs_SOLID), 2);
        EXPECT_EQ(Count(read, TopAbs_FACE), 9);
    }
    {
        const QString path = InCase(QStringLiteral("out.step"));
        // status is passed as an out-parameter; only the returned result is checked.
        int status = 0;
        // The name "first" given for the first shape is looked for, in quotes, in the written file
        // text below.
        ASSERT_EQ(ovra_export::WriteStepShapes(shapes, path, {"first", ""}, &status),
                  ovra_export::StepShapesResult::Written);
        TopoDS_Shape read;
        EXPECT_GE(StepRoots(path, &read), 1);
        EXPECT_EQ(Count(read, TopAbs_SOLID), 2);
        EXPECT_NE(ovra_test::ReadFile(path.toStdString()).find("'first'"), std::string::npos);
    }
    {
        const QString path = InCase(QStringLiteral("out.vtk"));
        ASSERT_TRUE(ovra_export::WriteVtk(shapes, path));
        const std::string text = ovra_test::ReadFile(path.toStdString());
        // rfind starting at position 0 only tests the prefix: it returns 0 exactly when the text
        // begins with the VTK header.
        EXPECT_EQ(text.rfind("# vtk DataFile", 0), 0u);
        EXPECT_NE(text.find("POLYGONS"), std::string::npos);
    }
}

TEST(GeometryExport, WholeDocumentStepRestoresTheExchangeParameters)
{
    // Builds a two-shape document and sets two STEP write parameters to 0 before the
    // whole-document write; the test passes only if both still read 0 afterwards, so any value the
    // writer changes has to be put back.
    FreshDocument();
    AddToDocument(Box());
    AddToDocument(Cylinder());
    // Init comes first so the STEP parameter names are registered with Interface_Static before
    // they are set.
    STEPCAFControl_Controller::Init();
    Interface_Static::SetIVal("write.step.assembly", 0);
    Interface_Static::SetIVal("write.precision.mode", 0);

    const QString path = InCase(QStringLiteral("doc.stp"));
    ASSERT_TRUE(ovra_export::WriteStepDocument(ShapeDocMgr::GetInstance()->GetDoc(), path));
    TopoDS_Shape read;
    EXPECT_GE(StepRoots(path, &read), 1);
    EXPECT_EQ(Count(read, TopAbs_SOLID), 2);
    EXPECT_EQ(Interface_Static::IVal("write.step.assembly"), 0);
    EXPECT_EQ(Interface_Static::IVal("write.precision.mode"), 0);
}

TEST(GeometryExport, WritesFailIntoAMissingFolder)
{
    const std::vector<TopoDS_Shape> shapes = {Box()};
    // "missing" is never created, so every path below lies in a folder that does not exist.
    const QString path = InCase(QStringLiteral("missing/out"));
    EXPECT_FALSE(ovra_export::WriteIges(shapes, path + QStringLiteral(".igs")));
    EXPECT_FALSE(ovra_export::WriteStl(shapes, path + QStringLiteral(".stl")));
    EXPECT_FALSE(ovra_export::WriteBrep(shapes, path + QStringLiteral(".brep")));
    EXPECT_FALSE(ovra_export::WriteVtk(shapes, path + QStringLiteral(".vtk")));
    // The STEP writer reports through a result enum rather than a bool; WriteFailed is the value
    // expected when the folder is absent.
    EXPECT_EQ(ovra_export::WriteStepShapes(shapes, path + QStringLiteral(".step"), {}),
              ovra_export::StepShapesResult::WriteFailed);
    // None of the writers may create the missing folder on the way.
    EXPECT_FALSE(QFileInfo::exists(InCase(QStringLiteral("missing"))));
}

TEST(GeometryImport, ReadersGiveNothingForMissingOrForeignFiles)
{
    // A plain-text file under an IGES suffix and an empty STL file; with the two absent paths they
    // give four inputs, on which the IGES reader returns an empty list and the STL reader a null
    // shape.
    ASSERT_TRUE(ovra_test::WriteFile(InCase(QStringLiteral("text.igs")).toStdString(), "not an iges file\n"));
    ASSERT_TRUE(ovra_test::WriteFile(InCase(QStringLiteral("empty.stl")).toStdString(), ""));
    EXPECT_TRUE(ovra_import::ReadIgesShapes(InCase(QStringLiteral("missing.igs"))).empty());
    EXPECT_TRUE(ovra_import::ReadIgesShapes(InCase(QStringLiteral("text.igs"))).empty());
    EXPECT_TRUE(ovra_import::ReadStlShape(InCase(QStringLiteral("missing.stl"))).IsNull());
    EXPECT_TRUE(ovra_import::ReadStlShape(InCase(QStringLiteral("empty.stl"))).IsNull());
}

TEST(GeometryImport, AddedShapeCarriesNameColourModeAndImportRecord)
{
    Handle(TDocStd_Document) doc = FreshDocument();
    const TopoDS_Shape box = Box();
    // The shape is added inside an ImportTransaction, and Commit turns it into one undo step,
    // which GetAvailableUndos confirms below.
    ovra_import::ImportTransaction transaction(doc);
    // The three numbers after the name are the colour channels read back just below.
    const TDF_Label label = ovra_import::AddImportedShape(doc, box, "part_1", 0.2, 0.4, 0.6, true);
    transaction.Commit();
    ASSERT_FALSE(label.IsNull());
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    EXPECT_EQ(labels->GetShapeName(&box), "part_1");
    double r = 0, g = 0, b = 0;
    ASSERT_TRUE(labels->GetShapeColor(box, r, g, b));
    EXPECT_NEAR(r, 0.2, 1e-9);
    EXPECT_NEAR(g, 0.4, 1e-9);
    EXPECT_NEAR(b, 0.6, 1e-9);
    EXPECT_EQ(labels->GetShapeDisplayMode(box), "surface");
    EXPECT_EQ(labels->GetPrimitiveType(box), 17);
    const FeatureHistoryItem* feature = FeatureHistoryManager::GetInstance().GetFeatureByLabel(label);
    ASSERT_NE(feature, nullptr);
    EXPECT_EQ(feature->type, "Import");
    EXPECT_EQ(doc->GetAvailableUndos(), 1);

    // A random colour lies in [0, 1).
    const TopoDS_Shape other = Cylinder();
    ovra_import::ImportTransaction second(doc);
    // Passing -1 in every channel is what leads to the random colour checked after the commit.
    ovra_import::AddImportedShape(doc, other, "part_2", -1, -1, -1, false);
    second.Commit();
    ASSERT_TRUE(labels->GetShapeColor(other, r, g, b));
    for (double channel : {r, g, b}) {
        EXPECT_GE(channel, 0.0);
        EXPECT_LT(channel, 1.0);
    }
}

TEST(GeometryImport, TransactionLeavesAnOpenCommandToItsOwner)
{
    Handle(TDocStd_Document) doc = FreshDocument();
    {
        // This transaction opens its own command and leaves scope without Commit, so neither the
        // shape nor an open command remains.
        ovra_import::ImportTransaction dropped(doc);
        EXPECT_TRUE(dropped.Opened());
        ovra_import::AddImportedShape(doc, Box(), "gone", 0, 0, 0, true);
    }
    EXPECT_TRUE(ShapeLabelMgr::GetAllShapes(doc).empty());
    EXPECT_FALSE(doc->HasOpenCommand());

    // With a command already open, the transaction opens none (Opened is false), so its Abort
    // leaves the owner's command with the shape in it; the owner's commit then keeps exactly one
    // shape.
    doc->NewCommand();
    {
        ovra_import::ImportTransaction nested(doc);
        EXPECT_FALSE(nested.Opened());
        ovra_import::AddImportedShape(doc, Box(), "kept", 0, 0, 0, true);
        nested.Abort();
    }
    EXPECT_TRUE(doc->HasOpenCommand());
    doc->CommitCommand();
    EXPECT_EQ(ShapeLabelMgr::GetAllShapes(doc).size(), 1u);
}

TEST(GeometryImport, RepeatedShapesOfAStepReadGetCopies)
{
    const TopoDS_Shape box = Box();
    // Three entries: a named box flagged as coloured, the same box moved by an identity location
    // so it shares the box's TShape, and a cylinder.
    std::vector<StepShapeData> list(3);
    list[0].shape = box;
    list[0].name = "a";
    list[0].hasColor = true;
    list[0].colorR = 1.0;
    list[1].shape = box.Moved(TopLoc_Location(gp_Trsf()));
    list[1].name = "b";
    list[2].shape = Cylinder();
    list[2].name = "c";
    std::vector<TopoDS_Shape> asRead;
    // The second entry is replaced by a copy with a TShape of its own but the same 6 faces and
    // name, while asRead keeps the shapes as given, shared TShape included.
    const std::vector<StepShapeData> items = ovra_import::StepImportItems(list, {}, &asRead);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_TRUE(items[0].shape.IsSame(box));
    EXPECT_FALSE(items[1].shape.TShape() == box.TShape());
    EXPECT_EQ(Count(items[1].shape, TopAbs_FACE), 6);
    EXPECT_EQ(items[1].name, "b");
    EXPECT_TRUE(items[0].hasColor);
    // The colour of the first entry is not passed on to the copy of the repeated shape.
    EXPECT_FALSE(items[1].hasColor);
    ASSERT_EQ(asRead.size(), 3u);
    EXPECT_TRUE(asRead[1].TShape() == box.TShape());

    // Without a data list the name map is the source, in map order, without colours.
    const std::map<std::string, TopoDS_Shape> byName = {{"z", Box()}, {"m", Cylinder()}};
    // With an empty data list the items come from the std::map, which orders its keys, so "m"
    // comes before "z".
    const std::vector<StepShapeData> fromMap = ovra_import::StepImportItems({}, byName);
    ASSERT_EQ(fromMap.size(), 2u);
    EXPECT_EQ(fromMap[0].name, "m");
    EXPECT_EQ(fromMap[1].name, "z");
    EXPECT_FALSE(fromMap[0].hasColor);
}

} // namespace test_geometry_io_cpp
