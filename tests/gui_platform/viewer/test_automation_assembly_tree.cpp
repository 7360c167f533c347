// The assembly tree actions of the automation service against the panel of a registered CAD
// editor: a tree edit answers with the tree as it is afterwards, the common tail and the tree
// message, and the caller's selection comes back.
#include "CommandTestSupport.h"

#include "OvraAssemblyTreeMgr.h"
#include "PythonCommandManager.h"
#include "SarnTopGUIManager.h"
#include "TirvelAutomationService.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

namespace test_automation_assembly_tree_cpp {

namespace {

// The id of the first node, at any depth, that shows the name; empty when none does.
QString NodeId(const QVariantList& nodes, const QString& displayName)
{
    for (const QVariant& node : nodes) {
        const QVariantMap map = node.toMap();
        if (map.value("displayName").toString() == displayName)
            return map.value("id").toString();
        const QString below = NodeId(map.value("children").toList(), displayName);
        if (!below.isEmpty())
            return below;
    }
    return QString();
}

} // namespace

TEST(AutomationAssemblyTreePanel, TreeEditsAnswerWithTheTreeAfterwards)
{
    command_test::StartWithDocument();
    SarnTopGUIManager* manager = SarnTopGUIManager::GetInstance();
    manager->ReCreateCenterDEDOzadad();
    OvraAssemblyTreeMgr* panel = manager->GetAssemblyTreeWidgetMgr();
    ASSERT_NE(panel, nullptr);

    TirvelAutomationService service;
    PythonCommandManager cad;
    ASSERT_FALSE(cad.createBox("A", 1, 1, 1).isEmpty());
    ASSERT_FALSE(cad.createBox("B", 1, 1, 1).isEmpty());

    const QVariantMap reset = service.executeAction("assembly_tree.reset_from_document");
    ASSERT_EQ(reset.value("code").toString(), "OK");
    EXPECT_EQ(reset.value("message").toString(), "Assembly tree action completed.");
    QVariantMap data = reset.value("data").toMap();
    EXPECT_EQ(data.value("root_count").toLongLong(), data.value("roots").toList().size());
    EXPECT_FALSE(NodeId(data.value("roots").toList(), "A").isEmpty());
    EXPECT_EQ(data.value("constraint_count").toInt(), 0);
    EXPECT_FALSE(data.contains("constraints"));

    // Making the new node selects it in the tree, which empties the shape selection: the
    // caller's selection is put back after it.
    ASSERT_TRUE(cad.selectShapeNames({"B"}, true));
    const QVariantMap created =
        service.executeAction("assembly_tree.create_empty", {{"display_name", " Sub "}, {"shapes", QStringList{"A"}}});
    ASSERT_EQ(created.value("code").toString(), "OK");
    data = created.value("data").toMap();
    EXPECT_EQ(data.value("display_name").toString(), "Sub");
    const QString sub = NodeId(data.value("roots").toList(), "Sub");
    EXPECT_FALSE(sub.isEmpty());
    EXPECT_EQ(data.value("shape_names").toStringList(), QStringList{"A"});
    EXPECT_EQ(data.value("roots").toList(), cad.getAssemblyTreeSnapshot());
    EXPECT_EQ(cad.getSelectedShapeNames(), QStringList{"B"});

    panel->GetTreeWidget()->selectAll();
    const QVariantMap cleared = service.executeAction("assembly_tree.clear_selection");
    EXPECT_EQ(cleared.value("code").toString(), "OK");
    EXPECT_TRUE(panel->GetTreeWidget()->selectedItems().isEmpty());

    // Clearing the tree's selection empties the shape selection too: no node to move.
    EXPECT_TRUE(cad.getSelectedShapeNames().isEmpty());
    const QVariantMap nothing = service.executeAction("assembly_tree.move_selection", {{"target_assembly_id", sub}});
    EXPECT_EQ(nothing.value("code").toString(), "SCRIPT_EXECUTION_FAILED");
    EXPECT_EQ(nothing.value("message").toString(), "Assembly MVP action failed.");
    EXPECT_FALSE(nothing.value("data").toMap().contains("roots"));

    // The named shape's node is the one moved.
    ASSERT_TRUE(cad.selectShapeNames({"B"}, true));
    const QVariantMap moved = service.executeAction("assembly_tree.move_selection",
                                                    {{"target_assembly_id", sub}, {"shapes", QStringList{"A"}}});
    ASSERT_EQ(moved.value("code").toString(), "OK");
    data = moved.value("data").toMap();
    EXPECT_EQ(data.value("target_assembly_id").toString(), sub);
    QVariantList subNodes;
    for (const QVariant& root : data.value("roots").toList()) {
        for (const QVariant& child : root.toMap().value("children").toList()) {
            if (child.toMap().value("id").toString() == sub)
                subNodes = child.toMap().value("children").toList();
        }
    }
    ASSERT_EQ(subNodes.size(), 1);
    EXPECT_EQ(subNodes.front().toMap().value("shapeName").toString(), "A");
    EXPECT_EQ(cad.getSelectedShapeNames(), QStringList{"B"});

    manager->ReCreateCenterDEDOzadad();
}

} // namespace test_automation_assembly_tree_cpp
