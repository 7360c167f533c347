// Feature recognition: face, region, shell and solid candidates, their rules and JSON.

#include "StepReplayTestSupport.h"

namespace test_feature_recognition_cpp {

using namespace Ovra;
using namespace step_replay_test;

namespace {

using K = ReplaySurfaceKind;

// A kind and confidence pair used to check candidates while ignoring their id lists.
struct Expected
{
    std::string kind;
    double confidence;
};

// Reduces candidates to their kind and confidence, in candidate order.
std::vector<Expected> Pairs(const std::vector<ReplayFeatureCandidate>& candidates)
{
    std::vector<Expected> pairs;
    for (const auto& c : candidates)
        pairs.push_back({c.kind, c.confidence});
    return pairs;
}

// Sizes are checked first, dumping the actual JSON on mismatch, and the ASSERT only leaves this
// helper. Confidences are compared within 1e-12 because values such as 0.95 are computed doubles.
void ExpectPairs(const std::vector<ReplayFeatureCandidate>& actual, const std::vector<Expected>& expected)
{
    ASSERT_EQ(actual.size(), expected.size()) << ToJson(actual);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].kind, expected[i].kind) << i;
        EXPECT_NEAR(actual[i].confidence, expected[i].confidence, 1e-12) << actual[i].kind;
    }
}

// Keeps the candidates that name at least one solid. Face, region and shell candidates all have an
// empty solidIds in the JSON below.
std::vector<ReplayFeatureCandidate> SolidCandidates(const ReplayIRSummary& summary)
{
    std::vector<ReplayFeatureCandidate> solids;
    for (const auto& c : CandidatesOf(summary))
        if (!c.solidIds.empty())
            solids.push_back(c);
    return solids;
}

// Builds a FaceSpec from its fields in order: kind, bounds (one by default), coedges, p-curve
// count and edge ids. Two faces are neighbours when their edge lists share an id.
FaceSpec F(K kind, int bounds = 1, int coedges = 0, int pcurves = 0, Ids edges = {})
{
    return FaceSpec{kind, bounds, coedges, pcurves, std::move(edges)};
}

// A hand-written box: faces 1..6 with one bound and four edges each, every face sharing an
// edge with each of its four neighbours (1/2, 3/4 and 5/6 are opposite).
ReplayIRSummary HandBox()
{
    // The twelve edges each appear in exactly two faces. Edge 1, for example, is in faces 1 and 3,
    // and edge 12 in faces 4 and 6, so every face touches four others.
    ReplayIRSummary summary;
    const std::vector<Ids> edges = {{1, 2, 3, 4},  {5, 6, 7, 8},    {1, 5, 9, 10},
                                    {3, 7, 11, 12}, {4, 8, 9, 11}, {2, 6, 10, 12}};
    Ids faces;
    for (const Ids& e : edges)
        faces.push_back(AddFace(summary, F(K::Plane, 1, 4, 0, e)));
    // One shell holds all six faces, and one solid holds that shell.
    AddSolid(summary, {AddShell(summary, faces)});
    return summary;
}

} // namespace

