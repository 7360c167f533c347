#pragma once
// Command contracts and command requests: a replay plan reduced to what a command executor
// needs in advance (the contract), and the plan's executable form with every step's inputs
// bound to its command's parameters and grouped by name (the requests).

#include "StepReplayPlan.h"
#include "ovra_core_geometry_export.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Ovra {

struct ReplayContractCommand
{
    std::uint64_t stepId = 0;
    std::string contractName;
    std::string commandName;
    std::string targetKind;
    std::string resultKey;
    std::vector<std::uint64_t> dependsOn;
    std::vector<std::string> apiCandidates;
    std::vector<std::string> parameterKeys;
    std::vector<std::string> tags;
};

struct ReplayCommandContract
{
    std::string scope;
    std::uint64_t entityId = 0;
    // The plan's, or "ReplayCommandContractV1" when the plan has none.
    std::string contractName;
    std::string primaryStrategy;
    std::string semanticStrategy;
    std::vector<ReplayContractCommand> commands;
};

// How one parameter of a step's command is filled: from the step's id list named by
// `sourceKey`, else from the first non-empty of the fallbacks.
struct ReplayParameterBinding
{
    std::string parameterName;
    std::string sourceKey;
    std::vector<std::string> fallbackSourceKeys;
};

struct ReplayInputGroup
{
    std::string name;
    // Ascending, each once.
    std::vector<std::uint64_t> ids;
};

struct ReplayCommandRequest
{
    std::uint64_t stepId = 0;
    std::string kind;
    std::string scope;
    std::uint64_t entityId = 0;
    // The step's, or the bundle's when the step has none.
    std::string contractName;
    std::string commandName;
    std::string targetKind;
    std::string resultKey;
    std::vector<std::uint64_t> dependsOn;
    std::vector<std::uint64_t> faceIds;
    std::vector<std::uint64_t> shellIds;
    std::vector<std::uint64_t> solidIds;
    std::vector<std::uint64_t> supportFaceIds;
    std::vector<std::uint64_t> capFaceIds;
    std::vector<std::uint64_t> trimmedFaceIds;
    std::vector<std::string> apiCandidates;
    std::vector<ReplayParameterBinding> bindings;
    std::vector<ReplayInputGroup> inputGroups;
    std::vector<std::string> tags;
};

struct ReplayCommandRequestBundle
{
    std::string scope;
    std::uint64_t entityId = 0;
    // The plan's, or "ReplayCommandRequestV1" when the plan has none.
    std::string contractName;
    std::string primaryStrategy;
    std::string semanticStrategy;
    std::vector<ReplayCommandRequest> requests;
};

// One command per plan step, in plan order; never fails.
OVRA_CORE_GEOMETRY_EXPORT ReplayCommandContract BuildCommandContract(const ReplayPlan& plan);
OVRA_CORE_GEOMETRY_EXPORT std::string ToJson(const ReplayCommandContract& contract);

// One request per plan step, in plan order; never fails.
OVRA_CORE_GEOMETRY_EXPORT ReplayCommandRequestBundle BuildCommandRequests(const ReplayPlan& plan);
OVRA_CORE_GEOMETRY_EXPORT std::string ToJson(const ReplayCommandRequestBundle& bundle);

} // namespace Ovra
