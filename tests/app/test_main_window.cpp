// The main window's own share: its saved layout under "UiLayout", the reset to the layout
// built at start-up, and the question asked on close (skipped for sessions and exit options).

#include "OvraAppMain.h"

#include "CoreDocument.h"
#include "ProjectState.h"
#include "StartupSequence.h"

#include "OvraEventPump.h"
#include "OvraGuiTestApplication.h"
#include "OvraModalAnswer.h"
#include "OvraProductVersion.h"
#include "OvraTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QMenuBar>
#include <QStatusBar>
#include <QMessageBox>
#include <QSettings>
#include <QToolBar>

#include <memory>

namespace test_main_window_cpp {

namespace {

// The application as the program sets it up: its own name, no organisation.
void StartApplication(bool suppressPrompt = false)
{
    ovra_test::GuiApplication();
    // QSettings built without arguments resolves its store from these names. An empty organisation
    // and "Tirvel" make StoredValue and HasStoredLayout read the store that the tests expect the
    // window to fill.
    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setApplicationName(QStringLiteral("Tirvel"));
    // The property is set on every call, so a test that passes nothing gets the close question
    // back even after one that suppressed it.
    qApp->setProperty("Tirvel.SuppressSavePromptOnClose", suppressPrompt);
}

// A window with two docks and a toolbar on the left and top, as the manager would build them.
std::unique_ptr<OvraAppMain> MakeWindow()
{
    auto window = std::make_unique<OvraAppMain>();
    auto* tree = new QDockWidget(QStringLiteral("Tree"), window.get());
    // Qt's saveState and restoreState match docks and toolbars by object name. Renaming one would
    // lose its place in a saved layout.
    tree->setObjectName(QStringLiteral("dockProjectTree"));
    window->addDockWidget(Qt::LeftDockWidgetArea, tree);
    auto* messages = new QDockWidget(QStringLiteral("Messages"), window.get());
    messages->setObjectName(QStringLiteral("dockMessage"));
    window->addDockWidget(Qt::BottomDockWidgetArea, messages);
    auto* toolbar = new QToolBar(QStringLiteral("File"), window.get());
    toolbar->setObjectName(QStringLiteral("fileToolBar"));
    window->addToolBar(Qt::TopToolBarArea, toolbar);
    return window;
}

QDockWidget* Dock(OvraAppMain& window, const char* name)
{
    // This returns null when no dock of that name is a child of the window.
    return window.findChild<QDockWidget*>(QString::fromLatin1(name));
}

// The docks under the names the manager gives them: the tabbed trees and the property grid on
// the left, the assistant on the right at its minimum width of 360.
std::unique_ptr<OvraAppMain> MakeProgramDocksWindow()
{
    auto window = std::make_unique<OvraAppMain>();
    QList<QDockWidget*> left;
    for (const char* name : {"dockTopTreeWidget", "dockFeatureHistory", "dock Property"}) {
        auto* dock = new QDockWidget(QString::fromLatin1(name), window.get());
        dock->setObjectName(QString::fromLatin1(name));
        dock->setWidget(new QWidget());
        window->addDockWidget(Qt::LeftDockWidgetArea, dock);
        left << dock;
    }
    // The two trees share one tab group, while the property grid stays a separate dock in the left
    // area.
    window->tabifyDockWidget(left[0], left[1]);
    auto* assistant = new QDockWidget(QStringLiteral("AI Chat"), window.get());
    assistant->setObjectName(QStringLiteral("dockAiChat"));
    // The right-hand docks of the first-start layout are expected to take this width, as the 360 ±
    // 2 checks below show.
    assistant->setMinimumWidth(360);
    assistant->setWidget(new QWidget());
    window->addDockWidget(Qt::RightDockWidgetArea, assistant);
    return window;
}

// Resized, with the layout settled.
void ResizeAndSettle(OvraAppMain& window, int width, int height)
{
    window.resize(width, height);
    // This waits up to 5000 ms for the new width. It then pumps 100 ms more with a condition that
    // never holds, so queued layout events settle before any width is read.
    ovra_test::PumpUntil([&] { return window.width() == width; }, 5000);
    ovra_test::PumpUntil([] { return false; }, 100);
}

int DockWidth(OvraAppMain& window, const char* name)
{
    QDockWidget* dock = Dock(window, name);
    // A missing dock gives -1, so a width check against 360 fails instead of dereferencing null.
    return dock ? dock->width() : -1;
}

QByteArray StoredValue(const char* key)
{
    QSettings settings;
    // Keys live in the "UiLayout" group. An absent key yields an empty array, which the tests
    // treat as not stored.
    return settings.value(QStringLiteral("UiLayout/") + QLatin1String(key)).toByteArray();
}

bool HasStoredLayout()
{
    QSettings settings;
    // Either key counts, so a test that expects nothing saved fails if even one of them is
    // written.
    return settings.contains(QStringLiteral("UiLayout/MainWindowGeometry")) ||
           settings.contains(QStringLiteral("UiLayout/MainWindowState"));
}

} // namespace

TEST(MainWindowForm, TitleIconAndFormParts)
{
    StartApplication();
    OvraAppMain window;
    EXPECT_EQ(window.objectName(), QStringLiteral("OvraAppMainClass"));
    EXPECT_EQ(window.windowTitle(), OvraBuildMainWindowTitle(QString()));
    // 995 × 642 is the form's initial size before any layout is restored.
    EXPECT_EQ(window.size(), QSize(995, 642));
    EXPECT_NE(window.findChild<QWidget*>(QStringLiteral("centralWidget")), nullptr);
    EXPECT_EQ(window.menuBar()->objectName(), QStringLiteral("menuBar"));
    EXPECT_EQ(window.statusBar()->objectName(), QStringLiteral("statusBar"));
    // The form's own toolbar is gone once the deferred deletion ran.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window.findChild<QToolBar*>(QStringLiteral("mainToolBar")), nullptr);
    // A non-zero id means QVector3D is known to Qt's meta-type system by name at this point.
    EXPECT_NE(QMetaType::fromName("QVector3D").id(), 0);
}

TEST(MainWindowLayout, FirstStartRestoresNothing)
{
    StartApplication();
    auto window = MakeWindow();
    window->captureDefaultState();
    // False here means nothing was stored, and HasStoredLayout shows the failed restore wrote
    // nothing either.
    EXPECT_FALSE(window->restoreLayout());
    EXPECT_FALSE(HasStoredLayout());
}

TEST(MainWindowLayout, SavedLayoutComesBack)
{
    StartApplication();
    {
        auto window = MakeWindow();
        window->show();
        // Moving the tree to the right makes the saved state differ from the built one, so the
        // later restore can be told apart.
        window->addDockWidget(Qt::RightDockWidgetArea, Dock(*window, "dockProjectTree"));
        window->saveLayout();
    }
    EXPECT_FALSE(StoredValue("MainWindowGeometry").isEmpty());
    EXPECT_FALSE(StoredValue("MainWindowState").isEmpty());

    auto window = MakeWindow();
    window->captureDefaultState();
    EXPECT_TRUE(window->restoreLayout());
    // The tree comes back on the right where it was saved, not on the left where MakeWindow puts
    // it.
    EXPECT_EQ(window->dockWidgetArea(Dock(*window, "dockProjectTree")), Qt::RightDockWidgetArea);
}

TEST(MainWindowLayout, StateOfAnotherVersionIsIgnored)
{
    StartApplication();
    {
        auto window = MakeWindow();
        window->addDockWidget(Qt::RightDockWidgetArea, Dock(*window, "dockProjectTree"));
        QSettings settings;
        // The state is saved under version 7, while the window's own state uses version 1 (compare
        // saveState(1) below). restoreLayout rejects it and the tree stays on the left.
        settings.setValue(QStringLiteral("UiLayout/MainWindowState"), window->saveState(7));
    }
    auto window = MakeWindow();
    EXPECT_FALSE(window->restoreLayout());
    EXPECT_EQ(window->dockWidgetArea(Dock(*window, "dockProjectTree")), Qt::LeftDockWidgetArea);
}

TEST(MainWindowLayout, ResetReturnsToTheBuiltLayoutAndSavesIt)
{
    StartApplication();
    auto window = MakeWindow();
    window->show();
    window->captureDefaultState();
    // Version 1 matches what the window stores, so the state saved by the reset can be compared
    // with this byte for byte.
    const QByteArray built = window->saveState(1);
    window->addDockWidget(Qt::RightDockWidgetArea, Dock(*window, "dockProjectTree"));
    window->addDockWidget(Qt::TopDockWidgetArea, Dock(*window, "dockMessage"));

    // The menu entry reaches the slot by name, queued.
    ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), "ResetUiLayoutToDefault", Qt::QueuedConnection));
    EXPECT_TRUE(ovra_test::PumpUntil([&] { return HasStoredLayout(); }, 10000));
    EXPECT_EQ(window->dockWidgetArea(Dock(*window, "dockProjectTree")), Qt::LeftDockWidgetArea);
    EXPECT_EQ(window->dockWidgetArea(Dock(*window, "dockMessage")), Qt::BottomDockWidgetArea);
    EXPECT_EQ(StoredValue("MainWindowState"), built);
}

