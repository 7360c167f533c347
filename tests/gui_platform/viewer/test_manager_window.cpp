// The main window manager building a whole window on a real viewer: the start-up order and its
// parts, VTK's diagnostics file, the wiring of actions, viewer and feature tree (also after the
// CAD area was rebuilt for an opened project), the batch on a viewer and the extra viewers'
// release when the application ends.
#include "CommandTestSupport.h"
#include "main_window/ManagerScene.h"

#include "BoxShapeParaCreator.h"
#include "CoreDocument.h"
#include "FeatureHistoryManager.h"
#include "LanguageManager.h"
#include "OvraCADEditorWidget.h"
#include "OvraFeatureTreeMgr.h"
#include "OvraPropertyGrid.h"
#include "OvraSelectionMgr.h"
#include "OvraTestSupport.h"
#include "OvraUIActionMgr.h"
#include "SarnBasicViewer.h"
#include "SarnTopGUIManager.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>

#include <TCollection_AsciiString.hxx>
#include <TDF_Tool.hxx>

#include <vtkOutputWindow.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace test_manager_window_cpp {

using namespace command_test;
using main_window_test::Drain;
using main_window_test::Gui;

namespace {

// The whole start-up on a main window, with HOME in the case folder.
std::unique_ptr<QMainWindow> StartedWindow()
{
    // Common start-up for every test here: a fresh document, HOME pointed at the case folder, then
    // the main window registered before InitializeAllModules builds the central area, status bar
    // and docks onto it. The caller owns the window, and each test clears the manager's main
    // window before the unique_ptr destroys it.
    StartWithDocument();
    ::setenv("HOME", ovra_test::CaseFolder().c_str(), 1);
    auto window = std::make_unique<QMainWindow>();
    Gui()->SetMainWin(window.get());
    Gui()->InitializeAllModules();
    return window;
}

// Creates and names a unit box in one document command, so the creation and the name are committed
// together. x moves the box along X; the tests below place "A" at 0 and "B" at 3.
TDF_Label Cube(const char* name, double x)
{
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    doc->NewCommand();
    BoxShapeParaCreator creator;
    const TDF_Label label = creator.CreateBox(gp_Pnt(x, 0, 0), gp_Dir(0, 0, 1), 1, 1, 1);
    const TopoDS_Shape shape = ShapeLabelMgr::GetInstance()->GetShapeByLabel(label);
    ShapeLabelMgr::GetInstance()->SetShapeName(&shape, name);
    doc->CommitCommand();
    return label;
}

// Counts the messages whose text equals the given text exactly, unlike the substring match used in
// the draw-slot tests.
int Count(const MessageCapture& messages, const QString& text)
{
    int count = 0;
    for (const auto& message : messages.Messages())
        count += message.second == text ? 1 : 0;
    return count;
}

// Returns the selection manager's shape list by value, so each call reflects the current
// selection.
std::vector<TopoDS_Shape> Selection()
{
    return OvraSelectionMgr::GetInstance()->GetshapeListNoptr();
}

} // namespace

TEST(MainWindowManagerStartup, InitializeAllModulesBuildsTheWindow)
{
    std::unique_ptr<QMainWindow> window = StartedWindow();

    auto* area = qobject_cast<QMdiArea*>(window->centralWidget());
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->frameStyle(), 48);
    // The CAD sub-window must be the area's only sub-window, and the editor widget must be its
    // content.
    QMdiSubWindow* cad = Gui()->GetDEDOzadadSubWin();
    ASSERT_NE(cad, nullptr);
    EXPECT_EQ(area->subWindowList(), QList<QMdiSubWindow*>{cad});
    EXPECT_EQ(cad->windowTitle(), QStringLiteral("CAD Editor"));
    EXPECT_TRUE(cad->isMaximized());
    OvraCADEditorWidget* editor = Gui()->GetCADEditorWidget();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(cad->widget(), editor);
    EXPECT_EQ(Gui()->GetGeometryViewer(), editor->m_pViewer);
    // Both viewer getters must return the editor's own viewer, not a separate one.
    EXPECT_EQ(Gui()->GetDEDOzadad(), editor->m_pViewer);

    EXPECT_EQ(window->statusBar()->objectName(), QStringLiteral("statusBar"));
    const QList<QLabel*> labels = window->statusBar()->findChildren<QLabel*>();
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_EQ(labels.front()->text(), QStringLiteral("Selection Status: "));

    // Counted across the whole window, so any extra dock created by start-up fails this check.
    EXPECT_EQ(window->findChildren<QDockWidget*>().size(), 6);
    EXPECT_EQ(Gui()->getDoc(), CoreDocument::GetInstance()) << "the first document";

    // VTK's warnings land in the working folder, not in a window.
    vtkOutputWindow::GetInstance()->DisplayWarningText("probe from the manager's start-up test");
    // The probe text is searched in the file written to the case folder, which is also where HOME
    // points.
    const std::string text = ovra_test::ReadFile(ovra_test::CaseFolder() + "/vtk_errors.txt");
    EXPECT_NE(text.find("probe from the manager's start-up test"), std::string::npos) << text;
    Gui()->SetMainWin(nullptr);
}

