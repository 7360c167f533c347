// Ordered recompute of the dirty parametric features and its trace.

#include "ParametricFeatureManager.h"

#include "FeatureDocAccess.h"

#include <Standard_Failure.hxx>
#include <TDF_Transaction.hxx>
#include <TDataStd_Real.hxx>
#include <TNaming_NamedShape.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_TShape.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include <deque>
#include <exception>
#include <iostream>
#include <map>

namespace {

// Writes only the feature key to standard error; the caught exception's message is not printed, so
// all three catch branches in evaluateAndRun produce the same line.
void ReportRebuildException(const std::string& key)
{
    std::cerr << "ParametricFeatureManager: exception during rebuild for feature " << key
              << std::endl;
}

} // namespace

// Rebuilds the dirty features in dependency order. Before any rebuild it records each feature's
// old TShape address, and afterwards the keys of the features that rebuilt.
void ParametricFeatureManager::RecomputeAllDirty(bool openTransaction)
{
    // The previous run's trace and pending flag are reset before the early return, so a disabled
    // manager or an empty dirty set leaves an empty trace.
    m_lastRebuiltFeatureKeys.clear();
    m_oldTShapeHandles.clear();
    m_pendingParametricTransaction = false;
    if (!m_enabled || m_dirtyFeatures.empty())
        return;

    Handle(TDocStd_Document) doc = ovra_features::CurrentDocument();
    Handle(XCAFDoc_ShapeTool) shapeTool;
    bool commandOpened = false;
    if (!doc.IsNull()) {
        shapeTool = XCAFDoc_DocumentTool::ShapeTool(doc->Main());
        // A command is opened only when a document exists and the caller asks for one; it is
        // committed after all rebuilds and the manager is flagged as having a pending parametric
        // transaction.
        if (openTransaction) {
            doc->NewCommand();
            commandOpened = true;
        }
    }

    std::vector<std::string> order;
    topoSortDirty(order);

    // Old TShape addresses are captured in a separate pass before the first rebuild, so every
    // recorded address is from the state before this recompute, not one already replaced by an
    // earlier feature's rebuild.
    if (!doc.IsNull() && !shapeTool.IsNull()) {
        for (const std::string& key : order) {
            auto found = m_features.find(key);
            if (found == m_features.end())
                continue;
            // A record with an empty featureKey falls back to its map key as label entry; the
            // trace below and rebuildFeature use the same rule.
            const std::string entry =
                found->second.featureKey.empty() ? key : found->second.featureKey;
            TDF_Label label = ovra_features::FindLabel(entry);
            if (label.IsNull())
                continue;
            TopoDS_Shape shape = XCAFDoc_ShapeTool::GetShape(label);
            if (!shape.TShape().IsNull()) {
                m_oldTShapeHandles[entry] =
                    static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(shape.TShape().get()));
            }
        }
    }

    for (const std::string& key : order) {
        // A feature that fails or has no callable is skipped rather than stopping the run, so its
        // dependents later in the order are still rebuilt.
        if (!rebuildFeature(key))
            continue;
        // Looked up again after the rebuild because the callable may have re-registered features
        // and changed m_features.
        auto found = m_features.find(key);
        if (found == m_features.end())
            continue;
        m_lastRebuiltFeatureKeys.push_back(found->second.featureKey.empty()
                                               ? key
                                               : found->second.featureKey);
    }

    if (commandOpened) {
        doc->CommitCommand();
        m_pendingParametricTransaction = true;
    }
    // The dirty set is emptied even for features that failed or were left out of the order, so
    // they are not retried until marked dirty again.
    m_dirtyFeatures.clear();
}

// Marks every registered feature dirty and recomputes. When none are registered, the dependencies
// are first restored from the history.
void ParametricFeatureManager::RecomputeAllRegisteredFeatures(bool openTransaction)
{
    if (!m_enabled)
        return;
    if (m_features.empty())
        rebuildDependenciesFromHistory();
    for (const auto& entry : m_features)
        m_dirtyFeatures.insert(entry.first);
    RecomputeAllDirty(openTransaction);
}

std::vector<std::string> ParametricFeatureManager::GetLastRebuiltFeatureKeys() const
{
    return m_lastRebuiltFeatureKeys;
}

std::unordered_map<std::string, std::uint64_t> ParametricFeatureManager::GetOldTShapeHandles() const
{
    return m_oldTShapeHandles;
}

void ParametricFeatureManager::ClearLastRebuildTrace()
{
    m_lastRebuiltFeatureKeys.clear();
    m_oldTShapeHandles.clear();
}

