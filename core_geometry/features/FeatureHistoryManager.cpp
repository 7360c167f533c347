// Recording, lookups, suppression, reordering and removal of history items.

#include "FeatureHistoryManager.h"

#include "ShapeLabelLayout.h"

#include "FeatureDocAccess.h"
#include "FeatureHistoryRules.h"
#include "FeatureDressingReferences.h"
#include "ParametricFeatureManager.h"
#include "ShapeLabelMgr.h"

#include <algorithm>
#include <unordered_set>

namespace {

// Equal only when both lists have the same length and the same label at every index, so the same
// inputs in another order count as different; two empty lists are equal.
bool SameInputs(const std::vector<TDF_Label>& a, const std::vector<TDF_Label>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!(a[i] == b[i]))
            return false;
    }
    return true;
}

// Decides whether a recording call repeats an item that is already there. The id, suppression
// flag, creation order and shape kind are not compared. Rebuild functions are compared only by
// whether one is set, since a std::function cannot be compared by value.
bool IsSameRecord(const FeatureHistoryItem& item, const std::string& type, const std::string& name,
                  const TDF_Label& label, const std::vector<TDF_Label>& inputs,
                  const QVariantMap& parameters, bool hasRebuild)
{
    return item.type == type && item.name == name && item.label == label &&
           SameInputs(item.inputs, inputs) && item.parameters == parameters &&
           static_cast<bool>(item.rebuildFunc) == hasRebuild;
}

// A new, unsuppressed record at the end of the history.
FeatureHistoryItem NewRecord(int id, const std::string& type, const std::string& name, const TDF_Label& label,
                             const std::vector<TDF_Label>& inputs, int creationOrder)
{
    FeatureHistoryItem item;
    item.id = id;
    item.type = type;
    item.name = name;
    item.label = label;
    item.inputs = inputs;
    item.suppressed = false;
    item.creationOrder = creationOrder;
    item.shapeKind = ovra_features::ShapeKindOfLabel(label);
    return item;
}

} // namespace

FeatureHistoryManager& FeatureHistoryManager::GetInstance()
{
    // The history's single shared state lives in this function-local static, which is built on the
    // first call; C++11 makes that first construction happen once even when threads race.
    static FeatureHistoryManager instance;
    return instance;
}

FeatureHistoryManager::FeatureHistoryManager() = default;
FeatureHistoryManager::~FeatureHistoryManager() = default;

// ---- recording ----------------------------------------------------------------------

int FeatureHistoryManager::AddFeature(const std::string& type, const std::string& name,
                                      const TDF_Label& label, const std::vector<TDF_Label>& inputs)
{
    // Only a labelled call can match an existing item, and only the latest item of that label (the
    // one GetFeatureByLabel returns). A repeat of that record revives it by clearing its flag
    // instead of appending a duplicate. A null label always appends.
    if (!label.IsNull()) {
        FeatureHistoryItem* existing = GetFeatureByLabel(label);
        if (existing && IsSameRecord(*existing, type, name, label, inputs, QVariantMap(), false)) {
            existing->suppressed = false;
            return existing->id;
        }
    }
    // The id comes from m_nextId before it is incremented. creationOrder is the size before the
    // push, which is the new item's position: with 3 items, the new one gets creationOrder 3.
    m_items.push_back(NewRecord(m_nextId++, type, name, label, inputs, static_cast<int>(m_items.size())));
    // Must follow the push_back, because IndexLastItem reads m_items.back().
    IndexLastItem();
    return m_items.back().id;
}

