// Move, rotate, scale, copy and mirror: their checks, statuses, feature records, selection,
// undo and redo, the offset dialog, and the paths without a document.

#include "edit/EditTestSupport.h"

#include "FeatureHistoryManager.h"
#include "OvraCommandManager.h"
#include "OvraSelectionMgr.h"
#include "ParametricFeatureManager.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"
#include "ShapeMapEntityMgr.h"
#include "TransformCommands.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <gp_Ax2.hxx>

#include <gtest/gtest.h>

#include <string>

namespace test_transform_commands_cpp {

using namespace command_test;
using namespace edit_test;

namespace {

// The command manager singleton, whose Undo and Redo the tests call after running commands through
// RunUICommand.
OvraCommandManager* Manager()
{
    return OvraCommandManager::GetInstance();
}

// Lower corner of the label's current shape as Bounds reports it; the tests read every position
// change from it, e.g. a unit box at (1,0,0) turned by pi about the z axis through the origin ends
// with its lower corner at x = -2.
gp_Pnt LowCorner(const TDF_Label& label)
{
    gp_Pnt low, high;
    Bounds(ShapeAt(label), low, high);
    return low;
}

// Feature record the history manager holds for the label, or null when it has none; the tests
// compare its type and inputs.
const FeatureHistoryItem* FeatureOf(const TDF_Label& label)
{
    return FeatureHistoryManager::GetInstance().GetFeatureByLabel(label);
}

// Current selection as a list of shapes, in the order the selection manager keeps them.
std::vector<TopoDS_Shape> Selection()
{
    return OvraSelectionMgr::GetInstance()->GetshapeListNoptr();
}

} // namespace

TEST(TransformCommands, MoveChecksOffsetsAndTheDialog)
{
    const auto doc = StartWithDocument();
    const TDF_Label box = MakeBox(doc, gp_Pnt(0, 0, 0), 1, 1, 1);
    {
        // A move with no target shapes fails its own check before anything runs.
        MoveObjectCommand empty;
        EXPECT_FALSE(empty.CanExecute());
    }
    // Undo count taken before the rejected and the cancelled move, so the test can show that
    // neither opened an undoable step.
    const int undos = doc->GetAvailableUndos();
    {
        MessageCapture messages;
        auto* move = new MoveObjectCommand();
        move->SetShapes({ShapeAt(box)});
        // An offset of 5e-8 along y counts as no move: status 2 and a warning, and the box stays
        // where it was.
        move->SetOffset(0, 5e-8, 0);
        EXPECT_EQ(RunUICommand(move), 2);
        EXPECT_TRUE(messages.Contains(QStringLiteral("Please input valid move value")));
    }
    {
        DialogCloser cancel(false);
        // No offset is set, so running the command opens the offset dialog; DialogCloser cancels
        // it, giving status 4 with exactly one dialog closed.
        auto* move = new MoveObjectCommand();
        move->SetShapes({ShapeAt(box)});
        EXPECT_EQ(RunUICommand(move), 4);
        EXPECT_EQ(cancel.Closed(), 1);
    }
    // Both failed attempts left the undo count and the box's position unchanged.
    EXPECT_EQ(doc->GetAvailableUndos(), undos);
    EXPECT_NEAR(LowCorner(box).Distance(gp_Pnt(0, 0, 0)), 0.0, 1e-9);
    {
        // Accepting the dialog with 1, 2 and 3 moves the box from the origin by that offset, so
        // its lower corner lands on (1,2,3).
        DialogCloser accept(true, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
        auto* move = new MoveObjectCommand();
        move->SetShapes({ShapeAt(box)});
        EXPECT_EQ(RunUICommand(move), 0);
        EXPECT_EQ(accept.Closed(), 1);
    }
    EXPECT_NEAR(LowCorner(box).Distance(gp_Pnt(1, 2, 3)), 0.0, 1e-9);
}

TEST(TransformCommands, MoveReportsAFailureMovesTheRestRecordsAndUndoes)
{
    const auto doc = StartWithDocument();
    ParametricFeatureManager::GetInstance().SetEnabled(false);
    const TDF_Label shown = MakeBox(doc, gp_Pnt(0, 0, 0), 1, 1, 1);
    Show(shown);
    const std::string shownType = FeatureOf(shown)->type;
    // The second box is made but never shown, so unlike the first it starts without a feature
    // record.
    const TDF_Label bare = MakeBox(doc, gp_Pnt(5, 0, 0), 1, 1, 1);
    // A shape never added to the document has no label, so moving it fails while the two boxes
    // still move.
    const TopoDS_Shape loose = BRepPrimAPI_MakeBox(1, 1, 1).Shape();
    MessageCapture messages;
    auto* move = new MoveObjectCommand();
    move->SetShapes({ShapeAt(shown), loose, ShapeAt(bare)});
    move->SetOffset(10, 0, 0);
    ASSERT_EQ(RunUICommand(move), 0);
    // Exactly one failure message is expected, for the loose shape; each captured message carries
    // its text in second.
    int failures = 0;
    for (const auto& m : messages.Messages())
        failures += m.second.startsWith(QStringLiteral("Failed to move object")) ? 1 : 0;
    EXPECT_EQ(failures, 1);
    // Each box moves 10 along x: 0 to 10, and 5 to 15.
    EXPECT_NEAR(LowCorner(shown).X(), 10.0, 1e-9);
    EXPECT_NEAR(LowCorner(bare).X(), 15.0, 1e-9);
    // The shown box keeps its record; the other gets "Move" without inputs.
    EXPECT_EQ(FeatureOf(shown)->type, shownType);
    ASSERT_NE(FeatureOf(bare), nullptr);
    EXPECT_EQ(FeatureOf(bare)->type, "Move");
    EXPECT_TRUE(FeatureOf(bare)->inputs.empty());
    // The selection ends up holding the two moved boxes, the shown one first, and the shown box
    // still has its entity.
    ASSERT_EQ(Selection().size(), 2u);
    EXPECT_TRUE(Selection()[0].IsSame(ShapeAt(shown)));
    EXPECT_NE(ShapeMapEntityMgr::GetEntity(ShapeAt(shown)), nullptr);

    // One undo reverses both moves as a single step and restores the selection and the entity.
    ASSERT_EQ(Manager()->Undo(), eStatusCode::Success);
    EXPECT_NEAR(LowCorner(shown).X(), 0.0, 1e-9);
    EXPECT_NEAR(LowCorner(bare).X(), 5.0, 1e-9);
    ASSERT_EQ(Selection().size(), 2u);
    EXPECT_TRUE(Selection()[0].IsSame(ShapeAt(shown)));
    EXPECT_NE(ShapeMapEntityMgr::GetEntity(ShapeAt(shown)), nullptr);
    ASSERT_EQ(Manager()->Redo(), eStatusCode::Success);
    EXPECT_NEAR(LowCorner(shown).X(), 10.0, 1e-9);

    // Nothing that can be moved: status 1.
    auto* none = new MoveObjectCommand();
    none->SetShapes({loose});
    none->SetOffset(1, 0, 0);
    EXPECT_EQ(RunUICommand(none), 1);
}

TEST(TransformCommands, RotateAndScaleChecks)
{
    const auto doc = StartWithDocument();
    const TDF_Label box = MakeBox(doc, gp_Pnt(1, 0, 0), 1, 1, 1);
    // An empty selection, so commands built with no targets have nothing to fall back on.
    OvraSelectionMgr::GetInstance()->ClearSelList();
    // Each case builds a command and checks only CanExecute and its message; a null text means no
    // message is checked.
    const struct
    {
        const char* what;
        std::function<IUICommand*()> make;
        bool accepted;
        const char* text;
    } cases[] = {
        {"rotate without targets or selection", [] { return new RotateObjectCommand(); }, false,
         "No shape selected for rotate."},
        {"scale without targets or selection", [] { return new ScaleObjectCommand(); }, false,
         "No shape selected for scale."},
        {"rotate by exactly 0", [&] {
             auto* c = new RotateObjectCommand();
             c->SetShapes({ShapeAt(box)});
             // An angle of exactly 0 is refused, while the next case shows that even 1e-300
             // passes.
             c->SetRotation(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), 0.0);
             return c;
         },
         false, "Invalid rotate parameters."},
        {"rotate by 1e-300", [&] {
             auto* c = new RotateObjectCommand();
             c->SetShapes({ShapeAt(box)});
             c->SetRotation(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), 1e-300);
             return c;
         },
         true, nullptr},
        {"scale by 0", [&] {
             auto* c = new ScaleObjectCommand();
             c->SetShapes({ShapeAt(box)});
             // A scale factor of 0 is refused, but the next case shows that -1 passes the check.
             c->SetScale(gp_Pnt(0, 0, 0), 0.0);
             return c;
         },
         false, "Invalid scale factor."},
        {"scale by -1", [&] {
             auto* c = new ScaleObjectCommand();
             c->SetShapes({ShapeAt(box)});
             c->SetScale(gp_Pnt(0, 0, 0), -1.0);
             return c;
         },
         true, nullptr},
    };
    for (const auto& c : cases) {
        MessageCapture messages;
        // The command is only checked, never run, so the unique_ptr frees it at the end of each
        // case.
        std::unique_ptr<IUICommand> command(c.make());
        EXPECT_EQ(command->CanExecute(), c.accepted) << c.what;
        if (c.text)
            EXPECT_TRUE(messages.Contains(QString::fromLatin1(c.text))) << c.what;
    }
}

