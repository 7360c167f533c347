// The reader's replay documents: manifest, model and entity bundles, plans and payloads of a
// read file, and a solid's replay script run under python3.

#include "StepImportTestSupport.h"

#include "../step_replay/StepReplayTestSupport.h"

#include <QDir>

namespace test_step_replay_documents_cpp {

using namespace step_import_test;

namespace {

// A box part named "Box" in box.step.
std::string WriteBox(const std::string& path = "box.step")
{
    // Rewrites the file on each call with a single part named "Box".
    XcafFixture doc;
    doc.Add(Box(), "Box");
    EXPECT_TRUE(doc.Write(path));
    return path;
}

// Every test gets its own freshly written and read box, and the constructor expects the read to
// succeed.
struct ReadBox
{
    ReadBox()
    {
        reader.SetInputFileName(QString::fromStdString(WriteBox()));
        EXPECT_TRUE(reader.ReadSynchronously());
    }
    CStepFileReader reader;
};

} // namespace

TEST(StepReplayDocuments, BoxManifest)
{
    ReadBox box;
    // The source name is the file name without directory or extension. A box gives 8 vertices, 12
    // curves, 6 surfaces, 6 faces, 1 shell and 1 solid.
    EXPECT_EQ(box.reader.BuildReplayManifestJson(),
              "{\"sourceName\":\"box\",\"counts\":{\"vertices\":8,\"curves\":12,\"surfaces\":6,\"faces\":6,"
              "\"shells\":1,\"solids\":1},\"solidIds\":[1],\"shellIds\":[1],\"featureHistogram\":{"
              "\"analytic_plane_face\":6,\"analytic_shell_candidate\":1,\"planar_region_candidate\":1,"
              "\"primitive_box_solid_candidate\":1}}");
    const std::string bundle = box.reader.BuildReplayBundleJson();
    // The bundle is the manifest, summary and features documents joined in that order.
    EXPECT_EQ(bundle, "{\"manifest\":" + box.reader.BuildReplayManifestJson() +
                          ",\"summary\":" + box.reader.BuildReplayIRSummaryJson() +
                          ",\"features\":" + box.reader.BuildReplayFeatureCandidatesJson() + "}");
    EXPECT_EQ(box.reader.BuildReplayIRSummary().sourceName, "box");
    // Nine candidates, the histogram's 6 + 1 + 1 + 1.
    EXPECT_EQ(box.reader.BuildReplayFeatureCandidates().size(), 9u);
}

TEST(StepReplayDocuments, BoxSolidBundle)
{
    ReadBox box;
    const std::string bundle = box.reader.BuildReplaySolidBundleJson(1);
    ASSERT_TRUE(ovra_test::WriteFile("bundle.json", bundle));
    // The script prints one line per fact after a marker, which AfterMarker picks out.
    ASSERT_TRUE(ovra_test::WriteFile("check.py", R"PY(import json
b = json.load(open('bundle.json'))
print('KEYS', list(b.keys()))
print('SOLID', b['solidId'], b['payload']['solidId'], len(b['payload']['shells'][0]['faces']))
print('FEATURES', [f['kind'] for f in b['features']])
print('PLAN', b['plan']['primaryStrategy'], len(b['plan']['steps']))
print('CONTRACT', b['commandContract']['contractName'], len(b['commandContract']['commands']))
print('REQUESTS', len(b['commandRequests']['requests']))
)PY"));
    const step_replay_test::ProcessResult run = step_replay_test::RunPython("check.py");
    // A non-zero exit puts python3's output into the failure message.
    ASSERT_EQ(run.exitCode, 0) << run.output;
    using step_replay_test::AfterMarker;
    EXPECT_EQ(AfterMarker(run.output, "KEYS "),
              "['solidId', 'payload', 'features', 'plan', 'commandContract', 'commandRequests']");
    EXPECT_EQ(AfterMarker(run.output, "SOLID "), "1 1 6");
    EXPECT_EQ(AfterMarker(run.output, "FEATURES "), "['primitive_box_solid_candidate']");
    // The box plan has 22 steps, and the command contract and the requests both count 22 as well.
    EXPECT_EQ(AfterMarker(run.output, "PLAN "), "primitive_box 22");
    EXPECT_EQ(AfterMarker(run.output, "CONTRACT "), "ReplaySolidPlanV1 22");
    EXPECT_EQ(AfterMarker(run.output, "REQUESTS "), "22");

    // The pieces agree with the single documents.
    EXPECT_NE(bundle.find(",\"plan\":" + box.reader.BuildReplaySolidPlanJson(1) + ","), std::string::npos);
    EXPECT_NE(bundle.find(",\"commandContract\":" + box.reader.BuildReplaySolidCommandContractJson(1) + ","),
              std::string::npos);
    EXPECT_NE(bundle.find(",\"commandRequests\":" + box.reader.BuildReplaySolidCommandRequestsJson(1) + "}"),
              std::string::npos);
    EXPECT_EQ(bundle.rfind("{\"solidId\":1,\"payload\":" + box.reader.ExpandReplaySolidPayloadJson(1) + ",", 0), 0u);
}

TEST(StepReplayDocuments, BoxSolidScriptReplaysThroughTheScriptingObject)
{
    ReadBox box;
    const std::string script = box.reader.BuildReplaySolidPythonScript(1);
    // The prelude defines CAD as a recorder whose executeCommand logs each command name and
    // returns True. The epilogue prints the recorded names.
    const step_replay_test::ProcessResult run = step_replay_test::RunReplayScript(
        script,
        "class Recorder:\n"
        "    def __init__(self):\n"
        "        self.calls = []\n"
        "    def executeCommand(self, name, payload):\n"
        "        self.calls.append(name)\n"
        "        return True\n"
        "CAD = Recorder()\n",
        "print('CALLS', json.dumps(CAD.calls))\n");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The script issues exactly these three commands, in this order.
    EXPECT_EQ(step_replay_test::AfterMarker(run.output, "CALLS "),
              "[\"buildSolidFromReplay\", \"inferReplayStrategy\", \"validateSolidReplay\"]");
}

TEST(StepReplayDocuments, FaceShellAndPayloadDocuments)
{
    ReadBox box;
    const std::string face = box.reader.BuildReplayFaceBundleJson(2);
    // The face bundle starts with its id and expanded payload, then the features.
    EXPECT_EQ(face.rfind("{\"faceId\":2,\"payload\":" + box.reader.ExpandReplayFacePayloadJson(2) + ",\"features\":[", 0),
              0u);
    EXPECT_NE(face.find("\"plan\":" + box.reader.BuildReplayFacePlanJson(2)), std::string::npos);
    const std::string shell = box.reader.BuildReplayShellBundleJson(1);
    EXPECT_EQ(shell.rfind("{\"shellId\":1,\"payload\":" + box.reader.ExpandReplayShellPayloadJson(1), 0), 0u);
    EXPECT_NE(shell.find("\"commandContract\":" + box.reader.BuildReplayShellCommandContractJson(1)),
              std::string::npos);
    EXPECT_NE(shell.find("\"commandRequests\":" + box.reader.BuildReplayShellCommandRequestsJson(1)),
              std::string::npos);
    EXPECT_NE(box.reader.BuildReplayFaceCommandContractJson(2).find("\"contractName\":\"ReplayFacePlanV1\""),
              std::string::npos);
    EXPECT_NE(box.reader.BuildReplayFaceCommandRequestsJson(2).find("\"scope\":\"face\",\"entityId\":2"),
              std::string::npos);

    // An id nothing mentions: no features, no payload, a plan without steps.
    EXPECT_EQ(box.reader.BuildReplayFaceBundleJson(99).rfind("{\"faceId\":99,\"payload\":{},\"features\":[],", 0), 0u);
    EXPECT_NE(box.reader.BuildReplayFaceBundleJson(99).find("\"steps\":[]"), std::string::npos);

    // The box has 12 curves, so 12 expands and 13 does not. There is one solid, so solid 2 is
    // empty too.
    EXPECT_EQ(box.reader.ExpandReplayCurvePayloadJson(13), "{}");
    EXPECT_NE(box.reader.ExpandReplayCurvePayloadJson(12), "{}");
    EXPECT_NE(box.reader.ExpandReplaySurfacePayloadJson(6), "{}");
    EXPECT_NE(box.reader.ExpandReplayFaceTrimPayloadJson(6), "{}");
    EXPECT_EQ(box.reader.ExpandReplaySolidPayloadJson(2), "{}");

    // Scripts carry their scope, id and bundle.
    const std::string faceScript = box.reader.BuildReplayFacePythonScript(2);
    // Each script sets its scope and entity id on lines of their own; the manifest uses id 0.
    EXPECT_NE(faceScript.find("\nREPLAY_SCOPE = 'face'\nREPLAY_ENTITY_ID = 2\n"), std::string::npos);
    EXPECT_NE(box.reader.BuildReplayShellPythonScript(1).find("\nREPLAY_SCOPE = 'shell'\nREPLAY_ENTITY_ID = 1\n"),
              std::string::npos);
    const std::string manifestScript = box.reader.BuildReplayManifestPythonScript();
    EXPECT_NE(manifestScript.find("\nREPLAY_SCOPE = 'manifest'\nREPLAY_ENTITY_ID = 0\n"), std::string::npos);
    // The manifest JSON is embedded in single quotes.
    EXPECT_NE(manifestScript.find("REPLAY_BUNDLE_JSON = '" + box.reader.BuildReplayManifestJson() + "'\n"),
              std::string::npos);
}

TEST(StepReplayDocuments, CachesFollowTheReadFile)
{
    // With no read yet there are zero counts, empty lists and an empty source name.
    CStepFileReader reader;
    // Before any read: nothing, and no source name.
    EXPECT_EQ(reader.BuildReplayManifestJson(),
              "{\"sourceName\":\"\",\"counts\":{\"vertices\":0,\"curves\":0,\"surfaces\":0,\"faces\":0,"
              "\"shells\":0,\"solids\":0},\"solidIds\":[],\"shellIds\":[],\"featureHistogram\":{}}");

    // A failed read still names the file it tried.
    reader.SetInputFileName("missing/lost part.step");
    // The failed read still takes its source name from the file name, keeping the space.
    EXPECT_FALSE(reader.ReadSynchronously());
    EXPECT_NE(reader.BuildReplayManifestJson().find("\"sourceName\":\"lost part\""), std::string::npos);
    // Nothing was read, so there are no feature candidates.
    EXPECT_EQ(reader.BuildReplayFeatureCandidatesJson(), "[]");

    // A new file and a new read describe the new model.
    reader.SetInputFileName(QString::fromStdString(WriteBox("first.step")));
    ASSERT_TRUE(reader.ReadSynchronously());
    EXPECT_NE(reader.BuildReplayManifestJson().find("\"sourceName\":\"first\""), std::string::npos);
    XcafFixture doc;
    doc.Add(Cylinder(), "Can");
    ASSERT_TRUE(doc.Write("second.step"));
    reader.SetInputFileName("second.step");
    ASSERT_TRUE(reader.ReadSynchronously());
    // Reading another file with the same reader replaces the cached model.
    const std::string manifest = reader.BuildReplayManifestJson();
    EXPECT_NE(manifest.find("\"sourceName\":\"second\""), std::string::npos);
    EXPECT_NE(manifest.find("\"primitive_cylinder_solid_candidate\":1"), std::string::npos) << manifest;
    // Surface 1 now describes the cylinder, not the box.
    EXPECT_NE(reader.ExpandReplaySurfacePayloadJson(1).find("cylinder_surface"), std::string::npos);
}

} // namespace test_step_replay_documents_cpp