// Candidates come pass by pass: one per face in face order, then regions, shells and solids. The
// region carries surface ids but no shell, while the shell candidate carries no surface ids. The
// six-face planar region scores 0.95, against 0.9 for two planes.
TEST(ReplayFeatureRecognition, BoxCandidatesJson)
{
    const std::string rest = "\"shellIds\":[],\"solidIds\":[],\"supportFaceIds\":[],\"capFaceIds\":[],"
                             "\"trimmedFaceIds\":[]}";
    std::string expected = "[";
    for (int f = 1; f <= 6; ++f) {
        const std::string id = std::to_string(f);
        expected += "{\"kind\":\"analytic_plane_face\",\"confidence\":1,\"faceIds\":[" + id + "],\"surfaceIds\":[" +
                    id + "]," + rest + ",";
    }
    expected += "{\"kind\":\"planar_region_candidate\",\"confidence\":0.95,\"faceIds\":[1,2,3,4,5,6],"
                "\"surfaceIds\":[1,2,3,4,5,6]," +
                rest +
                ",{\"kind\":\"analytic_shell_candidate\",\"confidence\":0.75,\"faceIds\":[1,2,3,4,5,6],"
                "\"surfaceIds\":[],\"shellIds\":[1],\"solidIds\":[],\"supportFaceIds\":[],\"capFaceIds\":[],"
                "\"trimmedFaceIds\":[]},{\"kind\":\"primitive_box_solid_candidate\",\"confidence\":0.99,"
                "\"faceIds\":[1,2,3,4,5,6],\"surfaceIds\":[1,2,3,4,5,6],\"shellIds\":[1],\"solidIds\":[1],"
                "\"supportFaceIds\":[],\"capFaceIds\":[1,2,3,4,5,6],\"trimmedFaceIds\":[1,2,3,4,5,6]}]";
    // Nine candidates: six faces, one region, one shell and one solid.
    const auto candidates = CandidatesOf(SummaryOf(Box()));
    EXPECT_EQ(candidates.size(), 9u);
    EXPECT_EQ(ToJson(candidates), expected);
}

// The solid candidate lists the side as support, the two planes as caps, and all three faces as
// trimmed.
TEST(ReplayFeatureRecognition, CylinderCandidatesJson)
{
    // The side's seam makes it its own neighbour; no two faces of one kind meet.
    EXPECT_EQ(ToJson(CandidatesOf(SummaryOf(Cylinder()))),
              "[{\"kind\":\"analytic_cylinder_face\",\"confidence\":1,\"faceIds\":[1],\"surfaceIds\":[1],"
              "\"shellIds\":[],\"solidIds\":[],\"supportFaceIds\":[],\"capFaceIds\":[],\"trimmedFaceIds\":[]},"
              "{\"kind\":\"analytic_plane_face\",\"confidence\":1,\"faceIds\":[2],\"surfaceIds\":[2],"
              "\"shellIds\":[],\"solidIds\":[],\"supportFaceIds\":[],\"capFaceIds\":[],\"trimmedFaceIds\":[]},"
              "{\"kind\":\"analytic_plane_face\",\"confidence\":1,\"faceIds\":[3],\"surfaceIds\":[3],"
              "\"shellIds\":[],\"solidIds\":[],\"supportFaceIds\":[],\"capFaceIds\":[],\"trimmedFaceIds\":[]},"
              "{\"kind\":\"analytic_shell_candidate\",\"confidence\":0.75,\"faceIds\":[1,2,3],\"surfaceIds\":[],"
              "\"shellIds\":[1],\"solidIds\":[],\"supportFaceIds\":[],\"capFaceIds\":[],\"trimmedFaceIds\":[]},"
              "{\"kind\":\"primitive_cylinder_solid_candidate\",\"confidence\":0.99,\"faceIds\":[1,2,3],"
              "\"surfaceIds\":[1,2,3],\"shellIds\":[1],\"solidIds\":[1],\"supportFaceIds\":[1],"
              "\"capFaceIds\":[2,3],\"trimmedFaceIds\":[1,2,3]}]");
}

TEST(ReplayFeatureRecognition, EmptySummaryGivesEmptyList)
{
    // An empty summary gives no candidates, and JSON writes an empty list as "[]".
    EXPECT_TRUE(CandidatesOf(ReplayIRSummary()).empty());
    EXPECT_EQ(ToJson(std::vector<ReplayFeatureCandidate>()), "[]");
}

