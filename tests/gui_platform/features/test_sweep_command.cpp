// The sweep command through the command manager: refusals, the selection fallback, the
// swept volumes with scale law and twist, the result's name, display mode and selection, the
// recorded feature and its rebuilds, undo and redo.

#include "features/SweepTestSupport.h"

#include "FeatureHistoryManager.h"
#include "OvraSelectionMgr.h"
#include "SarnNameIndexMgr.h"
#include "ShapeDocMgr.h"
#include "SweepCommand.h"
#include "SweepLoftUtilities.h"

#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <regex>

namespace test_sweep_command_cpp {

using namespace feature_test;
using namespace sweep_test;

namespace {

// Expected volumes of circular sections are multiples of this, e.g. the unit disc along 10 gives
// 10 * kPi.
const double kPi = 3.14159265358979323846;

// Builds a command that has not run yet, with both inputs and every option set; the defaults give
// a plain pipe with no twist and a scale law of 1 to 1 that is switched off. The tests pass the
// result straight to RunUICommand.
SweepCommand* Sweep(const TopoDS_Shape& section, const TopoDS_Shape& path, double twist = 0.0, bool scaled = false,
                    double start = 1.0, double end = 1.0)
{
    auto* command = new SweepCommand();
    command->SetSectionShape(section);
    command->SetPathShape(path);
    command->SetTwistAngleDeg(twist);
    // The argument order is start, end and then the enabled flag, the reverse of this helper's own
    // parameter order.
    command->SetScaleLaw(start, end, scaled);
    return command;
}

// A straight path on the z axis starting at the origin, so a section in the xy plane is swept
// upward by length.
TopoDS_Shape Along(double length)
{
    return Segment(gp_Pnt(0, 0, 0), gp_Pnt(0, 0, length));
}

// The bounding box corners rounded to 1e-6 (a rotation leaves rounding noise at zero).
std::string RoundedBounds(const TopoDS_Shape& shape)
{
    // The high and low corners are rewritten in place before they are turned into text, so two
    // results can be compared as strings.
    ShapeFacts facts = Facts(shape);
    for (gp_Pnt* corner : {&facts.low, &facts.high}) {
        for (int i = 1; i <= 3; ++i) {
            const double rounded = std::round(corner->Coord(i) * 1e6) / 1e6;
            // Rounding a tiny negative value gives -0.0, e.g. -1e-17 * 1e6 rounds to -0.0. The
            // comparison with 0.0 holds for it, so it is written as +0.0 and both zeros print
            // alike.
            corner->SetCoord(i, rounded == 0.0 ? 0.0 : rounded);
        }
    }
    return BoundsText(facts);
}

// The name is looked up by the shape stored at the label, not by the label itself.
std::string NameOf(const TDF_Label& label)
{
    const TopoDS_Shape shape = ShapeAt(label);
    return ShapeLabelMgr::GetInstance()->GetShapeName(&shape);
}

} // namespace

// Each refusal must show up as status 3 from RunUICommand with exactly one message of level 2. It
// must add no undo step and leave no open transaction behind.
TEST(Sweep, RefusalsInTheirOrder)
{
    const auto doc = StartFeatureDocument();
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(1, 1, 1).Shape();
    const TopoDS_Shape vertex = BRepBuilderAPI_MakeVertex(gp_Pnt(0, 0, 0)).Shape();
    const struct
    {
        TopoDS_Shape section;
        TopoDS_Shape path;
        const char* text;
    } cases[] = {
        {{}, {}, "Sweep needs a section and a path (select at least two shapes)."},
        {Disc(1), {}, "Sweep needs a section and a path (select at least two shapes)."},
        // The path is checked before the section.
        {box, vertex, "Sweep path must be an edge or wire."},
        {box, Along(10), "Sweep section cannot be solid/shell."},
        {vertex, Along(10), "Sweep section must be a wire or face."},
    };
    for (const auto& c : cases) {
        MessageCapture messages;
        // The undo count is taken before each run to prove that a refused command records nothing.
        const int undos = doc->GetAvailableUndos();
        EXPECT_EQ(RunUICommand(Sweep(c.section, c.path)), 3) << c.text;
        ASSERT_EQ(messages.Messages().size(), 1u) << c.text;
        EXPECT_EQ(messages.Messages()[0].first, 2);
        EXPECT_EQ(messages.Messages()[0].second.toStdString(), c.text);
        EXPECT_EQ(doc->GetAvailableUndos(), undos);
        EXPECT_FALSE(doc->HasOpenCommand());
    }

    // Execute checks again, and then needs a document.
    SweepCommand refused;
    // Called directly rather than through RunUICommand, a command with no inputs ends with status
    // 1 instead of 3.
    refused.Execute();
    EXPECT_EQ(refused.GetStatusCode(), 1);
    // The inputs here are valid, so clearing the document leaves the missing document as the only
    // reason to refuse.
    ShapeDocMgr::GetInstance()->SetDoc(Handle(TDocStd_Document)());
    {
        MessageCapture messages;
        SweepCommand command;
        command.SetSectionShape(Disc(1));
        command.SetPathShape(Along(10));
        command.Execute();
        EXPECT_EQ(command.GetStatusCode(), 1);
        EXPECT_TRUE(command.GetResultLabel().IsNull());
        ASSERT_EQ(messages.Messages().size(), 1u);
        EXPECT_EQ(messages.Messages()[0].second.toStdString(), "No active document for sweep.");
    }
    // Puts the document back, so the global manager is not left empty once the test ends.
    ShapeDocMgr::GetInstance()->SetDoc(doc);
}

// In the table, -1 solids or volume and a null box each switch off that check. Some worked
// volumes: disc along 10 gives pi*1*10. Scale 1 to 2 is the frustum pi*10/3*(1+2+4) = 70pi/3. The
// holed square gives (16-pi)*10. The same square under the scale law gives 4*4*10 = 160.
TEST(Sweep, VolumesOfScaleLawTwistAndProfiles)
{
    // The square [0, 4]^2 with a round hole of radius 1 about (2, 2).
    BRepBuilderAPI_MakeFace holedMaker(gp_Pln(), RectangleWire(4, 4));
    // The circle is reversed before Add, so it bounds a hole in the square rather than a second
    // region.
    holedMaker.Add(TopoDS::Wire(CircleWire(gp_Pnt(2, 2, 0), gp_Dir(0, 0, 1), 1.0).Reversed()));
    const TopoDS_Face holed = holedMaker.Face();
    // Used only after the table, to check that a closed path ignores twist.
    const TopoDS_Shape closedPath = CircleWire(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0), 20.0);
    const TopoDS_Shape rectangle = BRepBuilderAPI_MakeFace(RectangleWire(2, 1)).Face();
    const struct
    {
        const char* name;
        TopoDS_Shape section;
        TopoDS_Shape path;
        double twist;
        bool scaled;
        double start, end;
        int solids;
        double volume;  // < 0: not compared
        const char* box; // nullptr: not compared
    } cases[] = {
        {"disc along 10", Disc(1), Along(10), 0, false, 1, 1, 1, 10 * kPi, nullptr},
        {"disc, scale law 1 to 2", Disc(1), Along(10), 0, true, 1, 2, 1, 70 * kPi / 3, nullptr},
        {"circle wire, scale law closes a solid", CircleWire(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), 1), Along(10), 0,
         true, 1, 1, 1, 10 * kPi, nullptr},
        // A closed wire becomes its face first; an open one bounds none and sweeps into a shell.
        {"closed wire, plain pipe", CircleWire(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), 1), Along(10), 0, false, 1, 1, 1,
         10 * kPi, nullptr},
        {"open wire, plain pipe: a shell", BRepBuilderAPI_MakeWire(Segment(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0))).Wire(),
         Along(10), 0, false, 1, 1, 0, -1, "(0,0,0)-(1,0,10)"},
        // A planar open L is no face either: two walls, not a solid.
        {"open L, plain pipe: two walls",
         BRepBuilderAPI_MakeWire(Segment(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0)), Segment(gp_Pnt(10, 0, 0), gp_Pnt(10, 5, 0)))
             .Wire(),
         Along(10), 0, false, 1, 1, 0, -1, "(0,0,0)-(10,5,10)"},
        {"holed face keeps its hole", holed, Along(10), 0, false, 1, 1, 1, (16 - kPi) * 10, nullptr},
        {"holed face under the scale law loses it", holed, Along(10), 0, true, 1, 1, 1, 160, nullptr},
        {"rectangle, no twist", rectangle, Along(10), 0, false, 1, 1, 1, 20, "(0,0,0)-(2,1,10)"},
        {"rectangle, quarter twist", rectangle, Along(10), 90, false, 1, 1, 1, 20, "(-1,0,0)-(0,2,10)"},
        {"rectangle, full turn", rectangle, Along(10), 360, false, 1, 1, 1, 20, "(0,0,0)-(2,1,10)"},
        {"rectangle, 1e-11 degrees", rectangle, Along(10), 1e-11, false, 1, 1, 1, 20, "(0,0,0)-(2,1,10)"},
        {"path given as a face: its outer wire",
         BRepBuilderAPI_MakeFace(CircleWire(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0), 0.1)).Face(),
         BRepBuilderAPI_MakeFace(RectangleWire(4, 3)).Face(), 0, false, 1, 1, -1, -1, nullptr},
    };
    // Each case gets a fresh document, so labels and undo steps of one case cannot affect the
    // next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto doc = StartFeatureDocument();
        auto* command = Sweep(c.section, c.path, c.twist, c.scaled, c.start, c.end);
        // Status 0 is success; anything else stops this case before the result is read.
        ASSERT_EQ(RunUICommand(command), 0);
        const TopoDS_Shape result = ShapeAt(command->GetResultLabel());
        ASSERT_FALSE(result.IsNull());
        const ShapeStats stats = CollectShapeStats(result);
        if (c.solids >= 0)
            EXPECT_EQ(stats.solidCount, c.solids);
        if (c.volume >= 0)
            EXPECT_NEAR(Facts(result).volume, c.volume, 1e-3 * c.volume);
        if (c.box)
            EXPECT_EQ(RoundedBounds(result), c.box);
    }

    // A closed path is never twisted.
    const TopoDS_Shape ring = Disc(1);
    // BuildSweepShape takes the path first and the profile second, the reverse of the Sweep helper
    // above.
    const TopoDS_Shape straight = BuildSweepShape(closedPath, ring, 0, false, 1, 1);
    const TopoDS_Shape turned = BuildSweepShape(closedPath, ring, 90, false, 1, 1);
    ASSERT_FALSE(straight.IsNull());
    EXPECT_EQ(RoundedBounds(turned), RoundedBounds(straight));
    // A null path yields a null shape rather than an exception.
    EXPECT_TRUE(BuildSweepShape(TopoDS_Shape(), ring, 0, false, 1, 1).IsNull());
}

