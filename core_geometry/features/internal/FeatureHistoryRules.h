#pragma once
// Dependency rules shared by the history's removal, suppression and rebuild.

#include "FeatureHistoryItem.h"

#include <vector>

namespace ovra_features {

bool ContainsLabel(const std::vector<TDF_Label>& labels, const TDF_Label& label);

// True when the item's result depends on one of the labels: through its inputs, or, for a
// feature that replaced the shape of its own label and carries its source shape
// ("sourceBrep"), through its own label.
bool DependsOnAny(const FeatureHistoryItem& item, const std::vector<TDF_Label>& labels);

} // namespace ovra_features
