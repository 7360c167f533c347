#pragma once
// Registry of parametric features: which parameters and which other features each
// feature's shape is computed from, and the ordered recompute of everything that a
// changed parameter or expression affects.

#include "ovra_core_geometry_export.h"

#include <TDF_Label.hxx>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class OVRA_CORE_GEOMETRY_EXPORT ParametricFeatureManager
{
public:
    // What a creator, a Boolean operation or the history registers for one feature.
    struct FeatureInfo
    {
        std::string featureType;
        std::vector<std::string> inputFeatureKeys;
        std::vector<std::string> paramKeys;
        std::string featureKey;
        std::unordered_map<std::string, std::string> paramKeyByName;
        // Recomputes the feature's shape in the current document. It should find its
        // label from its key (LabelFromKey) rather than hold on to a label, so that it
        // never reaches into a document that has been replaced.
        std::function<bool()> rebuildFunc;
    };

    static ParametricFeatureManager& GetInstance();
    ~ParametricFeatureManager();

    ParametricFeatureManager(const ParametricFeatureManager&) = delete;
    ParametricFeatureManager& operator=(const ParametricFeatureManager&) = delete;

    bool IsEnabled() const;
    void SetEnabled(bool on);

    // The entry text of a label ("0:1:1:3"); "__null_label__" for a null label.
    static std::string MakeLabelKey(const TDF_Label& label);
    static std::string LabelKey(const TDF_Label& label);
    // The label of a key in the document ShapeDocMgr holds now; never creates a label.
    // Null when there is no document, the key is not an entry, or no such label exists.
    static TDF_Label LabelFromKey(const std::string& key);

    void RegisterFeature(const TDF_Label& label, const FeatureInfo& info);
    // Forgets a feature (its record, its edges, its parameters' expressions) when its
    // shape is deleted; a deleted shape must never be rebuilt back into the document.
    void UnregisterFeature(const std::string& featureKey);
    void UnregisterFeature(const TDF_Label& label);
    // The document was replaced: every registration belonged to the old one.
    void OnDocumentReplaced();
    bool IsRegistered(const std::string& featureKey) const;

    void SetParamExpressionRaw(const TDF_Label& paramLabel, const std::string& expression);
    void SetParamExpression(const TDF_Label& paramLabel, const std::string& expression);
    void SetParamValue(const TDF_Label& paramLabel, double value);
    std::string GetParamExpression(const TDF_Label& paramLabel) const;

    void MarkDirty(const std::string& featureKey);
    void MarkDirtyFromParam(const TDF_Label& paramLabel);
    bool IsDirty(const std::string& featureKey) const;

    void ClearRegisteredState();

    bool HasPendingParametricTransaction() const;
    void ClearPendingParametricTransaction();

    void RecomputeAllDirty(bool openTransaction);
    void RecomputeAllRegisteredFeatures(bool openTransaction);
    std::vector<std::string> GetLastRebuiltFeatureKeys() const;
    std::unordered_map<std::string, std::uint64_t> GetOldTShapeHandles() const;
    void ClearLastRebuildTrace();

private:
    ParametricFeatureManager();

    void ensureEnvInit();
    void addParamDependents(const std::string& paramKey, const std::string& featureKey);
    void addFeatureDependents(const std::string& inputKey, const std::string& featureKey);
    void enqueueDirtyFeature(const std::string& featureKey);
    void propagateDirty(const std::string& featureKey);
    void topoSortDirty(std::vector<std::string>& order) const;
    bool rebuildFeature(const std::string& featureKey);
    bool evaluateAndRun(const std::string& featureKey, const FeatureInfo& info);
    void rebuildDependenciesFromHistory();

    bool m_enabled = true;
    bool m_envInitialised = false;
    std::unordered_map<std::string, FeatureInfo> m_features;
    std::unordered_map<std::string, std::string> m_paramExpressions;
    std::unordered_map<std::string, std::vector<std::string>> m_paramDependents;
    std::unordered_map<std::string, std::vector<std::string>> m_featureDependents;
    std::unordered_set<std::string> m_dirtyFeatures;
    std::vector<std::string> m_lastRebuiltFeatureKeys;
    std::unordered_map<std::string, std::uint64_t> m_oldTShapeHandles;
    bool m_pendingParametricTransaction = false;
};
