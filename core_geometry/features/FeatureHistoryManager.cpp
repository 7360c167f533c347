// Placeholder definitions so that the library links while the history is written.

#include "FeatureHistoryManager.h"

FeatureHistoryManager& FeatureHistoryManager::GetInstance()
{
    static FeatureHistoryManager instance;
    return instance;
}

FeatureHistoryManager::FeatureHistoryManager() = default;
FeatureHistoryManager::~FeatureHistoryManager() = default;

void FeatureHistoryManager::RebuildFromLabels(const std::vector<TDF_Label>& labels)
{
    if (labels.empty()) {
        m_items.clear();
        m_nextId = 1;
        m_labelIndexDirty = true;
    }
}
