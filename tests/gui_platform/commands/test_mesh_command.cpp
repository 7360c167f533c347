// The meshing command without a viewer: its checks, the library engine on good, null and
// failing shapes with the store and the summary, the gmsh engine (through a script standing
// in for gmsh), the dialog, the undo stack, and Abaqus import and export.

#include "CommandTestSupport.h"

#include "MeshCommand.h"
#include "OvraCommandManager.h"
#include "OvraGuiTestApplication.h"
#include "OvraMeshData.h"
#include "OvraMeshDialog.h"
#include "OvraSelectionMgr.h"

#include "BrelmMesh.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <gp_Pnt.hxx>

#include <QApplication>
#include <QByteArray>
#include <QDialog>
#include <QRegularExpression>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace test_mesh_command_cpp {

namespace fs = std::filesystem;
using namespace command_test;

namespace {

TopoDS_Shape Box(double x = 0.0)
{
    return BRepPrimAPI_MakeBox(gp_Pnt(x, 0, 0), 10.0, 10.0, 10.0).Shape();
}

// An edge has no face: the library makes no mesh of it.
TopoDS_Shape Edge()
{
    return BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)).Edge();
}

// Replaces the selection with the given shapes, in order; the command's messages number shapes by
// this position, so "shape[3]" is the third shape passed here.
void Select(const std::vector<TopoDS_Shape>& shapes)
{
    // The reference is to the manager's own list, so the insert below edits the selection itself.
    std::vector<TopoDS_Shape>& selection = OvraSelectionMgr::GetInstance()->GetshapeListNoptr();
    OvraSelectionMgr::GetInstance()->ClearSelList();
    // Straight into the list: a null shape has to reach the command as it stands.
    selection.insert(selection.end(), shapes.begin(), shapes.end());
}

// A global size of 5 on the 10-unit boxes keeps meshes small; engine 1 is the value the gmsh tests
// pass, with 0 used for the library engine.
OvraMeshDialogParams Coarse(int engine = 0)
{
    OvraMeshDialogParams params;
    params.engine = engine;
    params.globalSize = 5.0;
    params.minSize = 2.5;
    params.maxSize = 5.0;
    return params;
}

// With parameters set beforehand, Execute meshes without the dialog that TheDialog answers; the
// status is 0 when any shape meshed and 1 when every shape failed, as the tests expect.
int RunWith(const OvraMeshDialogParams& params)
{
    MeshCommand command;
    command.SetParams(params);
    command.Execute();
    return command.GetStatusCode();
}

// The anchored pattern must match the whole message, not a substring, so patterns escape dots and
// parentheses; levels as the tests pair them: 0 progress and summary, 1 one shape's failure, 2 the
// whole run's failure.
bool HasMessage(const MessageCapture& messages, int level, const QString& pattern)
{
    const QRegularExpression expression(QRegularExpression::anchoredPattern(pattern));
    for (const auto& message : messages.Messages())
        if (message.first == level && expression.match(message.second).hasMatch())
            return true;
    return false;
}

class MeshCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartWithDocument();
        OvraSelectionMgr::GetInstance()->ClearSelList();
    }
    // The stored meshes outlive each command and are read through static calls, so they are
    // cleared here to keep one test's meshes out of the next; GMSH_EXE is unset so a fake gmsh
    // does not leak.
    void TearDown() override
    {
        ClearAllMeshes();
        OvraSelectionMgr::GetInstance()->ClearSelList();
        qunsetenv("GMSH_EXE");
    }
};

