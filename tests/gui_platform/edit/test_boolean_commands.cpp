// Unite and Subtract through the command manager: checks, naming, the inputs in both modes,
// the feature record, undo and redo; the shared Boolean services; an edit of an input that
// the parametric rebuild or the edit itself carries into the result.

#include "edit/EditTestSupport.h"

#include "BooleanCommands.h"
#include "BooleanFeatureServices.h"
#include "FeatureHistoryManager.h"
#include "OvraCommandManager.h"
#include "ParametricFeatureManager.h"
#include "PrimitiveEditCommands.h"
#include "ShapeLabelMgr.h"
#include "ShapeMapEntityMgr.h"

#include <BRepPrimAPI_MakeBox.hxx>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace test_boolean_commands_cpp {

using namespace command_test;
using namespace edit_test;

namespace {

// Reads the name the label manager keeps for the shape; the Boolean tests use it to see which name
// a result ended up with.
std::string NameOf(const TopoDS_Shape& shape)
{
    return ShapeLabelMgr::GetInstance()->GetShapeName(&shape);
}

// Reads the shape at the label again on every call, so a rename made after an edit applies to the
// edited shape.
void Rename(const TDF_Label& label, const char* name)
{
    const TopoDS_Shape shape = ShapeAt(label);
    ShapeLabelMgr::GetInstance()->SetShapeName(&shape, name);
}

// A label counts as present only while it holds a non-null shape. Removed inputs and undone
// results read as false.
bool InDocument(const TDF_Label& label)
{
    return !ShapeAt(label).IsNull();
}

// The labels made by ThreeBoxes. The tests pass them as candidates in the order A, B, C, and that
// order matters for Subtract.
struct Boxes
{
    TDF_Label a, b, c;
};

// Three overlapping boxes shown in the document: A 10x10x10 at the origin, B and C 10-cubes
// shifted by 5 along x and along y.
Boxes ThreeBoxes(const Handle(TDocStd_Document)& doc)
{
    Boxes boxes;
    boxes.a = MakeBox(doc, gp_Pnt(0, 0, 0), 10, 10, 10);
    boxes.b = MakeBox(doc, gp_Pnt(5, 0, 0), 10, 10, 10);
    boxes.c = MakeBox(doc, gp_Pnt(0, 5, 0), 10, 10, 10);
    // Each box is shown so it gets the entity, actor and plain record that the later entity and
    // visibility checks read.
    for (const TDF_Label& label : {boxes.a, boxes.b, boxes.c})
        Show(label);
    return boxes;
}

// Despite its name, it builds either Boolean command, with the shapes at the labels as candidates
// in the given order. For SubtractCommand the first shape is the one cut from, as the 250 volume
// check shows. The command is handed back unrun.
template <class C>
C* Subtract(const std::vector<TDF_Label>& labels)
{
    auto* command = new C();
    std::vector<TopoDS_Shape> shapes;
    for (const TDF_Label& label : labels)
        shapes.push_back(ShapeAt(label));
    // Only the branch that matches C is compiled, so each instantiation calls a setter its own
    // class declares.
    if constexpr (std::is_same<C, SubtractCommand>::value)
        command->SetSubtractCandidates(shapes);
    else
        command->SetUniteCandidates(shapes);
    return command;
}

} // namespace

// Every case must be refused with status 3 and the message for its operation.
TEST(BooleanCommands, TooFewAndInvalidCandidates)
{
    const auto doc = StartWithDocument();
    const TDF_Label a = MakeBox(doc, gp_Pnt(0, 0, 0), 1, 1, 1);
    // Built outside the document, so no label holds it. Whether it comes second or first, the pair
    // counts as fewer than two valid shapes.
    const TopoDS_Shape loose = BRepPrimAPI_MakeBox(1, 1, 1).Shape();
    const struct
    {
        bool subtract;
        std::vector<TopoDS_Shape> shapes;
        const char* text;
    } cases[] = {
        {false, {ShapeAt(a)}, "Please select at least two shapes to unite."},
        {true, {ShapeAt(a)}, "Please select at least two shapes to subtract."},
        {false, {ShapeAt(a), loose}, "Please select at least two valid shapes to unite."},
        {true, {loose, ShapeAt(a)}, "Please select at least two valid shapes to subtract."},
    };
    for (const auto& c : cases) {
        // A fresh capture for each case, so a message left from an earlier case cannot satisfy
        // this case's check.
        MessageCapture messages;
        IUICommand* command = nullptr;
        if (c.subtract) {
            auto* s = new SubtractCommand();
            s->SetSubtractCandidates(c.shapes);
            command = s;
        } else {
            auto* u = new UniteCommand();
            u->SetUniteCandidates(c.shapes);
            command = u;
        }
        EXPECT_EQ(RunUICommand(command), 3) << c.text;
        EXPECT_TRUE(messages.Contains(QString::fromLatin1(c.text))) << messages.Text().toStdString();
    }
}

