// Extrude and Offset through the command manager: refusals, results beside unchanged inputs,
// the recorded features and their rebuilds, undo and redo, failing inputs among several and
// a kernel failure inside Execute.

#include "features/FeatureTestSupport.h"

#include "ExtrudeOffsetCommands.h"
#include "FeatureHistoryManager.h"
#include "ShapeLabelMgr.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <gp_Pln.hxx>

#include <gtest/gtest.h>

#include <cmath>

namespace test_extrude_offset_cpp {

using namespace feature_test;

namespace {

ExtrudeCommand* Extrude(const std::vector<TopoDS_Shape>& shapes, double length, double x, double y, double z)
{
    auto* command = new ExtrudeCommand();
    command->SetShapes(shapes);
    command->SetLengthAndDirection(length, x, y, z);
    return command;
}

// Only the distance is set; every other offset parameter keeps its default.
OffsetCommand* Offset(const std::vector<TopoDS_Shape>& shapes, double distance)
{
    auto* command = new OffsetCommand();
    command->SetShapes(shapes);
    sOffsetParameter parameters;
    parameters.distance = distance;
    command->SetOffsetParameters(parameters);
    return command;
}

TDF_Label LabelOf(const TopoDS_Shape& shape)
{
    return ShapeLabelMgr::GetInstance()->GetShapeLabel(shape);
}

// Removes the label inside its own committed transaction, as the cleanups and the input-removal
// cases need.
void RemoveLabel(const Handle(TDocStd_Document)& doc, const TDF_Label& label)
{
    doc->NewCommand();
    XCAFDoc_DocumentTool::ShapeTool(doc->Main())->RemoveShape(label, true);
    doc->CommitCommand();
}

} // namespace

TEST(Extrude, RefusalsAndTheirTexts)
{
    const auto doc = StartFeatureDocument();
    const TDF_Label square = ShownSquare(doc, 10);
    const struct
    {
        std::vector<TopoDS_Shape> shapes;
        double length, x, y, z;
        const char* text;
    } cases[] = {
        {{}, 10, 0, 0, 1, "No shape selected for extrude."},
        {{ShapeAt(square)}, 0, 0, 0, 1, "Extrude length must not be zero."},
        {{ShapeAt(square)}, 10, 0, 0, 0, "Extrude direction must not be zero."},
        {{ShapeAt(square)}, 10, 1e-170, 0, 0, "Extrude direction must not be zero."},
    };
    for (const auto& c : cases) {
        MessageCapture messages;
        // Each refusal gives status 3 and exactly one message, at level value 2, with the case's
        // text; a component of 1e-170 counts as a zero direction.
        EXPECT_EQ(RunUICommand(Extrude(c.shapes, c.length, c.x, c.y, c.z)), 3) << c.text;
        ASSERT_EQ(messages.Messages().size(), 1u) << c.text;
        EXPECT_EQ(messages.Messages()[0].first, 2);
        EXPECT_EQ(messages.Messages()[0].second.toStdString(), c.text);
    }
}

TEST(Extrude, ResultsRecordsAndUnchangedProfiles)
{
    const struct
    {
        double length, x, y, z;
        double volume;
        const char* box;
    } cases[] = {
        {10, 0, 0, 2, 1000, "(0,0,0)-(10,10,10)"}, // the direction only points
        {-5, 0, 0, 1, 500, "(0,0,-5)-(10,10,0)"},  // a negative length runs against it
        {4, 1, 0, 1, 400 / std::sqrt(2.0), "(0,0,0)-(12.8284,10,2.82843)"}, // slanted: base times height
    };
    for (const auto& c : cases) {
        const auto doc = StartFeatureDocument();
        const TDF_Label square = ShownSquare(doc, 10);
        // The profile's facts are taken before the run so they can be compared afterwards:
        // extruding leaves the profile as it was.
        const ShapeFacts profileBefore = Facts(ShapeAt(square));
        auto* command = Extrude({ShapeAt(square)}, c.length, c.x, c.y, c.z);
        ASSERT_EQ(RunUICommand(command), 0) << c.length;
        ASSERT_EQ(command->GetOutputs().size(), 1u);
        const TopoDS_Shape extrusion = command->GetOutputs()[0];
        const ShapeFacts facts = Facts(extrusion);
        // In the slanted case, (1, 0, 1) scaled to length 4 moves the square about 2.828 in x and
        // in z, so x reaches 12.8284 and the volume is 100 × 2.828 = 400/√2.
        EXPECT_NEAR(facts.volume, c.volume, 1e-6) << c.length;
        EXPECT_EQ(facts.faces, 6);
        EXPECT_EQ(BoundsText(facts), c.box) << c.length;
        const TDF_Label label = LabelOf(extrusion);
        ASSERT_FALSE(label.IsNull());
        // The label manager reports primitive type code 22 for the extrusion.
        EXPECT_EQ(ShapeLabelMgr::GetInstance()->GetPrimitiveType(extrusion), 22);
        EXPECT_TRUE(SameFacts(profileBefore, Facts(ShapeAt(square))));
        EXPECT_TRUE(ShapeLabelMgr::GetInstance()->GetShapeVisibilty(ShapeAt(square)));
        const FeatureHistoryItem* feature = FeatureAt(label);
        ASSERT_NE(feature, nullptr);
        EXPECT_EQ(feature->type, "Extrude");
        EXPECT_EQ(feature->name, "Extrude");
        ASSERT_EQ(feature->inputs.size(), 1u);
        EXPECT_TRUE(feature->inputs[0].IsEqual(square));
        FeatureParams expected;
        expected.insert("length", c.length);
        expected.insert("dirX", c.x);
        expected.insert("dirY", c.y);
        expected.insert("dirZ", c.z);
        // The direction is recorded as given, so (0, 0, 2) stays unscaled, and the parameters hold
        // exactly these four keys.
        EXPECT_EQ(feature->parameters, expected);
        // The manager forgets the document, and the undos and both labels are removed before the
        // next case starts its own document.
        OvraCommandManager::GetInstance()->ForgetDocument(doc);
        doc->ClearUndos();
        RemoveLabel(doc, square);
        RemoveLabel(doc, label);
    }
}

TEST(Extrude, ThreeProfilesUndoRedoAndAProfileOutsideTheDocument)
{
    const auto doc = StartFeatureDocument();
    const TDF_Label a = ShownSquare(doc, 10, 0);
    const TDF_Label b = ShownSquare(doc, 5, 20);
    const TDF_Label c = ShownSquare(doc, 2, 40);
    const auto before = Snapshot();
    auto* command = Extrude({ShapeAt(a), ShapeAt(b), ShapeAt(c)}, 1, 0, 0, 1);
    ASSERT_EQ(RunUICommand(command), 0);
    ASSERT_EQ(command->GetOutputs().size(), 3u);
    for (const TopoDS_Shape& output : command->GetOutputs())
        EXPECT_EQ(FeatureAt(LabelOf(output))->type, "Extrude");
    // No selection remains after the command.
    EXPECT_TRUE(Selected().empty());
    const auto after = Snapshot();
    ASSERT_EQ(UndoLast(), eStatusCode::Success);
    // Undo restores the snapshot taken before the run and drops all three features.
    EXPECT_EQ(CompareSnapshots(before, Snapshot()), "");
    for (const TopoDS_Shape& output : command->GetOutputs())
        EXPECT_EQ(FeatureAt(LabelOf(output)), nullptr);
    ASSERT_EQ(RedoLast(), eStatusCode::Success);
    EXPECT_EQ(CompareSnapshots(after, Snapshot()), "");
    // The features come back with their rebuild functions.
    for (const TopoDS_Shape& output : command->GetOutputs()) {
        const FeatureHistoryItem* feature = FeatureAt(LabelOf(output));
        ASSERT_NE(feature, nullptr);
        EXPECT_EQ(feature->type, "Extrude");
        // Redo brings back rebuildable features, not just the shapes.
        EXPECT_TRUE(bool(feature->rebuildFunc));
    }

    // A profile without a label still extrudes; its feature has no input and cannot rebuild.
    const TopoDS_Shape loose = BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 100), gp_Dir(0, 0, 1)), 0, 3, 0, 3).Face();
    auto* lonely = Extrude({loose}, 2, 0, 0, 1);
    ASSERT_EQ(RunUICommand(lonely), 0);
    const TDF_Label label = LabelOf(lonely->GetOutputs()[0]);
    EXPECT_TRUE(FeatureAt(label)->inputs.empty());
    // With no input recorded, the rebuild refuses.
    EXPECT_FALSE(ExtrudeCommand::RebuildFromParams(label, FeatureAt(label)->parameters));
}

