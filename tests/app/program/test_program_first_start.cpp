// A new user's first start: main's start-up path, in process, on a fresh machine (empty home,
// configuration and working folder), under an X server. The window is grabbed and kept as a
// picture CI shows (artifacts/first-start.png in the build folder).

#include "ProgramRun.h"

#include "OvraAppMain.h"
#include "OvraEventPump.h"
#include "OvraVtkNativeWidget.h"
#include "SarnTopGUIManager.h"
#include "StartupSequence.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QTextBrowser>
#include <QToolBar>
#include <QWidgetAction>
#include <QWindow>

#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkRendererCollection.h>

#include <cstdlib>
#include <memory>

using namespace program_test;

namespace {

// The application as main makes it: the start-up options read from its arguments.
QApplication& FreshApplication()
{
    static int argc = 1;
    static char name[] = "Tirvel";
    static char* argv[] = {name, nullptr};
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}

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

// Main's start-up path on an empty home, configuration and working folder, up to the
// application with its language and icon.
void PrepareNewUser()
{
    for (const QString& folder : {HomeFolder(), ConfigFolder(), WorkFolder()}) {
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QDir(folder).isEmpty());
    }
    ::setenv("HOME", qPrintable(HomeFolder()), 1);
    ::setenv("XDG_CONFIG_HOME", qPrintable(ConfigFolder()), 1);
    ASSERT_TRUE(QDir::setCurrent(WorkFolder()));

    PrepareProcessEnvironment();
    QApplication& application = FreshApplication();
    const StartupScriptOptions scriptOptions = ParseStartupScriptOptions();
    const StartupAgentActionOptions agentOptions = ParseStartupAgentActionOptions();
    ConfigureApplication(application, scriptOptions, agentOptions);
    InitializeInterfaceLanguage(application);
    SetApplicationIcon(application);
}

// The rest of it: the window built, shown, and its layout settled.
void ShowAsNewUser(OvraAppMain& window)
{
    const bool restored = BuildMainWindow(window);
    EXPECT_FALSE(restored); // nothing saved yet
    ShowMainWindow(window, restored);
    ASSERT_TRUE(ovra_test::PumpUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); },
                                     30000));
    EXPECT_TRUE(window.isMaximized());
    // The X server of the tests runs no window manager, which is what would give a maximised
    // window the whole screen: the test does it in its place.
    window.setGeometry(window.screen()->availableGeometry());
    // Let the layout settle and the viewer draw; the form's own toolbar, scheduled for
    // deletion, goes as main's event loop would let it go.
    ovra_test::PumpUntil([] { return false; }, 1500);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// Each case starts as a new user would, with the window shown; a fatal failure on the way
// ends the case before its body.
class ProgramFirstStart : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PrepareNewUser();
        if (HasFatalFailure())
            return;
        m_window = std::make_unique<OvraAppMain>();
        ShowAsNewUser(*m_window);
    }
    void TearDown() override { m_window.reset(); }

    std::unique_ptr<OvraAppMain> m_window;
};

// The window as the screen shows it, kept under the name in the artifacts folder CI collects.
QImage KeepPicture(OvraAppMain& window, const char* name)
{
    QScreen* screen = window.screen();
    if (!screen) {
        ADD_FAILURE() << "no screen";
        return QImage();
    }
    const QImage shot = screen->grabWindow(window.winId()).toImage();
    EXPECT_FALSE(shot.isNull());
    const QString artifacts = QStringLiteral(OVRA_ARTIFACTS_DIR);
    EXPECT_TRUE(QDir().mkpath(artifacts));
    EXPECT_TRUE(shot.save(artifacts + QLatin1Char('/') + QLatin1String(name)));
    return shot;
}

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
    const QImage shot = KeepPicture(window, "first-start.png");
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

    KeepPicture(window, "first-start-chinese.png");
}
