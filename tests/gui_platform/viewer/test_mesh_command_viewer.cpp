// The meshing command with a viewer: mesh actors reach the renderer, a new run or a
// successful import replaces them, a cancelled dialog or a failed import keeps them, and
// clearing takes them out.

#include "CommandTestSupport.h"
#include "ViewerTestFixture.h"

#include "MeshCommand.h"
#include "OvraGUIPlatformDefs.h"
#include "OvraMeshDialog.h"
#include "OvraSelectionMgr.h"
#include "SarnBasicViewer.h"
#include "SarnTopGUIManager.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <gp_Pnt.hxx>

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <vtkActorCollection.h>
#include <vtkRenderer.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace test_mesh_command_viewer_cpp {

using namespace command_test;

namespace {

// Fixture that registers its viewer under the geometry key and starts each test with an empty
// selection. TearDown clears all meshes while the viewer is still registered, so their actors are
// taken out of its renderer before it is unhooked.
class MeshCommandViewer : public viewer_test::ViewerFixture
{
protected:
    void SetUp() override
    {
        ViewerFixture::SetUp();
        SarnTopGUIManager::GetInstance()->RegisterViewer(kGeometryViewerKey, m_viewer.get());
        OvraSelectionMgr::GetInstance()->ClearSelList();
    }
    void TearDown() override
    {
        ClearAllMeshes();
        OvraSelectionMgr::GetInstance()->ClearSelList();
        SarnTopGUIManager::GetInstance()->RegisterViewer(kGeometryViewerKey, nullptr);
        QApplication::processEvents();
    }

    // A null actor counts as absent; otherwise the renderer's own actor collection is searched.
    bool InRenderer(vtkActor* actor) const
    {
        return actor && m_viewer->GetRenderer()->GetActors()->IsItemPresent(actor) != 0;
    }

    // Meshes exactly the given shapes: the selection is replaced by them and the sizes are set to
    // global 5, min 2.5 and max 5. It returns the command's status code, which the test expects to
    // be 0 on success.
    static int Mesh(const std::vector<TopoDS_Shape>& shapes)
    {
        OvraSelectionMgr::GetInstance()->ClearSelList();
        OvraSelectionMgr::GetInstance()->AddShapesToSelectionList(shapes);
        OvraMeshDialogParams params;
        params.globalSize = 5.0;
        params.minSize = 2.5;
        params.maxSize = 5.0;
        MeshCommand command;
        command.SetParams(params);
        command.Execute();
        return command.GetStatusCode();
    }

    // Each box is 10 wide, so the offsets 0, 20 and 40 leave a gap of 10 between boxes.
    static TopoDS_Shape Box(double x) { return BRepPrimAPI_MakeBox(gp_Pnt(x, 0, 0), 10, 10, 10).Shape(); }
};

TEST_F(MeshCommandViewer, ActorsComeAndGo)
{
    ASSERT_EQ(Mesh({Box(0), Box(20)}), 0);
    // The actor pointers are kept so the test can later check that a replacement took them out of
    // the renderer.
    const std::vector<vtkSmartPointer<vtkActor>> first = MeshCommand::meshActors();
    ASSERT_EQ(first.size(), 2u);
    for (const auto& actor : first)
        EXPECT_TRUE(InRenderer(actor));

    // A cancelled dialog leaves them.
    {
        MeshCommand command;
        // The zero-delay timer fires inside the dialog's modal loop and rejects the active modal
        // dialog; with no modal dialog it does nothing.
        QTimer::singleShot(0, [] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        command.Execute();
        EXPECT_EQ(command.GetStatusCode(), 0);
        EXPECT_EQ(MeshCommand::meshActors().size(), 2u);
        EXPECT_TRUE(InRenderer(first[0]));
    }

    // A new run replaces them.
    ASSERT_EQ(Mesh({Box(40)}), 0);
    ASSERT_EQ(MeshCommand::meshActors().size(), 1u);
    EXPECT_FALSE(InRenderer(first[0]));
    EXPECT_FALSE(InRenderer(first[1]));
    const vtkSmartPointer<vtkActor> second = MeshCommand::meshActors()[0];
    EXPECT_TRUE(InRenderer(second));

    // A failed import keeps them; a good one replaces them.
    ASSERT_EQ(MeshCommand::exportToINP("one.inp", true, true), 1);
    // A missing file must make the import return false and leave the current actor in the
    // renderer.
    EXPECT_FALSE(MeshCommand::importFromINP("absent.inp"));
    EXPECT_TRUE(InRenderer(second));
    EXPECT_TRUE(MeshCommand::importFromINP("one.inp"));
    ASSERT_EQ(MeshCommand::meshActors().size(), 1u);
    EXPECT_FALSE(InRenderer(second));
    const vtkSmartPointer<vtkActor> imported = MeshCommand::meshActors()[0];
    EXPECT_TRUE(InRenderer(imported));

    ClearAllMeshes();
    EXPECT_TRUE(MeshCommand::meshActors().empty());
    EXPECT_FALSE(InRenderer(imported));
    // hasMeshes must agree with the emptied actor list.
    EXPECT_FALSE(MeshCommand::hasMeshes());
}

} // namespace

} // namespace test_mesh_command_viewer_cpp
