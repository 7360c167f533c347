/*
 * Builds OpenCASCADE shapes for the adapter tests as inline functions that return fresh shapes by
 * value and share no state. It provides box, cylinder and sphere primitives, a box with a
 * cylindrical hole cut right through it, a plane plate with a round hole, a shell holding one face
 * in both orientations, and three plane faces meeting on one edge. Faces lists the faces of any
 * shape in the order TopExp_Explorer visits them, and the tests use it to pick faces out.
 */
#pragma once
// Shapes the tests of the OpenCASCADE adapters mesh and explore.

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shell.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include <vector>

namespace occ_test {

// An axis-aligned cube from the origin to (size, size, size).
inline TopoDS_Shape Box(double size = 10.0)
{
    return BRepPrimAPI_MakeBox(size, size, size).Shape();
}

// Cylinder on the z axis with its base at the origin.
inline TopoDS_Shape Cylinder(double radius = 2.0, double height = 5.0)
{
    return BRepPrimAPI_MakeCylinder(radius, height).Shape();
}

// Sphere centred at the origin.
inline TopoDS_Shape Sphere(double radius = 3.0)
{
    return BRepPrimAPI_MakeSphere(radius).Shape();
}

// A 10 x 10 x 10 box with a round hole of radius 2 through it along z.
inline TopoDS_Shape BoxWithHole()
{
    TopoDS_Shape box = BRepPrimAPI_MakeBox(10.0, 10.0, 10.0).Shape();
    // The tool starts at z = -1 and is 12 long, so it reaches past both box faces at z = 0 and z =
    // 10 and the cut goes right through.
    TopoDS_Shape tool = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5, 5, -1), gp_Dir(0, 0, 1)), 2.0, 12.0).Shape();
    return BRepAlgoAPI_Cut(box, tool).Shape();
}

inline std::vector<TopoDS_Face> Faces(const TopoDS_Shape& shape)
{
    std::vector<TopoDS_Face> faces;
    for (TopExp_Explorer e(shape, TopAbs_FACE); e.More(); e.Next())
        faces.push_back(TopoDS::Face(e.Current()));
    return faces;
}


// A plane square 10 x 10 in z = 0 with a round hole of radius 2 in its middle.
inline TopoDS_Face PlateWithHole()
{
    // Standard_True closes the polygon back to its first point.
    BRepBuilderAPI_MakePolygon square(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0), gp_Pnt(10, 10, 0), gp_Pnt(0, 10, 0),
                                      Standard_True);
    BRepBuilderAPI_MakeFace face(gp_Pln(gp::Origin(), gp::DZ()), square.Wire());
    TopoDS_Edge circle = BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(5, 5, 0), gp::DZ()), 2.0)).Edge();
    TopoDS_Wire hole = BRepBuilderAPI_MakeWire(circle).Wire();
    // Reversed so the hole wire runs opposite to the outer square, as an inner boundary.
    hole.Reverse();
    face.Add(hole);
    return face.Face();
}

// A shell holding one face twice (a double-sided surface).
inline TopoDS_Shape ShellWithFaceTwice()
{
    TopoDS_Face face = BRepBuilderAPI_MakeFace(gp_Pln(gp::Origin(), gp::DZ()), 0.0, 4.0, 0.0, 4.0).Face();
    BRep_Builder builder;
    TopoDS_Shell shell;
    builder.MakeShell(shell);
    builder.Add(shell, face);
    // The same face added again, reversed, gives two uses of one surface with opposite
    // orientations.
    builder.Add(shell, face.Reversed());
    return shell;
}

// Three plane faces fanning out from one shared edge along the x axis.
inline TopoDS_Shape ThreeFacesOnOneEdge()
{
    TopoDS_Vertex a = BRepBuilderAPI_MakeVertex(gp_Pnt(0, 0, 0)).Vertex();
    TopoDS_Vertex b = BRepBuilderAPI_MakeVertex(gp_Pnt(4, 0, 0)).Vertex();
    TopoDS_Edge shared = BRepBuilderAPI_MakeEdge(a, b).Edge();
    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    // Each far point p lies at x = 0 and its partner q at x = 4, so the wire a, b, q, p is a
    // rectangle with one side on the shared edge; the three rectangles lie in planes through the x
    // axis.
    const gp_Pnt far[3] = {gp_Pnt(0, 4, 0), gp_Pnt(0, -2, 3), gp_Pnt(0, -2, -3)};
    for (const gp_Pnt& p : far) {
        const gp_Pnt q(4, p.Y(), p.Z());
        TopoDS_Vertex c = BRepBuilderAPI_MakeVertex(q).Vertex();
        TopoDS_Vertex d = BRepBuilderAPI_MakeVertex(p).Vertex();
        BRepBuilderAPI_MakeWire wire(shared, BRepBuilderAPI_MakeEdge(b, c).Edge(), BRepBuilderAPI_MakeEdge(c, d).Edge(),
                                     BRepBuilderAPI_MakeEdge(d, a).Edge());
        builder.Add(compound, BRepBuilderAPI_MakeFace(wire.Wire(), Standard_True).Face());
    }
    return compound;
}

} // namespace occ_test
