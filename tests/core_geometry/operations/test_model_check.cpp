// The model check: the seventeen issues, their order, the per-shape cap and the counts.

#include "OperationsTestSupport.h"

#include "ModelCheckAnalyzer.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeHalfSpace.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <gp_Ax2.hxx>
#include <gp_Pln.hxx>

namespace test_model_check_cpp {

using namespace ops_test;

namespace {

// Issue codes in report order, so whole sequences can be compared at once.
std::vector<std::string> Codes(const ModelCheckReport& report)
{
    std::vector<std::string> codes;
    for (const ModelCheckIssue& issue : report.issues)
        codes.push_back(issue.code);
    return codes;
}

// Checks one shape, with the default options unless others are given.
ModelCheckReport Check(const TopoDS_Shape& shape, const ModelCheckOptions& options = ModelCheckOptions())
{
    return ModelCheckAnalyzer::Analyze({shape}, options);
}

// Returns the first issue with the code, pointing into the report's issue list, or nullptr when
// there is none.
const ModelCheckIssue* Find(const ModelCheckReport& report, const std::string& code)
{
    for (const ModelCheckIssue& issue : report.issues) {
        if (issue.code == code)
            return &issue;
    }
    return nullptr;
}

// The first face whose surface is a cylinder, or a null face if there is none.
TopoDS_Face CylinderSide(const TopoDS_Shape& shape)
{
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
        if (BRepAdaptor_Surface(TopoDS::Face(it.Current())).GetType() == GeomAbs_Cylinder)
            return TopoDS::Face(it.Current());
    }
    return TopoDS_Face();
}

} // namespace

TEST(ModelCheck, EmptyListsAndNullShapes)
{
    const ModelCheckReport empty = ModelCheckAnalyzer::Analyze({}, ModelCheckOptions());
    EXPECT_TRUE(empty.completed);
    EXPECT_EQ(empty.shapeCount, 0);
    EXPECT_EQ(empty.issueCount, 0);
    EXPECT_TRUE(empty.issues.empty());

    // A null shape still counts in shapeCount but raises no issue.
    const ModelCheckReport nulls = ModelCheckAnalyzer::Analyze({TopoDS_Shape()}, ModelCheckOptions());
    EXPECT_TRUE(nulls.completed);
    EXPECT_EQ(nulls.shapeCount, 1);
    EXPECT_EQ(nulls.issueCount, 0);

    const ModelCheckOptions defaults;
    EXPECT_EQ(defaults.shortEdgeLength, 1.0);
    EXPECT_EQ(defaults.smallHoleRadius, 1.0);
    EXPECT_EQ(defaults.smallBlendRadius, 1.0);
    EXPECT_EQ(defaults.smallChamferEdgeLength, 1.0);
    EXPECT_EQ(defaults.tinyFaceArea, 2.0);
    EXPECT_EQ(defaults.maxIssuesPerShape, 200);
    // -1 marks an index that is not set; an issue about a whole shape keeps entityIndex -1.
    const ModelCheckIssue issue;
    EXPECT_EQ(issue.shapeIndex, -1);
    EXPECT_EQ(issue.entityIndex, -1);
}

TEST(ModelCheck, AUnitBoxHasSixTinyFacesOnly)
{
    // The null shape takes index 0, so the box's issues carry shapeIndex 1. Each face has area 1,
    // below the limit of 2, which gives six warnings numbered 1..6 in face order. Edges of length
    // 1 are not reported, so a value equal to shortEdgeLength does not count as short.
    const ModelCheckReport report =
        ModelCheckAnalyzer::Analyze({TopoDS_Shape(), MakeBox(gp::Origin(), 1, 1, 1)}, ModelCheckOptions());
    EXPECT_TRUE(report.completed);
    EXPECT_EQ(report.shapeCount, 2);
    ASSERT_EQ(report.issueCount, 6);
    EXPECT_EQ(report.criticalCount, 0);
    EXPECT_EQ(report.warningCount, 6);
    EXPECT_EQ(report.infoCount, 0);
    for (int i = 0; i < 6; ++i) {
        const ModelCheckIssue& issue = report.issues[i];
        EXPECT_EQ(issue.shapeIndex, 1);
        EXPECT_EQ(issue.entityIndex, i + 1);
        EXPECT_EQ(issue.code, "GEO_FACE_TINY");
        EXPECT_EQ(issue.severity, "warning");
        EXPECT_EQ(issue.category, "Tiny Face / Possible Chamfer");
        EXPECT_EQ(issue.entityType, "face");
        EXPECT_EQ(issue.message, "Very small planar/non-planar face detected.");
        EXPECT_EQ(issue.value, 1.0);
        EXPECT_EQ(issue.threshold, 2.0);
    }
}