// Twelve faces of kinds 0 to 11 give ten face candidates, because kinds 0 and 11 yield none.
// Analytic faces score 1, Bezier and freeform 0.6, revolution and extrusion 0.85, and offset 0.75.
// No face has edges, so no region forms.
TEST(ReplayFeatureRecognition, FaceCandidatesBySurfaceKind)
{
    ReplayIRSummary summary;
    for (int k = 0; k <= 11; ++k)
        AddFace(summary, F(static_cast<K>(k)));
    ExpectPairs(CandidatesOf(summary), {{"analytic_plane_face", 1.0},
                                        {"analytic_cylinder_face", 1.0},
                                        {"analytic_cone_face", 1.0},
                                        {"analytic_sphere_face", 1.0},
                                        {"analytic_torus_face", 1.0},
                                        {"bezier_face_candidate", 0.6},
                                        {"freeform_face_candidate", 0.6},
                                        {"revolve_region_candidate", 0.85},
                                        {"extrusion_region_candidate", 0.85},
                                        {"offset_region_candidate", 0.75}});
    // Face ids start at 1 and kind 0 is skipped, so the first candidate is face 2, the plane, with
    // matching surface id 2.
    EXPECT_EQ(CandidatesOf(summary)[0].faceIds, (Ids{2}));
    EXPECT_EQ(CandidatesOf(summary)[0].surfaceIds, (Ids{2}));
}

TEST(ReplayFeatureRecognition, HandWrittenBoxAndCylinder)
{
    // The hand-built box yields the same kinds and confidences as the Box fixture.
    ExpectPairs(CandidatesOf(HandBox()), {{"analytic_plane_face", 1.0},
                                          {"analytic_plane_face", 1.0},
                                          {"analytic_plane_face", 1.0},
                                          {"analytic_plane_face", 1.0},
                                          {"analytic_plane_face", 1.0},
                                          {"analytic_plane_face", 1.0},
                                          {"planar_region_candidate", 0.95},
                                          {"analytic_shell_candidate", 0.75},
                                          {"primitive_box_solid_candidate", 0.99}});
    // Here the solid candidate lists no trimmed faces, whereas the Box fixture's lists all six.
    EXPECT_TRUE(CandidatesOf(HandBox()).back().trimmedFaceIds.empty());

    ReplayIRSummary cylinder;
    // Edge 2 appears twice in the side, so the side neighbours itself. The top shares edge 1 and
    // the bottom edge 3, but their kind differs from the side's, so no region forms.
    const std::uint64_t side = AddFace(cylinder, F(K::Cylinder, 1, 4, 0, {1, 2, 3, 2}));
    const std::uint64_t top = AddFace(cylinder, F(K::Plane, 1, 1, 0, {1}));
    const std::uint64_t bottom = AddFace(cylinder, F(K::Plane, 1, 1, 0, {3}));
    AddSolid(cylinder, {AddShell(cylinder, {side, top, bottom})});
    ExpectPairs(CandidatesOf(cylinder), {{"analytic_cylinder_face", 1.0},
                                         {"analytic_plane_face", 1.0},
                                         {"analytic_plane_face", 1.0},
                                         {"analytic_shell_candidate", 0.75},
                                         {"primitive_cylinder_solid_candidate", 0.99}});
}

