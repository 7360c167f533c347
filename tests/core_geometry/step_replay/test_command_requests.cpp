// Command contracts and command requests of replay plans, with their bindings, input groups
// and JSON.

#include "StepReplayTestSupport.h"

namespace test_command_requests_cpp {

using namespace Ovra;
using namespace step_replay_test;

namespace {

// Turns an id into decimal text so that ids can be spliced into the expected JSON strings below.
std::string N(std::uint64_t value)
{
    return std::to_string(value);
}

// The binding that every step with a "faces" parameter is expected to carry: it reads the "faces"
// source and has no fallback.
const std::string FaceBinding = "{\"parameterName\":\"faces\",\"sourceKey\":\"faces\",\"fallbackSourceKeys\":[]}";
// A trimmedFaces parameter reads its own source first and falls back to "faces". This is why a
// trim group still holds ids when a step's trimmedFaceIds is empty.
const std::string TrimmedBinding =
    "{\"parameterName\":\"trimmedFaces\",\"sourceKey\":\"trimmedFaces\",\"fallbackSourceKeys\":[\"faces\"]}";
// Bindings follow the order of the step's parameterKeys (faces, supportFaces, capFaces,
// trimmedFaces), not sorted order. Both supportFaces and capFaces fall back to "faces".
const std::string FourBindings =
    FaceBinding +
    ",{\"parameterName\":\"supportFaces\",\"sourceKey\":\"supportFaces\",\"fallbackSourceKeys\":[\"faces\"]},"
    "{\"parameterName\":\"capFaces\",\"sourceKey\":\"capFaces\",\"fallbackSourceKeys\":[\"faces\"]}," +
    TrimmedBinding;
// The ids of the six box faces.
const std::string AllFaces = "[1,2,3,4,5,6]";
// Input groups come out sorted by name, unlike bindings. In the box solid requests every group
// holds all six faces, including supportFaces: supportFaceIds is empty there, so it falls back to
// faces, which are 1 to 6.
const std::string FourGroups = "[{\"name\":\"capFaces\",\"ids\":" + AllFaces + "},{\"name\":\"faces\",\"ids\":" +
                               AllFaces + "},{\"name\":\"supportFaces\",\"ids\":" + AllFaces +
                               "},{\"name\":\"trimmedFaces\",\"ids\":" + AllFaces + "}]";

// Contract commands of one face triple, ids n to n + 2.
std::string FaceTripleCommands(std::uint64_t n)
{
    // A contract command carries parameterKeys but no id lists, bindings or groups. Trim depends
    // on surface (n), and build depends on both (n, n+1). For face f the box uses n = 3f - 2, so
    // face 2 gives steps 4, 5 and 6.
    return "{\"stepId\":" + N(n) + ",\"contractName\":\"ReplayCommandV1\",\"commandName\":\"DefineSurface\","
           "\"targetKind\":\"surface\",\"resultKey\":\"surfaceDef\",\"dependsOn\":[],"
           "\"apiCandidates\":[\"defineSurfaceFromPayload\"],\"parameterKeys\":[\"faces\"],\"tags\":[]},"
           "{\"stepId\":" + N(n + 1) + ",\"contractName\":\"ReplayCommandV1\",\"commandName\":\"DefineTrimLoops\","
           "\"targetKind\":\"trim\",\"resultKey\":\"trimDef\",\"dependsOn\":[" + N(n) + "],"
           "\"apiCandidates\":[\"defineTrimLoopsFromPayload\"],\"parameterKeys\":[\"trimmedFaces\",\"faces\"],"
           "\"tags\":[]},"
           "{\"stepId\":" + N(n + 2) + ",\"contractName\":\"ReplayCommandV1\",\"commandName\":\"BuildTrimmedFace\","
           "\"targetKind\":\"face\",\"resultKey\":\"faceResult\",\"dependsOn\":[" + N(n) + "," + N(n + 1) + "],"
           "\"apiCandidates\":[\"buildTrimmedFaceFromPayload\"],\"parameterKeys\":[\"faces\",\"trimmedFaces\"],"
           "\"tags\":[]}";
}

// Builds the fields that open every request, up to and including dependsOn. deps is spliced in
// raw, so callers pass JSON array text such as "[3]". The result is left unclosed; callers append
// the id lists, API candidates, bindings, groups and tags.
std::string RequestHead(std::uint64_t id, const char* kind, const char* scope, std::uint64_t entity,
                        const char* command, const char* target, const char* result, const std::string& deps)
{
    return "{\"stepId\":" + N(id) + ",\"kind\":\"" + kind + "\",\"scope\":\"" + scope + "\",\"entityId\":" +
           N(entity) + ",\"contractName\":\"ReplayCommandV1\",\"commandName\":\"" + command +
           "\",\"targetKind\":\"" + target + "\",\"resultKey\":\"" + result + "\",\"dependsOn\":" + deps;
}

// Requests of one face triple, ids n to n + 2, for face f.
std::string FaceTripleRequests(std::uint64_t n, std::uint64_t f)
{
    // Per-face requests fill only faceIds, with the single face f; every other id list is empty.
    const std::string lists = ",\"faceIds\":[" + N(f) +
                              "],\"shellIds\":[],\"solidIds\":[],\"supportFaceIds\":[],\"capFaceIds\":[],"
                              "\"trimmedFaceIds\":[]";
    // Group names appear sorted. The trimmedFaces group holds f even though trimmedFaceIds is
    // empty, because trimmedFaces falls back to faces.
    const std::string groups = "[{\"name\":\"faces\",\"ids\":[" + N(f) + "]},{\"name\":\"trimmedFaces\",\"ids\":[" +
                               N(f) + "]}]";
    // The surface step has only the "faces" key, so it gets one binding and one group. The trim
    // step's bindings follow its key order (trimmedFaces, faces), while its groups stay sorted by
    // name.
    return RequestHead(n, "define_surface", "face", f, "DefineSurface", "surface", "surfaceDef", "[]") + lists +
           ",\"apiCandidates\":[\"defineSurfaceFromPayload\"],\"bindings\":[" + FaceBinding +
           "],\"inputGroups\":[{\"name\":\"faces\",\"ids\":[" + N(f) + "]}],\"tags\":[]}," +
           RequestHead(n + 1, "define_trim_loops", "face", f, "DefineTrimLoops", "trim", "trimDef",
                       "[" + N(n) + "]") +
           lists + ",\"apiCandidates\":[\"defineTrimLoopsFromPayload\"],\"bindings\":[" + TrimmedBinding + "," +
           FaceBinding + "],\"inputGroups\":" + groups + ",\"tags\":[]}," +
           RequestHead(n + 2, "build_trimmed_face", "face", f, "BuildTrimmedFace", "face", "faceResult",
                       "[" + N(n) + "," + N(n + 1) + "]") +
           lists + ",\"apiCandidates\":[\"buildTrimmedFaceFromPayload\"],\"bindings\":[" + FaceBinding + "," +
           TrimmedBinding + "],\"inputGroups\":" + groups + ",\"tags\":[]}";
}

// Builds the solid plan of the Box fixture from its summary and feature candidates. The tests
// below expect 22 steps: six face triples, then sew, infer, build and validate.
ReplayPlan BoxPlan()
{
    const ReplayIRSummary summary = SummaryOf(Box());
    return StepReplayPlanBuilder().BuildSolidPlan(summary, CandidatesOf(summary), 1);
}

// A step with id 1 and only the given keys and face lists set. Shell and solid ids keep their
// defaults, which the tests rely on to isolate the face-list fallbacks.
ReplayPlanStep StepWith(std::vector<std::string> keys, Ids faces = {}, Ids support = {}, Ids cap = {},
                        Ids trimmed = {})
{
    ReplayPlanStep step;
    step.id = 1;
    step.parameterKeys = std::move(keys);
    step.faceIds = std::move(faces);
    step.supportFaceIds = std::move(support);
    step.capFaceIds = std::move(cap);
    step.trimmedFaceIds = std::move(trimmed);
    return step;
}

// Wraps the step in an otherwise default plan, so the plan contributes an empty contract name.
// at(0) throws if no request is produced.
ReplayCommandRequest RequestOf(const ReplayPlanStep& step)
{
    ReplayPlan plan;
    plan.steps.push_back(step);
    return BuildCommandRequests(plan).requests.at(0);
}

// Collects group names in request order, so tests can check the name sorting as well as the
// contents.
std::vector<std::string> GroupNames(const ReplayCommandRequest& request)
{
    std::vector<std::string> names;
    for (const ReplayInputGroup& group : request.inputGroups)
        names.push_back(group.name);
    return names;
}

} // namespace

// The box steps are numbered 1 to 22. Sew depends on the last step of each face triple.
// InferReplayStrategy depends on nothing, and BuildPrimitive waits on both sew (19) and inference
// (20).
TEST(ReplayCommandContract, BoxContractJson)
{
    std::string expected = "{\"scope\":\"solid\",\"entityId\":1,\"contractName\":\"ReplaySolidPlanV1\","
                           "\"primaryStrategy\":\"primitive_box\",\"semanticStrategy\":\"primitive_box\","
                           "\"commands\":[";
    // Face f takes steps 3f-2 to 3f; f = 6 ends at 18, so sewing is step 19.
    for (std::uint64_t f = 1; f <= 6; ++f)
        expected += FaceTripleCommands(3 * f - 2) + ",";
    expected +=
        "{\"stepId\":19,\"contractName\":\"ReplayCommandV1\",\"commandName\":\"Sew\",\"targetKind\":\"shell\","
        "\"resultKey\":\"shellResult\",\"dependsOn\":[3,6,9,12,15,18],"
        "\"apiCandidates\":[\"sewFacesFromPayload\",\"ReplaySewShell\"],\"parameterKeys\":[\"faces\"],\"tags\":[]},"
        "{\"stepId\":20,\"contractName\":\"ReplayCommandV1\",\"commandName\":\"InferReplayStrategy\","
        "\"targetKind\":\"strategy\",\"resultKey\":\"strategyResult\",\"dependsOn\":[],"
        "\"apiCandidates\":[\"inferReplayStrategy\"],"
        "\"parameterKeys\":[\"faces\",\"supportFaces\",\"capFaces\",\"trimmedFaces\"],"
        "\"tags\":[\"primitive_box_solid_candidate\"]},"
        "{\"stepId\":21,\"contractName\":\"ReplayCommandV1\",\"commandName\":\"BuildPrimitive\","
        "\"targetKind\":\"solid\",\"resultKey\":\"solidResult\",\"dependsOn\":[19,20],"
        "\"apiCandidates\":[\"buildSolidFromReplay\"],"
        "\"parameterKeys\":[\"faces\",\"supportFaces\",\"capFaces\",\"trimmedFaces\"],"
        "\"tags\":[\"primitive_box_solid_candidate\"]},"
        "{\"stepId\":22,\"contractName\":\"ReplayCommandV1\",\"commandName\":\"ValidateSolid\","
        "\"targetKind\":\"validation\",\"resultKey\":\"validationResult\",\"dependsOn\":[21],"
        "\"apiCandidates\":[\"validateSolidReplay\"],"
        "\"parameterKeys\":[\"faces\",\"supportFaces\",\"capFaces\",\"trimmedFaces\"],"
        "\"tags\":[\"geometry_equivalence_required\"]}]}";
    EXPECT_EQ(ToJson(BuildCommandContract(BoxPlan())), expected);
}

TEST(ReplayCommandContract, ContractNamesAndEmptyPlans)
{
    ReplayPlan plan;
    plan.scope = "face";
    plan.entityId = 3;
    ReplayPlanStep step;
    step.id = 1;
    step.dependsOn = {4, 2};
    step.tags = {"a\"b", "\x7f\x03"};
    plan.steps.push_back(step);
    EXPECT_EQ(ToJson(BuildCommandContract(plan)),
              "{\"scope\":\"face\",\"entityId\":3,\"contractName\":\"ReplayCommandContractV1\","
              "\"primaryStrategy\":\"\",\"semanticStrategy\":\"\",\"commands\":[{\"stepId\":1,\"contractName\":\"\","
              "\"commandName\":\"\",\"targetKind\":\"\",\"resultKey\":\"\",\"dependsOn\":[4,2],\"apiCandidates\":[],"
              "\"parameterKeys\":[],\"tags\":[\"a\\\"b\",\"\x7f\\u0003\"]}]}");
    // With no steps the command array is empty, and a plan that names its contract keeps that name
    // as given.
    plan.steps.clear();
    plan.contractName = "Mine";
    EXPECT_EQ(ToJson(BuildCommandContract(plan)),
              "{\"scope\":\"face\",\"entityId\":3,\"contractName\":\"Mine\",\"primaryStrategy\":\"\","
              "\"semanticStrategy\":\"\",\"commands\":[]}");
}

// Each request repeats its contract command's fields and adds kind, scope, entityId, the step's
// six id lists, bindings and input groups.
TEST(ReplayCommandRequests, BoxRequestsJson)
{
    std::string expected = "{\"scope\":\"solid\",\"entityId\":1,\"contractName\":\"ReplaySolidPlanV1\","
                           "\"primaryStrategy\":\"primitive_box\",\"semanticStrategy\":\"primitive_box\","
                           "\"requests\":[";
    for (std::uint64_t f = 1; f <= 6; ++f)
        expected += FaceTripleRequests(3 * f - 2, f) + ",";
    // The inference and build steps name shell 1 and solid 1, list all six faces as caps and as
    // trimmed, and have no support faces.
    const std::string solidLists = ",\"faceIds\":" + AllFaces +
                                   ",\"shellIds\":[1],\"solidIds\":[1],\"supportFaceIds\":[],\"capFaceIds\":" +
                                   AllFaces + ",\"trimmedFaceIds\":" + AllFaces;
    // Sew is shell-scoped with no solid id. Validate names the shell and solid but has empty cap
    // and trimmed lists, yet its groups still show all six faces under every name through the
    // fallback to faces.
    expected +=
        RequestHead(19, "sew_shell", "shell", 1, "Sew", "shell", "shellResult", "[3,6,9,12,15,18]") +
        ",\"faceIds\":" + AllFaces +
        ",\"shellIds\":[1],\"solidIds\":[],\"supportFaceIds\":[],\"capFaceIds\":[],\"trimmedFaceIds\":[],"
        "\"apiCandidates\":[\"sewFacesFromPayload\",\"ReplaySewShell\"],\"bindings\":[" +
        FaceBinding + "],\"inputGroups\":[{\"name\":\"faces\",\"ids\":" + AllFaces + "}],\"tags\":[]}," +
        RequestHead(20, "infer_primary_rebuild_strategy", "solid", 1, "InferReplayStrategy", "strategy",
                    "strategyResult", "[]") +
        solidLists + ",\"apiCandidates\":[\"inferReplayStrategy\"],\"bindings\":[" + FourBindings +
        "],\"inputGroups\":" + FourGroups + ",\"tags\":[\"primitive_box_solid_candidate\"]}," +
        RequestHead(21, "build_solid", "solid", 1, "BuildPrimitive", "solid", "solidResult", "[19,20]") +
        solidLists + ",\"apiCandidates\":[\"buildSolidFromReplay\"],\"bindings\":[" + FourBindings +
        "],\"inputGroups\":" + FourGroups + ",\"tags\":[\"primitive_box_solid_candidate\"]}," +
        RequestHead(22, "validate_solid", "solid", 1, "ValidateSolid", "validation", "validationResult", "[21]") +
        ",\"faceIds\":" + AllFaces +
        ",\"shellIds\":[1],\"solidIds\":[1],\"supportFaceIds\":[],\"capFaceIds\":[],\"trimmedFaceIds\":[],"
        "\"apiCandidates\":[\"validateSolidReplay\"],\"bindings\":[" +
        FourBindings + "],\"inputGroups\":" + FourGroups + ",\"tags\":[\"geometry_equivalence_required\"]}]}";
    EXPECT_EQ(ToJson(BuildCommandRequests(BoxPlan())), expected);
}

// Every known parameter key maps to a source key and an ordered fallback list. Keys outside the
// table, including the differently cased "Faces" and "shellIds", bind to themselves with no
// fallback.
TEST(ReplayCommandRequests, BindingsBySourceTable)
{
    struct Case
    {
        const char* key;
        const char* source;
        std::vector<std::string> fallbacks;
    };
    const Case cases[] = {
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
        {"Faces", "Faces", {}},
        {"shellIds", "shellIds", {}},
    };
    // Keys go in table order, followed by "faces" a second time to check duplicate handling.
    std::vector<std::string> keys;
    for (const Case& c : cases)
        keys.push_back(c.key);
    keys.push_back("faces");
    const ReplayCommandRequest request = RequestOf(StepWith(keys));
    // One binding per key in key order, with the duplicate counted, so the sizes must match
    // exactly.
    ASSERT_EQ(request.bindings.size(), keys.size());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(request.bindings[i].parameterName, cases[i].key);
        EXPECT_EQ(request.bindings[i].sourceKey, cases[i].source);
        EXPECT_EQ(request.bindings[i].fallbackSourceKeys, cases[i].fallbacks);
    }
    // Duplicate keys give duplicate bindings; with every list empty there is no group.
    EXPECT_EQ(request.bindings.back().parameterName, "faces");
    // StepWith left every id list empty, so no key resolves to ids and no group is formed.
    EXPECT_TRUE(request.inputGroups.empty());
    // The one step sits in the last member of the braced plan and everything before it is empty or
    // zero. The JSON still writes an empty inputGroups array rather than omitting it.
    EXPECT_NE(ToJson(BuildCommandRequests(ReplayPlan{"", 0, "", "", "", {}, {StepWith(keys)}})).find("\"inputGroups\":[]"),
              std::string::npos);
}

