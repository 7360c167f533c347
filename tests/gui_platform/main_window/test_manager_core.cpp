// The main window manager without a viewer: refresh counting of the batch and the coalesced
// requests, the window title, the docks around the CAD area, the script dialog, the release of
// what the manager owns when the application ends, and the replacement of a shape.

#include "CommandTestSupport.h"
#include "main_window/ManagerScene.h"

#include "CoreDocument.h"
#include "OvraFeatureTreeMgr.h"
#include "OvraGuiTestApplication.h"
#include "OvraProductVersion.h"
#include "OvraPropertyGrid.h"
#include "OvraShapeEntity.h"
#include "OvraTestSupport.h"
#include "PythonModuleManager.h"
#include "PythonScriptDialog.h"
#include "SarnTopGUIManager.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"
#include "ShapeMapEntityMgr.h"
#include "TirvelAiChatDockWidget.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDockWidget>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace test_manager_core_cpp {

using namespace command_test;
using main_window_test::Drain;
using main_window_test::Gui;

namespace {

// A feature tree whose refreshes are counted: every refresh clears its tree widget once.
class CountedFeatureTree
{
public:
    // The manager is handed this tree and then registered with the shared manager. The destructor
    // unregisters it, so the shared manager never points at a freed feature tree.
    CountedFeatureTree()
    {
        m_manager.SetTreeWidget(&m_tree);
        // The connection belongs to the tree's model, which is destroyed along with m_tree, so the
        // lambda's captured this cannot outlive the object.
        QObject::connect(m_tree.model(), &QAbstractItemModel::modelReset, [this] { ++m_refreshes; });
        Gui()->SetFeatureTreeMgr(&m_manager);
    }
    ~CountedFeatureTree() { Gui()->SetFeatureTreeMgr(nullptr); }
    int Refreshes() const { return m_refreshes; }

private:
    // Declared before the manager, so the tree is built first and destroyed last, outliving the
    // manager that points at it.
    QTreeWidget m_tree;
    OvraFeatureTreeMgr m_manager;
    int m_refreshes = 0;
};

// A main window handed to the manager, with HOME in the case folder (the assistant's panel
// reads its settings there).
std::unique_ptr<QMainWindow> ManagedWindow()
{
    // Ensures an application exists before any widget is built.
    ovra_test::GuiApplication();
    ::setenv("HOME", ovra_test::CaseFolder().c_str(), 1);
    auto window = std::make_unique<QMainWindow>();
    // The caller must hand the manager nullptr before it frees this window.
    Gui()->SetMainWin(window.get());
    return window;
}

QDockWidget* Dock(QMainWindow& window, const char* name)
{
    // Looks the dock up by object name; the result is null when no dock has that name.
    return window.findChild<QDockWidget*>(QString::fromLatin1(name));
}

} // namespace

// The inner end only lowers the depth from 2 to 1 and keeps the dirty mark. The outer end
// refreshes at once, before any events are processed, and the later Drain shows that nothing else
// was queued.
TEST(MainWindowManagerBatch, NestedBatchesRefreshOnceAtTheOutermostEnd)
{
    StartWithDocument();
    CountedFeatureTree tree;
    Gui()->BeginDeferredViewerBatch();
    Gui()->BeginDeferredViewerBatch();
    Gui()->MarkDeferredViewerBatchDirty();
    Gui()->EndDeferredViewerBatch(true);
    EXPECT_EQ(tree.Refreshes(), 0);
    EXPECT_EQ(Gui()->GetDeferredViewerBatchDepth(), 1);
    EXPECT_TRUE(Gui()->IsDeferredViewerBatchRefreshPending());
    Gui()->EndDeferredViewerBatch(true);
    EXPECT_EQ(tree.Refreshes(), 1);
    EXPECT_EQ(Gui()->GetDeferredViewerBatchDepth(), 0);
    EXPECT_FALSE(Gui()->IsDeferredViewerBatchRefreshPending());
    Drain();
    EXPECT_EQ(tree.Refreshes(), 1) << "nothing was left queued";
}

