/*
 * Keeps a one-column tree of every top-level shape sorted by what it contains. CollectShapes reads
 * names, materials, visibility and feature-input status into m_shapesByCategory, and
 * BuildShapeTree lays them out under the three category rows. Refreshing runs both with the
 * widget's signals blocked. Selection runs both ways. Row selection is copied into the selection
 * store and announced. SyncSelectionFromViewer copies the store back into the rows silently, using
 * m_itemsByName.
 */
#include "OvraGeometryTreeMgr.h"

#include "FeatureHistoryManager.h"
#include "OvraSelectionMgr.h"
#include "ShapeLabelMgr.h"
#include "ShapeTreeCommon.h"

#include <QHeaderView>
#include <QMenu>
#include <QSignalBlocker>
#include <QTreeWidget>

OvraGeometryTreeMgr::OvraGeometryTreeMgr(QObject* parent) : QObject(parent) {}

OvraGeometryTreeMgr::~OvraGeometryTreeMgr() = default;

void OvraGeometryTreeMgr::SetTreeWidget(QTreeWidget* tree)
{
    m_treeWidget = tree;
    if (!tree)
        return;
    tree->setColumnCount(1);
    tree->setHeaderLabels(QStringList{tr("Name")});
    tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    shape_tree::ApplyCommonSettings(tree);
    connect(tree, &QTreeWidget::itemSelectionChanged, this, &OvraGeometryTreeMgr::m_Slot_onSelectionChanged);
    connect(tree, &QWidget::customContextMenuRequested, this, &OvraGeometryTreeMgr::m_Slot_showContextMenu);
}

// Classifies by sub-shapes, so a compound holding a solid is filed as "Solid" and a compound of
// edges as "Line".
QString OvraGeometryTreeMgr::ClassifyShapeByContent(const TopoDS_Shape& shape)
{
    return shape_tree::ClassifyByContent(shape);
}

void OvraGeometryTreeMgr::CollectShapes()
{
    m_shapesByCategory.clear();
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    const FeatureHistoryManager& features = FeatureHistoryManager::GetInstance();
    for (const TopoDS_Shape& shape : ShapeLabelMgr::GetAllShapes()) {
        ShapeTreeEntry entry = shape_tree::MakeEntry(shape);
        const TDF_Label label = labels->GetShapeLabel(shape);
        // A shape without a label never counts as a feature input.
        entry.featureInput = !label.IsNull() && features.IsInputOfAnyFeature(label);
        // Shapes filed as "Vertex" or other categories are collected but get no row, because the
        // layout shows only three categories.
        m_shapesByCategory[ClassifyShapeByContent(shape)].push_back(entry);
    }
}

void OvraGeometryTreeMgr::BuildShapeTree()
{
    if (!m_treeWidget)
        return;
    shape_tree::BuildStyle style;
    // Only shapes that are both hidden and feature inputs are left out; a visible feature input
    // still gets a row.
    style.skip = [](const ShapeTreeEntry& entry) { return !entry.visible && entry.featureInput; };
    style.visibleColour = QColor(0, 0, 0);
    shape_tree::BuildCategoryLayout(m_treeWidget, m_shapesByCategory, m_itemsByName, style);
}

void OvraGeometryTreeMgr::m_Slot_RefreshGeometryTree()
{
    if (!m_treeWidget) {
        CollectShapes();
        return;
    }
    const QSignalBlocker blocker(m_treeWidget);
    CollectShapes();
    BuildShapeTree();
}

void OvraGeometryTreeMgr::SyncSelectionFromViewer()
{
    if (!m_treeWidget)
        return;
    const QSignalBlocker blocker(m_treeWidget);
    // Shapes whose names have no row, such as skipped feature inputs, simply stay unselected.
    m_treeWidget->clearSelection();
    const std::vector<TopoDS_Shape> selection = OvraSelectionMgr::GetInstance()->GetshapeListNoptr();
    for (const TopoDS_Shape& shape : selection) {
        const QString name = QString::fromStdString(ShapeLabelMgr::GetInstance()->GetShapeName(&shape));
        const auto found = m_itemsByName.find(name);
        if (found != m_itemsByName.end())
            found->second->setSelected(true);
    }
}

void OvraGeometryTreeMgr::m_Slot_onSelectionChanged()
{
    shape_tree::CopyTreeSelectionToStore(m_treeWidget);
    Q_EMIT m_geometryTree_signal_SelectionChanged();
}

void OvraGeometryTreeMgr::m_Slot_showContextMenu()
{
    QAction* zoom = nullptr;
    // The lambda runs while the menu is built, before exec, so zoom is set by the time the choice
    // is compared. It places "Zoom To" before the group action.
    QAction* chosen = shape_tree::RunShapeContextMenu(m_treeWidget, [this, &zoom](QMenu& menu) {
        zoom = menu.addAction(tr("Zoom To"));
        menu.addSeparator();
    });
    // With nothing selected no menu opens and zoom stays null, so the null check keeps a null
    // choice from matching.
    if (chosen && chosen == zoom)
        m_Slot_ZoomToSelection();
}

void OvraGeometryTreeMgr::m_Slot_ZoomToSelection()
{
    shape_tree::ZoomViewerToSelection(tr("No Geometry Viewer!"));
}