TEST(Sweep, ResultNameSelectionAndRecordedFeature)
{
    const auto doc = StartFeatureDocument();
    const TDF_Label section = Shown(doc, Disc(1));
    const TDF_Label path = Shown(doc, Along(10));
    // The expected name counts on the global index going up by exactly one for this sweep.
    const int before = SarnNameIndexMgr::GetGlobeIndex();
    // The values 30, true, 1.5 and 0.5 are chosen to be distinct, so each one can be found again
    // in the recorded parameters.
    auto* command = Sweep(ShapeAt(section), ShapeAt(path), 30, true, 1.5, 0.5);
    ASSERT_EQ(RunUICommand(command), 0);
    const TDF_Label label = command->GetResultLabel();
    ASSERT_FALSE(label.IsNull());
    EXPECT_EQ(NameOf(label), "Sweep" + std::to_string(before + 1));
    const TopoDS_Shape result = ShapeAt(label);
    EXPECT_EQ(ShapeLabelMgr::GetInstance()->GetShapeDisplayMode(result), "surface");
    ASSERT_EQ(Selected().size(), 1u);
    EXPECT_TRUE(Selected()[0].IsSame(result));
    EXPECT_FALSE(doc->HasOpenCommand());

    const FeatureHistoryItem* feature = FeatureAt(label);
    ASSERT_NE(feature, nullptr);
    EXPECT_EQ(feature->type, "Sweep");
    EXPECT_EQ(feature->name, "Sweep");
    // The inputs are the labels of the shown shapes, section first and then path.
    ASSERT_EQ(feature->inputs.size(), 2u);
    EXPECT_TRUE(feature->inputs[0].IsEqual(section));
    EXPECT_TRUE(feature->inputs[1].IsEqual(path));
    FeatureParams expected;
    expected.insert("twistAngleDeg", 30.0);
    expected.insert("scaleLawEnabled", true);
    expected.insert("scaleStart", 1.5);
    expected.insert("scaleEnd", 0.5);
    EXPECT_EQ(feature->parameters, expected);
    EXPECT_TRUE(bool(feature->rebuildFunc));

    // A section outside the document: only the path is recorded, and the rebuild cannot run.
    auto* loose = Sweep(Disc(2), ShapeAt(path));
    ASSERT_EQ(RunUICommand(loose), 0);
    const FeatureHistoryItem* lonely = FeatureAt(loose->GetResultLabel());
    ASSERT_NE(lonely, nullptr);
    ASSERT_EQ(lonely->inputs.size(), 1u);
    EXPECT_TRUE(lonely->inputs[0].IsEqual(path));
    EXPECT_FALSE(SweepCommand::RebuildFromParams(loose->GetResultLabel(), lonely->parameters));
    EXPECT_FALSE(doc->HasOpenCommand());
}

