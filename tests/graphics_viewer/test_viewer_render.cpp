// The viewer on screen: a document shape drawn in its colour and gone after it is hidden,
// and the context menu with its entries.

#include "OvraSelectionMgr.h"
#include "OvraUIActionMgr.h"
#include "ShapeLabelMgr.h"
#include "ViewerBackgroundGrid.h"
#include "ViewerCenterAxes.h"
#include "ViewerTestSupport.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <vtkRenderWindow.h>
#include <vtkRenderer.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace test_viewer_render_cpp {

namespace {

using viewer_test::TestViewer;

// Window size in pixels; the centre pixel is (160, 120).
constexpr int kWidth = 320;
constexpr int kHeight = 240;

bool IsRed(const std::array<int, 3>& p)
{
    // Red means R above 120 with G and B each below half of R. For example, (200, 30, 30) passes
    // and grey (150, 150, 150) fails.
    return p[0] > 120 && p[1] < p[0] / 2 && p[2] < p[0] / 2;
}

// The top-left corner shows the top of the gradient background (0.70, 0.78, 0.88).
void ExpectBackground(const std::array<int, 3>& p)
{
    // Each channel may be within 12 of 178.5, 198.9 and 224.4.
    EXPECT_NEAR(p[0], 0.70 * 255, 12);
    EXPECT_NEAR(p[1], 0.78 * 255, 12);
    EXPECT_NEAR(p[2], 0.88 * 255, 12);
}

TEST(ViewerRender, DocumentColouredBoxIsDrawnAndGoesWhenHidden)
{
    viewer_test::Application();
    // A fresh document, so the red box is the only document shape.
    viewer_test::NewDocument();
    // Off the origin, so that the centre axes stand beside the box.
    const TopoDS_Shape box = viewer_test::AddBox(gp_Pnt(10, 10, 0), 20, 20, 20, {1, 0, 0});

    TestViewer viewer;
    viewer.resize(kWidth, kHeight);
    viewer.InitViewer();
    viewer.show();
    // Pixels can only be read once the window is exposed and drawing.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));

    viewer.AddShapeToViewer_Raw(box);
    // SetXY runs after the box is added, so the box sits in the view's centre.
    viewer.SetXY();
    vtkRenderWindow* window = viewer.renderWindow();
    const auto centre = viewer_test::PixelAt(window, kWidth / 2, kHeight / 2);
    EXPECT_TRUE(IsRed(centre)) << centre[0] << " " << centre[1] << " " << centre[2];
    // kHeight - 3 reaches the top rows, so PixelAt counts rows from the bottom; the comment above
    // places this corner at the top.
    ExpectBackground(viewer_test::PixelAt(window, 2, kHeight - 3));

    ShapeLabelMgr::GetInstance()->SetShapeVisibilty(box, false);
    // The refresh applies the hidden state before the centre pixel is read again.
    viewer.m_Slot_RefreshAllActor();
    const auto after = viewer_test::PixelAt(window, kWidth / 2, kHeight / 2);
    EXPECT_FALSE(IsRed(after)) << after[0] << " " << after[1] << " " << after[2];
    // Only the background (or a grey grid line) is left there.
    EXPECT_LT(std::abs(after[0] - after[1]), 40);
}

class ContextMenuTest : public ::testing::Test
{
protected:
    // Runs the menu; the timer reads and closes it once it is up.
    void RunMenu(std::function<void(QMenu*)> whileOpen)
    {
        // Reset on each run, so opened reports only this run's menu.
        opened = false;
        m_whileOpen = std::move(whileOpen);
        // The timer is set before the menu is shown because the shown menu holds the call until it
        // closes. With the viewer as context, the lambda is dropped if the viewer goes first.
        QTimer::singleShot(200, &viewer, [this] {
            // With no active popup nothing runs, opened stays false and the callback is never
            // called.
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                opened = true;
                m_whileOpen(menu);
                menu->close();
            }
        });
        viewer.m_Slot_showContextMenu(QPoint());
    }
    // Returns the first action whose text matches exactly, or nullptr. The callers dereference the
    // result directly.
    static QAction* Entry(QMenu* menu, const QString& text)
    {
        for (QAction* action : menu->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }

    viewer_test::SizedViewer sized;
    TestViewer& viewer = sized.viewer;
    bool opened = false;

private:
    // Kept in the fixture because the timer's lambda captures only this and calls it later.
    std::function<void(QMenu*)> m_whileOpen;
};

TEST_F(ContextMenuTest, TwentyOneEntriesInOrder)
{
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    OvraUIActionMgr* registry = OvraUIActionMgr::GetInstance();
    // Read while open: the separators and the two check items die with the menu.
    struct MenuEntry
    {
        QAction* action;
        bool separator;
        QString text;
    };
    std::vector<MenuEntry> entries;
    RunMenu([&](QMenu* menu) {
        for (QAction* action : menu->actions())
            entries.push_back({action, action->isSeparator(), action->text()});
    });
    ASSERT_TRUE(opened);
    // There are 21 entries: separators at 4, 6, 10, 15 and 19, and actions everywhere else.
    ASSERT_EQ(entries.size(), 21u);
    const QList<int> separators{4, 6, 10, 15, 19};
    for (int i = 0; i < static_cast<int>(entries.size()); ++i)
        EXPECT_EQ(entries[i].separator, separators.contains(i)) << i;
    EXPECT_EQ(entries[0].action, registry->GetShowAction());
    EXPECT_EQ(entries[1].action, registry->GetHideAction());
    EXPECT_EQ(entries[2].action, registry->GetShowOnlyAction());
    EXPECT_EQ(entries[3].action, registry->GetShowAllAction());
    EXPECT_EQ(entries[5].action, registry->GetDeleteAction());
    // In the menu the levels run Body, Face, Edge; the viewer's own action list holds them in the
    // reverse order.
    EXPECT_EQ(entries[7].text, QStringLiteral("Select Level: Body"));
    EXPECT_EQ(entries[8].text, QStringLiteral("Select Level: Face"));
    EXPECT_EQ(entries[9].text, QStringLiteral("Select Level: Edge"));
    EXPECT_EQ(entries[11].text, QStringLiteral("Clear Selection"));
    EXPECT_EQ(entries[12].text, QStringLiteral("Background Grid"));
    EXPECT_EQ(entries[13].text, QStringLiteral("Center Axis"));
    EXPECT_EQ(entries[14].action, registry->GetResetCameraAction());
    EXPECT_EQ(entries[16].action, registry->GetLaunchDEDOzadadAction());
    EXPECT_EQ(entries[17].action, registry->GetForceRenderAction());
    EXPECT_EQ(entries[18].action, registry->GetDumpModelAction());
    EXPECT_EQ(entries[20].action, registry->GetActorOneShapeAction());
}

TEST_F(ContextMenuTest, BlockedWhenTheMouseMoved)
{
    // A nonzero second point means the mouse moved, and the menu is then not shown.
    viewer.m_SecondPoint[0] = 1;
    RunMenu([](QMenu*) {});
    EXPECT_FALSE(opened);
    // The wait runs past 200 ms so the pending timer fires inside this test and finds no popup.
    QTest::qWait(300); // the timer found no menu
}

TEST_F(ContextMenuTest, GridAndAxisItemsFollowAndSetTheFlags)
{
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    // Closed without a change: nothing changes.
    RunMenu([&](QMenu* menu) {
        // Both items start checked, matching the default flags.
        EXPECT_TRUE(Entry(menu, QStringLiteral("Background Grid"))->isChecked());
        EXPECT_TRUE(Entry(menu, QStringLiteral("Center Axis"))->isChecked());
    });
    ASSERT_TRUE(opened);
    EXPECT_TRUE(viewer.GetCenterAxes()->GetActor()->GetVisibility());

    // Unchecking "Center Axis" hides the axes and unchecks the registry's action.
    RunMenu([&](QMenu* menu) { Entry(menu, QStringLiteral("Center Axis"))->setChecked(false); });
    EXPECT_FALSE(viewer.GetShowAxisinCenter());
    EXPECT_FALSE(viewer.GetCenterAxes()->GetActor()->GetVisibility());
    EXPECT_FALSE(OvraUIActionMgr::GetInstance()->GetShowCenterAxisAction()->isChecked());

    // The next menu starts from the viewer's flags; checking shows them again.
    RunMenu([&](QMenu* menu) {
        // The next menu reads its check state from the viewer's flag, which is now false.
        EXPECT_FALSE(Entry(menu, QStringLiteral("Center Axis"))->isChecked());
        Entry(menu, QStringLiteral("Center Axis"))->setChecked(true);
        Entry(menu, QStringLiteral("Background Grid"))->setChecked(false);
    });
    EXPECT_TRUE(viewer.GetShowAxisinCenter());
    EXPECT_TRUE(viewer.GetCenterAxes()->GetActor()->GetVisibility());
    EXPECT_FALSE(viewer.GetShowBackgroundGrid());
    EXPECT_FALSE(viewer.GetBackgroundGrid()->GetMajorActor()->GetVisibility());
}

TEST_F(ContextMenuTest, SelectionLevelEntriesAndClearSelection)
{
    QList<QAction*> own = viewer.actions();
    // The own actions are Edge, Face, Body, a separator and, at index 4, Clear Selection.
    ASSERT_EQ(own.size(), 5);
    EXPECT_EQ(own[0]->text(), QStringLiteral("Select Level: Edge"));
    EXPECT_TRUE(own[3]->isSeparator());
    QAction* body = own[2];
    QAction* face = own[1];
    // Body is checked by default, matching selection level 3.
    EXPECT_TRUE(body->isChecked());

    // The level numbers are Face 2, Edge 1 and Body 3. The three checks are exclusive, so checking
    // Face unchecks Body.
    face->trigger();
    EXPECT_EQ(viewer.GetSelectionLevel(), 2);
    EXPECT_TRUE(face->isChecked());
    EXPECT_FALSE(body->isChecked());
    own[0]->trigger();
    EXPECT_EQ(viewer.GetSelectionLevel(), 1);
    body->trigger();
    EXPECT_EQ(viewer.GetSelectionLevel(), 3);

    viewer_test::NewDocument();
    // A fresh document before adding, so the box is the only selected shape.
    OvraSelectionMgr::GetInstance()->AddToSelectionList(viewer_test::MakeBox(gp_Pnt(0, 0, 0), 1, 1, 1));
    own[4]->trigger();
    EXPECT_TRUE(OvraSelectionMgr::GetInstance()->GetshapeListNoptr().empty());
    // Clearing an already empty selection is expected to leave it empty and not fail.
    own[4]->trigger(); // an empty selection stays empty
}

} // namespace

} // namespace test_viewer_render_cpp
