// Chop and Common through the command manager: refusals, results and names, the recorded
// features, undo and redo in both parametric modes, the rebuilds, and the shared services.

#include "features/FeatureTestSupport.h"

#include "BooleanFeatureCommands.h"
#include "BooleanFeatureServices.h"
#include "ChopPieceRegistration.h"
#include "OvraCommandManager.h"
#include "SarnTopGUIManager.h"
#include "FeatureHistoryManager.h"
#include "ParametricFeatureManager.h"
#include "ShapeLabelMgr.h"
#include "ShapeMapEntityMgr.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include <gtest/gtest.h>

namespace test_boolean_features_cpp {

using namespace feature_test;

namespace {

// The name stored for the label's current shape.
std::string NameAt(const TDF_Label& label)
{
    return ShapeLabelMgr::GetInstance()->GetShapeNameByLabel(label);
}

void Rename(const TDF_Label& label, const std::string& name)
{
    const TopoDS_Shape shape = ShapeAt(label);
    std::string text = name;
    // SetShapeName is given the shape read from the label, so the name attaches to whatever the
    // label holds now.
    ShapeLabelMgr::GetInstance()->SetShapeName(&shape, text);
}

// Another shape on the label, outside any command.
void PutOnLabel(const TDF_Label& label, TopoDS_Shape shape)
{
    // This runs outside any transaction unless the caller opens one, as the rebuild tests do
    // around it.
    ShapeLabelMgr::GetInstance()->ConnectShapeAndLable(shape, label);
}

bool VisibleAt(const TDF_Label& label)
{
    return ShapeLabelMgr::GetInstance()->GetShapeVisibilty(ShapeAt(label));
}

// Enhanced mode is the default, so callers ask for plain mode explicitly.
ChopCommand* Chop(const std::vector<TopoDS_Shape>& shapes, bool enhanced = true)
{
    auto* command = new ChopCommand();
    command->SetChopCandidates(shapes);
    command->SetEnhancedMode(enhanced);
    return command;
}

CommonCommand* Common(const std::vector<TopoDS_Shape>& shapes)
{
    auto* command = new CommonCommand();
    command->SetCommonCandidates(shapes);
    return command;
}

// A in [0,10]^3 named "A"; B, shifted by 5 along x, named "B".
struct Pair
{
    TDF_Label a, b;
};
// With the default shift of 5, A spans x in [0,10] and B spans x in [5,15]. Their overlap is 5 ×
// 10 × 10 = 500, and the part of B outside A is also 500.
Pair OverlappingPair(const Handle(TDocStd_Document)& doc, double shift = 5.0)
{
    Pair pair{ShownBox(doc, 0, 0, 0), ShownBox(doc, shift, 0, 0)};
    Rename(pair.a, "A");
    Rename(pair.b, "B");
    return pair;
}

} // namespace

TEST(BooleanFeatures, RefusalsAndTheirTexts)
{
    const auto doc = StartFeatureDocument();
    const TDF_Label a = ShownBox(doc, 0, 0, 0);
    const TDF_Label b = ShownBox(doc, 5, 0, 0);
    const TopoDS_Shape loose = BRepPrimAPI_MakeBox(1, 1, 1).Shape();
    const struct
    {
        bool chop;
        std::vector<TopoDS_Shape> shapes;
        const char* text;
    } cases[] = {
        {true, {ShapeAt(a)}, "Please select exactly two shapes to chop."},
        {true, {ShapeAt(a), ShapeAt(b), ShapeAt(a)}, "Please select exactly two shapes to chop."},
        {true, {ShapeAt(a), loose}, "Please select exactly two valid shapes to chop."},
        {false, {ShapeAt(a)}, "Please select at least two shapes to intersect."},
        {false, {}, "Please select at least two shapes to intersect."},
        {false, {loose, ShapeAt(a)}, "Please select at least two valid shapes to intersect."},
    };
    const auto before = Snapshot();
    for (const auto& c : cases) {
        MessageCapture messages;
        IUICommand* command = c.chop ? static_cast<IUICommand*>(Chop(c.shapes)) : Common(c.shapes);
        EXPECT_EQ(RunUICommand(command), 3) << c.text;
        ASSERT_EQ(messages.Messages().size(), 1u) << c.text;
        EXPECT_EQ(messages.Messages()[0].first, 2);
        EXPECT_EQ(messages.Messages()[0].second.toStdString(), c.text);
    }
    // No refusal changed the document, the labels or the shapes.
    EXPECT_EQ(CompareSnapshots(before, Snapshot()), "");
}

TEST(BooleanFeatures, EnhancedChopMakesTwoNamedPiecesAndRecordsTheFeature)
{
    const auto doc = StartFeatureDocument();
    ParametricFeatureManager::GetInstance().SetEnabled(true);
    const Pair pair = OverlappingPair(doc);
    MessageCapture messages;
    auto* command = Chop({ShapeAt(pair.a), ShapeAt(pair.b)});
    ASSERT_EQ(RunUICommand(command), 0);
    const TDF_Label first = command->GetFirstPieceLabel();
    const TDF_Label second = command->GetSecondPieceLabel();
    ASSERT_FALSE(first.IsNull() || second.IsNull());
    // Both pieces go on new labels. Neither input label is reused.
    EXPECT_FALSE(first.IsEqual(pair.a) || first.IsEqual(pair.b) || second.IsEqual(pair.a));

    // B without the overlap, and a copy of A.
    const ShapeFacts trimmed = Facts(ShapeAt(first));
    // B's box [5,15] minus A's [0,10] leaves [10,15] × 10 × 10, which is 500. The second piece
    // keeps A's full 1000.
    EXPECT_NEAR(trimmed.volume, 500.0, 1e-6);
    EXPECT_EQ(BoundsText(trimmed), "(10,0,0)-(15,10,10)");
    EXPECT_NEAR(Facts(ShapeAt(second)).volume, 1000.0, 1e-6);
    // The trimmed piece takes B's name plus "_chop". The kept copy keeps A's name unchanged.
    EXPECT_EQ(NameAt(first), "B_chop");
    EXPECT_EQ(NameAt(second), "A");
    EXPECT_TRUE(VisibleAt(first) && VisibleAt(second));
    // Parametric: the inputs stay, hidden.
    EXPECT_FALSE(VisibleAt(pair.a) || VisibleAt(pair.b));
    EXPECT_FALSE(ShapeAt(pair.a).IsNull());

    const FeatureHistoryItem* feature = FeatureAt(first);
    ASSERT_NE(feature, nullptr);
    EXPECT_EQ(feature->id, command->GetFeatureId());
    EXPECT_EQ(feature->type, "Chop");
    EXPECT_EQ(feature->name, "Chop (Enhanced)");
    ASSERT_EQ(feature->inputs.size(), 2u);
    EXPECT_TRUE(feature->inputs[0].IsEqual(pair.a) && feature->inputs[1].IsEqual(pair.b));
    const FeatureParams& p = feature->parameters;
    // Seven entries: inputCount, useEnhanced, the four boolean settings, and keptLabelEntry.
    EXPECT_EQ(p.size(), 7);
    EXPECT_EQ(p.value("inputCount").toInt(), 2);
    EXPECT_TRUE(p.value("useEnhanced").toBool());
    // fuzzyValue, runParallel, nonDestructive and glueOption hold the same values
    // BooleanSettingsFromParams gives for empty parameters in the settings test.
    EXPECT_DOUBLE_EQ(p.value("fuzzyValue").toDouble(), 1e-7);
    EXPECT_TRUE(p.value("runParallel").toBool());
    EXPECT_FALSE(p.value("nonDestructive").toBool());
    EXPECT_EQ(p.value("glueOption").toInt(), 0);
    // The second piece's entry is stored, so a rebuild can find the kept piece again.
    EXPECT_EQ(p.value("keptLabelEntry").toString().toStdString(), EntryOf(second));
    EXPECT_TRUE(bool(feature->rebuildFunc));

    bool summary = false;
    for (const auto& m : messages.Messages())
        summary |= m.first == 0 && m.second == "Chop completed: Shape2 trimmed, overlap volume = 500.000000";
    EXPECT_TRUE(summary) << messages.Text().toStdString();
    EXPECT_TRUE(command->GetChopResult().success);
}

TEST(BooleanFeatures, PlainChopMakesOnePieceAndUnnamedInputsTakeDefaultNames)
{
    const auto doc = StartFeatureDocument();
    const Pair pair = OverlappingPair(doc);
    Rename(pair.b, "Default_Name");
    auto* command = Chop({ShapeAt(pair.a), ShapeAt(pair.b)}, false);
    // The count is taken after the command is built but before it runs. Plain chop then adds
    // exactly one shape.
    const int shapes = command_test::ShapeCount();
    ASSERT_EQ(RunUICommand(command), 0);
    EXPECT_EQ(command_test::ShapeCount(), shapes + 1);
    const TDF_Label piece = command->GetFirstPieceLabel();
    EXPECT_TRUE(command->GetSecondPieceLabel().IsNull());
    EXPECT_NEAR(Facts(ShapeAt(piece)).volume, 500.0, 1e-6);
    // B was renamed to "Default_Name". The piece is named "ShapeB_chop", after the input's place,
    // not after that name.
    EXPECT_EQ(NameAt(piece), "ShapeB_chop");
    const FeatureHistoryItem* feature = FeatureAt(piece);
    ASSERT_NE(feature, nullptr);
    EXPECT_EQ(feature->type, "Chop");
    EXPECT_EQ(feature->name, "Chop");
    EXPECT_FALSE(feature->parameters.value("useEnhanced").toBool());
    // Plain mode keeps no second piece, so no entry for it is stored.
    EXPECT_FALSE(feature->parameters.contains("keptLabelEntry"));

    // The rebuild after B moved: the plain piece alone is written again.
    PutOnLabel(pair.b, BRepPrimAPI_MakeBox(gp_Pnt(6, 0, 0), 10, 10, 10).Shape());
    ASSERT_TRUE(FeatureHistoryManager::GetInstance().RebuildFeature(feature->id, feature->parameters));
    EXPECT_NEAR(Facts(ShapeAt(piece)).volume, 600.0, 1e-6);
}

TEST(BooleanFeatures, DisjointOrTouchingChopFailsAndChangesNothing)
{
    const auto doc = StartFeatureDocument();
    // With a shift of 20, B spans [20,30] and does not meet A.
    const Pair pair = OverlappingPair(doc, 20.0);
    const auto before = Snapshot();
    const int undos = doc->GetAvailableUndos();
    MessageCapture messages;
    // A chop with no overlap returns 1, not the refusal code 3. It leaves no undo step and no open
    // transaction.
    EXPECT_EQ(RunUICommand(Chop({ShapeAt(pair.a), ShapeAt(pair.b)})), 1);
    EXPECT_TRUE(messages.Contains("Chop failed: Shapes have no measurable overlap."))
        << messages.Text().toStdString();
    EXPECT_EQ(CompareSnapshots(before, Snapshot()), "");
    EXPECT_EQ(doc->GetAvailableUndos(), undos);
    EXPECT_FALSE(doc->HasOpenCommand());
}

TEST(BooleanFeatures, ChopUndoRedoCyclesKeepLabelsAndLeaveEarlierCommandsAlone)
{
    // Both modes run on a fresh document each. ForgetDocument at the end of each pass clears the
    // manager's hold on that document.
    for (const bool parametric : {true, false}) {
        SCOPED_TRACE(parametric ? "parametric" : "direct");
        const auto doc = StartFeatureDocument();
        ParametricFeatureManager::GetInstance().SetEnabled(parametric);
        const Pair pair = OverlappingPair(doc);
        // B is hidden before the chop, so undo must bring back its hidden state, not just make it
        // visible.
        ShapeLabelMgr::GetInstance()->SetShapeVisibilty(ShapeAt(pair.b), false);
        // An earlier command: a common of two other boxes.
        const TDF_Label c = ShownBox(doc, 100, 0, 0);
        const TDF_Label d = ShownBox(doc, 105, 0, 0);
        auto* earlier = Common({ShapeAt(c), ShapeAt(d)});
        ASSERT_EQ(RunUICommand(earlier), 0);
        const TDF_Label earlierResult = earlier->GetResultLabel();

        const auto before = Snapshot();
        auto* command = Chop({ShapeAt(pair.a), ShapeAt(pair.b)});
        ASSERT_EQ(RunUICommand(command), 0);
        const TDF_Label first = command->GetFirstPieceLabel();
        const TDF_Label second = command->GetSecondPieceLabel();
        const auto after = Snapshot();
        const int labels = TopLevelLabelCount();
        if (!parametric) {
            // In direct mode the input loses its entity once the chop runs.
            EXPECT_EQ(ShapeMapEntityMgr::GetEntity(ShapeAt(pair.a)), nullptr);
        }
        // Three cycles show that repeated undo and redo keep the same labels and the same count of
        // top-level labels.
        for (int cycle = 0; cycle < 3; ++cycle) {
            ASSERT_EQ(UndoLast(), eStatusCode::Success) << cycle;
            EXPECT_EQ(CompareSnapshots(before, Snapshot()), "") << cycle;
            EXPECT_TRUE(VisibleAt(pair.a));
            EXPECT_FALSE(VisibleAt(pair.b)); // it was hidden before the chop
            EXPECT_NE(ShapeMapEntityMgr::GetEntity(ShapeAt(pair.a)), nullptr);
            EXPECT_FALSE(ShapeAt(earlierResult).IsNull());
            // After undo, the first piece's label has no Chop record. A record with some other
            // type would still fail here.
            EXPECT_EQ(FeatureAt(first) ? FeatureAt(first)->type : std::string(), std::string()) << cycle;
            ASSERT_EQ(RedoLast(), eStatusCode::Success) << cycle;
            EXPECT_EQ(CompareSnapshots(after, Snapshot()), "") << cycle;
            EXPECT_EQ(TopLevelLabelCount(), labels) << cycle;
            EXPECT_NE(ShapeMapEntityMgr::GetEntity(ShapeAt(first)), nullptr);
            EXPECT_NE(ShapeMapEntityMgr::GetEntity(ShapeAt(second)), nullptr);
            ASSERT_NE(FeatureAt(first), nullptr);
            EXPECT_EQ(FeatureAt(first)->type, "Chop");
            EXPECT_EQ(FeatureAt(first)->id, command->GetFeatureId());
        }
        // Undoing the chop and then the earlier command gives back the boxes alone.
        ASSERT_EQ(UndoLast(), eStatusCode::Success);
        ASSERT_EQ(UndoLast(), eStatusCode::Success);
        EXPECT_TRUE(ShapeAt(earlierResult).IsNull());
        EXPECT_FALSE(ShapeAt(c).IsNull());
        // Without this the next pass would start with this document's commands still on the
        // manager's stacks.
        OvraCommandManager::GetInstance()->ForgetDocument(doc);
    }
}

TEST(BooleanFeatures, ChopRebuildRewritesBothPiecesInOneTransaction)
{
    const auto doc = StartFeatureDocument();
    ParametricFeatureManager::GetInstance().SetEnabled(true);
    const Pair pair = OverlappingPair(doc);
    auto* command = Chop({ShapeAt(pair.a), ShapeAt(pair.b)});
    ASSERT_EQ(RunUICommand(command), 0);
    const TDF_Label first = command->GetFirstPieceLabel();
    const TDF_Label second = command->GetSecondPieceLabel();
    const int id = command->GetFeatureId();
    const FeatureParams params = FeatureAt(first)->parameters;

    // B moves to x = 6 and A grows to 12 along every side: overlap [6,12] x [0,10] x [0,10].
    doc->NewCommand();
    PutOnLabel(pair.b, BRepPrimAPI_MakeBox(gp_Pnt(6, 0, 0), 10, 10, 10).Shape());
    PutOnLabel(pair.a, BRepPrimAPI_MakeBox(12, 12, 12).Shape());
    doc->CommitCommand();
    const int undos = doc->GetAvailableUndos();
    ASSERT_TRUE(FeatureHistoryManager::GetInstance().RebuildFeature(id, params));
    EXPECT_NEAR(Facts(ShapeAt(first)).volume, 400.0, 1e-6);
    EXPECT_NEAR(Facts(ShapeAt(second)).volume, 1728.0, 1e-6);
    // Both pieces are rewritten in a single undo step.
    EXPECT_EQ(doc->GetAvailableUndos(), undos + 1);
    // Twice equals once.
    ASSERT_TRUE(FeatureHistoryManager::GetInstance().RebuildFeature(id, params));
    EXPECT_NEAR(Facts(ShapeAt(first)).volume, 400.0, 1e-6);
    // The kept piece's label is gone from the map: no rebuild.
    FeatureParams withoutKept = params;
    withoutKept.remove("keptLabelEntry");
    // Without keptLabelEntry the second piece cannot be found, so the rebuild refuses.
    EXPECT_FALSE(ChopCommand::RebuildFromParams(first, withoutKept));

    // A deleted input: false, nothing changed.
    doc->NewCommand();
    XCAFDoc_DocumentTool::ShapeTool(doc->Main())->RemoveShape(pair.b, true);
    doc->CommitCommand();
    const auto before = Snapshot();
    // RebuildFeature returns false for a deleted input and leaves the snapshot unchanged.
    EXPECT_FALSE(FeatureHistoryManager::GetInstance().RebuildFeature(id, params));
    EXPECT_EQ(CompareSnapshots(before, Snapshot()), "");
}

TEST(BooleanFeatures, CommonOfThreeIsNamedAfterTheFirstNamedInputAndDoesNotRebuild)
{
    const auto doc = StartFeatureDocument();
    ParametricFeatureManager::GetInstance().SetEnabled(true);
    const TDF_Label a = ShownBox(doc, 0, 0, 0);
    const TDF_Label b = ShownBox(doc, 5, 0, 0);
    const TDF_Label c = ShownBox(doc, 0, 5, 0);
    Rename(a, "Default_Name");
    Rename(b, "Box_1");
    Rename(c, "Cylinder_2");
    auto* command = Common({ShapeAt(a), ShapeAt(b), ShapeAt(c)});
    ASSERT_EQ(RunUICommand(command), 0);
    const TDF_Label result = command->GetResultLabel();
    const ShapeFacts facts = Facts(ShapeAt(result));
    // The boxes at (0,0,0), (5,0,0) and (0,5,0) share [5,10] × [5,10] × [0,10], which is 250.
    EXPECT_NEAR(facts.volume, 250.0, 1e-6);
    EXPECT_EQ(facts.faces, 6);
    EXPECT_EQ(BoundsText(facts), "(5,5,0)-(10,10,10)");
    // "Default_Name" on the first input is skipped, so the result takes "Box_1" from the second.
    EXPECT_EQ(NameAt(result), "Box_1");
    EXPECT_EQ(ShapeLabelMgr::GetInstance()->GetShapeDisplayMode(ShapeAt(result)), "surface");
    for (const TDF_Label& input : {a, b, c})
        EXPECT_FALSE(VisibleAt(input));
    const FeatureHistoryItem* feature = FeatureAt(result);
    ASSERT_NE(feature, nullptr);
    EXPECT_EQ(feature->type, "Common");
    EXPECT_EQ(feature->name, "Common");
    EXPECT_EQ(feature->id, command->GetFeatureId());
    EXPECT_EQ(feature->inputs.size(), 3u);
    // A common records only the input count in its parameters.
    EXPECT_EQ(feature->parameters, MakeBooleanFeatureParams(3));
    const auto before = Snapshot();
    // A common of three inputs does not rebuild, and the failed attempt changes nothing.
    EXPECT_FALSE(CommonCommand::RebuildFromParams(result, feature->parameters));
    EXPECT_EQ(CompareSnapshots(before, Snapshot()), "");
}

TEST(BooleanFeatures, CommonOfTwoRebuildsAfterAnInputChanged)
{
    const auto doc = StartFeatureDocument();
    const Pair pair = OverlappingPair(doc);
    auto* command = Common({ShapeAt(pair.a), ShapeAt(pair.b)});
    ASSERT_EQ(RunUICommand(command), 0);
    const TDF_Label result = command->GetResultLabel();
    EXPECT_NEAR(Facts(ShapeAt(result)).volume, 500.0, 1e-6);
    doc->NewCommand();
    PutOnLabel(pair.b, BRepPrimAPI_MakeBox(gp_Pnt(8, 0, 0), 10, 10, 10).Shape());
    doc->CommitCommand();
    // B now spans [8,18], so the overlap is [8,10] × 10 × 10, which is 200.
    ASSERT_TRUE(CommonCommand::RebuildFromParams(result, MakeBooleanFeatureParams(2)));
    EXPECT_NEAR(Facts(ShapeAt(result)).volume, 200.0, 1e-6);
}

TEST(BooleanFeatures, DisjointCommonChangesNothing)
{
    const auto doc = StartFeatureDocument();
    const Pair pair = OverlappingPair(doc, 30.0);
    const auto before = Snapshot();
    const int undos = doc->GetAvailableUndos();
    MessageCapture messages;
    // A disjoint common returns 1 like a failed chop, but logs no message.
    EXPECT_EQ(RunUICommand(Common({ShapeAt(pair.a), ShapeAt(pair.b)})), 1);
    EXPECT_TRUE(messages.Messages().empty()) << messages.Text().toStdString();
    EXPECT_EQ(CompareSnapshots(before, Snapshot()), "");
    EXPECT_EQ(doc->GetAvailableUndos(), undos);
    // Touching boxes share a face, no volume: empty too.
    EXPECT_TRUE(CommonOfTwoShapes(BRepPrimAPI_MakeBox(1, 1, 1).Shape(),
                                  BRepPrimAPI_MakeBox(gp_Pnt(1, 0, 0), 1, 1, 1).Shape())
                    .IsNull());
}

TEST(BooleanFeatures, CommonWithParametricModeOffUndoneKeepsItsInputsLabelsAndNames)
{
    const auto doc = StartFeatureDocument();
    // With parametric mode off, the inputs are removed once the result is made.
    ParametricFeatureManager::GetInstance().SetEnabled(false);
    const TDF_Label earlierBox = ShownBox(doc, 100, 0, 0);
    // An earlier chop gives undo a command that must stay untouched under the common.
    auto* earlier = Chop({ShapeAt(earlierBox), ShapeAt(ShownBox(doc, 105, 0, 0))});
    ASSERT_EQ(RunUICommand(earlier), 0);
    const Pair pair = OverlappingPair(doc);
    const auto before = Snapshot();
    auto* command = Common({ShapeAt(pair.a), ShapeAt(pair.b)});
    ASSERT_EQ(RunUICommand(command), 0);
    const TDF_Label result = command->GetResultLabel();
    EXPECT_TRUE(ShapeAt(pair.a).IsNull() && ShapeAt(pair.b).IsNull());
    // The result takes the first input's name, "A".
    EXPECT_EQ(NameAt(result), "A");
    const auto after = Snapshot();
    ASSERT_EQ(UndoLast(), eStatusCode::Success);
    EXPECT_EQ(CompareSnapshots(before, Snapshot()), "");
    // Undo brings back both input shapes with their names and their entities.
    EXPECT_EQ(NameAt(pair.a), "A");
    EXPECT_EQ(NameAt(pair.b), "B");
    EXPECT_NE(ShapeMapEntityMgr::GetEntity(ShapeAt(pair.a)), nullptr);
    EXPECT_FALSE(ShapeAt(earlier->GetFirstPieceLabel()).IsNull());
    ASSERT_EQ(RedoLast(), eStatusCode::Success);
    EXPECT_EQ(CompareSnapshots(after, Snapshot()), "");
}

TEST(BooleanFeatures, ServicesParamsSettingsAndEntries)
{
    const auto doc = StartFeatureDocument();
    const TDF_Label a = ShownBox(doc, 0, 0, 0);
    BooleanSettings settings;
    settings.fuzzyValue = 1e-5;
    settings.runParallel = false;
    settings.nonDestructive = true;
    settings.glueOption = 2;
    const FeatureParams enhanced = MakeChopFeatureParams(true, settings, a);
    EXPECT_EQ(enhanced.value("keptLabelEntry").toString().toStdString(), EntryOf(a));
    // keptLabelEntry is written only for enhanced mode with a non-null label.
    EXPECT_FALSE(MakeChopFeatureParams(true, settings, TDF_Label()).contains("keptLabelEntry"));
    EXPECT_FALSE(MakeChopFeatureParams(false, settings, a).contains("keptLabelEntry"));
    const BooleanSettings back = BooleanSettingsFromParams(enhanced);
    EXPECT_DOUBLE_EQ(back.fuzzyValue, 1e-5);
    EXPECT_FALSE(back.runParallel);
    EXPECT_TRUE(back.nonDestructive);
    EXPECT_EQ(back.glueOption, 2);
    // Empty parameters give the default settings: fuzzy value 1e-7 and parallel on.
    const BooleanSettings defaults = BooleanSettingsFromParams({});
    EXPECT_DOUBLE_EQ(defaults.fuzzyValue, 1e-7);
    EXPECT_TRUE(defaults.runParallel);

    TDF_Label found;
    EXPECT_TRUE(LabelFromEntryParam(enhanced, "keptLabelEntry", found));
    EXPECT_TRUE(found.IsEqual(a));
    FeatureParams missing;
    // A well-formed entry whose label cannot be found returns false, just as a missing key does.
    missing.insert("keptLabelEntry", QStringLiteral("0:1:1:999"));
    EXPECT_FALSE(LabelFromEntryParam(missing, "keptLabelEntry", found));
    EXPECT_FALSE(LabelFromEntryParam({}, "keptLabelEntry", found));

    const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 10, 10).Shape();
    const TopoDS_Shape shifted = BRepPrimAPI_MakeBox(gp_Pnt(5, 5, 5), 10, 10, 10).Shape();
    // A common of one shape is null, not the shape itself.
    EXPECT_TRUE(CommonOfShapes({box}).IsNull());
    // The boxes share [5,10]³, which is 125. The chop leaves 1000 − 125 = 875.
    EXPECT_NEAR(Facts(CommonOfShapes({box, shifted})).volume, 125.0, 1e-6);
    EXPECT_NEAR(Facts(ChopTwoShapes(box, shifted)).volume, 875.0, 1e-6);
    EXPECT_TRUE(ChopTwoShapes(box, BRepPrimAPI_MakeBox(gp_Pnt(50, 0, 0), 1, 1, 1).Shape()).IsNull());
    // One disjoint box makes the whole common null.
    EXPECT_TRUE(CommonOfShapes({box, shifted, BRepPrimAPI_MakeBox(gp_Pnt(50, 0, 0), 1, 1, 1).Shape()}).IsNull());
}