// With nothing selected the command refuses to run and reports 3 before any run; it is not
// undoable, so Undo and Redo both answer false.
TEST_F(MeshCommandTest, NothingSelected)
{
    MeshCommand command;
    EXPECT_FALSE(command.IsUndoable());
    EXPECT_FALSE(command.CanExecute());
    EXPECT_EQ(command.GetStatusCode(), 3);

    MessageCapture messages;
    command.SetParams(Coarse());
    // runMesh is called straight, past CanExecute, to see how the run itself reports the empty
    // selection: status 7 and one message.
    command.runMesh();
    EXPECT_EQ(command.GetStatusCode(), 7);
    EXPECT_TRUE(messages.Contains(QStringLiteral("Mesh: no shapes selected.")));
    EXPECT_FALSE(command.Undo());
    EXPECT_FALSE(command.Redo());
}

// The three shapes go in this order: the box meshes, the null shape is skipped without a progress
// line, and the edge fails at 1-based index 3; one success is enough for status 0.
TEST_F(MeshCommandTest, GoodNullAndFailingShapes)
{
    Select({Box(), TopoDS_Shape(), Edge()});
    MeshCommand command;
    ASSERT_TRUE(command.CanExecute());
    MessageCapture messages;
    command.SetParams(Coarse());
    command.Execute();
    EXPECT_EQ(command.GetStatusCode(), 0);

    // Only the box's mesh is stored, so the summary's counts are read back from this one entry.
    const std::vector<const OvraMeshData*> stored = MeshCommand::storedMeshes();
    ASSERT_EQ(stored.size(), 1u);
    ASSERT_NE(stored[0]->rawMesh(), nullptr);
    EXPECT_TRUE(MeshCommand::hasMeshes());
    // No viewer: nothing is shown and no actor is listed.
    EXPECT_TRUE(MeshCommand::meshActors().empty());

    EXPECT_TRUE(HasMessage(messages, 0, QStringLiteral("Mesh: shape 1/3 \\.\\.\\.")));
    EXPECT_FALSE(messages.Contains(QStringLiteral("Mesh: shape 2/3")));
    EXPECT_TRUE(HasMessage(messages, 1, QStringLiteral("Mesh: shape\\[3\\] failed: .+")));
    // The summary has two spaces between fields; %1 and %2 are the stored mesh's counts, and the
    // time varies, so it is matched as digits.
    EXPECT_TRUE(HasMessage(messages, 0,
                           QStringLiteral("Mesh: 1/3 shape\\(s\\) OK  nodes=%1  elements=%2  \\(\\d+ms\\)")
                               .arg(stored[0]->nodeCount())
                               .arg(stored[0]->elementCount())));
}

TEST_F(MeshCommandTest, VolumeMeshesHoldTetrahedra)
{
    Select({Box()});
    OvraMeshDialogParams params = Coarse();
    // Element type 2 asks for a volume mesh, checked by the presence of tetrahedra.
    params.elementType = 2;
    EXPECT_EQ(RunWith(params), 0);
    const std::vector<const OvraMeshData*> stored = MeshCommand::storedMeshes();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_GT(stored[0]->rawMesh()->getElementCountByType(TETRAHEDRON), 0);
}

TEST_F(MeshCommandTest, WhenEveryShapeFailsTheOldMeshesAreGoneAllTheSame)
{
    Select({Box()});
    ASSERT_EQ(RunWith(Coarse()), 0);
    ASSERT_TRUE(MeshCommand::hasMeshes());

    // A second run on a shape that cannot mesh returns 1, yet the box mesh from the first run is
    // gone: old meshes are cleared before the new results, whether or not any arrive.
    Select({Edge()});
    MessageCapture messages;
    EXPECT_EQ(RunWith(Coarse()), 1);
    EXPECT_FALSE(MeshCommand::hasMeshes());
    EXPECT_TRUE(HasMessage(messages, 2, QStringLiteral("Mesh: generation failed for all shapes\\.")));
}

// Run through the command manager: the undo stack keeps its size, although the mesh is stored.
TEST_F(MeshCommandTest, KeptOffTheUndoStack)
{
    Select({Box()});
    auto* command = new MeshCommand;
    command->SetParams(Coarse());
    const std::size_t before = OvraCommandManager::GetInstance()->GetUndoStack().size();
    RunUICommand(command);
    EXPECT_EQ(OvraCommandManager::GetInstance()->GetUndoStack().size(), before);
    EXPECT_TRUE(MeshCommand::hasMeshes());
}

