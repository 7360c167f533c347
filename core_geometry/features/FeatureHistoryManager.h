#pragma once
// The ordered history of the modelling features applied to the shapes of the document:
// recording, lookups, suppression, reordering and removal, rebuild with rollback, the
// feature records kept in the document, and reconciliation with the document's labels.
// No operation throws; failures are reported as false, null or empty results.

#include "FeatureHistoryItem.h"
#include "ovra_core_geometry_export.h"

#include <TopoDS_Shape.hxx>

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

class OVRA_CORE_GEOMETRY_EXPORT FeatureHistoryManager
{
public:
    static FeatureHistoryManager& GetInstance();
    ~FeatureHistoryManager();

    FeatureHistoryManager(const FeatureHistoryManager&) = delete;
    FeatureHistoryManager& operator=(const FeatureHistoryManager&) = delete;

    // Recording.
    int AddFeature(const std::string& type, const std::string& name, const TDF_Label& label,
                   const std::vector<TDF_Label>& inputs);
    int AddFeature(const std::string& type, const std::string& name, const TDF_Label& label,
                   const std::vector<TDF_Label>& inputs, const QVariantMap& parameters,
                   FeatureRebuildFunc rebuildFunc);
    bool UpsertFeature(const std::string& type, const std::string& name, const TDF_Label& label,
                       const std::vector<TDF_Label>& inputs);
    // A feature whose label a redo has just given back, record included: the item comes back
    // with its name, parameters and rebuild function, and the document is left as the redo made
    // it (no write outside the step). Its id. A feature that shares its label with items made
    // before it (made in place: a slice or a fillet of a box) always comes back as an item of its
    // own, the other items untouched.
    int RestoreRedoneFeature(const std::string& type, const std::string& name, const TDF_Label& label,
                             const std::vector<TDF_Label>& inputs, const QVariantMap& parameters,
                             FeatureRebuildFunc rebuildFunc, bool sharesLabel = false);

    // Removal and order.
    bool RemoveFeature(int id);
    bool RemoveFeaturesByLabel(const TDF_Label& label);
    bool ReorderFeature(int id, int newPosition);

    // Suppression.
    bool SuppressFeature(int id);
    bool UnsuppressFeature(int id);
    bool IsFeatureDirectlySuppressed(int id) const;
    // The flag an undo or redo of a suppression gives back: the item takes it, the document
    // (which came back with the step) is not written. False when no item has the id.
    bool RestoreFeatureSuppression(int id, bool suppressed);
    bool IsFeatureEffectivelySuppressed(int id) const;

    // The whole history as it stands, in order, each item with its own suppressed flag (not the
    // effective one GetAllFeatures reports): what a step of the history keeps to give back.
    std::vector<FeatureHistoryItem> GetArrangement() const { return m_items; }
    // The history put back as an undo or redo of a step found it, the document not written.
    // Each item keeps the id of the present item with the same label, type and place among
    // that label's items of the type (an undo and a redo of earlier steps record items anew
    // under new ids), else its own id when that is free, else a new one; present items that
    // match none go.
    void RestoreArrangement(const std::vector<FeatureHistoryItem>& items);
    bool IsInputOfAnyFeature(const TDF_Label& label) const;

    // Lookups. Pointers stay valid until the history is next added to, removed from,
    // reordered or replaced.
    FeatureHistoryItem* GetFeature(int id);
    const FeatureHistoryItem* GetFeature(int id) const;
    FeatureHistoryItem* GetFeatureByLabel(const TDF_Label& label);
    const FeatureHistoryItem* GetFeatureByLabel(const TDF_Label& label) const;
    std::vector<FeatureHistoryItem> GetAllFeatures();
    // The ids of the label's items, in the order they were recorded (the last is what
    // GetFeatureByLabel finds). Ids change when an undo and a redo record an item anew; the
    // place of an item among its label's items of the same type does not.
    std::vector<int> FeatureIdsOfLabel(const TDF_Label& label) const;
    QVariantMap GetFeatureParameters(const TDF_Label& label);
    QVariantMap GetFeatureParameters(int id);
    bool SetFeatureParameters(const TDF_Label& label, const QVariantMap& parameters);
    bool SetFeatureParameters(int id, const QVariantMap& parameters);
    // The parameters an undo or redo gave back together with the document's record: the item
    // takes them, the document is not written. False when no item has the id.
    bool RestoreFeatureParameters(int id, const QVariantMap& parameters);
    bool SetFeatureRebuildFunc(const TDF_Label& label, FeatureRebuildFunc rebuildFunc);
    bool SetFeatureRebuildFunc(int id, FeatureRebuildFunc rebuildFunc);