TEST(Sweep, SelectionFallbackTakesBothInputs)
{
    const auto doc = StartFeatureDocument();
    const TDF_Label disc = Shown(doc, Disc(1));
    const TDF_Label path = Shown(doc, Along(10));
    const TDF_Label other = Shown(doc, Segment(gp_Pnt(5, 5, 0), gp_Pnt(5, 5, 3)));
    OvraSelectionMgr* selection = OvraSelectionMgr::GetInstance();

    // Nothing set and nothing selected.
    selection->ClearSelList();
    // With no inputs set and an empty selection, the command refuses with status 3.
    EXPECT_EQ(RunUICommand(new SweepCommand()), 3);

    // One input set: both come from a selection of two (the path set here is replaced).
    selection->ClearSelList();
    selection->AddShapesToSelectionList({ShapeAt(disc), ShapeAt(path)});
    auto* half = new SweepCommand();
    // Only the path is set here, yet the volume of 10pi shows the disc swept along the length-10
    // path. Along the length-3 shape the volume would be 3pi.
    half->SetPathShape(ShapeAt(other));
    ASSERT_EQ(RunUICommand(half), 0);
    EXPECT_NEAR(Facts(ShapeAt(half->GetResultLabel())).volume, 10 * kPi, 1e-2);

    // Three selected: the third is ignored.
    selection->ClearSelList();
    selection->AddShapesToSelectionList({ShapeAt(disc), ShapeAt(path), ShapeAt(other)});
    auto* three = new SweepCommand();
    ASSERT_EQ(RunUICommand(three), 0);
    const FeatureHistoryItem* feature = FeatureAt(three->GetResultLabel());
    ASSERT_EQ(feature->inputs.size(), 2u);
    // The second selected shape becomes the path, and the third never reaches the recorded inputs.
    EXPECT_TRUE(feature->inputs[1].IsEqual(path));

    // One selected shape is not enough.
    selection->ClearSelList();
    selection->AddShapesToSelectionList({ShapeAt(disc)});
    MessageCapture messages;
    EXPECT_EQ(RunUICommand(new SweepCommand()), 3);
    EXPECT_TRUE(messages.Contains("Sweep needs a section and a path (select at least two shapes)."));
}