TEST(ReplayCommandRequests, InputGroupsResolveThroughSourcesAndFallbacks)
{
    // Faces 7 and 3, no cap faces: capFaces falls back to the faces.
    const ReplayCommandRequest request = RequestOf(StepWith({"faces", "capFaces"}, {7, 3}));
    // Group ids are sorted and deduplicated: faces {7, 3} give {3, 7}. capFaces resolves to the
    // same ids and sorts before faces.
    EXPECT_EQ(GroupNames(request), (std::vector<std::string>{"capFaces", "faces"}));
    EXPECT_EQ(request.inputGroups[0].ids, (Ids{3, 7}));
    EXPECT_EQ(request.inputGroups[1].ids, (Ids{3, 7}));
    // The request's own id lists keep the step's order.
    EXPECT_EQ(request.faceIds, (Ids{7, 3}));

    // Sections come from the caps, else the faces, else the support; unknown keys stay empty.
    const ReplayCommandRequest sweep =
        RequestOf(StepWith({"sections", "guides", "profileFaces", "unknownKey"}, {}, {9, 8, 9}, {}, {}));
    EXPECT_EQ(GroupNames(sweep), (std::vector<std::string>{"guides", "profileFaces", "sections", "supportFaces"}));
    for (const ReplayInputGroup& group : sweep.inputGroups)
        EXPECT_EQ(group.ids, (Ids{8, 9})) << group.name;
    // The request keeps the duplicate 9 and the original order, while each group holds {8, 9}.
    EXPECT_EQ(sweep.supportFaceIds, (Ids{9, 8, 9}));
    EXPECT_EQ(sweep.bindings[3].sourceKey, "unknownKey");
    EXPECT_TRUE(sweep.bindings[3].fallbackSourceKeys.empty());

    // Operands take the faces first; cuts the trimmed faces.
    const ReplayCommandRequest boolean = RequestOf(StepWith({"operands", "cuts"}, {5, 5, 1}, {2}, {3}, {4}));
    EXPECT_EQ(GroupNames(boolean),
              (std::vector<std::string>{"capFaces", "cuts", "faces", "operands", "supportFaces", "trimmedFaces"}));
    // Indexes follow the sorted names: 1 is cuts, 2 is faces and 3 is operands.
    EXPECT_EQ(boolean.inputGroups[1].ids, (Ids{4}));
    EXPECT_EQ(boolean.inputGroups[2].ids, (Ids{1, 5}));
    EXPECT_EQ(boolean.inputGroups[3].ids, (Ids{1, 5}));
}

