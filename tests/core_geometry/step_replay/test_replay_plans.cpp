// Face, shell and solid replay plans: headers, strategies, steps, ids, dependencies and JSON.

#include "StepReplayTestSupport.h"

#include "ReplayPlanSupport.h"

namespace test_replay_plans_cpp {

using namespace Ovra;
using namespace step_replay_test;

namespace {

using K = ReplaySurfaceKind;

// Decimal text of an id, used to splice step ids and face ids into the expected JSON.
std::string N(std::uint64_t value)
{
    return std::to_string(value);
}

// The three face steps of a shell or solid plan, ids n to n + 2, without tags.
std::string FaceTripleJson(std::uint64_t n, std::uint64_t f)
{
    // The five id lists that a face step always leaves empty, written in the field order ToJson
    // uses.
    const std::string lists = "\"shellIds\":[],\"solidIds\":[],\"supportFaceIds\":[],\"capFaceIds\":[],"
                              "\"trimmedFaceIds\":[],";
    // The step with id n defines the surface and has no dependencies. Step n + 1 builds trim loops
    // and depends on n. Step n + 2 builds the face and depends on n and n + 1. All three name face
    // f as both entityId and their only faceIds entry.
    return "{\"id\":" + N(n) + ",\"kind\":\"define_surface\",\"scope\":\"face\",\"entityId\":" + N(f) +
           ",\"contractName\":\"ReplayCommandV1\",\"commandName\":\"DefineSurface\",\"targetKind\":\"surface\","
           "\"resultKey\":\"surfaceDef\",\"dependsOn\":[],\"faceIds\":[" + N(f) + "]," + lists +
           "\"apiCandidates\":[\"defineSurfaceFromPayload\"],\"parameterKeys\":[\"faces\"],\"tags\":[]},"
           "{\"id\":" + N(n + 1) + ",\"kind\":\"define_trim_loops\",\"scope\":\"face\",\"entityId\":" + N(f) +
           ",\"contractName\":\"ReplayCommandV1\",\"commandName\":\"DefineTrimLoops\",\"targetKind\":\"trim\","
           "\"resultKey\":\"trimDef\",\"dependsOn\":[" + N(n) + "],\"faceIds\":[" + N(f) + "]," + lists +
           "\"apiCandidates\":[\"defineTrimLoopsFromPayload\"],\"parameterKeys\":[\"trimmedFaces\",\"faces\"],"
           "\"tags\":[]},"
           "{\"id\":" + N(n + 2) + ",\"kind\":\"build_trimmed_face\",\"scope\":\"face\",\"entityId\":" + N(f) +
           ",\"contractName\":\"ReplayCommandV1\",\"commandName\":\"BuildTrimmedFace\",\"targetKind\":\"face\","
           "\"resultKey\":\"faceResult\",\"dependsOn\":[" + N(n) + "," + N(n + 1) + "],\"faceIds\":[" + N(f) +
           "]," + lists +
           "\"apiCandidates\":[\"buildTrimmedFaceFromPayload\"],\"parameterKeys\":[\"faces\",\"trimmedFaces\"],"
           "\"tags\":[]}";
}

// Step kinds in plan order, so a whole layout can be compared in one assertion.
std::vector<std::string> Kinds(const ReplayPlan& plan)
{
    std::vector<std::string> kinds;
    for (const ReplayPlanStep& step : plan.steps)
        kinds.push_back(step.kind);
    return kinds;
}

// Returns the first step of the given kind, or nullptr when none matches; the callers dereference
// the result directly.
const ReplayPlanStep* StepOfKind(const ReplayPlan& plan, const std::string& kind)
{
    for (const ReplayPlanStep& step : plan.steps)
        if (step.kind == kind)
            return &step;
    return nullptr;
}

// Builds a candidate tied to one solid (solid 1 by default) with the given support, cap and
// trimmed face lists. Its faceIds and shellIds keep their default values.
ReplayFeatureCandidate SolidCandidate(const std::string& kind, double confidence, Ids support = {}, Ids cap = {},
                                      Ids trimmed = {}, std::uint64_t solid = 1)
{
    ReplayFeatureCandidate candidate;
    candidate.kind = kind;
    candidate.confidence = confidence;
    candidate.solidIds = {solid};
    candidate.supportFaceIds = std::move(support);
    candidate.capFaceIds = std::move(cap);
    candidate.trimmedFaceIds = std::move(trimmed);
    return candidate;
}

// One solid of one shell over `faces` plain planar faces.
ReplayIRSummary PlainSolid(int faces)
{
    // Every entry is a default-constructed FaceSpec, so the faces differ only in the ids the
    // summary gives them.
    std::vector<FaceSpec> specs(static_cast<std::size_t>(faces));
    return SolidSummary(specs);
}

// One builder object is shared by every test; all the Build calls below run on this const
// instance.
const StepReplayPlanBuilder Builder;

} // namespace

// Six faces at three steps each, plus sew, strategy, build and validate, give 22 steps. Face f
// owns ids 3f-2 to 3f; for example, face 6 owns 16, 17 and 18. The expected JSON is built by hand,
// so the whole text of the plan, including field order, is pinned.
TEST(ReplayPlans, BoxSolidPlanJson)
{
    const ReplayIRSummary summary = SummaryOf(Box());
    const ReplayPlan plan = Builder.BuildSolidPlan(summary, CandidatesOf(summary), 1);
    ASSERT_EQ(plan.steps.size(), 22u);
    std::string expected = "{\"scope\":\"solid\",\"entityId\":1,\"primaryStrategy\":\"primitive_box\","
                           "\"semanticStrategy\":\"primitive_box\",\"contractName\":\"ReplaySolidPlanV1\","
                           "\"featureHints\":[\"primitive_box_solid_candidate\"],\"steps\":[";
    // Face f starts at id 3f-2: f = 1 gives 1, and f = 6 gives 16.
    for (std::uint64_t f = 1; f <= 6; ++f)
        expected += FaceTripleJson(3 * f - 2, f) + ",";
    // The sew step (19) waits on each face's build step (3, 6, ..., 18). The strategy step (20)
    // waits on nothing. The primitive build (21) waits on the sew and strategy steps, and validate
    // (22) waits on the build. Cap and trimmed lists hold all six faces on the strategy and build
    // steps, but validate leaves them empty and carries only the geometry_equivalence_required
    // tag.
    expected +=
        "{\"id\":19,\"kind\":\"sew_shell\",\"scope\":\"shell\",\"entityId\":1,\"contractName\":\"ReplayCommandV1\","
        "\"commandName\":\"Sew\",\"targetKind\":\"shell\",\"resultKey\":\"shellResult\","
        "\"dependsOn\":[3,6,9,12,15,18],\"faceIds\":[1,2,3,4,5,6],\"shellIds\":[1],\"solidIds\":[],"
        "\"supportFaceIds\":[],\"capFaceIds\":[],\"trimmedFaceIds\":[],"
        "\"apiCandidates\":[\"sewFacesFromPayload\",\"ReplaySewShell\"],\"parameterKeys\":[\"faces\"],\"tags\":[]},"
        "{\"id\":20,\"kind\":\"infer_primary_rebuild_strategy\",\"scope\":\"solid\",\"entityId\":1,"
        "\"contractName\":\"ReplayCommandV1\",\"commandName\":\"InferReplayStrategy\",\"targetKind\":\"strategy\","
        "\"resultKey\":\"strategyResult\",\"dependsOn\":[],\"faceIds\":[1,2,3,4,5,6],\"shellIds\":[1],"
        "\"solidIds\":[1],\"supportFaceIds\":[],\"capFaceIds\":[1,2,3,4,5,6],\"trimmedFaceIds\":[1,2,3,4,5,6],"
        "\"apiCandidates\":[\"inferReplayStrategy\"],"
        "\"parameterKeys\":[\"faces\",\"supportFaces\",\"capFaces\",\"trimmedFaces\"],"
        "\"tags\":[\"primitive_box_solid_candidate\"]},"
        "{\"id\":21,\"kind\":\"build_solid\",\"scope\":\"solid\",\"entityId\":1,\"contractName\":\"ReplayCommandV1\","
        "\"commandName\":\"BuildPrimitive\",\"targetKind\":\"solid\",\"resultKey\":\"solidResult\","
        "\"dependsOn\":[19,20],\"faceIds\":[1,2,3,4,5,6],\"shellIds\":[1],\"solidIds\":[1],\"supportFaceIds\":[],"
        "\"capFaceIds\":[1,2,3,4,5,6],\"trimmedFaceIds\":[1,2,3,4,5,6],\"apiCandidates\":[\"buildSolidFromReplay\"],"
        "\"parameterKeys\":[\"faces\",\"supportFaces\",\"capFaces\",\"trimmedFaces\"],"
        "\"tags\":[\"primitive_box_solid_candidate\"]},"
        "{\"id\":22,\"kind\":\"validate_solid\",\"scope\":\"solid\",\"entityId\":1,"
        "\"contractName\":\"ReplayCommandV1\",\"commandName\":\"ValidateSolid\",\"targetKind\":\"validation\","
        "\"resultKey\":\"validationResult\",\"dependsOn\":[21],\"faceIds\":[1,2,3,4,5,6],\"shellIds\":[1],"
        "\"solidIds\":[1],\"supportFaceIds\":[],\"capFaceIds\":[],\"trimmedFaceIds\":[],"
        "\"apiCandidates\":[\"validateSolidReplay\"],"
        "\"parameterKeys\":[\"faces\",\"supportFaces\",\"capFaces\",\"trimmedFaces\"],"
        "\"tags\":[\"geometry_equivalence_required\"]}]}";
    EXPECT_EQ(ToJson(plan), expected);
}

// Empty hints fall back by scope: face gives trimmed_face, shell gives shell_sew and solid gives
// generic_brep. A boolean hint alone changes only the semantic strategy. In the listed pairs a
// primitive beats sweep, cylinder beats cone and revolve beats boolean. A torus hint applies even
// at face scope. The capitalised "Primitive_box" is not recognised, so matching is case-sensitive.
TEST(ReplayPlans, StrategiesFromFeatureHints)
{
    using ovra_step_replay::InferPrimaryStrategy;
    using ovra_step_replay::InferSemanticStrategy;
    struct Case
    {
        std::vector<std::string> hints;
        const char* scope;
        const char* primary;
        const char* semantic;
    };
    // Each row gives hints and scope; the primary strategy comes from those, and the semantic
    // strategy from the hints, that primary result and the scope.
    const Case cases[] = {
        {{}, "face", "trimmed_face", "trimmed_face"},
        {{}, "shell", "shell_sew", "shell_sew"},
        {{}, "solid", "generic_brep", "generic_brep"},
        {{"boolean_fuse_solid_candidate"}, "solid", "generic_brep", "boolean"},
        {{"boolean_fuse_solid_candidate", "freeform_region_candidate"}, "solid", "freeform", "boolean"},
        {{"boolean_fuse_solid_candidate", "revolve_like_solid_candidate"}, "solid", "revolve", "revolve"},
        {{"primitive_box_solid_candidate", "sweep_like_solid_candidate"}, "solid", "primitive_box", "primitive_box"},
        {{"primitive_torus_solid_candidate"}, "face", "primitive_torus", "primitive_torus"},
        {{"primitive_cone_solid_candidate", "primitive_cylinder_solid_candidate"},
         "solid", "primitive_cylinder", "primitive_cylinder"},
        {{"primitive_sphere_solid_candidate"}, "solid", "primitive_sphere", "primitive_sphere"},
        {{"trimmed_loft_solid_candidate", "revolved_body_solid_candidate"}, "solid", "loft", "loft"},
        {{"cut_sweep_solid_candidate", "boolean_like_solid_candidate"}, "solid", "sweep", "sweep"},
        {{"boolean_cut_solid_candidate", "trimmed_freeform_shell_candidate"}, "solid", "boolean", "boolean"},
        {{"trimmed_freeform_region_candidate", "freeform_shell_candidate"}, "shell", "trimmed_freeform",
         "trimmed_freeform"},
        {{"freeform_blend_solid_candidate"}, "solid", "freeform", "freeform"},
        {{"Primitive_box_solid_candidate", "planar_region_candidate"}, "shell", "shell_sew", "shell_sew"},
    };
    for (const Case& c : cases) {
        const std::string primary = InferPrimaryStrategy(c.hints, c.scope);
        EXPECT_EQ(primary, c.primary) << c.primary;
        EXPECT_EQ(InferSemanticStrategy(c.hints, primary, c.scope), c.semantic) << c.semantic;
    }
    // With an empty primary and face scope, the semantic strategy still falls back to
    // trimmed_face.
    EXPECT_EQ(InferSemanticStrategy({}, "", "face"), "trimmed_face");
}

// Candidates 0 and 2 both touch face 5, yet "z_kind" appears once. The second call matches
// candidate 1 through shell ids and candidate 3 through solid ids, and returns them in sorted
// order. Ids that no candidate lists give no hints.
TEST(ReplayPlans, FeatureHintsAreTheSortedKindsTouchingTheEntity)
{
    std::vector<ReplayFeatureCandidate> candidates(4);
    candidates[0].kind = "z_kind";
    candidates[0].faceIds = {2, 5};
    candidates[1].kind = "a_kind";
    candidates[1].shellIds = {5};
    candidates[2].kind = "z_kind";
    candidates[2].faceIds = {5};
    candidates[3].kind = "m_kind";
    candidates[3].solidIds = {5};
    EXPECT_EQ(ovra_step_replay::CollectFeatureHints(candidates, {5}, {}, {}),
              (std::vector<std::string>{"z_kind"}));
    EXPECT_EQ(ovra_step_replay::CollectFeatureHints(candidates, {}, {5}, {5}),
              (std::vector<std::string>{"a_kind", "m_kind"}));
    EXPECT_TRUE(ovra_step_replay::CollectFeatureHints(candidates, {9}, {9}, {9}).empty());
}

// AddFace numbers faces 1, 2 and 3 in call order. Face 2's spec yields both loop tags, face 3's
// yields only has_edges, and face 1's yields none. The box candidate makes the primary strategy
// primitive_box, even at face scope, because it lists face 2 among its faceIds.
TEST(ReplayPlans, FacePlanSteps)
{
    ReplayIRSummary summary;
    AddFace(summary, FaceSpec{K::Plane, 1, 0, 0, {}});
    AddFace(summary, FaceSpec{K::Plane, 2, 4, 0, {1, 2, 3, 4}});
    AddFace(summary, FaceSpec{K::Plane, 1, 1, 0, {7}});
    std::vector<ReplayFeatureCandidate> candidates(2);
    candidates[0].kind = "analytic_plane_face";
    candidates[0].faceIds = {2};
    candidates[1].kind = "primitive_box_solid_candidate";
    candidates[1].faceIds = {1, 2};
    candidates[1].solidIds = {1};

    // With no candidates there are no hints, so the face-scope fallback strategy applies.
    const ReplayPlan bare = Builder.BuildFacePlan(summary, {}, 1);
    EXPECT_EQ(bare.primaryStrategy, "trimmed_face");
    EXPECT_EQ(bare.semanticStrategy, "trimmed_face");
    EXPECT_EQ(bare.contractName, "ReplayFacePlanV1");
    ASSERT_EQ(bare.steps.size(), 3u);
    EXPECT_TRUE(bare.steps[1].tags.empty());

    // The surface and build steps carry the feature hints as tags. The trim-loop step instead
    // carries tags taken from the face's own spec. Step ids start at 1.
    const ReplayPlan plan = Builder.BuildFacePlan(summary, candidates, 2);
    EXPECT_EQ(plan.featureHints, (std::vector<std::string>{"analytic_plane_face", "primitive_box_solid_candidate"}));
    EXPECT_EQ(plan.primaryStrategy, "primitive_box");
    EXPECT_EQ(Kinds(plan), (std::vector<std::string>{"define_surface", "define_trim_loops", "build_trimmed_face"}));
    EXPECT_EQ(plan.steps[0].tags, plan.featureHints);
    EXPECT_EQ(plan.steps[1].tags, (std::vector<std::string>{"has_inner_loops", "has_edges"}));
    EXPECT_EQ(plan.steps[2].tags, plan.featureHints);
    EXPECT_EQ(plan.steps[1].dependsOn, (Ids{1}));
    EXPECT_EQ(plan.steps[2].dependsOn, (Ids{1, 2}));
    for (const ReplayPlanStep& step : plan.steps) {
        EXPECT_EQ(step.scope, "face");
        EXPECT_EQ(step.entityId, 2u);
        EXPECT_EQ(step.faceIds, (Ids{2}));
        EXPECT_TRUE(step.shellIds.empty() && step.solidIds.empty() && step.supportFaceIds.empty() &&
                    step.capFaceIds.empty() && step.trimmedFaceIds.empty());
        EXPECT_EQ(step.contractName, "ReplayCommandV1");
    }
    // Face 3's spec gives only the has_edges tag.
    EXPECT_EQ(Builder.BuildFacePlan(summary, {}, 3).steps[1].tags, (std::vector<std::string>{"has_edges"}));
}

// The summary is empty, so id 9 matches no face, shell or solid. The header is still filled, with
// hints and strategy taken from the candidates alone, and the step list is empty.
TEST(ReplayPlans, UnknownIdsGiveTheHeaderWithoutSteps)
{
    ReplayIRSummary summary;
    std::vector<ReplayFeatureCandidate> candidates(1);
    candidates[0].kind = "primitive_sphere_solid_candidate";
    candidates[0].faceIds = {9};
    candidates[0].shellIds = {9};
    candidates[0].solidIds = {9};
    EXPECT_EQ(ToJson(Builder.BuildFacePlan(summary, candidates, 9)),
              "{\"scope\":\"face\",\"entityId\":9,\"primaryStrategy\":\"primitive_sphere\","
              "\"semanticStrategy\":\"primitive_sphere\",\"contractName\":\"ReplayFacePlanV1\","
              "\"featureHints\":[\"primitive_sphere_solid_candidate\"],\"steps\":[]}");
    EXPECT_EQ(ToJson(Builder.BuildShellPlan(summary, {}, 9)),
              "{\"scope\":\"shell\",\"entityId\":9,\"primaryStrategy\":\"shell_sew\","
              "\"semanticStrategy\":\"shell_sew\",\"contractName\":\"ReplayShellPlanV1\",\"featureHints\":[],"
              "\"steps\":[]}");
    const ReplayPlan solid = Builder.BuildSolidPlan(summary, candidates, 9);
    EXPECT_EQ(solid.primaryStrategy, "primitive_sphere");
    EXPECT_EQ(solid.contractName, "ReplaySolidPlanV1");
    EXPECT_TRUE(solid.steps.empty());
}

// Faces a and b get ids 1 and 2. The open shell lists b before a, so b's face steps take ids 1 to
// 3 and a's take ids 4 to 6. Each face triple still depends only on its own earlier steps.
TEST(ReplayPlans, ShellPlanSteps)
{
    ReplayIRSummary summary;
    const std::uint64_t a = AddFace(summary, FaceSpec{K::Plane, 2, 4, 0, {1, 2}});
    const std::uint64_t b = AddFace(summary, FaceSpec{});
    // Shells are created open, closed, then empty; the closed one lists the same faces in the
    // opposite order.
    const std::uint64_t open = AddShell(summary, {b, a}, false);
    const std::uint64_t closed = AddShell(summary, {a, b}, true);
    const std::uint64_t empty = AddShell(summary, {}, true);
    std::vector<ReplayFeatureCandidate> candidates(1);
    candidates[0].kind = "analytic_shell_candidate";
    candidates[0].shellIds = {closed};

    // Eight steps: six face steps, then sew (id 7, waiting on build steps 3 and 6), then validate
    // (id 8, waiting on 7). The sew step keeps the shell's face order {b, a}.
    const ReplayPlan plan = Builder.BuildShellPlan(summary, {}, open);
    EXPECT_EQ(plan.contractName, "ReplayShellPlanV1");
    ASSERT_EQ(plan.steps.size(), 8u);
    EXPECT_EQ(plan.steps[3].dependsOn, Ids());
    EXPECT_EQ(plan.steps[3].entityId, a);
    EXPECT_EQ(plan.steps[4].dependsOn, (Ids{4}));
    EXPECT_EQ(plan.steps[5].dependsOn, (Ids{4, 5}));
    // Face steps of a shell never carry tags, whatever the face's bounds.
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(plan.steps[i].tags.empty());
    const ReplayPlanStep& sew = plan.steps[6];
    EXPECT_EQ(sew.kind, "sew_shell");
    EXPECT_EQ(sew.id, 7u);
    EXPECT_EQ(sew.scope, "shell");
    EXPECT_EQ(sew.dependsOn, (Ids{3, 6}));
    EXPECT_EQ(sew.faceIds, (Ids{b, a}));
    EXPECT_EQ(sew.shellIds, (Ids{open}));
    EXPECT_EQ(sew.commandName, "Sew");
    EXPECT_EQ(sew.apiCandidates, (std::vector<std::string>{"sewFacesFromPayload", "ReplaySewShell"}));
    EXPECT_TRUE(sew.tags.empty());
    const ReplayPlanStep& validate = plan.steps[7];
    EXPECT_EQ(validate.kind, "validate_shell");
    EXPECT_EQ(validate.dependsOn, (Ids{7}));
    EXPECT_TRUE(validate.faceIds.empty());
    EXPECT_EQ(validate.shellIds, (Ids{open}));
    EXPECT_TRUE(validate.tags.empty());

    // A closed shell adds closed_shell after the candidate hint on the sew step, and expect_closed
    // on the validate step.
    const ReplayPlan closedPlan = Builder.BuildShellPlan(summary, candidates, closed);
    EXPECT_EQ(closedPlan.steps[6].tags, (std::vector<std::string>{"analytic_shell_candidate", "closed_shell"}));
    EXPECT_EQ(closedPlan.steps[7].tags, (std::vector<std::string>{"expect_closed"}));

    // A shell with no faces still gets a sew step (id 1, no dependencies) and a validate step that
    // depends on it.
    const ReplayPlan emptyPlan = Builder.BuildShellPlan(summary, {}, empty);
    ASSERT_EQ(emptyPlan.steps.size(), 2u);
    EXPECT_EQ(emptyPlan.steps[0].id, 1u);
    EXPECT_TRUE(emptyPlan.steps[0].dependsOn.empty());
    EXPECT_TRUE(emptyPlan.steps[0].faceIds.empty());
    EXPECT_EQ(emptyPlan.steps[1].dependsOn, (Ids{1}));
}

// Shells are handled in the solid's order: second, then the unknown 42, then first. Id 42 yields
// no steps. Face b is replayed once per shell, so the plan has 6 + 1 + 6 + 1 face and sew steps
// before the strategy, build and validate steps, 17 in all.
TEST(ReplayPlans, SolidWithoutCandidatesIsRebuiltFromAllItsFaces)
{
    ReplayIRSummary summary;
    const std::uint64_t a = AddFace(summary, FaceSpec{});
    const std::uint64_t b = AddFace(summary, FaceSpec{});
    const std::uint64_t c = AddFace(summary, FaceSpec{});
    // Face b in both shells, and a shell id the summary does not hold.
    const std::uint64_t first = AddShell(summary, {c, b});
    const std::uint64_t second = AddShell(summary, {b, a});
    AddSolid(summary, {second, 42, first});
    const ReplayPlan plan = Builder.BuildSolidPlan(summary, {}, 1);
    EXPECT_EQ(plan.primaryStrategy, "generic_brep");
    EXPECT_EQ(Kinds(plan), (std::vector<std::string>{"define_surface", "define_trim_loops", "build_trimmed_face",
                                                     "define_surface", "define_trim_loops", "build_trimmed_face",
                                                     "sew_shell", "define_surface", "define_trim_loops",
                                                     "build_trimmed_face", "define_surface", "define_trim_loops",
                                                     "build_trimmed_face", "sew_shell",
                                                     "infer_primary_rebuild_strategy", "build_solid",
                                                     "validate_solid"}));
    // The first shell handled is second, whose first face is b.
    EXPECT_EQ(plan.steps[0].entityId, b);
    EXPECT_EQ(plan.steps[6].dependsOn, (Ids{3, 6}));
    EXPECT_EQ(plan.steps[6].entityId, second);
    EXPECT_EQ(plan.steps[6].faceIds, (Ids{b, a}));
    EXPECT_TRUE(plan.steps[6].tags.empty());
    // The second sew step (id 14) waits on build steps 10 and 13 of the first shell's faces.
    EXPECT_EQ(plan.steps[13].dependsOn, (Ids{10, 13}));
    const ReplayPlanStep& strategy = plan.steps[14];
    EXPECT_EQ(strategy.id, 15u);
    EXPECT_TRUE(strategy.dependsOn.empty());
    // The strategy step merges faces into one list without repeats, {1, 2, 3}, while its shell
    // list keeps the solid's list as given, including 42.
    EXPECT_EQ(strategy.faceIds, (Ids{1, 2, 3}));
    EXPECT_EQ(strategy.shellIds, (Ids{second, 42, first}));
    EXPECT_EQ(strategy.solidIds, (Ids{1}));
    // Without a candidate the build command is BuildSolid rather than BuildPrimitive. It waits on
    // both sew steps (7 and 14) and on the strategy step (15).
    const ReplayPlanStep& build = plan.steps[15];
    EXPECT_EQ(build.commandName, "BuildSolid");
    EXPECT_EQ(build.apiCandidates, (std::vector<std::string>{"buildSolidFromReplay"}));
    EXPECT_EQ(build.dependsOn, (Ids{7, 14, 15}));
    EXPECT_EQ(build.faceIds, (Ids{1, 2, 3}));
    EXPECT_EQ(build.shellIds, (Ids{second, 42, first}));
    EXPECT_EQ(plan.steps[16].faceIds, build.faceIds);
    EXPECT_EQ(plan.steps[16].dependsOn, (Ids{16}));
}

// With no shells there are no face or sew steps, so the strategy step gets id 1 and the sweep
// extractions follow. The build waits on the strategy step and both extraction steps.
TEST(ReplayPlans, SolidWithoutShellsStartsWithItsStrategyStep)
{
    ReplayIRSummary summary;
    AddSolid(summary, {});
    const std::vector<ReplayFeatureCandidate> candidates = {SolidCandidate("sweep_like_solid_candidate", 0.8)};
    const ReplayPlan plan = Builder.BuildSolidPlan(summary, candidates, 1);
    EXPECT_EQ(Kinds(plan), (std::vector<std::string>{"infer_primary_rebuild_strategy", "extract_sweep_profiles",
                                                     "extract_sweep_guides", "build_solid", "validate_solid"}));
    EXPECT_TRUE(plan.steps[0].dependsOn.empty());
    EXPECT_TRUE(plan.steps[0].faceIds.empty());
    EXPECT_EQ(plan.steps[1].dependsOn, (Ids{1}));
    EXPECT_EQ(plan.steps[3].dependsOn, (Ids{1, 2, 3}));
}

TEST(ReplayPlans, ChoosingTheSolidCandidate)
{
    const ReplayIRSummary summary = PlainSolid(3);
    // The more confident prismatic candidate wins; the sweep-like one is not even tried.
    std::vector<ReplayFeatureCandidate> candidates = {
        SolidCandidate("prismatic_sweep_solid_candidate", 0.7, {1}),
        SolidCandidate("prismatic_sweep_solid_candidate", 0.9, {2}),
        SolidCandidate("sweep_like_solid_candidate", 0.99, {3}),
        SolidCandidate("prismatic_sweep_solid_candidate", 0.95, {3}, {}, {}, 2),
    };
    EXPECT_EQ(StepOfKind(Builder.BuildSolidPlan(summary, candidates, 1), "build_solid")->supportFaceIds, (Ids{2}));
    // On a 0.7 tie the earlier candidate, with support face 1, is chosen.
    candidates[1].confidence = 0.7;
    EXPECT_EQ(StepOfKind(Builder.BuildSolidPlan(summary, candidates, 1), "build_solid")->supportFaceIds, (Ids{1}));
    // With both solid-1 prismatic candidates removed, the sweep-like candidate is used; solid 2's
    // candidate is still ignored.
    candidates.erase(candidates.begin(), candidates.begin() + 2);
    EXPECT_EQ(StepOfKind(Builder.BuildSolidPlan(summary, candidates, 1), "build_solid")->supportFaceIds, (Ids{3}));
}

TEST(ReplayPlans, SweepPlanLayout)
{
    // One shell of six faces: 18 face steps, then sewing, strategy, two extractions, build, check.
    const ReplayIRSummary summary = PlainSolid(6);
    // Support faces {6, 5, 5} become {5, 6} and caps {2, 1} become {1, 2}: lists are sorted and
    // duplicates dropped.
    const std::vector<ReplayFeatureCandidate> candidates = {
        SolidCandidate("prismatic_sweep_solid_candidate", 0.9, {6, 5, 5}, {2, 1}, {4})};
    // 18 face steps plus sew (19), strategy (20), profiles (21), guides (22), build (23) and
    // validate (24) give 24 steps.
    const ReplayPlan plan = Builder.BuildSolidPlan(summary, candidates, 1);
    ASSERT_EQ(plan.steps.size(), 24u);
    EXPECT_EQ(plan.steps[18].kind, "sew_shell");
    EXPECT_EQ(plan.steps[19].kind, "infer_primary_rebuild_strategy");
    EXPECT_EQ(plan.steps[19].supportFaceIds, (Ids{5, 6}));
    const ReplayPlanStep& profiles = plan.steps[20];
    EXPECT_EQ(profiles.kind, "extract_sweep_profiles");
    // Profile extraction waits on the sew and strategy steps, and uses the cap faces.
    EXPECT_EQ(profiles.dependsOn, (Ids{19, 20}));
    EXPECT_EQ(profiles.faceIds, (Ids{1, 2}));
    EXPECT_EQ(profiles.capFaceIds, (Ids{1, 2}));
    EXPECT_TRUE(profiles.supportFaceIds.empty());
    EXPECT_EQ(profiles.tags, (std::vector<std::string>{"profiles", "caps"}));
    EXPECT_EQ(profiles.parameterKeys, (std::vector<std::string>{"sections", "capFaces"}));
    const ReplayPlanStep& guides = plan.steps[21];
    EXPECT_EQ(guides.kind, "extract_sweep_guides");
    EXPECT_EQ(guides.faceIds, (Ids{5, 6}));
    EXPECT_EQ(guides.supportFaceIds, (Ids{5, 6}));
    EXPECT_EQ(guides.tags, (std::vector<std::string>{"support_faces"}));
    // The build waits on sew, strategy and both extractions. Its face list is the sorted union of
    // cap, trimmed and support faces: {1, 2} with {4} and {5, 6} gives {1, 2, 4, 5, 6}.
    const ReplayPlanStep& build = plan.steps[22];
    EXPECT_EQ(build.commandName, "Sweep");
    EXPECT_EQ(build.apiCandidates, (std::vector<std::string>{"rebuildSweepFromFaces", "ReplaySweep"}));
    EXPECT_EQ(build.parameterKeys, (std::vector<std::string>{"sections", "guides", "profileFaces"}));
    EXPECT_EQ(build.dependsOn, (Ids{19, 20, 21, 22}));
    EXPECT_EQ(build.faceIds, (Ids{1, 2, 4, 5, 6}));
    EXPECT_EQ(build.trimmedFaceIds, (Ids{4}));
    // Validation checks the same faces as the build but leaves the support list empty.
    EXPECT_EQ(plan.steps[23].kind, "validate_solid");
    EXPECT_EQ(plan.steps[23].faceIds, (Ids{1, 2, 4, 5, 6}));
    EXPECT_TRUE(plan.steps[23].supportFaceIds.empty());
}

TEST(ReplayPlans, ExtractionStepsPerStrategy)
{
    // Two faces give six face steps, a sew step (id 7) and a strategy step (id 8), so extraction
    // steps start at index 8.
    const ReplayIRSummary summary = PlainSolid(2);
    struct Case
    {
        ReplayFeatureCandidate candidate;
        std::vector<std::string> kinds;
        std::string command;
    };
    const Case cases[] = {
        {SolidCandidate("loft_like_solid_candidate", 0.76, {2}, {1}),
         {"extract_loft_sections", "extract_loft_rails"},
         "AdvancedLoft"},
        {SolidCandidate("revolve_like_solid_candidate", 0.8, {2}),
         {"extract_revolve_axis", "extract_revolve_profile"},
         "Revolve"},
        {SolidCandidate("boolean_like_solid_candidate", 0.8, {2}, {1}, {1}),
         {"partition_boolean_operands", "classify_boolean_roles"},
         "BooleanCut"},
        {SolidCandidate("freeform_blend_solid_candidate", 0.72, {}, {}, {}),
         {"extract_freeform_surface_sets"},
         "ReplayTrimmedFreeform"},
        {SolidCandidate("trimmed_freeform_solid_candidate", 0.81, {2}, {}, {2}),
         {"extract_freeform_surface_sets", "extract_trimmed_boundaries"},
         "ReplayTrimmedFreeform"},
        {SolidCandidate("primitive_cylinder_solid_candidate", 0.99), {}, "BuildPrimitive"},
    };
    // Each candidate gets its own plan; for the loft row, 8 + 2 + 2 = 12 steps, so the loop reads
    // indices 8 and 9 and skips build and validate.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.candidate.kind);
        const ReplayPlan plan = Builder.BuildSolidPlan(summary, {c.candidate}, 1);
        // Faces, sewing and strategy take steps 1 to 8.
        std::vector<std::string> extraction;
        for (std::size_t i = 8; i + 2 < plan.steps.size(); ++i)
            extraction.push_back(plan.steps[i].kind);
        EXPECT_EQ(extraction, c.kinds);
        EXPECT_EQ(StepOfKind(plan, "build_solid")->commandName, c.command);
    }