TEST(Extrude, RebuildDefaultsTwiceEqualsOnceAndDeletedProfile)
{
    const auto doc = StartFeatureDocument();
    const TDF_Label square = ShownSquare(doc, 10);
    auto* command = Extrude({ShapeAt(square)}, 3, 1, 0, 0);
    ASSERT_EQ(RunUICommand(command), 0);
    const TDF_Label label = LabelOf(command->GetOutputs()[0]);
    const int id = FeatureAt(label)->id;
    FeatureHistoryManager& history = FeatureHistoryManager::GetInstance();
    const struct
    {
        FeatureParams params;
        double volume;
        const char* box;
    } cases[] = {
        // No direction keys: along +Z with the recorded length.
        {{{"length", 3.0}}, 300, "(0,0,0)-(10,10,3)"},
        // No length: 10.
        {{{"dirX", 0.0}, {"dirY", 0.0}, {"dirZ", -1.0}}, 1000, "(0,0,-10)-(10,10,0)"},
        {{{"length", 20.0}, {"dirX", 0.0}, {"dirY", 0.0}, {"dirZ", 1.0}}, 2000, "(0,0,0)-(10,10,20)"},
    };
    for (const auto& c : cases) {
        // Each rebuild runs twice with equal results, showing that it starts from the profile and
        // not from the previous extrusion.
        for (int twice = 0; twice < 2; ++twice) {
            ASSERT_TRUE(history.RebuildFeature(id, c.params)) << c.box;
            const ShapeFacts facts = Facts(ShapeAt(label));
            EXPECT_NEAR(facts.volume, c.volume, 1e-6) << c.box;
            EXPECT_EQ(BoundsText(facts), c.box);
        }
    }
    const auto unchanged = Snapshot();
    // A zero direction fails before any transaction opens and leaves the document as it was.
    EXPECT_FALSE(ExtrudeCommand::RebuildFromParams(label, {{"dirX", 0.0}, {"dirY", 0.0}, {"dirZ", 0.0}}));
    EXPECT_FALSE(doc->HasOpenCommand());
    EXPECT_EQ(CompareSnapshots(unchanged, Snapshot()), "");
    RemoveLabel(doc, square);
    const auto before = Snapshot();
    // With the profile removed, the rebuild fails and changes nothing.
    EXPECT_FALSE(history.RebuildFeature(id, {{"length", 5.0}}));
    EXPECT_EQ(CompareSnapshots(before, Snapshot()), "");
}

