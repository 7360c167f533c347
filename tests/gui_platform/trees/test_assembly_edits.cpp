// Structure edits of the assembly tab with undo and redo, and its view commands.
#include "CommandTestSupport.h"

#include "AssemblyMvpStore.h"
#include "AssemblyTreeMgr.h"
#include "BoxShapeParaCreator.h"
#include "OvraAssemblyTreeMgr.h"
#include "OvraCommandManager.h"
#include "OvraSelectionMgr.h"
#include "OvraUIActionMgr.h"
#include "ShapeLabelMgr.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace test_assembly_edits_cpp {

namespace {

// Each test starts from a cleared assembly tree and three unit cubes named A, B and C. A refresh
// then builds the generated document view that the tests edit.
class AssemblyEdits : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AssemblyTreeMgr::GetInstance().Clear();
        m_manager.SetTreeWidget(&m_tree);
        for (const char* name : {"A", "B", "C"})
            Cube(name);
        m_manager.m_Slot_RefreshAssemblyTree();
    }

    // Each cube is its own committed command, so it can be undone separately. m_x steps by 3,
    // placing the 1-unit cubes at x = 0, 3 and 6 without touching.
    void Cube(const char* name)
    {
        m_doc->NewCommand();
        BoxShapeParaCreator creator;
        const TDF_Label label = creator.CreateBox(gp_Pnt(m_x, 0, 0), gp_Dir(0, 0, 1), 1, 1, 1);
        m_x += 3;
        const TopoDS_Shape shape = ShapeLabelMgr::GetInstance()->GetShapeByLabel(label);
        ShapeLabelMgr::GetInstance()->SetShapeName(&shape, name);
        m_doc->CommitCommand();
    }
    QTreeWidgetItem* Item(const char* shapeName) { return m_manager.ItemsByShapeName().at(QString::fromLatin1(shapeName)); }
    QStringList Children(QTreeWidgetItem* item)
    {
        QStringList texts;
        for (int i = 0; i < item->childCount(); ++i)
            texts << item->child(i)->text(0);
        return texts;
    }
    // Clears the tree selection first, so only the named rows end up selected.
    void SelectRows(std::initializer_list<const char*> names)
    {
        m_tree.clearSelection();
        for (const char* name : names)
            Item(name)->setSelected(true);
    }

    // First: the application must exist before the tree widget.
    Handle(TDocStd_Document) m_doc = command_test::StartWithDocument();
    double m_x = 0;
    QTreeWidget m_tree;
    OvraAssemblyTreeMgr m_manager;
};

} // namespace

