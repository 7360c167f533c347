// Bringing the history back in line with the document's shape labels, and the labels that
// have to go when shapes are deleted.

#include "FeatureHistoryManager.h"

#include "FeatureDocAccess.h"
#include "ShapeLabelMgr.h"

#include <algorithm>
#include <unordered_set>

namespace {

// Prefers the name the label manager has for the label's shape and falls back to "Shape" plus the
// number when that name is empty; callers pass the item id, so id 7 with no shape name gives
// "Shape7".
std::string DefaultDisplayName(const TDF_Label& label, int number)
{
    const std::string name = ShapeLabelMgr::GetInstance()->GetShapeNameByLabel(label);
    if (!name.empty())
        return name;
    return "Shape" + std::to_string(number);
}

} // namespace

// Turns an item into a plain shape entry after its shape kind changed: its type becomes the
// label's current kind, and its inputs, parameters and rebuild function are dropped. It keeps its
// id, label and creationOrder. shapeKind is set equal to type so that the next kind check sees a
// match.
void FeatureHistoryManager::ResetToPlainItem(FeatureHistoryItem& item)
{
    item.type = ovra_features::ShapeKindOfLabel(item.label);
    item.name = DefaultDisplayName(item.label, item.id);
    item.inputs.clear();
    item.parameters.clear();
    item.rebuildFunc = nullptr;
    item.suppressed = false;
    item.shapeKind = item.type;
}

// Items built later from a stored record of this type take a copy of this function; an empty
// function removes the entry, so such items then get none. Items that already exist keep what they
// were given.
void FeatureHistoryManager::SetRestoredRebuildFunc(const std::string& type, FeatureRebuildFunc rebuildFunc)
{
    if (rebuildFunc)
        m_restoredRebuildFuncs[type] = std::move(rebuildFunc);
    else
        m_restoredRebuildFuncs.erase(type);
}

// An empty label list clears the whole history and restarts ids at 1. When the history is already
// empty, ids restart at 1 as well; otherwise existing ids keep counting up and reconciliation
// keeps the matching items.
void FeatureHistoryManager::RebuildFromLabels(const std::vector<TDF_Label>& labels)
{
    if (labels.empty()) {
        m_items.clear();
        m_nextId = 1;
        m_idsAscending = true;
        MarkLabelIndexDirty();
        return;
    }
    if (m_items.empty()) {
        m_nextId = 1;
        m_idsAscending = true;
    }
    ReconcileWithLabels(labels);
}

// Works in three passes: drop items whose label is not among the labels, reset kept items whose
// shape kind changed, then append an item for each label that has none yet. Kept items stay in
// their relative order, and new ones follow in label order.
void FeatureHistoryManager::ReconcileWithLabels(const std::vector<TDF_Label>& labels)
{
    // A label with an empty entry adds nothing here, so no item can match it.
    std::unordered_set<std::string> present;
    for (const TDF_Label& label : labels) {
        const std::string entry = ovra_features::EntryOf(label);
        if (!entry.empty())
            present.insert(entry);
    }

    std::vector<FeatureHistoryItem> kept;
    kept.reserve(m_items.size());
    for (FeatureHistoryItem& item : m_items) {
        if (!item.label.IsNull() && present.count(ovra_features::EntryOf(item.label)) != 0)
            kept.push_back(std::move(item));
    }
    m_items = std::move(kept);
    // Items were moved into a new vector, so the label index is invalid before GetFeatureByLabel
    // is used in the passes below.
    MarkLabelIndexDirty();

    for (FeatureHistoryItem& item : m_items) {
        const std::string kind = ovra_features::ShapeKindOfLabel(item.label);
        // An item with no recorded kind adopts the current one; a different recorded kind means
        // the label now holds another kind of shape, so the item's feature data no longer fits it.
        if (item.shapeKind.empty())
            item.shapeKind = kind;
        else if (item.shapeKind != kind)
            ResetToPlainItem(item);
    }

    for (const TDF_Label& label : labels) {
        // A label that appears twice in the list gets only one item, because the item added for
        // its first occurrence is indexed at once.
        if (label.IsNull() || GetFeatureByLabel(label) != nullptr)
            continue;
        FeatureHistoryItem item;
        item.id = m_nextId++;
        item.label = label;
        item.suppressed = false;
        item.creationOrder = static_cast<int>(m_items.size());
        // With a stored record on the label, the item takes the record's type, parameters and
        // inputs, plus any rebuild function registered for that type; without one it is a plain
        // item typed by its shape kind.
        if (!RestoreMetaFromLabel(label, item.type, item.parameters, item.inputs)) {
            item.type = ovra_features::ShapeKindOfLabel(label);
            item.parameters.clear();
            item.inputs.clear();
        } else {
            const auto restored = m_restoredRebuildFuncs.find(item.type);
            if (restored != m_restoredRebuildFuncs.end())
                item.rebuildFunc = restored->second;
        }
        item.name = DefaultDisplayName(label, item.id);
        // Always taken from the shape, even when type came from the record, so later kind checks
        // compare against the shape itself.
        item.shapeKind = ovra_features::ShapeKindOfLabel(label);
        m_items.push_back(std::move(item));
        // Keep the index current instead of rebuilding it for every label.
        IndexLastItem();
    }

    RenumberCreationOrder();
    MarkLabelIndexDirty();
}