    // The rebuild function a feature of this type gets when it is restored from its record in
    // the document (a reopened project): the function itself is not saved. An empty function
    // removes the entry.
    void SetRestoredRebuildFunc(const std::string& type, FeatureRebuildFunc rebuildFunc);

    // Rebuild with rollback.
    const FeatureHistoryItem* GetCurrentRebuildFeature() const;
    const FeatureHistoryItem* ResolveFeatureForRebuild(const TDF_Label& label) const;
    bool RebuildFeature(const TDF_Label& label, const QVariantMap& parameters);
    bool RebuildFeature(int id, const QVariantMap& parameters);

    // Reconciliation with the document. ShapeDocMgr::SetDoc calls RebuildFromLabels with
    // no labels whenever the document changes.
    void RebuildFromLabels(const std::vector<TDF_Label>& labels);
    void ReconcileWithLabels(const std::vector<TDF_Label>& labels);
    // The same for the top-level shape labels one document step changed, touching only their
    // items: a label without a shape loses its items, one with a shape gets an item when it
    // has none, and an item whose shape changed its kind becomes a plain one.
    void ReconcileChangedLabels(const std::vector<TDF_Label>& changed);
    std::vector<TDF_Label> CollectDeleteClosureLabels(const std::vector<TDF_Label>& labels) const;

private:
    FeatureHistoryManager();

    struct FeatureSnapshotEntry
    {
        std::size_t position = 0;
        bool suppressed = false;
        QVariantMap parameters;
        // The shape itself is held (not its text): restoring puts back the very shape.
        TopoDS_Shape shape;
        bool hasShape = false;
    };

    // The items of one label, by id: the last one (what a lookup finds) and the earlier ones
    // in order, so that taking the last one away finds the one before it again. Ids, unlike
    // positions, stay put when an item before them goes.
    struct LabelItems
    {
        int last = 0;
        std::vector<int> earlier;
    };

    void EnsureLabelIndexCache() const;
    void MarkLabelIndexDirty() const;
    // Adds the newest item to a current index.
    void IndexLastItem();
    // Takes an item that is about to go out of a current index.
    void UnindexItem(const FeatureHistoryItem& item) const;
    static void PersistMetaToLabel(const TDF_Label& label, const std::string& type,
                                   const QVariantMap& parameters, const std::vector<TDF_Label>& inputs);
    static bool RestoreMetaFromLabel(const TDF_Label& label, std::string& type,
                                     QVariantMap& parameters, std::vector<TDF_Label>& inputs);

    int FindPosition(int id) const;
    bool AreInputsResolvableAt(std::size_t position, const std::vector<TDF_Label>& inputs) const;
    bool IsInputOrderValid(const FeatureHistoryItem& item) const;
    // The setters' shared step for an item found by label or id (null: false).
    bool SetParametersOf(FeatureHistoryItem* item, const QVariantMap& parameters);
    bool SetRebuildFuncOf(FeatureHistoryItem* item, FeatureRebuildFunc rebuildFunc);
    std::vector<bool> ComputeEffectiveSuppression() const;
    std::vector<std::size_t> CollectDependents(std::size_t position) const;
    void RemovePositions(const std::vector<std::size_t>& positions);
    void RenumberCreationOrder();
    void ApplyVisibility(const std::vector<std::size_t>& positions,
                         const std::vector<bool>& effective);
    void ResetToPlainItem(FeatureHistoryItem& item);

    bool InvokeRebuild(const FeatureHistoryItem& item, const QVariantMap& parameters);
    QVariantMap PrepareRebuildParameters(const FeatureHistoryItem& item,
                                         const QVariantMap& parameters) const;
    bool RebuildFromIndex(std::size_t position, std::vector<std::size_t>& rebuilt);
    bool RebuildDependentsAfter(std::size_t position, std::vector<TDF_Label>& changed,
                                const std::vector<bool>& effective, bool refreshKind,
                                std::vector<std::size_t>& rebuilt);
    std::vector<FeatureSnapshotEntry> TakeSnapshot(const std::vector<std::size_t>& positions) const;
    void RestoreSnapshot(const std::vector<FeatureSnapshotEntry>& entries);
    void PersistRebuilt(const std::vector<std::size_t>& positions);

    std::vector<FeatureHistoryItem> m_items;
    int m_nextId = 1;
    std::unordered_map<std::string, FeatureRebuildFunc> m_restoredRebuildFuncs;
    mutable std::unordered_map<std::string, LabelItems> m_labelIndex;
    mutable bool m_labelIndexDirty = true;
    // Whether the ids ascend along the history, as they do unless an item was moved: an id's
    // position is then found by bisection.
    bool m_idsAscending = true;
};