TEST(BooleanCommands, SubtractInOrderNamedRecordedAndUndoneWithParametricModeOff)
{
    const auto doc = StartWithDocument();
    // With parametric mode off, the inputs are taken out of the document instead of being hidden,
    // as the checks after the run show.
    ParametricFeatureManager::GetInstance().SetEnabled(false);
    const Boxes boxes = ThreeBoxes(doc);
    // Only the first input gets a name. The result is expected to carry that name.
    Rename(boxes.a, "Bracket");
    auto* command = Subtract<SubtractCommand>({boxes.a, boxes.b, boxes.c});
    ASSERT_EQ(RunUICommand(command), 0);
    const TDF_Label result = command->GetResultLabel();
    // A minus B (x >= 5) minus C (y >= 5): the quarter 5 x 5 x 10.
    EXPECT_NEAR(Volume(ShapeAt(result)), 250.0, 1e-6);
    EXPECT_EQ(NameOf(ShapeAt(result)), "Bracket");
    // The result is expected to come out in surface display mode.
    EXPECT_EQ(ShapeLabelMgr::GetInstance()->GetShapeDisplayMode(ShapeAt(result)), "surface");
    const FeatureHistoryItem* feature = FeatureHistoryManager::GetInstance().GetFeatureByLabel(result);
    ASSERT_NE(feature, nullptr);
    EXPECT_EQ(feature->type, "Subtract");
    EXPECT_EQ(feature->name, "Subtract");
    EXPECT_EQ(feature->inputs.size(), 3u);
    // The feature parameters record the number of inputs, three here, matching the inputs list.
    EXPECT_EQ(FeatureHistoryManager::GetInstance().GetFeatureParameters(result).value("inputCount").toInt(), 3);
    EXPECT_EQ(command->GetFeatureId(), feature->id);
    // The inputs left the document completely.
    for (const TDF_Label& input : {boxes.a, boxes.b, boxes.c})
        EXPECT_FALSE(InDocument(input));
    // Only the result remains of the four shapes that existed.
    EXPECT_EQ(ShapeCount(), 1);

    OvraCommandManager* manager = OvraCommandManager::GetInstance();
    // One undo through the command manager must bring back all three inputs, visible and with
    // entities, drop the result, and leave a redo in the document.
    ASSERT_EQ(manager->Undo(), eStatusCode::Success);
    EXPECT_EQ(ShapeCount(), 3);
    for (const TDF_Label& input : {boxes.a, boxes.b, boxes.c}) {
        ASSERT_TRUE(InDocument(input));
        EXPECT_TRUE(ShapeLabelMgr::GetInstance()->GetShapeVisibilty(ShapeAt(input)));
        EXPECT_NE(ShapeMapEntityMgr::GetEntity(ShapeAt(input)), nullptr);
    }
    EXPECT_FALSE(InDocument(result));
    EXPECT_GT(doc->GetAvailableRedos(), 0);
    // The redo puts the same volume back at the same result label and rebuilds its entity.
    ASSERT_EQ(manager->Redo(), eStatusCode::Success);
    EXPECT_EQ(ShapeCount(), 1);
    EXPECT_NEAR(Volume(ShapeAt(result)), 250.0, 1e-6);
    EXPECT_NE(ShapeMapEntityMgr::GetEntity(ShapeAt(result)), nullptr);
}