// A region gathers faces linked through shared edges, possibly in a chain, as long as they share
// one surface kind. Faces of kind None or OtherSurface never join or start one.
TEST(ReplayFeatureRecognition, RegionsFollowSharedEdgesThroughOneKind)
{
    struct Case
    {
        std::vector<FaceSpec> faces;
        std::vector<Expected> regions;
    };
    const Case cases[] = {
        // Two planes sharing an edge; a plane and a cylinder; two faces of revolution.
        {{F(K::Plane, 1, 0, 0, {1}), F(K::Plane, 1, 0, 0, {1})}, {{"planar_region_candidate", 0.9}}},
        {{F(K::Plane, 1, 0, 0, {1}), F(K::Cylinder, 1, 0, 0, {1})}, {}},
        {{F(K::SurfaceOfRevolution, 1, 0, 0, {1}), F(K::SurfaceOfRevolution, 1, 0, 0, {1})},
         {{"revolve_region_candidate", 0.82}}},
        // A chain of four cylinders: one region with the bonus.
        {{F(K::Cylinder, 1, 0, 0, {1}), F(K::Cylinder, 1, 0, 0, {1, 2}), F(K::Cylinder, 1, 0, 0, {2, 3}),
          F(K::Cylinder, 1, 0, 0, {3})},
         {{"cylindrical_region_candidate", 0.95}}},
        // Kinds 0 and 11 take part in no region and are no seeds.
        {{F(K::None, 1, 0, 0, {1}), F(K::None, 1, 0, 0, {1}), F(K::OtherSurface, 1, 0, 0, {1})}, {}},
        // A B-spline region of three faces whose 12 coedges all have p-curves.
        {{F(K::BSplineSurface, 1, 4, 4, {1}), F(K::BSplineSurface, 1, 4, 4, {1, 2}),
          F(K::BSplineSurface, 1, 4, 4, {2})},
         {{"freeform_region_candidate", 0.65}, {"trimmed_freeform_region_candidate", 0.8}}},
        // Too few p-curves for a trimmed region: 3 of 12.
        {{F(K::BezierSurface, 1, 4, 1, {1}), F(K::BezierSurface, 1, 4, 1, {1, 2}), F(K::BezierSurface, 1, 4, 1, {2})},
         {{"bezier_region_candidate", 0.65}}},
        {{F(K::OffsetSurface, 1, 0, 0, {1}), F(K::OffsetSurface, 1, 0, 0, {1})}, {{"offset_region_candidate", 0.75}}},
    };
    // Each case builds a fresh summary, so face ids restart at 1.
    for (const Case& c : cases) {
        ReplayIRSummary summary;
        for (const FaceSpec& face : c.faces)
            AddFace(summary, face);
        auto candidates = CandidatesOf(summary);
        // Drop the face pass's one candidate per face that has one.
        std::vector<ReplayFeatureCandidate> regions;
        // Every face candidate names a single face, so keeping candidates with more than one face
        // leaves only the regions.
        for (const auto& candidate : candidates)
            if (candidate.faceIds.size() > 1)
                regions.push_back(candidate);
        ExpectPairs(regions, c.regions);
    }
}

TEST(ReplayFeatureRecognition, RegionDetails)
{
    // Two faces of revolution: one face candidate each, then the region.
    ReplayIRSummary revolve;
    AddFace(revolve, F(K::SurfaceOfRevolution, 1, 0, 0, {7}));
    AddFace(revolve, F(K::SurfaceOfRevolution, 1, 0, 0, {7}));
    // The face candidates and the region share one kind name, so they are told apart by face count
    // and confidence (0.85 against 0.82).
    ExpectPairs(CandidatesOf(revolve), {{"revolve_region_candidate", 0.85},
                                        {"revolve_region_candidate", 0.85},
                                        {"revolve_region_candidate", 0.82}});

    // The trimmed region lists its faces as trimmed; region lists are sorted.
    ReplayIRSummary freeform;
    // Face 2 carries edges 1 and 2, linking faces 1 and 3 through it. The region is then candidate
    // 3, sorted {1, 2, 3}, and its trimmed variant is candidate 4.
    AddFace(freeform, F(K::BSplineSurface, 1, 4, 4, {2}));
    AddFace(freeform, F(K::BSplineSurface, 1, 4, 4, {1, 2}));
    AddFace(freeform, F(K::BSplineSurface, 1, 4, 4, {1}));
    const auto candidates = CandidatesOf(freeform);
    ASSERT_EQ(candidates.size(), 5u);
    EXPECT_EQ(candidates[3].faceIds, (Ids{1, 2, 3}));
    EXPECT_EQ(candidates[3].surfaceIds, (Ids{1, 2, 3}));
    EXPECT_TRUE(candidates[3].trimmedFaceIds.empty());
    EXPECT_EQ(candidates[4].trimmedFaceIds, (Ids{1, 2, 3}));

    // Regions cross shell and solid boundaries.
    ReplayIRSummary twoSolids;
    const std::uint64_t a = AddFace(twoSolids, F(K::Plane, 1, 0, 0, {5}));
    const std::uint64_t b = AddFace(twoSolids, F(K::Plane, 1, 0, 0, {5}));
    AddSolid(twoSolids, {AddShell(twoSolids, {a})});
    AddSolid(twoSolids, {AddShell(twoSolids, {b})});
    const auto shared = CandidatesOf(twoSolids);
    ASSERT_GE(shared.size(), 3u);
    EXPECT_EQ(shared[2].kind, "planar_region_candidate");
    EXPECT_EQ(shared[2].faceIds, (Ids{1, 2}));
}