TEST(MainWindowLayout, ResetWithoutADefaultKeepsTheCurrentLayout)
{
    StartApplication();
    auto window = MakeWindow();
    window->addDockWidget(Qt::RightDockWidgetArea, Dock(*window, "dockProjectTree"));
    // No captureDefaultState was called, so there is nothing to return to. The docks stay where
    // they are, yet the current state is still saved.
    window->ResetUiLayoutToDefault();
    EXPECT_EQ(window->dockWidgetArea(Dock(*window, "dockProjectTree")), Qt::RightDockWidgetArea);
    EXPECT_EQ(StoredValue("MainWindowState"), window->saveState(1));
}

TEST(MainWindowLayout, AFirstStartPutsTheDocksInOneColumnOnTheRightAtTheAssistantsWidth)
{
    StartApplication();
    auto window = MakeProgramDocksWindow();
    window->resize(1280, 1000);
    // This is applied after the size is set and before show, so the docks are arranged for a 1280
    // × 1000 window.
    window->applyFirstStartLayout();
    window->show();
    ResizeAndSettle(*window, 1280, 1000);
    for (const char* name : {"dockTopTreeWidget", "dockFeatureHistory", "dock Property", "dockAiChat"})
        EXPECT_EQ(window->dockWidgetArea(Dock(*window, name)), Qt::RightDockWidgetArea) << name;
    // The assistant in front of the trees, the property grid below, both shown.
    const QList<QDockWidget*> tabs = window->tabifiedDockWidgets(Dock(*window, "dockAiChat"));
    EXPECT_TRUE(tabs.contains(Dock(*window, "dockTopTreeWidget")));
    EXPECT_TRUE(tabs.contains(Dock(*window, "dockFeatureHistory")));
    EXPECT_FALSE(tabs.contains(Dock(*window, "dock Property")));
    EXPECT_FALSE(Dock(*window, "dockAiChat")->visibleRegion().isEmpty());
    EXPECT_FALSE(Dock(*window, "dock Property")->visibleRegion().isEmpty());
    EXPECT_NEAR(DockWidth(*window, "dockAiChat"), 360, 2);
    EXPECT_NEAR(DockWidth(*window, "dock Property"), 360, 2);

    // A reset returns to it.
    window->captureDefaultState();
    window->addDockWidget(Qt::LeftDockWidgetArea, Dock(*window, "dock Property"));
    window->ResetUiLayoutToDefault();
    EXPECT_EQ(window->dockWidgetArea(Dock(*window, "dock Property")), Qt::RightDockWidgetArea);
}

