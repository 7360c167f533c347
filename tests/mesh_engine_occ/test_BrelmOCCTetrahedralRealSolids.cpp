// Tetrahedra of real parts (the solids OpenCASCADE's sample data installs): the mesh must be
// conforming (the faces used by one tetrahedron make up the solid's surface), keep the
// solid's volume, hold no inverted tetrahedron and no sliver, and say success; an input with a
// face that cannot be triangulated must say failure, with the face and its reason.
#include "BrelmOCCMeshGenerator.h"
#include "BrelmOCCShapeIO.h"
#include "OccTestShapes.h"

#include "BrelmMesh.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshNode.h"

#include <BRepGProp.hxx>
#include <BRep_Builder.hxx>
#include <GProp_GProps.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace test_BrelmOCCTetrahedralRealSolids_cpp {

namespace {

struct TetrahedraFigures {
    double volume = 0.0;
    double boundaryArea = 0.0; // of the triangles used by one tetrahedron
    int inverted = 0;
    int overused = 0; // triangles used by three tetrahedra or more
    double smallestDihedral = 180.0; // degrees
};

double smallestDihedralOf(const BrelmPoint3D* p[4])
{
    const int faces[4][3] = {{1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 1, 2}};
    BrelmVector3D n[4];
    for (int k = 0; k < 4; ++k) {
        n[k] = BrelmVector3D(*p[faces[k][0]], *p[faces[k][1]]).cross(BrelmVector3D(*p[faces[k][0]], *p[faces[k][2]]));
        if (n[k].dot(BrelmVector3D(*p[k], *p[faces[k][0]])) < 0.0)
            n[k] = n[k] * -1.0;
        const double l = n[k].length();
        if (!(l > 0.0))
            return 0.0;
        n[k] = n[k] * (1.0 / l);
    }
    double smallest = 180.0;
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            smallest = std::min(smallest, std::acos(std::max(-1.0, std::min(1.0, -n[i].dot(n[j])))) * 180.0 / M_PI);
    return smallest;
}

TetrahedraFigures measure(const BrelmMesh& mesh)
{
    TetrahedraFigures f;
    std::map<std::array<int, 3>, int> uses;
    const int faces[4][3] = {{1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 1, 2}};
    for (const BrelmMeshElement* e : mesh.getElements()) {
        if (!e || e->getType() != TETRAHEDRON)
            continue;
        const std::vector<int>& ids = e->getNodeIds();
        const BrelmPoint3D p0 = mesh.getNode(ids[0])->getPosition();
        const double v = BrelmVector3D(p0, mesh.getNode(ids[1])->getPosition())
                             .dot(BrelmVector3D(p0, mesh.getNode(ids[2])->getPosition())
                                      .cross(BrelmVector3D(p0, mesh.getNode(ids[3])->getPosition()))) /
                         6.0;
        f.volume += v;
        f.inverted += v > 0.0 ? 0 : 1;
        BrelmPoint3D corners[4];
        const BrelmPoint3D* c[4];
        for (int k = 0; k < 4; ++k) {
            corners[k] = mesh.getNode(ids[static_cast<size_t>(k)])->getPosition();
            c[k] = &corners[k];
        }
        f.smallestDihedral = std::min(f.smallestDihedral, smallestDihedralOf(c));
        for (const auto& face : faces) {
            std::array<int, 3> key = {ids[static_cast<size_t>(face[0])], ids[static_cast<size_t>(face[1])],
                                      ids[static_cast<size_t>(face[2])]};
            std::sort(key.begin(), key.end());
            ++uses[key];
        }
    }
    for (const auto& [key, count] : uses) {
        if (count > 2)
            ++f.overused;
        if (count != 1)
            continue;
        const BrelmPoint3D a = mesh.getNode(key[0])->getPosition();
        f.boundaryArea += 0.5 * BrelmVector3D(a, mesh.getNode(key[1])->getPosition())
                                    .cross(BrelmVector3D(a, mesh.getNode(key[2])->getPosition()))
                                    .length();
    }
    return f;
}

struct RealSolid {
    const char* file;
    double sizes[2];
};

class RealSolidTetrahedra : public ::testing::TestWithParam<RealSolid> {};

const char kDataFolder[] = "/usr/share/opencascade/data/";

} // namespace

