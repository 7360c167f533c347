// The shape information widget and the project outline.
#include "CommandTestSupport.h"

#include "OvraOneShapeInfoWidget.h"
#include "OvraProjectTreeMgr.h"
#include "SarnTopGUIManager.h"

#include <QDialog>
#include <QHeaderView>
#include <QPointer>
#include <QTreeWidget>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <gp_Pnt.hxx>

#include <gtest/gtest.h>

namespace test_info_and_project_cpp {

// A 2 by 3 by 4 box at the origin has the fixed box topology, so every count and the face-to-edge
// structure below can be checked exactly.
TEST(ShapeInformation, BoxListsFacesEdgesAndSharedIndices)
{
    command_test::StartWithDocument();
    OvraOneShapeInfoWidget widget;
    QTreeWidget* tree = widget.GetTreeWidget();
    // Column 0 names the element and column 1 carries its details; every later check reads text(0)
    // or text(1) on that basis.
    EXPECT_EQ(tree->headerItem()->text(0), QStringLiteral("Element"));
    EXPECT_EQ(tree->headerItem()->text(1), QStringLiteral("Information"));
    widget.ShowShape(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 2, 3, 4).Shape());
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* shape = tree->topLevelItem(0);
    EXPECT_EQ(shape->text(0), QStringLiteral("Shape"));
    EXPECT_TRUE(shape->isExpanded());
    // One "Num" counts row followed by one row per face, so a box gives 1 + 6 = 7 children.
    ASSERT_EQ(shape->childCount(), 7);
    EXPECT_EQ(shape->child(0)->text(0), QStringLiteral("Num"));
    // The counts are one string with "\n " between entries and a closing "\n", so every line after
    // the first starts with a space.
    EXPECT_EQ(shape->child(0)->text(1),
              QStringLiteral("Solids: 1\n Shells: 1\n Faces: 6\n Wires: 6\n Edges: 12\n Vertices: 8\n"));
    // Keyed by the edge row's label; each of a box's 12 edges borders two faces, so each key
    // should reach exactly 2.
    std::map<QString, int> edgeUse;
    for (int f = 1; f <= 6; ++f) {
        QTreeWidgetItem* face = shape->child(f);
        EXPECT_EQ(face->text(0), QStringLiteral("Face"));
        EXPECT_EQ(face->text(1), QStringLiteral(" Geom_Plane"));
        // Only the top Shape row opens; face rows stay collapsed until the user expands them.
        EXPECT_FALSE(face->isExpanded());
        // Each face of a box is a rectangle bounded by four edges, so each face row must have four
        // edge rows.
        ASSERT_EQ(face->childCount(), 4);
        for (int e = 0; e < 4; ++e) {
            QTreeWidgetItem* edge = face->child(e);
            ++edgeUse[edge->text(0)];
            EXPECT_TRUE(edge->text(1).startsWith(QStringLiteral(" Geom_Line, Length: ")));
            // An edge row's two children are its end vertices, listed as "Vertex ..." rows.
            ASSERT_EQ(edge->childCount(), 2);
            EXPECT_TRUE(edge->child(0)->text(0).startsWith(QStringLiteral("Vertex ")));
        }
    }
    // Every edge index 1..12 appears under exactly two faces.
    ASSERT_EQ(edgeUse.size(), 12u);
    for (const auto& use : edgeUse)
        EXPECT_EQ(use.second, 2) << use.first.toStdString();
    // The edge of length 4 along Z from the origin and its ends, in fixed notation.
    bool found = false;
    // Both loops also test !found, so the search stops at the first edge that matches.
    for (int f = 1; f <= 6 && !found; ++f)
        for (int e = 0; e < 4 && !found; ++e) {
            QTreeWidgetItem* edge = shape->child(f)->child(e);
            const QStringList ends{edge->child(0)->text(1), edge->child(1)->text(1)};
            // Only the box's Z side is 4 long; numbers print with three decimals, and the ends may
            // come in either order, hence contains on both.
            found = edge->text(1) == QStringLiteral(" Geom_Line, Length: 4.000") &&
                    ends.contains(QStringLiteral(" (0.000, 0.000, 0.000)")) &&
                    ends.contains(QStringLiteral(" (0.000, 0.000, 4.000)"));
        }
    EXPECT_TRUE(found);
}

