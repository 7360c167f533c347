// The free-form surface slots (blend, patch, fill-hole, surface network) and the continuity
// slots of the scripting object, on geometry the cases build themselves.

#include "PythonCommandManager.h"

#include "ScriptingTestSupport.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"
#include "SurfaceConstraintReaders.h"

#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>

#include <gtest/gtest.h>

#include <cmath>

namespace test_surface_methods_cpp {

using namespace scripting_test;

namespace {

// Adds the shape to the shared document and names it inside one document command, so both steps
// are committed together; the same shape is returned so callers can chain.
TopoDS_Shape addNamed(const TopoDS_Shape& shape, const QString& name)
{
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    doc->NewCommand();
    ShapeLabelMgr::GetInstance()->AddNewShapeToDoc(doc, shape);
    ShapeLabelMgr::GetInstance()->SetShapeName(&shape, name.toStdString());
    doc->CommitCommand();
    return shape;
}

// A closed square of side 10 in the plane z = 0.
TopoDS_Shape addSquare(const QString& name)
{
    // The last argument closes the polygon, so the wire has four edges bounding the square from 0
    // to 10 in x and y.
    BRepBuilderAPI_MakePolygon polygon(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0), gp_Pnt(10, 10, 0), gp_Pnt(0, 10, 0),
                                       Standard_True);
    return addNamed(polygon.Wire(), name);
}

// Reads the label manager's display mode for the shape that the scripting object finds under that
// name.
QString displayModeOf(const PythonCommandManager& cad, const QString& name)
{
    return QString::fromStdString(ShapeLabelMgr::GetInstance()->GetShapeDisplayMode(cad.getShapeByName(name)));
}

class SurfaceMethodsTest : public ::testing::Test
{
protected:
    void SetUp() override { StartScripting(); }

    PythonCommandManager cad;
};

} // namespace

// The checks run in the order the cases list: empty name, lookup, duplicate, degenerate edge, then
// the need for support faces; each refusal returns an empty name and writes its line to the debug
// output.
TEST_F(SurfaceMethodsTest, BlendRefusesBadEdgesWithItsLines)
{
    AddNamedEdge("E1", 0, 0, 0, 10, 0, 0);
    // The circle is a closed edge, which the blend refuses as degenerate.
    addNamed(BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(0, 0, 5), gp_Dir(0, 0, 1)), 3.0)).Edge(), "Circle");
    addNamed(BRepPrimAPI_MakeBox(1, 1, 1).Shape(), "Box");
    struct Case
    {
        QString edge1;
        QString edge2;
        int continuity;
        const char* line;
    };
    const Case cases[] = {
        {"", "E1", 0, "blendSurfaceShape: edge shape name is empty"},
        {"E1", "Missing", 0, "blendSurfaceShape: input shape is null"},
        {"E1", "E1", 0, "blendSurfaceShape: duplicate edges are not supported"},
        {"E1", "Circle", 0, "blendSurfaceShape: degenerate edge is not supported"},
        // Any level above 0 needs support faces, and 5 counts as 2.
        {"E1", "Box", 1, "blendSurfaceShape: constrained G1/G2 blend requires supportFace1/supportFace2"},
        {"E1", "Box", 5, "blendSurfaceShape: constrained G1/G2 blend requires supportFace1/supportFace2"},
    };
    const QStringList before = ShapeNames();
    for (const Case& c : cases) {
        // A fresh capture per case keeps one case's line from satisfying the next case's check.
        DebugCapture capture;
        EXPECT_EQ(cad.blendSurfaceShape("B", c.edge1, c.edge2, c.continuity), "") << c.line;
        EXPECT_TRUE(capture.Contains(c.line)) << c.line;
    }
    // A support face name of no shape counts as none.
    DebugCapture capture;
    EXPECT_EQ(cad.blendSurfaceShape("B", "E1", "Box", 2, 1.0, "Nothing", "Nothing"), "");
    EXPECT_TRUE(capture.Contains("requires supportFace1/supportFace2"));
    // None of the refused calls may leave a shape behind.
    EXPECT_EQ(ShapeNames(), before);
}

