// The two mesh display builders: which path a mesh takes, what is drawn and what is
// skipped, the empty and null cases, and the actor's style.

#include "GmshRunner.h"
#include "MeshDisplayBuilder.h"
#include "OvraMeshData.h"

#include "BrelmMesh.h"

#include <vtkActor.h>
#include <vtkAlgorithm.h>
#include <vtkMapper.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkSmartPointer.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace test_mesh_display_cpp {

namespace {

// type is cast straight to the engine's kind or used as an MSH type, as each builder needs; ids
// are node ids, not positions.
struct Element
{
    int type; // BrelmMeshElementType or MSH type, as the case says
    std::vector<int> ids;
};

// Nodes 10, 20, ... on a small grid, so ids neither start at 0 nor run contiguously.
constexpr int kNodeCount = 12;

// Node i sits at (i%3, (i/3)%2, i/6) with id (i+1)*10: ids 10 to 60 form a 3-by-2 grid at z=0, and
// 70 to 120 the same grid at z=1; i=4 gives id 50 at (1,1,0).
std::unique_ptr<BrelmMesh> EngineMesh(const std::vector<Element>& elements)
{
    auto mesh = std::make_unique<BrelmMesh>();
    for (int i = 0; i < kNodeCount; ++i) {
        auto* node = new BrelmMeshNode(i % 3, (i / 3) % 2, i / 6);
        node->setId((i + 1) * 10);
        mesh->addNode(node);
    }
    for (const Element& element : elements)
        mesh->addElement(new BrelmMeshElement(static_cast<BrelmMeshElementType>(element.type), element.ids));
    return mesh;
}

// The same ids and coordinates as EngineMesh, so both builders see identical geometry for each
// case.
std::vector<OvraGmshNode> GmshNodes()
{
    std::vector<OvraGmshNode> nodes;
    for (int i = 0; i < kNodeCount; ++i)
        nodes.push_back({(i + 1) * 10, double(i % 3), double((i / 3) % 2), double(i / 6)});
    return nodes;
}

// The polygons the actor draws (the filter's output on the volume path).
vtkIdType DrawnPolygons(vtkActor* actor, bool& surfacePath)
{
    auto* mapper = vtkPolyDataMapper::SafeDownCast(actor->GetMapper());
    EXPECT_NE(mapper, nullptr);
    // A vtkGeometryFilter feeding the mapper marks the volume path; anything else counts as the
    // surface path.
    surfacePath = !mapper->GetInputAlgorithm()->IsA("vtkGeometryFilter");
    // Update runs the pipeline, so GetInput holds the polygons actually drawn.
    mapper->Update();
    return mapper->GetInput()->GetNumberOfPolys();
}

std::vector<int> Ids(std::initializer_list<int> ids)
{
    return ids;
}

struct PathCase
{
    const char* what;
    // Elements in engine kinds; the gmsh form uses the matching MSH types.
    std::vector<Element> elements;
    bool surfacePath;
    vtkIdType polygons;
};

// Engine kinds 0 to 5 (triangle, quadrilateral, tetrahedron, hexahedron, prism, pyramid, as the
// cases name them) map to MSH types 2 to 7; any other kind becomes 99.
int MshTypeOf(int engineType)
{
    return engineType >= 0 && engineType <= 5 ? engineType + 2 : 99;
}

const std::vector<PathCase>& PathCases()
{
    // Counts: 10 triangles and 4 quadrilaterals give 14 on the surface path; once a volume cell is
    // present only its faces are drawn, so the tetrahedron gives 4 and the two triangles none; the
    // last case is 6+5+5 faces, and each of the two shared faces is interior, dropping both
    // copies.
    static const std::vector<PathCase> cases = {
        {"ten triangles and four quadrilaterals",
         {{0, Ids({10, 20, 40})}, {0, Ids({20, 50, 40})}, {0, Ids({20, 30, 50})}, {0, Ids({30, 60, 50})},
          {0, Ids({70, 80, 100})}, {0, Ids({80, 110, 100})}, {0, Ids({80, 90, 110})}, {0, Ids({90, 120, 110})},
          {0, Ids({10, 20, 70})}, {0, Ids({20, 80, 70})}, {1, Ids({10, 40, 100, 70})}, {1, Ids({30, 60, 120, 90})},
          {1, Ids({40, 50, 110, 100})}, {1, Ids({50, 60, 120, 110})}},
         true, 14},
        {"a tetrahedron beside two triangles: only the tetrahedron",
         {{2, Ids({10, 20, 40, 70})}, {0, Ids({10, 20, 30})}, {0, Ids({40, 50, 60})}}, false, 4},
        {"only kinds that cannot be drawn: volume path, nothing drawn", {{9, Ids({10, 20, 30})}}, false, 0},
        {"a triangle naming a missing node is skipped",
         {{0, Ids({10, 20, 999})}, {0, Ids({10, 20, 40})}}, true, 1},
        {"a hexahedron with seven ids is skipped",
         {{3, Ids({10, 20, 50, 40, 70, 80, 110})}, {2, Ids({10, 20, 40, 70})}}, false, 4},
        {"a hexahedron, a prism and a pyramid",
         {{3, Ids({10, 20, 50, 40, 70, 80, 110, 100})}, {4, Ids({20, 30, 50, 80, 90, 110})},
          {5, Ids({40, 50, 110, 100, 60})}},
         false, 16 - 4}, // the hexahedron shares a face with each of the others
    };
    return cases;
}

// Both builders must give this one style: wireframe, colour (0.2, 0.8, 0.3), line width 0.8 and
// opacity 0.85.
void ExpectMeshStyle(vtkActor* actor)
{
    vtkProperty* property = actor->GetProperty();
    EXPECT_EQ(property->GetRepresentation(), VTK_WIREFRAME);
    double colour[3];
    property->GetColor(colour);
    EXPECT_DOUBLE_EQ(colour[0], 0.2);
    EXPECT_DOUBLE_EQ(colour[1], 0.8);
    EXPECT_DOUBLE_EQ(colour[2], 0.3);
    EXPECT_FLOAT_EQ(property->GetLineWidth(), 0.8f);
    EXPECT_DOUBLE_EQ(property->GetOpacity(), 0.85);
}

TEST(MeshDisplayBuilder, EngineMeshPathsAndSkips)
{
    for (const PathCase& c : PathCases()) {
        SCOPED_TRACE(c.what);
        const OvraMeshData entry(EngineMesh(c.elements), 0, "");
        vtkSmartPointer<vtkActor> actor = OvraMeshVtkBuilder::build(entry);
        ASSERT_NE(actor, nullptr);
        bool surfacePath = false;
        EXPECT_EQ(DrawnPolygons(actor, surfacePath), c.polygons);
        EXPECT_EQ(surfacePath, c.surfacePath);
        ExpectMeshStyle(actor);
    }
}

// Each case is converted to MSH types and run through the gmsh runner's builder, which must choose
// the same path and draw the same count as the engine builder.
TEST(MeshDisplayBuilder, GmshListsTakeTheSamePaths)
{
    for (const PathCase& c : PathCases()) {
        SCOPED_TRACE(c.what);
        std::vector<OvraGmshElement> elements;
        for (const Element& element : c.elements)
            elements.push_back({MshTypeOf(element.type), element.ids});
        vtkSmartPointer<vtkActor> actor = OvraGmshRunner::buildVtkActor(GmshNodes(), elements);
        ASSERT_NE(actor, nullptr);
        bool surfacePath = false;
        EXPECT_EQ(DrawnPolygons(actor, surfacePath), c.polygons);
        EXPECT_EQ(surfacePath, c.surfacePath);
        ExpectMeshStyle(actor);
    }
}

// Neither an entry without a mesh nor a mesh without nodes gives an actor.
TEST(MeshDisplayBuilder, NoMeshOrNoNodesGivesNoActor)
{
    const OvraMeshData withoutMesh;
    EXPECT_EQ(OvraMeshVtkBuilder::build(withoutMesh), nullptr);
    const OvraMeshData emptyMesh(std::make_unique<BrelmMesh>(), 0, "");
    EXPECT_EQ(OvraMeshVtkBuilder::build(emptyMesh), nullptr);
}

TEST(MeshDisplayBuilder, PointsFollowTheNodes)
{
    const OvraMeshData entry(EngineMesh({{0, Ids({10, 20, 40})}}), 0, "");
    vtkSmartPointer<vtkActor> actor = OvraMeshVtkBuilder::build(entry);
    ASSERT_NE(actor, nullptr);
    auto* mapper = vtkPolyDataMapper::SafeDownCast(actor->GetMapper());
    vtkPolyData* data = mapper->GetInput();
    // All 12 nodes become points, although the triangle uses only three.
    ASSERT_EQ(data->GetNumberOfPoints(), kNodeCount);
    double p[3];
    // Points follow node insertion order, not ids: point 4 is the fifth node, id 50, at (1,1,0).
    data->GetPoint(4, p); // node 50
    EXPECT_DOUBLE_EQ(p[0], 1.0);
    EXPECT_DOUBLE_EQ(p[1], 1.0);
    EXPECT_DOUBLE_EQ(p[2], 0.0);
}

} // namespace

} // namespace test_mesh_display_cpp
