// Fillet and chamfer through the command manager: refusals, per-shape failures, the results,
// the recorded features, rebuilds, undo and redo.

#include "DressingTestSupport.h"

#include "ChamferCommand.h"
#include "FilletCommand.h"
#include "ShapeLabelMgr.h"
#include "SourceShapeText.h"

#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepGProp.hxx>
#include <BRepOffsetAPI_MakeThickSolid.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Tool.hxx>
#include <TopExp_Explorer.hxx>
#include <GProp_GProps.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>

#include <gtest/gtest.h>

#include <cmath>

namespace test_fillet_chamfer_commands_cpp {

using namespace command_test;
using namespace dressing_test;

namespace {

// Text that rebuilds are expected to report when the recorded parameters lack "sourceBrep". In the
// rebuild cases below, only that case produces it; the other failures return false without it.
const QString kRefusal =
    QStringLiteral("This feature cannot be rebuilt: its source shape was not saved with the project.");

// Volume of a 10-cube with every edge rounded with radius r.
double RoundedCube(double r)
{
    // The 10-cube rounded at every edge with radius r is built from five parts. a is the flat
    // length left on each edge. The core is a³, the six face slabs are a²·r each, the twelve
    // quarter cylinders of length a add 3πr²a, and the eight sphere eighths make one sphere,
    // 4πr³/3. For r = 2, a = 6 and the volume is 216 + 432 + 72π + 32π/3 ≈ 907.70. The formula
    // only holds while r ≤ 5.
    const double a = 10.0 - 2.0 * r;
    return a * a * a + 6.0 * a * a * r + 3.0 * M_PI * r * r * a + 4.0 / 3.0 * M_PI * r * r * r;
}

TopoDS_Shape FreshFillet(double radius)
{
    BRepFilletAPI_MakeFillet builder(BRepPrimAPI_MakeBox(10, 10, 10).Shape());
    AddFilletEdges(builder, BRepPrimAPI_MakeBox(10, 10, 10).Shape(), radius, {});
    builder.Build();
    return builder.Shape();
}

// Returns a new, unexecuted command. Tests that call Execute themselves hold it in a unique_ptr;
// the others hand it straight to RunUICommand. A spec's braces map in order to edgeIndex, radius,
// radiusStart and radiusEnd, as the recorded maps in the tests show.
FilletCommand* Fillet(const std::vector<TopoDS_Shape>& shapes, double radius, std::vector<FilletEdgeSpec> specs = {})
{
    auto* command = new FilletCommand();
    command->SetShapes(shapes);
    command->SetRadius(radius);
    command->SetEdgeSpecs(specs);
    return command;
}

// Indices are zero-based edge numbers. An empty list chamfers every edge, as the 26-face case
// below shows.
ChamferCommand* Chamfer(const std::vector<TopoDS_Shape>& shapes, double distance, std::vector<int> indices = {})
{
    auto* command = new ChamferCommand();
    command->SetShapes(shapes);
    command->SetDistance(distance);
    command->SetEdgeIndices(indices);
    return command;
}

// A 4-cube hollowed to walls of 0.3, open at y = 0, in the document. Dressing the opening's
// outer edge at x = 0 by the wall's thickness faults inside the kernel's fillet builder.
TDF_Label ShownCup(const Handle(TDocStd_Document)& doc, int* openingEdge)
{
    // The box spans x 0..4, y 0..4 and z 3..7. Only its face at y = 0 has a centre of mass with y
    // = 0; the other five centre at y = 2 or y = 4, so exactly one face is left open.
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 3), 4, 4, 4).Shape();
    TopTools_ListOfShape open;
    for (TopExp_Explorer faces(box, TopAbs_FACE); faces.More(); faces.Next()) {
        GProp_GProps props;
        BRepGProp::SurfaceProperties(faces.Current(), props);
        if (std::abs(props.CentreOfMass().Y()) < 1e-9)
            open.Append(faces.Current());
    }
    BRepOffsetAPI_MakeThickSolid thick;
    // A negative offset moves the walls inward by 0.3, leaving the y = 0 face open. 1e-3 is the
    // tolerance passed to the join.
    thick.MakeThickSolidByJoin(box, open, -0.3, 1e-3);
    thick.Build();
    const TopoDS_Shape cup = thick.Shape();
    // The map numbers each distinct edge from 1, even when two faces share it. The loop stores i -
    // 1 because the commands take zero-based edge indices.
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(cup, TopAbs_EDGE, edges);
    *openingEdge = -1;
    // If no edge matches, openingEdge stays -1, and the test asserts against that before using it.
    for (int i = 1; i <= edges.Extent(); ++i) {
        TopoDS_Vertex first, last;
        TopExp::Vertices(TopoDS::Edge(edges(i)), first, last);
        // Both vertex distances must be near zero for their sum to stay under 1e-7. That matches
        // only the edge running from (0, 0, 3) to (0, 0, 7) in that orientation, so the same edge
        // stored reversed would not be found.
        if (BRep_Tool::Pnt(first).Distance(gp_Pnt(0, 0, 3)) + BRep_Tool::Pnt(last).Distance(gp_Pnt(0, 0, 7)) < 1e-7)
            *openingEdge = i - 1;
    }
    // The new label is found again through the shape just added, inside the step that Committed
    // wraps.
    const TDF_Label label = edit_test::Committed(doc, [&] {
        ShapeLabelMgr::GetInstance()->AddNewShapeToDoc(doc, cup);
        return ShapeLabelMgr::GetInstance()->GetShapeLabel(cup);
    });
    edit_test::Show(label);
    return label;
}

} // namespace

