#pragma once
// One recorded modelling feature of the history.

#include <TDF_Label.hxx>

#include <QVariantMap>

#include <functional>
#include <string>
#include <vector>

// Computes a feature's result again on the given label from the given parameters;
// true when a usable shape was put on the label.
using FeatureRebuildFunc = std::function<bool(const TDF_Label&, const QVariantMap&)>;

struct FeatureHistoryItem
{
    int id = 0;
    std::string type;
    std::string name;
    TDF_Label label;
    std::vector<TDF_Label> inputs;
    bool suppressed = false;
    int creationOrder = 0;
    std::string shapeKind;
    QVariantMap parameters;
    FeatureRebuildFunc rebuildFunc;
};
