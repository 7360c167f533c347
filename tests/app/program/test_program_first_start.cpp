// A new user's first start: main's start-up path, in process, on a fresh machine (empty home,
// configuration and working folder), under an X server. The window is grabbed and kept as a
// picture CI shows (artifacts/first-start.png in the build folder, with the screen's size in
// the name on other screens than 1280x1024: the cases run on a 1920x1080 one as well).

#include "NewUserWindow.h"

#include "OvraEventPump.h"
#include "OvraPropertyGrid.h"
#include "OvraVtkNativeWidget.h"
#include "SarnTopGUIManager.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDockWidget>
#include <QHeaderView>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QTextBrowser>
#include <QToolBar>
#include <QTreeView>
#include <QWidgetAction>

#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkRendererCollection.h>

#include <cstdlib>

namespace test_program_first_start_cpp {

using namespace program_test;

namespace {

QColor Mix(const double a[3], const double b[3], double t)
{
    return QColor::fromRgbF(float(a[0] + (b[0] - a[0]) * t), float(a[1] + (b[1] - a[1]) * t),
                            float(a[2] + (b[2] - a[2]) * t));
}

bool Near(const QColor& a, const QColor& b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

// Each case starts as a new user would, with the window shown; a fatal failure on the way
// ends the case before its body.
class ProgramFirstStart : public NewUserWindowTest
{
};

TEST_F(ProgramFirstStart, ANewUserSeesTheMaximisedWindowWithMenusToolbarsDocksViewerAndWelcome)
{
    OvraAppMain& window = *m_window;

    // The CAD area shows its one sub-window maximised.
    auto* area = qobject_cast<QMdiArea*>(window.centralWidget());
    ASSERT_NE(area, nullptr);
    ASSERT_EQ(area->subWindowList().size(), 1);
    EXPECT_TRUE(area->subWindowList().front()->isMaximized());

    // Menus, each with entries.
    QStringList menus;
    for (QAction* action : window.menuBar()->actions()) {
        if (action->menu() && !action->menu()->actions().isEmpty())
            menus << action->text();
    }
    EXPECT_GE(menus.size(), 6) << menus.join(", ").toStdString();
    for (const char* title : {"File", "Geometry", "View", "Edit", "Tools", "Help"})
        EXPECT_TRUE(menus.filter(QLatin1String(title)).size() > 0) << title << ": " << menus.join(", ").toStdString();

    // Toolbars with their entries, whose icons draw something. The measure entries have no
    // icons and the debug toolbar stays empty without its switch.
    const QList<QToolBar*> toolbars = window.findChildren<QToolBar*>();
    EXPECT_GE(toolbars.size(), 10);
    int iconsSeen = 0;
    for (QToolBar* toolbar : toolbars) {
        SCOPED_TRACE(toolbar->objectName().toStdString());
        const QString name = toolbar->objectName();
        if (name == QLatin1String("GeometryDebugToolBar"))
            continue;
        int entries = 0;
        for (QAction* action : toolbar->actions()) {
            if (action->isSeparator() || qobject_cast<QWidgetAction*>(action))
                continue;
            ++entries;
            if (name == QLatin1String("MeasureToolBar") || name == QLatin1String("MeshToolBar"))
                continue;
            const QImage image = action->icon().pixmap(24, 24).toImage();
            bool drawn = false;
            for (int y = 0; y < image.height() && !drawn; ++y)
                for (int x = 0; x < image.width() && !drawn; ++x)
                    drawn = qAlpha(image.pixel(x, y)) > 0;
            EXPECT_TRUE(drawn) << action->text().toStdString();
            iconsSeen += drawn ? 1 : 0;
        }
        EXPECT_GT(entries, 0);
    }
    EXPECT_GE(iconsSeen, 30);

    // The six docks, by the names the saved layout finds them under.
    QStringList docks;
    for (QDockWidget* dock : window.findChildren<QDockWidget*>())
        docks << dock->objectName();
    docks.sort();
    EXPECT_EQ(docks, (QStringList{"dock Property", "dockAiChat", "dockFeatureHistory", "dockMessage",
                                  "dockPythonScript", "dockTopTreeWidget"}));

    // The welcome line in the message panel.
    QString messages;
    if (QDockWidget* dock = window.findChild<QDockWidget*>(QStringLiteral("dockMessage"))) {
        for (QTextBrowser* browser : dock->findChildren<QTextBrowser*>())
            messages += browser->toPlainText();
    }
    EXPECT_TRUE(messages.contains("Welcome to Tirvel. Use Help > Help Document for local guidance."))
        << messages.toStdString();

    // The picture, kept for CI.
    const QImage shot = KeepPicture(window, QStringLiteral("first-start"));
    ASSERT_FALSE(shot.isNull());

    // The viewer's background at the centre of the CAD area: the gradient between the
    // renderer's two colours, halfway up. The centre axes and the grid may cross a few of
    // the sampled points, so most of them must match.
    OvraVtkNativeWidget* viewer = window.findChild<OvraVtkNativeWidget*>();
    ASSERT_NE(viewer, nullptr);
    vtkRenderer* renderer = viewer->renderWindow()->GetRenderers()->GetFirstRenderer();
    ASSERT_NE(renderer, nullptr);
    const QPoint centre = area->mapTo(&window, area->rect().center());
    const QPoint viewerCentre = viewer->mapTo(&window, viewer->rect().center());
    EXPECT_LT((centre - viewerCentre).manhattanLength(), 40);
    const double ratio = shot.width() / double(window.width());
    int matching = 0;
    QStringList seen;
    for (int dy : {-30, 0, 30}) {
        for (int dx : {-30, 0, 30}) {
            const QPoint point = viewerCentre + QPoint(dx, dy);
            const QPoint inViewer = viewer->mapFrom(&window, point);
            // VTK's first background colour is at the bottom, the second at the top.
            const double up = 1.0 - (inViewer.y() + 0.5) / double(viewer->height());
            double bottom[3], top[3];
            renderer->GetBackground(bottom);
            renderer->GetBackground2(top);
            const QColor expected = renderer->GetGradientBackground() ? Mix(bottom, top, up) : Mix(bottom, bottom, 0);
            const QColor actual = shot.pixelColor(int(point.x() * ratio), int(point.y() * ratio));
            seen << QStringLiteral("%1 vs %2").arg(actual.name(), expected.name());
            matching += Near(actual, expected, 12) ? 1 : 0;
        }
    }
    EXPECT_GE(matching, 5) << seen.join(", ").toStdString();
}

TEST_F(ProgramFirstStart, SwitchedToChineseTheWholeWindowIsRetitled)
{
    OvraAppMain& window = *m_window;
    SarnTopGUIManager::GetInstance()->m_Slot_SetLanguageChinese();
    ovra_test::PumpUntil([] { return false; }, 500);

    QStringList menus;
    for (QAction* action : window.menuBar()->actions())
        menus << action->text();
    EXPECT_TRUE(menus.contains(QStringLiteral("\u6587\u4ef6"))) << menus.join(", ").toStdString(); // File
    EXPECT_FALSE(menus.contains(QStringLiteral("File")));
    QDockWidget* messages = window.findChild<QDockWidget*>(QStringLiteral("dockMessage"));
    ASSERT_NE(messages, nullptr);
    EXPECT_NE(messages->windowTitle(), QStringLiteral("Message:"));

    KeepPicture(window, QStringLiteral("first-start-chinese"));
}

TEST_F(ProgramFirstStart, TheViewerHasItsShareOfTheWindowAndThePropertyGridShowsItsValues)
{
    OvraAppMain& window = *m_window;
    const int width = window.width();
    ASSERT_EQ(width, window.screen()->availableGeometry().width());
    const QString where = QStringLiteral("window %1x%2").arg(width).arg(window.height());
    SCOPED_TRACE(where.toStdString());

    // The viewer: a quarter of a 1280 pixel wide window, a third of a 1920 one.
    OvraVtkNativeWidget* viewer = window.findChild<OvraVtkNativeWidget*>();
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(viewer->isVisible());
    const double wanted = width >= 1920 ? 1.0 / 3.0 : 1.0 / 4.0;
    EXPECT_GE(viewer->width(), wanted * width) << viewer->width();
    EXPECT_GT(viewer->height(), window.height() / 3) << viewer->height();

    // In the CAD editor, tree, viewer and tabs keep their 3 : 6 : 3 widths.
    auto* splitter = qobject_cast<QSplitter*>(viewer->parentWidget());
    ASSERT_NE(splitter, nullptr);
    const QList<int> sizes = splitter->sizes();
    ASSERT_EQ(sizes.size(), 3);
    EXPECT_NEAR(sizes[1], 2 * sizes[0], 4) << sizes[0] << " " << sizes[1] << " " << sizes[2];
    EXPECT_NEAR(sizes[1], 2 * sizes[2], 4) << sizes[0] << " " << sizes[1] << " " << sizes[2];

    // The assistant's dock holds at its minimum width of 360: its panel asks no more, and each
    // of its buttons and check boxes is shown whole within it, none over another.
    QDockWidget* chat = window.findChild<QDockWidget*>(QStringLiteral("dockAiChat"));
    ASSERT_NE(chat, nullptr);
    ASSERT_TRUE(chat->isVisible());
    ASSERT_NE(chat->widget(), nullptr);
    EXPECT_GE(chat->width(), 360);
    EXPECT_LE(chat->widget()->minimumSizeHint().width(), 360);
    EXPECT_LE(chat->width(), 400);
    const QList<QAbstractButton*> buttons = chat->widget()->findChildren<QAbstractButton*>();
    EXPECT_GE(buttons.size(), 8);
    QList<QRect> placed;
    for (QAbstractButton* button : buttons) {
        SCOPED_TRACE(button->text().toStdString());
        if (!button->isVisibleTo(chat->widget()))
            continue;
        const QRect rect(button->mapTo(chat->widget(), QPoint(0, 0)), button->size());
        EXPECT_TRUE(chat->widget()->rect().contains(rect));
        EXPECT_GE(button->width(), button->minimumSizeHint().width());
        for (const QRect& other : placed)
            EXPECT_FALSE(rect.intersects(other));
        placed << rect;
    }

    // The property grid shows its value column beside the names.
    QDockWidget* properties = window.findChild<QDockWidget*>(QStringLiteral("dock Property"));
    ASSERT_NE(properties, nullptr);
    ASSERT_TRUE(properties->isVisible());
    auto* grid = qobject_cast<OvraPropertyGrid*>(properties->widget());
    ASSERT_NE(grid, nullptr);
    QTreeView* view = grid->findChild<QTreeView*>();
    ASSERT_NE(view, nullptr);
    const int valueStart = view->header()->sectionViewportPosition(1);
    const int valueShown = view->viewport()->width() - valueStart;
    EXPECT_GE(valueStart, 60);
    EXPECT_GE(valueShown, 80) << "value column from " << valueStart << " in " << view->viewport()->width();
}

} // namespace test_program_first_start_cpp