TEST(ModelCheck, ALoneFaceHasAnOpenBoundary)
{
    // Area 100 is not tiny; the only issue is the four free edges, reported on the shape as a
    // whole with value 4.
    const ModelCheckReport report =
        Check(PolygonFace({gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0), gp_Pnt(10, 10, 0), gp_Pnt(0, 10, 0)}));
    ASSERT_EQ(report.issueCount, 1);
    const ModelCheckIssue& issue = report.issues[0];
    EXPECT_EQ(issue.code, "TOPO_OPEN_BOUNDARY");
    EXPECT_EQ(issue.severity, "critical");
    EXPECT_EQ(issue.category, "Open Shell / Missing Face");
    EXPECT_EQ(issue.entityType, "shape");
    EXPECT_EQ(issue.message, "Free boundary edges found; solid may have missing faces.");
    EXPECT_EQ(issue.entityIndex, -1);
    EXPECT_EQ(issue.value, 4.0);
    EXPECT_EQ(issue.threshold, 0.0);
    EXPECT_EQ(report.criticalCount, 1);
}

TEST(ModelCheck, ShortEdgesAndSmallChamfersInTheirOrder)
{
    // The half cube gives 12 short edges of 0.5 first, then, face by face, a tiny face (area 0.25)
    // followed by a small chamfer (0.5 < 1): 12 + 6 * 2 = 24.
    const ModelCheckReport report = Check(MakeBox(gp::Origin(), 0.5, 0.5, 0.5));
    ASSERT_EQ(report.issueCount, 24);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(report.issues[i].code, "GEO_EDGE_SHORT");
        EXPECT_EQ(report.issues[i].entityIndex, i + 1);
        EXPECT_NEAR(report.issues[i].value, 0.5, 1e-12);
        EXPECT_EQ(report.issues[i].threshold, 1.0);
    }
    for (int face = 0; face < 6; ++face) {
        EXPECT_EQ(report.issues[12 + 2 * face].code, "GEO_FACE_TINY");
        EXPECT_EQ(report.issues[13 + 2 * face].code, "FEAT_SMALL_CHAMFER");
        EXPECT_EQ(report.issues[13 + 2 * face].entityIndex, face + 1);
        EXPECT_NEAR(report.issues[13 + 2 * face].value, 0.5, 1e-12);
    }

    // Negative limits switch the tests off; a cap of 0 or below means 1.
    ModelCheckOptions off;
    off.shortEdgeLength = -1;
    off.tinyFaceArea = -1;
    off.smallChamferEdgeLength = -3;
    EXPECT_EQ(Check(MakeBox(gp::Origin(), 0.5, 0.5, 0.5), off).issueCount, 0);
    ModelCheckOptions capped;
    capped.maxIssuesPerShape = 0;
    // With the cap treated as 1, each shape keeps only its first issue: the half cube's first
    // short edge and the unit box's first tiny face.
    const ModelCheckReport one = ModelCheckAnalyzer::Analyze(
        {MakeBox(gp::Origin(), 0.5, 0.5, 0.5), MakeBox(gp::Origin(), 1, 1, 1)}, capped);
    EXPECT_EQ(Codes(one), (std::vector<std::string>{"GEO_EDGE_SHORT", "GEO_FACE_TINY"}));
    EXPECT_EQ(one.issues[1].shapeIndex, 1);
}

TEST(ModelCheck, SmallHolesLoopsAndBlends)
{
    // A cylinder of radius 0.5: its side has two circular edges.
    const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(gp_Ax2(gp::Origin(), gp::DZ()), 0.5, 10).Shape();
    // Radius 0.5 is below smallHoleRadius 1, and each of the side's two circular edges also counts
    // as a small loop.
    const ModelCheckReport hole = Check(CylinderSide(cylinder));
    const ModelCheckIssue* small = Find(hole, "FEAT_SMALL_HOLE");
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->value, 0.5);
    EXPECT_EQ(small->threshold, 1.0);
    EXPECT_EQ(Find(hole, "FEAT_SMALL_BLEND"), nullptr);
    int loops = 0;
    for (const ModelCheckIssue& issue : hole.issues)
        loops += issue.code == "FEAT_SMALL_LOOP" ? 1 : 0;
    EXPECT_EQ(loops, 2);

    // Cut slanted at the top: one circle left, so the face reads as a blend.
    const TopoDS_Face tilted = BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 5), gp_Dir(0, 1, 1))).Face();
    // The half space holds (0,0,20), so the cut removes everything above the tilted plane through
    // (0,0,5).
    const TopoDS_Shape slanted =
        BRepAlgoAPI_Cut(cylinder, BRepPrimAPI_MakeHalfSpace(tilted, gp_Pnt(0, 0, 20)).Solid()).Shape();
    const ModelCheckReport blend = Check(CylinderSide(slanted));
    EXPECT_NE(Find(blend, "FEAT_SMALL_BLEND"), nullptr);
    EXPECT_EQ(Find(blend, "FEAT_SMALL_HOLE"), nullptr);
}