TEST(MainWindowLayout, ASavedLayoutOfArrangedDocksWinsOverTheFirstStartLayout)
{
    StartApplication();
    {
        // The user kept the trees and the property grid on the left.
        auto window = MakeProgramDocksWindow();
        window->show();
        ResizeAndSettle(*window, 1280, 1000);
        window->saveLayout();
    }
    auto window = MakeProgramDocksWindow();
    window->captureDefaultState();
    const bool restored = window->restoreLayout();
    ASSERT_TRUE(restored);
    // restored is true, and the checks below expect the saved left-hand arrangement rather than
    // the first-start one.
    ShowMainWindow(*window, restored);
    ResizeAndSettle(*window, 1280, 1000);
    EXPECT_EQ(window->dockWidgetArea(Dock(*window, "dock Property")), Qt::LeftDockWidgetArea);
    EXPECT_EQ(window->dockWidgetArea(Dock(*window, "dockTopTreeWidget")), Qt::LeftDockWidgetArea);
    // An empty list shows the assistant was not stacked with the trees as the first-start layout
    // would do.
    EXPECT_TRUE(window->tabifiedDockWidgets(Dock(*window, "dockAiChat")).isEmpty());
}

TEST(MainWindowClose, SuppressedPromptClosesAndSavesTheLayout)
{
    StartApplication(true);
    auto window = MakeWindow();
    window->show();
    ovra_test::ModalAnswer answer(ovra_test::RejectDialog(), 500);
    EXPECT_TRUE(window->close());
    // No modal appeared, yet the close went through and the layout was saved.
    EXPECT_FALSE(answer.answered());
    EXPECT_TRUE(HasStoredLayout());
}

