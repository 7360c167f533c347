// Registration, expressions and dirty marking of the parametric registry.

#include "ParametricFeatureManager.h"

#include "FeatureDocAccess.h"
#include "FeatureReRegistration.h"

#include <TDataStd_Real.hxx>

#include <algorithm>
#include <cstdlib>
#include <deque>

namespace {

// Key for a null label; it is not empty, so null labels still give a usable key.
const char* const kNullLabelKey = "__null_label__";

// The linear search keeps each dependent list free of duplicates, so registering the same feature
// twice adds no second edge.
void AppendUnique(std::vector<std::string>& list, const std::string& key)
{
    if (std::find(list.begin(), list.end(), key) == list.end())
        list.push_back(key);
}

// Removes every occurrence of the key, not only the first.
void EraseValue(std::vector<std::string>& list, const std::string& key)
{
    list.erase(std::remove(list.begin(), list.end(), key), list.end());
}

} // namespace

// The instance is built on the first call; ensureEnvInit runs on every call but reads the
// environment only once.
ParametricFeatureManager& ParametricFeatureManager::GetInstance()
{
    static ParametricFeatureManager instance;
    instance.ensureEnvInit();
    return instance;
}

ParametricFeatureManager::ParametricFeatureManager() = default;
ParametricFeatureManager::~ParametricFeatureManager() = default;

// Runs once. Enabled is the default; TIRVEL_ENABLE_PARAMETRIC set to exactly "0" disables it, "1"
// enables it, and any other value leaves it enabled.
void ParametricFeatureManager::ensureEnvInit()
{
    if (m_envInitialised)
        return;
    m_enabled = true;
    m_envInitialised = true;
    const char* value = std::getenv("TIRVEL_ENABLE_PARAMETRIC");
    if (value == nullptr)
        return;
    const std::string text(value);
    if (text == "0")
        m_enabled = false;
    else if (text == "1")
        m_enabled = true;
}

bool ParametricFeatureManager::IsEnabled() const
{
    return m_enabled;
}

// Only a change from off to on re-registers features from the history. Turning it off does not
// clear the registry.
void ParametricFeatureManager::SetEnabled(bool on)
{
    const bool wasOn = m_enabled;
    m_enabled = on;
    if (on && !wasOn)
        rebuildDependenciesFromHistory();
}

// Both key functions give the same result: the placeholder for a null label, otherwise the label's
// entry text.
std::string ParametricFeatureManager::MakeLabelKey(const TDF_Label& label)
{
    if (label.IsNull())
        return kNullLabelKey;
    return ovra_features::EntryOf(label);
}

std::string ParametricFeatureManager::LabelKey(const TDF_Label& label)
{
    return MakeLabelKey(label);
}

TDF_Label ParametricFeatureManager::LabelFromKey(const std::string& key)
{
    return ovra_features::FindLabel(key);
}

// A null label yields the placeholder key, so info.featureKey is used only when a non-null label
// has an empty entry. Registering again replaces the record but keeps the edges from earlier
// parameters and inputs. Edges run from each parameter and each input feature to this feature.
void ParametricFeatureManager::RegisterFeature(const TDF_Label& label, const FeatureInfo& info)
{
    ensureEnvInit();
    std::string key = LabelKey(label);
    if (key.empty())
        key = info.featureKey;
    if (key.empty())
        return;
    m_features[key] = info;
    for (const std::string& paramKey : info.paramKeys)
        addParamDependents(paramKey, key);
    for (const std::string& inputKey : info.inputFeatureKeys)
        addFeatureDependents(inputKey, key);
}

void ParametricFeatureManager::UnregisterFeature(const TDF_Label& label)
{
    // A null label is ignored rather than unregistering the placeholder key.
    if (label.IsNull())
        return;
    UnregisterFeature(LabelKey(label));
}

// Removes the record and its edges. A parameter whose dependent list becomes empty also loses its
// expression: with p used by [F, G], unregistering F leaves [G] and keeps the expression; with [F]
// alone, both go.
void ParametricFeatureManager::UnregisterFeature(const std::string& featureKey)
{
    if (featureKey.empty())
        return;
    auto found = m_features.find(featureKey);
    if (found != m_features.end()) {
        // The parameters belong to the deleted shape's label: their expressions and
        // edges go with it.
        for (const std::string& paramKey : found->second.paramKeys) {
            auto deps = m_paramDependents.find(paramKey);
            if (deps != m_paramDependents.end()) {
                EraseValue(deps->second, featureKey);
                if (deps->second.empty()) {
                    m_paramDependents.erase(deps);
                    m_paramExpressions.erase(paramKey);
                }
            }
        }
        for (const std::string& inputKey : found->second.inputFeatureKeys) {
            auto deps = m_featureDependents.find(inputKey);
            if (deps != m_featureDependents.end()) {
                EraseValue(deps->second, featureKey);
                if (deps->second.empty())
                    m_featureDependents.erase(deps);
            }
        }
        m_features.erase(found);
    }
    // Edges left behind by earlier registrations of the same key.
    for (auto it = m_paramDependents.begin(); it != m_paramDependents.end();) {
        EraseValue(it->second, featureKey);
        it = it->second.empty() ? m_paramDependents.erase(it) : std::next(it);
    }
    for (auto it = m_featureDependents.begin(); it != m_featureDependents.end();) {
        EraseValue(it->second, featureKey);
        it = it->second.empty() ? m_featureDependents.erase(it) : std::next(it);
    }
    // Drops the edges to this feature's dependents, so they are no longer dirtied through it.
    m_featureDependents.erase(featureKey);
    m_dirtyFeatures.erase(featureKey);
}

