// Slice and Split through the command manager: refusals, the pieces on a [0,10]^3 box for
// planes that cut it or miss it, the selection, the recorded "Slice" feature and its rebuilds
// from the source shape, undo and redo, a failing input among several, no document.

#include "features/FeatureTestSupport.h"

#include "FeatureHistoryManager.h"
#include "OvraSelectionMgr.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"
#include "SliceSplitCommands.h"
#include "SourceShapeText.h"

#include <BRepPrimAPI_MakeBox.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

namespace test_slice_split_cpp {

using namespace feature_test;

namespace {

SliceObjectCommand* Slice(const std::vector<TopoDS_Shape>& shapes, const gp_Pnt& base, const gp_Dir& normal)
{
    auto* command = new SliceObjectCommand();
    command->SetShapes(shapes);
    command->SetSlicePlane(base, normal);
    return command;
}

SplitObjectCommand* Split(const std::vector<TopoDS_Shape>& shapes, const gp_Pnt& base, const gp_Dir& normal)
{
    auto* command = new SplitObjectCommand();
    command->SetShapes(shapes);
    command->SetSplitPlane(base, normal);
    return command;
}

// Compares the shapes pair by pair with IsSame, so the order matters and so does the count.
bool SameShapes(const std::vector<TopoDS_Shape>& a, const std::vector<TopoDS_Shape>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!a[i].IsSame(b[i]))
            return false;
    }
    return true;
}

} // namespace

TEST(Slice, RefusedWithoutShapesAndTakesTheSelection)
{
    const auto doc = StartFeatureDocument();
    MessageCapture messages;
    EXPECT_EQ(RunUICommand(Slice({}, gp_Pnt(), gp_Dir(0, 0, 1))), 3);
    EXPECT_EQ(RunUICommand(Split({}, gp_Pnt(), gp_Dir(1, 0, 0))), 3);
    ASSERT_EQ(messages.Messages().size(), 2u);
    EXPECT_EQ(messages.Messages()[0].second, "No shape selected for slice.");
    EXPECT_EQ(messages.Messages()[1].second, "No shape selected for split.");
    // The first member of each message pair is its level; refusals use level 2.
    EXPECT_EQ(messages.Messages()[1].first, 2);

    const TDF_Label box = ShownBox(doc, 0, 0, 0);
    // No shapes are handed in but the box is selected, so the slice takes the selection. The plane
    // z = 5 with normal +z keeps 10·10·5 = 500.
    OvraSelectionMgr::GetInstance()->AddToSelectionList(ShapeAt(box));
    ASSERT_EQ(RunUICommand(Slice({}, gp_Pnt(0, 0, 5), gp_Dir(0, 0, 1))), 0);
    EXPECT_NEAR(Facts(ShapeAt(box)).volume, 500, 1e-6);
}