// The group name is trimmed and "%" is kept as it is. The new node gets id manual_asm::1 and holds
// B and C. After grouping, A sits under the root and B under the group, so they no longer share a
// parent.
TEST_F(AssemblyEdits, GroupUndoRedoAndRefusals)
{
    QString message;
    OvraSelectionMgr::GetInstance()->ClearSelList();
    m_tree.clearSelection();
    EXPECT_FALSE(m_manager.CreateAssemblyFromSelection(QStringLiteral("G"), &message));
    EXPECT_EQ(message, QStringLiteral("Assembly: select at least one part or assembly node."));

    SelectRows({"B", "C"});
    ASSERT_TRUE(m_manager.CreateAssemblyFromSelection(QStringLiteral("  Pair % 1  "), &message));
    EXPECT_EQ(message, QStringLiteral("Assembly: created \"Pair % 1\" from 2 selected nodes."));
    QTreeWidgetItem* root = m_tree.topLevelItem(0);
    EXPECT_EQ(Children(root), (QStringList{QStringLiteral("A"), QStringLiteral("Pair % 1")}));
    QTreeWidgetItem* pair = root->child(1);
    EXPECT_EQ(pair->data(0, NodeIdRole).toString(), QStringLiteral("manual_asm::1"));
    EXPECT_EQ(Children(pair), (QStringList{QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_TRUE(pair->isSelected());
    EXPECT_TRUE(pair->isExpanded());
    EXPECT_EQ(OvraSelectionMgr::GetInstance()->GetshapeListNoptr().size(), 2u);
    EXPECT_FALSE(AssemblyTreeMgr::GetInstance().ContainsOnlyGeneratedDocumentNodes());

    // A new shape does not join a structure made by hand.
    Cube("D");
    m_manager.m_Slot_RefreshAssemblyTree();
    EXPECT_EQ(m_manager.ItemsByShapeName().count(QStringLiteral("D")), 0u);

    // Nodes under different parents.
    OvraSelectionMgr::GetInstance()->ClearSelList();
    SelectRows({"A", "B"});
    // Row selection is followed by clearing the viewer selection. A non-empty viewer selection
    // would decide over the tree rows, as the last block of this test shows.
    OvraSelectionMgr::GetInstance()->ClearSelList();
    EXPECT_FALSE(m_manager.CreateAssemblyFromSelection(QStringLiteral("X"), &message));
    EXPECT_EQ(message, QStringLiteral("Assembly: selected nodes must share the same parent."));

    // Undo restores the flat A, B, C list together with the rows selected when the group was made.
    // Redo selects the group again by its node id.
    ASSERT_EQ(OvraCommandManager::GetInstance()->Undo(), eStatusCode::Success);
    EXPECT_EQ(Children(m_tree.topLevelItem(0)), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    // The tree selection of that moment comes back.
    EXPECT_TRUE(Item("B")->isSelected());
    EXPECT_TRUE(Item("C")->isSelected());
    ASSERT_EQ(OvraCommandManager::GetInstance()->Redo(), eStatusCode::Success);
    EXPECT_TRUE(m_manager.ItemsByNodeId().at(QStringLiteral("manual_asm::1"))->isSelected());

    // The viewer selection decides over the tree's: shapes without a row are skipped.
    m_tree.clearSelection();
    OvraSelectionMgr::GetInstance()->ClearSelList();
    OvraSelectionMgr::GetInstance()->AddToSelectionList(ShapeLabelMgr::GetInstance()->GetShapeByName("D"));
    EXPECT_FALSE(m_manager.CreateAssemblyFromSelection(QStringLiteral("X"), &message));
    EXPECT_EQ(message, QStringLiteral("Assembly: select at least one part or assembly node."));
}

// The blank name becomes "Assembly" and is added after A, B and C, so it is child 3. The move
// target id is trimmed. A blank target and the current parent are both refused with their own
// messages.
TEST_F(AssemblyEdits, EmptyAssembliesAndMoves)
{
    QString message;
    OvraSelectionMgr::GetInstance()->ClearSelList();
    m_tree.clearSelection();
    // One assembly root: the new one goes under it; a blank name becomes "Assembly".
    ASSERT_TRUE(m_manager.CreateEmptyAssembly(QStringLiteral("   "), &message));
    EXPECT_EQ(message, QStringLiteral("Assembly: created subassembly \"Assembly\"."));
    QTreeWidgetItem* root = m_tree.topLevelItem(0);
    EXPECT_EQ(root->child(3)->text(0), QStringLiteral("Assembly"));
    const QString sub = root->child(3)->data(0, NodeIdRole).toString();
    EXPECT_TRUE(sub.startsWith(QStringLiteral("manual_asm::")));

    OvraSelectionMgr::GetInstance()->ClearSelList();
    SelectRows({"A", "B"});
    OvraSelectionMgr::GetInstance()->ClearSelList();
    EXPECT_FALSE(m_manager.MoveSelectionToAssembly(QStringLiteral("  "), &message));
    EXPECT_EQ(message, QStringLiteral("Assembly: target subassembly is empty."));
    EXPECT_FALSE(m_manager.MoveSelectionToAssembly(QStringLiteral("doc_root::current_document"), &message));
    EXPECT_EQ(message, QStringLiteral("Assembly: target subassembly is already the parent of the selected nodes."));
    ASSERT_TRUE(m_manager.MoveSelectionToAssembly(QStringLiteral(" ") + sub, &message));
    EXPECT_EQ(message, QStringLiteral("Assembly: moved 2 selected nodes into \"%1\".").arg(sub));
    QTreeWidgetItem* target = m_manager.ItemsByNodeId().at(sub);
    EXPECT_EQ(Children(target), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_TRUE(target->isSelected());

    // Into a node's own descendant: refused by the structure.
    OvraSelectionMgr::GetInstance()->ClearSelList();
    m_tree.clearSelection();
    target->setSelected(true);
    OvraSelectionMgr::GetInstance()->ClearSelList();
    // The new Inner assembly goes under the selected target, so moving the target into Inner would
    // put a node inside its own descendant.
    ASSERT_TRUE(m_manager.CreateEmptyAssembly(QStringLiteral("Inner"), &message));
    const QString inner = m_tree.selectedItems().front()->data(0, NodeIdRole).toString();
    m_tree.clearSelection();
    m_manager.ItemsByNodeId().at(sub)->setSelected(true);
    OvraSelectionMgr::GetInstance()->ClearSelList();
    EXPECT_FALSE(m_manager.MoveSelectionToAssembly(inner, &message));
    EXPECT_EQ(message, QStringLiteral("Assembly: failed to move the selected nodes into the target subassembly."));

    // With no root at all, an empty assembly is top-level.
    AssemblyTreeMgr::GetInstance().Clear();
    AssemblyTreeNode plain;
    plain.id = "p1";
    plain.displayName = "Loose";
    AssemblyTreeNode other = plain;
    other.id = "p2";
    AssemblyTreeMgr::GetInstance().SetRoots({plain, other});
    m_manager.PopulateTree();
    m_tree.clearSelection();
    ASSERT_TRUE(m_manager.CreateEmptyAssembly(QStringLiteral("Top"), &message));
    EXPECT_EQ(message, QStringLiteral("Assembly: created top-level assembly \"Top\"."));

    // A reset brings the document view back; the undo stack still holds the hand-made one.
    m_manager.ResetFromCurrentDocument();
    EXPECT_TRUE(AssemblyTreeMgr::GetInstance().ContainsOnlyGeneratedDocumentNodes());
    ASSERT_EQ(OvraCommandManager::GetInstance()->Undo(), eStatusCode::Success);
    EXPECT_EQ(m_tree.topLevelItem(0)->text(0), QStringLiteral("Loose"));
}

// The rename is trimmed to "Base plate". It must survive a plain refresh and a refresh after a new
// cube, which keeps the view generated and adds E. Undo restores "A", and an unknown node id is
// refused.
TEST_F(AssemblyEdits, RenameSurvivesRefreshAndUndoes)
{
    QString message;
    QTreeWidgetItem* a = Item("A");
    const QString id = a->data(0, NodeIdRole).toString();
    m_tree.clearSelection();
    a->setSelected(true);
    // The slot asks for the name; the dialog is answered from a timer.
    QTimer::singleShot(100, [] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QInputDialog*>(widget)) {
                dialog->setTextValue(QStringLiteral("  Base plate "));
                dialog->accept();
            }
        }
    });
    m_manager.m_Slot_RenameGroupNode();
    EXPECT_EQ(m_manager.ItemsByNodeId().at(id)->text(0), QStringLiteral("Base plate"));
    m_manager.m_Slot_RefreshAssemblyTree();
    EXPECT_EQ(m_manager.ItemsByNodeId().at(id)->text(0), QStringLiteral("Base plate"));
    // Still the generated view, which keeps the name and follows the document.
    Cube("E");
    m_manager.m_Slot_RefreshAssemblyTree();
    EXPECT_EQ(m_manager.ItemsByNodeId().at(id)->text(0), QStringLiteral("Base plate"));
    EXPECT_EQ(m_manager.ItemsByShapeName().count(QStringLiteral("E")), 1u);
    ASSERT_EQ(OvraCommandManager::GetInstance()->Undo(), eStatusCode::Success);
    EXPECT_EQ(m_manager.ItemsByNodeId().at(id)->text(0), QStringLiteral("A"));
    EXPECT_FALSE(m_manager.RenameNode(QStringLiteral("nope"), QStringLiteral("x"), &message));
}

// The first Isolate saves a snapshot of visibility, in which C is already hidden. A second Isolate
// keeps that first snapshot, so Restore goes back to A and B visible and C hidden. The generated
// view lists only visible parts: 1 while isolated, 2 after restore.
TEST_F(AssemblyEdits, IsolateTwiceThenRestore)
{
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    labels->SetShapeVisibilty(labels->GetShapeByName("C"), false);
    OvraSelectionMgr::GetInstance()->ClearSelList();
    OvraSelectionMgr::GetInstance()->AddToSelectionList(labels->GetShapeByName("A"));
    EXPECT_FALSE(m_manager.HasVisibilitySnapshot());
    m_manager.m_Slot_IsolateSelection();
    EXPECT_TRUE(m_manager.HasVisibilitySnapshot());
    EXPECT_TRUE(labels->GetShapeVisibilty(labels->GetShapeByName("A")));
    EXPECT_FALSE(labels->GetShapeVisibilty(labels->GetShapeByName("B")));
    // Only the isolated part stays in the generated view.
    m_manager.m_Slot_RefreshAssemblyTree();
    EXPECT_EQ(m_tree.topLevelItem(0)->childCount(), 1);

    OvraSelectionMgr::GetInstance()->ClearSelList();
    OvraSelectionMgr::GetInstance()->AddToSelectionList(labels->GetShapeByName("B"));
    m_manager.m_Slot_IsolateSelection();
    EXPECT_FALSE(labels->GetShapeVisibilty(labels->GetShapeByName("A")));
    m_manager.m_Slot_RestoreVisibilitySnapshot();
    EXPECT_FALSE(m_manager.HasVisibilitySnapshot());
    // The state before the first Isolate: C stays hidden.
    EXPECT_TRUE(labels->GetShapeVisibilty(labels->GetShapeByName("A")));
    EXPECT_TRUE(labels->GetShapeVisibilty(labels->GetShapeByName("B")));
    EXPECT_FALSE(labels->GetShapeVisibilty(labels->GetShapeByName("C")));
    m_manager.m_Slot_RefreshAssemblyTree();
    EXPECT_EQ(m_tree.topLevelItem(0)->childCount(), 2);
}

// Selecting only leaf parts from the root picks the three cubes and drops the root from both tree
// and viewer selection. Syncing from the viewer then selects just B's row and leaves the selection
// summary unchanged.
TEST_F(AssemblyEdits, LeavesSyncAndExpandCollapse)
{
    m_tree.clearSelection();
    QTreeWidgetItem* root = m_tree.topLevelItem(0);
    root->setSelected(true);
    m_manager.m_Slot_SelectOnlyLeafParts();
    EXPECT_EQ(m_tree.selectedItems().size(), 3);
    EXPECT_FALSE(root->isSelected());
    EXPECT_EQ(OvraSelectionMgr::GetInstance()->GetshapeListNoptr().size(), 3u);

    OvraSelectionMgr::GetInstance()->ClearSelList();
    OvraSelectionMgr::GetInstance()->AddToSelectionList(ShapeLabelMgr::GetInstance()->GetShapeByName("B"));
    const QString summary = m_manager.GetSelectionSummary();
    m_manager.SyncSelectionFromViewer();
    ASSERT_EQ(m_tree.selectedItems().size(), 1);
    EXPECT_EQ(m_tree.selectedItems().front(), Item("B"));
    EXPECT_EQ(m_manager.GetSelectionSummary(), summary);

    // Collapse Others leaves the root expanded. Without a geometry viewer, Zoom To warns, and
    // exporting with no selected shapes warns as well.
    m_manager.m_Slot_CollapseOthers();
    EXPECT_TRUE(root->isExpanded());
    command_test::MessageCapture messages;
    m_manager.m_Slot_ZoomToSelection();
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0], std::make_pair(2, QStringLiteral("No Geometry Viewer!")));
    OvraSelectionMgr::GetInstance()->ClearSelList();
    m_manager.m_Slot_ExportSelectedBranch();
    EXPECT_EQ(messages.Messages().back(), std::make_pair(2, QStringLiteral("No shapes are selected ")));
}

