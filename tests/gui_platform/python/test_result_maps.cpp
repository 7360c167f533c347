// The scripting answers as maps: constraints, assembly nodes, shape metrics and topology
// counts; list arguments read loosely; many visibility changes as one undo step.

#include "ScriptingResultMaps.h"

#include "AssemblyMvpStore.h"
#include "AssemblyTreeMgr.h"
#include "AttributeCommands.h"
#include "CommandTestSupport.h"
#include "OvraCommandManager.h"
#include "ShapeEquivalenceAnalyzer.h"
#include "ShapeLabelMgr.h"

#include <TDF_Tool.hxx>
#include <TCollection_AsciiString.hxx>

#include <QVariantList>

#include <gtest/gtest.h>

namespace test_result_maps_cpp {

namespace {

// Each field gets a distinct value, enabled false, so it can be traced into the map; refGeomA and
// refGeomB are set too but are not among the map's keys.
AssemblyMvpConstraint Constraint(std::int32_t type, double value)
{
    AssemblyMvpConstraint constraint;
    constraint.id = "mvp_7";
    constraint.type = type;
    constraint.enabled = false;
    constraint.shapeA = "Bolt";
    constraint.shapeB = "Nut";
    constraint.value = value;
    constraint.axisHint = 2;
    constraint.anchorX = 1.5;
    constraint.anchorY = -2.0;
    constraint.anchorZ = 3.25;
    constraint.refGeomA = "face:3";
    constraint.refGeomB = "face:4";
    return constraint;
}

// Assemblies get an empty definitionId and shapeName, parts get "def_" and "Shape_" before the id,
// and every node's display name is "Name " before the id.
AssemblyTreeNode Node(const std::string& id, bool assembly, std::vector<AssemblyTreeNode> children = {})
{
    AssemblyTreeNode node;
    node.id = id;
    node.definitionId = assembly ? std::string() : "def_" + id;
    node.displayName = "Name " + id;
    node.shapeName = assembly ? std::string() : "Shape_" + id;
    node.isAssembly = assembly;
    node.children = std::move(children);
    return node;
}

} // namespace

TEST(ResultMaps, ConstraintTypesAndFields)
{
    const char* names[] = {"Fix", "Coincident", "Concentric", "Distance", "Angle", "Parallel"};
    // Type codes 0 to 5 map to the names in this order, and value 30.0 is kept for each.
    for (std::int32_t type = 0; type < 6; ++type)
    {
        SCOPED_TRACE(type);
        const QVariantMap map = assemblyConstraintToVariantMap(Constraint(type, 30.0));
        EXPECT_EQ(map.value(QStringLiteral("type")).toString(), QString::fromLatin1(names[type]));
        EXPECT_EQ(map.value(QStringLiteral("value")).toDouble(), 30.0);
    }
    const QVariantMap map = assemblyConstraintToVariantMap(Constraint(AssemblyMvpAngle, 30.0));
    // QVariantMap keeps its keys sorted, so this list is alphabetical: exactly ten keys, without
    // refGeomA or refGeomB.
    EXPECT_EQ(map.keys(), (QStringList{"anchorX", "anchorY", "anchorZ", "axisHint", "enabled", "id", "shapeA",
                                       "shapeB", "type", "value"}));
    EXPECT_EQ(map.value(QStringLiteral("id")).toString(), QStringLiteral("mvp_7"));
    // enabled stays a bool, value a double and axisHint an int.
    EXPECT_EQ(map.value(QStringLiteral("enabled")).typeId(), QMetaType::Bool);
    EXPECT_FALSE(map.value(QStringLiteral("enabled")).toBool());
    EXPECT_EQ(map.value(QStringLiteral("shapeA")).toString(), QStringLiteral("Bolt"));
    EXPECT_EQ(map.value(QStringLiteral("shapeB")).toString(), QStringLiteral("Nut"));
    EXPECT_EQ(map.value(QStringLiteral("value")).typeId(), QMetaType::Double);
    EXPECT_EQ(map.value(QStringLiteral("axisHint")).typeId(), QMetaType::Int);
    EXPECT_EQ(map.value(QStringLiteral("axisHint")).toInt(), 2);
    EXPECT_EQ(map.value(QStringLiteral("anchorX")).toDouble(), 1.5);
    EXPECT_EQ(map.value(QStringLiteral("anchorY")).toDouble(), -2.0);
    EXPECT_EQ(map.value(QStringLiteral("anchorZ")).toDouble(), 3.25);
}

TEST(ResultMaps, AssemblyNodesNestInChildOrder)
{
    const QVariantMap leaf = assemblyNodeToVariantMap(Node("p1", false));
    // A node without children still has a children entry: an empty list.
    EXPECT_EQ(leaf.value(QStringLiteral("children")).typeId(), QMetaType::QVariantList);
    EXPECT_TRUE(leaf.value(QStringLiteral("children")).toList().isEmpty());
    EXPECT_EQ(leaf.value(QStringLiteral("definitionId")).toString(), QStringLiteral("def_p1"));
    EXPECT_EQ(leaf.value(QStringLiteral("displayName")).toString(), QStringLiteral("Name p1"));
    EXPECT_EQ(leaf.value(QStringLiteral("shapeName")).toString(), QStringLiteral("Shape_p1"));
    EXPECT_FALSE(leaf.value(QStringLiteral("isAssembly")).toBool());

    const AssemblyTreeNode root =
        Node("root", true, {Node("sub", true, {Node("b", false), Node("a", false)}), Node("c", false)});
    const QVariantMap map = assemblyNodeToVariantMap(root);
    EXPECT_TRUE(map.value(QStringLiteral("isAssembly")).toBool());
    const QVariantList children = map.value(QStringLiteral("children")).toList();
    ASSERT_EQ(children.size(), 2);
    const QVariantMap sub = children.at(0).toMap();
    EXPECT_EQ(sub.value(QStringLiteral("id")).toString(), QStringLiteral("sub"));
    const QVariantList grandchildren = sub.value(QStringLiteral("children")).toList();
    ASSERT_EQ(grandchildren.size(), 2);
    EXPECT_EQ(grandchildren.at(0).toMap().value(QStringLiteral("id")).toString(), QStringLiteral("b"));
    // The map keeps the source order of the children, with no sorting by id.
    EXPECT_EQ(grandchildren.at(1).toMap().value(QStringLiteral("id")).toString(), QStringLiteral("a"));
    EXPECT_EQ(children.at(1).toMap().value(QStringLiteral("id")).toString(), QStringLiteral("c"));
}

TEST(ResultMaps, MetricsCarryTheirTopology)
{
    ShapeEquivalenceMetrics metrics;
    metrics.volume = 6.0;
    metrics.area = 22.0;
    metrics.xmin = -1.0;
    metrics.ymin = -2.0;
    metrics.zmin = -3.0;
    metrics.xmax = 1.0;
    metrics.ymax = 2.0;
    metrics.zmax = 3.0;
    // Counts in the order solids, shells, faces, wires, edges, vertices, as the checks below read
    // them: a cube gives 1, 1, 6, 6, 12 and 8.
    metrics.topology = {1, 1, 6, 6, 12, 8};
    const QVariantMap map = shapeMetricsToVariantMap(metrics);
    const std::pair<const char*, double> numbers[] = {{"volume", 6.0}, {"area", 22.0}, {"xmin", -1.0},
                                                      {"ymin", -2.0},  {"zmin", -3.0}, {"xmax", 1.0},
                                                      {"ymax", 2.0},   {"zmax", 3.0}};
    for (const auto& number : numbers)
        EXPECT_EQ(map.value(QString::fromLatin1(number.first)).toDouble(), number.second) << number.first;
    const QVariantMap topology = map.value(QStringLiteral("topology")).toMap();
    // The nested map equals what topologyCountsToVariantMap gives for the same counts.
    EXPECT_EQ(topology, topologyCountsToVariantMap(metrics.topology));
    const std::pair<const char*, int> counts[] = {{"solids", 1}, {"shells", 1}, {"faces", 6},
                                                  {"wires", 6},  {"edges", 12}, {"vertices", 8}};
    for (const auto& count : counts)
    {
        EXPECT_EQ(topology.value(QString::fromLatin1(count.first)).typeId(), QMetaType::Int) << count.first;
        EXPECT_EQ(topology.value(QString::fromLatin1(count.first)).toInt(), count.second) << count.first;
    }
    // Eight numbers plus the topology map make nine entries, and the topology map holds exactly
    // the six counts.
    EXPECT_EQ(map.size(), 9);
    EXPECT_EQ(topology.size(), 6);
}

TEST(ResultMaps, LooseListArguments)
{
    struct Case
    {
        const char* what;
        QVariant value;
        QStringList expected;
    };
    // A name list passes through; a single text becomes a one-item list unless empty; list items
    // are each turned to text, an empty one kept; a lone number becomes its text; an invalid value
    // or a map gives an empty list.
    const Case cases[] = {
        {"names", QStringList{"A", "B"}, {"A", "B"}},
        {"one name", QStringLiteral("Box_1"), {"Box_1"}},
        {"empty name", QString(), {}},
        {"mixed list", QVariantList{QStringLiteral("A"), 3}, {"A", "3"}},
        {"list with an empty text", QVariantList{QString(), QStringLiteral("B")}, {"", "B"}},
        {"empty list", QVariantList{}, {}},
        {"empty name list", QStringList{}, {}},
        {"number", 42, {"42"}},
        {"invalid", QVariant(), {}},
        {"map", QVariantMap{{QStringLiteral("a"), 1}}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(variantToStringList(c.value), c.expected) << c.what;
}

TEST(ResultMaps, BatchVisibilityIsOneStepOfTheApplicationsUndoStack)
{
    // Holds the document for the whole test; the boxes below are committed into it.
    const auto doc = command_test::StartWithDocument();
    OvraCommandManager* manager = OvraCommandManager::GetInstance();
    // This count must grow by exactly one after both boxes and the batch, so CommitBox is expected
    // to leave the undo stack as it is.
    const std::size_t before = manager->GetUndoStack().size();
    // An empty change list fails and adds nothing to the undo stack.
    EXPECT_FALSE(executeBatchVisibilityChange({}));
    EXPECT_EQ(manager->GetUndoStack().size(), before);

    const TDF_Label first = command_test::CommitBox(doc, 1.0);
    const TDF_Label second = command_test::CommitBox(doc, 2.0);
    std::vector<ShapeVisibilityChange> changes;
    for (const TDF_Label& label : {first, second})
    {
        TCollection_AsciiString entry;
        // Each change addresses its shape by the label's entry text.
        TDF_Tool::Entry(label, entry);
        changes.push_back({entry.ToCString(), true, false});
    }
    ASSERT_TRUE(executeBatchVisibilityChange(changes));
    ASSERT_EQ(manager->GetUndoStack().size(), before + 1);
    // The single new entry is the batch command itself.
    EXPECT_NE(dynamic_cast<BatchShapeVisibilityCommand*>(manager->GetUndoStack().back()), nullptr);
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    const TopoDS_Shape firstShape = labels->GetShapeByLabel(first);
    const TopoDS_Shape secondShape = labels->GetShapeByLabel(second);
    EXPECT_FALSE(labels->GetShapeVisibilty(firstShape));
    EXPECT_FALSE(labels->GetShapeVisibilty(secondShape));
    // One undo makes both shapes visible again, so the two changes formed one step.
    EXPECT_EQ(manager->Undo(), eStatusCode::Success);
    EXPECT_TRUE(labels->GetShapeVisibilty(firstShape));
    EXPECT_TRUE(labels->GetShapeVisibilty(secondShape));

    // A batch that changes nothing fails and is not kept.
    const std::size_t kept = manager->GetUndoStack().size();
    EXPECT_FALSE(executeBatchVisibilityChange({{"0:1:1:999", true, false}}));
    EXPECT_EQ(manager->GetUndoStack().size(), kept);
}

} // namespace test_result_maps_cpp
