// Face measures, face equality, stored triangle counts, IGES output and shape kinds.

#include "OperationsTestSupport.h"

#include "GeometryTool.h"
#include "OvraGeometryOp.h"

#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Builder.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Poly_Triangulation.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax3.hxx>

#include <functional>

namespace test_shape_queries_cpp {

using namespace ops_test;

namespace {

// A square of the given side centred on the origin in the plane z = 0, so its area is the side
// squared.
TopoDS_Face SquareFace(double side)
{
    const double h = side / 2.0;
    return PolygonFace({gp_Pnt(-h, -h, 0), gp_Pnt(h, -h, 0), gp_Pnt(h, h, 0), gp_Pnt(-h, h, 0)});
}

// The application log is expected in the case folder.
std::string LogText()
{
    return ovra_test::ReadFile(ovra_test::CaseFolder() + "/ovraApplog.txt");
}

} // namespace

// The count is 8 for a square's 4 corners, because each of the 4 edges brings its 2 vertices. The
// centre and area outputs are overwritten, from (5, 5, 5) to the origin and from -1 to 4.
TEST(ShapeQueries, SquareFaceGeometry)
{
    int count = -1;
    gp_Pnt centre(5, 5, 5);
    double area = -1;
    OvraGeometryOp::GetFaceGeometry(SquareFace(2.0), count, centre, area);
    EXPECT_EQ(count, 8);
    EXPECT_LT(centre.Distance(gp_Pnt(0, 0, 0)), 1e-12);
    EXPECT_NEAR(area, 4.0, 1e-9);
}

// A whole sphere of radius 1 has no edges or vertices. The count is 0, the centre is set to
// exactly the origin even though the sphere sits at (3, 4, 5), and the area is 4 pi.
TEST(ShapeQueries, FaceWithoutBoundaryHasNoVerticesAndTheOriginAsCentre)
{
    TopoDS_Face face;
    BRep_Builder().MakeFace(face, new Geom_SphericalSurface(gp_Ax3(gp_Pnt(3, 4, 5), gp::DZ()), 1.0), 1e-7);
    int count = -1;
    gp_Pnt centre(5, 5, 5);
    double area = -1;
    OvraGeometryOp::GetFaceGeometry(face, count, centre, area);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(centre.X(), 0.0);
    EXPECT_EQ(centre.Y(), 0.0);
    EXPECT_EQ(centre.Z(), 0.0);
    EXPECT_NEAR(area, 4 * kPi, 1e-6);
}

// A shift of 1e-7 counts as the same face and 1e-5 does not, bracketing the one-millionth limit in
// the test's name.
TEST(ShapeQueries, SameFaceWithinOneMillionth)
{
    const TopoDS_Face face = SquareFace(2.0);
    struct Case
    {
        double shift;
        bool same;
    };
    for (const Case& c : {Case{0.0, true}, Case{1e-7, true}, Case{1e-5, false}, Case{1.0, false}}) {
        SCOPED_TRACE(c.shift);
        const TopoDS_Face moved = TopoDS::Face(Moved(face, gp_Vec(c.shift, 0, 0)));
        EXPECT_EQ(OvraGeometryOp::IsSameFace(face, moved), c.same);
    }
    EXPECT_FALSE(OvraGeometryOp::IsSameFace(face, TopoDS_Face()));
    EXPECT_FALSE(OvraGeometryOp::IsSameFace(TopoDS_Face(), face));
    // Only the measures are compared: a rectangle of the same area, centre and vertex count
    // passes for the square.
    const TopoDS_Face rectangle = PolygonFace({gp_Pnt(-2, -0.5, 0), gp_Pnt(2, -0.5, 0), gp_Pnt(2, 0.5, 0),
                                               gp_Pnt(-2, 0.5, 0)});
    EXPECT_TRUE(OvraGeometryOp::IsSameFace(face, rectangle));
}

// Only triangulations already stored on the faces are counted. The unmeshed box gives 0, a coarse
// mesh (deflection 10) gives 2 per face or 12 for 6 faces, and removing one face's mesh leaves 10.
TEST(ShapeQueries, TriangleCountReadsStoredMeshesOnlyAndLogsWhetherAllFacesHadOne)
{
    const std::string error = "(ms): Error: It is not supposed to run BRepMesh_IncrementalMesh\n";
    const std::string info = "(ms): Info: It is OK that no run BRepMesh_IncrementalMesh\n";
    const TopoDS_Shape box = MakeBox(gp::Origin(), 1, 2, 3);
    EXPECT_EQ(OvraGeometryOp::GetShapeTrianglesNum(box), 0);

    BRepMesh_IncrementalMesh(box, 10.0);
    EXPECT_EQ(OvraGeometryOp::GetShapeTrianglesNum(box), 12);

    TopExp_Explorer first(box, TopAbs_FACE);
    // The face from the explorer shares its underlying face with the box, so clearing its
    // triangulation is seen through the box.
    BRep_Builder().UpdateFace(TopoDS::Face(first.Current()), Handle(Poly_Triangulation)());
    EXPECT_EQ(OvraGeometryOp::GetShapeTrianglesNum(box), 10);
    // No faces: nothing is missing.
    EXPECT_EQ(OvraGeometryOp::GetShapeTrianglesNum(TopoDS_Shape()), 0);

    // Exactly one line per call, in call order.
    std::vector<std::string> kinds;
    // Each log line ends with the message but starts with text that varies, so lines are classed
    // by their ending. A line matching neither ending is kept whole, so a failure shows it.
    const std::string text = LogText();
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        const std::string line = text.substr(start, end + 1 - start);
        if (line.size() >= error.size() && line.compare(line.size() - error.size(), error.size(), error) == 0)
            kinds.push_back("error");
        else if (line.size() >= info.size() && line.compare(line.size() - info.size(), info.size(), info) == 0)
            kinds.push_back("info");
        else
            kinds.push_back(line);
        start = end + 1;
    }
    // Error appears when a face lacked a mesh (first and third calls); info appears when none did,
    // including the null shape with no faces.
    EXPECT_EQ(kinds, (std::vector<std::string>{"error", "info", "error", "info"}));
}

