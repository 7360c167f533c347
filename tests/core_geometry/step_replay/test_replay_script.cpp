// The generated Python replay script, run under Debian's python3 with stand-in scripting
// objects that record their calls.

#include "StepReplayTestSupport.h"

namespace test_replay_script_cpp {

using namespace Ovra;
using namespace step_replay_test;

namespace {

// Each call builds a fresh exporter, so no exporter state carries from one script to the next
// within a test.
std::string Script(const std::string& bundle, const std::string& scope, std::uint64_t id)
{
    return StepPythonReplayExporter().ExportReplayBundleScript(bundle, scope, id);
}

// Splits at each '\n' and drops any text after the last one: "a\n\nb\n" gives {"a", "", "b"},
// "a\nb" gives {"a"}, and "" gives an empty vector.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Each pass finds the next newline at or after start, keeps the text before it, then moves
    // start just past it.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// A solid bundle assembled from the pipeline's writers: payload, the solid's candidates, plan,
// contract and requests.
std::string SolidBundle(const TopoDS_Shape& shape, std::uint64_t solidId, std::string* strategy = nullptr)
{
    const ReplayIRSummary summary = SummaryOf(shape);
    const auto candidates = CandidatesOf(summary);
    std::vector<ReplayFeatureCandidate> touching;
    // Keeps only candidates whose solidIds list this solid, so a candidate spanning solids 1 and 2
    // appears in the bundle of either solid.
    for (const auto& c : candidates)
        if (std::find(c.solidIds.begin(), c.solidIds.end(), solidId) != c.solidIds.end())
            touching.push_back(c);
    StepGeometryPayloadStore store;
    store.BuildIndex(shape);
    // The plan is built from every candidate in the summary, not only the touching ones kept for
    // the "features" field.
    const ReplayPlan plan = StepReplayPlanBuilder().BuildSolidPlan(summary, candidates, solidId);
    // The out-parameter is optional; tests pass it when they must first confirm which strategy the
    // plan picked.
    if (strategy)
        *strategy = plan.primaryStrategy;
    // The JSON object is joined by hand, so each writer's output is inserted as-is and must itself
    // be valid JSON; the key order is solidId, payload, features, plan, commandContract,
    // commandRequests.
    return "{\"solidId\":" + std::to_string(solidId) + ",\"payload\":" + store.ExpandSolidPayloadJson(solidId) +
           ",\"features\":" + ToJson(touching) + ",\"plan\":" + ToJson(plan) +
           ",\"commandContract\":" + ToJson(BuildCommandContract(plan)) +
           ",\"commandRequests\":" + ToJson(BuildCommandRequests(plan)) + "}";
}

// Stand-ins of the scripting object: one with only executeCommand, one with the build method.
const char* const Recorders = R"PY(
class OnlyExecute:
    def __init__(self):
        self.calls = []
    def executeCommand(self, name, payload):
        self.calls.append([name, payload.get('name'), payload.get('kind'), 'exactBrep' in payload])
        return {'done': name}

class WithBuild(OnlyExecute):
    def buildSolidFromReplay(self, payload):
        self.calls.append(['method', payload.get('name'), payload.get('kind'), 'exactBrep' in payload])
        return 'built'

class Failing(OnlyExecute):
    def buildSolidFromReplay(self, payload):
        raise RuntimeError('kernel said no')
)PY";

} // namespace

TEST(ReplayScript, FirstNineLines)
{
    const std::string script = Script("{\"a\":1}", "solid", 12);
    const std::vector<std::string> lines = Lines(script);
    // More than 12 lines keeps the ten-line head slice and the lines[10] and lines[size-2] lookups
    // in range.
    ASSERT_GT(lines.size(), 12u);
    const std::vector<std::string> head(lines.begin(), lines.begin() + 10);
    EXPECT_EQ(head, (std::vector<std::string>{"# Auto-generated STEP replay prototype", "import json", "",
                                              "REPLAY_SCOPE = 'solid'", "REPLAY_ENTITY_ID = 12",
                                              "REPLAY_DEBUG_INTERMEDIATES = False",
                                              "REPLAY_EXPERIMENTAL_STRATEGY_BUILD = False",
                                              "REPLAY_BUNDLE_JSON = '{\"a\":1}'",
                                              "REPLAY_BUNDLE = json.loads(REPLAY_BUNDLE_JSON)", ""}));
    EXPECT_EQ(lines[10], "def get_primary_strategy():");
    EXPECT_EQ(lines[lines.size() - 2], "if __name__ == '__main__':");
    EXPECT_EQ(lines.back(), "    _run_as_main()");
    // Lines drops text after the last newline, so this check confirms nothing follows the
    // _run_as_main() call.
    EXPECT_EQ(script.back(), '\n');
    // Id 0 and the largest uint64 value are both written as plain decimal, with no sign or suffix.
    EXPECT_EQ(Lines(Script("{}", "manifest", 0))[4], "REPLAY_ENTITY_ID = 0");
    EXPECT_EQ(Lines(Script("{}", "face", 18446744073709551615ull))[4], "REPLAY_ENTITY_ID = 18446744073709551615");
}

