// The export command by path: every format read back, the selection in every format, the
// messages and the remembered folder.

#include "CommandTestSupport.h"
#include "ExportGeometryCommand.h"
#include "GeometryFileReaders.h"
#include "OvraCommandManager.h"
#include "OvraSelectionMgr.h"
#include "OvraTestSupport.h"
#include "ProjectState.h"

#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <QDir>
#include <STEPControl_Reader.hxx>

#include <gtest/gtest.h>

namespace test_export_command_cpp {

using namespace io_test;

namespace {

// Joins a file name onto the per-case folder from ovra_test::CaseFolder, so every file a case
// writes or checks lies in that one folder.
QString InCase(const QString& name)
{
    return QDir(QString::fromStdString(ovra_test::CaseFolder())).filePath(name);
}

// Builds an export command with its path preset and runs it through RunUICommand; selectionOnly
// chooses between the whole document and the current selection, and the tests compare the returned
// status with fixed numbers such as 1 and 3.
int Export(const QString& path, bool selectionOnly)
{
    auto* command = new ExportGeometryCommand(selectionOnly);
    command->SetFilePath(path);
    return RunUICommand(command);
}

// Solids and faces of what a file holds, read back with the kernel's readers.
std::pair<int, int> ReadBack(const QString& path)
{
    // The reader is picked by the upper-cased suffix, so "all.BREP" and "sel.brep" take the same
    // branch; a suffix with no branch, such as VTK, leaves the shape default-constructed.
    const QString suffix = QFileInfo(path).suffix().toUpper();
    TopoDS_Shape shape;
    if (suffix == QLatin1String("STEP") || suffix == QLatin1String("STP")) {
        STEPControl_Reader reader;
        // A STEP file that does not parse gives {-1, -1}, which differs from every positive count
        // a case expects.
        if (reader.ReadFile(path.toUtf8().constData()) != IFSelect_RetDone)
            return {-1, -1};
        reader.TransferRoots();
        shape = reader.OneShape();
    } else if (suffix == QLatin1String("IGS")) {
        BRep_Builder builder;
        TopoDS_Compound all;
        builder.MakeCompound(all);
        // The IGES reader returns its roots as separate shapes, so they are gathered into one
        // compound and counted the same way as the other formats.
        for (const TopoDS_Shape& s : ovra_import::ReadIgesShapes(path))
            builder.Add(all, s);
        shape = all;
    } else if (suffix == QLatin1String("BREP")) {
        BRep_Builder builder;
        // A BREP file that BRepTools cannot read also gives {-1, -1}.
        if (!BRepTools::Read(shape, path.toUtf8().constData(), builder))
            return {-1, -1};
    } else if (suffix == QLatin1String("STL")) {
        shape = ovra_import::ReadStlShape(path);
    }
    // Worked numbers: a box has 6 faces and a cylinder 3, so the two-solid document reads back as
    // 2 solids and 9 faces.
    return {Count(shape, TopAbs_SOLID), Count(shape, TopAbs_FACE)};
}

// Each case starts from a fresh command document holding the default box at the origin and the
// cylinder at x = 30, each added in its own transaction; m_log is a member, so it records from the
// fixture's construction on.
class ExportCommand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FreshCommandDocument();
        m_box = AddToDocument(Box());
        m_cylinder = AddToDocument(Cylinder());
    }

    TopoDS_Shape m_box;
    TopoDS_Shape m_cylinder;
    CapturedMessages m_log;
};

} // namespace