TEST(Slice, PiecesFeaturesAndSelectionForPlanesThatCutOrMiss)
{
    // Each case holds the plane height, the z of its normal, the expected status, and the volume
    // and bounds of what is left.
    const struct
    {
        double z;
        double nz;
        int status;
        double volume;
        const char* box;
    } cases[] = {
        {4, 1, 0, 600, "(0,0,4)-(10,10,10)"},
        {4, -1, 0, 400, "(0,0,0)-(10,10,4)"},
        {20, 1, 1, 1000, "(0,0,0)-(10,10,10)"}, // misses the kept side: nothing left
        {-5, 1, 0, 1000, "(0,0,0)-(10,10,10)"}, // misses the other side: the whole shape
    };
    // With z = 4 and normal +z, the part above the plane is kept: 10·10·6 = 600. With normal -z,
    // 0..4 is kept: 400. A plane at 20 with +z keeps nothing, so the status is 1 and the box is
    // unchanged. A plane at -5 keeps the whole box.
    for (const auto& c : cases) {
        // z·nz gives each case its own trace value: 4, -4, 20 and -5.
        SCOPED_TRACE(c.z * c.nz);
        // Each case gets a new document, so undo counts and records do not carry over between
        // cases.
        const auto doc = StartFeatureDocument();
        const TDF_Label box = ShownBox(doc, 0, 0, 0);
        const TopoDS_Shape before = ShapeAt(box);
        const int undos = doc->GetAvailableUndos();
        MessageCapture messages;
        auto* command = Slice({before}, gp_Pnt(3, 3, c.z), gp_Dir(0, 0, c.nz));
        ASSERT_EQ(RunUICommand(command), c.status);
        const ShapeFacts facts = Facts(ShapeAt(box));
        EXPECT_NEAR(facts.volume, c.volume, 1e-6);
        EXPECT_EQ(BoundsText(facts), c.box);
        if (c.status != 0) {
            // The failure message is the only message: Text() matches it exactly.
            EXPECT_EQ(messages.Text(), "Slice failed for shape");
            EXPECT_EQ(doc->GetAvailableUndos(), undos);
            EXPECT_TRUE(ShapeAt(box).IsSame(before));
            EXPECT_NE(FeatureAt(box)->type, "Slice");
            continue;
        }
        EXPECT_TRUE(messages.Messages().empty()) << messages.Text().toStdString();
        // A successful slice adds exactly one undo step.
        EXPECT_EQ(doc->GetAvailableUndos(), undos + 1);
        ASSERT_EQ(Selected().size(), 1u);
        EXPECT_TRUE(Selected()[0].IsSame(ShapeAt(box)));
        const FeatureHistoryItem* feature = FeatureAt(box);
        ASSERT_NE(feature, nullptr);
        EXPECT_EQ(feature->type, "Slice");
        EXPECT_EQ(feature->name, "Slice");
        ASSERT_EQ(feature->inputs.size(), 1u);
        EXPECT_TRUE(feature->inputs[0].IsEqual(box));
        const FeatureParams& p = feature->parameters;
        // Seven keys are recorded, among them the base and normal components and sourceBrep.
        EXPECT_EQ(p.size(), 7);
        EXPECT_EQ(p.value("baseX").toDouble(), 3.0);
        EXPECT_EQ(p.value("baseZ").toDouble(), c.z);
        EXPECT_EQ(p.value("normalZ").toDouble(), c.nz);
        EXPECT_EQ(p.value("normalX").toDouble(), 0.0);
        // sourceBrep holds the uncut 1000 box, which rebuilds start from.
        EXPECT_NEAR(Facts(ShapeFromBrepText(p.value("sourceBrep"))).volume, 1000, 1e-6);
    }
}

TEST(Slice, OneFailingInputAmongTwoUndoRedoAndSelection)
{
    const auto doc = StartFeatureDocument();
    const TDF_Label low = ShownBox(doc, 0, 0, 0);
    const TDF_Label high = ShownBox(doc, 0, 0, 20);
    const auto before = Snapshot();
    MessageCapture messages;
    // z = 25 cuts the high box and misses the low one on the kept side.
    auto* command = Slice({ShapeAt(low), ShapeAt(high)}, gp_Pnt(0, 0, 25), gp_Dir(0, 0, 1));
    // One input left nothing, yet the command still succeeds with status 0. It reports the failed
    // input with a message.
    ASSERT_EQ(RunUICommand(command), 0);
    EXPECT_EQ(messages.Text(), "Slice failed for shape");
    // 10·10·5 = 500 is left of the high box.
    EXPECT_NEAR(Facts(ShapeAt(high)).volume, 500, 1e-6);
    // Only the shape that was cut is selected; the input that failed is not.
    ASSERT_EQ(Selected().size(), 1u);
    EXPECT_TRUE(Selected()[0].IsSame(ShapeAt(high)));
    const auto after = Snapshot();

    ASSERT_EQ(UndoLast(), eStatusCode::Success);
    EXPECT_EQ(CompareSnapshots(before, Snapshot()), "");
    // Undo puts back the document and the selection both inputs had before the command.
    EXPECT_TRUE(SameShapes(Selected(), {ShapeAt(low), ShapeAt(high)}));
    EXPECT_NE(FeatureAt(high)->type, "Slice");
    ASSERT_EQ(RedoLast(), eStatusCode::Success);
    EXPECT_EQ(CompareSnapshots(after, Snapshot()), "");
    // After redo the selection stays on both inputs rather than going back to the single result.
    EXPECT_TRUE(SameShapes(Selected(), {ShapeAt(low), ShapeAt(high)}));
    EXPECT_EQ(FeatureAt(high)->type, "Slice");
    // The feature brought back by redo still has its rebuild function.
    EXPECT_TRUE(bool(FeatureAt(high)->rebuildFunc));
}