void ParametricFeatureManager::OnDocumentReplaced()
{
    ClearRegisteredState();
}

bool ParametricFeatureManager::IsRegistered(const std::string& featureKey) const
{
    return m_features.find(featureKey) != m_features.end();
}

// An empty key is ignored; the first dependent creates the list.
void ParametricFeatureManager::addParamDependents(const std::string& paramKey,
                                                  const std::string& featureKey)
{
    if (paramKey.empty())
        return;
    AppendUnique(m_paramDependents[paramKey], featureKey);
}

void ParametricFeatureManager::addFeatureDependents(const std::string& inputKey,
                                                    const std::string& featureKey)
{
    if (inputKey.empty())
        return;
    AppendUnique(m_featureDependents[inputKey], featureKey);
}

// Stores an expression, or erases it when the expression is empty. This ignores the enabled flag,
// marks nothing dirty and recomputes nothing.
void ParametricFeatureManager::SetParamExpressionRaw(const TDF_Label& paramLabel,
                                                     const std::string& expression)
{
    if (paramLabel.IsNull())
        return;
    const std::string key = LabelKey(paramLabel);
    if (key.empty())
        return;
    if (!expression.empty())
        m_paramExpressions[key] = expression;
    else
        m_paramExpressions.erase(key);
}

// While disabled, nothing is stored. Otherwise the parameter's dependents are marked dirty and
// recomputed at once inside a transaction.
void ParametricFeatureManager::SetParamExpression(const TDF_Label& paramLabel,
                                                  const std::string& expression)
{
    if (!m_enabled || paramLabel.IsNull())
        return;
    SetParamExpressionRaw(paramLabel, expression);
    MarkDirtyFromParam(paramLabel);
    RecomputeAllDirty(true);
}

// Creates the real attribute when the label lacks one. While disabled, the label is left
// unchanged.
void ParametricFeatureManager::SetParamValue(const TDF_Label& paramLabel, double value)
{
    if (!m_enabled || paramLabel.IsNull())
        return;
    Handle(TDataStd_Real) real;
    if (!paramLabel.FindAttribute(TDataStd_Real::GetID(), real)) {
        real = new TDataStd_Real();
        paramLabel.AddAttribute(real);
    }
    real->Set(value);
    MarkDirtyFromParam(paramLabel);
    RecomputeAllDirty(true);
}

std::string ParametricFeatureManager::GetParamExpression(const TDF_Label& paramLabel) const
{
    if (paramLabel.IsNull())
        return std::string();
    auto found = m_paramExpressions.find(LabelKey(paramLabel));
    return found == m_paramExpressions.end() ? std::string() : found->second;
}

// Marks the feature and, through propagateDirty, every feature downstream of it.
void ParametricFeatureManager::MarkDirty(const std::string& featureKey)
{
    if (!m_enabled || featureKey.empty())
        return;
    m_dirtyFeatures.insert(featureKey);
    propagateDirty(featureKey);
}

void ParametricFeatureManager::MarkDirtyFromParam(const TDF_Label& paramLabel)
{
    if (!m_enabled || paramLabel.IsNull())
        return;
    auto found = m_paramDependents.find(LabelKey(paramLabel));
    if (found == m_paramDependents.end())
        return;
    // Copy: the list must not change under the walk.
    const std::vector<std::string> dependents = found->second;
    for (const std::string& featureKey : dependents) {
        if (featureKey.empty())
            continue;
        m_dirtyFeatures.insert(featureKey);
        propagateDirty(featureKey);
    }
}

bool ParametricFeatureManager::IsDirty(const std::string& featureKey) const
{
    return m_dirtyFeatures.count(featureKey) != 0;
}

// Marks only this feature, with no propagation and no check of the enabled flag.
void ParametricFeatureManager::enqueueDirtyFeature(const std::string& featureKey)
{
    if (!featureKey.empty())
        m_dirtyFeatures.insert(featureKey);
}

// Breadth-first walk over the feature edges. A feature is queued only when it is newly inserted,
// so each is expanded at most once and cycles end. The start feature itself is left to the caller.
// Example: with A→B→C, B and C are marked.
void ParametricFeatureManager::propagateDirty(const std::string& featureKey)
{
    auto start = m_featureDependents.find(featureKey);
    if (start == m_featureDependents.end())
        return;
    std::deque<std::string> queue;
    for (const std::string& dependent : start->second) {
        if (m_dirtyFeatures.insert(dependent).second)
            queue.push_back(dependent);
    }
    while (!queue.empty()) {
        const std::string current = queue.front();
        queue.pop_front();
        auto deps = m_featureDependents.find(current);
        if (deps == m_featureDependents.end())
            continue;
        for (const std::string& dependent : deps->second) {
            if (m_dirtyFeatures.insert(dependent).second)
                queue.push_back(dependent);
        }
    }
}

// Resets everything except the enabled flag and the record that the environment was read.
void ParametricFeatureManager::ClearRegisteredState()
{
    m_features.clear();
    m_paramExpressions.clear();
    m_paramDependents.clear();
    m_featureDependents.clear();
    m_dirtyFeatures.clear();
    m_lastRebuiltFeatureKeys.clear();
    m_oldTShapeHandles.clear();
    m_pendingParametricTransaction = false;
}

bool ParametricFeatureManager::HasPendingParametricTransaction() const
{
    return m_pendingParametricTransaction;
}

void ParametricFeatureManager::ClearPendingParametricTransaction()
{
    m_pendingParametricTransaction = false;
}

void ParametricFeatureManager::rebuildDependenciesFromHistory()
{
    FeatureReRegistration::RegisterFeaturesFromHistory();
}