TEST(MainWindowManagerBatch, EndsThatRefreshNothing)
{
    struct Case
    {
        const char* name;
        // Each step is one call, chosen by its first character; anything other than b, m or t ends
        // the batch with false.
        std::vector<const char*> steps; // b begin, m mark, t end(true), f end(false)
    };
    const Case cases[] = {
        {"clean batch", {"b", "t"}},
        {"discarded batch", {"b", "m", "f"}},
        {"end without begin", {"t"}},
        {"mark outside a batch", {"m", "b", "t"}},
    };
    StartWithDocument();
    CountedFeatureTree tree;
    // All cases run in turn against one tree, so a dirty mark or depth left behind by one case
    // would show up in the counts of a later case.
    for (const Case& c : cases) {
        for (const char* step : c.steps) {
            switch (*step) {
            case 'b': Gui()->BeginDeferredViewerBatch(); break;
            case 'm': Gui()->MarkDeferredViewerBatchDirty(); break;
            case 't': Gui()->EndDeferredViewerBatch(true); break;
            // An end with false drops the dirty mark without refreshing.
            default: Gui()->EndDeferredViewerBatch(false); break;
            }
        }
        EXPECT_EQ(tree.Refreshes(), 0) << c.name;
        EXPECT_EQ(Gui()->GetDeferredViewerBatchDepth(), 0) << c.name;
        EXPECT_FALSE(Gui()->IsDeferredViewerBatchActive()) << c.name;
        EXPECT_FALSE(Gui()->IsDeferredViewerBatchRefreshPending()) << c.name << ": dirty cleared";
    }
}

TEST(MainWindowManagerRefresh, TenRequestsGiveOneTreeRefresh)
{
    StartWithDocument();
    CountedFeatureTree tree;
    for (int i = 0; i < 10; ++i)
        Gui()->m_slot_RequestGeometryTreeRefresh();
    // The ten requests have only queued a refresh; it runs once the event loop is drained.
    EXPECT_EQ(tree.Refreshes(), 0);
    Drain();
    EXPECT_EQ(tree.Refreshes(), 1);
    // The flag clears when the refresh runs: the next request queues a new one.
    Gui()->UpdateGeometryTreeAndViewer();
    Gui()->UpdateGeometryTreeAndViewer();
    Drain();
    EXPECT_EQ(tree.Refreshes(), 2);
}

// With no viewer registered, every lookup gives null. The repeated calls check that a lookup
// leaves no entry behind that a later call could return.
TEST(MainWindowManagerCore, ViewerLookupsOnAnEmptyMap)
{
    EXPECT_EQ(Gui()->GetGeometryViewer(), nullptr);
    EXPECT_EQ(Gui()->GetGeometryViewer(), nullptr) << "the lookup enters nothing";
    EXPECT_EQ(Gui()->GetDEDOzadad(), nullptr);
    EXPECT_EQ(Gui()->GetDEDOzadad(), nullptr) << "later calls find the empty entry";
    EXPECT_EQ(Gui()->GetGeometryViewer(), nullptr);
    EXPECT_EQ(Gui()->GetDEDOzadadSubWin(), nullptr);
    EXPECT_EQ(Gui()->GetMessageDock(), nullptr);
    EXPECT_EQ(Gui()->GetProjectTreeWidget(), nullptr);
    EXPECT_EQ(Gui()->GetPythonModuleManager(), nullptr);
}