    // Revolve without caps: the profile takes the support faces and depends on the axis only.
    const ReplayPlan revolve = Builder.BuildSolidPlan(summary, {cases[1].candidate}, 1);
    const ReplayPlanStep* profile = StepOfKind(revolve, "extract_revolve_profile");
    EXPECT_EQ(profile->faceIds, (Ids{2}));
    EXPECT_TRUE(profile->capFaceIds.empty());
    EXPECT_EQ(profile->dependsOn, (Ids{StepOfKind(revolve, "extract_revolve_axis")->id}));
    EXPECT_EQ(StepOfKind(revolve, "extract_revolve_axis")->dependsOn, (Ids{7, 8}));

    // Boolean roles depend on the partition alone; the partition takes every face.
    const ReplayPlan boolean = Builder.BuildSolidPlan(summary, {cases[2].candidate}, 1);
    const ReplayPlanStep* operands = StepOfKind(boolean, "partition_boolean_operands");
    EXPECT_EQ(operands->faceIds, (Ids{1, 2}));
    EXPECT_EQ(StepOfKind(boolean, "classify_boolean_roles")->dependsOn, (Ids{operands->id}));
    EXPECT_EQ(StepOfKind(boolean, "classify_boolean_roles")->faceIds, (Ids{1}));
    EXPECT_EQ(StepOfKind(boolean, "build_solid")->dependsOn, (Ids{7, 8, 9, 10}));