TEST(TransformCommands, RotateAndScaleTakeTheSelectionRecordAndUndo)
{
    const auto doc = StartWithDocument();
    ParametricFeatureManager::GetInstance().SetEnabled(false);
    const TDF_Label box = MakeBox(doc, gp_Pnt(1, 0, 0), 1, 1, 1);
    OvraSelectionMgr::GetInstance()->ClearSelList();
    // The box is only selected, not given to the rotate command, which then takes its target from
    // the selection.
    OvraSelectionMgr::GetInstance()->AddToSelectionList(ShapeAt(box));
    auto* rotate = new RotateObjectCommand();
    // Half a turn about the z axis through the origin: the box spanning x 1..2, y 0..1 goes to x
    // -2..-1, y -1..0, so its lower x is -2.
    rotate->SetRotation(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), M_PI);
    ASSERT_EQ(RunUICommand(rotate), 0);
    EXPECT_NEAR(LowCorner(box).X(), -2.0, 1e-7);
    EXPECT_EQ(FeatureOf(box)->type, "Rotate");
    // One command, one undo entry.
    EXPECT_EQ(Manager()->GetUndoStack().size(), 1u);

    auto* scale = new ScaleObjectCommand();
    scale->SetShapes({ShapeAt(box)});
    // Doubling about the origin: volume goes from 1 to 8 and lower x from -2 to -4.
    scale->SetScale(gp_Pnt(0, 0, 0), 2.0);
    ASSERT_EQ(RunUICommand(scale), 0);
    EXPECT_NEAR(Volume(ShapeAt(box)), 8.0, 1e-6);
    EXPECT_NEAR(LowCorner(box).X(), -4.0, 1e-7);
    // The label had its "Rotate" record already.
    EXPECT_EQ(FeatureOf(box)->type, "Rotate");

    // Undoing the scale gives back volume 1 and reselects the box; the second undo reverses the
    // rotation to x = 1.
    ASSERT_EQ(Manager()->Undo(), eStatusCode::Success);
    EXPECT_NEAR(Volume(ShapeAt(box)), 1.0, 1e-6);
    ASSERT_EQ(Selection().size(), 1u);
    EXPECT_TRUE(Selection()[0].IsSame(ShapeAt(box)));
    ASSERT_EQ(Manager()->Undo(), eStatusCode::Success);
    EXPECT_NEAR(LowCorner(box).X(), 1.0, 1e-7);
    // Two redos replay both steps in order, back to x = -4.
    ASSERT_EQ(Manager()->Redo(), eStatusCode::Success);
    ASSERT_EQ(Manager()->Redo(), eStatusCode::Success);
    EXPECT_NEAR(LowCorner(box).X(), -4.0, 1e-7);
}