TEST_F(ExportCommand, EveryFormatOfTheWholeDocumentReadsBack)
{
    struct Case
    {
        const char* name;
        int solids;
        int faces;
        const char* message;
        int level;
    };
    // In a row, solids 0 skips the solid check, faces -1 asks only for more than 12 faces (STL
    // holds triangles), and solids -1 skips reading back entirely, as for VTK, whose text is
    // checked after the loop.
    const Case cases[] = {
        {"all.step", 2, 9, "Successfully write all shapes to file", 0},
        {"all.igs", 0, 9, "Successfully write to file", 0},
        {"all.BREP", 2, 9, "Successfully exported to BREP: ", 0},
        {"all.stl", 0, -1, "Successfully exported to STL: ", 0},
        {"all.vtk", -1, -1, "Successfully exported to VTK: ", 0},
    };
    for (const Case& c : cases) {
        m_log.Clear();
        const QString path = InCase(QString::fromLatin1(c.name));
        // Never kept for undo.
        EXPECT_EQ(Export(path, false), 1) << c.name;
        EXPECT_TRUE(QFileInfo::exists(path)) << c.name;
        const QString text = QString::fromLatin1(c.message);
        // Some success messages end with the file path and some do not, so both forms are accepted
        // at the expected level.
        EXPECT_TRUE(m_log.Has(c.level, text) || m_log.Has(c.level, text + path)) << c.name;
        EXPECT_TRUE(m_log.Has(1, QStringLiteral("Finish Export"))) << c.name;
        if (c.solids < 0)
            continue;
        const std::pair<int, int> read = ReadBack(path);
        if (c.solids > 0)
            EXPECT_EQ(read.first, c.solids) << c.name;
        if (c.faces > 0)
            EXPECT_EQ(read.second, c.faces) << c.name;
        else
            EXPECT_GT(read.second, 12) << c.name;
    }
    const std::string vtk = ovra_test::ReadFile(InCase(QStringLiteral("all.vtk")).toStdString());
    EXPECT_NE(vtk.find("POLYGONS"), std::string::npos);
    // Every path written lay in the case folder, so that folder is what the settings remember as
    // the last export folder.
    EXPECT_EQ(MakeProductSettings()->value(QStringLiteral("LastExportFilePath")).toString(),
              QString::fromStdString(ovra_test::CaseFolder()));
}

TEST_F(ExportCommand, SelectionMeansSelectionInEveryFormat)
{
    // Only the cylinder is selected, so each file should hold its 3 faces; the STL file holds
    // triangles instead, so there only a positive face count is asked.
    OvraSelectionMgr::GetInstance()->AddToSelectionList(m_cylinder);
    for (const char* name : {"sel.step", "sel.igs", "sel.brep", "sel.stl"}) {
        const QString path = InCase(QString::fromLatin1(name));
        Export(path, true);
        const std::pair<int, int> read = ReadBack(path);
        if (QFileInfo(path).suffix() == QLatin1String("stl"))
            EXPECT_GT(read.second, 0) << name;
        else
            EXPECT_EQ(read.second, 3) << name;
    }
    EXPECT_TRUE(m_log.Has(0, QStringLiteral("Successfully export selected shapes to STEP file: ") + InCase(QStringLiteral("sel.step"))));
}

TEST_F(ExportCommand, EmptySelectionIsRefused)
{
    // With nothing selected the command returns 3, logs a level-2 message and creates no file.
    EXPECT_EQ(Export(InCase(QStringLiteral("none.step")), true), 3);
    EXPECT_TRUE(m_log.Has(2, QStringLiteral("No shapes are selected ")));
    EXPECT_FALSE(QFileInfo::exists(InCase(QStringLiteral("none.step"))));
}

TEST_F(ExportCommand, UnknownSuffixWritesNothingAndFailuresAreReported)
{
    // An unknown suffix writes no file and logs nothing except the closing "Finish Export", which
    // is why exactly one message is expected.
    Export(InCase(QStringLiteral("model.obj")), false);
    EXPECT_EQ(m_log.All().size(), 1u);
    EXPECT_TRUE(m_log.Has(1, QStringLiteral("Finish Export")));
    EXPECT_FALSE(QFileInfo::exists(InCase(QStringLiteral("model.obj"))));

    m_log.Clear();
    // Into a folder that does not exist, BREP and STL report their failure at level 2, while the
    // STEP failure is expected at level 0.
    Export(InCase(QStringLiteral("missing/model.brep")), false);
    EXPECT_TRUE(m_log.Has(2, QStringLiteral("Failed to write BREP file")));
    Export(InCase(QStringLiteral("missing/model.stl")), false);
    EXPECT_TRUE(m_log.Has(2, QStringLiteral("Failed to write STL file")));
    Export(InCase(QStringLiteral("missing/model.step")), false);
    EXPECT_TRUE(m_log.Has(0, QStringLiteral("Failed write to file")));
}

TEST_F(ExportCommand, StlMeshesUntriangulatedShapesFirst)
{
    // Freshly made solids carry no triangulation; the file still holds triangles.
    const QString path = InCase(QStringLiteral("fresh.stl"));
    // The box alone needs 12 triangles (6 faces, 2 each), so more than 12 faces shows the cylinder
    // was meshed too before writing.
    Export(path, false);
    EXPECT_GT(ReadBack(path).second, 12);
}

} // namespace test_export_command_cpp
