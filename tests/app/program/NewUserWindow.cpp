#include "NewUserWindow.h"

#include "ProgramRun.h"

#include "OvraEventPump.h"
#include "StartupSequence.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QWindow>

#include <cstdlib>

namespace program_test {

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

void NewUserWindowTest::SetUp()
{
    PrepareNewUser();
    if (HasFatalFailure())
        return;
    m_window = std::make_unique<OvraAppMain>();
    ShowAsNewUser(*m_window);
}

void NewUserWindowTest::TearDown()
{
    m_window.reset();
}

QImage KeepPicture(OvraAppMain& window, const QString& name)
{
    QScreen* screen = window.screen();
    if (!screen) {
        ADD_FAILURE() << "no screen";
        return QImage();
    }
    const QImage shot = screen->grabWindow(window.winId()).toImage();
    EXPECT_FALSE(shot.isNull());
    const QSize size = screen->size();
    QString file = name;
    if (size != QSize(1280, 1024))
        file += QStringLiteral("-%1x%2").arg(size.width()).arg(size.height());
    const QString artifacts = QStringLiteral(OVRA_ARTIFACTS_DIR);
    EXPECT_TRUE(QDir().mkpath(artifacts));
    EXPECT_TRUE(shot.save(artifacts + QLatin1Char('/') + file + QStringLiteral(".png")));
    return shot;
}

} // namespace program_test