int FeatureHistoryManager::AddFeature(const std::string& type, const std::string& name,
                                      const TDF_Label& label, const std::vector<TDF_Label>& inputs,
                                      const QVariantMap& parameters, FeatureRebuildFunc rebuildFunc)
{
    if (!label.IsNull()) {
        FeatureHistoryItem* existing = GetFeatureByLabel(label);
        // The match also needs the same parameters and the same presence of a rebuild function, so
        // a call with changed parameters appends a new item.
        if (existing && IsSameRecord(*existing, type, name, label, inputs, parameters,
                                     static_cast<bool>(rebuildFunc))) {
            existing->suppressed = false;
            // The redone step brought the feature's own shape back: a kind remembered from
            // before it would make the reconciliation take the item for a plain shape.
            existing->shapeKind = ovra_features::ShapeKindOfLabel(label);
            // IsSameRecord has already required that both sides have a rebuild function or neither
            // does, so this only swaps in the newer callable.
            if (rebuildFunc)
                existing->rebuildFunc = std::move(rebuildFunc);
            return existing->id;
        }
    }
    FeatureHistoryItem item = NewRecord(m_nextId++, type, name, label, inputs, static_cast<int>(m_items.size()));
    item.parameters = parameters;
    item.rebuildFunc = std::move(rebuildFunc);
    m_items.push_back(std::move(item));
    // Unlike the parameterless overload, which never writes to the document, a new item recorded
    // here also gets its record written on its label.
    PersistMetaToLabel(label, type, parameters, inputs);
    IndexLastItem();
    return m_items.back().id;
}

int FeatureHistoryManager::RestoreRedoneFeature(const std::string& type, const std::string& name,
                                                const TDF_Label& label, const std::vector<TDF_Label>& inputs,
                                                const QVariantMap& parameters, FeatureRebuildFunc rebuildFunc,
                                                bool sharesLabel)
{
    // When sharesLabel is set, the lookup is skipped and a new item is always appended.
    if (!label.IsNull() && !sharesLabel) {
        // The reconciliation after the step may already have made an item from the stored record.
        // It never does for a label that kept items of its own through the undo: the item found
        // there is another feature's (the box's own under its slice), not this one's.
        if (FeatureHistoryItem* existing = GetFeatureByLabel(label)) {
            // The item found is overwritten in place rather than compared, so it keeps its id and
            // position and takes the redone feature's data.
            existing->type = type;
            existing->name = name;
            existing->inputs = inputs;
            existing->parameters = parameters;
            existing->suppressed = false;
            // The redone step brought the feature's own shape back: a kind remembered from
            // before it would make the reconciliation take the item for a plain shape.
            existing->shapeKind = ovra_features::ShapeKindOfLabel(label);
            if (rebuildFunc)
                existing->rebuildFunc = std::move(rebuildFunc);
            return existing->id;
        }
    }
    FeatureHistoryItem item = NewRecord(m_nextId++, type, name, label, inputs, static_cast<int>(m_items.size()));
    item.parameters = parameters;
    item.rebuildFunc = std::move(rebuildFunc);
    if (!label.IsNull())
        item.shapeKind = ovra_features::ShapeKindOfLabel(label);
    m_items.push_back(std::move(item));
    // The redone transaction wrote the record back with everything else: rewriting it here would
    // be a change to the document that no step owns.
    if (!label.IsNull() && label.FindChild(ShapeLabelTag::FeatureRecord, Standard_False).IsNull())
        PersistMetaToLabel(label, type, parameters, inputs);
    IndexLastItem();
    return m_items.back().id;
}

// Returns false for a null label, or when the new inputs would be produced only by items after
// this one. A label with no item gets a new one through the parameterless AddFeature.
bool FeatureHistoryManager::UpsertFeature(const std::string& type, const std::string& name,
                                          const TDF_Label& label, const std::vector<TDF_Label>& inputs)
{
    if (label.IsNull())
        return false;
    FeatureHistoryItem* item = GetFeatureByLabel(label);
    if (!item) {
        AddFeature(type, name, label, inputs);
        return true;
    }
    // The pointer points into m_items' contiguous storage, so subtracting data() gives its
    // position.
    const std::size_t position = static_cast<std::size_t>(item - m_items.data());
    // The check runs before any field changes, so a refused upsert leaves the item exactly as it
    // was.
    if (!AreInputsResolvableAt(position, inputs))
        return false;
    item->type = type;
    item->name = name;
    item->inputs = inputs;
    item->suppressed = false;
    item->shapeKind = ovra_features::ShapeKindOfLabel(item->label);
    // A record already in the document follows the new type and inputs.
    if (!item->label.FindChild(ShapeLabelTag::FeatureRecord, Standard_False).IsNull())
        PersistMetaToLabel(item->label, item->type, item->parameters, item->inputs);
    return true;
}

