// The assembly constraint registry, face references and the mate transforms.

#include "../support/CoreGeometryTestSupport.h"

#include "AssemblyConstraintSolver.h"
#include "AssemblyGeometryHelper.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepBndLib.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <TopoDS_Compound.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <gp_Pln.hxx>

#include <cmath>

namespace test_assembly_mates_cpp {

using namespace AssemblyGeometryHelper;
using core_geometry_test::DocumentFixture;

namespace {

class AssemblyConstraintRegistry : public ::testing::Test
{
protected:
    void SetUp() override { Solver().Clear(); }
    void TearDown() override { Solver().Clear(); }
    static AssemblyConstraintSolver& Solver() { return AssemblyConstraintSolver::GetInstance(); }
};

AssemblyConstraint Constraint(const std::string& id = std::string())
{
    AssemblyConstraint constraint;
    constraint.id = id;
    constraint.type = 3;
    constraint.sideA = {"Bolt", "1:2"};
    constraint.sideB = {"Nut", "4:5"};
    constraint.value = 2.5;
    return constraint;
}

// Faces put in the held document as sub-shapes of top-level shapes, referenced by text.
class AssemblyMates : public DocumentFixture
{
protected:
    Handle(XCAFDoc_ShapeTool) Tool() { return XCAFDoc_DocumentTool::ShapeTool(m_doc->Main()); }

    // A planar square face of side 2 centred on `centre` with the normal.
    std::string PlaneRef(const gp_Pnt& centre, const gp_Dir& normal)
    {
        const gp_Pln plane(centre, normal);
        return FaceRef(BRepBuilderAPI_MakeFace(plane, -1.0, 1.0, -1.0, 1.0).Face());
    }

    // The side face of a cylinder on the axis.
    std::string CylinderRef(const gp_Ax2& axis)
    {
        const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(axis, 1.0, 4.0).Shape();
        return FaceRef(TopoDS::Face(TopExp_Explorer(cylinder, TopAbs_FACE).Current()), cylinder);
    }

    // The face of the box whose centre lies at the given height, as a sub-shape of the box
    // with the orientation the box's shell gives it.
    std::string BoxFaceAt(const TopoDS_Shape& box, double z)
    {
        const TDF_Label label = Tool()->AddShape(box, Standard_False);
        for (TopExp_Explorer it(box, TopAbs_FACE); it.More(); it.Next()) {
            Bnd_Box bounds;
            BRepBndLib::Add(it.Current(), bounds);
            double x0, y0, z0, x1, y1, z1;
            bounds.Get(x0, y0, z0, x1, y1, z1);
            if (std::abs(z0 - z) < 1e-6 && std::abs(z1 - z) < 1e-6) {
                Tool()->AddSubShape(label, it.Current());
                TopoDS_Shape shape = it.Current();
                return EncodeRefGeom(shape);
            }
        }
        return std::string();
    }

    // The face as a sub-shape of its owner (a compound of the face alone by default).
    std::string FaceRef(const TopoDS_Face& face, TopoDS_Shape owner = TopoDS_Shape())
    {
        if (owner.IsNull()) {
            TopoDS_Compound compound;
            BRep_Builder().MakeCompound(compound);
            BRep_Builder().Add(compound, face);
            owner = compound;
        }
        const TDF_Label label = Tool()->AddShape(owner, Standard_False);
        Tool()->AddSubShape(label, face);
        TopoDS_Shape shape = face;
        return EncodeRefGeom(shape);
    }
};

// The rotation axis direction and angle of a transformation.
void ExpectRotation(const gp_Trsf& trsf, const gp_Dir& axis, double angle)
{
    gp_XYZ actualAxis;
    double actualAngle = 0.0;
    ASSERT_TRUE(trsf.GetRotation(actualAxis, actualAngle));
    if (actualAxis.Dot(axis.XYZ()) < 0) {
        actualAxis.Reverse();
        actualAngle = -actualAngle;
    }
    EXPECT_NEAR(actualAngle, angle, 1e-9);
    EXPECT_NEAR(actualAxis.X(), axis.X(), 1e-9);
    EXPECT_NEAR(actualAxis.Y(), axis.Y(), 1e-9);
    EXPECT_NEAR(actualAxis.Z(), axis.Z(), 1e-9);
}

void ExpectIdentity(const gp_Trsf& trsf)
{
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 4; ++c)
            EXPECT_NEAR(trsf.Value(r, c), (r == c) ? 1.0 : 0.0, 1e-12) << r << "," << c;
}

void ExpectPoint(const gp_Pnt& actual, double x, double y, double z)
{
    EXPECT_NEAR(actual.X(), x, 1e-9);
    EXPECT_NEAR(actual.Y(), y, 1e-9);
    EXPECT_NEAR(actual.Z(), z, 1e-9);
}

} // namespace

