// The surface network through the command manager: setters, refusals, the surface through
// closed boundaries (its name, display mode, selection and record), the constraint lists,
// failed builds, rebuilds after a boundary changed or went, undo and redo.

#include "features/SurfaceTestSupport.h"

#include "FeatureHistoryManager.h"
#include "SarnNameIndexMgr.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"
#include "SurfaceNetworkCommand.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS_Edge.hxx>

#include <gtest/gtest.h>

namespace test_surface_network_cpp {

using namespace feature_test;
using namespace surface_test;

namespace {

SurfaceNetworkCommand* Network(const std::vector<TopoDS_Shape>& boundaries, int hint = 1,
                               const std::vector<SurfaceNetworkBoundaryConstraint>& constraints = {},
                               const QString& name = QString())
{
    auto* command = new SurfaceNetworkCommand();
    command->SetBoundaries(boundaries);
    command->SetContinuityHint(hint);
    command->SetConstraints(constraints);
    command->SetResultName(name);
    return command;
}

SurfaceNetworkBoundaryConstraint Constraint(int boundary, int continuity, double weight)
{
    SurfaceNetworkBoundaryConstraint constraint;
    constraint.boundaryIndex = boundary;
    constraint.continuity = continuity;
    constraint.weight = weight;
    return constraint;
}

// Side 4 x 100 x height and two caps of 100.
double BoxSkinArea(double height)
{
    return 40 * height + 200;
}

} // namespace

// Both setters normalise their input: the hint is held in 0..2, so 5 stores 2 and -1 stores 0, and
// the default before any call is 1. The result name loses leading and trailing whitespace, tabs
// included, and a name of blanks only becomes empty.
TEST(SurfaceNetwork, SettersClampAndTrim)
{
    SurfaceNetworkCommand command;
    EXPECT_EQ(command.GetContinuityHint(), 1);
    const std::pair<int, int> hints[] = {{5, 2}, {-1, 0}, {0, 0}, {2, 2}};
    for (const auto& [given, stored] : hints) {
        command.SetContinuityHint(given);
        EXPECT_EQ(command.GetContinuityHint(), stored) << given;
    }
    command.SetResultName("  Net 1 \t");
    EXPECT_EQ(command.GetResultName(), "Net 1");
    command.SetResultName("   ");
    EXPECT_TRUE(command.GetResultName().isEmpty());
}

TEST(SurfaceNetwork, ConstraintListsBothWays)
{
    // The writer keeps boundary indexes and weights as given but brings continuity into 0..2. The
    // expected values 0, 1, 2, 2 show that both the 5 and the -1 are written as 2.
    const QVariantList written =
        NetworkConstraintsToList({Constraint(1, 0, 2.0), Constraint(2, 1, 0.5), Constraint(3, 5, 1.0),
                                  Constraint(4, -1, 1.0)});
    ASSERT_EQ(written.size(), 4);
    const int continuities[] = {0, 1, 2, 2};
    for (int i = 0; i < 4; ++i) {
        const QVariantMap entry = written[i].toMap();
        EXPECT_EQ(entry.value("boundary").toInt(), i + 1);
        EXPECT_EQ(entry.value("continuity").toInt(), continuities[i]) << i;
    }
    EXPECT_EQ(written[0].toMap().value("weight").toDouble(), 2.0);

    // The reading cases show these rules. "boundary" wins over "boundaryIndex" when both are
    // present, and "boundaryIndex" is used when "boundary" is missing. Continuity is held in 0..2
    // and is 1 when missing. A negative weight reads as 0.0 and a missing one as 1.0. An entry
    // with no boundary, a boundary of 0 or a value that is not a map makes the read fail.
    const struct
    {
        QVariantList list;
        bool ok;
        int boundary, continuity;
        double weight;
    } cases[] = {
        {{QVariantMap{{"boundaryIndex", 2}, {"continuity", 7}, {"weight", -3.0}}}, true, 2, 2, 0.0},
        {{QVariantMap{{"boundary", 3}, {"boundaryIndex", 2}}}, true, 3, 1, 1.0},
        {{QVariantMap{{"boundary", 1}, {"continuity", -4}, {"weight", 0.25}}}, true, 1, 0, 0.25},
        {{QVariantMap{{"continuity", 1}}}, false, 0, 0, 0},
        {{QVariantMap{{"boundary", 0}}}, false, 0, 0, 0},
        {{QVariant(5)}, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // The output starts with a stale entry, so that a size of exactly one after a good read
        // proves the reader replaces the vector's contents rather than appending to them.
        std::vector<SurfaceNetworkBoundaryConstraint> read{Constraint(9, 9, 9)};
        EXPECT_EQ(NetworkConstraintsFromList(c.list, read), c.ok) << c.boundary;
        if (!c.ok)
            continue;
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0].boundaryIndex, c.boundary);
        EXPECT_EQ(read[0].continuity, c.continuity);
        EXPECT_EQ(read[0].weight, c.weight);
    }
    // An empty list counts as a good read and clears whatever the vector held.
    std::vector<SurfaceNetworkBoundaryConstraint> none{Constraint(9, 9, 9)};
    EXPECT_TRUE(NetworkConstraintsFromList({}, none));
    EXPECT_TRUE(none.empty());
}

