/*
 * Builds the executable request bundle from a replay plan and serializes it as JSON. For each
 * step, BuildCommandRequests copies the step's fields and turns its parameter keys into bindings
 * through a fixed table of source and fallback face lists. BuildInputGroups then resolves each
 * binding against the step's four face lists and merges the results with the raw face lists into
 * name-sorted groups, one per name. ToJson writes the bundle header, then one object per request
 * with its bindings and input groups nested inside.
 */
#include "ReplayCommandContract.h"

#include "ReplayIdLists.h"
#include "ReplayStepJson.h"

#include <algorithm>

namespace Ovra {

using namespace ovra_step_replay;

namespace {

// Gives one binding per parameter key, in key order, with duplicates kept. A key found in the
// table takes the table's source and fallbacks. Any other key binds to a list of its own name with
// no fallbacks; for example "shells" gets sourceKey "shells", which IdsForSourceKey does not know,
// so it resolves to no ids.
std::vector<ReplayParameterBinding> BuildParameterBindings(const std::vector<std::string>& keys)
{
    struct Source
    {
        const char* key;
        const char* sourceKey;
        std::vector<std::string> fallbacks;
    };
    // Built once on first use and only read afterwards. Each entry maps a parameter name to the
    // face list read first and the ordered fallbacks, e.g. "sections" reads capFaces, then faces,
    // then supportFaces.
    static const std::vector<Source> table = {
        {"faces", "faces", {}},
        {"supportFaces", "supportFaces", {"faces"}},
        {"capFaces", "capFaces", {"faces"}},
        {"trimmedFaces", "trimmedFaces", {"faces"}},
        {"sections", "capFaces", {"faces", "supportFaces"}},
        {"guides", "supportFaces", {"faces"}},
        {"profileFaces", "capFaces", {"faces", "supportFaces"}},
        {"axisFaces", "supportFaces", {"faces"}},
        {"operands", "faces", {"supportFaces", "capFaces"}},
        {"cuts", "trimmedFaces", {"faces"}},
        {"surfaceSets", "supportFaces", {"faces"}},
        {"trimBoundaries", "trimmedFaces", {"faces"}},
    };
    std::vector<ReplayParameterBinding> bindings;
    bindings.reserve(keys.size());
    for (const std::string& key : keys) {
        ReplayParameterBinding binding;
        binding.parameterName = key;
        // Default for keys absent from the table; overwritten below on a match.
        binding.sourceKey = key;
        for (const Source& source : table) {
            if (key == source.key) {
                binding.sourceKey = source.sourceKey;
                binding.fallbackSourceKeys = source.fallbacks;
                break;
            }
        }
        bindings.push_back(std::move(binding));
    }
    return bindings;
}

// Only the four face lists are reachable through a binding.
const IdList* IdsForSourceKey(const ReplayPlanStep& step, const std::string& key)
{
    if (key == "faces")
        return &step.faceIds;
    if (key == "supportFaces")
        return &step.supportFaceIds;
    if (key == "capFaces")
        return &step.capFaceIds;
    if (key == "trimmedFaces")
        return &step.trimmedFaceIds;
    return nullptr;
}

// Returns a copy of the first non-empty list among the source and then the fallbacks in order. For
// example, "sections" on a step with empty capFaceIds and faceIds {7, 3} yields {7, 3}. Unknown
// keys, or all lists empty, give an empty list.
IdList ResolveBindingIds(const ReplayPlanStep& step, const ReplayParameterBinding& binding)
{
    const IdList* ids = IdsForSourceKey(step, binding.sourceKey);
    if (ids && !ids->empty())
        return *ids;
    for (const std::string& fallback : binding.fallbackSourceKeys) {
        ids = IdsForSourceKey(step, fallback);
        if (ids && !ids->empty())
            return *ids;
    }
    return IdList();
}

void AddInputGroup(std::vector<ReplayInputGroup>& groups, const std::string& name, const IdList& ids)
{
    // A parameter that resolves to nothing therefore has no input group at all.
    if (ids.empty())
        return;
    // Ids pass through SortedUnique before being stored, to match the ascending, once-each rule on
    // ReplayInputGroup::ids.
    groups.push_back(ReplayInputGroup{name, SortedUnique(ids)});
}

std::vector<ReplayInputGroup> BuildInputGroups(const ReplayPlanStep& step,
                                               const std::vector<ReplayParameterBinding>& bindings)
{
    std::vector<ReplayInputGroup> groups;
    // Room for the four raw face lists plus at most one group per binding.
    groups.reserve(bindings.size() + 4);
    AddInputGroup(groups, "faces", step.faceIds);
    AddInputGroup(groups, "supportFaces", step.supportFaceIds);
    AddInputGroup(groups, "capFaces", step.capFaceIds);
    AddInputGroup(groups, "trimmedFaces", step.trimmedFaceIds);
    for (const ReplayParameterBinding& binding : bindings)
        AddInputGroup(groups, binding.parameterName, ResolveBindingIds(step, binding));
    // One group per name: groups of one name always hold the same ids.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const ReplayInputGroup& a, const ReplayInputGroup& b) { return a.name < b.name; });
    // std::unique keeps the first group of each run of equal names, and the stable sort kept
    // insertion order within a run, so a raw face list's group wins over a binding's group of the
    // same name. The result is ordered by byte comparison, e.g. "capFaces", "faces", "sections",
    // "supportFaces".
    groups.erase(std::unique(groups.begin(), groups.end(),
                             [](const ReplayInputGroup& a, const ReplayInputGroup& b) { return a.name == b.name; }),
                 groups.end());
    return groups;
}

} // namespace

ReplayCommandRequestBundle BuildCommandRequests(const ReplayPlan& plan)
{
    ReplayCommandRequestBundle bundle;
    bundle.scope = plan.scope;
    bundle.entityId = plan.entityId;
    // The fallback name here differs from the contract's; steps without a name of their own
    // inherit whatever this resolves to.
    bundle.contractName = plan.contractName.empty() ? "ReplayCommandRequestV1" : plan.contractName;
    bundle.primaryStrategy = plan.primaryStrategy;
    bundle.semanticStrategy = plan.semanticStrategy;
    bundle.requests.reserve(plan.steps.size());
    for (const ReplayPlanStep& step : plan.steps) {
        ReplayCommandRequest request;
        request.stepId = step.id;
        request.kind = step.kind;
        request.scope = step.scope;
        request.entityId = step.entityId;
        // Every request therefore carries a non-empty contractName.
        request.contractName = step.contractName.empty() ? bundle.contractName : step.contractName;
        request.commandName = step.commandName;
        request.targetKind = step.targetKind;
        request.resultKey = step.resultKey;
        request.dependsOn = step.dependsOn;
        request.faceIds = step.faceIds;
        request.shellIds = step.shellIds;
        request.solidIds = step.solidIds;
        request.supportFaceIds = step.supportFaceIds;
        request.capFaceIds = step.capFaceIds;
        request.trimmedFaceIds = step.trimmedFaceIds;
        request.apiCandidates = step.apiCandidates;
        // Bindings have to exist before the input groups, which are resolved from them.
        request.bindings = BuildParameterBindings(step.parameterKeys);
        request.inputGroups = BuildInputGroups(step, request.bindings);
        request.tags = step.tags;
        bundle.requests.push_back(std::move(request));
    }
    return bundle;
}

std::string ToJson(const ReplayCommandRequestBundle& bundle)
{
    std::string out;
    AppendBundleHeader(out, bundle);
    AppendKey(out, "requests");
    // Each request object holds stepId, then the members written by the two step helpers, then
    // bindings, inputGroups and tags, in that order.
    AppendList(out, bundle.requests, [&](const ReplayCommandRequest& r) {
        out += '{';
        AppendKey(out, "stepId", true);
        AppendUnsigned(out, r.stepId);
        AppendStepCommandMembers(out, r);
        AppendStepInputMembers(out, r);
        AppendKey(out, "bindings");
        AppendList(out, r.bindings, [&](const ReplayParameterBinding& b) {
            out += '{';
            AppendKey(out, "parameterName", true);
            AppendJsonString(out, b.parameterName);
            AppendKey(out, "sourceKey");
            AppendJsonString(out, b.sourceKey);
            AppendKey(out, "fallbackSourceKeys");
            AppendStringList(out, b.fallbackSourceKeys);
            out += '}';
        });
        AppendKey(out, "inputGroups");
        AppendList(out, r.inputGroups, [&](const ReplayInputGroup& g) {
            out += '{';
            AppendKey(out, "name", true);
            AppendJsonString(out, g.name);
            AppendKey(out, "ids");
            AppendIdList(out, g.ids);
            out += '}';
        });
        AppendKey(out, "tags");
        AppendStringList(out, r.tags);
        out += '}';
    });
    out += '}';
    return out;
}

} // namespace Ovra
