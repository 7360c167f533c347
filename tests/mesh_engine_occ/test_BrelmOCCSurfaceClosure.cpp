// A closed shape meshed as a surface gives a closed surface, in default and tolerant mode
// alike: every side of the welded mesh is used by two elements, once each way, and the mesh
// has the solid's area. Tolerant mode welds at the shape's own tolerance, so the face meshes
// must meet node to node along their shared edges; no coarse weld may close the gaps.
#include "BrelmOCCMeshGenerator.h"
#include "OccTestShapes.h"

#include "BrelmMesh.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshNode.h"

#include "BrelmOCCShapeIO.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace test_BrelmOCCSurfaceClosure_cpp {

namespace {

struct Closure {
    std::size_t open = 0;      // sides used by one element
    std::size_t overused = 0;  // sides used by three elements or more
    std::size_t unmatched = 0; // directed sides not met exactly once by their opposite
    double area = 0.0;
};

Closure closureOf(const BrelmMesh& mesh)
{
    Closure c;
    std::map<std::pair<int, int>, int> directed;
    for (const BrelmMeshElement* e : mesh.getElements()) {
        const std::vector<int>& ids = e->getNodeIds();
        for (std::size_t k = 0; k < ids.size(); ++k)
            ++directed[{ids[k], ids[(k + 1) % ids.size()]}];
        const BrelmPoint3D a = mesh.getNode(ids[0])->getPosition();
        for (std::size_t k = 1; k + 1 < ids.size(); ++k)
            c.area += 0.5 * BrelmVector3D(a, mesh.getNode(ids[k])->getPosition())
                                .cross(BrelmVector3D(a, mesh.getNode(ids[k + 1])->getPosition()))
                                .length();
    }
    std::map<std::pair<int, int>, int> undirected;
    for (const auto& [side, count] : directed) {
        undirected[{std::min(side.first, side.second), std::max(side.first, side.second)}] += count;
        const auto back = directed.find({side.second, side.first});
        if (count != 1 || back == directed.end() || back->second != 1)
            c.unmatched += static_cast<std::size_t>(count);
    }
    for (const auto& [side, count] : undirected) {
        c.open += count == 1 ? 1 : 0;
        c.overused += count > 2 ? 1 : 0;
    }
    return c;
}

struct Row {
    const char* name;
    TopoDS_Shape (*shape)();
    bool tolerant;
    const char* file = nullptr; // a real part from Debian's occt-misc instead of a built shape
};

const char kDataFolder[] = "/usr/share/opencascade/data/";

// The part in `file` under the data folder; a null shape when it cannot be read.
TopoDS_Shape RealPart(const char* file)
{
    TopoDS_Shape shape;
    std::string error;
    if (!brelmocc::loadShapeFromFile(std::string(kDataFolder) + file, shape, &error))
        return TopoDS_Shape();
    return shape;
}

class ClosedShapeSurface : public ::testing::TestWithParam<Row> {};

} // namespace

TEST_P(ClosedShapeSurface, IsClosedAndHasTheSolidsArea)
{
    if (GetParam().file && !std::filesystem::exists(std::string(kDataFolder) + GetParam().file))
        GTEST_SKIP() << GetParam().file << " is not installed (Debian package occt-misc)";
    const TopoDS_Shape shape = GetParam().file ? RealPart(GetParam().file) : GetParam().shape();
    ASSERT_FALSE(shape.IsNull());
    GProp_GProps props;
    BRepGProp::SurfaceProperties(shape, props);
    const double area = props.Mass();
    ASSERT_GT(area, 0.0);

    // Default parameters but for the mode.
    BrelmMeshParameters p;
    p.useShapeTolerance = GetParam().tolerant;
    BrelmOCCMeshGenerator generator;
    testing::internal::CaptureStderr();
    BrelmMeshGenerationResult result = generator.generateSurfaceMesh(shape, p);
    testing::internal::GetCapturedStderr();
    std::unique_ptr<BrelmMesh> mesh(result.mesh);
    ASSERT_EQ(result.status, 0) << result.message;
    ASSERT_TRUE(mesh);
    EXPECT_EQ(result.message.rfind("Surface mesh generated from ", 0), 0u) << result.message;
    for (const std::string& w : result.warnings)
        EXPECT_NE(w.rfind("OCC face ", 0), 0u) << w;

    const Closure c = closureOf(*mesh);
    EXPECT_GT(mesh->getElementCount(), 100);
    EXPECT_EQ(c.open, 0u);
    EXPECT_EQ(c.overused, 0u);
    EXPECT_EQ(c.unmatched, 0u);
    EXPECT_NEAR(c.area, area, 0.01 * area);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ClosedShapeSurface,
    ::testing::Values(Row{"BoxDefault", [] { return occ_test::Box(10.0); }, false},
                      Row{"BoxTolerant", [] { return occ_test::Box(10.0); }, true},
                      Row{"CylinderDefault", [] { return occ_test::Cylinder(2.0, 5.0); }, false},
                      Row{"CylinderTolerant", [] { return occ_test::Cylinder(2.0, 5.0); }, true},
                      Row{"BoxWithBoreDefault", [] { return occ_test::BoxWithHole(); }, false},
                      Row{"BoxWithBoreTolerant", [] { return occ_test::BoxWithHole(); }, true},
                      Row{"WedgeDefault", nullptr, false, "occ/wedge_ok.brep"},
                      Row{"WedgeTolerant", nullptr, true, "occ/wedge_ok.brep"},
                      Row{"MalVisDefault", nullptr, false, "occ/mal_vis.brep"},
                      Row{"MalVisTolerant", nullptr, true, "occ/mal_vis.brep"}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// A face of a real part meshed alone, from its boundary loops as the closed road meshes it,
// has the face's own area: the chamfer cones of a hexagon nut, each a narrow piece of a turn
// trimmed by two hyperbolas, neither spill past their trim nor lie flat across their bend.
TEST(ClosedShapeSurfaceFaces, TrimmedConeFacesOfANutHaveTheirArea)
{
    const char file[] = "occ/Pump_Nut.brep";
    if (!std::filesystem::exists(std::string(kDataFolder) + file))
        GTEST_SKIP() << file << " is not installed (Debian package occt-misc)";
    const TopoDS_Shape shape = RealPart(file);
    ASSERT_FALSE(shape.IsNull());
    int cones = 0;
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
        const TopoDS_Face& face = TopoDS::Face(it.Current());
        if (BRepAdaptor_Surface(face).GetType() != GeomAbs_Cone)
            continue;
        GProp_GProps props;
        BRepGProp::SurfaceProperties(face, props);
        if (props.Mass() < 1.0) // the slivers left between the chamfers
            continue;
        ++cones;
        BrelmOCCMeshGenerator generator;
        testing::internal::CaptureStderr();
        BrelmMeshGenerationResult result = generator.generateSurfaceMesh(face, BrelmMeshParameters());
        testing::internal::GetCapturedStderr();
        std::unique_ptr<BrelmMesh> mesh(result.mesh);
        ASSERT_EQ(result.status, 0) << result.message;
        ASSERT_TRUE(mesh);
        const Closure c = closureOf(*mesh);
        EXPECT_EQ(c.overused, 0u);
        EXPECT_NEAR(c.area, props.Mass(), 0.02 * props.Mass()) << "cone face " << cones;
    }
    EXPECT_EQ(cones, 12);
}

} // namespace test_BrelmOCCSurfaceClosure_cpp
