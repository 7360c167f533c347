// The manager object, its accessors, the deferred viewer batch and the coalesced refreshes.

#include "SarnTopGUIManager.h"

#include "OutputMessage.h"
#include "OvraAssemblyTreeMgr.h"
#include "OvraCADEditorWidget.h"
#include "OvraFeatureTreeMgr.h"
#include "OvraGeometryGroupTreeMgr.h"
#include "OvraGeometryTreeMgr.h"
#include "OvraProductVersion.h"
#include "OvraProjectTreeMgr.h"
#include "OvraPropertyGrid.h"
#include "ParametricFeatureManager.h"
#include "PythonModuleManager.h"
#include "SarnBasicViewer.h"
#include "SelectionViews.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDockWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

#include <TCollection_AsciiString.hxx>
#include <TDF_Tool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

SarnTopGUIManager* SarnTopGUIManager::GetInstance()
{
    // The manager is a function-local static: it is built on the first call and destroyed after
    // main returns, when other statics may already be gone.
    static SarnTopGUIManager manager;
    return &manager;
}

SarnTopGUIManager::SarnTopGUIManager() = default;

SarnTopGUIManager::~SarnTopGUIManager()
{
    // Runs after main returned. With the application object still there (a program that never
    // announced its end) the owned objects go now; once it is gone nothing may be deleted any
    // more, so what is left is let go with the process.
    if (QCoreApplication::instance()) {
        ReleaseOwnedObjects();
    } else {
        // Only pointers are dropped here. The children are detached so that ~QObject does not
        // delete them, and the two raw pointers are cleared.
        m_extraViewers.clear();
        const QObjectList owned = children();
        for (QObject* child : owned)
            child->setParent(nullptr);
        m_pPythonModuleManager = nullptr;
        m_pFeatureTreeMgr = nullptr;
    }
    // The viewers belong to their widgets.
    m_viewers.clear();
}

void SarnTopGUIManager::WatchApplicationEnd()
{
    QCoreApplication* application = QCoreApplication::instance();
    // The flag makes the connection happen at most once. With no application object, there is
    // nothing to watch.
    if (m_bWatchingApplicationEnd || !application)
        return;
    m_bWatchingApplicationEnd = true;
    // aboutToQuit fires while Qt still runs, so the owned objects are freed where deleting is
    // still allowed.
    connect(application, &QCoreApplication::aboutToQuit, this, &SarnTopGUIManager::ReleaseOwnedObjects);
}

void SarnTopGUIManager::ReleaseOwnedObjects()
{
    // The extra viewer windows have no parent; the dialogs parented to the main window go with
    // it and are not touched here.
    const QList<QPointer<OvraDEDOzadadWidget>> viewers = m_extraViewers;
    // This is safe to repeat: a second call, from the destructor after aboutToQuit, finds the list
    // empty, the module manager null and the children gone.
    m_extraViewers.clear();
    // A viewer window that was already destroyed leaves a null QPointer, and deleting null does
    // nothing.
    for (const QPointer<OvraDEDOzadadWidget>& viewer : viewers)
        delete viewer.data();
    delete m_pPythonModuleManager;
    m_pPythonModuleManager = nullptr;
    // The tree managers made with the docks are children of the manager.
    if (m_pFeatureTreeMgr && m_pFeatureTreeMgr->parent() == this)
        m_pFeatureTreeMgr = nullptr;
    // Guarded: one child's teardown may take a sibling with it.
    QList<QPointer<QObject>> owned;
    for (QObject* child : children())
        owned << child;
    for (const QPointer<QObject>& child : owned)
        delete child.data();
}

void SarnTopGUIManager::SetMainWin(QMainWindow* window)
{
    m_pMainWindow = window;
    // A null window does not undo a watch that has already started.
    if (window)
        WatchApplicationEnd();
}

void SarnTopGUIManager::RegisterViewer(const std::string& key, SarnBasicViewer* viewer)
{
    // An existing entry under the key is overwritten.
    m_viewers[key] = viewer;
}

SarnBasicViewer* SarnTopGUIManager::GetDEDOzadad()
{
    // Once this has entered a null entry, GetGeometryViewer finds the key and also answers null.
    return m_viewers[kGeometryViewerKey];
}

SarnBasicViewer* SarnTopGUIManager::GetGeometryViewer()
{
    const auto it = m_viewers.find(kGeometryViewerKey);
    return it == m_viewers.end() ? nullptr : it->second;
}