TEST(Sweep, RebuildsAfterAChangedInputAndALostOne)
{
    const auto doc = StartFeatureDocument();
    const TDF_Label section = Shown(doc, Disc(1));
    const TDF_Label path = Shown(doc, Along(10));
    auto* command = Sweep(ShapeAt(section), ShapeAt(path));
    ASSERT_EQ(RunUICommand(command), 0);
    const TDF_Label label = command->GetResultLabel();
    // RebuildFeature works by feature id, so the id is kept from the first run.
    const int id = FeatureAt(label)->id;
    const std::string name = NameOf(label);
    FeatureHistoryManager& history = FeatureHistoryManager::GetInstance();

    // The section grows to radius 2 and the parameters change: the result follows.
    edit_test::Committed(doc, [&] {
        // The shape stored at the section label is replaced by a disc of radius 2 inside a
        // committed transaction, so a rebuild must read the new section from the label.
        ShapeLabelMgr::GetInstance()->ConnectShapeAndLable(Disc(2), section);
        return section;
    });
    const struct
    {
        FeatureParams params;
        double volume;
    } cases[] = {
        {{}, 40 * kPi},                                                               // every default
        {{{"scaleLawEnabled", true}, {"scaleStart", 1.0}, {"scaleEnd", 0.5}}, 40 * kPi * 7 / 12}, // 4 to 1
        {{{"twistAngleDeg", 45.0}}, 40 * kPi},
    };
    for (const auto& c : cases) {
        const int undos = doc->GetAvailableUndos();
        ASSERT_TRUE(history.RebuildFeature(id, c.params));
        EXPECT_NEAR(Facts(ShapeAt(label)).volume, c.volume, 1e-3 * c.volume);
        // Each rebuild adds exactly one undo step and keeps the result's name.
        EXPECT_EQ(doc->GetAvailableUndos(), undos + 1);
        EXPECT_EQ(NameOf(label), name);
    }

    // A section that became a solid, then a path that lost its shape: false, nothing changed.
    edit_test::Committed(doc, [&] {
        ShapeLabelMgr::GetInstance()->ConnectShapeAndLable(BRepPrimAPI_MakeBox(1, 1, 1).Shape(), section);
        return section;
    });
    // A solid section is refused here just as it is when the command first runs.
    EXPECT_FALSE(SweepCommand::RebuildFromParams(label, {}));
    // Undoing the box edit restores the disc, so the next refusal can only come from the missing
    // path.
    doc->Undo();
    doc->NewCommand();
    XCAFDoc_DocumentTool::ShapeTool(doc->Main())->RemoveShape(path, true);
    doc->CommitCommand();
    // Snapshot taken after the removal, so the comparison below shows that the refused rebuild
    // changed nothing.
    const auto withoutPath = Snapshot();
    EXPECT_FALSE(SweepCommand::RebuildFromParams(label, {}));
    EXPECT_FALSE(doc->HasOpenCommand());
    EXPECT_EQ(CompareSnapshots(withoutPath, Snapshot()), "");
    EXPECT_FALSE(SweepCommand::RebuildFromParams(TDF_Label(), {}));
}