TEST_F(AssemblyConstraintRegistry, GeneratedIdsCountOnUntilCleared)
{
    EXPECT_EQ(Solver().AddConstraint(Constraint()), "ac_1");
    EXPECT_EQ(Solver().AddConstraint(Constraint()), "ac_2");
    EXPECT_EQ(Solver().AddConstraint(Constraint()), "ac_3");
    EXPECT_TRUE(Solver().RemoveConstraint("ac_2"));
    EXPECT_EQ(Solver().AddConstraint(Constraint()), "ac_4");
    ASSERT_EQ(Solver().GetConstraints().size(), 3u);
    EXPECT_EQ(Solver().GetConstraints()[1].id, "ac_3");
    EXPECT_EQ(Solver().GetConstraints()[1].sideB.refGeom, "4:5");
    EXPECT_EQ(Solver().GetConstraints()[1].value, 2.5);
    Solver().Clear();
    EXPECT_TRUE(Solver().GetConstraints().empty());
    EXPECT_EQ(Solver().AddConstraint(Constraint()), "ac_1");
}

TEST_F(AssemblyConstraintRegistry, GivenIdsAreKeptAndRemovedTogether)
{
    EXPECT_TRUE(Solver().Solve());
    EXPECT_EQ(Solver().AddConstraint(Constraint("mate")), "mate");
    EXPECT_EQ(Solver().AddConstraint(Constraint("mate")), "mate");
    EXPECT_EQ(Solver().AddConstraint(Constraint()), "ac_1");
    EXPECT_FALSE(Solver().RemoveConstraint("other"));
    EXPECT_EQ(Solver().GetConstraints().size(), 3u);
    EXPECT_TRUE(Solver().RemoveConstraint("mate"));
    ASSERT_EQ(Solver().GetConstraints().size(), 1u);
    EXPECT_EQ(Solver().GetConstraints()[0].id, "ac_1");
    EXPECT_TRUE(Solver().Solve());
}

TEST_F(AssemblyMates, ReferencesEncodeAndDecode)
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(2, 2, 2).Shape();
    const TopoDS_Face face = TopoDS::Face(TopExp_Explorer(box, TopAbs_FACE).Current());
    const TDF_Label label = Tool()->AddShape(box, Standard_False);
    const TDF_Label sub = Tool()->AddSubShape(label, face);
    TopoDS_Shape faceShape = face;
    const std::string text = EncodeRefGeom(faceShape);
    EXPECT_EQ(text, std::to_string(label.Tag()) + ":" + std::to_string(sub.Tag()));
    EXPECT_TRUE(DecodeRefGeom(text).IsSame(face));
    for (const std::string& same : {text + "x", " " + text.substr(0, text.find(':')) + ": " + text.substr(text.find(':') + 1)})
        EXPECT_TRUE(DecodeRefGeom(same).IsSame(face)) << same;

    TopoDS_Shape solid = box;
    TopoDS_Shape edge = TopExp_Explorer(box, TopAbs_EDGE).Current();
    TopoDS_Shape null;
    TopoDS_Face otherFace = TopoDS::Face(TopExp_Explorer(BRepPrimAPI_MakeBox(1, 1, 1).Shape(), TopAbs_FACE).Current());
    TopoDS_Shape unlabelled = otherFace;
    EXPECT_EQ(EncodeRefGeom(solid), "");
    EXPECT_EQ(EncodeRefGeom(edge), "");
    EXPECT_EQ(EncodeRefGeom(null), "");
    EXPECT_EQ(EncodeRefGeom(unlabelled), "");
    for (const std::string& bad : {"", "12", ":", "abc:3", "3:abc", "99999999999:1", "1:2147483648", "999:1"})
        EXPECT_TRUE(DecodeRefGeom(bad).IsNull()) << bad;

    EXPECT_TRUE(GetFaceCenter("").IsEqual(gp::Origin(), 0.0));
    ExpectPoint(GetFaceCenter(text), 0, 1, 1);
}