// A shell's kind follows its surface mix: analytic only gives 0.75, freeform only gives 0.75, and
// a mix is hybrid at 0.7. A trimmed freeform shell (0.79) also needs at least six p-curves: six
// qualifies, five does not.
TEST(ReplayFeatureRecognition, ShellCandidates)
{
    struct Case
    {
        std::vector<FaceSpec> faces;
        std::vector<Expected> shells;
        Ids trimmed;
    };
    const Case cases[] = {
        {{F(K::Plane), F(K::Cylinder)}, {{"analytic_shell_candidate", 0.75}}, {}},
        {{F(K::BSplineSurface), F(K::BezierSurface)}, {{"freeform_shell_candidate", 0.75}}, {}},
        {{F(K::BSplineSurface), F(K::Plane)}, {{"hybrid_shell_candidate", 0.7}}, {}},
        // Two freeform faces with 6 p-curves between them; the plane's bounds make it trimmed.
        {{F(K::BSplineSurface, 1, 3, 3), F(K::BSplineSurface, 1, 3, 3), F(K::Plane, 2, 2, 0)},
         {{"hybrid_shell_candidate", 0.7}, {"trimmed_freeform_shell_candidate", 0.79}},
         {1, 2, 3}},
        // Five p-curves are too few.
        {{F(K::BSplineSurface, 1, 3, 3), F(K::BSplineSurface, 1, 3, 2)}, {{"freeform_shell_candidate", 0.75}}, {}},
        // Faces without surfaces count as neither kind.
        {{F(K::None), F(K::OtherSurface)}, {{"analytic_shell_candidate", 0.75}}, {}},
    };
    for (const Case& c : cases) {
        ReplayIRSummary summary;
        Ids faces;
        for (const FaceSpec& face : c.faces)
            faces.push_back(AddFace(summary, face));
        // With no edges, no region forms, so the only multi-face candidates here are shells.
        AddShell(summary, faces);
        std::vector<ReplayFeatureCandidate> shells;
        for (const auto& candidate : CandidatesOf(summary))
            if (!candidate.shellIds.empty())
                shells.push_back(candidate);
        ExpectPairs(shells, c.shells);
        // Every shell candidate lists the shell's faces as given to AddShell.
        for (const auto& shell : shells)
            EXPECT_EQ(shell.faceIds, faces);
        if (shells.size() == 2)
            EXPECT_EQ(shells[1].trimmedFaceIds, c.trimmed);
    }

    // Faces without surfaces: a surface list the face ids do not reach.
    ReplayIRSummary orphan;
    // Face 1's surface id is pointed at a surface that does not exist, and the shell names face 9,
    // which was never added. The candidate still forms and copies [1, 9] as given.
    AddFace(orphan, F(K::Plane));
    orphan.faces[0].surfaceId = 42;
    AddShell(orphan, {1, 9});
    ExpectPairs(CandidatesOf(orphan), {{"analytic_shell_candidate", 0.75}});
    EXPECT_EQ(CandidatesOf(orphan)[0].faceIds, (Ids{1, 9}));

    // A shell without faces gets nothing.
    ReplayIRSummary emptyShell;
    AddShell(emptyShell, {});
    EXPECT_TRUE(CandidatesOf(emptyShell).empty());
}