// With OVRA_DUMP_MESSAGE set before start-up, each slot leaves its own name as a message, so
// counting a name counts the slot's calls. One emit must give 1, proving one connection. After the
// CAD area is rebuilt, a second emit must give 2 rather than 3, so the rebuild does not connect
// the action again.
TEST(MainWindowManagerWiring, ActionReachesItsSlotOnceAlsoAfterTheRebuild)
{
    ::setenv("OVRA_DUMP_MESSAGE", "1", 1);
    std::unique_ptr<QMainWindow> window = StartedWindow();
    MessageCapture messages;
    OvraUIActionMgr* actions = OvraUIActionMgr::GetInstance();
    const QString undo = QStringLiteral("SarnTopGUIManager::m_Slot_Undo()");
    Q_EMIT actions->signal_Undo();
    EXPECT_EQ(Count(messages, undo), 1);

    // QPointer becomes null once the viewer is destroyed, which the next check relies on.
    QPointer<SarnBasicViewer> oldViewer(Gui()->GetGeometryViewer());
    Gui()->RefreshDEDOzadadAfterOpenProject();
    EXPECT_FALSE(oldViewer);
    Q_EMIT actions->signal_Undo();
    EXPECT_EQ(Count(messages, undo), 2);

    // The new viewer's rows are made anew, once.
    SarnBasicViewer* viewer = Gui()->GetGeometryViewer();
    ASSERT_NE(viewer, nullptr);
    // The new viewer's status signal must reach the window's status bar, so the rebuild wired the
    // new viewer too.
    Q_EMIT viewer->m_signal_StatusBar(QStringLiteral("picked a face"));
    EXPECT_EQ(window->statusBar()->currentMessage(), QStringLiteral("picked a face"));

    // Separating actors only leaves its trace.
    Q_EMIT actions->signal_SeparateActors();
    EXPECT_EQ(Count(messages, QStringLiteral("SarnTopGUIManager::m_Slot_OnSeparateActors()")), 1);

    // A language switch retitles the menus, once.
    const QString retitle = QStringLiteral("SarnTopGUIManager::m_Slot_RetranslateMenuTitles()");
    // Earlier steps may already have retitled the menus, so only the change from here on is
    // measured.
    const int before = Count(messages, retitle);
    LanguageManager::Instance().SetLanguage(LanguageManager::English, false); // the current one: nothing
    EXPECT_EQ(Count(messages, retitle), before);
    LanguageManager::Instance().SetLanguage(LanguageManager::Chinese, false);
    EXPECT_EQ(Count(messages, retitle), before + 1);
    // Restores English so later tests in the process start from it.
    LanguageManager::Instance().SetLanguage(LanguageManager::English, false);
    ::unsetenv("OVRA_DUMP_MESSAGE");
    Gui()->SetMainWin(nullptr);
}