TEST(Slice, RebuildStartsFromTheSourceShape)
{
    const auto doc = StartFeatureDocument();
    const TDF_Label box = ShownBox(doc, 0, 0, 0);
    ASSERT_EQ(RunUICommand(Slice({ShapeAt(box)}, gp_Pnt(0, 0, 4), gp_Dir(0, 0, 1))), 0);
    // The history addresses features by id here, so the same item is rebuilt on every pass.
    const int id = FeatureAt(box)->id;
    const FeatureParams recorded = FeatureAt(box)->parameters;
    FeatureHistoryManager& history = FeatureHistoryManager::GetInstance();

    FeatureParams flipped = recorded;
    flipped.insert("normalZ", -1.0);
    // With only the source shape given, the plane falls back to base (0,0,0) and normal (0,0,1).
    FeatureParams noPlane;
    noPlane.insert("sourceBrep", recorded.value("sourceBrep"));
    const struct
    {
        FeatureParams params;
        double volume;
        const char* box;
    } cases[] = {
        {flipped, 400, "(0,0,0)-(10,10,4)"}, // the other half of the box as it was
        {noPlane, 1000, "(0,0,0)-(10,10,10)"}, // base (0,0,0), normal (0,0,1)
        {recorded, 600, "(0,0,4)-(10,10,10)"},
    };
    for (const auto& c : cases) {
        // Each set of parameters is applied twice with the same result. The flipped plane gives
        // 400 even after the 600 piece, which shows the rebuild always cuts the recorded source.
        for (int twice = 0; twice < 2; ++twice) {
            ASSERT_TRUE(history.RebuildFeature(id, c.params)) << c.box;
            EXPECT_NEAR(Facts(ShapeAt(box)).volume, c.volume, 1e-6) << c.box;
            EXPECT_EQ(BoundsText(Facts(ShapeAt(box))), c.box);
        }
    }

    // A damaged or missing source shape: false, the shape left as it is.
    const auto kept = Snapshot();
    FeatureParams damaged = recorded;
    // Text that starts like a brep but is not complete fails to read, so the rebuild returns
    // false.
    damaged.insert("sourceBrep", QStringLiteral("DBRep_DrawableShape\nCASCADE Topology V3\nLocations 1\n???"));
    EXPECT_FALSE(SliceObjectCommand::RebuildFromParams(box, damaged));
    MessageCapture messages;
    FeatureParams missing = recorded;
    missing.remove("sourceBrep");
    // Without sourceBrep the rebuild refuses and posts its message about the source shape not
    // being saved.
    EXPECT_FALSE(SliceObjectCommand::RebuildFromParams(box, missing));
    EXPECT_TRUE(messages.Contains("This feature cannot be rebuilt: its source shape was not saved with the project."));
    FeatureParams zero = recorded;
    // A zero normal is refused.
    zero.insert("normalZ", 0.0);
    EXPECT_FALSE(SliceObjectCommand::RebuildFromParams(box, zero));
    FeatureParams away = recorded;
    // A base at z = 50 with normal +z keeps nothing of the box, so it is refused.
    away.insert("baseZ", 50.0);
    EXPECT_FALSE(SliceObjectCommand::RebuildFromParams(box, away));
    // No refusal leaves a transaction open or changes any label.
    EXPECT_FALSE(doc->HasOpenCommand());
    EXPECT_EQ(CompareSnapshots(kept, Snapshot()), "");
}

// A slice cuts the box in place, so its item shares the box's label with the box's own item.
// Undo and redo take away and give back the slice's item only, also for a second slice of the
// same box: the box's item keeps its id, type and name.
TEST(Slice, UndoAndRedoLeaveTheOtherItemsOfTheLabelAlone)
{
    const auto doc = StartFeatureDocument();
    const TDF_Label box = ShownBox(doc, 0, 0, 0);
    FeatureHistoryManager& history = FeatureHistoryManager::GetInstance();
    // Registers the box's own history item before any slice, so the label holds one item that is
    // not a Slice.
    history.ReconcileChangedLabels({box});
    ASSERT_NE(FeatureAt(box), nullptr);
    const FeatureHistoryItem own = *FeatureAt(box);
    ASSERT_NE(own.type, "Slice");

    // (id or 0 for a slice's, type, base height) of the label's items in history order.
    const auto items = [&] {
        std::vector<std::tuple<int, std::string, double>> found;
        for (const FeatureHistoryItem& item : history.GetAllFeatures()) {
            if (item.label == box)
                found.emplace_back(item.type == "Slice" ? 0 : item.id, item.type,
                                   item.parameters.value("baseZ").toDouble());
        }
        return found;
    };
    // Two slices at z 6 and 8 add two Slice items to the same label, after the box's own item.
    ASSERT_EQ(RunUICommand(Slice({ShapeAt(box)}, gp_Pnt(0, 0, 6), gp_Dir(0, 0, 1))), 0);
    ASSERT_EQ(RunUICommand(Slice({ShapeAt(box)}, gp_Pnt(0, 0, 8), gp_Dir(0, 0, 1))), 0);
    const std::vector<std::tuple<int, std::string, double>> sliced{
        {own.id, own.type, 0.0}, {0, "Slice", 6.0}, {0, "Slice", 8.0}};
    ASSERT_EQ(items(), sliced);
    const auto after = Snapshot();

    // Two rounds show that undo and redo can be repeated without losing or doubling items.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(UndoLast(), eStatusCode::Success);
        EXPECT_EQ(items(), (std::vector<std::tuple<int, std::string, double>>{sliced[0], sliced[1]}));
        ASSERT_EQ(UndoLast(), eStatusCode::Success);
        EXPECT_EQ(items(), (std::vector<std::tuple<int, std::string, double>>{sliced[0]}));
        ASSERT_EQ(RedoLast(), eStatusCode::Success);
        EXPECT_EQ(items(), (std::vector<std::tuple<int, std::string, double>>{sliced[0], sliced[1]}));
        ASSERT_EQ(RedoLast(), eStatusCode::Success);
        EXPECT_EQ(items(), sliced);
        EXPECT_EQ(CompareSnapshots(after, Snapshot()), "");
        // The box's own item keeps its name throughout.
        EXPECT_EQ(history.GetFeature(own.id)->name, own.name);
        EXPECT_TRUE(bool(FeatureAt(box)->rebuildFunc));
    }
}