void SarnTopGUIManager::SetGeometryViewer(SarnBasicViewer* viewer)
{
    if (viewer)
        m_viewers[kGeometryViewerKey] = viewer;
    else
        m_viewers.erase(kGeometryViewerKey);
}

OvraGeometryGroupTreeMgr* SarnTopGUIManager::GetGeometryGroupTreeWidgetMgr() const
{
    return m_pGroupTreeMgr.data();
}

void SarnTopGUIManager::SetGeometryGroupTreeWidgetMgr(OvraGeometryGroupTreeMgr* treeMgr)
{
    m_pGroupTreeMgr = treeMgr;
}

OvraGeometryTreeMgr* SarnTopGUIManager::GetGeometryTreeWidgetMgr() const
{
    return m_pGeometryTreeMgr.data();
}

void SarnTopGUIManager::SetGeometryTreeWidgetMgr(OvraGeometryTreeMgr* treeMgr)
{
    m_pGeometryTreeMgr = treeMgr;
}

OvraPropertyGrid* SarnTopGUIManager::GetObjectPrpertyWidget() const
{
    // The result is null when the dock holds some other kind of widget.
    return m_pPropertyDock ? qobject_cast<OvraPropertyGrid*>(m_pPropertyDock->widget()) : nullptr;
}

QStatusBar* SarnTopGUIManager::GetStatusBar() const
{
    return m_pMainWindow ? m_pMainWindow->statusBar() : nullptr;
}

void SarnTopGUIManager::SetWindTitle(QString& name)
{
    if (!m_pMainWindow)
        return;
    // A field width of 0 means no padding. For example, the name "part1" gives "DEDOzadad: part1"
    // before the title builder runs.
    m_pMainWindow->setWindowTitle(OvraBuildMainWindowTitle(QStringLiteral("DEDOzadad: %1").arg(name, 0, QLatin1Char(' '))));
}

// ---- deferred viewer batch ----------------------------------------------------------------------

void SarnTopGUIManager::BeginDeferredViewerBatch()
{
    // Depth counts nested begins. For example, after two begins and one end the depth is 1, and
    // that end did nothing.
    ++m_batchDepth;
}

void SarnTopGUIManager::MarkDeferredViewerBatchDirty()
{
    // A mark outside any batch is ignored.
    if (m_batchDepth > 0)
        m_bBatchDirty = true;
}

void SarnTopGUIManager::EndDeferredViewerBatch(bool refresh)
{
    // An unmatched end is ignored, so the depth never goes below zero.
    if (m_batchDepth < 1)
        return;
    --m_batchDepth;
    if (m_batchDepth > 0)
        return;
    if (refresh && m_bBatchDirty) {
        // The coalesced flags are cleared because the refresh below stands in for them. A later
        // request then queues a fresh one.
        m_bBatchDirty = false;
        m_bViewerRefreshPending = false;
        m_bViewerFitPending = false;
        m_bGeometryTreeRefreshPending = false;
        m_slot_UpdateGeometryTree();
        SarnBasicViewer* viewer = GetDEDOzadad();
        if (!viewer)
            viewer = GetGeometryViewer();
        if (viewer) {
            viewer->m_Slot_RefreshAllActor();
            viewer->ForceRenderLastTime();
        }
        return;
    }
    // The dirty mark is also dropped after an end(false) or a clean batch, so the next batch
    // starts clean.
    m_bBatchDirty = false;
}

// ---- refreshes ----------------------------------------------------------------------------------

void SarnTopGUIManager::m_slot_RequestViewerRefresh()
{
    // Three requests in the same pass of the event loop queue one timer, and that timer gives one
    // refresh.
    if (m_bViewerRefreshPending)
        return;
    m_bViewerRefreshPending = true;
    QPointer<SarnTopGUIManager> self(this);
    QTimer::singleShot(0, this, [self] {
        // The manager may be gone by the time the timer fires.
        if (!self)
            return;
        // The flag is cleared before refreshing, so a request made during the refresh queues a new
        // one.
        self->m_bViewerRefreshPending = false;
        // The fit flag is taken and cleared here, so one fit request affects only this refresh.
        const bool fit = self->m_bViewerFitPending;
        self->m_bViewerFitPending = false;
        if (SarnBasicViewer* viewer = self->GetDEDOzadad()) {
            viewer->m_Slot_RefreshAllActor();
            if (fit)
                viewer->ForceRenderLastTime();
        }
    });
}

