// The Mesh menu's entries and "Box--Debug": INP import and export with their messages, silent
// cancels, the meshing command's dialog, and three debug boxes with the IGES dump of the
// debug switch.
#include "MeshMenuHandlers.h"

#include "CommandTestSupport.h"
#include "OvraModalAnswer.h"

#include "CoreDocument.h"
#include "MeshCommand.h"
#include "OvraCommandManager.h"
#include "OvraMeshDialog.h"
#include "OvraSelectionMgr.h"
#include "OvraShapeEntity.h"
#include "SarnTopGUIManager.h"
#include "ShapeLabelMgr.h"

#include "OvraTestSupport.h"

#include <BRepBndLib.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <Bnd_Box.hxx>
#include <gp_Pnt.hxx>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdlib>

namespace test_main_window_mesh_entries_cpp {

using ovra_test::AcceptFile;
using ovra_test::ModalScript;
using ovra_test::RejectDialog;

// Dialogs beyond the answers are neither answered nor recorded.
static ModalScript AnswerInTurn(std::vector<ModalScript::Answer> answers)
{
    ModalScript::Options options;
    options.leaveExtra = true;
    return ModalScript(std::move(answers), options);
}

namespace {

using Messages = std::vector<std::pair<int, QString>>;

// Each test opens the document, empties the mesh store and gets its own case folder for the INP
// files it writes.
class MainWindowMeshEntries : public ::testing::Test
{
protected:
    void SetUp() override
    {
        command_test::StartWithDocument();
        ClearAllMeshes();
        m_folder = QString::fromStdString(ovra_test::CaseFolder());
    }

    // Returns an answer that expects a QFileDialog and accepts it with the given path. The ASSERT
    // inside the lambda only ends the lambda, not the test.
    static std::function<void(QWidget*)> Choose(const QString& path)
    {
        return [path](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            AcceptFile(dialog, path);
        };
    }
    // Two coarse meshes in the store, made by the meshing command without its dialog.
    static void TwoMeshes()
    {
        // The selection is replaced by two 10-unit boxes placed 20 apart on x. The check at the
        // end expects one stored mesh per box.
        OvraSelectionMgr::GetInstance()->ClearSelList();
        OvraSelectionMgr::GetInstance()->AddShapesToSelectionList(
            {BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 10, 10, 10).Shape(),
             BRepPrimAPI_MakeBox(gp_Pnt(20, 0, 0), 10, 10, 10).Shape()});
        OvraMeshDialogParams params;
        // A global size of 5 with sizes between 2.5 and 5 keeps the meshes coarse.
        params.globalSize = 5.0;
        params.minSize = 2.5;
        params.maxSize = 5.0;
        // The command is given its parameters and run directly, so no mesh dialog appears.
        MeshCommand command;
        command.SetParams(params);
        command.Execute();
        ASSERT_EQ(MeshCommand::storedMeshes().size(), 2u);
    }

    QString m_folder;
    SarnTopGUIManager* m_manager = SarnTopGUIManager::GetInstance();
};

} // namespace

TEST_F(MainWindowMeshEntries, ExportCountsFilesAndCancelsSilently)
{
    command_test::MessageCapture messages;
    // With no meshes stored, export reports the "no mesh" line before any dialog and stops.
    OnExportMeshInp(m_manager);
    EXPECT_EQ(messages.Messages(),
              (Messages{{0, QStringLiteral("Export INP: no mesh available. Please generate a mesh first.")}}));

    TwoMeshes();
    // A second capture collects only the messages that follow, so the rejected dialog can be shown
    // to add none.
    command_test::MessageCapture exportMessages;
    {
        ModalScript answers = AnswerInTurn({RejectDialog()});
        OnExportMeshInp(m_manager);
        EXPECT_EQ(answers.Titles(), QStringList{QStringLiteral("Export Mesh as Abaqus INP")});
    }
    EXPECT_TRUE(exportMessages.Messages().empty());
    {
        // Choosing pair.inp with two meshes stored gives one file per mesh, numbered from 1:
        // pair_1.inp and pair_2.inp.
        ModalScript answers = AnswerInTurn({Choose(m_folder + QStringLiteral("/pair.inp"))});
        OnExportMeshInp(m_manager);
    }
    EXPECT_EQ(exportMessages.Messages(), (Messages{{0, QStringLiteral("Export INP: 2 file(s) written.")}}));
    EXPECT_TRUE(QFile::exists(m_folder + QStringLiteral("/pair_1.inp")));
    EXPECT_TRUE(QFile::exists(m_folder + QStringLiteral("/pair_2.inp")));

    // Exporting leaves the stored meshes in place.
    EXPECT_TRUE(MeshCommand::hasMeshes());
}