// ---- input order ----------------------------------------------------------------------

int FeatureHistoryManager::FindPosition(int id) const
{
    // Binary search is used only while ids ascend with position. For example, with ids 1, 2, 5,
    // looking up 4 lands on 5, whose id differs, so the result is -1. After a reorder, the linear
    // scan is used instead.
    if (m_idsAscending) {
        const auto found = std::lower_bound(m_items.begin(), m_items.end(), id,
                                            [](const FeatureHistoryItem& item, int value) { return item.id < value; });
        return found != m_items.end() && found->id == id ? static_cast<int>(found - m_items.begin()) : -1;
    }
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].id == id)
            return static_cast<int>(i);
    }
    return -1;
}

bool FeatureHistoryManager::AreInputsResolvableAt(std::size_t position,
                                                  const std::vector<TDF_Label>& inputs) const
{
    // Each non-null input must either be produced by an item before position or by no item after
    // it. An input that no item produces passes. An input whose only producer comes later fails.
    for (const TDF_Label& input : inputs) {
        if (input.IsNull())
            continue;
        bool producedBefore = false;
        // The std::min keeps the scan inside the list when position lies beyond it. The j-- > 0
        // form visits position-1 down to 0 without unsigned underflow.
        for (std::size_t j = std::min(position, m_items.size()); j-- > 0;) {
            if (m_items[j].label == input) {
                producedBefore = true;
                break;
            }
        }
        if (producedBefore)
            continue;
        // The item at position itself is checked by neither loop, so a feature whose input is its
        // own label passes unless a later item also produces that label.
        for (std::size_t j = position + 1; j < m_items.size(); ++j) {
            if (m_items[j].label == input)
                return false;
        }
    }
    return true;
}

bool FeatureHistoryManager::IsInputOrderValid(const FeatureHistoryItem& item) const
{
    // An unknown id also yields false, so setters refuse items that are not in this history.
    if (m_items.empty())
        return false;
    const int position = FindPosition(item.id);
    if (position < 0)
        return false;
    return AreInputsResolvableAt(static_cast<std::size_t>(position), item.inputs);
}

// ---- lookups --------------------------------------------------------------------------

namespace {

// Each entry keeps the id of its latest item in last, and the ids before it in earlier, in append
// order. Appending ids 3, 7 and 9 for one entry leaves earlier as [3, 7] and last as 9. Items
// whose entry is empty are not indexed.
template <class Index>
void IndexItem(Index& index, const std::string& entry, int id)
{
    if (entry.empty())
        return;
    // try_emplace adds a default slot only for a new entry; second is false when the entry already
    // existed, and then the old last moves to earlier.
    const auto slot = index.try_emplace(entry);
    if (!slot.second)
        slot.first->second.earlier.push_back(slot.first->second.last);
    slot.first->second.last = id;
}

} // namespace

// The index is rebuilt lazily from m_items in position order, so the item later in the list always
// ends up as last. It is changed from const lookups, so its members must be mutable.
void FeatureHistoryManager::EnsureLabelIndexCache() const
{
    if (!m_labelIndexDirty)
        return;
    m_labelIndex.clear();
    for (const FeatureHistoryItem& item : m_items)
        IndexItem(m_labelIndex, ovra_features::EntryOf(item.label), item.id);
    m_labelIndexDirty = false;
}

void FeatureHistoryManager::MarkLabelIndexDirty() const
{
    m_labelIndexDirty = true;
}

void FeatureHistoryManager::IndexLastItem()
{
    // An appended item is the last one of its label, as a rebuild of the index would find
    // it; a dirty index is rebuilt whole at the next lookup anyway. Recording many features
    // in a row (an import) thus stays linear.
    if (m_labelIndexDirty || m_items.empty())
        return;
    IndexItem(m_labelIndex, ovra_features::EntryOf(m_items.back().label), m_items.back().id);
}

