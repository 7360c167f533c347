/*
 * Builds the replay plan for one solid of an IR summary: a header, the steps each indexed shell
 * appends, an infer_primary_rebuild_strategy step, the extraction steps the plan's primary
 * strategy calls for, then build_solid and validate_solid. Each step's id is the plan's step count
 * plus one at the moment the step is made, so every step must be pushed before the next one is
 * made. The chosen feature candidate is the best one for the solid among the kinds the strategy
 * names. Its support, cap and trimmed faces flow into the extraction, build and validate steps.
 */
#include "ReplayFaceSteps.h"
#include "ReplayPlanSupport.h"

#include <set>

namespace Ovra {

using namespace ovra_step_replay;

namespace {

// The most confident candidate of the kind (any kind when empty) that names the solid; the
// first of equal confidences wins.
const ReplayFeatureCandidate* FindBestSolidCandidate(const std::vector<ReplayFeatureCandidate>& candidates,
                                                     std::uint64_t solidId, const std::string& kind)
{
    const ReplayFeatureCandidate* best = nullptr;
    for (const ReplayFeatureCandidate& candidate : candidates) {
        if (!ContainsId(candidate.solidIds, solidId) || (!kind.empty() && candidate.kind != kind))
            continue;
        if (!best || candidate.confidence > best->confidence)
            best = &candidate;
    }
    return best;
}

// Candidate kinds tried for a strategy, in order; the first that yields a candidate decides.
std::vector<std::string> CandidateKindsOf(const std::string& strategy)
{
    if (strategy == "sweep")
        return {"prismatic_sweep_solid_candidate", "sweep_like_solid_candidate"};
    if (strategy == "loft")
        return {"multi_section_loft_solid_candidate", "loft_like_solid_candidate"};
    if (strategy == "revolve")
        return {"revolved_body_solid_candidate", "revolve_like_solid_candidate"};
    // Primitive strategies map to a single kind by suffix, e.g. primitive_box to
    // primitive_box_solid_candidate.
    if (strategy == "primitive_box" || strategy == "primitive_cylinder" || strategy == "primitive_cone" ||
        strategy == "primitive_sphere" || strategy == "primitive_torus")
        return {strategy + "_solid_candidate"};
    if (strategy == "boolean")
        return {"boolean_cut_solid_candidate", "boolean_like_solid_candidate"};
    if (strategy == "trimmed_freeform" || strategy == "freeform")
        return {"trimmed_freeform_solid_candidate", "freeform_blend_solid_candidate"};
    // Any other strategy names no kind, so no candidate is chosen and the support, cap and trimmed
    // lists stay empty.
    return {};
}

// Concatenates the lists in the given order and passes the result through SortUniqueIds; it merges
// step ids into dependency lists.
IdList Union(std::initializer_list<const IdList*> lists)
{
    IdList all;
    for (const IdList* list : lists)
        all.insert(all.end(), list->begin(), list->end());
    SortUniqueIds(all);
    return all;
}

// Appends the strategy's extraction steps; returns their ids in append order.
IdList AppendExtractionSteps(ReplayPlan& plan, std::uint64_t solidId, const IdList& deps, const IdList& allFaces,
                             const IdList& support, const IdList& cap, const IdList& trimmed)
{
    IdList ids;
    const auto append = [&](const char* kind, const IdList& dependsOn, const IdList& faces,
                            std::vector<std::string> tags) -> ReplayPlanStep& {
        // The id equals the step's one-based position after the push below, as long as nothing
        // else is appended in between.
        const std::uint64_t id = plan.steps.size() + 1;
        ReplayPlanStep step = MakeVocabularyStep(id, kind, "solid", solidId);
        step.dependsOn = dependsOn;
        step.faceIds = faces;
        step.solidIds = {solidId};
        step.tags = std::move(tags);
        ids.push_back(id);
        plan.steps.push_back(std::move(step));
        // The returned reference lives only until the next push_back, which can move the steps'
        // storage.
        return plan.steps.back();
    };

    const std::string& strategy = plan.primaryStrategy;
    // Sweep profiles come from the cap faces and guides from the support faces; both steps depend
    // only on deps, so neither waits on the other.
    if (strategy == "sweep") {
        append("extract_sweep_profiles", deps, cap, {"profiles", "caps"}).capFaceIds = cap;
        append("extract_sweep_guides", deps, support, {"support_faces"}).supportFaceIds = support;
    } else if (strategy == "loft") {
        append("extract_loft_sections", deps, cap, {"sections", "caps"}).capFaceIds = cap;
        append("extract_loft_rails", deps, support, {"support_faces", "rails"}).supportFaceIds = support;
    } else if (strategy == "revolve") {
        ReplayPlanStep& axis = append("extract_revolve_axis", deps, support, {"axis", "support_faces"});
        axis.supportFaceIds = support;
        // The id is copied before the next append, since that push_back may leave axis dangling.
        const std::uint64_t axisId = axis.id;
        // The profile waits on the axis step alone and uses the cap faces, or the support faces
        // when there are no caps.
        ReplayPlanStep& profile =
            append("extract_revolve_profile", {axisId}, cap.empty() ? support : cap, {"profile"});
        profile.supportFaceIds = support;
        profile.capFaceIds = cap;
    } else if (strategy == "boolean") {
        // The operand step covers all of the solid's faces; the role step waits on it and covers
        // only the trimmed faces.
        ReplayPlanStep& operands = append("partition_boolean_operands", deps, allFaces, {"boolean_operands"});
        operands.supportFaceIds = support;
        operands.capFaceIds = cap;
        operands.trimmedFaceIds = trimmed;
        const std::uint64_t operandsId = operands.id;
        append("classify_boolean_roles", {operandsId}, trimmed, {"cut_faces", "trimmed_faces"}).trimmedFaceIds =
            trimmed;
    } else if (strategy == "trimmed_freeform" || strategy == "freeform") {
        // With no support faces the surface sets cover every face; the boundary step is added only
        // when trimmed faces exist.
        ReplayPlanStep& sets = append("extract_freeform_surface_sets", deps, support.empty() ? allFaces : support,
                                      {"freeform_faces"});
        sets.supportFaceIds = support;
        const std::uint64_t setsId = sets.id;
        if (!trimmed.empty())
            append("extract_trimmed_boundaries", {setsId}, trimmed, {"trimmed_faces"}).trimmedFaceIds = trimmed;
    }
    // Primitive and unrecognised strategies append nothing and return an empty list.
    return ids;
}

} // namespace

ReplayPlan StepReplayPlanBuilder::BuildSolidPlan(const ReplayIRSummary& summary,
                                                 const std::vector<ReplayFeatureCandidate>& candidates,
                                                 std::uint64_t solidId) const
{
    ReplayPlan plan = MakePlanHeader(candidates, "solid", solidId, "ReplaySolidPlanV1");
    const ReplayIRSolid* found = FindById(summary.solids, solidId);
    // A solid id not in the summary gives just the header.
    if (!found)
        return plan;
    const ReplayIRSolid& solid = *found;
    const auto shells = IndexById(summary.shells);

    // Every face of every indexed shell as a trimmed face, then the shell's sewing.
    std::set<std::uint64_t> faceSet;
    IdList sewIds;
    for (const std::uint64_t shellId : solid.shellIds) {
        const auto shell = shells.find(shellId);
        // A shell id missing from the summary adds no faces and no shell steps.
        if (shell == shells.end())
            continue;
        faceSet.insert(shell->second->faceIds.begin(), shell->second->faceIds.end());
        sewIds.push_back(AppendShellSteps(plan, *shell->second).id);
    }
    // The set makes allFaces ascending and free of duplicates even when two shells list the same
    // face.
    const IdList allFaces(faceSet.begin(), faceSet.end());

    const ReplayFeatureCandidate* chosen = nullptr;
    // Kinds are tried in order, and the first kind with any matching candidate decides; e.g. for
    // sweep, a prismatic_sweep candidate is taken before any sweep_like one.
    for (const std::string& kind : CandidateKindsOf(plan.primaryStrategy)) {
        chosen = FindBestSolidCandidate(candidates, solidId, kind);
        if (chosen)
            break;
    }
    const IdList support = chosen ? SortedUnique(chosen->supportFaceIds) : IdList();
    const IdList cap = chosen ? SortedUnique(chosen->capFaceIds) : IdList();
    const IdList trimmed = chosen ? SortedUnique(chosen->trimmedFaceIds) : IdList();

    // The strategy and build steps carry the solid, its shells and the chosen candidate's faces.
    const auto solidStep = [&](const char* kind, const std::string& strategy) {
        // The id is read from plan.steps.size() when the lambda runs, so each step it makes has to
        // be pushed before the next call.
        ReplayPlanStep step = MakeVocabularyStep(plan.steps.size() + 1, kind, "solid", solidId, strategy);
        step.shellIds = solid.shellIds;
        step.solidIds = {solidId};
        step.supportFaceIds = support;
        step.capFaceIds = cap;
        step.trimmedFaceIds = trimmed;
        step.tags = plan.featureHints;
        return step;
    };
    // The id is read before the push so it can serve as a dependency below.
    const std::uint64_t strategyId = plan.steps.size() + 1;
    // The strategy step carries no strategy string and lists every face of the solid.
    ReplayPlanStep strategy = solidStep("infer_primary_rebuild_strategy", std::string());
    strategy.faceIds = allFaces;
    plan.steps.push_back(std::move(strategy));

    const IdList strategyStep = {strategyId};
    // Extraction steps wait on every shell step returned above and on the strategy step.
    const IdList deps = Union({&sewIds, &strategyStep});
    const IdList extractionIds = AppendExtractionSteps(plan, solidId, deps, allFaces, support, cap, trimmed);

    // buildId matches the id solidStep gives build, since nothing is pushed between the two.
    const std::uint64_t buildId = plan.steps.size() + 1;
    ReplayPlanStep build = solidStep("build_solid", plan.primaryStrategy);
    build.dependsOn = Union({&sewIds, &strategyStep, &extractionIds});
    // A solid rebuilt without a recognised feature needs every face.
    const IdList none;
    // Otherwise only the chosen candidate's faces are listed, which is empty when no candidate was
    // chosen.
    build.faceIds = Union({&support, &cap, &trimmed, build.commandName == "BuildSolid" ? &allFaces : &none});
    // Copied before the move, because build is left moved-from once pushed.
    const IdList buildFaces = build.faceIds;
    plan.steps.push_back(std::move(build));

    // buildId + 1 is this step's position, as build was the last step pushed.
    ReplayPlanStep validate = MakeVocabularyStep(buildId + 1, "validate_solid", "solid", solidId);
    validate.dependsOn = {buildId};
    validate.faceIds = buildFaces;
    validate.shellIds = solid.shellIds;
    validate.solidIds = {solidId};
    validate.tags = {"geometry_equivalence_required"};
    plan.steps.push_back(std::move(validate));
    return plan;
}

} // namespace Ovra