TEST(MainWindowClose, NoClosesAndSavesTheLayout)
{
    StartApplication();
    auto window = MakeWindow();
    window->show();
    ovra_test::ModalAnswer answer(ovra_test::ClickMessageBoxButton(QMessageBox::No));
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(answer.answered());
    EXPECT_EQ(answer.title(), QStringLiteral("Save Project"));
    EXPECT_EQ(answer.text(), QStringLiteral("Save current project?"));
    // Answering No closes the window without touching the project, but both layout keys are still
    // written.
    EXPECT_FALSE(StoredValue("MainWindowGeometry").isEmpty());
    EXPECT_FALSE(StoredValue("MainWindowState").isEmpty());
}

TEST(MainWindowClose, CancelOrADismissedBoxKeepsTheWindowAndTheSettings)
{
    StartApplication();
    auto window = MakeWindow();
    window->show();
    {
        ovra_test::ModalAnswer answer(ovra_test::ClickMessageBoxButton(QMessageBox::Cancel));
        // Cancel leaves the close refused and the window shown.
        EXPECT_FALSE(window->close());
        EXPECT_TRUE(answer.answered());
    }
    {
        ovra_test::ModalAnswer answer(ovra_test::RejectDialog());
        // A box that is rejected rather than answered is treated like Cancel.
        EXPECT_FALSE(window->close());
        EXPECT_TRUE(answer.answered());
    }
    EXPECT_TRUE(window->isVisible());
    // Neither refused close stored the layout. Only a close that goes through saves it.
    EXPECT_FALSE(HasStoredLayout());
}

namespace {

QString CasePath(const char* name)
{
    // This builds a path inside the test's case folder from a UTF-8 name.
    return QString::fromStdString(ovra_test::CaseFolder()) + QLatin1Char('/') + QString::fromUtf8(name);
}

// The program's first document, and the project file it is bound to (none when empty).
void PrepareProject(const QString& projectPath)
{
    // The call is made only so the document exists before the window is built. Its result is
    // dropped.
    CoreDocument::GetInstance();
    // An empty path leaves the project unbound, so a Yes in the close box makes the save ask for a
    // file name.
    ProjectState::SetCurrentProjectPath(projectPath);
}

} // namespace

TEST(MainWindowClose, YesSavesTheProjectAndCloses)
{
    StartApplication();
    const QString project = CasePath("project.xml");
    PrepareProject(project);
    auto window = MakeWindow();
    window->show();
    ovra_test::ModalAnswer answer(ovra_test::ClickMessageBoxButton(QMessageBox::Yes));
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(answer.answered());
    // After Yes, the project is written at the bound path.
    EXPECT_TRUE(QFileInfo(project).isFile());
    EXPECT_TRUE(HasStoredLayout());
}

TEST(MainWindowClose, YesWithACancelledSaveKeepsTheWindowOpen)
{
    StartApplication();
    PrepareProject(QString());
    auto window = MakeWindow();
    window->show();
    // Yes in the box, then the save asks for a file and is cancelled.
    std::shared_ptr<ovra_test::ModalAnswer> fileDialog;
    // The second answer, which rejects the save's file dialog, must be waiting before Yes is
    // clicked. The file dialog opens from within that click.
    ovra_test::ModalAnswer answer([&fileDialog](QWidget* modal) {
        fileDialog = std::make_shared<ovra_test::ModalAnswer>(ovra_test::RejectDialog());
        ovra_test::ClickMessageBoxButton(QMessageBox::Yes)(modal);
    });
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(answer.answered());
    ASSERT_TRUE(fileDialog);
    EXPECT_TRUE(fileDialog->answered());
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(HasStoredLayout());
    // No .xml file appears in the case folder, so the cancelled save wrote no project.
    EXPECT_TRUE(QDir(QString::fromStdString(ovra_test::CaseFolder())).entryList({"*.xml"}).isEmpty());
}

TEST(MainWindowClose, YesWithAFailedSaveKeepsTheWindowOpen)
{
    StartApplication();
    // The folder does not exist, so the save fails and the close is refused.
    PrepareProject(CasePath("no/such/folder/project.xml"));
    auto window = MakeWindow();
    window->show();
    ovra_test::ModalAnswer answer(ovra_test::ClickMessageBoxButton(QMessageBox::Yes));
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(answer.answered());
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(HasStoredLayout());
}

} // namespace test_main_window_cpp
