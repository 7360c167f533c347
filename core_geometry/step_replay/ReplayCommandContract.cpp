/*
 * Turns a replay plan into a command contract and writes that contract as JSON.
 * BuildCommandContract copies the plan's header fields and, for each step, the fields an executor
 * needs in advance. ToJson then serializes the result through the shared JSON append helpers: the
 * header first, then a "commands" array holding one object per command in plan order.
 */
#include "ReplayCommandContract.h"

#include "ReplayStepJson.h"

namespace Ovra {

using namespace ovra_step_replay;

ReplayCommandContract BuildCommandContract(const ReplayPlan& plan)
{
    ReplayCommandContract contract;
    contract.scope = plan.scope;
    contract.entityId = plan.entityId;
    // An empty plan name becomes the fixed contract name, so the built contract's contractName is
    // never empty.
    contract.contractName = plan.contractName.empty() ? "ReplayCommandContractV1" : plan.contractName;
    contract.primaryStrategy = plan.primaryStrategy;
    contract.semanticStrategy = plan.semanticStrategy;
    contract.commands.reserve(plan.steps.size());
    // Each step's kind, scope, entity and face, shell and solid lists are left out, so the
    // contract refers to other steps only through dependsOn.
    for (const ReplayPlanStep& step : plan.steps) {
        ReplayContractCommand command;
        command.stepId = step.id;
        command.contractName = step.contractName;
        command.commandName = step.commandName;
        command.targetKind = step.targetKind;
        command.resultKey = step.resultKey;
        command.dependsOn = step.dependsOn;
        command.apiCandidates = step.apiCandidates;
        command.parameterKeys = step.parameterKeys;
        command.tags = step.tags;
        contract.commands.push_back(std::move(command));
    }
    return contract;
}

std::string ToJson(const ReplayCommandContract& contract)
{
    std::string out;
    AppendBundleHeader(out, contract);
    AppendKey(out, "commands");
    AppendList(out, contract.commands, [&](const ReplayContractCommand& c) {
        out += '{';
        AppendKey(out, "stepId", true);
        AppendUnsigned(out, c.stepId);
        AppendKey(out, "contractName");
        AppendJsonString(out, c.contractName);
        AppendKey(out, "commandName");
        AppendJsonString(out, c.commandName);
        AppendKey(out, "targetKind");
        AppendJsonString(out, c.targetKind);
        AppendKey(out, "resultKey");
        AppendJsonString(out, c.resultKey);
        AppendKey(out, "dependsOn");
        AppendIdList(out, c.dependsOn);
        AppendKey(out, "apiCandidates");
        AppendStringList(out, c.apiCandidates);
        AppendKey(out, "parameterKeys");
        AppendStringList(out, c.parameterKeys);
        AppendKey(out, "tags");
        AppendStringList(out, c.tags);
        out += '}';
    });
    // No member follows "commands"; this brace closes the top-level object that the output began
    // with in AppendBundleHeader.
    out += '}';
    return out;
}

} // namespace Ovra
