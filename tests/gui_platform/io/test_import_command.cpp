// The import command by path: IGES, STL and STEP files (written here by the export writers and
// the kernel) imported as one undo step each, names and colours, repeated shapes, refusals.

#include "CommandTestSupport.h"
#include "FeatureHistoryManager.h"
#include "GeometryExport.h"
#include "ImportGeometryCommand.h"
#include "OvraCommandManager.h"
#include "OvraFaceTriangulationPicker.h"
#include "OvraTestSupport.h"
#include "ProjectState.h"

#include <QDir>
#include <Quantity_Color.hxx>
#include <STEPCAFControl_Writer.hxx>
#include <TDataStd_Name.hxx>
#include <XCAFDoc_ColorTool.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include <gtest/gtest.h>

namespace test_import_command_cpp {

using namespace io_test;

namespace {

// Joins a file name onto the per-case folder, where the written inputs and imported files of a
// case lie.
QString InCase(const QString& name)
{
    return QDir(QString::fromStdString(ovra_test::CaseFolder())).filePath(name);
}

// Runs an import command with its path preset; the tests expect 0 on success, 1 when nothing was
// read or for SAT-family and X_T files, 2 for unsupported types and 3 without a document.
int Import(const QString& path)
{
    auto* command = new ImportGeometryCommand();
    command->SetFilePath(path);
    return RunUICommand(command);
}

// A STEP file of two named parts, the first red, and the first part placed twice.
QString WriteStepWithRepeatedPart(const QString& name)
{
    // Builds an XCAF document by hand and writes it with the kernel's STEP writer, so the import
    // is tested on a file not made by the program's own exporters.
    Handle(TDocStd_Document) doc = new TDocStd_Document("MDTV-XCAF");
    XCAFDoc_DocumentTool::Set(doc->Main(), Standard_False);
    const Handle(XCAFDoc_ShapeTool) shapes = XCAFDoc_DocumentTool::ShapeTool(doc->Main());
    const Handle(XCAFDoc_ColorTool) colours = XCAFDoc_DocumentTool::ColorTool(doc->Main());
    const TDF_Label box = shapes->AddShape(Box(), Standard_False);
    TDataStd_Name::Set(box, "Block");
    // Only the block gets a surface colour; the pin has none.
    colours->SetColor(box, Quantity_Color(1.0, 0.0, 0.0, Quantity_TOC_RGB), XCAFDoc_ColorSurf);
    const TDF_Label cylinder = shapes->AddShape(Cylinder(), Standard_False);
    TDataStd_Name::Set(cylinder, "Pin");
    // The assembly gets three components: the block at the origin, the block again shifted 50
    // along x, and the pin, which is why a STEP import from this file yields three shapes.
    const TDF_Label assembly = shapes->NewShape();
    TDataStd_Name::Set(assembly, "Rig");
    gp_Trsf shift;
    shift.SetTranslation(gp_Vec(50.0, 0.0, 0.0));
    shapes->AddComponent(assembly, box, TopLoc_Location());
    shapes->AddComponent(assembly, box, TopLoc_Location(shift));
    shapes->AddComponent(assembly, cylinder, TopLoc_Location());
    // The assembly structure is brought up to date before the transfer writes it.
    shapes->UpdateAssemblies();
    STEPCAFControl_Writer writer;
    const QString path = InCase(name);
    // A failed transfer or write is only an EXPECT, so the path is returned either way and the
    // import checks then fail.
    EXPECT_TRUE(writer.Transfer(doc, STEPControl_AsIs) && writer.Write(path.toUtf8().constData()) == IFSelect_RetDone);
    return path;
}

class ImportCommand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovra_test::GuiApplication();
        m_doc = FreshCommandDocument();
    }

    // Counts shapes in the document captured at set-up, not whatever document the manager holds
    // later.
    std::size_t Shapes() const { return ShapeLabelMgr::GetAllShapes(m_doc).size(); }

    Handle(TDocStd_Document) m_doc;
    CapturedMessages m_log;
};

} // namespace