void SarnTopGUIManager::m_slot_RequestViewerFit()
{
    // The fit flag is set even when a refresh is already queued. That queued refresh then performs
    // the fit as well.
    m_bViewerFitPending = true;
    m_slot_RequestViewerRefresh();
}

void SarnTopGUIManager::m_slot_RequestGeometryTreeRefresh()
{
    if (m_bGeometryTreeRefreshPending)
        return;
    m_bGeometryTreeRefreshPending = true;
    QPointer<SarnTopGUIManager> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        self->m_bGeometryTreeRefreshPending = false;
        self->m_slot_UpdateGeometryTree();
    });
}

void SarnTopGUIManager::m_slot_UpdateGeometryTree()
{
    // Geometry tree, then assembly tree, then feature tree.
    if (m_pGeometryTreeMgr)
        m_pGeometryTreeMgr->m_Slot_RefreshGeometryTree();
    if (OvraAssemblyTreeMgr* assembly = GetAssemblyTreeWidgetMgr())
        assembly->m_Slot_RefreshAssemblyTree();
    RefreshFeatureTreeIfAny();
}

void SarnTopGUIManager::m_slot_UpdateGeometryGroupTree()
{
    if (OvraGeometryGroupTreeMgr* groups = GetGeometryGroupTreeWidgetMgr())
        groups->ReloadGroups();
}

void SarnTopGUIManager::RefreshFeatureTreeIfAny()
{
    if (m_pFeatureTreeMgr)
        m_pFeatureTreeMgr->Refresh();
}

void SarnTopGUIManager::m_Slot_SelectionChanged()
{
    Update_After_Selection_Changed();
}

void SarnTopGUIManager::ShowCADMdiWindow()
{
    // The QPointer is null once the sub-window has been deleted. mdiArea() is null when the
    // sub-window is not in an area.
    QMdiSubWindow* window = m_pCADSubWindow.data();
    QMdiArea* area = window ? window->mdiArea() : nullptr;
    if (!window || !area)
        return;
    area->setActiveSubWindow(window);
    window->show();
    if (QWidget* content = window->widget())
        content->show();
}

void SarnTopGUIManager::SetParameterEditorFactory(std::function<QDialog*(QWidget* parent)> factory)
{
    // This replaces any earlier factory. An editor that has already been made is kept.
    m_parameterEditorFactory = std::move(factory);
}

QDialog* SarnTopGUIManager::GetParameterEditor() const
{
    return m_pParameterEditor.data();
}

void SarnTopGUIManager::Update_After_Selection_Changed()
{
    // Highlight, tree mirroring and the property panel belong to the CAD editor widget.
    if (m_pCADEditor)
        RefreshSelectionViews();
}

void SarnTopGUIManager::UpdateGeometryTreeAndViewer()
{
    // When both refreshes are already queued, the whole call is skipped. The rebuilt-feature keys
    // then stay in place for the next call that gets past this check.
    if (m_bViewerRefreshPending && m_bGeometryTreeRefreshPending)
        return;
    SarnBasicViewer* viewer = GetDEDOzadad();
    ParametricFeatureManager& parametric = ParametricFeatureManager::GetInstance();
    const std::vector<std::string> keys = parametric.GetLastRebuiltFeatureKeys();
    if (!keys.empty()) {
        const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
        if (!doc.IsNull()) {
            ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
            for (const std::string& key : keys) {
                TDF_Label label;
                // Each key is a label entry string, such as "0:1:1:2". With Standard_False, a
                // missing entry yields a null label instead of a newly created one.
                TDF_Tool::Label(doc->GetData(), TCollection_AsciiString(key.c_str()), label, Standard_False);
                if (label.IsNull())
                    continue;
                const TopoDS_Shape shape = XCAFDoc_ShapeTool::GetShape(label);
                if (shape.IsNull())
                    continue;
                // Only visible shapes are redrawn here; hidden ones are skipped.
                if (viewer && labels->GetShapeVisibilty(shape))
                    viewer->RefreshShapeFromLabel(label, shape);
            }
        }
        // The trace is cleared even when there was no document, so the same keys are not processed
        // again.
        parametric.ClearLastRebuildTrace();
    }
    // Both refreshes go through the coalesced path. Calling this several times in a row costs one
    // refresh of each.
    m_slot_RequestViewerRefresh();
    m_slot_RequestGeometryTreeRefresh();
}