TEST(MainWindowManagerCore, WindowTitle)
{
    std::unique_ptr<QMainWindow> window = ManagedWindow();
    // The title built for an empty name is the product part that every expected title below starts
    // with.
    const QString product = OvraBuildMainWindowTitle(QString());
    ASSERT_FALSE(product.isEmpty());
    const struct
    {
        QString name;
        QString title;
    } cases[] = {
        {QString(), product + QStringLiteral(" - DEDOzadad:")},
        {QStringLiteral("Bracket"), product + QStringLiteral(" - DEDOzadad: Bracket")},
    };
    for (const auto& c : cases) {
        QString name = c.name;
        Gui()->SetWindTitle(name);
        EXPECT_EQ(window->windowTitle(), c.title) << c.name.toStdString();
    }
    // The window is freed as the test ends, so the manager forgets it first.
    Gui()->SetMainWin(nullptr);
}

TEST(MainWindowManagerDocks, SixDocksInTheirPlaces)
{
    std::unique_ptr<QMainWindow> window = ManagedWindow();
    MessageCapture messages;
    Gui()->CreateDockWindows();

    const struct
    {
        const char* name;
        QString title;
        Qt::DockWidgetArea area;
        Qt::DockWidgetAreas allowed;
    } docks[] = {
        {"dockTopTreeWidget", QStringLiteral("Project Tree"), Qt::LeftDockWidgetArea, Qt::AllDockWidgetAreas},
        {"dockFeatureHistory", QStringLiteral("Feature History"), Qt::LeftDockWidgetArea, Qt::AllDockWidgetAreas},
        {"dock Property", QStringLiteral("Property Window"), Qt::LeftDockWidgetArea, Qt::AllDockWidgetAreas},
        {"dockMessage", QStringLiteral("Message:"), Qt::BottomDockWidgetArea, Qt::BottomDockWidgetArea},
        {"dockPythonScript", QStringLiteral("Python Script"), Qt::BottomDockWidgetArea,
         Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea},
        {"dockAiChat", QStringLiteral("AI Chat"), Qt::RightDockWidgetArea,
         Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea},
    };
    // Exactly six docks, no more.
    EXPECT_EQ(window->findChildren<QDockWidget*>().size(), 6);
    for (const auto& d : docks) {
        QDockWidget* dock = Dock(*window, d.name);
        ASSERT_NE(dock, nullptr) << d.name;
        EXPECT_EQ(dock->parent(), window.get()) << d.name;
        EXPECT_EQ(dock->windowTitle(), d.title) << d.name;
        EXPECT_EQ(window->dockWidgetArea(dock), d.area) << d.name;
        EXPECT_EQ(dock->allowedAreas(), d.allowed) << d.name;
        EXPECT_FALSE(dock->isHidden()) << d.name;
    }
    QDockWidget* project = Dock(*window, "dockTopTreeWidget");
    QDockWidget* features = Dock(*window, "dockFeatureHistory");
    EXPECT_EQ(Gui()->GetProjectTreeWidget(), project);
    EXPECT_EQ(Gui()->GetMessageDock(), Dock(*window, "dockMessage"));
    // The project tree and the feature history share one tabbed place.
    EXPECT_TRUE(window->tabifiedDockWidgets(project).contains(features));
    EXPECT_EQ(Dock(*window, "dockMessage")->features(), QDockWidget::DockWidgetFeatures(15));
    EXPECT_EQ(Dock(*window, "dockPythonScript")->minimumHeight(), 150);
    EXPECT_EQ(Dock(*window, "dockAiChat")->minimumWidth(), 360);
    EXPECT_NE(qobject_cast<TirvelAiChatDockWidget*>(Dock(*window, "dockAiChat")->widget()), nullptr);

    // The feature history dock holds the tree widget that the feature tree manager was given.
    auto* tree = qobject_cast<QTreeWidget*>(features->widget());
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->objectName(), QStringLiteral("featureHistoryTree"));
    EXPECT_EQ(tree->headerItem()->text(0), QStringLiteral("Feature"));
    EXPECT_EQ(tree->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_TRUE(tree->alternatingRowColors());
    ASSERT_NE(Gui()->GetFeatureTreeMgr(), nullptr);
    EXPECT_EQ(Gui()->GetFeatureTreeMgr()->GetTreeWidget(), tree);

    OvraPropertyGrid* grid = Gui()->GetObjectPrpertyWidget();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(Dock(*window, "dock Property")->widget(), grid);
    EXPECT_EQ(grid->frameStyle(), int(QFrame::Box));
    EXPECT_EQ(Dock(*window, "dock Property")->baseSize(), QSize(300, 300));

    const QString welcome = QStringLiteral("Welcome to Tirvel. Use Help > Help Document for local guidance.");
    int welcomes = 0;
    for (const auto& message : messages.Messages())
        welcomes += message.first == 0 && message.second == welcome ? 1 : 0;
    EXPECT_EQ(welcomes, 1);

    // One set of scripting objects for the whole run.
    PythonModuleManager* modules = Gui()->GetPythonModuleManager();
    ASSERT_NE(modules, nullptr);
    EXPECT_EQ(modules->parent(), Gui());
    EXPECT_NE(modules->commandManager(), nullptr);
    // Building the docks a second time keeps the same module manager rather than making another.
    Gui()->CreateDockWindows();
    EXPECT_EQ(Gui()->GetPythonModuleManager(), modules);
    Gui()->SetMainWin(nullptr);
}

