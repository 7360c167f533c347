// The six docks around the central CAD area, the widgets in them and the managers behind those
// widgets, the welcome line and the embedded Python environment. The docks' object names are
// the keys of the saved window layout and must not change.

#include "SarnTopGUIManager.h"

#include "DrawerOutput.h"
#include "OutputMessage.h"
#include "OvraFeatureTreeMgr.h"
#include "OvraProjectTreeMgr.h"
#include "DocumentStepCommand.h"
#include "OvraCommandManager.h"
#include "OvraPropertyGrid.h"
#include "OvraPythonBridge.h"
#include "PythonModuleManager.h"
#include "PythonScriptWidget.h"
#include "TirvelAiChatDockWidget.h"

#include <QDockWidget>
#include <QFrame>
#include <QMainWindow>
#include <QTreeWidget>

namespace {

QDockWidget* NewDock(QMainWindow* window, const QString& title, const char* objectName)
{
    auto* dock = new QDockWidget(title, window);
    dock->setObjectName(QString::fromLatin1(objectName));
    return dock;
}

} // namespace

void SarnTopGUIManager::CreateDockWindows()
{
    if (!m_pMainWindow)
        return;
    QMainWindow* window = m_pMainWindow;
    WatchApplicationEnd();

    // Project tree, configured entirely by its manager.
    auto* projectTree = new QTreeWidget();
    m_pProjectTreeDock = new QDockWidget(window);
    m_pProjectTreeDock->setObjectName(QStringLiteral("dockTopTreeWidget"));
    m_pProjectTreeDock->setWidget(projectTree);
    m_pProjectTreeDock->setWindowTitle(tr("Project Tree"));
    window->addDockWidget(Qt::LeftDockWidgetArea, m_pProjectTreeDock);
    m_pProjectTreeMgr = new OvraProjectTreeMgr(this);
    m_pProjectTreeMgr->SetTreeWidget(projectTree);

    // Feature history, tabbed onto the project tree and lying on top.
    auto* featureTree = new QTreeWidget();
    featureTree->setObjectName(QStringLiteral("featureHistoryTree"));
    featureTree->setColumnCount(2);
    featureTree->setHeaderLabels(QStringList{tr("Feature"), tr("Type")});
    featureTree->setSelectionMode(QAbstractItemView::SingleSelection);
    featureTree->setAlternatingRowColors(true);
    auto* features = new OvraFeatureTreeMgr(this);
    SetFeatureTreeMgr(features);
    features->SetTreeWidget(featureTree);
    m_pFeatureHistoryDock = NewDock(window, tr("Feature History"), "dockFeatureHistory");
    m_pFeatureHistoryDock->setWidget(featureTree);
    window->addDockWidget(Qt::LeftDockWidgetArea, m_pFeatureHistoryDock);
    window->tabifyDockWidget(m_pProjectTreeDock, m_pFeatureHistoryDock);

    // Property grid, below the tabbed pair. Unique connections: one slot call per emission,
    // however often the docks are wired.
    m_pPropertyDock = NewDock(window, tr("Property Window"), "dock Property");
    window->addDockWidget(Qt::LeftDockWidgetArea, m_pPropertyDock);
    auto* grid = new OvraPropertyGrid();
    m_pPropertyGrid = grid;
    connect(grid, &OvraPropertyGrid::propertyChanged, this, &SarnTopGUIManager::UpdateGeometryTreeAndViewer,
            Qt::UniqueConnection);
    connect(grid, &OvraPropertyGrid::updateEditPrimitiveShape, this, &SarnTopGUIManager::m_Slot_EditPrimitiveShape,
            Qt::UniqueConnection);
    connect(grid, &OvraPropertyGrid::updateReplaceShape, this, &SarnTopGUIManager::m_Slot_ReplaceShape,
            Qt::UniqueConnection);
    connect(grid, &OvraPropertyGrid::parametricRebuildCompleted, this,
            &SarnTopGUIManager::UpdateGeometryTreeAndViewer, Qt::UniqueConnection);
    // A feature edited in the grid is one step of the command manager's undo, like every
    // other change of the document.
    grid->setFeatureRebuildRunner(&RunFeatureRebuildStep);
    // So is an edited attribute row, named after the row.
    grid->setAttributeChangeRunner(&RunDocumentChangeStep);
    grid->setFrameStyle(QFrame::Box);
    m_pPropertyDock->setWidget(grid);
    m_pPropertyDock->setBaseSize(300, 300);

    // Message panel: bottom only.
    m_pMessageDock = NewDock(window, QObject::tr("Message:"), "dockMessage");
    m_pMessageDock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                                QDockWidget::DockWidgetFloatable | QDockWidget::DockWidgetVerticalTitleBar);
    m_pMessageDock->setAllowedAreas(Qt::BottomDockWidgetArea);
    m_pMessagePanel = new OutputMessage(window);
    m_pMessageDock->setWidget(m_pMessagePanel);
    window->addDockWidget(Qt::BottomDockWidgetArea, m_pMessageDock);

    DrawerOutput::GetInstance()->OutputMessage(
        0, "%s", tr("Welcome to Tirvel. Use Help > Help Document for local guidance.").toUtf8().constData());

    // One interpreter for the whole run, and one set of scripting objects published in it.
    OvraPythonBridge::Initialize();
    if (!m_pPythonModuleManager) {
        m_pPythonModuleManager = new PythonModuleManager(this);
        m_pPythonModuleManager->initializeModules();
    }

    m_pPythonScriptDock = NewDock(window, tr("Python Script"), "dockPythonScript");
    m_pPythonScriptDock->setAllowedAreas(Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea);
    m_pPythonScriptDock->setMinimumHeight(150);
    m_pPythonScriptDock->setWidget(new PythonScriptWidget(window));
    window->addDockWidget(Qt::BottomDockWidgetArea, m_pPythonScriptDock);

    if (m_pMessageDock && m_pPythonScriptDock) {
        window->resizeDocks({m_pMessageDock.data(), m_pPythonScriptDock.data()}, {140, 210}, Qt::Vertical);
    }

    m_pAiChatDock = NewDock(window, tr("AI Chat"), "dockAiChat");
    m_pAiChatDock->setAllowedAreas(Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea);
    m_pAiChatDock->setMinimumWidth(360);
    m_pAiChatWidget = new TirvelAiChatDockWidget(m_pAiChatDock);
    m_pAiChatDock->setWidget(m_pAiChatWidget);
    window->addDockWidget(Qt::RightDockWidgetArea, m_pAiChatDock);
}

OutputMessage* SarnTopGUIManager::GetMessagePanel() const
{
    return m_pMessagePanel.data();
}

OvraProjectTreeMgr* SarnTopGUIManager::GetProjectTreeMgr() const
{
    return m_pProjectTreeMgr.data();
}
