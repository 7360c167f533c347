#pragma once
// What the face, shell and solid plan builders share: the feature hints, the two strategies,
// the step vocabulary and the step factory.

#include "ReplayIdLists.h"
#include "StepReplayPlan.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ovra_step_replay {

// Kinds of the candidates that name one of the face ids in their faceIds, else one of the
// shell ids in their shellIds, else one of the solid ids in their solidIds; ascending, once.
std::vector<std::string> CollectFeatureHints(const std::vector<Ovra::ReplayFeatureCandidate>& candidates,
                                             const IdList& faceIds, const IdList& shellIds,
                                             const IdList& solidIds);

std::string InferPrimaryStrategy(const std::vector<std::string>& featureHints, const std::string& scope);
// As the primary choice, with Boolean fusion counted as Boolean and the primary strategy as
// the fallback.
std::string InferSemanticStrategy(const std::vector<std::string>& featureHints, const std::string& primaryStrategy,
                                  const std::string& scope);

// Scope, entity id, feature hints, both strategies and contract name.
Ovra::ReplayPlan MakePlanHeader(const std::vector<Ovra::ReplayFeatureCandidate>& candidates, const char* scope,
                                std::uint64_t entityId, const char* contractName);

Ovra::ReplayPlanStep MakePlanStep(std::uint64_t id, const std::string& kind, const std::string& scope,
                                  std::uint64_t entityId);

void SetStepCommand(Ovra::ReplayPlanStep& step, const std::string& commandName,
                    const std::vector<std::string>& apiCandidates, const std::vector<std::string>& parameterKeys,
                    const std::string& contractName, const std::string& targetKind, const std::string& resultKey);

// A step of the vocabulary: its command members set from its kind. "build_solid" takes its
// command from the strategy.
Ovra::ReplayPlanStep MakeVocabularyStep(std::uint64_t id, const std::string& kind, const std::string& scope,
                                        std::uint64_t entityId, const std::string& strategy = std::string());

// The summary's entries by id; the later of two with one id wins.
template <typename Entry>
std::map<std::uint64_t, const Entry*> IndexById(const std::vector<Entry>& entries)
{
    std::map<std::uint64_t, const Entry*> index;
    for (const Entry& entry : entries)
        index[entry.id] = &entry;
    return index;
}

// The entry with the id (the later of two with one id), or null.
template <typename Entry>
const Entry* FindById(const std::vector<Entry>& entries, std::uint64_t id)
{
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (it->id == id)
            return &*it;
    return nullptr;
}

} // namespace ovra_step_replay