// Four emits of signalUpdateViewer must only mark the viewer and geometry-tree refreshes as
// pending. One pass of the event loop then carries them out as a single feature-tree model reset.
// The first Drain runs start-up's own pending work before counting begins, so only these four
// emits are measured.
TEST(MainWindowManagerWiring, UpdateViewerSignalsCoalesceIntoOneTreeRefresh)
{
    std::unique_ptr<QMainWindow> window = StartedWindow();
    Drain();
    ASSERT_NE(Gui()->GetFeatureTreeMgr(), nullptr);
    int refreshes = 0;
    // A model reset of the feature tree is taken as one tree refresh.
    QObject::connect(Gui()->GetFeatureTreeMgr()->GetTreeWidget()->model(), &QAbstractItemModel::modelReset,
                     [&refreshes] { ++refreshes; });
    for (int i = 0; i < 4; ++i)
        Q_EMIT OvraUIActionMgr::GetInstance()->signalUpdateViewer();
    EXPECT_TRUE(Gui()->IsViewerRefreshPending());
    EXPECT_TRUE(Gui()->IsGeometryTreeRefreshPending());
    Drain();
    EXPECT_FALSE(Gui()->IsViewerRefreshPending());
    EXPECT_EQ(refreshes, 1);
    Gui()->SetMainWin(nullptr);
}

// Activating A's feature by id must replace the selection, which holds only B, with A and show A's
// properties. An unknown id changes nothing. Activating B as an input shape by its label entry
// shows B's properties and leaves the selection on A; an entry that matches nothing keeps B in the
// grid.
TEST(MainWindowManagerWiring, FeatureTreeActivations)
{
    std::unique_ptr<QMainWindow> window = StartedWindow();
    const TDF_Label a = Cube("A", 0);
    const TDF_Label b = Cube("B", 3);
    const TopoDS_Shape shapeA = ShapeLabelMgr::GetInstance()->GetShapeByLabel(a);
    const TopoDS_Shape shapeB = ShapeLabelMgr::GetInstance()->GetShapeByLabel(b);
    // Both labels are added to the document so the feature history has an item for A to look up.
    Gui()->AddShapeToDoc(a);
    Gui()->AddShapeToDoc(b);
    const FeatureHistoryItem* featureA = FeatureHistoryManager::GetInstance().GetFeatureByLabel(a);
    ASSERT_NE(featureA, nullptr);
    OvraFeatureTreeMgr* features = Gui()->GetFeatureTreeMgr();
    OvraPropertyGrid* grid = Gui()->GetObjectPrpertyWidget();
    ASSERT_NE(features, nullptr);
    ASSERT_NE(grid, nullptr);

    OvraSelectionMgr::GetInstance()->ClearSelList();
    OvraSelectionMgr::GetInstance()->AddToSelectionList(shapeB);
    Q_EMIT features->signal_FeatureActivated(featureA->id);
    ASSERT_EQ(Selection().size(), 1u);
    EXPECT_TRUE(Selection()[0].IsSame(shapeA));
    EXPECT_EQ(grid->getPropertyValue(QStringLiteral("Name")).toString(), QStringLiteral("A"));

    // Unknown feature: nothing changes.
    Q_EMIT features->signal_FeatureActivated(987654);
    ASSERT_EQ(Selection().size(), 1u);
    EXPECT_TRUE(Selection()[0].IsSame(shapeA));

    // An input shape: its properties, the selection untouched.
    TCollection_AsciiString entry;
    // TDF_Tool::Entry writes the label's path of tags as colon-separated text, the form the
    // input-shape signal carries.
    TDF_Tool::Entry(b, entry);
    Q_EMIT features->signal_InputShapeActivated(QString::fromLatin1(entry.ToCString()));
    EXPECT_EQ(grid->getPropertyValue(QStringLiteral("Name")).toString(), QStringLiteral("B"));
    ASSERT_EQ(Selection().size(), 1u);
    EXPECT_TRUE(Selection()[0].IsSame(shapeA));
    Q_EMIT features->signal_InputShapeActivated(QStringLiteral("0:9:9:9"));
    EXPECT_EQ(grid->getPropertyValue(QStringLiteral("Name")).toString(), QStringLiteral("B"));
    Gui()->SetMainWin(nullptr);
}