// E1 and E2 are parallel segments, 10 apart in y and 5 apart in z, which a level 0 blend is
// expected to bridge.
TEST_F(SurfaceMethodsTest, BlendBuildsAFreeBlendAndNamesIt)
{
    AddNamedEdge("E1", 0, 0, 0, 10, 0, 0);
    AddNamedEdge("E2", 0, 10, 5, 10, 10, 5);
    // -1 is level 0; the unknown support faces are ignored at that level.
    EXPECT_EQ(cad.blendSurfaceShape("B", "E1", "E2", -1, 1.0, "Nothing"), "B");
    // A blend is stored as a single face and shown in surface mode.
    EXPECT_EQ(displayModeOf(cad, "B"), "surface");
    EXPECT_EQ(cad.getShapeByName("B").ShapeType(), TopAbs_FACE);

    // Two unnamed blends within the same second still get names of their own.
    const QString first = cad.blendSurfaceShape("", "E1", "E2");
    const QString second = cad.blendSurfaceShape("", "E1", "E2");
    EXPECT_TRUE(first.startsWith("BlendSurface_")) << first.toStdString();
    EXPECT_TRUE(second.startsWith("BlendSurface_")) << second.toStdString();
    EXPECT_NE(first, second);
    EXPECT_TRUE(ShapeNames().contains(first));
    EXPECT_TRUE(ShapeNames().contains(second));
}

TEST_F(SurfaceMethodsTest, BlendTakesTheFirstEdgeOfASolid)
{
    // The box sits at z = 20, so the edge taken from it lies well away from E1.
    addNamed(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 20), 4, 4, 4).Shape(), "Box");
    AddNamedEdge("E1", 0, 0, 0, 10, 0, 0);
    EXPECT_EQ(cad.blendSurfaceShape("B", "Box", "E1"), "B");
}

// Kept, in their order: a list of three numbers and a map with x, y and z; dropped without
// failing: a list of two, a string, and a map without z.
TEST_F(SurfaceMethodsTest, InteriorPointsSkipWhatIsNoPoint)
{
    const QVariantList values{QVariantList{0, 0, 1}, QVariantMap{{"x", 1}, {"y", 0}, {"z", 2}}, QVariantList{5, 5},
                              QString("text"), QVariantMap{{"x", 1}, {"y", 2}}};
    const std::vector<gp_Pnt> points = ScriptingDispatch::readInteriorPoints(values);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_TRUE(points[0].IsEqual(gp_Pnt(0, 0, 1), 0.0));
    EXPECT_TRUE(points[1].IsEqual(gp_Pnt(1, 0, 2), 0.0));
}

TEST_F(SurfaceMethodsTest, PatchSpansTheBoundaryThroughItsPoints)
{
    addSquare("Square");
    EXPECT_EQ(cad.patchSurfaceShape("P", "Missing"), "");
    EXPECT_EQ(cad.patchSurfaceShape("P", ""), "");
    // The point list mixes one good point with two bad entries, and the bad entries do not stop
    // the patch from being built.
    EXPECT_EQ(cad.patchSurfaceShape("P", "Square", {QVariantList{5, 5, 1}, QVariantList{5, 5}, QString("x")}), "P");
    EXPECT_EQ(displayModeOf(cad, "P"), "surface");
    const QString unnamed = cad.patchSurfaceShape("", "Square");
    EXPECT_TRUE(unnamed.startsWith("Patch_")) << unnamed.toStdString();
    EXPECT_TRUE(ShapeNames().contains(unnamed));
}

