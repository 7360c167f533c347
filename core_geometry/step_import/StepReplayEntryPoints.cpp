// The reader's replay documents: summary, candidates, payloads, plans, contracts, requests,
// the manifest and bundles, and the replay scripts, over three caches kept per read.

#include "CStepFileReader.h"

#include "ReplayJsonText.h"
#include "StepPythonReplayExporter.h"

#include <algorithm>

using namespace ovra_step_replay;

// Prefers the shapes recorded by the XCAF read; only when none of them is non-null does it fall
// back to the name map, which it walks in the alphabetical order of the names.
std::vector<TopoDS_Shape> CStepFileReader::CollectReplayRootShapes() const
{
    std::vector<TopoDS_Shape> roots;
    for (const StepShapeData& data : m_shapeDataList)
        if (!data.shape.IsNull())
            roots.push_back(data.shape);
    if (!roots.empty())
        return roots;
    for (const auto& entry : m_shapesByName)
        if (!entry.second.IsNull())
            roots.push_back(entry.second);
    return roots;
}

// Builds the summary once from the current roots and the file's base name, then returns the cache,
// so shapes read afterwards do not show in it while the flag stays set.
void CStepFileReader::EnsureReplaySummary() const
{
    if (m_replaySummaryReady)
        return;
    m_replaySummary =
        Ovra::StepReplayIRBuilder().BuildSummary(CollectReplayRootShapes(), m_sourceBaseName.toUtf8().toStdString());
    m_replaySummaryReady = true;
}

// Features are recognized from the summary alone, never from the shapes, so the summary must be
// ensured first.
void CStepFileReader::EnsureReplayFeatures() const
{
    if (m_replayFeaturesReady)
        return;
    EnsureReplaySummary();
    m_replayFeatures = Ovra::StepFeatureRecognizer().RecognizeSummaryCandidates(m_replaySummary);
    m_replayFeaturesReady = true;
}

// The payload store indexes the root shapes independently of the summary and is built only by the
// calls that expand payloads or entity bundles.
void CStepFileReader::EnsureReplayPayloadStore() const
{
    if (m_replayPayloadStoreReady)
        return;
    m_replayPayloadStore.BuildIndex(CollectReplayRootShapes());
    m_replayPayloadStoreReady = true;
}

Ovra::ReplayIRSummary CStepFileReader::BuildReplayIRSummary() const
{
    EnsureReplaySummary();
    // Returns a copy of the cached summary.
    return m_replaySummary;
}

std::string CStepFileReader::BuildReplayIRSummaryJson() const
{
    EnsureReplaySummary();
    return Ovra::ToJson(m_replaySummary);
}

std::vector<Ovra::ReplayFeatureCandidate> CStepFileReader::BuildReplayFeatureCandidates() const
{
    EnsureReplayFeatures();
    return m_replayFeatures;
}

std::string CStepFileReader::BuildReplayFeatureCandidatesJson() const
{
    EnsureReplayFeatures();
    return Ovra::ToJson(m_replayFeatures);
}

// Writes the JSON by hand: sourceName, the counts of the six entity kinds, the solid and shell ids
// in summary order, and a histogram of feature kinds; for example, three candidates of kind hole
// and one of kind fillet count as fillet 1 and hole 3, in the map's alphabetical key order.
std::string CStepFileReader::BuildReplayManifestJson() const
{
    EnsureReplaySummary();
    EnsureReplayFeatures();
    const Ovra::ReplayIRSummary& s = m_replaySummary;
    std::string out = "{";
    // The third argument is true only for the first key of the object, as in the counts loop
    // below.
    AppendKey(out, "sourceName", true);
    AppendJsonString(out, s.sourceName);
    AppendKey(out, "counts");
    out += '{';
    const std::pair<const char*, std::size_t> counts[] = {
        {"vertices", s.vertices.size()}, {"curves", s.curves.size()}, {"surfaces", s.surfaces.size()},
        {"faces", s.faces.size()},       {"shells", s.shells.size()}, {"solids", s.solids.size()}};
    bool first = true;
    for (const auto& [key, count] : counts) {
        AppendKey(out, key, first);
        AppendUnsigned(out, count);
        first = false;
    }
    out += '}';
    AppendKey(out, "solidIds");
    AppendList(out, s.solids, [&](const Ovra::ReplayIRSolid& solid) { AppendUnsigned(out, solid.id); });
    AppendKey(out, "shellIds");
    AppendList(out, s.shells, [&](const Ovra::ReplayIRShell& shell) { AppendUnsigned(out, shell.id); });
    std::map<std::string, std::uint64_t> histogram;
    for (const Ovra::ReplayFeatureCandidate& candidate : m_replayFeatures)
        ++histogram[candidate.kind];
    AppendKey(out, "featureHistogram");
    AppendCountObject(out, histogram);
    out += '}';
    return out;
}

