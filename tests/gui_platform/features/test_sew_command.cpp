// The sew command through the command manager: refusals, the statistics line, strict
// validation, the result's name, display mode, selection and plain record, undo and redo.

#include "features/SweepTestSupport.h"

#include "FeatureHistoryManager.h"
#include "OvraSelectionMgr.h"
#include "SarnNameIndexMgr.h"
#include "ShapeDocMgr.h"
#include "SewCommand.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <Geom_Plane.hxx>
#include <TopExp_Explorer.hxx>

#include <gtest/gtest.h>

namespace test_sew_command_cpp {

using namespace feature_test;
using namespace sweep_test;

namespace {

SewCommand* Sew(const std::vector<TopoDS_Shape>& shapes, double tolerance = 1e-6, bool strict = false)
{
    // Builds a configured but unexecuted command; the defaults of tolerance 1e-6 and no strict
    // validation are what most cases here rely on.
    auto* command = new SewCommand();
    command->SetShapes(shapes);
    command->SetTolerance(tolerance);
    command->SetStrictValidation(strict);
    return command;
}

// The six faces of a box of side 10, each its own shape in the document.
std::vector<TDF_Label> ShownBoxFaces(const Handle(TDocStd_Document)& doc)
{
    std::vector<TDF_Label> labels;
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 10, 10).Shape();
    // The explorer visits each face of the box once, so the document gets six separate face
    // shapes.
    for (TopExp_Explorer it(box, TopAbs_FACE); it.More(); it.Next())
        labels.push_back(Shown(doc, it.Current()));
    return labels;
}

// A plane face bounded by an open wire: the shape checker refuses it.
TopoDS_Shape OpenBoundedFace()
{
    BRep_Builder builder;
    TopoDS_Face face;
    builder.MakeFace(face, new Geom_Plane(gp_Pln(gp_Pnt(0, 0, 50), gp_Dir(0, 0, 1))), 1e-7);
    // The wire runs from (0,0,50) to (1,0,50) to (1,1,50) and never returns to its start, which
    // leaves the face's boundary open.
    BRepBuilderAPI_MakeWire wire(Segment(gp_Pnt(0, 0, 50), gp_Pnt(1, 0, 50)),
                                 Segment(gp_Pnt(1, 0, 50), gp_Pnt(1, 1, 50)));
    builder.Add(face, wire.Wire());
    return face;
}

std::string NameOf(const TDF_Label& label)
{
    const TopoDS_Shape shape = ShapeAt(label);
    // The name comes from the label manager's entry for the shape stored on the label.
    return ShapeLabelMgr::GetInstance()->GetShapeName(&shape);
}

} // namespace

TEST(Sew, RefusalsAndTheirTexts)
{
    const auto doc = StartFeatureDocument();
    const TDF_Label a = ShownSquare(doc, 10);
    const TDF_Label b = ShownSquare(doc, 10, 5);
    // Each row pairs inputs and a tolerance with the single message the refusal must produce.
    const struct
    {
        std::vector<TopoDS_Shape> shapes;
        double tolerance;
        const char* text;
    } cases[] = {
        {{}, 1e-6, "Sew needs at least two shapes."},
        {{ShapeAt(a)}, 1e-6, "Sew needs at least two shapes."},
        {{ShapeAt(a), ShapeAt(b)}, 0.0, "Invalid sew tolerance."},
        {{ShapeAt(a), ShapeAt(b)}, -1.0, "Invalid sew tolerance."},
        {{ShapeAt(a), ShapeAt(b)}, 1e-310, "Invalid sew tolerance."}, // below the smallest normal double
    };
    for (const auto& c : cases) {
        MessageCapture messages;
        // Every refusal ends with status 3 and exactly one message at level 2 carrying the row's
        // text.
        EXPECT_EQ(RunUICommand(Sew(c.shapes, c.tolerance)), 3) << c.text;
        ASSERT_EQ(messages.Messages().size(), 1u) << c.text;
        EXPECT_EQ(messages.Messages()[0].first, 2);
        EXPECT_EQ(messages.Messages()[0].second.toStdString(), c.text);
    }

    // Two nulls count towards the two inputs; the sewing gets nothing and gives nothing.
    {
        MessageCapture messages;
        const int undos = doc->GetAvailableUndos();
        // Two null shapes pass the two-input count, but the sewing yields an empty shape; status
        // 1, an unchanged undo count and no open command show that nothing was recorded.
        EXPECT_EQ(RunUICommand(Sew({TopoDS_Shape(), TopoDS_Shape()})), 1);
        EXPECT_EQ(messages.Text().toStdString(), "Sew produced empty shape.");
        EXPECT_EQ(doc->GetAvailableUndos(), undos);
        EXPECT_FALSE(doc->HasOpenCommand());
    }
    // A tiny tolerance above the smallest normal double is accepted.
    EXPECT_EQ(RunUICommand(Sew({ShapeAt(a), ShapeAt(b)}, 1e-300)), 0);

    // With the active document cleared, the command is run directly rather than through
    // RunUICommand, and its status is read back with GetStatusCode.
    ShapeDocMgr::GetInstance()->SetDoc(Handle(TDocStd_Document)());
    {
        MessageCapture messages;
        SewCommand command;
        command.SetShapes({ShapeAt(a), ShapeAt(b)});
        command.Execute();
        EXPECT_EQ(command.GetStatusCode(), 1);
        EXPECT_EQ(messages.Text().toStdString(), "No active document for sew.");
    }
    // The document is restored so that the shapes and the manager's state stay usable for the
    // remaining checks.
    ShapeDocMgr::GetInstance()->SetDoc(doc);
}