// The timer reads the enabled entries of the open context menu and closes it, which lets the
// blocking menu call return. Only the first nine enabled entries are compared. Restore Visibility
// stays disabled because no snapshot exists.
TEST_F(AssemblyEdits, ContextMenuStatesForAConstraintAndDoubleClicks)
{
    QFile file(QStringLiteral("fixture.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(R"({"constraints":[{"id":"c","type":"coincident","shapeA":"A","shapeB":"B"}]})");
    file.close();
    ASSERT_TRUE(GetAssemblyMvpStore().LoadFromFile(QStringLiteral("fixture.json"), nullptr));
    m_manager.m_Slot_RefreshAssemblyTree();
    QTreeWidgetItem* constraint = m_manager.ItemsByConstraintId().at(QStringLiteral("c"));
    m_tree.clearSelection();
    constraint->setSelected(true);

    QStringList enabled;
    QTimer::singleShot(100, [&enabled] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator() && action->isEnabled())
                enabled << action->text();
        }
        menu->close();
    });
    Q_EMIT m_tree.customContextMenuRequested(QPoint(1, 1));
    EXPECT_EQ(enabled.mid(0, 9),
              (QStringList{QStringLiteral("Zoom To"), QStringLiteral("Isolate"), QStringLiteral("Solve MVP Constraints"),
                           QStringLiteral("Open Constraint Window"), QStringLiteral("Show Only Unsatisfied Constraints"),
                           QStringLiteral("Refresh Assembly Tree"), QStringLiteral("Expand All Descendants"),
                           QStringLiteral("Collapse Others"), OvraUIActionMgr::GetInstance()->GetShowAction()->text()}));
    EXPECT_FALSE(enabled.contains(QStringLiteral("Restore Visibility")));
    EXPECT_FALSE(enabled.contains(QStringLiteral("Create Assembly From Selection...")));

    // Double clicks: a constraint opens the window, the folder folds, a part zooms.
    Q_EMIT m_tree.itemDoubleClicked(constraint, 0);
    QTest::qWait(50);
    bool windowShown = false;
    for (QWidget* widget : QApplication::topLevelWidgets())
        windowShown |= widget->isVisible() && widget->windowTitle() == QStringLiteral("Assembly MVP Constraints");
    EXPECT_TRUE(windowShown);
    QTreeWidgetItem* folder = constraint->parent();
    ASSERT_TRUE(folder->isExpanded());
    Q_EMIT m_tree.itemDoubleClicked(folder, 0);
    EXPECT_FALSE(folder->isExpanded());
    command_test::MessageCapture messages;
    Q_EMIT m_tree.itemDoubleClicked(Item("A"), 0);
    EXPECT_TRUE(Item("A")->isSelected());
    EXPECT_EQ(messages.Messages().back(), std::make_pair(2, QStringLiteral("No Geometry Viewer!")));
}

} // namespace test_assembly_edits_cpp