    // Freeform without support faces takes every face; trimmed boundaries follow the sets.
    EXPECT_EQ(StepOfKind(Builder.BuildSolidPlan(summary, {cases[3].candidate}, 1), "extract_freeform_surface_sets")
                  ->faceIds,
              (Ids{1, 2}));
    // The trimmed-boundary step waits only on the surface-set step.
    const ReplayPlan trimmed = Builder.BuildSolidPlan(summary, {cases[4].candidate}, 1);
    EXPECT_EQ(StepOfKind(trimmed, "extract_trimmed_boundaries")->dependsOn,
              (Ids{StepOfKind(trimmed, "extract_freeform_surface_sets")->id}));

    // A primitive candidate without face lists leaves build and check without faces.
    const ReplayPlan primitive = Builder.BuildSolidPlan(summary, {cases[5].candidate}, 1);
    EXPECT_EQ(StepOfKind(primitive, "build_solid")->apiCandidates, (std::vector<std::string>{"buildSolidFromReplay"}));
    EXPECT_TRUE(StepOfKind(primitive, "build_solid")->faceIds.empty());
    EXPECT_TRUE(StepOfKind(primitive, "validate_solid")->faceIds.empty());

    // Strategy steps never wait for earlier steps.
    for (const Case& c : cases)
        EXPECT_TRUE(StepOfKind(Builder.BuildSolidPlan(summary, {c.candidate}, 1), "infer_primary_rebuild_strategy")
                        ->dependsOn.empty());
}