TEST(BooleanCommands, ParametricModeOnHidesInputsAndUndoRestoresTheirVisibility)
{
    const auto doc = StartWithDocument();
    ParametricFeatureManager::GetInstance().SetEnabled(true);
    // Both operations run in one document; each pass adds three new boxes of its own.
    for (const bool subtract : {false, true}) {
        SCOPED_TRACE(subtract ? "subtract" : "unite");
        const Boxes boxes = ThreeBoxes(doc);
        ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
        // All inputs share one name, so the checks can tell whether the result got a name
        // different from its inputs.
        for (const TDF_Label& l : {boxes.a, boxes.b, boxes.c})
            Rename(l, "Default_Name");
        // B is hidden beforehand. The undo must then restore each input's earlier visibility (A
        // shown, B hidden) instead of showing everything.
        labels->SetShapeVisibilty(ShapeAt(boxes.b), false);
        BooleanCommandBase* command = subtract
                                          ? static_cast<BooleanCommandBase*>(Subtract<SubtractCommand>({boxes.a, boxes.b}))
                                          : static_cast<BooleanCommandBase*>(Subtract<UniteCommand>({boxes.a, boxes.b}));
        ASSERT_EQ(RunUICommand(command), 0);
        const TDF_Label result = command->GetResultLabel();
        // A is 0..10 and B is 5..15 along x. Cut: 5 × 10 × 10 = 500. Fuse: 15 × 10 × 10 = 1500.
        EXPECT_NEAR(Volume(ShapeAt(result)), subtract ? 500.0 : 1500.0, 1e-6);
        // The fused shape comes with a name of its own, which it keeps.
        if (subtract)
            EXPECT_EQ(NameOf(ShapeAt(result)), "Subtract_Result");
        else
            EXPECT_NE(NameOf(ShapeAt(result)), "Default_Name");
        EXPECT_EQ(FeatureHistoryManager::GetInstance().GetFeatureByLabel(result)->type,
                  subtract ? "Subtract" : "Unite");
        // In parametric mode the inputs stay in the document but are both hidden.
        ASSERT_TRUE(InDocument(boxes.a) && InDocument(boxes.b));
        EXPECT_FALSE(labels->GetShapeVisibilty(ShapeAt(boxes.a)));
        EXPECT_FALSE(labels->GetShapeVisibilty(ShapeAt(boxes.b)));

        OvraCommandManager* manager = OvraCommandManager::GetInstance();
        ASSERT_EQ(manager->Undo(), eStatusCode::Success);
        EXPECT_TRUE(labels->GetShapeVisibilty(ShapeAt(boxes.a)));
        EXPECT_FALSE(labels->GetShapeVisibilty(ShapeAt(boxes.b)));
        EXPECT_FALSE(InDocument(result));
        // The redo brings the result back visible and hides A again.
        ASSERT_EQ(manager->Redo(), eStatusCode::Success);
        EXPECT_TRUE(InDocument(result));
        EXPECT_FALSE(labels->GetShapeVisibilty(ShapeAt(boxes.a)));
        EXPECT_TRUE(labels->GetShapeVisibilty(ShapeAt(result)));
    }
}

TEST(BooleanCommands, UniteWithParametricModeOffTakesInputsOut)
{
    const auto doc = StartWithDocument();
    ParametricFeatureManager::GetInstance().SetEnabled(false);
    const Boxes boxes = ThreeBoxes(doc);
    auto* command = Subtract<UniteCommand>({boxes.a, boxes.b, boxes.c});
    ASSERT_EQ(RunUICommand(command), 0);
    const TDF_Label result = command->GetResultLabel();
    // A, and the halves of B and C outside it, which do not meet.
    EXPECT_NEAR(Volume(ShapeAt(result)), 1000.0 + 500.0 + 500.0, 1e-6);
    EXPECT_EQ(ShapeCount(), 1);
    // The input count is recorded the same way for Unite as for Subtract.
    EXPECT_EQ(FeatureHistoryManager::GetInstance().GetFeatureParameters(result).value("inputCount").toInt(), 3);
    OvraCommandManager* manager = OvraCommandManager::GetInstance();
    ASSERT_EQ(manager->Undo(), eStatusCode::Success);
    EXPECT_EQ(ShapeCount(), 3);
    for (const TDF_Label& input : {boxes.a, boxes.b, boxes.c})
        EXPECT_TRUE(InDocument(input));
    // A single redo must take all three inputs out again.
    ASSERT_EQ(manager->Redo(), eStatusCode::Success);
    EXPECT_EQ(ShapeCount(), 1);
}

