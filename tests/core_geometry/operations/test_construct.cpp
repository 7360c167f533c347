// Sewing into the document, prism sweeps from three kinds of outline, offset by joins and a
// face from a group of edges.

#include "OperationsTestSupport.h"

#include "OvraGeometryOp.h"
#include "SarnNameIndexMgr.h"
#include "ShapeLabelMgr.h"

#include <BRep_Builder.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS_Shell.hxx>

namespace test_construct_cpp {

using namespace ops_test;

namespace {

// Wraps one face in a new shell with BRep_Builder, so PerformSew gets open shells whose four edges
// are all still free and can be joined.
TopoDS_Shell ShellOf(const TopoDS_Face& face)
{
    TopoDS_Shell shell;
    BRep_Builder builder;
    builder.MakeShell(shell);
    builder.Add(shell, face);
    return shell;
}

// Four segments chain round the 10 by 10 square in z = 0, each starting where the previous one
// ends, so together they close; swept 5 along z they give 10 * 10 * 5 = 500.
std::vector<TopoDS_Edge> SquareEdges()
{
    return {Segment(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0)), Segment(gp_Pnt(10, 0, 0), gp_Pnt(10, 10, 0)),
            Segment(gp_Pnt(10, 10, 0), gp_Pnt(0, 10, 0)), Segment(gp_Pnt(0, 10, 0), gp_Pnt(0, 0, 0))};
}

// The result every sweep form must give: one solid of volume 500 that fills the box from (0,0,0)
// to (10,10,5).
void ExpectSlab(const TopoDS_Shape& prism)
{
    ASSERT_FALSE(prism.IsNull());
    EXPECT_EQ(prism.ShapeType(), TopAbs_SOLID);
    EXPECT_NEAR(VolumeOf(prism), 500.0, 1e-9);
    ExpectBoxNear(BoxOf(prism), {0, 0, 0, 10, 10, 5});
}

} // namespace

using Sewing = DocumentFixture;

TEST_F(Sewing, TwoOpenShellsSharingAnEdgeBecomeOneShellLabel)
{
    const TopoDS_Shape left = ShellOf(PolygonFace({gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0), gp_Pnt(1, 1, 0), gp_Pnt(0, 1, 0)}));
    // The two quads touch along x = 1 from y = 0 to y = 1, but each has its own edge there, so
    // sewing has to merge them.
    const TopoDS_Shape right =
        ShellOf(PolygonFace({gp_Pnt(1, 0, 0), gp_Pnt(2, 0, 0), gp_Pnt(2, 1, 0.5e-6), gp_Pnt(1, 1, 0)}));
    const TDF_Label a = ShapeLabelMgr::GetInstance()->AddNewShapeToDocAndGetLabel(m_doc, left);
    const TDF_Label b = ShapeLabelMgr::GetInstance()->AddNewShapeToDocAndGetLabel(m_doc, right);
    // Read before the sew, because the test expects the result to be named with the next global
    // index.
    const int number = SarnNameIndexMgr::GetGlobeIndex() + 1;
    // Taken before the sew so the test can check that the sew adds exactly one undoable command.
    const int undos = m_doc->GetAvailableUndos();

    const TDF_Label result = OvraGeometryOp::PerformSew(left, right);
    ASSERT_FALSE(result.IsNull());
    const TopoDS_Shape sewn = ShapeOf(result);
    EXPECT_EQ(sewn.ShapeType(), TopAbs_SHELL);
    EXPECT_EQ(CountOf(sewn, TopAbs_FACE), 2);
    // Two quads bring 4 + 4 = 8 edges; merging the shared edge at x = 1 leaves 7.
    EXPECT_EQ(CountOf(sewn, TopAbs_EDGE), 7);
    EXPECT_EQ(NameOf(result), "compound" + std::to_string(number));
    EXPECT_EQ(TypeCodeOf(result), 17);
    // The inputs stay, and nothing registers the sewing.
    EXPECT_EQ(ShapeLabelMgr::GetInstance()->GetAllShapeLabes().size(), 3u);
    EXPECT_TRUE(ShapeOf(a).IsSame(left));
    EXPECT_TRUE(ShapeOf(b).IsSame(right));
    EXPECT_FALSE(ParametricFeatureManager::GetInstance().IsRegistered(KeyOf(result)));
    EXPECT_EQ(m_doc->GetAvailableUndos(), undos + 1);
    EXPECT_FALSE(m_doc->HasOpenCommand());

    // With the document handle cleared, a second sew of the same shells gives a null label instead
    // of a result.
    ShapeDocMgr::GetInstance()->SetDoc(Handle(TDocStd_Document)());
    EXPECT_TRUE(OvraGeometryOp::PerformSew(left, right).IsNull());
}

TEST(PrismSweep, EveryOutlineFormGivesTheSameSlab)
{
    const gp_Dir up(0, 0, 1);
    // The point form closes the outline by repeating the first point, so four sides take five
    // points.
    ExpectSlab(OvraGeometryOp::CreateShapeBySweep(
        {gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0), gp_Pnt(10, 10, 0), gp_Pnt(0, 10, 0), gp_Pnt(0, 0, 0)}, up, 5.0));

    const std::vector<TopoDS_Edge> edges = SquareEdges();
    // The pointer form only borrows the edges: each pointer points into `edges`, which must still
    // exist during the call.
    std::vector<const TopoDS_Edge*> pointers;
    for (const TopoDS_Edge& edge : edges)
        pointers.push_back(&edge);
    ExpectSlab(OvraGeometryOp::CreateShapeBySweep(pointers, up, 5.0));

    // MakeWire joins the same four edges in order; each edge added has to touch the ones already
    // in the wire.
    BRepBuilderAPI_MakeWire wire;
    for (const TopoDS_Edge& edge : edges)
        wire.Add(edge);
    ExpectSlab(OvraGeometryOp::CreateShapeBySweep(wire.Wire(), up, 5.0));
    // Downwards by a negative length lands below the outline.
    ExpectBoxNear(BoxOf(OvraGeometryOp::CreateShapeBySweep(wire.Wire(), up, -2.0)), {0, 0, -2, 10, 10, 0});
}

