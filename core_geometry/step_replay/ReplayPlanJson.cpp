#include "StepReplayPlan.h"

#include "ReplayJsonText.h"

namespace Ovra {

using namespace ovra_step_replay;

std::string ToJson(const ReplayPlan& plan)
{
    std::string out;
    out += '{';
    AppendKey(out, "scope", true);
    AppendJsonString(out, plan.scope);
    AppendKey(out, "entityId");
    AppendUnsigned(out, plan.entityId);
    AppendKey(out, "primaryStrategy");
    AppendJsonString(out, plan.primaryStrategy);
    AppendKey(out, "semanticStrategy");
    AppendJsonString(out, plan.semanticStrategy);
    AppendKey(out, "contractName");
    AppendJsonString(out, plan.contractName);
    AppendKey(out, "featureHints");
    AppendStringList(out, plan.featureHints);
    AppendKey(out, "steps");
    out += '[';
    for (std::size_t i = 0; i < plan.steps.size(); ++i) {
        const ReplayPlanStep& s = plan.steps[i];
        if (i > 0)
            out += ',';
        out += '{';
        AppendKey(out, "id", true);
        AppendUnsigned(out, s.id);
        AppendKey(out, "kind");
        AppendJsonString(out, s.kind);
        AppendKey(out, "scope");
        AppendJsonString(out, s.scope);
        AppendKey(out, "entityId");
        AppendUnsigned(out, s.entityId);
        AppendKey(out, "contractName");
        AppendJsonString(out, s.contractName);
        AppendKey(out, "commandName");
        AppendJsonString(out, s.commandName);
        AppendKey(out, "targetKind");
        AppendJsonString(out, s.targetKind);
        AppendKey(out, "resultKey");
        AppendJsonString(out, s.resultKey);
        AppendKey(out, "dependsOn");
        AppendIdList(out, s.dependsOn);
        AppendKey(out, "faceIds");
        AppendIdList(out, s.faceIds);
        AppendKey(out, "shellIds");
        AppendIdList(out, s.shellIds);
        AppendKey(out, "solidIds");
        AppendIdList(out, s.solidIds);
        AppendKey(out, "supportFaceIds");
        AppendIdList(out, s.supportFaceIds);
        AppendKey(out, "capFaceIds");
        AppendIdList(out, s.capFaceIds);
        AppendKey(out, "trimmedFaceIds");
        AppendIdList(out, s.trimmedFaceIds);
        AppendKey(out, "apiCandidates");
        AppendStringList(out, s.apiCandidates);
        AppendKey(out, "parameterKeys");
        AppendStringList(out, s.parameterKeys);
        AppendKey(out, "tags");
        AppendStringList(out, s.tags);
        out += '}';
    }
    out += "]}";
    return out;
}

} // namespace Ovra
