/*
 * Derives feature candidates from an IR summary in four passes. Single faces are judged by surface
 * kind, edge-connected regions by the one kind their faces share, shells by their mix of freeform
 * and analytic faces, and solids by counts over their face uses. A SummaryLookup, built once, maps
 * ids to summary entries and is shared by all the passes. Each pass appends to one vector, so face
 * candidates come first and solid candidates last. Candidates are never merged, so one face can
 * appear in several. ToJson writes the list out with one object per candidate.
 */
#include "StepFeatureRecognizer.h"

#include "ReplayIdLists.h"
#include "ReplayJsonText.h"

#include <algorithm>
#include <deque>
#include <map>
#include <set>

namespace Ovra {

using namespace ovra_step_replay;

namespace {

using Kind = ReplaySurfaceKind;

// Only Bezier and B-spline surfaces count as freeform; offset, extrusion and revolution surfaces
// fall on the analytic side in the shell and solid passes.
bool IsFreeform(Kind kind)
{
    return kind == Kind::BezierSurface || kind == Kind::BSplineSurface;
}

// A null kind means the surface gets no candidate.
struct FaceRule
{
    const char* kind;
    double confidence;
};

// Single-face candidates by surface kind; none for unknown and other surfaces.
FaceRule FaceRuleOf(Kind kind)
{
    switch (kind) {
    case Kind::Plane: return {"analytic_plane_face", 1.0};
    case Kind::Cylinder: return {"analytic_cylinder_face", 1.0};
    case Kind::Cone: return {"analytic_cone_face", 1.0};
    case Kind::Sphere: return {"analytic_sphere_face", 1.0};
    case Kind::Torus: return {"analytic_torus_face", 1.0};
    case Kind::BezierSurface: return {"bezier_face_candidate", 0.6};
    case Kind::BSplineSurface: return {"freeform_face_candidate", 0.6};
    case Kind::SurfaceOfRevolution: return {"revolve_region_candidate", 0.85};
    case Kind::SurfaceOfExtrusion: return {"extrusion_region_candidate", 0.85};
    case Kind::OffsetSurface: return {"offset_region_candidate", 0.75};
    default: return {nullptr, 0.0};
    }
}

// Rule for multi-face regions: analytic kinds score below their single-face rule, and freeform
// kinds score slightly above it.
FaceRule RegionRuleOf(Kind kind)
{
    switch (kind) {
    case Kind::Plane: return {"planar_region_candidate", 0.9};
    case Kind::Cylinder: return {"cylindrical_region_candidate", 0.9};
    case Kind::Cone: return {"conical_region_candidate", 0.9};
    case Kind::Sphere: return {"spherical_region_candidate", 0.9};
    case Kind::Torus: return {"toroidal_region_candidate", 0.9};
    case Kind::BezierSurface: return {"bezier_region_candidate", 0.65};
    case Kind::BSplineSurface: return {"freeform_region_candidate", 0.65};
    case Kind::SurfaceOfRevolution: return {"revolve_region_candidate", 0.82};
    case Kind::SurfaceOfExtrusion: return {"extrusion_region_candidate", 0.82};
    case Kind::OffsetSurface: return {"offset_region_candidate", 0.75};
    default: return {nullptr, 0.0};
    }
}

// The summary's entries by id (a later entry with the same id wins) and the per-face counts.
class SummaryLookup
{
public:
    // Stores pointers into summary, so the summary must outlive the lookup and its vectors must
    // not grow while the lookup is in use.
    explicit SummaryLookup(const ReplayIRSummary& summary)
    {
        for (const ReplayIRSurface& s : summary.surfaces)
            m_surfaces[s.id] = &s;
        for (const ReplayIRFace& f : summary.faces)
            m_faces[f.id] = &f;
        for (const ReplayIRShell& s : summary.shells)
            m_shells[s.id] = &s;
        for (const ReplayIRLoop& l : summary.loops)
            m_loops[l.id] = &l;
        for (const ReplayIRCoedge& c : summary.coedges)
            m_coedges[c.id] = &c;
    }