// A request takes its step's contract name if set, else the plan's, else "ReplayCommandRequestV1".
// Contracts differ here: an empty step name stays empty there.
TEST(ReplayCommandRequests, ContractNamesFallBackToTheBundle)
{
    ReplayPlan plan;
    plan.steps.push_back(StepWith({}));
    plan.steps.push_back(StepWith({}));
    plan.steps[1].contractName = "ReplayCommandV1";
    const ReplayCommandRequestBundle unnamed = BuildCommandRequests(plan);
    EXPECT_EQ(unnamed.contractName, "ReplayCommandRequestV1");
    EXPECT_EQ(unnamed.requests[0].contractName, "ReplayCommandRequestV1");
    EXPECT_EQ(unnamed.requests[1].contractName, "ReplayCommandV1");
    // Once the plan has a name, unnamed steps take it instead of the default.
    plan.contractName = "ReplayFacePlanV1";
    EXPECT_EQ(BuildCommandRequests(plan).requests[0].contractName, "ReplayFacePlanV1");
    // A default plan gives an empty request list but still writes every header field, with the
    // default contract name.
    EXPECT_EQ(ToJson(BuildCommandRequests(ReplayPlan())),
              "{\"scope\":\"\",\"entityId\":0,\"contractName\":\"ReplayCommandRequestV1\",\"primaryStrategy\":\"\","
              "\"semanticStrategy\":\"\",\"requests\":[]}");
}

} // namespace test_command_requests_cpp