TEST(SurfaceNetwork, RefusalsAndFailedBuilds)
{
    const auto doc = StartFeatureDocument();
    // The shape count taken here is checked at the end, to prove that no refused or failed run
    // left a shape in the document.
    const int shapes = ShapeCount();
    // The second square used later differs only in its last argument, and the expected area
    // BoxSkinArea(10) treats the two squares as ten apart.
    const TopoDS_Shape square = SquareWire(0, 0, 10, 0);
    const TopoDS_Shape vertex = BRepBuilderAPI_MakeVertex(gp_Pnt(1, 2, 3)).Vertex();
    // Status 3 marks input refusals, found before any build is tried, and status 1 marks a build
    // that was tried and failed. In both cases exactly one level-2 message is expected.
    const struct
    {
        std::vector<TopoDS_Shape> boundaries;
        int status;
        const char* text;
    } cases[] = {
        {{}, 3, "SurfaceNetwork: need at least two boundaries."},
        {{square}, 3, "SurfaceNetwork: need at least two boundaries."},
        {{square, vertex}, 3, "SurfaceNetwork: failed to extract boundary wire."},
        {{square, TopoDS_Shape()}, 3, "SurfaceNetwork: failed to extract boundary wire."},
        // Open boundaries: the network builder takes closed ones only.
        {{BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0)).Edge(),
          BRepBuilderAPI_MakeEdge(gp_Pnt(10, 0, 0), gp_Pnt(10, 10, 0)).Edge(),
          BRepBuilderAPI_MakeEdge(gp_Pnt(10, 10, 0), gp_Pnt(0, 10, 0)).Edge(),
          BRepBuilderAPI_MakeEdge(gp_Pnt(0, 10, 0), gp_Pnt(0, 0, 0)).Edge()},
         1, "SurfaceNetwork: build failed."},
        // The same boundary twice.
        {{square, square}, 1, "SurfaceNetwork: build failed."},
    };
    for (const auto& c : cases) {
        const int undos = doc->GetAvailableUndos();
        MessageCapture messages;
        EXPECT_EQ(RunUICommand(Network(c.boundaries)), c.status) << c.text;
        ASSERT_EQ(messages.Messages().size(), 1u) << c.text;
        EXPECT_EQ(messages.Messages()[0].first, 2);
        EXPECT_EQ(messages.Messages()[0].second.toStdString(), c.text);
        // A refused or failed run must add no undo step and must not leave a transaction open.
        EXPECT_EQ(doc->GetAvailableUndos(), undos);
        EXPECT_FALSE(doc->HasOpenCommand());
    }
    // A constraint on a boundary that is not there.
    MessageCapture messages;
    // A constraint index past the boundary count is not refused up front. It goes through to the
    // build, which fails with status 1.
    EXPECT_EQ(RunUICommand(Network({square, SquareWire(0, 0, 10, 5)}, 1, {Constraint(3, 1, 1.0)})), 1);
    EXPECT_EQ(messages.Text(), "SurfaceNetwork: build failed.");
    EXPECT_EQ(ShapeCount(), shapes);
}