TEST_F(MainWindowMeshEntries, ImportShowsTheMeshAndCancelsSilently)
{
    TwoMeshes();
    // Writes one file per stored mesh and returns the count, 2, giving one_1.inp and one_2.inp
    // under the numbering above.
    ASSERT_EQ(MeshCommand::exportToINP((m_folder + QStringLiteral("/one.inp")).toStdString(), true, true), 2);
    // The store is emptied, so whatever is present after the import comes from the file alone.
    ClearAllMeshes();
    EXPECT_FALSE(MeshCommand::hasMeshes());

    command_test::MessageCapture messages;
    {
        ModalScript answers = AnswerInTurn({RejectDialog()});
        OnImportMeshInp(m_manager);
        EXPECT_EQ(answers.Titles(), QStringList{QStringLiteral("Import Mesh from Abaqus INP")});
    }
    EXPECT_TRUE(messages.Messages().empty());

    {
        // Importing one_1.inp adds one mesh, with a success line that begins with the node count.
        ModalScript answers = AnswerInTurn({Choose(m_folder + QStringLiteral("/one_1.inp"))});
        OnImportMeshInp(m_manager);
    }
    EXPECT_EQ(MeshCommand::storedMeshes().size(), 1u);
    ASSERT_FALSE(messages.Messages().empty());
    EXPECT_TRUE(messages.Messages().back().second.startsWith(QStringLiteral("Import INP: nodes=")));

    // A file that holds no mesh: the failure line; the imported mesh stays.
    QFile bad(m_folder + QStringLiteral("/bad.inp"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The file has a heading line but no mesh data, so loading it must fail.
    bad.write("*Heading\nnothing here\n");
    bad.close();
    {
        ModalScript answers = AnswerInTurn({Choose(bad.fileName())});
        OnImportMeshInp(m_manager);
    }
    // The failure is reported as the last message, and the mesh imported earlier is kept.
    EXPECT_EQ(messages.Messages().back(), (std::pair<int, QString>{0, QStringLiteral("Import INP: failed to load file.")}));
    EXPECT_EQ(MeshCommand::storedMeshes().size(), 1u);

    // Clearing empties the mesh store left by the earlier import.
    OnClearMesh();
    EXPECT_FALSE(MeshCommand::hasMeshes());
}

TEST_F(MainWindowMeshEntries, GenerateMeshShowsTheMeshDialog)
{
    OvraSelectionMgr::GetInstance()->ClearSelList();
    // One box is selected, so the command has something to mesh and reaches its dialog.
    OvraSelectionMgr::GetInstance()->AddShapesToSelectionList({BRepPrimAPI_MakeBox(10, 10, 10).Shape()});
    ModalScript answers = AnswerInTurn({RejectDialog()});
    OnGenerateMesh();
    // Exactly one dialog is seen. Rejecting it leaves the store empty.
    EXPECT_EQ(answers.Titles().size(), 1);
    EXPECT_FALSE(MeshCommand::hasMeshes());
}

TEST_F(MainWindowMeshEntries, ThreeDebugBoxesAndTheDumpOfTheSwitch)
{
    ::setenv("XDG_CACHE_HOME", (m_folder + QStringLiteral("/cache")).toUtf8().constData(), 1);
    ::unsetenv("OVRA_DEBUG_GEOMETRY_MODE");
    // The document is handed to the manager and its size taken, so the boxes added below can be
    // counted.
    CoreDocument* doc = CoreDocument::GetInstance();
    m_manager->SetDoc(doc);
    const std::size_t before = doc->GetEntities().size();
    // The dump path follows XDG_CACHE_HOME, set just above, so the dump lands in this case's
    // folder and never in a shared cache.
    EXPECT_TRUE(DebugBoxDumpPath().startsWith(m_folder + QStringLiteral("/cache/")));
    EXPECT_TRUE(DebugBoxDumpPath().endsWith(QStringLiteral("/debug_box.igs")));

    // Without the switch a box is still added, but no dump file is written.
    OnCreateDebugBox(m_manager);
    EXPECT_FALSE(QFile::exists(DebugBoxDumpPath()));
    ::setenv("OVRA_DEBUG_GEOMETRY_MODE", "1", 1);
    // Both calls made with the switch on write the dump, so the file exists and is not empty
    // afterwards.
    OnCreateDebugBox(m_manager);
    OnCreateDebugBox(m_manager);
    ::unsetenv("OVRA_DEBUG_GEOMETRY_MODE");
    EXPECT_TRUE(QFileInfo(DebugBoxDumpPath()).size() > 0);

    // Three entities are added, one per call, whichever way the switch was set.
    ASSERT_EQ(doc->GetEntities().size(), before + 3);
    int boxes = 0;
    for (const auto& [key, entity] : doc->GetEntities()) {
        const TopoDS_Shape shape = entity->GetTopoDSShape();
        Bnd_Box box;
        BRepBndLib::Add(shape, box, false);
        double x0, y0, z0, x1, y1, z1;
        box.Get(x0, y0, z0, x1, y1, z1);
        // A match needs bounds from (0,0,0) to (10,20,30) within 1e-6 on every axis. Each debug
        // box has those sizes, so exactly three entities match.
        if (std::abs(x0) < 1e-6 && std::abs(y0) < 1e-6 && std::abs(z0) < 1e-6 && std::abs(x1 - 10) < 1e-6 &&
            std::abs(y1 - 20) < 1e-6 && std::abs(z1 - 30) < 1e-6)
            ++boxes;
    }
    EXPECT_EQ(boxes, 3);
    // Not undoable: nothing on the command manager's stack.
    EXPECT_EQ(OvraCommandManager::GetInstance()->GetUndoStack().size(), 0u);
}

} // namespace test_main_window_mesh_entries_cpp