// Case names refer to solid rules R1 to R14. When several rules fire, their candidates appear in
// rule order, as with R6 followed by R12.
TEST(ReplayFeatureRecognition, SolidRules)
{
    struct Case
    {
        const char* name;
        std::vector<FaceSpec> faces;
        int shells;
        std::vector<Expected> solids;
    };
    // A two-bound plane excludes the box and cylinder primitives (R1 and R2) and turns an
    // extrusion with one cap into a cut sweep (R11).
    const FaceSpec P = F(K::Plane);
    const FaceSpec P2 = F(K::Plane, 2);
    const FaceSpec C = F(K::Cylinder);
    const FaceSpec B = F(K::BSplineSurface);
    const FaceSpec R = F(K::SurfaceOfRevolution);
    const FaceSpec E = F(K::SurfaceOfExtrusion);
    const Case cases[] = {
        {"R1 box", {P, P, P, P, P, P}, 1, {{"primitive_box_solid_candidate", 0.99}}},
        {"R1 needs one shell", {P, P, P, P, P, P}, 2, {{"boolean_like_solid_candidate", 0.84}}},
        {"R1 needs single bounds", {P, P, P, P, P, P2}, 1, {}},
        {"R2 cylinder", {C, P, P}, 1, {{"primitive_cylinder_solid_candidate", 0.99}}},
        {"R2 needs single bounds", {C, P, P2}, 1, {}},
        {"R3 cone", {F(K::Cone), P}, 1, {{"primitive_cone_solid_candidate", 0.99}}},
        {"R4 sphere", {F(K::Sphere)}, 1, {{"primitive_sphere_solid_candidate", 0.99}}},
        {"R5 torus", {F(K::Torus)}, 1, {{"primitive_torus_solid_candidate", 0.99}}},
        {"R6 prismatic", {E, P, P}, 1, {{"sweep_like_solid_candidate", 0.86}, {"prismatic_sweep_solid_candidate", 0.9}}},
        {"R6 one cap", {E, P}, 1, {{"sweep_like_solid_candidate", 0.78}}},
        {"R6 with freeform, R12 by variety",
         {E, P, P, B},
         1,
         {{"sweep_like_solid_candidate", 0.86}, {"boolean_like_solid_candidate", 0.74}}},
        {"R7 revolved", {R, R}, 1, {{"revolve_like_solid_candidate", 0.84}, {"revolved_body_solid_candidate", 0.87}}},
        {"R7 with a cap", {R, R, P}, 1, {{"revolve_like_solid_candidate", 0.78}, {"revolved_body_solid_candidate", 0.87}}},
        {"R7 with freeform", {R, R, F(K::BezierSurface)}, 1, {{"revolve_like_solid_candidate", 0.84}}},
        {"R8 loft", {B, B, P, P}, 1, {{"loft_like_solid_candidate", 0.76}, {"multi_section_loft_solid_candidate", 0.82}}},
        {"R9 blend", {B, B, B, C}, 1, {{"freeform_blend_solid_candidate", 0.72}}},
        {"R9 not after R8",
         {B, B, B, P, P},
         1,
         {{"loft_like_solid_candidate", 0.76}, {"multi_section_loft_solid_candidate", 0.82}}},
        {"R10 trimmed freeform",
         {F(K::BSplineSurface, 1, 4, 4), F(K::BSplineSurface, 1, 4, 4)},
         1,
         {{"trimmed_freeform_solid_candidate", 0.81}}},
        {"R10 too few p-curves", {F(K::BSplineSurface, 1, 4, 4), F(K::BSplineSurface, 1, 4, 3)}, 1, {}},
        {"R11 cut sweep", {E, P2}, 1, {{"sweep_like_solid_candidate", 0.78}, {"cut_sweep_solid_candidate", 0.8}}},
        {"R11 trimmed loft",
         {F(K::BSplineSurface, 2), B, P, P},
         1,
         {{"loft_like_solid_candidate", 0.76},
          {"multi_section_loft_solid_candidate", 0.82},
          {"trimmed_loft_solid_candidate", 0.79}}},
        {"R12 variety", {P, C, B}, 1, {{"boolean_like_solid_candidate", 0.74}}},
        {"R13 fuse", {P, P, P, P, P, C, C}, 1, {{"boolean_fuse_solid_candidate", 0.72}}},
        {"R14 cut", {P2, P2, C}, 1, {{"boolean_cut_solid_candidate", 0.77}}},
        {"R14 cut of two shells",
         {P2, P2, C, P},
         2,
         {{"boolean_like_solid_candidate", 0.84}, {"boolean_cut_solid_candidate", 0.86}}},
    };
    // SCOPED_TRACE adds the case name to every failure raised inside this iteration.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectPairs(SolidCandidates(SolidSummary(c.faces, c.shells)), c.solids);
    }
}