TEST_F(SurfaceMethodsTest, FillHoleReadsItsConstraints)
{
    addSquare("Square");
    const QStringList before = ShapeNames();
    // A bad constraint creates nothing.
    EXPECT_EQ(cad.fillHoleFromShape("F", "Square", 1, {QVariantMap{{"edgeIndex", 0}}}), "");
    EXPECT_EQ(cad.fillHoleFromShape("F", "Square", 1, {QVariantMap{{"edge", 1}, {"continuity", "G3"}}}), "");
    // A missing boundary fails too, and the shape names before and after must match.
    EXPECT_EQ(cad.fillHoleFromShape("F", "Missing"), "");
    EXPECT_EQ(ShapeNames(), before);

    // These constraints are those the reader test accepts: edge 2 wins over edgeIndex 0, and the
    // negative weight does not refuse the list.
    EXPECT_EQ(cad.fillHoleFromShape("F1", "Square", 1,
                                    {QVariantMap{{"edge", 2}, {"edgeIndex", 0}, {"continuity", "g2 "}},
                                     QVariantMap{{"edgeIndex", 1}, {"weight", -2.5}}}),
              "F1");
    // A level of 7 is accepted rather than refused.
    EXPECT_EQ(cad.fillHoleFromShape("F2", "Square", 7), "F2");
    const QString unnamed = cad.fillHoleFromShape("", "Square", 0);
    EXPECT_TRUE(unnamed.startsWith("FillHole_")) << unnamed.toStdString();
}

// A network with one boundary is refused, as is one that names a missing shape.
TEST_F(SurfaceMethodsTest, SurfaceNetworkNeedsTwoBoundaries)
{
    addSquare("Square");
    EXPECT_EQ(cad.buildSurfaceNetwork("N", {"Square"}), "");
    EXPECT_EQ(cad.buildSurfaceNetwork("N", {"Square", "Missing"}), "");
    EXPECT_FALSE(ShapeNames().contains("N"));
}

TEST_F(SurfaceMethodsTest, SurfaceNetworkSpansTwoClosedSections)
{
    // Two circles of radius 5, ten apart: the network is their side with a cap on each end.
    for (const auto& [name, z] : {std::pair<const char*, double>{"Bottom", 0.0}, {"Top", 10.0}}) {
        const gp_Circ circle(gp_Ax2(gp_Pnt(0, 0, z), gp::DZ()), 5.0);
        addNamed(BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(circle).Edge()).Wire(), name);
    }
    const QString built = cad.buildSurfaceNetwork("Net", {"Bottom", "Top"});
    ASSERT_EQ(built, "Net");
    const TopoDS_Shape net = ShapeLabelMgr::GetInstance()->GetShapeByName("Net");
    ASSERT_FALSE(net.IsNull());
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(net, TopAbs_FACE, faces);
    EXPECT_EQ(faces.Extent(), 3);
    GProp_GProps area;
    BRepGProp::SurfaceProperties(net, area);
    // Expected area: the side is 2π·5·10 ≈ 314.16, and the two caps add π·25 ≈ 78.54 each, about
    // 471.24 in all, within 0.5.
    EXPECT_NEAR(area.Mass(), 2 * M_PI * 5 * 10 + 2 * M_PI * 25, 0.5);
    Bnd_Box box;
    // The tight box: the surfaces' control points reach beyond them.
    BRepBndLib::AddOptimal(net, box, false, false);
    double xmin, ymin, zmin, xmax, ymax, zmax;
    box.Get(xmin, ymin, zmin, xmax, ymax, zmax);
    EXPECT_NEAR(zmin, 0.0, 1e-3);
    EXPECT_NEAR(zmax, 10.0, 1e-3);
    // The x extent is the circle's diameter, 2 · 5 = 10.
    EXPECT_NEAR(xmax - xmin, 10.0, 1e-2);
    // The boundaries stay as they were.
    EXPECT_TRUE(ShapeNames().contains("Bottom"));
    EXPECT_TRUE(ShapeNames().contains("Top"));
}

