/*
 * Builds the header and steps of a replay plan for one face, shell or solid. MakePlanHeader
 * gathers the kinds of feature candidates that touch the entity through CollectFeatureHints. It
 * then derives a primary and a semantic strategy by walking one ordered rule list, falling back on
 * the scope when no rule fits. MakeVocabularyStep turns a step kind into a command name, ordered
 * API candidates, parameter keys, target kind and result key. These come from a fixed vocabulary
 * table or, for "build_solid", from the command the given strategy selects.
 */
#include "ReplayPlanSupport.h"

#include <map>
#include <set>

namespace ovra_step_replay {

using namespace Ovra;

namespace {

// Contract name written into every step that MakeVocabularyStep gives a command; steps of an
// unknown kind never receive it.
constexpr const char* StepContract = "ReplayCommandV1";

// One vocabulary entry; the text fields point to string literals, so entries copy without owning
// any storage.
struct StepCommand
{
    const char* commandName;
    const char* targetKind;
    const char* resultKey;
    // Ordered operation names; the replay script's _call_step_plan tries them in this order and
    // falls back to commandName when none of them can be called.
    std::vector<std::string> apiCandidates;
    // Payload groups the command reads, for example "trimmedFaces" before "faces" for
    // define_trim_loops.
    std::vector<std::string> parameterKeys;
};

// Lookup from step kind to command, built once on first call; "build_solid" is absent because its
// command depends on the strategy.
const std::map<std::string, StepCommand>& Vocabulary()
{
    static const std::map<std::string, StepCommand> table = {
        {"define_surface", {"DefineSurface", "surface", "surfaceDef", {"defineSurfaceFromPayload"}, {"faces"}}},
        {"define_trim_loops",
         {"DefineTrimLoops", "trim", "trimDef", {"defineTrimLoopsFromPayload"}, {"trimmedFaces", "faces"}}},
        {"build_trimmed_face",
         {"BuildTrimmedFace", "face", "faceResult", {"buildTrimmedFaceFromPayload"}, {"faces", "trimmedFaces"}}},
        {"sew_shell", {"Sew", "shell", "shellResult", {"sewFacesFromPayload", "ReplaySewShell"}, {"faces"}}},
        {"validate_shell", {"ValidateShell", "shell", "validationResult", {"validateShellReplay"}, {"faces"}}},
        {"infer_primary_rebuild_strategy",
         {"InferReplayStrategy",
          "strategy",
          "strategyResult",
          {"inferReplayStrategy"},
          {"faces", "supportFaces", "capFaces", "trimmedFaces"}}},
        {"extract_sweep_profiles",
         {"ExtractSweepProfiles",
          "section_set",
          "sectionsResult",
          {"extractSweepProfilesFromFaces"},
          {"sections", "capFaces"}}},
        {"extract_sweep_guides",
         {"ExtractSweepGuides",
          "guide_set",
          "guidesResult",
          {"extractSweepGuidesFromFaces"},
          {"guides", "supportFaces"}}},
        {"extract_loft_sections",
         {"ExtractLoftSections",
          "section_set",
          "sectionsResult",
          {"extractLoftSectionsFromFaces"},
          {"sections", "capFaces"}}},
        {"extract_loft_rails",
         {"ExtractLoftRails", "guide_set", "guidesResult", {"extractLoftRailsFromFaces"}, {"guides", "supportFaces"}}},
        {"extract_revolve_axis",
         {"ExtractRevolveAxis",
          "axis_set",
          "axisResult",
          {"extractRevolveAxisFromFaces"},
          {"axisFaces", "guides", "supportFaces"}}},
        {"extract_revolve_profile",
         {"ExtractRevolveProfile",
          "profile_set",
          "profileResult",
          {"extractRevolveProfileFromFaces"},
          {"profileFaces", "capFaces", "supportFaces"}}},
        {"partition_boolean_operands",
         {"PartitionBooleanOperands",
          "operand_set",
          "operandsResult",
          {"partitionBooleanOperandsFromFaces"},
          {"operands", "faces", "trimmedFaces"}}},
        {"classify_boolean_roles",
         {"ClassifyBooleanRoles",
          "cut_set",
          "cutsResult",
          {"classifyBooleanRolesFromFaces"},
          {"cuts", "trimmedFaces"}}},
        {"extract_freeform_surface_sets",
         {"ExtractFreeformSurfaceSets",
          "surface_set",
          "surfaceSetResult",
          {"extractFreeformSurfaceSetsFromFaces"},
          {"surfaceSets", "supportFaces", "faces"}}},
        {"extract_trimmed_boundaries",
         {"ExtractTrimmedBoundaries",
          "trim_boundary_set",
          "trimBoundaryResult",
          {"extractTrimmedBoundariesFromFaces"},
          {"trimBoundaries", "trimmedFaces"}}},
        {"validate_solid",
         {"ValidateSolid",
          "validation",
          "validationResult",
          {"validateSolidReplay"},
          {"faces", "supportFaces", "capFaces", "trimmedFaces"}}},
    };
    return table;
}

// The build step's command, operations and inputs by the plan's primary strategy.
StepCommand BuildSolidCommand(const std::string& strategy)
{
    // Face groups used by the primitive and generic builds; every command here leaves target kind
    // and result key empty, and MakeVocabularyStep fills them.
    const std::vector<std::string> faceGroups = {"faces", "supportFaces", "capFaces", "trimmedFaces"};
    if (strategy == "sweep")
        return {"Sweep", "", "", {"rebuildSweepFromFaces", "ReplaySweep"}, {"sections", "guides", "profileFaces"}};
    if (strategy == "loft")
        return {"AdvancedLoft", "", "", {"rebuildLoftFromFaces", "ReplayLoft"}, {"sections", "guides"}};
    if (strategy == "revolve")
        return {"Revolve", "", "", {"rebuildRevolveFromFaces", "ReplayRevolve"}, {"axisFaces", "profileFaces"}};
    if (strategy == "boolean")
        return {"BooleanCut", "", "", {"rebuildBooleanFromFaces", "ReplayBoolean"}, {"operands", "cuts"}};
    // Both freeform strategies share one command, so "freeform" replays as trimmed freeform.
    if (strategy == "trimmed_freeform" || strategy == "freeform")
        return {"ReplayTrimmedFreeform",
                "",
                "",
                {"rebuildTrimmedFreeformFromFaces", "ReplayTrimmedFreeform"},
                {"surfaceSets", "trimBoundaries"}};
    if (strategy == "primitive_box" || strategy == "primitive_cylinder" || strategy == "primitive_cone" ||
        strategy == "primitive_sphere" || strategy == "primitive_torus")
        return {"BuildPrimitive", "", "", {"buildSolidFromReplay"}, faceGroups};
    // Any other strategy, including the scope fallbacks "trimmed_face", "shell_sew" and
    // "generic_brep", builds a generic solid.
    return {"BuildSolid", "", "", {"buildSolidFromReplay"}, faceGroups};
}

struct StrategyRule
{
    // Hint kinds of which any single one is enough to select the strategy.
    std::vector<std::string> kinds;
    const char* strategy;
};

// Rules 1 to 11; the first rule whose kinds meet the hints decides.
const std::vector<StrategyRule>& StrategyRules()
{
    // Order matters: hints holding both "primitive_box_solid_candidate" and
    // "loft_like_solid_candidate" give "primitive_box", since rule 1 is checked before rule 6.
    static const std::vector<StrategyRule> rules = {
        {{"primitive_box_solid_candidate"}, "primitive_box"},
        {{"primitive_cylinder_solid_candidate"}, "primitive_cylinder"},
        {{"primitive_cone_solid_candidate"}, "primitive_cone"},
        {{"primitive_sphere_solid_candidate"}, "primitive_sphere"},
        {{"primitive_torus_solid_candidate"}, "primitive_torus"},
        {{"multi_section_loft_solid_candidate", "trimmed_loft_solid_candidate", "loft_like_solid_candidate"}, "loft"},
        {{"revolved_body_solid_candidate", "revolve_like_solid_candidate"}, "revolve"},
        {{"prismatic_sweep_solid_candidate", "cut_sweep_solid_candidate", "sweep_like_solid_candidate"}, "sweep"},
        {{"boolean_cut_solid_candidate", "boolean_like_solid_candidate"}, "boolean"},
        {{"trimmed_freeform_solid_candidate", "trimmed_freeform_shell_candidate", "trimmed_freeform_region_candidate"},
         "trimmed_freeform"},
        {{"freeform_blend_solid_candidate", "freeform_shell_candidate", "freeform_region_candidate"}, "freeform"},
    };
    return rules;
}

// The strategy of the first matching rule; empty when none matches. `fuseIsBoolean` lets
// "boolean_fuse_solid_candidate" count for the Boolean rule.
std::string MatchStrategy(const std::vector<std::string>& hints, bool fuseIsBoolean)
{
    for (const StrategyRule& rule : StrategyRules()) {
        bool matched = false;
        for (const std::string& kind : rule.kinds)
            matched = matched || ContainsHint(hints, kind);
        // Example: hints {"boolean_fuse_solid_candidate", "freeform_shell_candidate"} give
        // "freeform" without the flag but "boolean" with it, because rule 9 then matches before
        // rule 11 is reached.
        if (!matched && fuseIsBoolean && std::string(rule.strategy) == "boolean")
            matched = ContainsHint(hints, "boolean_fuse_solid_candidate");
        if (matched)
            return rule.strategy;
    }
    return std::string();
}

// True when any id of `wanted` is in `ids`; an empty `wanted` gives false.
bool Intersects(const IdList& ids, const IdList& wanted)
{
    for (const std::uint64_t id : wanted) {
        if (ContainsId(ids, id))
            return true;
    }
    return false;
}

} // namespace

// Kinds of the candidates that share at least one face, shell or solid id with the given lists,
// each kind listed once.
std::vector<std::string> CollectFeatureHints(const std::vector<ReplayFeatureCandidate>& candidates,
                                             const IdList& faceIds, const IdList& shellIds, const IdList& solidIds)
{
    // The set drops duplicate kinds and keeps them sorted, so the result does not depend on the
    // order of the candidates.
    std::set<std::string> hints;
    for (const ReplayFeatureCandidate& candidate : candidates) {
        if (Intersects(candidate.faceIds, faceIds) || Intersects(candidate.shellIds, shellIds) ||
            Intersects(candidate.solidIds, solidIds))
            hints.insert(candidate.kind);
    }
    return std::vector<std::string>(hints.begin(), hints.end());
}

// Hint-driven strategy ignoring fuse hints, otherwise a fallback by scope, so the result is never
// empty.
std::string InferPrimaryStrategy(const std::vector<std::string>& featureHints, const std::string& scope)
{
    const std::string matched = MatchStrategy(featureHints, false);
    if (!matched.empty())
        return matched;
    if (scope == "face")
        return "trimmed_face";
    if (scope == "shell")
        return "shell_sew";
    return "generic_brep";
}

// Like the primary strategy, but fuse hints also count as Boolean; without any match it defers to
// the primary strategy.
std::string InferSemanticStrategy(const std::vector<std::string>& featureHints, const std::string& primaryStrategy,
                                  const std::string& scope)
{
    const std::string matched = MatchStrategy(featureHints, true);
    if (!matched.empty())
        return matched;
    // MakePlanHeader passes the result of InferPrimaryStrategy, which is never empty, so for it
    // this branch returns; the last line covers an empty argument.
    if (!primaryStrategy.empty())
        return primaryStrategy;
    return InferPrimaryStrategy(std::vector<std::string>(), scope);
}

ReplayPlan MakePlanHeader(const std::vector<ReplayFeatureCandidate>& candidates, const char* scope,
                          std::uint64_t entityId, const char* contractName)
{
    ReplayPlan plan;
    plan.scope = scope;
    plan.entityId = entityId;
    // The entity id goes only into the list matching the scope. With scope "shell" and entity 7, a
    // candidate with shellIds {7} adds its kind, while one with only faceIds {7} does not. Any
    // other scope leaves all three lists empty, so no hints are found.
    const IdList entity = {entityId};
    const std::string level = scope;
    plan.featureHints = CollectFeatureHints(candidates, level == "face" ? entity : IdList(),
                                            level == "shell" ? entity : IdList(),
                                            level == "solid" ? entity : IdList());
    // Must run before the semantic strategy, which falls back on plan.primaryStrategy.
    plan.primaryStrategy = InferPrimaryStrategy(plan.featureHints, plan.scope);
    plan.semanticStrategy = InferSemanticStrategy(plan.featureHints, plan.primaryStrategy, plan.scope);
    plan.contractName = contractName;
    return plan;
}

// Step with identity only; the command fields stay as constructed until SetStepCommand fills them.
ReplayPlanStep MakePlanStep(std::uint64_t id, const std::string& kind, const std::string& scope,
                            std::uint64_t entityId)
{
    ReplayPlanStep step;
    step.id = id;
    step.kind = kind;
    step.scope = scope;
    step.entityId = entityId;
    return step;
}

// Overwrites all six command fields of the step with the given values.
void SetStepCommand(ReplayPlanStep& step, const std::string& commandName,
                    const std::vector<std::string>& apiCandidates, const std::vector<std::string>& parameterKeys,
                    const std::string& contractName, const std::string& targetKind, const std::string& resultKey)
{
    step.commandName = commandName;
    step.apiCandidates = apiCandidates;
    step.parameterKeys = parameterKeys;
    step.contractName = contractName;
    step.targetKind = targetKind;
    step.resultKey = resultKey;
}

ReplayPlanStep MakeVocabularyStep(std::uint64_t id, const std::string& kind, const std::string& scope,
                                  std::uint64_t entityId, const std::string& strategy)
{
    ReplayPlanStep step = MakePlanStep(id, kind, scope, entityId);
    // The build step takes its command from the strategy, with target kind "solid" and result key
    // "solidResult" in place of the empty ones BuildSolidCommand returns.
    if (kind == "build_solid") {
        const StepCommand command = BuildSolidCommand(strategy);
        SetStepCommand(step, command.commandName, command.apiCandidates, command.parameterKeys, StepContract,
                       "solid", "solidResult");
        return step;
    }
    const auto entry = Vocabulary().find(kind);
    // A kind outside the vocabulary yields a step with identity only and no command fields.
    if (entry != Vocabulary().end()) {
        const StepCommand& command = entry->second;
        SetStepCommand(step, command.commandName, command.apiCandidates, command.parameterKeys, StepContract,
                       command.targetKind, command.resultKey);
    }
    return step;
}

} // namespace ovra_step_replay
