// Rebuild of a recorded feature and of everything built on it, all or nothing.

#include "FeatureHistoryManager.h"

#include "FeatureDocAccess.h"
#include "FeatureHistoryRules.h"
#include "FeatureDressingReferences.h"
#include "ShapeLabelMgr.h"

#include <Standard_Failure.hxx>
#include <TDF_Data.hxx>
#include <TDF_Transaction.hxx>

#include <algorithm>
#include <exception>
#include <memory>

namespace {

// Ids of the features whose rebuild function runs on this thread, innermost last.
thread_local std::vector<int> t_rebuildStack;

// Pushes the id on construction and pops it on destruction, so the stack stays balanced when a
// rebuild function throws or returns early; nested rebuilds stack above it.
struct RebuildStackEntry
{
    explicit RebuildStackEntry(int id) { t_rebuildStack.push_back(id); }
    ~RebuildStackEntry()
    {
        if (!t_rebuildStack.empty())
            t_rebuildStack.pop_back();
    }
    RebuildStackEntry(const RebuildStackEntry&) = delete;
    RebuildStackEntry& operator=(const RebuildStackEntry&) = delete;
};

// Every document change of a cascade (shapes, parameter children written by rebuild
// functions, feature records) is kept in one nested data transaction, so that a failure
// takes all of them back, not only the shapes of the snapshot.
class CascadeTransaction
{
public:
    // Without a document no transaction is opened, and StillOpen, Commit and Abort then do
    // nothing.
    CascadeTransaction()
    {
        Handle(TDocStd_Document) doc = ovra_features::CurrentDocument();
        if (doc.IsNull())
            return;
        m_data = doc->GetData();
        m_transaction = std::make_unique<TDF_Transaction>(m_data, "FeatureRebuild");
        // Open returns the transaction's number, kept to tell later whether the document's current
        // transaction is still ours or one above it.
        m_number = m_transaction->Open();
    }

    // False when a rebuild function closed our transaction from below (by committing a
    // document command of its own); the snapshot then restores what it can.
    bool StillOpen() const
    {
        // Once the document's transaction number drops below ours, something closed our
        // transaction, and committing or aborting it again is skipped.
        return m_transaction && m_transaction->IsOpen() && m_data->Transaction() >= m_number;
    }

    void Commit()
    {
        if (StillOpen())
            m_transaction->Commit();
        m_transaction.reset();
    }

    bool Abort()
    {
        const bool aborted = StillOpen();
        if (aborted)
            m_transaction->Abort();
        m_transaction.reset();
        return aborted;
    }

    ~CascadeTransaction()
    {
        if (StillOpen())
            m_transaction->Abort();
    }

private:
    Handle(TDF_Data) m_data;
    std::unique_ptr<TDF_Transaction> m_transaction;
    int m_number = 0;
};

} // namespace

// The innermost feature whose function is running on this thread; null outside any rebuild, or
// when that id no longer has an item.
const FeatureHistoryItem* FeatureHistoryManager::GetCurrentRebuildFeature() const
{
    if (t_rebuildStack.empty())
        return nullptr;
    return GetFeature(t_rebuildStack.back());
}

// Several items can share a label; during a rebuild the running item answers for its label, not
// the label's last item. Example: with a fillet made in place on a box label, while the box item's
// function runs the label resolves to the box item, not the fillet.
const FeatureHistoryItem* FeatureHistoryManager::ResolveFeatureForRebuild(const TDF_Label& label) const
{
    const FeatureHistoryItem* current = GetCurrentRebuildFeature();
    if (current && current->label == label)
        return current;
    return GetFeatureByLabel(label);
}

bool FeatureHistoryManager::InvokeRebuild(const FeatureHistoryItem& item, const QVariantMap& parameters)
{
    // Copies: the function may change the item's parameters while it runs.
    const FeatureRebuildFunc function = item.rebuildFunc;
    const TDF_Label label = item.label;
    if (!function)
        return false;
    // The id is on the stack for exactly the span of the call, whatever way it ends.
    RebuildStackEntry entry(item.id);
    try {
        return function(label, parameters);
    } catch (const Standard_Failure&) {
    } catch (const std::exception&) {
    } catch (...) {
    }
    return false;
}