// A default plan and step print empty strings, zero ids and empty lists, yet every field is still
// written. Strings in the header, hints and step tags are escaped as in plain JSON strings.
TEST(ReplayPlans, StringsAreEscapedInPlanJson)
{
    ReplayPlan plan;
    plan.scope = "we\\ird\"\t";
    plan.featureHints = {"tab\there", "\x02"};
    ReplayPlanStep step;
    step.id = 1;
    step.tags = {"line\nfeed\r"};
    plan.steps.push_back(step);
    EXPECT_EQ(ToJson(plan),
              "{\"scope\":\"we\\\\ird\\\"\\t\",\"entityId\":0,\"primaryStrategy\":\"\",\"semanticStrategy\":\"\","
              "\"contractName\":\"\",\"featureHints\":[\"tab\\there\",\"\\u0002\"],\"steps\":[{\"id\":1,\"kind\":\"\","
              "\"scope\":\"\",\"entityId\":0,\"contractName\":\"\",\"commandName\":\"\",\"targetKind\":\"\","
              "\"resultKey\":\"\",\"dependsOn\":[],\"faceIds\":[],\"shellIds\":[],\"solidIds\":[],"
              "\"supportFaceIds\":[],\"capFaceIds\":[],\"trimmedFaceIds\":[],\"apiCandidates\":[],"
              "\"parameterKeys\":[],\"tags\":[\"line\\nfeed\\r\"]}]}");
}

} // namespace test_replay_plans_cpp
