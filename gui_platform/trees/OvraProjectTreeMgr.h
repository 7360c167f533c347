#pragma once
// The project outline of the "Project Tree" dock: a fixed tree that does not follow the
// document. Double-clicking "Geometry Model" brings the CAD window forward, "Parameter" opens
// the parameter editor. The tree widget belongs to the dock.

#include "ovra_gui_platform_export.h"

#include <QObject>

class QTreeWidget;
class QTreeWidgetItem;

class OVRA_GUI_PLATFORM_EXPORT OvraProjectTreeMgr : public QObject
{
    Q_OBJECT

public:
    explicit OvraProjectTreeMgr(QObject* parent = nullptr);
    ~OvraProjectTreeMgr() override;

    void SetTreeWidget(QTreeWidget* tree);
    QTreeWidget* GetTreeWidget() const { return m_treeWidget; }

private Q_SLOTS:
    void m_Slot_showTreeContextMenu();
    void m_Slot_onDoubleClickItem(QTreeWidgetItem* item, int column);

private:
    void InitTree();

    QTreeWidget* m_treeWidget = nullptr;
};