TEST_F(ImportCommand, EachFormatByPathIsOneUndoStep)
{
    // Three solids in the IGES file, one mesh body in the STL file and three placements in the
    // STEP file give 3, 1 and 3 new shapes; the upper-case ".IGES" suffix has to be accepted too.
    ASSERT_TRUE(ovra_export::WriteIges({Box(), Cylinder(), Box(40.0)}, InCase(QStringLiteral("a.IGES"))));
    ASSERT_TRUE(ovra_export::WriteStl({Box()}, InCase(QStringLiteral("mesh.stl"))));
    const QString step = WriteStepWithRepeatedPart(QStringLiteral("part.step"));
    struct Case
    {
        QString path;
        std::size_t shapes;
    };
    const Case cases[] = {
        {InCase(QStringLiteral("a.IGES")), 3},
        {InCase(QStringLiteral("mesh.stl")), 1},
        {step, 3},
    };
    // before grows with each import: 0, then 3, 4 and 7.
    std::size_t before = 0;
    for (const Case& c : cases) {
        ASSERT_EQ(Import(c.path), 0) << c.path.toStdString();
        EXPECT_EQ(Shapes(), before + c.shapes) << c.path.toStdString();
        // Undo and then redo move the count by exactly that import's shapes, which shows each
        // import is a single undo step.
        EXPECT_EQ(static_cast<int>(OvraCommandManager::GetInstance()->Undo()), 0);
        EXPECT_EQ(Shapes(), before);
        EXPECT_EQ(static_cast<int>(OvraCommandManager::GetInstance()->Redo()), 0);
        EXPECT_EQ(Shapes(), before + c.shapes);
        before = Shapes();
    }
    // The import message is expected at level 0 with the STEP path filled in.
    EXPECT_TRUE(m_log.Has(0, QStringLiteral("! Importing file: %1").arg(step)));
}

TEST_F(ImportCommand, IgesRootsAreNamedAfterTheFileWithRandomColours)
{
    ASSERT_TRUE(ovra_export::WriteIges({Box(), Cylinder(), Box(40.0)}, InCase(QStringLiteral("a.igs"))));
    ASSERT_EQ(Import(InCase(QStringLiteral("a.igs"))), 0);
    // Each IGES root is named after the file name plus a 1-based index.
    EXPECT_EQ(ShapeNames(), (std::vector<std::string>{"a.igs_1", "a.igs_2", "a.igs_3"}));
    std::vector<double> reds;
    for (const TDF_Label& label : ShapeLabelMgr::GetInstance()->GetAllShapeLabes()) {
        const FeatureHistoryItem* feature = FeatureHistoryManager::GetInstance().GetFeatureByLabel(label);
        ASSERT_NE(feature, nullptr);
        EXPECT_EQ(feature->type, "Import");
        double r = 0, g = 0, b = 0;
        ASSERT_TRUE(ShapeLabelMgr::GetInstance()->GetShapeColor(ShapeLabelMgr::GetInstance()->GetShapeByLabel(label), r, g, b));
        reds.push_back(r);
    }
    // The colours are random, so the test asks only that the three red values are not all equal.
    EXPECT_FALSE(reds[0] == reds[1] && reds[1] == reds[2]);
}

TEST_F(ImportCommand, StepKeepsNamesAndColoursAndCopiesARepeatedPart)
{
    const QString path = WriteStepWithRepeatedPart(QStringLiteral("rig.STP"));
    ASSERT_EQ(Import(path), 0);
    const std::vector<TopoDS_Shape> shapes = ShapeLabelMgr::GetAllShapes(m_doc);
    ASSERT_EQ(shapes.size(), 3u);
    const std::vector<std::string> names = ShapeNames();
    // names[1] belongs to the second placement of the block, which must not carry the same name as
    // the first.
    EXPECT_EQ(names[0], "Block");
    EXPECT_EQ(names[2], "Pin");
    EXPECT_NE(names[1], names[0]);
    // The second placement of the block holds a shape of its own.
    EXPECT_FALSE(shapes[0].TShape() == shapes[1].TShape());
    EXPECT_EQ(Count(shapes[1], TopAbs_FACE), 6);
    double r = 0, g = 0, b = 0;
    ASSERT_TRUE(ShapeLabelMgr::GetInstance()->GetShapeColor(shapes[0], r, g, b));
    // The red set on the block in the STEP file survives the import: red 1 and green 0.
    EXPECT_NEAR(r, 1.0, 1e-6);
    EXPECT_NEAR(g, 0.0, 1e-6);
    EXPECT_TRUE(m_log.Contains(QStringLiteral("Import finished, total time:")));
}

