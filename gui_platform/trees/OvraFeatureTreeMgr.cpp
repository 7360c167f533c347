#include "OvraFeatureTreeMgr.h"

#include "FeatureHistoryManager.h"

OvraFeatureTreeMgr::OvraFeatureTreeMgr(QObject* parent) : QObject(parent) {}

OvraFeatureTreeMgr::~OvraFeatureTreeMgr() = default;

void OvraFeatureTreeMgr::Refresh()
{
    m_featureIds.clear();
    for (const FeatureHistoryItem& item : FeatureHistoryManager::GetInstance().GetAllFeatures())
        m_featureIds.insert(item.id);
}