TEST(ModelCheck, DegeneratedEdgesAreNeverFree)
{
    // A top radius of 0 makes the cone close at an apex, whose edge is degenerated.
    const TopoDS_Shape cone = BRepPrimAPI_MakeCone(2.0, 0.0, 3.0).Shape();
    TopExp_Explorer side(cone, TopAbs_FACE);
    ModelCheckOptions quiet;
    // Limits of 0 leave no area or radius below them, so only topology and edge issues remain.
    quiet.tinyFaceArea = 0;
    quiet.smallBlendRadius = 0;
    quiet.smallHoleRadius = 0;
    // Uses the first face in exploration order; the test expects it to be the side holding the
    // apex edge.
    const ModelCheckReport report = Check(side.Current(), quiet);
    const ModelCheckIssue* degenerated = Find(report, "GEO_EDGE_DEGENERATED");
    ASSERT_NE(degenerated, nullptr);
    EXPECT_EQ(degenerated->entityType, "edge");
    // The base circle is the only free edge; the seam is shared by the face with itself.
    const ModelCheckIssue* open = Find(report, "TOPO_OPEN_BOUNDARY");
    ASSERT_NE(open, nullptr);
    // A count of 1: only the base circle is free, not the degenerated edge or the seam.
    EXPECT_EQ(open->value, 1.0);
}

TEST(ModelCheck, NonManifoldEdgesOpenWiresAndEmptySolids)
{
    // Three triangles on one edge.
    const TopoDS_Edge spine = Segment(gp_Pnt(0, 0, 0), gp_Pnt(0, 0, 10));
    TopoDS_Compound fan;
    BRep_Builder builder;
    builder.MakeCompound(fan);
    // All three triangles are built on the same spine edge, so it ends up shared by three faces.
    for (const gp_Pnt& tip : {gp_Pnt(10, 0, 5), gp_Pnt(-10, 0, 5), gp_Pnt(0, 10, 5)}) {
        BRepBuilderAPI_MakeWire wire(spine, Segment(gp_Pnt(0, 0, 10), tip), Segment(tip, gp_Pnt(0, 0, 0)));
        builder.Add(fan, BRepBuilderAPI_MakeFace(wire.Wire()).Face());
    }
    const ModelCheckReport fanned = Check(fan);
    EXPECT_EQ(Codes(fanned), (std::vector<std::string>{"TOPO_OPEN_BOUNDARY", "TOPO_NON_MANIFOLD_EDGE"}));
    // Each triangle has two edges of its own, so 3 * 2 = 6 are free; the spine is used 3 times,
    // above the limit of 2, and is reported once.
    EXPECT_EQ(fanned.issues[0].value, 6.0);
    EXPECT_EQ(fanned.issues[1].value, 1.0);
    EXPECT_EQ(fanned.issues[1].threshold, 2.0);

    // Two segments from (0,0,0) to (5,5,0) whose ends never meet; the test only requires the
    // reported value to be positive.
    const TopoDS_Wire open = BRepBuilderAPI_MakeWire(Segment(gp_Pnt(0, 0, 0), gp_Pnt(5, 0, 0)),
                                                     Segment(gp_Pnt(5, 0, 0), gp_Pnt(5, 5, 0)))
                                 .Wire();
    const ModelCheckIssue* openWire = Find(Check(open), "TOPO_WIRE_OPEN");
    ASSERT_NE(openWire, nullptr);
    EXPECT_EQ(openWire->entityIndex, 1);
    EXPECT_EQ(openWire->severity, "critical");
    EXPECT_GT(openWire->value, 0.0);

    // A solid around a single flat face holds no volume.
    TopoDS_Shell shell;
    // The same builder makes a one-face shell and puts it in a solid, which encloses no volume and
    // falls below the threshold of 1e-7.
    builder.MakeShell(shell);
    builder.Add(shell, PolygonFace({gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0), gp_Pnt(10, 10, 0), gp_Pnt(0, 10, 0)}));
    TopoDS_Solid solid;
    builder.MakeSolid(solid);
    builder.Add(solid, shell);
    const ModelCheckIssue* empty = Find(Check(solid), "GEO_SOLID_ZERO_VOLUME");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->threshold, 1e-7);
    EXPECT_EQ(empty->category, "Solid Integrity");
}

} // namespace test_model_check_cpp
