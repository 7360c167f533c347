// The entry that opens the selection in a viewer window of its own: numbered titles, the
// shapes shown there without touching the document, and the attempt without a selection.
#include "CommandTestSupport.h"

#include "OvraCADEditorWidget.h"
#include "OvraSelectionMgr.h"
#include "SarnBasicViewer.h"
#include "SarnTopGUIManager.h"
#include "ShapeLabelMgr.h"

#include <QTest>

#include <gtest/gtest.h>

namespace test_edit_slots_viewer_windows_cpp {

TEST(MainWindowEditSlotsViewerWindows, NumberedWindowsShowTheSelection)
{
    const auto doc = command_test::StartWithDocument();
    SarnTopGUIManager* manager = SarnTopGUIManager::GetInstance();
    const TopoDS_Shape a = ShapeLabelMgr::GetInstance()->GetShapeByLabel(command_test::CommitBox(doc, 1.0));
    const TopoDS_Shape b = ShapeLabelMgr::GetInstance()->GetShapeByLabel(command_test::CommitBox(doc, 2.0));
    const int shapes = command_test::ShapeCount();

    // Without a selection: the information line, no window, no number used up.
    OvraSelectionMgr::GetInstance()->ClearSelList();
    {
        command_test::MessageCapture messages;
        manager->m_Slot_LaunchDEDOzadad();
        ASSERT_EQ(messages.Messages().size(), 1u);
        EXPECT_EQ(messages.Messages()[0],
                  std::make_pair(0, QStringLiteral("Select some shapes to display in new window")));
        EXPECT_TRUE(manager->GetExtraViewers().isEmpty());
    }

    OvraSelectionMgr::GetInstance()->AddShapesToSelectionList({a, b});
    manager->m_Slot_LaunchDEDOzadad();
    OvraSelectionMgr::GetInstance()->ClearSelList();
    OvraSelectionMgr::GetInstance()->AddToSelectionList(b);
    manager->m_Slot_LaunchDEDOzadad();

    const QList<OvraDEDOzadadWidget*> windows = manager->GetExtraViewers();
    ASSERT_EQ(windows.size(), 2);
    EXPECT_EQ(windows[0]->windowTitle(), QStringLiteral("CAD Viewer 1"));
    EXPECT_EQ(windows[1]->windowTitle(), QStringLiteral("CAD Viewer 2"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(windows[1]));
    EXPECT_TRUE(windows[0]->isVisible());
    EXPECT_EQ(windows[0]->m_pViewer->GetTopoDSShapeToActorMap().size(), 2u);
    EXPECT_EQ(windows[1]->m_pViewer->GetTopoDSShapeToActorMap().size(), 1u);
    // The document has what it had.
    EXPECT_EQ(command_test::ShapeCount(), shapes);
    for (OvraDEDOzadadWidget* window : windows)
        delete window;
}

} // namespace test_edit_slots_viewer_windows_cpp