TEST(BooleanFeatures, AnInputGivenTwiceComesBackVisibleAndAChopThatLeavesNothingFails)
{
    const auto doc = StartFeatureDocument();
    ParametricFeatureManager::GetInstance().SetEnabled(true);
    const Pair pair = OverlappingPair(doc);
    const auto before = Snapshot();
    // A appears twice, but the common still equals A ∩ B, which is 500. Undo returns every input,
    // A included, to its state before.
    auto* common = Common({ShapeAt(pair.a), ShapeAt(pair.a), ShapeAt(pair.b)});
    ASSERT_EQ(RunUICommand(common), 0);
    EXPECT_NEAR(Facts(ShapeAt(common->GetResultLabel())).volume, 500.0, 1e-6);
    ASSERT_EQ(UndoLast(), eStatusCode::Success);
    EXPECT_EQ(CompareSnapshots(before, Snapshot()), "");

    // B inside a bigger A: nothing of B is left, so there is no piece.
    const TDF_Label big = ShownBox(doc, -5, -5, -5, 30);
    const auto kept = Snapshot();
    MessageCapture messages;
    EXPECT_EQ(RunUICommand(Chop({ShapeAt(big), ShapeAt(pair.b)})), 1);
    EXPECT_TRUE(messages.Contains("Chop failed: ")) << messages.Text().toStdString();
    EXPECT_EQ(CompareSnapshots(kept, Snapshot()), "");
}