TEST(ShapeQueries, IgesOutputReportsWhetherTheFileWasWritten)
{
    using Save = std::function<bool(const std::string&, const TopoDS_Shape&)>;
    // Both writers are held to the same rules: true with a written file containing MM, and false
    // for a null shape, a missing parent directory or a directory as the target.
    const std::vector<std::pair<std::string, Save>> writers = {
        {"op", [](const std::string& p, const TopoDS_Shape& s) { return OvraGeometryOp::SaveShapeToIgsFile(p, s); }},
        {"tool", [](const std::string& p, const TopoDS_Shape& s) { return GeometryTool::SaveShapeToIgsFile(p, s); }},
    };
    const TopoDS_Shape box = MakeBox(gp::Origin(), 1, 1, 1);
    for (const auto& [name, save] : writers) {
        SCOPED_TRACE(name);
        const std::string folder = ovra_test::CaseFolder() + "/";
        EXPECT_TRUE(save(folder + name + ".igs", box));
        const std::string text = ovra_test::ReadFile(folder + name + ".igs");
        EXPECT_NE(text.find("MM"), std::string::npos);

        EXPECT_FALSE(save(folder + name + "-null.igs", TopoDS_Shape()));
        EXPECT_FALSE(FileExists(folder + name + "-null.igs"));

        EXPECT_FALSE(save(folder + "missing/" + name + ".igs", box));
        // The failed save does not create the missing folder.
        EXPECT_FALSE(FileExists(folder + "missing"));
        // A directory in place of the file.
        EXPECT_FALSE(save(folder, box));
    }
}

// Faces and shells are face type, and solids and compsolids are solid type. Top shapes are solids,
// compsolids and compounds, and a compound of faces is not face type.
TEST(ShapeQueries, ShapeKinds)
{
    const TopoDS_Shape box = MakeBox(gp::Origin(), 1, 1, 1);
    TopExp_Explorer shellIt(box, TopAbs_SHELL);
    const TopoDS_Shape shell = shellIt.Current();
    const TopoDS_Face face = SquareFace(1.0);
    TopoDS_Compound twoFaces;
    BRep_Builder builder;
    builder.MakeCompound(twoFaces);
    builder.Add(twoFaces, face);
    builder.Add(twoFaces, SquareFace(3.0));
    // The compsolid is built in its own block and kept as a plain TopoDS_Shape.
    TopoDS_Shape compsolid;
    {
        TopoDS_CompSolid cs;
        builder.MakeCompSolid(cs);
        builder.Add(cs, box);
        compsolid = cs;
    }

    struct Case
    {
        const char* name;
        TopoDS_Shape shape;
        bool faceType, solidType, topShape;
    };
    const std::vector<Case> cases = {
        {"null", TopoDS_Shape(), false, false, false},
        {"solid", box, false, true, true},
        {"compsolid", compsolid, false, true, true},
        {"shell", shell, true, false, false},
        {"face", face, true, false, false},
        {"compound of faces", twoFaces, false, false, true},
        {"edge", Segment(gp::Origin(), gp_Pnt(1, 0, 0)), false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OvraOCCShapeType::IsFaceType(c.shape), c.faceType);
        EXPECT_EQ(OvraOCCShapeType::IsSolidType(c.shape), c.solidType);
        EXPECT_EQ(OvraOCCShapeType::IsTopShape(c.shape), c.topShape);
    }
}

} // namespace test_shape_queries_cpp