TEST(Sew, SixFacesOfABoxBecomeOneShell)
{
    const auto doc = StartFeatureDocument();
    const std::vector<TDF_Label> faces = ShownBoxFaces(doc);
    // The state before the command is kept so that undo can be compared against it exactly.
    const auto inputsBefore = Snapshot();
    // The name counter is read before the run; if it reads 4, the result must be named "Sew5".
    const int index = SarnNameIndexMgr::GetGlobeIndex();
    MessageCapture messages;
    auto* command = Sew(feature_commands::ShapesOf(faces));
    ASSERT_EQ(RunUICommand(command), 0);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].first, 2);
    // All six box faces share edges within the tolerance, so they stitch into one shell with no
    // solid.
    EXPECT_EQ(messages.Messages()[0].second.toStdString(), "Sew result stats - valid:true, solids:0, shells:1, faces:6");
    const TDF_Label label = command->GetResultLabel();
    ASSERT_FALSE(label.IsNull());
    const TopoDS_Shape sewn = ShapeAt(label);
    EXPECT_EQ(sewn.ShapeType(), TopAbs_SHELL);
    EXPECT_EQ(NameOf(label), "Sew" + std::to_string(index + 1));
    EXPECT_EQ(ShapeLabelMgr::GetInstance()->GetShapeDisplayMode(sewn), "surface");
    // After the run, the selection holds only the new shell.
    ASSERT_EQ(Selected().size(), 1u);
    EXPECT_TRUE(Selected()[0].IsSame(sewn));
    // The guarded record finds the new label's plain record: no "Sew" feature, no rebuild.
    const FeatureHistoryItem* feature = FeatureAt(label);
    ASSERT_NE(feature, nullptr);
    EXPECT_NE(feature->type, "Sew");
    EXPECT_FALSE(bool(feature->rebuildFunc));

    // The inputs are untouched through undo and redo, and the result comes back on its label.
    const auto after = Snapshot();
    // Undo must bring back the inputs exactly, and redo must restore the state after the run, with
    // the result on the same label.
    ASSERT_EQ(UndoLast(), eStatusCode::Success);
    EXPECT_EQ(CompareSnapshots(inputsBefore, Snapshot()), "");
    ASSERT_EQ(RedoLast(), eStatusCode::Success);
    EXPECT_EQ(CompareSnapshots(after, Snapshot()), "");
    EXPECT_TRUE(command->GetResultLabel().IsEqual(label));
    EXPECT_EQ(ShapeAt(label).ShapeType(), TopAbs_SHELL);

    ShapeDocMgr::GetInstance()->SetDoc(Handle(TDocStd_Document)());
    // Undo still reports success on an executed command even when no document is active.
    EXPECT_TRUE(command->Undo());
    ShapeDocMgr::GetInstance()->SetDoc(doc);
    SewCommand idle;
    // A command that was never executed refuses both undo and redo.
    EXPECT_FALSE(idle.Undo());
    EXPECT_FALSE(idle.Redo());
}

TEST(Sew, FarFacesStrictValidationAndTheSelection)
{
    const auto doc = StartFeatureDocument();
    const TDF_Label low = ShownSquare(doc, 10, 0);
    const TDF_Label high = ShownSquare(doc, 10, 5);
    const TDF_Label broken = Shown(doc, OpenBoundedFace());

    // Too far apart to stitch: whatever the sewing gives is still added.
    {
        MessageCapture messages;
        // The squares are too far apart to stitch, yet the two loose faces are still added as a
        // valid result with status 0.
        auto* command = Sew({ShapeAt(low), ShapeAt(high)});
        ASSERT_EQ(RunUICommand(command), 0);
        EXPECT_EQ(messages.Text().toStdString(), "Sew result stats - valid:true, solids:0, shells:0, faces:2");
    }

    // The same invalid result is accepted when validation is not strict; strict mode appends a
    // refusal line, returns 1 and leaves undos and shapes as they were.
    const struct
    {
        bool strict;
        int status;
        const char* text;
    } cases[] = {
        {false, 0, "Sew result stats - valid:false, solids:0, shells:0, faces:2"},
        {true, 1, "Sew result stats - valid:false, solids:0, shells:0, faces:2\nSew strict validation failed."},
    };
    for (const auto& c : cases) {
        MessageCapture messages;
        const int undos = doc->GetAvailableUndos();
        const auto before = Snapshot();
        auto* command = Sew({ShapeAt(low), ShapeAt(broken)}, 1e-6, c.strict);
        EXPECT_EQ(RunUICommand(command), c.status) << c.strict;
        EXPECT_EQ(messages.Text().toStdString(), c.text);
        // A command is never left open, whether the result was kept or refused.
        EXPECT_FALSE(doc->HasOpenCommand());
        if (c.status != 0) {
            EXPECT_EQ(doc->GetAvailableUndos(), undos);
            EXPECT_EQ(CompareSnapshots(before, Snapshot()), "");
        }
    }

    // One named shape and two selected: the selection replaces it.
    OvraSelectionMgr::GetInstance()->ClearSelList();
    OvraSelectionMgr::GetInstance()->AddShapesToSelectionList({ShapeAt(low), ShapeAt(high)});
    MessageCapture messages;
    // The selected low and high squares replace the broken face as inputs, which is why the stats
    // report a valid result with two faces.
    ASSERT_EQ(RunUICommand(Sew({ShapeAt(broken)})), 0);
    EXPECT_EQ(messages.Text().toStdString(), "Sew result stats - valid:true, solids:0, shells:0, faces:2");
}

} // namespace test_sew_command_cpp
