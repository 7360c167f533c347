// The CAD editor widget on a real viewer: three parts 3 : 6 : 3, the tabs, the viewer-only
// widget, and a screenshot of the laid-out editor.
#include "CommandTestSupport.h"

#include "OvraAssemblyTreeMgr.h"
#include "OvraCADEditorWidget.h"
#include "OvraGeometryGroupTreeMgr.h"
#include "OvraGeometryTreeMgr.h"
#include "OvraOneShapeInfoWidget.h"
#include "OvraSelectionMgr.h"
#include "SarnBasicViewer.h"
#include "SarnTopGUIManager.h"
#include "ShapeLabelMgr.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace test_cad_editor_cpp {

TEST(CADEditorWidget, TreeViewerAndTabsInThreeSixThree)
{
    command_test::StartWithDocument();
    // Before buildLayout the editor already has its object name and a viewer titled "Tirvel", but
    // no shape info widget.
    OvraCADEditorWidget editor;
    EXPECT_EQ(editor.objectName(), QStringLiteral("OvraCADEditorWidgetClass"));
    EXPECT_EQ(editor.m_pViewer->windowTitle(), QStringLiteral("Tirvel"));
    EXPECT_EQ(editor.m_pShapeInfoWidget, nullptr);
    // buildLayout creates the shape info widget and the splitter that the checks below inspect.
    editor.buildLayout();
    ASSERT_NE(editor.m_pShapeInfoWidget, nullptr);
    auto* splitter = editor.findChild<QSplitter*>();
    ASSERT_NE(splitter, nullptr);
    ASSERT_EQ(splitter->count(), 3);
    EXPECT_EQ(splitter->widget(0), editor.m_pGeometryTreeMgr->GetTreeWidget());
    EXPECT_EQ(splitter->widget(1), static_cast<QWidget*>(editor.m_pViewer));
    auto* tabs = qobject_cast<QTabWidget*>(splitter->widget(2));
    ASSERT_NE(tabs, nullptr);
    // The tabs sit at the bottom. Shape Information holds the info widget, while Assembly and
    // Group hold the tree widgets of their managers.
    EXPECT_EQ(tabs->tabPosition(), QTabWidget::South);
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Shape Information"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Assembly"));
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("Group"));
    EXPECT_EQ(tabs->widget(0), static_cast<QWidget*>(editor.m_pShapeInfoWidget));
    EXPECT_EQ(tabs->widget(1), editor.m_pAssemblyTreeMgr->GetTreeWidget());
    EXPECT_EQ(tabs->widget(2), editor.m_pGeometryGroupTreeMgr->GetTreeWidget());
    // The style name is lower-cased before it is compared with "windows".
    EXPECT_EQ(editor.m_pGeometryTreeMgr->GetTreeWidget()->style()->name().toLower(), QStringLiteral("windows"));

    // The splitter sizes mean something only once the editor is shown and exposed, and the short
    // wait lets the layout settle.
    editor.resize(1200, 600);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    QTest::qWait(100);
    const QList<int> sizes = splitter->sizes();
    ASSERT_EQ(sizes.size(), 3);
    const double total = sizes[0] + sizes[1] + sizes[2];
    // With 3 : 6 : 3 the shares are 3/12 = 0.25, 6/12 = 0.5 and 3/12 = 0.25, each allowed 0.03
    // either way.
    EXPECT_NEAR(sizes[0] / total, 0.25, 0.03);
    EXPECT_NEAR(sizes[1] / total, 0.5, 0.03);
    EXPECT_NEAR(sizes[2] / total, 0.25, 0.03);
    // Left to right: tree, viewer, tabs.
    EXPECT_LT(splitter->widget(0)->geometry().x(), splitter->widget(1)->geometry().x());
    EXPECT_LT(splitter->widget(1)->geometry().x(), splitter->widget(2)->geometry().x());

    // The grab is saved as cad_editor.png in the working directory. Its pixel width is the logical
    // width times the ratio, for example 1200 × 2 = 2400.
    const QImage shot = editor.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(QStringLiteral("cad_editor.png")));
    EXPECT_EQ(shot.width(), editor.width() * shot.devicePixelRatio());
}

TEST(CADEditorWidget, ViewerWidgetShowsTheViewerAlone)
{
    command_test::StartWithDocument();
    // This widget's splitter holds only the viewer and it has no info widget, yet it still has an
    // assembly tree manager.
    OvraDEDOzadadWidget widget;
    widget.buildLayout();
    auto* splitter = widget.findChild<QSplitter*>();
    ASSERT_NE(splitter, nullptr);
    ASSERT_EQ(splitter->count(), 1);
    EXPECT_EQ(splitter->widget(0), static_cast<QWidget*>(widget.m_pViewer));
    EXPECT_EQ(widget.m_pShapeInfoWidget, nullptr);
    EXPECT_NE(widget.m_pAssemblyTreeMgr, nullptr);
}

TEST(CADEditorWidget, ExtraViewerWindowsAreKeptWhileOpen)
{
    // The committed box of size 1.0 is selected, so each launch below has a selection to show.
    const auto doc = command_test::StartWithDocument();
    // A window opens only for a selection.
    OvraSelectionMgr::GetInstance()->AddToSelectionList(
        ShapeLabelMgr::GetInstance()->GetShapeByLabel(command_test::CommitBox(doc, 1.0)));
    SarnTopGUIManager* manager = SarnTopGUIManager::GetInstance();
    // No extra windows exist at first, and each of the two launch calls adds one window.
    EXPECT_TRUE(manager->GetExtraViewers().isEmpty());
    manager->m_Slot_LaunchDEDOzadad();
    manager->m_Slot_LaunchDEDOzadad();
    const QList<OvraDEDOzadadWidget*> viewers = manager->GetExtraViewers();
    ASSERT_EQ(viewers.size(), 2);
    EXPECT_TRUE(viewers[0]->isVisible());
    EXPECT_EQ(viewers[0]->m_pShapeInfoWidget, nullptr);
    viewers[0]->close();
    // The count is checked only after posted deferred deletes have run, and by then the closed
    // window is gone from the list.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(manager->GetExtraViewers().size(), 1);
    // The window still open is deleted by the test itself.
    delete manager->GetExtraViewers().front();
}

} // namespace test_cad_editor_cpp
