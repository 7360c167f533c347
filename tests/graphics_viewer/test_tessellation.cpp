// Display tessellation: whole shapes to face and edge poly data, one edge or face to an actor.

#include "OvraDebugSettings.h"
#include "OvraOccEdgeFaceToVtk.h"
#include "ShapeTessellation.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GC_MakeCircle.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Pln.hxx>

#include <vtkCellArray.h>
#include <vtkMapper.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkProperty.h>

#include <gtest/gtest.h>

#include <cmath>

namespace test_tessellation_cpp {

namespace {

using namespace ovra_viewer;

// Returns the first face in the explorer's order, for shapes known to have faces.
TopoDS_Face FirstFace(const TopoDS_Shape& shape)
{
    return TopoDS::Face(TopExp_Explorer(shape, TopAbs_FACE).Current());
}

// Expects an actor whose mapper is fed poly data; any other input type gives null from
// SafeDownCast.
vtkPolyData* InputOf(vtkActor* actor)
{
    return vtkPolyData::SafeDownCast(actor->GetMapper()->GetInput());
}

TEST(ShapeTessellation, BoxFacesAreTrianglesWithNodesPerFace)
{
    // The box's corner is at the origin, so the largest bounds equal its 10, 20 and 30 sides.
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 20, 30).Shape();
    vtkSmartPointer<vtkPolyData> faces = ShapeToFacePolyData(box);

    // Six planar quads: two triangles and four nodes each, nodes not shared between faces.
    EXPECT_EQ(faces->GetNumberOfPolys(), 12);
    EXPECT_EQ(faces->GetNumberOfPoints(), 24);
    EXPECT_EQ(faces->GetNumberOfLines(), 0);
    // The face poly data carries no point arrays, so it has no normals at this stage.
    EXPECT_EQ(faces->GetPointData()->GetNumberOfArrays(), 0);
    double bounds[6];
    faces->GetBounds(bounds);
    EXPECT_DOUBLE_EQ(bounds[1], 10.0);
    EXPECT_DOUBLE_EQ(bounds[3], 20.0);
    EXPECT_DOUBLE_EQ(bounds[5], 30.0);
    // The triangulation stays on the shape's faces.
    TopLoc_Location location;
    // The conversion meshes the shape in place, which leaves a triangulation stored on its faces.
    EXPECT_FALSE(BRep_Tool::Triangulation(FirstFace(box), location).IsNull());
}

TEST(ShapeTessellation, TriangleIdsPointIntoTheirOwnFacesNodes)
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(1, 1, 1).Shape();
    vtkSmartPointer<vtkPolyData> faces = ShapeToFacePolyData(box);
    // Every triangle's three points lie in one of the box's planes.
    vtkCellArray* polys = faces->GetPolys();
    // Every cell must be a triangle. On the axis-aligned unit box, one coordinate is the same for
    // all three points, and exact comparison works because each coordinate is exactly 0 or 1.
    polys->InitTraversal();
    vtkIdType count = 0;
    const vtkIdType* ids = nullptr;
    while (polys->GetNextCell(count, ids)) {
        ASSERT_EQ(count, 3);
        double p[3][3];
        for (int i = 0; i < 3; ++i)
            faces->GetPoint(ids[i], p[i]);
        bool planar = false;
        for (int axis = 0; axis < 3; ++axis)
            planar = planar || (p[0][axis] == p[1][axis] && p[1][axis] == p[2][axis]);
        EXPECT_TRUE(planar);
    }
}

TEST(ShapeTessellation, LocatedFaceYieldsModelCoordinates)
{
    TopoDS_Shape box = BRepPrimAPI_MakeBox(1, 1, 1).Shape();
    gp_Trsf move;
    move.SetTranslation(gp_Vec(100, 0, 0));
    // Moving sets a location on the shape, and the output applies it, so x runs from 100 to 101
    // and not from 0 to 1.
    box.Move(TopLoc_Location(move));
    double bounds[6];
    ShapeToFacePolyData(box)->GetBounds(bounds);
    EXPECT_DOUBLE_EQ(bounds[0], 100.0);
    EXPECT_DOUBLE_EQ(bounds[1], 101.0);
}

TEST(ShapeTessellation, EdgesOnlyShapeIsMeshedAgainAndStaysEmpty)
{
    const TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(5, 0, 0)).Edge();
    vtkSmartPointer<vtkPolyData> faces = ShapeToFacePolyData(edge);
    EXPECT_EQ(faces->GetNumberOfPolys(), 0);
    EXPECT_EQ(faces->GetNumberOfPoints(), 0);
    // A null shape also gives empty poly data instead of failing.
    EXPECT_EQ(ShapeToFacePolyData(TopoDS_Shape())->GetNumberOfPolys(), 0);
}