QVariantMap FeatureHistoryManager::PrepareRebuildParameters(const FeatureHistoryItem& item,
                                                            const QVariantMap& parameters) const
{
    QVariantMap prepared = parameters;
    // Only an item with a function that already carries a sourceBrep gets it refreshed: from its
    // first input when that is set, else its own label, falling back to its own label when the
    // input has no shape; with no shape at all the old text stays.
    if (item.rebuildFunc && prepared.contains(QStringLiteral("sourceBrep"))) {
        TDF_Label source = item.label;
        if (!item.inputs.empty() && !item.inputs.front().IsNull())
            source = item.inputs.front();
        TopoDS_Shape shape = ovra_features::ShapeOfLabel(source);
        if (shape.IsNull() && !(source == item.label))
            shape = ovra_features::ShapeOfLabel(item.label);
        if (!shape.IsNull())
            prepared.insert(QStringLiteral("sourceBrep"), FeatureDressingRefs::ShapeToTextString(shape));
    }
    return FeatureDressingRefs::RefreshDressingReferences(item.type, prepared);
}

std::vector<FeatureHistoryManager::FeatureSnapshotEntry>
FeatureHistoryManager::TakeSnapshot(const std::vector<std::size_t>& positions) const
{
    std::vector<FeatureSnapshotEntry> entries;
    // Without a document only flags and parameters are kept; hasShape then stays false and
    // RestoreSnapshot skips the shape.
    const bool hasDocument = !ovra_features::CurrentDocument().IsNull();
    for (std::size_t position : positions) {
        if (position >= m_items.size())
            continue;
        const FeatureHistoryItem& item = m_items[position];
        FeatureSnapshotEntry entry;
        entry.position = position;
        entry.suppressed = item.suppressed;
        entry.parameters = item.parameters;
        if (hasDocument && !item.label.IsNull())
            entry.shape = ovra_features::ShapeOfLabel(item.label);
        entry.hasShape = !entry.shape.IsNull();
        entries.push_back(std::move(entry));
    }
    return entries;
}

void FeatureHistoryManager::RestoreSnapshot(const std::vector<FeatureSnapshotEntry>& entries)
{
    const bool hasDocument = !ovra_features::CurrentDocument().IsNull();
    for (const FeatureSnapshotEntry& entry : entries) {
        if (entry.position >= m_items.size())
            continue;
        FeatureHistoryItem& item = m_items[entry.position];
        item.suppressed = entry.suppressed;
        item.parameters = entry.parameters;
        if (!hasDocument || !entry.hasShape || item.label.IsNull())
            continue;
        // Normally the aborted transaction has put the shape back already.
        const TopoDS_Shape current = ovra_features::ShapeOfLabel(item.label);
        // A shape already identical, location included, is left alone; only one the aborted
        // transaction did not restore is reconnected, and a failing reconnect is ignored.
        if (current.IsSame(entry.shape) && current.Location().IsEqual(entry.shape.Location()))
            continue;
        try {
            ShapeLabelMgr::GetInstance()->ConnectShapeAndLable(entry.shape, item.label);
        } catch (const Standard_Failure&) {
        } catch (const std::exception&) {
        }
    }
}

void FeatureHistoryManager::PersistRebuilt(const std::vector<std::size_t>& positions)
{
    // Writes each item's type, parameters and inputs to its label; called inside the open cascade
    // transaction, so an abort would take these writes back too.
    for (std::size_t position : positions) {
        if (position < m_items.size()) {
            const FeatureHistoryItem& item = m_items[position];
            PersistMetaToLabel(item.label, item.type, item.parameters, item.inputs);
        }
    }
}

bool FeatureHistoryManager::RebuildDependentsAfter(std::size_t position, std::vector<TDF_Label>& changed,
                                                   const std::vector<bool>& effective, bool refreshKind,
                                                   std::vector<std::size_t>& rebuilt)
{
    // Walks later items in history order; each rebuilt item's label joins changed, so the cascade
    // is transitive. Example: box 0, fillet 1 on the box, cut 2 on the fillet: rebuilding 0 starts
    // changed as {box}; 1 depends and is rebuilt, changed becomes {box, fillet}; 2 then depends
    // and is rebuilt.
    for (std::size_t j = position + 1; j < m_items.size(); ++j) {
        // Effectively suppressed items are neither rebuilt nor pass their label on.
        if (j < effective.size() && effective[j])
            continue;
        if (!m_items[j].rebuildFunc || !ovra_features::DependsOnAny(m_items[j], changed))
            continue;
        const QVariantMap prepared = PrepareRebuildParameters(m_items[j], m_items[j].parameters);
        // The first failing rebuild stops the walk with false; the caller rolls everything back.
        if (!InvokeRebuild(m_items[j], prepared))
            return false;
        if (j >= m_items.size())
            return false;
        FeatureHistoryItem& item = m_items[j];
        // The prepared parameters are kept, so the item holds the sourceBrep and references its
        // shape was built from.
        item.parameters = prepared;
        if (refreshKind)
            item.shapeKind = ovra_features::ShapeKindOfLabel(item.label);
        rebuilt.push_back(j);
        if (!item.label.IsNull() && !ovra_features::ContainsLabel(changed, item.label))
            changed.push_back(item.label);
    }
    return true;
}