TEST(FilletCommand, RefusedWithoutShapesOrRadius)
{
    const auto doc = feature_test::StartFeatureDocument();
    const TDF_Label box = ShownBox(doc);
    // Each case lacks something the command needs up front: the first has no shapes, the second a
    // zero radius, and the third a negative radius that its per-edge specs do not make up for.
    const struct
    {
        std::vector<TopoDS_Shape> shapes;
        double radius;
        std::vector<FilletEdgeSpec> specs;
    } cases[] = {
        {{}, 2.0, {}},
        {{ShapeAt(box)}, 0.0, {}},
        {{ShapeAt(box)}, -1.0, {{-1, 1.0, -1.0, -1.0}, {2, -1.0, 1.0, -1.0}}},
    };
    for (const auto& c : cases) {
        MessageCapture messages;
        const int undos = doc->GetAvailableUndos();
        std::unique_ptr<FilletCommand> command(Fillet(c.shapes, c.radius, c.specs));
        // Execute is still called after CanExecute says no. This shows that Execute refuses by
        // itself with status 1 and leaves no undo step or open command.
        EXPECT_FALSE(command->CanExecute());
        command->Execute();
        EXPECT_EQ(command->GetStatusCode(), 1);
        EXPECT_TRUE(messages.Contains("Invalid fillet parameters.")) << messages.Text().toStdString();
        EXPECT_EQ(doc->GetAvailableUndos(), undos);
        EXPECT_FALSE(doc->HasOpenCommand());
    }
    // Through the manager the refusal is status 3.
    EXPECT_EQ(RunUICommand(Fillet({}, 2.0)), 3);
}