    const ReplayIRFace* Face(std::uint64_t id) const { return Find(m_faces, id); }
    const ReplayIRShell* Shell(std::uint64_t id) const { return Find(m_shells, id); }
    // The surface of a face entry, or null.
    const ReplayIRSurface* SurfaceOf(const ReplayIRFace* face) const
    {
        return face ? Find(m_surfaces, face->surfaceId) : nullptr;
    }

    // Coedges of the face's indexed loops that have a p-curve.
    int PcurveCoedgeCount(std::uint64_t faceId) const
    {
        int count = 0;
        ForEachLoop(faceId, [&](const ReplayIRLoop& loop) {
            for (const std::uint64_t id : loop.coedgeIds) {
                const ReplayIRCoedge* coedge = Find(m_coedges, id);
                if (coedge && coedge->hasPcurve)
                    ++count;
            }
        });
        return count;
    }

    // Counts every coedge id of the face's indexed loops, including ids the summary lacks, so it
    // can exceed PcurveCoedgeCount.
    int CoedgeCount(std::uint64_t faceId) const
    {
        int count = 0;
        ForEachLoop(faceId, [&](const ReplayIRLoop& loop) { count += static_cast<int>(loop.coedgeIds.size()); });
        return count;
    }

    // A face counts as trimmed with two or more bounds or any p-curve coedge; an unknown face is
    // not trimmed. CollectSolidFacts applies the same test.
    bool IsTrimmed(std::uint64_t faceId) const
    {
        const ReplayIRFace* face = Face(faceId);
        return face && (face->boundCount >= 2 || PcurveCoedgeCount(faceId) >= 1);
    }

private:
    template <typename Entry>
    static const Entry* Find(const std::map<std::uint64_t, const Entry*>& map, std::uint64_t id)
    {
        const auto it = map.find(id);
        return it == map.end() ? nullptr : it->second;
    }

    template <typename Visit>
    void ForEachLoop(std::uint64_t faceId, Visit visit) const
    {
        // Unknown faces, and loop ids missing from the summary, are skipped without error.
        const ReplayIRFace* face = Face(faceId);
        if (!face)
            return;
        for (const std::uint64_t id : face->loopIds) {
            if (const ReplayIRLoop* loop = Find(m_loops, id))
                visit(*loop);
        }
    }