// Nested batches: Begin is called twice and the batch is marked dirty once. The first End must
// neither add the new cube's actor nor refresh the tree. Only the second, outermost End adds the
// actor and gives exactly one tree refresh.
TEST(MainWindowManagerBatch, ViewerFollowsOnlyAtTheOutermostEnd)
{
    std::unique_ptr<QMainWindow> window = StartedWindow();
    SarnBasicViewer* viewer = Gui()->GetGeometryViewer();
    ASSERT_NE(viewer, nullptr);
    Drain();
    int treeRefreshes = 0;
    QObject::connect(Gui()->GetFeatureTreeMgr()->GetTreeWidget()->model(), &QAbstractItemModel::modelReset,
                     [&treeRefreshes] { ++treeRefreshes; });
    // The cube is created after the Drain and the connect, so neither the count nor the viewer has
    // seen it before the batch starts.
    const TopoDS_Shape shape = ShapeLabelMgr::GetInstance()->GetShapeByLabel(Cube("C", 0));
    Gui()->BeginDeferredViewerBatch();
    Gui()->BeginDeferredViewerBatch();
    Gui()->MarkDeferredViewerBatchDirty();
    Gui()->EndDeferredViewerBatch(true);
    EXPECT_EQ(viewer->GetTopoDSShapeToActorMap().count(shape.TShape()), 0u);
    EXPECT_EQ(treeRefreshes, 0);
    Gui()->EndDeferredViewerBatch(true);
    EXPECT_EQ(viewer->GetTopoDSShapeToActorMap().count(shape.TShape()), 1u);
    EXPECT_EQ(treeRefreshes, 1);
    Gui()->SetMainWin(nullptr);
}

// Rebuilding after an opened project must delete the old CAD sub-window and leave exactly one new
// one titled "CAD Editor". Its viewer renders immediately and already shows actors for both cubes
// made before the rebuild.
TEST(MainWindowManagerStartup, OpenedProjectGetsANewCADArea)
{
    std::unique_ptr<QMainWindow> window = StartedWindow();
    QPointer<QMdiSubWindow> oldWindow(Gui()->GetDEDOzadadSubWin());
    const TopoDS_Shape a = ShapeLabelMgr::GetInstance()->GetShapeByLabel(Cube("A", 0));
    const TopoDS_Shape b = ShapeLabelMgr::GetInstance()->GetShapeByLabel(Cube("B", 3));
    Gui()->RefreshDEDOzadadAfterOpenProject();

    EXPECT_FALSE(oldWindow);
    auto* area = qobject_cast<QMdiArea*>(window->centralWidget());
    ASSERT_NE(area, nullptr);
    ASSERT_EQ(area->subWindowList().size(), 1);
    QMdiSubWindow* cad = Gui()->GetDEDOzadadSubWin();
    EXPECT_EQ(area->subWindowList().front(), cad);
    EXPECT_EQ(cad->windowTitle(), QStringLiteral("CAD Editor"));
    SarnBasicViewer* viewer = Gui()->GetGeometryViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer, Gui()->GetCADEditorWidget()->m_pViewer);
    EXPECT_TRUE(viewer->GetRenderImmediate());
    EXPECT_EQ(viewer->GetTopoDSShapeToActorMap().count(a.TShape()), 1u);
    EXPECT_EQ(viewer->GetTopoDSShapeToActorMap().count(b.TShape()), 1u);
    Gui()->SetMainWin(nullptr);
}

// With cube A selected, launching the extra viewer adds one to the manager's list. When the
// application's event loop ends, that widget must be deleted, the list emptied and the Python
// module manager cleared. The CAD sub-window stays.
TEST(MainWindowManagerTeardown, ExtraViewersGoWhenTheApplicationEnds)
{
    std::unique_ptr<QMainWindow> window = StartedWindow();
    OvraSelectionMgr::GetInstance()->AddToSelectionList(ShapeLabelMgr::GetInstance()->GetShapeByLabel(Cube("A", 0)));
    Gui()->m_Slot_LaunchDEDOzadad();
    ASSERT_EQ(Gui()->GetExtraViewers().size(), 1);
    QPointer<OvraDEDOzadadWidget> extra(Gui()->GetExtraViewers().front());

    // The zero-delay timer fires from the loop that exec starts, so exec returns after one quit
    // instead of blocking the test.
    QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::quit(); });
    QCoreApplication::exec();

    EXPECT_FALSE(extra);
    EXPECT_TRUE(Gui()->GetExtraViewers().isEmpty());
    EXPECT_EQ(Gui()->GetPythonModuleManager(), nullptr);
    EXPECT_NE(Gui()->GetDEDOzadadSubWin(), nullptr) << "the main window's parts stay for it";
    Gui()->SetMainWin(nullptr);
}

} // namespace test_manager_window_cpp