// Empty, null or too-short outlines come back as a null shape, but edges that do not chain reach
// the kernel, and its Standard_Failure passes up to the caller.
TEST(PrismSweep, BadOutlinesGiveNullOrTheKernelError)
{
    const gp_Dir up(0, 0, 1);
    const TopoDS_Edge edge = Segment(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0));
    const TopoDS_Edge none;
    // One point, or none, cannot enclose anything.
    EXPECT_TRUE(OvraGeometryOp::CreateShapeBySweep(std::vector<gp_Pnt>{gp_Pnt(0, 0, 0)}, up, 5).IsNull());
    EXPECT_TRUE(OvraGeometryOp::CreateShapeBySweep(std::vector<gp_Pnt>{}, up, 5).IsNull());
    EXPECT_TRUE(OvraGeometryOp::CreateShapeBySweep(std::vector<const TopoDS_Edge*>{}, up, 5).IsNull());
    // A null pointer anywhere in the list, or a pointer to a null edge, is enough to give a null
    // result.
    EXPECT_TRUE(OvraGeometryOp::CreateShapeBySweep(std::vector<const TopoDS_Edge*>{&edge, nullptr}, up, 5).IsNull());
    EXPECT_TRUE(OvraGeometryOp::CreateShapeBySweep(std::vector<const TopoDS_Edge*>{&edge, &none}, up, 5).IsNull());
    EXPECT_TRUE(OvraGeometryOp::CreateShapeBySweep(TopoDS_Wire(), up, 5).IsNull());
    // Edges that do not chain.
    const TopoDS_Edge apart = Segment(gp_Pnt(5, 5, 0), gp_Pnt(6, 5, 0));
    EXPECT_THROW(OvraGeometryOp::CreateShapeBySweep(std::vector<const TopoDS_Edge*>{&edge, &apart}, up, 5),
                 Standard_Failure);
}

TEST(Offset, DefaultRecordAndARoundedCube)
{
    const sOffsetParameter defaults;
    EXPECT_EQ(defaults.distance, 0.0);
    EXPECT_EQ(defaults.offsetMode, 0);
    EXPECT_EQ(defaults.joinType, 0);
    EXPECT_EQ(defaults.tolerance, 1e-6);
    EXPECT_TRUE(defaults.isIntersection);
    EXPECT_TRUE(defaults.isSelfInter);
    EXPECT_FALSE(defaults.isFill);

    sOffsetParameter parameters;
    parameters.distance = 1.0;
    // The unit cube is offset outward by 1 with the default join type 0, so each side moves out to
    // -1 or 2; the volume expected below comes to about 1 + 6 + 9.425 + 4.189 = 21.614.
    const TopoDS_Shape rounded = OvraGeometryOp::OffsetObject(MakeBox(gp::Origin(), 1, 1, 1), parameters);
    ASSERT_FALSE(rounded.IsNull());
    ExpectBoxNear(BoxOf(rounded), {-1, -1, -1, 2, 2, 2}, 1e-5);
    // Cube, six slabs, twelve quarter cylinders and eight sphere octants.
    EXPECT_NEAR(VolumeOf(rounded), 1 + 6 + 3 * kPi + 4 * kPi / 3, 1e-3);

    // Moving inward by 0.25 shrinks each side from 1 to 0.5, and the corners stay sharp, so the
    // volume is 0.5^3 = 0.125.
    parameters.distance = -0.25;
    const TopoDS_Shape inner = OvraGeometryOp::OffsetObject(MakeBox(gp::Origin(), 1, 1, 1), parameters);
    ASSERT_FALSE(inner.IsNull());
    EXPECT_NEAR(VolumeOf(inner), 0.125, 1e-6);
}

// The call appends to `faces` rather than replacing it, so the triangle already there stays at
// index 0 and the square built from the edges lands at index 1.
TEST(FacesFromEdges, OneFaceOnTheWireOfAllEdges)
{
    const std::vector<TopoDS_Edge> edges = SquareEdges();
    std::vector<TopoDS_Face> faces = {PolygonFace({gp_Pnt(0, 0, 1), gp_Pnt(1, 0, 1), gp_Pnt(0, 1, 1)})};
    OvraGeometryOp::CreateFacesByEdgesWrapGroup(edges, faces);
    ASSERT_EQ(faces.size(), 2u);
    // The new face is the whole 10 by 10 square (area 100), bounded by the four input edges.
    EXPECT_NEAR(AreaOf(faces[1]), 100.0, 1e-9);
    EXPECT_EQ(CountOf(faces[1], TopAbs_EDGE), 4);
    ASSERT_EQ(edges.size(), 4u);

    // An empty edge group adds no face, and the existing faces are left as they are.
    OvraGeometryOp::CreateFacesByEdgesWrapGroup({}, faces);
    EXPECT_EQ(faces.size(), 2u);
}

} // namespace test_construct_cpp