TEST(SurfaceNetwork, SurfaceThroughClosedBoundaries)
{
    // The third case also checks that a padded name is trimmed before it is stored, and that the
    // given constraints end up in the record.
    const struct
    {
        bool faceFirst;
        std::vector<SurfaceNetworkBoundaryConstraint> constraints;
        QString name;
    } cases[] = {
        {false, {}, QString()},
        // A face stands for its outer wire.
        {true, {}, QString()},
        {false, {Constraint(1, 0, 2.0), Constraint(2, 2, 0.5)}, QStringLiteral("  Skin  ")},
    };
    for (const auto& c : cases) {
        const auto doc = StartFeatureDocument();
        const TDF_Label a = c.faceFirst ? ShownSquare(doc, 10) : ShownShape(doc, SquareWire(0, 0, 10, 0));
        const TDF_Label b = ShownShape(doc, SquareWire(0, 0, 10, 10));
        const int undos = doc->GetAvailableUndos();
        // The global name counter is read before the run, so that its movement can be checked
        // after the run.
        const int counter = SarnNameIndexMgr::GetGlobeIndex();
        auto* command = Network({ShapeAt(a), ShapeAt(b)}, 1, c.constraints, c.name);
        MessageCapture messages;
        ASSERT_EQ(RunUICommand(command), 0) << c.faceFirst;
        EXPECT_TRUE(messages.Messages().empty()) << messages.Text().toStdString();
        // A successful run adds exactly one undo step.
        EXPECT_EQ(doc->GetAvailableUndos(), undos + 1);
        const TopoDS_Shape surface = command->GetResultShape();
        ASSERT_FALSE(surface.IsNull());
        // The filled caps are nearly flat.
        EXPECT_NEAR(Area(surface), BoxSkinArea(10), 0.02 * BoxSkinArea(10));
        const TDF_Label label = command->GetResultLabel();
        ASSERT_FALSE(label.IsNull());
        ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
        // The counter is read only for a default name.
        if (c.name.isEmpty()) {
            // For a default name, a counter of 7 gives "SurfaceNetwork_8" and leaves the counter
            // at 9. With a given name the counter still moves by one, so the suffix and the second
            // step come only from the default name.
            EXPECT_EQ(labels->GetShapeNameByLabel(label), "SurfaceNetwork_" + std::to_string(counter + 1));
            EXPECT_EQ(SarnNameIndexMgr::GetGlobeIndex(), counter + 2);
        } else {
            EXPECT_EQ(labels->GetShapeNameByLabel(label), c.name.trimmed().toStdString());
            EXPECT_EQ(SarnNameIndexMgr::GetGlobeIndex(), counter + 1);
        }
        // The result is shown in surface mode and becomes the only selected shape.
        EXPECT_EQ(labels->GetShapeDisplayMode(surface), "surface");
        ASSERT_EQ(Selected().size(), 1u);
        EXPECT_TRUE(Selected()[0].IsSame(surface));
        const FeatureHistoryItem* feature = FeatureAt(label);
        ASSERT_NE(feature, nullptr);
        EXPECT_EQ(feature->type, "SurfaceNetwork");
        EXPECT_EQ(feature->name, "SurfaceNetwork");
        ASSERT_EQ(feature->inputs.size(), 2u);
        // The inputs are the boundary labels in the order given. In the face case, input 0 is the
        // face's label.
        EXPECT_TRUE(feature->inputs[0].IsEqual(a));
        EXPECT_TRUE(feature->inputs[1].IsEqual(b));
        EXPECT_TRUE(bool(feature->rebuildFunc));
        // The stored constraint list is compared with the writer's own output, so the record holds
        // the normalised form and not the raw structs.
        const FeatureParams expected{{"continuityHint", 1},
                                     {"boundaryCount", 2},
                                     {"constraintCount", static_cast<int>(c.constraints.size())},
                                     {"constraints", NetworkConstraintsToList(c.constraints)}};
        EXPECT_EQ(feature->parameters, expected);
        // Only one item for the label: the plain feature of the new shape was taken over.
        int items = 0;
        for (const FeatureHistoryItem& item : FeatureHistoryManager::GetInstance().GetAllFeatures())
            items += item.label.IsEqual(label) ? 1 : 0;
        EXPECT_EQ(items, 1);
    }
}