std::string CStepFileReader::BuildReplayBundleJson() const
{
    // The manifest call ensures both caches, so the summary and features serialized next are
    // already built.
    const std::string manifest = BuildReplayManifestJson();
    return "{\"manifest\":" + manifest + ",\"summary\":" + Ovra::ToJson(m_replaySummary) +
           ",\"features\":" + Ovra::ToJson(m_replayFeatures) + "}";
}

Ovra::ReplayPlan CStepFileReader::BuildReplayPlan(ReplayScope scope, std::uint64_t id) const
{
    EnsureReplaySummary();
    EnsureReplayFeatures();
    const Ovra::StepReplayPlanBuilder builder;
    // Face and shell have their own builders; Solid and any other scope value reach the solid plan
    // below.
    switch (scope) {
    case ReplayScope::Face: return builder.BuildFacePlan(m_replaySummary, m_replayFeatures, id);
    case ReplayScope::Shell: return builder.BuildShellPlan(m_replaySummary, m_replayFeatures, id);
    case ReplayScope::Solid: break;
    }
    return builder.BuildSolidPlan(m_replaySummary, m_replayFeatures, id);
}

std::string CStepFileReader::BuildReplayEntityBundleJson(ReplayScope scope, std::uint64_t id) const
{
    EnsureReplaySummary();
    EnsureReplayFeatures();
    std::vector<Ovra::ReplayFeatureCandidate> related;
    // Keeps each candidate whose id list for the scope contains the id; a candidate that lists the
    // id twice is still kept once, since the search stops at the first match.
    for (const Ovra::ReplayFeatureCandidate& candidate : m_replayFeatures) {
        const std::vector<std::uint64_t>& ids = scope == ReplayScope::Face    ? candidate.faceIds
                                                : scope == ReplayScope::Shell ? candidate.shellIds
                                                                              : candidate.solidIds;
        if (std::find(ids.begin(), ids.end(), id) != ids.end())
            related.push_back(candidate);
    }
    // The payload store is needed only from here, after the feature filter.
    EnsureReplayPayloadStore();
    // BuildReplayPlan ensures the two caches again, which returns at once here.
    const Ovra::ReplayPlan plan = BuildReplayPlan(scope, id);

    const char* key = scope == ReplayScope::Face ? "faceId" : scope == ReplayScope::Shell ? "shellId" : "solidId";
    const std::string payload = scope == ReplayScope::Face    ? m_replayPayloadStore.ExpandFacePayloadJson(id)
                                : scope == ReplayScope::Shell ? m_replayPayloadStore.ExpandShellPayloadJson(id)
                                                              : m_replayPayloadStore.ExpandSolidPayloadJson(id);
    std::string out = "{";
    AppendKey(out, key, true);
    AppendUnsigned(out, id);
    // Reserves room for the payload plus some slack, so the large appends that follow do not
    // reallocate repeatedly.
    out.reserve(out.size() + payload.size() + 4096);
    out += ",\"payload\":" + payload;
    out += ",\"features\":" + Ovra::ToJson(related);
    out += ",\"plan\":" + Ovra::ToJson(plan);
    out += ",\"commandContract\":" + Ovra::ToJson(Ovra::BuildCommandContract(plan));
    out += ",\"commandRequests\":" + Ovra::ToJson(Ovra::BuildCommandRequests(plan));
    out += '}';
    return out;
}

std::string CStepFileReader::BuildReplayFacePlanJson(std::uint64_t faceId) const
{
    // Each plan, contract and request wrapper builds a fresh plan on every call; only the summary,
    // the features and the payload store are cached.
    return Ovra::ToJson(BuildReplayPlan(ReplayScope::Face, faceId));
}

std::string CStepFileReader::BuildReplayShellPlanJson(std::uint64_t shellId) const
{
    return Ovra::ToJson(BuildReplayPlan(ReplayScope::Shell, shellId));
}

std::string CStepFileReader::BuildReplaySolidPlanJson(std::uint64_t solidId) const
{
    return Ovra::ToJson(BuildReplayPlan(ReplayScope::Solid, solidId));
}

std::string CStepFileReader::BuildReplayFaceCommandContractJson(std::uint64_t faceId) const
{
    return Ovra::ToJson(Ovra::BuildCommandContract(BuildReplayPlan(ReplayScope::Face, faceId)));
}

