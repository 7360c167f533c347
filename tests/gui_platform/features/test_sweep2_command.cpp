// The two-rail sweep command (kept inside the library) through the command manager:
// refusals in their order, the selection fallback, the clamped continuity, the result's name
// and record, its rebuilds, undo and redo.

#include "features/SweepTestSupport.h"

#include "FeatureHistoryManager.h"
#include "OvraSelectionMgr.h"
#include "SarnNameIndexMgr.h"
#include "ShapeDocMgr.h"
#include "Sweep2Command.h"

#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepGProp.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <GProp_GProps.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include <gtest/gtest.h>

namespace test_sweep2_command_cpp {

using namespace feature_test;
using namespace sweep_test;

namespace {

// For surface properties, Mass() is the total face area.
double Area(const TopoDS_Shape& shape)
{
    GProp_GProps props;
    BRepGProp::SurfaceProperties(shape, props);
    return props.Mass();
}

// Two rails along X, `width` apart in Y.
TopoDS_Shape Rail1()
{
    // Rail1 runs from x 0 to x 10 along y 0, and Rail2 runs parallel to it at y = width.
    return Segment(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0));
}
TopoDS_Shape Rail2(double width = 5)
{
    return Segment(gp_Pnt(0, width, 0), gp_Pnt(10, width, 0));
}
// A half circle across the rails at x, from one rail to the other, bulging up in Z.
TopoDS_Shape Across(double x, double width = 5)
{
    // Three points fix the circle: the ends lie on the two rails, and the top is (x, w/2, w/2).
    // The circle is therefore centred at (x, w/2, 0) with radius w/2, a half circle.
    const Handle(Geom_TrimmedCurve) arc =
        GC_MakeArcOfCircle(gp_Pnt(x, 0, 0), gp_Pnt(x, width / 2, width / 2), gp_Pnt(x, width, 0)).Value();
    return BRepBuilderAPI_MakeEdge(arc).Edge();
}

// The half cylinder swept by the section over the rails' length of 10.
double HalfCylinder(double width)
{
    // The lateral area of a half cylinder is pi*r*L with r = width/2 and L = 10. A width of 5
    // gives about 78.54, and a width of 8 gives about 125.66.
    return 3.14159265358979323846 * width / 2 * 10;
}

Sweep2Command* Sweep2(const TopoDS_Shape& rail1, const TopoDS_Shape& rail2, const std::vector<TopoDS_Shape>& sections,
                      int continuity = 1)
{
    auto* command = new Sweep2Command();
    command->SetRail1(rail1);
    command->SetRail2(rail2);
    command->SetProfiles(sections);
    command->SetContinuity(continuity);
    return command;
}

// The name is looked up through the shape now stored at the label, not through the label itself.
std::string NameOf(const TDF_Label& label)
{
    const TopoDS_Shape shape = ShapeAt(label);
    return ShapeLabelMgr::GetInstance()->GetShapeName(&shape);
}

} // namespace

