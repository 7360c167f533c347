// Deleting faces: the factory's choice, the grouping and its refusals, the shell left over,
// the write-back that checks every entry first, undo and redo over several owners.

#include "features/FeatureTestSupport.h"

#include "DeleteCommand.h"
#include "DeleteFacesCommand.h"
#include "OvraSelectionMgr.h"
#include "ShapeLabelMgr.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>

#include <gtest/gtest.h>

namespace test_delete_faces_cpp {

using namespace feature_test;

namespace {

std::vector<TopoDS_Shape> SubShapes(const TopoDS_Shape& shape, TopAbs_ShapeEnum kind)
{
    // TopExp::MapShapes puts each distinct subshape in the map once, and the map is indexed from
    // 1, so shared edges are not repeated.
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(shape, kind, map);
    std::vector<TopoDS_Shape> shapes;
    for (int i = 1; i <= map.Extent(); ++i)
        shapes.push_back(map(i));
    return shapes;
}

std::vector<TopoDS_Shape> Faces(const TDF_Label& label, int count)
{
    std::vector<TopoDS_Shape> faces = SubShapes(ShapeAt(label), TopAbs_FACE);
    // Keeps the first count faces in map order; a count above the number of faces would pad the
    // list with null shapes.
    faces.resize(count);
    return faces;
}

} // namespace

TEST(DeleteFaces, TheFactoryChoosesByKindAndRefuses)
{
    const auto doc = StartFeatureDocument();
    const TDF_Label a = ShownBox(doc, 0, 0, 0);
    const TDF_Label b = ShownBox(doc, 20, 0, 0);
    QString error;
    // An empty list and a shape that belongs to no document label are both refused with their own
    // texts; a null error pointer is accepted too.
    EXPECT_EQ(CreateDeleteCommandForShapes({}, &error), nullptr);
    EXPECT_EQ(error, "No shape selected for delete.");
    EXPECT_EQ(CreateDeleteCommandForShapes({BRepPrimAPI_MakeBox(1, 1, 1).Shape()}, &error), nullptr);
    EXPECT_EQ(error, "Delete target is not bound to a document shape.");
    EXPECT_EQ(CreateDeleteCommandForShapes({}, nullptr), nullptr);

    // An edge designates its top-level shape; one shape named twice is deleted once.
    const TopoDS_Shape edge = SubShapes(ShapeAt(a), TopAbs_EDGE)[0];
    // The edge and the box resolve to the same label, so two targets remain, a and then b, in the
    // order they first appear.
    std::unique_ptr<IUICommand> whole(CreateDeleteCommandForShapes({edge, ShapeAt(a), ShapeAt(b)}, &error));
    auto* deleteCommand = dynamic_cast<DeleteCommand*>(whole.get());
    ASSERT_NE(deleteCommand, nullptr);
    ASSERT_EQ(deleteCommand->GetTargetLabels().size(), 2u);
    EXPECT_TRUE(deleteCommand->GetTargetLabels()[0].IsEqual(a));
    EXPECT_TRUE(deleteCommand->GetTargetLabels()[1].IsEqual(b));
    // A null shape resolves to no label.
    EXPECT_TRUE(FindDeleteTargetLabel(TopoDS_Shape()).IsNull());

    // A list made only of faces makes the factory choose the face deletion command.
    std::unique_ptr<IUICommand> faces(CreateDeleteCommandForShapes(Faces(a, 1), &error));
    EXPECT_NE(dynamic_cast<DeleteFacesToShellCommand*>(faces.get()), nullptr);
    // A face with a whole shape: refused by the face validation.
    EXPECT_EQ(CreateDeleteCommandForShapes({ShapeAt(b), Faces(a, 1)[0]}, &error), nullptr);
    EXPECT_EQ(error, "Delete face only supports face-only selection.");
}

TEST(DeleteFaces, GroupingRefusals)
{
    const auto doc = StartFeatureDocument();
    const TDF_Label box = ShownBox(doc, 0, 0, 0);
    const TopoDS_Shape face = Faces(box, 1)[0];
    const TopoDS_Shape edge = SubShapes(ShapeAt(box), TopAbs_EDGE)[0];
    // A compound of a box, as a top-level shape of its own.
    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    builder.Add(compound, BRepPrimAPI_MakeBox(gp_Pnt(50, 0, 0), 2, 2, 2).Shape());
    edit_test::Committed(doc, [&] {
        return ShapeLabelMgr::GetInstance()->AddNewShapeToDocAndGetLabel(doc, compound);
    });
    // The compound was added as a top-level shape, so its face resolves to an owner that is
    // neither a solid nor a shell.
    const TopoDS_Shape compoundFace = SubShapes(compound, TopAbs_FACE)[0];
    const struct
    {
        std::vector<TopoDS_Shape> shapes;
        const char* text;
    } cases[] = {
        {{}, "No face selected for delete."},
        {{face, edge}, "Delete face only supports face-only selection."},
        {{edge, face}, "Delete face only supports face-only selection."},
        {{TopoDS_Shape()}, "Delete face only supports face-only selection."},
        {{SubShapes(BRepPrimAPI_MakeBox(1, 1, 1).Shape(), TopAbs_FACE)[0]},
         "Delete face failed: cannot resolve owning shape."},
        {{compoundFace}, "Delete face only supports faces on top-level solid or shell shapes."},
        {Faces(box, 6), "Delete face would remove all faces from the owning shape."},
    };
    for (const auto& c : cases) {
        std::vector<FaceDeletionGroup> groups;
        QString error;
        // Each case fails the grouping with exactly the expected text and also fails
        // ValidateFaceDeletion.
        EXPECT_FALSE(GroupFacesByOwner(c.shapes, groups, &error)) << c.text;
        EXPECT_EQ(error.toStdString(), c.text);
        EXPECT_FALSE(ValidateFaceDeletion(c.shapes, nullptr));
        // Through the manager: the text at level 2 and a refusal.
        MessageCapture messages;
        auto* command = new DeleteFacesToShellCommand();
        command->SetShapes(c.shapes);
        // Nonempty cases go through the manager and come back as refusals (3); the empty case is
        // deleted by hand and never run.
        if (!c.shapes.empty()) {
            EXPECT_EQ(RunUICommand(command), 3);
            EXPECT_EQ(messages.Text().toStdString(), c.text);
        } else {
            delete command;
        }
    }
    // The same face twice counts once; five of six faces pass.
    std::vector<FaceDeletionGroup> groups;
    std::vector<TopoDS_Shape> five = Faces(box, 5);
    // A reversed copy of the first face still counts as the same face, so the list holds five
    // faces and not six, and the owner keeps one face.
    five.push_back(five[0].Reversed());
    ASSERT_TRUE(GroupFacesByOwner(five, groups, nullptr));
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_TRUE(groups[0].ownerLabel.IsEqual(box));
    EXPECT_EQ(groups[0].faces.size(), 5u);
}

TEST(DeleteFaces, ShellsOfTwoOwnersUndoAndRedo)
{
    const auto doc = StartFeatureDocument();
    const TDF_Label a = ShownBox(doc, 0, 0, 0);
    const TDF_Label b = ShownBox(doc, 20, 0, 0);
    const auto before = Snapshot();
    // Five faces of a and one face of b make two owner groups: afterwards a is a shell of 1 face
    // and b a shell of 5.
    std::vector<TopoDS_Shape> faces = Faces(a, 5);
    faces.push_back(Faces(b, 1)[0]);
    OvraSelectionMgr::GetInstance()->AddShapesToSelectionList(faces);
    auto* command = new DeleteFacesToShellCommand(); // takes the selection
    ASSERT_EQ(RunUICommand(command), 0);
    ASSERT_EQ(command->GetOwnerLabels().size(), 2u);
    EXPECT_TRUE(Selected().empty());
    const TopoDS_Shape shellA = ShapeAt(a);
    const TopoDS_Shape shellB = ShapeAt(b);
    EXPECT_EQ(shellA.ShapeType(), TopAbs_SHELL);
    EXPECT_EQ(Facts(shellA).faces, 1);
    EXPECT_EQ(Facts(shellB).faces, 5);
    const auto after = Snapshot();

    // Something is selected before the undo so the test can show that undo clears the selection.
    OvraSelectionMgr::GetInstance()->AddToSelectionList(shellA);
    ASSERT_EQ(UndoLast(), eStatusCode::Success);
    EXPECT_EQ(CompareSnapshots(before, Snapshot()), "");
    // Undo brings the box back as a solid.
    EXPECT_EQ(ShapeAt(a).ShapeType(), TopAbs_SOLID);
    EXPECT_TRUE(Selected().empty());
    ASSERT_EQ(RedoLast(), eStatusCode::Success);
    EXPECT_EQ(CompareSnapshots(after, Snapshot()), "");
    EXPECT_TRUE(Selected().empty());

    // Every entry is checked before any is written.
    const auto kept = Snapshot();
    // A list containing a null entry is refused, and so is a list of one shape for the command's
    // two owner labels; the unchanged snapshot shows that nothing was written before the refusal.
    EXPECT_FALSE(ApplyShapesToLabels(command, {BRepPrimAPI_MakeBox(3, 3, 3).Shape(), TopoDS_Shape()}));
    EXPECT_FALSE(ApplyShapesToLabels(command, {BRepPrimAPI_MakeBox(3, 3, 3).Shape()}));
    EXPECT_EQ(CompareSnapshots(kept, Snapshot()), "");
}

TEST(DeleteFaces, BuildingTheShell)
{
    StartFeatureDocument();
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 10, 10).Shape();
    const std::vector<TopoDS_Shape> faces = SubShapes(box, TopAbs_FACE);
    TopoDS_Shape shell;
    QString error;
    // A null owner is refused; removing all six faces of a box leaves no faces and the shell stays
    // null; removing two of them leaves a shell of four faces.
    EXPECT_FALSE(BuildShellWithoutFaces(TopoDS_Shape(), {}, shell, &error));
    EXPECT_EQ(error, "Delete face failed: owning shape is null.");
    EXPECT_FALSE(BuildShellWithoutFaces(box, faces, shell, &error));
    EXPECT_EQ(error, "Delete face failed: no remaining faces for shell.");
    EXPECT_TRUE(shell.IsNull());
    ASSERT_TRUE(BuildShellWithoutFaces(box, {faces[0], faces[1]}, shell, &error));
    EXPECT_EQ(shell.ShapeType(), TopAbs_SHELL);
    EXPECT_EQ(Facts(shell).faces, 4);
}

} // namespace test_delete_faces_cpp