TEST(TransformCommands, CopyLooksUpEveryTargetFirstAndRecordsItsSource)
{
    const auto doc = StartWithDocument();
    ParametricFeatureManager::GetInstance().SetEnabled(false);
    const TDF_Label a = MakeBox(doc, gp_Pnt(0, 0, 0), 1, 1, 1);
    const TDF_Label b = MakeBox(doc, gp_Pnt(3, 0, 0), 1, 1, 1);
    const int undos = doc->GetAvailableUndos();
    auto* unknown = new CopyObjectCommand();
    // One target has no label, and every target is looked up before any copy is made, so box a is
    // not copied either: status 1, no new shapes, no undo entry.
    unknown->SetShapes({ShapeAt(a), BRepPrimAPI_MakeBox(1, 1, 1).Shape()});
    unknown->SetOffset(1, 0, 0);
    EXPECT_EQ(RunUICommand(unknown), 1);
    EXPECT_EQ(ShapeCount(), 2);
    EXPECT_EQ(doc->GetAvailableUndos(), undos);
    // With no targets the copy check fails.
    EXPECT_FALSE(CopyObjectCommand().CanExecute());

    auto* copy = new CopyObjectCommand();
    copy->SetShapes({ShapeAt(a), ShapeAt(b)});
    // A zero offset puts each copy exactly on its source.
    copy->SetOffset(0, 0, 0);
    ASSERT_EQ(RunUICommand(copy), 0);
    ASSERT_EQ(copy->GetResultLabels().size(), 2u);
    EXPECT_EQ(ShapeCount(), 4);
    // Result labels line up with the targets by index, and each Copy record names its own source
    // as its only input.
    for (std::size_t i = 0; i < 2; ++i) {
        const TDF_Label c = copy->GetResultLabels()[i];
        const TDF_Label source = i == 0 ? a : b;
        EXPECT_NEAR(LowCorner(c).Distance(LowCorner(source)), 0.0, 1e-9);
        ASSERT_NE(FeatureOf(c), nullptr);
        EXPECT_EQ(FeatureOf(c)->type, "Copy");
        ASSERT_EQ(FeatureOf(c)->inputs.size(), 1u);
        EXPECT_TRUE(FeatureOf(c)->inputs[0] == source);
        EXPECT_NE(ShapeMapEntityMgr::GetEntity(ShapeAt(c)), nullptr);
    }
    // Kept before the undo, which removes the copies from the document and drops this shape's
    // entity.
    const TopoDS_Shape firstCopy = copy->GetResultShapes()[0];
    ASSERT_EQ(Manager()->Undo(), eStatusCode::Success);
    EXPECT_EQ(ShapeCount(), 2);
    EXPECT_EQ(ShapeMapEntityMgr::GetEntity(firstCopy), nullptr);
    ASSERT_EQ(Manager()->Redo(), eStatusCode::Success);
    EXPECT_EQ(ShapeCount(), 4);
    // Redo gives the copies entities again.
    EXPECT_NE(ShapeMapEntityMgr::GetEntity(ShapeAt(copy->GetResultLabels()[0])), nullptr);

    // The dialog gives the offset when none was set.
    DialogCloser accept(true, {QStringLiteral("0"), QStringLiteral("7"), QStringLiteral("0")});
    auto* asked = new CopyObjectCommand();
    asked->SetShapes({ShapeAt(a)});
    ASSERT_EQ(RunUICommand(asked), 0);
    // The offset 0, 7, 0 taken from the dialog moves the copy's lower corner from y = 0 to y = 7.
    EXPECT_NEAR(LowCorner(asked->GetResultLabels()[0]).Y(), 7.0, 1e-9);
}

