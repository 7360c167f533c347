#pragma once
// The geometry group tree of the CAD editor. This first form keeps the names of the groups
// that the tree shows; the tree widget comes with the CAD editor.

#include "ovra_gui_platform_export.h"

#include <QObject>

#include <string>
#include <vector>

class OVRA_GUI_PLATFORM_EXPORT OvraGeometryGroupTreeMgr : public QObject
{
    Q_OBJECT

public:
    explicit OvraGeometryGroupTreeMgr(QObject* parent = nullptr);
    ~OvraGeometryGroupTreeMgr() override;

    // Reloads every group of OvraGroupDataMgr.
    void ReloadGroups();

    // The group names shown after the last reload, in the store's order.
    const std::vector<std::string>& GetShownGroups() const { return m_groups; }

private:
    std::vector<std::string> m_groups;
};