TEST(BooleanCommands, ACutThatLeavesNothingFailsAndChangesNothing)
{
    const auto doc = StartWithDocument();
    ParametricFeatureManager::GetInstance().SetEnabled(false);
    // The small cube spans 1..2 on each axis, which is wholly inside the big one's 0..5, so
    // cutting the big one from it leaves nothing.
    const TDF_Label small = MakeBox(doc, gp_Pnt(1, 1, 1), 1, 1, 1);
    const TDF_Label big = MakeBox(doc, gp_Pnt(0, 0, 0), 5, 5, 5);
    // The undo count is taken now so the test can show that the failed cut commits no transaction.
    const int undos = doc->GetAvailableUndos();
    // The candidates are valid here, so the run fails with 1 instead of the 3 that the candidate
    // checks give.
    EXPECT_EQ(RunUICommand(Subtract<SubtractCommand>({small, big})), 1);
    EXPECT_EQ(ShapeCount(), 2);
    EXPECT_EQ(doc->GetAvailableUndos(), undos);
    // Called directly, the cut service also returns a null shape for this pair.
    EXPECT_TRUE(CutTwoShapes(ShapeAt(small), ShapeAt(big)).IsNull());
}

TEST(BooleanServices, StatsNamesFoldsAndRebuilds)
{
    const auto doc = StartWithDocument();
    ParametricFeatureManager::GetInstance().SetEnabled(false);
    // A null shape gives invalid stats with every count at zero.
    const ShapeStats none = CollectShapeStats(TopoDS_Shape());
    EXPECT_FALSE(none.valid);
    EXPECT_EQ(none.solidCount + none.shellCount + none.faceCount + none.edgeCount, 0);
    const ShapeStats box = CollectShapeStats(BRepPrimAPI_MakeBox(1, 2, 3).Shape());
    EXPECT_TRUE(box.valid);
    EXPECT_EQ(box.solidCount, 1);
    EXPECT_EQ(box.shellCount, 1);
    EXPECT_EQ(box.faceCount, 6);
    // The count is 24, not the box's 12 distinct edges: the expected count takes each of the 6
    // faces' 4 edges.
    EXPECT_EQ(box.edgeCount, 24);
    EXPECT_EQ(MakeBooleanFeatureParams(4).value("inputCount").toInt(), 4);
    // Fusing a single shape gives a null shape.
    EXPECT_TRUE(FuseAllShapes({BRepPrimAPI_MakeBox(1, 1, 1).Shape()}).IsNull());

    const TDF_Label a = MakeBox(doc, gp_Pnt(0, 0, 0), 10, 10, 10);
    const TDF_Label b = MakeBox(doc, gp_Pnt(5, 0, 0), 10, 10, 10);
    // The cut result gets a committed transaction of its own but no feature record, so the first
    // rebuild finds nothing to work from.
    const TDF_Label result = Committed(doc, [&] {
        return ShapeLabelMgr::GetInstance()->AddNewShapeToDocAndGetLabel(doc, CutTwoShapes(ShapeAt(a), ShapeAt(b)));
    });
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    Rename(result, "Default_Name");
    Rename(a, "");
    Rename(b, "Plate");
    // The result, still under its default name, takes the input name Plate instead of the fallback
    // Subtract_Result.
    ApplyBooleanResultName({ShapeAt(a), ShapeAt(b)}, ShapeAt(result), "Subtract_Result");
    EXPECT_EQ(NameOf(ShapeAt(result)), "Plate");
    Rename(result, "Own");
    // The result now carries a name of its own, so it keeps that name over both the input's name
    // and the fallback.
    ApplyBooleanResultName({ShapeAt(b)}, ShapeAt(result), "Subtract_Result");
    EXPECT_EQ(NameOf(ShapeAt(result)), "Own");

    // No feature yet: nothing to rebuild from.
    EXPECT_FALSE(RebuildSubtractFeature(result, {}));
    // The record ties the result to A and B, which gives the rebuild its inputs.
    FeatureHistoryManager::GetInstance().AddFeature("Subtract", "Subtract", result, {a, b});
    BoxEditCommand grow(ShapeAt(a));
    // Grows A to 20 along x, with mode off, so the edit alone does not touch the result.
    grow.SetParameters(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), 20, 10, 10);
    ASSERT_EQ(Dispatch(grow), 0);
    const int undos = doc->GetAvailableUndos();
    // The rebuild cuts the grown A (0..20) by B (5..15), leaving 5 + 5 along x times 10 × 10, or
    // 1000. It commits exactly one transaction.
    ASSERT_TRUE(RebuildSubtractFeature(result, {}));
    EXPECT_EQ(doc->GetAvailableUndos(), undos + 1);
    EXPECT_NEAR(Volume(ShapeAt(result)), 1000.0, 1e-6);
    // Write-back rejects both an empty list and a null shape, and neither rejection adds a
    // transaction.
    EXPECT_FALSE(WriteBackBooleanResults({}));
    EXPECT_FALSE(WriteBackBooleanResults({{result, TopoDS_Shape()}}));
    EXPECT_EQ(doc->GetAvailableUndos(), undos + 1);
}