// Keeps the index in step when one item leaves. If the index does not hold the item as expected,
// it is marked dirty rather than patched, and the next lookup rebuilds it.
void FeatureHistoryManager::UnindexItem(const FeatureHistoryItem& item) const
{
    if (m_labelIndexDirty)
        return;
    const std::string entry = ovra_features::EntryOf(item.label);
    if (entry.empty())
        return;
    const auto found = m_labelIndex.find(entry);
    if (found == m_labelIndex.end()) {
        MarkLabelIndexDirty();
        return;
    }
    LabelItems& items = found->second;
    // Removing the latest item promotes the newest earlier one: with earlier [3, 7] and last 9,
    // removing 9 leaves last 7 and earlier [3]. An entry with no items left is erased.
    if (items.last == item.id) {
        if (items.earlier.empty()) {
            m_labelIndex.erase(found);
        } else {
            items.last = items.earlier.back();
            items.earlier.pop_back();
        }
        return;
    }
    const auto earlier = std::find(items.earlier.begin(), items.earlier.end(), item.id);
    if (earlier == items.earlier.end())
        MarkLabelIndexDirty();
    else
        items.earlier.erase(earlier);
}

// The pointer points into m_items. Any push_back, removal, reorder or RestoreArrangement may move
// the storage, so it must not be kept across such calls.
FeatureHistoryItem* FeatureHistoryManager::GetFeature(int id)
{
    const int position = FindPosition(id);
    return position < 0 ? nullptr : &m_items[static_cast<std::size_t>(position)];
}

const FeatureHistoryItem* FeatureHistoryManager::GetFeature(int id) const
{
    const int position = FindPosition(id);
    return position < 0 ? nullptr : &m_items[static_cast<std::size_t>(position)];
}

const FeatureHistoryItem* FeatureHistoryManager::GetFeatureByLabel(const TDF_Label& label) const
{
    if (label.IsNull())
        return nullptr;
    EnsureLabelIndexCache();
    const auto found = m_labelIndex.find(ovra_features::EntryOf(label));
    if (found == m_labelIndex.end())
        return nullptr;
    // The index stores ids rather than positions, so items shifting in RemovePositions do not make
    // it stale; FindPosition turns the id back into a position.
    const int position = FindPosition(found->second.last);
    return position < 0 ? nullptr : &m_items[static_cast<std::size_t>(position)];
}

FeatureHistoryItem* FeatureHistoryManager::GetFeatureByLabel(const TDF_Label& label)
{
    // Casting away const on the result is valid here because this overload is only reached through
    // a non-const manager, whose items are not const.
    const FeatureHistoryItem* item = static_cast<const FeatureHistoryManager*>(this)->GetFeatureByLabel(label);
    return const_cast<FeatureHistoryItem*>(item);
}

std::vector<int> FeatureHistoryManager::FeatureIdsOfLabel(const TDF_Label& label) const
{
    std::vector<int> ids;
    if (label.IsNull())
        return ids;
    EnsureLabelIndexCache();
    const auto found = m_labelIndex.find(ovra_features::EntryOf(label));
    if (found == m_labelIndex.end())
        return ids;
    // The ids come in position order, with the latest item of the label at the end.
    ids = found->second.earlier;
    ids.push_back(found->second.last);
    return ids;
}

std::vector<FeatureHistoryItem> FeatureHistoryManager::GetAllFeatures()
{
    // The copies carry the effective suppression state, including what is inherited from
    // suppressed producers; the stored direct flags stay unchanged.
    std::vector<FeatureHistoryItem> copies = m_items;
    const std::vector<bool> effective = ComputeEffectiveSuppression();
    for (std::size_t i = 0; i < copies.size(); ++i)
        copies[i].suppressed = effective[i];
    return copies;
}

QVariantMap FeatureHistoryManager::GetFeatureParameters(const TDF_Label& label)
{
    // Scans from the back so that the latest item of the label wins, as in GetFeatureByLabel; this
    // is a linear scan, not an index lookup. Returns an empty map when there is no match.
    for (std::size_t i = m_items.size(); i-- > 0;) {
        if (m_items[i].label == label)
            return m_items[i].parameters;
    }
    return QVariantMap();
}