TEST(Extrude, FailingProfilesAndAKernelFailureLeaveNoOpenCommand)
{
    const auto doc = StartFeatureDocument();
    const TDF_Label square = ShownSquare(doc, 10);
    {
        // One null profile among two: its message, the other one extruded.
        MessageCapture messages;
        auto* command = Extrude({TopoDS_Shape(), ShapeAt(square)}, 1, 0, 0, 1);
        // The status is 0 with one output: a failing profile costs its message but not the run.
        ASSERT_EQ(RunUICommand(command), 0);
        EXPECT_EQ(command->GetOutputs().size(), 1u);
        EXPECT_EQ(messages.Text().toStdString(), "Failed to create extrude feature.");
    }
    const auto before = Snapshot();
    const int undos = doc->GetAvailableUndos();
    {
        // Every profile fails: status 1 and the transaction dropped.
        MessageCapture messages;
        // With every profile failing, the status is 1 and no undo step is added.
        EXPECT_EQ(RunUICommand(Extrude({TopoDS_Shape()}, 1, 0, 0, 1)), 1);
        EXPECT_EQ(doc->GetAvailableUndos(), undos);
    }
    {
        // Run as the dispatcher runs it, skipping the check: the zero direction raises inside
        // the creator.
        MessageCapture messages;
        ExtrudeCommand command;
        command.SetShapes({ShapeAt(square)});
        command.SetLengthAndDirection(1, 0, 0, 0);
        // Calling Execute directly skips the checks RunUICommand makes, so the zero direction
        // reaches the creator. The failure still closes the transaction, with the failure text as
        // the last of at least two messages.
        command.Execute();
        EXPECT_EQ(command.GetStatusCode(), 1);
        EXPECT_FALSE(doc->HasOpenCommand());
        ASSERT_GE(messages.Messages().size(), 2u);
        EXPECT_EQ(messages.Messages().back().second.toStdString(), "Failed to create extrude feature.");
    }
    // Neither failing run left an undo step or a change.
    EXPECT_EQ(doc->GetAvailableUndos(), undos);
    EXPECT_EQ(CompareSnapshots(before, Snapshot()), "");
}

TEST(Offset, StatusesWithoutParametersOrInputs)
{
    const auto doc = StartFeatureDocument();
    const TDF_Label box = ShownBox(doc, 0, 0, 0);
    const int undos = doc->GetAvailableUndos();
    OffsetCommand noParameters;
    noParameters.SetShapes({ShapeAt(box)});
    // Without parameters, CanExecute refuses and Execute sets status 2; without inputs, Execute
    // sets 3. Neither adds an undo step.
    EXPECT_FALSE(noParameters.CanExecute());
    noParameters.Execute();
    EXPECT_EQ(noParameters.GetStatusCode(), 2);
    OffsetCommand noInputs;
    noInputs.SetOffsetParameters(sOffsetParameter());
    noInputs.Execute();
    EXPECT_EQ(noInputs.GetStatusCode(), 3);
    EXPECT_EQ(doc->GetAvailableUndos(), undos);
    MessageCapture messages;
    // Through RunUICommand, a bare offset returns 3 with no message, unlike the extrude refusals.
    EXPECT_EQ(RunUICommand(new OffsetCommand()), 3);
    EXPECT_TRUE(messages.Messages().empty());
}