// A box with a dependent Subtract made with parametric mode on, edited with the mode still on
// (the parametric rebuild carries the change) and after switching it off (the edit recomputes
// the result itself): the edit, its undo and its redo give the result's volume after, before,
// after, and the undo leaves a redo in the document.
TEST(BooleanCommands, EditOfAnInputWithADependentSubtract)
{
    for (const bool parametricEdit : {true, false}) {
        SCOPED_TRACE(parametricEdit ? "edited with parametric mode on" : "edited with it off");
        const auto doc = StartWithDocument();
        ParametricFeatureManager::GetInstance().SetEnabled(true);
        // The second pass moves both boxes 100 along x. Since only differences in x count, the
        // volumes stay the same.
        const double shift = parametricEdit ? 0.0 : 100.0;
        const TDF_Label a = MakeBox(doc, gp_Pnt(shift, 0, 0), 10, 10, 10);
        const TDF_Label b = MakeBox(doc, gp_Pnt(shift + 5, 0, 0), 10, 10, 10);
        Show(a);
        Show(b);
        auto* subtract = Subtract<SubtractCommand>({a, b});
        ASSERT_EQ(RunUICommand(subtract), 0);
        const TDF_Label result = subtract->GetResultLabel();
        // A minus B keeps x from shift to shift + 5: 5 × 10 × 10 = 500.
        EXPECT_NEAR(Volume(ShapeAt(result)), 500.0, 1e-6);
        // The mode is switched only after the Subtract exists, so its feature is always recorded
        // with parametric mode on.
        ParametricFeatureManager::GetInstance().SetEnabled(parametricEdit);
        BoxEditCommand edit(ShapeAt(a));
        // A grows to 20 along x. The cut then keeps 5 at each end, 1000 in all.
        edit.SetParameters(gp_Pnt(shift, 0, 0), gp_Dir(0, 0, 1), 20, 10, 10);
        ASSERT_EQ(Dispatch(edit), 0);
        EXPECT_NEAR(Volume(ShapeAt(a)), 2000.0, 1e-6);
        EXPECT_NEAR(Volume(ShapeAt(result)), 1000.0, 1e-6);
        // Undo and redo are called on the edit command itself, not through the command manager.
        ASSERT_TRUE(edit.Undo());
        EXPECT_NEAR(Volume(ShapeAt(a)), 1000.0, 1e-6);
        EXPECT_NEAR(Volume(ShapeAt(result)), 500.0, 1e-6);
        EXPECT_GT(doc->GetAvailableRedos(), 0);
        ASSERT_TRUE(edit.Redo());
        EXPECT_NEAR(Volume(ShapeAt(result)), 1000.0, 1e-6);
    }
}

} // namespace test_boolean_commands_cpp
