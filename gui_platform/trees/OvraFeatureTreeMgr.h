#pragma once
// The feature history tree of the feature dock. This first form keeps the ids of the recorded
// features that the tree shows; the tree widget comes with the docks.

#include "ovra_gui_platform_export.h"

#include <QObject>

#include <set>

class OVRA_GUI_PLATFORM_EXPORT OvraFeatureTreeMgr : public QObject
{
    Q_OBJECT

public:
    explicit OvraFeatureTreeMgr(QObject* parent = nullptr);
    ~OvraFeatureTreeMgr() override;

    // Rebuilds the tree from the feature history.
    void Refresh();

    // The ids of the features shown after the last Refresh.
    const std::set<int>& GetShownFeatureIds() const { return m_featureIds; }

Q_SIGNALS:
    void signal_FeatureActivated(int featureId);
    void signal_InputShapeActivated(QString labelEntry);

private:
    std::set<int> m_featureIds;
};