// Answers the next modal dialog.
void AnswerDialog(bool accept)
{
    // A zero-delay timer fires once the event loop turns, which happens inside the modal dialog's
    // own loop, so it must be armed before Execute; the ASSERT returns only from the lambda.
    QTimer::singleShot(0, [accept] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        if (accept)
            dialog->accept();
        else
            dialog->reject();
    });
}

TEST_F(MeshCommandTest, TheDialog)
{
    Select({Box()});
    ASSERT_EQ(RunWith(Coarse()), 0);
    // The first entry's address is kept so that, after the cancel, the same entry, not a fresh
    // one, can be checked to still be stored.
    const OvraMeshData* before = MeshCommand::storedMeshes().at(0);

    // Cancelled: nothing meshed, the previous mesh kept, status 0.
    {
        MeshCommand command;
        AnswerDialog(false);
        command.Execute();
        EXPECT_EQ(command.GetStatusCode(), 0);
        ASSERT_EQ(MeshCommand::storedMeshes().size(), 1u);
        EXPECT_EQ(MeshCommand::storedMeshes()[0], before);
    }
    // Accepted: the dialog's parameters (its defaults) are taken and the shape meshed anew.
    {
        MeshCommand command;
        AnswerDialog(true);
        command.Execute();
        EXPECT_EQ(command.GetStatusCode(), 0);
        // Without SetParams the accepted dialog's defaults become the parameters, compared here
        // through globalSize.
        EXPECT_EQ(command.GetParams().globalSize, OvraMeshDialogParams().globalSize);
        EXPECT_EQ(MeshCommand::storedMeshes().size(), 1u);
    }
}

// Writes a shell script named fakegmsh in the working directory and returns its absolute path; the
// inner block closes the stream before owner_all makes the file executable.
std::string FakeGmsh(const std::string& body)
{
    const std::string path = fs::absolute("fakegmsh").string();
    {
        std::ofstream out(path);
        out << "#!/bin/sh\n" << body << "\n";
    }
    fs::permissions(path, fs::perms::owner_all);
    return path;
}

TEST_F(MeshCommandTest, GmshEngineStoresNothing)
{
    // Writes a one-triangle mesh to the path after -o.
    qputenv("GMSH_EXE", QByteArray::fromStdString(FakeGmsh(
                            "while [ $# -gt 1 ]; do shift; done\n"
                            "printf '$Nodes\\n3\\n1 0 0 0\\n2 1 0 0\\n3 0 1 0\\n$EndNodes\\n"
                            "$Elements\\n1\\n1 2 0 1 2 3\\n$EndElements\\n' > \"$1\"")));
    // Both boxes mesh, yet the gmsh engine stores nothing, so the summary reports 2/2 with zero
    // nodes and elements.
    Select({Box(), Box(20)});
    MessageCapture messages;
    EXPECT_EQ(RunWith(Coarse(1)), 0);
    EXPECT_FALSE(MeshCommand::hasMeshes());
    EXPECT_TRUE(HasMessage(messages, 0, QStringLiteral("Mesh: 2/2 shape\\(s\\) OK  nodes=0  elements=0  \\(\\d+ms\\)")));
}

TEST_F(MeshCommandTest, GmshFailureIsReportedPerShape)
{
    // Exit code 1 becomes a level-1 failure for shape 1 and, with no shape left, the level-2
    // failure of the whole run.
    qputenv("GMSH_EXE", QByteArray::fromStdString(FakeGmsh("exit 1")));
    Select({Box()});
    MessageCapture messages;
    EXPECT_EQ(RunWith(Coarse(1)), 1);
    EXPECT_TRUE(HasMessage(messages, 1, QStringLiteral("Mesh\\(Gmsh\\): shape\\[1\\] failed: gmsh.exe exited with code 1")));
    EXPECT_TRUE(HasMessage(messages, 2, QStringLiteral("Mesh: generation failed for all shapes\\.")));
}