TEST(ReplayScript, FunctionsComeInTheirOrder)
{
    // All 33 top-level functions in the order the exporter writes them; any extra, missing or
    // reordered def fails the final check.
    const std::vector<std::string> names = {
        "get_primary_strategy", "get_semantic_strategy", "get_bundle", "debug_intermediates_enabled",
        "experimental_strategy_build_enabled", "_collect_faces_from_payload", "_index_face_payloads",
        "_collect_shells_from_payload", "_index_shell_payloads", "_step_by_kind", "_request_by_step_id",
        "_request_or_step_value", "_request_input_group_ids", "_lookup_faces", "_lookup_shells",
        "_collect_faces_from_shells", "_safe_call", "_default_replay_name", "_exact_brep_request",
        "_build_exact_brep_solid", "_call_strategy_api", "_call_step_plan", "_command_payload_for_step",
        "_materialize_step_payload", "_execute_plan_step", "replay_sweep", "replay_loft", "replay_revolve",
        "replay_boolean", "replay_trimmed_freeform", "replay_primitive", "replay", "_run_as_main"};
    std::vector<std::string> found;
    const std::vector<std::string> lines = Lines(Script("{}", "solid", 1));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // A prefix test, so indented nested defs, which start with spaces, are not counted.
        if (lines[i].rfind("def ", 0) != 0)
            continue;
        // The name is the text between "def " and the first '(': "def replay(cad):" gives
        // "replay".
        found.push_back(lines[i].substr(4, lines[i].find('(') - 4));
        // Each function is ended by an empty line.
        std::size_t end = i + 1;
        // Scans to the next empty line; if a function runs to the end of the script without one,
        // end equals size and the check below fails.
        while (end < lines.size() && !lines[end].empty())
            ++end;
        EXPECT_LT(end, lines.size());
    }
    EXPECT_EQ(found, names);
}