TEST_F(ImportCommand, StepWithoutAViewerLeavesThePickDataToTheFirstPick)
{
    ASSERT_EQ(Import(WriteStepWithRepeatedPart(QStringLiteral("pick.step"))), 0);
    OvraFaceTriangulationPicker* picker = OvraFaceTriangulationPicker::GetInstance();
    const std::vector<TopoDS_Shape> shapes = ShapeLabelMgr::GetAllShapes(m_doc);
    ASSERT_EQ(shapes.size(), 3u);
    for (const TopoDS_Shape& shape : shapes)
        EXPECT_EQ(picker->Find(shape), nullptr);
    // The block's top face from above: the pick builds what the import left out.
    const PickResultsOutput hit = picker->Pick(shapes[0], gp_Pnt(5.0, 2.5, 100.0), gp_Dir(0.0, 0.0, -1.0));
    ASSERT_TRUE(hit.isPicked);
    EXPECT_NEAR(hit.point.Z(), 3.0, 1e-6);
    EXPECT_FALSE(hit.hitFace.IsNull());
    EXPECT_NE(picker->Find(shapes[0]), nullptr);
}

TEST_F(ImportCommand, NothingReadIsAFailureWithoutAnUndoStep)
{
    // A STEP file with only its header and footer, text under an .igs suffix and an empty STL;
    // together with an absent .iges path the first two give the "no shapes were read" message.
    ASSERT_TRUE(ovra_test::WriteFile(InCase(QStringLiteral("empty.step")).toStdString(), "ISO-10303-21;\nEND-ISO-10303-21;\n"));
    ASSERT_TRUE(ovra_test::WriteFile(InCase(QStringLiteral("empty.igs")).toStdString(), "nothing\n"));
    ASSERT_TRUE(ovra_test::WriteFile(InCase(QStringLiteral("empty.stl")).toStdString(), ""));
    const int undos = m_doc->GetAvailableUndos();
    for (const QString& name : {QStringLiteral("empty.step"), QStringLiteral("empty.igs"), QStringLiteral("missing.iges")}) {
        m_log.Clear();
        EXPECT_EQ(Import(InCase(name)), 1) << name.toStdString();
        EXPECT_TRUE(m_log.Has(2, QStringLiteral("Import failed: no shapes were read from ") + InCase(name)))
            << name.toStdString();
    }
    // The empty STL fails with a message of its own, still with status 1.
    EXPECT_EQ(Import(InCase(QStringLiteral("empty.stl"))), 1);
    EXPECT_TRUE(m_log.Has(2, QStringLiteral("Failed to import STL")));
    EXPECT_EQ(Shapes(), 0u);
    EXPECT_EQ(m_doc->GetAvailableUndos(), undos);
    EXPECT_FALSE(m_doc->HasOpenCommand());
    // None of the failed imports left a step, so Undo returns 4, the same value the
    // extended-parser case expects.
    EXPECT_EQ(static_cast<int>(OvraCommandManager::GetInstance()->Undo()), 4);
}

