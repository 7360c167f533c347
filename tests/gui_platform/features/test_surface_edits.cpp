// Extend, trim and project-to-surface through the command manager: setters, refusals in
// their order, results with their records and selection, the one transaction, failures and
// exceptions inside Execute, rebuilds after an input changed or went, undo and redo.

#include "features/SurfaceTestSupport.h"

#include "FeatureHistoryManager.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"
#include "SurfaceEditCommands.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopoDS_Edge.hxx>

#include <gtest/gtest.h>

#include <cmath>

namespace test_surface_edits_cpp {

using namespace feature_test;
using namespace surface_test;

namespace {

TopoDS_Shape Line(const gp_Pnt& a, const gp_Pnt& b)
{
    // A single straight edge from a to b, used as a trimming or projected curve.
    return BRepBuilderAPI_MakeEdge(a, b).Edge();
}

// Continuity defaults to 1, the same as the value the command reports before it is set.
ExtendSurfaceCommand* Extend(const TopoDS_Shape& face, double distance, int edgeIndex, int continuity = 1)
{
    auto* command = new ExtendSurfaceCommand();
    command->SetFace(face);
    command->SetDistance(distance);
    command->SetEdgeIndex(edgeIndex);
    command->SetContinuity(continuity);
    return command;
}

TrimSurfaceCommand* Trim(const TopoDS_Shape& face, const TopoDS_Shape& curve, bool project = false)
{
    auto* command = new TrimSurfaceCommand();
    command->SetFace(face);
    command->SetTrimmingCurve(curve);
    command->SetProjectCurve(project);
    return command;
}

// A null direction means none, so the projection has no direction of its own.
ProjectCurveToSurfaceCommand* Project(const TopoDS_Shape& curve, const TopoDS_Shape& surface,
                                      const gp_Dir* direction = nullptr)
{
    auto* command = new ProjectCurveToSurfaceCommand();
    command->SetCurve(curve);
    command->SetSurface(surface);
    command->SetDirection(direction);
    return command;
}

// The feature recorded at the command's result: type, inputs and parameters as expected.
// A feature restored from its record after a redo is named after its shape instead.
void ExpectFeature(const TDF_Label& label, const char* type, const std::vector<TDF_Label>& inputs,
                   const FeatureParams& params, bool named = true)
{
    // Looks up the feature by the result label, which is where the command records it.
    const FeatureHistoryItem* feature = FeatureAt(label);
    ASSERT_NE(feature, nullptr) << type;
    EXPECT_EQ(feature->type, type);
    // Items brought back by redo carry their shape's name, so the name is checked only when named
    // is set.
    if (named)
        EXPECT_EQ(feature->name, type);
    ASSERT_EQ(feature->inputs.size(), inputs.size()) << type;
    for (std::size_t i = 0; i < inputs.size(); ++i)
        EXPECT_TRUE(feature->inputs[i].IsEqual(inputs[i])) << type << " input " << i;
    // The whole map is compared, so an extra or missing key fails the check.
    EXPECT_EQ(feature->parameters, params) << type;
    EXPECT_TRUE(bool(feature->rebuildFunc));
}

} // namespace

TEST(SurfaceEdits, SettersClampAndKeepTheDirection)
{
    ExtendSurfaceCommand extend;
    // Before it is set, the edge index reads 0 and the continuity reads 1.
    EXPECT_EQ(extend.GetEdgeIndex(), 0);
    EXPECT_EQ(extend.GetContinuity(), 1);
    // Indices 1 to 4 are kept; 0, 7 and -1 are stored as 2.
    const std::pair<int, int> edges[] = {{0, 2}, {7, 2}, {-1, 2}, {1, 1}, {3, 3}, {4, 4}};
    for (const auto& [given, stored] : edges) {
        extend.SetEdgeIndex(given);
        EXPECT_EQ(extend.GetEdgeIndex(), stored) << given;
    }
    // Continuity is clamped into 0..2: 3 becomes 2 and -2 becomes 0.
    const std::pair<int, int> continuities[] = {{3, 2}, {-2, 0}, {1, 1}};
    for (const auto& [given, stored] : continuities) {
        extend.SetContinuity(given);
        EXPECT_EQ(extend.GetContinuity(), stored) << given;
    }

    ProjectCurveToSurfaceCommand project;
    EXPECT_FALSE(project.HasDirection());
    const gp_Dir down(0, 0, -1);
    project.SetDirection(&down);
    EXPECT_TRUE(project.HasDirection());
    // A null direction after a valid one: the flag drops, the direction stays stored.
    project.SetDirection(nullptr);
    EXPECT_FALSE(project.HasDirection());
    // Dropping the flag keeps the direction that was stored, so a later SetDirection is not needed
    // to read it.
    EXPECT_TRUE(project.GetDirection().IsEqual(down, 1e-12));
}

TEST(SurfaceEdits, RefusalsInTheirOrder)
{
    const auto doc = StartFeatureDocument();
    const TDF_Label square = ShownSquare(doc, 10);
    const TopoDS_Shape face = ShapeAt(square);
    const TopoDS_Shape line = Line(gp_Pnt(5, -1, 0), gp_Pnt(5, 11, 0));
    // The shape count shows that no refusal adds a shape.
    const int shapes = ShapeCount();
    // The cases fix the order of the checks. A null curve is reported before a null surface, a
    // null face before a bad distance, and a null face before a null trimming curve.
    const struct
    {
        IUICommand* command;
        const char* text;
    } cases[] = {
        {Project(TopoDS_Shape(), face), "ProjectCurveToSurface: curve is null."},
        {Project(TopoDS_Shape(), TopoDS_Shape()), "ProjectCurveToSurface: curve is null."},
        {Project(line, TopoDS_Shape()), "ProjectCurveToSurface: surface is null."},
        {Extend(TopoDS_Shape(), 0, 2), "ExtendSurface: face is null."},
        {Extend(face, 0, 2), "ExtendSurface: distance must be positive."},
        {Extend(face, -1, 2), "ExtendSurface: distance must be positive."},
        {Trim(TopoDS_Shape(), TopoDS_Shape()), "TrimSurface: face is null."},
        {Trim(face, TopoDS_Shape()), "TrimSurface: trimming curve is null."},
    };
    for (const auto& c : cases) {
        MessageCapture messages;
        // Each refusal returns status 3 and posts exactly one level 2 message.
        EXPECT_EQ(RunUICommand(c.command), 3) << c.text;
        ASSERT_EQ(messages.Messages().size(), 1u) << c.text;
        EXPECT_EQ(messages.Messages()[0].first, 2);
        EXPECT_EQ(messages.Messages()[0].second.toStdString(), c.text);
    }
    EXPECT_EQ(ShapeCount(), shapes);
}

TEST(SurfaceEdits, ResultsRecordsSelectionAndOneTransaction)
{
    const auto doc = StartFeatureDocument();
    const TDF_Label square = ShownSquare(doc, 10);
    const TDF_Label across = ShownShape(doc, Line(gp_Pnt(5, -1, 0), gp_Pnt(5, 11, 0)));
    const TDF_Label above = ShownShape(doc, Line(gp_Pnt(0, 5, 5), gp_Pnt(10, 5, 5)));
    const TDF_Label box = ShownBox(doc, 20, 0, 0);
    const gp_Dir down(0, 0, -1);
    // Area is checked when the result has faces, length when it has none.
    const struct
    {
        IUICommand* command;
        const char* type;
        std::vector<TDF_Label> inputs;
        FeatureParams params;
        int faces;
        double area, length;
    } cases[] = {
        // Never-set edge index: recorded as 2, the last U boundary.
        {Extend(ShapeAt(square), 5, 0), "ExtendSurface", {square},
         {{"distance", 5.0}, {"edgeIndex", 2}, {"continuity", 1}}, 1, 150, 0},
        {Extend(ShapeAt(square), 2.5, 3, 0), "ExtendSurface", {square},
         {{"distance", 2.5}, {"edgeIndex", 3}, {"continuity", 0}}, 1, 125, 0},
        // A solid stands for its first face.
        {Extend(ShapeAt(box), 5, 4, 2), "ExtendSurface", {box},
         {{"distance", 5.0}, {"edgeIndex", 4}, {"continuity", 2}}, 1, 150, 0},
        {Trim(ShapeAt(square), ShapeAt(across)), "TrimSurface", {square, across},
         {{"projectCurve", false}}, 2, 100, 0},
        {Trim(ShapeAt(square), ShapeAt(above), true), "TrimSurface", {square, above},
         {{"projectCurve", true}}, 2, 100, 0},
        {Project(ShapeAt(above), ShapeAt(square)), "ProjectCurveToSurface", {above, square},
         {{"hasDirection", false}}, 0, 0, 10},
        {Project(ShapeAt(above), ShapeAt(square), &down), "ProjectCurveToSurface", {above, square},
         {{"hasDirection", true}, {"dirX", 0.0}, {"dirY", 0.0}, {"dirZ", -1.0}}, 0, 0, 10},
    };
    for (const auto& c : cases) {
        const auto before = Snapshot();
        const int undos = doc->GetAvailableUndos();
        // The base type is needed to read the result shape and the result label.
        auto* command = static_cast<SurfaceEditCommand*>(c.command);
        MessageCapture messages;
        ASSERT_EQ(RunUICommand(c.command), 0) << c.type;
        EXPECT_TRUE(messages.Messages().empty()) << messages.Text().toStdString();
        // One undo step is added and no transaction is left open.
        EXPECT_EQ(doc->GetAvailableUndos(), undos + 1) << c.type;
        EXPECT_FALSE(doc->HasOpenCommand());
        const TopoDS_Shape result = command->GetResultShape();
        ASSERT_FALSE(result.IsNull()) << c.type;
        EXPECT_EQ(Count(result, TopAbs_FACE), c.faces) << c.type;
        if (c.faces > 0)
            EXPECT_NEAR(Area(result), c.area, 0.5) << c.type;
        else
            EXPECT_NEAR(Length(result), c.length, 1e-4) << c.type;
        const TDF_Label label = command->GetResultLabel();
        ASSERT_FALSE(label.IsNull());
        EXPECT_TRUE(ShapeAt(label).IsSame(result));
        ExpectFeature(label, c.type, c.inputs, c.params);
        ASSERT_EQ(Selected().size(), 1u);
        EXPECT_TRUE(Selected()[0].IsSame(result));
        // The inputs stay as they were.
        const auto now = Snapshot();
        // The result label is the newest, so every snapshot entry except the last must match the
        // state before the command.
        EXPECT_EQ(CompareSnapshots(before, std::vector<LabelState>(now.begin(), now.end() - 1)), "");
    }
    // The projection lies on the square's plane.
    gp_Pnt low, high;
    // The newest label is the last case's result, the projection made along -z.
    edit_test::Bounds(ShapeAt(NewestLabel()), low, high);
    EXPECT_NEAR(low.Z(), 0, 1e-6);
    EXPECT_NEAR(high.Z(), 0, 1e-6);
}

TEST(SurfaceEdits, FailuresAndExceptionsLeaveTheDocumentAsItWas)
{
    const auto doc = StartFeatureDocument();
    const TDF_Label square = ShownSquare(doc, 10);
    const TDF_Label line = ShownShape(doc, Line(gp_Pnt(0, 5, 5), gp_Pnt(10, 5, 5)));
    TopoDS_Edge bare;
    // BRep_Builder::MakeEdge with no further calls gives an edge with no curve and no vertices.
    BRep_Builder().MakeEdge(bare);
    TopoDS_Face noSurface;
    // Likewise a face with no surface.
    BRep_Builder().MakeFace(noSurface);
    const gp_Dir along(1, 0, 0);
    // Each case holds the command, the last message expected, and whether an exception raised the
    // failure.
    const struct
    {
        IUICommand* command;
        const char* text;
        bool thrown;
    } cases[] = {
        {Extend(ShapeAt(line), 5, 2), "ExtendSurface: no face found.", false},
        {Trim(ShapeAt(line), ShapeAt(line)), "TrimSurface: no face found.", false},
        // A face without a surface has nothing to extend, split or project onto.
        {Extend(noSurface, 5, 2), "ExtendSurface: extension failed.", false},
        {Trim(noSurface, ShapeAt(line), true), "TrimSurface: trim failed.", false},
        {Project(ShapeAt(line), noSurface), "ProjectCurveToSurface: projection failed.", false},
        // A vertex gives no curve to project.
        {Trim(ShapeAt(square), BRepBuilderAPI_MakeVertex(gp_Pnt(1, 1, 1)).Vertex(), true), "TrimSurface: trim failed.",
         false},
        // Along the line itself, the direction projects nothing.
        {Project(ShapeAt(line), ShapeAt(square), &along), "ProjectCurveToSurface: projection failed.", false},
        // An edge without vertices: making its wire throws.
        {Project(bare, ShapeAt(square)), "ProjectCurveToSurface: projection failed.", true},
    };
    for (const auto& c : cases) {
        const auto before = Snapshot();
        const int undos = doc->GetAvailableUndos();
        MessageCapture messages;
        // A failure inside Execute returns status 1, unlike the status 3 of a refusal.
        EXPECT_EQ(RunUICommand(c.command), 1) << c.text;
        ASSERT_FALSE(messages.Messages().empty()) << c.text;
        EXPECT_EQ(messages.Messages().back().second.toStdString(), c.text);
        // A thrown failure's own text comes first.
        EXPECT_EQ(messages.Messages().size(), c.thrown ? 2u : 1u) << messages.Text().toStdString();
        for (const auto& message : messages.Messages())
            EXPECT_EQ(message.first, 2);
        EXPECT_FALSE(doc->HasOpenCommand()) << c.text;
        EXPECT_EQ(doc->GetAvailableUndos(), undos) << c.text;
        // A failed command leaves no open transaction, adds no undo step and changes no label.
        EXPECT_EQ(CompareSnapshots(before, Snapshot()), "") << c.text;
    }
}

TEST(SurfaceEdits, RebuildsAfterAnInputChangedOrWent)
{
    const auto doc = StartFeatureDocument();
    const TDF_Label square = ShownSquare(doc, 10);
    const TDF_Label curve = ShownShape(doc, Line(gp_Pnt(0, 5, 5), gp_Pnt(10, 5, 5)));
    // The three commands share the square and the curve, so moving or removing those labels
    // affects each rebuild below.
    auto* extend = Extend(ShapeAt(square), 5, 2);
    ASSERT_EQ(RunUICommand(extend), 0);
    auto* trim = Trim(ShapeAt(square), ShapeAt(curve), true);
    ASSERT_EQ(RunUICommand(trim), 0);
    const gp_Dir down(0, 0, -1);
    auto* project = Project(ShapeAt(curve), ShapeAt(square), &down);
    ASSERT_EQ(RunUICommand(project), 0);
    const TDF_Label extended = extend->GetResultLabel();
    const TDF_Label trimmed = trim->GetResultLabel();
    const TDF_Label projected = project->GetResultLabel();

    // New parameters, then the inputs moved: every rebuild follows.
    ASSERT_TRUE(ExtendSurfaceCommand::RebuildFromParams(
        extended, {{"distance", 10.0}, {"edgeIndex", 2}, {"continuity", 1}}));
    // A distance of 10 doubles the square: 10·20 = 200.
    EXPECT_NEAR(Area(ShapeAt(extended)), 200, 0.5);
    // Absent keys: distance 1, edge 2, continuity 1.
    ASSERT_TRUE(ExtendSurfaceCommand::RebuildFromParams(extended, {}));
    // With the default distance of 1: 10·11 = 110.
    EXPECT_NEAR(Area(ShapeAt(extended)), 110, 0.5);

    // The curve moves to y = 2, z = 8. The rebuilds must read the new shape from the input label.
    ReplaceShape(doc, curve, Line(gp_Pnt(0, 2, 8), gp_Pnt(10, 2, 8)));
    const int undos = doc->GetAvailableUndos();
    ASSERT_TRUE(TrimSurfaceCommand::RebuildFromParams(trimmed, FeatureAt(trimmed)->parameters));
    // A rebuild adds exactly one undo step.
    EXPECT_EQ(doc->GetAvailableUndos(), undos + 1);
    // The moved curve, projected, still splits the square into two faces.
    EXPECT_EQ(Count(ShapeAt(trimmed), TopAbs_FACE), 2);
    ASSERT_TRUE(ProjectCurveToSurfaceCommand::RebuildFromParams(projected, FeatureAt(projected)->parameters));
    gp_Pnt low, high;
    edit_test::Bounds(ShapeAt(projected), low, high);
    // Projected along -z, the moved line lies at y = 2 on the plane z = 0.
    EXPECT_NEAR(low.Y(), 2, 1e-6);
    EXPECT_NEAR(high.Z(), 0, 1e-6);
    // Along the normal when no direction is kept.
    EXPECT_TRUE(ProjectCurveToSurfaceCommand::RebuildFromParams(projected, {{"hasDirection", false}}));

    const auto unchanged = Snapshot();
    // A recorded zero direction is refused and the document is left as it was.
    EXPECT_FALSE(ProjectCurveToSurfaceCommand::RebuildFromParams(
        projected, {{"hasDirection", true}, {"dirX", 0.0}, {"dirY", 0.0}, {"dirZ", 0.0}}));
    EXPECT_EQ(CompareSnapshots(unchanged, Snapshot()), "");

    // With the curve's label gone, both features that use it fail to rebuild, and nothing changes.
    RemoveLabel(doc, curve);
    const auto withoutCurve = Snapshot();
    EXPECT_FALSE(TrimSurfaceCommand::RebuildFromParams(trimmed, FeatureAt(trimmed)->parameters));
    EXPECT_FALSE(ProjectCurveToSurfaceCommand::RebuildFromParams(projected, FeatureAt(projected)->parameters));
    EXPECT_EQ(CompareSnapshots(withoutCurve, Snapshot()), "");
    RemoveLabel(doc, square);
    // With the square's label gone, the extension cannot rebuild either, and no transaction is
    // left open.
    EXPECT_FALSE(ExtendSurfaceCommand::RebuildFromParams(extended, FeatureAt(extended)->parameters));
    EXPECT_FALSE(doc->HasOpenCommand());

    // Sources outside the document: no input labels, so no rebuild.
}

TEST(SurfaceEdits, SourcesOutsideTheDocumentGiveNoRebuild)
{
    const auto doc = StartFeatureDocument();
    // None of these shapes is on a document label, so the features record no inputs.
    const TopoDS_Shape face = BRepPrimAPI_MakeBox(10, 10, 10).Shape();
    const TopoDS_Shape curve = Line(gp_Pnt(5, -1, 20), gp_Pnt(5, 11, 20));
    // Edge index 1 on the box's first face.
    auto* extend = Extend(face, 2, 1);
    auto* trim = Trim(face, curve, true);
    auto* project = Project(curve, face);
    for (SurfaceEditCommand* command : {static_cast<SurfaceEditCommand*>(extend), static_cast<SurfaceEditCommand*>(trim),
                                        static_cast<SurfaceEditCommand*>(project)}) {
        ASSERT_EQ(RunUICommand(command), 0);
        const FeatureHistoryItem* feature = FeatureAt(command->GetResultLabel());
        ASSERT_NE(feature, nullptr);
        EXPECT_TRUE(feature->inputs.empty());
    }
    // With no input labels, each rebuild returns false, even with default parameters.
    EXPECT_FALSE(ExtendSurfaceCommand::RebuildFromParams(extend->GetResultLabel(), {}));
    EXPECT_FALSE(TrimSurfaceCommand::RebuildFromParams(trim->GetResultLabel(), {}));
    EXPECT_FALSE(ProjectCurveToSurfaceCommand::RebuildFromParams(project->GetResultLabel(), {}));
}

TEST(SurfaceEdits, UndoRedoKeepTheResultLabelAndItsFeature)
{
    const auto doc = StartFeatureDocument();
    const TDF_Label square = ShownSquare(doc, 10);
    const auto before = Snapshot();
    auto* command = Extend(ShapeAt(square), 5, 1);
    ASSERT_EQ(RunUICommand(command), 0);
    const TDF_Label label = command->GetResultLabel();
    const auto after = Snapshot();
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(UndoLast(), eStatusCode::Success);
        EXPECT_EQ(CompareSnapshots(before, Snapshot()), "");
        // After undo the result label has no feature.
        EXPECT_EQ(FeatureAt(label), nullptr);
        ASSERT_EQ(RedoLast(), eStatusCode::Success);
        EXPECT_EQ(CompareSnapshots(after, Snapshot()), "");
        // The feature brought back by redo has the same type, inputs and parameters, but a
        // different name.
        ExpectFeature(label, "ExtendSurface", {square}, {{"distance", 5.0}, {"edgeIndex", 1}, {"continuity", 1}},
                      false);
    }
    // The feature brought back by redo can still rebuild.
    EXPECT_TRUE(ExtendSurfaceCommand::RebuildFromParams(label, FeatureAt(label)->parameters));

    ShapeDocMgr::GetInstance()->SetDoc(Handle(TDocStd_Document)());
    TrimSurfaceCommand loose;
    // With no document, Undo and Redo on a trim command that never ran both return true.
    EXPECT_TRUE(loose.Undo());
    EXPECT_TRUE(loose.Redo());
    ShapeDocMgr::GetInstance()->SetDoc(doc);
}

} // namespace test_surface_edits_cpp