TEST(ReplayScript, WithoutCadItPrintsTheNotAvailableLine)
{
    // With an empty setup text the script reports that no CAD module is available, skips replay(),
    // and leaves REPLAY_RESULT unset.
    const ProcessResult run =
        RunReplayScript(Script("{}", "manifest", 0), "", "print('HAS_RESULT', 'REPLAY_RESULT' in G)\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "[STEP Replay] CAD module not available; replay() was not executed.\nHAS_RESULT False\n");
}

TEST(ReplayScript, OutsideTextStaysInsideItsLiterals)
{
    // Not valid JSON (a raw \x01): the literal is still read back byte for byte without running.
    const std::string bundle = "{\"q\":\"it's\",\"b\":\"a\\\\b\"}\t\n\r'\\\x01\x1f\x0b end";
    const std::string scope = "so'l\\id\n__import__('os')";
    ASSERT_TRUE(ovra_test::WriteFile("bundle.bin", bundle));
    ASSERT_TRUE(ovra_test::WriteFile("scope.bin", scope));
    // The script is only parsed by check.py with ast, never run, so injected text such as
    // __import__ cannot execute, and each literal's value is compared with the raw bytes written
    // above.
    ASSERT_TRUE(ovra_test::WriteFile("replay.py", Script(bundle, scope, 7)));
    ASSERT_TRUE(ovra_test::WriteFile("check.py", R"PY(import ast
tree = ast.parse(open('replay.py', encoding='utf-8').read())
values = {}
for node in tree.body:
    if isinstance(node, ast.Assign) and isinstance(node.targets[0], ast.Name):
        if isinstance(node.value, ast.Constant):
            values[node.targets[0].id] = node.value.value
print(values['REPLAY_BUNDLE_JSON'].encode('utf-8') == open('bundle.bin', 'rb').read())
print(values['REPLAY_SCOPE'].encode('utf-8') == open('scope.bin', 'rb').read())
print(values['REPLAY_ENTITY_ID'])
print(sum(1 for line in open('replay.py', encoding='utf-8') if line.startswith('REPLAY_BUNDLE_JSON = ')))
)PY"));
    const ProcessResult run = RunPython("check.py");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // Both literals match byte for byte, the id reads back as 7, and exactly one line starts with
    // the bundle assignment, so the embedded newline and carriage return did not end the literal
    // early.
    EXPECT_EQ(run.output, "True\nTrue\n7\n1\n");

    // A valid bundle with the same characters inside its strings loads and replays nothing.
    const std::string valid = "{\"name\":\"it's a \\\\ back\\tslash\\nline \\u0001\",\"plan\":{}}";
    ASSERT_TRUE(ovra_test::WriteFile("bundle.json", valid));
    // CAD is a bare object with no methods, so the replay has no API to call but still stores
    // REPLAY_RESULT.
    const ProcessResult loaded =
        RunReplayScript(Script(valid, scope, 7), "CAD = object()\n",
                        "print('JSON', G['REPLAY_BUNDLE_JSON'] == open('bundle.json').read())\n"
                        "print('NAME', repr(G['REPLAY_BUNDLE']['name']))\n"
                        "print('STRATEGY', G['REPLAY_RESULT']['strategy'], "
                        "G['REPLAY_RESULT']['scope'] == open('scope.bin').read())\n");
    EXPECT_EQ(loaded.exitCode, 0) << loaded.output;
    EXPECT_EQ(AfterMarker(loaded.output, "JSON "), "True");
    EXPECT_EQ(AfterMarker(loaded.output, "NAME "), "\"it's a \\\\ back\\tslash\\nline \\x01\"");
    // An empty plan yields generic_brep, and the scope, newline and quote included, comes back
    // unchanged in the result.
    EXPECT_EQ(AfterMarker(loaded.output, "STRATEGY "), "generic_brep True");
}

TEST(ReplayScript, SweepSolidReplaysThroughExecuteCommand)
{
    std::string strategy;
    const std::string bundle = SolidBundle(BSplinePrism(), 1, &strategy);
    // The checks below assume the plan chose the sweep path, so the test stops if it did not.
    ASSERT_EQ(strategy, "sweep");
    const ProcessResult run =
        RunReplayScript(Script(bundle, "solid", 1), std::string(Recorders) + "CAD = OnlyExecute()\n",
                        "r = G['REPLAY_RESULT']\n"
                        "print('CALLS', json.dumps(CAD.calls))\n"
                        "print('CREATED', json.dumps([c['kind'] for c in r['created']]))\n"
                        "print('PENDING', len(r['pending']))\n"
                        "print('EXECUTED', json.dumps(r['strategyResult']['executedStepIds']))\n"
                        "print('API', json.dumps(r['strategyResult']['apiResult']))\n");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The build is sent first and is the only payload carrying exactBrep; the strategy and
    // validation commands follow.
    EXPECT_EQ(AfterMarker(run.output, "CALLS "),
              "[[\"buildSolidFromReplay\", \"ReplaySweep_1\", \"build_solid\", true], "
              "[\"inferReplayStrategy\", null, \"infer_primary_rebuild_strategy\", false], "
              "[\"validateSolidReplay\", null, \"validate_solid\", false]]");
    // Only the strategy and validation steps are listed as created; the build call does not appear
    // here.
    EXPECT_EQ(AfterMarker(run.output, "CREATED "), "[\"infer_primary_rebuild_strategy\", \"validate_solid\"]");
    EXPECT_EQ(AfterMarker(run.output, "PENDING "), "0");
    // Three faces: steps 1 to 9, sewing 10, strategy 11, extractions 12 and 13, build 14.
    EXPECT_EQ(AfterMarker(run.output, "EXECUTED "), "[12, 13, 14]");
    // apiResult records which route was used and passes through the stub's return value unchanged.
    EXPECT_EQ(AfterMarker(run.output, "API "),
              "{\"api\": \"executeCommand\", \"command\": \"buildSolidFromReplay\", \"ok\": true, "
              "\"result\": {\"done\": \"buildSolidFromReplay\"}}");
}

TEST(ReplayScript, MethodsAreCalledDirectlyAndFailuresDoNotStopTheReplay)
{
    const std::string bundle = SolidBundle(BSplinePrism(), 1);
    // WithBuild tags its record with "method", so a first entry of "method" shows the method was
    // called directly rather than through executeCommand.
    const ProcessResult direct = RunReplayScript(Script(bundle, "solid", 1),
                                                 std::string(Recorders) + "CAD = WithBuild()\n",
                                                 "print('CALLS', json.dumps(CAD.calls))\n");
    ASSERT_EQ(direct.exitCode, 0) << direct.output;
    EXPECT_EQ(AfterMarker(direct.output, "CALLS "),
              "[[\"method\", \"ReplaySweep_1\", \"build_solid\", true], "
              "[\"inferReplayStrategy\", null, \"infer_primary_rebuild_strategy\", false], "
              "[\"validateSolidReplay\", null, \"validate_solid\", false]]");

    const ProcessResult failing =
        RunReplayScript(Script(bundle, "solid", 1), std::string(Recorders) + "CAD = Failing()\n",
                        "r = G['REPLAY_RESULT']\n"
                        "print('API', json.dumps(r['strategyResult']['apiResult']))\n"
                        "print('CALLS', json.dumps([c[0] for c in CAD.calls]))\n");
    ASSERT_EQ(failing.exitCode, 0) << failing.output;
    EXPECT_EQ(AfterMarker(failing.output, "API "),
              "{\"api\": \"buildSolidFromReplay\", \"ok\": false, \"error\": \"kernel said no\"}");
    EXPECT_EQ(AfterMarker(failing.output, "CALLS "), "[\"inferReplayStrategy\", \"validateSolidReplay\"]");
}

TEST(ReplayScript, PrimitiveAndDebugReplays)
{
    // A box replays as a primitive; with the debug switch on, the face and sewing steps run too.
    const std::string bundle = SolidBundle(Box(), 1);
    const ProcessResult run = RunReplayScript(
        Script(bundle, "solid", 1), std::string(Recorders) + "CAD = OnlyExecute()\n",
        "print('CALLS', json.dumps([c[0] for c in CAD.calls]))\n"
        "print('PRIMITIVE', G['REPLAY_RESULT']['strategyResult']['commandPayload']['primitiveStrategy'])\n"
        "replay = G['replay']\n"
        "replay.__globals__['REPLAY_DEBUG_INTERMEDIATES'] = True\n"
        "CAD.calls = []\n"
        "again = replay(CAD)\n"
        "print('DEBUG', len(CAD.calls), json.dumps(sorted(set(c[0] for c in CAD.calls))))\n");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // With debug off, a box sends only the build, strategy and validation commands.
    EXPECT_EQ(AfterMarker(run.output, "CALLS "),
              "[\"buildSolidFromReplay\", \"inferReplayStrategy\", \"validateSolidReplay\"]");
    EXPECT_EQ(AfterMarker(run.output, "PRIMITIVE "), "primitive_box");
    // 18 face steps, one sewing, then strategy, build and check.
    EXPECT_EQ(AfterMarker(run.output, "DEBUG "),
              "22 [\"buildSolidFromReplay\", \"buildTrimmedFaceFromPayload\", \"defineSurfaceFromPayload\", "
              "\"defineTrimLoopsFromPayload\", \"inferReplayStrategy\", \"sewFacesFromPayload\", "
              "\"validateSolidReplay\"]");
}

TEST(ReplayScript, ManifestAndUnknownStepsReplayNothing)
{
    // A manifest bundle has no plan, so strategyResult is None, nothing is created or pending, and
    // CAD receives no calls.
    const ProcessResult manifest = RunReplayScript(
        Script("{\"sourceName\":\"box\",\"counts\":{},\"solidIds\":[1],\"shellIds\":[1],\"featureHistogram\":{}}",
               "manifest", 0),
        std::string(Recorders) + "CAD = OnlyExecute()\n",
        "r = G['REPLAY_RESULT']\n"
        "print('RESULT', r['strategy'], r['semanticStrategy'], r['created'], r['pending'], r['strategyResult'], "
        "r['scope'], r['entityId'], len(CAD.calls))\n");
    ASSERT_EQ(manifest.exitCode, 0) << manifest.output;
    EXPECT_EQ(AfterMarker(manifest.output, "RESULT "), "generic_brep generic_brep [] [] None manifest 0 0");

    // One step has an unknown kind; the other has no API candidates but names a command.
    const std::string plan = "{\"plan\":{\"primaryStrategy\":\"generic_brep\",\"steps\":["
                             "{\"id\":1,\"kind\":\"mystery\",\"apiCandidates\":[\"mystery\"]},"
                             "{\"id\":2,\"kind\":\"validate_shell\",\"apiCandidates\":[],"
                             "\"commandName\":\"ValidateShell\"}]}}";
    const ProcessResult unknown = RunReplayScript(Script(plan, "shell", 3),
                                                  std::string(Recorders) + "CAD = OnlyExecute()\n",
                                                  "r = G['REPLAY_RESULT']\n"
                                                  "print('PENDING', [s['kind'] for s in r['pending']])\n"
                                                  "print('CALLS', [c[0] for c in CAD.calls])\n");
    ASSERT_EQ(unknown.exitCode, 0) << unknown.output;
    // The unknown kind is left in pending instead of stopping the replay.
    EXPECT_EQ(AfterMarker(unknown.output, "PENDING "), "['mystery']");
    // validate_shell still runs by its commandName through executeCommand, even with an empty
    // apiCandidates list.
    EXPECT_EQ(AfterMarker(unknown.output, "CALLS "), "['ValidateShell']");
}

TEST(ReplayScript, HelperBehaviour)
{
    const ProcessResult run = RunReplayScript(
        Script("{}", "solid", 12), "",
        "n = G['_default_replay_name']\n"
        "print('NAMES', n('sweep', 0), n('sweep', None), n('sweep', 12), n('loft', 3), n('revolve', 1), "
        "n('boolean', 2), n('trimmed_freeform', 4), n('generic_brep', 5))\n"
        "call = G['_call_strategy_api']\n"
        "print('NONE', call(object(), 'anything', {}))\n"
        "print('SAFE', G['_safe_call'](int, 'x')[0], G['_safe_call'](int, '5'))\n"
        "faces = {1: {'faceId': 1}, 3: {'faceId': 3}}\n"
        "print('LOOKUP', G['_lookup_faces'](faces, [3, 2, 1]))\n"
        "payload = {'faceId': 9, 'shells': [{'shellId': 1, 'faces': [{'faceId': 4}]}], 'faces': [{'faceId': 5}]}\n"
        "print('COLLECT', [f['faceId'] for f in G['_collect_faces_from_payload'](payload)])\n"
        "print('SHELLS', G['_collect_faces_from_shells'](None))\n");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // An id of 0 or None drops the suffix, and generic_brep maps to the ReplaySolid prefix.
    EXPECT_EQ(AfterMarker(run.output, "NAMES "),
              "ReplaySweep ReplaySweep ReplaySweep_12 ReplayLoft_3 ReplayRevolve_1 ReplayBoolean_2 "
              "ReplayTrimmedFreeform_4 ReplaySolid_5");
    // An object without the named method gives None rather than raising.
    EXPECT_EQ(AfterMarker(run.output, "NONE "), "None");
    // A failing call returns a tuple whose first item is False; a successful one returns (True,
    // value).
    EXPECT_EQ(AfterMarker(run.output, "SAFE "), "False (True, 5)");
    // Results follow the requested order, and the missing id 2 is skipped.
    EXPECT_EQ(AfterMarker(run.output, "LOOKUP "), "[{'faceId': 3}, {'faceId': 1}]");
    // The payload's own faceId comes first, then faces inside shells, then top-level faces: 9, 4,
    // 5.
    EXPECT_EQ(AfterMarker(run.output, "COLLECT "), "[9, 4, 5]");
    // None for the shells yields an empty list.
    EXPECT_EQ(AfterMarker(run.output, "SHELLS "), "[]");
}

} // namespace test_replay_script_cpp