bool FeatureHistoryManager::RebuildFeature(const TDF_Label& label, const QVariantMap& parameters)
{
    const FeatureHistoryItem* item = GetFeatureByLabel(label);
    if (!item)
        return false;
    return RebuildFeature(item->id, parameters);
}

bool FeatureHistoryManager::RebuildFeature(int id, const QVariantMap& parameters)
{
    // Refused with false, before anything changes, for an unknown id, an effectively suppressed
    // item, or one without function or label.
    const int found = FindPosition(id);
    if (found < 0)
        return false;
    const std::size_t position = static_cast<std::size_t>(found);
    const std::vector<bool> effective = ComputeEffectiveSuppression();
    if (effective[position])
        return false;
    if (!m_items[position].rebuildFunc || m_items[position].label.IsNull())
        return false;

    // Taken before the transaction opens, so it holds the state from before the edit.
    const std::vector<FeatureSnapshotEntry> snapshot = TakeSnapshot(CollectDependents(position));
    // Unlike dependents, the edited item gets its parameters only reference-refreshed, not a new
    // sourceBrep.
    const QVariantMap newParameters =
        FeatureDressingRefs::RefreshDressingReferences(m_items[position].type, parameters);

    CascadeTransaction transaction;
    std::vector<std::size_t> rebuilt;
    bool ok = InvokeRebuild(m_items[position], newParameters) && position < m_items.size();
    if (ok) {
        FeatureHistoryItem& item = m_items[position];
        item.parameters = newParameters;
        item.shapeKind = ovra_features::ShapeKindOfLabel(item.label);
        rebuilt.push_back(position);
        std::vector<TDF_Label> changed{item.label};
        ok = RebuildDependentsAfter(position, changed, effective, true, rebuilt);
    }
    if (!ok) {
        // Abort first, so the document is back before RestoreSnapshot compares shapes and
        // reconnects only those still different.
        transaction.Abort();
        RestoreSnapshot(snapshot);
        return false;
    }
    // The edit must survive saving and reopening: the records follow the parameters.
    PersistRebuilt(rebuilt);
    transaction.Commit();
    return true;
}

bool FeatureHistoryManager::RebuildFromIndex(std::size_t position, std::vector<std::size_t>& rebuilt)
{
    if (position >= m_items.size())
        return false;
    const std::vector<bool> effective = ComputeEffectiveSuppression();
    if (effective[position])
        return false;
    // Items without a function are not rebuilt themselves but still pass their label to the
    // cascade, so their dependents are rebuilt; shape kinds are not refreshed on this path.
    if (m_items[position].rebuildFunc) {
        if (m_items[position].label.IsNull())
            return false;
        const QVariantMap prepared = PrepareRebuildParameters(m_items[position], m_items[position].parameters);
        if (!InvokeRebuild(m_items[position], prepared) || position >= m_items.size())
            return false;
        m_items[position].parameters = prepared;
        rebuilt.push_back(position);
    }
    std::vector<TDF_Label> changed;
    if (!m_items[position].label.IsNull())
        changed.push_back(m_items[position].label);
    return RebuildDependentsAfter(position, changed, effective, false, rebuilt);
}

bool FeatureHistoryManager::UnsuppressFeature(int id)
{
    const int found = FindPosition(id);
    if (found < 0)
        return false;
    const std::size_t position = static_cast<std::size_t>(found);
    if (!m_items[position].suppressed)
        return true;

    const std::vector<std::size_t> dependents = CollectDependents(position);
    const std::vector<FeatureSnapshotEntry> snapshot = TakeSnapshot(dependents);
    // Cleared before the rebuild, since RebuildFromIndex refuses an item whose effective flag is
    // still set.
    m_items[position].suppressed = false;

    CascadeTransaction transaction;
    std::vector<std::size_t> rebuilt;
    if (RebuildFromIndex(position, rebuilt)) {
        PersistRebuilt(rebuilt);
        transaction.Commit();
        // Visibility of the dependents follows the new effective flags on success and, after the
        // rollback, on failure too.
        ApplyVisibility(dependents, ComputeEffectiveSuppression());
        return true;
    }
    transaction.Abort();
    RestoreSnapshot(snapshot);
    ApplyVisibility(dependents, ComputeEffectiveSuppression());
    return false;
}