QVariantMap FeatureHistoryManager::GetFeatureParameters(int id)
{
    const FeatureHistoryItem* item = GetFeature(id);
    return item ? item->parameters : QVariantMap();
}

bool FeatureHistoryManager::IsInputOfAnyFeature(const TDF_Label& label) const
{
    if (label.IsNull())
        return false;
    for (const FeatureHistoryItem& item : m_items) {
        // A linear pass over every item's inputs; producing the label does not count, only reading
        // it.
        if (ovra_features::ContainsLabel(item.inputs, label))
            return true;
    }
    return false;
}

// ---- parameters and rebuild functions -------------------------------------------------

bool FeatureHistoryManager::SetParametersOf(FeatureHistoryItem* item, const QVariantMap& parameters)
{
    // Refused for a missing item or one whose inputs are out of order. For dressing types with a
    // readable "sourceBrep", the stored selection is first re-resolved against that source; other
    // parameters are stored as given.
    if (!item || !IsInputOrderValid(*item))
        return false;
    item->parameters = FeatureDressingRefs::RefreshDressingReferences(item->type, parameters);
    item->shapeKind = ovra_features::ShapeKindOfLabel(item->label);
    PersistMetaToLabel(item->label, item->type, item->parameters, item->inputs);
    return true;
}

bool FeatureHistoryManager::RestoreFeatureParameters(int id, const QVariantMap& parameters)
{
    FeatureHistoryItem* item = GetFeature(id);
    if (!item)
        return false;
    // Puts the map back exactly as given: no reference refresh, no input-order check and no write
    // to the document, unlike SetParametersOf.
    item->parameters = parameters;
    item->shapeKind = ovra_features::ShapeKindOfLabel(item->label);
    return true;
}

bool FeatureHistoryManager::SetFeatureParameters(const TDF_Label& label, const QVariantMap& parameters)
{
    return SetParametersOf(GetFeatureByLabel(label), parameters);
}

bool FeatureHistoryManager::SetFeatureParameters(int id, const QVariantMap& parameters)
{
    return SetParametersOf(GetFeature(id), parameters);
}

bool FeatureHistoryManager::SetRebuildFuncOf(FeatureHistoryItem* item, FeatureRebuildFunc rebuildFunc)
{
    // Same guard as SetParametersOf. The rebuild function only lives in memory and is never
    // written to the label.
    if (!item || !IsInputOrderValid(*item))
        return false;
    item->rebuildFunc = std::move(rebuildFunc);
    item->shapeKind = ovra_features::ShapeKindOfLabel(item->label);
    return true;
}

bool FeatureHistoryManager::SetFeatureRebuildFunc(const TDF_Label& label, FeatureRebuildFunc rebuildFunc)
{
    return SetRebuildFuncOf(GetFeatureByLabel(label), std::move(rebuildFunc));
}

bool FeatureHistoryManager::SetFeatureRebuildFunc(int id, FeatureRebuildFunc rebuildFunc)
{
    return SetRebuildFuncOf(GetFeature(id), std::move(rebuildFunc));
}

// ---- suppression ------------------------------------------------------------------------

std::vector<bool> FeatureHistoryManager::ComputeEffectiveSuppression() const
{
    // Producers always lie at earlier positions, so one forward pass, remembering the
    // latest producer of every label seen so far, computes every state from known ones.
    std::vector<bool> effective(m_items.size(), false);
    std::unordered_map<std::string, std::size_t> latestProducer;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const FeatureHistoryItem& item = m_items[i];
        if (item.suppressed) {
            effective[i] = true;
        } else {
            for (const TDF_Label& input : item.inputs) {
                if (input.IsNull())
                    continue;
                auto producer = latestProducer.find(ovra_features::EntryOf(input));
                // Only the latest producer before this item counts. If A produces L and is
                // suppressed, then B reading L is suppressed too. If an unsuppressed C produces L
                // again later, a D reading L after C stays active.
                if (producer != latestProducer.end() && effective[producer->second]) {
                    effective[i] = true;
                    break;
                }
            }
        }
        // The item's own label is recorded only after its state is set, so an item that reads and
        // produces the same label depends on the earlier producer and not on itself.
        const std::string own = ovra_features::EntryOf(item.label);
        if (!own.empty())
            latestProducer[own] = i;
    }
    return effective;
}