TEST_F(ImportCommand, UnsupportedSuffixesAreRefusedAloud)
{
    struct Case
    {
        const char* name;
        int status;
        const char* text;
    };
    // Two kinds of refusal: status 2 for suffixes with no reader, status 1 for SAT-family and X_T
    // files with their own messages; "model.SAB" shows the suffix is matched regardless of case.
    const Case cases[] = {
        {"model.brep", 2, "Unsupported file type"},
        {"model.obj", 2, "Unsupported file type"},
        {"model.sat", 1, "SAT is supported, but SAB file is not supported yet"},
        {"model.SAB", 1, "SAT is supported, but SAB file is not supported yet"},
        {"model.x_t", 1, "X_T/X_B file is not supported yet"},
    };
    for (const Case& c : cases) {
        m_log.Clear();
        EXPECT_EQ(Import(InCase(QString::fromLatin1(c.name))), c.status) << c.name;
        EXPECT_TRUE(m_log.Has(2, QString::fromLatin1(c.text))) << c.name;
    }
    EXPECT_EQ(Shapes(), 0u);
}

TEST_F(ImportCommand, PresetPathIsRememberedAsTheLastFolder)
{
    ASSERT_TRUE(QDir().mkpath(InCase(QStringLiteral("in"))));
    ASSERT_TRUE(ovra_export::WriteStl({Box()}, InCase(QStringLiteral("in/m.stl"))));
    ASSERT_EQ(Import(InCase(QStringLiteral("in/m.stl"))), 0);
    // The remembered folder is the imported file's folder, not the file path.
    EXPECT_EQ(MakeProductSettings()->value(QStringLiteral("LastFilePath")).toString(), InCase(QStringLiteral("in")));
    // Another folder replaces it; the same folder again leaves it as it is.
    ASSERT_TRUE(QDir().mkpath(InCase(QStringLiteral("out"))));
    ASSERT_TRUE(ovra_export::WriteStl({Box()}, InCase(QStringLiteral("out/m.stl"))));
    ASSERT_EQ(Import(InCase(QStringLiteral("out/m.stl"))), 0);
    EXPECT_EQ(MakeProductSettings()->value(QStringLiteral("LastFilePath")).toString(), InCase(QStringLiteral("out")));
    ASSERT_EQ(Import(InCase(QStringLiteral("in/m.stl"))), 0);
    // A second import from "in" changes nothing, so "in" is still the remembered folder.
    ASSERT_EQ(Import(InCase(QStringLiteral("in/m.stl"))), 0);
    EXPECT_EQ(MakeProductSettings()->value(QStringLiteral("LastFilePath")).toString(), InCase(QStringLiteral("in")));
    // With remembering switched off, an import of the absent m2.stl fails with 1 and the
    // remembered folder stays "in".
    MakeProductSettings()->setValue(QStringLiteral("Options/Import/RememberLastImportDirectory"), false);
    ASSERT_EQ(Import(InCase(QStringLiteral("m2.stl"))), 1);
    EXPECT_EQ(MakeProductSettings()->value(QStringLiteral("LastFilePath")).toString(), InCase(QStringLiteral("in")));
}

TEST_F(ImportCommand, ExtendedParserListsOnlyAndIsNotKept)
{
    // With the STEP parser setting at 2, the import returns 1, adds no shape and leaves no undo
    // step.
    MakeProductSettings()->setValue(QStringLiteral("Options/Import/StepParser"), 2);
    const QString path = WriteStepWithRepeatedPart(QStringLiteral("list.step"));
    EXPECT_EQ(Import(path), 1);
    EXPECT_EQ(Shapes(), 0u);
    EXPECT_EQ(static_cast<int>(OvraCommandManager::GetInstance()->Undo()), 4);
}

TEST_F(ImportCommand, RefusedWithoutADocument)
{
    // Clearing the document handle makes the command refuse with 3 and log "Document is empty" at
    // level 2.
    ShapeDocMgr::GetInstance()->SetDoc(Handle(TDocStd_Document)());
    EXPECT_EQ(Import(InCase(QStringLiteral("x.step"))), 3);
    EXPECT_TRUE(m_log.Has(2, QStringLiteral("Document is empty")));
}

} // namespace test_import_command_cpp