TEST(SurfaceNetwork, RebuildsAfterABoundaryChangedOrWent)
{
    const auto doc = StartFeatureDocument();
    const TDF_Label a = ShownShape(doc, SquareWire(0, 0, 10, 0));
    const TDF_Label b = ShownShape(doc, SquareWire(0, 0, 10, 10));
    // A hint of 0 and a constraint on boundary 2 make the stored parameters differ from the
    // defaults, so the rebuild has to read them back.
    auto* command = Network({ShapeAt(a), ShapeAt(b)}, 0, {Constraint(2, 1, 1.0)});
    ASSERT_EQ(RunUICommand(command), 0);
    const TDF_Label label = command->GetResultLabel();
    const FeatureParams params = FeatureAt(label)->parameters;
    const std::string name = ShapeLabelMgr::GetInstance()->GetShapeNameByLabel(label);

    // Moving b to 20 changes the expected area to 40*20+200 = 1000, so a match shows that the
    // rebuild read the new boundary shape.
    ReplaceShape(doc, b, SquareWire(0, 0, 10, 20));
    const int undos = doc->GetAvailableUndos();
    // A rebuild adds one undo step of its own and keeps the result's name.
    ASSERT_TRUE(SurfaceNetworkCommand::RebuildFromParams(label, params));
    EXPECT_EQ(doc->GetAvailableUndos(), undos + 1);
    EXPECT_NEAR(Area(ShapeAt(label)), BoxSkinArea(20), 0.02 * BoxSkinArea(20));
    EXPECT_EQ(ShapeLabelMgr::GetInstance()->GetShapeNameByLabel(label), name);

    // Stored constraints that do not read back, then a boundary gone.
    const auto unchanged = Snapshot();
    FeatureParams broken = params;
    // The stored entry has no boundary, so reading it back fails. The rebuild must then return
    // false and leave the snapshot untouched.
    broken.insert("constraints", QVariantList{QVariantMap{{"weight", 1.0}}});
    EXPECT_FALSE(SurfaceNetworkCommand::RebuildFromParams(label, broken));
    EXPECT_EQ(CompareSnapshots(unchanged, Snapshot()), "");
    RemoveLabel(doc, a);
    const auto withoutA = Snapshot();
    // Once a boundary's label is removed, the rebuild fails without changing anything and closes
    // any transaction it opened.
    EXPECT_FALSE(SurfaceNetworkCommand::RebuildFromParams(label, params));
    EXPECT_EQ(CompareSnapshots(withoutA, Snapshot()), "");
    EXPECT_FALSE(doc->HasOpenCommand());

    // Boundaries outside the document: no input labels, so no rebuild.
    auto* loose = Network({SquareWire(50, 0, 5, 0), SquareWire(50, 0, 5, 5)});
    ASSERT_EQ(RunUICommand(loose), 0);
    EXPECT_TRUE(FeatureAt(loose->GetResultLabel())->inputs.empty());
    EXPECT_FALSE(SurfaceNetworkCommand::RebuildFromParams(loose->GetResultLabel(), {}));
}

TEST(SurfaceNetwork, UndoRedoKeepTheResultLabelAndItsFeature)
{
    const auto doc = StartFeatureDocument();
    const TDF_Label a = ShownShape(doc, SquareWire(0, 0, 10, 0));
    const TDF_Label b = ShownShape(doc, SquareWire(0, 0, 10, 10));
    const auto before = Snapshot();
    auto* command = Network({ShapeAt(a), ShapeAt(b)});
    ASSERT_EQ(RunUICommand(command), 0);
    const TDF_Label label = command->GetResultLabel();
    const auto after = Snapshot();
    // Two rounds show that undo and redo can be repeated. Undo takes away the feature record
    // together with the shapes, and redo restores both, including the rebuild function.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(UndoLast(), eStatusCode::Success);
        EXPECT_EQ(CompareSnapshots(before, Snapshot()), "");
        EXPECT_EQ(FeatureAt(label), nullptr);
        ASSERT_EQ(RedoLast(), eStatusCode::Success);
        EXPECT_EQ(CompareSnapshots(after, Snapshot()), "");
        const FeatureHistoryItem* feature = FeatureAt(label);
        ASSERT_NE(feature, nullptr);
        EXPECT_EQ(feature->type, "SurfaceNetwork");
        EXPECT_EQ(feature->parameters.value("boundaryCount").toInt(), 2);
        ASSERT_EQ(feature->inputs.size(), 2u);
        EXPECT_TRUE(bool(feature->rebuildFunc));
    }
    // After the rounds, the record's own parameters still rebuild the result.
    EXPECT_TRUE(SurfaceNetworkCommand::RebuildFromParams(label, FeatureAt(label)->parameters));
}

TEST(SurfaceNetwork, BoundaryWithoutGeometryRunDirectlyFailsTheBuild)
{
    const auto doc = StartFeatureDocument();
    // An edge without vertices or geometry.
    TopoDS_Edge bare;
    BRep_Builder().MakeEdge(bare);
    const int shapes = ShapeCount();
    // Execute is called directly, without the command manager. More than one message may come out,
    // so only the last one is checked.
    SurfaceNetworkCommand command;
    command.SetBoundaries({SquareWire(0, 0, 10, 0), bare});
    MessageCapture messages;
    command.Execute();
    EXPECT_EQ(command.GetStatusCode(), 1);
    ASSERT_FALSE(messages.Messages().empty());
    EXPECT_EQ(messages.Messages().back().second, "SurfaceNetwork: build failed.");
    EXPECT_FALSE(doc->HasOpenCommand());
    // The failed build leaves no transaction open and no new shape.
    EXPECT_EQ(ShapeCount(), shapes);
}

} // namespace test_surface_network_cpp