bool FeatureHistoryManager::IsFeatureDirectlySuppressed(int id) const
{
    const FeatureHistoryItem* item = GetFeature(id);
    return item && item->suppressed;
}

bool FeatureHistoryManager::IsFeatureEffectivelySuppressed(int id) const
{
    const int position = FindPosition(id);
    if (position < 0)
        return false;
    return ComputeEffectiveSuppression()[static_cast<std::size_t>(position)];
}

// Only the listed positions change visibility: a shape is shown exactly when its item is not
// effectively suppressed. Nothing happens without a current document.
void FeatureHistoryManager::ApplyVisibility(const std::vector<std::size_t>& positions,
                                            const std::vector<bool>& effective)
{
    if (ovra_features::CurrentDocument().IsNull())
        return;
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    for (std::size_t position : positions) {
        if (position >= m_items.size())
            continue;
        const TopoDS_Shape shape = labels->GetShapeByLabel(m_items[position].label);
        labels->SetShapeVisibilty(shape, !effective[position]);
    }
}

bool FeatureHistoryManager::SuppressFeature(int id)
{
    const int position = FindPosition(id);
    if (position < 0)
        return false;
    FeatureHistoryItem& item = m_items[static_cast<std::size_t>(position)];
    // An item that is already suppressed returns true without touching visibility.
    if (item.suppressed)
        return true;
    item.suppressed = true;
    const std::vector<bool> effective = ComputeEffectiveSuppression();
    // Only the item and its transitive dependents can change effective state, so only their shapes
    // are updated.
    ApplyVisibility(CollectDependents(static_cast<std::size_t>(position)), effective);
    return true;
}

// Sets the stored flag only; no visibility is updated and dependents are not recomputed.
bool FeatureHistoryManager::RestoreFeatureSuppression(int id, bool suppressed)
{
    FeatureHistoryItem* item = GetFeature(id);
    if (item == nullptr)
        return false;
    item->suppressed = suppressed;
    return true;
}

// Replaces the list with the given items while keeping the ids of matching present items, so ids
// held elsewhere stay valid. With present [L1 Box id 4, L1 Fillet id 7], a restored [L1 Box, L1
// Fillet, L1 Fillet] gets ids 4 and 7, and the second Fillet (ordinal 1) has no match.
void FeatureHistoryManager::RestoreArrangement(const std::vector<FeatureHistoryItem>& items)
{
    // An item's key: its label's entry, its type and how many items of that label and type
    // come before it in the same list.
    const auto keysOf = [](const std::vector<FeatureHistoryItem>& list) {
        std::vector<std::string> keys;
        keys.reserve(list.size());
        std::unordered_map<std::string, int> seen;
        for (const FeatureHistoryItem& item : list) {
            std::string key = ovra_features::EntryOf(item.label) + '\n' + item.type;
            const int ordinal = seen[key]++;
            keys.push_back(key + '\n' + std::to_string(ordinal));
        }
        return keys;
    };
    const std::vector<std::string> presentKeys = keysOf(m_items);
    std::unordered_map<std::string, int> presentIds;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        // Items without a label keep their ids through undo and redo: they match by id.
        if (!m_items[i].label.IsNull())
            presentIds.emplace(presentKeys[i], m_items[i].id);
    }
    std::unordered_set<int> used;
    std::vector<FeatureHistoryItem> restored = items;
    const std::vector<std::string> keys = keysOf(restored);
    for (std::size_t i = 0; i < restored.size(); ++i) {
        if (restored[i].label.IsNull())
            continue;
        const auto found = presentIds.find(keys[i]);
        // used ensures each present id is given to at most one restored item. Id 0 marks an item
        // that still needs one.
        if (found != presentIds.end() && used.insert(found->second).second)
            restored[i].id = found->second;
        else
            restored[i].id = 0;
    }
    // Collects the ids already given out, so the fallback ids below cannot collide with them.
    std::unordered_set<int> taken;
    for (const FeatureHistoryItem& item : restored) {
        if (item.id > 0)
            taken.insert(item.id);
    }
    for (std::size_t i = 0; i < restored.size(); ++i) {
        FeatureHistoryItem& item = restored[i];
        if (item.id > 0)
            continue;
        // Taken back or made again: its own id when no other item holds it.
        const int own = items[i].id;
        if (own > 0 && taken.insert(own).second)
            item.id = own;
        else
            taken.insert(item.id = m_nextId++);
    }
    // Raises m_nextId above every id in the list, so later AddFeature calls hand out unused ids.
    for (const FeatureHistoryItem& item : restored)
        m_nextId = std::max(m_nextId, item.id + 1);
    m_items = std::move(restored);
    // Reused and kept ids may no longer ascend with position; when they do not, FindPosition falls
    // back to its linear scan.
    m_idsAscending = std::is_sorted(m_items.begin(), m_items.end(),
                                    [](const FeatureHistoryItem& a, const FeatureHistoryItem& b) { return a.id < b.id; });
    RenumberCreationOrder();
    MarkLabelIndexDirty();
}

