// The scripting object's assembly tree slots against the real panel of a CAD editor registered
// with the main window manager: the new assembly shows in the tree's snapshot, the selection is
// cleared, the tree is rebuilt and the constraint window opens.
#include "CommandTestSupport.h"

#include "OvraAssemblyTreeMgr.h"
#include "OvraCADEditorWidget.h"
#include "PythonCommandManager.h"
#include "SarnTopGUIManager.h"

#include <QApplication>
#include <QTreeWidget>
#include <QWidget>

#include <gtest/gtest.h>

namespace test_assembly_panel_slots_cpp {

namespace {

// Whether a node of the snapshot, at any depth, shows the name.
bool SnapshotHolds(const QVariantList& nodes, const QString& displayName)
{
    for (const QVariant& node : nodes) {
        const QVariantMap map = node.toMap();
        if (map.value("displayName").toString() == displayName ||
            SnapshotHolds(map.value("children").toList(), displayName))
            return true;
    }
    return false;
}

} // namespace

TEST(AssemblyPanelSlots, SlotsReachTheRegisteredPanel)
{
    command_test::StartWithDocument();
    SarnTopGUIManager* manager = SarnTopGUIManager::GetInstance();
    manager->ReCreateCenterDEDOzadad();
    OvraAssemblyTreeMgr* panel = manager->GetAssemblyTreeWidgetMgr();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->GetTreeWidget(), nullptr);

    PythonCommandManager cad;
    ASSERT_FALSE(cad.createBox("A", 1, 1, 1).isEmpty());
    ASSERT_FALSE(cad.createBox("B", 1, 1, 1).isEmpty());
    EXPECT_TRUE(cad.assemblyResetTreeFromCurrentDocument());
    EXPECT_FALSE(SnapshotHolds(cad.getAssemblyTreeSnapshot(), "Sub"));

    EXPECT_TRUE(cad.assemblyCreateEmptyAssembly("Sub"));
    EXPECT_TRUE(SnapshotHolds(cad.getAssemblyTreeSnapshot(), "Sub"));

    QTreeWidget* tree = panel->GetTreeWidget();
    tree->selectAll();
    ASSERT_FALSE(tree->selectedItems().isEmpty());
    EXPECT_TRUE(cad.assemblyClearTreeSelection());
    EXPECT_TRUE(tree->selectedItems().isEmpty());

    EXPECT_FALSE(cad.assemblyConstraintWindowVisible());
    EXPECT_TRUE(cad.assemblyOpenConstraintWindow());
    EXPECT_TRUE(cad.assemblyConstraintWindowVisible());
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("AssemblyMvpDialog"))
            widget->close();
    }
    manager->ReCreateCenterDEDOzadad();
}

} // namespace test_assembly_panel_slots_cpp