TEST(FilletCommand, RoundsInPlaceAndRecordsTheFeature)
{
    const auto doc = feature_test::StartFeatureDocument();
    const TDF_Label box = ShownBox(doc);
    const std::string name = ShapeLabelMgr::GetInstance()->GetShapeNameByLabel(box);
    const TopoDS_Shape before = ShapeAt(box);
    // Edge 99 lies outside the box: recorded without a signature.
    auto* command = Fillet({before}, 2.0, {{3, 1.0, -1.0, -1.0}, {99, 4.0, -1.0, -1.0}, {5, -1.0, 1.0, 3.0}});
    // The run succeeds with status 0 even though the spec for edge 99 matches no edge of the box.
    ASSERT_EQ(RunUICommand(command), 0);
    const TopoDS_Shape after = ShapeAt(box);
    // 26 faces are 6 planar faces, 12 dressed edges and 8 corner patches. The edges without a spec
    // take the default radius, so all 12 edges are dressed.
    EXPECT_EQ(Count(after, TopAbs_FACE), 26);
    ASSERT_EQ(command->GetResultLabels().size(), 1u);
    // The result is written back to the input's own label. The label keeps its name and its new
    // shape becomes the only selected one.
    EXPECT_EQ(command->GetResultLabels()[0], box);
    EXPECT_EQ(ShapeLabelMgr::GetInstance()->GetShapeNameByLabel(box), name);
    ASSERT_EQ(Selection().size(), 1u);
    EXPECT_TRUE(Selection()[0].IsSame(after));

    const FeatureHistoryItem* feature = FeatureOf(box);
    ASSERT_NE(feature, nullptr);
    EXPECT_EQ(feature->type, "Fillet");
    EXPECT_EQ(feature->name, "Fillet");
    ASSERT_EQ(feature->inputs.size(), 1u);
    EXPECT_EQ(feature->inputs[0], box);
    EXPECT_TRUE(static_cast<bool>(feature->rebuildFunc));
    const QVariantMap& p = feature->parameters;
    // QVariantMap returns its keys sorted, hence the alphabetical list.
    EXPECT_EQ(p.keys(), (QStringList{"edgeRadiusSpecs", "radius", "sourceBrep"}));
    EXPECT_DOUBLE_EQ(p.value("radius").toDouble(), 2.0);
    // sourceBrep holds the box as it was before the fillet: the full 10 × 10 × 10 = 1000.
    EXPECT_NEAR(Volume(ShapeFromBrepText(p.value("sourceBrep"))), 1000.0, 1e-6);
    const QVariantList specs = p.value("edgeRadiusSpecs").toList();
    ASSERT_EQ(specs.size(), 3);
    // The spec for an edge that exists carries further entries besides its four given values. The
    // spec for edge 99 keeps only the four.
    EXPECT_EQ(specs[0].toMap().size(), 15);
    EXPECT_EQ(specs[1].toMap().keys(), (QStringList{"edgeIndex", "radius", "radiusEnd", "radiusStart"}));
    EXPECT_EQ(specs[1].toMap().value("edgeIndex").toInt(), 99);
    EXPECT_DOUBLE_EQ(specs[2].toMap().value("radiusStart").toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(specs[2].toMap().value("radius").toDouble(), -1.0);
    EXPECT_DOUBLE_EQ(specs[2].toMap().value("radiusEnd").toDouble(), 3.0);
}

TEST(FilletCommand, EveryEdgeWithTheDefaultRadius)
{
    const auto doc = feature_test::StartFeatureDocument();
    const TDF_Label box = ShownBox(doc);
    ASSERT_EQ(RunUICommand(Fillet({ShapeAt(box)}, 2.0)), 0);
    // With no specs every edge takes radius 2, so the volume must match RoundedCube(2.0), about
    // 907.70. The empty spec list is still recorded.
    EXPECT_NEAR(Volume(ShapeAt(box)), RoundedCube(2.0), 1e-3);
    EXPECT_TRUE(FeatureOf(box)->parameters.value("edgeRadiusSpecs").toList().isEmpty());
}

TEST(FilletCommand, FailingShapesAreSkippedAndTheOthersKept)
{
    const auto doc = feature_test::StartFeatureDocument();
    const TDF_Label a = ShownBox(doc);
    const TDF_Label b = ShownBox(doc, gp_Pnt(20, 0, 0));
    const TopoDS_Shape loose = BRepPrimAPI_MakeBox(5, 5, 5).Shape();
    MessageCapture messages;
    // A shape without label between two boxes.
    auto* command = Fillet({loose, ShapeAt(a), ShapeAt(b)}, 1.0);
    // One unlabelled shape does not fail the run. The status stays 0, and the results and the
    // selection list only the two boxes, in the order given.
    ASSERT_EQ(RunUICommand(command), 0);
    EXPECT_TRUE(messages.Contains("Cannot find shape label for fillet.")) << messages.Text().toStdString();
    EXPECT_EQ(command->GetResultLabels(), (std::vector<TDF_Label>{a, b}));
    ASSERT_EQ(Selection().size(), 2u);
    EXPECT_TRUE(Selection()[1].IsSame(ShapeAt(b)));
    EXPECT_FALSE(doc->HasOpenCommand());
}

TEST(FilletCommand, ARunWhereEveryShapeFailsLeavesNoTransaction)
{
    const auto doc = feature_test::StartFeatureDocument();
    const TDF_Label box = ShownBox(doc);
    const TopoDS_Shape before = ShapeAt(box);
    const int undos = doc->GetAvailableUndos();
    MessageCapture messages;
    // Edges that do not exist, then a radius larger than the box: the kernel cannot round it.
    auto* none = Fillet({before}, 0.0, {{99, 1.0, -1.0, -1.0}});
    // Unlike the refused zero radius without specs, this run gets past the parameter check. It
    // then ends with status 1 rather than the refusal's 3, because edge 99 does not exist.
    EXPECT_EQ(RunUICommand(none), 1);
    EXPECT_TRUE(messages.Contains("Fillet has no valid edges to apply."));
    // Radius 20 is more than half the box's side of 10, so the fillet fails on the only shape
    // given.
    auto* huge = Fillet({before}, 20.0);
    EXPECT_EQ(RunUICommand(huge), 1);
    EXPECT_TRUE(messages.Contains("Fillet failed on a shape.")) << messages.Text().toStdString();
    // Neither failing run leaves a transaction or an undo step, replaces the shape, or records a
    // Fillet feature.
    EXPECT_FALSE(doc->HasOpenCommand());
    EXPECT_EQ(doc->GetAvailableUndos(), undos);
    EXPECT_TRUE(ShapeAt(box).IsSame(before));
    EXPECT_NE(FeatureOf(box)->type, "Fillet");
    // Every message from both failing runs is at level 2.
    for (const auto& message : messages.Messages())
        EXPECT_EQ(message.first, 2);
}

TEST(FilletCommand, UndoAndRedoBringBackTheSameShapesAndSelection)
{
    const auto doc = feature_test::StartFeatureDocument();
    const TDF_Label a = ShownBox(doc);
    const TDF_Label b = ShownBox(doc, gp_Pnt(20, 0, 0));
    const TopoDS_Shape beforeA = ShapeAt(a);
    const TopoDS_Shape beforeB = ShapeAt(b);
    ASSERT_EQ(RunUICommand(Fillet({beforeA, beforeB}, 1.0)), 0);
    const TopoDS_Shape afterA = ShapeAt(a);
    const TopoDS_Shape afterB = ShapeAt(b);
    // Two cycles check that undo still works on the state a redo brought back, not only on the
    // first result. The selection follows the shapes in both directions.
    for (int cycle = 0; cycle < 2; ++cycle) {
        ASSERT_TRUE(UndoLast());
        EXPECT_TRUE(ShapeAt(a).IsSame(beforeA));
        EXPECT_TRUE(ShapeAt(b).IsSame(beforeB));
        ASSERT_EQ(Selection().size(), 2u);
        EXPECT_TRUE(Selection()[0].IsSame(beforeA));
        ASSERT_TRUE(RedoLast());
        EXPECT_TRUE(ShapeAt(a).IsSame(afterA));
        EXPECT_TRUE(ShapeAt(b).IsSame(afterB));
        ASSERT_EQ(Selection().size(), 2u);
        EXPECT_TRUE(Selection()[1].IsSame(afterB));
    }
    // A command that rounded nothing has nothing to undo.
    FilletCommand idle;
    // A command that never ran answers false to both undo and redo.
    EXPECT_FALSE(idle.Undo());
    EXPECT_FALSE(idle.Redo());
}

TEST(FilletCommand, RebuildStartsFromTheSourceShape)
{
    const auto doc = feature_test::StartFeatureDocument();
    const TDF_Label box = ShownBox(doc);
    // Edge 3 gets radius 2 through its spec, while every other edge uses the default radius 1.
    ASSERT_EQ(RunUICommand(Fillet({ShapeAt(box)}, 1.0, {{3, 2.0, -1.0, -1.0}})), 0);
    QVariantMap params = FeatureOf(box)->parameters;
    params.insert("radius", 1.5);
    FeatureHistoryManager& history = FeatureHistoryManager::GetInstance();
    // The history manager reaches the recorded rebuild function, here with the radius changed to
    // 1.5.
    ASSERT_TRUE(history.RebuildFeature(box, params));
    const double once = Volume(ShapeAt(box));
    EXPECT_EQ(Count(ShapeAt(box), TopAbs_FACE), 26);
    // A second rebuild with the same parameters gives the same volume. This shows the rebuild
    // starts from the recorded source box, not from the already rounded shape.
    ASSERT_TRUE(history.RebuildFeature(box, params));
    EXPECT_NEAR(Volume(ShapeAt(box)), once, 1e-9);
    // Edge 3 keeps its own radius; without it the default runs everywhere.
    params.insert("edgeRadiusSpecs", QVariantList());
    ASSERT_TRUE(FilletCommand::RebuildFromParams(box, params));
    // RoundedCube(1.5): a = 7, so 343 + 441 + 47.25π + 4.5π ≈ 946.58.
    EXPECT_NEAR(Volume(ShapeAt(box)), RoundedCube(1.5), 1e-3);
    // Edge 3 at radius 2 took away more material than radius 1.5 does, so the uniform result is
    // larger.
    EXPECT_GT(Volume(ShapeAt(box)), once);
    // A missing radius means 1.
    params.remove("radius");
    ASSERT_TRUE(FilletCommand::RebuildFromParams(box, params));
    // RoundedCube(1.0): a = 8, so 512 + 384 + 24π + 4π/3 ≈ 975.59.
    EXPECT_NEAR(Volume(ShapeAt(box)), RoundedCube(1.0), 1e-3);
    EXPECT_FALSE(doc->HasOpenCommand());
}

TEST(FilletCommand, RebuildRefusesWhatItCannotStartFrom)
{
    const auto doc = feature_test::StartFeatureDocument();
    const TDF_Label box = ShownBox(doc);
    ASSERT_EQ(RunUICommand(Fillet({ShapeAt(box)}, 1.0)), 0);
    const TopoDS_Shape current = ShapeAt(box);
    const QVariantMap recorded = FeatureOf(box)->parameters;
    const int undos = doc->GetAvailableUndos();
    // Each case changes one thing in the recorded parameters or the label. Only the removed source
    // is expected to print kRefusal. A damaged source, an oversize radius, a zero radius without
    // specs and a child label holding no shape fail without that text.
    const struct
    {
        const char* name;
        QVariantMap params;
        TDF_Label label;
        bool refusal;
    } cases[] = {
        {"no source", [&] { auto p = recorded; p.remove("sourceBrep"); return p; }(), box, true},
        {"damaged source", [&] { auto p = recorded; p.insert("sourceBrep", "CASCADE Topology V3 junk"); return p; }(),
         box, false},
        {"radius the box cannot take", [&] { auto p = recorded; p.insert("radius", 20.0); return p; }(), box, false},
        {"no edge", [&] { auto p = recorded; p.insert("radius", 0.0); return p; }(), box, false},
        {"label without shape", recorded, doc->Main().FindChild(4242), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MessageCapture messages;
        // Every case must return false and leave the box's shape, the undo count and the
        // open-command state as they were.
        EXPECT_FALSE(FilletCommand::RebuildFromParams(c.label, c.params));
        EXPECT_EQ(messages.Contains(kRefusal), c.refusal) << messages.Text().toStdString();
        EXPECT_TRUE(ShapeAt(box).IsSame(current));
        EXPECT_EQ(doc->GetAvailableUndos(), undos);
        EXPECT_FALSE(doc->HasOpenCommand());
    }
}

TEST(ChamferCommand, RefusalsAndEdgeChoices)
{
    const auto doc = feature_test::StartFeatureDocument();
    {
        MessageCapture messages;
        // Each distance gets a fresh box; zero and negative distances are both refused, as is the
        // empty shape list after them.
        for (double distance : {0.0, -1.0}) {
            const TDF_Label box = ShownBox(doc);
            std::unique_ptr<ChamferCommand> command(Chamfer({ShapeAt(box)}, distance));
            command->Execute();
            EXPECT_EQ(command->GetStatusCode(), 1);
        }
        std::unique_ptr<ChamferCommand> none(Chamfer({}, 1.0));
        none->Execute();
        EXPECT_EQ(none->GetStatusCode(), 1);
        // The three refusals give exactly three messages, one each.
        EXPECT_EQ(messages.Messages().size(), 3u);
        EXPECT_TRUE(messages.Contains("Invalid chamfer parameters."));
    }
    const struct
    {
        std::vector<int> indices;
        int status;
        int faces;
        int refs;
        const char* message;
    } cases[] = {
        {{}, 0, 26, 0, nullptr},
        {{0, 0, 5}, 0, 8, 3, nullptr},
        {{40, 99}, 1, 6, 0, "Chamfer has no valid edges to apply."},
        {{-1}, 1, 6, 0, "Chamfer has no valid edges to apply."},
    };
    // An empty index list dresses all 12 edges (6 + 12 + 8 = 26 faces). {0, 0, 5} dresses two
    // edges, giving 8 faces, yet records three indices and three references as given. 40 and 99
    // lie past the 12 edges and -1 lies below zero, so those runs end with status 1 and the box
    // keeps its 6 faces.
    for (const auto& c : cases) {
        // Each case starts from its own box with 6 faces.
        const TDF_Label box = ShownBox(doc);
        MessageCapture messages;
        EXPECT_EQ(RunUICommand(Chamfer({ShapeAt(box)}, 1.0, c.indices)), c.status);
        EXPECT_EQ(Count(ShapeAt(box), TopAbs_FACE), c.faces);
        if (c.message)
            EXPECT_TRUE(messages.Contains(c.message)) << messages.Text().toStdString();
        if (c.status != 0) {
            EXPECT_NE(FeatureOf(box)->type, "Chamfer");
            continue;
        }
        const FeatureHistoryItem* feature = FeatureOf(box);
        ASSERT_NE(feature, nullptr);
        EXPECT_EQ(feature->type, "Chamfer");
        EXPECT_EQ(feature->name, "Chamfer");
        EXPECT_EQ(feature->inputs, (std::vector<TDF_Label>{box}));
        EXPECT_EQ(feature->parameters.keys(), (QStringList{"distance", "edgeIndices", "edgeRefs", "sourceBrep"}));
        QVariantList expected;
        // The expected list repeats the given indices as they stand, duplicates included.
        for (int index : c.indices)
            expected.append(index);
        EXPECT_EQ(feature->parameters.value("edgeIndices").toList(), expected);
        const QVariantList refs = feature->parameters.value("edgeRefs").toList();
        EXPECT_EQ(refs.size(), c.refs);
        // Each edge reference is recorded as a map with 12 entries.
        for (const QVariant& ref : refs)
            EXPECT_EQ(ref.toMap().size(), 12);
    }
}

TEST(ChamferCommand, RebuildUndoAndRedo)
{
    const auto doc = feature_test::StartFeatureDocument();
    const TDF_Label box = ShownBox(doc);
    const TopoDS_Shape before = ShapeAt(box);
    // Chamfering one 10-long edge by 1 cuts a prism with a cross-section of 1 × 1 / 2, volume 5,
    // leaving 995.
    ASSERT_EQ(RunUICommand(Chamfer({before}, 1.0, {0})), 0);
    EXPECT_NEAR(Volume(ShapeAt(box)), 995.0, 1e-6);
    const TopoDS_Shape after = ShapeAt(box);
    ASSERT_TRUE(UndoLast());
    EXPECT_TRUE(ShapeAt(box).IsSame(before));
    ASSERT_TRUE(RedoLast());
    EXPECT_TRUE(ShapeAt(box).IsSame(after));

    QVariantMap params = FeatureOf(box)->parameters;
    params.insert("distance", 2.0);
    ASSERT_TRUE(FeatureHistoryManager::GetInstance().RebuildFeature(box, params));
    // Distance 2 cuts 2 × 2 / 2 × 10 = 20, leaving 980. The second rebuild gives 980 again because
    // it starts from the recorded source.
    EXPECT_NEAR(Volume(ShapeAt(box)), 980.0, 1e-6);
    ASSERT_TRUE(FeatureHistoryManager::GetInstance().RebuildFeature(box, params));
    EXPECT_NEAR(Volume(ShapeAt(box)), 980.0, 1e-6);
    // References win over indices; without references the indices serve; with neither, every edge.
    params.insert("edgeIndices", QVariantList{1, 2});
    ASSERT_TRUE(ChamferCommand::RebuildFromParams(box, params));
    EXPECT_EQ(Count(ShapeAt(box), TopAbs_FACE), 7);
    params.remove("edgeRefs");
    ASSERT_TRUE(ChamferCommand::RebuildFromParams(box, params));
    // Without references, the indices chamfer edges 1 and 2: 8 faces.
    EXPECT_EQ(Count(ShapeAt(box), TopAbs_FACE), 8);
    params.remove("edgeIndices");
    params.remove("distance");
    ASSERT_TRUE(ChamferCommand::RebuildFromParams(box, params));
    // With neither list every edge is chamfered, giving 26 faces. The rebuild still succeeds with
    // the distance removed.
    EXPECT_EQ(Count(ShapeAt(box), TopAbs_FACE), 26);
    // Without its source it is not applied to its own result.
    const TopoDS_Shape current = ShapeAt(box);
    MessageCapture messages;
    params.remove("sourceBrep");
    EXPECT_FALSE(ChamferCommand::RebuildFromParams(box, params));
    EXPECT_TRUE(messages.Contains(kRefusal));
    EXPECT_TRUE(ShapeAt(box).IsSame(current));
}

TEST(DressingCommands, AKernelFaultIsAFailedShapeNotACrash)
{
    const auto doc = feature_test::StartFeatureDocument();
    int edge = -1;
    // edge is the outer edge of the cup's opening at x = 0; the test stops here if ShownCup did
    // not find it.
    const TDF_Label cup = ShownCup(doc, &edge);
    ASSERT_GE(edge, 0);
    const TopoDS_Shape before = ShapeAt(cup);
    const int undos = doc->GetAvailableUndos();
    // Both commands dress that edge by 0.3, the wall thickness. Each run must end with status 1
    // and its failure message, with no transaction left and the cup's shape untouched.
    const struct
    {
        std::function<IUICommand*()> make;
        const char* failure;
    } cases[] = {
        {[&] { return Chamfer({before}, 0.3, {edge}); }, "Chamfer failed on a shape."},
        {[&] { return Fillet({before}, 0.3, {{edge, 0.3, -1.0, -1.0}}); }, "Fillet failed on a shape."},
    };
    for (const auto& c : cases) {
        MessageCapture messages;
        EXPECT_EQ(RunUICommand(c.make()), 1);
        EXPECT_TRUE(messages.Contains(c.failure)) << messages.Text().toStdString();
        EXPECT_FALSE(doc->HasOpenCommand());
        EXPECT_EQ(doc->GetAvailableUndos(), undos);
        EXPECT_TRUE(ShapeAt(cup).IsSame(before));
    }
    // The program goes on modelling afterwards.
    const TDF_Label box = ShownBox(doc, gp_Pnt(20, 0, 0));
    // After both faults a fresh box still chamfers normally: one edge by 1 leaves 995.
    EXPECT_EQ(RunUICommand(Chamfer({ShapeAt(box)}, 1.0, {0})), 0);
    EXPECT_NEAR(Volume(ShapeAt(box)), 995.0, 1e-6);
}

} // namespace test_fillet_chamfer_commands_cpp