    std::map<std::uint64_t, const ReplayIRSurface*> m_surfaces;
    std::map<std::uint64_t, const ReplayIRFace*> m_faces;
    std::map<std::uint64_t, const ReplayIRShell*> m_shells;
    std::map<std::uint64_t, const ReplayIRLoop*> m_loops;
    std::map<std::uint64_t, const ReplayIRCoedge*> m_coedges;
};

// Only kind and confidence are set; every id list starts empty.
ReplayFeatureCandidate MakeCandidate(const char* kind, double confidence)
{
    ReplayFeatureCandidate candidate;
    candidate.kind = kind;
    candidate.confidence = confidence;
    return candidate;
}

void AddFaceCandidates(const ReplayIRSummary& summary, const SummaryLookup& lookup,
                       std::vector<ReplayFeatureCandidate>& result)
{
    // Walks summary.faces rather than the lookup, so a face listed twice yields two candidates;
    // faces without a known surface or rule are skipped.
    for (const ReplayIRFace& face : summary.faces) {
        const ReplayIRSurface* surface = lookup.SurfaceOf(&face);
        if (!surface)
            continue;
        const FaceRule rule = FaceRuleOf(surface->kind);
        if (!rule.kind)
            continue;
        ReplayFeatureCandidate candidate = MakeCandidate(rule.kind, rule.confidence);
        candidate.faceIds = {face.id};
        candidate.surfaceIds = {surface->id};
        result.push_back(std::move(candidate));
    }
}

// Faces that share an edge id, each neighbour set in ascending order. A face that uses an
// edge twice (a seam) is its own neighbour.
std::map<std::uint64_t, std::set<std::uint64_t>> FaceAdjacency(const ReplayIRSummary& summary)
{
    // Maps each edge id to every face that uses it, in summary order, repeats included.
    std::map<std::uint64_t, std::vector<std::uint64_t>> uses;
    for (const ReplayIRFace& face : summary.faces) {
        for (const std::uint64_t edgeId : face.edgeIds)
            uses[edgeId].push_back(face.id);
    }
    std::map<std::uint64_t, std::set<std::uint64_t>> adjacency;
    // Each pair of uses links both faces; e.g. edge 7 used by faces 2, 5 and 5 links 2 with 5 and
    // 5 with itself. Faces that share no edge get no entry.
    for (const auto& [edgeId, faces] : uses) {
        for (std::size_t i = 0; i < faces.size(); ++i) {
            for (std::size_t j = i + 1; j < faces.size(); ++j) {
                adjacency[faces[i]].insert(faces[j]);
                adjacency[faces[j]].insert(faces[i]);
            }
        }
    }
    return adjacency;
}

void AddRegionCandidates(const ReplayIRSummary& summary, const SummaryLookup& lookup,
                         std::vector<ReplayFeatureCandidate>& result)
{
    const auto adjacency = FaceAdjacency(summary);
    // visited spans all seeds, so each face joins at most one region; faces rejected for being of
    // another kind stay unvisited and may seed their own region later.
    std::set<std::uint64_t> visited;
    for (const ReplayIRFace& seed : summary.faces) {
        if (visited.count(seed.id))
            continue;
        const ReplayIRSurface* seedSurface = lookup.SurfaceOf(&seed);
        if (!seedSurface)
            continue;
        const Kind kind = seedSurface->kind;
        const FaceRule rule = RegionRuleOf(kind);
        if (!rule.kind)
            continue;

        // Breadth-first over shared edges, through faces of the seed's kind only.
        IdList faces;
        IdList surfaces;
        std::deque<std::uint64_t> queue{seed.id};
        // Marking on enqueue keeps a face from entering the queue twice.
        visited.insert(seed.id);
        while (!queue.empty()) {
            const std::uint64_t id = queue.front();
            queue.pop_front();
            faces.push_back(id);
            if (const ReplayIRFace* face = lookup.Face(id))
                surfaces.push_back(face->surfaceId);
            const auto neighbours = adjacency.find(id);
            if (neighbours == adjacency.end())
                continue;
            for (const std::uint64_t next : neighbours->second) {
                if (visited.count(next))
                    continue;
                const ReplayIRSurface* surface = lookup.SurfaceOf(lookup.Face(next));
                // Neighbours without a face entry, without a known surface, or of another kind
                // stop the walk.
                if (!surface || surface->kind != kind)
                    continue;
                visited.insert(next);
                queue.push_back(next);
            }
        }
        // Lone faces are dropped here; the face pass already covers them.
        if (faces.size() < 2)
            continue;

        SortUniqueIds(faces);
        SortUniqueIds(surfaces);
        // Four or more faces add 0.05; e.g. four planar faces give 0.9 + 0.05 = 0.95, which is
        // then limited to 0.98.
        const double bonus = faces.size() >= 4 ? 0.05 : 0.0;
        ReplayFeatureCandidate region = MakeCandidate(rule.kind, std::min(rule.confidence + bonus, 0.98));
        region.faceIds = faces;
        region.surfaceIds = surfaces;
        result.push_back(region);

        if (!IsFreeform(kind))
            continue;
        int pcurves = 0;
        int coedges = 0;
        for (const std::uint64_t id : faces) {
            pcurves += lookup.PcurveCoedgeCount(id);
            coedges += lookup.CoedgeCount(id);
        }
        // At least half the region's coedges, and never fewer than 4, must carry p-curves; e.g. 12
        // coedges need 6, while 6 coedges still need 4.
        if (pcurves >= std::max(coedges / 2, 4)) {
            ReplayFeatureCandidate trimmed = MakeCandidate("trimmed_freeform_region_candidate", 0.8);
            trimmed.faceIds = faces;
            trimmed.surfaceIds = surfaces;
            trimmed.trimmedFaceIds = faces;
            result.push_back(std::move(trimmed));
        }
    }
}

void AddShellCandidates(const ReplayIRSummary& summary, const SummaryLookup& lookup,
                        std::vector<ReplayFeatureCandidate>& result)
{
    for (const ReplayIRShell& shell : summary.shells) {
        // Empty shells are skipped; faces without a known surface count as neither freeform nor
        // analytic.
        if (shell.faceIds.empty())
            continue;
        int pcurves = 0;
        int freeform = 0;
        int analytic = 0;
        for (const std::uint64_t id : shell.faceIds) {
            const ReplayIRFace* face = lookup.Face(id);
            if (!face)
                continue;
            pcurves += lookup.PcurveCoedgeCount(id);
            if (const ReplayIRSurface* surface = lookup.SurfaceOf(face))
                ++(IsFreeform(surface->kind) ? freeform : analytic);
        }
        ReplayFeatureCandidate candidate;
        // With no freeform faces the shell is analytic, which includes a shell whose faces all
        // lack surfaces; with freeform faces only it is freeform; a mix is hybrid.
        if (freeform == 0)
            candidate = MakeCandidate("analytic_shell_candidate", 0.75);
        else if (analytic == 0)
            candidate = MakeCandidate("freeform_shell_candidate", 0.75);
        else
            candidate = MakeCandidate("hybrid_shell_candidate", 0.7);
        candidate.faceIds = shell.faceIds;
        candidate.shellIds = {shell.id};
        result.push_back(candidate);

        // Needs at least two freeform faces and at least twice as many p-curves as freeform faces,
        // no fewer than 6. P-curves are summed over all faces, so e.g. 4 freeform faces need 8.
        if (freeform >= 2 && pcurves >= std::max(2 * freeform, 6)) {
            ReplayFeatureCandidate trimmed = MakeCandidate("trimmed_freeform_shell_candidate", 0.79);
            trimmed.faceIds = shell.faceIds;
            trimmed.shellIds = {shell.id};
            // Only faces passing IsTrimmed go into the trimmed list.
            for (const std::uint64_t id : shell.faceIds) {
                if (lookup.IsTrimmed(id))
                    trimmed.trimmedFaceIds.push_back(id);
            }
            SortUniqueIds(trimmed.trimmedFaceIds);
            result.push_back(std::move(trimmed));
        }
    }
}

// Counts over a solid's face uses; the rules below read them.
struct SolidFacts
{
    IdList faces;
    IdList surfaces;
    // Planar faces.
    IdList caps;
    // Freeform faces plus extrusion and revolution-type faces.
    IdList supports;
    // Faces with two or more bounds or any p-curve coedge.
    IdList trimmed;
    // Uses per surface kind; its size is the solid's surface variety.
    std::map<Kind, int> kindCounts;
    int pcurves = 0;
    // Uses whose face has two or more bounds.
    int multiBound = 0;
    int freeform = 0;
    int nonFreeform = 0;
    int planar = 0;
    int extrusion = 0;
    int revolution = 0;

