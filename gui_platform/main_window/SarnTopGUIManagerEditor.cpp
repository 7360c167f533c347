// The central CAD editor (made at start-up, made anew after a project was opened), the extra
// viewer windows, the viewer highlight of the selection and the status bar's right-hand text.

#include "SarnTopGUIManager.h"

#include "DrawerOutput.h"
#include "OvraAssemblyTreeMgr.h"
#include "OvraCADEditorWidget.h"
#include "OvraGeometryGroupTreeMgr.h"
#include "OvraGeometryTreeMgr.h"
#include "OvraSelectionMgr.h"
#include "SarnBasicViewer.h"

#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>

namespace {

// A CAD editor with its layout built, its viewer registered as the main viewer and its trees
// as the manager's trees.
OvraCADEditorWidget* NewCADEditor(SarnTopGUIManager* manager)
{
    auto* editor = new OvraCADEditorWidget();
    editor->buildLayout();
    SarnBasicViewer* viewer = editor->m_pViewer;
    manager->RegisterViewer(kGeometryViewerKey, viewer);
    // The registered viewer goes with its editor (unless a newer one took its place).
    QObject::connect(editor, &QObject::destroyed, manager, [manager, viewer] {
        if (manager->GetGeometryViewer() == viewer)
            manager->RegisterViewer(kGeometryViewerKey, nullptr);
    });
    manager->SetGeometryTreeWidgetMgr(editor->m_pGeometryTreeMgr);
    manager->SetGeometryGroupTreeWidgetMgr(editor->m_pGeometryGroupTreeMgr);
    // Also made by the viewer wiring; unique, so never doubled. A window-less manager (no
    // wiring step) still hears its trees.
    QObject::connect(editor->m_pGeometryTreeMgr, SIGNAL(m_geometryTree_signal_SelectionChanged()), manager,
                     SLOT(m_Slot_SelectionChanged()), Qt::UniqueConnection);
    QObject::connect(editor->m_pGeometryGroupTreeMgr, SIGNAL(m_geometryTree_signal_SelectionChanged()), manager,
                     SLOT(m_Slot_SelectionChanged()), Qt::UniqueConnection);
    return editor;
}

} // namespace

void SarnTopGUIManager::CreateCenterDEDOzadad()
{
    auto* window = new QMdiSubWindow(nullptr, Qt::WindowFlags());
    m_pCADSubWindow = window;
    OvraCADEditorWidget* editor = NewCADEditor(this);
    m_pCADEditor = editor;
    window->setWidget(editor);
    window->setWindowIcon(QIcon(QStringLiteral(":/OvraAppMain/icons/CAD.png")));
    window->setWindowTitle(QStringLiteral("CAD Editor"));
    if (QMdiArea* area = CentralArea()) {
        area->addSubWindow(window, Qt::WindowFlags());
        area->tileSubWindows();
        window->showMaximized();
    }
}

void SarnTopGUIManager::ReCreateCenterDEDOzadad()
{
    QMdiArea* area = CentralArea();
    ClearMdiArea(area);
    // Without a central area the old editor sat in no window that ClearMdiArea could reach.
    delete m_pCADSubWindow.data();
    delete m_pCADEditor.data();
    auto* window = new QMdiSubWindow();
    m_pCADSubWindow = window;
    OvraCADEditorWidget* editor = NewCADEditor(this);
    m_pCADEditor = editor;
    window->setWidget(editor);
    window->setWindowIcon(QIcon(QStringLiteral(":/OvraAppMain/icons/app-logo.svg")));
    window->setWindowTitle(tr("CAD Editor"));
    if (area) {
        area->addSubWindow(window);
        window->showMaximized();
        area->update();
    }
}

OvraCADEditorWidget* SarnTopGUIManager::GetCADEditorWidget() const
{
    return m_pCADEditor.data();
}

QList<OvraDEDOzadadWidget*> SarnTopGUIManager::GetExtraViewers() const
{
    QList<OvraDEDOzadadWidget*> viewers;
    for (const QPointer<OvraDEDOzadadWidget>& viewer : m_extraViewers) {
        if (viewer)
            viewers << viewer.data();
    }
    return viewers;
}

void SarnTopGUIManager::m_Slot_LaunchDEDOzadad()
{
    // Numbers the windows of the run; an attempt without a selection uses none.
    static int s_nextViewerNumber = 1;
    const std::vector<TopoDS_Shape> shapes = OvraSelectionMgr::GetInstance()->GetshapeListNoptr();
    if (shapes.empty()) {
        DrawerOutput::GetInstance()->OutputMessage(
            0, "%s", tr("Select some shapes to display in new window").toUtf8().constData());
        return;
    }
    WatchApplicationEnd();
    auto* widget = new OvraDEDOzadadWidget();
    widget->setAttribute(Qt::WA_DeleteOnClose);
    m_extraViewers << widget;
    widget->buildLayout();
    widget->setWindowTitle(tr("CAD Viewer %1").arg(s_nextViewerNumber));
    // Shown there only: the document is not touched.
    for (const TopoDS_Shape& shape : shapes)
        widget->m_pViewer->AddShapeToViewer_Raw(shape);
    ++s_nextViewerNumber;
    widget->m_pViewer->ResetViewerCamera();
    widget->m_pViewer->ForceRenderLastTime();
    widget->setWindowIcon(QIcon(QStringLiteral(":/OvraAppMain/icons/app-logo.svg")));
    widget->showNormal();
}

OvraAssemblyTreeMgr* SarnTopGUIManager::GetAssemblyTreeWidgetMgr() const
{
    return m_pCADEditor ? m_pCADEditor->m_pAssemblyTreeMgr : nullptr;
}

OvraOneShapeInfoWidget* SarnTopGUIManager::GetOneShapeInfoWidget() const
{
    return m_pCADEditor ? m_pCADEditor->m_pShapeInfoWidget : nullptr;
}

void SarnTopGUIManager::HighlightSelectionInViewer()
{
    SarnBasicViewer* viewer = GetGeometryViewer();
    if (!viewer) {
        DrawerOutput::GetInstance()->OutputMessage(0, "%s", "No Geometry Viewer!");
        return;
    }
    viewer->UnHighlightAllShape();
    std::vector<TopoDS_Shape> selection = OvraSelectionMgr::GetInstance()->GetshapeListNoptr();
    if (!selection.empty())
        viewer->HighlightSolidShapeGroup(selection);
}
