/*
 * Manages a two-column tree widget that can show either of two layouts. The group layout lists
 * each stored group with its member shapes, built by ReloadGroups or BuildGroupTree. The category
 * layout sorts every shape by its own type, built by m_Slot_RefreshGeometryTree. Whichever layout
 * runs last replaces the other, and m_itemsByName always maps names to rows of that last layout.
 * Row selection is copied into the selection store and then announced.
 */
#include "OvraGeometryGroupTreeMgr.h"

#include "DrawerOutput.h"
#include "OvraGroupDataMgr.h"
#include "ShapeLabelMgr.h"
#include "ShapeTreeCommon.h"

#include <QHeaderView>
#include <QSignalBlocker>
#include <QTreeWidget>

#include <exception>

OvraGeometryGroupTreeMgr::OvraGeometryGroupTreeMgr(QObject* parent) : QObject(parent) {}

OvraGeometryGroupTreeMgr::~OvraGeometryGroupTreeMgr() = default;

// A null tree only clears the pointer; otherwise each call applies the settings and makes the
// connections.
void OvraGeometryGroupTreeMgr::SetTreeWidget(QTreeWidget* tree)
{
    m_treeWidget = tree;
    if (!tree)
        return;
    tree->setColumnCount(2);
    // Column 1 holds "Group" for group rows in the group layout and the material in the category
    // layout.
    tree->setHeaderLabels(QStringList{tr("Name"), tr("Group Name")});
    tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    tree->setWindowTitle(tr("Geometry Group"));
    shape_tree::ApplyCommonSettings(tree);
    connect(tree, &QTreeWidget::itemSelectionChanged, this, &OvraGeometryGroupTreeMgr::m_Slot_onSelectionChanged);
    connect(tree, &QWidget::customContextMenuRequested, this, &OvraGeometryGroupTreeMgr::m_Slot_showContextMenu);
}

void OvraGeometryGroupTreeMgr::ReloadGroups()
{
    // The group names are copied in the map's iteration order.
    const OvraGroupDataMgr::GroupMap groups = OvraGroupDataMgr::GetInstance()->GetAllGroupData();
    m_groups.clear();
    for (const auto& group : groups)
        m_groups.push_back(group.first);
    if (!m_treeWidget)
        return;
    // Without the blocker, clearing the tree would emit itemSelectionChanged and empty the
    // selection store through m_Slot_onSelectionChanged.
    const QSignalBlocker blocker(m_treeWidget);
    BuildGroupTree();
}

void OvraGeometryGroupTreeMgr::BuildGroupTree()
{
    if (!m_treeWidget)
        return;
    // The tree and the name map are reset together, so the map never points at deleted rows.
    m_treeWidget->clear();
    m_itemsByName.clear();
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    // Re-reads the store, so a direct call shows current groups even without ReloadGroups.
    for (const auto& group : OvraGroupDataMgr::GetInstance()->GetAllGroupData()) {
        auto* groupRow = new QTreeWidgetItem(m_treeWidget);
        groupRow->setText(0, QString::fromStdString(group.first));
        groupRow->setText(1, tr("Group"));
        for (const TopoDS_Shape& member : group.second) {
            const QString name = QString::fromStdString(labels->GetShapeName(&member));
            auto* row = new QTreeWidgetItem(groupRow);
            row->setText(0, name);
            // A shape that belongs to two groups keeps only its later row in the map.
            m_itemsByName[name] = row;
        }
    }
    m_treeWidget->expandAll();
}

void OvraGeometryGroupTreeMgr::CollectShapes()
{
    m_shapesByCategory.clear();
    // If a lookup throws, the shapes gathered before it stay in the map and the error is logged.
    try {
        // ClassifyByType looks only at the shape's own type, so a compound holding only edges is
        // still filed under "Solid".
        for (const TopoDS_Shape& shape : ShapeLabelMgr::GetAllShapes())
            m_shapesByCategory[shape_tree::ClassifyByType(shape)].push_back(shape_tree::MakeEntry(shape));
    } catch (...) {
        // What was gathered so far is kept.
        DrawerOutput::GetInstance()->DumpMessage(4, "%s", "CollectShapes:: Find error");
    }
}

void OvraGeometryGroupTreeMgr::BuildShapeTree()
{
    if (!m_treeWidget)
        return;
    shape_tree::BuildStyle style;
    style.materialColumn = true;
    // Visible names are drawn in white here; hidden ones use the style's default colour.
    style.visibleColour = QColor(255, 255, 255);
    shape_tree::BuildCategoryLayout(m_treeWidget, m_shapesByCategory, m_itemsByName, style);
}

void OvraGeometryGroupTreeMgr::m_Slot_RefreshGeometryTree()
{
    // Without a widget the data is still collected, so GetShapesByCategory stays current.
    if (!m_treeWidget) {
        CollectShapes();
        return;
    }
    const QSignalBlocker blocker(m_treeWidget);
    CollectShapes();
    BuildShapeTree();
}

void OvraGeometryGroupTreeMgr::m_Slot_onSelectionChanged()
{
    shape_tree::CopyTreeSelectionToStore(m_treeWidget);
    Q_EMIT m_geometryTree_signal_SelectionChanged();
}

void OvraGeometryGroupTreeMgr::m_Slot_showContextMenu()
{
    // Adds no entries of its own, and the chosen action is not inspected here.
    shape_tree::RunShapeContextMenu(m_treeWidget, {});
}