TEST(ShapeTessellation, StraightEdgeIsTwoPointsAndOneLine)
{
    const TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(5, 0, 0)).Edge();
    vtkSmartPointer<vtkPolyData> lines = ShapeToEdgePolyData(edge);
    EXPECT_EQ(lines->GetNumberOfPoints(), 2);
    EXPECT_EQ(lines->GetNumberOfLines(), 1);
    EXPECT_EQ(lines->GetNumberOfPolys(), 0);
}

TEST(ShapeTessellation, SharedEdgesAppearOncePerOccurrence)
{
    // A box's 12 edges are each met twice by the explorer (once per face).
    vtkSmartPointer<vtkPolyData> lines = ShapeToEdgePolyData(BRepPrimAPI_MakeBox(1, 2, 3).Shape());
    // There are 24 edge occurrences, each a two-point straight segment, and the 48 points show
    // that points are not shared between lines.
    EXPECT_EQ(lines->GetNumberOfLines(), 24);
    EXPECT_EQ(lines->GetNumberOfPoints(), 48);
}

TEST(ShapeTessellation, EdgeDeflectionScalesWithLength)
{
    // k = (1 - cos 5°) / (2π) ≈ 0.000606, so a length of 100 gives exactly 100·k ≈ 0.061. A tiny
    // length and a zero length both give 0.01.
    const double k = (1.0 - std::cos(5.0 * M_PI / 180.0)) / (2.0 * M_PI);
    EXPECT_DOUBLE_EQ(EdgeDeflectionFactor(5.0), k);
    EXPECT_DOUBLE_EQ(EdgeDeflection(100.0, k), 100.0 * k);
    EXPECT_DOUBLE_EQ(EdgeDeflection(1e-7, k), 0.01);
    EXPECT_DOUBLE_EQ(EdgeDeflection(0.0, k), 0.01);

    // A circle of any size gets about the same number of segments.
    auto segmentsOf = [](double radius) {
        Handle(Geom_Circle) circle = GC_MakeCircle(gp_Ax2(), radius).Value();
        return ShapeToEdgePolyData(BRepBuilderAPI_MakeEdge(circle).Edge())->GetNumberOfLines();
    };
    const vtkIdType small = segmentsOf(0.01);
    const vtkIdType large = segmentsOf(1000.0);
    EXPECT_GT(small, 8);
    EXPECT_LE(std::abs(small - large), 2);
}

TEST(ShapeTessellation, SettingsApplyToTheNextShape)
{
    // The settings are a shared singleton read at conversion time. Two separately built cylinders
    // are used because meshing leaves a triangulation on a shape, and reusing one shape could keep
    // the coarse result. The values set here stay in effect for later tests.
    OvraDebugSettings& settings = OvraDebugSettings::GetInstance();
    const TopoDS_Shape coarse = BRepPrimAPI_MakeCylinder(10, 10).Shape();
    const TopoDS_Shape fine = BRepPrimAPI_MakeCylinder(10, 10).Shape();
    settings.SetEdgeSegmentAngle(20.0);
    const vtkIdType coarseLines = ShapeToEdgePolyData(coarse)->GetNumberOfLines();
    settings.SetMeshDeflection(0.05);
    const vtkIdType coarseTriangles = ShapeToFacePolyData(coarse)->GetNumberOfPolys();
    settings.SetEdgeSegmentAngle(2.0);
    settings.SetMeshDeflection(0.001);
    EXPECT_GT(ShapeToEdgePolyData(fine)->GetNumberOfLines(), coarseLines);
    EXPECT_GT(ShapeToFacePolyData(fine)->GetNumberOfPolys(), coarseTriangles);
}

TEST(ShapeTessellation, EdgeWithoutCurveIsSkipped)
{
    // An edge made of vertices only: no curve, nothing to discretise, no failure.
    BRep_Builder builder;
    // An edge with a vertex but no curve. Inside the compound it yields no line while the real
    // edge still does, and on its own it gives no actor.
    TopoDS_Edge bare;
    builder.MakeEdge(bare);
    builder.Add(bare, BRepBuilderAPI_MakeVertex(gp_Pnt(0, 0, 0)).Vertex());
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    builder.Add(compound, bare);
    builder.Add(compound, BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)).Edge());
    vtkSmartPointer<vtkPolyData> lines = ShapeToEdgePolyData(compound);
    EXPECT_EQ(lines->GetNumberOfLines(), 1);
    EXPECT_EQ(OvraOccEdgeFaceToVtk::TopoDS_EdgeToVTKActor(bare, 0.1), nullptr);
}