TEST(MainWindowManagerDocks, PropertyChangeAsksForBothRefreshes)
{
    std::unique_ptr<QMainWindow> window = ManagedWindow();
    StartWithDocument();
    Gui()->CreateDockWindows();
    OvraPropertyGrid* grid = Gui()->GetObjectPrpertyWidget();
    ASSERT_NE(grid, nullptr);
    EXPECT_FALSE(Gui()->IsViewerRefreshPending());
    Q_EMIT grid->propertyChanged();
    EXPECT_TRUE(Gui()->IsViewerRefreshPending());
    EXPECT_TRUE(Gui()->IsGeometryTreeRefreshPending());
    // Drained so that the pending flag checked next comes from the second signal alone.
    Drain();
    Q_EMIT grid->parametricRebuildCompleted();
    EXPECT_TRUE(Gui()->IsGeometryTreeRefreshPending());
    Gui()->SetMainWin(nullptr);
}

TEST(MainWindowManagerScriptDialog, SecondCallGivesTheSameDialogAgain)
{
    std::unique_ptr<QMainWindow> window = ManagedWindow();
    // Made on first call, parented to the main window, shown and not modal.
    PythonScriptDialog* first = Gui()->EnsurePythonScriptDialog();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->parent(), window.get());
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(first->isModal());
    QPointer<PythonScriptDialog> guard(first);
    // The guard shows whether the dialog still exists after it is rejected and closed.
    first->reject(); // closing only hides it
    EXPECT_FALSE(first->isVisible());
    ASSERT_TRUE(guard);
    EXPECT_EQ(Gui()->EnsurePythonScriptDialog(), first);
    EXPECT_TRUE(first->isVisible());
    first->close();
    Drain();
    // Even after close and a drain, the dialog is still alive, so it was not deleted on close.
    ASSERT_TRUE(guard) << "not deleted on close";

    // Gone with its parent: the next call makes a new one.
    Gui()->SetMainWin(nullptr);
    // Freeing the window frees its child dialog, and the guard drops to null.
    window.reset();
    EXPECT_FALSE(guard);
    PythonScriptDialog* second = Gui()->EnsurePythonScriptDialog();
    ASSERT_NE(second, nullptr);
    // With no main window set, the new dialog has no parent.
    EXPECT_EQ(second->parent(), nullptr);
    EXPECT_TRUE(second->isVisible());
}

