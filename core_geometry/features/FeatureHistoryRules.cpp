/*
 * Membership tests deciding whether a history item is reached by a set of changed labels.
 */
#include "FeatureHistoryRules.h"

#include <algorithm>

namespace ovra_features {

bool ContainsLabel(const std::vector<TDF_Label>& labels, const TDF_Label& label)
{
    return std::find(labels.begin(), labels.end(), label) != labels.end();
}

bool DependsOnAny(const FeatureHistoryItem& item, const std::vector<TDF_Label>& labels)
{
    if (!item.inputs.empty()) {
        for (const TDF_Label& input : item.inputs) {
            if (ContainsLabel(labels, input))
                return true;
        }
        return false;
    }
    // An item without inputs counts only when it rebuilds from a stored source shape of its own
    // label.
    return item.rebuildFunc && item.parameters.contains(QStringLiteral("sourceBrep")) &&
           ContainsLabel(labels, item.label);
}

} // namespace ovra_features