TEST(EdgeFaceToVtk, EdgeActorIsAPolylineWithDefaultProperty)
{
    const TopoDS_Edge line = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(5, 0, 0)).Edge();
    // The default edge colour is white.
    vtkSmartPointer<vtkActor> actor = OvraOccEdgeFaceToVtk::TopoDS_EdgeToVTKActor(line, 0.1);
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(InputOf(actor)->GetNumberOfPoints(), 2);
    EXPECT_EQ(InputOf(actor)->GetNumberOfLines(), 1);
    double color[3];
    actor->GetProperty()->GetColor(color);
    EXPECT_DOUBLE_EQ(color[0], 1.0);
    EXPECT_DOUBLE_EQ(color[1], 1.0);
    EXPECT_DOUBLE_EQ(color[2], 1.0);

    Handle(Geom_Circle) circle = GC_MakeCircle(gp_Ax2(), 10.0).Value();
    vtkSmartPointer<vtkActor> arc = OvraOccEdgeFaceToVtk::TopoDS_EdgeToVTKActor(BRepBuilderAPI_MakeEdge(circle).Edge(), 0.1);
    ASSERT_NE(arc, nullptr);
    // A circle of radius 10 at deflection 0.1 is split into more than ten segments.
    EXPECT_GT(InputOf(arc)->GetNumberOfLines(), 10);
}

TEST(EdgeFaceToVtk, FaceWithoutTriangulationIsMeshedWithTheGivenDeflection)
{
    // The box starts at x = 5 and is freshly built, so its faces have no triangulation yet. The
    // call meshes the face with the given deflection, stores the triangulation on it, and yields
    // two triangles for the square. The default face property is red component 0.8, opaque and
    // drawn as a surface, and the points stay at x ≥ 5.
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(5, 0, 0), 1, 1, 1).Shape();
    const TopoDS_Face face = FirstFace(box);
    TopLoc_Location location;
    ASSERT_TRUE(BRep_Tool::Triangulation(face, location).IsNull());
    vtkSmartPointer<vtkActor> actor = OvraOccEdgeFaceToVtk::TopoDS_FaceToVTKActor(face, 0.1);
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(InputOf(actor)->GetNumberOfPolys(), 2);
    EXPECT_FALSE(BRep_Tool::Triangulation(face, location).IsNull());
    double color[3];
    actor->GetProperty()->GetColor(color);
    EXPECT_DOUBLE_EQ(color[0], 0.8);
    EXPECT_DOUBLE_EQ(actor->GetProperty()->GetOpacity(), 1.0);
    EXPECT_EQ(actor->GetProperty()->GetRepresentation(), VTK_SURFACE);
    double bounds[6];
    InputOf(actor)->GetBounds(bounds);
    EXPECT_GE(bounds[0], 5.0);
}

TEST(EdgeFaceToVtk, ReversedFaceKeepsTheStoredNodeOrder)
{
    const TopoDS_Face face = FirstFace(BRepPrimAPI_MakeBox(1, 1, 1).Shape());
    // Meshing first means both calls read the same stored triangulation. The comparison then shows
    // that reversing the face does not swap the node order of its triangles.
    BRepMesh_IncrementalMesh mesher(face, 0.1);
    vtkSmartPointer<vtkActor> forward = OvraOccEdgeFaceToVtk::TopoDS_FaceToVTKActor(face, 0.1);
    vtkSmartPointer<vtkActor> reversed = OvraOccEdgeFaceToVtk::TopoDS_FaceToVTKActor(TopoDS::Face(face.Reversed()), 0.1);
    vtkCellArray* a = InputOf(forward)->GetPolys();
    vtkCellArray* b = InputOf(reversed)->GetPolys();
    ASSERT_EQ(a->GetNumberOfCells(), b->GetNumberOfCells());
    vtkIdType na = 0, nb = 0;
    const vtkIdType* ia = nullptr;
    const vtkIdType* ib = nullptr;
    a->InitTraversal();
    b->InitTraversal();
    while (a->GetNextCell(na, ia) && b->GetNextCell(nb, ib)) {
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(ia[i], ib[i]);
    }
}

TEST(EdgeFaceToVtk, FaceThatCannotBeTriangulatedGivesNoActor)
{
    // A face on an unbounded plane without boundary has nothing to mesh.
    const TopoDS_Face infinite = BRepBuilderAPI_MakeFace(gp_Pln()).Face();
    // Meshing fails here, so no actor is returned.
    EXPECT_EQ(OvraOccEdgeFaceToVtk::TopoDS_FaceToVTKActor(infinite, 0.1), nullptr);
}

} // namespace

} // namespace test_tessellation_cpp