TEST(TransformCommands, MirrorKeepsRecordsAndUndoes)
{
    const auto doc = StartWithDocument();
    ParametricFeatureManager::GetInstance().SetEnabled(false);
    const TDF_Label box = MakeBox(doc, gp_Pnt(1, 0, 0), 1, 1, 1);
    gp_Trsf reflection;
    // Reflection in the plane x = 0: the box at x 1..2 maps to -2..-1 with its volume unchanged.
    reflection.SetMirror(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0)));
    {
        MessageCapture messages;
        MirrorCommand empty;
        EXPECT_FALSE(empty.CanExecute());
        EXPECT_TRUE(messages.Contains(QStringLiteral("No shape selected for mirror.")));
    }
    {
        // A shape without a label: nothing made, nothing reported, status 1.
        MessageCapture messages;
        auto* loose = new MirrorCommand();
        loose->SetShapes({BRepPrimAPI_MakeBox(1, 1, 1).Shape()});
        loose->SetMirrorTransform(reflection);
        EXPECT_EQ(RunUICommand(loose), 1);
        EXPECT_TRUE(messages.Messages().empty()) << messages.Text().toStdString();
        // Still only the original box.
        EXPECT_EQ(ShapeCount(), 1);
    }
    auto* mirror = new MirrorCommand();
    mirror->SetShapes({ShapeAt(box)});
    mirror->SetMirrorTransform(reflection);
    ASSERT_EQ(RunUICommand(mirror), 0);
    ASSERT_EQ(mirror->GetResultShapes().size(), 1u);
    // The mirrored shape sits on a new label found through its shape; its Mirror record names the
    // box as its one input.
    const TDF_Label copy = ShapeLabelMgr::GetInstance()->GetShapeLabel(mirror->GetResultShapes()[0]);
    EXPECT_NEAR(LowCorner(copy).X(), -2.0, 1e-9);
    EXPECT_NEAR(Volume(ShapeAt(copy)), 1.0, 1e-9);
    ASSERT_NE(FeatureOf(copy), nullptr);
    EXPECT_EQ(FeatureOf(copy)->type, "Mirror");
    ASSERT_EQ(FeatureOf(copy)->inputs.size(), 1u);
    EXPECT_TRUE(FeatureOf(copy)->inputs[0] == box);
    // Only one shape is selected after mirroring.
    ASSERT_EQ(Selection().size(), 1u);
    // Undo removes the mirrored label and redo brings it back, the shape count going from 1 to 2.
    ASSERT_EQ(Manager()->Undo(), eStatusCode::Success);
    EXPECT_EQ(ShapeCount(), 1);
    ASSERT_EQ(Manager()->Redo(), eStatusCode::Success);
    EXPECT_EQ(ShapeCount(), 2);
}