TEST_F(MeshCommandTest, ExportNumbersTheFileNameOnly)
{
    // The return value counts files written: 0 with no stored mesh, and no file is made.
    EXPECT_EQ(MeshCommand::exportToINP("nothing.inp", true, true), 0);
    EXPECT_FALSE(fs::exists("nothing.inp"));

    Select({Box()});
    ASSERT_EQ(RunWith(Coarse()), 0);
    EXPECT_EQ(MeshCommand::exportToINP("single.inp", true, true), 1);
    EXPECT_TRUE(fs::exists("single.inp"));
    // A path into a missing directory writes nothing and returns 0.
    EXPECT_EQ(MeshCommand::exportToINP("missing/single.inp", true, true), 0);

    Select({Box(), Box(20)});
    ASSERT_EQ(RunWith(Coarse()), 0);
    ASSERT_EQ(MeshCommand::storedMeshes().size(), 2u);
    fs::create_directories("a.b");
    struct Case
    {
        const char* path;
        const char* first;
        const char* second;
    };
    // With two meshes, _1 and _2 are put before the file name's extension; ".inp" is added when
    // there is none, and "mesh.txt" keeps ".txt".
    const Case cases[] = {
        {"out", "out_1.inp", "out_2.inp"},
        {"a.b/c.inp", "a.b/c_1.inp", "a.b/c_2.inp"},
        {"a.b/c", "a.b/c_1.inp", "a.b/c_2.inp"},
        {"mesh.txt", "mesh_1.txt", "mesh_2.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(MeshCommand::exportToINP(c.path, true, true), 2);
        EXPECT_TRUE(fs::exists(c.first));
        EXPECT_TRUE(fs::exists(c.second));
    }
    // The dot in the directory "a.b" is not taken as an extension, so no "a_1.b" appears.
    EXPECT_FALSE(fs::exists("a_1.b"));
    EXPECT_EQ(MeshCommand::exportToINP("missing/out.inp", true, true), 0);
}

TEST_F(MeshCommandTest, ImportReplacesOnSuccessOnly)
{
    Select({Box(), Box(20)});
    ASSERT_EQ(RunWith(Coarse()), 0);
    ASSERT_EQ(MeshCommand::storedMeshes().size(), 2u);
    ASSERT_EQ(MeshCommand::exportToINP("pair.inp", true, true), 2);
    // pair_1.inp holds the first stored mesh, so its counts are what a reimport must give back.
    const int nodes = MeshCommand::storedMeshes()[0]->nodeCount();
    const int elements = MeshCommand::storedMeshes()[0]->elementCount();

    {
        MessageCapture messages;
        // A failed import keeps both stored meshes and logs at level 2.
        EXPECT_FALSE(MeshCommand::importFromINP("absent.inp"));
        EXPECT_EQ(MeshCommand::storedMeshes().size(), 2u);
        EXPECT_TRUE(HasMessage(messages, 2, QStringLiteral("Import INP: .+")));
    }
    {
        MessageCapture messages;
        // A successful import replaces both meshes with the one read from the file.
        EXPECT_TRUE(MeshCommand::importFromINP("pair_1.inp"));
        ASSERT_EQ(MeshCommand::storedMeshes().size(), 1u);
        EXPECT_EQ(MeshCommand::storedMeshes()[0]->nodeCount(), nodes);
        EXPECT_TRUE(HasMessage(messages, 0,
                               QStringLiteral("Import INP: nodes=%1  elements=%2  \\(\\d+ms\\)").arg(nodes).arg(elements)));
    }
    ClearAllMeshes();
    EXPECT_FALSE(MeshCommand::hasMeshes());
}

} // namespace

} // namespace test_mesh_command_cpp