TEST(Sweep, UndoRedoKeepTheResultLabel)
{
    const auto doc = StartFeatureDocument();
    const TDF_Label section = Shown(doc, Disc(1));
    const TDF_Label path = Shown(doc, Along(10));
    const auto before = Snapshot();
    auto* command = Sweep(ShapeAt(section), ShapeAt(path));
    ASSERT_EQ(RunUICommand(command), 0);
    const TDF_Label label = command->GetResultLabel();
    const auto after = Snapshot();
    // Two rounds show that undo and redo can be repeated on the same command and label.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(UndoLast(), eStatusCode::Success);
        EXPECT_EQ(CompareSnapshots(before, Snapshot()), "");
        EXPECT_EQ(FeatureAt(label), nullptr);
        ASSERT_EQ(RedoLast(), eStatusCode::Success);
        EXPECT_EQ(CompareSnapshots(after, Snapshot()), "");
        // Redo brings the result back at the same label rather than at a new one.
        EXPECT_TRUE(command->GetResultLabel().IsEqual(label));
        const FeatureHistoryItem* feature = FeatureAt(label);
        ASSERT_NE(feature, nullptr);
        EXPECT_EQ(feature->type, "Sweep");
        EXPECT_TRUE(bool(feature->rebuildFunc));
    }

    // Undo without a document still takes the shape out of the display and answers true.
    ShapeDocMgr::GetInstance()->SetDoc(Handle(TDocStd_Document)());
    // Undo still answers true when there is no document.
    EXPECT_TRUE(command->Undo());
    ShapeDocMgr::GetInstance()->SetDoc(doc);

    // A command that never ran has no result label to undo.
    SweepCommand idle;
    // Both undo and redo answer false for a command that never ran and so has no result label.
    EXPECT_FALSE(idle.Undo());
    EXPECT_FALSE(idle.Redo());
}

} // namespace test_sweep_command_cpp
