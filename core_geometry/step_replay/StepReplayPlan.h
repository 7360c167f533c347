#pragma once
// Replay plans: the ordered recipe by which the scripting side rebuilds one face, shell or
// solid of an imported model from its payload: which named command runs at each step, on
// which ids, under which result key its output is kept and which earlier steps it waits for.
// Made from the IR summary and the feature candidates; nothing is cached between calls.

#include "StepFeatureRecognizer.h"
#include "StepReplayIR.h"
#include "ovra_core_geometry_export.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Ovra {

struct ReplayPlanStep
{
    // Position in the plan plus one.
    std::uint64_t id = 0;
    std::string kind;
    // "face", "shell" or "solid": the level of the entity the step acts on.
    std::string scope;
    std::uint64_t entityId = 0;
    std::string contractName;
    std::string commandName;
    std::string targetKind;
    std::string resultKey;
    // Earlier steps whose results the step uses.
    std::vector<std::uint64_t> dependsOn;
    std::vector<std::uint64_t> faceIds;
    std::vector<std::uint64_t> shellIds;
    std::vector<std::uint64_t> solidIds;
    std::vector<std::uint64_t> supportFaceIds;
    std::vector<std::uint64_t> capFaceIds;
    std::vector<std::uint64_t> trimmedFaceIds;
    // Scripting operations that can carry the step out, the first preferred.
    std::vector<std::string> apiCandidates;
    // Names of the id groups the step's command takes.
    std::vector<std::string> parameterKeys;
    std::vector<std::string> tags;
};

struct ReplayPlan
{
    std::string scope;
    std::uint64_t entityId = 0;
    std::string primaryStrategy;
    // The same choice with Boolean fusion counted as Boolean.
    std::string semanticStrategy;
    std::string contractName;
    // Kinds of the candidates that touch the entity, ascending, each once.
    std::vector<std::string> featureHints;
    std::vector<ReplayPlanStep> steps;
};

// Stateless. An id the summary does not hold gives a plan with its header and no steps.
class OVRA_CORE_GEOMETRY_EXPORT StepReplayPlanBuilder
{
public:
    ReplayPlan BuildFacePlan(const ReplayIRSummary& summary, const std::vector<ReplayFeatureCandidate>& candidates,
                             std::uint64_t faceId) const;
    ReplayPlan BuildShellPlan(const ReplayIRSummary& summary, const std::vector<ReplayFeatureCandidate>& candidates,
                              std::uint64_t shellId) const;
    ReplayPlan BuildSolidPlan(const ReplayIRSummary& summary, const std::vector<ReplayFeatureCandidate>& candidates,
                              std::uint64_t solidId) const;
};

OVRA_CORE_GEOMETRY_EXPORT std::string ToJson(const ReplayPlan& plan);

} // namespace Ovra