// Examines only the changed labels. One whose shape in the label manager is null counts as gone
// and loses its items; the others get the same kind check or new item as in ReconcileWithLabels.
// There is no renumbering of creationOrder and no final index invalidation here.
void FeatureHistoryManager::ReconcileChangedLabels(const std::vector<TDF_Label>& changed)
{
    if (changed.empty())
        return;
    // Only these labels can have gained or lost their shape or changed its kind; the items of
    // every other label stay as they are.
    std::vector<TDF_Label> gone;
    std::vector<TDF_Label> present;
    for (const TDF_Label& label : changed) {
        if (label.IsNull())
            continue;
        if (ShapeLabelMgr::GetInstance()->GetShapeByLabel(label).IsNull())
            gone.push_back(label);
        else
            present.push_back(label);
    }
    if (!gone.empty()) {
        // Labels of one document compare by identity, which costs no entry text per item.
        std::vector<std::size_t> removed;
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            const TDF_Label& label = m_items[i].label;
            if (!label.IsNull() && std::find(gone.begin(), gone.end(), label) != gone.end())
                removed.push_back(i);
        }
        // An undone step took away recent labels, whose items are near the end: the items
        // before them keep their positions and their places in the index.
        RemovePositions(removed);
    }
    for (const TDF_Label& label : present) {
        if (FeatureHistoryItem* item = GetFeatureByLabel(label)) {
            const std::string kind = ovra_features::ShapeKindOfLabel(label);
            if (item->shapeKind.empty())
                item->shapeKind = kind;
            else if (item->shapeKind != kind)
                ResetToPlainItem(*item);
            continue;
        }
        FeatureHistoryItem item;
        item.id = m_nextId++;
        item.label = label;
        item.suppressed = false;
        item.creationOrder = static_cast<int>(m_items.size());
        if (!RestoreMetaFromLabel(label, item.type, item.parameters, item.inputs)) {
            item.type = ovra_features::ShapeKindOfLabel(label);
            item.parameters.clear();
            item.inputs.clear();
        } else {
            const auto restored = m_restoredRebuildFuncs.find(item.type);
            if (restored != m_restoredRebuildFuncs.end())
                item.rebuildFunc = restored->second;
        }
        item.name = DefaultDisplayName(label, item.id);
        item.shapeKind = ovra_features::ShapeKindOfLabel(label);
        m_items.push_back(std::move(item));
        IndexLastItem();
    }
}

// Collects what a deletion of these labels takes along. The result starts with the given labels
// (null, empty-entry and duplicate labels skipped), in order. Each pass then adds every item whose
// own label or any input is already collected, plus inputs of those items that no other item uses
// and whose shape is hidden. Passes repeat until one adds nothing. Example: deleting A, where C
// has inputs A and a hidden B used by nothing else, yields A, C, B.
std::vector<TDF_Label> FeatureHistoryManager::CollectDeleteClosureLabels(const std::vector<TDF_Label>& labels) const
{
    std::vector<TDF_Label> result;
    std::unordered_set<std::string> closure;
    for (const TDF_Label& label : labels) {
        if (label.IsNull())
            continue;
        const std::string entry = ovra_features::EntryOf(label);
        if (entry.empty())
            continue;
        if (closure.insert(entry).second)
            result.push_back(label);
    }

    ShapeLabelMgr* labelMgr = ShapeLabelMgr::GetInstance();
    bool added = true;
    while (added) {
        added = false;
        // Recomputed on every pass, because the closure grows between passes.
        std::vector<bool> marked(m_items.size(), false);
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            const FeatureHistoryItem& item = m_items[i];
            const std::string own = ovra_features::EntryOf(item.label);
            // An item already in the closure is marked too, so its own inputs become candidates.
            bool hit = !own.empty() && closure.count(own) != 0;
            for (std::size_t k = 0; !hit && k < item.inputs.size(); ++k) {
                if (!item.inputs[k].IsNull() && closure.count(ovra_features::EntryOf(item.inputs[k])) != 0)
                    hit = true;
            }
            if (!hit)
                continue;
            marked[i] = true;
            if (!own.empty() && closure.insert(own).second) {
                result.push_back(item.label);
                added = true;
            }
        }

        // Inputs of items outside the closure in this pass; such an input must stay.
        std::unordered_set<std::string> stillNeeded;
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            if (marked[i])
                continue;
            for (const TDF_Label& input : m_items[i].inputs) {
                if (!input.IsNull())
                    stillNeeded.insert(ovra_features::EntryOf(input));
            }
        }

        for (std::size_t i = 0; i < m_items.size(); ++i) {
            if (!marked[i])
                continue;
            for (const TDF_Label& input : m_items[i].inputs) {
                if (input.IsNull())
                    continue;
                const std::string entry = ovra_features::EntryOf(input);
                if (entry.empty() || closure.count(entry) != 0 || stillNeeded.count(entry) != 0)
                    continue;
                const TopoDS_Shape shape = labelMgr->GetShapeByLabel(input);
                // Only inputs that still have a shape, and whose shape GetShapeVisibilty reports
                // as not visible, are pulled in.
                if (shape.IsNull() || labelMgr->GetShapeVisibilty(shape))
                    continue;
                closure.insert(entry);
                result.push_back(input);
                added = true;
            }
        }
    }
    return result;
}