std::string CStepFileReader::BuildReplayShellCommandContractJson(std::uint64_t shellId) const
{
    return Ovra::ToJson(Ovra::BuildCommandContract(BuildReplayPlan(ReplayScope::Shell, shellId)));
}

std::string CStepFileReader::BuildReplaySolidCommandContractJson(std::uint64_t solidId) const
{
    return Ovra::ToJson(Ovra::BuildCommandContract(BuildReplayPlan(ReplayScope::Solid, solidId)));
}

std::string CStepFileReader::BuildReplayFaceCommandRequestsJson(std::uint64_t faceId) const
{
    return Ovra::ToJson(Ovra::BuildCommandRequests(BuildReplayPlan(ReplayScope::Face, faceId)));
}

std::string CStepFileReader::BuildReplayShellCommandRequestsJson(std::uint64_t shellId) const
{
    return Ovra::ToJson(Ovra::BuildCommandRequests(BuildReplayPlan(ReplayScope::Shell, shellId)));
}

std::string CStepFileReader::BuildReplaySolidCommandRequestsJson(std::uint64_t solidId) const
{
    return Ovra::ToJson(Ovra::BuildCommandRequests(BuildReplayPlan(ReplayScope::Solid, solidId)));
}

std::string CStepFileReader::BuildReplayFaceBundleJson(std::uint64_t faceId) const
{
    return BuildReplayEntityBundleJson(ReplayScope::Face, faceId);
}

std::string CStepFileReader::BuildReplayShellBundleJson(std::uint64_t shellId) const
{
    return BuildReplayEntityBundleJson(ReplayScope::Shell, shellId);
}

std::string CStepFileReader::BuildReplaySolidBundleJson(std::uint64_t solidId) const
{
    return BuildReplayEntityBundleJson(ReplayScope::Solid, solidId);
}

std::string CStepFileReader::BuildReplayFacePythonScript(std::uint64_t faceId) const
{
    // The script embeds the whole bundle of the entity, with the scope name and the id passed
    // alongside.
    return Ovra::StepPythonReplayExporter().ExportReplayBundleScript(BuildReplayFaceBundleJson(faceId), "face",
                                                                     faceId);
}

std::string CStepFileReader::BuildReplayShellPythonScript(std::uint64_t shellId) const
{
    return Ovra::StepPythonReplayExporter().ExportReplayBundleScript(BuildReplayShellBundleJson(shellId), "shell",
                                                                     shellId);
}

std::string CStepFileReader::BuildReplaySolidPythonScript(std::uint64_t solidId) const
{
    return Ovra::StepPythonReplayExporter().ExportReplayBundleScript(BuildReplaySolidBundleJson(solidId), "solid",
                                                                     solidId);
}

std::string CStepFileReader::BuildReplayManifestPythonScript() const
{
    // The manifest script takes id 0, since the manifest belongs to no single entity.
    return Ovra::StepPythonReplayExporter().ExportReplayBundleScript(BuildReplayManifestJson(), "manifest", 0);
}

std::string CStepFileReader::ExpandReplayCurvePayloadJson(std::uint64_t curveId) const
{
    // Each expand call builds the payload store on first use, then passes the id on to it.
    EnsureReplayPayloadStore();
    return m_replayPayloadStore.ExpandCurvePayloadJson(curveId);
}

std::string CStepFileReader::ExpandReplaySurfacePayloadJson(std::uint64_t surfaceId) const
{
    EnsureReplayPayloadStore();
    return m_replayPayloadStore.ExpandSurfacePayloadJson(surfaceId);
}

std::string CStepFileReader::ExpandReplayFacePayloadJson(std::uint64_t faceId) const
{
    EnsureReplayPayloadStore();
    return m_replayPayloadStore.ExpandFacePayloadJson(faceId);
}

std::string CStepFileReader::ExpandReplayFaceTrimPayloadJson(std::uint64_t faceId) const
{
    EnsureReplayPayloadStore();
    return m_replayPayloadStore.ExpandFaceTrimPayloadJson(faceId);
}

std::string CStepFileReader::ExpandReplayShellPayloadJson(std::uint64_t shellId) const
{
    EnsureReplayPayloadStore();
    return m_replayPayloadStore.ExpandShellPayloadJson(shellId);
}

std::string CStepFileReader::ExpandReplaySolidPayloadJson(std::uint64_t solidId) const
{
    EnsureReplayPayloadStore();
    return m_replayPayloadStore.ExpandSolidPayloadJson(solidId);
}