// An edge has no faces, so its listing is only the counts row: 1 edge, 2 vertices and zeros for
// the rest.
TEST(ShapeInformation, AnEdgeAloneHasOnlyItsCounts)
{
    command_test::StartWithDocument();
    OvraOneShapeInfoWidget widget;
    widget.ShowShape(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)).Edge());
    QTreeWidget* tree = widget.GetTreeWidget();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    ASSERT_EQ(tree->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(1),
              QStringLiteral("Solids: 0\n Shells: 0\n Faces: 0\n Wires: 0\n Edges: 1\n Vertices: 2\n"));
    // The next shape replaces the listing.
    widget.ShowShape(BRepPrimAPI_MakeBox(1, 1, 1).Shape());
    // Still one top-level row, so ShowShape clears the tree before listing the new shape instead
    // of appending.
    EXPECT_EQ(tree->topLevelItemCount(), 1);
}

TEST(ProjectTree, FixedOutlineAndItsTwoShortcuts)
{
    command_test::StartWithDocument();
    QTreeWidget tree;
    OvraProjectTreeMgr manager;
    // SetTreeWidget alone builds the whole fixed outline; no separate refresh call is made.
    manager.SetTreeWidget(&tree);
    ASSERT_EQ(tree.topLevelItemCount(), 2);
    QTreeWidgetItem* global = tree.topLevelItem(0);
    QTreeWidgetItem* project = tree.topLevelItem(1);
    EXPECT_EQ(global->text(0), QStringLiteral("Global Setting"));
    EXPECT_EQ(project->text(0), QStringLiteral("Project"));
    ASSERT_EQ(global->childCount(), 2);
    EXPECT_EQ(global->child(0)->text(0), QStringLiteral("Parameter"));
    EXPECT_EQ(global->child(1)->text(0), QStringLiteral("Material"));
    QStringList children;
    for (int i = 0; i < project->childCount(); ++i)
        children << project->child(i)->text(0);
    EXPECT_EQ(children, (QStringList{QStringLiteral("Geometry Model"), QStringLiteral("Mesh"),
                                     QStringLiteral("Solution"), QStringLiteral("Result")}));
    EXPECT_TRUE(global->isExpanded());
    // With CustomContextMenu the tree emits customContextMenuRequested and shows no menu of its
    // own.
    EXPECT_EQ(tree.contextMenuPolicy(), Qt::CustomContextMenu);

    // Counts factory calls, showing that the editor is made lazily and only once.
    int made = 0;
    SarnTopGUIManager::GetInstance()->SetParameterEditorFactory([&made](QWidget* parent) {
        ++made;
        return new QDialog(parent);
    });
    // Rows that are no shortcut change nothing.
    Q_EMIT tree.itemDoubleClicked(global->child(1), 0);
    Q_EMIT tree.itemDoubleClicked(project, 0);
    EXPECT_EQ(made, 0);
    Q_EMIT tree.itemDoubleClicked(project->child(0), 0);
    EXPECT_EQ(made, 0);
    // "Parameter" makes the editor once and shows it.
    Q_EMIT tree.itemDoubleClicked(global->child(0), 0);
    // The second double-click reuses the existing editor, so the factory count stays at 1.
    Q_EMIT tree.itemDoubleClicked(global->child(0), 0);
    EXPECT_EQ(made, 1);
    QPointer<QDialog> editor = SarnTopGUIManager::GetInstance()->GetParameterEditor();
    ASSERT_FALSE(editor.isNull());
    EXPECT_TRUE(editor->isVisible());
    // Deleted through the guarded pointer so the dialog does not outlive this test.
    delete editor.data();
}

} // namespace test_info_and_project_cpp
