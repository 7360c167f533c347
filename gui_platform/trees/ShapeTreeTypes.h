#pragma once
// A shape as a row of the geometry and group trees, and the maps each tree manager keeps.

#include <QString>

#include <map>
#include <vector>

class QTreeWidgetItem;

struct ShapeTreeEntry
{
    QString name;
    QString material;
    bool visible = true;
    // The shape's label feeds a recorded feature.
    bool featureInput = false;
};

using ShapeCategoryMap = std::map<QString, std::vector<ShapeTreeEntry>>;
using ShapeItemMap = std::map<QString, QTreeWidgetItem*>;

