// The one-shape information entry with the central CAD editor: the selected shape's topology
// in the "Shape Information" tab.

#include "CommandTestSupport.h"

#include "BoxShapeParaCreator.h"
#include "OvraOneShapeInfoWidget.h"
#include "OvraSelectionMgr.h"
#include "SarnTopGUIManager.h"
#include "ShapeLabelMgr.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

namespace test_analysis_one_shape_cpp {

TEST(MainWindowAnalysisShapeInformation, OneSelectedShapeFillsTheTab)
{
    const Handle(TDocStd_Document) doc = command_test::StartWithDocument();
    doc->NewCommand();
    BoxShapeParaCreator creator;
    // The box sits at the origin along +Z with sides 1, 2 and 3, and its label is turned back into
    // a shape so that the shape can be selected.
    const TDF_Label label = creator.CreateBox(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), 1, 2, 3);
    doc->CommitCommand();
    const TopoDS_Shape box = ShapeLabelMgr::GetInstance()->GetShapeByLabel(label);

    SarnTopGUIManager* manager = SarnTopGUIManager::GetInstance();
    // The centre editor is created first, because the info widget the test fetches next must
    // already exist.
    manager->CreateCenterDEDOzadad();
    OvraOneShapeInfoWidget* info = manager->GetOneShapeInfoWidget();
    ASSERT_NE(info, nullptr);
    QTreeWidget* tree = info->GetTreeWidget();
    // The count is taken before the slot runs and checked to be 0, so the single top-level item
    // afterwards comes from the slot.
    const int before = tree->topLevelItemCount();

    // Clearing first leaves exactly one selected shape, so the slot should not ask for a single
    // shape.
    OvraSelectionMgr::GetInstance()->ClearSelList();
    OvraSelectionMgr::GetInstance()->AddShapesToSelectionList({box});
    // The capture is made before the slot runs, so any message the slot shows is caught.
    command_test::MessageCapture messages;
    manager->m_Slot_OnShowOneShape();

    EXPECT_EQ(before, 0);
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* shape = tree->topLevelItem(0);
    ASSERT_GT(shape->childCount(), 0);
    // A box has 1 solid, 1 shell, 6 faces, 6 wires, 12 edges and 8 vertices.
    EXPECT_EQ(shape->child(0)->text(1),
              QStringLiteral("Solids: 1\n Shells: 1\n Faces: 6\n Wires: 6\n Edges: 12\n Vertices: 8\n"));
    EXPECT_FALSE(info->isHidden());
    EXPECT_FALSE(messages.Text().contains(QStringLiteral("Select only one shape")));
}

} // namespace test_analysis_one_shape_cpp