TEST(ReplayFeatureRecognition, SolidCandidatesShareTheirIdLists)
{
    // Extrusion side, a B-spline face with p-curves, a two-bound cap and a plain cap.
    ReplayIRSummary summary;
    const std::uint64_t side = AddFace(summary, F(K::SurfaceOfExtrusion));
    const std::uint64_t free = AddFace(summary, F(K::BSplineSurface, 1, 2, 2));
    const std::uint64_t holed = AddFace(summary, F(K::Plane, 2));
    const std::uint64_t cap = AddFace(summary, F(K::Plane));
    // The shells list faces out of order and one face twice.
    const std::uint64_t first = AddShell(summary, {cap, side, cap});
    const std::uint64_t second = AddShell(summary, {holed, free});
    AddSolid(summary, {second, first});
    const auto solids = SolidCandidates(summary);
    ASSERT_GE(solids.size(), 2u);
    for (const auto& c : solids) {
        EXPECT_EQ(c.faceIds, (Ids{1, 2, 3, 4}));
        EXPECT_EQ(c.surfaceIds, (Ids{1, 2, 3, 4}));
        // Shell ids keep the solid's order, second before first.
        EXPECT_EQ(c.shellIds, (Ids{second, first}));
        EXPECT_EQ(c.solidIds, (Ids{1}));
        // Support holds the extrusion and B-spline faces, caps hold the planes, and trimmed holds
        // the face with p-curves and the two-bound plane.
        EXPECT_EQ(c.supportFaceIds, (Ids{side, free}));
        EXPECT_EQ(c.capFaceIds, (Ids{holed, cap}));
        EXPECT_EQ(c.trimmedFaceIds, (Ids{free, holed}));
    }
    // The sweep rule fires first, and the boolean-like rule closes the list at 0.84.
    EXPECT_EQ(solids[0].kind, "sweep_like_solid_candidate");
    EXPECT_EQ(solids.back().kind, "boolean_like_solid_candidate");
    EXPECT_NEAR(solids.back().confidence, 0.84, 1e-12);

    // A solid whose shells give no face id gets nothing.
    ReplayIRSummary hollow;
    // The solid names an empty shell and shell 77, which does not exist. No face id is reached, so
    // nothing is produced at all.
    AddSolid(hollow, {AddShell(hollow, {}), 77});
    EXPECT_TRUE(CandidatesOf(hollow).empty());
}

TEST(ReplayFeatureRecognition, CandidateKindsAreEscapedInJson)
{
    ReplayFeatureCandidate candidate;
    candidate.kind = "odd\"kind\\\t\x01";
    // 0.9 + 0.05 is not the double nearest 0.95, yet the JSON writes it as 0.95.
    candidate.confidence = 0.9 + 0.05;
    candidate.faceIds = {3, 1};
    EXPECT_EQ(ToJson(std::vector<ReplayFeatureCandidate>{candidate}),
              "[{\"kind\":\"odd\\\"kind\\\\\\t\\u0001\",\"confidence\":0.95,\"faceIds\":[3,1],\"surfaceIds\":[],"
              "\"shellIds\":[],\"solidIds\":[],\"supportFaceIds\":[],\"capFaceIds\":[],\"trimmedFaceIds\":[]}]");
}

} // namespace test_feature_recognition_cpp