    int Count(Kind kind) const
    {
        const auto it = kindCounts.find(kind);
        return it == kindCounts.end() ? 0 : it->second;
    }
};

// Walks every face use of every indexed shell. The counts are per use, so a face listed by two
// shells counts twice, while the id lists pass through SortUniqueIds at the end. A face id is
// recorded even when its face entry is missing, and its p-curves and surface id are recorded even
// when its surface is missing.
SolidFacts CollectSolidFacts(const ReplayIRSolid& solid, const SummaryLookup& lookup)
{
    SolidFacts facts;
    for (const std::uint64_t shellId : solid.shellIds) {
        const ReplayIRShell* shell = lookup.Shell(shellId);
        if (!shell)
            continue;
        for (const std::uint64_t faceId : shell->faceIds) {
            facts.faces.push_back(faceId);
            const ReplayIRFace* face = lookup.Face(faceId);
            if (!face)
                continue;
            const int pcurves = lookup.PcurveCoedgeCount(faceId);
            facts.pcurves += pcurves;
            facts.surfaces.push_back(face->surfaceId);
            const ReplayIRSurface* surface = lookup.SurfaceOf(face);
            if (!surface)
                continue;
            const Kind kind = surface->kind;
            ++facts.kindCounts[kind];
            if (face->boundCount >= 2) {
                ++facts.multiBound;
                facts.trimmed.push_back(faceId);
            } else if (pcurves >= 1) {
                facts.trimmed.push_back(faceId);
            }
            if (IsFreeform(kind)) {
                ++facts.freeform;
                facts.supports.push_back(faceId);
            } else {
                ++facts.nonFreeform;
            }
            switch (kind) {
            case Kind::Plane:
                ++facts.planar;
                facts.caps.push_back(faceId);
                break;
            case Kind::SurfaceOfExtrusion:
                ++facts.extrusion;
                facts.supports.push_back(faceId);
                break;
            // Cylinders, cones, spheres and tori count as revolution faces alongside true surfaces
            // of revolution.
            case Kind::Cylinder:
            case Kind::Cone:
            case Kind::Sphere:
            case Kind::Torus:
            case Kind::SurfaceOfRevolution:
                ++facts.revolution;
                facts.supports.push_back(faceId);
                break;
            default: break;
            }
        }
    }
    SortUniqueIds(facts.faces);
    SortUniqueIds(facts.surfaces);
    SortUniqueIds(facts.caps);
    SortUniqueIds(facts.supports);
    SortUniqueIds(facts.trimmed);
    return facts;
}

// Each rule below is tested independently, so one solid can get several candidates; the plan
// builder then picks among them by kind and confidence.
void AddSolidCandidates(const ReplayIRSummary& summary, const SummaryLookup& lookup,
                        std::vector<ReplayFeatureCandidate>& result)
{
    for (const ReplayIRSolid& solid : summary.solids) {
        const SolidFacts f = CollectSolidFacts(solid, lookup);
        if (f.faces.empty())
            continue;
        const int faceCount = static_cast<int>(f.faces.size());
        // Integer division: 5 faces give half 2.
        const int half = faceCount / 2;
        const int shellCount = static_cast<int>(solid.shellIds.size());
        // Number of distinct surface kinds among faces with a known surface.
        const int variety = static_cast<int>(f.kindCounts.size());

        // Every candidate of the solid carries the same id lists.
        const auto add = [&](const char* kind, double confidence) {
            ReplayFeatureCandidate c = MakeCandidate(kind, confidence);
            c.faceIds = f.faces;
            c.surfaceIds = f.surfaces;
            c.shellIds = solid.shellIds;
            c.solidIds = {solid.id};
            c.supportFaceIds = f.supports;
            c.capFaceIds = f.caps;
            c.trimmedFaceIds = f.trimmed;
            result.push_back(std::move(c));
        };

        // E.g. six planar single-bound faces in one shell give a box at 0.99.
        if (f.planar == 6 && faceCount == 6 && f.multiBound == 0 && shellCount == 1)
            add("primitive_box_solid_candidate", 0.99);
        // E.g. one cylinder and two planes give faceCount 3 and a primitive cylinder; revolution
        // is then 1, below max(1, 2), so no revolve candidate follows.
        if (f.Count(Kind::Cylinder) == 1 && f.planar >= 2 && f.planar + 1 == faceCount && f.multiBound == 0)
            add("primitive_cylinder_solid_candidate", 0.99);
        if (f.Count(Kind::Cone) == 1 && f.planar >= 1 && f.planar + 1 == faceCount && f.multiBound == 0)
            add("primitive_cone_solid_candidate", 0.99);
        if (f.Count(Kind::Sphere) == 1 && faceCount == 1 && f.multiBound == 0)
            add("primitive_sphere_solid_candidate", 0.99);
        if (f.Count(Kind::Torus) == 1 && faceCount == 1 && f.multiBound == 0)
            add("primitive_torus_solid_candidate", 0.99);
        if (f.extrusion >= 1) {
            // Fewer than two planar faces lowers the sweep score to 0.78.
            add("sweep_like_solid_candidate", f.planar < 2 ? 0.78 : 0.86);
            if (f.planar >= 2 && f.freeform == 0)
                add("prismatic_sweep_solid_candidate", 0.9);
        }
        // Needs at least as many revolution-type uses as half the face count, and at least 2; e.g.
        // 5 faces need 2.
        if (f.revolution >= std::max(half, 2)) {
            add("revolve_like_solid_candidate", f.planar > 0 ? 0.78 : 0.84);
            if (f.freeform == 0)
                add("revolved_body_solid_candidate", 0.87);
        }
        // A loft needs two freeform and two planar faces and no extrusion; a blend is tried only
        // when the solid is not a loft.
        const bool loft = f.freeform >= 2 && f.planar >= 2 && f.extrusion == 0;
        if (loft) {
            add("loft_like_solid_candidate", 0.76);
            add("multi_section_loft_solid_candidate", 0.82);
        }
        if (!loft && f.freeform >= std::max(half, 3) && variety >= 2)
            add("freeform_blend_solid_candidate", 0.72);
        // Needs p-curves at least twice the face count, and no fewer than 8; e.g. 5 faces need 10.
        if (f.freeform >= 2 && f.pcurves >= std::max(2 * faceCount, 8))
            add("trimmed_freeform_solid_candidate", 0.81);
        if (f.multiBound >= 1) {
            if (f.extrusion >= 1)
                add("cut_sweep_solid_candidate", 0.8);
            if (f.freeform >= 2)
                add("trimmed_loft_solid_candidate", 0.79);
        }
        // Several shells alone make a boolean-like candidate at 0.84; a single shell needs three
        // surface kinds mixing freeform and non-freeform, and then scores 0.74.
        if (shellCount >= 2 || (variety >= 3 && f.freeform >= 1 && f.nonFreeform >= 1))
            add("boolean_like_solid_candidate", shellCount >= 2 ? 0.84 : 0.74);
        // A fuse is inferred for a larger all-analytic solid with four planes and a cylinder, no
        // extrusion and no multi-bound faces.
        if (f.multiBound == 0 && f.freeform == 0 && f.extrusion == 0 && f.planar >= 4 &&
            f.Count(Kind::Cylinder) >= 1 && faceCount >= 7)
            add("boolean_fuse_solid_candidate", 0.72);
        // Two multi-bound faces over two kinds give a cut, scored higher with several shells.
        if (f.multiBound >= 2 && variety >= 2)
            add("boolean_cut_solid_candidate", shellCount >= 2 ? 0.86 : 0.77);
    }
}

} // namespace

// Pass order fixes candidate order, which matters where a consumer keeps the first of equal
// confidences; reserve is only a capacity hint.
std::vector<ReplayFeatureCandidate> StepFeatureRecognizer::RecognizeSummaryCandidates(
    const ReplayIRSummary& summary) const
{
    std::vector<ReplayFeatureCandidate> result;
    result.reserve(summary.faces.size());
    const SummaryLookup lookup(summary);
    AddFaceCandidates(summary, lookup, result);
    AddRegionCandidates(summary, lookup, result);
    AddShellCandidates(summary, lookup, result);
    AddSolidCandidates(summary, lookup, result);
    return result;
}

// Writes each candidate as an object with its keys in a fixed order, leaving the list framing to
// AppendList.
std::string ToJson(const std::vector<ReplayFeatureCandidate>& candidates)
{
    std::string out;
    AppendList(out, candidates, [&](const ReplayFeatureCandidate& c) {
        out += '{';
        AppendKey(out, "kind", true);
        AppendJsonString(out, c.kind);
        AppendKey(out, "confidence");
        AppendSixDigitNumber(out, c.confidence);
        AppendKey(out, "faceIds");
        AppendIdList(out, c.faceIds);
        AppendKey(out, "surfaceIds");
        AppendIdList(out, c.surfaceIds);
        AppendKey(out, "shellIds");
        AppendIdList(out, c.shellIds);
        AppendKey(out, "solidIds");
        AppendIdList(out, c.solidIds);
        AppendKey(out, "supportFaceIds");
        AppendIdList(out, c.supportFaceIds);
        AppendKey(out, "capFaceIds");
        AppendIdList(out, c.capFaceIds);
        AppendKey(out, "trimmedFaceIds");
        AppendIdList(out, c.trimmedFaceIds);
        out += '}';
    });
    return out;
}

} // namespace Ovra