// Each case is run against an empty or a given selection. All of them must refuse with status 3,
// one level-2 message and no new undo step.
TEST(Sweep2, RefusalsInTheirOrder)
{
    const auto doc = StartFeatureDocument();
    const TDF_Label a = Shown(doc, Rail1());
    const TDF_Label b = Shown(doc, Rail2());
    const TopoDS_Shape vertex = BRepBuilderAPI_MakeVertex(gp_Pnt(0, 0, 0)).Shape();
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(1, 1, 1).Shape();
    OvraSelectionMgr* selection = OvraSelectionMgr::GetInstance();
    const struct
    {
        const char* name;
        std::vector<TopoDS_Shape> selected;
        TopoDS_Shape rail1, rail2;
        std::vector<TopoDS_Shape> sections;
        const char* text;
    } cases[] = {
        {"nothing", {}, {}, {}, {}, "Sweep2 needs two rails (select at least two shapes)."},
        {"two selected are not taken", {ShapeAt(a), ShapeAt(b)}, {}, {}, {},
         "Sweep2 needs two rails (select at least two shapes)."},
        {"one rail", {}, Rail1(), {}, {Across(0)}, "Sweep2 needs two rails (select at least two shapes)."},
        // No section is told before the rails' kind is looked at.
        {"rails without a section", {}, vertex, vertex, {}, "Sweep2 needs at least one section."},
        {"a vertex rail", {}, Rail1(), vertex, {Across(0)}, "Sweep2 rails must be edges or wires."},
        {"a solid section", {}, Rail1(), Rail2(), {Across(0), TopoDS_Shape(), box},
         "Sweep2 sections cannot be solid/shell."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        selection->ClearSelList();
        if (!c.selected.empty())
            selection->AddShapesToSelectionList(c.selected);
        MessageCapture messages;
        const int undos = doc->GetAvailableUndos();
        EXPECT_EQ(RunUICommand(Sweep2(c.rail1, c.rail2, c.sections)), 3);
        ASSERT_EQ(messages.Messages().size(), 1u);
        EXPECT_EQ(messages.Messages()[0].first, 2);
        EXPECT_EQ(messages.Messages()[0].second.toStdString(), c.text);
        EXPECT_EQ(doc->GetAvailableUndos(), undos);
    }
    selection->ClearSelList();

    // Only null sections pass the checks, and nothing can be built from them; nor from a
    // straight section, which spans no plane to keep it on both rails in.
    for (const TopoDS_Shape& section : {TopoDS_Shape(), TopoDS_Shape(Segment(gp_Pnt(0, 0, 0), gp_Pnt(0, 5, 0)))}) {
        SCOPED_TRACE(section.IsNull() ? "null section" : "straight section");
        MessageCapture messages;
        const int undos = doc->GetAvailableUndos();
        const auto before = Snapshot();
        EXPECT_EQ(RunUICommand(Sweep2(Rail1(), Rail2(), {section})), 1);
        EXPECT_EQ(messages.Text().toStdString(), "Sweep2 failed to build.");
        EXPECT_EQ(doc->GetAvailableUndos(), undos);
        EXPECT_FALSE(doc->HasOpenCommand());
        EXPECT_EQ(CompareSnapshots(before, Snapshot()), "");
    }
    // With no active document, a directly executed command fails with status 1. The document is
    // made active again afterwards so that the rest of the test and the cleanup still see it.
    ShapeDocMgr::GetInstance()->SetDoc(Handle(TDocStd_Document)());
    {
        MessageCapture messages;
        Sweep2Command command;
        command.SetRail1(Rail1());
        command.SetRail2(Rail2());
        command.SetProfiles({Across(0)});
        command.Execute();
        EXPECT_EQ(command.GetStatusCode(), 1);
        EXPECT_EQ(messages.Text().toStdString(), "No active document for Sweep2.");
    }
    ShapeDocMgr::GetInstance()->SetDoc(doc);
}

// Both the setter and MakeSweep2Params keep continuity in 0..2 and default it to 1, while the
// section count is stored exactly as given.
TEST(Sweep2, ContinuityIsClamped)
{
    const struct
    {
        int given, stored;
    } cases[] = {{5, 2}, {-3, 0}, {0, 0}, {1, 1}, {2, 2}};
    for (const auto& c : cases) {
        Sweep2Command command;
        command.SetContinuity(c.given);
        EXPECT_EQ(command.GetContinuity(), c.stored) << c.given;
        EXPECT_EQ(MakeSweep2Params(c.given, 3).value("continuity").toInt(), c.stored) << c.given;
        EXPECT_EQ(MakeSweep2Params(c.given, 3).value("sectionCount").toInt(), 3);
    }
    Sweep2Command fresh;
    EXPECT_EQ(fresh.GetContinuity(), 1);
}

// When no rails are set, the selection fills them in order: the first two shapes become the rails
// and every later shape a section. The recorded inputs keep that same order.
TEST(Sweep2, ResultNameRecordAndSelectionFallback)
{
    const auto doc = StartFeatureDocument();
    const TDF_Label r1 = Shown(doc, Rail1());
    const TDF_Label r2 = Shown(doc, Rail2());
    const TDF_Label s0 = Shown(doc, Across(0));
    const TDF_Label s5 = Shown(doc, Across(5));
    const TDF_Label s10 = Shown(doc, Across(10));
    OvraSelectionMgr* selection = OvraSelectionMgr::GetInstance();

    const struct
    {
        const char* name;
        std::vector<TDF_Label> selected;
        std::vector<TDF_Label> inputs;
    } cases[] = {
        {"three selected: two rails and a section", {r1, r2, s0}, {r1, r2, s0}},
        {"five selected: three sections", {r1, r2, s0, s5, s10}, {r1, r2, s0, s5, s10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        selection->ClearSelList();
        selection->AddShapesToSelectionList(feature_commands::ShapesOf(c.selected));
        const int index = SarnNameIndexMgr::GetGlobeIndex();
        auto* command = new Sweep2Command();
        // A continuity of 5 is stored as 2, so the expected params are MakeSweep2Params(2, n-2).
        // For example, five selected shapes give three sections.
        command->SetContinuity(5);
        ASSERT_EQ(RunUICommand(command), 0);
        const TDF_Label label = command->GetResultLabel();
        ASSERT_FALSE(label.IsNull());
        const TopoDS_Shape result = ShapeAt(label);
        // Sections at x 0, 5 and 10 all lie on the same half circle, so the area stays close to
        // HalfCylinder(5), about 78.54, whatever the section count.
        EXPECT_NEAR(Area(result), HalfCylinder(5), 1e-2 * HalfCylinder(5));
        EXPECT_EQ(NameOf(label), "Sweep2_" + std::to_string(index + 1));
        EXPECT_EQ(ShapeLabelMgr::GetInstance()->GetShapeDisplayMode(result), "surface");
        ASSERT_EQ(Selected().size(), 1u);
        EXPECT_TRUE(Selected()[0].IsSame(result));
        // The upsert turned the new label's plain record into the sweep's.
        const FeatureHistoryItem* feature = FeatureAt(label);
        ASSERT_NE(feature, nullptr);
        EXPECT_EQ(feature->type, "Sweep2");
        EXPECT_EQ(feature->name, "Sweep2");
        int forLabel = 0;
        for (const FeatureHistoryItem& item : FeatureHistoryManager::GetInstance().GetAllFeatures())
            forLabel += item.label.IsEqual(label) ? 1 : 0;
        EXPECT_EQ(forLabel, 1);
        ASSERT_EQ(feature->inputs.size(), c.inputs.size());
        for (std::size_t i = 0; i < c.inputs.size(); ++i)
            EXPECT_TRUE(feature->inputs[i].IsEqual(c.inputs[i])) << i;
        EXPECT_EQ(feature->parameters, MakeSweep2Params(2, static_cast<int>(c.inputs.size()) - 2));
        EXPECT_TRUE(bool(feature->rebuildFunc));
    }

    // A null section is counted but has no label.
    selection->ClearSelList();
    // The selection is cleared so that the explicit shapes are used. The null section counts
    // toward sectionCount but adds no input label: the result is two rails and one section, 3
    // inputs. The continuity of -3 is stored as 0.
    auto* withNull = Sweep2(ShapeAt(r1), ShapeAt(r2), {ShapeAt(s0), TopoDS_Shape()}, -3);
    ASSERT_EQ(RunUICommand(withNull), 0);
    const FeatureHistoryItem* feature = FeatureAt(withNull->GetResultLabel());
    ASSERT_NE(feature, nullptr);
    EXPECT_EQ(feature->inputs.size(), 3u);
    EXPECT_EQ(feature->parameters, MakeSweep2Params(0, 2));
}

TEST(Sweep2, RebuildsAfterAChangedRailAndLostSections)
{
    const auto doc = StartFeatureDocument();
    const TDF_Label r1 = Shown(doc, Rail1());
    const TDF_Label r2 = Shown(doc, Rail2());
    const TDF_Label s0 = Shown(doc, Across(0));
    const TDF_Label s10 = Shown(doc, Across(10));
    auto* command = Sweep2(ShapeAt(r1), ShapeAt(r2), {ShapeAt(s0), ShapeAt(s10)});
    ASSERT_EQ(RunUICommand(command), 0);
    const TDF_Label label = command->GetResultLabel();
    const std::string name = NameOf(label);
    // The tolerance here is absolute (0.01), much tighter than the 1% used above.
    EXPECT_NEAR(Area(ShapeAt(label)), HalfCylinder(5), 1e-2);

    // The second rail and the sections move out to 8.
    edit_test::Committed(doc, [&] {
        ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
        labels->ConnectShapeAndLable(Rail2(8), r2);
        labels->ConnectShapeAndLable(Across(0, 8), s0);
        labels->ConnectShapeAndLable(Across(10, 8), s10);
        return r2;
    });
    const int undos = doc->GetAvailableUndos();
    // A rebuild run through the history manager adds one undo step and keeps the result's name.
    ASSERT_TRUE(FeatureHistoryManager::GetInstance().RebuildFeature(label, {{"continuity", 7}}));
    EXPECT_NEAR(Area(ShapeAt(label)), HalfCylinder(8), 1e-2);
    EXPECT_EQ(doc->GetAvailableUndos(), undos + 1);
    EXPECT_EQ(NameOf(label), name);

    // Every section label lost its shape: false, nothing changed.
    doc->NewCommand();
    XCAFDoc_DocumentTool::ShapeTool(doc->Main())->RemoveShape(s0, true);
    XCAFDoc_DocumentTool::ShapeTool(doc->Main())->RemoveShape(s10, true);
    doc->CommitCommand();
    const auto before = Snapshot();
    // The rebuild returns false, leaves no transaction open and changes nothing. A null label also
    // returns false.
    EXPECT_FALSE(Sweep2Command::RebuildFromParams(label, {}));
    EXPECT_FALSE(doc->HasOpenCommand());
    EXPECT_EQ(CompareSnapshots(before, Snapshot()), "");
    EXPECT_FALSE(Sweep2Command::RebuildFromParams(TDF_Label(), {}));
}

TEST(Sweep2, UndoRedoKeepTheResultLabel)
{
    const auto doc = StartFeatureDocument();
    const TDF_Label r1 = Shown(doc, Rail1());
    const TDF_Label r2 = Shown(doc, Rail2());
    const TDF_Label s0 = Shown(doc, Across(0));
    const auto before = Snapshot();
    auto* command = Sweep2(ShapeAt(r1), ShapeAt(r2), {ShapeAt(s0)});
    ASSERT_EQ(RunUICommand(command), 0);
    const TDF_Label label = command->GetResultLabel();
    const auto after = Snapshot();
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(UndoLast(), eStatusCode::Success);
        EXPECT_EQ(CompareSnapshots(before, Snapshot()), "");
        EXPECT_EQ(FeatureAt(label), nullptr);
        ASSERT_EQ(RedoLast(), eStatusCode::Success);
        EXPECT_EQ(CompareSnapshots(after, Snapshot()), "");
        // The command keeps the same result label across every undo and redo.
        EXPECT_TRUE(command->GetResultLabel().IsEqual(label));
        const FeatureHistoryItem* feature = FeatureAt(label);
        ASSERT_NE(feature, nullptr);
        EXPECT_EQ(feature->type, "Sweep2");
        EXPECT_TRUE(bool(feature->rebuildFunc));
    }
    // With no active document, Undo on a command that has already run still reports true. A
    // command that never ran returns false for both Undo and Redo.
    ShapeDocMgr::GetInstance()->SetDoc(Handle(TDocStd_Document)());
    EXPECT_TRUE(command->Undo());
    ShapeDocMgr::GetInstance()->SetDoc(doc);
    Sweep2Command idle;
    EXPECT_FALSE(idle.Undo());
    EXPECT_FALSE(idle.Redo());
}

} // namespace test_sweep2_command_cpp