// A plane that keeps the whole box, twice: the second slice's record is the first one's, which
// the history keeps once. Undoing the second slice leaves the first one's item; undoing both and
// redoing both gives the items back as they were.
TEST(Slice, ARepeatedSliceThatCutsNothingLeavesTheFirstItemToTheFirstStep)
{
    const auto doc = StartFeatureDocument();
    const TDF_Label box = ShownBox(doc, 0, 0, 0);
    FeatureHistoryManager& history = FeatureHistoryManager::GetInstance();
    history.ReconcileChangedLabels({box});
    const auto types = [&] {
        std::vector<std::string> found;
        for (const FeatureHistoryItem& item : history.GetAllFeatures()) {
            if (item.label == box)
                found.push_back(item.type);
        }
        return found;
    };
    const std::vector<std::string> plain = types();
    ASSERT_EQ(plain.size(), 1u);
    std::vector<std::string> sliced = plain;
    sliced.push_back("Slice");

    // A plane at z = 20 with normal -z keeps everything below it, which is the whole box, both
    // times.
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(RunUICommand(Slice({ShapeAt(box)}, gp_Pnt(0, 0, 20), gp_Dir(0, 0, -1))), 0);
    EXPECT_NEAR(Facts(ShapeAt(box)).volume, 1000, 1e-6);
    // Two slices, yet only one Slice item: the second slice's record is the same as the first
    // one's.
    ASSERT_EQ(types(), sliced);
    ASSERT_EQ(UndoLast(), eStatusCode::Success);
    // Undoing the second slice keeps the item, because it belongs to the first slice.
    EXPECT_EQ(types(), sliced);
    ASSERT_EQ(UndoLast(), eStatusCode::Success);
    EXPECT_EQ(types(), plain);
    ASSERT_EQ(RedoLast(), eStatusCode::Success);
    EXPECT_EQ(types(), sliced);
    ASSERT_EQ(RedoLast(), eStatusCode::Success);
    // Redoing both slices still leaves a single Slice item.
    EXPECT_EQ(types(), sliced);
}

TEST(Split, PiecesSelectionUndoAndRedo)
{
    const auto doc = StartFeatureDocument();
    const TDF_Label a = ShownBox(doc, 0, 0, 0);
    const TDF_Label b = ShownBox(doc, 0, 20, 0);
    const auto before = Snapshot();
    // Counting top-level labels shows that each back piece gets a new label.
    const int labels = TopLevelLabelCount();
    // Plane x = 4 with normal +x: the front is x 4..10, the back is x 0..4.
    auto* command = Split({ShapeAt(a), ShapeAt(b)}, gp_Pnt(4, 0, 0), gp_Dir(1, 0, 0));
    ASSERT_EQ(RunUICommand(command), 0);
    // Each input has one back piece.
    ASSERT_EQ(command->GetBackPieces().size(), 2u);
    EXPECT_EQ(TopLevelLabelCount(), labels + 2);
    // The front piece in place, the back piece on a label of its own.
    EXPECT_EQ(BoundsText(Facts(ShapeAt(a))), "(4,0,0)-(10,10,10)");
    EXPECT_EQ(BoundsText(Facts(ShapeAt(b))), "(4,20,0)-(10,30,10)");
    // The first back label belongs to a, the first input: 4·10·10 = 400.
    const TDF_Label backA = command->GetBackLabels()[0];
    EXPECT_EQ(BoundsText(Facts(ShapeAt(backA))), "(0,0,0)-(4,10,10)");
    EXPECT_NEAR(Facts(ShapeAt(backA)).volume, 400, 1e-6);
    // Fronts first, then backs, in input order.
    EXPECT_TRUE(SameShapes(Selected(), {ShapeAt(a), ShapeAt(b), ShapeAt(backA), ShapeAt(command->GetBackLabels()[1])}));
    // The front keeps the input's history, the back its plain record: no "Split" feature.
    EXPECT_NE(FeatureAt(a)->type, "Split");
    EXPECT_NE(FeatureAt(backA)->type, "Split");
    const auto after = Snapshot();

    ASSERT_EQ(UndoLast(), eStatusCode::Success);
    // Undo takes the back labels away again and gives back both whole boxes.
    EXPECT_EQ(CompareSnapshots(before, Snapshot()), "");
    EXPECT_TRUE(SameShapes(Selected(), {ShapeAt(a), ShapeAt(b)}));
    ASSERT_EQ(RedoLast(), eStatusCode::Success);
    EXPECT_EQ(CompareSnapshots(after, Snapshot()), "");
    // After redo the selection is the two inputs, not the four pieces selected after Execute.
    EXPECT_TRUE(SameShapes(Selected(), {ShapeAt(a), ShapeAt(b)}));
}

