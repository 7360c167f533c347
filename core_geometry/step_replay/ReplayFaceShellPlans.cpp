#include "ReplayFaceSteps.h"
#include "ReplayPlanSupport.h"

namespace ovra_step_replay {

using namespace Ovra;

std::uint64_t AppendFaceTriple(ReplayPlan& plan, std::uint64_t faceId)
{
    const std::uint64_t n = plan.steps.size() + 1;
    ReplayPlanStep surface = MakeVocabularyStep(n, "define_surface", "face", faceId);
    surface.faceIds = {faceId};
    ReplayPlanStep trim = MakeVocabularyStep(n + 1, "define_trim_loops", "face", faceId);
    trim.dependsOn = {n};
    trim.faceIds = {faceId};
    ReplayPlanStep face = MakeVocabularyStep(n + 2, "build_trimmed_face", "face", faceId);
    face.dependsOn = {n, n + 1};
    face.faceIds = {faceId};
    plan.steps.push_back(std::move(surface));
    plan.steps.push_back(std::move(trim));
    plan.steps.push_back(std::move(face));
    return n + 2;
}

} // namespace ovra_step_replay

namespace Ovra {

using namespace ovra_step_replay;

ReplayPlan StepReplayPlanBuilder::BuildFacePlan(const ReplayIRSummary& summary,
                                                const std::vector<ReplayFeatureCandidate>& candidates,
                                                std::uint64_t faceId) const
{
    ReplayPlan plan = MakePlanHeader(candidates, "face", faceId, "ReplayFacePlanV1");
    const auto faces = IndexById(summary.faces);
    const auto found = faces.find(faceId);
    if (found == faces.end())
        return plan;
    const ReplayIRFace& record = *found->second;

    AppendFaceTriple(plan, faceId);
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
    const auto shells = IndexById(summary.shells);
    const auto found = shells.find(shellId);
    if (found == shells.end())
        return plan;
    const ReplayIRShell& record = *found->second;

    IdList builtFaces;
    for (const std::uint64_t faceId : record.faceIds)
        builtFaces.push_back(AppendFaceTriple(plan, faceId));

    const std::uint64_t sewId = plan.steps.size() + 1;
    ReplayPlanStep sew = MakeVocabularyStep(sewId, "sew_shell", "shell", shellId);
    sew.dependsOn = builtFaces;
    sew.shellIds = {shellId};
    sew.faceIds = record.faceIds;
    sew.tags = plan.featureHints;
    if (record.isClosed)
        sew.tags.push_back("closed_shell");
    plan.steps.push_back(std::move(sew));

    ReplayPlanStep validate = MakeVocabularyStep(sewId + 1, "validate_shell", "shell", shellId);
    validate.dependsOn = {sewId};
    validate.shellIds = {shellId};
    if (record.isClosed)
        validate.tags = {"expect_closed"};
    plan.steps.push_back(std::move(validate));
    return plan;
}

} // namespace Ovra
