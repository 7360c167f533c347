/*
 * Serializes a ReplayPlan to a JSON object. The object holds the scope, the entity id, the
 * strategy and contract names and the feature hints, followed by one object per step. Each step
 * object opens with its id, then the shared helpers from ReplayStepJson add the command and input
 * members, and parameterKeys and tags come last.
 */
#include "StepReplayPlan.h"

#include "ReplayStepJson.h"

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
    AppendList(out, plan.steps, [&](const ReplayPlanStep& s) {
        out += '{';
        // id is the only key in a step written with first = true, so it must remain the first
        // member of the step object.
        AppendKey(out, "id", true);
        AppendUnsigned(out, s.id);
        AppendStepCommandMembers(out, s);
        AppendStepInputMembers(out, s);
        AppendKey(out, "parameterKeys");
        AppendStringList(out, s.parameterKeys);
        AppendKey(out, "tags");
        AppendStringList(out, s.tags);
        out += '}';
    });
    out += '}';
    return out;
}

} // namespace Ovra