TEST(MainWindowManagerTeardown, ApplicationEndFreesWhatTheManagerOwns)
{
    std::unique_ptr<QMainWindow> window = ManagedWindow();
    Gui()->CreateDockWindows();
    QPointer<PythonModuleManager> modules(Gui()->GetPythonModuleManager());
    QPointer<OvraFeatureTreeMgr> features(Gui()->GetFeatureTreeMgr());
    QPointer<PythonScriptDialog> dialog(Gui()->EnsurePythonScriptDialog());
    QPointer<QDockWidget> dock(Dock(*window, "dockMessage"));
    ASSERT_TRUE(modules);
    ASSERT_TRUE(features);
    ASSERT_TRUE(dialog);

    // Quits on the first pass of the loop, so exec() returns after the application's end has been
    // signalled, and the manager frees what it owns before the checks below.
    QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::quit(); });
    QCoreApplication::exec();

    EXPECT_FALSE(modules) << "freed while the application still runs";
    EXPECT_EQ(Gui()->GetPythonModuleManager(), nullptr);
    EXPECT_FALSE(features);
    EXPECT_EQ(Gui()->GetFeatureTreeMgr(), nullptr);
    // What the main window owns stays for it to free, once.
    EXPECT_TRUE(dialog);
    EXPECT_TRUE(dock);
    Gui()->SetMainWin(nullptr);
    // Only the window's own destruction frees the dialog.
    window.reset();
    EXPECT_FALSE(dialog);
}

// Also run under memcheck: nothing may touch the entity that the old shape's removal destroys.
TEST(MainWindowManagerDocHelpers, UpdateShapeToDocLeavesNoDestroyedEntity)
{
    StartWithDocument();
    // A box is filed first; each later step replaces the shape on the same label.
    const TopoDS_Shape oldShape = BRepPrimAPI_MakeBox(2, 2, 2).Shape();
    Gui()->AddShapeToDoc(oldShape);
    const TDF_Label label = ShapeLabelMgr::GetInstance()->GetShapeLabel(oldShape);
    ASSERT_NE(ShapeMapEntityMgr::GetEntity(oldShape), nullptr);
    // Baseline entity count, taken after the box is filed.
    const std::size_t entities = CoreDocument::GetInstance()->GetEntities().size();

    TopoDS_Shape current = oldShape;
    for (double radius : {1.0, 2.0}) {
        const TopoDS_Shape next = BRepPrimAPI_MakeSphere(radius).Shape();
        // After each replacement, the old shape has no entity, the new one has a live entity, and
        // the label answers with the new shape.
        Gui()->UpdateShapeToDocNoUpdateTree(current, next);
        EXPECT_EQ(ShapeMapEntityMgr::GetEntity(current), nullptr);
        OvraShapeEntity* entity = ShapeMapEntityMgr::GetEntity(next);
        ASSERT_NE(entity, nullptr);
        EXPECT_TRUE(entity->GetTopoDSShape().IsSame(next));
        EXPECT_TRUE(ShapeLabelMgr::GetInstance()->GetShapeByLabel(label).IsSame(next));
        // The next round replaces the shape that was just filed, so a sphere of radius 1 gives way
        // to one of radius 2.
        current = next;
    }
    Gui()->UpdateShapeToDoc(current, BRepPrimAPI_MakeBox(3, 3, 3).Shape());
    // Each replacement swaps one entity for one, so the count matches the baseline.
    EXPECT_EQ(CoreDocument::GetInstance()->GetEntities().size(), entities);
    // Every filed entity is alive and answers for a shape on a label.
    for (const auto& entry : CoreDocument::GetInstance()->GetEntities()) {
        auto* entity = dynamic_cast<OvraShapeEntity*>(entry.second.get());
        ASSERT_NE(entity, nullptr);
        EXPECT_FALSE(entity->GetTopoDSShape().IsNull());
    }
    // Removing the label's current shape takes exactly one entity away.
    Gui()->RemoveShapeFromDoc(ShapeLabelMgr::GetInstance()->GetShapeByLabel(label), true);
    EXPECT_EQ(CoreDocument::GetInstance()->GetEntities().size(), entities - 1);
}

} // namespace test_manager_core_cpp
