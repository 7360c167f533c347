#include "ShapeVisibilityChanges.h"

#include "OvraSelectionMgr.h"
#include "ShapeLabelMgr.h"

#include <TCollection_AsciiString.hxx>
#include <TDF_Tool.hxx>

#include <set>
#include <string>

namespace {

std::string entryOf(const TDF_Label& label)
{
    if (label.IsNull())
        return std::string();
    TCollection_AsciiString entry;
    TDF_Tool::Entry(label, entry);
    return entry.ToCString();
}

// The label entries of the selected shapes, in selection order, each once.
std::vector<std::pair<std::string, TopoDS_Shape>> selectedEntries()
{
    std::vector<std::pair<std::string, TopoDS_Shape>> entries;
    std::set<std::string> seen;
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    const std::vector<TopoDS_Shape> selection = OvraSelectionMgr::GetInstance()->GetshapeListNoptr();
    for (const TopoDS_Shape& shape : selection) {
        if (shape.IsNull())
            continue;
        const std::string entry = entryOf(labels->GetShapeLabel(shape));
        if (entry.empty() || !seen.insert(entry).second)
            continue;
        entries.emplace_back(entry, shape);
    }
    return entries;
}

ShapeVisibilityChange changeOf(const std::string& entry, const TopoDS_Shape& shape, bool visible)
{
    ShapeVisibilityChange change;
    change.entry = entry;
    change.visibleBefore = ShapeLabelMgr::GetInstance()->GetShapeVisibilty(shape);
    change.visibleAfter = visible;
    return change;
}

} // namespace

std::vector<ShapeVisibilityChange> BuildSelectionVisibilityChanges(bool visible)
{
    std::vector<ShapeVisibilityChange> changes;
    for (const auto& [entry, shape] : selectedEntries())
        changes.push_back(changeOf(entry, shape, visible));
    return changes;
}

std::vector<ShapeVisibilityChange> BuildShowAllVisibilityChanges()
{
    std::vector<ShapeVisibilityChange> changes;
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    for (const TDF_Label& label : labels->GetAllShapeLabes()) {
        const std::string entry = entryOf(label);
        if (!entry.empty())
            changes.push_back(changeOf(entry, labels->GetShapeByLabel(label), true));
    }
    return changes;
}

std::vector<ShapeVisibilityChange> BuildShowOnlySelectionVisibilityChanges()
{
    std::vector<ShapeVisibilityChange> changes;
    std::set<std::string> selected;
    for (const auto& [entry, shape] : selectedEntries()) {
        selected.insert(entry);
        changes.push_back(changeOf(entry, shape, true));
    }
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    for (const TDF_Label& label : labels->GetAllShapeLabes()) {
        const std::string entry = entryOf(label);
        if (!entry.empty() && !selected.count(entry))
            changes.push_back(changeOf(entry, labels->GetShapeByLabel(label), false));
    }
    return changes;
}