TEST_F(AssemblyMates, PlanesAxesAndCentres)
{
    const std::string plane = PlaneRef(gp_Pnt(1, 2, 3), gp::DZ());
    const std::string cylinder = CylinderRef(gp_Ax2(gp_Pnt(5, 0, 0), gp::DX()));
    gp_Pln pln;
    gp_Ax1 axis;
    EXPECT_TRUE(GetFacePlane(plane, pln));
    EXPECT_TRUE(pln.Axis().Direction().IsEqual(gp::DZ(), 1e-12));
    EXPECT_FALSE(GetFacePlane(cylinder, pln));
    EXPECT_TRUE(GetCylinderAxis(cylinder, axis));
    EXPECT_TRUE(axis.Direction().IsParallel(gp::DX(), 1e-12));
    EXPECT_FALSE(GetCylinderAxis(plane, axis));
    EXPECT_FALSE(GetFacePlane("", pln));
    ExpectPoint(GetFaceCenter(plane), 1, 2, 3);
}

TEST_F(AssemblyMates, EmptyReferencesFailAtOnce)
{
    const std::string plane = PlaneRef(gp::Origin(), gp::DZ());
    gp_Trsf trsf;
    trsf.SetTranslation(gp_Vec(7, 7, 7));
    gp_Vec vec(7, 7, 7);
    double distance = 7;
    EXPECT_FALSE(ComputeCoincidentTransform("", plane, trsf));
    EXPECT_FALSE(ComputeConcentricTransform(plane, "", trsf));
    EXPECT_FALSE(ComputeParallelTransform("", plane, trsf));
    EXPECT_FALSE(ComputeAngleTransform(plane, "", 10, trsf));
    EXPECT_FALSE(ComputeDistanceTranslation("", plane, 1, vec));
    EXPECT_FALSE(ComputePlanePlaneDist(plane, "", distance));
    EXPECT_EQ(trsf.TranslationPart().X(), 7);
    EXPECT_EQ(vec.X(), 7);
    EXPECT_EQ(distance, 7);
    // A cylinder is no plane.
    EXPECT_FALSE(ComputeCoincidentTransform(plane, CylinderRef(gp::XOY()), trsf));
}

TEST_F(AssemblyMates, Coincident)
{
    gp_Trsf trsf;
    // Opposite normals, same centre: B stays.
    ASSERT_TRUE(ComputeCoincidentTransform(PlaneRef(gp::Origin(), gp::DZ()), PlaneRef(gp::Origin(), -gp::DZ()), trsf));
    ExpectIdentity(trsf);

    // Equal normals: half a turn about (0, 1, 0) through B's centre, then onto A's centre.
    ASSERT_TRUE(
        ComputeCoincidentTransform(PlaneRef(gp_Pnt(0, 0, 5), gp::DZ()), PlaneRef(gp_Pnt(3, 0, 0), gp::DZ()), trsf));
    ExpectRotation(trsf, gp::DY(), M_PI);
    ExpectPoint(gp_Pnt(3, 0, 0).Transformed(trsf), 0, 0, 5);

    // Perpendicular normals: B's normal turned onto -nA and its centre moved onto A's.
    const std::string a = PlaneRef(gp_Pnt(1, 1, 1), gp::DZ());
    ASSERT_TRUE(ComputeCoincidentTransform(a, PlaneRef(gp_Pnt(4, 0, 0), gp::DX()), trsf));
    EXPECT_TRUE(gp::DX().Transformed(trsf).IsEqual(-gp::DZ(), 1e-9));
    ExpectPoint(gp_Pnt(4, 0, 0).Transformed(trsf), 1, 1, 1);
}