TEST(Split, EmptyPiecesAndNoDocument)
{
    const auto doc = StartFeatureDocument();
    const TDF_Label box = ShownBox(doc, 0, 0, 0);
    const auto before = Snapshot();
    const int undos = doc->GetAvailableUndos();
    MessageCapture messages;
    // The box lies wholly on one side of the plane.
    EXPECT_EQ(RunUICommand(Split({ShapeAt(box)}, gp_Pnt(20, 0, 0), gp_Dir(1, 0, 0))), 1);
    // An empty piece gives status 1 with this message, and no undo step is added.
    EXPECT_EQ(messages.Text(), "Split produced empty result.");
    EXPECT_EQ(CompareSnapshots(before, Snapshot()), "");
    EXPECT_EQ(doc->GetAvailableUndos(), undos);

    // No document: status 3, silent, nothing changed.
    MessageCapture silent;
    const TopoDS_Shape shape = ShapeAt(box);
    // A null handle leaves the manager with no document.
    ShapeDocMgr::GetInstance()->SetDoc(Handle(TDocStd_Document)());
    SplitObjectCommand split;
    split.SetShapes({shape});
    // Execute is called directly, with no plane set; without a document it returns status 3 and
    // posts no message.
    split.Execute();
    EXPECT_EQ(split.GetStatusCode(), 3);
    SliceObjectCommand slice;
    slice.SetShapes({shape});
    slice.Execute();
    EXPECT_EQ(slice.GetStatusCode(), 3);
    // Puts the document back for the checks below and for cleanup.
    ShapeDocMgr::GetInstance()->SetDoc(doc);
    EXPECT_TRUE(silent.Messages().empty()) << silent.Text().toStdString();
    EXPECT_EQ(CompareSnapshots(before, Snapshot()), "");
}

TEST(Slice, AKernelFailureAbortsTheWholeRun)
{
    const auto doc = StartFeatureDocument();
    const TDF_Label box = ShownBox(doc, 0, 0, 0);
    // A plane normal that is not a number: the kernel raises when it builds the plane.
    gp_Dir nan(0, 0, 1);
    // SetCoord puts a NaN into the direction, so building the plane fails inside the kernel.
    nan.SetCoord(std::nan(""), 0.0, 0.0);
    const auto before = Snapshot();
    const int undos = doc->GetAvailableUndos();
    for (const bool split : {false, true}) {
        MessageCapture messages;
        // The cast gives both branches of the conditional the common base type.
        IUICommand* command = split ? static_cast<IUICommand*>(Split({ShapeAt(box)}, gp_Pnt(0, 0, 4), nan))
                                    : Slice({ShapeAt(box)}, gp_Pnt(0, 0, 4), nan);
        // A kernel failure gives status 1 and closes the transaction, for Slice as well as Split.
        EXPECT_EQ(RunUICommand(command), 1) << split;
        EXPECT_FALSE(doc->HasOpenCommand());
        // Split reports the kernel exception, while Slice reports its usual per-shape failure
        // text.
        EXPECT_TRUE(messages.Contains(split ? "Split failed with OCC exception." : "Slice failed for shape"))
            << messages.Text().toStdString();
        EXPECT_EQ(doc->GetAvailableUndos(), undos);
        EXPECT_EQ(CompareSnapshots(before, Snapshot()), "");
    }
}

} // namespace test_slice_split_cpp
