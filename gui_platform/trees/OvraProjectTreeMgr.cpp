/*
 * Manages a fixed two-level outline with "Global Setting" and "Project" groups, built once when a
 * tree widget is attached. Double-clicking "Geometry Model" activates the CAD viewer, if one
 * exists, and shows the CAD window. Double-clicking "Parameter" opens the parameter editor. The
 * context menu request is connected but does nothing.
 */
#include "OvraProjectTreeMgr.h"

#include "DrawerOutput.h"
#include "SarnBasicViewer.h"
#include "SarnTopGUIManager.h"

#include <QDebug>
#include <QTreeWidget>

OvraProjectTreeMgr::OvraProjectTreeMgr(QObject* parent) : QObject(parent) {}

OvraProjectTreeMgr::~OvraProjectTreeMgr() = default;

void OvraProjectTreeMgr::SetTreeWidget(QTreeWidget* tree)
{
    m_treeWidget = tree;
    // A null tree only clears the pointer and builds nothing.
    if (tree)
        InitTree();
}

void OvraProjectTreeMgr::InitTree()
{
    m_treeWidget->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_treeWidget, &QWidget::customContextMenuRequested, this, &OvraProjectTreeMgr::m_Slot_showTreeContextMenu);
    // This connection uses string signatures, so it is checked at run time rather than at compile
    // time.
    connect(m_treeWidget, SIGNAL(itemDoubleClicked(QTreeWidgetItem*, int)), this,
            SLOT(m_Slot_onDoubleClickItem(QTreeWidgetItem*, int)));

    auto* global = new QTreeWidgetItem(QStringList{tr("Global Setting")});
    m_treeWidget->addTopLevelItem(global);
    global->addChild(new QTreeWidgetItem(QStringList{tr("Parameter")}));
    global->addChild(new QTreeWidgetItem(QStringList{tr("Material")}));
    auto* project = new QTreeWidgetItem(QStringList{tr("Project")});
    m_treeWidget->addTopLevelItem(project);
    for (const QString& text : {tr("Geometry Model"), tr("Mesh"), tr("Solution"), tr("Result")})
        project->addChild(new QTreeWidgetItem(QStringList{text}));
    m_treeWidget->expandAll();
}

void OvraProjectTreeMgr::m_Slot_showTreeContextMenu()
{
    // The outline has no menu.
}

void OvraProjectTreeMgr::m_Slot_onDoubleClickItem(QTreeWidgetItem* item, int column)
{
    if (!item)
        return;
    // The text is read from the clicked column, which is the label, since the outline has one
    // column.
    const QString text = item->text(column);
    qDebug() << "Double clicked on item:" << text;
    DrawerOutput::GetInstance()->DumpMessage(1, "%s", tr("double click").toLocal8Bit().constData());
    SarnTopGUIManager* manager = SarnTopGUIManager::GetInstance();
    // The comparison is made against the translated labels, which match because the rows were
    // built with the same tr calls.
    if (text == tr("Geometry Model")) {
        if (SarnBasicViewer* viewer = manager->GetDEDOzadad())
            viewer->activateWindow();
        // The CAD window is shown even when no viewer exists to activate.
        manager->ShowCADMdiWindow();
    } else if (text == tr("Parameter")) {
        manager->m_Slot_ShowParameterEditor();
    }
}