// Faces of solids: the box's bottom face lies on a plane whose normal points up, into the box;
// the mates read the side the face shows.
TEST_F(AssemblyMates, SolidFacesMateByTheirOutwardNormals)
{
    const TopoDS_Shape a = BRepPrimAPI_MakeBox(10, 10, 10).Shape();
    const TopoDS_Shape b = BRepPrimAPI_MakeBox(gp_Pnt(20, 0, 0), 10, 10, 10).Shape();
    const std::string top = BoxFaceAt(a, 10.0);
    const std::string bottom = BoxFaceAt(b, 0.0);
    ASSERT_FALSE(top.empty());
    ASSERT_FALSE(bottom.empty());
    gp_Pln plane;
    ASSERT_TRUE(GetFacePlane(top, plane));
    EXPECT_TRUE(plane.Axis().Direction().IsEqual(gp::DZ(), 1e-12));
    ASSERT_TRUE(GetFacePlane(bottom, plane));
    EXPECT_TRUE(plane.Axis().Direction().IsEqual(-gp::DZ(), 1e-12));

    // B's bottom onto A's top: B sits on A, not inside it.
    gp_Trsf trsf;
    ASSERT_TRUE(ComputeCoincidentTransform(top, bottom, trsf));
    ExpectPoint(gp_Pnt(25, 5, 5).Transformed(trsf), 5, 5, 15);
    EXPECT_TRUE(gp::DZ().Transformed(trsf).IsEqual(gp::DZ(), 1e-9));

    // Already stacked face to face: nothing to do.
    const TopoDS_Shape stacked = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 10), 10, 10, 10).Shape();
    const std::string stackedBottom = BoxFaceAt(stacked, 10.0);
    ASSERT_TRUE(ComputeCoincidentTransform(top, stackedBottom, trsf));
    ExpectIdentity(trsf);

    // Top against top: half a turn, then onto A's top.
    const TopoDS_Shape beside = BRepPrimAPI_MakeBox(gp_Pnt(20, 0, 0), 10, 10, 10).Shape();
    ASSERT_TRUE(ComputeCoincidentTransform(top, BoxFaceAt(beside, 10.0), trsf));
    ExpectPoint(gp_Pnt(25, 5, 5).Transformed(trsf), 5, 5, 15);

    // Angle between the outward normals: A's top and the stacked box's bottom are 180 degrees
    // apart, already met.
    ASSERT_TRUE(ComputeAngleTransform(top, stackedBottom, 180.0, trsf));
    ExpectIdentity(trsf);
    double distance = 0.0;
    ASSERT_TRUE(ComputePlanePlaneDist(top, bottom, distance));
    EXPECT_NEAR(distance, 10.0, 1e-9);
}