TEST_F(SurfaceMethodsTest, ContinuityOfTwoBoxFaces)
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 10, 10).Shape();
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(box, TopAbs_FACE, faces);
    // Faces 1 (x = 0) and 3 (y = 0) share an edge.
    addNamed(faces(1), "FaceA");
    addNamed(faces(3), "FaceB");
    // In this box's face order, faces(2) is the face at x = 10, parallel to FaceA and sharing no
    // edge with it.
    addNamed(faces(2), "FaceC");
    AddNamedEdge("Edge", 0, 0, 0, 1, 0, 0);

    const QVariantMap report = cad.evaluateFaceContinuity("FaceA", "FaceB");
    EXPECT_EQ(report.value("faceA").toString(), "FaceA");
    EXPECT_EQ(report.value("faceB").toString(), "FaceB");
    EXPECT_TRUE(report.value("ok").toBool());
    EXPECT_TRUE(report.value("hasSharedBoundary").toBool());
    // The box faces meet at a right angle, so their normals differ by 90 degrees and the level is
    // 0, a break in tangency.
    EXPECT_NEAR(report.value("maxNormalAngleDeg").toDouble(), 90.0, 1e-6);
    EXPECT_EQ(report.value("level").toInt(), 0);
    EXPECT_FALSE(report.contains("error"));

    const QVariantMap apart = cad.evaluateFaceContinuity("FaceA", "FaceC");
    EXPECT_TRUE(apart.value("ok").toBool());
    EXPECT_FALSE(apart.value("hasSharedBoundary").toBool());
    // Faces with no shared edge get fixed worst values: 180 degrees and a curvature delta of 1e9.
    EXPECT_DOUBLE_EQ(apart.value("maxNormalAngleDeg").toDouble(), 180.0);
    EXPECT_DOUBLE_EQ(apart.value("maxCurvatureDelta").toDouble(), 1e9);

    struct Case
    {
        QString a;
        QString b;
        const char* error;
    };
    const Case errors[] = {
        {"", "FaceB", "face names are empty"},
        {"FaceA", "Missing", "face shape not found"},
        {"Edge", "FaceA", "input is not face-like"},
    };
    for (const Case& c : errors) {
        const QVariantMap failed = cad.evaluateFaceContinuity(c.a, c.b);
        EXPECT_EQ(failed.value("error").toString(), c.error);
        EXPECT_FALSE(failed.value("ok").toBool());
        EXPECT_EQ(failed.value("faceA").toString(), c.a);
        EXPECT_EQ(failed.value("faceB").toString(), c.b);
        // A failed report holds exactly four keys, ok, faceA, faceB and error, with both names
        // echoed as given.
        EXPECT_EQ(failed.size(), 4);
    }
}

TEST_F(SurfaceMethodsTest, AdjacencyContinuityOfABox)
{
    AddNamedBox("Box");
    addSquare("Square");
    cad.fillHoleFromShape("Face", "Square");
    const QVariantList pairs = cad.evaluateShapeAdjacencyContinuity("Box");
    // A box has twelve edges, each shared by two faces, so twelve pairs come back, each with five
    // keys and level 0 for the right-angle joins.
    ASSERT_EQ(pairs.size(), 12);
    for (const QVariant& pair : pairs) {
        const QVariantMap map = pair.toMap();
        EXPECT_EQ(map.size(), 5);
        EXPECT_TRUE(map.value("ok").toBool());
        EXPECT_TRUE(map.value("hasSharedBoundary").toBool());
        EXPECT_EQ(map.value("level").toInt(), 0);
    }
    // The fill-hole result is a lone face with no neighbour, so its list is empty, like those for
    // an empty or missing name.
    EXPECT_TRUE(cad.evaluateShapeAdjacencyContinuity("Face").isEmpty());
    EXPECT_TRUE(cad.evaluateShapeAdjacencyContinuity("").isEmpty());
    EXPECT_TRUE(cad.evaluateShapeAdjacencyContinuity("Missing").isEmpty());
}

} // namespace test_surface_methods_cpp
