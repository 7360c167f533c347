// The main window manager with a central CAD editor: the trees registered, the selection loop
// through the trees and the selection views, the status text and the docks.
#include "CommandTestSupport.h"

#include "BoxShapeParaCreator.h"
#include "OutputMessage.h"
#include "OvraAssemblyTreeMgr.h"
#include "OvraCADEditorWidget.h"
#include "OvraFeatureTreeMgr.h"
#include "OvraGeometryTreeMgr.h"
#include "OvraOneShapeInfoWidget.h"
#include "OvraProjectTreeMgr.h"
#include "OvraPropertyGrid.h"
#include "OvraSelectionMgr.h"
#include "SarnBasicViewer.h"
#include "SarnTopGUIManager.h"
#include "SelectionViews.h"
#include "ShapeLabelMgr.h"

#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTreeWidget>

#include <TopExp_Explorer.hxx>

#include <gtest/gtest.h>

namespace test_selection_views_cpp {

namespace {

// Same unit-box helper as in the manager tests, but it takes the document explicitly; it names the
// box and commits it as one command.
TDF_Label Cube(const Handle(TDocStd_Document)& doc, const char* name, double x)
{
    doc->NewCommand();
    BoxShapeParaCreator creator;
    const TDF_Label label = creator.CreateBox(gp_Pnt(x, 0, 0), gp_Dir(0, 0, 1), 1, 1, 1);
    const TopoDS_Shape shape = ShapeLabelMgr::GetInstance()->GetShapeByLabel(label);
    ShapeLabelMgr::GetInstance()->SetShapeName(&shape, name);
    doc->CommitCommand();
    return label;
}

// Returns the text of the first QLabel found under the status bar, or an empty string when there
// is none; the loop never goes past its first item.
QString StatusRight(QMainWindow& window)
{
    for (QLabel* label : window.statusBar()->findChildren<QLabel*>())
        return label->text();
    return QString();
}

} // namespace

// Builds the central editor and the docks by hand on an MDI area, without the full start-up, then
// checks that the manager's getters return the editor's viewer, trees and info widget. Selecting
// body A in the geometry tree must select A in the assembly tree and the selection manager, set
// the status to "1 selected shapes" and put A in the property grid. Clearing the selection,
// selecting the assembly root and recreating the editor are each checked after.
TEST(SelectionViews, TreeSelectionReachesEveryViewOnce)
{
    const Handle(TDocStd_Document) doc = command_test::StartWithDocument();
    QMainWindow window;
    auto* area = new QMdiArea(&window);
    window.setCentralWidget(area);
    SarnTopGUIManager* manager = SarnTopGUIManager::GetInstance();
    manager->SetMainWin(&window);
    manager->CreateCenterDEDOzadad();
    // The docks are created after the central editor, which the checks below look up through the
    // manager.
    manager->CreateDockWindows();
    OvraCADEditorWidget* editor = manager->GetCADEditorWidget();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(manager->GetGeometryViewer(), editor->m_pViewer);
    EXPECT_EQ(manager->GetGeometryTreeWidgetMgr(), editor->m_pGeometryTreeMgr);
    EXPECT_EQ(manager->GetAssemblyTreeWidgetMgr(), editor->m_pAssemblyTreeMgr);
    EXPECT_EQ(manager->GetOneShapeInfoWidget(), editor->m_pShapeInfoWidget);
    EXPECT_EQ(area->subWindowList().size(), 1);
    auto* dock = window.findChild<QDockWidget*>(QStringLiteral("dockMessage"));
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(dock->widget(), static_cast<QWidget*>(manager->GetMessagePanel()));
    EXPECT_EQ(dock->allowedAreas(), Qt::BottomDockWidgetArea);
    EXPECT_NE(manager->GetProjectTreeMgr(), nullptr);
    ASSERT_NE(manager->GetFeatureTreeMgr(), nullptr);
    // Column 1 of the feature tree's header must read "Type".
    EXPECT_EQ(manager->GetFeatureTreeMgr()->GetTreeWidget()->headerItem()->text(1), QStringLiteral("Type"));

    const TDF_Label a = Cube(doc, "A", 0);
    Cube(doc, "B", 3);
    // Rebuilds both trees from the document, giving each top item one child per cube, A and B.
    manager->m_slot_UpdateGeometryTree();
    QTreeWidget* geometry = editor->m_pGeometryTreeMgr->GetTreeWidget();
    QTreeWidget* assembly = editor->m_pAssemblyTreeMgr->GetTreeWidget();
    ASSERT_EQ(geometry->topLevelItem(0)->childCount(), 2);
    ASSERT_EQ(assembly->topLevelItem(0)->childCount(), 2);

    QSignalSpy treeSignal(editor->m_pGeometryTreeMgr, &OvraGeometryTreeMgr::m_geometryTree_signal_SelectionChanged);
    QSignalSpy assemblySignal(editor->m_pAssemblyTreeMgr, &OvraAssemblyTreeMgr::m_assemblyTree_signal_SelectionChanged);
    // Selecting the first child, A, is the user's selection that the spies count.
    geometry->topLevelItem(0)->child(0)->setSelected(true);
    // One signal for the user's selection; the mirroring into the trees sends none.
    EXPECT_EQ(treeSignal.count(), 1);
    EXPECT_EQ(assemblySignal.count(), 0);
    ASSERT_EQ(assembly->selectedItems().size(), 1);
    EXPECT_EQ(assembly->selectedItems().front()->text(0), QStringLiteral("A"));
    EXPECT_EQ(StatusRight(window), QStringLiteral("1 selected shapes"));
    EXPECT_TRUE(OvraSelectionMgr::GetInstance()->GetshapeListNoptr()[0].IsSame(
        ShapeLabelMgr::GetInstance()->GetShapeByLabel(a)));
    // The property panel shows the one selected body.
    ASSERT_NE(manager->GetObjectPrpertyWidget(), nullptr);
    EXPECT_EQ(manager->GetObjectPrpertyWidget()->getPropertyValue(QStringLiteral("Name")).toString(), QStringLiteral("A"));

    // A face alone: trees and highlight follow, the status text stays.
    const TopoDS_Shape face = TopExp_Explorer(ShapeLabelMgr::GetInstance()->GetShapeByLabel(a), TopAbs_FACE).Current();
    OvraSelectionMgr::GetInstance()->ClearSelList();
    OvraSelectionMgr::GetInstance()->AddToSelectionList(face);
    // A face has no body row, so the geometry tree ends up with nothing selected while the status
    // still counts one shape.
    RefreshSelectionViews();
    EXPECT_EQ(StatusRight(window), QStringLiteral("1 selected shapes"));
    EXPECT_TRUE(geometry->selectedItems().isEmpty());

    OvraSelectionMgr::GetInstance()->ClearSelList();
    manager->Update_After_Selection_Changed();
    EXPECT_EQ(StatusRight(window), QStringLiteral("0 selected shapes"));
    // With nothing selected, the grid holds no "Name" property, so the value is invalid.
    EXPECT_FALSE(manager->GetObjectPrpertyWidget()->getPropertyValue(QStringLiteral("Name")).isValid());

    // The assembly summary takes the status bar's place.
    assembly->topLevelItem(0)->setSelected(true);
    manager->Update_After_Selection_Changed();
    // The summary counts one node with the two parts A and B; the geometry tree mirrors the
    // selection as both bodies.
    EXPECT_EQ(StatusRight(window), QStringLiteral("Assembly: 1 nodes, 2 parts, 0 constraints, depth 2"));
    EXPECT_EQ(geometry->selectedItems().size(), 2);

    // Recreating the centre must swap in a new editor in place of the old one, still in a single
    // sub-window, with the viewer getter following the new editor.
    manager->ReCreateCenterDEDOzadad();
    EXPECT_NE(manager->GetCADEditorWidget(), editor);
    EXPECT_EQ(area->subWindowList().size(), 1);
    EXPECT_EQ(manager->GetGeometryViewer(), manager->GetCADEditorWidget()->m_pViewer);
    manager->SetMainWin(nullptr);
}

} // namespace test_selection_views_cpp