TEST_F(AssemblyMates, Concentric)
{
    gp_Trsf trsf;
    // Opposite directions on one line: B stays.
    ASSERT_TRUE(ComputeConcentricTransform(CylinderRef(gp_Ax2(gp::Origin(), gp::DZ())),
                                           CylinderRef(gp_Ax2(gp_Pnt(0, 0, 10), -gp::DZ())), trsf));
    ExpectIdentity(trsf);

    // A parallel axis elsewhere: moved across onto A's line, not along it.
    ASSERT_TRUE(ComputeConcentricTransform(CylinderRef(gp_Ax2(gp::Origin(), gp::DZ())),
                                           CylinderRef(gp_Ax2(gp_Pnt(3, 4, 7), gp::DZ())), trsf));
    ExpectPoint(gp_Pnt(3, 4, 7).Transformed(trsf), 0, 0, 7);

    // A tilted axis is turned onto the nearer direction.
    ASSERT_TRUE(ComputeConcentricTransform(CylinderRef(gp_Ax2(gp::Origin(), gp::DZ())),
                                           CylinderRef(gp_Ax2(gp_Pnt(2, 0, 0), gp_Dir(1, 0, 1))), trsf));
    EXPECT_TRUE(gp_Dir(1, 0, 1).Transformed(trsf).IsEqual(gp::DZ(), 1e-9));
    ExpectPoint(gp_Pnt(2, 0, 0).Transformed(trsf), 0, 0, 0);
}

TEST_F(AssemblyMates, ParallelAndAngle)
{
    const std::string a = PlaneRef(gp::Origin(), gp::DZ());
    // 120 degrees between the normals: turned by -60 degrees to anti-parallel.
    const gp_Dir tilted(std::sin(2.0 * M_PI / 3.0), 0.0, std::cos(2.0 * M_PI / 3.0));
    const std::string b = PlaneRef(gp_Pnt(5, 0, 0), tilted);
    gp_Trsf trsf;
    ASSERT_TRUE(ComputeParallelTransform(a, b, trsf));
    const gp_Dir axis(gp_Vec(tilted).Crossed(gp_Vec(gp::DZ())));
    ExpectRotation(trsf, axis, -M_PI / 3.0);
    EXPECT_TRUE(tilted.Transformed(trsf).IsEqual(-gp::DZ(), 1e-9));
    ExpectPoint(gp_Pnt(5, 0, 0).Transformed(trsf), 5, 0, 0);

    ASSERT_TRUE(ComputeParallelTransform(a, PlaneRef(gp_Pnt(5, 0, 0), -gp::DZ()), trsf));
    ExpectIdentity(trsf);

    // Angle: from 120 degrees to 30 degrees between the normals.
    ASSERT_TRUE(ComputeAngleTransform(a, b, 30.0, trsf));
    EXPECT_NEAR(gp::DZ().Angle(tilted.Transformed(trsf)), M_PI / 6.0, 1e-9);
    // Parallel planes: 0 degrees is met, 30 degrees cannot be.
    const std::string parallel = PlaneRef(gp_Pnt(0, 0, 3), gp::DZ());
    EXPECT_TRUE(ComputeAngleTransform(a, parallel, 0.0, trsf));
    ExpectIdentity(trsf);
    EXPECT_FALSE(ComputeAngleTransform(a, parallel, 30.0, trsf));
    ExpectIdentity(trsf);
}

TEST_F(AssemblyMates, DistanceAndPlaneDistance)
{
    const std::string a = PlaneRef(gp::Origin(), gp::DZ());
    gp_Vec move;
    double distance = 0;
    // B below A keeps its side: from s = -2 to s = -5.
    ASSERT_TRUE(ComputeDistanceTranslation(a, PlaneRef(gp_Pnt(0, 0, -2), gp::DZ()), 5.0, move));
    EXPECT_NEAR(move.Z(), -3.0, 1e-12);
    EXPECT_NEAR(move.X(), 0.0, 1e-12);
    ASSERT_TRUE(ComputeDistanceTranslation(a, CylinderRef(gp_Ax2(gp_Pnt(0, 0, 1), gp::DX())), 5.0, move));
    EXPECT_NEAR(move.Z(), 4.0, 1e-9);
    ASSERT_TRUE(ComputePlanePlaneDist(a, PlaneRef(gp_Pnt(3, 3, -2.5), gp::DX()), distance));
    EXPECT_NEAR(distance, 2.5, 1e-12);
    EXPECT_FALSE(ComputePlanePlaneDist(a, CylinderRef(gp::XOY()), distance));
}

} // namespace test_assembly_mates_cpp