TEST(TransformCommands, WithoutADocumentNothingChanges)
{
    const auto doc = StartWithDocument();
    const TDF_Label box = MakeBox(doc, gp_Pnt(0, 0, 0), 1, 1, 1);
    const TopoDS_Shape shape = ShapeAt(box);
    // Clearing the document handle leaves every command below without a document.
    ShapeDocMgr::GetInstance()->SetDoc(Handle(TDocStd_Document)());
    auto* move = new MoveObjectCommand();
    move->SetShapes({shape});
    move->SetOffset(1, 0, 0);
    // Move, rotate, scale and copy each end with status 3 here.
    EXPECT_EQ(RunUICommand(move), 3);
    auto* rotate = new RotateObjectCommand();
    rotate->SetShapes({shape});
    rotate->SetRotation(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), 1.0);
    EXPECT_EQ(RunUICommand(rotate), 3);
    auto* scale = new ScaleObjectCommand();
    scale->SetShapes({shape});
    scale->SetScale(gp_Pnt(0, 0, 0), 2.0);
    EXPECT_EQ(RunUICommand(scale), 3);
    auto* copy = new CopyObjectCommand();
    copy->SetShapes({shape});
    copy->SetOffset(1, 0, 0);
    EXPECT_EQ(RunUICommand(copy), 3);
    // Mirror is run through Execute directly, without a transform, and reports status 1.
    MirrorCommand mirror;
    mirror.SetShapes({shape});
    mirror.Execute();
    EXPECT_EQ(mirror.GetStatusCode(), 1);
    // Once the document is back, the box still holds the same shape, so none of the failed
    // commands touched it.
    ShapeDocMgr::GetInstance()->SetDoc(doc);
    EXPECT_TRUE(ShapeAt(box).IsSame(shape));
}

} // namespace test_transform_commands_cpp