// Kahn's ordering limited to the dirty set: only edges from a dirty feature to a dirty dependent
// count. Example: dirty A, B, C with A→B and B→C gives degrees 0, 1, 1, so the order is A, B, C.
// Features on a cycle never reach degree zero, are left out of order and are not rebuilt.
void ParametricFeatureManager::topoSortDirty(std::vector<std::string>& order) const
{
    std::unordered_map<std::string, int> inDegree;
    std::vector<std::string> keys(m_dirtyFeatures.begin(), m_dirtyFeatures.end());
    for (const std::string& key : keys)
        inDegree.emplace(key, 0);
    for (const auto& edge : m_featureDependents) {
        if (m_dirtyFeatures.count(edge.first) == 0)
            continue;
        for (const std::string& dependent : edge.second) {
            auto degree = inDegree.find(dependent);
            // Dependents outside the dirty set have no entry and are ignored.
            if (degree != inDegree.end())
                ++degree->second;
        }
    }
    std::deque<std::string> queue;
    for (const std::string& key : keys) {
        // Every key was inserted above, so operator[] adds nothing here; ties among zero-degree
        // keys follow the dirty set's iteration order.
        if (inDegree[key] == 0)
            queue.push_back(key);
    }
    while (!queue.empty()) {
        const std::string current = queue.front();
        queue.pop_front();
        order.push_back(current);
        auto deps = m_featureDependents.find(current);
        if (deps == m_featureDependents.end())
            continue;
        for (const std::string& dependent : deps->second) {
            auto degree = inDegree.find(dependent);
            if (degree == inDegree.end())
                continue;
            if (--degree->second == 0)
                queue.push_back(dependent);
        }
    }
}

// False when the key is unknown, has no callable, or its label exists but lost its shape; without
// a document it runs with no transaction.
bool ParametricFeatureManager::rebuildFeature(const std::string& featureKey)
{
    auto found = m_features.find(featureKey);
    if (found == m_features.end() || !found->second.rebuildFunc)
        return false;
    // The callable may re-register features; work on a copy of the record.
    const FeatureInfo info = found->second;

    Handle(TDocStd_Document) doc = ovra_features::CurrentDocument();
    if (doc.IsNull())
        return evaluateAndRun(featureKey, info);

    // A feature whose shape label lost its shape (deleted, or its creation undone) is not
    // brought back.
    const std::string entry = info.featureKey.empty() ? featureKey : info.featureKey;
    const TDF_Label label = ovra_features::FindLabel(entry);
    // A label that cannot be found does not block the rebuild; only a found label without a shape
    // does.
    if (!label.IsNull() && !ovra_features::LabelHoldsShape(label))
        return false;

    // The evaluated parameters and the shape of one feature change together or not at
    // all: a failed rebuild leaves its parameter children and shape as they were.
    TDF_Transaction transaction(doc->GetData(), "ParametricRebuild");
    transaction.Open();
    const bool ok = evaluateAndRun(featureKey, info);
    if (ok)
        transaction.Commit();
    else
        transaction.Abort();
    return ok;
}

// Writes each evaluated parameter expression into its real attribute, then runs the rebuild
// callable. Any exception is reported and yields false.
bool ParametricFeatureManager::evaluateAndRun(const std::string& featureKey, const FeatureInfo& info)
{
    try {
        if (!info.paramKeyByName.empty() && !ovra_features::CurrentDocument().IsNull()) {
            // Variables start from the feature's own parameters' current values by name; globals
            // are added only where no such name exists. Each expression sees this snapshot, and a
            // value set in the loop below is not fed back into it.
            std::map<std::string, double> variables;
            for (const auto& pair : info.paramKeyByName) {
                const TDF_Label paramLabel = ovra_features::FindLabel(pair.second);
                Handle(TDataStd_Real) real;
                if (!paramLabel.IsNull() && paramLabel.FindAttribute(TDataStd_Real::GetID(), real))
                    variables[pair.first] = real->Get();
            }
            ovra_features::AddGlobalParameterVariables(variables);
            for (const auto& pair : info.paramKeyByName) {
                auto expression = m_paramExpressions.find(pair.second);
                if (expression == m_paramExpressions.end())
                    continue;
                const TDF_Label paramLabel = ovra_features::FindLabel(pair.second);
                if (paramLabel.IsNull())
                    continue;
                Handle(TDataStd_Real) real;
                // A parameter label without a real attribute gets one holding 0, which it keeps if
                // the expression then fails.
                if (!paramLabel.FindAttribute(TDataStd_Real::GetID(), real)) {
                    real = new TDataStd_Real();
                    real->Set(0.0);
                    paramLabel.AddAttribute(real);
                }
                // The evaluator takes the map by non-const reference, so each expression gets a
                // fresh copy and the snapshot stays the same for the next one.
                std::map<std::string, double> scratch = variables;
                double value = 0.0;
                // On a failed or non-finite evaluation the stored value is left unchanged.
                if (ovra_features::TryEvaluateExpression(expression->second, scratch, value))
                    real->Set(value);
            }
        }
        return info.rebuildFunc();
    } catch (const Standard_Failure&) {
        ReportRebuildException(featureKey);
    } catch (const std::exception&) {
        ReportRebuildException(featureKey);
    } catch (...) {
        ReportRebuildException(featureKey);
    }
    return false;
}
