#pragma once
// The feature history tree of the "Feature History" dock: per recorded feature its result
// shape, the feature and the shapes it consumed. Right-click suppresses or unsuppresses a
// feature; a double click asks the main window to show the feature or the input shape. The
// tree widget belongs to the dock.

#include "ovra_gui_platform_export.h"

#include <QObject>
#include <QPoint>
#include <QString>

#include <set>

class QTreeWidget;
class QTreeWidgetItem;

class OVRA_GUI_PLATFORM_EXPORT OvraFeatureTreeMgr : public QObject
{
    Q_OBJECT

public:
    explicit OvraFeatureTreeMgr(QObject* parent = nullptr);
    ~OvraFeatureTreeMgr() override;

    void SetTreeWidget(QTreeWidget* tree);
    QTreeWidget* GetTreeWidget() const { return m_treeWidget; }

    // Rebuilds every row from the feature history (the ids are kept without a widget too).
    void Refresh();
    // What the context menu's "Suppress" (suppress true) and "Unsuppress" do: one step of the
    // command manager's undo, then the tree shown anew. False when nothing changed.
    bool ApplySuppression(int featureId, bool suppress);

    // The ids of the features shown after the last Refresh.
    const std::set<int>& GetShownFeatureIds() const { return m_featureIds; }

Q_SIGNALS:
    void signal_FeatureActivated(int featureId);
    void signal_InputShapeActivated(const QString& labelEntry);

private Q_SLOTS:
    void OnItemDoubleClicked(QTreeWidgetItem* item, int column);
    void OnContextMenuRequested(const QPoint& pos);

private:
    QTreeWidget* m_treeWidget = nullptr;
    std::set<int> m_featureIds;
};
