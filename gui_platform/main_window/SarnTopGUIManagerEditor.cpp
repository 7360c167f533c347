// The central CAD editor, the docks of the main window, the viewer highlight of the selection
// and the status bar's right-hand text.

#include "SarnTopGUIManager.h"

#include "DrawerOutput.h"
#include "OutputMessage.h"
#include "OvraAssemblyTreeMgr.h"
#include "OvraCADEditorWidget.h"
#include "OvraFeatureTreeMgr.h"
#include "OvraGeometryGroupTreeMgr.h"
#include "OvraGeometryTreeMgr.h"
#include "OvraProjectTreeMgr.h"
#include "OvraPropertyGrid.h"
#include "OvraSelectionMgr.h"
#include "SarnBasicViewer.h"

#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QTreeWidget>

void SarnTopGUIManager::CreateCenterDEDOzadad()
{
    auto* editor = new OvraCADEditorWidget();
    editor->buildLayout();
    m_pCADEditor = editor;
    RegisterViewer(kGeometryViewerKey, editor->m_pViewer);
    // The registered viewer goes with its editor.
    connect(editor, &QObject::destroyed, this, [this] {
        if (!m_pCADEditor)
            RegisterViewer(kGeometryViewerKey, nullptr);
    });
    SetGeometryTreeWidgetMgr(editor->m_pGeometryTreeMgr);
    SetGeometryGroupTreeWidgetMgr(editor->m_pGeometryGroupTreeMgr);
    connect(editor->m_pGeometryTreeMgr, SIGNAL(m_geometryTree_signal_SelectionChanged()), this,
            SLOT(m_Slot_SelectionChanged()), Qt::UniqueConnection);
    connect(editor->m_pGeometryGroupTreeMgr, SIGNAL(m_geometryTree_signal_SelectionChanged()), this,
            SLOT(m_Slot_SelectionChanged()), Qt::UniqueConnection);
    auto* area = m_pMainWindow ? qobject_cast<QMdiArea*>(m_pMainWindow->centralWidget()) : nullptr;
    if (area) {
        QMdiSubWindow* window = area->addSubWindow(editor);
        window->setWindowTitle(editor->windowTitle());
        window->showMaximized();
    }
}

void SarnTopGUIManager::ReCreateCenterDEDOzadad()
{
    if (m_pCADEditor) {
        OvraCADEditorWidget* old = m_pCADEditor;
        m_pCADEditor = nullptr;
        RegisterViewer(kGeometryViewerKey, nullptr);
        QWidget* holder = old->parentWidget() ? qobject_cast<QMdiSubWindow*>(old->parentWidget()) : nullptr;
        delete (holder ? holder : static_cast<QWidget*>(old));
    }
    CreateCenterDEDOzadad();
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
    auto* widget = new OvraDEDOzadadWidget();
    widget->setAttribute(Qt::WA_DeleteOnClose);
    m_extraViewers << widget;
    widget->buildLayout();
    widget->show();
}

OvraAssemblyTreeMgr* SarnTopGUIManager::GetAssemblyTreeWidgetMgr() const
{
    return m_pCADEditor ? m_pCADEditor->m_pAssemblyTreeMgr : nullptr;
}

OvraOneShapeInfoWidget* SarnTopGUIManager::GetOneShapeInfoWidget() const
{
    return m_pCADEditor ? m_pCADEditor->m_pShapeInfoWidget : nullptr;
}

OutputMessage* SarnTopGUIManager::GetMessagePanel() const
{
    return m_pMessagePanel.data();
}

OvraProjectTreeMgr* SarnTopGUIManager::GetProjectTreeMgr() const
{
    return m_pProjectTreeMgr.data();
}

void SarnTopGUIManager::CreateDockWindows()
{
    if (!m_pMainWindow)
        return;
    auto* projectDock = new QDockWidget(tr("Project Tree"), m_pMainWindow);
    projectDock->setObjectName(QStringLiteral("dockProjectTree"));
    auto* projectTree = new QTreeWidget(projectDock);
    projectTree->setHeaderHidden(true);
    m_pProjectTreeMgr = new OvraProjectTreeMgr(this);
    m_pProjectTreeMgr->SetTreeWidget(projectTree);
    projectDock->setWidget(projectTree);
    m_pMainWindow->addDockWidget(Qt::LeftDockWidgetArea, projectDock);

    auto* featureDock = new QDockWidget(tr("Feature History"), m_pMainWindow);
    featureDock->setObjectName(QStringLiteral("dockFeatureHistory"));
    auto* featureTree = new QTreeWidget(featureDock);
    featureTree->setColumnCount(2);
    featureTree->setHeaderLabels(QStringList{tr("Feature"), tr("Type")});
    featureTree->setSelectionMode(QAbstractItemView::SingleSelection);
    featureTree->setAlternatingRowColors(true);
    auto* features = new OvraFeatureTreeMgr(this);
    features->SetTreeWidget(featureTree);
    SetFeatureTreeMgr(features);
    featureDock->setWidget(featureTree);
    m_pMainWindow->addDockWidget(Qt::LeftDockWidgetArea, featureDock);

    auto* propertyDock = new QDockWidget(tr("Property"), m_pMainWindow);
    propertyDock->setObjectName(QStringLiteral("dockProperty"));
    propertyDock->setWidget(new OvraPropertyGrid());
    m_pMainWindow->addDockWidget(Qt::RightDockWidgetArea, propertyDock);

    auto* messageDock = new QDockWidget(tr("Message"), m_pMainWindow);
    messageDock->setObjectName(QStringLiteral("dockMessage"));
    messageDock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                             QDockWidget::DockWidgetFloatable | QDockWidget::DockWidgetVerticalTitleBar);
    messageDock->setAllowedAreas(Qt::BottomDockWidgetArea);
    m_pMessagePanel = new OutputMessage();
    messageDock->setWidget(m_pMessagePanel);
    m_pMainWindow->addDockWidget(Qt::BottomDockWidgetArea, messageDock);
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

void SarnTopGUIManager::m_Slot_SetStatusBar_Right(QString text)
{
    QStatusBar* bar = GetStatusBar();
    if (!bar)
        return;
    if (!m_pStatusRight) {
        m_pStatusRight = new QLabel(bar);
        bar->addPermanentWidget(m_pStatusRight);
    }
    m_pStatusRight->setText(text);
}