// A chop whose pieces cannot both be put into the document (the first or the second one
// refused) ends as a failure that says why and leaves everything as it was: the document, the
// inputs with their display, visibility, feature records and registrations, both undo stacks.
TEST(BooleanFeatures, AChopWhosePiecesCannotBeRegisteredChangesNothing)
{
    for (const bool parametric : {true, false}) {
        for (const int refused : {0, 1}) {
            SCOPED_TRACE(std::string(parametric ? "parametric" : "direct") + ", piece " + std::to_string(refused));
            const auto doc = StartFeatureDocument();
            ParametricFeatureManager& registry = ParametricFeatureManager::GetInstance();
            registry.SetEnabled(parametric);
            const Pair pair = OverlappingPair(doc);
            ShapeLabelMgr::GetInstance()->SetShapeVisibilty(ShapeAt(pair.b), false);
            FeatureHistoryManager& history = FeatureHistoryManager::GetInstance();
            // Lists each history record as id, type, name and label entry, so any added, removed
            // or changed record shows up in the comparison.
            const auto records = [&history] {
                std::vector<std::string> lines;
                for (const FeatureHistoryItem& item : history.GetAllFeatures())
                    lines.push_back(std::to_string(item.id) + " " + item.type + " " + item.name + " " +
                                    EntryOf(item.label));
                return lines;
            };
            const std::vector<std::string> recordsBefore = records();
            ASSERT_FALSE(recordsBefore.empty());
            const bool registeredA = registry.IsRegistered(ParametricFeatureManager::MakeLabelKey(pair.a));
            const bool registeredB = registry.IsRegistered(ParametricFeatureManager::MakeLabelKey(pair.b));
            const auto before = Snapshot();
            OvraCommandManager* manager = OvraCommandManager::GetInstance();
            const std::size_t undos = manager->GetUndoStack().size();
            const std::size_t redos = manager->GetRedoStack().size();
            const int documentUndos = doc->GetAvailableUndos();

            int offered = 0;
            // The registrar adds every offered piece except the one at position refused. It counts
            // each offer in offered.
            feature_commands::SetChopPieceRegistrar([&offered, refused](const TopoDS_Shape& piece) {
                if (offered++ != refused)
                    SarnTopGUIManager::GetInstance()->AddShapeToDoc(piece);
            });
            MessageCapture messages;
            const int status = RunUICommand(Chop({ShapeAt(pair.a), ShapeAt(pair.b)}));
            // The default registrar is put back before any assertion, so a failed check cannot
            // leave the hook in place.
            feature_commands::SetChopPieceRegistrar({});
            EXPECT_EQ(status, 1);
            // The chop stops offering pieces at the first refusal. Refusing piece 0 means only one
            // offer is made.
            EXPECT_EQ(offered, refused + 1);
            EXPECT_TRUE(messages.Contains("Chop failed: the pieces could not be added to the document."))
                << messages.Text().toStdString();

            EXPECT_EQ(CompareSnapshots(before, Snapshot()), "");
            EXPECT_FALSE(doc->HasOpenCommand());
            EXPECT_EQ(doc->GetAvailableUndos(), documentUndos);
            EXPECT_EQ(manager->GetUndoStack().size(), undos);
            EXPECT_EQ(manager->GetRedoStack().size(), redos);
            EXPECT_EQ(records(), recordsBefore);
            EXPECT_EQ(registry.IsRegistered(ParametricFeatureManager::MakeLabelKey(pair.a)), registeredA);
            EXPECT_EQ(registry.IsRegistered(ParametricFeatureManager::MakeLabelKey(pair.b)), registeredB);
            EXPECT_TRUE(VisibleAt(pair.a));
            EXPECT_FALSE(VisibleAt(pair.b));
            EXPECT_NE(ShapeMapEntityMgr::GetEntity(ShapeAt(pair.a)), nullptr);
            EXPECT_NE(ShapeMapEntityMgr::GetEntity(ShapeAt(pair.b)), nullptr);

            // With its pieces accepted the same chop runs and is one undoable step.
            auto* chop = Chop({ShapeAt(pair.a), ShapeAt(pair.b)});
            ASSERT_EQ(RunUICommand(chop), 0);
            EXPECT_FALSE(chop->GetSecondPieceLabel().IsNull());
            ASSERT_EQ(UndoLast(), eStatusCode::Success);
            EXPECT_EQ(CompareSnapshots(before, Snapshot()), "");
            manager->ForgetDocument(doc);
        }
    }
}

} // namespace test_boolean_features_cpp