TEST_P(RealSolidTetrahedra, ConformingWithTheSolidsVolumeAtTwoSizes)
{
    const std::string path = std::string(kDataFolder) + GetParam().file;
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << path << " is not installed (Debian package occt-misc)";
    TopoDS_Shape shape;
    std::string error;
    ASSERT_TRUE(brelmocc::loadShapeFromFile(path, shape, &error)) << error;
    GProp_GProps volumeProps, areaProps;
    BRepGProp::VolumeProperties(shape, volumeProps);
    BRepGProp::SurfaceProperties(shape, areaProps);
    const double volume = volumeProps.Mass();
    const double area = areaProps.Mass();
    ASSERT_GT(volume, 0.0);

    for (double size : GetParam().sizes) {
        SCOPED_TRACE("size " + std::to_string(size));
        BrelmOCCMeshGenerator generator;
        BrelmMeshGenerationResult result = generator.generateTetrahedralMesh(shape, size);
        std::unique_ptr<BrelmMesh> mesh(result.mesh);
        ASSERT_EQ(result.status, 0) << result.message;
        ASSERT_TRUE(mesh);
        EXPECT_EQ(result.message, "Tetrahedral mesh generation completed successfully");
        EXPECT_TRUE(result.errors.empty());
        const TetrahedraFigures f = measure(*mesh);
        EXPECT_GT(mesh->getElementCountByType(TETRAHEDRON), 100);
        EXPECT_EQ(f.inverted, 0);
        EXPECT_EQ(f.overused, 0);
        EXPECT_NEAR(f.volume, volume, 0.01 * volume);
        EXPECT_NEAR(f.boundaryArea, area, 0.01 * area);
        // The sliver pass takes out the flat tetrahedra the refinement leaves along the
        // boundary (before it, these parts held tetrahedra flatter than a tenth of a degree),
        // those across wide boundary folds included; it works up to 15 degrees.
        EXPECT_GE(f.smallestDihedral, 12.0);
    }
}

// Sizes at which each part takes seconds. Motor-c takes minutes at any size (its fine round
// features set the surface distance), so it is measured by the benchmark only.
INSTANTIATE_TEST_SUITE_P(OcctSamples, RealSolidTetrahedra,
                         ::testing::Values(RealSolid{"step/screw.step", {1.0, 1.5}},
                                           RealSolid{"step/linkrods.step", {0.15, 0.25}},
                                           RealSolid{"occ/CrankArm.brep", {12.0, 20.0}},
                                           RealSolid{"occ/Pump_Nut.brep", {6.0, 10.0}},
                                           RealSolid{"occ/Axis_of_bearing.brep", {8.0, 14.0}},
                                           RealSolid{"occ/Pump_TopCover.brep", {6.0, 10.0}}),
                         [](const ::testing::TestParamInfo<RealSolid>& info) {
                             std::string name = std::filesystem::path(info.param.file).stem().string();
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST(BrelmOCCTetrahedral, AFaceThatCannotBeTriangulatedFailsTheSolidWithItsReason)
{
    // A box whose top face is rebuilt on a cylinder far above its edges, without curves of
    // those edges on the cylinder: no triangulation of that face can follow its boundary.
    const TopoDS_Shape box = occ_test::Box(4.0);
    BRep_Builder builder;
    TopoDS_Shell shell;
    builder.MakeShell(shell);
    int replaced = -1, index = 0;
    for (TopExp_Explorer it(box, TopAbs_FACE); it.More(); it.Next(), ++index) {
        const TopoDS_Face& face = TopoDS::Face(it.Current());
        GProp_GProps props;
        BRepGProp::SurfaceProperties(face, props);
        if (replaced < 0 && std::fabs(props.CentreOfMass().Z() - 4.0) < 1e-9) {
            TopoDS_Face broken;
            builder.MakeFace(broken, new Geom_CylindricalSurface(gp_Ax3(gp_Pnt(0, 0, 40), gp_Dir(1, 1, 1)), 1.0), 1e-7);
            for (TopExp_Explorer wires(face, TopAbs_WIRE); wires.More(); wires.Next())
                builder.Add(broken, wires.Current());
            builder.Add(shell, broken.Oriented(face.Orientation()));
            replaced = index;
            continue;
        }
        builder.Add(shell, face);
    }
    ASSERT_GE(replaced, 0);
    TopoDS_Solid solid;
    builder.MakeSolid(solid);
    builder.Add(solid, shell);

    BrelmOCCMeshGenerator generator;
    BrelmMeshGenerationResult result = generator.generateTetrahedralMesh(solid, 1.0);
    std::unique_ptr<BrelmMesh> mesh(result.mesh);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(mesh, nullptr);
    EXPECT_EQ(result.message, "Tetrahedral mesh generation failed: 1 of 6 faces were not meshed");
    ASSERT_EQ(result.errors.size(), 1u);
    const std::string prefix = "Face #" + std::to_string(replaced) + " was not meshed: ";
    EXPECT_EQ(result.errors[0].rfind(prefix, 0), 0u) << result.errors[0];
    EXPECT_GT(result.errors[0].size(), prefix.size() + 10) << "the reason is empty";
}

TEST(BrelmOCCTetrahedral, BoxWithAHoleIsConformingAndKeepsItsVolume)
{
    const TopoDS_Shape shape = occ_test::BoxWithHole();
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props);
    BrelmOCCMeshGenerator generator;
    BrelmMeshGenerationResult result = generator.generateTetrahedralMesh(shape, 2.0);
    std::unique_ptr<BrelmMesh> mesh(result.mesh);
    ASSERT_EQ(result.status, 0) << result.message;
    const TetrahedraFigures f = measure(*mesh);
    EXPECT_EQ(f.inverted, 0);
    EXPECT_EQ(f.overused, 0);
    EXPECT_NEAR(f.volume, props.Mass(), 0.01 * props.Mass());
    const double area = 6 * 100.0 - 2 * M_PI * 4.0 + 2 * M_PI * 2.0 * 10.0;
    EXPECT_NEAR(f.boundaryArea, area, 0.01 * area);
}

} // namespace test_BrelmOCCTetrahedralRealSolids_cpp
