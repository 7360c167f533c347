#pragma once
// The group tree of the CAD editor's "Group" tab: one row per named shape group with a row per
// member shape. Selecting member rows selects those shapes everywhere. The tree widget belongs
// to the widget that embeds it; without one the manager only keeps what it would show.

#include "ovra_gui_platform_export.h"

#include "ShapeTreeTypes.h"

#include <QObject>

#include <string>
#include <vector>

class QTreeWidget;

class OVRA_GUI_PLATFORM_EXPORT OvraGeometryGroupTreeMgr : public QObject
{
    Q_OBJECT

public:
    explicit OvraGeometryGroupTreeMgr(QObject* parent = nullptr);
    ~OvraGeometryGroupTreeMgr() override;

    void SetTreeWidget(QTreeWidget* tree);
    QTreeWidget* GetTreeWidget() const { return m_treeWidget; }

    // Rebuilds the group layout from OvraGroupDataMgr, the widget's signals blocked.
    void ReloadGroups();

    // The group names shown after the last reload, in the store's order.
    const std::vector<std::string>& GetShownGroups() const { return m_groups; }

    void BuildGroupTree();
    // The classification layout: shapes by their own type, with their materials.
    void CollectShapes();
    void BuildShapeTree();

    const ShapeCategoryMap& GetShapesByCategory() const { return m_shapesByCategory; }
    const ShapeItemMap& GetItemsByName() const { return m_itemsByName; }

Q_SIGNALS:
    void m_geometryTree_signal_SelectionChanged();

public Q_SLOTS:
    void m_Slot_RefreshGeometryTree();

private Q_SLOTS:
    void m_Slot_onSelectionChanged();
    void m_Slot_showContextMenu();

private:
    QTreeWidget* m_treeWidget = nullptr;
    ShapeCategoryMap m_shapesByCategory;
    ShapeItemMap m_itemsByName;
    std::vector<std::string> m_groups;
};