// ---- removal and order ---------------------------------------------------------------

std::vector<std::size_t> FeatureHistoryManager::CollectDependents(std::size_t position) const
{
    // Returns the position plus every later item that DependsOnAny of the labels collected so far,
    // growing that set as it goes, so dependents of dependents are included. For A(L1), then B
    // reading L1 and producing L2, then C reading L2, the result is [0, 1, 2], in ascending order.
    std::vector<std::size_t> result;
    if (position >= m_items.size())
        return result;
    result.push_back(position);
    std::vector<TDF_Label> labels;
    if (!m_items[position].label.IsNull())
        labels.push_back(m_items[position].label);
    for (std::size_t j = position + 1; j < m_items.size(); ++j) {
        if (!ovra_features::DependsOnAny(m_items[j], labels))
            continue;
        result.push_back(j);
        const TDF_Label& label = m_items[j].label;
        // Each label is collected once, however many dependents produce it.
        if (!label.IsNull() && !ovra_features::ContainsLabel(labels, label))
            labels.push_back(label);
    }
    return result;
}

void FeatureHistoryManager::RenumberCreationOrder()
{
    for (std::size_t i = 0; i < m_items.size(); ++i)
        m_items[i].creationOrder = static_cast<int>(i);
}

void FeatureHistoryManager::RemovePositions(const std::vector<std::size_t>& positions)
{
    // Out-of-range and repeated positions are ignored. Each item is unindexed before anything
    // moves, since UnindexItem reads its label and id.
    std::vector<bool> remove(m_items.size(), false);
    std::size_t first = m_items.size();
    for (std::size_t position : positions) {
        if (position < remove.size() && !remove[position]) {
            remove[position] = true;
            first = std::min(first, position);
            UnindexItem(m_items[position]);
        }
    }
    // Nothing valid was selected, so the list stays untouched.
    if (first >= m_items.size())
        return;
    // Only the items behind the first removed one move, and the index, which holds ids, stays
    // as it is for them: an undo that removes recent items costs what it removes.
    std::size_t kept = first;
    // Compacts in place from the first removed position. With 5 items and {1, 3} removed, items 2
    // and 4 move to 1 and 2, and their creationOrder follows.
    for (std::size_t i = first; i < m_items.size(); ++i) {
        if (remove[i])
            continue;
        if (kept != i)
            m_items[kept] = std::move(m_items[i]);
        m_items[kept].creationOrder = static_cast<int>(kept);
        ++kept;
    }
    // Drops the moved-from tail left after compaction.
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(kept), m_items.end());
}

bool FeatureHistoryManager::RemoveFeature(int id)
{
    const int position = FindPosition(id);
    if (position < 0)
        return false;
    // Removes the item together with every item that depends on it, directly or through others.
    const std::vector<std::size_t> positions = CollectDependents(static_cast<std::size_t>(position));
    if (positions.empty())
        return false;
    RemovePositions(positions);
    return true;
}

