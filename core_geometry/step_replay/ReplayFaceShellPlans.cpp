/*
 * Builds face and shell replay plans. A face becomes three chained steps: surface, trim loops,
 * trimmed face. A shell becomes one such triple per face followed by a sew step and, in the shell
 * plan, a validation step. Step numbers are 1-based positions taken from the current step count,
 * so steps must be pushed in the order their numbers were given.
 */
#include "ReplayFaceSteps.h"
#include "ReplayPlanSupport.h"

namespace ovra_step_replay {

using namespace Ovra;

std::uint64_t AppendFaceTriple(ReplayPlan& plan, std::uint64_t faceId)
{
    // n is the position the first new step will take. With 4 steps already present, the steps are
    // made with 5, 6 and 7, and 7, the built face, is returned.
    const std::uint64_t n = plan.steps.size() + 1;
    ReplayPlanStep surface = MakeVocabularyStep(n, "define_surface", "face", faceId);
    surface.faceIds = {faceId};
    ReplayPlanStep trim = MakeVocabularyStep(n + 1, "define_trim_loops", "face", faceId);
    trim.dependsOn = {n};
    trim.faceIds = {faceId};
    // The trimmed face waits for both the surface and its trim loops.
    ReplayPlanStep face = MakeVocabularyStep(n + 2, "build_trimmed_face", "face", faceId);
    face.dependsOn = {n, n + 1};
    face.faceIds = {faceId};
    plan.steps.push_back(std::move(surface));
    plan.steps.push_back(std::move(trim));
    plan.steps.push_back(std::move(face));
    return n + 2;
}

ReplayPlanStep& AppendShellSteps(ReplayPlan& plan, const ReplayIRShell& shell)
{
    // Collects each face's final step; the sew step depends on all of them. A shell with no faces
    // gives a sew step with no dependencies.
    IdList builtFaces;
    for (const std::uint64_t faceId : shell.faceIds)
        builtFaces.push_back(AppendFaceTriple(plan, faceId));
    ReplayPlanStep sew = MakeVocabularyStep(plan.steps.size() + 1, "sew_shell", "shell", shell.id);
    sew.dependsOn = std::move(builtFaces);
    sew.shellIds = {shell.id};
    sew.faceIds = shell.faceIds;
    plan.steps.push_back(std::move(sew));
    // The reference points into plan.steps and is invalidated by the next push_back, so callers
    // must finish with it before appending.
    return plan.steps.back();
}

} // namespace ovra_step_replay

namespace Ovra {

using namespace ovra_step_replay;

ReplayPlan StepReplayPlanBuilder::BuildFacePlan(const ReplayIRSummary& summary,
                                                const std::vector<ReplayFeatureCandidate>& candidates,
                                                std::uint64_t faceId) const
{
    ReplayPlan plan = MakePlanHeader(candidates, "face", faceId, "ReplayFacePlanV1");
    const ReplayIRFace* found = FindById(summary.faces, faceId);
    // An unknown face id leaves a plan with its header and no steps.
    if (!found)
        return plan;
    const ReplayIRFace& record = *found;

    AppendFaceTriple(plan, faceId);
    // The plan is empty before the triple, so indexes 0 to 2 are surface, trim and face. For
    // example, boundCount 2 marks the trim step with "has_inner_loops".
    plan.steps[0].tags = plan.featureHints;
    if (record.boundCount > 1)
        plan.steps[1].tags.push_back("has_inner_loops");
    if (record.edgeCount > 0)
        plan.steps[1].tags.push_back("has_edges");
    plan.steps[2].tags = plan.featureHints;
    return plan;
}

ReplayPlan StepReplayPlanBuilder::BuildShellPlan(const ReplayIRSummary& summary,
                                                 const std::vector<ReplayFeatureCandidate>& candidates,
                                                 std::uint64_t shellId) const
{
    ReplayPlan plan = MakePlanHeader(candidates, "shell", shellId, "ReplayShellPlanV1");
    const ReplayIRShell* found = FindById(summary.shells, shellId);
    if (!found)
        return plan;
    const ReplayIRShell& record = *found;

    ReplayPlanStep& sew = AppendShellSteps(plan, record);
    sew.tags = plan.featureHints;
    if (record.isClosed)
        sew.tags.push_back("closed_shell");
    // The id is copied here because pushing the validate step invalidates the sew reference.
    const std::uint64_t sewId = sew.id;

    // The sew step is the last one, so sewId + 1 is the next position.
    ReplayPlanStep validate = MakeVocabularyStep(sewId + 1, "validate_shell", "shell", shellId);
    validate.dependsOn = {sewId};
    validate.shellIds = {shellId};
    if (record.isClosed)
        validate.tags = {"expect_closed"};
    plan.steps.push_back(std::move(validate));
    return plan;
}

} // namespace Ovra
