#pragma once
// The geometry tree beside the CAD viewer: every top-level shape of the document by name under
// the rows "Solid", "Sheet" and "Line". Selecting rows selects those shapes everywhere; a
// hidden shape that feeds a recorded feature has no row. The tree widget belongs to the widget
// that embeds it.

#include "ovra_gui_platform_export.h"

#include "ShapeTreeTypes.h"

#include <QObject>

#include <TopoDS_Shape.hxx>

class QTreeWidget;

class OVRA_GUI_PLATFORM_EXPORT OvraGeometryTreeMgr : public QObject
{
    Q_OBJECT

public:
    explicit OvraGeometryTreeMgr(QObject* parent = nullptr);
    ~OvraGeometryTreeMgr() override;

    void SetTreeWidget(QTreeWidget* tree);
    QTreeWidget* GetTreeWidget() const { return m_treeWidget; }

    // Selects the rows of the selection store's shapes with the widget's signals blocked, so
    // no selection signal follows.
    void SyncSelectionFromViewer();

    void CollectShapes();
    void BuildShapeTree();
    static QString ClassifyShapeByContent(const TopoDS_Shape& shape);

    const ShapeCategoryMap& GetShapesByCategory() const { return m_shapesByCategory; }
    const ShapeItemMap& GetItemsByName() const { return m_itemsByName; }

Q_SIGNALS:
    void m_geometryTree_signal_SelectionChanged();

public Q_SLOTS:
    void m_Slot_RefreshGeometryTree();

private Q_SLOTS:
    void m_Slot_onSelectionChanged();
    void m_Slot_showContextMenu();
    void m_Slot_ZoomToSelection();

private:
    QTreeWidget* m_treeWidget = nullptr;
    ShapeCategoryMap m_shapesByCategory;
    ShapeItemMap m_itemsByName;
};