// Every item with the label is removed, at any position, along with each item that depends on one
// removed before it. The parametric registration is dropped even when no item matches.
bool FeatureHistoryManager::RemoveFeaturesByLabel(const TDF_Label& label)
{
    if (label.IsNull())
        return false;
    // The shape of this label is being deleted: its parametric registration must not
    // bring it back.
    ParametricFeatureManager::GetInstance().UnregisterFeature(label);

    std::vector<TDF_Label> labels{label};
    std::vector<std::size_t> selected;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const FeatureHistoryItem& item = m_items[i];
        if (!(item.label == label) && !ovra_features::DependsOnAny(item, labels))
            continue;
        // Positions are collected in ascending order, which is how RemovePositions expects to read
        // them.
        selected.push_back(i);
        if (!item.label.IsNull() && !ovra_features::ContainsLabel(labels, item.label))
            labels.push_back(item.label);
    }
    if (selected.empty())
        return false;
    RemovePositions(selected);
    return true;
}

namespace {

// For each item (by id), the ids of the nearest earlier producers of its inputs (-1 for a
// null input or one that no earlier item produces).
std::unordered_map<int, std::vector<int>> ProducerLists(const std::vector<FeatureHistoryItem>& items)
{
    std::unordered_map<int, std::vector<int>> lists;
    std::unordered_map<std::string, int> latestProducer;
    for (const FeatureHistoryItem& item : items) {
        std::vector<int> producers;
        for (const TDF_Label& input : item.inputs) {
            // -1 stands for a null input or one that no earlier item produces.
            int producer = -1;
            if (!input.IsNull()) {
                auto found = latestProducer.find(ovra_features::EntryOf(input));
                if (found != latestProducer.end())
                    producer = found->second;
            }
            producers.push_back(producer);
        }
        // Lists are keyed by id, so each id is taken to be unique in the list.
        lists[item.id] = std::move(producers);
        // The own label is recorded after the inputs, as in ComputeEffectiveSuppression, so an
        // item reading its own label points to the earlier producer.
        const std::string own = ovra_features::EntryOf(item.label);
        if (!own.empty())
            latestProducer[own] = item.id;
    }
    return lists;
}

} // namespace

// A move is accepted only if every item keeps exactly the same producers. With A producing L (id
// 1) and B reading L (id 2), moving B to position 0 turns B's producer from 1 into -1, so the move
// is refused.
bool FeatureHistoryManager::ReorderFeature(int id, int newPosition)
{
    if (m_items.empty() || newPosition < 0 || newPosition >= static_cast<int>(m_items.size()))
        return false;
    const int position = FindPosition(id);
    if (position < 0)
        return false;
    // The move is tried on a copy, so a refused reorder leaves m_items untouched.
    std::vector<FeatureHistoryItem> candidate = m_items;
    FeatureHistoryItem moved = std::move(candidate[static_cast<std::size_t>(position)]);
    candidate.erase(candidate.begin() + position);
    // The insert uses the index in the shortened list, so the item ends at newPosition: moving
    // position 0 to 2 in [a, b, c] gives [b, c, a].
    candidate.insert(candidate.begin() + newPosition, std::move(moved));

    if (candidate.size() != m_items.size())
        return false;
    const auto before = ProducerLists(m_items);
    const auto after = ProducerLists(candidate);
    for (const FeatureHistoryItem& item : candidate) {
        auto old = before.find(item.id);
        if (old == before.end() || old->second != after.at(item.id))
            return false;
    }
    m_items = std::move(candidate);
    // A moved item usually breaks ascending ids, and the label index must be rebuilt because the
    // order of items within a label may have changed.
    m_idsAscending = std::is_sorted(m_items.begin(), m_items.end(),
                                    [](const FeatureHistoryItem& a, const FeatureHistoryItem& b) { return a.id < b.id; });
    RenumberCreationOrder();
    MarkLabelIndexDirty();
    return true;
}