TEST(Offset, OutwardsAndInwardsBesideTheUnchangedBox)
{
    // An outward offset of 1 on the 10-cube adds six 10 by 10 by 1 slabs (600), twelve quarter
    // cylinders of radius 1 and length 10 (30π), and eight sphere octants making one unit sphere
    // (4π/3), about 1698.4 in all.
    const double rounded = 1000 + 600 + 30 * M_PI + 4.0 / 3.0 * M_PI; // faces, edges, corners
    const struct
    {
        double distance;
        double volume;
        const char* box;
    } cases[] = {
        {1, rounded, "(-1,-1,-1)-(11,11,11)"},
        {-1, 512, "(1,1,1)-(9,9,9)"},
    };
    for (const auto& c : cases) {
        const auto doc = StartFeatureDocument();
        const TDF_Label box = ShownBox(doc, 0, 0, 0);
        auto* command = Offset({ShapeAt(box)}, c.distance);
        ASSERT_EQ(RunUICommand(command), 0);
        ASSERT_EQ(command->GetOutputs().size(), 1u);
        const ShapeFacts facts = Facts(command->GetOutputs()[0]);
        // The tolerance is relative: 0.1% of the expected volume.
        EXPECT_NEAR(facts.volume, c.volume, 1e-3 * c.volume) << c.distance;
        EXPECT_EQ(BoundsText(facts), c.box);
        // The input box stays at 1000 beside the result.
        EXPECT_NEAR(Facts(ShapeAt(box)).volume, 1000, 1e-6);
        const TDF_Label label = LabelOf(command->GetOutputs()[0]);
        const FeatureHistoryItem* feature = FeatureAt(label);
        ASSERT_NE(feature, nullptr);
        EXPECT_EQ(feature->type, "Offset");
        EXPECT_EQ(feature->name, "Offset");
        ASSERT_EQ(feature->inputs.size(), 1u);
        EXPECT_TRUE(feature->inputs[0].IsEqual(box));
        EXPECT_EQ(feature->parameters, FeatureParams({{"distance", c.distance}}));
        OvraCommandManager::GetInstance()->ForgetDocument(doc);
        doc->ClearUndos();
        RemoveLabel(doc, box);
        RemoveLabel(doc, label);
    }
}

TEST(Offset, FailingInputUndoRedoAndRebuild)
{
    const auto doc = StartFeatureDocument();
    const TDF_Label box = ShownBox(doc, 0, 0, 0);
    const TopoDS_Shape edge = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)).Edge();
    const auto before = Snapshot();
    MessageCapture messages;
    auto* command = Offset({edge, ShapeAt(box)}, 1);
    ASSERT_EQ(RunUICommand(command), 0);
    // The edge fails with its message while the box is still offset, so the run succeeds with one
    // output.
    EXPECT_TRUE(messages.Contains("Offset failed for a shape.")) << messages.Text().toStdString();
    ASSERT_EQ(command->GetOutputs().size(), 1u);
    const TDF_Label label = LabelOf(command->GetOutputs()[0]);
    const auto after = Snapshot();
    ASSERT_EQ(UndoLast(), eStatusCode::Success);
    EXPECT_EQ(CompareSnapshots(before, Snapshot()), "");
    ASSERT_EQ(RedoLast(), eStatusCode::Success);
    EXPECT_EQ(CompareSnapshots(after, Snapshot()), "");

    FeatureHistoryManager& history = FeatureHistoryManager::GetInstance();
    const int id = FeatureAt(label)->id;
    // Two rebuilds at -2 give the same bounds, which span 6 per side, so each one starts from the
    // box and not from the last result.
    for (int twice = 0; twice < 2; ++twice) {
        ASSERT_TRUE(history.RebuildFeature(id, {{"distance", -2.0}}));
        EXPECT_EQ(BoundsText(Facts(ShapeAt(label))), "(2,2,2)-(8,8,8)");
    }
    // Without its input the rebuild does nothing, rather than offset its own result again.
    RemoveLabel(doc, box);
    const auto kept = Snapshot();
    // With the box removed, the rebuild fails and nothing changes.
    EXPECT_FALSE(history.RebuildFeature(id, {{"distance", 1.0}}));
    EXPECT_EQ(CompareSnapshots(kept, Snapshot()), "");

    // Every input failing: status 1, nothing committed.
    const int undos = doc->GetAvailableUndos();
    // An edge alone fails, giving status 1 and no undo step.
    EXPECT_EQ(RunUICommand(Offset({edge}, 1)), 1);
    EXPECT_EQ(doc->GetAvailableUndos(), undos);
}

} // namespace test_extrude_offset_cpp
